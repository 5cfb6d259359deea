// The pictures the engine carries for ids that no image of a stack holds: the default brush,
// eraser and spray shapes and the built-in patterns. An image of a stack with the same id wins
// over them wherever ids are resolved.
#pragma once

#include <cstdint>

#include "graphics/gfx/gfx.h"

// Ids of the built-in shapes (shown to scripts less 100) and patterns (less 136).
enum : uint32_t
{
    kZVBuiltinEraserShape = 102,
    kZVBuiltinBrushShape = 108,
    kZVBuiltinSprayShape = 134,
    kZVBuiltinPatternFirst = 137,
    kZVBuiltinPatternLast = 299,
};

// The largest side of a built-in picture, so that a caller's buffer of that square holds any.
constexpr uint32_t kZVBuiltinPictureSide = 16;

// Draws the picture of a built-in id into the pixels (premultiplied ARGB, kZVBuiltinPictureSide
// squared words) and describes them in the raster; false when the id has no built-in picture.
// A shape is opaque black where it covers and transparent elsewhere, a pattern black on white;
// a shape's hot spot is counted from 1, as an image's is.
bool ZVBuiltinShapeDraw(uint32_t id, uint32_t *x_pixels, ZVGfxRaster &r_raster, int32_t &r_hot_x, int32_t &r_hot_y);
bool ZVBuiltinPatternDraw(uint32_t id, uint32_t *x_pixels, ZVGfxRaster &r_raster);
bool ZVBuiltinShapeExists(uint32_t id);
