// The Legacy module's selected button of a family: the first hilited button of the family among
// the buttons of a card or of its background, named by its number there.
#include "modules/legacy.h"

#include <string>

#include "controls/button/button.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "stacks/stack.h"

// Walks the buttons of one layer by number, from 1 up until the lookup finds none, and answers
// with the first whose family matches and whose hilite on the card is 1, as text such as "card
// button 3". A stack stands for its current card; with no current card only the error status is
// set. When nothing matches, the answer is the empty string. The second function runs the same
// search from ZVDefaultStack.
void ZVLegacyEvalSelectedButtonOf(ZVExecContext &ctxt, int32_t family, ZVObject *object, bool background,
                                  ZVStringRef &r_button)
{
    r_button = nullptr;
    ZVCard *card = nullptr;
    ZVObjectType type = object != nullptr ? object->gettype() : ZVObjectType(0);
    if (type == kZVObjectTypeCard)
        card = static_cast<ZVCard *>(object);
    else if (type == kZVObjectTypeStack)
        card = static_cast<ZVStack *>(object)->curcard;
    else
    {
        ZVExecContextLegacyThrow(ctxt, 527);
        return;
    }
    if (card == nullptr)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVObjectType part = background ? kZVObjectTypeBackground : kZVObjectTypeCard;
    for (uint32_t number = 1;; number++)
    {
        ZVObject *found = ZVCardFindObjectByNumber(card, kZVObjectTypeButton, number, part);
        if (found == nullptr)
            break;
        ZVButton *button = static_cast<ZVButton *>(found);
        // A family of 0 or less matches no button, so the walk then ends with the empty string.
        if (family <= 0 || ZVButtonGetFamily(button) != uint32_t(family) || ZVButtonGetCardHilite(button, card) != 1)
            continue;
        // The number counts the buttons of the whole layer, not those of the family.
        std::string text = background ? "bkgnd button " : "card button ";
        text.append(std::to_string(number));
        if (!ZVStringCreateWithCString(text.c_str(), r_button))
            ctxt.status = kZVExecStatusError;
        return;
    }
    r_button = ZVValueRetain(ZVEmptyString);
}

void ZVLegacyEvalSelectedButton(ZVExecContext &ctxt, int32_t family, bool background, ZVStringRef &r_button)
{
    if (ZVDefaultStack == nullptr)
    {
        r_button = nullptr;
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVLegacyEvalSelectedButtonOf(ctxt, family, ZVDefaultStack, background, r_button);
}

