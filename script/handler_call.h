// The statement loop and the handler call. A statement list runs statement by statement and
// passes each status outwards as the table of ZVExecStatus says; the handler call evaluates a
// call's arguments, keeps the context stack, calls private handlers directly and otherwise sends
// the message to the front scripts and then along the object's message path (through the
// object's own operations, script/script_object.h). The control operations that the if, repeat, switch,
// try, exit, next, pass and throw statements are built on live here too.
#pragma once

#include "system/settings.h"
#include "foundation/types.h"
#include "script/error_list.h"
#include "script/exec_context.h"

class ZVStatement;
class ZVExpression;
class ZVHandler;
class ZVVariableReference;
class ZVScriptObject;
class ZVHandlerCallExpression;
struct ZVParameter;

// Execution errors raised here.
enum : uint16_t
{
    kZVExecErrorFunctionNotHandled = 219,
    kZVExecErrorFunctionBadArgument = 220,
    kZVExecErrorHandlerAbort = 240,
    kZVExecErrorIfCondition = 252,
    kZVExecErrorIfStatements = 253,
    kZVExecErrorRepeatAbort = 488,
    kZVExecErrorRepeatValue = 489,
    kZVExecErrorRepeatStatements = 490,
    kZVExecErrorRepeatCondition = 491,
    kZVExecErrorRepeatBound = 494,
    kZVExecErrorRepeatStep = 495,
    kZVExecErrorRepeatVariable = 496,
    kZVExecErrorCommandBadArgument = 572,
    kZVExecErrorCommandNotHandled = 573,
    kZVExecErrorSwitchValue = 585,
    kZVExecErrorSwitchCase = 586,
    kZVExecErrorSwitchStatements = 587,
    kZVExecErrorThrowValue = 592,
    kZVExecErrorTryRethrow = 603,
};

// ---- Engine-wide interpreter state --------------------------------------------------------------

// Set by "exit to top" and by the debugger: every loop stops at its next check with status 1.
extern bool ZVExecAbort;
// The debugger steps, or has breakpoints: the statement hook runs before each statement.
extern bool ZVDebugTraceFlag;
extern uint16_t ZVDebugBreakpointCount;
// The number of try statements running; above 0 the debugger does not offer retries.
extern uint16_t ZVExecTryDepth;
// Execution errors are not shown through the error dialog while ZVLockErrorDialogs
// (system/settings.h) is set.
// The statement loop updates the screen after each statement while set.
extern bool ZVScreenUpdatePending;
// Set while a message travels a dynamic path; the card whose dynamic path is active, or none.
extern bool ZVDynamicPathFlag;
extern ZVScriptObject *ZVDynamicPathCard;

inline bool ZVDebugIsActive() { return ZVDebugTraceFlag || ZVDebugBreakpointCount > 0; }

// The running calls, innermost last. Deeper calls still run but are not recorded.
constexpr uint16_t kZVContextStackSize = 100;
struct ZVContextStack
{
    ZVExecContext *contexts[kZVContextStackSize];
    uint16_t depth;
};
extern ZVContextStack ZVExecContextStack;
// Records the context on the stack for the scope, unless the stack is full.
struct ZVContextPush
{
    bool pushed;
    explicit ZVContextPush(ZVExecContext &ctxt) : pushed(ZVExecContextStack.depth < kZVContextStackSize)
    {
        if (pushed)
            ZVExecContextStack.contexts[ZVExecContextStack.depth++] = &ctxt;
    }
    ~ZVContextPush()
    {
        if (pushed)
            ZVExecContextStack.depth--;
    }
    ZVContextPush(const ZVContextPush &) = delete;
    ZVContextPush &operator=(const ZVContextPush &) = delete;
};

// Defined with the debugger: the hook before each statement, and the offer of an execution
// error, which answers true when the failing step should run again.
void ZVDebugStatementHook(ZVExecContext &ctxt, uint16_t line, uint16_t column);
bool ZVDebugTraceError(ZVExecContext &ctxt, uint16_t line, uint16_t column, uint16_t code);

// ---- The statement loop and the handler call ----------------------------------------------------

// Runs the list and answers how it ended; a failing statement adds the list's code on top of its
// own. An empty list answers 1.
ZVExecStatus ZVExecRunStatements(ZVExecContext &ctxt, ZVStatement *first, uint16_t list_code);
inline ZVExecStatus ZVExecStatementList(ZVExecContext &ctxt, ZVStatement *first, uint16_t list_code)
{
    return ZVExecRunStatements(ctxt, first, list_code);
}

// What a call site remembers of its last look-up that found no private handler: the calling
// object, the object the message goes to and the handler generation then, with the handler that
// object's step of the message path runs first (none when its step must be taken whole). It
// holds while the three are the same.
struct ZVPrivateLookupMemo
{
    ZVScriptObject *object = nullptr;
    ZVScriptObject *target = nullptr;
    ZVHandler *first = nullptr;
    uint32_t generation = 0;
};

// Runs a command (is_function false, handlers of kind 1) or function (kind 2) call of a user
// handler and leaves the outcome in the context's status. A handler found private in the
// calling script is stored back into x_handler (resolved is not changed by that); a call site
// that passes a memo skips the look-up while the memo says it would find none.
void ZVExecCallHandler(ZVExecContext &ctxt, bool resolved, ZVHandler *&x_handler, ZVParameter *parameters,
                       ZVNameRef name, uint16_t line, uint16_t column, bool to_nowhere, bool is_function,
                       ZVPrivateLookupMemo *memo = nullptr);
// A user function call node's evaluation: the call as above with the node's name, parameters and
// position, the handler it resolved kept in the node; when the call leaves status 1, 4 or 8 the
// value is a copy of the result variable (status 0 when the copy fails), otherwise 219 is added
// with the function's name as hint.
void ZVExecCallFunction(ZVExecContext &ctxt, ZVHandlerCallExpression &call, ZVExecValue &r_value);

// ---- Control operations ----------------------------------------------------------------------------

// Evaluates the condition (252) and runs one of the lists (253); the status is the list's.
void ZVIfExec(ZVExecContext &ctxt, ZVExpression *condition, ZVStatement *then_list, ZVStatement *else_list,
              uint16_t line, uint16_t column);

// Runs one iteration of a repeat body (490) at the repeat statement's position. True when the
// loop goes on; false when it ends, with the status it ends with in the context.
bool ZVRepeatRunBody(ZVExecContext &ctxt, ZVStatement *body, uint16_t line, uint16_t column);

void ZVRepeatExecForever(ZVExecContext &ctxt, ZVStatement *body, uint16_t line, uint16_t column);
// The condition is evaluated before each iteration (491).
void ZVRepeatExecUntil(ZVExecContext &ctxt, ZVExpression *condition, ZVStatement *body, uint16_t line,
                       uint16_t column);
void ZVRepeatExecWhile(ZVExecContext &ctxt, ZVExpression *condition, ZVStatement *body, uint16_t line,
                       uint16_t column);
// repeat with: the step expression (495 when not a number or 0) or the default step, the start
// and end (494), the variable (496). The body sees start, start + step, ... while that value has
// not passed the end.
void ZVRepeatExecFor(ZVExecContext &ctxt, ZVVariableReference *variable, ZVExpression *start, ZVExpression *end,
                     ZVExpression *step, double default_step, ZVStatement *body, uint16_t line, uint16_t column);

// The units of repeat for each: the ids of the repeat-unit keyword table.
typedef uint8_t ZVRepeatUnit;
enum : ZVRepeatUnit
{
    kZVRepeatUnitByte = 1,
    kZVRepeatUnitChar = 2,
    kZVRepeatUnitCodepoint = 3,
    kZVRepeatUnitCodeunit = 4,
    kZVRepeatUnitItem = 9,
    kZVRepeatUnitLine = 10,
    kZVRepeatUnitParagraph = 11,
    kZVRepeatUnitToken = 14,
    kZVRepeatUnitSentence = 15,
    kZVRepeatUnitWord = 16, // also "segment"
    kZVRepeatUnitTrueword = 17,
    kZVRepeatUnitElement = 22,
    kZVRepeatUnitKey = 23,
};
// repeat for each unit of the container (489); without a loop variable, the container's value as
// a count of iterations (489 when it is not a number).
void ZVRepeatExecForEach(ZVExecContext &ctxt, ZVRepeatUnit unit, ZVVariableReference *variable,
                         ZVExpression *container, ZVStatement *body, uint16_t line, uint16_t column);

// exit: the kind (4 handler, 3 repeat, 5 switch) as status; 6 (to top) sets the abort flag and
// answers 1.
ZVExecStatus ZVExecExitStatus(ZVExecStatus kind);
// throw: the text becomes the execution-error list's text, marked thrown; status 0.
void ZVExecThrow(ZVExecContext &ctxt, ZVStringRef text);

// switch: the value (585, "true" without one), the cases (586) compared under the context's
// case sensitivity; the list runs from the first equal case's start, else the default's (587);
// break (5) becomes 1.
void ZVSwitchExec(ZVExecContext &ctxt, ZVExpression *value, ZVExpression **cases, uint16_t case_count,
                  const uint16_t *case_starts, int16_t default_index, ZVStatement *list, uint16_t line,
                  uint16_t column);

// try: see the statement's description in the source.
void ZVTryExec(ZVExecContext &ctxt, ZVStatement *try_list, ZVStatement *catch_list, ZVStatement *finally_list,
               ZVVariableReference *catch_variable, uint16_t line, uint16_t column);
