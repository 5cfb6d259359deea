// Tests of the capsule reader: section headers and padding, the running digest, the section
// stream's reads, seeks and step back, streaming of large sections, buffered mode, and capsules
// that are damaged, truncated or written by Python's zlib.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capsule_fixture.h"
#include "system/capsule.h"
#include "system/digest.h"
#include "system/stream.h"

namespace
{

struct Delivered
{
    uint32_t type;
    uint32_t length;
    Bytes digest;
    Bytes data;
    bool streamed; // a callback stream rather than a memory stream over a buffer
};

// Reads each section whole (in pieces of `piece` bytes) unless reading is off.
struct Recorder
{
    std::vector<Delivered> sections;
    bool read = true;
    uint32_t piece = 1000;
    int fail_at = -1; // the callback answers false for this section
};

bool RecordSection(void *context, const uint8_t digest[16], uint32_t type, uint32_t length, ZVStreamHandle *stream)
{
    Recorder &recorder = *static_cast<Recorder *>(context);
    Delivered d{type, length, Bytes(digest, digest + 16), {}, stream->GetNativeHandle() == nullptr};
    if (recorder.read)
    {
        Bytes piece(recorder.piece);
        for (;;)
        {
            uint32_t got = 0;
            if (ZVStreamRead(piece.data(), recorder.piece, stream, got) == kZVStreamStatusError)
                return false;
            if (got == 0)
                break;
            d.data.insert(d.data.end(), piece.begin(), piece.begin() + got);
        }
    }
    recorder.sections.push_back(d);
    return int(recorder.sections.size()) - 1 != recorder.fail_at;
}

// Runs the reader over the whole input as final, in one fill.
bool ProcessAll(const Bytes &input, Recorder &recorder)
{
    ZVCapsule *capsule;
    if (!ZVCapsuleCreate(RecordSection, &recorder, capsule))
        return false;
    bool ok = ZVCapsuleFillFromMemory(capsule, input.data(), uint32_t(input.size()), true) &&
              ZVCapsuleProcess(capsule);
    ZVCapsuleDestroy(capsule);
    return ok;
}

Bytes DigestOfPrefix(const Bytes &inflated, size_t length)
{
    Bytes digest(16);
    ZVMD5Digest(inflated.data(), length, digest.data());
    return digest;
}

TEST(CapsuleHeader, ShortAndExtendedForms)
{
    struct Case
    {
        Bytes bytes;
        bool complete;
        uint32_t type, length, header_size;
    };
    const Case cases[] = {
        {{0x03, 0x00, 0x00, 0x05}, true, 3, 5, 4},
        {{0x7F, 0xFF, 0xFF, 0xFF}, true, 127, 0xFFFFFF, 4},
        // A second word of 0x00000101 adds 128 to the type and 16,777,216 to the length.
        {{0x83, 0x00, 0x00, 0x05, 0x00, 0x00, 0x01, 0x01}, true, 131, 16777221, 8},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true, 0x7FFFFFFF, 0xFFFFFFFF, 8},
        {{0x83, 0x00, 0x00, 0x05, 0x00, 0x00}, false, 0, 0, 8},
        {{0x03, 0x00}, false, 0, 0, 4},
    };
    for (const Case &c : cases)
    {
        uint32_t type = 0, length = 0, header_size = 0;
        bool complete = ZVCapsuleDecodeHeader(c.bytes.data(), uint32_t(c.bytes.size()), type, length, header_size);
        EXPECT_EQ(complete, c.complete);
        EXPECT_EQ(header_size, c.header_size);
        if (c.complete)
        {
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(length, c.length);
        }
    }
}

// Every section arrives in order with its data and the digest of everything before its
// header; lengths 0 and 5 (3 padding bytes) and an extended header among them.
TEST(CapsuleReader, DeliversSectionsWithTheirDigests)
{
    CapsuleBuilder builder;
    builder.Section(1, Bytes{0});
    size_t after_first = builder.inflated.size();
    builder.Section(3, "hello");
    size_t after_second = builder.inflated.size();
    builder.Section(300, BytesOf("extended type"), true);
    size_t after_third = builder.inflated.size();
    builder.Section(0, Bytes{});

    Recorder recorder;
    ASSERT_TRUE(ProcessAll(builder.Deflated(), recorder));
    ASSERT_EQ(recorder.sections.size(), 4u);
    const uint32_t types[] = {1, 3, 300, 0};
    const char *data[] = {"", "hello", "extended type", ""};
    const size_t prefixes[] = {0, after_first, after_second, after_third};
    for (size_t i = 0; i < 4; i++)
    {
        const Delivered &d = recorder.sections[i];
        EXPECT_EQ(d.type, types[i]) << i;
        EXPECT_TRUE(d.streamed) << i;
        if (i == 0)
        {
            EXPECT_EQ(d.data, Bytes{0});
            EXPECT_EQ(d.digest, Bytes(16, 0)) << "the first section has no digest before it";
        }
        else
        {
            EXPECT_EQ(d.data, BytesOf(data[i])) << i;
            EXPECT_EQ(d.digest, DigestOfPrefix(builder.inflated, prefixes[i])) << i;
        }
    }
}

// A callback that reads nothing, or only part, still leaves the reader at the next header:
// the unread rest and the padding (which lies past the section stream's end) are skipped.
TEST(CapsuleReader, SkipsUnreadDataAndPadding)
{
    CapsuleBuilder builder;
    builder.Section(5, "12345").Section(6, "a").Section(7, "abcdefg").Section(9, NoiseBytes(10000, 4)).Section(0, Bytes{});
    for (bool read : {false, true})
    {
        Recorder recorder;
        recorder.read = read;
        recorder.piece = 3;
        ASSERT_TRUE(ProcessAll(builder.Deflated(), recorder)) << read;
        ASSERT_EQ(recorder.sections.size(), 5u);
        EXPECT_EQ(recorder.sections[1].type, 6u);
        EXPECT_EQ(recorder.sections[2].length, 7u);
        EXPECT_EQ(recorder.sections[4].type, 0u);
        EXPECT_EQ(recorder.sections[4].digest, DigestOfPrefix(builder.inflated, builder.inflated.size() - 4));
        if (read)
            EXPECT_EQ(recorder.sections[3].data, NoiseBytes(10000, 4));
    }
}

// The section stream: short reads at the end, the one step back, forward-only seeks.
bool ExerciseStream(void *context, const uint8_t digest[16], uint32_t type, uint32_t length, ZVStreamHandle *stream)
{
    std::vector<std::string> &failures = *static_cast<std::vector<std::string> *>(context);
    auto check = [&](bool condition, const char *what) {
        if (!condition)
            failures.push_back(what);
    };
    if (type == 1)
    {
        // "abcdef": reading 10 gives 6 and success.
        char buffer[10];
        uint32_t got = 99;
        check(ZVStreamRead(buffer, 10, stream, got) == kZVStreamStatusNormal && got == 6, "short read");
        check(memcmp(buffer, "abcdef", 6) == 0, "short read bytes");
        check(ZVStreamRead(buffer, 10, stream, got) == kZVStreamStatusNormal && got == 0, "read at end");
        check(ZVStreamRead(buffer, 0, stream, got) == kZVStreamStatusNormal && got == 0, "read of 0");
    }
    else if (type == 2)
    {
        // "ABCDEFGH"
        char byte = 0;
        check(ZVStreamSeekRelative(stream, -1) == kZVStreamStatusError, "step back before any read");
        check(ZVStreamReadExact(&byte, 1, stream) == kZVStreamStatusNormal && byte == 'A', "first byte");
        check(ZVStreamSeekRelative(stream, -1) == kZVStreamStatusNormal, "step back");
        check(ZVStreamTell(stream) == 0, "tell after step back");
        check(ZVStreamSeekRelative(stream, -1) == kZVStreamStatusError, "second step back");
        check(ZVStreamSeekRelative(stream, 1) == kZVStreamStatusError, "move by +1");
        check(ZVStreamReadExact(&byte, 1, stream) == kZVStreamStatusNormal && byte == 'A', "byte again");
        check(ZVStreamSeek(stream, 1) == kZVStreamStatusNormal, "seek to current position");
        check(ZVStreamSeek(stream, 0) == kZVStreamStatusError, "seek backwards");
        check(ZVStreamSeek(stream, 9) == kZVStreamStatusError, "seek past the end");
        check(ZVStreamSeek(stream, int64_t(1) << 32) == kZVStreamStatusError, "seek past 4 GB");
        check(ZVStreamSeek(stream, 5) == kZVStreamStatusNormal && ZVStreamTell(stream) == 5, "seek forward");
        check(ZVStreamSeekRelative(stream, -1) == kZVStreamStatusError, "step back after a seek");
        check(ZVStreamReadExact(&byte, 1, stream) == kZVStreamStatusNormal && byte == 'F', "byte after seek");
        check(ZVStreamSeek(stream, 8) == kZVStreamStatusNormal, "seek to the end");
        check(ZVStreamReadExact(&byte, 1, stream) == kZVStreamStatusError, "exact read at end");
    }
    else if (type == 3)
    {
        // A step back, then a seek: the pending byte counts as skipped.
        char byte;
        check(ZVStreamReadExact(&byte, 1, stream) == kZVStreamStatusNormal, "read");
        check(ZVStreamSeekRelative(stream, -1) == kZVStreamStatusNormal, "step back");
        check(ZVStreamSeek(stream, 2) == kZVStreamStatusNormal, "seek over the pending byte");
        check(ZVStreamReadExact(&byte, 1, stream) == kZVStreamStatusNormal && byte == 'z', "byte after pending seek");
    }
    return true;
}

TEST(CapsuleReader, SectionStreamReadsSeeksAndStepsBack)
{
    CapsuleBuilder builder;
    builder.Section(1, "abcdef").Section(2, "ABCDEFGH").Section(3, "xyz").Section(0, Bytes{});
    std::vector<std::string> failures;
    ZVCapsule *capsule;
    ASSERT_TRUE(ZVCapsuleCreate(ExerciseStream, &failures, capsule));
    Bytes input = builder.Deflated();
    ASSERT_TRUE(ZVCapsuleFillFromMemoryCopy(capsule, input.data(), uint32_t(input.size()), true));
    input.assign(input.size(), 0xEE); // the reader holds its own copy
    EXPECT_TRUE(ZVCapsuleProcess(capsule));
    ZVCapsuleDestroy(capsule);
    for (const std::string &failure : failures)
        ADD_FAILURE() << failure;
}

// A 600 KB section comes through a stream straight from the inflater, in small reads.
TEST(CapsuleReader, StreamsALargeSection)
{
    Bytes big = NoiseBytes(600 * 1024, 7);
    CapsuleBuilder builder;
    builder.Section(1, Bytes{0}).Section(3, big).Section(6, "after").Section(0, Bytes{});
    Recorder recorder;
    recorder.piece = 777;
    ASSERT_TRUE(ProcessAll(builder.Deflated(), recorder));
    ASSERT_EQ(recorder.sections.size(), 4u);
    EXPECT_TRUE(recorder.sections[1].streamed);
    EXPECT_EQ(recorder.sections[1].length, big.size());
    EXPECT_TRUE(recorder.sections[1].data == big);
    EXPECT_EQ(recorder.sections[2].data, BytesOf("after"));
    EXPECT_EQ(recorder.sections[2].digest, DigestOfPrefix(builder.inflated, 4 + 4 + 4 + big.size()));
}

// Before the final input, whole sections are buffered; one above 1 MB waits for the final
// input and is then streamed. Input arrives in small fills.
TEST(CapsuleReader, BuffersUntilTheFinalInput)
{
    Bytes big = NoiseBytes(1048577, 9);
    CapsuleBuilder builder;
    builder.Section(1, "small").Section(3, big).Section(0, Bytes{});
    Bytes input = builder.Deflated();

    Recorder recorder;
    ZVCapsule *capsule;
    ASSERT_TRUE(ZVCapsuleCreate(RecordSection, &recorder, capsule));
    size_t fed = 0;
    const size_t kFill = 1000;
    while (fed + kFill < input.size())
    {
        ASSERT_TRUE(ZVCapsuleFillFromMemory(capsule, input.data() + fed, kFill, false));
        ASSERT_TRUE(ZVCapsuleProcess(capsule));
        fed += kFill;
    }
    ASSERT_EQ(recorder.sections.size(), 1u);
    EXPECT_FALSE(recorder.sections[0].streamed);
    EXPECT_EQ(recorder.sections[0].data, BytesOf("small"));
    EXPECT_TRUE(ZVCapsuleIsWaiting(capsule));
    ASSERT_TRUE(ZVCapsuleFillFromMemory(capsule, input.data() + fed, uint32_t(input.size() - fed), true));
    EXPECT_TRUE(ZVCapsuleProcess(capsule));
    ZVCapsuleDestroy(capsule);
    ASSERT_EQ(recorder.sections.size(), 3u);
    EXPECT_TRUE(recorder.sections[1].streamed);
    EXPECT_TRUE(recorder.sections[1].data == big);
    EXPECT_EQ(recorder.sections[2].digest, DigestOfPrefix(builder.inflated, builder.inflated.size() - 4));
}

// The file form, from an offset, in the same reader as a memory block before it.
TEST(CapsuleReader, ReadsFromFiles)
{
    std::string folder = MakeTemporaryFolder();
    CapsuleBuilder builder;
    builder.Section(3, NoiseBytes(20000, 3)).Section(0, Bytes{});
    Bytes input = builder.Deflated();
    Bytes file = BytesOf("junk");
    file.insert(file.end(), input.begin() + 8, input.end());
    ASSERT_TRUE(WriteBytes(folder + "/capsule", file));

    Recorder recorder;
    ZVCapsule *capsule;
    ASSERT_TRUE(ZVCapsuleCreate(RecordSection, &recorder, capsule));
    ASSERT_TRUE(ZVCapsuleFillFromMemory(capsule, input.data(), 8, false));
    ASSERT_TRUE(ZVCapsuleFillFromFile(capsule, (folder + "/capsule").c_str(), 4, true));
    EXPECT_TRUE(ZVCapsuleProcess(capsule));
    EXPECT_FALSE(ZVCapsuleFillFromFile(capsule, (folder + "/missing").c_str(), 0, true));
    ZVCapsuleDestroy(capsule);
    ASSERT_EQ(recorder.sections.size(), 2u);
    EXPECT_TRUE(recorder.sections[0].data == NoiseBytes(20000, 3));

    // An empty range queues nothing: an empty capsule holds no sections.
    Recorder empty;
    ASSERT_TRUE(WriteBytes(folder + "/empty", Bytes{}));
    ASSERT_TRUE(ZVCapsuleCreate(RecordSection, &empty, capsule));
    ASSERT_TRUE(ZVCapsuleFillFromFile(capsule, (folder + "/empty").c_str(), 0, true));
    EXPECT_TRUE(ZVCapsuleProcess(capsule));
    ZVCapsuleDestroy(capsule);
    EXPECT_TRUE(empty.sections.empty());
    RemoveFolder(folder);
}

TEST(CapsuleReader, RefusesDamagedInput)
{
    CapsuleBuilder good;
    good.Section(1, Bytes{0}).Section(3, NoiseBytes(3000, 1)).Section(0, Bytes{});
    Bytes deflated = good.Deflated();

    struct Case
    {
        const char *name;
        Bytes input;
        size_t delivered; // sections handed over before the failure
    };
    std::vector<Case> cases;
    {
        Bytes corrupt = deflated;
        corrupt[0] = 0x07; // the last block, of the invalid type 3
        cases.push_back({"corrupt deflate data", corrupt, 0});
    }
    {
        Bytes trailing = deflated;
        trailing.insert(trailing.end(), 8192, 0);
        cases.push_back({"input left after the deflate stream", trailing, 3});
    }
    {
        Bytes odd = deflated;
        odd.push_back(0);
        odd.push_back(0);
        cases.push_back({"a length not in 4-byte units", odd, 3});
    }
    cases.push_back({"fewer than 4 bytes after the stream", good.Deflated(0), 2});
    {
        CapsuleBuilder b;
        b.Section(1, Bytes{0}).Raw({0x03, 0x00});
        cases.push_back({"the input ends inside a header", b.Deflated(), 1});
    }
    {
        CapsuleBuilder b;
        b.Section(1, Bytes{0}).Header(3, 100).Raw(BytesOf("only a little"));
        cases.push_back({"the input ends inside a section", b.Deflated(), 2});
    }
    {
        // A length near 4 GB must not round its padding to nothing.
        CapsuleBuilder b;
        b.Header(3, 0xFFFFFFFDu, true).Raw(Bytes(12, 0)).Section(0, Bytes{});
        cases.push_back({"an extended length near 4 GB", b.Deflated(), 1});
    }
    for (const Case &c : cases)
    {
        Recorder recorder;
        recorder.read = false;
        EXPECT_FALSE(ProcessAll(c.input, recorder)) << c.name;
        EXPECT_EQ(recorder.sections.size(), c.delivered) << c.name;
    }

    // A callback that answers false stops the reader.
    Recorder stopping;
    stopping.fail_at = 1;
    EXPECT_FALSE(ProcessAll(deflated, stopping));
    EXPECT_EQ(stopping.sections.size(), 2u);
}

// A capsule written by Python's zlib (raw deflate, wbits -15) and struct (big-endian headers),
// with the digests hashlib computes for each section.
TEST(CapsuleReader, ReadsACapsuleWrittenByPython)
{
    std::string folder = MakeTemporaryFolder();
    const char *script = R"(
import hashlib, struct, sys, zlib
sections = [(1, b'\0'), (3, b'MAIN' * 50000), (6, b'aux'), (200, b'an extended type'),
            (8, b'put 1 into x\0'), (0, b'')]
body = bytearray()
digests = []
for kind, data in sections:
    digests.append(hashlib.md5(bytes(body)).hexdigest() if body else '0' * 32)
    if kind <= 0x7F and len(data) <= 0xFFFFFF:
        body += struct.pack('>I', kind << 24 | len(data))
    else:
        body += struct.pack('>II', 0x80000000 | (kind & 0x7F) << 24 | (len(data) & 0xFFFFFF),
                            (kind >> 7) << 8 | len(data) >> 24)
    body += data + b'\0' * (-len(data) % 4)
packer = zlib.compressobj(9, zlib.DEFLATED, -15)
stream = packer.compress(bytes(body)) + packer.flush()
stream += b'\0' * (4 + (-(len(stream) + 4)) % 4)
open(sys.argv[1], 'wb').write(stream)
open(sys.argv[2], 'w').write('\n'.join(digests))
)";
    ASSERT_TRUE(WriteBytes(folder + "/make.py", BytesOf(script)));
    ASSERT_TRUE(RunCommand("python3 " + folder + "/make.py " + folder + "/capsule " + folder + "/digests"));
    Bytes input, digests;
    ASSERT_TRUE(ReadBytes(folder + "/capsule", input));
    ASSERT_TRUE(ReadBytes(folder + "/digests", digests));

    Recorder recorder;
    ASSERT_TRUE(ProcessAll(input, recorder));
    ASSERT_EQ(recorder.sections.size(), 6u);
    const uint32_t types[] = {1, 3, 6, 200, 8, 0};
    std::string expected(digests.begin(), digests.end());
    std::string seen;
    for (size_t i = 0; i < 6; i++)
    {
        EXPECT_EQ(recorder.sections[i].type, types[i]);
        char hex[33];
        for (int b = 0; b < 16; b++)
            snprintf(hex + 2 * b, 3, "%02x", recorder.sections[i].digest[b]);
        seen += (i > 0 ? "\n" : "") + std::string(hex);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(recorder.sections[1].data.size(), 200000u);
    EXPECT_EQ(recorder.sections[3].data, BytesOf("an extended type"));
    RemoveFolder(folder);
}

} // namespace
