// The palette settings an export may carry (interface_image_palette.cpp): the web-safe
// palette, an optimal palette of 1 to 256 colours, or the script's own colours.
#pragma once

#include <cstdint>

struct ZVColor;
struct ZVExecContext;

// The palette kinds of export.
enum : uint8_t
{
    kZVPaletteNone = 0,
    kZVPaletteStandard = 1,
    kZVPaletteOptimized = 2,
    kZVPaletteCustom = 3,
};

// The palette settings of an export ("Interface.ImagePaletteSettings").
struct ZVImagePaletteSettings
{
    uint8_t kind = kZVPaletteNone;
    ZVColor *colors = nullptr; // custom settings own their colours
    uint32_t count = 0;        // the colour count (0: the module chooses)
};
void ZVInterfaceEvalWebSafeImagePaletteSettings(ZVExecContext &ctxt, ZVImagePaletteSettings &r_settings);
void ZVInterfaceEvalOptimalImagePaletteSettings(ZVExecContext &ctxt, const uint32_t *count,
                                                ZVImagePaletteSettings &r_settings);
// Takes over the colours.
void ZVInterfaceEvalCustomImagePaletteSettings(ZVExecContext &ctxt, ZVColor *colors, uint32_t count,
                                               ZVImagePaletteSettings &r_settings);
void ZVImagePaletteSettingsFree(ZVImagePaletteSettings &x_settings);

