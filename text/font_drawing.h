// The text layer's fonts as the floors below draw with them: the drawing contexts measure and
// draw text through ZVDrawingFonts, the custom printer takes each font's platform font. Both
// answer from the font cache (text/font.h); the engine wires them at start-up.
#pragma once

#include "display/custom_printer.h"
#include "graphics/drawing_context.h"

class ZVTextDrawingFonts final : public ZVDrawingFonts
{
public:
    int32_t MeasureRange(ZVFont *font, ZVStringRef text, uint32_t start, uint32_t length,
                         const ZVGfxAffineTransform &transform) override;
    int32_t GetAscent(ZVFont *font) override;
    int32_t GetDescent(ZVFont *font) override;
    void DrawRange(ZVGfxContext *context, float x, int32_t y, ZVStringRef text, uint32_t start, uint32_t length,
                   ZVFont *font, bool right_to_left, bool in_runs) override;
    ZVGfxFont GetGfxFont(ZVFont *font) override;
};

class ZVTextPrinterFonts final : public ZVCustomPrinterFonts
{
public:
    ZVPlatformFont *PlatformFont(ZVFont *font) override;
};
