// The legacy external interface: the module hands over a table of handler entries and receives
// a table of callbacks that work on C strings, native 8-bit text or UTF-8. Strings the engine
// returns to the module are allocated with malloc and freed by the module with the engine's free
// function; strings made by the two conversion callbacks belong to the handler call and are
// freed when it returns. The security callbacks answer what the secure mode really allows, and a
// message a callback sends keeps the engine's recursion check.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "display/display.h"
#include "externals/external.h"
#include "externals/zovalin_external.h"
#include "foundation/foundation.h"
#include "system/secure_mode.h"
#include "system/settings.h"
#include "system/system.h"
#include "objects/dispatcher.h"
#include "objects/object.h"
#include "objects/object_script.h"
#include "objects/property_table.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/number_format.h"
#include "script/handler.h"
#include "script/keyword_tables.h"
#include "script/parameter.h"
#include "script/support.h"
#include "script/variable.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"

namespace
{
// Strings of the conversion callbacks for the handler call that runs now.
std::vector<char *> *s_conversions = nullptr;

void EngineFree(void *block) { free(block); }

char *ModuleString(const char *bytes, uint32_t length)
{
    char *copy = static_cast<char *>(malloc(size_t(length) + 1));
    if (copy == nullptr)
        return nullptr;
    memcpy(copy, bytes, length);
    copy[length] = '\0';
    return copy;
}

bool MakeString(const char *text, bool utf8, ZVStringRef &r_string)
{
    if (text == nullptr)
        text = "";
    if (utf8)
        return ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text), uint32_t(strlen(text)),
                                       kZVStringEncodingUTF8, false, r_string);
    return ZVStringCreateWithCString(text, r_string);
}

bool MakeName(const char *text, bool utf8, ZVNameRef &r_name)
{
    ZVStringRef string = nullptr;
    return MakeString(text, utf8, string) && ZVNameCreateAndRelease(string, r_name);
}

// The string's bytes in the form asked for, in a buffer of malloc.
char *ExportString(ZVStringRef string, bool utf8, uint32_t *r_length = nullptr)
{
    char *bytes = nullptr;
    uint32_t length = 0;
    bool made;
    if (utf8)
        made = ZVStringConvertToUTF8(string, bytes, length);
    else
    {
        char_t *native = nullptr;
        made = ZVStringConvertToNativeBuffer(string, native, length);
        bytes = reinterpret_cast<char *>(native);
    }
    if (!made)
        return nullptr;
    char *copy = ModuleString(bytes, length);
    ZVMemoryDeallocate(bytes);
    if (r_length != nullptr)
        *r_length = length;
    return copy;
}

char *ExportValue(ZVValueRef value, bool utf8, uint32_t *r_length = nullptr)
{
    ZVStringRef text = nullptr;
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    bool made = value == nullptr ? (text = ZVValueRetain(ZVEmptyString)) != nullptr
                                 : ZVExecContextConvertToString(ctxt, value, text);
    ZVExecContextDestroy(ctxt);
    char *result = made ? ExportString(text, utf8, r_length) : nullptr;
    ZVValueRelease(text);
    return result;
}

void SetCode(int32_t *r_code, int32_t code)
{
    if (r_code != nullptr)
        *r_code = code;
}

// ---- Messages, evaluation and globals ------------------------------------------------------------

char *SendCardMessage(const char *message, bool utf8, int32_t *r_code)
{
    ZVStack *stack = ZVDefaultStack;
    ZVStringRef text = nullptr;
    if (stack == nullptr || stack->curcard == nullptr || !MakeString(message, utf8, text))
    {
        SetCode(r_code, kZVLegacyFailure);
        return nullptr;
    }
    // The message runs as statements on the current card; the recursion check stays on, so a
    // module that sends itself messages without end stops at the limit like a script would.
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, stack->curcard, nullptr, nullptr);
    bool ran = ZVObjectRunMessage(stack->curcard, text);
    ZVExecContextDestroy(ctxt);
    ZVValueRelease(text);
    SetCode(r_code, ran ? kZVLegacySuccess : kZVLegacyFailure);
    return nullptr;
}

char *Send(const char *a, const char *, const char *, int32_t *r_code) { return SendCardMessage(a, false, r_code); }
char *SendUTF8(const char *a, const char *, const char *, int32_t *r_code) { return SendCardMessage(a, true, r_code); }

char *EvalIn(const char *expression, bool utf8, int32_t *r_code)
{
    ZVExecContext *caller = ZVCurrentExecContext;
    ZVStringRef text = nullptr;
    if (caller == nullptr || caller->handler == nullptr || !MakeString(expression, utf8, text))
    {
        SetCode(r_code, kZVLegacyFailure);
        return nullptr;
    }
    ZVExecStatus saved = caller->status;
    caller->status = kZVExecStatusNormal;
    ZVValueRef value = nullptr;
    bool lists_empty = ZVErrorListIsEmpty(ZVExecutionErrorList) && ZVErrorListIsEmpty(ZVParseErrorList);
    bool evaluated = ZVHandlerEvalExpression(caller->handler, *caller, text, value);
    bool failed = !evaluated || ZVExecStatusIsError(caller->status) ||
                  caller->status == kZVExecStatusExitAllHandlers;
    // The module learns of the failure from the code; the script does not catch it later.
    if (failed && lists_empty)
    {
        ZVErrorListClear(ZVExecutionErrorList);
        ZVErrorListClear(ZVParseErrorList);
    }
    caller->status = saved;
    ZVValueRelease(text);
    char *answer = failed ? nullptr : ExportValue(value, utf8);
    ZVValueRelease(value);
    SetCode(r_code, answer != nullptr ? kZVLegacySuccess : kZVLegacyFailure);
    return answer;
}

char *Eval(const char *a, const char *, const char *, int32_t *r_code) { return EvalIn(a, false, r_code); }
char *EvalUTF8(const char *a, const char *, const char *, int32_t *r_code) { return EvalIn(a, true, r_code); }

char *GetGlobal(const char *name, bool utf8, int32_t *r_code)
{
    ZVNameRef key = nullptr;
    ZVVariable *variable = MakeName(name, utf8, key) ? ZVVariableLookupGlobal(key) : nullptr;
    ZVValueRelease(key);
    char *answer = variable != nullptr ? ExportValue(ZVVariableGetValue(variable), utf8) : nullptr;
    SetCode(r_code, answer != nullptr ? kZVLegacySuccess : kZVLegacyFailure);
    return answer;
}

char *GetGlobalNative(const char *a, const char *, const char *, int32_t *r_code) { return GetGlobal(a, false, r_code); }
char *GetGlobalUTF8(const char *a, const char *, const char *, int32_t *r_code) { return GetGlobal(a, true, r_code); }

char *SetGlobal(const char *name, const char *value, bool utf8, int32_t *r_code)
{
    ZVNameRef key = nullptr;
    ZVStringRef text = nullptr;
    ZVVariable *variable = nullptr;
    bool set = MakeName(name, utf8, key) && MakeString(value, utf8, text) && ZVVariableEnsureGlobal(key, variable) &&
               ZVVariableSetValue(variable, text);
    ZVValueRelease(key);
    ZVValueRelease(text);
    SetCode(r_code, set ? kZVLegacySuccess : kZVLegacyFailure);
    return nullptr;
}

char *SetGlobalNative(const char *a, const char *b, const char *, int32_t *r_code) { return SetGlobal(a, b, false, r_code); }
char *SetGlobalUTF8(const char *a, const char *b, const char *, int32_t *r_code) { return SetGlobal(a, b, true, r_code); }

// ---- Fields and images of the current card ---------------------------------------------------------

enum Lookup { kByName, kByNumber, kById };

ZVObject *FindOnCard(const char *which, const char *background, Lookup lookup, ZVObjectType type, bool utf8)
{
    ZVStack *stack = ZVDefaultStack;
    if (stack == nullptr || stack->curcard == nullptr || which == nullptr)
        return nullptr;
    ZVObjectType part = background != nullptr && strcmp(background, "true") == 0 ? kZVObjectTypeBackground
                                                                                  : kZVObjectTypeCard;
    if (lookup == kById)
        part = 0;
    ZVStringRef text = nullptr;
    if (!MakeString(which, utf8, text))
        return nullptr;
    ZVObject *object = nullptr;
    int32_t number = 0;
    if (lookup == kByName)
        object = ZVCardFindObjectByName(stack->curcard, type, text, part);
    else if (ZVStringToInteger(text, number) && number > 0)
        object = lookup == kByNumber ? ZVCardFindObjectByNumber(stack->curcard, type, uint32_t(number), part)
                                     : ZVCardFindObjectById(stack->curcard, type, uint32_t(number), part);
    ZVValueRelease(text);
    return object;
}

bool TextProperty(uint32_t &r_property)
{
    const ZVKeywordEntry *row = nullptr;
    if (!ZVKeywordTableFind(kZVKeywordTableFactor, "text", 4, row) || row->token_class != kZVTokenClassProperty)
        return false;
    r_property = uint32_t(row->token_id);
    return true;
}

char *FieldText(const char *which, const char *background, Lookup lookup, bool utf8, int32_t *r_code)
{
    ZVObject *field = FindOnCard(which, background, lookup, kZVObjectTypeField, utf8);
    uint32_t property = 0;
    char *answer = nullptr;
    if (field != nullptr && TextProperty(property))
    {
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, field, nullptr, nullptr);
        ZVStringRef text = nullptr;
        if (ZVObjectGetPropertyAs(field, ctxt, property, text))
            answer = ExportString(text, utf8);
        ZVValueRelease(text);
        ZVExecContextDestroy(ctxt);
    }
    SetCode(r_code, answer != nullptr ? kZVLegacySuccess : kZVLegacyFailure);
    return answer;
}

char *SetFieldText(const char *value, const char *which, const char *background, Lookup lookup, bool utf8,
                   int32_t *r_code)
{
    ZVObject *field = FindOnCard(which, background, lookup, kZVObjectTypeField, utf8);
    uint32_t property = 0;
    bool set = false;
    ZVStringRef text = nullptr;
    // The value is UTF-8 in both families.
    if (field != nullptr && TextProperty(property) && MakeString(value, true, text))
    {
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, field, nullptr, nullptr);
        set = ZVObjectSetPropertyString(field, ctxt, property, text) && !ZVExecContextHasError(ctxt);
        ZVExecContextDestroy(ctxt);
    }
    ZVValueRelease(text);
    SetCode(r_code, set ? kZVLegacySuccess : kZVLegacyFailure);
    return nullptr;
}

// Field callbacks: (name or number or id, "true" for a background field); setters take the
// value first.
#define ZV_FIELD_GET(fn, lookup, utf8)                                                                \
    char *fn(const char *a, const char *b, const char *, int32_t *r_code)                             \
    {                                                                                                 \
        return FieldText(a, b, lookup, utf8, r_code);                                                 \
    }
#define ZV_FIELD_SET(fn, lookup, utf8)                                                                \
    char *fn(const char *a, const char *b, const char *c, int32_t *r_code)                            \
    {                                                                                                 \
        return SetFieldText(a, b, c, lookup, utf8, r_code);                                           \
    }
ZV_FIELD_GET(GetFieldByName, kByName, false)
ZV_FIELD_GET(GetFieldByNumber, kByNumber, false)
ZV_FIELD_GET(GetFieldById, kById, false)
ZV_FIELD_SET(SetFieldByName, kByName, false)
ZV_FIELD_SET(SetFieldByNumber, kByNumber, false)
ZV_FIELD_SET(SetFieldById, kById, false)
ZV_FIELD_GET(GetFieldByNameUTF8, kByName, true)
ZV_FIELD_GET(GetFieldByNumberUTF8, kByNumber, true)
ZV_FIELD_GET(GetFieldByIdUTF8, kById, true)
ZV_FIELD_SET(SetFieldByNameUTF8, kByName, true)
ZV_FIELD_SET(SetFieldByNumberUTF8, kByNumber, true)
ZV_FIELD_SET(SetFieldByIdUTF8, kById, true)
#undef ZV_FIELD_GET
#undef ZV_FIELD_SET

char *ShowImage(const char *which, Lookup lookup, bool utf8, int32_t *r_code)
{
    // Images are drawn again with their card whenever the display draws it.
    ZVObject *image = FindOnCard(which, nullptr, lookup, kZVObjectTypeImage, utf8);
    if (image == nullptr && lookup == kById)
        image = FindOnCard(which, "true", kById, kZVObjectTypeImage, utf8);
    SetCode(r_code, image != nullptr ? kZVLegacySuccess : kZVLegacyFailure);
    return nullptr;
}

char *ShowImageByName(const char *a, const char *, const char *, int32_t *c) { return ShowImage(a, kByName, false, c); }
char *ShowImageByNumber(const char *a, const char *, const char *, int32_t *c) { return ShowImage(a, kByNumber, false, c); }
char *ShowImageById(const char *a, const char *, const char *, int32_t *c) { return ShowImage(a, kById, false, c); }
char *ShowImageByNameUTF8(const char *a, const char *, const char *, int32_t *c) { return ShowImage(a, kByName, true, c); }
char *ShowImageByNumberUTF8(const char *a, const char *, const char *, int32_t *c) { return ShowImage(a, kByNumber, true, c); }
char *ShowImageByIdUTF8(const char *a, const char *, const char *, int32_t *c) { return ShowImage(a, kById, true, c); }

// ---- Variables of the calling handler ------------------------------------------------------------

// The calling handler's local, parameter or declared global of that name.
ZVVariable *FindVariable(const char *name, bool utf8)
{
    ZVExecContext *caller = ZVCurrentExecContext;
    ZVNameRef key = nullptr;
    if (caller == nullptr || caller->handler == nullptr || !MakeName(name, utf8, key))
        return nullptr;
    ZVVariableReference *reference = nullptr;
    ZVVariable *variable = nullptr;
    if (ZVExecContextFindVariable(*caller, key, reference) == kZVParseStatusNormal && reference != nullptr)
        variable = ZVVariableReferenceResolve(reference, *caller);
    delete reinterpret_cast<ZVExpression *>(reference);
    ZVValueRelease(key);
    return variable;
}

char *GetVariable(const char *name, bool utf8, int32_t *r_code)
{
    ZVVariable *variable = FindVariable(name, utf8);
    if (variable == nullptr)
    {
        SetCode(r_code, kZVLegacyFailure);
        return nullptr;
    }
    char *answer = ExportValue(ZVVariableIsArray(variable) ? nullptr : ZVVariableGetValue(variable), utf8);
    SetCode(r_code, answer != nullptr ? kZVLegacySuccess : kZVLegacyOther);
    return answer;
}

char *GetVariableNative(const char *a, const char *, const char *, int32_t *c) { return GetVariable(a, false, c); }
char *GetVariableUTF8(const char *a, const char *, const char *, int32_t *c) { return GetVariable(a, true, c); }

char *SetVariable(const char *name, const char *value, bool utf8, int32_t *r_code)
{
    ZVVariable *variable = FindVariable(name, utf8);
    ZVStringRef text = nullptr;
    bool set = variable != nullptr && MakeString(value, utf8, text) && ZVVariableSetValue(variable, text);
    ZVValueRelease(text);
    SetCode(r_code, variable == nullptr ? kZVLegacyFailure : set ? kZVLegacySuccess : kZVLegacyOther);
    return nullptr;
}

char *SetVariableNative(const char *a, const char *b, const char *, int32_t *c) { return SetVariable(a, b, false, c); }
char *SetVariableUTF8(const char *a, const char *b, const char *, int32_t *c) { return SetVariable(a, b, true, c); }

// How the value of a {pointer, length} crosses: native bytes, UTF-8 text or raw bytes.
enum ValueForm { kNative, kUTF8Text, kBytes };

bool ValueToBytes(ZVValueRef value, ValueForm form, ZVLegacyValue &r_value)
{
    r_value = {nullptr, 0};
    if (value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeData && form != kUTF8Text)
    {
        ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
        r_value.buffer = ModuleString(reinterpret_cast<const char *>(ZVDataGetBytePointer(data)), ZVDataGetByteCount(data));
        r_value.length = ZVDataGetByteCount(data);
        return r_value.buffer != nullptr;
    }
    r_value.buffer = ExportValue(value, form == kUTF8Text, &r_value.length);
    return r_value.buffer != nullptr;
}

bool BytesToValue(const ZVLegacyValue &bytes, ValueForm form, ZVValueRef &r_value)
{
    const char *buffer = bytes.buffer != nullptr ? bytes.buffer : "";
    uint32_t length = bytes.buffer != nullptr ? bytes.length : 0;
    if (form == kUTF8Text)
    {
        ZVStringRef string = nullptr;
        if (!ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(buffer), length, kZVStringEncodingUTF8, false,
                                     string))
            return false;
        r_value = reinterpret_cast<ZVValueRef>(string);
        return true;
    }
    ZVStringRef string = nullptr;
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(buffer), length, string))
        return false;
    r_value = reinterpret_cast<ZVValueRef>(string);
    return true;
}

char *GetVariableEx(const char *name, const char *key, void *r_value, bool utf8, ValueForm form, int32_t *r_code)
{
    ZVVariable *variable = FindVariable(name, utf8);
    ZVLegacyValue *out = static_cast<ZVLegacyValue *>(r_value);
    if (variable == nullptr || out == nullptr)
    {
        SetCode(r_code, kZVLegacyFailure);
        return nullptr;
    }
    ZVValueRef value = ZVVariableGetValue(variable);
    ZVValueRef element = nullptr;
    if (key != nullptr && *key != '\0')
    {
        ZVNameRef key_name = nullptr;
        bool found = ZVVariableIsArray(variable) && MakeName(key, utf8, key_name) &&
                     ZVArrayFetchElement(reinterpret_cast<ZVArrayRef>(value), false, key_name, element);
        ZVValueRelease(key_name);
        if (!found)
        {
            SetCode(r_code, kZVLegacyFailure);
            return nullptr;
        }
        value = element;
    }
    else if (ZVVariableIsArray(variable))
        value = nullptr;
    SetCode(r_code, ValueToBytes(value, form, *out) ? kZVLegacySuccess : kZVLegacyOther);
    return nullptr;
}

char *SetVariableEx(const char *name, const char *key, const void *value, bool utf8, ValueForm form, int32_t *r_code)
{
    ZVVariable *variable = FindVariable(name, utf8);
    const ZVLegacyValue *in = static_cast<const ZVLegacyValue *>(value);
    if (variable == nullptr || in == nullptr)
    {
        SetCode(r_code, kZVLegacyFailure);
        return nullptr;
    }
    ZVValueRef made = nullptr;
    bool set = BytesToValue(*in, form, made);
    if (set && key != nullptr && *key != '\0')
    {
        ZVNameRef key_name = nullptr;
        ZVArrayRef array = nullptr;
        set = MakeName(key, utf8, key_name) &&
              (ZVVariableIsArray(variable)
                   ? ZVArrayMutableCopy(reinterpret_cast<ZVArrayRef>(ZVVariableGetValue(variable)), array)
                   : ZVArrayCreateMutable(array)) &&
              ZVArrayStoreElement(array, false, key_name, made) && ZVVariableSetValue(variable, array);
        ZVValueRelease(array);
        ZVValueRelease(key_name);
    }
    else if (set)
        set = ZVVariableSetValue(variable, made);
    ZVValueRelease(made);
    SetCode(r_code, set ? kZVLegacySuccess : kZVLegacyOther);
    return nullptr;
}

char *GetVarEx(const char *a, const char *b, const char *c, int32_t *r)
{
    return GetVariableEx(a, b, const_cast<char *>(c), false, kNative, r);
}
char *SetVarEx(const char *a, const char *b, const char *c, int32_t *r) { return SetVariableEx(a, b, c, false, kNative, r); }
char *GetVarExUTF8Text(const char *a, const char *b, const char *c, int32_t *r)
{
    return GetVariableEx(a, b, const_cast<char *>(c), true, kUTF8Text, r);
}
char *GetVarExUTF8Bytes(const char *a, const char *b, const char *c, int32_t *r)
{
    return GetVariableEx(a, b, const_cast<char *>(c), true, kBytes, r);
}
char *SetVarExUTF8Text(const char *a, const char *b, const char *c, int32_t *r)
{
    return SetVariableEx(a, b, c, true, kUTF8Text, r);
}
char *SetVarExUTF8Bytes(const char *a, const char *b, const char *c, int32_t *r)
{
    return SetVariableEx(a, b, c, true, kBytes, r);
}

struct ArrayFill
{
    ZVLegacyArray *record;
    uint32_t filled;
    bool utf8;
    ValueForm form;
    bool failed;
};

bool FillElement(void *context, ZVArrayRef, ZVNameRef key, ZVValueRef value)
{
    ArrayFill &fill = *static_cast<ArrayFill *>(context);
    if (fill.filled >= fill.record->count)
        return false;
    if (fill.record->keys != nullptr)
        fill.record->keys[fill.filled] = ExportString(ZVNameGetString(key), fill.utf8);
    if (fill.record->values != nullptr && !ValueToBytes(value, fill.form, fill.record->values[fill.filled]))
        fill.failed = true;
    fill.filled += 1;
    return !fill.failed;
}

char *GetArray(const char *name, void *record_pointer, bool utf8, ValueForm form, int32_t *r_code)
{
    ZVVariable *variable = FindVariable(name, utf8);
    ZVLegacyArray *record = static_cast<ZVLegacyArray *>(record_pointer);
    if (variable == nullptr || record == nullptr)
    {
        SetCode(r_code, kZVLegacyFailure);
        return nullptr;
    }
    ZVArrayRef array = ZVVariableIsArray(variable) ? reinterpret_cast<ZVArrayRef>(ZVVariableGetValue(variable)) : nullptr;
    if (record->count == 0)
    {
        record->count = array != nullptr ? ZVArrayGetCount(array) : 0;
        SetCode(r_code, kZVLegacySuccess);
        return nullptr;
    }
    ArrayFill fill = {record, 0, utf8, form, false};
    if (array != nullptr)
        ZVArrayApply(array, FillElement, &fill);
    record->count = fill.filled;
    SetCode(r_code, fill.failed ? kZVLegacyOther : kZVLegacySuccess);
    return nullptr;
}

char *SetArray(const char *name, const void *record_pointer, bool utf8, ValueForm form, int32_t *r_code)
{
    ZVVariable *variable = FindVariable(name, utf8);
    const ZVLegacyArray *record = static_cast<const ZVLegacyArray *>(record_pointer);
    if (variable == nullptr || record == nullptr || (record->count > 0 && record->values == nullptr))
    {
        SetCode(r_code, kZVLegacyFailure);
        return nullptr;
    }
    ZVArrayRef array = nullptr;
    bool set = ZVArrayCreateMutable(array);
    for (uint32_t i = 0; set && i < record->count; i++)
    {
        ZVValueRef value = nullptr;
        ZVNameRef key = nullptr;
        char index[16];
        snprintf(index, sizeof index, "%u", i + 1);
        set = BytesToValue(record->values[i], form, value) &&
              MakeName(record->keys != nullptr ? record->keys[i] : index, record->keys != nullptr && utf8, key) &&
              ZVArrayStoreElement(array, false, key, value);
        ZVValueRelease(value);
        ZVValueRelease(key);
    }
    set = set && ZVVariableSetValue(variable, array);
    ZVValueRelease(array);
    SetCode(r_code, set ? kZVLegacySuccess : kZVLegacyOther);
    return nullptr;
}

char *GetArrayNative(const char *a, const char *, const char *c, int32_t *r)
{
    return GetArray(a, const_cast<char *>(c), false, kNative, r);
}
char *SetArrayNative(const char *a, const char *, const char *c, int32_t *r) { return SetArray(a, c, false, kNative, r); }
char *GetArrayUTF8Text(const char *a, const char *, const char *c, int32_t *r)
{
    return GetArray(a, const_cast<char *>(c), true, kUTF8Text, r);
}
char *GetArrayUTF8Bytes(const char *a, const char *, const char *c, int32_t *r)
{
    return GetArray(a, const_cast<char *>(c), true, kBytes, r);
}
char *SetArrayUTF8Text(const char *a, const char *, const char *c, int32_t *r) { return SetArray(a, c, true, kUTF8Text, r); }
char *SetArrayUTF8Bytes(const char *a, const char *, const char *c, int32_t *r) { return SetArray(a, c, true, kBytes, r); }

// ---- Idle, waiting and coordinates ----------------------------------------------------------------

struct IdleEntry
{
    void (*function)(void *);
    void *context;
    ZVIdleCallbackNode *node;
};
std::vector<IdleEntry> *s_idle = nullptr;

// The function in the first argument runs on each "idle" of the default stack, which from now on
// receives them.
char *RequestIdle(const char *function, const char *, const char *, int32_t *)
{
    ZVStackSetIdleCallback(ZVDefaultStack, reinterpret_cast<ZVStackIdleCallback>(const_cast<char *>(function)));
    return nullptr;
}

// The engine's idle rate, in milliseconds; a text that is not a positive number changes nothing.
char *SetIdleRate(const char *rate, const char *, const char *, int32_t *)
{
    ZVStringRef text = nullptr;
    int32_t value = 0;
    if (rate != nullptr && ZVStringCreateWithCString(rate, text) && ZVStringToInteger(text, value) && value > 0)
        ZVIdleRate = uint32_t(value);
    ZVValueRelease(text);
    return nullptr;
}

// The function and its context travel as the first two arguments.
char *AddIdle(const char *function, const char *context, const char *, int32_t *r_code)
{
    void (*callback)(void *) = reinterpret_cast<void (*)(void *)>(const_cast<char *>(function));
    ZVIdleCallbackNode *node = nullptr;
    if (callback == nullptr || (s_idle == nullptr && (s_idle = new (std::nothrow) std::vector<IdleEntry>()) == nullptr) ||
        !ZVDisplayAddIdleCallback(callback, const_cast<char *>(context), node))
    {
        SetCode(r_code, kZVLegacyFailure);
        return nullptr;
    }
    s_idle->push_back({callback, const_cast<char *>(context), node});
    SetCode(r_code, kZVLegacySuccess);
    return nullptr;
}

char *RemoveIdle(const char *function, const char *context, const char *, int32_t *r_code)
{
    void (*callback)(void *) = reinterpret_cast<void (*)(void *)>(const_cast<char *>(function));
    for (size_t i = 0; s_idle != nullptr && i < s_idle->size(); i++)
        if ((*s_idle)[i].function == callback && (*s_idle)[i].context == context)
        {
            ZVDisplayRemoveIdleCallback((*s_idle)[i].node);
            s_idle->erase(s_idle->begin() + long(i));
            SetCode(r_code, kZVLegacySuccess);
            return nullptr;
        }
    SetCode(r_code, kZVLegacyFailure);
    return nullptr;
}

char *WaitForEvent(const char *, const char *, const char *, int32_t *r_code)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->Wait(60.0, true, true);
    SetCode(r_code, kZVLegacySuccess);
    return nullptr;
}

// A rectangle "left,top,right,bottom" of the stack with the id in the second argument, moved
// between card and window coordinates by the stack's scroll.
char *ConvertRect(const char *rect, const char *stack_id, bool to_window, int32_t *r_code)
{
    ZVStringRef id_text = nullptr;
    int32_t id = 0;
    ZVStack *stack = nullptr;
    if (stack_id != nullptr && ZVStringCreateWithCString(stack_id, id_text) && ZVStringToInteger(id_text, id))
        stack = ZVDispatchFindStackWithId(uint32_t(id));
    ZVValueRelease(id_text);
    int left, top, right, bottom;
    if (stack == nullptr || rect == nullptr || sscanf(rect, "%d,%d,%d,%d", &left, &top, &right, &bottom) != 4)
    {
        SetCode(r_code, kZVLegacyFailure);
        return nullptr;
    }
    int dy = to_window ? -stack->vscroll : stack->vscroll;
    char text[64];
    snprintf(text, sizeof text, "%d,%d,%d,%d", left, top + dy, right, bottom + dy);
    SetCode(r_code, kZVLegacySuccess);
    return ModuleString(text, uint32_t(strlen(text)));
}

char *StackToWindow(const char *a, const char *b, const char *, int32_t *r) { return ConvertRect(a, b, true, r); }
char *WindowToStack(const char *a, const char *b, const char *, int32_t *r) { return ConvertRect(a, b, false, r); }

// ---- Modules and conversions ---------------------------------------------------------------------

// The module handle is written through the second argument, a pointer to a pointer.
char *LoadModule(const char *path, const char *r_handle, const char *, int32_t *r_code)
{
    ZVStringRef text = nullptr;
    ZVSystemModuleRef module = nullptr;
    if (path != nullptr && r_handle != nullptr && ZVSecureModeCanLoadExternal() && ZVStringCreateWithCString(path, text))
        module = ZVEngineLoadModule(ZVDefaultStack, text);
    ZVValueRelease(text);
    if (module == nullptr)
    {
        SetCode(r_code, kZVLegacyFailure);
        return nullptr;
    }
    *reinterpret_cast<void **>(const_cast<char *>(r_handle)) = module;
    SetCode(r_code, kZVLegacySuccess);
    return nullptr;
}

char *UnloadModule(const char *handle, const char *, const char *, int32_t *r_code)
{
    ZVSystemUnloadModule(reinterpret_cast<ZVSystemModuleRef>(const_cast<char *>(handle)));
    SetCode(r_code, kZVLegacySuccess);
    return nullptr;
}

char *ResolveSymbol(const char *handle, const char *symbol, const char *, int32_t *r_code)
{
    ZVStringRef name = nullptr;
    void *address = nullptr;
    if (handle != nullptr && symbol != nullptr && ZVStringCreateWithCString(symbol, name))
        address = ZVSystemResolveModuleSymbol(reinterpret_cast<ZVSystemModuleRef>(const_cast<char *>(handle)), name);
    ZVValueRelease(name);
    SetCode(r_code, address != nullptr ? kZVLegacySuccess : kZVLegacyFailure);
    return static_cast<char *>(address);
}

char *Convert(const char *text, bool to_utf8, int32_t *r_code)
{
    ZVStringRef string = nullptr;
    char *answer = nullptr;
    if (text != nullptr && s_conversions != nullptr && MakeString(text, !to_utf8, string))
        answer = ExportString(string, to_utf8);
    ZVValueRelease(string);
    if (answer != nullptr)
        s_conversions->push_back(answer);
    SetCode(r_code, answer != nullptr ? kZVLegacySuccess : kZVLegacyFailure);
    return answer;
}

char *NativeToUTF8(const char *a, const char *, const char *, int32_t *r) { return Convert(a, true, r); }
char *UTF8ToNative(const char *a, const char *, const char *, int32_t *r) { return Convert(a, false, r); }

// ---- Security -------------------------------------------------------------------------------------

bool CanAccessFiles(const char *) { return ZVSecureModeCanAccessDisk(); }
bool CanAccessHost(const char *) { return ZVSecureModeCanAccessNetwork(); }
// The library and process checks answer the secure mode too, where the interface would say yes
// to everything.
bool CanAccessLibrary(const char *) { return ZVSecureModeCanLoadExternal(); }

const ZVLegacyCallbackTable kCallbacks = {
    {
        RequestIdle, nullptr, SetIdleRate, Send, Send, Eval, GetGlobalNative, SetGlobalNative,
        GetFieldByName, GetFieldByNumber, GetFieldById, SetFieldByName, SetFieldByNumber, SetFieldById,
        ShowImageByName, ShowImageByNumber, ShowImageById, GetVariableNative, SetVariableNative, GetVarEx, SetVarEx,
        GetArrayNative, SetArrayNative, AddIdle, RemoveIdle, WaitForEvent, StackToWindow, WindowToStack,
        SendUTF8, EvalUTF8, GetGlobalUTF8, SetGlobalUTF8, GetFieldByNameUTF8, GetFieldByNumberUTF8,
        GetFieldByIdUTF8, SetFieldByNameUTF8, SetFieldByNumberUTF8, SetFieldByIdUTF8, ShowImageByNameUTF8,
        ShowImageByNumberUTF8, ShowImageByIdUTF8, GetVariableUTF8, SetVariableUTF8, GetVarExUTF8Text,
        GetVarExUTF8Bytes, SetVarExUTF8Text, SetVarExUTF8Bytes, GetArrayUTF8Text, GetArrayUTF8Bytes,
        SetArrayUTF8Text, SetArrayUTF8Bytes, LoadModule, UnloadModule, ResolveSymbol, NativeToUTF8, UTF8ToNative,
        nullptr,
    },
    {CanAccessFiles, CanAccessHost, CanAccessLibrary, CanAccessFiles, CanAccessHost, CanAccessLibrary},
};

// ---- The external --------------------------------------------------------------------------------

class LegacyExternal : public ZVExternal
{
public:
    ZVLegacyGetXtableProc get_table = nullptr;
    const char *name = nullptr;
    const ZVLegacyHandlerEntry *entries = nullptr;
    ZVLegacyFreeProc module_free = nullptr;
    ZVLegacyShutdownProc shutdown = nullptr;

    void *Symbol(const char *symbol) { return ZVSystemResolveModuleSymbol(module, ZVStringConstant(symbol)); }

    static char Letter(const ZVLegacyHandlerEntry &entry) { return entry.type != nullptr ? entry.type[0] : '\0'; }
    static bool IsUTF8(const ZVLegacyHandlerEntry &entry) { return Letter(entry) >= 'a' && Letter(entry) <= 'z'; }

    uint32_t Count()
    {
        uint32_t count = 0;
        if (entries != nullptr)
            while (entries[count].name != nullptr && entries[count].name[0] != '\0')
                count++;
        return count;
    }

    const char *GetName() override { return name; }

    uint32_t GetHandlerType(uint32_t index) override
    {
        char letter = Letter(entries[index]);
        return letter == 'C' || letter == 'c' ? kZVExternalHandlerTypeCommand : kZVExternalHandlerTypeFunction;
    }

    bool ListHandlers(ZVExternalListHandlersCallback callback, void *context) override
    {
        uint32_t count = Count();
        for (uint32_t i = 0; i < count; i++)
        {
            // A native entry gives way to a UTF-8 entry of the same name.
            if (!IsUTF8(entries[i]))
            {
                bool shadowed = false;
                for (uint32_t j = 0; j < count && !shadowed; j++)
                    shadowed = j != i && IsUTF8(entries[j]) && strcmp(entries[j].name, entries[i].name) == 0;
                if (shadowed)
                    continue;
            }
            if (!callback(context, GetHandlerType(i), entries[i].name, i))
                return false;
        }
        return true;
    }

    ZVExecStatus Handle(ZVObject *object, uint32_t type, uint32_t index, ZVParameter *parameters) override;

    bool Prepare() override
    {
        void *version = Symbol("setExternalInterfaceVersion");
        if (version != nullptr)
            reinterpret_cast<ZVLegacySetVersionProc>(version)(ZV_LEGACY_INTERFACE_VERSION);
        get_table(&kCallbacks, EngineFree, &name, &entries, &module_free);
        void *security = Symbol("configureSecurity");
        if (security != nullptr)
            reinterpret_cast<ZVLegacyConfigureSecurityProc>(security)(kCallbacks.security);
        shutdown = reinterpret_cast<ZVLegacyShutdownProc>(Symbol("shutdownXtable"));
        if (module_free == nullptr)
            module_free = EngineFree;
        return true;
    }

    bool Initialize() override { return true; }

    void Finalize() override
    {
        if (shutdown != nullptr)
            shutdown();
    }
};

ZVExecStatus LegacyExternal::Handle(ZVObject *object, uint32_t type, uint32_t index, ZVParameter *parameters)
{
    const ZVLegacyHandlerEntry &entry = entries[index];
    char letter = char(Letter(entry) & ~0x20);
    if (letter != (type == kZVExternalHandlerTypeFunction ? 'F' : 'C') || entry.handler == nullptr)
        return kZVExecStatusNotHandled;
    bool utf8 = IsUTF8(entry);

    std::vector<char *> arguments;
    ZVExecStatus status = kZVExecStatusNormal;
    for (ZVParameter *p = parameters; p != nullptr; p = p->next)
    {
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, object, nullptr, nullptr);
        ZVValueRef value = nullptr;
        bool made = ZVParameterCopyValue(p, ZVCurrentExecContext != nullptr ? *ZVCurrentExecContext : ctxt, value);
        char *text = made ? ExportValue(value, utf8) : nullptr;
        ZVValueRelease(value);
        ZVExecContextDestroy(ctxt);
        if (text == nullptr)
        {
            status = kZVExecStatusError;
            break;
        }
        arguments.push_back(text);
    }
    if (status != kZVExecStatusError)
    {
        std::vector<char *> conversions;
        std::vector<char *> *saved = s_conversions;
        s_conversions = &conversions;
        char *returned = nullptr;
        bool pass = false, error = false;
        arguments.push_back(nullptr);
        entry.handler(arguments.data(), int32_t(arguments.size() - 1), &returned, &pass, &error);
        arguments.pop_back();
        s_conversions = saved;
        for (char *text : conversions)
            free(text);
        if (error)
        {
            ZVStringRef text = nullptr;
            if (!MakeString(returned, utf8, text))
                text = ZVValueRetain(ZVEmptyString);
            if (ZVCurrentExecContext != nullptr)
                ZVExecContextLegacyThrow(*ZVCurrentExecContext, kZVExecErrorExternal, text);
            else
                ZVErrorListAdd(ZVExecutionErrorList, kZVExecErrorExternal, 0, 0, text);
            ZVValueRelease(text);
            status = kZVExecStatusError;
        }
        else
        {
            ZVStringRef text = nullptr;
            if (returned != nullptr && MakeString(returned, utf8, text))
                ZVResultSetValue(text);
            else
                ZVResultSetCString("");
            ZVValueRelease(text);
            status = pass ? kZVExecStatusPass : kZVExecStatusNormal;
        }
        if (returned != nullptr)
            module_free(returned);
    }
    for (char *text : arguments)
        free(text);
    return status;
}
} // namespace

ZVExternal *ZVExternalCreateLegacy(ZVSystemModuleRef module)
{
    void *address = ZVSystemResolveModuleSymbol(module, ZVStringConstant("getXtable"));
    if (address == nullptr)
        return nullptr;
    LegacyExternal *external = new (std::nothrow) LegacyExternal();
    if (external == nullptr)
        return nullptr;
    external->module = module;
    external->get_table = reinterpret_cast<ZVLegacyGetXtableProc>(address);
    return external;
}
