// A stand-in for the stacks' cards of a print job: with nothing overridden there is no default
// stack, a card has no rectangle and draws nothing, no card follows and going to one goes
// nowhere. A test derives from it, overrides what its cards do, and wires it for its scope.
#pragma once

#include "display/printer.h"

class TestPrinterCards : public ZVPrinterCards
{
public:
    const char *DefaultStackTitle() override { return nullptr; }
    ZVRectangle CardRectangle(ZVCard *) override { return ZVRectangle{0, 0, 0, 0}; }
    ZVCard *GoToCard(ZVCard *) override { return nullptr; }
    ZVCard *NextCard(ZVCard *, bool) override { return nullptr; }
    void DrawCard(ZVCard *, ZVDrawingContext *, const ZVRectangle &) override {}
    bool SetPrinting(bool) override { return false; }
};
