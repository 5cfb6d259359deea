// The engine's own gradient: seven kinds (linear, radial, conical, diamond, spiral, xy, sqrtxy)
// over a ramp of any number of stops, folded by mirror, wrap and a repeat count, sampled once per
// pixel or four times and averaged. Positions are integers in units where 65535 is the length of
// a gradient axis, found from (u, v), the point's coordinates in the gradient's oblique frame,
// stepped by addition along each row. The gradient is painted into a premultiplied bitmap over
// the device pixels of the draw, which the context then composites like any other source.
//
// u and v are carried in 64 bits (the frame's products in 128): 32-bit arithmetic overflows
// once an axis is longer than 32,767 pixels, or is crossed tens of thousands of pixels from its
// origin. Steps are kept within ±2^46, so stepping across a surface never overflows.
#include "graphics/gfx/gfx_internal.h"

#include "foundation/memory.h"
#include "graphics/pixel/pixel.h"

#include <cmath>
#include <cstring>

namespace
{
struct Stop
{
    uint32_t offset;
    uint32_t pixel; // ARGB, not premultiplied
    uint32_t step;  // 0xFF000000 / (next offset − offset); 0xFF00 for equal offsets and the last
};

struct Combiner
{
    ZVGfxGradientKind kind;
    Stop *ramp;
    uint32_t count;
    bool mirror, wrap;
    uint32_t repeat;
    int64_t du_dx, du_dy, dv_dx, dv_dy;
    int64_t row_u, row_v;
};

int64_t Round(double value) { return int64_t(nearbyint(value)); }

int64_t Abs(int64_t value) { return value < 0 ? -value : value; }

int64_t Position(const Combiner &c, int64_t u, int64_t v)
{
    switch (c.kind)
    {
    case kZVGfxGradientKindLinear:
        return u;
    case kZVGfxGradientKindRadial:
    {
        double s = double(u) * double(u) + double(v) * double(v);
        if (!c.wrap && s > 4294836225.0)
            return 65536;
        return Round(sqrt(s));
    }
    case kZVGfxGradientKindConical:
    {
        int64_t t = Round(256 * atan2(double(v), double(u)));
        if (t < 0)
            t += 1608;
        return (t * 10433) >> 8;
    }
    case kZVGfxGradientKindDiamond:
        return Abs(u) > Abs(v) ? Abs(u) : Abs(v);
    case kZVGfxGradientKindSpiral:
    {
        int64_t t = Round(256 * atan2(double(v), double(u)));
        if (t > 0)
            t -= 1608;
        int64_t r = Round(sqrt(double(u) * double(u) + double(v) * double(v)));
        return (r - ((t * 10433) >> 8)) % 65535;
    }
    case kZVGfxGradientKindXY:
        return int64_t(uint64_t(Abs(u)) * uint64_t(Abs(v)) / 65535);
    default:
        return Round(sqrt(double(Abs(u)) * double(Abs(v))));
    }
}

int64_t Fold(const Combiner &c, int64_t p)
{
    if (c.mirror && c.wrap)
    {
        // Only the low bits count: the product may wrap.
        if (c.repeat > 1)
            p = int64_t(uint64_t(p) * c.repeat);
        p &= 0x1FFFF;
        return p > 65535 ? 131071 - p : p;
    }
    if (c.mirror)
    {
        // Beyond the end the colour is the one the last repetition ends on.
        if (p >= 65535)
            return (c.repeat & 1) != 0 ? p : -p;
        if (c.repeat > 1 && p > 0)
        {
            int64_t q = (p * c.repeat) & 0x1FFFF;
            return q <= 65535 ? q : 131071 - q;
        }
        return p;
    }
    if (c.wrap)
        p &= 0xFFFF;
    if (c.repeat > 1 && p >= 1 && p <= 65534)
        p = (p * c.repeat) & 0xFFFF;
    return p;
}

uint32_t Interpolate(uint32_t from, uint32_t to, uint32_t weight)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        uint32_t a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        result |= ZVPixelDiv255(a * (255 - weight) + b * weight) << shift;
    }
    return result;
}

// The colour at a folded position; index keeps the segment from one pixel to the next.
uint32_t ColorAt(const Combiner &c, int64_t p, uint32_t &x_index)
{
    const Stop *ramp = c.ramp;
    if (p <= int64_t(ramp[0].offset))
        return ramp[0].pixel;
    if (p >= int64_t(ramp[c.count - 1].offset))
        return ramp[c.count - 1].pixel;
    uint32_t i = x_index;
    while (i > 0 && p < int64_t(ramp[i].offset))
        i--;
    while (i + 2 < c.count && p > int64_t(ramp[i + 1].offset))
        i++;
    x_index = i;
    uint32_t weight = (uint32_t(p - ramp[i].offset) * ramp[i].step) >> 24;
    return Interpolate(ramp[i].pixel, ramp[i + 1].pixel, weight);
}

uint32_t Premultiplied(uint32_t color, uint32_t alpha)
{
    uint32_t red = ZVPixelDiv255(((color >> 16) & 0xFF) * alpha);
    uint32_t green = ZVPixelDiv255(((color >> 8) & 0xFF) * alpha);
    uint32_t blue = ZVPixelDiv255((color & 0xFF) * alpha);
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

// The colours (not premultiplied) of count points from (u, v), stepping by (du, dv).
void PlainFill(const Combiner &c, int64_t u, int64_t v, int64_t du, int64_t dv, uint32_t count, uint32_t *samples)
{
    uint32_t index = 0;
    for (uint32_t i = 0; i < count; i++, u += du, v += dv)
        samples[i] = ColorAt(c, Fold(c, Position(c, u, v)), index);
}

bool MakeCombiner(ZVGfxGradient *g, const ZVGfxAffineTransform &frame, int64_t y0, Combiner &r_combiner)
{
    Combiner c = {};
    c.kind = g->kind;
    c.count = g->count;
    c.mirror = g->mirror;
    c.wrap = g->wrap;
    c.repeat = uint32_t(g->repeat);
    if (!ZVMemoryNewArray(g->count, c.ramp))
        return false;
    for (uint32_t i = 0; i < g->count; i++)
    {
        c.ramp[i].offset = uint32_t(ZVGfxTruncateToInt32(65535.0 * g->offsets[i]));
        c.ramp[i].pixel = g->colors[i];
    }
    for (uint32_t i = 0; i < g->count; i++)
    {
        uint32_t difference = i + 1 < g->count ? c.ramp[i + 1].offset - c.ramp[i].offset : 0;
        c.ramp[i].step = difference == 0 ? 0xFF00 : 0xFF000000u / difference;
    }
    int64_t a = ZVGfxTruncateToInt32(frame.a), b = ZVGfxTruncateToInt32(frame.b);
    int64_t cc = ZVGfxTruncateToInt32(frame.c), d = ZVGfxTruncateToInt32(frame.d);
    // The origin keeps all 32 bits: 16 would move a far origin to the wrong side of the surface.
    int64_t ox = ZVGfxTruncateToInt32(frame.tx), oy = ZVGfxTruncateToInt32(frame.ty);
    // 128-bit intermediates: axes of any 32-bit length keep their products exact.
    typedef __int128 Wide;
    Wide det = Wide(cc) * b - Wide(d) * a;
    auto narrow = [](Wide value) {
        const Wide limit = Wide(1) << 46;
        return int64_t(value > limit ? limit : value < -limit ? -limit : value);
    };
    if (det != 0)
    {
        c.du_dx = narrow(Wide(-65535) * d / det);
        c.du_dy = narrow(Wide(65535) * cc / det);
        c.dv_dx = narrow(Wide(65535) * b / det);
        c.dv_dy = narrow(Wide(-65535) * a / det);
        c.row_u = narrow((Wide(y0 - oy) * cc + Wide(ox) * d) * 65535 / det);
        c.row_v = narrow((Wide(y0 - oy) * a + Wide(ox) * b) * -65535 / det);
    }
    r_combiner = c;
    return true;
}
} // namespace

bool ZVGfxGradientRender(ZVGfxGradient *gradient, const ZVGfxAffineTransform &device_matrix,
                         const ZVGfxIntegerRectangle &bounds, ZVGfxBitmap &r_bitmap)
{
    r_bitmap = {};
    // A gradient that cannot be drawn draws nothing: the bitmap stays empty.
    if (gradient == nullptr || gradient->count == 0 || gradient->kind < 0 || gradient->kind > 6 ||
        gradient->quality < 0 || gradient->quality > 3 || bounds.width <= 0 || bounds.height <= 0)
        return true;
    ZVGfxAffineTransform frame = ZVGfxTransformConcat(
        device_matrix, {gradient->a, gradient->b, gradient->c, gradient->d, gradient->tx, gradient->ty});
    Combiner c;
    if (!MakeCombiner(gradient, frame, bounds.y, c))
        return false;
    ZVGfxBitmap bitmap;
    uint32_t width = uint32_t(bounds.width);
    uint32_t *samples = nullptr;
    bool good = gradient->quality != 0;
    if (!ZVGfxBitmapCreate(width, uint32_t(bounds.height), false, false, bitmap) ||
        (good && !ZVMemoryNewArray(4 * width, samples)))
    {
        ZVGfxBitmapDestroy(bitmap);
        ZVMemoryDeleteArray(c.ramp);
        return false;
    }
    cairo_surface_flush(bitmap.surface);
    int64_t x0 = bounds.x;
    if (!good)
    {
        // One sample at each pixel's centre.
        c.row_u += (c.du_dx + c.du_dy) >> 1;
        c.row_v += (c.dv_dx + c.dv_dy) >> 1;
        for (int32_t y = 0; y < bounds.height; y++)
        {
            uint32_t *row = reinterpret_cast<uint32_t *>(bitmap.pixels + size_t(y) * bitmap.stride);
            int64_t u = c.du_dx * x0 + c.row_u + c.du_dy * y, v = c.dv_dx * x0 + c.row_v + c.dv_dy * y;
            PlainFill(c, u, v, c.du_dx, c.dv_dx, width, row);
            for (uint32_t x = 0; x < width; x++)
                row[x] = Premultiplied(row[x], row[x] >> 24);
        }
    }
    else
    {
        // Four samples a quarter pixel in from each corner, averaged.
        c.row_u += (c.du_dx + c.du_dy) >> 2;
        c.row_v += (c.dv_dx + c.dv_dy) >> 2;
        int64_t hu_dx = c.du_dx / 2, hu_dy = c.du_dy / 2, hv_dx = c.dv_dx / 2, hv_dy = c.dv_dy / 2;
        uint32_t *first = samples, *second = samples + 2 * width;
        for (int32_t y = 0; y < bounds.height; y++)
        {
            int64_t row_u = c.row_u + c.du_dy * y, row_v = c.row_v + c.dv_dy * y;
            PlainFill(c, hu_dx * 2 * x0 + row_u, hv_dx * 2 * x0 + row_v, hu_dx, hv_dx, 2 * width, first);
            PlainFill(c, hu_dx * 2 * x0 + row_u + hu_dy, hv_dx * 2 * x0 + row_v + hv_dy, hu_dx, hv_dx, 2 * width,
                      second);
            uint32_t *row = reinterpret_cast<uint32_t *>(bitmap.pixels + size_t(y) * bitmap.stride);
            for (uint32_t x = 0; x < width; x++)
            {
                uint32_t s[4] = {first[2 * x], first[2 * x + 1], second[2 * x], second[2 * x + 1]};
                uint32_t red = 0, blue = 0, alpha = 0, green = 0;
                for (uint32_t sample : s)
                {
                    red += (sample >> 16) & 0xFF;
                    blue += sample & 0xFF;
                    alpha += (sample >> 24) >> 2;
                    green += ((sample >> 8) & 0xFF) >> 2;
                }
                uint32_t average = (alpha << 24) | ((red >> 2) << 16) | (green << 8) | (blue >> 2);
                row[x] = Premultiplied(average, alpha);
            }
        }
    }
    cairo_surface_mark_dirty(bitmap.surface);
    ZVMemoryDeleteArray(samples);
    ZVMemoryDeleteArray(c.ramp);
    r_bitmap = bitmap;
    return true;
}
