// The engine side of the script debugger. A debugger is written in the script language: it sets
// the Debugging properties ("tracestack", "traceuntil", "tracereturn", "traceabort",
// "breakpoints", "watchedvariables", "messagemessages"), and the engine sends it "trace",
// "traceBreak", "traceError", "traceDone" and "updateVariable" through the ordinary message
// path, then keeps the interrupted script stopped in a nested wait until the debugger sets
// "tracereturn". Here are the statement hook that decides when to stop, the sending of those
// messages with their parameters, the nested wait, and the breakpoint and watch tables with
// their text forms. The trace flag and the breakpoint count live with the statement loop
// (script/handler_call.h); the watch table's storage with the variables (script/variable.h).
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "script/object_services.h"

struct ZVExecContext;
struct ZVParameter;
class ZVScriptObject;
class ZVStack;

// ---- Debugger state --------------------------------------------------------------------------

// "tracestack": the stack whose handlers are traced, or none.
extern ZVStack *ZVDebugTraceStack;
// "traceuntil": the context depth at which the next "trace" is sent; 0xFFFF at any depth. Scripts
// set it as a 32-bit number; a depth beyond the context stack is never reached.
constexpr uint32_t kZVDebugTraceUntilAny = 0xFFFF;
extern uint32_t ZVDebugTraceUntil;
// "tracereturn": set by the debugger to let the stopped script go on.
extern bool ZVDebugTraceReturn;
// "traceabort": set by the debugger to abort the stopped script.
extern bool ZVDebugTraceAbort;
// "messagemessages" (read by the message path).
extern bool ZVDebugMessageMessages;
// A "traceError" message is being sent.
extern bool ZVDebugSendingTraceError;
// The stack window of the trace stack (or of the context's object) while a debugger message
// runs; none otherwise.
extern ZVWindowRef ZVDebugWindow;
// The stack-depth check of handler execution: on at start, off while a debugger message runs.
extern bool ZVDebugRecursionGuard;

// The seconds of each pass of the nested wait of a stopped script.
constexpr double kZVDebugWaitSeconds = 10.0;

// Execution error added with the long id of the context's object below an offered error.
constexpr uint16_t kZVExecErrorDebugObject = 353;

// What the debugger asks of the object model.
class ZVDebuggerHost
{
public:
    // Parses the text as an object chunk with errors suppressed and gives the object it
    // designates; false when it is no object reference or the object does not exist.
    virtual bool ResolveObject(ZVExecContext &ctxt, ZVStringRef text, ZVScriptObject *&r_object) = 0;
    // The window of the trace stack; none while it has none.
    virtual ZVWindowRef StackWindow(ZVStack *stack) = 0;

protected:
    ~ZVDebuggerHost() = default;
};
extern ZVWired<ZVDebuggerHost> ZVTheDebuggerHost;

// ---- Hooks of the statement loop and the object model ----------------------------------------

// Before each statement, and at a handler's start and end (column 0), while tracing or while
// breakpoints exist.
void ZVDebugStatementHook(ZVExecContext &ctxt, uint16_t line, uint16_t column);
// Offers an execution error to the debugger; true when the failing step should run again.
// A step is run again only when a debugger that steps ("tracestack" set) handled "traceError"
// and stopped the script; with breakpoints alone the error stands. The errors that follow
// from a failure the debugger was told of are not recorded until the next statement starts.
bool ZVDebugTraceError(ZVExecContext &ctxt, uint16_t line, uint16_t column, uint16_t code);
// What ZVDebugTraceError does. The offer itself is a file of its own (debugger_error.cpp), so
// that a test program of the statement loop can stand in for it.
bool ZVDebugOfferError(ZVExecContext &ctxt, uint16_t line, uint16_t column, uint16_t code);
// The "breakpoint" command.
void ZVDebugBreak(ZVExecContext &ctxt, uint16_t line, uint16_t column);
// A traced handler has ended.
void ZVDebugTraceDone(ZVExecContext &ctxt);
// A watched variable changed.
void ZVDebuggerSendUpdateVariable(ZVExecContext &ctxt, ZVValueRef value, ZVNameRef variable_name);

// The common sending steps: the parameters are the handler's name, the line, the column and,
// with an error code, the execution-error list's text (else the info, when not empty).
void ZVDebugSendMessage(ZVExecContext &ctxt, ZVNameRef message, uint16_t line, uint16_t column, uint16_t code,
                        ZVValueRef info);
// Sends the message to the context's object with the debugger's state set up, and keeps the
// script stopped while the handled message leaves "tracereturn" false. Answers the status of
// the send.
ZVExecStatus ZVDebugRunHandler(ZVExecContext &ctxt, ZVNameRef message, ZVParameter *parameters);

// The main loop's step after each pass: sends "traceDone" to the object a debugger message
// recorded, if any, and forgets it.
void ZVDebugSendDeferredTraceDone();

// ---- Breakpoints and watched variables -------------------------------------------------------

// With an object: its breakpoints keep their places but no longer match or show (and its
// watched variables are dropped, since the object is going). With none: every breakpoint goes.
void ZVDebugClearBreakpoints(ZVScriptObject *object);
// One line per breakpoint: long id, ",", line and, with a condition, "," and the condition.
bool ZVDebugGetBreakpoints(ZVStringRef &r_text);
void ZVDebugSetBreakpoints(ZVExecContext &ctxt, ZVStringRef text);

void ZVDebugClearWatches();
// One line per entry that has an object: long id, handler, variable, condition, comma-separated.
bool ZVDebugGetWatches(ZVStringRef &r_text);
void ZVDebugSetWatches(ZVExecContext &ctxt, ZVStringRef text);

// The breakpoint table.
struct ZVBreakpoint
{
    ZVScriptObject *object; // none once cleared
    uint32_t line;
    ZVStringRef condition; // owned, never none
};
extern ZVBreakpoint *ZVBreakpointTable;
