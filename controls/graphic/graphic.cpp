// The graphic's geometry (stroke extent, fitting to points, regular vertices, closing runs),
// proportional resizing and flipping, and drawing shapes by hand with the pointer.
#include "controls/graphic/graphic.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <cstring>

#include "stacks/control_tracking.h"
#include "controls/graphic/graphic_edit.h"
#include "display/display.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/object_events.h"
#include "objects/property_redraw.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"
#include "script/stack_host.h"

namespace
{
bool Has(ZVGraphic *g, uint32_t bits) { return (g->flags & bits) != 0; }
// The test reads x alone, so a separator between runs may hold anything in y. Code that walks
// points has to skip separators, or the marker value would enter the extents and the scaling.
bool IsBreak(const ZVPoint &p) { return p.x == kZVGraphicBreak; }
// These styles take their shape from the points array. The others are drawn from the rectangle and
// its settings, so fitting to points does not apply to them.
bool PointStyle(uint8_t style)
{
    return style == kZVGraphicPolygon || style == kZVGraphicCurve || style == kZVGraphicLine;
}

// Null stands both for an empty source and for failed memory, so a caller that must tell them
// apart checks its count as well. The bytes are copied raw, which limits T to plain data.
template <typename T> T *Copy(const T *from, size_t count)
{
    if (from == nullptr || count == 0)
        return nullptr;
    T *to = new (std::nothrow) T[count];
    if (to != nullptr)
        memcpy(to, from, count * sizeof(T));
    return to;
}

uint32_t Tool(ZVGraphic *g)
{
    // A graphic outside a stack counts as being under the browse tool.
    ZVStack *stack = g->getstack();
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : uint32_t(kZVToolBrowse);
}

// Proportional: a coordinate whose reference extent is 0 stays.
int32_t Scale(int32_t relative, int32_t extent, int32_t reference, int32_t origin, int32_t unchanged)
{
    if (reference == 0)
        return unchanged;
    // Multiplying in 64 bits before dividing keeps the fraction and avoids overflow. With relative
    // 30, extent 200, reference 100 and origin 10 the result is 30 * 200 / 100 + 10 = 70. The
    // division drops the remainder.
    return int32_t(int64_t(extent) * relative / reference) + origin;
}

// Carries a gradient's three points along when the inner rectangle changes. A plain move shifts
// the card coordinates; a resize works them out from offsets kept since the first resize, so
// rounding does not build up over a long drag.
void ScaleGradient(ZVGradientFill *g, const ZVRectangle &old_inner, const ZVRectangle &new_inner, bool same_size)
{
    if (g == nullptr)
        return;
    int16_t *xs[3] = {&g->origin_x, &g->primary_x, &g->secondary_x};
    int16_t *ys[3] = {&g->origin_y, &g->primary_y, &g->secondary_y};
    if (same_size)
    {
        // The kept offsets are relative to the inner corner, so a move leaves them valid and they
        // need no update here.
        for (int i = 0; i < 3; i++)
        {
            *xs[i] = int16_t(*xs[i] + new_inner.x - old_inner.x);
            *ys[i] = int16_t(*ys[i] + new_inner.y - old_inner.y);
        }
        return;
    }
    int16_t *oxs[3] = {&g->old_origin_x, &g->old_primary_x, &g->old_secondary_x};
    int16_t *oys[3] = {&g->old_origin_y, &g->old_primary_y, &g->old_secondary_y};
    // Both old origin coordinates holding the break value mean that no offsets have been kept yet.
    // They are taken once, with the rectangle they belong to. An offset of 10 in a width of 100
    // shrinks to 0 at width 5, yet comes back as 10 at width 100, because the kept 10 is scaled
    // and not the 0.
    if (g->old_origin_x == kZVGraphicBreak && g->old_origin_y == kZVGraphicBreak)
    {
        g->old_rect = old_inner;
        for (int i = 0; i < 3; i++)
        {
            *oxs[i] = int16_t(*xs[i] - old_inner.x);
            *oys[i] = int16_t(*ys[i] - old_inner.y);
        }
    }
    // The present coordinate is passed as the fallback, so an axis whose kept extent is 0 leaves
    // its coordinate alone.
    for (int i = 0; i < 3; i++)
    {
        *xs[i] = int16_t(Scale(*oxs[i], new_inner.width, g->old_rect.width, new_inner.x, *xs[i]));
        *ys[i] = int16_t(Scale(*oys[i], new_inner.height, g->old_rect.height, new_inner.y, *ys[i]));
    }
}

void DiscardRelative(ZVGraphic *g)
{
    // The relative points run parallel to the points, index by index. Once the points array is
    // replaced by one of another length, the old copy would be read past its end by the resize and
    // flip loops.
    delete[] g->relativepoints;
    g->relativepoints = nullptr;
}
} // namespace

// ---- Life -----------------------------------------------------------------------------------------

ZVGraphic::ZVGraphic()
{
    flags &= ~uint32_t(kZVObjectFlagShowBorder | kZVObjectFlagOpaque | kZVObjectFlagTraversalOn | kZVObjectFlagTextAlign);
    flags |= 0x200 | kZVGraphicFlagRoundCap | kZVGraphicFlagAntialiased | kZVGraphicFlagFillRule1;
    // The label holds a reference from the start, which the destructor releases.
    label = ZVValueRetain(ZVEmptyString);
}

// Deep copy: the new graphic owns its own arrays, label reference and gradients. The vertices,
// relative points and edit tool are not taken over, since they are derived from, or tied to, the
// source.
ZVGraphic::ZVGraphic(const ZVGraphic &source) : ZVControl(source)
{
    linesize = source.linesize;
    angle = source.angle;
    startangle = source.startangle;
    arcangle = source.arcangle;
    roundradius = source.roundradius;
    arrowsize = source.arrowsize;
    nsides = source.nsides;
    markerlsize = source.markerlsize;
    dashes = Copy(source.dashes, source.ndashes);
    // The count follows the allocation. If memory ran out the copy has no dashes instead of a
    // count over a null array; the points and marker points below keep the same rule.
    ndashes = dashes != nullptr ? source.ndashes : 0;
    points = Copy(source.points, source.npoints);
    npoints = points != nullptr ? source.npoints : 0;
    markerpoints = Copy(source.markerpoints, source.nmarkerpoints);
    nmarkerpoints = markerpoints != nullptr ? source.nmarkerpoints : 0;
    label = ZVValueRetain(source.label != nullptr ? source.label : ZVEmptyString);
    fillgradient = ZVGradientFillCopy(source.fillgradient);
    strokegradient = ZVGradientFillCopy(source.strokegradient);
    miterlimit = source.miterlimit;
    // The copied points array is exactly npoints long and lacks the spare room that drawing by
    // hand appends into, so a copy made in the middle of drawing does not go on drawing.
    state &= ~kZVGraphicStateCreating;
}

ZVGraphic::~ZVGraphic()
{
    delete[] dashes;
    delete[] vertices;
    delete[] points;
    delete[] markerpoints;
    delete[] relativepoints;
    ZVValueRelease(label);
    ZVGradientFillDestroy(fillgradient);
    ZVGradientFillDestroy(strokegradient);
    delete edittool;
}

ZVObjectType ZVGraphic::gettype() { return kZVObjectTypeGraphic; }
const char *ZVGraphic::gettypename() { return "graphic"; }
ZVObject *ZVGraphicNew() { return new ZVGraphic(); }

ZVGraphic *ZVObjectAsGraphic(ZVObject *object)
{
    // The type is asked before the cast, so null and objects of other types both give null.
    return object != nullptr && object->gettype() == kZVObjectTypeGraphic ? static_cast<ZVGraphic *>(object) : nullptr;
}

ZVControl *ZVGraphic::clone(bool attach, int16_t placement, bool invisible)
{
    ZVGraphic *copy = new ZVGraphic(*this);
    if (attach)
        ZVControlAttachToParent(copy, placement, invisible);
    return copy;
}

// ---- Geometry ----------------------------------------------------------------------------------------

uint8_t ZVGraphicGetStyle(ZVGraphic *g) { return uint8_t(g->flags & kZVGraphicFlagStyle); }
bool ZVGraphicHasPoints(ZVGraphic *g) { return PointStyle(ZVGraphicGetStyle(g)); }

// How far the stroke reaches beyond the geometry on each side, in whole pixels. The outer
// rectangle adds it and the inner one takes it off, so both must use the same value. A plain line
// of size 4 gives 4 / 2 + 1 = 3.
static int32_t Extent(ZVGraphic *g)
{
    if (g->linesize == 0)
        return 0;
    uint8_t style = ZVGraphicGetStyle(g);
    int32_t l = g->linesize, d = l;
    // Mitred joins are the case where the second join bit is set and the first is clear. Corners
    // may then stick out by the miter limit: size 4 with limit 10 gives 40 / 2 + 1 = 21.
    bool miter = (g->flags & (kZVGraphicFlagJoin1 | kZVGraphicFlagJoin2)) == kZVGraphicFlagJoin2;
    if ((style == kZVGraphicPolygon || style == kZVGraphicCurve) && miter && g->miterlimit > 1)
        d = int32_t(std::ceil(g->miterlimit * float(l)));
    // A square cap on a slanted line reaches along the diagonal, hence the factor of root two.
    // Size 4 becomes 6, which gives 6 / 2 + 1 = 4.
    if (PointStyle(style) && Has(g, kZVGraphicFlagSquareCap) && !Has(g, kZVGraphicFlagRoundCap))
        d = std::max(d, int32_t(std::ceil(d * 1.414213562)));
    // With an arrow on either end its own formula replaces the width found so far. Line size 2 and
    // arrow size 5 give (2 * 13 >> 3) + 5 + 2 = 10.
    if ((PointStyle(style) || style == kZVGraphicRegular) && Has(g, kZVGraphicFlagStartArrow | kZVGraphicFlagEndArrow))
        return ((l * (g->arrowsize + 8)) >> 3) + g->arrowsize + 2;
    return d / 2 + 1;
}

// Bounds of the marker's points, which are offsets around a vertex and may be negative. The limits
// start inverted, so with no points, or nothing but breaks, the test at the end fails and the
// values must not be used.
static bool MarkerBox(ZVGraphic *g, int32_t &r_minx, int32_t &r_miny, int32_t &r_maxx, int32_t &r_maxy)
{
    r_minx = r_miny = INT32_MAX;
    r_maxx = r_maxy = INT32_MIN;
    for (uint16_t i = 0; i < g->nmarkerpoints; i++)
    {
        const ZVPoint &p = g->markerpoints[i];
        if (IsBreak(p))
            continue;
        r_minx = std::min<int32_t>(r_minx, p.x);
        r_miny = std::min<int32_t>(r_miny, p.y);
        r_maxx = std::max<int32_t>(r_maxx, p.x);
        r_maxy = std::max<int32_t>(r_maxy, p.y);
    }
    return r_maxx >= r_minx && r_maxy >= r_miny;
}

// A negative amount shrinks. The size stops at 0 while the corner still moves: a width of 4 shrunk
// by 3 becomes 0, with x 3 further right.
static ZVRectangle Grow(const ZVRectangle &r, int32_t by)
{
    int32_t w = int32_t(r.width) + 2 * by, h = int32_t(r.height) + 2 * by;
    return {int16_t(r.x - by), int16_t(r.y - by), uint16_t(std::clamp(w, 0, 65535)), uint16_t(std::clamp(h, 0, 65535))};
}

// Turns the bounds of the geometry into the graphic's rectangle, with room for stroke and markers.
// ZVGraphicInnerRect goes the other way, so a change to one needs the matching change in the
// other. With the don't-resize flag both return their argument as it is.
ZVRectangle ZVGraphicOuterRect(ZVGraphic *g, const ZVRectangle &box)
{
    if (Has(g, kZVGraphicFlagDontResize))
        return box;
    ZVRectangle r = Grow(box, Extent(g));
    if (ZVGraphicGetStyle(g) != kZVGraphicPolygon)
        return r;
    int32_t minx, miny, maxx, maxy;
    if (Has(g, kZVGraphicFlagMarkerDrawn))
    {
        // A marker may sit on a vertex at the very edge, so the box widens by the marker's reach
        // on each side. Offsets from -5 to 7 move x left by 5 and add 12 to the width; a marker
        // wholly to the right of its vertex widens the right side alone.
        if (MarkerBox(g, minx, miny, maxx, maxy))
        {
            int32_t x = r.x, y = r.y, w = r.width, h = r.height;
            if (minx < 0)
                x += minx, w -= minx;
            if (maxx > 0)
                w += maxx;
            if (miny < 0)
                y += miny, h -= miny;
            if (maxy > 0)
                h += maxy;
            // The marker's own line adds half its width and one pixel more.
            r = Grow({int16_t(x), int16_t(y), uint16_t(std::clamp(w, 0, 65535)), uint16_t(std::clamp(h, 0, 65535))},
                     g->markerlsize / 2 + 1);
        }
        return r;
    }
    // A polygon without markers is at least 8 pixels each way, kept roughly centred: a width of 3
    // moves x left by 2 and becomes 8. The inner rectangle does not take this padding off again.
    if (r.width < 8)
    {
        r.x = int16_t(r.x - (8 - r.width) / 2);
        r.width = 8;
    }
    if (r.height < 8)
    {
        r.y = int16_t(r.y - (8 - r.height) / 2);
        r.height = 8;
    }
    return r;
}

// The area left for the geometry inside a given rectangle. Resizing scales the points and
// gradients against it, so that the stroke and markers keep their size while the shape stretches.
ZVRectangle ZVGraphicInnerRect(ZVGraphic *g, const ZVRectangle &rect)
{
    if (Has(g, kZVGraphicFlagDontResize))
        return rect;
    ZVRectangle r = Grow(rect, -Extent(g));
    int32_t minx, miny, maxx, maxy;
    if (ZVGraphicGetStyle(g) == kZVGraphicPolygon && Has(g, kZVGraphicFlagMarkerDrawn) && MarkerBox(g, minx, miny, maxx, maxy))
    {
        r = Grow(r, -(g->markerlsize / 2 + 1));
        int32_t x = r.x, y = r.y, w = r.width, h = r.height;
        if (minx < 0)
            x -= minx, w += minx;
        if (maxx > 0)
            w -= maxx;
        if (miny < 0)
            y -= miny, h += miny;
        if (maxy > 0)
            h -= maxy;
        // Markers larger than the rectangle would leave nothing or less, so the size stays at 1 or
        // more.
        r = {int16_t(x), int16_t(y), uint16_t(w <= 0 ? 1 : w), uint16_t(h <= 0 ? 1 : h)};
    }
    return r;
}

// Sets the rectangle from the points. It writes the field directly instead of going through
// applyrect, which would move the points in turn. Redrawing is left to the caller, who needs the
// old rectangle for it.
void ZVGraphicFitToPoints(ZVGraphic *g)
{
    if (!ZVGraphicHasPoints(g))
        return;
    int32_t minx = INT32_MAX, miny = INT32_MAX, maxx = INT32_MIN, maxy = INT32_MIN;
    for (uint16_t i = 0; i < g->npoints; i++)
    {
        const ZVPoint &p = g->points[i];
        if (IsBreak(p))
            continue;
        minx = std::min<int32_t>(minx, p.x);
        miny = std::min<int32_t>(miny, p.y);
        maxx = std::max<int32_t>(maxx, p.x);
        maxy = std::max<int32_t>(maxy, p.y);
    }
    // With no points, or breaks alone, the limits are still inverted and the rectangle stays as it
    // was.
    if (maxx < minx || maxy < miny)
        return;
    g->rect = ZVGraphicOuterRect(g, {int16_t(minx), int16_t(miny), uint16_t(maxx - minx), uint16_t(maxy - miny)});
}

// Ends each run of a polygon on its starting point. The runs A B C, break, D E F become A B C A,
// break, D E F D, so 7 entries grow to 9. The caller's array is replaced only on success; false
// means no memory or more than 65535 entries.
bool ZVGraphicClosePolygons(ZVGraphic *g, ZVPoint *&x_points, uint16_t &x_count)
{
    if (ZVGraphicGetStyle(g) != kZVGraphicPolygon || x_count < 2)
        return true;
    // A run gains at most one point, so twice the count is room enough.
    ZVPoint *closed = new (std::nothrow) ZVPoint[size_t(x_count) * 2];
    if (closed == nullptr)
        return false;
    uint32_t n = 0;
    uint32_t first = 0;
    // The loop goes one step past the last point, so that the final run, which has no break after
    // it, is closed too.
    for (uint32_t i = 0; i <= x_count; i++)
    {
        bool end = i == x_count || IsBreak(x_points[i]);
        if (end)
        {
            // Two breaks in a row, or one at the end, make an empty run with no first point to
            // repeat. A run of a single point compares equal to itself and gains nothing.
            if (i > first)
            {
                const ZVPoint &a = x_points[first], &b = x_points[i - 1];
                if (a.x != b.x || a.y != b.y)
                    closed[n++] = a;
            }
            if (i < x_count)
                closed[n++] = x_points[i];
            first = i + 1;
        }
        else
            closed[n++] = x_points[i];
    }
    // Entries are added and none dropped, so an equal count means that all runs were closed
    // already and the old array can stay.
    if (n == x_count || n > 65535)
    {
        delete[] closed;
        return n == x_count;
    }
    delete[] x_points;
    x_points = closed;
    x_count = uint16_t(n);
    // The reference may also name another array, such as the marker points. The relative points
    // are dropped only when the graphic's own points were replaced.
    if (x_points == g->points)
        DiscardRelative(g);
    return true;
}

bool ZVGraphicSetPoints(ZVPoint *&x_points, uint16_t &x_count, const ZVPoint *points, uint32_t count)
{
    if (count > 65535)
        return false;
    // The copy is made before the old array is freed, so the source may lie inside the array being
    // replaced and a failure leaves the old points in place. A count of 0 empties the array.
    ZVPoint *made = Copy(points, count);
    if (count != 0 && made == nullptr)
        return false;
    delete[] x_points;
    x_points = made;
    x_count = uint16_t(count);
    return true;
}

// The array stays allocated; a count of 0 marks it as out of date.
void ZVGraphicDiscardVertices(ZVGraphic *g) { g->nvertices = 0; }

void ZVGraphicComputeVertices(ZVGraphic *g)
{
    // Fewer than three sides make no shape and count as three.
    uint16_t sides = g->nsides < 3 ? 3 : g->nsides;
    // A filled array holds one entry more than its sides, so a count above the wanted sides proves
    // there is room. After a discard the count is 0 and the array is allocated anew.
    if (g->vertices == nullptr || g->nvertices <= sides)
    {
        delete[] g->vertices;
        g->vertices = new (std::nothrow) ZVPoint[sides + 1];
        if (g->vertices == nullptr)
        {
            g->nvertices = 0;
            return;
        }
    }
    const ZVRectangle &r = g->rect;
    // The radii stop one pixel short of half the size, which keeps the corners inside the
    // rectangle. For 100 by 100 at 0, 0 with four sides and angle 0, the first two corners are 99,
    // 50 and 50, 99.
    int32_t rx = r.width / 2 - 1, ry = r.height / 2 - 1, cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    double theta = g->angle * 2 * M_PI / 360, step = 2 * M_PI / sides;
    for (uint16_t i = 0; i < sides; i++)
        g->vertices[i] = {int16_t(cx + int32_t(std::cos(theta + i * step) * rx)),
                          int16_t(cy + int32_t(std::sin(theta + i * step) * ry))};
    // The first corner is repeated at the end so that the outline closes without a special case.
    g->vertices[sides] = g->vertices[0];
    g->nvertices = uint16_t(sides + 1);
}

// Call this after the rectangle has been changed, with the one from before. When they differ the
// old one is passed on too, so the area the graphic has left can be repainted. A graphic that is
// not open has nothing to redraw.
void ZVGraphicRectChanged(ZVGraphic *g, const ZVRectangle &old_rect)
{
    if (g->opened == 0)
        return;
    if (old_rect.x != g->rect.x || old_rect.y != g->rect.y || old_rect.width != g->rect.width ||
        old_rect.height != g->rect.height)
        ZVControlRedrawWithOldRect(g, old_rect);
    else
        ZVControlRedraw(g);
}

void ZVGraphicChanged(ZVGraphic *g) { ZVGraphicRectChanged(g, g->rect); }

// The label, or the graphic's name while the label is empty, or else the empty string. The
// retained results belong to the caller, who releases them.
ZVStringRef ZVGraphicEffectiveLabel(ZVGraphic *g)
{
    if (!ZVStringIsEmpty(g->label))
        return ZVValueRetain(g->label);
    ZVStringRef name = nullptr;
    if (g->name != nullptr && ZVStringCopy(ZVNameGetString(g->name), name))
        return name;
    return ZVValueRetain(ZVEmptyString);
}

// A colour of its own takes the place of the role's gradient.
bool ZVGraphic::setforecolor(ZVExecContext &ctxt, ZVValueRef value)
{
    // The foreground colour and pattern go with the stroke gradient, the background ones with the
    // fill gradient.
    ZVGradientFillDestroy(strokegradient);
    return ZVControl::setforecolor(ctxt, value);
}

bool ZVGraphic::setbackcolor(ZVExecContext &ctxt, ZVValueRef value)
{
    ZVGradientFillDestroy(fillgradient);
    return ZVControl::setbackcolor(ctxt, value);
}

bool ZVGraphic::setforepattern(ZVExecContext &ctxt, ZVValueRef value)
{
    ZVGradientFillDestroy(strokegradient);
    return ZVControl::setforepattern(ctxt, value);
}

bool ZVGraphic::setbackpattern(ZVExecContext &ctxt, ZVValueRef value)
{
    ZVGradientFillDestroy(fillgradient);
    return ZVControl::setbackpattern(ctxt, value);
}

// ---- Resizing ------------------------------------------------------------------------------------------

void ZVGraphic::applyrect(const ZVRectangle &nr)
{
    // The inner rectangle from before the change is needed as the reference for points and
    // gradients, so it is worked out first.
    ZVRectangle old_inner = ZVGraphicInnerRect(this, rect);
    bool same_size = nr.width == rect.width && nr.height == rect.height;
    int32_t dx = nr.x - rect.x, dy = nr.y - rect.y;
    ZVRectangle old_rect = rect;
    rect = nr;
    ZVRectangle new_inner = ZVGraphicInnerRect(this, nr);
    if (npoints != 0)
    {
        if (same_size)
        {
            for (uint16_t i = 0; i < npoints; i++)
                if (!IsBreak(points[i]))
                    points[i] = {int16_t(points[i].x + dx), int16_t(points[i].y + dy)};
        }
        else
        {
            // The offsets are taken at the first change of size and used again for later ones, so
            // many small steps of a drag end at the same points as one large step. Without memory
            // for them the points keep their coordinates.
            if (relativepoints == nullptr)
            {
                relativepoints = new (std::nothrow) ZVPoint[npoints];
                if (relativepoints != nullptr)
                {
                    reference = old_inner;
                    for (uint16_t i = 0; i < npoints; i++)
                        relativepoints[i] = IsBreak(points[i]) ? points[i]
                                                               : ZVPoint{int16_t(points[i].x - old_inner.x),
                                                                         int16_t(points[i].y - old_inner.y)};
                    // Two points on one line keep a non-zero reference across it.
                    if (npoints == 2 && points[0].x == points[1].x)
                        relativepoints[1].x++, reference.width++;
                    // Example: a horizontal line with inner height 0 has offsets 0 and 0. They
                    // become 0 and 1 with a reference height of 1, so at a new inner height of 40
                    // the second point lands 40 below the first.
                    if (npoints == 2 && points[0].y == points[1].y)
                        relativepoints[1].y++, reference.height++;
                }
            }
            if (relativepoints != nullptr)
                for (uint16_t i = 0; i < npoints; i++)
                {
                    // Breaks pass through unscaled, or the runs would join up.
                    if (IsBreak(relativepoints[i]))
                    {
                        points[i] = relativepoints[i];
                        continue;
                    }
                    points[i] = {int16_t(Scale(relativepoints[i].x, new_inner.width, reference.width, new_inner.x, points[i].x)),
                                 int16_t(Scale(relativepoints[i].y, new_inner.height, reference.height, new_inner.y, points[i].y))};
                }
        }
    }
    ScaleGradient(fillgradient, old_inner, new_inner, same_size);
    ScaleGradient(strokegradient, old_inner, new_inner, same_size);
    // The regular shape's corners were worked out from the old rectangle.
    ZVGraphicDiscardVertices(this);
    // The base class gets to see the old rectangle still in place, as it would for a control
    // without points.
    rect = old_rect;
    ZVControl::applyrect(nr);
}

// Mirrors the kept offsets within the rectangle they were taken from: in a width of 100, an x of
// 20 becomes 80. Without kept offsets there is nothing to turn, as the next resize takes them
// afresh from the card coordinates.
static void FlipGradient(ZVGradientFill *g, bool horizontal)
{
    if (g == nullptr || (g->old_origin_x == kZVGraphicBreak && g->old_origin_y == kZVGraphicBreak))
        return;
    if (horizontal)
        for (int16_t *x : {&g->old_origin_x, &g->old_primary_x, &g->old_secondary_x})
            *x = int16_t(g->old_rect.width - *x);
    else
        for (int16_t *y : {&g->old_origin_y, &g->old_primary_y, &g->old_secondary_y})
            *y = int16_t(g->old_rect.height - *y);
}

// Turns the relative points and gradient offsets, from which applyrect works out the coordinates
// at the next change of size. Left unturned, they would bring the old orientation back. The points
// array itself is not touched here.
void ZVGraphic::fliph()
{
    if (relativepoints != nullptr)
        for (uint16_t i = 0; i < npoints; i++)
            if (!IsBreak(relativepoints[i]))
                relativepoints[i].x = int16_t(reference.width - relativepoints[i].x);
    FlipGradient(fillgradient, true);
    FlipGradient(strokegradient, true);
}

void ZVGraphic::flipv()
{
    if (relativepoints != nullptr)
        for (uint16_t i = 0; i < npoints; i++)
            if (!IsBreak(relativepoints[i]))
                relativepoints[i].y = int16_t(reference.height - relativepoints[i].y);
    FlipGradient(fillgradient, false);
    FlipGradient(strokegradient, false);
}

// ---- Drawing by hand ---------------------------------------------------------------------------------

static void EndPolygon()
{
    // Counterpart of the grab made in mousemove when a polygon is begun.
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->UngrabPointer();
}

static void EndCreating(ZVGraphic *g)
{
    // Leaves the drawing state. The large buffer stays as the points array with npoints entries in
    // use, but a capacity of 0 lets nothing more be appended.
    g->state &= ~uint32_t(kZVGraphicStateCreating | kZVControlStatePressed);
    g->pointcapacity = 0;
}

// Starts and carries on drawing by hand. The first move over a new graphic without points sets up
// the buffer and the creating state, and later moves extend or drag the shape. Outside that state
// the move goes to the edit tool and then to the base class.
bool ZVGraphic::mousemove(int16_t x, int16_t y)
{
    uint32_t tool = Tool(this);
    // Being disabled matters under the browse tool alone, so the editing tools still reach such a
    // graphic.
    if (((flags & kZVObjectFlagVisible) == 0 && !ZVShowInvisibles) ||
        ((flags & kZVObjectFlagDisabled) != 0 && tool == kZVToolBrowse))
        return false;
    if ((state & (kZVControlStateMoving | kZVControlStateSizing)) != 0 && ZVGraphicGetStyle(this) != kZVGraphicRectangle)
        ZVGraphicDiscardVertices(this);
    uint8_t style = ZVGraphicGetStyle(this);
    if ((state & kZVControlStateNew) != 0 && npoints == 0 && PointStyle(style) && (state & kZVGraphicStateCreating) == 0)
    {
        points = new (std::nothrow) ZVPoint[kZVGraphicMaxPoints];
        if (points == nullptr)
            return false;
        pointcapacity = kZVGraphicMaxPoints;
        int16_t ox = rect.x, oy = rect.y;
        ZVControlSnapToGrid(ox, oy);
        anchorx = ox;
        anchory = oy;
        // A curve starts empty and gains a point per move. A line or polygon starts with two: the
        // fixed start and one that follows the pointer.
        npoints = style == kZVGraphicCurve ? 0 : 2;
        points[0] = points[1] = {ox, oy};
        state |= kZVGraphicStateCreating;
        // A polygon takes its clicks wherever they land until it is closed.
        ZVStack *stack = getstack();
        if (style == kZVGraphicPolygon && ZVDisplayCurrent != nullptr && stack != nullptr && stack->window != nullptr)
            ZVDisplayCurrent->GrabPointer(stack->window);
    }
    if ((state & kZVGraphicStateCreating) == 0)
    {
        if (edittool != nullptr && edittool->mousemove(x, y))
            return true;
        return ZVControl::mousemove(x, y);
    }
    // Kept before the fit below, since the redraw must cover the old area as well.
    ZVRectangle old_rect = rect;
    if (style == kZVGraphicCurve)
    {
        // The buffer's capacity bounds a hand-drawn curve.
        if (npoints < pointcapacity)
            points[npoints++] = {x, y};
    }
    else if (npoints != 0)
    {
        ZVControlSnapToGrid(x, y);
        // Shift turns the segment to the nearest of evenly spaced directions around the anchor and
        // keeps its length. With 16 slices a step is 22.5 degrees, so a pointer 100 right and 10
        // down, at about 6 degrees, gives a level segment 100 long.
        if ((ZVDisplayQueryModifiers() & kZVModifierShift) != 0)
        {
            uint16_t slices = ZVSlices == 0 ? 16 : ZVSlices;
            double dx = x - anchorx, dy = y - anchory;
            double a = std::atan2(dy, dx), d = std::hypot(dx, dy);
            double step = 2 * M_PI / slices;
            a = std::round(a / step) * step;
            x = int16_t(anchorx + int32_t(std::cos(a) * d));
            y = int16_t(anchory + int32_t(std::sin(a) * d));
        }
        points[npoints - 1] = {x, y};
    }
    ZVGraphicFitToPoints(this);
    ZVGraphicRectChanged(this, old_rect);
    ZVControlSendWithNumbers(this, "mouseMove", x, y);
    return true;
}

bool ZVGraphic::mousedown(uint16_t which)
{
    if ((state & kZVGraphicStateCreating) != 0 && ZVGraphicGetStyle(this) == kZVGraphicPolygon)
    {
        // The last point follows the pointer, so a click while it lies exactly on the first point
        // closes the polygon and ends the drawing.
        if (npoints >= 2 && points[npoints - 1].x == points[0].x && points[npoints - 1].y == points[0].y)
        {
            EndPolygon();
            EndCreating(this);
            ZVControlEndEdit(this, true, false);
        }
        else if (npoints < pointcapacity)
        {
            // A new vertex follows the pointer, while the buffer has room.
            points[npoints] = points[npoints - 1];
            npoints++;
        }
        // Shift measures its angles from the latest click, not from the polygon's start.
        anchorx = mx;
        anchory = my;
        return true;
    }
    // A second button during a press is not taken.
    if ((state & kZVControlStatePressed) != 0)
        return false;
    if ((state & kZVObjectStateMenuOpen) != 0)
        return ZVObject::mousedown(which);
    state |= kZVControlStatePressed;
    if (which != 1)
    {
        ZVControlSendWithNumbers(this, "mouseDown", which, INT32_MIN);
        return true;
    }
    switch (Tool(this))
    {
    case kZVToolBrowse:
    {
        ZVExecStatus status = ZVControlSendWithString(this, "mouseDown", "1");
        // Under the browse tool the script comes first; the handles get the press only if no
        // handler took it or the handler passed it on.
        if ((status == kZVExecStatusNotHandled || status == kZVExecStatusPass) && edittool != nullptr)
            edittool->mousedown(mx, my, which);
    }
        return true;
    case kZVToolGraphic:
    case kZVToolPointer:
        // Under the editing tools the handles come first, and the selection changes only if none
        // of them takes the press.
        if (edittool == nullptr || !edittool->mousedown(mx, my, which))
            ZVControlUpdateSelection(this, true);
        return true;
    case kZVToolHelp: return true;
    // The press was not taken, so the flag is cleared again; otherwise the next mouseup would
    // treat it as this graphic's own.
    default: state &= ~uint32_t(kZVControlStatePressed); return false;
    }
}

bool ZVGraphic::mouseup(uint16_t which, bool released)
{
    // A polygon is built from presses, so the release between two clicks is swallowed and the
    // drawing goes on.
    if ((state & kZVGraphicStateCreating) != 0 && ZVGraphicGetStyle(this) == kZVGraphicPolygon)
        return true;
    if ((state & kZVControlStatePressed) == 0)
        return false;
    if ((state & kZVObjectStateMenuOpen) != 0)
        return ZVObject::mouseup(which, released);
    // For a line or curve the release ends the drawing. This has to come after the two tests
    // above, which read the bits it clears.
    EndCreating(this);
    uint32_t tool = Tool(this);
    if ((state & kZVControlStateGrabbed) != 0)
    {
        ZVControlEndGrab(this, which);
        return true;
    }
    const ZVRectangle &r = rect;
    // The right and bottom edges lie outside: x 10 with width 20 covers 10 to 29.
    bool outside = released || mx < r.x || my < r.y || mx >= r.x + r.width || my >= r.y + r.height;
    if (which != 1)
    {
        ZVControlSendWithNumbers(this, outside ? "mouseRelease" : "mouseUp", which, INT32_MIN);
        return true;
    }
    // The handles hear the release first; the script still gets its message.
    if (edittool != nullptr && (tool == kZVToolBrowse || tool == kZVToolGraphic || tool == kZVToolPointer))
        edittool->mouseup(mx, my, which);
    switch (tool)
    {
    case kZVToolBrowse: ZVControlSendWithString(this, outside ? "mouseRelease" : "mouseUp", "1"); return true;
    case kZVToolGraphic:
    case kZVToolPointer: ZVControlEndEdit(this, true, released); return true;
    case kZVToolHelp: return true;
    default: return false;
    }
}

bool ZVGraphic::doubleup(uint16_t which)
{
    if ((state & kZVGraphicStateCreating) != 0 && ZVGraphicGetStyle(this) == kZVGraphicPolygon)
    {
        // The last point is the one still following the pointer, not one the user placed, so it is
        // dropped. The rectangle is then fitted again because it may have included that point.
        if (npoints > 0)
            npoints--;
        EndPolygon();
        EndCreating(this);
        ZVGraphicFitToPoints(this);
        ZVControlEndEdit(this, false, false);
        return true;
    }
    return ZVControl::doubleup(which);
}
