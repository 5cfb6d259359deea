// List builders: items and their delimiters, the kinds an item may be, refused items, copies
// and the value-level hash and equality.
#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation.h"
#include "foundation/name.h"

namespace
{

// Builds lists through the library's public calls and checks the text, emptiness, hash and
// equality that come out. Strings are made by String, handed over by AppendText and read back by
// Text, each of which settles its own references, so the test bodies release only what they create
// themselves. The fixture starts the library before a test and finalises it after, so no value may
// be carried from one test to the next. References reads the raw count behind a typed pointer,
// which shows whether a call has used up the caller's reference.
template <typename T> int32_t References(T *value) { return reinterpret_cast<ZVValueRef>(value)->references; }

class ListTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no list call runs on a library
    // that did not start.
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

// The caller owns the returned reference and must release it, or pass it to a call that does.
ZVStringRef String(const char *text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(text, string));
    return string;
}

// The characters are copied into a std::string before the release, because the native pointer
// belongs to the string. A failed copy gives a marker text, so the caller's comparison fails
// visibly.
std::string Text(ZVListRef list)
{
    ZVStringRef string;
    if (!ZVListCopyAsString(list, string))
        return "<failed>";
    std::string text = ZVStringGetNativeCString(string);
    ZVValueRelease(string);
    return text;
}

// The result is saved so that the temporary string can be released on success and on refusal
// alike; the append does not take over the reference.
bool AppendText(ZVListRef list, const char *text)
{
    ZVStringRef string = String(text);
    bool appended = ZVListAppend(list, reinterpret_cast<ZVValueRef>(string));
    ZVValueRelease(string);
    return appended;
}

TEST_F(ListTest, JoinsItemsWithTheDelimiter)
{
    struct Case
    {
        std::vector<const char *> items;
        const char *text;
        bool empty;
    };
    // Emptiness has its own column because the text cannot show it: no items and one empty item
    // both give "". With {"", "x"} the first item writes nothing and the second writes the
    // delimiter and then its text, giving ",x".
    const Case cases[] = {
        {{}, "", true},
        {{"a", "b", "c"}, "a,b,c", false},
        {{"", "x"}, ",x", false},
        {{""}, "", false}, // an empty first item still makes the list non-empty
        {{"", ""}, ",", false},
        {{"one"}, "one", false},
    };
    for (const Case &c : cases)
    {
        ZVListRef list;
        ASSERT_TRUE(ZVListCreateMutable(',', list));
        for (const char *item : c.items)
            ASSERT_TRUE(AppendText(list, item));
        EXPECT_EQ(Text(list), c.text);
        EXPECT_EQ(ZVListIsEmpty(list), c.empty);
        ZVValueRelease(list);
    }
}

TEST_F(ListTest, AppendsEveryKindOfItem)
{
    ZVStringRef delimiter = String(" | ");
    ZVListRef list;
    ASSERT_TRUE(ZVListCreateMutableWithDelimiter(delimiter, list));
    // The appends below still write " | ", so the list does not rely on the caller's reference to
    // its delimiter.
    ZVValueRelease(delimiter);

    ASSERT_TRUE(ZVListAppend(list, ZVTrue));
    ASSERT_TRUE(ZVListAppend(list, ZVFalse));
    ZVNameRef name;
    // The call uses up the string made inline, so only the name is left to release.
    ASSERT_TRUE(ZVNameCreateAndRelease(String("Card Name"), name));
    ASSERT_TRUE(ZVListAppend(list, reinterpret_cast<ZVValueRef>(name)));
    ZVValueRelease(name);
    // 0x4E2D has no one-byte native form, so the finished text is checked by UTF-16 unit further
    // down and not through Text.
    const unichar_t euro[] = {0x20AC, 0x4E2D};
    ZVStringRef unicode;
    ASSERT_TRUE(ZVStringCreateWithChars(euro, 2, unicode));
    ASSERT_TRUE(ZVListAppend(list, reinterpret_cast<ZVValueRef>(unicode)));
    ZVValueRelease(unicode);
    const char_t native[] = {'n', 0xE9};
    ASSERT_TRUE(ZVListAppendNativeChars(list, native, 2));
    // The whole formatted result, "42-x", is one item and gets one delimiter.
    ASSERT_TRUE(ZVListAppendFormat(list, "%d-%s", 42, "x"));
    ZVStringRef abcd = String("abcd");
    ASSERT_TRUE(ZVListAppendSubstring(list, abcd, 1, 2));
    // Only one character is left from offset 3, so the item is "d".
    ASSERT_TRUE(ZVListAppendSubstring(list, abcd, 3, 100)); // clamped
    ZVValueRelease(abcd);

    // A list appends its text; the empty list appends an empty item.
    ZVListRef inner;
    ASSERT_TRUE(ZVListCreateMutable(',', inner));
    // The inner list's text is taken at the moment of the append: filling it afterwards does not
    // change the empty item already written.
    ASSERT_TRUE(ZVListAppend(list, reinterpret_cast<ZVValueRef>(inner)));
    ASSERT_TRUE(AppendText(inner, "p"));
    ASSERT_TRUE(AppendText(inner, "q"));
    ASSERT_TRUE(ZVListAppend(list, reinterpret_cast<ZVValueRef>(inner)));
    ZVValueRelease(inner);

    ZVStringRef text;
    ASSERT_TRUE(ZVListCopyAsString(list, text));
    // The expected items end with "d", an empty item between two delimiters, and "p,q", where the
    // inner list keeps its own comma.
    const unichar_t expected[] = {'t', 'r', 'u', 'e', ' ', '|', ' ', 'f', 'a', 'l', 's', 'e', ' ', '|', ' ', 'C',
                                  'a', 'r', 'd', ' ', 'N', 'a', 'm', 'e', ' ', '|', ' ', 0x20AC, 0x4E2D, ' ', '|',
                                  ' ', 'n', 0xE9, ' ', '|', ' ', '4', '2', '-', 'x', ' ', '|', ' ', 'b', 'c', ' ',
                                  '|', ' ', 'd', ' ', '|', ' ', ' ', '|', ' ', 'p', ',', 'q'};
    // Fatal on a mismatch, so the loop below does not index past the end of a shorter text.
    ASSERT_EQ(ZVStringGetLength(text), std::size(expected));
    for (uint32_t i = 0; i < std::size(expected); i++)
        EXPECT_EQ(ZVStringGetCharAtIndex(text, i), expected[i]) << i;
    ZVValueRelease(text);
    ZVValueRelease(list);
}

TEST_F(ListTest, AppendsItselfAsOneItem)
{
    ZVListRef list;
    ASSERT_TRUE(ZVListCreateMutable(';', list));
    ASSERT_TRUE(AppendText(list, "a"));
    ASSERT_TRUE(AppendText(list, "b"));
    // The list is source and target at once. Its text must be taken as it was before the new
    // delimiter: "a;b" plus ";" plus "a;b". Reading it after the delimiter was written would leave
    // a stray ";" at the end.
    ASSERT_TRUE(ZVListAppend(list, reinterpret_cast<ZVValueRef>(list)));
    EXPECT_EQ(Text(list), "a;b;a;b");
    ZVValueRelease(list);
}

TEST_F(ListTest, ARefusedItemAddsNoDelimiter)
{
    ZVNumberRef number;
    ASSERT_TRUE(ZVNumberCreateWithInteger(7, number));
    ZVDataRef data;
    const uint8_t bytes[] = {1, 2};
    ASSERT_TRUE(ZVDataCreateWithBytes(bytes, 2, data));
    ZVSetRef set;
    ASSERT_TRUE(ZVSetCreateWithBit(3, set));
    const ZVValueRef refused[] = {reinterpret_cast<ZVValueRef>(number), reinterpret_cast<ZVValueRef>(data),
                                  reinterpret_cast<ZVValueRef>(ZVEmptyArray), reinterpret_cast<ZVValueRef>(set),
                                  ZVNull};
    for (ZVValueRef value : refused)
    {
        // Names the type code in any failure, since the loop runs the same checks for five values.
        SCOPED_TRACE(ZVValueGetTypeCode(value));
        ZVListRef list;
        ASSERT_TRUE(ZVListCreateMutable(',', list));
        // Refused as the first item: the list stays empty and the next item has no delimiter.
        EXPECT_FALSE(ZVListAppend(list, value));
        EXPECT_TRUE(ZVListIsEmpty(list));
        ASSERT_TRUE(AppendText(list, "x"));
        // Refused later: nothing is written for it.
        EXPECT_FALSE(ZVListAppend(list, value));
        ASSERT_TRUE(AppendText(list, "y"));
        // A delimiter written before the refusal was noticed would show up here as "x,,y".
        EXPECT_EQ(Text(list), "x,y");
        ZVValueRelease(list);
    }
    // The refused appends took no references, so the three created values are released once each;
    // the shared empty array and null are not released.
    ZVValueRelease(set);
    ZVValueRelease(data);
    ZVValueRelease(number);

    // A format that the formatter refuses adds nothing either.
    ZVListRef list;
    ASSERT_TRUE(ZVListCreateMutable(',', list));
    int written = 0;
    EXPECT_FALSE(ZVListAppendFormat(list, "%n", &written));
    EXPECT_TRUE(ZVListIsEmpty(list));
    ASSERT_TRUE(AppendText(list, "z"));
    EXPECT_EQ(Text(list), "z");
    ZVValueRelease(list);
}

TEST_F(ListTest, CopiesAndValueOperations)
{
    ZVListRef list;
    ASSERT_TRUE(ZVListCreateMutable(',', list));
    ASSERT_TRUE(AppendText(list, "a"));

    ZVListRef copy;
    ASSERT_TRUE(ZVListCopy(list, copy));
    ASSERT_TRUE(AppendText(list, "b"));
    EXPECT_EQ(Text(copy), "a");
    EXPECT_EQ(Text(list), "a,b");
    // A copy goes on accumulating with the shared delimiter.
    ASSERT_TRUE(AppendText(copy, "c"));
    EXPECT_EQ(Text(copy), "a,c");
    EXPECT_EQ(Text(list), "a,b");
    ZVValueRelease(copy);

    // Held once: handed back itself; shared: a copy, and the caller's reference is dropped.
    ZVListRef same;
    // The caller's reference passes to the result, so list and same are one object with one
    // reference between them, and only list is released at the end.
    ASSERT_TRUE(ZVListCopyAndRelease(list, same));
    EXPECT_EQ(same, list);
    // The extra reference makes the count 2. The call must then build a separate list and drop one
    // reference, which leaves 1.
    ZVValueRetain(list);
    ASSERT_TRUE(ZVListCopyAndRelease(list, copy));
    EXPECT_NE(copy, list);
    EXPECT_EQ(References(list), 1);
    EXPECT_EQ(Text(copy), "a,b");

    // Lists compare by text alone, whatever the delimiter; an empty list is the empty text.
    ZVListRef other;
    ASSERT_TRUE(ZVListCreateMutable('\t', other));
    EXPECT_FALSE(ZVValueIsEqualTo(list, other));
    // One item containing a comma gives the same text as the two items "a" and "b" joined by one,
    // so the lists become equal.
    ASSERT_TRUE(AppendText(other, "a,b"));
    EXPECT_TRUE(ZVValueIsEqualTo(list, other));
    EXPECT_EQ(ZVValueHash(list), ZVValueHash(other));
    ZVStringRef text = String("a,b");
    EXPECT_EQ(ZVValueHash(list), ZVValueHash(text));
    ZVValueRelease(text);
    ZVListRef empty;
    // The copy of the shared empty list can be appended to, and the checks below show that the
    // shared one stays empty.
    ASSERT_TRUE(ZVListCopy(ZVEmptyList, empty));
    EXPECT_TRUE(ZVListIsEmpty(empty));
    EXPECT_TRUE(ZVValueIsEqualTo(empty, ZVEmptyList));
    EXPECT_EQ(ZVValueHash(empty), ZVValueHash(ZVEmptyString));
    // Lists have no description.
    ZVStringRef description = nullptr;
    EXPECT_FALSE(ZVValueCopyDescription(list, description));

    // The shared empty list's delimiter is a newline.
    ASSERT_TRUE(AppendText(empty, "a"));
    ASSERT_TRUE(AppendText(empty, "b"));
    EXPECT_EQ(Text(empty), "a\nb");
    EXPECT_TRUE(ZVListIsEmpty(ZVEmptyList));

    ZVStringRef result;
    // This uses up the reference to empty, so it is missing from the releases below.
    ASSERT_TRUE(ZVListCopyAsStringAndRelease(empty, result));
    EXPECT_STREQ(ZVStringGetNativeCString(result), "a\nb");
    ZVValueRelease(result);
    ZVValueRelease(other);
    ZVValueRelease(copy);
    ZVValueRelease(list);
}

} // namespace
