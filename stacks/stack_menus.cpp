// A stack's small tables and links: the Alt-key mnemonics of its buttons, the objects told when
// it goes, the scroll of a clipped menu, and the weak link of a sheet or drawer to the stack
// whose window it is attached to.
#include <algorithm>

#include "foundation/foundation.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "objects/object_handle.h"
#include "script/variable.h"
#include "script/display_host.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"

// ---- Mnemonics and attachments ------------------------------------------------------------------

namespace
{
// Keys from 0x110000 up lie past the last Unicode code point and are kept as they are; lower ones
// are case folded. Adding and finding both fold here, so a mnemonic stored for "A" is found by
// "a".
uint32_t FoldKey(uint32_t key) { return key < 0x110000 ? ZVCharFoldCase(key) : key; }
} // namespace

void ZVStackAddMnemonic(ZVStack *stack, ZVButton *button, uint32_t key)
{
    if (stack == nullptr || button == nullptr)
        return;
    uint32_t count = stack->nmnemonics;
    // The count is kept in 16 bits, so a stack with 65535 entries takes no more, and when the
    // resize fails the mnemonic is left out without a report. On success count holds the new
    // length: with two entries it becomes 3 and index 2 is filled.
    if (count == UINT16_MAX || !ZVMemoryResizeArray(count + 1, stack->mnemonics, count))
        return;
    stack->mnemonics[count - 1] = {FoldKey(key), button};
    stack->nmnemonics = uint16_t(count);
}

void ZVStackRemoveMnemonic(ZVStack *stack, ZVButton *button)
{
    if (stack == nullptr)
        return;
    for (uint32_t i = 0; i < stack->nmnemonics; i++)
        if (stack->mnemonics[i].button == button)
        {
            // The later entries move down one place, so their order stays and with it which button
            // ZVStackFindMnemonic meets first for a key. One call removes one entry.
            for (uint32_t j = i + 1; j < stack->nmnemonics; j++)
                stack->mnemonics[j - 1] = stack->mnemonics[j];
            stack->nmnemonics--;
            return;
        }
}

ZVButton *ZVStackFindMnemonic(ZVStack *stack, uint32_t key)
{
    if (stack == nullptr)
        return nullptr;
    uint32_t folded = FoldKey(key);
    for (uint32_t i = 0; i < stack->nmnemonics; i++)
        if (stack->mnemonics[i].key == folded)
            return stack->mnemonics[i].button;
    return nullptr;
}

void ZVStackAddAttachment(ZVStack *stack, ZVObject *object)
{
    if (stack == nullptr || object == nullptr)
        return;
    // Attachments grow in the same way as mnemonics. There is no check for duplicates, so an
    // object added twice needs two removals.
    uint32_t count = stack->nattachments;
    if (count == UINT16_MAX || !ZVMemoryResizeArray(count + 1, stack->attachments, count))
        return;
    stack->attachments[count - 1] = object;
    stack->nattachments = uint16_t(count);
}

void ZVStackRemoveAttachment(ZVStack *stack, ZVObject *object)
{
    if (stack == nullptr)
        return;
    for (uint32_t i = 0; i < stack->nattachments; i++)
        if (stack->attachments[i] == object)
        {
            for (uint32_t j = i + 1; j < stack->nattachments; j++)
                stack->attachments[j - 1] = stack->attachments[j];
            stack->nattachments--;
            return;
        }
}

// ---- Menu scrolling ------------------------------------------------------------------------------

void ZVStackScrollMenu(ZVStack *stack, int16_t dy, bool redraw)
{
    if (stack == nullptr || dy == 0)
        return;
    ZVObject *head = stack->controls;
    if (head != nullptr)
    {
        ZVObject *node = head;
        do
        {
            node->rect.y = int16_t(node->rect.y + dy);
            node = ZVDLListNext(node);
        } while (node != head);
    }
    // menuscroll is the sum of the shifts given to the controls' rectangles. Both must change
    // together, because the hidden height and the scroll limits below are worked out from it.
    stack->menuscroll = int16_t(stack->menuscroll + dy);
    if (redraw)
        ZVStackDirtyAll(stack);
}

// ---- Parent windows ------------------------------------------------------------------------------

void ZVStackSetParentWindow(ZVStack *stack, ZVStack *parent)
{
    if (stack == nullptr)
        return;
    ZVObjectHandleDrop(stack->parentwindow);
    // The link is a handle and not a bare pointer, so ZVStackGetParentWindow can tell when the
    // parent has been deleted.
    stack->parentwindow = parent != nullptr ? ZVObjectHandleAcquire(parent) : nullptr;
}

ZVStack *ZVStackGetParentWindow(ZVStack *stack)
{
    if (stack == nullptr || stack->parentwindow == nullptr)
        return nullptr;
    // A link whose stack has gone is dropped at the first read that finds it, so later calls
    // return at the null test.
    if (!ZVObjectHandleIsValid(stack->parentwindow))
    {
        ZVObjectHandleDrop(stack->parentwindow);
        stack->parentwindow = nullptr;
        return nullptr;
    }
    return static_cast<ZVStack *>(ZVObjectHandleObject(stack->parentwindow));
}

ZVWindowRef ZVStackGetParentWindowHandle(ZVStack *stack)
{
    ZVStack *parent = ZVStackGetParentWindow(stack);
    // A sheet or drawer gets no window to attach to while its parent is closed or iconic, even
    // when the link itself is valid.
    if (parent == nullptr || parent->opened == 0 || ZVStackIsIconic(parent))
        return nullptr;
    return parent->window;
}

void ZVStackForEachAttached(ZVStack *stack, ZVStackAttachedFunction function, void *data)
{
    if (stack == nullptr || function == nullptr)
        return;
    ZVStack *main = ZVStackGetMainStack(stack);
    ZVStack *head = main->substacks;
    if (head == nullptr)
        return;
    ZVStack *node = head;
    do
    {
        // The next link is read before the callback runs, so node's own links are not needed
        // afterwards. The walk ends on coming back to head, so the callback must leave head in the
        // ring.
        ZVStack *next = ZVDLListNext(node);
        if (ZVStackGetParentWindow(node) == stack && !function(node, data))
            return;
        node = next;
    } while (node != head);
}

// ---- Clipped menus scrolled by the pointer -------------------------------------------------------

namespace
{
constexpr uint32_t kMenuScrollSlow = 50; // ms between steps near the ends
constexpr uint32_t kMenuScrollFast = 20; // beyond the window

// Scrolling down moves the controls up, so menuscroll is 0 at the top and negative below it.
bool ScrolledDown(ZVStack *stack) { return stack->menuscroll < 0; }
int32_t HiddenBelow(ZVStack *stack)
{
    // With a menu height of 400, a window height of 300 and a scroll of -40, 60 pixels are still
    // hidden below. At -100 the result is 0 and scrolling down stops.
    return std::max(0, int32_t(stack->menuheight) - int32_t(stack->rect.height) + stack->menuscroll);
}

int32_t StepHeight(ZVStack *stack)
{
    ZVObject *first = stack->controls;
    return first != nullptr && first->rect.height > 0 ? first->rect.height : 16;
}

void Schedule(ZVStack *stack)
{
    // The comparison relies on the fast modes being numbered from kZVMenuScrollUpFast upwards.
    uint32_t delay = stack->scrollmode >= kZVMenuScrollUpFast ? kMenuScrollFast : kMenuScrollSlow;
    ZVTheDisplayHost.Get().DelayMessage(stack, ZVNameLookupCString("internal"), delay);
}
} // namespace

void ZVStackMenuTrackPointer(ZVStack *stack, int32_t y)
{
    if (stack == nullptr)
        return;
    uint8_t state = kZVMenuScrollNone;
    if (ScrolledDown(stack) && y < 8)
        state = y < 0 ? kZVMenuScrollUpFast : kZVMenuScrollUp;
    else if (HiddenBelow(stack) > 0 && y >= int32_t(stack->rect.height) - 16)
        state = y >= int32_t(stack->rect.height) ? kZVMenuScrollDownFast : kZVMenuScrollDown;
    // A step is taken and a message scheduled here just when scrolling begins. While it runs,
    // moving the pointer changes the mode alone, so that each move does not start another chain of
    // messages.
    bool starting = state != kZVMenuScrollNone && stack->scrollmode == kZVMenuScrollNone;
    stack->scrollmode = state;
    if (starting && ZVStackMenuScrollStep(stack))
        Schedule(stack);
}

bool ZVStackMenuScrollStep(ZVStack *stack)
{
    if (stack == nullptr)
        return false;
    int32_t dy = 0;
    // Scrolling up is limited by what has been scrolled off: with a scroll of -10 and a step of
    // 16, the menu moves 10 pixels and stops exactly at its top.
    if (stack->scrollmode == kZVMenuScrollUp || stack->scrollmode == kZVMenuScrollUpFast)
        dy = std::min(StepHeight(stack), -int32_t(stack->menuscroll));
    else if (stack->scrollmode == kZVMenuScrollDown || stack->scrollmode == kZVMenuScrollDownFast)
        dy = -std::min(StepHeight(stack), HiddenBelow(stack));
    if (dy == 0)
    {
        stack->scrollmode = kZVMenuScrollNone;
        return false;
    }
    ZVStackScrollMenu(stack, int16_t(dy), true);
    return true;
}

void ZVStackMenuScrollTimer(ZVStack *stack)
{
    if (stack != nullptr && stack->scrollmode != kZVMenuScrollNone && ZVStackMenuScrollStep(stack))
        Schedule(stack);
}

void ZVStackScrollToFocus(ZVStack *stack)
{
    if (stack == nullptr || stack->curcard == nullptr)
        return;
    ZVObject *focused = ZVCardGetFocusedControl(stack->curcard);
    if (focused == nullptr)
        return;
    int32_t top = focused->rect.y, bottom = top + focused->rect.height;
    int32_t dy = 0;
    // The focused control is kept 16 pixels from either end as far as the menu can move. A top of
    // -20 with a scroll of -50 gives min(36, 50), so the menu moves down 36 pixels.
    if (top < 16)
        dy = std::min(16 - top, -int32_t(stack->menuscroll));
    else if (bottom > int32_t(stack->rect.height) - 16)
        dy = -std::min(bottom - (int32_t(stack->rect.height) - 16), HiddenBelow(stack));
    if (dy != 0)
        ZVStackScrollMenu(stack, int16_t(dy), true);
}

int32_t ZVStackGetMenuItemOffset(ZVStack *stack, uint32_t number, int32_t fallback)
{
    ZVObject *button = stack != nullptr ? ZVCardFindObjectByNumber(stack->curcard, kZVObjectTypeButton, number, 0)
                                        : nullptr;
    // Without a stack or a button of that number the caller's fallback is the answer; otherwise it
    // is the vertical middle of the button, which already includes the menu's scroll.
    if (button == nullptr)
        return fallback;
    return button->rect.y + button->rect.height / 2;
}
