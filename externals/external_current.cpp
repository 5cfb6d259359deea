// The current external interface (version 6): the module describes itself with a descriptor
// that names its handlers, and its handlers work on variable handles through the table of
// functions below. A handler call runs inside the calling handler's context: evaluation,
// execution, the context queries and the conversions read ZVCurrentExecContext.
#include <cstring>
#include <new>

#include "externals/external.h"
#include "externals/external_variables.h"
#include "externals/zovalin_external.h"
#include "foundation/foundation.h"
#include "system/system.h"
#include "system/worker.h"
#include "display/display.h"
#include "objects/object.h"
#include "objects/object_handle.h"
#include "objects/object_script.h"
#include "objects/property_table.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/keyword_tables.h"
#include "script/parameter.h"
#include "script/scanner.h"
#include "script/statement.h"
#include "script/variable.h"
#include "stacks/stack.h"

namespace
{
// The "it" of the running call, for context query 4.
ZVExternalVariable *s_it = nullptr;
// "The result", made on first ask and kept.
ZVExternalVariable *s_result = nullptr;

// A module's object reference is the handle pointer itself under an opaque type, so these two
// casts must stay exact inverses. Neither looks anything up or changes a count.
ZVObjectHandle *ObjectFromRef(ZVExternalObjectRef ref) { return reinterpret_cast<ZVObjectHandle *>(ref); }
ZVExternalObjectRef ObjectToRef(ZVObjectHandle *handle) { return reinterpret_cast<ZVExternalObjectRef>(handle); }

// Writes through an untyped pointer because ContextQuery passes its own untyped r_value straight
// on; it must point to room for a ZVExternalObjectRef. Nothing is written on failure.
ZVExternalError HandleOf(ZVScriptObject *object, void *r_value)
{
    // A null object and a handle that could not be made give the same answer, so a target query
    // while ZVTarget is null reports out of memory.
    ZVObjectHandle *handle = object != nullptr ? object->gethandle() : nullptr;
    if (handle == nullptr)
        return kZVExternalErrorOutOfMemory;
    *static_cast<ZVExternalObjectRef *>(r_value) = ObjectToRef(handle);
    return kZVExternalErrorNone;
}

// The text must not be null, since strlen reads it at once; callers check their pointers first. On
// success the caller owns the string and releases it or hands it on.
bool StringFromUTF8(const char *text, ZVStringRef &r_string)
{
    return ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text), uint32_t(strlen(text)),
                                   kZVStringEncodingUTF8, false, r_string);
}

// ---- Threads, context and interface queries ------------------------------------------------------

ZVExternalError RunOnMainThread(void *callback, void *context, uint32_t flags)
{
    // The flags choose between two routes: a direct call on the calling thread, finished before
    // this returns, or an entry in the notify queue. With no flag for either route the request is
    // refused.
    if (callback == nullptr)
        return kZVExternalErrorNotSupported;
    if ((flags & (kZVExternalRunImmediately | kZVExternalRunUnlocked)) != 0)
    {
        // Any flag beyond these two is refused before the callback runs, because the direct call
        // passes one argument and cannot honour a queueing option.
        if ((flags & ~uint32_t(kZVExternalRunImmediately | kZVExternalRunUnlocked)) != 0)
            return kZVExternalErrorNotSupported;
        reinterpret_cast<ZVExternalThreadCallback>(callback)(context);
        return kZVExternalErrorNone;
    }
    if ((flags & (kZVExternalRunDeferred | kZVExternalRunSafely)) == 0)
        return kZVExternalErrorNotSupported;
    // Deferred alone gives no waiting and unsafe set; safely alone gives waiting and unsafe clear;
    // both together give neither.
    bool wait = (flags & kZVExternalRunDeferred) == 0;
    bool unsafe = (flags & kZVExternalRunSafely) == 0;
    bool two = (flags & kZVExternalRunTwoArguments) != 0;
    return ZVNotifyPush(callback, context, wait, unsafe, two) ? kZVExternalErrorNone : kZVExternalErrorOutOfMemory;
}

// Answers one of the context's delimiters in the text form the module asked for. Only text kinds
// are let through to the fetch, so asking for a number or a boolean ends as an invalid value type.
ZVExternalError Delimiter(ZVStringRef delimiter, uint32_t options, void *r_value)
{
    // Only the low byte selects the form: options 0x105 give kind 5, which is then handled as 6.
    uint32_t kind = options & 0xFF;
    // Kind 5 answers a C string like 6.
    if (kind == kZVExternalValueNativeText)
        kind = kZVExternalValueNativeCString;
    switch (kind)
    {
    case kZVExternalValueNativeCString:
    case kZVExternalValueUTF8Text:
    case kZVExternalValueUTF8CString:
    case kZVExternalValueUTF16Text:
    case kZVExternalValueUTF16CString:
    case kZVExternalValueNativeChar:
        return ZVExternalStringFetch(delimiter != nullptr ? delimiter : ZVEmptyString, kind, nullptr, r_value);
    default:
        return kZVExternalErrorInvalidValueType;
    }
}

// The selector decides what r_value must point to: an object reference, a variable reference, a
// bool, or for the delimiters whatever the form in the options needs. Nothing here can check that
// the module passed matching storage.
ZVExternalError ContextQuery(uint32_t selector, uint32_t options, void *r_value)
{
    if (r_value == nullptr)
        return kZVExternalErrorNoValue;
    ZVExecContext &ctxt = ZVExternalContext();
    switch (selector)
    {
    case kZVExternalContextQueryMe:
        return HandleOf(ctxt.object, r_value);
    case kZVExternalContextQueryTarget:
        return HandleOf(ZVTarget, r_value);
    case kZVExternalContextQueryResult:
        // The wrapper is made once and serves later calls too, unlike s_it, which Handle swaps for
        // each call. If making it fails, s_result stays null and the next query tries again.
        if (s_result == nullptr)
        {
            ZVVariable *result = ZVresult;
            // The global is created only when ZVresult is still null; otherwise the existing
            // variable is wrapped.
            if (result == nullptr && !ZVVariableEnsureGlobal(ZVNameLookupCString("ZVresult"), result))
                return kZVExternalErrorOutOfMemory;
            s_result = ZVExternalVariableCreateReference(result);
            if (s_result == nullptr)
                return kZVExternalErrorOutOfMemory;
        }
        *static_cast<ZVExternalVariableRef *>(r_value) = ZVExternalVariableToRef(s_result);
        return kZVExternalErrorNone;
    // s_it is null outside a handler call, and during one whose caller has no "it" variable; the
    // query still reports no error then.
    case kZVExternalContextQueryIt:
        *static_cast<ZVExternalVariableRef *>(r_value) = ZVExternalVariableToRef(s_it);
        return kZVExternalErrorNone;
    // These three flags are compared with 1, so any other stored value reads as false.
    case kZVExternalContextQueryCaseSensitive:
        *static_cast<bool *>(r_value) = ctxt.case_sensitive == 1;
        return kZVExternalErrorNone;
    case kZVExternalContextQueryConvertOctals:
        *static_cast<bool *>(r_value) = ctxt.convert_octals == 1;
        return kZVExternalErrorNone;
    case kZVExternalContextQueryWholeMatches:
        *static_cast<bool *>(r_value) = ctxt.whole_matches == 1;
        return kZVExternalErrorNone;
    case kZVExternalContextQueryItemDelimiter:
        return Delimiter(ctxt.item_delimiter, options, r_value);
    case kZVExternalContextQueryLineDelimiter:
        return Delimiter(ctxt.line_delimiter, options, r_value);
    case kZVExternalContextQueryColumnDelimiter:
        return Delimiter(ctxt.column_delimiter, options, r_value);
    case kZVExternalContextQueryRowDelimiter:
        return Delimiter(ctxt.row_delimiter, options, r_value);
    case kZVExternalContextQueryDefaultStack:
        // Tested apart from HandleOf so that the module can tell a missing default stack from a
        // handle that could not be made. The card query needs the test as well, because it reads
        // through the stack pointer.
        if (ZVDefaultStack == nullptr)
            return kZVExternalErrorNoDefaultStack;
        return HandleOf(ZVDefaultStack, r_value);
    case kZVExternalContextQueryDefaultCard:
        if (ZVDefaultStack == nullptr)
            return kZVExternalErrorNoDefaultStack;
        return HandleOf(reinterpret_cast<ZVObject *>(ZVDefaultStack->curcard), r_value);
    default:
        return kZVExternalErrorInvalidContextQuery;
    }
}

// This form has no options, so delimiters are always fetched as a native character. The range test
// counts on the four delimiter selectors being numbered together, from item to row; the other
// selectors do not read the options, so 0 does for them.
ZVExternalError ContextQueryLegacy(uint32_t selector, void *r_value)
{
    if (selector >= kZVExternalContextQueryItemDelimiter && selector <= kZVExternalContextQueryRowDelimiter)
        return ContextQuery(selector, kZVExternalValueNativeChar, r_value);
    return ContextQuery(selector, 0, r_value);
}

ZVExternalError InterfaceQuery(uint32_t selector, void *r_value)
{
    if (selector != kZVExternalInterfaceQueryScriptObjectPixelScale)
        return kZVExternalErrorInvalidInterfaceQuery;
    if (r_value == nullptr)
        return kZVExternalErrorNoValue;
    // Script objects are drawn at the scale of the display's logical pixels.
    *static_cast<double *>(r_value) = 1.0;
    return kZVExternalErrorNone;
}

// Fills table slots that offer no function, so that the later entries keep their positions and a
// module calling one gets an error code instead of jumping through a null pointer.
ZVExternalError Unsupported() { return kZVExternalErrorNotSupported; }

// ---- Objects -------------------------------------------------------------------------------------

ZVExternalError ObjectResolve(const char *description, ZVExternalObjectRef *r_object)
{
    if (description == nullptr)
        return kZVExternalErrorNoObjectDescription;
    // Without an out-pointer the call succeeds before the description is parsed, so that success
    // says nothing about whether the object exists.
    if (r_object == nullptr)
        return kZVExternalErrorNone;
    ZVStringRef text = nullptr;
    if (!StringFromUTF8(description, text))
        return kZVExternalErrorOutOfMemory;
    ZVExecContext &current = ZVExternalContext();
    ZVScriptPoint sp;
    ZVExternalError error = kZVExternalErrorNone;
    ZVChunk *chunk = nullptr;
    // The suppression count is global and must go down as often as it goes up. That is why
    // failures from here on are gathered in error and not returned on the spot.
    ZVErrorSuppressionCount += 1;
    // The description is parsed with the object, handler list and handler of the current context,
    // as though it stood in that handler's script.
    if (!ZVScriptPointConstruct(sp, current.object, current.handler_list, current.handler, text))
        error = kZVExternalErrorOutOfMemory;
    else
    {
        chunk = ZVChunkCreate(false);
        ZVCharClass type = 0;
        if (chunk == nullptr)
            error = kZVExternalErrorOutOfMemory;
        else if (ZVChunkParse(chunk, sp) != kZVParseStatusNormal)
            error = kZVExternalErrorMalformedObjectDescription;
        else
        {
            // A chunk followed by more text is no object description, so the next token has to be
            // the end of the line or of the script: "button 1" is accepted, while "button 1 , 2"
            // is malformed.
            ZVParseStatus after = ZVScriptPointNext(sp, type);
            if (after != kZVParseStatusEndOfLine && after != kZVParseStatusEndOfScript)
                error = kZVExternalErrorMalformedObjectDescription;
        }
    }
    ZVErrorSuppressionCount -= 1;
    ZVValueRelease(text);
    if (error == kZVExternalErrorNone)
    {
        ZVExecContext ctxt;
        // Evaluation works on a copy of the context, so a status it sets does not reach the
        // running handler.
        ZVExecContextCopy(ctxt, current);
        ZVChunkObject found;
        ZVErrorSuppressionCount += 1;
        bool evaluated = ZVChunkEvalObject(chunk, ctxt, found, false);
        ZVErrorSuppressionCount -= 1;
        ZVExecContextDestroy(ctxt);
        if (!evaluated || found.object == nullptr)
            error = kZVExternalErrorNoObject;
        else
            error = HandleOf(found.object, r_object);
    }
    // The chunk is also deleted after a failed parse or evaluation; it is null only when the
    // script point or the chunk itself could not be made.
    if (chunk != nullptr)
        ZVChunkDelete(chunk);
    return error;
}

// A null reference is an error, but a reference whose object is gone is an ordinary answer of
// false: the handle can outlive the object it stands for.
ZVExternalError ObjectExists(ZVExternalObjectRef ref, bool *r_exists)
{
    if (ref == nullptr)
        return kZVExternalErrorNoObjectHandle;
    if (r_exists != nullptr)
        *r_exists = ZVObjectHandleIsValid(ObjectFromRef(ref));
    return kZVExternalErrorNone;
}

// The count belongs to the handle, not to the object. A retained reference can therefore lose its
// object, which is why sending and property access look the object up again on each call.
ZVExternalError ObjectRetain(ZVExternalObjectRef ref)
{
    if (ref == nullptr)
        return kZVExternalErrorNoObjectHandle;
    ZVObjectHandleRetain(ObjectFromRef(ref));
    return kZVExternalErrorNone;
}

ZVExternalError ObjectRelease(ZVExternalObjectRef ref)
{
    if (ref == nullptr)
        return kZVExternalErrorNoObjectHandle;
    ZVObjectHandleDrop(ObjectFromRef(ref));
    return kZVExternalErrorNone;
}

// Turns the argument variables into a parameter chain, sends the message and translates the
// resulting status. The return value only tells whether the send took place; a script error in the
// receiver returns no error here and shows up in r_status as kZVExternalSendError.
ZVExternalError ObjectSend(ZVExternalObjectRef ref, uint32_t function, const char *message,
                           ZVExternalVariableRef *arguments, uint32_t count, uint32_t *r_status)
{
    if (ref == nullptr)
        return kZVExternalErrorNoObjectHandle;
    if (message == nullptr)
        return kZVExternalErrorNoMessage;
    // A null array is fine as long as the count is 0, since the loop below then never reads it.
    if (arguments == nullptr && count != 0)
        return kZVExternalErrorNoArguments;
    ZVObject *object = ZVObjectHandleObject(ObjectFromRef(ref));
    if (object == nullptr)
        return kZVExternalErrorObjectDoesNotExist;
    ZVStringRef text = nullptr;
    ZVNameRef name = nullptr;
    if (!StringFromUTF8(message, text) || !ZVNameCreateAndRelease(text, name))
    {
        ZVValueRelease(text);
        return kZVExternalErrorOutOfMemory;
    }
    ZVParameter *first = nullptr, *last = nullptr;
    bool made = true;
    for (uint32_t i = 0; i < count && made; i++)
    {
        ZVParameter *parameter = nullptr;
        ZVExternalVariable *argument = ZVExternalVariableFromRef(arguments[i]);
        made = ZVParameterCreate(parameter);
        if (!made)
            break;
        // A null argument, or one with no value, is sent as empty and not left out, so the
        // arguments after it keep their positions.
        if (argument != nullptr && argument->GetValue() != nullptr)
            ZVParameterSetValueRef(parameter, argument->GetValue());
        else
            ZVParameterSetValueRef(parameter, reinterpret_cast<ZVValueRef>(ZVEmptyString));
        // Appending at the tail keeps the module's argument order, while first stays the head that
        // is sent and later deleted.
        if (last == nullptr)
            first = parameter;
        else
            last->next = parameter;
        last = parameter;
    }
    // Out of memory stands until the send has been made. If a parameter could not be created, the
    // send is skipped and the part of the chain already built is still deleted below.
    ZVExternalError error = kZVExternalErrorOutOfMemory;
    if (made)
    {
        ZVExecStatus status = ZVObjectSendDirect(object, function != 0 ? kZVHandlerKindFunction : kZVHandlerKindMessage,
                                                 name, first);
        // Normal completion and every status not named in the switch count as handled.
        uint32_t answer = kZVExternalSendHandled;
        switch (status)
        {
        case kZVExecStatusNotHandled:
            answer = kZVExternalSendNotHandled;
            break;
        case kZVExecStatusPass:
        case kZVExecStatusPassAll:
            answer = kZVExternalSendPassed;
            break;
        case kZVExecStatusError:
            answer = kZVExternalSendError;
            break;
        case kZVExecStatusExitAllHandlers:
            answer = kZVExternalSendExited;
            break;
        default:
            break;
        }
        if (r_status != nullptr)
            *r_status = answer;
        error = kZVExternalErrorNone;
    }
    ZVParameterDeleteChain(first);
    ZVValueRelease(name);
    return error;
}

// The property word of the language that the name is, if it is one.
bool PropertyWord(ZVStringRef name, uint32_t &r_property)
{
    char *bytes = nullptr;
    // A name that cannot be converted to a C string is treated as no property word, so
    // PropertyAccess goes on with it as a custom property.
    if (!ZVStringConvertToCString(name, bytes))
        return false;
    const ZVKeywordEntry *row = nullptr;
    // Finding the word is not enough: a row of another token class does not name a property.
    // r_property is left untouched unless both tests pass.
    bool found = ZVKeywordTableFind(kZVKeywordTableFactor, bytes, uint32_t(strlen(bytes)), row) &&
                 row->token_class == kZVTokenClassProperty;
    ZVMemoryDeallocate(bytes);
    if (found)
        r_property = uint32_t(row->token_id);
    return found;
}

// Reads or writes one property in a private copy of the context. Names that are property words of
// the language take the built-in route, with the key passed along; all others are custom
// properties, where a key changes what the name means.
ZVExternalError PropertyAccess(ZVExternalObjectRef ref, const char *name, const char *key,
                               ZVExternalVariableRef value_ref, bool write)
{
    if (ref == nullptr)
        return kZVExternalErrorNoObjectHandle;
    if (name == nullptr)
        return kZVExternalErrorNoPropertyName;
    ZVExternalVariable *value = ZVExternalVariableFromRef(value_ref);
    if (value == nullptr)
        return kZVExternalErrorNoPropertyValue;
    ZVObject *object = ZVObjectHandleObject(ObjectFromRef(ref));
    if (object == nullptr)
        return kZVExternalErrorObjectDoesNotExist;
    ZVStringRef name_text = nullptr, key_text = nullptr;
    ZVNameRef property_name = nullptr, key_name = nullptr;
    // The name text is kept after the name is made, because PropertyWord still needs it below; the
    // key text has no later use and is given up when its name is created.
    if (!StringFromUTF8(name, name_text) || !ZVNameCreate(name_text, property_name) ||
        (key != nullptr && (!StringFromUTF8(key, key_text) || !ZVNameCreateAndRelease(key_text, key_name))))
    {
        ZVValueRelease(name_text);
        ZVValueRelease(property_name);
        return kZVExternalErrorOutOfMemory;
    }
    ZVExecContext ctxt;
    ZVExecContextCopy(ctxt, ZVExternalContext());
    // The copy may carry over a status from the running handler. Starting from normal makes the
    // tests after the access judge this access alone.
    ctxt.status = kZVExecStatusNormal;
    ZVExecValue exec = {};
    exec.type = kZVExecValueTagNone;
    uint32_t property = 0;
    bool known = PropertyWord(name_text, property);
    bool done;
    if (write)
    {
        ZVValueRef held = value->GetValue();
        // The record gets its own reference, so freeing it leaves the module's variable still
        // holding its value.
        ZVExecValueSetValue(exec, ZVValueRetain(held != nullptr ? held : reinterpret_cast<ZVValueRef>(ZVEmptyString)));
        if (known)
            done = ZVObjectWriteProperty(object, ctxt, 0, property, key_name, false, exec);
        else
        {
            // With a key, the name is the set and the key the property; without one, the name is
            // the property and the set is the empty name. Name "a" with key "b" means property b
            // of set a, and name "a" alone means property a under the empty set name.
            ZVNameRef set = key_name != nullptr ? property_name : ZVEmptyName;
            ZVNameRef prop = key_name != nullptr ? key_name : property_name;
            done = ZVObjectWriteCustomProperty(object, ctxt, set, prop, exec);
            ZVExecValueFree(exec);
        }
    }
    else if (known)
        done = ZVObjectReadProperty(object, ctxt, 0, property, key_name, false, exec);
    else
    {
        ZVNameRef set = key_name != nullptr ? property_name : ZVEmptyName;
        ZVNameRef prop = key_name != nullptr ? key_name : property_name;
        done = ZVObjectReadCustomProperty(object, ctxt, set, prop, exec);
    }
    ZVExternalError error = kZVExternalErrorNone;
    // Tested first, so that an exit from all handlers is reported as such even when the access
    // also failed.
    if (ctxt.status == kZVExecStatusExitAllHandlers)
        error = kZVExternalErrorExited;
    else if (!done || ZVExecStatusIsError(ctxt.status))
        error = kZVExternalErrorFailed;
    else if (!write)
    {
        ZVValueRef read = nullptr;
        if (!ZVExecValueToValue(ctxt, exec.type, &exec, read))
            error = kZVExternalErrorOutOfMemory;
        else
        {
            // The value took over what the record held.
            exec = ZVExecValue{};
            // With the record emptied, the free further down finds nothing to release; otherwise
            // the value now held by read would be released twice.
            exec.type = kZVExecValueTagNone;
            if (!value->SetValue(read))
                error = kZVExternalErrorOutOfMemory;
            ZVValueRelease(read);
        }
    }
    // A custom write has already freed the record in its own branch, so freeing it here too would
    // release it twice.
    if (!write)
        ZVExecValueFree(exec);
    ZVExecContextDestroy(ctxt);
    ZVValueRelease(name_text);
    ZVValueRelease(property_name);
    ZVValueRelease(key_name);
    return error;
}

ZVExternalError ObjectGetProperty(ZVExternalObjectRef object, uint32_t, const char *name, const char *key,
                                  ZVExternalVariableRef value)
{
    return PropertyAccess(object, name, key, value, false);
}

ZVExternalError ObjectSetProperty(ZVExternalObjectRef object, uint32_t, const char *name, const char *key,
                                  ZVExternalVariableRef value)
{
    return PropertyAccess(object, name, key, value, true);
}

// Checks the reference and nothing more; the options and the rectangle are not read.
ZVExternalError ObjectUpdate(ZVExternalObjectRef ref, uint32_t, const int32_t *)
{
    if (ref == nullptr)
        return kZVExternalErrorNoObjectHandle;
    if (ZVObjectHandleObject(ObjectFromRef(ref)) == nullptr)
        return kZVExternalErrorObjectDoesNotExist;
    // Controls are drawn whole by the display whenever it draws their card.
    return kZVExternalErrorNone;
}

// ---- Waiting, evaluation, execution -----------------------------------------------------------

ZVExternalError Wait(double, uint32_t flags)
{
    // Without a display there is nothing to wait on, so this and BreakWait succeed at once.
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->Wait(60.0, (flags & 1) != 0, true);
    return kZVExternalErrorNone;
}

ZVExternalError BreakWait()
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->Ping();
    return kZVExternalErrorNone;
}

// The errors of a failed evaluation are the module's to handle, through the error code: they
// are taken back out of the lists unless the lists held errors already.
struct ErrorScope
{
    // Both flags are sampled when the object is constructed, so it has to be declared before the
    // script text runs; declared later, it would count the new errors as old ones and keep them.
    // The lists are judged separately: if only the parse list was empty, only that one is cleared.
    bool execution_empty = ZVErrorListIsEmpty(ZVExecutionErrorList);
    bool parse_empty = ZVErrorListIsEmpty(ZVParseErrorList);
    void Forget()
    {
        if (execution_empty)
            ZVErrorListClear(ZVExecutionErrorList);
        if (parse_empty)
            ZVErrorListClear(ZVParseErrorList);
    }
};

ZVExternalError Evaluate(const char *expression, uint32_t, ZVExternalVariableRef *, uint32_t,
                         ZVExternalVariableRef result_ref)
{
    ZVExternalVariable *result = ZVExternalVariableFromRef(result_ref);
    if (result == nullptr)
        return kZVExternalErrorNoVariable;
    if (expression == nullptr)
        return kZVExternalErrorNoValue;
    // An expression is evaluated inside a handler, so unlike the object calls this one cannot do
    // without a running context that has one.
    if (ZVCurrentExecContext == nullptr || ZVCurrentExecContext->handler == nullptr)
        return kZVExternalErrorFailed;
    ZVStringRef text = nullptr;
    if (!StringFromUTF8(expression, text))
        return kZVExternalErrorOutOfMemory;
    ZVExecContext &ctxt = *ZVCurrentExecContext;
    // The evaluation runs in the caller's own context and not in a copy. Its status is therefore
    // set aside and put back below, or a failed expression would leave the calling handler in an
    // error state.
    ZVExecStatus saved = ctxt.status;
    ctxt.status = kZVExecStatusNormal;
    ZVValueRef value = nullptr;
    ErrorScope errors;
    bool evaluated = ZVHandlerEvalExpression(ctxt.handler, ctxt, text, value);
    ZVExternalError error = kZVExternalErrorNone;
    if (!evaluated || ZVExecStatusIsError(ctxt.status))
    {
        errors.Forget();
        error = kZVExternalErrorFailed;
    }
    else if (!result->SetValue(value))
        error = kZVExternalErrorOutOfMemory;
    ctxt.status = saved;
    ZVValueRelease(value);
    ZVValueRelease(text);
    return error;
}

ZVExternalError Execute(const char *statements, uint32_t, ZVExternalVariableRef *, uint32_t)
{
    if (statements == nullptr)
        return kZVExternalErrorNoValue;
    if (ZVCurrentExecContext == nullptr || ZVCurrentExecContext->handler == nullptr)
        return kZVExternalErrorFailed;
    ZVStringRef text = nullptr;
    if (!StringFromUTF8(statements, text))
        return kZVExternalErrorOutOfMemory;
    ZVExecContext &ctxt = *ZVCurrentExecContext;
    ZVExecStatus saved = ctxt.status;
    ctxt.status = kZVExecStatusNormal;
    ErrorScope errors;
    // Runs in the caller's context at its current line and column. Success is judged by the
    // context's status afterwards, which is why it had to be set to normal first.
    ZVHandlerDoScript(ctxt.handler, ctxt, text, ctxt.line, ctxt.column);
    ZVExternalError error = kZVExternalErrorNone;
    if (ZVExecStatusIsError(ctxt.status))
    {
        errors.Forget();
        error = kZVExternalErrorFailed;
    }
    ctxt.status = saved;
    ZVValueRelease(text);
    return error;
}

// The entries are positional and must follow the order of ZVExternalInterfaceTable exactly.
// Swapping two with the same signature, such as ObjectRetain and ObjectRelease, would still
// compile and make modules call the wrong one. The table has static storage, so modules may keep
// the pointer they get in Initialize.
const ZVExternalInterfaceTable kInterface = {
    ZV_EXTERNAL_INTERFACE_VERSION,
    RunOnMainThread,
    ContextQueryLegacy,
    ZVExternalVariableCreate,
    ZVExternalVariableRetain,
    ZVExternalVariableRelease,
    ZVExternalVariableQuery,
    ZVExternalVariableClear,
    ZVExternalVariableExchange,
    ZVExternalVariableStore,
    ZVExternalVariableFetch,
    ZVExternalVariableAppend,
    Unsupported,
    Unsupported,
    ZVExternalVariableCountKeys,
    ZVExternalVariableIterate,
    ZVExternalVariableRemoveKey,
    ZVExternalVariableLookupKey,
    ObjectResolve,
    ObjectExists,
    ObjectRetain,
    ObjectRelease,
    ObjectSend,
    Wait,
    BreakWait,
    ObjectGetProperty,
    ObjectSetProperty,
    InterfaceQuery,
    ObjectUpdate,
    Evaluate,
    Execute,
    ContextQuery,
};

// ---- The external --------------------------------------------------------------------------------

class CurrentExternal : public ZVExternal
{
public:
    // Set by ZVExternalCreateCurrent before it returns the external; Prepare calls it without a
    // check.
    ZVExternalDescribeProc describe = nullptr;
    // Belongs to the module and is not freed here. It is null until Prepare succeeds, and
    // GetHandlerType and Handle read through it unchecked, so Prepare has to come first.
    const ZVExternalDescriptor *descriptor = nullptr;

    // The descriptor carries no count; its handler array ends at an entry of type
    // kZVExternalHandlerEnd. Without that entry the loop would run past the array.
    uint32_t Count()
    {
        uint32_t count = 0;
        if (descriptor != nullptr && descriptor->handlers != nullptr)
            while (descriptor->handlers[count].type != kZVExternalHandlerEnd)
                count++;
        return count;
    }

    const char *GetName() override { return descriptor != nullptr ? descriptor->name : nullptr; }

    // Whatever is not a command is reported as a function. The index must be below Count, as it is
    // not checked.
    uint32_t GetHandlerType(uint32_t index) override
    {
        return descriptor->handlers[index].type == kZVExternalHandlerCommand ? kZVExternalHandlerTypeCommand
                                                                             : kZVExternalHandlerTypeFunction;
    }

    // An entry without a name is skipped but still uses up its index, so a reported index always
    // addresses the same entry in Handle: entries "a", null and "b" are reported with indices 0
    // and 2. False means the callback stopped the walk.
    bool ListHandlers(ZVExternalListHandlersCallback callback, void *context) override
    {
        uint32_t count = Count();
        for (uint32_t i = 0; i < count; i++)
        {
            const char *name = descriptor->handlers[i].name;
            if (name != nullptr && !callback(context, GetHandlerType(i), name, i))
                return false;
        }
        return true;
    }

    ZVExecStatus Handle(ZVObject *object, uint32_t type, uint32_t index, ZVParameter *parameters) override;

    bool Prepare() override
    {
        descriptor = describe();
        return descriptor != nullptr;
    }

    // The entry point is optional: a module without it counts as initialised, and one that has it
    // decides by its return value. This is where the module receives the function table, since
    // describe is called with no arguments.
    bool Initialize() override
    {
        void *address = ZVSystemResolveModuleSymbol(module, ZVStringConstant("ZVExternalInitialize"));
        return address == nullptr || reinterpret_cast<ZVExternalInitializeProc>(address)(&kInterface);
    }

    void Finalize() override
    {
        void *address = ZVSystemResolveModuleSymbol(module, ZVStringConstant("ZVExternalFinalize"));
        if (address != nullptr)
            reinterpret_cast<ZVExternalFinalizeProc>(address)();
    }
};

// Wraps the script's parameters, a result and the caller's "it" as variable handles, runs the
// module's handler on them, then turns its answer into "the result" or an execution error. The
// handles belong to this call and are released before it returns.
ZVExecStatus CurrentExternal::Handle(ZVObject *object, uint32_t type, uint32_t index, ZVParameter *parameters)
{
    const ZVExternalHandlerEntry &entry = descriptor->handlers[index];
    // Translates the module's type into the 1 and 2 of the handler type constants. Other types
    // become 0, which matches neither, so a function entry asked for as a command is not handled.
    uint32_t entry_type = entry.type == kZVExternalHandlerCommand ? 1 : entry.type == kZVExternalHandlerFunction ? 2 : 0;
    if (entry_type != type || entry.handler == nullptr)
        return kZVExecStatusNotHandled;

    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, object, nullptr, nullptr);
    // When no handler is running, the local context takes the caller's place for evaluation and
    // for the error. It is initialised either way, and so destroyed on both ways out below.
    ZVExecContext &caller = ZVCurrentExecContext != nullptr ? *ZVCurrentExecContext : ctxt;

    uint32_t count = 0;
    for (ZVParameter *p = parameters; p != nullptr; p = p->next)
        count++;
    ZVExternalVariableRef *arguments = nullptr;
    // A call without parameters allocates nothing, and the module's handler then gets a null array
    // with a count of 0.
    if (count > 0 && !ZVMemoryNewArray(count, sizeof(ZVExternalVariableRef), reinterpret_cast<void *&>(arguments)))
    {
        ZVExecContextDestroy(ctxt);
        return kZVExecStatusError;
    }
    bool made = true;
    uint32_t i = 0;
    for (ZVParameter *p = parameters; p != nullptr && made; p = p->next, i++)
    {
        ZVExternalVariable *argument = nullptr;
        ZVVariable *variable = ZVParameterGetVariable(p);
        ZVContainer *container = ZVParameterGetContainer(p);
        // A container without keys is just a variable, so it is passed by reference like a plain
        // one. With a key, as in a[1], the key count is 1 and the element is evaluated below, so
        // the module works on its value and not on the script's variable.
        if (variable == nullptr && container != nullptr && container->key_count == 0)
            variable = container->variable;
        if (variable != nullptr)
            argument = ZVExternalVariableCreateReference(variable);
        else
        {
            ZVValueRef value = nullptr;
            // Evaluation uses the caller's context, because the container's keys or the parameter
            // may depend on the calling handler's state.
            made = container != nullptr ? ZVContainerEval(container, caller, value)
                                        : ZVParameterCopyValue(p, caller, value);
            if (made)
                argument = ZVExternalVariableCreateArgument(value);
            ZVValueRelease(value);
        }
        // Either a failed evaluation or a wrapper that could not be made ends the loop, and the
        // module's handler is then not called.
        made = made && argument != nullptr;
        arguments[i] = ZVExternalVariableToRef(argument);
    }

    // Starts without a value, which is how a handler that sets no result is recognised afterwards.
    ZVExternalVariable *result = ZVExternalVariableCreateArgument(nullptr);
    ZVExternalVariable *it = nullptr;
    ZVExpression *it_reference = ZVExecContextGetItReference(caller);
    if (it_reference != nullptr)
    {
        ZVVariable *it_variable = it_reference->getvariable(caller);
        if (it_variable != nullptr)
            it = ZVExternalVariableCreateReference(it_variable);
    }
    ZVExecStatus status = kZVExecStatusError;
    if (made && result != nullptr)
    {
        // The handler may run script through the interface, and that script may call another
        // external. Putting the previous value back keeps the outer call's "it" in place once the
        // inner call has released its own.
        ZVExternalVariable *saved_it = s_it;
        s_it = it;
        bool succeeded = entry.handler(arguments, count, ZVExternalVariableToRef(result));
        s_it = saved_it;
        ZVValueRef value = result->GetValue();
        if (succeeded)
        {
            // Setting empty when there is no value keeps the result of an earlier command from
            // showing through.
            if (value != nullptr)
                ZVResultSetValue(value);
            else
                ZVResultSetCString("");
            status = kZVExecStatusNormal;
        }
        else
        {
            // On failure, what the module left in its result variable becomes the text of the
            // error. If it cannot be converted, the empty string is used, retained so that the
            // release below stays balanced.
            ZVStringRef text = nullptr;
            if (ZVExternalValueToString(value, 0, text) != kZVExternalErrorNone)
                text = ZVValueRetain(ZVEmptyString);
            ZVExecContextLegacyThrow(caller, kZVExecErrorExternal, text);
            ZVValueRelease(text);
            status = kZVExecStatusError;
        }
    }
    // Released only now, because value was taken from result without a reference of its own and
    // was still in use above.
    ZVExternalVariableReleaseHandle(it);
    ZVExternalVariableReleaseHandle(result);
    for (uint32_t j = 0; j < count; j++)
        ZVExternalVariableReleaseHandle(ZVExternalVariableFromRef(arguments[j]));
    ZVMemoryDeleteArray(arguments);
    ZVExecContextDestroy(ctxt);
    return status;
}
} // namespace

// The presence of the ZVExternalDescribe symbol decides whether a module is of this kind. Null can
// also mean that memory ran out. The module field is left null here, and Initialize and Finalize
// resolve their symbols through it, so it has to be set before either is called.
ZVExternal *ZVExternalCreateCurrent(ZVSystemModuleRef module)
{
    void *address = ZVSystemResolveModuleSymbol(module, ZVStringConstant("ZVExternalDescribe"));
    if (address == nullptr)
        return nullptr;
    CurrentExternal *external = new (std::nothrow) CurrentExternal();
    if (external != nullptr)
        external->describe = reinterpret_cast<ZVExternalDescribeProc>(address);
    return external;
}
