// Execution values: the tagged operands that travel between expressions, commands and property
// accessors. The payload holds either one reference-counted value (tags 0-7) or a plain number,
// boolean, character, point, colour or rectangle held in place (tags 8-16), so typed results
// pass from one step to the next without being turned into values until a consumer needs
// another form. The record is plain: it lives inside variables and parameters or on the stack
// and is emptied with ZVExecValueFree.
#pragma once

#include "foundation/types.h"

struct ZVExecContext;

// The 16-bit point and rectangle of the engine's geometry; in point lists a point whose x is
// -32768 separates polylines.
struct ZVPoint
{
    int16_t x;
    int16_t y;
};

struct ZVRectangle
{
    int16_t x;
    int16_t y;
    uint16_t width;
    uint16_t height;
};

// A colour as the display keeps it: 16-bit channels (a byte value b is stored as b * 257).
struct ZVColor
{
    uint32_t pixel;
    uint16_t red;
    uint16_t green;
    uint16_t blue;
    uint8_t flags;
};

typedef uint32_t ZVExecValueTag;
enum : ZVExecValueTag
{
    kZVExecValueTagNone = 0,      // nothing, or the null value (owned)
    kZVExecValueTagValueRef = 1,  // a value of any kind (owned)
    kZVExecValueTagBooleanRef = 2,
    kZVExecValueTagStringRef = 3,
    kZVExecValueTagNameRef = 4,
    kZVExecValueTagDataRef = 5,
    kZVExecValueTagArrayRef = 6,
    kZVExecValueTagNumberRef = 7,
    kZVExecValueTagUInt = 8,
    kZVExecValueTagInt = 9,
    kZVExecValueTagBool = 10,
    kZVExecValueTagDouble = 11,
    kZVExecValueTagFloat = 12,
    kZVExecValueTagChar = 13,
    kZVExecValueTagPoint = 14,
    kZVExecValueTagColor = 15,
    kZVExecValueTagRectangle = 16,
    kZVExecValueTagLast = 16,
};

// The payload starts the record, so a pointer to the record is a pointer to its payload; the
// conversions below take payload pointers so that a plain result can go straight into an
// int32_t, double or ZVRectangle of the caller's.
struct ZVExecValue
{
    union
    {
        ZVValueRef valueref_value;
        ZVBooleanRef booleanref_value;
        ZVStringRef stringref_value;
        ZVNameRef nameref_value;
        ZVDataRef dataref_value;
        ZVArrayRef arrayref_value;
        ZVNumberRef numberref_value;
        uint32_t uint_value;
        int32_t int_value;
        uint8_t bool_value;
        double double_value;
        float float_value;
        char_t char_value;
        ZVPoint point_value;
        ZVColor color_value;
        ZVRectangle rectangle_value;
        alignas(double) uint8_t payload_bytes[16];
    };
    ZVExecValueTag type;
};

static_assert(sizeof(ZVColor) <= 16, "a colour must fit the payload");
static_assert(offsetof(ZVExecValue, type) == 16, "the tag follows 16 bytes of payload");

// Releases a held value (tags 0-7, none allowed); the record becomes tag 0 with an empty payload.
void ZVExecValueFree(ZVExecValue &value);

// Takes over the reference and tags it by kind: null 0, boolean 2, number 7, name 4, string 3,
// data 5, array 6, any other kind 1. The previous content is not freed: free it first.
void ZVExecValueSetValue(ZVExecValue &value, ZVValueRef held);
template <typename T> inline void ZVExecValueSetValue(ZVExecValue &value, T *held)
{
    ZVExecValueSetValue(value, reinterpret_cast<ZVValueRef>(held));
}

// Tags 1-7, and tag 0 holding the null value, give an immutable copy of the value under the
// same tag; every other tag is copied bitwise. False (target untouched) when memory runs out.
bool ZVExecValueCopy(const ZVExecValue &source, ZVExecValue &r_target);

// Copies the payload bytes the tag uses, retaining nothing: a held reference moves.
void ZVExecValueMovePayload(void *target_payload, ZVExecValueTag tag, const void *source_payload);

inline bool ZVExecValueIsValueTag(ZVExecValueTag tag) { return tag >= 1 && tag <= 7; }
// A number, boolean, character or geometry held as it is: copied as it stands.
inline bool ZVExecValueIsPlainTag(ZVExecValueTag tag)
{
    return tag >= kZVExecValueTagUInt && tag <= kZVExecValueTagLast;
}
inline bool ZVExecValueIsNumericTag(ZVExecValueTag tag)
{
    return tag == kZVExecValueTagUInt || tag == kZVExecValueTagInt || tag == kZVExecValueTagDouble ||
           tag == kZVExecValueTagFloat;
}

// The value form of a payload; a held reference is handed over. On failure (memory) the status
// becomes 0 and the answer is false.
bool ZVExecValueToValue(ZVExecContext &ctxt, ZVExecValueTag tag, void *payload, ZVValueRef &r_value);

// The payload of the tag made from the value by the context's conversions. The value is
// consumed (tag 1 keeps it as the payload). On failure the status becomes 0 and the payload is
// not written.
bool ZVExecValueFromValue(ZVExecContext &ctxt, ZVValueRef value, ZVExecValueTag tag, void *r_payload);

// Converts a payload of one tag into another. The source is consumed on every path; on failure
// the status becomes 0. No error is recorded: the evaluating caller adds its own code.
bool ZVExecValueConvert(ZVExecContext &ctxt, ZVExecValueTag from_tag, void *from_payload, ZVExecValueTag to_tag,
                        void *r_to_payload);

// Between the numeric tags 8, 9, 11 and 12. A double out of an integer's range saturates (NaN
// gives 0) rather than wrapping or reaching undefined behaviour.
bool ZVExecValueConvertNumeric(ZVExecContext &ctxt, ZVExecValueTag from_tag, const void *from_payload,
                               ZVExecValueTag to_tag, void *r_to_payload);
// Text into a numeric tag, through the text's cached number when it has one.
bool ZVExecValueTextToNumeric(ZVExecContext &ctxt, ZVStringRef text, ZVExecValueTag to_tag, void *r_to_payload);

// The operand form of arithmetic, in place: a double (tag 11) or an array (tag 6). False, with
// the record unchanged, when the operand is neither.
bool ZVExecValueMakeNumeric(ZVExecContext &ctxt, ZVExecValue &x_value);
