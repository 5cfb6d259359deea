// The card object: its references to the controls and groups placed on it (bottom layer first),
// placing, removing and relayering them, counting and finding objects on it for chunk
// expressions, opening and closing its groups and backgrounds, the message path through its
// backgrounds to the stack, delete and paste. The card record is in card_record.cpp.
#include "stacks/card.h"

#include <algorithm>
#include <cstdlib>

#include "stacks/card_tooltip.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/message_path.h"
#include "objects/parent_scripts.h"
#include "objects/selection.h"
#include "script/number_format.h"
#include "script/utilities.h"
#include "stacks/card_ring.h"
#include "stacks/group.h"
#include "stacks/control_layer.h"
#include "stacks/redraw.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"

namespace
{
// Keeps a card's layers as a ring of references, bottom first, each holding an object's id and,
// once resolved, a pointer to it. While the card belongs to a stack the pointers are a cache:
// pruning drops and rebuilds them, and several lookups on a closed card clear them afterwards. On
// a detached card (deleted, loaded or copied without being placed) the pointers are what holds the
// objects, so pruning and clearing do nothing. Opening makes the card the owner of its controls,
// deletion turns the references into owning ones, and paste hands the objects back to a stack.
// Lookups, counting, messages and painting bounds all go through the two ring walkers below.
bool IsDetached(ZVCard *card) { return (card->state & kZVCardStateDetached) != 0; }
ZVStack *StackOfCard(ZVCard *card)
{
    // The owner is checked by type, so a card with no owner or with one that is not a stack
    // answers none; callers have to handle that case.
    return card->owner != nullptr && card->owner->gettype() == kZVObjectTypeStack ? static_cast<ZVStack *>(card->owner)
                                                                                   : nullptr;
}
bool IsGroup(ZVObject *object) { return object != nullptr && object->gettype() == kZVObjectTypeGroup; }
bool IsBackground(ZVObject *object) { return IsGroup(object) && (object->flags & kZVGroupFlagNoBackground) == 0; }

// Walks the references in layer order; the body answers false to stop.
template <typename F> bool EachRef(ZVCard *card, F body)
{
    if (card->objptrs == nullptr)
        return true;
    ZVObjectRef *ref = card->objptrs;
    do
    {
        // The next reference and the end test are taken before the body runs, so the body may
        // unlink and delete the reference it is given, even the first one. It must not delete the
        // following one, which is already remembered here. Pruning relies on this.
        ZVObjectRef *next = ZVDLListNext(ref);
        bool last = next == card->objptrs;
        if (!body(ref))
            return false;
        if (last)
            break;
        ref = next;
    } while (true);
    // True means the walk reached the end, false that a body stopped it. Searches read this result
    // as "found" by negating it.
    return true;
}

// The same from the top layer down.
template <typename F> bool EachRefReverse(ZVCard *card, F body)
{
    if (card->objptrs == nullptr)
        return true;
    ZVObjectRef *ref = ZVDLListPrev(card->objptrs);
    for (;;)
    {
        // As in the forward walk, the end test and the neighbour are read before the body can
        // change the ring. Here the walk ends after the head, which is the bottom layer.
        bool last = ref == card->objptrs;
        ZVObjectRef *prev = ZVDLListPrev(ref);
        if (!body(ref))
            return false;
        if (last)
            break;
        ref = prev;
    }
    return true;
}

ZVObjectRef *NewRef(ZVCard *card)
{
    ZVObjectRef *ref = new ZVObjectRef();
    ZVObjectRefSetCard(ref, card);
    return ref;
}
} // namespace

// ---- Construction ---------------------------------------------------------------------------------

ZVCard::ZVCard() { flags &= ~kZVObjectFlagShowBorder; }

// Copies the ids in layer order but none of the resolved pointers, so the copy's references stand
// for the same objects until a caller binds others to them. ZVCardCreateCopy depends on getting
// one reference per source reference, in the same order.
ZVCard::ZVCard(const ZVCard &source) : ZVObject(source)
{
    EachRef(const_cast<ZVCard *>(&source), [this](ZVObjectRef *ref) {
        ZVObjectRef *copy = NewRef(this);
        ZVObjectRefSetId(copy, ZVObjectRefGetId(ref));
        ZVDLListAppendTo(copy, objptrs);
        return true;
    });
}

ZVCard::~ZVCard()
{
    // The call is qualified because virtual dispatch no longer reaches further derived classes in
    // a destructor; the flag keeps the teardown from running twice when destroy was called
    // earlier.
    if (!destroyed)
        ZVCard::destroy();
}

void ZVCard::destroy()
{
    if (destroyed)
        return;
    if (ZVCardTooltipCurrent != nullptr)
        ZVCardTooltipCurrent->CardClosing(this);
    // The rings hold plain pointers: no entry may outlive its card.
    ZVCardRingRemoveCard(ZVRecentCards, this);
    ZVCardRingRemoveCard(ZVPushedCards, this);
    // A card can be opened more than once, so it is closed until the count reaches zero. The
    // comparison ends the loop if a close does not lower the count, which would otherwise spin
    // forever.
    while (opened > 0)
    {
        uint32_t before = opened;
        close();
        if (opened >= before)
            break;
    }
    bool detached = IsDetached(this);
    // These point at references, not at controls, so they are cleared before the references they
    // might name are deleted.
    kfocused = oldkfocused = mfocused = nullptr;
    while (objptrs != nullptr)
    {
        ZVObjectRef *ref = objptrs;
        ZVDLListRemove(ref, objptrs);
        // A deleted card owns what it took out of the stack; a shared group stays the stack's,
        // which may have freed it already.
        if (detached && ref->owned && ref->resolved != nullptr)
            ZVObjectDelete(ref->resolved);
        delete ref;
    }
    ZVCardFreeSavedData(this);
    ZVObjectDestruct(this);
}

// ---- Type and tables --------------------------------------------------------------------------------

ZVObjectType ZVCard::gettype() { return kZVObjectTypeCard; }
const char *ZVCard::gettypename() { return "card"; }
const ZVPropertyInfo *ZVCard::getpropertytable(uint32_t &r_count) { return ZVCardGetPropertyTable(r_count); }

bool ZVCard::visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor)
{
    // Part id 0 visits every card; any other id visits just the card that has it. Order 1 calls
    // the visitor on the card before its children, order 0 after them, and a false answer ends the
    // visit at once.
    if (part_id != 0 && part_id != id)
        return true;
    if (order == 1 && !visitor->OnCard(this))
        return false;
    bool ok = EachRef(this, [&](ZVObjectRef *ref) { return ZVObjectRefVisit(ref, order, part_id, visitor); });
    if (!ok)
        return false;
    if (order == 0 && !visitor->OnCard(this))
        return false;
    return true;
}

// ---- References ------------------------------------------------------------------------------------

void ZVCardPruneRefs(ZVCard *card)
{
    // A detached card's objects need not be in any stack, so looking them up by id could fail and
    // drop references that still hold them.
    if (IsDetached(card))
        return;
    // Forgotten first, so that each ref resolves afresh and one to a deleted object reads as none.
    ZVCardClearRefCaches(card);
    EachRef(card, [card](ZVObjectRef *ref) {
        if (ZVObjectRefResolve(ref) == nullptr)
        {
            // The focus pointers name references, so each one that names the reference about to be
            // deleted is cleared first; otherwise it would point at freed memory.
            if (card->kfocused == ref)
                card->kfocused = nullptr;
            if (card->oldkfocused == ref)
                card->oldkfocused = nullptr;
            if (card->mfocused == ref)
                card->mfocused = nullptr;
            ZVDLListRemove(ref, card->objptrs);
            delete ref;
        }
        return true;
    });
}

// Makes each reference forget its pointer so that the next use looks the object up again. It does
// nothing for a detached card, which would otherwise lose its hold on the objects. This is what
// lets close run during a deletion without undoing ZVCardBindRefs.
void ZVCardClearRefCaches(ZVCard *card)
{
    if (IsDetached(card))
        return;
    EachRef(card, [](ZVObjectRef *ref) {
        ZVObjectRefForget(ref);
        return true;
    });
}

// Resolves each reference and stores the object back into it, so that it can still be reached
// through the pointer once it has left the stack. Unlike pruning and clearing, this works on a
// detached card too; references that resolve to nothing are left as they are.
void ZVCardBindRefs(ZVCard *card)
{
    EachRef(card, [](ZVObjectRef *ref) {
        ZVObject *object = ZVObjectRefResolve(ref);
        if (object != nullptr)
            ZVObjectRefSetObject(ref, object);
        return true;
    });
}

// Compares resolved pointers, so it finds just what lies directly on the card. A control inside a
// group is not found; callers climb to the outermost group first.
ZVObjectRef *ZVCardFindRef(ZVCard *card, ZVObject *object)
{
    ZVObjectRef *found = nullptr;
    EachRef(card, [&](ZVObjectRef *ref) {
        if (ZVObjectRefResolve(ref) == object)
        {
            found = ref;
            return false;
        }
        return true;
    });
    return found;
}

// Compares ids without resolving anything, so it works on a closed card and leaves the caches
// alone. The walk is stopped by the first equal id, which the negation turns into true.
bool ZVCardReferencesId(ZVCard *card, uint32_t p_id)
{
    return !EachRef(card, [p_id](ZVObjectRef *ref) { return ZVObjectRefGetId(ref) != p_id; });
}

bool ZVCardHasObject(ZVCard *card, uint32_t p_id, bool marked_only)
{
    if (marked_only && (card->flags & kZVCardFlagMarked) == 0)
        return false;
    // Id 0 stands for no particular object, so it accepts any card that passed the marked test.
    return p_id == 0 || ZVCardReferencesId(card, p_id);
}

bool ZVCard::refersto(uint32_t id, bool marked_only) { return ZVCardHasObject(this, id, marked_only); }

uint32_t ZVCard::savechildren(ZVStreamHandle *stream, uint32_t part_id)
{
    return ZVCardSaveControls(this, stream, part_id, false);
}

uint32_t ZVCard::loadchildren(ZVStreamHandle *stream, uint32_t version)
{
    // Until it is pasted the card holds the objects read, not the ones of those ids in a stack.
    state |= kZVCardStateDetached;
    return ZVCardLoadControls(this, stream, version);
}

// Changes the first reference with the old id and stops there; a later reference with the same id
// would keep it.
void ZVCardReplaceId(ZVCard *card, uint32_t old_id, uint32_t new_id)
{
    EachRef(card, [=](ZVObjectRef *ref) {
        if (ZVObjectRefGetId(ref) != old_id)
            return true;
        ZVObjectRefSetId(ref, new_id);
        return false;
    });
}

// Redirects the focus pointers that name one reference to another, or to none. Call it before
// deleting a reference. When the mouse focus becomes none the grab is released too, since there is
// no control left for it to hold.
void ZVCardMoveFocusRefs(ZVCard *card, ZVObjectRef *old_ref, ZVObjectRef *new_ref)
{
    if (card->kfocused == old_ref)
        card->kfocused = new_ref;
    if (card->oldkfocused == old_ref)
        card->oldkfocused = new_ref;
    if (card->mfocused == old_ref)
    {
        card->mfocused = new_ref;
        if (new_ref == nullptr)
            card->mgrabbed = 0;
    }
}

void ZVCardDropFocusRefs(ZVCard *card, ZVObject *object)
{
    ZVObjectRef *ref = ZVCardFindRef(card, object);
    if (ref == nullptr)
        return;
    ZVCardMoveFocusRefs(card, ref, nullptr);
}

// Drops the button from the card's emphasized and default slots. Both are plain pointers, so a
// button has to be taken out of them before it goes away.
void ZVCardForgetObject(ZVCard *card, ZVButton *button)
{
    if (card->emphasized == button)
        card->emphasized = nullptr;
    if (card->defbutton == button)
        card->defbutton = nullptr;
}

// Adds a reference on top that holds an id alone; the object is looked up when the reference is
// first resolved. Background editing fills its temporary card this way, before opening it.
bool ZVCardAppendRefId(ZVCard *card, uint32_t p_id)
{
    ZVObjectRef *ref = NewRef(card);
    ZVObjectRefSetId(ref, p_id);
    ZVDLListAppendTo(ref, card->objptrs);
    return true;
}

uint32_t ZVCardCountRefs(ZVCard *card)
{
    uint32_t count = 0;
    EachRef(card, [&](ZVObjectRef *) {
        count++;
        return true;
    });
    return count;
}

// ---- Placing objects --------------------------------------------------------------------------------

namespace
{
// The references next to one in the card's layer list (the first is the bottom), or none.
ZVObjectRef *BelowRef(ZVCard *card, ZVObjectRef *ref) { return ref == card->objptrs ? nullptr : ZVDLListPrev(ref); }
ZVObjectRef *AboveRef(ZVCard *card, ZVObjectRef *ref)
{
    // The ring wraps, so the top reference's next one is the head. That, or a reference linked to
    // itself, means there is nothing above.
    ZVObjectRef *next = ZVDLListNext(ref);
    return next == card->objptrs || next == ref ? nullptr : next;
}
} // namespace

// Puts a control on the top layer. On an open card the control is owned by the card and opened
// before it is referenced; on a closed card its owner stays as it was until the card opens. The
// control is not added to the stack's ring here, which is the caller's task.
void ZVCardAddObject(ZVCard *card, ZVObject *control)
{
    if (card->opened > 0)
    {
        control->owner = card;
        control->open();
    }
    ZVObjectRef *ref = NewRef(card);
    ZVObjectRefSetObject(ref, control);
    // A shared group may lie on other cards too, so this card does not own it; everything else is
    // marked as the card's own. destroy acts on the mark only once the card is detached.
    ref->owned = !IsGroup(control) || (control->flags & kZVGroupFlagShared) == 0;
    ZVDLListAppendTo(ref, card->objptrs);
    // On an open card the new top layer is drawn.
    if (card->opened > 0)
        ZVControlLayerInserted(control, BelowRef(card, ref), true);
}

// Places a child directly below the given one, or on top when none is given or the given one is
// not on this card. Unlike ZVCardAddObject it also adds the child to the stack's controls, and it
// neither opens nor draws it.
void ZVCard::insertchild(ZVObject *child, ZVObject *before)
{
    ZVObjectRef *ref = NewRef(this);
    ZVObjectRefSetObject(ref, child);
    ref->owned = !IsGroup(child) || (child->flags & kZVGroupFlagShared) == 0;
    child->owner = this;
    ZVStack *stack = StackOfCard(this);
    if (stack != nullptr)
        ZVStackAppendControl(stack, child);
    // Set again because the card must end up as the owner whatever the append did to it.
    child->owner = this;
    ZVObjectRef *at = before != nullptr ? ZVCardFindRef(this, before) : nullptr;
    if (at == nullptr)
        ZVDLListAppendTo(ref, objptrs);
    else if (at == objptrs)
        ZVDLListInsertTo(ref, objptrs);
    else
        ZVDLListSplice(at, ref);
}

// Takes the child off the card and out of the stack's controls, whereas ZVCardRemoveObject leaves
// it with the stack. The child is neither closed nor deleted and its owner is not changed here, so
// the caller is left holding it.
void ZVCard::removechild(ZVObject *child)
{
    ZVObjectRef *ref = ZVCardFindRef(this, child);
    if (ref == nullptr)
        return;
    ZVCardMoveFocusRefs(this, ref, nullptr);
    ZVDLListRemove(ref, objptrs);
    delete ref;
    ZVStack *stack = StackOfCard(this);
    if (stack != nullptr)
        ZVStackRemoveControl(stack, child);
}

void ZVCard::relayerchild(ZVObject *child, ZVObject *before)
{
    ZVObjectRef *ref = ZVCardFindRef(this, child);
    if (ref == nullptr)
        return;
    // The second half of the first test below matters because the ring wraps. With layers A, B, C,
    // moving C below A finds that C's next is A, yet C is on top and has to move; since A is the
    // head, the test fails and the move goes on.
    ZVObjectRef *at = before != nullptr ? ZVCardFindRef(this, before) : nullptr;
    // Already directly below the given one, or on top with none given.
    if ((at != nullptr && ZVDLListNext(ref) == at && at != objptrs) ||
        (at == nullptr && ZVDLListNext(ref) == objptrs))
        return;
    ZVDLListRemove(ref, objptrs);
    // The head is compared again after the removal, because taking out the bottom reference makes
    // the next one the head. An empty ring is a card whose only reference is being moved.
    if (at == nullptr || objptrs == nullptr)
        ZVDLListAppendTo(ref, objptrs);
    else if (at == objptrs)
        ZVDLListInsertTo(ref, objptrs);
    else
        ZVDLListSplice(at, ref);
}

namespace
{
// The reference a removal with keep focus left behind, for the relayer that follows.
ZVObjectRef *s_removed_ref = nullptr;
ZVCard *s_removed_card = nullptr;
} // namespace

bool ZVCardRemoveObject(ZVCard *card, ZVObject *control, bool keep_focus)
{
    ZVObjectRef *ref = ZVCardFindRef(card, control);
    if (ref == nullptr)
        return false;
    if (!keep_focus)
        ZVCardMoveFocusRefs(card, ref, nullptr);
    // The neighbours have to be read while the reference is still linked; the redraw afterwards
    // needs them to know where the control lay.
    ZVObjectRef *below = BelowRef(card, ref), *above = AboveRef(card, ref);
    ZVDLListRemove(ref, card->objptrs);
    if (keep_focus)
    {
        // The reference stays alive (unlinked) until the relayer moves the focus pointers on.
        s_removed_ref = ref;
        s_removed_card = card;
    }
    else
        delete ref;
    if (card->opened > 0)
    {
        // The layer is told first, while the control is still open, then the control is closed and
        // goes back to the stack. A closed card skips all of this, as its controls are neither
        // drawn nor opened by it.
        ZVControlLayerRemoved(control, below, above);
        control->close();
        ZVStack *stack = StackOfCard(card);
        if (stack != nullptr)
            control->owner = stack;
    }
    return true;
}

// Moves a control of an open card to a layer counted from 1 at the bottom. It is closed and
// unlinked, the position is worked out without it, and then it is linked, opened and drawn again.
// Every refusal comes before the first change, so a false answer leaves the card as it was.
bool ZVCardRelayerObject(ZVCard *card, ZVObject *control, uint32_t new_layer)
{
    if (card->opened == 0 || control == nullptr)
        return false;
    if (IsGroup(control->owner) && !ZVRelayerGroupedControls)
        return false;
    if (control->owner != card && control->owner != StackOfCard(card))
        return false;
    // A control that is not directly on the card has no reference here and cannot be moved by this
    // function.
    ZVObjectRef *old_ref = ZVCardFindRef(card, control);
    if (old_ref == nullptr)
        return false;
    uint32_t old_layer = 0;
    {
        uint32_t layer = 0;
        EachRef(card, [&](ZVObjectRef *ref) {
            layer++;
            if (ref == old_ref)
            {
                old_layer = layer;
                return false;
            }
            return true;
        });
    }
    // Groups' children are placed by the group layer; on a card the reference moves in the ring.
    ZVControlLayerRemoved(control, BelowRef(card, old_ref), AboveRef(card, old_ref));
    // Closed here and opened again after the move, so the control's open count stays balanced.
    control->close();
    ZVDLListRemove(old_ref, card->objptrs);
    // The target is counted without the control.
    ZVObject *target = new_layer >= 2 ? ZVCardFindControlByLayer(card, new_layer - 1) : nullptr;
    // The reference goes in just above the target. With layers A, B, C, D and A moving to layer 3,
    // the ring without A is B, C, D; layer 2 of that is C, and A goes after it, giving B, C, A, D.
    // A layer past the top finds no target and is appended; layer 0 or 1 goes to the bottom.
    ZVObjectRef *anchor = nullptr;
    if (target != nullptr)
    {
        ZVObject *top = target;
        while (top != nullptr && top->owner != card && top->owner != StackOfCard(card) && IsGroup(top->owner))
            top = top->owner;
        anchor = ZVCardFindRef(card, top);
        if (anchor != nullptr && top != target && old_layer >= new_layer)
            anchor = ZVDLListPrev(anchor) != ZVDLListPrev(card->objptrs) || anchor != card->objptrs ? ZVDLListPrev(anchor)
                                                                                                     : nullptr;
    }
    if (anchor != nullptr && card->objptrs != nullptr)
        ZVDLListAppend(anchor, old_ref);
    else if (new_layer > 1 || card->objptrs == nullptr)
        ZVDLListAppendTo(old_ref, card->objptrs);
    else
        ZVDLListInsertTo(old_ref, card->objptrs);
    control->owner = card;
    control->open();
    ZVControlLayerInserted(control, BelowRef(card, old_ref), true);
    return true;
}

void ZVCardSetMarked(ZVCard *card, bool marked) { ZVObjectSetFlag(card, marked, kZVCardFlagMarked); }

// Also sets the card's corner to 0, 0, so a card's rectangle starts at its own origin.
void ZVCardSetSize(ZVCard *card, uint16_t width, uint16_t height) { card->rect = {0, 0, width, height}; }

// ---- Lookups ----------------------------------------------------------------------------------------

namespace
{
// The number of objects a group holds in layer order, itself first (the group layer answers for
// its children; without it a group counts as one).
typedef uint32_t (*GroupLayerCounter)(ZVObject *group);
} // namespace

// Layers run from 1 to 65535. References that resolve to nothing are not counted, and a group
// counts as one whatever it holds, so this number can differ from one found by type.
ZVObject *ZVCardFindControlByLayer(ZVCard *card, uint32_t layer)
{
    if (layer < 1 || layer > 65535)
        return nullptr;
    uint32_t n = 0;
    ZVObject *found = nullptr;
    EachRef(card, [&](ZVObjectRef *ref) {
        ZVObject *object = ZVObjectRefResolve(ref);
        if (object == nullptr)
            return true;
        if (++n == layer)
        {
            found = object;
            return false;
        }
        return true;
    });
    // Pointers resolved for a closed card are dropped after use, so that none is kept to an object
    // that may be deleted before the card is next used. The other lookups end the same way.
    if (card->opened == 0)
        ZVCardClearRefCaches(card);
    return found;
}

ZVObject *ZVCardMatchName(ZVCard *card, ZVObjectType type, ZVNameRef p_name)
{
    if (type == kZVObjectTypeCard && p_name != nullptr && ZVNameIsEqualToCaseless(card->name, p_name))
        return card;
    return nullptr;
}

ZVObject *ZVCardMatchId(ZVCard *card, ZVObjectType type, uint32_t p_id, bool alt)
{
    if (type == kZVObjectTypeCard && (card->id == p_id || (alt && card->altid == p_id)))
        return card;
    return nullptr;
}

namespace
{
bool TypeMatches(ZVObject *object, ZVObjectType type)
{
    ZVObjectType actual = object->gettype();
    // Any control is recognized by its place in the type enumeration: group and every type after
    // it count as controls. The order of those values therefore matters to each lookup.
    return type == kZVObjectTypeControl ? actual >= kZVObjectTypeGroup : actual == type;
}

// Whether the object is skipped by the part filter.
bool FilteredOut(ZVObject *object, ZVObjectType type, ZVObjectType part)
{
    if (part == 0)
        return false;
    // Part 0 filters nothing, and groups that are themselves sought pass whatever the part. For
    // the background part a group passes when it is a background, and a plain control when the
    // no-background bit is set on it. For the card part only background groups are left out.
    bool group = IsGroup(object);
    if (type == kZVObjectTypeGroup && group)
        return false;
    if (part == kZVObjectTypeBackground)
        return group ? !IsBackground(object) : (object->flags & kZVGroupFlagNoBackground) == 0;
    if (part == kZVObjectTypeCard)
        return group && IsBackground(object);
    return false;
}

// Under HyperCard addressing an unqualified reference counts in the field's background part or
// in the card part for any other type.
ZVObjectType AddressingPart(ZVCard *card, ZVObjectType type, ZVObjectType part, bool honour)
{
    ZVStack *stack = StackOfCard(card);
    // A part named by the caller wins. The default applies only when the stack has the addressing
    // flag and the caller asked to honour it, so a bare field number then counts background fields
    // and a bare button number counts card buttons.
    if (!honour || part != 0 || stack == nullptr || (stack->flags & kZVStackFlagHCAddressing) == 0 ||
        type == kZVObjectTypeControl || type == 50)
        return part;
    return type == kZVObjectTypeField ? kZVObjectTypeBackground : kZVObjectTypeCard;
}
} // namespace

ZVObjectType ZVCardPartOfObject(ZVObject *object)
{
    // The part is decided by the outermost group, since a nested control belongs wherever that
    // group does. The flag reads in opposite senses: a group without it is a background, while a
    // plain control with it is in the background part.
    ZVObject *top = object;
    while (top->owner != nullptr && IsGroup(top->owner))
        top = top->owner;
    if (IsGroup(top))
        return IsBackground(top) ? kZVObjectTypeBackground : kZVObjectTypeCard;
    return (top->flags & kZVGroupFlagNoBackground) != 0 ? kZVObjectTypeBackground : kZVObjectTypeCard;
}

// Counts objects of a type in layer order up to and including stop, and answers whether stop was
// met. With a button, a field and a second button, stopping at the second button gives 2 and true,
// so that button's number is 2. With no stop it counts everything and answers false.
static bool CountObjects(ZVCard *card, uint32_t type, uint32_t part, ZVObject *stop, uint32_t &r_count, bool honour)
{
    r_count = 0;
    if (card == nullptr)
        return false;
    part = AddressingPart(card, type, part, honour);
    if (card->opened == 0)
        ZVCardPruneRefs(card);
    bool reached = false;
    EachRef(card, [&](ZVObjectRef *ref) {
        ZVObject *object = ZVObjectRefResolve(ref);
        if (object == nullptr || FilteredOut(object, type, part))
            return true;
        // A group counts itself and its descendants; any control counts by layer.
        ZVGroup *group = type != kZVObjectTypeControl ? ZVObjectAsGroup(object) : nullptr;
        if (group != nullptr)
        {
            // The group continues the running count instead of starting its own, so numbers run on
            // through its descendants and into the layers above. It also reports whether stop lay
            // inside it, which ends the walk.
            uint16_t counter = uint16_t(r_count);
            reached = group->count(ZVObjectType(type), stop, counter);
            r_count = counter;
            return !reached;
        }
        if (TypeMatches(object, type))
            r_count++;
        // Tested after the counting, so that stop is included in its own number.
        if (object == stop)
        {
            reached = true;
            return false;
        }
        return true;
    });
    if (card->opened == 0)
        ZVCardClearRefCaches(card);
    return reached;
}

bool ZVCardCountObjectsOfType(ZVCard *card, uint32_t type, uint32_t part, ZVObject *stop, uint32_t &r_count,
                              bool honour)
{
    return CountObjects(card, type, part, stop, r_count, honour);
}

// The first object among the card's refs, in order, that the part does not filter out and the
// match takes; one found there that the stack still owns is the card's. A closed card's refs are
// pruned first and their caches cleared afterwards.
template <typename Match> static ZVObject *FindAmongRefs(ZVCard *card, ZVObjectType type, ZVObjectType part, Match match)
{
    if (card->opened == 0)
        ZVCardPruneRefs(card);
    ZVObject *found = nullptr;
    EachRef(card, [&](ZVObjectRef *ref) {
        ZVObject *object = ZVObjectRefResolve(ref);
        if (object == nullptr || FilteredOut(object, type, part) || !match(object))
            return true;
        found = object;
        return false;
    });
    ZVStack *stack = StackOfCard(card);
    // Only the object the reference names is claimed for the card. When a match went into a group,
    // that is the group, not the descendant the caller gets.
    if (found != nullptr && found->owner == stack)
        found->owner = card;
    if (card->opened == 0)
        ZVCardClearRefCaches(card);
    return found;
}

ZVObject *ZVCardFindObjectByNumber(ZVCard *card, ZVObjectType type, uint32_t number, ZVObjectType part)
{
    if (card == nullptr || number == 0)
        return nullptr;
    part = AddressingPart(card, type, part, true);
    // Numbers that do not fit 16 bits take this path, because the countdown below would cut them:
    // 65537 would become 0 after the subtraction and wrongly find the first object. Here, as for
    // any control, a group counts as one object and its descendants are not entered.
    if (type == kZVObjectTypeControl || number > 65535)
    {
        uint32_t n = number;
        return FindAmongRefs(card, type, part, [&](ZVObject *object) { return TypeMatches(object, type) && --n == 0; });
    }
    // Counting down to the one wanted, a group through its descendants.
    uint16_t counter = uint16_t(number - 1);
    // Kept apart from the result of FindAmongRefs, which is the object directly on the card; the
    // one wanted may lie inside that group.
    ZVObject *found = nullptr;
    FindAmongRefs(card, type, part, [&](ZVObject *object) {
        if (ZVGroup *group = ZVObjectAsGroup(object))
            found = group->findnum(type, counter);
        else if (TypeMatches(object, type) && counter-- == 0)
            found = object;
        return found != nullptr;
    });
    return found;
}

ZVObject *ZVCardFindObjectById(ZVCard *card, ZVObjectType type, uint32_t p_id, ZVObjectType part)
{
    if (card == nullptr)
        return nullptr;
    part = AddressingPart(card, type, part, true);
    ZVStack *stack = StackOfCard(card);
    ZVObject *cached = ZVStackIdCacheLookup(stack, p_id);
    // The cache belongs to the stack, so a hit may be on another card or of the wrong type. It
    // counts only when its outermost group is owned by this card and referenced by it; otherwise
    // the card's references are searched.
    if (cached != nullptr && TypeMatches(cached, type) && !FilteredOut(cached, type, part))
    {
        ZVObject *top = cached;
        while (top->owner != nullptr && IsGroup(top->owner))
            top = top->owner;
        if (top->owner == card && ZVCardFindRef(card, top) != nullptr)
            return cached;
    }
    // This scan compares the objects lying directly on the card and does not enter groups. What it
    // finds is put in the stack's cache for the next lookup.
    ZVObject *found = FindAmongRefs(card, type, part,
                                    [&](ZVObject *object) { return object->id == p_id && TypeMatches(object, type); });
    ZVStackIdCacheAdd(stack, found);
    return found;
}

ZVObject *ZVCardFindObjectByName(ZVCard *card, ZVObjectType type, ZVStringRef p_name, ZVObjectType part)
{
    if (card == nullptr || p_name == nullptr)
        return nullptr;
    int32_t number = 0;
    // A name that reads as an integer is a number: "3" finds the third object of the type, even if
    // another is named "3". Zero and negative numbers find nothing.
    if (ZVStringToInteger(p_name, number))
        return number > 0 ? ZVCardFindObjectByNumber(card, type, uint32_t(number), part) : nullptr;
    part = AddressingPart(card, type, part, true);
    // Names are compared by their shared key, not character by character. Without an existing key
    // for the text no object can match, so the walk is skipped.
    ZVNameRef key = ZVNameFind(p_name);
    if (key == nullptr)
        return nullptr;
    // A group answers for itself and its descendants.
    ZVObject *found = nullptr;
    FindAmongRefs(card, type, part, [&](ZVObject *object) {
        if (ZVGroup *group = ZVObjectAsGroup(object))
            found = group->findname(type, key);
        else if (TypeMatches(object, type) && ZVNameGetKey(object->name) == key)
            found = object;
        return found != nullptr;
    });
    return found;
}

ZVObject *ZVCardFindObjectByOrdinal(ZVCard *card, ZVObjectType type, uint32_t ordinal, ZVObjectType part)
{
    if (card == nullptr)
        return nullptr;
    // Ordinals 11 to 20 stand for first to tenth, so 13 asks for number 3. They need no counting,
    // unlike the ones below, which depend on how many objects there are.
    if (ordinal >= 11 && ordinal <= 20)
        return ZVCardFindObjectByNumber(card, type, ordinal - 10, part);
    uint32_t count = 0;
    CountObjects(card, type, part, nullptr, count, true);
    if (count == 0)
        return nullptr;
    uint32_t number = 0;
    switch (ordinal)
    {
    case 21: // last
        number = count;
        break;
    case 24: // middle
        // Rounds upwards for an even count: of 5 objects the middle is the third, of 4 also the
        // third, and of 1 the first.
        number = count / 2 + 1;
        break;
    case 25: // any
        number = uint32_t(ZVRandomInteger(int32_t(count))) + 1;
        break;
    default:
        return nullptr;
    }
    return ZVCardFindObjectByNumber(card, type, number, part);
}

ZVObject *ZVCardFindObject(ZVCard *card, uint32_t ordinal, ZVStringRef expression, ZVObjectType type,
                           ZVObjectType part)
{
    // Only types after card are looked for on a card; 27 means the expression is an id and 28 that
    // it is a name, while any other value goes to the ordinals.
    if (card == nullptr || type <= kZVObjectTypeCard)
        return nullptr;
    if (ordinal == 27)
    {
        int32_t value = 0;
        // The id must read as a whole number that is not negative, because it is converted to
        // unsigned next.
        if (expression == nullptr || !ZVStringToInteger(expression, value) || value < 0)
            return nullptr;
        return ZVCardFindObjectById(card, type, uint32_t(value), part);
    }
    if (ordinal == 28)
        return ZVCardFindObjectByName(card, type, expression, part);
    return ZVCardFindObjectByOrdinal(card, type, ordinal, part);
}

ZVObject *ZVCardGetFocusedControl(ZVCard *card)
{
    ZVObject *object = card->kfocused != nullptr ? ZVObjectRefResolve(card->kfocused) : nullptr;
    return object;
}

ZVObject *ZVCardFirstReferencedControl(ZVCard *card)
{
    // Answers the control with the mouse focus, not the lowest layer on the card.
    return card->mfocused != nullptr ? ZVObjectRefResolve(card->mfocused) : nullptr;
}

// The rectangle around the card's objects, grown from the card's centre, so the centre is always
// inside unless the last step replaces the result. On a 400 by 300 card with one control at 300,
// 200 sized 50 by 20, the result starts at 200, 150 and is 150 by 70.
ZVRectangle ZVCardGetFormattedRect(ZVCard *card)
{
    int32_t left = card->rect.width / 2, top = card->rect.height / 2, right = left, bottom = top;
    bool any = false;
    ZVRectangle first = {0, 0, 0, 0};
    bool have_first = false;
    EachRef(card, [&](ZVObjectRef *ref) {
        ZVObject *object = ZVObjectRefResolve(ref);
        if (object == nullptr)
            return true;
        ZVRectangle r = object->getrect(false);
        if (!have_first)
        {
            first = r;
            have_first = true;
        }
        // An object with no size would still stretch the bounds to its position, so it is left
        // out.
        if (r.width == 0 && r.height == 0)
            return true;
        left = std::min<int32_t>(left, r.x);
        top = std::min<int32_t>(top, r.y);
        right = std::max<int32_t>(right, int32_t(r.x) + r.width);
        bottom = std::max<int32_t>(bottom, int32_t(r.y) + r.height);
        any = true;
        return true;
    });
    if (card->opened == 0)
        ZVCardClearRefCaches(card);
    ZVRectangle result = {int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
    // When nothing had a size, the result is an empty rectangle at the centre; the first object's
    // rectangle is given instead, so its position is kept.
    if (!any && (result.width == 0 || result.height == 0) && have_first)
        result = first;
    return result;
}

// ---- Groups and backgrounds --------------------------------------------------------------------------

namespace
{
// Sends a group notification only when a handler for it exists along the group's chain.
bool SendIfHandled(ZVObject *group, uint8_t mask, const char *message)
{
    // Suppressed messages count as success, so that opening goes on. Of the real outcomes only an
    // error stops the caller; a message nobody handles does not.
    if (ZVControlMessagesSuppressed)
        return true;
    return ZVObjectMessageIfHandled(group, mask, ZVNameLookupCString(message)) != kZVExecStatusError;
}

// The group's own notification, then the groups inside it (the group layer walks those).
bool OpenGroupControls(ZVObject *group, bool pre)
{
    if (!SendIfHandled(group, pre ? kZVHandledPreOpenControl : kZVHandledOpenControl,
                       pre ? "preOpenControl" : "openControl"))
        return false;
    return ZVGroupOpenControls(reinterpret_cast<ZVGroup *>(group), pre);
}

// Innermost first: the groups inside, then the group.
void CloseGroupControls(ZVObject *group)
{
    ZVGroupCloseControls(reinterpret_cast<ZVGroup *>(group));
    SendIfHandled(group, kZVHandledCloseControl, "closeControl");
}

bool SendBackgroundMessage(ZVCard *card, const char *message, ZVObject *group)
{
    // The message goes to the card, with the group's id as its one parameter, so a handler can
    // tell which background is meant.
    const double numbers[1] = {double(group->id)};
    return ZVStackSendMessageWithNumbers(card, message, numbers, 1) != kZVExecStatusError;
}
} // namespace

bool ZVCardOpenBackgrounds(ZVCard *card, bool pre, ZVCard *other)
{
    if (card == nullptr)
        return true;
    return EachRef(card, [&](ZVObjectRef *ref) {
        ZVObject *group = ZVObjectRefResolve(ref);
        // A background that the other card also refers to stays open across the change of cards,
        // so neither it nor the groups inside it are sent messages. Give no other card to open all
        // of them. Unresolved references fail the background test and are passed over.
        if (!IsBackground(group) || (other != nullptr && ZVCardReferencesId(other, group->id)))
            return true;
        if (!SendBackgroundMessage(card, pre ? "preOpenBackground" : "openBackground", group))
            return false;
        return OpenGroupControls(group, pre);
    });
}

bool ZVCardCloseBackgrounds(ZVCard *card, ZVCard *other)
{
    if (card == nullptr)
        return true;
    return EachRef(card, [&](ZVObjectRef *ref) {
        ZVObject *group = ZVObjectRefResolve(ref);
        if (!IsBackground(group) || (other != nullptr && ZVCardReferencesId(other, group->id)))
            return true;
        // The reverse of opening: the controls inside are told before the card hears that the
        // background closes. An error in the background message ends the walk and is answered as
        // false.
        CloseGroupControls(group);
        return SendBackgroundMessage(card, "closeBackground", group);
    });
}

bool ZVCardOpenGroups(ZVCard *card, bool pre)
{
    if (card == nullptr)
        return true;
    // Takes the groups that are not backgrounds, which the background functions skip, so that
    // between them each group is told once. An error stops the remaining groups.
    return EachRef(card, [&](ZVObjectRef *ref) {
        ZVObject *group = ZVObjectRefResolve(ref);
        if (!IsGroup(group) || IsBackground(group))
            return true;
        return OpenGroupControls(group, pre);
    });
}

bool ZVCardCloseGroups(ZVCard *card)
{
    if (card == nullptr)
        return true;
    // Goes from the top layer down, the reverse of opening. Errors do not stop it, so every group
    // is told even when a handler fails.
    return EachRefReverse(card, [&](ZVObjectRef *ref) {
        ZVObject *group = ZVObjectRefResolve(ref);
        if (!IsGroup(group) || IsBackground(group))
            return true;
        CloseGroupControls(group);
        return true;
    });
}

// ---- Open and close ---------------------------------------------------------------------------------

void ZVCard::open()
{
    // Pruned first, so that references to deleted objects are gone before anything is opened
    // through them.
    ZVCardPruneRefs(this);
    ZVObjectBaseOpen(this);
    EachRef(this, [this](ZVObjectRef *ref) {
        ZVObject *object = ZVObjectRefResolve(ref);
        if (object != nullptr)
        {
            // A control can be shown by several cards through its group, so the card being opened
            // claims it as owner. The owner has to be set before open, which may rely on it.
            object->owner = this;
            object->open();
        }
        return true;
    });
    defbutton = emphasized;
    mgrabbed = 0;
    // Opening starts with no focus; nothing is carried over from an earlier time the card was
    // open.
    oldkfocused = kfocused = mfocused = nullptr;
}

void ZVCard::close()
{
    if (opened == 0)
        return;
    if (ZVCardTooltipCurrent != nullptr)
        ZVCardTooltipCurrent->CardClosing(this);
    ZVStack *stack = StackOfCard(this);
    // The focus is let go while the card and its controls are still open. It is skipped when
    // something has already released it, and the mark is cleared just below so that the next close
    // starts afresh.
    if (stack != nullptr && stack->mode <= kZVStackModeSheet && (state & kZVCardStateFocusReleased) == 0)
        focusout();
    state &= ~kZVCardStateFocusReleased;
    ZVObjectBaseClose(this);
    EachRef(this, [](ZVObjectRef *ref) {
        ZVObject *object = ZVObjectRefResolve(ref);
        // Controls that are not open are passed over, so their open counts are not taken below
        // zero.
        if (object != nullptr && object->opened > 0)
            object->close();
        return true;
    });
    // A card opened more than once keeps its pointers until the last close. During a deletion the
    // clearing has no effect, because the card is already detached.
    if (opened == 0)
    {
        ZVCardClearRefCaches(this);
        kfocused = oldkfocused = mfocused = nullptr;
    }
    defbutton = emphasized = nullptr;
}

// Focus, keys, the mouse and timed messages: stacks/card_focus.cpp.

// ---- Other operations --------------------------------------------------------------------------------

void ZVCard::recompute()
{
    EachRef(this, [](ZVObjectRef *ref) {
        ZVObject *object = ZVObjectRefResolve(ref);
        if (object != nullptr)
            object->recompute();
        return true;
    });
}

bool ZVCard::getshape(ZVObjectShape &r_shape)
{
    r_shape.type = kZVObjectShapeRectangleWithClip;
    r_shape.bounds = rect;
    r_shape.clip = rect;
    r_shape.mask = nullptr;
    return true;
}

void ZVCard::releaseshape(ZVObjectShape &) {}

bool ZVCard::setinheritedfont(ZVFont *p_font)
{
    // When the card's own inherited font did not change, the controls are not asked. Otherwise the
    // answer says whether a control changed, not whether the card did.
    if (!ZVObject::setinheritedfont(p_font))
        return false;
    bool changed = false;
    EachRef(this, [&](ZVObjectRef *ref) {
        ZVObject *object = ZVObjectRefResolve(ref);
        if (object != nullptr && object->setinheritedfont(font))
            changed = true;
        return true;
    });
    return changed;
}

// ---- The message path -------------------------------------------------------------------------------

ZVExecStatus ZVCard::handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from)
{
    if (opened == 0)
        ZVCardPruneRefs(this);
    ZVExecStatus status = ZVObjectRunHandlers(this, kind, message, parameters);
    bool passed = status == kZVExecStatusPass;
    // Without a sender to pass from, only the card's own handlers run and neither backgrounds nor
    // stack are tried. A card handler that neither passed nor left the message unhandled also ends
    // the path here.
    if ((status == kZVExecStatusNotHandled || status == kZVExecStatusPass) && pass_from != nullptr)
    {
        // The backgrounds, top first, skipping the group the message came from.
        EachRefReverse(this, [&](ZVObjectRef *ref) {
            ZVObject *group = ZVObjectRefResolve(ref);
            if (!IsBackground(group) || group == pass_from)
                return true;
            ZVExecStatus group_status = ZVObjectRunHandlers(group, kind, message, parameters);
            // A pass is remembered even when later backgrounds do not handle the message, so the
            // result reads as passed and not as unhandled.
            if (group_status == kZVExecStatusPass)
                passed = true;
            if (group_status != kZVExecStatusPass && group_status != kZVExecStatusNotHandled)
            {
                status = group_status;
                return false;
            }
            return true;
        });
        if (passed && (status == kZVExecStatusNotHandled || status == kZVExecStatusPass))
            status = kZVExecStatusPass;
    }
    if (opened == 0)
        ZVCardClearRefCaches(this);
    if ((status == kZVExecStatusPass || status == kZVExecStatusNotHandled) && pass_from != nullptr && owner != nullptr)
    {
        ZVExecStatus owner_status = owner->handle(kind, message, parameters, this);
        // If something passed the message and the stack had no handler, the result stays a pass.
        // Example: the card has no handler, a background passes, the stack has none; the answer is
        // pass, not unhandled. Any other answer from the stack replaces the status.
        if (!(status == kZVExecStatusPass && owner_status == kZVExecStatusNotHandled))
            status = owner_status;
    }
    // Recorded only when no object is noted yet, so an error raised further along the path keeps
    // its own object.
    if (status == kZVExecStatusError && ZVErrorObject == nullptr)
        ZVErrorObject = this;
    return status;
}

// A card that is not open mends its lists of references around its step, which the step taken whole
// does.
ZVExecStatus ZVCard::handlefirst(uint32_t kind, ZVNameRef name, ZVHandler *handler, ZVParameter *parameters)
{
    if (opened == 0)
        return handle(kind, name, parameters, this);
    return ZVObject::handlefirst(kind, name, handler, parameters);
}

// ---- Delete and paste -------------------------------------------------------------------------------

namespace
{
void RefuseDelete()
{
    if (ZVCurrentExecContext != nullptr)
        ZVExecContextLegacyThrow(*ZVCurrentExecContext, kZVExecErrorCantDelete);
}
} // namespace

bool ZVCard::deleteobject()
{
    // Refused when the card or one of its controls is running a script, the stack cannot be
    // modified, a background is being edited, or the card is protected. All of this is checked
    // before the first message or change.
    ZVStack *stack = StackOfCard(this);
    if (stack == nullptr || inusecount != 0 || (stack->flags & kZVStackFlagCantModify) != 0 ||
        stack->editing != nullptr || (flags & kZVCardFlagCantDelete) != 0)
    {
        RefuseDelete();
        return false;
    }
    bool running = !EachRef(this, [](ZVObjectRef *ref) {
        ZVObject *object = ZVObjectRefResolve(ref);
        // The walk stops at the first control in use, so its negated result means that something
        // on the card is running.
        return object == nullptr || object->inusecount == 0;
    });
    if (running)
    {
        RefuseDelete();
        return false;
    }
    ZVCardPruneRefs(this);
    ZVSellistClear(false);
    // The messages go out while the card is still in its stack with its controls in place, so
    // handlers can still reach them.
    ZVCardCloseGroups(this);
    ZVStackSendMessage(this, "closeCard");
    ZVStackSendMessage(this, "deleteCard");
    ZVUndolistClear();
    // Detached, the references keep their objects from here on.
    state |= kZVCardStateDeleting | kZVCardStateDetached;
    // Comes after the detached mark and before the close. The close would otherwise clear these
    // pointers, and the controls could not be found once they leave the stack.
    ZVCardBindRefs(this);
    bool was_current = stack->curcard == this;
    if (was_current)
        close();
    ZVStackRemoveCard(stack, this);
    ZVCardRingRemoveCard(ZVRecentCards, this);
    ZVCardRingRemoveCard(ZVPushedCards, this);
    state &= ~kZVCardStateDeleting;
    EachRef(this, [&](ZVObjectRef *ref) {
        // Reads the bound pointer directly, since looking up by id may fail as controls are taken
        // out of the stack.
        ZVObject *object = ref->resolved;
        if (object == nullptr)
            return true;
        if ((object->flags & kZVGroupFlagShared) == 0 || !IsGroup(object))
        {
            // The card now owns what lay only on it.
            ZVStackRemoveControl(stack, object);
            object->owner = this;
            ref->owned = true;
        }
        else
        {
            ref->owned = false;
            // A shared group stays in the stack, so it must not keep the deleted card as its
            // owner.
            if (object->opened > 0 && object->owner == this)
                object->owner = stack;
        }
        return true;
    });
    // Only when the deleted card was showing does another have to be opened in its place; a stack
    // that is not open has nothing to show.
    if (was_current && stack->curcard != nullptr && stack->opened > 0)
    {
        stack->curcard->open();
        ZVStackSendMessage(stack->curcard, "openCard");
    }
    ZVObject::deleteobject();
    return true;
}

// Puts a detached card into the default stack after the current card and goes to it. Without a
// default stack, or with one that cannot be modified, it does nothing and the card stays detached.
void ZVCard::paste()
{
    ZVStack *stack = ZVDefaultStack;
    if (stack == nullptr || (stack->flags & kZVStackFlagCantModify) != 0)
        return;
    owner = stack;
    uint32_t old_id = id;
    id = ZVStackNextId(stack);
    EachRef(this, [&](ZVObjectRef *ref) {
        ZVObject *object = ref->resolved;
        if (object == nullptr)
            return true;
        // What the card holds joins the stack; a background it only refers to stays shared.
        if (ref->owned || (object->flags & kZVGroupFlagShared) == 0 || !IsGroup(object))
        {
            // The old ids may be in use in this stack, so everything that joins gets a new one,
            // down through a group's children.
            object->id = ZVStackNextId(stack);
            object->owner = stack;
            ZVStackAppendControl(stack, object);
            if (IsGroup(object))
                ZVGroupAssignIds(static_cast<ZVGroup *>(object));
            // Controls keep some data per card under the card's id, so it is carried from the old
            // id to the new one.
            if (ZVControl *control = ZVObjectAsControl(object))
                control->copycarddata(old_id, id, true);
        }
        // The stack owns the objects from now on. The reference is set again because the object's
        // id may just have changed.
        ref->owned = false;
        ZVObjectRefSetObject(ref, object);
        return true;
    });
    // Cleared only once every reference is bound to an object of this stack; earlier, pruning
    // could have dropped references by their old ids.
    state &= ~kZVCardStateDetached;
    ZVStackInsertCardAfterCurrent(stack, this);
    ZVStackGoCard(stack, this, true);
    ZVStackSendMessage(this, "newCard");
}

// Copies a card, cloning its objects when asked. With renew the copy and its clones get new ids
// and the copy is placed after the current card; without it the ids are kept and the copy stays
// detached and unplaced. The default stack is the destination, or the card's own stack when there
// is none.
ZVCard *ZVCardCreateCopy(ZVCard *card, bool renew, bool with_objects)
{
    if (card == nullptr)
        return nullptr;
    // Done before copying so that the copy gets no reference to a deleted object, and so that both
    // rings match entry for entry in the walk below.
    ZVCardPruneRefs(card);
    ZVCard *copy = new ZVCard(*card);
    ZVStack *stack = ZVDefaultStack != nullptr ? ZVDefaultStack : StackOfCard(card);
    ZVStack *source_stack = StackOfCard(card);
    copy->owner = stack;
    copy->id = card->id;
    copy->state |= kZVCardStateDetached;
    if (with_objects)
    {
        ZVObjectRef *target = copy->objptrs;
        EachRef(card, [&](ZVObjectRef *ref) {
            ZVObject *object = ZVObjectRefResolve(ref);
            if (object != nullptr && target != nullptr)
            {
                bool shared = IsGroup(object) && (object->flags & kZVGroupFlagShared) != 0;
                // Within one stack a shared group is referred to again, not cloned, so both cards
                // show the same one. In another stack it has to be cloned, as the group does not
                // exist there.
                if (!shared || stack != source_stack)
                {
                    ZVObject *clone = ZVStackCloneChild(object);
                    if (clone != nullptr)
                    {
                        clone->id = renew ? ZVStackNextId(stack) : object->id;
                        if (stack != source_stack)
                            clone->owner = copy;
                        if (stack != nullptr)
                            ZVStackAppendControl(stack, clone);
                        ZVObjectRefSetObject(target, clone);
                        target->owned = !IsGroup(clone) || (clone->flags & kZVGroupFlagShared) == 0;
                    }
                }
                else
                {
                    ZVObjectRefSetObject(target, object);
                    target->owned = false;
                }
            }
            if (target != nullptr)
                target = ZVDLListNext(target) != copy->objptrs ? ZVDLListNext(target) : nullptr;
            return true;
        });
    }
    if (renew && stack != nullptr)
    {
        copy->id = ZVStackNextId(stack);
        if (with_objects)
            EachRef(copy, [&](ZVObjectRef *ref) {
                if (ZVControl *control = ZVObjectAsControl(ZVObjectRefResolve(ref)))
                    control->copycarddata(card->id, copy->id, ref->owned);
                return true;
            });
        ZVStackInsertCardAfterCurrent(stack, copy);
        copy->state &= ~kZVCardStateDetached;
    }
    if (card->opened == 0)
        ZVCardClearRefCaches(card);
    return copy;
}
