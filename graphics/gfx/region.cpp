// Regions: sets of integer device rectangles kept in pixman's banded form (top to bottom, left
// to right within a band), for dirty areas, window masks and clips. A region through a rotation
// or skew, and the region a path covers, are found by scan conversion: the shape is filled
// without antialiasing into 8-bit strips, so a pixel belongs to the region when its centre lies
// inside the shape.
#include "graphics/gfx/gfx_internal.h"

#include "foundation/memory.h"

#include <cmath>
#include <pixman.h>

// Wraps one pixman region per object and offers creation, editing, queries and iteration on it.
// Editing functions change their first argument in place, and a null region gives false or counts
// as empty. Two functions find a region by drawing: ZVGfxRegionCopyWithTransform for rotation or
// skew, and ZVGfxRegionSetPath. Both hand RegionFromShape a fill callback with a small struct
// behind a void pointer, and it turns the drawn pixels back into rectangles. An object starts in
// ZVGfxRegionCreate and ends in ZVGfxRegionDestroy, because pixman may keep separately allocated
// storage behind the struct.
struct ZVGfxRegion
{
    pixman_region32_t region;
};

namespace
{
// Rows rendered at a time, so a large shape never needs a large buffer.
const int32_t kStripRows = 128;

// Gives the half-open box pixman uses, with x2 and y2 just past the last pixel. A negative size
// counts as 0, which callers detect as x2 <= x1 or y2 <= y1. The sums are made in 64 bits and
// capped: x 2147483000 with width 1000 would end at 2147484000, so x2 becomes 2147483647.
pixman_box32_t BoxOf(const ZVGfxIntegerRectangle &r)
{
    int64_t right = int64_t(r.x) + (r.width > 0 ? r.width : 0);
    int64_t bottom = int64_t(r.y) + (r.height > 0 ? r.height : 0);
    return {r.x, r.y, int32_t(right > INT32_MAX ? INT32_MAX : right), int32_t(bottom > INT32_MAX ? INT32_MAX : bottom)};
}

// Sets the region to the covered pixels of what fill draws (in device space) within clip.
typedef void (*ShapeFill)(cairo_t *cairo, const void *shape);

// The old contents are dropped first, and an empty clip then succeeds with an empty region. After
// a failure part way the region may hold the rows scanned so far, so the caller must not use it as
// a result.
bool RegionFromShape(ZVGfxRegion *region, const ZVGfxIntegerRectangle &clip, ShapeFill fill, const void *shape)
{
    pixman_region32_clear(&region->region);
    if (clip.width <= 0 || clip.height <= 0)
        return true;
    // Cairo's image surfaces are at most 32767 pixels wide. Height needs no such test, as the
    // strips divide it.
    if (clip.width > 32767)
        return false;
    ZVGfxBitmap strip;
    // A clip 300 rows high is drawn at tops 0, 128 and 256, and only 44 rows of the last strip are
    // read.
    int32_t rows = clip.height < kStripRows ? clip.height : kStripRows;
    if (!ZVGfxBitmapCreate(uint32_t(clip.width), uint32_t(rows), false, true, strip))
        return false;
    bool ok = true;
    for (int32_t top = 0; top < clip.height && ok; top += rows)
    {
        cairo_t *cairo = cairo_create(strip.surface);
        // The strip is reused, so the previous shape has to be erased. SOURCE with a transparent
        // colour replaces the pixels; OVER would leave them as they were.
        cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cairo, 0, 0, 0, 0);
        cairo_paint(cairo);
        cairo_set_operator(cairo, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgba(cairo, 0, 0, 0, 1);
        cairo_set_antialias(cairo, CAIRO_ANTIALIAS_NONE);
        // Puts device pixel (clip.x, clip.y + top) at the strip's corner. It must come before
        // fill, so that a transform the callback adds applies to the shape first and this shift
        // last.
        cairo_translate(cairo, -double(clip.x), -double(clip.y + top));
        fill(cairo, shape);
        ok = cairo_status(cairo) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cairo);
        // Cairo must finish its pending drawing before the pixels are read directly.
        cairo_surface_flush(strip.surface);
        for (int32_t y = 0; y < rows && top + y < clip.height && ok; y++)
        {
            const uint8_t *row = strip.pixels + size_t(y) * strip.stride;
            int32_t x = 0;
            // Each run of nonzero bytes becomes a rectangle one row high. With clip.x 10 and the
            // row 0 0 255 255 0, start is 2 and x stops at 4, giving x 12 and width 2. The zeros
            // at the end of a row leave x equal to start and add nothing.
            while (x < clip.width)
            {
                while (x < clip.width && row[x] == 0)
                    x++;
                int32_t start = x;
                while (x < clip.width && row[x] != 0)
                    x++;
                if (x > start)
                    ok = pixman_region32_union_rect(&region->region, &region->region, clip.x + start,
                                                    clip.y + top + y, uint32_t(x - start), 1);
            }
        }
    }
    ZVGfxBitmapDestroy(strip);
    return ok;
}

struct TransformedRegion
{
    ZVGfxRegion *region;
    cairo_matrix_t matrix;
};

// The matrix is combined with the strip's translation already set, so the region's rectangles go
// through the matrix and then into the strip.
void FillTransformedRegion(cairo_t *cairo, const void *shape)
{
    const TransformedRegion *transformed = static_cast<const TransformedRegion *>(shape);
    cairo_transform(cairo, &transformed->matrix);
    ZVGfxRegionAppendToCairo(transformed->region, cairo);
    cairo_fill(cairo);
}

struct FilledPath
{
    ZVGfxPath *path;
    ZVGfxFillRule rule;
};

void FillPath(cairo_t *cairo, const void *shape)
{
    const FilledPath *filled = static_cast<const FilledPath *>(shape);
    ZVGfxPathAppendToCairo(filled->path, cairo);
    // Rule 1 is even-odd; every other value fills by winding number.
    cairo_set_fill_rule(cairo, filled->rule == 1 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cairo);
}
} // namespace

bool ZVGfxRegionCreate(ZVGfxRegion *&r_region)
{
    ZVGfxRegion *region;
    if (!ZVMemoryNew(region))
        return false;
    // Every other pixman call here, including the fini in ZVGfxRegionDestroy, needs an initialised
    // region.
    pixman_region32_init(&region->region);
    r_region = region;
    return true;
}

bool ZVGfxRegionCopy(ZVGfxRegion *region, ZVGfxRegion *&r_copy)
{
    ZVGfxRegion *copy;
    if (region == nullptr || !ZVGfxRegionCreate(copy))
        return false;
    if (!pixman_region32_copy(&copy->region, &region->region))
    {
        // The copy is already initialised, so it takes the normal way out. r_copy is left
        // untouched on failure.
        ZVGfxRegionDestroy(copy);
        return false;
    }
    r_copy = copy;
    return true;
}

void ZVGfxRegionDestroy(ZVGfxRegion *region)
{
    if (region == nullptr)
        return;
    pixman_region32_fini(&region->region);
    ZVMemoryDelete(region);
}

// An empty or null region answers all zeros, so an empty region has no position.
ZVGfxIntegerRectangle ZVGfxRegionGetBounds(ZVGfxRegion *region)
{
    if (region == nullptr || !pixman_region32_not_empty(&region->region))
        return {0, 0, 0, 0};
    const pixman_box32_t *box = pixman_region32_extents(&region->region);
    return {box->x1, box->y1, box->x2 - box->x1, box->y2 - box->y1};
}

bool ZVGfxRegionIsEmpty(ZVGfxRegion *region)
{
    return region == nullptr || !pixman_region32_not_empty(&region->region);
}

bool ZVGfxRegionSetRect(ZVGfxRegion *region, const ZVGfxIntegerRectangle &rectangle)
{
    if (region == nullptr)
        return false;
    pixman_box32_t box = BoxOf(rectangle);
    // The init calls overwrite the struct without releasing what it held, so the old storage is
    // given up first. An empty box goes to the plain init and gives an empty region.
    pixman_region32_fini(&region->region);
    if (box.x2 > box.x1 && box.y2 > box.y1)
        pixman_region32_init_with_extents(&region->region, &box);
    else
        pixman_region32_init(&region->region);
    return true;
}

bool ZVGfxRegionSetRegion(ZVGfxRegion *region, ZVGfxRegion *other)
{
    if (region == nullptr || other == nullptr)
        return false;
    // Setting a region to itself changes nothing and succeeds.
    if (region != other)
        pixman_region32_copy(&region->region, &other->region);
    return true;
}

bool ZVGfxRegionAddRect(ZVGfxRegion *region, const ZVGfxIntegerRectangle &rectangle)
{
    if (region == nullptr)
        return false;
    pixman_box32_t box = BoxOf(rectangle);
    // An empty rectangle adds nothing and still succeeds.
    if (box.x2 > box.x1 && box.y2 > box.y1)
        pixman_region32_union_rect(&region->region, &region->region, box.x1, box.y1, uint32_t(box.x2 - box.x1),
                                   uint32_t(box.y2 - box.y1));
    return true;
}

bool ZVGfxRegionAddRegion(ZVGfxRegion *region, ZVGfxRegion *other)
{
    if (region == nullptr || other == nullptr)
        return false;
    pixman_region32_union(&region->region, &region->region, &other->region);
    return true;
}

bool ZVGfxRegionIntersectRect(ZVGfxRegion *region, const ZVGfxIntegerRectangle &rectangle)
{
    if (region == nullptr)
        return false;
    pixman_box32_t box = BoxOf(rectangle);
    // Unlike in ZVGfxRegionAddRect, an empty rectangle matters here: nothing can lie inside it, so
    // the region is emptied.
    if (box.x2 <= box.x1 || box.y2 <= box.y1)
    {
        pixman_region32_clear(&region->region);
        return true;
    }
    pixman_region32_intersect_rect(&region->region, &region->region, box.x1, box.y1, uint32_t(box.x2 - box.x1),
                                   uint32_t(box.y2 - box.y1));
    return true;
}

bool ZVGfxRegionIntersectRegion(ZVGfxRegion *region, ZVGfxRegion *other)
{
    if (region == nullptr || other == nullptr)
        return false;
    pixman_region32_intersect(&region->region, &region->region, &other->region);
    return true;
}

bool ZVGfxRegionOffset(ZVGfxRegion *region, int32_t dx, int32_t dy)
{
    if (region == nullptr)
        return false;
    pixman_region32_translate(&region->region, dx, dy);
    return true;
}

// Stops at the first callback that returns false, and returns false then. An empty region succeeds
// without a call. The boxes belong to the region itself, so the callback must not change it.
bool ZVGfxRegionIterate(ZVGfxRegion *region, ZVGfxRegionIterateCallback callback, void *context)
{
    if (region == nullptr)
        return false;
    int count = 0;
    const pixman_box32_t *boxes = pixman_region32_rectangles(&region->region, &count);
    bool result = true;
    for (int i = 0; i < count && result; i++)
        result = callback(context, {boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1});
    return result;
}

// Only adds rectangles to Cairo's current path; the caller fills or clips with it. The region must
// not be null. The sizes are subtracted as doubles, since x2 - x1 can exceed an int32 for a very
// wide box.
void ZVGfxRegionAppendToCairo(ZVGfxRegion *region, cairo_t *cairo)
{
    int count = 0;
    const pixman_box32_t *boxes = pixman_region32_rectangles(&region->region, &count);
    for (int i = 0; i < count; i++)
        cairo_rectangle(cairo, boxes[i].x1, boxes[i].y1, double(boxes[i].x2) - boxes[i].x1,
                        double(boxes[i].y2) - boxes[i].y1);
}

bool ZVGfxRegionCopyWithTransform(ZVGfxRegion *region, const ZVGfxAffineTransform &transform, ZVGfxRegion *&r_copy)
{
    ZVGfxRegion *copy;
    if (region == nullptr || !ZVGfxRegionCreate(copy))
        return false;
    // Without rotation or skew a rectangle stays a rectangle, so each box is mapped by itself and
    // no drawing is needed. Rounded outward, a box from 1 to 2 scaled by 1.5 covers 1.5 to 3 and
    // becomes 1 to 3. Neighbours may then overlap, which the union in ZVGfxRegionAddRect absorbs.
    if (transform.b == 0 && transform.c == 0)
    {
        int count = 0;
        const pixman_box32_t *boxes = pixman_region32_rectangles(&region->region, &count);
        for (int i = 0; i < count; i++)
        {
            ZVGfxIntegerRectangle r = {boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1};
            ZVGfxRectangle mapped;
            ZVIntegerRectangleToFloat(mapped, r);
            mapped = ZVGfxRectangleApplyTransform(mapped, transform);
            // A mirroring scale gives a negative size: the rectangle then lies on the other side.
            if (mapped.width < 0)
                mapped.x += mapped.width, mapped.width = -mapped.width;
            // With d = -1, a box at y 2 of height 3 maps to y -2 and height -3, and is turned into
            // y -5 and height 3.
            if (mapped.height < 0)
                mapped.y += mapped.height, mapped.height = -mapped.height;
            ZVGfxRegionAddRect(copy, ZVGfxRectangleGetIntegerBounds(mapped));
        }
        r_copy = copy;
        return true;
    }
    // Rotation or skew: the pixels whose centres the mapped rectangles cover, within the mapped
    // bounds rounded outward. A transform Cairo cannot invert maps onto nothing.
    if (ZVGfxTransformIsInvertible(transform) && !ZVGfxRegionIsEmpty(region))
    {
        ZVGfxRectangle bounds;
        ZVIntegerRectangleToFloat(bounds, ZVGfxRegionGetBounds(region));
        ZVGfxIntegerRectangle clip = ZVGfxRectangleGetIntegerBounds(ZVGfxRectangleApplyTransform(bounds, transform));
        // The struct lives on this stack frame and is read only during the RegionFromShape call.
        TransformedRegion shape = {region, ZVGfxTransformToCairoMatrix(transform)};
        if (!RegionFromShape(copy, clip, FillTransformedRegion, &shape))
        {
            ZVGfxRegionDestroy(copy);
            return false;
        }
    }
    r_copy = copy;
    return true;
}

// Replaces the region's contents; pixels of the path outside clip are left out. An invalid path
// fails before the region is touched, while a failure in the drawing comes after it was cleared.
bool ZVGfxRegionSetPath(ZVGfxRegion *region, ZVGfxPath *path, ZVGfxFillRule rule, const ZVGfxIntegerRectangle &clip)
{
    if (region == nullptr || !ZVGfxPathIsValid(path))
        return false;
    FilledPath shape = {path, rule};
    return RegionFromShape(region, clip, FillPath, &shape);
}
