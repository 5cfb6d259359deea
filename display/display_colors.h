// Device pixels of colours as the display packs them: 0xRRGGBB from the high bytes of the
// 16-bit channels, and back (each byte times 257). The display the engine runs here is a true
// colour one, so the pixel is the colour itself.
#pragma once

#include "script/exec_value.h"

inline void ZVColorPack(ZVColor &x_color)
{
    x_color.pixel = (uint32_t(x_color.red >> 8) << 16) | (uint32_t(x_color.green >> 8) << 8) | uint32_t(x_color.blue >> 8);
}

inline void ZVColorUnpack(ZVColor &x_color)
{
    x_color.red = uint16_t(((x_color.pixel >> 16) & 0xff) * 257);
    x_color.green = uint16_t(((x_color.pixel >> 8) & 0xff) * 257);
    x_color.blue = uint16_t((x_color.pixel & 0xff) * 257);
}
