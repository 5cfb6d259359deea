// The statement loop, the handler call and the control operations. See handler_call.h for the
// interfaces; the comments here say why each step comes where it does.
#include "script/handler_call.h"

#include <cmath>
#include <new>

#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/evaluate.h"
#include "script/expression.h"
#include "script/handler.h"
#include "script/handler_list.h"
#include "script/object_hosts.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/statement.h"
#include "script/text_chunks.h"
#include "script/variable.h"
#include "script/variable_slot.h"
#include "script/screen_host.h"
#include "script/display_host.h"

bool ZVExecAbort = false;
bool ZVDebugTraceFlag = false;
uint16_t ZVDebugBreakpointCount = 0;
uint16_t ZVExecTryDepth = 0;
bool ZVScreenUpdatePending = false;
bool ZVDynamicPathFlag = false;
ZVScriptObject *ZVDynamicPathCard = nullptr;
ZVContextStack ZVExecContextStack = {};
ZVScriptRingEntry *ZVFrontScripts = nullptr;

// ---- The statement loop ------------------------------------------------------------------------

// Runs one statement at its own position and answers its status; the context's status is set back
// to 1 so that the next statement starts clean.
static ZVExecStatus RunOne(ZVExecContext &ctxt, ZVStatement *statement)
{
    ctxt.line = statement->line;
    ctxt.column = statement->column;
    statement->exec(ctxt);
    ZVExecStatus status = ctxt.status;
    ctxt.status = kZVExecStatusNormal;
    if (ZVScreenUpdatePending)
        ZVTheScreenHost.Get().UpdateScreen();
    return status;
}

// Offers a failed statement to the debugger and runs it again while the debugger asks for it;
// answers the status of the last run (0 when the error stands).
static ZVExecStatus RetryUnderDebugger(ZVExecContext &ctxt, ZVStatement *statement, uint16_t code)
{
    ZVExecStatus status = kZVExecStatusError;
    while (ZVDebugTraceError(ctxt, statement->line, statement->column, code))
    {
        ctxt.status = kZVExecStatusNormal;
        status = RunOne(ctxt, statement);
        if (status != kZVExecStatusError || !ZVDebugIsActive())
            break;
    }
    return status;
}

static bool DebuggerMayRetry() { return ZVDebugIsActive() && ZVExecTryDepth == 0 && !ZVLockErrorDialogs; }

// A statement that ends in error, or leaves the abort flag or a screen update behind: the
// screen is brought up to date, the debugger may run the statement again, and the error gets the
// list's code. Answers whether the list goes on, with the status it ends with otherwise.
static bool AfterStatement(ZVExecContext &ctxt, ZVStatement *statement, uint16_t list_code, ZVExecStatus &x_status)
{
    if (ZVScreenUpdatePending)
        ZVTheScreenHost.Get().UpdateScreen();
    if (x_status == kZVExecStatusError)
    {
        if (DebuggerMayRetry())
            x_status = RetryUnderDebugger(ctxt, statement, list_code);
        if (x_status == kZVExecStatusError)
        {
            if (ZVExecAbort)
            {
                x_status = kZVExecStatusNormal;
                return false;
            }
            ZVErrorListAddCode(ZVExecutionErrorList, list_code, ctxt.line, ctxt.column);
            return false;
        }
    }
    if (x_status != kZVExecStatusNormal)
        return false;
    return !ZVExecAbort;
}

// The loop itself, inline in the repeat loops: the usual statement runs, ends normally and
// leaves no flag set, and costs one test of the debugger before and one of the flags after.
static inline __attribute__((always_inline)) ZVExecStatus RunList(ZVExecContext &ctxt, ZVStatement *first,
                                                                  uint16_t list_code)
{
    for (ZVStatement *statement = first; statement != nullptr; statement = statement->next)
    {
        if (ZVDebugIsActive())
        {
            ZVDebugStatementHook(ctxt, statement->line, statement->column);
            if (ZVExecAbort)
                return kZVExecStatusNormal;
        }

        ctxt.line = statement->line;
        ctxt.column = statement->column;
        statement->exec(ctxt);
        ZVExecStatus status = ctxt.status;
        ctxt.status = kZVExecStatusNormal;
        if (status == kZVExecStatusNormal && !(ZVScreenUpdatePending | ZVExecAbort))
            continue;
        if (!AfterStatement(ctxt, statement, list_code, status))
            return status;
    }
    return kZVExecStatusNormal;
}

ZVExecStatus ZVExecRunStatements(ZVExecContext &ctxt, ZVStatement *first, uint16_t list_code)
{
    return RunList(ctxt, first, list_code);
}

// ---- The handler call ----------------------------------------------------------------------------

// The argument records of a call of few arguments live on the caller's stack.
constexpr uint32_t kInlineArguments = 4;

struct ArgumentRecords
{
    ZVParameter *chain = nullptr;
    bool owned = false;    // the chain is the call's own (else the caller's, passed as it stands)
    bool plain = true;     // every record is in storage and holds only its own container slot
    uint32_t in_frame = 0; // records of the chain taken from storage
    alignas(ZVParameter) unsigned char storage[kInlineArguments * sizeof(ZVParameter)];
    // The container a record in storage may hold over a plain variable, one per record.
    ZVContainer containers[kInlineArguments];

    // The next record, from storage while it lasts (with its container slot), then from the heap.
    ZVParameter *Take(bool &r_made, ZVContainer *&r_slot)
    {
        if (in_frame < kInlineArguments)
        {
            r_made = true;
            r_slot = &containers[in_frame];
            return new (storage + in_frame++ * sizeof(ZVParameter)) ZVParameter();
        }
        r_slot = nullptr;
        plain = false;
        ZVParameter *parameter;
        r_made = ZVParameterCreate(parameter);
        return r_made ? parameter : nullptr;
    }

    // Records in storage are emptied; those past it freed.
    void Release()
    {
        if (!owned || plain)
            return;
        ZVParameter *parameter = chain;
        for (uint32_t i = 0; parameter != nullptr && i < in_frame; i++)
        {
            ZVParameter *next = parameter->next;
            if (parameter->container == &containers[i])
                parameter->container = nullptr;
            if (parameter->container != nullptr || parameter->value.type != kZVExecValueTagNone ||
                parameter->value.valueref_value != nullptr)
                ZVParameterClear(parameter);
            parameter = next;
        }
        ZVParameterDeleteChain(parameter);
        chain = nullptr;
    }
};

// Evaluates the arguments in the caller's context into a chain of the call's own: a plain
// variable reference is passed as its container, so that a by-reference parameter can bind it;
// anything else as its value. The statement's records are not written, because a recursive call
// through the same statement would otherwise free what an outer call's handler still uses. A
// chain made at run time (no expressions) is passed as it stands.
// Inline in the call: a call of its own costs a tenth of a one-argument call.
static inline __attribute__((always_inline)) bool EvaluateArguments(ZVExecContext &ctxt, ZVParameter *parameters,
                                                                    uint16_t code, ArgumentRecords &r_arguments)
{
    r_arguments.chain = parameters;
    r_arguments.owned = false;
    bool any_expression = false;
    for (ZVParameter *parameter = parameters; parameter != nullptr && !any_expression; parameter = parameter->next)
        any_expression = parameter->expression != nullptr;
    if (!any_expression)
        return true;

    r_arguments.chain = nullptr;
    r_arguments.owned = true;
    ZVParameter *last = nullptr;
    for (ZVParameter *parameter = parameters; parameter != nullptr; parameter = parameter->next)
    {
        bool made;
        ZVContainer *slot;
        ZVParameter *argument = r_arguments.Take(made, slot);
        if (!made)
        {
            ZVExecContextLegacyThrow(ctxt, code);
            return false;
        }
        argument->line = parameter->line;
        argument->column = parameter->column;
        if (last == nullptr)
            r_arguments.chain = argument;
        else
            last->next = argument;
        last = argument;

        ZVExpression *expression = parameter->expression;
        if (expression == nullptr)
        {
            r_arguments.plain = false;
            ZVParameterSetVariable(argument, parameter->variable);
            if (!ZVParameterSetExecValueCopy(argument, parameter->value))
            {
                ZVExecContextLegacyThrow(ctxt, code);
                return false;
            }
            continue;
        }
        // Arithmetic of plain numbers (n - 1) is held as its number, which its evaluation would
        // give: the record then holds nothing to release.
        double number;
        if (expression->number_only == 1 && expression->evalnumber(ctxt, number))
        {
            argument->value.double_value = number;
            argument->value.type = kZVExecValueTagDouble;
            continue;
        }
        // A handler's local (the usual argument) is read from the running call's slots.
        ZVVariable *plain = nullptr;
        bool local = slot != nullptr && expression->plain_operand == 2 &&
                     ZVVariableReferenceLocalOf(static_cast<ZVVariableReference *>(expression), plain) &&
                     plain != nullptr;
        if (local || expression->getrootvariablereference() == expression)
        {
            // A plain variable is held by a container of the call's own.
            if (!local && slot != nullptr)
                plain = expression->getvariable(ctxt);
            if (plain != nullptr)
            {
                slot->variable = plain;
                slot->keys = nullptr;
                slot->key_count = 0;
                slot->case_sensitive = 0;
                argument->container = slot;
                continue;
            }
            r_arguments.plain = false;
            ZVContainer *container;
            if (!expression->evalcontainer(ctxt, container))
            {
                ZVExecContextLegacyThrow(ctxt, code);
                return false;
            }
            ZVParameterSetContainer(argument, container);
            continue;
        }
        r_arguments.plain = false;
        ZVExecValue value = {};
        if (!ZVParameterEvalExecValue(parameter, ctxt, value))
        {
            ZVExecValueFree(value);
            ZVExecContextLegacyThrow(ctxt, code);
            return false;
        }
        ZVParameterSetExecValue(argument, value);
    }
    return true;
}

// The object whose script the running handler belongs to.
static ZVScriptObject *CallingObject(ZVExecContext &ctxt)
{
    if (ctxt.parent_script_use != nullptr)
    {
        ZVParentScriptHost &parent_scripts = ZVTheParentScriptHost.Get();
        ZVParentScript *parent = parent_scripts.UseEntry(ctxt.parent_script_use);
        if (parent != nullptr)
            return parent_scripts.EntryObject(parent);
    }
    return ctxt.object;
}

// The call itself, inline in both entries below.
static inline __attribute__((always_inline)) void CallHandler(ZVExecContext &ctxt, bool resolved,
                                                              ZVHandler *&x_handler, ZVParameter *parameters,
                                                              ZVNameRef name, uint16_t line, uint16_t column,
                                                              bool to_nowhere, bool is_function,
                                                              ZVPrivateLookupMemo *memo)
{
    if (ZVTheDisplayHost.Get().CheckAbortKey()) [[unlikely]]
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorHandlerAbort);
        return;
    }

    uint32_t kind = is_function ? kZVHandlerLookupFunction : kZVHandlerLookupMessage;
    ZVHandler *direct = resolved ? x_handler : nullptr;
    bool remembered = false;
    uint32_t generation = 0;
    if (!resolved)
    {
        ZVScriptObject *calling = CallingObject(ctxt);
        // Read before the look-ups, which may parse a script and so move it on.
        generation = ZVHandlerlistGeneration();
        remembered = memo != nullptr && memo->object == calling && memo->generation == generation;
        if (calling != nullptr && !remembered) [[unlikely]]
        {
            ZVHandler *found = calling->findhandler(kind, name);
            if (found != nullptr && found->is_private)
            {
                x_handler = found;
                direct = found;
            }
            else if (memo != nullptr)
            {
                ZVHandler *found_first = ctxt.object != nullptr ? ctxt.object->findfirsthandler(kind, name) : nullptr;
                *memo = {calling, ctxt.object, found_first, generation};
            }
        }
        else if (remembered && memo->target != ctxt.object) [[unlikely]]
        {
            // The same caller for another target (a behavior's call run for each of its children):
            // only the handler the target's step runs first is looked up again.
            memo->target = ctxt.object;
            memo->first = ctxt.object != nullptr ? ctxt.object->findfirsthandler(kind, name) : nullptr;
        }
    }
    // Kept here: the arguments may call through this same site, for another target.
    ZVHandler *first = remembered ? memo->first : nullptr;

    if (is_function)
        ZVExecAbort = false;

    ArgumentRecords records;
    uint16_t bad_argument_code = is_function ? kZVExecErrorFunctionBadArgument : kZVExecErrorCommandBadArgument;
    if (!EvaluateArguments(ctxt, parameters, bad_argument_code, records)) [[unlikely]]
    {
        records.Release();
        return;
    }
    ZVParameter *arguments = records.chain;

    ZVExecContext *previous = ZVCurrentExecContext;
    ZVCurrentExecContext = &ctxt;
    bool pushed = false;
    if (ZVExecContextStack.depth < kZVContextStackSize) [[likely]]
    {
        ctxt.line = line;
        ctxt.column = column;
        ZVExecContextStack.contexts[ZVExecContextStack.depth++] = &ctxt;
        pushed = true;
    }

    uint16_t not_handled_code = is_function ? kZVExecErrorFunctionNotHandled : kZVExecErrorCommandNotHandled;
    ZVExecStatus outcome;
    if (to_nowhere) [[unlikely]]
        outcome = kZVExecStatusNotHandled;
    else if (direct != nullptr)
    {
        outcome = ctxt.object != nullptr ? ctxt.object->executehandler(direct, arguments, ctxt.parent_script_use)
                                         : kZVExecStatusNotHandled;
        if (outcome == kZVExecStatusError || outcome == kZVExecStatusPass)
        {
            ZVExecContextLegacyThrow(ctxt, not_handled_code, ZVHandlerGetName(direct));
            if (ZVErrorObject == nullptr)
                ZVErrorObject = ctxt.object;
            outcome = kZVExecStatusError;
        }
        else if (outcome == kZVExecStatusExitHandler)
            outcome = kZVExecStatusNormal;
    }
    else
    {
        ZVExecStatus front = ZVFrontScripts == nullptr
                                 ? kZVExecStatusNotHandled
                                 : ZVTheMessagePathHost.Get().FrontScriptsHandle(kind, name, arguments);
        outcome = front;
        if (front == kZVExecStatusPass || front == kZVExecStatusNotHandled)
        {
            bool saved_dynamic_path = ZVDynamicPathFlag;
            ZVDynamicPathFlag = ZVDynamicPathCard != nullptr;
            // The handler the memo keeps is the one the step runs first while no handler list
            // changed since, which the arguments and the front scripts may have done.
            if (ctxt.object == nullptr)
                outcome = kZVExecStatusNotHandled;
            else if (first != nullptr && generation == ZVHandlerlistGeneration())
                outcome = ctxt.object->handlefirst(kind, name, first, arguments);
            else
                outcome = ctxt.object->handle(kind, name, arguments, ctxt.object);
            ZVDynamicPathFlag = saved_dynamic_path;
            if (!is_function)
            {
                if (outcome == kZVExecStatusError || outcome == kZVExecStatusPass ||
                    outcome == kZVExecStatusNotHandled || outcome == kZVExecStatusFurtherFailure)
                {
                    ZVExecContextLegacyThrow(ctxt, kZVExecErrorCommandNotHandled, name);
                    outcome = kZVExecStatusError;
                }
                else if (outcome == kZVExecStatusExitHandler)
                    outcome = kZVExecStatusNormal;
            }
            else if (front == kZVExecStatusPass && outcome == kZVExecStatusNotHandled)
                outcome = kZVExecStatusPass;
        }
    }

    ZVCurrentExecContext = previous;
    if (pushed)
        ZVExecContextStack.depth--;

    if (outcome == kZVExecStatusNormal || outcome == kZVExecStatusExitHandler || outcome == kZVExecStatusPass)
        ctxt.status = kZVExecStatusNormal;
    else
        ctxt.status = outcome;

    records.Release();
}

void ZVExecCallHandler(ZVExecContext &ctxt, bool resolved, ZVHandler *&x_handler, ZVParameter *parameters,
                       ZVNameRef name, uint16_t line, uint16_t column, bool to_nowhere, bool is_function,
                       ZVPrivateLookupMemo *memo)
{
    CallHandler(ctxt, resolved, x_handler, parameters, name, line, column, to_nowhere, is_function, memo);
}

void ZVExecCallFunction(ZVExecContext &ctxt, ZVHandlerCallExpression &call, ZVExecValue &r_value)
{
    ZVHandler *resolved = call.handler;
    CallHandler(ctxt, (call.flags & kZVHandlerCallResolved) != 0, resolved, call.parameters, call.name, call.line,
                call.column, (call.flags & kZVHandlerCallToNowhere) != 0, true, &call.memo);
    if (resolved != nullptr && call.handler == nullptr)
    {
        call.handler = resolved;
        call.flags |= kZVHandlerCallResolved;
    }
    ZVExecStatus status = ctxt.status;
    if (status == kZVExecStatusNormal || status == kZVExecStatusExitHandler || status == kZVExecStatusPass) [[likely]]
    {
        ZVVariable *result = ZVresult != nullptr ? ZVresult : ZVVariableLookupGlobalWithCString("ZVresult");
        ctxt.status = kZVExecStatusNormal;
        if (result == nullptr)
        {
            ZVExecValueSetValue(r_value, reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString)));
            return;
        }
        // A plain result (a number) is copied as it stands.
        ZVExecValueTag tag = result->value.type;
        if (ZVExecValueIsPlainTag(tag))
            r_value = result->value;
        else if (!ZVVariableCopyExecValue(result, ctxt, r_value))
            ctxt.status = kZVExecStatusError;
        return;
    }
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorFunctionNotHandled, call.name);
}

// ---- if ---------------------------------------------------------------------------------------------

void ZVIfExec(ZVExecContext &ctxt, ZVExpression *condition, ZVStatement *then_list, ZVStatement *else_list,
              uint16_t line, uint16_t column)
{
    bool value;
    if ((condition == nullptr || !condition->evalcondition(ctxt, value)) &&
        !ZVExecContextEvalExprKind10(ctxt, condition, kZVExecErrorIfCondition, value))
        return;
    ctxt.status = RunList(ctxt, value ? then_list : else_list, kZVExecErrorIfStatements);
}

// ---- repeat -----------------------------------------------------------------------------------------

// Errors the loop itself raises stand at the repeat statement, not at the body's last statement.
static void AtRepeat(ZVExecContext &ctxt, uint16_t line, uint16_t column)
{
    ctxt.line = line;
    ctxt.column = column;
}

// The abort key was pressed between two iterations: the loop stops with its error.
[[gnu::noinline]] static bool AbortedBetweenIterations(ZVExecContext &ctxt, uint16_t line, uint16_t column)
{
    AtRepeat(ctxt, line, column);
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorRepeatAbort);
    return false;
}

// The debugger is told of the next iteration; it may abort the run there.
[[gnu::noinline]] static bool DebugBetweenIterations(ZVExecContext &ctxt, uint16_t line, uint16_t column)
{
    ZVDebugStatementHook(ctxt, line, column);
    ctxt.status = kZVExecStatusNormal;
    return !ZVExecAbort;
}

// The checks between two iterations, inline in each loop; the abort key is looked at every time.
static inline __attribute__((always_inline)) bool BetweenIterations(ZVExecContext &ctxt, uint16_t line,
                                                                    uint16_t column)
{
    if (ZVExecAbort) [[unlikely]]
    {
        ctxt.status = kZVExecStatusNormal;
        return false;
    }
    if (ZVTheDisplayHost.Get().CheckAbortKey()) [[unlikely]]
        return AbortedBetweenIterations(ctxt, line, column);
    if (ZVDebugIsActive()) [[unlikely]]
        return DebugBetweenIterations(ctxt, line, column);
    ctxt.status = kZVExecStatusNormal;
    return true;
}

static inline __attribute__((always_inline)) bool RunBody(ZVExecContext &ctxt, ZVStatement *body, uint16_t line,
                                                          uint16_t column)
{
    ZVExecStatus status = RunList(ctxt, body, kZVExecErrorRepeatStatements);
    switch (status)
    {
    case kZVExecStatusNormal:
    case kZVExecStatusNextRepeat:
        return BetweenIterations(ctxt, line, column);
    case kZVExecStatusExitRepeat:
        ctxt.status = kZVExecStatusNormal;
        return false;
    default:
        ctxt.status = status;
        return false;
    }
}

bool ZVRepeatRunBody(ZVExecContext &ctxt, ZVStatement *body, uint16_t line, uint16_t column)
{
    return RunBody(ctxt, body, line, column);
}

void ZVRepeatExecForever(ZVExecContext &ctxt, ZVStatement *body, uint16_t line, uint16_t column)
{
    while (RunBody(ctxt, body, line, column))
    {
    }
}

static void RepeatWhileOrUntil(ZVExecContext &ctxt, ZVExpression *condition, bool stop_when, ZVStatement *body,
                               uint16_t line, uint16_t column)
{
    for (;;)
    {
        AtRepeat(ctxt, line, column);
        bool value;
        if ((condition == nullptr || !condition->evalcondition(ctxt, value)) &&
            !ZVExecContextEvalExprKind10(ctxt, condition, kZVExecErrorRepeatCondition, value))
            return;
        if (value == stop_when)
        {
            ctxt.status = kZVExecStatusNormal;
            return;
        }
        if (!RunBody(ctxt, body, line, column))
            return;
    }
}

void ZVRepeatExecUntil(ZVExecContext &ctxt, ZVExpression *condition, ZVStatement *body, uint16_t line,
                       uint16_t column)
{
    RepeatWhileOrUntil(ctxt, condition, true, body, line, column);
}

void ZVRepeatExecWhile(ZVExecContext &ctxt, ZVExpression *condition, ZVStatement *body, uint16_t line,
                       uint16_t column)
{
    RepeatWhileOrUntil(ctxt, condition, false, body, line, column);
}

static bool StoreNumber(ZVExecContext &ctxt, ZVVariableReference *variable, double number)
{
    if (ZVVariableReferenceStoreDouble(variable, ctxt, number))
        return true;
    ZVExecValue value = {};
    value.type = kZVExecValueTagDouble;
    value.double_value = number;
    if (ZVVariableReferenceStore(variable, ctxt, value, kZVVariableStoreInto))
        return true;
    ZVExecValueFree(value);
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorRepeatVariable);
    return false;
}

void ZVRepeatExecFor(ZVExecContext &ctxt, ZVVariableReference *variable, ZVExpression *start, ZVExpression *end,
                     ZVExpression *step, double default_step, ZVStatement *body, uint16_t line, uint16_t column)
{
    double step_value = default_step;
    if (step != nullptr)
    {
        if (!ZVExecContextEvalExprKind11(ctxt, step, kZVExecErrorRepeatStep, step_value))
            return;
        if (step_value == 0 || std::isnan(step_value))
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorRepeatStep);
            return;
        }
    }

    double start_value, end_value;
    if (!ZVExecContextEvalExprKind11(ctxt, start, kZVExecErrorRepeatBound, start_value))
        return;
    double before_start = start_value - step_value;
    if (!StoreNumber(ctxt, variable, before_start))
        return;
    if (!ZVExecContextEvalExprKind11(ctxt, end, kZVExecErrorRepeatBound, end_value))
        return;

    // The value the variable holds is tested against the end before the step is added, so the
    // body sees start, start + step, ... while the value before was short of the end: 1 to 2.5
    // runs 1, 2 and 3. The variable is read back each time because the body may change it. The
    // first value is the start itself, not start - step + step, which rounding may move; and a
    // step too small to change the value any more ends the loop rather than running it forever.
    bool first = true;
    for (;;)
    {
        AtRepeat(ctxt, line, column);
        // A plain local holding its number, with nothing to tell of a change, is stepped in place.
        double current;
        ZVVariable *slot = ZVVariableReferenceNumberSlotInline(variable, ctxt);
        if (slot != nullptr)
            current = slot->value.double_value;
        else if (!ZVVariableReferenceFetchDouble(variable, ctxt, current) &&
                 !ZVExecContextEvalExprKind11(ctxt, variable, kZVExecErrorRepeatVariable, current))
            return;
        bool starting = first && current == before_start;
        double next = starting ? start_value : current + step_value;
        // Before the first step the start itself decides too: start - step may round to the end.
        bool short_of_end = step_value > 0 ? current < end_value || (starting && start_value <= end_value)
                                           : current > end_value || (starting && start_value >= end_value);
        if ((!first && next == current) || !short_of_end)
        {
            ctxt.status = kZVExecStatusNormal;
            return;
        }
        first = false;
        if (slot != nullptr)
            slot->value.double_value = next;
        else if (!StoreNumber(ctxt, variable, next))
            return;
        if (!RunBody(ctxt, body, line, column))
            return;
    }
}

// ---- repeat for each ----------------------------------------------------------------------------------

static bool StoreValue(ZVExecContext &ctxt, ZVVariableReference *variable, ZVValueRef value)
{
    if (ZVVariableReferenceStoreWithMode(variable, ctxt, value, kZVVariableStoreInto))
        return true;
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorRepeatVariable);
    return false;
}

static inline bool ReplaceSoleText(ZVStringRef string, const char_t *chars, uint32_t count)
{
    return ZVStringReplaceSoleNativeText(string, chars, count);
}
static inline bool ReplaceSoleText(ZVStringRef string, const unichar_t *chars, uint32_t count)
{
    return ZVStringReplaceSoleText(string, chars, count);
}
static inline bool CreateText(const char_t *chars, uint32_t count, ZVStringRef &r_string)
{
    return ZVStringCreateWithNativeChars(chars, count, r_string);
}
static inline bool CreateText(const unichar_t *chars, uint32_t count, ZVStringRef &r_string)
{
    return ZVStringCreateWithChars(chars, count, r_string);
}

// Stores a piece of text, native or UTF-16. A plain variable whose value is a string nobody else
// holds takes the characters in place: the same value as a new string, without making one.
template <typename Unit>
static inline __attribute__((always_inline)) bool StorePiece(ZVExecContext &ctxt, ZVVariableReference *variable,
                                                              const Unit *chars, uint32_t count)
{
    if (count != 0 && variable->key_count == 0 && (variable->flags & kZVVariableReferenceParameter) == 0)
    {
        ZVVariable *held;
        if (!ZVVariableReferenceLocalOf(variable, held))
            held = ZVVariableReferenceResolve(variable, ctxt);
        if (held != nullptr && !ZVVariableIsUnset(held) && held->value.type == kZVExecValueTagStringRef &&
            ReplaceSoleText(held->value.stringref_value, chars, count))
        {
            ZVVariableNotifyChanged(held, ctxt);
            return true;
        }
    }
    ZVStringRef piece;
    if (!CreateText(chars, count, piece))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorRepeatValue);
        return false;
    }
    bool stored = StoreValue(ctxt, variable, reinterpret_cast<ZVValueRef>(piece));
    ZVValueRelease(piece);
    return stored;
}

// The chunk type a text unit of repeat for each walks; the words without a text chunk of their
// own walk characters.
static ZVChunkType TextUnitChunkType(ZVRepeatUnit unit)
{
    switch (unit)
    {
    case kZVRepeatUnitCodepoint:
        return kZVChunkTypeCodepoint;
    case kZVRepeatUnitCodeunit:
        return kZVChunkTypeCodeunit;
    case kZVRepeatUnitItem:
        return kZVChunkTypeItem;
    case kZVRepeatUnitLine:
        return kZVChunkTypeLine;
    case kZVRepeatUnitParagraph:
        return kZVChunkTypeParagraph;
    case kZVRepeatUnitToken:
        return kZVChunkTypeToken;
    case kZVRepeatUnitSentence:
        return kZVChunkTypeSentence;
    case kZVRepeatUnitWord:
        return kZVChunkTypeWord;
    case kZVRepeatUnitTrueword:
        return kZVChunkTypeTrueWord;
    default:
        return kZVChunkTypeChar;
    }
}

static void RepeatOverText(ZVExecContext &ctxt, ZVRepeatUnit unit, ZVVariableReference *variable, ZVValueRef value,
                           ZVStatement *body, uint16_t line, uint16_t column)
{
    ZVStringRef text;
    if (!ZVExecContextConvertToString(ctxt, value, text))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorRepeatValue);
        return;
    }
    ZVTextChunkIterator iterator;
    bool constructed = ZVTextChunkIteratorConstruct(iterator, TextUnitChunkType(unit), text);
    ZVValueRelease(text);
    if (!constructed)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorRepeatValue);
        return;
    }

    // Pieces of text (not tokens, whose offsets are the scanner's) are taken from the text's own
    // characters, native or UTF-16, and a variable still holding the piece before it alone is
    // given the next one in place rather than a new string.
    const char_t *native = nullptr;
    const unichar_t *units = nullptr;
    if (iterator.chunk_type != kZVChunkTypeToken && ZVStringIsNative(iterator.text))
        native = reinterpret_cast<const char_t *>(ZVStringGetNativeCString(iterator.text));
    else if (iterator.chunk_type != kZVChunkTypeToken)
        units = ZVStringGetCharPointer(iterator.text);
    auto store_in_place = [&](uint32_t start, uint32_t length) {
        return native != nullptr ? StorePiece(ctxt, variable, native + start, length)
                                 : StorePiece(ctxt, variable, units + start, length);
    };

    ZVStringRef last = nullptr;
    uint32_t last_start = 0, last_length = 0;
    bool any = false;
    bool completed = true;
    // Code units, and characters of text whose every unit is one, are the units in turn: the
    // iterator's own text, which the body cannot change, is walked without its step.
    bool by_unit = (native != nullptr || units != nullptr) && iterator.chunk_type == kZVChunkTypeCodeunit;
    auto walk_units = [&](const auto *text) {
        for (uint32_t i = uint32_t(iterator.start); i < iterator.end; i++)
        {
            any = true;
            last_start = i;
            last_length = 1;
            AtRepeat(ctxt, line, column);
            if (!StorePiece(ctxt, variable, text + i, 1) || !RunBody(ctxt, body, line, column))
            {
                completed = false;
                return;
            }
        }
    };
    if (by_unit && native != nullptr)
        walk_units(native);
    else if (by_unit)
        walk_units(units);
    while (!by_unit)
    {
        if (!ZVTextChunkIteratorStep(iterator, ctxt))
            break;
        any = true;
        if (native != nullptr || units != nullptr)
        {
            last_start = uint32_t(iterator.start);
            last_length = uint32_t(iterator.length);
            AtRepeat(ctxt, line, column);
            if (!store_in_place(last_start, last_length) || !RunBody(ctxt, body, line, column))
            {
                completed = false;
                break;
            }
            continue;
        }
        ZVStringRef piece;
        if (!ZVTextChunkIteratorCopyCurrent(iterator, piece))
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorRepeatValue);
            completed = false;
            break;
        }
        ZVValueRelease(last);
        last = piece;
        AtRepeat(ctxt, line, column);
        if (!StoreValue(ctxt, variable, reinterpret_cast<ZVValueRef>(piece)) ||
            !ZVRepeatRunBody(ctxt, body, line, column))
        {
            completed = false;
            break;
        }
    }
    // After the last piece the variable holds it again, whatever the body stored.
    if (completed && any)
    {
        AtRepeat(ctxt, line, column);
        if (native != nullptr || units != nullptr)
            store_in_place(last_start, last_length);
        else
            StoreValue(ctxt, variable, reinterpret_cast<ZVValueRef>(last));
    }
    ZVValueRelease(last);
    ZVTextChunkIteratorDestruct(iterator);
}

static void RepeatOverBytes(ZVExecContext &ctxt, ZVVariableReference *variable, ZVValueRef value, ZVStatement *body,
                            uint16_t line, uint16_t column)
{
    ZVDataRef data;
    if (!ZVExecContextConvertToData(ctxt, value, data))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorRepeatValue);
        return;
    }
    uint32_t count = ZVDataGetByteCount(data);
    ZVDataRef last = nullptr;
    bool completed = true;
    for (uint32_t i = 0; i < count; i++)
    {
        ZVDataRef piece;
        if (!ZVDataCreateWithBytes(ZVDataGetBytePointer(data) + i, 1, piece))
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorRepeatValue);
            completed = false;
            break;
        }
        ZVValueRelease(last);
        last = piece;
        AtRepeat(ctxt, line, column);
        if (!StoreValue(ctxt, variable, reinterpret_cast<ZVValueRef>(piece)) ||
            !ZVRepeatRunBody(ctxt, body, line, column))
        {
            completed = false;
            break;
        }
    }
    if (completed && last != nullptr)
    {
        AtRepeat(ctxt, line, column);
        StoreValue(ctxt, variable, reinterpret_cast<ZVValueRef>(last));
    }
    ZVValueRelease(last);
    ZVValueRelease(data);
}

// Whether the keys are exactly the integers 1 to the count.
static bool ArrayIsSequence(ZVArrayRef array)
{
    uint32_t count = ZVArrayGetCount(array);
    for (uint32_t i = 1; i <= count; i++)
    {
        ZVValueRef element;
        if (!ZVArrayFetchElementWithIndex(array, int32_t(i), element))
            return false;
    }
    return true;
}

static void RepeatOverArray(ZVExecContext &ctxt, bool keys, ZVVariableReference *variable, ZVValueRef value,
                            ZVStatement *body, uint16_t line, uint16_t column)
{
    ZVArrayRef array;
    if (!ZVExecContextConvertToArray(ctxt, value, array, false))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorRepeatValue);
        return;
    }

    // The keys and values are taken before the body runs, so that a body changing the array (or
    // the variable it came from) cannot disturb the walk.
    uint32_t count = ZVArrayGetCount(array);
    ZVValueRef *pieces = nullptr;
    if (count != 0 && !ZVMemoryNewArray(count, pieces))
    {
        ZVValueRelease(array);
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorRepeatValue);
        return;
    }
    uint32_t taken = 0;
    if (!keys && ArrayIsSequence(array))
    {
        for (uint32_t i = 1; i <= count; i++)
        {
            ZVValueRef element;
            if (ZVArrayFetchElementWithIndex(array, int32_t(i), element))
                pieces[taken++] = ZVValueRetain(element);
        }
    }
    else
    {
        uintptr_t position = 0;
        ZVNameRef key;
        ZVValueRef element;
        while (taken < count && ZVArrayIterate(array, position, key, element))
            pieces[taken++] = keys ? ZVValueRetain(reinterpret_cast<ZVValueRef>(key)) : ZVValueRetain(element);
    }
    ZVValueRelease(array);

    for (uint32_t i = 0; i < taken; i++)
    {
        AtRepeat(ctxt, line, column);
        if (!StoreValue(ctxt, variable, pieces[i]) || !ZVRepeatRunBody(ctxt, body, line, column))
            break;
    }
    for (uint32_t i = 0; i < taken; i++)
        ZVValueRelease(pieces[i]);
    ZVMemoryDeleteArray(pieces);
}

// repeat N times: a count that is not a number is an error, not a loop that silently runs nothing.
static void RepeatTimes(ZVExecContext &ctxt, ZVExpression *count_expression, ZVStatement *body, uint16_t line,
                        uint16_t column)
{
    double count;
    if (!ZVExecContextEvalExprKind11(ctxt, count_expression, kZVExecErrorRepeatValue, count))
        return;
    if (std::isnan(count))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorRepeatValue);
        return;
    }
    double limit = std::trunc(count);
    for (double i = 0; i < limit; i++)
        if (!RunBody(ctxt, body, line, column))
            return;
    ctxt.status = kZVExecStatusNormal;
}

void ZVRepeatExecForEach(ZVExecContext &ctxt, ZVRepeatUnit unit, ZVVariableReference *variable,
                         ZVExpression *container, ZVStatement *body, uint16_t line, uint16_t column)
{
    if (variable == nullptr)
    {
        RepeatTimes(ctxt, container, body, line, column);
        return;
    }

    ZVValueRef value;
    if (!ZVExecContextEvalExprKind1(ctxt, container, kZVExecErrorRepeatValue, value))
        return;
    switch (unit)
    {
    case kZVRepeatUnitByte:
        RepeatOverBytes(ctxt, variable, value, body, line, column);
        break;
    case kZVRepeatUnitElement:
    case kZVRepeatUnitKey:
        RepeatOverArray(ctxt, unit == kZVRepeatUnitKey, variable, value, body, line, column);
        break;
    default:
        RepeatOverText(ctxt, unit, variable, value, body, line, column);
        break;
    }
    ZVValueRelease(value);
}

// ---- exit, throw --------------------------------------------------------------------------------------

ZVExecStatus ZVExecExitStatus(ZVExecStatus kind)
{
    if (kind == kZVExecStatusExitAllHandlers)
    {
        ZVExecAbort = true;
        return kZVExecStatusNormal;
    }
    return kind;
}

void ZVExecThrow(ZVExecContext &ctxt, ZVStringRef text) { ZVExecContextUserThrow(ctxt, text); }

// ---- switch --------------------------------------------------------------------------------------------

void ZVSwitchExec(ZVExecContext &ctxt, ZVExpression *value, ZVExpression **cases, uint16_t case_count,
                  const uint16_t *case_starts, int16_t default_index, ZVStatement *list, uint16_t line,
                  uint16_t column)
{
    ZVStringRef switch_value;
    if (value != nullptr)
    {
        if (!ZVExecContextEvalExpr(ctxt, value, kZVExecErrorSwitchValue, switch_value))
            return;
    }
    else if (!ZVStringCreateWithCString("true", switch_value))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorSwitchValue);
        return;
    }

    int32_t start = -1;
    for (uint16_t i = 0; i < case_count; i++)
    {
        ctxt.line = line;
        ctxt.column = column;
        ZVStringRef case_value;
        if (!ZVExecContextEvalExpr(ctxt, cases[i], kZVExecErrorSwitchCase, case_value))
        {
            ZVValueRelease(switch_value);
            return;
        }
        bool equal = ZVStringIsEqualTo(switch_value, case_value, ZVExecContextGetCaseSensitivity(ctxt));
        ZVValueRelease(case_value);
        if (equal)
        {
            start = case_starts[i];
            break;
        }
    }
    ZVValueRelease(switch_value);
    if (start < 0)
        start = default_index;
    if (start < 0)
    {
        ctxt.status = kZVExecStatusNormal;
        return;
    }

    ZVStatement *first = list;
    for (int32_t i = 0; i < start && first != nullptr; i++)
        first = first->next;
    ZVExecStatus status = ZVExecRunStatements(ctxt, first, kZVExecErrorSwitchStatements);
    ctxt.status = status == kZVExecStatusExitSwitch ? kZVExecStatusNormal : status;
}

// ---- try -----------------------------------------------------------------------------------------------

// The text of the execution-error list into the catch variable.
static void StoreCaughtError(ZVExecContext &ctxt, ZVVariableReference *catch_variable)
{
    ZVStringRef text;
    if (!ZVErrorListCopyText(ZVExecutionErrorList, text))
        return;
    ZVVariableReferenceStoreWithMode(catch_variable, ctxt, reinterpret_cast<ZVValueRef>(text), kZVVariableStoreInto);
    ZVValueRelease(text);
    ctxt.status = kZVExecStatusNormal;
}

// "pass" in the catch list raises the caught error again: the catch variable's text becomes the
// list's text and 603 follows it at the try statement.
static void Rethrow(ZVExecContext &ctxt, ZVVariableReference *catch_variable, uint16_t line, uint16_t column)
{
    ZVStringRef text = nullptr;
    if (catch_variable != nullptr)
    {
        ZVValueRef value;
        ctxt.status = kZVExecStatusNormal;
        if (ZVExecContextEvalExprKind1(ctxt, catch_variable, kZVExecErrorTryRethrow, value))
        {
            if (!ZVExecContextConvertToString(ctxt, value, text))
                text = nullptr;
            ZVValueRelease(value);
        }
    }
    ZVErrorListClear(ZVExecutionErrorList);
    if (text != nullptr)
    {
        ZVErrorListSetText(ZVExecutionErrorList, text, false);
        ZVValueRelease(text);
    }
    ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorTryRethrow, line, column);
    ctxt.status = kZVExecStatusNormal;
}

void ZVTryExec(ZVExecContext &ctxt, ZVStatement *try_list, ZVStatement *catch_list, ZVStatement *finally_list,
               ZVVariableReference *catch_variable, uint16_t line, uint16_t column)
{
    if (try_list == nullptr)
    {
        ctxt.status = kZVExecStatusNormal;
        return;
    }

    enum Part { kTry, kCatch, kFinally };
    ZVExecTryDepth++;
    ZVExecStatus remembered = kZVExecStatusNormal;
    Part part = kTry;
    ZVStatement *statement = try_list;
    for (;;)
    {
        if (statement == nullptr)
        {
            if (part == kFinally)
                break;
            if (part == kCatch)
                ZVErrorListClear(ZVExecutionErrorList);
            part = kFinally;
            statement = finally_list;
            continue;
        }

        if (ZVDebugIsActive())
            ZVDebugStatementHook(ctxt, statement->line, statement->column);
        ZVExecStatus status = RunOne(ctxt, statement);

        // A statement that failed inside catch or finally may be retried under the debugger;
        // otherwise the try statement ends at once and the failure travels on as an error.
        if (status == kZVExecStatusError && part != kTry)
        {
            if (ZVDebugIsActive() && !ZVLockErrorDialogs)
                status = RetryUnderDebugger(ctxt, statement, kZVExecErrorTryRethrow);
            if (status == kZVExecStatusError && !ZVExecAbort)
            {
                remembered = kZVExecStatusError;
                break;
            }
        }

        // exit to top (or the debugger's abort) ends the list it is in as if it had ended; the
        // finally list is entered and stops after its first statement.
        if (ZVExecAbort)
        {
            remembered = kZVExecStatusNormal;
            if (part == kFinally)
                break;
            if (part == kCatch)
                ZVErrorListClear(ZVExecutionErrorList);
            part = kFinally;
            statement = finally_list;
            continue;
        }

        if (status == kZVExecStatusNormal)
        {
            statement = statement->next;
            continue;
        }

        if (part == kTry)
        {
            if (status == kZVExecStatusError)
            {
                if (catch_variable != nullptr)
                    StoreCaughtError(ctxt, catch_variable);
                ZVErrorListClear(ZVExecutionErrorList);
                ZVErrorListClear(ZVParseErrorList);
                if (catch_list != nullptr)
                {
                    part = kCatch;
                    statement = catch_list;
                }
                else
                {
                    part = kFinally;
                    statement = finally_list;
                }
                continue;
            }
            remembered = status;
        }
        else if (part == kCatch)
        {
            if (status == kZVExecStatusPass)
            {
                Rethrow(ctxt, catch_variable, line, column);
                remembered = kZVExecStatusError;
            }
            else
                remembered = status;
        }
        else
        {
            // exit, return, pass and the like inside finally end the try statement normally.
            ZVErrorListClear(ZVExecutionErrorList);
            remembered = kZVExecStatusNormal;
            break;
        }
        part = kFinally;
        statement = finally_list;
    }
    ZVExecTryDepth--;
    ctxt.status = remembered;
}
