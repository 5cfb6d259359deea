// The window display. Logical coordinates are device pixels divided by the scale factor (1.0
// here: pixel scaling is not switched on); points are truncated toward zero on the way, and
// rectangles going to the screen are rounded down at their edges, those coming from it up.
#include "display/display_gtk.h"
#include "display/transfer_data.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "display/display_colors.h"
#include "display/window_client.h"
#include "display/display_services.h"
#include "display/system_printer.h"
#include "display/window_modes.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/system.h"
#include "foundation/string_encoding.h"
#include "platform/window.h"

namespace
{
ZVNameRef Name(const char *text) { return ZVNameLookupCString(text); }

// Each field is clamped separately, so an out-of-range value saturates instead of wrapping: an x
// of 40000 becomes 32767 and a width of -5 becomes 0.
ZVRectangle ToRectangle(const ZVPlatformRect &rect)
{
    auto clamp16 = [](int64_t v) { return int16_t(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v); };
    auto clampu16 = [](int64_t v) { return uint16_t(v < 0 ? 0 : v > UINT16_MAX ? UINT16_MAX : v); };
    return {clamp16(rect.x), clamp16(rect.y), clampu16(rect.width), clampu16(rect.height)};
}

// Rounds the edges and takes the size as their difference, so rectangles that share an edge still
// share it after mapping. With factor 1.5, x 1 and width 3, the edges 1.5 and 6 become 1 and 6
// (width 5) rounding down, or 2 and 6 (width 4) rounding up.
ZVRectangle MapRect(const ZVRectangle &rect, double factor, bool up)
{
    double left = rect.x * factor, top = rect.y * factor;
    double right = (double(rect.x) + rect.width) * factor, bottom = (double(rect.y) + rect.height) * factor;
    auto round = [up](double v) { return up ? std::ceil(v) : std::floor(v); };
    ZVPlatformRect mapped = {int32_t(round(left)), int32_t(round(top)), int32_t(round(right) - round(left)),
                             int32_t(round(bottom) - round(top))};
    return ToRectangle(mapped);
}

// The same level goes into all three channels, and ZVColorPack comes last because it works on the
// filled-in record.
void SetGrey(ZVColor &r_color, uint16_t level)
{
    r_color = {0, level, level, level, 7};
    ZVColorPack(r_color);
}
} // namespace

// Each call makes a new record, even for a platform window that already has one. DestroyWindow
// frees the record together with its platform window.
ZVWindowRef ZVDisplayMakeWindow(ZVPlatformWindow *window)
{
    ZVWindow *record = nullptr;
    if (window == nullptr || !ZVMemoryNew(record))
        return nullptr;
    // Kind 0 marks the handle as a platform window; ZVDisplayPlatformWindow gives null for any
    // other kind, so the cast there depends on this value.
    record->kind = 0;
    record->handle = window;
    return record;
}

ZVPlatformWindow *ZVDisplayPlatformWindow(ZVWindowRef window)
{
    ZVWindow *record = static_cast<ZVWindow *>(window);
    return record != nullptr && record->kind == 0 ? static_cast<ZVPlatformWindow *>(record->handle) : nullptr;
}

void ZVDisplayGiveWindow(ZVWindowRef window, ZVStack *stack)
{
    ZVPlatformWindow *platform = ZVDisplayPlatformWindow(window);
    if (platform == nullptr)
        return;
    // Read before the slot is overwritten, since the old owner is needed below to recognise its
    // click.
    ZVStack *previous = static_cast<ZVStack *>(ZVPlatformWindowGetOwnerData(platform));
    ZVPlatformWindowSetOwnerData(platform, stack);
    // The null test matters: without it, a window that had no owner would match an empty
    // ZVDisplayClickStack and give the new stack a click that never happened.
    if (previous != nullptr && ZVDisplayClickStack == previous)
        ZVDisplayClickStack = stack;
}

// Close runs only if Open succeeded and no Close has followed it. Event delivery is switched off
// here in either case, as Close leaves it on.
ZVGtkDisplay::~ZVGtkDisplay()
{
    if (opencount != 0)
        Close(true);
    ZVPlatformWindowDeliverEvents(false);
}

// 0 windows, 1 the system file and folder dialogs, 2 the system colour dialog, 3 the system
// print and page-setup dialogs.
bool ZVGtkDisplay::HasFeature(uint32_t feature) { return feature <= 3; }

// The window system is opened first, so a failure returns before the colours, the screens or the
// open count are touched; ZVDisplayGtkCreate relies on that to back out.
bool ZVGtkDisplay::Open()
{
    if (!ZVPlatformWindowSystemOpen())
        return false;
    SetGrey(white, 0xFFFF);
    SetGrey(black, 0);
    SetGrey(gray, 0x8080);
    SetGrey(lightgray, 0xC0C0);
    // Copied after SetGrey, so both colours carry the packed result as well as the channels.
    selection = gray;
    menubar = lightgray;
    // Cleared before the query, so that mainscreen is not taken from a list made earlier.
    ZVDisplayClearScreens();
    const ZVDisplayInfo *screens = nullptr;
    if (ZVDisplayGetScreens(screens, false) > 0)
        mainscreen = screens[0].workarea;
    // The window system's events go to the window procedure from now on.
    ZVPlatformWindowDeliverEvents(true);
    ResetCursors();
    ZVDoubleClickInterval = uint16_t(ZVPlatformDoubleClickTime());
    ZVDragDelta = uint16_t(ZVPlatformDragThreshold());
    opencount++;
    return true;
}

// Sets the count to zero rather than lowering it, so one Close ends any number of Opens and the
// destructor does not close again. The force argument has no effect.
bool ZVGtkDisplay::Close(bool)
{
    // Resets taskbarhidden, so a display opened again starts with the screens' real working areas.
    ShowTaskbar();
    ZVDisplayFreeSavedInput();
    ZVDisplayStatusIconFinalize();
    ZVDisplayFreeCursors(this);
    ZVDisplayBackdropFinalize(this);
    opencount = 0;
    return true;
}

ZVNameRef ZVGtkDisplay::GetDisplayName() { return Name("local Win32"); }
ZVNameRef ZVGtkDisplay::GetVendorName() { return Name("Win32"); }

// The system printer: the CUPS library is opened when the printer first asks for it.
ZVPrinter *ZVGtkDisplay::CreatePrinter() { return new (std::nothrow) ZVSystemPrinter(); }

// Without a window only the flag is set and the window system is not asked for a grab.
void ZVGtkDisplay::GrabPointer(ZVWindowRef window)
{
    if (window != nullptr)
        ZVPlatformPointerGrab(ZVDisplayPlatformWindow(window));
    pointergrabbed = true;
}
void ZVGtkDisplay::UngrabPointer()
{
    pointergrabbed = false;
    ZVPlatformPointerUngrab();
}

uint16_t ZVGtkDisplay::GetWidthMM()
{
    int32_t width, height, width_mm, height_mm;
    ZVPlatformScreenSize(width, height, width_mm, height_mm);
    return uint16_t(width_mm);
}
uint16_t ZVGtkDisplay::GetHeightMM()
{
    int32_t width, height, width_mm, height_mm;
    ZVPlatformScreenSize(width, height, width_mm, height_mm);
    return uint16_t(height_mm);
}
uint16_t ZVGtkDisplay::GetMaxPoints() { return 3500; }
uint16_t ZVGtkDisplay::GetVisualClass() { return 5; }
uint16_t ZVGtkDisplay::GetDepth() { return 32; }
uint16_t ZVGtkDisplay::GetPreferredImageDepth() { return 32; }
uint16_t ZVGtkDisplay::GetWidth()
{
    int32_t width, height, width_mm, height_mm;
    ZVPlatformScreenSize(width, height, width_mm, height_mm);
    // The cast drops the fraction: 1921 pixels at a scale of 2 would give 960.
    return uint16_t(width / scale);
}
uint16_t ZVGtkDisplay::GetHeight()
{
    int32_t width, height, width_mm, height_mm;
    ZVPlatformScreenSize(width, height, width_mm, height_mm);
    return uint16_t(height / scale);
}

// Truncation and the rectangles' rounding differ for negative coordinates: at a scale of 1.5, a
// point at -3 maps to -4, while a rectangle edge at -3 maps to -5.
ZVPoint ZVGtkDisplay::LogicalToScreenPoint(ZVPoint point)
{
    return {int16_t(std::trunc(point.x * scale)), int16_t(std::trunc(point.y * scale))};
}
ZVPoint ZVGtkDisplay::ScreenToLogicalPoint(ZVPoint point)
{
    return {int16_t(std::trunc(point.x / scale)), int16_t(std::trunc(point.y / scale))};
}
ZVRectangle ZVGtkDisplay::LogicalToScreenRect(ZVRectangle rect) { return MapRect(rect, scale, false); }
// Rounding up here undoes the rounding down of LogicalToScreenRect: at a scale of 1.5, an edge at
// 3 goes to 4 on the screen and comes back as 3.
ZVRectangle ZVGtkDisplay::ScreenToLogicalRect(ZVRectangle rect) { return MapRect(rect, 1.0 / scale, true); }

bool ZVGtkDisplay::DisplayListCacheable() { return true; }

// On success the caller takes over the record array, which comes from ZVMemoryAllocate. The
// platform's own array is deleted on both paths after it was obtained, and the results are left
// untouched on failure.
bool ZVGtkDisplay::GetDisplays(bool, ZVDisplayInfo *&r_displays, uint32_t &r_count)
{
    ZVPlatformScreen *screens = nullptr;
    uint32_t count = 0;
    if (!ZVPlatformScreensGet(screens, count))
        return false;
    ZVDisplayInfo *records = nullptr;
    if (!ZVMemoryAllocate(sizeof(ZVDisplayInfo) * count, records))
    {
        delete[] screens;
        return false;
    }
    for (uint32_t i = 0; i < count; i++)
    {
        records[i].index = i;
        records[i].viewport = ScreenToLogicalRect(ToRectangle(screens[i].bounds));
        // While the taskbar counts as hidden, the whole screen is reported as working area.
        records[i].workarea = taskbarhidden ? records[i].viewport : ScreenToLogicalRect(ToRectangle(screens[i].workarea));
        // This is the screen's own factor as the platform reports it; the rectangles above are
        // mapped with the display's scale instead.
        records[i].scale = float(screens[i].scale);
    }
    delete[] screens;
    r_displays = records;
    r_count = count;
    return true;
}

bool ZVGtkDisplay::GetWindowGeometry(ZVWindowRef window, ZVRectangle &r_rect)
{
    ZVPlatformRect rect;
    if (!ZVPlatformWindowGetRect(ZVDisplayPlatformWindow(window), rect))
        return false;
    r_rect = ScreenToLogicalRect(ToRectangle(rect));
    return true;
}

// Moves the rectangle but never resizes it. Modes below kZVStackModeModal are held to the main
// screen; the others use the screen found for the rectangle, with the main screen as fallback.
void ZVGtkDisplay::BoundWindowRect(ZVRectangle &x_rect, bool title_bar, int32_t mode)
{
    ZVRectangle area = mainscreen;
    if (mode >= kZVStackModeModal)
    {
        const ZVDisplayInfo *screen = ZVDisplayFindScreenForRect(x_rect);
        if (screen != nullptr)
            area = screen->workarea;
    }
    int32_t top = area.y, height = area.height;
    if (title_bar)
    {
        top -= 16;
        height = height > 16 ? height - 16 : 0;
    }
    // Each axis: a left (top) edge outside the area comes in; a far edge beyond it moves the
    // rectangle back, but never past the area's near edge.
    auto bound = [](int32_t position, int32_t size, int32_t start, int32_t length) {
        if (position < start)
            position = start;
        // In an area from 0 to 1920, a window at 1900 of width 300 moves to 1620. One of width
        // 2500 would land at -580, so it stays at 0 with its near edge in view.
        if (position + size > start + length)
            position = std::max(start, start + length - size);
        return position;
    };
    x_rect.x = int16_t(bound(x_rect.x, x_rect.width, area.x, area.width));
    x_rect.y = int16_t(bound(x_rect.y, x_rect.height, top, height));
}

// When the pointer cannot be queried, the caller's values stay as they were.
void ZVGtkDisplay::QueryMouse(int16_t &r_x, int16_t &r_y)
{
    int32_t x, y;
    uint32_t modifiers, buttons;
    if (!ZVPlatformPointerQuery(x, y, modifiers, buttons))
        return;
    ZVPoint logical = ScreenToLogicalPoint({int16_t(x), int16_t(y)});
    r_x = logical.x;
    r_y = logical.y;
}

void ZVGtkDisplay::SetMouse(ZVPoint point)
{
    ZVPoint screen = LogicalToScreenPoint(point);
    ZVPlatformPointerWarp(screen.x, screen.y);
}

ZVStack *ZVGtkDisplay::GetStackAtPoint(ZVPoint point)
{
    ZVPoint screen = LogicalToScreenPoint(point);
    // The cast holds because the owner slot carries a ZVStack pointer, as ZVDisplayGiveWindow
    // writes it.
    return static_cast<ZVStack *>(ZVPlatformWindowGetOwnerData(ZVPlatformWindowAtPoint(screen.x, screen.y)));
}

void ZVGtkDisplay::OpenWindow(ZVWindowRef window, bool without_activation)
{
    ZVPlatformWindowShow(ZVDisplayPlatformWindow(window), !without_activation);
    WindowRaised(window);
}

// Only hides: the record and the platform window stay valid, and OpenWindow can show them again.
void ZVGtkDisplay::CloseWindow(ZVWindowRef window) { ZVPlatformWindowHide(ZVDisplayPlatformWindow(window)); }

void ZVGtkDisplay::DestroyWindow(ZVWindowRef &x_window)
{
    ZVPlatformWindow *window = ZVDisplayPlatformWindow(x_window);
    // Saved input is dropped while the platform window still exists, so no queued event is left
    // referring to a destroyed one.
    ZVDisplayForgetPlatformWindow(window);
    // Compares records, so it must run before the record is deleted below.
    if (ZVDisplayClickStack != nullptr && ZVTheWindowClient.Get().StackWindow(ZVDisplayClickStack) == x_window)
        ZVDisplayClickStack = nullptr;
    ZVPlatformWindowDestroy(window);
    ZVWindow *record = static_cast<ZVWindow *>(x_window);
    ZVMemoryDelete(record);
    x_window = nullptr;
}

void ZVGtkDisplay::RaiseWindow(ZVWindowRef window)
{
    ZVPlatformWindowRaise(ZVDisplayPlatformWindow(window));
    WindowRaised(window);
}
void ZVGtkDisplay::IconifyWindow(ZVWindowRef window) { ZVPlatformWindowIconify(ZVDisplayPlatformWindow(window)); }
void ZVGtkDisplay::UniconifyWindow(ZVWindowRef window) { ZVPlatformWindowDeiconify(ZVDisplayPlatformWindow(window)); }

void ZVGtkDisplay::SetWindowTitle(ZVWindowRef window, ZVStringRef title)
{
    char *utf8 = nullptr;
    // A null title, or one that cannot be converted, leaves the window's present title in place.
    if (title == nullptr || !ZVStringConvertToUTF8String(title, utf8))
        return;
    // The window system lays the title out by its own bidirectional rules.
    ZVPlatformWindowSetTitle(ZVDisplayPlatformWindow(window), utf8);
    ZVMemoryDeallocate(utf8);
}

void ZVGtkDisplay::SyncDisplay(ZVWindowRef) { ZVPlatformWindowSystemSync(); }

// The window system has one bell; pitch and duration are kept for scripts to read back.
void ZVGtkDisplay::Beep() { ZVPlatformBeep(); }

void ZVGtkDisplay::SetInputFocus(ZVWindowRef window) { ZVPlatformWindowFocus(ZVDisplayPlatformWindow(window)); }

uintptr_t ZVGtkDisplay::GetWindowHandle(ZVWindowRef window)
{
    return uintptr_t(ZVPlatformWindowGetId(ZVDisplayPlatformWindow(window)));
}

// Success hands the caller a newly made record. An unknown id and a lack of memory both give null
// and false.
bool ZVGtkDisplay::WindowFromId(uintptr_t id, ZVWindowRef &r_window)
{
    ZVPlatformWindow *window = ZVPlatformWindowFromId(id);
    r_window = window != nullptr ? ZVDisplayMakeWindow(window) : nullptr;
    return r_window != nullptr;
}

void ZVGtkDisplay::GetBeepAttribute(uint32_t attribute, int32_t &r_value)
{
    // Attribute 38 is the pitch and 39 the duration; any other reads as 100, and SetBeepAttribute
    // ignores it.
    r_value = attribute == 38 ? beeppitch : attribute == 39 ? beepduration : 100;
}

void ZVGtkDisplay::SetBeepAttribute(uint32_t attribute, int32_t value)
{
    if (attribute == 38)
        beeppitch = uint16_t(value == -1 ? 1440 : value);
    else if (attribute == 39)
        beepduration = uint16_t(value == -1 ? 1000 : value);
}

ZVWindowRef ZVGtkDisplay::GetRootWindow()
{
    // One static record with no platform window behind it, so ZVDisplayPlatformWindow gives null
    // for it. It must not go to DestroyWindow, which would free static storage.
    static ZVWindow root = {0, nullptr};
    return &root;
}

// Only the flag changes; its effect comes through GetDisplays, so the kept screens are cleared to
// have the working areas worked out again.
void ZVGtkDisplay::HideTaskbar()
{
    taskbarhidden = true;
    ZVDisplayClearScreens();
}

void ZVGtkDisplay::ShowTaskbar()
{
    taskbarhidden = false;
    ZVDisplayClearScreens();
}

uint16_t ZVGtkDisplay::QueryModifiers()
{
    uint16_t during_event = 0;
    // During an event its own modifiers count, so a key let go before the handler runs is still
    // reported.
    if (ZVDisplayEventModifiers(during_event))
        return during_event;
    int32_t x, y;
    // Starting from 0 makes a failed query read as no modifiers.
    uint32_t modifiers = 0, buttons = 0;
    ZVPlatformPointerQuery(x, y, modifiers, buttons);
    return uint16_t(modifiers);
}

// Builds a comma-separated list of key numbers, such as "65,66", from at most 64 keys; no keys
// give an empty string. The caller owns the list, which is set only on success.
bool ZVGtkDisplay::GetKeysDown(ZVValueRef &r_list)
{
    uint32_t keys[64];
    uint32_t count = ZVPlatformKeysDown(keys, 64);
    ZVStringRef list = nullptr;
    if (!ZVStringCreateMutable(0, list))
        return false;
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; i++)
    {
        // Room enough for a comma, the ten digits of the largest 32-bit number and the terminator.
        char number[16];
        snprintf(number, sizeof number, i == 0 ? "%u" : ",%u", keys[i]);
        ok = ZVStringAppendNativeChars(list, reinterpret_cast<const char_t *>(number), uint32_t(strlen(number)));
    }
    if (!ok)
    {
        ZVValueRelease(list);
        return false;
    }
    r_list = reinterpret_cast<ZVValueRef>(list);
    return true;
}

bool ZVGtkDisplay::GetMouseButton(uint16_t button, bool &r_aborted)
{
    r_aborted = false;
    int32_t x, y;
    uint32_t modifiers = 0, buttons = 0;
    if (!ZVPlatformPointerQuery(x, y, modifiers, buttons))
        return false;
    // Button 0 stands for any of the three, as 7 is 1, 2 and 4 together; button 3 tests bit 4. The
    // range check below comes before the lookup, so higher numbers give false.
    static const uint32_t kBits[4] = {7, 1, 2, 4};
    return button < 4 && (buttons & kBits[button]) != 0;
}

bool ZVDisplayGtkCreate()
{
    ZVGtkDisplay *display = new ZVGtkDisplay();
    ZVDisplay *previous = ZVDisplayCurrent;
    // Made current before Open, so whatever Open reaches through ZVDisplayCurrent finds this
    // display; a failure puts the previous one back.
    ZVDisplayCurrent = display;
    if (!display->Open())
    {
        ZVDisplayCurrent = previous;
        delete display;
        return false;
    }
    if (previous != nullptr)
    {
        // The timed work carries over to the new display.
        std::swap(display->messages, previous->messages);
        // Swapped rather than copied, so the previous display is left with the new one's initial
        // values and its deletion does not take the pending work along. The counts must move
        // together with their array.
        std::swap(display->nmessages, previous->nmessages);
        std::swap(display->maxmessages, previous->maxmessages);
        std::swap(display->moving, previous->moving);
        std::swap(display->idlecallbacks, previous->idlecallbacks);
        display->messageid = previous->messageid;
        display->lockmoves = previous->lockmoves;
        display->locktime = previous->locktime;
    }
    // Must follow the swaps; with no previous display, deleting null does nothing.
    delete previous;
    return true;
}

