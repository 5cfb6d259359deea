// Palettes for the palette formats and the mapping of 32-bit bitmaps onto them: median-cut,
// web-safe and listed palettes, nearest-colour search, serpentine Floyd-Steinberg diffusion, and
// the reduction of alpha to opaque or transparent by the same diffusion.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_value.h"

struct ZVImageBitmap;
struct ZVImageIndexedBitmap;

// The index of the entry nearest to the pixel's colour (alpha ignored); earlier entries win ties.
uint32_t ZVImageNearestColor(uint32_t pixel, const ZVColor *palette, uint32_t count);
// Maps onto the palette (at most 256 entries); with transparency, fully transparent pixels take
// a transparent entry appended to the palette.
bool ZVImageQuantize(const ZVImageBitmap *bitmap, const ZVColor *palette, uint32_t count, bool dither,
                     bool transparency, ZVImageIndexedBitmap *&r_indexed);
// Fills count entries (an array is made when the reference is null).
bool ZVImageOptimalPalette(const ZVImageBitmap *bitmap, uint32_t count, ZVColor *&x_palette);
bool ZVImageWebSafePalette(ZVColor *&x_palette, uint32_t &r_count);
// One colour per line; fails on an empty text or a line that is no colour.
bool ZVImageParsePaletteColors(ZVStringRef text, ZVColor *&r_colors, uint32_t &r_count);
// Every alpha becomes 0 or 255; colour channels are left alone.
bool ZVImageDitherAlpha(ZVImageBitmap *bitmap);
// Exact when possible, else quantised onto the display's fixed palette.
bool ZVImageBitmapReduce(const ZVImageBitmap *bitmap, bool dither, ZVImageIndexedBitmap *&r_indexed);
// The same from a bitmap it uses up (null on return, whatever the result): the indexes take its
// own block, each written over a pixel read already, where its rows have no gaps and, for exact
// ones, no pixel is transparent; else the bitmap goes once they are made.
bool ZVImageBitmapReduceConsumed(ZVImageBitmap *&x_bitmap, bool dither, ZVImageIndexedBitmap *&r_indexed);
