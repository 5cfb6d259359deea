// The Cairo drawing of the printer interface's records, moved here from the PDF printer library
// so that the system printer draws its pages the same way.
#include "platform/cairo_drawing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Turns the printer interface's records into Cairo state or new image surfaces; nothing here
// fills, strokes or paints. A caller sets the clip and a source, builds a path, sets the stroke
// and then issues the drawing call itself. Pattern paints and uncompressed images share one pixel
// copier, and pattern and gradient paints share one helper that places them with the record's
// transform. The two functions that return a surface hand over a reference the caller must
// destroy, while the paint code releases its own. Failure comes back as null or false.
cairo_matrix_t ZVCairoMatrix(const ZVCustomPrinterTransform &t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.xx, t.yx, t.xy, t.yy, t.x0, t.y0);
    return m;
}

// Cairo clips with the current path and then clears it, so call this before building a path:
// segments already there would join the clip. An inverted rectangle, say left 10 and right 4, gets
// width 0 and leaves an empty clip instead of one that extends leftwards.
void ZVCairoClip(cairo_t *cr, const ZVCustomPrinterRectangle &clip)
{
    cairo_rectangle(cr, clip.left, clip.top, std::max(0.0, clip.right - clip.left),
                    std::max(0.0, clip.bottom - clip.top));
    cairo_clip(cr);
}

cairo_surface_t *ZVCairoPixelSurface(const void *pixels, int32_t width, int32_t height, size_t byte_count, bool opaque,
                                     bool premultiply)
{
    // Signs are checked before the casts, since a negative size would turn into a huge one. The
    // product is taken in size_t so that a large picture does not overflow 32 bits.
    if (pixels == nullptr || width <= 0 || height <= 0 || byte_count < size_t(width) * 4 * size_t(height))
        return nullptr;
    cairo_surface_t *surface =
        cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through an error surface, not a null pointer, so the status has to be
    // asked.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Cairo requires a flush before its pixels are touched directly and a dirty mark afterwards;
    // without the pair it may go on using stale contents.
    cairo_surface_flush(surface);
    uint8_t *target = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Rows may carry padding, and their length is derived from the total. For 3 by 2 pixels in 32
    // bytes each source row is 16 bytes, of which 12 are read. The target steps by Cairo's own
    // stride, which may differ.
    size_t source_stride = byte_count / size_t(height);
    for (int32_t y = 0; y < height; y++)
    {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(pixels) +
                                                                 size_t(y) * source_stride);
        uint32_t *out = reinterpret_cast<uint32_t *>(target + size_t(y) * stride);
        for (int32_t x = 0; x < width; x++)
        {
            uint32_t pixel = row[x];
            if (premultiply)
            {
                uint32_t a = pixel >> 24;
                // ARGB32 needs colour already multiplied by alpha. 0x80FF4000 has alpha 128, so
                // red 255 becomes 128 and green 64 becomes 32, giving 0x80802000.
                uint32_t r = ((pixel >> 16) & 0xFF) * a / 255, g = ((pixel >> 8) & 0xFF) * a / 255,
                         b = (pixel & 0xFF) * a / 255;
                pixel = a << 24 | r << 16 | g << 8 | b;
            }
            out[x] = pixel;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

namespace
{
// Takes the pattern over as the source, in paint space; false (the pattern freed) when the
// transform cannot be inverted.
bool SetPatternSource(cairo_t *cr, cairo_pattern_t *pattern, const ZVCustomPrinterTransform &transform)
{
    // A Cairo pattern matrix maps user space to pattern space, the opposite direction of the
    // record's transform, hence the inversion.
    cairo_matrix_t m = ZVCairoMatrix(transform);
    bool inverted = cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS;
    if (inverted)
    {
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(cr, pattern);
    }
    // The context holds its own reference once the source is set, so this one is released on both
    // outcomes.
    cairo_pattern_destroy(pattern);
    return inverted;
}
} // namespace

// Every false return comes before the source is changed, so the context then still has its
// previous source and the caller should not draw with it.
bool ZVCairoSetPaint(cairo_t *cr, const ZVCustomPrinterPaint &paint)
{
    switch (paint.type)
    {
    case kZVCustomPrinterPaintSolid:
        cairo_set_source_rgb(cr, paint.red, paint.green, paint.blue);
        return true;
    case kZVCustomPrinterPaintPattern:
    {
        cairo_surface_t *surface =
            ZVCairoPixelSurface(paint.pixels, paint.width, paint.height, paint.byte_count,
                         paint.format == kZVCustomPrinterPixelsOpaque,
                         paint.format == kZVCustomPrinterPixelsUnpremultiplied);
        if (surface == nullptr)
            return false;
        cairo_pattern_t *pattern = cairo_pattern_create_for_surface(surface);
        // The pattern keeps the surface alive from here on.
        cairo_surface_destroy(surface);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        return SetPatternSource(cr, pattern, paint.transform);
    }
    case kZVCustomPrinterPaintGradient:
    {
        if (paint.stop_count <= 0 || paint.stops == nullptr)
            return false;
        cairo_pattern_t *pattern;
        // Gradients are built on the unit line or the unit circle; the paint's transform gives
        // them their real place and size.
        if (paint.kind == kZVCustomPrinterGradientLinear)
            pattern = cairo_pattern_create_linear(0, 0, 1, 0);
        else if (paint.kind == kZVCustomPrinterGradientRadial)
            pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        else
            return false;
        // The ramp repeated over the unit length.
        int32_t repeat = std::max<int32_t>(1, paint.repeat);
        // Each copy takes 1/repeat of the length. With red at 0, blue at 1, two repeats and
        // mirror, the stops are red at 0, blue at 0.5, blue at 0.5 and red at 1. Odd copies read
        // the stops from the back, so that ascending input offsets stay ascending.
        for (int32_t r = 0; r < repeat; r++)
            for (int32_t i = 0; i < paint.stop_count; i++)
            {
                const ZVCustomPrinterGradientStop &stop = paint.stops[i];
                bool reversed = paint.mirror && (r % 2) == 1;
                double offset = reversed ? 1.0 - paint.stops[paint.stop_count - 1 - i].offset : stop.offset;
                const ZVCustomPrinterGradientStop &colour = reversed ? paint.stops[paint.stop_count - 1 - i] : stop;
                cairo_pattern_add_color_stop_rgba(pattern, (r + offset) / repeat, colour.red, colour.green,
                                                  colour.blue, colour.alpha);
            }
        cairo_pattern_set_extend(pattern, paint.wrap ? (paint.mirror ? CAIRO_EXTEND_REFLECT : CAIRO_EXTEND_REPEAT)
                                                     : CAIRO_EXTEND_PAD);
        return SetPatternSource(cr, pattern, paint.transform);
    }
    default:
        return false;
    }
}

// Each command consumes its own number of doubles from the points, so the two arrays must agree. A
// false return leaves the segments built so far in the context.
bool ZVCairoAppendPath(cairo_t *cr, const ZVCustomPrinterPath &path)
{
    cairo_new_path(cr);
    const double *p = path.points;
    for (int32_t i = 0; i < path.command_count; i++)
    {
        switch (path.commands[i])
        {
        case kZVCustomPrinterPathEnd:
            return true;
        case kZVCustomPrinterPathClose:
            cairo_close_path(cr);
            break;
        case kZVCustomPrinterPathMoveTo:
            cairo_move_to(cr, p[0], p[1]);
            p += 2;
            break;
        case kZVCustomPrinterPathLineTo:
            cairo_line_to(cr, p[0], p[1]);
            p += 2;
            break;
        case kZVCustomPrinterPathCubicTo:
            cairo_curve_to(cr, p[0], p[1], p[2], p[3], p[4], p[5]);
            p += 6;
            break;
        case kZVCustomPrinterPathQuadraticTo:
        {
            double x0, y0;
            // A curve without a current point starts at its own control point.
            if (cairo_has_current_point(cr))
                cairo_get_current_point(cr, &x0, &y0);
            else
                x0 = p[0], y0 = p[1];
            // Cairo has only cubic curves; each cubic control point lies two thirds of the way
            // from an end to the quadratic one. From (0,0) through (3,3) to (6,0) they are (2,2)
            // and (4,2).
            cairo_curve_to(cr, x0 + 2.0 / 3.0 * (p[0] - x0), y0 + 2.0 / 3.0 * (p[1] - y0),
                           p[2] + 2.0 / 3.0 * (p[0] - p[2]), p[3] + 2.0 / 3.0 * (p[1] - p[3]), p[2], p[3]);
            p += 4;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

void ZVCairoSetStroke(cairo_t *cr, const ZVCustomPrinterStroke &stroke)
{
    // The record's cap and join numbers index these tables, so the order is part of the interface.
    // Numbers outside 0 to 2 are clamped to the nearest entry.
    static const cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    static const cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_MITER};
    cairo_set_line_width(cr, stroke.width);
    cairo_set_line_cap(cr, kCaps[std::clamp(stroke.cap, 0, 2)]);
    cairo_set_line_join(cr, kJoins[std::clamp(stroke.join, 0, 2)]);
    cairo_set_miter_limit(cr, stroke.miter_limit);
    if (stroke.dash_count > 0 && stroke.dashes != nullptr)
        cairo_set_dash(cr, stroke.dashes, stroke.dash_count, stroke.dash_phase);
}

cairo_surface_t *ZVCairoImageSurface(const ZVCustomPrinterImage &image)
{
    if (image.width <= 0 || image.height <= 0 || image.data == nullptr || image.byte_count <= 0)
        return nullptr;
    cairo_surface_t *surface = nullptr;
    if (image.type == kZVCustomPrinterImageJPEG)
    {
        // The compressed bytes go into the document as they are.
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
        void *bytes = malloc(size_t(image.byte_count));
        if (bytes == nullptr)
        {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        memcpy(bytes, image.data, size_t(image.byte_count));
        // From here the surface owns the copy and calls free on it when it lets go. The surface's
        // pixels stay blank: the picture exists only as the attached JPEG bytes.
        cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, static_cast<unsigned char *>(bytes),
                                    (unsigned long)image.byte_count, free, bytes);
    }
    else if (image.type >= kZVCustomPrinterImageOpaque && image.type <= kZVCustomPrinterImageMasked)
        surface = ZVCairoPixelSurface(image.data, image.width, image.height, size_t(image.byte_count),
                               image.type == kZVCustomPrinterImageOpaque, false);
    // The pixel branch has checked its surface already; the JPEG branch relies on this check.
    if (surface != nullptr && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        surface = nullptr;
    }
    return surface;
}
