// Redraws that follow a property change. The property setters change the object record; the
// drawing belongs to the stack layer's redraw of controls and stack windows (stacks/redraw.h),
// which implements the host below.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "script/exec_value.h"

class ZVObject;

class ZVObjectRedrawHost
{
public:
    // The whole control (its own layer, or its effective rectangle on the card).
    virtual void RedrawAll(ZVObject *control) = 0;
    // The control grown by a border of the width.
    virtual void RedrawBorder(ZVObject *control, uint16_t width) = 0;
    // Gives the control the rectangle and redraws the old and the new effective rectangles.
    virtual void SetRect(ZVObject *control, const ZVRectangle &rect) = 0;
    // After a visibility change: the control's drawing with the rectangle it had before.
    virtual void UpdateRect(ZVObject *control, const ZVRectangle &rect) = 0;
    // Asks the object's stack window to redraw the rectangle.
    virtual void InvalidateStackRect(ZVObject *object, const ZVRectangle &rect) = 0;

protected:
    ~ZVObjectRedrawHost() = default;
};
extern ZVWired<ZVObjectRedrawHost> ZVTheObjectRedrawHost;

// Open and a group or control (type code 47 or above): what property setters redraw. Cards and
// stacks are redrawn by their own layers.
bool ZVObjectIsOpenControl(ZVObject *object);
// The whole object, when it is an open control.
void ZVObjectRedrawIfOpenControl(ZVObject *object);
// The object grown by a border of the width, when it is an open control.
void ZVObjectRedrawBorderIfOpenControl(ZVObject *object, uint16_t width);
