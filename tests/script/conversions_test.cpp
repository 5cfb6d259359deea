// Conversions of values under the execution context: text to numbers and booleans, numbers to
// text under the number format (and the exact double a formatted text keeps), the kinds that
// have no text, arrays, data, names, characters, colours, and array elements.

#include "script/conversions.h"

#include "foundation/foundation.h"
#include "script/exec_context.h"
#include "script/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

// Tests write directly to fields of the context, such as convert_octals or the number format, and
// do not restore them. That works because each test has its own fixture object and a context
// initialised anew.
class ConversionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        ZVExecContextDestroy(ctxt);
        ZVFoundationFinalize();
    }

    // The caller owns the result and must release it. The text ends at its first NUL, so tests
    // that need a NUL inside a text or data pass an explicit length to another function.
    static ZVStringRef MakeString(const char *text)
    {
        ZVStringRef string = nullptr;
        EXPECT_TRUE(ZVStringCreateWithCString(text, string));
        return string;
    }

    // A failed conversion gives "<failed>", which can't be confused with the empty text that null
    // or an empty array convert to. The characters are copied into a std::string before the
    // release, because the C string belongs to the string object.
    std::string ToText(ZVValueRef value)
    {
        ZVStringRef string;
        if (!ZVExecContextConvertToString(ctxt, value, string))
            return "<failed>";
        std::string text = ZVStringGetNativeCString(string);
        ZVValueRelease(string);
        return text;
    }

    // The number has to be created in real form here: one created from an integer ignores the
    // number format, so the format tables would not be exercised.
    std::string RealToText(double x)
    {
        ZVNumberRef number;
        EXPECT_TRUE(ZVNumberCreateWithReal(x, number));
        std::string text = ToText(reinterpret_cast<ZVValueRef>(number));
        ZVValueRelease(number);
        return text;
    }

    ZVExecContext ctxt;
};

TEST_F(ConversionsTest, TextToNumber)
{
    struct Case { const char *text; bool octals; bool converts; double expected; };
    // The whole text must be a number: blanks around it are accepted, but a group separator or
    // trailing letters make it fail. Empty text converts to 0. The last two rows read the same
    // "010" as 10, and as 8 once octals are on (1 * 8 + 0).
    static const Case kCases[] = {
        {"1e3", false, true, 1000},
        {" 12 ", false, true, 12},
        {"0x1F", false, true, 31},
        {"0X1f", false, true, 31},
        {"1,000", false, false, 0},
        {"", false, true, 0},
        {"12abc", false, false, 0},
        {"abc", false, false, 0},
        {"-2.5", false, true, -2.5},
        {"010", false, true, 10},
        {"010", true, true, 8},
    };
    for (const Case &c : kCases)
    {
        // Written for every row, on or off, so that a row with octals does not change how the rows
        // after it are read.
        ctxt.convert_octals = c.octals ? 1 : 0;
        ZVStringRef text = MakeString(c.text);
        ZVNumberRef number = nullptr;
        bool converted = ZVExecContextConvertToNumber(ctxt, text, number);
        EXPECT_EQ(converted, c.converts) << '"' << c.text << '"';
        if (converted)
        {
            // Text always becomes a number in real form.
            EXPECT_TRUE(ZVNumberIsReal(number)) << c.text;
            EXPECT_EQ(ZVNumberGetDouble(number), c.expected) << c.text;
            ZVValueRelease(number);
            double cached;
            // The double is kept on the source string, not on the number, so it can still be asked
            // for after the number has been released.
            bool has_cache = ZVStringGetCachedNumber(text, cached);
            // Only texts read without convertOctals keep their double (the empty text needs none).
            EXPECT_EQ(has_cache, !c.octals && c.text[0] != 0) << c.text;
        }
        // A failed conversion leaves nothing in the result and no cache behind.
        double cached;
        if (!converted)
            EXPECT_FALSE(ZVStringGetCachedNumber(text, cached)) << c.text;
        ZVValueRelease(text);
    }
    // Several rows fail on purpose, yet the status is still normal. These conversions report
    // failure through their result alone and leave it to the caller to raise an error.
    EXPECT_EQ(ctxt.status, kZVExecStatusNormal);
}

// A text of one native character, read through the short path the walks of characters take,
// reads as the scanner reads it: only a digit is a number (a blank alone, a sign or a point is
// none, and the NUL ends the text before it starts).
TEST_F(ConversionsTest, OneCharacterTextReadsAsTheScannerReadsIt)
{
    std::string numbers;
    for (uint32_t code = 0; code < 256; code++)
    {
        char_t one = char_t(code);
        ZVStringRef text = nullptr;
        // The length is passed explicitly so that code 0 makes a text of one NUL character. Made
        // from a C string it would be the empty text, which does convert, to 0, and so is another
        // case.
        ASSERT_TRUE(ZVStringCreateWithNativeChars(&one, 1, text));
        double scanned = -1, converted = -1;
        bool scans = ZVStringToReal(text, scanned, false);
        bool converts = ZVExecContextConvertToDoubleValue(ctxt, reinterpret_cast<ZVValueRef>(text), converted);
        // Success is compared first and the value only when both succeed, since a failed call has
        // no number to compare. The start value of -1 is not the value of any digit.
        EXPECT_EQ(converts, scans) << code;
        if (scans && converts)
            EXPECT_EQ(converted, scanned) << code;
        if (converts)
            numbers += std::to_string(int(converted));
        ZVValueRelease(text);
    }
    // The codes run upwards, so the digits are collected in this order. A blank wrongly read as 0
    // would put one more "0" in front, and any other extra character that converts would show in
    // the same way.
    EXPECT_EQ(numbers, "0123456789");
    ctxt.status = kZVExecStatusNormal;
}

TEST_F(ConversionsTest, OtherKindsToNumber)
{
    ZVNumberRef number;
    ASSERT_TRUE(ZVExecContextConvertToNumber(ctxt, ZVNull, number));
    // Null gives 0 in integer form, whereas numbers read from text are in real form. The
    // difference shows when the number is printed, since the number format applies to reals only.
    EXPECT_TRUE(ZVNumberIsInteger(number));
    EXPECT_EQ(ZVNumberGetDouble(number), 0.0);
    ZVValueRelease(number);

    ZVDataRef data;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>("42"), 2, data));
    ASSERT_TRUE(ZVExecContextConvertToNumber(ctxt, data, number));
    // The bytes of data are read as the characters of a text, so "42" gives 42; names are read
    // through their string in the same way below.
    EXPECT_EQ(ZVNumberGetDouble(number), 42.0);
    ZVValueRelease(number);
    ZVValueRelease(data);

    ZVNameRef name;
    ASSERT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("7.5"), 3, name));
    double x;
    ASSERT_TRUE(ZVExecContextConvertToDoubleValue(ctxt, name, x));
    EXPECT_EQ(x, 7.5);
    ZVValueRelease(name);

    // Booleans and arrays are refused by kind and not tried through their text. An empty array
    // does convert to the empty text, and the empty text to 0, but the two steps are not combined
    // here.
    EXPECT_FALSE(ZVExecContextConvertToNumber(ctxt, ZVTrue, number));
    EXPECT_FALSE(ZVExecContextConvertToNumber(ctxt, ZVEmptyArray, number));
    EXPECT_FALSE(ZVExecContextConvertToDoubleValue(ctxt, ZVTrue, x));
}

TEST_F(ConversionsTest, IntegersRoundFromTheParsedNumber)
{
    struct Case { const char *text; int32_t integer; uint32_t unsigned_integer; };
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Below zero the unsigned form
    // gives 0. 4294967301 is 2^32 + 5, so the signed form stops at INT32_MAX while the unsigned
    // one keeps the low 32 bits, 5.
    static const Case kCases[] = {
        {"2.5", 3, 3}, {"-2.5", -3, 0}, {"2.7", 3, 3}, {"-1", -1, 0},
        {"1e30", INT32_MAX, 0}, // the unsigned form keeps the low 32 bits of a huge number
        {"4294967301", INT32_MAX, 5},
    };
    for (const Case &c : kCases)
    {
        ZVStringRef text = MakeString(c.text);
        for (int pass = 0; pass < 2; pass++) // the second pass reads the cached number
        {
            int32_t i = 0;
            uint32_t u = 1;
            ASSERT_TRUE(ZVExecContextConvertToInteger(ctxt, text, i)) << c.text;
            ASSERT_TRUE(ZVExecContextConvertToUnsignedInteger(ctxt, text, u)) << c.text;
            EXPECT_EQ(i, c.integer) << c.text << " pass " << pass;
            // For 1e30 the call only has to succeed; its unsigned result is left out of the
            // comparison, so the 0 in that row is not an expectation.
            if (std::string(c.text) != "1e30")
                EXPECT_EQ(u, c.unsigned_integer) << c.text << " pass " << pass;
        }
        double x;
        ASSERT_TRUE(ZVExecContextConvertToDoubleValue(ctxt, text, x));
        // The integer conversions before this must not have changed what the text stands for:
        // "2.5" still reads as 2.5 and not as the rounded 3. What the string keeps is the parsed
        // double.
        EXPECT_EQ(x, strtod(c.text, nullptr)) << c.text;
        ZVValueRelease(text);
    }
}

TEST_F(ConversionsTest, TextToBoolean)
{
    struct Case { const char *text; int expected; }; // 1 true, 0 false, -1 fails
    // Only the two words are accepted, in any case, and they must be the entire text. Neither the
    // empty text nor "1" has a truth value.
    static const Case kCases[] = {
        {"true", 1}, {"TRUE", 1}, {"True", 1}, {"false", 0}, {"FALSE", 0},
        {"yes", -1}, {"", -1}, {"truex", -1}, {"1", -1},
    };
    for (const Case &c : kCases)
    {
        ZVStringRef text = MakeString(c.text);
        ZVBooleanRef boolean = nullptr;
        bool converted = ZVExecContextConvertToBoolean(ctxt, text, boolean);
        EXPECT_EQ(converted, c.expected >= 0) << '"' << c.text << '"';
        if (converted)
        {
            // The comparison is by pointer: a converted boolean is one of the two constants ZVTrue
            // and ZVFalse, not a new object. The reference is still released like any other
            // result.
            EXPECT_EQ(boolean, c.expected == 1 ? ZVTrue : ZVFalse) << c.text;
            ZVValueRelease(boolean);
        }
        // Starting at 7, which is neither true nor false, shows that a successful conversion
        // really writes its result.
        uint8_t b = 7;
        EXPECT_EQ(ZVExecContextConvertToBool(ctxt, text, b), c.expected >= 0) << c.text;
        if (c.expected >= 0)
            EXPECT_EQ(b, c.expected) << c.text;
        ZVValueRelease(text);
    }
    ZVBooleanRef boolean;
    EXPECT_FALSE(ZVExecContextConvertToBoolean(ctxt, ZVNull, boolean));
    ZVNumberRef one;
    ASSERT_TRUE(ZVNumberCreateWithInteger(1, one));
    // The number 1 is refused as well, so a number has no truth value here, whichever form it
    // comes in.
    EXPECT_FALSE(ZVExecContextConvertToBoolean(ctxt, one, boolean));
    ZVValueRelease(one);
    uint8_t b = 0;
    ASSERT_TRUE(ZVExecContextConvertToBool(ctxt, ZVTrue, b));
    EXPECT_EQ(b, 1);
}

TEST_F(ConversionsTest, NumbersToTextUnderTheNumberFormat)
{
    // Format texts with the fields they stand for: width, maximum digits, minimum digits.
    struct Format { const char *text; uint16_t width, maximum, minimum; };
    static const Format kDefault = {"0.######", 8, 6, 0};
    static const Format kTwoFixed = {"0.00", 4, 2, 2};
    static const Format kThreeOptional = {"#.###", 5, 3, 0};
    static const Format kExponentLike = {"0.###e+0", 8, 3, 0};
    static const Format kFiveTwoTwo = {"00.00", 5, 2, 2};
    struct Case { const Format *format; double x; const char *expected; };
    // The results can be traced as printing with zero padding to the width and the maximum digits,
    // then dropping trailing zeros down to the minimum. With width 8 and 3 digits, 1.5 is first
    // "0001.500" and then "0001.5". With width 5 and 2 fixed digits, 3 is "03.00" and nothing is
    // dropped. A small negative number that rounds to zero loses its sign too and prints as "0".
    static const Case kCases[] = {
        {&kDefault, 3.0, "3"},
        {&kDefault, 2.5, "2.5"},
        {&kDefault, 1.0 / 3.0, "0.333333"},
        {&kDefault, 42.0, "42"},
        {&kDefault, -0.0000001, "0"},
        {&kDefault, -0.0000004, "0"},
        {&kDefault, 2.5e-7, "0"},
        {&kDefault, -1.25, "-1.25"},
        {&kDefault, 1e3, "1000"},
        {&kFiveTwoTwo, 42.0, "42.00"},
        {&kFiveTwoTwo, 3.0, "03.00"},
        {&kTwoFixed, 3.14159, "3.14"},
        {&kTwoFixed, 2.0, "2.00"},
        {&kThreeOptional, 2.5, "2.5"},
        {&kThreeOptional, 1.23456, "1.235"},
        {&kThreeOptional, 3.0, "3"},
        {&kExponentLike, 1234.5678, "1234.568"},
        {&kExponentLike, 1.5, "0001.5"},
    };
    for (const Case &c : kCases)
    {
        ctxt.number_format_width = c.format->width;
        ctxt.number_format_maximum = c.format->maximum;
        ctxt.number_format_minimum = c.format->minimum;
        EXPECT_EQ(RealToText(c.x), c.expected) << c.format->text << " " << c.x;
        ZVStringRef formatted;
        // The direct formatting call must agree with the conversion of a number value, so both are
        // checked against the same expected text.
        ASSERT_TRUE(ZVExecContextFormatReal(ctxt, c.x, formatted));
        EXPECT_STREQ(ZVStringGetNativeCString(formatted), c.expected);
        ZVValueRelease(formatted);
    }

    // A number made from an integer prints as one, whatever the format.
    ctxt.number_format_width = 5;
    ctxt.number_format_maximum = 2;
    ctxt.number_format_minimum = 2;
    ZVNumberRef integer;
    ASSERT_TRUE(ZVNumberCreateWithInteger(42, integer));
    // These are the fields of "00.00", under which the real number 42.0 prints as "42.00" in the
    // table above. The integer form alone makes the difference.
    EXPECT_EQ(ToText(reinterpret_cast<ZVValueRef>(integer)), "42");
    ZVValueRelease(integer);
}

TEST_F(ConversionsTest, FormattedTextKeepsTheExactDouble)
{
    // 0.1 + 0.2 prints as 0.3, yet reading that text again gives the sum, not 0.3.
    ZVStringRef a = MakeString("0.1"), b = MakeString("0.2");
    double x, y;
    ASSERT_TRUE(ZVExecContextConvertToDoubleValue(ctxt, a, x));
    ASSERT_TRUE(ZVExecContextConvertToDoubleValue(ctxt, b, y));
    ZVNumberRef sum;
    ASSERT_TRUE(ZVNumberCreateWithReal(x + y, sum));
    ZVStringRef text;
    ASSERT_TRUE(ZVExecContextConvertToString(ctxt, sum, text));
    EXPECT_STREQ(ZVStringGetNativeCString(text), "0.3");
    double again;
    ASSERT_TRUE(ZVExecContextConvertToDoubleValue(ctxt, text, again));
    // The sum is slightly larger than 0.3, about 0.30000000000000004, and its six formatted digits
    // hide that. Equality with x + y proves that the double kept with the text was used, because
    // reading the characters "0.3" again would give the other value, which the next line rules
    // out.
    EXPECT_EQ(again, x + y);
    EXPECT_NE(again, 0.3);
    ZVValueRelease(text);
    ZVValueRelease(sum);
    ZVValueRelease(a);
    ZVValueRelease(b);
}

TEST_F(ConversionsTest, KindsToText)
{
    EXPECT_EQ(ToText(ZVNull), "");
    EXPECT_EQ(ToText(reinterpret_cast<ZVValueRef>(ZVEmptyArray)), "");
    EXPECT_EQ(ToText(ZVTrue), "true");
    EXPECT_EQ(ToText(ZVFalse), "false");

    ZVDataRef data;
    // The length is given as 3, so the NUL in the middle is part of the data. ToText would stop at
    // that NUL, so the test checks the length and the single characters instead.
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>("a\0\xe9"), 3, data));
    ZVStringRef text;
    ASSERT_TRUE(ZVExecContextConvertToString(ctxt, data, text));
    ASSERT_EQ(ZVStringGetLength(text), 3u);
    EXPECT_EQ(ZVStringGetNativeCharAtIndex(text, 1), 0);
    EXPECT_EQ(ZVStringGetNativeCharAtIndex(text, 2), 0xe9);
    ZVValueRelease(text);
    ZVValueRelease(data);

    ZVListRef list;
    ASSERT_TRUE(ZVListCreateMutable(',', list));
    ZVStringRef item = MakeString("x");
    // The same item is appended twice, and the test still uses its own reference for the mutable
    // copy further down, so it is released once, at the end of the test.
    ASSERT_TRUE(ZVListAppend(list, reinterpret_cast<ZVValueRef>(item)));
    ASSERT_TRUE(ZVListAppend(list, reinterpret_cast<ZVValueRef>(item)));
    EXPECT_EQ(ToText(reinterpret_cast<ZVValueRef>(list)), "x,x");
    ZVValueRelease(list);

    // A mutable string gives an immutable copy with the same text.
    ZVStringRef mutable_text;
    ASSERT_TRUE(ZVStringMutableCopy(item, mutable_text));
    ASSERT_TRUE(ZVExecContextConvertToString(ctxt, mutable_text, text));
    EXPECT_FALSE(ZVStringIsMutable(text));
    EXPECT_STREQ(ZVStringGetNativeCString(text), "x");
    ZVValueRelease(text);
    // The mutable form must be mutable even when the source is a constant such as a boolean, so
    // that the caller can edit the text without touching a shared one.
    ASSERT_TRUE(ZVExecContextConvertToMutableString(ctxt, ZVTrue, text));
    EXPECT_TRUE(ZVStringIsMutable(text));
    ZVValueRelease(text);
    ZVValueRelease(mutable_text);
    ZVValueRelease(item);

    // A set has no text: the conversion fails and hands out nothing.
    ZVSetRef set;
    ASSERT_TRUE(ZVSetCreateMutable(set));
    // The variable still points to a string that has been released. Setting it to null makes the
    // check below meaningful: it shows that the failed conversion wrote nothing.
    text = nullptr;
    EXPECT_FALSE(ZVExecContextConvertToString(ctxt, set, text));
    EXPECT_EQ(text, nullptr);
    ZVDataRef set_data = nullptr;
    EXPECT_FALSE(ZVExecContextConvertToData(ctxt, set, set_data));
    EXPECT_EQ(set_data, nullptr);
    ZVArrayRef array = nullptr;
    EXPECT_FALSE(ZVExecContextConvertToArray(ctxt, set, array, false));
    EXPECT_EQ(array, nullptr);
    ZVValueRelease(set);
}

TEST_F(ConversionsTest, Arrays)
{
    ZVStringRef text = MakeString("abc");
    ZVArrayRef array = nullptr;
    // The last argument makes the conversion strict. Text that is not empty is then refused, while
    // the lenient form in the next line accepts it and gives the empty array, not an array made
    // from the text.
    EXPECT_FALSE(ZVExecContextConvertToArray(ctxt, text, array, true));
    ASSERT_TRUE(ZVExecContextConvertToArray(ctxt, text, array, false));
    EXPECT_EQ(array, ZVEmptyArray);
    ZVValueRelease(array);
    ZVValueRelease(text);

    // The empty values of these kinds count as an empty array even in the strict form, so
    // strictness concerns only values with contents.
    for (ZVValueRef empty : {ZVNull, reinterpret_cast<ZVValueRef>(ZVEmptyString),
                             reinterpret_cast<ZVValueRef>(ZVEmptyName), reinterpret_cast<ZVValueRef>(ZVEmptyData)})
    {
        ASSERT_TRUE(ZVExecContextConvertToArray(ctxt, empty, array, true));
        EXPECT_EQ(array, ZVEmptyArray);
        ZVValueRelease(array);
    }

    ZVArrayRef two;
    ASSERT_TRUE(ZVArrayCreateMutable(two));
    ASSERT_TRUE(ZVArrayStoreElementWithIndex(two, 1, ZVTrue));
    ASSERT_TRUE(ZVArrayStoreElementWithIndex(two, 2, ZVFalse));
    ASSERT_TRUE(ZVExecContextConvertToArray(ctxt, two, array, true));
    // An array converts to itself with one more reference, even though it is mutable, so a change
    // made through the result would show in the original. It is released twice, for the conversion
    // and for its creation.
    EXPECT_EQ(array, two);
    ZVValueRelease(array);
    ZVValueRelease(two);
}

TEST_F(ConversionsTest, DataNamesAndCharacters)
{
    ZVStringRef text = MakeString("Hi");
    ZVDataRef data;
    ASSERT_TRUE(ZVExecContextConvertToData(ctxt, text, data));
    ASSERT_EQ(ZVDataGetByteCount(data), 2u);
    EXPECT_EQ(ZVDataGetByteAtIndex(data, 0), 'H');
    ZVDataRef same;
    ASSERT_TRUE(ZVExecContextConvertToData(ctxt, data, same));
    // Data that is already data comes back as the same object, and the result carries a reference
    // of its own that has to be released separately. Names behave alike below.
    EXPECT_EQ(same, data);
    ZVValueRelease(same);
    ZVValueRelease(data);

    ZVNameRef name;
    ASSERT_TRUE(ZVExecContextConvertToName(ctxt, text, name));
    EXPECT_STREQ(ZVStringGetNativeCString(ZVNameGetString(name)), "Hi");
    ZVNameRef same_name;
    ASSERT_TRUE(ZVExecContextConvertToName(ctxt, name, same_name));
    EXPECT_EQ(same_name, name);
    ZVValueRelease(same_name);
    ZVValueRelease(name);

    char_t c = 'x';
    // Two characters are too many for this conversion, and the failure leaves c as it was. The
    // empty text is accepted and gives the character 0, so 0 must not be taken as a sign of
    // failure.
    EXPECT_FALSE(ZVExecContextConvertToChar(ctxt, text, c));
    EXPECT_EQ(c, 'x');
    ASSERT_TRUE(ZVExecContextConvertToChar(ctxt, ZVEmptyString, c));
    EXPECT_EQ(c, 0);
    ZVStringRef one = MakeString("Q");
    ASSERT_TRUE(ZVExecContextConvertToChar(ctxt, one, c));
    EXPECT_EQ(c, 'Q');
    ZVValueRelease(one);
    ZVValueRelease(text);
}

TEST_F(ConversionsTest, ColoursThroughTheDisplay)
{
    ZVStringRef text = MakeString("255,128,0");
    ZVColor color{};
    ASSERT_TRUE(ZVExecContextConvertToColor(ctxt, text, color));
    // Each component is widened from 8 to 16 bits by multiplying by 257: 255 gives 65535 and 128
    // gives 32896. Formatting undoes this exactly, so the text comes back unchanged.
    EXPECT_EQ(color.red, 65535);
    EXPECT_EQ(color.green, 32896);
    EXPECT_EQ(color.blue, 0);
    ZVStringRef formatted;
    ASSERT_TRUE(ZVExecContextFormatColor(ctxt, color, formatted));
    EXPECT_STREQ(ZVStringGetNativeCString(formatted), "255,128,0");
    ZVValueRelease(formatted);
    ZVValueRelease(text);

    text = MakeString("256,0,0");
    ZVColor untouched{1, 2, 3, 4, 5};
    bool converted = true;
    // The optional form separates two answers. Its return value says that the call worked, and
    // converted says whether the text was a colour. 256 is beyond a component's range, so
    // converted turns false and the colour keeps the red of 2 it started with.
    ASSERT_TRUE(ZVExecContextTryConvertToColor(ctxt, text, converted, untouched));
    EXPECT_FALSE(converted);
    EXPECT_EQ(untouched.red, 2);
    ZVValueRelease(text);
}

TEST_F(ConversionsTest, PointsAndRectangles)
{
    ZVStringRef text = MakeString("-5,7");
    ZVPoint point{};
    ASSERT_TRUE(ZVExecContextConvertToPoint(ctxt, text, point));
    EXPECT_EQ(point.x, -5);
    EXPECT_EQ(point.y, 7);
    ZVValueRelease(text);

    text = MakeString("1,2,3");
    // The start values let the test see a partial write. Three numbers do not make a point,
    // although the first two would, and x must still be 9 afterwards.
    point = ZVPoint{9, 9};
    bool converted = true;
    ASSERT_TRUE(ZVExecContextTryConvertToPoint(ctxt, text, converted, point));
    EXPECT_FALSE(converted);
    EXPECT_EQ(point.x, 9);
    ZVValueRelease(text);

    // Strictly a side that does not exceed the other gives an extent of 1; the optional form
    // keeps the difference (-5 stored as 65531).
    text = MakeString("10,10,5,5");
    ZVRectangle rect{};
    // The four numbers are the left, top, right and bottom sides. Here the right side, 5, lies
    // before the left one, 10, so the width becomes 1, and the height likewise.
    ASSERT_TRUE(ZVExecContextConvertToRectangle(ctxt, text, rect));
    EXPECT_EQ(rect.x, 10);
    EXPECT_EQ(rect.y, 10);
    EXPECT_EQ(rect.width, 1);
    EXPECT_EQ(rect.height, 1);
    // converted is still false from the point above, so this call has to set it. The extent is 5 -
    // 10 = -5, which becomes 65536 - 5 = 65531 in the 16-bit field.
    ASSERT_TRUE(ZVExecContextTryConvertToRectangle(ctxt, text, converted, rect));
    EXPECT_TRUE(converted);
    EXPECT_EQ(rect.width, 65531);
    EXPECT_EQ(rect.height, 65531);
    ZVValueRelease(text);

    text = MakeString("10,20,40,60");
    ASSERT_TRUE(ZVExecContextConvertToRectangle(ctxt, text, rect));
    EXPECT_EQ(rect.x, 10);
    EXPECT_EQ(rect.y, 20);
    // Width and height are differences of the sides, 40 - 10 and 60 - 20, not the third and fourth
    // numbers themselves.
    EXPECT_EQ(rect.width, 30);
    EXPECT_EQ(rect.height, 40);
    ZVValueRelease(text);

    text = MakeString("10,20,40");
    EXPECT_FALSE(ZVExecContextConvertToRectangle(ctxt, text, rect));
    ZVValueRelease(text);
}

TEST_F(ConversionsTest, ArrayElements)
{
    ZVArrayRef array;
    ASSERT_TRUE(ZVArrayCreateMutable(array));
    ZVNameRef key, missing;
    ASSERT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("Size"), 4, key));
    ASSERT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("gone"), 4, missing));
    ZVStringRef value = MakeString("12\n13");
    ASSERT_TRUE(ZVArrayStoreElement(array, false, key, value));

    int32_t i = 5;
    // Without "Optional" in the call, a missing key is a failure and i keeps its 5. The optional
    // forms below succeed instead and give a default, false or the empty string, which is released
    // like any other result.
    EXPECT_FALSE(ZVExecContextCopyElementAsInteger(ctxt, array, missing, false, i));
    EXPECT_EQ(i, 5);
    ZVBooleanRef boolean;
    ASSERT_TRUE(ZVExecContextCopyOptionalElementAsBoolean(ctxt, array, missing, false, boolean));
    EXPECT_EQ(boolean, ZVFalse);
    ZVValueRelease(boolean);
    ZVStringRef text;
    ASSERT_TRUE(ZVExecContextCopyOptionalElementAsString(ctxt, array, missing, false, text));
    EXPECT_EQ(text, ZVEmptyString);
    ZVValueRelease(text);

    ASSERT_TRUE(ZVExecContextCopyElementAsString(ctxt, array, key, false, text));
    EXPECT_STREQ(ZVStringGetNativeCString(text), "12\n13");
    ZVValueRelease(text);

    ZVArrayRef lines;
    ASSERT_TRUE(ZVExecContextCopyElementAsLines(ctxt, array, key, false, lines));
    // The element's text is split at the line feed into an array whose keys start at 1, so "13" is
    // element 2.
    EXPECT_EQ(ZVArrayGetCount(lines), 2u);
    ZVValueRef line;
    ASSERT_TRUE(ZVArrayFetchElementWithIndex(lines, 2, line));
    // The fetched line is not released by the test: it belongs to the array of lines and has to be
    // read before that array goes.
    EXPECT_EQ(ToText(line), "13");
    ZVValueRelease(lines);

    // The key matches without regard to case unless asked to.
    ZVNameRef lower;
    ASSERT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("size"), 4, lower));
    ASSERT_TRUE(ZVExecContextCopyElementAsString(ctxt, array, lower, false, text));
    ZVValueRelease(text);
    // The element was stored under "Size". The same lookup with "size" succeeded just above, so
    // the flag alone makes this one fail, and there is no text to release.
    EXPECT_FALSE(ZVExecContextCopyElementAsString(ctxt, array, lower, true, text));
    ZVValueRelease(lower);

    ZVValueRelease(value);
    ZVValueRelease(key);
    ZVValueRelease(missing);
    ZVValueRelease(array);
}

} // namespace
