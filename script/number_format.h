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
uint32_t ZVRealFormatInto(char *text, double x, uint16_t width, uint16_t maximum, uint16_t minimum);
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
