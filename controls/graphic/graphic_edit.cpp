/*
 * Puts draggable disc handles on a graphic's polygon points, or on the three points of one of its
 * gradients, and turns mouse events into changes of those points. ZVGraphicEditToolCreate picks
 * the tool by mode; each tool keeps a raw pointer to the graphic and an active handle index that
 * is -1 when idle. A drag runs mousedown, mousemove, mouseup, and a mousemove with nothing held
 * just tells whether the pointer is over a handle. PolygonTool writes through ZVGraphicMovePoint,
 * which refits and redraws the graphic; GradientTool writes the gradient itself, then redraws and
 * sends "mouseMove".
 */
#include "controls/graphic/graphic_edit.h"

#include <algorithm>
#include <new>

#include "stacks/control.h"
#include "controls/graphic/graphic.h"
#include "display/display.h"
#include "stacks/redraw.h"
#include "system/settings.h"
#include "objects/object_events.h"

namespace
{
// Handles are squares of the engine's selection handle size centred on their points.
int32_t Side() { return ZVSelectionHandleSize; }
// Rounds down, so a side of 7 reaches 3 pixels either way from the point, and a side of 8 covers 4
// pixels before it and 3 after.
int32_t Half() { return Side() / 2; }
// Stands for a break between polygon runs. Its zero width makes Contains reject it and Union
// ignore it, so callers can loop over the points without testing for breaks.
const ZVRectangle kNoHandle = {kZVGraphicBreak, kZVGraphicBreak, 0, 0};

// Coordinates are worked in 64 bits and stored back clamped to the 16-bit range.
int16_t Clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32767, 32767)); }

ZVRectangle HandleAt(int64_t x, int64_t y)
{
    return {Clamp16(x - Half()), Clamp16(y - Half()), uint16_t(Side()), uint16_t(Side())};
}
// The right and bottom edges are outside: a handle at x 96 with width 8 takes 96 to 103. The sums
// are done in 64 bits so a rectangle near the coordinate limit can't wrap.
bool Contains(const ZVRectangle &r, int32_t x, int32_t y)
{
    return r.width != 0 && x >= r.x && y >= r.y && int64_t(x) < int64_t(r.x) + r.width && int64_t(y) < int64_t(r.y) + r.height;
}
// An empty rectangle adds nothing, wherever it lies, so a union can start from {0, 0, 0, 0}
// without pulling in the origin. The far edges are compared in 64 bits and the size is capped at
// 65535.
ZVRectangle Union(const ZVRectangle &a, const ZVRectangle &b)
{
    if (b.width == 0 || b.height == 0)
        return a;
    if (a.width == 0 || a.height == 0)
        return b;
    int64_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int64_t x1 = std::max(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    int64_t y1 = std::max(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    return {int16_t(x0), int16_t(y0), uint16_t(std::min<int64_t>(x1 - x0, 65535)), uint16_t(std::min<int64_t>(y1 - y0, 65535))};
}
// The pixel value packs the high byte of each channel as red, green, blue from bit 16 down: a red
// of 0x8000 contributes 0x80 at bits 16 to 23.
ZVColor HandleColor()
{
    const ZVEngineColor &c = ZVSelectionHandleColor;
    ZVColor out = {0, c.red, c.green, c.blue, 0};
    out.pixel = uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
    return out;
}
// Sets the drawing state the handles need, so they don't depend on what was drawn before them.
// Antialiasing follows the graphic's own flag here, and both draw methods switch it off again when
// they finish.
void BeginHandles(ZVGraphic *g, ZVDrawingContext *context)
{
    context->SetOpacity(255);
    context->SetInk(kZVInkSrcCopy);
    context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
    context->SetLineStyle(1, 0, 1, 2);
    context->SetAntialiased((g->flags & kZVGraphicFlagAntialiased) != 0);
}

class PolygonTool : public ZVGraphicEditTool
{
public:
    explicit PolygonTool(ZVGraphic *g) : graphic(g) {}

    ZVRectangle Handle(uint16_t i)
    {
        const ZVPoint &p = graphic->points[i];
        return p.x == kZVGraphicBreak ? kNoHandle : HandleAt(p.x, p.y);
    }
    int32_t handleat(int16_t x, int16_t y) override
    {
        // The lowest index wins where handles overlap. mousedown relies on this: on a closed run
        // the shared first and last point is reported as the first, which is the one it looks for
        // when pairing.
        for (uint16_t i = 0; i < graphic->npoints; i++)
            if (Contains(Handle(i), x, y))
                return i;
        return -1;
    }
    bool mousedown(int16_t x, int16_t y, uint16_t) override
    {
        paired = -1;
        active = handleat(x, y);
        if (active < 0)
            return false;
        const ZVPoint *p = graphic->points;
        // Remembers where inside the handle the press landed, so the point doesn't jump to the
        // pointer on the first move. Pressing at 102 on a point at 100 gives 2, and a later move
        // to 110 puts the point at 108.
        offsetx = Clamp16(int64_t(x) - p[active].x);
        offsety = Clamp16(int64_t(y) - p[active].y);
        // The first point of a closed run drags with its last.
        if (active == 0 || p[active - 1].x == kZVGraphicBreak)
        {
            int32_t last = active;
            while (last + 1 < graphic->npoints && p[last + 1].x != kZVGraphicBreak)
                last++;
            // A run of one point has last equal to active and is left unpaired. Otherwise equal
            // coordinates mean the run is closed, and both ends have to move together or the
            // outline would open.
            if (last != active && p[last].x == p[active].x && p[last].y == p[active].y)
            {
                paired = active;
                active = last;
            }
        }
        return true;
    }
    bool mousemove(int16_t x, int16_t y) override
    {
        if (active < 0)
            return graphic->npoints != 0 && handleat(x, y) >= 0;
        int16_t nx = Clamp16(int64_t(x) - offsetx), ny = Clamp16(int64_t(y) - offsety);
        // With a pair, the first call leaves the graphic unfitted and the second finishes the job,
        // so the fit and the redraw happen once, with both ends already in place.
        ZVGraphicMovePoint(graphic, uint16_t(active), nx, ny, paired < 0);
        if (paired >= 0)
            ZVGraphicMovePoint(graphic, uint16_t(paired), nx, ny, true);
        return true;
    }
    bool mouseup(int16_t, int16_t, uint16_t) override
    {
        if (active < 0)
            return false;
        active = paired = -1;
        return true;
    }
    void draw(ZVDrawingContext *context) override
    {
        if (graphic->npoints == 0)
            return;
        BeginHandles(graphic, context);
        context->SetForeground(HandleColor());
        for (uint16_t i = 0; i < graphic->npoints; i++)
            if (graphic->points[i].x != kZVGraphicBreak)
                context->FillSector(Handle(i), 0, 360, false);
        context->SetAntialiased(false);
    }
    ZVRectangle handlesrect() override
    {
        ZVRectangle r = {0, 0, 0, 0};
        for (uint16_t i = 0; i < graphic->npoints; i++)
            r = Union(r, Handle(i));
        return r;
    }
    ZVRectangle shapeextent() override { return kNoHandle; }
    uint8_t mode() override { return kZVGraphicEditPolygon; }

private:
    ZVGraphic *graphic;
    int32_t active = -1, paired = -1;
    int16_t offsetx = 0, offsety = 0;
};

class GradientTool : public ZVGraphicEditTool
{
public:
    GradientTool(ZVGraphic *g, uint8_t m) : edit_mode(m), graphic(g) {}

    // The graphic's gradient of the mode, looked up each time so a dropped one is never used.
    ZVGradientFill *Gradient()
    {
        return edit_mode == kZVGraphicEditFillGradient ? graphic->fillgradient : graphic->strokegradient;
    }
    ZVRectangle Handle(const ZVGradientFill *f, int32_t i)
    {
        return i == 0 ? HandleAt(f->origin_x, f->origin_y) : i == 1 ? HandleAt(f->primary_x, f->primary_y)
                                                                   : HandleAt(f->secondary_x, f->secondary_y);
    }
    int32_t handleat(int16_t x, int16_t y) override
    {
        ZVGradientFill *f = Gradient();
        // Runs from the secondary down to the origin, the reverse of the order in draw, so where
        // handles overlap the one painted on top is the one picked.
        if (f != nullptr)
            for (int32_t i = 2; i >= 0; i--)
                if (Contains(Handle(f, i), x, y))
                    return i;
        return -1;
    }
    bool mousedown(int16_t x, int16_t y, uint16_t) override
    {
        ZVGradientFill *f = Gradient();
        if (f == nullptr)
            return false;
        active = handleat(x, y);
        if (active < 0)
            return false;
        // Keeps the primary and secondary as they are when the drag starts. mousemove computes
        // each new secondary from these, not from its last result, so rounding doesn't build up
        // over a long drag.
        if (active == 1)
        {
            f->old_origin_x = f->old_origin_y = kZVGraphicBreak;
            f->old_primary_x = f->primary_x;
            f->old_primary_y = f->primary_y;
            f->old_secondary_x = f->secondary_x;
            f->old_secondary_y = f->secondary_y;
        }
        ZVRectangle h = Handle(f, active);
        offsetx = Clamp16(int64_t(x) - h.x - Half());
        offsety = Clamp16(int64_t(y) - h.y - Half());
        return true;
    }
    bool mousemove(int16_t x, int16_t y) override
    {
        ZVGradientFill *f = Gradient();
        if (active < 0 || f == nullptr)
            return f != nullptr && handleat(x, y) >= 0;
        // Taken before any point moves, so the redraw at the end also covers the area the graphic
        // had until now.
        ZVRectangle old_extent = graphic->geteffectiverect();
        int64_t qx = int64_t(x) - offsetx, qy = int64_t(y) - offsety;
        bool shift = (ZVDisplayQueryModifiers() & kZVModifierShift) != 0;
        if (active == 0)
        {
            // The step is measured before the origin is overwritten. Without shift the other two
            // points take the same step and the gradient keeps its shape; with shift the origin
            // moves alone.
            int64_t dx = qx - f->origin_x, dy = qy - f->origin_y;
            f->origin_x = Clamp16(qx);
            f->origin_y = Clamp16(qy);
            if (!shift)
            {
                f->primary_x = Clamp16(f->primary_x + dx);
                f->primary_y = Clamp16(f->primary_y + dy);
                f->secondary_x = Clamp16(f->secondary_x + dx);
                f->secondary_y = Clamp16(f->secondary_y + dy);
            }
        }
        else if (active == 1)
        {
            f->primary_x = Clamp16(qx);
            f->primary_y = Clamp16(qy);
            // With shift the primary moves alone, and the saved points follow it, so letting go of
            // shift in mid-drag carries on from the current shape instead of jumping back to the
            // one at mousedown.
            if (shift)
            {
                f->old_primary_x = f->primary_x;
                f->old_primary_y = f->primary_y;
                f->old_secondary_x = f->secondary_x;
                f->old_secondary_y = f->secondary_y;
            }
            else
            {
                // The secondary turns and scales with the primary about the origin.
                int64_t ax = int64_t(f->old_primary_x) - f->origin_x, ay = int64_t(f->old_primary_y) - f->origin_y;
                int64_t bx = int64_t(f->primary_x) - f->origin_x, by = int64_t(f->primary_y) - f->origin_y;
                int64_t cx = int64_t(f->old_secondary_x) - f->origin_x, cy = int64_t(f->old_secondary_y) - f->origin_y;
                // Dot and cross over the squared length give the turn and scale from the old
                // primary to the new. With the origin at 0,0, old primary (10,0), new (0,20) and
                // old secondary (0,10), d is 100, dot 0 and cross 200, so the secondary becomes
                // (-20,0): a quarter turn at twice the length. The products need 64 bits. If the
                // old primary lay on the origin, d is 0 and the secondary stays put.
                int64_t d = ax * ax + ay * ay;
                if (d > 0)
                {
                    int64_t dot = ax * bx + ay * by, cross = ax * by - ay * bx;
                    f->secondary_x = Clamp16(f->origin_x + (dot * cx - cross * cy) / d);
                    f->secondary_y = Clamp16(f->origin_y + (dot * cy + cross * cx) / d);
                }
            }
        }
        else
        {
            f->secondary_x = Clamp16(qx);
            f->secondary_y = Clamp16(qy);
        }
        f->old_origin_x = f->old_origin_y = kZVGraphicBreak;
        ZVControlLayerRedrawExtent(graphic, old_extent);
        ZVControlSendWithNumbers(graphic, "mouseMove", x, y);
        return true;
    }
    bool mouseup(int16_t, int16_t, uint16_t) override
    {
        if (active < 0)
            return false;
        active = -1;
        return true;
    }
    void draw(ZVDrawingContext *context) override
    {
        ZVGradientFill *f = Gradient();
        if (ZVSelectionHandlesHidden || f == nullptr)
            return;
        BeginHandles(graphic, context);
        context->SetForeground(context->GetBlack());
        ZVRectangle o = Handle(f, 0), p = Handle(f, 1), s = Handle(f, 2);
        context->DrawLine(o.x + Half(), o.y + Half(), p.x + Half(), p.y + Half());
        context->DrawLine(o.x + Half(), o.y + Half(), s.x + Half(), s.y + Half());
        context->SetOpacity(255);
        context->SetForeground(HandleColor());
        for (int32_t i = 0; i < 3; i++)
            context->FillSector(Handle(f, i), 0, 360, false);
        context->SetAntialiased(false);
    }
    ZVRectangle handlesrect() override
    {
        ZVGradientFill *f = Gradient();
        if (f == nullptr)
            return {0, 0, 0, 0};
        return Union(Union(Handle(f, 0), Handle(f, 1)), Handle(f, 2));
    }
    // Bounds the three points themselves, without the handle squares that handlesrect includes.
    ZVRectangle shapeextent() override
    {
        ZVGradientFill *f = Gradient();
        if (f == nullptr)
            return kNoHandle;
        int64_t x0 = std::min({f->origin_x, f->primary_x, f->secondary_x});
        int64_t y0 = std::min({f->origin_y, f->primary_y, f->secondary_y});
        int64_t x1 = std::max({f->origin_x, f->primary_x, f->secondary_x});
        int64_t y1 = std::max({f->origin_y, f->primary_y, f->secondary_y});
        return {int16_t(x0), int16_t(y0), uint16_t(x1 - x0), uint16_t(y1 - y0)};
    }
    uint8_t mode() override { return edit_mode; }

private:
    uint8_t edit_mode;
    ZVGraphic *graphic;
    int32_t active = -1;
    int16_t offsetx = 0, offsety = 0;
};
} // namespace

// The caller owns the tool and deletes it, as SetEditMode does. A null result can also mean that
// memory ran out.
ZVGraphicEditTool *ZVGraphicEditToolCreate(ZVGraphic *g, uint8_t mode)
{
    if (mode == kZVGraphicEditPolygon)
        return new (std::nothrow) PolygonTool(g);
    if ((mode == kZVGraphicEditFillGradient && g->fillgradient != nullptr) ||
        (mode == kZVGraphicEditStrokeGradient && g->strokegradient != nullptr))
        return new (std::nothrow) GradientTool(g, mode);
    return nullptr;
}

// Out-of-range indexes and breaks are ignored. A call without finish changes the point and drops
// the relative points, but leaves the rectangle and the vertices as they were, so a finishing call
// has to follow.
void ZVGraphicMovePoint(ZVGraphic *g, uint16_t index, int16_t x, int16_t y, bool finish)
{
    if (index >= g->npoints || g->points[index].x == kZVGraphicBreak)
        return;
    // This return comes before the finishing work, so a finishing call that doesn't change its
    // point won't complete an earlier unfinished one. The paired ends in PolygonTool share
    // coordinates, so they move together or not at all.
    if (g->points[index].x == x && g->points[index].y == y)
        return;
    ZVRectangle old_extent = g->geteffectiverect();
    ZVRectangle old_rect = g->rect;
    g->points[index] = {x, y};
    delete[] g->relativepoints;
    g->relativepoints = nullptr;
    if (!finish)
        return;
    if ((g->flags & kZVObjectFlagOpaque) != 0)
        ZVGraphicClosePolygons(g, g->points, g->npoints);
    ZVGraphicDiscardVertices(g);
    ZVGraphicFitToPoints(g);
    const ZVRectangle &r = g->rect;
    // A point moved inside the old bounds leaves the rectangle alone, and then neither the
    // gradient caches nor the parent group need touching.
    if (r.x != old_rect.x || r.y != old_rect.y || r.width != old_rect.width || r.height != old_rect.height)
    {
        // The gradients scale from the new rectangle when it is next resized.
        for (ZVGradientFill *gradient : {g->fillgradient, g->strokegradient})
            if (gradient != nullptr)
                ZVGradientFillUnsetCache(gradient);
        ZVObjectUpdateParentGroup(g);
    }
    if (g->opened != 0)
        ZVControlLayerRedrawExtent(g, old_extent);
}
