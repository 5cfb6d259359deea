// Scrollbar drawing: through the theme when it supports the widget, otherwise the engine's own
// track, arrows, thumb, progress blocks, scale pointer, ticks and value text, with the blue
// thumbs, grips, shaded progress and grooved scales of the "Macintosh" look.
#include <cmath>

#include "stacks/control_draw.h"
#include "controls/scrollbar/scrollbar.h"
#include "display/theme.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/object_appearance.h"
#include "stacks/stack_internal.h"

namespace
{
// True when at least one of the given bits is set; with a mask of several bits it does not require
// them together.
bool Has(ZVScrollbar *s, uint32_t bits) { return (s->flags & bits) != 0; }

// The origin moves in by the full amount even when nothing is left, while the size stops at 0: a
// width of 3 inset by 2 gives -1, which would wrap to 65535 in the unsigned field.
ZVRectangle Inset(const ZVRectangle &r, int32_t by)
{
    int32_t w = int32_t(r.width) - 2 * by, h = int32_t(r.height) - 2 * by;
    return {int16_t(r.x + by), int16_t(r.y + by), uint16_t(w < 0 ? 0 : w), uint16_t(h < 0 ? 0 : h)};
}

void Color(ZVScrollbar *s, ZVDrawingContext *context, uint32_t index)
{
    ZVObjectSetForeground(s, context, index, false, false);
}

// The fixed colours of the "Macintosh" look.
enum MacColor
{
    kDarkGray,
    kBlue1,
    kBlue2,
    kBlue3,
    kBlue4,
    kBlue5,
    kLightGray,
};
// Rows are indexed by MacColor and must stay in its order. Each channel is 16 bits wide.
const uint16_t kMacColors[][3] = {{0x7070, 0x7070, 0x7070}, {0xCCCC, 0xCCCC, 0xFFFF}, {0x9999, 0x9999, 0xFFFF},
                                  {0x6666, 0x6666, 0xCCCC}, {0x3333, 0x3333, 0x9999}, {0x0000, 0x0000, 0x5555},
                                  {0xE8E8, 0xE8E8, 0xE8E8}};

void Mac(ZVDrawingContext *context, int which)
{
    const uint16_t *c = kMacColors[which];
    // The pixel value takes the high byte of each channel, so 0xCCCC, 0xCCCC, 0xFFFF packs to
    // 0xCCCCFF; the full 16-bit channels go along beside it.
    ZVColor color = {uint32_t(c[0] >> 8) << 16 | uint32_t(c[1] >> 8) << 8 | uint32_t(c[2] >> 8), c[0], c[1], c[2], 0};
    context->SetForeground(color);
}

// The engine's own "Macintosh" drawing applies only while no theme is loaded. With a theme present
// that cannot draw this widget, drawing falls back to the general path instead.
bool MacintoshWithoutTheme() { return ZVLookAndFeel == kZVLookAndFeelMacintosh && ZVCurrentTheme == nullptr; }

ZVPoint P(int32_t x, int32_t y) { return ZVPoint{int16_t(x), int16_t(y)}; }

void Line(ZVDrawingContext *context, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    context->DrawLine(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
}

// The measured box is relative to the baseline, so its top is negative: a box with y -11 and
// height 14 means an ascent of 11 and a descent of 3.
void FontMetrics(ZVScrollbar *s, int32_t &r_ascent, int32_t &r_descent)
{
    ZVRectangle box = ZVObjectMeasureText(s, ZVEmptyString);
    r_ascent = -box.y;
    r_descent = int32_t(box.height) + box.y;
}

// Draws the position beside the thumb: above or below it on a horizontal scrollbar, to its right
// on a vertical one. The caller passes the thumb rectangle it has drawn or computed, so text and
// thumb agree.
void DrawValue(ZVScrollbar *s, ZVDrawingContext *context, const ZVRectangle &thumb)
{
    int32_t ascent = 0, descent = 0;
    FontMetrics(s, ascent, descent);
    // The text needs more room than the ascent in the height the thumb leaves free: with a height
    // of 40 and a thumb of 26, an ascent of 11 is drawn and one of 14 is not. Leaving here, before
    // the text is formatted, means there is nothing to release.
    if (ascent >= int32_t(s->rect.height) - int32_t(thumb.height))
        return;
    ZVStringRef text = ZVScrollbarFormatPosition(s);
    int32_t width = ZVObjectMeasureText(s, text).width;
    Color(s, context, kZVColorSlotFore);
    const ZVRectangle &r = s->rect;
    int32_t x, y;
    if (ZVScrollbarIsHorizontal(s))
    {
        // Centred on the thumb, even when wider than it: a thumb at 100 that is 16 wide and a text
        // of 30 give 100 - 7 = 93.
        x = thumb.x + (int32_t(thumb.width) - width) / 2;
        if (x + width > r.x + r.width)
            x = r.x + r.width - width;
        // The left edge is checked last so that it wins: a text wider than the scrollbar starts at
        // its left edge and runs over on the right.
        if (x < r.x)
            x = r.x;
        // This is a baseline, so the ascent is added below the top edge and the descent is kept
        // free above the bottom edge.
        y = ZVLookAndFeel == kZVLookAndFeelMotif ? r.y + ascent : r.y + r.height - descent;
    }
    else
    {
        // Centred in the room to the right of the thumb, which counts on the thumb standing at the
        // left edge of the rectangle.
        x = thumb.x + thumb.width + (int32_t(r.width) - int32_t(thumb.width) - width) / 2;
        // Puts the middle of the ascent at the middle of the thumb: with an ascent of 10 and a
        // thumb 20 high the baseline is 15 down, and the text spans 5 to 15.
        y = thumb.y + (ascent + thumb.height) / 2;
    }
    context->DrawText(float(x), y, text, s->font, false, false, false);
    ZVValueRelease(text);
}

// The ticks mark where the thumb's centre can stand, so they start and end half a thumb width
// inside the rectangle rather than at its edges.
void DrawTicks(ZVScrollbar *s, ZVDrawingContext *context, const ZVRectangle &thumb)
{
    int32_t left = s->rect.x, w = thumb.width, width = s->rect.width;
    // The "Macintosh" look spaces its ticks for a width of 27 and a start one pixel in, whatever
    // thumb rectangle was passed.
    if (MacintoshWithoutTheme())
        left += 1, w = 27;
    // The spacing is the difference of the two increments. With the defaults it is 8192 - 512 =
    // 7680, and the range of 65535 gives 8.53, so 8 inner ticks.
    double step = s->pageinc - s->lineinc;
    // Equal increments or an empty range have no inner ticks.
    uint16_t n = step == 0 ? 0 : uint16_t(int64_t(std::floor(std::fabs(s->endvalue - s->startvalue) / step)));
    int32_t d = width - w + 1;
    int32_t y0 = thumb.y + thumb.height + 2;
    context->SetForeground(context->GetBlack());
    context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
    // A count of 65535, as the default range gives with a step of 1, draws no inner ticks, just as
    // 0 does.
    if (n != 0 && n != 65535)
        for (int32_t i = 1; i <= n; i++)
        {
            // n inner ticks cut the travel into n + 1 parts. With a width of 200, a thumb of 16
            // and 8 ticks, d is 185 and the first tick falls at 8 + 185 / 9 = 28 from the left.
            // The product is taken in 64 bits so that a large count cannot overflow it.
            int32_t x = left + w / 2 + int32_t(int64_t(i) * d / (n + 1));
            context->DrawLine(int16_t(x), int16_t(y0), int16_t(x), int16_t(y0 + 3));
        }
    // The two end ticks are one pixel longer than the inner ones and are drawn even when there are
    // no inner ticks.
    for (int32_t x : {left + w / 2, left - w / 2 + width})
        context->DrawLine(int16_t(x), int16_t(y0), int16_t(x), int16_t(y0 + 4));
}

// Draws the horizontal scale of the looks other than Motif and "Macintosh": a four-line groove
// over the full width, then the pointed thumb on top of it, then the value or the ticks. The
// groove must come first, because the thumb covers part of it.
void DrawScaleThumb(ZVScrollbar *s, ZVDrawingContext *context, const ZVRectangle &inner, const ZVRectangle &thumb)
{
    const ZVRectangle &r = s->rect;
    // Below an inner height of 26 the groove moves up in proportion, and it never lies more than 8
    // below the top. A height of 20 with an inner height of 16 gives floor(20 * 0.25 * 0.615) = 3,
    // so the groove starts at 4; a height of 40 reaches the limit of 8.
    double ratio = inner.height / 26.0 < 1 ? inner.height / 26.0 : 1;
    int32_t c = int32_t(std::floor(r.height * 0.25 * ratio));
    int32_t g = c + 1 < 8 ? c + 1 : 8;
    const ZVColor *groove[2] = {&context->GetGray(), &context->GetBlack()};
    for (int32_t i = 0; i < 4; i++)
    {
        // From top to bottom the lines are gray, black and two in the top colour, which makes the
        // groove look sunken.
        if (i < 2)
            context->SetForeground(*groove[i]);
        else
            Color(s, context, kZVColorSlotTop);
        int16_t y = int16_t(r.y + g + i);
        context->DrawLine(r.x, y, int16_t(r.x + r.width), y);
    }
    int32_t x = thumb.x, y = thumb.y, w = thumb.width, h = thumb.height;
    // The straight sides end here and the point begins, half the thumb's width above its bottom,
    // so the slanted edges run at about 45 degrees.
    int32_t v = y + h - w / 2 - 1;
    ZVPoint shape[5] = {P(x + 2, y + 2), P(x + w - 2, y + 2), P(x + w - 2, v), P(x + w / 2, y + h - 2), P(x + 2, v)};
    Color(s, context, ZVScrollbarIsInactive(s) ? kZVColorSlotBack : kZVColorSlotShadow);
    context->FillPolygon(shape, 5);
    // The edges are built from the inside out: back colour at the inner left and top, gray at the
    // inner right, then black and the top colour one pixel further out. The light thus seems to
    // come from the upper left.
    ZVPoint a[4] = {P(x + w - 2, y + 1), P(x + 1, y + 1), P(x + 1, v), P(x + w / 2 - 1, y + h - 3)};
    Color(s, context, kZVColorSlotBack);
    context->DrawLines(a, 4, false);
    ZVPoint b[3] = {P(x + w - 2, y + 1), P(x + w - 2, v), P(x + w / 2, y + h - 2)};
    context->SetForeground(context->GetGray());
    context->DrawLines(b, 3, false);
    ZVPoint k[3] = {P(x + w - 1, y), P(x + w - 1, v), P(x + w / 2, y + h - 1)};
    context->SetForeground(context->GetBlack());
    context->DrawLines(k, 3, false);
    ZVPoint t[4] = {P(x + w - 2, y), P(x, y), P(x, v), P(x + w / 2 - 1, y + h - 2)};
    Color(s, context, kZVColorSlotTop);
    context->DrawLines(t, 4, false);
    if (Has(s, kZVScrollbarFlagShowValue))
        DrawValue(s, context, thumb);
    else
        DrawTicks(s, context, thumb);
}

// Blocks two thirds of the height wide with gaps of 2, in the hilite colour or the accent.
void DrawProgress(ZVScrollbar *s, ZVDrawingContext *context, const ZVRectangle &r, int32_t end_x)
{
    if (ZVObjectGetColorSlot(s, kZVColorSlotHilite) != nullptr)
        Color(s, context, kZVColorSlotHilite);
    else
        context->SetForeground(ZVStackColorOf(ZVAccentColor));
    context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
    // With a height of 12 the blocks are 8 wide and start 10 apart. A height of 1 or 0 rounds to
    // no block at all, and nothing is drawn.
    int32_t block = int32_t(r.height) * 2 / 3;
    if (block <= 0)
        return;
    for (int32_t x = r.x; x < end_x; x += block + 2)
    {
        // The last block is cut at the end position: for 25 filled pixels, blocks of 8 start at 0,
        // 10 and 20, and the last is 5 wide.
        int32_t w = x + block > end_x ? end_x - x : block;
        context->FillRect({int16_t(x), r.y, uint16_t(w), r.height}, false);
    }
}
// The "Macintosh" progress: a shaded blue bar closed by a black end line, the empty rest of the
// track bevelled in.
void DrawMacProgress(ZVScrollbar *s, ZVDrawingContext *context, const ZVRectangle &r, int32_t end_x, bool inactive)
{
    // The fill reaches one pixel beyond r at the left, top and bottom and stops just before end_x,
    // where the end line goes. With r.x at 10 and end_x at 60 it covers 9 to 59.
    ZVRectangle f = {int16_t(r.x - 1), int16_t(r.y - 1), uint16_t(std::max(end_x - (r.x - 1), 0)), uint16_t(r.height + 2)};
    int32_t top = f.y, bottom = f.y + f.height - 1;
    if (inactive)
    {
        Mac(context, kBlue2);
        context->FillRect(f, false);
        Color(s, context, kZVColorSlotFore);
        Line(context, end_x, top, end_x, bottom);
        return;
    }
    context->SetForeground(context->GetBlack());
    Line(context, end_x, top, end_x, bottom);
    // A width of 1 means that end_x is still at r.x: at zero progress only the black end line is
    // shown, without shading or bevel.
    if (f.width < 2)
        return;
    Mac(context, kDarkGray);
    Line(context, end_x + 1, top, end_x + 1, bottom);
    // The black end line and the dark gray line beside it take two pixels, so the empty track
    // starts after them. Near the full position no track is left, and the bevel is skipped.
    int32_t rest = end_x + 2, right = r.x + r.width - 1;
    if (rest <= right)
    {
        const ZVPoint shade[3] = {P(rest, bottom), P(rest, top), P(right, top)};
        context->SetForeground(context->GetGray());
        context->DrawLines(shade, 3, false);
        const ZVPoint light[3] = {P(rest + 1, bottom), P(right, bottom), P(right, top + 1)};
        Color(s, context, kZVColorSlotTop);
        context->DrawLines(light, 3, false);
    }
    // Outlines one pixel further in each, from the darkest blue at the edge to the lightest.
    int32_t h = f.height, half = h / 2 - 1;
    for (int32_t k = 0; 2 * k < h && 2 * k < int32_t(f.width); k++)
    {
        // With h at 16, half is 7 and k from 0 to 7 gives the indices 5, 5, 4, 3, 3, 2, 1, 0. The
        // next line raises the last to kBlue1, since 0 would be kDarkGray. The test of half avoids
        // a division by zero for heights of 2 and 3.
        int32_t index = half > 0 ? kBlue5 - (5 * k) / half : (k == 0 ? kBlue5 : kBlue1);
        Mac(context, index > kBlue1 ? index : kBlue1);
        context->StrokeRect({int16_t(f.x + k), int16_t(f.y + k), uint16_t(f.width - 2 * k), uint16_t(h - 2 * k)}, true);
    }
    // Bands of h/8 lines finish the shading: darker at the left end, lighter below the middle.
    int32_t band = h / 8;
    for (int32_t i = 0; i < band; i++)
    {
        Mac(context, kBlue3);
        Line(context, f.x + 1 + i, top + 1, f.x + 1 + i, bottom - 1);
        Mac(context, kBlue2);
        Line(context, f.x + 1 + band + i, top + 1 + band, f.x + 1 + band + i, bottom - 1 - band);
    }
    // The highlight starts after the two left bands and ends short of the end line, so it is left
    // out while the bar is narrower than it is high.
    if (f.width >= f.height)
    {
        Color(s, context, kZVColorSlotTop);
        for (int32_t i = 0; i < band; i++)
            Line(context, f.x + 2 * band + 1, top + h / 2 + i, end_x - 2, top + h / 2 + i);
    }
}

// The frame of a "Macintosh" progress bar round the bar rectangle.
void DrawMacProgressFrame(ZVScrollbar *s, ZVDrawingContext *context, const ZVRectangle &bar, bool inactive)
{
    int32_t x = bar.x, y = bar.y, w = bar.width, h = bar.height;
    if (inactive)
    {
        Color(s, context, kZVColorSlotTop);
        context->StrokeRect({int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)}, true);
        Color(s, context, kZVColorSlotFore);
        context->StrokeRect({int16_t(x + 1), int16_t(y + 1), uint16_t(std::max(w - 2, 0)), uint16_t(std::max(h - 2, 0))}, true);
        return;
    }
    const ZVPoint dark[3] = {P(x, y + h), P(x, y), P(x + w - 1, y)};
    Mac(context, kDarkGray);
    context->DrawLines(dark, 3, false);
    // Drawn after the dark lines, so the light colour wins at the corners the two share.
    const ZVPoint light[3] = {P(x, y + h - 1), P(x + w - 1, y + h - 1), P(x + w - 1, y)};
    Color(s, context, kZVColorSlotTop);
    context->DrawLines(light, 3, false);
    context->SetForeground(context->GetBlack());
    context->StrokeRect({int16_t(x + 1), int16_t(y + 1), uint16_t(std::max(w - 2, 0)), uint16_t(std::max(h - 2, 0))}, true);
}

// The ridged grip and bevel of a "Macintosh" scrollbar thumb; darker while it is dragged.
void DrawGrip(ZVScrollbar *s, ZVDrawingContext *context, const ZVRectangle &thumb)
{
    bool held = (s->state & kZVScrollbarStateDragging) != 0;
    // While the thumb is held, light, dark and shade each move one blue darker, in step with the
    // darker fill that draw gives the thumb.
    int light = held ? kBlue2 : kBlue1, dark = held ? kBlue5 : kBlue4, shade = held ? kBlue4 : kBlue3;
    int32_t x = thumb.x, y = thumb.y, w = thumb.width, h = thumb.height;
    bool horizontal = ZVScrollbarIsHorizontal(s);
    // A thumb this low gets neither ridges nor frame and stays a plain filled rectangle.
    if (h < (horizontal ? 7 : 5))
        return;
    // Five entries are enough because the ridged length is capped at 10 pixels and each ridge
    // takes 2.
    ZVLineSegment lights[5], darks[5];
    int32_t n = 0, left, right, top, bottom;
    if (horizontal)
    {
        int32_t c = std::min(w - 6, 10);
        n = std::max(c / 2, 0);
        // For a thumb 30 wide, c is 10, n is 5 and x0 is x + 11. The four ridges drawn then cover
        // x + 11 to x + 18, with equal room on both sides.
        int32_t x0 = x + (w - c) / 2 + 1;
        for (int32_t k = 0; k < n; k++)
        {
            lights[k] = {int16_t(x0 + 2 * k), int16_t(y + h / 4), int16_t(x0 + 2 * k), int16_t(y + h - 2 - h / 4)};
            darks[k] = {int16_t(x0 + 2 * k + 1), int16_t(y + h / 4 + 1), int16_t(x0 + 2 * k + 1), int16_t(y + h - 1 - h / 4)};
        }
    }
    else
    {
        int32_t c = std::min(h - 4, 10);
        n = std::max(c / 2, 0);
        int32_t y0 = y + (h - c) / 2 + 1;
        for (int32_t k = 0; k < n; k++)
        {
            lights[k] = {int16_t(x + w / 4), int16_t(y0 + 2 * k), int16_t(x + w - 2 - w / 4), int16_t(y0 + 2 * k)};
            darks[k] = {int16_t(x + w / 4 + 1), int16_t(y0 + 2 * k + 1), int16_t(x + w - 1 - w / 4), int16_t(y0 + 2 * k + 1)};
        }
    }
    // The last of the ridge positions is left out, so the ridges sit centred on the thumb. Each
    // ridge is a line through pixel centres, so it stays one pixel wide.
    context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
    context->SetLineStyle(0, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
    for (const ZVLineSegment *set : {lights, darks})
    {
        Mac(context, set == lights ? light : dark);
        for (int32_t k = 0; k + 1 < n; k++)
            Line(context, set[k].x1, set[k].y1, set[k].x2, set[k].y2);
    }
    context->SetForeground(context->GetBlack());
    // Black lines close only the two ends along the direction of travel, and the bevel is set
    // inside them; across the bar it reaches the thumb's full extent.
    if (horizontal)
    {
        Line(context, x, y, x, y + h - 1);
        Line(context, x + w - 1, y, x + w - 1, y + h - 1);
        left = x + 1, right = x + w - 2, top = y, bottom = y + h - 1;
    }
    else
    {
        Line(context, x, y, x + w - 1, y);
        Line(context, x, y + h - 1, x + w - 1, y + h - 1);
        left = x, right = x + w - 1, top = y + 1, bottom = y + h - 2;
    }
    const ZVPoint bevel_light[3] = {P(left, bottom), P(left, top), P(right, top)};
    Mac(context, light);
    context->DrawLines(bevel_light, 3, false);
    const ZVPoint bevel_shade[3] = {P(left + 1, bottom), P(right, bottom), P(right, top + 1)};
    Mac(context, shade);
    context->DrawLines(bevel_shade, 3, false);
}

// The "Macintosh" scale: a rounded groove and a blue pentagon thumb with three grip lines.
void DrawMacScaleThumb(ZVScrollbar *s, ZVDrawingContext *context, const ZVRectangle &thumb)
{
    const ZVRectangle &r = s->rect;
    bool held = (s->state & kZVScrollbarStateDragging) != 0;
    // The groove is placed from the thumb's top, not the scrollbar's, so the two stay aligned. The
    // width stops at 0 for a scrollbar narrower than 8, where the unsigned field would wrap.
    ZVRectangle groove = {int16_t(r.x + 4), int16_t(thumb.y + 5), uint16_t(std::max(int32_t(r.width) - 8, 0)), 6};
    Color(s, context, kZVColorSlotShadow);
    context->FillRoundRect(groove, 6, false);
    context->SetForeground(context->GetBlack());
    context->StrokeRoundRect(groove, 6, true);
    int32_t x = thumb.x, y = thumb.y, w = thumb.width, h = thumb.height;
    int32_t v = y + h - w / 2 - 1;
    const ZVPoint shape[5] = {P(x, y), P(x + w - 1, y), P(x + w - 1, v), P(x + w / 2, y + h - 1), P(x, v)};
    Mac(context, held ? kBlue3 : kBlue2);
    context->FillPolygon(shape, 5);
    context->SetForeground(context->GetBlack());
    context->DrawLines(shape, 5, true);
    for (int32_t i = 0; i < 3; i++)
    {
        // Three pairs of a light and a dark line, side by side: on a thumb 16 wide they cover x +
        // 5 to x + 10, which is centred.
        int32_t gx = x + w / 2 - 3 + 2 * i;
        Mac(context, held ? kBlue2 : kBlue1);
        Line(context, gx, y + 3, gx, y + 7);
        Mac(context, held ? kBlue5 : kBlue4);
        Line(context, gx + 1, y + 3, gx + 1, y + 7);
    }
    if (Has(s, kZVScrollbarFlagShowValue))
        DrawValue(s, context, thumb);
    else
        DrawTicks(s, context, thumb);
}
} // namespace

// Paints from back to front: trough, arrows, then progress or thumb with its text, and the border
// last. A supporting theme replaces these steps except the value text. The look, the style flags
// and the inactive state together choose the branch at each step.
void ZVScrollbar::draw(ZVDrawingContext *context, const ZVRectangle &, bool isolated, bool own_layer)
{
    // The orientation follows the rectangle and is refreshed on each draw, before the steps below
    // ask for it. The whole three-bit field is cleared first; a square scrollbar counts as
    // vertical.
    flags = (flags & ~kZVScrollbarFlagOrientation) | (rect.height < rect.width ? kZVScrollbarFlagHorizontal : 0);
    // When this declines, nothing is drawn and ZVControlDrawEnd is not called. Past this point
    // there is no early return, so the begin and the end stay paired.
    if (!ZVControlDrawBegin(this, context, isolated, own_layer))
        return;
    bool horizontal = ZVScrollbarIsHorizontal(this);
    bool scale = Has(this, kZVScrollbarFlagScale), progress = Has(this, kZVScrollbarFlagProgress);
    bool plain = !scale && !progress;
    bool inactive = ZVScrollbarIsInactive(this);
    bool mac = MacintoshWithoutTheme();
    ZVRectangle bar = ZVScrollbarGetBarRect(this);
    bool themed = ZVScrollbarIsThemed(this);
    if (themed)
    {
        // The widget is built in the call itself because its value record is shared, and another
        // ZVScrollbarThemeWidget call would overwrite it.
        ZVCurrentTheme->DrawWidget(context, ZVScrollbarThemeWidget(this), rect);
        if (Has(this, kZVScrollbarFlagShowValue))
            DrawValue(this, context, ZVScrollbarComputeThumb(this, thumbpos));
    }
    else
    {
        int32_t f = mac ? 1 : borderwidth;
        if (ZVLookAndFeel == kZVLookAndFeelMotif && (state & kZVControlStateFocused) != 0 &&
            (moreflags & kZVObjectMoreFlagNoFocusBorder) == 0)
            ZVControlDrawFocusFrame(this, context, rect);
        ZVRectangle inner = Inset(bar, f);
        // The arrow squares at the ends have the bar's thickness.
        int32_t square = horizontal ? inner.height : inner.width;
        // The first and last track pixels between the arrow squares. For an inner x of 1, width of
        // 198 and height of 18, the arrows cover 1 to 18 and 181 to 198, and the track runs from
        // 19 to 180.
        int32_t track0 = (horizontal ? inner.x : inner.y) + square;
        int32_t track1 = (horizontal ? inner.x + inner.width : inner.y + inner.height) - square - 1;
        // Draws a line across the bar at a position along it, for either orientation.
        auto across = [&](int32_t at) {
            if (horizontal)
                Line(context, at, inner.y, at, inner.y + inner.height - 1);
            else
                Line(context, inner.x, at, inner.x + inner.width - 1, at);
        };
        // The order of these cases matters, as the first match wins. A horizontal scale outside
        // Motif matches none of them and gets no trough fill; its thumb function draws a groove
        // instead.
        if (mac && inactive && !scale)
        {
            Mac(context, kLightGray);
            context->FillRect(inner, false);
        }
        else if (ZVLookAndFeel == kZVLookAndFeelWindows95 && plain)
        {
            context->SetForeground(context->GetGray());
            context->SetBackground(context->GetWhite());
            context->SetFillStyle(kZVFillStyleOpaqueStippled, nullptr, 0, 0);
            context->FillRect(inner, false);
            // The background and the solid fill are put back, since the arrows and thumb drawn
            // next would otherwise take on the stipple.
            context->SetBackground(context->GetBackgroundColor());
            context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
        }
        else if ((!inactive && Has(this, kZVObjectFlagOpaque) && ZVLookAndFeel == kZVLookAndFeelMotif) || progress ||
                 !horizontal || (plain && mac))
        {
            Color(this, context, kZVColorSlotShadow);
            context->FillRect(inner, false);
            // On a short scrollbar the arrow squares meet or overlap. Without this test the track
            // length, track1 - track0 - 1, would go negative and wrap to a huge unsigned size.
            if (plain && mac && track1 > track0)
            {
                context->SetForeground(context->GetBlack());
                across(track0);
                across(track1);
                ZVRectangle track = horizontal ? ZVRectangle{int16_t(track0 + 1), inner.y, uint16_t(track1 - track0 - 1), inner.height}
                                               : ZVRectangle{inner.x, int16_t(track0 + 1), inner.width, uint16_t(track1 - track0 - 1)};
                ZVObjectDraw3DBorder(this, context, track, kZVBevelSunken, 1);
            }
        }
        if (plain)
        {
            // ZVScrollMode is shared by the whole engine, so it cannot tell which scrollbar is
            // being scrolled. Only together with this object's own pressed state does it show an
            // arrow as pushed in.
            bool pressed = (state & kZVControlStatePressed) != 0;
            // An inactive "Macintosh" scrollbar shows only the arrow glyphs, set off by gray lines.
            bool boxes = !(mac && inactive);
            if (horizontal)
            {
                ZVControlDrawArrow(this, context, inner.x, inner.y, inner.height, kZVArrowLeft, boxes,
                                   pressed && ZVScrollMode == kZVScrollModeLineDec);
                ZVControlDrawArrow(this, context, int16_t(inner.x + inner.width - inner.height), inner.y, inner.height,
                                   kZVArrowRight, boxes, pressed && ZVScrollMode == kZVScrollModeLineInc);
            }
            else
            {
                ZVControlDrawArrow(this, context, inner.x, inner.y, inner.width, kZVArrowUp, boxes,
                                   pressed && ZVScrollMode == kZVScrollModeLineDec);
                ZVControlDrawArrow(this, context, inner.x, int16_t(inner.y + inner.height - inner.width), inner.width,
                                   kZVArrowDown, boxes, pressed && ZVScrollMode == kZVScrollModeLineInc);
            }
            if (!boxes)
            {
                context->SetForeground(context->GetGray());
                across(track0);
                across(track1);
            }
        }
        if (progress)
        {
            ZVRectangle r = Inset(inner, 1);
            double range = endvalue - startvalue;
            // An empty range fills nothing.
            int32_t end_x = r.x;
            if (range != 0)
            {
                // This also holds for a descending range: from 100 to 0 with the position at 75 it
                // is -25 / -100 = 0.25, and a width of 200 fills 50 pixels. Positions outside the
                // range are held at the empty or full bar.
                double fraction = (thumbpos - startvalue) / range;
                fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
                end_x = r.x + int32_t(fraction * r.width);
            }
            if (mac && horizontal)
                DrawMacProgress(this, context, r, end_x, inactive);
            else
                DrawProgress(this, context, r, end_x);
        }
        else if (scale && horizontal && ZVLookAndFeel != kZVLookAndFeelMotif)
        {
            if (mac)
                DrawMacScaleThumb(this, context, ZVScrollbarComputeThumb(this, thumbpos));
            else
                DrawScaleThumb(this, context, inner, ZVScrollbarComputeThumb(this, thumbpos));
        }
        else
        {
            ZVRectangle thumb = ZVScrollbarComputeThumb(this, thumbpos);
            // An inactive scrollbar shows no thumb, and so no value text either; a thumb computed
            // with no width or height is skipped the same way.
            if (!inactive && thumb.width != 0 && thumb.height != 0)
            {
                if (mac)
                    Mac(context, (state & kZVScrollbarStateDragging) != 0 ? kBlue3 : kBlue2);
                else
                    Color(this, context, kZVColorSlotBack);
                context->FillRect(thumb, false);
                // With only one bit of depth there are no shades for a bevel or grip, so the thumb
                // stays a flat fill.
                if (context->GetDepth() != 1)
                {
                    if (mac && !scale)
                        DrawGrip(this, context, thumb);
                    else if (Has(this, kZVObjectFlagThreeD))
                        ZVObjectDraw3DBorder(this, context, thumb, kZVBevelRaised, 2);
                    else
                        ZVObjectDrawBorder(this, context, thumb, 2);
                }
                ZVRectangle t = Inset(thumb, 2);
                if (scale)
                {
                    Color(this, context, kZVColorSlotTop);
                    if (horizontal)
                    {
                        // Two adjacent lines, the light one at the centre and the dark one just
                        // before it, mark the point of the scale that the thumb indicates. They
                        // run one pixel past the inset rectangle at either end.
                        int16_t cx = int16_t(t.x + t.width / 2);
                        context->DrawLine(cx, int16_t(t.y - 1), cx, int16_t(t.y + t.height + 1));
                        Color(this, context, kZVColorSlotBottom);
                        context->DrawLine(int16_t(cx - 1), int16_t(t.y - 1), int16_t(cx - 1), int16_t(t.y + t.height + 1));
                    }
                    else
                    {
                        int16_t cy = int16_t(t.y + t.height / 2);
                        context->DrawLine(int16_t(t.x - 1), cy, int16_t(t.x + t.width + 1), cy);
                        Color(this, context, kZVColorSlotBottom);
                        context->DrawLine(int16_t(t.x - 1), int16_t(cy - 1), int16_t(t.x + t.width + 1), int16_t(cy - 1));
                    }
                }
                if (Has(this, kZVScrollbarFlagShowValue))
                    DrawValue(this, context, thumb);
            }
        }
    }
    // The theme's trough is its frame: a bevel of the engine's own round it is no themed look.
    if (Has(this, kZVObjectFlagShowBorder) && !themed)
    {
        if (mac)
        {
            if (progress)
                DrawMacProgressFrame(this, context, bar, inactive);
            else if (plain || !horizontal)
                ZVObjectDrawBorder(this, context, bar, 1);
        }
        else if (!(scale && horizontal && ZVLookAndFeel == kZVLookAndFeelWindows95))
        {
            if (Has(this, kZVObjectFlagThreeD))
                ZVObjectDraw3DBorder(this, context, bar, kZVBevelSunken, borderwidth);
            else
                ZVObjectDrawBorder(this, context, bar, borderwidth);
        }
    }
    ZVControlDrawEnd(this, context, isolated);
}
