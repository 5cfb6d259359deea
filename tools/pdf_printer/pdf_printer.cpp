// The printer library built beside the engine: a printer object whose operations draw on a PDF
// surface. Groups are pushed groups painted back with their blend mode and opacity; glyph runs
// keep their text through the cluster map; links, anchors and bookmarks become the document's
// tags and outline. Gradient kinds without a PDF form, and blend modes PDF cannot keep, answer
// that they cannot be drawn, so the engine rasterises them.
#include "platform/cairo_drawing.h"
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
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
struct PdfPrinter
{
    ZVCustomPrinterObject object;
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    std::string output;
    std::string temporary; // where the document is written until it is whole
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

void Destroy(ZVCustomPrinterObject *object)
{
    PdfPrinter *p = Self(object);
    if (p->cr != nullptr)
        cairo_destroy(p->cr);
    if (p->surface != nullptr)
    {
        cairo_surface_destroy(p->surface);
        remove(p->temporary.c_str());
    }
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
    // Written beside the output under a new name of its own and renamed over it when whole, so
    // a link planted at the output's name is replaced, never written through.
    p->output = job.output_file;
    std::vector<char> name(p->output.begin(), p->output.end());
    for (char c : std::string(".XXXXXX"))
        name.push_back(c);
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    // The document gets the mode a new file of the user's gets.
    mode_t mask = umask(022);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    p->temporary = name.data();
    p->surface = cairo_pdf_surface_create(p->temporary.c_str(), 612, 792);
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
        remove(p->temporary.c_str());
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
    ok = ok && rename(p->temporary.c_str(), p->output.c_str()) == 0;
    if (!ok)
    {
        p->failed = true;
        remove(p->temporary.c_str());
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
    ZVCairoClip(p->cr, group.clip);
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

// Saves the state, clips, maps paint space onto the page and sets the paint and the path; the
// caller fills or strokes, then restores.
bool BeginPath(PdfPrinter *p, const ZVCustomPrinterPath &path, const ZVCustomPrinterPaint &paint,
               const ZVCustomPrinterTransform &transform, const ZVCustomPrinterRectangle &clip)
{
    cairo_save(p->cr);
    ZVCairoClip(p->cr, clip);
    cairo_matrix_t m = ZVCairoMatrix(transform);
    cairo_transform(p->cr, &m);
    return ZVCairoSetPaint(p->cr, paint) && ZVCairoAppendPath(p->cr, path);
}

bool FillPath(ZVCustomPrinterObject *object, const ZVCustomPrinterPath &path, bool even_odd,
              const ZVCustomPrinterPaint &paint, const ZVCustomPrinterTransform &transform,
              const ZVCustomPrinterRectangle &clip)
{
    PdfPrinter *p = Self(object);
    if (!Drawing(p))
        return false;
    bool ok = BeginPath(p, path, paint, transform, clip);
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
    bool ok = BeginPath(p, path, paint, transform, clip);
    if (ok)
    {
        ZVCairoSetStroke(p->cr, stroke);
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
    cairo_surface_t *surface = ZVCairoImageSurface(image);
    if (surface == nullptr)
        return false;
    cairo_save(p->cr);
    ZVCairoClip(p->cr, clip);
    cairo_matrix_t m = ZVCairoMatrix(transform);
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
    ZVCairoClip(p->cr, clip);
    cairo_matrix_t m = ZVCairoMatrix(transform);
    cairo_transform(p->cr, &m);
    bool ok = ZVCairoSetPaint(p->cr, paint);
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
