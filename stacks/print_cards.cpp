// The printer's cards over the stacks: a card is drawn with its stack gone to it, into
// the page's context in card coordinates, so that the page keeps the card's own shapes and text.
#include "stacks/print_cards.h"

#include <cstring>

#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "stacks/card.h"
#include "stacks/card_change.h"
#include "stacks/redraw.h"
#include "stacks/stack.h"

namespace
{
bool s_printing = false;
// Owned here and replaced on each DefaultStackTitle call, so a returned title is good only until
// the next one.
char *s_title = nullptr;

// The cast is unchecked: a card's owner must be its stack.
ZVStack *StackOf(ZVCard *card) { return card != nullptr ? static_cast<ZVStack *>(card->owner) : nullptr; }
} // namespace

const char *ZVStackPrinterCards::DefaultStackTitle()
{
    ZVMemoryDeallocate(s_title);
    s_title = nullptr;
    if (ZVDefaultStack == nullptr || ZVDefaultStack->name == nullptr ||
        !ZVStringConvertToCString(ZVNameGetString(ZVDefaultStack->name), s_title))
        return nullptr;
    return s_title;
}

ZVRectangle ZVStackPrinterCards::CardRectangle(ZVCard *card)
{
    ZVStack *stack = StackOf(card);
    if (stack == nullptr)
        return ZVRectangle{0, 0, 0, 0};
    // Card coordinates start at 0,0, so a 400 by 300 stack at 100,50 gives 0,0,400,300.
    return ZVRectangle{0, 0, stack->rect.width, stack->rect.height};
}

ZVCard *ZVStackPrinterCards::GoToCard(ZVCard *card)
{
    ZVStack *stack = StackOf(card);
    // None also means there is nothing to go back to; otherwise passing the returned card to
    // GoToCard restores the view.
    if (stack == nullptr || stack->curcard == card)
        return nullptr;
    ZVCard *shown = stack->curcard;
    ZVStackGoCard(stack, card, false);
    return shown;
}

ZVCard *ZVStackPrinterCards::NextCard(ZVCard *card, bool marked_only)
{
    ZVStack *stack = StackOf(card);
    if (stack == nullptr || stack->cards == nullptr)
        return nullptr;
    // The list is circular, so reaching its head ends the search: with cards A, B, C, B gives C
    // and C gives none.
    for (ZVCard *next = ZVDLListNext(card); next != stack->cards; next = ZVDLListNext(next))
        if (!marked_only || (next->flags & kZVCardFlagMarked) != 0)
            return next;
    return nullptr;
}

void ZVStackPrinterCards::DrawCard(ZVCard *card, ZVDrawingContext *context, const ZVRectangle &source)
{
    // This draws the stack's current card, not the argument, so GoToCard must come first.
    ZVCardRenderInto(StackOf(card), context, source);
}

bool ZVStackPrinterCards::SetPrinting(bool printing)
{
    bool old = s_printing;
    s_printing = printing;
    return old;
}
