// The module routines the statements of the value commands and of return call, with their
// method descriptors. The Engine routines are declared as modules/engine_exec.h declares them
// (that header's time units collide with the statements', so it is not included here); the
// message box's routine is modules/message_box.h's. The script modules define the routines; until one is built, its default
// (syntax/pending.cpp) either does the small thing the command needs (store into "it", into the
// result, into the message box, run "do" text in the handler) or, for a service this build does
// not have yet, answers execution error 573 with the descriptor's name as hint, so that a script
// sees which routine is missing instead of a crash.
#pragma once

#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/syntax_services.h"
#include "modules/module_table.h"

class ZVExpression;
class ZVVariableReference;

// Output refused by the message box, the output or a server routine.
constexpr uint16_t kZVExecErrorOutputRefused = 467;
// The property could not be set.
constexpr uint16_t kZVExecErrorSetFailed = 535;

// The module table's row of the descriptor, looked up once into x_row (which starts empty and
// is kept by the caller across evaluations). A descriptor the table lacks records error 573.
bool ZVModuleRoutineResolve(ZVExecContext &ctxt, const ZVExecMethodInfo &method, const ZVModuleMethod *&x_row);

// Runs a module routine with the status made normal first, so that its failure is seen: false
// when the routine failed (it has added its own code, or none), else the saved status is back.
template <typename F, typename... A> inline bool ZVModuleRoutineCall(ZVExecContext &ctxt, const ZVModuleMethod &row, A &&...args)
{
    ZVExecStatus saved = ctxt.status;
    ctxt.status = kZVExecStatusNormal;
    ZVModuleMethodRoutine<F>(row)(ctxt, static_cast<A &&>(args)...);
    if (ZVExecContextHasError(ctxt))
        return false;
    ctxt.status = saved;
    return true;
}

// The descriptors of the routines below, named by the statements' compile.
extern const ZVExecMethodInfo kZVEngineGetMethod;           // "Engine.Get"
extern const ZVExecMethodInfo kZVEngineSetMethod;           // "Engine.Set"
extern const ZVExecMethodInfo kZVEnginePutOutputMethod;     // "Engine.PutOutput"
extern const ZVExecMethodInfo kZVEnginePutIntoVariableMethod;      // "Engine.PutIntoVariable"
extern const ZVExecMethodInfo kZVEnginePutIntoVariableChunkMethod; // "Engine.PutIntoVariableChunk"
extern const ZVExecMethodInfo kZVEnginePutExecValueIntoVariableMethod; // "Engine.PutExecValueIntoVariable"
extern const ZVExecMethodInfo kZVEngineDoMethod;            // "Engine.Do"
extern const ZVExecMethodInfo kZVEngineDoInCallerMethod;    // "Engine.DoInCaller"
extern const ZVExecMethodInfo kZVEngineReturnValueMethod;   // "Engine.ReturnValue"
extern const ZVExecMethodInfo kZVIdePutIntoMessageMethod;   // "Ide.PutIntoMessage"
extern const ZVExecMethodInfo kZVServerPutHeaderMethod;     // "Server.PutHeader"
extern const ZVExecMethodInfo kZVServerPutContentMethod;    // "Server.PutContent"
extern const ZVExecMethodInfo kZVServerPutMarkupMethod;     // "Server.PutMarkup"
extern const ZVExecMethodInfo kZVServerPutBinaryOutputMethod; // "Server.PutBinaryOutput"
extern const ZVExecMethodInfo kZVServerPutCookieMethod;     // "Server.PutCookie"
extern const ZVExecMethodInfo kZVLegacyDoInBrowserMethod;   // "Legacy.DoInBrowser"
extern const ZVExecMethodInfo kZVScriptingDoAsAlternateLanguageMethod; // "Scripting.DoAsAlternateLanguage"
extern const ZVExecMethodInfo kZVDebuggingDebugDoMethod;    // "Debugging.DebugDo"
extern const ZVExecMethodInfo kZVNetworkReturnValueAndUrlResultMethod;        // "Network.ReturnValueAndUrlResult"
extern const ZVExecMethodInfo kZVNetworkReturnValueAndUrlResultFromVarMethod; // "Network.ReturnValueAndUrlResultFromVar"

// ---- Engine ----

// Stores the value into the running handler's "it".
void ZVEngineExecGet(ZVExecContext &ctxt, ZVValueRef value);
// Sets the property expression to the value (taken over); 535 when the set fails.
void ZVEngineExecSet(ZVExecContext &ctxt, ZVExpression *property, ZVExecValue &x_value);
// "put" without a destination: the text replaces the message variable "msg"; 467 when refused.
void ZVEngineExecPutOutput(ZVExecContext &ctxt, ZVStringRef text);
// The same for data holding UTF-16 text.
void ZVEngineExecPutUnicodeOutput(ZVExecContext &ctxt, ZVDataRef text);
// Run the text as statements in the running handler, or in the caller's (778 without one).
void ZVEngineExecDo(ZVExecContext &ctxt, ZVStringRef text, uint16_t line, uint16_t column);
void ZVEngineExecDoInCaller(ZVExecContext &ctxt, ZVStringRef text, uint16_t line, uint16_t column);
// Sets the result to the value.
void ZVEngineExecReturnValue(ZVExecContext &ctxt, ZVValueRef value);

// ---- Ide ----

// The preposition codes the message box takes (modules/message_box.h: ZVIdeExecPutIntoMessage).
enum : uint32_t
{
    kZVPutPrepositionAfter = 1,
    kZVPutPrepositionBefore = 4,
    kZVPutPrepositionInto = 7,
};

// ---- Server ----

void ZVServerExecPutHeader(ZVExecContext &ctxt, ZVStringRef header, bool new_header);
void ZVServerExecPutContent(ZVExecContext &ctxt, ZVStringRef text);
void ZVServerExecPutContentUnicode(ZVExecContext &ctxt, ZVDataRef text);
void ZVServerExecPutMarkup(ZVExecContext &ctxt, ZVStringRef text);
void ZVServerExecPutMarkupUnicode(ZVExecContext &ctxt, ZVDataRef text);
void ZVServerExecPutBinaryOutput(ZVExecContext &ctxt, ZVDataRef data);
void ZVServerExecPutCookie(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef value, uint32_t expires,
                           ZVStringRef path, ZVStringRef domain, bool secure, bool http_only);

// ---- Legacy, Scripting, Debugging, Network ----

void ZVLegacyExecDoInBrowser(ZVExecContext &ctxt, ZVStringRef text);
void ZVScriptingExecDoAsAlternateLanguage(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef language);
void ZVDebuggingExecDebugDo(ZVExecContext &ctxt, ZVStringRef text, uint16_t line, uint16_t column);
void ZVNetworkExecReturnValueAndUrlResult(ZVExecContext &ctxt, ZVValueRef value, ZVValueRef url_result);
void ZVNetworkExecReturnValueAndUrlResultFromVar(ZVExecContext &ctxt, ZVValueRef value,
                                                 ZVVariableReference *url_result);
