// The get/set path of object properties: the row lookup along an object's table chain, the
// conversions of the row's type code (script/property_types.h), the typed shortcuts the engine
// uses, and custom properties through getProp and setProp with the stored sets behind them.
#include "objects/property_table.h"

#include <cstdio>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "objects/object_names.h"
#include "objects/property_sets.h"
#include "objects/startup_tables.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/parameter.h"
#include "script/variable.h"

// ---- Tables and rows ----------------------------------------------------------------------

namespace
{

// The class tables whose parent is not the object table. Few classes register (the control
// table and the classes beneath it), so a short array searched in order is enough; it is
// zero-initialised, so registration during start-up may run in any order.
constexpr uint32_t kMaxRegisteredTables = 64;
// Filled from the front, with s_registered_count as both the length and the next free slot. The
// array keeps the pointers it is given, so a registered header must stay alive for as long as
// lookups run.
const ZVPropertyTable *s_registered[kMaxRegisteredTables];
uint32_t s_registered_count;

// A row without has_effective answers both forms of a request. One with has_effective set and
// effective true matches when effective is asked for and is passed over otherwise, so a property
// may have two rows, one for each form. The index test is strict: an array property's row is never
// found by a request without an index.
bool RowMatches(const ZVPropertyInfo &row, bool has_index, uint32_t property, bool effective, uint32_t selector)
{
    return row.property == property && row.is_array_prop == has_index && row.selector == selector &&
           (!row.has_effective || row.effective == effective);
}

// Searches one flat run of rows with selector 0 and no parents. The first match wins, so row order
// matters when two rows fit the same request. r_row is left as it was when nothing matches.
bool FindInRows(const ZVPropertyInfo *rows, uint32_t count, bool has_index, uint32_t property, bool effective,
                const ZVPropertyInfo *&r_row)
{
    for (uint32_t i = 0; i < count; i++)
        if (RowMatches(rows[i], has_index, property, effective, 0))
        {
            r_row = &rows[i];
            return true;
        }
    return false;
}

// A class hands out a bare row pointer, not its header, so the header is recovered by the identity
// of that pointer. A copy of the same rows at another address would not be recognised.
const ZVPropertyTable *RegisteredHeader(const ZVPropertyInfo *rows)
{
    for (uint32_t i = 0; i < s_registered_count; i++)
        if (s_registered[i]->rows == rows)
            return s_registered[i];
    return nullptr;
}

// The table chain that starts with a class's rows: its registered header, the object table
// itself, or rows whose parent is the object table.
bool FindInClassRows(const ZVPropertyInfo *rows, uint32_t count, bool has_index, uint32_t property, bool effective,
                     const ZVPropertyInfo *&r_row)
{
    // The object table is tested for first because it is the chain's root and the registry holds
    // the tables with some other parent. A class without rows of its own also lands here.
    if (rows == nullptr || rows == ZVObjectPropertyTableHeader.rows)
        return ZVPropertyTableFindRow(&ZVObjectPropertyTableHeader, has_index, property, effective, 0, r_row);
    const ZVPropertyTable *header = RegisteredHeader(rows);
    if (header != nullptr)
        return ZVPropertyTableFindRow(header, has_index, property, effective, 0, r_row);
    // Unregistered rows are taken to sit directly on the object table. The class's own rows are
    // searched first, so a class can override an object property by repeating its id.
    return FindInRows(rows, count, has_index, property, effective, r_row) ||
           ZVPropertyTableFindRow(&ZVObjectPropertyTableHeader, has_index, property, effective, 0, r_row);
}

} // namespace

void ZVPropertyTableRegister(const ZVPropertyTable *table)
{
    // Registering the same rows twice is harmless: the second call finds the first header and
    // returns. The check goes by the rows pointer, so a second header over the same rows is
    // ignored as well.
    if (table == nullptr || RegisteredHeader(table->rows) != nullptr)
        return;
    // A table that finds no room is reported and left out. Its class then takes the unregistered
    // route in FindInClassRows, which searches the class's rows and the object table but no table
    // between them. Raise kMaxRegisteredTables before adding classes past the limit.
    if (s_registered_count == kMaxRegisteredTables)
    {
        fprintf(stderr, "ZVPropertyTableRegister: ERROR too many property tables\n");
        return;
    }
    s_registered[s_registered_count++] = table;
}

// Walks from the given table towards its ancestors, at most 16 tables counting the first, so the
// most derived row wins. A null table gives false at once. Unlike the helpers above, which fix the
// selector at 0, this takes any selector.
bool ZVPropertyTableFindRow(const ZVPropertyTable *table, bool has_index, uint32_t property, bool effective,
                            uint32_t selector, const ZVPropertyInfo *&r_row)
{
    // Parents are static headers; the bound only guards against a table that names itself.
    for (uint32_t depth = 0; table != nullptr && depth < 16; table = table->parent, depth++)
        for (uint32_t i = 0; i < table->count; i++)
            if (RowMatches(table->rows[i], has_index, property, effective, selector))
            {
                r_row = &table->rows[i];
                return true;
            }
    return false;
}

// The class's chain is tried in full, object table included, before the object's extra table. An
// extra row therefore cannot override a property the class or the object table already answers for
// the same index and effective flags.
bool ZVObjectFindPropertyRow(ZVObject *object, bool has_index, uint32_t property, bool effective,
                             const ZVPropertyInfo *&r_row)
{
    uint32_t count = 0;
    const ZVPropertyInfo *rows = object->getpropertytable(count);
    if (FindInClassRows(rows, count, has_index, property, effective, r_row))
        return true;
    uint32_t extra_count = 0;
    const ZVPropertyInfo *extra = object->getextrapropertytable(extra_count);
    if (extra == nullptr || extra_count == 0)
        return false;
    // Extra rows with a registered header bring their ancestors with them. Without one they are
    // searched alone, since the object table has already been tried above.
    const ZVPropertyTable *header = RegisteredHeader(extra);
    if (header != nullptr)
        return ZVPropertyTableFindRow(header, has_index, property, effective, 0, r_row);
    return FindInRows(extra, extra_count, has_index, property, effective, r_row);
}

// ---- Get and set ----------------------------------------------------------------------------

namespace
{
// Getters and setters report through ctxt.status instead of a return value, so this turns the
// status into the bool the callers want. A pass counts as success here; the three statuses listed
// are the failures.
bool Succeeded(const ZVExecContext &ctxt)
{
    return ctxt.status != kZVExecStatusError && ctxt.status != kZVExecStatusNotHandled &&
           ctxt.status != kZVExecStatusFurtherFailure;
}

// The error list entry and the status are set together: the list says what went wrong, and the
// status is what stops the caller.
void AddPathError(ZVExecContext &ctxt, uint16_t code)
{
    ZVErrorListAdd(ZVExecutionErrorList, code, 0, 0, nullptr);
    ctxt.status = kZVExecStatusError;
}
} // namespace

bool ZVObjectReadProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part_id, uint32_t property,
                          ZVNameRef index, bool effective, ZVExecValue &r_value)
{
    // An empty index name means the same as none. The lookup then asks for a plain row, and the
    // target below carries a null index, so row code has one form of "no index" to test for.
    bool has_index = index != nullptr && !ZVNameIsEmpty(index);
    const ZVPropertyInfo *row = nullptr;
    // A row that exists but has no getter is reported the same way as a missing row. The null
    // object test must stay first, because the row lookup calls methods on the object.
    if (object == nullptr || !ZVObjectFindPropertyRow(object, has_index, property, effective, row) ||
        row->getter == nullptr)
    {
        AddPathError(ctxt, kZVExecErrorPropertyNotFound);
        return false;
    }
    ZVPropertyTarget target = {object, part_id, has_index ? index : nullptr};
    ZVPropertyInfoGetValue(ctxt, row, &target, r_value);
    return Succeeded(ctxt);
}

// Takes over x_value whatever the outcome: a refused write frees it here, and an accepted one
// passes it to the row's setter. Callers must not use the value's references afterwards unless
// they hold their own.
bool ZVObjectWriteProperty(ZVObject *object, ZVExecContext &ctxt, uint32_t part_id, uint32_t property,
                           ZVNameRef index, bool effective, ZVExecValue &x_value)
{
    bool has_index = index != nullptr && !ZVNameIsEmpty(index);
    const ZVPropertyInfo *row = nullptr;
    if (object == nullptr || !ZVObjectFindPropertyRow(object, has_index, property, effective, row) ||
        row->setter == nullptr)
    {
        ZVExecValueFree(x_value);
        AddPathError(ctxt, kZVExecErrorPropertyCannotSet);
        return false;
    }
    ZVPropertyTarget target = {object, part_id, has_index ? index : nullptr};
    // The value is moved to a local and the caller's variable reset before the setter runs. A
    // caller that still frees its variable then finds an empty value and not a second claim on the
    // same reference.
    ZVExecValue value = x_value;
    x_value = ZVExecValue();
    ZVPropertyInfoSetValue(ctxt, row, &target, value);
    return Succeeded(ctxt);
}

// ---- Typed shortcuts ------------------------------------------------------------------------

namespace
{

// Reads the property and converts it to the tag; the output is written only on success.
bool GetAs(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVExecValueTag tag, void *r_payload)
{
    ZVExecValue value = {};
    if (!ZVObjectReadProperty(object, ctxt, 0, property, nullptr, false, value))
    {
        ZVExecValueFree(value);
        return false;
    }
    if (!ZVExecValueConvert(ctxt, value.type, &value, tag, r_payload))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    return true;
}

// Folds each kind of failure into the error status, including the not handled and further failure
// statuses that ZVObjectWriteProperty merely turns into false. The value is given up even when the
// write fails.
bool SetFrom(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVExecValue &x_value)
{
    if (!ZVObjectWriteProperty(object, ctxt, 0, property, nullptr, false, x_value))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    return true;
}

} // namespace

bool ZVObjectGetPropertyBool(ZVObject *object, ZVExecContext &ctxt, uint32_t property, bool &r_value)
{
    // The bool tag's payload is a byte, so it is read into a uint8_t and compared with 0. Passing
    // the address of r_value instead would let the conversion write a byte that is no valid bool.
    uint8_t flag;
    if (!GetAs(object, ctxt, property, kZVExecValueTagBool, &flag))
        return false;
    r_value = flag != 0;
    return true;
}

bool ZVObjectSetPropertyBool(ZVObject *object, ZVExecContext &ctxt, uint32_t property, bool value)
{
    ZVExecValue given = {};
    given.bool_value = value ? 1 : 0;
    given.type = kZVExecValueTagBool;
    return SetFrom(object, ctxt, property, given);
}

bool ZVObjectGetPropertyInt32(ZVObject *object, ZVExecContext &ctxt, uint32_t property, int32_t &r_value)
{
    return GetAs(object, ctxt, property, kZVExecValueTagInt, &r_value);
}

bool ZVObjectGetPropertyUInt32(ZVObject *object, ZVExecContext &ctxt, uint32_t property, uint32_t &r_value)
{
    return GetAs(object, ctxt, property, kZVExecValueTagUInt, &r_value);
}

bool ZVObjectSetPropertyUInt32(ZVObject *object, ZVExecContext &ctxt, uint32_t property, uint32_t value)
{
    ZVExecValue given = {};
    given.uint_value = value;
    given.type = kZVExecValueTagUInt;
    return SetFrom(object, ctxt, property, given);
}

bool ZVObjectSetPropertyInt32(ZVObject *object, ZVExecContext &ctxt, uint32_t property, int32_t value)
{
    ZVExecValue given = {};
    given.int_value = value;
    given.type = kZVExecValueTagInt;
    return SetFrom(object, ctxt, property, given);
}

bool ZVObjectGetPropertyDouble(ZVObject *object, ZVExecContext &ctxt, uint32_t property, double &r_value)
{
    return GetAs(object, ctxt, property, kZVExecValueTagDouble, &r_value);
}

bool ZVObjectGetPropertyNumber(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVNumberRef &r_value)
{
    return GetAs(object, ctxt, property, kZVExecValueTagNumberRef, &r_value);
}

bool ZVObjectGetPropertyAs(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVStringRef &r_value)
{
    return GetAs(object, ctxt, property, kZVExecValueTagStringRef, &r_value);
}

bool ZVObjectSetPropertyString(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVStringRef value)
{
    ZVExecValue given = {};
    // The write consumes one reference, so an extra one is taken here and the caller keeps its
    // own. Null is written as the empty string, which means setters reached this way do not see a
    // null string.
    given.stringref_value = ZVValueRetain(value != nullptr ? value : ZVEmptyString);
    given.type = kZVExecValueTagStringRef;
    return SetFrom(object, ctxt, property, given);
}

bool ZVObjectGetPropertyArray(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVArrayRef &r_value)
{
    return GetAs(object, ctxt, property, kZVExecValueTagArrayRef, &r_value);
}

bool ZVObjectGetPropertyAnyValue(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVValueRef &r_value)
{
    return GetAs(object, ctxt, property, kZVExecValueTagValueRef, &r_value);
}

bool ZVObjectSetPropertyAnyValue(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVValueRef value)
{
    ZVExecValue given = {};
    // The same bargain as for strings: the caller's reference is untouched, and null becomes the
    // empty string in the guise of a general value.
    given.valueref_value = ZVValueRetain(value != nullptr ? value : reinterpret_cast<ZVValueRef>(ZVEmptyString));
    given.type = kZVExecValueTagValueRef;
    return SetFrom(object, ctxt, property, given);
}

bool ZVObjectSetPropertyData(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVDataRef value)
{
    ZVExecValue given = {};
    given.dataref_value = value != nullptr ? value : ZVValueRetain(ZVEmptyData);
    given.type = kZVExecValueTagDataRef;
    return SetFrom(object, ctxt, property, given);
}

bool ZVObjectGetPropertyPoint(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVPoint &r_value)
{
    return GetAs(object, ctxt, property, kZVExecValueTagPoint, &r_value);
}

bool ZVObjectSetPropertyPoint(ZVObject *object, ZVExecContext &ctxt, uint32_t property, ZVPoint value)
{
    ZVExecValue given = {};
    given.point_value = value;
    given.type = kZVExecValueTagPoint;
    return SetFrom(object, ctxt, property, given);
}

// ---- Custom properties ----------------------------------------------------------------------

namespace
{

bool IsEmpty(ZVNameRef name) { return name == nullptr || ZVNameIsEmpty(name); }

// The result variable, if there is one yet.
ZVVariable *ResultVariable()
{
    // The global is looked up by name while ZVresult is still null, and that lookup may find
    // nothing either. Callers must therefore be ready for a null variable.
    return ZVresult != nullptr ? ZVresult : ZVVariableLookupGlobalWithCString("ZVresult");
}

// What a getProp or setProp send changes and puts back: the default stack, the target and the
// context stack entry.
struct SendState
{
    ZVStack *default_stack;
    ZVObject *target;
    bool pushed;
};

// Decides which handler name a custom property goes by. Property "colour" with no set sends
// message "colour" with an empty key; property "colour" of set "theme" sends message "theme" with
// key "colour". Both outputs are borrowed from the arguments. A null message, which happens when
// neither name is given, means there is nothing to send.
bool MessageOf(ZVNameRef set_name, ZVNameRef property, ZVNameRef &r_message, ZVNameRef &r_key)
{
    if (IsEmpty(set_name))
    {
        r_message = property;
        r_key = ZVEmptyName;
    }
    else
    {
        r_message = set_name;
        r_key = property;
    }
    return r_message != nullptr;
}

// A getProp handler that reads its own property reaches the stored value.
bool IsOwnRunningHandler(ZVObject *object, ZVExecContext &ctxt, ZVNameRef message)
{
    // Both the getProp and the setProp path ask this, and it stops a handler from calling itself
    // without end. The test is the object plus the handler's name without regard to case; a
    // handler of the same name running in another object does not count.
    return ctxt.object == object && ctxt.handler != nullptr && ctxt.handler->name != nullptr &&
           ZVNameIsEqualToCaseless(ctxt.handler->name, message);
}

// Pairs with EndSend, and nested sends must close in reverse order because each restores what it
// found. An object without a stack leaves the default stack alone, but the target changes
// regardless.
void BeginSend(ZVObject *object, ZVExecContext &ctxt, SendState &r_state)
{
    r_state.default_stack = ZVDefaultStack;
    r_state.target = ZVTarget;
    ZVStack *stack = object->getstack();
    if (stack != nullptr)
        ZVDefaultStack = stack;
    ZVTarget = object;
    // With the context stack full the send still goes ahead, just without an entry. The flag
    // records this so that EndSend does not pop an entry that belongs to someone else. The entry
    // is a pointer, so ctxt must outlive the send.
    r_state.pushed = ZVExecContextStack.depth < kZVContextStackSize;
    if (r_state.pushed)
        ZVExecContextStack.contexts[ZVExecContextStack.depth++] = &ctxt;
}

void EndSend(const SendState &state)
{
    ZVDefaultStack = state.default_stack;
    ZVTarget = state.target;
    if (state.pushed)
        ZVExecContextStack.depth--;
}

// The front scripts first, then the object's own handle operation.
ZVExecStatus Offer(ZVObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters)
{
    // A front script that ends normally or fails settles the matter, and the object never sees the
    // message. Example: front scripts pass and the object has no handler, giving pass; front
    // scripts do not handle it and neither does the object, giving not handled.
    ZVExecStatus status = ZVFrontScriptsHandle(kind, message, parameters);
    if (status == kZVExecStatusPass || status == kZVExecStatusNotHandled)
    {
        ZVExecStatus own = object->handle(kind, message, parameters, object);
        // A pass that nothing further on handles stays a pass.
        status = own == kZVExecStatusNotHandled && status == kZVExecStatusPass ? kZVExecStatusPass : own;
    }
    return status;
}

} // namespace

// Code here reaches stored sets solely through this interface's Fetch and Store, and only once the
// handlers have declined. ZVPropertySetStore in objects/property_sets.h is an implementation of
// it.
ZVWired<ZVCustomPropertyStore> ZVTheCustomPropertyStore("the custom property store");

// Returns the handlers' verdict and fills r_value on a normal finish, leaving it alone otherwise.
// Not handled also covers the cases where nothing was sent: a null object, no message name, locked
// messages, or a handler asking for its own property.
ZVExecStatus ZVObjectDispatchGetProp(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name,
                                     ZVNameRef property, ZVExecValue &r_value)
{
    ZVNameRef message, key;
    if (object == nullptr || !MessageOf(set_name, property, message, key))
        return kZVExecStatusNotHandled;
    if (ZVLockMessages || IsOwnRunningHandler(object, ctxt, message))
        return kZVExecStatusNotHandled;

    ZVParameter parameter;
    ZVParameterSetValueRef(&parameter, reinterpret_cast<ZVValueRef>(key));

    // The caller's result survives the handler's return value.
    ZVVariable *result = ResultVariable();
    ZVValueRef saved_result = nullptr;
    // An absent variable and an empty one are treated alike: nothing is copied, and the variable
    // is cleared afterwards instead of set. A failed copy returns before BeginSend, so no global
    // has been changed yet.
    bool had_result = result != nullptr && !ZVVariableIsEmpty(result);
    if (had_result && !ZVVariableCopyValue(result, saved_result))
    {
        ZVParameterDestroy(&parameter);
        return kZVExecStatusError;
    }

    SendState state;
    BeginSend(object, ctxt, state);
    ZVExecStatus status = Offer(object, kZVHandlerKindGetProp, message, &parameter);
    EndSend(state);
    ZVParameterDestroy(&parameter);

    // Looked up again because the handler may have brought the result variable into being during
    // the send.
    result = ResultVariable();
    if (status == kZVExecStatusNormal)
    {
        // The handler's return value arrives in the result variable, so it has to be copied out
        // before the caller's result is put back below. No variable at all reads as the empty
        // string.
        ZVValueRef value = nullptr;
        if (result == nullptr)
            value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
        else if (!ZVVariableCopyValue(result, value))
            status = kZVExecStatusError;
        if (value != nullptr)
        {
            r_value = ZVExecValue();
            r_value.valueref_value = value;
            r_value.type = kZVExecValueTagValueRef;
        }
    }
    // Runs for each status, not just the normal one, since a handler that passed or failed may
    // have changed the result too.
    if (result != nullptr)
    {
        if (had_result)
            ZVVariableSetValue(result, saved_result);
        else
            ZVVariableClear(result);
    }
    ZVValueRelease(saved_result);
    return status;
}

// The handler receives two parameters, the key and then the new value. The value is copied into
// the second, so the caller's stays its own. Nothing here saves or restores the result variable,
// as a setProp handler's outcome is read from the status alone.
ZVExecStatus ZVObjectDispatchSetProp(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name,
                                     ZVNameRef property, const ZVExecValue &value)
{
    ZVNameRef message, key;
    if (object == nullptr || !MessageOf(set_name, property, message, key))
        return kZVExecStatusNotHandled;
    if (ZVLockMessages || IsOwnRunningHandler(object, ctxt, message))
        return kZVExecStatusNotHandled;

    ZVParameter first, second;
    ZVParameterSetValueRef(&first, reinterpret_cast<ZVValueRef>(key));
    if (!ZVParameterSetExecValueCopy(&second, value))
    {
        ZVParameterDestroy(&first);
        return kZVExecStatusError;
    }
    first.next = &second;

    SendState state;
    BeginSend(object, ctxt, state);
    ZVExecStatus status = Offer(object, kZVHandlerKindSetProp, message, &first);
    EndSend(state);
    // Both parameters live on this stack frame, so the link is cut and each is destroyed by
    // itself.
    first.next = nullptr;
    ZVParameterDestroy(&first);
    ZVParameterDestroy(&second);
    return status;
}

// Handlers get the first say and the store is asked when they pass or do not handle the message. A
// property found nowhere reads as the empty string and still returns true, even for a null object.
// False means a handler ended with some other status, and r_value is then untouched.
bool ZVObjectReadCustomProperty(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef property,
                                ZVExecValue &r_value)
{
    ZVExecValue value = {};
    ZVExecStatus status = ZVObjectDispatchGetProp(object, ctxt, set_name, property, value);
    if (status == kZVExecStatusNormal)
    {
        r_value = value;
        return true;
    }
    if (status != kZVExecStatusPass && status != kZVExecStatusNotHandled)
        return false;
    ZVValueRef stored = nullptr;
    ZVNameRef set = IsEmpty(set_name) ? ZVEmptyName : set_name;
    bool found = object != nullptr && ZVTheCustomPropertyStore.Get().Fetch(object, ctxt, set, property, stored);
    if (!found)
        stored = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
    r_value = ZVExecValue();
    r_value.valueref_value = stored;
    r_value.type = kZVExecValueTagValueRef;
    return true;
}

bool ZVObjectWriteCustomProperty(ZVObject *object, ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef property,
                                 ZVExecValue &value)
{
    // The value goes to handlers and to the store as a value of any kind.
    ZVValueRef held = nullptr;
    ZVExecValue copy = {};
    // Converts a copy, because the conversion works on the value it is given and the caller's
    // value must stay intact. This differs from ZVObjectWriteProperty, which takes the value over.
    if (!ZVExecValueCopy(value, copy) || !ZVExecValueToValue(ctxt, copy.type, &copy, held))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVExecValue given = {};
    given.valueref_value = held;
    given.type = kZVExecValueTagValueRef;
    // A setProp handler that finishes normally replaces the store: nothing is saved unless the
    // handler does so itself. One that passes lets the write carry on to the store.
    ZVExecStatus status = ZVObjectDispatchSetProp(object, ctxt, set_name, property, given);
    bool done;
    if (status == kZVExecStatusNormal)
        done = true;
    else if (status != kZVExecStatusPass && status != kZVExecStatusNotHandled)
        done = false;
    else if (object == nullptr)
        done = false;
    else
    {
        done = ZVTheCustomPropertyStore.Get().Store(object, ctxt, IsEmpty(set_name) ? ZVEmptyName : set_name, property,
                                                    held);
        // The store may already have reported its own error, in which case a second one would hide
        // the more exact cause.
        if (!done && !ZVExecContextHasError(ctxt))
            // Nothing could hold it: say so rather than drop the value.
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
    }
    // Releases the one reference behind both given and held, so held must not be released
    // separately or used after this.
    ZVExecValueFree(given);
    return done;
}

// ---- The script core's calls ---------------------------------------------------------------

bool ZVObject::getproperty(ZVExecContext &ctxt, uint32_t part_id, uint32_t property_id, ZVNameRef index,
                           bool effective, ZVExecValue &r_value)
{
    return ZVObjectReadProperty(this, ctxt, part_id, property_id, index, effective, r_value);
}

bool ZVObject::setproperty(ZVExecContext &ctxt, uint32_t part_id, uint32_t property_id, ZVNameRef index,
                           bool effective, ZVExecValue &value)
{
    // The value is consumed on this route, whereas sendsetprop below leaves it with the caller.
    // Code that switches between the two must change who frees it.
    return ZVObjectWriteProperty(this, ctxt, part_id, property_id, index, effective, value);
}

bool ZVObject::sendgetprop(ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key, ZVExecValue &r_value)
{
    return ZVObjectReadCustomProperty(this, ctxt, set_name, key, r_value);
}

bool ZVObject::sendsetprop(ZVExecContext &ctxt, ZVNameRef set_name, ZVNameRef key, ZVExecValue &value)
{
    return ZVObjectWriteCustomProperty(this, ctxt, set_name, key, value);
}

void ZVObjectPropertyRowsInstall()
{
    // Rows and count come from the same header so that they agree. FindInClassRows recognises the
    // object table by this exact pointer, so publishing a copy of the rows would defeat that test.
    ZVObjectPropertyTable = ZVObjectPropertyTableHeader.rows;
    ZVObjectPropertyTableCount = ZVObjectPropertyTableHeader.count;
}
