// The Interface module's card sort and card marks: "sort cards", "mark card", "mark cards
// where" and "mark all cards" (and their "unmark" forms). The walks over the cards are the
// stacks layer's (stacks/card_sort.h); the forms without a stack work on the default stack.
#include "foundation/foundation.h"
#include "modules/sort.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "stacks/card_sort.h"
#include "stacks/stack.h"
#include "syntax/core_statements.h"

namespace
{

constexpr int32_t kExecErrorSortFailed = 551;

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
