// The engine's own anti-aliased scan converter for shape paths: a path is flattened into closed
// polygons (8 fraction bits) and their edges deposit coverage into cells that are sorted and
// swept row by row into a span sink. The stroker builds its outlines into the same polygon sets.
// The screen and print contexts draw through the graphics layer, not through this.
#pragma once

#include <cstdint>

#include "graphics/drawing_context.h"

// A growable array of 32-bit integers; points are stored as (x, y) pairs.
struct ZVIntArray
{
    int32_t *data = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

// Allocates the initial capacity, or only empties an array that already has data.
bool ZVIntArrayMake(ZVIntArray &array, uint32_t initial);
// Room for n more elements, doubling as needed.
bool ZVIntArrayEnsure(ZVIntArray &array, uint32_t n);
bool ZVIntArrayAppend(ZVIntArray &array, int32_t value);
bool ZVIntArrayAppendPoint(ZVIntArray &array, int32_t x, int32_t y);
void ZVIntArrayFree(ZVIntArray &array);

// Closed polygons, each with at least 3 points and ending with its first point repeated.
struct ZVRasterPolygonSet
{
    ZVIntArray counts; // points in each polygon
    ZVIntArray points; // all polygons' (x, y) pairs, 8 fraction bits
};

void ZVRasterPolygonSetFree(ZVRasterPolygonSet &set);

// Where the coverage goes. Begin gets the clip's top row; Advance moves down n rows before the
// next row with coverage; Span reports pixels x0 .. x1 - 1 at one alpha; a sink that takes rows
// gets Row in place of spans, the coverage bytes of x0 .. x1 - 1 in a buffer valid during the
// call.
class ZVRasterSpanSink
{
public:
    virtual ~ZVRasterSpanSink() = default;

    virtual void Begin(int32_t y) = 0;
    virtual void Advance(int32_t n) = 0;
    virtual void Span(int32_t x0, int32_t x1, uint8_t alpha) = 0;
    virtual bool TakesRows() const { return false; }
    virtual void Row(int32_t, int32_t, const uint8_t *) {}
    virtual void End() = 0;
};

// Called with each accepted piece's end point while a curve is subdivided; false stops.
typedef bool (*ZVRasterCurvePieceProc)(void *context, int32_t x, int32_t y);
// Subdivides a cubic (4 points from the current point) or quadratic (3 points) at parameter
// midpoints until each piece lies within 1/16 pixel of its chord, depth first, at most 16 pieces
// deep; each accepted piece's end point goes to the callback.
bool ZVRasterFlattenCurve(const int32_t *points, bool cubic, ZVRasterCurvePieceProc proc, void *context);

bool ZVRasterFlatten(const ZVShapePath *path, ZVRasterPolygonSet &r_set);
void ZVRasterRasterise(ZVRasterSpanSink *sink, const ZVRectangle &clip, const ZVRasterPolygonSet &set,
                       bool even_odd);

// Flattens the path and fills it into the sink; a null path or failed flattening draws nothing.
void ZVShapePathFill(const ZVShapePath *path, ZVRasterSpanSink *sink, const ZVRectangle &clip, bool even_odd);

// Testing only: the cells the cell buffer holds room for.
uint32_t __ZVRasterCellCapacity();
