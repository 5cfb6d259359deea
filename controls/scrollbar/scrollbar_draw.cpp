// Scrollbar drawing: through the theme when it supports the widget, otherwise the engine's own
// track, arrows, thumb, progress blocks, scale pointer, ticks and value text.
#include <cmath>

#include "controls/control_draw.h"
#include "controls/scrollbar/scrollbar.h"
#include "display/theme.h"
#include "foundation/foundation.h"
#include "host/engine.h"
#include "objects/object_appearance.h"
#include "stacks/stack_internal.h"

namespace
{
bool Has(ZVScrollbar *s, uint32_t bits) { return (s->flags & bits) != 0; }

ZVRectangle Inset(const ZVRectangle &r, int32_t by)
{
    int32_t w = int32_t(r.width) - 2 * by, h = int32_t(r.height) - 2 * by;
    return {int16_t(r.x + by), int16_t(r.y + by), uint16_t(w < 0 ? 0 : w), uint16_t(h < 0 ? 0 : h)};
}

void Color(ZVScrollbar *s, ZVDrawingContext *context, uint32_t index)
{
    ZVObjectSetForeground(s, context, index, false, false);
}

ZVThemeWidgetType WidgetType(ZVScrollbar *s)
{
    if (Has(s, kZVScrollbarFlagProgress))
        return kZVThemeWidgetProgress;
    if (Has(s, kZVScrollbarFlagScale))
        return kZVThemeWidgetSlider;
    int32_t m = 10;
    const ZVRectangle &r = s->rect;
    bool wide = r.width > r.height;
    if (wide)
        return r.height >= m ? kZVThemeWidgetScrollbar : kZVThemeWidgetSpin;
    if (r.width == r.height)
        return r.width >= m ? kZVThemeWidgetScrollbar : kZVThemeWidgetSpin;
    return r.width >= m && r.height >= 3 * r.width ? kZVThemeWidgetScrollbar : kZVThemeWidgetSpin;
}

void FontMetrics(ZVScrollbar *s, int32_t &r_ascent, int32_t &r_descent)
{
    ZVRectangle box = ZVObjectMeasureText(s, ZVEmptyString);
    r_ascent = -box.y;
    r_descent = int32_t(box.height) + box.y;
}

void DrawValue(ZVScrollbar *s, ZVDrawingContext *context, const ZVRectangle &thumb)
{
    int32_t ascent = 0, descent = 0;
    FontMetrics(s, ascent, descent);
    if (ascent >= int32_t(s->rect.height) - int32_t(thumb.height))
        return;
    ZVStringRef text = ZVScrollbarFormatPosition(s);
    int32_t width = ZVObjectMeasureText(s, text).width;
    Color(s, context, kZVColorSlotFore);
    const ZVRectangle &r = s->rect;
    int32_t x, y;
    if (ZVScrollbarIsHorizontal(s))
    {
        x = thumb.x + (int32_t(thumb.width) - width) / 2;
        if (x + width > r.x + r.width)
            x = r.x + r.width - width;
        if (x < r.x)
            x = r.x;
        y = ZVLookAndFeel == kZVLookAndFeelMotif ? r.y + ascent : r.y + r.height - descent;
    }
    else
    {
        x = thumb.x + thumb.width + (int32_t(r.width) - int32_t(thumb.width) - width) / 2;
        y = thumb.y + (ascent + thumb.height) / 2;
    }
    context->DrawText(float(x), y, text, s->font, false, false, false);
    ZVValueRelease(text);
}

void DrawTicks(ZVScrollbar *s, ZVDrawingContext *context, const ZVRectangle &thumb)
{
    int32_t left = s->rect.x, w = thumb.width, width = s->rect.width;
    double step = s->pageinc - s->lineinc;
    // Equal increments or an empty range have no inner ticks.
    uint16_t n = step == 0 ? 0 : uint16_t(int64_t(std::floor(std::fabs(s->endvalue - s->startvalue) / step)));
    int32_t d = width - w + 1;
    int32_t y0 = thumb.y + thumb.height + 2;
    context->SetForeground(context->GetBlack());
    context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
    if (n != 0 && n != 65535)
        for (int32_t i = 1; i <= n; i++)
        {
            int32_t x = left + w / 2 + int32_t(int64_t(i) * d / (n + 1));
            context->DrawLine(int16_t(x), int16_t(y0), int16_t(x), int16_t(y0 + 3));
        }
    for (int32_t x : {left + w / 2, left - w / 2 + width})
        context->DrawLine(int16_t(x), int16_t(y0), int16_t(x), int16_t(y0 + 4));
}

void DrawScaleThumb(ZVScrollbar *s, ZVDrawingContext *context, const ZVRectangle &inner, const ZVRectangle &thumb)
{
    const ZVRectangle &r = s->rect;
    double ratio = inner.height / 26.0 < 1 ? inner.height / 26.0 : 1;
    int32_t c = int32_t(std::floor(r.height * 0.25 * ratio));
    int32_t g = c + 1 < 8 ? c + 1 : 8;
    const ZVColor *groove[2] = {&context->GetGray(), &context->GetBlack()};
    for (int32_t i = 0; i < 4; i++)
    {
        if (i < 2)
            context->SetForeground(*groove[i]);
        else
            Color(s, context, kZVColorSlotTop);
        int16_t y = int16_t(r.y + g + i);
        context->DrawLine(r.x, y, int16_t(r.x + r.width), y);
    }
    int32_t x = thumb.x, y = thumb.y, w = thumb.width, h = thumb.height;
    int32_t v = y + h - w / 2 - 1;
    auto P = [](int32_t px, int32_t py) { return ZVPoint{int16_t(px), int16_t(py)}; };
    ZVPoint shape[5] = {P(x + 2, y + 2), P(x + w - 2, y + 2), P(x + w - 2, v), P(x + w / 2, y + h - 2), P(x + 2, v)};
    Color(s, context, ZVScrollbarIsInactive(s) ? kZVColorSlotBack : kZVColorSlotShadow);
    context->FillPolygon(shape, 5);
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
    int32_t block = int32_t(r.height) * 2 / 3;
    if (block <= 0)
        return;
    for (int32_t x = r.x; x < end_x; x += block + 2)
    {
        int32_t w = x + block > end_x ? end_x - x : block;
        context->FillRect({int16_t(x), r.y, uint16_t(w), r.height}, false);
    }
}
} // namespace

void ZVScrollbar::draw(ZVDrawingContext *context, const ZVRectangle &, bool isolated, bool own_layer)
{
    flags = (flags & ~kZVScrollbarFlagOrientation) | (rect.height < rect.width ? kZVScrollbarFlagHorizontal : 0);
    if (!ZVControlDrawBegin(this, context, isolated, own_layer))
        return;
    bool horizontal = ZVScrollbarIsHorizontal(this);
    bool scale = Has(this, kZVScrollbarFlagScale), progress = Has(this, kZVScrollbarFlagProgress);
    bool inactive = ZVScrollbarIsInactive(this);
    ZVRectangle bar = ZVScrollbarGetBarRect(this);
    ZVThemeWidgetType type = WidgetType(this);
    if (ZVCurrentTheme != nullptr && ZVCurrentTheme->IsSupported(type))
    {
        ZVThemeRange range = {startvalue, thumbpos, endvalue, thumbsize};
        int32_t widget_state = inactive ? 1 : 0;
        if ((state & kZVControlStatePressed) != 0)
            widget_state |= 2;
        ZVThemeWidget widget = {type, widget_state, horizontal ? 0 : 0x4000, 0, kZVThemeDataRange, &range, 0};
        ZVCurrentTheme->DrawWidget(context, widget, rect);
        if (Has(this, kZVScrollbarFlagShowValue))
            DrawValue(this, context, ZVScrollbarComputeThumb(this, thumbpos));
    }
    else
    {
        int32_t f = borderwidth;
        if (ZVLookAndFeel == kZVLookAndFeelMotif && (state & kZVControlStateFocused) != 0 &&
            (moreflags & kZVObjectMoreFlagNoFocusBorder) == 0)
            ZVControlDrawFocusFrame(this, context, rect);
        ZVRectangle inner = Inset(bar, f);
        bool plain = !scale && !progress;
        if (ZVLookAndFeel == kZVLookAndFeelWindows95 && plain)
        {
            context->SetForeground(context->GetGray());
            context->SetBackground(context->GetWhite());
            context->SetFillStyle(kZVFillStyleOpaqueStippled, nullptr, 0, 0);
            context->FillRect(inner, false);
            context->SetBackground(context->GetBackgroundColor());
            context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
        }
        else if ((!inactive && Has(this, kZVObjectFlagOpaque) && ZVLookAndFeel == kZVLookAndFeelMotif) || progress ||
                 !horizontal || (plain && ZVLookAndFeel == kZVLookAndFeelMacintosh))
        {
            Color(this, context, kZVColorSlotShadow);
            context->FillRect(inner, false);
        }
        if (plain)
        {
            bool pressed = (state & kZVControlStatePressed) != 0;
            if (horizontal)
            {
                ZVControlDrawArrow(this, context, inner.x, inner.y, inner.height, kZVArrowLeft, true,
                                   pressed && ZVScrollMode == kZVScrollModeLineDec);
                ZVControlDrawArrow(this, context, int16_t(inner.x + inner.width - inner.height), inner.y, inner.height,
                                   kZVArrowRight, true, pressed && ZVScrollMode == kZVScrollModeLineInc);
            }
            else
            {
                ZVControlDrawArrow(this, context, inner.x, inner.y, inner.width, kZVArrowUp, true,
                                   pressed && ZVScrollMode == kZVScrollModeLineDec);
                ZVControlDrawArrow(this, context, inner.x, int16_t(inner.y + inner.height - inner.width), inner.width,
                                   kZVArrowDown, true, pressed && ZVScrollMode == kZVScrollModeLineInc);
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
                double fraction = (thumbpos - startvalue) / range;
                fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
                end_x = r.x + int32_t(fraction * r.width);
            }
            DrawProgress(this, context, r, end_x);
        }
        else if (scale && horizontal && ZVLookAndFeel != kZVLookAndFeelMotif)
            DrawScaleThumb(this, context, inner, ZVScrollbarComputeThumb(this, thumbpos));
        else
        {
            ZVRectangle thumb = ZVScrollbarComputeThumb(this, thumbpos);
            if (!inactive && thumb.width != 0 && thumb.height != 0)
            {
                Color(this, context, kZVColorSlotBack);
                context->FillRect(thumb, false);
                if (Has(this, kZVObjectFlagThreeD))
                    ZVObjectDraw3DBorder(this, context, thumb, kZVBevelRaised, 2);
                else
                    ZVObjectDrawBorder(this, context, thumb, 2);
                ZVRectangle t = Inset(thumb, 2);
                if (scale)
                {
                    Color(this, context, kZVColorSlotTop);
                    if (horizontal)
                    {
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
    if (Has(this, kZVObjectFlagShowBorder) && !(scale && horizontal && ZVLookAndFeel == kZVLookAndFeelWindows95))
    {
        if (Has(this, kZVObjectFlagThreeD))
            ZVObjectDraw3DBorder(this, context, bar, kZVBevelSunken, borderwidth);
        else
            ZVObjectDrawBorder(this, context, bar, borderwidth);
    }
    ZVControlDrawEnd(this, context, isolated);
}
