// Platform text: fonts resolved through fontconfig, text measured, outlined, rendered and laid
// out into glyph runs by Pango over HarfBuzz and FreeType. Text comes in as UTF-16 code units
// (a lone surrogate counts as U+FFFD). The font names Windows programs ask for ("Arial",
// "Tahoma", "Courier New", ...) resolve through one table to installed metric-compatible
// families.
//
// Any thread may measure: each thread has its own Pango contexts. Fonts are reference counted
// atomically and carry a serial that no other font of the process ever has.
#pragma once

#include <cstdint>

#include <cairo.h>

struct ZVPlatformTextFont;

typedef int32_t ZVPlatformTextSlant;
enum : ZVPlatformTextSlant
{
    kZVPlatformTextSlantNone = 0,
    kZVPlatformTextSlantItalic = 1,
    kZVPlatformTextSlantOblique = 2,
};

// A font of the face (UTF-8) with an em of the given pixels, weight 100-900 (0 for normal).
bool ZVPlatformTextFontCreate(const char *face, double em_pixels, int32_t weight, ZVPlatformTextSlant slant,
                              ZVPlatformTextFont *&r_font);
// As create, sized so that ascent plus descent make the cell height.
bool ZVPlatformTextFontCreateWithCellHeight(const char *face, double cell_pixels, int32_t weight,
                                            ZVPlatformTextSlant slant, ZVPlatformTextFont *&r_font);
// The same face, weight and slant at another em size (a new serial).
bool ZVPlatformTextFontCopyWithSize(ZVPlatformTextFont *font, double em_pixels, ZVPlatformTextFont *&r_font);
ZVPlatformTextFont *ZVPlatformTextFontRetain(ZVPlatformTextFont *font);
void ZVPlatformTextFontRelease(ZVPlatformTextFont *font);

uint64_t ZVPlatformTextFontGetSerial(ZVPlatformTextFont *font);
double ZVPlatformTextFontGetSize(ZVPlatformTextFont *font);
// The face as asked when it (or its stand-in from the table) is installed, else the family
// fontconfig chose in its place.
const char *ZVPlatformTextFontGetFace(ZVPlatformTextFont *font);
// The installed family that draws the font's text.
const char *ZVPlatformTextFontGetFamily(ZVPlatformTextFont *font);
bool ZVPlatformTextFontGetMetrics(ZVPlatformTextFont *font, double &r_ascent, double &r_descent);

// The advance width of the text in user units when drawn under the scale (sx, sy); hinted
// widths are those of the device's pixel grid, unhinted ones scale linearly with the size.
bool ZVPlatformTextMeasure(ZVPlatformTextFont *font, const uint16_t *text, uint32_t count, double sx, double sy,
                           bool hinted, double &r_width);
// How far the drawn text reaches left of its origin and right of its advance (positive when it
// does), in user units.
bool ZVPlatformTextGetOverhangs(ZVPlatformTextFont *font, const uint16_t *text, uint32_t count, double &r_left,
                                double &r_right);

// The glyph outlines of the text with its baseline origin at (0, 0), as a path of moves (one
// point), lines (one), cubics (three) and closes (none); with a fixed advance every character
// advances by it.
typedef int32_t ZVPlatformTextPathVerb; // 0 move, 1 line, 2 cubic, 3 close
typedef void (*ZVPlatformTextPathCallback)(void *context, ZVPlatformTextPathVerb verb, const double *points);
bool ZVPlatformTextOutline(ZVPlatformTextFont *font, const uint16_t *text, uint32_t count, double fixed_advance,
                           ZVPlatformTextPathCallback callback, void *context);

// Draws the text with its baseline origin at the Cairo context's user-space origin, with the
// context's source (antialiased in grey, hinted to the device's pixels).
bool ZVPlatformTextRender(ZVPlatformTextFont *font, const uint16_t *text, uint32_t count, bool right_to_left,
                          cairo_t *cairo);

// The 2D graphics library's face of the font, for drawing its glyphs elsewhere (a document's
// page): retained, the caller destroys it; false when the font cannot be loaded.
bool ZVPlatformTextFontCopyCairoFace(ZVPlatformTextFont *font, cairo_font_face_t *&r_face);

// Families installed, in fontconfig's order, each once; false when the system gives none.
typedef bool (*ZVPlatformFontFamilyCallback)(void *context, const char *family);
bool ZVPlatformFontListFamilies(ZVPlatformFontFamilyCallback callback, void *context);
// Whether the family is installed (case ignored) and drawn from outlines, which serve every size.
bool ZVPlatformFontFamilyIsScalable(const char *family, bool &r_installed, bool &r_scalable);
// The kinds of face the installed family has (case ignored), as bits: 1 upright of a weight below
// bold, 2 upright bold or heavier, 4 slanted below bold, 8 slanted bold; r_installed false and
// no bits when the family is not installed.
enum : uint32_t
{
    kZVPlatformFaceRegular = 1u,
    kZVPlatformFaceBold = 2u,
    kZVPlatformFaceItalic = 4u,
    kZVPlatformFaceBoldItalic = 8u,
};
bool ZVPlatformFontFamilyFaces(const char *family, bool &r_installed, uint32_t &r_faces);

// A glyph run: glyphs of one concrete font with one bidi level, positions in the font's em of
// 256 (callers scale), characters in logical order with the index of each one's first glyph.
struct ZVPlatformGlyph
{
    uint32_t index; // the font's glyph index; 0 for a character no installed font has
    double x_offset, y_offset, advance;
};

struct ZVPlatformGlyphRun
{
    const uint16_t *characters;
    const uint16_t *clusters;
    uint32_t character_count;
    const ZVPlatformGlyph *glyphs; // left to right
    uint32_t glyph_count;
    uint32_t bidi_level;
    ZVPlatformTextFont *font; // the run's font (at an em of 256), borrowed for the callback
};

// Lays out one line of the text in the font with fallback to other installed fonts for the
// characters it lacks; the callback gets the runs in visual order and stops the layout with
// false (the layout then answers false).
typedef bool (*ZVPlatformGlyphRunCallback)(void *context, const ZVPlatformGlyphRun &run);
bool ZVPlatformTextLayoutGlyphRuns(ZVPlatformTextFont *font, const uint16_t *text, uint32_t count,
                                   ZVPlatformGlyphRunCallback callback, void *context);
