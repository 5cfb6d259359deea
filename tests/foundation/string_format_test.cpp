// The formatter: value conversions, piece cutting, argument widths over va_list, refusal of
// "%n" and unknown directives, and a table of numeric formats judged by the C library's own
// printf.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/foundation.h"

namespace
{

// Each test runs between an initialise and a finalise of the library, so the values it makes are
// released before it ends. Most checks pass through Format, which turns the formatter's result
// into a std::string, or a refusal into the marker "<failed>", to be compared with a literal or
// with CFormat's output. Tests that look at storage or at appending call the library directly and
// read the text back through NativeOf or UnitsOf. Many formats put a further directive after the
// one under test, so an argument read at the wrong size shows up as wrong text later on.
class StringFormatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ZVErrorFetch();
    }
    void TearDown() override { ZVFoundationFinalize(); }
};

// The text of a string as UTF-16 units.
std::u16string UnitsOf(ZVStringRef string)
{
    std::u16string units(ZVStringGetLength(string), u'\0');
    ZVStringGetChars(string, 0, uint32_t(units.size()), reinterpret_cast<unichar_t *>(units.data()));
    return units;
}

// Built by length rather than up to a terminator, so the comparison also covers the length the
// string reports.
std::string NativeOf(ZVStringRef string)
{
    std::string text(ZVStringGetLength(string), '\0');
    ZVStringGetNativeChars(string, 0, uint32_t(text.size()), reinterpret_cast<char_t *>(text.data()));
    return text;
}

// Arguments are taken by value, so literals decay to pointers before they reach the variadic call.
// The string is released here and callers own nothing. A refusal is told apart by its text alone,
// so no expected result may itself be "<failed>".
template <typename... Args> std::string Format(const char *format, Args... args)
{
    ZVStringRef string = nullptr;
    if (!ZVStringFormat(string, format, args...))
        return "<failed>";
    std::string text = NativeOf(string);
    EXPECT_FALSE(ZVStringIsMutable(string));
    ZVValueRelease(string);
    return text;
}

// Output beyond 511 characters would be cut; the longest in the tables, "%f" of 1e20, needs 28.
template <typename... Args> std::string CFormat(const char *format, Args... args)
{
    char buffer[512];
    snprintf(buffer, sizeof(buffer), format, args...);
    return buffer;
}

// The caller owns the returned string and must release it.
ZVStringRef Native(const char *text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(text, string));
    return string;
}

TEST_F(StringFormatTest, ValueConversions)
{
    ZVStringRef oops = Native("oops");
    EXPECT_EQ(Format("%d,%d,%d,%@", 1, 2, 3, oops), "1,2,3,oops");
    ZVValueRelease(oops);

    ZVNumberRef real = nullptr, integer = nullptr;
    ASSERT_TRUE(ZVNumberCreateWithReal(3.5, real));
    ASSERT_TRUE(ZVNumberCreateWithInteger(7, integer));
    EXPECT_EQ(Format("%@", real), "3.500000");
    EXPECT_EQ(Format("%@", integer), "7");
    ZVRange tail{1, 100};
    // The range's address comes before the value. "3.500000" has 8 units, so from 1 a count of 100
    // is cut to the 7 that remain.
    EXPECT_EQ(Format("[%*@]", &tail, real), "[.500000]");
    ZVValueRelease(real);
    ZVValueRelease(integer);

    ZVStringRef abcd = Native("abcd");
    // For the 4 units of "abcd", past starts beyond the end and gives nothing, while all has a
    // count that must be clamped to the text.
    ZVRange middle{1, 2}, past{9, 2}, all{0, UINT32_MAX};
    EXPECT_EQ(Format("%*@", &middle, abcd), "bc");
    EXPECT_EQ(Format("<%*@>", &past, abcd), "<>");
    EXPECT_EQ(Format("%*@|%@", &all, abcd, abcd), "abcd|abcd");
    ZVValueRelease(abcd);

    ZVNameRef name = nullptr;
    ASSERT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("Key"), 3, name));
    EXPECT_EQ(Format("name=%@;", name), "name=Key;");
    ZVValueRelease(name);

    // Kinds without a text, and no value at all, fail the call.
    EXPECT_EQ(Format("%@", ZVTrue), "<failed>");
    // The cast makes the argument a string pointer; a bare nullptr would be deduced as
    // std::nullptr_t.
    EXPECT_EQ(Format("%@", static_cast<ZVStringRef>(nullptr)), "<failed>");
}

TEST_F(StringFormatTest, StorageFollowsTheInsertedText)
{
    // U+6F22 has no native byte, which forces this string into UTF-16.
    const unichar_t han[] = {'x', 0x6F22};
    ZVStringRef unicode = nullptr;
    ASSERT_TRUE(ZVStringCreateWithChars(han, 2, unicode));
    ZVStringRef native = Native("caf\xE9");

    ZVStringRef result = nullptr;
    ASSERT_TRUE(ZVStringFormat(result, "%@!", native));
    EXPECT_TRUE(ZVStringIsNative(result));
    EXPECT_EQ(NativeOf(result), "caf\xE9!");
    ZVValueRelease(result);

    // The native text comes first, so its bytes must be widened as characters once UTF-16 text
    // joins them: byte 0xE9 has to read back as U+00E9.
    ASSERT_TRUE(ZVStringFormat(result, "%@ and %@ %d", native, unicode, 5));
    EXPECT_FALSE(ZVStringIsNative(result));
    EXPECT_EQ(UnitsOf(result), u"caf\u00E9 and x\u6F22 5");
    ZVValueRelease(result);
    ZVValueRelease(unicode);
    ZVValueRelease(native);
}

TEST_F(StringFormatTest, PiecesAndArgumentWidths)
{
    EXPECT_EQ(Format("100%%"), "100%");
    // Each "%%" is one percent sign, so the "d" between them is plain text and takes no argument.
    EXPECT_EQ(Format("%%d%%"), "%d%");
    EXPECT_EQ(Format(""), "");
    EXPECT_EQ(Format("plain text"), "plain text");
    EXPECT_EQ(Format("%5.2f|%s", 3.14159, "x"), " 3.14|x");
    // A double, a 64-bit integer or a flagged directive between others takes exactly its own
    // argument, so everything after it still lines up.
    EXPECT_EQ(Format("%e|%d|%s", 1.5, 42, "tail"), CFormat("%e|%d|%s", 1.5, 42, "tail"));
    EXPECT_EQ(Format("%g %d", 0.25, 7), "0.25 7");
    // The value fills all 64 bits; if 32 were taken, the "%d" after it could read the other half
    // instead of 9.
    EXPECT_EQ(Format("%llx %d", 0x1122334455667788ull, 9), "1122334455667788 9");
    EXPECT_EQ(Format("%I64d,%d", -5000000000ll, 3), "-5000000000,3");
    EXPECT_EQ(Format("%-6d|%+.1f|%s", 12, 2.25, "z"), CFormat("%-6d|%+.1f|%s", 12, 2.25, "z"));
    // "%ld" is a 32-bit argument: the value that follows is still found.
    EXPECT_EQ(Format("%ld %lu %d", int32_t(-7), uint32_t(4000000000u), 8), "-7 4000000000 8");
    // Widths and precisions from arguments; a negative width left-justifies.
    EXPECT_EQ(Format("[%*d]", 5, 42), "[   42]");
    EXPECT_EQ(Format("[%*d]", -5, 42), "[42   ]");
    EXPECT_EQ(Format("[%.*f]", 2, 1.0 / 3), "[0.33]");
    // The precision limits the characters taken from the text, here 3 of 6.
    EXPECT_EQ(Format("[%.*s]", 3, "abcdef"), "[abc]");
    EXPECT_EQ(Format("%c%c", 'o', 'k'), "ok");
}

TEST_F(StringFormatTest, RefusesWritingAndUnknownDirectives)
{
    int written = 0;
    EXPECT_EQ(Format("abc%n", &written), "<failed>");
    // The refusal must come without a store through the pointer.
    EXPECT_EQ(written, 0);
    EXPECT_EQ(Format("%ls", L"wide"), "<failed>");
    EXPECT_EQ(Format("%k", 1), "<failed>");
    EXPECT_EQ(Format("trailing %"), "<failed>");
}

// Numeric directives against the C library's printf with the same arguments ("%ld" and
// "%I64d" in the engine's formats stand for "%d" and "%lld" here).
struct IntegerCase
{
    const char *format;
    const char *c_format;
    // Passed unchanged to both formatters, signed even for unsigned directives: -1 under "%u"
    // prints as 4294967295.
    int32_t value;
};
// The lowest value is written as a subtraction because 2147483648 does not fit an int. The "h"
// rows check narrowing: 70000 under "%hd" leaves 4464, and 300 under "%hhu" leaves 44.
const IntegerCase kIntegerCases[] = {
    {"%d", "%d", 0},         {"%d", "%d", -2147483647 - 1}, {"%i", "%i", 2147483647}, {"%5d", "%5d", -42},
    {"%-5d|", "%-5d|", 42},  {"%05d", "%05d", -42},         {"%+d", "%+d", 17},       {"% d", "% d", 17},
    {"%.3d", "%.3d", 7},     {"%u", "%u", -1},              {"%x", "%x", 255},        {"%X", "%X", 0xBEEF},
    {"%#x", "%#x", 255},     {"%08x", "%08x", 0xABC},       {"%o", "%o", 8},          {"%#o", "%#o", 8},
    {"%hd", "%hd", 70000},   {"%hhu", "%hhu", 300},         {"%ld", "%d", -123456},   {"%lx", "%x", -1},
    {"%I32d", "%d", 99},
};

struct WideCase
{
    const char *format;
    const char *c_format;
    int64_t value;
};
const WideCase kWideCases[] = {
    {"%lld", "%lld", INT64_MIN},           {"%llu", "%llu", -1},        {"%llx", "%llx", 0x123456789ABCll},
    {"%I64d", "%lld", 9000000000ll},       {"%20lld", "%20lld", -5},    {"%-20llX|", "%-20llX|", 0xFFll},
};

// There is no separate C format here; the test derives it from the one given.
struct RealCase
{
    const char *format;
    double value;
};
// Several rows depend on rounding or padding: 2.675 is stored slightly below its decimal value,
// 2.5 without decimals is a tie, and "%012.4f" puts its zeros after the sign, as in
// "-000003.5000".
const RealCase kRealCases[] = {
    {"%f", 0.0},        {"%f", -1.5},       {"%.2f", 2.675},       {"%10.3f", 3.14159},  {"%-10.3f|", 3.14159},
    {"%+.0f", 2.5},     {"%e", 12345.678},  {"%E", -0.000123},     {"%.3e", 1e300},      {"%g", 100000.0},
    {"%g", 1000000.0},  {"%G", 1e-10},      {"%#g", 1.0},          {"%a", 1.0},          {"%lf", 1.0 / 7},
    {"%f", 1e20},       {"%012.4f", -3.5},  {"% f", 2.0},          {"%Lf", 0.125},
};

TEST_F(StringFormatTest, NumbersMatchTheCLibrary)
{
    for (const IntegerCase &c : kIntegerCases)
        EXPECT_EQ(Format(c.format, c.value), CFormat(c.c_format, c.value)) << c.format;
    // "%lld" requires a long long, and int64_t is a plain long on some platforms, hence the cast.
    for (const WideCase &c : kWideCases)
        EXPECT_EQ(Format(c.format, c.value), CFormat(c.c_format, (long long)c.value)) << c.format;
    for (const RealCase &c : kRealCases)
    {
        // In C, "L" announces a long double, but the value passed is a double. Removing the
        // letter, "%Lf" to "%f", keeps the snprintf call matched to its argument.
        std::string c_format = c.format;
        if (c_format.find('L') != std::string::npos)
            c_format.erase(c_format.find('L'), 1);
        EXPECT_EQ(Format(c.format, c.value), CFormat(c_format.c_str(), c.value)) << c.format;
    }
}

TEST_F(StringFormatTest, AppendAndDescription)
{
    ZVStringRef string = nullptr;
    // The initial capacity of 0 does not limit the appends that follow.
    ASSERT_TRUE(ZVStringCreateMutable(0, string));
    ASSERT_TRUE(ZVStringAppendFormat(string, "%d-", 1));
    ASSERT_TRUE(ZVStringAppendFormat(string, "%s", "two"));
    EXPECT_EQ(NativeOf(string), "1-two");
    // A failed format leaves the target as it was.
    EXPECT_FALSE(ZVStringAppendFormat(string, "%n", nullptr));
    EXPECT_EQ(NativeOf(string), "1-two");

    ZVStringRef description = nullptr;
    ASSERT_TRUE(ZVStringCopyDescription(string, description));
    // The description adds a quote at each end, so 5 units become 7.
    EXPECT_EQ(NativeOf(description), "\"1-two\"");
    ZVValueRelease(description);
    ZVValueRelease(string);
}

} // namespace
