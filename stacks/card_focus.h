// The card's focus and mouse routing beyond its event operations (stacks/card_focus.cpp).
#pragma once

#include "foundation/types.h"
#include "script/exec_value.h"

class ZVCard;
class ZVDrawingContext;
class ZVObject;

// Moves the keyboard focus to the control (when it takes it), away from the focused one.
void ZVCardFocusControl(ZVCard *card, ZVObject *control);
// Selects or deselects the object when the rubber band's change from the old to the new
// rectangle covers or uncovers it; the first change of a band sends "objectSelectionStarted".
void ZVCardSelectInRect(ZVCard *card, ZVObject *object, const ZVRectangle &old_rect, const ZVRectangle &new_rect);
// The selection marquee the pointer tool drags over the card (empty when none), and its
// drawing: a dashed outline, black on white, while the card's marquee bits are set.
const ZVRectangle &ZVCardGetMarqueeRect();
void ZVCardDrawMarquee(ZVCard *card, ZVDrawingContext *context);
// Raised while a release that came during a press's handler is delivered.
extern bool ZVCardMouseHeldReplay;
