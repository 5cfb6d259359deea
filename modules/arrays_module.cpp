// The Arrays module. The matrix routines read arrays whose keys are "row,column" pairs of
// integers; the encoding writes any value as a kind byte and a body (the new form), or an array
// in the stack file's nested array stream (the old form, for versions before 7.0). Decoding
// reads data from outside: every count and length is checked against what remains.

#include "modules/arrays_module.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "script/array_encoding.h"
#include "script/conversions.h"

namespace
{

// The integer indices of a key "i,j,...", or false when a part is not a number.
bool KeyToIndices(ZVExecContext &ctxt, ZVNameRef key, int32_t *r_indices, uint32_t capacity, uint32_t &r_count)
{
    ZVStringRef text = ZVNameGetString(key);
    uint32_t length = ZVStringGetLength(text);
    uint32_t start = 0;
    r_count = 0;
    // Runs one step past the last character, so the end of the text closes the last part as a
    // comma would. "2,3" is cut at i = 1 and i = 3. An empty key or a trailing comma yields an
    // empty part, which is refused below.
    for (uint32_t i = 0; i <= length; i++)
    {
        if (i < length && ZVStringGetCharAtIndex(text, i) != ',')
            continue;
        // Checked before storing, so r_indices never receives more than capacity values: with a
        // capacity of 2, "1,2,3" fails at its third part.
        if (r_count == capacity)
            return false;
        ZVStringRef part = nullptr;
        if (!ZVStringCopySubstring(text, start, i - start, part))
            return false;
        // The conversion may change the status. It is put back because a key that is not numeric
        // is an ordinary answer here and not a script error.
        ZVExecStatus saved = ctxt.status;
        bool converted = false;
        double number = 0;
        bool ok = !ZVStringIsEmpty(part) && ZVExecContextTryConvertToDouble(ctxt, part, converted, number) && converted;
        ctxt.status = saved;
        ZVValueRelease(part);
        // Written as a negated comparison so that NaN is refused too. The limit keeps the rounded
        // value within 32 signed bits.
        if (!ok || !(std::fabs(number) < 2147483647.0))
            return false;
        // Fractions are rounded and not refused, so "1.6" names index 2.
        r_indices[r_count++] = int32_t(std::lround(number));
        start = i + 1;
    }
    return true;
}

// Sizes the index arrays on the stack. A key with more parts than this makes ArrayExtents fail.
constexpr uint32_t kMaximumDimensions = 32;

// The smallest and largest index found in each position of the keys. Only the first dimensions
// entries are set; the rest are uninitialised.
struct Extents
{
    uint32_t dimensions;
    int32_t minimum[kMaximumDimensions];
    int32_t maximum[kMaximumDimensions];
};

// False when some key is not numeric or the keys differ in their number of parts.
bool ArrayExtents(ZVExecContext &ctxt, ZVArrayRef array, Extents &r_extents)
{
    r_extents.dimensions = 0;
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    bool first = true;
    while (ZVArrayIterate(array, position, key, value))
    {
        int32_t indices[kMaximumDimensions];
        uint32_t count;
        if (!KeyToIndices(ctxt, key, indices, kMaximumDimensions, count))
            return false;
        // The first key fixes the number of parts and starts both bounds at its own indices, so no
        // artificial starting values are needed. Keys "2,5" and "4,1" end with minimum 2,1 and
        // maximum 4,5.
        if (first)
        {
            r_extents.dimensions = count;
            for (uint32_t d = 0; d < count; d++)
                r_extents.minimum[d] = r_extents.maximum[d] = indices[d];
            first = false;
            continue;
        }
        if (count != r_extents.dimensions)
            return false;
        for (uint32_t d = 0; d < count; d++)
        {
            if (indices[d] < r_extents.minimum[d])
                r_extents.minimum[d] = indices[d];
            if (indices[d] > r_extents.maximum[d])
                r_extents.maximum[d] = indices[d];
        }
    }
    // Still true when the loop never ran, so an empty array counts as having no extents.
    return !first;
}

// Stores one number under a key given as C text. Both references start as null and are released on
// every path, so a failure at any step of the chain leaks nothing.
bool StoreNumber(ZVArrayRef array, const char *key_text, double number)
{
    ZVNumberRef n = nullptr;
    ZVNameRef key = nullptr;
    bool ok = ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(key_text), uint32_t(std::strlen(key_text)),
                                          key) &&
              ZVNumberCreateWithReal(number, n) && ZVArrayStoreElement(array, false, key, n);
    ZVValueRelease(n);
    ZVValueRelease(key);
    return ok;
}

// ---- The new encoding --------------------------------------------------------------------------

enum : uint8_t
{
    // These numbers are written into the encoded data, so changing one makes data encoded earlier
    // unreadable. The kinds for empty values carry no body.
    kKindNull = 0,
    kKindFalse = 1,
    kKindTrue = 2,
    kKindInteger = 3,
    kKindReal = 4,
    kKindEmptyName = 5,
    kKindName = 6,
    kKindEmptyString = 7,
    kKindString = 8,
    kKindEmptyData = 9,
    kKindData = 10,
    kKindEmptyArray = 11,
    kKindSequence = 12,
    kKindArray = 13,
};

// Writes the UTF-8 byte count and then the bytes, without a terminator. ReadText is its
// counterpart, and the two must agree on the form of the count.
bool WriteText(ZVArrayOutputStream &stream, ZVStringRef text)
{
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    if (!ZVStringEncode(text, kZVStringEncodingUTF8, false, bytes, count))
        return false;
    bool ok;
    // Counts up to 16383 take one word. Larger ones take two: the low 15 bits with the top bit set
    // as a marker, then the remaining bits. 100000 is written as 0x86A0 and 3. A count needing
    // more than 31 bits fails, as its upper part would not fit the second word.
    if (count <= 0x3FFF)
        ok = ZVArrayOutputStreamWriteUInt16(stream, uint16_t(count));
    else
        ok = count >> 15 <= 0xFFFF && ZVArrayOutputStreamWriteUInt16(stream, uint16_t(0x8000 | (count & 0x7FFF))) &&
             ZVArrayOutputStreamWriteUInt16(stream, uint16_t(count >> 15));
    ok = ok && ZVArrayOutputStreamWriteBytes(stream, bytes, count);
    // Reached whether or not the writes succeeded, so the encoded copy is freed either way.
    ZVMemoryDeallocate(bytes);
    return ok;
}

bool ReadText(ZVArrayInputStream &stream, ZVStringRef &r_text)
{
    uint16_t word;
    if (!ZVArrayInputStreamReadUInt16(stream, word))
        return false;
    uint32_t count = word;
    // The top bit announces a second word with the higher bits: 0x86A0 and 3 give 1696 + 3 x 32768
    // = 100000. Without the marker the word itself is the count, so single words up to 0x7FFF are
    // accepted, although WriteText changes to two words earlier.
    if (word & 0x8000)
    {
        uint16_t high;
        if (!ZVArrayInputStreamReadUInt16(stream, high))
            return false;
        count = (word & 0x7FFF) | (uint32_t(high) << 15);
    }
    const uint8_t *bytes;
    if (!ZVArrayInputStreamReadBytes(stream, count, bytes))
        return false;
    return ZVStringCreateWithBytes(bytes, count, kZVStringEncodingUTF8, false, r_text);
}

// Whether the keys are exactly 1..count.
bool IsSequence(ZVArrayRef array)
{
    // The keys of an array are distinct, so if each is a plain number within 1 to count, all of
    // those numbers must be present. This is why no record of the numbers seen is needed.
    uint32_t count = ZVArrayGetCount(array);
    if (count > 0x7FFFFFFF)
        return false;
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    while (ZVArrayIterate(array, position, key, value))
    {
        ZVStringRef text = ZVNameGetString(key);
        uint32_t length = ZVStringGetLength(text);
        // A leading zero is refused because a sequence drops its keys: "01" would come back as
        // "1". Ten digits are enough for any index up to 0x7FFFFFFF.
        if (length == 0 || length > 10 || ZVStringGetCharAtIndex(text, 0) == '0')
            return false;
        // 64 bits wide, since ten digits can reach 9999999999, which would wrap in 32 bits and
        // might then pass the range check.
        uint64_t index = 0;
        for (uint32_t i = 0; i < length; i++)
        {
            unichar_t c = ZVStringGetCharAtIndex(text, i);
            if (c < '0' || c > '9')
                return false;
            index = index * 10 + (c - '0');
        }
        if (index < 1 || index > count)
            return false;
    }
    return true;
}

// Writes a kind byte and its body, calling itself for array elements. A failure may leave part of
// a value in the stream, so the caller must discard the whole stream and not go on writing.
bool WriteValue(ZVArrayOutputStream &stream, ZVValueRef value, uint32_t depth)
{
    // Limits the recursion. ReadValue applies the same limit and also starts from 0, so the
    // nesting written here is accepted there; change both together.
    if (depth > kZVArrayEncodingMaximumDepth)
        return false;
    // A missing value and the null value share one kind, and both decode to ZVNull.
    if (value == nullptr)
        return ZVArrayOutputStreamWriteUInt8(stream, kKindNull);
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNull:
        return ZVArrayOutputStreamWriteUInt8(stream, kKindNull);
    case kZVValueTypeCodeBoolean:
        return ZVArrayOutputStreamWriteUInt8(stream, value == reinterpret_cast<ZVValueRef>(ZVTrue) ? kKindTrue
                                                                                                     : kKindFalse);
    case kZVValueTypeCodeNumber:
    {
        ZVNumberRef number = reinterpret_cast<ZVNumberRef>(value);
        double x = ZVNumberGetDouble(number);
        // Whole numbers in the signed 32-bit range take five bytes instead of nine: 3.0 goes out
        // as an integer, 2.5 as a real. NaN fails the comparisons and is written as a real. The
        // range test must come first, because casting a larger value to int32_t would be
        // undefined.
        if (x >= -2147483648.0 && x <= 2147483647.0 && x == std::floor(x))
            return ZVArrayOutputStreamWriteUInt8(stream, kKindInteger) &&
                   ZVArrayOutputStreamWriteUInt32(stream, uint32_t(int32_t(x)));
        // The bits are copied out and written lowest byte first by shifting, so the data is the
        // same whatever the byte order of the machine.
        uint64_t bits;
        std::memcpy(&bits, &x, 8);
        uint8_t bytes[8];
        for (int i = 0; i < 8; i++)
            bytes[i] = uint8_t(bits >> (8 * i));
        return ZVArrayOutputStreamWriteUInt8(stream, kKindReal) && ZVArrayOutputStreamWriteBytes(stream, bytes, 8);
    }
    case kZVValueTypeCodeName:
    {
        ZVNameRef name = reinterpret_cast<ZVNameRef>(value);
        if (ZVNameIsEmpty(name))
            return ZVArrayOutputStreamWriteUInt8(stream, kKindEmptyName);
        return ZVArrayOutputStreamWriteUInt8(stream, kKindName) && WriteText(stream, ZVNameGetString(name));
    }
    case kZVValueTypeCodeString:
    {
        ZVStringRef text = reinterpret_cast<ZVStringRef>(value);
        if (ZVStringIsEmpty(text))
            return ZVArrayOutputStreamWriteUInt8(stream, kKindEmptyString);
        return ZVArrayOutputStreamWriteUInt8(stream, kKindString) && WriteText(stream, text);
    }
    case kZVValueTypeCodeData:
    {
        ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
        uint32_t count = ZVDataGetByteCount(data);
        if (count == 0)
            return ZVArrayOutputStreamWriteUInt8(stream, kKindEmptyData);
        return ZVArrayOutputStreamWriteUInt8(stream, kKindData) && ZVArrayOutputStreamWriteUInt32(stream, count) &&
               ZVArrayOutputStreamWriteBytes(stream, ZVDataGetBytePointer(data), count);
    }
    case kZVValueTypeCodeArray:
    {
        ZVArrayRef array = reinterpret_cast<ZVArrayRef>(value);
        uint32_t count = ZVArrayGetCount(array);
        if (count == 0)
            return ZVArrayOutputStreamWriteUInt8(stream, kKindEmptyArray);
        // A sequence is stored without keys, so its elements must go out in the order 1 to count.
        // They are therefore fetched by index rather than iterated. An array with keys "1" and "2"
        // takes this form; one with "1" and "3" is written with its keys.
        if (IsSequence(array))
        {
            if (!ZVArrayOutputStreamWriteUInt8(stream, kKindSequence) || !ZVArrayOutputStreamWriteUInt32(stream, count))
                return false;
            for (uint32_t i = 1; i <= count; i++)
            {
                ZVValueRef element;
                if (!ZVArrayFetchElementWithIndex(array, int32_t(i), element) || !WriteValue(stream, element, depth + 1))
                    return false;
            }
            return true;
        }
        if (!ZVArrayOutputStreamWriteUInt8(stream, kKindArray) || !ZVArrayOutputStreamWriteUInt32(stream, count))
            return false;
        // Any iteration order will do here, since each element carries its own key.
        uintptr_t position = 0;
        ZVNameRef key;
        ZVValueRef element;
        while (ZVArrayIterate(array, position, key, element))
            if (!WriteText(stream, ZVNameGetString(key)) || !WriteValue(stream, element, depth + 1))
                return false;
        return true;
    }
    // A value of any other type makes the whole encoding fail; it is not skipped or replaced.
    default:
        return false;
    }
}

// The inverse of WriteValue. On success the caller owns a reference to r_value, also for the
// shared constants, which are retained for that purpose.
bool ReadValue(ZVArrayInputStream &stream, uint32_t depth, ZVValueRef &r_value)
{
    uint8_t kind;
    // The depth is tested before a byte is read, so deeply nested input ends in failure instead of
    // using up the stack.
    if (depth > kZVArrayEncodingMaximumDepth || !ZVArrayInputStreamReadUInt8(stream, kind))
        return false;
    switch (kind)
    {
    case kKindNull:
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVNull));
        return true;
    case kKindFalse:
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVFalse));
        return true;
    case kKindTrue:
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVTrue));
        return true;
    case kKindInteger:
    {
        uint32_t bits;
        ZVNumberRef number;
        // The cast brings back the sign: the bits 0xFFFFFFFF become -1.
        if (!ZVArrayInputStreamReadUInt32(stream, bits) || !ZVNumberCreateWithInteger(int32_t(bits), number))
            return false;
        r_value = reinterpret_cast<ZVValueRef>(number);
        return true;
    }
    case kKindReal:
    {
        const uint8_t *bytes;
        if (!ZVArrayInputStreamReadBytes(stream, 8, bytes))
            return false;
        // Puts the eight bytes together lowest first, as WriteValue wrote them, and copies the
        // bits into the double without a numeric conversion.
        uint64_t bits = 0;
        for (int i = 0; i < 8; i++)
            bits |= uint64_t(bytes[i]) << (8 * i);
        double x;
        std::memcpy(&x, &bits, 8);
        ZVNumberRef number;
        if (!ZVNumberCreateWithReal(x, number))
            return false;
        r_value = reinterpret_cast<ZVValueRef>(number);
        return true;
    }
    case kKindEmptyName:
        r_value = reinterpret_cast<ZVValueRef>(ZVNameLookupCString(""));
        ZVValueRetain(r_value);
        return r_value != nullptr;
    case kKindName:
    {
        ZVStringRef text;
        ZVNameRef name;
        if (!ReadText(stream, text) || !ZVNameCreateAndRelease(text, name))
            return false;
        r_value = reinterpret_cast<ZVValueRef>(name);
        return true;
    }
    case kKindEmptyString:
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
        return true;
    case kKindString:
    {
        ZVStringRef text;
        if (!ReadText(stream, text))
            return false;
        r_value = reinterpret_cast<ZVValueRef>(text);
        return true;
    }
    case kKindEmptyData:
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyData));
        return true;
    case kKindData:
    {
        uint32_t count;
        const uint8_t *bytes;
        ZVDataRef data;
        // The order matters: the byte count is read first, and the data object is made only after
        // that many bytes were found in the stream.
        if (!ZVArrayInputStreamReadUInt32(stream, count) || !ZVArrayInputStreamReadBytes(stream, count, bytes) ||
            !ZVDataCreateWithBytes(bytes, count, data))
            return false;
        r_value = reinterpret_cast<ZVValueRef>(data);
        return true;
    }
    case kKindEmptyArray:
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyArray));
        return true;
    case kKindSequence:
    case kKindArray:
    {
        uint32_t count;
        // Each element takes at least one byte, so a count beyond what remains is malformed.
        if (!ZVArrayInputStreamReadUInt32(stream, count) || count > ZVArrayInputStreamRemaining(stream))
            return false;
        ZVArrayRef array;
        if (!ZVArrayCreateMutable(array))
            return false;
        for (uint32_t i = 0; i < count; i++)
        {
            // Null at the start of each round, so the releases below are correct wherever the
            // chain stopped, and also for a sequence, which has no key text.
            ZVStringRef key_text = nullptr;
            ZVValueRef element = nullptr;
            bool ok;
            // A sequence's keys follow from the position: the element read at i = 0 is stored
            // under 1.
            if (kind == kKindSequence)
                ok = ReadValue(stream, depth + 1, element) && ZVArrayStoreElementWithIndex(array, int32_t(i + 1), element);
            else
            {
                ZVNameRef key = nullptr;
                // Keys are stored case-sensitively, whatever the script's current setting, so
                // "Name" and "name" stay two elements.
                ok = ReadText(stream, key_text) && ZVNameCreate(key_text, key) && ReadValue(stream, depth + 1, element) &&
                     ZVArrayStoreElement(array, true, key, element);
                ZVValueRelease(key);
            }
            ZVValueRelease(key_text);
            ZVValueRelease(element);
            // One bad element discards the whole array with everything already stored in it; no
            // partial result is returned.
            if (!ok)
            {
                ZVValueRelease(array);
                return false;
            }
        }
        r_value = reinterpret_cast<ZVValueRef>(array);
        return true;
    }
    default:
        return false;
    }
}

// major.minor[.patch] to major x 1000 + minor x 100 + patch x 10; false when not of that form.
bool ParseVersion(ZVStringRef text, uint32_t &r_version)
{
    uint32_t parts[3] = {0, 0, 0};
    uint32_t part = 0, digits = 0;
    uint32_t length = ZVStringGetLength(text);
    for (uint32_t i = 0; i < length; i++)
    {
        unichar_t c = ZVStringGetCharAtIndex(text, i);
        if (c == '.')
        {
            // A point needs digits before it, which refuses ".7" and "7..0", and a third point
            // would start a fourth part.
            if (digits == 0 || ++part > 2)
                return false;
            digits = 0;
            continue;
        }
        // At most six digits per part. Even 999999.999999.999999 then sums to 1109998890, which
        // fits in 32 bits.
        if (c < '0' || c > '9' || ++digits > 6)
            return false;
        parts[part] = parts[part] * 10 + (c - '0');
    }
    // Refuses text that ends in a point, and a lone number such as "7", which has no minor part.
    if (digits == 0 || part == 0)
        return false;
    // For example, "6.7.2" gives 6000 + 700 + 20 = 6720.
    r_version = parts[0] * 1000 + parts[1] * 100 + parts[2] * 10;
    return true;
}

// Union adds the source's elements whose keys the target lacks; intersection removes the target's
// elements whose keys the source lacks. For keys in both, the target's value stays, unless
// recursive is set and both values are arrays, which are then combined in the same way. x_target
// is replaced only on success, and its old reference is released.
bool UnionOrIntersect(ZVExecContext &ctxt, ZVArrayRef &x_target, ZVArrayRef source, bool is_union, bool recursive,
                      uint32_t depth)
{
    if (depth > kZVArrayEncodingMaximumDepth)
        return false;
    bool case_sensitive = ZVExecContextIsCaseSensitive(ctxt);
    // Intersecting with nothing leaves nothing. In a recursive call this turns the nested array
    // into an empty one, while its key stays in the outer array.
    if (!is_union && (source == nullptr || ZVArrayIsEmpty(source)))
    {
        ZVValueRelease(x_target);
        x_target = reinterpret_cast<ZVArrayRef>(ZVValueRetain(ZVEmptyArray));
        return true;
    }
    if (is_union && (source == nullptr || ZVArrayIsEmpty(source)))
        return true;
    ZVArrayRef result = nullptr;
    // The work is done on a copy. The target can then be iterated while elements are removed from
    // the result, and it is unchanged if a later step fails.
    if (!ZVArrayMutableCopy(x_target != nullptr ? x_target : ZVEmptyArray, result))
        return false;
    // Union walks the source and looks keys up in the target; intersection does the reverse.
    // Either way the loop meets just the keys that may need a change. A null target has nothing to
    // walk in an intersection, and in a union it makes every source key count as missing.
    ZVArrayRef walked = is_union ? source : x_target;
    ZVArrayRef other = is_union ? x_target : source;
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    bool ok = true;
    while (ok && walked != nullptr && ZVArrayIterate(walked, position, key, value))
    {
        ZVValueRef counterpart = nullptr;
        bool present = other != nullptr && ZVArrayFetchElement(other, case_sensitive, key, counterpart);
        if (!present)
        {
            ok = is_union ? ZVArrayStoreElement(result, case_sensitive, key, value)
                          : ZVArrayRemoveElement(result, case_sensitive, key);
            continue;
        }
        if (!recursive)
            continue;
        // The walk may run over either side, so the pair is put back in order: mine is the
        // target's value and theirs the source's, whichever operation is running.
        ZVValueRef mine = is_union ? counterpart : value;
        ZVValueRef theirs = is_union ? value : counterpart;
        if (ZVValueGetTypeCode(mine) != kZVValueTypeCodeArray || ZVValueGetTypeCode(theirs) != kZVValueTypeCodeArray)
            continue;
        // Retained because the recursive call releases the reference it is given when it replaces
        // the array. On failure the reference is still the old one, so the release below is right
        // in both cases.
        ZVArrayRef nested = reinterpret_cast<ZVArrayRef>(ZVValueRetain(mine));
        ok = UnionOrIntersect(ctxt, nested, reinterpret_cast<ZVArrayRef>(theirs), is_union, true, depth + 1) &&
             ZVArrayStoreElement(result, case_sensitive, key, nested);
        ZVValueRelease(nested);
    }
    if (!ok)
    {
        ZVValueRelease(result);
        return false;
    }
    // The old target is released last, since other or walked refers to it throughout the loop.
    ZVValueRelease(x_target);
    x_target = result;
    return true;
}

} // namespace

// Joins the keys with newlines in iteration order; no sorting is done. A null array gives an empty
// list.
void ZVArraysEvalKeys(ZVExecContext &ctxt, ZVArrayRef array, ZVStringRef &r_keys)
{
    ZVListRef list = nullptr;
    if (!ZVListCreateMutable('\n', list))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    while (array != nullptr && ZVArrayIterate(array, position, key, value))
        if (!ZVListAppend(list, reinterpret_cast<ZVValueRef>(key)))
        {
            ZVValueRelease(list);
            ctxt.status = kZVExecStatusError;
            return;
        }
    if (!ZVListCopyAsStringAndRelease(list, r_keys))
        ctxt.status = kZVExecStatusError;
}

// An empty array counts as not being an array, so the negated form below answers true for it.
void ZVArraysEvalIsAnArray(ZVExecContext &ctxt, ZVValueRef value, bool &r_result)
{
    r_result = value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeArray &&
               !ZVArrayIsEmpty(reinterpret_cast<ZVArrayRef>(value));
}

void ZVArraysEvalIsNotAnArray(ZVExecContext &ctxt, ZVValueRef value, bool &r_result)
{
    ZVArraysEvalIsAnArray(ctxt, value, r_result);
    r_result = !r_result;
}

void ZVArraysEvalIsAmongTheKeysOf(ZVExecContext &ctxt, ZVNameRef key, ZVArrayRef array, bool &r_result)
{
    ZVValueRef value;
    // Only presence matters; the fetched value is not used. The comparison of keys follows the
    // script's case setting.
    r_result = array != nullptr && ZVArrayFetchElement(array, ZVExecContextIsCaseSensitive(ctxt), key, value);
}

void ZVArraysEvalIsNotAmongTheKeysOf(ZVExecContext &ctxt, ZVNameRef key, ZVArrayRef array, bool &r_result)
{
    ZVArraysEvalIsAmongTheKeysOf(ctxt, key, array, r_result);
    r_result = !r_result;
}

void ZVArraysExecUnion(ZVExecContext &ctxt, ZVArrayRef &x_target, ZVArrayRef source)
{
    if (!UnionOrIntersect(ctxt, x_target, source, true, false, 0))
        ctxt.status = kZVExecStatusError;
}

void ZVArraysExecUnionRecursively(ZVExecContext &ctxt, ZVArrayRef &x_target, ZVArrayRef source)
{
    if (!UnionOrIntersect(ctxt, x_target, source, true, true, 0))
        ctxt.status = kZVExecStatusError;
}

void ZVArraysExecIntersect(ZVExecContext &ctxt, ZVArrayRef &x_target, ZVArrayRef source)
{
    if (!UnionOrIntersect(ctxt, x_target, source, false, false, 0))
        ctxt.status = kZVExecStatusError;
}

void ZVArraysExecIntersectRecursively(ZVExecContext &ctxt, ZVArrayRef &x_target, ZVArrayRef source)
{
    if (!UnionOrIntersect(ctxt, x_target, source, false, true, 0))
        ctxt.status = kZVExecStatusError;
}

void ZVArraysEvalExtents(ZVExecContext &ctxt, ZVArrayRef array, ZVStringRef &r_extents)
{
    Extents extents;
    // An empty array, non-numeric keys or keys with differing numbers of parts give an empty
    // string and no error.
    if (array == nullptr || !ArrayExtents(ctxt, array, extents))
    {
        r_extents = reinterpret_cast<ZVStringRef>(ZVValueRetain(ZVEmptyString));
        return;
    }
    ZVListRef list = nullptr;
    bool ok = ZVListCreateMutable('\n', list);
    // One line per dimension, smallest index first: keys "1,1" to "2,3" give "1,2" and then "1,3".
    for (uint32_t d = 0; ok && d < extents.dimensions; d++)
        ok = ZVListAppendFormat(list, "%d,%d", extents.minimum[d], extents.maximum[d]);
    if (!ok || !ZVListCopyAsStringAndRelease(list, r_extents))
    {
        // The list is released here only if the copying step was not reached, because that step
        // releases it itself.
        if (!ok)
            ZVValueRelease(list);
        ctxt.status = kZVExecStatusError;
    }
}

// Turns an array with two-part keys into a block of doubles stored row by row. On success the
// caller owns the cells and frees them with ZVMatrixDestroy; on failure r_matrix is left as it
// was. The status is restored, so the caller decides which error to raise.
bool ZVArrayToMatrix(ZVExecContext &ctxt, ZVArrayRef array, ZVMatrix &r_matrix)
{
    Extents extents;
    if (array == nullptr || !ArrayExtents(ctxt, array, extents) || extents.dimensions != 2)
        return false;
    // Worked out in 64 bits, as the distance between two 32-bit indices may not fit in 32.
    int64_t rows = int64_t(extents.maximum[0]) - extents.minimum[0] + 1;
    int64_t columns = int64_t(extents.maximum[1]) - extents.minimum[1] + 1;
    // Refuses arrays with gaps: keys "1,1" and "2,2" span four cells but supply two values.
    if (rows * columns != int64_t(ZVArrayGetCount(array)))
        return false;
    double *cells = new (std::nothrow) double[size_t(rows * columns)];
    if (cells == nullptr)
        return false;
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    while (ZVArrayIterate(array, position, key, value))
    {
        int32_t indices[2];
        uint32_t count;
        double x;
        ZVExecStatus saved = ctxt.status;
        bool converted = false;
        // A value that is not a number makes the whole conversion fail, and the cells made so far
        // are freed.
        if (!KeyToIndices(ctxt, key, indices, 2, count) ||
            !ZVExecContextTryConvertToDouble(ctxt, value, converted, x) || !converted)
        {
            ctxt.status = saved;
            delete[] cells;
            return false;
        }
        ctxt.status = saved;
        // Subtracting the minimums makes the position start at zero. With rows from 1 and columns
        // 1 to 3, key "2,3" goes to cell 1 x 3 + 2 = 5.
        cells[(indices[0] - extents.minimum[0]) * columns + (indices[1] - extents.minimum[1])] = x;
    }
    r_matrix.rows = int32_t(rows);
    r_matrix.first_row = extents.minimum[0];
    r_matrix.columns = int32_t(columns);
    r_matrix.first_column = extents.minimum[1];
    r_matrix.cells = cells;
    return true;
}

void ZVMatrixDestroy(ZVMatrix &matrix)
{
    delete[] matrix.cells;
    // Cleared so that a second call does no harm; deleting a null pointer has no effect, so a
    // matrix that was never filled may be passed too.
    matrix.cells = nullptr;
}

static bool MatrixToArray(const ZVMatrix &matrix, ZVArrayRef &r_array)
{
    ZVArrayRef array;
    if (!ZVArrayCreateMutable(array))
        return false;
    for (int32_t i = 0; i < matrix.rows; i++)
        for (int32_t j = 0; j < matrix.columns; j++)
        {
            // Two signed 32-bit numbers, the comma and the terminator need at most 24 characters.
            char key[32];
            std::snprintf(key, sizeof(key), "%d,%d", matrix.first_row + i, matrix.first_column + j);
            if (!StoreNumber(array, key, matrix.cells[i * matrix.columns + j]))
            {
                ZVValueRelease(array);
                return false;
            }
        }
    r_array = array;
    return true;
}

void ZVArraysEvalMatrixMultiply(ZVExecContext &ctxt, ZVArrayRef a, ZVArrayRef b, ZVArrayRef &r_result)
{
    bool empty_a = a == nullptr || ZVArrayIsEmpty(a), empty_b = b == nullptr || ZVArrayIsEmpty(b);
    // Two empty operands give an empty result, while a single empty one is an error below.
    if (empty_a && empty_b)
    {
        r_result = reinterpret_cast<ZVArrayRef>(ZVValueRetain(ZVEmptyArray));
        return;
    }
    // Zeroed so that both can be destroyed on the error path, even when a conversion failed or was
    // never tried.
    ZVMatrix x = {}, y = {};
    // Besides the usual rule that the columns of x equal the rows of y, both matrices must start
    // at the same row and column indices, since the product takes its own starting indices from x.
    if (empty_a || empty_b || !ZVArrayToMatrix(ctxt, a, x) || !ZVArrayToMatrix(ctxt, b, y) || x.columns != y.rows ||
        x.first_column != y.first_column || x.first_row != y.first_row)
    {
        ZVMatrixDestroy(x);
        ZVMatrixDestroy(y);
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorMatrixMultiply);
        return;
    }
    ZVMatrix product = {x.rows, x.first_row, y.columns, x.first_column,
                        new (std::nothrow) double[size_t(x.rows) * size_t(y.columns)]};
    bool ok = product.cells != nullptr;
    for (int32_t i = 0; ok && i < x.rows; i++)
        for (int32_t j = 0; j < y.columns; j++)
        {
            double sum = 0;
            // Row i of x times column j of y. A 2 by 3 matrix times a 3 by 4 one gives 2 by 4,
            // with three products summed in each cell.
            for (int32_t k = 0; k < x.columns; k++)
                sum += x.cells[i * x.columns + k] * y.cells[k * y.columns + j];
            product.cells[i * y.columns + j] = sum;
        }
    if (!ok || !MatrixToArray(product, r_result))
        ctxt.status = kZVExecStatusError;
    ZVMatrixDestroy(x);
    ZVMatrixDestroy(y);
    ZVMatrixDestroy(product);
}

void ZVArraysEvalTransposeMatrix(ZVExecContext &ctxt, ZVArrayRef matrix, ZVArrayRef &r_result)
{
    Extents extents;
    // The array must have two-part keys and as many elements as its extents span, the same test as
    // in ZVArrayToMatrix. The values are not converted, so they need not be numbers.
    if (matrix == nullptr || !ArrayExtents(ctxt, matrix, extents) || extents.dimensions != 2 ||
        (int64_t(extents.maximum[0]) - extents.minimum[0] + 1) * (int64_t(extents.maximum[1]) - extents.minimum[1] + 1) !=
            int64_t(ZVArrayGetCount(matrix)))
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorTransposeMatrix);
        return;
    }
    ZVArrayRef result;
    if (!ZVArrayCreateMutable(result))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    while (ZVArrayIterate(matrix, position, key, value))
    {
        int32_t indices[2];
        uint32_t count;
        char text[32];
        // The result needs no check, because ArrayExtents has already parsed all of these keys and
        // found two parts in each.
        KeyToIndices(ctxt, key, indices, 2, count);
        // Swaps the indices, so the value at "1,3" moves to "3,1". The key is rebuilt from the
        // parsed numbers and so comes out in plain form.
        std::snprintf(text, sizeof(text), "%d,%d", indices[1], indices[0]);
        ZVNameRef transposed = nullptr;
        bool stored = ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(text), uint32_t(std::strlen(text)),
                                                  transposed) &&
                      ZVArrayStoreElement(result, false, transposed, value);
        ZVValueRelease(transposed);
        if (!stored)
        {
            ZVValueRelease(result);
            ctxt.status = kZVExecStatusError;
            return;
        }
    }
    r_result = result;
}

// Writes a form byte, 5 for the old form or 6 for the new, followed by the body. Without a version
// the new form is used. ZVArraysEvalArrayDecode tells the forms apart by this byte.
void ZVArraysEvalArrayEncode(ZVExecContext &ctxt, ZVValueRef value, ZVStringRef version, ZVDataRef &r_data)
{
    bool old_form = false;
    if (version != nullptr && !ZVStringIsEmpty(version))
    {
        uint32_t number;
        // Versions from 2.4 encode in the old form; 7.0 and later in the new one.
        if (!ParseVersion(version, number) || number < 2400)
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorArrayEncodeVersion, version);
            return;
        }
        old_form = number < 7000;
    }
    ZVArrayOutputStream stream;
    bool ok;
    if (old_form)
    {
        // The old form can hold only arrays, so any other value is encoded as an empty array and
        // raises no error.
        ZVArrayRef array = (value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeArray)
                               ? reinterpret_cast<ZVArrayRef>(value)
                               : ZVEmptyArray;
        ok = ZVArrayOutputStreamWriteUInt8(stream, 5) &&
             ZVArrayWriteToStream(array, false, stream) == kZVArrayEncodingOk;
    }
    else
        ok = ZVArrayOutputStreamWriteUInt8(stream, 6) && WriteValue(stream, value, 0);
    if (!ok || !ZVDataCreateWithBytes(stream.bytes, stream.length, r_data))
        ctxt.status = kZVExecStatusError;
    // Runs after success and failure alike, which also discards partly written output.
    ZVArrayOutputStreamDestroy(stream);
}

void ZVArraysEvalArrayDecode(ZVExecContext &ctxt, ZVDataRef data, ZVValueRef &r_value)
{
    uint32_t count = data != nullptr ? ZVDataGetByteCount(data) : 0;
    if (count == 0)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVArrayInputStream stream;
    stream.bytes = ZVDataGetBytePointer(data);
    stream.length = count;
    uint8_t first = stream.bytes[0];
    // A first byte of 2 stands for an empty array, and nothing after it is read.
    if (first == 2)
    {
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyArray));
        return;
    }
    if (first >= 6)
    {
        // Steps over the form byte, so ReadValue starts at the kind byte of the outermost value.
        stream.position = 1;
        ZVValueRef value = nullptr;
        if (!ReadValue(stream, 0, value))
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        r_value = value;
        return;
    }
    uint8_t kind;
    ZVArrayRef array = nullptr;
    // Reading the form byte moves the stream on to where the nested array begins. Of the first
    // bytes left at this point, only 5 is accepted. The array starts as null, so the release on
    // failure covers the steps before it was made as well.
    if (!ZVArrayInputStreamReadUInt8(stream, kind) || kind != 5 || !ZVArrayCreateMutable(array) ||
        ZVArrayReadFromStream(array, stream) != kZVArrayEncodingOk)
    {
        ZVValueRelease(array);
        ctxt.status = kZVExecStatusError;
        return;
    }
    r_value = reinterpret_cast<ZVValueRef>(array);
}
