// The services the drawing contexts take from the image, display and text layers, and the
// display's colours, with the defaults that hold until those layers install theirs.
#include "graphics/drawing_context.h"

namespace
{
ZVPatternRef DefaultRetain(ZVPatternRef pattern) { return pattern; }
void DefaultRelease(ZVPatternRef) {}
bool DefaultLock(ZVPatternRef, const ZVGfxAffineTransform &, ZVGfxImage *&, ZVGfxAffineTransform &,
                 ZVGfxFilterQuality &)
{
    return false;
}
void DefaultUnlock(ZVPatternRef, ZVGfxImage *) {}
bool DefaultThemeDraw(ZVGfxContext *, uint32_t, const ZVThemePartInfo &) { return false; }

const ZVDrawingServices kDefaults = {DefaultRetain, DefaultRelease, DefaultLock, DefaultUnlock, DefaultThemeDraw, 0};
ZVDrawingServices s_services = kDefaults;

int32_t NoMeasure(ZVFont *, ZVStringRef, uint32_t, uint32_t, const ZVGfxAffineTransform &) { return 0; }
int32_t NoMetric(ZVFont *) { return 0; }
void NoDraw(ZVGfxContext *, float, int32_t, ZVStringRef, uint32_t, uint32_t, ZVFont *, bool, bool) {}
ZVGfxFont NoGfxFont(ZVFont *) { return ZVGfxFont{nullptr, 0, 0, 0}; }

const ZVDrawingFontServices kDefaultFonts = {NoMeasure, NoMetric, NoMetric, NoDraw, NoGfxFont};
ZVDrawingFontServices s_fonts = kDefaultFonts;

ZVColor Gray(uint16_t level, uint32_t pixel) { return ZVColor{pixel, level, level, level, 7}; }
const ZVDrawingColors kDefaultColors = {Gray(0, 0xFF000000u), Gray(0xFFFF, 0xFFFFFFFFu), Gray(0x8080, 0xFF808080u),
                                        Gray(0xC0C0, 0xFFC0C0C0u)};
ZVDrawingColors s_colors = kDefaultColors;
} // namespace

void ZVDrawingServicesInstall(const ZVDrawingServices *services)
{
    if (services == nullptr)
    {
        s_services = kDefaults;
        return;
    }
    s_services.pattern_retain = services->pattern_retain != nullptr ? services->pattern_retain : DefaultRetain;
    s_services.pattern_release = services->pattern_release != nullptr ? services->pattern_release : DefaultRelease;
    s_services.pattern_lock = services->pattern_lock != nullptr ? services->pattern_lock : DefaultLock;
    s_services.pattern_unlock = services->pattern_unlock != nullptr ? services->pattern_unlock : DefaultUnlock;
    s_services.theme_draw_part = services->theme_draw_part != nullptr ? services->theme_draw_part : DefaultThemeDraw;
    s_services.theme_part_size = services->theme_draw_part != nullptr ? services->theme_part_size : 0;
}

const ZVDrawingServices &ZVDrawingGetServices() { return s_services; }

void ZVDrawingFontServicesInstall(const ZVDrawingFontServices *services)
{
    s_fonts = kDefaultFonts;
    if (services == nullptr)
        return;
    if (services->measure_range != nullptr)
        s_fonts.measure_range = services->measure_range;
    if (services->get_ascent != nullptr)
        s_fonts.get_ascent = services->get_ascent;
    if (services->get_descent != nullptr)
        s_fonts.get_descent = services->get_descent;
    if (services->draw_range != nullptr)
        s_fonts.draw_range = services->draw_range;
    if (services->get_gfx_font != nullptr)
        s_fonts.get_gfx_font = services->get_gfx_font;
}

const ZVDrawingFontServices &ZVDrawingGetFontServices() { return s_fonts; }

void ZVDrawingSetColors(const ZVDrawingColors &colors) { s_colors = colors; }

const ZVDrawingColors &ZVDrawingGetColors() { return s_colors; }
