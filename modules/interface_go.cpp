// The Interface module's go routines: a card of a stack, opened in a window mode when one is
// given or hidden, back and forth through the recent cards, to their ends, and home. The card
// change is the stacks layer's (ZVStackGoCard), the open its open-in-mode (ZVStackOpenRect).
// Going into another stack's window, and the menu modes, need window and menu services this
// build does not have yet: those forms answer execution error 573 with their descriptor.
#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/variable.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "stacks/card_ring.h"
#include "stacks/card_change.h"
#include "stacks/stack.h"
#include "stacks/stack_open.h"
#include "display/display.h"
#include "script/handler_call.h"
#include "syntax/go_statement.h"
#include "syntax/module_routines.h"

namespace
{

// A menu mode from a script that is not a button's.
const int32_t kErrorMenuNeedsButton = 230;
const uint32_t kZVGoModeDrawer = 13;

// The card is gone to in its stack; with no card the result says so (unless a reason is there).
void GoCard(ZVExecContext &ctxt, ZVObject *card)
{
    if (card == nullptr || card->gettype() != kZVObjectTypeCard)
    {
        ZVResultSetCStringIfEmpty(ctxt, "no such card");
        return;
    }
    ZVStack *stack = ZVObjectGetStack(card);
    if (stack == nullptr)
        return;
    ZVDefaultStack = stack;
    if (!ZVStackGoCard(stack, static_cast<ZVCard *>(card), true))
        ctxt.status = kZVExecStatusError;
}

} // namespace

void ZVInterfaceExecGoCardAsMode(ZVExecContext &ctxt, ZVObject *card, uint32_t mode, bool visible, bool this_stack)
{
    if (mode == kZVGoModeDefault && visible)
    {
        GoCard(ctxt, card);
        return;
    }
    if (card == nullptr || card->gettype() != kZVObjectTypeCard)
    {
        ZVResultSetCStringIfEmpty(ctxt, "no such card");
        return;
    }
    if (mode >= kZVStackModePulldown && mode <= kZVStackModeOption)
    {
        // A menu opens from the button whose script goes there.
        if (ctxt.object == nullptr || ctxt.object->gettype() != kZVObjectTypeButton)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorMenuNeedsButton);
            return;
        }
        static const ZVExecMethodInfo kMethod = {"Interface.GoCardAsMode", 4};
        ZVExecRoutineNotAvailable(ctxt, kMethod);
        return;
    }
    ZVStack *stack = ZVObjectGetStack(card);
    if (stack == nullptr)
        return;
    // The stack opens where the script's own stack is (or the top stack).
    ZVStack *own = ctxt.object != nullptr ? ZVObjectGetStack(ctxt.object) : nullptr;
    ZVStack *reference = own != nullptr && own->opened > 0 ? own : ZVTopStack != nullptr ? ZVTopStack : own;
    ZVRectangle rect = reference != nullptr ? reference->rect : stack->rect;
    if (!visible && (stack->flags & kZVObjectFlagVisible) != 0)
    {
        if (stack->window != nullptr)
            ZVDisplayCloseWindow(stack->window);
        stack->flags &= ~kZVObjectFlagVisible;
    }
    ZVStack *parent = mode == kZVStackModeSheet || mode == kZVGoModeDrawer ? reference : nullptr;
    bool ok = ZVStackGoCard(stack, static_cast<ZVCard *>(card), true) &&
              ZVStackOpenRect(stack, rect, int32_t(mode), parent, 0, 0);
    if (stack->mode == kZVStackModeToplevel || stack->mode == kZVStackModeToplevelLocked)
        ZVDefaultStack = stack;
    if (!ok || ZVExecAbort)
        ctxt.status = kZVExecStatusError;
}

void ZVInterfaceExecGoCardInWindow(ZVExecContext &ctxt, ZVObject *card, ZVStringRef window, bool visible,
                                   bool this_stack)
{
    static const ZVExecMethodInfo kMethod = {"Interface.GoCardInWindow", 4};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVInterfaceExecGoRecentCard(ZVExecContext &ctxt) { ZVRecentCardsStep(-1); }

void ZVInterfaceExecGoCardRelative(ZVExecContext &ctxt, bool forth, double count)
{
    int32_t steps = count >= 1 ? (count > 1e6 ? 1000000 : int32_t(count)) : 1;
    ZVRecentCardsStep(forth ? steps : -steps);
}

void ZVInterfaceExecGoCardEnd(ZVExecContext &ctxt, bool start) { ZVRecentCardsGoEnd(start); }

void ZVInterfaceExecGoHome(ZVExecContext &ctxt, ZVObject *card) { GoCard(ctxt, card); }
