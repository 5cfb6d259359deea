// Conversions of values under the execution context. Every operand of the language is text, a
// number, a boolean, data or an array, and each command takes the form it needs; these turn a
// value into that form. Two settings of the context take part: the number format, used when a
// real number becomes text, and convertOctals, used when text becomes a number.
//
// Every conversion takes a borrowed value and, on success, hands out a new reference or writes
// a plain result. On failure it answers false, writes nothing the caller must release, and
// neither sets the status nor records an error: the caller decides the error code.
//
// Text read as a number keeps the parsed double with the (immutable) string, so the same text
// is scanned once; only the parsed double is ever cached, never a rounded form of it.
#pragma once

#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/exec_value.h"

bool ZVExecContextConvertToString(ZVExecContext &ctxt, ZVValueRef value, ZVStringRef &r_string);
bool ZVExecContextConvertToMutableString(ZVExecContext &ctxt, ZVValueRef value, ZVStringRef &r_string);
bool ZVExecContextConvertToNumber(ZVExecContext &ctxt, ZVValueRef value, ZVNumberRef &r_number);
bool ZVExecContextConvertToDoubleValue(ZVExecContext &ctxt, ZVValueRef value, double &r_double);
// Reals round half away from zero; out of range saturates.
bool ZVExecContextConvertToInteger(ZVExecContext &ctxt, ZVValueRef value, int32_t &r_integer);
// Negative gives 0; a positive real is rounded half up and kept to its low 32 bits.
bool ZVExecContextConvertToUnsignedInteger(ZVExecContext &ctxt, ZVValueRef value, uint32_t &r_integer);
// ZVTrue or ZVFalse (borrowed constants, retained for the caller).
bool ZVExecContextConvertToBoolean(ZVExecContext &ctxt, ZVValueRef value, ZVBooleanRef &r_boolean);
bool ZVExecContextConvertToBool(ZVExecContext &ctxt, ZVValueRef value, uint8_t &r_bool);
// Empty values give ZVEmptyArray and arrays themselves; any other value fails when strict and
// gives ZVEmptyArray when lenient (after checking that it has a string form).
bool ZVExecContextConvertToArray(ZVExecContext &ctxt, ZVValueRef value, ZVArrayRef &r_array, bool strict);
bool ZVExecContextConvertToData(ZVExecContext &ctxt, ZVValueRef value, ZVDataRef &r_data);
bool ZVExecContextConvertToName(ZVExecContext &ctxt, ZVValueRef value, ZVNameRef &r_name);
// The name of the text a real number (ZVNumberCreateWithReal) converts to, without boxing it.
bool ZVExecContextConvertDoubleToName(ZVExecContext &ctxt, double number, ZVNameRef &r_name);
// At most one character; the empty string gives character 0.
bool ZVExecContextConvertToChar(ZVExecContext &ctxt, ZVValueRef value, char_t &r_char);
bool ZVExecContextConvertToColor(ZVExecContext &ctxt, ZVValueRef value, ZVColor &r_color);
bool ZVExecContextConvertToPoint(ZVExecContext &ctxt, ZVValueRef value, ZVPoint &r_point);
// Width and height are right - left and bottom - top when positive, else 1.
bool ZVExecContextConvertToRectangle(ZVExecContext &ctxt, ZVValueRef value, ZVRectangle &r_rectangle);

// The optional forms always answer true; the flag says whether the conversion succeeded, and
// on failure the result is not written.
bool ZVExecContextTryConvertToUnsignedInteger(ZVExecContext &ctxt, ZVValueRef value, bool &r_converted,
                                              uint32_t &r_integer);
bool ZVExecContextTryConvertToDouble(ZVExecContext &ctxt, ZVValueRef value, bool &r_converted, double &r_double);
bool ZVExecContextTryConvertToColor(ZVExecContext &ctxt, ZVValueRef value, bool &r_converted, ZVColor &r_color);
bool ZVExecContextTryConvertToPoint(ZVExecContext &ctxt, ZVValueRef value, bool &r_converted, ZVPoint &r_point);
// Width and height are right - left and bottom - top with no minimum.
bool ZVExecContextTryConvertToRectangle(ZVExecContext &ctxt, ZVValueRef value, bool &r_converted,
                                        ZVRectangle &r_rectangle);

// Plain results as text.
bool ZVExecContextFormatReal(ZVExecContext &ctxt, double value, ZVStringRef &r_string);
bool ZVExecContextFormatInteger(ZVExecContext &ctxt, int32_t value, ZVStringRef &r_string);
bool ZVExecContextFormatUnsigned(ZVExecContext &ctxt, uint32_t value, ZVStringRef &r_string);
// "%d,%d,%d" of the high bytes of red, green and blue.
bool ZVExecContextFormatColor(ZVExecContext &ctxt, const ZVColor &color, ZVStringRef &r_string);

// Array elements: the element under the key, converted. A missing element makes the plain forms
// answer false and the optional forms answer true with their default.
bool ZVExecContextCopyElementAsString(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                      ZVStringRef &r_string);
bool ZVExecContextCopyOptionalElementAsString(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                              bool case_sensitive, ZVStringRef &r_string);
bool ZVExecContextCopyElementAsBoolean(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                       ZVBooleanRef &r_boolean);
bool ZVExecContextCopyOptionalElementAsBoolean(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                               bool case_sensitive, ZVBooleanRef &r_boolean);
bool ZVExecContextCopyElementAsNumber(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                      ZVNumberRef &r_number);
bool ZVExecContextCopyElementAsInteger(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                       int32_t &r_integer);
bool ZVExecContextCopyElementAsUnsignedInteger(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                               bool case_sensitive, uint32_t &r_integer);
bool ZVExecContextCopyElementAsDouble(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                      double &r_double);
bool ZVExecContextCopyElementAsArray(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                     ZVArrayRef &r_array);
bool ZVExecContextCopyOptionalElementAsArray(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                             bool case_sensitive, ZVArrayRef &r_array);
// The string form split at line feeds into an array keyed 1 to n.
bool ZVExecContextCopyElementAsLines(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                     ZVArrayRef &r_lines);
bool ZVExecContextCopyOptionalElementAsLines(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                             bool case_sensitive, ZVArrayRef &r_lines);
// The string form made absolute against the current folder.
bool ZVExecContextCopyElementAsPath(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                    ZVStringRef &r_path);
bool ZVExecContextCopyOptionalElementAsPath(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                            bool case_sensitive, ZVStringRef &r_path);
// The lines form with each line made absolute, under the same index.
bool ZVExecContextCopyElementAsPaths(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                     ZVArrayRef &r_paths);
bool ZVExecContextCopyOptionalElementAsPaths(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                             bool case_sensitive, ZVArrayRef &r_paths);

// Typed forms, so callers holding a string, name or other reference need no casts.
#define ZV_CONVERSION_OVERLOAD(function, result_type)                                                              \
    template <typename T> inline bool function(ZVExecContext &ctxt, T *value, result_type r_result)              \
    {                                                                                                              \
        return function(ctxt, reinterpret_cast<ZVValueRef>(value), r_result);                                      \
    }
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToString, ZVStringRef &)
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToMutableString, ZVStringRef &)
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToNumber, ZVNumberRef &)
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToDoubleValue, double &)
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToInteger, int32_t &)
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToUnsignedInteger, uint32_t &)
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToBoolean, ZVBooleanRef &)
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToBool, uint8_t &)
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToData, ZVDataRef &)
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToName, ZVNameRef &)
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToChar, char_t &)
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToColor, ZVColor &)
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToPoint, ZVPoint &)
ZV_CONVERSION_OVERLOAD(ZVExecContextConvertToRectangle, ZVRectangle &)
#undef ZV_CONVERSION_OVERLOAD
#define ZV_TRY_CONVERSION_OVERLOAD(function, result_type)                                                          \
    template <typename T>                                                                                          \
    inline bool function(ZVExecContext &ctxt, T *value, bool &r_converted, result_type r_result)                   \
    {                                                                                                              \
        return function(ctxt, reinterpret_cast<ZVValueRef>(value), r_converted, r_result);                         \
    }
ZV_TRY_CONVERSION_OVERLOAD(ZVExecContextTryConvertToUnsignedInteger, uint32_t &)
ZV_TRY_CONVERSION_OVERLOAD(ZVExecContextTryConvertToDouble, double &)
ZV_TRY_CONVERSION_OVERLOAD(ZVExecContextTryConvertToColor, ZVColor &)
ZV_TRY_CONVERSION_OVERLOAD(ZVExecContextTryConvertToPoint, ZVPoint &)
ZV_TRY_CONVERSION_OVERLOAD(ZVExecContextTryConvertToRectangle, ZVRectangle &)
#undef ZV_TRY_CONVERSION_OVERLOAD
template <typename T>
inline bool ZVExecContextConvertToArray(ZVExecContext &ctxt, T *value, ZVArrayRef &r_array, bool strict)
{
    return ZVExecContextConvertToArray(ctxt, reinterpret_cast<ZVValueRef>(value), r_array, strict);
}
