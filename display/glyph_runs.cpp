// Glyph runs over the platform's layout: the platform shapes, itemizes, orders and falls back at
// an em of 256 and hands over its runs in visual order with glyphs left to right; here the
// glyphs are placed along one pen that carries on from run to run, scaled to the font's size.
#include "display/glyph_runs.h"

#include "display/font_list.h"
#include "platform/text.h"

#include <cstdlib>

namespace
{
struct Layout
{
    ZVGlyphRunCallback callback;
    void *context;
    double scale; // size / 256
    double pen;   // in 256ths of the size
};

bool PlaceRun(void *context, const ZVPlatformGlyphRun &run)
{
    Layout *layout = static_cast<Layout *>(context);
    ZVGlyphPosition *positions =
        static_cast<ZVGlyphPosition *>(malloc((run.glyph_count + 1) * sizeof(ZVGlyphPosition)));
    if (positions == nullptr)
        return false;
    for (uint32_t i = 0; i < run.glyph_count; i++)
    {
        const ZVPlatformGlyph &glyph = run.glyphs[i];
        positions[i] = {glyph.index, (layout->pen + glyph.x_offset) * layout->scale, glyph.y_offset * layout->scale};
        layout->pen += glyph.advance;
    }
    ZVGlyphRun out = {run.characters, run.clusters, run.character_count, positions, run.glyph_count, run.font};
    bool go_on = layout->callback == nullptr || layout->callback(layout->context, out);
    free(positions);
    return go_on;
}
} // namespace

bool ZVTextLayoutGlyphRuns(const uint16_t *text, uint32_t length, const ZVPlatformFont &font,
                           ZVGlyphRunCallback callback, void *context)
{
    if (font.handle == nullptr || (text == nullptr && length != 0))
        return false;
    Layout layout = {callback, context, font.size / 256.0, 0};
    return ZVPlatformTextLayoutGlyphRuns(font.handle, text, length, PlaceRun, &layout);
}
