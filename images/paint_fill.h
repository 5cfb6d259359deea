// The coverage tools of the paint surface: the brush, eraser and spray stamp their shape image
// into the surface's 8-bit mask, the bucket gathers the region under the press into it, and the
// mask is then painted with the brush pattern or colour, or cleared through.
#pragma once

#include <cstdint>

class ZVImagePaintSurface;

// A cleared mask of the surface's size; false when it cannot be had.
bool ZVImagePaintCreateMask(ZVImagePaintSurface *surface);
void ZVImagePaintFreeMask(ZVImagePaintSurface *surface);
// Stamps the tool's shape from the anchor to the pointer (the spray at the pointer only), paints
// or clears through the mask and redraws the changed rectangle.
void ZVImagePaintStampStroke(ZVImagePaintSurface *surface, uint32_t tool, bool secondary);
// Fills the 4-connected pixels equal to the one under the point (surface coordinates, all 32
// bits compared) into the mask; the span stack grows as the region needs.
bool ZVImagePaintScanFill(ZVImagePaintSurface *surface, int32_t x, int32_t y);
// Paints the mask with the brush pattern or colour, or clears through it.
void ZVImagePaintThroughMask(ZVImagePaintSurface *surface, bool clear);
