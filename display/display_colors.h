// Colours as the display knows them: packing 16-bit channels into the device pixel (0xFF in the
// top byte, then the high bytes of red, green and blue) and back, colour text as scripts write
// it (three numbers, an index into the palette of colour text, a "#" hex form or a colour name),
// the table of colour names, and the device's fixed 256-colour palette.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_value.h"

inline void ZVColorPack(ZVColor &x_color)
{
    x_color.pixel = 0xFF000000u | (uint32_t(x_color.red >> 8) << 16) | (uint32_t(x_color.green >> 8) << 8) |
                    uint32_t(x_color.blue >> 8);
}

inline void ZVColorUnpack(ZVColor &x_color)
{
    x_color.red = uint16_t(((x_color.pixel >> 16) & 0xff) * 257);
    x_color.green = uint16_t(((x_color.pixel >> 8) & 0xff) * 257);
    x_color.blue = uint16_t((x_color.pixel & 0xff) * 257);
}

// The name is held in the row, so that the table has no pointer for the loader to relocate.
struct ZVColorName
{
    char name[21];
    uint8_t red, green, blue;
};
constexpr uint32_t kZVColorNameCount = 552;
// Sorted by name without case.
extern const ZVColorName kZVColorNames[kZVColorNameCount];

// Three numbers 0-255 separated by commas, one number (an index into the palette of colour
// text, held to 1-256), or a name form. The name output, when asked for, receives the text.
bool ZVDisplayParseColorText(ZVStringRef text, ZVColor &r_color);
bool ZVDisplayParseColorTextWithName(ZVStringRef text, ZVColor &r_color, ZVStringRef &r_name);
// "#" and 3, 6, 9 or 12 hex digits, or a colour name (case and white space ignored).
bool ZVDisplayParseColorName(ZVStringRef text, ZVColor &r_color);
// Entry 1-256 of the palette of colour text, as 8-bit components.
void ZVDisplayTextPaletteEntry(uint32_t index, uint8_t &r_red, uint8_t &r_green, uint8_t &r_blue);
// Entry 0-255 of the device palette (0 above 255), components unpacked.
void ZVDisplayGetPaletteColor(uint32_t index, ZVColor &r_color);
// Every colour name in table order, one per line.
bool ZVDisplayColorNamesList(ZVStringRef &r_list);
