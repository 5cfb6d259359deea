// The stack-wide card operations behind "sort cards" and "mark cards": each card of the ring in
// turn is made the current card (directly, without messages, which are locked meanwhile) to
// evaluate a key or a condition for it.
#pragma once

#include <cstdint>

#include "script/exec_context.h"

class ZVStack;
class ZVExpression;

// Sorts the cards by the key's value on each card (a sort kind of modules/sort.h), stable, the
// ring taken from the current card on; then goes to the new first card. With marked_only the
// marked cards are sorted and the unmarked ones follow them in their old order, whichever the
// direction. False (nothing changed) without a key or when memory runs out.
bool ZVStackSortCards(ZVStack *stack, ZVExecContext &ctxt, bool ascending, int32_t kind, ZVExpression *key,
                      bool marked_only);

// Marks (or unmarks) every card, or with a condition every card on which it is true. The
// current card is restored. False when the condition cannot be evaluated on some card; the
// cards before it keep their change.
bool ZVStackMarkCards(ZVStack *stack, ZVExecContext &ctxt, ZVExpression *condition, bool mark);

// Shows count cards in turn from the card after the current one, each gone to (and recorded);
// with the stack's marked-cards limit set only marked cards count, and the walk ends after a
// round without one. False when the abort key stopped it.
bool ZVStackShowCards(ZVStack *stack, uint32_t count);
