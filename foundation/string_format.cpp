// The engine's printf-like formatter. The format is cut into directives and the literal text
// between them; each C directive is parsed in full, its argument taken from the va_list with
// the width the engine's formats give it (integers are 32-bit unless written "ll" or "I64",
// as on the platform the formats were written for), and the directive printed alone by the C
// library. "%@" and "%*@" insert the text of a string, name or number value. A directive the
// formatter does not know, and "%n", fail the call: with a va_list an argument of unknown type
// cannot be skipped safely.

#include "foundation/string_format.h"

#include <cstdio>
#include <cstring>

#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/native_chars.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/value.h"

namespace
{
// How a C directive takes its argument.
enum class Argument
{
    None,    // "%%"
    Int,     // int32 (and narrower, promoted)
    Int64,   // "ll", "I64", "j"
    Size,    // "z", "t": pointer-sized
    Double,  // f F e E g G a A
    Pointer, // "%p"
    CString, // "%s"
};

// One parsed C directive, rewritten for the C library of this platform.
struct Directive
{
    char text[64];
    Argument argument;
};
} // namespace

// Formats one directive with its argument and appends the output as native text.
static bool AppendCFormatted(ZVStringRef result, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *buffer;
    uint32_t length;
    bool formatted = ZVNativeCStringFormatV(buffer, length, format, args);
    va_end(args);
    if (!formatted)
        return false;
    bool appended = ZVStringAppendNativeChars(result, reinterpret_cast<const char_t *>(buffer), length);
    ZVMemoryDeallocate(buffer);
    return appended;
}

static bool AppendNumber(char *text, size_t size, int value)
{
    int written = snprintf(text, size, "%d", value);
    return written > 0 && size_t(written) < size;
}

// Parses the C directive at format (just after its "%"), taking "*" widths from the va_list.
// On success `end` is the first character after the directive.
static bool ParseDirective(const char *format, va_list *args, Directive &directive, const char *&end)
{
    const char *p = format;
    char flags[8];
    size_t flag_count = 0;
    while (strchr("-+ #0", *p) != nullptr && *p != 0)
    {
        if (flag_count + 1 < sizeof(flags))
            flags[flag_count++] = *p;
        p++;
    }
    flags[flag_count] = 0;

    char width[16] = "";
    if (*p == '*')
    {
        int value = va_arg(*args, int);
        if (value < 0)
        {
            // A negative width is a "-" flag and its magnitude.
            if (value == INT32_MIN)
                return false;
            value = -value;
            if (flag_count + 1 < sizeof(flags))
                flags[flag_count++] = '-', flags[flag_count] = 0;
        }
        if (!AppendNumber(width, sizeof(width), value))
            return false;
        p++;
    }
    else
    {
        size_t n = 0;
        while (*p >= '0' && *p <= '9')
        {
            if (n + 1 >= sizeof(width))
                return false;
            width[n++] = *p++;
        }
        width[n] = 0;
    }

    char precision[16] = "";
    if (*p == '.')
    {
        p++;
        if (*p == '*')
        {
            int value = va_arg(*args, int);
            // A negative precision counts as none.
            if (value >= 0 && !(precision[0] = '.', AppendNumber(precision + 1, sizeof(precision) - 1, value)))
                return false;
            p++;
        }
        else
        {
            size_t n = 0;
            precision[n++] = '.';
            while (*p >= '0' && *p <= '9')
            {
                if (n + 1 >= sizeof(precision))
                    return false;
                precision[n++] = *p++;
            }
            precision[n] = 0;
        }
    }

    // Length modifiers, as the formats were written: "l" is 32 bits, "ll" and "I64" 64.
    enum { kNone, kShort, kChar, kLong, kLongLong, kSize, kLongDouble } length = kNone;
    if (p[0] == 'h' && p[1] == 'h')
        length = kChar, p += 2;
    else if (p[0] == 'h')
        length = kShort, p += 1;
    else if (p[0] == 'l' && p[1] == 'l')
        length = kLongLong, p += 2;
    else if (p[0] == 'l')
        length = kLong, p += 1;
    else if (p[0] == 'I' && p[1] == '6' && p[2] == '4')
        length = kLongLong, p += 3;
    else if (p[0] == 'I' && p[1] == '3' && p[2] == '2')
        length = kLong, p += 3;
    else if (p[0] == 'q' || p[0] == 'j')
        length = kLongLong, p += 1;
    else if (p[0] == 'z' || p[0] == 't' || p[0] == 'I')
        length = kSize, p += 1;
    else if (p[0] == 'L')
        length = kLongDouble, p += 1;

    char conversion = *p;
    const char *modifier = "";
    switch (conversion)
    {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
        if (length == kLongDouble)
            return false;
        if (length == kLongLong)
            directive.argument = Argument::Int64, modifier = "ll";
        else if (length == kSize)
            directive.argument = Argument::Size, modifier = "z";
        else
        {
            directive.argument = Argument::Int;
            modifier = length == kChar ? "hh" : length == kShort ? "h" : "";
        }
        break;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        // "l" and "L" both mean a double here.
        if (length != kNone && length != kLong && length != kLongDouble)
            return false;
        directive.argument = Argument::Double;
        break;
    case 'c':
        // Wide characters are not 16-bit in this C library.
        if (length != kNone)
            return false;
        directive.argument = Argument::Int;
        break;
    case 's':
        if (length != kNone)
            return false;
        directive.argument = Argument::CString;
        break;
    case 'p':
        if (length != kNone)
            return false;
        directive.argument = Argument::Pointer;
        break;
    default:
        // "%n" writes through an argument, and anything else is unknown: refused.
        return false;
    }

    int written = snprintf(directive.text, sizeof(directive.text), "%%%s%s%s%s%c", flags, width, precision, modifier,
                           conversion);
    if (written < 0 || size_t(written) >= sizeof(directive.text))
        return false;
    end = p + 1;
    return true;
}

static bool AppendDirective(ZVStringRef result, const Directive &directive, va_list *args)
{
    switch (directive.argument)
    {
    case Argument::None:
        return ZVStringAppendNativeChar(result, '%');
    case Argument::Int:
        return AppendCFormatted(result, directive.text, va_arg(*args, int));
    case Argument::Int64:
        return AppendCFormatted(result, directive.text, va_arg(*args, long long));
    case Argument::Size:
        return AppendCFormatted(result, directive.text, va_arg(*args, size_t));
    case Argument::Double:
        return AppendCFormatted(result, directive.text, va_arg(*args, double));
    case Argument::Pointer:
        return AppendCFormatted(result, directive.text, va_arg(*args, void *));
    case Argument::CString:
        return AppendCFormatted(result, directive.text, va_arg(*args, const char *));
    }
    return false;
}

// The text of a value for "%@": a string's own text, a name's string, a number as "%d" or
// "%f". Other kinds have no text.
static bool AppendValueText(ZVStringRef result, ZVValueRef value, const ZVRange *range)
{
    if (value == nullptr)
        return false;
    uint32_t start = range != nullptr ? range->offset : 0;
    uint32_t count = range != nullptr ? range->length : UINT32_MAX;
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeString:
        return ZVStringAppendSubstring(result, reinterpret_cast<ZVStringRef>(value), start, count);
    case kZVValueTypeCodeName:
        return ZVStringAppendSubstring(result, ZVNameGetString(reinterpret_cast<ZVNameRef>(value)), start, count);
    case kZVValueTypeCodeNumber:
    {
        ZVNumberRef number = reinterpret_cast<ZVNumberRef>(value);
        char text[400];
        int length = ZVNumberIsInteger(number) ? snprintf(text, sizeof(text), "%d", number->integer)
                                               : snprintf(text, sizeof(text), "%f", number->real);
        if (length < 0 || size_t(length) >= sizeof(text))
            return false;
        ZVRange clamped = ZVStringClampRange(uint32_t(length), start, count);
        return ZVStringAppendNativeChars(result, reinterpret_cast<const char_t *>(text) + clamped.offset,
                                         clamped.length);
    }
    default:
        return false;
    }
}

static bool FormatInto(ZVStringRef result, const char *format, va_list *args)
{
    const char *p = format;
    while (*p != 0)
    {
        if (*p != '%')
        {
            const char *next = strchr(p, '%');
            size_t run = next != nullptr ? size_t(next - p) : strlen(p);
            if (run > UINT32_MAX || !ZVStringAppendNativeChars(result, reinterpret_cast<const char_t *>(p), uint32_t(run)))
                return false;
            p += run;
            continue;
        }

        const char *q = p + 1;
        if (*q == '%')
        {
            if (!ZVStringAppendNativeChar(result, '%'))
                return false;
            p = q + 1;
            continue;
        }
        if (*q == '@' || (q[0] == '*' && q[1] == '@') || (q[0] == '0' && q[1] == '*' && q[2] == '@'))
        {
            const ZVRange *range = nullptr;
            if (*q != '@')
            {
                range = va_arg(*args, const ZVRange *);
                q = strchr(q, '@');
            }
            ZVValueRef value = static_cast<ZVValueRef>(va_arg(*args, void *));
            if (!AppendValueText(result, value, range))
                return false;
            p = q + 1;
            continue;
        }

        Directive directive;
        const char *end;
        if (!ParseDirective(q, args, directive, end) || !AppendDirective(result, directive, args))
            return false;
        p = end;
    }
    return true;
}

bool ZVStringFormatV(ZVStringRef &string, const char *format, va_list args)
{
    ZVStringRef result;
    if (!ZVStringCreateMutable(0, result))
        return false;
    va_list walk;
    va_copy(walk, args);
    bool formatted = FormatInto(result, format, &walk);
    va_end(walk);
    if (!formatted)
    {
        ZVValueRelease(result);
        return false;
    }
    return ZVStringCopyAndRelease(result, string);
}

bool ZVStringFormat(ZVStringRef &string, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    bool formatted = ZVStringFormatV(string, format, args);
    va_end(args);
    return formatted;
}

bool ZVStringAppendFormatV(ZVStringRef string, const char *format, va_list args)
{
    ZVStringRef text;
    if (!ZVStringFormatV(text, format, args))
        return false;
    bool appended = ZVStringAppend(string, text);
    ZVValueRelease(text);
    return appended;
}

bool ZVStringAppendFormat(ZVStringRef string, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    bool appended = ZVStringAppendFormatV(string, format, args);
    va_end(args);
    return appended;
}

bool ZVStringCopyDescription(ZVStringRef string, ZVStringRef &description)
{
    return ZVStringFormat(description, "\"%@\"", string);
}
