// The stack's services towards its window: the title computed from the label, the name and
// the card number, redraw marking, and the menu bar of the stack with the keyboard focus.
#include "foundation/foundation.h"
#include "host/engine.h"
#include "objects/object.h"
#include "script/object_services.h"
#include "script/support.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "stacks/stack_services.h"
#include "stacks/stack_view.h"

ZVGroup *ZVMenubarGroup = nullptr;
ZVGroup *ZVDefaultMenubarGroup = nullptr;

// ---- The title ------------------------------------------------------------------------------------

namespace
{
// The number of the current card among the cards that pass the navigation filter.
uint32_t CurrentCardNumber(ZVStack *stack)
{
    uint32_t number = 0;
    ZVStackCountChildren(stack, kZVObjectTypeCard, 0, stack->curcard, number);
    return number;
}

bool ComputeTitle(ZVStack *stack, ZVStringRef &r_title)
{
    ZVStringRef name = ZVNameGetString(stack->name);
    bool labelled = !ZVStringIsEmpty(stack->label);
    ZVStringRef base = labelled ? stack->label : name;
    if (stack->editing != nullptr)
    {
        ZVObject *group = reinterpret_cast<ZVObject *>(stack->editing);
        return ZVStringFormat(r_title, "%@ (%s \"%@\")", base, "background", ZVNameGetString(group->name));
    }
    bool one_card = stack->cards == nullptr || ZVDLListNext(stack->cards) == stack->cards;
    if (!labelled && stack->mode == kZVStackModeToplevel)
        return one_card ? ZVStringFormat(r_title, "%@ *", name)
                        : ZVStringFormat(r_title, "%@ (%d) *", name, int(CurrentCardNumber(stack)));
    if (labelled)
        return ZVStringCopy(stack->label, r_title);
    if (stack->mode == kZVStackModeToplevelLocked && !one_card)
        return ZVStringFormat(r_title, "%@ (%d)", name, int(CurrentCardNumber(stack)));
    return ZVStringCopy(name, r_title);
}
} // namespace

void ZVStackInvalidateTitle(ZVStack *stack)
{
    if (stack == nullptr)
        return;
    stack->state |= kZVStackStateRetitle;
    ZVStackViewState *view = ZVStackGetView(stack);
    if (view != nullptr)
        view->updatepending = true;
}

void ZVStackUpdateTitle(ZVStack *stack)
{
    if (stack == nullptr)
        return;
    stack->state &= ~kZVStackStateRetitle;
    if (stack->window == nullptr || stack->name == nullptr || stack->opened == 0)
        return;
    ZVStringRef title = nullptr;
    if (!ComputeTitle(stack, title))
        return;
    if (stack->title != nullptr && ZVStringIsEqualTo(stack->title, title, kZVStringOptionCompareExact))
    {
        ZVValueRelease(title);
        return;
    }
    ZVValueRelease(stack->title);
    stack->title = title;
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->SetWindowTitle(stack->window, title);
}

// ---- Redraw marking -------------------------------------------------------------------------------

namespace
{
bool Drawn(ZVStack *stack)
{
    return stack != nullptr && stack->opened > 0 && (stack->flags & kZVObjectFlagVisible) != 0 &&
           stack->curcard != nullptr;
}
void MarkView(ZVStack *stack)
{
    ZVStackViewState *view = ZVStackGetView(stack);
    if (view != nullptr)
        view->updatepending = true;
}
} // namespace

void ZVStackDirtyRect(ZVStack *stack, const ZVRectangle &rect)
{
    if (Drawn(stack) && rect.width != 0 && rect.height != 0)
        MarkView(stack);
}

void ZVStackDirtyAll(ZVStack *stack)
{
    if (!Drawn(stack))
        return;
    ZVRectangle card = {0, 0, stack->rect.width, stack->rect.height};
    ZVStackDirtyRect(stack, card);
}

void ZVStackDirtyOutsideCard(ZVStack *stack)
{
    // The card covers the whole content area on this platform; only a scrolled stack leaves a
    // strip below it.
    if (Drawn(stack) && stack->vscroll != 0)
        MarkView(stack);
}

// ---- The menu bar ---------------------------------------------------------------------------------

namespace
{
ZVGroup *FindGroupByName(ZVStack *stack, ZVNameRef name)
{
    ZVObject *head = stack->controls;
    if (head == nullptr || name == nullptr)
        return nullptr;
    ZVObject *node = head;
    do
    {
        if (node->gettype() == kZVObjectTypeGroup && node->name != nullptr && ZVNameIsEqualToCaseless(node->name, name))
            return reinterpret_cast<ZVGroup *>(node);
        node = ZVDLListNext(node);
    } while (node != head);
    return nullptr;
}
} // namespace

void ZVStackUpdateMenubar(ZVStack *stack)
{
    if (stack == nullptr || stack->window == nullptr || (stack->state & kZVStackStateFocused) == 0 || ZVLockMenus)
        return;
    bool editing_menus = (stack->state & kZVStackStateEditMenus) != 0 && stack->mode < kZVStackModePulldown &&
                         stack->mode != kZVStackModePalette;
    bool tool_hides = ZVStackGetCurrentTool(stack) != kZVToolBrowse && ZVDefaultMenubarGroup != nullptr;
    if (ZVNameIsEmpty(stack->menubar) || editing_menus || tool_hides)
        ZVMenubarGroup = nullptr;
    else
        ZVMenubarGroup = FindGroupByName(stack, stack->menubar);
    ZVDisplayUpdateMenubar(false);
}
