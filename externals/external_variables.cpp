// Variable handles of the current external interface and the conversions between engine values
// and the value kinds. Numbers turned into text follow the number-format bits of the options;
// text parsed as a number accepts blanks around it, a sign, hexadecimal after "0x", octal after
// a leading 0 when octal conversion is on, and decimal digits; text handed out in an encoding
// that passes to the module is allocated with malloc, so the module frees it with free.
#include "externals/external_variables.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/support.h"
#include "script/variable.h"

namespace
{
// A handle that owns its value: the destructor gives up the reference, and SetValue replaces it
// with a copy of its own. Since the handle owns what it holds, a value it was given may be
// released by the giver straight afterwards.
class Temporary : public ZVExternalVariable
{
public:
    // Null stands for a handle that was not set or was cleared. The readers below treat null like
    // an empty value, so GetValue may hand it out as it is.
    ZVValueRef value = nullptr;
    ~Temporary() override { ZVValueRelease(value); }
    bool IsTemporary() override { return true; }
    bool IsTransient() override { return true; }
    ZVValueRef GetValue() override { return value; }
    bool SetValue(ZVValueRef new_value) override
    {
        // The copy is made before the old value is released. This keeps the old value when copying
        // fails, and it also lets new_value be the very value this handle holds, as when a handle
        // is fetched into itself. Releasing first could destroy the source of the copy.
        ZVValueRef copy = nullptr;
        if (new_value != nullptr && !ZVValueCopy(new_value, copy))
            return false;
        ZVValueRelease(value);
        value = copy;
        return true;
    }
};

// Owns its value as a Temporary does and still reports itself as transient, but not as temporary.
// ZVExternalVariableGetRetention therefore gives 0 for it, whatever its reference count is.
class Argument : public Temporary
{
public:
    bool IsTemporary() override { return false; }
};

// A handle that forwards reads and writes to a script variable. It keeps a bare pointer and does
// not release the variable, so the variable must outlive the handle. Without a variable it reads
// as null and refuses to be set.
class Reference : public ZVExternalVariable
{
public:
    ZVVariable *variable = nullptr;
    bool IsTemporary() override { return false; }
    bool IsTransient() override { return false; }
    ZVValueRef GetValue() override { return variable != nullptr ? ZVVariableGetValue(variable) : nullptr; }
    bool SetValue(ZVValueRef value) override
    {
        if (variable == nullptr)
            return false;
        // A null value means "make empty" in SetValue, and the variable has a call of its own for
        // that, so null does not reach ZVVariableSetValue.
        if (value == nullptr)
        {
            ZVVariableClear(variable);
            return true;
        }
        return ZVVariableSetValue(variable, value);
    }
};

// Stands in for the script's context when none is current, so that conversions called outside a
// running handler still have number formats and comparison settings to read. It is set up on the
// first call and then shared by later ones, so a change made to it stays.
ZVExecContext &DefaultContext()
{
    static ZVExecContext s_context;
    static bool s_made = false;
    if (!s_made)
    {
        ZVExecContextInit(s_context, nullptr, nullptr, nullptr);
        s_made = true;
    }
    return s_context;
}

// The low 8 bits of the options name the value kind. The higher bits read in this code are 26-27
// for the number format, 28-29 for octal conversion and 30-31 for case, so one word carries them
// together without overlap.
uint32_t KindOf(uint32_t options) { return options & 0xFF; }

// Bits 30-31 choose how array keys compare: 0 follows the context, 1 forces case-sensitive, 2 and
// 3 force caseless. For example 0x40000000 shifted right by 30 gives 1, so "Key" and "key" are
// different keys whatever the script has set.
bool CaseSensitive(uint32_t options)
{
    switch ((options >> 30) & 3)
    {
    case 0:
        return ZVExecContextIsCaseSensitive(ZVExternalContext());
    case 1:
        return true;
    default:
        return false;
    }
}

// Bits 28-29 work in the same manner as the case bits: 0 follows the context, 1 turns octal on, 2
// and 3 turn it off. 0x10000000 gives 1, and the text "010" is then read as 8 instead of 10.
bool ConvertOctals(uint32_t options)
{
    switch ((options >> 28) & 3)
    {
    case 0:
        return ZVExternalContext().convert_octals == 1;
    case 1:
        return true;
    default:
        return false;
    }
}

// Gives the caller a reference it must release, or null for a null value. Used where a value has
// to outlive a change of the handle it was read from.
ZVValueRef RetainOrNone(ZVValueRef value) { return value != nullptr ? ZVValueRetain(value) : nullptr; }

// Null is tested first, because handles report "nothing set" as null. Callers can thus treat a
// null and an empty value alike, but must still not pass the value on as an object merely because
// it counts as empty.
bool IsEmptyValue(ZVValueRef value) { return value == nullptr || ZVValueIsEmpty(value); }

bool IsArrayValue(ZVValueRef value)
{
    return value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeArray;
}

// Bits 26-27 choose the form: 0 uses the number format of the context, 1 is "%f", 2 is "%e" and 3
// is "%0.16g". With 0x04000000 the bits are 1, so 2.5 becomes "2.500000"; with 0x08000000 they are
// 2 and it becomes "2.500000e+00".
bool FormatNumber(double number, uint32_t options, ZVStringRef &r_string)
{
    const char *format = nullptr;
    switch ((options >> 26) & 3)
    {
    case 0:
        return ZVExecContextFormatReal(ZVExternalContext(), number, r_string);
    case 1:
        format = "%f";
        break;
    case 2:
        format = "%e";
        break;
    default:
        format = "%0.16g";
        break;
    }
    // "%f" writes out the whole integer part. The largest double has 309 digits before the point,
    // and with a sign, the point and six decimals that makes 317 characters, which fits. A longer
    // format would need this size checked again.
    char text[400];
    snprintf(text, sizeof text, format, number);
    return ZVStringCreateWithCString(text, r_string);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The integer forms of a text: sign, then hex, octal or decimal digits with an optional
// fraction of zeros. 10 for no number, 11 for a fraction, 16 out of range.
ZVExternalError ParseInteger(const char *text, uint32_t length, bool octals, bool is_unsigned, int64_t &r_value)
{
    // Blanks are cut from both ends by moving i and end; the text itself is not changed and needs
    // no terminator. A text of blanks only leaves i equal to end and is reported below as no
    // number.
    uint32_t i = 0, end = length;
    while (i < end && IsBlank(text[i]))
        i++;
    while (end > i && IsBlank(text[end - 1]))
        end--;
    bool negative = false;
    // One sign at most is taken, and it must touch the digits: in "- 5" the next character is a
    // blank, which no branch below accepts.
    if (i < end && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i >= end)
        return kZVExternalErrorNotANumber;
    uint64_t value = 0;
    bool overflow = false;
    auto add_digit = [&](uint32_t base, uint32_t digit) {
        // The limit is tested before multiplying, so the 64-bit value cannot wrap: from at most
        // 2^40, one more digit in base 16 stays just above 2^44. The flag is only looked at after
        // the whole text was read, so a long text with a bad character is reported as no number
        // and not as out of range.
        if (value > (UINT64_C(1) << 40))
            overflow = true;
        else
            value = value * base + digit;
    };
    // More than two characters must be left, so a bare "0x" does not count as hexadecimal. It goes
    // on to a later branch, where the "x" makes it no number.
    if (end - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
    {
        for (i += 2; i < end; i++)
        {
            char c = text[i];
            uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = uint32_t(c - 'A' + 10);
            else
                return kZVExternalErrorNotANumber;
            add_digit(16, digit);
        }
    }
    else if (octals && end - i > 1 && text[i] == '0')
    {
        // Starts behind the leading 0. "017" gives 1 * 8 + 7 = 15, while "08" is refused as no
        // number and does not fall back to decimal.
        for (i += 1; i < end; i++)
        {
            if (text[i] < '0' || text[i] > '7')
                return kZVExternalErrorNotANumber;
            add_digit(8, uint32_t(text[i] - '0'));
        }
    }
    else
    {
        // Remembers whether a digit stood before the point, so that ".0" can be taken as 0 while a
        // point alone, or no digits at all, is refused.
        bool digits = false;
        for (; i < end && text[i] >= '0' && text[i] <= '9'; i++)
        {
            add_digit(10, uint32_t(text[i] - '0'));
            digits = true;
        }
        if (i < end && text[i] == '.')
        {
            // Fraction digits are checked but not added to the value: "12.0" gives 12.
            bool fraction_digits = false, nonzero = false;
            for (i += 1; i < end && text[i] >= '0' && text[i] <= '9'; i++)
            {
                fraction_digits = true;
                nonzero = nonzero || text[i] != '0';
            }
            if (!digits && !fraction_digits)
                return kZVExternalErrorNotANumber;
            // The fraction error is given only when the digits reach the end of the text. "12.5"
            // is a number but no integer; "12.5x" is no number, which the test of i against end
            // below reports.
            if (i == end && nonzero)
                return kZVExternalErrorNotAnInteger;
        }
        else if (!digits)
            return kZVExternalErrorNotANumber;
        if (i != end)
            return kZVExternalErrorNotANumber;
    }
    if (overflow)
        return kZVExternalErrorNumericOverflow;
    if (is_unsigned)
    {
        // The sign is kept apart from the value, so a negative text has to be refused here: "-1"
        // would otherwise pass as 1. The largest accepted value is 4294967295.
        if (negative || value > UINT32_MAX)
            return kZVExternalErrorNumericOverflow;
    }
    else if (negative ? value > UINT64_C(0x80000000) : value > INT32_MAX)
        return kZVExternalErrorNumericOverflow;
    // The range tests come first and leave at most 2^31 here, so the negation in 64 bits cannot
    // overflow, even for "-2147483648". r_value is written on success only.
    r_value = negative ? -int64_t(value) : int64_t(value);
    return kZVExternalErrorNone;
}

// Reads a text as a double. Hexadecimal and, when on, octal forms go to ParseInteger and so have
// its signed 32-bit range; other forms are read by strtod and then checked, because strtod accepts
// more than the language does. r_value is written on success only, so a caller may pass the
// module's own pointer.
ZVExternalError ParseReal(const char *text, uint32_t length, bool octals, double &r_value)
{
    uint32_t i = 0;
    while (i < length && IsBlank(text[i]))
        i++;
    uint32_t rest = length - i;
    const char *start = text + i;
    // Hexadecimal and octal forms are integers.
    uint32_t sign = rest > 0 && (start[0] == '-' || start[0] == '+') ? 1 : 0;
    // The sign is skipped only for this test; ParseInteger gets the whole text and reads the sign
    // itself. "-0x10" gives -16. With octal on, "010" gives 8, whereas "0.5" has no octal digit
    // after its 0 and goes on to strtod.
    if ((rest > sign + 2 && start[sign] == '0' && (start[sign + 1] == 'x' || start[sign + 1] == 'X')) ||
        (octals && rest > sign + 1 && start[sign] == '0' && start[sign + 1] >= '0' && start[sign + 1] <= '7'))
    {
        int64_t integer = 0;
        ZVExternalError error = ParseInteger(text, length, octals, false, integer);
        if (error == kZVExternalErrorNone)
            r_value = double(integer);
        return error;
    }
    // The local buffer has 384 bytes and one is kept for the terminator. The count includes blanks
    // at the end, since only leading ones were skipped.
    if (rest == 0 || rest > 383)
        return kZVExternalErrorNotANumber;
    char copy[384];
    // strtod reads up to a terminator, and the text comes with a length instead, so it works on a
    // terminated copy.
    memcpy(copy, start, rest);
    copy[rest] = '\0';
    char *after = nullptr;
    errno = 0;
    double value = strtod(copy, &after);
    // strtod leaves its end pointer at the start when it could read nothing, which tells "no
    // number" apart from a real 0.
    if (after == copy)
        return kZVExternalErrorNotANumber;
    // Only blanks may follow the number: "1.5 " is accepted, "1.5 m" is not.
    while (*after != '\0' && IsBlank(*after))
        after++;
    if (*after != '\0')
        return kZVExternalErrorNotANumber;
    // strtod takes words such as "inf" and "nan", which are no numbers of the language.
    for (const char *p = copy; p < after; p++)
        if ((*p >= 'a' && *p <= 'z' && *p != 'e') || (*p >= 'A' && *p <= 'Z' && *p != 'E'))
            return kZVExternalErrorNotANumber;
    r_value = value;
    return kZVExternalErrorNone;
}

// Native text of a string into a fresh buffer (ZVMemory), with its length.
bool NativeOf(ZVStringRef string, char *&r_bytes, uint32_t &r_length)
{
    char_t *bytes = nullptr;
    if (!ZVStringConvertToNativeBuffer(string, bytes, r_length))
        return false;
    r_bytes = reinterpret_cast<char *>(bytes);
    return true;
}

// A copy in malloc'd memory for the module, with a terminator of the given width.
void *ModuleCopy(const void *bytes, size_t size, size_t terminator)
{
    void *copy = malloc(size + terminator);
    if (copy == nullptr)
        return nullptr;
    if (size > 0)
        memcpy(copy, bytes, size);
    memset(static_cast<char *>(copy) + size, 0, terminator);
    return copy;
}

// The text of whatever the handle holds at this moment. The string comes with a reference the
// caller must release; on an error r_string is left as the caller set it.
ZVExternalError TextOf(ZVExternalVariable *variable, uint32_t options, ZVStringRef &r_string)
{
    return ZVExternalValueToString(variable->GetValue(), options, r_string);
}

// The native text of a variable's value, in a buffer the caller frees.
ZVExternalError NativeTextOf(ZVExternalVariable *variable, uint32_t options, char *&r_bytes, uint32_t &r_length)
{
    ZVStringRef text = nullptr;
    ZVExternalError error = TextOf(variable, options, text);
    if (error == kZVExternalErrorNone && !NativeOf(text, r_bytes, r_length))
        error = kZVExternalErrorOutOfMemory;
    // The bytes are a buffer of their own, so the string can go before they are used. When a step
    // fails r_bytes is not filled, which is why callers start it as null before they pass it on
    // for freeing.
    ZVValueRelease(text);
    return error;
}

// The handle behind a reference, with the checks every function makes first: a handle (3) and,
// when the function needs one, a value pointer (4).
ZVExternalError Checked(ZVExternalVariableRef ref, const void *pointer, ZVExternalVariable *&r_variable)
{
    r_variable = ZVExternalVariableFromRef(ref);
    if (r_variable == nullptr)
        return kZVExternalErrorNoVariable;
    return pointer == nullptr ? kZVExternalErrorNoValue : kZVExternalErrorNone;
}

// A string made from a value of a text kind (5 to 10, 22).
ZVExternalError StringFromKind(uint32_t kind, const void *value, ZVStringRef &r_string)
{
    bool made = false;
    switch (kind)
    {
    case kZVExternalValueNativeText:
    {
        const ZVExternalText *text = static_cast<const ZVExternalText *>(value);
        made = ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(text->buffer), text->length, r_string);
        break;
    }
    case kZVExternalValueNativeCString:
        made = ZVStringCreateWithCString(static_cast<const char *>(value), r_string);
        break;
    case kZVExternalValueUTF8Text:
    {
        const ZVExternalText *text = static_cast<const ZVExternalText *>(value);
        made = ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text->buffer), text->length,
                                       kZVStringEncodingUTF8, false, r_string);
        break;
    }
    case kZVExternalValueUTF8CString:
    {
        const char *text = static_cast<const char *>(value);
        made = ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text), uint32_t(strlen(text)),
                                       kZVStringEncodingUTF8, false, r_string);
        break;
    }
    case kZVExternalValueUTF16Text:
    {
        const ZVExternalText16 *text = static_cast<const ZVExternalText16 *>(value);
        made = ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(text->buffer), text->length, r_string);
        break;
    }
    case kZVExternalValueUTF16CString:
        made = ZVStringCreateWithWString(static_cast<const unichar_t *>(value), r_string);
        break;
    case kZVExternalValueNativeChar:
        // The pointer leads to a single character with no terminator, so the length is given as 1.
        made = ZVStringCreateWithNativeChars(static_cast<const char_t *>(value), 1, r_string);
        break;
    default:
        return kZVExternalErrorInvalidValueType;
    }
    return made ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
}

// The value a store or an append gives, as a value; text kinds and numbers.
ZVExternalError ValueFromKind(uint32_t options, void *value, ZVValueRef &r_value)
{
    uint32_t kind = KindOf(options);
    bool made = false;
    switch (kind)
    {
    case kZVExternalValueVariable:
    {
        // For this kind the pointer is the source handle itself, not the address of a handle.
        ZVExternalVariable *other = ZVExternalVariableFromRef(static_cast<ZVExternalVariableRef>(value));
        if (other == nullptr)
            return kZVExternalErrorNoVariable;
        r_value = RetainOrNone(other->GetValue());
        // Returns here because null is a valid result for a handle without a value; the made flag
        // at the end would turn it into an out-of-memory error.
        return kZVExternalErrorNone;
    }
    case kZVExternalValueBoolean:
        r_value = ZVValueRetain(*static_cast<const bool *>(value) ? ZVTrue : ZVFalse);
        return kZVExternalErrorNone;
    case kZVExternalValueInteger:
    {
        ZVNumberRef number = nullptr;
        made = ZVNumberCreateWithInteger(*static_cast<const int32_t *>(value), number);
        r_value = reinterpret_cast<ZVValueRef>(number);
        break;
    }
    case kZVExternalValueCardinal:
    {
        ZVNumberRef number = nullptr;
        made = ZVNumberCreateWithUnsignedInteger(*static_cast<const uint32_t *>(value), number);
        r_value = reinterpret_cast<ZVValueRef>(number);
        break;
    }
    case kZVExternalValueReal:
    {
        ZVNumberRef number = nullptr;
        made = ZVNumberCreateWithReal(*static_cast<const double *>(value), number);
        r_value = reinterpret_cast<ZVValueRef>(number);
        break;
    }
    default:
    {
        ZVStringRef string = nullptr;
        ZVExternalError error = StringFromKind(kind, value, string);
        if (error != kZVExternalErrorNone)
            return error;
        r_value = reinterpret_cast<ZVValueRef>(string);
        return kZVExternalErrorNone;
    }
    }
    return made ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
}

// Makes an array key from a native or UTF-8 C string; other kinds are refused before the pointer
// is read. On success the caller has to release the name.
ZVExternalError KeyFromKind(uint32_t options, const void *key, ZVNameRef &r_name)
{
    uint32_t kind = KindOf(options);
    if (kind != kZVExternalValueNativeCString && kind != kZVExternalValueUTF8CString)
        return kZVExternalErrorInvalidValueType;
    ZVStringRef string = nullptr;
    ZVExternalError error = StringFromKind(kind, key, string);
    if (error != kZVExternalErrorNone)
        return error;
    // The string's reference is handed over with this call, so it is not released here; another
    // release would be one too many.
    return ZVNameCreateAndRelease(string, r_name) ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
}

// Shared by the signed and unsigned fetches. The result is 64 bits wide so that both 32-bit ranges
// fit, and the caller narrows it after the range was checked here. Numbers are tested directly,
// other values go through their text.
ZVExternalError FetchInteger(ZVExternalVariable *variable, uint32_t options, bool is_unsigned, int64_t &r_value)
{
    ZVValueRef value = variable->GetValue();
    if (value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeNumber)
    {
        double number = ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(value));
        // Small rounding errors of earlier arithmetic are forgiven, up to about 2.2e-15.
        // 3.0000000000000004 differs from 3 by about 4.4e-16 and gives 3; 2.5 rounds to 3, differs
        // by 0.5 and is refused as no integer.
        double whole = std::round(number);
        if (std::fabs(number - whole) > 10 * DBL_EPSILON)
            return kZVExternalErrorNotAnInteger;
        // Checked while still a double, since converting a double outside the target range to an
        // integer is undefined in C++.
        if (is_unsigned ? (whole < 0 || whole > double(UINT32_MAX)) : (whole < double(INT32_MIN) || whole > double(INT32_MAX)))
            return kZVExternalErrorNumericOverflow;
        r_value = int64_t(whole);
        return kZVExternalErrorNone;
    }
    char *bytes = nullptr;
    uint32_t length = 0;
    // An empty or unset value becomes an empty text here, which ParseInteger reports as no number.
    // It is not taken as 0.
    ZVExternalError error = NativeTextOf(variable, options, bytes, length);
    if (error == kZVExternalErrorNone)
        error = ParseInteger(bytes, length, ConvertOctals(options), is_unsigned, r_value);
    ZVMemoryDeallocate(bytes);
    return error;
}
} // namespace

// The buffer holds the native text last handed out through this handle, so pointers the module got
// from such a fetch end with the handle.
ZVExternalVariable::~ZVExternalVariable() { ZVMemoryDeallocate(buffer); }

ZVExternalVariable *ZVExternalVariableCreateTemporary() { return new (std::nothrow) Temporary(); }

// The first value is retained and not copied, unlike one given later through SetValue. The
// destructor releases it either way, so the retain is needed to balance it.
ZVExternalVariable *ZVExternalVariableCreateArgument(ZVValueRef value)
{
    Argument *argument = new (std::nothrow) Argument();
    if (argument != nullptr && value != nullptr)
        argument->value = ZVValueRetain(value);
    return argument;
}

ZVExternalVariable *ZVExternalVariableCreateReference(ZVVariable *variable)
{
    Reference *reference = new (std::nothrow) Reference();
    if (reference != nullptr)
        reference->variable = variable;
    return reference;
}

// Only temporary handles show their count; arguments and references give 0.
uint32_t ZVExternalVariableGetRetention(ZVExternalVariable *variable)
{
    return variable->IsTemporary() ? variable->references : 0;
}

void ZVExternalVariableRetainHandle(ZVExternalVariable *variable) { variable->references += 1; }

// Deletes the handle when the last reference goes, and with it the value or buffer it owns. Null
// is allowed, so error paths can pass a handle that could not be made. A handle living on the
// stack must not come here, since it would be deleted.
void ZVExternalVariableReleaseHandle(ZVExternalVariable *variable)
{
    if (variable != nullptr && --variable->references == 0)
        delete variable;
}

// Asked for anew at each use and not stored, because the current context can change between calls
// from a module.
ZVExecContext &ZVExternalContext()
{
    return ZVCurrentExecContext != nullptr ? *ZVCurrentExecContext : DefaultContext();
}

// The conversion that fetches, appends and number parsing rest on. Null and empty values give the
// empty string and arrays are an error, so callers see no partial text. The string comes with a
// reference the caller releases, the shared empty string included.
ZVExternalError ZVExternalValueToString(ZVValueRef value, uint32_t options, ZVStringRef &r_string)
{
    if (IsEmptyValue(value))
    {
        r_string = ZVValueRetain(ZVEmptyString);
        return kZVExternalErrorNone;
    }
    bool made = false;
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeArray:
        return kZVExternalErrorNotAString;
    case kZVValueTypeCodeNumber:
    {
        ZVNumberRef number = reinterpret_cast<ZVNumberRef>(value);
        // With format bits 0 the value itself is given to the context; otherwise its double is
        // formatted in the form asked for.
        if (((options >> 26) & 3) == 0)
            made = ZVExecContextConvertToString(ZVExternalContext(), value, r_string);
        else
            made = FormatNumber(ZVNumberGetDouble(number), options, r_string);
        break;
    }
    case kZVValueTypeCodeData:
    {
        ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
        // The bytes of a data value are taken one for one as native characters, with no check that
        // they are text.
        made = ZVStringCreateWithNativeChars(ZVDataGetBytePointer(data), ZVDataGetByteCount(data), r_string);
        break;
    }
    default:
        made = ZVExecContextConvertToString(ZVExternalContext(), value, r_string);
        break;
    }
    return made ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
}

// Writes a string to r_value in the form the kind asks for. Native text is lent from the holder's
// buffer if there is one, and is otherwise a malloc'd copy like the UTF-8 and UTF-16 kinds. An
// error leaves r_value unwritten and the temporary buffer freed.
ZVExternalError ZVExternalStringFetch(ZVStringRef string, uint32_t kind, ZVExternalVariable *holder, void *r_value)
{
    switch (kind)
    {
    case kZVExternalValueNativeText:
    case kZVExternalValueNativeCString:
    {
        char *bytes = nullptr;
        uint32_t length = 0;
        if (!NativeOf(string, bytes, length))
            return kZVExternalErrorOutOfMemory;
        // Tested before the holder's buffer is replaced, so a refused fetch leaves the text handed
        // out earlier intact. The counted kind gives the length with the text and may hold zeros.
        if (kind == kZVExternalValueNativeCString && memchr(bytes, 0, length) != nullptr)
        {
            ZVMemoryDeallocate(bytes);
            return kZVExternalErrorNotACString;
        }
        if (holder != nullptr)
        {
            // The holder keeps one native text at a time: this ends the one from the previous
            // native fetch, and a module that still needs that text must have copied it.
            ZVMemoryDeallocate(holder->buffer);
            holder->buffer = bytes;
        }
        else
        {
            // Without a holder nobody would free the buffer later, and the module frees with free,
            // so the text moves from ZVMemory to malloc'd memory.
            char *copy = static_cast<char *>(ModuleCopy(bytes, length, 1));
            ZVMemoryDeallocate(bytes);
            if (copy == nullptr)
                return kZVExternalErrorOutOfMemory;
            bytes = copy;
        }
        if (kind == kZVExternalValueNativeText)
            *static_cast<ZVExternalText *>(r_value) = {bytes, length};
        else
            *static_cast<const char **>(r_value) = bytes;
        return kZVExternalErrorNone;
    }
    case kZVExternalValueUTF8Text:
    case kZVExternalValueUTF8CString:
    {
        char *bytes = nullptr;
        uint32_t length = 0;
        if (!ZVStringConvertToUTF8(string, bytes, length))
            return kZVExternalErrorOutOfMemory;
        // A C string cannot carry a zero byte: cutting the text short would hand out less than
        // the value holds.
        if (kind == kZVExternalValueUTF8CString && memchr(bytes, 0, length) != nullptr)
        {
            ZVMemoryDeallocate(bytes);
            return kZVExternalErrorNotACString;
        }
        char *copy = static_cast<char *>(ModuleCopy(bytes, length, 1));
        // The converted buffer is freed before the copy is tested, so the failing path has nothing
        // left to free.
        ZVMemoryDeallocate(bytes);
        if (copy == nullptr)
            return kZVExternalErrorOutOfMemory;
        if (kind == kZVExternalValueUTF8Text)
            *static_cast<ZVExternalText *>(r_value) = {copy, length};
        else
            *static_cast<const char **>(r_value) = copy;
        return kZVExternalErrorNone;
    }
    case kZVExternalValueUTF16Text:
    case kZVExternalValueUTF16CString:
    {
        unichar_t *units = nullptr;
        uint32_t count = 0;
        if (!ZVStringConvertToUTF16(string, units, count))
            return kZVExternalErrorOutOfMemory;
        bool has_zero = false;
        for (uint32_t i = 0; i < count && !has_zero; i++)
            has_zero = units[i] == 0;
        if (kind == kZVExternalValueUTF16CString && has_zero)
        {
            ZVMemoryDeallocate(units);
            return kZVExternalErrorNotACString;
        }
        // The size is in bytes but the count in units: three units need 6 bytes and a terminator
        // of 2. The length handed out below stays 3.
        uint16_t *copy = static_cast<uint16_t *>(ModuleCopy(units, count * sizeof(unichar_t), sizeof(unichar_t)));
        ZVMemoryDeallocate(units);
        if (copy == nullptr)
            return kZVExternalErrorOutOfMemory;
        if (kind == kZVExternalValueUTF16Text)
            *static_cast<ZVExternalText16 *>(r_value) = {copy, count};
        else
            *static_cast<const uint16_t **>(r_value) = copy;
        return kZVExternalErrorNone;
    }
    case kZVExternalValueNativeChar:
    {
        char *bytes = nullptr;
        uint32_t length = 0;
        // An empty text gives a zero character and no error; of a longer text only the first
        // character is taken.
        if (!NativeOf(string, bytes, length))
            return kZVExternalErrorOutOfMemory;
        *static_cast<char *>(r_value) = length > 0 ? bytes[0] : '\0';
        ZVMemoryDeallocate(bytes);
        return kZVExternalErrorNone;
    }
    default:
        return kZVExternalErrorInvalidValueType;
    }
}

ZVExternalError ZVExternalVariableCreate(ZVExternalVariableRef *r_variable)
{
    if (r_variable == nullptr)
        return kZVExternalErrorNoVariable;
    ZVExternalVariable *variable = ZVExternalVariableCreateTemporary();
    // A handle that could not be made is no success.
    if (variable == nullptr)
    {
        *r_variable = nullptr;
        return kZVExternalErrorOutOfMemory;
    }
    *r_variable = ZVExternalVariableToRef(variable);
    return kZVExternalErrorNone;
}

ZVExternalError ZVExternalVariableRetain(ZVExternalVariableRef variable)
{
    if (variable == nullptr)
        return kZVExternalErrorNoVariable;
    ZVExternalVariableRetainHandle(ZVExternalVariableFromRef(variable));
    return kZVExternalErrorNone;
}

ZVExternalError ZVExternalVariableRelease(ZVExternalVariableRef variable)
{
    if (variable == nullptr)
        return kZVExternalErrorNoVariable;
    ZVExternalVariableReleaseHandle(ZVExternalVariableFromRef(variable));
    return kZVExternalErrorNone;
}

// Answers questions about a handle without changing it. The selector decides the type written
// through r_value, a bool or a 32-bit number, so the caller's variable must have that width. An
// unknown selector is an error and writes nothing.
ZVExternalError ZVExternalVariableQuery(ZVExternalVariableRef ref, uint32_t selector, void *r_value)
{
    ZVExternalVariable *variable = nullptr;
    ZVExternalError checked = Checked(ref, r_value, variable);
    if (checked != kZVExternalErrorNone)
        return checked;
    ZVValueRef value = variable->GetValue();
    bool empty = IsEmptyValue(value);
    bool array = IsArrayValue(value);
    switch (selector)
    {
    case kZVExternalVariableQueryIsTemporary:
        *static_cast<bool *>(r_value) = variable->IsTemporary();
        break;
    case kZVExternalVariableQueryIsTransient:
        *static_cast<bool *>(r_value) = variable->IsTransient();
        break;
    case kZVExternalVariableQueryFormat:
    {
        // Empty values, booleans, names, strings and data give 1, numbers 2 and arrays 4; another
        // type leaves 0. Empty is tested first, because the value can be null and has no type code
        // to ask for then.
        uint32_t format = 0;
        if (empty)
            format = 1;
        else
            switch (ZVValueGetTypeCode(value))
            {
            case kZVValueTypeCodeNumber:
                format = 2;
                break;
            case kZVValueTypeCodeArray:
                format = 4;
                break;
            case kZVValueTypeCodeBoolean:
            case kZVValueTypeCodeName:
            case kZVValueTypeCodeString:
            case kZVValueTypeCodeData:
                format = 1;
                break;
            default:
                break;
            }
        *static_cast<uint32_t *>(r_value) = format;
        break;
    }
    case kZVExternalVariableQueryRetention:
        *static_cast<uint32_t *>(r_value) = ZVExternalVariableGetRetention(variable);
        break;
    // An empty value counts as an array, and as a sequence below, because it can become one:
    // looking up a key with create set turns it into an array.
    case kZVExternalVariableQueryIsAnArray:
        *static_cast<bool *>(r_value) = empty || array;
        break;
    case kZVExternalVariableQueryIsASequence:
        *static_cast<bool *>(r_value) =
            empty || (array && ZVArrayIsSequence(reinterpret_cast<ZVArrayRef>(value)));
        break;
    case kZVExternalVariableQueryIsEmpty:
        *static_cast<bool *>(r_value) = empty;
        break;
    default:
        return kZVExternalErrorInvalidVariableQuery;
    }
    return kZVExternalErrorNone;
}

ZVExternalError ZVExternalVariableClear(ZVExternalVariableRef ref)
{
    ZVExternalVariable *variable = ZVExternalVariableFromRef(ref);
    if (variable == nullptr)
        return kZVExternalErrorNoVariable;
    // Null is the "make empty" value of SetValue: a temporary or an argument drops its value, a
    // reference clears the script variable.
    return variable->SetValue(nullptr) ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
}

ZVExternalError ZVExternalVariableExchange(ZVExternalVariableRef first_ref, ZVExternalVariableRef second_ref)
{
    ZVExternalVariable *first = ZVExternalVariableFromRef(first_ref);
    ZVExternalVariable *second = ZVExternalVariableFromRef(second_ref);
    if (first == nullptr || second == nullptr)
        return kZVExternalErrorNoVariable;
    // Both values are retained before either handle changes. The first SetValue replaces the value
    // a came from, and without the extra reference a could be gone before it is stored in the
    // second handle.
    ZVValueRef a = RetainOrNone(first->GetValue());
    ZVValueRef b = RetainOrNone(second->GetValue());
    bool ok = first->SetValue(b) && second->SetValue(a);
    ZVValueRelease(a);
    ZVValueRelease(b);
    return ok ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
}

ZVExternalError ZVExternalVariableStore(ZVExternalVariableRef ref, uint32_t options, void *value)
{
    ZVExternalVariable *variable = nullptr;
    ZVExternalError checked = Checked(ref, value, variable);
    if (checked != kZVExternalErrorNone)
        return checked;
    // The value is made completely before the variable is touched, so an unknown kind or a failed
    // conversion leaves the old value in place. It may stay null when the source is a handle
    // without a value, and the store then clears the target.
    ZVValueRef made = nullptr;
    ZVExternalError error = ValueFromKind(options, value, made);
    if (error != kZVExternalErrorNone)
        return error;
    bool stored = variable->SetValue(made);
    ZVValueRelease(made);
    return stored ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
}

// Writes the value in the kind asked for. Numbers and booleans that already have the right type
// are read directly, others by way of their text, so a string "12" can be fetched as an integer.
// Native text is kept in this handle's buffer and stays valid until the next native text fetch
// through the handle or its end.
ZVExternalError ZVExternalVariableFetch(ZVExternalVariableRef ref, uint32_t options, void *r_value)
{
    ZVExternalVariable *variable = nullptr;
    ZVExternalError checked = Checked(ref, r_value, variable);
    if (checked != kZVExternalErrorNone)
        return checked;
    uint32_t kind = KindOf(options);
    ZVValueRef value = variable->GetValue();
    switch (kind)
    {
    case kZVExternalValueVariable:
    {
        // Here r_value is the target handle itself, not a place to write a handle to. The target
        // gets the value through its own SetValue.
        ZVExternalVariable *target = ZVExternalVariableFromRef(static_cast<ZVExternalVariableRef>(r_value));
        return target->SetValue(value) ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
    }
    case kZVExternalValueBoolean:
    {
        // Booleans are told apart by identity, since true is the one shared object ZVTrue.
        // Comparing pointers is enough once the type is known.
        if (value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeBoolean)
        {
            *static_cast<bool *>(r_value) = value == reinterpret_cast<ZVValueRef>(ZVTrue);
            return kZVExternalErrorNone;
        }
        ZVStringRef text = nullptr;
        // A value of another type counts by its text: "true" and "false" in upper or lower case.
        // Others, an empty value among them, give an error and leave r_value as it was.
        ZVExternalError error = TextOf(variable, options, text);
        if (error != kZVExternalErrorNone)
            return error;
        if (ZVStringIsEqualToCString(text, "true", kZVStringOptionCompareCaseless))
            *static_cast<bool *>(r_value) = true;
        else if (ZVStringIsEqualToCString(text, "false", kZVStringOptionCompareCaseless))
            *static_cast<bool *>(r_value) = false;
        else
            error = kZVExternalErrorNotABoolean;
        ZVValueRelease(text);
        return error;
    }
    case kZVExternalValueInteger:
    case kZVExternalValueCardinal:
    {
        int64_t integer = 0;
        // FetchInteger has checked the range for the kind, so the narrowing below loses nothing.
        ZVExternalError error = FetchInteger(variable, options, kind == kZVExternalValueCardinal, integer);
        if (error != kZVExternalErrorNone)
            return error;
        if (kind == kZVExternalValueInteger)
            *static_cast<int32_t *>(r_value) = int32_t(integer);
        else
            *static_cast<uint32_t *>(r_value) = uint32_t(integer);
        return kZVExternalErrorNone;
    }
    case kZVExternalValueReal:
    {
        if (value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeNumber)
        {
            *static_cast<double *>(r_value) = ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(value));
            return kZVExternalErrorNone;
        }
        char *bytes = nullptr;
        uint32_t length = 0;
        ZVExternalError error = NativeTextOf(variable, options, bytes, length);
        if (error == kZVExternalErrorNone)
            error = ParseReal(bytes, length, ConvertOctals(options), *static_cast<double *>(r_value));
        ZVMemoryDeallocate(bytes);
        return error;
    }
    default:
    {
        ZVStringRef text = nullptr;
        ZVExternalError error = TextOf(variable, options, text);
        if (error != kZVExternalErrorNone)
            return error;
        error = ZVExternalStringFetch(text, kind, variable, r_value);
        ZVValueRelease(text);
        return error;
    }
    }
}

// Joins the text of the variable and the text of the new value and stores the result as a string,
// also when both were numbers: 1 and 2 give "12". The number-format bits apply to the current
// value too, so the same options can rewrite digits already there. An array cannot be appended to.
ZVExternalError ZVExternalVariableAppend(ZVExternalVariableRef ref, uint32_t options, void *value)
{
    ZVExternalVariable *variable = nullptr;
    ZVExternalError checked = Checked(ref, value, variable);
    if (checked != kZVExternalErrorNone)
        return checked;
    ZVStringRef current = nullptr;
    ZVExternalError error = TextOf(variable, options, current);
    if (error != kZVExternalErrorNone)
        return error;
    ZVStringRef added = nullptr;
    uint32_t kind = KindOf(options);
    // The longest text written here is "-2147483648", 11 characters and a terminator; real numbers
    // do not use this buffer.
    char number[64];
    switch (kind)
    {
    case kZVExternalValueVariable:
    {
        ZVExternalVariable *other = ZVExternalVariableFromRef(static_cast<ZVExternalVariableRef>(value));
        error = TextOf(other, options, added);
        break;
    }
    case kZVExternalValueBoolean:
        added = ZVValueRetain(*static_cast<const bool *>(value) ? ZVTrueString : ZVFalseString);
        break;
    case kZVExternalValueInteger:
        snprintf(number, sizeof number, "%d", *static_cast<const int32_t *>(value));
        error = ZVStringCreateWithCString(number, added) ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
        break;
    case kZVExternalValueCardinal:
        snprintf(number, sizeof number, "%u", *static_cast<const uint32_t *>(value));
        error = ZVStringCreateWithCString(number, added) ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
        break;
    case kZVExternalValueReal:
        // Unlike the integer kinds above, a real number follows the format bits of the options or
        // the context.
        error = FormatNumber(*static_cast<const double *>(value), options, added) ? kZVExternalErrorNone
                                                                                  : kZVExternalErrorOutOfMemory;
        break;
    default:
        error = StringFromKind(kind, value, added);
        break;
    }
    // Stays null unless both texts were made. The variable is set last, so an earlier error leaves
    // it unchanged, and the three references are given up on one common path.
    ZVStringRef joined = nullptr;
    if (error == kZVExternalErrorNone)
        error = ZVStringFormat(joined, "%@%@", current, added) ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
    if (error == kZVExternalErrorNone && !variable->SetValue(reinterpret_cast<ZVValueRef>(joined)))
        error = kZVExternalErrorOutOfMemory;
    ZVValueRelease(joined);
    ZVValueRelease(added);
    ZVValueRelease(current);
    return error;
}

ZVExternalError ZVExternalVariableCountKeys(ZVExternalVariableRef ref, uint32_t *r_count)
{
    ZVExternalVariable *variable = nullptr;
    ZVExternalError checked = Checked(ref, r_count, variable);
    if (checked != kZVExternalErrorNone)
        return checked;
    ZVValueRef value = variable->GetValue();
    // An empty value counts as an array without keys and gives 0; a value that is neither empty
    // nor an array is an error and leaves r_count unwritten.
    if (IsEmptyValue(value))
        *r_count = 0;
    else if (IsArrayValue(value))
        *r_count = ZVArrayGetCount(reinterpret_cast<ZVArrayRef>(value));
    else
        return kZVExternalErrorNotAnArray;
    return kZVExternalErrorNone;
}

ZVExternalError ZVExternalVariableIterate(ZVExternalVariableRef ref, uintptr_t *x_iterator, uint32_t options,
                                          void *r_key, ZVExternalVariableRef *r_element)
{
    ZVExternalVariable *variable = ZVExternalVariableFromRef(ref);
    if (variable == nullptr)
        return kZVExternalErrorNoVariable;
    if (x_iterator == nullptr)
        return kZVExternalErrorNoIterator;
    ZVValueRef value = variable->GetValue();
    // Without an array the position goes back to 0. An empty value is no error here, as in the key
    // count.
    if (!IsArrayValue(value))
    {
        *x_iterator = 0;
        return IsEmptyValue(value) ? kZVExternalErrorNone : kZVExternalErrorNotAnArray;
    }
    // An element without a place for its key is refused. With neither wanted the call succeeds and
    // does not move the position.
    if (r_key == nullptr)
        return r_element != nullptr ? kZVExternalErrorNoVariable : kZVExternalErrorNone;
    uint32_t kind = KindOf(options);
    // The kind is checked before the array is stepped, so a kind that cannot carry a key is
    // refused even when no element is left.
    if (kind != kZVExternalValueVariable && kind != kZVExternalValueBoolean && kind != kZVExternalValueInteger &&
        kind != kZVExternalValueCardinal && kind != kZVExternalValueReal && kind != kZVExternalValueNativeText &&
        kind != kZVExternalValueNativeCString && kind != kZVExternalValueUTF8CString)
        return kZVExternalErrorInvalidValueType;
    // Steps a local copy of the position. The caller's one is written only after the key and the
    // element were handed out, so a call that fails on the way leaves it on the same element.
    uintptr_t position = *x_iterator;
    ZVNameRef key = nullptr;
    ZVValueRef element = nullptr;
    if (!ZVArrayIterate(reinterpret_cast<ZVArrayRef>(value), position, key, element))
        return kZVExternalErrorNone;

    // The key in the kind asked for: through a temporary holding its text.
    Temporary key_holder;
    if (!key_holder.SetValue(reinterpret_cast<ZVValueRef>(ZVNameGetString(key))))
        return kZVExternalErrorOutOfMemory;
    ZVExternalError error;
    // Native text fetched through key_holder would lie in its buffer and be freed when this
    // function returns. Passing no holder gives the module a malloc'd copy instead. The other
    // kinds write plain values, fill a handle or allocate their own copy, so they may use the
    // ordinary fetch.
    if (kind == kZVExternalValueNativeText || kind == kZVExternalValueNativeCString)
        error = ZVExternalStringFetch(ZVNameGetString(key), kind, nullptr, r_key);
    else
        error = ZVExternalVariableFetch(ZVExternalVariableToRef(&key_holder), options, r_key);
    if (error != kZVExternalErrorNone)
        return error;
    if (r_element != nullptr)
    {
        // The element comes out as a new temporary with its own copy, so it stays valid when the
        // array is changed or cleared during the loop.
        ZVExternalVariable *copy = ZVExternalVariableCreateTemporary();
        if (copy == nullptr || !copy->SetValue(element))
        {
            ZVExternalVariableReleaseHandle(copy);
            return kZVExternalErrorOutOfMemory;
        }
        *r_element = ZVExternalVariableToRef(copy);
    }
    *x_iterator = position;
    return kZVExternalErrorNone;
}

// Removes a key by changing a copy of the array and storing it back. The options give both the
// kind of the key and whether its case matters. An empty variable is not an array here and gives
// an error, unlike in the count and the iteration.
ZVExternalError ZVExternalVariableRemoveKey(ZVExternalVariableRef ref, uint32_t options, void *key)
{
    ZVExternalVariable *variable = nullptr;
    ZVExternalError checked = Checked(ref, key, variable);
    if (checked != kZVExternalErrorNone)
        return checked;
    ZVValueRef value = variable->GetValue();
    if (!IsArrayValue(value))
        return kZVExternalErrorNotAnArray;
    ZVNameRef name = nullptr;
    ZVExternalError error = KeyFromKind(options, key, name);
    if (error != kZVExternalErrorNone)
        return error;
    ZVArrayRef copy = nullptr;
    // The steps run in order and stop at the first failure, so the variable is set only with a
    // copy from which the key was removed. Working on a copy keeps the change away from others
    // that hold the same array. A failure in one of the steps gives the one general error.
    bool removed = ZVArrayMutableCopy(reinterpret_cast<ZVArrayRef>(value), copy) &&
                   ZVArrayRemoveElement(copy, CaseSensitive(options), name) &&
                   variable->SetValue(reinterpret_cast<ZVValueRef>(copy));
    ZVValueRelease(copy);
    ZVValueRelease(name);
    return removed ? kZVExternalErrorNone : kZVExternalErrorFailed;
}

// Finds an element by key and hands out a new temporary handle with a copy of it. With create set,
// a missing key is first added with an empty value. Without it a missing key is no error: the
// result is success with a null element, so the caller must test r_element and not only the error.
ZVExternalError ZVExternalVariableLookupKey(ZVExternalVariableRef ref, uint32_t options, void *key, bool create,
                                            ZVExternalVariableRef *r_element)
{
    ZVExternalVariable *variable = ZVExternalVariableFromRef(ref);
    if (variable == nullptr || r_element == nullptr)
        return kZVExternalErrorNoVariable;
    if (key == nullptr)
        return kZVExternalErrorNoValue;
    ZVValueRef value = variable->GetValue();
    bool empty = IsEmptyValue(value);
    if (!empty && !IsArrayValue(value))
        return kZVExternalErrorNotAnArray;
    *r_element = nullptr;
    // An empty value has no keys, so the answer is known before the key is read; the kind of the
    // key is not checked on this path.
    if (empty && !create)
        return kZVExternalErrorNone;
    ZVNameRef name = nullptr;
    ZVExternalError error = KeyFromKind(options, key, name);
    if (error != kZVExternalErrorNone)
        return error;
    bool case_sensitive = CaseSensitive(options);
    ZVValueRef element = nullptr;
    // The empty test must come first, because an empty value may be null or a string and is no
    // array to search.
    bool found = !empty && ZVArrayFetchElement(reinterpret_cast<ZVArrayRef>(value), case_sensitive, name, element);
    if (!found && create)
    {
        // The element is made empty, so the variable becomes an array holding it.
        ZVArrayRef copy = nullptr;
        // An empty variable starts with a new array, another with a copy of its own. The variable
        // is set last, so a failure before that leaves it as it was.
        bool made = (empty ? ZVArrayCreateMutable(copy)
                           : ZVArrayMutableCopy(reinterpret_cast<ZVArrayRef>(value), copy)) &&
                    ZVArrayStoreElement(copy, case_sensitive, name, ZVEmptyString) &&
                    variable->SetValue(reinterpret_cast<ZVValueRef>(copy));
        ZVValueRelease(copy);
        if (!made)
        {
            ZVValueRelease(name);
            return kZVExternalErrorOutOfMemory;
        }
        // The element just stored is the shared empty string, so it is used directly. The array
        // need not be searched again, and value is no longer used, since SetValue may have
        // replaced it.
        element = reinterpret_cast<ZVValueRef>(ZVEmptyString);
        found = true;
    }
    ZVValueRelease(name);
    if (!found)
        return kZVExternalErrorNone;
    ZVExternalVariable *temporary = ZVExternalVariableCreateTemporary();
    // SetValue takes its own copy, so the handle does not depend on the array staying in the
    // variable. If that fails the handle is released and r_element stays null, although a key
    // created above remains in the variable.
    if (temporary == nullptr || !temporary->SetValue(element))
    {
        ZVExternalVariableReleaseHandle(temporary);
        return kZVExternalErrorOutOfMemory;
    }
    *r_element = ZVExternalVariableToRef(temporary);
    return kZVExternalErrorNone;
}
