// The redraw hooks of the property setters and the rule they share: only an open group or
// control is redrawn by a property change.
#include "objects/property_redraw.h"

#include "objects/object.h"

namespace
{

void NoRedraw(ZVObject *) {}
void NoBorderRedraw(ZVObject *, uint16_t) {}
void ApplyRect(ZVObject *control, const ZVRectangle &rect) { control->applyrect(rect); }
void NoUpdate(ZVObject *, const ZVRectangle &) {}

const ZVObjectRedrawHooks kDefaults = {NoRedraw, NoBorderRedraw, ApplyRect, NoUpdate, NoUpdate};
ZVObjectRedrawHooks s_hooks = kDefaults;

} // namespace

void ZVObjectRedrawHooksInstall(const ZVObjectRedrawHooks *hooks)
{
    s_hooks = kDefaults;
    if (hooks == nullptr)
        return;
    if (hooks->redraw_all != nullptr)
        s_hooks.redraw_all = hooks->redraw_all;
    if (hooks->border_changed != nullptr)
        s_hooks.border_changed = hooks->border_changed;
    if (hooks->set_rect != nullptr)
        s_hooks.set_rect = hooks->set_rect;
    if (hooks->update_rect != nullptr)
        s_hooks.update_rect = hooks->update_rect;
    if (hooks->invalidate_stack_rect != nullptr)
        s_hooks.invalidate_stack_rect = hooks->invalidate_stack_rect;
}

bool ZVObjectIsOpenControl(ZVObject *object)
{
    return object != nullptr && object->opened != 0 && object->gettype() >= kZVObjectTypeGroup;
}

void ZVObjectRedrawIfOpenControl(ZVObject *object)
{
    if (ZVObjectIsOpenControl(object))
        s_hooks.redraw_all(object);
}

void ZVObjectRedrawBorderIfOpenControl(ZVObject *object, uint16_t width)
{
    if (ZVObjectIsOpenControl(object))
        s_hooks.border_changed(object, width);
}

void ZVObjectLayerSetRect(ZVObject *control, const ZVRectangle &rect) { s_hooks.set_rect(control, rect); }

void ZVObjectUpdateRect(ZVObject *control, const ZVRectangle &rect) { s_hooks.update_rect(control, rect); }

void ZVObjectInvalidateStackRect(ZVObject *object, const ZVRectangle &rect)
{
    s_hooks.invalidate_stack_rect(object, rect);
}
