// The window display's smaller services: the engine's cursors (the window system's named
// cursors, or cursors made from images), a region of a mask's opaque pixels, the printer list,
// colour transforms into sRGB for the image layer, and the status icon with its popup menu,
// whose clicks and picks go to the default stack's current card as messages.
#include <cstdlib>
#include <cstring>

#include "display/display_gtk.h"
#include "display/window_client.h"
#include "display/display_services.h"
#include "foundation/foundation.h"
#include "graphics/image_bitmap.h"
#include "display/image_display.h"
#include "platform/color_transform.h"
#include "platform/printers.h"
#include "platform/window.h"

namespace
{
// The window system's cursor for each engine cursor, by the engine cursor's number; the hand
// (28) is the theme's pointing hand, as no image of the engine's own stands for it here.
const char *const kCursorNames[kZVDisplayCursorCount] = {
    "none",    "default", "default", "default", "default", "default", "wait",    "crosshair", "default", "text",
    "default", "default", "default", "crosshair", "wait",  "wait",    "wait",    "wait",      "wait",    "wait",
    "wait",    "wait",    "wait",    "default", "default", "default", "move",    "move",      "pointer",
};

void FreeCursorRecord(ZVCursor *cursor)
{
    if (cursor == nullptr)
        return;
    ZVPlatformCursorDestroy(static_cast<ZVPlatformCursor *>(cursor->handle));
    ZVMemoryDelete(cursor);
}
} // namespace

// ---- Cursors ------------------------------------------------------------------------------------

void ZVGtkDisplay::ResetCursors()
{
    ZVCursor *made[kZVDisplayCursorCount] = {};
    for (uint32_t i = 0; i < kZVDisplayCursorCount; i++)
    {
        ZVCursor *cursor = nullptr;
        if (!ZVMemoryNew(cursor))
            continue;
        const char *name = kCursorNames[i];
        // 0 hides the pointer.
        cursor->kind = i == 0 ? 0 : 1;
        cursor->handle = name != nullptr ? ZVPlatformCursorCreateNamed(name) : nullptr;
        made[i] = cursor;
    }
    // The stacks let go of the old cursors before they are freed.
    ZVTheWindowClient.Get().CursorsMade(made, kZVDisplayCursorCount);
    for (uint32_t i = 0; i < kZVDisplayCursorCount; i++)
    {
        FreeCursorRecord(cursors[i]);
        cursors[i] = made[i];
    }
}

void ZVGtkDisplay::SetCursor(ZVWindowRef window, ZVCursor *cursor)
{
    ZVPlatformWindow *platform = ZVDisplayPlatformWindow(window);
    if (platform == nullptr)
        return;
    ZVPlatformCursor *handle = cursor != nullptr ? static_cast<ZVPlatformCursor *>(cursor->handle) : nullptr;
    if (cursor != nullptr && cursor->kind == 0 && handle == nullptr)
    {
        // A cursor record of kind none that was not made here.
        handle = ZVPlatformCursorCreateNamed("none");
        ZVPlatformWindowSetCursor(platform, handle);
        ZVPlatformCursorDestroy(handle);
        return;
    }
    ZVPlatformWindowSetCursor(platform, handle);
}

void *ZVGtkDisplay::CreateCursor(void *image, int32_t hot_x, int32_t hot_y)
{
    const ZVImageBitmap *bitmap = static_cast<const ZVImageBitmap *>(image);
    if (bitmap == nullptr)
        return nullptr;
    ZVPlatformCursor *handle = ZVPlatformCursorCreateFromPixels(bitmap->pixels, int32_t(bitmap->width),
                                                                int32_t(bitmap->height), int32_t(bitmap->stride),
                                                                hot_x, hot_y);
    ZVCursor *cursor = nullptr;
    if (handle == nullptr || !ZVMemoryNew(cursor))
    {
        ZVPlatformCursorDestroy(handle);
        return nullptr;
    }
    cursor->kind = 2;
    cursor->handle = handle;
    return cursor;
}

uint32_t ZVGtkDisplay::GetMaxCursorSize()
{
    uint32_t size = ZVPlatformCursorGetMaximumSize();
    return size != 0 ? size : ZVDisplay::GetMaxCursorSize();
}

void ZVGtkDisplay::FreeCursor(void *cursor)
{
    ZVCursor *record = static_cast<ZVCursor *>(cursor);
    if (record == nullptr)
        return;
    for (ZVCursor *&kept : cursors)
        if (kept == record)
            kept = nullptr;
    FreeCursorRecord(record);
}

void ZVDisplayFreeCursors(ZVGtkDisplay *display)
{
    ZVTheWindowClient.Get().CursorsMade(nullptr, 0);
    for (ZVCursor *&cursor : display->cursors)
    {
        FreeCursorRecord(cursor);
        cursor = nullptr;
    }
}

// ---- Regions and printers ----------------------------------------------------------------------

bool ZVDisplayMaskToRegion(const ZVImageBitmap *mask, ZVGfxRegion *&r_region)
{
    ZVGfxRegion *region = nullptr;
    if (mask == nullptr || !ZVGfxRegionCreate(region))
        return false;
    // Each run of pixels with some alpha in a row is one rectangle of height 1.
    for (uint32_t y = 0; y < mask->height; y++)
    {
        const uint32_t *row = ZVImageBitmapRow(mask, y);
        uint32_t x = 0;
        while (x < mask->width)
        {
            while (x < mask->width && ZVPixelGetAlpha(row[x]) == 0)
                x++;
            uint32_t start = x;
            while (x < mask->width && ZVPixelGetAlpha(row[x]) != 0)
                x++;
            if (x > start &&
                !ZVGfxRegionAddRect(region, {int32_t(start), int32_t(y), int32_t(x - start), 1}))
            {
                ZVGfxRegionDestroy(region);
                return false;
            }
        }
    }
    r_region = region;
    return true;
}

bool ZVGtkDisplay::ListPrinters(ZVStringRef &r_list)
{
    char *names = nullptr;
    if (!ZVPlatformPrintersList(names))
        return false;
    bool made = ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(names), uint32_t(strlen(names)),
                                        kZVStringEncodingUTF8, false, r_list);
    free(names);
    return made;
}

// ---- Colour transforms ---------------------------------------------------------------------------

ZVColorTransformRef ZVGtkDisplay::CreateColorTransform(const ZVColorSpaceInfo &info)
{
    if (opencount == 0)
        return nullptr;
    ZVPlatformColorTransform *transform = nullptr;
    switch (info.kind)
    {
    case kZVColorSpaceCalibratedRGB:
        transform = ZVPlatformColorTransformCreateCalibrated(info.white_x, info.white_y, info.red_x, info.red_y,
                                                             info.green_x, info.green_y, info.blue_x, info.blue_y,
                                                             info.gamma);
        break;
    case kZVColorSpaceICC:
        transform = ZVPlatformColorTransformCreateFromProfile(info.profile, info.profile_length);
        break;
    default:
        // sRGB is the display's own space: nothing to do.
        break;
    }
    return reinterpret_cast<ZVColorTransformRef>(transform);
}

void ZVGtkDisplay::DestroyColorTransform(ZVColorTransformRef transform)
{
    if (opencount != 0)
        ZVPlatformColorTransformDestroy(reinterpret_cast<ZVPlatformColorTransform *>(transform));
}

bool ZVGtkDisplay::TransformImageColors(ZVColorTransformRef transform, ZVImageBitmap *bitmap)
{
    return opencount != 0 && bitmap != nullptr &&
           ZVPlatformColorTransformApply(reinterpret_cast<ZVPlatformColorTransform *>(transform), bitmap->pixels,
                                         bitmap->width, bitmap->height, bitmap->stride);
}

// ---- The status icon -------------------------------------------------------------------------------

namespace
{
// The tags of the menu's items by id (1 first), and each item's parent (0 for a top item).
struct StatusMenu
{
    ZVStringRef *tags = nullptr;
    uint32_t *parents = nullptr;
    uint32_t count = 0;
};
StatusMenu s_menu;
bool s_double_sent = false;

void FreeMenu()
{
    for (uint32_t i = 0; i < s_menu.count; i++)
        ZVValueRelease(s_menu.tags[i]);
    ZVMemoryDeleteArray(s_menu.tags);
    ZVMemoryDeleteArray(s_menu.parents);
    s_menu = StatusMenu();
}

// The status icon's messages go to the default stack's current card.
void SendWithNumber(const char *message, uint32_t number)
{
    const double numbers[1] = {double(number)};
    ZVTheWindowClient.Get().NotifyDefaultCard(message, numbers, 1);
}
} // namespace

bool ZVDisplayParseStatusMenu(ZVStringRef text, ZVDisplayMenuItem *&r_items, uint32_t &r_count)
{
    r_items = nullptr;
    r_count = 0;
    uint32_t length = ZVStringGetLength(text);
    if (length == 0)
        return true;
    uint32_t lines = 1;
    for (uint32_t i = 0; i < length; i++)
        lines += ZVStringGetCharAtIndex(text, i) == '\n' ? 1 : 0;
    ZVDisplayMenuItem *items = nullptr;
    if (!ZVMemoryNewArray(lines, items))
        return false;
    uint32_t count = 0, start = 0;
    bool ok = true;
    while (ok && start <= length)
    {
        uint32_t end = start;
        while (end < length && ZVStringGetCharAtIndex(text, end) != '\n')
            end++;
        ZVDisplayMenuItem &item = items[count];
        item = {};
        uint32_t at = start;
        while (at < end && ZVStringGetCharAtIndex(text, at) == '\t')
            at++;
        item.depth = uint16_t(at - start > 0xFFFF ? 0xFFFF : at - start);
        uint32_t bar = at;
        while (bar < end && ZVStringGetCharAtIndex(text, bar) != '|')
            bar++;
        ok = ZVStringCopySubstring(text, at, bar - at, item.label) &&
             ZVStringCopySubstring(text, bar < end ? bar + 1 : end, bar < end ? end - bar - 1 : 0, item.tag);
        // "(" not followed by another "(" disables the item; the parenthesis stays.
        if (ok && bar - at >= 1 && ZVStringGetCharAtIndex(text, at) == '(' &&
            !(bar - at >= 2 && ZVStringGetCharAtIndex(text, at + 1) == '('))
            item.disabled = true;
        if (!ok)
            break;
        count++;
        start = end + 1;
        if (end == length)
            break;
    }
    if (!ok)
    {
        ZVDisplayFreeStatusMenu(items, count);
        return false;
    }
    r_items = items;
    r_count = count;
    return true;
}

void ZVDisplayFreeStatusMenu(ZVDisplayMenuItem *items, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
    {
        ZVValueRelease(items[i].label);
        ZVValueRelease(items[i].tag);
    }
    ZVMemoryDeleteArray(items);
}

void ZVGtkDisplay::ConfigureStatusIcon(const ZVImageBitmap *icon, ZVStringRef menu, ZVStringRef tooltip)
{
    FreeMenu();
    ZVPlatformStatusIconSetMenu(nullptr, 0);
    if (icon == nullptr)
    {
        ZVPlatformStatusIconRemove();
        return;
    }
    // The tooltip shows at most 127 UTF-16 units.
    ZVStringRef cut = nullptr;
    uint32_t length = tooltip != nullptr ? ZVStringGetLength(tooltip) : 0;
    char *utf8 = nullptr;
    if (tooltip != nullptr && ZVStringCopySubstring(tooltip, 0, length > 127 ? 127 : length, cut))
        ZVStringConvertToUTF8String(cut, utf8);
    ZVValueRelease(cut);
    bool shown = ZVPlatformStatusIconShow(icon->pixels, int32_t(icon->width), int32_t(icon->height),
                                          int32_t(icon->stride), utf8 != nullptr ? utf8 : "");
    ZVMemoryDeallocate(utf8);
    if (!shown)
    {
        ZVPlatformStatusIconRemove();
        return;
    }
    ZVDisplayMenuItem *items = nullptr;
    uint32_t count = 0;
    if (menu == nullptr || ZVStringGetLength(menu) == 0 || !ZVDisplayParseStatusMenu(menu, items, count) || count == 0)
        return;
    ZVPlatformMenuItem *platform = nullptr;
    char **labels = nullptr;
    if (ZVMemoryNewArray(count, platform) && ZVMemoryNewArray(count, labels) &&
        ZVMemoryNewArray(count, s_menu.tags) && ZVMemoryNewArray(count, s_menu.parents))
    {
        s_menu.count = count;
        for (uint32_t i = 0; i < count; i++)
        {
            ZVStringConvertToUTF8String(items[i].label, labels[i]);
            platform[i] = {labels[i] != nullptr ? labels[i] : "", items[i].depth, items[i].disabled};
            // An item without a tag answers its label.
            s_menu.tags[i] = ZVValueRetain(ZVStringGetLength(items[i].tag) > 0 ? items[i].tag : items[i].label);
            // The parent: the nearest item before it that is less deep.
            s_menu.parents[i] = 0;
            for (uint32_t j = i; j-- > 0;)
                if (items[j].depth < items[i].depth)
                {
                    s_menu.parents[i] = j + 1;
                    break;
                }
        }
        ZVPlatformStatusIconSetMenu(platform, count);
        for (uint32_t i = 0; i < count; i++)
            ZVMemoryDeallocate(labels[i]);
    }
    ZVMemoryDeleteArray(labels);
    ZVMemoryDeleteArray(platform);
    ZVDisplayFreeStatusMenu(items, count);
}

bool ZVDisplayStatusMenuPath(uint32_t id, ZVStringRef &r_path)
{
    if (id == 0 || id > s_menu.count)
        return false;
    ZVStringRef path = nullptr;
    if (!ZVStringCreateMutable(0, path))
        return false;
    bool ok = true;
    for (uint32_t at = id; ok && at != 0; at = s_menu.parents[at - 1])
    {
        if (at != id)
            ok = ZVStringAppendChar(path, '|');
        ok = ok && ZVStringAppend(path, s_menu.tags[at - 1]);
    }
    if (!ok)
    {
        ZVValueRelease(path);
        return false;
    }
    r_path = path;
    return true;
}

void ZVGtkDisplayEvents::StatusIconEvent(ZVPlatformStatusEventKind kind, uint32_t value)
{
    switch (kind)
    {
    case ZVPlatformStatusEventKind::kRelease:
        ZVDisplayStatusIconCallback(kZVStatusIconRelease, value);
        break;
    case ZVPlatformStatusEventKind::kDoublePress:
        ZVDisplayStatusIconCallback(kZVStatusIconDoubleClick, value);
        break;
    case ZVPlatformStatusEventKind::kMenuOpening:
        ZVDisplayStatusIconCallback(kZVStatusIconMenuOpening, 0);
        break;
    case ZVPlatformStatusEventKind::kMenuPick:
        ZVDisplayStatusIconCallback(kZVStatusIconMenuPick, value);
        break;
    }
}

void ZVDisplayStatusIconCallback(uint32_t kind, uint32_t value)
{
    switch (kind)
    {
    case kZVStatusIconRelease:
        // The release after a double click is the double click's.
        if (s_double_sent)
            s_double_sent = false;
        else
            SendWithNumber("statusIconClick", value);
        break;
    case kZVStatusIconDoubleClick:
        SendWithNumber("statusIconDoubleClick", value);
        s_double_sent = true;
        break;
    case kZVStatusIconMenuOpening:
        ZVTheWindowClient.Get().NotifyDefaultCard("statusIconMenuOpening", nullptr, 0);
        break;
    case kZVStatusIconMenuPick:
    {
        ZVStringRef path = nullptr;
        if (!ZVDisplayStatusMenuPath(value, path))
            break;
        ZVTheWindowClient.Get().NotifyDefaultCardWithValue("statusIconMenuPick",
                                                           reinterpret_cast<ZVValueRef>(path));
        ZVValueRelease(path);
        break;
    }
    default:
        break;
    }
}

void ZVDisplayStatusIconFinalize()
{
    FreeMenu();
    ZVPlatformStatusIconRemove();
    s_double_sent = false;
}
