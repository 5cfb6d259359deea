// The card's routing of the keyboard focus and the mouse: the focus moves among the objects on
// the card in layer order (Tab forward, Shift-Tab back); keys go to the focused object in the
// browse tool; the mouse object is the topmost object that claims the pointer, and presses and
// releases go to it. When no object takes an event, the card sends the card-level message
// itself ("mouseDown", "mouseUp", "mouseMove", "focusIn", ...). With the pointer tool a press
// on an empty part of the card draws a rubber band that selects the objects it covers.
#include <algorithm>

#include "stacks/card_tooltip.h"
#include "display/display.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/message_path.h"
#include "objects/object_handle.h"
#include "objects/selection.h"
#include "script/object_services.h"
#include "script/support.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "stacks/card.h"
#include "stacks/card_focus.h"
#include "stacks/control_tracking.h"
#include "graphics/drawing_context.h"
#include "stacks/redraw.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"

// True only while ReplayRelease delivers a release that came late, so whatever runs inside those
// mouseup calls can tell it from one delivered as it happens.
bool ZVCardMouseHeldReplay = false;

namespace
{
// Walks the ring of references once, calling body on each. False means body stopped the walk; an
// empty card or a completed walk gives true.
template <typename F> bool EachRef(ZVCard *card, bool from_top, F body)
{
    if (card->objptrs == nullptr)
        return true;
    // The list is circular, so the node before the head is the top layer.
    ZVObjectRef *ref = from_top ? ZVDLListPrev(card->objptrs) : card->objptrs;
    for (;;)
    {
        // The neighbour and the end test are taken before body runs, because body may send
        // messages that unlink this reference.
        ZVObjectRef *next = from_top ? ZVDLListPrev(ref) : ZVDLListNext(ref);
        bool last = from_top ? ref == card->objptrs : next == card->objptrs;
        if (!body(ref))
            return false;
        if (last)
            return true;
        ref = next;
    }
}

// Null when the card has no owner or its owner is not a stack; callers must test for it.
ZVStack *StackOf(ZVCard *card)
{
    return card->owner != nullptr && card->owner->gettype() == kZVObjectTypeStack ? static_cast<ZVStack *>(card->owner)
                                                                                   : nullptr;
}

// A card without a stack counts as being in the browse tool, so its events still take the ordinary
// message route.
uint32_t ToolOf(ZVCard *card)
{
    ZVStack *stack = StackOf(card);
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : uint32_t(kZVToolBrowse);
}

bool MenuPopped(ZVCard *card) { return (card->state & kZVCardStateMenuPopped) != 0; }

// Only a normal finish counts: a pass, an error or no handler at all leaves the caller to do its
// default action.
bool Handled(ZVExecStatus status) { return status == kZVExecStatusNormal; }

// Count says how many of the two numbers go out as parameters; SendButton passes 1, so its second
// number is a mere filler.
ZVExecStatus SendNumbers(ZVCard *card, const char *message, double first, double second, uint32_t count)
{
    const double numbers[2] = {first, second};
    return ZVStackSendMessageWithNumbers(card, message, numbers, count);
}

ZVExecStatus SendButton(ZVCard *card, const char *message, uint16_t button)
{
    return SendNumbers(card, message, double(button), 0, 1);
}

// Whether the button is still held, as the engine has seen the presses and releases.
// A button the click and drag commands hold down is held too.
bool ButtonDown(uint16_t button)
{
    ZVDisplay *display = ZVDisplayCurrent;
    // With no display to ask, the button counts as held, which keeps ReplayRelease from inventing
    // a release.
    if (display == nullptr)
        return true;
    // Button n is bit n - 1 of typingbuttons: button 3 tests 1 << 2, which is 4. The range test
    // comes first because button 0 would shift by a negative count.
    if (display->typing != 0 && button >= 1 && button <= 16 && (display->typingbuttons & (1u << (button - 1))) != 0)
        return true;
    return display->IsButtonHeld(button);
}

// Shared edges count as contained: an outer span from 10 with width 20 ends at 30, so an inner one
// from 15 fits with width 15 but not with 16. Sums are made in 32 bits because a 16-bit position
// plus width could wrap.
bool Contains(const ZVRectangle &outer, const ZVRectangle &inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && int32_t(inner.x) + inner.width <= int32_t(outer.x) + outer.width &&
           int32_t(inner.y) + inner.height <= int32_t(outer.y) + outer.height;
}

// The comparisons are strict, so rectangles that merely touch do not meet: one covering 0 to 10
// and another starting at 10 fail on 10 < 10.
bool Meets(const ZVRectangle &a, const ZVRectangle &b)
{
    return a.x < int32_t(b.x) + b.width && b.x < int32_t(a.x) + a.width && a.y < int32_t(b.y) + b.height &&
           b.y < int32_t(a.y) + a.height;
}

// The smallest rectangle holding both points, whichever way the drag went. The + 1 keeps both end
// points inside: x values 10 and 4 give left 4 and width 7, and two equal points give the same 1
// by 1 band that mousedown starts with.
ZVRectangle Span(ZVPoint a, ZVPoint b)
{
    int16_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, uint16_t(std::abs(a.x - b.x) + 1), uint16_t(std::abs(a.y - b.y) + 1)};
}

// The rubber band of the pointer tool.
ZVPoint s_band_anchor = {0, 0};
// One band serves all cards, since one pointer can drag only one. It is empty whenever no band is
// being drawn; the state bit kZVCardStateRubberBand tells which card it belongs to.
ZVRectangle s_band_rect = {0, 0, 0, 0};

// Whether the band selects the object: in selection mode 1 an overlap is enough, in other modes
// the object must lie wholly inside.
bool InBand(ZVObject *object, const ZVRectangle &band)
{
    // Needed for the overlap test, which an empty band could pass: a band at 50 with width 0 still
    // "meets" an object spanning 0 to 100.
    if (band.width == 0 || band.height == 0)
        return false;
    return ZVSelectionMode == 1 ? Meets(object->rect, band) : Contains(band, object->rect);
}
} // namespace

const ZVRectangle &ZVCardGetMarqueeRect() { return s_band_rect; }

// Draws the band as black dashes over a solid white outline, so that it shows on light and dark
// content alike. Nothing is drawn unless this card has the rubber band state.
void ZVCardDrawMarquee(ZVCard *card, ZVDrawingContext *context)
{
    if ((card->state & kZVCardStateRubberBand) == 0 || s_band_rect.width == 0 || s_band_rect.height == 0)
        return;
    static const uint8_t kDashes[] = {4, 4};
    uint16_t width;
    int16_t style, cap, join;
    // The caller's line style is read first, put back at the end, and its cap and join are used
    // for both strokes.
    context->GetLineStyle(width, style, cap, join);
    context->SetForeground(context->GetWhite());
    context->SetLineStyle(0, kZVLineStyleSolid, cap, join);
    context->StrokeRect(s_band_rect, true);
    context->SetForeground(context->GetBlack());
    context->SetDashes(0, kDashes, 2);
    context->SetLineStyle(0, kZVLineStyleDashed, cap, join);
    context->StrokeRect(s_band_rect, true);
    context->SetLineStyle(width, style, cap, join);
}

// Updates one object's selection as the band changes from old_rect to new_rect. Only an object
// that entered or left the band is touched, so objects selected earlier and lying outside both
// rectangles keep their selection.
void ZVCardSelectInRect(ZVCard *card, ZVObject *object, const ZVRectangle &old_rect, const ZVRectangle &new_rect)
{
    if (!ZVObjectIsSelectable(object, false))
        return;
    bool was = InBand(object, old_rect), is = InBand(object, new_rect);
    if (was == is)
        return;
    if (is)
        object->select();
    else
        object->deselect();
    // The first change of a drag announces the start once; mouseup clears the flag and sends the
    // matching "objectSelectionEnded". A band that changes no object sends neither.
    if (card->selecting == 0)
    {
        card->selecting = 1;
        ZVStackSendMessage(card, "objectSelectionStarted");
    }
}

// ---- Focus ------------------------------------------------------------------------------------------

void ZVCard::focusin()
{
    // The reference that focusout set aside gets the focus back, so a window that regains the
    // focus returns to the same object.
    if (oldkfocused != nullptr && kfocused == nullptr)
    {
        kfocused = oldkfocused;
        oldkfocused = nullptr;
        if (ZVObject *object = ZVObjectRefResolve(kfocused))
            object->focusin();
    }
    // Tested again rather than as an else, because the object's focusin may have dropped the
    // focus; then, as on a first visit, the search starts at the bottom layer.
    if (kfocused == nullptr)
        focusnext(true);
}

// Takes the focus from the object that has it and remembers its reference in oldkfocused for the
// next focusin. With no focused object the card itself gets "focusOut", and the memory is cleared
// so that the next focusin searches afresh.
void ZVCard::focusout()
{
    if (kfocused != nullptr)
    {
        ZVObject *object = ZVObjectRefResolve(kfocused);
        // The fields change before the object is told, so a handler run by its focusout already
        // finds the card without a focused object.
        oldkfocused = kfocused;
        kfocused = nullptr;
        if (object != nullptr)
            object->focusout();
        return;
    }
    ZVStackSendMessage(this, "focusOut");
    oldkfocused = nullptr;
}

namespace
{
// Focus next (forward) or previous: from the start (or the focused reference) each object in
// ring order is asked; the first that accepts takes the focus from the one that had it.
bool Traverse(ZVCard *card, bool forward, bool from_start)
{
    // A closed card refuses the focus, and so does one without objects, which also forgets both
    // focus references.
    if (card->opened == 0)
        return false;
    if (card->objptrs == nullptr)
    {
        card->kfocused = card->oldkfocused = nullptr;
        return false;
    }
    // Forward begins at the bottom layer, backward at the top one.
    ZVObjectRef *head = forward ? card->objptrs : ZVDLListPrev(card->objptrs);
    ZVObjectRef *start = (card->kfocused != nullptr && !from_start) ? card->kfocused : nullptr;
    card->emphasized = nullptr;
    auto step = [forward](ZVObjectRef *ref) { return forward ? ZVDLListNext(ref) : ZVDLListPrev(ref); };
    auto asks = [forward](ZVObject *object, bool top) {
        return forward ? object->focusnext(top) : object->focusprevious(top);
    };
    // From the focused reference the walk starts with the one after it and ends on it.
    ZVObjectRef *ref = start != nullptr ? step(start) : head;
    // With objects A, B and C and the focus on B, a forward walk asks C and then A, and stops on
    // reaching B. Started from the head it asks A, B and C, and the test after the step ends it
    // when it is back at A.
    ZVObjectRef *stop = start != nullptr ? start : head;
    bool first = true;
    for (;;)
    {
        if (!first && ref == stop)
            break;
        first = false;
        ZVObject *object = ZVObjectRefResolve(ref);
        if (object != nullptr && asks(object, start == nullptr || ref != start))
        {
            // An object that accepts while it already holds the focus skips the handover and is
            // just told focusin again.
            if (ref != card->kfocused)
            {
                ZVObjectRef *previous = card->kfocused;
                if (previous != nullptr)
                {
                    ZVObject *old = ZVObjectRefResolve(previous);
                    // Set before the old object's focusout so that oldkfocused can serve as a
                    // witness: if it is null afterwards, the walk's references can no longer be
                    // relied on.
                    card->oldkfocused = previous;
                    card->kfocused = nullptr;
                    if (old != nullptr)
                        old->focusout();
                    if (card->oldkfocused == nullptr)
                        return false; // the reference went meanwhile
                }
                // The old object's focusout may have given the focus elsewhere. That choice
                // stands, and the focusin below goes to whichever object now holds it.
                if (card->kfocused == nullptr)
                    card->kfocused = ref;
            }
            if (ZVObject *focused = ZVObjectRefResolve(card->kfocused))
                focused->focusin();
            return true;
        }
        ref = step(ref);
        if (start == nullptr && ref == head)
            break;
    }
    // Nobody took it: the focused object may take it back from its own start.
    ZVObject *focused = card->kfocused != nullptr ? ZVObjectRefResolve(card->kfocused) : nullptr;
    if (focused != nullptr && asks(focused, true))
        return true;
    // With no taker the card takes the focus itself, but only a forward walk announces it. Both
    // directions still report success.
    if (forward)
        ZVStackSendMessage(card, "focusIn");
    return true;
}
} // namespace

// With top set the walk ignores the present focus and starts at the bottom layer; focusprevious
// with bottom set starts at the top layer.
bool ZVCard::focusnext(bool top) { return Traverse(this, true, top); }
bool ZVCard::focusprevious(bool bottom) { return Traverse(this, false, bottom); }

// Moves the focus to one given object on the card. The object may refuse through focusnext, in
// which case the card is left without a focused object.
void ZVCardFocusControl(ZVCard *card, ZVObject *control)
{
    ZVObject *focused = card->kfocused != nullptr ? ZVObjectRefResolve(card->kfocused) : nullptr;
    if (focused != nullptr && focused != control)
    {
        card->oldkfocused = card->kfocused;
        card->kfocused = nullptr;
        focused->focusout();
    }
    // Either the control had the focus already, or the focusout above led to another object taking
    // it; both are left alone.
    if (card->kfocused != nullptr)
        return;
    EachRef(card, false, [&](ZVObjectRef *ref) {
        ZVObject *object = ZVObjectRefResolve(ref);
        if (object != control || !object->focusnext(true))
            return true;
        // Recorded before focusin, so that handlers run by it already see this object as the
        // focused one.
        card->kfocused = ref;
        object->focusin();
        return false;
    });
}

// ---- Keys -------------------------------------------------------------------------------------------

bool ZVCard::keydown(ZVStringRef text, uint32_t key)
{
    // The focused object gets keys only in the browse tool. In other tools, or with no focus, the
    // key takes the base class's route from the card.
    ZVObject *focused = ZVCardGetFocusedControl(this);
    if (focused != nullptr && ToolOf(this) == kZVToolBrowse)
        return focused->keydown(text, key);
    return ZVObject::keydown(text, key);
}

bool ZVCard::keyup(ZVStringRef text, uint32_t key)
{
    ZVObject *focused = ZVCardGetFocusedControl(this);
    if (focused != nullptr && ToolOf(this) == kZVToolBrowse)
        return focused->keyup(text, key);
    return ZVObject::keyup(text, key);
}

// ---- The mouse ----------------------------------------------------------------------------------------

bool ZVCard::mousemove(int16_t x, int16_t y)
{
    if (MenuPopped(this))
        return ZVObject::mousemove(x, y);
    // A grab counts as inside even when the pointer has left the card, so the release that ends
    // the drag is not discarded by mouseup. Otherwise the far edges are excluded: a card 400 wide
    // covers x from 0 to 399.
    bool inside = mgrabbed != 0 || (x >= 0 && y >= 0 && x < int32_t(rect.width) && y < int32_t(rect.height));
    if (inside)
        state |= kZVCardStateMouseInside;
    else
        state &= ~kZVCardStateMouseInside;
    // The tooltip follows the pointer over the card.
    if (ZVCardTooltipCurrent != nullptr)
        ZVCardTooltipCurrent->FollowPointer(this, x, y);
    const char *move = ZVDragDestination != nullptr ? "dragMove" : "mouseMove";
    if (objptrs == nullptr)
    {
        SendNumbers(this, move, x, y, 2);
        mfocused = nullptr;
        return false;
    }
    if (mgrabbed != 0)
    {
        // While a button is held, the pressed object gets the moves even outside its bounds. If it
        // stops claiming the pointer, control falls through: the grab ends and the topmost object
        // is searched for again.
        ZVObject *held = mfocused != nullptr ? ZVObjectRefResolve(mfocused) : nullptr;
        if (held != nullptr)
        {
            if (held->mousemove(x, y))
                return true;
            held->mousemove(x, y);
        }
        else if ((state & kZVCardStateRubberBand) != 0)
        {
            // The old band is kept because both the redraw and the selection need the two
            // rectangles to find what changed.
            ZVRectangle old_band = s_band_rect;
            s_band_rect = Span(s_band_anchor, {x, y});
            ZVCardMarqueeMoved(this, old_band, s_band_rect);
            EachRef(this, false, [&](ZVObjectRef *ref) {
                if (ZVObject *object = ZVObjectRefResolve(ref))
                    ZVCardSelectInRect(this, object, old_band, s_band_rect);
                return true;
            });
            SendNumbers(this, "mouseMove", x, y, 2);
            return true;
        }
        else
        {
            // The press was on the card itself, so objects the pointer crosses do not become the
            // mouse object until the release.
            SendNumbers(this, "mouseMove", x, y, 2);
            return true;
        }
    }
    mgrabbed = 0;
    // The topmost object that claims the point becomes the mouse object.
    for (int pass = 0; pass < 2; pass++)
    {
        ZVObjectRef *claimed = nullptr;
        bool dropped = false;
        EachRef(this, true, [&](ZVObjectRef *ref) {
            ZVObject *object = ZVObjectRefResolve(ref);
            if (object == nullptr)
                return true;
            if (object->mousemove(x, y))
            {
                // The walk goes from the top layer down, so the first claim wins and nothing
                // beneath it is asked.
                claimed = ref;
                return false;
            }
            if (ref == mfocused)
            {
                // The mouse object left it: dropped, and the walk starts again.
                mfocused = nullptr;
                object->mouseleave();
                dropped = true;
                return false;
            }
            return true;
        });
        if (claimed != nullptr)
        {
            if (claimed == mfocused)
                return true;
            ZVObject *old = mfocused != nullptr ? ZVObjectRefResolve(mfocused) : nullptr;
            // The new mouse object is recorded before the old one is told to leave, so that
            // handlers of the leave see the new state. The claimed reference is resolved again
            // below because those handlers may have deleted the object.
            mfocused = claimed;
            if (old != nullptr)
                old->mouseleave();
            // A control tells its own entering ("mouseEnter" or "dragEnter") as it takes the
            // pointer; it sees the point once more as the mouse object.
            ZVObject *object = ZVObjectRefResolve(claimed);
            if (object != nullptr && object->gettype() != kZVObjectTypeGroup)
                object->mousemove(x, y);
            return true;
        }
        if (!dropped)
            break;
    }
    // No object claimed the point, so the move belongs to the card, and false tells the caller so.
    SendNumbers(this, move, x, y, 2);
    return false;
}

// Makes the child the mouse object without waiting for the pointer to move. A child the card has
// no reference to makes the card give up its mouse object instead.
void ZVCard::takemousefocus(ZVObject *child)
{
    ZVObjectRef *ref = ZVCardFindRef(this, child);
    if (ref == nullptr)
    {
        mouseleave();
        return;
    }
    if (ref != mfocused)
    {
        // The leave must come before mfocused changes; otherwise it would go to the child that is
        // just taking over.
        mouseleave();
        mfocused = ref;
    }
    child->mousemove(ZVMouseX, ZVMouseY);
}

void ZVCard::mouseleave()
{
    state &= ~kZVCardStateMouseInside;
    // During a grab the card gets the leave message but mfocused is kept, so the release still
    // reaches the pressed object.
    if (mfocused == nullptr || mgrabbed != 0)
    {
        ZVStackSendMessage(this, ZVDragDestination != nullptr ? "dragLeave" : "mouseLeave");
        return;
    }
    ZVObject *object = ZVObjectRefResolve(mfocused);
    mfocused = nullptr;
    if (object != nullptr)
        object->mouseleave();
}

void ZVCard::dragstart()
{
    // A drag starts only from a held press in the browse tool. The mouse object handles it if
    // there is one; else the card becomes the drag source.
    if (mgrabbed == 0 || ToolOf(this) != kZVToolBrowse)
        return;
    ZVObject *object = mfocused != nullptr ? ZVObjectRefResolve(mfocused) : nullptr;
    if (object != nullptr)
    {
        object->dragstart();
        return;
    }
    ZVStackSendMessage(this, "dragStart");
    ZVDragSource = this;
}

namespace
{
// A release that came while the press's handler ran (it waited for it) is delivered now.
void ReplayRelease(ZVCard *card, ZVObject *object, uint16_t button)
{
    if (ButtonDown(button))
        return;
    ZVCardMouseHeldReplay = true;
    if (!card->mouseup(button, false) && object != nullptr)
        object->mouseup(button, false);
    ZVCardMouseHeldReplay = false;
}
} // namespace

bool ZVCard::mousedown(uint16_t button)
{
    if (MenuPopped(this))
        return ZVObject::mousedown(button);
    // Set before any message goes out, so that moves arriving during the handlers are already
    // treated as part of the drag.
    mgrabbed = 1;
    uint32_t tool = ToolOf(this);
    ZVObject *object = mfocused != nullptr ? ZVObjectRefResolve(mfocused) : nullptr;
    if (object != nullptr)
    {
        // The "idle" message queued here drives "mouseStillDown" while the button is held; without
        // a handler for it no timer is started.
        if ((object->handledbits & kZVHandledMouseStillDown) != 0)
            ZVTheDisplayHost.Get().DelayMessage(object, ZVNameLookupCString("idle"), ZVIdleRate);
        // An object that declines the press lets the card report it, in the browse tool only.
        if (!object->mousedown(button) && tool == kZVToolBrowse)
            SendButton(this, "mouseDown", button);
        ReplayRelease(this, object, button);
        return true;
    }
    if ((handledbits & kZVHandledMouseStillDown) != 0)
        ZVTheDisplayHost.Get().DelayMessage(this, ZVNameLookupCString("idle"), ZVIdleRate);
    // Other buttons only send the message: they neither move the focus nor start a band or a new
    // control.
    if (button != 1)
    {
        SendButton(this, "mouseDown", button);
        return false;
    }
    switch (tool)
    {
    case kZVToolBrowse:
        // A click on the bare card takes the focus from the focused object before "mouseDown" is
        // sent, so the handler finds that already done.
        focusout();
        SendButton(this, "mouseDown", button);
        ReplayRelease(this, nullptr, button);
        return true;
    case kZVToolPointer:
    {
        // A handler that finishes normally replaces the band, unless it left ZVInterrupt set; the
        // flag is used up here.
        if (Handled(SendButton(this, "mouseDown", button)) && !ZVInterrupt)
            return true;
        ZVInterrupt = false;
        // With modifier bit 0x1 down the present selection is kept, and the band adds to it.
        if ((ZVDisplayQueryModifiers() & 0x1) == 0)
            ZVSellistClear(true);
        state |= kZVCardStateRubberBand;
        s_band_anchor = {ZVMouseX, ZVMouseY};
        s_band_rect = {ZVMouseX, ZVMouseY, 1, 1};
        ZVCardMarqueeMoved(this, {0, 0, 0, 0}, s_band_rect);
        return true;
    }
    default:
        // A creation tool makes its control here; the drag that follows sizes it.
        return ZVControlCreateForTool(this, tool, ZVMouseX, ZVMouseY);
    }
}

bool ZVCard::mouseup(uint16_t button, bool released)
{
    if (MenuPopped(this))
        return ZVObject::mouseup(button, released);
    ZVObject *object = mfocused != nullptr ? ZVObjectRefResolve(mfocused) : nullptr;
    if (object != nullptr)
    {
        // The grab ends before the object is told, so a move during its handler looks for the
        // topmost object again.
        mgrabbed = 0;
        return object->mouseup(button, released);
    }
    // With no band and the pointer outside, the release is not the card's: no message is sent and
    // false is returned.
    if ((state & (kZVCardStateRubberBand | kZVCardStateMouseInside)) == 0)
    {
        mgrabbed = 0;
        return false;
    }
    const char *message = released ? "mouseRelease" : "mouseUp";
    if (button == 1)
    {
        // The band is erased and its state cleared before "objectSelectionEnded" goes out, so a
        // redraw from that handler no longer draws it.
        if ((state & kZVCardStateRubberBand) != 0)
        {
            ZVCardMarqueeMoved(this, s_band_rect, {0, 0, 0, 0});
            state &= ~kZVCardStateRubberBand;
            s_band_rect = {0, 0, 0, 0};
            if (selecting != 0)
            {
                selecting = 0;
                ZVStackSendMessage(this, "objectSelectionEnded");
            }
        }
        // For button 1 a creation tool sends no release message from the card.
        uint32_t tool = ToolOf(this);
        if (tool == kZVToolBrowse || tool == kZVToolPointer)
            SendButton(this, message, button);
    }
    else
        SendButton(this, message, button);
    mgrabbed = 0;
    return true;
}

bool ZVCard::doubledown(uint16_t button)
{
    if (MenuPopped(this))
        return ZVObject::doubledown(button);
    ZVObject *object = mfocused != nullptr ? ZVObjectRefResolve(mfocused) : nullptr;
    uint32_t tool = ToolOf(this);
    if (object != nullptr)
    {
        mgrabbed = 1;
        if (!object->doubledown(button) && tool == kZVToolBrowse)
            SendButton(this, "mouseDoubleDown", button);
        // The button may have come up while the handler ran, as with a single press. The double
        // release is then delivered here, directly to the object if the card's doubleup returns
        // false.
        if (!ButtonDown(button) && !doubleup(button))
            object->doubleup(button);
        return true;
    }
    // Only button 1 in a creation tool stays silent; every other case reports the double press to
    // the card.
    if (button != 1 || tool == kZVToolBrowse || tool == kZVToolPointer)
        SendButton(this, "mouseDoubleDown", button);
    return true;
}

bool ZVCard::doubleup(uint16_t button)
{
    if (MenuPopped(this))
        return ZVObject::doubleup(button);
    ZVObject *object = mfocused != nullptr ? ZVObjectRefResolve(mfocused) : nullptr;
    if (object != nullptr)
    {
        mgrabbed = 0;
        return object->doubleup(button);
    }
    if (button != 1)
    {
        SendButton(this, "mouseDoubleUp", button);
        return true;
    }
    uint32_t tool = ToolOf(this);
    if (tool == kZVToolBrowse)
        SendButton(this, "mouseDoubleUp", button);
    else if (tool == kZVToolPointer)
    {
        if (ZVStack *stack = StackOf(this))
            stack->focusout();
        // Without modifier bit 0x4 the double click makes the card the selection, and only then is
        // the message sent; with it held, selection and message are both skipped.
        if ((ZVDisplayQueryModifiers() & 0x4) == 0)
        {
            ZVSellistClear(false);
            select();
            SendButton(this, "mouseDoubleUp", button);
        }
    }
    return true;
}

// ---- Timed messages -------------------------------------------------------------------------------

void ZVCard::timer(ZVNameRef message, ZVParameter *parameters)
{
    if (!ZVNameIsEqualToCaseless(message, ZVNameLookupCString("idle")))
    {
        ZVObject::timer(message, parameters);
        return;
    }
    // A closed card does not queue the message again, so the repetition ends here.
    if (opened == 0)
        return;
    uint32_t tool = ToolOf(this);
    bool still_down = false;
    // Sent by the card only when there is no mouse object; mousedown queues a separate "idle" for
    // a pressed object.
    if (mfocused == nullptr && tool == kZVToolBrowse && ZVDisplayCurrent != nullptr)
    {
        bool aborted = false;
        if (ZVDisplayCurrent->GetMouseButton(0, aborted))
        {
            ZVStackSendMessage(this, "mouseStillDown");
            still_down = true;
        }
    }
    if ((handledbits & kZVHandledIdle) != 0 && tool == kZVToolBrowse)
    {
        // An error in the handler stops the repetition, so a failing script does not report again
        // on every tick. A rate of 0 is replaced by 200 to keep the message from being requeued
        // without delay.
        if (ZVStackSendMessage(this, "idle") != kZVExecStatusError)
            ZVTheDisplayHost.Get().DelayMessage(this, message, ZVIdleRate != 0 ? ZVIdleRate : 200);
        return;
    }
    // Without an "idle" handler the message is requeued only while the button is held, so the
    // first tick after the release is the last.
    if (still_down)
        ZVTheDisplayHost.Get().DelayMessage(this, message, ZVIdleRate != 0 ? ZVIdleRate : 200);
}
