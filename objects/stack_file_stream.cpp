// Stack-file stream primitives: big-endian integers, colour records, the byte strings and string
// forms of the format versions, names, value trees, lines, the Mac OS Roman table, and the two
// buffered object streams that frame extended blocks.
//
// Stack files come from outside, so no length read here is trusted: a string's bytes are read in
// steps as they arrive, never allocated in one piece from the prefix alone, and a value tree's
// nesting is bounded.
#include "objects/stack_file_stream.h"

#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "script/exec_context.h"
#include "script/support.h"

bool ZVIOByteSwap = true;
bool ZVIOMacCharset = false;

const char kZVIOErrorStringTooLong[] = "string too long for the stack file format";

// Strings are read in steps of at most this many bytes, so a hostile prefix costs no more
// memory than the bytes that really follow it.
static const uint32_t kReadStep = 1u << 20;

// ---- Integers, reals, colours -------------------------------------------------------------------

ZVIOStatus ZVIORead(void *buffer, uint32_t count, ZVStreamHandle *stream)
{
    if (count == 0)
        return kZVIOStatusNormal;
    return ZVStreamReadExact(buffer, count, stream);
}

ZVIOStatus ZVIOWrite(const void *buffer, uint32_t size, uint32_t count, ZVStreamHandle *stream)
{
    return ZVStreamWrite(buffer, size, count, stream);
}

static inline uint16_t Swap16(uint16_t value) { return ZVIOByteSwap ? __builtin_bswap16(value) : value; }
static inline uint32_t Swap32(uint32_t value) { return ZVIOByteSwap ? __builtin_bswap32(value) : value; }

uint16_t ZVSwapInt16InPlace(uint16_t *value)
{
    *value = Swap16(*value);
    return *value;
}

uint32_t ZVSwapInt32InPlace(uint32_t *value)
{
    *value = Swap32(*value);
    return *value;
}

ZVIOStatus ZVIOReadUInt8(uint8_t &r_value, ZVStreamHandle *stream) { return ZVIORead(&r_value, 1, stream); }

ZVIOStatus ZVIOReadInt8(int8_t &r_value, ZVStreamHandle *stream) { return ZVIORead(&r_value, 1, stream); }

ZVIOStatus ZVIOReadUInt16(uint16_t &r_value, ZVStreamHandle *stream)
{
    uint16_t raw;
    ZVIOStatus status = ZVIORead(&raw, 2, stream);
    if (status == kZVIOStatusNormal)
        r_value = Swap16(raw);
    return status;
}

ZVIOStatus ZVIOReadInt16(int16_t &r_value, ZVStreamHandle *stream)
{
    uint16_t value;
    ZVIOStatus status = ZVIOReadUInt16(value, stream);
    if (status == kZVIOStatusNormal)
        r_value = int16_t(value);
    return status;
}

ZVIOStatus ZVIOReadUInt32(uint32_t &r_value, ZVStreamHandle *stream)
{
    uint32_t raw;
    ZVIOStatus status = ZVIORead(&raw, 4, stream);
    if (status == kZVIOStatusNormal)
        r_value = Swap32(raw);
    return status;
}

ZVIOStatus ZVIOReadInt32(int32_t &r_value, ZVStreamHandle *stream)
{
    uint32_t value;
    ZVIOStatus status = ZVIOReadUInt32(value, stream);
    if (status == kZVIOStatusNormal)
        r_value = int32_t(value);
    return status;
}

ZVIOStatus ZVIOWriteUInt8(uint8_t value, ZVStreamHandle *stream) { return ZVIOWrite(&value, 1, 1, stream); }
ZVIOStatus ZVIOWriteInt8(int8_t value, ZVStreamHandle *stream) { return ZVIOWrite(&value, 1, 1, stream); }

ZVIOStatus ZVIOWriteUInt16(uint16_t value, ZVStreamHandle *stream)
{
    uint16_t raw = Swap16(value);
    return ZVIOWrite(&raw, 2, 1, stream);
}

ZVIOStatus ZVIOWriteInt16(int16_t value, ZVStreamHandle *stream) { return ZVIOWriteUInt16(uint16_t(value), stream); }

ZVIOStatus ZVIOWriteUInt32(uint32_t value, ZVStreamHandle *stream)
{
    uint32_t raw = Swap32(value);
    return ZVIOWrite(&raw, 4, 1, stream);
}

ZVIOStatus ZVIOWriteInt32(int32_t value, ZVStreamHandle *stream) { return ZVIOWriteUInt32(uint32_t(value), stream); }

ZVIOStatus ZVIOReadFloat32(float &r_value, ZVStreamHandle *stream) { return ZVIORead(&r_value, 4, stream); }
ZVIOStatus ZVIOReadFloat64(double &r_value, ZVStreamHandle *stream) { return ZVIORead(&r_value, 8, stream); }
ZVIOStatus ZVIOWriteFloat32(float value, ZVStreamHandle *stream) { return ZVIOWrite(&value, 4, 1, stream); }
ZVIOStatus ZVIOWriteFloat64(double value, ZVStreamHandle *stream) { return ZVIOWrite(&value, 8, 1, stream); }

ZVIOStatus ZVIOReadColor(ZVColor &r_color, ZVStreamHandle *stream)
{
    ZVIOStatus status = ZVIOReadUInt16(r_color.red, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt16(r_color.green, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt16(r_color.blue, stream);
    return status;
}

ZVIOStatus ZVIOWriteColor(const ZVColor &color, ZVStreamHandle *stream)
{
    ZVIOStatus status = ZVIOWriteUInt16(color.red, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(color.green, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(color.blue, stream);
    return status;
}

bool ZVIOGetRemaining(ZVStreamHandle *stream, uint64_t &r_remaining)
{
    if (stream == nullptr)
        return false;
    int64_t length = stream->GetLength();
    int64_t position = stream->Tell();
    // Streams that do not know their length (callbacks, pipes) answer 0.
    if (length <= 0 || position < 0)
        return false;
    r_remaining = length > position ? uint64_t(length - position) : 0;
    return true;
}

// Reads count bytes into a new heap block of count + extra bytes, in steps, so that the block
// grows only as bytes really arrive.
static ZVIOStatus ReadBlock(ZVStreamHandle *stream, uint32_t count, uint32_t extra, uint8_t *&r_block)
{
    r_block = nullptr;
    uint64_t remaining;
    if (ZVIOGetRemaining(stream, remaining) && count > remaining)
        return kZVIOStatusError;
    uint64_t total = uint64_t(count) + extra;
    if (total > UINT32_MAX)
        return kZVIOStatusError;
    uint8_t *block = nullptr;
    uint32_t done = 0;
    while (true)
    {
        uint32_t step = count - done < kReadStep ? count - done : kReadStep;
        uint32_t size = done + step + (done + step == count ? extra : 0);
        void *grown = nullptr;
        if (!ZVMemoryReallocate(block, size > 0 ? size : 1, grown))
        {
            ZVMemoryDeallocate(block);
            return kZVIOStatusError;
        }
        block = static_cast<uint8_t *>(grown);
        ZVIOStatus status = ZVIORead(block + done, step, stream);
        if (status != kZVIOStatusNormal)
        {
            ZVMemoryDeallocate(block);
            return kZVIOStatusError;
        }
        done += step;
        if (done == count)
            break;
    }
    r_block = block;
    return kZVIOStatusNormal;
}

// ---- Byte strings -------------------------------------------------------------------------------

static ZVIOStatus ReadPrefix(ZVStreamHandle *stream, uint32_t prefix_size, uint32_t &r_value)
{
    ZVIOStatus status;
    switch (prefix_size)
    {
    case 1:
    {
        uint8_t value = 0;
        status = ZVIOReadUInt8(value, stream);
        r_value = value;
        return status;
    }
    case 2:
    {
        uint16_t value = 0;
        status = ZVIOReadUInt16(value, stream);
        r_value = value;
        return status;
    }
    case 4:
        return ZVIOReadUInt32(r_value, stream);
    default:
        return kZVIOStatusError;
    }
}

static ZVIOStatus WritePrefix(ZVStreamHandle *stream, uint32_t prefix_size, uint32_t value)
{
    switch (prefix_size)
    {
    case 1:
        return ZVIOWriteUInt8(uint8_t(value), stream);
    case 2:
        return ZVIOWriteUInt16(uint16_t(value), stream);
    case 4:
        return ZVIOWriteUInt32(value, stream);
    default:
        return kZVIOStatusError;
    }
}

ZVIOStatus ZVIOReadBytes(char *&r_buffer, uint32_t &r_length, ZVStreamHandle *stream, uint32_t prefix_size,
                         bool counts_nul, bool translate)
{
    r_buffer = nullptr;
    r_length = 0;
    uint32_t value;
    ZVIOStatus status = ReadPrefix(stream, prefix_size, value);
    if (status != kZVIOStatusNormal || value == 0)
        return status;
    uint8_t *block = nullptr;
    status = ReadBlock(stream, value, 0, block);
    if (status != kZVIOStatusNormal)
        return status;
    uint32_t length = value;
    if (counts_nul)
    {
        // The terminator is dropped whatever the file held there.
        length = value - 1;
        block[length] = 0;
    }
    if (translate && ZVIOMacCharset)
        ZVCharsetFromMacRoman(block, length);
    r_buffer = reinterpret_cast<char *>(block);
    r_length = length;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOWriteBytes(const void *bytes, uint32_t length, ZVStreamHandle *stream, uint32_t prefix_size,
                          bool add_nul)
{
    uint32_t nul = add_nul ? 1 : 0;
    if (length == 0)
        return WritePrefix(stream, prefix_size, 0);
    uint64_t value = uint64_t(length) + nul;
    uint64_t limit = prefix_size == 1 ? 0xFF : prefix_size == 2 ? 0xFFFF : 0xFFFFFFFFu;
    if (value > limit)
    {
        // Cutting the string would store another text than the object's: the save fails.
        ZVResultSetCString(kZVIOErrorStringTooLong);
        return kZVIOStatusError;
    }
    ZVIOStatus status = WritePrefix(stream, prefix_size, uint32_t(value));
    if (status == kZVIOStatusNormal)
        status = ZVIOWrite(bytes, 1, length, stream);
    if (status == kZVIOStatusNormal && add_nul)
        status = ZVIOWriteUInt8(0, stream);
    return status;
}

ZVIOStatus ZVIOReadCString(char *&r_string, ZVStreamHandle *stream, uint32_t prefix_size)
{
    uint32_t length;
    return ZVIOReadBytes(r_string, length, stream, prefix_size, true, true);
}

ZVIOStatus ZVIOReadCStringRaw(char *&r_string, ZVStreamHandle *stream, uint32_t prefix_size)
{
    uint32_t length;
    return ZVIOReadBytes(r_string, length, stream, prefix_size, true, false);
}

ZVIOStatus ZVIOWriteCString(const char *string, ZVStreamHandle *stream, uint32_t prefix_size)
{
    size_t length = string != nullptr ? strlen(string) : 0;
    if (length > UINT32_MAX - 1)
        return kZVIOStatusError;
    return ZVIOWriteBytes(string, uint32_t(length), stream, prefix_size, true);
}

ZVIOStatus ZVIOReadUTF8CString(ZVStringRef &r_string, ZVStreamHandle *stream, uint32_t prefix_size)
{
    char *bytes = nullptr;
    uint32_t length = 0;
    ZVIOStatus status = ZVIOReadBytes(bytes, length, stream, prefix_size, true, false);
    if (status != kZVIOStatusNormal)
        return status;
    bool made = ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes), length, kZVStringEncodingUTF8,
                                        false, r_string);
    ZVMemoryDeallocate(bytes);
    return made ? kZVIOStatusNormal : kZVIOStatusError;
}

ZVIOStatus ZVIOWriteUTF8CString(ZVStringRef string, ZVStreamHandle *stream, uint32_t prefix_size)
{
    char *bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr)
        return ZVIOWriteBytes(nullptr, 0, stream, prefix_size, true);
    if (!ZVStringConvertToUTF8(string, bytes, count))
        return kZVIOStatusError;
    ZVIOStatus status = ZVIOWriteBytes(bytes, count, stream, prefix_size, true);
    ZVMemoryDeallocate(bytes);
    return status;
}

static ZVIOStatus ReadNativeString(ZVStringRef &r_string, ZVStreamHandle *stream, uint32_t prefix_size)
{
    char *bytes = nullptr;
    uint32_t length = 0;
    ZVIOStatus status = ZVIOReadBytes(bytes, length, stream, prefix_size, true, true);
    if (status != kZVIOStatusNormal)
        return status;
    bool made = ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(bytes), length, r_string);
    ZVMemoryDeallocate(bytes);
    return made ? kZVIOStatusNormal : kZVIOStatusError;
}

static ZVIOStatus WriteNativeString(ZVStringRef string, ZVStreamHandle *stream, uint32_t prefix_size)
{
    if (string == nullptr || ZVStringGetLength(string) == 0)
        return ZVIOWriteBytes(nullptr, 0, stream, prefix_size, true);
    char_t *bytes = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToNativeBuffer(string, bytes, count))
        return kZVIOStatusError;
    ZVIOStatus status = ZVIOWriteBytes(bytes, count, stream, prefix_size, true);
    ZVMemoryDeallocate(bytes);
    return status;
}

ZVIOStatus ZVIOReadStringRef(ZVStringRef &r_string, ZVStreamHandle *stream, bool unicode, uint32_t prefix_size)
{
    r_string = nullptr;
    if (!unicode)
        return ReadNativeString(r_string, stream, prefix_size);
    char *bytes = nullptr;
    uint32_t length = 0;
    ZVIOStatus status = ZVIOReadBytes(bytes, length, stream, prefix_size, true, false);
    if (status != kZVIOStatusNormal)
        return status;
    bool made = ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes), length & ~1u,
                                        kZVStringEncodingUTF16BE, false, r_string);
    ZVMemoryDeallocate(bytes);
    return made ? kZVIOStatusNormal : kZVIOStatusError;
}

ZVIOStatus ZVIOWriteStringRef(ZVStringRef string, ZVStreamHandle *stream, bool unicode, uint32_t prefix_size)
{
    if (!unicode)
        return WriteNativeString(string, stream, prefix_size);
    if (string == nullptr || ZVStringGetLength(string) == 0)
        return ZVIOWriteBytes(nullptr, 0, stream, prefix_size, true);
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    if (!ZVStringEncode(string, kZVStringEncodingUTF16BE, false, bytes, count))
        return kZVIOStatusError;
    ZVIOStatus status = ZVIOWriteBytes(bytes, count, stream, prefix_size, true);
    ZVMemoryDeallocate(bytes);
    return status;
}

ZVIOStatus ZVIOReadCompactLength(uint32_t &r_length, ZVStreamHandle *stream)
{
    uint16_t first;
    ZVIOStatus status = ZVIOReadUInt16(first, stream);
    if (status != kZVIOStatusNormal)
        return status;
    if ((first & 0x8000) == 0)
    {
        r_length = first;
        return kZVIOStatusNormal;
    }
    uint16_t second;
    status = ZVIOReadUInt16(second, stream);
    if (status != kZVIOStatusNormal)
        return status;
    r_length = (uint32_t(second) << 15) | (first & 0x7FFF);
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOWriteCompactLength(uint32_t length, ZVStreamHandle *stream)
{
    if (length < 0x4000)
        return ZVIOWriteUInt16(uint16_t(length), stream);
    // Two words hold at most 31 bits.
    if (length >> 31 != 0)
    {
        ZVResultSetCString(kZVIOErrorStringTooLong);
        return kZVIOStatusError;
    }
    ZVIOStatus status = ZVIOWriteUInt16(uint16_t(0x8000 | (length & 0x7FFF)), stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(uint16_t(length >> 15), stream);
    return status;
}

static ZVIOStatus ReadCompactString(ZVStringRef &r_string, ZVStreamHandle *stream)
{
    uint32_t length;
    ZVIOStatus status = ZVIOReadCompactLength(length, stream);
    if (status != kZVIOStatusNormal)
        return status;
    if (length == 0)
    {
        r_string = ZVValueRetain(ZVEmptyString);
        return kZVIOStatusNormal;
    }
    uint8_t *bytes = nullptr;
    status = ReadBlock(stream, length, 0, bytes);
    if (status != kZVIOStatusNormal)
        return status;
    bool made = ZVStringCreateWithBytes(bytes, length, kZVStringEncodingUTF8, false, r_string);
    ZVMemoryDeallocate(bytes);
    return made ? kZVIOStatusNormal : kZVIOStatusError;
}

static ZVIOStatus WriteCompactString(ZVStringRef string, ZVStreamHandle *stream)
{
    if (string == nullptr || ZVStringGetLength(string) == 0)
        return ZVIOWriteCompactLength(0, stream);
    char *bytes = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToUTF8(string, bytes, count))
        return kZVIOStatusError;
    ZVIOStatus status = ZVIOWriteCompactLength(count, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWrite(bytes, 1, count, stream);
    ZVMemoryDeallocate(bytes);
    return status;
}

ZVIOStatus ZVIOReadStringRefNew(ZVStringRef &r_string, ZVStreamHandle *stream, bool compact, uint32_t prefix_size)
{
    r_string = nullptr;
    if (compact)
        return ReadCompactString(r_string, stream);
    ZVIOStatus status = ReadNativeString(r_string, stream, prefix_size);
    return status;
}

ZVIOStatus ZVIOWriteStringRefNew(ZVStringRef string, ZVStreamHandle *stream, bool compact, uint32_t prefix_size)
{
    if (compact)
        return WriteCompactString(string, stream);
    return WriteNativeString(string, stream, prefix_size);
}

static ZVIOStatus MakeName(ZVIOStatus status, ZVStringRef string, ZVNameRef &r_name)
{
    if (status != kZVIOStatusNormal)
        return status;
    if (string == nullptr)
    {
        r_name = ZVValueRetain(ZVEmptyName);
        return kZVIOStatusNormal;
    }
    if (ZVNameCreateAndRelease(string, r_name))
        return kZVIOStatusNormal;
    ZVValueRelease(string);
    return kZVIOStatusError;
}

ZVIOStatus ZVIOReadNameRef(ZVNameRef &r_name, ZVStreamHandle *stream, bool unicode, uint32_t prefix_size)
{
    r_name = nullptr;
    ZVStringRef string = nullptr;
    ZVIOStatus status = ZVIOReadStringRef(string, stream, unicode, prefix_size);
    return MakeName(status, string, r_name);
}

ZVIOStatus ZVIOWriteNameRef(ZVNameRef name, ZVStreamHandle *stream, bool unicode, uint32_t prefix_size)
{
    return ZVIOWriteStringRef(name != nullptr ? ZVNameGetString(name) : nullptr, stream, unicode, prefix_size);
}

ZVIOStatus ZVIOReadNameRefNew(ZVNameRef &r_name, ZVStreamHandle *stream, bool compact, uint32_t prefix_size)
{
    r_name = nullptr;
    ZVStringRef string = nullptr;
    ZVIOStatus status = ZVIOReadStringRefNew(string, stream, compact, prefix_size);
    return MakeName(status, string, r_name);
}

ZVIOStatus ZVIOWriteNameRefNew(ZVNameRef name, ZVStreamHandle *stream, bool compact, uint32_t prefix_size)
{
    return ZVIOWriteStringRefNew(name != nullptr ? ZVNameGetString(name) : nullptr, stream, compact, prefix_size);
}

// ---- Value trees --------------------------------------------------------------------------------

enum : uint8_t
{
    kValueTagNull = 0,
    kValueTagFalse = 1,
    kValueTagTrue = 2,
    kValueTagInteger = 3,
    kValueTagReal = 4,
    kValueTagEmptyName = 5,
    kValueTagName = 6,
    kValueTagEmptyString = 7,
    kValueTagString = 8,
    kValueTagEmptyData = 9,
    kValueTagData = 10,
    kValueTagEmptyArray = 11,
    kValueTagSequence = 12,
    kValueTagArray = 13,
};

static ZVIOStatus WriteValue(ZVValueRef value, ZVStreamHandle *stream, uint32_t depth)
{
    if (depth > kZVIOMaximumValueDepth)
        return kZVIOStatusError;
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNull:
        return ZVIOWriteUInt8(kValueTagNull, stream);
    case kZVValueTypeCodeBoolean:
        return ZVIOWriteUInt8(value == ZVTrue ? kValueTagTrue : kValueTagFalse, stream);
    case kZVValueTypeCodeNumber:
    {
        ZVNumberRef number = reinterpret_cast<ZVNumberRef>(value);
        if (ZVNumberIsInteger(number))
        {
            ZVIOStatus status = ZVIOWriteUInt8(kValueTagInteger, stream);
            return status == kZVIOStatusNormal ? ZVIOWriteInt32(number->integer, stream) : status;
        }
        // The real is stored least significant byte first, whatever the byte-order flag says.
        double real = number->real;
        uint8_t bytes[8];
        memcpy(bytes, &real, 8);
        ZVIOStatus status = ZVIOWriteUInt8(kValueTagReal, stream);
        return status == kZVIOStatusNormal ? ZVIOWrite(bytes, 1, 8, stream) : status;
    }
    case kZVValueTypeCodeName:
    {
        ZVNameRef name = reinterpret_cast<ZVNameRef>(value);
        if (ZVNameIsEmpty(name))
            return ZVIOWriteUInt8(kValueTagEmptyName, stream);
        ZVIOStatus status = ZVIOWriteUInt8(kValueTagName, stream);
        return status == kZVIOStatusNormal ? WriteCompactString(ZVNameGetString(name), stream) : status;
    }
    case kZVValueTypeCodeString:
    {
        ZVStringRef string = reinterpret_cast<ZVStringRef>(value);
        if (ZVStringGetLength(string) == 0)
            return ZVIOWriteUInt8(kValueTagEmptyString, stream);
        ZVIOStatus status = ZVIOWriteUInt8(kValueTagString, stream);
        return status == kZVIOStatusNormal ? WriteCompactString(string, stream) : status;
    }
    case kZVValueTypeCodeData:
    {
        ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
        uint32_t count = ZVDataGetByteCount(data);
        if (count == 0)
            return ZVIOWriteUInt8(kValueTagEmptyData, stream);
        ZVIOStatus status = ZVIOWriteUInt8(kValueTagData, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteUInt32(count, stream);
        return status == kZVIOStatusNormal ? ZVIOWrite(ZVDataGetBytePointer(data), 1, count, stream) : status;
    }
    case kZVValueTypeCodeArray:
    {
        ZVArrayRef array = reinterpret_cast<ZVArrayRef>(value);
        uint32_t count = ZVArrayGetCount(array);
        if (count == 0)
            return ZVIOWriteUInt8(kValueTagEmptyArray, stream);
        bool sequence = ZVArrayIsSequence(array);
        ZVIOStatus status = ZVIOWriteUInt8(sequence ? kValueTagSequence : kValueTagArray, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteUInt32(count, stream);
        if (sequence)
        {
            for (uint32_t index = 1; status == kZVIOStatusNormal && index <= count; index++)
            {
                ZVValueRef element = nullptr;
                if (!ZVArrayFetchElementWithIndex(array, int32_t(index), element))
                    return kZVIOStatusError;
                status = WriteValue(element, stream, depth + 1);
            }
            return status;
        }
        uintptr_t position = 0;
        ZVNameRef key;
        ZVValueRef element;
        while (status == kZVIOStatusNormal && ZVArrayIterate(array, position, key, element))
        {
            status = WriteCompactString(ZVNameGetString(key), stream);
            if (status == kZVIOStatusNormal)
                status = WriteValue(element, stream, depth + 1);
        }
        return status;
    }
    default:
        return kZVIOStatusError;
    }
}

ZVIOStatus ZVIOWriteValue(ZVValueRef value, ZVStreamHandle *stream)
{
    if (value == nullptr)
        return ZVIOWriteUInt8(kValueTagNull, stream);
    return WriteValue(value, stream, 0);
}

static ZVIOStatus ReadValue(ZVValueRef &r_value, ZVStreamHandle *stream, uint32_t depth)
{
    r_value = nullptr;
    if (depth > kZVIOMaximumValueDepth)
        return kZVIOStatusError;
    uint8_t tag;
    ZVIOStatus status = ZVIOReadUInt8(tag, stream);
    if (status != kZVIOStatusNormal)
        return status;
    switch (tag)
    {
    case kValueTagNull:
        r_value = ZVValueRetain(ZVNull);
        return kZVIOStatusNormal;
    case kValueTagFalse:
        r_value = ZVValueRetain(ZVFalse);
        return kZVIOStatusNormal;
    case kValueTagTrue:
        r_value = ZVValueRetain(ZVTrue);
        return kZVIOStatusNormal;
    case kValueTagInteger:
    {
        int32_t integer;
        status = ZVIOReadInt32(integer, stream);
        ZVNumberRef number = nullptr;
        if (status == kZVIOStatusNormal && !ZVNumberCreateWithInteger(integer, number))
            status = kZVIOStatusError;
        r_value = reinterpret_cast<ZVValueRef>(number);
        return status;
    }
    case kValueTagReal:
    {
        uint8_t bytes[8];
        status = ZVIORead(bytes, 8, stream);
        double real;
        memcpy(&real, bytes, 8);
        ZVNumberRef number = nullptr;
        if (status == kZVIOStatusNormal && !ZVNumberCreateWithReal(real, number))
            status = kZVIOStatusError;
        r_value = reinterpret_cast<ZVValueRef>(number);
        return status;
    }
    case kValueTagEmptyName:
        r_value = reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyName));
        return kZVIOStatusNormal;
    case kValueTagName:
    {
        ZVStringRef string = nullptr;
        ZVNameRef name = nullptr;
        status = ReadCompactString(string, stream);
        status = MakeName(status, string, name);
        r_value = reinterpret_cast<ZVValueRef>(name);
        return status;
    }
    case kValueTagEmptyString:
        r_value = reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString));
        return kZVIOStatusNormal;
    case kValueTagString:
    {
        ZVStringRef string = nullptr;
        status = ReadCompactString(string, stream);
        r_value = reinterpret_cast<ZVValueRef>(string);
        return status;
    }
    case kValueTagEmptyData:
        r_value = reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyData));
        return kZVIOStatusNormal;
    case kValueTagData:
    {
        uint32_t count;
        status = ZVIOReadUInt32(count, stream);
        if (status != kZVIOStatusNormal)
            return status;
        uint8_t *bytes = nullptr;
        status = ReadBlock(stream, count, 0, bytes);
        if (status != kZVIOStatusNormal)
            return status;
        ZVDataRef data = nullptr;
        if (!ZVDataCreateWithBytesAndRelease(bytes, count, data))
        {
            ZVMemoryDeallocate(bytes);
            return kZVIOStatusError;
        }
        r_value = reinterpret_cast<ZVValueRef>(data);
        return kZVIOStatusNormal;
    }
    case kValueTagEmptyArray:
        r_value = reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyArray));
        return kZVIOStatusNormal;
    case kValueTagSequence:
    case kValueTagArray:
    {
        uint32_t count;
        status = ZVIOReadUInt32(count, stream);
        if (status != kZVIOStatusNormal)
            return status;
        // Every element takes at least one byte, so a count beyond what remains is false.
        uint64_t remaining;
        if (ZVIOGetRemaining(stream, remaining) && count > remaining)
            return kZVIOStatusError;
        if (tag == kValueTagSequence && count > INT32_MAX)
            return kZVIOStatusError;
        ZVArrayRef array = nullptr;
        if (!ZVArrayCreateMutable(array))
            return kZVIOStatusError;
        for (uint32_t index = 1; index <= count; index++)
        {
            ZVNameRef key = nullptr;
            if (tag == kValueTagArray)
            {
                ZVStringRef string = nullptr;
                status = ReadCompactString(string, stream);
                status = MakeName(status, string, key);
            }
            ZVValueRef element = nullptr;
            if (status == kZVIOStatusNormal)
                status = ReadValue(element, stream, depth + 1);
            if (status == kZVIOStatusNormal)
            {
                bool stored = tag == kValueTagArray ? ZVArrayStoreElement(array, true, key, element)
                                                    : ZVArrayStoreElementWithIndex(array, int32_t(index), element);
                if (!stored)
                    status = kZVIOStatusError;
            }
            ZVValueRelease(element);
            ZVValueRelease(key);
            if (status != kZVIOStatusNormal)
            {
                ZVValueRelease(array);
                return status == kZVIOStatusEOF ? kZVIOStatusError : status;
            }
        }
        r_value = reinterpret_cast<ZVValueRef>(array);
        return kZVIOStatusNormal;
    }
    default:
        return kZVIOStatusError;
    }
}

ZVIOStatus ZVIOReadValue(ZVValueRef &r_value, ZVStreamHandle *stream) { return ReadValue(r_value, stream, 0); }

// ---- Lines, the rest, character sets ------------------------------------------------------------

ZVIOStatus ZVIOReadLine(char *buffer, uint32_t capacity, ZVStreamHandle *stream)
{
    if (buffer == nullptr || capacity == 0 || stream == nullptr)
        return kZVIOStatusError;
    // One place is kept for the terminator, so the last byte read is never overwritten.
    uint32_t got = 0;
    ZVIOStatus status = ZVStreamRead(buffer, capacity - 1, stream, got);
    if (status == kZVIOStatusError)
        return status;
    buffer[got] = 0;
    if (got == 0)
        return kZVIOStatusEOF;
    uint32_t index = 0;
    while (index < got && buffer[index] == '\n')
        index++;
    for (; index < got; index++)
        if (buffer[index] == '\n')
        {
            buffer[index] = 0;
            // Stand just after the line feed.
            if (ZVStreamSeekRelative(stream, -int64_t(got - index - 1)) != kZVStreamStatusNormal)
                return kZVIOStatusError;
            return kZVIOStatusNormal;
        }
    return kZVIOStatusNormal;
}

ZVIOStatus ZVIOReadRemainingData(ZVStreamHandle *stream, ZVDataRef &r_data)
{
    r_data = nullptr;
    ZVDataRef data = nullptr;
    if (!ZVDataCreateMutable(0, data))
        return kZVIOStatusError;
    uint8_t chunk[16384];
    while (true)
    {
        uint32_t got = 0;
        ZVIOStatus status = ZVStreamRead(chunk, sizeof(chunk), stream, got);
        if (status == kZVIOStatusError || !ZVDataAppendBytes(data, chunk, got))
        {
            ZVValueRelease(data);
            return kZVIOStatusError;
        }
        if (status == kZVIOStatusEOF || got == 0)
            break;
    }
    r_data = data;
    return kZVIOStatusNormal;
}

// Mac OS Roman to the native set (Windows-1252); the low bytes that the old engines used for
// characters missing from one of the sets are swapped with their counterparts.
static const uint8_t kFromMacRoman[256] = {
    0x00, 0x8A, 0x9A, 0xA6, 0xAD, 0xB2, 0xB3, 0xB9, 0x08, 0x09, 0x0A, 0xBC, 0xBD, 0x0D, 0xBE, 0xD0,
    0xD7, 0xDD, 0xDE, 0xF0, 0xFD, 0xFE, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x0E, 0xC6, 0xD8,
    0x0F, 0xB1, 0x10, 0x11, 0xA5, 0xB5, 0x12, 0x13, 0x14, 0x15, 0x16, 0xAA, 0xBA, 0x17, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0x18, 0x83, 0x19, 0x1B, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0x1C, 0xFF, 0x9F, 0x1D, 0xA4, 0x8B, 0x9B, 0x1E, 0x1F,
    0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0x80, 0xD2, 0xDA, 0xDB, 0xD9, 0x81, 0x88, 0x98, 0xAF, 0x8D, 0x8E, 0x8F, 0xB8, 0x90, 0x9D, 0x9E,
};

void ZVCharsetFromMacRoman(uint8_t *buffer, uint32_t length)
{
    for (uint32_t index = 0; index < length; index++)
        buffer[index] = kFromMacRoman[buffer[index]];
}

void ZVCharsetToMacRoman(uint8_t *buffer, uint32_t length)
{
    // The inverse is built once; where two bytes map to one, the high byte wins.
    static uint8_t s_table[256];
    static bool s_built = false;
    if (!s_built)
    {
        for (uint32_t index = 0; index < 256; index++)
            s_table[kFromMacRoman[index]] = uint8_t(index);
        s_built = true;
    }
    for (uint32_t index = 0; index < length; index++)
        buffer[index] = s_table[buffer[index]];
}

// ZVFileEncodingToTextEncoding is the stream layer's (system/stream.h).

// ---- Object streams -----------------------------------------------------------------------------

ZVObjectInputStream::ZVObjectInputStream(ZVStreamHandle *stream, uint32_t block_length)
    : source(stream), remaining(block_length), length(block_length)
{
}

ZVObjectInputStream::~ZVObjectInputStream() { ZVMemoryDeallocate(buffer); }

ZVIOStatus ZVObjectInputStream::fill()
{
    if (remaining == 0)
        return kZVIOStatusEOF;
    if (buffer == nullptr)
    {
        void *block = nullptr;
        if (!ZVMemoryAllocate(kZVObjectStreamBufferSize, block))
            return kZVIOStatusError;
        buffer = static_cast<uint8_t *>(block);
    }
    // The unread bytes move to the front; what was read before is gone.
    if (position > 0)
    {
        memmove(buffer, buffer + position, end - position);
        consumed += position;
        end -= position;
        position = 0;
    }
    uint32_t room = kZVObjectStreamBufferSize - end;
    uint32_t count = room < remaining ? room : remaining;
    if (count == 0)
        return kZVIOStatusNormal;
    ZVIOStatus status = ZVIORead(buffer + end, count, source);
    if (status != kZVIOStatusNormal)
        return kZVIOStatusError;
    end += count;
    remaining -= count;
    return kZVIOStatusNormal;
}

void ZVObjectInputStream::Close() { delete this; }
bool ZVObjectInputStream::IsEOF() { return position == end && remaining == 0; }

bool ZVObjectInputStream::Read(void *out, uint32_t count, uint32_t &r_read)
{
    r_read = 0;
    uint8_t *bytes = static_cast<uint8_t *>(out);
    while (r_read < count)
    {
        if (position == end)
        {
            ZVIOStatus status = fill();
            if (status == kZVIOStatusEOF)
                return true;
            if (status != kZVIOStatusNormal)
                return false;
        }
        uint32_t available = end - position;
        uint32_t step = count - r_read < available ? count - r_read : available;
        if (bytes != nullptr)
            memcpy(bytes + r_read, buffer + position, step);
        position += step;
        r_read += step;
    }
    return true;
}

bool ZVObjectInputStream::Write(const void *, uint32_t) { return false; }

bool ZVObjectInputStream::Seek(int64_t offset, int32_t origin)
{
    int64_t here = Tell();
    int64_t target = origin > 0 ? offset : origin == 0 ? here + offset : int64_t(length) + offset;
    if (target < int64_t(consumed) || target > int64_t(length))
        return false;
    if (target <= int64_t(consumed) + end)
    {
        // Within the buffered bytes, either way.
        position = uint32_t(target - consumed);
        return true;
    }
    uint32_t got = 0;
    uint32_t count = uint32_t(target - here);
    return Read(nullptr, count, got) && got == count;
}

bool ZVObjectInputStream::Truncate() { return false; }
bool ZVObjectInputStream::Sync() { return true; }
bool ZVObjectInputStream::Flush() { return true; }

bool ZVObjectInputStream::PutBack(char byte)
{
    if (position == 0)
        return false;
    buffer[--position] = uint8_t(byte);
    return true;
}

int64_t ZVObjectInputStream::Tell() { return int64_t(consumed) + position; }
void *ZVObjectInputStream::GetNativeHandle() { return nullptr; }
int64_t ZVObjectInputStream::GetLength() { return length; }
bool ZVObjectInputStream::TakeBuffer(void *&, uint32_t &) { return false; }

ZVObjectOutputStream::ZVObjectOutputStream(ZVStreamHandle *stream) : target(stream)
{
    void *block = nullptr;
    if (ZVMemoryAllocate(kZVObjectStreamBufferSize, block))
        buffer = static_cast<uint8_t *>(block);
    else
        failed = true;
}

ZVObjectOutputStream::~ZVObjectOutputStream() { ZVMemoryDeallocate(buffer); }

ZVIOStatus ZVObjectOutputStream::flush()
{
    if (failed)
        return kZVIOStatusError;
    if (fillcount == 0)
        return kZVIOStatusNormal;
    ZVIOStatus status = ZVIOWrite(buffer, 1, fillcount, target);
    if (status != kZVIOStatusNormal)
    {
        failed = true;
        return status;
    }
    written += fillcount;
    fillcount = 0;
    return kZVIOStatusNormal;
}

void ZVObjectOutputStream::Close() { delete this; }
bool ZVObjectOutputStream::IsEOF() { return true; }
bool ZVObjectOutputStream::Read(void *, uint32_t, uint32_t &r_read)
{
    r_read = 0;
    return false;
}

bool ZVObjectOutputStream::Write(const void *bytes, uint32_t count)
{
    const uint8_t *from = static_cast<const uint8_t *>(bytes);
    while (count > 0)
    {
        if (failed)
            return false;
        uint32_t room = kZVObjectStreamBufferSize - fillcount;
        uint32_t step = count < room ? count : room;
        memcpy(buffer + fillcount, from, step);
        fillcount += step;
        from += step;
        count -= step;
        if (fillcount == kZVObjectStreamBufferSize && flush() != kZVIOStatusNormal)
            return false;
    }
    return !failed;
}

bool ZVObjectOutputStream::Seek(int64_t, int32_t) { return false; }
bool ZVObjectOutputStream::Truncate() { return false; }
bool ZVObjectOutputStream::Sync() { return true; }
bool ZVObjectOutputStream::Flush() { return flush() == kZVIOStatusNormal; }
bool ZVObjectOutputStream::PutBack(char) { return false; }
int64_t ZVObjectOutputStream::Tell() { return int64_t(written + fillcount); }
void *ZVObjectOutputStream::GetNativeHandle() { return nullptr; }
int64_t ZVObjectOutputStream::GetLength() { return Tell(); }
bool ZVObjectOutputStream::TakeBuffer(void *&, uint32_t &) { return false; }

bool ZVObjectInputStreamConstruct(ZVStreamHandle *stream, uint32_t length, ZVObjectInputStream *&r_input)
{
    r_input = new (std::nothrow) ZVObjectInputStream(stream, length);
    return r_input != nullptr;
}

bool ZVObjectOutputStreamConstruct(ZVStreamHandle *stream, ZVObjectOutputStream *&r_output)
{
    r_output = new (std::nothrow) ZVObjectOutputStream(stream);
    if (r_output != nullptr && r_output->failed)
    {
        delete r_output;
        r_output = nullptr;
    }
    return r_output != nullptr;
}

bool ZVObjectModeCreateInputStream(ZVStreamHandle *stream, ZVObjectInputStream *&r_input)
{
    r_input = nullptr;
    uint64_t remaining;
    if (!ZVIOGetRemaining(stream, remaining) || remaining > UINT32_MAX)
        return false;
    return ZVObjectInputStreamConstruct(stream, uint32_t(remaining), r_input);
}

bool ZVObjectModeCreateOutputStream(ZVStreamHandle *stream, ZVObjectOutputStream *&r_output)
{
    return ZVObjectOutputStreamConstruct(stream, r_output);
}

ZVIOStatus ZVObjectInputStreamRead(ZVObjectInputStream *input, void *buffer, uint32_t count)
{
    uint32_t got = 0;
    if (!input->Read(buffer, count, got))
        return kZVIOStatusError;
    return got == count ? kZVIOStatusNormal : kZVIOStatusEOF;
}

// The mark is kept as an offset into the block, so the buffer never has to hold it.
static uint32_t &MarkOf(ZVObjectInputStream *input) { return input->mark; }

void ZVObjectInputStreamMark(ZVObjectInputStream *input) { MarkOf(input) = uint32_t(input->Tell()); }

ZVIOStatus ZVObjectInputStreamSkip(ZVObjectInputStream *input, uint32_t count)
{
    uint64_t target = uint64_t(MarkOf(input)) + count;
    uint64_t here = uint64_t(input->Tell());
    if (target < here)
        return kZVIOStatusError;
    if (target == here)
        return kZVIOStatusNormal;
    if (target > input->length)
        return kZVIOStatusEOF;
    return ZVObjectInputStreamRead(input, nullptr, uint32_t(target - here));
}

ZVIOStatus ZVObjectInputStreamSkipRest(ZVObjectInputStream *input)
{
    input->position = input->end;
    while (input->remaining > 0)
    {
        uint8_t chunk[4096];
        uint32_t step = input->remaining < sizeof(chunk) ? input->remaining : uint32_t(sizeof(chunk));
        ZVIOStatus status = ZVIORead(chunk, step, input->source);
        if (status != kZVIOStatusNormal)
            return kZVIOStatusError;
        input->remaining -= step;
        input->consumed += step;
    }
    return kZVIOStatusNormal;
}

uint32_t ZVObjectInputStreamRemaining(ZVObjectInputStream *input) { return input->length - uint32_t(input->Tell()); }

ZVIOStatus ZVObjectInputStreamReadU8(ZVObjectInputStream *input, uint8_t &r_value)
{
    return ZVObjectInputStreamRead(input, &r_value, 1);
}

ZVIOStatus ZVObjectInputStreamReadU16(ZVObjectInputStream *input, uint16_t &r_value)
{
    uint8_t bytes[2];
    ZVIOStatus status = ZVObjectInputStreamRead(input, bytes, 2);
    if (status == kZVIOStatusNormal)
        r_value = uint16_t(bytes[0] << 8 | bytes[1]);
    return status;
}

ZVIOStatus ZVObjectInputStreamReadU32(ZVObjectInputStream *input, uint32_t &r_value)
{
    uint8_t bytes[4];
    ZVIOStatus status = ZVObjectInputStreamRead(input, bytes, 4);
    if (status == kZVIOStatusNormal)
        r_value = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    return status;
}

ZVIOStatus ZVObjectInputStreamReadS16(ZVObjectInputStream *input, int16_t &r_value)
{
    uint16_t value;
    ZVIOStatus status = ZVObjectInputStreamReadU16(input, value);
    if (status == kZVIOStatusNormal)
        r_value = int16_t(value);
    return status;
}

ZVIOStatus ZVObjectInputStreamReadInt32(ZVObjectInputStream *input, int32_t &r_value)
{
    uint32_t value;
    ZVIOStatus status = ZVObjectInputStreamReadU32(input, value);
    if (status == kZVIOStatusNormal)
        r_value = int32_t(value);
    return status;
}

ZVIOStatus ZVObjectInputStreamReadUInt64(ZVObjectInputStream *input, uint64_t &r_value)
{
    uint32_t high, low;
    ZVIOStatus status = ZVObjectInputStreamReadU32(input, high);
    if (status == kZVIOStatusNormal)
        status = ZVObjectInputStreamReadU32(input, low);
    if (status == kZVIOStatusNormal)
        r_value = uint64_t(high) << 32 | low;
    return status;
}

ZVIOStatus ZVObjectInputStreamReadColor(ZVObjectInputStream *input, ZVColor &r_color)
{
    ZVIOStatus status = ZVObjectInputStreamReadU16(input, r_color.red);
    if (status == kZVIOStatusNormal)
        status = ZVObjectInputStreamReadU16(input, r_color.green);
    if (status == kZVIOStatusNormal)
        status = ZVObjectInputStreamReadU16(input, r_color.blue);
    return status;
}

// Native characters up to a 0 byte, bounded by the block.
static ZVIOStatus ReadNativeCharacters(ZVObjectInputStream *input, bool translate, ZVStringRef &r_string)
{
    r_string = nullptr;
    ZVDataRef data = nullptr;
    if (!ZVDataCreateMutable(0, data))
        return kZVIOStatusError;
    ZVIOStatus status;
    while (true)
    {
        uint8_t byte;
        status = ZVObjectInputStreamReadU8(input, byte);
        if (status != kZVIOStatusNormal || byte == 0)
            break;
        if (!ZVDataAppendByte(data, byte))
        {
            status = kZVIOStatusError;
            break;
        }
    }
    if (status == kZVIOStatusNormal)
    {
        uint32_t count = ZVDataGetByteCount(data);
        uint8_t *bytes = const_cast<uint8_t *>(ZVDataGetBytePointer(data));
        if (translate && ZVIOMacCharset && count > 0)
            ZVCharsetFromMacRoman(bytes, count);
        if (!ZVStringCreateWithNativeChars(bytes, count, r_string))
            status = kZVIOStatusError;
    }
    ZVValueRelease(data);
    return status;
}

ZVIOStatus ZVObjectInputStreamReadStringRef(ZVObjectInputStream *input, ZVStringRef &r_string, bool compact)
{
    r_string = nullptr;
    if (!compact)
        return ReadNativeCharacters(input, false, r_string);
    uint32_t count;
    ZVIOStatus status = ZVObjectInputStreamReadU32(input, count);
    if (status != kZVIOStatusNormal)
        return status;
    if (count > ZVObjectInputStreamRemaining(input))
        return kZVIOStatusEOF;
    uint8_t *bytes = nullptr;
    status = ReadBlock(input, count, 0, bytes);
    if (status != kZVIOStatusNormal)
        return status;
    bool made = ZVStringCreateWithBytes(bytes, count, kZVStringEncodingUTF8, false, r_string);
    ZVMemoryDeallocate(bytes);
    return made ? kZVIOStatusNormal : kZVIOStatusError;
}

ZVIOStatus ZVObjectInputStreamReadNameRef(ZVObjectInputStream *input, ZVNameRef &r_name, bool compact)
{
    r_name = nullptr;
    ZVStringRef string = nullptr;
    ZVIOStatus status = ZVObjectInputStreamReadStringRef(input, string, compact);
    return MakeName(status, string, r_name);
}

ZVIOStatus ZVObjectInputStreamReadNativeString(ZVObjectInputStream *input, ZVStringRef &r_string)
{
    return ReadNativeCharacters(input, true, r_string);
}

ZVIOStatus ZVObjectInputStreamReadTag(ZVObjectInputStream *input, uint32_t &r_tag, uint32_t &r_length,
                                      uint32_t &r_header_size)
{
    uint32_t first;
    ZVIOStatus status = ZVObjectInputStreamReadU32(input, first);
    if (status != kZVIOStatusNormal)
        return status;
    if ((first & 0x80000000u) == 0)
    {
        r_tag = first & 0xFF;
        r_length = first >> 8;
        r_header_size = 4;
        return kZVIOStatusNormal;
    }
    uint32_t second;
    status = ZVObjectInputStreamReadU32(input, second);
    if (status != kZVIOStatusNormal)
        return status;
    r_tag = (first & 0xFF) | (second << 8);
    r_length = ((first >> 8) & 0x7FFFFF) | ((second >> 24) << 23);
    r_header_size = 8;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVObjectOutputStreamWrite(ZVObjectOutputStream *output, const void *bytes, uint32_t count)
{
    return output->Write(bytes, count) ? kZVIOStatusNormal : kZVIOStatusError;
}

ZVIOStatus ZVObjectOutputStreamWriteU8(ZVObjectOutputStream *output, uint8_t value)
{
    return ZVObjectOutputStreamWrite(output, &value, 1);
}

ZVIOStatus ZVObjectOutputStreamWriteU16(ZVObjectOutputStream *output, uint16_t value)
{
    uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
    return ZVObjectOutputStreamWrite(output, bytes, 2);
}

ZVIOStatus ZVObjectOutputStreamWriteU32(ZVObjectOutputStream *output, uint32_t value)
{
    uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return ZVObjectOutputStreamWrite(output, bytes, 4);
}

ZVIOStatus ZVObjectOutputStreamWriteUInt64(ZVObjectOutputStream *output, uint64_t value)
{
    ZVIOStatus status = ZVObjectOutputStreamWriteU32(output, uint32_t(value >> 32));
    return status == kZVIOStatusNormal ? ZVObjectOutputStreamWriteU32(output, uint32_t(value)) : status;
}

ZVIOStatus ZVObjectOutputStreamWriteColor(ZVObjectOutputStream *output, const ZVColor &color)
{
    ZVIOStatus status = ZVObjectOutputStreamWriteU16(output, color.red);
    if (status == kZVIOStatusNormal)
        status = ZVObjectOutputStreamWriteU16(output, color.green);
    if (status == kZVIOStatusNormal)
        status = ZVObjectOutputStreamWriteU16(output, color.blue);
    return status;
}

ZVIOStatus ZVObjectOutputStreamWriteStringRef(ZVObjectOutputStream *output, ZVStringRef string, bool compact)
{
    if (string == nullptr)
        string = ZVEmptyString;
    if (compact)
    {
        char *bytes = nullptr;
        uint32_t count = 0;
        if (!ZVStringConvertToUTF8(string, bytes, count))
            return kZVIOStatusError;
        ZVIOStatus status = ZVObjectOutputStreamWriteU32(output, count);
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWrite(output, bytes, count);
        ZVMemoryDeallocate(bytes);
        return status;
    }
    char_t *bytes = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToNativeBuffer(string, bytes, count))
        return kZVIOStatusError;
    // A NUL inside would end the string early on read; such a string cannot be stored here.
    ZVIOStatus status = memchr(bytes, 0, count) != nullptr ? kZVIOStatusError : kZVIOStatusNormal;
    if (status == kZVIOStatusNormal)
        status = ZVObjectOutputStreamWrite(output, bytes, count);
    if (status == kZVIOStatusNormal)
        status = ZVObjectOutputStreamWriteU8(output, 0);
    ZVMemoryDeallocate(bytes);
    return status;
}

ZVIOStatus ZVObjectOutputStreamWriteNameRef(ZVObjectOutputStream *output, ZVNameRef name, bool compact)
{
    return ZVObjectOutputStreamWriteStringRef(output, name != nullptr ? ZVNameGetString(name) : nullptr, compact);
}

ZVIOStatus ZVObjectOutputStreamWriteTag(ZVObjectOutputStream *output, uint32_t tag, uint32_t length)
{
    if (tag <= 0xFF && length < 0x800000)
        return ZVObjectOutputStreamWriteU32(output, length << 8 | tag);
    ZVIOStatus status =
        ZVObjectOutputStreamWriteU32(output, 0x80000000u | (length & 0x7FFFFF) << 8 | (tag & 0xFF));
    if (status == kZVIOStatusNormal)
        status = ZVObjectOutputStreamWriteU32(output, ((length >> 23) & 0xFF) << 24 | ((tag >> 8) & 0xFFFFFF));
    return status;
}

uint32_t ZVObjectStreamStringSize(ZVStringRef string, bool compact)
{
    if (string == nullptr)
        return compact ? 4 : 1;
    if (!compact)
        return ZVStringGetLength(string) + 1;
    char *bytes = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToUTF8(string, bytes, count))
        return 4;
    ZVMemoryDeallocate(bytes);
    return count + 4;
}
