// The bridge between the typed property accessors of the object model and the engine, and the
// execution values of scripts. A property row names a getter, a setter and a value type code
// that says in which form the accessors deliver and take their value (an integer, a colour, an
// enumeration word, a list of points, ...). ZVPropertyInfoGetValue calls a getter and turns its
// result into an execution value; ZVPropertyInfoSetValue turns an execution value into the
// setter's argument, checking ranges and reporting the language's error codes. With them come
// the enumeration and word-set texts and the joining and splitting of number, text and point
// lists.
#pragma once

#include "foundation/types.h"
#include "script/exec_value.h"
#include "script/module_services.h"

class ZVObject;

// The value type code of a property row.
typedef uint32_t ZVPropertyValueType;
enum : ZVPropertyValueType
{
    kZVPropertyTypeAny = 0,
    kZVPropertyTypeBool = 1,
    kZVPropertyTypeInt16 = 2,
    kZVPropertyTypeInt32 = 3,
    kZVPropertyTypeUInt32ReadOnly = 4,
    kZVPropertyTypeUInt16 = 5,
    kZVPropertyTypeUInt32 = 8,
    kZVPropertyTypeDouble = 9,
    kZVPropertyTypeChar = 10,
    kZVPropertyTypeString = 11,
    kZVPropertyTypeData = 12,
    kZVPropertyTypeColor = 13,
    kZVPropertyTypeRectangle = 14,
    kZVPropertyTypePoint = 15,
    kZVPropertyTypeInt32Point = 16,
    kZVPropertyTypeInt32Rectangle = 17,
    kZVPropertyTypeInt32RectangleWide = 19,
    kZVPropertyTypeArray = 20,
    kZVPropertyTypeSet = 21,
    kZVPropertyTypeEnum = 22,
    kZVPropertyTypeCustom = 23,
    kZVPropertyTypeOptionalBool = 24,
    kZVPropertyTypeOptionalUInt8 = 25,
    kZVPropertyTypeOptionalInt16 = 26,
    kZVPropertyTypeOptionalUInt16 = 27,
    kZVPropertyTypeOptionalUInt32 = 28,
    kZVPropertyTypeOptionalString = 29,
    kZVPropertyTypeOptionalRectangle = 30,
    kZVPropertyTypeOptionalPoint = 31,
    kZVPropertyTypeOptionalColor = 32,
    kZVPropertyTypeOptionalEnum = 33,
    kZVPropertyTypeName = 34,
    kZVPropertyTypeLinesOfString = 35,
    kZVPropertyTypeLinesOfInteger = 36,
    kZVPropertyTypeLinesOfReal = 38,
    kZVPropertyTypeLinesOfPoint = 39,
    kZVPropertyTypeItemsOfInteger = 40,
    kZVPropertyTypeItemsOfString = 41,
    kZVPropertyTypeMixedBool = 42,
    kZVPropertyTypeMixedInt16 = 43,
    kZVPropertyTypeMixedUInt32ReadOnly = 44,
    kZVPropertyTypeMixedUInt16 = 45,
    kZVPropertyTypeMixedUInt32ReadOnly2 = 46,
    kZVPropertyTypeMixedOptionalBool = 47,
    kZVPropertyTypeMixedOptionalInt16 = 48,
    kZVPropertyTypeMixedOptionalInt32ReadOnly = 49,
    kZVPropertyTypeMixedOptionalUInt8 = 50,
    kZVPropertyTypeMixedOptionalUInt16 = 51,
    kZVPropertyTypeMixedOptionalUInt32 = 52,
    kZVPropertyTypeMixedOptionalString = 53,
    kZVPropertyTypeMixedCustom = 54,
    kZVPropertyTypeMixedEnum = 55,
    kZVPropertyTypeMixedOptionalEnum = 56,
    kZVPropertyTypeMixedItemsOfInteger = 57,
    kZVPropertyTypeMixedItemsOfString = 58,
    kZVPropertyTypeMixedLinesOfIntegerReadOnly = 59,
    kZVPropertyTypeExecValue = 60,
    kZVPropertyTypeLinesOfPointLenient = 61,
    kZVPropertyTypeLast = 61,
};

// Execution errors of the conversions.
enum : uint16_t
{
    kZVExecErrorPropertyValueOutOfRange = 453, // also an unreadable number list
    kZVExecErrorPropertyBadList = 848,         // an unreadable text or point list
    kZVExecErrorPropertyBadPoint = 852,
    kZVExecErrorPropertyBadRectangle = 853,
    kZVExecErrorPropertyBadEnumWord = 854,
};

// Accessors are stored untyped: each row's code says which form to call it in. Every form takes
// the execution context first and the target second (an object, or the description of a chunk:
// whatever the caller passes), then, by the code:
//   plain     getter (ctxt, target, T &r_value)          setter (ctxt, target, T value)
//   optional  getter (ctxt, target, T *&x_value)         setter (ctxt, target, T *value)
//             (the getter sets the pointer to none for no value; the setter gets none for none)
//   list      getter (ctxt, target, uint32_t &r_count, T *&r_elements)
//             setter (ctxt, target, uint32_t count, T *elements)
//   mixed     getter (ctxt, target, uint8_t &r_mixed, <the plain or optional slot>)
//   32-bit point / rectangle getters fill int32_t[2] / int32_t[4]; setters take a pointer to one
//   custom    getter (ctxt, target, void *buffer)        setter (ctxt, target, void *buffer)
//   exec      getter (ctxt, target, ZVExecValue &)       setter (ctxt, target, ZVExecValue)
// Strings, names, data, arrays and values a getter hands over are the caller's to release;
// those passed to a setter are borrowed for the call. Arrays of list getters are allocated with
// ZVMemoryNewArray and freed by the caller.
typedef void (*ZVPropertyAccessor)();

template <typename F> inline ZVPropertyAccessor ZVPropertyAccessorCast(F function)
{
    return reinterpret_cast<ZVPropertyAccessor>(function);
}

// One property row.
// The size of a row's words in a property table's word list ("word/synonym", NUL included): held
// in the list, so that it carries no pointer for the loader to relocate at every start.
constexpr uint32_t kZVPropertyRowWordsSize = 80;

struct ZVPropertyInfo
{
    uint32_t property;
    bool effective;
    ZVPropertyValueType type;
    const void *type_info; // a ZVExecEnumTypeInfo, ZVExecSetTypeInfo or ZVExecCustomTypeInfo by the code
    ZVPropertyAccessor getter; // none: the property cannot be read
    ZVPropertyAccessor setter; // none: the property is read only
    bool has_effective;
    bool is_array_prop; // the row reads or writes one element, addressed by an index
    uint32_t selector;
};

// What the object model hands to object accessors: the object, the card through which it was
// addressed (0 for its stack's current card) and the index of an element request (or none).
struct ZVPropertyTarget
{
    ZVObject *object;
    uint32_t part_id;
    ZVNameRef index;
};

// Whether the code has a get form and a set form. A code without one never reaches an
// accessor: getting records 348 and setting 361, and the status becomes 0.
bool ZVPropertyTypeCanGet(ZVPropertyValueType type);
bool ZVPropertyTypeCanSet(ZVPropertyValueType type);

// Calls the row's getter in the form of its code and fills the execution value. When the
// status is a failure after the getter, the value is left as it was.
void ZVPropertyInfoGetValue(ZVExecContext &ctxt, const ZVPropertyInfo *row, void *target, ZVExecValue &r_value);
// Converts the value to the form of the row's code and calls the setter; a failed conversion
// leaves the setter uncalled and the status 0. The value is consumed on every path (code 60
// hands it to the setter).
void ZVPropertyInfoSetValue(ZVExecContext &ctxt, const ZVPropertyInfo *row, void *target, ZVExecValue value);

// The word of the first entry with the value, as a string (tag 3); without one the value is
// left as it was.
void ZVPropertyFormatEnum(ZVExecContext &ctxt, const ZVExecEnumTypeInfo *info, int32_t value, ZVExecValue &r_value);
// The value of the first settable entry whose word equals the text without regard to case;
// none: error 854 and status 0. The execution value is consumed.
void ZVPropertyParseEnum(ZVExecContext &ctxt, const ZVExecEnumTypeInfo *info, ZVExecValue value, int32_t &r_value);
// The words of the set bits, in entry order, joined with ",".
void ZVPropertyFormatSet(ZVExecContext &ctxt, const ZVExecSetTypeInfo *info, uint32_t bits, ZVExecValue &r_value);
// The text split at ","; each item equal (exactly) to an entry's word sets its bit; other items
// are ignored. The execution value is consumed.
void ZVPropertyParseSet(ZVExecContext &ctxt, const ZVExecSetTypeInfo *info, ZVExecValue value, uint32_t &r_bits);

// The elements' texts with the delimiter between them ("%d"; "%f"; the string; "%d,%d", a
// separator point giving no text); no elements give the empty string.
bool ZVFormatIntegerList(const int32_t *elements, uint32_t count, char_t delimiter, ZVStringRef &r_string);
bool ZVFormatRealList(const double *elements, uint32_t count, char_t delimiter, ZVStringRef &r_string);
bool ZVFormatStringList(const ZVStringRef *elements, uint32_t count, char_t delimiter, ZVStringRef &r_string);
bool ZVFormatPointList(uint32_t count, const ZVPoint *elements, char_t delimiter, ZVStringRef &r_string);

// Splits a text at the delimiter. An empty text gives no elements. Integers and reals: every
// item must read as a number, and an empty item fails the split like any other unreadable item
// (so nothing after it is lost silently). Strings: every item, empty ones included, and a final
// empty item after a closing delimiter. Points: an empty item is the separator point, a final
// delimiter adds nothing. The array is the caller's (ZVMemoryDeleteArray); strings are
// references the caller releases. On failure nothing is handed out.
bool ZVSplitIntegerList(ZVStringRef text, char_t delimiter, uint32_t &r_count, int32_t *&r_elements);
bool ZVSplitRealList(ZVStringRef text, char_t delimiter, uint32_t &r_count, double *&r_elements);
bool ZVSplitStringList(ZVStringRef text, char_t delimiter, uint32_t &r_count, ZVStringRef *&r_elements);
bool ZVSplitPointList(ZVStringRef text, char_t delimiter, uint32_t &r_count, ZVPoint *&r_elements);
// Frees a string list from a split or a getter, releasing each element.
void ZVStringListFree(ZVStringRef *elements, uint32_t count);

// Before a text property is applied to a range that reaches past a field's end: when missing
// is above 0, the last `missing` characters of the text value are appended to the field's text
// on the card. Start and end come back unchanged. A failed text conversion sets status 0.
void ZVFieldChunkPrepareRange(ZVExecContext &ctxt, ZVObject *field, ZVObject *card, ZVValueRef text, uint32_t start,
                              uint32_t end, uint32_t missing, uint32_t &r_start, uint32_t &r_end);
