// String encodings: turns a string into the bytes of a ZVStringEncoding and bytes back into a
// string. Encoders read the text in place (native or UTF-16 storage); decoders build UTF-16 units
// and let the string creators store them natively whenever every character allows.
//
// Neither direction produces ill-formed text. Ill-formed UTF-8 (truncated, overlong, surrogate
// or beyond U+10FFFF) and UTF-32 values that are surrogates or beyond U+10FFFF decode to U+FFFD,
// one per maximal ill-formed subsequence, as Unicode recommends; an unpaired surrogate of the
// string is written to UTF-8 and UTF-32 as U+FFFD. UTF-16 keeps the string's units as they are,
// so UTF-16 bytes round-trip every string exactly.
#include "foundation/string_encoding.h"

#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/native_chars.h"
#include "foundation/string.h"
#include "foundation/string_private.h"

namespace
{

const codepoint_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsSurrogate(uint32_t value) { return value >= 0xD800 && value <= 0xDFFF; }

bool IsKnownEncoding(ZVStringEncoding encoding)
{
    return encoding <= kZVStringEncodingUTF32 && encoding != 2 && encoding != 3;
}

// The text of a string as read in place: native bytes or UTF-16 units.
struct Text
{
    bool native;
    uint32_t length;
    const char_t *bytes;
    const unichar_t *units;

    explicit Text(ZVStringRef string)
    {
        ZVStringRef text = ZVStringResolve(string);
        native = ZVStringStorageIsNative(text);
        length = ZVStringStorageLength(text);
        bytes = native ? ZVStringStorageNative(text) : nullptr;
        units = native ? nullptr : ZVStringStorageChars(text);
    }

    unichar_t UnitAt(uint32_t index) const { return native ? ZVNativeCharToUnicode(bytes[index]) : units[index]; }
};

// The code point that starts at index and how many units it takes: a surrogate pair is one,
// every other unit (an unpaired surrogate included) stands for itself.
codepoint_t CodepointAt(const Text &text, uint32_t index, uint32_t &units)
{
    unichar_t unit = text.UnitAt(index);
    units = 1;
    if (!text.native && IsHighSurrogate(unit) && index + 1 < text.length && IsLowSurrogate(text.units[index + 1]))
    {
        units = 2;
        return ((codepoint_t(unit & 0x3FF) + 64) << 10) | (text.units[index + 1] & 0x3FF);
    }
    return unit;
}

// A buffer of byte_count bytes for the caller (at least one word, so an empty result is still a
// block). The count must fit 32 bits.
bool AllocateBytes(uint64_t byte_count, uint8_t *&r_bytes)
{
    if (byte_count > UINT32_MAX)
        return ZVErrorReport(kZVErrorOutOfMemory);
    return ZVMemoryAllocate(size_t(byte_count), r_bytes);
}

// ---- Encoders ---------------------------------------------------------------------------------

// Native characters, one "?" for each character without a native form (a surrogate pair is one
// character); for ASCII every byte of 0x80 or above then becomes "?" as well.
bool EncodeNative(const Text &text, bool ascii, uint8_t *&r_bytes, uint32_t &r_count)
{
    uint8_t *bytes = nullptr;
    if (!AllocateBytes(text.length, bytes))
        return false;
    uint32_t count = 0;
    if (text.native)
    {
        for (uint32_t i = 0; i < text.length; i++)
            bytes[i] = text.bytes[i];
        count = text.length;
    }
    else
    {
        for (uint32_t i = 0; i < text.length;)
        {
            uint32_t units;
            codepoint_t codepoint = CodepointAt(text, i, units);
            bytes[count++] = units == 1 ? ZVUnicodeCharToNativeOrQuestion(unichar_t(codepoint)) : '?';
            i += units;
        }
    }
    if (ascii)
        for (uint32_t i = 0; i < count; i++)
            if (bytes[i] >= 0x80)
                bytes[i] = '?';
    r_bytes = bytes;
    r_count = count;
    return true;
}

// Writes the UTF-8 form of the code point at out (when out is given); answers its byte count.
uint32_t PutUTF8(codepoint_t codepoint, uint8_t *out)
{
    if (IsSurrogate(codepoint))
        codepoint = kReplacementCharacter;
    if (codepoint < 0x80)
    {
        if (out != nullptr)
            out[0] = uint8_t(codepoint);
        return 1;
    }
    if (codepoint < 0x800)
    {
        if (out != nullptr)
        {
            out[0] = uint8_t(0xC0 | (codepoint >> 6));
            out[1] = uint8_t(0x80 | (codepoint & 0x3F));
        }
        return 2;
    }
    if (codepoint < 0x10000)
    {
        if (out != nullptr)
        {
            out[0] = uint8_t(0xE0 | (codepoint >> 12));
            out[1] = uint8_t(0x80 | ((codepoint >> 6) & 0x3F));
            out[2] = uint8_t(0x80 | (codepoint & 0x3F));
        }
        return 3;
    }
    if (out != nullptr)
    {
        out[0] = uint8_t(0xF0 | (codepoint >> 18));
        out[1] = uint8_t(0x80 | ((codepoint >> 12) & 0x3F));
        out[2] = uint8_t(0x80 | ((codepoint >> 6) & 0x3F));
        out[3] = uint8_t(0x80 | (codepoint & 0x3F));
    }
    return 4;
}

bool EncodeUTF8(const Text &text, uint8_t *&r_bytes, uint32_t &r_count)
{
    // Measure first, so the caller's buffer is exactly the text.
    uint64_t needed = 0;
    for (uint32_t i = 0; i < text.length;)
    {
        uint32_t units;
        needed += PutUTF8(CodepointAt(text, i, units), nullptr);
        i += units;
    }
    uint8_t *bytes = nullptr;
    if (!AllocateBytes(needed, bytes))
        return false;
    uint32_t count = 0;
    for (uint32_t i = 0; i < text.length;)
    {
        uint32_t units;
        count += PutUTF8(CodepointAt(text, i, units), bytes + count);
        i += units;
    }
    r_bytes = bytes;
    r_count = count;
    return true;
}

// Two bytes per unit, exactly the string's units; 2 spare zero bytes follow the text.
bool EncodeUTF16(const Text &text, bool big_endian, uint8_t *&r_bytes, uint32_t &r_count)
{
    uint64_t count = uint64_t(text.length) * 2;
    if (count > UINT32_MAX)
        return ZVErrorReport(kZVErrorOutOfMemory);
    uint8_t *bytes = nullptr;
    if (!AllocateBytes(count + 2, bytes))
        return false;
    for (uint32_t i = 0; i < text.length; i++)
    {
        unichar_t unit = text.UnitAt(i);
        bytes[2 * i + (big_endian ? 1 : 0)] = uint8_t(unit);
        bytes[2 * i + (big_endian ? 0 : 1)] = uint8_t(unit >> 8);
    }
    bytes[count] = 0;
    bytes[count + 1] = 0;
    r_bytes = bytes;
    r_count = uint32_t(count);
    return true;
}

bool EncodeUTF32(ZVStringRef string, bool big_endian, uint8_t *&r_bytes, uint32_t &r_count)
{
    codepoint_t *codepoints = nullptr;
    uint32_t count;
    if (!ZVStringConvertToUTF32(string, codepoints, count))
        return false;
    uint64_t byte_count = uint64_t(count) * 4;
    uint8_t *bytes = nullptr;
    if (!AllocateBytes(byte_count, bytes))
    {
        ZVMemoryDeallocate(codepoints);
        return false;
    }
    for (uint32_t i = 0; i < count; i++)
    {
        // The code point array keeps an unpaired surrogate's own value; UTF-32 bytes must not.
        codepoint_t value = IsSurrogate(codepoints[i]) ? kReplacementCharacter : codepoints[i];
        for (uint32_t b = 0; b < 4; b++)
            bytes[4 * i + (big_endian ? 3 - b : b)] = uint8_t(value >> (8 * b));
    }
    ZVMemoryDeallocate(codepoints);
    r_bytes = bytes;
    r_count = uint32_t(byte_count);
    return true;
}

// ---- Decoders ---------------------------------------------------------------------------------

// Appends the code point as one unit or a surrogate pair; answers the units written.
uint32_t PutUTF16(codepoint_t codepoint, unichar_t *out)
{
    if (codepoint < 0x10000)
    {
        out[0] = unichar_t(codepoint);
        return 1;
    }
    out[0] = unichar_t((codepoint >> 10) - 10304);
    out[1] = unichar_t((codepoint & 0x3FF) | 0xDC00);
    return 2;
}

// The well-formed range of the byte after a lead byte, and how many continuation bytes follow
// the lead; false for a byte that cannot start a sequence (a continuation byte, C0, C1, F5-FF).
// The narrowed ranges after E0, ED, F0 and F4 shut out overlong forms, surrogates and values
// beyond U+10FFFF.
bool UTF8Lead(uint8_t lead, uint32_t &r_trail, uint8_t &r_low, uint8_t &r_high)
{
    r_low = 0x80;
    r_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        r_trail = 1;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        r_trail = 2;
        if (lead == 0xE0)
            r_low = 0xA0;
        else if (lead == 0xED)
            r_high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        r_trail = 3;
        if (lead == 0xF0)
            r_low = 0x90;
        else if (lead == 0xF4)
            r_high = 0x8F;
    }
    else
        return false;
    return true;
}

// Decodes into units (room for count units: no byte makes more than one unit, as a four-byte
// sequence makes two); answers the units written. Each maximal ill-formed subsequence becomes
// one U+FFFD and decoding goes on after it.
uint32_t DecodeUTF8(const uint8_t *bytes, uint32_t count, unichar_t *units)
{
    uint32_t written = 0;
    uint32_t i = 0;
    while (i < count)
    {
        uint8_t lead = bytes[i++];
        if (lead < 0x80)
        {
            units[written++] = lead;
            continue;
        }
        uint32_t trail;
        uint8_t low, high;
        if (!UTF8Lead(lead, trail, low, high))
        {
            units[written++] = kReplacementCharacter;
            continue;
        }
        codepoint_t codepoint = lead & (0x3F >> trail);
        uint32_t taken = 0;
        while (taken < trail && i < count && bytes[i] >= low && bytes[i] <= high)
        {
            codepoint = (codepoint << 6) | (bytes[i] & 0x3F);
            i++;
            taken++;
            low = 0x80;
            high = 0xBF;
        }
        if (taken < trail)
            units[written++] = kReplacementCharacter;
        else
            written += PutUTF16(codepoint, units + written);
    }
    return written;
}

bool DecodeNative(const uint8_t *bytes, uint32_t count, ZVStringRef &r_string)
{
    return ZVStringCreateWithNativeChars(bytes, count, r_string);
}

bool DecodeUTF8String(const uint8_t *bytes, uint32_t count, ZVStringRef &r_string)
{
    if (count == 0)
        return ZVStringCreateWithChars(nullptr, 0, r_string);
    // ASCII is native text as it stands (most paths and environment strings).
    if (ZVNativeIsAscii(bytes, count))
        return ZVStringCreateWithNativeChars(bytes, count, r_string);
    unichar_t *units = nullptr;
    if (!ZVMemoryAllocate(size_t(count) * sizeof(unichar_t), units))
        return false;
    uint32_t written = DecodeUTF8(bytes, count, units);
    if (!ZVStringCreateWithCharsAndRelease(units, written, r_string))
    {
        ZVMemoryDeallocate(units);
        return false;
    }
    return true;
}

bool DecodeUTF16String(const uint8_t *bytes, uint32_t count, bool big_endian, ZVStringRef &r_string)
{
    uint32_t unit_count = count / 2;
    if (unit_count == 0)
        return ZVStringCreateWithChars(nullptr, 0, r_string);
    unichar_t *units = nullptr;
    if (!ZVMemoryAllocate(size_t(unit_count) * sizeof(unichar_t), units))
        return false;
    for (uint32_t i = 0; i < unit_count; i++)
    {
        uint8_t first = bytes[2 * i], second = bytes[2 * i + 1];
        units[i] = big_endian ? unichar_t(first << 8 | second) : unichar_t(second << 8 | first);
    }
    if (!ZVStringCreateWithCharsAndRelease(units, unit_count, r_string))
    {
        ZVMemoryDeallocate(units);
        return false;
    }
    return true;
}

bool DecodeUTF32String(const uint8_t *bytes, uint32_t count, bool big_endian, ZVStringRef &r_string)
{
    uint32_t value_count = count / 4;
    if (value_count == 0)
        return ZVStringCreateWithChars(nullptr, 0, r_string);
    unichar_t *units = nullptr;
    if (!ZVMemoryAllocate(size_t(value_count) * 2 * sizeof(unichar_t), units))
        return false;
    uint32_t written = 0;
    for (uint32_t i = 0; i < value_count; i++)
    {
        const uint8_t *v = bytes + 4 * i;
        codepoint_t value = big_endian ? codepoint_t(v[0]) << 24 | codepoint_t(v[1]) << 16 | codepoint_t(v[2]) << 8 | v[3]
                                       : codepoint_t(v[3]) << 24 | codepoint_t(v[2]) << 16 | codepoint_t(v[1]) << 8 | v[0];
        if (value > 0x10FFFF || IsSurrogate(value))
            value = kReplacementCharacter;
        written += PutUTF16(value, units + written);
    }
    if (!ZVStringCreateWithCharsAndRelease(units, written, r_string))
    {
        ZVMemoryDeallocate(units);
        return false;
    }
    return true;
}

} // namespace

bool ZVStringEncode(ZVStringRef string, ZVStringEncoding encoding, bool external, uint8_t *&r_bytes,
                    uint32_t &r_byte_count)
{
    Text text(string);
    switch (encoding)
    {
    case kZVStringEncodingASCII:
        return EncodeNative(text, true, r_bytes, r_byte_count);
    case kZVStringEncodingNative:
        return EncodeNative(text, false, r_bytes, r_byte_count);
    case kZVStringEncodingUTF8:
        return EncodeUTF8(text, r_bytes, r_byte_count);
    case kZVStringEncodingUTF16LE:
    case kZVStringEncodingUTF16:
        return EncodeUTF16(text, false, r_bytes, r_byte_count);
    case kZVStringEncodingUTF16BE:
        return EncodeUTF16(text, true, r_bytes, r_byte_count);
    case kZVStringEncodingUTF32LE:
    case kZVStringEncodingUTF32:
        return EncodeUTF32(string, false, r_bytes, r_byte_count);
    case kZVStringEncodingUTF32BE:
        return EncodeUTF32(string, true, r_bytes, r_byte_count);
    default:
        return false;
    }
}

bool ZVStringEncodeToData(ZVStringRef string, ZVStringEncoding encoding, bool external, ZVDataRef &r_data)
{
    uint8_t *bytes = nullptr;
    uint32_t count;
    if (!ZVStringEncode(string, encoding, external, bytes, count))
        return false;
    if (!ZVDataCreateWithBytesAndRelease(bytes, count, r_data))
    {
        ZVMemoryDeallocate(bytes);
        return false;
    }
    return true;
}

bool ZVStringEncodeToDataAndRelease(ZVStringRef string, ZVStringEncoding encoding, bool external,
                                    ZVDataRef &r_data)
{
    if (!ZVStringEncodeToData(string, encoding, external, r_data))
        return false;
    ZVValueRelease(string);
    return true;
}

bool ZVStringCreateWithBytes(const uint8_t *bytes, uint32_t count, ZVStringEncoding encoding, bool external,
                             ZVStringRef &r_string)
{
    switch (encoding)
    {
    case kZVStringEncodingASCII:
    case kZVStringEncodingNative:
        return DecodeNative(bytes, count, r_string);
    case kZVStringEncodingUTF8:
        return DecodeUTF8String(bytes, count, r_string);
    case kZVStringEncodingUTF16LE:
    case kZVStringEncodingUTF16:
        return DecodeUTF16String(bytes, count, false, r_string);
    case kZVStringEncodingUTF16BE:
        return DecodeUTF16String(bytes, count, true, r_string);
    case kZVStringEncodingUTF32LE:
    case kZVStringEncodingUTF32:
        return DecodeUTF32String(bytes, count, false, r_string);
    case kZVStringEncodingUTF32BE:
        return DecodeUTF32String(bytes, count, true, r_string);
    default:
        return false;
    }
}

bool ZVStringCreateWithBytesAndRelease(uint8_t *bytes, uint32_t count, ZVStringEncoding encoding,
                                       bool external, ZVStringRef &r_string)
{
    if (!IsKnownEncoding(encoding))
        return false;
    if (encoding == kZVStringEncodingASCII || encoding == kZVStringEncodingNative)
        return ZVStringCreateWithNativeCharsAndRelease(bytes, count, r_string);
    if (!ZVStringCreateWithBytes(bytes, count, encoding, external, r_string))
        return false;
    ZVMemoryDeallocate(bytes);
    return true;
}

bool ZVStringDecodeData(ZVDataRef data, ZVStringEncoding encoding, bool external, ZVStringRef &r_string)
{
    return ZVStringCreateWithBytes(ZVDataGetBytePointer(data), ZVDataGetByteCount(data), encoding, external,
                                   r_string);
}

bool ZVStringDecodeDataAndRelease(ZVDataRef data, ZVStringEncoding encoding, bool external,
                                  ZVStringRef &r_string)
{
    if (!ZVStringDecodeData(data, encoding, external, r_string))
        return false;
    ZVValueRelease(data);
    return true;
}

bool ZVStringConvertToUTF32(ZVStringRef string, codepoint_t *&r_codepoints, uint32_t &r_count)
{
    Text text(string);
    codepoint_t *codepoints = nullptr;
    if (!ZVMemoryAllocate(size_t(text.length) * sizeof(codepoint_t), codepoints))
        return false;
    uint32_t count = 0;
    for (uint32_t i = 0; i < text.length;)
    {
        unichar_t unit = text.UnitAt(i);
        if (!text.native && IsHighSurrogate(unit) && i + 1 < text.length && !IsLowSurrogate(text.units[i + 1]))
        {
            ZVMemoryDeallocate(codepoints);
            return false;
        }
        uint32_t units;
        codepoints[count++] = CodepointAt(text, i, units);
        i += units;
    }
    r_codepoints = codepoints;
    r_count = count;
    return true;
}
