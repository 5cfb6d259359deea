// The Interface module's answers to the mouse, top-stack, within and controlAtLoc functions. The
// mouse asks the current display (every button is up without one); within and controlAtLoc test
// the objects' rectangles.
#include "syntax/interface_routines.h"

#include "display/display.h"
#include "foundation/foundation.h"
#include "script/exec_value.h"
#include "objects/object.h"
#include "script/object_services.h"
#include "stacks/card.h"
#include "stacks/stack.h"

namespace
{
const uint32_t kLongNameProperty = 218;
} // namespace

void ZVInterfaceEvalMouse(ZVExecContext &ctxt, uint32_t button, ZVNameRef &r_state)
{
    bool aborted = false;
    bool down = ZVDisplayCurrent != nullptr && button <= 0xFFFF &&
                ZVDisplayCurrent->GetMouseButton(uint16_t(button), aborted);
    r_state = ZVValueRetain(ZVNameLookupCString(down ? "down" : "up"));
}

void ZVInterfaceEvalTopStack(ZVExecContext &ctxt, ZVStringRef &r_name)
{
    r_name = nullptr;
    if (ZVTopStack == nullptr ||
        !ZVObjectGetNameOfKind(reinterpret_cast<ZVObject *>(ZVTopStack), kLongNameProperty, r_name))
        r_name = ZVValueRetain(ZVEmptyString);
}

void ZVInterfaceEvalWithin(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVPoint point, bool &r_within)
{
    ZVRectangle rect = ZVObjectGetRect(object);
    r_within = point.x >= rect.x && point.y >= rect.y && point.x < rect.x + int32_t(rect.width) &&
               point.y < rect.y + int32_t(rect.height);
}

void ZVInterfaceEvalControlAtLoc(ZVExecContext &ctxt, ZVPoint point, bool screen, ZVStringRef &r_control)
{
    r_control = nullptr;
    ZVStack *stack = ZVDefaultStack;
    ZVCard *card = stack != nullptr ? stack->curcard : nullptr;
    int32_t x = point.x, y = point.y;
    if (screen && stack != nullptr)
    {
        ZVRectangle window = ZVObjectGetRect(stack);
        x -= window.x;
        y -= window.y;
    }
    uint32_t top = 0;
    while (card != nullptr && top < 65535 && ZVCardFindControlByLayer(card, top + 1) != nullptr)
        top++;
    for (uint32_t layer = top; layer >= 1; layer--)
    {
        ZVObject *control = ZVCardFindControlByLayer(card, layer);
        if (control == nullptr || (control->flags & kZVObjectFlagVisible) == 0 || !ZVObjectIsVisibleInGroups(control))
            continue;
        ZVRectangle rect = ZVObjectGetRect(control);
        if (x >= rect.x && y >= rect.y && x < rect.x + int32_t(rect.width) && y < rect.y + int32_t(rect.height))
        {
            if (!ZVStringFormat(r_control, "control %u", layer))
                r_control = nullptr;
            return;
        }
    }
    r_control = ZVValueRetain(ZVEmptyString);
}
