// Number formatting and the readings of string values as numbers, points, rectangles and
// booleans. Each reading takes the value's native text (up to its first NUL) and runs the
// engine's integer scanner over it (script/utilities.h).
#pragma once

#include <cstdint>

#include "foundation/types.h"

// ---- The number format -------------------------------------------------------------------------

// Reads a format text: its length is the width; after the point a run of forced characters
// gives the minimum and the run of "#" after it the rest of the maximum. '0.######' is (8, 6, 0).
void ZVNumberFormatScan(ZVStringRef format, uint16_t &r_width, uint16_t &r_maximum, uint16_t &r_minimum);
// The format text of a number format.
bool ZVNumberFormatBuild(uint16_t width, uint16_t maximum, uint16_t minimum, ZVStringRef &r_string);

// The text of x under a number format, NUL-terminated in the caller's buffer (of ZVMemory),
// which is made or grown to at least 384 bytes and to whatever the text needs. Answers the
// text's length; 0 with no buffer only when memory runs out.
uint32_t ZVRealFormatToBuffer(char *&x_buffer, uint32_t &x_size, double x, uint16_t width, uint16_t maximum,
                              uint16_t minimum);
// The text of x under a number format into a buffer of the caller's of kZVNumberTextRoom bytes,
// NUL-terminated; 0 when the text could be longer (then ZVRealFormatToBuffer makes it).
constexpr uint32_t kZVNumberTextRoom = 128;
uint32_t ZVRealFormatIntoAny(char *text, double x, uint16_t width, uint16_t maximum, uint16_t minimum);

// A format that asks for no fixed decimals, and whose width a whole number's one digit and its
// trimmed fraction fill, writes a whole number as its digits alone.
inline bool ZVNumberFormatWritesWholeDigits(uint32_t width, uint32_t maximum, uint32_t minimum)
{
    return minimum == 0 && width <= (maximum != 0 ? maximum + 2u : 1u);
}

// The two digits of each number below 100.
inline constexpr char kZVDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The four digits of a number below 10000 as the bytes of a word, first digit lowest.
inline uint32_t ZVFourDigits(uint32_t group)
{
    // The quotients by multiplication (exact over their ranges): some callers' paths are made for
    // size, where the compiler would divide.
    uint32_t high = (group * 5243) >> 19, low = group - high * 100;
    uint16_t first, second;
    __builtin_memcpy(&first, kZVDigitPairs + high * 2, 2);
    __builtin_memcpy(&second, kZVDigitPairs + low * 2, 2);
    return first | uint32_t(second) << 16;
}

// The digits of a whole number, NUL-terminated at text, which has 12 bytes of room; answers their
// count. The number's eight lowest digits are made in one word, leading zeros and all, which is
// shifted down past the zeros the count says it has.
inline uint32_t ZVWholeNumberTextInto(char *text, uint32_t whole)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "digits are made first byte lowest");
    // The bit length gives the digit count or one less (1233 / 4096 is just above log10 2); the
    // first bound is 0 so that the numbers of up to three bits count one digit.
    static constexpr uint32_t kPowers[] = {0, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                           1000000000};
    uint32_t estimate = (uint32_t(32 - __builtin_clz(whole | 1)) * 1233) >> 12;
    uint32_t count = estimate + (whole >= kPowers[estimate] ? 1 : 0);
    uint32_t top = uint32_t((uint64_t(whole) * 0x55E63B89) >> 57), rest = whole - top * 100000000;
    uint32_t high = uint32_t((uint64_t(rest) * 0xD1B71759) >> 45);
    uint64_t digits = ZVFourDigits(high) | uint64_t(ZVFourDigits(rest - high * 10000)) << 32;
    if (count <= 8)
    {
        digits >>= 8 * (8 - count);
        __builtin_memcpy(text, &digits, 8);
    }
    else
    {
        uint16_t pair;
        __builtin_memcpy(&pair, kZVDigitPairs + top * 2, 2);
        // Nine digits write the pair's second byte alone, as the pair of a number below 10.
        if (count == 9)
            text[0] = char(pair >> 8);
        else
            __builtin_memcpy(text, &pair, 2);
        __builtin_memcpy(text + count - 8, &digits, 8);
    }
    text[count] = '\0';
    return count;
}

// As ZVRealFormatIntoAny; whole numbers from 0 (-0 too, which reads "0") to 2^32 - 1 under a
// format that writes them as their digits are made inline.
inline uint32_t ZVRealFormatInto(char *text, double x, uint16_t width, uint16_t maximum, uint16_t minimum)
{
    if (x >= 0 && x < 4294967296.0 && ZVNumberFormatWritesWholeDigits(width, maximum, minimum)) [[likely]]
    {
        uint32_t whole = uint32_t(x);
        if (double(whole) == x) [[likely]]
            return ZVWholeNumberTextInto(text, whole);
    }
    return ZVRealFormatIntoAny(text, x, width, maximum, minimum);
}
// The text of x under a number format: "%0*.*f" with the width and the maximum digits, trailing
// zeros beyond the minimum removed (the point too when none remains), no "-" on a value that
// reads as zero.
bool ZVStringFormatNumber(double x, uint16_t width, uint16_t maximum, uint16_t minimum, ZVStringRef &r_string);

// ---- Readings of string values -----------------------------------------------------------------

// The whole text is one number (decimal, "0x" hexadecimal, with convert_octals a leading 0 and
// octal digits, else a real as strtod reads it), surrounded by blanks at most.
bool ZVStringToReal(ZVStringRef value, double &r_double, bool convert_octals);
// One integer, rounded, kept to its low 16 bits; nothing may follow.
bool ZVStringToInt16(ZVStringRef value, int16_t &r_integer);
// Two integers separated by ",", rounded; nothing may follow.
bool ZVStringToPoint(ZVStringRef value, int16_t &r_x, int16_t &r_y);
// Four integers separated by ",", rounded; nothing may follow.
bool ZVStringToRectangle(ZVStringRef value, int16_t &r_left, int16_t &r_top, int16_t &r_right, int16_t &r_bottom);
// An integer (sign, decimal or "0x" hexadecimal, a fraction of zeros only); nothing may follow.
bool ZVStringToInteger(ZVStringRef value, int32_t &r_integer);
// The same, but text after a blank that ends the number is ignored.
bool ZVStringScanInteger(ZVStringRef value, int32_t &r_integer);
// "true" or "false" in any case.
bool ZVStringToBoolean(ZVStringRef value, bool &r_boolean);
// strtod over the whole text (leading blanks skipped, trailing ones not); the empty text is 0.
bool ZVStringToDouble(ZVStringRef value, double &r_double);
// strtol in base 10 over the whole text; a value beyond the int32 range fails.
bool ZVCStringToInteger(ZVStringRef value, int32_t &r_integer);
