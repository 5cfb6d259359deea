// The soft masks of the bitmap effects: an 8-bit alpha mask is optionally dilated by the solid
// part of the effect (an elliptical spread) and then blurred by three box passes per axis, which
// together approach a Gaussian. Fractional radii blend two neighbouring box widths in every pass.
//
// The horizontal passes run along rows; the third writes its output transposed, so that the
// vertical passes also run along rows and the last one turns the mask back. Two work buffers of
// the output's size serve all six passes in turn.
#include "graphics/gfx/gfx_internal.h"

#include "foundation/memory.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Rows of bytes: where a pass reads or writes them.
struct Rows
{
    uint8_t *bytes;
    size_t stride;
};

// Writes output k of row y at (y, k), or at (k, y) when transposing.
inline void Put(const Rows &to, uint32_t y, uint32_t k, bool transpose, uint8_t value)
{
    if (transpose)
        to.bytes[size_t(k) * to.stride + y] = value;
    else
        to.bytes[size_t(y) * to.stride + k] = value;
}

// A pass of radius 0 leaves every byte as it is.
void CopyPass(const Rows &from, uint32_t width, uint32_t height, const Rows &to, bool transpose)
{
    for (uint32_t y = 0; y < height; y++)
    {
        const uint8_t *row = from.bytes + size_t(y) * from.stride;
        for (uint32_t k = 0; k < width; k++)
            Put(to, y, k, transpose, row[k]);
    }
}

// The byte at k of a row, 0 outside it.
inline uint32_t At(const uint8_t *row, int64_t k, uint32_t width)
{
    return k >= 0 && k < int64_t(width) ? row[k] : 0;
}

// Each output row is width + 2r long; output k averages source bytes k − 2r to k.
void ZVGfxBoxBlurPass(const Rows &from, uint32_t width, uint32_t height, uint32_t r, const Rows &to, bool transpose)
{
    if (r == 0)
    {
        CopyPass(from, width, height, to, transpose);
        return;
    }
    uint64_t scale = (uint64_t(1) << 24) / (2 * r + 1);
    uint32_t out_width = width + 2 * r;
    for (uint32_t y = 0; y < height; y++)
    {
        const uint8_t *row = from.bytes + size_t(y) * from.stride;
        uint64_t sum = 0;
        for (uint32_t k = 0; k < out_width; k++)
        {
            sum += At(row, k, width);
            sum -= At(row, int64_t(k) - 2 * r - 1, width);
            Put(to, y, k, transpose, uint8_t((sum * scale) >> 24));
        }
    }
}

// As the plain pass, with the full window of 2r + 1 bytes weighted by w and its inner 2r − 1
// bytes by 255 − w: a box of a width between the two.
void ZVGfxBoxBlurPassInterpolated(const Rows &from, uint32_t width, uint32_t height, uint32_t r, uint32_t w,
                                  const Rows &to, bool transpose)
{
    if (r == 0)
    {
        CopyPass(from, width, height, to, transpose);
        return;
    }
    uint32_t iw = 255 - w;
    uint64_t outer_scale = (uint64_t(w + (w >> 7)) << 16) / (2 * r + 1);
    uint64_t inner_scale = (uint64_t(iw + (iw >> 7)) << 16) / (2 * r - 1);
    uint32_t out_width = width + 2 * r;
    for (uint32_t y = 0; y < height; y++)
    {
        const uint8_t *row = from.bytes + size_t(y) * from.stride;
        uint64_t outer = 0, inner = 0;
        for (uint32_t k = 0; k < out_width; k++)
        {
            outer += At(row, k, width);
            outer -= At(row, int64_t(k) - 2 * r - 1, width);
            // The inner window is k − 2r + 1 to k − 1.
            inner += At(row, int64_t(k) - 1, width);
            inner -= At(row, int64_t(k) - 2 * r, width);
            uint64_t value = (outer * outer_scale + inner * inner_scale) >> 24;
            Put(to, y, k, transpose, uint8_t(value > 255 ? 255 : value));
        }
    }
}

// Whether a pixel e rows and d columns away from a covered one lies in the open ellipse of
// half-axes sx and sy. With one half-axis 0 the ellipse is the open segment along the other.
inline bool InSpread(uint32_t d, uint32_t e, uint32_t sx, uint32_t sy)
{
    if (d >= 255)
        return false;
    if (sy == 0)
        return e == 0 && d < sx;
    if (sx == 0)
        return d == 0 && e < sy;
    uint64_t x = uint64_t(sy) * sy * d * d, y = uint64_t(sx) * sx * e * e;
    return x + y < uint64_t(sx) * sx * sy * sy;
}

// Dilates the source (width × height) into a buffer of (width + 2sx) × (height + 2sy) bytes of 0
// and 255.
bool ZVGfxMaskSpread(const Rows &source, uint32_t width, uint32_t height, uint32_t sx, uint32_t sy, uint8_t *r_out)
{
    uint32_t out_width = width + 2 * sx, out_height = height + 2 * sy;
    size_t size = size_t(out_width) * out_height;
    uint8_t *distance;
    if (!ZVMemoryAllocate(size, distance))
        return false;
    memset(distance, 255, size);
    // Each row's horizontal distance to its nearest covered byte, saturating at 255.
    for (uint32_t y = 0; y < height; y++)
    {
        const uint8_t *from = source.bytes + size_t(y) * source.stride;
        uint8_t *to = distance + size_t(y + sy) * out_width;
        uint32_t run = 255;
        for (uint32_t x = 0; x < out_width; x++)
        {
            int64_t sxpos = int64_t(x) - sx;
            if (sxpos >= 0 && sxpos < int64_t(width) && from[sxpos] != 0)
                run = 0;
            else if (run < 255)
                run++;
            to[x] = uint8_t(run);
        }
        run = 255;
        for (uint32_t x = out_width; x-- > 0;)
        {
            if (to[x] == 0)
                run = 0;
            else if (run < 255)
                run++;
            if (run < to[x])
                to[x] = uint8_t(run);
        }
    }
    for (uint32_t i = 0; i < out_height; i++)
        for (uint32_t j = 0; j < out_width; j++)
        {
            bool covered = InSpread(distance[size_t(i) * out_width + j], 0, sx, sy);
            for (uint32_t e = 1; e < sy && !covered; e++)
            {
                if (i + e < out_height && InSpread(distance[size_t(i + e) * out_width + j], e, sx, sy))
                    covered = true;
                else if (i >= e && InSpread(distance[size_t(i - e) * out_width + j], e, sx, sy))
                    covered = true;
            }
            r_out[size_t(i) * out_width + j] = covered ? 255 : 0;
        }
    ZVMemoryDeallocate(distance);
    return true;
}

// Three passes along the rows of one axis, the radius split into three; the third transposes.
// Answers which buffer holds the result.
uint8_t *BlurAxis(const Rows &source, uint32_t width, uint32_t height, uint32_t radius, uint32_t weight,
                  uint8_t *first, uint8_t *second)
{
    uint32_t r1 = (radius + 2) / 3, rest = radius - r1, r2 = (rest + 1) / 2, r3 = rest - r2;
    uint32_t radii[3] = {r1, r2, r3};
    Rows from = source;
    uint8_t *buffers[2] = {first, second};
    uint32_t w = width;
    for (int pass = 0; pass < 3; pass++)
    {
        uint32_t out_width = w + 2 * radii[pass];
        bool transpose = pass == 2;
        Rows to = {buffers[pass & 1], transpose ? height : out_width};
        if (weight == 255)
            ZVGfxBoxBlurPass(from, w, height, radii[pass], to, transpose);
        else
            ZVGfxBoxBlurPassInterpolated(from, w, height, radii[pass], weight, to, transpose);
        from = {buffers[pass & 1], out_width};
        w = out_width;
    }
    return buffers[0];
}

// Negative radii (a flipped transform) count as their size; not a number counts as 0.
float RadiusOf(float radius)
{
    radius = fabsf(radius);
    return radius == radius ? fminf(radius, 16384.0f) : 0;
}

float FactorOf(float factor) { return factor > 0 ? fminf(factor, 1.0f) : 0; }
} // namespace

bool ZVGfxMaskBlur(const ZVGfxMask &source, float radius_x, float radius_y, float spread_x, float spread_y,
                   ZVGfxMask &r_mask)
{
    float rx = RadiusOf(radius_x), ry = RadiusOf(radius_y);
    uint32_t sx = uint32_t(floorf(rx * FactorOf(spread_x))), sy = uint32_t(floorf(ry * FactorOf(spread_y)));
    sx = sx > 254 ? 254 : sx;
    sy = sy > 254 ? 254 : sy;
    uint32_t bx = uint32_t(ceilf(rx - sx)), by = uint32_t(ceilf(ry - sy));
    uint32_t wx = 255 - uint32_t(floorf((bx - (rx - sx)) * 255 + 0.5f));
    uint32_t wy = 255 - uint32_t(floorf((by - (ry - sy)) * 255 + 0.5f));

    ZVGfxMask mask = {};
    mask.format = kZVGfxMaskFormat8Bit;
    mask.left = source.left - int32_t(sx + bx);
    mask.top = source.top - int32_t(sy + by);
    mask.right = source.right + int32_t(sx + bx);
    mask.bottom = source.bottom + int32_t(sy + by);
    int64_t width = int64_t(source.right) - source.left, height = int64_t(source.bottom) - source.top;
    int64_t out_width = int64_t(mask.right) - mask.left, out_height = int64_t(mask.bottom) - mask.top;
    mask.row_bytes = uint32_t(out_width > 0 ? out_width : 0);
    if (source.pixels == nullptr || width <= 0 || height <= 0)
    {
        r_mask = mask;
        return true;
    }
    // Masks of more than 256 M pixels are not made.
    if (out_width > 65535 || out_height > 65535 || out_width * out_height > (int64_t(1) << 28))
        return false;

    size_t size = size_t(out_width) * size_t(out_height);
    uint8_t *first = static_cast<uint8_t *>(malloc(size));
    uint8_t *second = static_cast<uint8_t *>(malloc(size));
    uint8_t *spread = nullptr;
    bool ok = first != nullptr && second != nullptr;
    Rows rows = {static_cast<uint8_t *>(source.pixels), source.row_bytes};
    uint32_t w = uint32_t(width), h = uint32_t(height);
    if (ok && (sx != 0 || sy != 0))
    {
        ok = ZVMemoryAllocate(size_t(w + 2 * sx) * (h + 2 * sy), spread) && ZVGfxMaskSpread(rows, w, h, sx, sy, spread);
        rows = {spread, w + 2 * sx};
        w += 2 * sx;
        h += 2 * sy;
    }
    if (!ok)
    {
        free(first);
        free(second);
        ZVMemoryDeallocate(spread);
        return false;
    }
    // Horizontally into rows of the first buffer (transposed: one row per output column), then
    // vertically over those, back into the output's orientation.
    uint8_t *across = BlurAxis(rows, w, h, bx, wx, first, second);
    Rows transposed = {across, h};
    uint8_t *result = BlurAxis(transposed, h, uint32_t(out_width), by, wy, across == first ? second : first, across);
    ZVMemoryDeallocate(spread);
    free(result == first ? second : first);
    mask.pixels = result;
    mask.owns_pixels = true;
    r_mask = mask;
    return true;
}
