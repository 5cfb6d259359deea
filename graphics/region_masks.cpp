// Conversions between 1-bit masks, 8-bit alpha and 32-bit premultiplied pixels (alpha in the top
// byte) for shaped windows and image masks. Masks run most significant bit first.
#include "graphics/region.h"

#include <algorithm>
#include <cstring>

#include "graphics/pixel/pixel.h"

namespace
{
// Strides count bytes, not elements, so the offset is added to a byte pointer before the cast.
// Widening y to size_t first keeps y * stride from wrapping at 32 bits in a large bitmap.
template <typename T> T *RowAt(void *base, uint32_t stride, uint32_t y)
{
    return reinterpret_cast<T *>(static_cast<uint8_t *>(base) + size_t(y) * stride);
}
template <typename T> const T *RowAt(const void *base, uint32_t stride, uint32_t y)
{
    return reinterpret_cast<const T *>(static_cast<const uint8_t *>(base) + size_t(y) * stride);
}
} // namespace

void ZVMaskExpandToPixels(uint32_t *pixels, uint32_t pixel_stride, const uint8_t *mask, uint32_t mask_stride,
                          uint32_t bit_offset, uint32_t width, uint32_t height)
{
    for (uint32_t y = 0; y < height; y++)
    {
        uint32_t *pixel = RowAt<uint32_t>(pixels, pixel_stride, y);
        // The offset splits into whole bytes and bits left over: with bit_offset 11, reading
        // starts one byte in, and the first bit tested is 0x80 >> 3 = 0x10. Every row starts at
        // the same offset.
        const uint8_t *byte = RowAt<uint8_t>(mask, mask_stride, y) + bit_offset / 8;
        uint32_t bit = 0x80u >> (bit_offset % 8);
        uint8_t bits = *byte;
        for (uint32_t x = 0; x < width; x++)
        {
            pixel[x] = (bits & bit) != 0 ? pixel[x] | 0xFF000000u : 0;
            bit >>= 1;
            // The next byte is read only when another pixel of the row needs it.
            if (bit == 0 && x + 1 < width)
            {
                bits = *++byte;
                bit = 0x80;
            }
        }
    }
}

void ZVMaskFromAlpha(const uint32_t *pixels, uint32_t pixel_stride, uint8_t *mask, uint32_t mask_stride,
                     uint32_t width, uint32_t height, uint8_t threshold)
{
    for (uint32_t y = 0; y < height; y++)
    {
        const uint32_t *pixel = RowAt<uint32_t>(pixels, pixel_stride, y);
        uint8_t *byte = RowAt<uint8_t>(mask, mask_stride, y);
        uint8_t bits = 0;
        for (uint32_t x = 0; x < width; x++)
        {
            // The comparison is strict: threshold 0 sets a bit for any pixel that is not fully
            // transparent, and threshold 255 leaves the whole mask clear.
            if ((pixel[x] >> 24) > threshold)
                bits |= uint8_t(0x80u >> (x % 8));
            if (x % 8 == 7)
            {
                *byte++ = bits;
                bits = 0;
            }
        }
        // A last partial byte is written with its unused low bits zero. A row of 10 pixels gives
        // one full byte, then a second holding pixels 8 and 9 in its top two bits.
        if (width % 8 != 0)
            *byte = bits;
    }
}

void ZVAlphaFromPixels(const uint32_t *pixels, uint32_t pixel_stride, uint8_t *alpha, uint32_t alpha_stride,
                       uint32_t width, uint32_t height)
{
    for (uint32_t y = 0; y < height; y++)
    {
        const uint32_t *pixel = RowAt<uint32_t>(pixels, pixel_stride, y);
        uint8_t *out = RowAt<uint8_t>(alpha, alpha_stride, y);
        for (uint32_t x = 0; x < width; x++)
            out[x] = uint8_t(pixel[x] >> 24);
    }
}

void ZVRasterClearRect(ZVGfxRaster &raster, const ZVGfxIntegerRectangle &rect)
{
    // The edges are worked out in 64 bits, so x + width cannot overflow for a rectangle near the
    // 32-bit limits. A negative width or height counts as zero, which leaves nothing to clear.
    int64_t left = std::max<int64_t>(rect.x, 0), top = std::max<int64_t>(rect.y, 0);
    int64_t right = std::min<int64_t>(int64_t(rect.x) + std::max(rect.width, 0), raster.width);
    int64_t bottom = std::min<int64_t>(int64_t(rect.y) + std::max(rect.height, 0), raster.height);
    if (left >= right || top >= bottom || raster.pixels == nullptr)
        return;
    uint32_t bytes_per_pixel = raster.format == kZVGfxRasterFormatA8 ? 1 : 4;
    for (int64_t y = top; y < bottom; y++)
        memset(RowAt<uint8_t>(raster.pixels, raster.stride, uint32_t(y)) + left * bytes_per_pixel, 0,
               size_t(right - left) * bytes_per_pixel);
}

void ZVRasterApplyMask(ZVGfxRaster &x_raster, const ZVGfxRaster &mask, int32_t origin_x, int32_t origin_y)
{
    int64_t left = std::max<int64_t>(origin_x, 0), top = std::max<int64_t>(origin_y, 0);
    int64_t right = std::min<int64_t>(int64_t(origin_x) + mask.width, x_raster.width);
    int64_t bottom = std::min<int64_t>(int64_t(origin_y) + mask.height, x_raster.height);
    int32_t width = int32_t(x_raster.width), height = int32_t(x_raster.height);
    // With no overlap, every pixel lies outside the mask, so the whole raster is cleared.
    if (left >= right || top >= bottom)
        ZVRasterClearRect(x_raster, ZVGfxIntegerRectangle{0, 0, width, height});
    else
    {
        int32_t l = int32_t(left), t = int32_t(top), r = int32_t(right), b = int32_t(bottom);
        // Four bands surround the overlap without covering it: full-width rows above and below,
        // then the left and right parts of the rows between. For a 10 by 10 raster and a 4 by 4
        // mask at (3, 2), they are rows 0-1, rows 6-9, and columns 0-2 and 7-9 of rows 2-5.
        ZVRasterClearRect(x_raster, ZVGfxIntegerRectangle{0, 0, width, t});
        ZVRasterClearRect(x_raster, ZVGfxIntegerRectangle{0, b, width, height - b});
        ZVRasterClearRect(x_raster, ZVGfxIntegerRectangle{0, t, l, b - t});
        ZVRasterClearRect(x_raster, ZVGfxIntegerRectangle{r, t, width - r, b - t});
        for (int32_t y = t; y < b; y++)
        {
            uint32_t *pixel = RowAt<uint32_t>(x_raster.pixels, x_raster.stride, uint32_t(y));
            const uint8_t *m = RowAt<uint8_t>(mask.pixels, mask.stride, uint32_t(y - origin_y));
            for (int32_t x = l; x < r; x++)
            {
                uint32_t a = m[x - origin_x];
                // Red and blue are scaled together in 16-bit lanes; 255 * 255 = 65025 still fits a
                // lane, so blue cannot carry into red. The pixel's old alpha is dropped and the
                // mask value takes its place: 0x00FF8000 under mask 128 becomes 0x80804000.
                uint32_t rb = ZVPixelPairDiv255((pixel[x] & 0x00FF00FF) * a);
                uint32_t g = ZVPixelPairDiv255(((pixel[x] >> 8) & 0xFF) * a);
                pixel[x] = (a << 24) | rb | (g << 8);
            }
        }
    }
    // The format changes last because ZVRasterClearRect reads it to choose the bytes per pixel.
    x_raster.format = kZVGfxRasterFormatPremultipliedARGB;
}
