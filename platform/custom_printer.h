// The printer library's interface: the one export that makes a printer object, the table of its
// operations and the records they exchange. Coordinates are in points; all records are read only
// during the call. The library the project builds beside the engine draws on a PDF surface.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZVCustomPrinterTransform
{
    double xx, xy, yx, yy, x0, y0; // (u, v) goes to (xx u + xy v + x0, yx u + yy v + y0)
};

struct ZVCustomPrinterRectangle
{
    double left, top, right, bottom;
};

struct ZVCustomPrinterPoint
{
    double x, y;
};

struct ZVCustomPrinterJob
{
    const char *title;       // native text
    const char *output_file; // UTF-8
    int32_t option_count;
    const char *const *option_names;
    const char *const *option_values;
};

struct ZVCustomPrinterPage
{
    double width, height, scale;
};

enum : int32_t
{
    kZVCustomPrinterPaintSolid = 1,
    kZVCustomPrinterPaintPattern = 2,
    kZVCustomPrinterPaintGradient = 3,
};

// Pixel formats of patterns: 32-bit pixels, native byte order.
enum : int32_t
{
    kZVCustomPrinterPixelsUnpremultiplied = 0,
    kZVCustomPrinterPixelsOpaque = 1,
    kZVCustomPrinterPixelsPremultiplied = 3,
};

// Gradient kinds: linear, radial, conical, diamond, spiral, xy, sqrtxy.
enum : int32_t
{
    kZVCustomPrinterGradientLinear = 1,
    kZVCustomPrinterGradientRadial = 2,
    kZVCustomPrinterGradientConical = 3,
    kZVCustomPrinterGradientDiamond = 4,
    kZVCustomPrinterGradientSpiral = 5,
    kZVCustomPrinterGradientXY = 6,
    kZVCustomPrinterGradientSqrtXY = 7,
};

struct ZVCustomPrinterGradientStop
{
    double red, green, blue, alpha, offset;
};

struct ZVCustomPrinterPaint
{
    int32_t type;
    // Solid.
    double red, green, blue;
    // Pattern.
    int32_t format;
    const void *identity;
    int32_t width, height;
    const void *pixels;
    size_t byte_count;
    // Gradient: the transform maps the unit square onto origin, primary and secondary points.
    uint8_t mirror, wrap;
    int32_t repeat;
    int32_t kind;
    int32_t stop_count;
    const ZVCustomPrinterGradientStop *stops;
    // Pattern and gradient.
    ZVCustomPrinterTransform transform;
};

enum : int32_t
{
    kZVCustomPrinterPathEnd = 0,
    kZVCustomPrinterPathClose = 1,
    kZVCustomPrinterPathMoveTo = 2,
    kZVCustomPrinterPathLineTo = 3,
    kZVCustomPrinterPathCubicTo = 4,
    kZVCustomPrinterPathQuadraticTo = 5,
};

struct ZVCustomPrinterPath
{
    int32_t command_count;
    const int32_t *commands;
    const double *points; // x, y pairs
};

// Caps 0 butt, 1 round, 2 square; joins 0 bevel, 1 round, 2 miter.
struct ZVCustomPrinterStroke
{
    double width;
    int32_t cap, join;
    double miter_limit;
    int32_t dash_count;
    double dash_phase;
    const double *dashes;
};

enum : int32_t
{
    kZVCustomPrinterImageOpaque = 1,
    kZVCustomPrinterImageAlpha = 2,
    kZVCustomPrinterImageMasked = 3,
    kZVCustomPrinterImageGIF = 4,
    kZVCustomPrinterImageJPEG = 5,
    kZVCustomPrinterImagePNG = 6,
};

// Pixels are 32-bit premultiplied rows of width × 4 bytes, native byte order.
struct ZVCustomPrinterImage
{
    int32_t type;
    const void *identity;
    int32_t width, height;
    const void *data;
    int32_t byte_count;
};

// Blend modes: 0 source, 1 destination, 2 source over, then destination over, source in,
// destination in, source out, destination out, source atop, destination atop, xor, plus,
// multiply, screen, overlay, darken, lighten, dodge, burn, hard light, soft light, difference,
// exclusion (3 to 22).
struct ZVCustomPrinterGroup
{
    int32_t blend_mode;
    double opacity;
    ZVCustomPrinterRectangle clip;
};

// The handle is a font face of the 2D graphics library (cairo_font_face_t).
struct ZVCustomPrinterFont
{
    double size;
    void *handle;
};

struct ZVCustomPrinterGlyph
{
    uint32_t index;
    double x, y;
};

enum : int32_t
{
    kZVCustomPrinterLinkUnspecified = 0,
    kZVCustomPrinterLinkAnchor = 1,
    kZVCustomPrinterLinkUrl = 2,
};

struct ZVCustomPrinterObject;

struct ZVCustomPrinterOperations
{
    void (*destroy)(ZVCustomPrinterObject *self);
    bool (*can_draw_paint)(ZVCustomPrinterObject *self, int32_t type, int32_t gradient_kind);
    bool (*can_draw_image)(ZVCustomPrinterObject *self, int32_t type);
    bool (*can_draw_group)(ZVCustomPrinterObject *self, int32_t blend_mode, double opacity);
    int32_t (*error)(ZVCustomPrinterObject *self);
    bool (*begin_document)(ZVCustomPrinterObject *self, const ZVCustomPrinterJob &job);
    void (*cancel)(ZVCustomPrinterObject *self);
    bool (*end_document)(ZVCustomPrinterObject *self);
    bool (*begin_page)(ZVCustomPrinterObject *self, const ZVCustomPrinterPage &page);
    bool (*end_page)(ZVCustomPrinterObject *self);
    bool (*begin_group)(ZVCustomPrinterObject *self, const ZVCustomPrinterGroup &group);
    bool (*end_group)(ZVCustomPrinterObject *self);
    bool (*fill_path)(ZVCustomPrinterObject *self, const ZVCustomPrinterPath &path, bool even_odd,
                      const ZVCustomPrinterPaint &paint, const ZVCustomPrinterTransform &transform,
                      const ZVCustomPrinterRectangle &clip);
    bool (*stroke_path)(ZVCustomPrinterObject *self, const ZVCustomPrinterPath &path,
                        const ZVCustomPrinterStroke &stroke, const ZVCustomPrinterPaint &paint,
                        const ZVCustomPrinterTransform &transform, const ZVCustomPrinterRectangle &clip);
    bool (*draw_image)(ZVCustomPrinterObject *self, const ZVCustomPrinterImage &image,
                       const ZVCustomPrinterTransform &transform, const ZVCustomPrinterRectangle &clip);
    // clusters holds, for every byte of the text, the index of the first glyph of its cluster.
    bool (*draw_glyphs)(ZVCustomPrinterObject *self, const ZVCustomPrinterGlyph *glyphs, uint32_t glyph_count,
                        const char *text, uint32_t byte_count, const uint16_t *clusters,
                        const ZVCustomPrinterFont &font, const ZVCustomPrinterPaint &paint,
                        const ZVCustomPrinterTransform &transform, const ZVCustomPrinterRectangle &clip);
    bool (*anchor)(ZVCustomPrinterObject *self, const ZVCustomPrinterPoint &location, const char *name);
    bool (*link)(ZVCustomPrinterObject *self, const ZVCustomPrinterRectangle &area, const char *target,
                 int32_t kind);
    bool (*bookmark)(ZVCustomPrinterObject *self, const ZVCustomPrinterPoint &location, const char *title,
                     int32_t depth, bool closed);
};

struct ZVCustomPrinterObject
{
    const ZVCustomPrinterOperations *operations;
};

// The export's name and type.
#define ZV_CUSTOM_PRINTER_CREATE "ZVCustomPrinterCreate"
typedef ZVCustomPrinterObject *(*ZVCustomPrinterCreateFunction)();
