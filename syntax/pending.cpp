// Temporary weak definitions of the module routines the statements call, until the script
// modules (modules/) and the installer mode (host/) define them. Each does the simplest sound
// thing: the few the value commands cannot do without are built in their small form; a
// service this build does not have answers error 573 naming its descriptor. The owner's strong
// definition replaces a stub, and the stub is deleted in the same change.
#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "host/mode_hooks.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/property_expression.h"
#include "script/variable.h"
#include "syntax/module_routines.h"

namespace
{

// The message variable "msg", made when missing (engine open makes it with its message-box flag).
bool StoreMessage(ZVExecContext &ctxt, ZVValueRef value, ZVVariableStoreMode mode)
{
    ZVVariable *variable = ZVVariableLookupGlobalWithCString("msg");
    if (variable == nullptr && !ZVVariableEnsureGlobal(ZVNameLookupCString("msg"), variable))
        return false;
    return ZVVariableStoreValueWithMode(variable, ctxt, value, mode);
}

// Pushes the context for the duration of a "do" (deeper calls run unrecorded).
struct ContextPush
{
    bool pushed;
    explicit ContextPush(ZVExecContext &ctxt) : pushed(ZVExecContextStack.depth < kZVContextStackSize)
    {
        if (pushed)
            ZVExecContextStack.contexts[ZVExecContextStack.depth++] = &ctxt;
    }
    ~ContextPush()
    {
        if (pushed)
            ZVExecContextStack.depth--;
    }
};

} // namespace

// ---- modules: the Engine module ----

__attribute__((weak)) void ZVEngineExecGet(ZVExecContext &ctxt, ZVValueRef value) { ZVExecContextSetIt(ctxt, value); }

__attribute__((weak)) void ZVEngineExecSet(ZVExecContext &ctxt, ZVExpression *property, ZVExecValue &x_value)
{
    if (!ZVPropertySet(property, ctxt, x_value) || ZVExecStatusIsError(ctxt.status))
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorSetFailed);
}

__attribute__((weak)) void ZVEngineExecPutOutput(ZVExecContext &ctxt, ZVStringRef text)
{
    if (!StoreMessage(ctxt, reinterpret_cast<ZVValueRef>(text), kZVVariableStoreInto))
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutputRefused);
}

__attribute__((weak)) void ZVEngineExecPutUnicodeOutput(ZVExecContext &ctxt, ZVDataRef text)
{
    // The bytes need not be aligned for UTF-16 units: copy them out first.
    uint32_t count = ZVDataGetByteCount(text) / 2;
    unichar_t *units = new (std::nothrow) unichar_t[count + 1];
    ZVStringRef string = nullptr;
    bool made = units != nullptr;
    if (made)
    {
        if (count > 0)
            memcpy(units, ZVDataGetBytePointer(text), count * 2u);
        made = ZVStringCreateWithChars(units, count, string);
    }
    delete[] units;
    if (!made)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorOutputRefused);
        return;
    }
    ZVEngineExecPutOutput(ctxt, string);
    ZVValueRelease(string);
}

__attribute__((weak)) void ZVEngineExecDo(ZVExecContext &ctxt, ZVStringRef text, uint16_t line, uint16_t column)
{
    ContextPush push(ctxt);
    ctxt.line = line;
    ctxt.column = column;
    ZVHandlerDoScript(ctxt.handler, ctxt, text, line, column);
}

__attribute__((weak)) void ZVEngineExecDoInCaller(ZVExecContext &ctxt, ZVStringRef text, uint16_t line,
                                                  uint16_t column)
{
    ContextPush push(ctxt);
    // The handler call pushes the caller's context, so below this one lies the caller's.
    if (!push.pushed || ZVExecContextStack.depth < 2)
    {
        ZVExecContextLegacyThrow(ctxt, 778);
        return;
    }
    ZVExecContext *caller = ZVExecContextStack.contexts[ZVExecContextStack.depth - 2];
    if (caller->handler == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, 778);
        return;
    }
    caller->status = kZVExecStatusNormal;
    ZVHandlerDoScript(caller->handler, *caller, text, line, column);
    ctxt.status = caller->status;
}

__attribute__((weak)) void ZVEngineExecReturnValue(ZVExecContext &ctxt, ZVValueRef value)
{
    if (!ZVResultSetValue(value))
        ZVExecContextLegacyThrow(ctxt, 511);
}

// ---- modules: services this build does not have yet ----

__attribute__((weak)) void ZVServerExecPutHeader(ZVExecContext &ctxt, ZVStringRef header, bool new_header)
{
    ZVExecRoutineNotAvailable(ctxt, kZVServerPutHeaderMethod);
}

__attribute__((weak)) void ZVServerExecPutContent(ZVExecContext &ctxt, ZVStringRef text)
{
    ZVExecRoutineNotAvailable(ctxt, kZVServerPutContentMethod);
}

__attribute__((weak)) void ZVServerExecPutContentUnicode(ZVExecContext &ctxt, ZVDataRef text)
{
    ZVExecRoutineNotAvailable(ctxt, kZVServerPutContentMethod);
}

__attribute__((weak)) void ZVServerExecPutMarkup(ZVExecContext &ctxt, ZVStringRef text)
{
    ZVExecRoutineNotAvailable(ctxt, kZVServerPutMarkupMethod);
}

__attribute__((weak)) void ZVServerExecPutMarkupUnicode(ZVExecContext &ctxt, ZVDataRef text)
{
    ZVExecRoutineNotAvailable(ctxt, kZVServerPutMarkupMethod);
}

__attribute__((weak)) void ZVServerExecPutBinaryOutput(ZVExecContext &ctxt, ZVDataRef data)
{
    ZVExecRoutineNotAvailable(ctxt, kZVServerPutBinaryOutputMethod);
}

__attribute__((weak)) void ZVServerExecPutCookie(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef value,
                                                 uint32_t expires, ZVStringRef path, ZVStringRef domain,
                                                 bool secure, bool http_only)
{
    ZVExecRoutineNotAvailable(ctxt, kZVServerPutCookieMethod);
}

// The installer mode has no browser: its hook records error 702.
__attribute__((weak)) void ZVLegacyExecDoInBrowser(ZVExecContext &ctxt, ZVStringRef text)
{
    if (!ZVModeDoInBrowser(ctxt, text))
        ctxt.status = kZVExecStatusError;
}

__attribute__((weak)) void ZVScriptingExecDoAsAlternateLanguage(ZVExecContext &ctxt, ZVStringRef text,
                                                                ZVStringRef language)
{
    ZVExecRoutineNotAvailable(ctxt, kZVScriptingDoAsAlternateLanguageMethod);
}

__attribute__((weak)) void ZVDebuggingExecDebugDo(ZVExecContext &ctxt, ZVStringRef text, uint16_t line,
                                                  uint16_t column)
{
    ZVExecRoutineNotAvailable(ctxt, kZVDebuggingDebugDoMethod);
}

__attribute__((weak)) void ZVNetworkExecReturnValueAndUrlResult(ZVExecContext &ctxt, ZVValueRef value,
                                                                ZVValueRef url_result)
{
    ZVExecRoutineNotAvailable(ctxt, kZVNetworkReturnValueAndUrlResultMethod);
}

__attribute__((weak)) void ZVNetworkExecReturnValueAndUrlResultFromVar(ZVExecContext &ctxt, ZVValueRef value,
                                                                       ZVVariableReference *url_result)
{
    ZVExecRoutineNotAvailable(ctxt, kZVNetworkReturnValueAndUrlResultFromVarMethod);
}
