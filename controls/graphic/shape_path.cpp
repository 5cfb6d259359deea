// Counted vector paths: one block holding the header, the command bytes and the points.
#include "controls/graphic/shape_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// CreatePolygons reads an x of -32768 as a break and ignores that point's y, so no real point can
// have this x there.
constexpr int16_t kBreak = -32768;

// Turns a pixel coordinate into 1/256 pixel units by way of half pixels. For v = 3 the result is 6
// * 128 = 768, and with half set it is 7 * 128 = 896, which is 3.5 pixels.
int32_t Fixed(int16_t v, bool half) { return (int32_t(v) * 2 + (half ? 1 : 0)) * 128; }

// Write position in a path whose block the caller has already sized. The two counters move
// separately because close and end commands carry no point.
struct Builder
{
    ZVShapePath *path;
    uint32_t command = 0, point = 0;
    void Add(uint8_t code) { path->commands[command++] = code; }
    void Add(uint8_t code, int16_t x, int16_t y, bool half)
    {
        Add(code);
        path->points[point * 2] = Fixed(x, half);
        path->points[point * 2 + 1] = Fixed(y, half);
        point++;
    }
};
} // namespace

// Adds one holder. Every retain needs its own ZVShapePathRelease, and a null path is passed over.
void ZVShapePathRetain(ZVShapePath *path)
{
    if (path != nullptr)
        path->references++;
}

// Drops one holder and frees at zero. Commands and points lie in the same block as the header, so
// the single free takes them too.
void ZVShapePathRelease(ZVShapePath *path)
{
    if (path != nullptr && --path->references == 0)
        free(path);
}

ZVShapePath *ZVShapePathCreate(uint32_t command_capacity, uint32_t point_capacity)
{
    // The limit keeps the size sum below from wrapping even where size_t has 32 bits: 0x10000000
    // points take 0x80000000 bytes, which leaves room for the commands and the header.
    if (command_capacity > 0x10000000u || point_capacity > 0x10000000u)
        return nullptr;
    // Rounds up to a multiple of 4 so the points that follow are aligned for int32_t. The result
    // always exceeds the capacity by at least one byte: 5 gives 8, 7 gives 8 and 8 gives 12. The
    // rectangle, rounded, line, arc and sector builders rely on that extra byte for their end
    // command, so keep it if the rounding changes.
    size_t command_area = (size_t(command_capacity) + 4) & ~size_t(3);
    size_t size = sizeof(ZVShapePath) + command_area + size_t(point_capacity) * 8;
    ZVShapePath *path = static_cast<ZVShapePath *>(calloc(1, size));
    if (path == nullptr)
        return nullptr;
    // This first reference belongs to the caller.
    path->references = 1;
    path->commands = reinterpret_cast<uint8_t *>(path + 1);
    path->points = reinterpret_cast<int32_t *>(path->commands + command_area);
    return path;
}

// Copies both arrays into a new block, so the caller keeps its own. The counts are not stored in
// the path, so the commands must include their end command: ZVShapePathCountElements finds the
// length by walking to it.
ZVShapePath *ZVShapePathCreateWithData(const uint8_t *commands, uint32_t command_count, const int32_t *points,
                                       uint32_t point_count)
{
    ZVShapePath *path = ZVShapePathCreate(command_count, point_count);
    if (path == nullptr)
        return nullptr;
    // With a count of 0 the source pointer is never used, so it may be null.
    if (command_count != 0)
        memcpy(path->commands, commands, command_count);
    if (point_count != 0)
        memcpy(path->points, points, size_t(point_count) * 8);
    return path;
}

// Walks the commands up to the end command and adds the points each one consumes. The end command
// is counted too: a rectangle (move, three lines, close, end) gives 6 commands and 4 points, and
// an empty path gives 1 and 0. Only a null path gives 0 and 0.
void ZVShapePathCountElements(const ZVShapePath *path, uint32_t &r_commands, uint32_t &r_points)
{
    r_commands = r_points = 0;
    if (path == nullptr)
        return;
    const uint8_t *c = path->commands;
    for (;; c++)
    {
        r_commands++;
        switch (*c)
        {
        case kZVShapePathEnd: return;
        case kZVShapePathMoveTo:
        case kZVShapePathLineTo: r_points += 1; break;
        case kZVShapePathCubicTo: r_points += 3; break;
        case kZVShapePathQuadraticTo: r_points += 2; break;
        default: break;
        }
    }
}

// Shared by the polyline and the polygon, which differ only in the close command. No points gives
// null here, while CreateSegments and CreatePolygons answer a path holding just the end command.
static ZVShapePath *Lines(const ZVPoint *points, uint32_t count, bool half, bool close)
{
    if (count == 0)
        return nullptr;
    // One command per point, plus room for the close and the end.
    Builder b = {ZVShapePathCreate(count + 2, count)};
    if (b.path == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < count; i++)
        b.Add(i == 0 ? kZVShapePathMoveTo : kZVShapePathLineTo, points[i].x, points[i].y, half);
    if (close)
        b.Add(kZVShapePathClose);
    b.Add(kZVShapePathEnd);
    return b.path;
}

ZVShapePath *ZVShapePathCreatePolyline(const ZVPoint *points, uint32_t count, bool half)
{
    return Lines(points, count, half, false);
}

ZVShapePath *ZVShapePathCreatePolygon(const ZVPoint *points, uint32_t count, bool half)
{
    return Lines(points, count, half, true);
}

// Every segment becomes its own sub-path of a move and a line, so segments that share an end point
// are not joined. Nothing is closed.
ZVShapePath *ZVShapePathCreateSegments(const ZVLineSegment *segments, uint32_t count, bool half)
{
    Builder b = {ZVShapePathCreate(count * 2 + 1, count * 2)};
    if (b.path == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < count; i++)
    {
        b.Add(kZVShapePathMoveTo, segments[i].x1, segments[i].y1, half);
        b.Add(kZVShapePathLineTo, segments[i].x2, segments[i].y2, half);
    }
    b.Add(kZVShapePathEnd);
    return b.path;
}

ZVShapePath *ZVShapePathCreatePolygons(const ZVPoint *points, uint32_t count, bool half)
{
    // Sized as if no point were a break. Breaks write nothing, so they only leave space unused.
    Builder b = {ZVShapePathCreate(count + 2, count)};
    if (b.path == nullptr)
        return nullptr;
    // Starts true so that the first real point is a move. Several breaks in a row, or breaks at
    // either end, act as one because a break only sets this flag.
    bool move = true;
    for (uint32_t i = 0; i < count; i++)
    {
        if (points[i].x == kBreak)
        {
            move = true;
            continue;
        }
        b.Add(move ? kZVShapePathMoveTo : kZVShapePathLineTo, points[i].x, points[i].y, half);
        move = false;
    }
    // Input that is empty or holds only breaks has written no command, so it gets no close.
    // Otherwise the close follows the last sub-path alone.
    if (b.command != 0)
        b.Add(kZVShapePathClose);
    b.Add(kZVShapePathEnd);
    return b.path;
}

// ---- Scaled copies -------------------------------------------------------------------------------

ZVShapePath *ZVShapePathCopyScaled(const ZVShapePath *path, int32_t factor)
{
    if (path == nullptr)
        return nullptr;
    uint32_t commands = 0, points = 0;
    // The command count includes the end command, so the copy is terminated and its malloc is
    // never asked for 0 bytes.
    ZVShapePathCountElements(path, commands, points);
    ZVShapePath *copy = static_cast<ZVShapePath *>(calloc(1, sizeof(ZVShapePath)));
    uint8_t *command_copy = static_cast<uint8_t *>(malloc(commands));
    // The extra 8 bytes keep the request above zero for a path without points, where malloc(0)
    // could return null and be taken for a failure.
    int32_t *point_copy = static_cast<int32_t *>(malloc(size_t(points) * 8 + 8));
    if (copy == nullptr || command_copy == nullptr || point_copy == nullptr)
    {
        free(copy);
        free(command_copy);
        free(point_copy);
        return nullptr;
    }
    memcpy(command_copy, path->commands, commands);
    // Multiplies in 64 bits and stores 32, so the factor must keep each scaled coordinate within
    // int32_t.
    for (uint32_t i = 0; i < points * 2; i++)
        point_copy[i] = int32_t(int64_t(path->points[i]) * factor);
    copy->references = 0;
    copy->commands = command_copy;
    copy->points = point_copy;
    return copy;
}

// Frees the three blocks that ZVShapePathCopyScaled allocates. ZVShapePathRelease does not fit
// such a copy, because it frees only the header's block.
void ZVShapePathFreeScaledCopy(ZVShapePath *copy)
{
    if (copy == nullptr)
        return;
    free(copy->commands);
    free(copy->points);
    free(copy);
}

// ---- Shapes kept for reuse -----------------------------------------------------------------------

namespace
{
// One reusable path of a builder: rewritten in place while nobody else holds it.
struct Cached
{
    // The cache holds one reference of its own, so a count of 1 means that no caller still has the
    // path.
    ZVShapePath *path = nullptr;
    ~Cached() { ZVShapePathRelease(path); }

    // A block for the shape with one reference for the caller; none without memory.
    ZVShapePath *Take(uint32_t commands, uint32_t points)
    {
        // Somebody still holds the last answer and must not see it change. The cache gives up its
        // reference, the holder's keeps the old path alive, and a new one is made below.
        if (path != nullptr && path->references != 1)
        {
            ZVShapePathRelease(path);
            path = nullptr;
        }
        // A reused path keeps the size it was first made with and the arguments are not looked at,
        // so each cache must be asked for the same sizes every time.
        if (path == nullptr && (path = ZVShapePathCreate(commands, points)) == nullptr)
            return nullptr;
        ZVShapePathRetain(path);
        return path;
    }
};
// Arc and sector need different sizes, which is why they do not share a cache.
Cached s_empty, s_line, s_dot, s_rectangle, s_rounded, s_arc, s_sector;

// Half-pixel units, shifted into 8 fraction bits.
int32_t Unit(int64_t half_units) { return int32_t(half_units << 7); }

// Like Builder, but fed with half-pixel units. A cubic is one Add with the first point followed by
// two calls of Point.
struct Writer
{
    ZVShapePath *path;
    uint32_t command = 0, point = 0;
    void Add(uint8_t code) { path->commands[command++] = code; }
    // A command with one point given in half-pixel units.
    void Add(uint8_t code, int64_t x, int64_t y)
    {
        Add(code);
        Point(x, y);
    }
    void Point(int64_t x, int64_t y)
    {
        path->points[point * 2] = Unit(x);
        path->points[point * 2 + 1] = Unit(y);
        point++;
    }
};

ZVShapePath *Rectangle(const ZVRectangle &r, bool half)
{
    if (r.width == 0 || r.height == 0)
        return ZVShapePathGetEmpty();
    Writer w = {s_rectangle.Take(5, 4)};
    if (w.path == nullptr)
        return nullptr;
    int64_t h = half ? 1 : 0, l = 2 * int64_t(r.x) + h, t = 2 * int64_t(r.y) + h;
    // With half set the far edges land on the centre of the last pixel. For x = 10 and width = 4
    // the edges are 21 and 27 half pixels (10.5 and 13.5), and without it 20 and 28.
    int64_t right = l + 2 * (int64_t(r.width) - h), bottom = t + 2 * (int64_t(r.height) - h);
    w.Add(kZVShapePathMoveTo, l, t);
    w.Add(kZVShapePathLineTo, right, t);
    w.Add(kZVShapePathLineTo, right, bottom);
    w.Add(kZVShapePathLineTo, l, bottom);
    w.Add(kZVShapePathClose);
    w.Add(kZVShapePathEnd);
    return w.path;
}

// Appends the piece of the ellipse from a to b degrees (at most 90 apart) as one cubic; the
// first piece starts with a move. Centre and radii are in half-pixel units.
void ArcPiece(Writer &w, double cx, double cy, double rx, double ry, int32_t a, int32_t b, bool first)
{
    double lx, ly;
    // The control distance of a cubic is 4/3 * tan(angle / 4) of the radius. For 90 degrees that
    // is about 0.5523, which 36195 / 65536 gives in integers, the same way as the rounded
    // rectangle's corners. A radius of 200 gives 110.
    if (b - a == 90)
    {
        lx = double(int64_t(rx) * 36195 / 65536);
        ly = double(int64_t(ry) * 36195 / 65536);
    }
    else
    {
        double t = std::tan((b - a) * M_PI / 720);
        lx = std::trunc(4 * t * rx / 3);
        ly = std::trunc(4 * t * ry / 3);
    }
    double ta = a * M_PI / 180, tb = b * M_PI / 180;
    // The sine is subtracted because y grows downwards, which makes growing angles run
    // counter-clockwise on screen.
    double ax = cx + rx * std::cos(ta), ay = cy - ry * std::sin(ta);
    double bx = cx + rx * std::cos(tb), by = cy - ry * std::sin(tb);
    if (first)
        w.Add(kZVShapePathMoveTo, int64_t(ax), int64_t(ay));
    // The control points lie on the tangents at both ends. At 0 degrees the first one is straight
    // above the start point, by ly.
    w.Add(kZVShapePathCubicTo, int64_t(ax - lx * std::sin(ta)), int64_t(ay - ly * std::cos(ta)));
    w.Point(int64_t(bx + lx * std::sin(tb)), int64_t(by + ly * std::cos(tb)));
    w.Point(int64_t(bx), int64_t(by));
}

// Builds the curve from pieces that end at multiples of 90 degrees.
ZVShapePath *Arc(Cached &cache, const ZVRectangle &r, uint32_t start, uint32_t arc, bool half, bool sector)
{
    if (r.width == 0 || r.height == 0 || arc == 0)
        return ZVShapePathGetEmpty();
    // An arc that starts off a quadrant boundary can need five pieces: 360 degrees from 30 is cut
    // into 60, 90, 90, 90 and 30. That makes 1 + 5 * 3 = 16 points, and a sector adds its centre.
    Writer w = {sector ? cache.Take(8, 17) : cache.Take(7, 16)};
    if (w.path == nullptr)
        return nullptr;
    int64_t h = half ? 1 : 0;
    // In half-pixel units the centre is 2x + width and the radius is simply the width, so nothing
    // is halved. For x = 10, width = 5 and half set, the centre is 25 and the radius 4, reaching
    // from 10.5 to 14.5 pixels.
    double cx = 2.0 * r.x + r.width, cy = 2.0 * r.y + r.height;
    double rx = double(int64_t(r.width) - h), ry = double(int64_t(r.height) - h);
    int32_t a = int32_t(start % 360), remaining = int32_t(arc < 360 ? arc : 360);
    for (bool first = true; remaining > 0; first = false)
    {
        int32_t span = std::min(remaining, 90 - a % 90);
        ArcPiece(w, cx, cy, rx, ry, a, a + span, first);
        a += span;
        remaining -= span;
    }
    if (sector)
        w.Add(kZVShapePathLineTo, int64_t(cx), int64_t(cy));
    if (sector || arc >= 360)
        w.Add(kZVShapePathClose);
    w.Add(kZVShapePathEnd);
    return w.path;
}
} // namespace

// The empty path is handed out even while others hold it, since its content never changes. The
// caller releases it like any other shape.
ZVShapePath *ZVShapePathGetEmpty()
{
    if (s_empty.path == nullptr && (s_empty.path = ZVShapePathCreate(1, 0)) == nullptr)
        return nullptr;
    s_empty.path->commands[0] = kZVShapePathEnd;
    ZVShapePathRetain(s_empty.path);
    return s_empty.path;
}

ZVShapePath *ZVShapePathGetLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool half)
{
    Writer w = {s_line.Take(2, 2)};
    if (w.path == nullptr)
        return nullptr;
    int64_t h = half ? 1 : 0;
    w.Add(kZVShapePathMoveTo, 2 * int64_t(x1) + h, 2 * int64_t(y1) + h);
    w.Add(kZVShapePathLineTo, 2 * int64_t(x2) + h, 2 * int64_t(y2) + h);
    w.Add(kZVShapePathEnd);
    return w.path;
}

ZVShapePath *ZVShapePathGetDot(int16_t x, int16_t y)
{
    Writer w = {s_dot.Take(3, 2)};
    if (w.path == nullptr)
        return nullptr;
    // A segment of 2/256 pixel across the pixel's centre: a round cap makes it a dot.
    int32_t *p = w.path->points;
    w.path->commands[0] = kZVShapePathMoveTo;
    w.path->commands[1] = kZVShapePathLineTo;
    w.path->commands[2] = kZVShapePathEnd;
    // The two ends lie one unit either side of the centre at 128. They are written directly
    // because Unit moves in steps of 128 and cannot express them.
    p[0] = int32_t(x) * 256 + 127;
    p[1] = int32_t(y) * 256 + 128;
    p[2] = int32_t(x) * 256 + 129;
    p[3] = int32_t(y) * 256 + 128;
    return w.path;
}

ZVShapePath *ZVShapePathGetRectangle(const ZVRectangle &rect, bool half) { return Rectangle(rect, half); }

ZVShapePath *ZVShapePathGetRoundedRectangle(const ZVRectangle &r, uint16_t radius, bool half)
{
    int64_t h = half ? 1 : 0;
    // With half set, a side of one pixel would shrink to nothing, and the answer is the empty path
    // even for radius 0. ZVShapePathGetRectangle still builds a flat shape in that case.
    if (r.width == 0 || r.height == 0 || (half && (r.width <= 1 || r.height <= 1)))
        return ZVShapePathGetEmpty();
    int64_t big_r = 2 * int64_t(radius), width = 2 * (int64_t(r.width) - h), height = 2 * (int64_t(r.height) - h);
    // The radius is capped at half of each side separately. For width 10 and radius 8 without
    // half, rx is min(10, 16) = 10 half pixels, so the two corners meet in the middle.
    int64_t rx = std::min(width / 2, big_r), ry = std::min(height / 2, big_r);
    int64_t kx = rx * 36195 / 65536, ky = ry * 36195 / 65536;
    // When the control distances round to 0 in both directions the corners would not curve, so a
    // plain rectangle is built.
    if (radius == 0 || (kx == 0 && ky == 0))
        return Rectangle(r, half);
    Writer w = {s_rounded.Take(9, 16)};
    if (w.path == nullptr)
        return nullptr;
    int64_t l = 2 * int64_t(r.x) + h, t = 2 * int64_t(r.y) + h, right = l + width, bottom = t + height;
    // Runs clockwise from the right end of the top edge. The final close draws the top edge
    // itself.
    w.Add(kZVShapePathMoveTo, right - rx, t);
    w.Add(kZVShapePathCubicTo, right - rx + kx, t);
    w.Point(right, t + ry - ky);
    w.Point(right, t + ry);
    w.Add(kZVShapePathLineTo, right, bottom - ry);
    w.Add(kZVShapePathCubicTo, right, bottom - ry + ky);
    w.Point(right - rx + kx, bottom);
    w.Point(right - rx, bottom);
    w.Add(kZVShapePathLineTo, l + rx, bottom);
    w.Add(kZVShapePathCubicTo, l + rx - kx, bottom);
    w.Point(l, bottom - ry + ky);
    w.Point(l, bottom - ry);
    w.Add(kZVShapePathLineTo, l, t + ry);
    w.Add(kZVShapePathCubicTo, l, t + ry - ky);
    w.Point(l + rx - kx, t);
    w.Point(l + rx, t);
    w.Add(kZVShapePathClose);
    w.Add(kZVShapePathEnd);
    return w.path;
}

ZVShapePath *ZVShapePathGetArc(const ZVRectangle &rect, uint32_t start, uint32_t arc, bool half)
{
    return Arc(s_arc, rect, start, arc, half, false);
}

ZVShapePath *ZVShapePathGetSector(const ZVRectangle &rect, uint32_t start, uint32_t arc, bool half)
{
    return Arc(s_sector, rect, start, arc, half, true);
}
