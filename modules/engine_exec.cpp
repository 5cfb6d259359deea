// The Engine module's execution routines. Sending and calling deliver even while messages are
// locked and put the lock back afterwards; a sent message that nobody handles is tried as a
// statement whose parameter is written as a quoted literal, so its text is data and never
// code. Waiting goes through the display's wait; quitting asks "shutDownRequest" first.

#include "modules/engine_exec.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "stacks/stack.h"
#include "system/settings.h"
#include "system/stack_depth.h"
#include "system/system.h"
#include "modules/chunk_marking.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "script/conversions.h"
#include "script/debugger.h"
#include "script/evaluate.h"
#include "script/handler.h"
#include "script/chunk_eval.h"
#include "script/handler_call.h"
#include "script/number_format.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/property_expression.h"
#include "script/scanner.h"
#include "script/support.h"
#include "script/utilities.h"
#include "script/variable.h"
#include "script/stack_host.h"
#include "script/display_host.h"

// Runs script statements and property accesses against the ZVExecContext passed in: evaluating
// text, storing values, delivering messages, waiting, quitting and managing library stacks. Most
// failures come back through ctxt.status, set directly or by ZVExecContextLegacyThrow, so callers
// look at the status after a call. Code that runs other scripts pushes the context first with
// ZVContextPush. Message text passes through ZVEngineParseMessageText, then goes either to a
// receiver at once or to the display's queue. The message lock, the default stack, the error lock
// and the list of stacks in use are process-wide, so a routine that changes one for a single
// delivery must put it back.
bool ZVEngineLockErrorsFlag = false;
ZVScriptObject *ZVEngineLockErrorsObject = nullptr;

const ZVExecMethodInfo kZVEngineGetMethod = {"Engine.Get", 1};
const ZVExecMethodInfo kZVEngineSetMethod = {"Engine.Set", 2};
const ZVExecMethodInfo kZVEnginePutOutputMethod = {"Engine.PutOutput", 2};
const ZVExecMethodInfo kZVEnginePutIntoVariableMethod = {"Engine.PutIntoVariable", 3};
const ZVExecMethodInfo kZVEnginePutIntoVariableChunkMethod = {"Engine.PutIntoVariableChunk", 3};
const ZVExecMethodInfo kZVEnginePutExecValueIntoVariableMethod = {"Engine.PutExecValueIntoVariable", 3};
const ZVExecMethodInfo kZVEngineDoMethod = {"Engine.Do", 3};
const ZVExecMethodInfo kZVEngineDoInCallerMethod = {"Engine.DoInCaller", 3};
const ZVExecMethodInfo kZVEngineReturnValueMethod = {"Engine.ReturnValue", 1};

namespace
{

// Library stacks in the order they were put in use, the newest last and no stack twice. These are
// bare pointers: no reference is taken when a stack is added.
ZVStack *gStacksInUse[kZVEngineStacksInUseLimit];
// Only the entries below this count are valid. Removal closes the gaps but leaves old pointers
// behind in the slots past the count.
uint32_t gStacksInUseCount = 0;

void ThrowWithText(ZVExecContext &ctxt, int32_t code, ZVStringRef text) { ZVExecContextLegacyThrow(ctxt, code, text); }
// A name is passed on as a plain value, so the error carries the message's name as its detail
// without a string being made first.
void ThrowWithName(ZVExecContext &ctxt, int32_t code, ZVNameRef name)
{
    ZVExecContextLegacyThrow(ctxt, code, reinterpret_cast<ZVValueRef>(name));
}

// Uses the script scanner's own character classes, so a message name ends where the scanner would
// see a space.
bool IsSpace(unichar_t c) { return ZVScriptGetCharClass(c) == kZVCharClassSpace; }

bool IsFailureStatus(ZVExecStatus status) { return ZVExecStatusIsError(status); }

} // namespace

// ---- Running text -----------------------------------------------------------------------------

void ZVEngineExecDo(ZVExecContext &ctxt, ZVStringRef text, uint16_t line, uint16_t column)
{
    // The context has to be on the stack while the text runs: ZVEngineExecDoInCaller finds its
    // caller by position there.
    ZVContextPush push(ctxt);
    ctxt.line = line;
    ctxt.column = column;
    ZVHandlerDoScript(ctxt.handler, ctxt, text, line, column);
}

// Runs the text in the handler that called this one. The caller's context is borrowed for the run,
// so its handler resolves the names in the text, while the outcome is reported to the current
// context.
void ZVEngineExecDoInCaller(ZVExecContext &ctxt, ZVStringRef text, uint16_t line, uint16_t column)
{
    ZVContextPush push(ctxt);
    // Once this context is pushed it is the top entry, at depth - 1, and the caller lies at depth
    // - 2. With a depth of 1 there is no caller, and the subtraction would wrap round below zero.
    if (!push.pushed || ZVExecContextStack.depth < 2)
        return ZVExecContextLegacyThrow(ctxt, kZVExecErrorDoInCallerNone);
    ZVExecContext *caller = ZVExecContextStack.contexts[ZVExecContextStack.depth - 2];
    if (caller->handler == nullptr)
        return ZVExecContextLegacyThrow(ctxt, kZVExecErrorDoInCallerNone);
    // The caller's status is set aside so that the text starts from normal. Afterwards the result
    // moves to ctxt and the caller gets its old status back, so a failure in the text is seen
    // first by the statement that ran it.
    ZVExecStatus saved = caller->status;
    caller->status = kZVExecStatusNormal;
    ZVHandlerDoScript(caller->handler, *caller, text, line, column);
    ctxt.status = caller->status;
    caller->status = saved;
}

// Evaluates text as an expression in the running handler. On success the caller owns r_value and
// must release it; on failure r_value is not written and the error carries the text. Empty text
// gives the empty string without being evaluated, even when there is no handler.
void ZVEngineEvalValue(ZVExecContext &ctxt, ZVStringRef text, ZVValueRef &r_value)
{
    if (ZVStringIsEmpty(text))
    {
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
        return;
    }
    ZVValueRef value = nullptr;
    bool ok = ctxt.handler != nullptr && ZVHandlerEvalExpression(ctxt.handler, ctxt, text, value);
    if (!ok || IsFailureStatus(ctxt.status))
    {
        ZVValueRelease(value);
        return ThrowWithText(ctxt, kZVExecErrorValueOfTextFailed, text);
    }
    r_value = value;
}

void ZVEngineEvalValueWithObject(ZVExecContext &ctxt, ZVStringRef text, ZVObject *object, ZVValueRef &r_value)
{
    if (ZVStringIsEmpty(text))
    {
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
        return;
    }
    // Until the object model offers evaluation in an object's own script, the text runs in the
    // running handler with the object as the context's object.
    ZVExecContext copy;
    // Work goes on in a copy, so neither the changed object nor a failed status reaches ctxt. The
    // status must be read before the copy is destroyed, and a failure is then thrown again on
    // ctxt.
    ZVExecContextCopy(copy, ctxt);
    copy.object = object;
    copy.status = kZVExecStatusNormal;
    ZVValueRef value = nullptr;
    bool ok = copy.handler != nullptr && ZVHandlerEvalExpression(copy.handler, copy, text, value);
    ok = ok && !IsFailureStatus(copy.status);
    ZVExecContextDestroy(copy);
    if (!ok)
    {
        ZVValueRelease(value);
        return ThrowWithText(ctxt, kZVExecErrorValueOfTextFailed, text);
    }
    r_value = value;
}

// ---- Setting, getting, output -----------------------------------------------------------------

void ZVEngineExecGet(ZVExecContext &ctxt, ZVValueRef value) { ZVExecContextSetIt(ctxt, value); }

// Both signs of failure are checked, because setting a property can return true and still leave an
// error in the status.
void ZVEngineExecSet(ZVExecContext &ctxt, ZVExpression *property, ZVExecValue &x_value)
{
    if (!ZVPropertySet(property, ctxt, x_value) || IsFailureStatus(ctxt.status))
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertySet);
}

void ZVEngineExecReturnValue(ZVExecContext &ctxt, ZVValueRef value)
{
    if (!ZVResultSetValue(value))
        ctxt.status = kZVExecStatusError;
}

void ZVEngineExecPutOutput(ZVExecContext &ctxt, ZVStringRef text)
{
    // Output goes to the global variable "msg", which is created on first use. Storing with the
    // into mode replaces what was there, so each output overwrites the last one.
    ZVVariable *variable = ZVVariableLookupGlobalWithCString("msg");
    if ((variable == nullptr && !ZVVariableEnsureGlobal(ZVNameLookupCString("msg"), variable)) ||
        !ZVVariableStoreValueWithMode(variable, ctxt, reinterpret_cast<ZVValueRef>(text), kZVVariableStoreInto))
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPutOutput);
}

// The bytes need not be aligned for UTF-16 units: they are copied out first.
void ZVEngineExecPutUnicodeOutput(ZVExecContext &ctxt, ZVDataRef text)
{
    // Two bytes make one unit and an odd last byte is dropped: 5 bytes give 2 units. The extra
    // unit in the allocation keeps the size above zero for empty data.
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
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPutOutput);
        return;
    }
    ZVEngineExecPutOutput(ctxt, string);
    ZVValueRelease(string);
}

void ZVEngineExecPutOutputBinary(ZVExecContext &ctxt, ZVDataRef data)
{
    // The bytes are taken as native characters, one for each byte, so no byte pairs are formed
    // here as they are for Unicode output.
    ZVStringRef text = nullptr;
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(ZVDataGetBytePointer(data)),
                                       ZVDataGetByteCount(data), text))
        return ZVExecContextLegacyThrow(ctxt, kZVExecErrorPutOutput);
    ZVEngineExecPutOutput(ctxt, text);
    ZVValueRelease(text);
}

// Works out a changed value without touching a variable. Preposition 7 replaces the range from
// start to end, 1 inserts at its end, and other codes insert at its start. With "abcdef", start 2,
// end 4 and "XY", 7 gives "abXYef", 1 gives "abcdXYef" and 4 gives "abXYcdef". The caller owns
// r_changed, which is written only on success.
bool ZVEnginePutIntoValueChunk(ZVExecContext &ctxt, ZVValueRef current, uint32_t preposition, uint32_t start,
                               uint32_t end, ZVValueRef value, ZVValueRef &r_changed)
{
    if (end < start)
        end = start;
    uint32_t from = preposition == 1 ? end : start, to = preposition == 7 ? end : from;
    // Two data values are joined byte by byte, so binary content is not converted to text. If
    // either one is of another type, both go through the string branch below.
    if (current != nullptr && value != nullptr && ZVValueGetTypeCode(current) == kZVValueTypeCodeData &&
        ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
    {
        ZVDataRef a = reinterpret_cast<ZVDataRef>(current), b = reinterpret_cast<ZVDataRef>(value);
        uint32_t n = ZVDataGetByteCount(a), m = ZVDataGetByteCount(b);
        // A range past the end shrinks to the end, so the new bytes are appended: with 3 bytes and
        // a range of 5 to 8, to and from both become 3. The order matters, since from is compared
        // with the clamped to.
        if (to > n)
            to = n;
        if (from > to)
            from = to;
        uint8_t *bytes = nullptr;
        // The sum is made in 64 bits because a data length is 32 bits wide, and adding two long
        // values could wrap to a small size. The extra byte keeps the allocation from being empty
        // when the result has no bytes.
        if (uint64_t(n) - (to - from) + m > 0xFFFFFFFFu || !ZVMemoryAllocate(size_t(n) - (to - from) + m + 1, bytes))
            return false;
        const uint8_t *p = ZVDataGetBytePointer(a);
        std::memcpy(bytes, p, from);
        if (m > 0)
            std::memcpy(bytes + from, ZVDataGetBytePointer(b), m);
        std::memcpy(bytes + from + m, p + to, n - to);
        ZVDataRef result;
        if (!ZVDataCreateWithBytesAndRelease(bytes, n - (to - from) + m, result))
            return false;
        r_changed = reinterpret_cast<ZVValueRef>(result);
        return true;
    }
    ZVStringRef text = nullptr, piece = nullptr;
    // The text is converted to a mutable string because the replacement below edits it in place.
    // Null stands for empty on either side.
    if (!ZVExecContextConvertToMutableString(ctxt, current != nullptr ? current : reinterpret_cast<ZVValueRef>(ZVEmptyString), text) ||
        !ZVExecContextConvertToString(ctxt, value != nullptr ? value : reinterpret_cast<ZVValueRef>(ZVEmptyString), piece))
    {
        ZVValueRelease(text);
        ctxt.status = kZVExecStatusError;
        return false;
    }
    uint32_t n = ZVStringGetLength(text);
    if (to > n)
        to = n;
    if (from > to)
        from = to;
    bool ok = ZVStringReplaceRange(text, from, to - from, piece);
    ZVValueRelease(piece);
    if (!ok)
    {
        ZVValueRelease(text);
        return false;
    }
    r_changed = reinterpret_cast<ZVValueRef>(text);
    return true;
}

// ---- Variables --------------------------------------------------------------------------------

namespace
{

// Whole-variable stores treat every code other than 1 (after) and 4 (before) as into.
ZVVariableStoreMode StoreModeOf(uint32_t preposition)
{
    return preposition == 1 ? kZVVariableStoreAfter : preposition == 4 ? kZVVariableStoreBefore : kZVVariableStoreInto;
}

} // namespace

// A null value is stored as ZVNull, so the store function receives a real value reference.
void ZVEngineExecPutIntoVariable(ZVExecContext &ctxt, ZVVariableReference *variable, uint32_t preposition,
                                 ZVValueRef value)
{
    if (variable == nullptr ||
        !ZVVariableReferenceStoreWithMode(variable, ctxt, value != nullptr ? value : reinterpret_cast<ZVValueRef>(ZVNull),
                                          StoreModeOf(preposition)))
        ctxt.status = kZVExecStatusError;
}

// Takes over x_value: when there is no variable to store into, it is freed here, because no store
// will be reached that could take it.
void ZVEngineExecPutExecValueIntoVariable(ZVExecContext &ctxt, ZVVariableReference *variable, uint32_t preposition,
                                          ZVExecValue &x_value)
{
    if (variable == nullptr)
    {
        ZVExecValueFree(x_value);
        ctxt.status = kZVExecStatusError;
        return;
    }
    if (!ZVVariableReferenceStore(variable, ctxt, x_value, StoreModeOf(preposition)))
        ctxt.status = kZVExecStatusError;
}

// An error already in the context stops the change, so a chunk whose value or range failed to
// evaluate does not alter the variable.
void ZVEnginePutIntoVariableChunk(ZVExecContext &ctxt, ZVVariableReference *variable, uint32_t preposition,
                                  ZVValueRef value, uint32_t start, uint32_t end)
{
    if (ZVExecContextHasError(ctxt))
        return;
    if (end < start)
        end = start;
    // In place: into replaces the range; before and after insert an empty range at either end.
    uint32_t from = preposition == 1 ? end : start;
    uint32_t length = preposition == 1 || preposition == 4 ? 0 : end - start;
    if (variable == nullptr || !ZVVariableReferenceReplaceRange(variable, ctxt, value, from, length))
        ctxt.status = kZVExecStatusError;
}

void ZVEngineExecDeleteVariable(ZVExecContext &ctxt, ZVVariableReference *variable)
{
    if (variable == nullptr || !ZVVariableReferenceRemove(variable, ctxt))
        ctxt.status = kZVExecStatusError;
}

// Deletes several marked pieces, possibly from several variables. It first turns each mark into a
// range, then lets go of the marked texts, then merges and deletes. The marks are used up by this,
// so the caller's chunks no longer hold their text afterwards.
void ZVEngineExecDeleteVariableChunks(ZVExecContext &ctxt, ZVValueChunk *chunks, uint32_t count)
{
    // Every piece was marked in the text as it was: overlapping pieces of one variable go as one,
    // the last first.
    ZVChunkCut *cuts = new (std::nothrow) ZVChunkCut[count > 0 ? count : 1];
    if (cuts == nullptr)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    for (uint32_t i = 0; i < count; i++)
    {
        if (chunks[i].variable == nullptr)
        {
            ctxt.status = kZVExecStatusError;
            delete[] cuts;
            return;
        }
        // References to one variable share the first one's as their text.
        uint32_t first = 0;
        // The search needs no bound of its own, since it stops at i at the latest, where the
        // reference is compared with itself. A shared first reference lets the merge see that two
        // ranges lie in the same variable.
        while (!ZVVariableReferenceIsSameVariable(chunks[first].variable, chunks[i].variable))
            first++;
        cuts[i] = {chunks[first].variable, 0, chunks[i].mark.start, chunks[i].mark.finish};
    }
    // Only the ranges are needed now; a marked text still held would share the variable's and
    // make each removal copy it.
    for (uint32_t i = 0; i < count; i++)
        ZVMarkedTextDestroy(chunks[i].mark);
    // Pieces 2 to 5 and 4 to 8 of one variable become a single cut from 2 to 8; deleted one by
    // one, the second would remove characters that had moved into its place.
    ZVChunkCutsMerge(cuts, count);
    // Taking the last cut first keeps the offsets of the earlier ones valid. With cuts 2 to 8 and
    // 10 to 12, removing 10 to 12 moves nothing before it, while the other order would shift the
    // later range by 6. A failed removal ends the loop, and cuts already made stay made.
    for (ZVChunkCut cut; ZVChunkCutsTakeLast(cuts, count, cut);)
        if (!ZVVariableReferenceDeleteRange(static_cast<ZVVariableReference *>(cut.text), ctxt,
                                            uint32_t(cut.start), uint32_t(cut.finish - cut.start)))
        {
            ctxt.status = kZVExecStatusError;
            break;
        }
    delete[] cuts;
}

// ---- Messages ---------------------------------------------------------------------------------

bool ZVEngineParseMessageText(ZVExecContext &ctxt, ZVStringRef text, ZVNameRef &r_name, ZVParameter *&r_parameters)
{
    uint32_t length = ZVStringGetLength(text);
    uint32_t space = 0;
    while (space < length && !IsSpace(ZVStringGetCharAtIndex(text, space)))
        space++;
    ZVStringRef name_text = nullptr;
    if (!ZVStringCopySubstring(text, 0, space, name_text) || !ZVNameCreateAndRelease(name_text, r_name))
        return false;
    r_parameters = nullptr;
    if (space >= length)
        return true;
    ZVParameter *last = nullptr;
    uint32_t start = space + 1;
    bool quoted = false;
    bool ok = true;
    // The loop runs one step past the text and reads a comma there, so the last piece is closed by
    // the same code as the others. That end step ignores the quote state, so a quote left open
    // still yields its piece.
    for (uint32_t i = start; ok && i <= length; i++)
    {
        unichar_t c = i < length ? ZVStringGetCharAtIndex(text, i) : ',';
        if (c == '"')
            quoted = !quoted;
        if (i < length && (c != ',' || quoted))
            continue;
        ZVStringRef piece = nullptr;
        ZVParameter *parameter = nullptr;
        ok = ZVStringCopySubstring(text, start, i - start, piece) && ZVParameterCreate(parameter);
        if (ok)
        {
            ZVExecContext copy;
            // Each piece is evaluated in a copy of the context, with error reports suppressed,
            // because failing is an ordinary outcome here and must not mark ctxt. The suppression
            // count goes up and down in pairs, so nested uses keep working.
            ZVExecContextCopy(copy, ctxt);
            copy.status = kZVExecStatusNormal;
            ZVValueRef value = nullptr;
            ZVErrorSuppressionCount++;
            bool evaluated = copy.handler != nullptr && ZVHandlerEvalExpression(copy.handler, copy, piece, value) &&
                             !IsFailureStatus(copy.status);
            ZVErrorSuppressionCount--;
            ZVExecContextDestroy(copy);
            // A piece that does not evaluate is passed as its own text.
            ZVParameterSetValue(parameter, evaluated ? value : reinterpret_cast<ZVValueRef>(piece));
            ZVValueRelease(value);
            // The first parameter becomes the head of the chain and later ones are linked behind
            // last, which keeps them in the order written.
            if (last == nullptr)
                r_parameters = parameter;
            else
                last->next = parameter;
            last = parameter;
        }
        ZVValueRelease(piece);
        start = i + 1;
    }
    if (!ok)
    {
        ZVParameterDeleteChain(r_parameters);
        r_parameters = nullptr;
        ZVValueRelease(r_name);
        return false;
    }
    return true;
}

// Writes the name and the first parameter as one statement: the name go with the value card 2
// gives go "card 2". Later parameters are not included. Without parameters the statement is the
// bare name. The caller owns r_statement.
bool ZVEngineBuildMessageStatement(ZVExecContext &ctxt, ZVNameRef name, ZVParameter *parameters,
                                   ZVStringRef &r_statement)
{
    ZVStringRef statement = nullptr;
    if (!ZVStringMutableCopy(ZVNameGetString(name), statement))
        return false;
    bool ok = true;
    if (parameters != nullptr)
    {
        ZVValueRef value = nullptr;
        ZVStringRef text = nullptr;
        ok = ZVParameterEval(parameters, ctxt, value) && ZVExecContextConvertToString(ctxt, value, text) &&
             ZVStringAppendNativeChar(statement, ' ') && ZVEngineAppendQuotedLiteral(statement, text);
        ZVValueRelease(text);
        ZVValueRelease(value);
    }
    if (!ok || !ZVStringCopyAndRelease(statement, r_statement))
    {
        if (!ok)
            ZVValueRelease(statement);
        return false;
    }
    return true;
}

// Delivers a message at once for both send and call, which differ only in change_default, handed
// on to the receiver. The parameters are evaluated before delivery, in the sender's context.
void ZVEngineSendOrCall(ZVExecContext &ctxt, bool change_default, ZVStringRef message, ZVObject *target)
{
    ZVNameRef name = nullptr;
    ZVParameter *parameters = nullptr;
    if (!ZVEngineParseMessageText(ctxt, message, name, parameters))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // The script's own object when none is named.
    ZVScriptObject *receiver = target != nullptr ? target : ctxt.object;
    // The lock is saved only after parsing has succeeded, so the early return above has nothing to
    // restore. From here on every path must reach the end of the method.
    bool saved_lock = ZVLockMessages;
    ZVLockMessages = false;
    {
        ZVContextPush push(ctxt);
        ZVExecStatus status = receiver != nullptr
                                  ? receiver->sendmessage(name, parameters, change_default, true, false)
                                  : kZVExecStatusNotHandled;
        if (status == kZVExecStatusNotHandled)
        {
            // A private handler was not run by the delivery, yet the name does exist in the
            // receiver. It is reported as a failed send, and the name is not tried as a statement.
            ZVHandler *handler = receiver != nullptr ? receiver->findhandler(kZVHandlerKindMessage, name) : nullptr;
            ZVStringRef statement = nullptr;
            if (handler != nullptr && handler->is_private)
                ThrowWithName(ctxt, kZVExecErrorSendFailed, name);
            else if (receiver == nullptr || !ZVEngineBuildMessageStatement(ctxt, name, parameters, statement) ||
                     IsFailureStatus(receiver->domessage(statement)))
                ThrowWithName(ctxt, kZVExecErrorSendNotStatement, name);
            ZVValueRelease(statement);
        }
        else if (status == kZVExecStatusError)
            ThrowWithName(ctxt, kZVExecErrorSendFailed, name);
    }
    // The chain and the name are freed only here, since the statement fallback still reads both
    // after the delivery.
    ZVParameterDeleteChain(parameters);
    ZVValueRelease(name);
    ZVLockMessages = saved_lock;
}

void ZVEngineExecSend(ZVExecContext &ctxt, ZVStringRef message, ZVObject *target)
{
    ZVEngineSendOrCall(ctxt, true, message, target);
}

void ZVEngineExecCall(ZVExecContext &ctxt, ZVStringRef message, ZVObject *target)
{
    ZVEngineSendOrCall(ctxt, false, message, target);
}

// Units other than milliseconds and ticks are taken as seconds already. 1500 milliseconds and 90
// ticks both give 1.5.
double ZVEngineDelayToSeconds(double amount, uint32_t unit)
{
    switch (unit)
    {
    case kZVTimeWordMilliseconds:
        return amount / 1000;
    case kZVTimeWordTicks:
        return amount / 60;
    default:
        return amount;
    }
}

void ZVEngineExecSendInTime(ZVExecContext &ctxt, ZVStringRef message, ZVObject *target, double delay, uint32_t unit)
{
    ZVNameRef name = nullptr;
    ZVParameter *parameters = nullptr;
    if (!ZVEngineParseMessageText(ctxt, message, name, parameters))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    double seconds = ZVEngineDelayToSeconds(delay, unit);
    // With 65535 messages pending one more is accepted; with 65536 it is refused. The delay test
    // is written as a negation so that a delay that is not a number is refused too, as it fails
    // every comparison.
    if (ZVTheDisplayHost.Get().GetPendingMessageCount() > 65535 || !(seconds < 4294967.0))
        ThrowWithText(ctxt, kZVExecErrorSendInTime, message);
    else
    {
        // The display's queue keeps the target, the name and the parameters, and puts the
        // message's id in the result.
        ZVParameter *taken = parameters;
        // The chain now belongs to the queue, whether or not the call succeeds. Clearing the
        // pointer first keeps the clean-up below from freeing parameters the queue still holds;
        // when the message was refused earlier, that clean-up frees them. A negative delay is sent
        // as 0.
        parameters = nullptr;
        if (!ZVTheDisplayHost.Get().SendMessageInTime(target != nullptr ? target : ctxt.object, name,
                                                      seconds > 0 ? seconds : 0, taken))
            ThrowWithText(ctxt, kZVExecErrorSendInTime, message);
    }
    ZVParameterDeleteChain(parameters);
    ZVValueRelease(name);
}

void ZVEngineExecCancelMessage(ZVExecContext &ctxt, uint32_t id)
{
    // Ids the display does not know are ignored.
    ZVTheDisplayHost.Get().CancelMessageId(id);
}

// Offers a message to the front scripts, then to the target, and reports in "it" how it went.
// Having no handler is not an error here, unlike in ZVEngineSendOrCall. The parameters stay the
// caller's: nothing here frees them.
void ZVEngineExecDispatch(ZVExecContext &ctxt, uint32_t kind, ZVNameRef message, ZVObject *target,
                          ZVParameter *parameters)
{
    if (ZVTheDisplayHost.Get().CheckAbortKey())
        return ZVExecContextLegacyThrow(ctxt, kZVExecErrorDispatchAbort);
    ZVScriptObject *receiver = target != nullptr ? target : ctxt.object;
    ZVStack *saved_default = ZVDefaultStack;
    bool saved_lock = ZVLockMessages;
    ZVStack *target_stack = receiver != nullptr ? receiver->getstack() : nullptr;
    // The target's stack is the default while its handlers run, so names they look up start from
    // their own stack.
    if (target_stack != nullptr)
        ZVDefaultStack = target_stack;
    ZVLockMessages = false;
    ZVExecStatus status;
    {
        ZVContextPush push(ctxt);
        // Front scripts come before the target. The target is tried only if they passed the
        // message or had no handler for it; any other status ends the delivery there.
        status = ZVFrontScriptsHandle(kind, message, parameters);
        if (status == kZVExecStatusPass || status == kZVExecStatusNotHandled)
        {
            // Handled from the target itself, so that it goes on along the target's path (its
            // owners, the libraries, the back scripts) when passed or not handled.
            status = receiver != nullptr ? receiver->handle(kind, message, parameters, receiver)
                                         : kZVExecStatusNotHandled;
            if (status == kZVExecStatusError)
                ThrowWithName(ctxt, kZVExecErrorDispatchFailed, message);
        }
    }
    // "it" stays empty for an error or any status not named below, so a script can tell a failure
    // from a message that was merely unhandled.
    const char *it = "";
    if (status == kZVExecStatusNormal || status == kZVExecStatusExitHandler)
        it = "handled";
    else if (status == kZVExecStatusPass)
        it = "passed";
    else if (status == kZVExecStatusNotHandled || status == kZVExecStatusFurtherFailure)
        it = "unhandled";
    // Setting "it" may change the status, which at this point can hold the error just thrown, so
    // it is kept across the call.
    ZVExecStatus saved_status = ctxt.status;
    ZVExecContextSetIt(ctxt, ZVStringConstant(it));
    ctxt.status = saved_status;
    // The old default stack comes back only if the default is still the target's. A handler that
    // chose another default stack on purpose keeps its choice.
    if (ZVDefaultStack == target_stack)
        ZVDefaultStack = saved_default;
    ZVLockMessages = saved_lock;
}

// ---- Waiting ----------------------------------------------------------------------------------

void ZVEngineExecWaitFor(ZVExecContext &ctxt, double amount, uint32_t unit, bool with_messages)
{
    // Unit 0 waits for messages: at most the engine's longest wait, back after one event.
    if (unit == kZVTimeWordNone)
    {
        if (ZVTheDisplayHost.Get().Wait(60, with_messages, with_messages))
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorWaitAborted);
        return;
    }
    // The test below is written as a negation so that negative amounts and amounts that are not a
    // number both become a wait of 0 seconds. The display's wait is still called then, so an abort
    // is still noticed.
    double seconds = ZVEngineDelayToSeconds(amount, unit);
    if (!(seconds >= 0))
        seconds = 0;
    if (ZVTheDisplayHost.Get().Wait(seconds, with_messages, false))
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorWaitAborted);
}

// Waits until the condition equals the until argument, so one loop serves both forms. The
// condition is tested before the first wait: if it already holds, no time passes. A condition that
// cannot be evaluated ends the wait.
static void WaitOnCondition(ZVExecContext &ctxt, ZVExpression *condition, bool with_messages, bool until)
{
    for (;;)
    {
        bool value = false;
        if (!ZVExecContextEvalExprKind10(ctxt, condition, kZVExecErrorWaitCondition, value))
            return;
        if (value == until)
            return;
        // The condition is tested again after a quarter of a second at the latest, or sooner when
        // an event ends the wait, so a change made by a message handler is seen soon.
        if (ZVTheDisplayHost.Get().Wait(0.25, with_messages, true))
            return ZVExecContextLegacyThrow(ctxt, kZVExecErrorWaitAborted);
    }
}

void ZVEngineExecWaitUntil(ZVExecContext &ctxt, ZVExpression *condition, bool with_messages)
{
    WaitOnCondition(ctxt, condition, with_messages, true);
}

void ZVEngineExecWaitWhile(ZVExecContext &ctxt, ZVExpression *condition, bool with_messages)
{
    WaitOnCondition(ctxt, condition, with_messages, false);
}

// ---- Quitting ---------------------------------------------------------------------------------

void ZVEngineExecQuit(ZVExecContext &ctxt, int32_t exit_code)
{
    // The messages go to the current card of the default stack. With no default stack or no card
    // nobody can object, and quitting goes straight ahead.
    ZVObject *card = ZVDefaultStack != nullptr
                         ? reinterpret_cast<ZVObject *>(ZVTheStackHost.Get().GetCurrentCard(ZVDefaultStack))
                         : nullptr;
    if (card != nullptr)
    {
        ZVExecStatus status = ZVObjectSend(card, ZVNameLookupCString("shutDownRequest"), nullptr, true, false, false);
        // Quitting goes on only if the request was passed or not handled. A handler that takes it
        // without passing it keeps the engine running, and so does one that ends in an error.
        if (status != kZVExecStatusPass && status != kZVExecStatusNotHandled)
            return;
        // This has to go out before the abort flags below are set, since nothing is delivered
        // after them. Its status is not looked at: by now the quit can no longer be refused.
        ZVObjectSend(card, ZVNameLookupCString("shutDown"), nullptr, true, false, false);
    }
    ZVEngineQuit(exit_code);
    // The running scripts end and no further message is delivered.
    ZVExecAbort = true;
    ZVDebugTraceStack = nullptr;
    ZVDebugTraceAbort = true;
    ZVDebugTraceReturn = true;
}

// ---- Library stacks and script rings ------------------------------------------------------------

static_assert(kZVEngineStacksInUseLimit <= kZVDispatchStacksInUseLimit, "the message path takes every stack in use");

// Hands out the same live list as the function it calls, so whoever walks it while stopping stacks
// must expect the entries to move.
uint32_t ZVEngineModuleLibraryHost::GetStacksInUse(ZVStack **&r_stacks) { return ZVEngineGetStacksInUse(r_stacks); }
void ZVEngineModuleLibraryHost::StopUsingStack(ZVExecContext &ctxt, ZVStack *stack)
{
    ZVEngineExecStopUsingStack(ctxt, stack);
}

void ZVEngineExecStartUsingStack(ZVExecContext &ctxt, ZVStack *stack)
{
    // A library whose script does not parse could answer no message.
    if (stack == nullptr || !stack->scriptparses())
        return ZVExecContextLegacyThrow(ctxt, kZVExecErrorLibraryScriptParse);
    // A stack already in use is taken out first, so using it again moves it to the end: A, B, C
    // becomes B, C, A. Doing this before the limit check means that a full list still accepts a
    // stack it already held.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < gStacksInUseCount; i++)
        if (gStacksInUse[i] != stack)
            gStacksInUse[kept++] = gStacksInUse[i];
    gStacksInUseCount = kept;
    if (gStacksInUseCount >= kZVEngineStacksInUseLimit)
        return ZVExecContextLegacyThrow(ctxt, kZVExecErrorTooManyStacks);
    // The stack is in the list before "libraryStack" is sent, so its handler can already count on
    // being in use. An error in that handler sets the status but does not take the stack out
    // again.
    gStacksInUse[gStacksInUseCount++] = stack;
    if (stack->sendmessage(ZVNameLookupCString("libraryStack"), nullptr, true, false, false) == kZVExecStatusError)
        ctxt.status = kZVExecStatusError;
}

// The name is looked up from the default stack. A failure to create the name ends in the same
// error as an unknown stack, since both leave stack null.
void ZVEngineExecStartUsingStackByName(ZVExecContext &ctxt, ZVStringRef name)
{
    ZVNameRef key = nullptr;
    ZVStack *stack = nullptr;
    if (ZVNameCreate(name, key))
        stack = ZVTheStackHost.Get().FindStackByName(ZVDefaultStack, key);
    ZVValueRelease(key);
    if (stack == nullptr)
        return ThrowWithText(ctxt, kZVExecErrorNoSuchStack, name);
    ZVEngineExecStartUsingStack(ctxt, stack);
}

// The stack leaves the list before "releaseStack" is sent, so a handler that asks for the stacks
// in use no longer finds it. Null removes nothing and sends nothing.
void ZVEngineExecStopUsingStack(ZVExecContext &ctxt, ZVStack *stack)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < gStacksInUseCount; i++)
        if (gStacksInUse[i] != stack)
            gStacksInUse[kept++] = gStacksInUse[i];
    gStacksInUseCount = kept;
    if (stack != nullptr)
        stack->sendmessage(ZVNameLookupCString("releaseStack"), nullptr, true, false, false);
}

void ZVEngineExecStopUsingStackByName(ZVExecContext &ctxt, ZVStringRef name)
{
    ZVNameRef key = nullptr;
    ZVStack *stack = nullptr;
    if (ZVNameCreate(name, key))
        stack = ZVTheStackHost.Get().FindStackByName(ZVDefaultStack, key);
    ZVValueRelease(key);
    if (stack == nullptr)
        return ThrowWithText(ctxt, kZVExecErrorNoSuchStack, name);
    ZVEngineExecStopUsingStack(ctxt, stack);
}

// Returns the array itself and not a copy. Starting or stopping a library rewrites it in place, so
// a caller that may run scripts while walking it has to copy it first.
uint32_t ZVEngineGetStacksInUse(ZVStack **&r_stacks)
{
    r_stacks = gStacksInUse;
    return gStacksInUseCount;
}

// The front and back scripts are the object model's rings (objects/message_path.h): one set
// that the message path walks and these commands fill.
void ZVEngineExecInsertScriptOfObjectInto(ZVExecContext &ctxt, ZVObject *object, bool front)
{
    if (object == nullptr || !object->scriptparses())
        return ZVExecContextLegacyThrow(ctxt, kZVExecErrorInsertScriptParse);
    if (!ZVScriptRingInsert(front, object, kZVEngineScriptRingLimit))
        return ZVExecContextLegacyThrow(ctxt, kZVExecErrorTooManyScripts);
}

// Removing needs no check that the script parses, so an object whose script was broken after it
// was inserted can still be taken out.
void ZVEngineExecRemoveScriptOfObjectFrom(ZVExecContext &ctxt, ZVObject *object, bool front)
{
    ZVScriptRingRemove(front, object);
}

void ZVEngineExecRemoveAllScriptsFrom(ZVExecContext &ctxt, bool front) { ZVScriptRingRemoveAll(front); }

// The caller's array must have room for kZVEngineScriptRingLimit objects, as that is the limit
// passed on; the result is the number listed.
uint32_t ZVEngineGetScriptRing(bool front, ZVObject **r_objects)
{
    return ZVScriptRingList(front, r_objects, kZVEngineScriptRingLimit);
}

// ---- Locks ------------------------------------------------------------------------------------

void ZVEngineExecLockMessages(ZVExecContext &ctxt) { ZVLockMessages = true; }
// The lock is a flag and not a count, so one unlock undoes any number of locks. Code that needs
// the earlier state back must save it, as ZVEngineSendOrCall does.
void ZVEngineExecUnlockMessages(ZVExecContext &ctxt) { ZVLockMessages = false; }

// Remembers the object whose script asked for the lock, both for this module and in
// ZVErrorLockObject. A second lock from another object replaces the first one.
void ZVEngineExecLockErrors(ZVExecContext &ctxt)
{
    ZVEngineLockErrorsFlag = true;
    ZVEngineLockErrorsObject = ctxt.object;
    ZVErrorLockObject = ctxt.object;
}

void ZVEngineExecUnlockErrors(ZVExecContext &ctxt) { ZVEngineLockErrorsFlag = false; }

// ---- Execution-context properties ---------------------------------------------------------------

#define ZV_ENGINE_BOOLEAN(Name, field)                                                  \
    void ZVEngineGet##Name(ZVExecContext &ctxt, bool &r_value) { r_value = ctxt.field == 1; } \
    void ZVEngineSet##Name(ZVExecContext &ctxt, bool value) { ctxt.field = value ? 1 : 0; }
// Each use defines a getter and a setter for one field of the context, here
// ZVEngineGetCaseSensitive and ZVEngineSetCaseSensitive. The setter writes only 1 or 0, and the
// getter reads true for exactly 1.
ZV_ENGINE_BOOLEAN(CaseSensitive, case_sensitive)
ZV_ENGINE_BOOLEAN(FormSensitive, form_sensitive)
ZV_ENGINE_BOOLEAN(ConvertOctals, convert_octals)
ZV_ENGINE_BOOLEAN(WholeMatches, whole_matches)
ZV_ENGINE_BOOLEAN(UseSystemDate, use_system_date)
ZV_ENGINE_BOOLEAN(UseUnicode, use_unicode)
#undef ZV_ENGINE_BOOLEAN

void ZVEngineGetCenturyCutOff(ZVExecContext &ctxt, int32_t &r_value) { r_value = int16_t(ctxt.century_cutoff); }
// The field is an unsigned 16-bit one, and the casts carry the sign through it: -5 is stored as
// 65531 and read back as -5. Values outside -32768 to 32767 do not survive: 40000 reads back as
// -25536.
void ZVEngineSetCenturyCutOff(ZVExecContext &ctxt, int32_t value) { ctxt.century_cutoff = uint16_t(int16_t(value)); }

// The getter returns a retained reference, which the caller must release. The setter goes through
// the context's own function for that delimiter and does not assign the field directly.
#define ZV_ENGINE_DELIMITER(Name, field)                                                                   \
    void ZVEngineGet##Name##Delimiter(ZVExecContext &ctxt, ZVStringRef &r_value)                           \
    {                                                                                                      \
        r_value = reinterpret_cast<ZVStringRef>(ZVValueRetain(reinterpret_cast<ZVValueRef>(ctxt.field)));  \
    }                                                                                                      \
    void ZVEngineSet##Name##Delimiter(ZVExecContext &ctxt, ZVStringRef value)                              \
    {                                                                                                      \
        ZVExecContextSet##Name##Delimiter(ctxt, value);                                                    \
    }
ZV_ENGINE_DELIMITER(Item, item_delimiter)
ZV_ENGINE_DELIMITER(Line, line_delimiter)
ZV_ENGINE_DELIMITER(Column, column_delimiter)
ZV_ENGINE_DELIMITER(Row, row_delimiter)
#undef ZV_ENGINE_DELIMITER

void ZVEngineGetNumberFormat(ZVExecContext &ctxt, ZVNumberFormatRecord &r_format)
{
    // The values are matched to the record by position, so this order must stay in step with the
    // order of its fields: width, maximum, minimum.
    r_format = ZVNumberFormatRecord{ctxt.number_format_width, ctxt.number_format_maximum, ctxt.number_format_minimum};
}

void ZVEngineSetNumberFormat(ZVExecContext &ctxt, const ZVNumberFormatRecord &format)
{
    ctxt.number_format_width = format.width;
    ctxt.number_format_maximum = format.maximum;
    ctxt.number_format_minimum = format.minimum;
}

// Turns format text into a record for the custom type below; null is read as empty text. r_buffer
// must have room for a ZVNumberFormatRecord, the size the type info states.
void ZVNumberFormatParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    ZVNumberFormatRecord format = {};
    ZVNumberFormatScan(text != nullptr ? text : ZVEmptyString, format.width, format.maximum, format.minimum);
    *static_cast<ZVNumberFormatRecord *>(r_buffer) = format;
}

void ZVNumberFormatFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    const ZVNumberFormatRecord &format = *static_cast<const ZVNumberFormatRecord *>(buffer);
    if (!ZVNumberFormatBuild(format.width, format.maximum, format.minimum, r_text))
        ctxt.status = kZVExecStatusError;
}

// The record owns nothing.
static void NumberFormatFree(ZVExecContext &ctxt, void *buffer) {}

// Ties the size of the record to the routines that parse, format and free it, so code that knows
// only this table can handle the type through untyped buffers.
const ZVExecCustomTypeInfo ZVNumberFormatTypeInfo = {"Engine.NumberFormat", sizeof(ZVNumberFormatRecord),
                                                     ZVNumberFormatParse, ZVNumberFormatFormat, NumberFormatFree};
