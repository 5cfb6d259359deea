// Stack windows. The kinds follow the modes: top-level stacks are normal windows; modeless
// stacks dialogs; palettes and drawers utility windows; modal stacks and sheets modal dialogs;
// menus, option menus and combo lists unmanaged popups above everything. A decorations word
// with none of title, menu, minimize or maximize makes a borderless window that stays out of
// the task bar, as does a per-pixel window shape.
#include "stacks/stack_window.h"

#include "display/display_gtk.h"
#include "foundation/foundation.h"
#include "stacks/redraw.h"
#include "objects/object_handle.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"
#include "stacks/stack_view.h"

namespace
{
// Creates, shows, sizes, hands over and destroys the windows of stacks. ZVStackCreateWindow
// derives a style and an owner from the stack, makes the platform window, wraps it in a display
// record and links both ways: the stack holds the record, and the window's owner data points back
// to the stack. Rectangles are logical on the stack's side and are converted by the display on
// their way to the platform. The window observer hears of a window once it is set up, and again
// before the stack loses it. ZVStackReplaceStackWindow moves a live window, with the state that
// belongs to it, from one stack to another.
ZVGtkDisplay *WindowDisplay()
{
    // Only the window display makes windows; of the displays it alone answers feature 0 (the
    // window system is there).
    ZVDisplay *display = ZVDisplayCurrent;
    // The feature test has to come first, because static_cast checks nothing at run time.
    return display != nullptr && display->HasFeature(0) ? static_cast<ZVGtkDisplay *>(display) : nullptr;
}

ZVPlatformRect ToPlatform(const ZVRectangle &rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// The title as UTF-8: the title when set, else the label, else the name (until the open
// computes the title).
char *TitleOf(ZVStack *stack)
{
    // An empty label falls through to the name, while a title that is set is used even when empty.
    ZVStringRef text = stack->title != nullptr                                      ? stack->title
                       : stack->label != nullptr && !ZVStringIsEmpty(stack->label) ? stack->label
                       : stack->name != nullptr                                     ? ZVNameGetString(stack->name)
                                                                                    : nullptr;
    char *utf8 = nullptr;
    if (text == nullptr || !ZVStringConvertToUTF8String(text, utf8))
        return nullptr;
    // The caller frees this with ZVMemoryDeallocate; null means there was no text or it could not
    // be converted.
    return utf8;
}
} // namespace

// Built in layers where a later step overrides an earlier one: the decorations give the buttons,
// the mode gives the kind, and then come the popup, frame, shape, system window and task bar
// rules. Changing their order changes the result.
void ZVStackGetWindowStyle(ZVStack *stack, ZVPlatformWindowStyle &r_style)
{
    r_style = {};
    bool decorations_set = (stack->flags & kZVStackFlagDecorations) != 0;
    bool resizable = (stack->flags & kZVStackFlagResizable) != 0;
    uint16_t decorations = stack->decorations;
    const uint16_t kFrame = kZVStackDecorationTitle | kZVStackDecorationMenu | kZVStackDecorationMinimize |
                            kZVStackDecorationMaximize;
    // Without the decorations flag the word is ignored and the window gets the full set. With the
    // word 0x11 (title and close) it has a title and can be closed, but neither minimized nor
    // maximized.
    bool has_title = !decorations_set || (decorations & kZVStackDecorationTitle) != 0;
    r_style.resizable = resizable;
    r_style.decorated = has_title;
    r_style.minimizable = !decorations_set || (decorations & kZVStackDecorationMinimize) != 0;
    r_style.maximizable = resizable && (!decorations_set || (decorations & kZVStackDecorationMaximize) != 0);
    r_style.closable = !decorations_set || (decorations & (kZVStackDecorationClose | kZVStackDecorationShape)) != 0;
    switch (stack->mode)
    {
    case kZVStackModeToplevel:
    case kZVStackModeToplevelLocked:
    case kZVStackModeIconic:
        r_style.kind = ZVPlatformWindowKind::kNormal;
        break;
    case kZVStackModeModeless:
        r_style.kind = ZVPlatformWindowKind::kDialog;
        r_style.skip_taskbar = true;
        r_style.maximizable = false;
        break;
    case kZVStackModePalette:
    case kZVStackModeDrawer:
        r_style.kind = ZVPlatformWindowKind::kUtility;
        r_style.skip_taskbar = true;
        r_style.minimizable = r_style.maximizable = false;
        break;
    case kZVStackModeModal:
    case kZVStackModeSheet:
        r_style.kind = ZVPlatformWindowKind::kDialog;
        r_style.modal = true;
        // An untitled modal is not kept out of the task bar here; the frame test below does that
        // when the menu, minimize and maximize bits are missing too.
        r_style.skip_taskbar = has_title;
        r_style.minimizable = r_style.maximizable = false;
        break;
    case kZVStackModePulldown:
    case kZVStackModeOption:
        r_style.kind = ZVPlatformWindowKind::kDropdownMenu;
        break;
    case kZVStackModeCombo:
        r_style.kind = ZVPlatformWindowKind::kCombo;
        break;
    default:
        r_style.kind = ZVPlatformWindowKind::kPopupMenu;
        break;
    }
    // Relies on the numeric order of the modes: one added after pulldown becomes a bare window
    // above the others unless it is excepted here, as iconic and drawer are.
    if (stack->mode >= kZVStackModePulldown && stack->mode != kZVStackModeIconic && stack->mode != kZVStackModeDrawer)
    {
        r_style.decorated = false;
        r_style.keep_above = true;
        r_style.skip_taskbar = true;
    }
    // Close is not a frame bit, so the word 0x10 alone gives a borderless window that can still be
    // closed.
    if (decorations_set && (decorations & kFrame) == 0)
    {
        r_style.decorated = false;
        r_style.skip_taskbar = true;
    }
    if (stack->windowshapeid != 0)
        r_style.decorated = false;
    if (decorations_set && (decorations & kZVStackDecorationSystemWindow) != 0)
        r_style.keep_above = true;
    // Stands after the other task bar rules so that it wins over them: the word 0x400 alone gives
    // a borderless window that does appear in the task bar.
    if (decorations_set && (decorations & kZVStackDecorationForceTaskbar) != 0)
        r_style.skip_taskbar = false;
    // The window system places the window only until the stack has been moved once; after that its
    // own position counts.
    r_style.system_placed = (stack->flags & kZVStackFlagWMPlace) != 0 && (stack->state & kZVStackStateWindowMoved) == 0;
}

ZVStack *ZVStackGetWindowOwner(ZVStack *stack)
{
    switch (stack->mode)
    {
    case kZVStackModeModeless:
    case kZVStackModePalette:
    case kZVStackModeModal:
    case kZVStackModeSheet:
    case kZVStackModeDrawer:
        break;
    default:
        return nullptr;
    }
    if ((stack->mode == kZVStackModeSheet || stack->mode == kZVStackModeDrawer) && stack->parentwindow != nullptr)
    {
        // The parent is kept as a handle, which yields no object once the parent is gone; the
        // choice then falls to the default stack.
        ZVObject *parent = ZVObjectHandleObject(stack->parentwindow);
        if (parent != nullptr && parent->gettype() == kZVObjectTypeStack && parent != stack)
            return static_cast<ZVStack *>(parent);
    }
    // The default stack itself falls back to the top stack. When that is the same stack there is
    // no owner, so a stack never owns itself.
    ZVStack *owner = stack != ZVDefaultStack ? ZVDefaultStack : ZVTopStack;
    return owner != stack ? owner : nullptr;
}

ZVWired<ZVStackWindowObserver> ZVTheStackWindowObserver("the stack window observer");

bool ZVStackCreateWindow(ZVStack *stack)
{
    ZVGtkDisplay *display = WindowDisplay();
    if (display == nullptr || stack == nullptr)
        return false;
    // An existing window counts as success, so the call can be repeated without making a second
    // one.
    if (stack->window != nullptr)
        return true;
    ZVPlatformWindowStyle style;
    ZVStackGetWindowStyle(stack, style);
    ZVStack *owner = ZVStackGetWindowOwner(stack);
    char *title = TitleOf(stack);
    ZVPlatformWindow *window =
        ZVPlatformWindowCreate(style, title, ToPlatform(display->LogicalToScreenRect(stack->rect)),
                               owner != nullptr ? ZVDisplayPlatformWindow(owner->window) : nullptr);
    ZVMemoryDeallocate(title);
    if (window == nullptr)
        return false;
    stack->window = ZVDisplayMakeWindow(window);
    if (stack->window == nullptr)
    {
        // The display record was not made, so the stack never took hold of the platform window and
        // it has to be destroyed here.
        ZVPlatformWindowDestroy(window);
        return false;
    }
    // The link back that ZVStackFindByWindow reads.
    ZVPlatformWindowSetOwnerData(window, stack);
    ZVDisplayRegisterDropTarget(stack->window);
    // Works from the stack's window field, so it can only come after that is set.
    ZVStackApplySizeLimits(stack);
    // A blend level of 100 is fully opaque and needs no call; 50 becomes 127 of 255. A stack with
    // a window shape is left out.
    if (stack->windowshapeid == 0 && stack->blendlevel != 100)
        ZVStackSetOpacity(stack, uint8_t(stack->blendlevel * 255 / 100));
    // Told last, so that an observer putting child windows into it finds the window and its limits
    // in place.
    ZVTheStackWindowObserver.Get().StackWindowChanged(stack, true);
    return true;
}

void ZVStackDestroyWindow(ZVStack *stack)
{
    if (stack == nullptr || stack->window == nullptr)
        return;
    // Told while the window still exists, so that child windows can be dealt with before their
    // parent goes.
    ZVTheStackWindowObserver.Get().StackWindowChanged(stack, false);
    ZVRedrawStackForget(stack);
    ZVDisplayDestroyWindow(stack->window);
    stack->window = nullptr;
}

void ZVStackOpenWindow(ZVStack *stack, bool without_activation)
{
    if (stack == nullptr)
        return;
    // Has to be read before the window is opened, since afterwards it no longer tells a first show
    // from a repeated one.
    bool showing = stack->window != nullptr && !ZVStackWindowIsShown(stack);
    ZVDisplayOpenWindow(stack->window, without_activation);
    // A window that has just shown gets the card's pixels at once, before the window system's
    // first expose is drawn: it shows the card rather than a blank window that the card replaces
    // a frame later. The card is drawn after the show, as a player's movie window moves into a
    // stack window that is on the screen. Under a screen lock the card waits for the unlock, as
    // every other update does.
    if (showing && !ZVRedrawIsScreenLocked())
    {
        ZVStackDirtyAll(stack);
        ZVStackPrepareRedraw(stack);
        ZVStackUpdateWindow(stack);
    }
}

ZVRectangle ZVStackGetWindowRect(ZVStack *stack)
{
    ZVRectangle rect = stack->rect;
    // On failure the stack's own rectangle is returned, not the local copy that the query may have
    // touched.
    if (stack->window == nullptr || !ZVDisplayGetWindowGeometry(stack->window, rect))
        return stack->rect;
    return rect;
}

ZVRectangle ZVStackSetWindowGeometry(ZVStack *stack, const ZVRectangle &rect)
{
    // Only the window display's windows have a geometry to set.
    ZVGtkDisplay *display = WindowDisplay();
    ZVPlatformWindow *window = display != nullptr ? ZVDisplayPlatformWindow(stack->window) : nullptr;
    if (window == nullptr)
        return rect;
    ZVRectangle now = ZVStackGetWindowRect(stack);
    // An equal rectangle sends no request to the window system.
    if (now.x != rect.x || now.y != rect.y || now.width != rect.width || now.height != rect.height)
        ZVPlatformWindowSetRect(window, ToPlatform(display->LogicalToScreenRect(rect)));
    // Read back instead of echoing the request, because a window system may place or size a window
    // differently.
    return ZVStackGetWindowRect(stack);
}

bool ZVStackWindowIsShown(ZVStack *stack)
{
    return stack != nullptr && ZVPlatformWindowIsVisible(ZVDisplayPlatformWindow(stack->window));
}

void ZVStackApplyWindowGeometry(ZVStack *stack)
{
    if (stack == nullptr)
        return;
    stack->state &= ~kZVStackStateNeedsGeometry;
    // A counter, not a flag, so that nested calls stay balanced and only the outermost one ends
    // the hold.
    ZVStackGeometryApplying++;
    ZVStackSetWindowGeometry(stack, stack->rect);
    ZVStackGeometryApplying--;
}

void ZVStackApplySizeLimits(ZVStack *stack)
{
    ZVGtkDisplay *display = WindowDisplay();
    ZVPlatformWindow *window = ZVDisplayPlatformWindow(stack->window);
    // A stack that is not resizable gets no limits from here.
    if (display == nullptr || window == nullptr || (stack->flags & kZVStackFlagResizable) == 0)
        return;
    auto device = [display](uint16_t size) {
        // Limits are given in screen units and capped: 20000 at scale 2 would be 40000 and becomes
        // 32767. Fractions are dropped, so 101 at scale 1.5 gives 151.
        double scaled = size * display->scale;
        return int32_t(scaled > 32767 ? 32767 : scaled);
    };
    ZVPlatformWindowSetSizeLimits(window, device(stack->minwidth), device(stack->minheight), device(stack->maxwidth),
                                  device(stack->maxheight));
}

void ZVStackSetOpacity(ZVStack *stack, uint8_t alpha)
{
    ZVPlatformWindowSetOpacity(ZVDisplayPlatformWindow(stack->window), alpha / 255.0);
}

ZVStack *ZVStackFindByWindow(ZVWindowRef window)
{
    // The cast is unchecked, so nothing but a ZVStack may be stored as a window's owner data.
    return static_cast<ZVStack *>(ZVPlatformWindowGetOwnerData(ZVDisplayPlatformWindow(window)));
}

namespace
{
// The close messages of the stack's current card; false when one failed or the card went.
bool SendCloseMessages(ZVStack *stack)
{
    ZVCard *card = stack->curcard;
    if (card == nullptr)
        return true;
    // Checked after each step, as a handler may change the current card; the chain below then
    // stops and sends nothing more. Only an error status counts as failure, so a message that no
    // handler takes does not stop it.
    auto still = [&]() { return stack->curcard == card; };
    ZVCardCloseGroups(card);
    return still() && ZVStackSendMessage(card, "closeCard") != kZVExecStatusError && still() &&
           ZVCardCloseBackgrounds(card, nullptr) && still() &&
           ZVStackSendMessage(card, "closeStack") != kZVExecStatusError && still();
}
} // namespace

bool ZVStackReplaceStackWindow(ZVStack *stack, ZVStack *other)
{
    if (stack == nullptr || other == nullptr || stack == other)
        return false;
    // Handles are taken before any message is sent, because a raw pointer cannot tell whether a
    // handler deleted its stack.
    ZVObjectHandle *mine = ZVObjectHandleAcquire(stack);
    ZVObjectHandle *theirs = ZVObjectHandleAcquire(other);
    ZVWindowRef window = other->window;
    bool closed = SendCloseMessages(other);
    // A handler may have deleted either stack or taken the window away meanwhile.
    bool alive = ZVObjectHandleObject(mine) != nullptr && ZVObjectHandleObject(theirs) != nullptr;
    // Dropped before the test below, so that the early return leaks neither handle.
    ZVObjectHandleDrop(mine);
    ZVObjectHandleDrop(theirs);
    // The test for life must precede the reads of the other stack, which would otherwise touch a
    // deleted object. Past this point nothing returns false, so the handover is not left half
    // done.
    if (!closed || !alive || other->window != window || other->opened == 0)
        return false;

    // A window marked foreign is only let go of, not destroyed.
    if ((stack->state & kZVStackStateForeign) == 0)
        ZVStackDestroyWindow(stack);
    stack->window = nullptr;
    // The observer hears that the other stack loses the window while the pointer is still in
    // place; it hears of the new holder at the end, when the state has settled.
    if (window != nullptr)
        ZVTheStackWindowObserver.Get().StackWindowChanged(other, false);
    ZVRedrawStackForget(other);
    other->window = nullptr;
    stack->window = window;
    if (window != nullptr)
        ZVDisplayGiveWindow(window, stack);
    // The foreign mark belongs to the window, so it travels with it and is cleared on the stack
    // left behind.
    stack->state = (stack->state & ~kZVStackStateForeign) | (other->state & kZVStackStateForeign);
    other->state &= ~kZVStackStateForeign;

    const uint32_t kTaken = uint32_t(kZVStackFlagStyleMask) | uint32_t(kZVObjectFlagVisible) | uint32_t(kZVStackFlagDecorations);
    // Only the masked bits come from the other stack; the rest of this stack's flags stay.
    stack->flags = (stack->flags & ~kTaken) | (other->flags & kTaken);
    stack->iconid = other->iconid;
    stack->decorations = other->decorations;
    stack->rect = other->rect;
    stack->minwidth = other->minwidth;
    stack->minheight = other->minheight;
    stack->maxwidth = other->maxwidth;
    stack->maxheight = other->maxheight;
    stack->mode = other->mode;
    stack->snapshot = other->snapshot;
    // Cleared so that the snapshot has a single holder.
    other->snapshot = nullptr;
    other->mode = kZVStackModeClosed;
    // The window shows what the other stack set until this one's title and opacity are applied.
    ZVValueRelease(stack->title);
    stack->title = nullptr;
    ZVValueRelease(other->title);
    other->title = nullptr;
    stack->cursor = nullptr;
    other->cursor = nullptr;
    // Unlike at creation, the opacity is applied at level 100 as well, since the window may still
    // carry the other stack's. Levels above 100 are capped first, because 200 would give 510 and
    // wrap in eight bits.
    if (window != nullptr && stack->windowshapeid == 0)
        ZVStackSetOpacity(stack, uint8_t(uint32_t(stack->blendlevel > 100 ? 100 : stack->blendlevel) * 255 / 100));
    // The view still describes the old rectangle and must be recomputed for the adopted one.
    ZVStackViewSetRequestedRect(stack, stack->rect);

    // The lambda captures nothing; the new parent reaches it through the data argument.
    ZVStackForEachAttached(other, [](ZVStack *attached, void *data) {
        ZVStackSetParentWindow(attached, static_cast<ZVStack *>(data));
        return true;
    }, stack);
    // The pointer is still over the same window, which now belongs to this stack.
    if (ZVMouseStack == other)
        ZVMouseStack = stack;
    if (window != nullptr)
        ZVTheStackWindowObserver.Get().StackWindowChanged(stack, true);
    ZVStackInvalidateTitle(stack);
    return true;
}
