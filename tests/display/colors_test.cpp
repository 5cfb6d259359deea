// Colour text and the colour tables: every form of colour text with its edge cases, the
// colour-name table judged against the X11 colour database, both palettes and the packing of
// channels into device pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "display/display_colors.h"
#include "foundation/foundation.h"

namespace
{
// Each test makes foundation values or fills foundation structures, so it runs between a start
// that must succeed and a shutdown. Whatever a test creates has to be released in its own body,
// before TearDown.
class ColorsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

// Returns a string the caller must release. A failed creation is recorded with EXPECT, since
// ASSERT cannot be used in a function that returns a value.
ZVStringRef Str(const char *text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(text, string));
    return string;
}

// One colour text and its expected outcome. The channels are 16 bits wide and are compared only
// when parses is true, so the zeros in the failing rows are just filler.
struct ParseCase
{
    const char *text;
    bool parses;
    uint16_t red, green, blue;
};

// The two numeric forms scale differently. Hex digits fill a channel from the top, so "#fff" gives
// 0xF000 and not 0xFFFF, while a decimal channel is multiplied by 257, so 2 gives 514 and 255
// gives 0xFFFF. A single number below 1 reads as entry 1, which is why "-5" gives the same white
// as "1".
const ParseCase kParseCases[] = {
    {"#fff", true, 0xF000, 0xF000, 0xF000},
    {"#ff0000", true, 0xFF00, 0, 0},
    {"#FFF000111", true, 0xFFF0, 0x0000, 0x1110},
    {"#123456789abc", true, 0x1234, 0x5678, 0x9abc},
    {"#ffff", false, 0, 0, 0},
    {"#ggg", false, 0, 0, 0},
    {"255,0,0", true, 0xFFFF, 0, 0},
    {" 1 , 2 , 3 ", true, 257, 514, 771},
    {"256,0,0", false, 0, 0, 0},
    {"-1,0,0", false, 0, 0, 0},
    {"1,2", false, 0, 0, 0},
    {"1,2,3,4", false, 0, 0, 0},
    {"1,2,3x", false, 0, 0, 0},
    {"12abc", false, 0, 0, 0},
    // One number is an entry of the palette of colour text, held to 1-256.
    {"300", true, 0, 0, 0},
    {"1", true, 0xFFFF, 0xFFFF, 0xFFFF},
    {"-5", true, 0xFFFF, 0xFFFF, 0xFFFF},
    {"6", true, 0xFFFF, 0xFFFF, 0},
    {"216", true, 238 * 257, 0, 0},
    {"255", true, 17 * 257, 17 * 257, 17 * 257},
    // Names: case and white space do not count.
    {"Alice Blue", true, 239 * 257, 247 * 257, 255 * 257},
    {"aliceblue", true, 239 * 257, 247 * 257, 255 * 257},
    {"RED1", true, 246 * 257, 34 * 257, 23 * 257},
    {"gray 50", true, 116 * 257, 113 * 257, 112 * 257},
    {"transparent", true, 21 * 257, 5 * 257, 23 * 257},
    {"Gray100", true, 0xFFFF, 0xFFFF, 0xFFFF},
    {"Gray101", false, 0, 0, 0},
    {"", false, 0, 0, 0},
    {"nocolour", false, 0, 0, 0},
};

TEST_F(ColorsTest, ColourTextInEveryForm)
{
    for (const ParseCase &c : kParseCases)
    {
        ZVStringRef text = Str(c.text);
        ZVColor color = {};
        ZVStringRef name = nullptr;
        EXPECT_EQ(ZVDisplayParseColorTextWithName(text, color, name), c.parses) << c.text;
        if (c.parses)
        {
            EXPECT_EQ(color.red, c.red) << c.text;
            EXPECT_EQ(color.green, c.green) << c.text;
            EXPECT_EQ(color.blue, c.blue) << c.text;
            EXPECT_EQ(color.flags, 7) << c.text;
            // The pixel keeps the high byte of each channel under a top byte of 0xFF: "#FFF000111"
            // has the channels FFF0, 0000 and 1110 and so the pixel 0xFFFF0011.
            EXPECT_EQ(color.pixel, 0xFF000000u | uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | c.blue >> 8)
                << c.text;
            // This compares references, not characters: the very string passed in must come back.
            // It is still released once as name and once as text.
            EXPECT_EQ(name, text) << "the name output receives the text";
        }
        ZVValueRelease(name);
        ZVValueRelease(text);
    }
}

// Every name the engine takes from the X11 colour database has the database's values; the
// table has its 552 names once each, sorted without case, and lists them in that order.
TEST_F(ColorsTest, NameTableHoldsTheX11DatabaseValues)
{
    FILE *file = fopen("/usr/share/X11/rgb.txt", "r");
    ASSERT_NE(file, nullptr) << "the X11 colour database (x11-common) is missing";
    std::map<std::string, std::string> database;
    char line[256];
    while (fgets(line, sizeof(line), file) != nullptr)
    {
        int red, green, blue, used = 0;
        // The %n conversion is not counted in the result, so a full row returns 3 and comment
        // lines drop out. The blank before %n skips the padding, leaving used at the first letter
        // of the name.
        if (sscanf(line, " %d %d %d %n", &red, &green, &blue, &used) != 3)
            continue;
        std::string name;
        for (const char *p = line + used; *p != '\0' && *p != '\n'; p++)
            if (*p != ' ')
                name += char(tolower(*p));
        // With blanks dropped and case folded, "alice blue" and "AliceBlue" share one key. emplace
        // keeps the first row of a key and ignores later ones.
        database.emplace(name, std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue));
    }
    fclose(file);

    // These rows are looked up before the database, so a name found in both is held to the values
    // here.
    const std::map<std::string, std::string> kEngineRows = {
        {"aliceblue", "239,247,255"}, {"gray50", "116,113,112"}, {"red1", "246,34,23"},
        {"transparent", "21,5,23"},   {"mediumforestgreen", "107,142,35"}, {"mediumgoldenrod", "234,234,173"},
    };
    for (uint32_t i = 0; i < kZVColorNameCount; i++)
    {
        const ZVColorName &row = kZVColorNames[i];
        // Strictly less, so a name repeated in another case fails just as a misplaced one does.
        if (i > 0)
            EXPECT_LT(strcasecmp(kZVColorNames[i - 1].name, row.name), 0) << row.name;
        std::string key;
        for (const char *p = row.name; *p != '\0'; p++)
            key += char(tolower(*p));
        std::string values = std::to_string(row.red) + "," + std::to_string(row.green) + "," + std::to_string(row.blue);
        auto own = kEngineRows.find(key);
        if (own != kEngineRows.end())
            EXPECT_EQ(values, own->second) << row.name;
        else if (database.count(key) != 0)
            EXPECT_EQ(values, database[key]) << row.name;
        else
            ADD_FAILURE() << row.name << " is neither in the database nor one of the engine's rows";
    }

    ZVStringRef list = nullptr;
    ASSERT_TRUE(ZVDisplayColorNamesList(list));
    char *utf8 = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(ZVStringConvertToUTF8(list, utf8, count));
    std::string text(utf8, count);
    // The UTF-8 buffer belongs to the caller. It is copied by its count first, then freed.
    ZVMemoryDeallocate(utf8);
    ZVValueRelease(list);
    EXPECT_EQ(text.substr(0, 23), "AliceBlue\nAntiqueWhite\n");
    // The line breaks separate the names, with none after the last: 552 names give 551.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 551);
}

TEST_F(ColorsTest, DevicePaletteAndPacking)
{
    struct Case
    {
        uint32_t index;
        uint32_t pixel;
    };
    // Index 255 is the last entry of the palette; larger ones give black instead of failing.
    // Unlike the pixels of parsed text, these have a top byte of zero.
    const Case kCases[] = {
        {0, 0x000000},   {8, 0xC0DCC0},   {9, 0xA6CAF0},   {10, 0x000000}, {11, 0x000033},
        {225, 0xFFFFFF}, {226, 0x101010}, {245, 0xF4F4F4}, {246, 0xFFF6F0}, {255, 0xFFFFFF},
        {256, 0},        {100000, 0},
    };
    for (const Case &c : kCases)
    {
        ZVColor color = {};
        ZVDisplayGetPaletteColor(c.index, color);
        EXPECT_EQ(color.pixel, c.pixel) << c.index;
        // Multiplying by 257 repeats the byte in both halves of the channel: 0xC0 becomes 0xC0C0.
        EXPECT_EQ(color.red, ((c.pixel >> 16) & 0xFF) * 257) << c.index;
        EXPECT_EQ(color.blue, (c.pixel & 0xFF) * 257) << c.index;
    }
    // Packing takes the high bytes and sets the top byte; unpacking ignores the top byte.
    ZVColor color = {0, 0x12FF, 0x3400, 0x56AB, 0};
    // The low bytes are cut off, not rounded: 0x12FF contributes 0x12 and 0x56AB contributes 0x56.
    ZVColorPack(color);
    EXPECT_EQ(color.pixel, 0xFF123456u);
    color.pixel = 0x00ABCDEF;
    ZVColorUnpack(color);
    EXPECT_EQ(color.red, 0xABAB);
    EXPECT_EQ(color.green, 0xCDCD);
    EXPECT_EQ(color.blue, 0xEFEF);
}
} // namespace
