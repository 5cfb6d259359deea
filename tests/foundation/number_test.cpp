// Number values, the number parser and printer, the native character tables and the UTF-8
// converter. Reals are judged against Python's float() and the C library's strtod, the tables
// against glibc's CP1252 converter and ICU's case mapping and normalisation.
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <locale.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "value_fixture.h"

namespace {

// Checks number parsing, rounding, comparison and printing through the library fixture, then the
// native character tables, text primitives, hash and UTF-8 converter in plain tests that go
// without it. Parsing tests turn each library number into a plain record and release it at once,
// so table rows compare values and hold no references. Expected results come from fixed tables or
// from a reference such as strtod, fmod, iconv or ICU that is run on the same input. Reals are
// mostly compared bit by bit, so the sign of zero and the last digit count.
class NumberTest : public ValueLibraryTest {};

enum Kind { kFail, kInteger, kReal };

// Only the field that kind selects carries a result. The other holds a filler, and for kFail both
// do.
struct Parsed
{
    Kind kind;
    int32_t integer;
    double real;
};

// Takes over the caller's reference: a parsed number is read and released here, so n must not be
// used afterwards. When ok is false, n is neither read nor released, whatever the parser left in
// it.
static Parsed FromNumber(bool ok, ZVNumberRef n)
{
    if (!ok)
        return {kFail, 0, 0};
    // The value is copied out before the release below, which may drop the last reference to the
    // record.
    Parsed p = ZVNumberIsInteger(n) ? Parsed{kInteger, n->integer, 0} : Parsed{kReal, 0, n->real};
    ZVValueRelease(n);
    return p;
}

// The native path: a native string parsed whole.
static Parsed ParseNative(const std::string &text)
{
    ZVStringRef s;
    // A string that could not be made also counts as kFail. The fillers of -1 tell it apart from a
    // refused number, which has zeros.
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(text.data()), uint32_t(text.size()), s))
        return {kFail, -1, -1};
    ZVNumberRef n = nullptr;
    bool ok = ZVNumberParseString(s, n);
    // The text goes before the number is read, so the number may not depend on the string it was
    // parsed from.
    ZVValueRelease(s);
    return FromNumber(ok, n);
}

// The UTF-16 path.
static Parsed ParseUnits(const std::u16string &text)
{
    ZVNumberRef n = nullptr;
    bool ok = ZVNumberParse(reinterpret_cast<const unichar_t *>(text.data()), uint32_t(text.size()), n);
    return FromNumber(ok, n);
}

// Turns each char into one UTF-16 unit with no decoding, so ASCII text keeps its meaning.
static std::u16string Widen(const std::string &text) { return std::u16string(text.begin(), text.end()); }

// Compares representations, not values: 0.0 and -0.0 differ here although == finds them equal, and
// a NaN matches a NaN with the same bits.
static bool SameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

struct ParseCase
{
    const char *text;
    Kind kind;
    int32_t integer;
    double real;
};

// Both parser paths must give these results. Decimal text that fits 32 signed bits is an integer,
// so 2147483647 stays one while 2147483648 becomes a real. Hexadecimal text stops at the first
// character that is no digit (0x1G gives 1) and gives -1 for both 0xFFFFFFFF and 0x100000000.
// White space may lead but not trail, and the empty text is 0 while blanks alone are refused. "-0"
// is the integer 0, so its sign is lost.
static const ParseCase kParseCases[] = {
    {"", kInteger, 0, 0},
    {"   ", kFail, 0, 0},
    {" 12", kInteger, 12, 0},
    {"\t\n12", kInteger, 12, 0},
    {"12 ", kFail, 0, 0},
    {"1 2", kFail, 0, 0},
    {"00012", kInteger, 12, 0},
    {"-5", kInteger, -5, 0},
    {"+7", kInteger, 7, 0},
    {"-0", kInteger, 0, 0},
    {"2147483647", kInteger, 2147483647, 0},
    {"2147483648", kReal, 0, 2147483648.0},
    {"4294967295", kReal, 0, 4294967295.0},
    {"-2147483648", kInteger, INT32_MIN, 0},
    {"-2147483649", kReal, 0, -2147483649.0},
    {"-4294967295", kReal, 0, -4294967295.0},
    {"18446744073709551617", kReal, 0, 18446744073709551617.0},
    {"0x1F", kInteger, 31, 0},
    {"0X10", kInteger, 16, 0},
    {"0xFFFFFFFF", kInteger, -1, 0},
    {"0x100000000", kInteger, -1, 0},
    {"0x1G", kInteger, 1, 0},
    {"0x 1f", kInteger, 31, 0},
    {"0x-1", kInteger, -1, 0},
    {"0xZ", kInteger, 0, 0},
    {"0x1p3", kInteger, 1, 0},
    {"1e3", kReal, 0, 1000.0},
    {".5", kReal, 0, 0.5},
    {"5.", kReal, 0, 5.0},
    {"-.25e+2", kReal, 0, -25.0},
    {"1.5", kReal, 0, 1.5},
    {"1e999", kReal, 0, HUGE_VAL},
    {"1,5", kFail, 0, 0},
    {"1e", kFail, 0, 0},
    {"1e+", kFail, 0, 0},
    {"e5", kFail, 0, 0},
    {".", kFail, 0, 0},
    {"+", kFail, 0, 0},
    {"-", kFail, 0, 0},
    {"--1", kFail, 0, 0},
    {"+-1", kFail, 0, 0},
    {"inf", kFail, 0, 0},
    {"-inf", kFail, 0, 0},
    {"infinity", kFail, 0, 0},
    {"nan", kFail, 0, 0},
    {"NaN", kFail, 0, 0},
    {"1p3", kFail, 0, 0},
    {"\xA0" "1", kFail, 0, 0}, // no-break space is not white space
};

static void ExpectParsed(const Parsed &p, const ParseCase &c, const char *path)
{
    EXPECT_EQ(p.kind, c.kind) << path << " \"" << c.text << "\"";
    // With the wrong kind the value holds a filler, and comparing it would only add a second,
    // misleading failure.
    if (p.kind != c.kind)
        return;
    if (c.kind == kInteger)
        EXPECT_EQ(p.integer, c.integer) << path << " \"" << c.text << "\"";
    if (c.kind == kReal)
        EXPECT_TRUE(SameBits(p.real, c.real)) << path << " \"" << c.text << "\" gave " << p.real;
}

TEST_F(NumberTest, ParseForms)
{
    // The texts pass through C strings, so a row cannot hold a NUL. Texts with one are tested
    // below with explicit lengths.
    for (const ParseCase &c : kParseCases)
    {
        ExpectParsed(ParseNative(c.text), c, "native");
        ExpectParsed(ParseUnits(Widen(c.text)), c, "utf-16");
    }
    // "0x" alone: a hexadecimal 0 from UTF-16 text, no number from native text.
    EXPECT_EQ(ParseNative("0x").kind, kFail);
    Parsed units = ParseUnits(u"0x");
    EXPECT_EQ(units.kind, kInteger);
    EXPECT_EQ(units.integer, 0);
    // A character without a native form spoils a number, except after hexadecimal digits.
    EXPECT_EQ(ParseUnits(u"12\u4E00").kind, kFail);
    EXPECT_EQ(ParseUnits(u"0x1F\u4E00").integer, 31);
    // A NUL inside the text does not end it.
    EXPECT_EQ(ParseUnits(std::u16string(u"1\0" "2", 3)).kind, kFail);
    // The length of 3 keeps the NUL and the 2; without it the string would end after "1" and parse
    // as 1. The literal is split so that the 2 is not read as part of the octal escape.
    EXPECT_EQ(ParseNative(std::string("1\0" "2", 3)).kind, kFail);
}

TEST_F(NumberTest, ParseRangeOfAString)
{
    ZVStringRef native, wide;
    ASSERT_TRUE(ZVStringCreateWithCString("ab-17.5cd", native));
    // The ideographs at both ends have no native form, so the string must be stored as UTF-16, and
    // the range 1 to 4 between them holds "0x1f".
    static const unichar_t kWide[] = {0x4E00, '0', 'x', '1', 'f', 0x4E01};
    ASSERT_TRUE(ZVStringCreateWithChars(kWide, 6, wide));
    ASSERT_FALSE(ZVStringIsNative(wide));

    ZVNumberRef n;
    // Offset 2 and length 5 select "-17.5". The shorter range below stops before the point and
    // gives the integer -17.
    ASSERT_TRUE(ZVNumberParseRange(native, 2, 5, n));
    EXPECT_TRUE(SameBits(ZVNumberGetDouble(n), -17.5));
    ZVValueRelease(n);
    ASSERT_TRUE(ZVNumberParseRange(native, 2, 3, n));
    EXPECT_EQ(n->integer, -17);
    ZVValueRelease(n);
    ASSERT_TRUE(ZVNumberParseRange(native, 100, 5, n)); // clamped to the empty end
    EXPECT_EQ(n->integer, 0);
    ZVValueRelease(n);
    ASSERT_TRUE(ZVNumberParseRange(wide, 1, 4, n));
    EXPECT_EQ(n->integer, 31);
    ZVValueRelease(n);
    ASSERT_TRUE(ZVNumberParseRange(wide, 1, UINT32_MAX, n)); // what follows the hexadecimal digits is ignored
    EXPECT_EQ(n->integer, 31);
    ZVValueRelease(n);
    // This range starts on U+4E00, which cannot begin a number, so the "0x" behind it is never
    // reached.
    EXPECT_FALSE(ZVNumberParseRange(wide, 0, 3, n));
    ZVValueRelease(native);
    ZVValueRelease(wide);
}

// Bit patterns of Python's float() for each text.
struct RealCase
{
    const char *text;
    // The expected double as raw IEEE 754 bits, so that the reference does not depend on how a
    // compiler reads a decimal literal.
    uint64_t bits;
};

// Covers the edges of the format. 1e309 overflows to infinity, 4.9e-324 gives the smallest
// subnormal, and 2e-324 is less than half of that and becomes zero. "-0.0" keeps its sign because
// the point makes it a real, and -2147483649 is a real because it lies one below the 32-bit range.
static const RealCase kPythonReals[] = {
    {"1.5", 0x3ff8000000000000},
    {"1E-3", 0x3f50624dd2f1a9fc},
    {"-0.0", 0x8000000000000000},
    {"+2.5", 0x4004000000000000},
    {"1e308", 0x7fe1ccf385ebc8a0},
    {"1e309", 0x7ff0000000000000},
    {"-1e400", 0xfff0000000000000},
    {"4.9e-324", 0x0000000000000001},
    {"2e-324", 0x0000000000000000},
    {"0.1", 0x3fb999999999999a},
    {"123456789012345678901234567890", 0x45f8ee90ff6c373e},
    {"-2147483649", 0xc1e0000000200000},
    {"  7.25", 0x401d000000000000},
    {"1.7976931348623157e308", 0x7fefffffffffffff},
    {"2.2250738585072011e-308", 0x000fffffffffffff},
    {"3.14159265358979323846264338327950288", 0x400921fb54442d18},
};

TEST_F(NumberTest, RealsMatchPython)
{
    for (const RealCase &c : kPythonReals)
    {
        double expected;
        // Copying the bytes reads the bits as a double without the aliasing violation a pointer
        // cast would be.
        memcpy(&expected, &c.bits, sizeof expected);
        Parsed p = ParseNative(c.text);
        ASSERT_EQ(p.kind, kReal) << c.text;
        EXPECT_TRUE(SameBits(p.real, expected)) << c.text << " gave " << p.real;
    }
    // A long text needs a conversion buffer of its own.
    std::string long_text = "0." + std::string(200, '0') + "1e201";
    // The 1 stands at the 201st decimal place and e201 scales it back to exactly 1. A conversion
    // that cut the 207 characters short would lose the digit or the exponent and give another
    // value.
    Parsed p = ParseNative(long_text);
    ASSERT_EQ(p.kind, kReal);
    EXPECT_EQ(p.real, 1.0);
}

// Random texts over the characters of decimal numbers: the parser accepts exactly the texts the
// C library's strtod reads whole, with the same value.
TEST_F(NumberTest, AgreesWithStrtodOnDecimalTexts)
{
    // The reference reading gets its own C locale, so the decimal separator of the process cannot
    // change what strtod_l accepts.
    locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    ASSERT_NE(c_locale, locale_t(0));
    // The fixed seed makes the same 20000 texts on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    // The letters of "0x", "inf" and "nan" are left out on purpose: strtod reads those forms and
    // the parser treats them differently. For instance, strtod takes "inf", which the parser
    // refuses.
    static const char kAlphabet[] = "0123456789.eE+- ";
    for (int round = 0; round < 20000; round++)
    {
        std::string text;
        size_t length = random() % 9;
        for (size_t i = 0; i < length; i++)
            text += kAlphabet[random() % (sizeof(kAlphabet) - 1)];
        char *end;
        double expected = strtod_l(text.c_str(), &end, c_locale);
        // For the empty text strtod converts nothing and leaves end at the start, which is also
        // the end of the text. It therefore counts as read whole with the value 0, as the parser
        // has it. For blanks alone end also stays at the start, but that is not the end, so both
        // sides refuse.
        bool whole = end == text.c_str() + text.size();
        Parsed p = ParseNative(text);
        ASSERT_EQ(p.kind != kFail, whole) << "\"" << text << "\"";
        if (whole)
        {
            double got = p.kind == kInteger ? double(p.integer) : p.real;
            // Zeros are matched by value, because "-0" is the integer 0 to the parser and -0.0 to
            // strtod.
            ASSERT_TRUE(SameBits(got, expected) || (got == 0 && expected == 0)) << "\"" << text << "\"";
        }
    }
    freelocale(c_locale);
}

// Makes a locale whose decimal separator is a comma, compiled into a temporary folder of this
// process when the system has none; answers the folder to remove afterwards ("" when none).
static bool UseCommaLocale(std::string &folder)
{
    // Locales the system already has are tried first. With one of them folder stays empty, and the
    // caller has nothing to remove.
    static const char *kNames[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
    for (const char *name : kNames)
        if (setlocale(LC_NUMERIC, name) != nullptr)
            return true;
    // The process id keeps test processes that run at the same time from writing to the same
    // folder.
    folder = std::string(testing::TempDir()) + "zv_locales_" + std::to_string(getpid());
    std::string command = "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" + folder +
                          "/de_DE.UTF-8' >/dev/null 2>&1";
    // folder stays set on this path, because mkdir may have succeeded before localedef failed and
    // the caller still has to clean up.
    if (system(command.c_str()) != 0)
        return false;
    // The C library looks for compiled locales in LOCPATH, so it must be set before the setlocale
    // call that needs the new one.
    setenv("LOCPATH", folder.c_str(), 1);
    return setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST_F(NumberTest, ParsingAndPrintingIgnoreTheProcessLocale)
{
    std::string folder;
    bool usable = UseCommaLocale(folder);
    // Shared by the skip and the normal path. The check for an empty name matters, since a system
    // locale leaves no folder behind.
    auto remove_folder = [&folder] {
        if (!folder.empty())
            (void)system(("rm -rf '" + folder + "'").c_str());
    };
    if (!usable)
    {
        remove_folder();
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    }
    char probe[16];
    // snprintf follows LC_NUMERIC, so "1,5" proves that the comma is in force. Without this proof
    // the test could pass under an ordinary locale and show nothing.
    snprintf(probe, sizeof probe, "%.1f", 1.5);
    bool comma = strcmp(probe, "1,5") == 0;
    Parsed dot = ParseNative("1.5");
    Parsed with_comma = ParseNative("1,5");
    ZVNumberRef n;
    ZVStringRef description = nullptr;
    bool made = ZVNumberCreateWithReal(1.5, n) && ZVNumberCopyDescription(n, description);
    char *text = nullptr;
    bool converted = made && ZVStringConvertToCString(description, text);
    std::string printed = converted ? text : "";
    // Everything that ran under the comma locale is finished, and the process is put back before
    // the first assertion. A failing ASSERT returns at once and would otherwise leave the locale
    // and the folder to the tests that follow.
    setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    remove_folder();

    ASSERT_TRUE(comma) << "the locale did not take effect";
    EXPECT_EQ(dot.kind, kReal);
    EXPECT_EQ(dot.real, 1.5);
    EXPECT_EQ(with_comma.kind, kFail);
    EXPECT_EQ(printed, "1.500000");
    ZVMemoryDeallocate(text);
    ZVValueRelease(description);
    ZVValueRelease(n);
}

TEST_F(NumberTest, CreationRoundingAndComparison)
{
    ZVNumberRef n;
    // 2^31 is one more than a signed 32-bit integer holds, so it is stored as a real. 2^31 - 1
    // below still becomes an integer.
    ASSERT_TRUE(ZVNumberCreateWithUnsignedInteger(0x80000000u, n));
    EXPECT_TRUE(ZVNumberIsReal(n));
    EXPECT_EQ(ZVNumberGetDouble(n), 2147483648.0);
    ZVValueRelease(n);
    ASSERT_TRUE(ZVNumberCreateWithUnsignedInteger(0x7FFFFFFFu, n));
    EXPECT_TRUE(ZVNumberIsInteger(n));
    EXPECT_EQ(n->integer, INT32_MAX);
    ZVValueRelease(n);

    struct RoundCase { double x; int32_t rounded; uint32_t unsigned_rounded; };
    // Halves round away from zero, so -2.5 gives -3. The signed result is then clamped to the
    // 32-bit range. The unsigned one wraps modulo 2^32 instead: 4294967297.4 rounds to 4294967297
    // and leaves 1. It is 0 for negative values and for infinity, and NaN gives 0 in both.
    static const RoundCase kRounding[] = {
        {2.5, 3, 3}, {-2.5, -3, 0}, {-0.4, 0, 0}, {0.49, 0, 0}, {4294967296.0, INT32_MAX, 0},
        {4294967297.4, INT32_MAX, 1}, {-1e300, INT32_MIN, 0}, {NAN, 0, 0}, {HUGE_VAL, INT32_MAX, 0},
        {1e20, INT32_MAX, 1661992960u}, // 10^20 mod 2^32, from Python
    };
    for (const RoundCase &c : kRounding)
    {
        ASSERT_TRUE(ZVNumberCreateWithReal(c.x, n));
        EXPECT_EQ(ZVNumberGetRoundedInteger(n), c.rounded) << c.x;
        EXPECT_EQ(ZVNumberGetUnsignedRounded(n), c.unsigned_rounded) << c.x;
        ZVValueRelease(n);
    }
    ASSERT_TRUE(ZVNumberCreateWithInteger(-7, n));
    EXPECT_EQ(ZVNumberGetUnsignedRounded(n), 0u);
    EXPECT_EQ(ZVNumberGetRoundedInteger(n), -7);
    ZVValueRelease(n);

    ZVNumberRef five, five_real, six, nan;
    ASSERT_TRUE(ZVNumberCreateWithInteger(5, five));
    ASSERT_TRUE(ZVNumberCreateWithReal(5.0, five_real));
    ASSERT_TRUE(ZVNumberCreateWithReal(6.0, six));
    ASSERT_TRUE(ZVNumberCreateWithReal(NAN, nan));
    EXPECT_EQ(ZVNumberCompare(five, five_real), 0);
    EXPECT_LT(ZVNumberCompare(five, six), 0);
    EXPECT_GT(ZVNumberCompare(six, five), 0);
    // A NaN compares as 0 with any ordered number here, so a result of 0 alone does not prove that
    // two numbers are equal.
    EXPECT_EQ(ZVNumberCompare(nan, six), 0);
    // The integer 5 and the real 5.0 compare equal, so they must hash alike, or a hashed lookup
    // would depend on how the number was stored.
    EXPECT_EQ(ZVValueHash(five), ZVValueHash(five_real));
    ZVValueRelease(five);
    ZVValueRelease(five_real);
    ZVValueRelease(six);
    ZVValueRelease(nan);
}

// The remainder of a whole double by a modulus up to 2^32 is the C library's fmod's, exactly,
// around every power of two where the cast or the significand's shift changes, up to the
// largest double (the last values also as Python's integers give them).
TEST(WholeRemainder, IsTheCLibrarysFmod)
{
    std::vector<double> wholes = {0, 1, 4294967295.0, 4294967296.0, 4294967297.0, 1e20, 1e300, DBL_MAX};
    // Goes through each exponent from 31 to 70, where the 32-, 53- and 64-bit limits lie, then in
    // steps of 13. The last step reaches 1019, and DBL_MAX in the list above covers the top.
    for (int e = 31; e <= 1023; e += (e < 70 ? 1 : 13))
        for (double d : {-2.0, -1.0, 0.0, 1.0, 2.0})
        {
            // near is the adjacent double, below the power for a negative d and above it
            // otherwise.
            double x = std::ldexp(1.0, e), near = std::nextafter(x, d < 0 ? 0.0 : HUGE_VAL);
            // An offset of 1 takes the adjacent double and an offset of 2 moves two units of
            // 2^(e-52). At low exponents these have fractions, which trunc drops because the
            // function takes whole values: just below 2^31 comes 2147483647.
            wholes.push_back(d == 0 ? x : std::trunc(d == -1 || d == 1 ? near : x + d * std::ldexp(1.0, e - 52)));
        }
    std::mt19937_64 random(7);
    // The shift leaves 53 random bits, which a double holds exactly. Scaling by at most 2^970
    // keeps the value below 2^1023, so it stays finite and whole.
    for (int i = 0; i < 500; i++)
        wholes.push_back(std::trunc(std::ldexp(double(random() >> 11), int(random() % 971))));
    // The modulus is 64 bits wide because 2^32 itself is allowed. A remainder is smaller than its
    // modulus, so it still fits 32 bits.
    for (uint64_t modulus : {uint64_t(1) << 32, uint64_t(4294967295u), uint64_t(1), uint64_t(3), uint64_t(10),
                             uint64_t(65536), uint64_t(1000003)})
        for (double whole : wholes)
            ASSERT_EQ(ZVWholeRemainder(whole, modulus), uint32_t(std::fmod(whole, double(modulus))))
                << whole << " by " << modulus;
    EXPECT_EQ(ZVWholeRemainder(DBL_MAX, uint64_t(1) << 32), 0u);
    // 2^32 leaves 1 by this modulus, so powers of two reduce by their exponent modulo 32. DBL_MAX
    // is 2^1024 - 2^971, which becomes 1 - 2^11 = -2047, or 4294965248 once the modulus is added.
    EXPECT_EQ(ZVWholeRemainder(DBL_MAX, 4294967295u), 4294965248u);
    // The value is 2^64 + 4096. 2^64 leaves 1 by this modulus, which makes 4097.
    EXPECT_EQ(ZVWholeRemainder(18446744073709555712.0, 4294967295u), 4097u);
    EXPECT_EQ(ZVWholeRemainder(1e300, 1000003u), 177074u);
}

// Rounding half away from zero to an integer is the C library's llround's, halves, the doubles
// just below a half, the edges of the 64-bit range, NaN and the infinities included.
TEST(RoundHalfAway, IsTheCLibrarysLlround)
{
    // Several values defeat the shortcut of adding a half and truncating. 0.49999999999999994 +
    // 0.5 is rounded to 1.0 in double arithmetic, although the right answer is 0, and 2^52 + 1
    // would move to the next even number.
    std::vector<double> values = {0.5, -0.5, 1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                                  4503599627370497.0, 4503599627370495.5, -4503599627370495.5, 9.2e18, -9.2e18,
                                  9223372036854774784.0, -9223372036854775808.0, 1e-300, -0.0, 0.0};
    std::mt19937_64 random(11);
    for (int i = 0; i < 2000; i++)
        values.push_back(std::ldexp(double(int64_t(random()) >> 11), int(random() % 80) - 60));
    for (double x : values)
        ASSERT_EQ(ZVRoundHalfAwayToInteger(x), std::llround(x)) << x;
    // The first two are the nearest doubles outside the range, 2^63 and -(2^63 + 2048). The answer
    // for them, INT64_MIN, is also the true result for -2^63, so a caller cannot tell the two
    // apart by the result alone.
    for (double x : {9223372036854775808.0, -9223372036854777856.0, 1e300, double(NAN), double(HUGE_VAL),
                     -double(HUGE_VAL)})
        EXPECT_EQ(ZVRoundHalfAwayToInteger(x), INT64_MIN) << x;
}

TEST_F(NumberTest, DescriptionsMatchPrintf)
{
    // Negative zero and -1e-9 both print as "-0.000000": the sign has to survive even when no
    // digit does.
    static const double kReals[] = {0.0, -0.0, 1.5, -2.25, 1e300, 123456.0000005, 1.0 / 3, 5e-7, -1e-9};
    for (double x : kReals)
    {
        ZVNumberRef n;
        ZVStringRef d;
        ASSERT_TRUE(ZVNumberCreateWithReal(x, n));
        ASSERT_TRUE(ZVNumberCopyDescription(n, d));
        // 1e300 prints 301 digits, a point and six decimals, 308 characters in all, so the buffer
        // has room to spare.
        char expected[400];
        snprintf(expected, sizeof expected, "%lf", x);
        char *text;
        ASSERT_TRUE(ZVStringConvertToCString(d, text));
        EXPECT_STREQ(text, expected);
        ZVMemoryDeallocate(text);
        ZVValueRelease(d);
        ZVValueRelease(n);
    }
    // INT32_MIN is the risky one: its magnitude does not fit an int32_t, so a printer that negates
    // first would overflow.
    for (int32_t i : {0, -1, INT32_MIN, INT32_MAX})
    {
        ZVNumberRef n;
        ZVStringRef d;
        ASSERT_TRUE(ZVNumberCreateWithInteger(i, n));
        ASSERT_TRUE(ZVNumberCopyDescription(n, d));
        char *text;
        ASSERT_TRUE(ZVStringConvertToCString(d, text));
        EXPECT_EQ(std::string(text), std::to_string(i));
        ZVMemoryDeallocate(text);
        ZVValueRelease(d);
        ZVValueRelease(n);
    }
}

// ---- Native characters ------------------------------------------------------------------

static const char_t kUndefinedBytes[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

// Marks the bytes for which the system converter is not asked and the code point equal to the byte
// is expected.
static bool IsUndefined(int b) { return memchr(kUndefinedBytes, b, sizeof kUndefinedBytes) != nullptr; }

TEST(NativeChars, TablesMatchTheSystemConverter)
{
    // Naming the byte order keeps the converter from writing a byte order mark, so each character
    // gives exactly two bytes.
    iconv_t cd = iconv_open("UTF-16LE", "CP1252");
    ASSERT_NE(cd, iconv_t(-1));
    int native_units = 0;
    for (int b = 0; b < 256; b++)
    {
        unichar_t expected = unichar_t(b); // the undefined bytes stand for C1 code points
        if (!IsUndefined(b))
        {
            char in = char(b);
            unsigned char out[4];
            char *ip = &in, *op = reinterpret_cast<char *>(out);
            size_t il = 1, ol = sizeof out;
            ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1)) << b;
            // Puts the unit together low byte first, which gives the same value whatever the byte
            // order of the host.
            expected = unichar_t(out[0] | (out[1] << 8));
        }
        EXPECT_EQ(ZVNativeCharToUnicode(char_t(b)), expected) << b;
        char_t back = 0;
        ASSERT_TRUE(ZVUnicodeCharToNative(expected, back)) << b;
        EXPECT_EQ(back, b);
        char_t special;
        // The special conversion succeeds just for units above 0xFF. Byte 0x80 stands for U+20AC
        // and passes, while 0xE9 stands for U+00E9 and does not.
        EXPECT_EQ(ZVUnicodeCharToNativeSpecial(expected, special), expected > 0xFF) << b;
        native_units++;
    }
    iconv_close(cd);
    EXPECT_EQ(native_units, 256);

    // Nothing else of the BMP has a native form.
    int mapped = 0;
    // Goes through all 65536 units. With the round trips above, a count of 256 means that each
    // native byte has one unit and no other unit maps to a byte.
    for (uint32_t u = 0; u < 0x10000; u++)
    {
        char_t c;
        if (ZVUnicodeCharToNative(unichar_t(u), c))
            mapped++;
        else
            EXPECT_EQ(ZVUnicodeCharToNativeOrQuestion(unichar_t(u)), '?');
    }
    EXPECT_EQ(mapped, 256);

    static const unichar_t kUnits[] = {'a', 0x20AC, 0x4E00, 0xE9};
    char_t out[4];
    uint32_t written = 0;
    // U+4E00 has no native form, so the result is false, yet all four characters are written, with
    // the replacement in its place. The first two units alone convert cleanly.
    EXPECT_FALSE(ZVUnicodeCharsToNative(kUnits, 4, out, written, '*'));
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 4), "a\x80*\xE9");
    EXPECT_TRUE(ZVUnicodeCharsToNative(kUnits, 2, out, written, '*'));
}

TEST(NativeChars, CaseTablesFollowUnicode)
{
    for (int b = 0; b < 256; b++)
    {
        UChar32 u = ZVNativeCharToUnicode(char_t(b));
        char_t lower = char_t(b), upper = char_t(b);
        char_t c;
        // A character whose other case has no native form is expected to map to itself. Capital µ,
        // for example, is U+039C, so byte 0xB5 stays as it is.
        if (ZVUnicodeCharToNative(unichar_t(u_tolower(u)), c))
            lower = c;
        if (ZVUnicodeCharToNative(unichar_t(u_toupper(u)), c))
            upper = c;
        EXPECT_EQ(ZVNativeLowercaseChar(char_t(b)), lower) << b;
        EXPECT_EQ(ZVNativeUppercaseChar(char_t(b)), upper) << b;
    }
    EXPECT_EQ(ZVNativeUppercaseChar(0xFF), 0x9F);
    EXPECT_EQ(ZVNativeUppercaseChar(0xDF), 0xDF); // ß
    EXPECT_EQ(ZVNativeUppercaseChar(0xB5), 0xB5); // µ

    char_t text[] = "Ab\xC4\xE4\xDF";
    // Works in place on five bytes and leaves the terminator alone, which the string comparison
    // below relies on.
    ZVNativeUppercaseChars(text, 5);
    EXPECT_STREQ(reinterpret_cast<char *>(text), "AB\xC4\xC4\xDF");
    ZVNativeLowercaseChars(text, 5);
    EXPECT_STREQ(reinterpret_cast<char *>(text), "ab\xE4\xE4\xDF");
}

TEST(NativeChars, CompositionMatchesCanonicalDecomposition)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    int composed = 0;
    for (int b = 0; b < 256; b++)
    {
        icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString(UChar32(ZVNativeCharToUnicode(char_t(b)))), status);
        // Only characters that split into a base and one mark are tried, such as é into e and
        // U+0301. The count after the loop shows that the loop did not skip them all.
        if (decomposed.length() != 2)
            continue;
        char_t c = 0;
        ASSERT_TRUE(ZVNativeCompose(decomposed.charAt(0), decomposed.charAt(1), c)) << b;
        EXPECT_EQ(c, b);
        composed++;
    }
    EXPECT_EQ(composed, 58);
    char_t c;
    EXPECT_FALSE(ZVNativeCompose('q', 0x301, c));
    // The low 16 bits of 0x10041 are the letter A, so a lookup that dropped the upper bits would
    // wrongly compose Á.
    EXPECT_FALSE(ZVNativeCompose(0x10041, 0x301, c));
}

TEST(NativeChars, ComparisonPrimitives)
{
    auto n = [](const char *s) { return reinterpret_cast<const char_t *>(s); };
    EXPECT_EQ(ZVNativeCompareCaseless(n("\xC4"), 1, n("\xE4"), 1), 0);
    // Caseless comparison goes character by character, so ß equals neither "ss" nor "S".
    EXPECT_NE(ZVNativeCompareCaseless(n("\xDF"), 1, n("ss"), 2), 0);
    EXPECT_NE(ZVNativeCompareCaseless(n("\xDF"), 1, n("S"), 1), 0);
    EXPECT_TRUE(ZVNativeIsEqualCaseless(n("Stra\xDF" "E"), 6, n("sTRA\xDF" "e"), 6));
    EXPECT_FALSE(ZVNativeIsEqual(n("abc"), 3, n("abC"), 3));
    EXPECT_TRUE(ZVNativeIsEqual(n("abc"), 3, n("abc"), 3));

    struct CompareCase { const char *a; const char *b; int sign; };
    // Bytes compare as unsigned: 0x80 is 128 and sorts after z, which is 122. As signed chars the
    // order would be reversed. A text that is the start of another sorts first.
    static const CompareCase kCompare[] = {
        {"abc", "abd", -1}, {"abd", "abc", 1}, {"ab", "abc", -1}, {"", "", 0}, {"\x80", "z", 1},
    };
    for (const CompareCase &c : kCompare)
    {
        int32_t r = ZVNativeCompare(n(c.a), uint32_t(strlen(c.a)), n(c.b), uint32_t(strlen(c.b)));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
    EXPECT_EQ(ZVNativeCompare(n("abc"), 3, n("abd"), 3), 'c' - 'd');

    EXPECT_EQ(ZVNativeSharedPrefix(n("abcd"), 4, n("abXd"), 4), 2u);
    EXPECT_EQ(ZVNativeSharedSuffix(n("abcd"), 4, n("xcd"), 3), 2u);
    // The scan must stop where the shorter text begins, even though all of its characters matched.
    EXPECT_EQ(ZVNativeSharedSuffix(n("cd"), 2, n("abcd"), 4), 2u);
    EXPECT_EQ(ZVNativeSharedPrefixCaseless(n("ABc"), 3, n("abC"), 3), 3u);
    EXPECT_EQ(ZVNativeSharedSuffixCaseless(n("x\xC4"), 2, n("Y\xE4"), 2), 1u);
}

TEST(NativeChars, HashIsFnvOverUtf16)
{
    // FNV-1a over the UTF-16LE bytes, computed in Python.
    auto n = [](const char *s) { return reinterpret_cast<const char_t *>(s); };
    // No bytes go in, so the result is the FNV-1a starting value itself.
    EXPECT_EQ(ZVNativeHash(n(""), 0, 0), 0x811C9DC5u);
    EXPECT_EQ(ZVNativeHash(n("abc"), 3, 0), 0xAE1E997Du);
    EXPECT_EQ(ZVNativeHash(n("\xC4\x80\xFF"), 3, 0), 0x79FBA622u); // Ä € ÿ
    // Caseless and folded hashing give "ABC" the hash of "abc", so texts that are equal without
    // regard to case also hash alike. The exact hash keeps them apart.
    EXPECT_EQ(ZVNativeHash(n("ABC"), 3, kZVStringOptionCompareCaseless), 0xAE1E997Du);
    EXPECT_EQ(ZVNativeHash(n("ABC"), 3, kZVStringOptionCompareFolded), 0xAE1E997Du);
    EXPECT_NE(ZVNativeHash(n("ABC"), 3, kZVStringOptionCompareExact), 0xAE1E997Du);
}

// ---- UTF-8 ------------------------------------------------------------------------------

static std::u16string Decode(const std::string &bytes)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(bytes.data());
    // Without an output buffer the decoder just counts units. The second call fills a buffer of
    // exactly that size, and both counts must agree.
    uint32_t needed = ZVUTF8Decode(p, uint32_t(bytes.size()), nullptr, 0);
    std::u16string out(needed, u'\0');
    uint32_t made = ZVUTF8Decode(p, uint32_t(bytes.size()), reinterpret_cast<unichar_t *>(out.data()), needed);
    EXPECT_EQ(made, needed);
    return out;
}

static std::string Encode(const std::u16string &units)
{
    const unichar_t *p = reinterpret_cast<const unichar_t *>(units.data());
    // Measures first and then writes, as Decode does, so each encoding test also checks the count.
    uint32_t needed = ZVUTF8Encode(p, uint32_t(units.size()), nullptr, 0);
    std::string out(needed, '\0');
    uint32_t made = ZVUTF8Encode(p, uint32_t(units.size()), reinterpret_cast<uint8_t *>(out.data()), needed);
    EXPECT_EQ(made, needed);
    return out;
}

TEST(UTF8, EdgeCases)
{
    EXPECT_EQ(Decode("\xC3\xA9"), u"\u00E9");
    // A lead byte without its continuation is dropped, and the A after it is kept, not swallowed
    // as part of the broken sequence.
    EXPECT_EQ(Decode("\xC3" "A"), u"A");
    EXPECT_EQ(Decode("\xF0\x9F\x98\x80"), std::u16string({0xD83D, 0xDE00}));
    // A stray continuation byte, a byte UTF-8 never uses and a sequence cut off at the end all
    // vanish without a replacement character.
    EXPECT_EQ(Decode("a\x80" "b\xFF" "c\xE2\x82"), u"abc");
    EXPECT_EQ(Decode(""), u"");
    EXPECT_EQ(Encode(std::u16string(1, char16_t(0xD800))), "\xED\xA0\x80");
    EXPECT_EQ(Encode(std::u16string({0xD83D, 0xDE00})), "\xF0\x9F\x98\x80");
    // Surrogates in the wrong order are no pair, so each is encoded alone in three bytes.
    EXPECT_EQ(Encode(std::u16string({0xDE00, 0xD83D})), "\xED\xB8\x80\xED\xA0\xBD");

    // Output stops before what does not fit.
    static const uint8_t kBytes[] = {'a', 0xF0, 0x9F, 0x98, 0x80};
    unichar_t units[2];
    // The a takes one unit. The next character needs a surrogate pair and one unit is left, so
    // nothing of it is written.
    EXPECT_EQ(ZVUTF8Decode(kBytes, 5, units, 2), 1u);
    static const unichar_t kUnits[] = {'a', 0x20AC};
    uint8_t bytes[3];
    // After the a two bytes are left, but U+20AC needs three, so the count stays at 1.
    EXPECT_EQ(ZVUTF8Encode(kUnits, 2, bytes, 3), 1u);
}

TEST(UTF8, AgreesWithTheSystemConverter)
{
    std::u16string text;
    // Takes each code point that needs one or two bytes except NUL, then every 37th one up to the
    // end of Unicode.
    for (uint32_t cp = 1; cp < 0x110000; cp += (cp < 0x800 ? 1 : 37))
    {
        // Lone surrogates are left out because the system converter refuses them. EdgeCases covers
        // them.
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        if (cp < 0x10000)
            text += char16_t(cp);
        else
        {
            // Splits the 20 bits above 0x10000 into two halves of ten. U+1F600 gives 0xF600, whose
            // halves 0x3D and 0x200 make D83D and DE00.
            text += char16_t(((cp - 0x10000) >> 10) + 0xD800);
            text += char16_t(((cp - 0x10000) & 0x3FF) | 0xDC00);
        }
    }
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    ASSERT_NE(cd, iconv_t(-1));
    std::string expected(text.size() * 4, '\0');
    char *ip = reinterpret_cast<char *>(text.data());
    char *op = expected.data();
    size_t il = text.size() * 2, ol = expected.size();
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1));
    // ol now holds the number of unused bytes, so this cuts the generous buffer back to what was
    // written.
    expected.resize(expected.size() - ol);
    iconv_close(cd);

    EXPECT_EQ(Encode(text), expected);
    EXPECT_EQ(Decode(expected), text);
}

TEST(NativeBuffers, FormatAndAllocate)
{
    char *buffer;
    uint32_t length;
    // The function under test takes a va_list, which only a variadic caller can make. This wrapper
    // does so and leaves its results in buffer and length.
    auto format = [&](const char *f, ...) {
        va_list args;
        va_start(args, f);
        bool ok = ZVNativeCStringFormatV(buffer, length, f, args);
        va_end(args);
        return ok;
    };
    ASSERT_TRUE(format("%s-%d-%u", "x", -3, 7u));
    EXPECT_STREQ(buffer, "x--3-7");
    EXPECT_EQ(length, 6u);
    ZVMemoryDeallocate(buffer);
    char_t *bytes;
    // A request for no bytes must still succeed and give a pointer that can be deallocated.
    ASSERT_TRUE(ZVNativeBufferAllocate(0, bytes));
    ZVMemoryDeallocate(bytes);
}

} // namespace
