// Making and holding the engine's counted vector paths (the layout is in drawing_context.h).
// Builders from 16-bit pixel points compute in half pixels: with the half flag a point lies on
// a pixel's centre, else on its corner.
#pragma once

#include <cstdint>

#include "graphics/drawing_context.h"

void ZVShapePathRetain(ZVShapePath *path);
void ZVShapePathRelease(ZVShapePath *path);
// Room for the command bytes (the terminating 0 included) and the points; none without memory.
ZVShapePath *ZVShapePathCreate(uint32_t command_capacity, uint32_t point_capacity);
ZVShapePath *ZVShapePathCreateWithData(const uint8_t *commands, uint32_t command_count, const int32_t *points,
                                       uint32_t point_count);
void ZVShapePathCountElements(const ZVShapePath *path, uint32_t &r_commands, uint32_t &r_points);
ZVShapePath *ZVShapePathCreatePolyline(const ZVPoint *points, uint32_t count, bool half);
ZVShapePath *ZVShapePathCreatePolygon(const ZVPoint *points, uint32_t count, bool half);
ZVShapePath *ZVShapePathCreateSegments(const ZVLineSegment *segments, uint32_t count, bool half);
// Points with x -32768 are breaks: the next point starts a new sub-path; one close ends all.
ZVShapePath *ZVShapePathCreatePolygons(const ZVPoint *points, uint32_t count, bool half);

// A new header over separate copies of the commands and points, every coordinate multiplied by
// the factor; its reference count is 0 and ZVShapePathFreeScaledCopy frees it.
ZVShapePath *ZVShapePathCopyScaled(const ZVShapePath *path, int32_t factor);
void ZVShapePathFreeScaledCopy(ZVShapePath *copy);

// Shapes of common kinds. Each builder keeps one path and rewrites it when nobody else holds
// it, else makes a new one; the answer carries a reference for the caller (release it). An
// empty shape (no width or height, no arc) is the shared empty path.
ZVShapePath *ZVShapePathGetEmpty();
ZVShapePath *ZVShapePathGetLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool half);
// A dot at the pixel's centre (a tiny segment for a round cap).
ZVShapePath *ZVShapePathGetDot(int16_t x, int16_t y);
ZVShapePath *ZVShapePathGetRectangle(const ZVRectangle &rect, bool half);
ZVShapePath *ZVShapePathGetRoundedRectangle(const ZVRectangle &rect, uint16_t radius, bool half);
// Angles in degrees counter-clockwise from the right; an arc of 360 or more is closed, a sector
// runs back to the centre.
ZVShapePath *ZVShapePathGetArc(const ZVRectangle &rect, uint32_t start, uint32_t arc, bool half);
ZVShapePath *ZVShapePathGetSector(const ZVRectangle &rect, uint32_t start, uint32_t arc, bool half);
