// What a control does with the pointer: tracking under the browse tool (the mouse control,
// entering and leaving, moves, the idle polling behind "mouseWithin" and "mouseStillDown") and
// edit mode under the pointer and creation tools (selecting, moving, resizing by the handles,
// creating with a drag, grabbing). Every control class calls these from its mouse operations.
#pragma once

#include <cstdint>

#include "stacks/control.h"

// The card calls these when the pointer comes over a control and when it leaves the mouse
// control.
void ZVControlEnterHover(ZVControl *control);
void ZVControlLeaveHover(ZVControl *control);

// The press of button 1 under the pointer and creation tools, and the release.
void ZVControlUpdateSelection(ZVControl *control, bool allow_drag);
void ZVControlEndEdit(ZVControl *control, bool send_release, bool released_outside);
// The edge bits of the handle under the remembered point (none while "lockLoc" is set); sets
// the grab offsets.
uint32_t ZVControlHandleAtMouse(ZVControl *control);
void ZVControlResizeToMouse(ZVControl *control, int16_t x, int16_t y);
// A creation tool made the control at the point: the drag that follows sizes it.
void ZVControlStartCreate(ZVControl *control, ZVPoint point);
// The control a creation tool makes on the card at the point, attached and taking the pointer;
// false when the tool makes none (or its class is missing).
bool ZVControlCreateForTool(ZVObject *card, uint32_t tool, int16_t x, int16_t y);
// The grab command, and its end at the release.
void ZVControlStartGrab(ZVControl *control);
void ZVControlEndGrab(ZVControl *control, uint16_t button);
// The release of a grabbed control, whatever its class: the press and the grab end ("mouseUp"
// is sent). False when the control is not grabbed.
bool ZVControlReleaseGrab(ZVControl *control, uint16_t button);

// Press and release for a control class that has nothing of its own to do: browse sends the
// messages, the edit tools select, move and resize.
bool ZVControlBaseMouseDown(ZVControl *control, uint16_t button);
bool ZVControlBaseMouseUp(ZVControl *control, uint16_t button, bool released);

// The point snapped to the grid while the grid is on.
void ZVControlSnapToGrid(int16_t &x_x, int16_t &x_y);

// A control that goes away is no longer the mouse control.
void ZVControlTrackingForget(ZVControl *control);
