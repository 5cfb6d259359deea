// The Interface module's go routines: a card of a stack, opened in a window mode when one is
// given, hidden, or in the window of another open stack; back and forth through the recent
// cards, to their ends, and home. The card change is the stacks layer's (ZVStackGoCard), the
// open its open-in-mode (ZVStackOpenRect). Going into another stack's window puts the stack
// over that window, in its mode, and closes the other stack quietly.
#include "modules/interface_go.h"

#include <vector>

#include "foundation/foundation.h"
#include "objects/dispatcher.h"
#include "modules/interface_stacks.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/handler_call.h"
#include "script/number_format.h"
#include "script/variable.h"
#include "script/object_services.h"
#include "script/stack_host.h"
#include "stacks/card.h"
#include "stacks/card_ring.h"
#include "stacks/card_change.h"
#include "modules/interface_effects.h"
#include "modules/visual_effects.h"
#include "controls/player/player.h"
#include "graphics/screen_lock.h"
#include "system/settings.h"
#include "stacks/stack_internal.h"
#include "stacks/stack.h"
#include "stacks/stack_open.h"
#include "stacks/stack_services.h"
#include "display/display.h"
#include "stacks/stack_window.h"
#include "stacks/redraw.h"

void ZVResultSetCStringIfEmpty(ZVExecContext &ctxt, const char *text)
{
    ZVVariable *result = ZVresult != nullptr ? ZVresult : ZVVariableLookupGlobalWithCString("ZVresult");
    ZVValueRef value = result != nullptr ? ZVVariableGetValue(result) : nullptr;
    ZVStringRef string = nullptr;
    if (value == nullptr || !ZVExecContextConvertToString(ctxt, value, string) || ZVStringIsEmpty(string))
        ZVResultSetCString(text);
    ZVValueRelease(string);
}

namespace
{

// A menu mode from a script that is not a button's.
const int32_t kErrorMenuNeedsButton = 230;
// The window to go into is not there, not open, modal or a sheet.
const int32_t kErrorNoWindow = 229;
const uint32_t kZVGoModeDrawer = 13;

// Saves the debugger's trace flag and records the context while a go changes the card.
struct GoScope
{
    bool tracing;
    ZVContextPush push;
    explicit GoScope(ZVExecContext &ctxt) : tracing(ZVDebugTraceFlag), push(ctxt) { ZVDebugTraceFlag = false; }
    ~GoScope() { ZVDebugTraceFlag = tracing; }
};

// The stack whose window a go names: by the platform window's id, else by name from the
// script's stack.
ZVStack *FindWindowStack(ZVExecContext &ctxt, ZVStringRef window)
{
    int32_t id;
    if (ZVStringToInteger(window, id))
        return id > 0 ? ZVDispatchFindStackById(uint32_t(id)) : nullptr;
    ZVNameRef name = nullptr;
    if (!ZVNameCreate(window, name))
        return nullptr;
    ZVStack *from = ctxt.object != nullptr ? ctxt.object->getstack() : ZVDefaultStack;
    ZVStack *found = from != nullptr ? ZVTheStackHost.Get().FindStackByName(from, name) : nullptr;
    if (found == nullptr)
        found = ZVDispatchFindStackByName(name);
    ZVValueRelease(name);
    return found;
}

// Stops every video clip the stack's cards are playing.
void CloseVideoClips(ZVStack *stack)
{
    std::vector<ZVObjectHandle *> playing;
    for (ZVPlayer *player = ZVPlayerGetList(); player != nullptr; player = player->next)
        if (player->transient != 0 && player->getstack() == stack)
            playing.push_back(ZVObjectHandleAcquire(player));
    for (ZVObjectHandle *handle : playing)
    {
        if (ZVPlayer *player = ZVObjectAsPlayer(ZVObjectHandleObject(handle)))
            player->playstop();
        ZVObjectHandleDrop(handle);
    }
}

// The window stack gives its window to the stack, which then opens in it in the window's mode;
// false (error 229 thrown, the screen as it was) when the window cannot be had.
bool TakeWindow(ZVExecContext &ctxt, ZVStack *stack, ZVStack *window_stack, uint32_t &r_mode)
{
    if (!ZVRedrawIsScreenLocked() && ZVVisualEffectQueueCount() > 0)
        ZVStackEffectSnapshot(window_stack);
    ZVRedrawLockScreen();
    r_mode = uint32_t(window_stack->mode);
    bool given = false;
    if (r_mode != kZVStackModeModal && r_mode != kZVStackModeSheet)
    {
        window_stack->focusout();
        if (stack->opened > 0)
            stack->close();
        CloseVideoClips(window_stack);
        given = stack->opened == 0 && window_stack->opened > 0 && ZVStackReplaceStackWindow(stack, window_stack);
    }
    if (!given)
    {
        ZVStackEffectDropSnapshot();
        ZVRedrawUnlockScreen();
        ZVExecContextLegacyThrow(ctxt, kErrorNoWindow);
        return false;
    }
    ZVStackEffectGiveSnapshot(window_stack, stack);
    return true;
}

// The card is gone to in its stack, opened in the mode; with a window stack, in its window.
void GoCard(ZVExecContext &ctxt, ZVObject *card, ZVStack *window_stack, uint32_t mode, bool visible)
{
    if (card == nullptr || card->gettype() != kZVObjectTypeCard)
    {
        ZVResultSetCStringIfEmpty(ctxt, "No such card");
        return;
    }
    ZVStack *stack = card->getstack();
    if (stack == nullptr)
        return;
    ZVStack *own = ctxt.object != nullptr ? ctxt.object->getstack() : nullptr;
    ZVStack *reference = own != nullptr && own->opened > 0 ? own : ZVTopStack != nullptr ? ZVTopStack : own;
    ZVRectangle rect;
    bool menu = mode >= kZVStackModePulldown && mode <= kZVStackModeOption;
    if (menu)
    {
        // A menu opens from the button whose script goes there, when no other menu is open; the
        // button holds the pointer while its menu is up.
        if (!ZVInterfaceButtonOpensMenu(ctxt.object, stack))
        {
            ZVExecContextLegacyThrow(ctxt, kErrorMenuNeedsButton);
            return;
        }
        rect = ctxt.object->getrect(false);
        if (own != nullptr)
            rect = ZVTheStackHost.Get().RectToGlobal(own, rect);
        window_stack = nullptr;
    }
    else
        // The stack opens where the script's own stack is (or the top stack).
        rect = reference != nullptr ? reference->rect : stack->rect;
    if (window_stack == stack)
        window_stack = nullptr;
    uint16_t old_width = stack->rect.width, old_height = stack->rect.height;
    if (window_stack != nullptr)
    {
        // The stack takes the window with its rectangle; its card hears of the new size below.
        if (!TakeWindow(ctxt, stack, window_stack, mode))
            return;
        rect = stack->rect;
    }
    else if (mode == kZVGoModeDefault && ZVStackGetDefaultStyle(stack) != 0)
        mode = ZVStackGetDefaultStyle(stack) + 2;
    if (window_stack == nullptr && mode != kZVGoModeDefault && mode >= kZVStackModeModeless)
        ZVRedrawResetLockScreen();
    if (!visible && (stack->flags & kZVObjectFlagVisible) != 0)
    {
        if (stack->window != nullptr)
            ZVDisplayCloseWindow(stack->window);
        stack->flags &= ~kZVObjectFlagVisible;
    }
    // A window taken over keeps its owner: a parent would have the window made again.
    ZVStack *parent =
        window_stack == nullptr && (mode == kZVStackModeSheet || mode == kZVGoModeDrawer) ? reference : nullptr;
    bool ok;
    {
        GoScope scope(ctxt);
        ok = ZVStackGoCard(stack, static_cast<ZVCard *>(card), true) &&
             ZVStackOpenRect(stack, rect, int32_t(mode), parent, 0, 0);
    }
    if (window_stack != nullptr)
    {
        if (stack->rect.width != old_width || stack->rect.height != old_height)
            ZVStackResized(stack, old_width, old_height);
        else
        {
            const double numbers[4] = {double(stack->rect.width), double(stack->rect.height), double(old_width),
                                       double(old_height)};
            ZVStackSendMessageWithNumbers(stack->curcard, "resizeStack", numbers, 4);
        }
        ZVRedrawUnlockScreen();
        // The effects queued play over the card in the window taken.
        if (ZVVisualEffectQueueCount() > 0 && stack->curcard != nullptr)
            ZVStackEffectRun(stack, {0, 0, stack->rect.width, stack->rect.height});
        // The other stack, without its window now, closes quietly.
        bool locked = ZVLockMessages;
        ZVLockMessages = true;
        window_stack->close();
        ZVLockMessages = locked;
        stack->focusin();
    }
    // Effects the change could not play (the stack opened in a window of its own) are not kept
    // for a later change.
    ZVVisualEffectQueueClear();
    if (stack->mode == kZVStackModeToplevel || stack->mode == kZVStackModeToplevelLocked)
        ZVDefaultStack = stack;
    if (ZVMouseStack != nullptr)
        ZVTheStackHost.Get().UpdateCursor(ZVMouseStack, false);
    // A menu that did not open leaves its button free again.
    if (menu && !ok && (ZVObjectFrom(ctxt.object)->state & kZVObjectStateMenuOpen) != 0)
        ZVObjectFrom(ctxt.object)->closemenu(false, true);
    if (!ok || ZVExecAbort)
        ctxt.status = kZVExecStatusError;
}

} // namespace

void ZVInterfaceExecGoCardAsMode(ZVExecContext &ctxt, ZVObject *card, uint32_t mode, bool visible, bool this_stack)
{
    if (this_stack)
    {
        if (ZVDefaultStack == nullptr || ZVDefaultStack->opened == 0)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorNoWindow);
            return;
        }
        GoCard(ctxt, card, ZVDefaultStack, mode, visible);
        return;
    }
    if (mode == kZVGoModeDefault && visible && card != nullptr && card->gettype() == kZVObjectTypeCard)
    {
        // A plain go: the card change in its stack, opened as it was.
        ZVStack *stack = card->getstack();
        if (stack == nullptr)
            return;
        ZVDefaultStack = stack;
        bool ok;
        {
            GoScope scope(ctxt);
            ok = ZVStackGoCard(stack, static_cast<ZVCard *>(card), true);
        }
        if (!ok || ZVExecAbort)
            ctxt.status = kZVExecStatusError;
        return;
    }
    GoCard(ctxt, card, nullptr, mode, visible);
}

void ZVInterfaceExecGoCardInWindow(ZVExecContext &ctxt, ZVObject *card, ZVStringRef window, bool visible,
                                   bool this_stack)
{
    ZVStack *window_stack = this_stack ? ZVDefaultStack : FindWindowStack(ctxt, window);
    if (window_stack == nullptr || window_stack->opened == 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorNoWindow);
        return;
    }
    // Into the window of the card's own stack is a plain go.
    if (card != nullptr && card->gettype() == kZVObjectTypeCard && card->getstack() == window_stack)
    {
        ZVInterfaceExecGoCardAsMode(ctxt, card, kZVGoModeDefault, visible, false);
        return;
    }
    GoCard(ctxt, card, window_stack, kZVStackModeModeless, visible);
}

void ZVInterfaceExecGoRecentCard(ZVExecContext &ctxt) { ZVRecentCardsStep(-1); }

void ZVInterfaceExecGoCardRelative(ZVExecContext &ctxt, bool forth, double count)
{
    int32_t steps = count >= 1 ? (count > 1e6 ? 1000000 : int32_t(count)) : 1;
    ZVRecentCardsStep(forth ? steps : -steps);
}

void ZVInterfaceExecGoCardEnd(ZVExecContext &ctxt, bool start) { ZVRecentCardsGoEnd(start); }

// Going home from another stack closes the default stack (a main stack left closed with
// destroyStack then waits to be deleted); the home stack opens where the script's stack is, else
// where the top stack is, in its own default mode.
void ZVInterfaceExecGoHome(ZVExecContext &ctxt, ZVObject *card)
{
    if (card == nullptr || card->gettype() != kZVObjectTypeCard)
    {
        ZVResultSetCStringIfEmpty(ctxt, "No such card");
        return;
    }
    ZVStack *stack = card->getstack();
    if (stack == nullptr)
        return;
    if (ZVDefaultStack != nullptr && ZVDefaultStack != stack)
    {
        ZVStack *left = ZVDefaultStack;
        left->close();
        ZVStackCloseSubstackWindows(ZVStackGetMainStack(left));
    }
    ZVStack *own = ctxt.object != nullptr ? ctxt.object->getstack() : nullptr;
    ZVStack *around = own != nullptr && own->opened > 0 ? own : ZVTopStack;
    ZVRectangle rect = around != nullptr ? around->rect : stack->rect;
    bool ok;
    {
        GoScope scope(ctxt);
        ok = ZVStackGoCard(stack, static_cast<ZVCard *>(card), true) &&
             ZVStackOpenRect(stack, rect, int32_t(kZVGoModeDefault), nullptr, 0, 0);
    }
    if (stack->mode == kZVStackModeToplevel || stack->mode == kZVStackModeToplevelLocked)
        ZVDefaultStack = stack;
    if (ZVMouseStack != nullptr)
        ZVTheStackHost.Get().UpdateCursor(ZVMouseStack, false);
    if (!ok || ZVExecAbort)
        ctxt.status = kZVExecStatusError;
}
