// Script variables, the global list, key paths, script stores with their side effects,
// containers and variable references. Variables are used on the engine thread only; nothing here
// locks. Environment writes go to the engine's own copy of the environment (platform layer),
// never to the process environment, so threads reading the environment meanwhile are safe and
// child processes get their block from that copy.

#include "script/variable.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_encoding.h"
#include "foundation/value.h"
#include "platform/environment.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/handler.h"
#include "script/module_services.h"
#include "script/number_format.h"
#include "script/object_hosts.h"
#include "script/object_services.h"
#include "script/record_pool.h"
#include "script/variable_slot.h"
#include "script/module_host.h"

// Keeps the values of script variables and carries out the reads and edits scripts make on them,
// whole or at a key path into nested arrays. An access starts at a ZVVariableReference: one
// without keys that is no parameter resolves straight to its ZVVariable, the others have their
// keys evaluated into a KeyPath, and range edits and removals then work through a ZVContainer that
// owns those keys. Script stores end in ZVVariableNotifyChanged, which feeds the environment, the
// message box and the watches; the bare setters do not call it. An unset variable holds its own
// name as its value, and the stores leave that flag alone, so ZVVariableClearUnset has to come
// before them.
ZVVariable *ZVGlobalVariables = nullptr;
// Entries are tried in table order and the first one that applies to a change decides alone, so a
// broad entry placed before a narrower one for the same variable hides the narrower one.
ZVWatchedVariable *ZVWatchedVariableTable = nullptr;
// While this is zero, ZVVariableNotifyChanged returns at once for variables that mirror nothing.
// It is also the bound of the walk over the table, so the two have to be changed together.
uint32_t ZVWatchedVariableCount = 0;

namespace
{

// A context of default settings for conversions that need one but have none of the caller's.
struct ScratchContext
{
    // Tied to the lifetime of the struct so that the early return in ZVVariableGetValue, taken
    // when a conversion fails, still destroys the context.
    ZVExecContext ctxt;
    ScratchContext() { ZVExecContextInit(ctxt, nullptr, nullptr, nullptr); }
    ~ScratchContext() { ZVExecContextDestroy(ctxt); }
};

// Leaves a valid empty record behind, tag none with no reference, so freeing twice in a row is
// harmless and callers may write a new value straight into the record. The flags and the name are
// not touched: an unset variable stays flagged unset.
void FreeValue(ZVVariable *variable)
{
    ZVExecValueFree(variable->value);
    variable->value = ZVExecValue{};
    variable->value.type = kZVExecValueTagNone;
}

// Takes over the reference as the variable's value, tagged by kind.
void TakeValue(ZVVariable *variable, ZVValueRef value)
{
    // The old value goes first, so the incoming reference must be the caller's own and not one
    // merely borrowed from this variable. ZVVariableSetValue copies before it calls here, which is
    // what lets a variable be set to its own value.
    FreeValue(variable);
    ZVExecValueSetValue(variable->value, value);
}

// The value of an execution value record without changing it (borrowed); none for plain tags.
ZVValueRef HeldValue(const ZVExecValue &value)
{
    if (ZVExecValueIsValueTag(value.type))
        return value.valueref_value;
    // The none tag does not mean that the field is empty: the null value is held under this tag
    // too. A record with no reference at all is read as the null value, so callers get a value for
    // both forms, and only plain kinds such as a double answer nullptr.
    if (value.type == kZVExecValueTagNone)
        return value.valueref_value != nullptr ? value.valueref_value : ZVNull;
    return nullptr;
}

// A value held under tag 1 gets the tag of its kind, so the checks below see text as text and
// data as data whatever form the value arrived in.
void Retag(ZVExecValue &x_value)
{
    if (x_value.type == kZVExecValueTagValueRef && x_value.valueref_value != nullptr)
    {
        // The reference is read out before the call because the call writes the same record it
        // came from. Ownership does not change here: the record holds the one reference before and
        // after.
        ZVValueRef held = x_value.valueref_value;
        ZVExecValueSetValue(x_value, held);
        if (x_value.type == kZVExecValueTagNone)
            x_value.type = kZVExecValueTagValueRef; // the null value stays a value
    }
}

bool IsTextValue(ZVValueRef value)
{
    ZVValueTypeCode code = ZVValueGetTypeCode(value);
    return code == kZVValueTypeCodeString || code == kZVValueTypeCodeName;
}

// The value must be a name or a string, since anything that is not a name is cast to a string
// unchecked. Callers test IsTextValue first.
bool TextIsNative(ZVValueRef value)
{
    ZVStringRef string = ZVValueGetTypeCode(value) == kZVValueTypeCodeName
                             ? ZVNameGetString(reinterpret_cast<ZVNameRef>(value))
                             : reinterpret_cast<ZVStringRef>(value);
    return ZVStringCanBeNative(string);
}

bool IsFailureStatus(const ZVExecContext &ctxt) { return ZVExecStatusIsError(ctxt.status); }

bool ArrayFetchPath(ZVVariable *variable, const ZVNameRef *keys, uint32_t count, bool case_sensitive,
                    ZVValueRef &r_element)
{
    // Only the array tag counts here. TakeValue tags a stored array this way, so a variable set
    // through the setters passes, while a number or text has no elements and answers false.
    if (variable->value.type != kZVExecValueTagArrayRef)
        return false;
    return ZVArrayFetchElementOnPath(variable->value.arrayref_value, case_sensitive, keys, count, r_element);
}

// The element at the path, borrowed; the empty string when missing or without an array.
ZVValueRef FetchElement(ZVVariable *variable, const ZVNameRef *keys, uint32_t count, bool case_sensitive)
{
    // The answer belongs to the array or is the shared empty string, so it must not be released
    // and holds only until the variable changes. A missing element and an element holding empty
    // text look the same to the caller.
    ZVValueRef element;
    if (!ArrayFetchPath(variable, keys, count, case_sensitive, element))
        return reinterpret_cast<ZVValueRef>(ZVEmptyString);
    return element;
}

// Whether the name's text begins with "$" and so names an environment global.
bool NameIsEnvironmentName(ZVNameRef name)
{
    ZVStringRef string = ZVNameGetString(name);
    // The length test keeps a lone "$" out, so callers that strip the first character have at
    // least one left: "$PATH" leaves "PATH".
    return ZVStringGetLength(string) > 1 && ZVStringGetCharAtIndex(string, 0) == '$';
}

// The environment variable's name (UTF-8, heap) for a "$" global that may touch the environment:
// the argument globals "$0", "$1", ... and "$#" never do.
bool EnvironmentNameOf(ZVVariable *variable, char *&r_name)
{
    // The flag is tested before the name's text is looked at, so ordinary variables leave here at
    // once. On true the caller owns the name and gives it back with ZVMemoryDeallocate; on false
    // nothing was handed out.
    if ((variable->flags & kZVVariableFlagEnvironment) == 0 || variable->name == nullptr)
        return false;
    ZVStringRef string = ZVNameGetString(variable->name);
    uint32_t length = ZVStringGetLength(string);
    if (length < 2)
        return false;
    // Only the one character after "$" is looked at. "$PATH" goes on and yields "PATH"; "$0",
    // "$12" and "$#" stop here, and so does a name like "$1st".
    unichar_t after = ZVStringGetCharAtIndex(string, 1);
    if ((after >= '0' && after <= '9') || after == '#')
        return false;
    ZVStringRef rest;
    if (!ZVStringCopySubstring(string, 1, length - 1, rest))
        return false;
    bool made = ZVStringConvertToUTF8String(rest, r_name);
    ZVValueRelease(rest);
    return made;
}

// The whole value as text for the environment and the message box; an array gives empty.
bool ValueAsText(ZVVariable *variable, ZVExecContext &ctxt, ZVStringRef &r_text)
{
    // Reading the value this way may rewrite the record: a plain number held in the variable is
    // boxed and stays boxed afterwards. The text handed out below is a reference of the caller's,
    // unlike this borrowed value.
    ZVValueRef value = ZVVariableGetValue(variable);
    if (value == nullptr)
        return false;
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeArray)
    {
        // Retained although it is a shared constant, so that the caller can release the text the
        // same way on both paths.
        r_text = ZVValueRetain(ZVEmptyString);
        return true;
    }
    return ZVExecContextConvertToString(ctxt, value, r_text) && !IsFailureStatus(ctxt);
}

// Makes the reference mutable: in place when the caller holds it alone, else through a copy.
// On failure the caller still holds its reference (the releasing copies of the library consume
// it on every path, so they are used only where they cannot fail).
template <typename T, bool (*MutableCopy)(T *, T *&), bool (*MutableCopyAndRelease)(T *, T *&)>
bool MakeMutable(T *&x_value)
{
    // A value may be changed in place only when this reference is the sole one and the value is
    // not interned. With two holders, an edit through one would show up in the other, so that case
    // goes through a copy. On success the caller holds exactly one reference, to the mutable
    // value.
    ZVValueRef header = reinterpret_cast<ZVValueRef>(x_value);
    if (header->references == 1 && (header->flags & kZVValueFlagInterned) == 0)
    {
        T *same;
        if (MutableCopyAndRelease(x_value, same))
        {
            x_value = same;
            return true;
        }
        // The releasing copy has consumed the reference even though it failed, so the pointer is
        // cleared. Callers that keep it in a variable check for this null and drop the tag with
        // it.
        x_value = nullptr;
        return false;
    }
    T *copy;
    if (!MutableCopy(x_value, copy))
        return false;
    // The old reference is let go only once the copy exists, so a failed copy above leaves the
    // caller's value as it was.
    ZVValueRelease(x_value);
    x_value = copy;
    return true;
}

bool MakeMutableString(ZVStringRef &x_string)
{
    return MakeMutable<__ZVString, ZVStringMutableCopy, ZVStringMutableCopyAndRelease>(x_string);
}
bool MakeMutableData(ZVDataRef &x_data)
{
    return MakeMutable<__ZVData, ZVDataMutableCopy, ZVDataMutableCopyAndRelease>(x_data);
}
bool MakeMutableArray(ZVArrayRef &x_array)
{
    return MakeMutable<__ZVArray, ZVArrayMutableCopy, ZVArrayMutableCopyAndRelease>(x_array);
}

bool EnsureMutableArray(ZVVariable *variable)
{
    // Anything that is not an array is thrown away, not converted: storing to a key of a variable
    // that holds "abc" loses "abc" and starts an array with that one element. The new array is
    // created before the old value is freed, so a failure here keeps the old value.
    if (variable->value.type != kZVExecValueTagArrayRef)
    {
        ZVArrayRef array;
        if (!ZVArrayCreateMutable(array))
            return false;
        TakeValue(variable, reinterpret_cast<ZVValueRef>(array));
        return true;
    }
    if (ZVArrayIsMutable(variable->value.arrayref_value))
        return true;
    if (MakeMutableArray(variable->value.arrayref_value))
        return true;
    // A tag that still said array over a null pointer would be followed by the next read or free,
    // so the tag is reset along with the lost value.
    if (variable->value.arrayref_value == nullptr)
        variable->value.type = kZVExecValueTagNone;
    return false;
}

// Makes the variable hold mutable text, converting what it holds; a conversion that fails
// restarts it as empty text with the status back to normal.
bool EnsureMutableString(ZVVariable *variable, ZVExecContext &ctxt)
{
    Retag(variable->value);
    if (variable->value.type != kZVExecValueTagStringRef)
    {
        ZVStringRef string = nullptr;
        bool converted = false;
        // The none tag with no reference is a truly empty variable and skips the conversion,
        // starting as new empty text below. The null value under the same tag does go through the
        // conversion.
        if (variable->value.type != kZVExecValueTagNone || variable->value.valueref_value != nullptr)
        {
            // The value is moved out and the variable emptied before the conversion, which takes
            // over what it is given. If the variable kept the same reference, the FreeValue
            // further down would release it a second time.
            ZVExecValue old = variable->value;
            variable->value = ZVExecValue{};
            variable->value.type = kZVExecValueTagNone;
            ZVExecValueTag tag = old.type == kZVExecValueTagNone ? kZVExecValueTagValueRef : old.type;
            converted = ZVExecValueConvert(ctxt, tag, &old, kZVExecValueTagStringRef, &string) &&
                        !IsFailureStatus(ctxt);
            if (!converted && string != nullptr)
                ZVValueRelease(string);
        }
        if (!converted)
        {
            // The failure has been dealt with by starting over with empty text. Left in the
            // context, the status would make the running script stop for an edit that goes on to
            // succeed.
            ctxt.status = kZVExecStatusNormal;
            if (!ZVStringCreateMutable(0, string))
                return false;
        }
        FreeValue(variable);
        variable->value.stringref_value = string;
        variable->value.type = kZVExecValueTagStringRef;
    }
    // The text may have come out of a conversion or an earlier plain store, and neither promises
    // that it can be edited, so mutability is checked for old and converted text alike.
    if (ZVStringIsMutable(variable->value.stringref_value))
        return true;
    if (MakeMutableString(variable->value.stringref_value))
        return true;
    if (variable->value.stringref_value == nullptr)
        variable->value.type = kZVExecValueTagNone;
    return false;
}

bool EnsureMutableData(ZVVariable *variable, ZVExecContext &ctxt)
{
    // Follows the same steps as EnsureMutableString, with one more: a value of another kind is
    // first made text and that text is then made data. So a number gives the bytes of its written
    // form, not of its binary one.
    Retag(variable->value);
    if (variable->value.type != kZVExecValueTagDataRef)
    {
        ZVDataRef data = nullptr;
        bool made = false;
        if (variable->value.type != kZVExecValueTagNone || variable->value.valueref_value != nullptr)
        {
            // Moved out for the same reason as in EnsureMutableString: the conversion takes over
            // the old value, and the variable must not hold it as well.
            ZVExecValue old = variable->value;
            variable->value = ZVExecValue{};
            variable->value.type = kZVExecValueTagNone;
            ZVExecValueTag tag = old.type == kZVExecValueTagNone ? kZVExecValueTagValueRef : old.type;
            ZVStringRef text = nullptr;
            if (ZVExecValueConvert(ctxt, tag, &old, kZVExecValueTagStringRef, &text) && !IsFailureStatus(ctxt))
            {
                bool ok = ZVExecContextConvertToData(ctxt, text, data);
                ZVValueRelease(text);
                if (!ok)
                    return false;
                made = true;
            }
            else
                ZVValueRelease(text);
        }
        // Reached with nothing made both for an empty variable and for a value that has no text
        // form. Either way the edit starts from no bytes, and a status left by the conversion is
        // cleared.
        if (!made)
        {
            ctxt.status = kZVExecStatusNormal;
            if (!ZVDataCreateMutable(0, data))
                return false;
        }
        FreeValue(variable);
        variable->value.dataref_value = data;
        variable->value.type = kZVExecValueTagDataRef;
    }
    if (ZVDataIsMutable(variable->value.dataref_value))
        return true;
    if (MakeMutableData(variable->value.dataref_value))
        return true;
    if (variable->value.dataref_value == nullptr)
        variable->value.type = kZVExecValueTagNone;
    return false;
}

// Joins the text to the mutable text in place.
bool Combine(ZVStringRef target, ZVStringRef text, ZVVariableStoreMode mode)
{
    // Any mode other than after is treated as before. The callers, ZVVariableCombineString and
    // ZVVariableCombineData, turn the remaining modes away first.
    return mode == kZVVariableStoreAfter ? ZVStringAppend(target, text) : ZVStringPrepend(target, text);
}

bool CombineBytes(ZVDataRef target, ZVDataRef data, ZVVariableStoreMode mode)
{
    return mode == kZVVariableStoreAfter ? ZVDataAppend(target, data) : ZVDataPrepend(target, data);
}

} // namespace

// ---- Records -------------------------------------------------------------------------------------

bool ZVVariableCreate(ZVVariable *&r_variable)
{
    ZVVariable *variable;
    if (!ZVRecordNew(variable))
        return false;
    // The name is written as null first because ZVVariableCreateWithName and the destroying
    // routines read these fields without asking how the record was made.
    variable->name = nullptr;
    variable->value = ZVExecValue{};
    variable->value.type = kZVExecValueTagNone;
    variable->next = nullptr;
    variable->flags = 0;
    r_variable = variable;
    return true;
}

bool ZVVariableCreateWithName(ZVNameRef name, ZVVariable *&r_variable)
{
    if (!ZVVariableCreate(r_variable))
        return false;
    r_variable->name = name != nullptr ? ZVValueRetain(name) : nullptr;
    return true;
}

// Releases what the record holds but neither frees the record nor takes it out of the global list.
// The flags and the link to the next global are left as they were. ZVVariableDelete is the form
// that also gives the record back.
void ZVVariableDestruct(ZVVariable *variable)
{
    if (variable == nullptr)
        return;
    ZVValueRelease(variable->name);
    variable->name = nullptr;
    FreeValue(variable);
}

// A global has to be unlinked before this call, because the list would otherwise keep pointing at
// a deleted record. ZVVariableDeleteGlobals moves the head on first for that reason.
void ZVVariableDelete(ZVVariable *variable)
{
    if (variable == nullptr)
        return;
    ZVVariableDestruct(variable);
    ZVRecordDelete(variable);
}

void ZVVariableClear(ZVVariable *variable) { FreeValue(variable); }

// The text is made before the variable is touched, so when this answers false the variable still
// has its old value. The characters are a count and not NUL-terminated text.
bool ZVVariableSetOldStringChecked(ZVVariable *variable, const char_t *chars, uint32_t count)
{
    ZVStringRef string;
    if (!ZVStringCreateWithNativeChars(chars, count, string))
        return false;
    TakeValue(variable, reinterpret_cast<ZVValueRef>(string));
    return true;
}

bool ZVVariableSetOldString(ZVVariable *variable, const char_t *chars, uint32_t count)
{
    ZVVariableSetOldStringChecked(variable, chars, count);
    return true;
}

// The buffer is given back whether or not the text could be made, so the caller must not use it
// after the call. It has to come from the engine's own memory routines, as it is freed with
// ZVMemoryDeallocate.
void ZVVariableSetOldStringAndRelease(ZVVariable *variable, char_t *buffer, uint32_t count)
{
    ZVVariableSetOldStringChecked(variable, buffer, count);
    ZVMemoryDeallocate(buffer);
}

void ZVVariableSetDouble(ZVVariable *variable, double value)
{
    // The usual value before (a number, as in the result) holds nothing to free.
    if (ZVExecValueIsPlainTag(variable->value.type))
        variable->value = ZVExecValue{};
    else
        FreeValue(variable);
    variable->value.double_value = value;
    variable->value.type = kZVExecValueTagDouble;
}

// Stores a copy, with null standing for the null value, and leaves the variable alone when the
// copy fails. Like the other setters in this part it tells nobody of the change; code that acts
// for a script goes through ZVVariableStore or calls ZVVariableNotifyChanged afterwards.
bool ZVVariableSetValue(ZVVariable *variable, ZVValueRef value)
{
    ZVValueRef copy;
    if (!ZVValueCopy(value != nullptr ? value : ZVNull, copy))
        return false;
    TakeValue(variable, copy);
    return true;
}

bool ZVVariableCopyExecValue(ZVVariable *variable, ZVExecContext &ctxt, ZVExecValue &r_value)
{
    if (!ZVExecValueCopy(variable->value, r_value))
    {
        // The output is reset on failure so that a caller that frees it regardless finds an empty
        // record and not a half-copied one.
        r_value = ZVExecValue{};
        r_value.type = kZVExecValueTagNone;
        return false;
    }
    return true;
}

// The answer is borrowed and holds until the variable changes. An unset variable answers its name
// without a look at the record. Any other plain value is boxed on the first read and kept that
// way: a variable holding the double 5 holds a number value afterwards, and the next read returns
// that without converting again.
ZVValueRef ZVVariableGetValue(ZVVariable *variable)
{
    if (ZVVariableIsUnset(variable) && variable->name != nullptr)
        return reinterpret_cast<ZVValueRef>(variable->name);
    if (!ZVExecValueIsValueTag(variable->value.type))
    {
        ZVValueRef value;
        if (variable->value.type == kZVExecValueTagNone)
            value = ZVValueRetain(HeldValue(variable->value));
        else
        {
            ScratchContext scratch;
            // A copy is handed to the conversion, so when it fails the variable still holds its
            // plain value and the caller gets the shared empty string for this one read.
            ZVExecValue plain = variable->value;
            if (!ZVExecValueToValue(scratch.ctxt, plain.type, &plain, value))
                return reinterpret_cast<ZVValueRef>(ZVEmptyString);
        }
        ZVExecValueFree(variable->value);
        variable->value = ZVExecValue{};
        variable->value.valueref_value = value;
        variable->value.type = kZVExecValueTagValueRef;
    }
    return variable->value.valueref_value;
}

bool ZVVariableCopyValue(ZVVariable *variable, ZVValueRef &r_value)
{
    return ZVValueCopy(ZVVariableGetValue(variable), r_value);
}

bool ZVVariableCopyValue(ZVVariable *variable, ZVExecContext &, ZVValueRef &r_value)
{
    return ZVVariableCopyValue(variable, r_value);
}

void ZVVariableClearUnset(ZVVariable *variable)
{
    if (!ZVVariableIsUnset(variable))
        return;
    // The value is dropped only if it is still the variable's own name, as ZVVariableCreateLocal
    // left it; a real value stored in the meantime is kept and just the flag goes. Without this
    // step "put x after foo" on an unset foo would add to the text "foo".
    ZVValueRef held = HeldValue(variable->value);
    if (held != nullptr && variable->name != nullptr && ZVValueGetTypeCode(held) == kZVValueTypeCodeName &&
        ZVNameIsEqualToCaseless(reinterpret_cast<ZVNameRef>(held), variable->name))
        FreeValue(variable);
    variable->flags &= ~kZVVariableFlagUnset;
}

// Tells whether bytes may be joined to the target without losing characters. Text that has
// characters outside the native set answers false, which sends data down the text route; nothing,
// numbers, arrays and data answer true. It reads the target without changing it.
bool ZVVariableIsByteCompatible(ZVVariable *variable, ZVExecContext &ctxt, const ZVNameRef *keys, uint32_t count)
{
    if (count == 0)
    {
        if (!ZVExecValueIsValueTag(variable->value.type))
            return true; // nothing or a plain kind
        ZVValueRef value = variable->value.valueref_value;
        return !IsTextValue(value) || TextIsNative(value);
    }
    ZVValueRef element = FetchElement(variable, keys, count, ZVExecContextIsCaseSensitive(ctxt));
    return !IsTextValue(element) || TextIsNative(element);
}

// ---- Globals ---------------------------------------------------------------------------------------

ZVVariable *ZVVariableLookupGlobal(ZVNameRef name)
{
    // A plain walk from the newest global to the oldest. Names match without regard to case, so
    // "Total" and "total" are one global.
    for (ZVVariable *v = ZVGlobalVariables; v != nullptr; v = v->next)
        if (v->name != nullptr && ZVNameIsEqualToCaseless(v->name, name))
            return v;
    return nullptr;
}

// When the text has no name there can be no global of that name, so the list is not walked.
ZVVariable *ZVVariableLookupGlobalWithCString(const char *chars)
{
    ZVNameRef name = ZVNameLookupCString(chars);
    if (name == nullptr)
        return nullptr;
    return ZVVariableLookupGlobal(name);
}

// A new global at the head of the list; a "$" name makes an environment global.
static bool CreateGlobal(ZVNameRef name, ZVVariable *&r_variable)
{
    ZVVariable *variable;
    if (!ZVVariableCreateWithName(name, variable))
        return false;
    // The flag is set once here and the text of the name is not looked at again for that choice;
    // later stores and removals go by the flag.
    if (NameIsEnvironmentName(name))
        variable->flags |= kZVVariableFlagEnvironment;
    variable->flags |= kZVVariableFlagGlobal;
    // The head moves only after the record is complete, so a failure above leaves the list as it
    // was.
    variable->next = ZVGlobalVariables;
    ZVGlobalVariables = variable;
    r_variable = variable;
    return true;
}

// A new environment global starts with the environment's value of its name, when it has one.
static void SeedFromEnvironment(ZVVariable *variable)
{
    char *env_name = nullptr;
    // Cutting off one character relies on the caller having checked the environment flag, which
    // CreateGlobal sets only for names of at least two characters. The value is placed with
    // TakeValue, without a notification, so reading the environment does not write the same value
    // back to it.
    ZVStringRef string = ZVNameGetString(variable->name);
    ZVStringRef rest;
    if (!ZVStringCopySubstring(string, 1, ZVStringGetLength(string) - 1, rest))
        return;
    if (ZVStringConvertToUTF8String(rest, env_name))
    {
        char *env_value;
        if (ZVPlatformEnvironmentGet(env_name, env_value))
        {
            ZVStringRef text;
            if (ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(env_value), uint32_t(strlen(env_value)),
                                        kZVStringEncodingUTF8, false, text))
                TakeValue(variable, reinterpret_cast<ZVValueRef>(text));
            // The two blocks come from different allocators: the environment's value is released
            // with free, the converted name with ZVMemoryDeallocate. Swapping them would corrupt
            // the heap.
            free(env_value);
        }
        ZVMemoryDeallocate(env_name);
    }
    ZVValueRelease(rest);
}

// The environment is read only when the global is created. For an existing global, the value
// scripts have put into it stands, even if the environment has changed since.
bool ZVVariableEnsureGlobal(ZVNameRef name, ZVVariable *&r_variable)
{
    ZVVariable *variable = ZVVariableLookupGlobal(name);
    if (variable == nullptr)
    {
        if (!CreateGlobal(name, variable))
            return false;
        if ((variable->flags & kZVVariableFlagEnvironment) != 0)
            SeedFromEnvironment(variable);
    }
    r_variable = variable;
    return true;
}

// No environment lookup here, even for a new "$" global, because the given value replaces whatever
// it would find. The store is a bare one, so the environment does not learn of the value until a
// script changes the variable.
bool ZVVariableEnsureGlobalWithValue(ZVNameRef name, ZVValueRef value, ZVVariable *&r_variable)
{
    ZVVariable *variable = ZVVariableLookupGlobal(name);
    if (variable == nullptr && !CreateGlobal(name, variable))
        return false;
    if (!ZVVariableSetValue(variable, value))
        return false;
    r_variable = variable;
    return true;
}

// The head is moved past the record before the record goes, since the link cannot be read
// afterwards. Parsed references that hold a direct pointer to a global must not be used after
// this.
void ZVVariableDeleteGlobals()
{
    while (ZVGlobalVariables != nullptr)
    {
        ZVVariable *v = ZVGlobalVariables;
        ZVGlobalVariables = v->next;
        ZVVariableDelete(v);
    }
}

// ---- Paths ---------------------------------------------------------------------------------------

bool ZVVariableStoreOnPath(ZVVariable *variable, const ZVNameRef *keys, uint32_t count, bool case_sensitive,
                           ZVValueRef value)
{
    if (count == 0)
        return ZVVariableSetValue(variable, value);
    // The copy is taken before the variable is made an array, because that step frees a value of
    // another kind. When the value is the variable's own text, put at one of its keys, the copy is
    // what survives.
    ZVValueRef copy;
    if (!ZVValueCopy(value != nullptr ? value : ZVNull, copy))
        return false;
    bool stored = EnsureMutableArray(variable) &&
                  ZVArrayStoreElementOnPath(variable->value.arrayref_value, case_sensitive, keys, count, copy);
    // Released whether or not the store worked: the array is expected to keep its own hold on the
    // element, and this routine gives up the one it made.
    ZVValueRelease(copy);
    return stored;
}

// Differs from FetchElement in that the caller owns the answer and must release it. A missing
// element gives a copy of the empty string and still counts as success; false means that the copy
// could not be made.
bool ZVVariableCopyElement(ZVVariable *variable, const ZVNameRef *keys, uint32_t count, bool case_sensitive,
                           ZVValueRef &r_value)
{
    if (count == 0)
        return ZVValueCopy(ZVVariableGetValue(variable), r_value);
    return ZVValueCopy(FetchElement(variable, keys, count, case_sensitive), r_value);
}

// A whole variable keeps its plain form, so a double comes back as a double. An element comes back
// as a value reference, since arrays hold their elements as values.
bool ZVVariableEvalPath(ZVVariable *variable, ZVExecContext &ctxt, const ZVNameRef *keys, uint32_t count,
                        ZVExecValue &r_value)
{
    if (count == 0)
        return ZVVariableCopyExecValue(variable, ctxt, r_value);
    ZVValueRef element;
    if (!ZVVariableCopyElement(variable, keys, count, ZVExecContextIsCaseSensitive(ctxt), element))
        return false;
    r_value = ZVExecValue{};
    r_value.valueref_value = element;
    r_value.type = kZVExecValueTagValueRef;
    return true;
}

// Removing a whole variable empties it but keeps the record, as references may still point at it.
// Removing a key that is not there, or a key of something that is no array, counts as done.
bool ZVVariableRemove(ZVVariable *variable, ZVExecContext &ctxt, const ZVNameRef *keys, uint32_t count)
{
    if (count == 0)
    {
        FreeValue(variable);
        // The environment variable is deleted outright here. Going through the change notification
        // instead would set it to the variable's text, leaving it defined but empty.
        char *env_name;
        if (EnvironmentNameOf(variable, env_name))
        {
            ZVPlatformEnvironmentUnset(env_name);
            ZVMemoryDeallocate(env_name);
        }
        return true;
    }
    if (variable->value.type != kZVExecValueTagArrayRef)
        return true;
    // The array may be shared with another variable, so it is made this variable's own first;
    // otherwise the element would vanish from both.
    if (!EnsureMutableArray(variable))
        return false;
    ZVArrayRemoveElementOnPath(variable->value.arrayref_value, ZVExecContextIsCaseSensitive(ctxt), keys, count);
    return true;
}

// ---- Script stores -------------------------------------------------------------------------------

bool ZVVariableStore(ZVVariable *variable, ZVExecContext &ctxt, ZVValueRef value, const ZVNameRef *keys,
                     uint32_t count, ZVVariableStoreMode mode)
{
    // Joining modes go to the combine routines, which send their own notification, so the one
    // below is for "into" alone. A mode that is none of the three changes nothing and answers
    // false.
    if (mode == kZVVariableStoreAfter || mode == kZVVariableStoreBefore)
        return ZVVariableCombineValue(variable, ctxt, value, keys, count, mode);
    if (mode != kZVVariableStoreInto)
        return false;
    if (!ZVVariableStoreOnPath(variable, keys, count, ZVExecContextIsCaseSensitive(ctxt), value))
        return false;
    ZVVariableNotifyChanged(variable, ctxt);
    return true;
}

bool ZVVariableStoreValueWithMode(ZVVariable *variable, ZVExecContext &ctxt, ZVValueRef value,
                                  ZVVariableStoreMode mode)
{
    return ZVVariableStore(variable, ctxt, value, nullptr, 0, mode);
}

// Takes over the value in every outcome: the caller's record comes back empty or freed and must
// not be used as a value again. That is why the unknown mode frees it too before it answers false.
bool ZVVariableStoreExecValue(ZVVariable *variable, ZVExecContext &ctxt, ZVExecValue &x_value,
                              ZVVariableStoreMode mode)
{
    if (mode == kZVVariableStoreAfter || mode == kZVVariableStoreBefore)
        return ZVVariableCombineExecValue(variable, ctxt, x_value, nullptr, 0, mode);
    if (mode != kZVVariableStoreInto)
    {
        ZVExecValueFree(x_value);
        return false;
    }
    if (ZVExecValueIsValueTag(x_value.type) || x_value.type == kZVExecValueTagNone)
    {
        // Values are stored through a copy and the caller's own reference is then freed. HeldValue
        // turns an empty record into the null value here, so "none" is stored as null and not as a
        // missing value.
        bool stored = ZVVariableSetValue(variable, HeldValue(x_value));
        ZVExecValueFree(x_value);
        if (!stored)
            return false;
    }
    else
    {
        // A plain kind such as a double owns nothing, so it moves over bit by bit with no
        // allocation. The source is then marked empty so that only one record counts as its
        // holder.
        FreeValue(variable);
        variable->value = x_value;
        x_value = ZVExecValue{};
        x_value.type = kZVExecValueTagNone;
    }
    ZVVariableNotifyChanged(variable, ctxt);
    return true;
}

// The value of an execution value stored into an element, taking it over.
static bool TakeElementValue(ZVExecContext &ctxt, ZVExecValue &x_value, ZVValueRef &r_value)
{
    // The caller's record is emptied at once, before anything can fail, so no path leaves two
    // owners of the value. The none tag is handled apart because it may stand for the null value,
    // which the general conversion is not asked about.
    ZVExecValue taken = x_value;
    x_value = ZVExecValue{};
    x_value.type = kZVExecValueTagNone;
    if (taken.type == kZVExecValueTagNone)
    {
        r_value = ZVValueRetain(HeldValue(taken));
        ZVExecValueFree(taken);
        return true;
    }
    return ZVExecValueToValue(ctxt, taken.type, &taken, r_value);
}

bool ZVVariableStoreExecValueOnPath(ZVVariable *variable, ZVExecContext &ctxt, ZVExecValue &x_value,
                                    const ZVNameRef *keys, uint32_t count, ZVVariableStoreMode mode)
{
    if (mode == kZVVariableStoreAfter || mode == kZVVariableStoreBefore)
        return ZVVariableCombineExecValue(variable, ctxt, x_value, keys, count, mode);
    // With no keys the value need not be boxed, so the whole-variable form is used and a double
    // stays a plain double.
    if (count == 0)
        return ZVVariableStoreExecValue(variable, ctxt, x_value, mode);
    if (mode != kZVVariableStoreInto)
    {
        ZVExecValueFree(x_value);
        return false;
    }
    // Elements live in arrays as values, so a plain number is boxed here. Storing on the path
    // makes its own copy, which is why this reference is released whatever the store answers.
    ZVValueRef value;
    if (!TakeElementValue(ctxt, x_value, value))
        return false;
    bool stored = ZVVariableStoreOnPath(variable, keys, count, ZVExecContextIsCaseSensitive(ctxt), value);
    ZVValueRelease(value);
    if (!stored)
        return false;
    ZVVariableNotifyChanged(variable, ctxt);
    return true;
}

// "put into" an element of a lone key the store puts into the array it is given (mutable).
template <typename Store>
static bool StoreExecValueAtKey(ZVVariable *variable, ZVExecContext &ctxt, ZVExecValue &x_value, Store store)
{
    // The value is boxed and copied before the variable is made an array, in the same order as
    // ZVVariableStoreOnPath and for the same reason: a variable holding something else loses it in
    // that step. The store callback gets an array that is already mutable and must not keep the
    // copy without a hold of its own.
    ZVValueRef value, copy;
    if (!TakeElementValue(ctxt, x_value, value))
        return false;
    bool stored = ZVValueCopy(value != nullptr ? value : ZVNull, copy);
    ZVValueRelease(value);
    if (!stored)
        return false;
    stored = EnsureMutableArray(variable) && store(variable->value.arrayref_value, copy);
    ZVValueRelease(copy);
    if (!stored)
        return false;
    ZVVariableNotifyChanged(variable, ctxt);
    return true;
}

// "put into" an element whose key is a whole number: the array's index forms, which need no name
// for the keys of a run.
static bool StoreExecValueAtIndex(ZVVariable *variable, ZVExecContext &ctxt, ZVExecValue &x_value, uint32_t index)
{
    // The cast cannot go negative, since IndexKeyOf hands out no index above INT32_MAX.
    return StoreExecValueAtKey(variable, ctxt, x_value, [&](ZVArrayRef array, ZVValueRef copy) {
        return ZVArrayStoreElementWithIndex(array, int32_t(index), copy);
    });
}

// "put into" an element whose key is text (of the hash), which the array keeps without naming it.
static bool StoreExecValueAtText(ZVVariable *variable, ZVExecContext &ctxt, ZVExecValue &x_value, ZVStringRef key,
                                 uint32_t hash)
{
    bool case_sensitive = ZVExecContextIsCaseSensitive(ctxt);
    return StoreExecValueAtKey(variable, ctxt, x_value, [&](ZVArrayRef array, ZVValueRef copy) {
        return ZVArrayStoreElementWithText(array, case_sensitive, key, hash, copy);
    });
}

// "put into" an element whose key is native characters (of the hash).
static bool StoreExecValueAtChars(ZVVariable *variable, ZVExecContext &ctxt, ZVExecValue &x_value,
                                  const char_t *chars, uint32_t count, uint32_t hash)
{
    bool case_sensitive = ZVExecContextIsCaseSensitive(ctxt);
    return StoreExecValueAtKey(variable, ctxt, x_value, [&](ZVArrayRef array, ZVValueRef copy) {
        return ZVArrayStoreElementWithNativeChars(array, case_sensitive, chars, count, hash, copy);
    });
}

// The element of a lone key that the fetch finds, copied; empty when missing or without an array.
template <typename Fetch> static bool EvalAtKey(ZVVariable *variable, ZVExecValue &r_value, Fetch fetch)
{
    ZVValueRef element;
    // The tag is tested before the callback runs, so the callback may rely on a real array. The
    // fetched element is borrowed and is copied below before anything can change the array.
    if (variable->value.type != kZVExecValueTagArrayRef || !fetch(variable->value.arrayref_value, element))
        element = reinterpret_cast<ZVValueRef>(ZVEmptyString);
    ZVValueRef copy;
    if (!ZVValueCopy(element, copy))
        return false;
    r_value = ZVExecValue{};
    r_value.valueref_value = copy;
    r_value.type = kZVExecValueTagValueRef;
    return true;
}

static bool EvalAtIndex(ZVVariable *variable, uint32_t index, ZVExecValue &r_value)
{
    return EvalAtKey(variable, r_value, [&](ZVArrayRef array, ZVValueRef &element) {
        return ZVArrayFetchElementWithIndex(array, int32_t(index), element);
    });
}

static bool EvalAtText(ZVVariable *variable, ZVExecContext &ctxt, ZVStringRef key, uint32_t hash, ZVExecValue &r_value)
{
    bool case_sensitive = ZVExecContextIsCaseSensitive(ctxt);
    return EvalAtKey(variable, r_value, [&](ZVArrayRef array, ZVValueRef &element) {
        return ZVArrayFetchElementWithText(array, case_sensitive, key, hash, element);
    });
}

static bool EvalAtChars(ZVVariable *variable, ZVExecContext &ctxt, const char_t *chars, uint32_t count, uint32_t hash,
                        ZVExecValue &r_value)
{
    bool case_sensitive = ZVExecContextIsCaseSensitive(ctxt);
    return EvalAtKey(variable, r_value, [&](ZVArrayRef array, ZVValueRef &element) {
        return ZVArrayFetchElementWithNativeChars(array, case_sensitive, chars, count, hash, element);
    });
}

// Data joined to a target that can be read as bytes makes the target data, even when it held plain
// text before. Any other pair is joined as text: data put after text with characters outside the
// native set turns into text itself, so those characters are kept.
bool ZVVariableCombineValue(ZVVariable *variable, ZVExecContext &ctxt, ZVValueRef value, const ZVNameRef *keys,
                            uint32_t count, ZVVariableStoreMode mode)
{
    if (value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeData &&
        ZVVariableIsByteCompatible(variable, ctxt, keys, count))
        return ZVVariableCombineData(variable, ctxt, reinterpret_cast<ZVDataRef>(value), keys, count, mode);
    ZVStringRef text;
    if (!ZVExecContextConvertToString(ctxt, value != nullptr ? value : ZVNull, text))
        return false;
    bool combined = ZVVariableCombineString(variable, ctxt, text, keys, count, mode);
    ZVValueRelease(text);
    return combined;
}

bool ZVVariableCombineExecValue(ZVVariable *variable, ZVExecContext &ctxt, ZVExecValue &x_value,
                                const ZVNameRef *keys, uint32_t count, ZVVariableStoreMode mode)
{
    // The caller's record is emptied first, so it has nothing left to free however this ends.
    // Retag then uncovers data that arrived under the general value tag, which would otherwise
    // miss the byte route.
    ZVExecValue taken = x_value;
    x_value = ZVExecValue{};
    x_value.type = kZVExecValueTagNone;
    Retag(taken);
    ZVExecValueTag from = taken.type == kZVExecValueTagNone ? kZVExecValueTagValueRef : taken.type;
    // An empty record is given a real null reference to convert. It is retained because the
    // conversion takes over what it is handed.
    if (taken.type == kZVExecValueTagNone && taken.valueref_value == nullptr)
        taken.valueref_value = ZVValueRetain(ZVNull);
    bool as_data = taken.type == kZVExecValueTagDataRef && ZVVariableIsByteCompatible(variable, ctxt, keys, count);
    if (as_data)
    {
        ZVDataRef data = taken.dataref_value;
        bool combined = ZVVariableCombineData(variable, ctxt, data, keys, count, mode);
        ZVValueRelease(data);
        return combined;
    }
    ZVStringRef text = nullptr;
    if (!ZVExecValueConvert(ctxt, from, &taken, kZVExecValueTagStringRef, &text) || IsFailureStatus(ctxt))
    {
        // The status is put back to normal but the answer is still false, so the caller learns of
        // the failure from the answer alone and has to raise its own error if it wants one.
        if (IsFailureStatus(ctxt))
            ctxt.status = kZVExecStatusNormal;
        return false;
    }
    bool combined = ZVVariableCombineString(variable, ctxt, text, keys, count, mode);
    ZVValueRelease(text);
    return combined;
}

// The text is borrowed from the variable and may be edited in place. The editor has to call
// ZVVariableNotifyChanged itself when done, as nothing here sees those edits.
ZVStringRef ZVVariableMutableText(ZVVariable *variable, ZVExecContext &ctxt)
{
    return EnsureMutableString(variable, ctxt) ? variable->value.stringref_value : nullptr;
}

// A whole variable is edited in place, so a loop of "put x after v" does not copy the text each
// time once v holds mutable text of its own. An element is taken out, edited and stored back,
// which costs a copy per call.
bool ZVVariableCombineString(ZVVariable *variable, ZVExecContext &ctxt, ZVStringRef string, const ZVNameRef *keys,
                             uint32_t count, ZVVariableStoreMode mode)
{
    if (mode != kZVVariableStoreAfter && mode != kZVVariableStoreBefore)
        return false;
    if (count == 0)
    {
        if (!EnsureMutableString(variable, ctxt) || !Combine(variable->value.stringref_value, string, mode))
            return false;
    }
    else
    {
        bool case_sensitive = ZVExecContextIsCaseSensitive(ctxt);
        ZVStringRef mutable_text;
        // A missing element comes back as the empty string, so adding "b" after a key that does
        // not exist creates that element as "b". The conversion may hand out the element's own
        // text with one more hold on it, so it must not be edited yet.
        if (!ZVExecContextConvertToString(ctxt, FetchElement(variable, keys, count, case_sensitive), mutable_text))
            return false;
        if (!MakeMutableString(mutable_text))
        {
            // This release covers both ways of failing: the reference is still the caller's, or it
            // was consumed and is null.
            ZVValueRelease(mutable_text);
            return false;
        }
        bool stored = Combine(mutable_text, string, mode) &&
                      ZVVariableStoreOnPath(variable, keys, count, case_sensitive,
                                            reinterpret_cast<ZVValueRef>(mutable_text));
        ZVValueRelease(mutable_text);
        if (!stored)
            return false;
    }
    ZVVariableNotifyChanged(variable, ctxt);
    return true;
}

// The byte counterpart of ZVVariableCombineString. It does not test whether the target can be read
// as bytes; callers that are unsure ask ZVVariableIsByteCompatible first, because the target is
// made data here whatever it held.
bool ZVVariableCombineData(ZVVariable *variable, ZVExecContext &ctxt, ZVDataRef data, const ZVNameRef *keys,
                           uint32_t count, ZVVariableStoreMode mode)
{
    if (mode != kZVVariableStoreAfter && mode != kZVVariableStoreBefore)
        return false;
    if (count == 0)
    {
        if (!EnsureMutableData(variable, ctxt) || !CombineBytes(variable->value.dataref_value, data, mode))
            return false;
    }
    else
    {
        bool case_sensitive = ZVExecContextIsCaseSensitive(ctxt);
        ZVDataRef mutable_bytes;
        if (!ZVExecContextConvertToData(ctxt, FetchElement(variable, keys, count, case_sensitive), mutable_bytes))
            return false;
        if (!MakeMutableData(mutable_bytes))
        {
            ZVValueRelease(mutable_bytes);
            return false;
        }
        bool stored = CombineBytes(mutable_bytes, data, mode) &&
                      ZVVariableStoreOnPath(variable, keys, count, case_sensitive,
                                            reinterpret_cast<ZVValueRef>(mutable_bytes));
        ZVValueRelease(mutable_bytes);
        if (!stored)
            return false;
    }
    ZVVariableNotifyChanged(variable, ctxt);
    return true;
}

// One choice, bytes or text, holds for the whole edit, and start and length count in that unit.
// Bytes are used only when the new value is data and the target fits in bytes; otherwise both
// sides are made text. The new value may be longer or shorter than the span it replaces, and null
// is read as the null value.
bool ZVVariableReplaceRange(ZVVariable *variable, ZVExecContext &ctxt, ZVValueRef value, uint32_t start,
                            uint32_t length, const ZVNameRef *keys, uint32_t count)
{
    bool case_sensitive = ZVExecContextIsCaseSensitive(ctxt);
    bool bytes = value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeData &&
                 ZVVariableIsByteCompatible(variable, ctxt, keys, count);
    if (bytes)
    {
        ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
        if (count == 0)
        {
            if (!EnsureMutableData(variable, ctxt) ||
                !ZVDataReplaceRange(variable->value.dataref_value, start, length, data))
                return false;
        }
        else
        {
            // The element is edited as a private copy and stored only when the edit worked, so a
            // failed replacement leaves the array's element as it was.
            ZVDataRef mutable_element;
            if (!ZVExecContextConvertToData(ctxt, FetchElement(variable, keys, count, case_sensitive),
                                            mutable_element))
                return false;
            if (!MakeMutableData(mutable_element))
            {
                ZVValueRelease(mutable_element);
                return false;
            }
            bool stored = ZVDataReplaceRange(mutable_element, start, length, data) &&
                          ZVVariableStoreOnPath(variable, keys, count, case_sensitive,
                                                reinterpret_cast<ZVValueRef>(mutable_element));
            ZVValueRelease(mutable_element);
            if (!stored)
                return false;
        }
    }
    else
    {
        ZVStringRef text;
        if (!ZVExecContextConvertToString(ctxt, value != nullptr ? value : ZVNull, text))
            return false;
        bool done;
        if (count == 0)
            done = EnsureMutableString(variable, ctxt) &&
                   ZVStringReplaceRange(variable->value.stringref_value, start, length, text);
        else
        {
            ZVStringRef mutable_element;
            done = ZVExecContextConvertToString(ctxt, FetchElement(variable, keys, count, case_sensitive),
                                                mutable_element);
            if (done)
            {
                if (!MakeMutableString(mutable_element))
                {
                    ZVValueRelease(mutable_element);
                    done = false;
                }
                else
                {
                    done = ZVStringReplaceRange(mutable_element, start, length, text) &&
                           ZVVariableStoreOnPath(variable, keys, count, case_sensitive,
                                                 reinterpret_cast<ZVValueRef>(mutable_element));
                    ZVValueRelease(mutable_element);
                }
            }
        }
        ZVValueRelease(text);
        if (!done)
            return false;
    }
    ZVVariableNotifyChanged(variable, ctxt);
    return true;
}

// Data stays data and everything else is made text first, so deleting from a number leaves text,
// not a number. Retag comes first because data under the general value tag would otherwise be
// turned into text.
bool ZVVariableDeleteRange(ZVVariable *variable, ZVExecContext &ctxt, uint32_t start, uint32_t length)
{
    Retag(variable->value);
    bool done;
    if (variable->value.type == kZVExecValueTagDataRef)
        done = EnsureMutableData(variable, ctxt) && ZVDataRemoveRange(variable->value.dataref_value, start, length);
    else
        done = EnsureMutableString(variable, ctxt) &&
               ZVStringRemoveRange(variable->value.stringref_value, start, length);
    if (!done)
        return false;
    ZVVariableNotifyChanged(variable, ctxt);
    return true;
}

bool ZVVariableDeleteRangeOnPath(ZVVariable *variable, ZVExecContext &ctxt, uint32_t start, uint32_t length,
                                 const ZVNameRef *keys, uint32_t count)
{
    if (count == 0)
        return ZVVariableDeleteRange(variable, ctxt, start, length);
    // Deleting is done as a replacement by an empty value of the element's own kind. An empty
    // string against a data element would push the edit down the text route and leave the element
    // as text.
    ZVValueRef element = FetchElement(variable, keys, count, ZVExecContextIsCaseSensitive(ctxt));
    ZVValueRef empty = ZVValueGetTypeCode(element) == kZVValueTypeCodeData
                           ? reinterpret_cast<ZVValueRef>(ZVEmptyData)
                           : reinterpret_cast<ZVValueRef>(ZVEmptyString);
    return ZVVariableReplaceRange(variable, ctxt, empty, start, length, keys, count);
}

// Kept out of line so that the short test in ZVVariableNotifyChanged stays cheap at its many call
// sites. It runs after the store, so the mirrors and the watches see the new value.
static __attribute__((noinline)) void NotifyMirrorsAndWatches(ZVVariable *variable, ZVExecContext &ctxt)
{
    char *env_name;
    if ((variable->flags & kZVVariableFlagEnvironment) != 0)
    {
        // For "$1" or "$#" this answers false although the flag is set, so argument globals are
        // changed without touching the environment. Each step that fails is passed over: the
        // variable keeps its value and the mirror its old one.
        if (EnvironmentNameOf(variable, env_name))
        {
            ZVStringRef text;
            if (ValueAsText(variable, ctxt, text))
            {
                char *utf8;
                if (ZVStringConvertToUTF8String(text, utf8))
                {
                    ZVPlatformEnvironmentSet(env_name, utf8);
                    ZVMemoryDeallocate(utf8);
                }
                ZVValueRelease(text);
            }
            ZVMemoryDeallocate(env_name);
        }
    }
    else if ((variable->flags & kZVVariableFlagMessageBox) != 0)
    {
        ZVStringRef text;
        if (ValueAsText(variable, ctxt, text))
        {
            ZVTheMessageBoxHost.Get().Show(reinterpret_cast<ZVValueRef>(text));
            ZVValueRelease(text);
        }
    }

    if (ZVWatchedVariableCount == 0 || variable->name == nullptr)
        return;
    // Read once before the loop. With no handler running it is null, and entries that name a
    // handler are then skipped.
    ZVNameRef handler_name = ctxt.handler != nullptr ? ZVHandlerGetName(ctxt.handler) : nullptr;
    for (uint32_t i = 0; i < ZVWatchedVariableCount; ++i)
    {
        const ZVWatchedVariable &entry = ZVWatchedVariableTable[i];
        // A null field in an entry matches anything, except the variable name, which must be
        // given. So an entry with an object and no handler applies to that variable in any handler
        // of that object.
        if (entry.object != nullptr && entry.object != ctxt.object)
            continue;
        if (entry.handler != nullptr &&
            (handler_name == nullptr || !ZVNameIsEqualToCaseless(entry.handler, handler_name)))
            continue;
        if (entry.variable == nullptr || !ZVNameIsEqualToCaseless(entry.variable, variable->name))
            continue;
        // An entry tied to neither an object nor a handler is about a global. Without this test it
        // would also fire for locals that happen to share the global's name.
        if (entry.object == nullptr && entry.handler == nullptr && (variable->flags & kZVVariableFlagGlobal) == 0)
            continue;
        // The first entry that applies decides.
        bool send = true;
        if (entry.condition != nullptr && !ZVStringIsEmpty(entry.condition))
        {
            // The condition must prove itself: with no running handler to evaluate it in, or with
            // an expression that fails or does not give a boolean, nothing is sent.
            send = false;
            ZVValueRef result;
            if (ctxt.handler != nullptr && ZVHandlerEvalExpression(ctxt.handler, ctxt, entry.condition, result))
            {
                uint8_t truth = 0;
                send = ZVExecContextConvertToBool(ctxt, result, truth) && truth != 0;
                ZVValueRelease(result);
            }
            // An error inside a watch condition belongs to the watch, not to the script, so the
            // script's status is put back and it carries on after the store.
            if (IsFailureStatus(ctxt))
                ctxt.status = kZVExecStatusNormal;
        }
        if (send)
            ZVDebuggerSendUpdateVariable(ctxt, ZVVariableGetValue(variable), variable->name);
        // Leaves even when the condition said no, so a later entry for the same variable is not
        // tried.
        return;
    }
}

void ZVVariableNotifyChanged(ZVVariable *variable, ZVExecContext &ctxt)
{
    // The usual case: nothing mirrors or watches the variable.
    if ((variable->flags & (kZVVariableFlagEnvironment | kZVVariableFlagMessageBox)) != 0 ||
        ZVWatchedVariableCount != 0)
        NotifyMirrorsAndWatches(variable, ctxt);
}

// ---- Containers ----------------------------------------------------------------------------------

bool ZVContainerCreateWithPath(ZVVariable *variable, ZVNameRef *keys, uint32_t count, ZVContainer *&r_container)
{
    ZVContainer *container;
    if (!ZVRecordNew(container))
        return false;
    // The container takes over the key array and one reference to each key, but not the variable,
    // which has to outlive it. On failure nothing has been taken and the caller still owns the
    // keys.
    container->variable = variable;
    container->keys = keys;
    container->key_count = count;
    // This flag serves ZVContainerFetch and ZVContainerStore, which have no context to ask. The
    // forms that are given a context go by that context's setting instead.
    container->case_sensitive = 0;
    r_container = container;
    return true;
}

bool ZVContainerCreate(ZVVariable *variable, ZVContainer *&r_container)
{
    return ZVContainerCreateWithPath(variable, nullptr, 0, r_container);
}

// Releases each key, then the array, then the record. The keys must therefore be references of the
// container's own and the array one made by the engine's memory routines, as in
// ZVVariableReferenceEvalContainer.
void ZVContainerRelease(ZVContainer *container)
{
    if (container == nullptr)
        return;
    for (uint32_t i = 0; i < container->key_count; ++i)
        ZVValueRelease(container->keys[i]);
    ZVMemoryDeleteArray(container->keys);
    ZVRecordDelete(container);
}

bool ZVContainerEval(ZVContainer *container, ZVExecContext &ctxt, ZVValueRef &r_value)
{
    return ZVVariableCopyElement(container->variable, container->keys, container->key_count,
                                 ZVExecContextIsCaseSensitive(ctxt), r_value);
}

bool ZVContainerEvalExecValue(ZVContainer *container, ZVExecContext &ctxt, ZVExecValue &r_value)
{
    return ZVVariableEvalPath(container->variable, ctxt, container->keys, container->key_count, r_value);
}

// Borrowed, unlike ZVContainerEval, which gives the caller a copy. The answer holds until the
// variable changes.
ZVValueRef ZVContainerFetch(ZVContainer *container)
{
    if (container->key_count == 0)
        return ZVVariableGetValue(container->variable);
    return FetchElement(container->variable, container->keys, container->key_count, container->case_sensitive == 1);
}

// A bare store: no notification is sent, so the environment, the message box and the watches do
// not hear of it. ZVContainerStoreWithMode is the form that tells them.
bool ZVContainerStore(ZVContainer *container, ZVValueRef value)
{
    return ZVVariableStoreOnPath(container->variable, container->keys, container->key_count,
                                 container->case_sensitive == 1, value);
}

bool ZVContainerStoreWithMode(ZVContainer *container, ZVExecContext &ctxt, ZVValueRef value,
                              ZVVariableStoreMode mode)
{
    return ZVVariableStore(container->variable, ctxt, value, container->keys, container->key_count, mode);
}

bool ZVContainerStoreExecValue(ZVContainer *container, ZVExecContext &ctxt, ZVExecValue &x_value,
                               ZVVariableStoreMode mode)
{
    return ZVVariableStoreExecValueOnPath(container->variable, ctxt, x_value, container->keys,
                                          container->key_count, mode);
}

// ---- References ----------------------------------------------------------------------------------

ZVVariableReference::~ZVVariableReference()
{
    // The expressions go first and the array that lists them second, since the array is needed to
    // reach them. The variable and the handler are only pointed at and stay.
    ZVExpressionDeleteArray(keys, key_count);
    ZVMemoryDeleteArray(keys);
}

ZVVariableReference *ZVVariableCreateReference(ZVVariable *variable)
{
    ZVVariableReference *reference = new (std::nothrow) ZVVariableReference();
    if (reference != nullptr)
        reference->variable = variable;
    return reference;
}

// Refers to a local by handler and slot number and not by pointer, because the variable in that
// slot is looked up anew at each access. The variable pointer is left null, which is what sends
// ZVVariableReferenceResolve to the slot.
ZVVariableReference *ZVVariableCreateLocalReference(ZVHandler *handler, uint16_t index, bool parameter)
{
    ZVVariableReference *reference = new (std::nothrow) ZVVariableReference();
    if (reference != nullptr)
    {
        reference->handler = handler;
        reference->index = index;
        reference->flags = parameter ? kZVVariableReferenceParameter : 0;
    }
    return reference;
}

// Carries both a variable and an index. The index counts when the script runs as a parent script
// with its own set of locals; otherwise the variable is used directly.
ZVVariableReference *ZVVariableCreateScriptLocalReference(ZVVariable *variable, uint16_t index)
{
    ZVVariableReference *reference = ZVVariableCreateReference(variable);
    if (reference != nullptr)
    {
        reference->index = index;
        reference->flags = kZVVariableReferenceScriptLocal;
    }
    return reference;
}

// Reads bracketed keys for as long as they follow each other, so "a[1][x]" adds two expressions
// and "a" none. The end of the script after a key is a normal end. On an error, the keys read so
// far stay with the reference and go when it is deleted.
bool ZVVariableReferenceParseKeys(ZVVariableReference *reference, ZVScriptPoint &sp)
{
    for (;;)
    {
        ZVCharClass type;
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
            return true;
        if (type != kZVCharClassLeftBracket)
        {
            // The symbol belongs to whatever follows the variable, so it is put back for the next
            // parser to read.
            ZVScriptPointBackup(sp);
            return true;
        }
        ZVExpression *key = nullptr;
        if (reference->key_count >= kZVVariableReferenceMaximumKeys ||
            ZVScriptPointParseExpression(sp, false, true, key) != kZVParseStatusNormal)
        {
            delete key;
            ZVErrorListAddAtScriptPoint(ZVParseErrorList, 442, sp);
            return false;
        }
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassRightBracket)
        {
            delete key;
            ZVErrorListAddAtScriptPoint(ZVParseErrorList, 443, sp);
            return false;
        }
        // The resize works on a copy of the count, and key_count goes up only together with the
        // slot that is filled. The destructor therefore does not meet an unfilled slot when the
        // resize fails.
        uint32_t count = reference->key_count;
        if (!ZVMemoryResizeArray(count + 1, reference->keys, count))
        {
            delete key;
            return false;
        }
        reference->keys[reference->key_count++] = key;
    }
}

// The order of the tests matters. A script local also has a fixed variable, so the parent script's
// set has to be asked before that variable is returned. For a parameter the answer is the variable
// alone: any keys of the argument are dropped, so callers that need the element go through
// EvalPath.
ZVVariable *ZVVariableReferenceResolve(ZVVariableReference *reference, ZVExecContext &ctxt)
{
    if ((reference->flags & kZVVariableReferenceScriptLocal) != 0 && ctxt.parent_script_use != nullptr)
        return ZVTheParentScriptHost.Get().UseLocal(ctxt.parent_script_use, reference->index);
    if (reference->variable != nullptr)
        return reference->variable;
    if (reference->handler == nullptr)
        return nullptr;
    if ((reference->flags & kZVVariableReferenceParameter) != 0)
    {
        ZVContainer *container = ZVHandlerGetParameterContainer(reference->handler, reference->index);
        return container != nullptr ? container->variable : nullptr;
    }
    // The running call's slot, read in place: every access to a local comes this way.
    ZVHandler *handler = reference->handler;
    return reference->index < handler->variable_count ? handler->variables[reference->index] : nullptr;
}

namespace
{

// The keys of one access, evaluated: up to four held in place, so that the usual access makes
// no heap block for its path; more move to the heap. A lone key that is a whole number whose
// text is its digits is kept as that number (index), and a lone key of text as that text (or, when
// its expression can write it, as its native characters), until a name is needed.
struct KeyPath
{
    // The path owns one reference to each key it lists. At any time a lone key sits in just one
    // form: listed here, or as index, text or chars.
    ZVNameRef inline_keys[4];
    ZVNameRef *keys = inline_keys;
    uint32_t count = 0;
    uint32_t capacity = 4;
    // Zero means that no index is held, which works because IndexKeyOf accepts only numbers from 1
    // up.
    uint32_t index = 0;
    ZVStringRef text = nullptr;
    uint32_t text_hash = 0; // of the text or the characters
    // Only a lone key that fits in these bytes is held this way; the size of this buffer is also
    // what LoneKeyChars gives the expression as its limit.
    char_t chars[64];
    uint32_t chars_count = 0;
    bool has_chars = false;

    KeyPath() = default;
    // keys may point at this object's own inline_keys, so a copied path would point into the old
    // object and both would release the same references.
    KeyPath(const KeyPath &) = delete;
    KeyPath &operator=(const KeyPath &) = delete;
    ~KeyPath()
    {
        ZVValueRelease(text);
        for (uint32_t i = 0; i < count; ++i)
            ZVValueRelease(keys[i]);
        if (keys != inline_keys)
            ZVMemoryDeleteArray(keys);
    }
};

// Takes over the key on both outcomes: on failure it is released here, so the caller must not
// release it again. When the path is full its size doubles, so the fifth key moves four keys to a
// block of eight and the ninth moves eight to a block of sixteen.
bool AppendKey(KeyPath &x_path, ZVNameRef key)
{
    if (x_path.count == x_path.capacity)
    {
        ZVNameRef *keys;
        if (!ZVMemoryNewArray(x_path.capacity * 2, keys))
        {
            ZVValueRelease(key);
            return false;
        }
        for (uint32_t i = 0; i < x_path.count; ++i)
            keys[i] = x_path.keys[i];
        if (x_path.keys != x_path.inline_keys)
            ZVMemoryDeleteArray(x_path.keys);
        x_path.keys = keys;
        x_path.capacity *= 2;
    }
    x_path.keys[x_path.count++] = key;
    return true;
}

// The key of a number that names an element by its plain digits: a whole number from 1 up whose
// text under the number format is those digits (as ZVRealFormatInto writes whole numbers).
bool IndexKeyOf(const ZVExecContext &ctxt, double number, uint32_t &r_index)
{
    // Written as a negated range so that NaN, which fails every comparison, is turned away as
    // well. The upper bound also makes the conversion to a whole number below well defined.
    if (!(number >= 1 && number <= double(INT32_MAX)))
        return false;
    uint32_t whole = uint32_t(number);
    uint32_t width = ctxt.number_format_width, maximum = ctxt.number_format_maximum;
    // For 3.0 the whole part equals the number and the index is 3; for 2.5 the whole part is 2,
    // which differs, so the key is named from its text. The number format counts too: if it would
    // write 3 as "3.00", the element's key is that text and not the index 3.
    if (double(whole) != number || !ZVNumberFormatWritesWholeDigits(width, maximum, ctxt.number_format_minimum))
        return false;
    r_index = whole;
    return true;
}

// The lone key of the path kept as an index or as text made a name, for the forms that take
// names.
bool NameIndexKey(KeyPath &x_path)
{
    // Must run before keys and count are handed on, because a lone key held in one of the short
    // forms leaves count at 0 and would read as a path without keys. A path whose keys are already
    // listed passes through unchanged.
    ZVNameRef name;
    if (x_path.has_chars)
    {
        x_path.has_chars = false;
        return ZVNameCreateWithNativeChars(x_path.chars, x_path.chars_count, name) && AppendKey(x_path, name);
    }
    if (x_path.text != nullptr)
    {
        bool named = ZVNameCreate(x_path.text, name);
        ZVValueRelease(x_path.text);
        x_path.text = nullptr;
        return named && AppendKey(x_path, name);
    }
    if (x_path.index == 0)
        return true;
    if (!ZVNameCreateWithInteger(int32_t(x_path.index), name))
        return false;
    x_path.index = 0;
    return AppendKey(x_path, name);
}

// Whether the array's keys are exactly 1 to n.
bool ArrayIsSequence(ZVArrayRef array)
{
    // The count is n and each of 1 to n is found, so there is no room for any other key. An array
    // with the keys 1, 2 and 4 has a count of 3 and fails at 3. An empty array is not a sequence.
    uint32_t n = ZVArrayGetCount(array);
    if (n == 0 || n > INT32_MAX)
        return false;
    for (uint32_t i = 1; i <= n; ++i)
    {
        ZVValueRef element;
        if (!ZVArrayFetchElementWithIndex(array, int32_t(i), element))
            return false;
    }
    return true;
}

// The array a variable holds, or none.
ZVArrayRef HeldArray(ZVVariable *variable)
{
    // Accepts the general value tag as well as the array tag, and checks the kind of the value
    // itself, since that tag says nothing about it. The answer is borrowed.
    ZVExecValueTag held = variable->value.type;
    if ((held != kZVExecValueTagArrayRef && held != kZVExecValueTagValueRef) ||
        variable->value.valueref_value == nullptr ||
        ZVValueGetTypeCode(variable->value.valueref_value) != kZVValueTypeCodeArray)
        return nullptr;
    return variable->value.arrayref_value;
}

// The native characters a lone key's expression writes without making a text, as the key's
// text would be (whatever number hint the element's place gives); false when it cannot.
inline bool LoneKeyChars(ZVExecContext &ctxt, ZVExpression *expression, char_t (&r_chars)[sizeof KeyPath::chars],
                         uint32_t &r_count)
{
    uint8_t hint = ctxt.numeric_hint;
    ctxt.numeric_hint = 0;
    bool written = expression->evalnativetext(ctxt, r_chars, sizeof r_chars, r_count);
    ctxt.numeric_hint = hint;
    return written;
}

// Adds the keys one key expression gives; false (with 620 raised) when it gives none. A lone
// key may be kept as its index. The first key of text is named as a key of the array the
// variable holds once it is evaluated (which may have changed the variable).
bool EvalKey(ZVExecContext &ctxt, ZVExpression *expression, KeyPath &x_path, bool lone, ZVVariable *variable)
{
    // A lone key the expression writes as native characters needs no text made to be found.
    if (lone && LoneKeyChars(ctxt, expression, x_path.chars, x_path.chars_count))
    {
        // No name and no text are made for the key. The hash is worked out once here, with the
        // array the variable holds now, and used again by the fetch or the store that follows.
        x_path.has_chars = true;
        x_path.text_hash = ZVArrayPrefetchNativeChars(variable != nullptr ? HeldArray(variable) : nullptr,
                                                      x_path.chars, x_path.chars_count);
        return true;
    }
    // A key is the same text wherever the element stands: a literal 1 inside a sum is not the
    // number 1 made text under the numberFormat.
    ZVExecValue result;
    uint8_t hint = ctxt.numeric_hint;
    ctxt.numeric_hint = 0;
    bool evaluated = ZVExecContextEvalExprAsIs(ctxt, expression, 620, result);
    ctxt.numeric_hint = hint;
    if (!evaluated)
        return false;
    // A real key (a loop counter, a sum) is named from its text without boxing the number.
    if (result.type == kZVExecValueTagDouble)
    {
        // Taken only for a lone key, because a path of several keys goes to routines that need
        // names for each of them.
        if (lone && IndexKeyOf(ctxt, result.double_value, x_path.index))
            return true;
        ZVNameRef name;
        if (ZVExecContextConvertDoubleToName(ctxt, result.double_value, name))
            return AppendKey(x_path, name);
        ZVExecContextLegacyThrow(ctxt, 620);
        if (!IsFailureStatus(ctxt))
            ctxt.status = kZVExecStatusError;
        return false;
    }
    if (lone && result.type == kZVExecValueTagStringRef)
    {
        // The text moves from the result to the path, whose destructor releases it.
        x_path.text = result.stringref_value;
        x_path.text_hash = ZVArrayPrefetchText(variable != nullptr ? HeldArray(variable) : nullptr, x_path.text);
        return true;
    }
    // A text key that is first in a longer path is named through the array it will be looked up
    // in. The array is fetched only now, after the expression ran, since running it may have given
    // the variable another value.
    ZVArrayRef target = result.type == kZVExecValueTagStringRef && variable != nullptr ? HeldArray(variable) : nullptr;
    if (target != nullptr)
    {
        ZVNameRef name;
        bool named = ZVArrayCreateKeyName(target, result.stringref_value, name);
        ZVExecValueFree(result);
        if (named)
            return AppendKey(x_path, name);
        ZVExecContextLegacyThrow(ctxt, 620);
        if (!IsFailureStatus(ctxt))
            ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVExecValue boxed;
    if (!ZVExecValueConvert(ctxt, result.type, &result, kZVExecValueTagValueRef, &boxed) ||
        ZVExecContextHasError(ctxt))
    {
        ZVExecContextLegacyThrow(ctxt, 620);
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVValueRef value = boxed.valueref_value;
    bool ok = true;
    ZVArrayRef array = nullptr;
    // A key that is itself an array stands for several keys: if k holds "x" and "y" at 1 and 2,
    // then a[k] is the same element as a["x"]["y"]. An array with other keys is an error, and an
    // empty one is made a single name like any other value.
    bool is_array = ZVValueGetTypeCode(value) == kZVValueTypeCodeArray;
    if (is_array && !ZVArrayIsEmpty(reinterpret_cast<ZVArrayRef>(value)))
    {
        array = reinterpret_cast<ZVArrayRef>(value);
        if (!ArrayIsSequence(array))
        {
            ZVExecContextLegacyThrow(ctxt, 620);
            ok = false;
        }
        else
        {
            uint32_t n = ZVArrayGetCount(array);
            for (uint32_t i = 1; ok && i <= n; ++i)
            {
                ZVValueRef element;
                ZVNameRef name;
                // The answer need not be checked, because ArrayIsSequence has just found each of
                // these indexes.
                ZVArrayFetchElementWithIndex(array, int32_t(i), element);
                if (!ZVExecContextConvertToName(ctxt, element, name))
                {
                    ZVExecContextLegacyThrow(ctxt, 620);
                    ok = false;
                }
                else
                    ok = AppendKey(x_path, name);
            }
        }
    }
    else
    {
        ZVNameRef name;
        if (!ZVExecContextConvertToName(ctxt, value, name))
        {
            ZVExecContextLegacyThrow(ctxt, 620);
            ok = false;
        }
        else
            ok = AppendKey(x_path, name);
    }
    ZVValueRelease(value);
    if (!ok && !IsFailureStatus(ctxt))
        ctxt.status = kZVExecStatusError;
    return ok;
}

// The variable and the evaluated keys of a reference with keys or a parameter's path.
bool EvalPath(ZVVariableReference *reference, ZVExecContext &ctxt, ZVVariable *&r_variable, KeyPath &r_path)
{
    if ((reference->flags & kZVVariableReferenceParameter) != 0)
    {
        ZVContainer *parameter = reference->handler != nullptr
                                     ? ZVHandlerGetParameterContainer(reference->handler, reference->index)
                                     : nullptr;
        if (parameter == nullptr)
        {
            ctxt.status = kZVExecStatusError;
            return false;
        }
        // A parameter may stand for an element of the caller's array, so that element's keys come
        // first and the reference's own follow. For an argument t["a"] and the access p["b"] the
        // path is "a", "b" on t. The keys are retained because the path releases what it lists.
        r_variable = parameter->variable;
        for (uint32_t i = 0; i < parameter->key_count; ++i)
            if (!AppendKey(r_path, ZVValueRetain(parameter->keys[i])))
                goto failed;
    }
    else
    {
        r_variable = ZVVariableReferenceResolve(reference, ctxt);
        if (r_variable == nullptr)
        {
            ctxt.status = kZVExecStatusError;
            return false;
        }
    }
    // The short forms are allowed only for a single key with nothing before it. The variable is
    // passed along only for the first key, as later keys belong to nested arrays and not to the
    // one the variable holds.
    for (uint32_t i = 0; i < reference->key_count && !IsFailureStatus(ctxt); ++i)
        if (!EvalKey(ctxt, reference->keys[i], r_path, reference->key_count == 1 && r_path.count == 0,
                     r_path.count == 0 ? r_variable : nullptr))
            break;
    if (!IsFailureStatus(ctxt))
        return true;

failed:
    if (!IsFailureStatus(ctxt))
        ctxt.status = kZVExecStatusError;
    return false;
}

// The index of a reference's lone key when the key is a variable holding a whole number whose
// text is its digits, read in place: the short form of EvalPath for a[i]. 0 sends the caller to
// EvalPath (reading a variable twice changes nothing).
uint32_t LoneIndexInPlace(ZVVariableReference *reference, ZVExecContext &ctxt)
{
    // Parameters are left to EvalPath because the argument may bring keys of its own.
    if (reference->key_count != 1 || (reference->flags & kZVVariableReferenceParameter) != 0)
        return 0;
    ZVExpression *key = reference->keys[0];
    double number;
    uint32_t index;
    // The key has to be a plain variable that holds a number; an expression with operators or
    // calls is not tried here, since it would run a second time in EvalPath when this answers 0.
    if (key->plain_operand != 2 || !key->evalnumber(ctxt, number) || !IndexKeyOf(ctxt, number, index))
        return 0;
    return index;
}

} // namespace

bool ZVVariableReferenceEvalContainer(ZVVariableReference *reference, ZVExecContext &ctxt,
                                      ZVContainer *&r_container)
{
    ZVVariable *variable;
    KeyPath path;
    if (!EvalPath(reference, ctxt, variable, path))
        return false;
    // A container keeps its keys as names, so a lone key held as an index, text or characters is
    // named now.
    if (!NameIndexKey(path))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVNameRef *keys = nullptr;
    if (path.count != 0 && !ZVMemoryNewArray(path.count, keys))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    // The references are moved, not retained. Until the container exists the path still counts
    // them, so a failure frees just the new array here and the path's destructor releases the
    // keys.
    for (uint32_t i = 0; i < path.count; ++i)
        keys[i] = path.keys[i];
    if (!ZVContainerCreateWithPath(variable, keys, path.count, r_container))
    {
        ZVMemoryDeleteArray(keys);
        ctxt.status = kZVExecStatusError;
        return false;
    }
    path.count = 0; // the container holds the keys now
    return true;
}

static bool IsPlain(ZVVariableReference *reference)
{
    return reference->key_count == 0 && (reference->flags & kZVVariableReferenceParameter) == 0;
}

// Three routes, cheapest first: a whole variable is copied out, a lone whole-number key held in a
// variable is read by index, and the rest goes through EvalPath. Failures show in the context's
// status, as there is no answer to test. The result belongs to the caller.
void ZVVariableReference::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    if (IsPlain(this))
    {
        ZVVariable *resolved = ZVVariableReferenceResolve(this, ctxt);
        // A plain number, boolean or geometry is copied as it is; a held value is copied.
        if (resolved != nullptr && ZVExecValueIsPlainTag(resolved->value.type))
            r_value = resolved->value;
        else if (resolved == nullptr || !ZVVariableCopyExecValue(resolved, ctxt, r_value))
            ctxt.status = kZVExecStatusError;
        return;
    }
    ZVVariable *variable;
    uint32_t index = LoneIndexInPlace(this, ctxt);
    // When the variable cannot be resolved, control goes on to EvalPath, which resolves it again
    // and sets the error status.
    if (index != 0 && (variable = ZVVariableReferenceResolve(this, ctxt)) != nullptr)
    {
        if (!EvalAtIndex(variable, index, r_value))
            ctxt.status = kZVExecStatusError;
        return;
    }
    KeyPath path;
    if (!EvalPath(this, ctxt, variable, path))
        return;
    if (path.index != 0   ? !EvalAtIndex(variable, path.index, r_value)
        : path.has_chars       ? !EvalAtChars(variable, ctxt, path.chars, path.chars_count, path.text_hash, r_value)
        : path.text != nullptr ? !EvalAtText(variable, ctxt, path.text, path.text_hash, r_value)
                               : !ZVVariableEvalPath(variable, ctxt, path.keys, path.count, r_value))
        ctxt.status = kZVExecStatusError;
}

bool ZVVariableReference::evalnumber(ZVExecContext &ctxt, double &r_number)
{
    return ZVVariableReferenceFetchDouble(this, ctxt, r_number);
}

bool ZVVariableReference::evalcontainer(ZVExecContext &ctxt, ZVContainer *&r_container)
{
    if (IsPlain(this))
    {
        ZVVariable *resolved = ZVVariableReferenceResolve(this, ctxt);
        if (resolved == nullptr)
        {
            ctxt.status = kZVExecStatusError;
            return false;
        }
        return ZVContainerCreate(resolved, r_container);
    }
    return ZVVariableReferenceEvalContainer(this, ctxt, r_container);
}

// Answers null for a reference with keys and for any parameter, even one whose argument is a whole
// variable. Callers have to treat null as "use the general forms" and not as an error.
ZVVariable *ZVVariableReference::getvariable(ZVExecContext &ctxt)
{
    return IsPlain(this) ? ZVVariableReferenceResolve(this, ctxt) : nullptr;
}

ZVVariableReference *ZVVariableReference::getrootvariablereference() { return this; }

// Lends the operand's text without copying it, or answers null when that is not possible; null
// then means that the operand has to be evaluated, not that it is empty. The text holds only while
// the literal or the variable stays unchanged. An unset variable is refused because its text is
// its name.
ZVStringRef ZVExpressionTextInPlace(ZVExecContext &ctxt, ZVExpression *operand)
{
    if (operand->plain_operand == 1)
    {
        ZVValueRef value = static_cast<ZVStringLiteral *>(operand)->value;
        ZVValueTypeCode kind = ZVValueGetTypeCode(value);
        return kind == kZVValueTypeCodeName     ? ZVNameGetString(reinterpret_cast<ZVNameRef>(value))
               : kind == kZVValueTypeCodeString ? reinterpret_cast<ZVStringRef>(value)
                                                : nullptr;
    }
    auto *reference = operand->plain_operand == 2 ? static_cast<ZVVariableReference *>(operand) : nullptr;
    ZVVariable *held =
        reference != nullptr && IsPlain(reference) ? ZVVariableReferenceResolve(reference, ctxt) : nullptr;
    return held != nullptr && !ZVVariableIsUnset(held) && held->value.type == kZVExecValueTagStringRef
               ? held->value.stringref_value
               : nullptr;
}

// Compares the variables and not their keys, so a[1] and a[2] count as the same. Parameters and
// locals are numbered apart, hence the flag test: parameter 1 and local 1 of one handler differ.
// Two references written separately are equal if they name the same slot.
bool ZVVariableReferenceIsSameVariable(ZVVariableReference *reference, ZVVariableReference *other)
{
    if (reference == other)
        return true;
    if (other->variable != nullptr)
        return reference->variable == other->variable;
    return reference->variable == nullptr && reference->handler == other->handler &&
           reference->index == other->index &&
           (reference->flags & kZVVariableReferenceParameter) == (other->flags & kZVVariableReferenceParameter);
}

// A double, or a whole number as a count or offset leaves it (read as its text would be).
static inline bool HeldPlainNumber(const ZVExecValue &held, double &r_number)
{
    switch (held.type)
    {
    case kZVExecValueTagDouble:
        r_number = held.double_value;
        return true;
    case kZVExecValueTagUInt:
        r_number = double(held.uint_value);
        return true;
    case kZVExecValueTagInt:
        r_number = double(held.int_value);
        return true;
    default:
        return false;
    }
}

// A quick reading that converts nothing and raises no error. False just means that no plain number
// lies ready, as for the text "12", and the caller then evaluates the reference in full.
bool ZVVariableReferenceFetchDouble(ZVVariableReference *reference, ZVExecContext &ctxt, double &r_number)
{
    if (reference->key_count != 0)
        return false;
    ZVVariable *resolved;
    bool local = ZVVariableReferenceLocalOf(reference, resolved); // the usual case, read in place
    if (!local && (reference->flags & kZVVariableReferenceParameter) != 0)
    {
        ZVContainer *parameter = reference->handler != nullptr
                                     ? ZVHandlerGetParameterContainer(reference->handler, reference->index)
                                     : nullptr;
        // An argument that is an element, such as t[1], has keys, and its variable holds the array
        // and not the number, so it is left to the full evaluation.
        if (parameter == nullptr || parameter->key_count != 0)
            return false;
        resolved = parameter->variable;
    }
    else if (!local)
        resolved = ZVVariableReferenceResolve(reference, ctxt);
    if (resolved == nullptr || ZVVariableIsUnset(resolved))
        return false;
    return HeldPlainNumber(resolved->value, r_number);
}

// Reads a[key] for arithmetic without copying the element. It answers only when the element is a
// real number value; an element holding the text "5" gives false and is converted by the full
// evaluation.
bool ZVVariableReferenceFetchElementNumber(ZVVariableReference *reference, ZVExecContext &ctxt, double &r_number)
{
    if (reference->key_count != 1 || (reference->flags & kZVVariableReferenceParameter) != 0)
        return false;
    ZVVariable *variable = ZVVariableReferenceResolve(reference, ctxt);
    if (variable == nullptr || variable->value.type != kZVExecValueTagArrayRef)
        return false;
    // The key is made as EvalKey makes a lone key.
    char_t chars[sizeof KeyPath::chars];
    uint32_t count;
    if (!LoneKeyChars(ctxt, reference->keys[0], chars, count))
        return false;
    ZVArrayRef array = variable->value.arrayref_value;
    uint32_t hash = ZVArrayPrefetchNativeChars(array, chars, count);
    ZVValueRef element;
    if (!ZVArrayFetchElementWithNativeChars(array, ZVExecContextIsCaseSensitive(ctxt), chars, count, hash, element) ||
        ZVValueGetTypeCode(element) != kZVValueTypeCodeNumber)
        return false;
    r_number = ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(element));
    return true;
}

// Goes further than ZVVariableReferenceFetchDouble in one respect: it also reads a number that has
// been boxed. ZVVariableGetValue leaves a plain double in that form, so such a variable can still
// be read quickly here.
bool ZVVariableReferenceFetchNumber(ZVVariableReference *reference, ZVExecContext &ctxt, double &r_number)
{
    if (reference->key_count != 0)
        return false;
    if ((reference->flags & kZVVariableReferenceParameter) != 0)
        return ZVVariableReferenceFetchDouble(reference, ctxt, r_number);
    // A local, a global or a script local, resolved once.
    ZVVariable *resolved;
    if (!ZVVariableReferenceLocalOf(reference, resolved))
        resolved = ZVVariableReferenceResolve(reference, ctxt);
    if (resolved == nullptr || ZVVariableIsUnset(resolved))
        return false;
    const ZVExecValue &held = resolved->value;
    if (HeldPlainNumber(held, r_number))
        return true;
    if ((held.type != kZVExecValueTagValueRef && held.type != kZVExecValueTagNumberRef) || held.valueref_value == nullptr ||
        ZVValueGetTypeCode(held.valueref_value) != kZVValueTypeCodeNumber)
        return false;
    r_number = ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(held.valueref_value));
    return true;
}

ZVVariable *ZVVariableReferenceNumberSlot(ZVVariableReference *reference, ZVExecContext &ctxt)
{
    if (!IsPlain(reference))
        return nullptr;
    return ZVVariableNumberSlotOf(ZVVariableReferenceResolve(reference, ctxt));
}

bool ZVVariableReferenceStoreDouble(ZVVariableReference *reference, ZVExecContext &ctxt, double number)
{
    // A number replaced by a number in a local nothing watches: in place.
    ZVVariable *slot = ZVVariableReferenceNumberSlotInline(reference, ctxt);
    if (slot != nullptr)
    {
        slot->value.double_value = number;
        return true;
    }
    // False with nothing changed and no error raised, so the caller can fall back on
    // ZVVariableReferenceStore, which handles keys and parameters.
    if (!IsPlain(reference))
        return false;
    ZVVariable *resolved = ZVVariableReferenceResolve(reference, ctxt);
    if (resolved == nullptr)
        return false;
    FreeValue(resolved);
    resolved->value.double_value = number;
    resolved->value.type = kZVExecValueTagDouble;
    ZVVariableNotifyChanged(resolved, ctxt);
    return true;
}

// The value is taken over whether or not the store works, which is why each early failure frees
// it. A whole variable takes the value as it is; a lone key in a short form goes to the matching
// array store; the remaining cases use the path of names.
bool ZVVariableReferenceStore(ZVVariableReference *reference, ZVExecContext &ctxt, ZVExecValue &x_value,
                              ZVVariableStoreMode mode)
{
    if (IsPlain(reference))
    {
        ZVVariable *resolved = ZVVariableReferenceResolve(reference, ctxt);
        if (resolved == nullptr)
        {
            ZVExecValueFree(x_value);
            ctxt.status = kZVExecStatusError;
            return false;
        }
        return ZVVariableStoreExecValue(resolved, ctxt, x_value, mode);
    }
    ZVVariable *variable;
    // The short forms replace an element, so they serve "into" only. "before" and "after" have to
    // read the old element and store the joined one, which is done with a path of names.
    uint32_t index = mode == kZVVariableStoreInto ? LoneIndexInPlace(reference, ctxt) : 0;
    if (index != 0 && (variable = ZVVariableReferenceResolve(reference, ctxt)) != nullptr)
        return StoreExecValueAtIndex(variable, ctxt, x_value, index);
    KeyPath path;
    if (!EvalPath(reference, ctxt, variable, path))
    {
        ZVExecValueFree(x_value);
        return false;
    }
    if (path.index != 0 && mode == kZVVariableStoreInto)
        return StoreExecValueAtIndex(variable, ctxt, x_value, path.index);
    if (path.has_chars && mode == kZVVariableStoreInto)
        return StoreExecValueAtChars(variable, ctxt, x_value, path.chars, path.chars_count, path.text_hash);
    if (path.text != nullptr && mode == kZVVariableStoreInto)
        return StoreExecValueAtText(variable, ctxt, x_value, path.text, path.text_hash);
    if (!NameIndexKey(path))
    {
        ZVExecValueFree(x_value);
        ctxt.status = kZVExecStatusError;
        return false;
    }
    return ZVVariableStoreExecValueOnPath(variable, ctxt, x_value, path.keys, path.count, mode);
}

// Runs the operation on the plain variable or on the evaluated container.
template <typename Plain, typename Keyed>
static bool ReferenceOperation(ZVVariableReference *reference, ZVExecContext &ctxt, Plain plain, Keyed keyed)
{
    if (IsPlain(reference))
    {
        ZVVariable *resolved = ZVVariableReferenceResolve(reference, ctxt);
        if (resolved == nullptr)
        {
            ctxt.status = kZVExecStatusError;
            return false;
        }
        return plain(resolved);
    }
    // The container lives for this one operation and is released whatever the operation answers.
    // Releasing it drops the keys only, so the change stays in the variable.
    ZVContainer *container;
    if (!ZVVariableReferenceEvalContainer(reference, ctxt, container))
        return false;
    bool done = keyed(container);
    ZVContainerRelease(container);
    return done;
}

bool ZVVariableReferenceStoreWithMode(ZVVariableReference *reference, ZVExecContext &ctxt, ZVValueRef value,
                                      ZVVariableStoreMode mode)
{
    return ReferenceOperation(
        reference, ctxt, [&](ZVVariable *v) { return ZVVariableStoreValueWithMode(v, ctxt, value, mode); },
        [&](ZVContainer *c) { return ZVVariableStore(c->variable, ctxt, value, c->keys, c->key_count, mode); });
}

bool ZVVariableReferenceReplaceRange(ZVVariableReference *reference, ZVExecContext &ctxt, ZVValueRef value,
                                     uint32_t start, uint32_t length)
{
    return ReferenceOperation(
        reference, ctxt,
        [&](ZVVariable *v) { return ZVVariableReplaceRange(v, ctxt, value, start, length, nullptr, 0); },
        [&](ZVContainer *c) {
            return ZVVariableReplaceRange(c->variable, ctxt, value, start, length, c->keys, c->key_count);
        });
}

bool ZVVariableReferenceDeleteRange(ZVVariableReference *reference, ZVExecContext &ctxt, uint32_t start,
                                    uint32_t length)
{
    return ReferenceOperation(
        reference, ctxt, [&](ZVVariable *v) { return ZVVariableDeleteRange(v, ctxt, start, length); },
        [&](ZVContainer *c) {
            return ZVVariableDeleteRangeOnPath(c->variable, ctxt, start, length, c->keys, c->key_count);
        });
}

bool ZVVariableReferenceRemove(ZVVariableReference *reference, ZVExecContext &ctxt)
{
    return ReferenceOperation(
        reference, ctxt, [&](ZVVariable *v) { return ZVVariableRemove(v, ctxt, nullptr, 0); },
        [&](ZVContainer *c) { return ZVVariableRemove(c->variable, ctxt, c->keys, c->key_count); });
}

void ZVVariableReferenceClearUnset(ZVVariableReference *reference, ZVExecContext &ctxt)
{
    // Runs before a store so that the variable no longer counts as unset. For a parameter the
    // variable behind the argument is the one cleared, since the store will land there.
    ZVVariable *variable = reference->variable;
    if (variable == nullptr && reference->handler != nullptr)
    {
        if ((reference->flags & kZVVariableReferenceParameter) != 0)
        {
            ZVContainer *container = ZVHandlerGetParameterContainer(reference->handler, reference->index);
            variable = container != nullptr ? container->variable : nullptr;
        }
        else
            variable = ZVHandlerGetLocalVariable(reference->handler, reference->index);
    }
    (void)ctxt;
    if (variable != nullptr)
        ZVVariableClearUnset(variable);
}

// ---- Name lookups for parsers ------------------------------------------------------------------------

ZVParseStatus ZVScriptPointFindVariable(ZVScriptPoint &sp, ZVNameRef name, ZVVariableReference *&r_reference)
{
    // The handler being parsed is asked first, or the script's handler list when no handler is
    // open. A status other than normal from them is treated as not found, and the "$" rule below
    // gets its turn.
    ZVParseStatus status = kZVParseStatusNoMatch;
    if (sp.handler != nullptr)
        status = ZVHandlerFindVariable(sp.handler, name, r_reference);
    else if (sp.handlers != nullptr)
        status = ZVHandlerlistFindVariable(sp.handlers, name, false, r_reference);
    if (status == kZVParseStatusNormal)
        return status;
    // "$" names are globals visible from everywhere, also where no handler is parsed.
    if (NameIsEnvironmentName(name))
    {
        ZVVariable *global;
        // Creates the global if need be, so a "$" name is found at its first mention and the
        // parser does not go on to make a local of it. Its value is read from the environment at
        // that point, during parsing.
        if (!ZVVariableEnsureGlobal(name, global))
            return kZVParseStatusError;
        r_reference = ZVVariableCreateReference(global);
        return r_reference != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
    }
    return kZVParseStatusNoMatch;
}

ZVParseStatus ZVScriptPointFindOrCreateVariable(ZVScriptPoint &sp, ZVNameRef name, ZVValueRef initial,
                                                ZVVariableReference *&r_reference)
{
    // An error is returned as it is; only a plain miss leads to a new variable. Inside a handler
    // that is a local, otherwise a script local marked as not declared, and with neither at hand
    // the miss stands.
    ZVParseStatus status = ZVScriptPointFindVariable(sp, name, r_reference);
    if (status != kZVParseStatusNoMatch)
        return status;
    if (sp.handler != nullptr)
        return ZVHandlerNewLocal(sp.handler, name, initial, r_reference) ? kZVParseStatusNormal
                                                                          : kZVParseStatusError;
    if (sp.handlers != nullptr)
        return ZVHandlerlistNewScriptLocal(sp.handlers, name, initial, false, r_reference) ? kZVParseStatusNormal
                                                                                           : kZVParseStatusError;
    return kZVParseStatusNoMatch;
}

// ---- Making locals ---------------------------------------------------------------------------------

bool ZVVariableCreateLocal(ZVNameRef name, ZVValueRef initial, ZVVariable *&r_variable)
{
    ZVVariable *variable;
    if (!ZVVariableCreateWithName(name, variable))
        return false;
    if (initial != nullptr)
    {
        if (!ZVVariableSetValue(variable, initial))
        {
            ZVVariableDelete(variable);
            return false;
        }
    }
    else
    {
        // The name itself becomes the value, so reading an undeclared foo gives "foo". The flag
        // records that this is no stored value, which lets ZVVariableClearUnset drop it before the
        // first store.
        TakeValue(variable, reinterpret_cast<ZVValueRef>(ZVValueRetain(name)));
        variable->flags |= kZVVariableFlagUnset;
    }
    r_variable = variable;
    return true;
}

bool ZVVariableCreateScriptLocal(ZVNameRef name, ZVValueRef initial, bool declared, ZVVariable *&r_variable)
{
    if (!declared || initial != nullptr)
        return ZVVariableCreateLocal(name, initial, r_variable);
    // A script local declared without a value is an ordinary empty variable, so every handler of
    // the script sees it and what one handler puts into it.
    return ZVVariableCreateWithName(name, r_variable);
}

// ---- Small utilities -----------------------------------------------------------------------------

uint32_t ZVCharFoldCase(uint32_t code)
{
    // Two forms of code come in. With 1 in the top byte, only the low byte is folded and the mark
    // is kept: 0x01000041 becomes 0x01000061. Otherwise codes below 128 are folded, 65 to 97 for
    // example, and higher ones are returned unchanged.
    if ((code >> 24) == 1)
    {
        uint8_t c = uint8_t(code);
        if (isupper(c))
            c = uint8_t(tolower(c));
        return (1u << 24) | c;
    }
    if (code < 128)
        return uint32_t(tolower(int(code)));
    return code;
}

ZVRectangle ZVRectanglePack(int16_t x, int16_t y, uint16_t width, uint16_t height)
{
    ZVRectangle r;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    return r;
}

bool ZVPointerArrayResize(uint32_t *&x_array, uint32_t &x_count, uint32_t count)
{
    // The resize runs on local copies, and the caller's pointer and count are written together
    // after it has worked. A failure leaves both as they were, so they cannot disagree.
    uint32_t stored = x_count;
    uint32_t *array = x_array;
    if (!ZVMemoryResizeArray(count, array, stored))
        return false;
    x_array = array;
    x_count = stored;
    return true;
}
