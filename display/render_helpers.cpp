// The display's drawing helpers over Cairo image surfaces. The offscreen renderer draws twice,
// over black and over white, because a painter of native widget looks need not leave alpha that
// a caller can trust; the difference of the two renderings is the coverage. Metafiles are read
// record by record with every size checked against what remains, and the records that draw
// shapes are played onto Cairo; the rest is skipped.
#include "display/render_helpers.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "graphics/image_bitmap.h"

namespace
{
// Reads are assembled byte by byte, low byte first, so a record may start at an odd address and
// the result doesn't depend on the host's byte order. None of the four readers checks a length;
// the caller must have done so.
uint16_t U16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
int16_t I16(const uint8_t *p) { return int16_t(U16(p)); }
uint32_t U32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t I32(const uint8_t *p) { return int32_t(U32(p)); }

void Put16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Writes the low half first: 0x11223344 is appended as 44 33 22 11.
void Put32(std::vector<uint8_t> &out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Cairo reports failure through an error surface rather than a null pointer, so the status is
// turned into nullptr here and callers only need a null test.
cairo_surface_t *Surface(uint32_t width, uint32_t height)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

// Covers the whole surface with an opaque grey level before the painter runs, so what shows
// through afterwards depends on the painter's coverage. Errors in a Cairo context are sticky, so
// one status check after the painter catches an earlier failure too.
bool Render(cairo_surface_t *surface, double shade, ZVOffscreenPainter painter, void *context)
{
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, shade, shade, shade);
    cairo_paint(cr);
    painter(cr, context);
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // Pixels are read directly through the data pointer later, so pending drawing has to reach
    // memory first.
    cairo_surface_flush(surface);
    return ok;
}
} // namespace

// The painter runs twice with the same context and must draw the same thing both times, since each
// difference between the two surfaces is read as transparency. On failure r_bitmap is null.
bool ZVRenderOffscreenWithAlpha(uint32_t width, uint32_t height, ZVOffscreenPainter painter, void *context,
                                ZVImageBitmap *&r_bitmap)
{
    r_bitmap = nullptr;
    if (width == 0 || height == 0 || width > 32767 || height > 32767)
        return false;
    cairo_surface_t *black = Surface(width, height), *white = Surface(width, height);
    ZVImageBitmap *bitmap = nullptr;
    // The order matters: the bitmap is created last, so a failed surface or rendering leaves no
    // bitmap to release.
    bool ok = black != nullptr && white != nullptr && Render(black, 0, painter, context) &&
              Render(white, 1, painter, context) && ZVImageBitmapCreate(width, height, bitmap);
    if (ok)
    {
        const uint8_t *b_rows = cairo_image_surface_get_data(black), *w_rows = cairo_image_surface_get_data(white);
        // One stride serves both surfaces because they share width and format.
        int stride = cairo_image_surface_get_stride(black);
        bool differs = false, partial = false;
        for (uint32_t y = 0; y < height; y++)
        {
            const uint32_t *b = reinterpret_cast<const uint32_t *>(b_rows + size_t(y) * stride);
            const uint32_t *w = reinterpret_cast<const uint32_t *>(w_rows + size_t(y) * stride);
            uint32_t *out = reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(bitmap->pixels) + size_t(y) * bitmap->stride);
            for (uint32_t x = 0; x < width; x++)
            {
                uint32_t over_black = b[x], over_white = w[x];
                // Red alone gives the alpha, modulo 256. Opaque: equal values give -1, which is
                // 255. Untouched: 0 - 255 - 1 is -256, which is 0. Red 100 at alpha 128 reads 100
                // over black and 227 over white: 100 - 227 - 1 is -128, which is 128.
                uint32_t alpha = uint8_t(((over_black >> 16) & 0xFF) - ((over_white >> 16) & 0xFF) - 1);
                // An opaque pixel looks the same over both backgrounds, so a single differing
                // pixel marks the image as transparent. ZVImageToWindowShape relies on this flag
                // and the next one.
                differs |= (over_black & 0xFFFFFF) != (over_white & 0xFFFFFF);
                partial |= alpha != 0 && alpha != 255;
                uint32_t colour = over_black & 0xFFFFFF;
                // The colour over black is the premultiplied colour; it never exceeds the alpha.
                uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, bl = colour & 0xFF;
                // Clamping keeps the premultiplied rule, colour not above alpha, even when the two
                // renderings disagree slightly.
                r = r > alpha ? alpha : r, g = g > alpha ? alpha : g, bl = bl > alpha ? alpha : bl;
                out[x] = alpha << 24 | r << 16 | g << 8 | bl;
            }
        }
        bitmap->has_transparency = differs;
        bitmap->has_partial_alpha = partial;
        r_bitmap = bitmap;
    }
    // Either pointer may be null here; cairo_surface_destroy ignores null.
    cairo_surface_destroy(black);
    cairo_surface_destroy(white);
    return ok;
}

// ---- Metafiles --------------------------------------------------------------------------------------

namespace
{
// The drawing state of a playback: pen, brush, the window and viewport mapping.
struct Playback
{
    cairo_t *cr;
    // Optional second context that receives the same shapes in plain white, so it records where
    // something was drawn. Null means no mask.
    cairo_t *mask;
    double pen[3] = {0, 0, 0};
    double pen_width = 1;
    bool pen_null = false;
    double brush[3] = {1, 1, 1};
    bool brush_null = false;
    // Window width and height must never be zero, because MapX and MapY divide by them. Negative
    // values are allowed and mirror the axis.
    double window_x = 0, window_y = 0, window_w = 1, window_h = 1;
    ZVRectangle rect;
    // Current position in window coordinates, set by the move record and advanced by the line
    // record of enhanced metafiles.
    double cur_x = 0, cur_y = 0;
    // Objects made by the records: a pen or brush with its colour.
    struct Object
    {
        int kind; // 0 none, 1 pen, 2 brush
        double rgb[3];
        bool null;
        double width;
    };
    // Indexed by the object number in the records. Slots skipped over hold kind 0, which Select
    // ignores.
    std::vector<Object> objects;
};

// Maps window coordinates to the target rectangle. With the rectangle at 10 and 200 wide, and a
// window from 0 that is 100 wide, x = 50 lands at 10 + 50 * 200 / 100 = 110.
double MapX(const Playback &p, double x) { return p.rect.x + (x - p.window_x) * p.rect.width / p.window_w; }
double MapY(const Playback &p, double y) { return p.rect.y + (y - p.window_y) * p.rect.height / p.window_h; }

// Red sits in the low byte, so 0x000000FF is pure red and 0x00FF0000 is pure blue.
void Rgb(uint32_t colorref, double out[3])
{
    out[0] = (colorref & 0xFF) / 255.0;
    out[1] = ((colorref >> 8) & 0xFF) / 255.0;
    out[2] = ((colorref >> 16) & 0xFF) / 255.0;
}

// Fills with the brush and strokes with the pen the path set on both contexts.
void FinishShape(Playback &p, bool fill)
{
    for (cairo_t *cr : {p.cr, p.mask})
    {
        if (cr == nullptr)
            continue;
        bool white = cr == p.mask;
        if (fill && !p.brush_null)
        {
            if (white)
                cairo_set_source_rgb(cr, 1, 1, 1);
            else
                cairo_set_source_rgb(cr, p.brush[0], p.brush[1], p.brush[2]);
            cairo_fill_preserve(cr);
        }
        if (!p.pen_null)
        {
            if (white)
                cairo_set_source_rgb(cr, 1, 1, 1);
            else
                cairo_set_source_rgb(cr, p.pen[0], p.pen[1], p.pen[2]);
            double scale = p.rect.width / p.window_w;
            // The pen width is scaled by the horizontal factor only. The absolute value is needed
            // for mirrored windows: width 10 in a window of -100 mapped to 200 gives 20. Thin pens
            // stay at least one unit wide.
            cairo_set_line_width(cr, std::max(1.0, p.pen_width * std::fabs(scale)));
            cairo_stroke_preserve(cr);
        }
        cairo_new_path(cr);
    }
}

void PathRect(Playback &p, double l, double t, double r, double b, bool ellipse)
{
    for (cairo_t *cr : {p.cr, p.mask})
    {
        if (cr == nullptr)
            continue;
        double x0 = MapX(p, l), y0 = MapY(p, t), x1 = MapX(p, r), y1 = MapY(p, b);
        if (!ellipse)
            cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        else if (x1 != x0 && y1 != y0)
        {
            cairo_save(cr);
            cairo_translate(cr, (x0 + x1) / 2, (y0 + y1) / 2);
            cairo_scale(cr, (x1 - x0) / 2, (y1 - y0) / 2);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            // The unit circle is already in the path in transformed form. Restoring now keeps the
            // later stroke evenly thick instead of stretched with the ellipse.
            cairo_restore(cr);
        }
    }
}

// Takes x and y alternating, in window coordinates. Fewer than two points add nothing, and the
// FinishShape that follows then has an empty path to draw.
void PathPoints(Playback &p, const std::vector<double> &points, bool closed)
{
    for (cairo_t *cr : {p.cr, p.mask})
    {
        if (cr == nullptr || points.size() < 4)
            continue;
        cairo_move_to(cr, MapX(p, points[0]), MapY(p, points[1]));
        for (size_t i = 2; i + 1 < points.size(); i += 2)
            cairo_line_to(cr, MapX(p, points[i]), MapY(p, points[i + 1]));
        if (closed)
            cairo_close_path(cr);
    }
}

// Copies the object's values into the playback state, so storing another object under the same
// index has no effect on drawing until it is selected again. Unknown stock numbers and indexes
// outside the table leave the state unchanged.
void Select(Playback &p, uint32_t index)
{
    // Stock objects: white brush 0x80000000, null brush 0x80000005, black pen 0x80000007, null pen
    // 0x80000008.
    if (index & 0x80000000u)
    {
        switch (index & 0x7FFFFFFF)
        {
        case 0: p.brush_null = false, p.brush[0] = p.brush[1] = p.brush[2] = 1; break;
        case 4: p.brush_null = false, p.brush[0] = p.brush[1] = p.brush[2] = 0; break;
        case 5: p.brush_null = true; break;
        case 6: p.pen_null = false, p.pen[0] = p.pen[1] = p.pen[2] = 1; break;
        case 7: p.pen_null = false, p.pen[0] = p.pen[1] = p.pen[2] = 0; break;
        case 8: p.pen_null = true; break;
        default: break;
        }
        return;
    }
    if (index >= p.objects.size())
        return;
    const Playback::Object &o = p.objects[index];
    if (o.kind == 1)
    {
        memcpy(p.pen, o.rgb, sizeof p.pen);
        p.pen_null = o.null;
        p.pen_width = o.width;
    }
    else if (o.kind == 2)
    {
        memcpy(p.brush, o.rgb, sizeof p.brush);
        p.brush_null = o.null;
    }
}

void Store(Playback &p, uint32_t index, const Playback::Object &object)
{
    // Object tables of real files are small; a huge index is refused rather than allocated.
    if (index > 4096)
        return;
    // The table grows to reach the index. Storing at 3 in an empty table makes slots 0 to 2 empty
    // objects of kind 0.
    if (index >= p.objects.size())
        p.objects.resize(index + 1, Playback::Object{0, {0, 0, 0}, false, 1});
    p.objects[index] = object;
}

// Walks the records from the start of the data, the header being the first kind it needs. Returns
// true only if a header was seen and no record was malformed; shapes drawn before a bad record
// stay drawn.
bool PlayEnhanced(Playback &p, const uint8_t *data, uint32_t size)
{
    uint32_t at = 0;
    bool header = false;
    while (size - at >= 8)
    {
        uint32_t type = U32(data + at), length = U32(data + at + 4);
        // A length of at least 8 guarantees progress, and one within the remaining bytes keeps at
        // from passing size, so the unsigned subtraction in the loop condition can't wrap.
        if (length < 8 || length > size - at || (length & 3) != 0)
            return false;
        const uint8_t *r = data + at + 8;
        uint32_t n = length - 8;
        switch (type)
        {
        case 1: // header: the bounds in device units give the default window
            if (n < 16)
                return false;
            header = true;
            p.window_x = I32(r), p.window_y = I32(r + 4);
            // The lower limit of 1 keeps empty or reversed bounds from producing a zero divisor
            // for MapX and MapY.
            p.window_w = std::max(1, I32(r + 8) - I32(r)), p.window_h = std::max(1, I32(r + 12) - I32(r + 4));
            break;
        case 9: // window extent
            // An extent with a zero side is ignored and the earlier window stays in force; a
            // negative one is accepted.
            if (n >= 8 && I32(r) != 0 && I32(r + 4) != 0)
                p.window_w = I32(r), p.window_h = I32(r + 4);
            break;
        case 10: // window origin
            if (n >= 8)
                p.window_x = I32(r), p.window_y = I32(r + 4);
            break;
        case 14: // end of file
            return header;
        case 27: // move to
            if (n >= 8)
                p.cur_x = I32(r), p.cur_y = I32(r + 4);
            break;
        case 54: // line to
            if (n >= 8)
            {
                // The line becomes an open path of two points. It is stroked without the brush,
                // and only then does its end become the current position for the next line.
                PathPoints(p, {p.cur_x, p.cur_y, double(I32(r)), double(I32(r + 4))}, false);
                FinishShape(p, false);
                p.cur_x = I32(r), p.cur_y = I32(r + 4);
            }
            break;
        case 37: // select object
            if (n >= 4)
                Select(p, U32(r));
            break;
        case 38: // create pen: index, style, width (x, y), colour
            if (n >= 20)
            {
                // Style 5 in the low four bits is the null pen, which draws no outline. Only the x
                // part of the width is used, and 0 is raised to 1.
                Playback::Object pen = {1, {0, 0, 0}, (U32(r + 4) & 0xF) == 5, double(std::max(1, I32(r + 8)))};
                Rgb(U32(r + 16), pen.rgb);
                Store(p, U32(r), pen);
            }
            break;
        case 39: // create brush: index, style, colour, hatch
            if (n >= 16)
            {
                // Style 1 is the null brush. Other styles are stored as a solid colour, and the
                // hatch is not read.
                Playback::Object brush = {2, {0, 0, 0}, U32(r + 4) == 1, 1};
                Rgb(U32(r + 8), brush.rgb);
                Store(p, U32(r), brush);
            }
            break;
        case 42: // ellipse
        case 43: // rectangle
            if (n >= 16)
            {
                PathRect(p, I32(r), I32(r + 4), I32(r + 8), I32(r + 12), type == 42);
                FinishShape(p, true);
            }
            break;
        case 3: // polygon, 32-bit points after the bounds
        case 4: // polyline
        case 86: // polygon, 16-bit points
        case 87: // polyline, 16-bit points
        {
            if (n < 20)
                break;
            uint32_t count = U32(r + 16);
            bool wide = type == 3 || type == 4;
            uint32_t point_size = wide ? 8 : 4;
            // Dividing the available bytes avoids an overflow that multiplying the count could
            // cause. With n = 36 and 32-bit points, (36 - 20) / 8 allows 2 points; a count of 3
            // rejects the file.
            if (count > (n - 20) / point_size)
                return false;
            std::vector<double> points;
            for (uint32_t i = 0; i < count; i++)
            {
                const uint8_t *q = r + 20 + i * point_size;
                points.push_back(wide ? I32(q) : I16(q));
                points.push_back(wide ? I32(q + 4) : I16(q + 2));
            }
            bool polygon = type == 3 || type == 86;
            PathPoints(p, points, polygon);
            FinishShape(p, polygon);
            break;
        }
        default:
            break;
        }
        at += length;
    }
    // Reached when fewer than 8 bytes remain without an end record; that still counts as success
    // if the header was there.
    return header;
}

// A Windows metafile after its placeable header: records of 16-bit words.
bool PlayWindows(Playback &p, const uint8_t *data, uint32_t size)
{
    if (size < 18)
        return false;
    uint32_t header_words = U16(data + 2);
    if (header_words < 9 || header_words * 2u > size)
        return false;
    uint32_t at = header_words * 2u;
    uint32_t next_object = 0;
    while (size - at >= 6)
    {
        uint32_t words = U32(data + at);
        uint16_t function = U16(data + at + 4);
        // A record has at least 3 words: two for its size and one for its function. Comparing
        // words with half the remaining bytes comes before any doubling, so words * 2 can't
        // overflow below.
        if (words < 3 || words > (size - at) / 2)
            return false;
        const uint8_t *r = data + at + 6;
        uint32_t n = words * 2 - 6;
        switch (function)
        {
        case 0x0000: // end
            return true;
        case 0x020B: // window origin (y, x)
            if (n >= 4)
                p.window_y = I16(r), p.window_x = I16(r + 2);
            break;
        case 0x020C: // window extent (y, x)
            if (n >= 4 && I16(r) != 0 && I16(r + 2) != 0)
                p.window_h = I16(r), p.window_w = I16(r + 2);
            break;
        case 0x02FA: // create pen: style, width (x, y), colour
            if (n >= 10)
            {
                Playback::Object pen = {1, {0, 0, 0}, (U16(r) & 0xF) == 5, double(std::max<int16_t>(1, I16(r + 2)))};
                Rgb(U32(r + 6), pen.rgb);
                Store(p, next_object++, pen);
            }
            break;
        case 0x02FC: // create brush: style, colour, hatch
            if (n >= 8)
            {
                Playback::Object brush = {2, {0, 0, 0}, U16(r) == 1, 1};
                Rgb(U32(r + 2), brush.rgb);
                Store(p, next_object++, brush);
            }
            break;
        case 0x012D: // select object
            if (n >= 2)
                Select(p, U16(r));
            break;
        case 0x041B: // rectangle (bottom, right, top, left)
        case 0x0418: // ellipse
            if (n >= 8)
            {
                // The parameters are stored in reverse, so they are picked from the end to give
                // left, top, right, bottom.
                PathRect(p, I16(r + 6), I16(r + 4), I16(r + 2), I16(r), function == 0x0418);
                FinishShape(p, true);
            }
            break;
        case 0x0324: // polygon
        case 0x0325: // polyline
        {
            if (n < 2)
                break;
            uint32_t count = U16(r);
            // Each point takes 4 bytes after the 2-byte count: n = 14 allows (14 - 2) / 4 = 3
            // points.
            if (count > (n - 2) / 4)
                return false;
            std::vector<double> points;
            for (uint32_t i = 0; i < count; i++)
            {
                points.push_back(I16(r + 2 + i * 4));
                points.push_back(I16(r + 4 + i * 4));
            }
            PathPoints(p, points, function == 0x0324);
            FinishShape(p, function == 0x0324);
            break;
        }
        default:
            break;
        }
        at += words * 2;
    }
    // Running out of records without an end record is accepted here, since the header was checked
    // before the loop.
    return true;
}

// Compares the four signature bytes and requires the full 22-byte header, so callers may read its
// fields and skip 22 bytes without another check.
bool IsPlaceable(const uint8_t *data, uint32_t size)
{
    return size >= 22 && data[0] == 0xD7 && data[1] == 0xCD && data[2] == 0xC6 && data[3] == 0x9A;
}
bool IsEnhanced(const uint8_t *data, uint32_t size) { return size >= 44 && memcmp(data + 40, " EMF", 4) == 0; }
} // namespace

bool ZVMetafilePlaceableExtent(const uint8_t *data, uint32_t size, int32_t &r_x_extent, int32_t &r_y_extent)
{
    if (!IsPlaceable(data, size))
        return false;
    int32_t left = I16(data + 6), top = I16(data + 8), right = I16(data + 10), bottom = I16(data + 12);
    int32_t inch = U16(data + 14);
    if (inch == 0)
        return false;
    // Adding inch - 1 rounds the first division up; the division by 96 truncates. With inch = 1440
    // and a width of 2880: (1440 + 207360 - 1) / 1440 = 144, then 144 * 2540 / 96 = 3810.
    r_x_extent = ((inch + (right - left) * 72 - 1) / inch) * 2540 / 96;
    r_y_extent = ((inch + (bottom - top) * 72 - 1) / inch) * 2540 / 96;
    return true;
}

// Plays either metafile kind, clipped to rect, on cr and optionally on mask. Data of neither kind
// draws nothing and returns false. A false result can also follow partial drawing, when a later
// record is malformed.
bool ZVMetafilePlay(cairo_t *cr, cairo_t *mask, const uint8_t *data, uint32_t size, const ZVRectangle &rect)
{
    if (cr == nullptr || data == nullptr)
        return false;
    Playback p;
    p.cr = cr;
    p.mask = mask;
    p.rect = rect;
    for (cairo_t *c : {cr, mask})
        if (c != nullptr)
        {
            cairo_save(c);
            cairo_rectangle(c, rect.x, rect.y, rect.width, rect.height);
            cairo_clip(c);
            cairo_new_path(c);
        }
    bool played = false;
    if (IsPlaceable(data, size))
    {
        // The bounding box in the placeable header serves as the default window, for files that
        // set no origin or extent themselves.
        p.window_x = I16(data + 6), p.window_y = I16(data + 8);
        p.window_w = std::max(1, I16(data + 10) - I16(data + 6));
        p.window_h = std::max(1, I16(data + 12) - I16(data + 8));
        played = PlayWindows(p, data + 22, size - 22);
    }
    else if (IsEnhanced(data, size))
        played = PlayEnhanced(p, data, size);
    // Undoes the clip and the source colours and line widths set during playback, whether or not
    // it succeeded.
    for (cairo_t *c : {cr, mask})
        if (c != nullptr)
            cairo_restore(c);
    return played;
}

// ---- Arcs ---------------------------------------------------------------------------------------------

void ZVGDIArc(cairo_t *cr, cairo_t *mask, bool filled, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t start_angle, int32_t end_angle)
{
    if (start_angle == end_angle)
        return;
    double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    // A filled shape gets half a unit more on each radius: a box from 0 to 10 has radius 5 when
    // stroked and 5.5 when filled.
    double w = (right - left) / 2.0 + (filled ? 0.5 : 0), h = (bottom - top) / 2.0 + (filled ? 0.5 : 0);
    if (w <= 0 || h <= 0)
        return;
    bool whole = end_angle == start_angle + 360;
    for (cairo_t *c : {cr, mask})
    {
        if (c == nullptr)
            continue;
        cairo_save(c);
        cairo_translate(c, cx, cy);
        cairo_scale(c, w, h);
        cairo_new_path(c);
        if (whole)
            cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
        else
        {
            // Counter-clockwise on the screen is negative angles for Cairo (y grows down).
            if (filled)
                cairo_move_to(c, 0, 0);
            cairo_arc_negative(c, 0, 0, 1, -start_angle * M_PI / 180.0, -end_angle * M_PI / 180.0);
            if (filled)
                cairo_close_path(c);
        }
        // The path survives the restore, but the scale doesn't, so the stroke below has an even
        // width.
        cairo_restore(c);
        if (c == mask)
            cairo_set_source_rgb(c, 1, 1, 1);
        if (filled || whole)
        {
            if (filled)
                cairo_fill(c);
            else
                cairo_stroke(c);
        }
        else
            cairo_stroke(c);
    }
}

// The product is formed before dividing, to keep precision: a height of -16 with a size of 128
// gives 16 * 128 / 256 = 8. Negative heights give positive sizes.
int32_t ZVFontHandleSize(int32_t point_size, int32_t logical_height) { return -logical_height * point_size / 256; }

// ---- Clipboard and drag images ------------------------------------------------------------------------

namespace
{
// The stride is in bytes, so the row is found through a byte pointer before indexing whole pixels.
// Coordinates are not checked; callers pass Fits first and stay inside the image.
uint32_t PixelAt(const ZVImageBitmap *bitmap, uint32_t x, uint32_t y)
{
    return reinterpret_cast<const uint32_t *>(reinterpret_cast<const uint8_t *>(bitmap->pixels) +
                                              size_t(y) * bitmap->stride)[x];
}

// A premultiplied pixel composed over white.
uint32_t OverWhite(uint32_t pixel)
{
    uint32_t alpha = pixel >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        uint32_t c = (pixel >> shift) & 0xFF;
        // The colour is already multiplied by alpha, so only the white share is added: 64 at alpha
        // 128 becomes 64 + 255 - 128 = 191. A fully transparent pixel becomes 255. The clamp below
        // covers colours larger than their alpha.
        uint32_t v = c + 255 - alpha;
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

// The size limit also protects the callers' arithmetic: 32767 * 32767 * 4 is still below 2^32, and
// coordinates fit the 16-bit fields of a window region.
bool Fits(const ZVImageBitmap *bitmap)
{
    return bitmap != nullptr && bitmap->pixels != nullptr && bitmap->width > 0 && bitmap->height > 0 &&
           bitmap->width <= 32767 && bitmap->height <= 32767;
}

// Writes exactly 40 bytes, whatever size says. For a larger header the caller must append the
// rest, as Masks and the V5 fields do, or the pixels would start at the wrong offset.
void InfoHeader(std::vector<uint8_t> &out, uint32_t size, int32_t width, int32_t height, uint16_t bits,
                uint32_t image_size)
{
    Put32(out, size);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, 0); // BI_RGB
    Put32(out, image_size);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
}

// Adds 68 bytes, which brings the 40 of InfoHeader to the 108 of a V4 header; 16 more make the 124
// of V5.
void Masks(std::vector<uint8_t> &out, uint32_t colour_space)
{
    Put32(out, 0xFF0000);
    Put32(out, 0xFF00);
    Put32(out, 0xFF);
    Put32(out, 0xFF000000u);
    Put32(out, colour_space);
    for (int i = 0; i < 12; i++) // end points and gammas
        Put32(out, 0);
}
} // namespace

bool ZVImageToPackedDIB24(const ZVImageBitmap *bitmap, std::vector<uint8_t> &r_data)
{
    r_data.clear();
    if (!Fits(bitmap))
        return false;
    // DIB rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    uint32_t row = (bitmap->width * 3 + 3) & ~3u;
    InfoHeader(r_data, 40, int32_t(bitmap->width), int32_t(bitmap->height), 24, 0);
    // A positive height in the header means the bottom row comes first. Testing before the
    // decrement lets the unsigned counter stop after row 0.
    for (uint32_t y = bitmap->height; y-- > 0;)
    {
        size_t start = r_data.size();
        for (uint32_t x = 0; x < bitmap->width; x++)
        {
            // This format has no alpha channel, so transparency is flattened onto white.
            uint32_t p = OverWhite(PixelAt(bitmap, x, y));
            r_data.push_back(uint8_t(p));
            r_data.push_back(uint8_t(p >> 8));
            r_data.push_back(uint8_t(p >> 16));
        }
        r_data.resize(start + row, 0);
    }
    return true;
}

bool ZVImageToPackedDIBV5(const ZVImageBitmap *bitmap, std::vector<uint8_t> &r_data)
{
    r_data.clear();
    if (!Fits(bitmap))
        return false;
    InfoHeader(r_data, 124, int32_t(bitmap->width), int32_t(bitmap->height), 32, 0);
    // BI_RGB with masks written out, as the header carries them.
    Masks(r_data, 0x57696E20);
    for (int i = 0; i < 4; i++) // intent, profile data, profile size, reserved
        Put32(r_data, 0);
    // Rows go bottom up again, with the premultiplied pixels and their alpha unchanged. At 4 bytes
    // per pixel no row padding is needed.
    for (uint32_t y = bitmap->height; y-- > 0;)
        for (uint32_t x = 0; x < bitmap->width; x++)
            Put32(r_data, PixelAt(bitmap, x, y));
    return true;
}

bool ZVImageToDragDIB(const ZVImageBitmap *bitmap, std::vector<uint8_t> &r_data)
{
    r_data.clear();
    if (!Fits(bitmap))
        return false;
    // The negative height declares rows from the top down, matching the loop below; the two must
    // change together. Here the image size is filled in as well.
    InfoHeader(r_data, 108, int32_t(bitmap->width), -int32_t(bitmap->height), 32, bitmap->width * bitmap->height * 4);
    Masks(r_data, 0x57696E20);
    for (uint32_t y = 0; y < bitmap->height; y++)
        for (uint32_t x = 0; x < bitmap->width; x++)
            Put32(r_data, PixelAt(bitmap, x, y));
    return true;
}

// Returns false with an empty shape for an unusable or fully opaque image. Partial alpha yields a
// plane of alpha bytes, otherwise a list of rectangles. It goes by the bitmap's two flags and does
// not scan the pixels to verify them.
bool ZVImageToWindowShape(const ZVImageBitmap *bitmap, ZVWindowShape &r_shape)
{
    r_shape = ZVWindowShape();
    if (!Fits(bitmap) || !bitmap->has_transparency)
        return false;
    r_shape.width = bitmap->width;
    r_shape.height = bitmap->height;
    // Rows of the alpha plane are rounded up to 4 bytes; the extra bytes stay 0.
    r_shape.stride = (bitmap->width + 3) & ~3u;
    if (bitmap->has_partial_alpha)
    {
        r_shape.alpha.assign(size_t(r_shape.stride) * bitmap->height, 0);
        for (uint32_t y = 0; y < bitmap->height; y++)
            for (uint32_t x = 0; x < bitmap->width; x++)
                r_shape.alpha[size_t(y) * r_shape.stride + x] = uint8_t(PixelAt(bitmap, x, y) >> 24);
        return true;
    }
    // A region: the runs of opaque pixels of each row.
    r_shape.flags = 1;
    for (uint32_t y = 0; y < bitmap->height; y++)
    {
        uint32_t x = 0;
        while (x < bitmap->width)
        {
            while (x < bitmap->width && (PixelAt(bitmap, x, y) >> 24) == 0)
                x++;
            uint32_t start = x;
            while (x < bitmap->width && (PixelAt(bitmap, x, y) >> 24) != 0)
                x++;
            // Each run becomes a rectangle one row high. Alphas 0, 255, 255, 0, 255 give x = 1
            // with width 2 and x = 4 with width 1. A row that ends in transparent pixels leaves an
            // empty run, which is skipped.
            if (x > start)
                r_shape.region.push_back({int16_t(start), int16_t(y), uint16_t(x - start), 1});
        }
    }
    return true;
}

// ---- Colour-space arithmetic ----------------------------------------------------------------------------

ZVVec3 ZVVec3Scale(const ZVVec3 &v, float factor) { return {v.x * factor, v.y * factor, v.z * factor}; }

// Takes the values column by column and stores them row by row: c[1], the second entry of the
// first column, becomes m[3]. Invert and Apply both expect the row order.
ZVMat3 ZVMat3Make(const float c[9])
{
    return {{c[0], c[3], c[6], c[1], c[4], c[7], c[2], c[5], c[8]}};
}

// Divides the cofactors by the determinant. Only a determinant of exactly 0 is refused, and
// r_inverse is then left untouched.
bool ZVMat3Invert(const ZVMat3 &a, ZVMat3 &r_inverse)
{
    const float *m = a.m;
    float c00 = m[4] * m[8] - m[5] * m[7], c01 = m[5] * m[6] - m[3] * m[8], c02 = m[3] * m[7] - m[4] * m[6];
    float det = m[0] * c00 + m[1] * c01 + m[2] * c02;
    if (det == 0)
        return false;
    float inv = 1.0f / det;
    r_inverse = {{c00 * inv, (m[2] * m[7] - m[1] * m[8]) * inv, (m[1] * m[5] - m[2] * m[4]) * inv, c01 * inv,
                  (m[0] * m[8] - m[2] * m[6]) * inv, (m[2] * m[3] - m[0] * m[5]) * inv, c02 * inv,
                  (m[1] * m[6] - m[0] * m[7]) * inv, (m[0] * m[4] - m[1] * m[3]) * inv}};
    return true;
}

ZVVec3 ZVMat3Apply(const ZVMat3 &a, const ZVVec3 &v)
{
    const float *m = a.m;
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

// The three chromaticity coordinates sum to 1, so z follows from x and y.
ZVVec3 ZVChromaticityToXYZ(float x, float y) { return {x, y, 1.0f - x - y}; }

// Builds the matrix from linear RGB to XYZ out of the white point and the three primaries. The
// outputs are written only on success; a white point with wy = 0 or primaries without an inverse
// matrix return false.
bool ZVColorSpaceMatrix(float wx, float wy, float rx, float ry, float gx, float gy, float bx, float by,
                        ZVVec3 &r_white, ZVMat3 &r_matrix)
{
    if (wy == 0)
        return false;
    // Scales the white point to Y = 1: x = 0.3127 and y = 0.3290 give about 0.9505, 1, 1.0891.
    ZVVec3 white = {wx / wy, 1.0f, (1.0f - wx - wy) / wy};
    ZVVec3 r = ZVChromaticityToXYZ(rx, ry), g = ZVChromaticityToXYZ(gx, gy), b = ZVChromaticityToXYZ(bx, by);
    const float columns[9] = {r.x, r.y, r.z, g.x, g.y, g.z, b.x, b.y, b.z};
    ZVMat3 m = ZVMat3Make(columns), inverse;
    if (!ZVMat3Invert(m, inverse))
        return false;
    // Solves for how much of each primary adds up to white. Scaling each column by its share then
    // makes RGB (1, 1, 1) map to the white point, up to rounding.
    ZVVec3 s = ZVMat3Apply(inverse, white);
    const float scale[3] = {s.x, s.y, s.z};
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            m.m[row * 3 + column] *= scale[column];
    r_white = white;
    r_matrix = m;
    return true;
}
