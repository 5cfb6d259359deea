// The stack's services towards its window: the title computed from the label, the name and
// the card number, redraw marking, and the menu bar of the stack with the keyboard focus.
#include <algorithm>
#include <cmath>

#include "display/display.h"
#include "stacks/stack_window.h"
#include "foundation/foundation.h"
#include "graphics/screen_lock.h"
#include "system/settings.h"
#include "objects/object.h"
#include "script/object_services.h"
#include "script/support.h"
#include "script/utilities.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "stacks/card_change.h"
#include "stacks/card.h"
#include "stacks/card_focus.h"
#include "stacks/open_stacks.h"
#include "stacks/redraw.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_script_host.h"
#include "stacks/stack_services.h"
#include "stacks/stack_view.h"

// Keeps a stack's window in step with the stack: title, redraw marks, menu bar, cursor,
// coordinates, size, iconic state and focus. Changes to the title and redraw areas are first
// marked on the stack and its view, and take effect at a later screen update, where
// ZVStackPrepareRedraw sets a pending title and opacity. Cursor and menu bar changes are worked
// out from globals and applied at once. Size changes run from ZVStack::applyrect through
// ZVStackChangeRect to ZVStackResized, which tells the card. The coordinate functions build on one
// root transform, made of the scroll and the view.
ZVGroup *ZVMenubarGroup = nullptr;
// Only tested for null here: while it is set, a stack whose current tool is not browse shows no
// menu bar of its own.
ZVGroup *ZVDefaultMenubarGroup = nullptr;

// ---- The title ------------------------------------------------------------------------------------

namespace
{
// The number of the current card among the cards that pass the navigation filter.
uint32_t CurrentCardNumber(ZVStack *stack)
{
    uint32_t number = 0;
    ZVTheStackHost.Get().CountChildren(stack, kZVObjectTypeCard, 0, stack->curcard, number);
    return number;
}

// The cases are tried in order: group editing, an unlabelled toplevel stack, a label, a locked
// toplevel stack with several cards, then the bare name. For a stack named Demo on card 2 of 3,
// toplevel mode gives "Demo (2) *" and locked mode "Demo (2)"; with a single card they give "Demo
// *" and "Demo". A label replaces all of these, but group editing still adds its suffix to the
// label. False means that the string could not be made.
bool ComputeTitle(ZVStack *stack, ZVStringRef &r_title)
{
    ZVStringRef name = ZVNameGetString(stack->name);
    bool labelled = !ZVStringIsEmpty(stack->label);
    ZVStringRef base = labelled ? stack->label : name;
    if (stack->editing != nullptr)
    {
        ZVObject *group = reinterpret_cast<ZVObject *>(stack->editing);
        return ZVStringFormat(r_title, "%@ (%s \"%@\")", base, "background", ZVNameGetString(group->name));
    }
    // The cards form a ring, so a card that is its own successor is the only one. A stack without
    // cards counts as having one, which keeps the card number out of the title.
    bool one_card = stack->cards == nullptr || ZVDLListNext(stack->cards) == stack->cards;
    if (!labelled && stack->mode == kZVStackModeToplevel)
        return one_card ? ZVStringFormat(r_title, "%@ *", name)
                        : ZVStringFormat(r_title, "%@ (%d) *", name, int(CurrentCardNumber(stack)));
    if (labelled)
        return ZVStringCopy(stack->label, r_title);
    if (stack->mode == kZVStackModeToplevelLocked && !one_card)
        return ZVStringFormat(r_title, "%@ (%d)", name, int(CurrentCardNumber(stack)));
    return ZVStringCopy(name, r_title);
}
} // namespace

void ZVStackInvalidateTitle(ZVStack *stack)
{
    if (stack == nullptr)
        return;
    // Only the mark is set, so several changes before the next update cost one computation.
    // ZVStackPrepareRedraw looks at the mark and calls ZVStackUpdateTitle.
    stack->state |= kZVStackStateRetitle;
    ZVStackViewState *view = ZVStackGetView(stack);
    if (view != nullptr)
        view->updatepending = true;
    // The title is set on the window at the next screen update.
    ZVRedrawSetDirty();
}

void ZVStackUpdateTitle(ZVStack *stack)
{
    if (stack == nullptr)
        return;
    stack->state &= ~kZVStackStateRetitle;
    if (stack->window == nullptr || stack->name == nullptr || stack->opened == 0)
        return;
    ZVStringRef title = nullptr;
    if (!ComputeTitle(stack, title))
        return;
    // The comparison is exact, so a change of letter case alone still reaches the window. An equal
    // title is dropped here, which spares the display a needless call.
    if (stack->title != nullptr && ZVStringIsEqualTo(stack->title, title, kZVStringOptionCompareExact))
    {
        ZVValueRelease(title);
        return;
    }
    // The stack owns one reference to its title: the old one is given up and the new string's
    // reference is taken over without a further retain.
    ZVValueRelease(stack->title);
    stack->title = title;
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->SetWindowTitle(stack->window, title);
}

// ---- Redraw marking -------------------------------------------------------------------------------

namespace
{
// Redraw marks are kept only for a stack that is open, visible and has a current card; for others
// there is nothing on the screen to bring up to date.
bool Drawn(ZVStack *stack)
{
    return stack != nullptr && stack->opened > 0 && (stack->flags & kZVObjectFlagVisible) != 0 &&
           stack->curcard != nullptr;
}
void MarkView(ZVStack *stack)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    if (view != nullptr)
        view->updatepending = true;
}
} // namespace

void ZVStackDirtyRect(ZVStack *stack, const ZVRectangle &rect)
{
    // An empty rectangle is dropped before the view is marked, so it does not cause an update. The
    // rectangle is in card coordinates.
    if (Drawn(stack) && rect.width != 0 && rect.height != 0)
    {
        MarkView(stack);
        ZVTheStackRedrawMarks.Get().MarkRect(stack, rect);
    }
}

void ZVStackDirtyAll(ZVStack *stack)
{
    if (!Drawn(stack))
        return;
    MarkView(stack);
    ZVTheStackRedrawMarks.Get().MarkAll(stack);
}

void ZVStackDirtyOutsideCard(ZVStack *stack)
{
    // The card covers the whole content area on this platform; only a scrolled stack leaves a
    // strip below it.
    if (Drawn(stack) && stack->vscroll != 0)
        MarkView(stack);
}

// ---- The menu bar ---------------------------------------------------------------------------------

namespace
{
// Goes once round the ring of the stack's controls and returns the first group whose name matches
// without regard to case. The test stands at the end of the loop because the ring has no null end:
// it stops on coming back to the head. Null means no name, no controls or no match.
ZVGroup *FindGroupByName(ZVStack *stack, ZVNameRef name)
{
    ZVObject *head = stack->controls;
    if (head == nullptr || name == nullptr)
        return nullptr;
    ZVObject *node = head;
    do
    {
        if (node->gettype() == kZVObjectTypeGroup && node->name != nullptr && ZVNameIsEqualToCaseless(node->name, name))
            return reinterpret_cast<ZVGroup *>(node);
        node = ZVDLListNext(node);
    } while (node != head);
    return nullptr;
}
} // namespace

void ZVStackUpdateMenubar(ZVStack *stack)
{
    // The menu bar is shared, so only the stack with the keyboard focus may set it, and not while
    // menus are locked.
    if (stack == nullptr || stack->window == nullptr || (stack->state & kZVStackStateFocused) == 0 || ZVLockMenus)
        return;
    // Editing menus hides the menu bar only in modes below kZVStackModePulldown, palettes
    // excepted.
    bool editing_menus = (stack->state & kZVStackStateEditMenus) != 0 && stack->mode < kZVStackModePulldown &&
                         stack->mode != kZVStackModePalette;
    bool tool_hides = ZVTheStackHost.Get().GetCurrentTool(stack) != kZVToolBrowse && ZVDefaultMenubarGroup != nullptr;
    // A name that matches no group ends the same way as these cases, with a null ZVMenubarGroup,
    // since FindGroupByName returns null.
    if (ZVNameIsEmpty(stack->menubar) || editing_menus || tool_hides)
        ZVMenubarGroup = nullptr;
    else
        ZVMenubarGroup = FindGroupByName(stack, stack->menubar);
    ZVTheDisplayHost.Get().UpdateMenubar(false);
}

// ---- Tool and cursor ------------------------------------------------------------------------------

ZVCursor *ZVBuiltinCursors[kZVBuiltinCursorCount] = {};
// Takes the place of the arrow cursor when set; the text cursor and the tool cursors are not
// affected.
ZVCursor *ZVScriptDefaultCursor = nullptr;
// Shown when the cursor is locked and ZVScriptCursor is a number beyond the built-in table.
ZVCursor *ZVScriptImageCursor = nullptr;
// Counts the holds on the text cursor. While it is above zero, the browse tool shows the text
// cursor instead of the arrow.
uint16_t ZVTextCursorHold = 0;

namespace
{
// The built-in cursor of each tool (browse is worked out apart).
struct ToolCursor
{
    uint32_t tool;
    // Index into ZVBuiltinCursors.
    uint32_t cursor;
};
const ToolCursor kToolCursors[] = {
    {kZVToolBrush, 2},  {kZVToolBucket, 5},  {kZVToolDropper, 12}, {kZVToolEraser, 4},
    {kZVToolHelp, 15},  {kZVToolPencil, 11}, {kZVToolPointer, 1},  {kZVToolSpray, 3},
};
// Used for a tool that is neither browse nor listed in the table above.
constexpr uint32_t kCursorOtherTools = 13;
constexpr uint32_t kCursorText = 9;
constexpr uint32_t kCursorArrow = 8;
// The busy cursor's number.
constexpr uint32_t kCursorBusy = 6;

// Null for a number past the table, and also for a slot that has not been filled: the slots start
// as null until ZVStackTakeBuiltinCursors sets them.
ZVCursor *Builtin(uint32_t number) { return number < kZVBuiltinCursorCount ? ZVBuiltinCursors[number] : nullptr; }

// The help tool holds for every stack, even a null one, so it is tested first. Any other tool
// works only in toplevel mode; elsewhere the stack behaves as under browse. The pointer also falls
// back to browse on a stack that cannot be selected, and a tool of 0 counts as browse.
uint32_t CurrentTool(ZVStack *stack)
{
    if (ZVTool == kZVToolHelp)
        return kZVToolHelp;
    if (stack == nullptr || stack->mode != kZVStackModeToplevel)
        return kZVToolBrowse;
    if (ZVTool == kZVToolPointer && (stack->moreflags & kZVObjectMoreFlagCantSelect) != 0)
        return kZVToolBrowse;
    return ZVTool != 0 ? ZVTool : uint32_t(kZVToolBrowse);
}

} // namespace

uint32_t ZVStackScriptHost::GetCurrentTool(ZVStack *stack) { return CurrentTool(stack); }
void ZVStackScriptHost::UpdateCursor(ZVStack *stack, bool force) { ZVStackSetCursor(stack, nullptr, force); }

// With the pencil chosen, a toplevel stack gets number 11, while a palette is treated as browsing
// and gets 8, or 9 while the text cursor is held.
uint32_t ZVStackGetToolCursorNumber(ZVStack *stack)
{
    uint32_t tool = CurrentTool(stack);
    if (tool == kZVToolBrowse)
        return ZVTextCursorHold != 0 ? kCursorText : kCursorArrow;
    for (const ToolCursor &entry : kToolCursors)
        if (entry.tool == tool)
            return entry.cursor;
    return kCursorOtherTools;
}

ZVCursor *ZVStackGetToolCursor(ZVStack *stack)
{
    uint32_t number = ZVStackGetToolCursorNumber(stack);
    // The script's default is applied by number, so it does not displace the text cursor or a
    // tool's cursor.
    if (number == kCursorArrow && ZVScriptDefaultCursor != nullptr)
        return ZVScriptDefaultCursor;
    return Builtin(number);
}

void ZVStackSetCursor(ZVStack *stack, ZVCursor *cursor, bool force)
{
    if (stack == nullptr || stack->window == nullptr)
        return;
    ZVCursor *shown = cursor != nullptr ? cursor : ZVStackGetToolCursor(stack);
    // A locked script cursor comes first, then the busy cursor, then the cursor passed in, and
    // last the tool's own. A lock with ZVScriptCursor at 0 names no cursor, so the busy cursor can
    // still show.
    if (ZVLockCursor && ZVScriptCursor != 0)
        shown = ZVScriptCursor >= kZVBuiltinCursorCount ? ZVScriptImageCursor : Builtin(ZVScriptCursor);
    else if (ZVBusyCursor)
        shown = Builtin(kCursorBusy);
    // An unchanged cursor is not sent again unless forced, which is for when the window may not be
    // showing what the stack has recorded.
    if (shown == stack->cursor && !force)
        return;
    stack->cursor = shown;
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->SetCursor(stack->window, shown);
}

void ZVStackIncrementCursorHold(ZVStack *stack)
{
    if (stack == nullptr || stack->opened == 0)
        return;
    // Holds nest: two increments need two decrements before the arrow returns. The count stops at
    // its maximum, since wrapping to 0 would drop the text cursor while it is still held.
    if (ZVTextCursorHold < UINT16_MAX)
        ZVTextCursorHold++;
    ZVStackSetCursor(stack, nullptr, false);
}

void ZVStackDecrementCursorHold(ZVStack *stack)
{
    if (stack == nullptr || stack->opened == 0)
        return;
    // A decrement without a matching increment is ignored; below zero the unsigned count would
    // wrap to 65535 and the text cursor would stay.
    if (ZVTextCursorHold > 0)
        ZVTextCursorHold--;
    ZVStackSetCursor(stack, nullptr, false);
}

void ZVStackHideCursor(ZVStack *stack)
{
    if (stack == nullptr || stack != ZVMouseStack || stack->window == nullptr)
        return;
    // Kind 0 is no cursor at all.
    static ZVCursor none = {0, nullptr};
    // The blank cursor is static, so this pointer stays valid after the return. It differs from
    // the other cursors' addresses, so the next ZVStackSetCursor with a real cursor sees a change
    // and shows it without being forced.
    stack->cursor = &none;
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->SetCursor(stack->window, &none);
}

void ZVStackForgetCursor(ZVStack *stack)
{
    if (stack == nullptr || stack->cursor == nullptr)
        return;
    // Only a built-in cursor is forgotten. The blank cursor or a script's image cursor stays
    // recorded, as replacing the built-in table does not affect it.
    for (ZVCursor *cursor : ZVBuiltinCursors)
        if (cursor != nullptr && cursor == stack->cursor)
            stack->cursor = nullptr;
}

void ZVStackTakeBuiltinCursors(ZVCursor *const *cursors, uint32_t count)
{
    // This must come before the table is refilled: ZVStackForgetCursor recognises the old cursors
    // by comparing with the table. Afterwards no open stack records an old built-in cursor.
    for (ZVStack *stack : ZVOpenStacks.entries)
        ZVStackForgetCursor(stack);
    for (uint32_t i = 0; i < kZVBuiltinCursorCount; i++)
    {
        // A missing array or a short one leaves the remaining slots null, so no old pointer
        // survives in the table.
        ZVCursor *made = cursors != nullptr && i < count ? cursors[i] : nullptr;
        // A script default that was built-in number i moves to the new cursor with the same
        // number. The comparison needs the old entry, so it comes before the slot is overwritten.
        if (ZVScriptDefaultCursor != nullptr && ZVScriptDefaultCursor == ZVBuiltinCursors[i])
            ZVScriptDefaultCursor = made;
        ZVBuiltinCursors[i] = made;
    }
}

// ---- Coordinates ----------------------------------------------------------------------------------

uint32_t ZVPointPack(int32_t x, int32_t y) { return uint32_t(uint16_t(int16_t(x))) | uint32_t(uint16_t(int16_t(y))) << 16; }

// The casts through int16_t bring the sign back. The point -5, 3 packs to 0x0003fffb; the low
// half, 0xfffb, reads as -5 again and the high half as 3. Each coordinate must fit in 16 signed
// bits to survive the trip.
void ZVPointUnpack(uint32_t packed, int16_t &r_x, int16_t &r_y)
{
    r_x = int16_t(uint16_t(packed & 0xffff));
    r_y = int16_t(uint16_t(packed >> 16));
}

namespace
{
ZVAffineTransform ScrollTransform(ZVStack *stack) { return {1, 0, 0, 1, 0, -float(stack->vscroll)}; }

// Without a view the identity stands in, so card and window coordinates then differ only by the
// scroll.
ZVAffineTransform ViewTransform(ZVStack *stack)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    return view != nullptr ? view->transform : ZVAffineTransform{1, 0, 0, 1, 0, 0};
}

// Maps a packed point through the transform, rounding to the nearest integer.
uint32_t MapRounded(uint32_t packed, const ZVAffineTransform &t)
{
    int16_t x, y;
    ZVPointUnpack(packed, x, y);
    // The result is worked out in double and rounded once at the end; std::lround takes halves
    // away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    double mx = t.a * x + t.c * y + t.tx, my = t.b * x + t.d * y + t.ty;
    return ZVPointPack(int32_t(std::lround(mx)), int32_t(std::lround(my)));
}

// Maps through the transform, truncating toward zero.
uint32_t MapTruncated(uint32_t packed, const ZVAffineTransform &t)
{
    int16_t x, y;
    ZVPointUnpack(packed, x, y);
    ZVPoint mapped = ZVStackViewMapPoint({x, y}, t);
    return ZVPointPack(mapped.x, mapped.y);
}

// Card coordinates to the screen: the root transform, then the window's place on the screen.
ZVAffineTransform CardToScreen(ZVStack *stack)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    // The view's own record of the window is preferred; the stack's rectangle serves only when
    // there is no view.
    ZVRectangle window = view != nullptr ? view->windowrect : stack->rect;
    return ZVAffineTransformConcat(ZVStackGetRootTransform(stack),
                                   ZVAffineTransform{1, 0, 0, 1, float(window.x), float(window.y)});
}
} // namespace

ZVAffineTransform ZVStackGetRootTransform(ZVStack *stack)
{
    return ZVAffineTransformConcat(ScrollTransform(stack), ViewTransform(stack));
}

ZVAffineTransform ZVStackGetDeviceTransform(ZVStack *stack)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    float scale = view != nullptr ? view->pixelscale : 1.0f;
    // Adds the pixel scale after the root transform, so results are in device pixels where the
    // root transform gives window coordinates.
    return ZVAffineTransformConcat(ZVStackGetRootTransform(stack), ZVAffineTransform{scale, 0, 0, scale, 0, 0});
}

float ZVStackGetDeviceScale(ZVStack *stack)
{
    ZVAffineTransform t = ZVStackGetDeviceTransform(stack);
    // The larger of the two axis scales, taken without sign so that a mirrored axis still gives a
    // positive scale.
    return std::max(std::fabs(t.a), std::fabs(t.d));
}

uint32_t ZVStackWindowToCardLoc(ZVStack *stack, uint32_t packed)
{
    return MapRounded(packed, ZVAffineTransformInvert(ZVStackGetRootTransform(stack)));
}

uint32_t ZVStackCardToWindowLoc(ZVStack *stack, uint32_t packed) { return MapRounded(packed, ZVStackGetRootTransform(stack)); }

void ZVStackMapPointToStack(ZVStack *stack, ZVStack *other, uint32_t &x_packed)
{
    if (stack == nullptr || other == nullptr)
        return;
    // Goes by way of the screen, the one space both stacks share, and then back through the other
    // stack's inverse. The point is replaced in place, and is left as it was if either stack is
    // null.
    uint32_t screen = MapTruncated(x_packed, CardToScreen(stack));
    x_packed = MapTruncated(screen, ZVAffineTransformInvert(CardToScreen(other)));
}

ZVRectangle ZVStackGetCardArea(ZVStack *stack)
{
    ZVRectangle area = {0, 0, stack->rect.width, stack->rect.height};
    area = ZVRectangleMapThroughTransform(area, ScrollTransform(stack));
    // The scroll moved the top up, so the height grows by as much to keep the bottom at the
    // window's edge. A height of 400 with vscroll 20 gives an area from -20 to 400, 420 high. The
    // sum is made in 32 bits and capped, as the height field holds 16.
    area.height = uint16_t(std::min<int32_t>(65535, int32_t(area.height) + std::max(0, stack->vscroll)));
    return area;
}

// ---- Following the window ------------------------------------------------------------------------

uint32_t ZVStackGeometryApplying = 0;

void ZVStackResized(ZVStack *stack, uint16_t old_width, uint16_t old_height)
{
    if (stack == nullptr || stack->curcard == nullptr)
        return;
    bool resized = stack->rect.width != old_width || stack->rect.height != old_height;
    // What the handler changes is held back until the unlock, so it appears together with the
    // resized card.
    ZVRedrawLockScreen();
    if (resized)
    {
        // The card is drawn again only where the window grew: what the handler changes marks
        // itself. It grows from the window it was shown in, whatever size it kept from before.
        ZVCardSetSize(stack->curcard, old_width, old_height);
        ZVCardRedrawResized(stack->curcard, stack->rect.width, stack->rect.height);
        stack->relayoutpending = 1;
        // The new height includes the scrolled part: a window 400 high with vscroll 20 reports
        // 420.
        const double numbers[4] = {double(stack->rect.width), double(stack->rect.height) + stack->vscroll,
                                   double(old_width), double(old_height)};
        ZVStackSendMessageWithNumbers(stack->curcard, "resizeStack", numbers, 4);
    }
    ZVRedrawUnlockScreen();
    // Unchanged, or fitted to the screen (where a new size scales everything), all is drawn.
    if (!resized || ZVStackIsFullscreen(stack))
        ZVStackDirtyAll(stack);
}

void ZVStackSyncRectFromWindow(ZVStack *stack, bool send)
{
    // Left alone while the screen is locked, when the stack's rectangle may be ahead of its
    // window, or while ZVStackGeometryApplying is raised; reading the window back then could
    // overwrite the newer rectangle.
    if (stack == nullptr || ZVRedrawIsScreenLocked() || ZVStackGeometryApplying != 0)
        return;
    if (stack->opened == 0 || stack->window == nullptr)
        return;
    // The view reads the window back and tells the card.
    ZVStackViewUpdateWindow(stack, send);
    ZVStackForEachAttached(stack, [](ZVStack *attached, void *) {
        ZVStackApplyWindowGeometry(attached);
        return true;
    }, nullptr);
}

void ZVStackChangeRect(ZVStack *stack, const ZVRectangle &rect)
{
    if (stack == nullptr)
        return;
    // The old rectangle is copied before stack->rect is overwritten, because ZVStackResized at the
    // end needs the old size to compare with.
    ZVRectangle before = stack->rect;
    ZVRectangle next = rect;
    if (next.x != before.x || next.y != before.y)
        stack->state |= kZVStackStateWindowMoved;
    stack->menuscroll = 0;
    stack->menuheight = 0;
    if (stack->opened > 0 && stack->window != nullptr)
    {
        // An open menu keeps its place and only changes size. Its least and greatest heights are
        // both set to the new one, so ZVStackClampSize then allows no other height.
        if (stack->mode == kZVStackModePulldown || stack->mode == kZVStackModeOption)
        {
            next.x = before.x;
            next.y = before.y;
            stack->menuheight = next.height;
            stack->minheight = stack->maxheight = next.height;
        }
        stack->rect = next;
        stack->oldrect = next;
        // Under a script's screen lock the window follows at the update after the unlock.
        if (ZVRedrawIsScreenLocked())
        {
            // The stack already has its new rectangle here; only the window lags behind until this
            // mark is acted on.
            stack->state |= kZVStackStateNeedsGeometry;
            ZVRedrawSetDirty();
        }
        else
            ZVStackApplyWindowGeometry(stack);
    }
    else
    {
        stack->rect = next;
        stack->oldrect = next;
        // With no open window to move, the view keeps the rectangle as the requested one.
        ZVStackViewSetRequestedRect(stack, next);
    }
    if (stack->curcard != nullptr)
        ZVStackResized(stack, before.width, before.height);
}

// An open stack's window follows a new rectangle. A closed stack only keeps it, as does one
// that is opening and not yet shown (in preOpenStack): the open places the window there, and
// the stack is not resized as far as its scripts are concerned; the card that shows (or will)
// takes the new content size all the same.
void ZVStack::applyrect(const ZVRectangle &r)
{
    if (opened == 0 || ((state & kZVStackStateOpening) != 0 && !ZVStackWindowIsShown(this)))
    {
        rect = r;
        // Before a current card is set, the first card is sized in its place.
        ZVCard *card = curcard != nullptr ? curcard : cards;
        if (card != nullptr)
            ZVCardSetSize(card, r.width, r.height);
    }
    else
        ZVStackChangeRect(this, r);
}

void ZVStackClampSize(ZVStack *stack, uint16_t &x_width, uint16_t &x_height)
{
    // The upper bound is raised to the lower one when they are crossed, as std::clamp requires
    // ordered bounds. With a minimum of 200 and a maximum of 100, a width of 150 becomes 200.
    x_width = std::clamp(x_width, stack->minwidth, std::max(stack->minwidth, stack->maxwidth));
    x_height = std::clamp(x_height, stack->minheight, std::max(stack->minheight, stack->maxheight));
}

// ---- Iconifying ----------------------------------------------------------------------------------

bool ZVStackIsIconic(ZVStack *stack) { return stack != nullptr && (stack->state & kZVStackStateIconic) != 0; }

int32_t ZVStackGetWindowMode(ZVStack *stack)
{
    if (stack == nullptr || stack->opened == 0)
        return kZVStackModeClosed;
    // Iconic hides the stack's real mode, but a closed stack has already been answered as closed,
    // whatever its iconic bit says.
    return ZVStackIsIconic(stack) ? int32_t(kZVStackModeIconic) : stack->mode;
}

void ZVStackIconify(ZVStack *stack)
{
    if (stack == nullptr || ZVStackIsIconic(stack))
        return;
    ZVIconifiedStackCount++;
    // The bit is set before the display is asked, so that the window client's Iconify finds
    // nothing left to change if the event comes back.
    stack->state |= kZVStackStateIconic;
    ZVStacklistRestack(ZVOpenStacks, stack);
    if (stack->window != nullptr && ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->IconifyWindow(stack->window);
    ZVStackSendMessage(stack->curcard, "iconifyStack");
}

void ZVStackUniconify(ZVStack *stack)
{
    if (!ZVStackIsIconic(stack))
        return;
    if (ZVIconifiedStackCount > 0)
        ZVIconifiedStackCount--;
    stack->state &= ~kZVStackStateIconic;
    ZVStacklistRestack(ZVOpenStacks, stack);
    ZVStackSendMessage(stack->curcard, "uniconifyStack");
    ZVStackDirtyAll(stack);
    // Forced, because the recorded cursor may equal the wanted one although the restored window
    // does not show it.
    ZVStackSetCursor(stack, nullptr, true);
    ZVStackInvalidateTitle(stack);
    // Sets the title now instead of waiting for the next update; the view stays marked for that
    // update.
    ZVStackUpdateTitle(stack);
}

// ---- Focus and showing ---------------------------------------------------------------------------

void ZVStackSetKeyboardFocus(ZVStack *stack, ZVObject *object)
{
    if (stack == nullptr || stack->opened == 0)
        return;
    // Decides only about the window. A stack that is hidden, iconic, closing or under the busy
    // cursor does not ask the display for the input focus, but its card still moves its own focus
    // to the object.
    bool can_take = (stack->flags & kZVObjectFlagVisible) != 0 && !ZVStackIsIconic(stack) &&
                    (stack->state & kZVStackStateClosing) == 0 && !ZVBusyCursor;
    if (can_take && stack->window != nullptr && ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->SetInputFocus(stack->window);
    ZVCardFocusControl(stack->curcard, object);
}

void ZVStackPrepareRedraw(ZVStack *stack)
{
    if (stack == nullptr)
        return;
    stack->snapshot = nullptr;
    if ((stack->state & kZVStackStateRetitle) != 0)
        ZVStackUpdateTitle(stack);
    if (stack->window != nullptr && stack->blendlevel != stack->oldblendlevel)
    {
        // Recorded first, so each change of the level is passed on once.
        stack->oldblendlevel = stack->blendlevel;
        // Turns a percentage into a byte: 50 gives 50 * 255 / 100 = 127, and 100 or more gives
        // 255.
        ZVStackSetOpacity(stack, uint8_t(uint32_t(std::min<uint8_t>(stack->blendlevel, 100)) * 255 / 100));
    }
}

void ZVStackShowWindow(ZVStack *stack)
{
    if (stack == nullptr || stack->window == nullptr || ZVDisplayCurrent == nullptr)
        return;
    ZVDisplayCurrent->OpenWindow(stack->window, stack->mode >= kZVStackModePulldown);
}

void ZVStackSendMouseEnter(ZVStack *stack)
{
    if (stack == nullptr || stack->curcard == nullptr)
        return;
    // Forced: a cursor chosen before the window was on the screen may not show on it yet.
    ZVStackSetCursor(stack, nullptr, true);
    // Sent after the cursor is set, so a cursor chosen by the handler is not overwritten by this
    // call.
    ZVStackSendMessage(stack->curcard, "mouseEnter");
}
