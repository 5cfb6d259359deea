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
