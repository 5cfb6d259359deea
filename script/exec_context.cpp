// The execution context record, the raising of execution errors from it and the secure-mode
// checks in context form.
#include "script/exec_context.h"

#include <cstring>
#include <initializer_list>

#include "foundation/foundation.h"
#include "script/handler.h"
#include "script/secure_mode_checks.h"
#include "script/variable.h"

// Keeps a context's delimiter references balanced, turns failures into an error status, and
// reaches the global result variable and the running handler's "it". A context starts by borrowing
// the shared delimiters, and its first replacement makes it the owner of all four, which copying
// and destroying then go by. The throwing and checking routines do not unwind: they mark the
// status and return, so the caller has to test it and stop. The result routines work on one global
// variable whichever context runs, and each asks ResultVariable for it on every call.
ZVExecContext *ZVCurrentExecContext = nullptr;
ZVVariable *ZVresult = nullptr;

// A reference of each delimiter the context has (a record never set has none).
static void RetainDelimiters(ZVExecContext &ctxt)
{
    // Line and row delimiter start as the same newline string, which then gets two references
    // here. That matches ZVExecContextDestroy, which releases each field once without looking for
    // duplicates.
    for (ZVStringRef delimiter : {ctxt.item_delimiter, ctxt.column_delimiter, ctxt.line_delimiter, ctxt.row_delimiter})
        if (delimiter != nullptr)
            ZVValueRetain(delimiter);
}

void ZVExecContextCopy(ZVExecContext &ctxt, const ZVExecContext &source)
{
    // The assignment brings the source's delimiters_held along, so the next test speaks for both
    // records. It also overwrites the target's delimiters without releasing them, so a target that
    // holds its own must be destroyed beforehand.
    ctxt = source;
    if (ctxt.delimiters_held)
        RetainDelimiters(ctxt);
}

// Retains the new delimiter before releasing the old, so setting a delimiter to itself is safe.
// The first replacement takes a reference of each shared default the context holds.
static void ReplaceDelimiter(ZVExecContext &ctxt, ZVStringRef &slot, ZVStringRef delimiter)
{
    // One flag covers all four fields, so a single replacement must make the whole set owned.
    // Setting the item delimiter of a fresh context retains comma, tab and newline twice, then
    // releases the comma again as the new string takes its slot.
    if (!ctxt.delimiters_held)
    {
        RetainDelimiters(ctxt);
        ctxt.delimiters_held = 1;
    }
    ZVValueRetain(delimiter);
    ZVValueRelease(slot);
    slot = delimiter;
}

void ZVExecContextSetItemDelimiter(ZVExecContext &ctxt, ZVStringRef delimiter)
{
    ReplaceDelimiter(ctxt, ctxt.item_delimiter, delimiter);
}

void ZVExecContextSetColumnDelimiter(ZVExecContext &ctxt, ZVStringRef delimiter)
{
    ReplaceDelimiter(ctxt, ctxt.column_delimiter, delimiter);
}

void ZVExecContextSetLineDelimiter(ZVExecContext &ctxt, ZVStringRef delimiter)
{
    ReplaceDelimiter(ctxt, ctxt.line_delimiter, delimiter);
}

void ZVExecContextSetRowDelimiter(ZVExecContext &ctxt, ZVStringRef delimiter)
{
    ReplaceDelimiter(ctxt, ctxt.row_delimiter, delimiter);
}

// ---- Raising execution errors -----------------------------------------------------------------

void ZVExecContextLegacyThrow(ZVExecContext &ctxt, int32_t code, ZVValueRef hint)
{
    // The code is narrowed to 16 bits, so only 0 to 65535 reach the list unchanged.
    ZVErrorListAdd(ZVExecutionErrorList, uint16_t(code), ctxt.line, ctxt.column, hint);
    ctxt.status = kZVExecStatusError;
}

void ZVExecContextThrowWithNumber(ZVExecContext &ctxt, int32_t code, uint32_t number)
{
    ZVErrorListAddWithUInt(ZVExecutionErrorList, uint16_t(code), ctxt.line, ctxt.column, number);
    ctxt.status = kZVExecStatusError;
}

void ZVExecContextUserThrow(ZVExecContext &ctxt, ZVStringRef text)
{
    // No line or column is passed here, unlike in the two forms above.
    ZVErrorListSetText(ZVExecutionErrorList, text, true);
    ctxt.status = kZVExecStatusError;
}

// ---- Secure-mode checks -----------------------------------------------------------------------
// The error is recorded at the running statement's position, where a script's author looks for
// it.

static bool EnsureAllowed(ZVExecContext &ctxt, bool (*check)(uint16_t, uint16_t))
{
    // The check does the recording, which is why it is handed the position. When it allows the
    // access the status is left alone, so an earlier error stays visible.
    if (check(ctxt.line, ctxt.column))
        return true;
    ctxt.status = kZVExecStatusError;
    return false;
}

bool ZVExecContextEnsureDiskAccessAllowed(ZVExecContext &ctxt)
{
    return EnsureAllowed(ctxt, ZVSecureModeCheckDiskAccess);
}

bool ZVExecContextEnsureNetworkAccessAllowed(ZVExecContext &ctxt)
{
    return EnsureAllowed(ctxt, ZVSecureModeCheckNetworkAccess);
}

bool ZVExecContextEnsureProcessAllowed(ZVExecContext &ctxt)
{
    return EnsureAllowed(ctxt, ZVSecureModeCheckProcessAccess);
}

bool ZVExecContextEnsurePrintingAllowed(ZVExecContext &ctxt)
{
    return EnsureAllowed(ctxt, ZVSecureModeCheckPrinting);
}

bool ZVExecContextEnsurePrivacyAllowed(ZVExecContext &ctxt)
{
    return EnsureAllowed(ctxt, ZVSecureModeCheckPrivacy);
}

// ---- The result variable ----------------------------------------------------------------------

// The variable itself is never cached here, so deleting the globals leaves nothing dangling.
static ZVVariable *ResultVariable()
{
    if (ZVresult != nullptr)
        return ZVresult;
    ZVVariable *variable = ZVVariableLookupGlobalWithCString("ZVresult");
    if (variable != nullptr)
        return variable;
    ZVNameRef name;
    // The 8 is the length of the name. The literal appears here and in the lookup above, and both
    // must change together with this count.
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("ZVresult"), 8, name))
        return nullptr;
    // A failed call may leave anything in the variable, so it is set back to null, the one sign of
    // failure the callers test.
    if (!ZVVariableEnsureGlobal(name, variable))
        variable = nullptr;
    ZVValueRelease(name);
    return variable;
}

void ZVExecContextClearResult(ZVExecContext &ctxt)
{
    ZVVariable *result = ResultVariable();
    if (result != nullptr)
        ZVVariableClear(result);
}

bool ZVResultSetValue(ZVValueRef value)
{
    ZVVariable *result = ResultVariable();
    return result != nullptr && ZVVariableSetValue(result, value);
}

bool ZVResultSetCString(const char *text)
{
    ZVVariable *result = ResultVariable();
    // A missing result variable counts as success here, while the checked form below answers
    // false.
    if (result == nullptr)
        return true;
    size_t length = text == nullptr ? 0 : strlen(text);
    return ZVVariableSetOldString(result, reinterpret_cast<const char_t *>(length == 0 ? "" : text),
                                  uint32_t(length));
}

bool ZVResultSetCStringChecked(const char *text)
{
    ZVVariable *result = ResultVariable();
    if (result == nullptr)
        return false;
    size_t length = text == nullptr ? 0 : strlen(text);
    // Tested before the cast, which would drop the high bits: a length of 4294967296 would be
    // stored as 0.
    if (length > UINT32_MAX)
        return false;
    return ZVVariableSetOldStringChecked(result, reinterpret_cast<const char_t *>(length == 0 ? "" : text),
                                         uint32_t(length));
}

void ZVResultSetCStringAndRelease(char *text)
{
    ZVVariable *result = ResultVariable();
    // The text is consumed on this path too, so the caller must not touch it afterwards. A null
    // text empties the result instead of leaving the previous one in place.
    if (result == nullptr || text == nullptr)
    {
        ZVMemoryDeallocate(text);
        if (result != nullptr)
            ZVVariableClear(result);
        return;
    }
    ZVVariableSetOldStringAndRelease(result, reinterpret_cast<char_t *>(text), uint32_t(strlen(text)));
}

void ZVResultSetDouble(double value)
{
    ZVVariable *result = ResultVariable();
    if (result != nullptr)
        ZVVariableSetDouble(result, value);
}

bool ZVResultSetDoubleChecked(double value)
{
    ZVVariable *result = ResultVariable();
    if (result == nullptr)
        return false;
    // The setter reports nothing, so true means only that the variable was there to be set.
    ZVVariableSetDouble(result, value);
    return true;
}

void ZVResultSetBoolean(bool value)
{
    ZVResultSetValue(value ? ZVTrueString : ZVFalseString);
}

// ---- The variable it and variable lookup --------------------------------------------------------

ZVExpression *ZVExecContextGetItReference(ZVExecContext &ctxt)
{
    if (ctxt.handler == nullptr)
        return nullptr;
    return ZVHandlerGetItReference(ctxt.handler);
}

bool ZVExecContextSetIt(ZVExecContext &ctxt, ZVValueRef value)
{
    // Without a running handler there is no "it" to store into: that is a failure, not a
    // silent success.
    ZVExpression *it = ZVExecContextGetItReference(ctxt);
    if (it == nullptr)
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVContainer *container = nullptr;
    // Both tests are needed: an evaluation may succeed and still give no container.
    if (!it->evalcontainer(ctxt, container) || container == nullptr)
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVValueRef copy;
    bool stored = ZVValueCopy(value, copy);
    if (stored)
    {
        stored = ZVContainerStore(container, copy);
        // The copy's reference belongs to this function and is dropped whether or not the store
        // worked, as the container's is below.
        ZVValueRelease(copy);
    }
    ZVContainerRelease(container);
    if (!stored)
        ctxt.status = kZVExecStatusError;
    return stored;
}

bool ZVExecContextClearIt(ZVExecContext &ctxt)
{
    return ZVExecContextSetIt(ctxt, ZVEmptyString);
}

ZVParseStatus ZVExecContextFindVariable(ZVExecContext &ctxt, ZVNameRef name, ZVVariableReference *&r_reference)
{
    // The handler's answer is final, even when it is "not found". The handler list is asked only
    // when there is no handler at all.
    if (ctxt.handler != nullptr)
        return ZVHandlerFindVariable(ctxt.handler, name, r_reference);
    if (ctxt.handler_list != nullptr)
        return ZVHandlerlistFindVariable(ctxt.handler_list, name, false, r_reference);
    return kZVParseStatusError;
}
