// The Interface module's go routines: a card of a stack in its own window mode, back and forth
// through the recent cards, to their ends, and home. The card change is the stacks layer's
// (ZVStackGoCard); the stack becomes the default stack. Going into another stack's window or in
// a window mode of its own needs the window system, which this build does not have yet: those
// forms answer execution error 573 with their descriptor.
#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/variable.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "stacks/card_ring.h"
#include "stacks/card_change.h"
#include "stacks/stack.h"
#include "syntax/go_statement.h"
#include "syntax/module_routines.h"

namespace
{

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
    if (mode != kZVGoModeDefault || !visible)
    {
        static const ZVExecMethodInfo kMethod = {"Interface.GoCardAsMode", 4};
        ZVExecRoutineNotAvailable(ctxt, kMethod);
        return;
    }
    GoCard(ctxt, card);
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
