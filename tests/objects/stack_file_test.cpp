// Tests of the stack-file stream primitives, the object streams, the file header, and
// script-only stacks read from and written to files and streams.
#include "stacks/stack_file.h"
#include "objects/stack_file_stream.h"

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "system/mode_hooks.h"
#include "modules/global_properties.h"
#include "objects/object_services_install.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/variable.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

#include "stack_file_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Checks the stack-file code from the bottom up: integers and lengths, byte strings, value trees,
// lines, object streams and the file header, and last whole script-only stacks. Many tests write
// into a Writer, compare the exact bytes and hand them to a Reader; others feed bytes made by hand
// that claim more than they hold. Byte order, Mac charset and format version are globals that
// SetUp sets, so a test that changes one puts it back. Stacks that a test keeps are deleted in
// TearDown while the foundation is still up.
typedef std::vector<uint8_t> Bytes;

std::string Utf8(ZVStringRef string) { return StringText(string, "<none>"); }

// A memory stream being written; its bytes.
struct Writer
{
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    ~Writer() { ZVStreamRelease(stream); }
    // Returns a copy, so the bytes stay valid when the stream is written further or released. What
    // an object stream still buffers is not included until it is flushed.
    Bytes bytes()
    {
        const uint8_t *data = static_cast<const uint8_t *>(stream->GetNativeHandle());
        return Bytes(data, data + stream->GetLength());
    }
};

// A read-only stream over the bytes (kept alive by the reader).
struct Reader
{
    // Has to stay declared before stream: members are initialised in this order, and the stream is
    // made over this copy, not over the constructor's argument.
    Bytes bytes;
    ZVStreamHandle *stream;
    explicit Reader(const Bytes &b) : bytes(b), stream(ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()))) {}
    // Goes by the string's size, so NUL bytes inside it are kept.
    explicit Reader(const std::string &s) : Reader(Bytes(s.begin(), s.end())) {}
    ~Reader() { ZVStreamRelease(stream); }
};

// A stream that can neither tell its length nor move back more than a byte, like a capsule
// section.
struct CallbackSource
{
    Bytes bytes;
    uint64_t position = 0;
    bool stepped_back = false;
};
// Returns what is left when less than count remains, still with status 0. The position never
// passes the end, so the subtraction cannot wrap, and at the end r_read is 0.
int32_t CallbackRead(void *context, void *buffer, uint32_t count, uint32_t &r_read)
{
    CallbackSource &source = *static_cast<CallbackSource *>(context);
    uint64_t left = source.bytes.size() - source.position;
    r_read = uint32_t(count < left ? count : left);
    memcpy(buffer, source.bytes.data() + source.position, r_read);
    source.position += r_read;
    return 0;
}
int64_t CallbackTell(void *context) { return int64_t(static_cast<CallbackSource *>(context)->position); }
int32_t CallbackSeekSet(void *, uint32_t, uint32_t) { return 2; }
int32_t CallbackSeekCur(void *context, uint32_t low, uint32_t high)
{
    CallbackSource &source = *static_cast<CallbackSource *>(context);
    // The two halves together spell an offset of -1. One byte is the only move a call may make,
    // and at the start of the stream even that is refused.
    if (low != 0xFFFFFFFFu || high != 0xFFFFFFFFu || source.position == 0)
        return 2;
    source.position--;
    return 0;
}
// Filled by position: read, tell, absolute seek, relative seek. With no function for the length,
// code under test has to find the end by reading.
const ZVStreamCallbacks kCallbacks = {CallbackRead, CallbackTell, CallbackSeekSet, CallbackSeekCur};

class StackFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVObjectModelInstallServices();
        ZVStackFileVersion = 7000;
        // With this flag true, integers in a stream are big-endian, which the byte tables below
        // rely on. With the charset flag off, text bytes are read untranslated.
        ZVIOByteSwap = true;
        ZVIOMacCharset = false;
        ZVResultSetCString("");
        folder = MakeTempFolder("zv_stack_file_");
        // An empty folder name would turn the paths below into paths in the root directory.
        ASSERT_NE(folder, "");
    }
    void TearDown() override
    {
        // Deleted before the foundation is finalised, because the objects still hold names and
        // strings from it.
        for (ZVObject *object : made)
            ZVObjectDelete(object);
        made.clear();
        ASSERT_TRUE(RemoveFolder(folder));
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    // Only builds the name; nothing is created, so a leaf may also name a folder that does not
    // exist.
    std::string path(const char *leaf) { return folder + "/" + leaf; }
    static Bytes file_bytes(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void write_file(const std::string &file, const std::string &content)
    {
        std::ofstream out(file, std::ios::binary);
        out << content;
    }
    // Hands a stack to TearDown for deletion and returns it, so calls can be nested. Null is
    // passed through and not recorded, and a stack may be kept only once.
    ZVStack *keep(ZVStack *stack)
    {
        if (stack != nullptr)
            made.push_back(stack);
        return stack;
    }

    std::string folder;
    std::vector<ZVObject *> made;
};

// ---- Integers and lengths ------------------------------------------------------------------------

TEST_F(StackFileTest, CompactLengthsTakeOneWordBelow16384AndTwoAbove)
{
    struct Case { uint32_t length; Bytes bytes; };
    // The two-word form sets the top bit of the first word, puts the low 15 bits of the length
    // below it and the rest in the second word. For 40000 the low bits are 0x1C40, giving 9C 40,
    // and 40000 >> 15 is 1, giving 00 01. The largest length, 0x7FFFFFFF, fills both words.
    const Case cases[] = {
        {0, {0x00, 0x00}},
        {16383, {0x3F, 0xFF}},
        {16384, {0xC0, 0x00, 0x00, 0x00}},
        {40000, {0x9C, 0x40, 0x00, 0x01}},
        {0x7FFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case &c : cases)
    {
        Writer writer;
        ASSERT_EQ(ZVIOWriteCompactLength(c.length, writer.stream), kZVIOStatusNormal);
        EXPECT_EQ(writer.bytes(), c.bytes) << c.length;
        Reader reader(c.bytes);
        uint32_t length = 0;
        ASSERT_EQ(ZVIOReadCompactLength(length, reader.stream), kZVIOStatusNormal);
        EXPECT_EQ(length, c.length);
    }
    // A reader also accepts two words for a length that one would hold.
    Reader reader(Bytes{0x80, 0x05, 0x00, 0x00});
    uint32_t length = 0;
    ASSERT_EQ(ZVIOReadCompactLength(length, reader.stream), kZVIOStatusNormal);
    // The top bit of 0x8005 announces a second word. The low bits give 5, and the second word adds
    // nothing.
    EXPECT_EQ(length, 5u);
}

TEST_F(StackFileTest, IntegersAreBigEndianAndColoursSixBytes)
{
    Writer writer;
    ASSERT_EQ(ZVIOWriteUInt16(0x1234, writer.stream), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOWriteInt32(-2, writer.stream), kZVIOStatusNormal);
    // Only the three middle fields, red, green and blue, are stored, two bytes each. The zeros
    // around them never reach the stream, which makes twelve bytes for the whole test: 2 + 4 + 6.
    ZVColor color = {0, 0x0102, 0x0304, 0xFFFF, 0};
    ASSERT_EQ(ZVIOWriteColor(color, writer.stream), kZVIOStatusNormal);
    EXPECT_EQ(writer.bytes(), (Bytes{0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4, 0xFF, 0xFF}));
    Reader reader(writer.bytes());
    uint16_t u16 = 0;
    int32_t i32 = 0;
    ZVColor back = {};
    ASSERT_EQ(ZVIOReadUInt16(u16, reader.stream), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOReadInt32(i32, reader.stream), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOReadColor(back, reader.stream), kZVIOStatusNormal);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(back.red, 0x0102);
    EXPECT_EQ(back.blue, 0xFFFF);
    // Nothing more to read.
    uint8_t byte;
    // All twelve bytes are used up by now, so a read of even one byte has to report a failure.
    EXPECT_NE(ZVIOReadUInt8(byte, reader.stream), kZVIOStatusNormal);
}

TEST_F(StackFileTest, TheByteOrderFlagDecidesAndTheRestReadsAsData)
{
    // Readers of little-endian fields clear the flag for their duration.
    ZVIOByteSwap = false;
    Writer writer;
    ASSERT_EQ(ZVIOWriteUInt32(0x01020304, writer.stream), kZVIOStatusNormal);
    // Put back before anything else is read or written, since the flag is global.
    ZVIOByteSwap = true;
    EXPECT_EQ(writer.bytes(), (Bytes{4, 3, 2, 1}));
    uint16_t value = 0x1234;
    EXPECT_EQ(ZVSwapInt16InPlace(&value), 0x3412);
    uint32_t word = 0x01020304;
    EXPECT_EQ(ZVSwapInt32InPlace(&word), 0x04030201u);

    std::string text(40000, 'r');
    Reader reader(text);
    uint8_t first = 0;
    ASSERT_EQ(ZVIOReadUInt8(first, reader.stream), kZVIOStatusNormal);
    ZVDataRef data = nullptr;
    ASSERT_EQ(ZVIOReadRemainingData(reader.stream, data), kZVIOStatusNormal);
    // The rest starts at the current position, so of 40,000 bytes the one already read is missing.
    EXPECT_EQ(ZVDataGetByteCount(data), 39999u);
    ZVValueRelease(data);
}

// ---- Byte strings ----------------------------------------------------------------------------------

TEST_F(StackFileTest, ByteStringsCountTheirNulAndAnEmptyOneIsThePrefixAlone)
{
    Writer writer;
    ASSERT_EQ(ZVIOWriteCString("", writer.stream, 2), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOWriteCString(nullptr, writer.stream, 1), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOWriteCString("ab", writer.stream, 2), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOWriteBytes("xyz", 3, writer.stream, 4, false), kZVIOStatusNormal);
    // In order: 0 0 for the empty string with its two-byte prefix, one 0 for the null string with
    // a one-byte prefix, then 0 3 a b 0, where 3 counts the NUL. Last comes a four-byte 3 before x
    // y z, which has no NUL.
    EXPECT_EQ(writer.bytes(), (Bytes{0, 0, 0, 0, 3, 'a', 'b', 0, 0, 0, 0, 3, 'x', 'y', 'z'}));

    Reader reader(writer.bytes());
    // Starts as a pointer that is neither null nor valid, so the check below passes only if the
    // reader itself stores null for an empty string.
    char *text = reinterpret_cast<char *>(1);
    ASSERT_EQ(ZVIOReadCString(text, reader.stream, 2), kZVIOStatusNormal);
    EXPECT_EQ(text, nullptr);
    ASSERT_EQ(ZVIOReadCString(text, reader.stream, 1), kZVIOStatusNormal);
    EXPECT_EQ(text, nullptr);
    ASSERT_EQ(ZVIOReadCString(text, reader.stream, 2), kZVIOStatusNormal);
    EXPECT_STREQ(text, "ab");
    // The reader allocates the text and the caller frees it. An empty string needs no such call,
    // because it comes back as null.
    ZVMemoryDeallocate(text);
    uint32_t length = 0;
    ASSERT_EQ(ZVIOReadBytes(text, length, reader.stream, 4, false, false), kZVIOStatusNormal);
    // These bytes were written without a NUL, so the string is built from the length.
    EXPECT_EQ(std::string(text, length), "xyz");
    ZVMemoryDeallocate(text);
}

TEST_F(StackFileTest, AStringTooLongForItsPrefixFailsTheWriteInsteadOfBeingCut)
{
    std::string long_text(70000, 'q');
    struct Case { uint32_t length; uint32_t prefix; bool fits; };
    // The terminating NUL is counted too, so 254 characters need a prefix of 255, the most one
    // byte holds, and 255 characters would need 256. In the same way 65534 is the limit for two
    // bytes.
    const Case cases[] = {
        {254, 1, true}, {255, 1, false}, {65534, 2, true}, {65535, 2, false}, {70000, 2, false}, {70000, 4, true},
    };
    for (const Case &c : cases)
    {
        // Cleared for each case, so that the text of an earlier failure cannot pass for the text
        // of this one.
        ZVResultSetCString("");
        Writer writer;
        ZVIOStatus status = ZVIOWriteBytes(long_text.data(), c.length, writer.stream, c.prefix, true);
        EXPECT_EQ(status == kZVIOStatusNormal, c.fits) << c.length << " " << c.prefix;
        if (c.fits)
            EXPECT_EQ(writer.bytes().size(), c.prefix + c.length + 1);
        else
        {
            EXPECT_EQ(writer.bytes().size(), 0u) << "nothing of a string that does not fit is written";
            EXPECT_EQ(ResultText(), kZVIOErrorStringTooLong);
        }
    }
}

TEST_F(StackFileTest, APrefixLongerThanTheStreamFailsWithoutAllocatingIt)
{
    // A 4-byte prefix of nearly 4 GB over a stream of a few bytes, both on a stream that knows
    // its length and on one that does not.
    Bytes bytes = {0xFF, 0xFF, 0xFF, 0xF0, 'a', 'b', 'c'};
    Reader reader(bytes);
    char *text = nullptr;
    uint32_t length = 0;
    // This stream knows its length, so the prefix can be compared with what is left before memory
    // is asked for.
    EXPECT_EQ(ZVIOReadBytes(text, length, reader.stream, 4, true, false), kZVIOStatusError);
    EXPECT_EQ(text, nullptr);

    CallbackSource source{bytes};
    ZVStreamHandle *stream = ZVCallbackStreamCreate(&kCallbacks, &source);
    // Here no length is available, so the prefix cannot be checked in advance and the failure has
    // to come when the bytes run out.
    EXPECT_EQ(ZVIOReadBytes(text, length, stream, 4, true, false), kZVIOStatusError);
    EXPECT_EQ(text, nullptr);
    ZVStreamRelease(stream);

    // The same for a compact string and data in a value tree.
    Reader compact(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'a'});
    ZVStringRef string = nullptr;
    // Read as a compact length, the four FF bytes claim 0x7FFFFFFF bytes, with a single one behind
    // them.
    EXPECT_NE(ZVIOReadStringRefNew(string, compact.stream, true), kZVIOStatusNormal);
    // Tag 10 is non-empty data with a four-byte length, again far more than the two bytes that
    // follow.
    Reader data(Bytes{10, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2});
    ZVValueRef value = nullptr;
    EXPECT_NE(ZVIOReadValue(value, data.stream), kZVIOStatusNormal);
    EXPECT_EQ(value, nullptr);
}

TEST_F(StackFileTest, StringFormsRoundTrip)
{
    // The text is "café €": six characters, all of which have a native form, so the native round
    // trip loses nothing either.
    ZVStringRef text = Str("caf\xC3\xA9 \xE2\x82\xAC");
    Writer writer;
    ASSERT_EQ(ZVIOWriteStringRef(text, writer.stream, false, 2), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOWriteStringRef(text, writer.stream, true, 2), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOWriteUTF8CString(text, writer.stream, 2), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOWriteStringRefNew(text, writer.stream, true), kZVIOStatusNormal);
    // The native form takes 2 + 6 + 1 = 9 bytes, so the UTF-16 form starts at offset 9. Its count
    // is 13: six units of two bytes and the closing 0.
    Bytes bytes = writer.bytes();
    // Native: 6 characters (the euro sign is native as 0x80) and the NUL.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 9), (Bytes{0, 7, 'c', 'a', 'f', 0xE9, ' ', 0x80, 0}));
    // UTF-16: big-endian units and one 0 byte, counted.
    EXPECT_EQ(Bytes(bytes.begin() + 9, bytes.begin() + 13), (Bytes{0, 13, 0, 'c'}));
    Reader reader(bytes);
    // The four forms share one stream, so they have to be read in the order they were written. A
    // form that read too much or too little would also break the ones after it.
    for (int form = 0; form < 4; form++)
    {
        ZVStringRef back = nullptr;
        ZVIOStatus status = form == 0   ? ZVIOReadStringRef(back, reader.stream, false, 2)
                            : form == 1 ? ZVIOReadStringRef(back, reader.stream, true, 2)
                            : form == 2 ? ZVIOReadUTF8CString(back, reader.stream, 2)
                                        : ZVIOReadStringRefNew(back, reader.stream, true);
        ASSERT_EQ(status, kZVIOStatusNormal) << form;
        EXPECT_EQ(Utf8(back), Utf8(text)) << form;
        ZVValueRelease(back);
    }
    ZVValueRelease(text);
}

TEST_F(StackFileTest, MacRomanStringsAreTranslatedOnlyWhenTheFileSaysSo)
{
    // The prefix 3 counts two characters and the NUL. In Mac Roman 0x8E is é, which is 0xE9 in the
    // native set.
    Bytes bytes = {0, 3, 0x8E, 0xDB, 0};
    for (bool mac : {false, true})
    {
        // The flag is global and stays set from pass to pass, so it is switched off again after
        // the loop.
        ZVIOMacCharset = mac;
        Reader reader(bytes);
        char *text = nullptr;
        ASSERT_EQ(ZVIOReadCString(text, reader.stream, 2), kZVIOStatusNormal);
        EXPECT_EQ(uint8_t(text[0]), mac ? 0xE9 : 0x8E);
        EXPECT_EQ(uint8_t(text[1]), mac ? 0xA4 : 0xDB);
        ZVMemoryDeallocate(text);
        // The raw form never translates.
        Reader raw(bytes);
        ASSERT_EQ(ZVIOReadCStringRaw(text, raw.stream, 2), kZVIOStatusNormal);
        EXPECT_EQ(uint8_t(text[0]), 0x8E);
        ZVMemoryDeallocate(text);
    }
    ZVIOMacCharset = false;
}

TEST_F(StackFileTest, MacRomanTableAgreesWithPythonsCodecWhereWindows1252HasTheCharacter)
{
    // Judged by Python's mac_roman and cp1252 codecs, where both exist.
    FILE *pipe = popen("python3 -c \"import sys\n"
                       "for b in range(128,256):\n"
                       "  u=bytes([b]).decode('mac_roman')\n"
                       "  try: print(b, u.encode('cp1252')[0])\n"
                       "  except Exception: pass\"",
                       "r");
    ASSERT_NE(pipe, nullptr);
    int from = 0, to = 0, checked = 0;
    // Codes where the table does not follow Python's codecs. They are still run through the
    // translation, but the result is not compared.
    const std::vector<int> overridden = {0xAD, 0xB0, 0xB2, 0xB3, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBD, 0xC3, 0xC5,
                                         0xC6, 0xD7, 0xDA, 0xDB, 0xDE, 0xDF, 0xF0, 0xF5, 0xF9, 0xFA, 0xFB, 0xFD,
                                         0xFE, 0xFF};
    while (fscanf(pipe, "%d %d", &from, &to) == 2)
    {
        bool special = false;
        for (int o : overridden)
            special = special || o == from;
        uint8_t byte = uint8_t(from);
        // Translates in place, one byte at a time here, so the code read from Python is first
        // copied into a byte of its own.
        ZVCharsetFromMacRoman(&byte, 1);
        if (!special)
        {
            EXPECT_EQ(byte, to) << from;
            checked++;
        }
    }
    pclose(pipe);
    // popen succeeds even when the shell finds no python3, and the loop above would then check
    // nothing. The count makes that a failure.
    EXPECT_GT(checked, 90);
}

// ---- Value trees -----------------------------------------------------------------------------------

ZVValueRef Number(double value, bool integer)
{
    // An integer is cut to 32 bits by the cast. The caller owns the number that comes back and has
    // to release it or hand it to ArrayOf.
    ZVNumberRef number = nullptr;
    if (integer)
        EXPECT_TRUE(ZVNumberCreateWithInteger(int32_t(value), number));
    else
        EXPECT_TRUE(ZVNumberCreateWithReal(value, number));
    return reinterpret_cast<ZVValueRef>(number);
}

// Builds an array from key and value pairs and takes over the references to the values: each is
// released after it is stored. A caller that wants to go on using a value, or passes a shared one
// such as ZVTrue, has to retain it first.
ZVArrayRef ArrayOf(std::vector<std::pair<const char *, ZVValueRef>> elements)
{
    ZVArrayRef array = nullptr;
    EXPECT_TRUE(ZVArrayCreateMutable(array));
    for (auto &element : elements)
    {
        // The true makes keys case-sensitive, so "a" and "A" become two elements instead of the
        // second replacing the first.
        EXPECT_TRUE(ZVArrayStoreElement(array, true, ZVNameLookupCString(element.first), element.second));
        ZVValueRelease(element.second);
    }
    return array;
}

Bytes WriteValue(ZVValueRef value)
{
    Writer writer;
    EXPECT_EQ(ZVIOWriteValue(value, writer.stream), kZVIOStatusNormal);
    return writer.bytes();
}

TEST_F(StackFileTest, ValueTreesTakeTheTagOfTheirKind)
{
    EXPECT_EQ(WriteValue(ZVFalse), Bytes{1});
    EXPECT_EQ(WriteValue(ZVTrue), Bytes{2});
    EXPECT_EQ(WriteValue(ZVNull), Bytes{0});
    // Empty values have one-byte tags of their own, with no length behind them: 7 for a string, 5
    // for a name, 9 for data and 11 for an array.
    EXPECT_EQ(WriteValue(reinterpret_cast<ZVValueRef>(ZVEmptyString)), Bytes{7});
    EXPECT_EQ(WriteValue(reinterpret_cast<ZVValueRef>(ZVEmptyName)), Bytes{5});
    EXPECT_EQ(WriteValue(reinterpret_cast<ZVValueRef>(ZVEmptyData)), Bytes{9});
    EXPECT_EQ(WriteValue(reinterpret_cast<ZVValueRef>(ZVEmptyArray)), Bytes{11});
    ZVValueRef integer = Number(-3, true);
    // Tag 3 and then the 32-bit value, most significant byte first; -3 is FFFFFFFD.
    EXPECT_EQ(WriteValue(integer), (Bytes{3, 0xFF, 0xFF, 0xFF, 0xFD}));
    ZVValueRelease(integer);
    // A real is stored least significant byte first: 1.5 is 3FF8000000000000.
    ZVValueRef real = Number(1.5, false);
    EXPECT_EQ(WriteValue(real), (Bytes{4, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    ZVValueRelease(real);
    ZVStringRef text = Str("hi");
    // Tag 8, a compact length of 2 in one word, then the text. No NUL is stored or counted.
    EXPECT_EQ(WriteValue(reinterpret_cast<ZVValueRef>(text)), (Bytes{8, 0, 2, 'h', 'i'}));
    ZVValueRelease(text);

    struct Case { std::vector<const char *> keys; uint8_t tag; };
    // Keys that run from 1 without a gap make a sequence, tag 12. The gap between "1" and "3", or
    // a key that is no number, gives the keyed form, tag 13.
    const Case cases[] = {{{"1", "2", "3"}, 12}, {{"1", "3"}, 13}, {{"a"}, 13}};
    for (const Case &c : cases)
    {
        std::vector<std::pair<const char *, ZVValueRef>> elements;
        // ArrayOf releases what it is given, so the shared ZVTrue is retained once for each key.
        for (const char *key : c.keys)
            elements.push_back({key, ZVValueRetain(ZVTrue)});
        ZVArrayRef array = ArrayOf(elements);
        Bytes bytes = WriteValue(reinterpret_cast<ZVValueRef>(array));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], c.tag) << c.keys.size();
        ZVValueRelease(array);
    }
    // A value of another kind cannot be written.
    ZVListRef list = nullptr;
    ASSERT_TRUE(ZVListCreateMutable(',', list));
    Writer writer;
    // There is no tag for a list, so the write has to fail instead of storing something else in
    // its place.
    EXPECT_EQ(ZVIOWriteValue(reinterpret_cast<ZVValueRef>(list), writer.stream), kZVIOStatusError);
    ZVValueRelease(list);
}

TEST_F(StackFileTest, ValueTreesRoundTripWithKeysThatDifferOnlyInCase)
{
    uint8_t raw[3] = {0, 1, 2};
    ZVDataRef data = nullptr;
    ASSERT_TRUE(ZVDataCreateWithBytes(raw, 3, data));
    // The keys are consecutive, so the inner array is written in the sequence form, while the
    // outer one with its letters is written with keys. One tree thus covers both.
    ZVArrayRef inner = ArrayOf({{"1", Number(1, true)}, {"2", Number(2.25, false)}});
    ZVArrayRef array = ArrayOf({{"a", reinterpret_cast<ZVValueRef>(Str("lower"))},
                                {"A", reinterpret_cast<ZVValueRef>(Str("upper"))},
                                {"data", reinterpret_cast<ZVValueRef>(data)},
                                {"inner", reinterpret_cast<ZVValueRef>(inner)},
                                {"name", reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVNameLookupCString("nm")))}});
    Bytes bytes = WriteValue(reinterpret_cast<ZVValueRef>(array));
    Reader reader(bytes);
    ZVValueRef back = nullptr;
    ASSERT_EQ(ZVIOReadValue(back, reader.stream), kZVIOStatusNormal);
    ASSERT_EQ(ZVValueGetTypeCode(back), kZVValueTypeCodeArray);
    ZVArrayRef result = reinterpret_cast<ZVArrayRef>(back);
    // Five elements only if "a" and "A" stayed apart; a reader that ignored case would end up with
    // four.
    EXPECT_EQ(ZVArrayGetCount(result), 5u);
    ZVValueRef element = nullptr;
    ASSERT_TRUE(ZVArrayFetchElement(result, true, ZVNameLookupCString("a"), element));
    EXPECT_EQ(Utf8(reinterpret_cast<ZVStringRef>(element)), "lower");
    ASSERT_TRUE(ZVArrayFetchElement(result, true, ZVNameLookupCString("A"), element));
    EXPECT_EQ(Utf8(reinterpret_cast<ZVStringRef>(element)), "upper");
    ASSERT_TRUE(ZVArrayFetchElement(result, true, ZVNameLookupCString("data"), element));
    ASSERT_EQ(ZVValueGetTypeCode(element), kZVValueTypeCodeData);
    EXPECT_EQ(ZVDataGetByteCount(reinterpret_cast<ZVDataRef>(element)), 3u);
    ASSERT_TRUE(ZVArrayFetchElement(result, true, ZVNameLookupCString("inner"), element));
    ASSERT_EQ(ZVValueGetTypeCode(element), kZVValueTypeCodeArray);
    ZVValueRef two = nullptr;
    // The element was stored under the key "2" and is fetched by the number 2, so a sequence has
    // to come back with the same keys.
    ASSERT_TRUE(ZVArrayFetchElementWithIndex(reinterpret_cast<ZVArrayRef>(element), 2, two));
    EXPECT_EQ(ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(two)), 2.25);
    ASSERT_TRUE(ZVArrayFetchElement(result, true, ZVNameLookupCString("name"), element));
    EXPECT_EQ(ZVValueGetTypeCode(element), kZVValueTypeCodeName);
    // Only the two trees are released. The fetched elements belong to the tree and were used
    // without a reference of their own.
    ZVValueRelease(back);
    ZVValueRelease(array);
}

TEST_F(StackFileTest, HostileValueTreesFailCleanly)
{
    // Nesting far deeper than any property needs.
    Bytes deep;
    // A level is tag 12 with a count of one, and a null at the bottom closes the last. Apart from
    // its depth the tree is well formed, so the reader has to refuse it for the nesting, before
    // recursion uses up the call stack.
    for (int level = 0; level < 100000; level++)
        deep.insert(deep.end(), {12, 0, 0, 0, 1});
    deep.push_back(0);
    // A count of four billion elements over a few bytes.
    Bytes many = {13, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 'k', 2};
    // An element that fails half-way, and a tag outside the table.
    Bytes broken = {12, 0, 0, 0, 2, 2, 8, 0, 9, 'x'};
    Bytes unknown = {14};
    // In the broken tree the first element, a true, reads well, and the second claims nine
    // characters but has one. The reader then has to drop the half-built array, and value stays
    // null in all four cases.
    for (const Bytes *bytes : {&deep, &many, &broken, &unknown})
    {
        Reader reader(*bytes);
        ZVValueRef value = nullptr;
        EXPECT_NE(ZVIOReadValue(value, reader.stream), kZVIOStatusNormal);
        EXPECT_EQ(value, nullptr);
    }
}

// ---- Lines ---------------------------------------------------------------------------------------

TEST_F(StackFileTest, ReadLineKeepsEveryByteOfTheLine)
{
    struct Case { std::string input; std::string line; int64_t after; };
    // The newline is taken from the stream but not stored, so "ab\ncd" leaves the position at 3. A
    // newline as the very first byte does not end the line: it is kept, and the line goes on to
    // the next one. Input that ends without a newline still gives a line and a normal status.
    const Case cases[] = {
        {"ab\ncd", "ab", 3},
        {"\na\nb", "\na", 3},
        {"abc", "abc", 3}, // the last byte is not dropped
        {"a", "a", 1},
        {"abcdefghijkl", "abcdefghi", 9}, // capacity 10 holds nine bytes and the terminator
    };
    for (const Case &c : cases)
    {
        Reader reader(c.input);
        char buffer[10];
        ASSERT_EQ(ZVIOReadLine(buffer, sizeof(buffer), reader.stream), kZVIOStatusNormal) << c.input;
        EXPECT_EQ(std::string(buffer), c.line) << c.input;
        EXPECT_EQ(reader.stream->Tell(), c.after) << c.input;
    }
}

// ---- Object streams ------------------------------------------------------------------------------

TEST_F(StackFileTest, TagWordsTakeTheShortFormWhenTheyFit)
{
    struct Case { uint32_t tag, length; Bytes bytes; };
    // The short form keeps the length in the upper 24 bits and the tag in the low byte: 300 is
    // 0x12C, giving 00 01 2C 05. The long form sets the top bit and adds a word, with the length's
    // bits above 23 in its top byte and the rest of the tag below. Tag 300 thus splits into 2C and
    // 1, and the length 0x800000 into 0 and 1.
    const Case cases[] = {
        {5, 300, {0x00, 0x01, 0x2C, 0x05}},
        {300, 5, {0x80, 0x00, 0x05, 0x2C, 0x00, 0x00, 0x00, 0x01}},
        {1, 0x800000, {0x80, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case &c : cases)
    {
        Writer writer;
        ZVObjectOutputStream *output = nullptr;
        ASSERT_TRUE(ZVObjectOutputStreamConstruct(writer.stream, output));
        ASSERT_EQ(ZVObjectOutputStreamWriteTag(output, c.tag, c.length), kZVIOStatusNormal);
        // The output stream buffers, so without the flush the writer's bytes would not yet hold
        // the tag.
        ASSERT_EQ(output->flush(), kZVIOStatusNormal);
        delete output;
        EXPECT_EQ(writer.bytes(), c.bytes) << c.tag;
        Reader reader(c.bytes);
        ZVObjectInputStream *input = nullptr;
        ASSERT_TRUE(ZVObjectInputStreamConstruct(reader.stream, uint32_t(c.bytes.size()), input));
        uint32_t tag = 0, length = 0, size = 0;
        ASSERT_EQ(ZVObjectInputStreamReadTag(input, tag, length, size), kZVIOStatusNormal);
        EXPECT_EQ(tag, c.tag);
        EXPECT_EQ(length, c.length);
        // The last result is the number of bytes the tag took up, 4 or 8, which a caller needs to
        // know how far it has come in a block.
        EXPECT_EQ(size, c.bytes.size());
        delete input;
    }
}

TEST_F(StackFileTest, AnInputStreamNeverReadsPastItsBlock)
{
    // A block of 4 bytes followed by the next record's byte.
    Reader reader(Bytes{1, 2, 3, 4, 99});
    ZVObjectInputStream *input = nullptr;
    ASSERT_TRUE(ZVObjectInputStreamConstruct(reader.stream, 4, input));
    uint8_t buffer[8];
    // The stream underneath has a fifth byte, but the input stream was given a block of four, so
    // asking for eight ends in EOF.
    EXPECT_EQ(ZVObjectInputStreamRead(input, buffer, 8), kZVIOStatusEOF);
    delete input;

    Reader again(Bytes{1, 2, 3, 4, 99});
    ASSERT_TRUE(ZVObjectInputStreamConstruct(again.stream, 4, input));
    uint8_t first = 0;
    ASSERT_EQ(ZVObjectInputStreamReadU8(input, first), kZVIOStatusNormal);
    // Skip counts from the mark, not from the current position. With the mark after the first
    // byte, a skip of 2 lands on offset 3, and the next byte read is the fourth.
    ZVObjectInputStreamMark(input);
    EXPECT_EQ(ZVObjectInputStreamSkip(input, 2), kZVIOStatusNormal);
    uint8_t fourth = 0;
    ASSERT_EQ(ZVObjectInputStreamReadU8(input, fourth), kZVIOStatusNormal);
    EXPECT_EQ(fourth, 4);
    // Back before the current position is refused.
    EXPECT_EQ(ZVObjectInputStreamSkip(input, 1), kZVIOStatusError);
    // Uses up what is left of the block, so that the stream underneath stands on the byte after
    // it. The next record's 99 can then be read directly from that stream.
    ASSERT_EQ(ZVObjectInputStreamSkipRest(input), kZVIOStatusNormal);
    delete input;
    uint8_t next = 0;
    ASSERT_EQ(ZVIOReadUInt8(next, again.stream), kZVIOStatusNormal);
    EXPECT_EQ(next, 99);
}

// The terminated form cannot hold a NUL: a string with one fails the write rather than being
// cut there; the counted form keeps it whole.
TEST_F(StackFileTest, AStringWithANulFailsTheTerminatedFormAndKeepsTheCountedOne)
{
    // The texts are built with explicit lengths, because a string made from a plain literal would
    // stop at its first NUL and the cases would lose their point.
    struct Case
    {
        std::string text;
        bool compact, written;
    } cases[] = {
        {std::string("ab\0cd", 5), false, false},
        {std::string("\0", 1), false, false},
        {std::string("abcd", 4), false, true},
        {std::string("ab\0cd", 5), true, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.text.size()) + (c.compact ? " counted" : " terminated"));
        ZVStringRef string = nullptr;
        ASSERT_TRUE(ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(c.text.data()),
                                                  uint32_t(c.text.size()), string));
        Writer writer;
        ZVObjectOutputStream *output = nullptr;
        ASSERT_TRUE(ZVObjectOutputStreamConstruct(writer.stream, output));
        // The last argument picks the form: true stores a compact length and the bytes, false the
        // bytes and a closing NUL.
        ZVIOStatus status = ZVObjectOutputStreamWriteStringRef(output, string, c.compact);
        EXPECT_EQ(status == kZVIOStatusNormal, c.written);
        if (c.written)
        {
            ASSERT_EQ(output->flush(), kZVIOStatusNormal);
            Bytes bytes = writer.bytes();
            Reader reader(bytes);
            ZVObjectInputStream *input = nullptr;
            ASSERT_TRUE(ZVObjectInputStreamConstruct(reader.stream, uint32_t(bytes.size()), input));
            ZVStringRef back = nullptr;
            ASSERT_EQ(ZVObjectInputStreamReadStringRef(input, back, c.compact), kZVIOStatusNormal);
            EXPECT_EQ(Utf8(back), c.text);
            ZVValueRelease(back);
            delete input;
        }
        // Deleted whether or not the string was accepted. After a refusal nothing is flushed,
        // because there is no complete string to read back.
        delete output;
        ZVValueRelease(string);
    }
}

TEST_F(StackFileTest, ObjectStreamStringsAndNumbersRoundTripThroughLargeBlocks)
{
    Writer writer;
    ZVObjectOutputStream *output = nullptr;
    ASSERT_TRUE(ZVObjectOutputStreamConstruct(writer.stream, output));
    // At 40,000 characters the string needs the two-word length, so its stored size is 40,004.
    std::string big(40000, 'z');
    ZVStringRef text = Str(big.c_str());
    ZVStringRef native = Str("na\xC3\xAFve");
    ASSERT_EQ(ZVObjectOutputStreamWriteStringRef(output, text, true), kZVIOStatusNormal);
    ASSERT_EQ(ZVObjectOutputStreamWriteStringRef(output, native, false), kZVIOStatusNormal);
    ASSERT_EQ(ZVObjectOutputStreamWriteUInt64(output, 0x0102030405060708ull), kZVIOStatusNormal);
    ASSERT_EQ(output->flush(), kZVIOStatusNormal);
    delete output;
    EXPECT_EQ(ZVObjectStreamStringSize(text, true), 40004u);
    // The terminated form counts five native characters, where ï is a single byte, and the NUL.
    EXPECT_EQ(ZVObjectStreamStringSize(native, false), 6u);
    Bytes bytes = writer.bytes();
    // The sizes announced for the two strings and eight bytes for the integer have to add up to
    // what was written, 40,018 bytes. Code that stores a block's length before its content depends
    // on this agreement.
    ASSERT_EQ(bytes.size(), 40004u + 6u + 8u);
    Reader reader(bytes);
    ZVObjectInputStream *input = nullptr;
    ASSERT_TRUE(ZVObjectInputStreamConstruct(reader.stream, uint32_t(bytes.size()), input));
    ZVStringRef back = nullptr;
    ASSERT_EQ(ZVObjectInputStreamReadStringRef(input, back, true), kZVIOStatusNormal);
    EXPECT_EQ(Utf8(back), big);
    ZVValueRelease(back);
    ASSERT_EQ(ZVObjectInputStreamReadStringRef(input, back, false), kZVIOStatusNormal);
    EXPECT_EQ(Utf8(back), "na\xC3\xAFve");
    ZVValueRelease(back);
    uint64_t number = 0;
    ASSERT_EQ(ZVObjectInputStreamReadUInt64(input, number), kZVIOStatusNormal);
    EXPECT_EQ(number, 0x0102030405060708ull);
    // A compact string claiming more than the block holds.
    delete input;
    Reader hostile(Bytes{0x7F, 0xFF, 0xFF, 0xFF, 'a'});
    ASSERT_TRUE(ZVObjectInputStreamConstruct(hostile.stream, 5, input));
    // The length is taken from the bytes, but the block holds only five, so the read has to fail.
    EXPECT_NE(ZVObjectInputStreamReadStringRef(input, back, true), kZVIOStatusNormal);
    delete input;
    ZVValueRelease(text);
    ZVValueRelease(native);
}

// ---- The header ------------------------------------------------------------------------------------

std::string TextBlock(const std::string &text)
{
    std::string block = text;
    // resize pads a short text with NULs and would cut a longer one, so the result has exactly the
    // 255 bytes of a text header.
    block.resize(255, '\0');
    return block;
}

TEST_F(StackFileTest, HeadersGiveTheirVersion)
{
    struct Case { std::string head; bool ok; uint32_t version; const char *message; };
    // The four version characters are digits, but a letter may stand in the last place: "a" counts
    // 36 there, so "700a" is 7000 + 36 = 7036. Text with the marker line in the wrong shape fails
    // with the transfer message, and text without a marker fails with none.
    const Case cases[] = {
        {"TMBR7000", true, 7000, ""},
        {"TMBR2700", true, 2700, ""},
        {"TMBR700a", true, 7036, ""},
        {"TMBR7001", true, 7001, ""},
        {"TMBR70!0", false, 0, ""},
        {TextBlock("#!/bin/sh\n# Zovalin 2.4 stack\n"), true, 2400, ""},
        {TextBlock("#!/bin/sh\n# zovalin 1.3 stack\n"), true, 1300, ""},
        {TextBlock("#!/bin/sh\r\n# Zovalin 2.4 stack\r\n"), false, 0, kZVStackFileErrorTransfer},
        {TextBlock("# Zovalin 2.4 stack\n"), false, 0, kZVStackFileErrorTransfer},
        {TextBlock("hello\n"), false, 0, ""},
        // The marker beyond the block's 255 bytes is never seen.
        {std::string(300, 'x') + "\n# Zovalin 2.4", false, 0, ""},
        {"TMB", false, 0, ""},
    };
    for (const Case &c : cases)
    {
        // An empty message is one of the expected results, so text left by the case before has to
        // be cleared.
        ZVResultSetCString("");
        Reader reader(c.head);
        uint32_t version = 0;
        ZVIOStatus status = ZVDispatchReadHeader(reader.stream, version);
        EXPECT_EQ(status == kZVIOStatusNormal, c.ok) << c.head;
        if (c.ok)
            EXPECT_EQ(version, c.version) << c.head;
        EXPECT_EQ(ResultText(), c.message) << c.head;
    }
    // What the writer writes, the reader reads.
    for (uint32_t version : {2400u, 2700u, 5500u, 7000u})
    {
        Writer writer;
        ASSERT_EQ(ZVStackFileWriteHeader(writer.stream, version), kZVIOStatusNormal);
        // Versions before 2700 have the padded text block, later ones the eight-byte tag.
        EXPECT_EQ(writer.bytes().size(), version < 2700 ? 255u : 8u);
        Reader reader(writer.bytes());
        uint32_t read = 0;
        ASSERT_EQ(ZVDispatchReadHeader(reader.stream, read), kZVIOStatusNormal);
        EXPECT_EQ(read, version);
    }
}

// Reading the header alone accepts these two versions; it is the loading of the whole stack that
// turns them away, before any record is taken.
TEST_F(StackFileTest, AFileOfANewerVersionIsRefused)
{
    for (const char *head : {"TMBR7001", "TMBR700a"})
    {
        // The length 5 is given because the bytes after the header contain NULs, and a plain
        // literal would end at the first one.
        Reader reader(std::string(head) + std::string("\0\2\0\0\3", 5));
        ZVStack *stack = nullptr;
        EXPECT_EQ(ZVStackFileRead(reader.stream, nullptr, stack), kZVIOStatusError);
        EXPECT_EQ(stack, nullptr);
        EXPECT_EQ(ResultText(), kZVStackFileErrorNewer);
    }
}

// ---- Script-only stacks --------------------------------------------------------------------------

TEST_F(StackFileTest, ScriptOnlyHeadersAreRecognised)
{
    struct Case { const char *text; bool ok; const char *name; const char *script; };
    // The keyword matches in any case and may have blanks before it and a tab after it. The name
    // has to be quoted and closed on the same line but may be empty. After it only a comment may
    // follow, and the script begins on the next line.
    const Case cases[] = {
        {"script \"Lib\"\n", true, "Lib", ""},
        {"script \"Lib\"", true, "Lib", ""},
        {"script \"My Lib\"\non a\nend a\n", true, "My Lib", "on a\nend a\n"},
        {"SCRIPT \"x\"  -- comment\nput 1", true, "x", "put 1"},
        {"  script\t\"\"\n", true, "", ""},
        {"script \"Lib\" extra\n", false, "", ""},
        {"script Lib\n", false, "", ""},
        {"script \"Lib\n\"\n", false, "", ""},
        {"scripts \"Lib\"\n", false, "", ""},
        {"on mouseUp\nend mouseUp\n", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case &c : cases)
    {
        ZVStringRef text = Str(c.text);
        ZVStringRef name = nullptr, script = nullptr;
        bool ok = ZVStackFileParseScriptOnly(text, name, script);
        EXPECT_EQ(ok, c.ok) << c.text;
        // The outputs are compared only when both agree on success; for a refused text they carry
        // no meaning.
        if (ok && c.ok)
        {
            EXPECT_EQ(Utf8(name), c.name) << c.text;
            EXPECT_EQ(Utf8(script), c.script) << c.text;
        }
        ZVValueRelease(name);
        ZVValueRelease(script);
        ZVValueRelease(text);
    }
}

// A stack with no script at all and one with an empty script both give "".
std::string StackScript(ZVStack *stack) { return stack->script != nullptr ? Utf8(stack->script) : ""; }

TEST_F(StackFileTest, ScriptOnlyStacksLoadFromAnyStream)
{
    struct Case { std::string bytes; const char *name; const char *script; };
    // CR LF and a lone CR both become LF. The FF FE text is little-endian UTF-16: two bytes of
    // mark and 13 characters make 28, and the length is given because every second byte is a NUL.
    // A null script stands for the long one, which is built again for the comparison.
    const Case cases[] = {
        // The header line alone gives an empty script.
        {"\xEF\xBB\xBFscript \"Lib\"\n", "Lib", ""},
        {"script \"Lib\"\r\non foo\r\n  put 1\rend foo", "Lib", "on foo\n  put 1\nend foo"},
        {"\xEF\xBB\xBFscript \"Caf\xC3\xA9\"\non x\nend x\n", "Caf\xC3\xA9", "on x\nend x\n"},
        {std::string("\xFF\xFEs\0c\0r\0i\0p\0t\0 \0\"\0U\0\"\0\n\0o\0n\0", 28), "U", "on"},
        // Long enough that the 255 bytes of the text header's check are only its start.
        {"script \"Big\"\n" + std::string(1000, '-') + "\nend", "Big", nullptr},
    };
    // All the texts go through both kinds of stream. The callback one cannot return to the start,
    // so what was read while looking for a header has to be kept and used as the beginning of the
    // text.
    for (bool callback : {false, true})
        for (const Case &c : cases)
        {
            ZVStack *stack = nullptr;
            ZVIOStatus status;
            if (callback)
            {
                // A capsule section: no length, no moving back to the start.
                CallbackSource source{Bytes(c.bytes.begin(), c.bytes.end())};
                ZVStreamHandle *stream = ZVCallbackStreamCreate(&kCallbacks, &source);
                status = ZVStackFileRead(stream, nullptr, stack);
                ZVStreamRelease(stream);
            }
            else
            {
                Reader reader(c.bytes);
                status = ZVStackFileRead(reader.stream, nullptr, stack);
            }
            ASSERT_EQ(status, kZVIOStatusNormal) << c.name << " " << ResultText();
            // Fails on a null stack and registers a good one for deletion in the same step.
            ASSERT_NE(keep(stack), nullptr);
            EXPECT_EQ(Utf8(ZVNameGetString(stack->name)), c.name);
            if (c.script != nullptr)
                EXPECT_EQ(StackScript(stack), c.script);
            else
                EXPECT_EQ(StackScript(stack), std::string(1000, '-') + "\nend");
            EXPECT_NE(stack->stackbits & kZVStackByteScriptOnly, 0);
            // A stack made from a script alone starts out hidden, besides carrying the script-only
            // bit.
            EXPECT_EQ(stack->flags & kZVObjectFlagVisible, 0u);
            EXPECT_NE(stack->cards, nullptr) << "a script-only stack has a card";
        }
}

TEST_F(StackFileTest, TextThatIsNoStackIsRefusedOnceAStackIsOpen)
{
    // Without a dispatcher no plain script can run: the file is no stack.
    Reader reader(std::string("put 1 into x\n"));
    ZVStack *stack = nullptr;
    // The text has neither a stack header nor a script-only line, so nothing is left to try and
    // the refusal has to carry a message of its own.
    EXPECT_EQ(ZVStackFileRead(reader.stream, nullptr, stack), kZVIOStatusError);
    EXPECT_EQ(stack, nullptr);
    EXPECT_EQ(ResultText(), kZVStackFileErrorNotAStack);
}

TEST_F(StackFileTest, ScriptOnlyStacksSaveAsUTF8TextAndLoadBack)
{
    ZVStringRef script = Str("on go\r\n  put \"\xE2\x82\xAC\" into x\rend go");
    ZVStack *stack = keep(new ZVStack());
    // The name is needed before saving, because it goes into the file's first line.
    ZVObjectSetNameFromCString(stack, "Tools");
    ASSERT_TRUE(ZVStackInitScriptOnly(stack, script));
    ZVValueRelease(script);
    std::string file = path("tools.zv");
    ZVStringRef file_name = Str(file.c_str());
    ASSERT_EQ(ZVDispatchSaveStack(stack, file_name), kZVIOStatusNormal) << ResultText();
    // A saved file starts with a UTF-8 byte order mark and the header line, and then has the
    // script with LF line ends. The CR LF and the lone CR of the original text are gone.
    std::string expected = "\xEF\xBB\xBFscript \"Tools\"\non go\n  put \"\xE2\x82\xAC\" into x\nend go";
    EXPECT_EQ(file_bytes(file), Bytes(expected.begin(), expected.end()));
    EXPECT_EQ(Utf8(stack->filename), file);
    // Saved files are data: 0666 less the creation mask, never executable.
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // umask returns the old mask only when a new one is set, so the second call puts it back.
    mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

    Reader reader(file_bytes(file));
    ZVStack *back = nullptr;
    ASSERT_EQ(ZVStackFileRead(reader.stream, file_name, back), kZVIOStatusNormal);
    keep(back);
    EXPECT_EQ(Utf8(ZVNameGetString(back->name)), "Tools");
    EXPECT_EQ(StackScript(back), "on go\n  put \"\xE2\x82\xAC\" into x\nend go");
    // The name passed to the read becomes the stack's own file name, where a later save without a
    // name would go.
    EXPECT_EQ(Utf8(back->filename), file);
    ZVValueRelease(file_name);
}

TEST_F(StackFileTest, ScriptOnlySaveFailuresAreTexts)
{
    ZVStack *stack = keep(new ZVStack());
    ZVObjectSetNameFromCString(stack, "S");
    // A null script is accepted here, so the saves below fail because of the path alone.
    ASSERT_TRUE(ZVStackInitScriptOnly(stack, nullptr));
    // Neither the call nor the stack has a file name, so there is nowhere to save to.
    EXPECT_EQ(ZVDispatchSaveStack(stack, nullptr), kZVIOStatusError);
    EXPECT_EQ(ResultText(), kZVStackFileErrorScriptBadPath);
    std::string missing = path("no/such/folder/s.zv");
    ZVStringRef file_name = Str(missing.c_str());
    EXPECT_EQ(ZVDispatchSaveStack(stack, file_name), kZVIOStatusError);
    EXPECT_EQ(ResultText(), kZVStackFileErrorScriptOpen);
    ZVValueRelease(file_name);
    // Root may write to a read-only file, so for root the save would not be refused and the check
    // is left out.
    if (geteuid() != 0)
    {
        std::string locked = path("locked.zv");
        write_file(locked, "old");
        chmod(locked.c_str(), 0444);
        file_name = Str(locked.c_str());
        EXPECT_EQ(ZVDispatchSaveStack(stack, file_name), kZVIOStatusError);
        EXPECT_EQ(ResultText(), kZVStackFileErrorScriptPermission);
        // The refusal comes before the file is emptied, so the old content is still there.
        EXPECT_EQ(file_bytes(locked), (Bytes{'o', 'l', 'd'}));
        ZVValueRelease(file_name);
    }
}

// ---- Names and permissions -------------------------------------------------------------------------

TEST_F(StackFileTest, StackNamesBecomeFileNames)
{
    struct Case { const char *name; const char *file; };
    // Letters become lower case, and a blank, a tab or a character with a meaning in paths or
    // shells becomes an underscore. The replacement is one for one and runs are not merged: the
    // ")[" in "(d)[e]" gives two underscores.
    const Case cases[] = {
        {"My Stack?", "my_stack_"},
        {"a/b\\c(d)[e]{f}|g'h`i\"j*k<l>m\tn", "a_b_c_d__e__f__g_h_i_j_k_l_m_n"},
        {"Plain", "plain"},
    };
    for (const Case &c : cases)
    {
        ZVStringRef name = Str(c.name);
        ZVStringRef file = nullptr;
        ASSERT_TRUE(ZVStackFileNameFromStackName(name, file));
        EXPECT_EQ(Utf8(file), c.file);
        ZVValueRelease(file);
        ZVValueRelease(name);
    }
}

TEST_F(StackFileTest, SavedFilesGetReadAndWriteBitsOnly)
{
    struct Case { uint32_t mask, bits; };
    // The result is 0666 with the bits of the mask taken out: 022 leaves 0644 and 044 leaves 0622.
    // With 0777 nothing remains, and a mask of 0 still gives no execute bit.
    const Case cases[] = {{022, 0644}, {077, 0600}, {044, 0622}, {0, 0666}, {0777, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ZVStackFilePermissions(c.mask), c.bits) << std::oct << c.mask;
}

} // namespace
