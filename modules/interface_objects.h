// The Interface module's routines on single objects and on input (interface_objects.cpp): hide
// and show, enable, disable and hilite, select and grab, focus, simulated clicks, drags and
// typing, moving an object, editing a group's background, the cursor, menu and move locks, and
// the answers to the mouse, top-stack, within and controlAtLoc functions. A point is optional
// (nothing when absent).
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_value.h"
#include "script/syntax_services.h"

class ZVObject;
struct ZVExecContext;

// An object and the card it was reached through.
struct ZVObjectPart
{
    ZVObject *object;
    uint32_t part_id;
};

// The descriptors the statements name for these routines.
extern const ZVExecMethodInfo kZVInterfaceClickCmdMethod;          // "Interface.ClickCmd"
extern const ZVExecMethodInfo kZVInterfaceDragMethod;              // "Interface.Drag"
extern const ZVExecMethodInfo kZVInterfaceTypeMethod;              // "Interface.Type"
extern const ZVExecMethodInfo kZVInterfaceFocusOnMethod;           // "Interface.FocusOn"
extern const ZVExecMethodInfo kZVInterfaceFocusOnNothingMethod;    // "Interface.FocusOnNothing"
extern const ZVExecMethodInfo kZVInterfaceMoveObjectAlongMethod;   // "Interface.MoveObjectAlong"
extern const ZVExecMethodInfo kZVInterfaceMoveObjectBetweenMethod; // "Interface.MoveObjectBetween"
extern const ZVExecMethodInfo kZVInterfaceResetCursorsMethod;      // "Interface.ResetCursors"

void ZVInterfaceExecHideObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part);
void ZVInterfaceExecHideGroups(ZVExecContext &ctxt);
void ZVInterfaceExecHideMenuBar(ZVExecContext &ctxt);
void ZVInterfaceExecHideTaskBar(ZVExecContext &ctxt);
void ZVInterfaceExecShowObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVPoint *at);
void ZVInterfaceExecShowGroups(ZVExecContext &ctxt);
void ZVInterfaceExecShowMenuBar(ZVExecContext &ctxt);
void ZVInterfaceExecShowTaskBar(ZVExecContext &ctxt);

void ZVInterfaceExecEnableObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part);
void ZVInterfaceExecDisableObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part);
void ZVInterfaceExecHiliteObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part);
void ZVInterfaceExecUnhiliteObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part);
void ZVInterfaceExecSelectEmpty(ZVExecContext &ctxt);
void ZVInterfaceExecSelectObjects(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count);
void ZVInterfaceExecGrab(ZVExecContext &ctxt, ZVObject *control, uint32_t part);

void ZVInterfaceExecClickCmd(ZVExecContext &ctxt, uint32_t button, ZVPoint point, uint16_t modifiers);
void ZVInterfaceExecDrag(ZVExecContext &ctxt, uint32_t button, ZVPoint from, ZVPoint to, uint16_t modifiers);
void ZVInterfaceExecType(ZVExecContext &ctxt, ZVStringRef text, uint16_t modifiers);
void ZVInterfaceExecFocusOn(ZVExecContext &ctxt, ZVObject *object, uint32_t part);
void ZVInterfaceExecFocusOnNothing(ZVExecContext &ctxt);
void ZVInterfaceExecMoveObjectAlong(ZVExecContext &ctxt, ZVObject *object, uint32_t part, const ZVPoint *points,
                                    uint32_t count, bool relative, double duration, uint32_t unit, bool waiting,
                                    bool messages);
void ZVInterfaceExecMoveObjectBetween(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVPoint from, ZVPoint to,
                                      double duration, uint32_t unit, bool waiting, bool messages);

void ZVInterfaceExecLockCursor(ZVExecContext &ctxt);
void ZVInterfaceExecLockMenus(ZVExecContext &ctxt);
void ZVInterfaceExecLockMoves(ZVExecContext &ctxt);
void ZVInterfaceExecUnlockCursor(ZVExecContext &ctxt);
void ZVInterfaceExecUnlockMenus(ZVExecContext &ctxt);
void ZVInterfaceExecUnlockMoves(ZVExecContext &ctxt);

void ZVInterfaceExecStartEditingGroup(ZVExecContext &ctxt, ZVObject *group);
void ZVInterfaceExecStopEditingGroup(ZVExecContext &ctxt, ZVObject *group);
void ZVInterfaceExecStopEditingDefaultStack(ZVExecContext &ctxt);
void ZVInterfaceExecStopMovingObject(ZVExecContext &ctxt, ZVObject *object);
void ZVInterfaceExecResetCursors(ZVExecContext &ctxt);

// "down" or "up"; button 0 is any button.
void ZVInterfaceEvalMouse(ZVExecContext &ctxt, uint32_t button, ZVNameRef &r_state);
// The long name of the top stack, empty when there is none.
void ZVInterfaceEvalTopStack(ZVExecContext &ctxt, ZVStringRef &r_name);
// Whether the point (in the object's card coordinates) lies within the object's rectangle.
void ZVInterfaceEvalWithin(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVPoint point, bool &r_within);
// The topmost visible control of the default stack's current card at the point (in card
// coordinates, or in screen coordinates with screen), as "control <layer>"; empty for none.
void ZVInterfaceEvalControlAtLoc(ZVExecContext &ctxt, ZVPoint point, bool screen, ZVStringRef &r_control);
