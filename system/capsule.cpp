// The capsule reader: inflates a deployment capsule as it arrives and hands each section to a
// callback with the MD5 digest of everything before it.
//
// Input waits in a queue of chunks (memory or file ranges). The inflater is fed from a 4096-byte
// input buffer and never sees the last 4 bytes of it, so the zero bytes after the deflate
// stream stay out of it. Inflated bytes land in the output buffer (the header, and in
// buffered mode the whole section) or, in streaming mode, straight in the caller's buffer;
// every inflated byte is hashed in order. Positions and lengths of sections are reckoned in
// 64 bits, so a length near 4 GB cannot wrap its padding to nothing.
#include "system/capsule.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <zlib.h>

#include "system/digest.h"
#include "system/mode_hooks.h"
#include "platform/file.h"

namespace
{

constexpr uint32_t kBufferStep = 4096;

// A piece of input: memory (borrowed or owned) or a range of an owned file stream.
struct CapsuleChunk
{
    CapsuleChunk *next;
    uint64_t remaining;
    const uint8_t *data;
    ZVStreamHandle *stream;
    bool borrowed;
    uint64_t offset;
};

uint64_t RoundUp4(uint64_t value) { return (value + 3) & ~uint64_t(3); }

uint32_t ReadBigEndian32(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

} // namespace

struct ZVCapsule
{
    CapsuleChunk *queue_head;
    CapsuleChunk *queue_tail;
    bool final_input;
    uint64_t queued;
    bool waiting;
    bool inflater_ended;

    uint8_t *input;
    uint32_t input_fill;
    uint32_t input_capacity;

    uint8_t *output;
    uint32_t output_fill;
    uint32_t output_capacity;
    // Streaming mode: where the unread bytes of the section start in the output buffer.
    uint32_t output_start;

    z_stream inflater;
    bool inflater_ready;
    ZVMD5Context md5;
    uint8_t digest[16];

    // The section stream of streaming mode.
    bool has_pending;
    bool has_last;
    uint8_t last_byte;
    uint64_t section_length;
    uint64_t section_position;

    ZVCapsuleSectionCallback callback;
    void *context;
};

bool ZVCapsuleDecodeHeader(const uint8_t *bytes, uint32_t available, uint32_t &r_type, uint32_t &r_length,
                           uint32_t &r_header_size)
{
    if (available < 4)
    {
        r_header_size = 4;
        return false;
    }
    uint32_t first = ReadBigEndian32(bytes);
    uint32_t type = (first >> 24) & 0x7F;
    uint32_t length = first & 0xFFFFFF;
    if ((first & kZVCapsuleHeaderExtendedBit) == 0)
    {
        r_type = type;
        r_length = length;
        r_header_size = 4;
        return true;
    }
    r_header_size = 8;
    if (available < 8)
        return false;
    uint32_t second = ReadBigEndian32(bytes + 4);
    r_type = type | (second >> 8) << 7;
    r_length = length | (second & 0xFF) << 24;
    return true;
}

// ---- the input queue ----

static void CapsuleChunkFree(CapsuleChunk *chunk)
{
    if (!chunk->borrowed)
    {
        free(const_cast<uint8_t *>(chunk->data));
        ZVStreamRelease(chunk->stream);
    }
    free(chunk);
}

static bool CapsuleQueue(ZVCapsule *capsule, const uint8_t *data, ZVStreamHandle *stream, bool borrowed,
                         uint64_t offset, uint64_t length)
{
    CapsuleChunk *chunk = static_cast<CapsuleChunk *>(calloc(1, sizeof(CapsuleChunk)));
    if (chunk == nullptr)
        return false;
    chunk->remaining = length;
    chunk->data = data;
    chunk->stream = stream;
    chunk->borrowed = borrowed;
    chunk->offset = offset;
    if (capsule->queue_tail != nullptr)
        capsule->queue_tail->next = chunk;
    else
        capsule->queue_head = chunk;
    capsule->queue_tail = chunk;
    capsule->queued += length;
    return true;
}

// Takes up to count bytes from the queue; when fewer are queued, only a whole number of 4-byte
// units of them. False when a file cannot be read.
static bool CapsuleReadInput(ZVCapsule *capsule, uint8_t *buffer, uint32_t count, uint32_t &r_count)
{
    uint64_t take = count;
    if (capsule->queued < take)
        take = capsule->queued & ~uint64_t(3);
    uint32_t copied = 0;
    while (copied < take)
    {
        CapsuleChunk *chunk = capsule->queue_head;
        uint64_t want = take - copied;
        if (want > chunk->remaining)
            want = chunk->remaining;
        if (chunk->data != nullptr)
            memcpy(buffer + copied, chunk->data + chunk->offset, size_t(want));
        else if (chunk->offset > uint64_t(INT64_MAX) ||
                 ZVStreamSeek(chunk->stream, int64_t(chunk->offset)) != kZVStreamStatusNormal ||
                 ZVStreamReadExact(buffer + copied, uint32_t(want), chunk->stream) != kZVStreamStatusNormal)
        {
            r_count = copied;
            return false;
        }
        chunk->offset += want;
        chunk->remaining -= want;
        capsule->queued -= want;
        copied += uint32_t(want);
        if (chunk->remaining == 0)
        {
            capsule->queue_head = chunk->next;
            if (capsule->queue_head == nullptr)
                capsule->queue_tail = nullptr;
            CapsuleChunkFree(chunk);
        }
    }
    r_count = copied;
    return true;
}

// ---- inflating ----

// Inflates up to count bytes into the destination and hashes them. Fewer come out when the
// input runs short or the deflate stream ends; false only when the data is corrupt or a file
// cannot be read.
static bool CapsuleInflate(ZVCapsule *capsule, uint8_t *destination, uint32_t count, uint32_t &r_produced)
{
    r_produced = 0;
    if (count == 0)
        return true;
    z_stream &z = capsule->inflater;
    z.next_out = destination;
    z.avail_out = count;
    for (;;)
    {
        uInt in_before = z.avail_in;
        uInt out_before = z.avail_out;
        int status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR || status == Z_NEED_DICT)
            return false;
        if (status == Z_STREAM_END)
            capsule->inflater_ended = true;
        if (z.avail_out == 0 || capsule->inflater_ended || capsule->queued < 4)
            break;

        uint32_t read_point = uint32_t(z.next_in - capsule->input);
        if (z.avail_in < 16)
        {
            // Keep the buffer in 4-byte units so the tail the inflater must not see stays whole.
            uint32_t drop = read_point & ~uint32_t(3);
            memmove(capsule->input, capsule->input + drop, capsule->input_fill - drop);
            capsule->input_fill -= drop;
            read_point -= drop;
        }
        uint32_t ask = capsule->input_capacity - capsule->input_fill;
        if (ask > kBufferStep)
            ask = kBufferStep;
        uint32_t got = 0;
        if (!CapsuleReadInput(capsule, capsule->input + capsule->input_fill, ask, got))
            return false;
        capsule->input_fill += got;
        if (capsule->final_input && got < ask)
            capsule->inflater_ended = true;
        uint32_t after = capsule->input_fill - read_point;
        z.next_in = capsule->input + read_point;
        z.avail_in = after > 4 ? after - 4 : 0;
        // Nothing moved and nothing new to give: more rounds cannot help.
        if (got == 0 && z.avail_in == in_before && z.avail_out == out_before)
            break;
    }
    r_produced = count - z.avail_out;
    for (uint32_t hashed = 0; hashed < r_produced;)
    {
        uint32_t piece = r_produced - hashed < 0x40000000u ? r_produced - hashed : 0x40000000u;
        ZVMD5Update(&capsule->md5, destination + hashed, int32_t(piece));
        hashed += piece;
    }
    return true;
}

// Makes the output buffer hold at least count bytes; r_ready is false when the input ran out
// first.
static bool CapsuleEnsureOutput(ZVCapsule *capsule, uint64_t count, bool &r_ready)
{
    r_ready = false;
    if (capsule->output_fill >= count)
    {
        r_ready = true;
        return true;
    }
    if (count > UINT32_MAX - kBufferStep)
        return false;
    if (capsule->output_capacity < count)
    {
        uint64_t capacity = (count + kBufferStep - 1) / kBufferStep * kBufferStep;
        uint8_t *grown = static_cast<uint8_t *>(realloc(capsule->output, size_t(capacity)));
        if (grown == nullptr)
            return false;
        capsule->output = grown;
        capsule->output_capacity = uint32_t(capacity);
    }
    uint32_t missing = uint32_t(count) - capsule->output_fill;
    uint32_t produced;
    if (!CapsuleInflate(capsule, capsule->output + capsule->output_fill, missing, produced))
        return false;
    capsule->output_fill += produced;
    r_ready = produced == missing;
    return true;
}

// ---- the section stream of streaming mode ----

// Moves the section position forward to target (which may lie in the padding after the
// section), inflating and hashing what is skipped.
static bool CapsuleSkipTo(ZVCapsule *capsule, uint64_t target)
{
    if (target < capsule->section_position)
        return false;
    uint64_t remaining = target - capsule->section_position;
    if (remaining == 0)
        return true;
    if (capsule->has_pending)
    {
        capsule->has_pending = false;
        capsule->section_position += 1;
        remaining -= 1;
    }
    uint32_t buffered = capsule->output_fill - capsule->output_start;
    uint32_t take = remaining < buffered ? uint32_t(remaining) : buffered;
    capsule->output_start += take;
    capsule->section_position += take;
    remaining -= take;
    uint8_t scratch[kBufferStep];
    while (remaining > 0)
    {
        uint32_t step = remaining < kBufferStep ? uint32_t(remaining) : kBufferStep;
        uint32_t produced;
        if (!CapsuleInflate(capsule, scratch, step, produced) || produced != step)
            return false;
        capsule->section_position += step;
        remaining -= step;
    }
    capsule->has_last = false;
    return true;
}

static int32_t CapsuleStreamRead(void *context, void *buffer, uint32_t count, uint32_t &r_read)
{
    ZVCapsule *capsule = static_cast<ZVCapsule *>(context);
    uint8_t *bytes = static_cast<uint8_t *>(buffer);
    r_read = 0;
    if (count == 0)
        return kZVStreamStatusNormal;
    uint64_t left = capsule->section_length - capsule->section_position;
    uint32_t want = count < left ? count : uint32_t(left);
    uint32_t delivered = 0;
    if (want > 0 && capsule->has_pending)
    {
        bytes[0] = capsule->last_byte;
        capsule->has_pending = false;
        delivered = 1;
    }
    uint32_t buffered = capsule->output_fill - capsule->output_start;
    uint32_t take = want - delivered < buffered ? want - delivered : buffered;
    memcpy(bytes + delivered, capsule->output + capsule->output_start, take);
    capsule->output_start += take;
    delivered += take;
    bool inflated = true;
    if (delivered < want)
    {
        uint32_t produced = 0;
        inflated = CapsuleInflate(capsule, bytes + delivered, want - delivered, produced);
        delivered += produced;
    }
    if (delivered > 0)
    {
        capsule->last_byte = bytes[delivered - 1];
        capsule->has_last = true;
    }
    capsule->section_position += delivered;
    r_read = delivered;
    return inflated ? kZVStreamStatusNormal : kZVStreamStatusError;
}

static int64_t CapsuleStreamTell(void *context)
{
    return int64_t(static_cast<ZVCapsule *>(context)->section_position);
}

static int32_t CapsuleStreamSeekSet(void *context, uint32_t offset_low, uint32_t offset_high)
{
    ZVCapsule *capsule = static_cast<ZVCapsule *>(context);
    uint64_t target = offset_low;
    if (offset_high != 0 || target < capsule->section_position || target > capsule->section_length)
        return kZVStreamStatusError;
    if (target == capsule->section_position)
        return kZVStreamStatusNormal;
    return CapsuleSkipTo(capsule, target) ? kZVStreamStatusNormal : kZVStreamStatusError;
}

// Only one step back is possible: the last byte delivered becomes pending again.
static int32_t CapsuleStreamSeekCur(void *context, uint32_t offset_low, uint32_t offset_high)
{
    ZVCapsule *capsule = static_cast<ZVCapsule *>(context);
    if (offset_low != 0xFFFFFFFFu || offset_high != 0xFFFFFFFFu || capsule->has_pending || !capsule->has_last ||
        capsule->section_position == 0)
        return kZVStreamStatusError;
    capsule->section_position -= 1;
    capsule->has_pending = true;
    capsule->has_last = false;
    return kZVStreamStatusNormal;
}

static const ZVStreamCallbacks kCapsuleStreamCallbacks = {
    CapsuleStreamRead,
    CapsuleStreamTell,
    CapsuleStreamSeekSet,
    CapsuleStreamSeekCur,
};

// ---- the reader ----

bool ZVCapsuleCreate(ZVCapsuleSectionCallback callback, void *context, ZVCapsule *&r_capsule)
{
    ZVCapsule *capsule = static_cast<ZVCapsule *>(calloc(1, sizeof(ZVCapsule)));
    if (capsule == nullptr)
        return false;
    capsule->callback = callback;
    capsule->context = context;
    capsule->input = static_cast<uint8_t *>(malloc(kBufferStep));
    capsule->output = static_cast<uint8_t *>(malloc(kBufferStep));
    capsule->input_capacity = kBufferStep;
    capsule->output_capacity = kBufferStep;
    if (capsule->input == nullptr || capsule->output == nullptr)
    {
        ZVCapsuleDestroy(capsule);
        return false;
    }
    capsule->inflater.next_in = capsule->input;
    capsule->inflater.avail_in = 0;
    if (inflateInit2(&capsule->inflater, -15) != Z_OK)
    {
        ZVCapsuleDestroy(capsule);
        return false;
    }
    capsule->inflater_ready = true;
    ZVMD5Init(&capsule->md5);
    r_capsule = capsule;
    return true;
}

bool ZVCapsuleFillFromMemory(ZVCapsule *capsule, const void *data, uint32_t length, bool final)
{
    if (capsule == nullptr || (data == nullptr && length > 0))
        return false;
    if (length > 0 && !CapsuleQueue(capsule, static_cast<const uint8_t *>(data), nullptr, true, 0, length))
        return false;
    capsule->final_input = final;
    return true;
}

bool ZVCapsuleFillFromMemoryCopy(ZVCapsule *capsule, const void *data, uint32_t length, bool final)
{
    if (capsule == nullptr || (data == nullptr && length > 0))
        return false;
    if (length > 0)
    {
        uint8_t *copy = static_cast<uint8_t *>(malloc(length));
        if (copy == nullptr)
            return false;
        memcpy(copy, data, length);
        if (!CapsuleQueue(capsule, copy, nullptr, false, 0, length))
        {
            free(copy);
            return false;
        }
    }
    capsule->final_input = final;
    return true;
}

bool ZVCapsuleFillFromFile(ZVCapsule *capsule, const char *path, uint64_t offset, bool final)
{
    if (capsule == nullptr || path == nullptr)
        return false;
    ZVPlatformHandle handle;
    if (!ZVPlatformFileOpen(path, kZVPlatformFileRead | kZVPlatformFileShareAll,
                            ZVPlatformFileCreation::kOpenExisting, handle))
        return false;
    ZVStreamHandle *stream = ZVSystemStreamCreate(handle, false);
    if (stream == nullptr)
        return false;
    int64_t length = ZVStreamGetLength(stream);
    if (length <= 0 || uint64_t(length) <= offset)
    {
        ZVStreamRelease(stream);
        if (final)
            capsule->final_input = true;
        return true;
    }
    if (!CapsuleQueue(capsule, nullptr, stream, false, offset, uint64_t(length) - offset))
    {
        ZVStreamRelease(stream);
        return false;
    }
    capsule->final_input = final;
    return true;
}

bool ZVCapsuleIsWaiting(ZVCapsule *capsule) { return capsule != nullptr && capsule->waiting; }

bool ZVCapsuleProcess(ZVCapsule *capsule)
{
    if (capsule == nullptr)
        return false;
    if (!capsule->final_input && capsule->waiting)
        return true;
    bool result = true;
    for (;;)
    {
        bool ready;
        if (!CapsuleEnsureOutput(capsule, 4, ready))
        {
            result = false;
            break;
        }
        if (!ready)
            break;
        uint32_t type, length, header_size;
        if (!ZVCapsuleDecodeHeader(capsule->output, capsule->output_fill, type, length, header_size))
        {
            if (!CapsuleEnsureOutput(capsule, header_size, ready))
            {
                result = false;
                break;
            }
            if (!ready)
                break;
            if (!ZVCapsuleDecodeHeader(capsule->output, capsule->output_fill, type, length, header_size))
            {
                result = false;
                break;
            }
        }

        bool streaming = capsule->final_input;
        ZVStreamHandle *stream;
        if (!streaming)
        {
            // Large sections wait for the final input, with their header left in the buffer.
            if (length > kZVCapsuleMaximumBufferedSection)
            {
                capsule->waiting = true;
                break;
            }
            if (!CapsuleEnsureOutput(capsule, header_size + RoundUp4(length), ready))
            {
                result = false;
                break;
            }
            if (!ready)
                break;
            stream = ZVMemoryStreamCreate(capsule->output + header_size, length);
        }
        else
        {
            // Bytes of the section inflated while buffering stay at the front.
            capsule->output_fill -= header_size;
            memmove(capsule->output, capsule->output + header_size, capsule->output_fill);
            capsule->output_start = 0;
            capsule->section_length = length;
            capsule->section_position = 0;
            capsule->has_pending = false;
            capsule->has_last = false;
            stream = ZVCallbackStreamCreate(&kCapsuleStreamCallbacks, capsule);
        }
        if (stream == nullptr)
        {
            result = false;
            break;
        }

        ZVModeCapsuleCheck();
        bool done = capsule->callback(capsule->context, capsule->digest, type, length, stream);
        // The padding lies past the end the section stream allows, so it is skipped here.
        if (done && streaming)
            done = CapsuleSkipTo(capsule, RoundUp4(length));
        ZVStreamRelease(stream);
        if (!done)
        {
            result = false;
            break;
        }
        ZVMD5Snapshot(&capsule->md5, capsule->digest);
        capsule->output_fill = 0;
        capsule->output_start = 0;
    }
    if (capsule->final_input && (capsule->output_fill > 0 || capsule->queued > 0))
        result = false;
    return result;
}

void ZVCapsuleDestroy(ZVCapsule *capsule)
{
    if (capsule == nullptr)
        return;
    CapsuleChunk *chunk = capsule->queue_head;
    while (chunk != nullptr)
    {
        CapsuleChunk *next = chunk->next;
        CapsuleChunkFree(chunk);
        chunk = next;
    }
    if (capsule->inflater_ready)
        inflateEnd(&capsule->inflater);
    free(capsule->input);
    free(capsule->output);
    free(capsule);
}
