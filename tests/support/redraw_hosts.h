// A double of the redraws that follow property changes (objects/property_redraw.h), for tests
// whose controls are stand-ins the stack layer's redraw does not know.
#pragma once

#include "objects/object.h"
#include "objects/property_redraw.h"

namespace redrawhosts
{
// Nothing is redrawn; a control takes a new rectangle through its own applyrect.
class NoRedraws final : public ZVObjectRedrawHost
{
public:
    void RedrawAll(ZVObject *) override {}
    void RedrawBorder(ZVObject *, uint16_t) override {}
    void SetRect(ZVObject *control, const ZVRectangle &rect) override { control->applyrect(rect); }
    void UpdateRect(ZVObject *, const ZVRectangle &) override {}
    void InvalidateStackRect(ZVObject *, const ZVRectangle &) override {}
};
} // namespace redrawhosts
