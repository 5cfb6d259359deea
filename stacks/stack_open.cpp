// Opening a stack's window. The placement and the menu fitting are functions of the rectangles
// alone, so the tests can judge them without a screen; the open itself follows the order the
// scripts see: the pre-open messages before the window shows, the open messages after, and a
// modal dialog or sheet does not return until it closes.
#include "stacks/redraw.h"
#include "stacks/stack_open.h"

#include <algorithm>
#include <cstdio>

#include "display/display.h"
#include "stacks/stack_window.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/object_handle.h"
#include "script/handler_call.h"
#include "script/utilities.h"
#include "stacks/card.h"
#include "stacks/card_ring.h"
#include "stacks/open_stacks.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"
#include "stacks/stack_view.h"

namespace
{
// Horizontal modes 1 left of, 2 left edges, 3 centres, 4 right edges, 5 right of; vertical
// 6 above, 7 top edges, 8 centres, 9 bottom edges, 10 below.
ZVRectangle Align(ZVRectangle stack, const ZVRectangle &to, int horizontal, int vertical)
{
    // The sums are done in 32 bits and clamped at the end, so a place beyond the 16-bit
    // coordinates stops at the limit instead of wrapping to the other side. Centring 200 pixels on
    // a rectangle at 100 with width 400 gives 100 + 200 / 2 = 200.
    int32_t x = stack.x, y = stack.y;
    switch (horizontal)
    {
    case 1: x = to.x - stack.width; break;
    case 2: x = to.x; break;
    case 3: x = to.x + (int32_t(to.width) - int32_t(stack.width)) / 2; break;
    case 4: x = to.x + to.width - stack.width; break;
    case 5: x = to.x + to.width; break;
    default: break;
    }
    switch (vertical)
    {
    case 6: y = to.y - stack.height; break;
    case 7: y = to.y; break;
    case 8: y = to.y + (int32_t(to.height) - int32_t(stack.height)) / 2; break;
    case 9: y = to.y + to.height - stack.height; break;
    case 10: y = to.y + to.height; break;
    default: break;
    }
    stack.x = int16_t(std::clamp(x, -32768, 32767));
    stack.y = int16_t(std::clamp(y, -32768, 32767));
    return stack;
}

int32_t Bottom(const ZVRectangle &r) { return int32_t(r.y) + r.height; }
int32_t Right(const ZVRectangle &r) { return int32_t(r.x) + r.width; }

ZVRectangle Offset(ZVRectangle r, int32_t dx, int32_t dy)
{
    r.x = int16_t(r.x + dx);
    r.y = int16_t(r.y + dy);
    return r;
}

ZVRectangle ScreenFor(const ZVRectangle &rect)
{
    const ZVDisplayInfo *screen = ZVDisplayFindScreenForRect(rect);
    // The working area of the screen found is used; when no screen is found, the whole display
    // from 0, 0 stands in for it.
    if (screen != nullptr)
        return screen->workarea;
    return {0, 0, ZVDisplayGetWidth(), ZVDisplayGetHeight()};
}

// The screen that holds the centre of the rectangle.
ZVRectangle ScreenOfCentre(const ZVRectangle &rect)
{
    ZVRectangle centre = {int16_t(rect.x + rect.width / 2), int16_t(rect.y + rect.height / 2), 1, 1};
    return ScreenFor(centre);
}

bool IsMenuMode(int32_t mode)
{
    // A combo menu is left out, so ZVStackOpenRect bounds it as it does a window and does not pass
    // it to ZVStackFitMenu. The option mode counts as a menu just when the look is not 5, matching
    // its two placements in ZVStackPlaceForMode.
    return mode == kZVStackModePulldown || mode == kZVStackModePopup || mode == kZVStackModeCascade ||
           (mode == kZVStackModeOption && ZVLookAndFeel != 5);
}

bool Failed(ZVExecStatus status) { return status == kZVExecStatusError; }
} // namespace

int32_t ZVStackDefaultOpenMode(ZVStack *stack)
{
    // An open stack keeps the mode it has. Otherwise the style bits give it: 0 is toplevel, and a
    // style of 2 gives mode 4.
    if (stack->opened > 0 && stack->mode != kZVStackModeClosed)
        return stack->mode;
    uint32_t style = stack->flags & kZVStackFlagStyleMask;
    return style == 0 ? kZVStackModeToplevel : int32_t(style) + 2;
}

ZVRectangle ZVStackPlaceForMode(ZVStack *stack, const ZVRectangle &rect, int32_t mode, int32_t position,
                                const ZVRectangle &screen)
{
    ZVRectangle placed = stack->rect;
    switch (mode)
    {
    case kZVStackModeModal:
    case kZVStackModeSheet:
        return Align(placed, rect, 3, 8);
    case kZVStackModePulldown:
    case kZVStackModeCombo:
    {
        // On a screen from 0 to 800, a button at 760 with height 20 and a menu of height 100 gives
        // a bottom of 880, past 792. Above, the menu would start at 660, past 8, so it goes above.
        ZVRectangle below = Align(placed, rect, 2, 10);
        ZVRectangle above = Align(placed, rect, 2, 6);
        // Above only when below would end deep in the screen's bottom and above keeps clear
        // of its top.
        if (Bottom(below) > Bottom(screen) - 8 && above.y > screen.y + 8)
            return above;
        return below;
    }
    case kZVStackModePopup:
    {
        // Position 1 returns the given rectangle whole, its size included, and not the stack's own
        // size moved there.
        if (position == 1)
            return rect;
        // The top left corner at the pointer.
        int16_t x = 0, y = 0;
        // ZVMouseX and ZVMouseY are relative to the window of ZVMouseStack, so the window's corner
        // is added to get screen coordinates. With no such stack the display is asked instead.
        if (ZVMouseStack != nullptr)
        {
            ZVRectangle window = ZVStackGetWindowRect(ZVMouseStack);
            x = int16_t(window.x + ZVMouseX);
            y = int16_t(window.y + ZVMouseY);
        }
        else
            ZVDisplayQueryMousePosition(x, y);
        return Align(placed, {x, y, 1, 1}, 2, 7);
    }
    case kZVStackModeOption:
    {
        if (ZVLookAndFeel == 5)
            return Align(placed, rect, 2, 10);
        // The zero-height rectangle runs through the button's middle, so the menu's top edge lands
        // there: a button at 100 with height 20 puts it at 110.
        ZVRectangle centre = {rect.x, int16_t(rect.y + rect.height / 2), rect.width, 0};
        return Align(placed, centre, 3, 7);
    }
    case kZVStackModeCascade:
        // The submenu overlaps its parent item by 4 pixels on the right side and starts 4 pixels
        // higher.
        return Align(placed, Offset(rect, -4, -4), 5, 7);
    case kZVStackModeDrawer:
    {
        // The parent's rectangle is stretched or shifted on the drawer's side, which leaves a gap
        // of 18 pixels at the left and right and 25 above and below. The drawer is also cut to the
        // parent's extent along the shared edge, so it does not stick out past it.
        ZVRectangle parent = rect;
        switch (position)
        {
        case kZVDrawerRight:
            parent.width = uint16_t(parent.width + 18);
            placed.height = std::min(placed.height, rect.height);
            return Align(placed, parent, 5, 8);
        case kZVDrawerTop:
            parent.y = int16_t(parent.y - 25);
            placed.width = std::min(placed.width, rect.width);
            return Align(placed, parent, 3, 6);
        case kZVDrawerBottom:
            parent.height = uint16_t(parent.height + 25);
            placed.width = std::min(placed.width, rect.width);
            return Align(placed, parent, 3, 10);
        default:
            parent.x = int16_t(parent.x - 18);
            placed.height = std::min(placed.height, rect.height);
            return Align(placed, parent, 1, 8);
        }
    }
    default:
        return placed;
    }
}

ZVRectangle ZVStackFitMenu(const ZVRectangle &menu, const ZVRectangle &button, int32_t mode, const ZVRectangle &screen)
{
    ZVRectangle fitted = menu;
    bool clipped = false;
    if (fitted.y < screen.y + 8)
        fitted.y = int16_t(screen.y + 8);
    // The flag is also set when the menu is not cut but merely pushed up to fit, since either move
    // can slide it over its button; the steps below then put it back.
    if (Bottom(fitted) > Bottom(screen) - 8)
    {
        clipped = true;
        if (fitted.height > int32_t(screen.height) - 16)
        {
            fitted.y = int16_t(screen.y + 8);
            fitted.height = uint16_t(std::max(0, int32_t(screen.height) - 16));
        }
        else
            fitted.y = int16_t(Bottom(screen) - 8 - fitted.height);
    }
    bool moved = false;
    if (fitted.x < screen.x + 8)
        fitted.x = int16_t(screen.x + 8), moved = true;
    // The right edge is tested last, so it wins for a menu too wide for the screen: its right side
    // stays 8 pixels inside and its left side runs out.
    if (Right(fitted) > Right(screen) - 8)
        fitted.x = int16_t(Right(screen) - 8 - fitted.width), moved = true;
    // The button's middle decides the side: in the upper half of the screen the menu hangs below
    // the button, otherwise it stands above it.
    bool upper = button.y + button.height / 2 < screen.y + screen.height / 2;
    if (clipped && mode != kZVStackModePopup && mode != kZVStackModeCascade)
    {
        // Put back at its button, cut to what fits on that side.
        if (upper)
        {
            // On a screen of height 800, a button from 300 to 320 and a menu of height 600 first
            // pushed up to 192 give 600 - (320 - 192) = 472. The menu then runs from 320 to 792,
            // still 8 pixels short of the end.
            int32_t top = Bottom(button);
            fitted.height = uint16_t(std::max(0, int32_t(fitted.height) - (top - fitted.y)));
            fitted.y = int16_t(top);
        }
        else
        {
            // The menu stands on the button's top edge with its full height when that fits. With a
            // button at 600, a height of 300 starts at 300, while a height of 700 would start at
            // -100 and is cut to run from 8 to 600.
            int32_t top = int32_t(button.y) - fitted.height;
            if (top < screen.y + 8)
            {
                fitted.y = int16_t(screen.y + 8);
                fitted.height = uint16_t(std::max(0, int32_t(button.y) - fitted.y));
            }
            else
                fitted.y = int16_t(top);
        }
    }
    if (mode == kZVStackModeCascade)
    {
        // A submenu pushed sideways would cover its parent item, so it flips to the item's left
        // side with the same 4 pixel overlap. Its top is kept from the fitting above.
        if (moved)
        {
            int16_t top = fitted.y;
            fitted = Align(fitted, Offset(button, 4, -4), 1, 7);
            fitted.y = top;
        }
        if (clipped)
            fitted.y = int16_t(upper ? button.y - 2 : button.y + 2 + button.height);
    }
    return fitted;
}

bool ZVStackOpenRect(ZVStack *stack, const ZVRectangle &rect, int32_t mode, ZVStack *parent, int32_t position,
                     int32_t alignment)
{
    // Scripts run during opening and closing, and one of them may open the same stack again. Such
    // a nested call does nothing and counts as success.
    if ((stack->state & (kZVStackStateBeingDestroyed | kZVStackStateClosing | kZVStackStateOpening)) != 0)
        return true;
    // A stack waiting to be deleted is wanted again.
    ZVStacklistRemove(ZVStacksToDelete, stack);
    if (mode == kZVStackModeNoneGiven)
        mode = ZVStackDefaultOpenMode(stack);
    if (mode == kZVStackModeToplevel && (stack->flags & kZVStackFlagCantModify) != 0)
        mode = kZVStackModeToplevelLocked;

    if (stack->opened > 0)
    {
        // Giving a parent counts as a change even in the same mode, because the window has to be
        // made again to be attached to it.
        bool same = mode == stack->mode && parent == nullptr;
        if (stack->window == nullptr && ZVDisplayCurrent != nullptr && ZVStackCreateWindow(stack))
        {
            // Open without a window on a window display: made again, then the same-mode path.
            fprintf(stderr, "*** ASSERTION FAILURE: ZVStack::openrect() - window == NULL\n");
        }
        if (same)
        {
            if ((stack->state & kZVStackStateIconic) != 0 && ZVDisplayCurrent != nullptr)
                ZVDisplayCurrent->UniconifyWindow(stack->window);
            ZVStacklistAdd(stack);
            if (ZVDisplayCurrent != nullptr && stack->window != nullptr)
            {
                ZVDisplayCurrent->RaiseWindow(stack->window);
                // The focus goes to the window just in the modes below the pulldown menu, apart
                // from palettes, and when the stack is visible and not iconic.
                if (mode < kZVStackModePulldown && mode != kZVStackModePalette &&
                    (stack->flags & kZVObjectFlagVisible) != 0 && (stack->state & kZVStackStateIconic) == 0)
                    ZVDisplayCurrent->SetInputFocus(stack->window);
            }
            return true;
        }
        stack->close();
        if (stack->opened > 0)
            return true; // a close message kept it open
    }

    // A new mode or a parent: the window is made again for its new kind.
    if (stack->window != nullptr && (stack->state & kZVStackStateForeign) == 0 &&
        (mode != stack->mode || parent != nullptr))
    {
        // The title goes with the window, so that it is built again for the new one. A window
        // marked foreign is left alone.
        ZVStackDestroyWindow(stack);
        ZVValueRelease(stack->title);
        stack->title = nullptr;
    }
    stack->attachmentposition = position;
    stack->attachmentalignment = alignment;
    stack->mode = mode;
    if (parent != nullptr)
    {
        ZVObjectHandleDrop(stack->parentwindow);
        stack->parentwindow = ZVObjectHandleAcquire(parent);
    }

    // Placement by mode.
    ZVRectangle screen = ScreenOfCentre(rect);
    if (mode == kZVStackModeDrawer && parent == nullptr)
        ; // a drawer without its parent stays where it is
    else
        stack->rect = ZVStackPlaceForMode(stack, rect, mode, position, screen);

    ZVStackViewSetRequestedRect(stack, stack->rect);
    ZVStackCreateWindow(stack);

    ZVObjectBaseOpen(stack);
    // The stack's externals answer from its first opening message on.
    ZVStackLoadExternals(stack);
    ZVStack *main = ZVStackGetMainStack(stack);
    // Counted on the main stack and not on the stack itself, and after the close above, so a stack
    // that changes mode is counted for its new opening.
    if (main != stack)
        main->opensubstacks++; // its resources stay while a substack is open
    if (mode <= kZVStackModeToplevelLocked)
        ZVStaticDefaultStack = stack;
    // Dialogs, palettes and menus become the default stack just when there is none, and they leave
    // ZVStaticDefaultStack as it is.
    if (ZVDefaultStack == nullptr || mode <= kZVStackModeToplevelLocked)
        ZVDefaultStack = stack;
    if (ZVTopStack == nullptr)
        ZVTopStack = stack;

    if (stack->curcard == nullptr)
        stack->curcard = stack->cards;
    if (stack->curcard == nullptr)
    {
        ZVCard *card = nullptr;
        ZVStackCreateCard(stack, card);
    }

    ZVStacklistAdd(stack);
    if (stack->curcard != nullptr)
        stack->curcard->open();

    ZVInterpreterState saved_state;
    ZVInterpreterSaveState(saved_state);
    uint32_t saved_lock = 0;
    if (mode > kZVStackModeToplevelLocked)
    {
        // A dialog or palette opens unaffected by the locks of the script that opened it.
        ZVRedrawSaveLockScreen(saved_lock);
        ZVInterpreterResetState(false);
    }
    // Undoes the saving above for the modes that reset the state. The returns for failed messages
    // call it first, so that the calling script gets its own state and screen locks back.
    auto restore = [&]() {
        if (mode > kZVStackModeToplevelLocked)
        {
            ZVInterpreterRestoreState(saved_state);
            ZVRedrawRestoreLockScreen(saved_lock);
        }
    };

    // Stacks laid out for printing, windows already moved and menus keep their place; menus are
    // fitted further down instead. A stack without explicit decorations counts as having a title
    // bar.
    if ((stack->flags & kZVStackFlagFormatForPrinting) == 0 && (stack->state & kZVStackStateWindowMoved) == 0 &&
        ZVDisplayCurrent != nullptr && !IsMenuMode(mode))
    {
        bool title_bar = (stack->flags & kZVStackFlagDecorations) == 0 || (stack->decorations & 0x1) != 0;
        ZVDisplayCurrent->BoundWindowRect(stack->rect, title_bar, mode);
    }

    // Set before the first message, so that an open requested by one of the handlers returns at
    // the test at the top.
    stack->state |= kZVStackStateOpening;
    ZVCard *card = stack->curcard;
    // A handler may go to another card. The remaining messages for this card are then skipped, and
    // a failure no longer stops the opening.
    auto still = [&]() { return stack->curcard == card && card != nullptr; };
    // Even when a pre-open step fails, a visible stack gets its window shown. The opening mark is
    // cleared first, or later opens would return at once without doing anything.
    auto failed_open = [&]() {
        ZVStackSetWindowGeometry(stack, stack->rect);
        stack->state &= ~(kZVStackStateOpening | kZVStackStateFocused);
        if ((stack->flags & kZVObjectFlagVisible) != 0)
            ZVStackOpenWindow(stack, mode >= kZVStackModePulldown);
        restore();
        return false;
    };
    if (Failed(ZVStackSendMessage(card, "preOpenStack")) && still())
        return failed_open();
    if (still() && !ZVCardOpenBackgrounds(card, true, nullptr) && still())
        return failed_open();
    if (still() && Failed(ZVStackSendMessage(card, "preOpenCard")) && still())
        return failed_open();
    if (still() && !ZVCardOpenGroups(card, true) && still())
        return failed_open();

    // Fitted after the pre-open messages, since their handlers may have changed the menu's size or
    // place. For stacks marked as menus the fitted height also becomes both limits, which fixes
    // it.
    if (IsMenuMode(mode))
        stack->rect = ZVStackFitMenu(stack->rect, rect, mode, ScreenOfCentre(stack->rect));
    if (IsMenuMode(mode) && (stack->stackbits & kZVStackByteMenu) != 0)
        stack->minheight = stack->maxheight = stack->rect.height;

    // The rectangle may have changed since the window was made, through bounding, handlers or
    // fitting, so it is handed on again before the window shows.
    ZVStackViewSetRequestedRect(stack, stack->rect);
    ZVStackApplyWindowGeometry(stack);
    ZVStackApplySizeLimits(stack);

    if (still() && mode <= kZVStackModeToplevelLocked)
        ZVListPushUnique(card);
    if (still())
    {
        ZVStackDirtyAll(stack);
        ZVStackInvalidateTitle(stack);
    }

    // A pre-open handler may have closed the stack, so opened is tested again here and before the
    // open messages.
    if (stack->opened > 0 && (stack->flags & kZVObjectFlagVisible) != 0)
    {
        bool activate = mode < kZVStackModePulldown;
        ZVStackOpenWindow(stack, !activate);
        ZVStackViewUpdateWindow(stack, false);
        // Showing an activating window gives it the focus at once, as the window system will
        // report; without a window the stack takes it here.
        if (activate && mode != kZVStackModePalette)
            stack->focusin();
    }
    // Read again because the card may have changed by now: the open messages go to the card that
    // is shown, and still() compares with that one from here on.
    card = stack->curcard;
    if (stack->opened > 0 && card != nullptr)
    {
        if (Failed(ZVStackSendMessage(card, "openStack")) && still())
        {
            stack->state &= ~kZVStackStateOpening;
            restore();
            return false;
        }
        if (still() && !ZVCardOpenBackgrounds(card, false, nullptr) && still())
        {
            stack->state &= ~kZVStackStateOpening;
            restore();
            return false;
        }
        if (still() && Failed(ZVStackSendMessage(card, "openCard")) && still())
        {
            stack->state &= ~kZVStackStateOpening;
            restore();
            return false;
        }
        if (still())
            ZVCardOpenGroups(card, false);
    }
    stack->state &= ~kZVStackStateOpening;

    if (mode == kZVStackModeModal || mode == kZVStackModeSheet)
    {
        // The modal loop: the dialog's events are handled here until it closes.
        ZVObjectHandle *handle = ZVObjectHandleAcquire(stack);
        // The handle is tested before the stack is read, because handlers run inside the loop may
        // delete the stack. A change to a mode that is not modal, or quitting, also ends the loop.
        while (ZVObjectHandleObject(handle) != nullptr && stack->opened > 0 &&
               (stack->mode == kZVStackModeModal || stack->mode == kZVStackModeSheet) && ZVEngineQuitFlag == 0)
        {
            ZVInterpreterResetState(false);
            ZVRedrawUpdateScreen();
            ZVDisplayDeliverCountedSignals();
            // Without a display there is nothing to wait for, so the loop ends after one pass
            // instead of spinning.
            if (ZVDisplayCurrent == nullptr || ZVDisplayCurrent->Wait(10.0, true, true))
                break;
        }
        // Whether the stack survived has to be read before the handle is dropped; the stack
        // pointer may be used afterwards just when it did.
        bool alive = ZVObjectHandleObject(handle) != nullptr;
        ZVObjectHandleDrop(handle);
        if (ZVEngineQuitFlag != 0)
            ZVExecAbort = false;
        if (alive && stack->opened == 0)
            stack->mode = kZVStackModeClosed;
        if (!alive)
            return true;
    }
    restore();
    return true;
}

// A plain open: no parent, no drawer side or popup placement, and no alignment.
void ZVStack::openrect(const ZVRectangle &p_rect, int32_t p_mode) { ZVStackOpenRect(this, p_rect, p_mode, nullptr, 0, 0); }
