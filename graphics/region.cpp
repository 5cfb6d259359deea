// The engine's regions over the graphics layer and the window-system regions over Cairo. Region
// rectangles cross the engine boundary as 16-bit rectangles; a region that cannot be built is
// freed again and the operation answers false.
#include "graphics/region.h"

#include <cairo.h>

#include <vector>

#include "platform/window.h"

namespace
{
ZVGfxIntegerRectangle ToInteger(const ZVRectangle &rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// Each cast keeps only the low 16 bits, so a rectangle comes through unchanged when x and y lie in
// -32768 to 32767 and width and height in 0 to 65535.
ZVRectangle ToRectangle(const cairo_rectangle_int_t &rect)
{
    return {int16_t(rect.x), int16_t(rect.y), uint16_t(rect.width), uint16_t(rect.height)};
}

// Callback for ZVGfxRegionIterate; context is the Cairo region being built. A failed union answers
// false, which ZVWinRegionFromRegion relies on to drop the partial result.
bool AddToWinRegion(void *context, const ZVGfxIntegerRectangle &rect)
{
    cairo_rectangle_int_t cairo_rect = {rect.x, rect.y, rect.width, rect.height};
    return cairo_region_union_rectangle(static_cast<cairo_region_t *>(context), &cairo_rect) == CAIRO_STATUS_SUCCESS;
}
} // namespace

// ---- Engine regions ---------------------------------------------------------------------------

bool ZVRegionCreate(ZVRegionRef &r_region) { return ZVGfxRegionCreate(r_region); }

void ZVRegionDestroy(ZVRegionRef region) { ZVGfxRegionDestroy(region); }

bool ZVRegionSetEmpty(ZVRegionRef region)
{
    // Emptying keeps the handle and sets a 0 by 0 rectangle, so the caller still has to destroy
    // the region.
    return region != nullptr && ZVGfxRegionSetRect(region, ZVGfxIntegerRectangle{0, 0, 0, 0});
}

bool ZVRegionSetRect(ZVRegionRef region, const ZVRectangle &rect)
{
    return region != nullptr && ZVGfxRegionSetRect(region, ToInteger(rect));
}

bool ZVRegionAddRect(ZVRegionRef region, const ZVRectangle &rect)
{
    return region != nullptr && ZVGfxRegionAddRect(region, ToInteger(rect));
}

bool ZVRegionCopyWithTransform(ZVRegionRef region, const ZVGfxAffineTransform &transform, ZVRegionRef &r_copy)
{
    return region != nullptr && ZVGfxRegionCopyWithTransform(region, transform, r_copy);
}

// ---- Window-system regions ----------------------------------------------------------------------

void ZVWinRegionDestroy(ZVWinRegionRef region)
{
    if (region != nullptr)
        cairo_region_destroy(region);
}

bool ZVWinRegionOffset(ZVWinRegionRef region, int32_t x, int32_t y)
{
    // cairo_region_translate returns nothing, so the region's status is tested before the call;
    // the move then happens in place.
    if (region == nullptr || cairo_region_status(region) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_region_translate(region, x, y);
    return true;
}

// On success the caller owns the new region and releases it with ZVWinRegionDestroy; on failure
// r_region is left untouched.
bool ZVWinRegionFromRegion(ZVRegionRef region, ZVWinRegionRef &r_region)
{
    if (region == nullptr)
        return false;
    cairo_region_t *made = cairo_region_create();
    // cairo_region_create reports lack of memory through the status, not a null pointer. Testing
    // it first keeps the iteration from running on an error object, which cairo_region_destroy
    // still accepts.
    if (cairo_region_status(made) != CAIRO_STATUS_SUCCESS || !ZVGfxRegionIterate(region, AddToWinRegion, made))
    {
        cairo_region_destroy(made);
        return false;
    }
    r_region = made;
    return true;
}

bool ZVWinRegionToRegion(ZVWinRegionRef region, ZVRegionRef &r_region)
{
    if (region == nullptr || cairo_region_status(region) != CAIRO_STATUS_SUCCESS)
        return false;
    ZVRegionRef made;
    if (!ZVGfxRegionCreate(made))
        return false;
    int count = cairo_region_num_rectangles(region);
    for (int i = 0; i < count; i++)
    {
        cairo_rectangle_int_t rect;
        cairo_region_get_rectangle(region, i, &rect);
        // The rectangle is passed on in full integers, without ToRectangle, so large coordinates
        // are not cut to 16 bits here.
        if (!ZVGfxRegionAddRect(made, ZVGfxIntegerRectangle{rect.x, rect.y, rect.width, rect.height}))
        {
            ZVGfxRegionDestroy(made);
            return false;
        }
    }
    r_region = made;
    return true;
}

// False means the callback stopped the walk early. A null region counts as having no rectangles:
// the callback is not called and the answer is true.
bool ZVWinRegionForEach(ZVWinRegionRef region, ZVWinRegionCallback callback, void *context)
{
    if (region == nullptr)
        return true;
    int count = cairo_region_num_rectangles(region);
    for (int i = 0; i < count; i++)
    {
        cairo_rectangle_int_t rect;
        cairo_region_get_rectangle(region, i, &rect);
        if (!callback(context, ToRectangle(rect)))
            return false;
    }
    return true;
}

bool ZVWinRegionSelectClip(ZVGfxContext *context, ZVRegionRef region)
{
    if (context == nullptr || region == nullptr)
        return false;
    ZVRegionRef device;
    // The clip call takes device coordinates, so the region is first copied through the context's
    // device transform. The copy belongs to this function and is destroyed once the clip is set;
    // the caller's region is not changed.
    if (!ZVGfxRegionCopyWithTransform(region, ZVGfxContextGetDeviceTransform(context), device))
        return false;
    ZVGfxContextSetClipToDeviceRegion(context, device);
    ZVGfxRegionDestroy(device);
    return true;
}

bool ZVWinRegionSetWindowShape(ZVPlatformWindow *window, ZVWinRegionRef region)
{
    if (window == nullptr)
        return false;
    std::vector<ZVPlatformRect> rects;
    // A null region and an empty one both reach the platform call as a count of 0; only a null
    // window answers false.
    int count = region != nullptr ? cairo_region_num_rectangles(region) : 0;
    rects.reserve(size_t(count));
    for (int i = 0; i < count; i++)
    {
        cairo_rectangle_int_t rect;
        cairo_region_get_rectangle(region, i, &rect);
        rects.push_back(ZVPlatformRect{rect.x, rect.y, rect.width, rect.height});
    }
    ZVPlatformWindowSetShape(window, rects.data(), uint32_t(rects.size()));
    return true;
}
