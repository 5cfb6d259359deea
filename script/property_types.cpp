// Property value conversions: each row's code selects the form in which its getter and setter
// are called, and the conversion between that form and execution values. Conversions add no
// errors of their own except the range and reading errors of this file (453, 848, 852, 853,
// 854); the caller adds its code on top.

#include "script/property_types.h"

#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/number_format.h"
#include "script/object_services.h"
#include "script/utilities.h"
#include "script/field_host.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{

// The forms of the codes, read by both directions.
enum Form : uint8_t
{
    // The row has no call for this direction. ZVPropertyTypeCanGet and ZVPropertyTypeCanSet answer
    // false for it, and an attempt to use it is reported as a missing accessor.
    kFormNone,
    // The getter fills a zeroed slot through its address. The setter takes the payload by value,
    // in the C type that belongs to the row's tag.
    kFormPlain,
    // The getter receives the address of a pointer to the slot and sets that pointer to null for
    // "no value". The setter receives the slot's address or null, except that a string goes by
    // value.
    kFormOptional,
    // Two int32_t in an array for both accessors. When set, the text is read by the 16-bit point
    // reader, so a setter sees only coordinates from -32768 to 32767.
    kFormPoint32,
    kFormRectangle32,
    // Set direction only: four numbers over the whole 32-bit range, where kFormRectangle32 reads
    // its text as 16-bit edges.
    kFormRectangle32Wide,
    // A uint32_t of bits; the row's type_info names the word for each bit.
    kFormSet,
    // An int32_t that the row's type_info translates to and from a word.
    kFormEnum,
    kFormOptionalEnum,
    // A zeroed buffer whose size and whose parse, format and free functions come from the row's
    // type_info.
    kFormCustom,
    // A count and an array. The getter gives its array away to be freed here, while the setter
    // only borrows the one it is passed.
    kFormList,
    // The whole execution value passes through unconverted, so the accessor sees or chooses the
    // tag itself.
    kFormExecValue,
    // Set direction only: a count and a point array, as for a list, but read by ZVPointsParse,
    // whose outcome is not checked.
    kFormPointsLenient,
};

// How to call one code's accessors. The two directions have separate forms because they can
// differ: code 4 can be read but not set, code 43 can be set but not read, and code 19 reads wider
// numbers than code 17. The accessors are cast to the signature the row implies, so a wrong row
// means a call through the wrong function type.
struct TypeRow
{
    Form get_form;
    Form set_form;
    ZVExecValueTag tag; // of the plain and optional forms; the element kind of lists
    // Only getters take the flag; no setter call passes one. A getter that stores 1 makes the
    // result ZVMixedString whatever value it also gave.
    uint8_t mixed;      // the getter takes the mixed flag first
    char_t delimiter;   // of lists
    // Minimum and maximum both 0 mean no check at all, which is how R leaves them for rows that
    // name no range.
    int32_t minimum;    // range of the set forms (checked when minimum < maximum)
    int64_t maximum;
};

// Stands for "no limit" only together with a minimum of 0. A row with a negative minimum and this
// maximum would be checked, and would refuse numbers above 0.
constexpr int64_t kNoMaximum = 0;

// Element kinds of lists.
enum : ZVExecValueTag
{
    // The list kinds reuse the tag numbers so that a TypeRow can hold them in its tag field. The
    // list switches name the first three and treat any other tag as points, so a new kind needs
    // its own case in both GetList and SetList.
    kListStrings = kZVExecValueTagStringRef,
    kListIntegers = kZVExecValueTagInt,
    kListReals = kZVExecValueTagDouble,
    kListPoints = kZVExecValueTagPoint,
};

// Fills in the columns that most rows leave at zero. It is constexpr so that the table can be a
// compile-time constant; the rows are found by position, so one inserted in the middle would shift
// the code of each row after it.
constexpr TypeRow R(Form get, Form set, ZVExecValueTag tag, uint8_t mixed = 0, char_t delimiter = 0,
                    int32_t minimum = 0, int64_t maximum = kNoMaximum)
{
    return TypeRow{get, set, tag, mixed, delimiter, minimum, maximum};
}

// Indexed by code.
constexpr TypeRow kTypeRows[kZVPropertyTypeLast + 1] = {
    /* 0 */ R(kFormPlain, kFormPlain, kZVExecValueTagValueRef),
    /* 1 */ R(kFormPlain, kFormPlain, kZVExecValueTagBool),
    /* 2 */ R(kFormPlain, kFormPlain, kZVExecValueTagInt, 0, 0, -32768, 32767),
    /* 3 */ R(kFormPlain, kFormPlain, kZVExecValueTagInt),
    /* 4 */ R(kFormPlain, kFormNone, kZVExecValueTagUInt),
    /* 5 */ R(kFormPlain, kFormPlain, kZVExecValueTagUInt, 0, 0, 0, 65535),
    /* 6 */ R(kFormNone, kFormNone, 0),
    /* 7 */ R(kFormNone, kFormNone, 0),
    /* 8 */ R(kFormPlain, kFormPlain, kZVExecValueTagUInt),
    /* 9 */ R(kFormPlain, kFormPlain, kZVExecValueTagDouble),
    /* 10 */ R(kFormPlain, kFormPlain, kZVExecValueTagChar),
    /* 11 */ R(kFormPlain, kFormPlain, kZVExecValueTagStringRef),
    /* 12 */ R(kFormPlain, kFormPlain, kZVExecValueTagDataRef),
    /* 13 */ R(kFormPlain, kFormPlain, kZVExecValueTagColor),
    /* 14 */ R(kFormPlain, kFormPlain, kZVExecValueTagRectangle),
    /* 15 */ R(kFormPlain, kFormPlain, kZVExecValueTagPoint),
    /* 16 */ R(kFormPoint32, kFormPoint32, 0),
    /* 17 */ R(kFormRectangle32, kFormRectangle32, 0),
    /* 18 */ R(kFormNone, kFormNone, 0),
    /* 19 */ R(kFormRectangle32, kFormRectangle32Wide, 0),
    /* 20 */ R(kFormPlain, kFormPlain, kZVExecValueTagArrayRef),
    /* 21 */ R(kFormSet, kFormSet, 0),
    /* 22 */ R(kFormEnum, kFormEnum, 0),
    /* 23 */ R(kFormCustom, kFormCustom, 0),
    /* 24 */ R(kFormOptional, kFormOptional, kZVExecValueTagBool),
    /* 25 */ R(kFormOptional, kFormOptional, kZVExecValueTagUInt, 0, 0, 0, 255),
    /* 26 */ R(kFormOptional, kFormOptional, kZVExecValueTagInt, 0, 0, -32768, 32767),
    /* 27 */ R(kFormOptional, kFormOptional, kZVExecValueTagUInt, 0, 0, 0, 65535),
    /* 28 */ R(kFormOptional, kFormOptional, kZVExecValueTagUInt),
    /* 29 */ R(kFormOptional, kFormOptional, kZVExecValueTagStringRef),
    /* 30 */ R(kFormOptional, kFormOptional, kZVExecValueTagRectangle),
    /* 31 */ R(kFormOptional, kFormOptional, kZVExecValueTagPoint),
    /* 32 */ R(kFormOptional, kFormOptional, kZVExecValueTagColor),
    /* 33 */ R(kFormOptionalEnum, kFormOptionalEnum, 0),
    /* 34 */ R(kFormPlain, kFormPlain, kZVExecValueTagNameRef),
    /* 35 */ R(kFormList, kFormList, kListStrings, 0, '\n'),
    /* 36 */ R(kFormList, kFormList, kListIntegers, 0, '\n'),
    /* 37 */ R(kFormNone, kFormNone, 0),
    /* 38 */ R(kFormList, kFormList, kListReals, 0, '\n'),
    /* 39 */ R(kFormList, kFormList, kListPoints, 0, '\n'),
    /* 40 */ R(kFormList, kFormList, kListIntegers, 0, ','),
    /* 41 */ R(kFormList, kFormList, kListStrings, 0, ','),
    /* 42 */ R(kFormPlain, kFormPlain, kZVExecValueTagBool, 1),
    /* 43 */ R(kFormNone, kFormPlain, kZVExecValueTagInt, 1, 0, -32768, 32767),
    /* 44 */ R(kFormPlain, kFormNone, kZVExecValueTagUInt, 1),
    /* 45 */ R(kFormPlain, kFormPlain, kZVExecValueTagUInt, 1, 0, 0, 65535),
    /* 46 */ R(kFormPlain, kFormNone, kZVExecValueTagUInt, 1),
    /* 47 */ R(kFormOptional, kFormOptional, kZVExecValueTagBool, 1),
    /* 48 */ R(kFormOptional, kFormOptional, kZVExecValueTagInt, 1, 0, -32768, 32767),
    /* 49 */ R(kFormOptional, kFormNone, kZVExecValueTagInt, 1),
    /* 50 */ R(kFormOptional, kFormOptional, kZVExecValueTagUInt, 1, 0, 0, 255),
    /* 51 */ R(kFormOptional, kFormOptional, kZVExecValueTagUInt, 1, 0, 0, 65535),
    /* 52 */ R(kFormOptional, kFormOptional, kZVExecValueTagUInt, 1),
    /* 53 */ R(kFormOptional, kFormOptional, kZVExecValueTagStringRef, 1),
    /* 54 */ R(kFormCustom, kFormCustom, 0, 1),
    /* 55 */ R(kFormEnum, kFormEnum, 0, 1),
    /* 56 */ R(kFormOptionalEnum, kFormOptionalEnum, 0, 1),
    /* 57 */ R(kFormList, kFormList, kListIntegers, 1, ','),
    /* 58 */ R(kFormList, kFormList, kListStrings, 1, ','),
    /* 59 */ R(kFormList, kFormNone, kListIntegers, 1, '\n'),
    /* 60 */ R(kFormExecValue, kFormExecValue, 0),
    /* 61 */ R(kFormList, kFormPointsLenient, kListPoints, 0, '\n'),
};

// Strings of code 41 join with line feeds although they split at ",".
char_t GetJoinDelimiter(ZVPropertyValueType type, const TypeRow &row)
{
    // The text read back therefore differs from the text set: "a,b" is split into "a" and "b" and
    // comes back as two lines. Code 58 also holds strings split at "," but joins them with ",".
    if (type == kZVPropertyTypeItemsOfString)
        return '\n';
    return row.delimiter;
}

// Answers null for a code beyond the table, which the callers treat like a code without a form.
const TypeRow *FindTypeRow(ZVPropertyValueType type)
{
    // The table has kZVPropertyTypeLast + 1 rows, so the last code is itself a valid index.
    if (type > kZVPropertyTypeLast)
        return nullptr;
    return &kTypeRows[type];
}

// The size of a plain payload of the tag, for the local slots of accessors.
union Slot
{
    // The reference kinds share their storage, so a string, name, array or data payload can be
    // tested, passed or released through this member whatever its kind. For the other tags these
    // bytes are a number or a structure and must not be read as a reference.
    ZVValueRef value;
    ZVStringRef string;
    uint32_t uint_value;
    int32_t int_value;
    uint8_t bool_value;
    double double_value;
    char_t char_value;
    ZVPoint point;
    ZVColor color;
    ZVRectangle rectangle;
    // Gives the slot at least 16 bytes, whatever the sizes of the other members.
    uint8_t bytes[16];
};

// Decides whether a value means "no value" for an optional property. A null reference, the null
// value and an empty string, name, data or array do; numbers and booleans do not, so 0 and false
// are still passed to the setter as values.
bool IsEmptyValue(ZVValueRef value)
{
    if (value == nullptr)
        return true;
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNull:
        return true;
    case kZVValueTypeCodeString:
        return ZVStringIsEmpty(reinterpret_cast<ZVStringRef>(value));
    case kZVValueTypeCodeName:
        return ZVNameIsEmpty(reinterpret_cast<ZVNameRef>(value));
    case kZVValueTypeCodeData:
        return ZVDataIsEmpty(reinterpret_cast<ZVDataRef>(value));
    case kZVValueTypeCodeArray:
        return ZVArrayIsEmpty(reinterpret_cast<ZVArrayRef>(value));
    default:
        return false;
    }
}

void SetEmpty(ZVExecValue &r_value)
{
    // The execution value owns its reference, so the shared constant has to be retained before it
    // is stored.
    r_value.stringref_value = ZVValueRetain(ZVEmptyString);
    r_value.type = kZVExecValueTagStringRef;
}

// Takes over the caller's reference without retaining it. The caller must not release the string
// afterwards, and must retain a shared one first, as SetMixed does.
void SetString(ZVExecValue &r_value, ZVStringRef string)
{
    r_value.stringref_value = string;
    r_value.type = kZVExecValueTagStringRef;
}

void SetMixed(ZVExecValue &r_value)
{
    SetString(r_value, ZVValueRetain(ZVMixedString));
}

// Accessors return nothing, so the context is the only place to learn that one failed. Results are
// used only after this check.
bool Failed(ZVExecContext &ctxt) { return ZVExecContextHasError(ctxt); }

// Picks the error by direction. It frees nothing, so a caller on the set side frees the value it
// holds before or after the call.
void ReportNoAccessor(ZVExecContext &ctxt, bool set)
{
    ZVExecContextLegacyThrow(ctxt, set ? kZVExecErrorPropertyCannotSet : kZVExecErrorPropertyNotFound);
}

// Reports 453 when the converted number lies outside the row's range.
bool CheckRange(ZVExecContext &ctxt, const TypeRow &row, const Slot &slot)
{
    if (row.maximum == kNoMaximum && row.minimum == 0)
        return true;
    // Both kinds are widened to 64 bits before comparing, so an unsigned 3000000000 stays a large
    // positive number instead of turning negative. With code 2 (-32768 to 32767), 40000 is refused
    // and 32767 passes; with code 25, 255 passes and 256 is refused.
    int64_t number = row.tag == kZVExecValueTagInt ? int64_t(slot.int_value) : int64_t(slot.uint_value);
    if (number < row.minimum || number > row.maximum)
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
        return false;
    }
    return true;
}

// Converts the execution value (consumed) into the tag's payload, booleans as the setter wants.
bool ConvertForSet(ZVExecContext &ctxt, ZVExecValue &value, ZVExecValueTag tag, Slot &r_slot)
{
    // Booleans take a route of their own: the value is first turned into a value reference, then
    // read by the context's boolean conversion. A value that is already a boolean needs neither
    // step and goes through the general conversion below.
    if (tag == kZVExecValueTagBool && value.type != kZVExecValueTagBool)
    {
        ZVValueRef held;
        if (!ZVExecValueToValue(ctxt, value.type, &value, held))
        {
            ctxt.status = kZVExecStatusError;
            return false;
        }
        // The content now belongs to held, so the tag is cleared to keep the caller's value from
        // being freed a second time.
        value.type = kZVExecValueTagNone;
        uint8_t result = 0;
        bool converted = ZVExecContextConvertToBool(ctxt, held, result);
        ZVValueRelease(held);
        if (!converted)
        {
            ctxt.status = kZVExecStatusError;
            return false;
        }
        r_slot.bool_value = result;
        return true;
    }
    // The tag is saved and cleared before the call because the conversion consumes the payload
    // even though the caller still has the structure.
    ZVExecValueTag from = value.type;
    value.type = kZVExecValueTagNone;
    if (!ZVExecValueConvert(ctxt, from, &value, tag, &r_slot))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    return true;
}

// On success the caller owns r_string and must release it. On failure the context already carries
// the error status and r_string is not set.
bool ConvertToString(ZVExecContext &ctxt, ZVExecValue &value, ZVStringRef &r_string)
{
    Slot slot;
    if (!ConvertForSet(ctxt, value, kZVExecValueTagStringRef, slot))
        return false;
    r_string = slot.string;
    return true;
}

// Releases a held payload of a plain tag after the setter ran.
void ReleaseSlot(ZVExecValueTag tag, Slot &slot)
{
    // The tag decides whether the slot holds a reference at all; releasing the bits of a number or
    // a rectangle as one would corrupt memory.
    if (ZVExecValueIsValueTag(tag))
        ZVValueRelease(slot.value);
}

// ---- Getting --------------------------------------------------------------------------------

template <typename... A> void CallGetter(const ZVPropertyInfo *row, ZVExecContext &ctxt, void *target, A... args)
{
    // The signature of the call is made from the deduced argument types, so the casts at the call
    // sites are part of the calling convention and not decoration. Passing (uint8_t *)&mixed calls
    // the getter with a uint8_t pointer in that place; changing a cast changes the function type
    // without any compiler message.
    reinterpret_cast<void (*)(ZVExecContext &, void *, A...)>(row->getter)(ctxt, target, args...);
}

// Same rule as CallGetter: the static type of each argument selects the function type. A setter
// for a bool row is called with a uint8_t, one for an integer row with an int32_t, so an argument
// must not be widened or narrowed on the way.
template <typename... A> void CallSetter(const ZVPropertyInfo *row, ZVExecContext &ctxt, void *target, A... args)
{
    reinterpret_cast<void (*)(ZVExecContext &, void *, A...)>(row->setter)(ctxt, target, args...);
}

// Moves a plain result into the execution value under its tag; a getter that hands over no
// value (a string, array or any value) gives the empty string.
void StorePlainResult(ZVExecValueTag tag, Slot &slot, ZVExecValue &r_value)
{
    // The tag is tested first because slot.value means something only for reference kinds; a
    // number 0 has the same zero bits and must stay 0, not become empty.
    if (ZVExecValueIsValueTag(tag) && slot.value == nullptr)
    {
        SetEmpty(r_value);
        return;
    }
    // The payload moves, reference included, so the slot must not be released after this.
    ZVExecValueMovePayload(&r_value, tag, &slot);
    r_value.type = tag;
}

// The getter hands over an array and its count; this function joins the elements into one string
// and then frees the array whether or not the joining worked. With code 40 and the elements 3, 5
// and 8 the result is "3,5,8".
void GetList(ZVExecContext &ctxt, const ZVPropertyInfo *row, const TypeRow &type_row, void *target,
             ZVExecValue &r_value)
{
    uint8_t mixed = 0;
    uint32_t count = 0;
    void *elements = nullptr;
    if (type_row.mixed)
        CallGetter(row, ctxt, target, (uint8_t *)&mixed, (uint32_t *)&count, (void **)&elements);
    else
        CallGetter(row, ctxt, target, (uint32_t *)&count, (void **)&elements);
    if (Failed(ctxt))
        return;

    char_t delimiter = GetJoinDelimiter(row->type, type_row);
    ZVStringRef text = nullptr;
    bool made = true;
    // The elements are not formatted when they are mixed, but control still reaches the freeing
    // below, since the getter may have handed over an array as well.
    if (mixed == 1)
        text = ZVValueRetain(ZVMixedString);
    else
    {
        switch (type_row.tag)
        {
        case kListStrings:
            made = ZVFormatStringList(static_cast<ZVStringRef *>(elements), count, delimiter, text);
            break;
        case kListIntegers:
            made = ZVFormatIntegerList(static_cast<int32_t *>(elements), count, delimiter, text);
            break;
        case kListReals:
            made = ZVFormatRealList(static_cast<double *>(elements), count, delimiter, text);
            break;
        default:
            made = ZVFormatPointList(count, static_cast<ZVPoint *>(elements), delimiter, text);
            break;
        }
    }
    // A string list holds one reference per element besides the array, so it needs
    // ZVStringListFree; the other kinds are flat memory. Freeing comes before the test of made so
    // that a failed join releases the array too.
    if (type_row.tag == kListStrings)
        ZVStringListFree(static_cast<ZVStringRef *>(elements), count);
    else
        ZVMemoryDeleteArray(elements);
    if (!made)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    SetString(r_value, text);
}

// The getter fills a temporary buffer that the type's format function turns into text. The buffer
// exists only during this call.
void GetCustom(ZVExecContext &ctxt, const ZVPropertyInfo *row, const TypeRow &type_row, void *target,
               ZVExecValue &r_value)
{
    const ZVExecCustomTypeInfo *info = static_cast<const ZVExecCustomTypeInfo *>(row->type_info);
    if (info == nullptr)
    {
        ReportNoAccessor(ctxt, false);
        return;
    }
    void *buffer = nullptr;
    if (!ZVMemoryAllocate(info->size, buffer))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // The getter starts from an all-zero structure, so fields it leaves alone have a known content
    // when format and free look at them.
    memset(buffer, 0, info->size);
    uint8_t mixed = 0;
    if (type_row.mixed)
        CallGetter(row, ctxt, target, (uint8_t *)&mixed, buffer);
    else
        CallGetter(row, ctxt, target, buffer);
    if (!Failed(ctxt))
    {
        if (mixed == 1)
            SetMixed(r_value);
        else
        {
            ZVStringRef text = nullptr;
            info->format(ctxt, buffer, text);
            // Text made before an error was raised is dropped, so a failed call does not hand out
            // a value.
            if (!Failed(ctxt) && text != nullptr)
                SetString(r_value, text);
            else
                ZVValueRelease(text);
            // Releases what the structure refers to; the structure itself is deallocated
            // separately below, so this must come first.
            info->free(ctxt, buffer);
        }
    }
    ZVMemoryDeallocate(buffer);
}

void FormatInt32s(ZVExecContext &ctxt, const int32_t *numbers, uint32_t count, ZVExecValue &r_value)
{
    ZVStringRef text = nullptr;
    // Only counts 2 and 4 fit: anything other than 2 reads four numbers from the array. {10, 20,
    // 110, 220} becomes "10,20,110,220".
    bool made = count == 2 ? ZVStringFormat(text, "%d,%d", numbers[0], numbers[1])
                           : ZVStringFormat(text, "%d,%d,%d,%d", numbers[0], numbers[1], numbers[2], numbers[3]);
    if (!made)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    SetString(r_value, text);
}

// ---- Setting --------------------------------------------------------------------------------

// 32-bit integers separated by ",", blanks around each allowed; nothing may follow the last.
bool ReadInt32s(ZVStringRef text, uint32_t wanted, int32_t *r_numbers)
{
    // The C string is borrowed from text, so text has to stay alive until the reading is done.
    const char *c = ZVStringGetNativeCString(text);
    if (c == nullptr)
        return false;
    for (uint32_t i = 0; i < wanted; i++)
    {
        char *end = nullptr;
        // strtoll reports overflow through errno but does not clear it on success, so an old error
        // would otherwise make a good number look bad.
        errno = 0;
        long long number = strtoll(c, &end, 10);
        // end == c means there were no digits, as in "1,,3,4". The comparison with the 32-bit
        // limits is needed because strtoll reads a wider type.
        if (end == c || errno != 0 || number < INT32_MIN || number > INT32_MAX)
            return false;
        c = end;
        // Blanks before a number are skipped by strtoll itself, so only those after it need a
        // loop. "1, 2 ,3,4" is read as four numbers.
        while (*c == ' ' || *c == '\t')
            c++;
        if (i + 1 < wanted)
        {
            if (*c != ',')
                return false;
            c++;
        }
        r_numbers[i] = int32_t(number);
    }
    // With four numbers wanted, "1,2,3" has already failed at the missing comma, and "1,2,3,4,5"
    // fails here because a comma is left over.
    return *c == '\0';
}

// Turns the value into text, splits it by the row's delimiter, lends the array to the setter and
// frees it. The setter must copy or retain what it wants to keep. An empty text reaches the setter
// as count 0 with a null array.
void SetList(ZVExecContext &ctxt, const ZVPropertyInfo *row, const TypeRow &type_row, void *target,
             ZVExecValue &value)
{
    ZVStringRef text;
    if (!ConvertToString(ctxt, value, text))
        return;
    uint32_t count = 0;
    void *elements = nullptr;
    bool split = false;
    // Strings and points that cannot be split report a bad list; the two number kinds replace this
    // with the out-of-range error, also when an item is not a number at all.
    uint16_t error = kZVExecErrorPropertyBadList;
    switch (type_row.tag)
    {
    case kListStrings:
        split = ZVSplitStringList(text, type_row.delimiter, count, reinterpret_cast<ZVStringRef *&>(elements));
        break;
    case kListIntegers:
        error = kZVExecErrorPropertyValueOutOfRange;
        split = ZVSplitIntegerList(text, type_row.delimiter, count, reinterpret_cast<int32_t *&>(elements));
        break;
    case kListReals:
        error = kZVExecErrorPropertyValueOutOfRange;
        split = ZVSplitRealList(text, type_row.delimiter, count, reinterpret_cast<double *&>(elements));
        break;
    default:
        split = ZVSplitPointList(text, type_row.delimiter, count, reinterpret_cast<ZVPoint *&>(elements));
        break;
    }
    // The elements are numbers or substrings with their own references, so the text is no longer
    // needed and can go before the outcome is tested.
    ZVValueRelease(text);
    if (!split)
    {
        ZVExecContextLegacyThrow(ctxt, error);
        return;
    }
    CallSetter(row, ctxt, target, count, elements);
    if (type_row.tag == kListStrings)
        ZVStringListFree(static_cast<ZVStringRef *>(elements), count);
    else
        ZVMemoryDeleteArray(elements);
}

// The reverse of GetCustom: the type's parse function fills a zeroed buffer from the text, and the
// setter borrows that buffer for the length of the call.
void SetCustom(ZVExecContext &ctxt, const ZVPropertyInfo *row, void *target, ZVExecValue &value)
{
    const ZVExecCustomTypeInfo *info = static_cast<const ZVExecCustomTypeInfo *>(row->type_info);
    if (info == nullptr)
    {
        // The conversion that would have consumed the value is never reached on this path, so it
        // is freed here.
        ZVExecValueFree(value);
        ReportNoAccessor(ctxt, true);
        return;
    }
    ZVStringRef text;
    if (!ConvertToString(ctxt, value, text))
        return;
    void *buffer = nullptr;
    if (!ZVMemoryAllocate(info->size, buffer))
    {
        ZVValueRelease(text);
        ctxt.status = kZVExecStatusError;
        return;
    }
    memset(buffer, 0, info->size);
    info->parse(ctxt, text, buffer);
    ZVValueRelease(text);
    // The type's free function runs only after a successful parse, so a parse that fails has to
    // leave nothing in the buffer that still needs releasing.
    if (!Failed(ctxt))
    {
        CallSetter(row, ctxt, target, buffer);
        info->free(ctxt, buffer);
    }
    ZVMemoryDeallocate(buffer);
}

} // namespace

// ---- Interfaces -----------------------------------------------------------------------------

bool ZVPropertyTypeCanGet(ZVPropertyValueType type)
{
    const TypeRow *row = FindTypeRow(type);
    return row != nullptr && row->get_form != kFormNone;
}

bool ZVPropertyTypeCanSet(ZVPropertyValueType type)
{
    const TypeRow *row = FindTypeRow(type);
    return row != nullptr && row->set_form != kFormNone;
}

// Calls the getter in the form of the row's code and turns its result into an execution value,
// which the caller then owns. After each call the context is checked before the result is looked
// at; when the getter failed, the function returns without converting anything.
void ZVPropertyInfoGetValue(ZVExecContext &ctxt, const ZVPropertyInfo *row, void *target, ZVExecValue &r_value)
{
    const TypeRow *type_row = FindTypeRow(row->type);
    // A code without a get form, or a row without a getter, is a table fault; it must not stop
    // the engine, so the script sees the property as one that cannot be read.
    if (type_row == nullptr || type_row->get_form == kFormNone || row->getter == nullptr)
    {
        ReportNoAccessor(ctxt, false);
        return;
    }

    const TypeRow &t = *type_row;
    uint8_t mixed = 0;
    switch (t.get_form)
    {
    case kFormPlain:
    {
        Slot slot;
        // Zeroing matters for the reference kinds: a getter that stores nothing leaves null, which
        // StorePlainResult turns into the empty string instead of following a stray pointer.
        memset(&slot, 0, sizeof slot);
        if (t.mixed)
            CallGetter(row, ctxt, target, (uint8_t *)&mixed, (void *)&slot);
        else
            CallGetter(row, ctxt, target, (void *)&slot);
        if (Failed(ctxt))
            return;
        if (mixed == 1)
        {
            // The mixed text replaces the getter's value, so a reference that came with it is
            // released here or it would leak.
            ReleaseSlot(t.tag, slot);
            SetMixed(r_value);
            return;
        }
        StorePlainResult(t.tag, slot, r_value);
        return;
    }
    case kFormOptional:
    case kFormOptionalEnum:
    {
        Slot slot;
        memset(&slot, 0, sizeof slot);
        // The pointer starts at the slot, so a getter that has a value leaves it there and one
        // that has none sets it to null. The value is later read from the slot itself and not
        // through the pointer, so a getter must not point it at storage of its own.
        void *pointer = &slot;
        if (t.mixed)
            CallGetter(row, ctxt, target, (uint8_t *)&mixed, (void **)&pointer);
        else
            CallGetter(row, ctxt, target, (void **)&pointer);
        if (Failed(ctxt))
            return;
        if (mixed == 1)
        {
            // An optional enumeration holds a plain number, so there is a reference to release
            // only in the optional form.
            if (pointer != nullptr && t.get_form == kFormOptional)
                ReleaseSlot(t.tag, slot);
            SetMixed(r_value);
            return;
        }
        // "No value" reads as the empty string, which matches the set direction, where empty text
        // gives the setter a null pointer for the types that are not text.
        if (pointer == nullptr)
        {
            SetEmpty(r_value);
            return;
        }
        if (t.get_form == kFormOptionalEnum)
            ZVPropertyFormatEnum(ctxt, static_cast<const ZVExecEnumTypeInfo *>(row->type_info), slot.int_value,
                                 r_value);
        else
            StorePlainResult(t.tag, slot, r_value);
        return;
    }
    case kFormPoint32:
    {
        int32_t numbers[2] = {0, 0};
        CallGetter(row, ctxt, target, (int32_t *)numbers);
        if (!Failed(ctxt))
            FormatInt32s(ctxt, numbers, 2, r_value);
        return;
    }
    case kFormRectangle32:
    {
        int32_t numbers[4] = {0, 0, 0, 0};
        CallGetter(row, ctxt, target, (int32_t *)numbers);
        if (!Failed(ctxt))
            FormatInt32s(ctxt, numbers, 4, r_value);
        return;
    }
    case kFormSet:
    {
        uint32_t bits = 0;
        CallGetter(row, ctxt, target, (uint32_t *)&bits);
        if (!Failed(ctxt))
            ZVPropertyFormatSet(ctxt, static_cast<const ZVExecSetTypeInfo *>(row->type_info), bits, r_value);
        return;
    }
    case kFormEnum:
    {
        // The mixed flag is looked at before the number is translated, because the number of a
        // mixed result need not name any word.
        int32_t number = 0;
        if (t.mixed)
            CallGetter(row, ctxt, target, (uint8_t *)&mixed, (int32_t *)&number);
        else
            CallGetter(row, ctxt, target, (int32_t *)&number);
        if (Failed(ctxt))
            return;
        if (mixed == 1)
            SetMixed(r_value);
        else
            ZVPropertyFormatEnum(ctxt, static_cast<const ZVExecEnumTypeInfo *>(row->type_info), number, r_value);
        return;
    }
    case kFormCustom:
        GetCustom(ctxt, row, t, target, r_value);
        return;
    case kFormList:
        GetList(ctxt, row, t, target, r_value);
        return;
    case kFormExecValue:
        // The getter writes the execution value directly, tag included, so nothing is converted or
        // checked afterwards.
        CallGetter(row, ctxt, target, (ZVExecValue *)&r_value);
        return;
    // Reached by forms that exist only for setting, kFormRectangle32Wide and kFormPointsLenient,
    // should a row name one as its get form.
    default:
        ReportNoAccessor(ctxt, false);
        return;
    }
}

// Owns value from the start. Each path either frees it, lets a conversion consume it or gives it
// to the setter, so the caller must not touch it afterwards. The setter is not called when the
// conversion or the range check fails.
void ZVPropertyInfoSetValue(ZVExecContext &ctxt, const ZVPropertyInfo *row, void *target, ZVExecValue value)
{
    const TypeRow *type_row = FindTypeRow(row->type);
    // A read-only code, or a row without a setter: the property cannot be set. The caller adds
    // its own error (448 or 449) on top.
    if (type_row == nullptr || type_row->set_form == kFormNone || row->setter == nullptr)
    {
        ZVExecValueFree(value);
        ReportNoAccessor(ctxt, true);
        return;
    }

    const TypeRow &t = *type_row;
    switch (t.set_form)
    {
    case kFormPlain:
    {
        Slot slot;
        memset(&slot, 0, sizeof slot);
        if (!ConvertForSet(ctxt, value, t.tag, slot))
            return;
        // The range is tested before the setter runs, so a refused number leaves the property as
        // it was. Control still reaches the release below either way.
        if (CheckRange(ctxt, t, slot) && !Failed(ctxt))
        {
            // The tags are told apart only to give CallSetter an argument of the right C type,
            // since that type makes up the signature of the call.
            switch (t.tag)
            {
            case kZVExecValueTagBool:
                CallSetter(row, ctxt, target, slot.bool_value);
                break;
            case kZVExecValueTagInt:
                CallSetter(row, ctxt, target, slot.int_value);
                break;
            case kZVExecValueTagUInt:
                CallSetter(row, ctxt, target, slot.uint_value);
                break;
            case kZVExecValueTagDouble:
                CallSetter(row, ctxt, target, slot.double_value);
                break;
            case kZVExecValueTagChar:
                CallSetter(row, ctxt, target, slot.char_value);
                break;
            case kZVExecValueTagColor:
                CallSetter(row, ctxt, target, slot.color);
                break;
            case kZVExecValueTagRectangle:
                CallSetter(row, ctxt, target, slot.rectangle);
                break;
            case kZVExecValueTagPoint:
                CallSetter(row, ctxt, target, slot.point);
                break;
            default: // the reference kinds
                CallSetter(row, ctxt, target, slot.value);
                break;
            }
        }
        // The setter only borrowed the reference, so one that stores the value must retain it.
        ReleaseSlot(t.tag, slot);
        return;
    }
    case kFormOptional:
    case kFormOptionalEnum:
    {
        // Empty means "no value": an empty value, or the script's empty text unless the type is
        // text itself (an optional string takes the empty string as given).
        bool empty_text = value.type == kZVExecValueTagStringRef && t.tag != kZVExecValueTagStringRef &&
                          ZVStringIsEmpty(value.stringref_value);
        // An untyped value and a string are tested separately because they arrive under different
        // tags. With code 26 the script's "" clears the property. With code 29 a "" under the
        // string tag goes on as text, while an empty value under the general tag still means no
        // value.
        if ((value.type == kZVExecValueTagValueRef && IsEmptyValue(value.valueref_value)) || empty_text)
        {
            ZVExecValueFree(value);
            // The cast is needed: a bare nullptr would be deduced as std::nullptr_t and would give
            // the setter a different function type.
            CallSetter(row, ctxt, target, (void *)nullptr);
            return;
        }
        Slot slot;
        memset(&slot, 0, sizeof slot);
        // Word lookup replaces both conversion and range check, so this form leaves early. It
        // holds no reference, and ZVPropertyParseEnum consumes the value.
        if (t.set_form == kFormOptionalEnum)
        {
            ZVPropertyParseEnum(ctxt, static_cast<const ZVExecEnumTypeInfo *>(row->type_info), value,
                                slot.int_value);
            if (!Failed(ctxt))
                CallSetter(row, ctxt, target, (void *)&slot.int_value);
            return;
        }
        if (!ConvertForSet(ctxt, value, t.tag, slot))
            return;
        if (CheckRange(ctxt, t, slot) && !Failed(ctxt))
        {
            // Strings go by value, none standing for no value; everything else by address.
            if (t.tag == kZVExecValueTagStringRef)
                CallSetter(row, ctxt, target, slot.string);
            else
                CallSetter(row, ctxt, target, (void *)&slot);
        }
        ReleaseSlot(t.tag, slot);
        return;
    }
    case kFormPoint32:
    case kFormRectangle32:
    case kFormRectangle32Wide:
    {
        ZVStringRef text;
        if (!ConvertToString(ctxt, value, text))
            return;
        // Sized for a rectangle; a point uses the first two. The setter gets a pointer to this
        // local array, so it must copy the numbers before it returns.
        int32_t numbers[4] = {0, 0, 0, 0};
        bool read;
        if (t.set_form == kFormPoint32)
        {
            int16_t x, y;
            read = ZVStringToPoint(text, x, y);
            numbers[0] = x;
            numbers[1] = y;
        }
        else if (t.set_form == kFormRectangle32)
        {
            int16_t left, top, right, bottom;
            read = ZVStringToRectangle(text, left, top, right, bottom);
            numbers[0] = left;
            numbers[1] = top;
            numbers[2] = right;
            numbers[3] = bottom;
        }
        else
            read = ReadInt32s(text, 4, numbers);
        ZVValueRelease(text);
        if (!read)
        {
            ZVExecContextLegacyThrow(ctxt, t.set_form == kFormPoint32 ? kZVExecErrorPropertyBadPoint
                                                                      : kZVExecErrorPropertyBadRectangle);
            return;
        }
        CallSetter(row, ctxt, target, (int32_t *)numbers);
        return;
    }
    case kFormSet:
    {
        uint32_t bits = 0;
        // The parse consumes the value whether it succeeds or not, so there is nothing to free
        // here on either path.
        ZVPropertyParseSet(ctxt, static_cast<const ZVExecSetTypeInfo *>(row->type_info), value, bits);
        if (!Failed(ctxt))
            CallSetter(row, ctxt, target, bits);
        return;
    }
    case kFormEnum:
    {
        int32_t number = 0;
        ZVPropertyParseEnum(ctxt, static_cast<const ZVExecEnumTypeInfo *>(row->type_info), value, number);
        if (!Failed(ctxt))
            CallSetter(row, ctxt, target, number);
        return;
    }
    case kFormCustom:
        SetCustom(ctxt, row, target, value);
        return;
    case kFormList:
        SetList(ctxt, row, t, target, value);
        return;
    case kFormExecValue:
        // Ownership of the value goes to the setter, which also has to deal with its tag; no
        // conversion or range check comes first.
        CallSetter(row, ctxt, target, value);
        return;
    case kFormPointsLenient:
    {
        ZVStringRef text;
        if (!ConvertToString(ctxt, value, text))
            return;
        ZVPoint *points = nullptr;
        uint32_t count = 0;
        // A lenient reading: pairs that do not read become separators, and no error is raised.
        ZVPointsParse(points, count, text);
        ZVValueRelease(text);
        // The setter borrows the points, as in SetList, and the array is deleted right after it
        // returns.
        CallSetter(row, ctxt, target, count, (ZVPoint *)points);
        ZVMemoryDeleteArray(points);
        return;
    }
    default:
        ZVExecValueFree(value);
        ReportNoAccessor(ctxt, true);
        return;
    }
}

// ---- Enumerations and sets --------------------------------------------------------------------

void ZVPropertyFormatEnum(ZVExecContext &ctxt, const ZVExecEnumTypeInfo *info, int32_t value, ZVExecValue &r_value)
{
    if (info == nullptr)
        return;
    for (uint32_t i = 0; i < info->element_count; i++)
    {
        // The first element with the value wins, so where two words share a value, the earlier one
        // in the table is the one scripts read. Read-only elements take part here, although
        // ZVPropertyParseEnum passes over them.
        if (info->elements[i].value != value)
            continue;
        ZVStringRef word;
        if (!ZVStringCreateWithCString(info->elements[i].word, word))
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        SetString(r_value, word);
        return;
    }
}

// Looks the text up among the words without regard to case and takes the first match. r_value is
// written only on a match, so a caller has to test the context before using it. Without type
// information no word matches and the error is raised.
void ZVPropertyParseEnum(ZVExecContext &ctxt, const ZVExecEnumTypeInfo *info, ZVExecValue value, int32_t &r_value)
{
    ZVStringRef text;
    if (!ConvertToString(ctxt, value, text))
        return;
    if (info != nullptr)
    {
        for (uint32_t i = 0; i < info->element_count; i++)
        {
            const ZVExecEnumTypeElementInfo &entry = info->elements[i];
            // A read-only word can be reported by a getter but is refused from a script, just like
            // an unknown word.
            if (entry.read_only == 0 &&
                ZVStringIsEqualToCString(text, entry.word, kZVStringOptionCompareFolded))
            {
                r_value = entry.value;
                ZVValueRelease(text);
                return;
            }
        }
    }
    ZVValueRelease(text);
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyBadEnumWord);
}

// Writes the words of the bits that are on, in table order and not in order of bit number. If bit
// 0 is "a" and bit 2 is "c", the bits 5 give "a,c". Bits without a word are left out, and no bits
// at all give an empty list.
void ZVPropertyFormatSet(ZVExecContext &ctxt, const ZVExecSetTypeInfo *info, uint32_t bits, ZVExecValue &r_value)
{
    ZVListRef list;
    if (!ZVListCreateMutable(',', list))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    bool made = true;
    for (uint32_t i = 0; info != nullptr && made && i < info->element_count; i++)
    {
        uint32_t bit = info->elements[i].bit;
        // Shifting a 32-bit number by 32 or more is undefined in C++, so the bit number is checked
        // before the shift.
        if (bit < 32 && (bits & (1u << bit)) != 0)
            made = ZVListAppendNativeChars(list, reinterpret_cast<const char_t *>(info->elements[i].word),
                                           uint32_t(strlen(info->elements[i].word)));
    }
    ZVStringRef text;
    if (!made || !ZVListCopyAsStringAndRelease(list, text))
    {
        // The copying call releases the list itself, so it is released here only when appending
        // failed and that call was never made.
        if (!made)
            ZVValueRelease(list);
        ctxt.status = kZVExecStatusError;
        return;
    }
    SetString(r_value, text);
}

// The reverse of ZVPropertyFormatSet: "a,c" with bits 0 and 2 gives 1 + 4 = 5. Unknown words are
// passed over without an error, unlike in ZVPropertyParseEnum, and a repeated word changes nothing
// because the bits are combined with OR.
void ZVPropertyParseSet(ZVExecContext &ctxt, const ZVExecSetTypeInfo *info, ZVExecValue value, uint32_t &r_bits)
{
    ZVStringRef text;
    if (!ConvertToString(ctxt, value, text))
        return;
    uint32_t count = 0;
    ZVStringRef *items = nullptr;
    if (!ZVSplitStringList(text, ',', count, items))
    {
        ZVValueRelease(text);
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVValueRelease(text);
    uint32_t bits = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        for (uint32_t j = 0; info != nullptr && j < info->element_count; j++)
        {
            // Words must match exactly: case counts here, and blanks after a comma are part of the
            // item, so "a, c" sets only the bit of "a".
            if (info->elements[j].bit < 32 &&
                ZVStringIsEqualToCString(items[i], info->elements[j].word, kZVStringOptionCompareExact))
            {
                bits |= 1u << info->elements[j].bit;
                break;
            }
        }
    }
    ZVStringListFree(items, count);
    // Written only at the end, so a failure above leaves the caller's bits untouched.
    r_bits = bits;
}

// ---- Joining lists ------------------------------------------------------------------------------

namespace
{

// Shared joining loop; append adds element i to the text and answers false on failure. The
// delimiter goes between elements and not after the last. On failure the unfinished text is
// released and r_string is left alone.
template <typename Append>
bool FormatList(uint32_t count, char_t delimiter, ZVStringRef &r_string, Append append)
{
    if (count == 0)
    {
        r_string = ZVValueRetain(ZVEmptyString);
        return true;
    }
    ZVStringRef text;
    if (!ZVStringCreateMutable(0, text))
        return false;
    for (uint32_t i = 0; i < count; i++)
    {
        // The delimiter is written before each element but the first, so an element that appends
        // nothing still keeps its place: "a", none, "b" gives "a,,b".
        if ((i > 0 && !ZVStringAppendNativeChar(text, delimiter)) || !append(text, i))
        {
            ZVValueRelease(text);
            return false;
        }
    }
    return ZVStringCopyAndRelease(text, r_string);
}

} // namespace

bool ZVFormatIntegerList(const int32_t *elements, uint32_t count, char_t delimiter, ZVStringRef &r_string)
{
    return FormatList(count, delimiter, r_string,
                      [&](ZVStringRef text, uint32_t i) { return ZVStringAppendFormat(text, "%d", elements[i]); });
}

bool ZVFormatRealList(const double *elements, uint32_t count, char_t delimiter, ZVStringRef &r_string)
{
    return FormatList(count, delimiter, r_string,
                      [&](ZVStringRef text, uint32_t i) { return ZVStringAppendFormat(text, "%f", elements[i]); });
}

bool ZVFormatStringList(const ZVStringRef *elements, uint32_t count, char_t delimiter, ZVStringRef &r_string)
{
    return FormatList(count, delimiter, r_string, [&](ZVStringRef text, uint32_t i) {
        // A null element counts as an empty item and keeps its position in the list.
        return elements[i] == nullptr || ZVStringAppend(text, elements[i]);
    });
}

bool ZVFormatPointList(uint32_t count, const ZVPoint *elements, char_t delimiter, ZVStringRef &r_string)
{
    return FormatList(count, delimiter, r_string, [&](ZVStringRef text, uint32_t i) {
        // -32768 in either coordinate marks a break between points and is written as an empty
        // item. ReadPoint makes the same mark from an empty item, so "1,2", an empty line and
        // "3,4" survive a split and a join.
        if (elements[i].x == -32768 || elements[i].y == -32768)
            return true;
        return ZVStringAppendFormat(text, "%d,%d", elements[i].x, elements[i].y);
    });
}

// ---- Splitting lists ------------------------------------------------------------------------------

namespace
{

// Walks the items of a text. `trailing_item` says whether a delimiter that ends the text is
// followed by one more (empty) item.
template <typename T, typename Read>
bool SplitList(ZVStringRef text, char_t delimiter, bool trailing_item, uint32_t &r_count, T *&r_elements, Read read)
{
    uint32_t length = ZVStringGetLength(text);
    // Empty text means no items, even for strings, where it might be taken for one empty item. The
    // caller gets a null array.
    if (length == 0)
    {
        r_count = 0;
        r_elements = nullptr;
        return true;
    }
    T *elements = nullptr;
    uint32_t count = 0;
    uint32_t position = 0;
    bool ok = true;
    // For "a,b," the positions are 0, 2 and 4, and the length is 4. With trailing_item the last
    // position still counts and gives a third, empty item; without it the loop ends after two.
    while (ok && (trailing_item ? position <= length : position < length))
    {
        uint32_t end;
        // The last item has no delimiter after it and runs to the end of the text. The position
        // then becomes length + 1, which ends the loop under both conditions.
        if (!ZVStringFirstIndexOfChar(text, delimiter, position, kZVStringOptionCompareExact, end))
            end = length;
        T element{};
        // The resize reports the new count in a separate variable, so count keeps telling how many
        // elements are filled if the resize fails.
        uint32_t resized = count;
        if (!read(text, position, end - position, element))
            ok = false;
        else if (!ZVMemoryResizeArray(count + 1, elements, resized))
        {
            ok = false;
            // The element was read but has no place in the array, so the cleanup loop below would
            // not find it.
            read.discard(element);
        }
        else
        {
            elements[count] = element;
            count = resized;
        }
        position = end + 1;
    }
    // One bad item fails the whole split: the elements read so far are discarded and r_count and
    // r_elements are not written.
    if (!ok)
    {
        for (uint32_t i = 0; i < count; i++)
            read.discard(elements[i]);
        ZVMemoryDeleteArray(elements);
        return false;
    }
    r_count = count;
    r_elements = elements;
    return true;
}

// One of the readers for SplitList: the call operator reads an item, and discard gives up an
// element that will not be delivered. Numbers hold nothing, so discard is empty here.
struct ReadInteger
{
    bool operator()(ZVStringRef text, uint32_t start, uint32_t count, int32_t &r_element) const
    {
        // An empty item is no number: failing keeps the rest of the list from being dropped
        // without a word.
        if (count == 0)
            return false;
        ZVStringRef item;
        if (!ZVStringCopySubstring(text, start, count, item))
            return false;
        bool read = ZVStringToInteger(item, r_element);
        ZVValueRelease(item);
        return read;
    }
    void discard(int32_t &) const {}
};

struct ReadReal
{
    bool operator()(ZVStringRef text, uint32_t start, uint32_t count, double &r_element) const
    {
        // The same rule as in ReadInteger: an empty item fails the list instead of counting as 0.
        if (count == 0)
            return false;
        ZVStringRef item;
        if (!ZVStringCopySubstring(text, start, count, item))
            return false;
        bool read = ZVStringToReal(item, r_element, false);
        ZVValueRelease(item);
        return read;
    }
    void discard(double &) const {}
};

struct ReadString
{
    bool operator()(ZVStringRef text, uint32_t start, uint32_t count, ZVStringRef &r_element) const
    {
        // Empty items are accepted and become empty strings. Each element owns its reference,
        // which is why discard releases it and why a finished list must go to ZVStringListFree.
        return ZVStringCopySubstring(text, start, count, r_element);
    }
    void discard(ZVStringRef &element) const { ZVValueRelease(element); }
};

struct ReadPoint
{
    bool operator()(ZVStringRef text, uint32_t start, uint32_t count, ZVPoint &r_element) const
    {
        // An empty item is a break and not an error, which is where points differ from numbers.
        // The mark is the one ZVFormatPointList looks for.
        if (count == 0)
        {
            r_element = ZVPoint{-32768, -32768};
            return true;
        }
        ZVStringRef item;
        if (!ZVStringCopySubstring(text, start, count, item))
            return false;
        bool read = ZVStringToPoint(item, r_element.x, r_element.y);
        ZVValueRelease(item);
        return read;
    }
    void discard(ZVPoint &) const {}
};

} // namespace

// Numbers: a text that ends with its delimiter (a last line with its line feed) has no further
// item; any other empty item fails the split.
bool ZVSplitIntegerList(ZVStringRef text, char_t delimiter, uint32_t &r_count, int32_t *&r_elements)
{
    return SplitList(text, delimiter, false, r_count, r_elements, ReadInteger{});
}

bool ZVSplitRealList(ZVStringRef text, char_t delimiter, uint32_t &r_count, double *&r_elements)
{
    return SplitList(text, delimiter, false, r_count, r_elements, ReadReal{});
}

bool ZVSplitStringList(ZVStringRef text, char_t delimiter, uint32_t &r_count, ZVStringRef *&r_elements)
{
    // Strings keep an empty item after a closing delimiter, unlike the number and point lists:
    // "a,b," gives "a", "b" and an empty string.
    return SplitList(text, delimiter, true, r_count, r_elements, ReadString{});
}

bool ZVSplitPointList(ZVStringRef text, char_t delimiter, uint32_t &r_count, ZVPoint *&r_elements)
{
    // A closing delimiter adds no break at the end, but an empty item between two points does.
    return SplitList(text, delimiter, false, r_count, r_elements, ReadPoint{});
}

// Releases the references first and then the array that holds them. A null array is allowed, as
// the split of an empty text gives one.
void ZVStringListFree(ZVStringRef *elements, uint32_t count)
{
    for (uint32_t i = 0; elements != nullptr && i < count; i++)
        ZVValueRelease(elements[i]);
    ZVMemoryDeleteArray(elements);
}

// ---- Field chunks ------------------------------------------------------------------------------------

void ZVFieldChunkPrepareRange(ZVExecContext &ctxt, ZVObject *field, ZVObject *card, ZVValueRef text, uint32_t start,
                              uint32_t end, uint32_t missing, uint32_t &r_start, uint32_t &r_end)
{
    // The range is handed back unchanged and is set before anything can fail, so the caller has it
    // on every path.
    r_start = start;
    r_end = end;
    // With nothing missing the field is left alone and the text is not even converted.
    if (missing == 0)
        return;
    ZVStringRef string;
    if (!ZVExecContextConvertToString(ctxt, text, string))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    uint32_t length = ZVStringGetLength(string);
    // Limits the tail to the text there is; without it length - take would wrap around below zero.
    // For "abcde" and 2 missing characters the tail is "de"; for 9 missing it is the whole text.
    uint32_t take = missing < length ? missing : length;
    ZVStringRef tail;
    if (!ZVStringCopySubstring(string, length - take, take, tail))
    {
        ZVValueRelease(string);
        ctxt.status = kZVExecStatusError;
        return;
    }
    // Start and end are both the end of the field, so the tail is added after the existing text
    // and replaces none of it. The strings are released only after the call, since the tail is
    // needed until it returns.
    ZVTheFieldHost.Get().SetTextRange(field, card, kZVFieldTextEnd, kZVFieldTextEnd, tail);
    ZVValueRelease(tail);
    ZVValueRelease(string);
}
