// Pointer tracking and edit mode of the control base. The card offers every move to its
// controls from the top; a control that claims the point becomes the mouse control (its first
// claim is its entering), and the card tells the old one it was left. Under the edit tools a
// press selects and starts a move of the selection or a resize by a handle; moves then move or
// resize until the release sends "moveControl", "resizeControl" or the new message.
#include "stacks/control_tracking.h"

#include "stacks/card_tooltip.h"
#include "stacks/control_factory.h"
#include "display/display.h"
#include "display/transfer_data.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/message_path.h"
#include "objects/object_appearance.h"
#include "objects/object_events.h"
#include "objects/property_redraw.h"
#include "objects/selection.h"
#include "script/handler_call.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "stacks/card.h"
#include "stacks/object_references.h"
#include "stacks/stack.h"

namespace
{
// A control that is in no stack counts as being under the browse tool.
uint32_t ToolOf(ZVControl *control)
{
    ZVStack *stack = control->getstack();
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : uint32_t(kZVToolBrowse);
}

bool IsCreationTool(uint32_t tool)
{
    return tool == kZVToolButton || tool == kZVToolField || tool == kZVToolGraphic || tool == kZVToolImage ||
           tool == kZVToolScrollbar || tool == kZVToolPlayer;
}

bool ButtonHeld(uint16_t button)
{
    return ZVDisplayCurrent != nullptr && ZVDisplayCurrent->IsButtonHeld(button);
}

bool Has(ZVControl *control, uint32_t bits) { return (control->state & bits) != 0; }

// The enclosing group recomputes its bounds (at once: the group layer keeps no deferred marks).
void TellGroup(ZVControl *control)
{
    if (control->owner != nullptr && control->owner->gettype() == kZVObjectTypeGroup)
        ZVObjectUpdateParentGroup(control);
}

// Tests the handles alone and ignores "lockLocation", unlike ZVControlHandleAtMouse, which picks
// the edges to drag.
bool OnHandle(ZVControl *control, int16_t x, int16_t y)
{
    ZVRectangle handles[8];
    ZVControlGetHandleRects(control, handles);
    for (const ZVRectangle &handle : handles)
        if (ZVRectangleContainsPoint(handle, x, y))
            return true;
    return false;
}

ZVExecStatus SendMove(ZVControl *control, int16_t x, int16_t y)
{
    return ZVControlSendWithNumbers(control, ZVDragDestination != nullptr ? "dragMove" : "mouseMove", x, y);
}

// Only a handler that ran to its end counts. A message that was passed, failed or found no handler
// lets the built-in behaviour go on.
bool Handled(ZVExecStatus status) { return status == kZVExecStatusNormal; }
} // namespace

// Rounds each coordinate to the nearest grid line in place; with the grid off or a size of 1 or
// less both stay as they are. With a size of 8, 11 becomes 8 and 13 becomes 16.
void ZVControlSnapToGrid(int16_t &x_x, int16_t &x_y)
{
    if (!ZVGrid || ZVGridSize <= 1)
        return;
    int32_t size = ZVGridSize;
    auto snap = [size](int16_t v) {
        int32_t value = v;
        // Division truncates toward zero, so negative values are rounded down by hand: with a size
        // of 8, -3 gives down = -8, the distance 5 is at least 4, and the result is 0.
        int32_t down = value >= 0 ? value / size * size : -((-value + size - 1) / size * size);
        return int16_t(value - down >= size / 2 ? down + size : down);
    };
    x_x = snap(x_x);
    x_y = snap(x_y);
}

// Drops the global pointer without sending "mouseLeave", unlike ZVControlLeaveHover, so no script
// runs on the control.
void ZVControlTrackingForget(ZVControl *control)
{
    if (ZVMouseControl == control)
        ZVMouseControl = nullptr;
}

// ---- Browse tracking --------------------------------------------------------------------------------

bool ZVControl::mousemove(int16_t x, int16_t y)
{
    if ((state & kZVObjectStateMenuOpen) != 0)
        return ZVObject::mousemove(x, y);
    uint32_t tool = ToolOf(this);
    // Hidden controls, unless invisibles are shown, and disabled ones under the browse tool let
    // the point through to whatever lies below. Under the edit tools a disabled control can still
    // be selected.
    if (((flags & kZVObjectFlagVisible) == 0 && !ZVShowInvisibles) ||
        ((flags & kZVObjectFlagDisabled) != 0 && tool == kZVToolBrowse))
        return false;
    // Grabbed, moving and sizing are tried in this order before any hit test, because a drag must
    // go on when the pointer outruns the control.
    if (Has(this, kZVControlStateGrabbed))
    {
        mx = x;
        my = y;
        ZVRectangle moved = rect;
        // The offset taken in ZVControlStartGrab keeps the same spot of the control under the
        // pointer: grabbed at 55 with rect.x 40 the offset is 15, so a move to 70 puts rect.x at
        // 55.
        moved.x = int16_t(x - ZVControlGrabOffsetX);
        moved.y = int16_t(y - ZVControlGrabOffsetY);
        if (moved.x != rect.x || moved.y != rect.y)
            ZVControlLayerSetRect(this, moved, false);
        ZVControlSendWithNumbers(this, "mouseMove", x, y);
        return true;
    }
    if (Has(this, kZVControlStateMoving))
    {
        mx = x;
        my = y;
        ZVSellistMoveTo(x, y);
        TellGroup(this);
        ZVControlSendWithNumbers(this, "mouseMove", x, y);
        return true;
    }
    if (Has(this, kZVControlStateSizing))
    {
        ZVControlResizeToMouse(this, x, y);
        TellGroup(this);
        ZVControlSendWithNumbers(this, "mouseMove", x, y);
        return true;
    }
    // Handles count only while the control is selected; they let the pointer claim it at points
    // its mask does not cover.
    bool inside = maskrecthit({x, y, 1, 1}) || (Has(this, kZVControlStateSelected) && OnHandle(this, x, y));
    mx = x;
    my = y;
    bool pressed = Has(this, kZVControlStatePressed);
    // The first claim of the point is the control's entering.
    if (inside && ZVMouseControl != this)
        ZVControlEnterHover(this);
    // Outside the pointer tool only the mouse control hears the move. A pressed control keeps
    // hearing it with the pointer outside, as long as it is still the mouse control.
    if ((inside || pressed) && (ZVMouseControl == this || tool == kZVToolPointer))
        SendMove(this, x, y);
    switch (tool)
    {
    case kZVToolBrowse:
    case kZVToolHelp:
    case kZVToolPointer:
        return pressed || inside;
    default:
        // Under a creation tool an unselected control does not claim the point unless it is
        // pressed, so a new control can be drawn on top of it.
        if (IsCreationTool(tool))
            return (inside && Has(this, kZVControlStateSelected)) || pressed;
        return false;
    }
}

// Makes the control the mouse control. The old one is left first, so its leave message comes
// before the new one's enter message and its drag destination is cleared before a new one is set.
void ZVControlEnterHover(ZVControl *control)
{
    if (ZVMouseControl != nullptr && ZVMouseControl != control)
        ZVControlLeaveHover(ZVMouseControl);
    if (ZVDragOverEngineWindow)
    {
        ZVDragAction = 0;
        // The destination is set before "dragEnter" is sent, so it is already in place while the
        // handler runs. Whether that handler completed normally is what dropenter is told.
        ZVDragDestination = control;
        control->dropenter(ZVControlSendMessage(control, "dragEnter") == kZVExecStatusNormal);
    }
    else
        ZVControlSendMessage(control, "mouseEnter");
    // Starts the idle chain that ZVControl::timer keeps going. Only a control with a "mouseWithin"
    // handler needs it from here.
    if ((control->handledbits & kZVHandledMouseWithin) != 0)
        ZVTheDisplayHost.Get().DelayMessage(control, ZVNameLookupCString("idle"), ZVIdleRate);
    if (ToolOf(control) == kZVToolBrowse && ZVCardTooltipCurrent != nullptr)
        ZVCardTooltipCurrent->TakeText(control->tooltip != nullptr ? control->tooltip : ZVEmptyString);
    // Set last, so during the enter message ZVMouseControl does not name this control yet.
    ZVMouseControl = control;
}

// Sends "dragLeave" to the current drag destination and "mouseLeave" to any other control. The
// mouse control and the tooltip are reset only if this control is still the mouse control after
// the message, since the handler may have changed it.
void ZVControlLeaveHover(ZVControl *control)
{
    if (ZVDragDestination == control)
    {
        control->dropleave();
        ZVControlSendMessage(control, "dragLeave");
        ZVDragAction = 0;
        ZVDragDestination = nullptr;
    }
    else
        ZVControlSendMessage(control, "mouseLeave");
    if (ZVMouseControl == control)
    {
        ZVMouseControl = nullptr;
        if (ZVCardTooltipCurrent != nullptr)
            ZVCardTooltipCurrent->TakeText(nullptr);
    }
}

void ZVControl::dropenter(bool) {}
void ZVControl::dropleave() {}

// Called on a control the pointer has left. A pressed mouse control gets one last move at its
// known point and then "mouseRelease", and stays the mouse control; an unpressed one goes through
// ZVControlLeaveHover.
void ZVControl::mouseleave()
{
    if (ZVMouseControl == this)
    {
        if (Has(this, kZVControlStatePressed))
        {
            mousemove(mx, my);
            state &= ~(kZVControlStatePressed | kZVControlStateGrabbed);
            ZVControlSendMessage(this, "mouseRelease");
        }
        else
            ZVControlLeaveHover(this);
    }
    // The stored point is put just outside the top left corner, (99, 49) for a rect at (100, 50),
    // so that later tests of mx and my, as in timer, do not find the pointer still within.
    mx = int16_t(rect.x - 1);
    my = int16_t(rect.y - 1);
}

// Handles the repeating "idle" tick; other messages go to the object base. Each tick offers up to
// three messages and then decides whether to ask for the next, so returning early ends the chain.
void ZVControl::timer(ZVNameRef message, ZVParameter *parameters)
{
    if (!ZVNameIsEqualToCaseless(message, ZVNameLookupCString("idle")))
    {
        ZVObject::timer(message, parameters);
        return;
    }
    if (opened == 0 || ToolOf(this) != kZVToolBrowse)
        return;
    bool ran = false, any_ok = false;
    // Unhandled and passed messages count for nothing; an error counts as run but not as good.
    auto step = [&](ZVExecStatus status) {
        if (status == kZVExecStatusNotHandled || status == kZVExecStatusPass)
            return;
        ran = true;
        if (status != kZVExecStatusError)
            any_ok = true;
    };
    if (maskrecthit({mx, my, 1, 1}) && (handledbits & kZVHandledMouseWithin) != 0)
        step(ZVObjectMessageIfHandled(this, kZVHandledMouseWithin, ZVNameLookupCString("mouseWithin")));
    if (Has(this, kZVControlStatePressed) && (handledbits & kZVHandledMouseStillDown) != 0)
        step(ZVObjectMessageIfHandled(this, kZVHandledMouseStillDown, ZVNameLookupCString("mouseStillDown")));
    if ((handledbits & kZVHandledIdle) != 0)
        step(ZVObjectMessageIfHandled(this, kZVHandledIdle, ZVNameLookupCString("idle")));
    // The next tick is asked for only when some handler completed without an error. If the only
    // handler that ran failed, the chain stops, so a broken script does not report its error again
    // at every tick.
    if (ran && any_ok)
        ZVTheDisplayHost.Get().DelayMessage(this, ZVNameLookupCString("idle"), ZVIdleRate);
}

// ---- Edit mode --------------------------------------------------------------------------------------

uint32_t ZVControlHandleAtMouse(ZVControl *control)
{
    if ((control->flags & kZVObjectFlagLockLocation) != 0)
        return 0;
    ZVRectangle handles[8];
    ZVControlGetHandleRects(control, handles);
    const ZVRectangle &r = control->rect;
    // Counting down makes the bottom right handle win where handles overlap on a small control.
    for (int i = 7; i >= 0; i--)
    {
        if (!ZVRectangleContainsPoint(handles[i], control->mx, control->my))
            continue;
        uint32_t edges = 0;
        if (i <= 2)
        {
            edges |= kZVControlStateSizeTop;
            ZVControlGrabOffsetY = int16_t(control->my - r.y);
        }
        if (i >= 5)
        {
            edges |= kZVControlStateSizeBottom;
            // Offsets from the bottom and right are measured inward: a right edge at 150 pressed
            // at 148 gives 2, and the resize adds it back, so a move to 160 puts the edge at 162.
            ZVControlGrabOffsetY = int16_t(r.y + r.height - control->my);
        }
        if (i == 0 || i == 3 || i == 5)
        {
            edges |= kZVControlStateSizeLeft;
            ZVControlGrabOffsetX = int16_t(control->mx - r.x);
        }
        if (i == 2 || i == 4 || i == 7)
        {
            edges |= kZVControlStateSizeRight;
            ZVControlGrabOffsetX = int16_t(r.x + r.width - control->mx);
        }
        return edges;
    }
    return 0;
}

// The press under an edit tool. A "mouseDown" handler that completes takes the press over;
// otherwise the selection is updated and, if the button is still down and allow_drag is set, a
// resize or a move begins. It relies on mx and my being current.
void ZVControlUpdateSelection(ZVControl *control, bool allow_drag)
{
    if (Handled(ZVControlSendWithString(control, "mouseDown", "1")) && !ZVExecAbort)
        return;
    ZVExecAbort = false;
    ZVStack *stack = control->getstack();
    if (stack != nullptr && stack->curcard != nullptr)
        stack->curcard->focusout();
    control->focusout();
    uint32_t edges = ZVControlHandleAtMouse(control);
    // The size bits alone make the next mousemove resize, so they are set before the selection
    // changes.
    control->state |= edges;
    bool shift = (ZVDisplayQueryModifiers() & kZVModifierShift) != 0;
    if (ZVSellistIsSelected(control))
    {
        // Shift on the body of a selected control removes it. Shift on a handle must not, because
        // during a resize shift keeps the proportions.
        if (shift && edges == 0)
        {
            ZVSellistRemove(control, true);
            return;
        }
        ZVSellistMoveToFront(control);
    }
    else if (shift)
        ZVSellistSelect(control, true);
    else
        ZVSellistSelectOnly(control);
    // The handlers above may have run long enough for the button to come up. The edit bits are
    // then dropped, or the control would follow a pointer with no button held.
    if (!ButtonHeld(1))
    {
        control->state &= ~kZVControlStateEditMask;
        return;
    }
    if (allow_drag)
    {
        if (edges != 0)
        {
            ZVUndolistClear();
            ZVUndoData *data = nullptr;
            ZVRectangle *kept = nullptr;
            // The old rect goes on the undo list, which takes both allocations. If either fails
            // the resize still goes on, only without an undo record.
            if (ZVMemoryNew(data) && ZVMemoryAllocate(sizeof(ZVRectangle), kept))
            {
                *kept = control->rect;
                data->kind = kZVControlUndoRect;
                data->extra = kept;
                ZVUndolistPush(control, data);
            }
            else
                ZVMemoryDelete(data);
            // Height over width, kept for shift resizing; a zero width gives 1.0 instead of a
            // division by zero.
            ZVControlResizeAspect = control->rect.width != 0 ? double(control->rect.height) / control->rect.width : 1.0;
        }
        else
        {
            control->state |= kZVControlStateMoving;
            uint16_t modifiers = ZVDisplayQueryModifiers();
            // The modifiers are compared for equality, so the copy key together with shift starts
            // a plain move.
            bool copy = ZVLookAndFeel == kZVLookAndFeelMacintosh ? modifiers == kZVModifierOption
                                                                 : modifiers == kZVModifierControl;
            ZVSellistSetStartPoint(control->mx, control->my, copy);
        }
    }
    if (edges != 0)
        TellGroup(control);
}

// Works out the new edges in 32 bits, in this order: the dragged edges from the pointer, then
// shift or option, then turning past the opposite edge, then centring, and last the layer update.
// Each step builds on the edges left by the one before.
void ZVControlResizeToMouse(ZVControl *control, int16_t x, int16_t y)
{
    const int32_t unit = kZVDefaultSizeUnit;
    int32_t left = control->rect.x, top = control->rect.y;
    int32_t right = left + control->rect.width, bottom = top + control->rect.height;
    int32_t old_left = left, old_top = top, old_right = right, old_bottom = bottom;
    uint32_t edges = control->state & kZVControlStateSizing;
    // Two candidate points, since the grab offset is subtracted for the left and top edges and
    // added for the right and bottom. Both are snapped, so it is the edge and not the pointer that
    // lands on the grid.
    int16_t gx = int16_t(x - ZVControlGrabOffsetX), gy = int16_t(y - ZVControlGrabOffsetY);
    int16_t hx = int16_t(x + ZVControlGrabOffsetX), hy = int16_t(y + ZVControlGrabOffsetY);
    ZVControlSnapToGrid(gx, gy);
    ZVControlSnapToGrid(hx, hy);
    // A dragged edge stops one unit short of the opposite one, so width and height stay positive
    // at this step.
    if ((edges & kZVControlStateSizeLeft) != 0)
        left = gx < right - unit ? gx : right - unit;
    if ((edges & kZVControlStateSizeRight) != 0)
        right = hx > left + unit ? hx : left + unit;
    if ((edges & kZVControlStateSizeTop) != 0)
        top = gy < bottom - unit ? gy : bottom - unit;
    if ((edges & kZVControlStateSizeBottom) != 0)
        bottom = hy > top + unit ? hy : top + unit;
    uint16_t modifiers = ZVDisplayQueryModifiers();
    int32_t width = right - left, height = bottom - top;
    if ((modifiers & kZVModifierShift) != 0 && width > 0)
    {
        // Shift cuts the side that is too long for the kept proportion. At 0.5, a box of 100 by 80
        // becomes 100 by 50, and one of 100 by 30 becomes 60 by 30. The edge that is not dragged
        // stays put.
        if (double(height) / width > ZVControlResizeAspect)
        {
            int32_t h = int32_t(width * ZVControlResizeAspect);
            if ((edges & kZVControlStateSizeTop) != 0)
                top = bottom - h;
            else
                bottom = top + h;
        }
        else if (ZVControlResizeAspect > 0)
        {
            int32_t w = int32_t(height / ZVControlResizeAspect);
            if ((edges & kZVControlStateSizeLeft) != 0)
                left = right - w;
            else
                right = left + w;
        }
    }
    else if ((modifiers & kZVModifierOption) != 0)
    {
        // Option makes a square of the shorter side: 100 by 60 becomes 60 by 60.
        if (width >= height)
        {
            if ((edges & kZVControlStateSizeLeft) != 0)
                left = right - height;
            else
                right = left + height;
        }
        else if ((edges & kZVControlStateSizeTop) != 0)
            top = bottom - width;
        else
            bottom = top + width;
    }
    control->mx = x;
    control->my = y;
    // Passing the opposite edge turns the drag round.
    if ((edges & kZVControlStateSizeRight) != 0 && x < left)
    {
        // The size bit changes sides, so the next move drags the other edge. At the minimum size,
        // a box from 100 to 100 + unit shifts to 100 - unit to 100, which leaves the fixed edge at
        // 100.
        control->state = (control->state & ~kZVControlStateSizeRight) | kZVControlStateSizeLeft;
        left -= unit;
        right -= unit;
        control->fliph();
    }
    else if ((edges & kZVControlStateSizeLeft) != 0 && x > right)
    {
        control->state = (control->state & ~kZVControlStateSizeLeft) | kZVControlStateSizeRight;
        left += unit;
        right += unit;
        control->fliph();
    }
    if ((edges & kZVControlStateSizeBottom) != 0 && y < top)
    {
        control->state = (control->state & ~kZVControlStateSizeBottom) | kZVControlStateSizeTop;
        top -= unit;
        bottom -= unit;
        control->flipv();
    }
    else if ((edges & kZVControlStateSizeTop) != 0 && y > bottom)
    {
        control->state = (control->state & ~kZVControlStateSizeTop) | kZVControlStateSizeBottom;
        top += unit;
        bottom += unit;
        control->flipv();
    }
    // When centred, the opposite edge moves as far the other way: a right edge going from 150 to
    // 160 takes the left from 100 to 90. The edges from before this move are the reference.
    if (ZVCentered)
    {
        if ((edges & kZVControlStateSizeRight) != 0)
            left = old_left - (right - old_right);
        else if ((edges & kZVControlStateSizeLeft) != 0)
            right = old_right + (old_left - left);
        if ((edges & kZVControlStateSizeBottom) != 0)
            top = old_top - (bottom - old_bottom);
        else if ((edges & kZVControlStateSizeTop) != 0)
            bottom = old_bottom + (old_top - top);
    }
    ZVRectangle sized = {int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
    bool resized = sized.width != control->rect.width || sized.height != control->rect.height;
    ZVControlLayerSetRect(control, sized, resized);
    ZVObjectUpdateParentGroup(control);
}

// Finishes a move, resize or creation. A new control gets only its new message even though it was
// also sized, and "moveControl" is sent only if ZVSellistEndMove answers true.
void ZVControlEndEdit(ZVControl *control, bool send_release, bool released_outside)
{
    // The three states are read before the mask clears the edit bits, and the bits are cleared
    // before any message, so handlers find the control out of edit mode.
    bool moving = Has(control, kZVControlStateMoving);
    bool resized = Has(control, kZVControlStateSizing);
    bool made = Has(control, kZVControlStateNew);
    control->state &= ~kZVControlStateEditMask;
    if (!moving)
    {
        if (made)
            ZVControlSendNewMessage(control);
        else if (resized)
            ZVControlSendMessage(control, "resizeControl");
    }
    else if (ZVSellistEndMove())
        ZVControlSendMessage(control, "moveControl");
    ZVControlRedraw(control);
    if (send_release)
        ZVControlSendWithString(control, released_outside ? "mouseRelease" : "mouseUp", "1");
    if (resized)
        TellGroup(control);
}

void ZVControlStartCreate(ZVControl *control, ZVPoint point)
{
    int16_t x = point.x, y = point.y;
    ZVControlSnapToGrid(x, y);
    control->applyrect({x, y, uint16_t(kZVDefaultSizeUnit), uint16_t(kZVDefaultSizeUnit)});
    // ZVControlUpdateSelection looks for a handle at mx and my, so they are set 7 to the right of
    // and below the snapped corner before it is called.
    control->mx = int16_t(x + 7);
    control->my = int16_t(y + 7);
    control->state |= kZVControlStatePressed | kZVControlStateNew;
    // With dragging not allowed, no move and no undo record is started; a handle found at that
    // point still sets the size bits, and the creating drag runs on those.
    ZVControlUpdateSelection(control, false);
    control->mousemove(x, y);
}

// Only a card can receive the new control, and only four tools make one here; the field and image
// tools answer false. True means the control is on the card and its creating drag has been
// started.
bool ZVControlCreateForTool(ZVObject *object, uint32_t tool, int16_t x, int16_t y)
{
    if (object == nullptr || object->gettype() != kZVObjectTypeCard)
        return false;
    ZVObject *made = nullptr;
    switch (tool)
    {
    case kZVToolButton: made = ZVTheControlFactory.Get().NewButton(); break;
    case kZVToolScrollbar: made = ZVTheControlFactory.Get().NewScrollbar(); break;
    case kZVToolGraphic: made = ZVTheControlFactory.Get().NewGraphic(); break;
    case kZVToolPlayer: made = ZVTheControlFactory.Get().NewPlayer(); break;
    default: return false;
    }
    ZVControl *control = ZVObjectAsControl(made);
    if (control == nullptr)
    {
        ZVControlDelete(made);
        return false;
    }
    ZVCard *card = static_cast<ZVCard *>(object);
    control->owner = card;
    // The new message waits for the end of the creating drag.
    ZVStack *stack = card->getstack();
    if (stack != nullptr)
    {
        // The control gets its id before it is added to the stack and the card, and it is on both
        // before ZVControlStartCreate sends any message.
        control->id = ZVStackNextId(stack);
        ZVStackAppendControl(stack, control);
    }
    ZVCardAddObject(card, control);
    ZVObjectRef *ref = ZVCardFindRef(card, control);
    if (ref != nullptr)
        card->mfocused = ref;
    ZVControlStartCreate(control, {x, y});
    return true;
}

// Lets a pressed control follow the pointer. Without a press it does nothing, since no release
// would come to end the grab.
void ZVControlStartGrab(ZVControl *control)
{
    if (!Has(control, kZVControlStatePressed))
        return;
    control->state |= kZVControlStateGrabbed;
    ZVControlGrabOffsetX = int16_t(control->mx - control->rect.x);
    ZVControlGrabOffsetY = int16_t(control->my - control->rect.y);
}

void ZVControlEndGrab(ZVControl *control, uint16_t button)
{
    control->state &= ~kZVControlStateGrabbed;
    ZVControlRedraw(control);
    ZVControlSendWithNumbers(control, "mouseUp", button, INT32_MIN);
}

bool ZVControlReleaseGrab(ZVControl *control, uint16_t button)
{
    if (!Has(control, kZVControlStateGrabbed))
        return false;
    // Ends the grab whatever the tool is; false tells the caller that there was none and the
    // release is still to be handled.
    control->state &= ~kZVControlStatePressed;
    ZVControlEndGrab(control, button);
    return true;
}

// ---- Press and release of a plain control -------------------------------------------------------

bool ZVControlBaseMouseDown(ZVControl *control, uint16_t button)
{
    if ((control->state & kZVObjectStateMenuOpen) != 0)
        return ZVObjectBaseMouseDown(control, button);
    uint32_t tool = ToolOf(control);
    if (tool == kZVToolBrowse)
    {
        // Pressed is set before "mouseDown" is sent, because ZVControlStartGrab refuses a control
        // that is not pressed.
        control->state |= kZVControlStatePressed;
        ZVControlSendWithNumbers(control, "mouseDown", button, INT32_MIN);
        return true;
    }
    if (button == 1 && (tool == kZVToolPointer || IsCreationTool(tool)))
    {
        control->state |= kZVControlStatePressed;
        ZVControlUpdateSelection(control, true);
        return true;
    }
    return false;
}

bool ZVControlBaseMouseUp(ZVControl *control, uint16_t button, bool released)
{
    if ((control->state & kZVObjectStateMenuOpen) != 0)
        return ZVObjectBaseMouseUp(control, button, released);
    bool was_pressed = Has(control, kZVControlStatePressed);
    // The press is remembered and then cleared before any message, so handlers of the release no
    // longer see the control as pressed.
    control->state &= ~kZVControlStatePressed;
    if (Has(control, kZVControlStateGrabbed))
    {
        ZVControlEndGrab(control, button);
        return true;
    }
    uint32_t tool = ToolOf(control);
    if (tool == kZVToolBrowse)
    {
        // A release without a press on this control is not claimed, so a press made elsewhere
        // gives no "mouseUp" here.
        if (!was_pressed)
            return false;
        ZVControlSendWithNumbers(control, released ? "mouseRelease" : "mouseUp", button, INT32_MIN);
        return true;
    }
    if (button == 1 && (tool == kZVToolPointer || IsCreationTool(tool)))
    {
        ZVControlEndEdit(control, true, released);
        return true;
    }
    return false;
}
