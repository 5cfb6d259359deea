// The font list and glyph runs over the installed fonts: lookups and their substitutions, the
// metrics of the cell-height rule, the three lists (fontconfig's family list as the judge), and
// mixed-script lines laid out into runs per font with fallback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "display/font_list.h"
#include "display/glyph_runs.h"
#include "foundation/foundation.h"
#include "foundation/list.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "platform/text.h"
#include "support/leak_suppressions.h"

namespace
{
class FontListTest : public ::testing::Test
{
protected:
    ZVFontList *list = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVFontListCreate(list));
    }
    void TearDown() override
    {
        ZVFontListDestroy(list);
        ZVFoundationFinalize();
    }
    ZVPlatformFont *Find(const char *name, uint16_t size, uint16_t style = 0, bool printer = false)
    {
        ZVNameRef n;
        EXPECT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(name), uint32_t(strlen(name)), n));
        ZVPlatformFont *font = ZVFontListFind(list, n, size, style, printer);
        ZVValueRelease(n);
        return font;
    }
};

std::string Text(ZVListRef list)
{
    ZVStringRef string;
    EXPECT_TRUE(ZVListCopyAsString(list, string));
    char *bytes = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(string, bytes));
    std::string text = bytes != nullptr ? bytes : "";
    free(bytes);
    ZVValueRelease(string);
    return text;
}

// A string for one call, released at the end of the statement.
struct String
{
    ZVStringRef string = nullptr;
    explicit String(const char *text) { EXPECT_TRUE(ZVStringCreateWithCString(text, string)); }
    ~String() { ZVValueRelease(string); }
    operator ZVStringRef() const { return string; }
};

std::string Family(const ZVPlatformFont *font) { return ZVPlatformTextFontGetFamily(font->handle); }
} // namespace

TEST_F(FontListTest, LookupsSubstituteAndShareNodes)
{
    ZVPlatformFont *helvetica = Find("Helvetica", 12);
    ASSERT_NE(helvetica->handle, nullptr);
    EXPECT_EQ(Family(helvetica), "Liberation Sans");
    EXPECT_STREQ(ZVPlatformTextFontGetFace(helvetica->handle), "Arial");
    EXPECT_EQ(Find("helvetica", 12), helvetica);
    EXPECT_EQ(Family(Find("Times", 12)), "Liberation Serif");
    EXPECT_EQ(Family(Find("Courier", 12)), "Liberation Mono");
    EXPECT_EQ(Family(Find("Geneva", 12)), "DejaVu Sans");

    // A face that is not installed: "Arial" for the printer, the system's choice otherwise.
    EXPECT_EQ(Family(Find("No Such Face", 12, 0, true)), "Liberation Sans");
    EXPECT_NE(Find("No Such Face", 12, 0, false)->handle, nullptr);
    EXPECT_NE(Find("No Such Face", 12, 0, false), Find("No Such Face", 12, 0, true));

    // ",unicode" is dropped from the face, but the names differ, so the nodes do too.
    ZVPlatformFont *plain = Find("Arial", 14), *unicode = Find("Arial,unicode", 14);
    EXPECT_NE(plain, unicode);
    EXPECT_EQ(Family(plain), Family(unicode));

    // Size 0 takes the first node of the face, whatever its size and style.
    ZVPlatformFont *bold = Find("Tahoma", 12, 7);
    EXPECT_EQ(Find("Tahoma", 0), bold);
    EXPECT_NE(Find("Tahoma", 12, 4), bold);
}

TEST_F(FontListTest, MetricsFollowTheCellHeight)
{
    // 24 points: a cell of MulDiv(MulDiv(24, 7, 8), 96, 72) = 28 pixels.
    ZVPlatformFont *screen = Find("Arial", 24);
    EXPECT_EQ(screen->size, 24);
    EXPECT_EQ(screen->printer, 0);
    double ascent, descent;
    ASSERT_TRUE(ZVPlatformTextFontGetMetrics(screen->handle, ascent, descent));
    EXPECT_NEAR(ascent + descent, 28, 0.01);
    EXPECT_EQ(screen->ascent, (int32_t(lround(ascent)) * 15 + 8) / 16);
    EXPECT_EQ(screen->descent, int32_t(lround(descent)));
    ZVPlatformFont *printer = Find("Arial", 24, 0, true);
    EXPECT_EQ(printer->ascent, 23);
    EXPECT_EQ(printer->descent, 4);
    EXPECT_EQ(printer->printer, 1);
}

TEST_F(FontListTest, NamesSizesAndStyles)
{
    ZVListRef names;
    ASSERT_TRUE(ZVFontListGetFontNames(list, String("screen"), names));
    std::string text = Text(names);
    ZVValueRelease(names);
    std::set<std::string> listed;
    for (size_t start = 0; start <= text.size();)
    {
        size_t end = text.find('\n', start);
        listed.insert(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() + 1 : end + 1;
    }
    // fc-list as the judge: every family it lists (with a style fontconfig can draw) is listed.
    FILE *pipe = popen("fc-list --format '%{family[0]}\\n' : family | sort -u", "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    int checked = 0;
    while (fgets(line, sizeof line, pipe) != nullptr)
    {
        line[strcspn(line, "\n")] = 0;
        if (*line == 0)
            continue;
        EXPECT_EQ(listed.count(line), 1u) << line;
        checked++;
    }
    pclose(pipe);
    EXPECT_GE(checked, 4);
    EXPECT_EQ(listed.count("Liberation Sans"), 1u);

    ZVListRef sizes;
    ASSERT_TRUE(ZVFontListGetFontSizes(list, String("DejaVu Sans"), sizes));
    EXPECT_EQ(Text(sizes), "0");
    ZVValueRelease(sizes);
    ASSERT_TRUE(ZVFontListGetFontSizes(list, String("No Such Face"), sizes));
    EXPECT_EQ(Text(sizes), "");
    ZVValueRelease(sizes);
    EXPECT_FALSE(ZVFontListGetFontSizes(list, String("A face name of thirty-two units!"), sizes));

    ZVListRef styles;
    ASSERT_TRUE(ZVFontListGetFontStyles(list, String("No Such Face"), styles));
    EXPECT_EQ(Text(styles), "plain\nbold\nitalic\nbold-italic");
    ZVValueRelease(styles);
}

namespace
{
struct LaidRun
{
    std::u16string characters;
    std::vector<uint16_t> clusters;
    std::vector<ZVGlyphPosition> positions;
    std::string family;
};

bool Collect(void *context, const ZVGlyphRun &run)
{
    auto *runs = static_cast<std::vector<LaidRun> *>(context);
    LaidRun copy;
    copy.characters.assign(reinterpret_cast<const char16_t *>(run.characters), run.character_count);
    copy.clusters.assign(run.clusters, run.clusters + run.character_count);
    copy.positions.assign(run.positions, run.positions + run.glyph_count);
    copy.family = ZVPlatformTextFontGetFamily(run.font);
    runs->push_back(copy);
    return true;
}

bool StopAfterFirst(void *context, const ZVGlyphRun &)
{
    ++*static_cast<int *>(context);
    return false;
}

std::vector<LaidRun> Layout(const ZVPlatformFont &font, const std::u16string &text)
{
    std::vector<LaidRun> runs;
    EXPECT_TRUE(ZVTextLayoutGlyphRuns(reinterpret_cast<const uint16_t *>(text.data()), uint32_t(text.size()), font,
                                      Collect, &runs));
    return runs;
}
} // namespace

TEST_F(FontListTest, LatinTextIsOneRunWithScaledAdvances)
{
    ZVPlatformFont font = *Find("Arial", 20);
    std::vector<LaidRun> runs = Layout(font, u"Hello");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].family, "Liberation Sans");
    ASSERT_EQ(runs[0].positions.size(), 5u);
    EXPECT_EQ(runs[0].clusters, (std::vector<uint16_t>{0, 1, 2, 3, 4}));
    // Arial's advances in 2048ths of the em: H 1479, e 1139, l 455.
    EXPECT_NEAR(runs[0].positions[1].x, 20 * 1479 / 2048.0, 0.05);
    EXPECT_NEAR(runs[0].positions[3].x, 20 * (1479 + 1139 + 455) / 2048.0, 0.05);
}

TEST_F(FontListTest, MixedScriptsLayOutIntoRunsPerFontInVisualOrder)
{
    ZVPlatformFont font = *Find("Arial", 16);
    // Latin, Hebrew and Arabic (right to left), CJK and an emoji (a surrogate pair).
    std::u16string text = u"ab \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 \u4E2D\u6587 \U0001F600";
    std::vector<LaidRun> runs = Layout(font, text);
    ASSERT_GE(runs.size(), 4u);
    std::set<std::string> families;
    double last_x = -1;
    size_t characters = 0;
    bool hebrew_seen = false;
    for (const LaidRun &run : runs)
    {
        families.insert(run.family);
        characters += run.characters.size();
        for (const ZVGlyphPosition &p : run.positions)
        {
            EXPECT_GE(p.x, last_x - 0.01) << run.family; // glyphs go left to right across runs
            last_x = p.x;
            EXPECT_NE(p.glyph, 0u) << run.family; // every character has a font
        }
        if (run.characters.find(u'\u05E9') != std::u16string::npos)
        {
            hebrew_seen = true;
            // Right to left: the first character's glyph is the rightmost of the run.
            ASSERT_EQ(run.characters.substr(0, 4), u"\u05E9\u05DC\u05D5\u05DD");
            EXPECT_GT(run.clusters[0], run.clusters[3]);
        }
    }
    EXPECT_TRUE(hebrew_seen);
    // The emoji's two code units map to its one glyph.
    const LaidRun &emoji = runs.back();
    ASSERT_EQ(emoji.characters, u"\U0001F600");
    EXPECT_EQ(emoji.clusters, (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(characters, text.size());
    EXPECT_EQ(families.count("Liberation Sans"), 1u);
    EXPECT_EQ(families.count("WenQuanYi Micro Hei"), 1u);
    EXPECT_EQ(families.count("Symbola"), 1u);
}

TEST_F(FontListTest, CallbackCanStopTheLayout)
{
    ZVPlatformFont font = *Find("Arial", 16);
    std::u16string text = u"ab \u4E2D\u6587";
    int calls = 0;
    EXPECT_FALSE(ZVTextLayoutGlyphRuns(reinterpret_cast<const uint16_t *>(text.data()), uint32_t(text.size()), font,
                                       StopAfterFirst, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ZVTextLayoutGlyphRuns(reinterpret_cast<const uint16_t *>(text.data()), uint32_t(text.size()), font,
                                      nullptr, nullptr));
}

TEST_F(FontListTest, ACharacterNoFontHasIsStillLaidOut)
{
    ZVPlatformFont font = *Find("Arial", 16);
    // U+0378 is unassigned: no installed font has it; it still gets a glyph position, glyph 0.
    std::vector<LaidRun> runs = Layout(font, u"a\u0378b");
    size_t characters = 0;
    bool missing = false;
    for (const LaidRun &run : runs)
    {
        characters += run.characters.size();
        for (const ZVGlyphPosition &p : run.positions)
            missing = missing || p.glyph == 0;
    }
    EXPECT_EQ(characters, 3u);
    EXPECT_TRUE(missing);
}
