// Execution values: freeing, tagging, copying, and the conversions between tags. Plain numeric
// payloads convert among themselves directly; everything else goes through the value form and
// the context's conversions. Every conversion consumes its source.
#include "script/exec_value.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/exec_context.h"

// A tag outside 0-16 can only come from a programming error; going on would read a payload as
// the wrong kind.
[[noreturn]] static void AbortOnBadTag(ZVExecValueTag tag)
{
    fprintf(stderr, "ERROR: execution value with unknown tag %u\n", tag);
    // Because the function does not return, switches can end in a call to it and need no value
    // after it.
    abort();
}

// The payload sizes by tag: a reference for tags 0-7, the plain record otherwise.
static size_t PayloadSize(ZVExecValueTag tag)
{
    switch (tag)
    {
    // Tag None counts as a reference because such a record may still hold the null value, and
    // moving it must carry that reference along.
    case kZVExecValueTagNone:
    case kZVExecValueTagValueRef:
    case kZVExecValueTagBooleanRef:
    case kZVExecValueTagStringRef:
    case kZVExecValueTagNameRef:
    case kZVExecValueTagDataRef:
    case kZVExecValueTagArrayRef:
    case kZVExecValueTagNumberRef:
        return sizeof(ZVValueRef);
    case kZVExecValueTagUInt:
        return sizeof(uint32_t);
    case kZVExecValueTagInt:
        return sizeof(int32_t);
    case kZVExecValueTagBool:
        return sizeof(uint8_t);
    case kZVExecValueTagDouble:
        return sizeof(double);
    case kZVExecValueTagFloat:
        return sizeof(float);
    case kZVExecValueTagChar:
        return sizeof(char_t);
    case kZVExecValueTagPoint:
        return sizeof(ZVPoint);
    case kZVExecValueTagColor:
        return sizeof(ZVColor);
    case kZVExecValueTagRectangle:
        return sizeof(ZVRectangle);
    default:
        AbortOnBadTag(tag);
    }
}

void ZVExecValueFree(ZVExecValue &value)
{
    if (value.type > kZVExecValueTagLast)
        AbortOnBadTag(value.type);
    // The test takes in tag None, whose payload may be a held null value. A record tagged None
    // must therefore contain a reference or null, not the remains of a number.
    if (value.type <= kZVExecValueTagNumberRef)
        ZVValueRelease(value.valueref_value);
    // Zeroing makes the record truly empty. A pointer left under tag None would be taken for a
    // held value by the copy and value-form routines, and a second free would release it again.
    memset(value.payload_bytes, 0, sizeof(value.payload_bytes));
    value.type = kZVExecValueTagNone;
}

void ZVExecValueSetValue(ZVExecValue &value, ZVValueRef held)
{
    // The reference is taken over without a retain, so the record now owns it and ZVExecValueFree
    // will release it.
    value.valueref_value = held;
    if (held == nullptr)
    {
        value.type = kZVExecValueTagNone;
        return;
    }
    switch (ZVValueGetTypeCode(held))
    {
    // The null value keeps its place in the payload although the tag says None, so its reference
    // is still released when the record is freed.
    case kZVValueTypeCodeNull:
        value.type = kZVExecValueTagNone;
        break;
    case kZVValueTypeCodeBoolean:
        value.type = kZVExecValueTagBooleanRef;
        break;
    case kZVValueTypeCodeNumber:
        value.type = kZVExecValueTagNumberRef;
        break;
    case kZVValueTypeCodeName:
        value.type = kZVExecValueTagNameRef;
        break;
    case kZVValueTypeCodeString:
        value.type = kZVExecValueTagStringRef;
        break;
    case kZVValueTypeCodeData:
        value.type = kZVExecValueTagDataRef;
        break;
    case kZVValueTypeCodeArray:
        value.type = kZVExecValueTagArrayRef;
        break;
    // A type without a tag of its own is held under the general value tag.
    default:
        value.type = kZVExecValueTagValueRef;
        break;
    }
}

// The target is overwritten without being freed, so it must not own a reference on entry. If the
// copy fails the target is left as it was, and the source keeps its own reference in either case.
bool ZVExecValueCopy(const ZVExecValue &source, ZVExecValue &r_target)
{
    if (source.type > kZVExecValueTagLast)
        AbortOnBadTag(source.type);
    // Tag None alone does not tell whether something is held, so the payload decides. An empty
    // record is copied bit by bit below, like a number.
    bool holds_value = ZVExecValueIsValueTag(source.type) ||
                       (source.type == kZVExecValueTagNone && source.valueref_value != nullptr);
    if (!holds_value)
    {
        r_target = source;
        return true;
    }
    ZVValueRef copy;
    if (!ZVValueCopy(source.valueref_value, copy))
        return false;
    // The reference may be shorter than the payload, so clearing first keeps bytes of an earlier,
    // wider payload from staying behind it.
    memset(r_target.payload_bytes, 0, sizeof(r_target.payload_bytes));
    r_target.valueref_value = copy;
    r_target.type = source.type;
    return true;
}

void ZVExecValueMovePayload(void *target_payload, ZVExecValueTag tag, const void *source_payload)
{
    // Ownership moves with the bits: nothing is retained, and the source is not cleared.
    // Afterwards the caller must treat the source as empty, or one reference would be released
    // twice.
    memcpy(target_payload, source_payload, PayloadSize(tag));
}

// ---- Value form -----------------------------------------------------------------------------

bool ZVExecValueToValue(ZVExecContext &ctxt, ZVExecValueTag tag, void *payload, ZVValueRef &r_value)
{
    bool made = true;
    ZVValueRef value = nullptr;
    switch (tag)
    {
    case kZVExecValueTagNone:
    {
        // A record holding the null value hands it over; an empty one gives a new reference.
        ZVValueRef held = *static_cast<ZVValueRef *>(payload);
        value = held != nullptr ? held : ZVValueRetain(ZVNull);
        break;
    }
    case kZVExecValueTagValueRef:
    case kZVExecValueTagBooleanRef:
    case kZVExecValueTagStringRef:
    case kZVExecValueTagNameRef:
    case kZVExecValueTagDataRef:
    case kZVExecValueTagArrayRef:
    case kZVExecValueTagNumberRef:
        // The payload's own reference goes to the caller without a retain, so the payload must not
        // be released after this.
        value = *static_cast<ZVValueRef *>(payload);
        break;
    case kZVExecValueTagUInt:
    {
        ZVNumberRef number;
        made = ZVNumberCreateWithUnsignedInteger(*static_cast<uint32_t *>(payload), number);
        value = made ? reinterpret_cast<ZVValueRef>(number) : nullptr;
        break;
    }
    case kZVExecValueTagInt:
    {
        ZVNumberRef number;
        made = ZVNumberCreateWithInteger(*static_cast<int32_t *>(payload), number);
        value = made ? reinterpret_cast<ZVValueRef>(number) : nullptr;
        break;
    }
    case kZVExecValueTagBool:
        // Any nonzero byte counts as true. The shared constant is retained so that the caller can
        // release the result exactly like a newly made one.
        value = ZVValueRetain(*static_cast<uint8_t *>(payload) != 0 ? ZVTrue : ZVFalse);
        break;
    case kZVExecValueTagDouble:
    case kZVExecValueTagFloat:
    {
        double x = tag == kZVExecValueTagDouble ? *static_cast<double *>(payload) : *static_cast<float *>(payload);
        ZVNumberRef number;
        made = ZVNumberCreateWithReal(x, number);
        value = made ? reinterpret_cast<ZVValueRef>(number) : nullptr;
        break;
    }
    case kZVExecValueTagChar:
    {
        ZVStringRef string;
        made = ZVStringCreateWithNativeChars(static_cast<char_t *>(payload), 1, string);
        value = made ? reinterpret_cast<ZVValueRef>(string) : nullptr;
        break;
    }
    case kZVExecValueTagPoint:
    {
        const ZVPoint &point = *static_cast<ZVPoint *>(payload);
        ZVStringRef string;
        // A point of -3 and 20 becomes "-3,20".
        made = ZVStringFormat(string, "%d,%d", int32_t(point.x), int32_t(point.y));
        value = made ? reinterpret_cast<ZVValueRef>(string) : nullptr;
        break;
    }
    case kZVExecValueTagColor:
    {
        const ZVColor &color = *static_cast<ZVColor *>(payload);
        ZVStringRef string;
        // Only the bits above the lowest eight of each component are written, so components 65535,
        // 33023 and 0 give "255,128,0" and the finer part is lost.
        made = ZVStringFormat(string, "%u,%u,%u", uint32_t(color.red >> 8), uint32_t(color.green >> 8),
                              uint32_t(color.blue >> 8));
        value = made ? reinterpret_cast<ZVValueRef>(string) : nullptr;
        break;
    }
    case kZVExecValueTagRectangle:
    {
        // Left, top, right, bottom.
        const ZVRectangle &rect = *static_cast<ZVRectangle *>(payload);
        ZVStringRef string;
        // The record stores a size but the text gives the far corner. With x 10, y 20, width 100
        // and height 50 the result is "10,20,110,70".
        made = ZVStringFormat(string, "%d,%d,%d,%d", int32_t(rect.x), int32_t(rect.y),
                              int32_t(rect.x) + int32_t(rect.width), int32_t(rect.y) + int32_t(rect.height));
        value = made ? reinterpret_cast<ZVValueRef>(string) : nullptr;
        break;
    }
    default:
        AbortOnBadTag(tag);
    }
    // Only the tags that build a new object can fail, and their payloads own no reference, so
    // nothing has to be released here. r_value stays unwritten.
    if (!made)
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    r_value = value;
    return true;
}

bool ZVExecValueFromValue(ZVExecContext &ctxt, ZVValueRef value, ZVExecValueTag tag, void *r_payload)
{
    // The value is passed on with its reference, so this case must return before the release that
    // ends the function.
    if (tag == kZVExecValueTagValueRef)
    {
        *static_cast<ZVValueRef *>(r_payload) = value;
        return true;
    }
    bool converted;
    switch (tag)
    {
    case kZVExecValueTagBooleanRef:
        converted = ZVExecContextConvertToBoolean(ctxt, value, *static_cast<ZVBooleanRef *>(r_payload));
        break;
    case kZVExecValueTagStringRef:
        converted = ZVExecContextConvertToString(ctxt, value, *static_cast<ZVStringRef *>(r_payload));
        break;
    case kZVExecValueTagNameRef:
        converted = ZVExecContextConvertToName(ctxt, value, *static_cast<ZVNameRef *>(r_payload));
        break;
    case kZVExecValueTagDataRef:
        converted = ZVExecContextConvertToData(ctxt, value, *static_cast<ZVDataRef *>(r_payload));
        break;
    case kZVExecValueTagArrayRef:
        converted = ZVExecContextConvertToArray(ctxt, value, *static_cast<ZVArrayRef *>(r_payload), false);
        break;
    case kZVExecValueTagNumberRef:
        converted = ZVExecContextConvertToNumber(ctxt, value, *static_cast<ZVNumberRef *>(r_payload));
        break;
    case kZVExecValueTagUInt:
        converted = ZVExecContextConvertToUnsignedInteger(ctxt, value, *static_cast<uint32_t *>(r_payload));
        break;
    case kZVExecValueTagInt:
        converted = ZVExecContextConvertToInteger(ctxt, value, *static_cast<int32_t *>(r_payload));
        break;
    case kZVExecValueTagBool:
        converted = ZVExecContextConvertToBool(ctxt, value, *static_cast<uint8_t *>(r_payload));
        break;
    case kZVExecValueTagDouble:
        converted = ZVExecContextConvertToDoubleValue(ctxt, value, *static_cast<double *>(r_payload));
        break;
    case kZVExecValueTagFloat:
    {
        // No caller asks for a float from a value; narrowing the double form is the natural one.
        double x;
        converted = ZVExecContextConvertToDoubleValue(ctxt, value, x);
        // The outcome is not tested because ZVExecValueConvertNumeric has no failing path from
        // double to float. If the first step failed, the payload stays unwritten.
        if (converted)
            ZVExecValueConvertNumeric(ctxt, kZVExecValueTagDouble, &x, kZVExecValueTagFloat, r_payload);
        break;
    }
    case kZVExecValueTagChar:
        converted = ZVExecContextConvertToChar(ctxt, value, *static_cast<char_t *>(r_payload));
        break;
    case kZVExecValueTagPoint:
        converted = ZVExecContextConvertToPoint(ctxt, value, *static_cast<ZVPoint *>(r_payload));
        break;
    case kZVExecValueTagColor:
        converted = ZVExecContextConvertToColor(ctxt, value, *static_cast<ZVColor *>(r_payload));
        break;
    case kZVExecValueTagRectangle:
        converted = ZVExecContextConvertToRectangle(ctxt, value, *static_cast<ZVRectangle *>(r_payload));
        break;
    // The value is still released below and the status set, so this request ends like any other
    // failed conversion.
    case kZVExecValueTagNone:
        // Nothing is made "from" a value as tag 0.
        converted = false;
        break;
    default:
        AbortOnBadTag(tag);
    }
    // The conversions only read the value, so it can be released only after they finish. It is
    // released on failure too, which means the caller gives it up whatever the answer.
    ZVValueRelease(value);
    if (!converted)
        ctxt.status = kZVExecStatusError;
    return converted;
}

// ---- Numeric steps ---------------------------------------------------------------------------

// Truncation toward zero into 32 bits. C++ leaves out-of-range conversions undefined, so the
// int32 form saturates and NaN gives 0.
static int32_t DoubleToInt32(double x)
{
    // NaN has to be caught first: it fails both range comparisons and would reach the cast, which
    // is undefined for it.
    if (std::isnan(x))
        return 0;
    double t = std::trunc(x);
    // Checked after truncation, so 2147483647.9 still gives 2147483647, and so does 3000000000.0.
    // On the other side -2.7 gives -2.
    if (t >= 2147483647.0)
        return INT32_MAX;
    if (t <= -2147483648.0)
        return INT32_MIN;
    return int32_t(t);
}

// The uint32 form keeps the low 32 bits of the 64-bit truncation (so -1.5 gives 4294967295);
// beyond the 64-bit range it saturates, and NaN gives 0.
static uint32_t DoubleToUInt32(double x)
{
    if (std::isnan(x))
        return 0;
    double t = std::trunc(x);
    // The bound is 2 to the power 63, one more than the largest int64, because a double cannot
    // hold that largest value exactly. Hence the test includes equality here but not at the lower
    // bound, which is itself a valid int64.
    if (t >= 9223372036854775808.0)
        return UINT32_MAX;
    if (t < -9223372036854775808.0)
        return 0;
    // The step through int64 is needed because casting a negative double straight to an unsigned
    // type is undefined. Larger values wrap: 5000000000.0 gives 705032704.
    return uint32_t(uint64_t(int64_t(t)));
}

// A double beyond the float range becomes the infinity of its sign instead of an undefined cast.
static float DoubleToFloat(double x)
{
    // The comparison is made in double, where FLT_MAX is exact, so 1e39 gives infinity. NaN fails
    // both tests and stays NaN through the plain cast.
    if (x > double(FLT_MAX))
        return INFINITY;
    if (x < -double(FLT_MAX))
        return -INFINITY;
    return float(x);
}

bool ZVExecValueConvertNumeric(ZVExecContext &ctxt, ZVExecValueTag from_tag, const void *from_payload,
                               ZVExecValueTag to_tag, void *r_to_payload)
{
    double x;
    // Integer sources are finished inside this switch, each with its own targets. Double and float
    // sources are only loaded into x, which is exact for both, and share the second switch. A pair
    // that is not supported sets the error status and writes nothing.
    switch (from_tag)
    {
    case kZVExecValueTagUInt:
    {
        uint32_t u = *static_cast<const uint32_t *>(from_payload);
        switch (to_tag)
        {
        // The 32 bits are kept rather than saturated, so 4294967295 becomes -1. The opposite case
        // below turns -1 back into 4294967295.
        case kZVExecValueTagInt:
            *static_cast<int32_t *>(r_to_payload) = int32_t(u);
            return true;
        case kZVExecValueTagDouble:
            *static_cast<double *>(r_to_payload) = double(u);
            return true;
        // A float has 24 significant bits, so large integers are rounded: 16777217 becomes
        // 16777216. The conversions to double are exact for every 32-bit integer.
        case kZVExecValueTagFloat:
            *static_cast<float *>(r_to_payload) = float(u);
            return true;
        case kZVExecValueTagUInt:
            *static_cast<uint32_t *>(r_to_payload) = u;
            return true;
        default:
            ctxt.status = kZVExecStatusError;
            return false;
        }
    }
    case kZVExecValueTagInt:
    {
        int32_t i = *static_cast<const int32_t *>(from_payload);
        switch (to_tag)
        {
        case kZVExecValueTagUInt:
            *static_cast<uint32_t *>(r_to_payload) = uint32_t(i);
            return true;
        case kZVExecValueTagDouble:
            *static_cast<double *>(r_to_payload) = double(i);
            return true;
        case kZVExecValueTagFloat:
            *static_cast<float *>(r_to_payload) = float(i);
            return true;
        case kZVExecValueTagInt:
            *static_cast<int32_t *>(r_to_payload) = i;
            return true;
        default:
            ctxt.status = kZVExecStatusError;
            return false;
        }
    }
    case kZVExecValueTagDouble:
        x = *static_cast<const double *>(from_payload);
        break;
    case kZVExecValueTagFloat:
        x = *static_cast<const float *>(from_payload);
        break;
    default:
        ctxt.status = kZVExecStatusError;
        return false;
    }
    // Reals are truncated here, so 2.7 asked as an integer gives 2, whereas text goes through the
    // rounding of ZVExecValueTextToNumeric. The two routes must not be exchanged for each other.
    switch (to_tag)
    {
    case kZVExecValueTagUInt:
        *static_cast<uint32_t *>(r_to_payload) = DoubleToUInt32(x);
        return true;
    case kZVExecValueTagInt:
        *static_cast<int32_t *>(r_to_payload) = DoubleToInt32(x);
        return true;
    case kZVExecValueTagDouble:
        *static_cast<double *>(r_to_payload) = x;
        return true;
    // A float asked of a float is taken directly from the source, without the way through double
    // and the range test.
    case kZVExecValueTagFloat:
        *static_cast<float *>(r_to_payload) = from_tag == kZVExecValueTagFloat
                                                  ? *static_cast<const float *>(from_payload)
                                                  : DoubleToFloat(x);
        return true;
    default:
        ctxt.status = kZVExecStatusError;
        return false;
    }
}

// The text is only borrowed, unlike the source of the other conversions. The caller still owns it
// and has to release it, as ZVExecValueConvert does after the call.
bool ZVExecValueTextToNumeric(ZVExecContext &ctxt, ZVStringRef text, ZVExecValueTag to_tag, void *r_to_payload)
{
    // The default branches of both switches below rely on this test: whatever is not unsigned,
    // signed or double there is written as a float.
    if (!ZVExecValueIsNumericTag(to_tag))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }

    // The cache holds the parsed double only; integers are rounded from it exactly as the
    // conversion of the text would round, and nothing is written back.
    double cached;
    if (ZVStringGetCachedNumber(text, cached))
    {
        switch (to_tag)
        {
        case kZVExecValueTagUInt:
            *static_cast<uint32_t *>(r_to_payload) = ZVRealGetUnsignedRounded(cached);
            break;
        case kZVExecValueTagInt:
            *static_cast<int32_t *>(r_to_payload) = ZVRealGetRoundedInteger(cached);
            break;
        case kZVExecValueTagDouble:
            *static_cast<double *>(r_to_payload) = cached;
            break;
        default:
            *static_cast<float *>(r_to_payload) = DoubleToFloat(cached);
            break;
        }
        return true;
    }

    ZVValueRef value = reinterpret_cast<ZVValueRef>(text);
    bool converted;
    switch (to_tag)
    {
    case kZVExecValueTagUInt:
        converted = ZVExecContextConvertToUnsignedInteger(ctxt, value, *static_cast<uint32_t *>(r_to_payload));
        break;
    case kZVExecValueTagInt:
        converted = ZVExecContextConvertToInteger(ctxt, value, *static_cast<int32_t *>(r_to_payload));
        break;
    case kZVExecValueTagDouble:
        converted = ZVExecContextConvertToDoubleValue(ctxt, value, *static_cast<double *>(r_to_payload));
        break;
    default:
    {
        // The conversion writes a full double, which would overrun a float target, so it goes into
        // a local first and is narrowed only on success.
        double x;
        converted = ZVExecContextConvertToDoubleValue(ctxt, value, x);
        if (converted)
            *static_cast<float *>(r_to_payload) = DoubleToFloat(x);
        break;
    }
    }
    if (!converted)
        ctxt.status = kZVExecStatusError;
    return converted;
}

bool ZVExecValueConvert(ZVExecContext &ctxt, ZVExecValueTag from_tag, void *from_payload, ZVExecValueTag to_tag,
                        void *r_to_payload)
{
    // Both tags are checked before any payload is read, since the tag alone says how the bytes are
    // to be taken.
    if (from_tag > kZVExecValueTagLast)
        AbortOnBadTag(from_tag);
    if (to_tag > kZVExecValueTagLast)
        AbortOnBadTag(to_tag);

    // Equal tags need no conversion, and a reference changes hands without its count changing.
    if (from_tag == to_tag)
    {
        ZVExecValueMovePayload(r_to_payload, to_tag, from_payload);
        return true;
    }
    // Text asked of a name (a literal's, as a rule) or of an immutable text held as a value (a
    // chunk's, a function's): the name's own string, or the text itself, as the conversion gives.
    if (to_tag == kZVExecValueTagStringRef && *static_cast<ZVValueRef *>(from_payload) != nullptr)
    {
        ZVValueRef held = *static_cast<ZVValueRef *>(from_payload);
        if (from_tag == kZVExecValueTagNameRef)
        {
            *static_cast<ZVStringRef *>(r_to_payload) = ZVValueRetain(ZVNameGetString(reinterpret_cast<ZVNameRef>(held)));
            // The name is released only after its string has been retained, since the name may be
            // what keeps that string alive.
            ZVValueRelease(held);
            return true;
        }
        // The held reference itself becomes the result, with no retain or release. A mutable text
        // is left to the general route below, because handing over the same object would let later
        // changes to it show in the result.
        if (from_tag == kZVExecValueTagValueRef && ZVValueGetTypeCode(held) == kZVValueTypeCodeString &&
            !ZVStringIsMutable(reinterpret_cast<ZVStringRef>(held)))
        {
            *static_cast<ZVStringRef *>(r_to_payload) = reinterpret_cast<ZVStringRef>(held);
            return true;
        }
    }

    if (ZVExecValueIsNumericTag(to_tag))
    {
        // Plain numbers own nothing, so this path has no source to release.
        if (ZVExecValueIsNumericTag(from_tag))
            return ZVExecValueConvertNumeric(ctxt, from_tag, from_payload, to_tag, r_to_payload);
        // Text is parsed where it stands, without the value form in between. For a name, the text
        // used is the string the name holds.
        if (from_tag == kZVExecValueTagStringRef || from_tag == kZVExecValueTagNameRef)
        {
            ZVValueRef held = *static_cast<ZVValueRef *>(from_payload);
            ZVStringRef text = from_tag == kZVExecValueTagStringRef ? reinterpret_cast<ZVStringRef>(held)
                                                                    : ZVNameGetString(reinterpret_cast<ZVNameRef>(held));
            bool converted = ZVExecValueTextToNumeric(ctxt, text, to_tag, r_to_payload);
            // What is released is the held reference, not the text, which for a name is only
            // borrowed from it. This must follow the conversion, which reads that text, and
            // happens on failure as well.
            ZVValueRelease(held);
            return converted;
        }
    }

    // Every other pair takes two steps. A point 3,4 asked as a string first becomes the text
    // "3,4", and ZVExecValueFromValue then converts that and releases it. If the first step fails,
    // it has already set the status.
    ZVValueRef value;
    if (!ZVExecValueToValue(ctxt, from_tag, from_payload, value))
        return false;
    return ZVExecValueFromValue(ctxt, value, to_tag, r_to_payload);
}

// Works in place and, on success, leaves a double or an array in the record. On false the record
// keeps its tag and payload, so the caller still has to free it.
bool ZVExecValueMakeNumeric(ZVExecContext &ctxt, ZVExecValue &x_value)
{
    switch (x_value.type)
    {
    case kZVExecValueTagNone:
        // Freeing first drops a null value the record may hold, which the write of 0.0 would
        // otherwise lose. Nothing thus counts as zero in arithmetic.
        ZVExecValueFree(x_value);
        x_value.double_value = 0.0;
        x_value.type = kZVExecValueTagDouble;
        return true;
    case kZVExecValueTagValueRef:
    case kZVExecValueTagBooleanRef:
    case kZVExecValueTagStringRef:
    case kZVExecValueTagNameRef:
    case kZVExecValueTagDataRef:
    case kZVExecValueTagNumberRef:
    {
        double x;
        // A number is tried first and an array only when that fails. Both attempts leave the held
        // value in place, so the second can still read it.
        if (ZVExecContextConvertToDoubleValue(ctxt, x_value.valueref_value, x))
        {
            // The release must come before the next line, because the double is written over the
            // bytes that hold the reference.
            ZVValueRelease(x_value.valueref_value);
            x_value.double_value = x;
            x_value.type = kZVExecValueTagDouble;
            return true;
        }
        ZVArrayRef array;
        if (ZVExecContextConvertToArray(ctxt, x_value.valueref_value, array, true))
        {
            ZVValueRelease(x_value.valueref_value);
            x_value.arrayref_value = array;
            x_value.type = kZVExecValueTagArrayRef;
            return true;
        }
        return false;
    }
    // These are already in one of the two result forms. An array is accepted as it is, without a
    // look at its elements.
    case kZVExecValueTagArrayRef:
    case kZVExecValueTagDouble:
        return true;
    case kZVExecValueTagUInt:
        // The integer is read before the double is written over the same storage, and the tag
        // changes last. The signed and float cases below work the same way, and all three widen
        // exactly.
        x_value.double_value = double(x_value.uint_value);
        x_value.type = kZVExecValueTagDouble;
        return true;
    case kZVExecValueTagInt:
        x_value.double_value = double(x_value.int_value);
        x_value.type = kZVExecValueTagDouble;
        return true;
    case kZVExecValueTagFloat:
        x_value.double_value = double(x_value.float_value);
        x_value.type = kZVExecValueTagDouble;
        return true;
    // These kinds are refused without being touched, and no status is set here, so the caller has
    // to act on the answer.
    case kZVExecValueTagBool:
    case kZVExecValueTagChar:
    case kZVExecValueTagPoint:
    case kZVExecValueTagColor:
    case kZVExecValueTagRectangle:
        return false;
    default:
        AbortOnBadTag(x_value.type);
    }
}
