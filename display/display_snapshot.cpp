// The window display's screen snapshot: the pixels of a rectangle of the screen, of a window's
// content, of the window under a point, or of a rectangle the user drags out, at a size.
#include "display/display_gtk.h"

#include <algorithm>

#include "graphics/image_bitmap.h"
#include "platform/screen_capture.h"
#include "platform/window.h"

namespace
{
constexpr int16_t kUnsetX = -32768;

// The part of the rectangle on the screen.
bool ClipToScreen(ZVPlatformRect &x_rect)
{
    int32_t width, height, width_mm, height_mm;
    ZVPlatformScreenSize(width, height, width_mm, height_mm);
    int32_t left = std::max(x_rect.x, 0), top = std::max(x_rect.y, 0);
    int32_t right = std::min(x_rect.x + x_rect.width, width), bottom = std::min(x_rect.y + x_rect.height, height);
    x_rect = {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
    return x_rect.width > 0 && x_rect.height > 0;
}

// The screen area of a window's content: this engine's window as it knows it, another's asked
// of the server.
bool WindowArea(ZVPlatformWindow *window, uint64_t id, ZVPlatformRect &r_rect)
{
    if (window != nullptr)
        return ZVPlatformWindowGetRect(window, r_rect);
    return ZVPlatformWindowIdRect(id, r_rect);
}
} // namespace

// The rectangle is logical; with a window it is in the window's content, and an empty one (or
// the unset one) is the whole content. Without a window an empty rectangle names the point of
// the window to take, and the unset one lets the user choose. The size, when given and not
// empty, is the bitmap's; else the captured rectangle's. Every pixel is opaque.
void *ZVGtkDisplay::Snapshot(ZVRectangle rect, ZVWindowRef window, ZVPoint *r_size)
{
    ZVPlatformWindow *platform = ZVDisplayPlatformWindow(window);
    // The root window's record names no window.
    return Capture(rect, platform, platform != nullptr ? ZVPlatformWindowGetId(platform) : 0, r_size);
}

// Any window the server knows: this engine's, or another program's, whose pixels are taken
// from the screen where it shows.
void *ZVGtkDisplay::SnapshotOfWindowId(ZVRectangle rect, uintptr_t id, ZVPoint *r_size)
{
    if (id == 0)
        return nullptr;
    return Capture(rect, ZVPlatformWindowFromId(id), id, r_size);
}

void *ZVGtkDisplay::Capture(ZVRectangle rect, ZVPlatformWindow *platform, uint64_t id, ZVPoint *r_size)
{
    ZVPlatformWindowFlushDrawing();
    ZVPlatformWindowSystemSync();
    bool windowed = id != 0;
    ZVPlatformRect area;
    if (rect.x == kUnsetX && !windowed)
    {
        if (!ZVPlatformScreenChooseRect(area))
            return nullptr;
    }
    else
    {
        ZVRectangle screen = rect.x == kUnsetX ? ZVRectangle{0, 0, 0, 0} : LogicalToScreenRect(rect);
        area = {screen.x, screen.y, screen.width, screen.height};
        bool empty = area.width == 0 || area.height == 0;
        if (!windowed && empty)
        {
            id = ZVPlatformTopWindowIdAtPoint(area.x, area.y);
            platform = ZVPlatformWindowFromId(id);
            if (id == 0)
                return nullptr;
            windowed = true;
        }
        if (windowed)
        {
            ZVPlatformRect content;
            if (!WindowArea(platform, id, content))
                return nullptr;
            area = empty ? content : ZVPlatformRect{content.x + area.x, content.y + area.y, area.width, area.height};
        }
    }
    if (!ClipToScreen(area))
        return nullptr;
    int32_t width = area.width, height = area.height;
    if (r_size != nullptr && r_size->x > 0 && r_size->y > 0)
    {
        width = r_size->x;
        height = r_size->y;
    }
    ZVImageBitmap *bitmap = nullptr;
    if (!ZVImageBitmapSizeIsAcceptable(uint32_t(width), uint32_t(height)) ||
        !ZVImageBitmapCreate(uint32_t(width), uint32_t(height), bitmap))
        return nullptr;
    if (!ZVPlatformScreenCapture(area, width, height, bitmap->pixels))
    {
        ZVImageBitmapFree(bitmap);
        return nullptr;
    }
    bitmap->has_transparency = 0;
    bitmap->has_partial_alpha = 0;
    return bitmap;
}
