// The engine's one tooltip as the cards and controls below it see it: the card tells it where
// the pointer moves and when the card closes, the control under the pointer gives it its text.
// The tooltip window of the control classes is the one object of this kind; it sets itself
// current while it exists.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class ZVCard;

class ZVCardTooltip
{
public:
    // The pointer moved over the card to the point: the tip follows it.
    virtual void FollowPointer(ZVCard *card, int16_t x, int16_t y) = 0;
    // The card closes or goes: a tip shown over it closes and forgets it.
    virtual void CardClosing(ZVCard *card) = 0;
    // The pointer is over a control with the tip text (none: it left the control): the tip takes
    // the text, or drops it.
    virtual void TakeText(ZVStringRef text) = 0;

protected:
    ~ZVCardTooltip() = default;
};

// The tooltip while it exists; none without one.
extern ZVCardTooltip *ZVCardTooltipCurrent;
