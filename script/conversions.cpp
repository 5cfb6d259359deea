// Conversions of values under the execution context: to text through the number format, to
// numbers through the engine's number scanner (with the parsed double cached on the text), and
// the forms built on those two.
#include "script/conversions.h"

#include <charconv>

#include "foundation/foundation.h"
#include "foundation/placement.h"
#include "system/system.h"
#include "script/number_format.h"
#include "script/object_services.h"
#include "script/color_host.h"

// ---- Text -----------------------------------------------------------------------------------

// Text made from a number caches the number's exact double, so a round trip through the text
// loses nothing. The text must be immutable for that.
static bool CacheNumberAndFinish(ZVStringRef text, double number, ZVStringRef &r_string)
{
    // The caller's reference to the text passes into the copying call here, so the callers never
    // release the text they handed over. From then on this function owns one reference, held in
    // frozen.
    ZVStringRef frozen;
    if (!ZVStringCopyAndRelease(text, frozen))
        return false;
    // A text shared with others must not take this number's cache: give it a record of its own.
    if (reinterpret_cast<ZVValueRef>(frozen)->references > 1)
    {
        // The characters belong to frozen, so the private copy must be made before frozen is
        // released. The length travels with the pointer, so the copy does not depend on a
        // terminator.
        uint32_t length;
        const char_t *chars = ZVStringNativizeAndGetChars(frozen, length);
        ZVStringRef own = nullptr;
        bool made = chars != nullptr && ZVStringCreateWithNativeChars(chars, length, own);
        ZVValueRelease(frozen);
        if (!made)
            return false;
        // From here the new record is the one that is owned, and the steps below treat both
        // origins alike.
        frozen = own;
    }
    // A refused cache fails the whole conversion here, unlike in TextToDouble, because a text
    // without its number would lose the digits that the format dropped.
    if (!ZVStringSetCachedNumber(frozen, number))
    {
        ZVValueRelease(frozen);
        return false;
    }
    r_string = frozen;
    return true;
}

// Each branch hands out a reference the caller must release, even for the shared constants, so
// callers can release the result without knowing the kind of value. Numbers are the only kind that
// depends on the context's settings here.
bool ZVExecContextConvertToString(ZVExecContext &ctxt, ZVValueRef value, ZVStringRef &r_string)
{
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNull:
    case kZVValueTypeCodeArray:
        // An array gives the empty text whatever it holds, so an empty result does not prove that
        // the value was empty. IsEmptyValue looks at the kind itself for that reason.
        r_string = ZVValueRetain(ZVEmptyString);
        return true;
    case kZVValueTypeCodeBoolean:
        // The comparison is by identity with the ZVTrue constant; a boolean that is not that very
        // object gives the text of false.
        r_string = ZVValueRetain(value == ZVTrue ? ZVTrueString : ZVFalseString);
        return true;
    case kZVValueTypeCodeNumber:
    {
        ZVNumberRef number = reinterpret_cast<ZVNumberRef>(value);
        ZVStringRef text;
        if (ZVNumberIsInteger(number))
        {
            // An integer ignores the number format, so 5 is "5" under any width or minimum. Only
            // the real branch below uses the three format settings.
            if (!ZVStringFormat(text, "%d", number->integer))
                return false;
        }
        else if (!ZVStringFormatNumber(number->real, ctxt.number_format_width, ctxt.number_format_maximum,
                                       ctxt.number_format_minimum, text))
            return false;
        // The exact double goes along with the text. If the format shows one third as 0.333333,
        // reading that text back through TextToDouble still gives the full double, because the
        // cache is looked at before the digits.
        return CacheNumberAndFinish(text, ZVNumberGetDouble(number), r_string);
    }
    case kZVValueTypeCodeName:
        // The name only lends its text, so it is retained here and stays valid for the caller
        // after the name is released.
        r_string = ZVValueRetain(ZVNameGetString(reinterpret_cast<ZVNameRef>(value)));
        return true;
    case kZVValueTypeCodeString:
        return ZVStringCopy(reinterpret_cast<ZVStringRef>(value), r_string);
    case kZVValueTypeCodeData:
    {
        ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
        // The bytes are taken as native characters one for one, with an explicit count, so a zero
        // byte does not end the text.
        return ZVStringCreateWithNativeChars(ZVDataGetBytePointer(data), ZVDataGetByteCount(data), r_string);
    }
    case kZVValueTypeCodeList:
        return ZVListCopyAsString(reinterpret_cast<ZVListRef>(value), r_string);
    default:
        // Sets, custom values and any other kind have no text.
        return false;
    }
}

bool ZVExecContextConvertToMutableString(ZVExecContext &ctxt, ZVValueRef value, ZVStringRef &r_string)
{
    ZVStringRef string;
    if (!ZVExecContextConvertToString(ctxt, value, string))
        return false;
    // This call takes over the reference to string, so there is nothing to release here on either
    // outcome.
    return ZVStringMutableCopyAndRelease(string, r_string);
}

// ---- Numbers --------------------------------------------------------------------------------

// A native text of at most nine decimal digits, with a "-" before them at most and no leading
// zero but in "0" itself, as the integer scanner reads it (so "-0" is 0); false for anything else.
static bool ShortDecimalOf(ZVStringRef text, double &r_double)
{
    // A text without a native form has a null pointer here. It is then given length 0, which the
    // test below turns away, so the characters are never touched.
    const char_t *chars = ZVStringGetNativeCharPointer(text);
    uint32_t length = chars != nullptr ? ZVStringGetLength(text) : 0;
    uint32_t i = length != 0 && chars[0] == '-' ? 1 : 0;
    // Nine digits reach at most 999999999, so the int32_t sum below cannot overflow. A lone "-"
    // leaves no digits and is refused. "007" is refused too, since its value may depend on the
    // octal setting, and that lets TextToDouble try this function whatever the setting is.
    if (length - i == 0 || length - i > 9 || (chars[i] == '0' && length - i > 1))
        return false;
    int32_t value = 0;
    for (; i < length; i++)
    {
        if (chars[i] < '0' || chars[i] > '9')
            return false;
        // Each digit shifts the sum by one decimal place: "47" gives 4, then 4 * 10 + 7 = 47.
        value = value * 10 + (chars[i] - '0');
    }
    // The sign is applied last, on the integer; with at most nine digits the negated value fits as
    // well.
    r_double = chars[0] == '-' ? -value : value;
    return true;
}

// The reading of a native character alone, as the scanner reads it: a digit is its number, and
// every other character (a blank, a sign, a point) reads as none.
static inline bool OneCharToDouble(char_t c, double &r_double)
{
    if (c < '0' || c > '9')
        return false;
    r_double = double(c - '0');
    return true;
}

// The double of a text: its cached number, or the scanner's reading of the whole text. Only
// the parsed double is cached, and only when convertOctals is off, so that the same text reads
// the same wherever the cache is used.
static bool TextToDouble(ZVExecContext &ctxt, ZVStringRef text, double &r_double)
{
    // The empty text is the number 0, not a failure. The test comes first because the steps below
    // look at characters.
    if (ZVStringGetLength(text) == 0)
    {
        r_double = 0.0;
        return true;
    }
    // A text that came from a number answers here with its exact double, so its visible digits,
    // which may be rounded, are not scanned.
    if (ZVStringGetCachedNumber(text, r_double))
        return true;
    // The pointer stays null for longer texts and for a single character without a native form;
    // both go on to the general path below.
    const char_t *chars = ZVStringGetLength(text) == 1 ? ZVStringGetNativeCharPointer(text) : nullptr;
    // This answer is final in both directions: "7" is 7, and "-" is no number without asking the
    // scanner. Nothing is cached, as reading one character costs less than keeping the result.
    if (chars != nullptr)
        return OneCharToDouble(chars[0], r_double);
    bool octal = ctxt.convert_octals == 1;
    // A character without a native form, alone, is read through the normalised rendering of its
    // text, which is costly to make; the units that read as no number are remembered.
    ZV_LARGE_ZERO_STATIC static uint64_t s_no_number[65536 / 64];
    // A unit of -1 switches the table off, for longer texts and for octal reading, so the table
    // holds only results of the ordinary reading.
    int32_t unit = ZVStringGetLength(text) == 1 && !octal ? ZVStringGetCharAtIndex(text, 0) : -1;
    // The table has one bit for each 16-bit unit, 64 to a word. Unit 1046 is in word 1046 >> 6 =
    // 16 at bit 1046 & 63 = 22, since 16 * 64 + 22 = 1046. The table is static, so a remembered
    // unit stays remembered for every later text and context.
    if (unit >= 0 && (s_no_number[unit >> 6] & (uint64_t(1) << (unit & 63))) != 0)
        return false;
    double x;
    // False from ShortDecimalOf only means that the text is not in its simple form. The scanner
    // has the last word, and it is the only one of the two that is told about octals.
    if (!ShortDecimalOf(text, x) && !ZVStringToReal(text, x, octal))
    {
        // Only failures are marked. A character that does read as a number must stay out of the
        // table, or the next text made of it would be refused above.
        if (unit >= 0)
            s_no_number[unit >> 6] |= uint64_t(1) << (unit & 63);
        return false;
    }
    // A mutable text cannot keep a number; that is no failure of the conversion.
    if (!octal)
        ZVStringSetCachedNumber(text, x);
    // The result is written from the local x, so it does not depend on whether the text accepted
    // the cached number.
    r_double = x;
    return true;
}

// The double of a value that converts to a real (text, names, data); the flag says whether the
// value was one of those kinds at all.
static bool ValueTextToDouble(ZVExecContext &ctxt, ZVValueRef value, double &r_double)
{
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeName:
        // The number is cached on the name's own text, so a later conversion of the same name can
        // find it without scanning.
        return TextToDouble(ctxt, ZVNameGetString(reinterpret_cast<ZVNameRef>(value)), r_double);
    case kZVValueTypeCodeString:
        return TextToDouble(ctxt, reinterpret_cast<ZVStringRef>(value), r_double);
    case kZVValueTypeCodeData:
    {
        ZVStringRef text;
        // Decoding makes a text that must be released once it is read. The parsed number is
        // offered to that text, not to the data value.
        if (!ZVStringDecodeData(reinterpret_cast<ZVDataRef>(value), kZVStringEncodingNative, false, text))
            return false;
        bool done = TextToDouble(ctxt, text, r_double);
        ZVValueRelease(text);
        return done;
    }
    default:
        // Callers get the same false for a kind that has no number and for a text that does not
        // read as one, so they cannot tell the two apart.
        return false;
    }
}

// Booleans, arrays and lists fail here even where they have a text, because this function picks
// kinds itself and does not go through ZVExecContextConvertToString. An empty array is therefore
// no number, while an empty string is 0.
bool ZVExecContextConvertToNumber(ZVExecContext &ctxt, ZVValueRef value, ZVNumberRef &r_number)
{
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNull:
        return ZVNumberCreateWithInteger(0, r_number);
    case kZVValueTypeCodeNumber:
        // A number is handed back as the same record, so an integer stays an integer; the text
        // kinds below always go through ZVNumberCreateWithReal.
        r_number = ZVValueRetain(reinterpret_cast<ZVNumberRef>(value));
        return true;
    case kZVValueTypeCodeName:
    case kZVValueTypeCodeString:
    case kZVValueTypeCodeData:
    {
        double x;
        if (!ValueTextToDouble(ctxt, value, x))
            return false;
        return ZVNumberCreateWithReal(x, r_number);
    }
    default:
        return false;
    }
}

// The plain forms read a double straight from the text (no number record is made) and round it
// exactly as the number record would be rounded.
bool ZVExecContextConvertToDoubleValue(ZVExecContext &ctxt, ZVValueRef value, double &r_double)
{
    // The accepted kinds match those of ZVExecContextConvertToNumber, and the two must change
    // together. Null and numbers are answered here; everything else, including the kinds that
    // fail, is left to ValueTextToDouble.
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNull:
        r_double = 0.0;
        return true;
    case kZVValueTypeCodeNumber:
        r_double = ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(value));
        return true;
    default:
        return ValueTextToDouble(ctxt, value, r_double);
    }
}

// The number record is only a step on the way: it is made or retained, read by the rounding
// getter, and released. Empty text and null arrive as 0.
bool ZVExecContextConvertToInteger(ZVExecContext &ctxt, ZVValueRef value, int32_t &r_integer)
{
    ZVNumberRef number;
    if (!ZVExecContextConvertToNumber(ctxt, value, number))
        return false;
    r_integer = ZVNumberGetRoundedInteger(number);
    ZVValueRelease(number);
    return true;
}

bool ZVExecContextConvertToUnsignedInteger(ZVExecContext &ctxt, ZVValueRef value, uint32_t &r_integer)
{
    ZVNumberRef number;
    if (!ZVExecContextConvertToNumber(ctxt, value, number))
        return false;
    // The choice of getter is the only difference from the signed form. The conversion before it
    // is the same, so both accept exactly the same values.
    r_integer = ZVNumberGetUnsignedRounded(number);
    ZVValueRelease(number);
    return true;
}

// ---- Booleans and arrays ------------------------------------------------------------------------

static bool TextToBoolean(ZVStringRef text, ZVBooleanRef &r_boolean)
{
    // The comparison folds case, so the capitals of the text do not matter. Texts that are equal
    // to neither word fail, and "1" or the empty text is not taken as a boolean.
    if (ZVStringIsEqualTo(text, ZVTrueString, kZVStringOptionCompareFolded))
        r_boolean = ZVTrue;
    else if (ZVStringIsEqualTo(text, ZVFalseString, kZVStringOptionCompareFolded))
        r_boolean = ZVFalse;
    else
        return false;
    // Both constants are shared, so the reference is taken here once for either match; the failing
    // path has returned before it.
    ZVValueRetain(r_boolean);
    return true;
}

bool ZVExecContextConvertToBoolean(ZVExecContext &ctxt, ZVValueRef value, ZVBooleanRef &r_boolean)
{
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeBoolean:
        // A boolean is passed on as the same object, which keeps the identity test in
        // ZVExecContextConvertToBool valid.
        r_boolean = ZVValueRetain(value);
        return true;
    case kZVValueTypeCodeName:
        return TextToBoolean(ZVNameGetString(reinterpret_cast<ZVNameRef>(value)), r_boolean);
    case kZVValueTypeCodeString:
        return TextToBoolean(reinterpret_cast<ZVStringRef>(value), r_boolean);
    case kZVValueTypeCodeData:
    {
        ZVStringRef text;
        // The decoded text is a temporary of this branch. The result is a retained constant that
        // does not depend on it, so the text can be released before returning.
        if (!ZVStringDecodeData(reinterpret_cast<ZVDataRef>(value), kZVStringEncodingNative, false, text))
            return false;
        bool done = TextToBoolean(text, r_boolean);
        ZVValueRelease(text);
        return done;
    }
    default:
        // Null (the empty value), numbers, arrays and the other kinds are no booleans.
        return false;
    }
}

bool ZVExecContextConvertToBool(ZVExecContext &ctxt, ZVValueRef value, uint8_t &r_bool)
{
    // The common true value is answered without taking and dropping a reference; any other value
    // goes the full way.
    if (value == ZVTrue)
    {
        r_bool = 1;
        return true;
    }
    ZVBooleanRef boolean;
    if (!ZVExecContextConvertToBoolean(ctxt, value, boolean))
        return false;
    r_bool = boolean == ZVTrue ? 1 : 0;
    ZVValueRelease(boolean);
    return true;
}

// The empty value: null, or an empty string, name, data or array.
static bool IsEmptyValue(ZVValueRef value)
{
    // Kinds without a notion of emptiness, such as booleans and numbers, fall to the default: 0
    // and false are not empty.
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNull:
        return true;
    case kZVValueTypeCodeString:
        return ZVStringGetLength(reinterpret_cast<ZVStringRef>(value)) == 0;
    case kZVValueTypeCodeName:
        return ZVNameIsEmpty(reinterpret_cast<ZVNameRef>(value));
    case kZVValueTypeCodeData:
        return ZVDataIsEmpty(reinterpret_cast<ZVDataRef>(value));
    case kZVValueTypeCodeArray:
        return ZVArrayIsEmpty(reinterpret_cast<ZVArrayRef>(value));
    default:
        return false;
    }
}

bool ZVExecContextConvertToArray(ZVExecContext &ctxt, ZVValueRef value, ZVArrayRef &r_array, bool strict)
{
    // This test comes before the strict check, so null, empty text and empty data succeed even
    // when strict. An empty array is answered here with the shared constant, not with itself.
    if (IsEmptyValue(value))
    {
        r_array = ZVValueRetain(ZVEmptyArray);
        return true;
    }
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeArray)
    {
        r_array = ZVValueRetain(reinterpret_cast<ZVArrayRef>(value));
        return true;
    }
    if (strict)
        return false;
    // A scalar read as an array is an empty array, provided it has a text at all.
    ZVStringRef text;
    // The text is made only to learn whether the value has one, then dropped. When lenient, the
    // number 5 gives the empty array, while a kind that ZVExecContextConvertToString refuses makes
    // this fail.
    if (!ZVExecContextConvertToString(ctxt, value, text))
        return false;
    ZVValueRelease(text);
    r_array = ZVValueRetain(ZVEmptyArray);
    return true;
}

// ---- Forms through the text ---------------------------------------------------------------------

bool ZVExecContextConvertToData(ZVExecContext &ctxt, ZVValueRef value, ZVDataRef &r_data)
{
    // Data is returned as it is, so its bytes do not take a detour through text.
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
    {
        r_data = ZVValueRetain(reinterpret_cast<ZVDataRef>(value));
        return true;
    }
    ZVStringRef text;
    if (!ZVExecContextConvertToString(ctxt, value, text))
        return false;
    bool done = ZVDataCreateWithNativeText(text, r_data);
    ZVValueRelease(text);
    return done;
}

// The text of the number as ZVExecContextConvertToString makes it, into a buffer of
// kZVNumberTextRoom bytes; 0 when it does not fit.
static uint32_t NumberTextInto(ZVExecContext &ctxt, ZVNumberRef number, char *text)
{
    // A real that does not fit gives 0 from the formatter, which callers take as the sign to use
    // the general text route.
    if (!ZVNumberIsInteger(number))
        return ZVRealFormatInto(text, number->real, ctxt.number_format_width, ctxt.number_format_maximum,
                                ctxt.number_format_minimum);
    // std::to_chars writes no terminator, so one byte is held back for it. An int32_t needs at
    // most 11 characters, as in "-2147483648", so the buffer must have room for at least 12. The
    // returned length leaves the terminator out: -42 gives 3.
    std::to_chars_result made = std::to_chars(text, text + kZVNumberTextRoom - 1, number->integer);
    *made.ptr = '\0';
    return uint32_t(made.ptr - text);
}

// The name of a number's text, made once: an existing name is found without an allocation; a
// new one takes a text that keeps the number, as the string conversion makes it.
static bool NameOfNumberText(const char *digits, uint32_t length, double number, ZVNameRef &r_name)
{
    const char_t *chars = reinterpret_cast<const char_t *>(digits);
    ZVNameRef found = ZVNameFindWithNativeChars(chars, length);
    if (found != nullptr)
    {
        // The lookup only lends the name, so it is retained for the caller. The number argument
        // matters only on the path below, where a text is made.
        r_name = ZVValueRetain(found);
        return true;
    }
    ZVStringRef made, text;
    // CacheNumberAndFinish takes over made, so only text is left to release. The two calls must
    // stay in this order within the condition, as the second uses what the first creates.
    if (!ZVStringCreateWithNativeChars(chars, length, made) || !CacheNumberAndFinish(made, number, text))
        return false;
    bool done = ZVNameCreate(text, r_name);
    ZVValueRelease(text);
    return done;
}

bool ZVExecContextConvertToName(ZVExecContext &ctxt, ZVValueRef value, ZVNameRef &r_name)
{
    // A name is returned unchanged before any text is made.
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeName)
    {
        r_name = ZVValueRetain(reinterpret_cast<ZVNameRef>(value));
        return true;
    }
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeNumber)
    {
        ZVNumberRef number = reinterpret_cast<ZVNumberRef>(value);
        char digits[kZVNumberTextRoom];
        uint32_t length = NumberTextInto(ctxt, number, digits);
        // With length 0 control drops out of this block to the general route below, which makes
        // the text as a string without the fixed buffer. The result is then the name of the same
        // text, at a higher cost.
        if (length != 0)
            return NameOfNumberText(digits, length, ZVNumberGetDouble(number), r_name);
    }
    ZVStringRef text;
    if (!ZVExecContextConvertToString(ctxt, value, text))
        return false;
    bool done = ZVNameCreate(text, r_name);
    ZVValueRelease(text);
    return done;
}

bool ZVExecContextConvertDoubleToName(ZVExecContext &ctxt, double number, ZVNameRef &r_name)
{
    char digits[kZVNumberTextRoom];
    // The double goes straight to the real formatter, with the same three settings as
    // NumberTextInto uses for a real, which is what makes both routes reach the same name.
    uint32_t length = ZVRealFormatInto(digits, number, ctxt.number_format_width, ctxt.number_format_maximum,
                                       ctxt.number_format_minimum);
    if (length != 0)
        return NameOfNumberText(digits, length, number, r_name);
    // Only a text too long for the buffer needs the number record. ZVExecContextConvertToName then
    // does the work, and the record is released whatever the outcome.
    ZVNumberRef boxed;
    if (!ZVNumberCreateWithReal(number, boxed))
        return false;
    bool done = ZVExecContextConvertToName(ctxt, reinterpret_cast<ZVValueRef>(boxed), r_name);
    ZVValueRelease(boxed);
    return done;
}

bool ZVExecContextConvertToChar(ZVExecContext &ctxt, ZVValueRef value, char_t &r_char)
{
    ZVStringRef text;
    if (!ZVExecContextConvertToString(ctxt, value, text))
        return false;
    uint32_t length = ZVStringGetLength(text);
    // The test is on the text, not the kind of value: the number 7 gives the character "7", while
    // 12 fails because its text has two characters.
    bool done = length <= 1;
    if (done)
        r_char = length == 0 ? 0 : ZVStringGetNativeCharAtIndex(text, 0);
    ZVValueRelease(text);
    return done;
}

bool ZVExecContextConvertToColor(ZVExecContext &ctxt, ZVValueRef value, ZVColor &r_color)
{
    ZVStringRef text;
    if (!ZVExecContextConvertToString(ctxt, value, text))
        return false;
    // The parser may leave the colour undefined when it fails, so it fills a copy.
    ZVColor color = r_color;
    bool done = ZVTheColorHost.Get().ParseColor(text, color);
    ZVValueRelease(text);
    // The caller's colour changes only on success. ZVExecContextTryConvertToColor relies on this,
    // since its callers may keep a default in the result.
    if (done)
        r_color = color;
    return done;
}

bool ZVExecContextConvertToPoint(ZVExecContext &ctxt, ZVValueRef value, ZVPoint &r_point)
{
    ZVStringRef text;
    if (!ZVExecContextConvertToString(ctxt, value, text))
        return false;
    int16_t x, y;
    // The coordinates have no value until parsing succeeds, so they are read only when done is
    // true.
    bool done = ZVStringToPoint(text, x, y);
    ZVValueRelease(text);
    if (done)
        r_point = ZVPoint{x, y};
    return done;
}

// Reads left, top, right and bottom; with a minimum, a side that does not exceed the other
// gives an extent of 1, without one the difference is kept as it falls.
static bool ValueToRectangle(ZVExecContext &ctxt, ZVValueRef value, bool minimum_one, ZVRectangle &r_rectangle)
{
    ZVStringRef text;
    if (!ZVExecContextConvertToString(ctxt, value, text))
        return false;
    int16_t left, top, right, bottom;
    bool done = ZVStringToRectangle(text, left, top, right, bottom);
    ZVValueRelease(text);
    if (!done)
        return false;
    ZVRectangle rect;
    rect.x = left;
    rect.y = top;
    if (minimum_one)
    {
        // The subtraction is done in int, so the widest case, 32767 - -32768 = 65535, still fits
        // uint16_t. With left 10 and right 4 the width is 1.
        rect.width = right > left ? uint16_t(right - left) : 1;
        rect.height = bottom > top ? uint16_t(bottom - top) : 1;
    }
    else
    {
        // A negative difference wraps modulo 65536: left 10 and right 4 give -6, stored as 65530.
        // Equal sides give 0 here, where the branch above gives 1.
        rect.width = uint16_t(int32_t(right) - int32_t(left));
        rect.height = uint16_t(int32_t(bottom) - int32_t(top));
    }
    r_rectangle = rect;
    return true;
}

bool ZVExecContextConvertToRectangle(ZVExecContext &ctxt, ZVValueRef value, ZVRectangle &r_rectangle)
{
    // The flag true selects the minimum of 1; the optional form passes false and so differs in
    // more than how it reports failure.
    return ValueToRectangle(ctxt, value, true, r_rectangle);
}

// ---- Optional forms ---------------------------------------------------------------------------

bool ZVExecContextTryConvertToUnsignedInteger(ZVExecContext &ctxt, ZVValueRef value, bool &r_converted,
                                              uint32_t &r_integer)
{
    r_converted = ZVExecContextConvertToUnsignedInteger(ctxt, value, r_integer);
    return true;
}

bool ZVExecContextTryConvertToDouble(ZVExecContext &ctxt, ZVValueRef value, bool &r_converted, double &r_double)
{
    // Null and empty text count as converted, with the value 0; a boolean or an array clears the
    // flag.
    r_converted = ZVExecContextConvertToDoubleValue(ctxt, value, r_double);
    return true;
}

bool ZVExecContextTryConvertToColor(ZVExecContext &ctxt, ZVValueRef value, bool &r_converted, ZVColor &r_color)
{
    r_converted = ZVExecContextConvertToColor(ctxt, value, r_color);
    return true;
}

bool ZVExecContextTryConvertToPoint(ZVExecContext &ctxt, ZVValueRef value, bool &r_converted, ZVPoint &r_point)
{
    r_converted = ZVExecContextConvertToPoint(ctxt, value, r_point);
    return true;
}

bool ZVExecContextTryConvertToRectangle(ZVExecContext &ctxt, ZVValueRef value, bool &r_converted,
                                        ZVRectangle &r_rectangle)
{
    // This calls the shared helper directly, as going through ZVExecContextConvertToRectangle
    // would bring in the minimum extent of 1.
    r_converted = ValueToRectangle(ctxt, value, false, r_rectangle);
    return true;
}

// ---- Formatting -------------------------------------------------------------------------------

bool ZVExecContextFormatReal(ZVExecContext &ctxt, double value, ZVStringRef &r_string)
{
    // The format is the one ZVExecContextConvertToString uses for reals, but the text does not
    // pass through CacheNumberAndFinish, so no exact double is attached here.
    return ZVStringFormatNumber(value, ctxt.number_format_width, ctxt.number_format_maximum,
                                ctxt.number_format_minimum, r_string);
}

bool ZVExecContextFormatInteger(ZVExecContext &ctxt, int32_t value, ZVStringRef &r_string)
{
    return ZVStringFormat(r_string, "%d", value);
}

bool ZVExecContextFormatUnsigned(ZVExecContext &ctxt, uint32_t value, ZVStringRef &r_string)
{
    // The unsigned format matters above 2147483647: 4294967295 is written in full and not as -1.
    return ZVStringFormat(r_string, "%u", value);
}

bool ZVExecContextFormatColor(ZVExecContext &ctxt, const ZVColor &color, ZVStringRef &r_string)
{
    // The shift drops the low eight bits of each component, so 65535, 32768 and 0 give
    // "255,128,0". The casts give the variadic call the int that "%d" expects.
    return ZVStringFormat(r_string, "%d,%d,%d", int32_t(color.red >> 8), int32_t(color.green >> 8),
                          int32_t(color.blue >> 8));
}

// ---- Array elements ---------------------------------------------------------------------------

static bool FetchElement(ZVArrayRef array, ZVNameRef key, bool case_sensitive, ZVValueRef &r_element)
{
    // The element is lent by the array: none of the callers releases it, so it is used at once and
    // not kept. On false the callers leave it unread.
    return ZVArrayFetchElement(array, case_sensitive, key, r_element);
}

bool ZVExecContextCopyElementAsString(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                      ZVStringRef &r_string)
{
    ZVValueRef element;
    // The order matters: the && stops on a missing element, so the conversion never sees the unset
    // variable. The other plain forms below work the same way.
    return FetchElement(array, key, case_sensitive, element) &&
           ZVExecContextConvertToString(ctxt, element, r_string);
}

bool ZVExecContextCopyOptionalElementAsString(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                              bool case_sensitive, ZVStringRef &r_string)
{
    ZVValueRef element;
    // The default covers only a missing element. One that is present but has no text still makes
    // the call fail, and this holds for the other optional forms too.
    if (!FetchElement(array, key, case_sensitive, element))
    {
        r_string = ZVValueRetain(ZVEmptyString);
        return true;
    }
    return ZVExecContextConvertToString(ctxt, element, r_string);
}

bool ZVExecContextCopyElementAsBoolean(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                       ZVBooleanRef &r_boolean)
{
    ZVValueRef element;
    return FetchElement(array, key, case_sensitive, element) &&
           ZVExecContextConvertToBoolean(ctxt, element, r_boolean);
}

bool ZVExecContextCopyOptionalElementAsBoolean(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                               bool case_sensitive, ZVBooleanRef &r_boolean)
{
    ZVValueRef element;
    if (!FetchElement(array, key, case_sensitive, element))
    {
        r_boolean = ZVValueRetain(ZVFalse);
        return true;
    }
    // An element that is present but empty fails here, since empty text is not a boolean; only a
    // missing key gives ZVFalse.
    return ZVExecContextConvertToBoolean(ctxt, element, r_boolean);
}

bool ZVExecContextCopyElementAsNumber(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                      ZVNumberRef &r_number)
{
    ZVValueRef element;
    return FetchElement(array, key, case_sensitive, element) &&
           ZVExecContextConvertToNumber(ctxt, element, r_number);
}

bool ZVExecContextCopyElementAsInteger(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                       int32_t &r_integer)
{
    ZVValueRef element;
    return FetchElement(array, key, case_sensitive, element) &&
           ZVExecContextConvertToInteger(ctxt, element, r_integer);
}

bool ZVExecContextCopyElementAsUnsignedInteger(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                               bool case_sensitive, uint32_t &r_integer)
{
    ZVValueRef element;
    return FetchElement(array, key, case_sensitive, element) &&
           ZVExecContextConvertToUnsignedInteger(ctxt, element, r_integer);
}

bool ZVExecContextCopyElementAsDouble(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                      double &r_double)
{
    ZVValueRef element;
    return FetchElement(array, key, case_sensitive, element) &&
           ZVExecContextConvertToDoubleValue(ctxt, element, r_double);
}

bool ZVExecContextCopyElementAsArray(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                     ZVArrayRef &r_array)
{
    ZVValueRef element;
    // The lenient setting lets an element such as 5 come out as the empty array, so success does
    // not prove that the element was an array.
    return FetchElement(array, key, case_sensitive, element) &&
           ZVExecContextConvertToArray(ctxt, element, r_array, false);
}

bool ZVExecContextCopyOptionalElementAsArray(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                             bool case_sensitive, ZVArrayRef &r_array)
{
    ZVValueRef element;
    if (!FetchElement(array, key, case_sensitive, element))
    {
        r_array = ZVValueRetain(ZVEmptyArray);
        return true;
    }
    return ZVExecContextConvertToArray(ctxt, element, r_array, false);
}

static bool ElementToLines(ZVExecContext &ctxt, ZVValueRef element, ZVArrayRef &r_lines)
{
    ZVStringRef text;
    if (!ZVExecContextConvertToString(ctxt, element, text))
        return false;
    // The lines come back in a separate array, so the text can be released whether or not the
    // split worked.
    bool done = ZVStringSplit(text, ZVNewlineString, nullptr, kZVStringOptionCompareExact, r_lines);
    ZVValueRelease(text);
    return done;
}

bool ZVExecContextCopyElementAsLines(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                     ZVArrayRef &r_lines)
{
    ZVValueRef element;
    return FetchElement(array, key, case_sensitive, element) && ElementToLines(ctxt, element, r_lines);
}

bool ZVExecContextCopyOptionalElementAsLines(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                             bool case_sensitive, ZVArrayRef &r_lines)
{
    ZVValueRef element;
    if (!FetchElement(array, key, case_sensitive, element))
    {
        r_lines = ZVValueRetain(ZVEmptyArray);
        return true;
    }
    return ElementToLines(ctxt, element, r_lines);
}

static bool ElementToPath(ZVExecContext &ctxt, ZVValueRef element, ZVStringRef &r_path)
{
    ZVStringRef text;
    if (!ZVExecContextConvertToString(ctxt, element, text))
        return false;
    // The relative path is resolved at the time of the call, and the result is a new reference
    // apart from the text, which is released next.
    bool done = ZVSystemResolvePath(text, r_path);
    ZVValueRelease(text);
    return done;
}

bool ZVExecContextCopyElementAsPath(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                    ZVStringRef &r_path)
{
    ZVValueRef element;
    return FetchElement(array, key, case_sensitive, element) && ElementToPath(ctxt, element, r_path);
}

bool ZVExecContextCopyOptionalElementAsPath(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                            bool case_sensitive, ZVStringRef &r_path)
{
    ZVValueRef element;
    if (!FetchElement(array, key, case_sensitive, element))
    {
        r_path = ZVValueRetain(ZVEmptyString);
        return true;
    }
    return ElementToPath(ctxt, element, r_path);
}

// The element is split first, then each line is resolved into a second array. Both arrays are
// owned here until the end, and the first line that fails discards everything, so callers never
// receive a partial list.
static bool ElementToPaths(ZVExecContext &ctxt, ZVValueRef element, ZVArrayRef &r_paths)
{
    ZVArrayRef lines;
    if (!ElementToLines(ctxt, element, lines))
        return false;
    ZVArrayRef paths;
    if (!ZVArrayCreateMutable(paths))
    {
        ZVValueRelease(lines);
        return false;
    }
    bool done = true;
    uint32_t count = ZVArrayGetCount(lines);
    // The lines are keyed from 1 to count, so the loop starts at 1 and includes count. Each path
    // is stored under its line's index, which keeps the two arrays parallel. With no lines the
    // result is a new empty array.
    for (uint32_t index = 1; done && index <= count; index++)
    {
        ZVValueRef line;
        ZVStringRef path;
        done = ZVArrayFetchElementWithIndex(lines, int32_t(index), line) && ElementToPath(ctxt, line, path);
        if (done)
        {
            done = ZVArrayStoreElementWithIndex(paths, int32_t(index), path);
            // The reference to path is dropped even when storing fails, and only inside this
            // branch, because path has no value when the step before it failed.
            ZVValueRelease(path);
        }
    }
    ZVValueRelease(lines);
    if (!done)
    {
        ZVValueRelease(paths);
        return false;
    }
    // The only reference to the new array passes to the caller here, so it is not released on this
    // path.
    r_paths = paths;
    return true;
}

bool ZVExecContextCopyElementAsPaths(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key, bool case_sensitive,
                                     ZVArrayRef &r_paths)
{
    ZVValueRef element;
    return FetchElement(array, key, case_sensitive, element) && ElementToPaths(ctxt, element, r_paths);
}

bool ZVExecContextCopyOptionalElementAsPaths(ZVExecContext &ctxt, ZVArrayRef array, ZVNameRef key,
                                             bool case_sensitive, ZVArrayRef &r_paths)
{
    ZVValueRef element;
    if (!FetchElement(array, key, case_sensitive, element))
    {
        // The missing case gives the shared empty array, whereas ElementToPaths builds a new one;
        // the caller releases either in the same way.
        r_paths = ZVValueRetain(ZVEmptyArray);
        return true;
    }
    return ElementToPaths(ctxt, element, r_paths);
}
