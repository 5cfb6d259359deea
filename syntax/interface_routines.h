// The Interface module's answers to the interface functions that this build can give: the state
// of a mouse button, the top stack, and whether a point lies within an object.
#pragma once

#include "foundation/types.h"
#include "script/exec_context.h"

class ZVObject;
struct ZVPoint;

// "down" or "up"; button 0 is any button.
void ZVInterfaceEvalMouse(ZVExecContext &ctxt, uint32_t button, ZVNameRef &r_state);
// The long name of the top stack, empty when there is none.
void ZVInterfaceEvalTopStack(ZVExecContext &ctxt, ZVStringRef &r_name);
// Whether the point (in the object's card coordinates) lies within the object's rectangle.
void ZVInterfaceEvalWithin(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVPoint point, bool &r_within);
// The topmost visible control of the default stack's current card at the point (in card
// coordinates, or in screen coordinates with screen), as "control <layer>"; empty for none.
void ZVInterfaceEvalControlAtLoc(ZVExecContext &ctxt, ZVPoint point, bool screen, ZVStringRef &r_control);
