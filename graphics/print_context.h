// The recording print context: the drawing-context interface over one printed page, kept as a
// tree of marks instead of pixels. A printer back end derives from it, renders the marks it can
// itself and has the others rasterised through a screen context over a raster it provides. Marks
// share stroke and fill settings through copy-on-write state records; all memory comes from the
// page's own blocks, freed together with the page.
#pragma once

#include "foundation/wired.h"
#include "graphics/drawing_context.h"

struct ZVPrintStrokeState
{
    int16_t style;
    int16_t width;
    int16_t cap;
    int16_t join;
    uint8_t *dashes; // in page storage
    uint16_t dash_count;
    uint16_t dash_phase;
    double miter_limit;
};

struct ZVPrintFillState
{
    int16_t style;
    ZVColor color;
    ZVPatternRef pattern; // retained
    int16_t pattern_x;
    int16_t pattern_y;
    const ZVGradientFill *gradient; // not copied
    ZVPrintFillState *previous;     // the record allocated before it in the same chain
};

typedef uint32_t ZVPrintMarkKind;
enum : ZVPrintMarkKind
{
    kZVPrintMarkLine = 1,
    kZVPrintMarkPoints = 2,
    kZVPrintMarkText = 3,
    kZVPrintMarkRectangle = 4,
    kZVPrintMarkRoundRectangle = 5,
    kZVPrintMarkArc = 6,
    kZVPrintMarkImage = 7,
    kZVPrintMarkMetafile = 8,
    kZVPrintMarkTheme = 10,
    kZVPrintMarkGroup = 11,
    kZVPrintMarkLink = 12,
    kZVPrintMarkPath = 13,
};

struct ZVPrintMark
{
    ZVPrintMarkKind kind;
    ZVPrintMark *next;
    ZVPrintMark *previous;
    ZVRectangle clip;
    ZVPrintStrokeState *stroke;
    ZVPrintFillState *fill;
};

struct ZVPrintLineMark
{
    ZVPrintMark header;
    int16_t x1, y1, x2, y2;
};

struct ZVPrintPointsMark
{
    ZVPrintMark header;
    ZVPoint *points;
    uint16_t count;
    uint8_t closed;
};

struct ZVPrintTextMark
{
    ZVPrintMark header;
    ZVPrintFillState *background;
    ZVFont *font;
    int16_t x;
    int16_t y;
    void *text; // UTF-16 units or native bytes
    uint16_t length;
    uint8_t is_unicode;
};

// Rectangles, rounded rectangles and arcs: width is the line width when inside or inset was
// asked, else 0.
struct ZVPrintRectangleMark
{
    ZVPrintMark header;
    ZVRectangle rect;
    int16_t width;
};

struct ZVPrintRoundRectangleMark
{
    ZVPrintMark header;
    ZVRectangle rect;
    uint16_t corner;
    int16_t width;
};

struct ZVPrintArcMark
{
    ZVPrintMark header;
    ZVRectangle rect;
    uint16_t start;
    uint16_t span;
    uint8_t is_sector; // bit 0
    int16_t width;
};

struct ZVPrintImageMark
{
    ZVPrintMark header;
    ZVImageDescriptor descriptor; // its image retained
    int16_t sx, sy;
    uint16_t width, height;
    int16_t dx, dy;
    ZVPrintImageMark *next_image;
};

struct ZVPrintMetafileMark
{
    ZVPrintMark header;
    uint32_t copied;
    const void *bytes;
    uint32_t length;
    ZVRectangle visible;
    ZVRectangle bounds;
};

// The part record's bytes follow the mark.
struct ZVPrintThemeMark
{
    ZVPrintMark header;
    uint32_t kind;
    ZVThemePartInfo *part;
};

struct ZVPrintGroupMark
{
    ZVPrintMark header;
    ZVPrintMark *first_child;
    ZVPrintMark *last_child;
    uint8_t opacity;
    uint8_t ink;
    const ZVObjectBitmapEffects *effects; // not copied
    ZVRectangle effects_rect;
};

struct ZVPrintLinkMark
{
    ZVPrintMark header;
    char *link; // NUL-terminated native text
    ZVRectangle rect;
};

struct ZVPrintPathMark
{
    ZVPrintMark header;
    uint32_t command_count;
    uint8_t *commands;
    uint32_t point_count;
    int32_t *points; // two values each
    uint32_t even_odd;
};

class ZVPrintContext : public ZVDrawingContext
{
public:
    explicit ZVPrintContext(const ZVRectangle &page);
    ~ZVPrintContext() override;
    ZVPrintContext(const ZVPrintContext &) = delete;
    ZVPrintContext &operator=(const ZVPrintContext &) = delete;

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

    // The back end's hooks: whether it renders the mark itself, rendering it, and the raster
    // that a mark it cannot render is drawn into (the word is Reserved4 of the screen context
    // that drew it). A refused raster is still ended.
    virtual bool CanRenderMark(ZVPrintMark *mark) = 0;
    virtual void RenderMark(ZVPrintMark *mark) = 0;
    virtual bool BeginRasterFallback(const ZVRectangle &area, ZVGfxContext *&r_context) = 0;
    virtual void EndRasterFallback(uintptr_t word) = 0;

    // Each child of the root group through the hooks, in order.
    void RenderPage();
    ZVPrintGroupMark *GetRootGroup() const { return m_root; }
    // Whether a mark or its data could not be recorded, so the page is not what was drawn.
    bool HasFailed() const { return m_failed; }

    // Draws the mark onto the target within the clip, stopping after the stop mark; true when
    // the stop mark was reached.
    static bool RenderMarkOnto(ZVDrawingContext &target, ZVPrintMark *mark, ZVPrintMark *stop,
                               const ZVRectangle &clip);

private:
    struct Block;
    struct GroupEntry
    {
        GroupEntry *enclosing;
        uint32_t nesting;
        ZVPrintGroupMark *group;
    };

    void *Allocate(size_t size);
    void *Copy(const void *bytes, size_t size);
    ZVPrintMark *NewMark(ZVPrintMarkKind kind, size_t size, bool stroke, bool fill);
    ZVPrintStrokeState *NewStrokeState();
    ZVPrintFillState *NewFillState(bool background);
    ZVPrintStrokeState *WritableStroke();
    ZVPrintFillState *WritableFill();
    ZVPrintFillState *WritableBackground();
    void PushGroup(ZVPrintGroupMark *group);
    ZVPrintGroupMark *BeginGroup();
    void RecordRectangle(ZVPrintMarkKind kind, const ZVRectangle &rect, bool stroke, bool thick, uint16_t corner,
                         uint16_t start, uint16_t span, uint8_t sector);
    void RecordPath(ZVShapePath *path, bool stroke, bool even_odd);

    ZVInk m_ink = kZVInkSrcCopy;
    uint8_t m_opacity = 255;
    ZVRectangle m_clip;
    ZVPrintStrokeState *m_stroke = nullptr;
    ZVPrintFillState *m_fill = nullptr;
    ZVPrintFillState *m_background = nullptr;
    ZVPrintImageMark *m_images = nullptr;
    uint8_t m_stroke_in_use = 0, m_fill_in_use = 0, m_background_in_use = 0;
    GroupEntry *m_groups = nullptr;
    ZVRectangle *m_clips = nullptr;
    uint32_t m_clip_capacity = 0, m_clip_count = 0;
    Block *m_blocks = nullptr;
    ZVPrintGroupMark *m_root = nullptr;
    bool m_failed = false;
};

// What the print context asks of the controls' bitmap effects: the part of a rectangle's content
// they need within a clip, and the area they can touch around it.
class ZVPrintEffects
{
public:
    virtual ZVRectangle NeededArea(const ZVObjectBitmapEffects *effects, const ZVRectangle &rect,
                                   const ZVRectangle &clip) = 0;
    virtual ZVRectangle ComputeClip(const ZVObjectBitmapEffects *effects, const ZVRectangle &rect) = 0;

protected:
    ~ZVPrintEffects() = default;
};
extern ZVWired<ZVPrintEffects> ZVThePrintEffects;
