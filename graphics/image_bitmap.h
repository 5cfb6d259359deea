// The engine's one in-memory pixel image: 32-bit 0xAARRGGBB words with straight alpha, row after
// row from the top, and the palette form the palette encoders write. Decoders make bitmaps,
// encoders, transforms and the paint tools read and edit them.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "graphics/gfx/gfx.h"
#include "script/exec_value.h"

struct ZVImageBitmap
{
    uint32_t width;
    uint32_t height;
    uint32_t stride; // bytes per row; width * 4 for bitmaps made here
    uint32_t *pixels;
    uint8_t has_transparency;  // some alpha may be below 255
    uint8_t has_partial_alpha; // some alpha is from 1 to 254
};

struct ZVImageIndexedBitmap
{
    uint32_t width;
    uint32_t height;
    uint32_t stride; // equal to width
    uint8_t *pixels;
    uint32_t colour_count;      // 0 to 256
    uint32_t transparent_index; // 256 for none
    ZVColor *palette;
};

// Bitmaps are refused beyond this many pixels (2^27, about 11585 x 11585, half a gibibyte of
// pixel words: more than any camera picture), so a size read from outside can never make a huge
// allocation or an overflowing byte count, and a decode with its working copies stays small
// enough to succeed.
constexpr uint64_t kZVImageBitmapMaximumPixels = uint64_t(1) << 27;

inline uint32_t ZVPixelCompose(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
inline uint8_t ZVPixelGetAlpha(uint32_t pixel) { return uint8_t(pixel >> 24); }
inline uint8_t ZVPixelGetRed(uint32_t pixel) { return uint8_t(pixel >> 16); }
inline uint8_t ZVPixelGetGreen(uint32_t pixel) { return uint8_t(pixel >> 8); }
inline uint8_t ZVPixelGetBlue(uint32_t pixel) { return uint8_t(pixel); }

// The row of a bitmap at y.
inline uint32_t *ZVImageBitmapRow(const ZVImageBitmap *bitmap, uint32_t y)
{
    return reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(bitmap->pixels) + size_t(y) * bitmap->stride);
}

// True when width x height pixels can be held: both non-zero and the count within the maximum.
bool ZVImageBitmapSizeIsAcceptable(uint32_t width, uint32_t height);

// Pixels are not cleared; both flags false.
bool ZVImageBitmapCreate(uint32_t width, uint32_t height, ZVImageBitmap *&r_bitmap);
void ZVImageBitmapFree(ZVImageBitmap *bitmap);
bool ZVImageBitmapDuplicate(const ZVImageBitmap *bitmap, ZVImageBitmap *&r_copy);
void ZVImageBitmapClear(ZVImageBitmap *bitmap);
// The rectangle must lie inside the bitmap.
void ZVImageBitmapClearRect(ZVImageBitmap *bitmap, const ZVRectangle &rect);
void ZVImageBitmapFill(ZVImageBitmap *bitmap, uint32_t pixel);
uint32_t ZVImageBitmapGetPixel(const ZVImageBitmap *bitmap, uint32_t x, uint32_t y);
void ZVImageBitmapSetPixel(ZVImageBitmap *bitmap, uint32_t x, uint32_t y, uint32_t pixel);
bool ZVImageBitmapHasTransparency(const ZVImageBitmap *bitmap);
bool ZVImageBitmapGetTransparency(const ZVImageBitmap *bitmap, bool &r_partial);
void ZVImageBitmapCheckTransparency(ZVImageBitmap *bitmap);

uint32_t ZVPixelPremultiply(uint32_t pixel);
void ZVImageBitmapPremultiply(ZVImageBitmap *bitmap);
void ZVImageBitmapUnpremultiply(ZVImageBitmap *bitmap);
void ZVImageBitmapUnpremultiplySaturated(ZVImageBitmap *bitmap);
void ZVImageBitmapClampToAlpha(ZVImageBitmap *bitmap);

// Mask rows of 1 bit per pixel, most significant bit first.
void ZVImageBitmapApplyMask(ZVImageBitmap *bitmap, const uint8_t *mask, uint32_t mask_row_bytes);
// Bits set where alpha > threshold; the padding bits of each row's last byte are clear.
void ZVImageBitmapMaskFromAlpha(const ZVImageBitmap *bitmap, uint8_t *mask, uint32_t mask_row_bytes, uint8_t threshold);

void ZVImageBitmapCopyRect(const ZVImageBitmap *source, ZVImageBitmap *destination, int32_t source_x,
                           int32_t source_y, int32_t destination_x, int32_t destination_y, int32_t width,
                           int32_t height);
bool ZVImageBitmapCopyOut(const ZVImageBitmap *bitmap, const ZVRectangle &rect, ZVImageBitmap *&r_copy);
// The rectangles must lie inside the bitmap.
void ZVImageBitmapPutRows(ZVImageBitmap *bitmap, const ZVRectangle &rect, const void *rows, uint32_t row_bytes);
void ZVImageBitmapGetRows(const ZVImageBitmap *bitmap, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                          void *rows, uint32_t row_bytes);
void ZVImageBitmapGetRowsPremultiplied(const ZVImageBitmap *bitmap, uint32_t x, uint32_t y, uint32_t width,
                                       uint32_t height, uint32_t row_bytes, void *rows);
void ZVImageBitmapBlit(const ZVImageBitmap *source, ZVImageBitmap *destination, const ZVRectangle &source_rect,
                       ZVPoint destination_point);

// A view of the pixels for the graphics layer, sharing them: opaque without transparency, else
// premultiplied or straight as the caller says the pixels are.
ZVGfxRaster ZVImageBitmapToRaster(const ZVImageBitmap *bitmap, bool premultiplied);
// The record over a raster's pixels (not owned); both flags set unless the raster is opaque.
void ZVImageBitmapFromRaster(const ZVGfxRaster &raster, ZVImageBitmap &r_bitmap);
// The image takes the pixels; on success the record is freed and the reference cleared, on
// failure the bitmap is left to the caller (straight pixels may have been premultiplied).
bool ZVImageBitmapToGfxImage(ZVImageBitmap *&x_bitmap, bool premultiplied, ZVGfxImage *&r_image);
bool ZVImageBitmapToGfxImageCopy(const ZVImageBitmap *bitmap, bool premultiplied, ZVGfxImage *&r_image);

// Indexes zeroed, no colours, no transparent index, room for 256 palette entries.
bool ZVImageIndexedBitmapCreate(uint32_t width, uint32_t height, ZVImageIndexedBitmap *&r_indexed);
void ZVImageIndexedBitmapFree(ZVImageIndexedBitmap *indexed);
bool ZVImageIndexedBitmapHasTransparentIndex(const ZVImageIndexedBitmap *indexed);
// Appends the transparent entry (white, alpha 0) unless there is one; false when the palette is full.
bool ZVImageIndexedBitmapAddTransparentIndex(ZVImageIndexedBitmap *indexed);
// The palette entry of an opaque pixel.
void ZVColorFromPixel(uint32_t pixel, ZVColor &r_color);

// A palette of the colours in first-seen order; fails on partial alpha or a 257th entry.
bool ZVImageBitmapReduceExact(const ZVImageBitmap *bitmap, ZVImageIndexedBitmap *&r_indexed);
// The same over the bitmap's own pixel block (one of the memory functions): on success the
// bitmap is used up (null) and its block holds the indexes; on failure it is as it was.
bool ZVImageBitmapReduceExactInPlace(ZVImageBitmap *&x_bitmap, ZVImageIndexedBitmap *&r_indexed);
// Fails when an index is not below the colour count.
bool ZVImageIndexedBitmapToBitmap(const ZVImageIndexedBitmap *indexed, ZVImageBitmap *&r_bitmap);
