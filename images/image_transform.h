// Pixel operations on bitmaps: scaled copies in three qualities, flips, rotation by any angle,
// alpha flattening and constant alpha, conversion to a palette form for export, PNG encoding
// into a data value, and the image data record's create, free and copy.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "display/image_display.h"
#include "script/exec_value.h"

struct ZVImageBitmap;
struct ZVImageIndexedBitmap;

enum : uint32_t
{
    kZVImageScaleNearest = 0,
    kZVImageScaleBilinear = 1,
    kZVImageScaleSpline = 2,
    kZVImageScaleNearestCursor = 3,
};

bool ZVImageBitmapScale(const ZVImageBitmap *source, uint32_t width, uint32_t height, uint32_t quality,
                        ZVImageBitmap *&r_bitmap);
bool ZVImageBitmapScaleSpline(const ZVImageBitmap *source, uint32_t width, uint32_t height, ZVImageBitmap *&r_bitmap);
// Resamples n channel bytes (spaced `step` bytes apart) into m; the separable spline's one pass.
bool ZVResampleChannel(const uint8_t *source, uint32_t n, uint32_t source_step, uint8_t *destination, uint32_t m,
                       uint32_t destination_step);

void ZVImageBitmapFlip(ZVImageBitmap *bitmap, bool horizontal, bool vertical);
bool ZVImageBitmapCopyFlipped(const ZVImageBitmap *bitmap, ZVImageBitmap *&r_copy);
bool ZVImageBitmapCopyMirrored(const ZVImageBitmap *bitmap, ZVImageBitmap *&r_copy);

// The bounding size of a w x h rectangle turned by the angle.
void ZVImageRotatedSize(uint32_t width, uint32_t height, int32_t angle, int32_t &r_width, int32_t &r_height);
// Angles in degrees, 0 to 359, counter-clockwise on screen.
bool ZVImageBitmapRotate(const ZVImageBitmap *bitmap, int32_t angle, bool filtered, uint32_t fill,
                         ZVImageBitmap *&r_bitmap);
bool ZVImageBitmapRotateNearest(const ZVImageBitmap *bitmap, int32_t angle, uint32_t fill, ZVImageBitmap *&r_bitmap);
bool ZVImageBitmapRotateFiltered(const ZVImageBitmap *bitmap, int32_t angle, uint32_t fill, ZVImageBitmap *&r_bitmap);

void ZVImageBitmapFlattenAlpha(ZVImageBitmap *bitmap, bool keep_mask);
void ZVImageBitmapSetAlpha(ZVImageBitmap *bitmap, uint8_t alpha);

enum : uint32_t
{
    kZVPaletteWebSafe = 1,
    kZVPaletteOptimal = 2,
    kZVPaletteCustom = 3,
};

struct ZVImagePaletteRequest
{
    uint32_t kind;
    const ZVColor *colours; // for a custom palette
    uint32_t count;
};

bool ZVImageBitmapToIndexed(const ZVImageBitmap *bitmap, const ZVImagePaletteRequest &request, bool dither,
                            bool keep_mask, ZVImageIndexedBitmap *&r_indexed);
bool ZVImageBitmapEncodePNG(const ZVImageBitmap *bitmap, ZVDataRef &r_data);
bool ZVImageApplyColorTransform(ZVColorTransformRef transform, ZVImageBitmap *bitmap);
