// The Interface module's card sort, card marks and the showing of cards in turn: "sort cards",
// "mark card", "mark cards where" and "mark all cards" (and their "unmark" forms), "show
// cards". The walks over the cards are the
// stacks layer's (stacks/card_sort.h); the forms without a stack work on the default stack.
#include "foundation/foundation.h"
#include "modules/sort.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "stacks/card_sort.h"
#include "stacks/stack.h"
#include "syntax/core_statements.h"
#include "syntax/window_commands.h"

namespace
{

constexpr int32_t kExecErrorSortFailed = 551;
constexpr int32_t kExecErrorShowAborted = 488;

void MarkCard(ZVObject *card, bool mark)
{
    if (card != nullptr && card->gettype() == kZVObjectTypeCard)
        ZVCardSetMarked(static_cast<ZVCard *>(card), mark);
}

void MarkCards(ZVExecContext &ctxt, ZVExpression *condition, bool mark)
{
    if (!ZVStackMarkCards(ZVDefaultStack, ctxt, condition, mark))
        ctxt.status = kZVExecStatusError;
}

} // namespace

void ZVInterfaceExecMarkCard(ZVExecContext &, ZVObject *card, uint32_t) { MarkCard(card, true); }
void ZVInterfaceExecUnmarkCard(ZVExecContext &, ZVObject *card, uint32_t) { MarkCard(card, false); }
void ZVInterfaceExecMarkCardsWhere(ZVExecContext &ctxt, ZVExpression *condition)
{
    MarkCards(ctxt, condition, true);
}
void ZVInterfaceExecUnmarkCardsWhere(ZVExecContext &ctxt, ZVExpression *condition)
{
    MarkCards(ctxt, condition, false);
}
void ZVInterfaceExecMarkAllCards(ZVExecContext &ctxt) { MarkCards(ctxt, nullptr, true); }
void ZVInterfaceExecUnmarkAllCards(ZVExecContext &ctxt) { MarkCards(ctxt, nullptr, false); }

void ZVInterfaceExecSortCardsOfStack(ZVExecContext &ctxt, ZVStack *stack, bool ascending, int32_t type,
                                     ZVExpression *key, bool marked)
{
    if (stack == nullptr)
        stack = ZVDefaultStack;
    if (!ZVStackSortCards(stack, ctxt, ascending, type, key, marked))
        ZVExecContextLegacyThrow(ctxt, kExecErrorSortFailed);
}

void ZVInterfaceExecShowCards(ZVExecContext &ctxt, uint32_t count)
{
    if (!ZVStackShowCards(ZVDefaultStack, count))
        ZVExecContextLegacyThrow(ctxt, kExecErrorShowAborted);
}

void ZVInterfaceExecShowAllCards(ZVExecContext &ctxt)
{
    if (ZVDefaultStack != nullptr)
        ZVInterfaceExecShowCards(ctxt, ZVStackCountCards(ZVDefaultStack));
}

// The marked-cards limit holds while the marked cards are counted and shown.
void ZVInterfaceExecShowMarkedCards(ZVExecContext &ctxt)
{
    ZVStack *stack = ZVDefaultStack;
    if (stack == nullptr)
        return;
    uint32_t saved = stack->state & kZVStackStateMarked;
    stack->state |= kZVStackStateMarked;
    uint32_t marked = 0;
    ZVCard *card = stack->cards;
    for (uint32_t i = ZVStackCountCards(stack); i > 0; i--, card = ZVDLListNext(card))
        if ((card->flags & kZVCardFlagMarked) != 0)
            marked++;
    ZVInterfaceExecShowCards(ctxt, marked);
    stack->state = (stack->state & ~kZVStackStateMarked) | saved;
}
