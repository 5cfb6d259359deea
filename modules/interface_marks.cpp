// The Interface module's card sort, card marks and the showing of cards in turn: "sort cards",
// "mark card", "mark cards where", "mark cards by finding" and "mark all cards" (and their
// "unmark" forms), "show cards". The walks over the cards are the
// stacks layer's (modules/card_sort.h); the forms without a stack work on the default stack.
#include "modules/interface_marks.h"

#include <vector>

#include "foundation/foundation.h"
#include "modules/sort.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "modules/card_sort.h"
#include "stacks/stack.h"
#include "stacks/group.h"
#include "script/chunk_eval.h"
#include "text/field.h"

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

const ZVExecMethodInfo kZVInterfaceMarkMethod = {"Interface.Mark", 0};
const ZVExecMethodInfo kZVInterfaceSortCardsOfStackMethod = {"Interface.SortCardsOfStack", 5};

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

// ---- Marking cards by finding ------------------------------------------------------------------

namespace
{

// Whether a field of the card, or of a group on it that may be searched, holds the word.
bool ObjectHolds(ZVObject *object, uint32_t card_id, ZVFindMode mode, ZVStringRef word)
{
    if (ZVField *field = ZVObjectAsField(object))
        return ZVFieldFind(field, card_id, mode, word, false);
    ZVGroup *group = ZVObjectAsGroup(object);
    if (group == nullptr || (group->flags & kZVGroupFlagDontSearch) != 0 || group->controls == nullptr)
        return false;
    ZVControl *child = group->controls;
    do
    {
        if (ObjectHolds(child, card_id, mode, word))
            return true;
        child = ZVDLListNext(child);
    } while (child != group->controls);
    return false;
}

bool CardHolds(ZVCard *card, ZVField *only, ZVFindMode mode, ZVStringRef word)
{
    if (only != nullptr)
        return ZVFieldFind(only, card->id, mode, word, false);
    ZVCardPruneRefs(card);
    ZVObjectRef *head = card->objptrs, *ref = head;
    bool found = false;
    if (head != nullptr)
        do
        {
            ZVObject *object = ZVObjectRefResolve(ref);
            found = object != nullptr && ObjectHolds(object, card->id, mode, word);
            ref = ZVDLListNext(ref);
        } while (!found && ref != head);
    if (card->opened == 0)
        ZVCardClearRefCaches(card);
    return found;
}

// Each card, from the current one round the stack once, that holds every word (in the field,
// or in any of its fields) is marked or unmarked; the found text is cleared first.
void MarkCardsByFinding(ZVExecContext &ctxt, ZVFindMode mode, ZVStringRef text, ZVChunk *chunk, bool mark)
{
    ZVStack *stack = ZVDefaultStack;
    if (stack == nullptr || stack->curcard == nullptr || text == nullptr)
        return;
    if (ZVFoundField != nullptr)
        ZVFieldClearFound(ZVFoundField);
    if (ZVStringIsEmpty(text))
        return;
    ZVField *only = nullptr;
    if (chunk != nullptr)
    {
        ZVChunkObject target;
        if (!ZVChunkEvalObject(chunk, ctxt, target, true))
            return;
        only = ZVObjectAsField(ZVObjectFrom(target.object));
        if (only == nullptr)
            return;
    }
    std::vector<ZVStringRef> words;
    ZVStackSplitFindText(text, mode, words);
    ZVCard *card = stack->curcard;
    do
    {
        bool holds = (card->flags & kZVCardFlagDontSearch) == 0;
        for (size_t i = 0; holds && i < words.size(); i++)
            holds = CardHolds(card, only, mode, words[i]);
        if (holds)
            ZVCardSetMarked(card, mark);
        card = ZVDLListNext(card);
    } while (card != stack->curcard);
    for (ZVStringRef word : words)
        ZVValueRelease(word);
}

} // namespace

void ZVInterfaceExecMarkCardsByFinding(ZVExecContext &ctxt, ZVFindMode mode, ZVStringRef text, ZVChunk *field)
{
    MarkCardsByFinding(ctxt, mode, text, field, true);
}

void ZVInterfaceExecUnmarkCardsByFinding(ZVExecContext &ctxt, ZVFindMode mode, ZVStringRef text, ZVChunk *field)
{
    MarkCardsByFinding(ctxt, mode, text, field, false);
}
