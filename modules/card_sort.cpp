// Sorting and marking the cards of a stack.

#include "modules/card_sort.h"

#include "foundation/foundation.h"
#include "system/settings.h"
#include "modules/sort.h"
#include "script/evaluate.h"
#include "script/object_services.h"
#include "script/display_host.h"
#include "stacks/background_editing.h"
#include "stacks/card.h"
#include "stacks/card_change.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"

#include <vector>

namespace
{

// While alive: the stack is the default stack and messages are locked; both come back after.
struct CardWalk
{
    ZVStack *stack;
    ZVStack *saved_default = ZVDefaultStack;
    bool saved_lock = ZVLockMessages;
    ZVCard *saved_card;

    explicit CardWalk(ZVStack *s) : stack(s), saved_card(s->curcard)
    {
        ZVDefaultStack = stack;
        ZVLockMessages = true;
    }
    ~CardWalk()
    {
        ZVLockMessages = saved_lock;
        ZVDefaultStack = saved_default;
    }
    // The cards once round the ring from the given card (the first one when none).
    std::vector<ZVCard *> Cards(ZVCard *start) const
    {
        std::vector<ZVCard *> cards;
        if (start == nullptr)
            start = stack->cards;
        if (start == nullptr)
            return cards;
        ZVCard *card = start;
        do
        {
            cards.push_back(card);
            card = ZVDLListNext(card);
        } while (card != start);
        return cards;
    }
};

// The mark command's code for its where condition.
constexpr int32_t kErrorMarkWhere = 230;

bool IsMarked(ZVCard *card) { return (card->flags & kZVCardFlagMarked) != 0; }

} // namespace

bool ZVStackSortCards(ZVStack *stack, ZVExecContext &ctxt, bool ascending, int32_t kind, ZVExpression *key,
                      bool marked_only)
{
    if (stack == nullptr || key == nullptr)
        return false;
    ZVStackStopEditingBackground(stack);
    std::vector<ZVCard *> order;
    {
        CardWalk walk(stack);
        std::vector<ZVCard *> cards = walk.Cards(stack->curcard);
        if (cards.empty())
            return true;
        std::vector<ZVSortRecord> records(cards.size());
        std::vector<ZVCard *> unmarked;
        uint32_t count = 0;
        for (ZVCard *card : cards)
        {
            if (marked_only && !IsMarked(card))
            {
                unmarked.push_back(card);
                continue;
            }
            stack->curcard = card;
            records[count].object = card;
            ZVSortEvaluateKeys(ctxt, records.data(), count, kind, nullptr, key);
        }
        stack->curcard = walk.saved_card;
        if (count > 1)
            ZVSortRecords(records.data(), count,
                          ascending ? kZVSortDirectionAscending : kZVSortDirectionDescending, kind,
                          ZVExecContextGetCaseSensitivity(ctxt));
        for (uint32_t i = 0; i < count; i++)
        {
            order.push_back(static_cast<ZVCard *>(records[i].object));
            ZVValueRelease(records[i].key);
        }
        order.insert(order.end(), unmarked.begin(), unmarked.end());

        // The ring rebuilt in the sorted order.
        for (ZVCard *card : order)
            ZVDLListRemove(card, stack->cards);
        for (ZVCard *card : order)
            ZVDLListAppendTo(card, stack->cards);
        ZVStackGoCard(stack, stack->cards, true);
    }
    ZVStackInvalidateTitle(stack);
    ctxt.status = kZVExecStatusNormal;
    return true;
}

bool ZVStackMarkCards(ZVStack *stack, ZVExecContext &ctxt, ZVExpression *condition, bool mark)
{
    if (stack == nullptr)
        return true;
    if (condition == nullptr)
    {
        for (ZVCard *card : CardWalk(stack).Cards(nullptr))
            ZVCardSetMarked(card, mark);
        return true;
    }
    CardWalk walk(stack);
    bool ok = true;
    for (ZVCard *card : walk.Cards(nullptr))
    {
        stack->curcard = card;
        bool yes = false;
        if (!ZVExecContextEvalExprKind10(ctxt, condition, kErrorMarkWhere, yes))
        {
            ok = false;
            break;
        }
        if (yes)
            ZVCardSetMarked(card, mark);
    }
    stack->curcard = walk.saved_card;
    return ok;
}

bool ZVStackShowCards(ZVStack *stack, uint32_t count)
{
    if (stack == nullptr || stack->curcard == nullptr || count == 0)
        return true;
    bool marked_only = (stack->state & kZVStackStateMarked) != 0;
    stack->state &= ~kZVStackStateMarked;
    bool ok = true;
    uint32_t passed_over = 0, ring = ZVStackCountCards(stack);
    for (ZVCard *card = stack->curcard; count > 0 && passed_over < ring;)
    {
        card = ZVDLListNext(card);
        if (marked_only && !IsMarked(card))
        {
            passed_over++;
            continue;
        }
        passed_over = 0;
        ZVStackGoCard(stack, card, true);
        count--;
        if (ZVTheDisplayHost.Get().CheckAbortKey())
        {
            ok = false;
            break;
        }
    }
    if (marked_only)
        stack->state |= kZVStackStateMarked;
    return ok;
}
