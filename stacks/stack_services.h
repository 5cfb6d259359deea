// What the rest of the engine asks of a stack beside opening, closing and card changes: the
// window title, redraw marking, the menu bar, the tool and its cursor, the coordinate transforms
// between card, window and screen, and the small services of menus and substacks.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "stacks/stack_view.h"

class ZVStack;
class ZVGroup;

// The window title: marked for recomputing (and a screen update asked for); recomputed before
// the next redraw, or at once by the update.
void ZVStackInvalidateTitle(ZVStack *stack);
void ZVStackUpdateTitle(ZVStack *stack);

// Redraw marking of an open, visible stack with a current card: a card rectangle, the whole
// stack, the part of the window the current card does not cover.
void ZVStackDirtyRect(ZVStack *stack, const ZVRectangle &rect);
void ZVStackDirtyAll(ZVStack *stack);
void ZVStackDirtyOutsideCard(ZVStack *stack);

// Makes the stack's menu-bar group the engine's current one (a stack with a window and the
// keyboard focus, menus not locked) and has the display show it.
void ZVStackUpdateMenubar(ZVStack *stack);

// The engine's current menu-bar group (the focused stack's) and the default one; borrowed.
extern ZVGroup *ZVMenubarGroup;
extern ZVGroup *ZVDefaultMenubarGroup;

// ---- Tool and cursor ------------------------------------------------------------------------------

struct ZVCursor;

// The engine's built-in cursors by number (0 to 28), made by the display; an entry may be none.
constexpr uint32_t kZVBuiltinCursorCount = 29;
extern ZVCursor *ZVBuiltinCursors[kZVBuiltinCursorCount];
// The script's default cursor for the browse tool; none when not set. (The cursor a script set,
// shown while the cursor is locked, and the busy state are the interpreter's ZVScriptCursor and
// ZVBusyCursor.)
extern ZVCursor *ZVScriptDefaultCursor;
// Raised while the pointer is over text that takes the text cursor.
extern uint16_t ZVTextCursorHold;

// ZVStackGetCurrentTool and ZVStackUpdateCursor (script/object_services.h) reach the versions
// here once the layer installs them: help everywhere; in a toplevel window the global tool
// (pointer only when the stack can be selected); browse in every other mode.
struct ZVStackServices;
void ZVStackFillWindowServices(ZVStackServices &services);
// The built-in cursor number of the stack's tool.
uint32_t ZVStackGetToolCursorNumber(ZVStack *stack);
ZVCursor *ZVStackGetToolCursor(ZVStack *stack);
// Shows the locked cursor while locked, else the busy one while busy, else the cursor given (none:
// the tool's); sets it on the window when it changed or when forced.
void ZVStackSetCursor(ZVStack *stack, ZVCursor *cursor, bool force);
void ZVStackIncrementCursorHold(ZVStack *stack);
void ZVStackDecrementCursorHold(ZVStack *stack);
// The mouse stack shows no cursor.
void ZVStackHideCursor(ZVStack *stack);
// The built-in cursors are being made again: a stack showing one sets its cursor at the next
// update.
void ZVStackForgetCursor(ZVStack *stack);

// ---- Coordinates ----------------------------------------------------------------------------------

// Points cross as packed words: x in the low 16 bits, y in the high 16 bits, both signed.
uint32_t ZVPointPack(int32_t x, int32_t y);
void ZVPointUnpack(uint32_t packed, int16_t &r_x, int16_t &r_y);

// Card to window content (the view's transform after the vertical scroll), and to device pixels.
ZVAffineTransform ZVStackGetRootTransform(ZVStack *stack);
ZVAffineTransform ZVStackGetDeviceTransform(ZVStack *stack);
float ZVStackGetDeviceScale(ZVStack *stack);
uint32_t ZVStackWindowToCardLoc(ZVStack *stack, uint32_t packed);
uint32_t ZVStackCardToWindowLoc(ZVStack *stack, uint32_t packed);
// A point of the stack's card to the screen, and from there into the other stack's card.
void ZVStackMapPointToStack(ZVStack *stack, ZVStack *other, uint32_t &x_packed);
// The card area: the stack's size through the vertical scroll, taller by the scroll.
ZVRectangle ZVStackGetCardArea(ZVStack *stack);
