// Object scripts: parsing on demand with the handled-message bits, the "on message" and
// "on eval" wrappers through which texts run in an object's context, error reports through
// "errorDialog", message-watch notices and the direct send.
#include "objects/object_script.h"

#include <cstdio>
#include <new>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/services.h"
#include "objects/message_path.h"
#include "objects/parent_scripts.h"
#include "objects/property_table.h"
#include "script/debugger.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/utilities.h"
#include "script/variable.h"
#include "script/display_host.h"

// A script becomes a handler list the first time a lookup needs it, and that list stays on the
// object until a forced parse. Statement and expression texts instead get a temporary list that is
// deleted once they have run. Running code relies on globals such as ZVTarget, ZVLockErrorDialogs
// and ZVCurrentExecContext, so each function that changes one saves the old value first and puts
// it back afterwards, which lets runs nest. Errors gather in a parse list and an execution list
// until a report or a cleanup empties them.
ZVObject *ZVTarget = nullptr;
bool ZVMessageMessages = false;

ZVWired<ZVErrorDialogQueue> ZVTheErrorDialogQueue("the error dialog queue");

namespace
{
// Indexed by handler kind, so the order must follow the kind numbers. Entry 0 also serves as the
// answer for a kind out of range.
const char *const kKindWords[] = {"undefined", "message", "function", "getprop",
                                  "setprop",   "before",  "after",    "private"};

struct HandledMessage
{
    const char *name;
    uint8_t bit;
};
// A message added to this table gets its bit through ComputeHandledBits with no other change
// there.
const HandledMessage kHandledMessages[] = {
    {"idle", kZVHandledIdle},
    {"mouseWithin", kZVHandledMouseWithin},
    {"mouseStillDown", kZVHandledMouseStillDown},
    {"openControl", kZVHandledOpenControl},
    {"preOpenControl", kZVHandledPreOpenControl},
    {"resizeControl", kZVHandledResizeControl},
    {"closeControl", kZVHandledCloseControl},
};

const char kEvalError[] = "Error parsing expression\n";

// A private message handler does not count, but the search then goes on: a script with a private
// "idle" and a "before idle" still handles idle.
bool ListHandles(ZVHandlerlist *list, ZVNameRef message)
{
    ZVHandler *handler;
    if (ZVHandlerlistFind(list, kZVHandlerKindMessage, message, handler) == kZVParseStatusNormal && !handler->is_private)
        return true;
    return ZVHandlerlistFind(list, kZVHandlerKindBefore, message, handler) == kZVParseStatusNormal ||
           ZVHandlerlistFind(list, kZVHandlerKindAfter, message, handler) == kZVParseStatusNormal;
}

// The parse-failed bit is not part of the result, so assigning it to handledbits also clears an
// earlier failure. A script with "on idle" and "after mouseWithin" gives kZVHandledIdle |
// kZVHandledMouseWithin.
uint8_t ComputeHandledBits(ZVHandlerlist *list)
{
    uint8_t bits = 0;
    for (const HandledMessage &row : kHandledMessages)
        if (ListHandles(list, ZVNameLookupCString(row.name)))
            bits |= row.bit;
    return bits;
}

// A line end anywhere in a wrapped text could close the wrapper's handler and open others.
bool HasLineEnd(ZVStringRef text)
{
    uint32_t length = ZVStringGetLength(text);
    for (uint32_t i = 0; i < length; i++)
    {
        unichar_t unit = ZVStringGetCharAtIndex(text, i);
        if (unit == '\n' || unit == '\r' || unit == 0x2028 || unit == 0x2029 || unit == 0x85)
            return true;
    }
    return false;
}

// Parses a wrapper script with parse errors suppressed. The parse must give exactly the one
// handler of the wrapper and nothing at script level: anything else means the text closed the
// wrapper and added handlers or declarations of its own.
ZVHandlerlist *ParseWrapper(ZVObject *object, ZVStringRef script, const char *handler_name, ZVHandler *&r_handler)
{
    // On success the caller owns the list and must delete it. The handler handed back lives inside
    // that list, so it must not be used after the delete.
    ZVHandlerlist *list = new (std::nothrow) ZVHandlerlist();
    if (list == nullptr)
        return nullptr;
    // A count rather than a flag, so that a parse inside another suppressed stretch does not turn
    // errors back on too early.
    ZVErrorSuppressionCount++;
    bool parsed = ZVHandlerlistParse(list, object, script);
    ZVErrorSuppressionCount--;
    // A text that writes its own "end message" and then opens "function message" leaves one
    // message handler and one function handler: total is 2 and the list is refused.
    uint32_t total = 0;
    for (uint32_t kind = 0; kind < kZVHandlerKindCount; kind++)
        total += list->handlers[kind].count;
    ZVHandler *handler = nullptr;
    if (!parsed || total != 1 || list->local_count != 0 || list->global_count != 0 || list->constant_count != 0 ||
        ZVHandlerlistFind(list, kZVHandlerKindMessage, ZVNameLookupCString(handler_name), handler) !=
            kZVParseStatusNormal)
    {
        delete list;
        return nullptr;
    }
    r_handler = handler;
    return list;
}

// On failure r_value keeps what it held; ZVObjectEvalExpression sets it to null beforehand for
// that reason. On success the new string belongs to whoever holds r_value.
bool MakeText(ZVValueRef &r_value, const char *text)
{
    ZVStringRef string;
    if (!ZVStringCreateWithCString(text, string))
        return false;
    r_value = reinterpret_cast<ZVValueRef>(string);
    return true;
}
} // namespace

namespace
{
// Without a user interface nobody sees "scriptParsingError": the first error's position and the
// object go to standard error, so that a script that does not parse is never silent.
void PrintParseError(ZVObject *object)
{
    uint16_t line = 0, column = 0;
    ZVErrorListGetPosition(ZVParseErrorList, line, column);
    ZVStringRef long_id = nullptr;
    char *id = nullptr;
    if (!object->getnameofkind(kZVObjectNameKindLongId, long_id) || !ZVStringConvertToCString(long_id, id))
        id = nullptr;
    fprintf(stderr, kZVScriptParseErrorLineFormat, ZVEngineProgramName != nullptr ? ZVEngineProgramName : "", line,
            column, id != nullptr ? id : "");
    fflush(stderr);
    ZVMemoryDeallocate(id);
    ZVValueRelease(long_id);
}
} // namespace

// Kinds of 8 and above give "undefined", so the result is never null.
const char *ZVHandlerKindGetWord(uint32_t kind) { return kind < 8 ? kKindWords[kind] : kKindWords[0]; }

bool ZVObjectSetScriptText(ZVObject *object, ZVStringRef text)
{
    ZVStringRef old = object->script;
    // The new text is retained before the old one is released, because both may be the same
    // string. A null text is stored as ZVEmptyString. Handlers already parsed stay in place until
    // a forced parse.
    object->script = ZVValueRetain(text != nullptr ? text : ZVEmptyString);
    ZVValueRelease(old);
    return true;
}

// With force, neither a remembered failure nor an existing list ends the call early. With report,
// a failure is sent to the object as "scriptParsingError" and the error list is emptied; without
// it the errors stay in ZVParseErrorList, where ZVObjectReportScriptError can pick them up.
bool ZVObjectParseScript(ZVObject *object, bool report, bool force)
{
    // The failure is remembered so that a broken script is not parsed again on each lookup.
    if (!force && (object->handledbits & kZVHandledParseFailed) != 0)
        return false;
    // Having nothing to parse counts as success without making a list, so a caller must still
    // check handlerlist for null after a true result.
    if (ZVStringIsEmpty(object->script) || object->owner == nullptr)
    {
        object->handledbits = 0;
        return true;
    }
    if (!force && object->handlerlist != nullptr)
        return true;
    // A list whose handlers run now cannot be replaced under them.
    if (object->handlerlist != nullptr && object->handlerlist->in_use > 0)
        return true;

    ZVNameRef idle = ZVNameLookupCString("idle");
    // A pending idle belongs to the old handlers. It is cancelled here and scheduled again below
    // only if the new script handles idle and the object is open.
    ZVTheDisplayHost.Get().CancelMessage(object, idle);
    object->handledbits = 0;
    if (object->handlerlist == nullptr)
    {
        object->handlerlist = new (std::nothrow) ZVHandlerlist();
        if (object->handlerlist == nullptr)
            return false;
    }
    if (!ZVHandlerlistParse(object->handlerlist, object, object->script))
    {
        object->handledbits |= kZVHandledParseFailed;
        // Printing comes before the report, which clears the list the position is read from.
        if (ZVNoUserInterface)
            PrintParseError(object);
        if (report)
        {
            ZVStringRef long_id = nullptr;
            if (!object->getnameofkind(kZVObjectNameKindLongId, long_id))
                long_id = nullptr;
            // The object's long id joins the error text so that the receiver can tell whose script
            // failed.
            ZVErrorListAdd(ZVParseErrorList, 1, 0, 0, long_id);
            ZVStringRef errors = nullptr;
            if (ZVErrorListCopyText(ZVParseErrorList, errors))
            {
                ZVObjectSendWithValue(object, ZVNameLookupCString("scriptParsingError"),
                                      reinterpret_cast<ZVValueRef>(errors));
                ZVValueRelease(errors);
            }
            ZVValueRelease(long_id);
            ZVErrorListClear(ZVParseErrorList);
        }
        delete object->handlerlist;
        object->handlerlist = nullptr;
        return false;
    }
    object->handledbits = ComputeHandledBits(object->handlerlist);
    if ((object->handledbits & kZVHandledIdle) != 0 && object->opened > 0)
        ZVTheDisplayHost.Get().DelayMessage(object, idle, ZVIdleRate);
    return true;
}

bool ZVObject::scriptparses() { return ZVObjectParseScript(this, false, false); }

ZVExecStatus ZVObject::domessage(ZVStringRef statements)
{
    return ZVObjectRunMessage(this, statements) ? kZVExecStatusNormal : kZVExecStatusError;
}

ZVHandler *ZVObject::findhandler(uint32_t kind, ZVNameRef name)
{
    if (kind < kZVHandlerKindMessage || kind > kZVHandlerKindCount)
        return nullptr;
    return ZVObjectLookupHandler(this, ZVHandlerKind(kind), name);
}

// Parses on demand. Null covers a missing handler, a script that does not parse and an empty
// script alike. The handler found belongs to the object's list.
ZVHandler *ZVObjectLookupHandler(ZVObject *object, ZVHandlerKind kind, ZVNameRef name)
{
    if (object->handlerlist == nullptr)
    {
        if ((object->handledbits & kZVHandledParseFailed) != 0 || !ZVObjectParseScript(object, false, false) ||
            object->handlerlist == nullptr)
            return nullptr;
    }
    ZVHandler *handler = nullptr;
    if (ZVHandlerlistFind(object->handlerlist, kind, name, handler) != kZVParseStatusNormal)
        return nullptr;
    return handler;
}

// Looks only at lists that already exist: an object or parent script not parsed yet counts as
// having no handler, and nothing is parsed here.
bool ZVObjectHasHandlerInChain(ZVObject *object, ZVNameRef name)
{
    if (object->handlerlist != nullptr && ListHandles(object->handlerlist, name))
        return true;
    // The super-use chain is finite: rebinding never links a repeat.
    for (ZVParentScriptUse *use = object->parentscript; use != nullptr; use = use->super_use)
    {
        ZVObject *parent = use->entry->object;
        if (parent != nullptr && parent->handlerlist != nullptr && ListHandles(parent->handlerlist, name))
            return true;
    }
    return false;
}

ZVExecStatus ZVObjectRunHandler(ZVObject *object, ZVHandler *handler, ZVParameter *parameters,
                                ZVParentScriptUse *use)
{
    ZVExecContext ctxt;
    // The list comes from the handler, not from the object, so a handler out of a parent script
    // runs with its own list while acting on this object.
    ZVExecContextInit(ctxt, object, handler->handler_list, handler);
    ctxt.parent_script_use = use;
    ZVExecContext *saved = ZVCurrentExecContext;
    ZVCurrentExecContext = &ctxt;
    // The in-use mark must span the whole run and stay balanced, so no early return may come
    // between this call and the release.
    ZVObjectRetainInUse(object);
    ZVExecStatus status = ZVHandlerExec(handler, ctxt, parameters);
    ZVObjectReleaseInUse(object);
    ZVCurrentExecContext = saved;
    ZVExecContextDestroy(ctxt);
    return status;
}

// Several lines are allowed here, unlike in an expression; the handler count in ParseWrapper
// refuses a text that breaks out. The text "beep" becomes "on message", "beep", "end message". Any
// status but normal gives false, a pass included.
bool ZVObjectRunMessage(ZVObject *object, ZVStringRef text)
{
    ZVStringRef script;
    if (!ZVStringFormat(script, "on message\n%@\nend message\n", text))
        return false;
    ZVHandler *handler = nullptr;
    ZVHandlerlist *list = ParseWrapper(object, script, "message", handler);
    ZVValueRelease(script);
    if (list == nullptr)
        return false;

    ZVObject *saved_target = ZVTarget;
    bool saved_lock = ZVLockErrorDialogs;
    ZVTarget = object;
    // With dialogs locked, a failure shows up in the return value instead.
    ZVLockErrorDialogs = true;
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, object, list, handler);
    ZVExecContext *saved_context = ZVCurrentExecContext;
    ZVCurrentExecContext = &ctxt;
    ZVExecStatus status = ZVHandlerExec(handler, ctxt, nullptr);
    ZVCurrentExecContext = saved_context;
    ZVExecContextDestroy(ctxt);
    ZVLockErrorDialogs = saved_lock;
    ZVTarget = saved_target;
    // The context points into this list, so the list goes only after the context is destroyed.
    delete list;
    if (status == kZVExecStatusNormal)
        return true;
    // The error details are dropped, so that they do not turn up in a later, unrelated report.
    ZVErrorListClear(ZVExecutionErrorList);
    return false;
}

// The text "1 + 2" runs as "return 1 + 2" and gives 3. The caller's own context is borrowed, with
// object, list and handler swapped for the run. On failure r_value holds the error text and
// ctxt.status is set to error; either way the caller owns r_value.
void ZVObjectEvalExpression(ZVObject *object, ZVExecContext &ctxt, ZVStringRef text, ZVValueRef &r_value)
{
    r_value = nullptr;
    ZVHandler *handler = nullptr;
    ZVHandlerlist *list = nullptr;
    ZVStringRef script = nullptr;
    if (!HasLineEnd(text) && ZVStringFormat(script, "on eval\nreturn %@\nend eval\n", text))
        list = ParseWrapper(object, script, "eval", handler);
    ZVValueRelease(script);
    if (list == nullptr)
    {
        MakeText(r_value, kEvalError);
        ctxt.status = kZVExecStatusError;
        return;
    }

    // The wrapper's return goes through the result variable; the caller's result is kept and
    // put back, so the evaluation leaves "the result" as it found it.
    ZVVariable *result = ZVresult != nullptr ? ZVresult : ZVVariableLookupGlobalWithCString("ZVresult");
    if (result == nullptr)
    {
        ZVExecContextClearResult(ctxt); // makes the global result variable, empty
        result = ZVVariableLookupGlobalWithCString("ZVresult");
    }
    ZVExecValue saved_result = {};
    // False when there is no result variable or the copy fails; the restore below is then skipped,
    // as there is no saved value to put back.
    bool kept = result != nullptr && ZVExecValueCopy(result->value, saved_result);
    ZVVariableFlags saved_flags = result != nullptr ? result->flags : 0;

    ZVObject *saved_target = ZVTarget;
    bool saved_lock = ZVLockErrorDialogs;
    ZVScriptObject *saved_object = ctxt.object;
    ZVHandlerlist *saved_list = ctxt.handler_list;
    ZVHandler *saved_handler = ctxt.handler;
    ZVTarget = object;
    ZVLockErrorDialogs = true;
    ctxt.object = object;
    ctxt.handler_list = list;
    ctxt.handler = handler;
    // Emptied so that an older result cannot be taken for the value of this expression.
    if (result != nullptr)
        ZVVariableClear(result);
    ZVExecStatus status = ZVHandlerExec(handler, ctxt, nullptr);
    if (status == kZVExecStatusNormal && result != nullptr)
    {
        // The value must be copied out before the restore below frees what the variable holds.
        if (!ZVVariableCopyValue(result, r_value))
            r_value = nullptr;
    }
    // Null here means either that the run failed or that its value could not be copied.
    if (r_value == nullptr)
    {
        MakeText(r_value, kEvalError);
        ctxt.status = kZVExecStatusError;
    }
    else
        ctxt.status = kZVExecStatusNormal;
    if (kept)
    {
        ZVExecValueFree(result->value);
        // The saved value moves back by plain assignment, so the variable owns it again and
        // saved_result must not be freed.
        result->value = saved_result;
        result->flags = saved_flags;
    }
    ctxt.object = saved_object;
    ctxt.handler_list = saved_list;
    ctxt.handler = saved_handler;
    ZVLockErrorDialogs = saved_lock;
    ZVTarget = saved_target;
    delete list;
}

void ZVObjectReportScriptError(ZVObject *object)
{
    // The object named in the text and the one that receives the dialog can differ. With
    // ZVErrorObject set to A and ZVErrorLockObject to B, the parse text names A while
    // "errorDialog" goes to B.
    ZVObject *error_object = ZVErrorObject != nullptr ? ZVObjectFrom(ZVErrorObject) : object;
    ZVValueRef parse_text = nullptr;
    if (!ZVErrorListIsEmpty(ZVParseErrorList))
    {
        ZVStringRef long_id = nullptr;
        if (error_object == nullptr || !error_object->getnameofkind(kZVObjectNameKindLongId, long_id))
            long_id = nullptr;
        ZVErrorListAdd(ZVParseErrorList, 1, 0, 0, long_id);
        ZVValueRelease(long_id);
        ZVStringRef text = nullptr;
        if (ZVErrorListCopyText(ZVParseErrorList, text))
            parse_text = reinterpret_cast<ZVValueRef>(text);
        ZVErrorListClear(ZVParseErrorList);
    }
    // Makes the given object the fallback receiver when no error object was recorded.
    if (ZVErrorObject == nullptr)
        ZVErrorObject = object;
    ZVStringRef exec_text = nullptr;
    if (!ZVErrorListCopyText(ZVExecutionErrorList, exec_text))
        exec_text = nullptr;
    ZVObject *target = ZVObjectFrom(ZVErrorLockObject != nullptr ? ZVErrorLockObject : ZVErrorObject);
    ZVTheErrorDialogQueue.Get().Queue(target, ZVNameLookupCString("errorDialog"),
                                      reinterpret_cast<ZVValueRef>(exec_text), parse_text);
    ZVValueRelease(exec_text);
    ZVValueRelease(parse_text);
    // Both error lists and the error object end up empty, so the next error starts afresh.
    ZVErrorListClear(ZVExecutionErrorList);
    ZVErrorObject = nullptr;
}

void ZVObjectNotifyMessageHandled(ZVObject *object, ZVHandlerKind kind, ZVNameRef message, bool handled)
{
    if (!ZVMessageMessages && !ZVDebugMessageMessages)
        return;
    bool saved_watch = ZVMessageMessages, saved_debug_watch = ZVDebugMessageMessages;
    // The notice is itself a message. With the watch left on, sending it would call for another
    // notice, and so on without end.
    ZVMessageMessages = false;
    ZVDebugMessageMessages = false;
    ZVVariable *result = ZVresult != nullptr ? ZVresult : ZVVariableLookupGlobalWithCString("ZVresult");
    ZVExecValue saved = {};
    // The notice may run a handler that changes "the result"; the watched script must not see that
    // change.
    bool kept = result != nullptr && ZVExecValueCopy(result->value, saved);

    // Two parameters: the kind word and the message name.
    ZVStringRef word = nullptr;
    if (ZVStringCreateWithCString(ZVHandlerKindGetWord(kind), word))
    {
        ZVObjectMessageWithTwoValues(object, ZVNameLookupCString(handled ? "messageHandled" : "messageNotHandled"),
                                     reinterpret_cast<ZVValueRef>(word), reinterpret_cast<ZVValueRef>(message));
        ZVValueRelease(word);
    }
    if (kept)
    {
        ZVExecValueFree(result->value);
        result->value = saved;
    }
    ZVMessageMessages = saved_watch;
    ZVDebugMessageMessages = saved_debug_watch;
}

// Front scripts get the message first. The object sees it only if they pass it or do not handle
// it; any other status, normal or error, ends the send.
ZVExecStatus ZVObjectSendDirect(ZVObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters)
{
    ZVStack *saved_default = ZVDefaultStack;
    ZVObject *saved_target = ZVTarget;
    bool saved_dynamic = ZVDynamicPathFlag;
    ZVStack *stack = object->getstack();
    ZVDefaultStack = stack;
    ZVTarget = object;
    ZVExecStatus status = ZVFrontScriptsHandle(kind, message, parameters);
    // The flag is worked out anew after the front scripts, as they may have changed the state it
    // depends on.
    ZVDynamicPathFlag = ZVDynamicPathCard != nullptr;
    if (status == kZVExecStatusPass || status == kZVExecStatusNotHandled)
        status = object->handle(kind, message, parameters, object);
    // Put back only if it is still the stack set above. With A as the old default and the object
    // in B, a handler that switches to C leaves C in place; otherwise A returns.
    if (ZVDefaultStack == stack)
        ZVDefaultStack = saved_default;
    ZVTarget = saved_target;
    ZVDynamicPathFlag = saved_dynamic;
    return status;
}

bool ZVObjectSetPropertyValue(ZVObject *object, uint32_t property_id, ZVStringRef value)
{
    ZVExecContext ctxt;
    // There is no handler behind this set; the context serves to carry the object and collect the
    // status.
    ZVExecContextInit(ctxt, object, nullptr, nullptr);
    ZVExecValue given = {};
    // The extra reference is the one the property write consumes, so the caller keeps its own. A
    // null value is written as the empty string.
    ZVExecValueSetValue(given, ZVValueRetain(value != nullptr ? value : ZVEmptyString));
    // The property path takes the value over, as for every set.
    ZVObjectWriteProperty(object, ctxt, 0, property_id, nullptr, false, given);
    // The status is read before the context is destroyed.
    bool done = !ZVExecStatusIsError(ctxt.status);
    ZVExecContextDestroy(ctxt);
    return done;
}
