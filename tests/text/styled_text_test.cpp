// Styled-text arrays written from paragraphs and read back, and the textStyle list form.
#include "script/conversions.h"
#include "script/support.h"
#include "styled_fixture.h"
#include "text/styled_text.h"

#include <algorithm>

// Writes paragraph rings into nested arrays, reads such arrays back into rings, and checks both
// ends by key path. Paragraphs are numbered from "1", each with a "style" and numbered "runs", and
// the helpers At, TextAt and Keys look into that shape while Build makes it from path strings. The
// tests cover the writer alone, the writer followed by the reader, the reader on irregular or
// deeply nested input, and the conversion between style bits and their comma-separated names.
// Arrays, strings and rings are released by hand or by a guard, and values found by At are not
// released separately.
class StyledTextTest : public TextTest
{
};

// Follows the keys one level at a time and returns null as soon as a key is missing or the value
// reached is not an array. An empty path gives the array itself. The result belongs to the array,
// so use it before the array is released.
static ZVValueRef At(ZVArrayRef array, std::initializer_list<const char *> path)
{
    ZVValueRef value = reinterpret_cast<ZVValueRef>(array);
    for (const char *key : path)
    {
        if (value == nullptr || ZVValueGetTypeCode(value) != kZVValueTypeCodeArray)
            return nullptr;
        ZVValueRef next = nullptr;
        if (!ZVArrayFetchElement(reinterpret_cast<ZVArrayRef>(value), false, ZVNameLookupCString(key), next))
            return nullptr;
        value = next;
    }
    return value;
}

// The two markers in angle brackets keep a missing key and an unconvertible value apart in a
// failed comparison. Numbers and booleans are converted as well, so callers compare against text
// such as "3" or "true".
static std::string TextAt(ZVArrayRef array, std::initializer_list<const char *> path)
{
    ZVValueRef value = At(array, path);
    if (value == nullptr)
        return "<none>";
    ZVExecContext ctxt;
    ZVStringRef text = nullptr;
    if (!ZVExecContextConvertToString(ctxt, value, text))
        return "<not text>";
    return TakeUtf8(text);
}

// Sorting makes the result independent of the array's iteration order, so expected lists must be
// in sorted order too. A null value, as At returns for a missing path, gives an empty list.
static std::vector<std::string> Keys(ZVValueRef value)
{
    std::vector<std::string> keys;
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef element;
    while (value != nullptr && ZVArrayIterate(reinterpret_cast<ZVArrayRef>(value), position, key, element))
        keys.push_back(Utf8(ZVNameGetString(key)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST_F(StyledTextTest, WritesPlainAndEffectiveForms)
{
    FakeField field;
    ZVNameCreateAndRelease(Str("Sans"), field.font);
    AddRun(AddParagraph(field.text), "hello");
    ZVArrayRef array = nullptr;
    ASSERT_TRUE(ZVFieldExportStyledArray(&field, field.text, 0, 100, false, false, array));
    // Nothing was set on the paragraph or the run, so neither has a "style" key even though the
    // field has defaults.
    EXPECT_EQ(Keys(reinterpret_cast<ZVValueRef>(array)), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Keys(At(array, {"1"})), (std::vector<std::string>{"runs"}));
    EXPECT_EQ(Keys(At(array, {"1", "runs", "1"})), (std::vector<std::string>{"text"}));
    EXPECT_EQ(TextAt(array, {"1", "runs", "1", "text"}), "hello");
    ZVValueRelease(array);

    // The last flag asks for effective values, which fills the styles from the field's defaults.
    // The colour 0x102030 becomes "16,32,48" and the border 0x808080 becomes "128,128,128".
    ASSERT_TRUE(ZVFieldExportStyledArray(&field, field.text, 0, 100, false, true, array));
    EXPECT_EQ(Keys(At(array, {"1", "style"})),
              (std::vector<std::string>{"borderColor", "borderWidth", "dontWrap", "firstIndent", "hGrid", "leftIndent",
                                        "padding", "rightIndent", "spaceAbove", "spaceBelow", "tabStops", "textAlign",
                                        "vGrid"}));
    EXPECT_EQ(Keys(At(array, {"1", "runs", "1", "style"})),
              (std::vector<std::string>{"textColor", "textFont", "textSize", "textStyle"}));
    EXPECT_EQ(TextAt(array, {"1", "runs", "1", "style", "textColor"}), "16,32,48");
    EXPECT_EQ(TextAt(array, {"1", "style", "firstIndent"}), "3");
    EXPECT_EQ(TextAt(array, {"1", "style", "borderColor"}), "128,128,128");
    ZVValueRelease(array);
}

TEST_F(StyledTextTest, WritesListsAndWrappedLines)
{
    FakeField field;
    ZVParagraph *p = AddParagraph(field.text, [](ZVParagraph *p) {
        // Depth 2 is stored as 1 and written as "2" again, so the array counts depth from 1 as
        // ListOf does.
        ListOf(kZVListStyleLowerRoman, 2, 5)(p);
        int16_t indent = 7;
        ZVParagraphSetInt16(p, kZVParagraphAttrListIndent, &indent);
    });
    AddRun(p, "ab ");
    AddRun(p, "cd");
    // The first line ends at 3, after "ab ", and the export with line breaks adds a vertical tab
    // there. The second ends at 5, which is also the end of the paragraph, so "cd" gets none.
    field.line_ends[p] = {3, 5};
    ZVArrayRef array = nullptr;
    ASSERT_TRUE(ZVFieldExportStyledArray(&field, field.text, 0, 100, true, false, array));
    EXPECT_EQ(Keys(At(array, {"1", "style"})),
              (std::vector<std::string>{"listDepth", "listIndent", "listIndex", "listStyle"}));
    EXPECT_EQ(TextAt(array, {"1", "style", "listStyle"}), "lower roman");
    EXPECT_EQ(TextAt(array, {"1", "style", "listDepth"}), "2");
    EXPECT_EQ(TextAt(array, {"1", "runs", "1", "text"}), "ab \v");
    EXPECT_EQ(TextAt(array, {"1", "runs", "2", "text"}), "cd");
    ZVValueRelease(array);
}

// Every attribute written is read back, "hidden" included.
TEST_F(StyledTextTest, RoundTrip)
{
    ZVParagraph *ring = nullptr;
    ZVParagraph *p = AddParagraph(ring, [](ZVParagraph *p) {
        ZVParagraphSetTextAlign(p, true, 2);
        int16_t v = -5;
        // A negative indent shows that the sign survives the way through the array.
        ZVParagraphSetInt16(p, kZVParagraphAttrFirstIndent, &v);
        const uint16_t tabs[] = {10, 30};
        ZVParagraphSetTabStops(p, tabs, 2);
        // Hidden takes two steps: the presence bit says the attribute is set, the switch holds its
        // value. The switch is written through attrs directly, so attrs must exist by then.
        ZVParagraphAttrsSetPresence(p, kZVParagraphAttrHidden, true);
        p->attrs->switches |= kZVParagraphSwitchHidden;
        ZVStringRef m = Str("para");
        ZVParagraphSetMetadata(p, m);
        ZVValueRelease(m);
    });
    AddRun(p, "bold ", Style(0x57 | kZVTextStyleUnderline));
    AddRun(p, "link", Link("target", true));
    AddRun(p, "\u4E2D", [](ZVBlock *b) {
        Font("Serif")(b);
        ZVBlockSetTextSize(b, 20);
        Shift(2)(b);
        Fore(1, 2, 3)(b);
    });
    AddRun(AddParagraph(ring, ListOf(kZVListStyleSquare, 3)), "item");
    ZVArrayRef array = nullptr;
    // Without a field there are no defaults to draw on, so the array holds just what the ring
    // itself sets.
    ASSERT_TRUE(ZVFieldExportStyledArray(nullptr, ring, 0, 100, false, false, array));
    EXPECT_EQ(TextAt(array, {"1", "hidden"}), "true");
    ZVParagraph *back = ZVParagraphsFromStyledArray(nullptr, array);
    ASSERT_NE(back, nullptr);
    ZVArrayRef again = nullptr;
    ASSERT_TRUE(ZVFieldExportStyledArray(nullptr, back, 0, 100, false, false, again));
    EXPECT_TRUE(ZVParagraphIsHidden(back));
    EXPECT_EQ(Texts(back), Texts(ring));
    ZVExecContext ctxt;
    // Compared key by key through the paths the writer makes.
    for (auto path : std::vector<std::vector<const char *>>{
             {"1", "style", "textAlign"}, {"1", "style", "firstIndent"}, {"1", "style", "tabStops"}, {"1", "metadata"},
             {"1", "runs", "1", "style", "textStyle"}, {"1", "runs", "2", "style", "linkText"},
             {"1", "runs", "2", "style", "textStyle"}, {"1", "runs", "3", "style", "textFont"},
             {"1", "runs", "3", "style", "textSize"}, {"1", "runs", "3", "style", "textShift"},
             {"1", "runs", "3", "style", "textColor"}, {"2", "style", "listStyle"}, {"2", "style", "listDepth"}})
    {
        // Both arrays are walked in step. A key missing from either one stops the test and is
        // named in the message, so two missing values cannot pass as equal.
        ZVValueRef x = reinterpret_cast<ZVValueRef>(array), y = reinterpret_cast<ZVValueRef>(again);
        for (const char *key : path)
        {
            ZVValueRef nx = nullptr, ny = nullptr;
            ASSERT_TRUE(ZVArrayFetchElement(reinterpret_cast<ZVArrayRef>(x), false, ZVNameLookupCString(key), nx)) << key;
            ASSERT_TRUE(ZVArrayFetchElement(reinterpret_cast<ZVArrayRef>(y), false, ZVNameLookupCString(key), ny)) << key;
            x = nx, y = ny;
        }
        ZVStringRef sx = nullptr, sy = nullptr;
        ASSERT_TRUE(ZVExecContextConvertToString(ctxt, x, sx));
        ASSERT_TRUE(ZVExecContextConvertToString(ctxt, y, sy));
        EXPECT_EQ(TakeUtf8(sx), TakeUtf8(sy)) << path.back();
    }
    EXPECT_EQ(TextAt(array, {"1", "runs", "1", "style", "textStyle"}), "bold,underline");
    ZVValueRelease(array);
    ZVValueRelease(again);
    ZVParagraphDeleteRing(back);
    ZVParagraphDeleteRing(ring);
}

// Builds an array from "key=value" paths such as "1/runs/1/text=ab".
static ZVArrayRef Build(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    ZVArrayRef array = nullptr;
    EXPECT_TRUE(ZVArrayCreateMutable(array));
    for (const auto &entry : entries)
    {
        std::vector<ZVNameRef> keys;
        std::string path = entry.first;
        // Cuts the path at each slash. For "1/text" the first pass takes "1" and moves to 2; the
        // second finds no slash, and substr with its oversized count takes the rest, "text". The
        // key is stored before the end test, so the last part is not lost.
        for (size_t from = 0;;)
        {
            size_t slash = path.find('/', from);
            ZVNameRef key = nullptr;
            ZVNameCreateAndRelease(Str(path.substr(from, slash - from)), key);
            keys.push_back(key);
            if (slash == std::string::npos)
                break;
            from = slash + 1;
        }
        ZVStringRef value = Str(entry.second);
        // The store makes the arrays in between, so entries may come in any order and share a
        // prefix. The key names are needed until this call returns and are released after it.
        EXPECT_TRUE(ZVArrayStoreElementOnPath(array, false, keys.data(), uint32_t(keys.size()), value));
        ZVValueRelease(value);
        for (ZVNameRef k : keys)
            ZVValueRelease(k);
    }
    return array;
}

TEST_F(StyledTextTest, ReadsRunsAndSkipsWhatItCannotRead)
{
    // The newline in run 1 splits the paragraph, "c" is picked up from unicodeText and joins "b",
    // and the empty run adds nothing. Elements 2 and 3 have text but no runs, and such neighbours
    // flow together into "looserun".
    ZVArrayRef array = Build({{"1/style/listStyle", "decimal"},
                              {"1/style/listIndex", "4"},
                              {"1/style/textAlign", "center"},
                              {"1/runs/1/text", "a\nb"},
                              {"1/runs/1/style/textFont", "Serif,Bold"},
                              {"1/runs/1/style/textStyle", "bold, italic"},
                              {"1/runs/2/unicodeText", "c"},
                              {"1/runs/3/text", ""},
                              {"2/text", "loose"},
                              {"3/text", "run"},
                              {"4/runs/1/text", "x"},
                              {"4/runs/1/style/textStyle", "bold ,italic"},
                              {"4/runs/1/style/textColor", "no colour"}});
    ZVExecContext ctxt;
    ZVParagraph *ring = ZVParagraphsFromStyledArray(nullptr, array, &ctxt);
    // The array goes before the ring is looked at, so the ring must not depend on it.
    ZVValueRelease(array);
    ASSERT_NE(ring, nullptr);
    RingGuard guard{ring};
    EXPECT_EQ(Texts(ring), (std::vector<std::string>{"a", "bc", "looserun", "x"}));
    // The number belongs to the first piece of the split paragraph. The second piece keeps the
    // list style and the alignment, but its index is 0, or the list would start at 4 twice.
    EXPECT_EQ(ZVParagraphGetListIndex(ring), 4);
    ZVParagraph *second = Nth(ring, 1);
    EXPECT_EQ(ZVParagraphGetListStyle(second), uint32_t(kZVListStyleDecimal));
    EXPECT_EQ(ZVParagraphGetTextAlign(second), 1u);
    EXPECT_EQ(ZVParagraphGetListIndex(second), 0);
    ZVNameRef font = nullptr;
    ASSERT_TRUE(ZVBlockGetFontName(BlockAt(second, 0), font));
    // Of "Serif,Bold" just the part before the comma is the font name; the bold bit in 0x157 comes
    // from textStyle, where a space after the comma is allowed.
    EXPECT_EQ(Utf8(ZVNameGetString(font)), "Serif");
    ZVTextStyle style = 0;
    ASSERT_TRUE(ZVBlockGetTextStyle(BlockAt(second, 0), style));
    EXPECT_EQ(style, 0x157);
    ASSERT_TRUE(ZVBlockGetTextStyle(BlockAt(Nth(ring, 3), 0), style));
    EXPECT_EQ(style, 0x55) << "the parse stops at \"bold \"";
    // An unreadable value leaves an error in the context but does not end the import: "x" is still
    // there, without a colour.
    EXPECT_TRUE(ZVExecContextHasError(ctxt));
    ZVColor *color = nullptr;
    EXPECT_FALSE(ZVBlockGetForeColor(BlockAt(Nth(ring, 3), 0), color));

    // Keys that are not 1 to the count yield nothing.
    array = Build({{"1/text", "a"}, {"3/text", "b"}});
    EXPECT_EQ(ZVParagraphsFromStyledArray(nullptr, array), nullptr);
    ZVValueRelease(array);
}

// Nested arrays deeper than the reader follows are skipped, not recursed into without end.
TEST_F(StyledTextTest, DeepNestingIsLimited)
{
    ZVArrayRef inner = Build({{"1/text", "deep"}});
    // Each turn puts the array so far under key 1 of a new one and drops the test's own reference
    // to it, so one release of the outermost array at the end is enough.
    for (int i = 0; i < 5000; i++)
    {
        ZVArrayRef outer = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutable(outer));
        ASSERT_TRUE(ZVArrayStoreElementWithIndex(outer, 1, inner));
        ZVValueRelease(inner);
        inner = outer;
    }
    ZVParagraph *ring = ZVParagraphsFromStyledArray(nullptr, inner);
    EXPECT_EQ(ring, nullptr);
    ZVValueRelease(inner);
    ZVParagraphDeleteRing(ring);
    inner = Build({{"1/text", "shallow"}});
    ZVArrayRef outer = Build({{"2/text", "!"}});
    ASSERT_TRUE(ZVArrayStoreElementWithIndex(outer, 1, inner));
    ZVValueRelease(inner);
    ring = ZVParagraphsFromStyledArray(nullptr, outer);
    ZVValueRelease(outer);
    // One level of nesting is followed. The nested sequence stays a paragraph of its own, unlike
    // neighbouring loose texts, which are joined.
    EXPECT_EQ(Texts(ring), (std::vector<std::string>{"shallow", "!"}));
    ZVParagraphDeleteRing(ring);
}

TEST_F(StyledTextTest, TextStyleLists)
{
    struct Case { ZVTextStyle style; const char *text; };
    // The lowest hex digit is the weight (2 extralight, 5 normal, 7 bold) and the next the width
    // (3 condensed, 5 normal, 7 expanded); the higher bits are flags. So 0x1875 is expanded 0x75
    // with 0x800 for threedbox and 0x1000 for underline. Normal weight and width are not named
    // unless nothing else is.
    static const Case kCases[] = {
        {0x55, "plain"}, {0x57, "bold"}, {0x155, "italic"}, {0x255, "oblique"}, {0x7457, "bold,box,underline,strikeout,link"},
        {0x35, "condensed"}, {0x1875, "threedbox,underline,expanded"}, {0x52, "extralight"},
    };
    for (const Case &c : kCases)
    {
        ZVStringRef text = nullptr;
        ASSERT_TRUE(ZVTextStyleFormatList(c.style, text));
        ZVTextStyle back = 0;
        // Parsing has to come before the text comparison, because TakeUtf8 releases the string.
        EXPECT_TRUE(ZVTextStyleParseList(nullptr, text, back));
        EXPECT_EQ(TakeUtf8(text), c.text);
        EXPECT_EQ(back, c.style) << c.text;
    }
    ZVStringRef text = Str("box,threedbox, group,mixed,Bold");
    ZVTextStyle style = 0;
    EXPECT_TRUE(ZVTextStyleParseList(nullptr, text, style));
    ZVValueRelease(text);
    // Bold is matched whatever its case. The names group and mixed are accepted but add no bits,
    // and of box and threedbox, given together, neither is left in the result.
    EXPECT_EQ(style, 0x57);
    EXPECT_STREQ(ZVTextAlignFormat(3), "justify");
}
