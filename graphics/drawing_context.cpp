// The interfaces through which the drawing contexts reach the image, display and text layers,
// and the display's colours.
#include "graphics/drawing_context.h"

ZVWired<ZVDrawingPatterns> ZVTheDrawingPatterns("the drawing patterns");
ZVWired<ZVThemePainter> ZVTheThemePainter("the theme painter");
ZVWired<ZVDrawingFonts> ZVTheDrawingFonts("the drawing fonts");

namespace
{
ZVColor Gray(uint16_t level, uint32_t pixel) { return ZVColor{pixel, level, level, level, 7}; }
const ZVDrawingColors kDefaultColors = {Gray(0, 0xFF000000u), Gray(0xFFFF, 0xFFFFFFFFu), Gray(0x8080, 0xFF808080u),
                                        Gray(0xC0C0, 0xFFC0C0C0u)};
ZVDrawingColors s_colors = kDefaultColors;
} // namespace

void ZVDrawingSetColors(const ZVDrawingColors &colors) { s_colors = colors; }

const ZVDrawingColors &ZVDrawingGetColors() { return s_colors; }
