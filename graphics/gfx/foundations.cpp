// What the rest of the graphics layer stands on: transforms and rectangles (single-precision, as
// callers expect their results bit for bit), colour packing, rasters turned into Cairo-drawable
// bitmaps, the reference-counted paint records, masks, the table of 54 blend modes, and the
// layer's start and end.
#include "graphics/gfx/gfx_internal.h"

#include "foundation/memory.h"
#include "graphics/pixel/pixel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// ---- Transforms ---------------------------------------------------------------------------------

ZVGfxAffineTransform ZVGfxTransformMakeIdentity() { return {1, 0, 0, 1, 0, 0}; }
ZVGfxAffineTransform ZVGfxTransformMakeTranslation(float dx, float dy) { return {1, 0, 0, 1, dx, dy}; }
ZVGfxAffineTransform ZVGfxTransformMakeScale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

// Angles come in degrees. A positive angle turns the x axis towards the y axis: 90 gives about {0,
// 1, -1, 0}, which maps (1, 0) to (0, 1). That looks clockwise where y grows downwards.
ZVGfxAffineTransform ZVGfxTransformMakeRotation(float degrees)
{
    float theta = degrees * float(M_PI) / 180.0f;
    float cosine = cosf(theta), sine = sinf(theta);
    return {cosine, sine, -sine, cosine, 0, 0};
}

// The result applies r first and l second, so swapping the arguments changes the meaning. The
// translation shows it: r's offset passes through l's linear part before l's own offset is added.
ZVGfxAffineTransform ZVGfxTransformConcat(const ZVGfxAffineTransform &l, const ZVGfxAffineTransform &r)
{
    return {l.a * r.a + l.c * r.b,         l.b * r.a + l.d * r.b,         l.a * r.c + l.c * r.d,
            l.b * r.c + l.d * r.d,         l.a * r.tx + l.c * r.ty + l.tx, l.b * r.tx + l.d * r.ty + l.ty};
}

// The translation goes in as the left operand, so it acts after the existing transform and dx, dy
// are in destination units. With a scale of 2 and then a translation of 10, x = 3 lands at 16, not
// 26.
ZVGfxAffineTransform ZVGfxTransformTranslate(const ZVGfxAffineTransform &transform, float dx, float dy)
{
    return ZVGfxTransformConcat(ZVGfxTransformMakeTranslation(dx, dy), transform);
}

// Scaling comes last here too, so it multiplies the offset the transform already has: a
// translation of 10 scaled by 2 becomes a translation of 20.
ZVGfxAffineTransform ZVGfxTransformScale(const ZVGfxAffineTransform &transform, float sx, float sy)
{
    return ZVGfxTransformConcat(ZVGfxTransformMakeScale(sx, sy), transform);
}

ZVGfxAffineTransform ZVGfxTransformRotate(const ZVGfxAffineTransform &transform, float degrees)
{
    return ZVGfxTransformConcat(ZVGfxTransformMakeRotation(degrees), transform);
}

// Needs a nonzero determinant, because each term is divided by it; ZVGfxTransformIsInvertible is
// the test to make beforehand. For a scale of 2 with tx = 10, det is 4 and the new tx is (0 - 2 *
// 10) / 4 = -5, so 16 maps back to 16 / 2 - 5 = 3.
ZVGfxAffineTransform ZVGfxTransformInvert(const ZVGfxAffineTransform &t)
{
    float det = t.a * t.d - t.b * t.c;
    return {t.d / det, -t.b / det, -t.c / det, t.a / det, (t.c * t.ty - t.d * t.tx) / det,
            (t.b * t.tx - t.a * t.ty) / det};
}

// Scales by the ratio of the sizes, then picks the offset that puts the near corner of from on
// that of to. From x 10, width 100 to x 0, width 200 gives sx = 2 and tx = -20, so 10 maps to 0
// and 110 to 200. The source rectangle must have a nonzero width and height.
ZVGfxAffineTransform ZVGfxTransformMakeRectToRect(const ZVGfxRectangle &from, const ZVGfxRectangle &to)
{
    float sx = to.width / from.width, sy = to.height / from.height;
    return {sx, 0, 0, sy, to.x - sx * from.x, to.y - sy * from.y};
}

// The comparison is exact, so a transform that has picked up rounding error, such as a rotation
// forth and back, may not count as the identity.
bool ZVGfxTransformIsIdentity(const ZVGfxAffineTransform &t)
{
    return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

// Only scales and translations pass. A quarter turn fails, although it also maps upright
// rectangles to upright rectangles.
bool ZVGfxTransformIsRectilinear(const ZVGfxAffineTransform &t) { return t.b == 0 && t.c == 0; }

ZVGfxPoint ZVGfxTransformMapPoint(const ZVGfxPoint &p, const ZVGfxAffineTransform &t)
{
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// A vector is a difference between two points, so the translation cancels out and is left aside.
ZVGfxPoint ZVGfxTransformMapVector(const ZVGfxPoint &v, const ZVGfxAffineTransform &t)
{
    return {t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y};
}

bool ZVGfxTransformIsInvertible(const ZVGfxAffineTransform &t)
{
    // The products are taken in double so that small scales do not vanish: a scale of 1e-30 on
    // both axes has a determinant of about 1e-60, which a float would round to 0.
    double det = double(t.a) * t.d - double(t.b) * t.c;
    if (!std::isfinite(t.a) || !std::isfinite(t.b) || !std::isfinite(t.c) || !std::isfinite(t.d) ||
        !std::isfinite(t.tx) || !std::isfinite(t.ty) || !std::isfinite(det) || det == 0)
        return false;
    // Cairo inverts in double precision and refuses results that are not finite.
    return std::isfinite(1 / det);
}

cairo_matrix_t ZVGfxTransformToCairoMatrix(const ZVGfxAffineTransform &t)
{
    cairo_matrix_t matrix;
    // Cairo takes its arguments as xx, yx, xy, yy, x0, y0, which is the order of a, b, c, d, tx,
    // ty here; b is the contribution of x to y.
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return matrix;
}

ZVGfxAffineTransform ZVGfxTransformFromCairoMatrix(const cairo_matrix_t &m)
{
    // Narrowing to float loses nothing for a matrix that came from ZVGfxTransformToCairoMatrix
    // unchanged, but values Cairo has computed in double are rounded.
    return {float(m.xx), float(m.yx), float(m.xy), float(m.yy), float(m.x0), float(m.y0)};
}

// ---- Rectangles ---------------------------------------------------------------------------------

ZVGfxRectangle ZVGfxRectangleApplyTransform(const ZVGfxRectangle &r, const ZVGfxAffineTransform &t)
{
    // Without rotation or skew, origin and size are mapped directly. The size keeps the sign of
    // the scale: x 10, width 20 under a = -1 becomes x -10, width -20. The general path below
    // yields sizes from sorted edges instead.
    if (t.b == 0 && t.c == 0)
        return {t.a * r.x + t.tx, t.d * r.y + t.ty, t.a * r.width, t.d * r.height};
    ZVGfxPoint corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    // The zeros are placeholders: the i == 0 tests replace them with the first corner, so the
    // origin does not slip into the bounds. A quarter turn of {0, 0, 2, 1} gives about {-1, 0, 1,
    // 2}.
    float left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < 4; i++)
    {
        ZVGfxPoint p = ZVGfxTransformMapPoint(corners[i], t);
        if (i == 0 || p.x < left)
            left = p.x;
        if (i == 0 || p.x > right)
            right = p.x;
        if (i == 0 || p.y < top)
            top = p.y;
        if (i == 0 || p.y > bottom)
            bottom = p.y;
    }
    return {left, top, right - left, bottom - top};
}

namespace
{
// The distance between two 32-bit edges can reach 2^32 - 1, so it is computed in 64 bits and
// limited here rather than wrapping to a negative size.
int32_t Clamped(int64_t value) { return int32_t(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value); }
} // namespace

ZVGfxIntegerRectangle ZVGfxRectangleGetIntegerBounds(const ZVGfxRectangle &r)
{
    // Rounds outwards so that each touched pixel is covered: x 1.2 with width 2 spans floor(1.2) =
    // 1 to ceil(3.2) = 4, a width of 3.
    int64_t x0 = ZVGfxTruncateToInt32(floorf(r.x)), y0 = ZVGfxTruncateToInt32(floorf(r.y));
    // An empty rectangle has to stay empty. Rounding outwards would give it a pixel: x 1.5 with
    // width 0 would run from 1 to 2.
    if (r.width == 0 || r.height == 0)
        return {int32_t(x0), int32_t(y0), 0, 0};
    int64_t x1 = ZVGfxTruncateToInt32(ceilf(r.x + r.width)), y1 = ZVGfxTruncateToInt32(ceilf(r.y + r.height));
    return {int32_t(x0), int32_t(y0), Clamped(x1 - x0), Clamped(y1 - y0)};
}

// Rectangles that do not overlap give a size of 0 on the axis where they are apart, not a negative
// one. The origin is still the larger of the two near edges, so test the size, not the position,
// for emptiness.
ZVGfxRectangle ZVGfxRectangleIntersect(const ZVGfxRectangle &r1, const ZVGfxRectangle &r2)
{
    float x = fmaxf(r1.x, r2.x), y = fmaxf(r1.y, r2.y);
    float right = fminf(r1.x + r1.width, r2.x + r2.width), bottom = fminf(r1.y + r1.height, r2.y + r2.height);
    return {x, y, fmaxf(0, right - x), fmaxf(0, bottom - y)};
}

ZVGfxIntegerRectangle ZVGfxIntegerRectangleIntersect(const ZVGfxIntegerRectangle &r1, const ZVGfxIntegerRectangle &r2)
{
    // 64-bit edges: a far edge may lie beyond the 32-bit range.
    int64_t x = r1.x > r2.x ? r1.x : r2.x, y = r1.y > r2.y ? r1.y : r2.y;
    int64_t right1 = int64_t(r1.x) + r1.width, right2 = int64_t(r2.x) + r2.width;
    int64_t bottom1 = int64_t(r1.y) + r1.height, bottom2 = int64_t(r2.y) + r2.height;
    int64_t right = right1 < right2 ? right1 : right2, bottom = bottom1 < bottom2 ? bottom1 : bottom2;
    // Narrowing back is lossless: x is one of the 32-bit inputs, and a positive overlap is no
    // longer than either rectangle's own side.
    return {int32_t(x), int32_t(y), int32_t(right > x ? right - x : 0), int32_t(bottom > y ? bottom - y : 0)};
}

// Floats hold integers exactly up to 2^24 only; larger coordinates are rounded to a neighbouring
// float.
void ZVIntegerRectangleToFloat(ZVGfxRectangle &r_rectangle, const ZVGfxIntegerRectangle &r)
{
    r_rectangle = {float(r.x), float(r.y), float(r.width), float(r.height)};
}

// Works in floats and rounds outwards again, so the result may be larger than the exact image: {1,
// 1, 3, 3} at half scale is {0.5, 0.5, 1.5, 1.5} and comes back as {0, 0, 2, 2}.
ZVGfxIntegerRectangle ZVGfxIntegerRectangleApplyTransform(const ZVGfxIntegerRectangle &r, const ZVGfxAffineTransform &t)
{
    ZVGfxRectangle f;
    ZVIntegerRectangleToFloat(f, r);
    return ZVGfxRectangleGetIntegerBounds(ZVGfxRectangleApplyTransform(f, t));
}

// The subtraction is done in 64 bits because edges at opposite ends of the 32-bit range are
// further apart than an int32_t can hold. Edges in reverse order give a negative size.
ZVGfxRectangle ZVGfxRectangleFromEdges(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return {float(left), float(top), float(int64_t(right) - left), float(int64_t(bottom) - top)};
}

// Packs alpha in the top byte, then red, green and blue. The colour is not multiplied by alpha, so
// the result is an unpremultiplied word.
uint32_t ZVGfxColorMake(float red, float green, float blue, float alpha)
{
    // Components are expected in 0 to 1. The conversion truncates rather than rounds, so 0.5 gives
    // 127 (0x7F), and the mask keeps one component from spilling into its neighbour's byte.
    auto byte = [](float v) { return uint32_t(int32_t(v * 255)) & 0xFF; };
    return (byte(alpha) << 24) | (byte(red) << 16) | (byte(green) << 8) | byte(blue);
}

// ---- Bitmaps ------------------------------------------------------------------------------------

namespace
{
// Cairo identifies user data by the address of its key, so this needs no value, only static
// storage.
cairo_user_data_key_t s_adopted_pixels_key;

// alpha8 takes precedence: with it set, the opaque flag does not affect the format.
cairo_format_t FormatOf(bool opaque, bool alpha8)
{
    return alpha8 ? CAIRO_FORMAT_A8 : opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
}

// Makes a surface over pixels that someone else owns. They must outlive the surface unless the
// caller attaches a way to free them, as ZVGfxRasterToBitmap does when it adopts. On failure
// r_bitmap is left untouched.
bool BitmapOver(uint8_t *pixels, uint32_t width, uint32_t height, uint32_t stride, bool opaque, bool alpha8,
                ZVGfxBitmap &r_bitmap)
{
    cairo_surface_t *surface =
        cairo_image_surface_create_for_data(pixels, FormatOf(opaque, alpha8), int(width), int(height), int(stride));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return false;
    }
    r_bitmap = {surface, width, height, stride, pixels, opaque, alpha8};
    return true;
}

// Rows of the raster into the bitmap; unpremultiplied words are premultiplied on the way.
void CopyRows(const ZVGfxRaster &raster, const ZVGfxBitmap &bitmap)
{
    // Only the meaningful bytes of a row are copied, as the two strides may differ: 5 pixels take
    // 5 bytes in A8 and 20 otherwise. Padding at the row ends keeps its contents.
    uint32_t row_bytes = bitmap.alpha8 ? raster.width : raster.width * 4;
    for (uint32_t y = 0; y < raster.height; y++)
    {
        const uint8_t *from = static_cast<const uint8_t *>(raster.pixels) + size_t(y) * raster.stride;
        uint8_t *to = bitmap.pixels + size_t(y) * bitmap.stride;
        if (raster.format != kZVGfxRasterFormatUnpremultipliedARGB)
        {
            memmove(to, from, row_bytes);
            continue;
        }
        for (uint32_t x = 0; x < raster.width; x++)
        {
            uint32_t pixel;
            // Words go through memcpy because source rows may start at any address. Each word is
            // read before the same position is written, so the loop also works when source and
            // destination are the same block.
            memcpy(&pixel, from + 4 * x, 4);
            pixel = ZVPixelPremultiply(pixel);
            memcpy(to + 4 * x, &pixel, 4);
        }
    }
}
} // namespace

bool ZVGfxBitmapCreate(uint32_t width, uint32_t height, bool opaque, bool alpha8, ZVGfxBitmap &r_bitmap)
{
    // Checked before the conversions to int, so a huge unsigned value cannot arrive at Cairo as a
    // negative size.
    if (width > 32767 || height > 32767)
        return false;
    cairo_surface_t *surface = cairo_image_surface_create(FormatOf(opaque, alpha8), int(width), int(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return false;
    }
    // Cairo chooses the stride, and it may be longer than the pixels need, so code that walks the
    // rows has to use bitmap.stride and not derive it from the width.
    ZVGfxBitmap bitmap = {surface,
                          width,
                          height,
                          uint32_t(cairo_image_surface_get_stride(surface)),
                          cairo_image_surface_get_data(surface),
                          opaque,
                          alpha8};
    // Opaque pixels read back as opaque black rather than with an alpha byte of 0.
    if (opaque && bitmap.pixels != nullptr)
        for (uint32_t y = 0; y < height; y++)
        {
            uint32_t *row = reinterpret_cast<uint32_t *>(bitmap.pixels + size_t(y) * bitmap.stride);
            for (uint32_t x = 0; x < width; x++)
                row[x] = 0xFF000000;
        }
    // The pixels were written behind Cairo's back, and it must be told before it next uses the
    // surface.
    cairo_surface_mark_dirty(surface);
    r_bitmap = bitmap;
    return true;
}

// Both bitmaps refer to the same surface and pixels, so drawing into one shows in the other. Each
// needs its own ZVGfxBitmapDestroy.
ZVGfxBitmap ZVGfxBitmapShare(const ZVGfxBitmap &bitmap)
{
    ZVGfxBitmap shared = bitmap;
    cairo_surface_reference(shared.surface);
    return shared;
}

// Drops one surface reference; the pixels stay as long as another share holds the surface.
// Clearing the struct makes a second call on the same variable harmless.
void ZVGfxBitmapDestroy(ZVGfxBitmap &x_bitmap)
{
    if (x_bitmap.surface != nullptr)
        cairo_surface_destroy(x_bitmap.surface);
    x_bitmap = {};
}

// Copy makes independent pixels, wrap borrows the caller's, which must then outlive the surface,
// and adopt takes them over. Ownership passes only on success: after a false return an adopted
// block has not been freed and still belongs to the caller.
bool ZVGfxRasterToBitmap(const ZVGfxRaster &raster, ZVGfxRasterMode mode, ZVGfxBitmap &r_bitmap)
{
    // The format test relies on the enumerators running without gaps from XRGB to A8. Null pixels
    // are accepted only for a raster with no area. The size limit also keeps width * 4 far from
    // overflowing.
    if (raster.format < kZVGfxRasterFormatXRGB || raster.format > kZVGfxRasterFormatA8 || raster.width > 32767 ||
        raster.height > 32767 || (raster.pixels == nullptr && raster.width != 0 && raster.height != 0))
        return false;
    bool alpha8 = raster.format == kZVGfxRasterFormatA8;
    bool opaque = raster.format == kZVGfxRasterFormatXRGB;
    uint32_t row_bytes = alpha8 ? raster.width : raster.width * 4;
    if (raster.stride < row_bytes)
        return false;

    // Cairo draws rows that start on 4-byte boundaries only, and never from unpremultiplied
    // words: such rasters are copied whatever the mode asked.
    bool aligned = raster.stride % 4 == 0 && (reinterpret_cast<uintptr_t>(raster.pixels) & 3) == 0;
    // Wrapping must not alter the caller's pixels, so unpremultiplied words force a copy there,
    // while adopting converts them in place. An A8 raster 5 wide with a stride of 5 is copied too,
    // since 5 % 4 is not 0.
    bool copy = mode == kZVGfxRasterModeCopy || !aligned ||
                (mode == kZVGfxRasterModeWrap && raster.format == kZVGfxRasterFormatUnpremultipliedARGB);
    if (copy)
    {
        ZVGfxBitmap bitmap;
        if (!ZVGfxBitmapCreate(raster.width, raster.height, opaque, alpha8, bitmap))
            return false;
        // Flush before touching the pixels directly and mark dirty afterwards: Cairo may otherwise
        // hold pending drawing or stale cached contents.
        cairo_surface_flush(bitmap.surface);
        CopyRows(raster, bitmap);
        cairo_surface_mark_dirty(bitmap.surface);
        // The contents now live in the bitmap, so the adopted block is finished with. It must have
        // come from malloc, here as on the path that keeps it.
        if (mode == kZVGfxRasterModeAdopt)
            free(raster.pixels);
        r_bitmap = bitmap;
        return true;
    }

    uint8_t *pixels = static_cast<uint8_t *>(raster.pixels);
    // The temporary bitmap describes the raster's own block, so the rows are premultiplied onto
    // themselves. It has no surface, and CopyRows does not use one.
    if (mode == kZVGfxRasterModeAdopt && raster.format == kZVGfxRasterFormatUnpremultipliedARGB)
        CopyRows(raster, {nullptr, raster.width, raster.height, raster.stride, pixels, false, false});
    ZVGfxBitmap bitmap;
    if (!BitmapOver(pixels, raster.width, raster.height, raster.stride, opaque, alpha8, bitmap))
        return false;
    // Attaches the block to the surface with free as its destructor, so the pixels go when the
    // last reference does, however many shares were made. If attaching fails, destroying the
    // bitmap leaves the block alone.
    if (mode == kZVGfxRasterModeAdopt &&
        cairo_surface_set_user_data(bitmap.surface, &s_adopted_pixels_key, pixels, free) != CAIRO_STATUS_SUCCESS)
    {
        ZVGfxBitmapDestroy(bitmap);
        return false;
    }
    r_bitmap = bitmap;
    return true;
}

// ---- Patterns -----------------------------------------------------------------------------------

bool ZVGfxPatternCreate(ZVGfxImage *image, float a, float b, float c, float d, float tx, float ty,
                        ZVGfxFilterQuality quality, ZVGfxPattern *&r_pattern)
{
    ZVGfxPattern *pattern;
    if (!ZVMemoryNew(pattern))
        return false;
    // The pattern holds its own reference to the image, given back in ZVGfxPatternRelease.
    pattern->image = ZVGfxImageRetain(image);
    pattern->a = a, pattern->b = b, pattern->c = c, pattern->d = d, pattern->tx = tx, pattern->ty = ty;
    pattern->quality = quality;
    // The count starts at 1 for the caller, who ends it with ZVGfxPatternRelease.
    pattern->references = 1;
    r_pattern = pattern;
    return true;
}

ZVGfxPattern *ZVGfxPatternRetain(ZVGfxPattern *pattern) { return ZVGfxRecordRetain(pattern); }

void ZVGfxPatternRelease(ZVGfxPattern *pattern)
{
    // Only the call that drops the last reference goes on. The image is released before the
    // record, since its pointer is read from there.
    if (!ZVGfxRecordDropReference(pattern))
        return;
    ZVGfxImageRelease(pattern->image);
    ZVMemoryDelete(pattern);
}

cairo_filter_t ZVGfxFilterForQuality(ZVGfxFilterQuality quality)
{
    // Any value other than 0, 1 or 2 selects the best filter.
    switch (quality)
    {
    case 0:
        return CAIRO_FILTER_NEAREST;
    case 1:
        return CAIRO_FILTER_BILINEAR;
    case 2:
        return CAIRO_FILTER_GOOD;
    default:
        return CAIRO_FILTER_BEST;
    }
}

// Returns a new Cairo pattern that the caller must destroy, or null when there is no valid image,
// the transform has no inverse or Cairo fails.
cairo_pattern_t *ZVGfxPatternCreateShader(ZVGfxPattern *pattern)
{
    if (pattern == nullptr || !ZVGfxImageIsValid(pattern->image))
        return nullptr;
    ZVGfxAffineTransform transform = {pattern->a, pattern->b, pattern->c, pattern->d, pattern->tx, pattern->ty};
    // This test has to precede the inversion below, whose status is not looked at.
    if (!ZVGfxTransformIsInvertible(transform))
        return nullptr;
    cairo_pattern_t *shader = cairo_pattern_create_for_surface(pattern->image->bitmap.surface);
    if (cairo_pattern_status(shader) != CAIRO_STATUS_SUCCESS)
    {
        cairo_pattern_destroy(shader);
        return nullptr;
    }
    // Cairo's pattern matrix maps user space into the pattern, the inverse of the pattern's own.
    cairo_matrix_t matrix = ZVGfxTransformToCairoMatrix(transform);
    // A pattern scaled by 2 gets a matrix scaling by 0.5, so user x = 10 samples the image at x =
    // 5.
    cairo_matrix_invert(&matrix);
    cairo_pattern_set_matrix(shader, &matrix);
    // Cairo's default for surface patterns is to draw nothing outside the image; repeating is what
    // makes it tile.
    cairo_pattern_set_extend(shader, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(shader, ZVGfxFilterForQuality(pattern->quality));
    return shader;
}

// ---- Gradients ----------------------------------------------------------------------------------

bool ZVGfxGradientCreate(ZVGfxGradientKind kind, const float *offsets, const uint32_t *colors, uint32_t count,
                         bool mirror, bool wrap, int32_t repeat, float a, float b, float c, float d, float tx,
                         float ty, ZVGfxFilterQuality quality, ZVGfxGradient *&r_gradient)
{
    ZVGfxGradient *gradient;
    if (!ZVMemoryNew(gradient))
        return false;
    // Both element types are 4 bytes wide, hence the shared size. The offsets copy is the last
    // step that can fail, so the error path has only the colours and the record to give back.
    if (!ZVMemoryAllocateCopy(colors, size_t(count) * 4, gradient->colors) ||
        !ZVMemoryAllocateCopy(offsets, size_t(count) * 4, gradient->offsets))
    {
        ZVMemoryDeallocate(gradient->colors);
        ZVMemoryDelete(gradient);
        return false;
    }
    gradient->kind = kind;
    gradient->count = count;
    gradient->mirror = mirror;
    gradient->wrap = wrap;
    gradient->repeat = repeat;
    gradient->a = a, gradient->b = b, gradient->c = c, gradient->d = d, gradient->tx = tx, gradient->ty = ty;
    gradient->quality = quality;
    gradient->references = 1;
    r_gradient = gradient;
    return true;
}

ZVGfxGradient *ZVGfxGradientRetain(ZVGfxGradient *gradient) { return ZVGfxRecordRetain(gradient); }

void ZVGfxGradientRelease(ZVGfxGradient *gradient)
{
    if (!ZVGfxRecordDropReference(gradient))
        return;
    // The record owns both arrays, so they go before it, while their pointers can still be read.
    ZVMemoryDeallocate(gradient->colors);
    ZVMemoryDeallocate(gradient->offsets);
    ZVMemoryDelete(gradient);
}

// ---- Dashes -------------------------------------------------------------------------------------

bool ZVGfxDashesCreate(float phase, const float *lengths, uint32_t count, ZVGfxDashes *&r_dashes)
{
    ZVGfxDashes *dashes;
    if (!ZVMemoryNew(dashes))
        return false;
    // The dashes own this array; ZVGfxDashesRelease frees it with the last reference.
    if (!ZVMemoryAllocateCopy(lengths, size_t(count) * 4, dashes->lengths))
    {
        ZVMemoryDelete(dashes);
        return false;
    }
    dashes->phase = phase;
    dashes->count = count;
    dashes->references = 1;
    r_dashes = dashes;
    return true;
}

ZVGfxDashes *ZVGfxDashesRetain(ZVGfxDashes *dashes) { return ZVGfxRecordRetain(dashes); }

void ZVGfxDashesRelease(ZVGfxDashes *dashes)
{
    if (!ZVGfxRecordDropReference(dashes))
        return;
    ZVMemoryDeallocate(dashes->lengths);
    ZVMemoryDelete(dashes);
}

// ---- Masks --------------------------------------------------------------------------------------

namespace
{
// Stores the pixel pointer without copying. owns decides only whether ZVGfxMaskDestroy frees it,
// so after a failure the block remains with the caller in either case.
bool MaskMake(const ZVGfxMaskDescription &description, bool owns, ZVGfxMask *&r_mask)
{
    if (description.format < kZVGfxMaskFormat1Bit || description.format > kZVGfxMaskFormat32Bit ||
        description.width < 0 || description.height < 0 || description.width > 32767 || description.height > 32767)
        return false;
    ZVGfxMask *mask;
    if (!ZVMemoryNew(mask))
        return false;
    uint32_t width = uint32_t(description.width);
    mask->pixels = description.pixels;
    mask->left = description.x;
    mask->top = description.y;
    // Right and bottom are exclusive: x 10 with width 5 gives left 10 and right 15.
    mask->right = description.x + description.width;
    mask->bottom = description.y + description.height;
    mask->format = description.format;
    // Rows are packed with no padding beyond whole bytes, and the source must be laid out the same
    // way. A width of 9 gives (9 + 7) / 8 = 2 bytes at 1 bit, 9 at 8 bits and 36 at 32 bits.
    mask->row_bytes = description.format == kZVGfxMaskFormat1Bit   ? (width + 7) / 8
                      : description.format == kZVGfxMaskFormat8Bit ? width
                                                                   : width * 4;
    mask->owns_pixels = owns;
    r_mask = mask;
    return true;
}
} // namespace

// The mask borrows the pixels, which must stay valid until it is destroyed.
bool ZVGfxMaskCreate(const ZVGfxMaskDescription &description, ZVGfxMask *&r_mask)
{
    return MaskMake(description, false, r_mask);
}

// The pixels must come from malloc, because ZVGfxMaskDestroy hands them to free.
bool ZVGfxMaskCreateAndAdopt(const ZVGfxMaskDescription &description, ZVGfxMask *&r_mask)
{
    return MaskMake(description, true, r_mask);
}

// Masks are not reference counted: this ends the mask for everyone holding the pointer.
void ZVGfxMaskDestroy(ZVGfxMask *mask)
{
    if (mask == nullptr)
        return;
    if (mask->owns_pixels)
        free(mask->pixels);
    ZVMemoryDelete(mask);
}

// ---- Blend modes --------------------------------------------------------------------------------

namespace
{
// One entry per mode, indexed by the mode's number, with the table holding one reference to each.
// The entries' counts are atomic but this pointer is plain, so setting up and tearing down must
// not overlap lookups.
ZVGfxXfermode **s_blend_modes = nullptr;

// What each blend mode composites with: a Cairo operator, the engine's own pixel function
// (legacy), or nothing (drawn as source-over).
struct BlendModeRow
{
    enum Kind : uint8_t
    {
        kNone,
        kCairo,
        kLegacy
    } kind;
    // Meaningful for kCairo rows; the others carry OVER as a filler.
    cairo_operator_t op;
};

// A row's position is its mode number, so rows cannot be reordered or inserted freely. Below 28,
// mode 11 is the one with no entry and mode 13 the one served by a pixel function.
const BlendModeRow kBlendModes[kZVGfxBlendModeCount] = {
    {BlendModeRow::kCairo, CAIRO_OPERATOR_CLEAR},     {BlendModeRow::kCairo, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kCairo, CAIRO_OPERATOR_OVER},      {BlendModeRow::kCairo, CAIRO_OPERATOR_IN},
    {BlendModeRow::kCairo, CAIRO_OPERATOR_OUT},       {BlendModeRow::kCairo, CAIRO_OPERATOR_ATOP},
    {BlendModeRow::kCairo, CAIRO_OPERATOR_DEST_OVER}, {BlendModeRow::kCairo, CAIRO_OPERATOR_DEST_IN},
    {BlendModeRow::kCairo, CAIRO_OPERATOR_DEST_OUT},  {BlendModeRow::kCairo, CAIRO_OPERATOR_DEST_ATOP},
    {BlendModeRow::kCairo, CAIRO_OPERATOR_XOR},       {BlendModeRow::kNone, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kCairo, CAIRO_OPERATOR_ADD},       {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kCairo, CAIRO_OPERATOR_SCREEN},    {BlendModeRow::kCairo, CAIRO_OPERATOR_OVERLAY},
    {BlendModeRow::kCairo, CAIRO_OPERATOR_DARKEN},    {BlendModeRow::kCairo, CAIRO_OPERATOR_LIGHTEN},
    {BlendModeRow::kCairo, CAIRO_OPERATOR_COLOR_DODGE}, {BlendModeRow::kCairo, CAIRO_OPERATOR_COLOR_BURN},
    {BlendModeRow::kCairo, CAIRO_OPERATOR_SOFT_LIGHT},  {BlendModeRow::kCairo, CAIRO_OPERATOR_HARD_LIGHT},
    {BlendModeRow::kCairo, CAIRO_OPERATOR_DIFFERENCE},  {BlendModeRow::kCairo, CAIRO_OPERATOR_EXCLUSION},
    {BlendModeRow::kCairo, CAIRO_OPERATOR_HSL_HUE},   {BlendModeRow::kCairo, CAIRO_OPERATOR_HSL_SATURATION},
    {BlendModeRow::kCairo, CAIRO_OPERATOR_HSL_COLOR}, {BlendModeRow::kCairo, CAIRO_OPERATOR_HSL_LUMINOSITY},
    // 28-53: the older inks, all composited by the engine's own pixel functions.
    {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER}, {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER}, {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER}, {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER}, {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER}, {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER}, {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER}, {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER}, {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER}, {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER}, {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER}, {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER}, {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
    {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER}, {BlendModeRow::kLegacy, CAIRO_OPERATOR_OVER},
};

// The pixel function (by its index in the engine's blend table) of every mode a legacy object
// may serve; source-over for the rest.
int32_t ProcedureIndexOf(ZVGfxBlendMode mode)
{
    // Not a plain run: modes 1, 2 and 11 share source-over at 27, and modes 20 and 21 map to 45
    // and 44, in swapped order.
    static const int8_t kPorterDuffAndSeparable[24] = {24, 27, 27, 29, 31, 33, 28, 30, 32, 34, 35, 27,
                                                       36, 37, 38, 39, 40, 41, 42, 43, 45, 44, 46, 47};
    if (mode >= 0 && mode < 24)
        return kPorterDuffAndSeparable[mode];
    // These modes occupy the start of the engine's table: 28 gives 0 and 51 gives 23.
    if (mode >= 28 && mode <= 51)
        return mode - 28;
    // The subtraction stops short of 52 because it would give 24, which mode 0 uses; the last two
    // modes take 25 and 26.
    if (mode == 52)
        return 25;
    if (mode == 53)
        return 26;
    return 27;
}

void BlendModeTableFinalize()
{
    if (s_blend_modes == nullptr)
        return;
    // Gives up only the table's references. An entry a caller still holds lives until that caller
    // releases it. Empty slots are passed as null, which the release accepts.
    for (int32_t i = 0; i < kZVGfxBlendModeCount; i++)
        ZVGfxXfermodeRelease(s_blend_modes[i]);
    ZVMemoryDeleteArray(s_blend_modes);
    s_blend_modes = nullptr;
}

// An entry that cannot be made stays empty: drawing with its mode is then source-over.
void BlendModeTableInitialize()
{
    // Clears any earlier table first, so initializing twice does not leak it.
    BlendModeTableFinalize();
    if (!ZVMemoryNewArray(kZVGfxBlendModeCount, s_blend_modes))
        return;
    for (int32_t mode = 0; mode < kZVGfxBlendModeCount; mode++)
    {
        const BlendModeRow &row = kBlendModes[mode];
        ZVGfxXfermode *entry;
        // Skipped slots are not written, so this relies on the new array starting out with null
        // pointers.
        if (row.kind == BlendModeRow::kNone || !ZVMemoryNew(entry))
            continue;
        entry->references = 1;
        entry->legacy = row.kind == BlendModeRow::kLegacy;
        entry->op = row.op;
        // Recorded for Cairo-drawn modes as well: mode 14 composites with SCREEN and still carries
        // index 38.
        entry->procedure = ProcedureIndexOf(mode);
        s_blend_modes[mode] = entry;
    }
}
} // namespace

// Needs no table, so it answers before the layer starts, and gives 27 for modes out of range.
int32_t ZVGfxLegacyBlendModeGetProcedureIndex(ZVGfxBlendMode mode) { return ProcedureIndexOf(mode); }

// The caller receives a reference of its own and must pass it to ZVGfxXfermodeRelease. Null means
// the mode is to be drawn as source-over.
ZVGfxXfermode *ZVGfxBlendModeGetXfermode(ZVGfxBlendMode mode)
{
    if (s_blend_modes == nullptr || mode < 0 || mode >= kZVGfxBlendModeCount || s_blend_modes[mode] == nullptr)
        return nullptr;
    ZVGfxXfermode *entry = s_blend_modes[mode];
    // Relaxed order is enough for an increment, since the table's own reference already keeps the
    // entry alive.
    __atomic_add_fetch(&entry->references, 1, __ATOMIC_RELAXED);
    return entry;
}

void ZVGfxXfermodeRelease(ZVGfxXfermode *xfermode)
{
    // Acquire-release order makes the other holders' earlier writes visible to the thread that
    // drops the count to 0 and deletes.
    if (xfermode != nullptr && __atomic_sub_fetch(&xfermode->references, 1, __ATOMIC_ACQ_REL) == 0)
        ZVMemoryDelete(xfermode);
}

// ---- The layer's lifetime -----------------------------------------------------------------------

bool ZVGfxLayerInitialize()
{
    // The result reports only whether text started. A blend table that could not be built is not
    // an error here, as its modes fall back to source-over.
    BlendModeTableInitialize();
    return ZVGfxTextInitialize();
}

void ZVGfxLayerFinalize()
{
    // Tears down in the reverse order of ZVGfxLayerInitialize.
    ZVGfxTextFinalize();
    BlendModeTableFinalize();
}
