// Support routines: line endings, the UTF-8 codecs (judged on random input by Python's codecs:
// its decoder dropping what is invalid, its encoder passing lone surrogates through), line
// splitting, value texts, array sequences, C-string splitting and flat buffers.

#include "script/support.h"

#include "foundation/foundation.h"
#include "system/text_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Starts the foundation before each test body and finalises it after, so whatever a test creates
// has to be released inside the body. A failed ASSERT in SetUp skips the body.
class SupportTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }

    // Builds a string from raw UTF-16 units, with the length given explicitly. The caller owns the
    // reference and releases it. A failed creation is recorded by EXPECT and null comes back,
    // because ASSERT can't be used in a function that returns a value.
    static ZVStringRef Units(const std::u16string &units)
    {
        ZVStringRef string = nullptr;
        EXPECT_TRUE(ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(units.data()), uint32_t(units.size()), string));
        return string;
    }
    // Reads the text back unit by unit instead of through a codec, so a comparison here can't be
    // upset by a conversion error.
    static std::u16string UnitsOf(ZVStringRef string)
    {
        std::u16string units;
        for (uint32_t i = 0; i < ZVStringGetLength(string); i++)
            units.push_back(char16_t(ZVStringGetCharAtIndex(string, i)));
        return units;
    }
};

TEST_F(SupportTest, LineEndings)
{
    struct Case { std::u16string in, out; };
    // CR LF and LF CR each count as one line end, and so does a CR or LF alone: "\n\r\n" gives two
    // LFs, not three. U+2028 becomes a vertical tab and U+2029 an LF. The empty text has to
    // convert too.
    const Case kCases[] = {
        {u"a\r\nb\rc\n\rd", u"a\nb\nc\nd"},
        {u"\r\n\r\n", u"\n\n"},
        {u"\n\r\n", u"\n\n"},
        {u"\r\r", u"\n\n"},
        {u"x\u2028y\u2029z", u"x\vy\nz"},
        {u"plain", u"plain"},
        {u"", u""},
        {u"\u20AC\r\n", u"\u20AC\n"},
    };
    for (const Case &c : kCases)
    {
        ZVStringRef in = Units(c.in), out = nullptr;
        ASSERT_TRUE(ZVTextFromNativeLineEndings(in, out));
        EXPECT_EQ(UnitsOf(out), c.out);
        EXPECT_EQ(UnitsOf(in), c.in); // the caller's text is untouched
        // Released before the second conversion stores a new string in the same variable.
        ZVValueRelease(out);
        // Written text keeps LF, this platform's line end, and leaves CR alone.
        ASSERT_TRUE(ZVTextToNativeLineEndings(in, out));
        EXPECT_EQ(UnitsOf(out), c.in);
        ZVValueRelease(out);
        ZVValueRelease(in);
    }
}

// Two lowercase digits a byte, high half first, so 0xE9 gives "e9". The Python test compares these
// strings directly with what bytes.hex() prints, which is lowercase as well.
std::string Hex(const uint8_t *bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < count; i++)
        hex += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]};
    return hex;
}

// Calls the decoder twice: with a null output to learn the size in bytes, then with a buffer of
// that size. Both calls must agree on the size. Each use of Decode therefore checks the measuring
// path as well as the writing path.
std::string Decode(const std::string &bytes)
{
    uint32_t needed = ZVUtf8ToUtf16(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()), nullptr, 0);
    // The size is in bytes and the vector counts units. The extra unit keeps data() from being
    // null when nothing is to be written, since a null output asks for the size only. An emoji
    // needs 4 bytes, which gives 3 units here.
    std::vector<unichar_t> units(needed / 2 + 1);
    uint32_t written = ZVUtf8ToUtf16(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()), units.data(), needed);
    EXPECT_EQ(written, needed);
    // Shows the units in memory order. On a little-endian machine U+00E9 therefore reads "e900",
    // the form used in the case table and in Python's utf-16-le output.
    return Hex(reinterpret_cast<const uint8_t *>(units.data()), written);
}

// The reverse of Decode, with the same measure-then-write pair of calls. The encoder takes its
// input size in bytes, hence the doubling of the unit count.
std::string Encode(const std::vector<unichar_t> &units)
{
    uint32_t size = uint32_t(units.size() * 2);
    uint32_t needed = ZVUtf16ToUtf8(units.data(), size, nullptr, 0);
    // One byte more than needed, so that an empty result still has a non-null output.
    std::vector<uint8_t> bytes(needed + 1);
    uint32_t written = ZVUtf16ToUtf8(units.data(), size, bytes.data(), needed);
    EXPECT_EQ(written, needed);
    return Hex(bytes.data(), written);
}

TEST_F(SupportTest, Utf8Cases)
{
    struct Case { std::string bytes; std::string utf16le_hex; };
    // Invalid bytes add nothing while their valid neighbours stay: 61 80 7A gives "a" and "z". The
    // first row is U+1F600, stored as the pair D83D DE00. In the last row the literal is split
    // because the hex escape would otherwise take in the letter A as another digit.
    const Case kCases[] = {
        {"\xF0\x9F\x98\x80", "3dd800de"},
        {"\xC3", ""},                  // truncated
        {"\xC3\xA9", "e900"},
        {"\xC0\xAF", ""},              // overlong "/"
        {"\xE0\x80\xAF", ""},          // overlong "/"
        {"\xF0\x80\x80\xAF", ""},      // overlong "/"
        {"\xED\xA0\x80", ""},          // encoded surrogate
        {"\xED\x9F\xBF", "ffd7"},      // the last code point before the surrogates
        {"\xF4\x8F\xBF\xBF", "ffdbffdf"},
        {"\xF4\x90\x80\x80", ""},      // above 0x10FFFF
        {"\xF7\xBF\xBF\xBF", ""},
        {"\xF8\x88\x80\x80\x80", ""},
        {"a\x80z", "61007a00"},
        {"\xE2\x82", ""},
        {"\xE2\x82" "A", "4100"},
    };
    // The input is shown in hex on failure, since most of these byte strings can't be printed as
    // text.
    for (const Case &c : kCases)
        EXPECT_EQ(Decode(c.bytes), c.utf16le_hex) << Hex(reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size());

    // A lone surrogate is written as an ordinary three-byte sequence. The decoder drops that same
    // kind of sequence, as the ED A0 80 row shows, so such text does not survive a round trip.
    EXPECT_EQ(Encode({0xD800}), "eda080");
    EXPECT_EQ(Encode({0xD83D, 0xDE00}), "f09f9880");
    EXPECT_EQ(Encode({'a', 0xE9, 0x20AC}), "61c3a9e282ac");

    // Output stops before a unit or pair that does not fit.
    const uint8_t emoji_a[] = {0xF0, 0x9F, 0x98, 0x80, 'a'};
    unichar_t out[4] = {};
    // The pair needs four bytes and three are offered, so nothing is written, not even the first
    // half of the pair.
    EXPECT_EQ(ZVUtf8ToUtf16(emoji_a, 5, out, 3), 0u);
    // Four bytes go to the pair. The fifth can't hold the two-byte unit for "a", so the count
    // stays at 4.
    EXPECT_EQ(ZVUtf8ToUtf16(emoji_a, 5, out, 5), 4u);
    uint8_t bytes[4] = {};
    // The euro sign takes three bytes in UTF-8 (E2 82 AC). Two bytes of room give 0, and three
    // give the euro without the "a" after it.
    const unichar_t euro[] = {0x20AC, 'a'};
    EXPECT_EQ(ZVUtf16ToUtf8(euro, 4, bytes, 2), 0u);
    EXPECT_EQ(ZVUtf16ToUtf8(euro, 4, bytes, 3), 3u);
    // An odd last byte of input is no unit.
    EXPECT_EQ(ZVUtf16ToUtf8(euro, 3, nullptr, 0), 3u);
}

TEST_F(SupportTest, Utf8CodecsAgreeWithPython)
{
    // The shell's exit status tells whether python3 can run. Without it the test is skipped
    // instead of failing.
    if (system("python3 -c 'pass' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not available";
    // The fixed seed gives the same inputs on every run, so a mismatch can be reproduced.
    std::mt19937 random(20261221);
    // Bytes that make many near-valid sequences: leads, continuations, ASCII and the edges.
    const uint8_t kPool[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
                             0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF, 0x00};
    std::vector<std::string> decode_inputs;
    std::vector<std::vector<unichar_t>> encode_inputs;
    for (int i = 0; i < 3000; i++)
    {
        // Up to 11 bytes, a quarter of them drawn from all 256 values and the rest from the pool.
        // Wholly random bytes would seldom come near a valid longer sequence.
        std::string bytes;
        for (int n = random() % 12; n > 0; n--)
            bytes.push_back(char(random() % 4 == 0 ? random() % 256 : kPool[random() % sizeof kPool]));
        decode_inputs.push_back(bytes);
        std::vector<unichar_t> units;
        // The edges of the one-, two- and three-byte ranges and of both surrogate ranges. Two
        // units in three come from here, so proper pairs, lone halves and reversed halves all turn
        // up often.
        const unichar_t kUnits[] = {0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFF};
        for (int n = random() % 8; n > 0; n--)
            units.push_back(random() % 3 == 0 ? unichar_t(random() % 65536) : kUnits[random() % 12]);
        encode_inputs.push_back(units);
    }
    // A writable array, because mkstemp replaces the X characters in place. The changed name is
    // used again in the command and in unlink.
    char input_path[] = "/tmp/zv-utf8-XXXXXX";
    int fd = mkstemp(input_path);
    ASSERT_GE(fd, 0);
    FILE *input = fdopen(fd, "w");
    // One input a line, all "d" lines before the "e" lines; the reading loop relies on this order.
    // An empty input still makes a line, for which Python prints an empty line, so answers and
    // inputs stay in step.
    for (const std::string &bytes : decode_inputs)
        fprintf(input, "d %s\n", Hex(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()).c_str());
    for (const auto &units : encode_inputs)
        fprintf(input, "e %s\n", Hex(reinterpret_cast<const uint8_t *>(units.data()), units.size() * 2).c_str());
    // Closing flushes the file, which has to happen before Python opens it. It also closes the
    // descriptor that fdopen took over.
    fclose(input);
    // The shell passes the script in single quotes, so the script itself may use double quotes
    // only. The file's path follows as sys.argv[1].
    std::string command = std::string("python3 -c '") +
                          "import sys\n"
                          "for line in open(sys.argv[1]):\n"
                          "    kind, _, hexed = line.strip().partition(\" \")\n"
                          "    data = bytes.fromhex(hexed)\n"
                          "    if kind == \"d\":\n"
                          "        print(data.decode(\"utf-8\", \"ignore\").encode(\"utf-16-le\").hex())\n"
                          "    else:\n"
                          "        print(data.decode(\"utf-16-le\", \"surrogatepass\").encode(\"utf-8\", \"surrogatepass\").hex())\n"
                          "' " + input_path;
    FILE *output = popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    // Long enough for a whole answer, so each fgets is one line. Eleven bytes decode to at most 11
    // units, which is 44 digits, and seven units encode to at most 21 bytes, which is 42.
    char line[256];
    size_t index = 0;
    while (fgets(line, sizeof line, output) != nullptr)
    {
        std::string expected(line);
        // For an empty answer find_last_not_of returns npos. Adding 1 wraps it to 0, and the whole
        // line is erased as intended.
        expected.erase(expected.find_last_not_of("\n") + 1);
        // The position alone tells which input an answer belongs to: answers 0 to 2999 are for
        // decoding, and answer 3000 is the first one for encoding.
        if (index < decode_inputs.size())
            EXPECT_EQ(Decode(decode_inputs[index]), expected)
                << Hex(reinterpret_cast<const uint8_t *>(decode_inputs[index].data()), decode_inputs[index].size());
        else if (index - decode_inputs.size() < encode_inputs.size())
            EXPECT_EQ(Encode(encode_inputs[index - decode_inputs.size()]), expected) << index;
        index++;
    }
    EXPECT_EQ(pclose(output), 0);
    // Without this check a script that stopped early would leave inputs uncompared and unnoticed.
    EXPECT_EQ(index, decode_inputs.size() + encode_inputs.size());
    unlink(input_path);
}

TEST_F(SupportTest, SplitLines)
{
    struct Case { std::string text; std::vector<std::string> lines; };
    // A newline ends a line and does not begin another: "a\n" is one line and "a\n\n" is two. An
    // empty text has no lines at all, while a lone newline is one empty line.
    const Case kCases[] = {
        {"a\n\nb", {"a", "", "b"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {"abc", {"abc"}},
        {"", {}},
    };
    for (const Case &c : kCases)
    {
        ZVOldString *lines = nullptr;
        // Starts at a wrong value, so the empty text passes only if the call itself sets the count
        // to 0.
        uint16_t count = 99;
        ASSERT_TRUE(ZVOldStringSplitLines(ZVOldString{c.text.data(), uint32_t(c.text.size())}, lines, count, false));
        ASSERT_EQ(count, c.lines.size()) << c.text;
        // Each line is read by its length, with no reliance on a terminating zero.
        for (uint16_t i = 0; i < count; i++)
            EXPECT_EQ(std::string(lines[i].chars, lines[i].length), c.lines[i]) << c.text;
        ZVGlobalDeleteArray(lines);
    }

    // 16-bit units: the byte length is rounded down to even.
    const char16_t units[] = u"ab\ncd";
    ZVOldString *lines = nullptr;
    uint16_t count = 0;
    // The text takes ten bytes and nine are passed, which round down to eight: "ab", the newline
    // and "c". The line lengths stay in bytes, hence 4 and 2 below.
    ASSERT_TRUE(ZVOldStringSplitLines(ZVOldString{reinterpret_cast<const char *>(units), 9}, lines, count, true));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(lines[0].length, 4u);
    EXPECT_EQ(lines[1].length, 2u);

    // More lines than a 16-bit count holds are refused rather than cut.
    std::string many(70000, '\n');
    EXPECT_FALSE(ZVOldStringSplitLines(ZVOldString{many.data(), uint32_t(many.size())}, lines, count, false));
    // A refusal sets both outputs, so the count of 2 from the previous split does not linger.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lines, nullptr);
}

TEST_F(SupportTest, ValueTexts)
{
    // Answers "<failed>" when the conversion fails, to keep that apart from values whose text is
    // empty, such as null. The text is copied before the string is released.
    auto text_of = [](ZVValueRef value) -> std::string {
        ZVStringRef string = nullptr;
        if (!ZVValueToString(value, string))
            return "<failed>";
        std::string text = ZVStringGetNativeCString(string);
        ZVValueRelease(string);
        return text;
    };
    ZVNumberRef third, integer;
    ASSERT_TRUE(ZVNumberCreateWithReal(1.0 / 3, third));
    ASSERT_TRUE(ZVNumberCreateWithInteger(42, integer));
    // A real is written with six decimals here, so 1/3 loses its further digits.
    EXPECT_EQ(text_of(reinterpret_cast<ZVValueRef>(third)), "0.333333");
    EXPECT_EQ(text_of(reinterpret_cast<ZVValueRef>(integer)), "42");
    EXPECT_EQ(text_of(reinterpret_cast<ZVValueRef>(ZVTrue)), "true");
    EXPECT_EQ(text_of(reinterpret_cast<ZVValueRef>(ZVFalse)), "false");
    EXPECT_EQ(text_of(reinterpret_cast<ZVValueRef>(ZVNull)), "");
    EXPECT_EQ(text_of(reinterpret_cast<ZVValueRef>(ZVEmptyArray)), "");
    // A set has no text: the conversion fails instead of answering true with nothing written.
    EXPECT_EQ(text_of(reinterpret_cast<ZVValueRef>(ZVEmptySet)), "<failed>");
    ZVValueRelease(third);
    ZVValueRelease(integer);

    EXPECT_TRUE(ZVValueIsEmpty(reinterpret_cast<ZVValueRef>(ZVNull)));
    EXPECT_TRUE(ZVValueIsEmpty(reinterpret_cast<ZVValueRef>(ZVEmptyString)));
    EXPECT_FALSE(ZVValueIsEmpty(reinterpret_cast<ZVValueRef>(ZVTrue)));

    struct Case { std::vector<const char *> keys; bool sequence; };
    // A sequence has the keys 1 to n without gaps, whatever the order of storing: "2" then "1" is
    // one. A key of "0" or "01" breaks it, while "+1" counts as 1. An array without elements is a
    // sequence.
    const Case kCases[] = {
        {{"1", "2", "3"}, true}, {{"1", "3"}, false}, {{"01"}, false}, {{"0", "1"}, false},
        {{}, true},              {{"2", "1"}, true},  {{"1", "x"}, false}, {{"+1"}, true},
    };
    for (const Case &c : kCases)
    {
        ZVArrayRef array;
        ASSERT_TRUE(ZVArrayCreateMutable(array));
        for (const char *key : c.keys)
        {
            ZVNameRef name;
            ASSERT_TRUE(ZVNameCreateWithCString(key, name));
            // Each key gets the same value, so the rows differ in their keys alone.
            ASSERT_TRUE(ZVArrayStoreElement(array, false, name, reinterpret_cast<ZVValueRef>(ZVTrue)));
            ZVValueRelease(name);
        }
        EXPECT_EQ(ZVArrayIsSequence(array), c.sequence) << c.keys.size();
        ZVValueRelease(array);
    }
}

TEST_F(SupportTest, CStringsAndBuffers)
{
    char **pieces = nullptr;
    uint32_t count = 0;
    // A separator at the end yields a last, empty piece, unlike the final newline in line
    // splitting.
    ASSERT_TRUE(ZVCStringSplit("a,b,", ',', pieces, count));
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(pieces[0], "a");
    EXPECT_STREQ(pieces[1], "b");
    EXPECT_STREQ(pieces[2], "");
    ZVCStringSplitFree(pieces, count);
    // A null text is no error: the call succeeds with no pieces.
    ASSERT_TRUE(ZVCStringSplit(nullptr, ',', pieces, count));
    EXPECT_EQ(count, 0u);

    char *text = nullptr;
    ASSERT_TRUE(ZVCStringFormat(text, "%d-%s", 7, "x"));
    // Extends the text made by the call before, so a single deallocation at the end is enough.
    ASSERT_TRUE(ZVCStringAppendFormat(text, "/%u", 9u));
    EXPECT_STREQ(text, "7-x/9");
    ZVMemoryDeallocate(text);

    uint32_t offset = 0;
    EXPECT_TRUE(ZVCStringFindLast("abcabc", "bc", offset));
    // "bc" stands at 1 and at 4, and the later position is the one reported.
    EXPECT_EQ(offset, 4u);
    // The result is the difference of the first characters that differ, here -1, and not just a
    // sign.
    EXPECT_EQ(ZVCStringCompareCaseless("ABC", "abd"), 'c' - 'd');
    EXPECT_TRUE(ZVCStringEqual(nullptr, nullptr));
    EXPECT_FALSE(ZVCStringEqual("a", nullptr));
    EXPECT_TRUE(ZVCStringEndsWith("name.txt", ".txt"));
    EXPECT_FALSE(ZVCStringBeginsWith("ab", "abc"));

    uint8_t *block = nullptr;
    // Writing starts from no memory at all: the first write allocates the block, and each write
    // moves the position on.
    uint32_t capacity = 0, position = 0;
    ASSERT_TRUE(ZVBufferWriteBlock(block, capacity, position, "hello", 5));
    ASSERT_TRUE(ZVBufferWriteBytes(block, capacity, position, "\x01\x00\x00\x00", 4));
    // A block is stored as a four-byte count and then its bytes, so 4 + 5 bytes are followed by 4
    // raw ones. The capacity grows to exactly what was written.
    EXPECT_EQ(capacity, 13u);
    uint32_t read = 0, value = 0;
    uint8_t *copy = nullptr;
    uint32_t size = 0;
    // With a null destination the read allocates the copy and sets its size. The caller
    // deallocates it.
    ASSERT_TRUE(ZVBufferReadBlock(block, position, read, copy, size));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(copy), size), "hello");
    ASSERT_TRUE(ZVBufferReadUInt32(block, position, read, value));
    EXPECT_EQ(value, 1u);
    // Past the end, and a count larger than what remains, fail without moving.
    EXPECT_FALSE(ZVBufferReadUInt32(block, position, read, value));
    EXPECT_EQ(read, 13u);
    uint32_t from_start = 0;
    // With a limit of 8 the count of 5 can be read, but only four bytes follow it. The offset goes
    // back to 0 instead of staying behind the count.
    EXPECT_FALSE(ZVBufferReadBlock(block, 8, from_start, copy, size));
    EXPECT_EQ(from_start, 0u);
    // A given block too small for the count fails too.
    uint8_t small[2];
    // A non-null destination means the caller's own memory, with its size passed in. Two bytes
    // can't take the five stored, so the read fails.
    uint8_t *small_block = small;
    uint32_t small_size = 2;
    from_start = 0;
    EXPECT_FALSE(ZVBufferReadBlock(block, position, from_start, small_block, small_size));
    ZVMemoryDeallocate(copy);
    ZVMemoryDeallocate(block);

    // The list links nodes that the caller owns. These live on the stack, so nothing is freed when
    // they are popped.
    ZVNode nodes[3];
    ZVNode *list = nullptr;
    ZVNodeListAppend(list, &nodes[0]);
    ZVNodeListAppend(list, &nodes[1]);
    // Push puts the node in front and returns the former head: 0, 1 becomes 2, 0, 1, the order in
    // which the pops below give them back.
    EXPECT_EQ(ZVNodeListPush(list, &nodes[2]), &nodes[0]);
    EXPECT_EQ(ZVLinkedListPopFront(list), &nodes[2]);
    EXPECT_EQ(ZVLinkedListPopFront(list), &nodes[0]);
    EXPECT_EQ(ZVLinkedListPopFront(list), &nodes[1]);
    EXPECT_EQ(list, nullptr);
    // An empty list has no former head, so the pushed node itself is returned. A popped node can
    // be linked in again.
    EXPECT_EQ(ZVNodeListPush(list, &nodes[0]), &nodes[0]);
}

} // namespace

// ---- Tools: a fake object model records the "newTool" messages ----

#include "engine/engine.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "support/script_object_double.h"

namespace
{

// Filled by the recording object in order of arrival, as "message value". The test clears it
// before use.
std::vector<std::string> g_new_tools;

// The object that chooses the tools records the messages it is sent with a value.
class RecordingObject : public ZVTestScriptObject
{
public:
    // Casts the value to a string without checking its type, which holds for the tool names sent
    // here. Answering "not handled" does not undo the choice of the tool.
    ZVExecStatus sendmessagewithvalue(ZVNameRef message, ZVValueRef value) override
    {
        ZVStringRef text = reinterpret_cast<ZVStringRef>(value);
        g_new_tools.push_back(std::string(ZVStringGetNativeCString(ZVNameGetString(message))) + " " +
                              ZVStringGetNativeCString(text));
        return kZVExecStatusNotHandled;
    }
};

TEST_F(SupportTest, ChoosingTools)
{
    ASSERT_TRUE(ZVErrorListsInitialize());
    g_new_tools.clear();
    ZVExecContext ctxt;
    RecordingObject target;
    ZVExecContextInit(ctxt, &target, nullptr, nullptr);
    // The tool is a global, so it is saved here and put back at the end for the tests that follow.
    uint16_t saved_tool = ZVTool;
    ZVTool = kZVToolBrowse;

    struct Case { const char *name; ZVPaintTool code; bool error; ZVPaintTool tool; };
    // The rows depend on their order: a failing row expects the tool left by the row before. "rec"
    // is enough for rectangle and "browser" still finds browse, but "re" is too little and
    // "Browse" fails on its capital. A null name means that the code chooses.
    const Case kCases[] = {
        {"rec", 0, false, 18},
        {"re", 0, true, 18},
        {"Browse", 0, true, 18},
        {"browser", 0, false, kZVToolBrowse},
        {nullptr, 5, false, 5},
        {nullptr, 5, false, 5},
        {"regular", 0, false, 19},
        {"xyz", 0, true, 19},
    };
    for (const Case &c : kCases)
    {
        ZVStringRef name = nullptr;
        if (c.name != nullptr)
            ASSERT_TRUE(ZVStringCreateWithCString(c.name, name));
        ZVPaintTool before = ZVTool;
        // Cleared for each row, or one error would carry over into the rows after it.
        ctxt.status = kZVExecStatusNormal;
        ZVChooseTool(ctxt, name, c.code);
        EXPECT_EQ(ctxt.status == kZVExecStatusError, c.error) << (c.name ? c.name : "code");
        EXPECT_EQ(ZVTool, c.tool) << (c.name ? c.name : "code");
        // The previous tool is set even when the choice fails or changes nothing: after "re" it is
        // 18, the same as the current tool.
        EXPECT_EQ(ZVPreviousTool, before);
        ZVValueRelease(name);
    }
    // Only real changes send the message; choosing the tool in use again sends nothing.
    EXPECT_EQ(g_new_tools, (std::vector<std::string>{"newTool rectangle", "newTool browse", "newTool curve",
                                                     "newTool regular polygon"}));
    EXPECT_STREQ(ZVPaintToolName(26), "text");
    // A code without a tool still has a printable name instead of null.
    EXPECT_STREQ(ZVPaintToolName(99), "undefined");

    ZVTool = saved_tool;
    // Destroyed while the target it was given still exists, and before the error lists are
    // finalised.
    ZVExecContextDestroy(ctxt);
    ZVErrorListsFinalize();
}

} // namespace
