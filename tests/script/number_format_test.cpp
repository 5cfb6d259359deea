// Number formats: reading and building format texts, formatting reals under them (expected
// texts checked against Python's correctly rounded "%0*.*f"), and the readings of string values
// as integers, points, rectangles, booleans and doubles.

#include "script/number_format.h"

#include "foundation/foundation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Checks number formats given as a width, a maximum and a minimum count of fraction digits, and
// the readers that turn string values into numbers. The foundation runs for the length of each
// test, so strings and buffers must be released before TearDown. Expected results come from three
// places: tables written out by hand, a Python program run by one test, and the general formatter
// itself, against which the faster buffer form is compared. Format is the shared path from a real
// to text; the buffer tests call the formatters directly.
class NumberFormatTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }

    // Returns a reference that the caller must release. The length comes from strlen, so text with
    // a NUL inside cannot be made here. EXPECT is used because ASSERT needs a function that
    // returns void; a failed creation therefore still returns to the caller.
    static ZVStringRef MakeString(const char *text)
    {
        ZVStringRef string = nullptr;
        EXPECT_TRUE(ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(text), uint32_t(strlen(text)), string));
        return string;
    }

    // Copies the characters into a std::string before the release, since the native pointer
    // belongs to the string value. A refused format gives "<failed>", which no expected text
    // equals, so it shows up as an ordinary mismatch.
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

// The text is the input when a format is scanned and the expected output when one is built.
struct FormatCase
{
    const char *format;
    uint16_t width, maximum, minimum;
};

TEST_F(NumberFormatTest, FormatTextsReadAndBuild)
{
    // The width is the length of the whole text, so "0.###e+0" gives 8, though "0." gives 1
    // because a point with no digits after it is not counted. The minimum counts the zeros right
    // after the point and stops at the first '#': "0.00#0" has minimum 2 and maximum 3, its last
    // zero adding to neither. Empty text gives three zeros.
    static const FormatCase kScanned[] = {
        {"0.######", 8, 6, 0}, {"00.00", 5, 2, 2}, {"#.##", 4, 2, 0}, {"0.00#0", 6, 3, 2}, {"000", 3, 0, 0},
        {"0.", 1, 0, 0},       {"0.00", 4, 2, 2},  {"#.###", 5, 3, 0}, {"0.###e+0", 8, 3, 0}, {"", 0, 0, 0},
    };
    for (const FormatCase &c : kScanned)
    {
        ZVStringRef format = MakeString(c.format);
        // No case expects 99, so an output that the scan leaves unwritten fails the comparison.
        uint16_t width = 99, maximum = 99, minimum = 99;
        ZVNumberFormatScan(format, width, maximum, minimum);
        EXPECT_EQ(width, c.width) << c.format;
        EXPECT_EQ(maximum, c.maximum) << c.format;
        EXPECT_EQ(minimum, c.minimum) << c.format;
        ZVValueRelease(format);
    }

    // Building gives the width less the point and the maximum to leading zeros: 5 - 1 - 2 = 2 for
    // "00.00", and 4 - 1 - 3 = 0 for ".0##", which starts at its point. With a maximum of 0 there
    // is no point and the whole width is zeros.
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
    // The width covers sign, point and all fraction digits before trimming. So -1.5 under 8, 3, 0
    // is first "-001.500", eight characters, and then loses the two zeros above the minimum. A
    // result whose digits are all zero drops its minus sign. Rounding works on the exact binary
    // value: 2.675 is stored slightly below its decimal form and gives "2.67", while 12.345 is
    // stored slightly above and gives "12.35". An exact half goes to the even digit, so 2.5
    // becomes "002".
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
        // Whole numbers padded to a width that counts the fraction trimmed away
        {1, 10, 6, 0, "001"},
        {-5, 12, 6, 0, "-0005"},
        {-0.0, 10, 6, 0, "00"},
        {123456, 4, 2, 0, "123456"},
        // Whole numbers whose width the digit and the trimmed fraction just fill
        {-0.0, 8, 6, 0, "0"},
        {-7, 8, 6, 0, "-7"},
        {999999999999999, 8, 6, 0, "999999999999999"},
        {-4503599627370497, 8, 6, 0, "-4503599627370497"},
        {42, 1, 0, 0, "42"},
        {-3, 2, 0, 0, "-3"},
        {3, 9, 6, 0, "03"},
        // Digit counts at the edges of each bit length and power of ten
        {7, 8, 6, 0, "7"},
        {8, 8, 6, 0, "8"},
        {9, 8, 6, 0, "9"},
        {10, 8, 6, 0, "10"},
        {1023, 8, 6, 0, "1023"},
        {1024, 8, 6, 0, "1024"},
        {999999999, 8, 6, 0, "999999999"},
        {1000000000, 8, 6, 0, "1000000000"},
        {-4294967295.0, 8, 6, 0, "-4294967295"},
        {4294967296.0, 8, 6, 0, "4294967296"},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(Format(c.x, c.width, c.maximum, c.minimum), c.expected) << c.x << " " << c.width;
}

// Whole numbers, halves and thirds, values near the edges of exact integers, tiny and large
// reals under widths and precisions: the digits must be those of Python's correctly rounded
// "%0*.*f". The minimum equals the maximum, so no zero is trimmed.
TEST_F(NumberFormatTest, DigitsMatchCorrectRounding)
{
    // No negative value here rounds to zero under the formats below. Python would print such a
    // result as "-0" where the formatter drops the sign, so adding one would make the two
    // disagree.
    std::vector<double> values = {0, 1, 7, 10, 99, 123456789, 2.5, 0.125, 0.375, 1.005, 2.675, 1e15, 1e15 + 1,
                                  9007199254740993.0, 1e16 + 2, 9.9e16, 1e17, 1.5e17, 1e22, 123.456e20, 1e-5,
                                  4.9e-324, 2.5e-7, 0.1, 0.7, 1.0 / 3, 2.0 / 3, 1234.5678, 65535.99999995,
                                  -1, -2.5, -123456.789, -1e16, -3.75};
    // Adds 39 values with uneven fractions; for i = 1 it is 919 / 2 + 0.0001 = 459.5001.
    for (uint32_t i = 1; i < 40; i++)
        values.push_back(double(i * 7919 % 1000) / (i % 7 + 1) + double(i) * 1e-4);
    // Pairs of width and precision.
    const uint16_t kFormats[][2] = {{0, 0}, {8, 6}, {4, 2}, {12, 3}, {1, 1}, {0, 17}, {30, 5}, {3, 40}, {100, 2}};
    std::string program = "values = [";
    for (double x : values)
    {
        // The %a form is hexadecimal and exact, so Python reads back the very same double; a
        // decimal text could round to a neighbour and change the last digits.
        char hex[64];
        snprintf(hex, sizeof hex, "float.fromhex('%a'), ", x);
        program += hex;
    }
    // The program loops over formats outside and values inside. The comparison at the end walks
    // its results in that same order.
    program += "]\nfor w, p in [";
    for (const auto &f : kFormats)
        program += "(" + std::to_string(f[0]) + ", " + std::to_string(f[1]) + "), ";
    program += "]:\n    for x in values:\n        print('%0*.*f' % (w, p, x))\n";
    // The process id keeps test processes running at the same time from writing over each other's
    // program.
    std::string path = ::testing::TempDir() + "zv_number_format_judge_" + std::to_string(getpid()) + ".py";
    {
        // The inner block closes the stream, and so flushes the program to disk, before Python is
        // started on it.
        std::ofstream file(path);
        file << program;
    }
    // popen starts a shell, so the pipe opens even when python3 is missing. That case is seen
    // later as a run with no output.
    FILE *pipe = popen(("python3 " + path + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> expected;
    // The longest lines are the 100 characters of the widest format, so each fits in one read and
    // yields one entry.
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr)
        expected.push_back(std::string(line, strcspn(line, "\n")));
    // pclose waits for Python to finish, so the program is not removed while it may still be
    // needed.
    pclose(pipe);
    unlink(path.c_str());
    if (expected.empty())
        GTEST_SKIP() << "python3 is not there to judge";
    // A run that stopped partway has some output, so it is not skipped but fails here, before the
    // index below can pass the end.
    ASSERT_EQ(expected.size(), values.size() * (sizeof kFormats / sizeof kFormats[0]));
    size_t k = 0;
    for (const auto &f : kFormats)
        for (double x : values)
            EXPECT_EQ(Format(x, f[0], f[1], f[1]), expected[k++]) << x << " " << f[0] << " " << f[1];
}

// The text made into a caller's buffer (whole numbers below 2^32 inline, the rest by the quick
// formatter) is the text the general formatter makes, over values at the edges of every digit
// count, of 31, 32 and 53 bits, halves, values just off whole numbers and the zeros of both
// signs, under formats that write whole numbers as their digits and formats that do not.
TEST_F(NumberFormatTest, TextsIntoABufferAreThoseOfTheGeneralFormatter)
{
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1e15, 1e16, 1e17, 9007199254740992.0, 9007199254740993.0,
                                  1.0 / 3, 1e-300, -1e-300, 2.220446049250313e-15, -2.220446049250313e-15};
    // Powers of ten up to 1e17 are exact in a double, so the loop ends on 1e17 itself. Near the
    // top, adding or subtracting 1 rounds back to the same value, which merely repeats a case.
    for (double power = 1; power <= 1e17; power *= 10)
        for (double x : {power - 1, power, power + 1})
            values.insert(values.end(), {x, -x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)});
    for (int bits = 1; bits <= 64; bits++)
    {
        double x = std::ldexp(1.0, bits);
        values.insert(values.end(), {x - 1, x, x + 1, -x, x - 0.5, std::nextafter(x, 0.0)});
    }
    for (double x = -4; x <= 4; x += 0.5)
        values.push_back(x);
    // Multiplying modulo 2^32 scatters whole numbers over the range that is written inline, giving
    // digits with no regular pattern.
    for (uint32_t i = 1; i < 200; i++)
        values.push_back(double(uint64_t(i) * 2654435761u % 4294967296u));
    static const uint16_t kFormats[][3] = {{8, 6, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {7, 6, 0}, {9, 6, 0},
                                           {4, 2, 2}, {5, 3, 0}, {3, 1, 0}, {4, 1, 0}, {3, 0, 0}, {8, 6, 1}};
    for (const auto &f : kFormats)
        for (double x : values)
        {
            char into[kZVNumberTextRoom];
            // The filler makes a missing terminator visible, since the byte after the text would
            // still be 'x'.
            memset(into, 'x', sizeof into);
            uint32_t length = ZVRealFormatInto(into, x, f[0], f[1], f[2]);
            // The cases that must be handled without falling back. The width may reach the maximum
            // plus 2, for one digit, the point and a place more: 8, 6, 0 qualifies and 9, 6, 0
            // does not, as it pads 3 to "03". Negative zero passes x >= 0 and so belongs here too.
            bool inline_form = x >= 0 && x < 4294967296.0 && x == std::trunc(x) && f[2] == 0 &&
                               f[0] <= (f[1] != 0 ? f[1] + 2 : 1);
            // A length of 0 means that the value was declined and nothing is there to compare.
            // This is allowed outside the inline form.
            if (length == 0)
            {
                EXPECT_FALSE(inline_form) << x << " " << f[0] << " " << f[1] << " " << f[2];
                continue;
            }
            // A null buffer of size 0 makes the formatter allocate one, which the test frees at
            // the end of each round.
            char *buffer = nullptr;
            uint32_t size = 0;
            uint32_t general = ZVRealFormatToBuffer(buffer, size, x, f[0], f[1], f[2]);
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(std::string(into, length), std::string(buffer, general))
                << x << " " << f[0] << " " << f[1] << " " << f[2];
            EXPECT_EQ(into[length], '\0') << x;
            ZVMemoryDeallocate(buffer);
        }
}

TEST_F(NumberFormatTest, BufferGrowsBeyondItsFirstSize)
{
    char *buffer = nullptr;
    uint32_t size = 0;
    // Starting from null, the call must allocate and report the capacity through size, while the
    // returned length leaves out the terminator.
    uint32_t length = ZVRealFormatToBuffer(buffer, size, 1.5, 8, 6, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_GE(size, 384u);
    EXPECT_EQ(length, 3u);
    EXPECT_STREQ(buffer, "1.5");

    // A width of 1000 needs more than the first 384 bytes; the same buffer is reused and grown.
    length = ZVRealFormatToBuffer(buffer, size, 1.5, 1000, 2, 0);
    // The padded text is 1000 characters ending in "1.50". Trimming one zero leaves 999, but the
    // room had to hold all 1000 and the terminator, hence at least 1001.
    EXPECT_EQ(length, 999u);
    EXPECT_GE(size, 1001u);
    EXPECT_EQ(strlen(buffer), 999u);
    EXPECT_EQ(std::string(buffer + 996), "1.5");

    // The largest precision fits too.
    length = ZVRealFormatToBuffer(buffer, size, 1.0 / 3, 8, 65535, 65535);
    // 65535 fraction digits after "0." make 65537 characters. The exact expansion of the double is
    // far shorter, so the rest are zeros, which the equal minimum keeps from being trimmed.
    EXPECT_EQ(length, 65537u);
    EXPECT_EQ(strlen(buffer), 65537u);
    ZVMemoryDeallocate(buffer);
}

TEST_F(NumberFormatTest, StringReadings)
{
    // Each text is read twice: as an integer taking up the whole text, and by a scan that may stop
    // after the number. They part on "12 abc", which the scan alone accepts as 12. A fraction is
    // accepted when it is zero, so "2.0" reads as 2 and "2.5" is refused.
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
    // Made directly with a length of 6 because MakeString would stop at the NUL.
    ASSERT_TRUE(ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>("12\0abc"), 6, with_nul));
    int32_t n = 0;
    EXPECT_TRUE(ZVStringToInteger(with_nul, n));
    EXPECT_EQ(n, 12);
    ZVValueRelease(with_nul);

    // This reading rounds halves away from zero, 2.5 to 3 and -2.5 to -3, and wraps what does not
    // fit: 70000 - 65536 = 4464.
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

    // Case is ignored but surrounding space is not.
    struct BoolCase { const char *text; bool read; bool value; };
    for (BoolCase c : {BoolCase{"true", true, true}, BoolCase{"TRUE", true, true}, BoolCase{"False", true, false},
                       BoolCase{"yes", false, false}, BoolCase{" true", false, false}, BoolCase{"", false, false}})
    {
        ZVStringRef text = MakeString(c.text);
        // Starts as the opposite of the expected value, so a reading that succeeds without writing
        // fails.
        bool v = !c.value;
        EXPECT_EQ(ZVStringToBoolean(text, v), c.read) << c.text;
        if (c.read)
            EXPECT_EQ(v, c.value) << c.text;
        ZVValueRelease(text);
    }

    // Empty text reads as 0, and space is accepted before the number but not after it.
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

    // Stricter than the integer reading above: hexadecimal and trailing space are refused, and a
    // value beyond 32 bits is a failure, not a wrapped number.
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

    // Spaces around both parts are skipped, and 20.6 is rounded to 21, not cut to 20.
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
