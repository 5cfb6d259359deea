// The Interface module's routines on single objects and on input, and its answers to the mouse,
// top-stack, within and controlAtLoc functions. The mouse asks the current display (every button
// is up without one); within and controlAtLoc test the objects' rectangles.
#include "modules/interface_objects.h"

#include <cmath>
#include <new>

#include "stacks/control.h"
#include "stacks/control_tracking.h"
#include "display/display.h"
#include "stacks/redraw.h"
#include "system/settings.h"
#include "system/system.h"
#include "modules/engine_exec.h"
#include "objects/object_names.h"
#include "objects/property_table.h"
#include "objects/selection.h"
#include "script/chunk_eval.h"
#include "stacks/background_editing.h"
#include "stacks/group.h"
#include "stacks/stack_services.h"
#include "text/field.h"
#include "foundation/foundation.h"
#include "script/exec_value.h"
#include "objects/object.h"
#include "script/object_services.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "stacks/card.h"
#include "stacks/stack.h"

namespace
{
const uint32_t kLongNameProperty = 218;
} // namespace

const ZVExecMethodInfo kZVInterfaceClickCmdMethod = {"Interface.ClickCmd", 3};
const ZVExecMethodInfo kZVInterfaceDragMethod = {"Interface.Drag", 4};
const ZVExecMethodInfo kZVInterfaceTypeMethod = {"Interface.Type", 2};
const ZVExecMethodInfo kZVInterfaceFocusOnMethod = {"Interface.FocusOn", 1};
const ZVExecMethodInfo kZVInterfaceFocusOnNothingMethod = {"Interface.FocusOnNothing", 0};
const ZVExecMethodInfo kZVInterfaceMoveObjectAlongMethod = {"Interface.MoveObjectAlong", 8};
const ZVExecMethodInfo kZVInterfaceMoveObjectBetweenMethod = {"Interface.MoveObjectBetween", 7};
const ZVExecMethodInfo kZVInterfaceResetCursorsMethod = {"Interface.ResetCursors", 0};

// The state is worked out in two steps: first the buttons that simulated input holds, then the
// real ones. Both give the same two words, so a script run during a simulated click can't tell
// them apart here.
void ZVInterfaceEvalMouse(ZVExecContext &ctxt, uint32_t button, ZVNameRef &r_state)
{
    bool aborted = false;
    // A button the click and drag commands hold down is down.
    ZVDisplay *display = ZVDisplayCurrent;
    // Button 1 is bit 0 of the mask, so button 3 tests 0x4. The range test stands before the
    // shift, which would otherwise run with a count of 0xFFFFFFFF for button 0. The mask counts
    // only while typing is set, between BeginInput and EndInput.
    bool held = display != nullptr && display->typing != 0 && button >= 1 && button <= 16 &&
                (display->typingbuttons & (1u << (button - 1))) != 0;
    // A held button short-circuits the question to the display. The 0xFFFF limit keeps the
    // narrowing from turning button 65537 into button 1.
    bool down = held || (display != nullptr && button <= 0xFFFF && display->GetMouseButton(uint16_t(button), aborted));
    r_state = ZVValueRetain(ZVNameLookupCString(down ? "down" : "up"));
}

void ZVInterfaceEvalTopStack(ZVExecContext &ctxt, ZVStringRef &r_name)
{
    r_name = nullptr;
    // No top stack and a failed name build end alike, with the empty string, so the caller gets a
    // string and not null.
    if (ZVTopStack == nullptr ||
        !ZVObjectBuildNameOfKind(ZVTopStack, kLongNameProperty, r_name))
        r_name = ZVValueRetain(ZVEmptyString);
}

void ZVInterfaceEvalWithin(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVPoint point, bool &r_within)
{
    // A null object gets an empty rectangle, which holds no point: x >= 0 and x < 0 can't both be
    // true.
    ZVRectangle rect = object != nullptr ? object->getrect(false) : ZVRectangle{0, 0, 0, 0};
    // The left and top edges are inside, the right and bottom ones outside: x 10 with width 20
    // holds 10 to 29. Two objects side by side therefore never both hold a point on their shared
    // edge.
    r_within = point.x >= rect.x && point.y >= rect.y && point.x < rect.x + int32_t(rect.width) &&
               point.y < rect.y + int32_t(rect.height);
}

// Finds the frontmost visible control under the point by counting the card's layers and then
// testing them from the top down. The answer names the control by its layer number.
void ZVInterfaceEvalControlAtLoc(ZVExecContext &ctxt, ZVPoint point, bool screen, ZVStringRef &r_control)
{
    r_control = nullptr;
    ZVStack *stack = ZVDefaultStack;
    ZVCard *card = stack != nullptr ? stack->curcard : nullptr;
    int32_t x = point.x, y = point.y;
    // The rectangles tested below are relative to the stack's window, so a screen point is shifted
    // first: with the window at 100,50, the point 130,90 becomes 30,40.
    if (screen && stack != nullptr)
    {
        ZVRectangle window = stack->getrect(false);
        x -= window.x;
        y -= window.y;
    }
    uint32_t top = 0;
    // Layers count from 1, and the first number without a control ends the count. Without a card
    // top stays 0 and the loop below doesn't run.
    while (card != nullptr && top < 65535 && ZVCardFindControlByLayer(card, top + 1) != nullptr)
        top++;
    // The highest layer comes first, so the first hit is the control in front. The unsigned
    // counter stops at 0 because the test fails there before another decrement could wrap it.
    for (uint32_t layer = top; layer >= 1; layer--)
    {
        ZVObject *control = ZVCardFindControlByLayer(card, layer);
        // The control's own flag is not enough: one that is visible itself may sit in a hidden
        // group, and must not be hit either.
        if (control == nullptr || (control->flags & kZVObjectFlagVisible) == 0 || !ZVObjectIsVisibleInGroups(control))
            continue;
        ZVRectangle rect = control->getrect(false);
        if (x >= rect.x && y >= rect.y && x < rect.x + int32_t(rect.width) && y < rect.y + int32_t(rect.height))
        {
            // A hit on layer 5 gives "control 5". If the string can't be made the result is null,
            // unlike the empty string that stands for no control.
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

// These numbers go unchanged to ZVObjectWriteProperty, so they have to agree with the property
// numbers it knows.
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
    // A missing object leaves the context's status alone, so the commands built on this do nothing
    // without one.
    if (object == nullptr)
        return false;
    // The value is zeroed first, then the field and the tag that says which field counts are set.
    // The two have to match.
    ZVExecValue given = {};
    given.bool_value = value ? 1 : 0;
    given.type = kZVExecValueTagBool;
    if (!ZVObjectWriteProperty(object, ctxt, part, property, nullptr, false, given))
    {
        // Failure is put into the context here, which is why the commands below can ignore the
        // result.
        ctxt.status = kZVExecStatusError;
        return false;
    }
    return true;
}

} // namespace

void ZVInterfaceExecEnableObject(ZVExecContext &ctxt, ZVObject *object, uint32_t part)
{
    // The property stored is "disabled", so enabling writes false and disabling writes true, the
    // reverse of what the command names suggest.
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
    // The location is written before the object is made visible, so it doesn't appear at its old
    // place first. If that write fails the object is not shown at all.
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
    // Both kinds of selection go: the selected objects first, then the selected text of the
    // focused field. A focused field without a selected range returns early and keeps its focus.
    ZVSellistClear(true);
    ZVField *field = ZVFocusedField;
    int32_t start = 0, end = 0;
    if (field == nullptr || !ZVFieldGetSelectedRange(field, start, end))
        return;
    ZVFieldClearSelection(field, false);
    // The card is reached through the field itself, since the focused field need not be on the
    // default stack.
    ZVCard *card = ZVObjectFindCard(field, 0);
    if (card != nullptr)
        card->focusout();
}

void ZVInterfaceExecSelectObjects(ZVExecContext &ctxt, ZVObjectPart *objects, uint32_t count)
{
    // All objects are checked before anything changes, so one null or closed object leaves the old
    // selection as it was.
    for (uint32_t i = 0; i < count; i++)
        if (objects[i].object == nullptr || objects[i].object->opened == 0)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorNotOpen);
            return;
        }
    // The new selection replaces the old one, and the objects join it in the order given. A count
    // of 0 just clears it.
    ZVSellistClear(true);
    for (uint32_t i = 0; i < count; i++)
        ZVSellistSelect(objects[i].object, true);
}

// ---- Focus, grab, editing backgrounds, moves ---------------------------------------------------------

void ZVInterfaceExecFocusOn(ZVExecContext &ctxt, ZVObject *object, uint32_t)
{
    // Only an object with the traversal flag can take the focus; anything else is an error for the
    // script, not a silent no-op.
    if (object == nullptr || (object->flags & kZVObjectFlagTraversalOn) == 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorCantFocus);
        return;
    }
    // The focus is set in the object's own stack, which may differ from the default stack.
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
    // An object that is no group, or a group without a stack, is passed over silently; only a
    // stack that can't be modified raises an error.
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
    // The group serves only to find its stack: the stop call takes the stack alone and is not told
    // which group was meant.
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
    // The false differs from the true that MoveObject passes to end a completed move at its last
    // point.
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
    // A path needs a start and an end, so fewer than two points move nothing. Callers with a
    // single point have to add the start themselves.
    if (object == nullptr || count < 2)
        return;
    // The display takes seconds: 500 milliseconds and 30 ticks both become 0.5. A unit that is
    // neither is taken as seconds already.
    double seconds = unit == kZVTimeWordMilliseconds ? duration / 1000.0
                     : unit == kZVTimeWordTicks      ? duration / 60.0
                                                     : duration;
    ZVDisplayMoveObject(object, points, count, seconds, waiting);
    if (!waiting)
        return;
    // Wait answers true when it was aborted, and the script then gets the error. The messages flag
    // is handed on to it from the command.
    if (ZVTheDisplayHost.Get().Wait(seconds, messages, false))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorMoveAborted);
        return;
    }
    ZVDisplayStopMovingObject(object, true);
}

ZVPoint CentreOf(ZVObject *object)
{
    // The halves round down: x 10 with width 25 gives 22. A null object gives 0,0.
    ZVRectangle rect = object != nullptr ? object->getrect(false) : ZVRectangle{0, 0, 0, 0};
    return {int16_t(rect.x + (rect.width >> 1)), int16_t(rect.y + (rect.height >> 1))};
}

} // namespace

void ZVInterfaceExecMoveObjectBetween(ZVExecContext &ctxt, ZVObject *object, uint32_t, ZVPoint from, ZVPoint to,
                                      double duration, uint32_t unit, bool waiting, bool messages)
{
    // The path starts at the given point, not at where the object is now.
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
    // A single point needs room for the centre in front of it: 1 point makes 2 entries, while 3
    // points stay 3.
    uint32_t total = count + (count == 1 ? 1 : 0);
    ZVPoint *path = new (std::nothrow) ZVPoint[total];
    if (path == nullptr)
        return;
    uint32_t n = 0;
    // With the centre in front, n runs one ahead of i in the loop below, so the two indexes must
    // stay separate.
    if (count == 1)
        path[n++] = centre;
    // Offsets don't add up from point to point: with the centre at 100,80 the offsets 20,0 and
    // 20,30 give 120,80 and 120,110.
    for (uint32_t i = 0; i < count; i++, n++)
        path[n] = relative ? ZVPoint{int16_t(centre.x + points[i].x), int16_t(centre.y + points[i].y)} : points[i];
    MoveObject(ctxt, object, path, total, duration, unit, waiting, messages);
    delete[] path;
}

// ---- Locks ----------------------------------------------------------------------------------------

void ZVInterfaceExecLockCursor(ZVExecContext &) { ZVLockCursor = true; }
void ZVInterfaceExecUnlockCursor(ZVExecContext &)
{
    // The flag drops before the update, so that code reading it during the update finds the cursor
    // unlocked.
    ZVLockCursor = false;
    if (ZVDefaultStack != nullptr)
        ZVTheStackHost.Get().UpdateCursor(ZVDefaultStack, true);
}
void ZVInterfaceExecLockMenus(ZVExecContext &) { ZVLockMenus = true; }
void ZVInterfaceExecUnlockMenus(ZVExecContext &)
{
    // As with the cursor, the lock is off before the menu bar is brought up to date.
    ZVLockMenus = false;
    ZVTheDisplayHost.Get().UpdateMenubar(true);
}
void ZVInterfaceExecLockMoves(ZVExecContext &) { ZVDisplaySetMovesLocked(true); }
void ZVInterfaceExecUnlockMoves(ZVExecContext &) { ZVDisplaySetMovesLocked(false); }

void ZVInterfaceExecResetCursors(ZVExecContext &)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->ResetCursors();
}

// ---- Simulated input -----------------------------------------------------------------------------

namespace
{

// The display's input state that simulated input changes, kept to be put back on every path.
struct SavedInput
{
    // The first three values are the engine's mouse globals; the rest are fields of the display.
    // The initialiser in BeginInput follows this order, so a field added or moved here must change
    // there too.
    ZVStack *mouse_stack;
    int16_t x, y;
    uint8_t typing;
    uint16_t modifiers, buttons;
    bool pointer;
    ZVPoint mouse;
};

// Starts simulated input and returns what EndInput needs to undo it, on the same display. The
// buttons are not cleared, so input simulated from within a handler adds its button to those
// already held.
SavedInput BeginInput(ZVDisplay *display, uint16_t modifiers)
{
    SavedInput saved = {ZVMouseStack,          ZVMouseX,          ZVMouseY,
                        display->typing,       display->typingmodifiers, display->typingbuttons,
                        display->typingpointer, display->typingmouse};
    display->typing = 1;
    display->typingmodifiers = modifiers;
    return saved;
}

void EndInput(ZVDisplay *display, const SavedInput &saved, bool move_back)
{
    // The old values are put back, not zeros, so an inner command's end leaves an outer one still
    // in progress.
    display->typing = saved.typing;
    display->typingmodifiers = saved.modifiers;
    display->typingbuttons = saved.buttons;
    display->typingpointer = saved.pointer;
    display->typingmouse = saved.mouse;
    ZVMouseStack = saved.mouse_stack;
    // The display's fields are restored by now, so the stack hears this move under the old state.
    // A stack that has been closed in the meantime hears nothing.
    if (move_back && saved.mouse_stack != nullptr && saved.mouse_stack->opened > 0)
        saved.mouse_stack->mousemove(saved.x, saved.y);
    // These come last, so that whatever the move above did to them is undone.
    ZVMouseX = saved.x;
    ZVMouseY = saved.y;
}

// The pointer goes to the point of the stack's card: the display answers it as its position,
// and the stack hears the move.
void MovePointer(ZVDisplay *display, ZVStack *stack, int16_t x, int16_t y)
{
    // The display keeps a screen position while the stack takes one relative to itself: with the
    // window at 100,50, the point 20,30 is stored as 120,80 and sent as 20,30. It is stored first,
    // so a handler of the move that asks for the position gets the new one.
    ZVRectangle rect = stack != nullptr ? stack->getrect(false) : ZVRectangle{0, 0, 0, 0};
    display->typingpointer = true;
    display->typingmouse = {int16_t(rect.x + x), int16_t(rect.y + y)};
    stack->mousemove(x, y);
}

// Button 1 gives 1 and button 3 gives 4. A number outside 1 to 16 gives 0, so that setting and
// clearing it leave the mask as it was.
uint16_t ButtonBit(uint32_t button) { return button >= 1 && button <= 16 ? uint16_t(1u << (button - 1)) : 0; }

// The stack simulated input goes to: the default stack, open in a window.
ZVStack *InputStack()
{
    ZVStack *stack = ZVDefaultStack;
    return stack != nullptr && stack->opened > 0 && stack->window != nullptr && stack->curcard != nullptr &&
                   ZVDisplayCurrent != nullptr
               ? stack
               : nullptr;
}

constexpr uint32_t kGraphicStateCreating = 0x2000;
constexpr uint32_t kImageStatePolygon = 0x20000;

} // namespace

void ZVInterfaceExecClickCmd(ZVExecContext &ctxt, uint32_t button, ZVPoint point, uint16_t modifiers)
{
    // This is checked before BeginInput, so the early return has nothing to restore.
    ZVStack *stack = InputStack();
    if (stack == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorClickNoWindow);
        return;
    }
    ZVDisplay *display = ZVDisplayCurrent;
    SavedInput saved = BeginInput(display, modifiers);
    uint16_t bit = ButtonBit(button);
    // The bit is set before the press is sent, so a handler of it that asks for the mouse finds
    // the button down.
    display->typingbuttons |= bit;
    ZVMouseStack = stack;
    MovePointer(display, stack, point.x, point.y);
    stack->mousedown(uint16_t(button));
    ZVTheStackHost.Get().UpdateCursor(stack, false);
    // The button stays down for a fifth of a second. An abort is only noted here: the release and
    // EndInput must still run, and the error is raised after them.
    bool aborted = ZVTheDisplayHost.Get().Wait(0.2, false, false);
    // The bit is cleared before the release is sent, so its handler finds the button up.
    display->typingbuttons &= uint16_t(~bit);
    // Handlers run by the press or the wait may have closed the stack, so it is tested again
    // before it gets the release.
    if (stack->opened > 0 && stack->curcard != nullptr)
        stack->mouseup(uint16_t(button), false);
    // A polygon being drawn ends with the click.
    ZVControl *control = ZVMouseControl;
    // The polygon tool alone is not enough: the control under the mouse must be a graphic or an
    // image whose state says a polygon is under way. Each kind has its own bit.
    if (control != nullptr && stack->opened > 0 && ZVTheStackHost.Get().GetCurrentTool(stack) == kZVToolPolygon &&
        ((control->gettype() == kZVObjectTypeGraphic && (control->state & kGraphicStateCreating) != 0) ||
         (control->gettype() == kZVObjectTypeImage && (control->state & kImageStatePolygon) != 0)))
        control->doubleup(1);
    EndInput(display, saved, true);
    if (aborted)
        ZVExecContextLegacyThrow(ctxt, kErrorClickAborted);
}

void ZVInterfaceExecDrag(ZVExecContext &ctxt, uint32_t button, ZVPoint from, ZVPoint to, uint16_t modifiers)
{
    ZVStack *stack = InputStack();
    if (stack == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorClickNoWindow);
        return;
    }
    ZVDisplay *display = ZVDisplayCurrent;
    SavedInput saved = BeginInput(display, modifiers);
    uint16_t bit = ButtonBit(button);
    display->typingbuttons |= bit;
    ZVMouseStack = stack;
    // Selection handles and the paint selection's frame are not drawn while the drag runs.
    bool handles_hidden = ZVSelectionHandlesHidden;
    // The old value was kept because the handles may already be hidden, and the end of the drag
    // must not show them then.
    ZVSelectionHandlesHidden = true;
    MovePointer(display, stack, from.x, from.y);
    stack->mousedown(uint16_t(button));
    bool aborted = false;
    // Speed 0 means a single jump to the end point, which also keeps 0 out of the division below.
    if (ZVDragSpeed == 0)
        MovePointer(display, stack, to.x, to.y);
    else
    {
        // The pointer moves along the line at the drag speed, a step each sync interval.
        ZVDisplaySyncDisplay(stack->window);
        double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
        // Distance over speed gives the length of the drag in seconds: from 0,0 to 300,400 at
        // speed 250 is 500 / 250 = 2.
        double total = std::sqrt(dx * dx + dy * dy) / ZVDragSpeed;
        // The sync rate is in milliseconds, so 20 waits 0.02 seconds a step; 0 is taken as 1 so
        // that the wait isn't empty.
        double step = (ZVSyncRate != 0 ? ZVSyncRate : 1) / 1000.0;
        double start = ZVSystemGetCurrentTime();
        // When both points are the same total is 0 and the loop doesn't run, so the division by
        // total below is never by 0.
        for (double elapsed = 0; elapsed < total && !aborted;)
        {
            if (ZVTheDisplayHost.Get().Wait(step, false, false))
            {
                aborted = true;
                break;
            }
            // The position follows the clock and not the number of steps, so slow handlers make
            // the steps larger, not the drag longer.
            elapsed = ZVSystemGetCurrentTime() - start;
            // Half a second into a 2 second drag gives 0.25, which puts the pointer of the 300,400
            // example at 75,100. The cap at 1.0 makes the last step land on the end point instead
            // of past it.
            double part = elapsed >= total ? 1.0 : elapsed / total;
            // The wait may have run handlers that closed the stack, which must not be sent a move
            // then.
            if (stack->opened == 0 || stack->curcard == nullptr)
                break;
            MovePointer(display, stack, int16_t(from.x + dx * part), int16_t(from.y + dy * part));
        }
    }
    display->typingbuttons &= uint16_t(~bit);
    if (stack->opened > 0 && stack->curcard != nullptr)
        stack->mouseup(uint16_t(button), false);
    ZVSelectionHandlesHidden = handles_hidden;
    // Unlike a click, a drag doesn't send the mouse's stack a move back to the old position; only
    // the saved values return.
    EndInput(display, saved, false);
    if (aborted)
        ZVExecContextLegacyThrow(ctxt, kErrorDragAborted);
}

void ZVInterfaceExecType(ZVExecContext &ctxt, ZVStringRef text, uint16_t modifiers)
{
    ZVStack *stack = ZVDefaultStack;
    ZVDisplay *display = ZVDisplayCurrent;
    // Null text counts as empty. With nothing to type the command returns before it touches the
    // focus or the input state.
    uint32_t length = text != nullptr ? ZVStringGetLength(text) : 0;
    if (stack == nullptr || display == nullptr || length == 0)
        return;
    SavedInput saved = BeginInput(display, modifiers);
    stack->focusin();
    double start = ZVSystemGetCurrentTime();
    uint32_t sent = 0;
    for (uint32_t at = 0; at < length; at++)
    {
        codepoint_t code = ZVStringGetCodepointAtIndex(text, at);
        // A code point beyond 0xFFFF takes two units of the string. Stepping here skips the second
        // one, and leaves the index on it for the copy below.
        if (code > 0xFFFF)
            at++;
        // Control characters and 255 go as the engine's key codes with no text (line feed is
        // Return); every other character goes with its text so that a field takes it as typed,
        // those beyond Latin-1 as the key code of their code point.
        uint32_t key = code;
        ZVStringRef chars = nullptr;
        // A tab goes as 0xFF09, a line feed as 0xFF0D and 255 as 0xFFFF.
        if (code < 32 || code == 255)
            key = 0xFF00 + (code == 10 ? 0x0D : code);
        else
        {
            // The window system's keys of Latin-1 letters are their codes.
            if (code > 255)
                key = 0x1000000 + code;
            // The index is on the character's last unit, so the copy starts one earlier for a
            // pair: for units 4 and 5 it is 5, and the copy takes 2 from 4. The key code is 65 for
            // "A" and 0x10020AC for the euro sign, U+20AC.
            ZVStringCopySubstring(text, at + 1 - (code > 0xFFFF ? 2 : 1), code > 0xFFFF ? 2 : 1, chars);
        }
        ZVStringRef given = chars != nullptr ? chars : ZVEmptyString;
        // A handler of an earlier key may close the stack, so this is tested anew for each
        // character.
        if (stack->opened > 0 && stack->curcard != nullptr)
        {
            stack->keydown(given, key);
            stack->keyup(given, key);
        }
        // The text is released only after both key calls have used it, as given may be the same
        // string.
        ZVValueRelease(chars);
        sent++;
        // Each key's due time counts from the start, so time spent in handlers is not added to the
        // pace: at a rate of 50 the third key is due 0.15 seconds in, and no wait follows a key
        // that is already late.
        double due = start + sent * (ZVTypingRate / 1000.0);
        double now = ZVSystemGetCurrentTime();
        if (due > now && ZVTheDisplayHost.Get().Wait(due - now, false, false))
            ZVExecContextLegacyThrow(ctxt, kErrorTypeAborted);
    }
    EndInput(display, saved, false);
}
