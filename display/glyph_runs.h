// Glyph runs: one line of UTF-16 text in a platform font laid out into runs of positioned glyphs,
// each run in one concrete font, for a printer library that takes glyphs and fonts. Characters
// the font lacks come from the fonts fontconfig falls back to for them.
#pragma once

#include <cstdint>

struct ZVPlatformFont;
struct ZVPlatformTextFont;

struct ZVGlyphPosition
{
    uint32_t glyph; // 0 for a character no installed font can show
    double x, y;    // pixels from the line's origin at the font's size
};

struct ZVGlyphRun
{
    const uint16_t *characters; // the run's text in logical order
    const uint16_t *clusters;   // per character, the index of its first glyph in the run
    uint32_t character_count;
    const ZVGlyphPosition *positions; // left to right
    uint32_t glyph_count;
    ZVPlatformTextFont *font; // the run's font at an em of 256, borrowed for the callback
};

// The callback gets the runs left to right; false from it stops the layout, which then fails.
// Without a callback the layout runs and reports nothing.
typedef bool (*ZVGlyphRunCallback)(void *context, const ZVGlyphRun &run);
bool ZVTextLayoutGlyphRuns(const uint16_t *text, uint32_t length, const ZVPlatformFont &font,
                           ZVGlyphRunCallback callback, void *context);
