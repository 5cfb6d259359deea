// The Interface module's commands that change which objects exist and where they lie: group and
// ungroup, place and remove a background, undo, delete, relayer, clone, and copy or cut objects
// into a stack, card or group. Controls on a card are owned by the stack (or by the card while it
// is open) and the card refers to them; controls in a group are the group's children. The
// helpers below take a control out of whichever owner holds it and put it into another, closing
// and opening it with the card or group it leaves and joins.

#include "modules/interface_restructure.h"

#include <new>

#include "stacks/control.h"
#include "foundation/foundation.h"
#include "stacks/redraw.h"
#include "modules/interface_objects.h"
#include "system/settings.h"
#include "objects/object_handle.h"
#include "objects/selection.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "stacks/background_editing.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/open_stacks.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_open.h"
#include "stacks/stack_services.h"
#include "text/field.h"
#include "images/paint_editing.h"

const ZVExecMethodInfo kZVInterfaceCloneMethod = {"Interface.Clone", 3};
const ZVExecMethodInfo kZVInterfaceDeleteObjectsMethod = {"Interface.DeleteObjects", 2};
const ZVExecMethodInfo kZVInterfaceDeleteMethod = {"Interface.Delete", 0};
const ZVExecMethodInfo kZVInterfaceGroupControlsMethod = {"Interface.GroupControls", 2};
const ZVExecMethodInfo kZVInterfaceGroupSelectionMethod = {"Interface.GroupSelection", 0};
const ZVExecMethodInfo kZVInterfaceCopyObjectsToContainerMethod = {"Interface.CopyObjectsToContainer", 4};
const ZVExecMethodInfo kZVInterfaceCutObjectsToContainerMethod = {"Interface.CutObjectsToContainer", 4};

namespace
{

// Execution errors of the commands.
enum : int32_t
{
    kErrorCantDelete = 76,
    kErrorCantClone = 104,
    kErrorCantModify = 105,
    kErrorBadDestination = 124,
    kErrorBadObjectKind = 126,
    kErrorPlaceOnCard = 386,
    kErrorPlaceOwner = 389,
    kErrorUngroupNotGroup = 607,
    kErrorRemoveNested = 721,
    kErrorGroupShared = 723,
    kErrorRelayerOwner = 767,
    kErrorRelayerNoLayer = 768,
    kErrorRelayerNotControl = 770,
    kErrorRelayerElsewhere = 771,
    kErrorRelayerTarget = 774,
    kErrorRelayerIntoItself = 775,
    kErrorRelayerLost = 776,
    kErrorGroupCards = 782,
    kErrorGroupNotOnCard = 796,
};

const char kGroupTooDeep[] = "groups nested too deeply";

bool IsCard(ZVObject *object) { return object != nullptr && object->gettype() == kZVObjectTypeCard; }
bool IsGroup(ZVObject *object) { return object != nullptr && object->gettype() == kZVObjectTypeGroup; }
bool IsStack(ZVObject *object) { return object != nullptr && object->gettype() == kZVObjectTypeStack; }
bool IsClip(ZVObject *object)
{
    return object != nullptr &&
           (object->gettype() == kZVObjectTypeAudioClip || object->gettype() == kZVObjectTypeVideoClip);
}

// The long id of the object into "it".
void SetItToLongId(ZVExecContext &ctxt, ZVObject *object)
{
    ZVStringRef id = nullptr;
    if (object != nullptr && object->getnameofkind(kZVObjectNameKindLongId, id))
        ZVExecContextSetIt(ctxt, id);
    ZVValueRelease(id);
}

// The card the object lies on, through the card it was reached by: the card of the part, or the
// current card of its stack.
ZVCard *CardOf(ZVObject *object, uint32_t part)
{
    while (IsGroup(object->owner))
        object = object->owner;
    if (IsCard(object->owner))
        return static_cast<ZVCard *>(object->owner);
    return ZVObjectFindCard(object, part);
}

// The owner in whose list the control lies: its group, else its card.
ZVObject *ListOwnerOf(ZVObject *control, uint32_t part)
{
    if (IsGroup(control->owner))
        return control->owner;
    return CardOf(control, part);
}

// The object of the card's reference after (or, with before, the first of) the given one; none
// at the end.
ZVObject *CardObjectAfter(ZVCard *card, ZVObject *object)
{
    ZVObjectRef *head = card->objptrs;
    if (head == nullptr)
        return nullptr;
    if (object == nullptr)
        return ZVObjectRefResolve(head);
    ZVObjectRef *ref = ZVCardFindRef(card, object);
    if (ref == nullptr || ZVDLListNext(ref) == head)
        return nullptr;
    return ZVObjectRefResolve(ZVDLListNext(ref));
}

// Takes the control out of its card or group; it belongs to its stack afterwards, on no card.
void DetachControl(ZVControl *control, ZVObject *list_owner)
{
    ZVStack *stack = control->getstack();
    if (IsGroup(list_owner))
    {
        ZVGroupRemoveControl(static_cast<ZVGroup *>(list_owner), control, true);
        return;
    }
    ZVCard *card = static_cast<ZVCard *>(list_owner);
    ZVCardRemoveObject(card, control, false);
    if (stack != nullptr)
        ZVStackRemoveControl(stack, control);
    control->owner = stack;
}

// Puts a detached control into the card or group before the neighbour (none: on top), opened as
// often as its new owner is.
void AttachControl(ZVControl *control, ZVObject *list_owner, ZVObject *neighbour)
{
    list_owner->insertchild(control, neighbour);
    for (uint32_t i = 0; i < list_owner->opened; i++)
        control->open();
    ZVControlRedraw(control);
}

// Deletes a card: the backgrounds it shares with other cards stay in the stack, and those that
// belonged to it belong to the stack afterwards, so that none keeps the deleted card as owner.
bool DeleteCard(ZVCard *card)
{
    ZVStack *stack = card->getstack();
    if (!card->deleteobject())
        return false;
    if (stack != nullptr && stack->controls != nullptr)
    {
        ZVObject *control = stack->controls;
        do
        {
            if (control->owner == card)
                control->owner = stack;
            control = ZVDLListNext(control);
        } while (control != stack->controls);
    }
    return true;
}

// Whether the stack of the object cannot be changed by scripts.
bool CantModify(ZVStack *stack) { return stack != nullptr && (stack->flags & kZVStackFlagCantModify) != 0; }

} // namespace

// ---- Group, ungroup, place and remove -------------------------------------------------------------

namespace
{

// Groups the controls (in list order) on their card into the group the last ungroup of the stack
// dissolved, else a new group made from the group template, placed where the lowest of them
// was. Every control is tested before any moves.
bool GroupControls(ZVExecContext &ctxt, ZVObject **controls, const uint32_t *parts, uint32_t count,
                   ZVObject *&r_group)
{
    r_group = nullptr;
    if (count == 0)
        return true;
    ZVCard *card = nullptr;
    for (uint32_t i = 0; i < count; i++)
    {
        ZVObject *control = controls[i];
        if (!ZVObjectIsControl(control) || IsGroup(control->owner))
        {
            ZVExecContextLegacyThrow(ctxt, kErrorGroupNotOnCard);
            return false;
        }
        if (IsGroup(control) && (control->flags & kZVGroupFlagShared) != 0)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorGroupShared);
            return false;
        }
        ZVCard *on = CardOf(control, parts[i]);
        if (on == nullptr || ZVCardFindRef(on, control) == nullptr)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorGroupNotOnCard);
            return false;
        }
        if (card != nullptr && on != card)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorGroupCards);
            return false;
        }
        card = on;
        // The same control twice would leave its own ring.
        for (uint32_t j = 0; j < i; j++)
            if (controls[j] == control)
            {
                ZVExecContextLegacyThrow(ctxt, kErrorGroupCards);
                return false;
            }
    }
    // The new group holds the deepest of them one level down; beyond the limit nothing moves.
    for (uint32_t i = 0; i < count; i++)
        if (ZVGroupNestingDepth(static_cast<ZVControl *>(controls[i])) >= kZVGroupMaximumDepth)
        {
            ZVResultSetCString(kGroupTooDeep);
            return false;
        }
    ZVStack *stack = card->getstack();
    // The group the last ungroup dissolved takes the controls back, with its id, name and script.
    ZVGroup *group = stack != nullptr ? ZVStackTakeRemovedGroup(stack) : nullptr;
    bool reused = group != nullptr;
    ZVGroup *source = ZVObjectAsGroup(ZVTemplateGroup);
    if (!reused)
        group = source != nullptr ? static_cast<ZVGroup *>(source->clone(false, kZVPlacementNone, false))
                                  : new (std::nothrow) ZVGroup();
    if (group == nullptr || stack == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorCantClone);
        return false;
    }
    // The group takes the place of the lowest control: before the first object above it that
    // is not grouped.
    ZVObject *neighbour = nullptr;
    for (ZVObject *object = CardObjectAfter(card, nullptr); object != nullptr; object = CardObjectAfter(card, object))
    {
        bool grouped = false;
        for (uint32_t i = 0; i < count && !grouped; i++)
            grouped = controls[i] == object;
        if (grouped)
        {
            neighbour = CardObjectAfter(card, object);
            for (bool found = true; found && neighbour != nullptr;)
            {
                found = false;
                for (uint32_t i = 0; i < count && !found; i++)
                    found = controls[i] == neighbour;
                if (found)
                    neighbour = CardObjectAfter(card, neighbour);
            }
            break;
        }
    }
    // The controls stay on their card, so they stay open while they move into the group unless
    // the group gives them another font, or one of them holds the keyboard or the pointer (which
    // leave it, as a close would make them): closing and opening them again would walk every
    // group nested in them, at every level a script groups.
    bool keep_open = (group->fontattrflags & 0x7) == 0;
    for (uint32_t i = 0; i < count && keep_open; i++)
        for (ZVObjectRef *focus : {card->kfocused, card->oldkfocused, card->mfocused})
            if (focus != nullptr && ZVObjectRefResolve(focus) == controls[i])
                keep_open = false;
    ZVControl *ring = nullptr;
    for (uint32_t i = 0; i < count; i++)
    {
        ZVControl *control = static_cast<ZVControl *>(controls[i]);
        if (keep_open)
        {
            card->removechild(control);
            control->owner = stack;
        }
        else
            DetachControl(control, card);
        ZVDLListAppendTo(control, ring);
    }
    if (!reused)
        group->id = ZVStackNextId(stack);
    group->owner = stack;
    if (keep_open)
    {
        // Opened empty, as often as the card is; the open controls join it afterwards.
        AttachControl(group, card, neighbour);
        ZVGroupSetControls(group, ring);
        ZVGroupComputeRect(group, false);
        ZVControlRedraw(group);
    }
    else
    {
        ZVGroupSetControls(group, ring);
        ZVGroupComputeRect(group, false);
        AttachControl(group, card, neighbour);
    }
    r_group = group;
    return true;
}

} // namespace

void ZVInterfaceExecGroupControls(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count)
{
    ZVObject **controls = new (std::nothrow) ZVObject *[count + 1];
    uint32_t *parts = new (std::nothrow) uint32_t[count + 1];
    if (controls != nullptr && parts != nullptr)
    {
        for (uint32_t i = 0; i < count; i++)
        {
            controls[i] = objects[i].object;
            parts[i] = objects[i].part_id;
        }
        ZVObject *group = nullptr;
        if (GroupControls(ctxt, controls, parts, count, group) && group != nullptr)
            SetItToLongId(ctxt, group);
    }
    delete[] controls;
    delete[] parts;
}

void ZVInterfaceExecGroupSelection(ZVExecContext &ctxt)
{
    uint32_t count = ZVSellistCount();
    if (count == 0)
        return;
    ZVSellistSortByLayer();
    ZVObject **controls = new (std::nothrow) ZVObject *[count];
    uint32_t *parts = new (std::nothrow) uint32_t[count];
    if (controls != nullptr && parts != nullptr)
    {
        count = ZVSellistList(controls, count);
        for (uint32_t i = 0; i < count; i++)
            parts[i] = 0;
        ZVObject *group = nullptr;
        if (GroupControls(ctxt, controls, parts, count, group) && group != nullptr)
        {
            ZVSellistClearSilently();
            ZVSellistSelectOnly(group);
        }
    }
    delete[] controls;
    delete[] parts;
}

void ZVInterfaceExecUngroupObject(ZVExecContext &, ZVObject *object)
{
    ZVGroup *group = ZVObjectAsGroup(object);
    if (group != nullptr && group->getstack() != nullptr)
        ZVStackUngroup(group->getstack(), group);
}

void ZVInterfaceExecUngroupSelection(ZVExecContext &ctxt)
{
    if (ZVTopStack == nullptr || ZVSellistCount() == 0)
        return;
    ZVObject *first = ZVSellistFirst();
    if (!IsGroup(first))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorUngroupNotGroup);
        return;
    }
    ZVInterfaceExecUngroupObject(ctxt, first);
}

void ZVInterfaceExecPlaceGroupOnCard(ZVExecContext &ctxt, ZVObject *object, ZVObject *card_object)
{
    ZVGroup *group = ZVObjectAsGroup(object);
    if (group == nullptr || !(IsCard(group->owner) || IsStack(group->owner)))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorPlaceOwner);
        return;
    }
    ZVCard *card = IsCard(card_object) ? static_cast<ZVCard *>(card_object) : nullptr;
    if (card == nullptr || card->getstack() != group->getstack() || ZVCardReferencesId(card, group->id))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorPlaceOnCard);
        return;
    }
    if ((group->flags & kZVGroupFlagShared) == 0)
        group->flags &= ~kZVGroupFlagNoBackground;
    group->flags |= kZVGroupFlagShared;
    // A group that belongs to a card keeps it.
    ZVObject *owner = group->owner;
    ZVCardAddObject(card, group);
    if (IsCard(owner))
        group->owner = owner;
    ZVControlRedraw(group);
}

void ZVInterfaceExecRemoveGroupFromCard(ZVExecContext &ctxt, ZVObject *object, uint32_t, ZVObject *card_object)
{
    ZVGroup *group = ZVObjectAsGroup(object);
    if (group == nullptr)
        return;
    if (IsGroup(group->owner))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorRemoveNested);
        return;
    }
    ZVCard *card = IsCard(card_object) ? static_cast<ZVCard *>(card_object) : nullptr;
    // A group that leaves the card it belonged to belongs to its stack.
    if (card != nullptr && ZVCardRemoveObject(card, group, false) && group->owner == card && card->getstack() != nullptr)
        group->owner = card->getstack();
    group->flags |= kZVGroupFlagShared;
    if (card != nullptr && card->getstack() != nullptr)
        ZVStackDirtyAll(card->getstack());
}

void ZVInterfaceExecUndo(ZVExecContext &) { ZVUndolistUndo(); }

// ---- Delete -------------------------------------------------------------------------------------------

void ZVInterfaceExecDelete(ZVExecContext &)
{
    ZVField *field = ZVFocusedField;
    int32_t start = 0, end = 0;
    if (field != nullptr && ZVFieldGetSelectedRange(field, start, end) && start < end)
    {
        ZVFieldReplaceRange(field, 0, start, end, ZVEmptyString);
        ZVFieldSelectRange(field, start, start, false);
        return;
    }
    if (ZVImage *image = ZVImageGetSelectionImage())
    {
        ZVImageClearSelection(image);
        return;
    }
    ZVSellistDeleteSelected();
}

void ZVInterfaceExecDeleteObjects(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
    {
        ZVObject *object = objects[i].object;
        if (object == nullptr)
            continue;
        if (!(IsCard(object) ? DeleteCard(static_cast<ZVCard *>(object)) : object->deleteobject()))
        {
            ZVExecContextLegacyThrow(ctxt, kErrorCantDelete);
            return;
        }
        if (IsStack(object))
            ZVStacklistRemove(ZVStacksToDelete, static_cast<ZVStack *>(object));
        ZVObjectScheduleDelete(object);
    }
}

// ---- Relayer --------------------------------------------------------------------------------------------

namespace
{

void Relayer(ZVExecContext &ctxt, int32_t relation, ZVObject *object, uint32_t part, ZVObject *target,
             uint32_t target_part)
{
    ZVControl *control = ZVObjectAsControl(object);
    if (control == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorRelayerNotControl);
        return;
    }
    bool into = relation == kZVRelayerRelationFront || relation == kZVRelayerRelationBack;
    if (target == nullptr || (into && !IsCard(target) && !IsGroup(target)))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorRelayerOwner);
        return;
    }
    if (!into && !ZVObjectIsControl(target))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorRelayerTarget);
        return;
    }
    ZVCard *card = CardOf(control, part);
    ZVCard *target_card = IsCard(target) ? static_cast<ZVCard *>(target) : CardOf(target, target_part);
    if (control->getstack() != target->getstack() || card == nullptr || card != target_card)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorRelayerElsewhere);
        return;
    }
    // The new owner and the object the control goes before (none: on top).
    ZVObject *owner = nullptr, *neighbour = nullptr;
    if (into)
    {
        owner = target;
        if (relation == kZVRelayerRelationBack)
            neighbour = IsCard(owner) ? CardObjectAfter(card, nullptr) : static_cast<ZVGroup *>(owner)->controls;
    }
    else
    {
        owner = ListOwnerOf(target, target_part);
        if (relation == kZVRelayerRelationBefore)
            neighbour = target;
        else if (IsCard(owner))
            neighbour = CardObjectAfter(card, target);
        else
        {
            ZVGroup *group = static_cast<ZVGroup *>(owner);
            ZVControl *next = ZVDLListNext(static_cast<ZVControl *>(target));
            neighbour = next != group->controls ? next : nullptr;
        }
    }
    for (ZVObject *up = owner; IsGroup(up); up = up->owner)
        if (up == control)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorRelayerIntoItself);
            return;
        }
    // Going before itself keeps the control where it is.
    if (neighbour == control)
        return;
    if (!ZVGroupCanHold(owner, control))
    {
        ZVResultSetCString(kGroupTooDeep);
        return;
    }
    ZVObject *old_owner = ListOwnerOf(control, part);
    if (old_owner == owner)
    {
        owner->relayerchild(control, neighbour);
        ZVControlRedraw(control);
        if (card->getstack() != nullptr)
            ZVStackDirtyAll(card->getstack());
        return;
    }
    // Moving to another owner: the card gives up the keyboard focus first, whose messages may
    // delete what the move needs.
    bool focused = (card->state & kZVObjectStateFocused) != 0;
    ZVObjectHandle *control_handle = ZVObjectHandleAcquire(control);
    ZVObjectHandle *owner_handle = ZVObjectHandleAcquire(owner);
    ZVObjectHandle *neighbour_handle = neighbour != nullptr ? ZVObjectHandleAcquire(neighbour) : nullptr;
    if (focused)
        card->focusout();
    bool valid = ZVObjectHandleIsValid(control_handle) && ZVObjectHandleIsValid(owner_handle) &&
                 (neighbour == nullptr || ZVObjectHandleIsValid(neighbour_handle));
    if (valid && neighbour != nullptr)
        valid = IsCard(owner) ? ZVCardFindRef(static_cast<ZVCard *>(owner), neighbour) != nullptr
                              : neighbour->owner == owner;
    if (valid)
    {
        DetachControl(control, ListOwnerOf(control, part));
        AttachControl(control, owner, neighbour);
        if (card->getstack() != nullptr)
            ZVStackDirtyAll(card->getstack());
    }
    else
    {
        ZVExecContextLegacyThrow(ctxt, kErrorRelayerLost);
        ctxt.status = kZVExecStatusError;
    }
    if (focused && valid)
        card->focusin();
    ZVObjectHandleDrop(control_handle);
    ZVObjectHandleDrop(owner_handle);
    if (neighbour_handle != nullptr)
        ZVObjectHandleDrop(neighbour_handle);
}

} // namespace

void ZVInterfaceExecRelayerRelativeToControl(ZVExecContext &ctxt, int32_t relation, ZVObject *object, uint32_t part,
                                             ZVObject *target, uint32_t target_part)
{
    Relayer(ctxt, relation, object, part, target, target_part);
}

void ZVInterfaceExecRelayerRelativeToOwner(ZVExecContext &ctxt, int32_t relation, ZVObject *object, uint32_t part)
{
    if (!ZVObjectIsControl(object))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorRelayerNotControl);
        return;
    }
    Relayer(ctxt, relation, object, part, ListOwnerOf(object, part), part);
}

void ZVInterfaceExecRelayerToLayer(ZVExecContext &ctxt, int32_t relation, ZVObject *object, uint32_t part,
                                   uint32_t layer)
{
    if (!ZVObjectIsControl(object))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorRelayerNotControl);
        return;
    }
    ZVCard *card = CardOf(object, part);
    ZVObject *target = card != nullptr ? ZVCardFindControlByLayer(card, layer) : nullptr;
    if (target == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorRelayerNoLayer);
        return;
    }
    Relayer(ctxt, relation, object, part, target, card->id);
}

// ---- Clone ----------------------------------------------------------------------------------------------

namespace
{

void NameObject(ZVObject *object, ZVStringRef name)
{
    ZVNameRef made = nullptr;
    if (ZVNameCreate(name, made))
        ZVObjectSetName(object, made);
    ZVValueRelease(made);
}

ZVObject *CloneStack(ZVStack *stack, ZVStringRef name, bool invisible)
{
    ZVStack *copy = ZVStackClone(stack);
    if (copy == nullptr)
        return nullptr;
    if (ZVStringIsEmpty(name))
    {
        ZVStringRef copy_name = nullptr;
        if (ZVStringFormat(copy_name, "Copy of %@", ZVNameGetString(stack->name != nullptr ? stack->name : ZVEmptyName)))
            NameObject(copy, copy_name);
        ZVValueRelease(copy_name);
    }
    if (invisible)
        copy->flags &= ~kZVObjectFlagVisible;
    ZVDefaultStack = copy;
    ZVStackOpenRect(copy, copy->rect, ZVStackDefaultOpenMode(copy), nullptr, 0, 0);
    return copy;
}

ZVObject *CloneCard(ZVExecContext &ctxt, ZVCard *card)
{
    ZVStack *stack = card->getstack();
    if ((CantModify(stack) && stack == ZVDefaultStack) || CantModify(ZVDefaultStack))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorCantModify);
        return nullptr;
    }
    if (ZVDefaultStack == nullptr)
        return nullptr;
    ZVStackStopEditingBackground(stack);
    return ZVCardCreateCopy(card, true, true);
}

ZVObject *CloneControl(ZVExecContext &ctxt, ZVControl *control, bool invisible)
{
    ZVStack *stack = control->getstack();
    if (IsGroup(control) && stack != nullptr && stack->editing == control)
        return nullptr;
    if (CantModify(stack))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorCantModify);
        return nullptr;
    }
    // A control on a closed card is attached to the card it was reached through.
    ZVObject *saved_owner = control->owner;
    if (!IsGroup(control->owner) && !IsCard(control->owner) && stack != nullptr && stack->curcard != nullptr)
        control->owner = stack->curcard;
    ZVControl *copy = control->clone(true, kZVPlacementOffset, invisible);
    control->owner = saved_owner;
    return copy;
}

} // namespace

void ZVInterfaceExecClone(ZVExecContext &ctxt, ZVObject *object, uint32_t, ZVStringRef name, bool invisible)
{
    if (object == nullptr)
        return;
    ZVStack *saved_default = ZVDefaultStack;
    ZVObject *copy = nullptr;
    uint32_t errors = ZVExecutionErrorList->count;
    if (IsStack(object))
        copy = CloneStack(static_cast<ZVStack *>(object), name, invisible);
    else if (IsCard(object))
        copy = CloneCard(ctxt, static_cast<ZVCard *>(object));
    else if (ZVObjectIsControl(object))
        copy = CloneControl(ctxt, static_cast<ZVControl *>(object), invisible);
    ZVDefaultStack = saved_default;
    if (copy == nullptr)
    {
        if (ZVExecutionErrorList->count == errors)
            ZVExecContextLegacyThrow(ctxt, kErrorCantClone);
        return;
    }
    if (!ZVStringIsEmpty(name))
        NameObject(copy, name);
    SetItToLongId(ctxt, copy);
}

// ---- Copy and cut into a destination ------------------------------------------------------------------

namespace
{

// Whether the object may go into the destination.
bool FitsInto(ZVObject *object, ZVObject *destination)
{
    if (object == nullptr || destination == nullptr)
        return false;
    if (ZVObjectIsControl(object))
        return IsStack(destination) || IsCard(destination) || IsGroup(destination);
    if (IsClip(object) || IsCard(object))
        return IsStack(destination);
    return true;
}

// A clip leaves its stack's list and joins the destination stack's.
void MoveClip(ZVObject *clip, ZVStack *to)
{
    ZVStack *from = clip->getstack();
    bool audio = clip->gettype() == kZVObjectTypeAudioClip;
    if (from != nullptr)
    {
        ZVObject *&list = audio ? from->aclips : from->vclips;
        ZVDLListRemove(clip, list);
        ZVStackIdCacheRemove(from, clip);
    }
    clip->id = ZVStackNextId(to);
    if (audio)
        ZVStackAppendAudioClip(to, clip);
    else
        ZVStackAppendVideoClip(to, clip);
}

ZVObject *CopyClip(ZVObject *clip, ZVStack *to)
{
    ZVObject *copy = ZVStackCloneChild(clip);
    if (copy == nullptr)
        return nullptr;
    copy->id = ZVStackNextId(to);
    if (clip->gettype() == kZVObjectTypeAudioClip)
        ZVStackAppendAudioClip(to, copy);
    else
        ZVStackAppendVideoClip(to, copy);
    return copy;
}

ZVObject *CopyCard(ZVCard *card, ZVStack *to)
{
    ZVStack *saved_default = ZVDefaultStack;
    ZVDefaultStack = to;
    ZVStackStopEditingBackground(to);
    ZVCard *copy = ZVCardCreateCopy(card, true, true);
    ZVDefaultStack = saved_default;
    return copy;
}

// The card or group a control copied into the destination joins.
ZVObject *ControlHolder(ZVObject *destination)
{
    if (IsStack(destination))
        return static_cast<ZVStack *>(destination)->curcard;
    return destination;
}

ZVObject *CopyControl(ZVControl *control, ZVObject *destination)
{
    ZVObject *holder = ControlHolder(destination);
    if (holder == nullptr || !ZVGroupCanHold(holder, control))
        return nullptr;
    ZVStack *from = control->getstack();
    bool elsewhere = from != holder->getstack() || control->owner == nullptr;
    ZVObject *saved_owner = control->owner;
    control->owner = holder;
    ZVRedrawLockScreen();
    ZVControl *copy = control->clone(true, kZVPlacementNone, false);
    ZVRedrawUnlockScreen();
    control->owner = saved_owner;
    if (copy == nullptr)
        return nullptr;
    if (elsewhere)
        copy->reducecarddata();
    ZVControlRedraw(copy);
    return copy;
}

// Moves a control into the destination: out of its card or group, into the new card or group
// on top. A control may not go into itself (a group into one of its own groups).
ZVObject *MoveControl(ZVControl *control, uint32_t part, ZVObject *destination)
{
    ZVObject *holder = ControlHolder(destination);
    if (holder == nullptr || control->owner == nullptr)
        return nullptr;
    for (ZVObject *up = holder; IsGroup(up); up = up->owner)
        if (up == control)
            return nullptr;
    ZVObject *old_owner = ListOwnerOf(control, part);
    if (old_owner != holder && !ZVGroupCanHold(holder, control))
        return nullptr;
    if (old_owner == nullptr || old_owner == holder)
        return old_owner == holder ? control : nullptr;
    ZVStack *from = control->getstack(), *to = holder->getstack();
    if (from != to && to != nullptr)
    {
        // The control keeps one set of per-card data and takes ids of its new stack.
        DetachControl(control, old_owner);
        if (from != nullptr)
            ZVStackIdCacheRemove(from, control);
        control->id = ZVStackNextId(to);
        if (IsGroup(control))
            ZVGroupAssignIds(static_cast<ZVGroup *>(control));
        control->owner = to;
        AttachControl(control, holder, nullptr);
        control->reducecarddata();
        return control;
    }
    DetachControl(control, old_owner);
    AttachControl(control, holder, nullptr);
    return control;
}

// Moves a card to the end of another stack with its own controls; its backgrounds stay with
// the old stack. A stack's last card stays.
ZVObject *MoveCard(ZVCard *card, ZVStack *to)
{
    ZVStack *from = card->getstack();
    if (from == nullptr || from == to || ZVStackCountCards(from) < 2)
        return nullptr;
    ZVObject *copy = CopyCard(card, to);
    if (copy == nullptr)
        return nullptr;
    // A card that refuses to go leaves no copy behind.
    if (!DeleteCard(card))
    {
        if (copy->deleteobject())
            ZVObjectScheduleDelete(copy);
        return nullptr;
    }
    ZVObjectScheduleDelete(card);
    return copy;
}

void CopyOrCut(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count, ZVObject *destination, bool cut)
{
    for (uint32_t i = 0; i < count; i++)
    {
        if (!FitsInto(objects[i].object, destination))
        {
            ZVExecContextLegacyThrow(ctxt, kErrorBadDestination);
            return;
        }
        ZVObject *holder = ZVObjectIsControl(objects[i].object) ? ControlHolder(destination) : nullptr;
        if (holder != nullptr && !ZVGroupCanHold(holder, static_cast<ZVControl *>(objects[i].object)))
        {
            ZVResultSetCString(kGroupTooDeep);
            return;
        }
    }
    ZVObject *last = nullptr;
    for (uint32_t i = 0; i < count; i++)
    {
        ZVObject *object = objects[i].object;
        ZVObject *made = nullptr;
        if (IsClip(object))
        {
            ZVStack *to = static_cast<ZVStack *>(destination);
            if (cut)
            {
                MoveClip(object, to);
                made = object;
            }
            else
                made = CopyClip(object, to);
        }
        else if (IsCard(object))
            made = cut ? MoveCard(static_cast<ZVCard *>(object), static_cast<ZVStack *>(destination))
                       : CopyCard(static_cast<ZVCard *>(object), static_cast<ZVStack *>(destination));
        else if (ZVObjectIsControl(object))
            made = cut ? MoveControl(static_cast<ZVControl *>(object), objects[i].part_id, destination)
                       : CopyControl(static_cast<ZVControl *>(object), destination);
        else
        {
            ZVExecContextLegacyThrow(ctxt, kErrorBadObjectKind);
            break;
        }
        // A card or control that could not be moved says so; the objects before it stay moved.
        if (made == nullptr)
        {
            ZVExecContextLegacyThrow(ctxt, cut ? kErrorBadDestination : kErrorCantClone);
            break;
        }
        last = made;
    }
    if (last != nullptr)
        SetItToLongId(ctxt, last);
}

} // namespace

void ZVInterfaceExecCopyObjectsToContainer(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count,
                                           ZVObject *container, uint32_t)
{
    CopyOrCut(ctxt, objects, count, container, false);
}

void ZVInterfaceExecCutObjectsToContainer(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count,
                                          ZVObject *container, uint32_t)
{
    CopyOrCut(ctxt, objects, count, container, true);
}
