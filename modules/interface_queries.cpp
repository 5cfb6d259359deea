// The Interface module's questions to the display and the beep: thin routines over the current
// display's queries, formatted as scripts see them.

#include "modules/interface_queries.h"

#include <cmath>

#include "display/display.h"
#include "foundation/foundation.h"
#include "objects/dispatcher.h"
#include "objects/object_appearance.h"
#include "objects/object_names.h"
#include "script/conversions.h"
#include "script/object_services.h"
#include "script/display_host.h"
#include "script/color_host.h"
#include "stacks/open_stacks.h"
#include "stacks/stack.h"

namespace
{

// The three beep numbers go to the display unchanged as attribute selectors, so they must agree
// with what its GetBeepAttribute and SetBeepAttribute accept.
enum : uint32_t
{
    kBeepLoudness = 37,
    kBeepPitch = 38,
    kBeepDuration = 39,
    // The standard colour slot of the background.
    kBackgroundColor = 3,
};

// Reports error 1; the callers below pair it with a null result, so a failed routine never hands
// back a half-made value.
void NoMemory(ZVExecContext &ctxt) { ZVExecContextLegacyThrow(ctxt, 1); }

// Builds "x,y", so 400 and 300 give "400,300". On failure the result is null and the memory error
// is thrown.
void Format(ZVExecContext &ctxt, ZVStringRef &r_text, int32_t x, int32_t y)
{
    if (!ZVStringFormat(r_text, "%d,%d", int(x), int(y)))
    {
        r_text = nullptr;
        NoMemory(ctxt);
    }
}

// A borrowed name from the display, as a reference of the caller's.
void DisplayName(ZVNameRef name, ZVNameRef &r_name) { r_name = ZVValueRetain(name != nullptr ? name : ZVEmptyName); }

// The bit is an index, not a mask: index 2 tests the value 4, so a modifier word of 5 reads as
// down for bits 0 and 2 and up for bit 1. The name is retained because the caller receives a
// reference of its own.
void KeyState(uint16_t bit, ZVNameRef &r_state)
{
    bool down = (ZVDisplayQueryModifiers() & (1u << bit)) != 0;
    r_state = ZVValueRetain(ZVNameLookupCString(down ? "down" : "up"));
}

// The mouse position relative to the default stack's window.
ZVPoint MousePoint()
{
    int16_t x = 0, y = 0;
    ZVDisplayQueryMousePosition(x, y);
    // With the pointer at 500,400 and the window at 300,250 the result is 200,150; a pointer left
    // of or above the window gives negative numbers. Without a default stack the screen position
    // is returned as it is.
    if (ZVDefaultStack != nullptr)
    {
        ZVRectangle rect = ZVDefaultStack->getrect(false);
        x = int16_t(x - rect.x);
        y = int16_t(y - rect.y);
    }
    return ZVPoint{x, y};
}

void BeepAttribute(uint32_t attribute, int32_t &r_value)
{
    // Set first, so that the caller reads 0 rather than an uninitialised number when there is no
    // display.
    r_value = 0;
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->GetBeepAttribute(attribute, r_value);
}

void SetBeepAttribute(uint32_t attribute, int32_t value)
{
    // Without a display the value is dropped silently: nothing is remembered for later and no
    // error is raised.
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->SetBeepAttribute(attribute, value);
}

} // namespace

void ZVInterfaceEvalScreenDepth(ZVExecContext &ctxt, int32_t &r_depth)
{
    r_depth = ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->GetDepth() : 0;
}

void ZVInterfaceEvalScreenColors(ZVExecContext &ctxt, double &r_colors)
{
    int32_t depth;
    ZVInterfaceEvalScreenDepth(ctxt, depth);
    // Depth 24 gives 16777216, and depth 0 (no display) gives 1, not 0. The result is a double
    // because 2 to the power of 32 would not fit the int32_t used for the depth.
    r_colors = std::pow(2.0, double(depth));
}

void ZVInterfaceEvalScreenName(ZVExecContext &ctxt, ZVNameRef &r_name)
{
    DisplayName(ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->GetDisplayName() : nullptr, r_name);
}

void ZVInterfaceEvalScreenLoc(ZVExecContext &ctxt, ZVStringRef &r_loc)
{
    const ZVDisplayInfo *screens = nullptr;
    ZVRectangle rect = {0, 0, 0, 0};
    // When no screen is listed the rectangle stays all zero and the answer is "0,0"; the display's
    // own size is not used here, unlike in ZVInterfaceEvalScreenRect.
    if (ZVDisplayGetScreens(screens, false) > 0)
        rect = screens[0].viewport;
    // The screen's origin is added to half its size: a 1920 by 1080 screen at 0,0 gives "960,540",
    // and one at 1920,0 would give "2880,540".
    Format(ctxt, r_loc, rect.x + rect.width / 2, rect.y + rect.height / 2);
}

void ZVInterfaceEvalScreenRect(ZVExecContext &ctxt, bool working, bool plural, bool effective, ZVStringRef &r_rects)
{
    const ZVDisplayInfo *screens = nullptr;
    uint32_t count = ZVDisplayGetScreens(screens, effective);
    // Stands in for the list when no screens are reported. It is declared outside the test below
    // because screens may point at it until the loop ends.
    ZVDisplayInfo whole = {0, {0, 0, ZVDisplayGetWidth(), ZVDisplayGetHeight()}, {0, 0, 0, 0}, 1.0f};
    whole.workarea = whole.viewport;
    if (count == 0)
    {
        screens = &whole;
        count = 1;
    }
    ZVStringRef list = nullptr;
    bool ok = ZVStringCreateMutable(0, list);
    // Width and height become right and bottom edges. Two 1920 by 1080 screens side by side give
    // "0,0,1920,1080" and "1920,0,3840,1080" when plural, with a newline between them and none at
    // the end.
    for (uint32_t i = 0; ok && i < (plural ? count : 1); i++)
    {
        const ZVRectangle &rect = working ? screens[i].workarea : screens[i].viewport;
        ok = ZVStringAppendFormat(list, "%s%d,%d,%d,%d", i == 0 ? "" : "\n", int(rect.x), int(rect.y),
                                  int(rect.x + rect.width), int(rect.y + rect.height));
    }
    if (!ok || !ZVStringCopyAndRelease(list, r_rects))
    {
        // A failed create or append skips the copy, so the unfinished list is still held here and
        // has to be released.
        if (!ok)
            ZVValueRelease(list);
        r_rects = nullptr;
        NoMemory(ctxt);
    }
}

void ZVInterfaceEvalMouseH(ZVExecContext &ctxt, int32_t &r_x) { r_x = MousePoint().x; }
void ZVInterfaceEvalMouseV(ZVExecContext &ctxt, int32_t &r_y) { r_y = MousePoint().y; }
void ZVInterfaceEvalMouseLoc(ZVExecContext &ctxt, ZVStringRef &r_loc)
{
    ZVPoint point = MousePoint();
    Format(ctxt, r_loc, point.x, point.y);
}

void ZVInterfaceEvalMouseColor(ZVExecContext &ctxt, ZVColor &r_color)
{
    // Uses the raw screen position, not MousePoint, because the pixel is looked up on the screen
    // and not in the default stack's window.
    int16_t x = 0, y = 0;
    ZVDisplayQueryMousePosition(x, y);
    if (!ZVDisplayPickColorAtPoint(nullptr, x, y, r_color))
        r_color = ZVStandardColors[kBackgroundColor];
}

void ZVInterfaceEvalShiftKey(ZVExecContext &ctxt, ZVNameRef &r_state) { KeyState(0, r_state); }
void ZVInterfaceEvalCommandKey(ZVExecContext &ctxt, ZVNameRef &r_state) { KeyState(1, r_state); }
void ZVInterfaceEvalControlKey(ZVExecContext &ctxt, ZVNameRef &r_state) { KeyState(1, r_state); }
void ZVInterfaceEvalOptionKey(ZVExecContext &ctxt, ZVNameRef &r_state) { KeyState(2, r_state); }
void ZVInterfaceEvalCapsLockKey(ZVExecContext &ctxt, ZVNameRef &r_state) { KeyState(7, r_state); }

void ZVInterfaceEvalKeysDown(ZVExecContext &ctxt, ZVStringRef &r_keys)
{
    ZVValueRef keys = nullptr;
    r_keys = nullptr;
    // No display counts as success with an empty string. Otherwise the keys are converted only if
    // the display supplied them, and a failure in either step sets the error status without
    // throwing an error number from here.
    if (ZVDisplayCurrent == nullptr)
        r_keys = ZVValueRetain(ZVEmptyString);
    else if (!ZVDisplayCurrent->GetKeysDown(keys) || !ZVExecContextConvertToString(ctxt, keys, r_keys))
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
    ZVValueRelease(keys);
}

namespace
{
const uint32_t kFileNameProperty = 307;

// The property is either an object name kind or a property number; both callers share this path
// and differ only in that value.
void ListOpenStacks(ZVExecContext &ctxt, uint32_t property, ZVStringRef &r_list)
{
    if (!ZVStacklistListNames(ZVOpenStacks, ctxt, property, r_list))
    {
        r_list = nullptr;
        // An error status means a failure has already been reported while the list was being
        // built, so the memory error is thrown only when none was.
        if (ctxt.status != kZVExecStatusError)
            NoMemory(ctxt);
    }
}
} // namespace

void ZVInterfaceEvalOpenStacks(ZVExecContext &ctxt, ZVStringRef &r_list)
{
    ListOpenStacks(ctxt, kZVObjectNameKindShortName, r_list);
}

void ZVInterfaceEvalStacks(ZVExecContext &ctxt, ZVStringRef &r_list) { ListOpenStacks(ctxt, kFileNameProperty, r_list); }

void ZVInterfaceEvalMainStacks(ZVExecContext &ctxt, ZVStringRef &r_list)
{
    if (!ZVDispatchListMainStacks(r_list))
    {
        r_list = nullptr;
        NoMemory(ctxt);
    }
}

namespace
{
// The display made the list, or ran out of memory.
void DisplayList(ZVExecContext &ctxt, bool made, ZVStringRef &r_list)
{
    if (!made)
    {
        r_list = nullptr;
        NoMemory(ctxt);
    }
}
} // namespace

void ZVEngineEvalPendingMessages(ZVExecContext &ctxt, ZVStringRef &r_list)
{
    // The host fills r_list while the arguments are being evaluated. DisplayList takes it by
    // reference, so it sees the finished list whichever argument is evaluated first.
    DisplayList(ctxt, ZVTheDisplayHost.Get().ListPendingMessages(r_list), r_list);
}

void ZVInterfaceEvalMovingControls(ZVExecContext &ctxt, ZVStringRef &r_list)
{
    DisplayList(ctxt, ZVTheDisplayHost.Get().ListMovingObjects(r_list), r_list);
}

void ZVInterfaceEvalColorNames(ZVExecContext &ctxt, ZVStringRef &r_list)
{
    DisplayList(ctxt, ZVTheColorHost.Get().ListColorNames(r_list), r_list);
}

void ZVLegacyEvalScreenVendor(ZVExecContext &ctxt, ZVNameRef &r_name)
{
    DisplayName(ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->GetVendorName() : nullptr, r_name);
}

const ZVExecMethodInfo kZVInterfaceBeepMethod = {"Interface.Beep", 1};

// Half a second passes between two beeps; an aborted wait stops them with error 624.
void ZVInterfaceExecBeep(ZVExecContext &ctxt, uint32_t count)
{
    for (uint32_t i = 0; i < count && ZVDisplayCurrent != nullptr; i++)
    {
        // The wait comes before every beep but the first, so a count of 3 takes two waits, about
        // one second, and nothing is waited for after the last beep. A count of 0 does nothing.
        if (i > 0 && ZVTheDisplayHost.Get().Wait(0.5, false, false))
        {
            ZVExecContextLegacyThrow(ctxt, 624);
            return;
        }
        ZVDisplayCurrent->Beep();
    }
}

void ZVInterfaceGetBeepLoudness(ZVExecContext &ctxt, int32_t &r_value) { BeepAttribute(kBeepLoudness, r_value); }
void ZVInterfaceSetBeepLoudness(ZVExecContext &ctxt, int32_t value) { SetBeepAttribute(kBeepLoudness, value); }
void ZVInterfaceGetBeepPitch(ZVExecContext &ctxt, int32_t &r_value) { BeepAttribute(kBeepPitch, r_value); }
void ZVInterfaceSetBeepPitch(ZVExecContext &ctxt, int32_t value) { SetBeepAttribute(kBeepPitch, value); }
void ZVInterfaceGetBeepDuration(ZVExecContext &ctxt, int32_t &r_value) { BeepAttribute(kBeepDuration, r_value); }
void ZVInterfaceSetBeepDuration(ZVExecContext &ctxt, int32_t value) { SetBeepAttribute(kBeepDuration, value); }

void ZVInterfaceGetBeepSound(ZVExecContext &ctxt, ZVStringRef &r_value)
{
    // The display's string is passed on without a retain, so GetBeepSound has to return a
    // reference the caller may own, as the retained empty string is.
    r_value = ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->GetBeepSound() : ZVValueRetain(ZVEmptyString);
}

void ZVInterfaceSetBeepSound(ZVExecContext &ctxt, ZVStringRef value)
{
    // Unlike the numeric beep settings, which ignore a missing display, setting the sound without
    // one is an error. Only the status is set; no error number is thrown from here.
    if (ZVDisplayCurrent == nullptr || !ZVDisplayCurrent->SetBeepSound(value))
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
}
