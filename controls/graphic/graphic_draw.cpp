// Drawing a graphic through the drawing context (fill with a gradient or the background colour,
// stroke with dashes, caps, joins and arrowheads, polygon markers, the label, the border), and
// the hit test by style.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "stacks/control_draw.h"
#include "controls/graphic/graphic.h"
#include "controls/graphic/graphic_edit.h"
#include "controls/graphic/shape_path.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/object_appearance.h"
#include "text/font.h"

namespace
{
// True when at least one of the given bits is set, not only when all are. The arrow test in draw
// relies on this: it passes both arrow flags at once to ask whether either end has one.
bool Has(ZVGraphic *g, uint32_t bits) { return (g->flags & bits) != 0; }
bool IsBreak(const ZVPoint &p) { return p.x == kZVGraphicBreak; }

void Color(ZVGraphic *g, ZVDrawingContext *context, uint32_t index)
{
    ZVObjectSetForeground(g, context, index, false, false);
}

// Moves each edge inward by the given amount and stops the size at zero, since a negative width
// would wrap to a huge uint16_t. A width of 5 inset by 3 gives 5 - 6 = -1, stored as 0, while x
// still moves by 3.
ZVRectangle Inset(const ZVRectangle &r, int32_t by)
{
    int32_t w = int32_t(r.width) - 2 * by, h = int32_t(r.height) - 2 * by;
    return {int16_t(r.x + by), int16_t(r.y + by), uint16_t(w < 0 ? 0 : w), uint16_t(h < 0 ? 0 : h)};
}

// The round flag wins when both cap flags are set; with neither the cap is butt.
int16_t CapStyle(ZVGraphic *g)
{
    return Has(g, kZVGraphicFlagRoundCap) ? kZVLineCapRound : Has(g, kZVGraphicFlagSquareCap) ? kZVLineCapSquare : kZVLineCapButt;
}

// The two join bits are read together: only kZVGraphicFlagJoin2 gives miter, both give bevel, and
// neither or only kZVGraphicFlagJoin1 gives round.
int16_t JoinStyle(ZVGraphic *g)
{
    uint32_t bits = g->flags & (kZVGraphicFlagJoin1 | kZVGraphicFlagJoin2);
    return bits == kZVGraphicFlagJoin2 ? kZVLineJoinMiter : bits == (kZVGraphicFlagJoin1 | kZVGraphicFlagJoin2) ? kZVLineJoinBevel : kZVLineJoinRound;
}

// Returns 0 when neither bit or only kZVGraphicFlagFillRule1 is set, 1 for kZVGraphicFlagFillRule2
// alone and 2 for both. FillList takes 0 to mean that each run is filled by itself.
uint8_t FillRule(ZVGraphic *g)
{
    uint32_t bits = g->flags & (kZVGraphicFlagFillRule1 | kZVGraphicFlagFillRule2);
    return bits == kZVGraphicFlagFillRule2 ? 1 : bits == (kZVGraphicFlagFillRule1 | kZVGraphicFlagFillRule2) ? 2 : 0;
}

// Calls the visitor with each run between breaks.
template <typename F> void EachRun(const ZVPoint *points, uint16_t count, F visit)
{
    uint32_t first = 0;
    // The loop goes one step past the last point so that the final run is delivered without a
    // break after it. For A, B, break, C the visitor gets A-B at i = 2 and C at i = 4. The wider
    // index also keeps i <= count from looping forever at a count of 65535.
    for (uint32_t i = 0; i <= count; i++)
        if (i == count || IsBreak(points[i]))
        {
            // Leading, trailing or doubled breaks leave i equal to first, so visitors never
            // receive an empty run and may read run[0] and run[n - 1] freely.
            if (i > first)
                visit(points + first, uint16_t(i - first));
            first = i + 1;
        }
}

// Strokes each run on its own with the line style already set on the context. A run whose last
// point equals its first is drawn closed, so its ends meet in a join instead of two caps.
void StrokeList(ZVGraphic *g, ZVDrawingContext *context, const ZVPoint *points, uint16_t count)
{
    bool antialiased = Has(g, kZVGraphicFlagAntialiased);
    bool butt = CapStyle(g) == kZVLineCapButt;
    EachRun(points, count, [&](const ZVPoint *run, uint16_t n) {
        bool dot = true;
        for (uint16_t i = 1; i < n && dot; i++)
            dot = run[i].x == run[0].x && run[i].y == run[0].y;
        // A run whose points all coincide has no length. When smoothed it is reduced to a single
        // point so that a round or square cap shows as a dot, and with a butt cap nothing is
        // drawn.
        if (antialiased && dot)
        {
            if (!butt)
                context->DrawLines(run, 1, false);
            return;
        }
        if (n == 1)
            context->DrawLines(run, 1, false);
        else
            context->DrawLines(run, n, run[0].x == run[n - 1].x && run[0].y == run[n - 1].y);
    });
}

void FillList(ZVGraphic *g, ZVDrawingContext *context, const ZVPoint *points, uint16_t count)
{
    uint8_t rule = FillRule(g);
    // A nonzero rule on a smoothed graphic puts all runs into one path, so overlapping runs affect
    // each other and can form holes. In the other cases below each run is filled separately and
    // overlaps simply paint over one another. If the path can't be created, nothing is filled.
    if (rule != 0 && Has(g, kZVGraphicFlagAntialiased))
    {
        if (ZVShapePath *path = ZVShapePathCreatePolygons(points, count, true))
        {
            context->FillPath(path, rule == 2);
            ZVShapePathRelease(path);
        }
        return;
    }
    EachRun(points, count, [&](const ZVPoint *run, uint16_t n) {
        if (n <= 2)
            return;
        bool same_x = true, same_y = true;
        for (uint16_t i = 1; i < n; i++)
        {
            same_x = same_x && run[i].x == run[0].x;
            same_y = same_y && run[i].y == run[0].y;
        }
        // A run that stays on one vertical or horizontal line encloses no area, so it is skipped
        // like the runs of one or two points above.
        if (!same_x && !same_y)
            context->FillPolygon(run, n);
    });
}

// Fills a triangle round b that points away from a, in the colour or gradient current on the
// context. Coincident points give no direction, so they draw nothing.
void DrawArrow(ZVGraphic *g, ZVDrawingContext *context, const ZVPoint &a, const ZVPoint &b)
{
    if (g->arrowsize == 0 || (a.x == b.x && a.y == b.y))
        return;
    double theta = std::atan2(double(b.y - a.y), double(b.x - a.x));
    // The size grows with both line width and arrow size: linesize 1 and arrowsize 3 give (1 * 11
    // >> 3) + 3 + 2 = 6.
    double len = ((int32_t(g->linesize) * (g->arrowsize + 8)) >> 3) + g->arrowsize + 2;
    // Three quarters of pi, or 135 degrees. With a length of 6 and a line running right, the tip
    // lands 6 pixels beyond b and the two rear corners 4 pixels behind it, 4 above and 4 below, so
    // the triangle covers the line's end.
    constexpr double kBack = 2.356194490192345;
    ZVPoint tri[3];
    const double angles[3] = {theta, theta + kBack, theta - kBack};
    for (int i = 0; i < 3; i++)
        tri[i] = {int16_t(b.x + int32_t(len * std::cos(angles[i]))), int16_t(b.y + int32_t(len * std::sin(angles[i])))};
    context->FillPolygon(tri, 3);
}

// Draws the marker shape at every point of the graphic that isn't a break, treating markerpoints
// as offsets from that point. The fill goes down before the outline so that the outline stays
// visible.
void DrawMarkers(ZVGraphic *g, ZVDrawingContext *context)
{
    Color(g, context, kZVColorSlotHilite);
    context->SetLineStyle(g->markerlsize, kZVLineStyleSolid, kZVLineCapRound, kZVLineJoinRound);
    // The marker shape is moved to each point on a copy, so the stored one never changes.
    std::vector<ZVPoint> marker(g->markerpoints, g->markerpoints + g->nmarkerpoints);
    for (uint16_t i = 0; i < g->npoints; i++)
    {
        const ZVPoint &at = g->points[i];
        if (IsBreak(at))
            continue;
        // Breaks inside the marker are copied unshifted: adding at.x would change the -32768 that
        // marks them, and EachRun would take them for real points.
        for (uint16_t k = 0; k < g->nmarkerpoints; k++)
            marker[k] = IsBreak(g->markerpoints[k]) ? g->markerpoints[k]
                                                    : ZVPoint{int16_t(g->markerpoints[k].x + at.x), int16_t(g->markerpoints[k].y + at.y)};
        if (Has(g, kZVGraphicFlagMarkerFilled))
        {
            Color(g, context, kZVColorSlotBorder);
            FillList(g, context, marker.data(), g->nmarkerpoints);
            // The outline colour has to be put back after each fill, because it is otherwise set
            // only once, before the loop.
            Color(g, context, kZVColorSlotHilite);
        }
        if (g->markerlsize != 0)
            StrokeList(g, context, marker.data(), g->nmarkerpoints);
    }
}

// Draws the label or name line by line, centred vertically within the margins of r. The string
// from ZVGraphicEffectiveLabel belongs to this function, so both the early return and the normal
// path release it.
void DrawLabel(ZVGraphic *g, ZVDrawingContext *context, const ZVRectangle &r)
{
    ZVStringRef label = ZVGraphicEffectiveLabel(g);
    if (ZVStringIsEmpty(label))
    {
        ZVValueRelease(label);
        return;
    }
    std::string text;
    char *utf8 = nullptr;
    if (ZVStringConvertToUTF8String(label, utf8))
        text = utf8;
    free(utf8);
    ZVValueRelease(label);
    std::vector<std::string> lines;
    // Splits at newlines and always yields at least one line, even if the conversion failed and
    // the text is empty. A trailing newline adds an empty last line, which counts towards the
    // block height.
    for (size_t start = 0;;)
    {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Measuring an empty string gives the font's box relative to the baseline, with y negative
    // above it. A y of -12 and a height of 16 mean an ascent of 12 and a descent of 4.
    ZVRectangle box = ZVObjectMeasureText(g, ZVEmptyString);
    int32_t ascent = -box.y, descent = int32_t(box.height) + box.y, h = ZVObjectGetLineHeight(g), n = int32_t(lines.size());
    uint16_t style = ZVObjectGetInheritedTextStyle(g);
    int32_t cx = r.x + g->leftmargin + (int32_t(r.width) - g->rightmargin - g->leftmargin) / 2;
    int32_t cy = r.y + g->topmargin + (int32_t(r.height) - g->bottommargin - g->topmargin) / 2;
    // A single line is centred by its ascent alone, so descenders don't push it up. With cy 50 and
    // an ascent of 12 the baseline is 50 - 6 + 12 = 56, and the letters span 44 to 56. Three lines
    // of height 16 make a block of 48, and the first baseline is 50 - 24 + 12 = 38.
    int32_t block = n == 1 ? ascent : n * h;
    int32_t y = cy - block / 2 + ascent;
    uint32_t align = g->flags & kZVObjectFlagTextAlign;
    // A disabled label gets an embossed look, except under Motif: the loop draws each line twice,
    // first one pixel right and down, then in another colour at its proper place.
    bool embossed = Has(g, kZVObjectFlagDisabled) && ZVLookAndFeel != kZVLookAndFeelMotif;
    // The text run and the lines its style asks for.
    auto run = [&](int32_t x, int32_t y, int32_t w, ZVStringRef s) {
        ZVObjectDrawText(g, context, int16_t(x), int16_t(y), s, g->font);
        if ((style & kZVTextStyleUnderline) != 0)
            context->DrawLine(int16_t(x), int16_t(y + 1), int16_t(x + w), int16_t(y + 1));
        if ((style & kZVTextStyleStrikeout) != 0)
            context->DrawLine(int16_t(x), int16_t(y - ascent / 2), int16_t(x + w), int16_t(y - ascent / 2));
    };
    ZVRectangle focus = Inset(r, 3);
    for (const std::string &line : lines)
    {
        ZVStringRef s = nullptr;
        if (!ZVStringCreateWithCString(line.c_str(), s))
            break;
        int32_t w = ZVObjectMeasureText(g, s).width;
        // 0x200 centres the line on cx, 0x400 sets it against the right side, and other values
        // start it at the left. Both sides reach 2 pixels into the margin: with r.x 0, width 100,
        // border 2, margin 4 and text 30 wide, x is 66 and the text ends at 96 instead of 94.
        int32_t x = align == 0x200 ? cx - w / 2
                    : align == 0x400 ? r.x + r.width - g->borderwidth - g->rightmargin - w + 2
                                     : r.x + g->leftmargin + g->borderwidth - 2;
        if (embossed)
        {
            Color(g, context, kZVColorSlotFore);
            run(x + 1, y + 1, w, s);
            Color(g, context, kZVColorSlotBottom);
        }
        else
            Color(g, context, kZVColorSlotFore);
        run(x, y, w, s);
        ZVValueRelease(s);
        // One line gets a focus frame fitted to its text; several lines keep the frame inset 3
        // pixels from r.
        if (n == 1)
            focus = {int16_t(x - 1), int16_t(y - ascent), uint16_t(std::max(w + 2, 0)), uint16_t(std::max(ascent + descent, 0))};
        y += h;
    }
    // A dotted frame round the label shows the keyboard focus.
    if ((g->state & kZVControlStateFocused) != 0)
    {
        static const uint8_t kDots[2] = {1, 1};
        // Dots one pixel apart stay crisp only unsmoothed.
        context->SetAntialiased(false);
        context->SetLineStyle(0, kZVLineStyleDashed, kZVLineCapButt, kZVLineJoinMiter);
        context->SetDashes(0, kDots, 2);
        context->StrokeRect(focus, false);
        context->SetLineStyle(0, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinBevel);
        context->SetAntialiased(Has(g, kZVGraphicFlagAntialiased));
    }
}

// Squared distance from p to the segment a-b.
double Distance2(const ZVPoint &p, const ZVPoint &a, const ZVPoint &b)
{
    double dx = b.x - a.x, dy = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
    double l2 = dx * dx + dy * dy;
    // t is how far along the segment the nearest point lies, clamped so that points beyond an end
    // measure to that end. For a (0,0), b (10,0) and p (13,4), t is 1.3 cut to 1, giving 9 + 16 =
    // 25. A segment of zero length uses t = 0, which avoids dividing by zero.
    double t = l2 == 0 ? 0 : std::clamp((px * dx + py * dy) / l2, 0.0, 1.0);
    double ex = px - t * dx, ey = py - t * dy;
    return ex * ex + ey * ey;
}

bool NearList(ZVGraphic *g, const ZVPoint &p, const ZVPoint *points, uint16_t count)
{
    // The limit is squared to match Distance2: half the line width squared, plus 16. A width of 6
    // gives 9 + 16 = 25, a reach of 5 pixels, and thin lines still get about 4 pixels to make them
    // easy to hit.
    double limit = (g->linesize / 2.0) * (g->linesize / 2.0) + 16;
    bool near = false;
    EachRun(points, count, [&](const ZVPoint *run, uint16_t n) {
        // The last point is paired with itself, so a run of one point can be hit too. No segment
        // is tested from the last point back to the first; a closed run needs its first point
        // repeated at the end.
        for (uint16_t i = 0; i < n && !near; i++)
            near = Distance2(p, run[i], run[i + 1 < n ? i + 1 : i]) < limit;
    });
    return near;
}

// Counts the edges that a ray running right from p crosses; an odd count is inside. In a square
// from 0 to 10, point (5,5) crosses only the edge at x = 10. The count carries on across runs, so
// a run lying within another cuts a hole.
bool InsideList(const ZVPoint &p, const ZVPoint *points, uint16_t count)
{
    bool inside = false;
    EachRun(points, count, [&](const ZVPoint *run, uint16_t n) {
        // j trails i and starts at the last point, so each run is closed implicitly. Horizontal
        // edges fail the y comparison, which also keeps the division below from having a zero
        // divisor.
        for (uint16_t i = 0, j = uint16_t(n - 1); i < n; j = i++)
            if ((run[i].y > p.y) != (run[j].y > p.y) &&
                p.x < (double(run[j].x) - run[i].x) * (p.y - run[i].y) / (double(run[j].y) - run[i].y) + run[i].x)
                inside = !inside;
    });
    return inside;
}
} // namespace

// Paints from back to front: fill, stroke, arrowheads, markers, label, then border. When isolated,
// it leaves out the opacity, ink and layer as well as the selection frame and edit handles.
void ZVGraphic::draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer)
{
    context->SetAntialiased(Has(this, kZVGraphicFlagAntialiased));
    if (!isolated)
    {
        if (!own_layer)
        {
            // Scales a percentage to a byte: 100 becomes 255 and 50 becomes 127.
            context->SetOpacity(uint8_t(blendlevel * 255 / 100));
            context->SetInk(ink);
        }
        if (bitmapeffects != nullptr)
        {
            if (!context->BeginLayerWithEffects(*bitmapeffects, rect))
                return;
        }
        else
            context->BeginLayer(strokegradient != nullptr ||
                                (fillgradient != nullptr && context->GetKind() == kZVDrawingContextKindPrint));
    }
    ZVRectangle r = rect;
    if (ZVLookAndFeel == kZVLookAndFeelMotif && (state & kZVControlStateFocused) != 0 &&
        (moreflags & kZVObjectMoreFlagNoFocusBorder) == 0)
        ZVControlDrawFocusFrame(this, context, dirty);
    // Only the shapes defined by a rectangle, and the label, use this smaller r. Points and
    // vertices are drawn at their own coordinates, and the border at the end uses the full rect.
    if (Has(this, kZVObjectFlagShowBorder))
        r = Inset(r, borderwidth);
    uint8_t style = ZVGraphicGetStyle(this);
    // A vertex count of zero means the cache was discarded, so it is rebuilt on first use, here or
    // in maskrecthit.
    if (style == kZVGraphicRegular && nvertices == 0)
        ZVGraphicComputeVertices(this);
    // The cache holds one point more than there are sides. If it couldn't be built the count stays
    // 0, and the test keeps 0 - 1 from wrapping to 65535; the regular polygon is then skipped.
    uint16_t sides = uint16_t(nvertices != 0 ? nvertices - 1 : 0);
    uint16_t l = linesize;
    if (Has(this, kZVObjectFlagOpaque))
    {
        Color(this, context, kZVColorSlotBack);
        if (fillgradient != nullptr)
            context->SetGradient(fillgradient);
        bool inset = l != 0;
        if (inset && (style == kZVGraphicRectangle || style == kZVGraphicRoundRect || style == kZVGraphicOval))
            context->SetLineStyle(l, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinBevel);
        switch (style)
        {
        case kZVGraphicRectangle: context->FillRect(r, inset); break;
        case kZVGraphicRoundRect: context->FillRoundRect(r, roundradius, inset); break;
        case kZVGraphicOval: context->FillSector(r, startangle, arcangle, inset); break;
        case kZVGraphicPolygon:
        case kZVGraphicCurve: FillList(this, context, points, npoints); break;
        case kZVGraphicRegular:
            if (sides != 0)
                context->FillPolygon(vertices, uint16_t(sides + 1));
            break;
        default: break;
        }
        context->SetLineStyle(0, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinBevel);
        // The gradient must come off before the stroke, which would otherwise be painted with it
        // when there is no stroke gradient.
        if (fillgradient != nullptr)
            context->SetGradient(nullptr);
    }
    if (l != 0)
    {
        Color(this, context, kZVColorSlotFore);
        if (strokegradient != nullptr)
            context->SetGradient(strokegradient);
        int16_t dashed = kZVLineStyleSolid;
        if (Has(this, kZVGraphicFlagHasDashes) && ndashes != 0)
        {
            context->SetDashes(0, dashes, ndashes);
            dashed = kZVLineStyleDashed;
        }
        switch (style)
        {
        case kZVGraphicRectangle:
            context->SetLineStyle(l, dashed, kZVLineCapButt, kZVLineJoinMiter);
            context->SetMiterLimit(10.0);
            context->StrokeRect(r, true);
            break;
        case kZVGraphicRoundRect:
            context->SetLineStyle(l, dashed, kZVLineCapButt, kZVLineJoinBevel);
            context->StrokeRoundRect(r, roundradius, true);
            break;
        case kZVGraphicPolygon:
        case kZVGraphicCurve:
        case kZVGraphicLine:
        {
            bool arrows = Has(this, kZVGraphicFlagStartArrow | kZVGraphicFlagEndArrow);
            int16_t cap = CapStyle(this);
            // Arrows on an unsmoothed line force a plain butt cap. In the other cases the cap
            // value also carries 4 for a start arrow and 8 for an end arrow, so it is no longer
            // one of the bare cap constants.
            if (arrows && !Has(this, kZVGraphicFlagAntialiased))
                cap = kZVLineCapButt;
            else
                cap = int16_t(cap | (Has(this, kZVGraphicFlagStartArrow) ? 4 : 0) | (Has(this, kZVGraphicFlagEndArrow) ? 8 : 0));
            context->SetLineStyle(l, dashed, cap, JoinStyle(this));
            if (JoinStyle(this) == kZVLineJoinMiter)
                context->SetMiterLimit(miterlimit);
            StrokeList(this, context, points, npoints);
            // Arrowheads go on the first and last points of the whole list, not of each run, and
            // take their direction from the neighbouring point, hence the need for two.
            if (npoints >= 2)
            {
                if (Has(this, kZVGraphicFlagStartArrow))
                    DrawArrow(this, context, points[1], points[0]);
                if (Has(this, kZVGraphicFlagEndArrow))
                    DrawArrow(this, context, points[npoints - 2], points[npoints - 1]);
            }
            break;
        }
        case kZVGraphicOval:
            context->SetLineStyle(l, dashed, kZVLineCapButt, kZVLineJoinBevel);
            // A filled partial oval is outlined as a sector, matching the shape FillSector
            // painted; an unfilled or complete one gets just the arc.
            if (Has(this, kZVObjectFlagOpaque) && arcangle != 360)
                context->StrokeSector(r, startangle, arcangle, true);
            else
                context->StrokeArc(r, startangle, arcangle, true);
            break;
        case kZVGraphicRegular:
            context->SetLineStyle(l, dashed, kZVLineCapButt, kZVLineJoinRound);
            if (sides != 0)
                context->DrawLines(vertices, uint16_t(sides + 1), true);
            break;
        default: break;
        }
        if (strokegradient != nullptr)
            context->SetGradient(nullptr);
    }
    // This stands outside the linesize test, so a polygon without a stroke can still show its
    // markers.
    if (Has(this, kZVGraphicFlagMarkerDrawn) && style == kZVGraphicPolygon && npoints != 0 && nmarkerpoints != 0 &&
        (markerlsize != 0 || Has(this, kZVGraphicFlagMarkerFilled)))
        DrawMarkers(this, context);
    if (Has(this, kZVGraphicFlagShowName))
        DrawLabel(this, context, r);
    context->SetLineStyle(0, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinBevel);
    context->SetAntialiased(false);
    if (Has(this, kZVObjectFlagShowBorder))
    {
        if (Has(this, kZVObjectFlagThreeD))
            ZVObjectDraw3DBorder(this, context, rect, kZVBevelRaised, borderwidth);
        else
            ZVObjectDrawBorder(this, context, rect, borderwidth);
    }
    if (!isolated)
    {
        // Closes the layer opened at the top. The selection frame and handles come after it so
        // that they aren't part of the graphic's layer or its effects.
        context->EndLayer();
        if ((state & kZVControlStateSelected) != 0)
            ZVControlDrawSelectionFrame(this, context);
        if (edittool != nullptr)
            edittool->draw(context);
    }
    context->SetAntialiased(false);
}

// Widens the inherited area to take in the edit handles, which may stick out of the graphic. An
// area from x 10 to 30 and handles from 26 to 34 give x 10 and width 24.
ZVRectangle ZVGraphic::geteffectiverect()
{
    ZVRectangle area = ZVControl::geteffectiverect();
    if (edittool == nullptr)
        return area;
    ZVRectangle handles = edittool->handlesrect();
    // An empty handle rectangle is ignored, since its position would otherwise stretch the union.
    if (handles.width == 0 || handles.height == 0)
        return area;
    int32_t x0 = std::min<int32_t>(area.x, handles.x), y0 = std::min<int32_t>(area.y, handles.y);
    int32_t x1 = std::max<int32_t>(area.x + area.width, handles.x + handles.width);
    int32_t y1 = std::max<int32_t>(area.y + area.height, handles.y + handles.height);
    return {int16_t(x0), int16_t(y0), uint16_t(x1 - x0), uint16_t(y1 - y0)};
}

// Runs from cheap tests to exact ones: visibility, edit handles, overlap with rect, then the shape
// itself. Handles come before the overlap test because they can lie outside rect.
bool ZVGraphic::maskrecthit(const ZVRectangle &q)
{
    if ((flags & kZVObjectFlagVisible) == 0 && !ZVShowInvisibles)
        return false;
    if (edittool != nullptr && edittool->handleat(q.x, q.y) >= 0)
        return true;
    int32_t x0 = std::max<int32_t>(q.x, rect.x), y0 = std::max<int32_t>(q.y, rect.y);
    int32_t x1 = std::min<int32_t>(q.x + q.width, rect.x + rect.width), y1 = std::min<int32_t>(q.y + q.height, rect.y + rect.height);
    if (x1 <= x0 || y1 <= y0)
        return false;
    // A selected graphic, or a probe overlapping it by more than 2 pixels either way, is hit by
    // its rectangle alone. Only small probes go on to the test by style, which uses the top left
    // corner of q.
    if ((state & kZVControlStateSelected) != 0 || x1 - x0 > 2 || y1 - y0 > 2)
        return true;
    ZVPoint p = {q.x, q.y};
    bool filled = Has(this, kZVObjectFlagOpaque);
    switch (ZVGraphicGetStyle(this))
    {
    case kZVGraphicRectangle:
    case kZVGraphicRoundRect:
    {
        if (filled)
            return true;
        // An unfilled rectangle is hit only in the band of its stroke and border. For 100 by 50 at
        // the origin with linesize 4, (2,20) hits and (50,20) misses. If the inset leaves no width
        // or height, every point counts as in the band.
        ZVRectangle in = Inset(rect, linesize + (Has(this, kZVObjectFlagShowBorder) ? borderwidth : 0));
        return p.x < in.x || p.y < in.y || p.x >= in.x + in.width || p.y >= in.y + in.height;
    }
    case kZVGraphicPolygon:
    case kZVGraphicCurve:
        // With fewer than two points there is no outline to measure, so the whole rectangle
        // responds.
        if (npoints < 2)
            return true;
        if (filled && InsideList(p, points, npoints))
            return true;
        return NearList(this, p, points, npoints);
    case kZVGraphicOval:
    {
        if (rect.width <= 4 || rect.height <= 4)
            return true;
        double a = rect.width / 2 + 1, b = rect.height / 2 + 1;
        double dx = p.x - (rect.x + a), dy = p.y - (rect.y + b);
        if ((dx / a) * (dx / a) + (dy / b) * (dy / b) > 1)
            return false;
        if (filled)
            return true;
        // The inner edge of the ring a hollow oval responds to. A width of 100 gives a = 51, and
        // with linesize 1 ia = 48. When the line fills the oval, ia or ib drops to zero or below
        // and any point within the outer ellipse hits, which also avoids dividing by zero.
        double ia = a - 2 - linesize, ib = b - 2 - linesize;
        if (ia <= 0 || ib <= 0)
            return true;
        return (dx / ia) * (dx / ia) + (dy / ib) * (dy / ib) > 1;
    }
    case kZVGraphicRegular:
        if (nvertices == 0)
            ZVGraphicComputeVertices(this);
        if (nvertices == 0)
            return false;
        return NearList(this, p, vertices, nvertices) || (filled && InsideList(p, vertices, nvertices));
    case kZVGraphicLine: return NearList(this, p, points, npoints);
    // Styles without a case, such as text, respond only through the earlier tests: a handle, the
    // selection or a larger overlap.
    default: return false;
    }
}
