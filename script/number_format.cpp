// Number formatting under the execution context's number format, and the readings of string
// values through the engine's integer scanner.
#include "script/number_format.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"
#include "script/utilities.h"

// ---- The number format ------------------------------------------------------------------------

void ZVNumberFormatScan(ZVStringRef format, uint16_t &r_width, uint16_t &r_maximum, uint16_t &r_minimum)
{
    uint32_t length = ZVStringGetLength(format);
    if (length > 65535)
        length = 65535;
    uint32_t width = length;
    uint32_t point = 0;
    while (point < length && ZVStringGetCharAtIndex(format, point) != '.')
        point++;
    uint32_t minimum = 0, maximum = 0;
    if (point < length)
    {
        if (point + 1 == length)
            width = length - 1;
        uint32_t i = point + 1;
        while (i < width && ZVStringGetCharAtIndex(format, i) != '#')
            minimum++, i++;
        maximum = minimum;
        while (i < width && ZVStringGetCharAtIndex(format, i) == '#')
            maximum++, i++;
    }
    r_width = uint16_t(width);
    r_maximum = uint16_t(maximum);
    r_minimum = uint16_t(minimum);
}

bool ZVNumberFormatBuild(uint16_t width, uint16_t maximum, uint16_t minimum, ZVStringRef &r_string)
{
    if (minimum > maximum)
        minimum = maximum;
    uint32_t zeros = maximum == 0 ? width : (width > maximum + 1 ? width - maximum - 1 : 0);
    uint32_t length = maximum == 0 ? zeros : zeros + 1 + maximum;
    char_t *chars;
    if (!ZVMemoryAllocate(length + 1, chars))
        return false;
    memset(chars, '0', zeros);
    if (maximum != 0)
    {
        chars[zeros] = '.';
        memset(chars + zeros + 1, '0', minimum);
        memset(chars + zeros + 1 + minimum, '#', maximum - minimum);
    }
    if (!ZVStringCreateWithNativeCharsAndRelease(chars, length, r_string))
    {
        ZVMemoryDeallocate(chars);
        return false;
    }
    return true;
}

// The decimal digits of a whole number, two at a time, written backwards so that they end at end;
// answers where they start.
static inline char *WholeDigitsBefore(char *end, uint64_t whole)
{
    while (whole >= 4294967296u)
    {
        uint64_t pair = whole % 100;
        whole /= 100;
        end -= 2;
        memcpy(end, kZVDigitPairs + pair * 2, 2);
    }
    // The rest in 32 bits, which divide faster.
    uint32_t small = uint32_t(whole);
    while (small >= 100)
    {
        uint32_t pair = small % 100;
        small /= 100;
        end -= 2;
        memcpy(end, kZVDigitPairs + pair * 2, 2);
    }
    whole = small;
    if (whole >= 10)
    {
        end -= 2;
        memcpy(end, kZVDigitPairs + whole * 2, 2);
    }
    else
        *--end = char('0' + whole);
    return end;
}

// The text of a whole number of less than 33 bits, written in place.
static uint32_t SmallWholeText(char *text, int64_t whole)
{
    uint32_t sign = whole < 0 ? 1 : 0;
    text[0] = '-';
    return sign + ZVWholeNumberTextInto(text + sign, uint32_t(whole < 0 ? -whole : whole));
}

// "%0*.*f" of x without printf, into text (at least kFastFormatRoom bytes): whole numbers by a
// digit loop, others through to_chars, which rounds as printf does. Answers the length, or 0 for
// what it leaves to printf (no finite number, a large magnitude or precision, a wide field).
constexpr uint32_t kFastFormatRoom = kZVNumberTextRoom;

// With bare_whole, a whole number's fraction of zeros is left out though it still counts for the
// width: the trimming that follows without a minimum would take it off again.
static uint32_t FormatFixedFast(char *text, double x, uint16_t width, uint16_t maximum, bool bare_whole = false)
{
    double magnitude = std::fabs(x);
    if (!(magnitude < 1e17) || maximum > 40 || width > 96)
        return 0;
    char body[80];
    char *end;
    uint32_t unwritten = 0;
    if (magnitude == std::trunc(magnitude))
    {
        char digits[24];
        char *d = WholeDigitsBefore(digits + sizeof digits, uint64_t(magnitude));
        uint32_t count = uint32_t(digits + sizeof digits - d);
        memcpy(body, d, count);
        end = body + count;
        if (maximum != 0 && bare_whole)
            unwritten = 1 + maximum;
        else if (maximum != 0)
        {
            *end++ = '.';
            memset(end, '0', maximum);
            end += maximum;
        }
    }
    else
    {
        std::to_chars_result made =
            std::to_chars(body, body + sizeof body, magnitude, std::chars_format::fixed, int(maximum));
        if (made.ec != std::errc())
            return 0;
        end = made.ptr;
    }
    uint32_t count = uint32_t(end - body);
    uint32_t sign = std::signbit(x) ? 1 : 0;
    uint32_t pad = width > sign + count + unwritten ? width - sign - count - unwritten : 0;
    char *out = text;
    if (sign != 0)
        *out++ = '-';
    memset(out, '0', pad);
    memcpy(out + pad, body, count);
    out[pad + count] = '\0';
    return sign + pad + count;
}

// Trailing zeros beyond the minimum go (the point too when none remains), and so does the "-"
// of a value that reads as zero.
static uint32_t TrimFormatted(char *text, uint32_t length, uint16_t maximum, uint16_t minimum)
{
    if (maximum != 0)
    {
        const char *point = static_cast<const char *>(memchr(text, '.', length));
        if (point != nullptr)
        {
            uint32_t keep = uint32_t(point - text) + 1 + minimum;
            while (length > keep && text[length - 1] == '0')
                length--;
            if (text[length - 1] == '.')
                length--;
            text[length] = '\0';
        }
    }
    if (text[0] == '-')
    {
        uint32_t i = 1;
        while (i < length && (text[i] == '0' || text[i] == '.'))
            i++;
        if (i == length || text[i] == 'e')
        {
            memmove(text, text + 1, length);
            length--;
        }
    }
    return length;
}

// Tiny negative results of arithmetic must not print as "-0".
static double ClampTinyNegative(double x) { return x >= -2.220446049250313e-15 && x < 0 ? 0 : x; }

uint32_t ZVRealFormatToBuffer(char *&x_buffer, uint32_t &x_size, double x, uint16_t width, uint16_t maximum,
                              uint16_t minimum)
{
    x = ClampTinyNegative(x);
    char fast[kFastFormatRoom];
    uint32_t fast_length = FormatFixedFast(fast, x, width, maximum);
    int needed = fast_length != 0 ? int(fast_length) : snprintf(nullptr, 0, "%0*.*f", int(width), int(maximum), x);
    if (needed < 0)
        needed = 0;
    uint32_t size = uint32_t(needed) + 1 > 384 ? uint32_t(needed) + 1 : 384;
    if (x_buffer == nullptr || x_size < size)
    {
        char *buffer;
        if (!ZVMemoryAllocate(size, buffer))
            return 0;
        ZVMemoryDeallocate(x_buffer);
        x_buffer = buffer;
        x_size = size;
    }
    char *text = x_buffer;
    uint32_t length;
    if (fast_length != 0)
    {
        memcpy(text, fast, fast_length + 1);
        length = fast_length;
    }
    else
        length = uint32_t(snprintf(text, x_size, "%0*.*f", int(width), int(maximum), x));
    return TrimFormatted(text, length, maximum, minimum);
}

uint32_t ZVRealFormatIntoAny(char *text, double x, uint16_t width, uint16_t maximum, uint16_t minimum)
{
    // A whole number under a format that writes it as its digits is those digits ("-0" and zero
    // are "0").
    if (ZVNumberFormatWritesWholeDigits(width, maximum, minimum) && x > -1e15 && x < 1e15)
    {
        int64_t whole = int64_t(x);
        if (double(whole) == x && whole > -4294967296 && whole < 4294967296)
            return SmallWholeText(text, whole);
        if (double(whole) == x)
        {
            // At most 16 digits: they are made at the end of a 32-byte run copied whole.
            char digits[40];
            char *end = digits + 32;
            char *d = WholeDigitsBefore(end, whole < 0 ? uint64_t(-whole) : uint64_t(whole));
            uint32_t sign = whole < 0 ? 1 : 0;
            text[0] = '-';
            memcpy(text + sign, d, 16);
            uint32_t length = sign + uint32_t(end - d);
            text[length] = '\0';
            return length;
        }
    }
    uint32_t length = FormatFixedFast(text, ClampTinyNegative(x), width, maximum, minimum == 0);
    return length != 0 ? TrimFormatted(text, length, maximum, minimum) : 0;
}

bool ZVStringFormatNumber(double x, uint16_t width, uint16_t maximum, uint16_t minimum, ZVStringRef &r_string)
{
    char fast[kFastFormatRoom];
    uint32_t fast_length = ZVRealFormatInto(fast, x, width, maximum, minimum);
    if (fast_length != 0)
        return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(fast), fast_length, r_string);
    char *buffer = nullptr;
    uint32_t size = 0;
    uint32_t length = ZVRealFormatToBuffer(buffer, size, x, width, maximum, minimum);
    if (buffer == nullptr)
        return false;
    bool made = ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(buffer), length, r_string);
    ZVMemoryDeallocate(buffer);
    return made;
}

// ---- Readings of string values ----------------------------------------------------------------

// The native text of a value up to its first NUL.
static bool NativeViewOf(ZVStringRef value, ZVOldString &r_view)
{
    const char *text = value != nullptr ? ZVStringGetNativeCString(value) : nullptr;
    if (text == nullptr)
        return false;
    r_view.chars = text;
    r_view.length = uint32_t(strlen(text));
    return true;
}

bool ZVStringToReal(ZVStringRef value, double &r_double, bool convert_octals)
{
    ZVOldString view;
    return NativeViewOf(value, view) && ZVOldStringToReal(view, r_double, convert_octals);
}

// The integer scanner over the whole text: a number must be read, and with whole nothing after it.
static bool ScanValue(ZVStringRef value, bool rounding, bool whole, int32_t &r_integer)
{
    ZVOldString view;
    if (!NativeViewOf(value, view))
        return false;
    bool done;
    int32_t integer = ZVScanInteger(view.chars, view.length, '\0', done, rounding, false);
    if (!done || (whole && view.length != 0))
        return false;
    r_integer = integer;
    return true;
}

bool ZVStringToInt16(ZVStringRef value, int16_t &r_integer)
{
    int32_t integer;
    if (!ScanValue(value, true, true, integer))
        return false;
    r_integer = int16_t(integer);
    return true;
}

bool ZVStringToPoint(ZVStringRef value, int16_t &r_x, int16_t &r_y)
{
    ZVOldString view;
    return NativeViewOf(value, view) && ZVOldStringToIntegerPair(view, r_x, r_y);
}

bool ZVStringToRectangle(ZVStringRef value, int16_t &r_left, int16_t &r_top, int16_t &r_right, int16_t &r_bottom)
{
    ZVOldString view;
    return NativeViewOf(value, view) && ZVOldStringToRectangle(view, r_left, r_top, r_right, r_bottom);
}

bool ZVStringToInteger(ZVStringRef value, int32_t &r_integer)
{
    return ScanValue(value, false, true, r_integer);
}

bool ZVStringScanInteger(ZVStringRef value, int32_t &r_integer)
{
    return ScanValue(value, false, false, r_integer);
}

bool ZVStringToBoolean(ZVStringRef value, bool &r_boolean)
{
    ZVOldString view;
    return NativeViewOf(value, view) && ZVOldStringToBoolean(view, r_boolean);
}

bool ZVStringToDouble(ZVStringRef value, double &r_double)
{
    ZVOldString view;
    if (!NativeViewOf(value, view))
        return false;
    if (view.length == 0)
    {
        r_double = 0;
        return true;
    }
    char *end = nullptr;
    double x = strtod(view.chars, &end);
    if (end != view.chars + view.length)
        return false;
    r_double = x;
    return true;
}

bool ZVCStringToInteger(ZVStringRef value, int32_t &r_integer)
{
    ZVOldString view;
    if (!NativeViewOf(value, view))
        return false;
    errno = 0;
    char *end = nullptr;
    long number = strtol(view.chars, &end, 10);
    if (end != view.chars + view.length || errno == ERANGE || number < INT32_MIN || number > INT32_MAX)
        return false;
    r_integer = int32_t(number);
    return true;
}
