// The object drawing interface over graphics/gfx: polygons and rectangles are filled without
// antialiasing so that one-pixel bevel bands land on whole pixels, as the borders expect.
#include "objects/object_draw_gfx.h"

// Takes a reference of its own on the graphics context, which the destructor gives back, so the
// context stays alive as long as this object does.
ZVGfxObjectDrawContext::ZVGfxObjectDrawContext(ZVGfxContext *context)
    : m_context(ZVGfxContextRetain(context)), m_foreground{0, 0, 0, 0, 7}
{
    // Set once here; the drawing methods below rely on it and don't set it again.
    ZVGfxContextSetShouldAntialias(m_context, false);
}

ZVGfxObjectDrawContext::~ZVGfxObjectDrawContext() { ZVGfxContextRelease(m_context); }

uint16_t ZVGfxObjectDrawContext::getdepth() { return depth; }

void ZVGfxObjectDrawContext::getstandardcolor(uint32_t which, ZVColor &r_color)
{
    // An index of 7 or more falls back to the dark entry, so the read stays inside the table.
    r_color = ZVStandardColors[which < kZVStandardColorCount ? which : kZVDrawColorDark];
}

// Only stored: the graphics context sees the colour when the next drawing call runs applyfill.
void ZVGfxObjectDrawContext::setforeground(const ZVColor &color) { m_foreground = color; }

void ZVGfxObjectDrawContext::setfillstyle(uint32_t style, ZVPatternRef, int16_t, int16_t) { m_style = style; }

// Pushes the stored colour and style to both the fill and the stroke colour, so fillrect,
// fillpolygon and drawrect must call it before they paint.
void ZVGfxObjectDrawContext::applyfill()
{
    // The pixel decides: on a one-bit context its lowest bit may have been turned.
    uint32_t pixel = m_foreground.pixel;
    float opacity = m_style == kZVFillSolid ? 1.0f : 0.0f;
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: pixel 0xff8000 gives 1.0,
    // about 0.502 and 0.0.
    ZVGfxContextSetFillRGBAColor(m_context, float((pixel >> 16) & 0xff) / 255.0f, float((pixel >> 8) & 0xff) / 255.0f,
                                 float(pixel & 0xff) / 255.0f, opacity);
    ZVGfxContextSetStrokeRGBAColor(m_context, float((pixel >> 16) & 0xff) / 255.0f,
                                   float((pixel >> 8) & 0xff) / 255.0f, float(pixel & 0xff) / 255.0f, opacity);
}

void ZVGfxObjectDrawContext::fillrect(const ZVRectangle &rect)
{
    applyfill();
    ZVGfxContextBeginPath(m_context);
    ZVGfxContextAddRectangle(m_context, ZVGfxRectangle{float(rect.x), float(rect.y), float(rect.width),
                                                       float(rect.height)});
    ZVGfxContextFill(m_context);
}

void ZVGfxObjectDrawContext::fillpolygon(const ZVPoint *points, uint32_t count)
{
    // Fewer than three points enclose no area, and the check also keeps points[0] from being read
    // when count is 0.
    if (count < 3)
        return;
    applyfill();
    ZVGfxContextBeginPath(m_context);
    ZVGfxContextMoveTo(m_context, float(points[0].x), float(points[0].y));
    for (uint32_t i = 1; i < count; i++)
        ZVGfxContextLineTo(m_context, float(points[i].x), float(points[i].y));
    // Joins the last point to the first, so callers needn't repeat the starting point.
    ZVGfxContextCloseSubpath(m_context);
    ZVGfxContextFill(m_context);
}

void ZVGfxObjectDrawContext::getlinestyle(uint16_t &r_width, float &r_miter_limit)
{
    r_width = m_line_width;
    r_miter_limit = m_miter_limit;
}

void ZVGfxObjectDrawContext::setlinestyle(uint16_t width, float miter_limit)
{
    // The copies kept here are what getlinestyle returns, so a caller can read the style, change
    // it and put it back.
    m_line_width = width;
    m_miter_limit = miter_limit;
    ZVGfxContextSetStrokeWidth(m_context, float(width));
    ZVGfxContextSetStrokeMiterLimit(m_context, miter_limit);
}

void ZVGfxObjectDrawContext::drawrect(const ZVRectangle &rect)
{
    // The stroke runs along the middle of a band w wide inside the rectangle.
    float w = float(m_line_width);
    // An empty rectangle less the line width would give a negative size.
    if (rect.width == 0 || rect.height == 0 || w <= 0)
        return;
    applyfill();
    ZVGfxContextBeginPath(m_context);
    // With x 10, width 20 and a line of 2, the path runs from 11 to 29 and the stroke covers 10 to
    // 12 and 28 to 30, never leaving the rectangle.
    ZVGfxContextAddRectangle(m_context, ZVGfxRectangle{float(rect.x) + w / 2, float(rect.y) + w / 2,
                                                       float(rect.width) - w, float(rect.height) - w});
    ZVGfxContextStroke(m_context);
}

void ZVGfxObjectDrawContext::drawtext(int16_t, int16_t, ZVStringRef, ZVFontRecord *, bool) {}
