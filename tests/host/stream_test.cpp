// Stream handles over memory and callbacks: positions, put-back, growth, statuses and
// byte-order marks.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/stream.h"

namespace
{

// Closes a stream at the end of a test, whatever happens.
struct StreamCloser
{
    // Owned by the closer, so a failed ASSERT, which returns from the test early, still releases
    // the stream.
    ZVStreamHandle *stream;
    ~StreamCloser() { ZVStreamRelease(stream); }
};

} // namespace

// The position may equal the length, here 5, but not pass it, and a refused seek leaves it where
// it was.
TEST(MemoryStream, SeekToTheEndAndNoFurther)
{
    static const char kBytes[] = "hello";
    ZVStreamHandle *stream = ZVMemoryStreamCreate(kBytes, 5);
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};

    EXPECT_EQ(ZVStreamSeek(stream, 5), kZVStreamStatusNormal);
    char buffer[4];
    // Starts at a wrong value, so the 0 below shows that Read sets the count.
    uint32_t got = 99;
    // The member Read succeeds with 0 bytes at the end; end of data shows in IsEOF, not in the
    // result.
    EXPECT_TRUE(stream->Read(buffer, 1, got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(stream->IsEOF());

    EXPECT_EQ(ZVStreamSeek(stream, 6), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTell(stream), 5);
    EXPECT_EQ(ZVStreamSeek(stream, -1), kZVStreamStatusError);
    // Counts from the length: 5 - 2 = 3. Moving back also clears the end-of-data state checked
    // below.
    EXPECT_EQ(ZVStreamSeekFromEnd(stream, -2), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamTell(stream), 3);
    EXPECT_FALSE(stream->IsEOF());
    EXPECT_EQ(ZVStreamSeekRelative(stream, -3), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamTell(stream), 0);
    // Offsets whose sum would overflow fail instead of wrapping.
    ASSERT_EQ(ZVStreamSeek(stream, 1), kZVStreamStatusNormal);
    // Position 1 matters: from 0 the sum would be INT64_MAX, which is past the end but does not
    // overflow.
    EXPECT_EQ(ZVStreamSeekRelative(stream, INT64_MAX), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamSeekFromEnd(stream, INT64_MIN), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTell(stream), 1);
}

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
    // One byte is left of the two asked for. The wrapper reports EOF yet still delivers that byte,
    // so callers must look at the count as well as the status.
    EXPECT_EQ(ZVStreamRead(buffer, 2, stream, got), kZVStreamStatusEOF);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(buffer[0], 'c');
    EXPECT_TRUE(ZVStreamIsAtEnd(stream));

    ASSERT_EQ(ZVStreamSeek(stream, 0), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamReadExact(buffer, 3, stream), kZVStreamStatusNormal);
    ASSERT_EQ(ZVStreamSeek(stream, 1), kZVStreamStatusNormal);
    // From offset 1 only two bytes remain, and an exact read treats a short result as an error,
    // not as EOF.
    EXPECT_EQ(ZVStreamReadExact(buffer, 3, stream), kZVStreamStatusError);

    EXPECT_EQ(ZVStreamRead(nullptr, 1, stream, got), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamRead(buffer, 1, nullptr, got), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamReadExact(buffer, 1, nullptr), kZVStreamStatusError);

    // While the abort flag is set every read through the wrappers fails.
    ASSERT_EQ(ZVStreamSeek(stream, 0), kZVStreamStatusNormal);
    // The flag is global. Only EXPECT checks stand between setting and clearing it, because a
    // failed ASSERT would return with it still set.
    ZVMemoryAbortFlag = true;
    EXPECT_EQ(ZVStreamRead(buffer, 1, stream, got), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamReadExact(buffer, 1, stream), kZVStreamStatusError);
    ZVMemoryAbortFlag = false;
    EXPECT_EQ(ZVStreamReadExact(buffer, 1, stream), kZVStreamStatusNormal);
}

// Putting back moves the position one byte back and ignores the character given: after reading
// "xy", two calls with 'q' return to 0 and the next read gives 'x'.
TEST(MemoryStream, PutBackRereadsTheBufferedByte)
{
    static const char kBytes[] = "xyz";
    ZVStreamHandle *stream = ZVMemoryStreamCreate(kBytes, 3);
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};

    // At position 0 there is no earlier byte to step back to.
    EXPECT_EQ(ZVStreamPutBack('q', stream), kZVStreamStatusError);
    char buffer[2];
    uint32_t got;
    ASSERT_TRUE(stream->Read(buffer, 2, got));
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
    // Compares addresses: the stream works on the caller's block itself, so the block must outlive
    // the stream.
    EXPECT_EQ(stream->GetNativeHandle(), kBytes);
    EXPECT_EQ(ZVStreamWrite("z", 1, 1, stream), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTruncate(stream), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamGetLength(stream), 3);
    void *buffer = nullptr;
    uint32_t length = 0;
    // The block belongs to the caller and can't be handed over, so the out pointer stays null.
    EXPECT_EQ(ZVStreamTakeBufferAndClose(stream, buffer, length), kZVStreamStatusError);
    EXPECT_EQ(buffer, nullptr);
}

// The capacity is the first multiple of 4096 strictly above the bytes written: 4095 fits in 4096,
// exactly 4096 takes 8192, and 10000 takes 3 * 4096 = 12288.
TEST(MemoryStream, GrowsInFourKilobyteSteps)
{
    struct Case { uint32_t written; size_t capacity; };
    static const Case kCases[] = {{1, 4096}, {4095, 4096}, {4096, 8192}, {10000, 12288}};
    for (const Case &c : kCases)
    {
        ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
        ASSERT_NE(stream, nullptr);
        std::string bytes(c.written, 'w');
        EXPECT_EQ(ZVStreamWrite(bytes.data(), 1, c.written, stream), kZVStreamStatusNormal);
        // The allocator may round a request up, so the usable size is checked against a range less
        // than one step wide rather than for equality.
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
    // Size 2 times count 3 writes 6 bytes.
    EXPECT_EQ(ZVStreamWrite("abcdef", 2, 3, stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamGetLength(stream), 6);
    // Overwrites two bytes at offset 1, giving "aXYdef", and leaves the position at 6.
    EXPECT_EQ(ZVStreamWriteAt("XY", 2, 1, stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamTell(stream), 6);
    // Offset 7 lies beyond the length of 6; the write is refused rather than leaving a gap.
    EXPECT_EQ(ZVStreamWriteAt("XY", 2, 7, stream), kZVStreamStatusError);
    // Writing past the end after a seek back extends the length.
    ASSERT_EQ(ZVStreamSeek(stream, 5), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamWrite("gh", 1, 2, stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamGetLength(stream), 7);
    ASSERT_EQ(ZVStreamSeek(stream, 4), kZVStreamStatusNormal);
    // Cuts at the current position, so "aXYdegh" becomes "aXYd".
    EXPECT_EQ(ZVStreamTruncate(stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamGetLength(stream), 4);
    // A size times count that does not fit 32 bits is refused, not wrapped.
    EXPECT_EQ(ZVStreamWrite("a", 0x10000, 0x10001, stream), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamGetLength(stream), 4);
    EXPECT_EQ(ZVStreamWrite("a", 1, 1, nullptr), kZVStreamStatusError);

    void *buffer = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(ZVStreamTakeBufferAndClose(stream, buffer, length), kZVStreamStatusNormal);
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(std::string(static_cast<char *>(buffer), length), "aXYd");
    // The block now belongs to the caller and is released with free, not through the stream.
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
    // Unlike ZVStreamTakeBufferAndClose, the member call leaves the stream open, so it still needs
    // its own release at the end.
    ASSERT_TRUE(stream->TakeBuffer(buffer, length));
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
    // Entries holding zero bytes that matter are built with an explicit length, since a plain
    // literal would end at the first zero. FF FE 00 00 begins with the two-byte UTF-16 mark, so
    // the longer mark has to win; with only three of its bytes present the answer is UTF-16LE.
    const Case kCases[] = {
        {"", kZVFileEncodingNative},
        {"A", kZVFileEncodingNative},
        {"AB", kZVFileEncodingNative},
        {"\xFE\xFF", kZVFileEncodingUTF16BE},
        {"\xFF\xFE", kZVFileEncodingUTF16LE},
        {"\xFF\xFE\x41\x00", kZVFileEncodingUTF16LE},
        {"\xFE\xFF\x00\x41", kZVFileEncodingUTF16BE},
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
        ZVStreamHandle *stream = ZVMemoryStreamCreate(c.bytes.data(), uint32_t(c.bytes.size()));
        ASSERT_NE(stream, nullptr);
        // Starting halfway, at 2 for a four-byte case, shows that detection looks at the start of
        // the data wherever the position is, and then restores it.
        int64_t start = c.bytes.size() / 2;
        ASSERT_EQ(ZVStreamSeek(stream, start), kZVStreamStatusNormal);
        EXPECT_EQ(ZVStreamDetectTextEncoding(stream), c.expected) << c.bytes.size();
        EXPECT_EQ(ZVStreamTell(stream), start);
        ZVStreamRelease(stream);
    }
}

namespace
{

// A callback source over a string, recording the seeks it was asked for.
struct CallbackSource
{
    std::string bytes;
    uint64_t position = 0;
    // Returned by SourceRead after it has copied its bytes, so a test can force a result code
    // whatever data is left.
    int32_t read_result = 0;
    uint64_t last_seek = 0;
};

int32_t SourceRead(void *context, void *buffer, uint32_t count, uint32_t &r_read)
{
    CallbackSource *source = static_cast<CallbackSource *>(context);
    uint64_t available = source->bytes.size() - source->position;
    // Clamped to what is left, which gives 0 at the end. The subtraction can't go below zero
    // because SourceSeekSet refuses positions past the size.
    r_read = uint32_t(std::min<uint64_t>(count, available));
    memcpy(buffer, source->bytes.data() + source->position, r_read);
    source->position += r_read;
    return source->read_result;
}

int64_t SourceTell(void *context) { return int64_t(static_cast<CallbackSource *>(context)->position); }

int32_t SourceSeekSet(void *context, uint32_t low, uint32_t high)
{
    CallbackSource *source = static_cast<CallbackSource *>(context);
    // Recorded before the range check, so a test can see the offset of a refused seek too.
    source->last_seek = uint64_t(high) << 32 | low;
    // Seeking exactly to the end is allowed; a nonzero result means failure.
    if (source->last_seek > source->bytes.size())
        return 2;
    source->position = source->last_seek;
    return 0;
}

int32_t SourceSeekCur(void *context, uint32_t low, uint32_t high)
{
    CallbackSource *source = static_cast<CallbackSource *>(context);
    // Goes through SourceSeekSet to share its range check, so last_seek holds the resulting
    // position, not the distance: 3 moved by 4 records 7.
    return SourceSeekSet(context, uint32_t(source->position + low), high);
}

// Filled by position, so the order must match the fields of ZVStreamCallbacks.
const ZVStreamCallbacks kSourceCallbacks = {SourceRead, SourceTell, SourceSeekSet, SourceSeekCur};

} // namespace

TEST(CallbackStream, ForwardsReadsTellAndSeeks)
{
    CallbackSource source;
    source.bytes = "0123456789";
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
    // The halves were 1 and 0x23456789. The source refused the offset, being only 10 bytes long,
    // but had already recorded it.
    EXPECT_EQ(source.last_seek, 0x123456789ull);
    // The table has no callback that tells the length, so seeking from the end fails and the
    // length below reads 0 although the source has data.
    EXPECT_EQ(ZVStreamSeekFromEnd(stream, 0), kZVStreamStatusError);

    EXPECT_EQ(ZVStreamGetLength(stream), 0);
    EXPECT_EQ(stream->GetNativeHandle(), nullptr);
    EXPECT_EQ(ZVStreamWrite("a", 1, 1, stream), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamPutBack('a', stream), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTruncate(stream), kZVStreamStatusError);
    // Flush and sync succeed with nothing to do, while the calls that would change data are
    // refused.
    EXPECT_EQ(ZVStreamFlush(stream), kZVStreamStatusNormal);
    EXPECT_EQ(ZVStreamSync(stream), kZVStreamStatusNormal);

    // End of data from the callback is a failed read, so the wrapper answers 2, not 3.
    source.read_result = 3;
    EXPECT_EQ(ZVStreamRead(buffer, 3, stream, got), kZVStreamStatusError);
    EXPECT_TRUE(stream->IsEOF());
    // End of data is not sticky: the next successful read clears it.
    source.read_result = 0;
    EXPECT_EQ(ZVStreamRead(buffer, 1, stream, got), kZVStreamStatusNormal);
    EXPECT_FALSE(stream->IsEOF());
    // A failure code other than 3 fails the read without marking end of data.
    source.read_result = 7;
    EXPECT_EQ(ZVStreamRead(buffer, 1, stream, got), kZVStreamStatusError);
    EXPECT_FALSE(stream->IsEOF());
}

TEST(CallbackStream, TableWithoutRead)
{
    // Zero-initialised, so every callback pointer is null and the stream must answer by itself.
    static const ZVStreamCallbacks kEmpty = {};
    ZVStreamHandle *stream = ZVCallbackStreamCreate(&kEmpty, nullptr);
    ASSERT_NE(stream, nullptr);
    StreamCloser closer{stream};
    char buffer[1];
    uint32_t got = 5;
    EXPECT_FALSE(stream->Read(buffer, 1, got));
    // A failed read still sets the count, replacing the 5.
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(ZVStreamSeek(stream, 0), kZVStreamStatusError);
    EXPECT_EQ(ZVStreamTell(stream), 0);
}
