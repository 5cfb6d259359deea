// The printer library built beside the engine: a printer object whose operations draw on a PDF
// surface. Groups are pushed groups painted back with their blend mode and opacity; glyph runs
// keep their text through the cluster map; links, anchors and bookmarks become the document's
// tags and outline. Gradient kinds without a PDF form, and blend modes PDF cannot keep, answer
// that they cannot be drawn, so the engine rasterises them.
#include "platform/custom_printer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
struct PdfPrinter
{
    ZVCustomPrinterObject object;
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    std::string output;
    bool failed = false;
    bool page_open = false;
    int32_t page_count = 0;
    std::vector<int32_t> group_modes;
    std::vector<double> group_opacities;
    std::vector<int> outline; // the outline item last added at each depth
};

PdfPrinter *Self(ZVCustomPrinterObject *object) { return reinterpret_cast<PdfPrinter *>(object); }

// Failures stick: the document answers its error from then on.
bool Check(PdfPrinter *p)
{
    if (p->cr != nullptr && cairo_status(p->cr) != CAIRO_STATUS_SUCCESS)
        p->failed = true;
    if (p->surface != nullptr && cairo_surface_status(p->surface) != CAIRO_STATUS_SUCCESS)
        p->failed = true;
    return !p->failed;
}

bool Drawing(PdfPrinter *p) { return p->cr != nullptr && p->page_open && !p->failed; }

cairo_matrix_t Matrix(const ZVCustomPrinterTransform &t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.xx, t.yx, t.xy, t.yy, t.x0, t.y0);
    return m;
}

void Clip(cairo_t *cr, const ZVCustomPrinterRectangle &clip)
{
    cairo_rectangle(cr, clip.left, clip.top, std::max(0.0, clip.right - clip.left),
                    std::max(0.0, clip.bottom - clip.top));
    cairo_clip(cr);
}

const cairo_operator_t kOperators[] = {
    CAIRO_OPERATOR_SOURCE,     CAIRO_OPERATOR_DEST,       CAIRO_OPERATOR_OVER,        CAIRO_OPERATOR_DEST_OVER,
    CAIRO_OPERATOR_IN,         CAIRO_OPERATOR_DEST_IN,    CAIRO_OPERATOR_OUT,         CAIRO_OPERATOR_DEST_OUT,
    CAIRO_OPERATOR_ATOP,       CAIRO_OPERATOR_DEST_ATOP,  CAIRO_OPERATOR_XOR,         CAIRO_OPERATOR_ADD,
    CAIRO_OPERATOR_MULTIPLY,   CAIRO_OPERATOR_SCREEN,     CAIRO_OPERATOR_OVERLAY,     CAIRO_OPERATOR_DARKEN,
    CAIRO_OPERATOR_LIGHTEN,    CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN, CAIRO_OPERATOR_HARD_LIGHT,
    CAIRO_OPERATOR_SOFT_LIGHT, CAIRO_OPERATOR_DIFFERENCE, CAIRO_OPERATOR_EXCLUSION,
};

// Only source over and the separable blend modes have a PDF form; the rest would be flattened.
bool KeepsBlendMode(int32_t mode) { return mode == 2 || (mode >= 12 && mode <= 22); }

// An image surface over a copy of 32-bit pixels, premultiplied when they were not.
cairo_surface_t *PixelSurface(const void *pixels, int32_t width, int32_t height, size_t byte_count, bool opaque,
                              bool premultiply)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || byte_count < size_t(width) * 4 * size_t(height))
        return nullptr;
    cairo_surface_t *surface =
        cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    uint8_t *target = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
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

// The paint as the source; false when it cannot be made.
bool SetPaint(cairo_t *cr, const ZVCustomPrinterPaint &paint)
{
    switch (paint.type)
    {
    case kZVCustomPrinterPaintSolid:
        cairo_set_source_rgb(cr, paint.red, paint.green, paint.blue);
        return true;
    case kZVCustomPrinterPaintPattern:
    {
        cairo_surface_t *surface =
            PixelSurface(paint.pixels, paint.width, paint.height, paint.byte_count,
                         paint.format == kZVCustomPrinterPixelsOpaque,
                         paint.format == kZVCustomPrinterPixelsUnpremultiplied);
        if (surface == nullptr)
            return false;
        cairo_pattern_t *pattern = cairo_pattern_create_for_surface(surface);
        cairo_surface_destroy(surface);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m = Matrix(paint.transform);
        if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS)
        {
            cairo_pattern_destroy(pattern);
            return false;
        }
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        return true;
    }
    case kZVCustomPrinterPaintGradient:
    {
        if (paint.stop_count <= 0 || paint.stops == nullptr)
            return false;
        cairo_pattern_t *pattern;
        if (paint.kind == kZVCustomPrinterGradientLinear)
            pattern = cairo_pattern_create_linear(0, 0, 1, 0);
        else if (paint.kind == kZVCustomPrinterGradientRadial)
            pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        else
            return false;
        // The ramp repeated over the unit length.
        int32_t repeat = std::max<int32_t>(1, paint.repeat);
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
        cairo_matrix_t m = Matrix(paint.transform);
        if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS)
        {
            cairo_pattern_destroy(pattern);
            return false;
        }
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        return true;
    }
    default:
        return false;
    }
}

// The path in its own coordinates; false for a command it does not know or too few points.
bool AddPath(cairo_t *cr, const ZVCustomPrinterPath &path)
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
            if (cairo_has_current_point(cr))
                cairo_get_current_point(cr, &x0, &y0);
            else
                x0 = p[0], y0 = p[1];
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

void Destroy(ZVCustomPrinterObject *object)
{
    PdfPrinter *p = Self(object);
    if (p->cr != nullptr)
        cairo_destroy(p->cr);
    if (p->surface != nullptr)
        cairo_surface_destroy(p->surface);
    delete p;
}

bool CanDrawPaint(ZVCustomPrinterObject *, int32_t type, int32_t kind)
{
    if (type == kZVCustomPrinterPaintGradient)
        return kind == kZVCustomPrinterGradientLinear || kind == kZVCustomPrinterGradientRadial;
    return type == kZVCustomPrinterPaintSolid || type == kZVCustomPrinterPaintPattern;
}

bool CanDrawImage(ZVCustomPrinterObject *, int32_t type)
{
    return type == kZVCustomPrinterImageOpaque || type == kZVCustomPrinterImageAlpha ||
           type == kZVCustomPrinterImageMasked || type == kZVCustomPrinterImageJPEG;
}

bool CanDrawGroup(ZVCustomPrinterObject *, int32_t mode, double) { return KeepsBlendMode(mode); }

int32_t Error(ZVCustomPrinterObject *object) { return Check(Self(object)) ? 0 : 1; }

bool BeginDocument(ZVCustomPrinterObject *object, const ZVCustomPrinterJob &job)
{
    PdfPrinter *p = Self(object);
    if (p->surface != nullptr || job.output_file == nullptr || job.output_file[0] == '\0')
        return false;
    p->output = job.output_file;
    p->surface = cairo_pdf_surface_create(job.output_file, 612, 792);
    p->cr = cairo_create(p->surface);
    if (job.title != nullptr && job.title[0] != '\0')
        cairo_pdf_surface_set_metadata(p->surface, CAIRO_PDF_METADATA_TITLE, job.title);
    return Check(p);
}

void Cancel(ZVCustomPrinterObject *object)
{
    PdfPrinter *p = Self(object);
    if (p->cr != nullptr)
        cairo_destroy(p->cr);
    if (p->surface != nullptr)
    {
        cairo_surface_finish(p->surface);
        cairo_surface_destroy(p->surface);
        remove(p->output.c_str());
    }
    p->cr = nullptr;
    p->surface = nullptr;
    p->page_open = false;
}

bool EndDocument(ZVCustomPrinterObject *object)
{
    PdfPrinter *p = Self(object);
    if (p->surface == nullptr)
        return false;
    // A document of no pages is still a document: one empty page.
    if (p->page_count == 0 && !p->failed)
        cairo_show_page(p->cr);
    else
        cairo_tag_end(p->cr, "Document");
    bool ok = Check(p);
    cairo_destroy(p->cr);
    p->cr = nullptr;
    cairo_surface_finish(p->surface);
    ok = ok && cairo_surface_status(p->surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(p->surface);
    p->surface = nullptr;
    if (!ok)
    {
        p->failed = true;
        remove(p->output.c_str());
    }
    return ok;
}

bool BeginPage(ZVCustomPrinterObject *object, const ZVCustomPrinterPage &page)
{
    PdfPrinter *p = Self(object);
    if (p->cr == nullptr || p->page_open || p->failed || !(page.width > 0) || !(page.height > 0) ||
        !(page.scale > 0))
        return false;
    cairo_pdf_surface_set_size(p->surface, page.width, page.height);
    // A page's link objects are written whole only when it has content of its own (a fill of
    // the whole page does not count): one point of white paper under everything.
    cairo_save(p->cr);
    cairo_set_source_rgb(p->cr, 1, 1, 1);
    cairo_rectangle(p->cr, 0, 0, 1, 1);
    cairo_fill(p->cr);
    cairo_restore(p->cr);
    // Links and anchors are tags; the document's structure tag keeps their objects whole. It
    // begins once the first page has its size, which would otherwise drop it.
    if (p->page_count == 0)
        cairo_tag_begin(p->cr, "Document", "");
    cairo_save(p->cr);
    cairo_scale(p->cr, page.scale, page.scale);
    p->page_open = true;
    p->page_count += 1;
    return Check(p);
}

// The innermost group painted back onto its backdrop with its blend mode and opacity.
void PopGroup(PdfPrinter *p)
{
    cairo_pop_group_to_source(p->cr);
    cairo_set_operator(p->cr, kOperators[p->group_modes.back()]);
    cairo_paint_with_alpha(p->cr, p->group_opacities.back());
    cairo_restore(p->cr);
    p->group_modes.pop_back();
    p->group_opacities.pop_back();
}

bool EndPage(ZVCustomPrinterObject *object)
{
    PdfPrinter *p = Self(object);
    if (!Drawing(p))
        return false;
    while (!p->group_modes.empty())
        PopGroup(p);
    cairo_restore(p->cr);
    cairo_show_page(p->cr);
    p->page_open = false;
    return Check(p);
}

bool BeginGroup(ZVCustomPrinterObject *object, const ZVCustomPrinterGroup &group)
{
    PdfPrinter *p = Self(object);
    if (!Drawing(p) || group.blend_mode < 0 || group.blend_mode > 22)
        return false;
    cairo_save(p->cr);
    Clip(p->cr, group.clip);
    cairo_push_group(p->cr);
    p->group_modes.push_back(group.blend_mode);
    p->group_opacities.push_back(std::clamp(group.opacity, 0.0, 1.0));
    return Check(p);
}

bool EndGroup(ZVCustomPrinterObject *object)
{
    PdfPrinter *p = Self(object);
    if (!Drawing(p) || p->group_modes.empty())
        return false;
    PopGroup(p);
    return Check(p);
}

bool FillPath(ZVCustomPrinterObject *object, const ZVCustomPrinterPath &path, bool even_odd,
              const ZVCustomPrinterPaint &paint, const ZVCustomPrinterTransform &transform,
              const ZVCustomPrinterRectangle &clip)
{
    PdfPrinter *p = Self(object);
    if (!Drawing(p))
        return false;
    cairo_save(p->cr);
    Clip(p->cr, clip);
    cairo_matrix_t m = Matrix(transform);
    cairo_transform(p->cr, &m);
    bool ok = SetPaint(p->cr, paint) && AddPath(p->cr, path);
    if (ok)
    {
        cairo_set_fill_rule(p->cr, even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(p->cr);
    }
    cairo_restore(p->cr);
    return ok && Check(p);
}

bool StrokePath(ZVCustomPrinterObject *object, const ZVCustomPrinterPath &path, const ZVCustomPrinterStroke &stroke,
                const ZVCustomPrinterPaint &paint, const ZVCustomPrinterTransform &transform,
                const ZVCustomPrinterRectangle &clip)
{
    PdfPrinter *p = Self(object);
    if (!Drawing(p))
        return false;
    cairo_save(p->cr);
    Clip(p->cr, clip);
    cairo_matrix_t m = Matrix(transform);
    cairo_transform(p->cr, &m);
    bool ok = SetPaint(p->cr, paint) && AddPath(p->cr, path);
    if (ok)
    {
        static const cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
        static const cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_ROUND,
                                                   CAIRO_LINE_JOIN_MITER};
        cairo_set_line_width(p->cr, stroke.width);
        cairo_set_line_cap(p->cr, kCaps[std::clamp(stroke.cap, 0, 2)]);
        cairo_set_line_join(p->cr, kJoins[std::clamp(stroke.join, 0, 2)]);
        cairo_set_miter_limit(p->cr, stroke.miter_limit);
        if (stroke.dash_count > 0 && stroke.dashes != nullptr)
            cairo_set_dash(p->cr, stroke.dashes, stroke.dash_count, stroke.dash_phase);
        cairo_stroke(p->cr);
    }
    cairo_restore(p->cr);
    return ok && Check(p);
}
bool DrawImage(ZVCustomPrinterObject *object, const ZVCustomPrinterImage &image,
               const ZVCustomPrinterTransform &transform, const ZVCustomPrinterRectangle &clip)
{
    PdfPrinter *p = Self(object);
    if (!Drawing(p) || image.width <= 0 || image.height <= 0 || image.data == nullptr || image.byte_count <= 0)
        return false;
    cairo_surface_t *surface = nullptr;
    if (image.type == kZVCustomPrinterImageJPEG)
    {
        // The compressed bytes go into the document as they are.
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
        void *bytes = malloc(size_t(image.byte_count));
        if (bytes == nullptr)
        {
            cairo_surface_destroy(surface);
            return false;
        }
        memcpy(bytes, image.data, size_t(image.byte_count));
        cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, static_cast<unsigned char *>(bytes),
                                    (unsigned long)image.byte_count, free, bytes);
    }
    else if (image.type >= kZVCustomPrinterImageOpaque && image.type <= kZVCustomPrinterImageMasked)
        surface = PixelSurface(image.data, image.width, image.height, size_t(image.byte_count),
                               image.type == kZVCustomPrinterImageOpaque, false);
    if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        if (surface != nullptr)
            cairo_surface_destroy(surface);
        return false;
    }
    cairo_save(p->cr);
    Clip(p->cr, clip);
    cairo_matrix_t m = Matrix(transform);
    cairo_transform(p->cr, &m);
    cairo_set_source_surface(p->cr, surface, 0, 0);
    cairo_rectangle(p->cr, 0, 0, image.width, image.height);
    cairo_fill(p->cr);
    cairo_restore(p->cr);
    cairo_surface_destroy(surface);
    return Check(p);
}

bool DrawGlyphs(ZVCustomPrinterObject *object, const ZVCustomPrinterGlyph *glyphs, uint32_t glyph_count,
                const char *text, uint32_t byte_count, const uint16_t *clusters, const ZVCustomPrinterFont &font,
                const ZVCustomPrinterPaint &paint, const ZVCustomPrinterTransform &transform,
                const ZVCustomPrinterRectangle &clip)
{
    PdfPrinter *p = Self(object);
    if (!Drawing(p) || font.handle == nullptr || (glyph_count != 0 && glyphs == nullptr))
        return false;
    std::vector<cairo_glyph_t> run(glyph_count);
    for (uint32_t i = 0; i < glyph_count; i++)
        run[i] = cairo_glyph_t{glyphs[i].index, glyphs[i].x, glyphs[i].y};
    // Bytes that share a glyph index form one cluster; the clusters must cover the glyphs in
    // order, else the glyphs go without their text.
    std::vector<cairo_text_cluster_t> map;
    bool ordered = text != nullptr && clusters != nullptr && byte_count != 0 && glyph_count != 0;
    uint32_t glyph_at = 0;
    for (uint32_t i = 0; ordered && i < byte_count;)
    {
        uint32_t j = i;
        while (j < byte_count && clusters[j] == clusters[i])
            j++;
        uint32_t next = j < byte_count ? clusters[j] : glyph_count;
        if (clusters[i] != glyph_at || next < glyph_at || next > glyph_count)
            ordered = false;
        else
            map.push_back(cairo_text_cluster_t{int(j - i), int(next - glyph_at)});
        glyph_at = next;
        i = j;
    }
    ordered = ordered && glyph_at == glyph_count;
    cairo_save(p->cr);
    Clip(p->cr, clip);
    cairo_matrix_t m = Matrix(transform);
    cairo_transform(p->cr, &m);
    bool ok = SetPaint(p->cr, paint);
    if (ok)
    {
        cairo_set_font_face(p->cr, static_cast<cairo_font_face_t *>(font.handle));
        cairo_set_font_size(p->cr, font.size);
        if (ordered)
            cairo_show_text_glyphs(p->cr, text, int(byte_count), run.data(), int(glyph_count), map.data(),
                                   int(map.size()), cairo_text_cluster_flags_t(0));
        else
            cairo_show_glyphs(p->cr, run.data(), int(glyph_count));
    }
    cairo_restore(p->cr);
    return ok && Check(p);
}

// A text quoted for a tag's attributes.
std::string Quoted(const char *text)
{
    std::string quoted = "'";
    for (const char *c = text; *c != '\0'; c++)
    {
        if (*c == '\'' || *c == '\\')
            quoted += '\\';
        quoted += *c;
    }
    return quoted + "'";
}

bool Anchor(ZVCustomPrinterObject *object, const ZVCustomPrinterPoint &location, const char *name)
{
    PdfPrinter *p = Self(object);
    if (!Drawing(p) || name == nullptr || name[0] == '\0')
        return false;
    double x = location.x, y = location.y;
    cairo_user_to_device(p->cr, &x, &y);
    char position[96];
    snprintf(position, sizeof position, " x=%g y=%g", x, y);
    std::string attributes = "name=" + Quoted(name) + position;
    cairo_tag_begin(p->cr, CAIRO_TAG_DEST, attributes.c_str());
    cairo_tag_end(p->cr, CAIRO_TAG_DEST);
    return Check(p);
}

bool Link(ZVCustomPrinterObject *object, const ZVCustomPrinterRectangle &area, const char *target, int32_t kind)
{
    PdfPrinter *p = Self(object);
    if (!Drawing(p) || target == nullptr || target[0] == '\0')
        return false;
    double x0 = area.left, y0 = area.top, x1 = area.right, y1 = area.bottom;
    cairo_user_to_device(p->cr, &x0, &y0);
    cairo_user_to_device(p->cr, &x1, &y1);
    char rect[128];
    snprintf(rect, sizeof rect, "rect=[%g %g %g %g] ", std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0),
             std::fabs(y1 - y0));
    // An anchor's name, written "#name" when the kind is not said.
    bool anchor = kind == kZVCustomPrinterLinkAnchor || (kind == kZVCustomPrinterLinkUnspecified && target[0] == '#');
    std::string attributes = rect;
    if (anchor)
        attributes += "dest=" + Quoted(target[0] == '#' ? target + 1 : target);
    else
        attributes += "uri=" + Quoted(target);
    cairo_tag_begin(p->cr, CAIRO_TAG_LINK, attributes.c_str());
    cairo_tag_end(p->cr, CAIRO_TAG_LINK);
    return Check(p);
}

bool Bookmark(ZVCustomPrinterObject *object, const ZVCustomPrinterPoint &location, const char *title, int32_t depth,
              bool closed)
{
    PdfPrinter *p = Self(object);
    if (!Drawing(p) || title == nullptr || depth < 0 || depth > 64)
        return false;
    double x = location.x, y = location.y;
    cairo_user_to_device(p->cr, &x, &y);
    // A bookmark deeper than the one before it hangs under the last one at the level above.
    int parent = CAIRO_PDF_OUTLINE_ROOT;
    if (depth > 0 && !p->outline.empty())
        parent = p->outline[std::min<size_t>(size_t(depth), p->outline.size()) - 1];
    char destination[128];
    snprintf(destination, sizeof destination, "page=%d pos=[%g %g]", p->page_count, x, y);
    int id = cairo_pdf_surface_add_outline(p->surface, parent, title, destination,
                                           closed ? cairo_pdf_outline_flags_t(0) : CAIRO_PDF_OUTLINE_FLAG_OPEN);
    p->outline.resize(std::min<size_t>(size_t(depth), p->outline.size()));
    p->outline.push_back(id);
    return Check(p);
}

const ZVCustomPrinterOperations kOperations = {
    Destroy,  CanDrawPaint, CanDrawImage, CanDrawGroup, Error, BeginDocument,
    Cancel,   EndDocument, BeginPage, EndPage, BeginGroup, EndGroup, FillPath, StrokePath, DrawImage, DrawGlyphs,
    Anchor,   Link, Bookmark,
};
} // namespace

extern "C" __attribute__((visibility("default"))) ZVCustomPrinterObject *ZVCustomPrinterCreate()
{
    PdfPrinter *printer = new (std::nothrow) PdfPrinter;
    if (printer == nullptr)
        return nullptr;
    printer->object.operations = &kOperations;
    return &printer->object;
}
