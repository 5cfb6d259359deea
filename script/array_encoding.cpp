// The nested array stream, the flat string array and the "QDCT" tagged record. The writers size
// everything before they write; the readers check each length and count against the bytes that
// remain and bound the nesting depth, because these bytes come from stack files and scripts.
#include "script/array_encoding.h"

#include <cstring>

#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/exec_context.h"

// ---- Streams ----------------------------------------------------------------------------------

void ZVArrayOutputStreamDestroy(ZVArrayOutputStream &stream)
{
    ZVMemoryDeallocate(stream.bytes);
    stream = ZVArrayOutputStream();
}

bool ZVArrayOutputStreamWriteBytes(ZVArrayOutputStream &stream, const void *bytes, uint32_t count)
{
    // An empty NativeText passes a null pointer with count 0; this return keeps that null away
    // from memcpy.
    if (count == 0)
        return true;
    // Written as a subtraction because the sum could wrap. With length 4294967290 there is room
    // for 5 more bytes, so a count of 6 is refused.
    if (count > UINT32_MAX - stream.length)
        return false;
    uint32_t needed = stream.length + count;
    if (needed > stream.capacity)
    {
        // Doubling in 64 bits cannot wrap. From capacity 0 a 10-byte write goes 0, 10, 64; from
        // capacity 64 a need of 70 gives 128 and a need of 300 gives 300.
        uint64_t grown = uint64_t(stream.capacity) * 2;
        if (grown < needed)
            grown = needed;
        if (grown < 64)
            grown = 64;
        if (grown > UINT32_MAX)
            grown = UINT32_MAX;
        uint8_t *resized;
        // The result goes to a separate pointer, so a failed call leaves the stream's own pointer
        // and capacity as they were.
        if (stream.bytes == nullptr ? !ZVMemoryAllocate(size_t(grown), resized)
                                    : !ZVMemoryReallocate(stream.bytes, size_t(grown), resized))
            return false;
        stream.bytes = resized;
        stream.capacity = uint32_t(grown);
    }
    memcpy(stream.bytes + stream.length, bytes, count);
    stream.length = needed;
    return true;
}

bool ZVArrayOutputStreamWriteUInt8(ZVArrayOutputStream &stream, uint8_t value)
{
    return ZVArrayOutputStreamWriteBytes(stream, &value, 1);
}

bool ZVArrayOutputStreamWriteUInt16(ZVArrayOutputStream &stream, uint16_t value)
{
    uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
    return ZVArrayOutputStreamWriteBytes(stream, b, 2);
}

bool ZVArrayOutputStreamWriteUInt32(ZVArrayOutputStream &stream, uint32_t value)
{
    uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return ZVArrayOutputStreamWriteBytes(stream, b, 4);
}

// Hands out a pointer into the view rather than a copy, so it is usable only while the bytes
// behind the stream are. A refused read changes neither position nor r_bytes.
bool ZVArrayInputStreamReadBytes(ZVArrayInputStream &stream, uint32_t count, const uint8_t *&r_bytes)
{
    if (count > ZVArrayInputStreamRemaining(stream))
        return false;
    r_bytes = stream.bytes + stream.position;
    stream.position += count;
    return true;
}

bool ZVArrayInputStreamReadUInt8(ZVArrayInputStream &stream, uint8_t &r_value)
{
    const uint8_t *b;
    if (!ZVArrayInputStreamReadBytes(stream, 1, b))
        return false;
    r_value = b[0];
    return true;
}

bool ZVArrayInputStreamReadUInt16(ZVArrayInputStream &stream, uint16_t &r_value)
{
    const uint8_t *b;
    if (!ZVArrayInputStreamReadBytes(stream, 2, b))
        return false;
    r_value = uint16_t((b[0] << 8) | b[1]);
    return true;
}

bool ZVArrayInputStreamReadUInt32(ZVArrayInputStream &stream, uint32_t &r_value)
{
    const uint8_t *b;
    if (!ZVArrayInputStreamReadBytes(stream, 4, b))
        return false;
    r_value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return true;
}

// ---- Element texts ----------------------------------------------------------------------------

namespace
{

// The native bytes of a value's text, owned by the record.
struct NativeText
{
    char_t *chars = nullptr;
    uint32_t count = 0;
    const uint8_t *borrowed = nullptr; // data values lend their bytes

    NativeText() = default;
    // The destructor frees chars, so a copied record would free the same buffer twice.
    NativeText(const NativeText &) = delete;
    NativeText &operator=(const NativeText &) = delete;
    ~NativeText() { ZVMemoryDeallocate(chars); }

    // Null for an empty text, so users must go by count before they read through it.
    const uint8_t *bytes() const { return borrowed != nullptr ? borrowed : reinterpret_cast<const uint8_t *>(chars); }
};

bool NativeTextOfString(ZVStringRef string, NativeText &r_text)
{
    if (ZVStringGetLength(string) == 0)
        return true;
    return ZVStringConvertToNativeBuffer(string, r_text.chars, r_text.count);
}

// The text of an element's value as the stack file keeps it: strings and names as their text,
// booleans as "true"/"false", numbers in the default number format, data as its bytes; nothing
// for the kinds scripts never store in arrays.
bool NativeTextOfValue(ZVValueRef value, NativeText &r_text)
{
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeString:
        return NativeTextOfString(reinterpret_cast<ZVStringRef>(value), r_text);
    case kZVValueTypeCodeName:
        return NativeTextOfString(ZVNameGetString(reinterpret_cast<ZVNameRef>(value)), r_text);
    case kZVValueTypeCodeBoolean:
        return NativeTextOfString(reinterpret_cast<ZVBooleanRef>(value) == ZVTrue ? ZVStringConstant("true")
                                                                                   : ZVStringConstant("false"),
                                  r_text);
    case kZVValueTypeCodeNumber: {
        // A context made for this call alone keeps a running script's own context out of the
        // formatting.
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
        ZVStringRef formatted = nullptr;
        bool ok = ZVExecContextFormatReal(ctxt, ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(value)), formatted) &&
                  NativeTextOfString(formatted, r_text);
        ZVValueRelease(formatted);
        ZVExecContextDestroy(ctxt);
        return ok;
    }
    case kZVValueTypeCodeData: {
        ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
        // No copy is made, so r_text must not outlive the data value. The destructor frees chars
        // only and leaves these bytes alone.
        r_text.borrowed = ZVDataGetBytePointer(data);
        r_text.count = ZVDataGetByteCount(data);
        return true;
    }
    default:
        return true;
    }
}

// The nested stream's kind of an element.
enum : uint8_t
{
    // These values are stored in the stream. 0 is not among them because a 0 where a kind byte is
    // due ends the block.
    kEntryEmpty = 1,
    kEntryString = 2,
    kEntryNumber = 3,
    kEntryNumberOld = 4,
    kEntryArray = 5,
};

// EntrySize and WriteEntry both pick the payload by this result, which keeps the measured and the
// written layout alike. Booleans, names and data share the string kind, so ReadBlock brings them
// back as strings: true returns as "true".
uint8_t EntryKindOfValue(ZVValueRef value)
{
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNumber:
        return kEntryNumber;
    case kZVValueTypeCodeArray:
        return kEntryArray;
    case kZVValueTypeCodeBoolean:
    case kZVValueTypeCodeName:
    case kZVValueTypeCodeString:
    case kZVValueTypeCodeData:
        return kEntryString;
    default:
        // Lists, sets and custom values never live in script arrays: written as empty.
        return kEntryEmpty;
    }
}

// An empty key passes; count is tested before memchr because bytes() is then null.
bool KeyText(ZVNameRef key, NativeText &r_text)
{
    if (!NativeTextOfString(ZVNameGetString(key), r_text))
        return false;
    // The key is written NUL-terminated, so one holding a NUL could not be read back whole.
    return r_text.count == 0 || memchr(r_text.bytes(), 0, r_text.count) == nullptr;
}

// Declared ahead because EntrySize and BlockSize call each other for nested arrays.
uint64_t BlockSize(ZVArrayRef array, bool arrays_only, bool &x_ok);

// 1 + the entry length of one element.
uint64_t EntrySize(ZVNameRef key, ZVValueRef value, bool &x_ok)
{
    // Key "ab" with the string "xyz" takes 1 kind byte, 4 length bytes, 2 + 1 for the key and its
    // NUL, and 4 + 3 for the text: 15 in all, stored as an entry length of 14.
    NativeText key_text;
    if (!KeyText(key, key_text))
    {
        // The sizing functions clear x_ok and do not set it again, so one unwritable element at
        // any depth ends the loops above it and voids the whole size.
        x_ok = false;
        return 0;
    }
    uint64_t payload = 0;
    switch (EntryKindOfValue(value))
    {
    case kEntryString: {
        NativeText text;
        if (!NativeTextOfValue(value, text))
            x_ok = false;
        payload = 4 + uint64_t(text.count);
        break;
    }
    case kEntryNumber:
        payload = 8;
        break;
    case kEntryArray:
        payload = BlockSize(reinterpret_cast<ZVArrayRef>(value), false, x_ok);
        break;
    default:
        break;
    }
    return 1 + 4 + uint64_t(key_text.count) + 1 + payload;
}

uint64_t BlockSize(ZVArrayRef array, bool arrays_only, bool &x_ok)
{
    // The count word and the closing 0 byte: an empty array takes 5 bytes.
    uint64_t size = 4 + 1;
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    while (x_ok && ZVArrayIterate(array, position, key, value))
    {
        if (arrays_only && ZVValueGetTypeCode(value) != kZVValueTypeCodeArray)
            continue;
        size += EntrySize(key, value, x_ok);
    }
    return size;
}

int32_t WriteBlock(ZVArrayRef array, bool arrays_only, ZVArrayOutputStream &stream);

int32_t WriteEntry(ZVNameRef key, ZVValueRef value, ZVArrayOutputStream &stream)
{
    bool ok = true;
    // The length precedes the contents, so the element is measured before its first byte goes out.
    // A nested array is measured again at each level of arrays around it, so the cost grows with
    // depth.
    uint64_t size = EntrySize(key, value, ok);
    // ok comes first because EntrySize gives 0 for a bad key, and 0 - 1 would wrap. The minus 1
    // leaves out the kind byte, which stands before the length.
    if (!ok || size - 1 > UINT32_MAX)
        return kZVArrayEncodingMalformed;
    NativeText key_text;
    KeyText(key, key_text);
    uint8_t kind = EntryKindOfValue(value);
    if (!ZVArrayOutputStreamWriteUInt8(stream, kind) || !ZVArrayOutputStreamWriteUInt32(stream, uint32_t(size - 1)) ||
        !ZVArrayOutputStreamWriteBytes(stream, key_text.bytes(), key_text.count) ||
        !ZVArrayOutputStreamWriteUInt8(stream, 0))
        return kZVArrayEncodingMalformed;
    switch (kind)
    {
    case kEntryString: {
        NativeText text;
        if (!NativeTextOfValue(value, text) || !ZVArrayOutputStreamWriteUInt32(stream, text.count) ||
            !ZVArrayOutputStreamWriteBytes(stream, text.bytes(), text.count))
            return kZVArrayEncodingMalformed;
        return kZVArrayEncodingOk;
    }
    case kEntryNumber: {
        double number = ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(value));
        uint64_t bits;
        // memcpy is the well-defined way to see a double's bits as an integer. The high half is
        // written first, so 1.0 becomes 3F F0 and six zero bytes.
        memcpy(&bits, &number, 8);
        if (!ZVArrayOutputStreamWriteUInt32(stream, uint32_t(bits >> 32)) ||
            !ZVArrayOutputStreamWriteUInt32(stream, uint32_t(bits)))
            return kZVArrayEncodingMalformed;
        return kZVArrayEncodingOk;
    }
    case kEntryArray:
        return WriteBlock(reinterpret_cast<ZVArrayRef>(value), false, stream);
    default:
        return kZVArrayEncodingOk;
    }
}

int32_t WriteBlock(ZVArrayRef array, bool arrays_only, ZVArrayOutputStream &stream)
{
    // ReadBlock goes by the closing 0 byte and not by this count. With arrays_only, two texts and
    // one array give a count of 3 followed by one entry, and that still reads back.
    if (!ZVArrayOutputStreamWriteUInt32(stream, ZVArrayGetCount(array)))
        return kZVArrayEncodingMalformed;
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    while (ZVArrayIterate(array, position, key, value))
    {
        if (arrays_only && ZVValueGetTypeCode(value) != kZVValueTypeCodeArray)
            continue;
        int32_t error = WriteEntry(key, value, stream);
        if (error != kZVArrayEncodingOk)
            return error;
    }
    return ZVArrayOutputStreamWriteUInt8(stream, 0) ? kZVArrayEncodingOk : kZVArrayEncodingMalformed;
}

// A short read is the stream's own end-of-data error; a length that claims more than remains
// is malformed data.
int32_t ReadBlock(ZVArrayRef array, ZVArrayInputStream &stream, uint32_t depth)
{
    // The outermost block has depth 0, so 256 levels below it are read and a block at depth 257 is
    // refused before any of its bytes are taken.
    if (depth > kZVArrayEncodingMaximumDepth)
        return kZVArrayEncodingMalformed;
    uint32_t count;
    if (!ZVArrayInputStreamReadUInt32(stream, count))
        return kZVArrayEncodingEndOfData;
    for (;;)
    {
        uint8_t kind;
        if (!ZVArrayInputStreamReadUInt8(stream, kind))
            return kZVArrayEncodingEndOfData;
        if (kind == 0)
            return kZVArrayEncodingOk;
        // The length serves as a plausibility check; the position moves by the key and payload
        // actually read. For key "ab" and text "xyz" it is 14, and at least 10 bytes must follow
        // it.
        uint32_t entry_length;
        if (!ZVArrayInputStreamReadUInt32(stream, entry_length))
            return kZVArrayEncodingEndOfData;
        // The length counts its own four bytes.
        if (uint64_t(entry_length) > uint64_t(ZVArrayInputStreamRemaining(stream)) + 4)
            return kZVArrayEncodingMalformed;

        // The search is limited to the remaining bytes, so a key without a NUL is refused rather
        // than read past the end. A NUL found inside the view also means the step over it stays
        // within the stream.
        const uint8_t *key_start = stream.bytes + stream.position;
        const void *nul = memchr(key_start, 0, ZVArrayInputStreamRemaining(stream));
        if (nul == nullptr)
            return kZVArrayEncodingMalformed;
        uint32_t key_length = uint32_t(static_cast<const uint8_t *>(nul) - key_start);
        stream.position += key_length + 1;
        ZVNameRef key;
        // Both ways leave a reference that the release below the switch gives back, which is why
        // the shared empty name is retained here.
        if (key_length == 0)
            key = ZVValueRetain(ZVEmptyName);
        else if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(key_start), key_length, key))
            return kZVArrayEncodingMalformed;

        // Errors inside the switch are kept in a variable instead of being returned, so control
        // reaches the releases of value and key below it.
        ZVValueRef value = nullptr;
        int32_t error = kZVArrayEncodingOk;
        switch (kind)
        {
        case kEntryEmpty:
            value = reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString));
            break;
        case kEntryString: {
            uint32_t length;
            const uint8_t *bytes;
            ZVStringRef string;
            if (!ZVArrayInputStreamReadUInt32(stream, length))
                error = kZVArrayEncodingEndOfData;
            else if (length > ZVArrayInputStreamRemaining(stream))
                error = kZVArrayEncodingMalformed;
            else if (!ZVArrayInputStreamReadBytes(stream, length, bytes) ||
                     !ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(bytes), length, string))
                error = kZVArrayEncodingMalformed;
            else
                value = reinterpret_cast<ZVValueRef>(string);
            break;
        }
        case kEntryNumber:
        case kEntryNumberOld: {
            uint32_t high, low;
            ZVNumberRef number;
            if (!ZVArrayInputStreamReadUInt32(stream, high) || !ZVArrayInputStreamReadUInt32(stream, low))
                error = kZVArrayEncodingEndOfData;
            else
            {
                uint64_t bits = (uint64_t(high) << 32) | low;
                double real;
                memcpy(&real, &bits, 8);
                if (!ZVNumberCreateWithReal(real, number))
                    error = kZVArrayEncodingMalformed;
                else
                    value = reinterpret_cast<ZVValueRef>(number);
            }
            break;
        }
        case kEntryArray: {
            ZVArrayRef nested;
            if (!ZVArrayCreateMutable(nested))
                error = kZVArrayEncodingMalformed;
            else
            {
                // The nested array becomes value even when its read fails, so the common release
                // covers it. Only an error-free value is stored, so an array broken off partway
                // does not reach the outer one, while the outer one keeps its earlier elements.
                error = ReadBlock(nested, stream, depth + 1);
                value = reinterpret_cast<ZVValueRef>(nested);
            }
            break;
        }
        default:
            error = kZVArrayEncodingMalformed;
            break;
        }
        if (error == kZVArrayEncodingOk && !ZVArrayStoreElement(array, false, key, value))
            error = kZVArrayEncodingMalformed;
        ZVValueRelease(value);
        ZVValueRelease(key);
        if (error != kZVArrayEncodingOk)
            return error;
    }
}

} // namespace

int32_t ZVArrayWriteToStream(ZVArrayRef array, bool arrays_only, ZVArrayOutputStream &stream)
{
    // Appends at the stream's current end. Bytes written before a failure are not taken back, so
    // an error leaves a partial block there.
    return WriteBlock(array, arrays_only, stream);
}

uint32_t ZVArrayEncodedSize(ZVArrayRef array, bool arrays_only)
{
    if (arrays_only && !ZVArrayHasArrayElement(array))
        return 0;
    bool ok = true;
    uint64_t size = BlockSize(array, arrays_only, ok);
    // 0 can stand for failure because a real block has at least 5 bytes.
    return ok && size <= UINT32_MAX ? uint32_t(size) : 0;
}

int32_t ZVArrayReadFromStream(ZVArrayRef array, ZVArrayInputStream &stream)
{
    // Reading stops just behind the block's closing 0 byte, so the caller can go on with whatever
    // follows in the same stream.
    return ReadBlock(array, stream, 0);
}

bool ZVArrayHasArrayElement(ZVArrayRef array)
{
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    while (ZVArrayIterate(array, position, key, value))
        if (ZVValueGetTypeCode(value) == kZVValueTypeCodeArray)
            return true;
    return false;
}

// ---- The flat string array --------------------------------------------------------------------

int32_t ZVArrayWriteFlat(ZVArrayRef array, ZVArrayOutputStream &stream)
{
    // The prefix width is decided on the bytes actually written for every value (names and
    // numbers included), so no value is ever cut by a 2-byte prefix.
    uint32_t count = 0;
    bool long_values = false;
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    while (ZVArrayIterate(array, position, key, value))
    {
        if (ZVValueGetTypeCode(value) == kZVValueTypeCodeArray)
            continue;
        // This first pass checks and counts everything before the header goes out, so an array
        // refused here leaves the stream untouched.
        NativeText key_text, text;
        if (!KeyText(key, key_text) || key_text.count > kZVFlatArrayMaximumKeyLength ||
            !NativeTextOfValue(value, text))
            return kZVArrayEncodingMalformed;
        // 65535 is the most a 2-byte prefix can hold. A single value of 65536 bytes gives every
        // value the 4-byte prefix.
        if (text.count > 65535)
            long_values = true;
        count++;
    }
    if (count > kZVFlatArrayCountMask)
        return kZVArrayEncodingMalformed;
    if (!ZVArrayOutputStreamWriteUInt32(stream, count | (long_values ? kZVFlatArrayLongValues : 0)))
        return kZVArrayEncodingMalformed;
    position = 0;
    while (ZVArrayIterate(array, position, key, value))
    {
        // Has to skip the same elements as the first pass, or the count in the header would not
        // match the entries.
        if (ZVValueGetTypeCode(value) == kZVValueTypeCodeArray)
            continue;
        NativeText key_text, text;
        if (!KeyText(key, key_text) || !NativeTextOfValue(value, text))
            return kZVArrayEncodingMalformed;
        // The first pass held the key to 254 bytes, so count + 1 fits the one-byte prefix. With
        // short prefixes, key "a" and value "hi" become 02 61 00 00 02 68 69.
        bool ok = ZVArrayOutputStreamWriteUInt8(stream, uint8_t(key_text.count + 1)) &&
                  ZVArrayOutputStreamWriteBytes(stream, key_text.bytes(), key_text.count) &&
                  ZVArrayOutputStreamWriteUInt8(stream, 0);
        if (ok)
            ok = long_values ? ZVArrayOutputStreamWriteUInt32(stream, text.count)
                             : ZVArrayOutputStreamWriteUInt16(stream, uint16_t(text.count));
        if (!ok || !ZVArrayOutputStreamWriteBytes(stream, text.bytes(), text.count))
            return kZVArrayEncodingMalformed;
    }
    return kZVArrayEncodingOk;
}

int32_t ZVArrayReadFlat(ZVArrayRef array, ZVArrayInputStream &stream)
{
    uint32_t header;
    if (!ZVArrayInputStreamReadUInt32(stream, header))
        return kZVArrayEncodingEndOfData;
    uint32_t count = header & kZVFlatArrayCountMask;
    bool long_values = (header & kZVFlatArrayLongValues) != 0;
    // Nothing is reserved from count. An element takes at least 3 bytes, so a huge count over a
    // short stream ends in an error once the bytes run out.
    for (uint32_t i = 0; i < count; i++)
    {
        uint8_t key_prefix;
        const uint8_t *key_bytes = nullptr;
        if (!ZVArrayInputStreamReadUInt8(stream, key_prefix))
            return kZVArrayEncodingEndOfData;
        if (key_prefix > ZVArrayInputStreamRemaining(stream))
            return kZVArrayEncodingMalformed;
        // The test just above makes this read succeed, so its result is not looked at; the value
        // bytes below are read the same way.
        ZVArrayInputStreamReadBytes(stream, key_prefix, key_bytes);
        // The prefix counts the NUL; the characters stop at the first NUL.
        uint32_t key_length = key_prefix == 0 ? 0 : key_prefix - 1u;
        // A prefix of 5 over "ab", a NUL and "cd" gives key_length 4, then 2, so the key is "ab"
        // though all five bytes are consumed. A prefix of 0 gives the same empty key as a prefix
        // of 1.
        const void *nul = key_length == 0 ? nullptr : memchr(key_bytes, 0, key_length);
        if (nul != nullptr)
            key_length = uint32_t(static_cast<const uint8_t *>(nul) - key_bytes);

        uint32_t length;
        if (long_values)
        {
            if (!ZVArrayInputStreamReadUInt32(stream, length))
                return kZVArrayEncodingEndOfData;
        }
        else
        {
            uint16_t short_length;
            if (!ZVArrayInputStreamReadUInt16(stream, short_length))
                return kZVArrayEncodingEndOfData;
            length = short_length;
        }
        if (length > ZVArrayInputStreamRemaining(stream))
            return kZVArrayEncodingMalformed;
        const uint8_t *value_bytes;
        ZVArrayInputStreamReadBytes(stream, length, value_bytes);

        ZVNameRef key;
        if (key_length == 0)
            key = ZVValueRetain(ZVEmptyName);
        else if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(key_bytes), key_length, key))
            return kZVArrayEncodingMalformed;
        ZVStringRef string;
        if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(value_bytes), length, string))
        {
            // The key is the one reference held at this point.
            ZVValueRelease(key);
            return kZVArrayEncodingMalformed;
        }
        bool stored = ZVArrayStoreElement(array, false, key, reinterpret_cast<ZVValueRef>(string));
        ZVValueRelease(string);
        ZVValueRelease(key);
        if (!stored)
            return kZVArrayEncodingMalformed;
    }
    return kZVArrayEncodingOk;
}

// ---- The tagged record ------------------------------------------------------------------------

bool ZVRecordSet(ZVRecord &record, uint32_t tag, const void *bytes, uint32_t length)
{
    // The copy comes first, so running out of memory leaves the list alone, and bytes may even
    // point into the old data that is freed below. Length 0 is kept as a null pointer.
    uint8_t *copy = nullptr;
    if (length != 0 && !ZVMemoryAllocateCopy(bytes, length, copy))
        return false;
    // Replacing in place keeps a tag unique in the list and leaves its position as it was.
    for (ZVRecordEntry *entry = record.entries; entry != nullptr; entry = entry->next)
        if (entry->tag == tag)
        {
            ZVMemoryDeallocate(entry->data);
            entry->data = copy;
            entry->length = length;
            return true;
        }
    ZVRecordEntry *entry;
    if (!ZVMemoryAllocate(sizeof(ZVRecordEntry), entry))
    {
        ZVMemoryDeallocate(copy);
        return false;
    }
    *entry = ZVRecordEntry{tag, copy, length, record.entries};
    record.entries = entry;
    return true;
}

bool ZVRecordGet(const ZVRecord &record, uint32_t tag, const uint8_t *&r_bytes, uint32_t &r_length)
{
    for (ZVRecordEntry *entry = record.entries; entry != nullptr; entry = entry->next)
        if (entry->tag == tag)
        {
            // The pointer lasts until the tag is set again or the record is cleared, and is null
            // for an entry of length 0.
            r_bytes = entry->data;
            r_length = entry->length;
            return true;
        }
    return false;
}

void ZVRecordClear(ZVRecord &record)
{
    while (record.entries != nullptr)
    {
        ZVRecordEntry *next = record.entries->next;
        ZVMemoryDeallocate(record.entries->data);
        ZVMemoryDeallocate(record.entries);
        record.entries = next;
    }
}

uint32_t ZVRecordChecksum(const uint8_t *bytes, uint32_t count)
{
    // Stored records carry exactly this value, including the wrap of b on long blocks.
    uint32_t a = 1, b = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        a += bytes[i];
        b += a;
        // A byte adds at most 255, so reducing a this close to the top keeps it from wrapping. b
        // grows by a whole a and can wrap, which makes the points of reduction part of the result:
        // reducing more often would change the checksum of long blocks.
        if (a > 0xFFFFFFFFu - 256)
            a %= 65521;
        if (b > 0xFFFFFFFFu - 256)
            b %= 65521;
    }
    // Both remainders are below 65521 and fit 16 bits. The single byte 0x61 gives a = b = 98 and
    // the result 0x00620062; no bytes give 1.
    return (a % 65521) + ((b % 65521) << 16);
}

static void PutUInt32(uint8_t *at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

static uint32_t GetUInt32(const uint8_t *at)
{
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}

bool ZVRecordSerialize(const ZVRecord &record, uint8_t *&r_block, uint32_t &r_size)
{
    // The header is the magic, the total size and the checksum, 4 bytes each. An entry is its tag,
    // its length and its data rounded up to 4 bytes, so 5 data bytes take 16 and a record with
    // just that entry takes 28.
    uint64_t size = 12;
    for (ZVRecordEntry *entry = record.entries; entry != nullptr; entry = entry->next)
        size += 8 + ((uint64_t(entry->length) + 3) & ~uint64_t(3));
    if (size > UINT32_MAX)
        return false;
    uint8_t *block;
    if (!ZVMemoryAllocate(size_t(size), block))
        return false;
    // The padding lies under the checksum, so it needs a fixed value; leftover memory there would
    // make equal records differ.
    memset(block, 0, size_t(size));
    memcpy(block, "QDCT", 4);
    PutUInt32(block + 4, uint32_t(size));
    uint8_t *at = block + 12;
    for (ZVRecordEntry *entry = record.entries; entry != nullptr; entry = entry->next)
    {
        PutUInt32(at, entry->tag);
        PutUInt32(at + 4, entry->length);
        if (entry->length != 0)
            memcpy(at + 8, entry->data, entry->length);
        at += 8 + ((entry->length + 3u) & ~3u);
    }
    // Comes last because it covers the finished entries. The first 12 bytes, and so the checksum
    // itself, are left out.
    PutUInt32(block + 8, ZVRecordChecksum(block + 12, uint32_t(size) - 12));
    r_block = block;
    r_size = uint32_t(size);
    return true;
}

bool ZVRecordParse(ZVRecord &record, const uint8_t *block, uint32_t size)
{
    // The size test must come first: it guards the header reads and keeps size - 12 from wrapping.
    // The stored size has to equal the given one, so extra bytes behind a record are refused.
    if (size < 12 || memcmp(block, "QDCT", 4) != 0 || GetUInt32(block + 4) != size ||
        GetUInt32(block + 8) != ZVRecordChecksum(block + 12, size - 12))
        return false;
    uint32_t offset = 12;
    if (offset == size)
        return true;
    while (size - offset >= 8)
    {
        uint32_t tag = GetUInt32(block + offset);
        uint32_t length = GetUInt32(block + offset + 4);
        uint32_t remaining = size - offset - 8;
        if (length > remaining)
            return false;
        // The data is copied, so the block need not outlive the call. New tags go in front, so a
        // record parsed into an empty list is serialised in reverse order, and a tag that occurs
        // twice keeps its later data.
        if (!ZVRecordSet(record, tag, block + offset + 8, length))
            return false;
        // The padding must lie inside the block too. Length 5 with 6 bytes remaining passes the
        // data test but not the 8 padded bytes, and is refused after its entry has been set.
        uint64_t padded = (uint64_t(length) + 3) & ~uint64_t(3);
        if (padded > remaining)
            return false;
        offset += 8 + uint32_t(padded);
        if (offset == size)
            return true;
    }
    // Reached when 1 to 7 bytes are left over, too few for another entry's tag and length.
    return false;
}
