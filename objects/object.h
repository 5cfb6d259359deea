// The object base class: the record every engine object shares (identity, owner, name, flags,
// rectangle, colours and patterns, script and parsed handlers, font attributes, parent-script
// use, weak handle, open count) and the virtual operations, in their fixed order, through which
// the rest of the engine treats any object alike. An object's kind is its type code (gettype);
// nothing uses run-time type information.
//
// Life: constructed (or copied), linked into its owner's ring, opened and closed as often as it
// is shown (the count nests), then either scheduled for deletion (queued on the deletion ring,
// freed by the main loop) or deleted with its owner. Deletion always goes through
// ZVObjectDelete, which runs the object's own destroy step first: a virtual call from a base
// destructor reaches only the base, so each class's close work must run before the destructor.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "system/stream.h"
#include "foundation/dllist.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/exec_value.h"
#include "script/object_hosts.h"
#include "script/object_services.h"
#include "script/script_object.h"

class ZVObject;
class ZVHandlerlist;
class ZVObjectHandle;
class ZVStack;
class ZVCard;
class ZVGroup;
struct ZVParameter;
struct ZVParentScriptUse;
struct ZVParentScript;
struct ZVPropertyInfo;
struct ZVImagePattern;
struct ZVFont;
struct ZVUndoRecord;
struct ZVObjectPropertySet;
class ZVDrawingContext;

// The flags word.
enum : uint32_t
{
    kZVObjectFlagShowBorder = 0x20,
    kZVObjectFlagOpaque = 0x40,
    kZVObjectFlagShadow = 0x80,
    kZVObjectFlagThreeD = 0x100,
    kZVObjectFlagTextAlign = 0x600,
    kZVObjectFlagVisible = 0x800,
    kZVObjectFlagDisabled = 0x1000,
    kZVObjectFlagTraversalOn = 0x2000,
    kZVObjectFlagLockLocation = 0x8000000,
    kZVObjectFlagsDefault = 0x960,
};

// The state word.
enum : uint32_t
{
    kZVObjectStateInternal = 0x1,
    kZVObjectStateSelected = 0x8,
    kZVObjectStateFocused = 0x10,
    kZVObjectStateMenuMouseDown = 0x20,
    kZVObjectStateEditMoving = 0xf80,
    kZVObjectStateMenuOpen = 0x80000000u,
};

// Handled-message bits, computed when the script is parsed.
enum : uint8_t
{
    kZVHandledIdle = 0x1,
    kZVHandledMouseWithin = 0x2,
    kZVHandledMouseStillDown = 0x4,
    kZVHandledParseFailed = 0x8,
    kZVHandledOpenControl = 0x10,
    kZVHandledPreOpenControl = 0x20,
    kZVHandledResizeControl = 0x40,
    kZVHandledCloseControl = 0x80,
};

enum : uint8_t
{
    kZVObjectMoreFlagCantSelect = 0x1,
    kZVObjectMoreFlagNoFocusBorder = 0x4,
    kZVObjectFontAttrName = 0x1,
    kZVObjectFontAttrStyle = 0x2,
    kZVObjectFontAttrSize = 0x4,
    kZVObjectFontAttrUnicode = 0x40,
    kZVObjectFontAttrUnicodeTable = 0x80,
    kZVObjectCacheFlagInIdCache = 0x80,
    kZVObjectBehaviorFlagIsParentScript = 0x2,
};

// Colour and pattern slots.
enum : uint32_t
{
    kZVColorSlotFore = 0,
    kZVColorSlotBack = 1,
    kZVColorSlotHilite = 2,
    kZVColorSlotBorder = 3,
    kZVColorSlotTop = 4,
    kZVColorSlotBottom = 5,
    kZVColorSlotShadow = 6,
    kZVColorSlotFocus = 7,
    kZVColorSlotCount = 8,
};

struct ZVObjectPattern
{
    uint32_t id;
    ZVImagePattern *pattern; // held only while the object is open
    // Set when a script gave the id as an image id: stored ids 137-299 are otherwise read as
    // built-in patterns (stored plus 136), as files store them.
    bool image;
};

struct ZVObjectFontAttrs
{
    ZVNameRef name; // owned
    uint16_t style;
    uint16_t size;
};

// What getshape reports: kind 1 a card's rectangle with its clip, 2 a mask of pixels with alpha
// (alpha is the top byte of each pixel), 3 a rectangle.
struct ZVImageBitmap;
typedef uint32_t ZVObjectShapeType;
enum : ZVObjectShapeType
{
    kZVObjectShapeNone = 0,
    kZVObjectShapeRectangleWithClip = 1,
    kZVObjectShapeMask = 2,
    kZVObjectShapeRectangle = 3,
};
struct ZVObjectShape
{
    ZVObjectShapeType type = kZVObjectShapeNone;
    ZVRectangle bounds = {0, 0, 0, 0}; // kinds 1 and 3; for a mask the rectangle it is clipped to
    ZVRectangle clip = {0, 0, 0, 0};   // kind 1
    ZVPoint origin = {0, 0};           // kind 2: the card position of the mask's top-left pixel
    ZVImageBitmap *mask = nullptr;     // kind 2; the class's own, freed by its releaseshape
    float scale = 0;                   // kind 2: mask pixels per card pixel; 0 means 1
};

// The font attributes a text block sets, each where its flag is up (the name borrowed): what a
// walk may learn of a block without the text layer.
struct ZVTextBlockFont
{
    bool has_name, has_size, has_style;
    ZVNameRef name;
    uint16_t size;
    uint16_t style;
};

// The walk of an object tree. A false answer stops the walk.
class ZVObjectVisitor
{
public:
    virtual ~ZVObjectVisitor() {}
    virtual bool OnObject(ZVObject *object) { (void)object; return true; }
    virtual bool OnControl(ZVObject *control) { return OnObject(control); }
    virtual bool OnStack(ZVObject *stack) { return OnObject(stack); }
    virtual bool OnAudioClip(ZVObject *clip) { return OnObject(clip); }
    virtual bool OnVideoClip(ZVObject *clip) { return OnObject(clip); }
    virtual bool OnCard(ZVObject *card) { return OnObject(card); }
    virtual bool OnGroup(ZVObject *group) { return OnControl(group); }
    virtual bool OnField(ZVObject *field) { return OnControl(field); }
    virtual bool OnButton(ZVObject *button) { return OnControl(button); }
    virtual bool OnImage(ZVObject *image) { return OnControl(image); }
    virtual bool OnScrollbar(ZVObject *scrollbar) { return OnControl(scrollbar); }
    virtual bool OnPlayer(ZVObject *player) { return OnControl(player); }
    virtual bool OnParagraph(void *paragraph) { (void)paragraph; return true; }
    virtual bool OnTextBlock(void *block) { (void)block; return true; }
    // The text layer hands each block here with its font attributes; unless overridden the block
    // goes on to OnTextBlock.
    virtual bool OnTextBlockFont(void *block, const ZVTextBlockFont &font) { (void)font; return OnTextBlock(block); }
    virtual bool OnStyledText(ZVObject *text) { return OnObject(text); }
};

// The base operations of the visitor are its class's own; nothing to install.
inline void ZVObjectVisitorInit(ZVObjectVisitor &) {}

class ZVObject : public ZVDLList, public ZVScriptObject
{
public:
    uint32_t id;
    ZVObject *owner; // not owned
    ZVNameRef name;  // owned
    uint32_t flags;
    ZVRectangle rect;
    ZVColor *colors;         // colorcount entries, in slot order
    ZVStringRef *colornames; // parallel to colors; each none or owned
    ZVStringRef script;      // owned
    ZVObjectPattern *patterns;
    ZVHandlerlist *handlerlist; // owned
    ZVObjectPropertySet *propsets;
    uint32_t state;
    uint16_t textheight;
    uint16_t slotbits;
    uint16_t colorcount;
    uint16_t patterncount;
    uint16_t altid;
    uint8_t handledbits;
    uint8_t inusecount;
    uint8_t borderwidth;
    int8_t shadowoffset;
    uint8_t ink;
    uint8_t moreflags;
    uint8_t blendlevel;
    uint8_t fontattrflags;
    uint8_t cacheflags;
    uint8_t behaviorflags;
    ZVStringRef tooltip;              // owned
    ZVParentScriptUse *parentscript;  // owned
    ZVObjectHandle *weakhandle;
    uint32_t opened;
    ZVFont *font;               // held while open
    ZVObjectFontAttrs *fontattrs;     // owned
    // The base part's bitmap-effects stream and layer mode as a file gave them, written back by
    // the next save (the controls layer owns their meaning).
    ZVDataRef effects; // owned; none without effects
    uint8_t layermode; // 0 for none

    ZVObject();
    ZVObject(const ZVObject &source);
    ZVObject &operator=(const ZVObject &) = delete;
    // Releases what the destroy step left (the step runs first when nobody ran it).
    ~ZVObject() override;

    // ---- The virtual operations, in their fixed order ----
    ZVObjectType gettype() override;
    virtual const char *gettypename();
    virtual const ZVPropertyInfo *getpropertytable(uint32_t &r_count);
    virtual const ZVPropertyInfo *getextrapropertytable(uint32_t &r_count);
    virtual bool visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor);
    virtual uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended);
    virtual uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id);
    virtual uint32_t load(ZVStreamHandle *stream, uint32_t version);
    virtual uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length);
    virtual void open();
    void close() override;
    virtual void focusin();
    virtual bool focusnext(bool top);
    virtual bool focusprevious(bool bottom);
    void focusout() override;
    virtual bool keydown(ZVStringRef text, uint32_t key);
    virtual bool keyup(ZVStringRef text, uint32_t key);
    virtual bool mousemove(int16_t x, int16_t y);
    virtual void takemousefocus(ZVObject *child);
    virtual void mouseleave();
    virtual void dragstart();
    virtual bool mousedown(uint16_t button);
    virtual bool mouseup(uint16_t button, bool released);
    virtual bool doubledown(uint16_t button);
    virtual bool doubleup(uint16_t button);
    void timer(ZVNameRef message, ZVParameter *parameters) override;
    virtual uint16_t getfocusborderwidth();
    virtual void applyrect(const ZVRectangle &rect);
    virtual void select();
    virtual void deselect();
    virtual bool deleteobject();
    virtual void paste();
    virtual void undo(ZVUndoRecord *record);
    virtual void discardundo(ZVUndoRecord *record);
    ZVStack *getstack() override;
    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from) override;
    virtual void closemenu(bool lose_focus, bool pass_on);
    virtual void recompute();
    virtual bool getshape(ZVObjectShape &r_shape);
    virtual void releaseshape(ZVObjectShape &shape);
    virtual bool setinheritedfont(ZVFont *font);
    ZVRectangle getrect(bool effective) override;
    virtual void relayerchild(ZVObject *child, ZVObject *before);
    virtual void removechild(ZVObject *child);
    virtual void insertchild(ZVObject *child, ZVObject *before);
    virtual bool resolveparentscript();
    virtual bool imagechanged(ZVObject *image, bool deleted);

    // The property setters of the object property table (defined with the property rows).
    virtual bool setid(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setname(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setforepixel(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setbackpixel(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool sethilitepixel(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setborderpixel(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool settoppixel(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setbottompixel(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setshadowpixel(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setfocuspixel(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setforecolor(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setbackcolor(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool sethilitecolor(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setbordercolor(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool settopcolor(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setbottomcolor(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setshadowcolor(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setfocuscolor(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setforepattern(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setbackpattern(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool sethilitepattern(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setborderpattern(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool settoppattern(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setbottompattern(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setshadowpattern(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setfocuspattern(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool settextheight(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool settextfont(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool settextsize(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool settextstyle(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setshowborder(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setshowfocusborder(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setborderwidth(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setopaque(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setshadow(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setthreed(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setvisible(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setinvisible(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setenabled(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setdisabled(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setink(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setcantselect(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setblendlevel(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setwidth(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool seteffectivewidth(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setheight(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool seteffectiveheight(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool setrect(ZVExecContext &ctxt, ZVValueRef value);
    virtual bool seteffectiverect(ZVExecContext &ctxt, ZVValueRef value);

    // ---- What the object model asks of a card, a group or a control it holds as an object ----
    // A group takes the rectangle of its children again after one of them changed; true when it
    // changed. Others: false.
    virtual bool recomputerect(bool dragging);
    // A card: whether it refers to the object of the id (only while the card is marked, when
    // asked). Others: false.
    virtual bool refersto(uint32_t id, bool marked_only);
    // A pickled card's objects, after its record: the record of each object placed on it, and
    // reading them back onto the card's references. Others: an error.
    virtual uint32_t savechildren(ZVStreamHandle *stream, uint32_t part_id);
    virtual uint32_t loadchildren(ZVStreamHandle *stream, uint32_t version);
    // A field or button that keeps per-card data binds it to the card of the id (0 for the one it
    // was read with) after a paste; false when it cannot. Others: nothing to bind.
    virtual bool bindtocard(uint32_t card_id);

    // ---- Drawing alone, for a snapshot or a mask ----
    // Draws the object into the context: a control in the blend the snapshot set up, a card when
    // it is the one its stack shows. Others draw nothing.
    virtual void drawalone(ZVDrawingContext *context, const ZVRectangle &dirty);
    // The rectangle the object's drawing covers with its bitmap effects. The base: its rectangle.
    virtual ZVRectangle geteffectiverect();

    // ---- What a menu popped up by another object asks of it ----
    // A menu stack and its buttons answer; any other object maps nothing, has an empty card and no
    // cascade, submenu or mnemonic, and takes no key and no pick.
    // A menu stack: a point of the other stack in the menu's coordinates.
    virtual void mappointfrom(ZVObject *stack, int16_t &x_x, int16_t &x_y);
    // A menu stack: the rectangle of its current card.
    virtual ZVRectangle getmenucardrect();
    // A menu stack: the first control of its current card when it is a button showing a submenu.
    virtual ZVObject *getcascadebutton();
    // A cascading button: the submenu it shows.
    virtual ZVObject *getsubmenu();
    // A menu stack: its current card takes the key down (reporting the chosen item).
    virtual void menukeydown(ZVStringRef text, uint32_t key);
    // A menu stack: the button of its mnemonic for the key, or none.
    virtual ZVObject *findmnemonic(uint32_t key);
    // The button a mnemonic chose acts on the key.
    virtual void activatemnemonic(uint32_t key);
    // A menu stack: its current card handles the release as a pick.
    virtual void menupick(uint16_t button);
    // The control whose popped-up menu closed redraws itself.
    virtual void redrawaftermenu();

    // ---- The script core's calls (script/script_object.h) that every object answers alike ----
    ZVWindowRef getstackwindow() override;
    ZVCard *getcard(uint32_t card_id) override;
    bool getnameofkind(uint32_t kind, ZVStringRef &r_name) override;
    ZVNameRef getcurrentpropsetname() override;
    uint8_t getparentscriptflags() override;
    void notepropertychanged(uint32_t property_id) override;
    ZVObjectHandle *gethandle() override;
    bool scriptparses() override;
    ZVExecStatus sendeditscript(ZVValueRef argument) override;
    ZVExecStatus sendmessage(ZVNameRef message, ZVParameter *parameters, bool change_default, bool sent_by_script,
                             bool force) override;
    ZVExecStatus sendmessagewithvalue(ZVNameRef message, ZVValueRef value) override;
    ZVHandler *findhandler(uint32_t kind, ZVNameRef name) override;
    ZVHandler *findfirsthandler(uint32_t kind, ZVNameRef name) override;
    ZVExecStatus handlefirst(uint32_t kind, ZVNameRef name, ZVHandler *handler, ZVParameter *parameters) override;
    ZVExecStatus executehandler(ZVHandler *handler, ZVParameter *parameters, ZVParentScriptUse *use) override;
    ZVExecStatus domessage(ZVStringRef statements) override;
    bool sendgetprop(ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key, ZVExecValue &r_value) override;
    bool sendsetprop(ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key, ZVExecValue &value) override;
    bool getproperty(ZVExecContext &ctxt, uint32_t part_id, uint32_t property_id, ZVNameRef index, bool effective,
                     ZVExecValue &r_value) override;
    bool setproperty(ZVExecContext &ctxt, uint32_t part_id, uint32_t property_id, ZVNameRef index, bool effective,
                     ZVExecValue &value) override;
    void remapparentscriptlocals(const int32_t *map, uint32_t map_count, ZVVariable **initial_values,
                                 uint32_t new_count) override;
    void resetparentscriptlocals() override;
    ZVRectangle getstoredrect() override;
    void moverect(const ZVRectangle &rect) override;
    // The owner field, with the card through which a control in the stack's ring was reached.
    bool getowner(uint32_t part, ZVScriptObject *&r_owner, uint32_t &r_part) override;
    // An object without text: error 94 for its text, 348 and 361 for its text properties.
    bool getchunktext(ZVExecContext &ctxt, uint32_t part, ZVValueRef &r_text) override;
    bool putchunktext(ZVExecContext &ctxt, uint32_t part, ZVStringRef text, int32_t start, int32_t finish) override;
    bool getchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &chunk, uint32_t property, ZVNameRef index,
                          bool effective, bool whole_line, ZVExecValue &r_value) override;
    bool setchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &chunk, uint32_t property, ZVNameRef index,
                          bool effective, bool whole_line, ZVExecValue &x_value) override;
    bool gettextrangeoffunction(uint32_t function, int32_t &r_start, int32_t &r_finish) override;

    // ---- Destruction ----
    // The explicit destroy step that runs before deletion: each class overrides it to do its
    // own close work, then calls its base's destroy. It runs once (destroyed is set first).
    virtual void destroy();
    bool destroyed = false;
};

// The object behind the script core's: every script object is one of the object model's.
inline ZVObject *ZVObjectFrom(ZVScriptObject *object) { return static_cast<ZVObject *>(object); }

// The rows of the object property table; its owner fills them.
extern const ZVPropertyInfo *ZVObjectPropertyTable;
extern uint32_t ZVObjectPropertyTableCount;

// ---- Construction, destruction and deletion ---------------------------------------------------

// The base constructor and copy constructor do all of ZVObjectConstruct and
// ZVObjectCopyConstruct; the destroy step is ZVObjectDestruct.
void ZVObjectDestruct(ZVObject *object);
// Runs the object's destroy step (its class's first) and deletes it. None is allowed.
void ZVObjectDelete(ZVObject *object);
// Queues the object (already out of its owner's ring) for the main loop: its weak handle
// reports it gone at once, and it leaves its stack's id cache.
void ZVObjectScheduleDelete(ZVObject *object);
// The main loop's step: deletes every queued object. Objects queued meanwhile wait for the
// next pass.
void ZVObjectFreeScheduled();
// Whether the object is waiting on the deletion ring.
bool ZVObjectIsScheduledForDelete(ZVObject *object);

// The base open and close (the count nests; resources come with the first open and go with
// the last close); each class's own is its virtual open and close.
void ZVObjectBaseOpen(ZVObject *object);
void ZVObjectBaseClose(ZVObject *object);

// While on (at start), closing an object frees its parsed script; off for good once an
// object's in-use count would pass 254.
extern bool ZVObjectScriptFreeing;
// Counts one more running handler of the object (and turns script freeing off when the count
// would pass 254), and one less. Inline: every handler call counts its object.
inline void ZVObjectRetainInUse(ZVObject *object)
{
    if (object->inusecount >= 254) [[unlikely]]
    {
        // The count cannot follow any further: parsed scripts are no longer freed on close.
        ZVObjectScriptFreeing = false;
        return;
    }
    object->inusecount++;
}
inline void ZVObjectReleaseInUse(ZVObject *object)
{
    if (object->inusecount > 0 && object->inusecount < 254) [[likely]]
        object->inusecount--;
    else if (object->inusecount == 254 && ZVObjectScriptFreeing)
        object->inusecount--;
}

// The current drag source and destination; closing such an object clears them.
extern ZVObject *ZVDragSource;
extern ZVObject *ZVDragDestination;
// The action the drop chose ("dragAction"): 0 none, 1 move, 2 copy, 4 link.
extern uint32_t ZVDragAction;
// The actions the source allows ("allowableDragActions"): bits 1 move, 2 copy, 4 link.
extern uint32_t ZVAllowableDragActions;

// ---- Non-virtual operations -------------------------------------------------------------------

bool ZVObjectHasName(ZVObject *object, ZVNameRef name);
// Stores the name (a new reference); no message, no redraw.
bool ZVObjectSetName(ZVObject *object, ZVNameRef name);
bool ZVObjectSetNameFromCString(ZVObject *object, const char *text);
inline const ZVRectangle &ZVObjectGetStoredRect(ZVObject *object) { return object->rect; }

// False, with nothing changed, when setting bits that overlap set bits or clearing bits none of
// which is set.
bool ZVObjectChangeFlag(ZVObject *object, bool set, uint32_t bits);
void ZVObjectSetFlag(ZVObject *object, bool set, uint32_t bits);
bool ZVObjectChangeStateFlag(ZVObject *object, bool set, uint32_t bits);
void ZVObjectSetStateFlag(ZVObject *object, bool set, uint32_t bits);
bool ZVObjectChangeMoreFlag(ZVObject *object, bool set, uint8_t bits);
void ZVObjectSetMoreFlag(ZVObject *object, bool set, uint8_t bits);

// True when the object and every enclosing group are visible.
bool ZVObjectIsVisibleInGroups(ZVObject *object);
// Asks a group owner to recompute its bounds; true when they changed.
bool ZVObjectUpdateParentGroup(ZVObject *object);
// Horizontal modes 1-5, vertical 6-10; other modes leave that axis alone.
void ZVObjectAlignToRect(ZVObject *object, const ZVRectangle &rect, uint32_t horizontal, uint32_t vertical);
bool ZVObjectIsSelectable(ZVObject *object, bool own_only);
// The card by id in the object's stack, or with 0 the stack's current card.
ZVCard *ZVObjectFindCard(ZVObject *object, uint32_t part_id);
// The parent-script entry of the object's use, or none.
ZVParentScript *ZVObjectGetParentScript(ZVObject *object);

// The colour and pattern of a slot (by the presence bits below it); none when the slot is not set.
ZVColor *ZVObjectGetColorSlot(ZVObject *object, uint32_t slot);
ZVObjectPattern *ZVObjectGetPatternSlot(ZVObject *object, uint32_t slot);
// Sets a slot's colour (dropping a pattern there) or clears it; false when memory runs out.
bool ZVObjectSetColorSlot(ZVObject *object, uint32_t slot, const ZVColor *color, ZVStringRef color_name);
bool ZVObjectSetPatternSlot(ZVObject *object, uint32_t slot, uint32_t pattern_id);

// The entries of the front-scripts and back-scripts rings.
class ZVScriptRingEntry : public ZVDLList
{
public:
    ZVObject *object = nullptr; // not owned
    bool dead = false;          // skipped; the entry stays in the ring until purged
};
extern ZVScriptRingEntry *ZVBackScripts;
void ZVScriptRingMarkDead(ZVScriptRingEntry *head, ZVObject *object);
// Frees the dead entries of both rings (once per main-loop pass, when no script runs).
void ZVScriptRingsPurge();

// What deleting an object asks of the network layer: the sockets the object opened close with
// it. The selection, the undo list, the font and the property sets are this floor's own and are
// called directly.
class ZVObjectSocketHost
{
public:
    virtual void CloseOwnedBy(ZVObject *object) = 0;

protected:
    ~ZVObjectSocketHost() = default;
};
extern ZVWired<ZVObjectSocketHost> ZVTheObjectSocketHost;
