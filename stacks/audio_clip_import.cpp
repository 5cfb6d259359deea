// Importing a sound file into an audio clip: the whole stream becomes the clip's bytes, and the
// first bytes say how to read them (Sun audio, AIFF, WAVE, or raw bytes at 11000 samples per
// second). Every offset and chunk size is checked against the bytes read before it is used, so
// a truncated or damaged file fails the import instead of reading past its end. Sample rates are
// kept in 16 bits, so a file faster than 65535 samples per second is refused rather than played
// at the wrong speed; so is a WAVE whose samples are not PCM.
#include <cstring>

#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/url.h"
#include "script/utilities.h"
#include "stacks/audio_clip.h"
#include "stacks/stack_internal.h"
#include "system/stream.h"

namespace
{
constexpr uint16_t kRawRate = 11000;
constexpr uint16_t kDefaultRate = 8000;
constexpr uint32_t kLargestRate = 65535;
constexpr uint16_t kWaveFormatPCM = 1;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

uint32_t BigUInt32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t BigUInt16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t LittleUInt32(const uint8_t *p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint16_t LittleUInt16(const uint8_t *p) { return uint16_t(p[1] << 8 | p[0]); }

// The layout found in a file's header and where its samples lie within the file's bytes.
struct Layout
{
    uint16_t format = kZVAudioFormatSignedLinear;
    uint16_t channels = 1;
    uint16_t width = 1;
    uint32_t rate = kRawRate;
    uint32_t start = 0;
    uint32_t count = 0;
};

bool ReadSun(const uint8_t *bytes, uint32_t length, Layout &r_layout)
{
    if (length < 24)
        return false;
    uint32_t offset = BigUInt32(bytes + 4);
    if (offset < 24 || offset > length)
        return false;
    uint32_t encoding = BigUInt32(bytes + 12);
    uint32_t channels = BigUInt32(bytes + 20);
    if (channels > UINT16_MAX)
        return false;
    r_layout.rate = BigUInt32(bytes + 16);
    r_layout.channels = uint16_t(channels);
    switch (encoding)
    {
    case 0:
    case 1: r_layout.format = kZVAudioFormatMuLaw; break;
    case 3: r_layout.width = 2; break;
    case 4: r_layout.width = 3; break;
    case 5: r_layout.width = 4; break;
    default: break;
    }
    r_layout.start = offset;
    r_layout.count = length - offset;
    return true;
}

// Walks the chunks from byte 12; each {id, size} header and its body must lie within the file.
// Answers the chunk's offset and size; false when the id is not found before the end.
bool FindChunk(const uint8_t *bytes, uint32_t length, bool big_endian, const char *id, uint32_t from,
               uint32_t &r_offset, uint32_t &r_size)
{
    uint64_t at = from;
    while (at + 8 <= length)
    {
        uint32_t size = big_endian ? BigUInt32(bytes + at + 4) : LittleUInt32(bytes + at + 4);
        if (size > length - at - 8)
            return false;
        if (memcmp(bytes + at, id, 4) == 0)
        {
            r_offset = uint32_t(at);
            r_size = size;
            return true;
        }
        at += 8 + uint64_t(size) + (size & 1);
    }
    return false;
}

bool ReadAiff(const uint8_t *bytes, uint32_t length, Layout &r_layout)
{
    r_layout.rate = kDefaultRate;
    uint32_t at, size;
    if (FindChunk(bytes, length, true, "COMM", 12, at, size))
    {
        if (size < 18)
            return false;
        r_layout.channels = BigUInt16(bytes + at + 8);
        r_layout.width = uint16_t(BigUInt16(bytes + at + 14) / 8);
        double rate = ZVExtendedToDouble(bytes + at + 16);
        if (!(rate >= 0 && rate <= double(UINT32_MAX)))
            return false;
        r_layout.rate = uint32_t(rate + 0.5);
    }
    if (!FindChunk(bytes, length, true, "SSND", 12, at, size) || size < 8)
        return false;
    r_layout.start = at + 16;
    r_layout.count = size - 8;
    return true;
}

bool ReadWave(const uint8_t *bytes, uint32_t length, Layout &r_layout)
{
    uint32_t at, size;
    if (!FindChunk(bytes, length, false, "fmt ", 12, at, size) || size < 16)
        return false;
    uint16_t tag = LittleUInt16(bytes + at + 8);
    // An extensible header names its sample kind in the first two bytes of its subformat.
    if (tag == kWaveFormatExtensible && size >= 40)
        tag = LittleUInt16(bytes + at + 8 + 24);
    if (tag != kWaveFormatPCM)
        return false;
    r_layout.format = kZVAudioFormatNative;
    r_layout.channels = LittleUInt16(bytes + at + 10);
    r_layout.rate = LittleUInt32(bytes + at + 12);
    r_layout.width = uint16_t(LittleUInt16(bytes + at + 22) / 8);
    uint32_t data_at, data_size;
    if (!FindChunk(bytes, length, false, "data", 12, data_at, data_size))
        return false;
    r_layout.start = data_at + 8;
    r_layout.count = data_size;
    return true;
}
} // namespace

bool ZVClipSetNameFromPath(ZVObject *clip, ZVStringRef path)
{
    uint32_t slash = 0;
    ZVStringRef leaf = nullptr;
    bool made = ZVStringLastIndexOfChar(path, '/', UINT32_MAX, kZVStringOptionCompareExact, slash)
                    ? ZVStringCopySubstring(path, slash + 1, ZVStringGetLength(path) - slash - 1, leaf)
                    : (leaf = ZVValueRetain(path)) != nullptr;
    ZVNameRef name = nullptr;
    if (!made || !ZVNameCreateAndRelease(leaf, name))
        return false;
    bool set = ZVObjectSetName(clip, name);
    ZVValueRelease(name);
    return set;
}

bool ZVAudioClipInterpret(ZVAudioClip *clip, uint8_t *bytes, uint32_t length)
{
    Layout layout;
    layout.count = length;
    bool read = true;
    if (length >= 4 && memcmp(bytes, ".snd", 4) == 0)
        read = ReadSun(bytes, length, layout);
    else if ((length >= 4 && memcmp(bytes, "FORM", 4) == 0) || (length >= 12 && memcmp(bytes + 8, "AIFF", 4) == 0))
        read = ReadAiff(bytes, length, layout);
    else if (length >= 12 && memcmp(bytes, "RIFF", 4) == 0 && memcmp(bytes + 8, "WAVE", 4) == 0)
        read = ReadWave(bytes, length, layout);
    if (!read || layout.rate > kLargestRate)
    {
        ZVMemoryDeallocate(bytes);
        return false;
    }
    if (layout.start != 0)
        memmove(bytes, bytes + layout.start, layout.count);
    ZVMemoryDeallocate(clip->samples);
    clip->samples = bytes;
    clip->size = layout.count;
    clip->format = layout.format;
    clip->nchannels = layout.channels;
    clip->swidth = layout.width;
    clip->rate = uint16_t(layout.rate);
    return true;
}

bool ZVAudioClipImport(ZVAudioClip *clip, ZVStringRef path, ZVStreamHandle *stream)
{
    if (!ZVClipSetNameFromPath(clip, path))
        return false;
    int64_t length = ZVStreamGetLength(stream);
    if (length < 0 || length > int64_t(UINT32_MAX))
        return false;
    void *bytes = nullptr;
    if (length > 0 && !ZVMemoryAllocate(uint32_t(length), bytes))
        return false;
    if (length > 0 && ZVStreamReadExact(bytes, uint32_t(length), stream) != kZVStreamStatusNormal)
    {
        ZVMemoryDeallocate(bytes);
        return false;
    }
    return ZVAudioClipInterpret(clip, static_cast<uint8_t *>(bytes), uint32_t(length));
}

bool ZVAudioClipLoadURL(ZVExecContext &ctxt, ZVStringRef url, ZVDataRef &r_data)
{
    r_data = nullptr;
    ZVValueRef loaded = nullptr;
    ZVUrlLoad(ctxt, url, loaded);
    bool made = loaded != nullptr && ZVExecContextConvertToData(ctxt, loaded, r_data);
    ZVValueRelease(loaded);
    if (made && ZVDataGetByteCount(r_data) > 0)
        return true;
    if (made)
        ZVValueRelease(r_data);
    r_data = nullptr;
    return false;
}
