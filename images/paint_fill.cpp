// The brush, eraser, spray and bucket gather coverage into the surface's 8-bit mask, then the
// whole mask is painted over the whole surface (pixels under it are painted again at every
// motion, which keeps a stroke even). The bucket's span stack grows with the region, so a large
// irregular region fills completely.
#include "images/paint_fill.h"

#include <algorithm>
#include <cstring>

#include "foundation/foundation.h"
#include "graphics/image_bitmap.h"
#include "images/builtin_pictures.h"
#include "images/image_content.h"
#include "images/image_control.h"
#include "images/paint_surface.h"
#include "images/paint_tools.h"
#include "objects/object_appearance.h"
#include "script/utilities.h"
#include "system/settings.h"

namespace
{

// Paints in two stages: coverage from 0 to 255 is gathered in a mask as large as the surface, and
// ZVImagePaintThroughMask then blends paint or transparency into the pixels by it. The mask has to
// be created first, for without one the drawing functions change nothing. ZVImagePaintStampStroke
// gathers and paints in one call, while ZVImagePaintScanFill only gathers and leaves the painting
// to its caller. Neither empties the mask, so coverage adds up until the mask is freed or created
// anew.
uint8_t *MaskRow(ZVImagePaintSurface *surface, uint32_t y)
{
    return static_cast<uint8_t *>(surface->mask.pixels) + size_t(y) * surface->mask.stride;
}

// Coverage accumulates as alpha does, source over.
void StampAt(ZVImagePaintSurface *surface, const ZVGfxRaster &shape, int32_t left, int32_t top)
{
    for (uint32_t sy = 0; sy < shape.height; sy++)
    {
        int32_t y = top + int32_t(sy);
        // A shape may hang over the edge of the surface; its rows and columns outside are skipped.
        // The sign is tested before the cast, which would turn -1 into a huge number.
        if (y < 0 || uint32_t(y) >= surface->mask.height)
            continue;
        const uint32_t *row = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(shape.pixels) +
                                                                 size_t(sy) * shape.stride);
        uint8_t *mask = MaskRow(surface, uint32_t(y));
        for (uint32_t sx = 0; sx < shape.width; sx++)
        {
            int32_t x = left + int32_t(sx);
            if (x < 0 || uint32_t(x) >= surface->mask.width)
                continue;
            // An XRGB shape has no alpha, so its whole rectangle covers fully; otherwise the top
            // byte of the pixel is the coverage.
            uint32_t a = shape.format == kZVGfxRasterFormatXRGB ? 255 : row[sx] >> 24;
            // Half over half: a = 128 on a mask of 128 gives 128 + (128 * 127 + 127) / 255 = 192.
            // The sum cannot pass 255, and a = 0 leaves the mask as it was.
            mask[x] = uint8_t(a + (uint32_t(mask[x]) * (255 - a) + 127) / 255);
        }
    }
}

// Any tool other than the eraser and the spray takes the brush's shape.
uint32_t ShapeId(uint32_t tool) { return tool == kZVToolEraser ? ZVEraser : tool == kZVToolSpray ? ZVSpray : ZVBrush; }
} // namespace

bool ZVImagePaintCreateMask(ZVImagePaintSurface *surface)
{
    // The old mask goes first, so a second call does not leak it, and a failed allocation leaves
    // the null pointer that the drawing functions test for.
    ZVImagePaintFreeMask(surface);
    uint32_t w = surface->surface->width, h = surface->surface->height;
    void *pixels = nullptr;
    if (!ZVMemoryAllocate(size_t(w) * h, pixels))
        return false;
    memset(pixels, 0, size_t(w) * h);
    // One byte per pixel without padding: the stride equals the width, which matches the w * h
    // bytes allocated.
    surface->mask = {kZVGfxRasterFormatA8, w, h, w, pixels};
    return true;
}

void ZVImagePaintFreeMask(ZVImagePaintSurface *surface)
{
    ZVMemoryDeallocate(surface->mask.pixels);
    // Null marks the absence of a mask and keeps a second call from freeing the same block.
    surface->mask.pixels = nullptr;
}

void ZVImagePaintThroughMask(ZVImagePaintSurface *surface, bool clear)
{
    ZVImageBitmap *bitmap = surface->surface;
    if (surface->mask.pixels == nullptr)
        return;
    // What the mask lets through: transparency when clearing, else the brush's paint laid over
    // the whole surface, so that a pattern keeps its place however the strokes run.
    ZVImageBitmap *paint = nullptr;
    if (!clear)
    {
        // On failure here or in the brush fill, the surface's pixels stay untouched.
        if (!ZVImageBitmapCreate(bitmap->width, bitmap->height, paint))
            return;
        ZVImageBitmapClear(paint);
        if (!ZVImagePaintFillWithBrush(surface, paint))
        {
            ZVImageBitmapFree(paint);
            return;
        }
    }
    // Premultiplied channels: the paint by the coverage, over what stays of the pixel.
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        uint32_t *row = ZVImageBitmapRow(bitmap, y);
        const uint32_t *source = paint != nullptr ? ZVImageBitmapRow(paint, y) : nullptr;
        const uint8_t *mask = MaskRow(surface, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
        {
            uint32_t cover = mask[x];
            // Without coverage the sum below would give back the same pixel, so the step is
            // skipped.
            if (cover == 0)
                continue;
            // With cover 64, a paint channel of 200 and a pixel channel of 100, the result is (200
            // * 64 + 100 * 191 + 127) / 255 = 125. The weights add up to 255, so no channel
            // overflows into its neighbour. Alpha is treated like the colours, and with s = 0 all
            // four fade together, which keeps the pixel premultiplied.
            uint32_t keep = 255 - cover, p = row[x], s = source != nullptr ? source[x] : 0, out = 0;
            for (uint32_t shift = 0; shift < 32; shift += 8)
                out |= (((s >> shift & 0xFF) * cover + (p >> shift & 0xFF) * keep + 127) / 255) << shift;
            row[x] = out;
        }
    }
    ZVImageBitmapFree(paint);
    // Painting or clearing may have changed which pixels are opaque, so the check comes after the
    // last row.
    ZVImageBitmapCheckTransparency(bitmap);
}

void ZVImagePaintStampStroke(ZVImagePaintSurface *surface, uint32_t tool, bool secondary)
{
    if (surface->mask.pixels == nullptr)
        return;
    // An image of the stacks wins over the built-in shape of its id.
    uint32_t id = ShapeId(tool);
    ZVImage *shape_image = ZVObjectAsImage(ZVObjectResolveImageById(surface->image, id));
    ZVGfxImage *shape = shape_image != nullptr ? ZVImageGetDrawableFrame(shape_image) : nullptr;
    // The raster may point into this array, so it has to last until the stamping is done.
    uint32_t builtin[kZVBuiltinPictureSide * kZVBuiltinPictureSide];
    ZVGfxRaster raster;
    int32_t hot_x = 0, hot_y = 0;
    // The built-in shape is tried only when no image has the id. An image that is found but gives
    // no raster ends the stroke without painting.
    if (shape != nullptr && ZVGfxImageLockRaster(shape, raster))
        hot_x = shape_image->hot_x, hot_y = shape_image->hot_y;
    else if (shape_image != nullptr || !ZVBuiltinShapeDraw(id, builtin, raster, hot_x, hot_y))
    {
        ZVGfxImageRelease(shape);
        return;
    }
    // Taking off the origin turns both ends into surface coordinates, which the mask is addressed
    // by.
    int32_t x0 = surface->ax - surface->origin.x, y0 = surface->ay - surface->origin.y;
    int32_t x1 = surface->px - surface->origin.x, y1 = surface->py - surface->origin.y;
    // With both ends equal, dx and dy are 0 and the first loop below stamps exactly once.
    if (tool == kZVToolSpray)
        x0 = x1, y0 = y1;
    // Bresenham's line from the left end to the right end, both ends stamped.
    if (x0 > x1)
        std::swap(x0, x1), std::swap(y0, y1);
    int32_t dx = x1 - x0, dy = std::abs(y1 - y0), step_y = y0 < y1 ? 1 : -1;
    int32_t left = std::min(x0, x1), top = std::min(y0, y1), right = std::max(x0, x1), bottom = std::max(y0, y1);
    if (dx >= dy)
        for (int32_t x = x0, y = y0, error = dx / 2; x <= x1; x++)
        {
            // Hot spots count from 1: a hot spot of 1 puts the shape's first column on x itself.
            // From (0,0) to (4,2) the error starts at 2 and the stamps fall on y = 0, 0, 1, 1, 2.
            StampAt(surface, raster, x + 1 - hot_x, y + 1 - hot_y);
            error -= dy;
            if (error < 0)
                y += step_y, error += dx;
        }
    else
        for (int32_t y = y0, x = x0, error = dy / 2, n = 0; n <= dy; n++, y += step_y)
        {
            // A steep line takes one stamp per row. The loop counts rows with n because y may run
            // upwards, where a test of y <= y1 would not work.
            StampAt(surface, raster, x + 1 - hot_x, y + 1 - hot_y);
            error -= dx;
            if (error < 0)
                x++, error += dy;
        }
    // Takes in every stamp of this stroke: ends at 10 and 30 with a shape 8 wide make 28 columns.
    ZVRectangle changed = ZVRectangleMake(int16_t(left + 1 - hot_x), int16_t(top + 1 - hot_y),
                                          uint16_t(right - left + int32_t(raster.width)),
                                          uint16_t(bottom - top + int32_t(raster.height)));
    ZVGfxImageRelease(shape);
    ZVImagePaintThroughMask(surface, tool == kZVToolEraser || secondary);
    ZVImagePaintRedrawSurfaceRect(
        surface, ZVRectangleIntersect(changed, {0, 0, uint16_t(surface->surface->width), uint16_t(surface->surface->height)}));
}

bool ZVImagePaintScanFill(ZVImagePaintSurface *surface, int32_t x, int32_t y)
{
    ZVImageBitmap *bitmap = surface->surface;
    int32_t w = int32_t(bitmap->width), h = int32_t(bitmap->height);
    if (surface->mask.pixels == nullptr || x < 0 || y < 0 || x >= w || y >= h)
        return false;
    uint32_t seed = ZVImageBitmapGetPixel(bitmap, uint32_t(x), uint32_t(y));
    // The mask doubles as the record of visited pixels, which is what brings the fill to an end.
    // Coverage already there beforehand stops it like a border.
    auto open = [&](int32_t px, int32_t py) {
        return ZVImageBitmapRow(bitmap, uint32_t(py))[px] == seed && MaskRow(surface, uint32_t(py))[px] == 0;
    };
    // Seeds to look at, two words each; the block doubles when full.
    uint32_t capacity = 1024, count = 0;
    int32_t *stack = nullptr;
    if (!ZVMemoryAllocate(capacity * 2 * sizeof(int32_t), reinterpret_cast<void *&>(stack)))
        return false;
    bool complete = true;
    auto push = [&](int32_t px, int32_t py) {
        if (count == capacity)
        {
            void *grown = nullptr;
            // Twice the seeds at two words each makes capacity * 4 words. The limit keeps the
            // doubled capacity within 32 bits. When growth fails the seed is dropped and the fill
            // goes on with those stacked; the false result tells that the region may have gaps.
            if (capacity > (1u << 28) || !ZVMemoryReallocate(stack, size_t(capacity) * 4 * sizeof(int32_t), grown))
            {
                complete = false;
                return;
            }
            stack = static_cast<int32_t *>(grown);
            capacity *= 2;
        }
        stack[2 * count] = px, stack[2 * count + 1] = py;
        count++;
    };
    push(x, y);
    while (count > 0)
    {
        count--;
        int32_t sx = stack[2 * count], sy = stack[2 * count + 1];
        // Another span may have covered this seed since it was pushed.
        if (!open(sx, sy))
            continue;
        int32_t l = sx, r = sx;
        // The edge is tested before open, which would otherwise read outside the row.
        while (l > 0 && open(l - 1, sy))
            l--;
        while (r + 1 < w && open(r + 1, sy))
            r++;
        memset(MaskRow(surface, uint32_t(sy)) + l, 255, size_t(r - l + 1));
        // One seed for each run of open pixels above and below the span.
        for (int32_t ny : {sy - 1, sy + 1})
        {
            if (ny < 0 || ny >= h)
                continue;
            // A seed is pushed only where a run begins: under a span from 3 to 9 with open pixels
            // at 3-4 and 7-9, only 3 and 7 are pushed. A run that reaches further left than l
            // still needs just one seed, since the span is widened both ways when popped.
            for (int32_t nx = l; nx <= r; nx++)
                if (open(nx, ny) && (nx == l || !open(nx - 1, ny)))
                    push(nx, ny);
        }
    }
    ZVMemoryDeallocate(stack);
    return complete;
}
