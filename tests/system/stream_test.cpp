// Stream handles over memory, callbacks, files, pipes, standard handles, a pseudo-terminal
// and mapped files: positions (beyond 4 GB), put-back, growth, statuses and byte-order marks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system/stream.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/serial.h"

namespace
{

// Closes a stream at the end of a test, whatever happens.
struct StreamCloser
{
    ZVStreamHandle *stream;
    // gtest's ASSERT macros return from the test function, so the release has to happen in a
    // destructor. A test that closes its stream by hand must not use this struct.
    ~StreamCloser() { ZVStreamRelease(stream); }
};

} // namespace

// Valid positions run from 0 to the length inclusive; a refused seek must leave the position where
// it was.
TEST(MemoryStream, SeekToTheEndAndNoFurther)
{
    static const char kBytes[] = "hello";
    ZVStreamHandle *stream = ZVMemoryStreamCreate(kBytes, 5);
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};

    EXPECT_EQ(ZVStreamSeek(stream, 5), kZVStreamStatusNormal);
    char buffer[4];
    // Starts at a value no read here can give, so the zero below proves that Read wrote it.
    uint32_t got = 99;
    // Reading at the end succeeds with no bytes and raises the end flag; it is not an error at
    // this level.
    EXPECT_TRUE(stream->Read(buffer, 1, got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(stream->IsEOF());

    EXPECT_EQ(ZVStreamSeek(stream, 6), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTell(stream), 5);
    EXPECT_EQ(ZVStreamSeek(stream, -1), kZVStreamStatusError);
    // Counts from the end, 5 - 2 = 3, and a successful seek also clears the end flag.
    EXPECT_EQ(ZVStreamSeekFromEnd(stream, -2), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamTell(stream), 3);
    EXPECT_FALSE(stream->IsEOF());
    EXPECT_EQ(ZVStreamSeekRelative(stream, -3), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamTell(stream), 0);
    // Offsets whose sum would overflow fail instead of wrapping.
    ASSERT_EQ(ZVStreamSeek(stream, 1), kZVStreamStatusNormal);
    // The start at 1 matters: 1 + INT64_MAX overflows, while 0 + INT64_MAX would fit and merely be
    // out of range.
    EXPECT_EQ(ZVStreamSeekRelative(stream, INT64_MAX), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamSeekFromEnd(stream, INT64_MIN), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTell(stream), 1);
}

// Tells apart the three answers of the read wrappers: normal for a full read, end of file for a
// short one, error when nothing can be read as asked.
TEST(MemoryStream, ReadStatuses)
{
    static const char kBytes[] = "abc";
    ZVStreamHandle *stream = ZVMemoryStreamCreate(kBytes, 3);
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};

    char buffer[8] = {};
    uint32_t got = 0;
    EXPECT_EQ(ZVStreamRead(buffer, 2, stream, got), kZVStreamStatusNormal);
    EXPECT_EQ(got, 2u);
    // Two bytes are asked for and one is left: the status says end of file, yet the byte 'c' is
    // delivered, so callers must look at the count too.
    EXPECT_EQ(ZVStreamRead(buffer, 2, stream, got), kZVStreamStatusEOF);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(buffer[0], 'c');
    EXPECT_TRUE(ZVStreamIsAtEnd(stream));

    ASSERT_EQ(ZVStreamSeek(stream, 0), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamReadExact(buffer, 3, stream), kZVStreamStatusNormal);
    ASSERT_EQ(ZVStreamSeek(stream, 1), kZVStreamStatusNormal);
    // From position 1 only two of the three bytes remain. An exact read treats that as an error,
    // not as end of file.
    EXPECT_EQ(ZVStreamReadExact(buffer, 3, stream), kZVStreamStatusError);

    EXPECT_EQ(ZVStreamRead(nullptr, 1, stream, got), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamRead(buffer, 1, nullptr, got), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamReadExact(buffer, 1, nullptr), kZVStreamStatusError);

    // While the abort flag is set every read through the wrappers fails.
    ASSERT_EQ(ZVStreamSeek(stream, 0), kZVStreamStatusNormal);
    ZVMemoryAbortFlag = true;
    EXPECT_EQ(ZVStreamRead(buffer, 1, stream, got), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamReadExact(buffer, 1, stream), kZVStreamStatusError);
    // The flag is global, so it is cleared before the test ends; the read that follows shows that
    // the refusals left the stream usable.
    ZVMemoryAbortFlag = false;
    EXPECT_EQ(ZVStreamReadExact(buffer, 1, stream), kZVStreamStatusNormal);
}

// Over memory, put-back just moves the position one byte back and ignores the character given, as
// the block cannot be written.
TEST(MemoryStream, PutBackRereadsTheBufferedByte)
{
    static const char kBytes[] = "xyz";
    ZVStreamHandle *stream = ZVMemoryStreamCreate(kBytes, 3);
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};

    // At position 0 there is nothing to step back over.
    EXPECT_EQ(ZVStreamPutBack('q', stream), kZVStreamStatusError);
    char buffer[2];
    uint32_t got;
    ASSERT_TRUE(stream->Read(buffer, 2, got));
    // Two put-backs in a row are allowed here: the position goes from 2 to 1 to 0, and the next
    // read gives 'x', not 'q'.
    EXPECT_EQ(ZVStreamPutBack('q', stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamPutBack('q', stream), kZVStreamStatusNormal);
    ASSERT_TRUE(stream->Read(buffer, 1, got));
    EXPECT_EQ(buffer[0], 'x');
}

TEST(MemoryStream, BorrowedBlockIsReadOnly)
{
    static const char kBytes[] = "abc";
    ZVStreamHandle *stream = ZVMemoryStreamCreate(kBytes, 3);
    ASSERT_NE(stream, nullptr);
    // The stream uses the caller's block itself, not a copy, so the block has to outlive the
    // stream.
    EXPECT_EQ(stream->GetNativeHandle(), kBytes);
    EXPECT_EQ(ZVStreamWrite("z", 1, 1, stream), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTruncate(stream), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamGetLength(stream), 3);
    void *buffer = nullptr;
    uint32_t length = 0;
    // A borrowed block cannot be handed over for the caller to free, so the take fails and the
    // buffer stays null. This call is also the one that closes the stream, so the test does not
    // touch it afterwards.
    EXPECT_EQ(ZVStreamTakeBufferAndClose(stream, buffer, length), kZVStreamStatusError);
    EXPECT_EQ(buffer, nullptr);
}

TEST(MemoryStream, GrowsInFourKilobyteSteps)
{
    struct Case { uint32_t written; size_t capacity; };
    // The capacity is the next multiple of 4096 above the bytes written, with at least one byte
    // spare: 4095 fits in 4096, 4096 already needs 8192, and 10000 needs 12288.
    static const Case kCases[] = {{1, 4096}, {4095, 4096}, {4096, 8192}, {10000, 12288}};
    for (const Case &c : kCases)
    {
        ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
        ASSERT_NE(stream, nullptr);
        std::string bytes(c.written, 'w');
        EXPECT_EQ(ZVStreamWrite(bytes.data(), 1, c.written, stream), kZVStreamStatusNormal);
        // The native handle of a memory stream is its heap block, so the allocator can be asked
        // for the real size. It may round a request up, hence a range and not one exact number.
        size_t usable = malloc_usable_size(stream->GetNativeHandle());
        EXPECT_GE(usable, c.capacity) << c.written;
        EXPECT_LT(usable, c.capacity + 4096) << c.written;
        ZVStreamRelease(stream);
    }
}

TEST(MemoryStream, WriteTruncateAndTakeBuffer)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    ASSERT_NE(stream, nullptr);
    // Three items of two bytes each, so the length becomes 6.
    EXPECT_EQ(ZVStreamWrite("abcdef", 2, 3, stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamGetLength(stream), 6);
    // Overwrites two bytes at offset 1, giving "aXYdef", and leaves the stream's own position at
    // 6.
    EXPECT_EQ(ZVStreamWriteAt("XY", 2, 1, stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamTell(stream), 6);
    // Offset 7 lies past the length of 6, and a write at an offset may not leave a gap.
    EXPECT_EQ(ZVStreamWriteAt("XY", 2, 7, stream), kZVStreamStatusError);
    // Writing past the end after a seek back extends the length.
    ASSERT_EQ(ZVStreamSeek(stream, 5), kZVStreamStatusNormal);
    // Replaces 'f' and appends one byte: 5 + 2 = 7.
    EXPECT_EQ(ZVStreamWrite("gh", 1, 2, stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamGetLength(stream), 7);
    ASSERT_EQ(ZVStreamSeek(stream, 4), kZVStreamStatusNormal);
    // Cuts at the current position, not at a length passed in, so the seek to 4 decides what
    // remains.
    EXPECT_EQ(ZVStreamTruncate(stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamGetLength(stream), 4);
    // A size times count that does not fit 32 bits is refused, not wrapped.
    EXPECT_EQ(ZVStreamWrite("a", 0x10000, 0x10001, stream), kZVStreamStatusError);
    // A growth step that would pass 4 GB is refused before anything is allocated or copied.
    EXPECT_EQ(ZVStreamWrite("a", 1, UINT32_MAX - 100, stream), kZVStreamStatusError);
    // Neither refused write changed the stream. In the second, 4 + 4294967195 still fits 32 bits,
    // but the next multiple of 4096 is 4294967296, which does not.
    EXPECT_EQ(ZVStreamGetLength(stream), 4);
    EXPECT_EQ(ZVStreamWrite("a", 1, 1, nullptr), kZVStreamStatusError);

    void *buffer = nullptr;
    uint32_t length = 0;
    // The block now belongs to the test, which frees it, and the stream is gone, so the variable
    // can be given a new one.
    ASSERT_EQ(ZVStreamTakeBufferAndClose(stream, buffer, length), kZVStreamStatusNormal);
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(std::string(static_cast<char *>(buffer), length), "aXYd");
    free(buffer);

    // A stream never written hands over an empty buffer that is still a real block.
    stream = ZVMemoryStreamCreateEmpty();
    ASSERT_NE(stream, nullptr);
    buffer = nullptr;
    length = 99;
    ASSERT_EQ(ZVStreamTakeBufferAndClose(stream, buffer, length), kZVStreamStatusNormal);
    EXPECT_NE(buffer, nullptr);
    EXPECT_EQ(length, 0u);
    free(buffer);

    // After TakeBuffer the stream is empty and still usable.
    stream = ZVMemoryStreamCreateEmpty();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(ZVStreamWrite("abc", 1, 3, stream), kZVStreamStatusNormal);
    ASSERT_TRUE(stream->TakeBuffer(buffer, length));
    // Freed while the stream is still open: the stream must have let go of the block, or the write
    // below would land in freed memory.
    free(buffer);
    EXPECT_EQ(ZVStreamGetLength(stream), 0);
    EXPECT_EQ(ZVStreamTell(stream), 0);
    EXPECT_EQ(ZVStreamWrite("z", 1, 1, stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamGetLength(stream), 1);
    ZVStreamRelease(stream);
}

TEST(MemoryStream, DetectsByteOrderMarks)
{
    struct Case { std::string bytes; ZVFileEncoding expected; };
    // Marks with zero bytes need an explicit length, as a plain literal would stop at the first
    // zero. FF FE opens two marks: followed by 00 00 it means UTF-32, but with a single 00 after
    // it, it is still UTF-16, so the longer mark has to be tried first.
    const Case kCases[] = {
        {"", kZVFileEncodingNative},
        {"A", kZVFileEncodingNative},
        {"AB", kZVFileEncodingNative},
        {"\xFE\xFF", kZVFileEncodingUTF16BE},
        {"\xFF\xFE", kZVFileEncodingUTF16LE},
        {std::string("\xFF\xFE\x41\x00", 4), kZVFileEncodingUTF16LE},
        {std::string("\xFE\xFF\x00\x41", 4), kZVFileEncodingUTF16BE},
        {"\xEF\xBB\xBF", kZVFileEncodingUTF8},
        {"\xEF\xBB\xBF\x41", kZVFileEncodingUTF8},
        {"\xEF\xBB", kZVFileEncodingNative},
        {std::string("\xFF\xFE\x00\x00", 4), kZVFileEncodingUTF32LE},
        {std::string("\x00\x00\xFE\xFF", 4), kZVFileEncodingUTF32BE},
        {std::string("\x00\x00\xFE", 3), kZVFileEncodingNative},
        {std::string("\xFF\xFE\x00", 3), kZVFileEncodingUTF16LE},
    };
    for (const Case &c : kCases)
    {
        // The stream borrows the string's bytes, which stay alive in the table for the whole loop.
        ZVStreamHandle *stream = ZVMemoryStreamCreate(c.bytes.data(), uint32_t(c.bytes.size()));
        ASSERT_NE(stream, nullptr);
        // Starts in the middle, for example at 2 of 4 bytes, to prove that detection looks at the
        // beginning of the data and then returns to where the caller was.
        int64_t start = c.bytes.size() / 2;
        ASSERT_EQ(ZVStreamSeek(stream, start), kZVStreamStatusNormal);
        EXPECT_EQ(ZVStreamDetectTextEncoding(stream), c.expected) << c.bytes.size();
        EXPECT_EQ(ZVStreamTell(stream), start);
        ZVStreamRelease(stream);
    }
}

// Every wrapper refuses a null stream with status 2 (or an empty answer) instead of crashing.
TEST(StreamWrappers, NullStream)
{
    char buffer[1];
    void *taken = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(ZVStreamWriteAt(buffer, 1, 0, nullptr), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamPutBack('a', nullptr), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamSeek(nullptr, 0), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamSeekRelative(nullptr, 0), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamSeekFromEnd(nullptr, 0), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamFlush(nullptr), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTruncate(nullptr), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamSync(nullptr), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTakeBufferAndClose(nullptr, taken, length), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTell(nullptr), 0);
    EXPECT_EQ(ZVStreamGetLength(nullptr), 0);
    // A null stream has position 0 and length 0 but does not count as being at its end.
    EXPECT_FALSE(ZVStreamIsAtEnd(nullptr));
    EXPECT_EQ(ZVStreamDetectTextEncoding(nullptr), kZVFileEncodingNative);
    // Releasing null is allowed and does nothing the test could notice.
    ZVStreamRelease(nullptr);
}

namespace
{

// A callback source over a string, recording the seeks it was asked for.
struct CallbackSource
{
    std::string bytes;
    uint64_t position = 0;
    // What the read callback returns, set by the test: 0 is success, 3 is end of data, and another
    // value such as 7 is an error.
    int32_t read_result = 0;
    // Kept even when the seek is refused, so a test can see which offset arrived.
    uint64_t last_seek = 0;
};

// Delivers what is left, up to the count, and returns the status the test has chosen, so bytes can
// arrive together with a failure status.
int32_t SourceRead(void *context, void *buffer, uint32_t count, uint32_t &r_read)
{
    CallbackSource *source = static_cast<CallbackSource *>(context);
    // Cannot go below zero, because SourceSeekSet refuses positions past the end and reads advance
    // only by what was available.
    uint64_t available = source->bytes.size() - source->position;
    r_read = uint32_t(std::min<uint64_t>(count, available));
    memcpy(buffer, source->bytes.data() + source->position, r_read);
    source->position += r_read;
    return source->read_result;
}

int64_t SourceTell(void *context) { return int64_t(static_cast<CallbackSource *>(context)->position); }

int32_t SourceSeekSet(void *context, uint32_t low, uint32_t high)
{
    CallbackSource *source = static_cast<CallbackSource *>(context);
    // The shift binds tighter than the or, so the high half is moved up first and the low half
    // fills the bits below it.
    source->last_seek = uint64_t(high) << 32 | low;
    if (source->last_seek > source->bytes.size())
        return 2;
    source->position = source->last_seek;
    return 0;
}

// Works out the target and passes it to SourceSeekSet, which checks and records it; from position
// 3 an offset of 4 records 7.
int32_t SourceSeekCur(void *context, uint32_t low, uint32_t high)
{
    CallbackSource *source = static_cast<CallbackSource *>(context);
    return SourceSeekSet(context, uint32_t(source->position + low), high);
}

const ZVStreamCallbacks kSourceCallbacks = {SourceRead, SourceTell, SourceSeekSet, SourceSeekCur};

} // namespace

TEST(CallbackStream, ForwardsReadsTellAndSeeks)
{
    CallbackSource source;
    source.bytes = "0123456789";
    // The stream keeps working through these two pointers, so the source is declared before the
    // closer and is therefore destroyed after it.
    ZVStreamHandle *stream = ZVCallbackStreamCreate(&kSourceCallbacks, &source);
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};

    char buffer[8] = {};
    uint32_t got = 0;
    EXPECT_EQ(ZVStreamRead(buffer, 3, stream, got), kZVStreamStatusNormal);
    EXPECT_EQ(std::string(buffer, got), "012");
    EXPECT_EQ(ZVStreamTell(stream), 3);
    EXPECT_EQ(ZVStreamSeekRelative(stream, 4), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamTell(stream), 7);
    EXPECT_EQ(ZVStreamSeek(stream, 2), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamTell(stream), 2);
    // The 64-bit offset reaches the callback whole, as two halves.
    EXPECT_EQ(ZVStreamSeek(stream, 0x123456789LL), kZVStreamStatusError);
    // The low half is 0x23456789 and the high half 1. The source refuses the offset, being ten
    // bytes long, but has recorded it first.
    EXPECT_EQ(source.last_seek, 0x123456789ull);
    // The callback table has no entry for seeking from the end, nor one for the length, which is
    // answered as 0 below.
    EXPECT_EQ(ZVStreamSeekFromEnd(stream, 0), kZVStreamStatusError);

    EXPECT_EQ(ZVStreamGetLength(stream), 0);
    EXPECT_EQ(stream->GetNativeHandle(), nullptr);
    EXPECT_EQ(ZVStreamWrite("a", 1, 1, stream), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamPutBack('a', stream), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTruncate(stream), kZVStreamStatusError);
    // With nothing buffered for writing, flush and sync have no work and report success, while the
    // write itself is refused.
    EXPECT_EQ(ZVStreamFlush(stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamSync(stream), kZVStreamStatusNormal);

    // End of data from the callback is a failed read, so the wrapper answers 2, not 3.
    source.read_result = 3;
    EXPECT_EQ(ZVStreamRead(buffer, 3, stream, got), kZVStreamStatusError);
    EXPECT_TRUE(stream->IsEOF());
    source.read_result = 0;
    // A successful read clears the end flag that the status 3 raised.
    EXPECT_EQ(ZVStreamRead(buffer, 1, stream, got), kZVStreamStatusNormal);
    EXPECT_FALSE(stream->IsEOF());
    // A status other than 3 fails the read without claiming the end of the data.
    source.read_result = 7;
    EXPECT_EQ(ZVStreamRead(buffer, 1, stream, got), kZVStreamStatusError);
    EXPECT_FALSE(stream->IsEOF());
}

// With every callback null the stream can still be created; its operations must answer by
// themselves and not call through a null pointer.
TEST(CallbackStream, TableWithoutRead)
{
    static const ZVStreamCallbacks kEmpty = {};
    ZVStreamHandle *stream = ZVCallbackStreamCreate(&kEmpty, nullptr);
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};
    char buffer[1];
    // Starts at 5 so that the zero shows the failed read resets the count.
    uint32_t got = 5;
    EXPECT_FALSE(stream->Read(buffer, 1, got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(ZVStreamSeek(stream, 0), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTell(stream), 0);
}

// ---- streams over system handles and mapped files ----

namespace
{

// Sixty-four bits wide from the start, so that products such as 5 * kGiB do not overflow int.
constexpr int64_t kGiB = int64_t(1) << 30;

// A temporary folder of the test's own, removed with what it holds.
class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/zv_stream_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    // Tests declare the folder before the stream's closer, and destruction runs in reverse, so the
    // stream is closed before its file is removed.
    ~TempFolder() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    std::string File(const char *name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Creates the file or replaces its content; empty bytes give an empty file. A failed ASSERT leaves
// only this helper, so the test is marked as failed but goes on.
void WriteFile(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
}

// A sparse file of the given length whose last bytes are the tail.
void WriteSparseFile(const std::string &path, int64_t length, const std::string &tail)
{
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Sets the length without writing the data in between, so files of several gigabytes cost
    // almost no disk space and read as zeros up to the tail.
    ASSERT_EQ(ftruncate(fd, length), 0);
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), length - int64_t(tail.size())), ssize_t(tail.size()));
    close(fd);
}

ZVStreamHandle *OpenFileStream(const std::string &path, uint32_t flags = kZVPlatformFileRead)
{
    ZVPlatformHandle handle;
    if (!ZVPlatformFileOpen(path.c_str(), flags | kZVPlatformFileShareAll,
                            ZVPlatformFileCreation::kOpenExisting, handle))
        return nullptr;
    // The stream takes over the handle, so releasing the stream is what closes the file. The flag
    // is false for everything but a pipe in these tests.
    return ZVSystemStreamCreate(handle, false);
}

ZVStreamHandle *OpenMappedStream(const std::string &path)
{
    ZVPlatformHandle handle;
    if (!ZVPlatformFileOpen(path.c_str(), kZVPlatformFileRead | kZVPlatformFileShareAll,
                            ZVPlatformFileCreation::kOpenExisting, handle))
        return nullptr;
    ZVStreamHandle *stream = ZVMappedFileStreamCreate(handle);
    // The mapping does not need the handle once it exists. The handle is closed on failure too, so
    // a null result leaves nothing open.
    ZVPlatformFileClose(handle);
    return stream;
}

} // namespace

// A stream over a file can hold one byte in front of the file's data, and unlike a memory stream
// it returns the character it was given.
TEST(FileStream, PutBack)
{
    TempFolder folder;
    WriteFile(folder.File("f"), "ab");
    ZVStreamHandle *stream = OpenFileStream(folder.File("f"));
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};

    // Works even at position 0. The value 0xFF checks that a held byte is not mistaken for
    // "nothing held" when char is signed.
    EXPECT_EQ(ZVStreamPutBack(char(0xFF), stream), kZVStreamStatusNormal);
    // There is room for one held byte, so a second is refused until the first has been read.
    EXPECT_EQ(ZVStreamPutBack('x', stream), kZVStreamStatusError);
    uint8_t buffer[4] = {};
    uint32_t got = 0;
    ASSERT_TRUE(stream->Read(buffer, 1, got));
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(buffer[0], 0xFF);
    // The held byte is not subtracted from the position.
    EXPECT_EQ(ZVStreamTell(stream), 0);
    // With the held byte used up, reading goes on with the untouched content of the file.
    ASSERT_TRUE(stream->Read(buffer, 2, got));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), got), "ab");
}

// At the end of a file a short read with a byte held back fails; without one it succeeds.
TEST(FileStream, ShortReadsAtTheEnd)
{
    TempFolder folder;
    WriteFile(folder.File("f"), "abc");
    ZVStreamHandle *stream = OpenFileStream(folder.File("f"));
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};
    uint8_t buffer[4];
    uint32_t got = 0;

    ASSERT_EQ(ZVStreamSeekFromEnd(stream, 0), kZVStreamStatusNormal);
    ASSERT_EQ(ZVStreamPutBack('z', stream), kZVStreamStatusNormal);
    // The held 'z' is delivered, but the file has nothing for the second byte, so the read fails
    // even though the count is 1.
    EXPECT_FALSE(stream->Read(buffer, 2, got));
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(buffer[0], 'z');
    EXPECT_TRUE(stream->IsEOF());

    ASSERT_EQ(ZVStreamSeek(stream, 2), kZVStreamStatusNormal);
    // Here one of two bytes also arrives, but with no byte held the read counts as a success.
    EXPECT_TRUE(stream->Read(buffer, 2, got));
    EXPECT_EQ(got, 1u);
    EXPECT_TRUE(stream->IsEOF());

    ASSERT_EQ(ZVStreamSeek(stream, 0), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamRead(buffer, 3, stream, got), kZVStreamStatusNormal);
    // A read that ends exactly at the last byte does not raise the end flag; only the next one,
    // which comes up short, does.
    EXPECT_FALSE(stream->IsEOF());
    EXPECT_EQ(ZVStreamRead(buffer, 3, stream, got), kZVStreamStatusEOF);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(ZVStreamSeek(stream, 1), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamReadExact(buffer, 3, stream), kZVStreamStatusError);
}

TEST(FileStream, WriteTruncateSyncAndErrors)
{
    TempFolder folder;
    WriteFile(folder.File("f"), "");
    ZVStreamHandle *stream = OpenFileStream(folder.File("f"), kZVPlatformFileRead | kZVPlatformFileWrite);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ZVStreamWrite("hello world", 1, 11, stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamGetLength(stream), 11);
    // Gives "hello World" and leaves the position at 11, the same rule as for memory streams.
    EXPECT_EQ(ZVStreamWriteAt("W", 1, 6, stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamTell(stream), 11);
    EXPECT_TRUE(ZVStreamIsAtEnd(stream));
    ASSERT_EQ(ZVStreamSeek(stream, 5), kZVStreamStatusNormal);
    // Cuts at position 5, which leaves the "hello" read back below.
    EXPECT_EQ(ZVStreamTruncate(stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamSync(stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamTell(stream), 5);
    EXPECT_EQ(ZVStreamFlush(stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamSeek(stream, -1), kZVStreamStatusError);
    void *taken = nullptr;
    uint32_t taken_length = 0;
    // A file stream has no memory block to give away. The call still ends the use of this stream,
    // and the file is then opened again for reading only.
    EXPECT_EQ(ZVStreamTakeBufferAndClose(stream, taken, taken_length), kZVStreamStatusError);

    stream = OpenFileStream(folder.File("f"));
    ASSERT_NE(stream, nullptr);
    char buffer[16];
    uint32_t got;
    // Sixteen bytes are asked for and five arrive, hence end of file and not normal.
    EXPECT_EQ(ZVStreamRead(buffer, 16, stream, got), kZVStreamStatusEOF);
    EXPECT_EQ(std::string(buffer, got), "hello");
    // Writing through a handle opened for reading fails and says why.
    errno = 0;
    // errno is cleared just before, so a value other than zero must come from this write.
    EXPECT_EQ(ZVStreamWrite("x", 1, 1, stream), kZVStreamStatusError);
    EXPECT_NE(errno, 0);
    ZVStreamRelease(stream);

    // A stream without a handle fails every read with the system's error.
    stream = ZVSystemStreamCreate(kZVPlatformNoHandle, false);
    ASSERT_NE(stream, nullptr);
    errno = 0;
    EXPECT_FALSE(stream->Read(buffer, 1, got));
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(ZVStreamGetLength(stream), 0);
    ZVStreamRelease(stream);
}

TEST(FileStream, DetectsMarksAndRestoresThePosition)
{
    TempFolder folder;
    WriteFile(folder.File("f"), "\xEF\xBB\xBFtext");
    ZVStreamHandle *stream = OpenFileStream(folder.File("f"));
    ASSERT_NE(stream, nullptr);
    // Position 4 lies behind the three mark bytes, so detection has to go to the start of the file
    // and come back.
    ASSERT_EQ(ZVStreamSeek(stream, 4), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamDetectTextEncoding(stream), kZVFileEncodingUTF8);
    EXPECT_EQ(ZVStreamTell(stream), 4);
    ZVStreamRelease(stream);

    WriteFile(folder.File("g"), "");
    stream = OpenFileStream(folder.File("g"));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ZVStreamDetectTextEncoding(stream), kZVFileEncodingNative);
    ZVStreamRelease(stream);
}

// Positions and lengths beyond 4 GB are neither cut to 32 bits nor wrapped.
TEST(FileStream, SixtyFourBitPositions)
{
    TempFolder folder;
    // Cut to 32 bits this length would be 1 GiB + 3, so a narrowed value cannot pass by chance.
    const int64_t length = 5 * kGiB + 3;
    WriteSparseFile(folder.File("big"), length, "\xFF\xFEtail");
    ZVStreamHandle *stream = OpenFileStream(folder.File("big"));
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};

    EXPECT_EQ(ZVStreamGetLength(stream), length);
    ASSERT_EQ(ZVStreamSeekFromEnd(stream, -4), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamTell(stream), length - 4);
    char buffer[8];
    ASSERT_EQ(ZVStreamReadExact(buffer, 4, stream), kZVStreamStatusNormal);
    EXPECT_EQ(std::string(buffer, 4), "tail");
    EXPECT_TRUE(ZVStreamIsAtEnd(stream));

    // The mark of a file that starts with zeros is none; the 64-bit position comes back whole.
    ASSERT_EQ(ZVStreamSeek(stream, 4 * kGiB + 8), kZVStreamStatusNormal);
    // The mark is looked up at offset 0, where the sparse file holds zeros. If the saved position
    // were cut to 32 bits, the stream would come back to 8.
    EXPECT_EQ(ZVStreamDetectTextEncoding(stream), kZVFileEncodingNative);
    EXPECT_EQ(ZVStreamTell(stream), 4 * kGiB + 8);
    // The distance is 1 GiB - 11, which leads across from beyond 4 GB to six bytes before the end.
    ASSERT_EQ(ZVStreamSeekRelative(stream, length - 6 - (4 * kGiB + 8)), kZVStreamStatusNormal);
    ASSERT_EQ(ZVStreamReadExact(buffer, 6, stream), kZVStreamStatusNormal);
    EXPECT_EQ(std::string(buffer, 6), "\xFF\xFEtail");
}

TEST(MappedFileStream, MapsTheWholeFileBeyondFourGigabytes)
{
    TempFolder folder;
    // Passes 4 GiB by one 4096-byte block and five more bytes, so the length is not a multiple of
    // that size either.
    const int64_t length = 4 * kGiB + 4096 + 5;
    WriteSparseFile(folder.File("big"), length, "mapped");
    ZVStreamHandle *stream = OpenMappedStream(folder.File("big"));
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};

    EXPECT_EQ(ZVStreamGetLength(stream), length);
    EXPECT_NE(stream->GetNativeHandle(), nullptr);
    ASSERT_EQ(ZVStreamSeekFromEnd(stream, -6), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamTell(stream), length - 6);
    char buffer[8];
    uint32_t got;
    // Eight bytes are asked for and six remain, so the read is short but delivers them.
    EXPECT_EQ(ZVStreamRead(buffer, 8, stream, got), kZVStreamStatusEOF);
    EXPECT_EQ(std::string(buffer, got), "mapped");
    // As with memory streams, the length itself is the last valid position. The view is read-only,
    // so write and truncate fail below.
    EXPECT_EQ(ZVStreamSeek(stream, length + 1), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamWrite("x", 1, 1, stream), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTruncate(stream), kZVStreamStatusError);
}

TEST(MappedFileStream, SmallFilesAndEmptyOnes)
{
    TempFolder folder;
    WriteFile(folder.File("f"), std::string("\xFE\xFF\x00\x41", 4));
    ZVStreamHandle *stream = OpenMappedStream(folder.File("f"));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ZVStreamGetLength(stream), 4);
    EXPECT_EQ(ZVStreamDetectTextEncoding(stream), kZVFileEncodingUTF16BE);
    // The native handle is the address of the view, so the file's bytes can be read through it
    // directly.
    EXPECT_EQ(memcmp(stream->GetNativeHandle(), "\xFE\xFF\x00\x41", 4), 0);
    ZVStreamRelease(stream);

    // An empty file cannot be mapped: the caller reads it plainly.
    WriteFile(folder.File("empty"), "");
    EXPECT_EQ(OpenMappedStream(folder.File("empty")), nullptr);
}

// Another process cuts the file while it is mapped: reads fail instead of faulting.
TEST(MappedFileStream, TruncatedByAnotherProcess)
{
    TempFolder folder;
    std::string path = folder.File("cut");
    // Spans many pages, so the later accesses touch pages other than the one read first.
    WriteFile(path, std::string(256 * 1024, 'm'));
    ZVStreamHandle *stream = OpenMappedStream(path);
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};

    char buffer[16];
    ASSERT_EQ(ZVStreamReadExact(buffer, 16, stream), kZVStreamStatusNormal);
    EXPECT_EQ(std::string(buffer, 16), std::string(16, 'm'));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which skips destructors and exit handlers; otherwise it
    // could remove the folder or print buffered output a second time.
    if (child == 0)
        _exit(truncate(path.c_str(), 0) == 0 ? 0 : 1);
    int status = 0;
    // Waiting for the child guarantees that the file has been cut before the reads below.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The stream keeps the length it had when it was mapped, so this seek still succeeds and only
    // the read finds the data gone.
    ASSERT_EQ(ZVStreamSeek(stream, 128 * 1024), kZVStreamStatusNormal);
    uint32_t got = 0;
    EXPECT_EQ(ZVStreamRead(buffer, 16, stream, got), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamReadExact(buffer, 16, stream), kZVStreamStatusError);
    // Who reads the view directly sees zeros, not a crash.
    const uint8_t *bytes = static_cast<const uint8_t *>(stream->GetNativeHandle());
    // At 200 KiB, well away from the 16 bytes the failed reads asked for at 128 KiB, so it checks
    // a part of the view they did not request.
    EXPECT_EQ(bytes[200 * 1024], 0);
}

TEST(PipeStream, ReadsWhatIsWaitingAndNeverBlocks)
{
    ZVPlatformHandle read_end, write_end;
    ASSERT_TRUE(ZVPlatformPipeCreate(read_end, write_end));
    // The true marks the handle as a pipe, which selects reads that take only what is waiting.
    ZVStreamHandle *stream = ZVSystemStreamCreate(read_end, true);
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};

    char buffer[16];
    uint32_t got = 99;
    // An empty pipe whose writer is still open gives a normal status and no bytes, so a count of
    // zero is not the end here.
    EXPECT_EQ(ZVStreamRead(buffer, 16, stream, got), kZVStreamStatusNormal);
    EXPECT_EQ(got, 0u);

    uint64_t written;
    ASSERT_TRUE(ZVPlatformFileWrite(write_end, "abcdef", 6, written));
    EXPECT_EQ(ZVStreamRead(buffer, 4, stream, got), kZVStreamStatusNormal);
    EXPECT_EQ(std::string(buffer, got), "abcd");
    ASSERT_EQ(ZVStreamPutBack('d', stream), kZVStreamStatusNormal);
    // The held 'd' comes first and the two waiting bytes follow in the same read; 16 were asked
    // for, but the read does not wait for more.
    EXPECT_EQ(ZVStreamRead(buffer, 16, stream, got), kZVStreamStatusNormal);
    EXPECT_EQ(std::string(buffer, got), "def");

    // Once the writer is gone the read fails at the end; a byte held back still comes first.
    ASSERT_TRUE(ZVPlatformFileWrite(write_end, "g", 1, written));
    ASSERT_TRUE(ZVPlatformFileClose(write_end));
    // Bytes written before the writer closed are still delivered as a normal read.
    EXPECT_EQ(ZVStreamRead(buffer, 16, stream, got), kZVStreamStatusNormal);
    EXPECT_EQ(std::string(buffer, got), "g");
    ASSERT_EQ(ZVStreamPutBack('g', stream), kZVStreamStatusNormal);
    // Unlike a file, a pipe lets a short read succeed when it delivers the held byte, even though
    // the writer is gone.
    EXPECT_EQ(ZVStreamRead(buffer, 16, stream, got), kZVStreamStatusNormal);
    EXPECT_EQ(std::string(buffer, got), "g");
    // With no byte held, no data and no writer, the read fails; the end flag is what tells this
    // from another error.
    EXPECT_EQ(ZVStreamRead(buffer, 16, stream, got), kZVStreamStatusError);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(stream->IsEOF());
}

TEST(StandardStream, HandlesAndTheInputStreamsWrite)
{
    ZVStreamHandle *input = ZVStandardStreamCreate(-10);
    ASSERT_NE(input, nullptr);
    // Writing to the input stream reports success, so code that writes to whichever standard
    // stream it was given does not fail here.
    EXPECT_EQ(ZVStreamWrite("ignored", 1, 7, input), kZVStreamStatusNormal);
    ZVStreamRelease(input);
    // The process keeps its descriptors after the streams over them are closed.
    EXPECT_NE(fcntl(0, F_GETFD), -1);

    ZVStreamHandle *error = ZVStandardStreamCreate(-12);
    ASSERT_NE(error, nullptr);
    // The native handle is the descriptor number itself, carried in a pointer: 2 for error and 1
    // for output below.
    EXPECT_EQ(error->GetNativeHandle(), reinterpret_cast<void *>(intptr_t(2)));
    // Writes zero bytes, so nothing is mixed into the test's own output.
    EXPECT_EQ(ZVStreamWrite("", 1, 0, error), kZVStreamStatusNormal);
    ZVStreamRelease(error);
    EXPECT_NE(fcntl(2, F_GETFD), -1);

    ZVStreamHandle *output = ZVStandardStreamCreate(-11);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetNativeHandle(), reinterpret_cast<void *>(intptr_t(1)));
    ZVStreamRelease(output);

    // Numbers other than the three used above give no stream.
    EXPECT_EQ(ZVStandardStreamCreate(-13), nullptr);
    EXPECT_EQ(ZVStandardStreamCreate(0), nullptr);
}
// A pseudo-terminal stands in for a serial port: a file-like stream that reads what arrived.
TEST(SerialStream, ReadsAndWritesThroughAPseudoTerminal)
{
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    // The other side can be opened only after the master has been granted and unlocked.
    ASSERT_EQ(unlockpt(master), 0);
    ZVPlatformHandle port;
    ASSERT_TRUE(ZVPlatformSerialOpen(ptsname(master), port));
    ZVStreamHandle *stream = ZVSystemStreamCreate(port, false);
    ASSERT_NE(stream, nullptr);

    // Sent without a line end. A terminal in line mode would hold the bytes back until one came,
    // so this also checks that opening the port turned that mode off.
    ASSERT_EQ(write(master, "ping", 4), 4);
    // The read must not start before the bytes have crossed the terminal, so the test waits for
    // the port to become readable.
    ASSERT_TRUE(ZVPlatformHandleWaitReadable(port, 5000));
    char buffer[16];
    uint32_t got = 0;
    ASSERT_TRUE(stream->Read(buffer, 4, got));
    EXPECT_EQ(std::string(buffer, got), "ping");

    EXPECT_EQ(ZVStreamWrite("pong", 1, 4, stream), kZVStreamStatusNormal);
    char echo[4];
    size_t have = 0;
    // One read of the master may return only part of the text, so the loop collects until four
    // bytes are there.
    while (have < 4)
    {
        ssize_t n = read(master, echo + have, 4 - have);
        ASSERT_GT(n, 0);
        have += size_t(n);
    }
    // Were the port still echoing its input, "ping" would arrive here first.
    EXPECT_EQ(std::string(echo, 4), "pong");
    // Releasing the stream closes the port; the master was opened by the test itself and is closed
    // separately.
    ZVStreamRelease(stream);
    close(master);
}
