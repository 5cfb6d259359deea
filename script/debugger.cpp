// The engine side of the script debugger: when to stop, what the debugger is sent, how a stopped
// script waits, and the breakpoint and watch tables. See debugger.h for the protocol.
#include "script/debugger.h"

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/name_constants.h"
#include "script/number_format.h"
#include "script/object_hosts.h"
#include "script/parameter.h"
#include "script/utilities.h"
#include "script/variable.h"
#include "script/display_host.h"

// Before a statement runs, the hook looks for a pending trace step, then for breakpoints on the
// handler's object and line, and sends the matching message. Send pushes the context, builds the
// parameter chain and calls ZVDebugRunHandler, which sets the interpreter state aside, sends the
// message to the script's object and, if it was handled, waits until ZVDebugTraceReturn is set.
// The outcome is left in s_last_outcome, from which Send settles the error list and
// ZVDebugOfferError decides on a retry. The object is also noted for a later "traceDone".
// Breakpoints and watches are exchanged as text, one entry a line, and setting either replaces its
// whole table.
ZVStack *ZVDebugTraceStack = nullptr;
// Either the "any" value or the one context stack depth at which the next trace step may stop.
uint32_t ZVDebugTraceUntil = kZVDebugTraceUntilAny;
// Setting this ends the wait in ZVDebugRunHandler, which clears it before each message.
bool ZVDebugTraceReturn = false;
// Read once the wait has ended, so an abort takes effect only when ZVDebugTraceReturn is set too.
bool ZVDebugTraceAbort = false;
bool ZVDebugMessageMessages = false;
bool ZVDebugSendingTraceError = false;
ZVWindowRef ZVDebugWindow = nullptr;
// False while a debugger message runs; the earlier value is put back afterwards, so nested
// messages restore it correctly.
bool ZVDebugRecursionGuard = true;
ZVBreakpoint *ZVBreakpointTable = nullptr;
ZVWired<ZVDebuggerHost> ZVTheDebuggerHost("the debugger host");

namespace
{

// The object that gets "traceDone" after the main loop's next pass. The handle keeps the record
// safe when the object goes first; without handles the object itself is kept.
ZVScriptObject *s_trace_done_object = nullptr;
ZVObjectHandle *s_trace_done_handle = nullptr;

// The error-suppression raise of the last offer that was not retried: it ends when the next
// statement starts, so that only the errors following from that failure go unrecorded. An offer
// made while errors are suppressed already (a sort key, a trial evaluation) raises nothing: the
// routine that suppresses them lowers the count by its own raise only, so a raise of the offer's
// beneath it would outlive it.
bool s_offer_suppressing = false;
// Whether the offer really raised the count. The number below is the count as the offer left it,
// by which a later change is noticed.
bool s_offer_raised = false;
uint16_t s_offer_suppression_count = 0;

// Takes back the offer's own raise and nothing else: with 1 noted and 1 found the count returns to
// 0, while a count that has changed since is left alone.
void EndOfferSuppression()
{
    if (!s_offer_suppressing)
        return;
    s_offer_suppressing = false;
    // A reset of the interpreter state in between has ended it already.
    if (s_offer_raised && ZVErrorSuppressionCount == s_offer_suppression_count && ZVErrorSuppressionCount > 0)
        ZVErrorSuppressionCount -= 1;
}

// A count other than the noted one means that the suppression has been changed from elsewhere, so
// the mark is dropped and the next failure can be offered again.
bool OfferSuppressionActive()
{
    if (s_offer_suppressing && ZVErrorSuppressionCount != s_offer_suppression_count)
        s_offer_suppressing = false;
    return s_offer_suppressing;
}

// The object whose script holds the running handler.
ZVScriptObject *HandlerObject(ZVExecContext &ctxt)
{
    // For a handler run from a parent script, breakpoints belong to the parent and not to
    // ctxt.object, which is the fallback when the entry has no object.
    if (ctxt.parent_script_use != nullptr)
    {
        ZVParentScriptHost &parent_scripts = ZVTheParentScriptHost.Get();
        ZVScriptObject *parent = parent_scripts.EntryObject(parent_scripts.UseEntry(ctxt.parent_script_use));
        if (parent != nullptr)
            return parent;
    }
    return ctxt.object;
}

// On a full stack nothing is pushed and the message still goes out; the result must be handed to
// PopContext so that it removes only what was added. The stack stores a pointer, so ctxt must stay
// alive until then.
bool PushContext(ZVExecContext &ctxt, uint16_t line, uint16_t column)
{
    if (ZVExecContextStack.depth >= kZVContextStackSize)
        return false;
    ctxt.line = line;
    ctxt.column = column;
    ZVExecContextStack.contexts[ZVExecContextStack.depth++] = &ctxt;
    return true;
}

void PopContext(bool pushed)
{
    if (pushed && ZVExecContextStack.depth > 0)
        ZVExecContextStack.depth--;
}

// Appends a parameter to the chain at x_last; false when no record can be made.
bool Append(ZVParameter *&x_first, ZVParameter *&x_last, ZVParameter *&r_parameter)
{
    // The caller keeps x_first, through which it can delete a chain that was only partly built.
    if (!ZVParameterCreate(r_parameter))
        return false;
    if (x_last == nullptr)
        x_first = r_parameter;
    else
        x_last->next = r_parameter;
    x_last = r_parameter;
    return true;
}

// The chain of the handler's name, the line and the column, then the fourth value if any.
bool MakeParameters(ZVExecContext &ctxt, uint16_t line, uint16_t column, ZVValueRef fourth, ZVParameter *&r_first)
{
    // Each step stores its success in done, so the first failure skips the rest and the partial
    // chain is deleted. r_first is written only for a complete chain.
    ZVParameter *first = nullptr, *last = nullptr, *parameter;
    ZVNameRef name = ctxt.handler != nullptr ? ZVHandlerGetName(ctxt.handler) : nullptr;
    bool done = Append(first, last, parameter);
    // The empty string holds the first place when there is no handler, so that line and column
    // stay second and third.
    if (done)
        ZVParameterSetValueRef(parameter, name != nullptr ? reinterpret_cast<ZVValueRef>(name)
                                                          : reinterpret_cast<ZVValueRef>(ZVEmptyString));
    if (done && (done = Append(first, last, parameter)))
        ZVParameterSetNumber(parameter, line);
    if (done && (done = Append(first, last, parameter)))
        ZVParameterSetNumber(parameter, column);
    if (done && fourth != nullptr && (done = Append(first, last, parameter)))
        ZVParameterSetValueRef(parameter, fourth);
    if (!done)
    {
        ZVParameterDeleteChain(first);
        return false;
    }
    r_first = first;
    return true;
}

// The outcome of one debugger message, for the error offer.
struct SendOutcome
{
    ZVExecStatus status;
    bool stopped; // the script waited for the debugger
};

// Overwritten by each debugger message, nested ones included, so it must be read straight after
// the send it belongs to.
SendOutcome s_last_outcome = {kZVExecStatusNotHandled, false};

// The sending steps with their outcome. An error that no debugger handler took keeps the error
// list as it was, so it is reported as if no debugger had been asked.
ZVExecStatus Send(ZVExecContext &ctxt, ZVNameRef message, uint16_t line, uint16_t column, uint16_t code,
                  ZVValueRef info)
{
    if (message == nullptr)
    {
        // Without this an error offer would judge by the outcome of some earlier message.
        s_last_outcome = {kZVExecStatusNotHandled, false};
        return kZVExecStatusNotHandled;
    }
    bool pushed = PushContext(ctxt, line, column);
    ZVStringRef before = nullptr;
    ZVStringRef error_text = nullptr;
    ZVValueRef fourth = nullptr;
    if (code != 0)
    {
        // The error list itself serves to build the fourth parameter, so its text is copied first
        // and can be put back afterwards.
        ZVErrorListCopyText(ZVExecutionErrorList, before);
        ZVErrorListAddCode(ZVExecutionErrorList, code, line, column);
        ZVStringRef long_id = nullptr;
        if (ctxt.object != nullptr)
            ctxt.object->getnameofkind(kZVObjectNameKindLongId, long_id);
        ZVErrorListAdd(ZVExecutionErrorList, kZVExecErrorDebugObject, 0, 0, long_id);
        ZVValueRelease(long_id);
        // If the copy fails, the message goes out with three parameters.
        if (ZVErrorListCopyText(ZVExecutionErrorList, error_text))
            fourth = reinterpret_cast<ZVValueRef>(error_text);
    }
    else if (info != nullptr && !(ZVValueGetTypeCode(info) == kZVValueTypeCodeString &&
                                   ZVStringIsEmpty(reinterpret_cast<ZVStringRef>(info))))
        fourth = info;

    // This value stands when the parameter chain can't be made.
    ZVExecStatus status = kZVExecStatusError;
    ZVParameter *parameters;
    if (MakeParameters(ctxt, line, column, fourth, parameters))
    {
        status = ZVDebugRunHandler(ctxt, message, parameters);
        ZVParameterDeleteChain(parameters);
    }
    else
        s_last_outcome = {kZVExecStatusError, false};

    if (code != 0)
    {
        // A handled error is removed from the list. The list is also cleared when the earlier text
        // could not be copied, as there is nothing to put back.
        if (s_last_outcome.status == kZVExecStatusNormal || before == nullptr)
            ZVErrorListClear(ZVExecutionErrorList);
        else
            ZVErrorListSetText(ZVExecutionErrorList, before, false);
    }
    ZVValueRelease(before);
    ZVValueRelease(error_text);
    PopContext(pushed);
    return status;
}

// Runs a message with the given chain, pushing the context first when asked.
void RunWithContext(ZVExecContext &ctxt, ZVNameRef message, ZVParameter *parameters, bool push)
{
    if (message == nullptr)
        return;
    // Without push the result is false, and PopContext then leaves the stack alone.
    bool pushed = push && PushContext(ctxt, ctxt.line, ctxt.column);
    ZVDebugRunHandler(ctxt, message, parameters);
    PopContext(pushed);
}

// The pointers aren't nulled, so the entry must be dropped or overwritten afterwards. The object
// isn't owned and isn't released.
void FreeWatch(ZVWatchedVariable &entry)
{
    ZVValueRelease(entry.handler);
    ZVValueRelease(entry.variable);
    ZVValueRelease(entry.condition);
}

// The ranges of the text's lines, split at LF; calls back with each line.
template <typename F> void ForEachLine(ZVStringRef text, F &&line)
{
    // Empty lines are skipped, and the callback gets a start and a count, not an end. "a\n\nb"
    // calls back with (0, 1) and (3, 1); an empty text makes no call.
    uint32_t length = ZVStringGetLength(text);
    uint32_t start = 0;
    while (start <= length)
    {
        uint32_t end = start;
        while (end < length && ZVStringGetCharAtIndex(text, end) != '\n')
            end++;
        if (end > start)
            line(start, end - start);
        if (end == length)
            break;
        start = end + 1;
    }
}

// The first comma at or after start within [start, limit), optionally outside double quotes.
bool FindComma(ZVStringRef text, uint32_t start, uint32_t limit, bool quoted, uint32_t &r_index)
{
    // The search must start outside quotes. With quoted set, the text stack "a,b",5 gives index
    // 11, the comma after the closing quote; without it, index 8. r_index is left alone when there
    // is none.
    bool inside = false;
    for (uint32_t i = start; i < limit; i++)
    {
        unichar_t c = ZVStringGetCharAtIndex(text, i);
        if (quoted && c == '"')
            inside = !inside;
        else if (c == ',' && !inside)
        {
            r_index = i;
            return true;
        }
    }
    return false;
}

bool Piece(ZVStringRef text, uint32_t start, uint32_t end, ZVStringRef &r_piece)
{
    // An end before start would make the unsigned difference wrap to a huge count, so it gives an
    // empty piece instead.
    return ZVStringCopySubstring(text, start, end > start ? end - start : 0, r_piece);
}

bool ResolveObject(ZVExecContext &ctxt, ZVStringRef text, ZVScriptObject *&r_object)
{
    // A text that names no object is an ordinary result here: errors are suppressed during the
    // lookup, and both status and count are put back to their saved values whatever the host did
    // to them.
    uint16_t saved = ZVErrorSuppressionCount;
    ZVErrorSuppressionCount += 1;
    ZVExecStatus status = ctxt.status;
    bool found = ZVTheDebuggerHost.Get().ResolveObject(ctxt, text, r_object) && r_object != nullptr;
    ctxt.status = status;
    ZVErrorSuppressionCount = saved;
    return found;
}

bool AppendLine(ZVStringRef text, ZVStringRef line)
{
    // The line feed goes before each line but the first, so the text has none at its end.
    if (!ZVStringIsEmpty(text) && !ZVStringAppendNativeChar(text, '\n'))
        return false;
    return ZVStringAppend(text, line);
}

} // namespace

// ---- The statement hook and the messages -------------------------------------------------------

void ZVDebugStatementHook(ZVExecContext &ctxt, uint16_t line, uint16_t column)
{
    // A statement starts: a failure offered before has ended.
    if (column != 0)
        EndOfferSuppression();

    // The engine's names exist from engine open on; before it there is no debugger to tell.
    if (ZVNameMessage == nullptr)
        return;
    // A handler of this name is neither traced nor stopped at breakpoints.
    if (ctxt.handler != nullptr && ZVNameIsEqualToCaseless(ZVHandlerGetName(ctxt.handler), ZVNameMessage))
        return;

    // A trace step comes before the breakpoints: on a line that has both, only the trace message
    // is sent. With a limit of 3, statements at other depths run on and are checked for
    // breakpoints alone.
    if (ZVDebugTraceFlag &&
        (ZVDebugTraceUntil == kZVDebugTraceUntilAny || ZVDebugTraceUntil == ZVExecContextStack.depth))
    {
        // The limit serves for one stop. It is reset before the message so that a new one set
        // during the wait survives.
        ZVDebugTraceUntil = kZVDebugTraceUntilAny;
        ZVDebugSendMessage(ctxt, ZVNameTrace, line, column, 0, nullptr);
        return;
    }

    ZVScriptObject *object = HandlerObject(ctxt);
    // The table may change while a debugger message runs, so the count is read each time.
    for (uint32_t i = 0; i < ZVDebugBreakpointCount && ZVBreakpointTable != nullptr; i++)
    {
        ZVBreakpoint &entry = ZVBreakpointTable[i];
        // A null object marks an entry whose object was cleared; such entries keep their place in
        // the table.
        if (entry.object == nullptr || entry.object != object || uint16_t(entry.line) != line)
            continue;
        // The debugger may replace the table while the message runs, which would release the
        // entry's condition, hence a reference of our own. The entry itself must not be used after
        // the send.
        ZVStringRef condition = ZVValueRetain(entry.condition);
        ZVDebugSendMessage(ctxt, ZVNameTraceBreak, line, column, 0, reinterpret_cast<ZVValueRef>(condition));
        ZVValueRelease(condition);
    }
}

void ZVDebugSendMessage(ZVExecContext &ctxt, ZVNameRef message, uint16_t line, uint16_t column, uint16_t code,
                        ZVValueRef info)
{
    Send(ctxt, message, line, column, code, info);
}

ZVExecStatus ZVDebugRunHandler(ZVExecContext &ctxt, ZVNameRef message, ZVParameter *parameters)
{
    // Noted separately because the flag is written again after the state is restored, unless the
    // debugger asks for an abort.
    bool abort = ZVExecAbort;
    ZVInterpreterState state;
    ZVInterpreterSaveState(state);
    ZVInterpreterResetState(true);

    // Tracing is off while the debugger's own handler runs, or the hook would send a trace message
    // for its statements too.
    ZVDebugTraceFlag = false;
    if (ZVDebugTraceStack != nullptr)
        ZVDebugWindow = ZVTheDebuggerHost.Get().StackWindow(ZVDebugTraceStack);
    else
        ZVDebugWindow = ctxt.object != nullptr ? ctxt.object->getstackwindow() : nullptr;

    // The debugger's handler gets a result variable of its own, so that it doesn't change the one
    // the stopped script reads. If none can be made, the script's variable stays in use.
    ZVVariable *result = ZVresult;
    ZVVariable *debug_result = nullptr;
    ZVNameRef debug_result_name;
    if (ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("ZVdebugresult"), 13, debug_result_name))
    {
        if (ZVVariableCreateWithName(debug_result_name, debug_result))
            ZVresult = debug_result;
        ZVValueRelease(debug_result_name);
    }

    // Cleared before the send, so that a value left from an earlier stop can't end this wait. A
    // handler that sets it itself makes the loop below run no pass, and stopped stays false.
    ZVDebugTraceReturn = false;
    ZVDebugTraceAbort = false;
    bool guard = ZVDebugRecursionGuard;
    ZVDebugRecursionGuard = false;

    // The message goes to the object of the stopped script, even when a trace stack is set.
    ZVExecStatus status = ctxt.object != nullptr ? ctxt.object->sendmessage(message, parameters, true, false, true)
                                                 : kZVExecStatusNotHandled;
    bool stopped = false;
    bool aborting = false;
    if (status == kZVExecStatusNormal)
    {
        while (!ZVDebugTraceReturn)
        {
            stopped = true;
            // Repeated on each pass, since what runs during a wait may have changed the
            // interpreter state.
            ZVInterpreterResetState(true);
            ZVTheDisplayHost.Get().Wait(kZVDebugWaitSeconds, true, true);
        }
        // The first object stays noted until "traceDone" has been sent; further stops before that
        // don't replace it.
        if (s_trace_done_object == nullptr && s_trace_done_handle == nullptr && ctxt.object != nullptr)
        {
            s_trace_done_handle = ctxt.object->gethandle();
            s_trace_done_object = s_trace_done_handle == nullptr ? ctxt.object : nullptr;
        }
        if (ZVDebugTraceAbort)
        {
            ZVDebugTraceAbort = false;
            aborting = true;
        }
        else if (ZVDebugTraceStack != nullptr)
            ZVDebugTraceFlag = true;
    }

    ZVDebugRecursionGuard = guard;
    ZVDebugWindow = nullptr;
    if (debug_result != nullptr)
    {
        // ZVresult must point at the script's variable again before the debugger's one is deleted,
        // or it would dangle.
        ZVresult = result;
        ZVVariableDelete(debug_result);
    }
    ZVInterpreterRestoreState(state);
    // Written after the restore, which could otherwise undo the abort.
    ZVExecAbort = aborting ? true : abort;
    // An aborted stop counts as not stopped, so the failing statement isn't tried again.
    s_last_outcome = {status, stopped && !aborting};
    return status;
}

// Returns true when the failing step is to be run again and false when the error takes its normal
// course. If the debugger handled the message but no retry follows, errors are suppressed until
// the next statement starts.
bool ZVDebugOfferError(ZVExecContext &ctxt, uint16_t line, uint16_t column, uint16_t code)
{
    // An error inside the debugger's own error handler isn't offered, which would otherwise
    // recurse.
    if (ZVDebugSendingTraceError)
        return false;
    // The failure was offered already on its way out of an inner statement.
    if (OfferSuppressionActive())
        return false;

    ZVDebugSendingTraceError = true;
    ZVExecStatus status = Send(ctxt, ZVNameTraceError, line, column, code, nullptr);
    ZVDebugSendingTraceError = false;
    if (status != kZVExecStatusNormal)
        return false;

    // Only a debugger that steps and stopped the script asks for the step again; anything else
    // would run the failing statement once more by itself, or forever.
    if (s_last_outcome.stopped && ZVDebugTraceFlag && !ZVExecAbort)
        return true;

    // From a count of 0 the offer raises it to 1 and notes 1. From a count of 2 it raises nothing
    // and notes 2, so EndOfferSuppression later leaves that count as it is.
    s_offer_raised = ZVErrorSuppressionCount == 0;
    if (s_offer_raised)
        ZVErrorSuppressionCount += 1;
    s_offer_suppressing = true;
    s_offer_suppression_count = ZVErrorSuppressionCount;
    return false;
}

// Sends the breakpoint message with no condition and needs no entry in the table.
void ZVDebugBreak(ZVExecContext &ctxt, uint16_t line, uint16_t column)
{
    ZVDebugSendMessage(ctxt, ZVNameTraceBreak, line, column, 0, nullptr);
}

void ZVDebugTraceDone(ZVExecContext &ctxt) { RunWithContext(ctxt, ZVNameTraceDone, nullptr, false); }

// Sends the context's current line, the variable's name and its value, in that order. An
// incomplete chain isn't sent, and the chain is deleted here in either case.
void ZVDebuggerSendUpdateVariable(ZVExecContext &ctxt, ZVValueRef value, ZVNameRef variable_name)
{
    ZVParameter *first = nullptr, *last = nullptr, *parameter;
    bool done = Append(first, last, parameter);
    if (done)
        ZVParameterSetNumber(parameter, ctxt.line);
    if (done && (done = Append(first, last, parameter)))
        ZVParameterSetValueRef(parameter, reinterpret_cast<ZVValueRef>(variable_name));
    if (done && (done = Append(first, last, parameter)))
        ZVParameterSetValueRef(parameter, value);
    if (done)
        RunWithContext(ctxt, ZVNameUpdateVariable, first, true);
    ZVParameterDeleteChain(first);
}

void ZVDebugSendDeferredTraceDone()
{
    ZVScriptObject *object = s_trace_done_object;
    if (s_trace_done_handle != nullptr)
    {
        ZVWeakHandleHost &handles = ZVTheWeakHandleHost.Get();
        // The object must be asked for before the handle is released; null means that there is
        // nobody left to tell.
        object = handles.HandleObject(s_trace_done_handle);
        handles.HandleRelease(s_trace_done_handle);
    }
    // Both are cleared before the send, so that a stop during that message can note its own
    // object.
    s_trace_done_handle = nullptr;
    s_trace_done_object = nullptr;
    if (object != nullptr && ZVNameTraceDone != nullptr)
        object->sendmessage(ZVNameTraceDone, nullptr, true, false, true);
}

// ---- Breakpoints -------------------------------------------------------------------------------

void ZVDebugClearBreakpoints(ZVScriptObject *object)
{
    // Null stands for all objects: the whole table is freed, while the watches stay.
    if (object == nullptr)
    {
        for (uint32_t i = 0; i < ZVDebugBreakpointCount; i++)
            ZVValueRelease(ZVBreakpointTable[i].condition);
        ZVMemoryDeallocate(ZVBreakpointTable);
        ZVBreakpointTable = nullptr;
        ZVDebugBreakpointCount = 0;
        return;
    }
    for (uint32_t i = 0; i < ZVDebugBreakpointCount; i++)
    {
        ZVBreakpoint &entry = ZVBreakpointTable[i];
        if (entry.object != object)
            continue;
        // The entry is emptied in place and not removed, so the other entries keep their indexes
        // for a hook that is part way through the table.
        entry.object = nullptr;
        ZVValueRelease(entry.condition);
        // The condition stays an owned string, so clearing the whole table can release each one
        // without a check.
        entry.condition = ZVValueRetain(ZVEmptyString);
    }
    // A watch that names the object would be listed by its long id once the object is gone.
    uint32_t kept = 0;
    // Kept entries move down over dropped ones. With the middle one of three dropped, entry 2
    // moves to place 1 and the count becomes 2; kept never passes i, so no unread entry is
    // overwritten.
    for (uint32_t i = 0; i < ZVWatchedVariableCount; i++)
    {
        if (ZVWatchedVariableTable[i].object == object)
            FreeWatch(ZVWatchedVariableTable[i]);
        else
            ZVWatchedVariableTable[kept++] = ZVWatchedVariableTable[i];
    }
    ZVWatchedVariableCount = kept;
}

bool ZVDebugGetBreakpoints(ZVStringRef &r_text)
{
    ZVStringRef text;
    if (!ZVStringCreateMutable(0, text))
        return false;
    bool done = true;
    for (uint32_t i = 0; done && i < ZVDebugBreakpointCount; i++)
    {
        const ZVBreakpoint &entry = ZVBreakpointTable[i];
        if (entry.object == nullptr)
            continue;
        ZVStringRef long_id, line;
        // An object that can't give its long id is left out and the listing goes on.
        if (!entry.object->getnameofkind(kZVObjectNameKindLongId, long_id))
            continue;
        // The second comma is written only with a condition, the form that ZVDebugSetBreakpoints
        // reads back.
        done = ZVStringIsEmpty(entry.condition)
                   ? ZVStringFormat(line, "%@,%d", long_id, int32_t(entry.line))
                   : ZVStringFormat(line, "%@,%d,%@", long_id, int32_t(entry.line), entry.condition);
        ZVValueRelease(long_id);
        if (done)
        {
            done = AppendLine(text, line);
            ZVValueRelease(line);
        }
    }
    if (!done)
    {
        ZVValueRelease(text);
        return false;
    }
    return ZVStringCopyAndRelease(text, r_text);
}

void ZVDebugSetBreakpoints(ZVExecContext &ctxt, ZVStringRef text)
{
    // The old table goes first, so a null text simply clears it.
    ZVDebugClearBreakpoints(nullptr);
    if (text == nullptr)
        return;
    ForEachLine(text, [&](uint32_t start, uint32_t count) {
        uint32_t end = start + count;
        uint32_t comma;
        if (!FindComma(text, start, end, true, comma))
            return;
        uint32_t second;
        bool has_condition = FindComma(text, comma + 1, end, false, second);
        if (!has_condition)
            second = end;

        ZVStringRef object_part, number_part, condition;
        ZVScriptObject *object = nullptr;
        if (!Piece(text, start, comma, object_part))
            return;
        bool found = ResolveObject(ctxt, object_part, object);
        ZVValueRelease(object_part);
        if (!found || !Piece(text, comma + 1, second, number_part))
            return;
        int32_t line = 0;
        bool read = ZVStringScanInteger(number_part, line);
        ZVValueRelease(number_part);
        // Lines count from 1, so zero, negative and unreadable numbers drop the entry.
        if (!read || line <= 0)
            return;
        // A missing condition becomes an empty string and not null, as the code that lists and
        // clears entries expects.
        if (!(has_condition ? Piece(text, second + 1, end, condition) : ZVStringCopy(ZVEmptyString, condition)))
            return;

        // A table that cannot grow drops the entry.
        ZVBreakpoint *table;
        if (ZVDebugBreakpointCount == UINT16_MAX ||
            !ZVMemoryReallocate(ZVBreakpointTable, size_t(ZVDebugBreakpointCount + 1) * sizeof(ZVBreakpoint), table))
        {
            ZVValueRelease(condition);
            return;
        }
        // The table pointer is replaced only after the reallocation has succeeded. The new entry
        // takes over the condition's reference.
        ZVBreakpointTable = table;
        ZVBreakpointTable[ZVDebugBreakpointCount++] = {object, uint32_t(line), condition};
    });
}

// ---- Watched variables -------------------------------------------------------------------------

void ZVDebugClearWatches()
{
    for (uint32_t i = 0; i < ZVWatchedVariableCount; i++)
        FreeWatch(ZVWatchedVariableTable[i]);
    ZVMemoryDeallocate(ZVWatchedVariableTable);
    // Pointer and count are reset together, so that loops bounded by the count don't reach the
    // freed table.
    ZVWatchedVariableTable = nullptr;
    ZVWatchedVariableCount = 0;
}

bool ZVDebugGetWatches(ZVStringRef &r_text)
{
    ZVStringRef text;
    if (!ZVStringCreateMutable(0, text))
        return false;
    bool done = true;
    for (uint32_t i = 0; done && i < ZVWatchedVariableCount; i++)
    {
        const ZVWatchedVariable &entry = ZVWatchedVariableTable[i];
        if (entry.object == nullptr)
            continue;
        ZVStringRef long_id, line;
        if (!entry.object->getnameofkind(kZVObjectNameKindLongId, long_id))
            continue;
        // Three separating commas are written even when handler and condition are empty, because
        // ZVDebugSetWatches tells the parts by position.
        done = ZVStringFormat(line, "%@,%@,%@,%@", long_id,
                              entry.handler != nullptr ? ZVNameGetString(entry.handler) : ZVEmptyString,
                              ZVNameGetString(entry.variable),
                              entry.condition != nullptr ? entry.condition : ZVEmptyString);
        ZVValueRelease(long_id);
        if (done)
        {
            done = AppendLine(text, line);
            ZVValueRelease(line);
        }
    }
    if (!done)
    {
        ZVValueRelease(text);
        return false;
    }
    return ZVStringCopyAndRelease(text, r_text);
}

void ZVDebugSetWatches(ZVExecContext &ctxt, ZVStringRef text)
{
    ZVDebugClearWatches();
    if (text == nullptr)
        return;
    ForEachLine(text, [&](uint32_t start, uint32_t count) {
        uint32_t end = start + count;
        uint32_t commas[3];
        uint32_t found = 0;
        uint32_t from = start;
        // The test of found comes first and keeps the index within the three places.
        while (found < 3 && FindComma(text, from, end, false, commas[found]))
            from = commas[found++] + 1;
        // Missing parts are empty; the condition keeps any further commas.
        uint32_t bounds[4][2];
        uint32_t cursor = start;
        for (uint32_t part = 0; part < 3; part++)
        {
            // For "a,b" the one comma is at 1: the first parts are [0, 1) and [2, 3), and the last
            // two are the empty range at 3. Once the commas run out, the cursor stays at end.
            uint32_t stop = part < found ? commas[part] : end;
            bounds[part][0] = cursor;
            bounds[part][1] = stop;
            cursor = stop < end ? stop + 1 : end;
        }
        bounds[3][0] = cursor;
        bounds[3][1] = end;

        // Null at first, so that the releases at the end meet no unset pointer when a piece can't
        // be made.
        ZVStringRef parts[4] = {};
        bool made = true;
        for (uint32_t part = 0; made && part < 4; part++)
            made = Piece(text, bounds[part][0], bounds[part][1], parts[part]);
        ZVScriptObject *object = nullptr;
        bool keep = made;
        if (keep && !ZVStringIsEmpty(parts[0]))
            keep = ResolveObject(ctxt, parts[0], object);
        else if (keep)
            keep = ZVStringIsEmpty(parts[1]);

        // A handler left null is listed as an empty part. Each later step runs only if the ones
        // before it succeeded.
        ZVWatchedVariable entry = {object, nullptr, nullptr, nullptr};
        if (keep && !ZVStringIsEmpty(parts[1]))
            keep = ZVNameCreate(parts[1], entry.handler);
        if (keep)
            keep = ZVNameCreate(parts[2], entry.variable);
        if (keep)
            keep = ZVStringCopy(parts[3], entry.condition);
        ZVWatchedVariable *table;
        if (keep && ZVMemoryReallocate(ZVWatchedVariableTable,
                                       size_t(ZVWatchedVariableCount + 1) * sizeof(ZVWatchedVariable), table))
        {
            ZVWatchedVariableTable = table;
            // The table takes over the entry's references. On the other path FreeWatch releases
            // whatever had been made so far.
            ZVWatchedVariableTable[ZVWatchedVariableCount++] = entry;
        }
        else
            FreeWatch(entry);
        // The pieces were needed only to build the entry, so they are released whether it was kept
        // or not.
        for (ZVStringRef part : parts)
            ZVValueRelease(part);
    });
}
