// Drawing helpers several display parts share: offscreen rendering with the alpha channel
// reconstructed from two renderings (over black and over white), enhanced and placeable
// metafiles played onto Cairo, arcs and pies, the image forms the clipboard and drag and drop
// hand out (packed device-independent bitmaps), the window shape taken from an image, and the
// colour-space matrix arithmetic behind calibrated colour transforms.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/types.h"
#include "script/exec_value.h"

struct ZVImageBitmap;
typedef struct _cairo cairo_t;

// A painter draws into a Cairo context of the given size.
typedef void (*ZVOffscreenPainter)(cairo_t *cr, void *context);

// Renders the painter over black and over white and rebuilds each pixel's alpha from the
// difference: alpha = 255 - (white - black) on the red channel, the colour from the rendering
// over black (premultiplied). The flags say whether any pixel differs and whether any alpha is
// partial. False when a surface or the bitmap cannot be made.
bool ZVRenderOffscreenWithAlpha(uint32_t width, uint32_t height, ZVOffscreenPainter painter, void *context,
                                ZVImageBitmap *&r_bitmap);

// Plays a placeable Windows metafile (key D7 CD C6 9A) or an enhanced metafile (" EMF" at byte
// 40) into the rectangle; other data is ignored. With a mask context the records are played
// again in white onto it. False when the data is of neither kind or cannot be read.
bool ZVMetafilePlay(cairo_t *cr, cairo_t *mask, const uint8_t *data, uint32_t size, const ZVRectangle &rect);
// The picture size of a placeable metafile in HIMETRIC at 96 pixels an inch: ((inch + extent
// × 72 - 1) / inch) × 2540 / 96 for each axis.
bool ZVMetafilePlaceableExtent(const uint8_t *data, uint32_t size, int32_t &r_x_extent, int32_t &r_y_extent);

// An arc or pie in the rectangle from the start angle to the end angle (degrees,
// counter-clockwise): nothing when they are equal, the whole ellipse when they are 360 apart.
void ZVGDIArc(cairo_t *cr, cairo_t *mask, bool filled, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t start_angle, int32_t end_angle);

// A font handle's point size from its logical height at a 256-point reference.
int32_t ZVFontHandleSize(int32_t point_size, int32_t logical_height);

// The clipboard and drag image forms, as bytes: a 24-bit bottom-up packed DIB composed over white,
// a version 5 packed DIB with alpha, and the drag image (version 4 header, top-down).
bool ZVImageToPackedDIB24(const ZVImageBitmap *bitmap, std::vector<uint8_t> &r_data);
bool ZVImageToPackedDIBV5(const ZVImageBitmap *bitmap, std::vector<uint8_t> &r_data);
bool ZVImageToDragDIB(const ZVImageBitmap *bitmap, std::vector<uint8_t> &r_data);

// The shape of a window from an image: its alpha bytes with partial alpha, else (with
// transparency) a region of its opaque pixels as rectangles; none without transparency.
struct ZVWindowShape
{
    uint32_t width, height;
    uint32_t flags; // bit 0: the shape is a region
    uint32_t stride;
    std::vector<uint8_t> alpha;
    std::vector<ZVRectangle> region;
};
bool ZVImageToWindowShape(const ZVImageBitmap *bitmap, ZVWindowShape &r_shape);

// ---- Colour-space arithmetic ------------------------------------------------------------------------

struct ZVVec3
{
    float x, y, z;
};
struct ZVMat3
{
    float m[9]; // row by row
};
ZVVec3 ZVVec3Scale(const ZVVec3 &v, float factor);
// From nine values given column by column.
ZVMat3 ZVMat3Make(const float columns[9]);
bool ZVMat3Invert(const ZVMat3 &m, ZVMat3 &r_inverse);
ZVVec3 ZVMat3Apply(const ZVMat3 &m, const ZVVec3 &v);
ZVVec3 ZVChromaticityToXYZ(float x, float y);
// The matrix from linear RGB to XYZ for the white point and primaries, and the white point's XYZ.
bool ZVColorSpaceMatrix(float white_x, float white_y, float red_x, float red_y, float green_x, float green_y,
                        float blue_x, float blue_y, ZVVec3 &r_white, ZVMat3 &r_matrix);
