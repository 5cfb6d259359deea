// The engine's 2D graphics layer: plain value types (transforms, rectangles, colours, rasters),
// the reference-counted paint records (patterns, gradients, dashes), masks, the blend modes,
// images, regions, paths and the drawing context. It draws through Cairo; what Cairo lacks
// (hairlines, clip replacement, stippling, nine-part images, bounded compositing for every mode)
// the layer builds itself. Creators answer a boolean and hand the new handle through an
// out-parameter, which is left alone on failure; retain and release accept nothing.
#pragma once

#include <cstdint>

// ---- Value types --------------------------------------------------------------------------------

// The point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
struct ZVGfxAffineTransform
{
    float a, b, c, d, tx, ty;
};

struct ZVGfxPoint
{
    float x, y;
};

// Width and height are never normalised: only the operations that say so clamp them.
struct ZVGfxRectangle
{
    float x, y, width, height;
};

struct ZVGfxIntegerRectangle
{
    int32_t x, y, width, height;
};

typedef int32_t ZVGfxRasterFormat;
enum : ZVGfxRasterFormat
{
    kZVGfxRasterFormatXRGB = 0,             // opaque, the alpha byte ignored
    kZVGfxRasterFormatPremultipliedARGB = 1,
    kZVGfxRasterFormatUnpremultipliedARGB = 2,
    kZVGfxRasterFormatA8 = 3,
};

// Pixels exchanged between the engine and the layer; the raster never owns them.
struct ZVGfxRaster
{
    ZVGfxRasterFormat format;
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    void *pixels;
};

typedef int32_t ZVGfxFilterQuality; // 0 none, 1 low, 2 medium, 3 high
typedef int32_t ZVGfxFillRule;      // 0 non-zero winding, 1 even-odd
typedef int32_t ZVGfxJoinStyle;     // 0 bevel, 1 round, 2 miter
typedef int32_t ZVGfxCapStyle;      // 0 butt, 1 round, 2 square
typedef int32_t ZVGfxPaintStyle;    // 0 plain, 1 stippled

typedef int32_t ZVGfxGradientKind;
enum : ZVGfxGradientKind
{
    kZVGfxGradientKindLinear = 0,
    kZVGfxGradientKindRadial = 1,
    kZVGfxGradientKindConical = 2,
    kZVGfxGradientKindDiamond = 3,
    kZVGfxGradientKindSpiral = 4,
    kZVGfxGradientKindXY = 5,
    kZVGfxGradientKindSqrtXY = 6,
};

typedef int32_t ZVGfxBlendMode;
enum : ZVGfxBlendMode
{
    kZVGfxBlendModeClear = 0,
    kZVGfxBlendModeSourceOver = 2,
    kZVGfxBlendModeSourceIn = 3,
    kZVGfxBlendModeSourceOut = 4,
    kZVGfxBlendModeSourceAtop = 5,
    kZVGfxBlendModeDestinationOver = 6,
    kZVGfxBlendModeDestinationIn = 7,
    kZVGfxBlendModeDestinationOut = 8,
    kZVGfxBlendModeDestinationAtop = 9,
    kZVGfxBlendModeXor = 10,
    kZVGfxBlendModePlus = 12,
    kZVGfxBlendModeMultiply = 13,
    kZVGfxBlendModeScreen = 14,
    kZVGfxBlendModeOverlay = 15,
    kZVGfxBlendModeDarken = 16,
    kZVGfxBlendModeLighten = 17,
    kZVGfxBlendModeColorDodge = 18,
    kZVGfxBlendModeColorBurn = 19,
    kZVGfxBlendModeSoftLight = 20,
    kZVGfxBlendModeHardLight = 21,
    kZVGfxBlendModeDifference = 22,
    kZVGfxBlendModeExclusion = 23,
    kZVGfxBlendModeHue = 24,
    kZVGfxBlendModeSaturation = 25,
    kZVGfxBlendModeColor = 26,
    kZVGfxBlendModeLuminosity = 27,
    kZVGfxBlendModeLegacyFirst = 28, // the older inks, "clear" to "adMin", then blendSrc, blendDst
    kZVGfxBlendModeLegacyLast = 53,
    kZVGfxBlendModeCount = 54,
};

// ---- Transforms and rectangles ------------------------------------------------------------------

ZVGfxAffineTransform ZVGfxTransformMakeIdentity();
ZVGfxAffineTransform ZVGfxTransformMakeTranslation(float dx, float dy);
ZVGfxAffineTransform ZVGfxTransformMakeScale(float sx, float sy);
ZVGfxAffineTransform ZVGfxTransformMakeRotation(float degrees);
// L × R: R applied first, then L.
ZVGfxAffineTransform ZVGfxTransformConcat(const ZVGfxAffineTransform &left, const ZVGfxAffineTransform &right);
ZVGfxAffineTransform ZVGfxTransformTranslate(const ZVGfxAffineTransform &transform, float dx, float dy);
ZVGfxAffineTransform ZVGfxTransformScale(const ZVGfxAffineTransform &transform, float sx, float sy);
ZVGfxAffineTransform ZVGfxTransformRotate(const ZVGfxAffineTransform &transform, float degrees);
// No singularity check: a singular transform gives non-finite values.
ZVGfxAffineTransform ZVGfxTransformInvert(const ZVGfxAffineTransform &transform);
ZVGfxAffineTransform ZVGfxTransformMakeRectToRect(const ZVGfxRectangle &from, const ZVGfxRectangle &to);
bool ZVGfxTransformIsIdentity(const ZVGfxAffineTransform &transform);
bool ZVGfxTransformIsRectilinear(const ZVGfxAffineTransform &transform);
ZVGfxPoint ZVGfxTransformMapPoint(const ZVGfxPoint &point, const ZVGfxAffineTransform &transform);
ZVGfxPoint ZVGfxTransformMapVector(const ZVGfxPoint &vector, const ZVGfxAffineTransform &transform);

ZVGfxRectangle ZVGfxRectangleApplyTransform(const ZVGfxRectangle &rectangle, const ZVGfxAffineTransform &transform);
ZVGfxIntegerRectangle ZVGfxRectangleGetIntegerBounds(const ZVGfxRectangle &rectangle);
ZVGfxRectangle ZVGfxRectangleIntersect(const ZVGfxRectangle &first, const ZVGfxRectangle &second);
ZVGfxIntegerRectangle ZVGfxIntegerRectangleIntersect(const ZVGfxIntegerRectangle &first,
                                                     const ZVGfxIntegerRectangle &second);
ZVGfxIntegerRectangle ZVGfxIntegerRectangleApplyTransform(const ZVGfxIntegerRectangle &rectangle,
                                                          const ZVGfxAffineTransform &transform);
// Left, top, right, bottom edges as x, y, width, height.
ZVGfxRectangle ZVGfxRectangleFromEdges(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ZVIntegerRectangleToFloat(ZVGfxRectangle &r_rectangle, const ZVGfxIntegerRectangle &rectangle);

// Packs four channels 0..1 into an ARGB word, each × 255 truncated; callers clamp first.
uint32_t ZVGfxColorMake(float red, float green, float blue, float alpha);

// ---- Paint records and masks --------------------------------------------------------------------

struct ZVGfxImage;
struct ZVGfxPattern;
struct ZVGfxGradient;
struct ZVGfxDashes;

bool ZVGfxPatternCreate(ZVGfxImage *image, float a, float b, float c, float d, float tx, float ty,
                        ZVGfxFilterQuality quality, ZVGfxPattern *&r_pattern);
ZVGfxPattern *ZVGfxPatternRetain(ZVGfxPattern *pattern);
void ZVGfxPatternRelease(ZVGfxPattern *pattern);

bool ZVGfxGradientCreate(ZVGfxGradientKind kind, const float *offsets, const uint32_t *colors, uint32_t count,
                         bool mirror, bool wrap, int32_t repeat, float a, float b, float c, float d, float tx,
                         float ty, ZVGfxFilterQuality quality, ZVGfxGradient *&r_gradient);
ZVGfxGradient *ZVGfxGradientRetain(ZVGfxGradient *gradient);
void ZVGfxGradientRelease(ZVGfxGradient *gradient);

bool ZVGfxDashesCreate(float phase, const float *lengths, uint32_t count, ZVGfxDashes *&r_dashes);
ZVGfxDashes *ZVGfxDashesRetain(ZVGfxDashes *dashes);
void ZVGfxDashesRelease(ZVGfxDashes *dashes);

typedef int32_t ZVGfxMaskFormat;
enum : ZVGfxMaskFormat
{
    kZVGfxMaskFormat1Bit = 0,  // rows of (width + 7) / 8 bytes, the leftmost pixel in the top bit
    kZVGfxMaskFormat8Bit = 1,  // rows of width bytes
    kZVGfxMaskFormat32Bit = 2, // rows of width words, coverage per colour channel
};

struct ZVGfxMaskDescription
{
    ZVGfxMaskFormat format;
    int32_t x, y, width, height;
    void *pixels;
};

struct ZVGfxMask
{
    void *pixels;
    int32_t left, top, right, bottom;
    uint32_t row_bytes;
    ZVGfxMaskFormat format;
    // Whether ZVGfxMaskDestroy frees the pixels (with the C allocator): a mask over a caller's
    // pixels never does.
    bool owns_pixels;
};

// A mask over the caller's pixels, which the caller keeps and frees.
bool ZVGfxMaskCreate(const ZVGfxMaskDescription &description, ZVGfxMask *&r_mask);
// A mask that takes over a pixel block made with the C allocator.
bool ZVGfxMaskCreateAndAdopt(const ZVGfxMaskDescription &description, ZVGfxMask *&r_mask);
void ZVGfxMaskDestroy(ZVGfxMask *mask);

// ---- Bitmap effects -----------------------------------------------------------------------------

enum : uint8_t
{
    kZVGfxBitmapEffectColorOverlay = 0x01,
    kZVGfxBitmapEffectInnerGlow = 0x02,
    kZVGfxBitmapEffectInnerShadow = 0x04,
    kZVGfxBitmapEffectOuterGlow = 0x08,
    kZVGfxBitmapEffectDropShadow = 0x10,
};

// Colours are ARGB words whose alpha is the effect's opacity; sizes and offsets are in user
// space, spreads factors 0..1 of the size that are solid.
struct ZVGfxBitmapEffects
{
    uint8_t flags;
    struct
    {
        uint32_t color;
        ZVGfxBlendMode blend_mode;
    } color_overlay;
    struct
    {
        uint32_t color;
        ZVGfxBlendMode blend_mode;
        float size, spread;
        uint8_t source; // bit 0: the glow comes from the edges, else from the centre
    } inner_glow;
    struct
    {
        uint32_t color;
        ZVGfxBlendMode blend_mode;
        float size, spread, x_offset, y_offset;
    } inner_shadow;
    struct
    {
        uint32_t color;
        ZVGfxBlendMode blend_mode;
        float size, spread;
    } outer_glow;
    struct
    {
        uint32_t color;
        ZVGfxBlendMode blend_mode;
        float size, spread, x_offset, y_offset;
        uint8_t knockout; // bit 0: the shadow does not show through the layer's own pixels
    } drop_shadow;
};

// ---- Blend modes and the layer's lifetime -------------------------------------------------------

// The compositing object of a blend mode, shared from the layer's table.
struct ZVGfxXfermode;
// A new reference to the table's entry; none for modes without one, outside 0-53, or before the
// layer is initialised. Drawing with none is source-over.
ZVGfxXfermode *ZVGfxBlendModeGetXfermode(ZVGfxBlendMode mode);
void ZVGfxXfermodeRelease(ZVGfxXfermode *xfermode);

// Called once by engine open and once by its close.
bool ZVGfxLayerInitialize();
void ZVGfxLayerFinalize();

// ---- Images -------------------------------------------------------------------------------------

bool ZVGfxImageCreateWithRaster(const ZVGfxRaster &raster, ZVGfxImage *&r_image);
// The caller keeps the pixels alive for the image's life; unpremultiplied pixels are copied.
bool ZVGfxImageCreateWithRasterNoCopy(const ZVGfxRaster &raster, ZVGfxImage *&r_image);
// The image takes over the raster's block (made with the C allocator).
bool ZVGfxImageCreateWithRasterAndRelease(const ZVGfxRaster &raster, ZVGfxImage *&r_image);
ZVGfxImage *ZVGfxImageRetain(ZVGfxImage *image);
void ZVGfxImageRelease(ZVGfxImage *image);
bool ZVGfxImageIsValid(ZVGfxImage *image);
uint32_t ZVGfxImageGetWidth(ZVGfxImage *image);
uint32_t ZVGfxImageGetHeight(ZVGfxImage *image);
ZVGfxPoint ZVGfxImageGetSize(ZVGfxImage *image);
bool ZVGfxImageIsOpaque(ZVGfxImage *image);
bool ZVGfxImageHasPartialTransparency(ZVGfxImage *image);
// The raster aliases the image's pixels: writing through it changes the image.
bool ZVGfxImageLockRaster(ZVGfxImage *image, ZVGfxRaster &r_raster);
bool ZVGfxImageGetPixel(ZVGfxImage *image, uint32_t x, uint32_t y, uint32_t &r_value);

// ---- Regions ------------------------------------------------------------------------------------

struct ZVGfxRegion;
typedef bool (*ZVGfxRegionIterateCallback)(void *context, const ZVGfxIntegerRectangle &rectangle);

bool ZVGfxRegionCreate(ZVGfxRegion *&r_region);
bool ZVGfxRegionCopy(ZVGfxRegion *region, ZVGfxRegion *&r_copy);
void ZVGfxRegionDestroy(ZVGfxRegion *region);
ZVGfxIntegerRectangle ZVGfxRegionGetBounds(ZVGfxRegion *region);
bool ZVGfxRegionIsEmpty(ZVGfxRegion *region);
bool ZVGfxRegionSetRect(ZVGfxRegion *region, const ZVGfxIntegerRectangle &rectangle);
bool ZVGfxRegionSetRegion(ZVGfxRegion *region, ZVGfxRegion *other);
bool ZVGfxRegionAddRect(ZVGfxRegion *region, const ZVGfxIntegerRectangle &rectangle);
bool ZVGfxRegionAddRegion(ZVGfxRegion *region, ZVGfxRegion *other);
bool ZVGfxRegionIntersectRect(ZVGfxRegion *region, const ZVGfxIntegerRectangle &rectangle);
bool ZVGfxRegionIntersectRegion(ZVGfxRegion *region, ZVGfxRegion *other);
bool ZVGfxRegionOffset(ZVGfxRegion *region, int32_t dx, int32_t dy);
// Rectangles in band order (top to bottom, left to right within a band); stops at the first
// false from the callback and answers it.
bool ZVGfxRegionIterate(ZVGfxRegion *region, ZVGfxRegionIterateCallback callback, void *context);
bool ZVGfxRegionCopyWithTransform(ZVGfxRegion *region, const ZVGfxAffineTransform &transform, ZVGfxRegion *&r_copy);

// ---- Paths --------------------------------------------------------------------------------------

struct ZVGfxPath;

bool ZVGfxPathCreate(ZVGfxPath *&r_path);
ZVGfxPath *ZVGfxPathRetain(ZVGfxPath *path);
void ZVGfxPathRelease(ZVGfxPath *path);
bool ZVGfxPathIsValid(ZVGfxPath *path);
bool ZVGfxPathIsMutable(ZVGfxPath *path);
bool ZVGfxPathCopy(ZVGfxPath *path, ZVGfxPath *&r_copy);
bool ZVGfxPathCopyAndRelease(ZVGfxPath *path, ZVGfxPath *&r_copy);
bool ZVGfxPathMutableCopy(ZVGfxPath *path, ZVGfxPath *&r_copy);
bool ZVGfxPathMutableCopyAndRelease(ZVGfxPath *path, ZVGfxPath *&r_copy);

void ZVGfxPathMoveTo(ZVGfxPath *path, float x, float y);
void ZVGfxPathLineTo(ZVGfxPath *path, float x, float y);
void ZVGfxPathQuadraticTo(ZVGfxPath *path, float cx, float cy, float x, float y);
void ZVGfxPathCubicTo(ZVGfxPath *path, float c1x, float c1y, float c2x, float c2y, float x, float y);
void ZVGfxPathCloseSubpath(ZVGfxPath *path);
void ZVGfxPathAddLine(ZVGfxPath *path, float x1, float y1, float x2, float y2);
void ZVGfxPathAddRectangle(ZVGfxPath *path, float x, float y, float width, float height);
void ZVGfxPathAddRoundedRectangle(ZVGfxPath *path, float x, float y, float width, float height, float rx, float ry);
void ZVGfxPathAddEllipse(ZVGfxPath *path, float cx, float cy, float width, float height);
// Angles in degrees, 0 along +x, growing clockwise on the y-down surface.
void ZVGfxPathAddArc(ZVGfxPath *path, float cx, float cy, float width, float height, float start, float end);
void ZVGfxPathAddSegment(ZVGfxPath *path, float cx, float cy, float width, float height, float start, float end);
void ZVGfxPathAddSector(ZVGfxPath *path, float cx, float cy, float width, float height, float start, float end);
void ZVGfxPathAddPolygon(ZVGfxPath *path, const ZVGfxPoint *points, uint32_t count);
void ZVGfxPathAddPolyline(ZVGfxPath *path, const ZVGfxPoint *points, uint32_t count);
void ZVGfxPathAddPath(ZVGfxPath *path, ZVGfxPath *other);

// The path's segments, for callers that walk them: moves and lines have one point, cubics
// three (quadratics are stored as cubics), closes none.
typedef int32_t ZVGfxPathVerb;
enum : ZVGfxPathVerb
{
    kZVGfxPathVerbMove = 0,
    kZVGfxPathVerbLine = 1,
    kZVGfxPathVerbCubic = 2,
    kZVGfxPathVerbClose = 3,
};
typedef bool (*ZVGfxPathIterateCallback)(void *context, ZVGfxPathVerb verb, const ZVGfxPoint *points);
bool ZVGfxPathIterate(ZVGfxPath *path, ZVGfxPathIterateCallback callback, void *context);
// The bounds of the path's points (control points included); all zeros for an empty path.
ZVGfxRectangle ZVGfxPathGetBounds(ZVGfxPath *path);

// A region of the device pixels whose centres the path covers, filled with the rule, within
// the clip rectangle.
bool ZVGfxRegionSetPath(ZVGfxRegion *region, ZVGfxPath *path, ZVGfxFillRule rule, const ZVGfxIntegerRectangle &clip);

// ---- The drawing context ------------------------------------------------------------------------

struct ZVGfxContext;

// New pixels, cleared (transparent, or opaque black when has alpha is false).
bool ZVGfxContextCreate(uint32_t width, uint32_t height, bool has_alpha, ZVGfxContext *&r_context);
bool ZVGfxContextCreateWithRaster(const ZVGfxRaster &raster, ZVGfxContext *&r_context);
bool ZVGfxContextCreateWithPixels(uint32_t width, uint32_t height, uint32_t stride, void *pixels, bool has_alpha,
                                  ZVGfxContext *&r_context);
ZVGfxContext *ZVGfxContextRetain(ZVGfxContext *context);
void ZVGfxContextRelease(ZVGfxContext *context);
bool ZVGfxContextIsValid(ZVGfxContext *context);

void ZVGfxContextSetOpacity(ZVGfxContext *context, float opacity);
void ZVGfxContextSetBlendMode(ZVGfxContext *context, ZVGfxBlendMode mode);
void ZVGfxContextSetFlatness(ZVGfxContext *context, float flatness);
void ZVGfxContextSetShouldAntialias(ZVGfxContext *context, bool antialias);
void ZVGfxContextSetFillRule(ZVGfxContext *context, ZVGfxFillRule rule);
void ZVGfxContextSetFillOpacity(ZVGfxContext *context, float opacity);
void ZVGfxContextSetStrokeOpacity(ZVGfxContext *context, float opacity);
void ZVGfxContextSetStrokeWidth(ZVGfxContext *context, float width);
void ZVGfxContextSetStrokeMiterLimit(ZVGfxContext *context, float limit);
void ZVGfxContextSetStrokeJoinStyle(ZVGfxContext *context, ZVGfxJoinStyle join);
void ZVGfxContextSetStrokeCapStyle(ZVGfxContext *context, ZVGfxCapStyle cap);

void ZVGfxContextSetFillRGBAColor(ZVGfxContext *context, float red, float green, float blue, float alpha);
void ZVGfxContextSetStrokeRGBAColor(ZVGfxContext *context, float red, float green, float blue, float alpha);
void ZVGfxContextSetFillPattern(ZVGfxContext *context, ZVGfxImage *image, const ZVGfxAffineTransform &transform,
                                ZVGfxFilterQuality quality);
void ZVGfxContextSetStrokePattern(ZVGfxContext *context, ZVGfxImage *image, const ZVGfxAffineTransform &transform,
                                  ZVGfxFilterQuality quality);
void ZVGfxContextSetFillGradient(ZVGfxContext *context, ZVGfxGradientKind kind, const float *offsets,
                                 const uint32_t *colors, uint32_t count, bool mirror, bool wrap, int32_t repeat,
                                 const ZVGfxAffineTransform &frame, ZVGfxFilterQuality quality);
void ZVGfxContextSetStrokeGradient(ZVGfxContext *context, ZVGfxGradientKind kind, const float *offsets,
                                   const uint32_t *colors, uint32_t count, bool mirror, bool wrap, int32_t repeat,
                                   const ZVGfxAffineTransform &frame, ZVGfxFilterQuality quality);
void ZVGfxContextSetFillPaintStyle(ZVGfxContext *context, ZVGfxPaintStyle style);
void ZVGfxContextSetStrokePaintStyle(ZVGfxContext *context, ZVGfxPaintStyle style);
void ZVGfxContextSetStrokeDashes(ZVGfxContext *context, float phase, const float *lengths, uint32_t count);

// Layers: drawing between begin and end goes onto a surface of its own that the end composites
// with the opacity and blend mode current at the begin. A plain begin makes a surface only when
// always is true or the opacity or blend mode asks for one; every begin is closed by one end.
void ZVGfxContextBeginLayer(ZVGfxContext *context, bool always);
// The bounds are the area the object draws in, in user space.
void ZVGfxContextBeginLayerWithEffects(ZVGfxContext *context, const ZVGfxRectangle &bounds,
                                       const ZVGfxBitmapEffects &effects);
void ZVGfxContextEndLayer(ZVGfxContext *context);

void ZVGfxContextSave(ZVGfxContext *context);
void ZVGfxContextRestore(ZVGfxContext *context);

void ZVGfxContextConcatCTM(ZVGfxContext *context, const ZVGfxAffineTransform &transform);
void ZVGfxContextTranslateCTM(ZVGfxContext *context, float dx, float dy);
void ZVGfxContextScaleCTM(ZVGfxContext *context, float sx, float sy);
void ZVGfxContextRotateCTM(ZVGfxContext *context, float degrees);
void ZVGfxContextResetCTM(ZVGfxContext *context);
void ZVGfxContextSetCTM(ZVGfxContext *context, const ZVGfxAffineTransform &transform);
ZVGfxAffineTransform ZVGfxContextGetDeviceTransform(ZVGfxContext *context);

void ZVGfxContextClipToRect(ZVGfxContext *context, const ZVGfxRectangle &rectangle);
void ZVGfxContextSetClipToRect(ZVGfxContext *context, const ZVGfxRectangle &rectangle);
void ZVGfxContextClipToRegion(ZVGfxContext *context, ZVGfxRegion *region);
void ZVGfxContextSetClipToDeviceRegion(ZVGfxContext *context, ZVGfxRegion *region);
void ZVGfxContextClipToDeviceRegion(ZVGfxContext *context, ZVGfxRegion *region);
void ZVGfxContextClip(ZVGfxContext *context);
ZVGfxRectangle ZVGfxContextGetClipBounds(ZVGfxContext *context);
ZVGfxRectangle ZVGfxContextGetDeviceClipBounds(ZVGfxContext *context);

void ZVGfxContextBeginPath(ZVGfxContext *context);
void ZVGfxContextMoveTo(ZVGfxContext *context, float x, float y);
void ZVGfxContextLineTo(ZVGfxContext *context, float x, float y);
void ZVGfxContextQuadraticTo(ZVGfxContext *context, float cx, float cy, float x, float y);
void ZVGfxContextCubicTo(ZVGfxContext *context, float c1x, float c1y, float c2x, float c2y, float x, float y);
void ZVGfxContextCloseSubpath(ZVGfxContext *context);
void ZVGfxContextAddLine(ZVGfxContext *context, float x1, float y1, float x2, float y2);
void ZVGfxContextAddRectangle(ZVGfxContext *context, const ZVGfxRectangle &rectangle);
void ZVGfxContextAddRoundedRectangle(ZVGfxContext *context, const ZVGfxRectangle &rectangle, float rx, float ry);
void ZVGfxContextAddEllipse(ZVGfxContext *context, float cx, float cy, float width, float height);
void ZVGfxContextAddArc(ZVGfxContext *context, float cx, float cy, float width, float height, float start, float end);
void ZVGfxContextAddSegment(ZVGfxContext *context, float cx, float cy, float width, float height, float start,
                            float end);
void ZVGfxContextAddSector(ZVGfxContext *context, float cx, float cy, float width, float height, float start,
                           float end);
void ZVGfxContextAddPolygon(ZVGfxContext *context, const ZVGfxPoint *points, uint32_t count);
void ZVGfxContextAddPolyline(ZVGfxContext *context, const ZVGfxPoint *points, uint32_t count);
void ZVGfxContextAddDot(ZVGfxContext *context, float x, float y);
void ZVGfxContextAddPath(ZVGfxContext *context, ZVGfxPath *path);
void ZVGfxContextCopyPath(ZVGfxContext *context, ZVGfxPath *&r_path);

void ZVGfxContextFill(ZVGfxContext *context);
void ZVGfxContextStroke(ZVGfxContext *context);
void ZVGfxContextFillAndStroke(ZVGfxContext *context);
// Draws the mask with the fill colour at device pixels, its bounds moved by (x, y).
void ZVGfxContextFillMask(ZVGfxContext *context, const ZVGfxMask &mask, float x, float y);

void ZVGfxContextDrawImage(ZVGfxContext *context, ZVGfxImage *image, const ZVGfxRectangle &destination,
                           ZVGfxFilterQuality quality);
void ZVGfxContextDrawImageWithCenter(ZVGfxContext *context, ZVGfxImage *image, const ZVGfxRectangle &center,
                                     const ZVGfxRectangle &destination, ZVGfxFilterQuality quality);
void ZVGfxContextDrawSubImage(ZVGfxContext *context, ZVGfxImage *image, const ZVGfxRectangle &source,
                              const ZVGfxRectangle &destination, ZVGfxFilterQuality quality);
void ZVGfxContextDrawRaster(ZVGfxContext *context, const ZVGfxRaster &raster, const ZVGfxRectangle &destination,
                            ZVGfxFilterQuality quality);
// An image over the context's pixels (not copied): later drawing shows through it.
void ZVGfxContextCopyImage(ZVGfxContext *context, ZVGfxImage *&r_image);

// ---- Platform text ------------------------------------------------------------------------------

struct ZVPlatformTextFont;

enum : uint8_t
{
    kZVGfxFontFlagIdealLayout = 1 << 0, // widths from the font at a 256-pixel em, drawn as outlines
};

// What the engine's text code hands over for one call: the font (borrowed), its size in pixels,
// the advance of every character of a fixed-pitch font (0 for proportional) and the flags.
struct ZVGfxFont
{
    ZVPlatformTextFont *handle;
    uint16_t size;
    uint16_t fixed_advance;
    uint8_t flags;
};

// Text is UTF-16, its length given in bytes. Widths are in user units; only the transform's
// horizontal and vertical scales (a and d) count. The context's form goes through the
// process-wide width cache, which exists while the layer is initialised; any thread may measure.
float ZVGfxContextMeasurePlatformText(const uint16_t *text, uint32_t byte_length, const ZVGfxFont &font,
                                      const ZVGfxAffineTransform &transform);
float ZVGfxMeasurePlatformText(const uint16_t *text, uint32_t byte_length, const ZVGfxFont &font,
                               const ZVGfxAffineTransform &transform);
// Draws the text with its baseline origin at (x, y) in user space in the fill colour (for ideal
// layout, the fill paint).
void ZVGfxContextDrawPlatformText(ZVGfxContext *context, const uint16_t *text, uint32_t byte_length, float x, float y,
                                  const ZVGfxFont &font, bool right_to_left);
