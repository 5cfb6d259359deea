// Editing of mutable strings: the storage a write leaves, self-appends, find and replace under
// each option (including the normalised match whose text is longer than the pattern), case
// mapping and folding in both storages, normalised copies judged by ICU's forms, division and
// splitting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/foundation.h"

namespace
{

// Library start-up and shutdown surround each test body, so a test must release its strings and
// arrays before it returns and keep none in a static.
class StringEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, though TearDown still runs.
        ASSERT_TRUE(ZVFoundationInitialize());
        ZVErrorFetch();
    }
    void TearDown() override { ZVFoundationFinalize(); }
};

// Gives the text as an independent UTF-16 copy, whichever storage the string uses, so one expected
// literal serves both storages and later edits cannot change the result.
std::u16string UnitsOf(ZVStringRef string)
{
    // The buffer must have its full size before the call, which writes through a raw pointer and
    // cannot grow it.
    std::u16string units(ZVStringGetLength(string), u'\0');
    ZVStringGetChars(string, 0, uint32_t(units.size()), reinterpret_cast<unichar_t *>(units.data()));
    return units;
}

// Only the pointer type changes; nothing is copied, so the result lives as long as the text passed
// in.
const unichar_t *U(const char16_t *text) { return reinterpret_cast<const unichar_t *>(text); }
// Counts UTF-16 units up to the first NUL: U+1F600 counts as two, and a text with an embedded NUL
// would be cut short.
uint32_t Len(const char16_t *text) { return uint32_t(std::char_traits<char16_t>::length(text)); }

// The caller owns the returned reference and must release it. EXPECT is used because gtest's
// ASSERT macros cannot appear in a function that returns a value; after a failure the caller may
// get null.
ZVStringRef Immutable(const char16_t *text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithChars(U(text), Len(text), string));
    return string;
}

// A mutable string of the text, native when it can be, or in UTF-16 storage when asked.
ZVStringRef Mutable(const char16_t *text, bool unicode = false)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(unicode ? ZVStringCreateMutableUnicode(0, string) : ZVStringCreateMutable(0, string));
    // The text arrives through an append, so a string begun as native ends in UTF-16 storage when
    // the text holds a character such as U+6F22.
    EXPECT_TRUE(ZVStringAppendChars(string, U(text), Len(text)));
    return string;
}

TEST_F(StringEditTest, WritesKeepNativeStorageUntilTheyCannot)
{
    ZVStringRef string = Mutable(u"abc");
    EXPECT_TRUE(ZVStringIsNative(string));
    ASSERT_TRUE(ZVStringAppendNativeChars(string, reinterpret_cast<const char_t *>("\xE9"), 1));
    // The euro sign lies above U+00FF but has a native form, so the storage must not widen here. A
    // test on the unit's value alone would get this wrong.
    ASSERT_TRUE(ZVStringPrependChar(string, u'\u20AC'));
    EXPECT_TRUE(ZVStringIsNative(string));
    EXPECT_EQ(UnitsOf(string), u"\u20ACabc\u00E9");
    // U+6F22 has no native form, so this single insertion must convert the whole text. Index 2
    // falls between "a" and "b".
    ASSERT_TRUE(ZVStringInsertChar(string, 2, 0x6F22));
    EXPECT_FALSE(ZVStringIsNative(string));
    EXPECT_EQ(UnitsOf(string), u"\u20ACa\u6F22bc\u00E9");
    ASSERT_TRUE(ZVStringInsertNativeChar(string, 0, '>'));
    // Offset 1, length 3 covers the euro sign, "a" and U+6F22. Native characters are written here
    // into a string that has already been widened.
    ASSERT_TRUE(ZVStringReplaceRangeWithNativeChars(string, 1, 3, reinterpret_cast<const char_t *>("xy"), 2));
    EXPECT_EQ(UnitsOf(string), u">xybc\u00E9");
    // The range runs past the end and is clipped: of six units, those at 4 and 5 go and four
    // remain.
    ASSERT_TRUE(ZVStringRemoveRange(string, 4, 100));
    EXPECT_EQ(UnitsOf(string), u">xyb");
    ASSERT_TRUE(ZVStringKeepRange(string, 1, 2));
    EXPECT_EQ(UnitsOf(string), u"xy");
    ZVValueRelease(string);

    // Immutable strings are never edited.
    ZVStringRef frozen = Immutable(u"abc");
    // The edit reports failure through its result and leaves the text as it was.
    EXPECT_FALSE(ZVStringAppendChar(frozen, 'd'));
    EXPECT_EQ(UnitsOf(frozen), u"abc");
    ZVValueRelease(frozen);
}

TEST_F(StringEditTest, StringSourcesAndSelfEdits)
{
    for (bool unicode : {false, true})
    {
        ZVStringRef string = Mutable(u"ab\u00E9", unicode);
        // Source and destination are the same object, so the append must not lose or re-read the
        // source while the string grows.
        ASSERT_TRUE(ZVStringAppend(string, string));
        EXPECT_EQ(UnitsOf(string), u"ab\u00E9ab\u00E9");
        // Inserts the two units at offset 3, "ab", at index 1 of the same string. The source range
        // lies behind the insertion point, so moving the tail first would shift the units still to
        // be read.
        ASSERT_TRUE(ZVStringInsertSubstring(string, 1, string, 3, 2));
        EXPECT_EQ(UnitsOf(string), u"aabb\u00E9ab\u00E9");
        // The first two units give way to the whole eight-unit string, as it was before the edit:
        // 8 + 6 = 14 units.
        ASSERT_TRUE(ZVStringReplaceRange(string, 0, 2, string));
        EXPECT_EQ(UnitsOf(string), u"aabb\u00E9ab\u00E9bb\u00E9ab\u00E9");
        // Units taken from the string's own buffer.
        const unichar_t *own = ZVStringGetCharPointer(string);
        // The append may move or enlarge the buffer that "own" points into, so the two units must
        // survive that. The pointer should not be used after this call.
        ASSERT_TRUE(ZVStringAppendChars(string, own, 2));
        EXPECT_EQ(UnitsOf(string), u"aabb\u00E9ab\u00E9bb\u00E9ab\u00E9aa");
        ZVValueRelease(string);
    }

    // A copy taken before an edit keeps its text.
    ZVStringRef string = Mutable(u"abc");
    ZVStringRef copy = nullptr;
    ASSERT_TRUE(ZVStringCopy(string, copy));
    ZVStringRef other = Immutable(u"\u6F22");
    // Prepending U+6F22 forces the original out of native storage, a stronger test of the copy's
    // independence than an edit in place.
    ASSERT_TRUE(ZVStringPrepend(string, other));
    ASSERT_TRUE(ZVStringAppendSubstring(string, copy, 1, 1));
    EXPECT_EQ(UnitsOf(string), u"\u6F22abcb");
    EXPECT_EQ(UnitsOf(copy), u"abc");
    ZVValueRelease(copy);
    ZVValueRelease(other);
    ZVValueRelease(string);

    ZVStringRef repeated = Mutable(u"[]", true);
    ZVStringRef ab = Mutable(u"\u6F22b", true);
    // Three copies of a two-unit string go in at index 1, between the brackets: 2 + 3 * 2 = 8
    // units.
    ASSERT_TRUE(ZVStringInsertRepeated(repeated, 1, 3, ab));
    EXPECT_EQ(UnitsOf(repeated), u"[\u6F22b\u6F22b\u6F22b]");
    ZVValueRelease(ab);
    ZVValueRelease(repeated);
}

// One replacement with its expected result, which must be the same in native and UTF-16 storage.
struct ReplaceCase
{
    const char16_t *text;
    const char16_t *pattern;
    const char16_t *replacement;
    // As the rows show, 0 matches exactly, 1 also matches composed with decomposed forms, 2 does
    // that and ignores case, and 3 ignores case alone.
    ZVStringCompareOptions options;
    const char16_t *expected;
};
// The rows make the text grow, shrink, keep its length and change storage. Matches are taken left
// to right without overlap: removing "an" from "banana" drops units 1-2 and 3-4 and leaves "ba".
// An empty pattern matches nothing, and under option 3 U+00DF does not match "SS".
const ReplaceCase kReplaceCases[] = {
    {u"banana", u"a", u"bb", 0, u"bbbnbbnbb"},
    {u"bAnAna", u"a", u"bb", 0, u"bAnAnbb"},
    {u"bAnAna", u"a", u"bb", 3, u"bbbnbbnbb"},
    {u"bAnAna", u"a", u"o", 3, u"bonono"},
    {u"banana", u"an", u"", 0, u"ba"},
    {u"banana", u"", u"x", 0, u"banana"},
    {u"banana", u"nan", u"\u6F22", 0, u"ba\u6F22a"},
    {u"banana", u"\u6F22", u"x", 0, u"banana"},
    {u"ba\u6F22a\u6F22", u"\u6F22", u"n", 0, u"banan"},
    {u"x\U0001F600y\U0001F600", u"\U0001F600", u"-", 0, u"x-y-"},
    // A normalised match covers "e" and its accent; the accent goes with it.
    {u"cafe\u0301 cafe\u0301", u"\u00E9", u"E", 1, u"cafE cafE"},
    {u"cafe\u0301 caf\u00E9", u"\u00C9", u"e", 2, u"cafe cafe"},
    {u"cafe\u0301", u"\u00E9", u"E", 0, u"cafe\u0301"},
    {u"STRASSE stra\u00DFe", u"\u00DF", u"ss", 3, u"STRASSE strasse"},
};

TEST_F(StringEditTest, FindAndReplace)
{
    for (const ReplaceCase &c : kReplaceCases)
        for (bool unicode : {false, true})
        {
            ZVStringRef string = Mutable(c.text, unicode);
            ZVStringRef pattern = Immutable(c.pattern), replacement = Immutable(c.replacement);
            ASSERT_TRUE(ZVStringFindAndReplace(string, pattern, replacement, c.options));
            // The message gives the row's index and the storage asked for; a row whose text holds
            // U+6F22 is in UTF-16 storage even when labelled native.
            EXPECT_EQ(UnitsOf(string), c.expected) << (&c - kReplaceCases) << (unicode ? " utf16" : " native");
            ZVValueRelease(string);
            ZVValueRelease(pattern);
            ZVValueRelease(replacement);
        }

    // The pattern may be the string itself.
    ZVStringRef string = Mutable(u"abc");
    ZVStringRef x = Immutable(u"x");
    // The match covers the whole string, so the pattern's own text is overwritten by the edit it
    // directs.
    ASSERT_TRUE(ZVStringFindAndReplace(string, string, x, 0));
    EXPECT_EQ(UnitsOf(string), u"x");
    ZVValueRelease(x);
    ZVValueRelease(string);
}

TEST_F(StringEditTest, ReplaceChar)
{
    ZVStringRef path = Mutable(u"/usr/local/bin");
    ASSERT_TRUE(ZVStringReplaceChar(path, '/', '\\', 0));
    EXPECT_EQ(UnitsOf(path), u"\\usr\\local\\bin");
    EXPECT_TRUE(ZVStringIsNative(path));
    // Option 3 ignores case, so 'L' finds both "l"s of "local".
    ASSERT_TRUE(ZVStringReplaceChar(path, 'L', 'X', 3));
    EXPECT_EQ(UnitsOf(path), u"\\usr\\XocaX\\bin");
    // The replacement needs a surrogate pair, so the text widens and grows from 14 units to 15.
    ASSERT_TRUE(ZVStringReplaceChar(path, 'b', 0x1F600, 0));
    EXPECT_EQ(UnitsOf(path), u"\\usr\\XocaX\\\U0001F600in");
    // Now the character sought is the pair; both its units must go, which brings the text back to
    // 14.
    ASSERT_TRUE(ZVStringReplaceChar(path, 0x1F600, 0x6F22, 0));
    EXPECT_EQ(UnitsOf(path), u"\\usr\\XocaX\\\u6F22in");
    ASSERT_TRUE(ZVStringReplaceChar(path, 0x6F22, 'B', 0));
    EXPECT_EQ(UnitsOf(path), u"\\usr\\XocaX\\Bin");
    ZVValueRelease(path);
}

TEST_F(StringEditTest, CaseMappingAndFolding)
{
    ZVStringRef native = Mutable(u"Stra\u00DFe \u00C4\u0160");
    // In native storage U+00DF stays as it is, while the UTF-16 string below expands it to "SS".
    // Callers cannot expect the same uppercase text from both storages.
    ASSERT_TRUE(ZVStringUppercase(native, ZVDefaultLocale));
    EXPECT_EQ(UnitsOf(native), u"STRA\u00DFE \u00C4\u0160");
    ASSERT_TRUE(ZVStringLowercase(native, ZVDefaultLocale));
    EXPECT_EQ(UnitsOf(native), u"stra\u00DFe \u00E4\u0161");
    ZVValueRelease(native);

    ZVStringRef unicode = Mutable(u"stra\u00DFe \u03B1\u03B2", true);
    ASSERT_TRUE(ZVStringUppercase(unicode, ZVDefaultLocale));
    EXPECT_EQ(UnitsOf(unicode), u"STRASSE \u0391\u0392");
    // Lowercasing does not undo the expansion: "SS" becomes "ss", and the text keeps its ten units
    // where it began with nine.
    ASSERT_TRUE(ZVStringLowercase(unicode, ZVDefaultLocale));
    EXPECT_EQ(UnitsOf(unicode), u"strasse \u03B1\u03B2");
    ZVValueRelease(unicode);

    // Folding gives the same text in either storage.
    const char16_t *texts[] = {u"MiXeD \u00C0\u00DE\u0178\u00B5\u00DF", u"ABC\u0130\u03A3\U00010400"};
    for (const char16_t *text : texts)
    {
        // The first text fits native storage, so its two strings really differ in storage; the
        // second holds U+03A3 and U+10400, so both of its strings are UTF-16.
        ZVStringRef a = Mutable(text, false), b = Mutable(text, true);
        ASSERT_TRUE(ZVStringFold(a, kZVStringOptionCompareCaseless));
        // The two strings are folded under different options, so the comparison also shows that
        // both options fold these texts alike.
        ASSERT_TRUE(ZVStringFold(b, kZVStringOptionCompareFolded));
        EXPECT_EQ(UnitsOf(a), UnitsOf(b));
        ZVValueRelease(a);
        ZVValueRelease(b);
    }
    // U+0178 folds to U+00FF, a character far from it in value, so adding a fixed offset would not
    // do.
    ZVStringRef a = Mutable(u"MiXeD \u00C0\u0178");
    ASSERT_TRUE(ZVStringFold(a, kZVStringOptionCompareCaseless));
    EXPECT_EQ(UnitsOf(a), u"mixed \u00E0\u00FF");
    ASSERT_TRUE(ZVStringFold(a, kZVStringOptionCompareExact));
    EXPECT_EQ(UnitsOf(a), u"mixed \u00E0\u00FF");
    ZVValueRelease(a);
}

TEST_F(StringEditTest, NormalizedCopies)
{
    struct Case { const char16_t *text; const char16_t *nfc; const char16_t *nfd; const char16_t *nfkc; const char16_t *nfkd; };
    // Composed and decomposed input must meet in the same forms. The ligature U+FB01 is split only
    // by the two compatibility forms, while U+212B becomes U+00C5 even under NFC.
    const Case cases[] = {
        {u"e\u0301", u"\u00E9", u"e\u0301", u"\u00E9", u"e\u0301"},
        {u"\u00E9", u"\u00E9", u"e\u0301", u"\u00E9", u"e\u0301"},
        {u"\uFB01x", u"\uFB01x", u"\uFB01x", u"fix", u"fix"},
        {u"\u212B", u"\u00C5", u"A\u030A", u"\u00C5", u"A\u030A"},
        {u"", u"", u"", u"", u""},
    };
    for (const Case &c : cases)
    {
        ZVStringRef string = Immutable(c.text);
        ZVStringRef nfc = nullptr, nfd = nullptr, nfkc = nullptr, nfkd = nullptr;
        ASSERT_TRUE(ZVStringNormalizedCopyNFC(string, nfc));
        ASSERT_TRUE(ZVStringNormalizedCopyNFD(string, nfd));
        ASSERT_TRUE(ZVStringNormalizedCopyNFKC(string, nfkc));
        ASSERT_TRUE(ZVStringNormalizedCopyNFKD(string, nfkd));
        EXPECT_EQ(UnitsOf(nfc), c.nfc);
        EXPECT_EQ(UnitsOf(nfd), c.nfd);
        EXPECT_EQ(UnitsOf(nfkc), c.nfkc);
        EXPECT_EQ(UnitsOf(nfkd), c.nfkd);
        // Copies are stored natively whenever they can be; the source keeps its storage.
        EXPECT_EQ(ZVStringIsNative(nfc), UnitsOf(nfc).find_first_not_of(u"abcdefghijklmnopqrstuvwxyz\u00E9\u00C5") ==
                                             std::u16string::npos);
        // The source and its four results each carry a reference of their own, even where
        // normalisation changed nothing, so there are five releases.
        for (ZVStringRef s : {string, nfc, nfd, nfkc, nfkd})
            ZVValueRelease(s);
    }
    ZVStringRef native = Immutable(u"\u00E9");
    ZVStringRef nfd = nullptr;
    // The result needs U+0301, which has no native form, so it cannot share the source's kind of
    // storage; the source itself must not be widened.
    ASSERT_TRUE(ZVStringNormalizedCopyNFD(native, nfd));
    EXPECT_TRUE(ZVStringIsNative(native));
    ZVValueRelease(nfd);
    ZVValueRelease(native);
}

TEST_F(StringEditTest, Division)
{
    ZVStringRef string = Immutable(u"key=value");
    ZVStringRef head = nullptr, tail = nullptr;
    // The unit at the index belongs to neither part: "=" at 3 is dropped. Both results are owned
    // by the caller and must be released before the variables are reused.
    ASSERT_TRUE(ZVStringDivideAtIndex(string, 3, head, tail));
    EXPECT_EQ(UnitsOf(head), u"key");
    EXPECT_EQ(UnitsOf(tail), u"value");
    ZVValueRelease(head);
    ZVValueRelease(tail);
    // An index past the end is no error: the head takes the whole text and the tail is empty.
    ASSERT_TRUE(ZVStringDivideAtIndex(string, 100, head, tail));
    EXPECT_EQ(UnitsOf(head), u"key=value");
    EXPECT_EQ(UnitsOf(tail), u"");
    ZVValueRelease(head);
    ZVValueRelease(tail);
    ASSERT_TRUE(ZVStringDivideAtChar(string, 'V', kZVStringOptionCompareCaseless, head, tail));
    EXPECT_EQ(UnitsOf(head), u"key=");
    EXPECT_EQ(UnitsOf(tail), u"alue");
    ZVValueRelease(head);
    ZVValueRelease(tail);
    ASSERT_TRUE(ZVStringDivideAtChar(string, '#', 0, head, tail));
    // Without a match no new string is made: the head is the source object itself. It still counts
    // as a reference to release, separate from the source's own release below.
    EXPECT_EQ(head, string);
    EXPECT_EQ(tail, ZVEmptyString);
    ZVValueRelease(head);
    ZVValueRelease(tail);
    ZVValueRelease(string);

    // A supplementary character leaves no half of its pair behind.
    ZVStringRef pair = Immutable(u"a\U0001F600b");
    // U+1F600 fills units 1 and 2, so the tail must start at 3.
    ASSERT_TRUE(ZVStringDivideAtChar(pair, 0x1F600, 0, head, tail));
    EXPECT_EQ(UnitsOf(head), u"a");
    EXPECT_EQ(UnitsOf(tail), u"b");
    ZVValueRelease(head);
    ZVValueRelease(tail);
    ZVValueRelease(pair);
}

// Looks up a named element of a split result. The marker text keeps a missing key apart from a key
// whose value is empty.
std::u16string ElementText(ZVArrayRef array, const char *key_text)
{
    ZVNameRef key = nullptr;
    EXPECT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(key_text), uint32_t(strlen(key_text)), key));
    ZVValueRef value = nullptr;
    bool found = ZVArrayFetchElement(array, true, key, value);
    // The key served only the lookup. The value is not released, since it still belongs to the
    // array and stays valid only while the array lives.
    ZVValueRelease(key);
    if (!found)
        return u"<absent>";
    // The cast is unchecked, so this helper suits only arrays whose values are strings.
    return UnitsOf(reinterpret_cast<ZVStringRef>(value));
}

// Counterpart of ElementText for split results without keys, whose indexes start at 1. The value
// is again borrowed from the array.
std::u16string IndexText(ZVArrayRef array, int32_t index)
{
    ZVValueRef value = nullptr;
    if (!ZVArrayFetchElementWithIndex(array, index, value))
        return u"<absent>";
    return UnitsOf(reinterpret_cast<ZVStringRef>(value));
}

TEST_F(StringEditTest, Split)
{
    ZVStringRef comma = Immutable(u","), equals = Immutable(u"=");
    ZVArrayRef array = nullptr;

    ZVStringRef items = Immutable(u"a,b,,c,");
    // With no key delimiter the pieces are numbered from 1. The empty piece between two commas is
    // kept, but the comma at the end adds none, hence four elements.
    ASSERT_TRUE(ZVStringSplit(items, comma, nullptr, 0, array));
    EXPECT_FALSE(ZVArrayIsMutable(array));
    EXPECT_EQ(ZVArrayGetCount(array), 4u);
    EXPECT_EQ(IndexText(array, 1), u"a");
    EXPECT_EQ(IndexText(array, 2), u"b");
    EXPECT_EQ(IndexText(array, 3), u"");
    EXPECT_EQ(IndexText(array, 4), u"c");
    ZVValueRelease(array);
    ZVValueRelease(items);

    ZVStringRef leading = Immutable(u",x");
    // Unlike a delimiter at the end, one at the start does yield an empty piece.
    ASSERT_TRUE(ZVStringSplit(leading, comma, nullptr, 0, array));
    EXPECT_EQ(ZVArrayGetCount(array), 2u);
    EXPECT_EQ(IndexText(array, 1), u"");
    ZVValueRelease(array);
    ZVValueRelease(leading);

    ZVStringRef pairs = Immutable(u"x=1,y=2,z,X=3");
    // The options apply to keys too: "X=3" overwrites the value of "x", leaving three elements. A
    // piece without "=" becomes a key with an empty value.
    ASSERT_TRUE(ZVStringSplit(pairs, comma, equals, kZVStringOptionCompareCaseless, array));
    EXPECT_EQ(ZVArrayGetCount(array), 3u);
    EXPECT_EQ(ElementText(array, "x"), u"3");
    EXPECT_EQ(ElementText(array, "y"), u"2");
    EXPECT_EQ(ElementText(array, "z"), u"");
    ZVValueRelease(array);
    // Under exact comparison "x" and "X" are separate keys, so the same text gives four elements.
    ASSERT_TRUE(ZVStringSplit(pairs, comma, equals, kZVStringOptionCompareExact, array));
    EXPECT_EQ(ZVArrayGetCount(array), 4u);
    EXPECT_EQ(ElementText(array, "x"), u"1");
    ZVValueRelease(array);
    ZVValueRelease(pairs);

    // Delimiters of several characters, and in UTF-16 text.
    ZVStringRef arrow = Immutable(u"->"), separator = Immutable(u"\u2016\u2016");
    ZVStringRef wide = Immutable(u"k->\u6F22\u2016\u2016j->v");
    ASSERT_TRUE(ZVStringSplit(wide, separator, arrow, 0, array));
    EXPECT_EQ(ElementText(array, "k"), u"\u6F22");
    EXPECT_EQ(ElementText(array, "j"), u"v");
    ZVValueRelease(array);
    ZVValueRelease(wide);

    ASSERT_TRUE(ZVStringSplit(ZVEmptyString, comma, nullptr, 0, array));
    // Empty text gives the shared empty array, not one empty piece; SplitIntoRanges below differs,
    // giving one range of length 0.
    EXPECT_EQ(array, ZVEmptyArray);
    ZVValueRelease(array);
    for (ZVStringRef s : {comma, equals, arrow, separator})
        ZVValueRelease(s);
}

TEST_F(StringEditTest, SplitIntoRanges)
{
    struct Case { const char16_t *text; std::vector<std::pair<uint32_t, uint32_t>> ranges; };
    // Ranges are offset and length in units, delimiters excluded: in "a,bb,,c" the empty piece
    // sits at 5, on the second of the adjacent commas. A final delimiter adds no range, so ","
    // gives just one.
    const Case cases[] = {
        {u"a,bb,,c", {{0, 1}, {2, 2}, {5, 0}, {6, 1}}},
        {u"a,b,", {{0, 1}, {2, 1}}},
        {u"", {{0, 0}}},
        {u",", {{0, 0}}},
        {u"\u6F22,x", {{0, 1}, {2, 1}}},
    };
    for (const Case &c : cases)
    {
        ZVStringRef string = Immutable(c.text);
        ZVRange *ranges = nullptr;
        uint32_t count = 0;
        ASSERT_TRUE(ZVStringSplitIntoRanges(string, ',', 0, ranges, count));
        // This must be fatal, because the loop below indexes both lists by the returned count.
        ASSERT_EQ(count, c.ranges.size()) << (&c - cases);
        for (uint32_t i = 0; i < count; i++)
        {
            EXPECT_EQ(ranges[i].offset, c.ranges[i].first);
            EXPECT_EQ(ranges[i].length, c.ranges[i].second);
        }
        // The caller owns the range array and frees it as plain memory, not as a counted value.
        ZVMemoryDeallocate(ranges);
        ZVValueRelease(string);
    }
}

} // namespace
