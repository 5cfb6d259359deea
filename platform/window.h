// Windows of the window system, over GTK 3 and GDK on X11: opening the connection, the
// screens with their work areas and scales, top-level windows of the kinds the engine's stacks
// need (normal, dialog, utility, menus, combo lists, tooltips) with their owner, decorations,
// opacity and shape, the pointer and the bell. Opening adds GDK's event source to the event
// loop's context (platform/event_loop.h), so every wait also delivers window events.
//
// Coordinates are device pixels of the screen; a window's rectangle is its content area.
//
// Events: while events are delivered, the event client (ZVPlatformEventClient) receives the
// windows' input and changes as platform events (see ZVPlatformEvent) as GDK hands them over,
// from the event loop or from ZVPlatformWindowPumpEvents. Keys come with GDK's key value (X11
// key-symbol numbering) and the text the window's input method committed; a second press of a
// button within the double-click time and distance is reported as a double press.
#pragma once

#include <cstdint>

#include "foundation/wired.h"

struct ZVPlatformWindow;

struct ZVPlatformRect
{
    int32_t x, y, width, height;
};

struct ZVPlatformScreen
{
    ZVPlatformRect bounds;
    ZVPlatformRect workarea;
    double scale;
    bool primary;
};

enum class ZVPlatformWindowKind : uint8_t
{
    kNormal,
    kDialog,
    kUtility,
    kPopupMenu,
    kDropdownMenu,
    kCombo,
    kTooltip,
    kDesktop, // behind every other window (a backdrop)
};

struct ZVPlatformWindowStyle
{
    ZVPlatformWindowKind kind = ZVPlatformWindowKind::kNormal;
    bool decorated = true;
    bool resizable = true;
    bool modal = false;
    bool keep_above = false;
    bool skip_taskbar = false;
    bool minimizable = true;
    bool maximizable = true;
    bool closable = true;
    bool system_placed = false; // the window manager chooses the position
};

enum class ZVPlatformEventKind : uint8_t
{
    kButtonDown,
    kButtonDoubleDown,
    kButtonUp,
    kMotion,
    kEnter,
    kLeave,
    kKeyDown,
    kKeyUp,
    kScroll,
    kFocusIn,
    kFocusOut,
    kCloseRequest,
    kConfigure,
    kIconified,
    kDeiconified,
    kExpose,
    kComposition, // the input method's composed text changed (empty: the composition ended)
    kScreensChanged, // the screens or their sizes changed (no window)
};

// Modifier bits of events and queries: bit 0 Shift, 1 Control, 2 Alt, 7 Caps Lock.
enum : uint32_t
{
    kZVPlatformModifierShift = 0x1,
    kZVPlatformModifierControl = 0x2,
    kZVPlatformModifierAlt = 0x4,
    kZVPlatformModifierCapsLock = 0x80,
};

struct ZVPlatformEvent
{
    ZVPlatformEventKind kind;
    ZVPlatformWindow *window;
    uint32_t time;      // milliseconds of the server's clock
    int32_t x, y;       // content coordinates (pointer events)
    int32_t root_x, root_y;
    uint32_t modifiers; // the state before the event
    uint32_t button;    // 1 left, 2 middle, 3 right
    uint32_t keyval;    // key events
    uint32_t keycode;   // the hardware key
    bool repeat;        // a press of a key already down
    bool composing;     // the input method took the press and committed nothing (a dead key)
    char text[16];      // the UTF-8 text the key typed, NUL-terminated
    int32_t scroll_x, scroll_y; // -1 left or up, 1 right or down
    ZVPlatformRect rect; // configure: the content area on the screen; expose: the area
    // composition: the UTF-8 text the input method shows (cut at a character), and its cursor
    // in UTF-16 units
    char composition[64];
    int32_t composition_cursor;
};

// Whether the windows' events go to the event client (below) or back to GTK alone, as they do
// at first.
void ZVPlatformWindowDeliverEvents(bool deliver);
bool ZVPlatformWindowDeliversEvents();
// Takes in what the server has sent and hands each event over at once, running no other source
// of the event loop.
void ZVPlatformWindowPumpEvents();
// The window system's double-click time (ms) and distance, and the distance a drag starts at.
uint32_t ZVPlatformDoubleClickTime();
int32_t ZVPlatformDoubleClickDistance();
int32_t ZVPlatformDragThreshold();
// Whether one of the process's windows has the keyboard focus.
bool ZVPlatformWindowSystemHasFocus();
// Cancels the window's input-method composition.
void ZVPlatformWindowResetInputMethod(ZVPlatformWindow *window);
// Places the input method's candidate window at the content point.
void ZVPlatformWindowSetInputMethodPosition(ZVPlatformWindow *window, int32_t x, int32_t y, int32_t height);

// Opens the default display ($DISPLAY); false when there is none. Opening twice is harmless.
bool ZVPlatformWindowSystemOpen();
bool ZVPlatformWindowSystemIsOpen();
// The display's name, such as ":1"; empty when not open.
const char *ZVPlatformWindowSystemName();
// Sends what is queued to the display server and waits until it has handled it.
void ZVPlatformWindowSystemSync();

// The screens, the primary one first; false when not open or out of memory. The caller frees
// the array with delete[].
bool ZVPlatformScreensGet(ZVPlatformScreen *&r_screens, uint32_t &r_count);
// The whole display's size and its physical size in millimetres.
void ZVPlatformScreenSize(int32_t &r_width, int32_t &r_height, int32_t &r_width_mm, int32_t &r_height_mm);

// A hidden window with the content rectangle; the owner (or none) keeps it above itself.
ZVPlatformWindow *ZVPlatformWindowCreate(const ZVPlatformWindowStyle &style, const char *title,
                                         const ZVPlatformRect &rect, ZVPlatformWindow *owner);
void ZVPlatformWindowDestroy(ZVPlatformWindow *window);
void ZVPlatformWindowShow(ZVPlatformWindow *window, bool activate);
void ZVPlatformWindowHide(ZVPlatformWindow *window);
bool ZVPlatformWindowIsVisible(ZVPlatformWindow *window);
void ZVPlatformWindowSetTitle(ZVPlatformWindow *window, const char *title);
void ZVPlatformWindowSetOwner(ZVPlatformWindow *window, ZVPlatformWindow *owner);
// Moves and sizes the content area.
void ZVPlatformWindowSetRect(ZVPlatformWindow *window, const ZVPlatformRect &rect);
// The content area on the screen as last known (asked from the server when shown).
bool ZVPlatformWindowGetRect(ZVPlatformWindow *window, ZVPlatformRect &r_rect);
void ZVPlatformWindowRaise(ZVPlatformWindow *window);
// Puts the window below every other window of the screen.
void ZVPlatformWindowLower(ZVPlatformWindow *window);
void ZVPlatformWindowIconify(ZVPlatformWindow *window);
void ZVPlatformWindowDeiconify(ZVPlatformWindow *window);
void ZVPlatformWindowFocus(ZVPlatformWindow *window);
void ZVPlatformWindowSetSizeLimits(ZVPlatformWindow *window, int32_t min_width, int32_t min_height,
                                   int32_t max_width, int32_t max_height);
// 0 to 1; below 1 the window is translucent (where the server composites).
void ZVPlatformWindowSetOpacity(ZVPlatformWindow *window, double opacity);
// A shape of rectangles (content coordinates); none or 0 rectangles removes it.
void ZVPlatformWindowSetShape(ZVPlatformWindow *window, const ZVPlatformRect *rects, uint32_t count);
// The content's pixels (premultiplied ARGB, kept by the layer at the content's size and shown
// whenever the window draws): locked for a content area, cut to the content (false when nothing
// is left), then unlocked, which has the area shown again.
bool ZVPlatformWindowLockPixels(ZVPlatformWindow *window, const ZVPlatformRect &area, void *&r_pixels,
                                int32_t &r_stride, ZVPlatformRect &r_locked);
void ZVPlatformWindowUnlockPixels(ZVPlatformWindow *window, const ZVPlatformRect &locked);
// Runs the paints that are due.
void ZVPlatformWindowFlushDrawing();
// The window's GTK top-level widget (a GtkWindow), for the layer's own dialogs.
void *ZVPlatformWindowGetToplevel(ZVPlatformWindow *window);
// The window system's id of the window (an X window id).
uint64_t ZVPlatformWindowGetId(ZVPlatformWindow *window);
ZVPlatformWindow *ZVPlatformWindowFromId(uint64_t id);
// The engine's own pointer kept with the window (a stack).
void ZVPlatformWindowSetOwnerData(ZVPlatformWindow *window, void *data);
void *ZVPlatformWindowGetOwnerData(ZVPlatformWindow *window);
// The top-level window of this process under the screen point, or none.
ZVPlatformWindow *ZVPlatformWindowAtPoint(int32_t x, int32_t y);

// The pointer, in screen pixels, and the modifier keys (bit 0 Shift, 1 Control, 2 Alt, 7 Caps
// Lock) and buttons (bit 0 left, 1 middle, 2 right).
bool ZVPlatformPointerQuery(int32_t &r_x, int32_t &r_y, uint32_t &r_modifiers, uint32_t &r_buttons);
void ZVPlatformPointerWarp(int32_t x, int32_t y);
// Pointer events outside this process's windows go to the window until released; false when
// the window system refused the grab.
bool ZVPlatformPointerGrab(ZVPlatformWindow *window);
void ZVPlatformPointerUngrab();
void ZVPlatformBeep();

// ---- Cursors, icons and the status icon --------------------------------------------------------

struct ZVPlatformCursor;

// A cursor of the window system's theme by name ("default", "wait", "crosshair", "text",
// "move", ...); "none" is the blank cursor that hides the pointer. None when not open.
ZVPlatformCursor *ZVPlatformCursorCreateNamed(const char *name);
// A cursor from 0xAARRGGBB pixels (straight alpha, rows of stride bytes) with its hot spot.
ZVPlatformCursor *ZVPlatformCursorCreateFromPixels(const uint32_t *pixels, int32_t width, int32_t height,
                                                   int32_t stride, int32_t hot_x, int32_t hot_y);
void ZVPlatformCursorDestroy(ZVPlatformCursor *cursor);
// The smaller side of the largest cursor the window system makes; 0 before it is open.
uint32_t ZVPlatformCursorGetMaximumSize();
// None gives the window its parent's cursor.
void ZVPlatformWindowSetCursor(ZVPlatformWindow *window, ZVPlatformCursor *cursor);
// The icon of every window that has none of its own, from pixels as above; none removes it.
void ZVPlatformSetDefaultIcon(const uint32_t *pixels, int32_t width, int32_t height, int32_t stride);
// The window's icon from pixels as above; none removes it.
void ZVPlatformWindowSetIcon(ZVPlatformWindow *window, const uint32_t *pixels, int32_t width, int32_t height,
                             int32_t stride);

// The status icon (the notification area's icon) with its popup menu. Menu items are given in
// order with their depth (a deeper item belongs to the submenu of the one before); their ids
// are 1 upward in that order.
struct ZVPlatformMenuItem
{
    const char *label; // "-" for a separator
    uint16_t depth;
    bool disabled;
};
// What the status icon tells: a press or release of a button (1 left, 2 right, 3 middle), a
// double press, the menu about to open, or the id of the item picked.
enum class ZVPlatformStatusEventKind : uint8_t
{
    kRelease,
    kDoublePress,
    kMenuOpening,
    kMenuPick,
};
// Shows (or changes) the status icon; false when it cannot be made.
bool ZVPlatformStatusIconShow(const uint32_t *pixels, int32_t width, int32_t height, int32_t stride,
                              const char *tooltip);
void ZVPlatformStatusIconRemove();
bool ZVPlatformStatusIconIsShown();
// The tooltip as it stands.
const char *ZVPlatformStatusIconGetTooltip();
// The popup menu (none or 0 items: no menu).
void ZVPlatformStatusIconSetMenu(const ZVPlatformMenuItem *items, uint32_t count);

// ---- The client of the events ---------------------------------------------------------------------

// What the window system's events reach: the display (display/display_gtk.h).
class ZVPlatformEventClient
{
public:
    // An event of one of the windows (or of the screens), while events are delivered.
    virtual void WindowEvent(const ZVPlatformEvent &event) = 0;
    // What the status icon tells while it is shown.
    virtual void StatusIconEvent(ZVPlatformStatusEventKind kind, uint32_t value) = 0;

protected:
    ~ZVPlatformEventClient() = default;
};
extern ZVWired<ZVPlatformEventClient> ZVThePlatformEventClient;

// The keys held down now, as key values (shifted when Shift is down or Caps Lock on); at most
// max of them. The count found.
uint32_t ZVPlatformKeysDown(uint32_t *r_keys, uint32_t max);
