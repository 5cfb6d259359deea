// The display over the window system (GTK 3 on X11, platform/window.h): screens, windows,
// the pointer, the bell and the beep settings. Its wait is the display's own: the event loop it
// runs carries GDK's event source once the window system is open. A window record's handle is
// the platform window; its id for scripts is the X window id.
#pragma once

#include <string>
#include <vector>

#include "display/display.h"
#include "platform/clipboard.h"
#include "platform/window.h"

enum class ZVPlatformTransferSource;
enum ZVTransferType : uint32_t;

class ZVGtkDisplay : public ZVDisplay
{
public:
    uint32_t opencount = 0;
    uint16_t beeppitch = 440;
    uint16_t beepduration = 100;
    bool pointergrabbed = false;
    bool taskbarhidden = false;
    double scale = 1.0; // device pixels per logical pixel
    ZVRectangle mainscreen = {0, 0, 0, 0};
    ZVColor white, black, gray, lightgray, selection, menubar;
    ZVCursor *cursors[29] = {};
    // The backdrop (display/display_icons.cpp): its window while shown, the two reasons it is
    // shown for, its colour and its pattern (held).
    ZVPlatformWindow *backdrop = nullptr;
    bool backdropreasons[2] = {false, false};
    ZVColor backdropcolor = {0, 0, 0, 0, 0};
    ZVImagePattern *backdroppattern = nullptr;

    ~ZVGtkDisplay() override;
    bool OwnsSelection() override;
    bool OwnsClipboard() override;
    ZVPasteboard *GetClipboard(bool selection) override;
    bool SetClipboard(bool selection, ZVPasteboard *pasteboard) override;
    ZVPrinter *CreatePrinter() override;
    bool HasFeature(uint32_t feature) override;
    // display/display_fonts.cpp
    bool LoadFont(ZVStringRef path, bool globally, void *extra) override;
    bool UnloadFont(ZVStringRef path, bool globally, void *extra) override;
    uint32_t GetFontLanguage(ZVStringRef name) override;
    bool Open() override;
    bool Close(bool force) override;
    ZVNameRef GetDisplayName() override;
    ZVNameRef GetVendorName() override;
    void GrabPointer(ZVWindowRef window) override;
    void UngrabPointer() override;
    uint16_t GetWidthMM() override;
    uint16_t GetHeightMM() override;
    uint16_t GetMaxPoints() override;
    uint16_t GetVisualClass() override;
    uint16_t GetDepth() override;
    uint16_t GetPreferredImageDepth() override;
    uint16_t GetWidth() override;
    uint16_t GetHeight() override;
    ZVPoint LogicalToScreenPoint(ZVPoint point) override;
    ZVPoint ScreenToLogicalPoint(ZVPoint point) override;
    ZVRectangle LogicalToScreenRect(ZVRectangle rect) override;
    ZVRectangle ScreenToLogicalRect(ZVRectangle rect) override;
    bool DisplayListCacheable() override;
    bool GetDisplays(bool effective, ZVDisplayInfo *&r_displays, uint32_t &r_count) override;
    bool GetWindowGeometry(ZVWindowRef window, ZVRectangle &r_rect) override;
    void BoundWindowRect(ZVRectangle &x_rect, bool title_bar, int32_t mode) override;
    void QueryMouse(int16_t &r_x, int16_t &r_y) override;
    void SetMouse(ZVPoint point) override;
    ZVStack *GetStackAtPoint(ZVPoint point) override;
    void OpenWindow(ZVWindowRef window, bool without_activation) override;
    void CloseWindow(ZVWindowRef window) override;
    void DestroyWindow(ZVWindowRef &x_window) override;
    void RaiseWindow(ZVWindowRef window) override;
    void IconifyWindow(ZVWindowRef window) override;
    void UniconifyWindow(ZVWindowRef window) override;
    void SetWindowTitle(ZVWindowRef window, ZVStringRef title) override;
    void SyncDisplay(ZVWindowRef window) override;
    void Beep() override;
    void SetInputFocus(ZVWindowRef window) override;
    uintptr_t GetWindowHandle(ZVWindowRef window) override;
    bool WindowFromId(uintptr_t id, ZVWindowRef &r_window) override;
    void GetBeepAttribute(uint32_t attribute, int32_t &r_value) override;
    void SetBeepAttribute(uint32_t attribute, int32_t value) override;
    ZVWindowRef GetRootWindow() override;
    // The screen snapshot (display/display_snapshot.cpp): an image bitmap.
    void *Snapshot(ZVRectangle rect, ZVWindowRef window, ZVPoint *r_size) override;
    void *SnapshotOfWindowId(ZVRectangle rect, uintptr_t id, ZVPoint *r_size) override;
    void HideTaskbar() override;
    void ShowTaskbar() override;
    uint16_t QueryModifiers() override;
    bool GetMouseButton(uint16_t button, bool &r_aborted) override;
    // The event wait and the window procedure's queries (display/window_procedure.cpp).
    bool Wait(double seconds, bool dispatch, bool any_event) override;
    bool CheckAbortKey() override;
    bool GetMouseClick(uint16_t button, bool &r_aborted) override;
    void FlushEvents(uint32_t kind) override;
    bool IsDoubleClick() override;
    bool IsButtonHeld(uint16_t button) override;
    bool GetKeysDown(ZVValueRef &r_list) override;
    // The smaller services (display/display_services.cpp).
    void ResetCursors() override;
    void SetCursor(ZVWindowRef window, ZVCursor *cursor) override;
    void *CreateCursor(void *image, int32_t hot_x, int32_t hot_y) override;
    uint32_t GetMaxCursorSize() override;
    void FreeCursor(void *cursor) override;
    bool ListPrinters(ZVStringRef &r_list) override;
    // Colours are managed while the display is open.
    ZVColorTransformRef CreateColorTransform(const ZVColorSpaceInfo &info) override;
    void DestroyColorTransform(ZVColorTransformRef transform) override;
    bool TransformImageColors(ZVColorTransformRef transform, ZVImageBitmap *bitmap) override;
    void ConfigureStatusIcon(const ZVImageBitmap *icon, ZVStringRef menu, ZVStringRef tooltip) override;
    void ClearIME(ZVWindowRef window) override;
    // The application icon, the backdrop and the order of windows (display/display_icons.cpp).
    void SetApplicationIcon(const ZVImageBitmap *icon) override;
    void EnableBackdrop(bool reason) override;
    void DisableBackdrop(bool reason) override;
    void ConfigureBackdrop(const ZVColor &color, ZVImagePattern *pattern) override;
    void WindowRaised(ZVWindowRef window) override;
    // The drag of the engine's own data over its windows (display/display_dragdrop.cpp).
    uint32_t PerformDragDrop(ZVWindowRef window, void *pasteboard, uint32_t allowed, void *image,
                             ZVPoint *offset) override;

private:
    // Both snapshots of a window: the engine's own window, when it is one, and the X id.
    void *Capture(ZVRectangle rect, ZVPlatformWindow *platform, uint64_t id, ZVPoint *r_size);
};

// Whether the window is the backdrop's.
bool ZVDisplayIsBackdrop(const struct ZVPlatformWindow *window);
// A press or release on the backdrop goes to the default stack's current card as
// "mouseDownInBackdrop" or "mouseUpInBackdrop"; false for an event of another window.
bool ZVDisplayBackdropEvent(const struct ZVPlatformEvent &event);
// Destroys the backdrop window and lets go of its pattern (the display closes).
void ZVDisplayBackdropFinalize(ZVGtkDisplay *display);
// With "hideBackdrop" the backdrop shows only while the application is active.
void ZVDisplayBackdropActivation(ZVGtkDisplay *display, bool active);
// The backdrop covers the first screen's working area again, painted anew.
void ZVDisplayBackdropFollowScreens(ZVGtkDisplay *display);

// How deep the waits nest (raised on entry to the window display's wait).
extern uint16_t ZVDisplayWaitDepth;
// The last click: its stack and its point in window coordinates.
extern ZVStack *ZVDisplayClickStack;
extern int16_t ZVDisplayClickX, ZVDisplayClickY;
// The window procedure: a platform event of a window (or of the screens) delivered, or saved
// while no wait dispatches (display/window_procedure.cpp).
void ZVDisplayWindowProcedure(const ZVPlatformEvent &event);
// While the engine's drag runs, its input goes to the drag and the window procedure sees only
// what keeps the windows up to date: true when the drag took the event
// (display/display_dragdrop.cpp).
bool ZVDisplayDragTakesEvent(const ZVPlatformEvent &event);
// Drops the saved input of a window that goes, and the saved input of all.
void ZVDisplayForgetPlatformWindow(ZVPlatformWindow *window);
void ZVDisplayFreeSavedInput();
uint32_t ZVDisplaySavedInputCount();
// Hands the saved input over, in order, emptying the queue (a drag takes what came after the
// event that started it).
void ZVDisplayTakeSavedInput(std::vector<ZVPlatformEvent> &r_events);
// A press ended by a drag that took its release; when the release is still to come, it is
// dropped on arrival.
void ZVDisplayEndPress(uint32_t button, bool release_pending);
// While held (the calls nest), input that arrives is saved for the next wait that dispatches.
void ZVDisplayHoldInput(bool hold);
// The modifiers of the event being delivered; false outside one.
bool ZVDisplayEventModifiers(uint16_t &r_modifiers);

// Makes a window record for a platform window (none when out of memory).
ZVWindowRef ZVDisplayMakeWindow(ZVPlatformWindow *window);
// The platform window of a record; none for none or a bitmap.
ZVPlatformWindow *ZVDisplayPlatformWindow(ZVWindowRef window);
// Hands a stack's window to another stack: the window's events and a click it took go to the
// new owner from now on.
void ZVDisplayGiveWindow(ZVWindowRef window, ZVStack *stack);

// What another program offers under the targets, read from the source as a pasteboard (its kinds
// chosen in the order of precedence), and those kinds without reading (display/clipboard_gtk.cpp).
ZVPasteboard *ZVGtkReadTransfer(ZVPlatformTransferSource source, const std::vector<std::string> &targets);
void ZVGtkTransferTypesOfTargets(const std::vector<std::string> &targets, std::vector<ZVTransferType> &r_types);
// Starts the window system's drag of a pasteboard's formats out of a window, with the image file
// (none when empty) under the pointer at the hot spot; false when none started
// (display/clipboard_gtk.cpp).
bool ZVGtkDragBegin(ZVPlatformWindow *window, ZVPasteboard *pasteboard, uint32_t allowed, const std::string &image,
                    ZVPoint hot_spot);
// Makes a stack's window a target for drops from other programs (display/display_dragdrop.cpp).
void ZVDisplayRegisterDropTarget(ZVWindowRef window);

// The window display's side of the window system's events (platform/window.h): the windows'
// events go to the window procedure unless the engine's drag takes them; the status icon's go
// to the default stack's current card as messages (display/display_services.cpp).
class ZVGtkDisplayEvents final : public ZVPlatformEventClient
{
public:
    void WindowEvent(const ZVPlatformEvent &event) override;
    void StatusIconEvent(ZVPlatformStatusEventKind kind, uint32_t value) override;
};

// The drop targets of stack windows (platform/clipboard.h): another program's drag over a
// stack's window reaches the window input client as a drag over the window's record
// (display/display_dragdrop.cpp).
class ZVGtkDisplayDrops final : public ZVPlatformDropClient
{
public:
    void DragEnter(ZVPlatformWindow *window, const std::vector<std::string> &targets) override;
    uint32_t DragMove(ZVPlatformWindow *window, int32_t x, int32_t y, uint32_t modifiers) override;
    void DragLeave(ZVPlatformWindow *window) override;
    uint32_t Drop(ZVPlatformWindow *window, int32_t x, int32_t y, uint32_t modifiers) override;
};

// Opens the window system and installs a window display as the current one (in place of the
// display without a user interface); false, with nothing changed, when no display can be opened.
bool ZVDisplayGtkCreate();
