// The bidirectional levels, judged by hand-made cases and by Unicode's own conformance file
// BidiCharacterTest.txt (Debian's unicode-data package).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unicode/uchar.h>

#include "foundation/bidi.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/value.h"

namespace
{

class Bidi : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

std::vector<int> Levels(const std::u16string &text, int32_t paragraph_level)
{
    uint8_t *levels = nullptr;
    uint32_t count = 0;
    EXPECT_TRUE(ZVBidiResolveLevelsForChars(reinterpret_cast<const unichar_t *>(text.data()), uint32_t(text.size()),
                                            paragraph_level, levels, count));
    EXPECT_EQ(count, text.size());
    std::vector<int> result(levels, levels + count);
    ZVMemoryDeallocate(levels);
    return result;
}

uint8_t FirstStrong(const std::u16string &text)
{
    return ZVBidiGetFirstStrongDirection(reinterpret_cast<const unichar_t *>(text.data()), uint32_t(text.size()), 0);
}

TEST_F(Bidi, FirstStrongDirection)
{
    struct Case { std::u16string text; uint8_t direction; };
    const Case cases[] = {
        {u"123\u05D0", 1},          // digits are weak; the Hebrew letter decides
        {u"\u2067\u05D0\u2069a", 0}, // the isolate's content is skipped
        {u"\u0627", 1},              // AL counts as right to left
        {u"", 0},
        {u"123 ...", 0},             // no strong character
        {u"\u2069\u05D0", 1},         // an unmatched PDI changes nothing
        {u"\U00010900", 1},           // Phoenician, a surrogate pair, is R
    };
    for (const Case &c : cases)
        EXPECT_EQ(FirstStrong(c.text), c.direction) << std::string(c.text.begin(), c.text.end());

    ZVStringRef string;
    ASSERT_TRUE(ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(u"12\u05D0"), 3, string));
    EXPECT_EQ(ZVStringGetFirstStrongDirection(string, 0), 1);
    ZVValueRelease(string);
}

TEST_F(Bidi, ResolvesMixedParagraphs)
{
    // A Latin word, a space and a Hebrew word.
    const std::u16string text = u"abc \u05D0\u05D1\u05D2";
    EXPECT_EQ(Levels(text, 0), (std::vector<int>{0, 0, 0, 0, 1, 1, 1}));
    // Taken from the text: a Hebrew first letter makes the paragraph right to left.
    EXPECT_EQ(Levels(u"\u05D0 abc", -1), (std::vector<int>{1, 1, 2, 2, 2}));
    // Digits after an Arabic letter are Arabic numbers: level 2 on an even paragraph.
    EXPECT_EQ(Levels(u"\u0627 12", 0), (std::vector<int>{1, 1, 2, 2}));
    // A currency sign before digits is part of the number.
    EXPECT_EQ(Levels(u"\u05D0 $12", 0), (std::vector<int>{1, 1, 2, 2, 2}));
    // A native string gives the same levels as its UTF-16 text.
    ZVStringRef string;
    ASSERT_TRUE(ZVStringCreateWithCString("ab 12", string));
    uint8_t *levels;
    uint32_t count;
    ASSERT_TRUE(ZVBidiResolveLevels(string, 1, levels, count));
    EXPECT_EQ(std::vector<int>(levels, levels + count), (std::vector<int>{2, 2, 2, 2, 2}));
    ZVMemoryDeallocate(levels);
    ZVValueRelease(string);
}

// Text found to need no levels lies at level 0 throughout a left-to-right paragraph; anything
// that can raise a level is found, also past a surrogate pair.
TEST_F(Bidi, TextWithoutRightToLeftNeedsNoLevels)
{
    struct Case
    {
        std::u16string text;
        bool needs;
    };
    const Case cases[] = {
        {u"plain words, 12 and 3.5%", false},
        {u"caf\u00E9 \u00AB\u0301\u00BB \u03A9 \u0416", false},
        {u"\U0001F600 smile", false},
        {u"a \u05D0 b", true},        // Hebrew letter
        {u"\u0627", true},            // Arabic letter
        {u"x \u0661\u0662", true},    // Arabic-Indic digits
        {u"a\u202Ab\u202C", true},    // LRE .. PDF raises the level to 2
        {u"a\u2067b\u2069", true},    // RLI .. PDI
        {u"\U0001F600\U00010900", true}, // Phoenician, after a pair
    };
    for (const Case &c : cases)
    {
        ZVStringRef string;
        ASSERT_TRUE(ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(c.text.data()),
                                            uint32_t(c.text.size()), string));
        EXPECT_EQ(ZVBidiNeedsLevels(string), c.needs) << c.text.size();
        if (!c.needs)
            EXPECT_EQ(Levels(c.text, 0), std::vector<int>(c.text.size(), 0)) << c.text.size();
        ZVValueRelease(string);
    }
    // Native text never does.
    ZVStringRef native;
    ASSERT_TRUE(ZVStringCreateWithCString("native \xE9 text", native));
    EXPECT_FALSE(ZVBidiNeedsLevels(native));
    ZVValueRelease(native);
}

TEST_F(Bidi, ExplicitEmbeddingsOverflowAndPairs)
{
    // 130 nested RLE codes: 125 push, 5 overflow; the first 5 PDFs consume the overflow.
    std::u16string text(130, u'\u202B');
    text += u'a';
    text += std::u16string(5, u'\u202C');
    text += u'b';
    text += std::u16string(125, u'\u202C');
    text += u'c';
    std::vector<int> levels = Levels(text, 0);
    // 125 pushes of the least greater odd level: 1, 3, ... 249; "a" is L on an odd level.
    EXPECT_EQ(levels[130], 250);
    EXPECT_EQ(levels[136], 250); // the overflowing PDFs popped nothing
    EXPECT_EQ(levels.back(), 0);

    // An unmatched PDI and a second PDI after a closed isolate change nothing.
    EXPECT_EQ(Levels(u"a\u2069b", 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Levels(u"a\u2067b\u2069\u2069c", 0), (std::vector<int>{0, 0, 2, 0, 0, 0}));
    // An override makes its content strong.
    EXPECT_EQ(Levels(u"\u202Eab\u202C", 0), (std::vector<int>{1, 1, 1, 0}));
}

// ---- Conformance ------------------------------------------------------------------------

const char *const kBidiCharacterTest = "/usr/share/unicode/BidiCharacterTest.txt";

std::vector<uint32_t> ParseCodepoints(const std::string &field)
{
    std::vector<uint32_t> points;
    std::istringstream in(field);
    std::string hex;
    while (in >> hex)
        points.push_back(uint32_t(std::stoul(hex, nullptr, 16)));
    return points;
}

// Rule L1, which is layout's: separators and trailing white space and isolate controls take the
// paragraph level. Codes the standard removes (x in the file) do not break the sequence.
void ApplyL1(const std::vector<uint32_t> &points, uint8_t paragraph_level, std::vector<int> &levels)
{
    bool trailing = true;
    for (size_t i = points.size(); i > 0; i--)
    {
        int type = u_charDirection(UChar32(points[i - 1]));
        bool removed = type == U_BOUNDARY_NEUTRAL || type == U_LEFT_TO_RIGHT_EMBEDDING ||
                       type == U_RIGHT_TO_LEFT_EMBEDDING || type == U_LEFT_TO_RIGHT_OVERRIDE ||
                       type == U_RIGHT_TO_LEFT_OVERRIDE || type == U_POP_DIRECTIONAL_FORMAT;
        bool white = type == U_WHITE_SPACE_NEUTRAL || type == U_FIRST_STRONG_ISOLATE ||
                     type == U_LEFT_TO_RIGHT_ISOLATE || type == U_RIGHT_TO_LEFT_ISOLATE ||
                     type == U_POP_DIRECTIONAL_ISOLATE;
        if (type == U_SEGMENT_SEPARATOR || type == U_BLOCK_SEPARATOR)
        {
            levels[i - 1] = paragraph_level;
            trailing = true;
        }
        else if (removed)
            continue;
        else if (white && trailing)
            levels[i - 1] = paragraph_level;
        else
            trailing = false;
    }
}

// Where the algorithm as this library defines it differs from the standard's, and how many
// lines of each file each difference may excuse: the counts they excuse today, so that a fault
// elsewhere cannot hide behind them.
struct DeviationRow
{
    const char *why;
    uint32_t character_test_bound;
    uint32_t bidi_test_bound;
};
const DeviationRow kDeviations[] = {
    {"bracket pairs are not resolved (rule N0)", 14560, 0},
    {"level runs are not joined across isolates, isolate controls take no override, "
     "and an FSI's direction is not bounded by its PDI",
     9, 4625},
    {"each level run takes its sos and eos from its own level and the paragraph level, "
     "not from the neighbouring runs",
     18, 737},
};
enum : int { kBrackets, kIsolates, kEmbeddings, kNoDeviation };

// Why a line lies outside the algorithm as this library defines it, or kNoDeviation.
int Deviation(const std::vector<uint32_t> &points)
{
    bool brackets = false, isolates = false, embeddings = false;
    for (uint32_t c : points)
    {
        if (u_getIntPropertyValue(UChar32(c), UCHAR_BIDI_PAIRED_BRACKET_TYPE) != U_BPT_NONE)
            brackets = true;
        int type = u_charDirection(UChar32(c));
        if (type == U_FIRST_STRONG_ISOLATE || type == U_LEFT_TO_RIGHT_ISOLATE || type == U_RIGHT_TO_LEFT_ISOLATE ||
            type == U_POP_DIRECTIONAL_ISOLATE)
            isolates = true;
        if (type == U_LEFT_TO_RIGHT_EMBEDDING || type == U_RIGHT_TO_LEFT_EMBEDDING || type == U_LEFT_TO_RIGHT_OVERRIDE ||
            type == U_RIGHT_TO_LEFT_OVERRIDE || type == U_POP_DIRECTIONAL_FORMAT)
            embeddings = true;
    }
    return brackets ? kBrackets : isolates ? kIsolates : embeddings ? kEmbeddings : kNoDeviation;
}

// Prints what each deviation excused and fails where one excused more than its bound.
void CheckExcused(const char *file, const uint32_t (&excused)[kNoDeviation], uint32_t DeviationRow::*bound)
{
    for (int i = 0; i < kNoDeviation; i++)
    {
        std::printf("  excused %u lines of %s: %s\n", excused[i], file, kDeviations[i].why);
        EXPECT_LE(excused[i], kDeviations[i].*bound) << kDeviations[i].why;
    }
}

TEST(BidiConformance, BidiCharacterTest)
{
    std::ifstream file(kBidiCharacterTest);
    if (!file)
        GTEST_SKIP() << kBidiCharacterTest << " is missing (Debian package unicode-data)";
    ASSERT_TRUE(ZVFoundationInitialize());

    uint32_t lines = 0, passed = 0, failed = 0;
    uint32_t excused[kNoDeviation] = {};
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream in(line);
        std::string field;
        while (std::getline(in, field, ';'))
            fields.push_back(field);
        ASSERT_GE(fields.size(), 4u) << line;
        lines += 1;

        std::vector<uint32_t> points = ParseCodepoints(fields[0]);
        int direction = std::stoi(fields[1]);
        int expected_paragraph = std::stoi(fields[2]);
        std::vector<std::string> expected;
        std::istringstream level_in(fields[3]);
        std::string level;
        while (level_in >> level)
            expected.push_back(level);
        ASSERT_EQ(expected.size(), points.size()) << line;

        std::u16string text;
        std::vector<size_t> first_unit;
        for (uint32_t c : points)
        {
            first_unit.push_back(text.size());
            if (c >= 0x10000)
            {
                text += char16_t(0xD800 + ((c - 0x10000) >> 10));
                text += char16_t(0xDC00 + (c & 0x3FF));
            }
            else
                text += char16_t(c);
        }
        uint8_t paragraph = direction == 2 ? FirstStrong(text) : uint8_t(direction);
        std::vector<int> unit_levels = Levels(text, direction == 2 ? -1 : direction);
        std::vector<int> levels;
        for (size_t i = 0; i < points.size(); i++)
            levels.push_back(unit_levels[first_unit[i]]);
        ApplyL1(points, paragraph, levels);

        bool same = paragraph == expected_paragraph;
        for (size_t i = 0; i < points.size() && same; i++)
            if (expected[i] != "x" && std::stoi(expected[i]) != levels[i])
                same = false;
        if (same)
        {
            passed += 1;
            continue;
        }
        int why = Deviation(points);
        if (why != kNoDeviation)
        {
            excused[why] += 1;
            continue;
        }
        failed += 1;
        if (failed <= 10)
        {
            std::string got;
            for (int l : levels)
                got += std::to_string(l) + " ";
            ADD_FAILURE() << "line " << line << "\n  got levels " << got << " paragraph " << int(paragraph);
        }
    }
    ZVFoundationFinalize();

    std::printf("BidiCharacterTest.txt: %u lines, %u pass, %u fail\n", lines, passed, failed);
    CheckExcused("BidiCharacterTest.txt", excused, &DeviationRow::character_test_bound);
    EXPECT_GT(lines, 90000u);
    EXPECT_EQ(failed, 0u);
}

// BidiTest.txt gives sequences of classes; each class is played by one character of it that
// is not a bracket, so bracket pairs play no part here.
TEST(BidiConformance, BidiTest)
{
    const char *const path = "/usr/share/unicode/BidiTest.txt";
    std::ifstream file(path);
    if (!file)
        GTEST_SKIP() << path << " is missing (Debian package unicode-data)";
    ASSERT_TRUE(ZVFoundationInitialize());

    const std::map<std::string, uint32_t> representatives = {
        {"L", 0x61},     {"R", 0x05D0},   {"EN", 0x31},    {"ES", 0x2B},    {"ET", 0x24},    {"AN", 0x0660},
        {"CS", 0x2C},    {"B", 0x2029},   {"S", 0x09},     {"WS", 0x20},    {"ON", 0x21},    {"LRE", 0x202A},
        {"LRO", 0x202D}, {"AL", 0x0627},  {"RLE", 0x202B}, {"RLO", 0x202E}, {"PDF", 0x202C}, {"NSM", 0x0300},
        {"BN", 0x00AD},  {"FSI", 0x2068}, {"LRI", 0x2066}, {"RLI", 0x2067}, {"PDI", 0x2069},
    };
    uint32_t cases = 0, passed = 0, failed = 0;
    uint32_t excused[kNoDeviation] = {};
    std::vector<std::string> expected;
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.compare(0, 8, "@Levels:") == 0)
        {
            expected.clear();
            std::istringstream in(line.substr(8));
            std::string level;
            while (in >> level)
                expected.push_back(level);
            continue;
        }
        if (line[0] == '@')
            continue;
        size_t semicolon = line.find(';');
        ASSERT_NE(semicolon, std::string::npos) << line;
        std::vector<uint32_t> points;
        std::istringstream in(line.substr(0, semicolon));
        std::string name;
        while (in >> name)
            points.push_back(representatives.at(name));
        ASSERT_EQ(points.size(), expected.size()) << line;
        int paragraphs = std::stoi(line.substr(semicolon + 1));

        std::u16string text;
        for (uint32_t c : points)
            text += char16_t(c);
        // Bit 0 auto, bit 1 left to right, bit 2 right to left.
        for (int bit = 0; bit < 3; bit++)
        {
            if ((paragraphs & (1 << bit)) == 0)
                continue;
            cases += 1;
            int32_t requested = bit == 0 ? -1 : bit - 1;
            uint8_t paragraph = bit == 0 ? FirstStrong(text) : uint8_t(requested);
            std::vector<int> levels = Levels(text, requested);
            ApplyL1(points, paragraph, levels);
            bool same = true;
            for (size_t i = 0; i < points.size() && same; i++)
                if (expected[i] != "x" && std::stoi(expected[i]) != levels[i])
                    same = false;
            if (same)
            {
                passed += 1;
                continue;
            }
            if (int why = Deviation(points); why != kNoDeviation)
            {
                excused[why] += 1;
                continue;
            }
            if (++failed <= 10)
            {
                std::string got;
                for (int l : levels)
                    got += std::to_string(l) + " ";
                ADD_FAILURE() << "case " << line << " (paragraph " << requested << ")\n  got levels " << got;
            }
        }
    }
    ZVFoundationFinalize();

    std::printf("BidiTest.txt: %u cases, %u pass, %u fail\n", cases, passed, failed);
    CheckExcused("BidiTest.txt", excused, &DeviationRow::bidi_test_bound);
    EXPECT_GT(cases, 400000u);
    EXPECT_EQ(failed, 0u);
}

} // namespace
