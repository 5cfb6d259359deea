// The Interface module's answers to the mouse, top-stack and within functions. The mouse asks the
// current display (every button is up without one); within tests the object's rectangle.
#include "syntax/interface_routines.h"

#include "display/display.h"
#include "foundation/foundation.h"
#include "script/exec_value.h"
#include "script/object_services.h"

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
