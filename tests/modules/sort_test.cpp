// Tests of the sort core (keys by kind, stability in both directions) and of split and combine.
#include "modules/sort.h"

#include "kept_values.h"
#include "modules/interface_sort.h"
#include "script/text_chunks.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Sorts texts and values, splits strings and joins arrays through the module routines, and
// compares the outcome as UTF-8 text. The helpers turn C++ strings into engine values and back, so
// a case reads as plain lists. The routines take their settings from the shared ctxt, so a test
// that changes a flag there sets it back before cases that count on the default. Strings handed to
// Keep are released together at teardown, while arrays and joined texts are released in the test
// that got them. A last test, outside the fixture, checks the method table.
class SortTest : public ModuleTest
{
protected:
    // Kept values go first, while the base fixture is still set up.
    void TearDown() override
    {
        ReleaseKeptValues();
        ModuleTest::TearDown();
    }
    // Returns the sorted texts, or an empty list when the sort fails, so a failure looks like the
    // result for no items. Each case with items therefore expects a non-empty list.
    std::vector<std::string> Sort(const std::vector<std::string> &items, ZVSortKind kind, int32_t direction)
    {
        std::vector<ZVValueRef> values;
        for (const std::string &item : items)
            values.push_back(reinterpret_cast<ZVValueRef>(ModuleTestString(item)));
        ZVValueRef *sorted = nullptr;
        uint32_t count = 0;
        std::vector<std::string> result;
        if (ZVSortValuesByKey(ctxt, direction, kind, values.data(), uint32_t(values.size()), nullptr, sorted, count))
            for (uint32_t i = 0; i < count; i++)
                result.push_back(ModuleTestUtf8(reinterpret_cast<ZVStringRef>(sorted[i])));
        ZVSortValuesRelease(sorted, count);
        return result;
    }
    // Builds a mutable array with text keys and hands it to the caller, who must release it. The
    // key name made for each pair is released here once the element is stored.
    ZVArrayRef Array(const std::vector<std::pair<std::string, std::string>> &pairs)
    {
        ZVArrayRef array = nullptr;
        ZVArrayCreateMutable(array);
        for (const auto &pair : pairs)
        {
            ZVNameRef key = nullptr;
            ZVStringRef name = ModuleTestString(pair.first), value = ModuleTestString(pair.second);
            ZVNameCreate(name, key);
            ZVArrayStoreElement(array, false, key, value);
            ZVValueRelease(key);
        }
        return array;
    }
    std::string Element(ZVArrayRef array, const char *key)
    {
        ZVValueRef value;
        ZVNameRef name = ZVNameLookupCString(key);
        if (name == nullptr || !ZVArrayFetchElement(array, false, name, value))
            return "<none>";
        return ModuleTestUtf8(reinterpret_cast<ZVStringRef>(value));
    }
};

typedef std::vector<std::string> Texts;

TEST_F(SortTest, KindsAndDirections)
{
    // "x" holds no number and sorts below every number here: first going up, last going down.
    EXPECT_EQ(Sort({"10", "2", "x", "1"}, kZVSortKindNumeric, kZVSortDirectionAscending), (Texts{"x", "1", "2", "10"}));
    EXPECT_EQ(Sort({"10", "2", "x", "1"}, kZVSortKindNumeric, kZVSortDirectionDescending), (Texts{"10", "2", "1", "x"}));
    // Blanks before a number and text after it do not count: "  3" sorts as 3 and "12 cm" as 12.
    // The items come back as they were written, not as their keys.
    EXPECT_EQ(Sort({"12 cm", "  3", "+-.", "5"}, kZVSortKindNumeric, kZVSortDirectionAscending),
              (Texts{"+-.", "  3", "5", "12 cm"}));
    EXPECT_EQ(Sort({"c", "B", "a"}, kZVSortKindText, kZVSortDirectionAscending), (Texts{"a", "B", "c"}));
    // With case folded, "B" falls between "a" and "c". By exact characters it comes first, since
    // "B" is 0x42 and "a" is 0x61.
    ctxt.case_sensitive = 1;
    EXPECT_EQ(Sort({"a", "c", "B"}, kZVSortKindText, kZVSortDirectionAscending), (Texts{"B", "a", "c"}));
    ctxt.case_sensitive = 0;
    // Dates are read as month/day/year, so 12/31/23 comes before 1/2/24, although as text it would
    // come after. An item that is no date goes first.
    EXPECT_EQ(Sort({"3/5/24", "1/2/24", "nonsense", "12/31/23"}, kZVSortKindDateTime, kZVSortDirectionAscending),
              (Texts{"nonsense", "12/31/23", "1/2/24", "3/5/24"}));
    EXPECT_EQ(Sort({"b", "ab", "a"}, kZVSortKindBinary, kZVSortDirectionAscending), (Texts{"a", "ab", "b"}));
    // Language order puts the accented word next to its plain form. By bytes, 0xC3 would come
    // after "f" (0x66) and put it last.
    EXPECT_EQ(Sort({"\xc3\xa9t\xc3\xa9", "ete", "f"}, kZVSortKindInternational, kZVSortDirectionAscending),
              (Texts{"ete", "\xc3\xa9t\xc3\xa9", "f"}));
    EXPECT_EQ(Sort({}, kZVSortKindText, kZVSortDirectionAscending), Texts{});
}

TEST_F(SortTest, EqualKeysKeepTheirOrderBothWays)
{
    // Case-insensitive text keys: A1/a2 and B1/b2 are equal pairs.
    Texts items = {"b", "A", "a", "B", "c", "a"};
    // Descending is not the ascending list turned round, which would give c, B, b, a, a, A. The
    // equal pairs stay in input order: "b" before "B", and "A" before both "a".
    EXPECT_EQ(Sort(items, kZVSortKindText, kZVSortDirectionAscending), (Texts{"A", "a", "a", "b", "B", "c"}));
    EXPECT_EQ(Sort(items, kZVSortKindText, kZVSortDirectionDescending), (Texts{"c", "b", "B", "A", "a", "a"}));
    Texts numbers;
    // The digit is the key and the blanks mark the place within it: i = 0, 7 and 14 give "0", "0 "
    // and "0  ", three equal keys that can still be told apart.
    for (int i = 0; i < 200; i++)
        numbers.push_back(std::to_string(i % 7) + std::string(i / 7 % 3, ' '));
    Texts sorted = Sort(numbers, kZVSortKindNumeric, kZVSortDirectionAscending);
    ASSERT_EQ(sorted.size(), numbers.size());
    // Comparing first characters is enough, because the keys are single digits from 0 to 6.
    for (size_t i = 1; i < sorted.size(); i++)
        ASSERT_LE(sorted[i - 1][0], sorted[i][0]);
    // Within one key the original order: the trailing blanks run 0, 1, 2, 0, 1, 2 ...
    EXPECT_EQ(sorted[0], "0");
    EXPECT_EQ(sorted[1], "0 ");
    EXPECT_EQ(sorted[2], "0  ");
}

// The numeric sort of native text reads its keys from the bytes without a string per line; the
// general sort (one string per piece, as for UTF-16 text) of the same text is the judge, over
// texts made of awkward lines, at delimiters of one and two characters, digits and "-" among them,
// both ways, with and without convertOctals.
TEST_F(SortTest, NativeNumericSortGivesTheGeneralOrder)
{
    // The length given for "3\0x" keeps the zero character and the "x"; without it the string
    // would end after "3". Several lines contain one of the delimiters below, such as "1,5" or
    // "ab1", so they fall into more pieces than were joined.
    const std::string kLines[] = {"", "0", "-0", "1", "-1", "007", "2", " 2", "2 ", "\t3", "2.5", "-2.5", "1e1",
                                  "1E-1", "+4", "-", "--1", ".5", "5.", "12 cm", "x", "0x10", "010", "999999999",
                                  "1234567890", "-2147483648", "99999999999", "1e400", std::string("3\0x", 3),
                                  "1,5", "ab1", "\xc3\xa9"};
    const char *const kDelimiters[] = {"\n", ",", "ab", "1", "-", "0"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (const char *delimiter : kDelimiters)
        for (int round = 0; round < 60; round++)
        {
            std::string text;
            size_t count = random() % 14;
            for (size_t i = 0; i < count; i++)
                text += (i != 0 ? delimiter : "") + kLines[random() % std::size(kLines)];
            // About a third of the texts end in a delimiter, which tests how both sorts treat the
            // end of the text. With a count of 0 the text is then the delimiter alone.
            if (random() % 3 == 0)
                text += delimiter;
            ZVStringRef native = ModuleTestString(text), unicode = nullptr;
            if (ZVStringIsEmpty(native))
                continue;
            // Appending to an empty UTF-16 string keeps plain ASCII text in UTF-16 form. The two
            // checks after it matter: if both strings had the same form, both calls could take the
            // same path and the comparison would prove nothing.
            ASSERT_TRUE(ZVStringCreateMutableUnicode(0, unicode) && ZVStringAppend(unicode, native));
            Keep(unicode);
            ASSERT_TRUE(ZVStringIsNative(native));
            ASSERT_FALSE(ZVStringIsNative(unicode));
            // Both delimiters are set to the same text, so the line and the item sort cut it at
            // the same places.
            ZVExecContextSetLineDelimiter(ctxt, ModuleTestString(delimiter));
            ZVExecContextSetItemDelimiter(ctxt, ModuleTestString(delimiter));
            for (int32_t chunk : {kZVChunkTypeLine, kZVChunkTypeItem})
                for (int32_t direction : {kZVSortDirectionAscending, kZVSortDirectionDescending})
                    for (uint8_t octal : {0, 1})
                    {
                        ctxt.convert_octals = octal;
                        ZVStringRef fast = nullptr, general = nullptr;
                        ASSERT_TRUE(ZVSortText(ctxt, native, chunk, direction, kZVSortKindNumeric, nullptr, fast));
                        ASSERT_TRUE(ZVSortText(ctxt, unicode, chunk, direction, kZVSortKindNumeric, nullptr, general));
                        Keep(fast);
                        Keep(general);
                        // The exact comparison also covers the order of equal keys: "2", " 2" and
                        // "2 " have the same number but must come out in the same order from both
                        // sorts.
                        EXPECT_TRUE(ZVStringIsEqualTo(fast, general, kZVStringOptionCompareExact))
                            << "[" << text << "] by [" << delimiter << "] chunk " << chunk << " direction "
                            << direction << " octal " << int(octal) << ": [" << ModuleTestUtf8(fast) << "] against ["
                            << ModuleTestUtf8(general) << "]";
                    }
            ctxt.convert_octals = 0;
        }
}

// Thousands of whole numbers, many equal and written in several ways ("7", "007", "-07"), sorted
// both ways by both sorts: std::stable_sort by their values is the judge.
TEST_F(SortTest, LongNumericSortsAreStable)
{
    std::mt19937 random(5);
    std::vector<std::pair<int, std::string>> lines;
    std::string text;
    for (int i = 0; i < 5000; i++)
    {
        // The cast comes before the subtraction, since the generator's numbers are unsigned and
        // would wrap below zero. Values run from -50 to 50, so 5000 lines give about 50 for each
        // value.
        int value = int(random() % 101) - 50;
        // The zeros go between the sign and the digits: -7 with one zero becomes "-07". The value
        // is stored beside the text, so the judge does not have to parse it.
        std::string digits = std::string(random() % 3, '0') + std::to_string(value < 0 ? -value : value);
        lines.push_back({value, (value < 0 ? "-" : "") + digits});
        text += (i != 0 ? "\n" : "") + lines.back().second;
    }
    ZVStringRef native = ModuleTestString(text), unicode = nullptr;
    ASSERT_TRUE(ZVStringCreateMutableUnicode(0, unicode) && ZVStringAppend(unicode, native));
    Keep(unicode);
    for (int32_t direction : {kZVSortDirectionAscending, kZVSortDirectionDescending})
    {
        std::vector<std::pair<int, std::string>> judged = lines;
        // Descending swaps the comparison and does not reverse the result, so equal values keep
        // their input order in both directions.
        std::stable_sort(judged.begin(), judged.end(), [direction](const auto &a, const auto &b) {
            return direction == kZVSortDirectionAscending ? a.first < b.first : a.first > b.first;
        });
        std::string expected;
        for (size_t i = 0; i < judged.size(); i++)
            expected += (i != 0 ? "\n" : "") + judged[i].second;
        for (ZVStringRef source : {native, unicode})
        {
            ZVStringRef sorted = nullptr;
            ASSERT_TRUE(ZVSortText(ctxt, source, kZVChunkTypeLine, direction, kZVSortKindNumeric, nullptr, sorted));
            Keep(sorted);
            // A plain truth check prints only the direction on failure, not two texts of 5000
            // lines.
            EXPECT_TRUE(ModuleTestUtf8(sorted) == expected) << "direction " << direction;
        }
    }
}

TEST_F(SortTest, PlainSplitters)
{
    ZVStringRef *pieces = nullptr;
    uint32_t count = 0;
    // The delimiter at the end yields a last, empty piece here. The split into an array in
    // SplitAndCombine drops it: the same "a,b," gives two elements there.
    ASSERT_TRUE(ZVStringSplitToArray(ModuleTestString("a,b,"), ',', pieces, count));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(ModuleTestUtf8(pieces[2]), "");
    ZVStringArrayRelease(pieces, count);
    // Matches are taken from the left without overlap: in "b:::c" the first two colons are the
    // delimiter and the third stays with "c".
    ASSERT_TRUE(ZVStringSplitByStringToArray(ModuleTestString("a::b:::c"), ModuleTestString("::"), pieces, count));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(ModuleTestUtf8(pieces[1]), "b");
    EXPECT_EQ(ModuleTestUtf8(pieces[2]), ":c");
    ZVStringArrayRelease(pieces, count);

    // Native text is searched for its delimiter; UTF-16 text and delimiters without a native
    // form go unit by unit. Both give the same pieces.
    struct Case
    {
        const char *text, *delimiter, *pieces; // the pieces joined by "|"
    };
    // "aaa" by "aa" matches at the start and leaves "a"; "xaxab" has an "a" that begins no match.
    // For the empty text the joined form is "" whether there are no pieces or one empty piece, so
    // that row does not tell them apart.
    const Case kCases[] = {
        {"", ",", ""},           {",", ",", "|"},          {"abc", ",", "abc"},
        {"a,,b", ",", "a||b"},   {"aaa", "aa", "|a"},      {"ab", "abc", "ab"},
        {"xaxab", "ab", "xax|"}, {"a\nb\n", "\n", "a|b|"}, {"\u03b1,\u03b2", ",", "\u03b1|\u03b2"},
        {"a,b", "\u2192", "a,b"}, {"a\u2192b", "\u2192", "a|b"}, {"caf\u00e9\u00e9x", "\u00e9", "caf||x"},
    };
    for (const Case &c : kCases)
    {
        ASSERT_TRUE(ZVStringSplitByStringToArray(ModuleTestString(c.text), ModuleTestString(c.delimiter), pieces, count));
        std::string joined;
        for (uint32_t i = 0; i < count; i++)
            joined += (i == 0 ? "" : "|") + ModuleTestUtf8(pieces[i]);
        EXPECT_EQ(joined, c.pieces) << c.text << " by " << c.delimiter;
        ZVStringArrayRelease(pieces, count);
    }
    // The single-character splitter takes a UTF-16 unit: 0x2192 is the arrow in the text, and 0xE9
    // below is the accented e.
    ASSERT_TRUE(ZVStringSplitToArray(ModuleTestString("a\u2192b"), 0x2192, pieces, count));
    EXPECT_EQ(count, 2u);
    ZVStringArrayRelease(pieces, count);
    ASSERT_TRUE(ZVStringSplitToArray(ModuleTestString("caf\u00e9s"), 0xE9, pieces, count));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(ModuleTestUtf8(pieces[0]), "caf");
    ZVStringArrayRelease(pieces, count);
}

TEST_F(SortTest, SplitAndCombine)
{
    ZVArrayRef array = nullptr;
    ZVArraysExecSplit(ctxt, ModuleTestString("a,b,"), ZVCommaString, nullptr, array);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ZVArrayGetCount(array), 2u);
    EXPECT_EQ(Element(array, "2"), "b");
    ZVValueRelease(array);
    ZVArraysExecSplit(ctxt, ZVEmptyString, ZVCommaString, nullptr, array);
    EXPECT_EQ(ZVArrayGetCount(array), 0u);
    ZVValueRelease(array);
    // With a second delimiter each piece is cut into key and value, so "y=2" is stored under "y"
    // and not under "2".
    ZVArraysExecSplit(ctxt, ModuleTestString("x=1,y=2"), ZVCommaString, ModuleTestString("="), array);
    EXPECT_EQ(Element(array, "y"), "2");
    ZVValueRelease(array);
    // As a set the pieces become the keys, so the second "a" adds nothing.
    ZVArraysExecSplitAsSet(ctxt, ModuleTestString("a,b,a"), ZVCommaString, array);
    EXPECT_EQ(ZVArrayGetCount(array), 2u);
    ZVValueRelease(array);

    std::vector<std::pair<std::string, std::string>> ten;
    for (int i = 1; i <= 10; i++)
        ten.push_back({std::to_string(i), "v" + std::to_string(i)});
    ZVArrayRef numbered = Array(ten);
    ZVStringRef text = nullptr;
    ZVArraysExecCombine(ctxt, numbered, ZVCommaString, nullptr, text);
    // Elements are joined in the text order of their keys, which puts "10" between "1" and "2".
    EXPECT_EQ(ModuleTestUtf8(text), "v1,v10,v2,v3,v4,v5,v6,v7,v8,v9");
    ZVValueRelease(text);
    ZVArraysExecCombine(ctxt, numbered, ZVCommaString, ModuleTestString(":"), text);
    EXPECT_EQ(ModuleTestUtf8(text).substr(0, 12), "1:v1,10:v10,");
    ZVValueRelease(text);
    ZVValueRelease(numbered);
}

TEST_F(SortTest, ColumnsAndRows)
{
    ZVExecContextSetColumnDelimiter(ctxt, ZVTabString);
    ZVArrayRef array = nullptr;
    // Short rows are padded with empty cells. Only the third row has a third column, so column 3
    // is two empty lines and then "f".
    ZVArraysExecSplitByColumn(ctxt, ModuleTestString("a\tb\nc\nd\te\tf"), array);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(Element(array, "1"), "a\nc\nd");
    EXPECT_EQ(Element(array, "2"), "b\n\ne");
    EXPECT_EQ(Element(array, "3"), "\n\nf");
    ZVStringRef text = nullptr;
    ZVArraysExecCombineByColumn(ctxt, array, text);
    // Going back does not restore the source: each row now has all three columns, so "c" comes
    // back with two tabs after it.
    EXPECT_EQ(ModuleTestUtf8(text), "a\tb\t\nc\t\t\nd\te\tf");
    ZVValueRelease(text);
    ZVValueRelease(array);

    // Columns must be numbered from 1 without a gap. Key 2 is missing here, and the result is
    // empty, not a text with a blank column.
    ZVArrayRef gap = Array({{"1", "a"}, {"3", "b"}});
    ZVArraysExecCombineByColumn(ctxt, gap, text);
    EXPECT_EQ(ModuleTestUtf8(text), "");
    ZVValueRelease(text);
    ZVValueRelease(gap);
    // The longest column sets the number of rows: "x" fills the first, and the other two get an
    // empty cell.
    ZVArrayRef uneven = Array({{"1", "a\nb\nc"}, {"2", "x"}});
    ZVArraysExecCombineByColumn(ctxt, uneven, text);
    EXPECT_EQ(ModuleTestUtf8(text), "a\tx\nb\t\nc\t");
    ZVValueRelease(text);
    // By row, the elements are joined whole, one after another, so the line breaks inside element
    // 1 look the same as the one before "x".
    ZVArraysExecCombineByRow(ctxt, uneven, text);
    EXPECT_EQ(ModuleTestUtf8(text), "a\nb\nc\nx");
    ZVValueRelease(text);
    ZVValueRelease(uneven);
}

} // namespace

#include "modules/text_method_table.h"

#include <set>

namespace {

// Inserting into the set fails for a name already there, which is how a duplicate row is found.
// The three names at the end guard against a table that is empty or has lost those rows, which the
// loop alone would pass.
TEST(TextMethodTable, RowsAreNamedOnceAndCallable)
{
    uint32_t count = 0;
    const ZVModuleMethod *rows = ZVTextModuleMethods(count);
    std::set<std::string> names;
    for (uint32_t i = 0; i < count; i++)
    {
        EXPECT_NE(rows[i].routine, nullptr) << rows[i].info.name;
        EXPECT_GT(rows[i].info.arity, 0) << rows[i].info.name;
        EXPECT_TRUE(names.insert(rows[i].info.name).second) << rows[i].info.name;
    }
    EXPECT_EQ(names.count("Filters.Decompress"), 1u);
    EXPECT_EQ(names.count("DateTime.Convert"), 1u);
    EXPECT_EQ(names.count("Strings.MatchChunk"), 1u);
}

} // namespace
