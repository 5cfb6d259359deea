// Number values and the number parser. The parser reads the three forms scripts write
// (hexadecimal "0x" integers, decimal integers, decimal reals) with its own scanner, so neither
// the process locale nor the C library's extra forms ("inf", "nan", hexadecimal reals) can
// change what text is a number; only the final decimal-to-double rounding is the C library's,
// done in the "C" locale.
#include "foundation/number.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "foundation/memory.h"
#include "foundation/native_chars.h"
#include "foundation/string.h"
#include "foundation/string_private.h"
#include "foundation/value.h"

static bool CreateNumber(uint32_t flags, ZVNumberRef &number)
{
    ZVNumberRef n;
    if (!ZVValueCreate(kZVValueTypeCodeNumber, n))
        return false;
    n->flags |= flags;
    number = n;
    return true;
}

bool ZVNumberCreateWithInteger(int32_t value, ZVNumberRef &number)
{
    if (!CreateNumber(0, number))
        return false;
    number->integer = value;
    return true;
}

bool ZVNumberCreateWithReal(double value, ZVNumberRef &number)
{
    if (!CreateNumber(kZVNumberFlagIsReal, number))
        return false;
    number->real = value;
    return true;
}

bool ZVNumberCreateWithUnsignedInteger(uint32_t value, ZVNumberRef &number)
{
    if (value <= uint32_t(INT32_MAX))
        return ZVNumberCreateWithInteger(int32_t(value), number);
    return ZVNumberCreateWithReal(double(value), number);
}

double ZVNumberGetDouble(ZVNumberRef number) { return ZVNumberIsReal(number) ? number->real : double(number->integer); }

int32_t ZVRealGetRoundedInteger(double x)
{
    double rounded = std::trunc(x >= 0 ? x + 0.5 : x - 0.5);
    // Outside the int32 range the answer saturates; NaN gives 0.
    if (std::isnan(rounded))
        return 0;
    if (rounded >= 2147483647.0)
        return INT32_MAX;
    if (rounded <= -2147483648.0)
        return INT32_MIN;
    return int32_t(rounded);
}

int32_t ZVNumberGetRoundedInteger(ZVNumberRef number)
{
    return ZVNumberIsInteger(number) ? number->integer : ZVRealGetRoundedInteger(number->real);
}

uint32_t ZVRealGetUnsignedRounded(double x)
{
    if (std::isnan(x) || x < 0)
        return 0;
    double rounded = std::trunc(x + 0.5);
    if (std::isinf(rounded))
        return 0;
    // The low 32 bits of the integral value, without an out-of-range cast.
    return ZVWholeRemainder(rounded, uint64_t(1) << 32);
}

uint32_t ZVNumberGetUnsignedRounded(ZVNumberRef number)
{
    if (ZVNumberIsInteger(number))
        return number->integer < 0 ? 0 : uint32_t(number->integer);
    return ZVRealGetUnsignedRounded(number->real);
}

uint32_t ZVWholeRemainderOfLarge(double whole, uint64_t modulus)
{
    // A double of 2^64 or more is its 53-bit significand shifted left by 12 or more places: the
    // remainder is taken of the significand, then carried through the shift 16 places at a time
    // (a remainder below 2^32 so shifted stays below 2^48).
    uint64_t bits;
    memcpy(&bits, &whole, sizeof bits);
    uint64_t remainder = ((bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52)) % modulus;
    for (int32_t shift = int32_t((bits >> 52) & 0x7FF) - 1075; shift > 0; shift -= 16)
        remainder = (remainder << (shift < 16 ? shift : 16)) % modulus;
    return uint32_t(remainder);
}

int32_t ZVNumberCompare(ZVNumberRef a, ZVNumberRef b)
{
    if (ZVNumberIsInteger(a) && ZVNumberIsInteger(b))
        return a->integer < b->integer ? -1 : a->integer > b->integer ? 1 : 0;
    double x = ZVNumberGetDouble(a), y = ZVNumberGetDouble(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

bool ZVNumberCopyDescription(ZVNumberRef number, ZVStringRef &description)
{
    // Printed without the C library's locale: "%d", or "%lf" (six digits after the point).
    char text[400];
    std::to_chars_result end;
    if (ZVNumberIsInteger(number))
        end = std::to_chars(text, text + sizeof(text), number->integer);
    else
        end = std::to_chars(text, text + sizeof(text), number->real, std::chars_format::fixed, 6);
    if (end.ec != std::errc())
        return false;
    return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(text), uint32_t(end.ptr - text), description);
}

// ---- Parsing ----------------------------------------------------------------------------

// White space as the C library's "C" locale knows it.
static bool IsSpace(char_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static bool IsDigit(char_t c) { return c >= '0' && c <= '9'; }

int ZVNumberHexDigitValue(uint32_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The digits after "0x", read as strtoul reads base 16: white space, a sign, hexadecimal digits
// up to the first other character (the rest is ignored). Beyond 32 bits the value saturates;
// a minus sign negates it modulo 2^32.
static int32_t ParseHexadecimal(const char_t *p, const char_t *end)
{
    while (p < end && IsSpace(*p))
        p++;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        p++;
    }
    uint64_t value = 0;
    bool saturated = false;
    for (int d; p < end && (d = ZVNumberHexDigitValue(*p)) >= 0; p++)
    {
        value = (value << 4) | uint64_t(d);
        if (value > 0xFFFFFFFFu)
        {
            saturated = true;
            value = 0xFFFFFFFFu;
        }
    }
    uint32_t bits = uint32_t(value);
    if (negative && !saturated)
        bits = 0u - bits;
    return int32_t(bits);
}

// A decimal integer over the whole text: white space, a sign, digits. False when the text is not
// one or its value lies outside int32.
static bool ParseDecimalInteger(const char_t *p, const char_t *end, int32_t &value)
{
    const char_t *start = p;
    while (p < end && IsSpace(*p))
        p++;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        p++;
    }
    const char_t *digits = p;
    uint64_t magnitude = 0;
    for (; p < end && IsDigit(*p); p++)
    {
        magnitude = magnitude * 10 + uint64_t(*p - '0');
        if (magnitude > 0x80000000u)
            magnitude = 0x80000001u; // beyond int32 either way; keep it from growing
    }
    // With no digits nothing is consumed: only the empty text counts as whole (and gives 0).
    if (p == digits)
    {
        if (start != end)
            return false;
        value = 0;
        return true;
    }
    if (p != end)
        return false;
    if (negative ? magnitude > 0x80000000u : magnitude > 0x7FFFFFFFu)
        return false;
    value = negative ? int32_t(0u - uint32_t(magnitude)) : int32_t(magnitude);
    return true;
}

static locale_t CLocale()
{
    static locale_t s_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return s_locale;
}

// A decimal real over the whole text: white space, a sign, digits with an optional fraction
// (at least one digit in all), an optional exponent with its own sign and digits.
static bool ParseReal(const char_t *p, const char_t *end, bool &failed, double &value)
{
    while (p < end && IsSpace(*p))
        p++;
    const char_t *number = p;
    if (p < end && (*p == '+' || *p == '-'))
        p++;
    uint32_t digits = 0;
    for (; p < end && IsDigit(*p); p++)
        digits++;
    if (p < end && *p == '.')
        for (p++; p < end && IsDigit(*p); p++)
            digits++;
    if (digits == 0)
        return false;
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        p++;
        if (p < end && (*p == '+' || *p == '-'))
            p++;
        if (p == end || !IsDigit(*p))
            return false;
        while (p < end && IsDigit(*p))
            p++;
    }
    if (p != end)
        return false;

    // The text is a well-formed decimal real: let the C library round it, in the "C" locale.
    size_t length = size_t(end - number);
    char small[64] = {};
    char *text = small;
    if (length >= sizeof(small) && !ZVMemoryAllocate(length + 1, text))
    {
        failed = true;
        return false;
    }
    memcpy(text, number, length);
    text[length] = 0;
    locale_t c_locale = CLocale();
    value = c_locale != locale_t(0) ? strtod_l(text, nullptr, c_locale) : strtod(text, nullptr);
    if (text != small)
        ZVMemoryDeallocate(text);
    return true;
}

// hex_needs_more: the native path takes "0x" as a hexadecimal prefix only when digits may follow.
static bool ParseNative(const char_t *chars, uint32_t count, bool hex_needs_more, ZVNumberRef &number)
{
    const char_t *end = chars + count;
    if (count >= (hex_needs_more ? 3u : 2u) && chars[0] == '0' && (chars[1] == 'x' || chars[1] == 'X'))
        return ZVNumberCreateWithInteger(ParseHexadecimal(chars + 2, end), number);

    int32_t integer;
    if (ParseDecimalInteger(chars, end, integer))
        return ZVNumberCreateWithInteger(integer, number);

    bool failed = false;
    double real;
    if (ParseReal(chars, end, failed, real))
        return ZVNumberCreateWithReal(real, number);
    return false;
}

bool ZVNumberParse(const unichar_t *units, uint32_t count, ZVNumberRef &number)
{
    char_t small[64] = {};
    char_t *chars = small;
    if (count > sizeof(small) && !ZVMemoryAllocate(count, chars))
        return false;
    for (uint32_t i = 0; i < count; i++)
        chars[i] = ZVUnicodeCharToNativeOrQuestion(units[i]);
    bool parsed = ParseNative(chars, count, false, number);
    if (chars != small)
        ZVMemoryDeallocate(chars);
    return parsed;
}

bool ZVNumberParseRange(ZVStringRef string, uint32_t start, uint32_t count, ZVNumberRef &number)
{
    ZVStringRef text = ZVStringResolve(string);
    uint32_t length = ZVStringStorageLength(text);
    if (start > length)
        start = length;
    if (count > length - start)
        count = length - start;
    if (ZVStringStorageIsNative(text))
        return ParseNative(ZVStringStorageNative(text) + start, count, true, number);
    return ZVNumberParse(ZVStringStorageChars(text) + start, count, number);
}

bool ZVNumberParseString(ZVStringRef string, ZVNumberRef &number)
{
    return ZVNumberParseRange(string, 0, UINT32_MAX, number);
}
