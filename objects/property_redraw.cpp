// The redraws of the property setters and the rule they share: only an open group or control is
// redrawn by a property change.
#include "objects/property_redraw.h"

#include "objects/object.h"

ZVWired<ZVObjectRedrawHost> ZVTheObjectRedrawHost("the object redraw host");

bool ZVObjectIsOpenControl(ZVObject *object)
{
    return object != nullptr && object->opened != 0 && object->gettype() >= kZVObjectTypeGroup;
}

void ZVObjectRedrawIfOpenControl(ZVObject *object)
{
    if (ZVObjectIsOpenControl(object))
        ZVTheObjectRedrawHost.Get().RedrawAll(object);
}

void ZVObjectRedrawBorderIfOpenControl(ZVObject *object, uint16_t width)
{
    if (ZVObjectIsOpenControl(object))
        ZVTheObjectRedrawHost.Get().RedrawBorder(object, width);
}
