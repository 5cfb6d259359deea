// Number values: an int32 ("integer") or an IEEE double ("real") in one small record, and the
// parser that turns script text into numbers. Parsing is independent of the process locale and
// accepts only the forms scripts write: hexadecimal "0x..." integers, decimal integers, and
// decimal reals with an optional exponent (no "inf", "nan" or hexadecimal reals).
#pragma once

#include "foundation/types.h"

struct __ZVNumber : __ZVValue
{
    union
    {
        int32_t integer;
        double real;
    };
};

enum : uint32_t { kZVNumberFlagIsReal = 1u << 0 };

bool ZVNumberCreateWithInteger(int32_t value, ZVNumberRef &number);
bool ZVNumberCreateWithReal(double value, ZVNumberRef &number);
// Values up to 0x7FFFFFFF become integers, larger ones reals.
bool ZVNumberCreateWithUnsignedInteger(uint32_t value, ZVNumberRef &number);

inline bool ZVNumberIsInteger(ZVNumberRef number) { return (number->flags & kZVNumberFlagIsReal) == 0; }
inline bool ZVNumberIsReal(ZVNumberRef number) { return (number->flags & kZVNumberFlagIsReal) != 0; }

double ZVNumberGetDouble(ZVNumberRef number);
// Reals round half away from zero.
int32_t ZVNumberGetRoundedInteger(ZVNumberRef number);
// Negative values and NaN give 0; otherwise the low 32 bits of the rounded 64-bit value.
uint32_t ZVNumberGetUnsignedRounded(ZVNumberRef number);
// The same roundings of a double, for the conversions that read one without a number value.
int32_t ZVRealGetRoundedInteger(double x);
uint32_t ZVRealGetUnsignedRounded(double x);

// The remainder of a whole, finite, non-negative double by a modulus from 1 to 2^32, exact as
// fmod's (for 2^32, the integer's low 32 bits), found without the mathematics library, which a
// conversion this common would otherwise open.
uint32_t ZVWholeRemainderOfLarge(double whole, uint64_t modulus);
inline uint32_t ZVWholeRemainder(double whole, uint64_t modulus)
{
    if (whole < 18446744073709551616.0) // 2^64: the cast is exact
        return uint32_t(uint64_t(whole) % modulus);
    return ZVWholeRemainderOfLarge(whole, modulus);
}

// x rounded half away from zero to an integer, as llround gives it (the lowest integer for NaN
// and for a magnitude of 2^63 or more, as the conversion gives), without the mathematics library.
inline int64_t ZVRoundHalfAwayToInteger(double x)
{
    if (!(__builtin_fabs(x) < 9223372036854775808.0))
        return INT64_MIN;
    double whole = __builtin_trunc(x), fraction = x - whole; // the fraction is exact
    return int64_t(whole) + (fraction >= 0.5 ? 1 : fraction <= -0.5 ? -1 : 0);
}

// Negative, zero or positive; NaN compares equal to everything.
int32_t ZVNumberCompare(ZVNumberRef a, ZVNumberRef b);

// The whole text must be a number; the empty text is the integer 0.
bool ZVNumberParse(const unichar_t *units, uint32_t count, ZVNumberRef &number);
bool ZVNumberParseRange(ZVStringRef string, uint32_t start, uint32_t count, ZVNumberRef &number);
bool ZVNumberParseString(ZVStringRef string, ZVNumberRef &number);

// The value of a hexadecimal digit of either case, or -1.
int ZVNumberHexDigitValue(uint32_t c);

// The number's text as its description gives it ("%d" for an integer, "%lf" for a real).
bool ZVNumberCopyDescription(ZVNumberRef number, ZVStringRef &description);
