// The control base: construction and copy, the object operations a control answers in its own
// way (open and close, focus, keys, double clicks, selection, deletion, undo, paste), the
// control operations' defaults, placement and attaching to a card or group, and the messages
// controls send with string and number parameters.
#include "stacks/control.h"

#include <cstdio>
#include <new>

#include "stacks/object_references.h"
#include "stacks/control_effects.h"
#include "stacks/control_properties.h"
#include "stacks/control_tracking.h"
#include "display/display.h"
#include "foundation/foundation.h"
#include "stacks/redraw.h"
#include "system/settings.h"
#include "objects/message_path.h"
#include "objects/object_appearance.h"
#include "objects/object_events.h"
#include "objects/property_redraw.h"
#include "objects/selection.h"
#include "objects/stack_file_stream.h"
#include "script/error_list.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "stacks/card.h"
#include "stacks/stack.h"

// A plain pointer that owns nothing: close, destroy and deleteobject clear it when it names the
// control that is going, so it must not be kept in a copy across those calls.
ZVControl *ZVMouseControl = nullptr;
int16_t ZVControlGrabOffsetX = 0, ZVControlGrabOffsetY = 0;
double ZVControlResizeAspect = 1.0;
bool ZVSelectionHandlesHidden = false;

namespace
{
bool IsGroup(ZVObject *object) { return object != nullptr && object->gettype() == kZVObjectTypeGroup; }
bool IsCard(ZVObject *object) { return object != nullptr && object->gettype() == kZVObjectTypeCard; }

uint32_t CurrentTool(ZVObject *object)
{
    // An object without a stack counts as under the browse tool, so hittest refuses it when it is
    // disabled.
    ZVStack *stack = object->getstack();
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : uint32_t(kZVToolBrowse);
}

// The tools under which a control is edited.
bool IsEditTool(uint32_t tool)
{
    switch (tool)
    {
    case kZVToolButton:
    case kZVToolField:
    case kZVToolGraphic:
    case kZVToolImage:
    case kZVToolPointer:
    case kZVToolScrollbar:
    case kZVToolPlayer:
        return true;
    default:
        return false;
    }
}

bool TypeMatches(ZVControl *control, ZVObjectType type)
{
    // kZVObjectTypeControl matches every control; any other type must equal the control's own.
    return type == kZVObjectTypeControl || type == control->gettype();
}

ZVCard *CardOf(ZVControl *control)
{
    // A control inside a group has the group as its owner, so the stack's current card stands in
    // for it. The result is null without a stack or a current card.
    if (IsCard(control->owner))
        return static_cast<ZVCard *>(control->owner);
    ZVStack *stack = control->getstack();
    return stack != nullptr ? stack->curcard : nullptr;
}

// Every child of a group, at any depth, that has no id gets the next id of the stack.
class GiveIds : public ZVObjectVisitor
{
public:
    ZVStack *stack = nullptr;
    bool OnObject(ZVObject *object) override
    {
        // Children that already have an id keep it; only those still at 0 use up an id of the
        // stack.
        if (object->id == 0)
            object->id = ZVStackNextId(stack);
        return true;
    }
};
} // namespace

// ---- Construction --------------------------------------------------------------------------------

ZVControl::ZVControl()
{
    // The corner -1, -1 marks a control that has no place yet: ZVControlAttachToParent centers it
    // only while both are still -1. The size comes to 128 by 32.
    rect = {-1, -1, uint16_t(16 * kZVDefaultSizeUnit), uint16_t(4 * kZVDefaultSizeUnit)};
}

// Only the margins, the effects and the requested layer mode are taken over from the control part.
// The pointer position, layer id and layer state start from their defaults, so the copy shares no
// renderer layer with its source.
ZVControl::ZVControl(const ZVControl &source)
    : ZVObject(source), leftmargin(source.leftmargin), rightmargin(source.rightmargin), topmargin(source.topmargin),
      bottommargin(source.bottommargin)
{
    // Each control frees its own effects record in destroy, so the copy needs a record of its own
    // rather than the source's pointer.
    ZVBitmapEffectsCopy(source.bitmapeffects, bitmapeffects);
    // The mask keeps bits 0-2, the requested mode, and drops the effective mode above them: 0x1A
    // becomes 2.
    layermodebits = uint16_t(source.layermodebits & 7);
    layermode = uint8_t(layermodebits);
    // The source may hold the focus, but the copy does not. With the bit left on, a focusout on
    // the copy would send a "focusOut" that no "focusIn" came before.
    state &= ~kZVControlStateFocused;
}

ZVControl::~ZVControl()
{
    // The destroy step usually ran already; it runs once.
    if (!destroyed)
        ZVControl::destroy();
}

void ZVControl::destroy()
{
    if (destroyed)
        return;
    // The pointer, the tracking and a running move may still name this control, so they let go of
    // it before the effects are freed and the base is destroyed.
    if (ZVMouseControl == this)
        ZVMouseControl = nullptr;
    ZVControlTrackingForget(this);
    ZVDisplayStopMovingObject(this, false);
    ZVBitmapEffectsFree(bitmapeffects);
    bitmapeffects = nullptr;
    ZVObject::destroy();
}

// ---- Records ------------------------------------------------------------------------------------

uint32_t ZVControl::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    return ZVControlSave(this, stream, part_id, force_extended);
}
uint32_t ZVControl::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    return ZVObjectSaveExtendedEmptyBlock(this, stream, part_id);
}
uint32_t ZVControl::load(ZVStreamHandle *stream, uint32_t version) { return ZVControlLoad(this, stream, version); }
uint32_t ZVControl::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    return ZVObjectLoadExtendedSkipBlock(this, stream, version, length);
}

// ---- Open, close, focus ---------------------------------------------------------------------------

bool ZVControl::getowner(uint32_t part, ZVScriptObject *&r_owner, uint32_t &r_part)
{
    return ZVObjectReferenceOwner(this, part, r_owner, r_part);
}

void ZVControl::open()
{
    // The reset belongs to the first open only, so it has to come before the base's open; a
    // control that is already open keeps its layer and state.
    if (opened == 0)
    {
        // Unless the state asks to keep the layer, the control starts without one: the id is 0,
        // the effective mode in bits 3-5 is cleared and the attributes count as changed.
        if ((state & kZVControlStateKeepLayer) == 0)
        {
            layerid = 0;
            layermodebits &= 7;
            layerstate = 0;
            layerattrschanged = 1;
        }
        // Focus, press, move and resize bits left from an earlier opening are dropped, while the
        // embedded, busy, selected and keep-layer bits stay. A state of 0x38 (selected, focused,
        // pressed) becomes 0x8.
        state &= kZVControlStateOpenKeep;
    }
    ZVObject::open();
}

void ZVControl::close()
{
    // Tested before the base's close, while opened still tells whether this is the last close; a
    // control that is open more than once stays the mouse control.
    if (opened == 1 && ZVMouseControl == this)
        ZVMouseControl = nullptr;
    ZVObject::close();
}

void ZVControl::focusin()
{
    if ((flags & kZVObjectFlagTraversalOn) == 0)
        return;
    // The width depends on the focused bit, so it is measured before and after setting it and the
    // larger one is redrawn. Under Motif it can go from 0 to 2.
    uint16_t width = getfocusborderwidth();
    state |= kZVControlStateFocused;
    ZVObjectRedrawBorderIfOpenControl(this, width > getfocusborderwidth() ? width : getfocusborderwidth());
    ZVControlSendMessage(this, "focusIn");
}

void ZVControl::focusout()
{
    if ((state & kZVControlStateFocused) == 0)
        return;
    // Measured while the bit is still set: afterwards the width is 0 and the old border would be
    // left on the screen.
    uint16_t width = getfocusborderwidth();
    state &= ~kZVControlStateFocused;
    ZVObjectRedrawBorderIfOpenControl(this, width);
    ZVControlSendMessage(this, "focusOut");
}

bool ZVControl::keydown(ZVStringRef text, uint32_t key)
{
    // The object gets the key first. Only a key it leaves alone can act as a click, which is
    // reported as the release of button 1.
    if (ZVObject::keydown(text, key))
        return true;
    if (key == ' ' || key == kZVKeyReturn || key == kZVKeyEnter)
    {
        ZVControlSendWithString(this, "mouseUp", "1");
        return true;
    }
    return false;
}

bool ZVControl::doubledown(uint16_t button)
{
    if (button != 1)
    {
        // INT32_MIN as the second number makes the message carry the button number alone.
        ZVControlSendWithNumbers(this, "mouseDoubleDown", button, INT32_MIN);
        return true;
    }
    uint32_t tool = CurrentTool(this);
    // For button 1, a tool that neither browses nor edits controls gets no message, and false
    // tells the caller the click was not taken.
    if (tool != kZVToolBrowse && !IsEditTool(tool))
        return false;
    ZVControlSendWithString(this, "mouseDoubleDown", "1");
    return true;
}

bool ZVControl::doubleup(uint16_t button)
{
    if (button != 1)
    {
        ZVControlSendWithNumbers(this, "mouseDoubleUp", button, INT32_MIN);
        return true;
    }
    uint32_t tool = CurrentTool(this);
    // An edit under way ends before the message goes out, so a "mouseDoubleUp" handler finds the
    // control out of edit mode.
    if (IsEditTool(tool))
        ZVControlEndEdit(this, false, false);
    else if (tool != kZVToolBrowse)
        return false;
    ZVControlSendWithString(this, "mouseDoubleUp", "1");
    return true;
}

uint16_t ZVControl::getfocusborderwidth()
{
    bool show = (moreflags & kZVObjectMoreFlagNoFocusBorder) == 0;
    // The width is 2 only when the control is focused, the look is Motif and the border is not
    // turned off; otherwise it is 0. focusin and focusout rely on it changing with the focused
    // bit.
    return (state & kZVControlStateFocused) != 0 && ZVLookAndFeel == kZVLookAndFeelMotif && show ? 2 : 0;
}

// ---- Selection -----------------------------------------------------------------------------------

void ZVControl::select()
{
    // Set before the focus is given up, so a "focusOut" handler already finds the control
    // selected.
    state |= kZVControlStateSelected;
    focusout();
    layerattrschanged = 1;
    ZVControlRedraw(this);
}

void ZVControl::deselect()
{
    if ((state & kZVControlStateSelected) == 0)
        return;
    layerattrschanged = 1;
    // The mask also clears the new, moving and sizing bits, so a move or resize does not outlive
    // the selection.
    state &= ~kZVControlStateDeselectMask;
    ZVControlRedraw(this);
}

// ---- The overridden setters mark the layer -------------------------------------------------------

bool ZVControl::setshowborder(ZVExecContext &ctxt, ZVValueRef value)
{
    // This setter and the four below mark the layer before the base setter runs, so a redraw
    // started there already finds the mark. It stays set even when the base setter fails.
    layerattrschanged = 1;
    return ZVObject::setshowborder(ctxt, value);
}
bool ZVControl::setshowfocusborder(ZVExecContext &ctxt, ZVValueRef value)
{
    layerattrschanged = 1;
    return ZVObject::setshowfocusborder(ctxt, value);
}
bool ZVControl::setopaque(ZVExecContext &ctxt, ZVValueRef value)
{
    layerattrschanged = 1;
    return ZVObject::setopaque(ctxt, value);
}
bool ZVControl::setshadow(ZVExecContext &ctxt, ZVValueRef value)
{
    layerattrschanged = 1;
    return ZVObject::setshadow(ctxt, value);
}
bool ZVControl::setink(ZVExecContext &ctxt, ZVValueRef value)
{
    layerattrschanged = 1;
    return ZVObject::setink(ctxt, value);
}

// ---- Deleting, undo, paste ----------------------------------------------------------------------

static const char *DeleteMessage(ZVObjectType type)
{
    // Groups are missing here because deleteobject sends them two messages of their own. A type
    // that gives null is deleted without a message.
    switch (type)
    {
    case kZVObjectTypeButton: return "deleteButton";
    case kZVObjectTypeScrollbar: return "deleteScrollbar";
    case kZVObjectTypePlayer: return "deletePlayer";
    case kZVObjectTypeImage: return "deleteImage";
    case kZVObjectTypeGraphic: return "deleteGraphic";
    case kZVObjectTypeEPS: return "deleteEPS";
    case kZVObjectTypeField: return "deleteField";
    default: return nullptr;
    }
}

bool ZVControl::deleteobject()
{
    ZVStack *stack = getstack();
    // All conditions are tested before any message is sent or list changed, so a refused delete
    // leaves the control as it was and only adds an error.
    if (owner == nullptr || inusecount != 0 || stack == nullptr || (stack->flags & kZVStackFlagCantModify) != 0)
    {
        ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorCantDelete, 0, 0);
        return false;
    }
    ZVObjectType type = gettype();
    // The delete messages go out while the control is still attached, so their handlers can still
    // find it in its place.
    if (type == kZVObjectTypeGroup)
    {
        ZVControlSendMessage(this, "deleteGroup");
        ZVControlSendMessage(this, "deleteBackground");
    }
    else if (const char *message = DeleteMessage(type))
        ZVControlSendMessage(this, message);
    if (ZVMouseControl == this)
        ZVMouseControl = nullptr;
    if (IsCard(owner))
    {
        ZVCard *card = static_cast<ZVCard *>(owner);
        // When the card refuses, the control stays in the stack's list and false is returned,
        // although its delete message has already been sent.
        if (!ZVCardRemoveObject(card, this, false))
            return false;
        ZVStackRemoveControl(stack, this);
    }
    else if (IsGroup(owner))
        owner->removechild(this);
    else
    {
        // Placed on the current card while that card is closed: the card still refers to it.
        ZVCard *card = stack->curcard;
        if (card != nullptr && ZVCardFindRef(card, this) != nullptr)
            ZVCardRemoveObject(card, this, false);
        ZVStackRemoveControl(stack, this);
    }
    // The drag globals are plain pointers too, and must not go on naming a control that has left
    // its card.
    if (ZVDragDestination == this)
        ZVDragDestination = nullptr;
    if (ZVDragSource == this)
        ZVDragSource = nullptr;
    return ZVObject::deleteobject();
}

// Each step leaves the record holding its own reverse, so calling undo again on the same record
// redoes the change.
void ZVControl::undo(ZVUndoRecord *record)
{
    ZVUndoData *data = record != nullptr ? record->data : nullptr;
    if (data == nullptr)
        return;
    switch (data->kind)
    {
    case kZVControlUndoMoved:
    case kZVControlUndoRect:
    {
        ZVRectangle moved = rect;
        if (data->kind == kZVControlUndoMoved)
        {
            // A locked control does not move, and the record is left as it was.
            if ((flags & kZVObjectFlagLockLocation) != 0)
                return;
            // Takes the move back and then turns its sign. After a move by 10 to x 60, undo gives
            // x 50 and keeps -10; the next call gives x 60 again.
            moved.x = int16_t(moved.x - data->dx);
            moved.y = int16_t(moved.y - data->dy);
            data->dx = int16_t(-data->dx);
            data->dy = int16_t(-data->dy);
        }
        else
        {
            // Here the whole rectangle is kept in extra and swapped with the current one, which
            // also covers a change of size.
            ZVRectangle *kept = static_cast<ZVRectangle *>(data->extra);
            if (kept == nullptr)
                return;
            moved = *kept;
            *kept = rect;
        }
        ZVControlLayerSetRect(this, moved, false);
        ZVObjectUpdateParentGroup(this);
        return;
    }
    case kZVControlUndoDeleted:
    {
        ZVStack *stack = getstack();
        ZVCard *card = stack != nullptr ? stack->curcard : nullptr;
        // Without a current card there is nowhere to put the control back; the record stays in the
        // deleted kind.
        if (stack == nullptr || card == nullptr)
            return;
        // The control goes back into the stack's list before the card gets its reference to it.
        ZVStackAppendControl(stack, this);
        ZVCardAddObject(card, this);
        // The flag is raised only around the relayering and then put back to what it was. A kept
        // layer of 0 or less leaves the control where ZVCardAddObject put it.
        bool relayer = ZVRelayerGroupedControls;
        ZVRelayerGroupedControls = true;
        if (data->layer > 0)
            ZVCardRelayerObject(card, this, uint32_t(data->layer));
        ZVRelayerGroupedControls = relayer;
        // Messages are locked while the control is selected and the earlier setting comes back
        // afterwards; a single "selectedObjectChanged" is then queued with no delay.
        bool locked = ZVLockMessages;
        ZVLockMessages = true;
        ZVSellistSelect(this, false);
        ZVLockMessages = locked;
        ZVTheDisplayHost.Get().DelayMessage(this, ZVNameLookupCString("selectedObjectChanged"), 0);
        data->kind = kZVControlUndoRestored;
        return;
    }
    case kZVControlUndoRestored:
        // The kind turns back only when the delete succeeded, so after a refusal the next undo
        // tries the delete again.
        if (deleteobject())
            data->kind = kZVControlUndoDeleted;
        return;
    default:
        return;
    }
}

void ZVControl::paste()
{
    ZVStack *stack = ZVDefaultStack;
    // All of this is tested before the control is touched, so a paste without a fitting stack
    // leaves its owner and id alone.
    if (stack == nullptr || !ZVStackIsOpen(stack) || stack->mode != 1 || stack->curcard == nullptr)
        return;
    owner = stack->curcard;
    // An id of 0 makes ZVControlAttachToParent give the next id of the stack, so the pasted
    // control does not keep the id it was copied with.
    id = 0;
    ZVRectangle card = stack->curcard->rect;
    // Only the center has to lie on the card. At x 600 with a width of 100 it is at 650, so on a
    // card 640 wide the control is realigned, while at x 580 it stays partly outside.
    int32_t cx = int32_t(rect.x) + rect.width / 2, cy = int32_t(rect.y) + rect.height / 2;
    if (!ZVRectangleContainsPoint({0, 0, card.width, card.height}, cx, cy))
        ZVObjectAlignToRect(this, {0, 0, card.width, card.height}, 3, 8);
    ZVControlAttachToParent(this, kZVPlacementNone, false);
    // Checked after attaching, which is what can open the control; a control that is still closed
    // is not selected.
    if (CurrentTool(this) == kZVToolPointer && opened != 0)
    {
        ZVSellistSelectOnly(this);
        ZVControlRedraw(this);
    }
}

// ---- Control operations' defaults ---------------------------------------------------------------------

void ZVControl::draw(ZVDrawingContext *, const ZVRectangle &, bool, bool) {}
bool ZVControl::isfocustarget(ZVObject *object) { return object == this; }

ZVControl *ZVControl::clone(bool, int16_t, bool)
{
    // Reached only for a class without a clone of its own; callers have to expect null.
    fprintf(stderr, "Control: ERROR tried to clone control id %u\n", id);
    return nullptr;
}

// The counter starts from 0 and is shared by the calls over a row of controls. With 2, the first
// two that match each take one off and the third is returned; controls of another type leave it
// alone.
ZVControl *ZVControl::findnum(ZVObjectType type, uint16_t &x_counter)
{
    if (!TypeMatches(this, type))
        return nullptr;
    if (x_counter == 0)
        return this;
    x_counter--;
    return nullptr;
}

ZVControl *ZVControl::findname(ZVObjectType type, ZVNameRef p_name)
{
    return TypeMatches(this, type) && ZVObjectHasName(this, p_name) ? this : nullptr;
}

ZVControl *ZVControl::findid(ZVObjectType type, uint32_t p_id, bool alternate)
{
    if (!TypeMatches(this, type))
        return nullptr;
    // The second id counts only when the caller asks for it.
    return p_id == id || (alternate && p_id == altid) ? this : nullptr;
}

bool ZVControl::count(ZVObjectType type, ZVObject *stop, uint16_t &x_counter)
{
    if (TypeMatches(this, type))
        x_counter++;
    // The stop control is counted before true ends the search, so the counter ends as its number
    // starting from 1: 3 for the third match.
    return stop == this;
}

bool ZVControl::maskrecthit(const ZVRectangle &p_rect)
{
    // An invisible control can be hit only while invisible objects are being shown.
    if ((flags & kZVObjectFlagVisible) == 0 && !ZVShowInvisibles)
        return false;
    ZVRectangle hit = ZVRectangleIntersect(rect, p_rect);
    // An overlap without width or height is no hit.
    return hit.width != 0 && hit.height != 0;
}

void ZVControl::installaccels(ZVStack *) {}
void ZVControl::removeaccels(ZVStack *) {}
void *ZVControl::getcarddata(uint32_t) { return nullptr; }
void ZVControl::setcarddata(void *) {}
void ZVControl::compactcarddata() {}
void ZVControl::copycarddata(uint32_t, uint32_t, bool) {}
void ZVControl::reducecarddata() {}
bool ZVControl::hscroll(int32_t, bool) { return true; }
bool ZVControl::vscroll(int32_t, bool) { return true; }
void ZVControl::readscrollbars() {}
void ZVControl::setsbrects() {}
void ZVControl::resetscrollbars(bool) {}
void ZVControl::fliph() {}
void ZVControl::flipv() {}

bool ZVControl::menupicktext(ZVStringRef &r_text)
{
    // The caller gets a reference it must release, even though the result is false.
    r_text = ZVValueRetain(ZVEmptyString);
    return false;
}

void ZVControl::menuaccelerator(uint32_t &r_key, uint8_t &r_modifiers, ZVStack *&r_submenu)
{
    r_key = 0;
    r_modifiers = 0;
    r_submenu = nullptr;
}

void ZVControl::configurescrollbar(double, double, double, double) {}
void ZVControl::setthumbpos(double) {}
double ZVControl::getthumbpos() { return 0; }
void ZVControl::setscrollbarborder(uint8_t) {}

void ZVControl::getwidgetinfo(ZVWidgetInfo &r_info)
{
    // The type is the caller's input, so it is saved over the reset that zeroes all the other
    // fields.
    uint32_t type = r_info.type;
    r_info = ZVWidgetInfo();
    r_info.type = type;
    // Disabled wins over pressed. Pressed shows only while the last pointer position is inside the
    // rectangle, so dragging off a held control shows it released, and a selected control is not
    // shown pressed.
    if ((flags & kZVObjectFlagDisabled) != 0)
        r_info.state = kZVWidgetStateDisabled;
    else if ((state & kZVControlStatePressed) != 0 && (state & kZVControlStateSelected) == 0 &&
             ZVRectangleContainsPoint(rect, mx, my))
        r_info.state = kZVWidgetStatePressed;
    r_info.object = this;
}

void ZVControl::unlink(ZVControl *) {}

ZVControl *ZVControl::hittest(int16_t x, int16_t y)
{
    if ((flags & kZVObjectFlagVisible) == 0 && !ZVShowInvisibles)
        return nullptr;
    // A disabled control lets the pointer through only under the browse tool; under the other
    // tools it can still be hit, and so edited.
    if ((flags & kZVObjectFlagDisabled) != 0 && CurrentTool(this) == kZVToolBrowse)
        return nullptr;
    // The point is tested as a 1 by 1 rectangle through the virtual maskrecthit, so a subclass
    // that overrides that one gets its own shape here too.
    return maskrecthit({x, y, 1, 1}) ? this : nullptr;
}

ZVRectangle ZVControl::geteffectiverect()
{
    // A negative inset grows the rectangle: a border of 2 turns 100 by 20 into 104 by 24. The
    // effects are then worked out around the grown area, so their extent includes the border.
    ZVRectangle area = ZVRectangleInset(rect, -int32_t(getfocusborderwidth()));
    return bitmapeffects != nullptr ? ZVBitmapEffectsComputeClip(bitmapeffects, area) : area;
}

void ZVControl::setleftmargin(int16_t margin)
{
    leftmargin = margin;
    ZVObjectRedrawIfOpenControl(this);
}
void ZVControl::setrightmargin(int16_t margin)
{
    rightmargin = margin;
    ZVObjectRedrawIfOpenControl(this);
}
void ZVControl::settopmargin(int16_t margin)
{
    topmargin = margin;
    ZVObjectRedrawIfOpenControl(this);
}
void ZVControl::setbottommargin(int16_t margin)
{
    bottommargin = margin;
    ZVObjectRedrawIfOpenControl(this);
}
void ZVControl::setmargins(const ZVMargins &margins)
{
    // Any other kind carries a single value, in left, which goes to all four sides. One redraw at
    // the end covers the whole change.
    if (margins.kind == kZVMarginsFour)
    {
        leftmargin = margins.left;
        topmargin = margins.top;
        rightmargin = margins.right;
        bottommargin = margins.bottom;
    }
    else
        leftmargin = topmargin = rightmargin = bottommargin = margins.left;
    ZVObjectRedrawIfOpenControl(this);
}

// ---- Shared operations -------------------------------------------------------------------------

ZVObjectBitmapEffects *ZVControlGetBitmapEffects(ZVControl *control) { return control->bitmapeffects; }

void ZVControlSetBitmapEffects(ZVControl *control, const ZVObjectBitmapEffects *effects)
{
    // The copy is made before the old record is freed, so a failed copy leaves the control as it
    // was, and the control's own record may be passed in.
    ZVObjectBitmapEffects *copy = nullptr;
    if (!ZVBitmapEffectsCopy(effects, copy))
        return;
    ZVBitmapEffectsFree(control->bitmapeffects);
    control->bitmapeffects = copy;
    control->layerattrschanged = 1;
}

bool ZVControlIsMovable(ZVControl *control) { return (control->flags & kZVObjectFlagLockLocation) == 0; }

const char *ZVControlTypeName(ZVObjectType type)
{
    switch (type)
    {
    case kZVObjectTypeGroup: return "group";
    case kZVObjectTypeButton: return "button";
    case kZVObjectTypeScrollbar: return "scrollbar";
    case kZVObjectTypePlayer: return "player";
    case kZVObjectTypeImage: return "image";
    case kZVObjectTypeGraphic: return "graphic";
    case kZVObjectTypeEPS: return "EPS";
    case kZVObjectTypeMagnifier: return "magnifier";
    case kZVObjectTypeColorPalette: return "colorPalette";
    case kZVObjectTypeField: return "field";
    default: return "control";
    }
}

void ZVControlSendNewMessage(ZVControl *control)
{
    // "new" and the type name with its first letter raised: "newButton".
    char message[32];
    snprintf(message, sizeof message, "new%s", ZVControlTypeName(control->gettype()));
    // Only a lowercase letter is raised, so "EPS" gives "newEPS" as it stands. The longest name,
    // "colorPalette", makes 15 characters and fits the buffer.
    if (message[3] >= 'a' && message[3] <= 'z')
        message[3] = char(message[3] - 'a' + 'A');
    ZVControlSendMessage(control, message);
    if (control->gettype() == kZVObjectTypeGroup)
        ZVControlSendMessage(control, "newBackground");
}

void ZVControlAttachToParent(ZVControl *control, int16_t placement, bool invisible)
{
    ZVStack *stack = control->getstack();
    ZVCard *card = CardOf(control);
    // Centering applies only while the corner is still the constructor's -1, -1, so a control that
    // was given a place keeps it.
    if (placement == kZVPlacementCenter && control->rect.x == -1 && control->rect.y == -1 && card != nullptr)
        ZVObjectAlignToRect(control, {0, 0, card->rect.width, card->rect.height}, 3, 8);
    else if (placement == kZVPlacementOffset)
    {
        // The copy is shifted right and down so that it does not cover its source: a corner at 10,
        // 10 goes to 42, 42.
        ZVRectangle moved = control->rect;
        moved.x = int16_t(moved.x + 32);
        moved.y = int16_t(moved.y + 32);
        control->applyrect(moved);
    }
    if (stack != nullptr)
    {
        // Ids are settled before the control joins a list and before the new message, so handlers
        // can refer to it and, for a group, to its children.
        if (control->id == 0)
            control->id = ZVStackNextId(stack);
        if (control->gettype() == kZVObjectTypeGroup)
        {
            GiveIds ids;
            ids.stack = stack;
            control->visit(0, 0, &ids);
        }
    }
    // Hidden before it is added, so it is not shown for a moment first.
    if (invisible)
        control->flags &= ~kZVObjectFlagVisible;
    if (IsGroup(control->owner))
    {
        // A control made in an open group opens with it, as one made on an open card does.
        if (control->owner->opened > 0 && control->opened == 0)
            control->open();
        // A control in a group is held by the group alone: it enters neither the stack's list nor
        // the card's references, which is why this branch returns early.
        control->owner->insertchild(control, nullptr);
        ZVControlSendNewMessage(control);
        return;
    }
    if (stack != nullptr)
    {
        // The stack's list comes before the card's reference, the same order as when undo restores
        // a control.
        ZVStackAppendControl(stack, control);
        if (card != nullptr)
            ZVCardAddObject(card, control);
    }
    ZVControlSendNewMessage(control);
}

void ZVControlGetHandleRects(ZVControl *control, ZVRectangle r_handles[8])
{
    const ZVRectangle &r = control->rect;
    int32_t smaller = r.width < r.height ? r.width : r.height;
    // The handle is a third of the smaller side, held between 3 and 8: a side of 30 gives 8, 15
    // gives 5 and 6 gives 3.
    int32_t h = smaller / 3 >= 8 ? 8 : (smaller / 3 > 3 ? smaller / 3 : 3);
    // Near edge, middle and far edge, with the handles inside the rectangle. A width of 100 with
    // handles of 8 gives offsets 0, 46 and 92.
    int32_t xs[3] = {r.x, r.x + ((int32_t(r.width) - h) >> 1), r.x + int32_t(r.width) - h};
    int32_t ys[3] = {r.y, r.y + ((int32_t(r.height) - h) >> 1), r.y + int32_t(r.height) - h};
    int n = 0;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
        {
            // The center has no handle, and skipping it sets the numbering: 0 to 2 along the top,
            // 3 and 4 at the left and right, 5 to 7 along the bottom.
            if (row == 1 && column == 1)
                continue;
            r_handles[n++] = {int16_t(xs[column]), int16_t(ys[row]), uint16_t(h), uint16_t(h)};
        }
}

// ---- Redraw ---------------------------------------------------------------------------------------

void ZVControlLayerSetRect(ZVControl *control, const ZVRectangle &p_rect, bool force_new_layer)
{
    // The mark is set before the renderer gets the new rectangle. Without force_new_layer an
    // earlier mark is left standing, not cleared.
    if (force_new_layer)
        control->layerattrschanged = 1;
    ZVTheObjectRedrawHost.Get().SetRect(control, p_rect);
}

void ZVControlRedraw(ZVControl *control) { ZVControlLayerRedrawAll(control); }

void ZVControlRedrawWithOldRect(ZVControl *control, const ZVRectangle &old_effective)
{
    // A closed control has nothing on the screen, so neither its group nor the renderer is told.
    if (control->opened == 0)
        return;
    ZVObjectUpdateParentGroup(control);
    ZVControlLayerRedrawExtent(control, old_effective);
}

// ---- Messages -------------------------------------------------------------------------------------

ZVExecStatus ZVControlSendMessage(ZVObject *object, const char *message)
{
    return ZVObjectSend(object, ZVNameLookupCString(message), nullptr, true, false, false);
}

ZVExecStatus ZVControlSendWithString(ZVObject *object, const char *message, const char *parameter)
{
    ZVStringRef text = nullptr;
    // When the string cannot be made, nothing is sent and the error status is returned.
    if (!ZVStringCreateWithCString(parameter, text))
        return kZVExecStatusError;
    ZVExecStatus status = ZVObjectSendWithValue(object, ZVNameLookupCString(message), reinterpret_cast<ZVValueRef>(text));
    // The reference made here is given up after the send, whatever status came back.
    ZVValueRelease(text);
    return status;
}

// With y INT32_MIN only x is sent.
ZVExecStatus ZVControlSendWithNumbers(ZVObject *object, const char *message, int32_t x, int32_t y)
{
    // Because of this marker, a real y of INT32_MIN cannot be sent. The numbers travel as doubles,
    // which hold every 32-bit integer exactly.
    if (y == INT32_MIN)
        return ZVObjectMessageWithNumber(object, ZVNameLookupCString(message), double(x));
    return ZVObjectMessageWithTwoNumbers(object, ZVNameLookupCString(message), double(x), double(y));
}
