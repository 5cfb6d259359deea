// The execution context: the small record every exec and eval routine receives. It carries the
// outcome of the last step (the status), who is running (object, parent-script use, handler list
// and handler), where the running statement stands (line and column, for error reports), and
// the options a handler may change for itself: the number format, the century cutoff, the
// option bytes and the four chunk delimiters. It also holds the raising of execution errors,
// the result variable, the variable "it" and the secure-mode checks in context form.
#pragma once

#include "foundation/string.h"
#include "foundation/types.h"
#include "foundation/value.h"
#include "script/error_list.h"
#include "script/exec_value.h"
#include "script/scanner.h"

class ZVScriptObject;
class ZVHandlerlist;
class ZVHandler;
class ZVExpression;
class ZVVariableReference;
struct ZVParentScriptUse;

struct ZVExecContext
{
    ZVExecStatus status;
    ZVScriptObject *object;                      // none of the four pointers is owned
    ZVParentScriptUse *parent_script_use;  // set while a parent script's handler runs
    ZVHandlerlist *handler_list;
    ZVHandler *handler;

    // The number format: the minimum width of a formatted real (zero-filled), the digits
    // after the point, and how many of them are kept even when they are trailing zeros.
    uint16_t number_format_width;
    uint16_t number_format_maximum;
    uint16_t number_format_minimum;
    uint16_t century_cutoff;

    uint16_t line; // of the running statement; execution errors are recorded here
    uint16_t column;

    // Each option byte holds 0 or 1; a boolean option reads as true only when it is exactly 1.
    uint8_t convert_octals;
    uint8_t case_sensitive;
    uint8_t form_sensitive;
    uint8_t whole_matches;
    uint8_t use_system_date;
    uint8_t use_unicode;
    uint8_t numeric_hint; // 1 while an operand is evaluated for a number
    // 0 while the four delimiters are the shared ones, which the context then does not hold (most
    // handlers never set one); 1 once one was set, and each of the four holds a reference.
    uint8_t delimiters_held;

    ZVStringRef item_delimiter; // of any length
    ZVStringRef column_delimiter;
    ZVStringRef line_delimiter;
    ZVStringRef row_delimiter;
};

enum : uint16_t
{
    kZVNumberFormatDefaultWidth = 8,
    kZVNumberFormatDefaultMaximum = 6,
    kZVNumberFormatDefaultMinimum = 0,
    kZVCenturyCutoffDefault = 35,
};

// The context of the handler that runs now, or none; the handler call sets and restores it.
extern ZVExecContext *ZVCurrentExecContext;

// ---- Records --------------------------------------------------------------------------------

// Sets every field of the record: the three pointers, the defaults (status 1, format 8, 6, 0,
// cutoff 35, options 0) and the shared delimiters ",", tab, LF and LF, not retained until one of
// them is replaced. Inline, as is the release below: every handler call makes and drops a context.
// A field added to the record needs its default here.
static_assert(sizeof(ZVExecContext) == 96, "ZVExecContextInit sets every field");
inline void ZVExecContextInit(ZVExecContext &ctxt, ZVScriptObject *object, ZVHandlerlist *handler_list,
                              ZVHandler *handler)
{
    // Field by field: clearing the whole record first costs a string store on every call.
    ctxt.status = kZVExecStatusNormal;
    ctxt.object = object;
    ctxt.parent_script_use = nullptr;
    ctxt.handler_list = handler_list;
    ctxt.handler = handler;
    ctxt.number_format_width = kZVNumberFormatDefaultWidth;
    ctxt.number_format_maximum = kZVNumberFormatDefaultMaximum;
    ctxt.number_format_minimum = kZVNumberFormatDefaultMinimum;
    ctxt.century_cutoff = kZVCenturyCutoffDefault;
    ctxt.line = 0;
    ctxt.column = 0;
    ctxt.convert_octals = 0;
    ctxt.case_sensitive = 0;
    ctxt.form_sensitive = 0;
    ctxt.whole_matches = 0;
    ctxt.use_system_date = 0;
    ctxt.use_unicode = 0;
    ctxt.numeric_hint = 0;
    ctxt.delimiters_held = 0;
    ctxt.item_delimiter = ZVCommaString;
    ctxt.column_delimiter = ZVTabString;
    ctxt.line_delimiter = ZVNewlineString;
    ctxt.row_delimiter = ZVNewlineString;
}
// Copies every field (the status too) and retains the four delimiters once more where the source
// holds them. The target is not destroyed first.
void ZVExecContextCopy(ZVExecContext &ctxt, const ZVExecContext &source);
// The delimiters are mostly the shared ones, released in place.
inline void ZVExecContextReleaseDelimiter(ZVStringRef delimiter)
{
    ZVValueReleaseInPlace(reinterpret_cast<ZVValueRef>(delimiter));
}
// Releases the four delimiters where the context holds them; nothing else is owned.
inline void ZVExecContextDestroy(ZVExecContext &ctxt)
{
    if (ctxt.delimiters_held) [[unlikely]]
    {
        ZVExecContextReleaseDelimiter(ctxt.item_delimiter);
        ZVExecContextReleaseDelimiter(ctxt.column_delimiter);
        ZVExecContextReleaseDelimiter(ctxt.line_delimiter);
        ZVExecContextReleaseDelimiter(ctxt.row_delimiter);
        ctxt.delimiters_held = 0;
    }
    ctxt.item_delimiter = ctxt.column_delimiter = ctxt.line_delimiter = ctxt.row_delimiter = nullptr;
}

// Replaces one delimiter, retaining the new string.
void ZVExecContextSetItemDelimiter(ZVExecContext &ctxt, ZVStringRef delimiter);
void ZVExecContextSetColumnDelimiter(ZVExecContext &ctxt, ZVStringRef delimiter);
void ZVExecContextSetLineDelimiter(ZVExecContext &ctxt, ZVStringRef delimiter);
void ZVExecContextSetRowDelimiter(ZVExecContext &ctxt, ZVStringRef delimiter);

// The comparison mode the option bytes select: both set 0 (exact), caseSensitive alone 1,
// formSensitive alone 3, neither 2.
inline ZVStringCompareOptions ZVExecContextGetCaseSensitivity(const ZVExecContext &ctxt)
{
    bool case_sensitive = ctxt.case_sensitive == 1;
    bool form_sensitive = ctxt.form_sensitive == 1;
    if (case_sensitive && form_sensitive)
        return kZVStringOptionCompareExact;
    if (case_sensitive)
        return kZVStringOptionCompareNonliteral;
    if (form_sensitive)
        return kZVStringOptionCompareCaseless;
    return kZVStringOptionCompareFolded;
}
// True only when the caseSensitive byte is exactly 1: how array keys are matched.
inline bool ZVExecContextIsCaseSensitive(const ZVExecContext &ctxt) { return ctxt.case_sensitive == 1; }

inline bool ZVExecContextHasError(const ZVExecContext &ctxt) { return ZVExecStatusIsError(ctxt.status); }
inline void ZVExecContextSetStatus(ZVExecContext &ctxt, ZVExecStatus status) { ctxt.status = status; }

// ---- Raising execution errors -----------------------------------------------------------------
// Each adds to the execution-error list at the context's line and column and sets status 0
// (also when the list ignores the addition).

// The hint may be any value or none (none gives no hint).
void ZVExecContextLegacyThrow(ZVExecContext &ctxt, int32_t code, ZVValueRef hint = nullptr);
template <typename T> inline void ZVExecContextLegacyThrow(ZVExecContext &ctxt, int32_t code, T *hint)
{
    ZVExecContextLegacyThrow(ctxt, code, reinterpret_cast<ZVValueRef>(hint));
}
// The hint is the decimal text of the number.
void ZVExecContextThrowWithNumber(ZVExecContext &ctxt, int32_t code, uint32_t number);
// The language's throw: the list's text becomes the given text and its thrown flag is set.
void ZVExecContextUserThrow(ZVExecContext &ctxt, ZVStringRef text);

// ---- The result variable ----------------------------------------------------------------------
// None of these reads the context; the variable is the global result variable. Engine open may
// set ZVresult to it (and engine close must clear it); while it is none, the global named
// "ZVresult" is found, or made, on each use.

struct ZVVariable;
extern ZVVariable *ZVresult;

void ZVExecContextClearResult(ZVExecContext &ctxt);
bool ZVResultSetValue(ZVValueRef value);
template <typename T> inline bool ZVResultSetValue(T *value) { return ZVResultSetValue(reinterpret_cast<ZVValueRef>(value)); }
// A native text into the result (none or "" empties it). The plain form always answers true;
// the checked form answers whether the string was made.
bool ZVResultSetCString(const char *text);
bool ZVResultSetCStringChecked(const char *text);
// The same from a heap text (ZVMemoryAllocate), which is freed.
void ZVResultSetCStringAndRelease(char *text);
void ZVResultSetDouble(double value);
// The same, answering false (as ZVResultSetValue does) when there is no result variable.
bool ZVResultSetDoubleChecked(double value);
// The string "true" or "false".
void ZVResultSetBoolean(bool value);

// ---- The variable it and variable lookup --------------------------------------------------------

// The running handler's reference to its variable "it"; none without a handler.
ZVExpression *ZVExecContextGetItReference(ZVExecContext &ctxt);
// Stores a copy of the value into "it". Without a handler there is no "it": false, and the
// status becomes 0.
bool ZVExecContextSetIt(ZVExecContext &ctxt, ZVValueRef value);
template <typename T> inline bool ZVExecContextSetIt(ZVExecContext &ctxt, T *value)
{
    return ZVExecContextSetIt(ctxt, reinterpret_cast<ZVValueRef>(value));
}
// Stores the empty string into "it".
bool ZVExecContextClearIt(ZVExecContext &ctxt);
// Through the handler (its parameters, locals, globals, "$" names) or, without one, the handler
// list: 1 found, 4 not found; 0 with neither.
ZVParseStatus ZVExecContextFindVariable(ZVExecContext &ctxt, ZVNameRef name, ZVVariableReference *&r_reference);

// ---- Secure-mode checks -----------------------------------------------------------------------
// When the facility is forbidden the check records its error (679, 680, 681, 684, 685) at the
// context's line and column, sets status 0 and answers false.

bool ZVExecContextEnsureDiskAccessAllowed(ZVExecContext &ctxt);
bool ZVExecContextEnsureNetworkAccessAllowed(ZVExecContext &ctxt);
bool ZVExecContextEnsureProcessAllowed(ZVExecContext &ctxt);
bool ZVExecContextEnsurePrintingAllowed(ZVExecContext &ctxt);
bool ZVExecContextEnsurePrivacyAllowed(ZVExecContext &ctxt);
