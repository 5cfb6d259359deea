// The system printer's device and its print context. Pages are drawn on a Cairo PDF surface
// whose unit is the point; each card drawing is mapped from its source rectangle onto its
// destination on the page. Lines, polygons, rectangles, rounded rectangles, arcs, paths, text
// and images of plain colours draw as vector marks, and metafiles play record by record; marks
// with a gradient or pattern paint, groups, theme elements and turned images draw through a
// raster at four times the page's resolution. The document is kept in memory until it ends, then sent as one PDF
// document to the job made at the start, so a cancelled job never receives a page.
#include "display/system_print_device.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

#include "display/render_helpers.h"
#include "display/system_printer.h"
#include "foundation/memory.h"
#include "foundation/native_chars.h"
#include "graphics/print_context.h"
#include "graphics/screen_context.h"
#include "platform/cairo_drawing.h"
#include "platform/printers.h"
#include "platform/text.h"

namespace
{
// ---- Marks onto Cairo ---------------------------------------------------------------------------

ZVCustomPrinterPaint Solid(const ZVColor &color)
{
    // The drawing takes components from 0 to 1, so full intensity, 65535, becomes 1.0. The fields
    // not set here stay zero.
    ZVCustomPrinterPaint paint = {};
    paint.type = kZVCustomPrinterPaintSolid;
    paint.red = color.red / 65535.0;
    paint.green = color.green / 65535.0;
    paint.blue = color.blue / 65535.0;
    return paint;
}

// Caps: the engine's 1 butt, 2 round, 3 square (0 leaves the default); joins 0 round, 1 miter,
// 2 bevel. The drawing's: caps 0 butt, 1 round, 2 square; joins 0 bevel, 1 round, 2 miter.
int32_t Cap(int16_t cap)
{
    // Only the two lowest bits select the cap; 0 and 1 both give butt.
    switch (cap & 3)
    {
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

int32_t Join(int16_t join)
{
    switch (join)
    {
    case 1:
        return 2;
    case 2:
        return 0;
    // Round covers 0 and also any value outside the known ones.
    default:
        return 1;
    }
}

class CairoPrintContext : public ZVPrintContext
{
public:
    // The Cairo context is borrowed and not released here. It must stay alive until the marks have
    // been played, which SystemPrintDevice::End does before it deletes this object.
    CairoPrintContext(const ZVRectangle &page, cairo_t *cr) : ZVPrintContext(page), m_cr(cr) {}
    ~CairoPrintContext() override { DropRaster(); }

    bool CanRenderMark(ZVPrintMark *mark) override;
    void RenderMark(ZVPrintMark *mark) override;
    bool BeginRasterFallback(const ZVRectangle &area, ZVGfxContext *&r_context) override;
    void EndRasterFallback(uintptr_t word) override;

private:
    void SetStroke(const ZVPrintStrokeState &stroke);
    void Finish(ZVPrintMark *mark);
    void AddEllipseArc(const ZVRectangle &rect, double inset, uint16_t start, uint16_t span, bool sector);
    void AddRoundRect(const ZVRectangle &rect, double inset, double corner);
    bool AddPath(const ZVPrintPathMark &path);
    void RenderText(const ZVPrintTextMark &text);
    void RenderImage(const ZVPrintImageMark &image);
    void DropRaster();

    cairo_t *m_cr;
    cairo_surface_t *m_raster = nullptr;
    ZVGfxContext *m_raster_context = nullptr;
    ZVRectangle m_raster_area = {};
    int32_t m_raster_scale = 4;
};

// Accepts only what RenderMark can draw faithfully, so the two must change together: a kind added
// here without a case there would leave nothing on the page.
bool CairoPrintContext::CanRenderMark(ZVPrintMark *mark)
{
    // Only plain colours have a vector form here; every other paint keeps its look through the
    // raster rather than turning into a plain colour.
    if (mark->fill != nullptr && (mark->fill->style != kZVFillStyleSolid || mark->fill->pattern != nullptr ||
                                  mark->fill->gradient != nullptr))
        return false;
    switch (mark->kind)
    {
    case kZVPrintMarkLine:
    case kZVPrintMarkPoints:
    case kZVPrintMarkRectangle:
    case kZVPrintMarkRoundRectangle:
    case kZVPrintMarkArc:
    case kZVPrintMarkPath:
    case kZVPrintMarkLink:
    case kZVPrintMarkMetafile:
        return true;
    // Text needs a font the drawing can load; RenderText makes the same lookup and would draw
    // nothing without one.
    case kZVPrintMarkText:
        return ZVTheDrawingFonts.Get().GetGfxFont(reinterpret_cast<ZVPrintTextMark *>(mark)->font).handle !=
               nullptr;
    case kZVPrintMarkImage:
    {
        const ZVImageDescriptor &d = reinterpret_cast<ZVPrintImageMark *>(mark)->descriptor;
        // Non-zero b or c means rotation or shear. RenderImage applies only a and d of the
        // transform, so plain scaling stays here while a turned image is refused.
        bool turned = (d.flags & kZVImageDescriptorHasTransform) != 0 && (d.transform.b != 0 || d.transform.c != 0);
        return d.image != nullptr && !turned && (d.flags & kZVImageDescriptorHasCenter) == 0;
    }
    default:
        // Groups and theme elements.
        return false;
    }
}

void CairoPrintContext::SetStroke(const ZVPrintStrokeState &stroke)
{
    // At most 64 dash lengths are kept and longer patterns are cut. The array is local and the
    // stroke record only points to it, so the record must not be used after this method returns.
    double dashes[64];
    uint32_t count = stroke.dashes != nullptr ? (stroke.dash_count < 64 ? stroke.dash_count : 64) : 0;
    for (uint32_t i = 0; i < count; i++)
        dashes[i] = stroke.dashes[i];
    // Width 0 is the thinnest line, one unit wide.
    ZVCustomPrinterStroke record = {stroke.width > 0 ? double(stroke.width) : 1.0,
                                    Cap(stroke.cap),
                                    Join(stroke.join),
                                    stroke.miter_limit > 0 ? stroke.miter_limit : 10.0,
                                    int32_t(count),
                                    double(stroke.dash_phase),
                                    dashes};
    ZVCairoSetStroke(m_cr, record);
}

// Strokes or fills the current path with the mark's paint.
void CairoPrintContext::Finish(ZVPrintMark *mark)
{
    // A mark without a fill is painted black. The fill colour serves strokes too; the stroke state
    // holds only the geometry of the line.
    ZVCustomPrinterPaint paint = Solid(mark->fill != nullptr ? mark->fill->color : GetBlack());
    ZVCairoSetPaint(m_cr, paint);
    // The presence of a stroke state decides between outline and filled shape. Both Cairo calls
    // consume the path, so the next mark does not inherit it.
    if (mark->stroke != nullptr)
    {
        SetStroke(*mark->stroke);
        cairo_stroke(m_cr);
    }
    else
        cairo_fill(m_cr);
}

// The ellipse inscribed in the rectangle, from the start angle through the span, degrees
// counter-clockwise from three o'clock.
void CairoPrintContext::AddEllipseArc(const ZVRectangle &rect, double inset, uint16_t start, uint16_t span,
                                      bool sector)
{
    // The inset shrinks both sides while the centre stays put: a width of 100 with an inset of 5
    // gives an ellipse 90 wide about the same middle.
    double w = rect.width - 2 * inset, h = rect.height - 2 * inset;
    if (w <= 0 || h <= 0)
        return;
    double cx = rect.x + rect.width / 2.0, cy = rect.y + rect.height / 2.0;
    // Cairo's y axis points down, so its positive angles turn clockwise. The angles are negated
    // and the arc is drawn in the negative direction: start 0 and span 90 run from three o'clock
    // to twelve o'clock.
    double from = -start * M_PI / 180.0, to = -(double(start) + span) * M_PI / 180.0;
    cairo_save(m_cr);
    cairo_translate(m_cr, cx, cy);
    cairo_scale(m_cr, w / 2, h / 2);
    // Starting at the centre makes Cairo add a straight line to the start of the arc; closing the
    // path afterwards adds the other radius.
    if (sector)
        cairo_move_to(m_cr, 0, 0);
    if (span >= 360)
        cairo_arc(m_cr, 0, 0, 1, 0, 2 * M_PI);
    else
        cairo_arc_negative(m_cr, 0, 0, 1, from, to);
    if (sector)
        cairo_close_path(m_cr);
    // Restoring takes back the scaling but keeps the path, which is not part of Cairo's saved
    // state. The later stroke thus has an even width, where the ellipse's scaling would have made
    // it thicker along one axis.
    cairo_restore(m_cr);
}

void CairoPrintContext::AddRoundRect(const ZVRectangle &rect, double inset, double corner)
{
    double x = rect.x + inset, y = rect.y + inset, w = rect.width - 2 * inset, h = rect.height - 2 * inset;
    if (w <= 0 || h <= 0)
        return;
    // The corner value is a diameter, so it is halved, and the radius is held to half the shorter
    // side. A 100 by 20 rectangle with corner 40 gets min(20, 10) = 10, and its short ends become
    // half circles.
    double r = std::fmin(corner / 2, std::fmin(w, h) / 2);
    // Starts a fresh subpath so that no line runs to the first arc. The four arcs then go
    // clockwise from the top right, and Cairo joins each to the next with the straight edge.
    cairo_new_sub_path(m_cr);
    cairo_arc(m_cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(m_cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(m_cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(m_cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(m_cr);
}

// The engine's path (coordinates in 256ths) as the drawing's path record.
bool CairoPrintContext::AddPath(const ZVPrintPathMark &path)
{
    static const int32_t kCommands[] = {kZVCustomPrinterPathEnd,     kZVCustomPrinterPathMoveTo,
                                        kZVCustomPrinterPathLineTo,  kZVCustomPrinterPathCubicTo,
                                        kZVCustomPrinterPathQuadraticTo, kZVCustomPrinterPathClose};
    // Points used by each command, in the same order as kCommands. Both tables are indexed by the
    // engine's command number and must be changed together.
    static const uint32_t kPoints[] = {0, 1, 1, 3, 2, 0};
    int32_t *commands = nullptr;
    double *points = nullptr;
    // One extra element keeps the arrays from having no length when the path is empty.
    if (!ZVMemoryNewArray(path.command_count + 1, commands) ||
        !ZVMemoryNewArray(path.point_count * 2 + 1, points))
    {
        ZVMemoryDeleteArray(commands);
        return false;
    }
    uint32_t used = 0, count = 0;
    bool whole = true;
    for (; count < path.command_count && whole; count++)
    {
        uint8_t command = path.commands[count];
        // The range test comes first so that kPoints is not read outside its six entries. A
        // command that is unknown or needs more points than remain spoils the whole path, and
        // nothing is appended.
        if (command > kZVShapePathClose || used + kPoints[command] > path.point_count)
            whole = false;
        else
        {
            commands[count] = kCommands[command];
            used += kPoints[command];
        }
        // Leaves the loop before the count goes up, so the end command is not part of the record.
        if (command == kZVShapePathEnd)
            break;
    }
    // Each point is an x and a y, hence twice the number used. A coordinate of 384 becomes 1.5.
    for (uint32_t i = 0; i < used * 2; i++)
        points[i] = path.points[i] / 256.0;
    ZVCustomPrinterPath record = {int32_t(count), commands, points};
    bool added = whole && ZVCairoAppendPath(m_cr, record);
    ZVMemoryDeleteArray(commands);
    ZVMemoryDeleteArray(points);
    return added;
}

void CairoPrintContext::RenderText(const ZVPrintTextMark &text)
{
    ZVGfxFont font = ZVTheDrawingFonts.Get().GetGfxFont(text.font);
    if (font.handle == nullptr || text.length == 0 || text.text == nullptr)
        return;
    unichar_t *units = nullptr;
    if (!ZVMemoryNewArray(text.length, units))
        return;
    // Unicode text is already in 16-bit units and is copied at two bytes each; native text is
    // widened one character to one unit, so the length holds for both.
    if (text.is_unicode != 0)
        memcpy(units, text.text, size_t(text.length) * 2);
    else
        ZVNativeCharsToUnicode(static_cast<const char_t *>(text.text), text.length, units);
    const uint16_t *chars = reinterpret_cast<const uint16_t *>(units);
    if (text.background != nullptr)
    {
        // The background is sized from the text itself: its measured width, and the font's ascent
        // and descent around the baseline at text.y. If measuring fails, the background is left
        // out and the text is still drawn.
        double width = 0, ascent = 0, descent = 0;
        if (ZVPlatformTextMeasure(font.handle, chars, text.length, 1, 1, false, width) &&
            ZVPlatformTextFontGetMetrics(font.handle, ascent, descent))
        {
            ZVCairoSetPaint(m_cr, Solid(text.background->color));
            cairo_rectangle(m_cr, text.x, text.y - ascent, width, ascent + descent);
            cairo_fill(m_cr);
        }
    }
    // Set after the background because both use the one source of the Cairo context; in the other
    // order the text would come out in the background colour.
    ZVCairoSetPaint(m_cr, Solid(text.header.fill != nullptr ? text.header.fill->color : GetBlack()));
    cairo_save(m_cr);
    cairo_translate(m_cr, text.x, text.y);
    ZVPlatformTextRender(font.handle, chars, text.length, false, m_cr);
    cairo_restore(m_cr);
    ZVMemoryDeleteArray(units);
}

// The whole image at its own size, placed so that its source offset lands on the destination,
// scaled by the descriptor; JPEG data goes into the document as it is.
void CairoPrintContext::RenderImage(const ZVPrintImageMark &mark)
{
    const ZVImageDescriptor &d = mark.descriptor;
    int32_t width = int32_t(ZVGfxImageGetWidth(d.image)), height = int32_t(ZVGfxImageGetHeight(d.image));
    cairo_surface_t *surface = nullptr;
    // The upper limit is there because the record holds the data length as a signed 32-bit number.
    if (d.data_type == kZVImageDataJPEG && d.data_bits != nullptr && d.data_size > 0 && d.data_size <= INT32_MAX)
    {
        ZVCustomPrinterImage jpeg = {kZVCustomPrinterImageJPEG, nullptr, width, height, d.data_bits,
                                     int32_t(d.data_size)};
        surface = ZVCairoImageSurface(jpeg);
    }
    ZVGfxRaster raster;
    // Reached for other formats and also when the JPEG surface could not be made. Rasters with
    // alpha alone hold no colour and are not drawn.
    if (surface == nullptr && ZVGfxImageLockRaster(d.image, raster) && raster.format != kZVGfxRasterFormatA8)
        surface = ZVCairoPixelSurface(raster.pixels, int32_t(raster.width), int32_t(raster.height),
                                      size_t(raster.stride) * raster.height,
                                      raster.format == kZVGfxRasterFormatXRGB,
                                      raster.format == kZVGfxRasterFormatUnpremultipliedARGB);
    if (surface == nullptr)
        return;
    // Where the image's own top left corner falls. With a source offset of 10 and a destination of
    // 100 the image starts at 90, so its tenth unit lands on 100.
    double ox = double(mark.dx) - mark.sx, oy = double(mark.dy) - mark.sy;
    // The scales divide, so 2 draws the image at half its size; 0 is taken as unscaled and would
    // otherwise divide by zero.
    double s = d.x_scale == 0 ? 1.0 : d.x_scale, t = d.y_scale == 0 ? 1.0 : d.y_scale;
    // With an offset, part of the image lies left of or above the destination, so the mark's
    // rectangle clips it off. The clip is set before the translation because the rectangle is in
    // the mark's coordinates. Nothing here undoes the clip or the transforms; RenderMark's save
    // and restore do.
    if (mark.sx != 0 || mark.sy != 0)
    {
        cairo_rectangle(m_cr, mark.dx, mark.dy, mark.width, mark.height);
        cairo_clip(m_cr);
    }
    cairo_translate(m_cr, ox, oy);
    if ((d.flags & kZVImageDescriptorHasTransform) != 0)
        cairo_scale(m_cr, d.transform.a, d.transform.d);
    cairo_scale(m_cr, 1 / s, 1 / t);
    cairo_set_source_surface(m_cr, surface, 0, 0);
    cairo_rectangle(m_cr, 0, 0, width, height);
    cairo_fill(m_cr);
    // The Cairo context holds its own reference while the surface is its source, so this one can
    // be dropped at once.
    cairo_surface_destroy(surface);
}

// Saves the Cairo state, clips to the mark, builds the path for its kind and leaves the painting
// to Finish or to a renderer of its own. The single restore at the end undoes the clips,
// transforms and fill rule a case has set, so a case must not return early.
void CairoPrintContext::RenderMark(ZVPrintMark *mark)
{
    if (mark->clip.width == 0 || mark->clip.height == 0)
        return;
    cairo_save(m_cr);
    cairo_rectangle(m_cr, mark->clip.x, mark->clip.y, mark->clip.width, mark->clip.height);
    cairo_clip(m_cr);
    cairo_new_path(m_cr);
    bool stroked = mark->stroke != nullptr;
    // A stroke of width 0 is drawn one unit wide, so it is treated as an odd width below. A line
    // of width 1 at x = 10 is moved to 10.5 and covers 10 to 11; one of width 2 stays at 10 and
    // covers 9 to 11.
    double line = stroked && mark->stroke->width > 0 ? mark->stroke->width : 1.0;
    // Strokes of odd widths lie on pixel centres, as on the screen.
    double centre = stroked && (int32_t(line) % 2) == 1 ? 0.5 : 0.0;
    switch (mark->kind)
    {
    case kZVPrintMarkLine:
    {
        ZVPrintLineMark *l = reinterpret_cast<ZVPrintLineMark *>(mark);
        cairo_move_to(m_cr, l->x1 + centre, l->y1 + centre);
        cairo_line_to(m_cr, l->x2 + centre, l->y2 + centre);
        Finish(mark);
        break;
    }
    case kZVPrintMarkPoints:
    {
        ZVPrintPointsMark *p = reinterpret_cast<ZVPrintPointsMark *>(mark);
        // The first call has no current point, and Cairo then treats it as a move, so no separate
        // start is needed.
        for (uint32_t i = 0; i < p->count; i++)
            cairo_line_to(m_cr, p->points[i].x + centre, p->points[i].y + centre);
        // Filled shapes are always closed; an outline is closed only when the mark asks for it.
        if (!stroked || p->closed)
            cairo_close_path(m_cr);
        Finish(mark);
        break;
    }
    case kZVPrintMarkRectangle:
    {
        ZVPrintRectangleMark *r = reinterpret_cast<ZVPrintRectangleMark *>(mark);
        // Keeps the outline inside the rectangle. With width 4 on a 100 by 50 rectangle the inset
        // is 2 and the path is 96 by 46, so the stroke's outer edge meets the rectangle. A stroke
        // of width 0 gets half a unit, for the one-unit line it is drawn with; a filled rectangle
        // gets none.
        double inset = stroked ? (r->width != 0 ? line / 2 : (mark->stroke->width == 0 ? 0.5 : 0)) : 0;
        double w = r->rect.width - 2 * inset, h = r->rect.height - 2 * inset;
        if (w > 0 && h > 0)
        {
            cairo_rectangle(m_cr, r->rect.x + inset, r->rect.y + inset, w, h);
            Finish(mark);
        }
        break;
    }
    case kZVPrintMarkRoundRectangle:
    {
        ZVPrintRoundRectangleMark *r = reinterpret_cast<ZVPrintRoundRectangleMark *>(mark);
        double inset = stroked ? (r->width != 0 ? line / 2 : (mark->stroke->width == 0 ? 0.5 : 0)) : 0;
        // May add nothing when the inset uses up the rectangle. Finish then works on an empty path
        // and leaves no mark.
        AddRoundRect(r->rect, inset, r->corner);
        Finish(mark);
        break;
    }
    case kZVPrintMarkArc:
    {
        ZVPrintArcMark *a = reinterpret_cast<ZVPrintArcMark *>(mark);
        double inset = stroked ? (a->width != 0 ? line / 2 : (mark->stroke->width == 0 ? 0.5 : 0)) : 0;
        // A filled arc is always built as a sector, whatever the mark says; an outline gets its
        // two radii only when bit 0 of is_sector is set.
        AddEllipseArc(a->rect, inset, a->start, a->span, !stroked || (a->is_sector & 1) != 0);
        Finish(mark);
        break;
    }
    case kZVPrintMarkPath:
    {
        ZVPrintPathMark *p = reinterpret_cast<ZVPrintPathMark *>(mark);
        if (AddPath(*p))
        {
            cairo_set_fill_rule(m_cr, p->even_odd != 0 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            Finish(mark);
        }
        break;
    }
    case kZVPrintMarkText:
        RenderText(*reinterpret_cast<ZVPrintTextMark *>(mark));
        break;
    case kZVPrintMarkImage:
        RenderImage(*reinterpret_cast<ZVPrintImageMark *>(mark));
        break;
    case kZVPrintMarkMetafile:
    {
        // Played record by record onto the page, so its shapes and text stay vectors.
        ZVPrintMetafileMark *m = reinterpret_cast<ZVPrintMetafileMark *>(mark);
        // Two rectangles play different parts: the visible one clips, while the bounds place and
        // size the picture. A partly hidden picture therefore keeps its scale.
        cairo_rectangle(m_cr, m->visible.x, m->visible.y, m->visible.width, m->visible.height);
        cairo_clip(m_cr);
        ZVMetafilePlay(m_cr, nullptr, static_cast<const uint8_t *>(m->bytes), m->length, m->bounds);
        break;
    }
    default:
        // Links have nothing to draw on paper.
        break;
    }
    cairo_restore(m_cr);
}

// The drawing context goes before the surface because it draws into the surface's pixels. Both
// pointers are cleared, so a repeated call does nothing.
void CairoPrintContext::DropRaster()
{
    if (m_raster_context != nullptr)
        ZVGfxContextRelease(m_raster_context);
    m_raster_context = nullptr;
    if (m_raster != nullptr)
        cairo_surface_destroy(m_raster);
    m_raster = nullptr;
}

// Opens a temporary pixel surface for the area and lends a drawing context on it. The context
// stays owned here, and EndRasterFallback releases it after the caller has drawn. A raster still
// open from an earlier call is dropped first.
bool CairoPrintContext::BeginRasterFallback(const ZVRectangle &area, ZVGfxContext *&r_context)
{
    DropRaster();
    // Four times the page's resolution, less for areas so large that it would not fit.
    const double kMaximumPixels = 64.0 * 1024 * 1024;
    m_raster_scale = 4;
    // Halves the scale until the pixels fit: an area of 3000 by 2000 needs 96 million at scale 4,
    // above the limit of about 67 million, and 24 million at scale 2. The product is worked out in
    // double so that it cannot overflow an integer.
    while (m_raster_scale > 1 && double(area.width) * area.height * m_raster_scale * m_raster_scale > kMaximumPixels)
        m_raster_scale /= 2;
    // The loop stops at scale 1, so an area too large even then is refused here, before its size
    // is turned into integers.
    if (area.width == 0 || area.height == 0 || double(area.width) * area.height > kMaximumPixels)
        return false;
    int32_t w = area.width * m_raster_scale, h = area.height * m_raster_scale;
    m_raster = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(m_raster) != CAIRO_STATUS_SUCCESS)
    {
        DropRaster();
        return false;
    }
    // Cairo must be done with the pixels before another drawing library writes to them directly;
    // the matching step is the mark_dirty call in EndRasterFallback.
    cairo_surface_flush(m_raster);
    if (!ZVGfxContextCreateWithPixels(uint32_t(w), uint32_t(h), uint32_t(cairo_image_surface_get_stride(m_raster)),
                                      cairo_image_surface_get_data(m_raster), true, m_raster_context))
    {
        m_raster_context = nullptr;
        DropRaster();
        return false;
    }
    // Marks keep their own coordinates. With an area starting at (100, 50) and scale 4, the point
    // (110, 60) is moved to (10, 10) and lands on pixel (40, 40).
    ZVGfxContextScaleCTM(m_raster_context, float(m_raster_scale), float(m_raster_scale));
    ZVGfxContextTranslateCTM(m_raster_context, -float(area.x), -float(area.y));
    m_raster_area = area;
    r_context = m_raster_context;
    return true;
}

void CairoPrintContext::EndRasterFallback(uintptr_t)
{
    // Nothing was opened, or it was dropped already, so there is nothing to paint.
    if (m_raster == nullptr)
        return;
    // The drawing context is let go before Cairo reads the pixels, and Cairo is then told that
    // they changed outside its own calls.
    ZVGfxContextRelease(m_raster_context);
    m_raster_context = nullptr;
    cairo_surface_mark_dirty(m_raster);
    cairo_save(m_cr);
    cairo_rectangle(m_cr, m_raster_area.x, m_raster_area.y, m_raster_area.width, m_raster_area.height);
    cairo_clip(m_cr);
    cairo_translate(m_cr, m_raster_area.x, m_raster_area.y);
    // Undoes the enlargement, so the raster covers exactly its area while keeping the finer
    // pixels: at scale 4 each one is a quarter of a unit wide.
    cairo_scale(m_cr, 1.0 / m_raster_scale, 1.0 / m_raster_scale);
    cairo_set_source_surface(m_cr, m_raster, 0, 0);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
    DropRaster();
}

// ---- The device ---------------------------------------------------------------------------------

class SystemPrintDevice : public ZVPrinterDevice
{
public:
    ~SystemPrintDevice() override;
    const char *GetError() override { return m_error; }
    ZVPrinterDeviceResult Cancel() override;
    ZVPrinterDeviceResult Show() override;
    ZVPrinterDeviceResult Begin(const ZVPrinterRectangle &source, const ZVPrinterRectangle &destination,
                                ZVDrawingContext *&r_context) override;
    ZVPrinterDeviceResult End(ZVDrawingContext *context) override;
    // Anchors, links and bookmarks are accepted and dropped, so a document that uses them still
    // prints.
    ZVPrinterDeviceResult Anchor(const char *, double, double) override { return kZVPrinterDeviceOk; }
    ZVPrinterDeviceResult Link(const char *, const ZVPrinterRectangle &, uint32_t) override
    {
        return kZVPrinterDeviceOk;
    }
    ZVPrinterDeviceResult Bookmark(const char *, double, double, int32_t, bool) override { return kZVPrinterDeviceOk; }

    ZVPrinterDeviceResult Start(const char *printer, const char *title, const char *output_file,
                                const ZVSystemPrintPage &page, const ZVSystemPrinterOption *options, uint32_t count);
    ZVPrinterDeviceResult Finish();

private:
    // The callback Cairo writes the PDF through when the document goes to a job; the closure is
    // the device itself.
    static cairo_status_t Write(void *closure, const unsigned char *data, unsigned int length);
    ZVPrinterDeviceResult Fail(const char *message);
    void Close();
    bool Healthy() const;

    cairo_surface_t *m_surface = nullptr;
    cairo_t *m_cr = nullptr;
    bool m_page_open = false;
    // Points to a string literal given to Fail and is never freed.
    const char *m_error = nullptr;
    ZVSystemPrintPage m_page = {612, 792, 1};
    ZVPrinterRectangle m_source = {}, m_destination = {};
    // The document in memory, for the job.
    uint8_t *m_document = nullptr;
    size_t m_document_size = 0, m_document_capacity = 0;
    // Set once and never cleared, so a single lost block makes the document unhealthy for good,
    // even if later writes succeed.
    bool m_document_failed = false;
    char *m_printer = nullptr;
    char *m_title = nullptr;
    // Above 0 while a job waits for its document. Sending or cancelling sets it back to 0, so a
    // later Cancel leaves a sent job alone.
    int32_t m_job = 0;
    // The output file and the temporary file beside it that is written first.
    char *m_output = nullptr;
    char *m_temporary = nullptr;
};

SystemPrintDevice::~SystemPrintDevice()
{
    // Must come first: finishing the surface can still write to the temporary file or, through
    // Write, to the document buffer, so both have to exist until then.
    Close();
    if (m_temporary != nullptr)
        unlink(m_temporary);
    ZVMemoryDeallocate(m_temporary);
    ZVMemoryDeallocate(m_output);
    ZVMemoryDeallocate(m_printer);
    ZVMemoryDeallocate(m_title);
    free(m_document);
}

cairo_status_t SystemPrintDevice::Write(void *closure, const unsigned char *data, unsigned int length)
{
    SystemPrintDevice *device = static_cast<SystemPrintDevice *>(closure);
    if (device->m_document_size + length > device->m_document_capacity)
    {
        // Grows by doubling from 65536 bytes, which keeps the number of copies low. With 60000
        // bytes held and 10000 arriving, 70000 do not fit and the buffer becomes 131072.
        size_t capacity = device->m_document_capacity < 65536 ? 65536 : device->m_document_capacity;
        while (capacity < device->m_document_size + length)
            capacity *= 2;
        void *grown = realloc(device->m_document, capacity);
        // After a failed realloc the old block is still valid and still belongs to m_document; the
        // destructor frees it.
        if (grown == nullptr)
        {
            device->m_document_failed = true;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        device->m_document = static_cast<uint8_t *>(grown);
        device->m_document_capacity = capacity;
    }
    memcpy(device->m_document + device->m_document_size, data, length);
    device->m_document_size += length;
    return CAIRO_STATUS_SUCCESS;
}

bool SystemPrintDevice::Healthy() const
{
    // Cairo keeps the first error in its objects and ignores later drawing, so one look here
    // covers all calls made since the last check. Without a Cairo context the answer is false and
    // the surface is not looked at.
    return m_cr != nullptr && cairo_status(m_cr) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS && !m_document_failed;
}

// Can be called again without harm. Finishing writes the rest of the PDF before the last reference
// goes, and with the context cleared the other methods treat the document as over.
void SystemPrintDevice::Close()
{
    if (m_cr != nullptr)
        cairo_destroy(m_cr);
    m_cr = nullptr;
    if (m_surface != nullptr)
    {
        cairo_surface_finish(m_surface);
        cairo_surface_destroy(m_surface);
    }
    m_surface = nullptr;
    m_page_open = false;
}

ZVPrinterDeviceResult SystemPrintDevice::Fail(const char *message)
{
    m_error = message;
    return kZVPrinterDeviceError;
}

ZVPrinterDeviceResult SystemPrintDevice::Start(const char *printer, const char *title, const char *output_file,
                                               const ZVSystemPrintPage &page, const ZVSystemPrinterOption *options,
                                               uint32_t count)
{
    m_page = page;
    // Written as negated comparisons so that a value that is not a number is refused as well as
    // zero and negative ones.
    if (!(m_page.width > 0) || !(m_page.height > 0) || !(m_page.scale > 0))
        return Fail("unable to start document");
    if (!ZVMemoryAllocateCopy(title, strlen(title) + 1, m_title))
        return Fail("unable to start document");
    if (output_file != nullptr)
    {
        // Written beside the output and renamed over it when the document is whole.
        size_t length = strlen(output_file);
        if (!ZVMemoryAllocateCopy(output_file, length + 1, m_output) ||
            !ZVMemoryAllocate(length + 8, m_temporary))
            return Fail("unable to start document");
        // The suffix is seven characters and its closing zero, which are the 8 extra bytes
        // allocated. "out.pdf" becomes "out.pdf.XXXXXX", and mkstemp replaces the X letters. The
        // same folder means the same file system, so the final rename does not have to copy.
        memcpy(m_temporary, output_file, length);
        memcpy(m_temporary + length, ".XXXXXX", 8);
        int fd = mkstemp(m_temporary);
        if (fd < 0)
        {
            // No file was made, so the name is dropped; otherwise the destructor would try to
            // remove it.
            ZVMemoryDeallocate(m_temporary);
            m_temporary = nullptr;
            return Fail("unable to start document");
        }
        // mkstemp has created the file and so reserved the name; Cairo opens it again by that
        // name.
        close(fd);
        m_surface = cairo_pdf_surface_create(m_temporary, m_page.width, m_page.height);
    }
    else
    {
        // Orientation is the pages' own: they are drawn turned, so the option would turn them again.
        const char *names[kZVSystemPrinterMaximumOptions];
        const char *values[kZVSystemPrinterMaximumOptions];
        uint32_t kept = 0;
        // Options beyond the maximum are dropped, and the one left out does not count towards it.
        for (uint32_t i = 0; i < count && kept < kZVSystemPrinterMaximumOptions; i++)
            if (strcmp(options[i].name, "orientation-requested") != 0)
            {
                names[kept] = options[i].name;
                values[kept++] = options[i].value;
            }
        // The printer's name is read only on this branch, so output to a file does not need one.
        // The copy is kept because sending and cancelling the job need the name later.
        if (!ZVMemoryAllocateCopy(printer, strlen(printer) + 1, m_printer) ||
            !ZVPlatformPrintJobCreate(printer, title, kept, names, values, m_job))
            return Fail("unable to start document");
        m_surface = cairo_pdf_surface_create_for_stream(Write, this, m_page.width, m_page.height);
    }
    // Cairo returns an object in an error state instead of null when a surface cannot be made, so
    // a failure on either branch shows up in the Healthy test below.
    m_cr = cairo_create(m_surface);
    if (title[0] != '\0')
        cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, title);
    if (!Healthy())
    {
        // Removes the temporary file or cancels the job just made. Its own result is ignored,
        // since the caller is to see an error and not a cancel.
        Cancel();
        return Fail("unable to start document");
    }
    return kZVPrinterDeviceOk;
}

ZVPrinterDeviceResult SystemPrintDevice::Cancel()
{
    // Closing comes before the removal, since finishing the surface still writes to the file.
    // Afterwards there is no Cairo context, and Begin, Show, End and Finish answer success without
    // doing anything.
    Close();
    if (m_temporary != nullptr)
    {
        unlink(m_temporary);
        ZVMemoryDeallocate(m_temporary);
        m_temporary = nullptr;
    }
    if (m_job > 0)
        ZVPlatformPrintJobCancel(m_printer, m_job);
    m_job = 0;
    return kZVPrinterDeviceCancelled;
}

ZVPrinterDeviceResult SystemPrintDevice::Show()
{
    // The document was cancelled or has failed; that was reported when it happened.
    if (m_cr == nullptr)
        return kZVPrinterDeviceOk;
    // A page shown without a drawing is an empty page.
    cairo_show_page(m_cr);
    m_page_open = false;
    if (!Healthy())
    {
        Cancel();
        return Fail("unable to end page");
    }
    return kZVPrinterDeviceOk;
}

ZVPrinterDeviceResult SystemPrintDevice::Begin(const ZVPrinterRectangle &source,
                                               const ZVPrinterRectangle &destination, ZVDrawingContext *&r_context)
{
    r_context = nullptr;
    if (m_cr == nullptr)
        return kZVPrinterDeviceOk;
    // The size is set once a page, at its first drawing, because Cairo wants it before anything is
    // drawn on the page. Later drawings on the same page skip this.
    if (!m_page_open)
    {
        cairo_pdf_surface_set_size(m_surface, m_page.width, m_page.height);
        m_page_open = true;
        if (!Healthy())
        {
            Cancel();
            return Fail("unable to begin page");
        }
    }
    // The context borrows the device's Cairo context. Nothing reaches the page yet; End plays the
    // marks gathered in it.
    CairoPrintContext *context = new (std::nothrow) CairoPrintContext(ZVPrinterPixelBounds(source), m_cr);
    if (context == nullptr)
        return Fail("unable to begin page");
    // Kept for End, which does the mapping. There is one pair for the device, so a drawing must be
    // ended before the next begins.
    m_source = source;
    m_destination = destination;
    r_context = context;
    return kZVPrinterDeviceOk;
}

ZVPrinterDeviceResult SystemPrintDevice::End(ZVDrawingContext *drawing)
{
    CairoPrintContext *context = static_cast<CairoPrintContext *>(drawing);
    if (context == nullptr)
        return kZVPrinterDeviceOk;
    // After a cancel between Begin and End, the context still holds a pointer to a Cairo context
    // that is gone. This test keeps the marks from being played, and the drawing is only deleted.
    if (m_cr != nullptr)
    {
        // Card coordinates onto the page's points: the source's whole pixels onto the
        // destination, at the paper scale.
        double sl = std::floor(m_source.left), st = std::floor(m_source.top);
        double sw = std::floor(m_source.right) - sl, sh = std::floor(m_source.bottom) - st;
        double dw = m_destination.right - m_destination.left, dh = m_destination.bottom - m_destination.top;
        // An empty source would divide by zero below, and an empty destination has no room to draw
        // in.
        if (sw > 0 && sh > 0 && dw > 0 && dh > 0)
        {
            cairo_save(m_cr);
            cairo_scale(m_cr, m_page.scale, m_page.scale);
            cairo_rectangle(m_cr, m_destination.left, m_destination.top, dw, dh);
            cairo_clip(m_cr);
            // Cairo applies the transform added last to the coordinates first, so a point loses
            // the source origin, is scaled to the destination and is then moved there. With a
            // source of 0 to 400, a destination of 50 to 250 and paper scale 1, card x 100 becomes
            // 100 × 0.5 + 50 = 100 points.
            cairo_translate(m_cr, m_destination.left, m_destination.top);
            cairo_scale(m_cr, dw / sw, dh / sh);
            cairo_translate(m_cr, -sl, -st);
            context->RenderPage();
            cairo_restore(m_cr);
        }
    }
    delete context;
    return kZVPrinterDeviceOk;
}

ZVPrinterDeviceResult SystemPrintDevice::Finish()
{
    if (m_cr == nullptr)
        return kZVPrinterDeviceOk;
    // Ends a page that has drawings but was not shown; a page already ended by Show is not ended
    // twice.
    if (m_page_open)
        cairo_show_page(m_cr);
    m_page_open = false;
    // Read while the Cairo context still exists, because Healthy answers false without one.
    bool healthy = Healthy();
    cairo_destroy(m_cr);
    m_cr = nullptr;
    cairo_surface_finish(m_surface);
    // Checked again because finishing writes the last parts of the PDF, and that can fail after
    // the drawing went well.
    healthy = healthy && cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS && !m_document_failed;
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    if (!healthy)
    {
        Cancel();
        return Fail("unable to finish document");
    }
    if (m_temporary != nullptr)
    {
        // The rename replaces the output in one step, so the output's name does not refer to a
        // half-written document. If it fails, Cancel removes the temporary file.
        if (rename(m_temporary, m_output) != 0)
        {
            Cancel();
            return Fail("unable to finish document");
        }
        // The temporary name no longer exists, so it is forgotten here and the destructor has
        // nothing to remove.
        ZVMemoryDeallocate(m_temporary);
        m_temporary = nullptr;
        return kZVPrinterDeviceOk;
    }
    if (!ZVPlatformPrintJobSend(m_printer, m_job, m_title, m_document, m_document_size))
    {
        Cancel();
        return Fail("unable to finish document");
    }
    // The document is with the job now, so the number is cleared and nothing can cancel it from
    // here.
    m_job = 0;
    return kZVPrinterDeviceOk;
}
} // namespace

ZVPrinterDeviceResult ZVSystemPrintDeviceCreate(const char *printer, const char *title, const char *output_file,
                                                const ZVSystemPrintPage &page, const ZVSystemPrinterOption *options,
                                                uint32_t option_count, ZVPrinterDevice *&r_device)
{
    SystemPrintDevice *device = new (std::nothrow) SystemPrintDevice;
    if (device == nullptr)
        return kZVPrinterDeviceError;
    // A missing title becomes an empty one, because Start measures and copies it without a test.
    ZVPrinterDeviceResult result =
        device->Start(printer, title != nullptr ? title : "", output_file, page, options, option_count);
    if (result != kZVPrinterDeviceOk)
    {
        // The device goes away together with its error text, so the caller has only the result
        // code, and r_device is left as it was.
        delete device;
        return result;
    }
    r_device = device;
    return kZVPrinterDeviceOk;
}

ZVPrinterDeviceResult ZVSystemPrintDeviceFinish(ZVPrinterDevice *device)
{
    if (device == nullptr)
        return kZVPrinterDeviceError;
    // The device must have come from ZVSystemPrintDeviceCreate, since the cast does not check its
    // type. It is deleted whether or not finishing worked, so the caller must not use it, or the
    // text from GetError, afterwards.
    ZVPrinterDeviceResult result = static_cast<SystemPrintDevice *>(device)->Finish();
    delete device;
    return result;
}
