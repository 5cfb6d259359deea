// Number formats: reading and building format texts, formatting reals under them (expected
// texts checked against Python's correctly rounded "%0*.*f"), and the readings of string values
// as integers, points, rectangles, booleans and doubles.

#include "script/number_format.h"

#include "foundation/foundation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

class NumberFormatTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }

    static ZVStringRef MakeString(const char *text)
    {
        ZVStringRef string = nullptr;
        EXPECT_TRUE(ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(text), uint32_t(strlen(text)), string));
        return string;
    }

    static std::string Format(double x, uint16_t width, uint16_t maximum, uint16_t minimum)
    {
        ZVStringRef text;
        if (!ZVStringFormatNumber(x, width, maximum, minimum, text))
            return "<failed>";
        std::string result = ZVStringGetNativeCString(text);
        ZVValueRelease(text);
        return result;
    }
};

struct FormatCase
{
    const char *format;
    uint16_t width, maximum, minimum;
};

TEST_F(NumberFormatTest, FormatTextsReadAndBuild)
{
    static const FormatCase kScanned[] = {
        {"0.######", 8, 6, 0}, {"00.00", 5, 2, 2}, {"#.##", 4, 2, 0}, {"0.00#0", 6, 3, 2}, {"000", 3, 0, 0},
        {"0.", 1, 0, 0},       {"0.00", 4, 2, 2},  {"#.###", 5, 3, 0}, {"0.###e+0", 8, 3, 0}, {"", 0, 0, 0},
    };
    for (const FormatCase &c : kScanned)
    {
        ZVStringRef format = MakeString(c.format);
        uint16_t width = 99, maximum = 99, minimum = 99;
        ZVNumberFormatScan(format, width, maximum, minimum);
        EXPECT_EQ(width, c.width) << c.format;
        EXPECT_EQ(maximum, c.maximum) << c.format;
        EXPECT_EQ(minimum, c.minimum) << c.format;
        ZVValueRelease(format);
    }

    static const FormatCase kBuilt[] = {
        {"0.######", 8, 6, 0}, {"000", 3, 0, 0}, {"00.00", 5, 2, 2}, {".0##", 4, 3, 1}, {"0.00", 4, 2, 2},
    };
    for (const FormatCase &c : kBuilt)
    {
        ZVStringRef text;
        ASSERT_TRUE(ZVNumberFormatBuild(c.width, c.maximum, c.minimum, text));
        EXPECT_STREQ(ZVStringGetNativeCString(text), c.format);
        ZVValueRelease(text);
    }
}

TEST_F(NumberFormatTest, RealsUnderFormats)
{
    struct Case { double x; uint16_t width, maximum, minimum; const char *expected; };
    static const Case kCases[] = {
        // The default '0.######'.
        {3, 8, 6, 0, "3"},
        {0.5, 8, 6, 0, "0.5"},
        {1.0 / 3, 8, 6, 0, "0.333333"},
        {2.5e-7, 8, 6, 0, "0"},
        {-1e-20, 8, 6, 0, "0"},
        {-0.0000004, 8, 6, 0, "0"},
        {1e15, 8, 6, 0, "1000000000000000"},
        {-2.220446049250313e-15, 8, 6, 0, "0"},
        {-2.3e-15, 8, 6, 0, "0"},
        {-1.25, 8, 6, 0, "-1.25"},
        // "0.00"
        {1.005, 4, 2, 2, "1.00"},
        {12.345, 4, 2, 2, "12.35"},
        {2.675, 4, 2, 2, "2.67"},
        {-0.001, 4, 2, 2, "0.00"},
        {7, 4, 2, 2, "7.00"},
        // "#.###"
        {3.14159, 5, 3, 0, "3.142"},
        {2, 5, 3, 0, "2"},
        {0.5, 5, 3, 0, "0.5"},
        // "0.###e+0"
        {1234.5678, 8, 3, 0, "1234.568"},
        {-1.5, 8, 3, 0, "-001.5"},
        // "00.00" and "000"
        {3, 5, 2, 2, "03.00"},
        {2.5, 3, 0, 0, "002"},
        {-0.4, 3, 0, 0, "00"}, // "-00" with its sign dropped
    };
    for (const Case &c : kCases)
        EXPECT_EQ(Format(c.x, c.width, c.maximum, c.minimum), c.expected) << c.x << " " << c.width;
}

TEST_F(NumberFormatTest, BufferGrowsBeyondItsFirstSize)
{
    char *buffer = nullptr;
    uint32_t size = 0;
    uint32_t length = ZVRealFormatToBuffer(buffer, size, 1.5, 8, 6, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_GE(size, 384u);
    EXPECT_EQ(length, 3u);
    EXPECT_STREQ(buffer, "1.5");

    // A width of 1000 needs more than the first 384 bytes; the same buffer is reused and grown.
    length = ZVRealFormatToBuffer(buffer, size, 1.5, 1000, 2, 0);
    EXPECT_EQ(length, 999u);
    EXPECT_GE(size, 1001u);
    EXPECT_EQ(strlen(buffer), 999u);
    EXPECT_EQ(std::string(buffer + 996), "1.5");

    // The largest precision fits too.
    length = ZVRealFormatToBuffer(buffer, size, 1.0 / 3, 8, 65535, 65535);
    EXPECT_EQ(length, 65537u);
    EXPECT_EQ(strlen(buffer), 65537u);
    ZVMemoryDeallocate(buffer);
}

TEST_F(NumberFormatTest, StringReadings)
{
    struct Case { const char *text; bool integer; int32_t as_integer; bool scan; int32_t as_scan; };
    static const Case kIntegers[] = {
        {"12", true, 12, true, 12},
        {" 12 ", true, 12, true, 12},
        {"0x1F", true, 31, true, 31},
        {"1,000", false, 0, false, 0},
        {"", false, 0, false, 0},
        {"12 abc", false, 0, true, 12},
        {"2.0", true, 2, true, 2},
        {"2.5", false, 0, false, 0},
        {"1e3", false, 0, false, 0},
        {"-7", true, -7, true, -7},
        {"true", false, 0, false, 0},
    };
    for (const Case &c : kIntegers)
    {
        ZVStringRef text = MakeString(c.text);
        int32_t n = -99;
        EXPECT_EQ(ZVStringToInteger(text, n), c.integer) << c.text;
        if (c.integer)
            EXPECT_EQ(n, c.as_integer) << c.text;
        EXPECT_EQ(ZVStringScanInteger(text, n), c.scan) << c.text;
        if (c.scan)
            EXPECT_EQ(n, c.as_scan) << c.text;
        ZVValueRelease(text);
    }

    // The text ends at its first NUL.
    ZVStringRef with_nul;
    ASSERT_TRUE(ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>("12\0abc"), 6, with_nul));
    int32_t n = 0;
    EXPECT_TRUE(ZVStringToInteger(with_nul, n));
    EXPECT_EQ(n, 12);
    ZVValueRelease(with_nul);

    struct Int16Case { const char *text; bool read; int16_t value; };
    for (Int16Case c : {Int16Case{"2.5", true, 3}, Int16Case{"70000", true, 4464}, Int16Case{"-2.5", true, -3},
                        Int16Case{"1 2", false, 0}})
    {
        ZVStringRef text = MakeString(c.text);
        int16_t v = 0;
        EXPECT_EQ(ZVStringToInt16(text, v), c.read) << c.text;
        if (c.read)
            EXPECT_EQ(v, c.value) << c.text;
        ZVValueRelease(text);
    }

    struct BoolCase { const char *text; bool read; bool value; };
    for (BoolCase c : {BoolCase{"true", true, true}, BoolCase{"TRUE", true, true}, BoolCase{"False", true, false},
                       BoolCase{"yes", false, false}, BoolCase{" true", false, false}, BoolCase{"", false, false}})
    {
        ZVStringRef text = MakeString(c.text);
        bool v = !c.value;
        EXPECT_EQ(ZVStringToBoolean(text, v), c.read) << c.text;
        if (c.read)
            EXPECT_EQ(v, c.value) << c.text;
        ZVValueRelease(text);
    }

    struct DoubleCase { const char *text; bool read; double value; };
    for (DoubleCase c : {DoubleCase{"", true, 0}, DoubleCase{" 1", true, 1}, DoubleCase{"1 ", false, 0},
                         DoubleCase{"1e3", true, 1000}, DoubleCase{"x", false, 0}})
    {
        ZVStringRef text = MakeString(c.text);
        double v = -99;
        EXPECT_EQ(ZVStringToDouble(text, v), c.read) << c.text;
        if (c.read)
            EXPECT_EQ(v, c.value) << c.text;
        ZVValueRelease(text);
    }

    struct LongCase { const char *text; bool read; int32_t value; };
    for (LongCase c : {LongCase{"12", true, 12}, LongCase{"-5", true, -5}, LongCase{"0x1F", false, 0},
                       LongCase{"99999999999", false, 0}, LongCase{"2147483647", true, 2147483647},
                       LongCase{"12 ", false, 0}})
    {
        ZVStringRef text = MakeString(c.text);
        int32_t v = 0;
        EXPECT_EQ(ZVCStringToInteger(text, v), c.read) << c.text;
        if (c.read)
            EXPECT_EQ(v, c.value) << c.text;
        ZVValueRelease(text);
    }

    ZVStringRef point = MakeString(" 10 , 20.6 ");
    int16_t x = 0, y = 0;
    EXPECT_TRUE(ZVStringToPoint(point, x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 21);
    ZVValueRelease(point);
    ZVStringRef rect = MakeString("1,2,3,4");
    int16_t l, t, r, b;
    EXPECT_TRUE(ZVStringToRectangle(rect, l, t, r, b));
    EXPECT_EQ(l + t + r + b, 10);
    ZVValueRelease(rect);

    // Octal digits only under convertOctals.
    ZVStringRef octal = MakeString("010");
    double d = 0;
    EXPECT_TRUE(ZVStringToReal(octal, d, true));
    EXPECT_EQ(d, 8);
    EXPECT_TRUE(ZVStringToReal(octal, d, false));
    EXPECT_EQ(d, 10);
    ZVValueRelease(octal);
}

} // namespace
