// Colour text and the fixed palettes. Numbers are read before names, so "1,2,3" is a colour
// and "1" an index into the palette of colour text; everything else is a name form.
#include "display/display_colors.h"

#include "display/display_color_host.h"

#include <cstring>

#include "foundation/foundation.h"

namespace
{
// The steps of the palette of colour text: the cube's components from the brightest, and the
// ten levels of each ramp.
const uint8_t kCubeSteps[6] = {255, 204, 153, 102, 51, 0};
// These are the multiples of 17 that are not multiples of 51, so no ramp level repeats a step of
// the cube.
const uint8_t kRampSteps[10] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
// Rows are red, green, blue. These ten are device entries 0-9; kDeviceLast holds entries 246-255.
const uint8_t kDeviceFirst[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                                     {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
const uint8_t kDeviceLast[10][3] = {{255, 246, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};

// Takes 16-bit channels, so callers holding 8-bit components multiply by 257 first (255 becomes
// 65535). Packing comes last because it derives the pixel from the high bytes of the channels just
// stored.
void SetColor(ZVColor &r_color, uint32_t red, uint32_t green, uint32_t blue)
{
    r_color.red = uint16_t(red);
    r_color.green = uint16_t(green);
    r_color.blue = uint16_t(blue);
    r_color.flags = 7;
    ZVColorPack(r_color);
}

// Line ends are not blanks here: a number followed by one is refused, while FoldedName drops them
// from a name.
bool IsBlank(unichar_t unit) { return unit == ' ' || unit == '\t'; }

// The text as UTF-8, lower case, without white space; false when it does not fit the buffer
// (no name is that long).
bool FoldedName(ZVStringRef text, char *r_buffer, size_t size)
{
    uint32_t length = ZVStringGetLength(text), used = 0;
    for (uint32_t i = 0; i < length; i++)
    {
        unichar_t unit = ZVStringGetCharAtIndex(text, i);
        if (IsBlank(unit) || unit == '\r' || unit == '\n')
            continue;
        // One byte is kept for the terminator, so a 64-byte buffer takes 63 characters. A
        // character outside ASCII refuses the whole text.
        if (unit >= 0x80 || used + 1 >= size)
            return false;
        r_buffer[used++] = char(unit >= 'A' && unit <= 'Z' ? unit + 32 : unit);
    }
    r_buffer[used] = '\0';
    return true;
}

int HexDigit(char c) { return ZVNumberHexDigitValue(uint8_t(c)); }

bool ParseHex(const char *digits, ZVColor &r_color)
{
    size_t count = strlen(digits);
    // A lone "#" has 0 digits and is refused here too. With at most 4 digits a channel, each value
    // fits 16 bits and the shift below never goes negative.
    if (count != 3 && count != 6 && count != 9 && count != 12)
        return false;
    size_t group = count / 3;
    uint32_t channels[3];
    for (size_t c = 0; c < 3; c++)
    {
        uint32_t value = 0;
        for (size_t i = 0; i < group; i++)
        {
            int digit = HexDigit(digits[c * group + i]);
            if (digit < 0)
                return false;
            value = value << 4 | uint32_t(digit);
        }
        // Short groups fill the channel from the top and leave zeros below: "#F80" gives 0xF000,
        // 0x8000 and 0, a pixel of 0xFFF08000.
        channels[c] = value << (16 - 4 * group);
    }
    SetColor(r_color, channels[0], channels[1], channels[2]);
    return true;
}
} // namespace

// The colour is written only on success, so a caller's earlier value survives a failed parse.
bool ZVDisplayParseColorName(ZVStringRef text, ZVColor &r_color)
{
    char name[64];
    if (text == nullptr || !FoldedName(text, name, sizeof(name)) || name[0] == '\0')
        return false;
    if (name[0] == '#')
        return ParseHex(name + 1, r_color);
    // Binary search over the half-open range from low to high. It relies on the table being sorted
    // without case; a row out of order could become impossible to find.
    uint32_t low = 0, high = kZVColorNameCount;
    while (low < high)
    {
        uint32_t middle = (low + high) / 2;
        int order = strcasecmp(kZVColorNames[middle].name, name);
        if (order == 0)
        {
            const ZVColorName &row = kZVColorNames[middle];
            SetColor(r_color, row.red * 257u, row.green * 257u, row.blue * 257u);
            return true;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}

bool ZVDisplayParseColorText(ZVStringRef text, ZVColor &r_color)
{
    if (text == nullptr)
        return false;
    uint32_t length = ZVStringGetLength(text), index = 0;
    auto skip_blanks = [&]() {
        while (index < length && IsBlank(ZVStringGetCharAtIndex(text, index)))
            index++;
    };
    auto is_digit = [&](uint32_t at) {
        return at < length && ZVStringGetCharAtIndex(text, at) >= '0' && ZVStringGetCharAtIndex(text, at) <= '9';
    };
    skip_blanks();
    // Only looks ahead: the index stays on the sign, and the loop below reads it again. A "-" with
    // no digit right after it sends the text to the name forms.
    bool sign = index < length && ZVStringGetCharAtIndex(text, index) == '-';
    if (!is_digit(sign ? index + 1 : index))
        return ZVDisplayParseColorName(text, r_color);

    int64_t numbers[3];
    uint32_t count = 0;
    for (;;)
    {
        skip_blanks();
        bool negative = index < length && ZVStringGetCharAtIndex(text, index) == '-';
        if (negative)
            index++;
        if (!is_digit(index))
            return false;
        int64_t value = 0;
        // Digits past the cap are still consumed, so the index ends behind the number: 12345678
        // stops growing at 1234567 and the 8 is skipped.
        for (; is_digit(index); index++)
            if (value < 1000000) // large enough to be out of every range, small enough not to overflow
                value = value * 10 + (ZVStringGetCharAtIndex(text, index) - '0');
        numbers[count++] = negative ? -value : value;
        skip_blanks();
        // Stopping at three keeps the array in bounds and leaves the index on a fourth comma, so
        // "1,2,3,4" fails the length check below. After "1,2," the loop runs again and fails for
        // want of a digit.
        if (index >= length || count == 3 || ZVStringGetCharAtIndex(text, index) != ',')
            break;
        index++;
    }
    if (index != length)
        return false;
    if (count == 3)
    {
        // A component outside 0-255 has no 16-bit form; it is no colour rather than a wrapped one.
        for (int64_t number : numbers)
            if (number < 0 || number > 255)
                return false;
        SetColor(r_color, uint32_t(numbers[0]) * 257, uint32_t(numbers[1]) * 257, uint32_t(numbers[2]) * 257);
        return true;
    }
    if (count != 1)
        return false;
    // An index out of range is clamped, not refused: 0 and -5 give entry 1 (white), 300 gives
    // entry 256 (black).
    uint32_t entry = numbers[0] < 1 ? 1 : numbers[0] > 256 ? 256 : uint32_t(numbers[0]);
    uint8_t red, green, blue;
    ZVDisplayTextPaletteEntry(entry, red, green, blue);
    SetColor(r_color, red * 257u, green * 257u, blue * 257u);
    return true;
}

bool ZVDisplayParseColorTextWithName(ZVStringRef text, ZVColor &r_color, ZVStringRef &r_name)
{
    if (!ZVDisplayParseColorText(text, r_color))
        return false;
    // The name is the caller's text as written, not a table name, with a reference the caller must
    // release. On failure it is not set.
    r_name = ZVValueRetain(text);
    return true;
}

void ZVDisplayTextPaletteEntry(uint32_t index, uint8_t &r_red, uint8_t &r_green, uint8_t &r_blue)
{
    r_red = r_green = r_blue = 0;
    // The cube's 216th colour would be black, so it is left out here and black comes from the
    // zeros above, at entry 256. Entry 9 is cube 8: steps 0, 1 and 2, or 255, 204, 153.
    if (index >= 1 && index <= 215)
    {
        uint32_t cube = index - 1;
        r_red = kCubeSteps[cube / 36];
        r_green = kCubeSteps[cube / 6 % 6];
        r_blue = kCubeSteps[cube % 6];
    }
    else if (index >= 216 && index <= 255)
    {
        // Four ramps of ten: red, green, blue, then grey, which sets all three. Entry 230 is
        // offset 14: ramp 1, level 4, a green of 136.
        uint32_t ramp = (index - 216) / 10;
        uint8_t level = kRampSteps[(index - 216) % 10];
        if (ramp == 0 || ramp == 3)
            r_red = level;
        if (ramp == 1 || ramp == 3)
            r_green = level;
        if (ramp == 2 || ramp == 3)
            r_blue = level;
    }
}

// Unlike the text palette, this cube rises from black: index 57 is cube 47, or 51, 51, 255. The
// greys run from 16 at index 226 to 244 at 245.
void ZVDisplayGetPaletteColor(uint32_t index, ZVColor &r_color)
{
    uint32_t red = 0, green = 0, blue = 0;
    if (index < 10)
    {
        red = kDeviceFirst[index][0], green = kDeviceFirst[index][1], blue = kDeviceFirst[index][2];
    }
    else if (index < 226)
    {
        uint32_t cube = index - 10;
        red = cube / 36 * 51, green = cube / 6 % 6 * 51, blue = cube % 6 * 51;
    }
    else if (index < 246)
        red = green = blue = 16 + 12 * (index - 226);
    else if (index < 256)
    {
        red = kDeviceLast[index - 246][0], green = kDeviceLast[index - 246][1], blue = kDeviceLast[index - 246][2];
    }
    // The top byte stays 0 here, unlike the 0xFF that ZVColorPack writes, and the flags are not
    // touched. An index above 255 gives black.
    r_color.pixel = index < 256 ? red << 16 | green << 8 | blue : 0;
    ZVColorUnpack(r_color);
}

bool ZVDisplayColorNamesList(ZVStringRef &r_list)
{
    ZVStringRef list = nullptr;
    if (!ZVStringCreateMutable(0, list))
        return false;
    // The line break goes before each name but the first, so the list has no trailing empty line.
    for (uint32_t i = 0; i < kZVColorNameCount; i++)
        if (!ZVStringAppendFormat(list, i == 0 ? "%s" : "\n%s", kZVColorNames[i].name))
        {
            ZVValueRelease(list);
            return false;
        }
    return ZVStringCopyAndRelease(list, r_list);
}

bool ZVDisplayColorHost::ParseColor(ZVStringRef text, ZVColor &r_color)
{
    return ZVDisplayParseColorText(text, r_color);
}
bool ZVDisplayColorHost::ParseColorWithName(ZVStringRef text, ZVColor &r_color, ZVStringRef &r_name)
{
    return ZVDisplayParseColorTextWithName(text, r_color, r_name);
}
bool ZVDisplayColorHost::ListColorNames(ZVStringRef &r_list) { return ZVDisplayColorNamesList(r_list); }
