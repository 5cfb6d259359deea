// The message path: the send with its guards and its saved state, the front and back script
// rings, and the base handle operation with the parent scripts' before, message and after
// handlers. A send saves what it changes (default stack, target, dynamic-path flag) and puts it
// back on every path, so sends may nest freely.
#include "objects/message_path.h"
#include "objects/object_names.h"

#include <cstdio>
#include <new>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/stack_depth.h"
#include "system/services.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "objects/dispatcher.h"
#include "objects/object_handle.h"
#include "objects/object_script.h"
#include "objects/parent_scripts.h"
#include "objects/script_hosts.h"
#include "script/debugger.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/support.h"
#include "script/variable.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "objects/stack_object_services.h"

const char kZVScriptErrorLineFormat[] = "%s: Script execution error at line %d, column %d\n";
const char kZVScriptParseErrorLineFormat[] = "%s: Script parsing error at line %d, column %d in %s\n";

namespace
{

bool IsPassOrNotHandled(ZVExecStatus status)
{
    return status == kZVExecStatusPass || status == kZVExecStatusNotHandled;
}

// A pass followed by "not handled" further on stays a pass.
ZVExecStatus Combine(ZVExecStatus before, ZVExecStatus after)
{
    if (before == kZVExecStatusPass && after == kZVExecStatusNotHandled)
        return kZVExecStatusPass;
    return after;
}

ZVHandler *FindVisibleHandler(ZVObject *object, uint32_t kind, ZVNameRef message)
{
    if (object->handlerlist == nullptr || kind < kZVHandlerKindMessage || kind > kZVHandlerKindCount)
        return nullptr;
    ZVHandler *handler = nullptr;
    if (ZVHandlerlistFind(object->handlerlist, ZVHandlerKind(kind), message, handler) != kZVParseStatusNormal ||
        handler == nullptr || handler->is_private)
        return nullptr;
    return handler;
}

// The object whose own handler handlefirst ran and passed, with that status, while handle() takes
// the rest of its step.
struct FirstRan
{
    ZVObject *object;
    ZVExecStatus status;
};
FirstRan s_first_ran = {nullptr, kZVExecStatusNotHandled};

// A handler runs first on an object's step, with nothing before it, while the object holds the
// list it belongs to and no parent script's before handler comes first (functions have none). The
// object's list is then parsed, and ZVObjectParseScript would change nothing: the handled bits it
// clears for an object without script or owner were cleared by the step that the call site took
// whole before it kept the handler, and only a parse, which moves the generation on, sets them.
bool RunsFirst(ZVObject *object, uint32_t kind, ZVHandler *handler)
{
    return handler->handler_list == object->handlerlist &&
           (kind != kZVHandlerKindMessage || object->parentscript == nullptr);
}

// The recursion guard before a handler runs; false with error 2 recorded and the object as the
// error object when the machine stack is deeper than the limit.
bool CheckDepth(ZVObject *error_object)
{
    // The usual call, well within the limit, is told here; the error is recorded by the check
    // that reports it.
    if (!ZVDebugRecursionGuard || ZVEngineCheckRecursion() || ZVEngineCheckRecursionAt(0, 0))
        return true;
    ZVErrorObject = error_object;
    return false;
}

// Runs the handler in a fresh context for the object, with the trace stack's trace flag.
inline __attribute__((always_inline)) ZVExecStatus RunInContext(ZVObject *object, ZVHandler *handler,
                                                                ZVParameter *parameters, ZVParentScriptUse *use)
{
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, object, handler->handler_list, handler);
    ctxt.parent_script_use = use;
    ZVExecContext *saved = ZVCurrentExecContext;
    ZVCurrentExecContext = &ctxt;
    ZVExecStatus status;
    if (ZVDebugTraceStack != nullptr && ZVDebugTraceReturn)
    {
        bool was_tracing = ZVDebugTraceFlag;
        if (object->getstack() == ZVDebugTraceStack)
            ZVDebugTraceFlag = true;
        status = ZVHandlerExec(handler, ctxt, parameters);
        if (ZVDebugTraceFlag && !was_tracing)
        {
            ZVDebugTraceDone(ctxt);
            ZVDebugTraceFlag = false;
        }
    }
    else
        status = ZVHandlerExec(handler, ctxt, parameters);
    ZVCurrentExecContext = saved;
    ZVExecContextDestroy(ctxt);
    return status;
}

void AddObjectError(ZVObject *object)
{
    ZVStringRef long_id = nullptr;
    if (object != nullptr && object->getnameofkind(kZVObjectNameKindLongId, long_id))
    {
        ZVErrorListAdd(ZVExecutionErrorList, kZVExecErrorHandlerObject, 0, 0, long_id);
        ZVValueRelease(long_id);
    }
    else
        ZVErrorListAddCode(ZVExecutionErrorList, kZVExecErrorHandlerObject, 0, 0);
}

// ZVObjectExecuteOwnHandler, inline in handlefirst.
inline __attribute__((always_inline)) ZVExecStatus ExecuteOwnHandler(ZVObject *object, ZVHandler *handler,
                                                                     ZVParameter *parameters)
{
    if (!CheckDepth(object))
        return kZVExecStatusError;
    if (ZVMessageWatchIsOn())
        ZVObjectNotifyMessageHandled(object, handler->kind, handler->name, true);
    ZVObjectRetainInUse(object);
    ZVExecStatus status = RunInContext(object, handler, parameters, nullptr);
    if (status == kZVExecStatusError)
    {
        if (handler->error_code != 0)
            ZVErrorListAddWithUInt(ZVExecutionErrorList, kZVExecErrorHandlerNumber, 0, 0, handler->error_code);
        else
            AddObjectError(object);
    }
    ZVObjectReleaseInUse(object);
    return status;
}

// Reports an error that nobody caught: without a user interface one line on standard error, and
// the lists are emptied so that each later error prints its own position; else "errorDialog".
void ReportUncaught(ZVObject *object, bool sent_by_script)
{
    if (ZVNoUserInterface)
    {
        uint16_t line = 0, column = 0;
        ZVErrorListGetPosition(ZVExecutionErrorList, line, column);
        fprintf(stderr, kZVScriptErrorLineFormat, ZVEngineProgramName != nullptr ? ZVEngineProgramName : "", line,
                column);
        fflush(stderr);
        ZVErrorListClear(ZVExecutionErrorList);
        ZVErrorListClear(ZVParseErrorList);
        ZVErrorObject = nullptr;
        return;
    }
    if (!sent_by_script)
        ZVObjectReportScriptError(object);
}

ZVScriptRingEntry *&RingHead(bool front) { return front ? ZVFrontScripts : ZVBackScripts; }

uint32_t RingLength(ZVScriptRingEntry *head)
{
    if (head == nullptr)
        return 0;
    uint32_t count = 0;
    ZVScriptRingEntry *entry = head;
    do
    {
        count++;
        entry = ZVDLListNext(entry);
    } while (entry != head);
    return count;
}

void SetParameter(ZVParameter *parameter, ZVValueRef value)
{
    ZVParameterSetValueRef(parameter, value != nullptr ? value : reinterpret_cast<ZVValueRef>(ZVEmptyString));
}

void SetParameter(ZVParameter *parameter, double number) { ZVParameterSetNumber(parameter, number); }

// Sends with one to four values or numbers as the parameters.
template <typename T> ZVExecStatus SendWithParameters(ZVObject *object, ZVNameRef message, const T *items, uint32_t count)
{
    // The chain lives in this frame; each record is torn down after the send.
    ZVParameter chain[4];
    for (uint32_t i = 0; i < count; i++)
    {
        SetParameter(&chain[i], items[i]);
        chain[i].next = i + 1 < count ? &chain[i + 1] : nullptr;
    }
    ZVExecStatus status = ZVObjectSend(object, message, &chain[0], true, false, false);
    for (uint32_t i = 0; i < count; i++)
        ZVParameterDestroy(&chain[i]);
    return status;
}

// Makes sure the object's parent-script chain is bound. Binding reports a chain that leads back
// to the object (error 678) once; the entry is then blocked and finds nothing. An entry that
// another referrer bound already still needs this referrer's own super-use chain.
bool ResolveChain(ZVObject *object)
{
    ZVParentScriptUse *use = object->parentscript;
    if (use == nullptr || use->entry == nullptr || use->entry->blocked)
        return true;
    if (use->entry->object == nullptr)
        return object->resolveparentscript();
    ZVObject *parent = use->entry->object;
    if (use->super_use == nullptr && parent->parentscript != nullptr && parent->parentscript->entry != nullptr &&
        !parent->parentscript->entry->blocked)
    {
        if (!ResolveChain(parent))
            return false;
        ZVParentScriptUseRebind(use);
    }
    return true;
}

} // namespace

bool ZVMessageWatchIsOn() { return ZVMessageMessages || ZVDebugMessageMessages; }

// ---- Sending ----------------------------------------------------------------------------------

ZVExecStatus ZVObjectSend(ZVObject *object, ZVNameRef message, ZVParameter *parameters, bool change_default,
                          bool sent_by_script, bool force)
{
    if (object == nullptr)
        return kZVExecStatusNotHandled;
    ZVStack *stack = object->getstack();

    if (ZVLockMessages || ZVExecAbort || (object->state & kZVObjectStateInternal) != 0 || object->owner == nullptr)
        return kZVExecStatusNotHandled;
    if ((object->flags & kZVObjectFlagDisabled) != 0 && !sent_by_script && !force && stack != nullptr &&
        ZVTheStackHost.Get().GetCurrentTool(stack) == kZVToolBrowse)
        return kZVExecStatusNotHandled;

    ZVStack *saved_default = ZVDefaultStack;
    ZVObject *saved_target = ZVTarget;
    // A handler may delete the stack that was the default: it is then not put back.
    ZVObjectHandle *saved_default_alive =
        saved_default != nullptr ? ZVObjectHandleAcquire(reinterpret_cast<ZVObject *>(saved_default)) : nullptr;
    ZVObjectHandle *saved_target_alive = saved_target != nullptr ? ZVObjectHandleAcquire(saved_target) : nullptr;
    if (change_default)
    {
        if (stack != nullptr)
            ZVDefaultStack = stack;
        ZVTarget = object;
    }
    bool saved_dynamic = ZVDynamicPathFlag;
    ZVDynamicPathFlag = false;

    ZVExecStatus status;
    if (ZVTheDisplayHost.Get().CheckAbortKey())
    {
        ZVErrorObject = object;
        status = kZVExecStatusError;
    }
    else
    {
        // The alarm lets the abort-key check look at the input again; the main loop cancels it.
        if (ZVSystemObject != nullptr && !ZVNoUserInterface)
            ZVSystemAlarm(0.5);
        status = ZVFrontScriptsHandle(kZVHandlerKindMessage, message, parameters);
        if (IsPassOrNotHandled(status))
        {
            // The debugger's own messages do not run the scripts of the window it interrupted.
            bool skip = ZVDebugWindow != nullptr && stack != nullptr &&
                        ZVDebugWindow == ZVTheObjectStackHost.Get().GetWindow(stack);
            if (!skip)
                status = Combine(status, object->handle(kZVHandlerKindMessage, message, parameters, object));
        }
    }

    // A script's send with change default keeps the default stack a handler chose; none left
    // behind (the stack deleted itself) is no choice.
    bool saved_default_gone = saved_default_alive != nullptr && ZVObjectHandleObject(saved_default_alive) == nullptr;
    ZVObjectHandleDrop(saved_default_alive);
    bool chosen = sent_by_script && change_default && ZVDefaultStack != nullptr && ZVDefaultStack != stack;
    if (!chosen && !saved_default_gone)
        ZVDefaultStack = saved_default;
    // Nor a target that went meanwhile.
    ZVTarget = saved_target_alive == nullptr || ZVObjectHandleObject(saved_target_alive) != nullptr ? saved_target
                                                                                                   : nullptr;
    ZVObjectHandleDrop(saved_target_alive);
    ZVDynamicPathFlag = saved_dynamic;

    if (status != kZVExecStatusError || ZVErrorSuppressionCount != 0 || ZVExecTryDepth != 0)
    {
        if (!sent_by_script)
        {
            ZVVariable *result = ZVresult != nullptr ? ZVresult : ZVVariableLookupGlobalWithCString("ZVresult");
            if (result != nullptr)
                ZVVariableClear(result);
        }
        return status;
    }
    ReportUncaught(object, sent_by_script);
    return kZVExecStatusError;
}

ZVExecStatus ZVObject::sendmessage(ZVNameRef message, ZVParameter *parameters, bool change_default,
                                   bool sent_by_script, bool force)
{
    return ZVObjectSend(this, message, parameters, change_default, sent_by_script, force);
}

ZVExecStatus ZVObject::sendmessagewithvalue(ZVNameRef message, ZVValueRef value)
{
    return ZVObjectSendWithValue(this, message, value);
}

ZVExecStatus ZVObjectSendWithValue(ZVObject *object, ZVNameRef message, ZVValueRef value)
{
    return SendWithParameters(object, message, &value, 1);
}

ZVExecStatus ZVObjectMessageWithTwoValues(ZVObject *object, ZVNameRef message, ZVValueRef first, ZVValueRef second)
{
    ZVValueRef values[] = {first, second};
    return SendWithParameters(object, message, values, 2);
}

ZVExecStatus ZVObjectMessageWithThreeValues(ZVObject *object, ZVNameRef message, ZVValueRef first, ZVValueRef second,
                                            ZVValueRef third)
{
    ZVValueRef values[] = {first, second, third};
    return SendWithParameters(object, message, values, 3);
}

ZVExecStatus ZVObjectMessageWithFourValues(ZVObject *object, ZVNameRef message, ZVValueRef first, ZVValueRef second,
                                           ZVValueRef third, ZVValueRef fourth)
{
    ZVValueRef values[] = {first, second, third, fourth};
    return SendWithParameters(object, message, values, 4);
}

ZVExecStatus ZVObjectMessageWithNumber(ZVObject *object, ZVNameRef message, double first)
{
    return SendWithParameters(object, message, &first, 1);
}

ZVExecStatus ZVObjectMessageWithTwoNumbers(ZVObject *object, ZVNameRef message, double first, double second)
{
    double numbers[] = {first, second};
    return SendWithParameters(object, message, numbers, 2);
}

ZVExecStatus ZVObjectMessageWithThreeNumbers(ZVObject *object, ZVNameRef message, double first, double second,
                                             double third)
{
    double numbers[] = {first, second, third};
    return SendWithParameters(object, message, numbers, 3);
}

ZVExecStatus ZVObjectMessageWithFourNumbers(ZVObject *object, ZVNameRef message, double first, double second,
                                            double third, double fourth)
{
    double numbers[] = {first, second, third, fourth};
    return SendWithParameters(object, message, numbers, 4);
}

ZVExecStatus ZVObjectHelp(ZVObject *object)
{
    ZVExecStatus status = ZVObjectSend(object, ZVNameLookupCString("help"), nullptr, true, false, false);
    ZVTool = ZVPreviousTool;
    if (object != nullptr)
    {
        ZVStack *stack = object->getstack();
        if (stack != nullptr)
            ZVTheStackHost.Get().UpdateCursor(stack, true);
    }
    return status;
}

ZVExecStatus ZVObjectMessageIfHandled(ZVObject *object, uint8_t mask, ZVNameRef message)
{
    if (object == nullptr)
        return kZVExecStatusNormal;
    ZVObjectParseScript(object, true, false);
    bool found = (object->handledbits & mask) != 0;
    if (!found && object->parentscript != nullptr)
    {
        ResolveChain(object);
        // The super-use chain is finite: rebinding never links a repeat.
        for (ZVParentScriptUse *use = object->parentscript; use != nullptr && !found; use = use->super_use)
        {
            ZVObject *parent = use->entry != nullptr ? use->entry->object : nullptr;
            if (parent == nullptr)
                break;
            ZVObjectParseScript(parent, true, false);
            found = (parent->handledbits & mask) != 0;
        }
    }
    if (!found)
        return kZVExecStatusNormal;
    return ZVObjectSend(object, message, nullptr, true, false, false);
}

// ---- Handling on an object --------------------------------------------------------------------

ZVExecStatus ZVObject::executehandler(ZVHandler *handler, ZVParameter *parameters, ZVParentScriptUse *use)
{
    if (handler == nullptr)
        return kZVExecStatusNotHandled;
    if (use != nullptr)
        return ZVObjectExecuteParentScriptHandler(this, handler, parameters, use);
    return ZVObjectExecuteOwnHandler(this, handler, parameters);
}

ZVExecStatus ZVObjectExecuteOwnHandler(ZVObject *object, ZVHandler *handler, ZVParameter *parameters)
{
    return ExecuteOwnHandler(object, handler, parameters);
}


ZVExecStatus ZVObjectExecuteParentScriptHandler(ZVObject *object, ZVHandler *handler, ZVParameter *parameters,
                                                ZVParentScriptUse *use)
{
    ZVObject *parent = use != nullptr && use->entry != nullptr ? use->entry->object : nullptr;
    if (!CheckDepth(object))
        return kZVExecStatusError;
    if (ZVMessageWatchIsOn())
        ZVObjectNotifyMessageHandled(object, handler->kind, handler->name, true);
    ZVObjectRetainInUse(object);
    if (parent != nullptr)
        ZVObjectRetainInUse(parent);
    ZVExecStatus status = RunInContext(object, handler, parameters, use);
    if (status == kZVExecStatusError)
        AddObjectError(parent != nullptr ? parent : object);
    if (parent != nullptr)
        ZVObjectReleaseInUse(parent);
    ZVObjectReleaseInUse(object);
    return status;
}

ZVExecStatus ZVObjectRunParentScriptHandlers(ZVObject *object, uint32_t kind, ZVNameRef message,
                                             ZVParameter *parameters)
{
    ZVExecStatus status = kZVExecStatusNotHandled;
    ZVParentScriptUse *use = object->parentscript;
    if (use == nullptr)
        return status;
    if (!ResolveChain(object))
        return kZVExecStatusError;
    for (use = object->parentscript; use != nullptr; use = use->super_use)
    {
        ZVObject *parent = use->entry != nullptr ? use->entry->object : nullptr;
        if (parent == nullptr)
            return status;
        ZVObjectParseScript(parent, true, false);
        ZVHandler *handler = FindVisibleHandler(parent, kind, message);
        if (handler == nullptr)
            continue;
        // A behavior that passes leaves the pass standing when the next one has no handler.
        status = ZVObjectExecuteParentScriptHandler(object, handler, parameters, use);
        if (!IsPassOrNotHandled(status))
            return status;
    }
    return status;
}

ZVExecStatus ZVObjectRunHandlers(ZVObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters)
{
    bool is_message = kind == kZVHandlerKindMessage;
    ZVExecStatus status = kZVExecStatusNotHandled;
    if (object == s_first_ran.object) [[unlikely]]
    {
        // Passed on from the handler handlefirst ran: the step goes on after it.
        s_first_ran.object = nullptr;
        status = s_first_ran.status;
    }
    else
    {
        ZVObjectParseScript(object, true, false);
        if (is_message && object->parentscript != nullptr)
        {
            ZVExecStatus before = ZVObjectRunParentScriptHandlers(object, kZVHandlerKindBefore, message, parameters);
            if (before == kZVExecStatusError || before == kZVExecStatusExitAllHandlers)
                return before;
        }
        ZVHandler *handler = FindVisibleHandler(object, kind, message);
        if (handler != nullptr)
            status = ZVObjectExecuteOwnHandler(object, handler, parameters);
    }

    if (object->parentscript != nullptr && IsPassOrNotHandled(status))
    {
        ZVExecStatus inherited = ZVObjectRunParentScriptHandlers(object, kind, message, parameters);
        if (inherited == kZVExecStatusError)
            return inherited;
        // An own handler that passed stays passed when no behavior handles the message.
        status = Combine(status, inherited);
    }

    if (is_message && object->parentscript != nullptr)
    {
        ZVExecStatus after = ZVObjectRunParentScriptHandlers(object, kZVHandlerKindAfter, message, parameters);
        if (after == kZVExecStatusError || after == kZVExecStatusExitAllHandlers)
            return after;
    }
    return status;
}

ZVHandler *ZVObject::findfirsthandler(uint32_t kind, ZVNameRef name)
{
    if (handlerlist == nullptr)
        return nullptr;
    ZVHandler *handler = FindVisibleHandler(this, kind, name);
    return handler != nullptr && RunsFirst(this, kind, handler) ? handler : nullptr;
}

ZVExecStatus ZVObject::handlefirst(uint32_t kind, ZVNameRef name, ZVHandler *handler, ZVParameter *parameters)
{
    if (!RunsFirst(this, kind, handler))
        return handle(kind, name, parameters, this);
    ZVExecStatus status = ExecuteOwnHandler(this, handler, parameters);
    if (IsPassOrNotHandled(status))
    {
        // The rest of the step and the path beyond: handle() reaches this object's handlers
        // before it runs any script, and takes the status there.
        s_first_ran = {this, status};
        status = handle(kind, name, parameters, this);
        s_first_ran.object = nullptr;
        return status;
    }
    if (status == kZVExecStatusError && ZVErrorObject == nullptr)
        ZVErrorObject = this;
    return status;
}

ZVExecStatus ZVObjectBaseHandle(ZVObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters,
                                ZVObject *pass_from)
{
    ZVExecStatus status = ZVObjectRunHandlers(object, kind, message, parameters);
    if (pass_from != nullptr && object->owner != nullptr && IsPassOrNotHandled(status))
        status = Combine(status, object->owner->handle(kind, message, parameters, object));
    if (status == kZVExecStatusError && ZVErrorObject == nullptr)
        ZVErrorObject = object;
    return status;
}

// ---- Front and back scripts -------------------------------------------------------------------

bool ZVScriptRingInsert(bool front, ZVObject *object, uint32_t limit)
{
    ZVScriptRingEntry *&head = RingHead(front);
    ZVScriptRingMarkDead(head, object);
    if (ZVScriptRingList(front, nullptr, 0xFFFFFFFFu) >= limit)
        return false;
    ZVScriptRingEntry *entry = new (std::nothrow) ZVScriptRingEntry();
    if (entry == nullptr)
        return false;
    entry->object = object;
    ZVDLListInsertTo(entry, head);
    return true;
}

void ZVScriptRingRemove(bool front, ZVObject *object) { ZVScriptRingMarkDead(RingHead(front), object); }

void ZVScriptRingRemoveAll(bool front)
{
    ZVScriptRingEntry *head = RingHead(front);
    if (head == nullptr)
        return;
    ZVScriptRingEntry *entry = head;
    do
    {
        entry->dead = true;
        entry = ZVDLListNext(entry);
    } while (entry != head);
}

uint32_t ZVScriptRingList(bool front, ZVObject **r_objects, uint32_t capacity)
{
    ZVScriptRingEntry *head = RingHead(front);
    if (head == nullptr)
        return 0;
    uint32_t count = 0;
    ZVScriptRingEntry *entry = head;
    do
    {
        if (!entry->dead && count < capacity)
        {
            if (r_objects != nullptr)
                r_objects[count] = entry->object;
            count++;
        }
        entry = ZVDLListNext(entry);
    } while (entry != head);
    return count;
}

ZVExecStatus ZVScriptRingHandle(bool front, uint32_t kind, ZVNameRef message, ZVParameter *parameters)
{
    ZVExecStatus status = kZVExecStatusNotHandled;
    bool passed = false;
    ZVScriptRingEntry *head = RingHead(front);
    // Entries are only marked while messages run, never unlinked, so the walk keeps its place;
    // entries inserted meanwhile (at the head) wait for the next message.
    uint32_t remaining = RingLength(head);
    ZVScriptRingEntry *entry = head;
    while (remaining-- > 0)
    {
        ZVScriptRingEntry *following = ZVDLListNext(entry);
        if (!entry->dead && entry->object != nullptr)
        {
            ZVExecStatus answer = entry->object->handle(kind, message, parameters, nullptr);
            if (!IsPassOrNotHandled(answer))
                return answer;
            if (answer == kZVExecStatusPass)
                passed = true;
            status = answer;
        }
        entry = following;
    }
    return passed && status == kZVExecStatusNotHandled ? kZVExecStatusPass : status;
}

ZVExecStatus ZVObjectMessagePathHost::FrontScriptsHandle(uint32_t kind, ZVNameRef message, ZVParameter *parameters)
{
    return ZVFrontScriptsHandle(kind, message, parameters);
}

ZVExecStatus ZVFrontScriptsHandle(uint32_t kind, ZVNameRef message, ZVParameter *parameters)
{
    // Every call asks; mostly there are none.
    if (ZVFrontScripts == nullptr)
        return kZVExecStatusNotHandled;
    return ZVScriptRingHandle(true, kind, message, parameters);
}

// ---- The rings' long ids ----------------------------------------------------------------------

bool ZVScriptRingGetLongIds(bool front, ZVStringRef &r_list)
{
    ZVObject *objects[64];
    uint32_t count = ZVScriptRingList(front, objects, 64);
    ZVStringRef list = nullptr;
    if (!ZVStringCreateMutable(0, list))
        return false;
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; i++)
    {
        ZVStringRef long_id = nullptr;
        if (!ZVObjectBuildNameOfKind(objects[i], kZVObjectNameKindLongId, long_id))
            continue;
        if (ZVStringGetLength(list) > 0)
            ok = ZVStringAppendNativeChar(list, '\n');
        ok = ok && ZVStringAppend(list, long_id);
        ZVValueRelease(long_id);
    }
    if (!ok)
    {
        ZVValueRelease(list);
        return false;
    }
    return ZVStringCopyAndRelease(list, r_list);
}
