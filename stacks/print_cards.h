// What a print job needs of cards and stacks (display/printer.h): the default stack's name as
// the job's title, each card's rectangle, going to a card and back, the next (marked) card of a
// stack, and a card drawn into a page's context.
#pragma once

#include "display/printer.h"

class ZVStackPrinterCards final : public ZVPrinterCards
{
public:
    const char *DefaultStackTitle() override;
    ZVRectangle CardRectangle(ZVCard *card) override;
    ZVCard *GoToCard(ZVCard *card) override;
    ZVCard *NextCard(ZVCard *card, bool marked_only) override;
    void DrawCard(ZVCard *card, ZVDrawingContext *context, const ZVRectangle &source) override;
    bool SetPrinting(bool printing) override;
};
