// The Debugging module's routines over the debugger state of script/debugger.h and the context
// stack of the statement loop. Contexts on the stack belong to the handlers that run; every
// routine here reads them only while they are on it, and a selected index that the stack has
// since shrunk below counts as no selection.

#include "modules/debugging.h"

#include "foundation/foundation.h"
#include "foundation/string_compare.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "objects/object_names.h"
#include "objects/parent_scripts.h"
#include "script/debugger.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/number_format.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/variable.h"

uint16_t ZVDebugTraceDelay = 0;
// Zero-based index into ZVExecContextStack.contexts. Script text gives and sees positions from 1,
// so "3" is stored as 2. The index is not adjusted when the stack changes, so each reader has to
// compare it with the depth first.
uint16_t ZVDebugContextIndex = kZVDebugContextNone;

namespace
{

// Appends the object's long id; an object without one adds nothing.
bool AppendLongId(ZVStringRef text, ZVScriptObject *object)
{
    // The long id is owned here once it has been fetched, so it is released whether or not the
    // append succeeds. A null object counts as success and leaves the text as it was.
    ZVStringRef long_id = nullptr;
    if (object == nullptr || !object->getnameofkind(kZVObjectNameKindLongId, long_id))
        return object == nullptr;
    bool ok = ZVStringAppend(text, long_id);
    ZVValueRelease(long_id);
    return ok;
}

// A context with no handler or no name adds nothing and still succeeds. Callers write the
// separators themselves, so the field may come out empty.
bool AppendHandlerName(ZVStringRef text, const ZVExecContext &context)
{
    ZVNameRef name = context.handler != nullptr ? ZVHandlerGetName(context.handler) : nullptr;
    return name == nullptr || ZVStringAppend(text, ZVNameGetString(name));
}

// The selected context, or none when nothing is selected or it is no longer on the stack.
ZVExecContext *SelectedContext()
{
    // With a depth of 3, an index of 3 or more gives null instead of reading past the live
    // entries. The index itself is left alone, so it selects again if the stack grows past it.
    if (ZVDebugContextIndex == kZVDebugContextNone || ZVDebugContextIndex >= ZVExecContextStack.depth)
        return nullptr;
    return ZVExecContextStack.contexts[ZVDebugContextIndex];
}

} // namespace

const ZVExecMethodInfo kZVDebuggingBreakpointMethod = {"Debugging.Breakpoint", 2};
const ZVExecMethodInfo kZVDebuggingDebugDoMethod = {"Debugging.DebugDo", 3};

void ZVDebuggingExecBreakpoint(ZVExecContext &ctxt, uint16_t line, uint16_t column)
{
    ZVDebugBreak(ctxt, line, column);
}

void ZVDebuggingExecDebugDo(ZVExecContext &ctxt, ZVStringRef text, uint16_t line, uint16_t column)
{
    // The position is stored before the push, so the context already carries this line and column
    // when it goes on the stack.
    ctxt.line = line;
    ctxt.column = column;
    ZVContextPush push(ctxt);
    if (ZVExecContextStack.depth == 0)
        return;
    // Works on a local copy, so falling back does not change the user's selection. With a depth of
    // 3, an index of 7 becomes 2, the top entry.
    uint16_t index = ZVDebugContextIndex;
    if (index >= ZVExecContextStack.depth)
        index = uint16_t(ZVExecContextStack.depth - 1);
    ZVExecContext *target = ZVExecContextStack.contexts[index];
    // The text runs with the chosen context's handler and in that context, not in the caller's,
    // while the line and column are those of the debug command.
    ZVHandlerDoScript(target->handler, *target, text, line, column);
    // The text's failure is the debugger's to see in the error list; the context goes on.
    target->status = kZVExecStatusNormal;
}

// Decides whether the assertion holds and, if it does not, sends "assertError" to the context's
// object. The success and failure forms look only at whether the expression could be evaluated;
// the others need its value. Without an object there is no one to tell, and the failure passes
// silently.
void ZVEngineExecAssert(ZVExecContext &ctxt, uint32_t form, bool evaluated, bool value)
{
    bool holds;
    switch (form)
    {
    case kZVAssertSuccess:
        holds = evaluated;
        break;
    case kZVAssertFailure:
        holds = !evaluated;
        break;
    default:
        // There is no value to test when evaluation failed, so this becomes a script error and no
        // "assertError" is sent.
        if (!evaluated)
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        // Under kZVAssertFalse a value of true gives holds = false and so sends the message. Any
        // remaining form expects true.
        holds = form == kZVAssertFalse ? !value : value;
        break;
    }
    if (holds || ctxt.object == nullptr)
        return;
    ZVErrorListClear(ZVExecutionErrorList);
    ZVParameter *first = nullptr, *last = nullptr;
    bool ok = true;
    // Builds the message's parameters in the order handler name, line, column, long id of the
    // object. Handlers receive them by position, so the order must stay.
    for (int i = 0; ok && i < 4; i++)
    {
        ZVParameter *parameter = nullptr;
        ok = ZVParameterCreate(parameter);
        if (!ok)
            break;
        // Each parameter is linked before its value is set, so the chain starting at first reaches
        // everything created so far, even if a later creation fails.
        if (last == nullptr)
            first = parameter;
        else
            last->next = parameter;
        last = parameter;
        if (i == 0)
        {
            ZVNameRef name = ctxt.handler != nullptr ? ZVHandlerGetName(ctxt.handler) : nullptr;
            ZVParameterSetValueRef(parameter, name != nullptr ? reinterpret_cast<ZVValueRef>(name)
                                                              : reinterpret_cast<ZVValueRef>(ZVEmptyString));
        }
        else if (i == 1)
            ZVParameterSetNumber(parameter, ctxt.line);
        else if (i == 2)
            ZVParameterSetNumber(parameter, ctxt.column);
        else
        {
            ZVStringRef long_id = nullptr;
            if (ctxt.object != nullptr && ctxt.object->getnameofkind(kZVObjectNameKindLongId, long_id))
            {
                ZVParameterSetValueRef(parameter, reinterpret_cast<ZVValueRef>(long_id));
                ZVValueRelease(long_id);
            }
        }
    }
    if (ok && ctxt.object != nullptr)
        ctxt.object->sendmessage(ZVNameLookupCString("assertError"), first, true, false, false);
    // The chain stays owned here, so it is deleted after the send and also when a failed creation
    // meant nothing was sent.
    ZVParameterDeleteChain(first);
}

// ---- Global properties --------------------------------------------------------------------------

void ZVDebuggingGetTraceDelay(ZVExecContext &, uint32_t &r_value) { r_value = ZVDebugTraceDelay; }
void ZVDebuggingSetTraceDelay(ZVExecContext &, uint32_t value) { ZVDebugTraceDelay = uint16_t(value); }
void ZVDebuggingGetTraceUntil(ZVExecContext &, uint32_t &r_value) { r_value = ZVDebugTraceUntil; }
void ZVDebuggingSetTraceUntil(ZVExecContext &, uint32_t value) { ZVDebugTraceUntil = value; }

void ZVDebuggingGetDebugContext(ZVExecContext &ctxt, ZVStringRef &r_value)
{
    ZVExecContext *selected = SelectedContext();
    if (selected == nullptr)
    {
        r_value = ZVValueRetain(ZVEmptyString);
        return;
    }
    // The form is long id, handler name, line. Both commas are always written, so a context
    // without a handler reads like "id,,12".
    ZVStringRef text = nullptr;
    bool ok = ZVStringCreateMutable(0, text) && AppendLongId(text, selected->object) &&
              ZVStringAppendNativeChar(text, ',') && AppendHandlerName(text, *selected) &&
              ZVStringAppendFormat(text, ",%d", int32_t(selected->line));
    if (!ok)
    {
        if (text != nullptr)
            ZVValueRelease(text);
        ctxt.status = kZVExecStatusError;
        return;
    }
    r_value = text;
}

// Accepts either a stack position counted from 1 or an object reference and a line separated by a
// comma.
void ZVDebuggingSetDebugContext(ZVExecContext &ctxt, ZVStringRef value)
{
    if (value == nullptr)
        value = ZVEmptyString;
    uint32_t comma = 0;
    // Splitting at the last comma lets the object reference contain commas itself: "a,b,12" gives
    // "a,b" and "12".
    if (!ZVStringLastIndexOfChar(value, ',', UINT32_MAX, kZVStringOptionCompareExact, comma))
    {
        // With a depth of 5, "5" selects index 4, while "0", "6" or text that is no number clears
        // the selection without an error.
        int32_t number = 0;
        if (ZVStringToInteger(value, number) && number >= 1 && uint32_t(number) <= ZVExecContextStack.depth)
            ZVDebugContextIndex = uint16_t(number - 1);
        else
            ZVDebugContextIndex = kZVDebugContextNone;
        return;
    }
    ZVStringRef object_text = nullptr, line_text = nullptr;
    ZVObject *object = nullptr;
    int32_t line = 0;
    // The steps stop at the first failure, so either substring may still be null below. For a text
    // of length 6 with its comma at 3, the line text starts at 4 and has 6 - 3 - 1 = 2 characters.
    bool resolved = ZVStringCopySubstring(value, 0, comma, object_text) &&
                    ZVStringCopySubstring(value, comma + 1, ZVStringGetLength(value) - comma - 1, line_text) &&
                    ZVObjectResolveReferenceText(ctxt, object_text, object) &&
                    ZVStringScanInteger(line_text, line);
    if (object_text != nullptr)
        ZVValueRelease(object_text);
    if (line_text != nullptr)
        ZVValueRelease(line_text);
    if (!resolved)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // The search goes up from index 0, so when several contexts share object and line, the lowest
    // one is selected. Without a match the earlier selection stays and no error is set.
    for (uint16_t i = 0; i < ZVExecContextStack.depth; i++)
    {
        const ZVExecContext *context = ZVExecContextStack.contexts[i];
        if (context->object == object && int32_t(context->line) == line)
        {
            ZVDebugContextIndex = i;
            return;
        }
    }
}

// Lists the stack from index 0 upward, one context per line. Unlike the debug context text, a
// missing handler drops its comma too, giving "id,12". Failure yields empty text and leaves the
// status alone.
void ZVDebuggingGetExecutionContexts(ZVExecContext &ctxt, ZVStringRef &r_value)
{
    ZVContextPush push(ctxt);
    ZVStringRef text = nullptr;
    bool ok = ZVStringCreateMutable(0, text);
    for (uint16_t i = 0; ok && i < ZVExecContextStack.depth; i++)
    {
        const ZVExecContext &context = *ZVExecContextStack.contexts[i];
        // The newline goes before every entry but the first, so the list does not end with one.
        ok = (i == 0 || ZVStringAppendNativeChar(text, '\n')) && AppendLongId(text, context.object);
        if (ok && context.handler != nullptr)
            ok = ZVStringAppendNativeChar(text, ',') && AppendHandlerName(text, context);
        ok = ok && ZVStringAppendFormat(text, ",%d", int32_t(context.line));
        // A context running through a parent script gets that parent's long id as an extra last
        // field, after the line number.
        if (ok && context.parent_script_use != nullptr)
        {
            ZVObject *parent = ZVParentScriptObject(ZVParentScriptUseEntry(context.parent_script_use));
            if (parent != nullptr)
                ok = ZVStringAppendNativeChar(text, ',') && AppendLongId(text, parent);
        }
    }
    if (!ok)
    {
        if (text != nullptr)
            ZVValueRelease(text);
        r_value = ZVValueRetain(ZVEmptyString);
        return;
    }
    r_value = text;
}
