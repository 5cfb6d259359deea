// The printf-like formatter of the engine: the C conversions, plus "%@" (the text of a string,
// name or number value) and "%*@" (a pointer to a ZVRange, then the value: the clamped range of
// its text). Integer conversions keep 32-bit widths ("%d", "%ld", "%x" take an int32 or
// uint32); "%lld", "%llu", "%llx" and "%I64d" take 64 bits; "%f", "%e", "%g" take a double.
// "%n" and conversions the formatter does not know are refused (the call fails).
#pragma once

#include <cstdarg>

#include "foundation/types.h"

bool ZVStringFormatV(ZVStringRef &string, const char *format, va_list args);
bool ZVStringFormat(ZVStringRef &string, const char *format, ...);
bool ZVStringAppendFormatV(ZVStringRef string, const char *format, va_list args);
bool ZVStringAppendFormat(ZVStringRef string, const char *format, ...);

// The text between double quotes.
bool ZVStringCopyDescription(ZVStringRef string, ZVStringRef &description);
