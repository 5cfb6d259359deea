// The paint tools: pointer input over an image being edited, turned into changes of its paint
// surface. The image control forwards its press, motion, release and double-click here while its
// representation is the paint surface; positions are card coordinates.
#pragma once

#include <cstdint>

class ZVImagePaintSurface;
struct ZVImageBitmap;

// Buttons 1 (primary) and 3 (secondary); true when handled.
bool ZVImagePaintMouseDown(ZVImagePaintSurface *surface, uint16_t button);
// True when the motion is consumed.
bool ZVImagePaintMouseMove(ZVImagePaintSurface *surface, int16_t x, int16_t y);
// False for browse, help, image and pointer; ends a drag except the polygon's.
bool ZVImagePaintMouseRelease(ZVImagePaintSurface *surface, uint16_t button);
bool ZVImagePaintDoubleClick(ZVImagePaintSurface *surface, uint16_t button);
bool ZVImagePaintPolygonActive(ZVImagePaintSurface *surface, uint16_t button);
void ZVImagePaintEndDrag(ZVImagePaintSurface *surface);

// Whether the tool code has a paint behaviour, so that a press with it edits an image.
bool ZVImagePaintToolEdits(uint32_t tool);
// Fills the whole bitmap (premultiplied, of the surface's size) with the brush pattern, else the
// brush colour, laid as the surface's own drawing lays it.
bool ZVImagePaintFillWithBrush(ZVImagePaintSurface *surface, ZVImageBitmap *target);
