// The control base class: what every object that sits on a card shares (buttons, fields,
// scrollbars, images, graphics, players, groups). It adds to the object the last pointer
// position, four margins, the bitmap effects, the requested layer mode with the renderer's layer
// bookkeeping, and a table of control-only operations with defaults the subclasses override.
// Pointer tracking and edit mode are control_tracking.cpp; the property table and the control
// part of the stack-file record are control_properties.cpp; the effects record is
// control_effects.h.
//
// A subclass reads and writes its record through ZVControlLoad and ZVControlSave (not the
// object's), so that the effects and the layer mode travel with it.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "objects/object.h"
#include "script/support.h"
#include "stacks/stack.h"

struct ZVObjectBitmapEffects;
struct ZVMargins;
class ZVDrawingContext;

// The control's transient state bits (the object's state word).
typedef uint32_t ZVControlStateFlags;
enum : ZVControlStateFlags
{
    kZVControlStateEmbedded = 0x1, // scrollbars of fields and groups
    kZVControlStateBusy = 0x2,     // fields
    kZVControlStateNew = 0x4,
    kZVControlStateSelected = 0x8,
    kZVControlStateFocused = 0x10,
    kZVControlStatePressed = 0x20,
    kZVControlStateMoving = 0x80,
    kZVControlStateSizeLeft = 0x100,
    kZVControlStateSizeRight = 0x200,
    kZVControlStateSizeTop = 0x400,
    kZVControlStateSizeBottom = 0x800,
    kZVControlStateSizing = 0xF00,
    kZVControlStateHScrollbarPressed = 0x4000,
    kZVControlStateVScrollbarPressed = 0x8000,
    kZVControlStateCursorHold = 0x10000,
    kZVControlStateDropCaret = 0x100000,
    kZVControlStateKeepLayer = 0x20000000,
    kZVControlStateGrabbed = 0x40000000,
    // What deselecting and ending an edit clear.
    kZVControlStateDeselectMask = 0xF8C,
    kZVControlStateEditMask = 0xF84,
    // What the first open keeps.
    kZVControlStateOpenKeep = 0x1 | 0x2 | 0x8 | 0x20000000,
};

// The object flags of embedded scrollbars and "centered".
enum : uint32_t
{
    kZVControlFlagHScrollbar = 0x400000,
    kZVControlFlagVScrollbar = 0x800000,
};

// Layer modes ("Interface.LayerMode").
enum : uint8_t
{
    kZVLayerModeStatic = 0,
    kZVLayerModeDynamic = 1,
    kZVLayerModeScrolling = 2,
    kZVLayerModeContainer = 3,
};

// Placement kinds of attaching.
enum : int16_t
{
    kZVPlacementNone = 0,
    kZVPlacementCenter = 3,
    kZVPlacementOffset = 11,
};

// Undo record kinds of controls.
enum : uint32_t
{
    kZVControlUndoMoved = 0,
    kZVControlUndoRect = 1,
    kZVControlUndoDeleted = 2,
    kZVControlUndoRestored = 3,
};

// Execution errors of the control base.
enum : uint16_t
{
    kZVExecErrorCloneFailed = 104,
};

// The themed-widget record handed to the theme.
struct ZVWidgetInfo
{
    uint32_t type;
    uint32_t state;
    uint32_t attributes;
    uint32_t part;
    uint32_t value_kind;
    void *value;
    ZVObject *object;
};
enum : uint32_t
{
    kZVWidgetStateDisabled = 1,
    kZVWidgetStatePressed = 2,
};

class ZVControl : public ZVObject
{
public:
    int16_t mx = 0, my = 0; // the last pointer position seen (card coordinates)
    int16_t leftmargin = 4, rightmargin = 4, topmargin = 4, bottommargin = 4;
    ZVObjectBitmapEffects *bitmapeffects = nullptr; // owned; none without effects
    uint32_t layerid = 0;
    uint8_t layerattrschanged = 1;
    // Bits 0-2 the requested layer mode; 3-5 the effective mode and layerstate the rest of the
    // renderer's state.
    uint16_t layermodebits = 0;
    uint8_t layerstate = 0;

    ZVControl();
    ZVControl(const ZVControl &source);
    ~ZVControl() override;

    // ---- Object operations the control overrides ----
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override;
    // In the stack's ring (a background), the card through which it was reached.
    bool getowner(uint32_t part, ZVScriptObject *&r_owner, uint32_t &r_part) override;

    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override;
    void open() override;
    void close() override;
    void focusin() override;
    void focusout() override;
    bool keydown(ZVStringRef text, uint32_t key) override;
    bool mousemove(int16_t x, int16_t y) override;
    void mouseleave() override;
    bool doubledown(uint16_t button) override;
    bool doubleup(uint16_t button) override;
    void timer(ZVNameRef message, ZVParameter *parameters) override;
    uint16_t getfocusborderwidth() override;
    void select() override;
    void deselect() override;
    bool deleteobject() override;
    void paste() override;
    void undo(ZVUndoRecord *record) override;
    bool setshowborder(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setshowfocusborder(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setopaque(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setshadow(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setink(ZVExecContext &ctxt, ZVValueRef value) override;
    void drawalone(ZVDrawingContext *context, const ZVRectangle &dirty) override;
    void destroy() override;

    // ---- Control operations, in their order ----
    // Draws the control; see ZVControlDrawClipped for the frame around it. The base draws
    // nothing (every class draws itself).
    virtual void draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer);
    virtual bool isfocustarget(ZVObject *object);
    // A copy attached to the owner with the placement (none when the class cannot copy).
    virtual ZVControl *clone(bool attach, int16_t placement, bool invisible);
    virtual ZVControl *findnum(ZVObjectType type, uint16_t &x_counter);
    virtual ZVControl *findname(ZVObjectType type, ZVNameRef name);
    virtual ZVControl *findid(ZVObjectType type, uint32_t id, bool alternate);
    virtual bool count(ZVObjectType type, ZVObject *stop, uint16_t &x_counter);
    virtual bool maskrecthit(const ZVRectangle &rect);
    virtual void installaccels(ZVStack *stack);
    virtual void removeaccels(ZVStack *stack);
    virtual void *getcarddata(uint32_t card_id);
    virtual void setcarddata(void *data);
    virtual void compactcarddata();
    // Gives a card copy the content this control keeps for the card copied: moved from the
    // copied card's id to the copy's (a cloned or pasted control), or copied (a control both cards
    // share).
    virtual void copycarddata(uint32_t from_card, uint32_t to_card, bool move);
    virtual void reducecarddata();
    virtual bool hscroll(int32_t delta, bool redraw);
    virtual bool vscroll(int32_t delta, bool redraw);
    virtual void readscrollbars();
    virtual void setsbrects();
    virtual void resetscrollbars(bool redraw);
    virtual void fliph();
    virtual void flipv();
    virtual void getwidgetinfo(ZVWidgetInfo &r_info);
    virtual void unlink(ZVControl *scrollbar);
    virtual ZVControl *hittest(int16_t x, int16_t y);
    ZVRectangle geteffectiverect() override;
    virtual void setleftmargin(int16_t margin);
    virtual void setrightmargin(int16_t margin);
    virtual void settopmargin(int16_t margin);
    virtual void setbottommargin(int16_t margin);
    virtual void setmargins(const ZVMargins &margins);
    // During drag and drop the pointer came over the control (whether its "dragEnter" handler took
    // the message) or left it: a field takes the drop or gives it up. The base does nothing.
    virtual void dropenter(bool handled);
    virtual void dropleave();
    // As an item of a menu stack (stacks/menu_stack.h): the text a pick of the item reports (a
    // new reference), false for an item that picks nothing itself (a cascading item), which
    // still gives its text; and its accelerator key and modifiers and its submenu (none). The
    // base is no menu item: its text is empty and picks nothing, and it has no accelerator.
    virtual bool menupicktext(ZVStringRef &r_text);
    virtual void menuaccelerator(uint32_t &r_key, uint8_t &r_modifiers, ZVStack *&r_submenu);
    // As the embedded scrollbar of a field or group: the range from 0 to the end with the
    // thumb's position and size (also the page) and the line increment, without a message or a
    // redraw; the thumb moved alone (redrawn when it moved); the thumb's position; the border
    // width, the bar growing or shrinking across by the change on each side. The base is no
    // scrollbar: it is left alone and its thumb is at 0.
    virtual void configurescrollbar(double position, double size, double line, double end);
    virtual void setthumbpos(double position);
    virtual double getthumbpos();
    virtual void setscrollbarborder(uint8_t width);
};

// Whether the object is a control (a group or any card control: type 47 or above).
inline bool ZVObjectIsControl(ZVObject *object) { return object != nullptr && object->gettype() >= 47; }
inline ZVControl *ZVObjectAsControl(ZVObject *object)
{
    return ZVObjectIsControl(object) ? static_cast<ZVControl *>(object) : nullptr;
}

// ---- Engine-wide values ------------------------------------------------------------------------

// The control under the pointer; none over no control.
extern ZVControl *ZVMouseControl;
// The pointer's offset from the top-left corner while grabbed, or from the dragged edge while
// resizing.
extern int16_t ZVControlGrabOffsetX, ZVControlGrabOffsetY;
// Height / width at the start of a resize (Shift keeps it).
extern double ZVControlResizeAspect;
// On while the drag command runs: no selection handles are drawn.
extern bool ZVSelectionHandlesHidden;
// The default size unit: a new control is 16 by 4 of them.
constexpr int16_t kZVDefaultSizeUnit = 8;

// ---- Records -----------------------------------------------------------------------------------

// The object record with the control part (effects and layer mode); subclasses write their tag
// and their own fields around these.
uint32_t ZVControlSave(ZVControl *control, ZVStreamHandle *stream, uint32_t part_id, bool force_extended);
uint32_t ZVControlLoad(ZVControl *control, ZVStreamHandle *stream, uint32_t version);

// ---- Shared operations -------------------------------------------------------------------------

ZVObjectBitmapEffects *ZVControlGetBitmapEffects(ZVControl *control);
// Installs a copy of the record (none removes the effects).
void ZVControlSetBitmapEffects(ZVControl *control, const ZVObjectBitmapEffects *effects);
bool ZVControlIsMovable(ZVControl *control);
// Attaches a control to its card or group: placement, ids, visibility, then the new message.
void ZVControlAttachToParent(ZVControl *control, int16_t placement, bool invisible);
// "new<type>" (and "newBackground" after a group's).
void ZVControlSendNewMessage(ZVControl *control);
// Gives the control a new rectangle through the renderer (old and new areas redrawn).
void ZVControlLayerSetRect(ZVControl *control, const ZVRectangle &rect, bool force_new_layer);
// The redraws property setters end with: in place, or with the effective rectangle before the
// change (after notifying an enclosing group).
void ZVControlRedraw(ZVControl *control);
void ZVControlRedrawWithOldRect(ZVControl *control, const ZVRectangle &old_effective);
// The eight selection handles (top-left 0 ... bottom-right 7).
void ZVControlGetHandleRects(ZVControl *control, ZVRectangle r_handles[8]);
// The type name that the new and delete messages use.
const char *ZVControlTypeName(ZVObjectType type);

// Messages with one string or number parameter (change default, not by script).
ZVExecStatus ZVControlSendWithString(ZVObject *object, const char *message, const char *parameter);
ZVExecStatus ZVControlSendWithNumbers(ZVObject *object, const char *message, int32_t x, int32_t y);
ZVExecStatus ZVControlSendMessage(ZVObject *object, const char *message);

// The control base's start: its property table. The control classes' start
// (controls/controls_install.h) calls it first.
void ZVControlBaseInitialize();
