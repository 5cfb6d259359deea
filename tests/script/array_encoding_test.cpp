// The array encodings and the tagged record: the exact bytes of small arrays, round trips of
// nested arrays, the flat array's prefix widths, refusal of malformed and hostile input (kinds,
// lengths past the end, unbounded nesting), keys too long for their prefix, and the record's
// layout and checksum judged by zlib's Adler-32.

#include "script/array_encoding.h"

#include "foundation/foundation.h"
#include "script/error_list.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace
{

typedef std::vector<uint8_t> Bytes;

// Runs the foundation around each test and owns the values a test creates. The helpers build
// values, pass them through the encoders and bring results back as plain C++ types that can be
// compared.
class ArrayEncodingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override
    {
        // The values are released while the foundation is still running, so this loop must stay
        // ahead of the finalize call.
        for (ZVValueRef v : owned)
            ZVValueRelease(v);
        ZVFoundationFinalize();
    }

    // Hands a newly created reference to the fixture, which releases it once in TearDown. Pass
    // only references the test owns: a value fetched from an array is not kept, and a value kept
    // twice would be released twice.
    template <typename T> T *Keep(T *value)
    {
        owned.push_back(reinterpret_cast<ZVValueRef>(value));
        return value;
    }
    ZVArrayRef NewArray()
    {
        ZVArrayRef array;
        EXPECT_TRUE(ZVArrayCreateMutable(array));
        return Keep(array);
    }
    ZVNameRef Name(const std::string &text)
    {
        ZVNameRef name;
        EXPECT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(text.data()), text.size(), name));
        return Keep(name);
    }
    ZVValueRef String(const std::string &text)
    {
        ZVStringRef string;
        EXPECT_TRUE(ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(text.data()), text.size(), string));
        return reinterpret_cast<ZVValueRef>(Keep(string));
    }
    ZVValueRef Number(double value)
    {
        ZVNumberRef number;
        EXPECT_TRUE(ZVNumberCreateWithReal(value, number));
        return reinterpret_cast<ZVValueRef>(Keep(number));
    }
    void Store(ZVArrayRef array, const std::string &key, ZVValueRef value)
    {
        // A fatal assertion leaves only the function it stands in, so a failed store is reported
        // but the calling test goes on.
        ASSERT_TRUE(ZVArrayStoreElement(array, false, Name(key), value));
    }
    Bytes Encode(ZVArrayRef array, bool arrays_only = false)
    {
        ZVArrayOutputStream out;
        EXPECT_EQ(ZVArrayWriteToStream(array, arrays_only, out), kZVArrayEncodingOk);
        // The bytes are copied out before the stream that holds them is destroyed.
        Bytes bytes(out.bytes, out.bytes + out.length);
        ZVArrayOutputStreamDestroy(out);
        return bytes;
    }
    int32_t Decode(const Bytes &bytes, ZVArrayRef &r_array)
    {
        // Each decode starts from a new array, so nothing from an earlier call remains in it. The
        // status is returned rather than checked, and r_array keeps whatever was read before a
        // failure.
        r_array = NewArray();
        ZVArrayInputStream in{bytes.data(), uint32_t(bytes.size()), 0};
        return ZVArrayReadFromStream(r_array, in);
    }
    std::string Text(ZVArrayRef array, const std::string &key)
    {
        ZVValueRef value;
        // A missing element and one of another type give different marker texts, so a comparison
        // fails with the reason visible.
        if (!ZVArrayFetchElement(array, false, Name(key), value))
            return "<missing>";
        if (ZVValueGetTypeCode(value) != kZVValueTypeCodeString)
            return "<not a string>";
        char *c;
        EXPECT_TRUE(ZVStringConvertToCString(reinterpret_cast<ZVStringRef>(value), c));
        std::string s(c);
        ZVMemoryDeallocate(c);
        return s;
    }

    std::vector<ZVValueRef> owned;
};

TEST_F(ArrayEncodingTest, SmallArraysEncodeToTheirExactBytes)
{
    ZVArrayRef a = NewArray();
    Store(a, "a", String("x"));
    // The count 1 comes first, then kind 2 and the entry length 0x0B. That length counts itself: 4
    // for the length, 2 for "a" and its NUL, 4 for the byte count and 1 for "x" make 11. The final
    // 0 is the end marker, giving 4 + 1 + 11 + 1 = 17 bytes.
    EXPECT_EQ(Encode(a), (Bytes{0, 0, 0, 1, 2, 0, 0, 0, 0x0B, 0x61, 0, 0, 0, 0, 1, 0x78, 0}));
    EXPECT_EQ(ZVArrayEncodedSize(a, false), 17u);

    ZVArrayRef n = NewArray();
    Store(n, "n", Number(1));
    // A number is kind 3 with a big-endian double, here 3F F0 and six zeros for 1.0. Its entry
    // length is 4 + 2 + 8 = 14, or 0x0E.
    EXPECT_EQ(Encode(n), (Bytes{0, 0, 0, 1, 3, 0, 0, 0, 0x0E, 0x6E, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0}));

    // An empty array is still five bytes, a count of 0 and the end marker.
    EXPECT_EQ(Encode(NewArray()), (Bytes{0, 0, 0, 0, 0}));

    // Booleans are strings "true" and "false" (entry lengths 4 + 2 + 8 and 4 + 2 + 9).
    ZVArrayRef b = NewArray();
    Store(b, "t", reinterpret_cast<ZVValueRef>(ZVTrue));
    Bytes encoded = Encode(b);
    // Byte 8 is the low byte of the entry length, after four bytes of count, one of kind and the
    // three higher length bytes.
    EXPECT_EQ(encoded[8], 14);
}

TEST_F(ArrayEncodingTest, NestedArraysRoundTripAndArraysOnlyWritesOnlyArrays)
{
    ZVArrayRef inner = NewArray();
    Store(inner, "k", String("deep"));
    // An empty key is valid and must survive the round trip; it is fetched below with ZVEmptyName.
    Store(inner, "", Number(2.5));
    ZVArrayRef outer = NewArray();
    Store(outer, "s", String("plain"));
    Store(outer, "sub", reinterpret_cast<ZVValueRef>(inner));

    Bytes all = Encode(outer);
    EXPECT_EQ(all.size(), ZVArrayEncodedSize(outer, false));
    ZVArrayRef back;
    ASSERT_EQ(Decode(all, back), kZVArrayEncodingOk);
    EXPECT_EQ(Text(back, "s"), "plain");
    ZVValueRef sub;
    ASSERT_TRUE(ZVArrayFetchElement(back, false, Name("sub"), sub));
    ASSERT_EQ(ZVValueGetTypeCode(sub), kZVValueTypeCodeArray);
    EXPECT_EQ(Text(reinterpret_cast<ZVArrayRef>(sub), "k"), "deep");
    ZVValueRef number;
    ASSERT_TRUE(ZVArrayFetchElement(reinterpret_cast<ZVArrayRef>(sub), false, ZVEmptyName, number));
    EXPECT_EQ(ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(number)), 2.5);

    Bytes arrays = Encode(outer, true);
    EXPECT_EQ(arrays.size(), ZVArrayEncodedSize(outer, true));
    EXPECT_EQ(arrays[3], 2); // the count still holds both elements
    ASSERT_EQ(Decode(arrays, back), kZVArrayEncodingOk);
    // The stream announces two elements but holds one, so the reader must accept an end marker
    // that comes before the count is reached.
    EXPECT_EQ(ZVArrayGetCount(back), 1u);
    EXPECT_FALSE(ZVArrayHasArrayElement(inner));
    // inner holds no arrays, so its own arrays-only size is 0, although it was still written as an
    // element of outer.
    EXPECT_EQ(ZVArrayEncodedSize(inner, true), 0u);
}

TEST_F(ArrayEncodingTest, MalformedNestedStreamsFail)
{
    ZVArrayRef back;
    // An entry of kind 6.
    EXPECT_EQ(Decode(Bytes{0, 0, 0, 1, 6, 0, 0, 0, 5, 'a', 0, 0}, back), kZVArrayEncodingMalformed);
    // A string whose byte count passes the end of the data.
    EXPECT_EQ(Decode(Bytes{0, 0, 0, 1, 2, 0, 0, 0, 0x0B, 'a', 0, 0x7F, 0xFF, 0xFF, 0xFF, 'x', 0}, back),
              kZVArrayEncodingMalformed);
    // An entry length past the end.
    EXPECT_EQ(Decode(Bytes{0, 0, 0, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 0}, back), kZVArrayEncodingMalformed);
    // A key without its NUL.
    EXPECT_EQ(Decode(Bytes{0, 0, 0, 1, 1, 0, 0, 0, 1, 'a'}, back), kZVArrayEncodingMalformed);
    // A stream that stops before the end marker.
    EXPECT_EQ(Decode(Bytes{0, 0, 0, 1, 1, 0, 0, 0, 6, 'a', 0}, back), kZVArrayEncodingEndOfData);
    // The length 7 counts from its own first byte at offset 5 and so ends at 12, one past the 11
    // bytes given. The case before it has length 6, which ends exactly at the data's end, so there
    // only the marker is missing and the status differs.
    EXPECT_EQ(Decode(Bytes{0, 0, 0, 1, 1, 0, 0, 0, 7, 'a', 0}, back), kZVArrayEncodingMalformed);
    // Entries read before the failure stay.
    EXPECT_EQ(Decode(Bytes{0, 0, 0, 2, 1, 0, 0, 0, 6, 'a', 0, 6, 0, 0, 0, 6, 'b', 0}, back),
              kZVArrayEncodingMalformed);
    // Entry "a" was complete before the unknown kind 6 stopped the read, so it remains in the
    // array.
    EXPECT_EQ(ZVArrayGetCount(back), 1u);
}

TEST_F(ArrayEncodingTest, NestingDepthIsBounded)
{
    // Every level: kind 5, a length, an empty key, then the next block's count.
    auto nested = [](uint32_t depth) {
        Bytes bytes = {0, 0, 0, 1};
        for (uint32_t i = 0; i < depth; i++)
        {
            // The four bytes after the kind are a length of 0, less than the entry really takes.
            // The reader accepts this for a nested array, so these streams test depth and not
            // lengths.
            Bytes level = {5, 0, 0, 0, 0, 0, 0, 0, 0, 1};
            bytes.insert(bytes.end(), level.begin(), level.end());
        }
        // The last byte so far is the low byte of the innermost count, which the loop left at 1.
        bytes.back() = 0; // the innermost block is empty
        // One end marker is added for each nested block and one for the outermost. A depth of 2
        // gives 4 + 20 + 3 = 27 bytes.
        bytes.resize(bytes.size() + depth + 1, 0);
        return bytes;
    };
    ZVArrayRef back;
    EXPECT_EQ(Decode(nested(10), back), kZVArrayEncodingOk);
    EXPECT_EQ(Decode(nested(kZVArrayEncodingMaximumDepth), back), kZVArrayEncodingOk);
    // The limit itself is accepted and one level more is refused, which fixes the boundary
    // exactly.
    EXPECT_EQ(Decode(nested(kZVArrayEncodingMaximumDepth + 1), back), kZVArrayEncodingMalformed);
    EXPECT_EQ(Decode(nested(100000), back), kZVArrayEncodingMalformed);
}

TEST_F(ArrayEncodingTest, FlatArrayUsesTwoOrFourBytePrefixes)
{
    ZVArrayRef a = NewArray();
    Store(a, "", String("v"));
    Store(a, "sub", reinterpret_cast<ZVValueRef>(NewArray())); // skipped: goes into the nested stream
    ZVArrayOutputStream out;
    ASSERT_EQ(ZVArrayWriteFlat(a, out), kZVArrayEncodingOk);
    // The count is 1 although the array has two elements, since the nested one is left out of it.
    // The key prefix counts the NUL, so an empty key has prefix 1. The value has a two-byte length
    // and no NUL, and no end marker follows.
    EXPECT_EQ(Bytes(out.bytes, out.bytes + out.length), (Bytes{0, 0, 0, 1, 1, 0, 0, 1, 'v'}));
    ZVArrayOutputStreamDestroy(out);

    ZVArrayRef big = NewArray();
    // A text of 70000 bytes is more than the 65535 that a two-byte prefix can hold.
    Store(big, "long", String(std::string(70000, 'z')));
    Store(big, "n", Number(0.5));
    ASSERT_EQ(ZVArrayWriteFlat(big, out), kZVArrayEncodingOk);
    EXPECT_EQ(out.bytes[0], 0x40); // bit 30
    EXPECT_EQ(out.bytes[3], 2);
    ZVArrayRef back = NewArray();
    ZVArrayInputStream in{out.bytes, out.length, 0};
    ASSERT_EQ(ZVArrayReadFlat(back, in), kZVArrayEncodingOk);
    // The reader must stop exactly at the end, as leftover bytes would mean that writer and reader
    // disagree about the layout.
    EXPECT_EQ(in.position, out.length);
    EXPECT_EQ(Text(back, "long").size(), 70000u);
    // The flat form stores values as text, so the number comes back as a string.
    EXPECT_EQ(Text(back, "n"), "0.5");
    // The input stream points into out's bytes, so out is destroyed only after the read.
    ZVArrayOutputStreamDestroy(out);
}

TEST_F(ArrayEncodingTest, FlatArrayPrefixWidthCountsEveryValuesText)
{
    // A long name (not only a long string) needs the 4-byte prefixes, or it would be cut.
    ZVArrayRef a = NewArray();
    Store(a, "n", reinterpret_cast<ZVValueRef>(Name(std::string(70000, 'q'))));
    Store(a, "b", reinterpret_cast<ZVValueRef>(ZVTrue));
    ZVArrayOutputStream out;
    ASSERT_EQ(ZVArrayWriteFlat(a, out), kZVArrayEncodingOk);
    EXPECT_EQ(out.bytes[0], 0x40);
    ZVArrayRef back = NewArray();
    ZVArrayInputStream in{out.bytes, out.length, 0};
    ASSERT_EQ(ZVArrayReadFlat(back, in), kZVArrayEncodingOk);
    EXPECT_EQ(Text(back, "n").size(), 70000u);
    // The prefix width is set once for the whole array, so this four-byte text is also read with a
    // four-byte prefix.
    EXPECT_EQ(Text(back, "b"), "true");
    ZVArrayOutputStreamDestroy(out);
}

TEST_F(ArrayEncodingTest, FlatArrayKeysLongerThanTheirPrefixFailTheWrite)
{
    ZVArrayRef fits = NewArray();
    // With its NUL this key takes 255 bytes, the largest value a one-byte prefix can hold. The
    // 255-character key below would need 256, and the write must fail rather than store a wrapped
    // prefix.
    Store(fits, std::string(254, 'k'), String("v"));
    ZVArrayOutputStream out;
    ASSERT_EQ(ZVArrayWriteFlat(fits, out), kZVArrayEncodingOk);
    EXPECT_EQ(out.bytes[4], 255);
    ZVArrayRef back = NewArray();
    ZVArrayInputStream in{out.bytes, out.length, 0};
    ASSERT_EQ(ZVArrayReadFlat(back, in), kZVArrayEncodingOk);
    EXPECT_EQ(Text(back, std::string(254, 'k')), "v");
    ZVArrayOutputStreamDestroy(out);

    ZVArrayRef too_long = NewArray();
    Store(too_long, std::string(255, 'k'), String("v"));
    EXPECT_EQ(ZVArrayWriteFlat(too_long, out), kZVArrayEncodingMalformed);
    // The stream is destroyed after the failed write as well, since entries may have been put into
    // it before the failure.
    ZVArrayOutputStreamDestroy(out);
}

TEST_F(ArrayEncodingTest, FlatArrayLengthsAreCheckedAgainstWhatRemains)
{
    struct Case { Bytes bytes; int32_t expected; };
    // A length that reaches past the data is malformed, while data that stops where a count or a
    // prefix should begin is an end of data. In the 0x40 row the value length is 0xFFFFFFFF, which
    // could wrap and look small if it were added to the position in 32 bits.
    const Case cases[] = {
        {{0, 0, 0, 1, 1, 0, 0, 1, 'v'}, kZVArrayEncodingOk},
        {{0, 0, 0, 1, 9, 'a', 0}, kZVArrayEncodingMalformed},            // key prefix past the end
        {{0, 0, 0, 1, 2, 'a', 0, 0xFF, 0xFF, 'v'}, kZVArrayEncodingMalformed}, // value past the end
        {{0x40, 0, 0, 1, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}, kZVArrayEncodingMalformed},
        {{0x3F, 0xFF, 0xFF, 0xFF}, kZVArrayEncodingEndOfData},           // a huge count with no entries
        {{0, 0}, kZVArrayEncodingEndOfData},
    };
    for (const Case &c : cases)
    {
        ZVArrayRef back = NewArray();
        ZVArrayInputStream in{c.bytes.data(), uint32_t(c.bytes.size()), 0};
        EXPECT_EQ(ZVArrayReadFlat(back, in), c.expected);
    }
}

TEST_F(ArrayEncodingTest, TaggedRecordLayoutAndChecksum)
{
    ZVRecord record;
    uint8_t *block;
    uint32_t size;
    ASSERT_TRUE(ZVRecordSerialize(record, block, size));
    // The header is 12 bytes: the letters, the total size including the header, and the checksum.
    // Adler-32 of no bytes is 1, so an empty record stores 1.
    EXPECT_EQ(Bytes(block, block + size), (Bytes{'Q', 'D', 'C', 'T', 0, 0, 0, 12, 0, 0, 0, 1}));
    ZVMemoryDeallocate(block);

    ASSERT_TRUE(ZVRecordSet(record, ZVRecordTag("NMEA"), "Laser", 5));
    ASSERT_TRUE(ZVRecordSet(record, ZVRecordTag("W32A"), "\x01\x02\x03\x04", 4));
    ASSERT_TRUE(ZVRecordSet(record, ZVRecordTag("NMEA"), "Inkjet", 6)); // replaces in place
    ASSERT_TRUE(ZVRecordSerialize(record, block, size));
    // The header is 12 bytes, and each entry has 8 for its tag and length. The data takes 4 bytes
    // for W32A and 8 for "Inkjet", whose 6 bytes are padded to a multiple of four.
    EXPECT_EQ(size, 12u + 8 + 4 + 8 + 8);
    // The newer tag comes first.
    EXPECT_EQ(Bytes(block + 12, block + 16), (Bytes{'W', '3', '2', 'A'}));
    // W32A takes bytes 12 to 23 and the next entry's tag and length end at 31, so its data starts
    // at 32. Replacing the value did not move NMEA to the front.
    EXPECT_EQ(Bytes(block + 32, block + 40), (Bytes{'I', 'n', 'k', 'j', 'e', 't', 0, 0}));
    uint32_t stored = (uint32_t(block[8]) << 24) | (block[9] << 16) | (block[10] << 8) | block[11];
    // The checksum covers what follows the header, so it can be computed before the header is
    // filled in.
    EXPECT_EQ(stored, uint32_t(adler32(1, block + 12, size - 12)));

    ZVRecord parsed;
    ASSERT_TRUE(ZVRecordParse(parsed, block, size));
    const uint8_t *bytes;
    uint32_t length;
    ASSERT_TRUE(ZVRecordGet(parsed, ZVRecordTag("NMEA"), bytes, length));
    // The length returned is the 6 bytes that were set, without the padding.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes), length), "Inkjet");
    ZVRecordClear(parsed);

    // A changed byte, a wrong size and a cut block are refused.
    block[13] ^= 1;
    // Byte 13 lies inside a tag, so the layout is still valid and only the checksum can reveal the
    // change.
    EXPECT_FALSE(ZVRecordParse(parsed, block, size));
    // Flipping the same bit again restores the block, so the next two calls fail because of the
    // size alone.
    block[13] ^= 1;
    EXPECT_FALSE(ZVRecordParse(parsed, block, size - 4));
    // Eleven bytes cannot hold the header, so this must be refused before its fields are read.
    EXPECT_FALSE(ZVRecordParse(parsed, block, 11));
    ZVRecordClear(parsed);
    ZVMemoryDeallocate(block);

    ZVRecord five;
    ASSERT_TRUE(ZVRecordSet(five, 1, "abcde", 5));
    ASSERT_TRUE(ZVRecordSerialize(five, block, size));
    // 12 + 8 + 5 makes 25, and three zero bytes of padding bring it to 28.
    EXPECT_EQ(size, 28u);
    EXPECT_EQ(Bytes(block + 25, block + 28), (Bytes{0, 0, 0}));
    ZVMemoryDeallocate(block);
    ZVRecordClear(five);
    ZVRecordClear(record);
}

TEST_F(ArrayEncodingTest, RecordEntryLengthsMustEndAtTheRecordsEnd)
{
    // Builds a record with the right size and checksum around the given entry bytes.
    auto make = [](const Bytes &entries) {
        Bytes b = {'Q', 'D', 'C', 'T', 0, 0, 0, 0, 0, 0, 0, 0};
        for (uint8_t byte : entries)
            b.push_back(byte);
        uint32_t size = b.size();
        // Only the low byte of the size is written, so a record built here must stay below 256
        // bytes. The largest case is 12 + 12 = 24.
        b[7] = uint8_t(size);
        // The checksum is made to match, so a refusal can come only from the entry lengths.
        uint32_t sum = ZVRecordChecksum(b.data() + 12, size - 12);
        b[8] = uint8_t(sum >> 24), b[9] = uint8_t(sum >> 16), b[10] = uint8_t(sum >> 8), b[11] = uint8_t(sum);
        return b;
    };
    struct Case { Bytes entries; bool ok; };
    // The first case fits exactly: 8 bytes of tag and length, 2 of data and 2 of padding. A length
    // of 0xFFFFFFFF rounded up to a multiple of four in 32 bits would wrap to 0 and pass as an
    // empty entry. The last case leaves two bytes, too few for another tag and length.
    const Case cases[] = {
        {{0, 0, 0, 1, 0, 0, 0, 2, 'a', 'b', 0, 0}, true},
        {{0, 0, 0, 1, 0, 0, 0, 3, 'a', 'b'}, false},          // length past the end
        {{0, 0, 0, 1, 0, 0, 0, 2, 'a', 'b'}, false},          // padding past the end
        {{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        {{0, 0, 0, 1, 0, 0, 0, 0, 9, 9}, false},              // a short tail
    };
    for (const Case &c : cases)
    {
        Bytes b = make(c.entries);
        ZVRecord r;
        EXPECT_EQ(ZVRecordParse(r, b.data(), b.size()), c.ok);
        ZVRecordClear(r);
    }
    // On long blocks the lazily reduced sums still equal Adler-32 for a few thousand bytes.
    Bytes long_block(5000, 0xFF);
    // Bytes of 0xFF make the sums grow fastest. Without reduction the first sum would reach
    // 1,275,001, well past the modulus 65521, and the second 3,188,142,500, which fits in 32 bits
    // only if unsigned.
    EXPECT_EQ(ZVRecordChecksum(long_block.data(), long_block.size()),
              uint32_t(adler32(1, long_block.data(), long_block.size())));
}

} // namespace
