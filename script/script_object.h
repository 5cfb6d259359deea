// What the script core needs of an object. The object model is built above the script core, so
// the script core holds its objects as ZVScriptObject and calls them through these methods; the
// object base class (objects/object.h) derives from it, and the classes that own a kind of text
// (fields, buttons, images, clips) override the chunk operations on it. The methods keep the
// object model's lower-case names, so that a class overrides one method for both.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/error_list.h"
#include "script/exec_value.h"

class ZVStack;
class ZVCard;
class ZVHandler;
class ZVObjectHandle;
struct ZVParameter;
struct ZVParentScriptUse;
struct ZVVariable;
struct ZVExecContext;
struct ZVObjectChunk;

// A platform window, as the display knows it; none is nullptr.
typedef void *ZVWindowRef;

// Object type codes as gettype answers them (44 and 48 occur only as lookup kinds).
typedef uint32_t ZVObjectType;
enum : ZVObjectType
{
    kZVObjectTypeNone = 0,
    kZVObjectTypeStack = 41,
    kZVObjectTypeAudioClip = 42,
    kZVObjectTypeVideoClip = 43,
    kZVObjectTypeBackground = 44,
    kZVObjectTypeCard = 45,
    kZVObjectTypeGroup = 47,
    kZVObjectTypeControl = 48,
    kZVObjectTypeButton = 49,
    kZVObjectTypeScrollbar = 51,
    kZVObjectTypePlayer = 52,
    kZVObjectTypeImage = 53,
    kZVObjectTypeGraphic = 54,
    kZVObjectTypeEPS = 55,
    kZVObjectTypeMagnifier = 56,
    kZVObjectTypeColorPalette = 57,
    kZVObjectTypeField = 58,
};

// What a handler is looked up as.
enum : uint32_t
{
    kZVHandlerLookupMessage = 1,
    kZVHandlerLookupFunction = 2,
};

// The kind of name getnameofkind gives for an object's long id.
enum : uint32_t { kZVObjectNameKindLongId = 222 };

// Execution errors of the property path, and of a text chunk of an object without text.
enum : uint16_t
{
    kZVExecErrorChunkNoText = 94,
    kZVExecErrorPropertyNotFound = 348,
    kZVExecErrorPropertyCannotSet = 361,
};

class ZVScriptObject
{
public:
    // ---- What the object is ----
    virtual ZVObjectType gettype() = 0;
    virtual ZVStack *getstack() = 0;
    virtual ZVRectangle getrect(bool effective) = 0;
    // The window of the object's stack; none while it has none.
    virtual ZVWindowRef getstackwindow() = 0;
    // The card by id in the object's stack; id 0 is the stack's current card.
    virtual ZVCard *getcard(uint32_t card_id) = 0;
    virtual void close() = 0;
    virtual void focusout() = 0;
    // The name of the kind (222 the long id); false when it cannot be made.
    virtual bool getnameofkind(uint32_t kind, ZVStringRef &r_name) = 0;
    // The current set of custom properties, borrowed.
    virtual ZVNameRef getcurrentpropsetname() = 0;
    // Bit 1 is set while the object serves other objects as their parent script.
    virtual uint8_t getparentscriptflags() = 0;
    // A script changed one of its properties through a chunk or a custom property.
    virtual void notepropertychanged(uint32_t property_id) = 0;
    // A retained weak handle (script/object_hosts.h reads and releases it).
    virtual ZVObjectHandle *gethandle() = 0;
    // Whether its script parses (parsing it when needed).
    virtual bool scriptparses() = 0;
    // "editScript" with the argument to the object.
    virtual ZVExecStatus sendeditscript(ZVValueRef argument) = 0;

    // ---- Messages and handlers ----
    // Along the message path from the object.
    virtual ZVExecStatus sendmessage(ZVNameRef message, ZVParameter *parameters, bool change_default,
                                     bool sent_by_script, bool force) = 0;
    virtual ZVExecStatus sendmessagewithvalue(ZVNameRef message, ZVValueRef value) = 0;
    // The object's step of the message path: its parent scripts and own handler, then its owner.
    virtual ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters,
                                ZVScriptObject *pass_from) = 0;
    virtual ZVHandler *findhandler(uint32_t kind, ZVNameRef name) = 0;
    // The handler that the object's step of the message path runs first for the kind and name
    // (its own visible handler, with nothing of the step before it), or none; a call site keeps
    // it while the handler generation stays and hands it to handlefirst.
    virtual ZVHandler *findfirsthandler(uint32_t kind, ZVNameRef name) = 0;
    // What handle(kind, name, parameters, this) answers, the handler that findfirsthandler gave
    // being known: the step is taken whole when the object no longer runs it first.
    virtual ZVExecStatus handlefirst(uint32_t kind, ZVNameRef name, ZVHandler *handler, ZVParameter *parameters) = 0;
    // Runs one of its handlers, or a handler of its parent script through the use.
    virtual ZVExecStatus executehandler(ZVHandler *handler, ZVParameter *parameters, ZVParentScriptUse *use) = 0;
    // Runs the statements as the object's own: 1 (normal) or 0 (error).
    virtual ZVExecStatus domessage(ZVStringRef statements) = 0;

    // ---- Properties ----
    // Custom properties, through getProp and setProp handlers and the property sets.
    virtual bool sendgetprop(ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key, ZVExecValue &r_value) = 0;
    virtual bool sendsetprop(ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key, ZVExecValue &value) = 0;
    // Built-in properties through the property rows. Without a row the get records error 348
    // and the set error 361 in the context.
    virtual bool getproperty(ZVExecContext &ctxt, uint32_t part_id, uint32_t property_id, ZVNameRef index,
                             bool effective, ZVExecValue &r_value) = 0;
    virtual bool setproperty(ZVExecContext &ctxt, uint32_t part_id, uint32_t property_id, ZVNameRef index,
                             bool effective, ZVExecValue &value) = 0;

    // ---- The script locals the object keeps for the objects that use it as parent script ----
    // map[i] is the new index of old script-local i, or -1 when it was dropped.
    virtual void remapparentscriptlocals(const int32_t *map, uint32_t map_count, ZVVariable **initial_values,
                                         uint32_t new_count) = 0;
    virtual void resetparentscriptlocals() = 0;

    // ---- What the display asks (its pending messages and moves) ----
    // A pending message came due.
    virtual void timer(ZVNameRef message, ZVParameter *parameters) = 0;
    // The rectangle the object holds, and a new one it takes as a step of a move along a path:
    // a control is drawn again at its new place, other objects change it themselves.
    virtual ZVRectangle getstoredrect() = 0;
    virtual void moverect(const ZVRectangle &rect) = 0;

    // ---- Chunks of the object ----
    // What "the owner of" it names: a control's card or group (the card through which it was
    // reached), a card's stack, a substack's main stack; false for a main stack.
    virtual bool getowner(uint32_t part, ZVScriptObject *&r_owner, uint32_t &r_part) = 0;
    // The object's text as chunks read it: false, with the error in the context, when it has
    // none (error 94 unless the class says otherwise).
    virtual bool getchunktext(ZVExecContext &ctxt, uint32_t part, ZVValueRef &r_text) = 0;
    // Puts the text in place of start..finish of the object's text; false when it cannot.
    virtual bool putchunktext(ZVExecContext &ctxt, uint32_t part, ZVStringRef text, int32_t start,
                              int32_t finish) = 0;
    // The text properties of the marked piece of its text (chunk.object is the object: line
    // rows first for a whole-line chunk, else text-chunk rows). Without a row: execution error
    // 348 or 361. The setter takes the value over.
    virtual bool getchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &chunk, uint32_t property, ZVNameRef index,
                                  bool effective, bool whole_line, ZVExecValue &r_value) = 0;
    virtual bool setchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &chunk, uint32_t property, ZVNameRef index,
                                  bool effective, bool whole_line, ZVExecValue &x_value) = 0;
    // The part of its text that a text function names ("word 2 of the selectedText" is a word
    // of the selection); false takes the whole text.
    virtual bool gettextrangeoffunction(uint32_t function, int32_t &r_start, int32_t &r_finish) = 0;

protected:
    ~ZVScriptObject() = default;
};
