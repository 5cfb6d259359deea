// The engine's tooltip as the cards see it (card_tooltip.h).
#include "stacks/card_tooltip.h"

ZVCardTooltip *ZVCardTooltipCurrent = nullptr;
