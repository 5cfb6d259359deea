// The Interface module's answers to the mouse, top-stack, within and controlAtLoc functions. The
// mouse asks the current display (every button is up without one); within and controlAtLoc test
// the objects' rectangles.
#include "syntax/interface_routines.h"

#include <new>

#include "controls/control.h"
#include "controls/control_tracking.h"
#include "display/display.h"
#include "graphics/redraw.h"
#include "host/engine.h"
#include "modules/engine_exec.h"
#include "objects/property_table.h"
#include "objects/selection.h"
#include "script/chunk_eval.h"
#include "stacks/background_editing.h"
#include "stacks/group.h"
#include "stacks/stack_services.h"
#include "syntax/arrange_commands.h"
#include "syntax/core_statements.h"
#include "syntax/event_commands.h"
#include "syntax/media_commands.h"
#include "syntax/window_commands.h"
#include "text/field.h"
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

// ---- Enabling, hiliting, showing and hiding ---------------------------------------------------

namespace
{

const uint32_t kPropertyDisabled = 259;
const uint32_t kPropertyVisible = 271;
const uint32_t kPropertyLocation = 257;
const uint32_t kPropertyHilite = 463;

const int32_t kErrorNotOpen = 93;
const int32_t kErrorClickNoWindow = 102;
const int32_t kErrorClickAborted = 98;
const int32_t kErrorDragAborted = 171;
const int32_t kErrorCantFocus = 213;
const int32_t kErrorMoveAborted = 324;
const int32_t kErrorCantModify = 569;
const int32_t kErrorTypeAborted = 604;

// Sets a true-or-false property of the object as it is on the card of the part.
bool SetFlagProperty(ZVExecContext &ctxt, ZVObject *object, uint32_t part, uint32_t property, bool value)
{
    if (object == nullptr)
        return false;
    ZVExecValue given = {};
    given.bool_value = value ? 1 : 0;
    given.type = kZVExecValueTagBool;
    if (!ZVObjectWriteProperty(object, ctxt, part, property, nullptr, false, given))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    return true;
}

} // namespace

void ZVInterfaceExecEnableObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part)
{
    SetFlagProperty(ctxt, object, part, kPropertyDisabled, false);
}
void ZVInterfaceExecDisableObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part)
{
    SetFlagProperty(ctxt, object, part, kPropertyDisabled, true);
}
void ZVInterfaceExecHiliteObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part)
{
    SetFlagProperty(ctxt, object, part, kPropertyHilite, true);
}
void ZVInterfaceExecUnhiliteObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part)
{
    SetFlagProperty(ctxt, object, part, kPropertyHilite, false);
}
void ZVInterfaceExecHideObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part)
{
    SetFlagProperty(ctxt, object, part, kPropertyVisible, false);
}

void ZVInterfaceExecShowObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVPoint *at)
{
    if (object == nullptr)
        return;
    if (at != nullptr)
    {
        ZVExecValue given = {};
        given.point_value = *at;
        given.type = kZVExecValueTagPoint;
        if (!ZVObjectWriteProperty(object, ctxt, part, kPropertyLocation, nullptr, false, given))
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
    }
    SetFlagProperty(ctxt, object, part, kPropertyVisible, true);
    ctxt.status = kZVExecStatusNormal;
}

// The show-groups flag is the one "the underlineLinks" reads.
void ZVInterfaceExecHideGroups(ZVExecContext &)
{
    ZVUnderlineLinks = false;
    ZVRedrawDirtyAllStacks();
}
void ZVInterfaceExecShowGroups(ZVExecContext &)
{
    ZVUnderlineLinks = true;
    ZVRedrawDirtyAllStacks();
}

// Stack windows here carry no menu bar of the system's to hide: the commands do nothing.
void ZVInterfaceExecHideMenuBar(ZVExecContext &) {}
void ZVInterfaceExecShowMenuBar(ZVExecContext &) {}
void ZVInterfaceExecHideTaskBar(ZVExecContext &)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->HideTaskbar();
}
void ZVInterfaceExecShowTaskBar(ZVExecContext &)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->ShowTaskbar();
}

// ---- Selection ----------------------------------------------------------------------------------

void ZVInterfaceExecSelectEmpty(ZVExecContext &)
{
    ZVSellistClear(true);
    ZVField *field = ZVFocusedField;
    int32_t start = 0, end = 0;
    if (field == nullptr || !ZVFieldGetSelectedRange(field, start, end))
        return;
    ZVFieldClearSelection(field, false);
    ZVCard *card = ZVObjectFindCard(field, 0);
    if (card != nullptr)
        card->focusout();
}

void ZVInterfaceExecSelectObjects(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        if (objects[i].object == nullptr || objects[i].object->opened == 0)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorNotOpen);
            return;
        }
    ZVSellistClear(true);
    for (uint32_t i = 0; i < count; i++)
        ZVSellistSelect(objects[i].object, true);
}

// ---- Focus, grab, editing backgrounds, moves ---------------------------------------------------------

void ZVInterfaceExecFocusOn(ZVExecContext &ctxt, ZVObject *object, uint32_t)
{
    if (object == nullptr || (object->flags & kZVObjectFlagTraversalOn) == 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorCantFocus);
        return;
    }
    ZVStackSetKeyboardFocus(object->getstack(), object);
}

// Without a window system no stack is active: then the default stack's card loses the focus.
void ZVInterfaceExecFocusOnNothing(ZVExecContext &)
{
    ZVStack *stack = ZVActiveStack != nullptr ? ZVActiveStack : ZVDefaultStack;
    if (stack != nullptr && stack->curcard != nullptr)
        stack->curcard->focusout();
}

void ZVInterfaceExecGrab(ZVExecContext &, ZVObject *object, uint32_t)
{
    ZVControl *control = ZVObjectAsControl(object);
    if (control != nullptr)
        ZVControlStartGrab(control);
}

void ZVInterfaceExecStartEditingGroup(ZVExecContext &ctxt, ZVObject *object)
{
    ZVGroup *group = ZVObjectAsGroup(object);
    ZVStack *stack = group != nullptr ? group->getstack() : nullptr;
    if (stack == nullptr)
        return;
    if ((stack->flags & kZVStackFlagCantModify) != 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorCantModify);
        return;
    }
    ZVStackStartEditingBackground(stack, group);
}

void ZVInterfaceExecStopEditingGroup(ZVExecContext &, ZVObject *group)
{
    if (group != nullptr && group->getstack() != nullptr)
        ZVStackStopEditingBackground(group->getstack());
}

void ZVInterfaceExecStopEditingDefaultStack(ZVExecContext &)
{
    if (ZVDefaultStack != nullptr)
        ZVStackStopEditingBackground(ZVDefaultStack);
}

void ZVInterfaceExecStopMovingObject(ZVExecContext &, ZVObject *object)
{
    if (object != nullptr)
        ZVDisplayStopMovingObject(object, false);
}

namespace
{

// The move both commands share: the display moves the object along the points; waiting for
// it makes the move quiet and ends it at the last point.
void MoveObject(ZVExecContext &ctxt, ZVObject *object, const ZVPoint *points, uint32_t count, double duration,
                uint32_t unit, bool waiting, bool messages)
{
    if (object == nullptr || count < 2)
        return;
    double seconds = unit == kZVTimeWordMilliseconds ? duration / 1000.0
                     : unit == kZVTimeWordTicks      ? duration / 60.0
                                                     : duration;
    ZVDisplayMoveObject(object, points, count, seconds, waiting);
    if (!waiting)
        return;
    if (ZVDisplayWait(seconds, messages, false))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorMoveAborted);
        return;
    }
    ZVDisplayStopMovingObject(object, true);
}

ZVPoint CentreOf(ZVObject *object)
{
    ZVRectangle rect = ZVObjectGetRect(object);
    return {int16_t(rect.x + (rect.width >> 1)), int16_t(rect.y + (rect.height >> 1))};
}

} // namespace

void ZVInterfaceExecMoveObjectBetween(ZVExecContext &ctxt, ZVObject *object, uint32_t, ZVPoint from, ZVPoint to,
                                      double duration, uint32_t unit, bool waiting, bool messages)
{
    ZVPoint points[2] = {from, to};
    MoveObject(ctxt, object, points, 2, duration, unit, waiting, messages);
}

void ZVInterfaceExecMoveObjectAlong(ZVExecContext &ctxt, ZVObject *object, uint32_t, const ZVPoint *points,
                                    uint32_t count, bool relative, double duration, uint32_t unit, bool waiting,
                                    bool messages)
{
    if (object == nullptr || count == 0)
        return;
    // A relative path starts at the centre and each point is an offset from it; a single
    // point is a path from the centre to it.
    ZVPoint centre = CentreOf(object);
    uint32_t total = count + (count == 1 ? 1 : 0);
    ZVPoint *path = new (std::nothrow) ZVPoint[total];
    if (path == nullptr)
        return;
    uint32_t n = 0;
    if (count == 1)
        path[n++] = centre;
    for (uint32_t i = 0; i < count; i++, n++)
        path[n] = relative ? ZVPoint{int16_t(centre.x + points[i].x), int16_t(centre.y + points[i].y)} : points[i];
    MoveObject(ctxt, object, path, total, duration, unit, waiting, messages);
    delete[] path;
}

// ---- Locks ----------------------------------------------------------------------------------------

void ZVInterfaceExecLockCursor(ZVExecContext &) { ZVLockCursor = true; }
void ZVInterfaceExecUnlockCursor(ZVExecContext &)
{
    ZVLockCursor = false;
    if (ZVDefaultStack != nullptr)
        ZVStackUpdateCursor(ZVDefaultStack, true);
}
void ZVInterfaceExecLockMenus(ZVExecContext &) { ZVLockMenus = true; }
void ZVInterfaceExecUnlockMenus(ZVExecContext &)
{
    ZVLockMenus = false;
    ZVDisplayUpdateMenubar(true);
}
void ZVInterfaceExecLockMoves(ZVExecContext &) { ZVDisplaySetMovesLocked(true); }
void ZVInterfaceExecUnlockMoves(ZVExecContext &) { ZVDisplaySetMovesLocked(false); }

void ZVInterfaceExecResetCursors(ZVExecContext &)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->ResetCursors();
}
