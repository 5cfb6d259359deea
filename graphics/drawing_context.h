// The drawing context: the one interface through which every object draws (controls, cards,
// stacks, field text, images, theme parts), with the argument records its operations take. The
// screen and snapshot contexts (graphics/screen_context.h) draw into graphics-layer contexts; a
// print context records marks. Geometry is in the drawing object's card pixels, 16-bit like
// the objects'. What the contexts need of the layers above (the image layer's patterns, the
// theme's part painter, the text layer's fonts) comes through the interfaces at the end, which
// those layers implement; the display sets the colours.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "graphics/gfx/gfx.h"
#include "graphics/pattern_cache.h"
#include "script/exec_value.h"

struct ZVFont;

// ---- Argument types -----------------------------------------------------------------------------

// A straight line from (x1, y1) to (x2, y2); ZVSegment is a segment of a text line.
struct ZVLineSegment
{
    int16_t x1, y1, x2, y2;
};

typedef int32_t ZVDrawingContextKind;
enum : ZVDrawingContextKind
{
    kZVDrawingContextKindScreen = 0,
    kZVDrawingContextKindSnapshot = 1,
    kZVDrawingContextKindPrint = 2,
};

// Inks are the values 0-49 of "Interface.InkNames"; drawing starts with srcCopy.
typedef uint8_t ZVInk;
enum : ZVInk
{
    kZVInkClear = 0,
    kZVInkSrcCopy = 3,
    kZVInkBlendClear = 26,
    kZVInkBlendSrcOver = 29,
    kZVInkCount = 50,
};

enum : int16_t
{
    kZVFillStyleSolid = 0,
    kZVFillStylePattern = 1,
    kZVFillStyleStippled = 2,
    kZVFillStyleOpaqueStippled = 3,
};

enum : int16_t
{
    kZVLineStyleSolid = 0,
    kZVLineStyleDashed = 1,
};

// Caps: 0 leaves the cap as it is. The flag bits 4 and 8 may be added; contexts ignore them.
enum : int16_t
{
    kZVLineCapButt = 1,
    kZVLineCapRound = 2,
    kZVLineCapSquare = 3,
    kZVLineCapFlagMask = 4 | 8,
};

enum : int16_t
{
    kZVLineJoinRound = 0,
    kZVLineJoinMiter = 1,
    kZVLineJoinBevel = 2,
};

// ---- A control's bitmap effects -----------------------------------------------------------------

typedef uint32_t ZVBitmapEffectKind;
enum : ZVBitmapEffectKind
{
    kZVBitmapEffectKindDropShadow = 0,
    kZVBitmapEffectKindInnerShadow = 1,
    kZVBitmapEffectKindOuterGlow = 2,
    kZVBitmapEffectKindInnerGlow = 3,
    kZVBitmapEffectKindColorOverlay = 4,
    kZVBitmapEffectKindCount = 5,
};

// The flag bit of a kind is 1 << kind.
enum : uint32_t
{
    kZVBitmapEffectFlagDropShadow = 1,
    kZVBitmapEffectFlagInnerShadow = 2,
    kZVBitmapEffectFlagOuterGlow = 4,
    kZVBitmapEffectFlagInnerGlow = 8,
    kZVBitmapEffectFlagColorOverlay = 16,
};

// Parameters: blend mode in bits 0-3, filter 4-6, size 7-14, spread 15-22, then the angle in
// 23-31 for shadows, or the range in 23-30 and the source in bit 31 for glows. The distance
// keeps its value in bits 0-14.
struct ZVBitmapEffect
{
    uint32_t color; // 0xAARRGGBB, AA the effect's opacity
    uint32_t parameters;
    uint32_t distance;
    uint8_t knockout; // bit 0
};

// Every block is present whether or not its flag is set; blocks in kind order.
struct ZVObjectBitmapEffects
{
    uint32_t flags;
    ZVBitmapEffect effects[kZVBitmapEffectKindCount];
};

// ---- A graphic's gradient -----------------------------------------------------------------------

// One entry of a colour ramp: the offset 0-65535 and the colour (ARGB, not premultiplied) are
// what the record keeps; the pixel and step are filled by the gradient shader's set-up.
struct ZVGradientStop
{
    uint32_t offset;
    uint32_t color;
    uint32_t pixel;
    uint32_t step;
};

// Flags: the kind in bits 0-3 ("Interface.GradientFillKind": 0 none, 3 linear, 4 radial,
// 5 conical, 6 diamond, 7 spiral, 8 xy, 9 sqrtxy), the quality in bits 4-5 (1 good), mirror
// bit 6, wrap bit 7.
struct ZVGradientFill
{
    uint32_t flags;
    uint8_t repeat;
    uint8_t stop_count;
    int16_t origin_x, origin_y;
    int16_t primary_x, primary_y;
    int16_t secondary_x, secondary_y;
    // Where the three points lie relative to the reference rectangle, for resizing; an origin
    // x and y of -32768 mark it unset.
    int16_t old_origin_x, old_origin_y;
    int16_t old_primary_x, old_primary_y;
    int16_t old_secondary_x, old_secondary_y;
    ZVRectangle old_rect;
    ZVGradientStop *ramp; // owned, stop_count entries in offset order
};

enum : uint32_t
{
    kZVGradientFillKindMask = 0x0f,
    kZVGradientFillKindNone = 0,
    kZVGradientFillKindLinear = 3,
    kZVGradientFillQualityShift = 4,
    kZVGradientFillQualityMask = 0x30,
    kZVGradientFillMirror = 1 << 6,
    kZVGradientFillWrap = 1 << 7,
};

// ---- Shape paths --------------------------------------------------------------------------------

// The engine's counted vector path: command bytes ending in 0, and points as pairs of 32-bit
// coordinates in pixels × 256, both inside the one block the header starts.
struct ZVShapePath
{
    uint32_t references;
    uint8_t *commands;
    int32_t *points;
};

enum : uint8_t
{
    kZVShapePathEnd = 0,
    kZVShapePathMoveTo = 1,     // 1 point
    kZVShapePathLineTo = 2,     // 1 point
    kZVShapePathCubicTo = 3,    // 3 points: two control points, the end
    kZVShapePathQuadraticTo = 4, // 2 points: the control point, the end
    kZVShapePathClose = 5,
};

// ---- Images and theme parts ---------------------------------------------------------------------

enum : uint8_t
{
    kZVImageDescriptorHasTransform = 1 << 0,
    kZVImageDescriptorHasCenter = 1 << 1,
};

enum : uint32_t
{
    kZVImageDataNone = 0,
    kZVImageDataPNG = 1,
    kZVImageDataGIF = 2,
    kZVImageDataJPEG = 3,
};

// What an image draw hands over. The transform applies about the destination origin; the centre
// rectangle (nine-part stretching) is in image pixels divided by the scales; the image is drawn
// at its pixel size divided by the scales (0 counts as 1). The encoded bytes are filled only
// for print contexts.
struct ZVImageDescriptor
{
    uint8_t flags;
    ZVGfxAffineTransform transform;
    ZVGfxRectangle center;
    ZVGfxFilterQuality filter;
    float x_scale, y_scale;
    ZVGfxImage *image; // not retained
    uint32_t data_type;
    const void *data_bits;
    uint32_t data_size;
};

// The theme's record of one part to draw: the platform theme, part and state, the destination
// and the theme's own clip, and an optional further clip, in card coordinates.
struct ZVThemePartInfo
{
    void *theme;
    int32_t part;
    int32_t state;
    ZVRectangle destination;
    ZVRectangle theme_clip;
    uint8_t has_clip;
    ZVRectangle clip;
};

// ---- The interface ------------------------------------------------------------------------------

// Each context keeps one current state (ink, opacity, colours, fill and line style, dashes,
// miter limit, gradient, clip). Save and Restore on a screen context push and pop the whole
// graphics-layer state but not the values the getters answer, so drawers set ink, opacity and
// styles again after a Restore. Layers, saves and graphics locks are strictly paired.
class ZVDrawingContext
{
public:
    virtual ~ZVDrawingContext() {}

    // What is drawn until the matching EndLayer is composited as one with the ink and opacity
    // current here; groups nest.
    virtual void BeginLayer(bool isolated) = 0;
    // A group carrying the bitmap effects over the rectangle grown by them; false when nothing
    // of it can show (no group was begun, so no EndLayer follows).
    virtual bool BeginLayerWithEffects(const ZVObjectBitmapEffects &effects, const ZVRectangle &rect) = 0;
    virtual void EndLayer() = 0;
    virtual ZVDrawingContextKind GetKind() = 0;
    // Whether the area drawn on is known to be opaque; answers the previous setting.
    virtual bool ChangeOpaque(bool opaque) = 0;
    virtual void Reserved1() = 0;

    virtual void Save() = 0;
    virtual void Restore() = 0;
    virtual void ClipToRect(const ZVRectangle &rect) = 0;
    virtual void SetClip(const ZVRectangle &rect) = 0;
    // Rounded outward to whole pixels.
    virtual ZVRectangle GetClip() = 0;
    virtual void ResetClip() = 0;
    // Card point (x, y) lands where (0, 0) did; cumulative.
    virtual void SetOrigin(int16_t x, int16_t y) = 0;
    virtual void ClearOrigin() = 0;
    virtual void SetAntialiased(bool antialiased) = 0;

    virtual void SetInk(ZVInk ink) = 0;
    virtual ZVInk GetInk() = 0;
    virtual void SetOpacity(uint8_t opacity) = 0;
    virtual uint8_t GetOpacity() = 0;
    virtual void SetForeground(const ZVColor &color) = 0;
    // The colour behind opaque text.
    virtual void SetBackground(const ZVColor &color) = 0;
    // Lengths in pixels, 0 standing for 0.01; used while the line style is dashed.
    virtual void SetDashes(uint16_t phase, const uint8_t *lengths, uint16_t count) = 0;
    // With style 1 and a pattern, fills and strokes use the pattern anchored at (x, y). The
    // pattern is retained.
    virtual void SetFillStyle(int16_t style, ZVPatternRef pattern, int16_t x, int16_t y) = 0;
    virtual void GetFillStyle(int16_t &r_style, ZVPatternRef &r_pattern, int16_t &r_x, int16_t &r_y) = 0;
    // Width 0 is a one-pixel hairline.
    virtual void SetLineStyle(uint16_t width, int16_t style, int16_t cap, int16_t join) = 0;
    virtual void GetLineStyle(uint16_t &r_width, int16_t &r_style, int16_t &r_cap, int16_t &r_join) = 0;
    virtual void SetMiterLimit(double limit) = 0;
    virtual double GetMiterLimit() = 0;
    // None keeps a screen context's paint as it is.
    virtual void SetGradient(const ZVGradientFill *gradient) = 0;

    virtual void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) = 0;
    // One point draws a dot; closed draws a polygon's outline.
    virtual void DrawLines(const ZVPoint *points, uint16_t count, bool closed) = 0;
    virtual void DrawSegments(const ZVLineSegment *segments, uint16_t count) = 0;
    virtual void DrawText(float x, int32_t y, ZVStringRef text, ZVFont *font, bool opaque, bool chunked,
                          bool right_to_left) = 0;
    // Start and length in UTF-16 code units; opaque fills the text's box with the background
    // colour first.
    virtual void DrawTextRange(float x, int32_t y, ZVStringRef text, uint32_t start, uint32_t length, ZVFont *font,
                               bool opaque, bool chunked, bool right_to_left) = 0;
    // Inside keeps the stroke within the rectangle; inset shrinks a fill by half the line width.
    virtual void StrokeRect(const ZVRectangle &rect, bool inside) = 0;
    virtual void FillRect(const ZVRectangle &rect, bool inset) = 0;
    virtual void FillRects(const ZVRectangle *rects, uint16_t count) = 0;
    // Non-zero winding.
    virtual void FillPolygon(const ZVPoint *points, uint16_t count) = 0;
    // Corner is the corner's diameter in pixels.
    virtual void StrokeRoundRect(const ZVRectangle &rect, uint16_t corner, bool inside) = 0;
    virtual void FillRoundRect(const ZVRectangle &rect, uint16_t corner, bool inset) = 0;
    // The ellipse inscribed in the rectangle; whole degrees counter-clockwise from 3 o'clock.
    virtual void StrokeArc(const ZVRectangle &rect, uint16_t start, uint16_t span, bool inside) = 0;
    virtual void StrokeSector(const ZVRectangle &rect, uint16_t start, uint16_t span, bool inside) = 0;
    virtual void FillSector(const ZVRectangle &rect, uint16_t start, uint16_t span, bool inset) = 0;
    virtual void StrokePath(ZVShapePath *path) = 0;
    virtual void FillPath(ZVShapePath *path, bool even_odd) = 0;
    // Only a print context acts on a metafile; copy asks it to keep its own copy of the bytes.
    virtual void DrawMetafile(const void *bytes, uint32_t length, bool copy, const ZVRectangle &bounds,
                              const ZVRectangle &visible) = 0;
    virtual void Reserved2(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                           uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                           uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) = 0;
    // Image point (sx, sy) lands on (dx, dy), showing the width × height area there.
    virtual void DrawImage(const ZVImageDescriptor &image, int16_t sx, int16_t sy, uint16_t width, uint16_t height,
                           int16_t dx, int16_t dy) = 0;
    virtual void MarkLink(ZVStringRef link, const ZVRectangle &rect) = 0;
    virtual void Reserved3(uintptr_t, uintptr_t, uintptr_t) = 0;
    virtual bool DrawTheme(uint32_t kind, const ZVThemePartInfo &part) = 0;
    // A graphics-layer context for direct drawing in card coordinates, until UnlockGraphics.
    virtual bool LockGraphics(ZVGfxContext *&r_context) = 0;
    virtual void UnlockGraphics(ZVGfxContext *context) = 0;
    virtual uintptr_t Reserved4() = 0;
    virtual void Reserved5(uintptr_t) = 0;

    virtual int16_t GetDepth() = 0;
    // The display's colours: records the display owns, not to be changed.
    virtual const ZVColor &GetBlack() = 0;
    virtual const ZVColor &GetWhite() = 0;
    virtual const ZVColor &GetGray() = 0;
    virtual const ZVColor &GetBackgroundColor() = 0;
};

// ---- What the contexts use of the layers above --------------------------------------------------

struct ZVDrawingColors
{
    ZVColor black, white, gray, background;
};

// The image layer's fill patterns as the contexts hold and draw them (images/image_pattern.h).
class ZVDrawingPatterns
{
public:
    // A context holds a pattern by the pattern's own count while it is the fill.
    virtual ZVPatternRef Retain(ZVPatternRef pattern) = 0;
    virtual void Release(ZVPatternRef pattern) = 0;
    // The pattern's image for drawing at the device transform, the image's own transform and a
    // filter; every successful lock is followed by one unlock.
    virtual bool Lock(ZVPatternRef pattern, const ZVGfxAffineTransform &device, ZVGfxImage *&r_image,
                      ZVGfxAffineTransform &r_transform, ZVGfxFilterQuality &r_filter) = 0;
    virtual void Unlock(ZVPatternRef pattern, ZVGfxImage *image) = 0;

protected:
    ~ZVDrawingPatterns() = default;
};
extern ZVWired<ZVDrawingPatterns> ZVTheDrawingPatterns;

// The display's theme, which paints the parts the contexts are asked to draw (display/theme.h).
class ZVThemePainter
{
public:
    // False when the part was not drawn.
    virtual bool DrawPart(ZVGfxContext *context, uint32_t kind, const ZVThemePartInfo &part) = 0;
    // The size of the part record the print context copies (0 while the theme paints nothing).
    virtual uint32_t PartSize() = 0;

protected:
    ~ZVThemePainter() = default;
};
extern ZVWired<ZVThemePainter> ZVTheThemePainter;

// The text layer's fonts, which the contexts measure and draw text with (text/font.h).
class ZVDrawingFonts
{
public:
    virtual int32_t MeasureRange(ZVFont *font, ZVStringRef text, uint32_t start, uint32_t length,
                                 const ZVGfxAffineTransform &transform) = 0;
    virtual int32_t GetAscent(ZVFont *font) = 0;
    virtual int32_t GetDescent(ZVFont *font) = 0;
    virtual void DrawRange(ZVGfxContext *context, float x, int32_t y, ZVStringRef text, uint32_t start,
                           uint32_t length, ZVFont *font, bool right_to_left, bool in_runs) = 0;
    // The font as the graphics layer draws it, for back ends that draw text themselves.
    virtual ZVGfxFont GetGfxFont(ZVFont *font) = 0;

protected:
    ~ZVDrawingFonts() = default;
};
extern ZVWired<ZVDrawingFonts> ZVTheDrawingFonts;

// The display's four colours, which it sets when it opens and when the system colours change.
void ZVDrawingSetColors(const ZVDrawingColors &colors);
// Black 0, white 0xFFFF, gray 0x8080 and background 0xC0C0 in each channel until set.
const ZVDrawingColors &ZVDrawingGetColors();
