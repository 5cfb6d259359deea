// What the rest of the engine asks of a stack beside opening, closing and card changes: the
// window title, redraw marking, the menu bar, the tool and its cursor, the coordinate transforms
// between card, window and screen, and the small services of menus and substacks.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "stacks/stack.h"
#include "stacks/stack_view.h"

class ZVStack;
class ZVGroup;
class ZVButton;
class ZVCard;
class ZVObject;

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
// The cursor made from the image a script set as "cursor" (an id above 28); none otherwise.
extern ZVCursor *ZVScriptImageCursor;
// Raised while the pointer is over text that takes the text cursor.
extern uint16_t ZVTextCursorHold;

// The stack's tool (ZVTheStackHost's GetCurrentTool, stacks/stack_script_host.h): help
// everywhere; in a toplevel window the global tool (pointer only when the stack can be
// selected); browse in every other mode.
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
// The display made its cursors anew (none: it has none any more): the open stacks forget the
// old ones, a built-in default cursor becomes the new one of its number, and the new ones are
// the built-in cursors from now on.
void ZVStackTakeBuiltinCursors(ZVCursor *const *cursors, uint32_t count);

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

// ---- Following the window ------------------------------------------------------------------------

// Raised while the window layer applies a stack's geometry: the window's reports of its own
// moves are then not taken back into the stack.
extern uint32_t ZVStackGeometryApplying;

// Reads the window's content rectangle back: a new size resizes the stack ("resizeStack"), a new
// place is stored ("moveStack" to the current card with send).
void ZVStackSyncRectFromWindow(ZVStack *stack, bool send);
// The card follows a new stack size and is drawn again where it grew; "resizeStack" goes to the
// current card with the new width, the new height plus the vertical scroll, the old width and
// the old height.
void ZVStackResized(ZVStack *stack, uint16_t old_width, uint16_t old_height);
// A rectangle from the window system becomes the stack's (menus keep their place and take the
// height as their full height).
void ZVStackChangeRect(ZVStack *stack, const ZVRectangle &rect);
void ZVStackClampSize(ZVStack *stack, uint16_t &x_width, uint16_t &x_height);

void ZVStackIconify(ZVStack *stack);
void ZVStackUniconify(ZVStack *stack);
bool ZVStackIsIconic(ZVStack *stack);
// 0 when not open, 12 while iconic, else the window mode.
int32_t ZVStackGetWindowMode(ZVStack *stack);

// Gives the keyboard focus to the object of the open stack's current card (the window takes the
// input focus when it can).
void ZVStackSetKeyboardFocus(ZVStack *stack, ZVObject *object);
// Before each redraw: the effect snapshot goes, a marked title is recomputed.
void ZVStackPrepareRedraw(ZVStack *stack);
// Shows the window (without activation for menus) when the engine has a window for it.
void ZVStackShowWindow(ZVStack *stack);
// The tool's cursor again and "mouseEnter" to the current card.
void ZVStackSendMouseEnter(ZVStack *stack);

// ---- Menus, attachments and parent windows -------------------------------------------------------

// Alt-key mnemonics of the stack's buttons: keys are kept folded to lower case.
void ZVStackAddMnemonic(ZVStack *stack, ZVButton *button, uint32_t key);
void ZVStackRemoveMnemonic(ZVStack *stack, ZVButton *button);
ZVButton *ZVStackFindMnemonic(ZVStack *stack, uint32_t key);
// The objects told ("attachmentDestroyed") when the stack is destroyed.
void ZVStackAddAttachment(ZVStack *stack, ZVObject *object);
void ZVStackRemoveAttachment(ZVStack *stack, ZVObject *object);
// Moves every control of the stack by dy and adds it to the menu scroll.
void ZVStackScrollMenu(ZVStack *stack, int16_t dy, bool redraw);
// The window a sheet or drawer is attached to: a weak handle to its stack.
void ZVStackSetParentWindow(ZVStack *stack, ZVStack *parent);
ZVStack *ZVStackGetParentWindow(ZVStack *stack);
ZVWindowRef ZVStackGetParentWindowHandle(ZVStack *stack);
// Calls the function for each substack (of the main stack) attached to this stack until it
// answers false.
typedef bool (*ZVStackAttachedFunction)(ZVStack *attached, void *data);
void ZVStackForEachAttached(ZVStack *stack, ZVStackAttachedFunction function, void *data);

// ---- Substacks, cards and names ------------------------------------------------------------------

// The first field of the card, none without one.
ZVObject *ZVCardFindFirstField(ZVCard *card);
// ZVStackGetWindowMode as a mode number.
uint32_t ZVStackGetMode(ZVStack *stack);
// The stack's window style bits; 0 for none.
uint16_t ZVStackGetDefaultStyle(ZVStack *stack);
void ZVStackRaiseWindow(ZVStack *stack);

// This stack by name; else (through the main stack) the n-th substack for a number n, or the
// first substack with the name.
ZVStack *ZVStackFindSubstackByName(ZVStack *stack, ZVNameRef name);
// 0 gives none; this stack by its alternate id, else the substack with it.
ZVStack *ZVStackFindSubstackById(ZVStack *stack, uint32_t id);
// For type 41: the stack when the name matches its name or its file name.
ZVStack *ZVStackMatchName(ZVStack *stack, ZVObjectType type, ZVNameRef name);
ZVStack *ZVStackMatchId(ZVStack *stack, ZVObjectType type, uint32_t id, bool alternate);
// Moves the card to position n of the card order (first when n <= 1).
void ZVStackSetCardNumber(ZVStack *stack, ZVCard *card, uint32_t n);
// Adds the card after the current one and goes there (the only card of an empty stack), then
// sends "newCard".
void ZVStackAddCard(ZVStack *stack, ZVCard *card);
// A main stack that is closed, not home, with "destroystack" and no open substack waits to be
// deleted.
void ZVStackCloseSubstackWindows(ZVStack *stack);
// Sets the script from text and parses it; a parse error or a script without handlers is told
// on standard error and answers false.
bool ZVStackSetScriptFromText(ZVStack *stack, ZVStringRef text);
// "saveStackRequest" to the current card; when passed or not handled the main stack is saved.
void ZVStackSaveRequest(ZVStack *stack);
// Stores a function run on every "idle" of the stack, and schedules "idle".
void ZVStackSetIdleCallback(ZVStack *stack, ZVStackIdleCallback callback);

// ---- Clipped menus -------------------------------------------------------------------------------

// Scrolling states of a clipped menu while the pointer is over its ends.
enum : uint8_t
{
    kZVMenuScrollNone = 0,
    kZVMenuScrollUp = 3,
    kZVMenuScrollDown = 4,
    kZVMenuScrollUpFast = 5,
    kZVMenuScrollDownFast = 6,
};
// The pointer at y (card coordinates) over a clipped menu: scrolling starts in the top 8 pixels
// while the menu is scrolled, in the bottom 16 while content is hidden below (fast beyond the
// window), and stops elsewhere. The "internal" timer repeats the steps.
void ZVStackMenuTrackPointer(ZVStack *stack, int32_t y);
// One step of the scroll in progress (the timer's); false when it has reached the end.
bool ZVStackMenuScrollStep(ZVStack *stack);
// The "internal" timer: a step, and the next one scheduled while the scroll goes on.
void ZVStackMenuScrollTimer(ZVStack *stack);
// Scrolls the focused item of the current card into view with 16 pixels to spare.
void ZVStackScrollToFocus(ZVStack *stack);
// The vertical centre of the button with the number on the current card, else the default.
int32_t ZVStackGetMenuItemOffset(ZVStack *stack, uint32_t number, int32_t fallback);

// ---- Copies and windows --------------------------------------------------------------------------

// A copy of the stack added to the dispatcher, placed on the default stack 32 pixels right and
// down, that has received "newStack".
ZVStack *ZVStackClone(ZVStack *stack);
void ZVStackStoreFileName(ZVStack *stack, ZVStringRef path);
// Whether the card with the id (0: the current card) holds the object.
bool ZVStackCardHasObject(ZVStack *stack, uint32_t card_id, ZVObject *object);
// Makes a window of another program the stack's, taking its geometry.
void ZVStackTakeOverWindow(ZVStack *stack, ZVWindowRef window);
