// Redraws that follow a property change. The property setters change the object record; the
// drawing belongs to the layer of controls and stack windows, which installs these hooks when it
// starts. Until then nothing is drawn, and a control takes a new rectangle through its applyrect
// operation.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_value.h"

class ZVObject;

struct ZVObjectRedrawHooks
{
    // The whole control (its own layer, or its effective rectangle on the card).
    void (*redraw_all)(ZVObject *control);
    // The control grown by a border of the width.
    void (*border_changed)(ZVObject *control, uint16_t width);
    // Gives the control the rectangle and redraws the old and the new effective rectangles.
    void (*set_rect)(ZVObject *control, const ZVRectangle &rect);
    // After a visibility change: the control's drawing with the rectangle it had before.
    void (*update_rect)(ZVObject *control, const ZVRectangle &rect);
    // Asks the object's stack window to redraw the rectangle.
    void (*invalidate_stack_rect)(ZVObject *object, const ZVRectangle &rect);
};
// Entries left empty keep their defaults; none restores every default.
void ZVObjectRedrawHooksInstall(const ZVObjectRedrawHooks *hooks);

// Open and a group or control (type code 47 or above): what property setters redraw. Cards and
// stacks are redrawn by their own layers.
bool ZVObjectIsOpenControl(ZVObject *object);
// The whole object, when it is an open control.
void ZVObjectRedrawIfOpenControl(ZVObject *object);
// The object grown by a border of the width, when it is an open control.
void ZVObjectRedrawBorderIfOpenControl(ZVObject *object, uint16_t width);
// A group or control takes a new rectangle through its layer (old and new area redrawn).
void ZVObjectLayerSetRect(ZVObject *control, const ZVRectangle &rect);
// The drawing update after a visibility change, with the rectangle remembered before it.
void ZVObjectUpdateRect(ZVObject *control, const ZVRectangle &rect);
void ZVObjectInvalidateStackRect(ZVObject *object, const ZVRectangle &rect);
