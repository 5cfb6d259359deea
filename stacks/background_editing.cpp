// Editing a background on its own, and dissolving a group into its controls. While a background
// is edited the stack shows a temporary card that holds only the group's controls: the stack's
// cards, current card and control ring are set aside and the group's children become the
// control ring. Stopping takes the controls back into the group in the temporary card's layer
// order and puts everything set aside back.
#include "stacks/background_editing.h"

#include <cstdio>
#include <vector>

#include "foundation/foundation.h"
#include "objects/object_script.h"
#include "objects/selection.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"

namespace
{
const char kTemporaryCardScript[] = "This is not the card script, and all changes to this script\n"
                                    "will be discarded when you stop editing this background.";

void RetitleAndRedraw(ZVStack *stack)
{
    ZVStackInvalidateTitle(stack);
    ZVStackDirtyOutsideCard(stack);
}
} // namespace

bool ZVStackIsEditingBackground(ZVStack *stack) { return stack != nullptr && stack->editing != nullptr; }

void ZVStackStartEditingBackground(ZVStack *stack, ZVGroup *group)
{
    if (stack == nullptr || group == nullptr || stack->opened == 0)
        return;
    if (stack->editing != nullptr)
        ZVStackStopEditingBackground(stack);
    else
    {
        ZVSellistClearSilently();
        stack->focusout();
    }
    if (stack->curcard != nullptr)
        stack->curcard->close();

    stack->editing = group;
    stack->savecard = stack->curcard;
    stack->savecards = stack->cards;
    stack->savecontrols = stack->controls;
    if (stack->savecard != nullptr)
        ZVStackIdCacheRemove(stack, stack->savecard);
    stack->controls = group->controls;
    group->controls = nullptr;

    ZVCard *card = new ZVCard();
    card->owner = stack;
    card->id = stack->savecard != nullptr ? stack->savecard->id : ZVStackNextId(stack);
    ZVStringRef script = nullptr;
    if (ZVStringCreateWithCString(kTemporaryCardScript, script))
        ZVObjectSetScriptText(card, script);
    ZVValueRelease(script);
    stack->cards = nullptr;
    ZVDLListAppendTo(card, stack->cards);
    stack->curcard = card;
    ZVObject *head = stack->controls;
    for (ZVObject *control = head; control != nullptr;)
    {
        ZVCardAppendRefId(card, control->id);
        control = ZVDLListNext(control);
        if (control == head)
            break;
    }
    card->open();
    RetitleAndRedraw(stack);
}

void ZVStackStopEditingBackground(ZVStack *stack)
{
    if (stack == nullptr || stack->editing == nullptr)
        return;
    ZVSellistClearSilently();
    ZVCard *card = stack->curcard;
    if (card != nullptr)
        card->close();
    ZVGroup *group = stack->editing;

    // The controls go back into the group in the temporary card's layer order.
    ZVControl *children = nullptr;
    if (card != nullptr)
    {
        ZVCardPruneRefs(card);
        for (ZVObjectRef *ref = card->objptrs; ref != nullptr;)
        {
            ZVObject *control = ZVObjectRefResolve(ref);
            if (control != nullptr && ZVObjectIsControl(control))
            {
                ZVDLListRemove(control, stack->controls);
                ZVDLListAppendTo(static_cast<ZVControl *>(control), children);
            }
            ref = ZVDLListNext(ref);
            if (ref == card->objptrs)
                break;
        }
    }
    // Anything the card no longer showed stays with the group after the rest.
    while (stack->controls != nullptr)
    {
        ZVObject *control = ZVDLListRemove(stack->controls, stack->controls);
        if (ZVObjectIsControl(control))
            ZVDLListAppendTo(static_cast<ZVControl *>(control), children);
        else
            ZVObjectScheduleDelete(control);
    }
    ZVGroupSetControls(group, children);

    stack->cards = stack->savecards;
    stack->curcard = stack->savecard;
    stack->controls = stack->savecontrols;
    stack->savecards = nullptr;
    stack->savecard = nullptr;
    stack->savecontrols = nullptr;
    stack->editing = nullptr;
    if (card != nullptr)
    {
        ZVStackIdCacheRemove(stack, card);
        // The card refers to nothing any more when it goes.
        card->kfocused = card->oldkfocused = card->mfocused = nullptr;
        while (card->objptrs != nullptr)
            delete ZVDLListRemove(card->objptrs, card->objptrs);
        card->owner = stack;
        ZVObjectScheduleDelete(card);
    }
    if (stack->curcard != nullptr)
        stack->curcard->open();
    ZVGroupComputeRect(group, false);
    stack->focusin();
    RetitleAndRedraw(stack);
}

namespace
{
// The groups ungroup dissolved, newest last; each still has its stack as owner, which deletes it
// when it goes.
std::vector<ZVGroup *> s_removed_groups;
} // namespace

ZVGroup *ZVStackTakeRemovedGroup(ZVStack *stack)
{
    if (s_removed_groups.empty() || s_removed_groups.back()->owner != stack)
        return nullptr;
    ZVGroup *group = s_removed_groups.back();
    s_removed_groups.pop_back();
    return group;
}

void ZVStackDeleteRemovedGroups(ZVStack *stack)
{
    for (size_t i = s_removed_groups.size(); i > 0; i--)
    {
        ZVGroup *group = s_removed_groups[i - 1];
        if (group->owner != stack)
            continue;
        s_removed_groups.erase(s_removed_groups.begin() + std::ptrdiff_t(i - 1));
        ZVObjectDelete(group);
    }
}

// The group leaves the current card and the control ring; its children take its place there,
// each placed on the current card and selected. A child whose id another object of the stack
// already has gets a new one.
bool ZVStackUngroup(ZVStack *stack, ZVGroup *group)
{
    if (stack == nullptr || group == nullptr || stack->curcard == nullptr)
        return false;
    ZVSellistClearSilently();
    if (!ZVCardRemoveObject(stack->curcard, group, false))
        return false;
    ZVControl *children = group->controls;
    group->controls = nullptr;
    group->kfocused = group->oldkfocused = group->newkfocused = group->mfocused = nullptr;
    ZVObject *after = group;
    while (children != nullptr)
    {
        ZVControl *child = ZVDLListRemove(children, children);
        ZVStackIdCacheRemove(stack, child);
        ZVObject *other = ZVStackFindControlById(stack, kZVObjectTypeControl, child->id);
        if (other != nullptr && other != child)
        {
            fprintf(stderr, "ERROR: found duplicate id %d\n", int(child->id));
            child->id = ZVStackNextId(stack);
        }
        child->owner = stack;
        ZVDLListAppend(after, child);
        after = child;
        ZVCardAddObject(stack->curcard, child);
        ZVSellistSelect(child, false);
    }
    ZVDLListRemove(static_cast<ZVObject *>(group), stack->controls);
    group->owner = stack;
    ZVStackIdCacheRemove(stack, group);
    s_removed_groups.push_back(group);
    ZVStackDirtyAll(stack);
    return true;
}
