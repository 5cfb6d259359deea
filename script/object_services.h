// The script core's way up to the layers above it: the object model (objects, messages,
// handlers, properties, parent scripts, the dispatcher), the stacks and cards, the display and
// the graphics layer. The script core is built before them, so each layer's operations are a
// table of function pointers declared here and filled by the layer when it starts
// (ZV...ServicesInstall). Until then, and for every entry a layer leaves empty, a default
// answers cleanly: no object has a handler, a message is not handled, a property has no row,
// the display opens no windows and reports no abort key, the screen has nothing to redraw.
//
// Callers use the free functions below, named as the object model names the operations; each
// forwards to the installed table.
#pragma once

#include "foundation/types.h"
#include "system/stream.h"
#include "script/error_list.h"
#include "script/exec_value.h"

class ZVObject;
class ZVStack;
class ZVCard;
class ZVGroup;
class ZVHandler;
class ZVObjectHandle;
struct ZVParameter;
struct ZVParentScriptUse;
struct ZVParentScript;
struct ZVVariable;
struct ZVExecContext;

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

// The kind of name ZVObjectGetNameOfKind gives for an object's long id.
enum : uint32_t { kZVObjectNameKindLongId = 222 };

// Execution errors of the property path.
enum : uint16_t
{
    kZVExecErrorPropertyNotFound = 348,
    kZVExecErrorPropertyCannotSet = 361,
};

// ---- Object model ---------------------------------------------------------------------------

struct ZVObjectServices
{
    ZVObjectType (*get_type)(ZVObject *object);
    ZVStack *(*get_stack)(ZVObject *object);
    ZVRectangle (*get_rect)(ZVObject *object);
    void (*close)(ZVObject *object);
    void (*focus_out)(ZVObject *object);
    ZVWindowRef (*get_stack_window)(ZVObject *object);
    ZVCard *(*get_card)(ZVObject *object, uint32_t card_id);
    bool (*get_name_of_kind)(ZVObject *object, uint32_t kind, ZVStringRef &r_name);
    ZVNameRef (*get_current_prop_set_name)(ZVObject *object); // borrowed
    uint8_t (*get_parent_script_flags)(ZVObject *object);
    void (*note_property_changed)(ZVObject *object, uint32_t property_id);
    ZVExecStatus (*send_edit_script)(ZVObject *object, ZVValueRef argument);

    ZVObjectHandle *(*get_handle)(ZVObject *object);
    ZVObject *(*handle_get_object)(ZVObjectHandle *handle);
    void (*handle_release)(ZVObjectHandle *handle);

    ZVExecStatus (*message)(ZVObject *object, ZVNameRef message, ZVParameter *parameters, bool change_default,
                            bool sent_by_script, bool force);
    ZVExecStatus (*message_with_value)(ZVObject *object, ZVNameRef message, ZVValueRef value);
    ZVExecStatus (*handle_message)(ZVObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters,
                                   ZVObject *pass_from);
    ZVHandler *(*find_handler)(ZVObject *object, uint32_t kind, ZVNameRef name);
    ZVExecStatus (*execute_handler)(ZVObject *object, ZVHandler *handler, ZVParameter *parameters,
                                    ZVParentScriptUse *use);
    ZVExecStatus (*do_message)(ZVObject *object, ZVStringRef statements);

    bool (*send_get_prop)(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key,
                          ZVExecValue &r_value);
    bool (*send_set_prop)(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key,
                          ZVExecValue &value);
    bool (*get_property)(ZVObject *object, ZVExecContext &ctxt, uint32_t part_id, uint32_t property_id,
                         ZVNameRef index, bool effective, ZVExecValue &r_value);
    bool (*set_property)(ZVObject *object, ZVExecContext &ctxt, uint32_t part_id, uint32_t property_id,
                         ZVNameRef index, bool effective, ZVExecValue &value);

    ZVParentScript *(*parent_script_use_get_parent)(ZVParentScriptUse *use);
    ZVObject *(*parent_script_get_object)(ZVParentScript *parent);
    ZVVariable *(*parent_script_use_get_local)(ZVParentScriptUse *use, uint32_t index);
    void (*parent_script_remap_locals)(ZVObject *object, const int32_t *map, uint32_t map_count,
                                       ZVVariable **initial_values, uint32_t new_count);
    void (*parent_script_reset_locals)(ZVObject *object);

    void (*dispatch_add_owned_object)(ZVObject *object);
    void (*dispatch_remove_owned_object)(ZVObject *object);
    int32_t (*dispatch_read_stack)(ZVStreamHandle *stream, ZVStack *&r_stack);
    int32_t (*dispatch_load_file)(ZVStringRef file_name, ZVStringRef path, ZVStreamHandle *stream,
                                  ZVStack *&r_stack);
    ZVStack *(*dispatch_find_stack_file)(ZVStringRef name);
    bool (*dispatch_map_library_name)(ZVStringRef name, ZVStringRef &r_path);
    void (*dispatch_destroy_stack)(ZVStack *stack, bool unlink);
    void (*dispatch_send_startup)(bool check_relaunch);
    void (*sellist_clear)(bool send_message);
    void (*sellist_redraw)();
    void (*undolist_clear)();
    void (*script_lists_purge)();
    void (*close_open_file)(ZVStringRef name);
    bool (*script_parses)(ZVObject *object);
    ZVExecStatus (*front_scripts_handle)(uint32_t kind, ZVNameRef message, ZVParameter *parameters);
};

// Installs a layer's table: every entry it leaves empty keeps the default. None restores all
// defaults.
void ZVObjectServicesInstall(const ZVObjectServices *services);
// The table in force (every entry filled).
const ZVObjectServices &ZVObjectServicesGet();

ZVObjectType ZVObjectGetType(ZVObject *object);
ZVStack *ZVObjectGetStack(ZVObject *object);
ZVRectangle ZVObjectGetRect(ZVObject *object);
void ZVObjectClose(ZVObject *object);
void ZVObjectFocusOut(ZVObject *object);
ZVWindowRef ZVObjectGetStackWindow(ZVObject *object);
// Card id 0 is the stack's current card.
ZVCard *ZVObjectGetCard(ZVObject *object, uint32_t card_id);
bool ZVObjectGetNameOfKind(ZVObject *object, uint32_t kind, ZVStringRef &r_name);
// The long id text (the name of kind 222).
bool ZVObjectGetLongId(ZVObject *object, ZVStringRef &r_long_id);
ZVNameRef ZVObjectGetCurrentPropSetName(ZVObject *object);
// Bit 1 is set while the object serves other objects as their parent script.
uint8_t ZVObjectParentScriptFlags(ZVObject *object);
void ZVObjectNotePropertyChanged(ZVObject *object, uint32_t property_id);
ZVExecStatus ZVObjectSendEditScript(ZVObject *object, ZVValueRef argument);

// Weak handles: a retained handle that outlives its object.
ZVObjectHandle *ZVObjectGetHandle(ZVObject *object);
ZVObject *ZVObjectHandleGetObject(ZVObjectHandle *handle);
void ZVObjectHandleRelease(ZVObjectHandle *handle);

// Messages along the message path; 10 (not handled) while nothing can receive them.
ZVExecStatus ZVObjectMessage(ZVObject *object, ZVNameRef message, ZVParameter *parameters, bool change_default,
                             bool sent_by_script, bool force);
ZVExecStatus ZVObjectMessageWithValue(ZVObject *object, ZVNameRef message, ZVValueRef value);
ZVExecStatus ZVObjectHandleMessage(ZVObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters,
                                   ZVObject *pass_from);
ZVHandler *ZVObjectFindHandler(ZVObject *object, uint32_t kind, ZVNameRef name);
bool ZVObjectHasHandler(ZVObject *object, uint32_t kind, ZVNameRef name);
ZVExecStatus ZVObjectExecuteHandler(ZVObject *object, ZVHandler *handler, ZVParameter *parameters,
                                    ZVParentScriptUse *use);
ZVExecStatus ZVObjectDoMessage(ZVObject *object, ZVStringRef statements);
// Whether the object's script parses (parsing it when needed); true while nothing can say.
bool ZVObjectScriptParses(ZVObject *object);
// Offers a message to the front scripts: 10 when none takes it (always while the message path
// has not installed its own), 8 when one passed it.
ZVExecStatus ZVObjectFrontScriptsHandle(uint32_t kind, ZVNameRef message, ZVParameter *parameters);

// Custom properties and property rows. Without a row the get records error 348 and the set
// error 361 in the context.
bool ZVObjectSendGetProp(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key,
                         ZVExecValue &r_value);
bool ZVObjectSendSetProp(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key,
                         ZVExecValue &value);
bool ZVObjectGetProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part_id, uint32_t property_id,
                         ZVNameRef index, bool effective, ZVExecValue &r_value);
bool ZVObjectSetProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part_id, uint32_t property_id,
                         ZVNameRef index, bool effective, ZVExecValue &value);

// Parent scripts.
ZVParentScript *ZVParentScriptUseGetParent(ZVParentScriptUse *use);
ZVObject *ZVParentScriptGetObject(ZVParentScript *parent);
ZVVariable *ZVParentScriptUseGetLocal(ZVParentScriptUse *use, uint32_t index);
// map[i] is the new index of old script-local i, or -1 when it was dropped.
void ZVParentScriptRemapLocals(ZVObject *object, const int32_t *map, uint32_t map_count, ZVVariable **initial_values,
                               uint32_t new_count);
void ZVParentScriptResetLocals(ZVObject *object);

// The dispatcher and the engine-wide lists. The stack readers answer 0 on success.
void ZVDispatchAddOwnedObject(ZVObject *object);
void ZVDispatchRemoveOwnedObject(ZVObject *object);
int32_t ZVDispatchReadStack(ZVStreamHandle *stream, ZVStack *&r_stack);
int32_t ZVDispatchLoadFile(ZVStringRef file_name, ZVStringRef path, ZVStreamHandle *stream, ZVStack *&r_stack);
ZVStack *ZVDispatchFindStackFile(ZVStringRef name);
bool ZVDispatchMapLibraryName(ZVStringRef name, ZVStringRef &r_path);
void ZVDispatchDestroyStack(ZVStack *stack, bool unlink);
void ZVDispatchSendStartup(bool check_relaunch);
void ZVSellistClear(bool send_message);
void ZVSellistRedraw();
void ZVUndolistClear();
void ZVScriptListsPurge();
void ZVCloseOpenFile(ZVStringRef name);

// ---- Stacks, cards and groups ---------------------------------------------------------------

// "the target": the object the running message was sent to, or none (kept by the message path).
extern ZVObject *ZVTarget;

// The engine's stacks; none until the project loader sets them.
extern ZVStack *ZVHomeStack;
extern ZVStack *ZVDefaultStack;
extern ZVStack *ZVTopStack;
extern uint32_t ZVIconifiedStackCount;
// The stack under the mouse (the window display keeps it), borrowed; none when none is.
extern ZVStack *ZVMouseStack;
// The last pointer position over the mouse stack, in card coordinates.
extern int16_t ZVMouseX;
extern int16_t ZVMouseY;
