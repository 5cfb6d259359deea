// Unicode text operations: properties, normalisation (judged by Unicode's NormalizationTest.txt
// from Debian's unicode-data package), case mapping, comparison and search under each option,
// wildcard matching and the layout tables.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/unicode.h"
#include "foundation/value.h"

namespace
{

// Each test runs between one initialise and one finalise of the foundation library. The assertion
// in SetUp is fatal, so a failed initialise keeps the test body from running against a library
// that isn't ready.
class Unicode : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

// A text operand: UTF-16 units or native bytes.
struct Text
{
    // is_native decides which of the two strings counts: Chars and Count read native when it is
    // set and units otherwise, and the other string stays empty.
    std::u16string units;
    std::string native;
    bool is_native;

    // This constructor and the next are left implicit so that a test can pass a u"" literal or a
    // std::u16string straight to Compare or Wildcard.
    Text(const char16_t *u) : units(u), is_native(false) {}
    Text(std::u16string u) : units(std::move(u)), is_native(false) {}
    // Native bytes need a named maker, which keeps them distinct from the implicit UTF-16
    // conversions. The length comes from the terminating zero, so the bytes can't contain a zero
    // themselves.
    static Text Native(const char *n)
    {
        Text t(u"");
        t.native = n;
        t.is_native = true;
        return t;
    }
    // The pointer leads into this object's own string and is good only while the Text lives. A
    // temporary made for an argument lasts until the call it was made for has returned.
    const void *Chars() const { return is_native ? static_cast<const void *>(native.data()) : units.data(); }
    // Counts UTF-16 units or bytes, not code points: U+1F600 counts as 2.
    uint32_t Count() const { return uint32_t(is_native ? native.size() : units.size()); }
};

// Negative, zero or positive as a sorts before, with or after b. Tests also check the exact value,
// which is the difference of the first unequal code points, or -1 or 1 when one text is a prefix
// of the other.
int32_t Compare(const Text &a, const Text &b, ZVStringCompareOptions options)
{
    return ZVUnicodeCompare(a.Chars(), a.Count(), a.is_native, b.Chars(), b.Count(), b.is_native, options);
}

bool Wildcard(const Text &text, const Text &pattern, ZVStringCompareOptions options = 0)
{
    return ZVUnicodeWildcardMatch(text.Chars(), text.Count(), text.is_native, pattern.Chars(), pattern.Count(),
                                  pattern.is_native, options);
}

// Views the string as the library's unit type without copying, which relies on both types being 16
// bits wide. The string must outlive the use of the pointer; a temporary in the same call
// expression does.
const unichar_t *U(const std::u16string &s) { return reinterpret_cast<const unichar_t *>(s.data()); }

// Copies the units, so a caller may free the library's buffer straight afterwards.
std::u16string FromUnits(const unichar_t *units, uint32_t count)
{
    return std::u16string(reinterpret_cast<const char16_t *>(units), count);
}

TEST_F(Unicode, Surrogates)
{
    unichar_t units[2];
    // 0x1F600 - 0x10000 is 0xF600; its upper ten bits are 0x3D and its lower ten 0x200, which
    // gives 0xD83D and 0xDE00.
    EXPECT_TRUE(ZVUnicodeCodepointToSurrogates(0x1F600, units));
    EXPECT_EQ(units[0], 0xD83D);
    EXPECT_EQ(units[1], 0xDE00);
    // False means that no pair was needed, not that the call failed: the first unit still receives
    // the code point.
    EXPECT_FALSE(ZVUnicodeCodepointToSurrogates(0x41, units));
    EXPECT_EQ(units[0], 0x41);
    EXPECT_EQ(ZVUnicodeSurrogatesToCodepoint(0xD83D, 0xDE00), 0x1F600u);
    // The highest pair must reach the last code point, 0x10FFFF, which checks the upper end of the
    // arithmetic.
    EXPECT_EQ(ZVUnicodeSurrogatesToCodepoint(0xDBFF, 0xDFFF), 0x10FFFFu);
}

TEST_F(Unicode, CharacterTestsAndProperties)
{
    EXPECT_TRUE(ZVUnicodeIsAlphabetic(0x05D0));
    EXPECT_TRUE(ZVUnicodeIsTitlecase(0x01C5));
    EXPECT_FALSE(ZVUnicodeIsTitlecase(0x41));
    EXPECT_TRUE(ZVUnicodeIsPunctuation(0x00BF));
    EXPECT_TRUE(ZVUnicodeIsDigit(0x0663));
    EXPECT_FALSE(ZVUnicodeIsDigit(0x00B2)); // superscript two is No
    EXPECT_TRUE(ZVUnicodeIsWhitespace(0x3000));
    EXPECT_TRUE(ZVUnicodeIsIdentifierStart(0x00E9));
    // A digit may continue an identifier but not start one, so 0x31 is tested against both
    // functions with opposite results.
    EXPECT_FALSE(ZVUnicodeIsIdentifierStart(0x0031));
    EXPECT_TRUE(ZVUnicodeIsIdentifierContinue(0x0031));
    EXPECT_TRUE(ZVUnicodeIsControl(0x7F));

    EXPECT_EQ(ZVUnicodeGetIntProperty(0x05D0, kZVUnicodePropertyBidiClass), U_RIGHT_TO_LEFT);
    EXPECT_EQ(ZVUnicodeGetIntProperty(0x0301, kZVUnicodePropertyCanonicalCombiningClass), 230);
    // The mask property yields one bit for the category rather than the category's number, hence
    // the comparison with ICU's U_GC_LU_MASK.
    EXPECT_EQ(ZVUnicodeGetIntProperty(0x41, kZVUnicodePropertyGeneralCategoryMask), int32_t(U_GC_LU_MASK));
    EXPECT_TRUE(ZVUnicodeHasBinaryProperty(0x41, kZVUnicodePropertyPOSIXXDigit));
    EXPECT_FALSE(ZVUnicodeHasBinaryProperty(0x41, kZVUnicodePropertyBidiClass)); // not binary
    EXPECT_EQ(ZVUnicodeGetNumericValue(0x00BD, kZVUnicodePropertyNumericValue), 0.5);
    // Asking for a number from a property that isn't numeric yields NaN. It takes isnan to see
    // this, because NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(ZVUnicodeGetNumericValue(0x31, kZVUnicodePropertyBidiClass)));
    EXPECT_EQ(ZVUnicodeGetCodepointMapping(0x28, kZVUnicodePropertyBidiMirroringGlyph), 0x29);
    EXPECT_EQ(ZVUnicodeGetCodepointMapping(0x41, kZVUnicodePropertySimpleCaseFolding), 0x61);
    EXPECT_EQ(ZVUnicodeGetCodepointMapping(0x61, kZVUnicodePropertySimpleUppercaseMapping), 0x41);
    // U+01C6 has a titlecase form, U+01C5, that differs from its uppercase form U+01C4, so a
    // titlecase lookup that fell back to uppercase would fail here.
    EXPECT_EQ(ZVUnicodeGetCodepointMapping(0x01C6, kZVUnicodePropertySimpleTitlecaseMapping), 0x01C5);
    EXPECT_EQ(ZVUnicodeGetCodepointMapping(0x5B, kZVUnicodePropertyBidiPairedBracket), 0x5D);
    // -1 marks a property that doesn't map to a code point; 0 couldn't serve, being a code point
    // itself.
    EXPECT_EQ(ZVUnicodeGetCodepointMapping(0x41, kZVUnicodePropertyName), -1);
    EXPECT_STREQ(ZVUnicodeGetPropertyValueName(kZVUnicodePropertyBidiClass, U_ARABIC_NUMBER), "Arabic_Number");
}

TEST_F(Unicode, StringProperties)
{
    const unichar_t *name = ZVUnicodeGetStringProperty(0x41, kZVUnicodePropertyName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(name)), u"LATIN CAPITAL LETTER A");
    // A property without a string value gives a null pointer, so the other lookups are checked for
    // null before a string is built from them.
    EXPECT_EQ(ZVUnicodeGetStringProperty(0x41, kZVUnicodePropertyAge), nullptr);
    // The string mappings are the full ones and may grow: one ß becomes the two letters SS. The
    // single code point mappings above have no room for that.
    const unichar_t *upper = ZVUnicodeGetStringProperty(0xDF, kZVUnicodePropertyUppercaseMapping);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(upper)), u"SS");
    const unichar_t *folded = ZVUnicodeGetStringProperty(0xDF, kZVUnicodePropertyCaseFolding);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(folded)), u"ss");
    // The i of the default locale ("en_US") has no dot question.
    const unichar_t *lower = ZVUnicodeGetStringProperty(0x49, kZVUnicodePropertyLowercaseMapping);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(lower)), u"i");
}

TEST_F(Unicode, PropertyValuesPerUnit)
{
    // Four units for three code points: a, the two halves of U+1F600, and U+05D0. The results are
    // laid out per unit, so every array here needs as many elements as the text has units.
    const std::u16string text = u"a\U0001F600\u05D0";
    uint8_t classes[4];
    ASSERT_TRUE(ZVUnicodeGetPropertyValues(U(text), 4, kZVUnicodePropertyBidiClass, kZVUnicodePropertyValuesInteger8, classes));
    EXPECT_EQ(classes[0], U_LEFT_TO_RIGHT);
    EXPECT_EQ(classes[1], U_OTHER_NEUTRAL); // both units of the pair
    EXPECT_EQ(classes[2], U_OTHER_NEUTRAL);
    EXPECT_EQ(classes[3], U_RIGHT_TO_LEFT);
    // Blocks beyond 255 do not fit one byte; the elements before stay written.
    const std::u16string late = u"a\U0001E4D0";
    // Checks the premise of the next lines against the ICU in use: if this block's number fitted
    // in a byte, the expected failure wouldn't occur.
    ASSERT_GT(u_getIntPropertyValue(0x1E4D0, UCHAR_BLOCK), 255);
    // The 9s are markers. After the failing call the first element holds the block of a, while the
    // second still reads 9, showing that nothing was written for the pair whose value was too
    // large.
    uint8_t blocks[3] = {9, 9, 9};
    EXPECT_FALSE(ZVUnicodeGetPropertyValues(U(late), 3, kZVUnicodePropertyBlock, kZVUnicodePropertyValuesInteger8, blocks));
    EXPECT_EQ(blocks[0], UBLOCK_BASIC_LATIN);
    EXPECT_EQ(blocks[1], 9);
    uint16_t wide_blocks[3];
    // The same text and property succeed once the elements are 16 bits wide, so the failure above
    // came from the element size alone.
    EXPECT_TRUE(ZVUnicodeGetPropertyValues(U(late), 3, kZVUnicodePropertyBlock, kZVUnicodePropertyValuesInteger16, wide_blocks));
    int32_t mapped[4];
    ASSERT_TRUE(ZVUnicodeGetPropertyValues(U(text), 4, kZVUnicodePropertySimpleUppercaseMapping,
                                           kZVUnicodePropertyValuesMapping, mapped));
    EXPECT_EQ(mapped[0], 0x41);
    // The mapping form stores whole code points in 32-bit elements. U+1F600 has no uppercase, so
    // it maps to itself, and the element holds 0x1F600 rather than half of the pair.
    EXPECT_EQ(mapped[1], 0x1F600);
}

TEST_F(Unicode, CaseMapping)
{
    ZVStringRef turkish_name;
    ASSERT_TRUE(ZVStringCreateWithCString("tr_TR", turkish_name));
    ZVLocaleRef turkish;
    ASSERT_TRUE(ZVLocaleCreateWithName(turkish_name, turkish));
    // The test gives up its reference to the name here and goes on using the locale, so the locale
    // mustn't need the caller to keep the name alive.
    ZVValueRelease(turkish_name);

    // mapping picks the function in the loop below: 0 lowercase, 1 uppercase, anything else
    // titlecase.
    struct Case { ZVLocaleRef locale; int mapping; std::u16string in, out; };
    const Case cases[] = {
        {ZVDefaultLocale, 0, u"ABC\u0130", u"abci\u0307"},
        {turkish, 0, u"I", u"\u0131"},
        {ZVDefaultLocale, 1, u"stra\u00DFe", u"STRASSE"},
        {ZVDefaultLocale, 2, u"hello world", u"Hello World"},
    };
    for (const Case &c : cases)
    {
        unichar_t *out;
        uint32_t count;
        bool ok = c.mapping == 0   ? ZVUnicodeLowercase(c.locale, U(c.in), uint32_t(c.in.size()), out, count)
                  : c.mapping == 1 ? ZVUnicodeUppercase(c.locale, U(c.in), uint32_t(c.in.size()), out, count)
                                   : ZVUnicodeTitlecase(c.locale, U(c.in), uint32_t(c.in.size()), out, count);
        ASSERT_TRUE(ok);
        EXPECT_EQ(FromUnits(out, count), c.out);
        // The count leaves out a terminating zero that the buffer must hold all the same, so the
        // result has room for count + 1 units.
        EXPECT_EQ(out[count], 0);
        // The mapping functions hand over a buffer that the caller must free, once for each
        // successful call.
        ZVMemoryDeallocate(out);
    }
    // The case table holds this same reference, so the locale can be released only after the loop
    // has finished with it.
    ZVLocaleRelease(turkish);

    // Simple mapping keeps one code point per code point: ß stays, a pair stays a pair.
    const std::u16string in = u"a\u00DF\U00010428";
    unichar_t *out;
    uint32_t count;
    ASSERT_TRUE(ZVUnicodeSimpleUppercase(U(in), uint32_t(in.size()), out, count));
    EXPECT_EQ(FromUnits(out, count), u"A\u00DF\U00010400");
    ZVMemoryDeallocate(out);
}

TEST_F(Unicode, CompareUnderOptions)
{
    EXPECT_LT(Compare(u"a", u"B", kZVStringOptionCompareCaseless), 0);
    // Both sides are folded to lowercase before the difference is taken: 0x61 - 0x62 is -1. The
    // exact comparison on the next line gives 0x61 - 0x42, or 31, so the order of a and B turns
    // round with the option.
    EXPECT_EQ(Compare(u"a", u"B", kZVStringOptionCompareCaseless), 0x61 - 0x62);
    EXPECT_EQ(Compare(u"a", u"B", kZVStringOptionCompareExact), 0x61 - 0x42);

    // e + combining acute against the precomposed letter.
    const Text decomposed(u"e\u0301"), composed(u"\u00E9");
    EXPECT_EQ(Compare(decomposed, composed, kZVStringOptionCompareNonliteral), 0);
    EXPECT_EQ(Compare(decomposed, composed, kZVStringOptionCompareFolded), 0);
    EXPECT_NE(Compare(decomposed, composed, kZVStringOptionCompareExact), 0);
    // Ignoring case doesn't bring in normalisation: e followed by U+0301 still differs from
    // U+00E9. The folded option does both, as the next line shows with a capital E.
    EXPECT_NE(Compare(decomposed, composed, kZVStringOptionCompareCaseless), 0);
    EXPECT_EQ(Compare(u"E\u0301", u"\u00E9", kZVStringOptionCompareFolded), 0);

    // Native text against UTF-16 text; the euro sign is byte 0x80.
    EXPECT_EQ(Compare(Text::Native("\x80"), u"\u20AC", kZVStringOptionCompareExact), 0);
    EXPECT_EQ(Compare(Text::Native("ABC"), u"abc", kZVStringOptionCompareCaseless), 0);
    // When one text runs out first, the result is -1 or 1 and not the value of the next character.
    EXPECT_EQ(Compare(u"ab", u"abc", 0), -1);
    EXPECT_EQ(Compare(u"abc", u"ab", 0), 1);
    EXPECT_EQ(Compare(u"", u"", 0), 0);
}

TEST_F(Unicode, SearchUnderOptions)
{
    // The match covers the two units that normalise to the pattern.
    const std::u16string text = u"xe\u0301y";
    const std::u16string pattern = u"\u00E9";
    ZVRange range;
    // Offset and length count units of the searched text, not of the pattern: the one-unit pattern
    // matches two units, starting at 1.
    ASSERT_TRUE(ZVUnicodeFind(U(text), 4, false, U(pattern), 1, false, kZVStringOptionCompareNonliteral, range));
    EXPECT_EQ(range.offset, 1u);
    EXPECT_EQ(range.length, 2u);
    EXPECT_FALSE(ZVUnicodeFind(U(text), 4, false, U(pattern), 1, false, kZVStringOptionCompareExact, range));
    // An empty text contains no match for a pattern that isn't empty.
    EXPECT_FALSE(ZVUnicodeFind(U(text), 0, false, U(pattern), 1, false, 0, range));

    // first and last are unit offsets of the first and last match, and are compared only when
    // found is set.
    struct Case { std::u16string text, pattern; ZVStringCompareOptions options; bool found; uint32_t first, last; };
    const Case cases[] = {
        {u"abcc", u"c", 0, true, 2, 3},
        {u"abc", u"c", 0, true, 2, 2},
        {u"aBcAbC", u"bc", kZVStringOptionCompareCaseless, true, 1, 4},
        {u"aBcAbC", u"bc", 0, false, 0, 0},
        {u"line1\nline2\n", u"\n", kZVStringOptionCompareFolded, true, 5, 11},
        {u"\U0001F600x\U0001F600", u"\U0001F600", 0, true, 0, 3},
        {u"abc", u"abcd", 0, false, 0, 0},
    };
    for (const Case &c : cases)
    {
        uint32_t offset = 99;
        EXPECT_EQ(ZVUnicodeFirstIndexOf(U(c.text), uint32_t(c.text.size()), false, U(c.pattern),
                                        uint32_t(c.pattern.size()), false, c.options, offset), c.found);
        if (c.found)
            EXPECT_EQ(offset, c.first);
        EXPECT_EQ(ZVUnicodeLastIndexOf(U(c.text), uint32_t(c.text.size()), false, U(c.pattern),
                                       uint32_t(c.pattern.size()), false, c.options, offset), c.found);
        if (c.found)
            EXPECT_EQ(offset, c.last);
        EXPECT_EQ(ZVUnicodeContains(U(c.text), uint32_t(c.text.size()), false, U(c.pattern),
                                    uint32_t(c.pattern.size()), false, c.options), c.found);
    }

    uint32_t index;
    const std::u16string chars = u"aXbX";
    ASSERT_TRUE(ZVUnicodeFirstIndexOfChar(U(chars), 4, false, 'x', kZVStringOptionCompareCaseless, index));
    EXPECT_EQ(index, 1u);
    ASSERT_TRUE(ZVUnicodeLastIndexOfChar(U(chars), 4, false, 'x', kZVStringOptionCompareCaseless, index));
    EXPECT_EQ(index, 3u);
    // With no options the lowercase x doesn't match X, so the hits at 1 and 3 above depend on the
    // caseless option.
    EXPECT_FALSE(ZVUnicodeFirstIndexOfChar(U(chars), 4, false, 'x', 0, index));
}

TEST_F(Unicode, PrefixAndSuffix)
{
    uint32_t a_length, b_length;
    const std::u16string a = u"e\u0301tude", b = u"\u00E9t";
    ZVUnicodeSharedPrefix(U(a), uint32_t(a.size()), false, U(b), uint32_t(b.size()), false,
                          kZVStringOptionCompareNonliteral, a_length, b_length);
    EXPECT_EQ(a_length, 3u);
    EXPECT_EQ(b_length, 2u);
    // All of b lies in the shared prefix, so a begins with b. Without normalisation, on the next
    // line, e is compared with U+00E9 and the first step already fails.
    EXPECT_TRUE(ZVUnicodeBeginsWith(U(a), uint32_t(a.size()), false, U(b), uint32_t(b.size()), false,
                                    kZVStringOptionCompareNonliteral));
    EXPECT_FALSE(ZVUnicodeBeginsWith(U(a), uint32_t(a.size()), false, U(b), uint32_t(b.size()), false, 0));

    const std::u16string c = u"Hello World", d = u"WORLD";
    // The match stops at 5 on both sides because WORLD is used up, although c still has the space
    // and Hello before it.
    ZVUnicodeSharedSuffix(U(c), uint32_t(c.size()), false, U(d), uint32_t(d.size()), false,
                          kZVStringOptionCompareCaseless, a_length, b_length);
    EXPECT_EQ(a_length, 5u);
    EXPECT_EQ(b_length, 5u);
    EXPECT_TRUE(ZVUnicodeEndsWith(U(c), uint32_t(c.size()), false, U(d), uint32_t(d.size()), false,
                                  kZVStringOptionCompareCaseless));
    // Backward chains normalise too: the suffix covers both units of the decomposed letter.
    const std::u16string cafe = u"cafe\u0301", acute = u"\u00E9";
    ZVUnicodeSharedSuffix(U(cafe), 5, false, U(acute), 1, false, kZVStringOptionCompareNonliteral, a_length, b_length);
    EXPECT_EQ(a_length, 2u);
    EXPECT_EQ(b_length, 1u);
    const std::u16string text = u"xe\u0301y";
    uint32_t offset;
    ASSERT_TRUE(ZVUnicodeLastIndexOf(U(text), 4, false, U(acute), 1, false, kZVStringOptionCompareNonliteral, offset));
    EXPECT_EQ(offset, 1u);
    // The lengths hold 2 and 1 from the earlier call, so the zeros below show that empty input
    // still sets both outputs.
    ZVUnicodeSharedPrefix(U(c), 0, false, U(d), uint32_t(d.size()), false, 0, a_length, b_length);
    EXPECT_EQ(a_length, 0u);
    EXPECT_EQ(b_length, 0u);
}

TEST_F(Unicode, HashFollowsTheOptions)
{
    // Hashing under an option must equal the exact hash of the text already converted, or texts
    // that compare equal would hash apart. The ß stands unchanged in both strings, so caseless
    // hashing folds one code point to one and doesn't expand it to ss.
    const std::u16string mixed = u"Stra\u00DFe \u00C9", folded = u"stra\u00DFe \u00E9";
    EXPECT_EQ(ZVUnicodeHash(U(mixed), uint32_t(mixed.size()), kZVStringOptionCompareCaseless),
              ZVUnicodeHash(U(folded), uint32_t(folded.size()), kZVStringOptionCompareExact));
    const std::u16string decomposed = u"e\u0301", composed = u"\u00E9";
    EXPECT_EQ(ZVUnicodeHash(U(decomposed), 2, kZVStringOptionCompareNonliteral),
              ZVUnicodeHash(U(composed), 1, kZVStringOptionCompareExact));
    // FNV-1a over the low and high byte of each code point: "a" alone.
    uint32_t h = 0x811C9DC5u;
    // Multiplication binds tighter than ^, so the steps are: mix in 0x61, multiply, mix in the
    // high byte 0, multiply again. The second multiplication changes the hash even though the byte
    // is 0. Unsigned arithmetic wraps at 32 bits, as FNV-1a expects.
    h = ((h ^ 0x61) * 16777619u ^ 0) * 16777619u;
    EXPECT_EQ(ZVUnicodeHash(U(u"a"), 1, 0), h);
}

TEST_F(Unicode, WildcardPatterns)
{
    struct Case { const char16_t *text, *pattern; bool matches; };
    // The rows fix the set syntax: ] straight after [ is a member, - before the closing ] is a
    // member, and ! inverts the set. An unclosed set matches nothing, so "a[b" fails on "ab". A
    // star may match nothing at all, whereas ? needs one code point.
    const Case cases[] = {
        {u"abbbc", u"a*c", true},   {u"abbbd", u"a*c", false},  {u"bx", u"[a-c]x", true},
        {u"dx", u"[a-c]x", false},  {u"dx", u"[!a-c]x", true},  {u"bx", u"[!a-c]x", false},
        {u"]", u"[]]", true},       {u"", u"*", true},          {u"", u"**", true},
        {u"a", u"a?", false},       {u"ab", u"a?", true},       {u"abc", u"*", true},
        {u"a-", u"a[x-]", true},    {u"ax", u"a[x-]", true},    {u"ab", u"a[b", false},
        {u"ab", u"*[b", false},     {u"", u"?", false},         {u"abc", u"a*b*c*", true},
        {u"a*c", u"a*c", true},     {u"mississippi", u"m*iss*ppi", true},
        {u"mississippi", u"m*iss*ppx", false},
        {u"\U0001F600!", u"?!", true}, // one code point, two units
    };
    for (const Case &c : cases)
        EXPECT_EQ(Wildcard(c.text, c.pattern), c.matches) << std::string(c.pattern, c.pattern + 3);

    EXPECT_TRUE(Wildcard(u"ABC", u"a?c", kZVStringOptionCompareCaseless));
    // Text and pattern write the same letter in opposite forms at each end, so both the part
    // before the star and the part after it must be normalised.
    EXPECT_TRUE(Wildcard(u"e\u0301t\u00E9", u"\u00E9*e\u0301", kZVStringOptionCompareNonliteral));
    EXPECT_TRUE(Wildcard(Text::Native("hello.txt"), Text::Native("*.txt")));
}

// Every element but "*" takes one code point, so however many stars the pattern has the match
// costs at most the product of the two lengths.
TEST_F(Unicode, WildcardIsPolynomial)
{
    // Nearly every position fits the a's, and the mismatch shows only at the last element. That is
    // the worst case for a matcher that retries every earlier star. Going by the product of the
    // lengths, 20000 units by 18 pattern units is 360000 steps.
    const std::u16string text(20000, u'a');
    // The steady clock isn't affected by changes to the system time, which could otherwise upset
    // the limit below. The limit covers all three matches together.
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Wildcard(text, u"*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(Wildcard(text + u"b", u"*a*a*a*a*a*a*a*a*b"));
    EXPECT_FALSE(Wildcard(text, u"*a*a*a*a*a*a*a*a*[b-c]"));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0);
}

TEST_F(Unicode, LayoutTables)
{
    EXPECT_TRUE(ZVUnicodeIsCombining(0x300));
    EXPECT_TRUE(ZVUnicodeIsCombining(0x34F));
    EXPECT_FALSE(ZVUnicodeIsCombining(0x2FF));
    EXPECT_TRUE(ZVUnicodeIsCombining(0x1D242 + 3));
    EXPECT_FALSE(ZVUnicodeIsCombining(0x41));

    EXPECT_TRUE(ZVUnicodeIsBreakableIdeograph(0x4E00));
    EXPECT_TRUE(ZVUnicodeIsBreakableIdeograph(0x0E01));
    EXPECT_TRUE(ZVUnicodeIsBreakableIdeograph(0xFFE4));
    EXPECT_FALSE(ZVUnicodeIsBreakableIdeograph(0x3041)); // small hiragana a
    EXPECT_FALSE(ZVUnicodeIsBreakableIdeograph(0x41));

    // The struct serves both tables below: restriction holds the line break value in the first and
    // the word break class in the second.
    struct Case { codepoint_t c; uint32_t restriction; };
    // Neighbouring code points are chosen to pin the edges of the table's ranges: 0x8 gives 1 but
    // 0x9 gives 0, and 0x28 gives 2 but 0x29 gives 1.
    const Case restrictions[] = {
        {0x0, 1}, {0x8, 1}, {0x9, 0}, {0xE, 1}, {0x1F, 1}, {0x21, 1}, {0x22, 2}, {0x27, 2}, {0x28, 2},
        {0x29, 1}, {0x41, 0}, {0x7F, 1}, {0x85, 0}, {0x86, 1}, {0xA0, 3}, {0xAB, 2}, {0x300, 1},
        {0x34F, 3}, {0x2018, 2}, {0x2060, 3}, {0xFEFF, 3},
    };
    for (const Case &c : restrictions)
        EXPECT_EQ(ZVUnicodeGetLineBreakRestriction(c.c), c.restriction) << std::hex << c.c;

    const Case word_classes[] = {
        {0x41, kZVUnicodeWordBreakALetter}, {0x5A, kZVUnicodeWordBreakALetter}, {0x30, kZVUnicodeWordBreakNumeric},
        {0x2C, kZVUnicodeWordBreakMidNum}, {0x3A, kZVUnicodeWordBreakMidLetter}, {0x27, kZVUnicodeWordBreakMidNumLet},
        {0x5F, kZVUnicodeWordBreakExtendNumLet}, {0x30A0, kZVUnicodeWordBreakKatakana},
        {0x30FA, kZVUnicodeWordBreakKatakana}, {0x20, kZVUnicodeWordBreakOther},
    };
    for (const Case &c : word_classes)
        EXPECT_EQ(ZVUnicodeGetWordBreakClass(c.c), c.restriction) << std::hex << c.c;

    // The question is whether a word boundary lies between the second and third arguments; the
    // first and fourth are context. An apostrophe joins letters on both sides, so neither side of
    // it is a boundary, and a full stop joins digits. A comma doesn't join letters, so the last
    // case is a boundary.
    EXPECT_FALSE(ZVUnicodeIsWordBoundary(' ', 'a', 'b', ' '));
    EXPECT_FALSE(ZVUnicodeIsWordBoundary(' ', 'a', '\'', 's'));  // can't
    EXPECT_FALSE(ZVUnicodeIsWordBoundary('n', '\'', 't', ' '));
    EXPECT_FALSE(ZVUnicodeIsWordBoundary(' ', '3', '.', '1'));
    EXPECT_TRUE(ZVUnicodeIsWordBoundary(' ', 'a', ' ', 'b'));
    EXPECT_TRUE(ZVUnicodeIsWordBoundary('a', ',', 'b', ' '));
}

TEST_F(Unicode, BufferHolder)
{
    ZVUnicodeBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(8));
    EXPECT_EQ(buffer.Count(), 8u);
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(buffer.Chars()[i], 0);
    // Allocating again on a buffer already in use replaces it, and Count follows the latest
    // request even when that is smaller.
    ASSERT_TRUE(buffer.Allocate(2));
    EXPECT_EQ(buffer.Count(), 2u);
}

// ---- Conformance ------------------------------------------------------------------------

const char *const kNormalizationTest = "/usr/share/unicode/NormalizationTest.txt.bz2";

// Turns a field of hexadecimal code points separated by blanks into UTF-16. A field with no
// numbers gives an empty text, and std::stoul throws on a word that isn't hexadecimal.
std::u16string ParseUnits(const std::string &field)
{
    std::u16string text;
    std::istringstream in(field);
    std::string hex;
    while (in >> hex)
    {
        uint32_t c = uint32_t(std::stoul(hex, nullptr, 16));
        if (c >= 0x10000)
        {
            text += char16_t(0xD800 + ((c - 0x10000) >> 10));
            // The low half needs no subtraction, since 0x10000 has zeros in its lowest ten bits.
            // For 0x1F600, c & 0x3FF is 0x200 either way.
            text += char16_t(0xDC00 + (c & 0x3FF));
        }
        else
            text += char16_t(c);
    }
    return text;
}

// The signature shared by the four normalising functions, so that Normalized can run any of them.
typedef bool (*Normalizer)(const unichar_t *, uint32_t, unichar_t *&, uint32_t &);

std::u16string Normalized(Normalizer normalize, const std::u16string &text)
{
    unichar_t *out = nullptr;
    uint32_t count = 0;
    // A non-fatal check, because gtest's ASSERT macros can be used only in functions returning
    // void. The result is copied out before the buffer is freed.
    EXPECT_TRUE(normalize(U(text), uint32_t(text.size()), out, count));
    std::u16string result = FromUnits(out, count);
    ZVMemoryDeallocate(out);
    return result;
}

// The text as the comparison chains see it under options 1: each segment (a base character and
// the code points after it that are neither Grapheme_Base nor White_Space) composed by itself.
std::u16string SegmentwiseNFC(const std::u16string &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    // This constructor borrows the characters instead of copying them, so text must stay unchanged
    // while source is in use. The false says that the text needn't end in a zero.
    icu::UnicodeString source(false, text.data(), int32_t(text.size()));
    icu::UnicodeString result, segment;
    for (int32_t i = 0; i < source.length();)
    {
        UChar32 c = source.char32At(i);
        bool start = u_hasBinaryProperty(c, UCHAR_GRAPHEME_BASE) || u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
        // A new start closes the segment before it. Marks at the very beginning of the text have
        // no base and form a segment of their own. The jamo U+1100 U+1161 are two starts and stay
        // apart here, though NFC joins them into U+AC00.
        if (start && !segment.isEmpty())
        {
            result += nfc->normalize(segment, status);
            segment.remove();
        }
        segment.append(c);
        i += U16_LENGTH(c);
    }
    // No start follows the last segment, so the loop never flushes it.
    result += nfc->normalize(segment, status);
    return std::u16string(result.getBuffer(), size_t(result.length()));
}

// Checks the normalising functions against each line of the Unicode test file, then against each
// code point that part 1 doesn't list. It doesn't use the fixture, so it initialises and finalises
// the library itself, and can skip before doing either.
TEST(UnicodeConformance, NormalizationTest)
{
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(nullptr, pclose);
    // popen succeeds once the shell has started, even if bzcat then finds no file, so the file is
    // opened once beforehand to tell a missing file from an empty one.
    if (FILE *probe = std::fopen(kNormalizationTest, "rb"))
    {
        std::fclose(probe);
        pipe.reset(popen((std::string("bzcat ") + kNormalizationTest).c_str(), "r"));
    }
    if (!pipe)
        GTEST_SKIP() << kNormalizationTest << " is missing (Debian package unicode-data)";
    ASSERT_TRUE(ZVFoundationInitialize());

    uint32_t lines = 0, failures = 0, chain_checked = 0, chain_skipped = 0;
    std::vector<bool> in_part1(0x110000, false);
    bool part1 = false;
    char buffer[4096];
    while (std::fgets(buffer, sizeof(buffer), pipe.get()) != nullptr)
    {
        std::string line(buffer);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '@')
        {
            part1 = line.compare(0, 6, "@Part1") == 0;
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream in(line);
        std::string field;
        // Only the first five fields hold data; whatever follows the fifth semicolon is left
        // unread. A blank line yields fewer than five fields and is passed over below.
        for (int i = 0; i < 5 && std::getline(in, field, ';'); i++)
            fields.push_back(field);
        if (fields.size() < 5)
            continue;
        lines += 1;
        std::u16string c[5];
        for (int i = 0; i < 5; i++)
            c[i] = ParseUnits(fields[i]);
        // In part 1 the first field is a single code point, so it can be used directly as an
        // index.
        if (part1)
            in_part1[std::stoul(fields[0], nullptr, 16)] = true;

        // c2 = NFC(c1..c3), c4 = NFC(c4, c5); c3 = NFD(c1..c3), c5 = NFD(c4, c5);
        // c4 = NFKC(c1..c5); c5 = NFKD(c1..c5).
        bool ok = true;
        // The index is one less than the column number in the comment above: c[1] is c2. The first
        // three columns compose to c[1] and the last two to c[3], while the compatibility forms
        // are the same for all five.
        for (int i = 0; i < 5; i++)
        {
            ok &= Normalized(ZVUnicodeNormalizeNFC, c[i]) == (i < 3 ? c[1] : c[3]);
            ok &= Normalized(ZVUnicodeNormalizeNFD, c[i]) == (i < 3 ? c[2] : c[4]);
            ok &= Normalized(ZVUnicodeNormalizeNFKC, c[i]) == c[3];
            ok &= Normalized(ZVUnicodeNormalizeNFKD, c[i]) == c[4];
        }
        ok &= ZVUnicodeIsNormalizedNFC(U(c[1]), uint32_t(c[1].size()));
        ok &= ZVUnicodeIsNormalizedNFD(U(c[2]), uint32_t(c[2].size()));
        ok &= ZVUnicodeIsNormalizedNFKC(U(c[3]), uint32_t(c[3].size()));
        ok &= ZVUnicodeIsNormalizedNFKD(U(c[4]), uint32_t(c[4].size()));

        // The normalised comparison holds c1, c2 and c3 equal, wherever composing segment by
        // segment gives the text's NFC.
        bool covered = true;
        for (int i = 0; i < 3; i++)
            covered &= SegmentwiseNFC(c[i]) == c[1];
        if (covered)
        {
            chain_checked += 1;
            for (int i = 0; i < 3; i++)
            {
                // Each of the three is compared with the composed column, which links them all to
                // one another. The hash must agree as well: the normalising hash of any of them
                // equals the exact hash of the composed text.
                ok &= ZVUnicodeCompare(U(c[i]), uint32_t(c[i].size()), false, U(c[1]), uint32_t(c[1].size()), false,
                                       kZVStringOptionCompareNonliteral) == 0;
                ok &= ZVUnicodeHash(U(c[i]), uint32_t(c[i].size()), kZVStringOptionCompareNonliteral) ==
                      ZVUnicodeHash(U(c[1]), uint32_t(c[1].size()), kZVStringOptionCompareExact);
            }
        }
        else
            chain_skipped += 1;

        // The count goes up for every failing line because the increment comes before the limit is
        // tested, but only the first ten are printed.
        if (!ok && ++failures <= 10)
            ADD_FAILURE() << "line " << line;
    }

    // Every code point not listed in part 1 is its own normal form in all four.
    uint32_t unlisted_failures = 0;
    for (uint32_t cp = 0; cp < 0x110000; cp++)
    {
        // Surrogates are left out because a lone one is not a character and has no well-formed
        // UTF-16 text.
        if (in_part1[cp] || (cp >= 0xD800 && cp <= 0xDFFF))
            continue;
        std::u16string text;
        if (cp >= 0x10000)
        {
            text += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            text += char16_t(0xDC00 + (cp & 0x3FF));
        }
        else
            text += char16_t(cp);
        if (Normalized(ZVUnicodeNormalizeNFC, text) != text || Normalized(ZVUnicodeNormalizeNFD, text) != text ||
            Normalized(ZVUnicodeNormalizeNFKC, text) != text || Normalized(ZVUnicodeNormalizeNFKD, text) != text)
            unlisted_failures += 1;
    }
    ZVFoundationFinalize();

    std::printf("NormalizationTest.txt: %u lines, %u fail; normalised comparison checked on %u lines\n", lines,
                failures, chain_checked);
    std::printf("  skipped %u lines for the normalised comparison: it composes each base character with the "
                "marks after it, so a composition whose second part is itself a base character (Hangul jamo, "
                "some Indic and Kaithi vowel signs) is not made\n", chain_skipped);
    // Guards against an empty or cut-off stream: with no lines read, the failure count would be 0
    // and the test would pass without having checked the file.
    EXPECT_GT(lines, 19000u);
    EXPECT_EQ(failures, 0u);
    EXPECT_EQ(unlisted_failures, 0u);
}

} // namespace
