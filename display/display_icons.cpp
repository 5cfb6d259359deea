// The window display's application icon, its backdrop and the order of its windows. The icon is
// the window system's default icon, so every stack window shows it. The backdrop is a window
// behind all others over the first screen's working area, filled with a colour or a tiled
// pattern; presses and releases on it go to the default stack's current card. Raising one stack
// window keeps the backdrop at the bottom, and with "raiseWindows" brings the engine's other
// visible windows forward with it.
#include "display/display_gtk.h"

#include "display/display_colors.h"
#include "display/window_client.h"
#include "graphics/drawing_context.h"
#include "graphics/gfx/gfx.h"
#include "system/settings.h"
#include "graphics/image_bitmap.h"
#include "platform/window.h"

namespace
{
ZVGtkDisplay *WindowDisplay() { return static_cast<ZVGtkDisplay *>(ZVDisplayCurrent); }

// Fills the backdrop's pixels with its pattern, else its colour.
void PaintBackdrop(ZVGtkDisplay *display)
{
    ZVPlatformRect area;
    if (display->backdrop == nullptr || !ZVPlatformWindowGetRect(display->backdrop, area))
        return;
    void *pixels;
    int32_t stride;
    ZVPlatformRect locked;
    if (!ZVPlatformWindowLockPixels(display->backdrop, {0, 0, area.width, area.height}, pixels, stride, locked))
        return;
    ZVGfxContext *gfx;
    if (ZVGfxContextCreateWithPixels(uint32_t(locked.width), uint32_t(locked.height), uint32_t(stride), pixels, false,
                                     gfx))
    {
        ZVGfxImage *image = nullptr;
        ZVGfxAffineTransform transform;
        ZVGfxFilterQuality filter;
        ZVImagePattern *pattern = display->backdroppattern;
        if (pattern != nullptr &&
            ZVTheDrawingPatterns.Get().Lock(pattern, ZVGfxAffineTransform{1, 0, 0, 1, 0, 0}, image, transform, filter))
        {
            ZVGfxContextSetFillPattern(gfx, image, transform, filter);
            ZVTheDrawingPatterns.Get().Unlock(pattern, image);
        }
        else
        {
            const ZVColor &c = display->backdropcolor;
            ZVGfxContextSetFillRGBAColor(gfx, c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, 1);
        }
        ZVGfxContextAddRectangle(gfx, {0, 0, float(locked.width), float(locked.height)});
        ZVGfxContextFill(gfx);
        ZVGfxContextRelease(gfx);
    }
    ZVPlatformWindowUnlockPixels(display->backdrop, locked);
    ZVPlatformWindowFlushDrawing();
}

void DestroyBackdropWindow(ZVGtkDisplay *display)
{
    if (display->backdrop == nullptr)
        return;
    ZVDisplayForgetPlatformWindow(display->backdrop);
    ZVPlatformWindowDestroy(display->backdrop);
    display->backdrop = nullptr;
}

// The first screen's working area, in device pixels; its whole area when the engine had hidden
// the task bar, which a backdrop shows again.
bool BackdropRect(ZVPlatformRect &r_rect, ZVGtkDisplay *display = nullptr)
{
    bool whole = display != nullptr && display->taskbarhidden;
    if (whole)
        display->ShowTaskbar();
    ZVPlatformScreen *screens = nullptr;
    uint32_t count = 0;
    if (!ZVPlatformScreensGet(screens, count) || count == 0)
    {
        delete[] screens;
        return false;
    }
    r_rect = whole ? screens[0].bounds : screens[0].workarea;
    delete[] screens;
    return r_rect.width > 0 && r_rect.height > 0;
}

// The stack windows that show, front to back as the list of open stacks orders them.
template <typename Visit> void EachShownStackWindow(Visit visit)
{
    for (ZVWindowRef record : ZVTheWindowClient.Get().StackWindows())
    {
        ZVPlatformWindow *window = ZVDisplayPlatformWindow(record);
        if (window != nullptr && ZVPlatformWindowIsVisible(window))
            visit(window);
    }
}
} // namespace

void ZVGtkDisplay::SetApplicationIcon(const ZVImageBitmap *icon)
{
    if (icon == nullptr)
        ZVPlatformSetDefaultIcon(nullptr, 0, 0, 0);
    else
        ZVPlatformSetDefaultIcon(icon->pixels, int32_t(icon->width), int32_t(icon->height), int32_t(icon->stride));
}

void ZVGtkDisplay::EnableBackdrop(bool reason)
{
    bool &flag = backdropreasons[reason ? 1 : 0];
    if (flag)
        return;
    flag = true;
    DestroyBackdropWindow(this);
    ZVPlatformRect rect;
    ZVPlatformWindowStyle style;
    style.kind = ZVPlatformWindowKind::kDesktop;
    style.decorated = false;
    style.resizable = false;
    style.skip_taskbar = true;
    backdrop = BackdropRect(rect, this) ? ZVPlatformWindowCreate(style, "", rect, nullptr) : nullptr;
    if (backdrop == nullptr)
    {
        backdropreasons[0] = false;
        return;
    }
    ZVPlatformWindowShow(backdrop, false);
    ZVPlatformWindowSystemSync();
    PaintBackdrop(this);
    WindowRaised(nullptr);
}

void ZVGtkDisplay::DisableBackdrop(bool reason)
{
    bool &flag = backdropreasons[reason ? 1 : 0];
    if (!flag)
        return;
    flag = false;
    if (backdropreasons[0] || backdropreasons[1])
        PaintBackdrop(this);
    else
        DestroyBackdropWindow(this);
}

void ZVGtkDisplay::ConfigureBackdrop(const ZVColor &color, ZVImagePattern *pattern)
{
    if (color.red == backdropcolor.red && color.green == backdropcolor.green && color.blue == backdropcolor.blue &&
        pattern == backdroppattern)
        return;
    backdropcolor = color;
    ZVColorPack(backdropcolor);
    ZVDrawingPatterns &patterns = ZVTheDrawingPatterns.Get();
    ZVImagePattern *held = pattern != nullptr ? patterns.Retain(pattern) : nullptr;
    if (backdroppattern != nullptr)
        patterns.Release(backdroppattern);
    backdroppattern = held;
    PaintBackdrop(this);
}

void ZVGtkDisplay::WindowRaised(ZVWindowRef window)
{
    ZVPlatformWindow *raised = ZVDisplayPlatformWindow(window);
    if (raisewindows && raised != nullptr)
    {
        // Back to front, so that the list's order holds and the raised window ends on top.
        ZVPlatformWindow *shown[64];
        uint32_t count = 0;
        EachShownStackWindow([&](ZVPlatformWindow *w) {
            if (w != raised && count < 64)
                shown[count++] = w;
        });
        while (count > 0)
            ZVPlatformWindowRaise(shown[--count]);
        ZVPlatformWindowRaise(raised);
    }
    if (backdrop != nullptr)
        ZVPlatformWindowLower(backdrop);
}

bool ZVDisplayIsBackdrop(const ZVPlatformWindow *window)
{
    ZVGtkDisplay *display = WindowDisplay();
    return display != nullptr && display->backdrop != nullptr && window == display->backdrop;
}

bool ZVDisplayBackdropEvent(const ZVPlatformEvent &event)
{
    if (!ZVDisplayIsBackdrop(event.window))
        return false;
    if (event.kind != ZVPlatformEventKind::kButtonDown && event.kind != ZVPlatformEventKind::kButtonUp)
        return true;
    double button = event.button == 1 ? 1 : 2;
    ZVTheWindowClient.Get().NotifyDefaultCard(
        event.kind == ZVPlatformEventKind::kButtonDown ? "mouseDownInBackdrop" : "mouseUpInBackdrop", &button, 1);
    return true;
}

void ZVDisplayBackdropActivation(ZVGtkDisplay *display, bool active)
{
    if (display->backdrop == nullptr || !ZVHideBackdrop)
        return;
    if (!active)
    {
        ZVPlatformWindowHide(display->backdrop);
        return;
    }
    ZVPlatformWindowShow(display->backdrop, false);
    ZVPlatformWindowSystemSync();
    PaintBackdrop(display);
    display->WindowRaised(nullptr);
}

void ZVDisplayBackdropFollowScreens(ZVGtkDisplay *display)
{
    ZVPlatformRect rect;
    if (display->backdrop == nullptr || !BackdropRect(rect))
        return;
    ZVPlatformWindowSetRect(display->backdrop, rect);
    ZVPlatformWindowSystemSync();
    PaintBackdrop(display);
}

void ZVDisplayBackdropFinalize(ZVGtkDisplay *display)
{
    DestroyBackdropWindow(display);
    display->backdropreasons[0] = display->backdropreasons[1] = false;
    if (display->backdroppattern != nullptr)
        ZVTheDrawingPatterns.Get().Release(display->backdroppattern);
    display->backdroppattern = nullptr;
}
