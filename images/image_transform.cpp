// Resampling, flips and rotation. The per-pixel loops are integer only: positions in 16.16 or
// 8.8 fixed point kept in 64 bits (so sides beyond 16 bits neither wrap nor read outside the
// source), two channels per multiply in the lanes 0x00FF00FF and 0xFF00FF00. Floating point is
// used for the per-bitmap setup and the spline quality.
#include "images/image_transform.h"

#include <cmath>
#include <cstring>

#include "foundation/foundation.h"
#include "system/stream.h"
#include "graphics/image_bitmap.h"
#include "images/image_data.h"
#include "images/image_decoder.h"
#include "images/image_quantize.h"
#include "images/png_codec.h"

namespace
{
// Selects two 8-bit channels lying 16 bits apart, which leaves each an empty byte above it, so a
// product of up to 255 * 255 = 65025 stays in its own 16-bit lane.
constexpr uint32_t kLanes = 0x00FF00FF;

// A lane sum of weights totalling 255 back to bytes, rounded.
inline uint32_t Round(uint32_t sum)
{
    // Divides both lanes by 255 without a division, as (x + 128 + ((x + 128) >> 8)) >> 8. For the
    // largest lane, 65025, this gives 65153, then 65153 + 254 = 65407, then 255. That is still
    // below 65536, so nothing carries into the upper lane.
    sum += 0x00800080;
    return ((sum + ((sum >> 8) & kLanes)) >> 8) & kLanes;
}

// The two weights must total 255. A larger total could overflow the lower lane into the upper one,
// and equal pixels would no longer come back unchanged.
inline uint32_t Blend2(uint32_t p, uint32_t wp, uint32_t q, uint32_t wq)
{
    uint32_t rb = (p & kLanes) * wp + (q & kLanes) * wq;
    // Alpha and green are shifted down into the same lanes before multiplying, then the rounded
    // result is shifted back up.
    uint32_t ag = ((p >> 8) & kLanes) * wp + ((q >> 8) & kLanes) * wq;
    return Round(rb) | (Round(ag) << 8);
}

// As Blend2 with four pixels; here too the weights must total 255, which ScaleBilinear arranges
// through its corner weight.
inline uint32_t Blend4(uint32_t p00, uint32_t w00, uint32_t p10, uint32_t w10, uint32_t p01, uint32_t w01,
                       uint32_t p11, uint32_t w11)
{
    uint32_t rb = (p00 & kLanes) * w00 + (p10 & kLanes) * w10 + (p01 & kLanes) * w01 + (p11 & kLanes) * w11;
    uint32_t ag = ((p00 >> 8) & kLanes) * w00 + ((p10 >> 8) & kLanes) * w10 + ((p01 >> 8) & kLanes) * w01 +
                  ((p11 >> 8) & kLanes) * w11;
    return Round(rb) | (Round(ag) << 8);
}

void ScaleNearest(const ZVImageBitmap *source, ZVImageBitmap *destination)
{
    // The steps are rounded down, so even the last position stays below the source size and no
    // bounds test is needed in the loop. From 3 columns to 2 the step is 1.5, which reads columns
    // 0 and 1. The destination sides must not be 0.
    uint64_t step_x = (uint64_t(source->width) << 16) / destination->width;
    uint64_t step_y = (uint64_t(source->height) << 16) / destination->height;
    uint64_t v = 0;
    for (uint32_t j = 0; j < destination->height; j++, v += step_y)
    {
        const uint32_t *from = ZVImageBitmapRow(source, uint32_t(v >> 16));
        uint32_t *to = ZVImageBitmapRow(destination, j);
        uint64_t u = 0;
        for (uint32_t i = 0; i < destination->width; i++, u += step_x)
            to[i] = from[u >> 16];
    }
}

// Blends the four source pixels around each destination position. Columns are worked out once and
// reused for every row; the table is released before returning.
bool ScaleBilinear(const ZVImageBitmap *source, ZVImageBitmap *destination)
{
    uint32_t w = source->width, h = source->height, W = destination->width, H = destination->height;
    // The 8.8 source column of each destination column, exact.
    uint64_t *columns;
    if (!ZVMemoryNewArray(W, columns))
        return false;
    // Each position is computed from i rather than by adding a rounded step, so no error builds up
    // across the row. As i is below W, the whole part stays below w.
    for (uint32_t i = 0; i < W; i++)
        columns[i] = uint64_t(i) * w * 256 / W;
    for (uint32_t j = 0; j < H; j++)
    {
        uint64_t o = uint64_t(j) * h * 256 / H;
        uint32_t row = uint32_t(o >> 8), fy = uint32_t(o & 255);
        const uint32_t *upper = ZVImageBitmapRow(source, row);
        // The last row has no row below it and serves as its own neighbour; the last column is
        // treated likewise.
        const uint32_t *lower = row + 1 < h ? ZVImageBitmapRow(source, row + 1) : upper;
        uint32_t *to = ZVImageBitmapRow(destination, j);
        for (uint32_t i = 0; i < W; i++)
        {
            uint32_t column = uint32_t(columns[i] >> 8), fx = uint32_t(columns[i] & 255);
            uint32_t right = column + 1 < w ? column + 1 : column;
            // e is fx * fy / 255 rounded, the weight of the lower right pixel; the other three are
            // derived from it so that the total is exactly 255. With fx = fy = 128, e is 64 and
            // the weights are 63, 64, 64 and 64. None can go below 0, as e is at least fx + fy -
            // 255 and at most the smaller of the two.
            uint32_t e = fx * fy + 128;
            e = (e + (e >> 8)) >> 8;
            to[i] = Blend4(upper[column], 255 - fx - fy + e, upper[right], fx - e, lower[column], fy - e, lower[right], e);
        }
    }
    ZVMemoryDeleteArray(columns);
    return true;
}

// ---- The spline quality ----

uint8_t Out(double v)
{
    // The spline can swing past the samples it joins, so values outside 0 to 1 are clamped before
    // the conversion to a byte.
    if (v < 0)
        v = 0;
    if (v > 1)
        v = 1;
    return uint8_t(255 * v + 0.5);
}

// Segment k of the spline: y(t) = a + b t + c t^2 + d t^3.
struct Segment
{
    double a, b, c, d;
    double At(double t) const { return a + t * (b + t * (c + t * d)); }
    // The area under the segment from 0 to t. The shrinking case of ResampleWithSpline takes
    // differences and sums of it to average the curve over a cell.
    double Integral(double t) const { return t * (a + t * (b / 2 + t * (c / 3 + t * d / 4))); }
};

struct SplineScratch
{
    // v holds the samples, D the diagonal left after elimination and R the matching right-hand
    // sides; each has one entry per sample.
    double *v, *D, *R;
};

// Builds the cubic that runs from v[k] to v[k + 1] with the given slopes at both ends: at t = 0 it
// yields v0 and d0, at t = 1 it yields v1 and d1. k + 1 must be a valid sample index.
Segment SegmentAt(const SplineScratch &s, const double *derivatives, uint32_t k)
{
    double v0 = s.v[k], v1 = s.v[k + 1], d0 = derivatives[k], d1 = derivatives[k + 1];
    return Segment{v0, d0, 3 * (v1 - v0) - 2 * d0 - d1, 2 * (v0 - v1) + d0 + d1};
}
} // namespace

// The derivatives come from the tridiagonal system of a spline with continuous first
// derivative, eliminated from the end and then solved forward.
static bool ResampleWithSpline(const double *values, uint32_t n, uint8_t *destination, uint32_t m, uint32_t step)
{
    // One block holds three arrays of n entries: D, R and the derivatives d. The caller passes at
    // least 3 samples and asks for at least 2 results, having dealt with the smaller cases itself.
    double *scratch;
    if (!ZVMemoryNewArray(n * 3, scratch))
        return false;
    SplineScratch s = {const_cast<double *>(values), scratch, scratch + n};
    double *d = scratch + 2 * n;
    s.D[n - 1] = 2;
    s.R[n - 1] = 3 * (values[n - 1] - values[n - 2]);
    // Each inner row reads d[k-1] + 4 d[k] + d[k+1] = 3 (v[k+1] - v[k-1]), and the row after it is
    // used to remove d[k+1]. The end rows have 2 on the diagonal instead of 4. From D[n-1] = 2 the
    // next is 3.5 and the inner ones stay between 3.5 and 4, so no division meets 0.
    for (uint32_t k = n - 2; k >= 1; k--)
    {
        s.D[k] = 4 - 1 / s.D[k + 1];
        s.R[k] = 3 * (values[k + 1] - values[k - 1]) - s.R[k + 1] / s.D[k + 1];
    }
    s.D[0] = 2 - 1 / s.D[1];
    s.R[0] = 3 * (values[1] - values[0]) - s.R[1] / s.D[1];
    // After elimination row 0 has d[0] as its only unknown, and each later row gives its own
    // derivative from the one before it.
    d[0] = s.R[0] / s.D[0];
    for (uint32_t k = 0; k + 1 < n; k++)
        d[k + 1] = (s.R[k + 1] - d[k]) / s.D[k + 1];
    // The n samples bound n - 1 segments of length 1, which are shared out equally among the m
    // results.
    double cell = double(n - 1) / m;
    uint32_t segment = 0;
    if (n < m)
    {
        // Enlarging reads the curve at the start of each cell. From 3 samples to 4 the cell is 0.5
        // and the positions are 0, 0.5, 1 and 1.5.
        for (uint32_t j = 0; j < m; j++)
        {
            double position = j * cell;
            // The slack lets a position that rounding left just short of a sample move on to the
            // next segment. The first test stops at segment n - 2, the last that has a sample at
            // both ends.
            while (segment + 2 < n && position - segment >= 0.99999999)
                segment++;
            destination[size_t(j) * step] = Out(SegmentAt(s, d, segment).At(position - segment));
        }
    }
    else
    {
        // Shrinking gives each result the mean of the curve over its cell. segment and offset
        // carry over from one result to the next and mark where the last cell ended. From 4
        // samples to 2 the cell is 1.5: the first takes segment 0 and half of segment 1, the
        // second the other half and segment 2.
        double offset = 0;
        for (uint32_t j = 0; j < m; j++)
        {
            double covered = 0, sum = 0;
            // Finishes a segment that the previous cell split. With more samples than results the
            // cell is at least 1 long, so the remainder fits into this cell.
            if (offset > 1e-8 && segment + 1 < n)
            {
                Segment g = SegmentAt(s, d, segment);
                sum += g.Integral(1) - g.Integral(offset);
                covered = 1 - offset;
                segment++;
                offset = 0;
            }
            // Takes the segments that lie wholly within the cell; the slack of 1e-8 keeps rounding
            // from splitting one that ends exactly at the cell's edge.
            while (covered + 1 < cell + 1e-8 && segment + 1 < n)
            {
                sum += SegmentAt(s, d, segment).Integral(1);
                covered += 1;
                segment++;
            }
            if (covered < cell - 1e-8 && segment + 1 < n)
            {
                double part = cell - covered;
                sum += SegmentAt(s, d, segment).Integral(part);
                // The segment is not advanced here, so the next result resumes inside it at this
                // offset.
                offset = part;
            }
            destination[size_t(j) * step] = Out(sum / cell);
        }
    }
    ZVMemoryDeleteArray(scratch);
    return true;
}

// Resamples one channel from n to m values. The steps are distances in bytes between successive
// values, so the same code serves rows and columns. Equal lengths are copied exactly; very short
// ones take simpler rules, because the spline solver needs at least 3 samples.
bool ZVResampleChannel(const uint8_t *source, uint32_t n, uint32_t source_step, uint8_t *destination, uint32_t m,
                       uint32_t destination_step)
{
    if (n == m)
    {
        for (uint32_t k = 0; k < n; k++)
            destination[size_t(k) * destination_step] = source[size_t(k) * source_step];
        return true;
    }
    double *values;
    if (!ZVMemoryNewArray(n, values))
        return false;
    for (uint32_t k = 0; k < n; k++)
        values[k] = source[size_t(k) * source_step] / 255.0;
    bool ok = true;
    if (n == 1)
        for (uint32_t o = 0; o < m; o++)
            destination[size_t(o) * destination_step] = Out(values[0]);
    else if (m == 1)
    {
        // A single result is the plain mean of the samples.
        double sum = 0;
        for (uint32_t k = 0; k < n; k++)
            sum += values[k];
        destination[0] = Out(sum / n);
    }
    else if (n == 2)
        for (uint32_t o = 0; o < m; o++)
            destination[size_t(o) * destination_step] = Out(values[0] + o * (values[1] - values[0]) / (m - 1));
    else
        ok = ResampleWithSpline(values, n, destination, m, destination_step);
    ZVMemoryDeleteArray(values);
    return ok;
}

// Works in two passes, first each row to the new width and then each column of that middle bitmap
// to the new height. r_bitmap is set only on success; on failure both bitmaps are freed here.
bool ZVImageBitmapScaleSpline(const ZVImageBitmap *source, uint32_t width, uint32_t height, ZVImageBitmap *&r_bitmap)
{
    ZVImageBitmap *middle, *result;
    if (!ZVImageBitmapCreate(width, source->height, middle))
        return false;
    if (!ZVImageBitmapCreate(width, height, result))
    {
        ZVImageBitmapFree(middle);
        return false;
    }
    bool ok = true;
    // Channel bytes in memory order blue, green, red, alpha; all four pass alike.
    for (uint32_t y = 0; ok && y < source->height; y++)
        for (uint32_t c = 0; ok && c < 4; c++)
            ok = ZVResampleChannel(reinterpret_cast<const uint8_t *>(ZVImageBitmapRow(source, y)) + c, source->width, 4,
                                   reinterpret_cast<uint8_t *>(ZVImageBitmapRow(middle, y)) + c, width, 4);
    // The column pass steps from row to row by the stride, used here as a count of bytes, since
    // ZVResampleChannel works on byte pointers.
    for (uint32_t x = 0; ok && x < width; x++)
        for (uint32_t c = 0; ok && c < 4; c++)
            ok = ZVResampleChannel(reinterpret_cast<const uint8_t *>(middle->pixels + x) + c, source->height,
                                   middle->stride, reinterpret_cast<uint8_t *>(result->pixels + x) + c, height,
                                   result->stride);
    ZVImageBitmapFree(middle);
    if (!ok)
    {
        ZVImageBitmapFree(result);
        return false;
    }
    r_bitmap = result;
    return true;
}

bool ZVImageBitmapScale(const ZVImageBitmap *source, uint32_t width, uint32_t height, uint32_t quality,
                        ZVImageBitmap *&r_bitmap)
{
    // Zero sides are refused before the scalers, which divide by the destination sides and read at
    // least one source pixel.
    if (width == 0 || height == 0 || source->width == 0 || source->height == 0)
        return false;
    ZVImageBitmap *result = nullptr;
    bool filtered = quality == kZVImageScaleBilinear || quality == kZVImageScaleSpline;
    if (quality == kZVImageScaleSpline)
    {
        if (!ZVImageBitmapScaleSpline(source, width, height, result))
            return false;
    }
    else
    {
        if (!ZVImageBitmapCreate(width, height, result))
            return false;
        if (quality == kZVImageScaleBilinear)
        {
            if (!ScaleBilinear(source, result))
            {
                ZVImageBitmapFree(result);
                return false;
            }
        }
        else
            ScaleNearest(source, result);
    }
    // Nearest sampling only copies pixels, so it can keep the source's partial alpha flag as it
    // is.
    result->has_transparency = source->has_transparency;
    // Filtering makes partial alpha at the edges of transparent areas.
    result->has_partial_alpha = filtered ? source->has_transparency : source->has_partial_alpha;
    r_bitmap = result;
    return true;
}

// ---- Flips ----

static void ReverseRow(uint32_t *row, uint32_t width)
{
    // j is one past the right-hand pixel, so a width of 0 or 1 ends the loop at once without
    // wrapping; the middle pixel of an odd width stays in place.
    for (uint32_t i = 0, j = width; i + 1 < j; i++, j--)
    {
        uint32_t t = row[i];
        row[i] = row[j - 1];
        row[j - 1] = t;
    }
}

void ZVImageBitmapFlip(ZVImageBitmap *bitmap, bool horizontal, bool vertical)
{
    if (bitmap == nullptr)
        return;
    if (horizontal)
        for (uint32_t y = 0; y < bitmap->height; y++)
            ReverseRow(ZVImageBitmapRow(bitmap, y), bitmap->width);
    if (vertical && bitmap->height >= 2)
        for (uint32_t y = 0; y < bitmap->height / 2; y++)
        {
            uint32_t *a = ZVImageBitmapRow(bitmap, y), *b = ZVImageBitmapRow(bitmap, bitmap->height - 1 - y);
            for (uint32_t x = 0; x < bitmap->width; x++)
            {
                uint32_t t = a[x];
                a[x] = b[x];
                b[x] = t;
            }
        }
}

// Makes a new bitmap with either the columns reversed (mirrored) or the rows in reverse order (not
// mirrored), never both. The flags carry over, as pixels only change place.
static bool CopyShaped(const ZVImageBitmap *bitmap, bool mirrored, ZVImageBitmap *&r_copy)
{
    ZVImageBitmap *copy;
    if (!ZVImageBitmapCreate(bitmap->width, bitmap->height, copy))
        return false;
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        uint32_t *to = ZVImageBitmapRow(copy, mirrored ? y : bitmap->height - 1 - y);
        memcpy(to, ZVImageBitmapRow(bitmap, y), size_t(bitmap->width) * 4);
        if (mirrored)
            ReverseRow(to, bitmap->width);
    }
    copy->has_transparency = bitmap->has_transparency;
    copy->has_partial_alpha = bitmap->has_partial_alpha;
    r_copy = copy;
    return true;
}

// Gives the record's bytes as a value, with one reference for the caller. The value is made on the
// first call and kept in data->text. It takes over the block, yet data->data or planes[0] goes on
// pointing at it, so whoever frees the record must check for that, as ZVImageDataFree does.
bool ZVImageDataGetText(ZVImageData *data, ZVDataRef &r_text)
{
    if (data->text == nullptr)
    {
        uint8_t *block = data->data;
        uint32_t length = data->data_length;
        // Without a main block, the first plane stands in for it.
        if (block == nullptr && data->planes != nullptr && data->colour_count != 0)
            block = data->planes[0], length = data->plane_lengths[0];
        if (block == nullptr || length == 0)
        {
            // With no bytes the caller gets the empty value and data->text stays null, so bytes
            // added later are still picked up.
            r_text = ZVValueRetain(ZVEmptyData);
            return true;
        }
        if (!ZVDataCreateWithBytesAndRelease(block, length, data->text))
            return false;
    }
    r_text = ZVValueRetain(data->text);
    return true;
}

bool ZVImageBitmapCopyFlipped(const ZVImageBitmap *bitmap, ZVImageBitmap *&r_copy)
{
    return CopyShaped(bitmap, false, r_copy);
}

bool ZVImageBitmapCopyMirrored(const ZVImageBitmap *bitmap, ZVImageBitmap *&r_copy)
{
    return CopyShaped(bitmap, true, r_copy);
}

// ---- Rotation ----

void ZVImageRotatedSize(uint32_t width, uint32_t height, int32_t angle, int32_t &r_width, int32_t &r_height)
{
    // Finds the box around the turned rectangle. The absolute values make the result independent
    // of the angle's direction. 100 by 50 at 30 degrees needs 86.6 + 25 and 50 + 43.3, rounded up
    // to 112 by 94.
    double theta = angle * 3.141592653589793 / 180, c = std::fabs(std::cos(theta)), s = std::fabs(std::sin(theta));
    r_width = int32_t(int64_t(std::ceil(width * c + height * s)));
    r_height = int32_t(int64_t(std::ceil(width * s + height * c)));
}

namespace
{
// The quarter turn of the angle and the turned bitmap; none for no turn.
bool QuarterTurn(const ZVImageBitmap *bitmap, int32_t angle, ZVImageBitmap *&r_turned, int32_t &r_residual)
{
    uint32_t w = bitmap->width, h = bitmap->height;
    // Picks the nearest quarter turn for angles from 46 to 315: 100 gives one quarter and a
    // residual of 10. Other angles, negative ones included, get no quarter turn, and the whole
    // angle is left as the residual.
    int32_t quarter = angle > 45 && angle <= 135 ? 1 : angle > 135 && angle <= 225 ? 2 : angle > 225 && angle <= 315 ? 3 : 0;
    r_residual = angle - quarter * 90;
    r_turned = nullptr;
    if (quarter == 0)
        return true;
    ZVImageBitmap *turned;
    // One or three quarter turns exchange width and height; two keep them.
    if (!ZVImageBitmapCreate(quarter == 2 ? w : h, quarter == 2 ? h : w, turned))
        return false;
    for (uint32_t y = 0; y < h; y++)
    {
        const uint32_t *row = ZVImageBitmapRow(bitmap, y);
        // With row 0 at the top, one quarter turns counter-clockwise: the top right pixel (w - 1,
        // 0) lands at row 0, column 0. Pixels are only moved, so no quality is lost.
        for (uint32_t x = 0; x < w; x++)
            if (quarter == 1)
                ZVImageBitmapRow(turned, w - 1 - x)[y] = row[x];
            else if (quarter == 2)
                ZVImageBitmapRow(turned, h - 1 - y)[w - 1 - x] = row[x];
            else
                ZVImageBitmapRow(turned, x)[h - 1 - y] = row[x];
    }
    turned->has_transparency = bitmap->has_transparency;
    turned->has_partial_alpha = bitmap->has_partial_alpha;
    r_turned = turned;
    return true;
}

// A source position per destination pixel in 8.8 fixed point, stepped across the rows.
template <typename Sample>
bool RotateResidual(const ZVImageBitmap *bitmap, int32_t angle, ZVImageBitmap *&r_bitmap, Sample sample)
{
    // Even with nothing to turn the caller gets a bitmap of its own.
    if (angle == 0)
        return ZVImageBitmapDuplicate(bitmap, r_bitmap);
    int32_t rotated_width, rotated_height;
    ZVImageRotatedSize(bitmap->width, bitmap->height, angle, rotated_width, rotated_height);
    if (rotated_width <= 0 || rotated_height <= 0)
        return false;
    ZVImageBitmap *result;
    if (!ZVImageBitmapCreate(uint32_t(rotated_width), uint32_t(rotated_height), result))
        return false;
    double theta = angle * 3.141592653589793 / 180;
    // Cosine and sine as 8.8 fixed point, cut off towards 0; at 45 degrees both are 181.
    int64_t C = int64_t(std::cos(theta) * 256), S = int64_t(std::sin(theta) * 256);
    int64_t W = rotated_width, H = rotated_height;
    // Chosen so that the destination pixel (W / 2, H / 2) falls on the middle of the source: width
    // * 128 is half the width in 8.8. Walking over the destination and looking up the source
    // leaves no holes in the result.
    int64_t X = int64_t(bitmap->width) * 128 + (H / 2) * S - (W / 2) * C;
    int64_t Y = int64_t(bitmap->height) * 128 - (W / 2) * S - (H / 2) * C;
    // One row down moves the source position by (-S, C), one column to the right by (C, S).
    for (int64_t j = 0; j < H; j++, X -= S, Y += C)
    {
        uint32_t *to = ZVImageBitmapRow(result, uint32_t(j));
        int64_t x = X, y = Y;
        for (int64_t i = 0; i < W; i++, x += C, y += S)
            to[i] = sample(x, y);
    }
    // Set without looking at the pixels, as the uncovered corners take the fill colour and the
    // edges may blend with it.
    result->has_transparency = result->has_partial_alpha = true;
    r_bitmap = result;
    return true;
}
} // namespace

bool ZVImageBitmapRotateNearest(const ZVImageBitmap *bitmap, int32_t angle, uint32_t fill, ZVImageBitmap *&r_bitmap)
{
    int64_t w = bitmap->width, h = bitmap->height;
    return RotateResidual(bitmap, angle, r_bitmap, [&](int64_t x, int64_t y) {
        // The sign is tested before the shift, and anything outside the source becomes the fill
        // colour.
        if (x < 0 || y < 0 || (x >> 8) >= w || (y >> 8) >= h)
            return fill;
        return ZVImageBitmapRow(bitmap, uint32_t(y >> 8))[x >> 8];
    });
}

bool ZVImageBitmapRotateFiltered(const ZVImageBitmap *bitmap, int32_t angle, uint32_t fill, ZVImageBitmap *&r_bitmap)
{
    int64_t w = bitmap->width, h = bitmap->height;
    auto at = [&](int64_t x, int64_t y) {
        // Neighbours outside the bitmap read as the fill colour, so the edges fade into it.
        return x >= 0 && y >= 0 && x < w && y < h ? ZVImageBitmapRow(bitmap, uint32_t(y))[x] : fill;
    };
    return RotateResidual(bitmap, angle, r_bitmap, [&](int64_t X, int64_t Y) {
        // The shift rounds down and the mask gives the matching remainder, for negative positions
        // too: -64 becomes column -1 with fx = 192, three quarters of the way to column 0.
        int64_t x = X >> 8, y = Y >> 8;
        uint32_t fx = uint32_t(X & 255), fy = uint32_t(Y & 255);
        // Index -1 is let through because its right or lower neighbour may still be inside the
        // bitmap.
        if (x < -1 || x >= w || y < -1 || y >= h)
            return fill;
        bool upper_inside = y >= 0, lower_inside = y + 1 < h;
        bool columns_inside = x >= 0 && x + 1 < w;
        // With just one of the two rows inside, the other row is plain fill and needs no blending
        // across. The order of blending differs from the general case below, so results can differ
        // slightly by rounding.
        if (upper_inside != lower_inside && columns_inside)
        {
            uint32_t upper = upper_inside ? Blend2(at(x, y), 255 - fx, at(x + 1, y), fx) : fill;
            uint32_t lower = lower_inside ? Blend2(at(x, y + 1), 255 - fx, at(x + 1, y + 1), fx) : fill;
            return Blend2(upper, 255 - fy, lower, fy);
        }
        uint32_t left = Blend2(at(x, y), 255 - fy, at(x, y + 1), fy);
        uint32_t right = Blend2(at(x + 1, y), 255 - fy, at(x + 1, y + 1), fy);
        return Blend2(left, 255 - fx, right, fx);
    });
}

// Does the quarter turn exactly first and resamples only for the remaining angle. The result
// belongs to the caller, whichever path made it.
bool ZVImageBitmapRotate(const ZVImageBitmap *bitmap, int32_t angle, bool filtered, uint32_t fill,
                         ZVImageBitmap *&r_bitmap)
{
    ZVImageBitmap *turned;
    int32_t residual;
    if (!QuarterTurn(bitmap, angle, turned, residual))
        return false;
    if (residual == 0)
    {
        if (turned != nullptr)
        {
            r_bitmap = turned;
            return true;
        }
        return ZVImageBitmapDuplicate(bitmap, r_bitmap);
    }
    // The turned bitmap is only an intermediate here and is freed once the residual rotation has
    // read it.
    const ZVImageBitmap *from = turned != nullptr ? turned : bitmap;
    bool rotated = filtered ? ZVImageBitmapRotateFiltered(from, residual, fill, r_bitmap)
                            : ZVImageBitmapRotateNearest(from, residual, fill, r_bitmap);
    ZVImageBitmapFree(turned);
    return rotated;
}

// ---- Alpha ----

void ZVImageBitmapFlattenAlpha(ZVImageBitmap *bitmap, bool keep_mask)
{
    if (!bitmap->has_transparency || (keep_mask && !bitmap->has_partial_alpha))
        return;
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        uint32_t *row = ZVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
        {
            uint32_t a = row[x] >> 24;
            if (a == 0)
                row[x] = keep_mask ? 0x00000000 : 0xFF000000;
            else if (a != 255)
                row[x] = ZVPixelPremultiply(row[x]) | 0xFF000000;
        }
    }
    // This must read has_partial_alpha before the next line clears it. Past the early return it is
    // true whenever keep_mask is, so the bitmap stays marked as transparent even if no pixel has
    // alpha 0.
    bitmap->has_transparency = keep_mask && bitmap->has_partial_alpha;
    bitmap->has_partial_alpha = false;
}

// Replaces the alpha of every pixel and leaves the colour bytes unscaled. The flags follow from
// the one value: 0 means transparent but not partial.
void ZVImageBitmapSetAlpha(ZVImageBitmap *bitmap, uint8_t alpha)
{
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        uint32_t *row = ZVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
            row[x] = (row[x] & 0x00FFFFFF) | (uint32_t(alpha) << 24);
    }
    bitmap->has_transparency = alpha != 255;
    bitmap->has_partial_alpha = alpha != 0 && alpha != 255;
}

// ---- Conversions ----

bool ZVImageBitmapToIndexed(const ZVImageBitmap *bitmap, const ZVImagePaletteRequest &request, bool dither,
                            bool keep_mask, ZVImageIndexedBitmap *&r_indexed)
{
    if (request.kind != kZVPaletteWebSafe && request.kind != kZVPaletteOptimal && request.kind != kZVPaletteCustom)
        return false;
    ZVImageBitmap *copy;
    // Flattening changes pixels, so it is done on a copy and the caller's bitmap stays as it was.
    if (!ZVImageBitmapDuplicate(bitmap, copy))
        return false;
    ZVImageBitmapFlattenAlpha(copy, keep_mask);
    bool reserve = keep_mask && copy->has_transparency;
    uint32_t n = request.count;
    // Rounds the request up to 2, 4, 16 or 256 entries, gives up one for the transparent pixels
    // when a mask is kept, then caps the result at the number asked for. With a mask, 16 gives 15
    // but 10 stays 10.
    uint32_t size = n <= 2 ? 2 : n <= 4 ? 4 : n <= 16 ? 16 : 256;
    if (reserve)
        size--;
    if (size > n)
        size = n;
    ZVColor *palette = nullptr;
    bool ok = true;
    if (request.kind == kZVPaletteWebSafe)
    {
        uint32_t count;
        ok = ZVImageWebSafePalette(palette, count);
        if (size > count)
            size = count;
    }
    else if (request.kind == kZVPaletteOptimal)
        ok = ZVImageOptimalPalette(copy, size, palette);
    else
        ok = request.colours != nullptr && ZVMemoryAllocateCopy(request.colours, size_t(size) * sizeof(ZVColor), palette);
    ok = ok && ZVImageQuantize(copy, palette, size, dither, reserve, r_indexed);
    ZVMemoryDeallocate(palette);
    ZVImageBitmapFree(copy);
    return ok;
}

bool ZVImageBitmapEncodePNG(const ZVImageBitmap *bitmap, ZVDataRef &r_data)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    if (stream == nullptr)
        return false;
    uint32_t written;
    void *buffer = nullptr;
    uint32_t length = 0;
    if (!ZVPNGEncodeBitmap(bitmap, nullptr, stream, written))
    {
        ZVStreamRelease(stream);
        return false;
    }
    // Closes the stream and hands its buffer to this function, which then passes it on to the data
    // value or, if that cannot be made, frees it.
    if (ZVStreamTakeBufferAndClose(stream, buffer, length) != kZVStreamStatusNormal)
        return false;
    if (!ZVDataCreateWithBytesAndRelease(static_cast<uint8_t *>(buffer), length, r_data))
    {
        ZVMemoryDeallocate(buffer);
        return false;
    }
    return true;
}

bool ZVImageApplyColorTransform(ZVColorTransformRef transform, ZVImageBitmap *bitmap)
{
    return ZVDisplayTransformImageColors(transform, bitmap);
}

// ---- The image data record ----

bool ZVImageDataCreate(uint32_t compression, ZVImageData *&r_data)
{
    ZVImageData *data;
    if (!ZVMemoryNew(data))
        return false;
    // Only the compression is set here. ZVImageDataCopy may pass a partly filled record to
    // ZVImageDataFree, so the pointers have to start out null.
    data->compression = compression;
    r_data = data;
    return true;
}

void ZVImageDataFree(ZVImageData *data)
{
    if (data == nullptr)
        return;
    // The block the text took over is the value's.
    const uint8_t *shared = data->text != nullptr ? ZVDataGetBytePointer(data->text) : nullptr;
    if (data->data != shared)
        ZVMemoryDeallocate(data->data);
    if (data->planes != nullptr)
        for (uint32_t i = 0; i < data->colour_count; i++)
            if (data->planes[i] != shared)
                ZVMemoryDeallocate(data->planes[i]);
    ZVValueRelease(data->text);
    ZVMemoryDeleteArray(data->planes);
    ZVMemoryDeleteArray(data->plane_lengths);
    ZVMemoryDeleteArray(data->palette);
    ZVMemoryDeallocate(data->mask);
    ZVMemoryDelete(data);
}

static bool CopyBytes(const uint8_t *bytes, uint32_t length, uint8_t *&r_copy)
{
    // A missing block counts as success and stays missing in the copy.
    r_copy = nullptr;
    return bytes == nullptr || ZVMemoryAllocateCopy(bytes, length, r_copy);
}

// Makes a deep copy that shares no block with the original. The text value is not carried over;
// the copy makes its own when ZVImageDataGetText is first called on it.
bool ZVImageDataCopy(const ZVImageData *data, ZVImageData *&r_copy)
{
    ZVImageData *copy;
    if (!ZVImageDataCreate(data->compression, copy))
        return false;
    copy->width = data->width;
    copy->height = data->height;
    copy->data_length = data->data_length;
    copy->mask_length = data->mask_length;
    // Set before any plane is made, as ZVImageDataFree uses it to walk the planes if a later step
    // fails. It counts both the palette entries and the planes.
    copy->colour_count = data->colour_count;
    bool ok = CopyBytes(data->data, data->data_length, copy->data) && CopyBytes(data->mask, data->mask_length, copy->mask);
    if (ok && data->palette != nullptr)
        ok = ZVMemoryAllocateCopy(data->palette, size_t(data->colour_count) * sizeof(ZVColor), copy->palette);
    if (ok && data->planes != nullptr)
    {
        ok = ZVMemoryNewArray(data->colour_count, copy->planes) &&
             ZVMemoryAllocateCopy(data->plane_lengths, size_t(data->colour_count) * sizeof(uint32_t), copy->plane_lengths);
        for (uint32_t i = 0; ok && i < data->colour_count; i++)
            ok = CopyBytes(data->planes[i], data->plane_lengths[i], copy->planes[i]);
    }
    if (!ok)
    {
        // Planes not yet made are null, which the free skips.
        ZVImageDataFree(copy);
        return false;
    }
    r_copy = copy;
    return true;
}
