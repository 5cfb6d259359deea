// Number formatting and the readings of string values as numbers, points and rectangles. Each
// reading takes the value's native text (up to its first NUL) and runs the engine's integer
// scanner over it.
#pragma once

#include "foundation/types.h"

// The whole text is one number (decimal, "0x" hexadecimal, with convert_octals a leading 0 and
// octal digits, else a real as strtod reads it), surrounded by blanks at most.
bool ZVStringToReal(ZVStringRef value, double &r_double, bool convert_octals);
// Two integers separated by ",", rounded; nothing may follow.
bool ZVStringToPoint(ZVStringRef value, int16_t &r_x, int16_t &r_y);
// Four integers separated by ",", rounded; nothing may follow.
bool ZVStringToRectangle(ZVStringRef value, int16_t &r_left, int16_t &r_top, int16_t &r_right, int16_t &r_bottom);
// An integer (sign, decimal or "0x" hexadecimal, a fraction of zeros only); nothing may follow.
bool ZVStringToInteger(ZVStringRef value, int32_t &r_integer);

// The text of x under a number format: "%0*.*f" with the width and the maximum digits, trailing
// zeros beyond the minimum removed (the point too when none remains), no "-" on a value that
// reads as zero.
bool ZVStringFormatNumber(double x, uint16_t width, uint16_t maximum, uint16_t minimum, ZVStringRef &r_string);
