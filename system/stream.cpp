// The four kinds of stream (memory, callback, system handle, mapped file), the status wrappers
// and byte-order-mark detection. Positions are 64-bit throughout; memory streams that own
// their buffer stay below 4 GB because they hand their length over as 32 bits.
#include "system/stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/mapped_file.h"
#include "platform/process.h"

// ---- memory streams ----

namespace
{

// A block of memory, borrowed (read-only) or owned (grows on demand in 4 KB steps). The
// mapped-file stream reuses it over a read-only view of any size.
class ZVMemoryStreamHandle : public ZVStreamHandle
{
public:
    // The bytes are not copied, so a borrowed block must outlive the stream. An owned stream must
    // start from null or from a block that realloc and free accept.
    ZVMemoryStreamHandle(const uint8_t *bytes, uint64_t length, bool owned);

    void Close() override;
    bool IsEOF() override;
    bool Read(void *buffer, uint32_t count, uint32_t &r_read) override;
    bool Write(const void *buffer, uint32_t count) override;
    bool Seek(int64_t offset, int32_t origin) override;
    bool Truncate() override;
    bool Sync() override;
    bool Flush() override;
    bool PutBack(char byte) override;
    int64_t Tell() override;
    void *GetNativeHandle() override;
    int64_t GetLength() override;
    bool TakeBuffer(void *&r_buffer, uint32_t &r_length) override;

protected:
    uint8_t *m_buffer;
    // Kept at or below m_length: Seek refuses a target beyond it, Write raises the length along
    // with it and Truncate cuts the length down to it. Read relies on this when it subtracts the
    // two without a check.
    uint64_t m_position;
    uint64_t m_length;
    // Bytes allocated for an owned buffer. It stays 0 for a borrowed one, whose size is given by
    // m_length alone.
    uint32_t m_capacity;
    bool m_owned;
    // Set by a Read that asked for more than was left, not by reaching the last byte. Reading
    // exactly the remaining bytes leaves it false, and the next non-empty read sets it.
    bool m_at_end;
};

} // namespace

// The const is cast away because one pointer serves both kinds of stream. Write, the one method
// that stores through it, refuses a stream that does not own its buffer, so borrowed bytes are
// never modified.
ZVMemoryStreamHandle::ZVMemoryStreamHandle(const uint8_t *bytes, uint64_t length, bool owned)
    : m_buffer(const_cast<uint8_t *>(bytes)), m_position(0), m_length(length), m_capacity(0),
      m_owned(owned), m_at_end(false)
{
}

// Destroys the object itself, so the stream must have come from new and the pointer is dead
// afterwards. After TakeBuffer the buffer is null and free does nothing.
void ZVMemoryStreamHandle::Close()
{
    if (m_owned)
        free(m_buffer);
    delete this;
}

bool ZVMemoryStreamHandle::IsEOF() { return m_at_end; }

// A short read still succeeds: with 10 bytes left and a count of 16, it copies 10, sets the end
// flag and returns true. The caller has to look at r_read.
bool ZVMemoryStreamHandle::Read(void *buffer, uint32_t count, uint32_t &r_read)
{
    uint64_t available = m_length - m_position;
    uint32_t copied = count;
    if (count > available)
    {
        copied = uint32_t(available);
        m_at_end = true;
    }
    else
        m_at_end = false;
    // The buffer of an empty stream may be null, and memcpy must not be given a null pointer even
    // for zero bytes.
    if (copied > 0)
        memcpy(buffer, m_buffer + m_position, copied);
    m_position += copied;
    r_read = copied;
    return true;
}

bool ZVMemoryStreamHandle::Write(const void *buffer, uint32_t count)
{
    if (!m_owned)
        return false;
    // Sizes are reckoned in 64 bits so that a write near 4 GB is refused instead of wrapping
    // to a small buffer; an owned buffer never grows past 32 bits of length.
    uint64_t end = m_position + count;
    if (end > m_capacity)
    {
        // Rounds up to a 4096 boundary strictly above the end: 4095 gives 4096, while 4096 gives
        // 8192. The largest capacity that passes the check below is 0xFFFFF000, so an end of
        // 0xFFFFF000 or more is refused.
        uint64_t capacity = (end + 4096) & ~uint64_t(4095);
        if (capacity > UINT32_MAX)
            return false;
        // The result goes into a separate variable because a failed realloc leaves the old block
        // allocated. The stream then keeps its contents, position and length, and only this write
        // fails.
        void *grown = realloc(m_buffer, size_t(capacity));
        if (grown == nullptr)
            return false;
        m_buffer = static_cast<uint8_t *>(grown);
        m_capacity = uint32_t(capacity);
    }
    if (count > 0)
        memcpy(m_buffer + m_position, buffer, count);
    m_position = end;
    // Overwriting in the middle keeps the length. Writing 10 bytes at position 5 of a 20-byte
    // stream leaves it 20 long, while at position 15 it becomes 25.
    if (m_position > m_length)
        m_length = m_position;
    m_at_end = false;
    return true;
}

bool ZVMemoryStreamHandle::Seek(int64_t offset, int32_t origin)
{
    // The sign of origin picks the base: positive is the start, zero the current position,
    // negative the end. With a length of 100, an offset of -10 from the end gives 90.
    int64_t base = origin > 0 ? 0 : origin == 0 ? int64_t(m_position) : int64_t(m_length);
    int64_t target;
    // The sum is checked for overflow before it is used. The target may equal the length, which is
    // where appending starts, but not pass it, so a write never leaves a gap of unset bytes. A
    // refused seek changes nothing.
    if (__builtin_add_overflow(base, offset, &target) || target < 0 || uint64_t(target) > m_length)
        return false;
    m_position = uint64_t(target);
    m_at_end = false;
    return true;
}

bool ZVMemoryStreamHandle::Truncate()
{
    if (!m_owned)
        return false;
    // The buffer keeps its capacity, so later writes reuse the space without another allocation.
    m_length = m_position;
    return true;
}

bool ZVMemoryStreamHandle::Sync() { return true; }

bool ZVMemoryStreamHandle::Flush() { return true; }

// The byte passed is not stored: the stream steps back and reads its own byte again.
bool ZVMemoryStreamHandle::PutBack(char byte)
{
    if (m_position == 0)
        return false;
    m_position -= 1;
    return true;
}

int64_t ZVMemoryStreamHandle::Tell() { return int64_t(m_position); }

// For an owned stream this address holds only until the next Write that grows the buffer or until
// TakeBuffer, since realloc may move the block.
void *ZVMemoryStreamHandle::GetNativeHandle() { return m_buffer; }

int64_t ZVMemoryStreamHandle::GetLength() { return int64_t(m_length); }

// Moves the buffer to the caller, who then has to free it with free. The stream is left empty but
// usable. When the shrinking realloc fails, the stream still owns its buffer and Close releases
// it.
bool ZVMemoryStreamHandle::TakeBuffer(void *&r_buffer, uint32_t &r_length)
{
    if (!m_owned)
        return false;
    // Never hand over a null pointer for an empty stream: realloc of 0 bytes may free.
    size_t size = m_length > 0 ? size_t(m_length) : 1;
    void *shrunk = realloc(m_buffer, size);
    if (shrunk == nullptr)
        return false;
    r_buffer = shrunk;
    // The cast loses nothing: an owned buffer's length cannot exceed its capacity, which Write
    // holds to 32 bits.
    r_length = uint32_t(m_length);
    m_buffer = nullptr;
    m_position = 0;
    m_length = 0;
    m_capacity = 0;
    m_at_end = false;
    return true;
}

ZVStreamHandle *ZVMemoryStreamCreate(const void *bytes, uint32_t length)
{
    return new (std::nothrow) ZVMemoryStreamHandle(static_cast<const uint8_t *>(bytes), length, false);
}

ZVStreamHandle *ZVMemoryStreamCreateEmpty()
{
    // No buffer is allocated yet. The first non-empty Write does it, as realloc of a null pointer
    // acts like malloc.
    return new (std::nothrow) ZVMemoryStreamHandle(nullptr, 0, true);
}

// ---- callback streams ----

namespace
{

// Adapts a table of C-style callbacks to the stream interface, for reading only. The table is held
// by pointer, so it must outlive the stream. A missing callback makes Read or Seek fail and Tell
// return 0.
class ZVCallbackStreamHandle : public ZVStreamHandle
{
public:
    ZVCallbackStreamHandle(const ZVStreamCallbacks *callbacks, void *context)
        : m_context(context), m_callbacks(callbacks), m_at_end(false)
    {
    }

    // Deletes the adapter alone; the context and the callback table stay with whoever supplied
    // them.
    void Close() override { delete this; }
    bool IsEOF() override { return m_at_end; }

    bool Read(void *buffer, uint32_t count, uint32_t &r_read) override
    {
        r_read = 0;
        if (m_callbacks == nullptr || m_callbacks->read == nullptr)
            return false;
        int32_t result = m_callbacks->read(m_context, buffer, count, r_read);
        // Both an end and an error make Read return false; the end flag tells them apart. Any
        // other non-zero status counts as an error and clears the flag.
        if (result == kZVStreamStatusEOF)
        {
            m_at_end = true;
            return false;
        }
        m_at_end = false;
        return result == 0;
    }

    bool Write(const void *buffer, uint32_t count) override { return false; }

    bool Seek(int64_t offset, int32_t origin) override
    {
        // Seeking from the end is refused, as the two callbacks used below cover just the start
        // and the current position.
        if (m_callbacks == nullptr || origin < 0)
            return false;
        auto seek = origin > 0 ? m_callbacks->seek_set : m_callbacks->seek_cur;
        if (seek == nullptr)
            return false;
        // The callbacks take the offset as a low and a high half. 0x100000002 is passed as 2 and
        // 1, and -1 as 0xFFFFFFFF twice, so the callback must join the halves and read them as
        // signed for a backward move.
        uint64_t bits = uint64_t(offset);
        return seek(m_context, uint32_t(bits), uint32_t(bits >> 32)) == 0;
    }

    bool Truncate() override { return false; }
    bool Sync() override { return true; }
    bool Flush() override { return true; }
    bool PutBack(char byte) override { return false; }

    int64_t Tell() override
    {
        if (m_callbacks == nullptr || m_callbacks->tell == nullptr)
            return 0;
        return m_callbacks->tell(m_context);
    }

    void *GetNativeHandle() override { return nullptr; }
    int64_t GetLength() override { return 0; }
    bool TakeBuffer(void *&r_buffer, uint32_t &r_length) override { return false; }

private:
    void *m_context;
    const ZVStreamCallbacks *m_callbacks;
    bool m_at_end;
};

} // namespace

ZVStreamHandle *ZVCallbackStreamCreate(const ZVStreamCallbacks *callbacks, void *context)
{
    return new (std::nothrow) ZVCallbackStreamHandle(callbacks, context);
}

// ---- mapped files ----

namespace
{

// A borrowed, read-only memory stream over a view of a whole file. The view is guarded by the
// platform layer: pages cut off by another process read as zeros, and the stream then fails
// every read so a reader never takes those zeros for the file's contents.
class ZVMappedFileStreamHandle : public ZVMemoryStreamHandle
{
public:
    explicit ZVMappedFileStreamHandle(ZVPlatformMappedFile *file)
        : ZVMemoryStreamHandle(ZVPlatformMappedFileGetBytes(file), ZVPlatformMappedFileGetLength(file), false),
          m_file(file)
    {
    }

    // Replaces the base Close, so the view has to be closed here. The base would have freed
    // nothing, because the stream is created as borrowed.
    void Close() override
    {
        ZVPlatformMappedFileClose(m_file);
        delete this;
    }

    bool Read(void *buffer, uint32_t count, uint32_t &r_read) override
    {
        if (!ZVMemoryStreamHandle::Read(buffer, count, r_read))
            return false;
        // Asked after the copy, because it is the copy that touches the pages: a file cut while
        // the copy runs is caught too. On failure the buffer has already been written and the
        // position has moved on, so the caller must discard what it got.
        if (ZVPlatformMappedFileWasTruncated(m_file))
        {
            errno = EIO;
            return false;
        }
        return true;
    }

private:
    ZVPlatformMappedFile *m_file;
};

} // namespace

ZVStreamHandle *ZVMappedFileStreamCreate(ZVPlatformHandle handle)
{
    ZVPlatformMappedFile *file;
    if (!ZVPlatformMappedFileCreate(handle, file))
        return nullptr;
    // With nothrow a failed allocation gives null without running the constructor, so no stream
    // owns the view yet and it is closed here.
    ZVStreamHandle *stream = new (std::nothrow) ZVMappedFileStreamHandle(file);
    if (stream == nullptr)
        ZVPlatformMappedFileClose(file);
    return stream;
}

// ---- system handles ----

namespace
{

// No single request asks the system for more than this.
constexpr uint32_t kSystemReadChunk = 4 * 1024 * 1024;

// The kind decides two things: kFile reads until the count is met or the data ends, while the
// others read what is waiting; and the two standard kinds are not closed with the stream.
enum class SystemStreamKind : uint8_t
{
    kFile,           // a file or a serial port
    kPipe,           // a child's pipe
    kStandardInput,
    kStandardOutput, // standard output or error: pipes whose descriptor the process keeps
};

// A stream over a system handle, with room for one byte put back. Read delivers that byte ahead of
// the system's data. Apart from the standard descriptors, the stream owns its handle and closes it
// in Close.
class ZVSystemStreamHandle : public ZVStreamHandle
{
public:
    ZVSystemStreamHandle(ZVPlatformHandle handle, SystemStreamKind kind)
        : m_handle(handle), m_put_back(-1), m_kind(kind), m_at_end(false)
    {
    }

    void Close() override
    {
        if (m_handle != kZVPlatformNoHandle && !IsStandard())
            ZVPlatformFileClose(m_handle);
        delete this;
    }

    bool IsEOF() override { return m_at_end; }

    bool Read(void *buffer, uint32_t count, uint32_t &r_read) override
    {
        r_read = 0;
        if (m_handle == kZVPlatformNoHandle)
        {
            errno = EBADF;
            return false;
        }
        if (m_kind == SystemStreamKind::kFile)
            return ReadFile(static_cast<uint8_t *>(buffer), count, r_read);
        return ReadPipe(static_cast<uint8_t *>(buffer), count, r_read);
    }

    bool Write(const void *buffer, uint32_t count) override
    {
        // Data written to standard input is dropped and reported as written. The test comes first,
        // so it holds whatever the handle is.
        if (m_kind == SystemStreamKind::kStandardInput)
            return true;
        if (m_handle == kZVPlatformNoHandle)
        {
            errno = EBADF;
            return false;
        }
        uint64_t written = 0;
        // A partial write counts as a failure, though the bytes that went out are not taken back.
        return ZVPlatformFileWrite(m_handle, buffer, count, written) && written == count;
    }

    // The put-back byte and the at-end flag are left as they are.
    bool Seek(int64_t offset, int32_t origin) override
    {
        ZVPlatformSeekOrigin from = origin > 0    ? ZVPlatformSeekOrigin::kStart
                                    : origin == 0 ? ZVPlatformSeekOrigin::kCurrent
                                                  : ZVPlatformSeekOrigin::kEnd;
        uint64_t position;
        return ZVPlatformFileSeek(m_handle, offset, from, position);
    }

    bool Truncate() override { return ZVPlatformFileTruncate(m_handle); }

    bool Sync() override
    {
        uint64_t position;
        // Seeks to the position the system already reports, so nothing moves. The range test keeps
        // the cast to a signed offset from turning negative.
        return ZVPlatformFileTell(m_handle, position) &&
               position <= uint64_t(INT64_MAX) &&
               ZVPlatformFileSeek(m_handle, int64_t(position), ZVPlatformSeekOrigin::kStart, position);
    }

    bool Flush() override { return ZVPlatformFileFlush(m_handle); }

    bool PutBack(char byte) override
    {
        if (m_put_back >= 0)
            return false;
        // The cast to unsigned keeps a byte of 0xFF as 255; sign extension would turn it into -1,
        // which means that no byte is held.
        m_put_back = uint8_t(byte);
        return true;
    }

    // The system's position: a byte held back is not subtracted.
    int64_t Tell() override
    {
        uint64_t position;
        if (!ZVPlatformFileTell(m_handle, position))
            return 0;
        return int64_t(position);
    }

    // The handle's number is carried in the pointer value. It must be cast back to an integer and
    // never dereferenced.
    void *GetNativeHandle() override { return reinterpret_cast<void *>(intptr_t(m_handle)); }

    int64_t GetLength() override
    {
        uint64_t length;
        if (!ZVPlatformFileGetLength(m_handle, length))
            return 0;
        return int64_t(length);
    }

    bool TakeBuffer(void *&r_buffer, uint32_t &r_length) override { return false; }

private:
    bool IsStandard() const
    {
        return m_kind == SystemStreamKind::kStandardInput || m_kind == SystemStreamKind::kStandardOutput;
    }

    // Delivers the byte held back, if any, into the first place of the buffer.
    uint32_t TakePutBack(uint8_t *buffer)
    {
        if (m_put_back < 0)
            return 0;
        buffer[0] = uint8_t(m_put_back);
        m_put_back = -1;
        return 1;
    }

    // Reads only what is waiting, so a pipe never blocks the engine.
    bool ReadPipe(uint8_t *buffer, uint32_t count, uint32_t &r_read)
    {
        if (count == 0)
            return true;
        uint64_t waiting;
        // Asking first tells three states apart: data waiting, nothing yet, and the writer gone,
        // shown by EPIPE. With nothing waiting and no byte held, the read succeeds with 0 bytes
        // and the end flag clear, so a caller polls again.
        if (!ZVPlatformPipePeek(m_handle, waiting))
        {
            bool ended = errno == EPIPE;
            // A byte held back is still the reader's once the writer is gone; it comes first
            // and the end shows on the next read.
            if (ended && m_put_back >= 0)
            {
                // There is room for the byte, since a count of 0 returned earlier.
                r_read = TakePutBack(buffer);
                m_at_end = false;
                return true;
            }
            m_at_end = ended;
            return false;
        }
        // The held byte counts as waiting. With 3 bytes in the pipe, one held and a count of 10, n
        // is 4: one from the slot and 3 from the system. With a count of 1 the held byte fills the
        // request and the pipe is not read.
        uint64_t wanted = waiting + (m_put_back >= 0 ? 1 : 0);
        uint32_t n = wanted < count ? uint32_t(wanted) : count;
        uint32_t got = n > 0 ? TakePutBack(buffer) : 0;
        if (n > got)
        {
            uint64_t arrived = 0;
            bool read = ZVPlatformFileRead(m_handle, buffer + got, n - got, arrived);
            got += uint32_t(arrived);
            // Set before the failure checks, so a caller sees how many bytes reached the buffer
            // even when the read fails.
            r_read = got;
            if (!read)
            {
                m_at_end = errno == EPIPE;
                return false;
            }
            // The peek promised data, so a read that brings none is taken as the end.
            if (arrived == 0)
            {
                m_at_end = true;
                return false;
            }
        }
        r_read = got;
        m_at_end = false;
        return true;
    }

    // Reads until count bytes have arrived, in requests of at most 4 MB.
    bool ReadChunks(uint8_t *buffer, uint32_t count, uint32_t &r_read, bool &r_ended)
    {
        r_ended = false;
        // Continues from r_read, which already counts a byte put back. A short arrival is not the
        // end, just a reason to ask again; a count of 10 MB takes at least three requests, of up
        // to 4, 4 and 2 MB. Returns true with r_ended false only when the whole count has arrived.
        while (r_read < count)
        {
            uint32_t chunk = count - r_read < kSystemReadChunk ? count - r_read : kSystemReadChunk;
            uint64_t arrived = 0;
            if (!ZVPlatformFileRead(m_handle, buffer + r_read, chunk, arrived))
            {
                r_read += uint32_t(arrived);
                return false;
            }
            if (arrived == 0)
            {
                r_ended = true;
                return true;
            }
            r_read += uint32_t(arrived);
        }
        return true;
    }

    bool ReadFile(uint8_t *buffer, uint32_t count, uint32_t &r_read)
    {
        if (count == 0)
            return true;
        // Noted before TakePutBack empties the slot, as the outcome of a short read depends on it.
        bool had_put_back = m_put_back >= 0;
        r_read = TakePutBack(buffer);
        bool ended;
        if (!ReadChunks(buffer, count, r_read, ended))
            return false;
        // With a byte held back a short read is a failure; without, it is the end.
        if (had_put_back && r_read < count)
        {
            m_at_end = true;
            return false;
        }
        m_at_end = ended;
        return true;
    }

    ZVPlatformHandle m_handle;
    int32_t m_put_back; // 0 to 255, or -1 for none
    SystemStreamKind m_kind;
    bool m_at_end;
};

} // namespace

ZVStreamHandle *ZVSystemStreamCreate(ZVPlatformHandle handle, bool pipe)
{
    ZVStreamHandle *stream = new (std::nothrow)
        ZVSystemStreamHandle(handle, pipe ? SystemStreamKind::kPipe : SystemStreamKind::kFile);
    // The handle belongs to the stream from the moment of the call, so it is closed here when no
    // stream could be made. The caller must not close it in either case.
    if (stream == nullptr && handle != kZVPlatformNoHandle)
        ZVPlatformFileClose(handle);
    return stream;
}

ZVStreamHandle *ZVStandardStreamCreate(int32_t number)
{
    // The numbers -10, -11 and -12 select descriptors 0, 1 and 2. Any other number gives null.
    switch (number)
    {
    case -10:
        return new (std::nothrow) ZVSystemStreamHandle(0, SystemStreamKind::kStandardInput);
    case -11:
        return new (std::nothrow) ZVSystemStreamHandle(1, SystemStreamKind::kStandardOutput);
    case -12:
        return new (std::nothrow) ZVSystemStreamHandle(2, SystemStreamKind::kStandardOutput);
    default:
        return nullptr;
    }
}

// ---- wrappers ----

void ZVStreamRelease(ZVStreamHandle *stream)
{
    if (stream != nullptr)
        stream->Close();
}

ZVStreamStatus ZVStreamRead(void *buffer, uint32_t count, ZVStreamHandle *stream, uint32_t &r_read)
{
    r_read = 0;
    // Nothing is read once the abort flag is set. A null buffer is an error even for a count of 0,
    // unlike in ZVStreamWrite.
    if (buffer == nullptr || stream == nullptr || ZVMemoryAbortFlag)
        return kZVStreamStatusError;
    if (!stream->Read(buffer, count, r_read))
        return kZVStreamStatusError;
    // The end status accompanies a successful read, so r_read may still be above 0 and those bytes
    // have to be used. A Read that returns false is an error here even if it set the end flag.
    return stream->IsEOF() ? kZVStreamStatusEOF : kZVStreamStatusNormal;
}

ZVStreamStatus ZVStreamReadExact(void *buffer, uint32_t count, ZVStreamHandle *stream)
{
    if (buffer == nullptr || stream == nullptr || ZVMemoryAbortFlag)
        return kZVStreamStatusError;
    uint32_t got = 0;
    // A short read is an error here, and the number of bytes that did arrive is not reported.
    if (!stream->Read(buffer, count, got) || got != count)
        return kZVStreamStatusError;
    return kZVStreamStatusNormal;
}

ZVStreamStatus ZVStreamWrite(const void *buffer, uint32_t size, uint32_t count, ZVStreamHandle *stream)
{
    if (stream == nullptr)
        return kZVStreamStatusError;
    // The product must not wrap to a shorter write.
    uint32_t total;
    // For example, 65536 items of 65536 bytes would wrap to 0 and pass for an empty write.
    if (__builtin_mul_overflow(size, count, &total))
        return kZVStreamStatusError;
    if (total > 0 && buffer == nullptr)
        return kZVStreamStatusError;
    return stream->Write(buffer, total) ? kZVStreamStatusNormal : kZVStreamStatusError;
}

ZVStreamStatus ZVStreamWriteAt(const void *buffer, uint32_t length, int64_t offset, ZVStreamHandle *stream)
{
    if (stream == nullptr)
        return kZVStreamStatusError;
    int64_t position = stream->Tell();
    if (!stream->Seek(offset, kZVStreamSeekFromStart))
        return kZVStreamStatusError;
    bool wrote = stream->Write(buffer, length);
    // The old position is restored even when the write failed, and a failure to restore it fails
    // the call as well.
    bool back = stream->Seek(position, kZVStreamSeekFromStart);
    return wrote && back ? kZVStreamStatusNormal : kZVStreamStatusError;
}

ZVStreamStatus ZVStreamPutBack(char byte, ZVStreamHandle *stream)
{
    return stream != nullptr && stream->PutBack(byte) ? kZVStreamStatusNormal : kZVStreamStatusError;
}

static ZVStreamStatus SeekStatus(ZVStreamHandle *stream, int64_t offset, int32_t origin)
{
    return stream != nullptr && stream->Seek(offset, origin) ? kZVStreamStatusNormal : kZVStreamStatusError;
}

ZVStreamStatus ZVStreamSeek(ZVStreamHandle *stream, int64_t position)
{
    return SeekStatus(stream, position, kZVStreamSeekFromStart);
}

ZVStreamStatus ZVStreamSeekRelative(ZVStreamHandle *stream, int64_t offset)
{
    return SeekStatus(stream, offset, kZVStreamSeekFromCurrent);
}

ZVStreamStatus ZVStreamSeekFromEnd(ZVStreamHandle *stream, int64_t offset)
{
    return SeekStatus(stream, offset, kZVStreamSeekFromEnd);
}

int64_t ZVStreamTell(ZVStreamHandle *stream) { return stream != nullptr ? stream->Tell() : 0; }

int64_t ZVStreamGetLength(ZVStreamHandle *stream) { return stream != nullptr ? stream->GetLength() : 0; }

bool ZVStreamIsAtEnd(ZVStreamHandle *stream)
{
    return stream != nullptr && stream->Tell() == stream->GetLength();
}

ZVStreamStatus ZVStreamFlush(ZVStreamHandle *stream)
{
    return stream != nullptr && stream->Flush() ? kZVStreamStatusNormal : kZVStreamStatusError;
}

ZVStreamStatus ZVStreamTruncate(ZVStreamHandle *stream)
{
    return stream != nullptr && stream->Truncate() ? kZVStreamStatusNormal : kZVStreamStatusError;
}

ZVStreamStatus ZVStreamSync(ZVStreamHandle *stream)
{
    return stream != nullptr && stream->Sync() ? kZVStreamStatusNormal : kZVStreamStatusError;
}

ZVStreamStatus ZVStreamTakeBufferAndClose(ZVStreamHandle *stream, void *&r_buffer, uint32_t &r_length)
{
    if (stream == nullptr)
        return kZVStreamStatusError;
    void *buffer = nullptr;
    uint32_t length = 0;
    bool taken = stream->TakeBuffer(buffer, length);
    // Closed whether or not the buffer could be taken, so the caller must drop a non-null stream
    // after the call. The outputs are set on success only, and the buffer is then the caller's to
    // free.
    stream->Close();
    if (!taken)
        return kZVStreamStatusError;
    r_buffer = buffer;
    r_length = length;
    return kZVStreamStatusNormal;
}

// ---- byte-order marks ----

// Reads exactly count bytes from the start of the stream.
static bool ReadMark(ZVStreamHandle *stream, uint8_t *bytes, uint32_t count)
{
    uint32_t got = 0;
    return stream->Seek(0, kZVStreamSeekFromStart) && stream->Read(bytes, count, got) && got == count;
}

ZVFileEncoding ZVStreamDetectTextEncoding(ZVStreamHandle *stream)
{
    if (stream == nullptr)
        return kZVFileEncodingNative;
    // The whole 64-bit position is restored, so a file beyond 4 GB is left where it was.
    int64_t position = stream->Tell();
    int64_t length = stream->GetLength();
    ZVFileEncoding encoding = kZVFileEncodingNative;
    uint8_t mark[4];
    // The four-byte marks go first because the UTF-32LE mark FF FE 00 00 begins with the UTF-16LE
    // mark FF FE. Tested the other way round, such a file would be taken for UTF-16. A stream that
    // reports length 0, as callback streams do, is not read and comes out native.
    if (length >= 4 && ReadMark(stream, mark, 4))
    {
        // Compared with an explicit length, since the zero bytes inside the marks would end a
        // string comparison early.
        if (memcmp(mark, "\xFF\xFE\x00\x00", 4) == 0)
            encoding = kZVFileEncodingUTF32LE;
        else if (memcmp(mark, "\x00\x00\xFE\xFF", 4) == 0)
            encoding = kZVFileEncodingUTF32BE;
    }
    if (encoding == kZVFileEncodingNative && length >= 2 && ReadMark(stream, mark, 2))
    {
        if (mark[0] == 0xFE && mark[1] == 0xFF)
            encoding = kZVFileEncodingUTF16BE;
        else if (mark[0] == 0xFF && mark[1] == 0xFE)
            encoding = kZVFileEncodingUTF16LE;
    }
    if (encoding == kZVFileEncodingNative && length >= 3 && ReadMark(stream, mark, 3) &&
        memcmp(mark, "\xEF\xBB\xBF", 3) == 0)
        encoding = kZVFileEncodingUTF8;
    stream->Seek(position, kZVStreamSeekFromStart);
    return encoding;
}

ZVStringEncoding ZVFileEncodingToTextEncoding(ZVFileEncoding encoding)
{
    // Detection yields UTF-16 and UTF-32 with an explicit byte order, never the plain forms; those
    // are mapped for callers that name an encoding themselves. Values without a case, the native
    // one included, become native.
    switch (encoding)
    {
    case kZVFileEncodingUTF8:
        return kZVStringEncodingUTF8;
    case kZVFileEncodingUTF16:
        return kZVStringEncodingUTF16;
    case kZVFileEncodingUTF16LE:
        return kZVStringEncodingUTF16LE;
    case kZVFileEncodingUTF16BE:
        return kZVStringEncodingUTF16BE;
    case kZVFileEncodingUTF32:
        return kZVStringEncodingUTF32;
    case kZVFileEncodingUTF32LE:
        return kZVStringEncodingUTF32LE;
    case kZVFileEncodingUTF32BE:
        return kZVStringEncodingUTF32BE;
    default:
        return kZVStringEncodingNative;
    }
}
