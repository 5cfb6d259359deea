// The object drawing interface over a graphics-layer context: borders, fills and outlines drawn
// with Cairo into any ZVGfxContext (a snapshot bitmap, a test surface). Patterns and text wait
// for the pattern and text layers: a tiled fill without an image draws nothing.
#pragma once

#include "graphics/gfx/gfx.h"
#include "objects/object_appearance.h"

class ZVGfxObjectDrawContext : public ZVObjectDrawContext
{
public:
    // The context is retained for the object's life.
    explicit ZVGfxObjectDrawContext(ZVGfxContext *context);
    ~ZVGfxObjectDrawContext() override;
    ZVGfxObjectDrawContext(const ZVGfxObjectDrawContext &) = delete;
    ZVGfxObjectDrawContext &operator=(const ZVGfxObjectDrawContext &) = delete;

    uint16_t getdepth() override;
    void getstandardcolor(uint32_t which, ZVColor &r_color) override;
    void setforeground(const ZVColor &color) override;
    void setfillstyle(uint32_t style, ZVPatternRef pattern, int16_t origin_x, int16_t origin_y) override;
    void fillrect(const ZVRectangle &rect) override;
    void fillpolygon(const ZVPoint *points, uint32_t count) override;
    void getlinestyle(uint16_t &r_width, float &r_miter_limit) override;
    void setlinestyle(uint16_t width, float miter_limit) override;
    void drawrect(const ZVRectangle &rect) override;
    void drawtext(int16_t x, int16_t y, ZVStringRef text, ZVFontRecord *font, bool right_to_left) override;

    ZVGfxContext *gfx() const { return m_context; }
    // One bit for tests of the monochrome rules.
    uint16_t depth = 32;

private:
    void applyfill();
    ZVGfxContext *m_context;
    ZVColor m_foreground;
    uint32_t m_style = kZVFillSolid;
    uint16_t m_line_width = 1;
    float m_miter_limit = 10.0f;
};
