// The screen drawing context: the drawing-context interface over one graphics-layer context
// (a window surface, a tile of the tile cache, an offscreen raster). It turns the engine's
// integer, ink-based drawing into the layer's float paths, paints and blend modes: inks onto
// blend modes, strokes on pixel centres, arcs and rounded corners as Bézier curves in half-pixel
// units, dashes, gradients, patterns, bitmap effects, nine-part images and text. The snapshot
// context is the same drawing, answering kind 1.
#pragma once

#include "graphics/drawing_context.h"

class ZVGraphicsContext : public ZVDrawingContext
{
public:
    // A new surface of width × height pixels (cleared), over caller pixels, or over a context
    // that is retained. When the surface cannot be made the context holds none and draws
    // nothing.
    ZVGraphicsContext(uint32_t width, uint32_t height, bool has_alpha);
    ZVGraphicsContext(uint32_t width, uint32_t height, uint32_t stride, void *pixels, bool has_alpha);
    explicit ZVGraphicsContext(ZVGfxContext *context);
    ~ZVGraphicsContext() override;
    ZVGraphicsContext(const ZVGraphicsContext &) = delete;
    ZVGraphicsContext &operator=(const ZVGraphicsContext &) = delete;

    // The held graphics-layer context (borrowed), or none.
    ZVGfxContext *GetGfxContext() const { return m_context; }

    void BeginLayer(bool isolated) override;
    bool BeginLayerWithEffects(const ZVObjectBitmapEffects &effects, const ZVRectangle &rect) override;
    void EndLayer() override;
    ZVDrawingContextKind GetKind() override;
    bool ChangeOpaque(bool opaque) override;
    void Reserved1() override;
    void Save() override;
    void Restore() override;
    void ClipToRect(const ZVRectangle &rect) override;
    void SetClip(const ZVRectangle &rect) override;
    ZVRectangle GetClip() override;
    void ResetClip() override;
    void SetOrigin(int16_t x, int16_t y) override;
    void ClearOrigin() override;
    void SetAntialiased(bool antialiased) override;
    void SetInk(ZVInk ink) override;
    ZVInk GetInk() override;
    void SetOpacity(uint8_t opacity) override;
    uint8_t GetOpacity() override;
    void SetForeground(const ZVColor &color) override;
    void SetBackground(const ZVColor &color) override;
    void SetDashes(uint16_t phase, const uint8_t *lengths, uint16_t count) override;
    void SetFillStyle(int16_t style, ZVPatternRef pattern, int16_t x, int16_t y) override;
    void GetFillStyle(int16_t &r_style, ZVPatternRef &r_pattern, int16_t &r_x, int16_t &r_y) override;
    void SetLineStyle(uint16_t width, int16_t style, int16_t cap, int16_t join) override;
    void GetLineStyle(uint16_t &r_width, int16_t &r_style, int16_t &r_cap, int16_t &r_join) override;
    void SetMiterLimit(double limit) override;
    double GetMiterLimit() override;
    void SetGradient(const ZVGradientFill *gradient) override;
    void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) override;
    void DrawLines(const ZVPoint *points, uint16_t count, bool closed) override;
    void DrawSegments(const ZVLineSegment *segments, uint16_t count) override;
    void DrawText(float x, int32_t y, ZVStringRef text, ZVFont *font, bool opaque, bool chunked,
                  bool right_to_left) override;
    void DrawTextRange(float x, int32_t y, ZVStringRef text, uint32_t start, uint32_t length, ZVFont *font,
                       bool opaque, bool chunked, bool right_to_left) override;
    void StrokeRect(const ZVRectangle &rect, bool inside) override;
    void FillRect(const ZVRectangle &rect, bool inset) override;
    void FillRects(const ZVRectangle *rects, uint16_t count) override;
    void FillPolygon(const ZVPoint *points, uint16_t count) override;
    void StrokeRoundRect(const ZVRectangle &rect, uint16_t corner, bool inside) override;
    void FillRoundRect(const ZVRectangle &rect, uint16_t corner, bool inset) override;
    void StrokeArc(const ZVRectangle &rect, uint16_t start, uint16_t span, bool inside) override;
    void StrokeSector(const ZVRectangle &rect, uint16_t start, uint16_t span, bool inside) override;
    void FillSector(const ZVRectangle &rect, uint16_t start, uint16_t span, bool inset) override;
    void StrokePath(ZVShapePath *path) override;
    void FillPath(ZVShapePath *path, bool even_odd) override;
    void DrawMetafile(const void *bytes, uint32_t length, bool copy, const ZVRectangle &bounds,
                      const ZVRectangle &visible) override;
    void Reserved2(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                   uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                   uintptr_t, uintptr_t, uintptr_t) override;
    void DrawImage(const ZVImageDescriptor &image, int16_t sx, int16_t sy, uint16_t width, uint16_t height, int16_t dx,
                   int16_t dy) override;
    void MarkLink(ZVStringRef link, const ZVRectangle &rect) override;
    void Reserved3(uintptr_t, uintptr_t, uintptr_t) override;
    bool DrawTheme(uint32_t kind, const ZVThemePartInfo &part) override;
    bool LockGraphics(ZVGfxContext *&r_context) override;
    void UnlockGraphics(ZVGfxContext *context) override;
    uintptr_t Reserved4() override;
    void Reserved5(uintptr_t) override;
    int16_t GetDepth() override;
    const ZVColor &GetBlack() override;
    const ZVColor &GetWhite() override;
    const ZVColor &GetGray() override;
    const ZVColor &GetBackgroundColor() override;

private:
    void Initialize();
    // The rectangle shrunk by e on every side, never below 0 wide or high.
    ZVGfxRectangle Inset(const ZVRectangle &rect, float e) const;
    float StrokeInset(bool inside) const;
    float FillInset(bool inset) const;
    void ApplyDashes();
    // The arc (or the sector, with its radii) of the ellipse in the rectangle as the current
    // path; false when there is nothing to draw.
    bool AddArcPath(const ZVGfxRectangle &rect, uint16_t start, uint16_t span, bool sector);
    void AddRoundRectPath(const ZVGfxRectangle &rect, float radius);
    bool AddShapePath(ZVShapePath *path);

    ZVGfxContext *m_context = nullptr;
    ZVColor m_background;
    ZVInk m_ink = kZVInkSrcCopy;
    uint8_t m_opacity = 255;
    int32_t m_pattern_x = 0, m_pattern_y = 0;
    ZVPatternRef m_pattern = nullptr;
    int16_t m_fill_style = kZVFillStyleSolid;
    uint16_t m_line_width = 0;
    int16_t m_line_style = kZVLineStyleSolid;
    int16_t m_cap = kZVLineCapButt;
    int16_t m_join = kZVLineJoinBevel;
    double m_miter_limit = 0.0;
    float m_dash_phase = 0.0f;
    float *m_dash_lengths = nullptr;
    uint32_t m_dash_count = 0;
    bool m_antialias_forced = false;
};

// An object rendered into an image: the screen context's drawing, answering kind 1.
class ZVSnapshotContext : public ZVGraphicsContext
{
public:
    using ZVGraphicsContext::ZVGraphicsContext;
    ZVDrawingContextKind GetKind() override;
};

// The blend mode an ink draws with; any value outside 0-49 draws source-over.
ZVGfxBlendMode ZVInkGetBlendMode(uint32_t ink);
// The blend mode of an effect's 4-bit blend code.
ZVGfxBlendMode ZVBitmapEffectGetGfxBlendMode(uint32_t code);
// The graphics layer's record of a control's effects.
void ZVBitmapEffectsToGfx(const ZVObjectBitmapEffects &effects, ZVGfxBitmapEffects &r_effects);
