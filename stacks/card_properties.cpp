// The card's property table: the rows scripts reach on a card before the object table (its
// number, flags, formatted rectangle, the lists of what lies on it and its default button). The
// rows are generated from script/tables/properties_card.tsv. A card has no visibility, enabled
// state, traversal, shadow, lock or tooltip of its own, and its geometry follows its stack, so
// those rows hide the object rows or read them without a setter.
#include <string>

#include "foundation/foundation.h"
#include "objects/object_handle.h"
#include "objects/object_names.h"
#include "objects/property_table.h"
#include "script/exec_context.h"
#include "script/property_types.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"

namespace
{

ZVCard *CardOf(void *target) { return static_cast<ZVCard *>(static_cast<ZVPropertyTarget *>(target)->object); }

// ---- Number and flags ------------------------------------------------------------------------------

// The card's position among its stack's cards, from 1; 0 without a stack.
void GetNumber(ZVExecContext &, void *target, uint32_t &r_value)
{
    ZVCard *card = CardOf(target);
    ZVStack *stack = card->owner != nullptr ? card->getstack() : nullptr;
    r_value = 0;
    if (stack == nullptr || stack->cards == nullptr)
        return;
    uint32_t number = 1;
    for (ZVCard *c = stack->cards; c != card; c = ZVDLListNext(c), number++)
        if (ZVDLListNext(c) == stack->cards)
            return;
    r_value = number;
}
void SetNumber(ZVExecContext &, void *target, uint32_t value)
{
    ZVCard *card = CardOf(target);
    if (card->owner != nullptr)
        ZVStackSetCardNumber(card->getstack(), card, value);
}

template <uint32_t Bits> void GetFlag(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (CardOf(target)->flags & Bits) != 0;
}
template <uint32_t Bits> void SetFlag(ZVExecContext &, void *target, bool value)
{
    ZVCard *card = CardOf(target);
    card->flags = value ? card->flags | Bits : card->flags & ~Bits;
}
void GetTrue(ZVExecContext &, void *, bool &r_value) { r_value = true; }
void SetIgnored(ZVExecContext &, void *, bool) {}

// ---- The formatted rectangle -------------------------------------------------------------------------

// Field 0 left, 1 top, 2 width, 3 height.
template <uint32_t Field> void GetFormatted(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVRectangle r = ZVCardGetFormattedRect(CardOf(target));
    r_value = Field == 0 ? r.x : Field == 1 ? r.y : Field == 2 ? int32_t(int16_t(r.width)) : int32_t(int16_t(r.height));
}
void GetFormattedRect(ZVExecContext &, void *target, ZVRectangle &r_value)
{
    r_value = ZVCardGetFormattedRect(CardOf(target));
}

// ---- Lists of what lies on the card -----------------------------------------------------------------

enum ListKind : uint32_t
{
    kListBackgrounds, // groups with background behaviour
    kListShared,      // groups marked shared
    kListGroups,      // every group
    kListAll,         // every object, a group followed by its own list
    kListChildren,    // every object placed on the card
};

bool Wanted(ListKind kind, ZVObject *object)
{
    bool group = object->gettype() == kZVObjectTypeGroup;
    switch (kind)
    {
    case kListBackgrounds: return group && (object->flags & kZVGroupFlagNoBackground) == 0;
    case kListShared: return group && (object->flags & kZVGroupFlagShared) != 0;
    case kListGroups: return group;
    default: return true;
    }
}

// One line per object: its id or short name; for the full lists a group's own list of the same
// kind follows it (all its descendants). A name that cannot be had fails the list.
template <ListKind Kind, bool Ids> void GetList(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVCard *card = CardOf(target);
    ZVCardPruneRefs(card);
    std::string text;
    bool ok = true;
    ZVObjectRef *head = card->objptrs;
    ZVObjectRef *ref = head;
    while (ok && ref != nullptr)
    {
        ZVObject *object = ZVObjectRefResolve(ref);
        if (object != nullptr && Wanted(Kind, object))
        {
            ZVStringRef line = nullptr;
            if (Ids)
                ZVStackAppendLine(text, std::to_string(object->id));
            else if ((ok = ZVObjectBuildNameOfKind(object, kZVObjectNameKindShortName, line)))
                ZVStackAppendLine(text, ZVStackTextOf(line));
            ZVValueRelease(line);
            if (ok && Kind == kListAll && object->gettype() == kZVObjectTypeGroup)
            {
                ZVStringRef inner = nullptr;
                ok = ZVObjectGetPropertyAs(object, ctxt, Ids ? kZVPropertyControlIds : kZVPropertyControlNames, inner);
                if (ok && !ZVStringIsEmpty(inner))
                    ZVStackAppendLine(text, ZVStackTextOf(inner));
                ZVValueRelease(inner);
            }
        }
        ref = ZVDLListNext(ref);
        if (ref == head)
            break;
    }
    if (card->opened == 0)
        ZVCardClearRefCaches(card);
    if (!ok)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVStackTextToString(text, r_value);
}

// The emphasised button, else the default button, by long id; empty without either.
void GetDefaultButton(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVCard *card = CardOf(target);
    ZVObject *button = card->emphasized != nullptr ? reinterpret_cast<ZVObject *>(card->emphasized)
                                                   : reinterpret_cast<ZVObject *>(card->defbutton);
    if (button == nullptr)
        r_value = ZVValueRetain(ZVEmptyString);
    else if (!ZVObjectBuildNameOfKind(button, kZVObjectNameKindLongId, r_value))
        ctxt.status = kZVExecStatusError;
}

// ---- Geometry ------------------------------------------------------------------------------------------

// The object table's getter of the property, called in the row's own form: a card reads its
// geometry as every object does but cannot set it.
template <uint32_t Property, bool Effective, typename... Slot> void ObjectGetter(ZVExecContext &ctxt, void *target,
                                                                               Slot... slot)
{
    const ZVPropertyInfo *row = nullptr;
    if (ZVPropertyTableFindRow(&ZVObjectPropertyTableHeader, false, Property, Effective, 0, row) &&
        row->getter != nullptr)
        reinterpret_cast<void (*)(ZVExecContext &, void *, Slot...)>(row->getter)(ctxt, target, slot...);
    else
        ctxt.status = kZVExecStatusError;
}

} // namespace

#include "objects/card_property_rows.inc"

const ZVPropertyInfo *ZVCardGetPropertyTable(uint32_t &r_count)
{
    r_count = ZVCardPropertyRowCount;
    return ZVCardPropertyRows;
}
