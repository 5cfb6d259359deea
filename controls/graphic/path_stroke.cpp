// The path stroker. Each open sub-path becomes one closed outline (its left side, the end cap,
// its right side backwards, the start cap), each closed sub-path two (outer and inner), and a
// dashed stroke one per dash; the non-zero fill of the outlines is the stroke. The left side is
// built in place in the output points, the right side in an array of its own.
//
// Widths are 32-bit in 1/256 pixel, so wide strokes keep their width; a width of 0 strokes a
// one-pixel hairline, and a dash pattern with no length to advance by strokes solid.
#include "controls/graphic/path_stroke.h"

#include <cmath>
#include <cstring>

#include "foundation/foundation.h"

namespace
{
// Feeds a path's commands to one Stroker, which offsets both sides of the line by half the width
// and writes finished outlines to the caller's polygon set. Outline points come from joins and
// caps, so a segment adds none along its length unless a dash starts or ends there. Order matters:
// Segment joins at the current point before moving it, and EndOpen or Close has to finish a
// sub-path before Begin resets the state. A false result passes up through each step and ends with
// the set freed.
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kCapShapeInitial = 256;
constexpr uint64_t kWidthMaximum = 0x7FFFFF; // pixels: the width in 1/256 pixel stays below 2^31

// A heading with its cosine and sine. It stays invalid until a sub-path has a segment with some
// length, which is how EndOpen and Close recognise a bare move.
struct Direction
{
    double angle = 0, c = 1, s = 0;
    bool valid = false;
};

// Takes 64-bit differences because two 32-bit coordinates can lie further apart than 32 bits hold.
// A zero vector has no heading; Segment drops such steps first.
Direction DirectionOf(int64_t dx, int64_t dy)
{
    Direction d;
    d.angle = atan2(double(dy), double(dx));
    d.c = cos(d.angle);
    d.s = sin(d.angle);
    d.valid = true;
    return d;
}

Direction Reversed(const Direction &d)
{
    Direction r = d;
    // Choosing the half turn by sign keeps the angle between -pi and pi: 3pi/4 becomes -pi/4, and
    // 0 becomes pi.
    r.angle = d.angle > 0 ? d.angle - kPi : d.angle + kPi;
    r.c = -d.c;
    r.s = -d.s;
    return r;
}

struct Stroker
{
    // Style and output set are references, so both must outlive the stroker; the destructor frees
    // only the three arrays it owns.
    const ZVStrokeStyle &style;
    ZVRasterPolygonSet &out;
    ZVIntArray right;
    ZVIntArray start_cap, end_cap; // a dashed segment's caps around the origin
    int64_t h;                     // half the width, truncated
    // The step, 512 / width, is one over the radius in pixels, so arc points lie about a pixel
    // apart. A 10 pixel stroke has width 2560 and a step of 0.2 radians.
    double r, step;                // exact half width; angular step of round shapes
    bool dashed;
    uint32_t outline = 0; // where the current outline starts in the output points
    int32_t sx = 0, sy = 0, cx = 0, cy = 0;
    Direction first, current;
    // The dash walk.
    uint32_t dash = 0;
    // Length left in the current dash or gap, in 1/256 pixel. It carries over from segment to
    // segment, so the pattern runs on round corners.
    int64_t remaining = 0;
    // on means the pattern is in a dash, open that this dash already has outline points. After
    // Begin the first dash is on but not yet open.
    bool on = true, open = false;

    Stroker(const ZVStrokeStyle &s, ZVRasterPolygonSet &o, bool d)
        : style(s), out(o), h(int64_t(s.width >> 1)), r(s.width / 2.0), step(512.0 / s.width), dashed(d)
    {
    }
    ~Stroker()
    {
        ZVIntArrayFree(right);
        ZVIntArrayFree(start_cap);
        ZVIntArrayFree(end_cap);
    }

    // The left side is the heading turned by +90 degrees, (-s, c), times h. The right side
    // subtracts the same truncated values, which keeps the two sides symmetrical about the path.
    int32_t NX(const Direction &d) const { return int32_t(-double(h) * d.s); }
    int32_t NY(const Direction &d) const { return int32_t(double(h) * d.c); }
    static bool Add(ZVIntArray &a, int64_t x, int64_t y) { return ZVIntArrayAppendPoint(a, int32_t(x), int32_t(y)); }
    bool Left(int64_t x, int64_t y) { return Add(out.points, x, y); }
    bool Right(int64_t x, int64_t y) { return Add(right, x, y); }

    // Runs from the left side round the end to the right side, as seen along d. A start cap is the
    // same shape with the heading reversed, so it runs from the segment's right back to its left
    // and the outline stays in order.
    bool Cap(ZVIntArray &a, int64_t px, int64_t py, const Direction &d, uint32_t cap)
    {
        int64_t nx = NX(d), ny = NY(d);
        switch (cap & 3)
        {
        case kZVStrokeCapButt:
            return Add(a, px + nx, py + ny) && Add(a, px - nx, py - ny);
        case kZVStrokeCapRound:
            if (!Add(a, px + nx, py + ny))
                return false;
            for (uint32_t k = 1;; k++)
            {
                // Sweeps from +90 to -90 degrees about the heading; the two end points come from
                // the side offsets instead. With a step of 0.2, k runs from 1 to 15, as 3.0 is
                // still below pi.
                double phi = d.angle + kPi / 2 - k * step;
                if (!(phi - d.angle > -kPi / 2))
                    break;
                if (!Add(a, px + int64_t(r * cos(phi)), py + int64_t(r * sin(phi))))
                    return false;
            }
            return Add(a, px - nx, py - ny);
        default:
        {
            // Both side points move forward by h along the heading: for heading 0 they are (h, h)
            // and (h, -h).
            int64_t hc = int64_t(double(h) * d.c), hs = int64_t(double(h) * d.s);
            return Add(a, px + hc - hs, py + hc + hs) && Add(a, px + hc + hs, py + hs - hc);
        }
        }
    }

    bool Join(int64_t px, int64_t py, const Direction &d1, const Direction &d2)
    {
        // Brought into 0 to 2pi, delta tells which side is outside the turn: left below pi, right
        // above. Heading 0 followed by -pi/2 gives pi/2; followed by +pi/2 it gives 3pi/2.
        double delta = d1.angle - d2.angle;
        while (delta < 0)
            delta += 2 * kPi;
        while (delta >= 2 * kPi)
            delta -= 2 * kPi;
        int64_t n1x = NX(d1), n1y = NY(d1), n2x = NX(d2), n2y = NY(d2);
        switch (style.join)
        {
        case kZVStrokeJoinMiter:
        {
            // The smallest angle between the two segments that still gets a miter. A miter limit
            // of 10 gives 2 * asin(0.1), about 11.5 degrees, so turns up to about 168.5 degrees
            // keep their point. Below 1 asin has no value, hence the 0.
            double limit = style.miter_limit >= 1 ? 2 * asin(1 / style.miter_limit) : 0;
            double c1 = d1.c, s1 = d1.s, c2 = d2.c, s2 = d2.s, w = double(style.width);
            if (delta > 0 && delta < kPi - limit)
            {
                // e is how far along d1, in half widths, the two outer offset lines meet. The
                // first two cases solve it from one coordinate when d2 is vertical or horizontal.
                // Heading (1, 0) then (0, -1) gives e = 1, a corner at half the width in both x
                // and y.
                double e = c2 == 0   ? -(s2 - s1) / c1
                           : s2 == 0 ? -(c1 - c2) / s1
                                     : ((c1 - c2) * c2 - s2 * (s2 - s1)) / (c1 * s2 - c2 * s1);
                return Left(int64_t(px + w / 2 * (e * c1 - s1)), int64_t(py + w / 2 * (c1 + e * s1))) &&
                       Right(px - n1x, py - n1y) && Right(px - n2x, py - n2y);
            }
            if (delta > kPi && limit < delta - kPi)
            {
                double f = c2 == 0   ? -(s1 - s2) / c1
                           : s2 == 0 ? -(c2 - c1) / s1
                                     : ((c2 - c1) * c2 - s2 * (s1 - s2)) / (c1 * s2 - c2 * s1);
                return Right(int64_t(px + w / 2 * (s1 + f * c1)), int64_t(py + w / 2 * (s1 * f - c1))) &&
                       Left(px + n1x, py + n1y) && Left(px + n2x, py + n2y);
            }
            // Straight on, an exact reversal or a corner too sharp for the limit: each side gets
            // both offset points, which cuts the outer corner flat.
            return Left(px + n1x, py + n1y) && Right(px - n1x, py - n1y) && Left(px + n2x, py + n2y) &&
                   Right(px - n2x, py - n2y);
        }
        case kZVStrokeJoinBevel:
            if (!Left(px + n1x, py + n1y) || !Right(px - n1x, py - n1y))
                return false;
            // The inner side passes through the corner point itself, between its two offset
            // points.
            if (!(delta < kPi ? Right(px, py) : Left(px, py)))
                return false;
            return Left(px + n2x, py + n2y) && Right(px - n2x, py - n2y);
        default: // round
            if (!Left(px + n1x, py + n1y) || !Right(px - n1x, py - n1y))
                return false;
            if (delta < kPi)
            {
                // The outer arc turns from d1 towards d2, leaving out both ends. A right angle at
                // step 0.2 adds 7 points, as 1.4 is below pi/2 and 1.6 is not.
                for (uint32_t k = 1; k * step < delta; k++)
                {
                    double phi = d1.angle - k * step;
                    if (!Left(px + int64_t(-r * sin(phi)), py + int64_t(r * cos(phi))))
                        return false;
                }
                if (!Right(px, py))
                    return false;
            }
            else
            {
                // Here the turn is 2pi - delta towards larger angles, and the left offset at phi
                // is subtracted to land on the right side.
                for (uint32_t k = 1; k * step < 2 * kPi - delta; k++)
                {
                    double phi = d1.angle + k * step;
                    if (!Right(px - int64_t(-r * sin(phi)), py - int64_t(r * cos(phi))))
                        return false;
                }
                if (!Left(px, py))
                    return false;
            }
            return Left(px + n2x, py + n2y) && Right(px - n2x, py - n2y);
        }
    }

    // Joins flattened curve pieces with one point on each side, along the mean heading, so the
    // style's join does not show at each piece.
    bool SmoothJoin(int64_t px, int64_t py, const Direction &d1, const Direction &d2)
    {
        Direction mean = d1;
        mean.angle = (d1.angle + d2.angle) / 2;
        // Averaging across the -pi/pi seam points backwards: 170 and -170 degrees average to 0.
        // That is more than 90 degrees from d1, so half a turn is added, giving 180.
        if (fabs(mean.angle - d1.angle) > kPi / 2)
            mean.angle += kPi;
        mean.c = cos(mean.angle);
        mean.s = sin(mean.angle);
        return Left(px + NX(mean), py + NY(mean)) && Right(px - NX(mean), py - NY(mean));
    }

    // The right side backwards, then the outline's first point; records the outline.
    bool FinishOutline()
    {
        // Reserves the whole right side plus the closing point once, so the writes below need no
        // check of their own.
        if (!ZVIntArrayEnsure(out.points, right.count + 2))
            return false;
        for (uint32_t k = right.count; k >= 2; k -= 2)
        {
            out.points.data[out.points.count++] = right.data[k - 2];
            out.points.data[out.points.count++] = right.data[k - 1];
        }
        out.points.data[out.points.count] = out.points.data[outline];
        out.points.data[out.points.count + 1] = out.points.data[outline + 1];
        out.points.count += 2;
        right.count = 0;
        bool ok = ZVIntArrayAppend(out.counts, int32_t((out.points.count - outline) / 2));
        outline = out.points.count;
        return ok;
    }

    // Closes the points from the outline's start by repeating its first.
    bool Record()
    {
        uint32_t n = (out.points.count - outline) / 2;
        // A single point encloses nothing and is dropped. Two points plus the repeated first make
        // the 3 that a polygon needs at least.
        if (n < 2)
        {
            out.points.count = outline;
            return true;
        }
        if (!Add(out.points, out.points.data[outline], out.points.data[outline + 1]) ||
            !ZVIntArrayAppend(out.counts, int32_t(n + 1)))
            return false;
        outline = out.points.count;
        return true;
    }

    // Finishes a sub-path that was not closed. A solid one without a valid heading, such as a move
    // alone, leaves nothing behind, and a dashed one needs finishing only while a dash is open.
    bool EndOpen()
    {
        bool ok = true;
        if (dashed)
        {
            if (open)
                ok = Cap(out.points, cx, cy, current, style.cap) && FinishOutline();
            open = false;
        }
        else if (current.valid)
        {
            // The butt flags override the shape at one end only, and only for solid strokes;
            // dashes take the style's shape at both ends.
            uint32_t end = (style.cap & kZVStrokeCapEndButt) != 0 ? uint32_t(kZVStrokeCapButt) : uint32_t(style.cap);
            uint32_t start = (style.cap & kZVStrokeCapStartButt) != 0 ? uint32_t(kZVStrokeCapButt) : uint32_t(style.cap);
            if (!Cap(out.points, cx, cy, current, end))
                return false;
            for (uint32_t k = right.count; ok && k >= 2; k -= 2)
                ok = Add(out.points, right.data[k - 2], right.data[k - 1]);
            right.count = 0;
            ok = ok && Cap(out.points, sx, sy, Reversed(first), start) &&
                 Add(out.points, out.points.data[outline], out.points.data[outline + 1]) &&
                 ZVIntArrayAppend(out.counts, int32_t((out.points.count - outline) / 2));
        }
        outline = out.points.count;
        right.count = 0;
        return ok;
    }

    void Begin(int32_t x, int32_t y)
    {
        sx = cx = x;
        sy = cy = y;
        first = current = Direction();
        outline = out.points.count;
        right.count = 0;
        dash = 0;
        // Dash lengths are in pixels, so they are scaled to the 1/256 units of the points. The
        // pattern starts afresh with each sub-path.
        remaining = int64_t(style.dashes != nullptr ? style.dashes[0] : 0) * 256;
        on = true;
        open = false;
    }

    bool CopyCap(const ZVIntArray &shape, int64_t x, int64_t y)
    {
        for (uint32_t k = 0; k + 1 < shape.count; k += 2)
            if (!Add(out.points, x + shape.data[k], y + shape.data[k + 1]))
                return false;
        return true;
    }

    // Walks a segment through the dash pattern, opening and finishing dashes where it flips.
    bool Walk(int64_t x0, int64_t y0, int64_t dx, int64_t dy, const Direction &d)
    {
        int64_t length = int64_t(sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
        if (length == 0)
            return true;
        // Cap shapes depend only on the heading, so they are built once per segment around the
        // origin and copied to each place a dash starts or ends.
        if (!ZVIntArrayMake(start_cap, kCapShapeInitial) || !ZVIntArrayMake(end_cap, kCapShapeInitial) ||
            !Cap(start_cap, 0, 0, Reversed(d), style.cap) || !Cap(end_cap, 0, 0, d, style.cap))
            return false;
        // Opens the first dash of a sub-path; later dashes are opened in the loop below.
        if (on && !open)
        {
            outline = out.points.count;
            if (!CopyCap(start_cap, x0, y0))
                return false;
            open = true;
        }
        int64_t position = 0;
        for (;;)
        {
            // The comparison is strict, so a dash ending exactly at the segment's end is finished
            // here and not carried round the corner. With dashes of 2 and 1 pixels on a 4 pixel
            // segment, flips come at 512 and 768, and the new dash carries 256 into the next
            // segment.
            if (remaining > length - position)
            {
                remaining -= length - position;
                return true;
            }
            position += remaining;
            int64_t qx = x0 + int64_t(position * d.c), qy = y0 + int64_t(position * d.s);
            if (on)
            {
                if (!CopyCap(end_cap, qx, qy) || !FinishOutline())
                    return false;
                open = false;
            }
            else
            {
                outline = out.points.count;
                right.count = 0;
                if (!CopyCap(start_cap, qx, qy))
                    return false;
                open = true;
            }
            // on flips separately from the index, so with an odd number of lengths dashes and gaps
            // swap roles on each pass.
            on = !on;
            dash = (dash + 1) % style.dash_count;
            remaining = int64_t(style.dashes[dash]) * 256;
        }
    }

    bool Segment(int32_t x, int32_t y, bool smooth)
    {
        // A step without length has no heading, so it adds neither join nor cap.
        if (x == cx && y == cy)
            return true;
        Direction d = DirectionOf(int64_t(x) - cx, int64_t(y) - cy);
        // The first heading is kept for the start cap or the closing join. In a dashed stroke
        // later corners are joined only while a dash is open, since a gap has no outline to
        // extend.
        if (!current.valid)
            first = d;
        else if (!dashed || open)
        {
            if (!(smooth ? SmoothJoin(cx, cy, current, d) : Join(cx, cy, current, d)))
                return false;
        }
        if (dashed && !Walk(cx, cy, int64_t(x) - cx, int64_t(y) - cy, d))
            return false;
        cx = x;
        cy = y;
        current = d;
        return true;
    }

    // Draws the missing segment back to the start if there is one, then joins the last heading to
    // the first.
    bool Close()
    {
        if ((cx != sx || cy != sy) && !Segment(sx, sy, false))
            return false;
        bool ok = true;
        if (dashed)
        {
            // A dash still open at the start point turns the corner and ends there with a cap; it
            // is not merged with the first dash.
            if (open)
                ok = Join(sx, sy, current, first) && Cap(out.points, sx, sy, first, style.cap) && FinishOutline();
        }
        else if (current.valid)
        {
            ok = Join(sx, sy, current, first) && Record();
            if (ok)
            {
                // The right side goes in backwards so that it winds against the left one; under
                // the non-zero rule the area inside the ring then stays empty.
                for (uint32_t k = right.count; ok && k >= 2; k -= 2)
                    ok = Add(out.points, right.data[k - 2], right.data[k - 1]);
                ok = ok && Record();
            }
        }
        // Later commands may go on from the start point without a move. The reset also leaves
        // EndOpen nothing to draw twice.
        Begin(sx, sy);
        return ok;
    }
};

bool StrokePiece(void *context, int32_t x, int32_t y) { return static_cast<Stroker *>(context)->Segment(x, y, true); }

// A dash pattern strokes dashed only when it has a length to advance by.
bool IsDashed(const ZVStrokeStyle &style)
{
    if (style.dash_mode != 1 || style.dash_count == 0 || style.dashes == nullptr)
        return false;
    // Walk leaves its loop only when a length exceeds the rest of the segment, so one non-zero
    // entry is what makes it end.
    for (uint16_t k = 0; k < style.dash_count; k++)
        if (style.dashes[k] != 0)
            return true;
    return false;
}
} // namespace

bool ZVRasterStroke(const ZVShapePath *path, const ZVStrokeStyle &style, ZVRasterPolygonSet &r_set)
{
    // Overwrites the set without freeing it, so the caller must pass one that owns nothing. On
    // success the caller frees the result; on failure it is already freed.
    r_set = ZVRasterPolygonSet();
    // Without a cap shape there is nothing to build, and a zero width would divide by zero in the
    // angular step.
    if ((style.cap & 3) == 0 || style.width == 0)
        return false;
    if (!ZVIntArrayMake(r_set.counts, 1024) || !ZVIntArrayMake(r_set.points, 1024))
    {
        ZVRasterPolygonSetFree(r_set);
        return false;
    }
    bool ok;
    {
        Stroker stroker(style, r_set, IsDashed(style));
        ok = ZVIntArrayMake(stroker.right, 1024);
        const int32_t *p = path->points;
        for (const uint8_t *c = path->commands; ok && *c != kZVShapePathEnd; c++)
            switch (*c)
            {
            case kZVShapePathMoveTo:
                // Finishes the previous sub-path before Begin discards its state; on the first
                // move there is nothing to finish.
                ok = stroker.EndOpen();
                stroker.Begin(p[0], p[1]);
                p += 2;
                break;
            case kZVShapePathLineTo:
                ok = stroker.Segment(p[0], p[1], false);
                p += 2;
                break;
            case kZVShapePathCubicTo:
            case kZVShapePathQuadraticTo:
            {
                bool cubic = *c == kZVShapePathCubicTo;
                // The curve starts at the current point, which the path does not repeat. It is
                // copied first because each flattened piece moves cx and cy.
                int32_t curve[8] = {stroker.cx, stroker.cy};
                memcpy(curve + 2, p, (cubic ? 6 : 4) * sizeof(int32_t));
                ok = ZVRasterFlattenCurve(curve, cubic, StrokePiece, &stroker);
                p += cubic ? 6 : 4;
                break;
            }
            case kZVShapePathClose:
                ok = stroker.Close();
                break;
            default:
                break;
            }
        ok = ok && stroker.EndOpen();
    }
    if (!ok)
        ZVRasterPolygonSetFree(r_set);
    return ok;
}

void ZVShapePathStroke(const ZVShapePath *path, ZVRasterSpanSink *sink, const ZVRectangle &clip,
                       const ZVStrokeStyle &style)
{
    if (path == nullptr)
        return;
    ZVStrokeStyle inner = style;
    // The largest width, 0x7FFFFF pixels, becomes 0x7FFFFF00 after scaling; one pixel more would
    // reach 2^31.
    uint64_t pixels = style.width == 0 ? 1 : style.width > kWidthMaximum ? kWidthMaximum : style.width;
    inner.width = uint32_t(pixels * 256);
    ZVRasterPolygonSet set;
    if (!ZVRasterStroke(path, inner, set))
        return;
    ZVRasterRasterise(sink, clip, set, false);
    ZVRasterPolygonSetFree(set);
}
