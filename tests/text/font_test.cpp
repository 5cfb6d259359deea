// The text-style word, the font flags it maps to, the runs text is measured in, and the shared
// entries of the font cache.
#include "display/font_list.h"
#include "support/leak_suppressions.h"
#include "support/wired_scope.h"
#include "text/font.h"
#include "text_fixture.h"

namespace
{

// Checks four layers of the font code: the packed style word, the platform flags derived from it,
// the cutting of text into runs, and the cached entries that measure those runs. The style and run
// tests work on plain values, while the cache and file tests go through state that outlives a test
// body: the cache, its font list and the wired file loader. The cache tests therefore pair each
// successful find with a release, and they detach the font list before they end.
class FontTest : public TextTest
{
};

// The style word packs its parts by position: weight in the lowest nibble, width in the next,
// slant in the two bits above, then single bits for box, threedbox and the rest. 0x155 is thus
// weight 5, width 5, slant 1, which gives italic alone.
TEST_F(FontTest, StyleWordsMapToFontFlags)
{
    struct Case { ZVTextStyle style; uint32_t flags; };
    const Case cases[] = {
        {0x55, 0},
        {0x155, kZVFontFlagItalic},
        {0x255, kZVFontFlagOblique},
        {0x56, kZVFontFlagBold},                 // weight 6 counts as bold for the font
        {0x05, kZVFontFlagCondensed},            // width 0 "undefined" is below normal
        {0x75, kZVFontFlagExpanded},
        {0x7C55, 0x0},                           // box, threedbox, underline, strikeout take no part
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZVFontStyleToPlatformFlags(c.style), c.flags) << std::hex << c.style;
    EXPECT_FALSE(ZVTextStyleHasKind(0x56, kZVTextStyleKindBold)) << "bold is weight 7 exactly";
    EXPECT_TRUE(ZVTextStyleHasKind(0x57, kZVTextStyleKindBold));
}

TEST_F(FontTest, StyleNamesAndKinds)
{
    EXPECT_STREQ(ZVTextStyleGetWeightName(0x57), "bold");
    // Weight 0xC has no name of its own; it still yields a word, so a caller can print the result
    // without a check.
    EXPECT_STREQ(ZVTextStyleGetWeightName(0x5C), "undefined");
    EXPECT_STREQ(ZVTextStyleGetWidthName(0x35), "condensed");
    EXPECT_STREQ(ZVTextStyleGetSlantLetter(0x55), "r");
    EXPECT_STREQ(ZVTextStyleGetSlantName(0x355), "italic");

    // Setting a weight by name replaces the lowest nibble only, so plain 0x55 becomes 0x56, and
    // mixed case in the name is accepted.
    ZVTextStyle style = kZVTextStylePlain;
    ZVStringRef value = Str("DemiBold");
    EXPECT_TRUE(ZVTextStyleSetWeightByName(style, value));
    EXPECT_EQ(style, 0x56);
    ZVValueRelease(value);
    value = Str("heavy");
    // An unknown name must report failure and leave the style as it was, hence the second check
    // for 0x56.
    EXPECT_FALSE(ZVTextStyleSetWeightByName(style, value));
    EXPECT_EQ(style, 0x56);
    ZVValueRelease(value);

    struct Case { const char *name; ZVTextStyleKind kind; };
    // "group" and "link" are two names for kind 10, so several names may lead to one number.
    const Case cases[] = {{"BOLD", 1}, {"threedbox", 7}, {"group", 10}, {"link", 10}, {"strikeout", 9}};
    for (const Case &c : cases)
    {
        ZVStringRef name = Str(c.name);
        ZVTextStyleKind kind = 0;
        EXPECT_TRUE(ZVTextStyleKindFromName(nullptr, name, kind)) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        ZVValueRelease(name);
    }
    ZVStringRef bad = Str("shiny");
    ZVTextStyleKind kind = 0;
    EXPECT_FALSE(ZVTextStyleKindFromName(nullptr, bad, kind));
    ZVValueRelease(bad);
    // The way back from a number has one answer, so "group" returns as "link". One past the last
    // kind gives an empty string, not null.
    EXPECT_STREQ(ZVTextStyleKindToName(10), "link");
    EXPECT_STREQ(ZVTextStyleKindToName(11), "");

    // Traced from 0x55: bold makes the weight 7, condensed makes the width 3, box adds 0x400 and
    // threedbox 0x800, giving 0x0C37. Clearing condensed and bold puts both nibbles back to 5 and
    // keeps the two box bits.
    ZVTextStyle s = kZVTextStylePlain;
    ZVTextStyleSetKind(s, kZVTextStyleKindBold, true);
    ZVTextStyleSetKind(s, kZVTextStyleKindCondensed, true);
    ZVTextStyleSetKind(s, kZVTextStyleKindBox, true);
    ZVTextStyleSetKind(s, kZVTextStyleKindThreedBox, true);
    EXPECT_EQ(s, 0x0C37) << "box and threedbox do not clear each other";
    ZVTextStyleSetKind(s, kZVTextStyleKindCondensed, false);
    ZVTextStyleSetKind(s, kZVTextStyleKindBold, false);
    EXPECT_EQ(s, 0x0C55);
}

// Returns the runs in the order the cutter reports them. Each UTF-16 unit becomes one byte, with
// '*' for what is not ASCII, so the size of a returned string is the run's length in units.
std::vector<std::string> Runs(const std::u16string &text, bool right_to_left)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(text.data()), uint32_t(text.size()), string));
    struct State { const std::u16string *text; std::vector<std::string> runs; } state = {&text, {}};
    ZVFontCutRuns(string, 0, uint32_t(text.size()), right_to_left,
                  [](void *c, uint32_t start, uint32_t length) {
                      // The callback captures nothing, so that it converts to a plain function
                      // pointer; the text and the result list reach it through the context
                      // pointer.
                      State &s = *static_cast<State *>(c);
                      std::string run;
                      for (uint32_t i = start; i < start + length; i++)
                          run += (*s.text)[i] < 0x80 ? char((*s.text)[i]) : '*';
                      s.runs.push_back(run);
                      return true;
                  },
                  &state);
    ZVValueRelease(string);
    return state.runs;
}

TEST_F(FontTest, TextIsCutIntoRunsAtSpacesAndBelowSixtyFourUnits)
{
    typedef std::vector<std::string> Pieces;
    // A space belongs to the run after it. Right to left, the same runs are reported last first,
    // each with its own text still in reading order.
    EXPECT_EQ(Runs(u"one two three", false), (Pieces{"one", " two", " three"}));
    EXPECT_EQ(Runs(u"one two three", true), (Pieces{" three", " two", "one"}));
    EXPECT_EQ(Runs(u"", false), Pieces{});
    // Without a break to use, a run stops at 63 units, so 100 letters give 63 and 37. Right to
    // left the full run is again the first one reported.
    std::u16string word(100, u'a');
    Pieces cut = Runs(word, false);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].size(), 63u);
    EXPECT_EQ(cut[1].size(), 37u);
    cut = Runs(word, true);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].size() + cut[1].size(), 100u);
    EXPECT_EQ(cut[0].size(), 63u);
    // Combining marks offer no break: one run however long.
    EXPECT_EQ(Runs(std::u16string(100, u'\u0301'), false).size(), 1u);
    // A slash is the only break once seen.
    EXPECT_EQ(Runs(u"http://example/" + std::u16string(80, u'b'), false).front(), "http://example");
}

// A text many times longer than any run is cut as each of its pieces would be, both ways: a
// piece that starts with a space starts a run wherever it lies.
TEST_F(FontTest, LongTextsAreCutAsTheirPieces)
{
    typedef std::vector<std::string> Pieces;
    // One piece mixes spaces, a slash, a stretch too long for one run and a combining mark, 119
    // units in all; 400 copies make 47600.
    const std::u16string piece = u" one two/three" + std::u16string(100, u'a') + u" \u00E9\u0301 x";
    std::u16string text;
    for (int i = 0; i < 400; i++)
        text += piece;
    ASSERT_GT(text.size(), 40000u);
    for (bool right_to_left : {false, true})
    {
        Pieces one = Runs(piece, right_to_left), expected;
        // Since the copies are all alike, repeating the runs of one piece gives the right order in
        // both directions.
        for (int i = 0; i < 400; i++)
            expected.insert(expected.end(), one.begin(), one.end());
        EXPECT_EQ(Runs(text, right_to_left), expected) << right_to_left;
    }
}

TEST_F(FontTest, EntriesAreSharedByNameFlagsAndSize)
{
    ZVNameRef mono = ZVNameLookupCString("DejaVu Sans Mono");
    ZVNameRef lower = ZVNameLookupCString("dejavu sans mono");
    ZVFont *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_TRUE(ZVFontFind(mono, 0, 12, a));
    ASSERT_TRUE(ZVFontFind(mono, 0, 12, b));
    ASSERT_TRUE(ZVFontFind(lower, 0, 12, c));
    EXPECT_EQ(a, b);
    // The second find returns the same entry and adds a reference, so two releases are due for it.
    EXPECT_EQ(a->references, 2);
    EXPECT_NE(a, c) << "names in another case are other fonts";
    ZVStringRef empty = Str("");
    EXPECT_EQ(ZVFontMeasureText(a, empty, ZVGfxTransformMakeIdentity()), 0);
    ZVValueRelease(empty);
    ZVFontRelease(a);
    ZVFontRelease(b);
    ZVFontRelease(c);
    ZVFontRelease(nullptr);
    ZVFontCacheSetFontList(nullptr);
}

// With the platform's fonts: a fixed-pitch face has one advance for " ilmw", a proportional
// one none; words are measured run by run.
TEST_F(FontTest, FixedPitchFontsKnowTheirAdvance)
{
    ZVFontList *list = nullptr;
    ASSERT_TRUE(ZVFontListCreate(list));
    ZVFontCacheSetFontList(list);
    ZVFont *mono = nullptr, *sans = nullptr;
    ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("Courier New"), 0, 13, mono));
    ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("Arial"), kZVFontFlagBold, 13, sans));
    ASSERT_NE(ZVFontGetPlatformFont(mono), nullptr);
    EXPECT_GT(ZVFontGetFixedAdvance(mono), 0);
    EXPECT_EQ(ZVFontGetFixedAdvance(sans), 0);
    EXPECT_GT(ZVFontGetAscent(sans), 0);
    ZVStringRef text = Str("one two three");
    ZVGfxAffineTransform identity = ZVGfxTransformMakeIdentity();
    // The text has 13 characters, and the range from 4 with length 3 is "two"; with a fixed pitch
    // the widths are exact multiples of the advance, whatever runs the text was cut into.
    EXPECT_EQ(ZVFontMeasureText(mono, text, identity), 13 * ZVFontGetFixedAdvance(mono));
    EXPECT_EQ(ZVFontMeasureTextRange(mono, text, 4, 3, identity), 3 * ZVFontGetFixedAdvance(mono));
    EXPECT_EQ(ZVFontMeasureTextRange(mono, text, 4, 0, identity), 0);
    EXPECT_GT(ZVFontMeasureText(sans, text, identity), 0);
    ZVValueRelease(text);
    ZVFontRelease(mono);
    ZVFontRelease(sans);
    // The cache must let go of the list before the list is destroyed, or it would keep a pointer
    // to freed memory.
    ZVFontCacheSetFontList(nullptr);
    ZVFontListDestroy(list);
}

TEST_F(FontTest, FontFilesStartOnceAndStopWhenNeverStarted)
{
    // A loader that takes every file and counts the loads.
    class CountingLoader final : public ZVFontFileLoader
    {
    public:
        int loads = 0;
        bool Load(ZVStringRef, bool, void *&r_handle) override
        {
            loads++;
            // The handle may stay null on success: the return value alone decides whether the file
            // counts as in use.
            r_handle = nullptr;
            return true;
        }
        bool Unload(ZVStringRef, bool, void *) override { return true; }
    } counting;
    // Declared after the loader object, so the scope ends first and the wired pointer does not
    // outlive what it points to.
    ZVWiredScope<ZVFontFileLoader> loader(ZVTheFontFileLoader, &counting);
    int &loads = counting.loads;
    ZVStringRef path = Str("/fonts/A.ttf"), other = Str("/fonts/a.TTF"), never = Str("/fonts/none.ttf");
    EXPECT_TRUE(ZVFontStartUsingFile(path, false));
    EXPECT_TRUE(ZVFontStartUsingFile(other, false)) << "the same path without regard to case";
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(ZVFontStopUsingFile(never));
    uint32_t count = 0;
    ZVStringRef *paths = nullptr;
    ASSERT_TRUE(ZVFontGetFilesInUse(count, paths));
    ASSERT_EQ(count, 1u);
    // The list keeps the spelling the file was first started with, not that of the later call.
    EXPECT_EQ(Utf8(paths[0]), "/fonts/A.ttf");
    // The caller owns both the strings and the array that holds them, and gives each back
    // separately.
    ZVValueRelease(paths[0]);
    ZVMemoryDeleteArray(paths);
    EXPECT_TRUE(ZVFontStopUsingFile(path));
    ASSERT_TRUE(ZVFontGetFilesInUse(count, paths));
    EXPECT_EQ(count, 0u);
    ZVValueRelease(path);
    ZVValueRelease(other);
    ZVValueRelease(never);
    ZVFontCacheSetFontList(nullptr);
}

} // namespace
