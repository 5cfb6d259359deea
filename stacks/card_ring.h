// The engine's two rings of cards: the recent cards (the cards visited, newest at the head) and
// the push list behind "push card" and "pop card". Cards are held as plain pointers, so every
// card leaves both rings when it is destroyed.
#pragma once

#include <cstdint>
#include <vector>

#include "stacks/stack.h"

struct ZVExecContext;

// Entries in ring order: the entry after an entry is the next older one; the entry after the
// oldest is the newest. New entries go in before the head and become the head.
struct ZVCardRing
{
    std::vector<ZVCard *> entries;
    size_t head = 0;
    ptrdiff_t anchor = -1; // the first entry pushed into the empty ring, or none
};

extern ZVCardRing ZVRecentCards;
extern ZVCardRing ZVPushedCards;

void ZVCardRingClear(ZVCardRing &ring);
// Records a visit: nothing when the head holds the card already or the recent cards are locked.
void ZVListPushUnique(ZVCard *card);
// Drops the oldest entries while more than 32 remain.
void ZVCardRingTrim(ZVCardRing &ring);
void ZVCardRingRemoveCard(ZVCardRing &ring, ZVCard *card);
void ZVCardRingRemoveStack(ZVCardRing &ring, ZVStack *stack);
// The card n entries from the head towards newer ones (n > 0) or older ones (n <= 0); none when
// the ring is empty.
ZVCard *ZVRecentCardsFindItem(int32_t n);
// Moves the head n entries (back for negative n) and goes to its card; false when empty.
bool ZVRecentCardsStep(int32_t n);
// Moves the head to the anchor (first) or the entry after it and goes to its card.
bool ZVRecentCardsGoEnd(bool first);
// The push list: any card, no duplicate check, no limit; pop gives the head's card, or the
// current card of the first stack when nothing is pushed.
void ZVCardRingPush(ZVCardRing &ring, ZVCard *card);
ZVCard *ZVCardRingPop(ZVCardRing &ring);
// The cards of the stack (every card for none), newest first, one a line: short names for the
// short-name property, long ids otherwise.
bool ZVCardRingListCards(ZVExecContext &ctxt, ZVCardRing &ring, ZVStack *stack, uint32_t property,
                         ZVStringRef &r_list);
