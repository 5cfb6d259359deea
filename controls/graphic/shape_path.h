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
