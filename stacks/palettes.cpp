// The palettes' answer to the application's activation. The scan starts again when showing or
// hiding a palette changed the list of open stacks.
#include "stacks/palettes.h"

#include "display/display.h"
#include "system/settings.h"
#include "stacks/open_stacks.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"

void ZVStacklistActivatePalettes(bool deactivated)
{
    bool any_normal = false;
    for (ZVStack *stack : ZVOpenStacks.entries)
        any_normal |= stack->mode == kZVStackModeToplevel || stack->mode == kZVStackModeToplevelLocked ||
                      stack->mode == kZVStackModeModeless || stack->mode == kZVStackModeModal;
    if (!any_normal || !ZVHidePalettes)
        return;
    // Each stack is looked at once even when the list changes under the scan.
    std::vector<ZVStack *> done;
    bool again = true;
    while (again)
    {
        again = false;
        std::vector<ZVStack *> stacks = ZVOpenStacks.entries;
        for (ZVStack *stack : stacks)
        {
            if (stack->mode != kZVStackModePalette || (stack->flags & kZVObjectFlagVisible) == 0 ||
                stack->window == nullptr)
                continue;
            bool seen = false;
            for (ZVStack *d : done)
                seen |= d == stack;
            if (seen)
                continue;
            done.push_back(stack);
            if (deactivated)
                ZVDisplayCloseWindow(stack->window);
            else
                ZVDisplayOpenWindow(stack->window, true);
            if (ZVOpenStacks.entries != stacks)
            {
                again = true;
                break;
            }
        }
    }
}
