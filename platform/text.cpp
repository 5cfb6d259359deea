// Platform text over Pango: a font is a Pango font description with a serial; measuring,
// outlines and glyph runs lay the text out as one line in a Pango context of the calling
// thread's own, and rendering lays it out on the caller's Cairo context.
//
// Each thread keeps two contexts: one with hinted metrics for text placed on the device's
// pixels, and one without hinting, whose widths scale linearly with the size (the ideal layout).
// Pango's default font map is already one per thread.
#include "platform/text.h"

#include <pango/pangocairo.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Turns UTF-16 text into UTF-8, lays it out as one Pango line and then measures it, draws it,
// walks its outline or reports its glyph runs. Every font, whether asked for by name, copied at
// another size or made for a run, comes out of FontMake, which loads it once to fix its family and
// metrics. After a font is handed out only its reference count changes, and its last release frees
// it. The calls on one thread share that thread's contexts, so a call that changes a context's
// matrix must put it back before it returns.
struct ZVPlatformTextFont
{
    // Atomic, since retains and releases may come from different threads. A new font starts with
    // one reference, which belongs to whoever receives it.
    std::atomic<int32_t> references;
    // Unique to each font made in the process, copies at another size included. It starts at 1, so
    // the 0 answered for a null font matches no font.
    uint64_t serial;
    // Owned by the font and freed with it. Its size is absolute, in Pango units of 1/1024 pixel.
    PangoFontDescription *description;
    double size;
    double ascent, descent; // pixels
    char face[128];
    char family[128];
};

namespace
{
// The faces Windows programs ask for and the installed families that stand in for them, with
// the same metrics where one exists.
struct FaceStandIn
{
    const char *face;
    const char *family;
};

// Matched on the whole name without regard to case. The table is applied before Pango is asked,
// whether or not a family of the asked name is installed.
const FaceStandIn kFaceStandIns[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Segoe UI", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"MS Sans Serif", "DejaVu Sans"},
    {"Microsoft Sans Serif", "DejaVu Sans"},
    {"MS Shell Dlg", "DejaVu Sans"},
    {"MS Shell Dlg 2", "DejaVu Sans"},
    {"Lucida Console", "DejaVu Sans Mono"},
    {"Consolas", "DejaVu Sans Mono"},
    {"Georgia", "DejaVu Serif"},
};

// The result is either a static string of the table or the argument itself, so it lives no longer
// than the argument.
const char *StandInFor(const char *face)
{
    for (const FaceStandIn &row : kFaceStandIns)
        if (strcasecmp(row.face, face) == 0)
            return row.family;
    return face;
}

std::atomic<uint64_t> s_next_serial{1};

// The contexts are made on first use and released when the thread ends. They must not be handed to
// another thread.
struct ThreadText
{
    PangoContext *device = nullptr;
    PangoContext *ideal = nullptr;
    ~ThreadText()
    {
        if (device != nullptr)
            g_object_unref(device);
        if (ideal != nullptr)
            g_object_unref(ideal);
    }
};

thread_local ThreadText t_text;

// The font map is borrowed from Pango and is not released here, while the context returned belongs
// to the caller. Pango copies the font options, so they can be destroyed straight away.
PangoContext *MakeContext(bool hinted)
{
    PangoFontMap *map = pango_cairo_font_map_get_default();
    if (map == nullptr)
        return nullptr;
    PangoContext *context = pango_font_map_create_context(map);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, hinted ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, hinted ? CAIRO_HINT_METRICS_ON : CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // Rounding goes with hinting: the device context puts glyphs on whole units, while the ideal
    // one keeps fractions, without which its widths would not grow in proportion to the size.
    pango_context_set_round_glyph_positions(context, hinted);
    return context;
}

// The context stays the thread's own, so callers do not unref it. A failed creation leaves the
// slot null, and the next call tries again.
PangoContext *ThreadContext(bool hinted)
{
    PangoContext *&context = hinted ? t_text.device : t_text.ideal;
    if (context == nullptr)
        context = MakeContext(hinted);
    return context;
}

// UTF-16 as UTF-8, a lone surrogate as U+FFFD; optionally the UTF-16 index of every UTF-8 byte.
struct Utf8Text
{
    char *bytes = nullptr;
    uint32_t length = 0;
    uint32_t *units = nullptr; // per byte, the index of the code unit it came from
    ~Utf8Text()
    {
        free(bytes);
        free(units);
    }
};

// On failure r_text may already hold one of its buffers, and its destructor frees it. It must be
// passed in empty, since buffers it already held would be lost.
bool ToUtf8(const uint16_t *text, uint32_t count, bool with_units, Utf8Text &r_text)
{
    // Three bytes for each unit are enough: a single unit encodes to at most three bytes, and a
    // surrogate pair takes four bytes for its two units. The extra byte is for the terminator.
    r_text.bytes = static_cast<char *>(malloc(size_t(count) * 3 + 1));
    if (r_text.bytes == nullptr)
        return false;
    if (with_units && (r_text.units = static_cast<uint32_t *>(malloc((size_t(count) * 3 + 1) * 4))) == nullptr)
        return false;
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        uint32_t start = i, c = text[i];
        // A pair is joined only when the high half is directly followed by a low half. For D83D
        // DE00 this gives 10000 + (3D << 10) + 200 = 1F600 (hexadecimal), and i moves past the
        // second unit while start keeps the first.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        // NUL would end Pango's text early.
        if (c == 0)
            c = 0xFFFD;
        char encoded[4];
        uint32_t length = uint32_t(g_unichar_to_utf8(c, encoded));
        for (uint32_t k = 0; k < length; k++)
        {
            // All bytes of a character carry the index of its first unit, so the second unit of a
            // pair appears nowhere in the table. ReportRun depends on this when it fills its
            // cluster map.
            if (with_units)
                r_text.units[n] = start;
            r_text.bytes[n++] = encoded[k];
        }
    }
    r_text.bytes[n] = 0;
    // One entry past the last byte, so that a run reaching the end of the text finds its end index
    // as it would any other.
    if (with_units)
        r_text.units[n] = count;
    r_text.length = n;
    return true;
}

// A one-line layout of the text in the font.
PangoLayout *MakeLayout(PangoContext *context, ZVPlatformTextFont *font, const Utf8Text &text)
{
    PangoLayout *layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font->description);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, text.bytes, int(text.length));
    return layout;
}

bool LayoutText(PangoContext *context, ZVPlatformTextFont *font, const uint16_t *text, uint32_t count,
                PangoLayout *&r_layout)
{
    // This can go at the end of the function though the layout lives on, because Pango keeps its
    // own copy of the text.
    Utf8Text utf8;
    if (context == nullptr || font == nullptr || !ToUtf8(text, count, false, utf8))
        return false;
    r_layout = MakeLayout(context, font, utf8);
    return r_layout != nullptr;
}

void CopyName(char *to, size_t size, const char *from)
{
    snprintf(to, size, "%s", from != nullptr ? from : "");
}

// Loads the font to learn its family and metrics.
bool FontResolve(ZVPlatformTextFont *font, const char *face)
{
    // The unhinted context gives ascent and descent that are not rounded to pixels, which the cell
    // height calculation relies on when it scales them.
    PangoContext *context = ThreadContext(false);
    if (context == nullptr)
        return false;
    PangoFont *loaded = pango_context_load_font(context, font->description);
    if (loaded == nullptr)
        return false;
    PangoFontDescription *chosen = pango_font_describe(loaded);
    CopyName(font->family, sizeof font->family, pango_font_description_get_family(chosen));
    pango_font_description_free(chosen);
    // The face asked is answered when it, or its stand-in, is what draws.
    const char *wanted = StandInFor(face);
    // With Liberation Sans installed, a request for Arial keeps the face name Arial. If Pango
    // falls back to DejaVu Sans instead, both face and family read DejaVu Sans.
    CopyName(font->face, sizeof font->face, strcasecmp(wanted, font->family) == 0 ? face : font->family);
    PangoFontMetrics *metrics = pango_font_get_metrics(loaded, nullptr);
    // Pango's metrics count 1/1024 pixel, so 14848 becomes 14.5.
    font->ascent = pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE);
    font->descent = pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE);
    pango_font_metrics_unref(metrics);
    g_object_unref(loaded);
    return true;
}

// Takes over the description in every case: it is freed here when the allocation fails, and by the
// release when the font cannot be resolved. Callers must not touch it afterwards, and r_font is
// set only on success.
bool FontMake(PangoFontDescription *description, const char *face, double em_pixels, ZVPlatformTextFont *&r_font)
{
    ZVPlatformTextFont *font = new (std::nothrow) ZVPlatformTextFont;
    if (font == nullptr)
    {
        pango_font_description_free(description);
        return false;
    }
    font->references = 1;
    font->serial = s_next_serial++;
    font->description = description;
    font->size = em_pixels;
    // Replaces whatever size the description came with, so a description taken from a loaded font
    // can be passed in as it is.
    pango_font_description_set_absolute_size(description, em_pixels * PANGO_SCALE);
    if (!FontResolve(font, face))
    {
        ZVPlatformTextFontRelease(font);
        return false;
    }
    r_font = font;
    return true;
}

// Indexed by the weight in hundreds less one: 100 is the first entry, 400 the fourth (normal), 700
// the seventh (bold) and 900 the last.
const PangoWeight kWeights[] = {PANGO_WEIGHT_THIN,     PANGO_WEIGHT_ULTRALIGHT, PANGO_WEIGHT_LIGHT,
                                PANGO_WEIGHT_NORMAL,   PANGO_WEIGHT_MEDIUM,     PANGO_WEIGHT_SEMIBOLD,
                                PANGO_WEIGHT_BOLD,     PANGO_WEIGHT_ULTRABOLD,  PANGO_WEIGHT_HEAVY};
} // namespace

bool ZVPlatformTextFontCreate(const char *face, double em_pixels, int32_t weight, ZVPlatformTextSlant slant,
                              ZVPlatformTextFont *&r_font)
{
    // Written as a negation so that a NaN size is refused too.
    if (face == nullptr || !(em_pixels > 0) || em_pixels > 32767)
        return false;
    PangoFontDescription *description = pango_font_description_new();
    pango_font_description_set_family(description, StandInFor(face));
    // Rounds to the nearest hundred, and zero or less means normal. A weight of 650 gives step 7,
    // bold; 20 gives 0, raised to 1; 950 gives 10, lowered to 9.
    int32_t step = weight <= 0 ? 4 : (weight + 50) / 100;
    pango_font_description_set_weight(description, kWeights[(step < 1 ? 1 : step > 9 ? 9 : step) - 1]);
    pango_font_description_set_style(description, slant == kZVPlatformTextSlantItalic    ? PANGO_STYLE_ITALIC
                                                  : slant == kZVPlatformTextSlantOblique ? PANGO_STYLE_OBLIQUE
                                                                                         : PANGO_STYLE_NORMAL);
    return FontMake(description, face, em_pixels, r_font);
}

// Finds the em size whose ascent and descent together fill the cell. A probe font is measured
// first, since the ratio of cell to em is known only once the font is loaded.
bool ZVPlatformTextFontCreateWithCellHeight(const char *face, double cell_pixels, int32_t weight,
                                            ZVPlatformTextSlant slant, ZVPlatformTextFont *&r_font)
{
    ZVPlatformTextFont *probe;
    if (!(cell_pixels > 0) || !ZVPlatformTextFontCreate(face, 256, weight, slant, probe))
        return false;
    double cell = probe->ascent + probe->descent;
    ZVPlatformTextFont *font = nullptr;
    // The metrics grow in proportion to the em. If the probe's cell is 320 pixels for its em of
    // 256, a cell of 20 needs an em of 20 * 256 / 320 = 16. A font without height is refused
    // before the division.
    bool made = cell > 0 && ZVPlatformTextFontCopyWithSize(probe, cell_pixels * 256 / cell, font);
    if (made)
        CopyName(font->face, sizeof font->face, probe->face);
    ZVPlatformTextFontRelease(probe);
    if (made)
        r_font = font;
    return made;
}

bool ZVPlatformTextFontCopyWithSize(ZVPlatformTextFont *font, double em_pixels, ZVPlatformTextFont *&r_font)
{
    if (font == nullptr || !(em_pixels > 0) || em_pixels > 32767)
        return false;
    ZVPlatformTextFont *copy;
    // FontMake owns the description it is given and changes its size, so it gets a duplicate and
    // the source font stays as it was.
    if (!FontMake(pango_font_description_copy(font->description), font->face, em_pixels, copy))
        return false;
    CopyName(copy->face, sizeof copy->face, font->face);
    r_font = copy;
    return true;
}

// Hands back its argument, null included, so it can be used inside an assignment.
ZVPlatformTextFont *ZVPlatformTextFontRetain(ZVPlatformTextFont *font)
{
    if (font != nullptr)
        font->references++;
    return font;
}

void ZVPlatformTextFontRelease(ZVPlatformTextFont *font)
{
    // The decrement and the test are one atomic step, so of several threads releasing at once
    // exactly one sees zero and frees the font.
    if (font == nullptr || --font->references != 0)
        return;
    pango_font_description_free(font->description);
    delete font;
}

uint64_t ZVPlatformTextFontGetSerial(ZVPlatformTextFont *font) { return font != nullptr ? font->serial : 0; }
double ZVPlatformTextFontGetSize(ZVPlatformTextFont *font) { return font != nullptr ? font->size : 0; }
const char *ZVPlatformTextFontGetFace(ZVPlatformTextFont *font) { return font != nullptr ? font->face : ""; }
const char *ZVPlatformTextFontGetFamily(ZVPlatformTextFont *font) { return font != nullptr ? font->family : ""; }

bool ZVPlatformTextFontGetMetrics(ZVPlatformTextFont *font, double &r_ascent, double &r_descent)
{
    if (font == nullptr)
        return false;
    r_ascent = font->ascent;
    r_descent = font->descent;
    return true;
}

// The width is in the text's own units, before the scale is applied. The scale matters only when
// hinted, since it decides which device pixels the metrics are fitted to; the unhinted width
// ignores it, but a zero or non-finite scale is refused either way.
bool ZVPlatformTextMeasure(ZVPlatformTextFont *font, const uint16_t *text, uint32_t count, double sx, double sy,
                           bool hinted, double &r_width)
{
    PangoContext *context = ThreadContext(hinted);
    if (context == nullptr || !(std::isfinite(sx) && std::isfinite(sy)) || sx == 0 || sy == 0)
        return false;
    PangoMatrix matrix = {sx, 0, 0, sy, 0, 0};
    pango_context_set_matrix(context, hinted ? &matrix : nullptr);
    PangoLayout *layout;
    bool made = LayoutText(context, font, text, count, layout);
    if (made)
    {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        r_width = logical.width / double(PANGO_SCALE);
        g_object_unref(layout);
    }
    // The context outlives this call and is shared with the thread's other layouts, so the matrix
    // is cleared even when no layout could be made.
    pango_context_set_matrix(context, nullptr);
    return made;
}

// Tells how far the ink reaches beyond the advance box on each side, in pixels.
bool ZVPlatformTextGetOverhangs(ZVPlatformTextFont *font, const uint16_t *text, uint32_t count, double &r_left,
                                double &r_right)
{
    PangoLayout *layout;
    if (!LayoutText(ThreadContext(true), font, text, count, layout))
        return false;
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    g_object_unref(layout);
    // Ink that stays inside the box counts as 0, not as a negative overhang. With a logical box
    // from 0 to 10240 and ink from -1024 to 11264, both sides come out as 1 pixel.
    r_left = fmax(0, (logical.x - ink.x) / double(PANGO_SCALE));
    r_right = fmax(0, ((ink.x + ink.width) - (logical.x + logical.width)) / double(PANGO_SCALE));
    return true;
}

// The callback receives 0 for a move, 1 for a line, 2 for a curve and 3 for a close, with one
// point for a move or line and three for a curve. The coordinates are pixels from the left end of
// the baseline, with y growing downwards.
bool ZVPlatformTextOutline(ZVPlatformTextFont *font, const uint16_t *text, uint32_t count, double fixed_advance,
                           ZVPlatformTextPathCallback callback, void *context)
{
    PangoLayout *layout;
    if (!LayoutText(ThreadContext(false), font, text, count, layout))
        return false;
    PangoLayoutLine *line = pango_layout_get_line_readonly(layout, 0);
    if (line != nullptr && fixed_advance > 0)
        for (GSList *runs = line->runs; runs != nullptr; runs = runs->next)
        {
            PangoGlyphString *glyphs = static_cast<PangoGlyphItem *>(runs->data)->glyphs;
            for (int i = 0; i < glyphs->num_glyphs; i++)
            {
                // The first glyph of each cluster takes the whole advance and the rest take none,
                // so a letter and its separate accent together move on by one step. An advance of
                // 7.5 becomes 7680 Pango units.
                bool starts = i == 0 || glyphs->log_clusters[i] != glyphs->log_clusters[i - 1];
                glyphs->glyphs[i].geometry.width = starts ? int(lround(fixed_advance * PANGO_SCALE)) : 0;
            }
        }
    // Nothing is painted on this surface; Cairo needs a target before it can build a path, and the
    // smallest will do.
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t *cairo = cairo_create(surface);
    cairo_move_to(cairo, 0, 0);
    if (line != nullptr)
        pango_cairo_layout_line_path(cairo, line);
    cairo_path_t *path = cairo_copy_path(cairo);
    bool ok = path->status == CAIRO_STATUS_SUCCESS;
    // Each element is a header followed by its points, and the header's length counts both, so
    // adding it leads to the next header.
    for (int i = 0; ok && i < path->num_data; i += path->data[i].header.length)
    {
        const cairo_path_data_t *data = &path->data[i];
        double points[6];
        switch (data->header.type)
        {
        case CAIRO_PATH_MOVE_TO:
        case CAIRO_PATH_LINE_TO:
            points[0] = data[1].point.x, points[1] = data[1].point.y;
            callback(context, data->header.type == CAIRO_PATH_MOVE_TO ? 0 : 1, points);
            break;
        case CAIRO_PATH_CURVE_TO:
            for (int k = 0; k < 3; k++)
                points[2 * k] = data[k + 1].point.x, points[2 * k + 1] = data[k + 1].point.y;
            callback(context, 2, points);
            break;
        case CAIRO_PATH_CLOSE_PATH:
            // A close has no points, so the callback must not read the array for it.
            callback(context, 3, points);
            break;
        }
    }
    cairo_path_destroy(path);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    g_object_unref(layout);
    return ok;
}

// Draws with the baseline's left end at the origin of the caller's coordinates, in the source
// colour set there. A caller who wants the text elsewhere moves the origin first, and the current
// point is changed.
bool ZVPlatformTextRender(ZVPlatformTextFont *font, const uint16_t *text, uint32_t count, bool right_to_left,
                          cairo_t *cairo)
{
    Utf8Text utf8;
    if (font == nullptr || cairo == nullptr || !ToUtf8(text, count, false, utf8))
        return false;
    // Made from the caller's Cairo context, not taken from the thread, so that the layout follows
    // its transformation and resolution. It belongs to this call and is released below.
    PangoContext *context = pango_cairo_create_context(cairo);
    if (context == nullptr)
        return false;
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    if (right_to_left)
        pango_context_set_base_dir(context, PANGO_DIRECTION_RTL);
    PangoLayout *layout = MakeLayout(context, font, utf8);
    // Otherwise Pango would take the direction from the text's own letters and override the base
    // direction, for example for a Latin word in a right-to-left line.
    if (right_to_left)
        pango_layout_set_auto_dir(layout, FALSE);
    PangoLayoutLine *line = pango_layout_get_line_readonly(layout, 0);
    cairo_move_to(cairo, 0, 0);
    if (line != nullptr)
        pango_cairo_show_layout_line(cairo, line);
    g_object_unref(layout);
    g_object_unref(context);
    // Cairo's error state stays once set, so an error from before this call also makes it answer
    // false.
    return cairo_status(cairo) == CAIRO_STATUS_SUCCESS;
}

bool ZVPlatformFontListFamilies(ZVPlatformFontFamilyCallback callback, void *context)
{
    PangoFontMap *map = pango_cairo_font_map_get_default();
    if (map == nullptr)
        return false;
    PangoFontFamily **families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    bool ok = count > 0;
    // The callback stops the listing by returning false, and the whole call then returns false as
    // well. Having no families at all is also a failure.
    for (int i = 0; ok && i < count; i++)
        ok = callback(context, pango_font_family_get_name(families[i]));
    // Only the array is ours to free; the families in it belong to the font map.
    g_free(families);
    return ok;
}

bool ZVPlatformFontFamilyIsScalable(const char *family, bool &r_installed, bool &r_scalable)
{
    PangoFontMap *map = pango_cairo_font_map_get_default();
    if (map == nullptr || family == nullptr)
        return false;
    PangoFontFamily **families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    r_installed = false;
    r_scalable = false;
    const char *wanted = StandInFor(family);
    for (int i = 0; i < count && !r_installed; i++)
    {
        if (strcasecmp(pango_font_family_get_name(families[i]), wanted) != 0)
            continue;
        r_installed = true;
        PangoFontFace **faces = nullptr;
        int face_count = 0;
        pango_font_family_list_faces(families[i], &faces, &face_count);
        int *sizes = nullptr, size_count = 0;
        // The first face decides for the whole family.
        if (face_count > 0)
            pango_font_face_list_sizes(faces[0], &sizes, &size_count);
        // Outline faces list no sizes.
        r_scalable = sizes == nullptr;
        g_free(sizes);
        g_free(faces);
    }
    g_free(families);
    return true;
}

// Collects the kinds of face the family has into a set of bits, so several faces of one kind, such
// as a light and a medium, count once.
bool ZVPlatformFontFamilyFaces(const char *family, bool &r_installed, uint32_t &r_faces)
{
    PangoFontMap *map = pango_cairo_font_map_get_default();
    if (map == nullptr || family == nullptr)
        return false;
    PangoFontFamily **families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    r_installed = false;
    r_faces = 0;
    const char *wanted = StandInFor(family);
    for (int i = 0; i < count && !r_installed; i++)
    {
        if (strcasecmp(pango_font_family_get_name(families[i]), wanted) != 0)
            continue;
        r_installed = true;
        PangoFontFace **faces = nullptr;
        int face_count = 0;
        pango_font_family_list_faces(families[i], &faces, &face_count);
        for (int j = 0; j < face_count; j++)
        {
            // Faces the renderer makes by emboldening or slanting another are not the family's.
            if (pango_font_face_is_synthesized(faces[j]))
                continue;
            PangoFontDescription *description = pango_font_face_describe(faces[j]);
            // Semibold lies below the limit and is counted with the regular faces.
            bool bold = pango_font_description_get_weight(description) >= PANGO_WEIGHT_BOLD;
            // Italic and oblique faces both count as italic.
            bool slanted = pango_font_description_get_style(description) != PANGO_STYLE_NORMAL;
            pango_font_description_free(description);
            r_faces |= slanted ? (bold ? kZVPlatformFaceBoldItalic : kZVPlatformFaceItalic)
                               : (bold ? kZVPlatformFaceBold : kZVPlatformFaceRegular);
        }
        g_free(faces);
    }
    g_free(families);
    return true;
}

namespace
{
// One run's arrays, made for the callback.
struct RunBuffers
{
    uint16_t *characters = nullptr;
    uint16_t *clusters = nullptr;
    ZVPlatformGlyph *glyphs = nullptr;
    ~RunBuffers()
    {
        free(characters);
        free(clusters);
        free(glyphs);
    }
};

// Hands one run to the callback and returns its answer, false ending the walk over the runs. The
// arrays are freed and the font is released once the callback is done, so it must copy the arrays
// and retain the font if it wants to keep them.
bool ReportRun(PangoGlyphItem *item, const Utf8Text &utf8, const uint16_t *text, ZVPlatformGlyphRunCallback callback,
               void *context)
{
    PangoItem *pango_item = item->item;
    PangoGlyphString *glyphs = item->glyphs;
    // Pango counts a run in UTF-8 bytes; the unit table turns both ends into UTF-16 indices. The
    // end is the first unit after the run, for the last run the entry stored past the text.
    uint32_t first = utf8.units[pango_item->offset], last = utf8.units[pango_item->offset + pango_item->length];
    uint32_t character_count = last - first, glyph_count = uint32_t(glyphs->num_glyphs);
    RunBuffers buffers;
    // One element more than needed keeps the size above zero, as malloc may return null for zero
    // bytes and that would pass for a failure.
    buffers.characters = static_cast<uint16_t *>(malloc((character_count + 1) * sizeof(uint16_t)));
    buffers.clusters = static_cast<uint16_t *>(malloc((character_count + 1) * sizeof(uint16_t)));
    buffers.glyphs = static_cast<ZVPlatformGlyph *>(malloc((glyph_count + 1) * sizeof(ZVPlatformGlyph)));
    if (buffers.characters == nullptr || buffers.clusters == nullptr || buffers.glyphs == nullptr)
        return false;
    memcpy(buffers.characters, text + first, character_count * sizeof(uint16_t));
    for (uint32_t i = 0; i < glyph_count; i++)
    {
        const PangoGlyphInfo &info = glyphs->glyphs[i];
        uint32_t index = info.glyph;
        // A character the font lacks comes with this flag and its code point in place of a glyph
        // index, so it is reported as glyph 0, the missing glyph.
        if ((index & PANGO_GLYPH_UNKNOWN_FLAG) != 0)
            index = 0;
        buffers.glyphs[i] = {index, info.geometry.x_offset / double(PANGO_SCALE),
                             info.geometry.y_offset / double(PANGO_SCALE), info.geometry.width / double(PANGO_SCALE)};
    }
    // Each character maps to the first (leftmost) glyph of the cluster that holds it: the cluster
    // starting at the largest byte offset not after the character's.
    uint32_t length = uint32_t(pango_item->length);
    // For each byte of the run, the lowest glyph index among the glyphs whose cluster starts
    // there, or UINT32_MAX where none starts.
    uint32_t *first_glyph = static_cast<uint32_t *>(malloc((length + 1) * sizeof(uint32_t)));
    if (first_glyph == nullptr)
        return false;
    for (uint32_t b = 0; b <= length; b++)
        first_glyph[b] = UINT32_MAX;
    for (uint32_t i = 0; i < glyph_count; i++)
    {
        uint32_t start = uint32_t(glyphs->log_clusters[i]);
        if (start < length && i < first_glyph[start])
            first_glyph[start] = i;
    }
    // Fills the map with UINT16_MAX, which marks units that no byte points to.
    memset(buffers.clusters, 0xFF, character_count * sizeof(uint16_t));
    uint32_t current = 0;
    for (uint32_t b = 0; b < length; b++)
    {
        // A byte where no cluster starts keeps the glyph of the cluster before it. For an fi
        // ligature drawn as one glyph both letters map to glyph 0; in a right-to-left run of two
        // letters, whose glyphs are stored in visual order, the map is 1, 0.
        if (first_glyph[b] != UINT32_MAX)
            current = first_glyph[b];
        uint32_t c = utf8.units[pango_item->offset + b] - first;
        // Only the first byte of a character writes its entry; the continuation bytes have the
        // same unit index and are passed over.
        if (b == 0 || utf8.units[pango_item->offset + b - 1] - first != c)
            buffers.clusters[c] = uint16_t(current);
    }
    free(first_glyph);
    // The second unit of a surrogate pair shares its first unit's glyph.
    for (uint32_t c = 0; c < character_count; c++)
        if (buffers.clusters[c] == UINT16_MAX)
            buffers.clusters[c] = c > 0 ? buffers.clusters[c - 1] : 0;
    PangoFontDescription *description = pango_font_describe(pango_item->analysis.font);
    ZVPlatformTextFont *font;
    // The run's own font can differ from the one asked for where Pango substituted another for
    // missing characters. It is made at 256 pixels, the size the layout used, so the glyph
    // positions agree with it.
    if (!FontMake(description, pango_font_description_get_family(description), 256, font))
        return false;
    ZVPlatformGlyphRun run = {buffers.characters, buffers.clusters, character_count, buffers.glyphs,
                              glyph_count,        pango_item->analysis.level, font};
    bool go_on = callback(context, run);
    ZVPlatformTextFontRelease(font);
    return go_on;
}
} // namespace

// Reports the runs from left to right, as Pango orders them in a line. Positions and advances are
// for an em of 256 pixels whatever the font's size: an advance of 128 means 8 pixels at size 16.
bool ZVPlatformTextLayoutGlyphRuns(ZVPlatformTextFont *font, const uint16_t *text, uint32_t count,
                                   ZVPlatformGlyphRunCallback callback, void *context)
{
    ZVPlatformTextFont *em;
    if (font == nullptr || !ZVPlatformTextFontCopyWithSize(font, 256, em))
        return false;
    Utf8Text utf8;
    PangoContext *pango = ThreadContext(false);
    // The unit table is asked for here because ReportRun needs it to get from Pango's byte offsets
    // back to the caller's text.
    bool ok = pango != nullptr && ToUtf8(text, count, true, utf8);
    PangoLayout *layout = ok ? MakeLayout(pango, em, utf8) : nullptr;
    PangoLayoutLine *line = layout != nullptr ? pango_layout_get_line_readonly(layout, 0) : nullptr;
    if (line != nullptr && callback != nullptr)
        for (GSList *runs = line->runs; ok && runs != nullptr; runs = runs->next)
            ok = ReportRun(static_cast<PangoGlyphItem *>(runs->data), utf8, text, callback, context);
    if (layout != nullptr)
        g_object_unref(layout);
    ZVPlatformTextFontRelease(em);
    // Empty text succeeds without a line, while for other text a missing line is a failure.
    return ok && (count == 0 || line != nullptr);
}

// On success the caller owns a reference to the face and must destroy it. On failure r_face is
// left untouched.
bool ZVPlatformTextFontCopyCairoFace(ZVPlatformTextFont *font, cairo_font_face_t *&r_face)
{
    PangoContext *pango = ThreadContext(false);
    if (font == nullptr || pango == nullptr)
        return false;
    PangoFont *loaded = pango_font_map_load_font(pango_context_get_font_map(pango), pango, font->description);
    if (loaded == nullptr)
        return false;
    cairo_scaled_font_t *scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(loaded));
    cairo_font_face_t *face = scaled != nullptr ? cairo_scaled_font_get_font_face(scaled) : nullptr;
    // The face is only borrowed from the scaled font, which belongs to the loaded font; the
    // reference must be taken before that font is released below.
    if (face != nullptr)
        r_face = cairo_font_face_reference(face);
    g_object_unref(loaded);
    return face != nullptr;
}
