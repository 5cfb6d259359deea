// What the files of the graphics layer share and nobody else sees: the bitmap every image and
// context draws from or into (a Cairo image surface with its description), the records behind
// the paint handles, and the compositing object of a blend mode.
#pragma once

#include "graphics/gfx/gfx.h"

#include <cairo.h>

// Pixels Cairo can draw: 32-bit words with alpha in the top byte (premultiplied, or opaque with
// the alpha byte ignored), or 8-bit alpha whose rows are a multiple of 4 bytes.
struct ZVGfxBitmap
{
    cairo_surface_t *surface; // one reference, held by whoever holds the bitmap
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    uint8_t *pixels;
    bool opaque;
    bool alpha8;
};

// How a raster's pixels become a bitmap's.
enum ZVGfxRasterMode
{
    kZVGfxRasterModeWrap = 0,  // the caller keeps the pixels alive and owns them
    kZVGfxRasterModeAdopt = 1, // the bitmap frees the block with the C allocator
    kZVGfxRasterModeCopy = 2,  // the bitmap copies the pixels into its own
};

bool ZVGfxRasterToBitmap(const ZVGfxRaster &raster, ZVGfxRasterMode mode, ZVGfxBitmap &r_bitmap);
// A new bitmap of its own pixels, cleared.
bool ZVGfxBitmapCreate(uint32_t width, uint32_t height, bool opaque, bool alpha8, ZVGfxBitmap &r_bitmap);
// A second holder of the same pixels.
ZVGfxBitmap ZVGfxBitmapShare(const ZVGfxBitmap &bitmap);
void ZVGfxBitmapDestroy(ZVGfxBitmap &x_bitmap);

// A value truncated toward zero into 32 bits; beyond the range it stops at the range's ends and
// not a number counts as 0, so that no conversion is undefined.
inline int32_t ZVGfxTruncateToInt32(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return int32_t(value);
}

// The plain reference counts of records used on one thread at a time: retain answers the
// record; dropping answers true when the last reference went and the record is to be freed.
template <typename T> T *ZVGfxRecordRetain(T *record)
{
    if (record != nullptr)
        record->references++;
    return record;
}

template <typename T> bool ZVGfxRecordDropReference(T *record)
{
    return record != nullptr && --record->references == 0;
}

struct ZVGfxImage
{
    ZVGfxBitmap bitmap;
    bool valid;
    int32_t references; // changed atomically
};

bool ZVGfxImageCreateWithBitmap(const ZVGfxBitmap &bitmap, ZVGfxImage *&r_image);

struct ZVGfxPattern
{
    ZVGfxImage *image;
    float a, b, c, d, tx, ty;
    ZVGfxFilterQuality quality;
    int32_t references;
};

struct ZVGfxGradient
{
    ZVGfxGradientKind kind;
    uint32_t *colors;
    float *offsets;
    uint32_t count;
    bool mirror;
    bool wrap;
    int32_t repeat;
    float a, b, c, d, tx, ty;
    ZVGfxFilterQuality quality;
    int32_t references;
};

struct ZVGfxDashes
{
    float phase;
    float *lengths;
    uint32_t count;
    int32_t references;
};

struct ZVGfxXfermode
{
    int32_t references; // changed atomically
    bool legacy;        // composited by the engine's own pixel function
    cairo_operator_t op;
    int32_t procedure; // the legacy pixel function's index
};

// A Cairo surface pattern over an image that repeats both ways and maps pattern space through the
// pattern's transform, with the filter of the quality; none when Cairo cannot make it.
cairo_pattern_t *ZVGfxPatternCreateShader(ZVGfxPattern *pattern);
cairo_filter_t ZVGfxFilterForQuality(ZVGfxFilterQuality quality);

// The gradient painted over the device rectangle under the device matrix, as a premultiplied
// bitmap of the rectangle's size; false when memory runs out or the gradient cannot be drawn.
bool ZVGfxGradientRender(ZVGfxGradient *gradient, const ZVGfxAffineTransform &device_matrix,
                         const ZVGfxIntegerRectangle &device_bounds, ZVGfxBitmap &r_bitmap);

cairo_matrix_t ZVGfxTransformToCairoMatrix(const ZVGfxAffineTransform &transform);
ZVGfxAffineTransform ZVGfxTransformFromCairoMatrix(const cairo_matrix_t &matrix);
// Whether the transform can be inverted with finite results: Cairo refuses (for good) any other.
bool ZVGfxTransformIsInvertible(const ZVGfxAffineTransform &transform);

// The path's segments replayed into a Cairo context's current path, in its user space.
void ZVGfxPathAppendToCairo(ZVGfxPath *path, cairo_t *cairo);

// A region's rectangles as Cairo's current path (in its user space).
void ZVGfxRegionAppendToCairo(ZVGfxRegion *region, cairo_t *cairo);

// The index of the engine's own pixel function that composites a legacy mode.
int32_t ZVGfxLegacyBlendModeGetProcedureIndex(ZVGfxBlendMode mode);

// ---- The context's records ----------------------------------------------------------------------

struct ZVGfxContextState
{
    float opacity;
    ZVGfxBlendMode blend_mode;
    float flatness;
    bool antialias;
    uint32_t fill_color;
    float fill_opacity;
    ZVGfxFillRule fill_rule;
    ZVGfxPattern *fill_pattern;
    ZVGfxGradient *fill_gradient;
    ZVGfxPaintStyle fill_paint_style;
    uint32_t stroke_color;
    float stroke_opacity;
    float stroke_width;
    ZVGfxJoinStyle join_style;
    ZVGfxCapStyle cap_style;
    float miter_limit;
    ZVGfxDashes *dashes;
    ZVGfxPattern *stroke_pattern;
    ZVGfxGradient *stroke_gradient;
    ZVGfxPaintStyle stroke_paint_style;
    bool layer_start;
    ZVGfxContextState *previous;
};

// One saved canvas level: the matrix as callers set it, which Cairo may not hold when it cannot
// be inverted (Cairo would refuse it for good; the canvas then draws nothing until it changes).
struct ZVGfxCanvasLevel
{
    ZVGfxAffineTransform matrix;
    bool degenerate;
};

// A Cairo context over a bitmap, with its own record of the matrix and of its save levels, so
// that a singular matrix or a restore without a save never reaches Cairo.
struct ZVGfxCanvas
{
    cairo_t *cairo;
    ZVGfxBitmap bitmap;
    ZVGfxCanvasLevel level;
    ZVGfxCanvasLevel *saved;
    uint32_t saved_count;
    uint32_t saved_capacity;
};

struct ZVGfxLayer
{
    ZVGfxCanvas canvas;
    uint32_t nesting;           // begins that made no surface and are still open on this layer
    int32_t origin_x, origin_y; // where the layer's pixels lie in the enclosing layer's
    uint8_t flags;              // kZVGfxLayerFlagHasEffects
    ZVGfxBitmapEffects effects;
    ZVGfxLayer *enclosing;
};

enum : uint8_t
{
    kZVGfxLayerFlagHasEffects = 1 << 0,
};

struct ZVGfxContext
{
    ZVGfxContextState *state;
    ZVGfxLayer *layer;
    ZVGfxPath *path;
    bool valid;
    int32_t references;
};

// ---- What the layers and the text use of the context's canvas -----------------------------------

bool ZVGfxCanvasInit(ZVGfxCanvas &r_canvas, const ZVGfxBitmap &bitmap);
void ZVGfxCanvasFinalize(ZVGfxCanvas &x_canvas);
bool ZVGfxCanvasSave(ZVGfxCanvas &canvas);
void ZVGfxCanvasSetMatrix(ZVGfxCanvas &canvas, const ZVGfxAffineTransform &matrix);
// The device pixels the canvas may draw into: its clip's extents, rounded outward.
ZVGfxIntegerRectangle ZVGfxCanvasGetDeviceClipBounds(ZVGfxCanvas &canvas);
// Gives the canvas the clip of another canvas whose device origin lies at (dx, dy) in it.
void ZVGfxCanvasCopyClip(ZVGfxCanvas &canvas, ZVGfxCanvas &from, int32_t dx, int32_t dy);
// Draws a bitmap at device pixel (x, y), ignoring the matrix, with an alpha of 0-255 and a mode.
void ZVGfxCanvasDrawSprite(ZVGfxCanvas &canvas, const ZVGfxBitmap &bitmap, int32_t x, int32_t y, uint32_t alpha,
                           ZVGfxBlendMode mode);
// Fills a mask's coverage, its bounds moved by (x, y) in device pixels, with a colour and a mode.
bool ZVGfxCanvasFillDeviceMask(ZVGfxCanvas &canvas, const ZVGfxMask &mask, float x, float y, uint32_t color,
                               ZVGfxBlendMode mode, bool antialias);
// Everything drawn between begin and end goes into a transparent group that the end composites
// onto the canvas with the alpha (0-255) and the mode.
void ZVGfxCanvasBeginGroup(ZVGfxCanvas &canvas);
void ZVGfxCanvasEndGroup(ZVGfxCanvas &canvas, uint32_t alpha, ZVGfxBlendMode mode);

bool ZVGfxContextStateCopy(const ZVGfxContextState *state, ZVGfxContextState *&r_copy);
void ZVGfxContextStateDestroy(ZVGfxContextState *state);

// The soft mask of an effect: the source spread by the factors of the radii, then blurred by
// the rest of them. The out mask owns its pixels (C allocator) and
// has row bytes equal to its width; a source without pixels gives the grown bounds only. False
// only when memory runs out.
bool ZVGfxMaskBlur(const ZVGfxMask &source, float radius_x, float radius_y, float spread_x, float spread_y,
                   ZVGfxMask &r_mask);

// ---- The text-width cache -----------------------------------------------------------------------

// An open-addressed hash table of byte keys (FNV-1a, linear probing) and 32-bit values, bounded
// by an entry count and by the bytes of its table and keys; full, it evicts random entries.
struct ZVGfxCacheSlot
{
    uint32_t hash;
    uint32_t key_length;
    uint8_t *key; // owned; none for an empty slot
    uint32_t value;
};

struct ZVGfxCache
{
    uint32_t slot_count;
    uint32_t entry_count;
    uint32_t entry_limit;
    uint32_t byte_limit;
    uint32_t bytes_used;
    ZVGfxCacheSlot *slots;
};

bool ZVGfxCacheCreate(uint32_t slot_count, uint32_t entry_limit, uint32_t byte_limit, ZVGfxCache *&r_cache);
void ZVGfxCacheDestroy(ZVGfxCache *cache);
// The stored value of the key, or none.
uint32_t *ZVGfxCacheFind(ZVGfxCache *cache, const uint8_t *key, uint32_t key_length);
// The cache takes over the key block (made with the C allocator).
void ZVGfxCacheInsert(ZVGfxCache *cache, uint8_t *key, uint32_t key_length, uint32_t value);

// The text-width cache's lock, from the layer's initialisation to its end; the cache itself is
// made at the first measurement (or when asked for here).
bool ZVGfxTextInitialize();
void ZVGfxTextFinalize();
ZVGfxCache *ZVGfxTextWidthCache();
