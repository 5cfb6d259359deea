// Shapes of objects, the intersection test with an alpha threshold (the intersect function) and
// snapshots of objects into image bitmaps. An object that has no pixel mask of its own is drawn
// into one through its own drawalone operation (objects/object.h).
#pragma once

#include <cstdint>

#include "graphics/gfx/gfx.h"
#include "graphics/image_bitmap.h"
#include "objects/object.h"
#include "objects/object_appearance.h"

// ---- Rectangles ---------------------------------------------------------------------------------

ZVGfxRectangle ZVRectangleToFloat(const ZVRectangle &rect);
// Left and top round up, right and bottom down.
ZVRectangle ZVRectangleFromFloat(const ZVGfxRectangle &rect);
ZVGfxRectangle ZVRectangleScale(const ZVGfxRectangle &rect, float sx, float sy);
float ZVFloor(float value);
float ZVCeil(float value);

// ---- Shapes -------------------------------------------------------------------------------------

ZVRectangle ZVObjectShapeBounds(const ZVObjectShape &shape);
// Bit i (most significant first) is set when the alpha of the pixel at column
// floor(start + i * step) of the row reaches the threshold; count samples, a partial last byte
// has its low bits clear. Columns outside the mask count as clear.
void ZVMaskRowToBits(const ZVImageBitmap *mask, uint32_t threshold, uint32_t row, float start, float step,
                     uint32_t count, uint8_t *r_bits);

struct ZVObjectMask
{
    ZVImageBitmap *bitmap; // owned when the mask was rendered
    bool owned;
    ZVPoint origin;
    float scale;
};
// A mask for any shape: a mask shape's own, else the object drawn into the region.
bool ZVObjectShapeToMask(const ZVObjectShape &shape, ZVObject *object, const ZVRectangle &region,
                         ZVObjectMask &r_mask);
void ZVObjectMaskRelease(ZVObjectMask &mask);

// Threshold 0 compares rectangles; above 255 nothing intersects.
bool ZVObjectIntersects(ZVObject *object, ZVObject *other, uint32_t threshold);

// A picture of the object: its area (grown by its focus border), or the part of it in the
// region, at the size (the area's when none) and scale. None for a stack or an empty area.
ZVImageBitmap *ZVObjectSnapshot(ZVObject *object, const ZVRectangle *region, const ZVPoint *size, float scale,
                                bool with_effects);
