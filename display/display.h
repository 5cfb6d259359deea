// The display: the engine's only way to the window system. Stacks, controls, the modules and the
// event wait ask it for windows, cursors, screens, the mouse and keyboard, the clipboard,
// printers and beeps, and for waiting. The base class is also the display the engine uses
// without a user interface ("-ui"): no windows appear, window operations do nothing, queries
// answer small fixed values, and the wait runs only pending messages, idle work and socket
// polling. A window-system display derives from it and replaces what it implements.
//
// The display also owns the timed work: messages scheduled for a time (kept sorted by fire time;
// equal times keep their order), objects moving along paths, idle callbacks and the counting of
// signals. All of it belongs to the engine thread: another thread's message reaches the array
// through the main-thread notification queue. There is one display per process
// (ZVDisplayCurrent), made at engine open.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/error_list.h"
#include "script/exec_value.h"
#include "script/object_services.h"

class ZVScriptObject;
class ZVStack;
struct ZVParameter;
struct ZVMovingObject;
struct ZVImageBitmap;
struct ZVImagePattern;
class ZVScriptEnvironment;
class ZVPasteboard;
struct ZVColorSpaceInfo;
typedef struct ZVColorTransform *ZVColorTransformRef;

// A window or an off-screen bitmap (kind 0 a window).
struct ZVWindow
{
    int32_t kind;
    void *handle;
};

// kind 0 none (hides the cursor), 1 a system cursor id, 2 a cursor made from an image.
struct ZVCursor
{
    int32_t kind;
    void *handle;
};

struct ZVDisplayInfo
{
    uint32_t index; // 0 the primary screen
    ZVRectangle viewport;
    ZVRectangle workarea;
    float scale;
};

struct ZVPendingMessage
{
    ZVScriptObject *target;  // not owned
    ZVNameRef message; // retained
    double time;       // seconds
    ZVParameter *parameters; // owned chain, or none
    int32_t id;        // 0 for the engine's own delayed messages
};

struct ZVIdleCallbackNode
{
    void (*function)(void *context);
    void *context;
    ZVIdleCallbackNode *next;
};

class ZVPrinter; // display/printer.h

// A send in time is refused while this many messages are pending. The array itself is indexed
// with 32 bits, so the engine's own messages may go beyond it.
constexpr uint32_t kZVDisplayMaximumPendingMessages = 65536;

class ZVDisplay
{
public:
    ZVPendingMessage *messages = nullptr;
    uint32_t nmessages = 0;
    uint32_t maxmessages = 0;
    ZVMovingObject *moving = nullptr; // in start order
    uint8_t lockmoves = 0;
    double locktime = 0.0;
    int32_t messageid = 0;
    uint8_t typing = 0;
    // While typing is set, the modifier keys and mouse buttons (bit n - 1 for button n) that the
    // click, drag and type commands hold down, and (when typingpointer is set) where the click
    // and drag commands put the pointer, in screen coordinates.
    uint16_t typingmodifiers = 0;
    uint16_t typingbuttons = 0;
    bool typingpointer = false;
    ZVPoint typingmouse = {0, 0};
    ZVStringRef beepsound = nullptr; // one of the two constants, none until set or read
    ZVIdleCallbackNode *idlecallbacks = nullptr;
    // Without a window system the clipboard and the selection are the process's own.
    ZVPasteboard *privateclipboard[2] = {nullptr, nullptr};
    uint64_t enginethread = 0; // the thread that made the display
    // "raiseWindows": raising one of the engine's windows brings all of them forward.
    bool raisewindows = false;

    ZVDisplay();
    virtual ~ZVDisplay();
    ZVDisplay(const ZVDisplay &) = delete;
    ZVDisplay &operator=(const ZVDisplay &) = delete;

    virtual bool SetBeepSound(ZVStringRef sound);
    virtual ZVStringRef GetBeepSound(); // a new reference
    virtual bool HasFeature(uint32_t feature);
    virtual bool Open();
    virtual bool Close(bool force);
    virtual ZVNameRef GetDisplayName(); // borrowed
    virtual void ResetCursors();
    virtual void SetCursor(ZVWindowRef window, ZVCursor *cursor);
    virtual void GrabPointer(ZVWindowRef window);
    virtual void UngrabPointer();
    virtual uint16_t GetWidthMM();
    virtual uint16_t GetHeightMM();
    virtual uint16_t GetMaxPoints();
    virtual uint16_t GetVisualClass();
    virtual uint16_t GetDepth();
    virtual ZVPoint LogicalToScreenPoint(ZVPoint point);
    virtual ZVPoint ScreenToLogicalPoint(ZVPoint point);
    virtual ZVRectangle LogicalToScreenRect(ZVRectangle rect);
    virtual ZVRectangle ScreenToLogicalRect(ZVRectangle rect);
    virtual bool DisplayListCacheable();
    virtual uint16_t GetWidth();
    virtual uint16_t GetHeight();
    virtual bool GetDisplays(bool effective, ZVDisplayInfo *&r_displays, uint32_t &r_count);
    virtual bool GetWindowGeometry(ZVWindowRef window, ZVRectangle &r_rect);
    virtual void BoundWindowRect(ZVRectangle &x_rect, bool title_bar, int32_t mode);
    virtual void QueryMouse(int16_t &r_x, int16_t &r_y);
    virtual void SetMouse(ZVPoint point);
    virtual ZVStack *GetStackAtPoint(ZVPoint point);
    virtual bool IsFullscreenOnly();
    virtual ZVRectangle GetFullscreenRect(const ZVDisplayInfo &display);
    virtual void OpenWindow(ZVWindowRef window, bool without_activation);
    virtual void CloseWindow(ZVWindowRef window);
    virtual void DestroyWindow(ZVWindowRef &x_window);
    virtual void RaiseWindow(ZVWindowRef window);
    virtual void IconifyWindow(ZVWindowRef window);
    virtual void UniconifyWindow(ZVWindowRef window);
    virtual void SetWindowTitle(ZVWindowRef window, ZVStringRef title);
    virtual void SyncDisplay(ZVWindowRef window);
    virtual void Beep();
    virtual void SetInputFocus(ZVWindowRef window);
    virtual void *CreateCursor(void *image, int32_t hot_x, int32_t hot_y);
    virtual void FreeCursor(void *cursor);
    // The largest side of a cursor made from pixels.
    virtual uint32_t GetMaxCursorSize();
    virtual uintptr_t GetWindowHandle(ZVWindowRef window);
    virtual bool WindowFromId(uintptr_t id, ZVWindowRef &r_window);
    virtual void GetBeepAttribute(uint32_t attribute, int32_t &r_value);
    virtual void SetBeepAttribute(uint32_t attribute, int32_t value);
    virtual ZVNameRef GetVendorName(); // borrowed
    virtual uint16_t GetPreferredImageDepth();
    virtual ZVWindowRef GetRootWindow();
    virtual void *Snapshot(ZVRectangle rect, ZVWindowRef window, ZVPoint *r_size);
    // As a snapshot of a window, of the window the window system knows by the id, whichever
    // program's it is; none without one.
    virtual void *SnapshotOfWindowId(ZVRectangle rect, uintptr_t id, ZVPoint *r_size);
    virtual void EnableBackdrop(bool reason);
    virtual void DisableBackdrop(bool reason);
    virtual void HideTaskbar();
    virtual void ShowTaskbar();
    virtual const ZVColor *GetSystemColorTable();
    virtual void FlushPaints();
    virtual bool CheckAbortKey();
    virtual uint16_t QueryModifiers();
    virtual bool GetMouseButton(uint16_t button, bool &r_aborted);
    virtual bool GetMouseClick(uint16_t button, bool &r_aborted);
    // Whether the engine has seen the button (0 any) go down and not yet up; without a window
    // system no release comes, so a press stays held.
    virtual bool IsButtonHeld(uint16_t button);
    // Any thread: schedules a script's message and answers its id. From another thread the
    // message travels to the engine thread through the notification queue, which wakes it.
    virtual int32_t AddMessageFromThread(ZVScriptObject *target, ZVNameRef message, double time,
                                         ZVParameter *parameters);
    virtual void AddMessage(ZVScriptObject *target, ZVNameRef message, ZVValueRef first, ZVValueRef second);
    // Seconds to wait; true when the wait was aborted (the engine is quitting).
    virtual bool Wait(double seconds, bool dispatch, bool any_event);
    virtual void Ping();
    virtual void FlushEvents(uint32_t kind);
    virtual void UpdateMenubar();
    virtual bool IsDoubleClick();
    virtual bool GetKeysDown(ZVValueRef &r_list);
    virtual void ClearIME(ZVWindowRef window);
    virtual void ActivateIME(int16_t x, int16_t y);
    virtual ZVPrinter *CreatePrinter();
    virtual bool ListPrinters(ZVStringRef &r_list);
    virtual bool OwnsSelection();
    virtual bool OwnsClipboard();
    virtual void FlushClipboard();
    // A new reference to the clipboard's (or the selection's) pasteboard, or none; publishing
    // takes its own reference.
    virtual ZVPasteboard *GetClipboard(bool selection);
    virtual bool SetClipboard(bool selection, ZVPasteboard *pasteboard);
    virtual uint32_t PerformDragDrop(ZVWindowRef window, void *pasteboard, uint32_t allowed, void *image, ZVPoint *offset);
    // A script environment for the language (net/script_host.h), or none.
    virtual ZVScriptEnvironment *CreateScriptEnvironment(ZVStringRef language);
    // Loads the font file (extra: where its handle goes); unloading takes that handle as extra.
    virtual bool LoadFont(ZVStringRef path, bool globally, void *extra);
    // The language number of the character set the font is for (0 when none is known).
    virtual uint32_t GetFontLanguage(ZVStringRef name);
    // The status icon from the image (none removes it), its menu text and its tooltip.
    virtual void ConfigureStatusIcon(const ZVImageBitmap *icon, ZVStringRef menu, ZVStringRef tooltip);
    virtual bool UnloadFont(ZVStringRef path, bool globally, void *extra);
    // The application's icon from an image's pixels; none removes it.
    virtual void SetApplicationIcon(const ZVImageBitmap *icon);
    // The backdrop's colour and pattern (retained; none fills with the colour), shown while enabled.
    virtual void ConfigureBackdrop(const ZVColor &color, ZVImagePattern *pattern);
    // A stack window was raised or opened: the other windows keep their places around it.
    virtual void WindowRaised(ZVWindowRef window);
    // A transform from a picture's colour space to the display's, none where the display does
    // not manage the space (decoders then correct gamma themselves); it converts decoded pixels
    // in place, false when that fails (display/image_display.h).
    virtual ZVColorTransformRef CreateColorTransform(const ZVColorSpaceInfo &info);
    virtual void DestroyColorTransform(ZVColorTransformRef transform);
    virtual bool TransformImageColors(ZVColorTransformRef transform, ZVImageBitmap *bitmap);
};

// The one display; none before engine open and after close.
extern ZVDisplay *ZVDisplayCurrent;

// Makes the display without a user interface and installs it as the current display (the script
// core's display host, display/display_script_host.h, asks it from then on). False when memory
// runs out.
bool ZVDisplayNoneCreate();
// Deletes the current display (its pending messages with it) and gives the defaults back.
void ZVDisplayRelease();
// The current display's script environment for the language; before the display opens, the
// scripting host's own.
ZVScriptEnvironment *ZVDisplayCreateScriptEnvironment(ZVStringRef language);

// ---- Pending messages -------------------------------------------------------------------------

// Inserts after every message due at or before the time; answers the id (0, with the
// parameters freed, when there is no display or no memory). Engine thread only.
int32_t ZVDisplayInsertMessage(ZVScriptObject *target, ZVNameRef message, double time, int32_t id,
                               ZVParameter *parameters);
// Refuses (false) with 65536 or more pending; else schedules and puts the new id in the result.
bool ZVDisplaySendInTime(ZVScriptObject *target, ZVNameRef message, double time, ZVParameter *parameters);
void ZVDisplayCancelMessageById(int32_t id);
void ZVDisplayRemoveMessageAt(uint32_t index, bool free_it);
void ZVDisplayRemoveMessageAt(ZVDisplay *display, uint32_t index, bool free_it);
// Every message for the target, or only those of the name (compared without case).
void ZVDisplayCancelMessageObject(ZVScriptObject *target, ZVNameRef message);
// Cancels the target's messages of the name, then schedules one (id 0) in the milliseconds.
void ZVDisplayDelayMessageObject(ZVScriptObject *target, ZVNameRef message, uint32_t milliseconds);
// The next id of a script's message; any thread may take one.
int32_t ZVDisplayNextMessageId(ZVDisplay *display);
// One line per message with an id: "id,time,name,long id of the target", the time in the
// running script's number format.
bool ZVDisplayPendingMessagesList(ZVStringRef &r_list);
// Runs at most one due message; lowers next to what comes due next. True when one ran.
bool ZVDisplayRunDueMessages(double &x_now, double &x_next, bool dispatch);
uint32_t ZVDisplayPendingMessageCount();

// ---- Moves ------------------------------------------------------------------------------------------

// Starts moving the object's centre along the points (copied) in the seconds; with 0 seconds
// at the "movespeed", and the seconds the move takes come back. A move already under way for
// the object is dropped; quiet moves send no "moveStopped".
void ZVDisplayMoveObject(ZVScriptObject *object, const ZVPoint *points, uint32_t count, double &x_seconds, bool quiet);
// Ends the object's move, its centre put on the last point when finishing; no "moveStopped".
void ZVDisplayStopMovingObject(ZVScriptObject *object, bool finish);
bool ZVDisplayIsMoving();
// Advances every move to the time (nothing while moves are locked) and lowers next to the
// time of the following step.
void ZVDisplayMoveStep(double now, double &x_next);
// Locking stops the clock of every move; unlocking resumes each where it stood.
void ZVDisplaySetMovesLocked(bool locked);
// The long ids of the moving objects, one per line, in start order.
bool ZVDisplayMovingObjectsList(ZVStringRef &r_list);
void ZVDisplayDeleteMoves(ZVDisplay *display);

// ---- Idle work and signals ----------------------------------------------------------------------

bool ZVDisplayAddIdleCallback(void (*function)(void *), void *context, ZVIdleCallbackNode *&r_handle);
void ZVDisplayRemoveIdleCallback(ZVIdleCallbackNode *handle);
void ZVDisplayIdleRun();
bool ZVDisplayHasIdleCallbacks();
// The counts of signals 1 and 2 ("signal" goes to the default stack's current card).
extern uint32_t ZVDisplaySignalCounts[2];
void ZVDisplayDeliverCountedSignals();

// ---- Wrappers of the current display's operations (all harmless without a display) ---------------

bool ZVDisplayGetWindowGeometry(ZVWindowRef window, ZVRectangle &r_rect);
void ZVDisplayQueryMousePosition(int16_t &r_x, int16_t &r_y);
uint16_t ZVDisplayGetWidth();
uint16_t ZVDisplayGetHeight();
void ZVDisplayOpenWindow(ZVWindowRef window, bool without_activation);
void ZVDisplayCloseWindow(ZVWindowRef window);
void ZVDisplayDestroyWindow(ZVWindowRef &x_window);
void ZVDisplaySyncDisplay(ZVWindowRef window);
uint16_t ZVDisplayQueryModifiers();
// While a drag moves over a window the modifiers are those the drag came with: from the
// override on, ZVDisplayQueryModifiers answers them; -1 ends the override.
void ZVDisplayOverrideModifiers(int32_t modifiers);
// The colour of the screen pixel at a point (in the window when one is given, else on the
// screen), unpacked; false when the screen cannot be read there.
bool ZVDisplayPickColorAtPoint(ZVWindowRef window, int16_t x, int16_t y, ZVColor &r_color);
// The screens, cached while the display says the list may be cached.
uint32_t ZVDisplayGetScreens(const ZVDisplayInfo *&r_displays, bool effective);
// Asks the display again; true in r_changed when the list differs from the cached one.
void ZVDisplayScreensChanged(bool &r_changed);
void ZVDisplayClearScreens();
// The screen whose working area overlaps the rectangle most, else the one nearest to it; none
// without screens.
const ZVDisplayInfo *ZVDisplayFindScreenForRect(const ZVRectangle &rect);
// The largest pixel scale of the screens, 1 without any.
bool ZVDisplayGetMaxPixelScale(double &r_scale);

// The whole wait without a user interface: idle callbacks, one due message per pass, signals,
// socket polling up to the next fire time; true when the engine is quitting.
bool ZVDisplayNoneWait(ZVDisplay *display, double seconds, bool dispatch, bool any_event);
// The same passes with a window system's part, given by the window display's wait.
class ZVDisplayWaitInput
{
public:
    // Replays one saved event; whether one ran.
    virtual bool ReplayOne() = 0;
    // An event was handled (ends a wait for any event); the user asked to stop (ends the wait
    // as aborted).
    virtual bool Handled() = 0;
    virtual bool Aborted() = 0;

protected:
    ~ZVDisplayWaitInput() = default;
};
bool ZVDisplayWaitPasses(double seconds, bool dispatch, bool any_event, ZVDisplayWaitInput *input);
// Runs the screen update when one is due (the lock count is 0 and something is dirty).
void ZVDisplayUpdateScreenIfNeeded();
