// The current theme and what every theme shares: the layout of scrollbars and sliders along
// their length and the hit codes of their parts.
#include "display/theme.h"

#include <cmath>

#include "display/theme_gtk.h"
#include "graphics/drawing_context.h"
#include "system/settings.h"
#include "script/utilities.h"

// Splits a scrollbar or slider rectangle into parts and turns a point back into the code of the
// part under it, and owns the one current theme. Both layouts start from a cleared geometry, so a
// part they don't set stays empty and the hit test passes over it. A theme is loaded before it
// replaces the current one, and dropping it unloads, deletes and clears the pointer.
ZVTheme *ZVCurrentTheme = nullptr;

namespace
{
bool Vertical(const ZVThemeWidget &widget) { return (widget.attributes & kZVThemeAttributeVertical) != 0; }

// A rectangle from a start and length along the axis and the widget's full thickness.
ZVRectangle Along(const ZVRectangle &rect, bool vertical, int32_t start, int32_t length)
{
    // A part with no length becomes the zero rectangle, which the hit test skips, so callers can
    // pass a zero remainder.
    if (length <= 0)
        return {0, 0, 0, 0};
    if (vertical)
        return {rect.x, int16_t(rect.y + start), rect.width, uint16_t(length)};
    return {int16_t(rect.x + start), rect.y, uint16_t(length), rect.height};
}
} // namespace

// For a horizontal bar 100 by 10, the arrows take 10 each and the track 80. With range 0 to 100,
// thumbsize 25 and position 50, a proportional thumb is 20 long at offset 40, so it starts 50 from
// the left edge and 20 of track follow it.
void ZVThemeScrollbarGeometry(const ZVThemeWidget &widget, const ZVRectangle &rect, int32_t minimum_thumb,
                              ZVThemeGeometry &r_geometry)
{
    r_geometry = ZVThemeGeometry();
    bool vertical = Vertical(widget);
    int32_t thickness = vertical ? rect.width : rect.height;
    int32_t length = vertical ? rect.height : rect.width;
    if (2 * thickness >= length)
    {
        // Too short: two half-length buttons, the second arrow first.
        r_geometry.too_short = true;
        r_geometry.second_arrow = Along(rect, vertical, 0, length / 2);
        r_geometry.first_arrow = Along(rect, vertical, length / 2, length / 2);
        return;
    }
    r_geometry.first_arrow = Along(rect, vertical, 0, thickness);
    r_geometry.second_arrow = Along(rect, vertical, length - thickness, thickness);
    int32_t track = length - 2 * thickness;
    const ZVThemeRange *range =
        widget.data_kind == kZVThemeDataRange ? static_cast<const ZVThemeRange *>(widget.data) : nullptr;
    bool disabled = (widget.state & kZVThemeStateDisabled) != 0;
    // Arrows remain, but without a usable range, or when disabled, there is no thumb and the whole
    // track counts as the part before it. Equal ends would also make the span a zero divisor
    // below.
    if (range == nullptr || disabled || range->end == range->start)
    {
        r_geometry.track_before = Along(rect, vertical, thickness, track);
        return;
    }
    double span = range->end - range->start;
    int32_t thumb = int32_t(std::ceil(track * range->thumbsize / span));
    double offset;
    if (thumb >= minimum_thumb && ZVProportionalThumbs)
        offset = (range->position - range->start) * track / span;
    else
    {
        // A fixed thumb travels over track minus thumb while the position travels over the span
        // less thumbsize. With track 80, minimum 8 and range 0 to 100 with thumbsize 25, position
        // 75 gives 75 * 72 / 75 = 72, flush with the track's end. A range running downwards has a
        // negative span, so thumbsize is added to shrink it.
        thumb = minimum_thumb;
        double rest = range->end < range->start ? span + range->thumbsize : span - range->thumbsize;
        offset = rest != 0 ? (range->position - range->start) * (track - minimum_thumb) / rest : 0;
    }
    int32_t at = int32_t(std::floor(offset));
    if (thumb > track || thumb <= 0)
    {
        r_geometry.track_before = Along(rect, vertical, thickness, track);
        return;
    }
    // Positions outside the range still leave the thumb wholly inside the track.
    at = at < 0 ? 0 : (at > track - thumb ? track - thumb : at);
    r_geometry.track_before = Along(rect, vertical, thickness, at);
    r_geometry.thumb = Along(rect, vertical, thickness + at, thumb);
    r_geometry.track_after = Along(rect, vertical, thickness + at + thumb, track - at - thumb);
}

// There are no arrows, and the disabled state is not considered. With length 100, thumb length 10
// and range 0 to 100, position 50 gives 50 * 90 / 100 = 45, leaving 45 of track on either side.
void ZVThemeSliderGeometry(const ZVThemeWidget &widget, const ZVRectangle &rect, int32_t thumb_width,
                           int32_t thumb_height, ZVThemeGeometry &r_geometry)
{
    r_geometry = ZVThemeGeometry();
    bool vertical = Vertical(widget);
    int32_t length = vertical ? rect.height : rect.width;
    int32_t thumb_length = vertical ? thumb_height : thumb_width;
    const ZVThemeRange *range =
        widget.data_kind == kZVThemeDataRange ? static_cast<const ZVThemeRange *>(widget.data) : nullptr;
    if (range == nullptr || range->end == range->start)
    {
        r_geometry.track_before = Along(rect, vertical, 0, length);
        return;
    }
    int32_t offset =
        int32_t(std::floor((range->position - range->start) * (length - thumb_length) / (range->end - range->start)));
    int32_t centre = offset + thumb_length / 2;
    int32_t start = centre - thumb_length / 2;
    if (vertical)
        r_geometry.thumb = {rect.x, int16_t(rect.y + start), uint16_t(thumb_width), uint16_t(thumb_height)};
    else
        r_geometry.thumb = {int16_t(rect.x + start), rect.y, uint16_t(thumb_width), uint16_t(thumb_height)};
    r_geometry.track_before = Along(rect, vertical, 0, start);
    r_geometry.track_after = Along(rect, vertical, start + thumb_length, length - start - thumb_length);
}

int32_t ZVThemeGeometryHitTest(const ZVThemeGeometry &g, int16_t x, int16_t y)
{
    auto in = [x, y](const ZVRectangle &r) { return r.width != 0 && r.height != 0 && ZVRectangleContainsPoint(r, x, y); };
    int32_t code = 0;
    if (in(g.second_arrow))
        code = kZVThemePartSecondArrow;
    else if (in(g.track_after))
        code = kZVThemePartTrackAfter;
    else if (in(g.thumb))
        code = kZVThemePartThumb;
    else if (in(g.track_before))
        code = kZVThemePartTrackBefore;
    else if (in(g.first_arrow))
        code = kZVThemePartFirstArrow;
    // The short layout puts the second arrow's rectangle in the leading half. Swapping the codes
    // makes that half report the first arrow, as at normal length.
    if (g.too_short && (code == kZVThemePartFirstArrow || code == kZVThemePartSecondArrow))
        code = code == kZVThemePartFirstArrow ? kZVThemePartSecondArrow : kZVThemePartFirstArrow;
    return code;
}

// ---- The current theme ------------------------------------------------------------------------------

// Whether a theme of the window system has loaded: the painter paints from then on.
static bool s_painting = false;

static void StartPainting() { s_painting = true; }

bool ZVDisplayThemePainter::DrawPart(ZVGfxContext *context, uint32_t kind, const ZVThemePartInfo &part)
{
    return s_painting && ZVThemeDrawElementToContext(context, kind, part);
}

uint32_t ZVDisplayThemePainter::PartSize() { return s_painting ? uint32_t(sizeof(ZVThemePartInfo)) : 0; }

static void DropTheme()
{
    if (ZVCurrentTheme == nullptr)
        return;
    ZVCurrentTheme->Unload();
    delete ZVCurrentTheme;
    ZVCurrentTheme = nullptr;
}

void ZVThemeInitialize()
{
    ZVTheme *theme = ZVGtkThemeCreate();
    if (theme == nullptr)
        return;
    if (!theme->Load())
    {
        delete theme;
        return;
    }
    // The old theme goes only after the new one has loaded, and before the assignment, because
    // dropping clears the pointer.
    DropTheme();
    ZVCurrentTheme = theme;
    ZVLookAndFeel = theme->GetLookAndFeel();
    StartPainting();
}

void ZVThemeSetLookAndFeel(uint16_t look)
{
    if (look != kZVLookAndFeelAppearanceManager)
    {
        DropTheme();
        ZVLookAndFeel = look;
        return;
    }
    // A current theme of kind 6 to 8 is kept without reloading.
    if (ZVCurrentTheme != nullptr && ZVCurrentTheme->GetKind() >= 6 && ZVCurrentTheme->GetKind() <= 8)
        return;
    ZVTheme *theme = ZVGtkThemeCreate();
    if (theme == nullptr || !theme->Load())
    {
        // On failure the current theme and look stay as they were; deleting null does nothing.
        delete theme;
        return;
    }
    DropTheme();
    ZVCurrentTheme = theme;
    ZVLookAndFeel = theme->GetLookAndFeel();
    StartPainting();
}

void ZVThemeFinalize() { DropTheme(); }
