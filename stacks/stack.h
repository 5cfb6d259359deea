// The stack: a window made of cards. A main stack belongs to the dispatcher's list of stacks
// (its owner is the home stack); a substack belongs to its main stack. The stack owns its
// substacks, its cards, every control of every card and background (kept once, in the control
// ring, with their ids), and its audio and video clips. Cards only refer to controls by id.
//
// The stack's id is also its id counter: a new object of the stack gets the counter plus one.
// The id cache (id to object, under the stack's lock) answers lookups by id quickly; an object
// leaves it when it is deleted.
#pragma once

#include <cstdint>

#include "display/window_modes.h"
#include "foundation/types.h"
#include "foundation/wired.h"
#include "objects/object.h"
#include "objects/object_handle.h"
#include "objects/stack_object_services.h"
#include "stacks/card_change.h"
#include "stacks/redrawing_setters.h"

class ZVCard;
class ZVGroup;
class ZVButton;
struct ZVPlatformMutex;
struct ZVStackIdCache;
struct ZVStackViewState;
struct ZVExternalHandlerList;

// The stack's own meaning of bits of the object flags word.
enum : uint32_t
{
    kZVStackFlagStyleMask = 0x7,
    kZVStackFlagHasLinkColors = 0x20,
    kZVStackFlagCantDelete = 0x4000,
    kZVStackFlagAlwaysBuffer = 0x8000,
    kZVStackFlagCantAbort = 0x10000,
    kZVStackFlagHasMenubar = 0x20000,
    kZVStackFlagCantModify = 0x40000,
    kZVStackFlagDynamicPaths = 0x80000,
    kZVStackFlagWMPlace = 0x100000,
    kZVStackFlagDecorations = 0x200000,
    kZVStackFlagHCStack = 0x800000,
    kZVStackFlagResizable = 0x1000000,
    kZVStackFlagHasLabel = 0x2000000,
    kZVStackFlagStartUpIconic = 0x4000000,
    kZVStackFlagFormatForPrinting = 0x8000000,
    kZVStackFlagDestroyWindow = 0x10000000,
    kZVStackFlagDestroyStack = 0x20000000,
    kZVStackFlagSaveCleared = 0x40000000,
    kZVStackFlagHasStackFiles = 0x80000000u,
};

// The stack's bits of the state word.
enum : uint32_t
{
    kZVStackStateFocused = 0x10,
    kZVStackStateWindowMoved = 0x2000,
    kZVStackStateOpening = 0x8000,
    kZVStackStateSuspended = 0x10000,
    kZVStackStateMarked = 0x20000,
    kZVStackStateIconic = 0x40000,
    kZVStackStateForeign = 0x200000,
    kZVStackStateClosing = 0x400000,
    kZVStackStateNeedsGeometry = 0x800000,
    kZVStackStateBeingDestroyed = 0x1000000,
    kZVStackStateRetitle = 0x4000000,
    kZVStackStateEditMenus = 0x8000000,
    kZVStackStateMacCharset = 0x10000000,
    kZVStackStateEffectPlaying = 0x20000000,
};

// The second flags word.
enum : uint32_t
{
    kZVStackExtIgnoreMouseEvents = 0x20000,
    kZVStackExtModifiedMark = 0x200000,
    kZVStackExtSubstackColors = 0x400000,
    kZVStackExtParentScriptHolder = 0x800000,
    kZVStackExtFullscreen = 0x1000000,
};

// The byte flags.
enum : uint8_t
{
    kZVStackByteMenu = 0x1,
    kZVStackByteScriptOnly = 0x2,
};

// Execution errors of the stack and card.
enum : uint16_t
{
    kZVExecErrorCantDelete = 347,
    kZVExecErrorIdTooLow = 557,
};

// The stack's default decorations: title, menu, minimize, maximize, close, live resizing.
enum : uint16_t
{
    kZVStackDecorationsDefault = 543,
};

struct ZVStackMnemonic
{
    uint32_t key;
    ZVButton *button; // not owned
};

struct ZVStackFileEntry
{
    ZVStringRef name; // owned
    ZVStringRef file; // owned
};

struct ZVStackLinkColors
{
    ZVColor color, hilitecolor, visitedcolor;
    ZVStringRef colorname, hilitecolorname, visitedcolorname; // owned or none
    uint8_t underline;
};

typedef void (*ZVStackIdleCallback)();

class ZVStack : public ZVObject
{
public:
    ZVWindowRef window = nullptr;
    void *cursor = nullptr;
    ZVStack *substacks = nullptr; // main stacks only
    ZVCard *cards = nullptr;      // card order
    ZVCard *curcard = nullptr;
    ZVObject *controls = nullptr; // every control of the stack, groups included
    ZVGroup *editing = nullptr;   // the group edited as a background
    ZVCard *savecard = nullptr;
    ZVCard *savecards = nullptr;
    ZVObject *savecontrols = nullptr;
    ZVObject *aclips = nullptr;
    ZVObject *vclips = nullptr;
    uint32_t backgroundid = 0;
    int32_t mode = kZVStackModeClosed;
    int32_t attachmentposition = 0;
    int32_t attachmentalignment = 0;
    ZVStackMnemonic *mnemonics = nullptr; // owned
    ZVObject **attachments = nullptr;     // owned array of borrowed objects
    ZVStringRef label = nullptr;          // owned
    ZVStringRef title = nullptr;          // owned; none means recompute
    uint32_t iconid = 0;
    uint32_t windowshapeid = 0;
    uint16_t minwidth = 32, minheight = 32, maxwidth = 65535, maxheight = 65535;
    uint16_t decorations = kZVStackDecorationsDefault;
    uint16_t reserved = 0;
    uint16_t nmnemonics = 0;
    uint16_t menuy = 0;
    uint16_t nattachments = 0;
    uint16_t nstackfiles = 0;
    int16_t menuscroll = 0;
    uint16_t menuheight = 0;
    uint8_t scrollmode = 0;
    uint8_t oldblendlevel = 100;
    ZVStackFileEntry *stackfiles = nullptr; // owned, nstackfiles entries
    ZVStackLinkColors *linkatts = nullptr;  // owned, none inherits
    ZVStringRef externals = nullptr;        // owned
    ZVStringRef filename = nullptr;         // owned; empty for substacks
    ZVNameRef menubar = nullptr;            // owned
    ZVStackIdleCallback idlefunc = nullptr;
    uint32_t extflags = 0;
    ZVObjectHandle *parentwindow = nullptr; // retained
    ZVExternalHandlerList *externalhandlers = nullptr;
    int32_t vscroll = 0;
    void *snapshot = nullptr;
    void *windowshapemask = nullptr;
    ZVStackIdCache *idcache = nullptr; // owned, made on first use
    ZVPlatformMutex *lock = nullptr;   // guards the id cache
    ZVStackViewState *view = nullptr;  // owned
    ZVRectangle oldrect = {0, 0, 0, 0}; // the rectangle from before fullscreen
    uint8_t stackbits = 0;
    uint8_t relayoutpending = 0;
    uint8_t copiedbyte = 0;
    uint8_t cursorhold = 0;
    uint32_t opensubstacks = 0; // a main stack's substacks that are open (they share its resources)
    uint8_t deferupdates = 0;   // "deferScreenUpdates"; it takes effect with accelerated rendering

    ZVStack();                          // ZVStackConstruct
    ZVStack(const ZVStack &source);     // ZVStackCopyConstruct
    ~ZVStack() override;

    ZVObjectType gettype() override;
    const char *gettypename() override;
    // A substack's owner is its main stack; a main stack has none.
    bool getowner(uint32_t part, ZVScriptObject *&r_owner, uint32_t &r_part) override;
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override;
    const ZVPropertyInfo *getextrapropertytable(uint32_t &r_count) override;
    bool visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor) override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override;
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override;
    void open() override;
    void close() override;
    void focusin() override;
    bool focusnext(bool top) override;
    bool focusprevious(bool bottom) override;
    void focusout() override;
    bool keydown(ZVStringRef text, uint32_t key) override;
    bool keyup(ZVStringRef text, uint32_t key) override;
    bool mousemove(int16_t x, int16_t y) override;
    void takemousefocus(ZVObject *child) override;
    void mouseleave() override;
    void dragstart() override;
    bool mousedown(uint16_t button) override;
    bool mouseup(uint16_t button, bool released) override;
    bool doubledown(uint16_t button) override;
    bool doubleup(uint16_t button) override;
    void timer(ZVNameRef message, ZVParameter *parameters) override;
    bool deleteobject() override;
    void paste() override;
    ZVStack *getstack() override;
    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from) override;
    void recompute() override;
    bool getshape(ZVObjectShape &r_shape) override;
    void releaseshape(ZVObjectShape &shape) override;
    bool setinheritedfont(ZVFont *font) override;
    ZVRectangle getrect(bool effective) override;
    void applyrect(const ZVRectangle &rect) override; // an open stack: ZVStackChangeRect
    bool setid(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setname(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setvisible(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setblendlevel(ZVExecContext &ctxt, ZVValueRef value) override;
    ZV_DECLARE_REDRAWING_SETTERS
    void destroy() override; // ZVStackDestruct

    // Opens the stack's window at the rectangle in the mode (16: no mode given).
    virtual void openrect(const ZVRectangle &rect, int32_t mode);
    // The stack-load entry: the common record, the spare word, then the body.
    virtual uint32_t loadstack(ZVStreamHandle *stream, uint32_t version);
};

// The engine's stack pointers beside ZVHomeStack, ZVDefaultStack, ZVTopStack and ZVMouseStack:
// the toplevel stack opened last and the stack with the keyboard focus. Each is borrowed and may
// be none.
extern ZVStack *ZVStaticDefaultStack;
extern ZVStack *ZVActiveStack;
// The last click: its stack, where it fell in card coordinates, and the field it fell in (none
// when it fell elsewhere; the field layer sets it).
extern ZVStack *ZVClickStack;
extern int16_t ZVClickX;
extern int16_t ZVClickY;
extern ZVObject *ZVClickField;

// ---- Construction, life and structure ---------------------------------------------------------

// The stack's open count and window.
bool ZVStackHasWindow(ZVStack *stack);
bool ZVStackIsOpen(ZVStack *stack);
// Pastes a stack (new to the dispatcher): names it apart from the open stacks, gives it the
// home stack as owner, adds it to the dispatcher's list and opens it.
void ZVStackPaste(ZVStack *stack);
// Makes a script-only stack from the text: the script, the script-only bit, a first card.
bool ZVStackInitScriptOnly(ZVStack *stack, ZVStringRef script);
// The path against the folder of the stack's file (or its main stack's); false when there is
// no file name or no folder in it.
bool ZVStackResolveRelativePath(ZVStack *stack, ZVStringRef path, ZVStringRef &r_resolved);
// The same, but the resolved path only when that file exists, else a copy of the path.
bool ZVStackResolveRelativePathIfExists(ZVStack *stack, ZVStringRef path, ZVStringRef &r_resolved);
void ZVStackRelayout(ZVStack *stack);

// What a stack asks of the externals floor, which owns the handler lists of loaded externals.
class ZVStackExternals
{
public:
    // Loads the modules of the stack's "externals" property into a handler list (none when no
    // handler came in).
    virtual ZVExternalHandlerList *Load(ZVStack *stack) = 0;
    virtual void Destroy(ZVExternalHandlerList *list) = 0;
    // 10 when no external of the list handles the name.
    virtual ZVExecStatus Handle(ZVExternalHandlerList *list, ZVObject *object, uint32_t kind, ZVNameRef message,
                                ZVParameter *parameters) = 0;
    // Which 0 the packages, 1 the commands, 2 the functions, one per line.
    virtual bool List(ZVExternalHandlerList *list, uint32_t which, ZVStringRef &r_names) = 0;

protected:
    ~ZVStackExternals() = default;
};
extern ZVWired<ZVStackExternals> ZVTheStackExternals;
// Loads the stack's externals when it has none loaded; drops them.
void ZVStackLoadExternals(ZVStack *stack);
void ZVStackUnloadExternals(ZVStack *stack);
// The names the stack's externals offer, as ZVStackExternals::List.
bool ZVStackListExternals(ZVStack *stack, uint32_t which, ZVStringRef &r_names);

// The main stack of a stack (itself for a main stack).
ZVStack *ZVStackGetMainStack(ZVStack *stack);
// Appends a card at the end of the card order (the first becomes current), a substack to a main
// stack's substacks, a control to the control ring; the stack becomes the owner.
void ZVStackAppendCard(ZVStack *stack, ZVCard *card);
// Inserts the card after the current card (at the end when there is none).
void ZVStackInsertCardAfterCurrent(ZVStack *stack, ZVCard *card);
void ZVStackRemoveCard(ZVStack *stack, ZVCard *card);
void ZVStackAppendSubstack(ZVStack *stack, ZVStack *substack);
void ZVStackRemoveSubstack(ZVStack *stack, ZVStack *substack);
void ZVStackAppendControl(ZVStack *stack, ZVObject *control);
void ZVStackRemoveControl(ZVStack *stack, ZVObject *control);
void ZVStackAppendAudioClip(ZVStack *stack, ZVObject *clip);
void ZVStackAppendVideoClip(ZVStack *stack, ZVObject *clip);
// A new card at the end of the card order, with the given id or (0) a new one.
bool ZVStackCreateCard(ZVStack *stack, ZVCard *&r_card);
// ZVStackGoCard, the card change, is declared in stacks/card_change.h (included above).
uint32_t ZVStackCountCards(ZVStack *stack);
// The card by number (1 first) in card order, or none.
ZVCard *ZVStackGetCardByNumber(ZVStack *stack, uint32_t number);
// The card with the name, or none.
ZVCard *ZVStackGetCardByName(ZVStack *stack, ZVNameRef name);
ZVStack *ZVStackGetSubstackByName(ZVStack *stack, ZVNameRef name);

// ---- Ids and the id cache ---------------------------------------------------------------------

uint32_t ZVStackNextId(ZVStack *stack);
// The id cache: none when the stack has no cache or the id is not stored; adding an object that
// is stored already, or removing one that is not, does nothing.
ZVObject *ZVStackIdCacheLookup(ZVStack *stack, uint32_t id);
void ZVStackIdCacheAdd(ZVStack *stack, ZVObject *object);
void ZVStackIdCacheRemove(ZVStack *stack, ZVObject *object);
void ZVStackIdCacheDestroy(ZVStack *stack);
// The number of slots of the cache (0 without one).
uint32_t ZVStackIdCacheCapacity(ZVStack *stack);
// The object layer's name for the removal.
inline void ZVStackUncacheObjectId(ZVStack *stack, ZVObject *object) { ZVStackIdCacheRemove(stack, object); }
// A control (type 48 any control) or card of the id, through the cache, then the rings.
ZVObject *ZVStackFindControlById(ZVStack *stack, ZVObjectType type, uint32_t id);
ZVCard *ZVStackFindCard(ZVStack *stack, uint32_t id);
// The first control of the type (48 any control) with the name in the stack's control ring.
ZVObject *ZVStackFindControlByName(ZVStack *stack, ZVObjectType type, ZVNameRef name);
// Audio (42) and video (43) clips by id, and by number (n-th) or name.
ZVObject *ZVStackFindClipById(ZVStack *stack, ZVObjectType type, uint32_t id);
bool ZVStackFindClipByNameOrNumber(ZVStack *stack, ZVObjectType type, ZVStringRef value, ZVObject *&r_clip);
// This stack or one of its substacks whose window has the id.
ZVStack *ZVStackFindByWindowId(ZVStack *stack, uint32_t window_id);
// A substack by alternate id, else any stack of the dispatcher with the id.
ZVStack *ZVStackFindStackById(ZVStack *stack, uint32_t id);
// The substack of the name in the file the main stack's stack-files entry of that name gives (a
// relative file beside the stack's own file), loaded through the dispatcher.
ZVStack *ZVStackFindStackInStackFiles(ZVStack *stack, ZVNameRef name);

// ---- Records ------------------------------------------------------------------------------------

// The stack file's record of a stack after its tag byte and the common record.
uint32_t ZVStackLoadBody(ZVStack *stack, ZVStreamHandle *stream, uint32_t version);
// Reads substacks (tag 3) into the main stack until another tag, which is given back.
uint32_t ZVStackLoadSubstacks(ZVStack *stack, ZVStreamHandle *stream, uint32_t version);
uint32_t ZVStackSave(ZVStack *stack, ZVStreamHandle *stream, uint32_t option1, bool option2);
uint32_t ZVStackSaveBody(ZVStack *stack, ZVStreamHandle *stream, uint32_t option1, bool option2);
// Marks the groups of the control ring placed on other than exactly one card as shared.
void ZVStackMarkSharedGroups(ZVStack *stack);
// The children of a stack record are made by their class; the control classes install their
// constructors by tag (5 group, 8 button, 10 field, ... 23 player; 20 and 21 are the clips).
typedef ZVObject *(*ZVStackChildConstructor)();
void ZVStackRegisterChildConstructor(uint8_t tag, ZVStackChildConstructor constructor);
ZVObject *ZVStackCreateChild(uint8_t tag);

// ---- Layer start-up -----------------------------------------------------------------------------

// Fills the stack-object and stack services of the stack layer.
void ZVStacksInstallServices();
