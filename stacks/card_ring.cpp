// The recent cards and the push list. A ring is kept as a vector in ring order with the head's
// index, so that stepping wraps by index arithmetic and removing an entry never leaves a
// dangling link; the recent ring is trimmed to 32 entries, the push list is unbounded.
#include "stacks/card_ring.h"

#include "foundation/foundation.h"
#include "foundation/string_edit.h"
#include "system/settings.h"
#include "objects/dispatcher.h"
#include "objects/object_names.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "stacks/card.h"

ZVCardRing ZVRecentCards;
ZVCardRing ZVPushedCards;

namespace
{

const size_t kRecentLimit = 32;

// Inserts the card before the head; it becomes the head.
void InsertAtHead(ZVCardRing &ring, ZVCard *card)
{
    if (ring.entries.empty())
        ring.head = 0;
    ring.entries.insert(ring.entries.begin() + ptrdiff_t(ring.head), card);
    if (ring.anchor >= ptrdiff_t(ring.head))
        ring.anchor++;
}

// Unlinks entry i: an anchor or head on it moves to its next entry.
void RemoveAt(ZVCardRing &ring, size_t i)
{
    size_t count = ring.entries.size();
    if (ring.anchor == ptrdiff_t(i))
        ring.anchor = count > 1 ? ptrdiff_t((i + 1) % count) : -1;
    ring.entries.erase(ring.entries.begin() + ptrdiff_t(i));
    count--;
    if (count == 0)
    {
        ring.head = 0;
        ring.anchor = -1;
        return;
    }
    // Indices past the removed entry move down by one; the next entry of the last is the first.
    if (ring.anchor > ptrdiff_t(i))
        ring.anchor--;
    else if (ring.anchor == ptrdiff_t(count))
        ring.anchor = 0;
    if (ring.head > i)
        ring.head--;
    if (ring.head >= count)
        ring.head = 0;
}

template <typename Pred> void RemoveWhere(ZVCardRing &ring, Pred matches)
{
    for (size_t i = ring.entries.size(); i-- > 0;)
        if (matches(ring.entries[i]))
            RemoveAt(ring, i);
}

// The head's index moved by n entries: positive towards newer ones (before the head).
size_t Offset(const ZVCardRing &ring, int32_t n)
{
    int64_t count = int64_t(ring.entries.size());
    int64_t index = (int64_t(ring.head) - int64_t(n)) % count;
    return size_t(index < 0 ? index + count : index);
}

// Shows the head's card: its stack becomes the default stack and goes to it.
bool ShowHead(ZVCardRing &ring)
{
    ZVCard *card = ring.entries[ring.head];
    ZVStack *stack = static_cast<ZVStack *>(card->owner);
    if (stack == nullptr)
        return false;
    ZVDefaultStack = stack;
    return ZVStackGoCard(stack, card, false);
}

} // namespace

void ZVCardRingClear(ZVCardRing &ring)
{
    ring.entries.clear();
    ring.head = 0;
    ring.anchor = -1;
}

void ZVListPushUnique(ZVCard *card)
{
    ZVCardRing &ring = ZVRecentCards;
    if (card == nullptr || ZVLockRecent || (!ring.entries.empty() && ring.entries[ring.head] == card))
        return;
    bool was_empty = ring.entries.empty();
    size_t before = ring.entries.size();
    InsertAtHead(ring, card);
    if (was_empty)
        ring.anchor = ptrdiff_t(ring.head);
    if (before > kRecentLimit)
        ZVCardRingTrim(ring);
}

void ZVCardRingTrim(ZVCardRing &ring)
{
    while (ring.entries.size() > kRecentLimit)
    {
        size_t oldest = (ring.head + ring.entries.size() - 1) % ring.entries.size();
        bool anchored = ring.anchor == ptrdiff_t(oldest);
        RemoveAt(ring, oldest);
        if (anchored)
            ring.anchor = ptrdiff_t(ring.head);
    }
}

void ZVCardRingRemoveCard(ZVCardRing &ring, ZVCard *card)
{
    RemoveWhere(ring, [card](ZVCard *entry) { return entry == card; });
}

void ZVCardRingRemoveStack(ZVCardRing &ring, ZVStack *stack)
{
    RemoveWhere(ring, [stack](ZVCard *entry) { return entry->owner == stack; });
}

ZVCard *ZVRecentCardsFindItem(int32_t n)
{
    if (ZVRecentCards.entries.empty())
        return nullptr;
    return ZVRecentCards.entries[Offset(ZVRecentCards, n)];
}

bool ZVRecentCardsStep(int32_t n)
{
    if (ZVRecentCards.entries.empty())
        return false;
    ZVRecentCards.head = Offset(ZVRecentCards, n);
    return ShowHead(ZVRecentCards);
}

bool ZVRecentCardsGoEnd(bool first)
{
    ZVCardRing &ring = ZVRecentCards;
    if (ring.entries.empty() || ring.anchor < 0)
        return false;
    ring.head = first ? size_t(ring.anchor) : (size_t(ring.anchor) + 1) % ring.entries.size();
    return ShowHead(ring);
}

void ZVCardRingPush(ZVCardRing &ring, ZVCard *card)
{
    if (card != nullptr)
        InsertAtHead(ring, card);
}

ZVCard *ZVCardRingPop(ZVCardRing &ring)
{
    if (ring.entries.empty())
    {
        ZVStack *first = ZVDispatcher != nullptr ? ZVDispatcher->stacks : nullptr;
        return first != nullptr ? first->curcard : nullptr;
    }
    ZVCard *card = ring.entries[ring.head];
    RemoveAt(ring, ring.head);
    return card;
}

bool ZVCardRingListCards(ZVExecContext &ctxt, ZVCardRing &ring, ZVStack *stack, uint32_t property,
                         ZVStringRef &r_list)
{
    ZVCardRingTrim(ring);
    ZVStringRef list = nullptr;
    if (!ZVStringCreateMutable(0, list))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    bool first = true;
    size_t count = ring.entries.size();
    uint32_t kind = property == uint32_t(kZVObjectNameKindShortName) ? uint32_t(kZVObjectNameKindShortName)
                                                                     : uint32_t(kZVObjectNameKindLongId);
    for (size_t step = 0; step < count; step++)
    {
        ZVCard *card = ring.entries[(ring.head + step) % count];
        if (stack != nullptr && card->owner != stack)
            continue;
        ZVStringRef line = nullptr;
        bool ok = ZVObjectBuildNameOfKind(card, kind, line) && (first || ZVStringAppendNativeChar(list, '\n')) &&
                  ZVStringAppend(list, line);
        ZVValueRelease(line);
        if (!ok)
        {
            ZVValueRelease(list);
            ctxt.status = kZVExecStatusError;
            return false;
        }
        first = false;
    }
    if (!ZVStringCopyAndRelease(list, r_list))
    {
        ZVValueRelease(list);
        ctxt.status = kZVExecStatusError;
        return false;
    }
    return true;
}
