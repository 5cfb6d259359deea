// Comparison, hashing, search and range mapping. The tables of cases run over every storage a
// text can have (native, UTF-16 frozen, UTF-16 with its facts checked, UTF-16 mutable), so equal
// texts are seen to compare equal and hash alike whatever their storage; ICU's own folding and
// normalisation judge the Unicode rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/foundation.h"

namespace
{

// Each test gets the foundation initialised before its body and finalised after it, so every
// string a test creates has to be released inside that body, before TearDown runs. The ASSERT in
// SetUp keeps the body from running when initialisation fails.
class StringCompareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ZVErrorFetch();
    }
    void TearDown() override { ZVFoundationFinalize(); }
};

// The enumerators print as 0 to 3 in the traces below, so "storages 1/3" means kUnicode against
// kUnicodeMutable.
enum Storage
{
    kPreferred,      // as the creators store it: native when every character has a native form
    kUnicode,        // UTF-16 storage, frozen
    kUnicodeChecked, // UTF-16 storage with its facts established
    kUnicodeMutable, // UTF-16 storage, still mutable
};
const Storage kStorages[] = {kPreferred, kUnicode, kUnicodeChecked, kUnicodeMutable};

// The caller owns the returned string and must release it. The checks here are EXPECT because a
// gtest ASSERT can only be used in a function that returns void; after a failed check the function
// therefore carries on.
ZVStringRef Make(const std::u16string &text, Storage storage)
{
    // Sizes passed with this pointer count UTF-16 units, not characters: "x\U0001F600" goes in as
    // 3.
    const unichar_t *units = reinterpret_cast<const unichar_t *>(text.data());
    ZVStringRef string = nullptr;
    if (storage == kPreferred)
    {
        EXPECT_TRUE(ZVStringCreateWithChars(units, uint32_t(text.size()), string));
        return string;
    }
    // Starting from an empty mutable UTF-16 string and appending keeps even plain ASCII out of
    // native storage. The IsNative check below guards that; without it the UTF-16 rows could
    // quietly test native text twice.
    EXPECT_TRUE(ZVStringCreateMutableUnicode(0, string));
    EXPECT_TRUE(ZVStringAppendChars(string, units, uint32_t(text.size())));
    EXPECT_FALSE(ZVStringIsNative(string));
    if (storage == kUnicodeMutable)
        return string;
    ZVStringRef frozen = nullptr;
    // This call takes over the mutable string and leaves only the frozen one to release, so the
    // old reference must not be used after it.
    EXPECT_TRUE(ZVStringCopyAndRelease(string, frozen));
    if (storage == kUnicodeChecked)
    {
        ZVRange range;
        // The mapped range is thrown away; the call is made for its effect on the string. It
        // covers the whole length, so every unit takes part, and it is expected to succeed for
        // empty text too.
        EXPECT_TRUE(ZVStringMapRange(frozen, kZVStringRangeUnitCodepoint, 0, ZVStringGetLength(frozen), range));
    }
    return frozen;
}

std::u16string UnitsOf(ZVStringRef string)
{
    // The buffer gets its full length first because the characters are written straight into it.
    // Native text comes out here as UTF-16, which lets a test build the UTF-16 twin of a native
    // string without a mapping table of its own.
    std::u16string units(ZVStringGetLength(string), u'\0');
    ZVStringGetChars(string, 0, uint32_t(units.size()), reinterpret_cast<unichar_t *>(units.data()));
    return units;
}

// Equality under options 0 exact, 1 normalised, 2 normalised and folded, 3 folded.
struct EqualityCase
{
    // Both texts are read up to their terminating zero, so a row cannot hold U+0000. The index
    // into equal is the option number itself.
    const char16_t *a;
    const char16_t *b;
    bool equal[4];
    bool hash_alike_when_equal = true;
};
const EqualityCase kEqualityCases[] = {
    {u"abc", u"abc", {true, true, true, true}},
    {u"abc", u"ABC", {false, false, true, true}},
    {u"abc", u"abd", {false, false, false, false}},
    {u"", u"", {true, true, true, true}},
    {u"", u"a", {false, false, false, false}},
    {u"caf\u00E9", u"CAF\u00C9", {false, false, true, true}},
    {u"\u00E9", u"e\u0301", {false, true, true, false}},
    {u"\u00C9", u"e\u0301", {false, false, true, false}},
    {u"\u1EA5", u"a\u0302\u0301", {false, true, true, false}},
    {u"q\u0307\u0323", u"q\u0323\u0307", {false, true, true, false}},
    {u"\u00FF", u"\u0178", {false, false, true, true}},
    {u"\u0161", u"\u0160", {false, false, true, true}},
    {u"\u00DF", u"ss", {false, false, false, false}},
    {u"\u00DF", u"SS", {false, false, false, false}},
    {u"\u00DF", u"\u1E9E", {false, false, true, true}},
    {u"i", u"\u0130", {false, false, false, false}},
    {u"I", u"\u0130", {false, false, false, false}},
    {u"\u0130", u"\u0130", {true, true, true, true}},
    {u"\u0131", u"I", {false, false, false, false}},
    {u"K", u"\u212A", {false, true, true, true}},
    {u"\u00C5", u"\u212B", {false, true, true, true}},
    {u"\u00B5", u"\u03BC", {false, false, true, true}},
    {u"a\u00B5", u"A\u03BC", {false, false, true, true}},
    {u"\u00B5\u6F22", u"\u03BC\u6F22", {false, false, true, true}},
    {u"\U0001F600", u"\U0001F600", {true, true, true, true}},
    {u"x\U0001F600", u"x\U0001F601", {false, false, false, false}},
    {u"\U00010400", u"\U00010428", {false, false, true, true}},
    {u"\u6F22\u5B57", u"\u6F22\u5B57", {true, true, true, true}},
};

TEST_F(StringCompareTest, EqualityAndHashOverEveryStorage)
{
    for (const EqualityCase &c : kEqualityCases)
        for (Storage sa : kStorages)
            for (Storage sb : kStorages)
            {
                // The same two strings serve all four options in turn, so nothing that one option
                // leaves behind in a string may change the answer under the next.
                ZVStringRef a = Make(c.a, sa), b = Make(c.b, sb);
                for (ZVStringCompareOptions o = 0; o < 4; o++)
                {
                    SCOPED_TRACE(::testing::Message() << "row " << (&c - kEqualityCases) << " storages " << sa
                                                      << "/" << sb << " options " << o);
                    EXPECT_EQ(ZVStringIsEqualTo(a, b, o), c.equal[o]);
                    // Swapping the operands checks symmetry and also puts the other storage on the
                    // left.
                    EXPECT_EQ(ZVStringIsEqualTo(b, a, o), c.equal[o]);
                    // Only zero or not zero is checked here, so that ordering and equality cannot
                    // disagree; the sign is left to NativeEqualityAndOrdering.
                    EXPECT_EQ(ZVStringCompareTo(a, b, o) == 0, c.equal[o]);
                    // Nothing is claimed about the hashes of unequal texts, because they may
                    // collide. Equal texts must be hashed under the same options they were
                    // compared with: "abc" and "ABC" need to hash alike under 2 and 3, not under
                    // 0.
                    if (c.equal[o] && c.hash_alike_when_equal)
                        EXPECT_EQ(ZVStringHash(a, o), ZVStringHash(b, o));
                    // The same text in another storage is always equal and hashes alike.
                    ZVStringRef a2 = Make(c.a, sb);
                    EXPECT_TRUE(ZVStringIsEqualTo(a, a2, o));
                    EXPECT_EQ(ZVStringHash(a, o), ZVStringHash(a2, o));
                    ZVValueRelease(a2);
                }
                ZVValueRelease(a);
                ZVValueRelease(b);
            }
}

// Every native character, alone and inside a text, hashes in native storage as its UTF-16 storage
// does (which hashes each unit's two bytes), under every option; and ASCII text gives the hash a
// table's walk order is worked out from (Python's figures for the same formula).
TEST_F(StringCompareTest, NativeTextHashesAsItsUnicodeStorage)
{
    // The loop takes in character 0, which works because every call below gets an explicit count
    // and does not look for a terminator.
    for (uint32_t c = 0; c < 256; c++)
    {
        const char_t alone[] = {char_t(c)};
        // The character stands at positions 1, 3 and 4, so it is hashed between letters, next to
        // itself and at the end. The capital K gives the folding options something to change in
        // every text.
        const char_t inside[] = {'K', char_t(c), 'e', char_t(c), char_t(c)};
        // Inside std::pair the arrays decay to pointers, which gives both entries the one type a
        // braced list needs. The lengths are lost in that, so the counts travel alongside.
        for (auto [chars, count] : {std::pair{alone, 1u}, std::pair{inside, 5u}})
        {
            ZVStringRef native = nullptr;
            ASSERT_TRUE(ZVStringCreateWithNativeChars(chars, count, native));
            ASSERT_TRUE(ZVStringIsNative(native));
            std::u16string units = UnitsOf(native);
            // kPreferred is left out because it would store these units as native text again and
            // compare like with like.
            for (Storage storage : {kUnicode, kUnicodeMutable})
            {
                ZVStringRef unicode = Make(units, storage);
                for (ZVStringCompareOptions o = 0; o < 4; o++)
                {
                    SCOPED_TRACE(::testing::Message() << "char " << c << " count " << count << " options " << o);
                    EXPECT_EQ(ZVStringHash(native, o), ZVStringHash(unicode, o));
                    // The raw characters, with no string object around them, must give the same
                    // hash too.
                    EXPECT_EQ(ZVNativeHash(chars, count, o), ZVStringHash(unicode, o));
                }
                ZVValueRelease(unicode);
            }
            ZVValueRelease(native);
        }
    }
    // The loop above only shows that the storages agree with each other, so a change made to both
    // alike would pass it. These fixed values catch that, and a deliberate change to the hash has
    // to update them.
    const std::tuple<const char *, ZVStringCompareOptions, uint32_t> figures[] = {
        {"k1", kZVStringOptionCompareFolded, 0x9dc66b87u},
        {"Key1", kZVStringOptionCompareExact, 0x50288583u},
        {"KEY1", kZVStringOptionCompareFolded, 0x7284c9e3u},
    };
    for (auto [text, options, hash] : figures)
        EXPECT_EQ(ZVNativeHash(reinterpret_cast<const char_t *>(text), uint32_t(strlen(text)), options), hash) << text;
}

// Caseless equality of native text agrees with the caseless order for every pair of characters,
// whether they stand alone, after the same characters or before them, and with a key's lookup.
TEST_F(StringCompareTest, NativeCaselessEqualityAgreesWithTheOrder)
{
    // The caseless order is the yardstick here: the test shows that equality agrees with it for
    // all 65,536 pairs, not that either one folds a given character correctly.
    for (uint32_t x = 0; x < 256; x++)
        for (uint32_t y = 0; y < 256; y++)
        {
            // The first two letters differ in case at both positions, so the shared beginning is
            // equal only when case is ignored.
            const char_t a[] = {'k', 'E', char_t(x), 'y'}, b[] = {'K', 'e', char_t(y), 'y'};
            // The length is count + 2 - start, which gives four windows on each pair: start 2
            // takes x alone (length 1) or x and "y" (length 2), and start 0 takes "kE" and x
            // (length 3) or all four characters.
            for (uint32_t start : {2u, 0u})
                for (uint32_t count : {1u, 2u})
                {
                    bool equal = ZVNativeCompareCaseless(a + start, count + 2 - start, b + start, count + 2 - start) == 0;
                    EXPECT_EQ(ZVNativeIsEqualCaseless(a + start, count + 2 - start, b + start, count + 2 - start), equal)
                        << x << " " << y << " " << start << " " << count;
                }
        }
}

TEST_F(StringCompareTest, NativeEqualityAndOrdering)
{
    ZVStringRef abc = Make(u"abc", kPreferred), ABC = Make(u"ABC", kPreferred);
    EXPECT_TRUE(ZVStringIsNative(abc));
    EXPECT_TRUE(ZVStringIsEqualToCString(abc, "ABC", kZVStringOptionCompareCaseless));
    EXPECT_FALSE(ZVStringIsEqualToCString(abc, "ABC", kZVStringOptionCompareExact));
    // A C string that is only the beginning of the text is not equal to it, so the lengths have to
    // count as well.
    EXPECT_FALSE(ZVStringIsEqualToCString(abc, "ab", kZVStringOptionCompareCaseless));
    EXPECT_GT(ZVStringCompareTo(abc, ABC, kZVStringOptionCompareExact), 0);
    EXPECT_EQ(ZVStringCompareTo(abc, ABC, kZVStringOptionCompareCaseless), 0);
    ZVStringRef b = Make(u"B", kPreferred), a = Make(u"a", kPreferred);
    // Case changes the order of this pair: ignoring it, a comes before b, but exactly, a (0x61)
    // comes after B (0x42).
    EXPECT_LT(ZVStringCompareTo(a, b, kZVStringOptionCompareCaseless), 0);
    EXPECT_GT(ZVStringCompareTo(a, b, kZVStringOptionCompareExact), 0);
    ZVStringRef ab = Make(u"ab", kPreferred);
    // When one text is the beginning of the other, the shorter one sorts first.
    EXPECT_LT(ZVStringCompareTo(a, ab, kZVStringOptionCompareExact), 0);

    // A UTF-16 string of native text against native characters.
    ZVStringRef u = Make(u"Caf\u00E9", kUnicodeChecked);
    // The C string is read as native characters, so the byte 0xC9 stands for U+00C9, which folds
    // to the U+00E9 in the UTF-16 text.
    EXPECT_TRUE(ZVStringIsEqualToCString(u, "caf\xC9", kZVStringOptionCompareCaseless));
    EXPECT_TRUE(ZVStringIsEqualToCString(u, "Caf\xE9", kZVStringOptionCompareExact));

    ZVStringRef bc = Make(u"BC", kPreferred);
    // The range starts at 1 and asks for 5 characters of a 3-character text; it is cut to the 2
    // that remain, "bc".
    EXPECT_TRUE(ZVStringSubstringIsEqualTo(abc, 1, 5, bc, kZVStringOptionCompareCaseless));
    EXPECT_FALSE(ZVStringSubstringIsEqualTo(abc, 1, 5, bc, kZVStringOptionCompareExact));
    ZVValueRelease(bc);
    // Offset 4 is the end of the 4-unit text, so the second range is empty, and "ab" does not
    // equal it.
    EXPECT_TRUE(ZVStringSubstringIsEqualToSubstring(abc, 0, 2, u, 4, 0, kZVStringOptionCompareExact) == false);
    EXPECT_TRUE(ZVStringSubstringIsEqualToSubstring(abc, 2, 1, u, 0, 1, kZVStringOptionCompareCaseless));
    for (ZVStringRef s : {abc, ABC, b, a, ab, u})
        ZVValueRelease(s);

    // Native text orders by code point, not by byte: the euro sign (byte 0x80) comes after
    // y with diaeresis (byte 0xFF), in native storage as in UTF-16.
    ZVStringRef euro = Make(u"x\u20AC", kPreferred), yuml = Make(u"x\u00FF", kPreferred);
    ZVStringRef euro16 = Make(u"x\u20AC", kUnicodeChecked), yuml16 = Make(u"x\u00FF", kUnicodeChecked);
    ASSERT_TRUE(ZVStringIsNative(euro));
    ASSERT_TRUE(ZVStringIsNative(yuml));
    EXPECT_GT(ZVStringCompareTo(euro, yuml, kZVStringOptionCompareExact), 0);
    EXPECT_GT(ZVStringCompareTo(euro16, yuml16, kZVStringOptionCompareExact), 0);
    EXPECT_GT(ZVStringCompareTo(euro, yuml16, kZVStringOptionCompareExact), 0);
    // The operands are swapped compared with the lines above, hence less than; the order by code
    // point has to hold under the normalising option as well.
    EXPECT_LT(ZVStringCompareTo(yuml, euro, kZVStringOptionCompareNonliteral), 0);
    EXPECT_EQ(ZVStringCompareTo(euro, euro16, kZVStringOptionCompareExact), 0);
    for (ZVStringRef s : {euro, yuml, euro16, yuml16})
        ZVValueRelease(s);
}

// Search: the first match and its length, over every storage of text and pattern.
struct FindCase
{
    // The expected length and the count depend on the options as much as on the two texts, so a
    // new row has to be worked out for its own option number.
    const char16_t *text;
    const char16_t *pattern;
    ZVStringCompareOptions options;
    int32_t offset; // -1: not found
    uint32_t length;
    // Matches do not overlap: "aa" occurs twice in "aaaa", at 0 and 2, not three times.
    uint32_t occurrences;
};
const FindCase kFindCases[] = {
    {u"hello world", u"o", 0, 4, 1, 2},
    {u"hello world", u"WORLD", 0, -1, 0, 0},
    {u"hello world", u"WORLD", 3, 6, 5, 1},
    {u"a.b", u".", 2, 1, 1, 1},
    {u"aaaa", u"aa", 0, 0, 2, 2},
    {u"abcabc", u"", 0, -1, 0, 0},
    {u"", u"a", 0, -1, 0, 0},
    {u"cafe\u0301 bar", u"\u00E9", 1, 3, 2, 1},
    {u"cafe\u0301 bar", u"\u00E9", 0, -1, 0, 0},
    {u"cafe\u0301 bar", u"\u00C9", 2, 3, 2, 1},
    {u"cafe\u0301 bar", u"\u00E9", 3, -1, 0, 0},
    {u"CAF\u00C9 caf\u00E9", u"\u00E9", 3, 3, 1, 2},
    {u"x\U0001F600y\U0001F600", u"\U0001F600", 0, 1, 2, 2},
    {u"Stra\u00DFe", u"SS", 3, -1, 0, 0},
    {u"STRASSE", u"\u00DF", 3, -1, 0, 0},
    {u"\u0130stanbul", u"i", 3, -1, 0, 0},
    {u"\u0130stanbul", u"\u0130S", 3, 0, 2, 1},
    {u"\u212Aelvin", u"k", 3, 0, 1, 1},
    {u"kelvin", u"\u212A", 3, 0, 1, 1},
    {u"kelvin", u"\u212A", 0, -1, 0, 0},
    {u"caf\u00E9\u00E9", u"E\u0301", 2, 3, 1, 2},
};

TEST_F(StringCompareTest, FindCountAndContainOverEveryStorage)
{
    for (const FindCase &c : kFindCases)
        for (Storage st : kStorages)
            for (Storage sp : kStorages)
            {
                SCOPED_TRACE(::testing::Message() << "row " << (&c - kFindCases) << " storages " << st << "/" << sp);
                ZVStringRef text = Make(c.text, st), pattern = Make(c.pattern, sp);
                // 999 is no row's answer, so a call that reports success without filling in the
                // range fails the checks below.
                ZVRange found{999, 999};
                // A length of UINT32_MAX means up to the end of the text; the range is cut to what
                // is there.
                EXPECT_EQ(ZVStringFind(text, 0, UINT32_MAX, pattern, c.options, found), c.offset >= 0);
                if (c.offset >= 0)
                {
                    EXPECT_EQ(found.offset, uint32_t(c.offset));
                    EXPECT_EQ(found.length, c.length);
                }
                uint32_t offset = 999;
                EXPECT_EQ(ZVStringFirstIndexOf(text, pattern, 0, c.options, offset), c.offset >= 0);
                if (c.offset >= 0)
                    EXPECT_EQ(offset, uint32_t(c.offset));
                EXPECT_EQ(ZVStringContains(text, pattern, c.options), c.offset >= 0);
                // Counting runs its own walk over the text, so it is checked even on rows where
                // nothing is found.
                EXPECT_EQ(ZVStringCountOccurrences(text, 0, UINT32_MAX, pattern, c.options), c.occurrences);
                ZVValueRelease(text);
                ZVValueRelease(pattern);
            }
}

TEST_F(StringCompareTest, LastIndexOverEveryStorage)
{
    struct Case { const char16_t *text; const char16_t *pattern; ZVStringCompareOptions options; int32_t offset; };
    const Case cases[] = {
        {u"CAF\u00C9 caf\u00E9", u"\u00E9", 3, 8},  {u"CAF\u00C9 caf\u00E9", u"\u00C9", 0, 3},
        {u"CAF\u00C9 caf\u00E9", u"x", 3, -1},        {u"cafe\u0301 cafe\u0301", u"\u00E9", 1, 9},
        {u"cafe\u0301 cafe\u0301", u"\u00C9", 2, 9}, {u"cafe\u0301 cafe\u0301", u"\u00E9", 0, -1},
        {u"a\U0001F600a\U0001F600", u"\U0001F600", 0, 4}, {u"abcabc", u"", 0, -1},
    };
    for (const Case &c : cases)
        for (Storage st : kStorages)
            for (Storage sp : {kPreferred, kUnicode})
            {
                ZVStringRef text = Make(c.text, st), pattern = Make(c.pattern, sp);
                uint32_t offset = 999;
                // UINT32_MAX as the limit lets a match start anywhere in the text.
                EXPECT_EQ(ZVStringLastIndexOf(text, pattern, UINT32_MAX, c.options, offset), c.offset >= 0)
                    << (&c - cases) << " " << st << "/" << sp;
                if (c.offset >= 0)
                    EXPECT_EQ(offset, uint32_t(c.offset)) << (&c - cases) << " " << st << "/" << sp;
                ZVValueRelease(text);
                ZVValueRelease(pattern);
            }
}

TEST_F(StringCompareTest, SearchPositionsAndLimits)
{
    ZVStringRef abcc = Make(u"abcc", kPreferred), c = Make(u"c", kPreferred);
    ZVStringRef uabcc = Make(u"abcc", kUnicode);
    uint32_t offset = 0;
    for (ZVStringRef text : {abcc, uabcc})
    {
        // The c's stand at 2 and 3, and the limit is exclusive for the start of a match: no limit
        // gives 3, a limit of 3 gives 2, and a limit of 2 leaves nothing.
        EXPECT_TRUE(ZVStringLastIndexOf(text, c, UINT32_MAX, 0, offset));
        EXPECT_EQ(offset, 3u);
        EXPECT_TRUE(ZVStringLastIndexOf(text, c, 3, 0, offset));
        EXPECT_EQ(offset, 2u);
        EXPECT_FALSE(ZVStringLastIndexOf(text, c, 2, 0, offset));
        // A match that starts before the limit may run past it.
        ZVStringRef cc = Make(u"cc", kPreferred);
        EXPECT_TRUE(ZVStringLastIndexOf(text, cc, 3, 0, offset));
        EXPECT_EQ(offset, 2u);
        ZVValueRelease(cc);
        // "after" equal to the length finds nothing; past it returns at once.
        EXPECT_FALSE(ZVStringFirstIndexOf(text, c, 4, 0, offset));
        EXPECT_FALSE(ZVStringFirstIndexOf(text, c, 5, 0, offset));
        // The starting offset is inclusive, so a match exactly at 3 counts.
        EXPECT_TRUE(ZVStringFirstIndexOf(text, c, 3, 0, offset));
        EXPECT_EQ(offset, 3u);
        // Searching inside a range.
        ZVRange found;
        // The first range covers "ab" and misses; the second covers "bc" and hits. The offset
        // found is 2, counted from the start of the text and not of the range.
        EXPECT_FALSE(ZVStringFind(text, 0, 2, c, 0, found));
        EXPECT_TRUE(ZVStringFind(text, 1, 2, c, 0, found));
        EXPECT_EQ(found.offset, 2u);
        EXPECT_EQ(ZVStringCountOccurrences(text, 3, UINT32_MAX, c, 0), 1u);
        EXPECT_FALSE(ZVStringSubstringContains(text, 0, 2, c, 0));
        // A null pattern is answered with false.
        EXPECT_FALSE(ZVStringContains(text, nullptr, 0));
    }

    ZVStringRef prefix = Make(u"AB", kPreferred), suffix = Make(u"CC", kUnicode);
    EXPECT_TRUE(ZVStringBeginsWith(abcc, prefix, kZVStringOptionCompareCaseless));
    EXPECT_FALSE(ZVStringBeginsWith(abcc, prefix, kZVStringOptionCompareExact));
    EXPECT_TRUE(ZVStringEndsWith(abcc, suffix, kZVStringOptionCompareCaseless));
    EXPECT_TRUE(ZVStringEndsWith(uabcc, suffix, kZVStringOptionCompareCaseless));
    EXPECT_TRUE(ZVStringBeginsWithCString(uabcc, "abc", 0));
    // An empty prefix or suffix always fits, unlike an empty pattern in a search, which is never
    // found.
    EXPECT_TRUE(ZVStringEndsWithCString(abcc, "", 0));
    EXPECT_TRUE(ZVStringBeginsWith(abcc, ZVEmptyString, 0));

    // The matched length counts the units of the text the prefix covered.
    ZVStringRef decomposed = Make(u"e\u0301tude", kPreferred), e_acute = Make(u"\u00C9", kPreferred);
    uint32_t matched = 0;
    EXPECT_TRUE(ZVStringSubstringBeginsWith(decomposed, 0, UINT32_MAX, e_acute, kZVStringOptionCompareFolded, matched));
    EXPECT_EQ(matched, 2u);
    EXPECT_FALSE(ZVStringSubstringBeginsWith(decomposed, 0, UINT32_MAX, e_acute, kZVStringOptionCompareCaseless, matched));
    ZVStringRef tude = Make(u"TUDE", kPreferred);
    EXPECT_TRUE(ZVStringSubstringEndsWith(decomposed, 0, UINT32_MAX, tude, kZVStringOptionCompareCaseless, matched));
    EXPECT_EQ(matched, 4u);
    for (ZVStringRef s : {abcc, c, uabcc, prefix, suffix, decomposed, e_acute, tude})
        ZVValueRelease(s);
}

TEST_F(StringCompareTest, SingleCharacters)
{
    // Native text finds a character by its native form: the euro sign is byte 0x80.
    ZVStringRef euro = Make(u"\u20ACx\u20AC", kPreferred);
    ASSERT_TRUE(ZVStringIsNative(euro));
    uint32_t offset = 9;
    EXPECT_TRUE(ZVStringFirstIndexOfChar(euro, 0x20AC, 0, 0, offset));
    EXPECT_EQ(offset, 0u);
    // The argument is a code point, not a byte: U+0080 is not in this text, even though the byte
    // 0x80 is.
    EXPECT_FALSE(ZVStringFirstIndexOfChar(euro, 0x80, 0, 0, offset));
    EXPECT_TRUE(ZVStringLastIndexOfChar(euro, 0x20AC, UINT32_MAX, 0, offset));
    EXPECT_EQ(offset, 2u);
    // The result is a count of occurrences rather than a yes or no.
    EXPECT_EQ(ZVStringSubstringContainsChar(euro, 0, UINT32_MAX, 0x20AC, 0), 2u);
    ZVValueRelease(euro);

    for (Storage storage : {kPreferred, kUnicode})
    {
        ZVStringRef text = Make(u"a\u00C4b\u00E4", storage);
        EXPECT_EQ(ZVStringSubstringContainsChar(text, 0, UINT32_MAX, 0xE4, kZVStringOptionCompareCaseless), 2u);
        EXPECT_EQ(ZVStringSubstringContainsChar(text, 0, UINT32_MAX, 0xE4, kZVStringOptionCompareExact), 1u);
        // The range runs past the end of the 4-unit text and is still accepted, and the offset
        // again counts from the start of the text. The "a" at 0 lies before the range, so the
        // search for it fails.
        EXPECT_TRUE(ZVStringFirstIndexOfCharInRange(text, 'b', 1, 5, 0, offset));
        EXPECT_EQ(offset, 2u);
        EXPECT_FALSE(ZVStringFirstIndexOfCharInRange(text, 'a', 1, 5, 0, offset));
        // U+6F22 has no native form, so native text has to answer not found instead of matching
        // some byte.
        EXPECT_FALSE(ZVStringFirstIndexOfChar(text, 0x6F22, 0, 0, offset));
        ZVValueRelease(text);
    }
    ZVStringRef pair = Make(u"x\U0001F600", kPreferred);
    // A code point above U+FFFF is looked for as its surrogate pair, and the offset is that of the
    // first half.
    EXPECT_TRUE(ZVStringFirstIndexOfChar(pair, 0x1F600, 0, 0, offset));
    EXPECT_EQ(offset, 1u);
    ZVValueRelease(pair);
}

TEST_F(StringCompareTest, Wildcards)
{
    struct Case { const char16_t *text; const char16_t *pattern; ZVStringCompareOptions options; bool matches; };
    const Case cases[] = {
        {u"abbbc", u"a*c", 0, true},  {u"bx", u"[a-c]x", 0, true},   {u"dx", u"[a-c]x", 0, false},
        {u"dx", u"[!a-c]x", 0, true}, {u"]", u"[]]", 0, true},       {u"", u"*", 0, true},
        {u"a", u"a?", 0, false},      {u"ABC", u"a?c", 3, true},     {u"ABC", u"a?c", 0, false},
        {u"e\u0301t\u00E9", u"\u00E9t?", 1, true},
    };
    for (const Case &c : cases)
        for (Storage storage : {kPreferred, kUnicode})
        {
            ZVStringRef text = Make(c.text, storage), pattern = Make(c.pattern, kPreferred);
            EXPECT_EQ(ZVStringWildcardMatch(text, 0, ZVStringGetLength(text), pattern, c.options), c.matches)
                << (&c - cases);
            ZVValueRelease(text);
            ZVValueRelease(pattern);
        }
}

TEST_F(StringCompareTest, CodepointRanges)
{
    for (Storage storage : {kPreferred, kUnicode, kUnicodeMutable})
    {
        // Six units hold four code points: a pair at 0, a at 2, b at 3 and a pair at 4. Unmapping
        // goes from code points to units, mapping from units to code points.
        ZVStringRef pair = Make(u"\U0001F600ab\U0001F601", storage);
        ZVRange range;
        ASSERT_TRUE(ZVStringUnmapRange(pair, kZVStringRangeUnitCodepoint, 1, 1, range));
        EXPECT_EQ(range.offset, 2u);
        EXPECT_EQ(range.length, 1u);
        // Unmapping cuts a count that is too long: from code point 2 there remain b and the second
        // pair, which is 3 units from offset 3.
        ASSERT_TRUE(ZVStringUnmapRange(pair, kZVStringRangeUnitCodepoint, 2, 100, range));
        EXPECT_EQ(range.offset, 3u);
        EXPECT_EQ(range.length, 3u);
        ASSERT_TRUE(ZVStringMapRange(pair, kZVStringRangeUnitCodepoint, 2, 4, range));
        EXPECT_EQ(range.offset, 1u);
        EXPECT_EQ(range.length, 3u);
        // Mapping does not cut: 7 units asked of a 6-unit text is a failure.
        EXPECT_FALSE(ZVStringMapRange(pair, kZVStringRangeUnitCodepoint, 0, 7, range));
        // Ranges in code units come back as they were given, so even the 7 that runs past the end
        // succeeds.
        ASSERT_TRUE(ZVStringMapRange(pair, kZVStringRangeUnitCodeunit, 0, 7, range));
        EXPECT_EQ(range.length, 7u);
        EXPECT_FALSE(ZVStringMapRange(pair, 3, 0, 1, range));
        EXPECT_FALSE(ZVStringUnmapRange(pair, 3, 0, 1, range));
        ZVValueRelease(pair);
    }
    ZVStringRef native = Make(u"abc", kPreferred);
    ZVRange range;
    EXPECT_FALSE(ZVStringMapRange(native, kZVStringRangeUnitCodepoint, 0, 4, range));
    // Offset 1 plus UINT32_MAX would wrap round to 0 in 32 bits, so the length has to be cut
    // without forming that sum; the answer is the 2 units left.
    ASSERT_TRUE(ZVStringUnmapRange(native, kZVStringRangeUnitCodepoint, 1, UINT32_MAX, range));
    EXPECT_EQ(range.offset, 1u);
    EXPECT_EQ(range.length, 2u);
    ZVValueRelease(native);
}

TEST_F(StringCompareTest, CharacterRanges)
{
    // Two characters of two units each, then one unit: "e" with an acute, a pair, "x".
    ZVStringRef text = Make(u"e\u0301\U0001F600x", kPreferred);
    ZVRange range;
    ASSERT_TRUE(ZVStringUnmapRange(text, kZVStringRangeUnitCharacter, 1, 1, range));
    EXPECT_EQ(range.offset, 2u);
    EXPECT_EQ(range.length, 2u);
    ASSERT_TRUE(ZVStringUnmapRange(text, kZVStringRangeUnitCharacter, 2, 5, range));
    EXPECT_EQ(range.offset, 4u);
    EXPECT_EQ(range.length, 1u);
    // A start beyond the last character gives an empty range at the end of the text, offset 5, and
    // not a failure.
    ASSERT_TRUE(ZVStringUnmapRange(text, kZVStringRangeUnitCharacter, 7, 1, range));
    EXPECT_EQ(range.offset, 5u);
    EXPECT_EQ(range.length, 0u);
    ASSERT_TRUE(ZVStringMapRange(text, kZVStringRangeUnitCharacter, 0, 4, range));
    EXPECT_EQ(range.offset, 0u);
    EXPECT_EQ(range.length, 2u);
    // The empty range at the end maps the other way too: unit 5 is character 3, after the three
    // there are.
    ASSERT_TRUE(ZVStringMapRange(text, kZVStringRangeUnitCharacter, 5, 0, range));
    EXPECT_EQ(range.offset, 3u);
    EXPECT_EQ(range.length, 0u);
    // 4 + 2 is 6, one past the 5 units, so mapping refuses it.
    EXPECT_FALSE(ZVStringMapRange(text, kZVStringRangeUnitCharacter, 4, 2, range));
    ZVValueRelease(text);

    ZVStringRef native = Make(u"abc", kPreferred);
    ASSERT_TRUE(ZVStringUnmapRange(native, kZVStringRangeUnitCharacter, 1, UINT32_MAX, range));
    EXPECT_EQ(range.offset, 1u);
    EXPECT_EQ(range.length, 2u);
    ZVValueRelease(native);
}

TEST_F(StringCompareTest, WordAndSentenceRanges)
{
    // The text has 16 units: "hello" at 2 to 6, the comma at 7, "world" at 10 to 14 and a last
    // space at 15. Spaces and the comma belong to no word.
    ZVStringRef text = Make(u"  hello,  world ", kPreferred);
    ZVRange range;
    ASSERT_TRUE(ZVStringUnmapWordRange(text, ZVDefaultLocale, 0, 1, range));
    EXPECT_EQ(range.offset, 2u);
    EXPECT_EQ(range.length, 5u);
    ASSERT_TRUE(ZVStringUnmapWordRange(text, ZVDefaultLocale, 1, 1, range));
    EXPECT_EQ(range.offset, 10u);
    EXPECT_EQ(range.length, 5u);
    // A count of 0 means through to the last word: from 2 to the end of "world" is 13 units, and
    // the space after it is left out.
    ASSERT_TRUE(ZVStringUnmapWordRange(text, ZVDefaultLocale, 0, 0, range));
    EXPECT_EQ(range.offset, 2u);
    EXPECT_EQ(range.length, 13u);
    // A word index past the last gives an empty range at the end of the text.
    ASSERT_TRUE(ZVStringUnmapWordRange(text, ZVDefaultLocale, 5, 1, range));
    EXPECT_EQ(range.offset, 16u);
    EXPECT_EQ(range.length, 0u);
    // Units 7 to 15 touch only "world", so the answer is one word from index 1. One unit more
    // would reach 17, past the 16, and fails.
    ASSERT_TRUE(ZVStringMapWordRange(text, ZVDefaultLocale, 7, 9, range));
    EXPECT_EQ(range.offset, 1u);
    EXPECT_EQ(range.length, 1u);
    EXPECT_FALSE(ZVStringMapWordRange(text, ZVDefaultLocale, 7, 10, range));
    ZVValueRelease(text);

    ZVStringRef sentences = Make(u"One. Two! Three?", kPreferred);
    // A sentence keeps the space that follows it: "Two! " is 5 units from offset 5.
    ASSERT_TRUE(ZVStringUnmapSentenceRange(sentences, ZVDefaultLocale, 1, 1, range));
    EXPECT_EQ(range.offset, 5u);
    EXPECT_EQ(range.length, 5u);
    // Units 5 to 15 hold the second and third sentences, hence 2 from index 1.
    ASSERT_TRUE(ZVStringMapSentenceRange(sentences, ZVDefaultLocale, 5, 11, range));
    EXPECT_EQ(range.offset, 1u);
    EXPECT_EQ(range.length, 2u);
    ZVValueRelease(sentences);
}

} // namespace
