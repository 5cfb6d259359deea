// The group's property table: the rows scripts reach on a group before the control table
// (behaviours, the hilited radio button, the label, scrolling and scrollbars, the bounding
// rectangle, the cards that hold the group and the lists of its children). The rows are
// generated from script/tables/properties_group.tsv; the table's parent is the control table.
#include <string>

#include "foundation/foundation.h"
#include "stacks/control_properties.h"
#include "stacks/control_factory.h"
#include "objects/object_names.h"
#include "objects/property_table.h"
#include "script/conversions.h"
#include "script/number_format.h"
#include "script/exec_context.h"
#include "script/property_types.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"

// The three setters for the hilited button write every child button through this function, on the
// card that CardOf picks.
void ZVGroupWriteHilite(ZVObject *button, ZVCard *card, bool hilite);

namespace
{

// The casts are unchecked. They hold because getpropertytable of this class hands out these rows,
// so the target's object has to be a ZVGroup.
ZVGroup *GroupOf(void *target) { return static_cast<ZVGroup *>(static_cast<ZVPropertyTarget *>(target)->object); }

// The card whose hilites are meant: the card the group was addressed through, else the current.
ZVCard *CardOf(void *target)
{
    // A part id of 0 names no card, and an id that the stack does not find is treated the same
    // way: both fall back to the current card. The result is null when the group has no stack.
    ZVPropertyTarget *t = static_cast<ZVPropertyTarget *>(target);
    ZVStack *stack = t->object->getstack();
    if (stack == nullptr)
        return nullptr;
    ZVCard *card = t->part_id != 0 ? ZVStackFindCard(stack, t->part_id) : nullptr;
    return card != nullptr ? card : stack->curcard;
}

void Throw(ZVExecContext &ctxt, int32_t code) { ZVExecContextLegacyThrow(ctxt, code); }

// Walks the ring once, from the bottom layer up, and does nothing for a group without children.
// The next link is read after the visit and the end is recognised by the first child, so a visit
// must not unlink or delete children.
template <typename Visit> void EachChild(ZVGroup *group, Visit visit)
{
    ZVControl *head = group->controls;
    for (ZVControl *child = head; child != nullptr;)
    {
        visit(child);
        child = ZVDLListNext(child);
        if (child == head)
            break;
    }
}

// ---- Flags ----------------------------------------------------------------------------------------------

template <uint32_t Bits> void GetFlag(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (GroupOf(target)->flags & Bits) != 0;
}
// Sets or clears the bits; true when they changed, and then the group is redrawn.
bool ChangeFlag(ZVGroup *group, uint32_t bits, bool value)
{
    // Comparing the whole word before and after spares a redraw when a script sets a flag to the
    // value it already has. Callers such as SetShowName also use the result to skip their
    // follow-up work.
    uint32_t old = group->flags;
    group->flags = value ? group->flags | bits : group->flags & ~bits;
    if (group->flags == old)
        return false;
    ZVObjectRedrawIfOpen(group);
    return true;
}
template <uint32_t Bits> void SetFlag(ZVExecContext &, void *target, bool value) { ChangeFlag(GroupOf(target), Bits, value); }
// A row built on GetTrue reads true whatever the group's state, and one built on SetIgnored
// accepts a value and drops it.
void GetTrue(ZVExecContext &, void *, bool &r_value) { r_value = true; }
void SetIgnored(ZVExecContext &, void *, bool) {}

// Radio behaviour brings tab-group behaviour with it; the rule then runs for the children the
// focus and the pointer are on.
void SetRadioBehavior(ZVExecContext &, void *target, bool value)
{
    ZVGroup *group = GroupOf(target);
    uint32_t old = group->flags;
    // Switching off clears the radio bit alone. Starting with neither bit, on gives 0xC000 and off
    // again leaves 0x8000, so the tab-group behaviour outlives the radio behaviour that brought
    // it.
    group->flags = value ? group->flags | kZVGroupFlagRadioBehavior | kZVGroupFlagTabGroupBehavior
                         : group->flags & ~kZVGroupFlagRadioBehavior;
    ZVCard *card = CardOf(target);
    // The flags are stored before these calls because the radio rule depends on the behaviour bit.
    // The child with the focus goes first, the one under the pointer second.
    if (group->kfocused != nullptr)
        ZVGroupUpdateRadioButtons(group, card, group->kfocused);
    if (group->mfocused != nullptr)
        ZVGroupUpdateRadioButtons(group, card, group->mfocused);
    if (group->flags != old)
        ZVObjectRedrawIfOpen(group);
}

void SetShowName(ZVExecContext &, void *target, bool value)
{
    ZVGroup *group = GroupOf(target);
    if (!ChangeFlag(group, kZVGroupFlagShowName, value))
        return;
    // Reached only when the flag really changed; setting the same value again leaves the layer
    // attributes and the rectangle alone.
    group->layerattrschanged = 1;
    ZVGroupComputeRect(group, false);
}

void GetSelectGrouped(ZVExecContext &, void *target, bool &r_value)
{
    // The stored bit is the negative of the property: a group with the bit clear reads true, and
    // the setter inverts the value in the same way.
    r_value = (GroupOf(target)->flags & kZVGroupFlagNoSelectGrouped) == 0;
}
void SetSelectGrouped(ZVExecContext &, void *target, bool value)
{
    ZVGroup *group = GroupOf(target);
    group->flags = value ? group->flags & ~kZVGroupFlagNoSelectGrouped : group->flags | kZVGroupFlagNoSelectGrouped;
}

void GetLockUpdates(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (GroupOf(target)->groupflags & kZVGroupLockUpdates) != 0;
}
void SetLockUpdates(ZVExecContext &, void *target, bool value)
{
    ZVGroup *group = GroupOf(target);
    group->groupflags = uint8_t(value ? group->groupflags | kZVGroupLockUpdates : group->groupflags & ~kZVGroupLockUpdates);
    // While locked, changes of the children do not recompute the group, so unlocking makes up for
    // them with a single recompute. It also runs when the group was not locked before.
    if (!value)
        ZVGroupComputeRect(group, true);
}
void GetClipsToRect(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (GroupOf(target)->groupflags & kZVGroupClipsToRect) != 0;
}
void SetClipsToRect(ZVExecContext &, void *target, bool value)
{
    ZVGroup *group = GroupOf(target);
    group->groupflags = uint8_t(value ? group->groupflags | kZVGroupClipsToRect : group->groupflags & ~kZVGroupClipsToRect);
    // Recomputes on every set, even when the bit keeps its value.
    ZVGroupComputeRect(group, true);
}

// ---- Backgrounds and sharing -------------------------------------------------------------------------

// A group inside another group, or any group while its stack edits a background, can be
// neither a background nor shared.
bool MayBeShared(ZVGroup *group)
{
    // A group without a stack passes the editing test; nesting alone can then rule it out.
    ZVStack *stack = group->getstack();
    bool nested = group->owner != nullptr && group->owner->gettype() == kZVObjectTypeGroup;
    return !nested && (stack == nullptr || stack->editing == nullptr);
}

void GetBackgroundBehavior(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (GroupOf(target)->flags & kZVGroupFlagNoBackground) == 0;
}
void SetBackgroundBehavior(ZVExecContext &ctxt, void *target, bool value)
{
    ZVGroup *group = GroupOf(target);
    bool was = (group->flags & kZVGroupFlagNoBackground) == 0;
    // Only the step from off to on is checked. Setting true on a group that already has background
    // behaviour raises no error, wherever the group lies.
    if (value && !was && !MayBeShared(group))
    {
        Throw(ctxt, kZVExecErrorBackgroundNotAllowed);
        return;
    }
    group->flags = value ? group->flags & ~kZVGroupFlagNoBackground : group->flags | kZVGroupFlagNoBackground;
    // Gaining background behaviour also makes the group shared. Losing it leaves the shared bit as
    // it is, so that has to be cleared through its own property.
    if (value && !was)
        group->flags |= kZVGroupFlagShared;
}

void GetSharedBehavior(ZVExecContext &, void *target, bool &r_value)
{
    ZVGroup *group = GroupOf(target);
    // The bit counts only for a group with no owner or one owned by a card or a stack. Inside
    // another group the property reads false even though the bit may still be set.
    r_value = (group->flags & kZVGroupFlagShared) != 0 &&
              (group->owner == nullptr || group->owner->gettype() == kZVObjectTypeCard ||
               group->owner->gettype() == kZVObjectTypeStack);
}

// The number of the stack's cards that hold the group.
uint32_t HoldingCards(ZVGroup *group)
{
    // Counts by the group's id in each card's references, not by owner. Without a stack the count
    // is 0.
    ZVStack *stack = group->getstack();
    uint32_t count = 0;
    ZVCard *head = stack != nullptr ? stack->cards : nullptr;
    for (ZVCard *card = head; card != nullptr;)
    {
        if (ZVCardReferencesId(card, group->id))
            count++;
        card = ZVDLListNext(card);
        if (card == head)
            break;
    }
    return count;
}

void SetSharedBehavior(ZVExecContext &ctxt, void *target, bool value)
{
    ZVGroup *group = GroupOf(target);
    if (value && !MayBeShared(group))
    {
        Throw(ctxt, kZVExecErrorBackgroundNotAllowed);
        return;
    }
    // Sharing can be given up only while exactly one card holds the group. Two cards are refused,
    // and so is none. A group that is not shared skips the test, so setting false again raises no
    // error.
    if (!value && (group->flags & kZVGroupFlagShared) != 0 && HoldingCards(group) != 1)
    {
        Throw(ctxt, kZVExecErrorSharedCantBeOff);
        return;
    }
    group->flags = value ? group->flags | kZVGroupFlagShared : group->flags & ~kZVGroupFlagShared;
}

// ---- Hilited buttons ------------------------------------------------------------------------------------

// Calls the visit with each child button and its number among the child buttons, from 1.
template <typename Visit> void EachButton(ZVGroup *group, Visit visit)
{
    // Other kinds of children take no number: in the order field, button, field, button the two
    // buttons are 1 and 2. Buttons inside child groups are not reached, since the walk covers
    // direct children.
    uint32_t number = 0;
    EachChild(group, [&](ZVControl *child) {
        if (child->gettype() == kZVObjectTypeButton)
            visit(child, ++number);
    });
}

void GetHilitedButton(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVGroup *group = GroupOf(target);
    // The lookup yields a control, so a second walk turns it into its button number. With nothing
    // hilited no button matches and the result stays 0.
    ZVControl *hilited = ZVGroupGetHilitedButton(group, CardOf(target));
    r_value = 0;
    EachButton(group, [&](ZVControl *button, uint32_t number) {
        if (button == hilited)
            r_value = int32_t(number);
    });
}
void SetHilitedButton(ZVExecContext &, void *target, int32_t value)
{
    ZVCard *card = CardOf(target);
    // Every button is written, not just the chosen one, so the match goes on and the others go off
    // in one pass. With three buttons, 2 hilites the second; 0 or 4 matches none and clears them
    // all.
    EachButton(GroupOf(target), [&](ZVControl *button, uint32_t number) {
        ZVGroupWriteHilite(button, card, int32_t(number) == value);
    });
}
void GetHilitedButtonId(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVControl *hilited = ZVGroupGetHilitedButton(GroupOf(target), CardOf(target));
    r_value = hilited != nullptr ? int32_t(hilited->id) : 0;
}
void SetHilitedButtonId(ZVExecContext &, void *target, int32_t value)
{
    ZVCard *card = CardOf(target);
    // An id that belongs to no child button clears all hilites.
    EachButton(GroupOf(target), [&](ZVControl *button, uint32_t) {
        ZVGroupWriteHilite(button, card, int32_t(button->id) == value);
    });
}
void GetHilitedButtonName(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVControl *hilited = ZVGroupGetHilitedButton(GroupOf(target), CardOf(target));
    // The empty string is retained because the caller receives a reference of its own.
    if (hilited == nullptr)
        r_value = ZVValueRetain(ZVEmptyString);
    else if (!ZVObjectBuildNameOfKind(hilited, kZVObjectNameKindShortName, r_value))
        ctxt.status = kZVExecStatusError;
}
void SetHilitedButtonName(ZVExecContext &, void *target, ZVStringRef value)
{
    ZVCard *card = CardOf(target);
    ZVNameRef name = nullptr;
    // The name is made before any button is touched, so a failure here leaves the hilites as they
    // were.
    if (!ZVNameCreate(value != nullptr ? value : ZVEmptyString, name))
        return;
    EachButton(GroupOf(target), [&](ZVControl *button, uint32_t) {
        // Case is ignored, and several buttons with the same name are all hilited. A button
        // without a name never matches.
        ZVGroupWriteHilite(button, card, button->name != nullptr && ZVNameIsEqualToCaseless(button->name, name));
    });
    // One name serves all the comparisons, so it is released only after the walk.
    ZVValueRelease(name);
}

// ---- Label --------------------------------------------------------------------------------------------

void GetLabel(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVStringRef label = GroupOf(target)->label;
    r_value = ZVValueRetain(label != nullptr ? label : ZVEmptyString);
}
void StoreLabel(ZVGroup *group, ZVStringRef label)
{
    // Takes over the caller's reference to the new label, so callers must hand in one they own and
    // not release it afterwards. The label flag is set for an empty label too.
    ZVValueRelease(group->label);
    group->label = label;
    group->flags |= kZVGroupFlagHasLabel;
    ZVObjectRedrawIfOpen(group);
}
void SetLabel(ZVExecContext &, void *target, ZVStringRef value)
{
    // The retain happens before StoreLabel releases the old label, so a script may store the very
    // string the group already holds.
    StoreLabel(GroupOf(target), ZVValueRetain(value != nullptr ? value : ZVEmptyString));
}
void GetUnicodeLabel(ZVExecContext &ctxt, void *target, ZVDataRef &r_value)
{
    ZVStringRef label = GroupOf(target)->label;
    if (!ZVStringEncodeToData(label != nullptr ? label : ZVEmptyString, kZVStringEncodingUTF16, false, r_value))
        ctxt.status = kZVExecStatusError;
}
void SetUnicodeLabel(ZVExecContext &ctxt, void *target, ZVDataRef value)
{
    ZVStringRef label = nullptr;
    // Missing data is an error here, whereas SetLabel takes a missing string as the empty one. On
    // failure the old label stays.
    if (value == nullptr || !ZVStringDecodeData(value, kZVStringEncodingUTF16, false, label))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // The decoded string already carries a reference of its own, which passes to the group without
    // another retain.
    StoreLabel(GroupOf(target), label);
}

// ---- Scrolling and scrollbars ----------------------------------------------------------------------

template <bool Horizontal> void GetScroll(ZVExecContext &, void *target, int32_t &r_value)
{
    ZVGroup *group = GroupOf(target);
    r_value = Horizontal ? group->scrollx : group->scrolly;
}
// An open group scrolls to the offset (within the content) and its thumbs follow; a closed one
// stays as it is.
template <bool Horizontal> void SetScroll(ZVExecContext &, void *target, int32_t value)
{
    ZVGroup *group = GroupOf(target);
    if (group->opened == 0)
        return;
    // The scroll methods take a distance, not a position: from offset 30 a value of 100 asks for
    // 70.
    if (Horizontal)
        group->hscroll(value - group->scrollx, true);
    else
        group->vscroll(value - group->scrolly, true);
    // The thumbs are set after the scroll so that they show the offset it reached. The clamp then
    // closes any empty space left before the content.
    group->resetscrollbars(true);
    ZVGroupClampContent(group);
}

template <bool Horizontal> void SetUnbounded(ZVExecContext &, void *target, bool value)
{
    ZVGroup *group = GroupOf(target);
    ChangeFlag(group, Horizontal ? kZVGroupFlagUnboundedHScroll : kZVGroupFlagUnboundedVScroll, value);
    // Taking the freedom away runs the scroll once with a distance of 0. The flag must already be
    // cleared by then, so that the scroll works under the bounded rule.
    if (group->opened > 0 && !value)
    {
        if (Horizontal)
            group->hscroll(0, true);
        else
            group->vscroll(0, true);
    }
}

// The flag places (or takes away) the scrollbar's strip along the edge; a scrollbar object is
// made when the scrollbar class is present.
template <uint32_t Flag> void SetScrollbar(ZVExecContext &, void *target, bool value)
{
    ZVGroup *group = GroupOf(target);
    // Leaving early when nothing changes keeps a repeated set from replacing the scrollbar or
    // moving the strips.
    if (((group->flags & Flag) != 0) == value)
        return;
    group->flags = value ? group->flags | Flag : group->flags & ~Flag;
    // A reference to the member itself, so the assignments below change the group's own pointer
    // for whichever bar the flag selects.
    ZVControl *&bar = Flag == kZVGroupFlagHScrollbar ? group->hscrollbar : group->vscrollbar;
    if (value && bar == nullptr)
    {
        ZVObject *made = ZVTheControlFactory.Get().NewScrollbar();
        // When no scrollbar comes back, the flag stays set and the pointer stays null; the strip
        // along the edge is still kept, and drawing skips the missing bar.
        if (made != nullptr && ZVObjectIsControl(made))
        {
            bar = static_cast<ZVControl *>(made);
            // The bar belongs to the group through these two fields and the member pointer. It is
            // not put into the ring of children, so walks over the children do not meet it.
            bar->owner = group;
            bar->state |= kZVControlStateEmbedded;
        }
        else
            ZVControlDelete(made);
    }
    else if (!value && bar != nullptr)
    {
        ZVObjectDelete(bar);
        // The pointer has to be cleared, since drawing and later sets take a non-null pointer for
        // a living scrollbar.
        bar = nullptr;
    }
    // Needs the new flag and pointer in place, as the strips are laid out from them. The content
    // is clamped afterwards because the visible area may have changed size.
    group->setsbrects();
    ZVGroupClampContent(group);
    ZVObjectRedrawIfOpen(group);
}

void GetScrollbarWidth(ZVExecContext &, void *target, int32_t &r_value) { r_value = GroupOf(target)->scrollbarwidth; }
void SetScrollbarWidth(ZVExecContext &, void *target, int32_t value)
{
    ZVGroup *group = GroupOf(target);
    // Limited before the comparison: 40000 becomes 32767 and -5 becomes 0, so -5 on a width of 0
    // counts as no change.
    uint16_t width = uint16_t(value < 0 ? 0 : value > 32767 ? 32767 : value);
    if (width == group->scrollbarwidth)
        return;
    group->scrollbarwidth = width;
    group->setsbrects();
    ZVObjectRedrawIfOpen(group);
}

// ---- Rectangles ------------------------------------------------------------------------------------------

template <uint32_t Field> void GetFormatted(ZVExecContext &, void *target, int32_t &r_value)
{
    // Field picks 0 for left, 1 for top, 2 for width and 3 for height, out of minrect rather than
    // the group's own rectangle.
    ZVRectangle r = GroupOf(target)->minrect;
    r_value = Field == 0 ? r.x : Field == 1 ? r.y : Field == 2 ? int32_t(r.width) : int32_t(r.height);
}
void GetFormattedRect(ZVExecContext &, void *target, ZVRectangle &r_value) { r_value = GroupOf(target)->minrect; }

void GetBoundingRect(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVGroup *group = GroupOf(target);
    // minrect is filled without the flag too, then from the children's bounds. Only the flag marks
    // it as set by a script, so without it the answer is empty.
    if ((group->flags & kZVGroupFlagBoundingRect) == 0)
    {
        r_value = ZVValueRetain(ZVEmptyString);
        return;
    }
    ZVRectangle r = group->minrect;
    // Written as edges, not as sizes: x 10, y 20, width 100 and height 50 give "10,20,110,70".
    ZVStackTextToString(std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.x + r.width) + "," +
                            std::to_string(r.y + r.height),
                        r_value);
}

// Four integers separated by commas, as left, top, right and bottom.
bool ParseRect(ZVStringRef text, ZVRectangle &r_rect)
{
    std::string s = ZVStackTextOf(text);
    int32_t v[4];
    size_t start = 0;
    for (int i = 0; i < 4; i++)
    {
        // The first three numbers end at a comma, and a missing one fails the parse. The fourth
        // takes all the remaining text, so any further comma ends up in that last piece.
        size_t end = i < 3 ? s.find(',', start) : s.size();
        if (end == std::string::npos)
            return false;
        ZVStringRef part = nullptr;
        std::string piece = s.substr(start, end - start);
        bool ok = ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(piece.data()), uint32_t(piece.size()),
                                                part) &&
                  ZVStringToInteger(part, v[i]);
        // Released before the result is tested, so a piece that fails to convert is not leaked.
        ZVValueRelease(part);
        // Each edge must fit the 16-bit coordinates of the rectangle, or the casts below would
        // change its value.
        if (!ok || v[i] < -32768 || v[i] > 32767)
            return false;
        start = end + 1;
    }
    // Edges in the wrong order are refused, while equal ones give a size of 0. "10,20,110,70"
    // becomes x 10, y 20, width 100, height 50.
    if (v[2] < v[0] || v[3] < v[1] || v[2] - v[0] > 65535 || v[3] - v[1] > 65535)
        return false;
    r_rect = {int16_t(v[0]), int16_t(v[1]), uint16_t(v[2] - v[0]), uint16_t(v[3] - v[1])};
    return true;
}

void SetBoundingRect(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    ZVGroup *group = GroupOf(target);
    if (value == nullptr || ZVStringIsEmpty(value))
    {
        bool was = (group->flags & kZVGroupFlagBoundingRect) != 0;
        group->flags &= ~kZVGroupFlagBoundingRect;
        // Only a group that had a bounding rectangle goes back to its children's bounds. A redraw
        // is asked for here just when the recompute reports that the rectangle stayed the same.
        if (was && !ZVGroupComputeRect(group, true))
            ZVObjectRedrawIfOpen(group);
        return;
    }
    ZVRectangle r;
    if (!ParseRect(value, r))
    {
        Throw(ctxt, kZVExecErrorPropertyBadRectangle);
        return;
    }
    // Compared before minrect is overwritten. A group without the flag always counts as changed,
    // even if its children's bounds happen to equal the new rectangle.
    bool changed = r.x != group->minrect.x || r.y != group->minrect.y || r.width != group->minrect.width ||
                   r.height != group->minrect.height || (group->flags & kZVGroupFlagBoundingRect) == 0;
    group->minrect = r;
    group->flags |= kZVGroupFlagBoundingRect;
    if (changed)
    {
        group->resetscrollbars(false);
        ZVObjectRedrawIfOpen(group);
    }
}

void GetBackSize(ZVExecContext &, void *target, ZVPoint &r_value)
{
    ZVGroup *group = GroupOf(target);
    r_value = {int16_t(group->rect.width), int16_t(group->rect.height)};
}
void SetBackSize(ZVExecContext &, void *target, ZVPoint value)
{
    ZVGroup *group = GroupOf(target);
    // The old rectangle is kept because the redraw needs it along with the new one. The top left
    // corner stays, and a negative width or height becomes 0.
    ZVRectangle old = group->rect;
    group->rect.width = uint16_t(value.x < 0 ? 0 : value.x);
    group->rect.height = uint16_t(value.y < 0 ? 0 : value.y);
    ZVControlRedrawWithOldRect(group, old);
}

// ---- Lists -------------------------------------------------------------------------------------------------

// The stack's cards that hold the group, in card order.
template <bool Ids> void GetCards(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVGroup *group = GroupOf(target);
    ZVStack *stack = group->getstack();
    std::string text;
    bool ok = true;
    ZVCard *head = stack != nullptr ? stack->cards : nullptr;
    // The walk ends at the first name that cannot be built. The result is then left unset and the
    // error status is given instead of a partial list.
    for (ZVCard *card = head; ok && card != nullptr;)
    {
        if (ZVCardReferencesId(card, group->id))
        {
            ZVStringRef name = nullptr;
            if (Ids)
                ZVStackAppendLine(text, std::to_string(card->id));
            else if ((ok = ZVObjectBuildNameOfKind(card, kZVObjectNameKindShortName, name)))
                ZVStackAppendLine(text, ZVStackTextOf(name));
            ZVValueRelease(name);
        }
        card = ZVDLListNext(card);
        if (card == head)
            break;
    }
    if (!ok)
        ctxt.status = kZVExecStatusError;
    else
        ZVStackTextToString(text, r_value);
}

// One line per child; with All a child group's own list follows it.
bool AppendList(ZVGroup *group, bool all, bool ids, std::string &x_text)
{
    // The walk over the children cannot be broken off, so after a failure the remaining visits
    // return at once.
    bool ok = true;
    EachChild(group, [&](ZVControl *child) {
        if (!ok)
            return;
        ZVStringRef name = nullptr;
        if (ids)
            ZVStackAppendLine(x_text, std::to_string(child->id));
        else if ((ok = ZVObjectBuildNameOfKind(child, kZVObjectNameKindShortName, name)))
            ZVStackAppendLine(x_text, ZVStackTextOf(name));
        ZVValueRelease(name);
        // Going into a child group right after its own line gives a depth-first list. For children
        // A, G holding B, and C, all gives A, G, B, C; otherwise it is A, G, C. The limit on
        // nesting depth also bounds this recursion.
        if (ZVGroup *inner = ok && all ? ZVObjectAsGroup(child) : nullptr)
            ok = AppendList(inner, true, ids, x_text);
    });
    return ok;
}

template <bool All, bool Ids> void GetList(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    std::string text;
    // Lines gathered before a failure are dropped; the result is set only from a complete list.
    if (!AppendList(GroupOf(target), All, Ids, text))
        ctxt.status = kZVExecStatusError;
    else
        ZVStackTextToString(text, r_value);
}

} // namespace

#include "objects/group_property_rows.inc"

namespace
{
// The rows refer to the functions above, so their include has to come after those and before this
// table. A property not found among them is looked up in the control table.
const ZVPropertyTable kGroupTable = {&ZVControlPropertyTable, ZVGroupPropertyRowCount, ZVGroupPropertyRows};
}

// The table is registered by address, which stays valid because it is a constant with static
// lifetime.
void ZVGroupRegisterPropertyTable() { ZVPropertyTableRegister(&kGroupTable); }

// The class's own table tells its objects from other objects of the type (no run-time types).
ZVGroup *ZVObjectAsGroup(ZVObject *object)
{
    uint32_t count = 0;
    // The type is tested first, then the address of the rows, not their content. Only this match
    // makes the cast below valid.
    if (object == nullptr || object->gettype() != kZVObjectTypeGroup || object->getpropertytable(count) != ZVGroupPropertyRows)
        return nullptr;
    return static_cast<ZVGroup *>(object);
}

const ZVPropertyInfo *ZVGroup::getpropertytable(uint32_t &r_count)
{
    // The returned address also serves as the mark of the class: a subclass that answered with
    // other rows would no longer be taken for a ZVGroup by ZVObjectAsGroup, and lists would not go
    // into it.
    r_count = ZVGroupPropertyRowCount;
    return ZVGroupPropertyRows;
}
