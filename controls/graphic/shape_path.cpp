// Counted vector paths: one block holding the header, the command bytes and the points.
#include "controls/graphic/shape_path.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr int16_t kBreak = -32768;

int32_t Fixed(int16_t v, bool half) { return (int32_t(v) * 2 + (half ? 1 : 0)) * 128; }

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

void ZVShapePathRetain(ZVShapePath *path)
{
    if (path != nullptr)
        path->references++;
}

void ZVShapePathRelease(ZVShapePath *path)
{
    if (path != nullptr && --path->references == 0)
        free(path);
}

ZVShapePath *ZVShapePathCreate(uint32_t command_capacity, uint32_t point_capacity)
{
    if (command_capacity > 0x10000000u || point_capacity > 0x10000000u)
        return nullptr;
    size_t command_area = (size_t(command_capacity) + 4) & ~size_t(3);
    size_t size = sizeof(ZVShapePath) + command_area + size_t(point_capacity) * 8;
    ZVShapePath *path = static_cast<ZVShapePath *>(calloc(1, size));
    if (path == nullptr)
        return nullptr;
    path->references = 1;
    path->commands = reinterpret_cast<uint8_t *>(path + 1);
    path->points = reinterpret_cast<int32_t *>(path->commands + command_area);
    return path;
}

ZVShapePath *ZVShapePathCreateWithData(const uint8_t *commands, uint32_t command_count, const int32_t *points,
                                       uint32_t point_count)
{
    ZVShapePath *path = ZVShapePathCreate(command_count, point_count);
    if (path == nullptr)
        return nullptr;
    if (command_count != 0)
        memcpy(path->commands, commands, command_count);
    if (point_count != 0)
        memcpy(path->points, points, size_t(point_count) * 8);
    return path;
}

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

static ZVShapePath *Lines(const ZVPoint *points, uint32_t count, bool half, bool close)
{
    if (count == 0)
        return nullptr;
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
    Builder b = {ZVShapePathCreate(count + 2, count)};
    if (b.path == nullptr)
        return nullptr;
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
    if (b.command != 0)
        b.Add(kZVShapePathClose);
    b.Add(kZVShapePathEnd);
    return b.path;
}
