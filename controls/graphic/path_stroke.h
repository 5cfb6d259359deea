// The path stroker: turns a shape path and a stroke style into outlines whose non-zero fill is
// the painted stroke, and scan-converts them with the path rasteriser.
#pragma once

#include <cstdint>

#include "controls/graphic/path_raster.h"

enum : uint32_t
{
    kZVStrokeCapButt = 1,
    kZVStrokeCapRound = 2,
    kZVStrokeCapSquare = 3,
    kZVStrokeCapStartButt = 4, // the start of an open sub-path gets a butt cap (solid strokes)
    kZVStrokeCapEndButt = 8,   // its end gets a butt cap
};

enum : uint32_t
{
    kZVStrokeJoinRound = 0,
    kZVStrokeJoinMiter = 1,
    kZVStrokeJoinBevel = 2,
};

struct ZVStrokeStyle
{
    uint16_t dash_mode = 0;  // 1 with dashes strokes dashed
    uint32_t width = 1;      // pixels (1/256 pixel inside the stroker); 0 strokes a hairline
    uint16_t cap = kZVStrokeCapButt;
    uint16_t join = kZVStrokeJoinMiter;
    double miter_limit = 10;
    uint16_t dash_count = 0;
    const uint32_t *dashes = nullptr; // pixels, alternately on and off, starting with on
};

// The outlines of the stroke; the style's width is in 1/256 pixel here.
bool ZVRasterStroke(const ZVShapePath *path, const ZVStrokeStyle &style, ZVRasterPolygonSet &r_set);

// Strokes the path into the sink with the non-zero rule; a null path or a failed stroke draws
// nothing. The style's width is in pixels.
void ZVShapePathStroke(const ZVShapePath *path, ZVRasterSpanSink *sink, const ZVRectangle &clip,
                       const ZVStrokeStyle &style);
