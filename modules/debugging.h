// The Debugging module: what scripts and a debugger written in the script language see of the
// engine's tracing state (script/debugger.h): the trace settings, the breakpoints and watched
// variables as text, the call stack ("executioncontexts"), the selected debug context and
// "debugdo" that runs text in it, and the breakpoint command. The assert command of the Engine
// module works on the same context stack and lives here too.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/syntax_services.h"

struct ZVExecContext;

// "tracedelay": kept for debuggers; the engine itself does not wait.
extern uint16_t ZVDebugTraceDelay;
// The selected context of the context stack, kZVDebugContextNone when none is.
constexpr uint16_t kZVDebugContextNone = 0xFFFF;
extern uint16_t ZVDebugContextIndex;

// The descriptors the statements name for these routines.
extern const ZVExecMethodInfo kZVDebuggingBreakpointMethod; // "Debugging.Breakpoint"
extern const ZVExecMethodInfo kZVDebuggingDebugDoMethod;    // "Debugging.DebugDo"

// The breakpoint command: as if a breakpoint were reached at the line and column.
void ZVDebuggingExecBreakpoint(ZVExecContext &ctxt, uint16_t line, uint16_t column);
// Runs the text as statements in the handler of the selected context (the topmost when none is
// selected or the selection lies beyond the stack); that context's status is normal afterwards.
void ZVDebuggingExecDebugDo(ZVExecContext &ctxt, ZVStringRef text, uint16_t line, uint16_t column);
// The forms of assert: plain, "true", "false", "success", "failure".
enum : uint8_t
{
    kZVAssertPlain = 0,
    kZVAssertTrue = 1,
    kZVAssertFalse = 2,
    kZVAssertSuccess = 3,
    kZVAssertFailure = 4,
};

// The assert command's check; a failure clears the
// execution errors and sends "assertError" with the handler's name, line, column and the
// object's long id.
void ZVEngineExecAssert(ZVExecContext &ctxt, uint32_t form, bool evaluated, bool value);

void ZVDebuggingGetTraceDelay(ZVExecContext &ctxt, uint32_t &r_value);
void ZVDebuggingSetTraceDelay(ZVExecContext &ctxt, uint32_t value);
void ZVDebuggingGetTraceUntil(ZVExecContext &ctxt, uint32_t &r_value);
void ZVDebuggingSetTraceUntil(ZVExecContext &ctxt, uint32_t value);
// Empty with no context selected; else the long id of its object, its handler's name and the
// line of its statement, comma-separated.
void ZVDebuggingGetDebugContext(ZVExecContext &ctxt, ZVStringRef &r_value);
// A number N selects context N - 1 (none when N is beyond the stack); a text with a comma is an
// object reference and a line, and selects the first context from the bottom that matches both.
void ZVDebuggingSetDebugContext(ZVExecContext &ctxt, ZVStringRef value);
// One line per running context, bottom first: the object's long id, the handler's name, the
// line and, for a parent script's handler, the parent script object's long id.
void ZVDebuggingGetExecutionContexts(ZVExecContext &ctxt, ZVStringRef &r_value);
