// Bitmap utilities: making, copying and clearing bitmaps, the transparency scan, premultiplying,
// rectangle copies and the palette form with exact palette reduction. Pixel byte counts are
// computed in 64 bits after the size check, so no size read from a file can wrap them.
#include "graphics/image_bitmap.h"

#include <cstring>

#include "foundation/foundation.h"

// Makes, edits and converts bitmaps of 32-bit pixels with alpha in the top byte, and reduces them
// to a palette form of one byte a pixel and back. Two flags on the bitmap, has_transparency and
// has_partial_alpha, are shared state: premultiplying, raster views and the reduction in place go
// by them before looking at pixels. Writing single pixels or filling does not update them, so
// ZVImageBitmapCheckTransparency has to run when alpha may have changed. Functions that make a
// bitmap set their output only on success, and those taking an x_ bitmap use it up and null it
// only then. This size check refuses a zero side, which creation accepts.
bool ZVImageBitmapSizeIsAcceptable(uint32_t width, uint32_t height)
{
    return width != 0 && height != 0 && uint64_t(width) * height <= kZVImageBitmapMaximumPixels;
}

bool ZVImageBitmapCreate(uint32_t width, uint32_t height, ZVImageBitmap *&r_bitmap)
{
    // An empty bitmap still gets a pixel block, so pixels is never null.
    if (uint64_t(width) * height > kZVImageBitmapMaximumPixels)
        return false;
    ZVImageBitmap *bitmap;
    if (!ZVMemoryNew(bitmap))
        return false;
    if (!ZVMemoryAllocate(size_t(width) * height * 4, bitmap->pixels))
    {
        ZVMemoryDelete(bitmap);
        return false;
    }
    bitmap->width = width;
    bitmap->height = height;
    // Rows are packed without gaps, which ZVImageBitmapReduceExactInPlace requires before it works
    // in the bitmap's own block.
    bitmap->stride = width * 4;
    r_bitmap = bitmap;
    return true;
}

void ZVImageBitmapFree(ZVImageBitmap *bitmap)
{
    if (bitmap == nullptr)
        return;
    ZVMemoryDeallocate(bitmap->pixels);
    ZVMemoryDelete(bitmap);
}

// Copies row by row because the source may have a wider stride than the packed copy. The flags are
// carried over, which saves a scan.
bool ZVImageBitmapDuplicate(const ZVImageBitmap *bitmap, ZVImageBitmap *&r_copy)
{
    ZVImageBitmap *copy;
    if (bitmap == nullptr || !ZVImageBitmapCreate(bitmap->width, bitmap->height, copy))
        return false;
    for (uint32_t y = 0; y < bitmap->height; y++)
        memcpy(ZVImageBitmapRow(copy, y), ZVImageBitmapRow(bitmap, y), size_t(bitmap->width) * 4);
    copy->has_transparency = bitmap->has_transparency;
    copy->has_partial_alpha = bitmap->has_partial_alpha;
    r_copy = copy;
    return true;
}

void ZVImageBitmapClear(ZVImageBitmap *bitmap)
{
    for (uint32_t y = 0; y < bitmap->height; y++)
        memset(ZVImageBitmapRow(bitmap, y), 0, size_t(bitmap->width) * 4);
    // A zero pixel has alpha 0, so the flag is known without a scan.
    bitmap->has_transparency = true;
}

// The rectangle is not clipped, so the caller must keep it inside the bitmap. rect.x counts
// pixels, as the row pointer is to 32-bit words.
void ZVImageBitmapClearRect(ZVImageBitmap *bitmap, const ZVRectangle &rect)
{
    for (uint32_t y = uint32_t(rect.y); y < uint32_t(rect.y) + rect.height; y++)
        memset(ZVImageBitmapRow(bitmap, y) + rect.x, 0, size_t(rect.width) * 4);
    bitmap->has_transparency = true;
}

void ZVImageBitmapFill(ZVImageBitmap *bitmap, uint32_t pixel)
{
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        uint32_t *row = ZVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
            row[x] = pixel;
    }
}

// A null bitmap or a position outside it reads as 0, the same value as a fully transparent black
// pixel.
uint32_t ZVImageBitmapGetPixel(const ZVImageBitmap *bitmap, uint32_t x, uint32_t y)
{
    if (bitmap == nullptr || x >= bitmap->width || y >= bitmap->height)
        return 0;
    return ZVImageBitmapRow(bitmap, y)[x];
}

// Unlike ZVImageBitmapGetPixel this checks neither the bitmap nor the position; both must be
// valid.
void ZVImageBitmapSetPixel(ZVImageBitmap *bitmap, uint32_t x, uint32_t y, uint32_t pixel)
{
    ZVImageBitmapRow(bitmap, y)[x] = pixel;
}

bool ZVImageBitmapHasTransparency(const ZVImageBitmap *bitmap)
{
    return bitmap != nullptr && bitmap->has_transparency;
}

// r_partial is left unset for a null bitmap, so it may be read only when the caller knows the
// bitmap exists or has set it beforehand.
bool ZVImageBitmapGetTransparency(const ZVImageBitmap *bitmap, bool &r_partial)
{
    if (bitmap == nullptr)
        return false;
    r_partial = bitmap->has_partial_alpha;
    return bitmap->has_transparency;
}

// Recomputes both flags from the pixels. An alpha of 0 sets only has_transparency, and the scan
// goes on because a later pixel may still be partial. An opaque bitmap is read to its end.
void ZVImageBitmapCheckTransparency(ZVImageBitmap *bitmap)
{
    if (bitmap == nullptr)
        return;
    bitmap->has_transparency = false;
    bitmap->has_partial_alpha = false;
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        const uint32_t *row = ZVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
        {
            uint8_t alpha = ZVPixelGetAlpha(row[x]);
            if (alpha == 255)
                continue;
            bitmap->has_transparency = true;
            if (alpha != 0)
            {
                // Nothing more can change.
                bitmap->has_partial_alpha = true;
                return;
            }
        }
    }
}

// Each channel times alpha / 255, rounded: red and blue share one word, green has its own.
uint32_t ZVPixelPremultiply(uint32_t pixel)
{
    uint32_t a = pixel >> 24;
    if (a == 0)
        return 0;
    if (a == 255)
        return pixel;
    // Red and blue are multiplied together in one word. Each product plus 0x80 is at most 255 *
    // 254 + 128 = 64898, which fits its 16 bits, so blue never carries into red.
    uint32_t rb = (pixel & 0x00FF00FF) * a + 0x00800080;
    // Adding the high byte back before the shift divides by 255 with rounding instead of by 256.
    // For 0x80FF8040, red gives 255 * 128 + 128 = 32768, then (32768 + 128) >> 8 = 128; green
    // gives 64 and blue 32, so the result is 0x80804020.
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    uint32_t g = (pixel & 0x0000FF00) * a + 0x00008000;
    g = ((g + (g >> 8)) >> 8) & 0x0000FF00;
    return (a << 24) | rb | g;
}

static void PremultiplyRow(uint32_t *destination, const uint32_t *source, uint32_t count)
{
    for (uint32_t x = 0; x < count; x++)
        destination[x] = ZVPixelPremultiply(source[x]);
}

// Works in place, and nothing on the bitmap records that it was done. A second call darkens the
// colours again: 0x80FF0000 becomes 0x80800000 and then 0x80400000.
void ZVImageBitmapPremultiply(ZVImageBitmap *bitmap)
{
    if (!bitmap->has_transparency)
        return;
    for (uint32_t y = 0; y < bitmap->height; y++)
        PremultiplyRow(ZVImageBitmapRow(bitmap, y), ZVImageBitmapRow(bitmap, y), bitmap->width);
}

// Divides each channel by alpha, rounding down, so a round trip can lose a step: 64 at alpha 128
// premultiplies to 32 and comes back as 32 * 255 / 128 = 63. Alpha 0 gives 0, which also avoids
// dividing by zero.
static uint32_t Unpremultiply(uint32_t pixel, bool saturate)
{
    uint32_t a = pixel >> 24;
    if (a == 0)
        return 0;
    if (a == 255)
        return pixel;
    uint32_t result = a << 24;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        uint32_t c = (pixel >> shift) & 0xFF;
        // A channel above its alpha cannot come from premultiplying. It ends at 255 with or
        // without saturate, as the quotient is then at least 255 and is capped on the next line.
        uint32_t u = c > a && saturate ? 255 : c * 255 / a;
        result |= (u > 255 ? 255 : u) << shift;
    }
    return result;
}

static void UnpremultiplyBitmap(ZVImageBitmap *bitmap, bool saturate)
{
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        uint32_t *row = ZVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
            row[x] = Unpremultiply(row[x], saturate);
    }
}

void ZVImageBitmapUnpremultiply(ZVImageBitmap *bitmap)
{
    if (bitmap->has_transparency)
        UnpremultiplyBitmap(bitmap, false);
}

// Does not consult has_transparency, so it also converts pixels whose alpha the flag does not tell
// of.
void ZVImageBitmapUnpremultiplySaturated(ZVImageBitmap *bitmap) { UnpremultiplyBitmap(bitmap, true); }

// Restores the rule of premultiplied pixels that no channel exceeds alpha. At alpha 0x40 a channel
// of 0x50 becomes 0x40 and one of 0x30 stays; at alpha 0 the whole pixel becomes 0.
void ZVImageBitmapClampToAlpha(ZVImageBitmap *bitmap)
{
    if (!bitmap->has_transparency)
        return;
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        uint32_t *row = ZVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
        {
            uint32_t a = row[x] >> 24, result = a << 24;
            for (int shift = 0; shift <= 16; shift += 8)
            {
                uint32_t c = (row[x] >> shift) & 0xFF;
                result |= (c > a ? a : c) << shift;
            }
            row[x] = result;
        }
    }
}

// Replaces alpha by 255 where the mask bit is set and by 0 where it is clear, keeping the colour
// bits either way. The old alpha is lost.
void ZVImageBitmapApplyMask(ZVImageBitmap *bitmap, const uint8_t *mask, uint32_t mask_row_bytes)
{
    bool any_clear = false;
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        uint32_t *row = ZVImageBitmapRow(bitmap, y);
        const uint8_t *bits = mask + size_t(y) * mask_row_bytes;
        for (uint32_t x = 0; x < bitmap->width; x++)
        {
            // The leftmost pixel is the highest bit of a byte: x = 10 reads byte 1 with 0x80 >> 2
            // = 0x20.
            bool set = (bits[x >> 3] & (0x80 >> (x & 7))) != 0;
            row[x] = (row[x] & 0x00FFFFFF) | (set ? 0xFF000000 : 0);
            any_clear |= !set;
        }
    }
    // Alpha can now only be 0 or 255, so both flags are known exactly without another scan.
    bitmap->has_transparency = any_clear;
    bitmap->has_partial_alpha = false;
}

// The reverse of ZVImageBitmapApplyMask, with the same bit order. A bit is set only for alpha
// strictly above the threshold: 0 takes every pixel that is not fully transparent, 255 takes none.
void ZVImageBitmapMaskFromAlpha(const ZVImageBitmap *bitmap, uint8_t *mask, uint32_t mask_row_bytes, uint8_t threshold)
{
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        const uint32_t *row = ZVImageBitmapRow(bitmap, y);
        uint8_t *bits = mask + size_t(y) * mask_row_bytes;
        // Clears just the bytes that hold pixels, 2 for a width of 10. The bits are only ever set
        // below, so they must start at 0; padding up to mask_row_bytes is not touched.
        memset(bits, 0, (bitmap->width + 7) / 8);
        for (uint32_t x = 0; x < bitmap->width; x++)
            if (ZVPixelGetAlpha(row[x]) > threshold)
                bits[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
}

// A negative offset does not shorten the copy: source_x -3, destination_x 10 and width 20 copy
// source columns 0 to 19 to columns 10 to 29. ZVImageBitmapBlit treats the same input differently.
// Rows are copied with memcpy, so source and destination must not overlap.
void ZVImageBitmapCopyRect(const ZVImageBitmap *source, ZVImageBitmap *destination, int32_t source_x,
                           int32_t source_y, int32_t destination_x, int32_t destination_y, int32_t width,
                           int32_t height)
{
    // Each offset is raised to 0 on its own; the other side keeps its position.
    int64_t sx = source_x < 0 ? 0 : source_x, sy = source_y < 0 ? 0 : source_y;
    int64_t dx = destination_x < 0 ? 0 : destination_x, dy = destination_y < 0 ? 0 : destination_y;
    int64_t w = width, h = height;
    // An offset past the edge makes the remaining size zero or negative, which the test before the
    // copy turns into no copy at all. The 64-bit type lets the value go below zero.
    if (w > int64_t(source->width) - sx)
        w = int64_t(source->width) - sx;
    if (w > int64_t(destination->width) - dx)
        w = int64_t(destination->width) - dx;
    if (h > int64_t(source->height) - sy)
        h = int64_t(source->height) - sy;
    if (h > int64_t(destination->height) - dy)
        h = int64_t(destination->height) - dy;
    if (w >= 1 && h >= 1)
        for (int64_t y = 0; y < h; y++)
            memcpy(ZVImageBitmapRow(destination, uint32_t(dy + y)) + dx, ZVImageBitmapRow(source, uint32_t(sy + y)) + sx,
                   size_t(w) * 4);
    // Copied pixels can bring transparency in or cover the last of it, so the flags are
    // recomputed. When both sides are opaque the scan is skipped.
    if (source->has_transparency || destination->has_transparency)
        ZVImageBitmapCheckTransparency(destination);
}

bool ZVImageBitmapCopyOut(const ZVImageBitmap *bitmap, const ZVRectangle &rect, ZVImageBitmap *&r_copy)
{
    // The whole bitmap is duplicated with its flags, which needs no scan.
    if (rect.x == 0 && rect.y == 0 && rect.width == bitmap->width && rect.height == bitmap->height)
        return ZVImageBitmapDuplicate(bitmap, r_copy);
    ZVImageBitmap *copy;
    if (!ZVImageBitmapCreate(rect.width, rect.height, copy))
        return false;
    ZVImageBitmapCopyRect(bitmap, copy, rect.x, rect.y, 0, 0, rect.width, rect.height);
    if (bitmap->has_transparency)
        ZVImageBitmapCheckTransparency(copy);
    r_copy = copy;
    return true;
}

// The rectangle must lie inside the bitmap, as nothing is clipped. row_bytes is the step between
// the caller's rows and may be larger than the rectangle's width times 4.
void ZVImageBitmapPutRows(ZVImageBitmap *bitmap, const ZVRectangle &rect, const void *rows, uint32_t row_bytes)
{
    const uint8_t *source = static_cast<const uint8_t *>(rows);
    for (uint32_t y = 0; y < rect.height; y++)
        memcpy(ZVImageBitmapRow(bitmap, uint32_t(rect.y) + y) + rect.x, source + size_t(y) * row_bytes,
               size_t(rect.width) * 4);
    // The new rows may add or remove transparency, and the flags describe the whole bitmap, so all
    // of it is scanned.
    ZVImageBitmapCheckTransparency(bitmap);
}

// Nothing is clipped: the area must lie inside the bitmap and rows must have room for height steps
// of row_bytes.
void ZVImageBitmapGetRows(const ZVImageBitmap *bitmap, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                          void *rows, uint32_t row_bytes)
{
    uint8_t *destination = static_cast<uint8_t *>(rows);
    for (uint32_t r = 0; r < height; r++)
        memcpy(destination + size_t(r) * row_bytes, ZVImageBitmapRow(bitmap, y + r) + x, size_t(width) * 4);
}

void ZVImageBitmapGetRowsPremultiplied(const ZVImageBitmap *bitmap, uint32_t x, uint32_t y, uint32_t width,
                                       uint32_t height, uint32_t row_bytes, void *rows)
{
    // This return also keeps the subtractions below from wrapping, since x and y are then smaller
    // than the sides.
    if (x >= bitmap->width || y >= bitmap->height)
        return;
    if (width > bitmap->width - x)
        width = bitmap->width - x;
    if (height > bitmap->height - y)
        height = bitmap->height - y;
    uint8_t *destination = static_cast<uint8_t *>(rows);
    // Rows keep the caller's row_bytes step even when the width was cut, and the part of the
    // buffer beyond the clipped area is not written. The bitmap itself keeps its straight pixels.
    for (uint32_t r = 0; r < height; r++)
        PremultiplyRow(reinterpret_cast<uint32_t *>(destination + size_t(r) * row_bytes),
                       ZVImageBitmapRow(bitmap, y + r) + x, width);
}

// Keeps source and destination pixels paired when an edge is cut. With source x -3, destination x
// 10 and width 20, shift_x is 3, so source columns 0 to 16 go to destination columns 13 to 29.
void ZVImageBitmapBlit(const ZVImageBitmap *source, ZVImageBitmap *destination, const ZVRectangle &source_rect,
                       ZVPoint destination_point)
{
    int64_t sx = source_rect.x, sy = source_rect.y, dx = destination_point.x, dy = destination_point.y;
    int64_t w = source_rect.width, h = source_rect.height;
    // Clip the left and top edges of both sides together, then the right and bottom.
    int64_t shift_x = sx < 0 || dx < 0 ? -(sx < dx ? sx : dx) : 0;
    int64_t shift_y = sy < 0 || dy < 0 ? -(sy < dy ? sy : dy) : 0;
    // The shift is taken from the more negative of the two offsets, so both end at 0 or above. It
    // also comes off the size, which may turn negative and is caught before copying.
    sx += shift_x, dx += shift_x, w -= shift_x;
    sy += shift_y, dy += shift_y, h -= shift_y;
    if (w > int64_t(source->width) - sx)
        w = int64_t(source->width) - sx;
    if (w > int64_t(destination->width) - dx)
        w = int64_t(destination->width) - dx;
    if (h > int64_t(source->height) - sy)
        h = int64_t(source->height) - sy;
    if (h > int64_t(destination->height) - dy)
        h = int64_t(destination->height) - dy;
    if (w <= 0 || h <= 0)
        return;
    for (int64_t y = 0; y < h; y++)
        memmove(ZVImageBitmapRow(destination, uint32_t(dy + y)) + dx, ZVImageBitmapRow(source, uint32_t(sy + y)) + sx,
                size_t(w) * 4);
    if (source->has_transparency || destination->has_transparency)
        ZVImageBitmapCheckTransparency(destination);
}

// ---- Views for the graphics layer ----------------------------------------------------------------

ZVGfxRaster ZVImageBitmapToRaster(const ZVImageBitmap *bitmap, bool premultiplied)
{
    // A bitmap flagged opaque is always described as XRGB, whatever the premultiplied argument
    // says, because the two forms are equal at alpha 255. A wrong flag would therefore make the
    // graphics layer ignore alpha.
    ZVGfxRasterFormat format = !bitmap->has_transparency ? kZVGfxRasterFormatXRGB
                               : premultiplied           ? kZVGfxRasterFormatPremultipliedARGB
                                                         : kZVGfxRasterFormatUnpremultipliedARGB;
    // The raster points at the bitmap's own pixels, so it is usable only as long as they are.
    return ZVGfxRaster{format, bitmap->width, bitmap->height, bitmap->stride, bitmap->pixels};
}

// Makes r_bitmap a view of the raster's pixels, not a copy. Both flags follow the format without a
// scan, so for a format with alpha they mean that transparency is possible, not that it was found.
void ZVImageBitmapFromRaster(const ZVGfxRaster &raster, ZVImageBitmap &r_bitmap)
{
    r_bitmap.width = raster.width;
    r_bitmap.height = raster.height;
    r_bitmap.stride = raster.stride;
    r_bitmap.pixels = static_cast<uint32_t *>(raster.pixels);
    r_bitmap.has_transparency = r_bitmap.has_partial_alpha = raster.format != kZVGfxRasterFormatXRGB;
}

bool ZVImageBitmapToGfxImage(ZVImageBitmap *&x_bitmap, bool premultiplied, ZVGfxImage *&r_image)
{
    ZVGfxRaster raster = ZVImageBitmapToRaster(x_bitmap, premultiplied);
    // Straight pixels are premultiplied on their way in, in place as the layer adopts them: a
    // copy would hold the picture twice at once.
    if (!ZVGfxImageCreateWithRasterAndRelease(raster, r_image))
        return false;
    // The image has taken over the pixel block, so only the bitmap's struct is deleted.
    // ZVImageBitmapFree would release pixels the image still uses.
    ZVMemoryDelete(x_bitmap);
    x_bitmap = nullptr;
    return true;
}

bool ZVImageBitmapToGfxImageCopy(const ZVImageBitmap *bitmap, bool premultiplied, ZVGfxImage *&r_image)
{
    return ZVGfxImageCreateWithRaster(ZVImageBitmapToRaster(bitmap, premultiplied), r_image);
}

// ---- The palette form ---------------------------------------------------------------------------

bool ZVImageIndexedBitmapCreate(uint32_t width, uint32_t height, ZVImageIndexedBitmap *&r_indexed)
{
    if (uint64_t(width) * height > kZVImageBitmapMaximumPixels)
        return false;
    ZVImageIndexedBitmap *indexed;
    if (!ZVMemoryNew(indexed))
        return false;
    void *indexes = nullptr;
    bool made = ZVMemoryNew(size_t(width) * height, indexes);
    // The pointer is stored before the result is tested, so that ZVImageIndexedBitmapFree can
    // clean up from whichever step failed.
    indexed->pixels = static_cast<uint8_t *>(indexes);
    if (!made || !ZVMemoryNewArray(256, indexed->palette))
    {
        ZVImageIndexedBitmapFree(indexed);
        return false;
    }
    indexed->width = width;
    indexed->height = height;
    indexed->stride = width;
    // 256 stands for no transparent index. The colour count never goes above 256, so the test
    // index < count stays false, and no byte in the pixels can equal it.
    indexed->transparent_index = 256;
    r_indexed = indexed;
    return true;
}

void ZVImageIndexedBitmapFree(ZVImageIndexedBitmap *indexed)
{
    if (indexed == nullptr)
        return;
    ZVMemoryDeleteArray(indexed->palette);
    ZVMemoryDelete(indexed->pixels);
    ZVMemoryDelete(indexed);
}

bool ZVImageIndexedBitmapHasTransparentIndex(const ZVImageIndexedBitmap *indexed)
{
    return indexed->transparent_index < indexed->colour_count;
}

// Succeeds at once when there is such an entry, so repeated calls use up only one place. With 256
// colours already present there is no free index and it fails.
bool ZVImageIndexedBitmapAddTransparentIndex(ZVImageIndexedBitmap *indexed)
{
    if (ZVImageIndexedBitmapHasTransparentIndex(indexed))
        return true;
    if (indexed->colour_count >= 256)
        return false;
    indexed->transparent_index = indexed->colour_count;
    ZVColor &entry = indexed->palette[indexed->colour_count++];
    // The entry is white with alpha 0. It is found through transparent_index and never through its
    // colour, so an opaque white pixel still gets an entry of its own.
    entry.pixel = 0x00FFFFFF;
    entry.red = entry.green = entry.blue = 0xFFFF;
    entry.flags = 0;
    return true;
}

void ZVColorFromPixel(uint32_t pixel, ZVColor &r_color)
{
    r_color.pixel = pixel;
    // Times 257 repeats the byte in both halves of the 16-bit value: 0x80 becomes 0x8080 and 255
    // becomes 65535. Shifting right by 8 gives the byte back exactly.
    r_color.red = uint16_t(ZVPixelGetRed(pixel) * 257);
    r_color.green = uint16_t(ZVPixelGetGreen(pixel) * 257);
    r_color.blue = uint16_t(ZVPixelGetBlue(pixel) * 257);
    r_color.flags = 0;
}

namespace
{
// Chains take care of pixels that share a bucket, so this number affects only how long a search
// takes, not the indexes given out.
constexpr uint32_t kReduceBuckets = 719;

struct ReduceNode
{
    ReduceNode *next;
    uint32_t pixel;
    uint16_t index;
};

// Nodes come from one block: at most 256 distinct colours can ever be stored.
struct ReduceTable
{
    // ReduceInto sets neither the buckets nor used before reading them, so the table must start
    // zeroed and serves one reduction only.
    ReduceNode *buckets[kReduceBuckets];
    ReduceNode nodes[256];
    uint32_t used;
};

// Writes the index of each pixel at out, in rows of the indexed bitmap's stride, and counts the
// pixels indexed; with opaque, any pixel not opaque fails. Each index is written after its pixel
// is read, and the pixel that fails is not written.
bool ReduceInto(const ZVImageBitmap *bitmap, ZVImageIndexedBitmap *indexed, ReduceTable &table, uint8_t *out,
                bool opaque, size_t &r_indexed)
{
    // The count advances with each finished pixel, transparent ones included. On failure it is
    // therefore the position of the pixel that stopped the reduction, which the in-place caller
    // uses to undo its work.
    r_indexed = 0;
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        const uint32_t *row = ZVImageBitmapRow(bitmap, y);
        uint8_t *indexes = out + size_t(y) * indexed->stride;
        for (uint32_t x = 0; x < bitmap->width; x++, r_indexed++)
        {
            uint32_t pixel = row[x];
            uint8_t alpha = ZVPixelGetAlpha(pixel);
            if (alpha == 0 && opaque)
                return false;
            if (alpha == 0)
            {
                // All fully transparent pixels share one index, whatever colour bits they carry.
                if (!ZVImageIndexedBitmapAddTransparentIndex(indexed))
                    return false;
                indexes[x] = uint8_t(indexed->transparent_index);
                continue;
            }
            // A palette entry here is either opaque or the transparent one, so a partial alpha has
            // no exact form.
            if (alpha != 255)
                return false;
            // The reference lets a new node be linked in at the head of the chain by assigning to
            // bucket below.
            ReduceNode *&bucket = table.buckets[pixel % kReduceBuckets];
            ReduceNode *node = bucket;
            while (node != nullptr && node->pixel != pixel)
                node = node->next;
            if (node == nullptr)
            {
                // The count includes the transparent entry, so a bitmap with transparent pixels
                // has room for 255 opaque colours. The same test keeps used within the 256 nodes,
                // because each node adds a palette entry.
                if (indexed->colour_count >= 256)
                    return false;
                node = &table.nodes[table.used++];
                node->pixel = pixel;
                node->index = uint16_t(indexed->colour_count);
                node->next = bucket;
                bucket = node;
                ZVColorFromPixel(pixel, indexed->palette[indexed->colour_count++]);
            }
            indexes[x] = uint8_t(node->index);
        }
    }
    return true;
}
} // namespace

// Fails without changing the bitmap when it has a partial alpha or needs more than 256 entries.
// Indexes are given in the order in which colours first appear, row by row.
bool ZVImageBitmapReduceExact(const ZVImageBitmap *bitmap, ZVImageIndexedBitmap *&r_indexed)
{
    ZVImageIndexedBitmap *indexed;
    if (!ZVImageIndexedBitmapCreate(bitmap->width, bitmap->height, indexed))
        return false;
    ReduceTable *table;
    if (!ZVMemoryNew(table))
    {
        ZVImageIndexedBitmapFree(indexed);
        return false;
    }
    size_t indexed_count;
    bool reduced = ReduceInto(bitmap, indexed, *table, indexed->pixels, false, indexed_count);
    ZVMemoryDelete(table);
    uint32_t room = 256;
    // Cuts the palette from 256 entries down to those in use.
    if (!reduced || !ZVMemoryResizeArray(indexed->colour_count, indexed->palette, room))
    {
        ZVImageIndexedBitmapFree(indexed);
        return false;
    }
    r_indexed = indexed;
    return true;
}

namespace
{
// The copying reduction, the bitmap used up when it succeeds.
bool ReduceAndFree(ZVImageBitmap *&x_bitmap, ZVImageIndexedBitmap *&r_indexed)
{
    if (!ZVImageBitmapReduceExact(x_bitmap, r_indexed))
        return false;
    ZVImageBitmapFree(x_bitmap);
    x_bitmap = nullptr;
    return true;
}
} // namespace

bool ZVImageBitmapReduceExactInPlace(ZVImageBitmap *&x_bitmap, ZVImageIndexedBitmap *&r_indexed)
{
    ZVImageBitmap *bitmap = x_bitmap;
    size_t count = size_t(bitmap->width) * bitmap->height;
    // Rows without gaps put index p at byte p, at or before pixel p's own bytes. Transparent
    // pixels go the copying way, as the colour of one cannot be put back from its index.
    if (bitmap->has_transparency || bitmap->stride != bitmap->width * 4)
        return ReduceAndFree(x_bitmap, r_indexed);
    ZVImageIndexedBitmap *indexed;
    ReduceTable *table;
    if (!ZVMemoryNew(indexed))
        return false;
    // indexed->pixels stays unset until the end, so freeing indexed on a failure leaves the
    // bitmap's block alone.
    if (!ZVMemoryNewArray(256, indexed->palette) || !ZVMemoryNew(table))
    {
        ZVImageIndexedBitmapFree(indexed);
        return false;
    }
    indexed->width = bitmap->width;
    indexed->height = bitmap->height;
    indexed->stride = bitmap->width;
    indexed->transparent_index = 256;
    // The same memory is read as pixels and written as indexes. Byte 5, the index of pixel 5,
    // falls inside the word of pixel 1, which has been read by then.
    uint8_t *block = reinterpret_cast<uint8_t *>(bitmap->pixels);
    size_t written;
    bool reduced = ReduceInto(bitmap, indexed, *table, block, true, written);
    ZVMemoryDelete(table);
    uint32_t room = 256;
    uint8_t *indexes = nullptr;
    // The palette is trimmed first: if the block then cannot be reallocated, the palette still
    // holds every entry in use, and the loop below needs them to restore the pixels.
    if (reduced && ZVMemoryResizeArray(indexed->colour_count, indexed->palette, room) &&
        ZVMemoryReallocate(block, count, indexes))
    {
        indexed->pixels = indexes;
        // The block now belongs to the indexed bitmap. Clearing the pointer makes
        // ZVImageBitmapFree release only the rest.
        bitmap->pixels = nullptr;
        ZVImageBitmapFree(bitmap);
        x_bitmap = nullptr;
        r_indexed = indexed;
        return true;
    }
    // The pixels indexed are put back from the last: pixel p's word covers only the indexes of
    // pixels from 4p on, which are back already.
    for (size_t p = written; p-- > 0;)
        bitmap->pixels[p] = indexed->palette[block[p]].pixel;
    ZVImageIndexedBitmapFree(indexed);
    // A transparent pixel the flag did not tell of stopped it.
    if (!reduced && written < count && ZVPixelGetAlpha(bitmap->pixels[written]) == 0)
        return ReduceAndFree(x_bitmap, r_indexed);
    // The pixels are restored and x_bitmap still belongs to the caller, who can go on with the
    // full-colour form.
    return false;
}

bool ZVImageIndexedBitmapToBitmap(const ZVImageIndexedBitmap *indexed, ZVImageBitmap *&r_bitmap)
{
    // The local table has 256 entries, so a larger count would write past it.
    if (indexed->colour_count > 256)
        return false;
    uint32_t table[256];
    for (uint32_t i = 0; i < indexed->colour_count; i++)
    {
        const ZVColor &c = indexed->palette[i];
        table[i] = ZVPixelCompose(0xFF, uint8_t(c.red >> 8), uint8_t(c.green >> 8), uint8_t(c.blue >> 8));
    }
    // Transparent pixels become plain 0, not the white with alpha 0 kept in the palette.
    if (indexed->transparent_index < indexed->colour_count)
        table[indexed->transparent_index] = 0;
    ZVImageBitmap *bitmap;
    if (!ZVImageBitmapCreate(indexed->width, indexed->height, bitmap))
        return false;
    for (uint32_t y = 0; y < indexed->height; y++)
    {
        const uint8_t *indexes = indexed->pixels + size_t(y) * indexed->stride;
        uint32_t *row = ZVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < indexed->width; x++)
        {
            // An index past the palette has no colour: the data is refused, not read past.
            if (indexes[x] >= indexed->colour_count)
            {
                ZVImageBitmapFree(bitmap);
                return false;
            }
            if (indexes[x] == indexed->transparent_index)
                bitmap->has_transparency = true;
            row[x] = table[indexes[x]];
        }
    }
    r_bitmap = bitmap;
    return true;
}
