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

// ---- modules: the Engine module ----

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
