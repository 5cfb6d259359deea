// Locales over ICU: identifiers and their caches, display names, orientation, break iterators
// and word ranges, string conversion, and collation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/value.h"

namespace
{

// Checks locale behaviour against ICU's rules: cached identifiers, display names, text boundaries,
// string conversion and collation, and at the end the retained assignment of values. Make and
// String turn literals into library objects that the caller must release, locales with their own
// release call and strings as values. Identifier getters return borrowed strings, while the
// display name calls create new ones. Break iterators of one kind share state inside their locale,
// so a test has to set the text before it moves one, and release the iterator before the text.
class Locale : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }

    static ZVLocaleRef Make(const char *identifier)
    {
        ZVStringRef name;
        EXPECT_TRUE(ZVStringCreateWithCString(identifier, name));
        ZVLocaleRef locale = nullptr;
        EXPECT_TRUE(ZVLocaleCreateWithName(name, locale));
        ZVValueRelease(name);
        return locale;
    }
    // The length is passed explicitly, so an empty text works and surrogate pairs count as two
    // units.
    static ZVStringRef String(const std::u16string &text)
    {
        ZVStringRef string = nullptr;
        EXPECT_TRUE(ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(text.data()), uint32_t(text.size()), string));
        return string;
    }
    static std::string Native(ZVStringRef string) { return ZVStringGetNativeCString(string); }
};

TEST_F(Locale, IdentifiersAreCached)
{
    ZVLocaleRef locale = Make("fr_CA");
    ZVStringRef language = ZVLocaleGetLanguage(locale);
    EXPECT_EQ(Native(language), "fr");
    // Compares pointers, not characters: the second request must return the cached string. It is
    // borrowed, so it is not released.
    EXPECT_EQ(ZVLocaleGetLanguage(locale), language); // the same record
    EXPECT_EQ(Native(ZVLocaleGetCountry(locale)), "CA");
    EXPECT_EQ(Native(ZVLocaleGetName(locale)), "fr_CA");
    ZVLocaleRelease(locale);

    // The default locale has no script code: asked again, it is still the empty string.
    ASSERT_NE(ZVDefaultLocale, nullptr);
    EXPECT_EQ(Native(ZVLocaleGetName(ZVDefaultLocale)), "en_US");
    EXPECT_TRUE(ZVStringIsEmpty(ZVLocaleGetScript(ZVDefaultLocale)));
    EXPECT_TRUE(ZVStringIsEmpty(ZVLocaleGetScript(ZVDefaultLocale)));

    ZVLocaleRef serbian = Make("sr_Cyrl_RS");
    EXPECT_EQ(Native(ZVLocaleGetScript(serbian)), "Cyrl");
    ZVLocaleRelease(serbian);
}

TEST_F(Locale, WindowsLocalesDisplayNamesAndOrientation)
{
    ZVLocaleRef german;
    // 0x0407 is the Windows identifier for German in Germany, which has to map to the ICU name
    // de_DE.
    ASSERT_TRUE(ZVLocaleCreateWithWindowsLocale(0x0407, german));
    EXPECT_EQ(Native(ZVLocaleGetName(german)), "de_DE");

    ZVStringRef display;
    // The first locale is the one described and the second gives the language of the answer:
    // German is "German" in English, and its country is "Deutschland" in German.
    ASSERT_TRUE(ZVLocaleCopyDisplayLanguage(german, ZVDefaultLocale, display));
    EXPECT_EQ(Native(display), "German");
    ZVValueRelease(display);
    ASSERT_TRUE(ZVLocaleCopyDisplayCountry(german, german, display));
    EXPECT_EQ(Native(display), "Deutschland");
    ZVValueRelease(display);
    ASSERT_TRUE(ZVLocaleCopyDisplayName(german, ZVDefaultLocale, display));
    EXPECT_EQ(Native(display), "German (Germany)");
    ZVValueRelease(display);
    // A locale without a script is no failure: the call succeeds with an empty string, which is
    // released like the others.
    ASSERT_TRUE(ZVLocaleCopyDisplayScript(german, ZVDefaultLocale, display));
    EXPECT_TRUE(ZVStringIsEmpty(display));
    ZVValueRelease(display);
    ZVLocaleRelease(german);

    ZVLocaleRef hebrew = Make("he_IL");
    EXPECT_EQ(ZVLocaleGetCharacterOrientation(hebrew), kZVLocaleOrientationRightToLeft);
    EXPECT_EQ(ZVLocaleGetLineOrientation(hebrew), kZVLocaleOrientationTopToBottom);
    EXPECT_EQ(ZVLocaleGetCharacterOrientation(ZVDefaultLocale), kZVLocaleOrientationLeftToRight);
    ZVLocaleRelease(hebrew);
}

TEST_F(Locale, BreakIterators)
{
    ZVBreakIteratorRef characters;
    ASSERT_TRUE(ZVLocaleGetBreakIterator(ZVDefaultLocale, kZVBreakIteratorTypeCharacter, characters));
    // Seven UTF-16 units: e and its accent at 0 and 1, a surrogate pair at 2 and 3, x at 4, CR and
    // LF at 5 and 6. Accent, pair and line ending each stay whole, so the boundaries are 0, 2, 4,
    // 5 and 7.
    ZVStringRef text = String(u"e\u0301\U0001F600x\r\n");
    ASSERT_TRUE(ZVBreakIteratorSetText(characters, text));
    EXPECT_EQ(ZVBreakIteratorNext(characters), 2);
    EXPECT_EQ(ZVBreakIteratorNext(characters), 4);
    // Two steps on from 4: past x to 5, then past CR LF to 7, the end. The next step has nowhere
    // to go and gives -1.
    EXPECT_EQ(ZVBreakIteratorAdvance(characters, 2), 7);
    EXPECT_EQ(ZVBreakIteratorNext(characters), -1);
    EXPECT_TRUE(ZVBreakIteratorIsBoundary(characters, 4));
    EXPECT_FALSE(ZVBreakIteratorIsBoundary(characters, 1));
    EXPECT_EQ(ZVBreakIteratorPreceding(characters, 4), 2);
    // Skips 6, which lies between CR and LF.
    EXPECT_EQ(ZVBreakIteratorFollowing(characters, 5), 7);
    ZVBreakIteratorRelease(characters);
    ZVValueRelease(text);
    // Releasing a null iterator is allowed.
    ZVBreakIteratorRelease(nullptr);

    ZVBreakIteratorRef bad;
    // An unknown kind is refused, and there is no handle to release afterwards.
    EXPECT_FALSE(ZVLocaleGetBreakIterator(ZVDefaultLocale, 5, bad));

    // Handles of one kind share the locale's iterator: text given to the second moves the first.
    ZVBreakIteratorRef first, second;
    ASSERT_TRUE(ZVLocaleGetBreakIterator(ZVDefaultLocale, kZVBreakIteratorTypeWord, first));
    ASSERT_TRUE(ZVLocaleGetBreakIterator(ZVDefaultLocale, kZVBreakIteratorTypeWord, second));
    ZVStringRef one, two;
    ASSERT_TRUE(ZVStringCreateWithCString("alpha beta", one));
    ASSERT_TRUE(ZVStringCreateWithCString("xy z", two));
    ZVBreakIteratorSetText(first, one);
    ZVBreakIteratorSetText(second, two);
    // 2 is the end of "xy"; with its own text, "alpha beta", the first handle would have stopped
    // at 5.
    EXPECT_EQ(ZVBreakIteratorNext(first), 2);
    // Released, the second handle leaves the shared iterator on no text rather than freed text.
    ZVBreakIteratorRelease(second);
    EXPECT_EQ(ZVBreakIteratorNext(first), -1);
    ZVBreakIteratorRelease(first);
    ZVValueRelease(one);
    ZVValueRelease(two);

    ZVBreakIteratorRef sentences;
    ASSERT_TRUE(ZVLocaleGetBreakIterator(ZVDefaultLocale, kZVBreakIteratorTypeSentence, sentences));
    ASSERT_TRUE(ZVStringCreateWithCString("One. Two? Three", one));
    ZVBreakIteratorSetText(sentences, one);
    // A sentence includes the space after it, so the boundaries fall on the T of "Two" at 5 and of
    // "Three" at 10.
    EXPECT_EQ(ZVBreakIteratorNext(sentences), 5);
    EXPECT_EQ(ZVBreakIteratorNext(sentences), 10);
    ZVBreakIteratorRelease(sentences);
    ZVValueRelease(one);

    ZVBreakIteratorRef lines;
    ASSERT_TRUE(ZVLocaleGetBreakIterator(ZVDefaultLocale, kZVBreakIteratorTypeLine, lines));
    ZVBreakIteratorRelease(lines);
    ZVBreakIteratorRef titles;
    ASSERT_TRUE(ZVLocaleGetBreakIterator(ZVDefaultLocale, kZVBreakIteratorTypeTitle, titles));
    ZVBreakIteratorRelease(titles);
}

TEST_F(Locale, WordRanges)
{
    struct Case { std::u16string text; std::vector<std::pair<uint32_t, uint32_t>> words; };
    // Pairs are offset and length in UTF-16 units. Spaces and punctuation yield no word, so
    // "hello" is {2, 5} without its comma. In the third text the surrogate pair counts as two
    // units, which makes the last word {8, 4}.
    const Case cases[] = {
        {u"  hello,  world ", {{2, 5}, {10, 5}}},
        {u"--- ... !!!", {}},
        {u"\u05E9\u05DC\u05D5\u05DD 42 x\U0001D400y", {{0, 4}, {5, 2}, {8, 4}}},
        {u"", {}},
    };
    for (const Case &c : cases)
    {
        ZVStringRef text = String(c.text);
        ZVBreakIteratorRef words;
        ASSERT_TRUE(ZVLocaleGetBreakIterator(ZVDefaultLocale, kZVBreakIteratorTypeWord, words));
        // The iterator is shared within the locale, so each case must set its own text before
        // asking for words.
        ZVBreakIteratorSetText(words, text);
        std::vector<std::pair<uint32_t, uint32_t>> found;
        // Starts empty at 0; each successful call fills in the next word, and false ends the loop.
        ZVRange range = ZVRangeMake(0, 0);
        while (ZVBreakIteratorNextWordRange(text, words, range))
            found.emplace_back(range.offset, range.length);
        EXPECT_EQ(found, c.words) << std::string(c.text.begin(), c.text.end());
        ZVBreakIteratorRelease(words);
        ZVValueRelease(text);
    }
}

TEST_F(Locale, StringConversion)
{
    ZVStringRef native;
    // The byte 0x80 must become U+20AC, so the conversion has to map native characters and not
    // merely widen bytes.
    ASSERT_TRUE(ZVStringCreateWithCString("caf\xE9 \x80", native));
    // Starts with other text to show that the conversion replaces the contents and does not append
    // to them.
    icu::UnicodeString unicode("old contents");
    ASSERT_TRUE(ZVStringToUnicodeString(native, unicode));
    EXPECT_TRUE(unicode == icu::UnicodeString(u"caf\u00E9 \u20AC"));
    EXPECT_TRUE(ZVStringIsNative(native)); // the string keeps its storage
    ZVStringRef back;
    ASSERT_TRUE(ZVStringCreateWithUnicodeString(icu::UnicodeString(u"\u05D0b"), back));
    EXPECT_EQ(ZVStringGetLength(back), 2u);
    EXPECT_EQ(ZVStringGetCharAtIndex(back, 0), 0x05D0);
    ZVValueRelease(back);
    ZVValueRelease(native);
}

TEST_F(Locale, Collation)
{
    // Option 1 gives the value of option 0 with bit 0x10 added, and 9 gives the same as 2.
    EXPECT_EQ(ZVCollateOptionsForCompareOptions(0), 15u);
    EXPECT_EQ(ZVCollateOptionsForCompareOptions(1), 0x1Fu);
    EXPECT_EQ(ZVCollateOptionsForCompareOptions(2), 0x12u);
    EXPECT_EQ(ZVCollateOptionsForCompareOptions(3), 3u);
    EXPECT_EQ(ZVCollateOptionsForCompareOptions(9), 0x12u);

    const unichar_t a[] = {'a'}, upper_a[] = {'A'};
    // Case is a tertiary difference: at secondary strength the two letters are equal, at tertiary
    // the lowercase one sorts first.
    EXPECT_EQ(ZVCollateCompare(ZVDefaultLocale, kZVCollateStrengthSecondary, a, 1, upper_a, 1), 0);
    EXPECT_EQ(ZVCollateCompare(ZVDefaultLocale, kZVCollateStrengthTertiary, a, 1, upper_a, 1), -1);

    const unichar_t two[] = {'2'}, ten[] = {'1', '0'};
    // Compared digit by digit, "2" follows "10" because 2 is greater than 1; the numeric flag
    // compares the values 2 and 10 and reverses the order.
    EXPECT_EQ(ZVCollateCompare(ZVDefaultLocale, kZVCollateStrengthTertiary, two, 1, ten, 2), 1);
    EXPECT_EQ(ZVCollateCompare(ZVDefaultLocale, kZVCollateStrengthTertiary | kZVCollateNumeric, two, 1, ten, 2), -1);

    const unichar_t spaced[] = {'a', ' ', 'b'}, joined[] = {'a', 'b'};
    EXPECT_NE(ZVCollateCompare(ZVDefaultLocale, kZVCollateStrengthTertiary, spaced, 3, joined, 2), 0);
    // With punctuation ignored the space no longer counts, so "a b" equals "ab".
    EXPECT_EQ(ZVCollateCompare(ZVDefaultLocale, kZVCollateStrengthTertiary | kZVCollateIgnorePunctuation, spaced, 3,
                               joined, 2), 0);

    // Sort keys order as the comparison does.
    uint8_t *key_a, *key_upper;
    uint32_t length_a, length_upper;
    ASSERT_TRUE(ZVCollateCreateSortKey(ZVDefaultLocale, kZVCollateStrengthTertiary, a, 1, key_a, length_a));
    ASSERT_TRUE(ZVCollateCreateSortKey(ZVDefaultLocale, kZVCollateStrengthTertiary, upper_a, 1, key_upper, length_upper));
    // Keys are compared as bytes over their stated lengths, and std::string orders chars as
    // unsigned. The result must agree with the -1 for "a" against "A" above.
    EXPECT_LT(std::string(reinterpret_cast<char *>(key_a), length_a),
              std::string(reinterpret_cast<char *>(key_upper), length_upper));
    // The sort key buffers belong to the caller and go back through the library's own deallocator.
    ZVMemoryDeallocate(key_a);
    ZVMemoryDeallocate(key_upper);
}

TEST_F(Locale, AssignRetained)
{
    ZVStringRef one, two;
    ASSERT_TRUE(ZVStringCreateWithCString("one", one));
    ASSERT_TRUE(ZVStringCreateWithCString("two", two));
    // The slot holds a reference of its own, so "one" now has two.
    ZVStringRef slot = ZVValueRetain(one);
    // Retains "two" for the slot and releases the slot's hold on "one", leaving counts of 2 and 1.
    ZVValueAssignRetained(slot, two);
    EXPECT_EQ(slot, two);
    EXPECT_EQ(reinterpret_cast<ZVValueRef>(one)->references, 1);
    EXPECT_EQ(reinterpret_cast<ZVValueRef>(two)->references, 2);
    ZVValueAssignRetained(slot, slot); // the same value: retained before it is released
    EXPECT_EQ(reinterpret_cast<ZVValueRef>(two)->references, 2);
    // The slot's reference to "two" is separate from the one held by the variable two, so both are
    // released.
    ZVValueRelease(slot);
    ZVValueRelease(one);
    ZVValueRelease(two);
}

} // namespace
