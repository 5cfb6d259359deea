// Stream handles: the one byte-stream interface of the engine, with 64-bit positions, over
// memory, a table of read callbacks, a system handle (file, pipe, standard handle, serial port)
// or a memory-mapped file; the free functions that wrap its operations with a uniform status;
// and byte-order-mark detection with the string encoding a mark stands for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/types.h"
#include "platform/file.h"

typedef uint32_t ZVStreamStatus;
enum : ZVStreamStatus
{
    kZVStreamStatusNormal = 0,
    kZVStreamStatusError = 2,
    kZVStreamStatusEOF = 3,
};

// What byte-order-mark detection finds; detection yields only none, UTF-8 and the explicit
// byte orders.
typedef uint32_t ZVFileEncoding;
enum : ZVFileEncoding
{
    kZVFileEncodingNative = 1,
    kZVFileEncodingUTF8 = 2,
    kZVFileEncodingUTF16 = 3, // host order
    kZVFileEncodingUTF16LE = 4,
    kZVFileEncodingUTF16BE = 5,
    kZVFileEncodingUTF32 = 6, // host order
    kZVFileEncodingUTF32LE = 7,
    kZVFileEncodingUTF32BE = 8,
};

// Seek origins: above 0 from the start, 0 from the current position, below 0 from the end.
enum : int32_t
{
    kZVStreamSeekFromEnd = -1,
    kZVStreamSeekFromCurrent = 0,
    kZVStreamSeekFromStart = 1,
};

// A byte stream. Whoever opens one owns it and ends it exactly once with Close (usually
// through ZVStreamRelease); the destructor is never called directly.
class ZVStreamHandle
{
public:
    // Releases the underlying resource and deletes the object.
    virtual void Close() = 0;
    virtual bool IsEOF() = 0;
    virtual bool Read(void *buffer, uint32_t count, uint32_t &r_read) = 0;
    virtual bool Write(const void *buffer, uint32_t count) = 0;
    virtual bool Seek(int64_t offset, int32_t origin) = 0;
    // The stream ends at the current position.
    virtual bool Truncate() = 0;
    // Re-establishes the current position.
    virtual bool Sync() = 0;
    virtual bool Flush() = 0;
    // The next read returns this byte first.
    virtual bool PutBack(char byte) = 0;
    virtual int64_t Tell() = 0;
    // The system handle, the buffer address of a memory stream, or null.
    virtual void *GetNativeHandle() = 0;
    virtual int64_t GetLength() = 0;
    // Memory streams with an owned buffer only: hands the buffer (C heap, freed with free) over.
    virtual bool TakeBuffer(void *&r_buffer, uint32_t &r_length) = 0;

protected:
    virtual ~ZVStreamHandle() {}
};

// The read callbacks of a callback stream, owned by its creator and outliving the stream.
struct ZVStreamCallbacks
{
    // 0 success, 3 end of data, anything else failure.
    int32_t (*read)(void *context, void *buffer, uint32_t count, uint32_t &r_read);
    int64_t (*tell)(void *context);
    // The 64-bit offset comes as two halves, low first; 0 on success.
    int32_t (*seek_set)(void *context, uint32_t offset_low, uint32_t offset_high);
    int32_t (*seek_cur)(void *context, uint32_t offset_low, uint32_t offset_high);
};

// A stream reading a block it does not own (read-only); null when out of memory.
ZVStreamHandle *ZVMemoryStreamCreate(const void *bytes, uint32_t length);
// An empty writable stream whose owned buffer grows on demand; null when out of memory.
ZVStreamHandle *ZVMemoryStreamCreateEmpty();
ZVStreamHandle *ZVCallbackStreamCreate(const ZVStreamCallbacks *callbacks, void *context);

// A stream over a system handle, which it owns and closes (also when it cannot be made: then
// the result is null). Pipes (the standard handles and a child's pipes) never block on a read:
// they deliver what is waiting. Files and serial ports read until the count has arrived or
// the end. Its native handle is the descriptor's value as a pointer.
ZVStreamHandle *ZVSystemStreamCreate(ZVPlatformHandle handle, bool pipe);
// The standard handle numbered -10 (input), -11 (output) or -12 (error), as a pipe stream; null
// for another number. Closing it leaves the process's descriptor open, so later output of the
// C library to it is not lost. Writing to the standard-input stream writes nothing and succeeds.
ZVStreamHandle *ZVStandardStreamCreate(int32_t number);
// A read-only stream over a view of the whole file behind the handle, of any 64-bit length;
// the handle stays the caller's and may be closed once this succeeded. Null when the file
// cannot be mapped (an empty file, not a regular file), so the caller reads it plainly. When
// another process truncates the file while it is mapped, the bytes past the new end read as
// zeros and every later read fails, rather than the engine faulting.
ZVStreamHandle *ZVMappedFileStreamCreate(ZVPlatformHandle handle);

// Set when a result cannot be made for lack of memory; while it is set the read wrappers fail.
extern bool ZVMemoryAbortFlag;

// Closes the stream; the caller's pointer is left as it is. Nothing to close is allowed.
void ZVStreamRelease(ZVStreamHandle *stream);
// 0, or 3 when the stream is at its end after the read; 2 on failure.
ZVStreamStatus ZVStreamRead(void *buffer, uint32_t count, ZVStreamHandle *stream, uint32_t &r_read);
// 0 when exactly count bytes arrived; 2 otherwise.
ZVStreamStatus ZVStreamReadExact(void *buffer, uint32_t count, ZVStreamHandle *stream);
// Writes size times count bytes.
ZVStreamStatus ZVStreamWrite(const void *buffer, uint32_t size, uint32_t count, ZVStreamHandle *stream);
// Writes at an absolute offset and returns to the position it had.
ZVStreamStatus ZVStreamWriteAt(const void *buffer, uint32_t length, int64_t offset, ZVStreamHandle *stream);
ZVStreamStatus ZVStreamPutBack(char byte, ZVStreamHandle *stream);
ZVStreamStatus ZVStreamSeek(ZVStreamHandle *stream, int64_t position);
ZVStreamStatus ZVStreamSeekRelative(ZVStreamHandle *stream, int64_t offset);
ZVStreamStatus ZVStreamSeekFromEnd(ZVStreamHandle *stream, int64_t offset);
int64_t ZVStreamTell(ZVStreamHandle *stream);
int64_t ZVStreamGetLength(ZVStreamHandle *stream);
bool ZVStreamIsAtEnd(ZVStreamHandle *stream);
ZVStreamStatus ZVStreamFlush(ZVStreamHandle *stream);
ZVStreamStatus ZVStreamTruncate(ZVStreamHandle *stream);
ZVStreamStatus ZVStreamSync(ZVStreamHandle *stream);
// Takes the buffer of a memory stream and closes the stream whatever happened; on failure (2)
// the caller owns no buffer.
ZVStreamStatus ZVStreamTakeBufferAndClose(ZVStreamHandle *stream, void *&r_buffer, uint32_t &r_length);
// Reads the byte-order mark at the start and restores the position.
ZVFileEncoding ZVStreamDetectTextEncoding(ZVStreamHandle *stream);
// The string encoding of a file encoding: UTF-8 2, UTF-16 3 (host order), 4 LE, 5 BE, UTF-32 6
// (host order), 7 LE, 8 BE; anything else is native.
ZVStringEncoding ZVFileEncodingToTextEncoding(ZVFileEncoding encoding);
