// Temporary weak definitions of engine functions whose owners have not defined them yet, so
// that everything links meanwhile. Each stub does the simplest sound thing; the owner's strong
// definition replaces it, and the stub is deleted in the same change.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"
#include "script/number_format.h"

// ---- script/number_format.cpp ----

__attribute__((weak)) bool ZVStringToReal(ZVStringRef value, double &r_double, bool convert_octals)
{
    // Blanks around the number are allowed.
    uint32_t start = 0, end = ZVStringGetLength(value);
    while (start < end && (ZVStringGetCharAtIndex(value, start) == ' ' || ZVStringGetCharAtIndex(value, start) == '\t'))
        start++;
    while (end > start && (ZVStringGetCharAtIndex(value, end - 1) == ' ' || ZVStringGetCharAtIndex(value, end - 1) == '\t'))
        end--;
    if (convert_octals && end - start > 1 && ZVStringGetCharAtIndex(value, start) == '0')
    {
        double octal = 0;
        uint32_t i = start;
        while (i < end && ZVStringGetCharAtIndex(value, i) >= '0' && ZVStringGetCharAtIndex(value, i) <= '7')
            octal = octal * 8 + (ZVStringGetCharAtIndex(value, i++) - '0');
        if (i == end)
        {
            r_double = octal;
            return true;
        }
    }
    ZVNumberRef number;
    if (start == end || !ZVNumberParseRange(value, start, end - start, number))
        return false;
    r_double = ZVNumberGetDouble(number);
    ZVValueRelease(number);
    return true;
}

// Reads count numbers separated by "," (blanks allowed around each), each rounded half away from
// zero and kept to its low 16 bits; nothing may follow.
static bool ReadInt16List(ZVStringRef value, int16_t *r_numbers, int count)
{
    const char *text = ZVStringGetNativeCString(value);
    if (text == nullptr)
        return false;
    for (int i = 0; i < count; i++)
    {
        if (i > 0)
        {
            while (*text == ' ' || *text == '\t')
                text++;
            if (*text++ != ',')
                return false;
        }
        while (*text == ' ' || *text == '\t')
            text++;
        if (*text == '\0' || *text == ',')
            return false;
        char *end;
        double x = strtod(text, &end);
        if (end == text || !(x > -2147483648.0 && x < 2147483648.0))
            return false;
        text = end;
        int32_t rounded = int32_t(x >= 0 ? x + 0.5 : x - 0.5);
        r_numbers[i] = int16_t(uint16_t(uint32_t(rounded)));
    }
    while (*text == ' ' || *text == '\t')
        text++;
    return *text == '\0';
}

__attribute__((weak)) bool ZVStringToPoint(ZVStringRef value, int16_t &r_x, int16_t &r_y)
{
    int16_t numbers[2];
    if (!ReadInt16List(value, numbers, 2))
        return false;
    r_x = numbers[0];
    r_y = numbers[1];
    return true;
}

__attribute__((weak)) bool ZVStringToRectangle(ZVStringRef value, int16_t &r_left, int16_t &r_top, int16_t &r_right,
                                               int16_t &r_bottom)
{
    int16_t numbers[4];
    if (!ReadInt16List(value, numbers, 4))
        return false;
    r_left = numbers[0];
    r_top = numbers[1];
    r_right = numbers[2];
    r_bottom = numbers[3];
    return true;
}

__attribute__((weak)) bool ZVStringFormatNumber(double x, uint16_t width, uint16_t maximum, uint16_t minimum,
                                                ZVStringRef &r_string)
{
    if (x >= -2.220446049250313e-15 && x < 0)
        x = 0;
    char buffer[384];
    int length = snprintf(buffer, sizeof(buffer), "%0*.*f", int(width), int(maximum), x);
    if (length < 0 || size_t(length) >= sizeof(buffer))
        return false;
    if (maximum != 0)
    {
        const char *point = strchr(buffer, '.');
        if (point != nullptr)
        {
            int keep = int(point - buffer) + 1 + int(minimum);
            while (length > keep && buffer[length - 1] == '0')
                length--;
            if (buffer[length - 1] == '.')
                length--;
        }
    }
    buffer[length] = 0;
    const char *text = buffer;
    if (buffer[0] == '-' && strspn(buffer + 1, "0.") == size_t(length - 1))
        text += 1;
    return ZVStringCreateWithCString(text, r_string);
}

// ---- script/number_format.cpp (the integer reading of number lists) ----

#include <cstdint>
#include <cstdlib>

#include "script/utilities.h"


__attribute__((weak)) bool ZVStringToInteger(ZVStringRef value, int32_t &r_integer)
{
    const char *text = ZVStringGetNativeCString(value);
    if (text == nullptr || *text == '\0')
        return false;
    char *end = nullptr;
    long long number = strtoll(text, &end, 0);
    if (end == text || *end != '\0' || number < INT32_MIN || number > INT32_MAX)
        return false;
    r_integer = int32_t(number);
    return true;
}

// ---- script/utilities.cpp (the lenient point-list reading) ----

__attribute__((weak)) bool ZVPointsParse(ZVPoint *&x_points, uint32_t &x_count, ZVStringRef text)
{
    x_count = 0;
    return false;
}

// ---- expression operands ----

#include "script/expression.h"

// ---- the debugger (watched variables, the message box, error offers) ----

__attribute__((weak)) void ZVDebuggerSendUpdateVariable(ZVExecContext &ctxt, ZVValueRef value,
                                                        ZVNameRef variable_name)
{
}

// Without a user interface the message box is the standard output.
__attribute__((weak)) void ZVMessageBoxShow(ZVValueRef value)
{
    if (value == nullptr || ZVValueGetTypeCode(value) != kZVValueTypeCodeString)
        return;
    char *text = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToUTF8(reinterpret_cast<ZVStringRef>(value), text, count))
        return;
    fwrite(text, 1, count, stdout);
    if (count == 0 || text[count - 1] != '\n')
        fputc('\n', stdout);
    fflush(stdout);
    ZVMemoryDeallocate(text);
}

__attribute__((weak)) bool ZVDebugTraceError(ZVExecContext &ctxt, uint16_t line, uint16_t column, uint16_t code)
{
    return false;
}

// ---- script/chunk.cpp, the syntax trace, the debugger and the front scripts (as the statements
// and the handler call need them) ----

#include "script/handler_call.h"
#include "script/statement.h"

__attribute__((weak)) void ZVTraceBeginStatement(ZVSyntaxTrace &trace, uint16_t line, uint16_t column)
{
}

__attribute__((weak)) void ZVTraceExecUnimplemented(ZVSyntaxTrace &trace)
{
}

__attribute__((weak)) void ZVTraceEndStatement(ZVSyntaxTrace &trace)
{
}

__attribute__((weak)) void ZVDebugStatementHook(ZVExecContext &ctxt, uint16_t line, uint16_t column)
{
}

__attribute__((weak)) ZVExecStatus ZVFrontScriptsHandle(uint32_t kind, ZVNameRef message, ZVParameter *parameters)
{
    return kZVExecStatusNotHandled;
}

// ---- modules (the server module's echo of a server page's literal text) ----

#include "syntax/echo.h"

// Without a page being served the text goes to the standard output.
__attribute__((weak)) void ZVServerExecEcho(ZVExecContext &ctxt, ZVStringRef text)
{
    char *bytes = nullptr;
    uint32_t count = 0;
    if (text == nullptr || !ZVStringConvertToUTF8(text, bytes, count))
        return;
    fwrite(bytes, 1, count, stdout);
    fflush(stdout);
    ZVMemoryDeallocate(bytes);
}
