// The run-length codes and the image data record: the packet layouts stored files rely on, byte
// by byte, and bitmaps of each colour form coded and decoded back to the same pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "graphics/image_bitmap.h"
#include "images/image_record.h"
#include "images/image_test_support.h"

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Encode8(const Bytes &input)
{
    uint8_t *code = nullptr;
    uint32_t length = 0;
    EXPECT_TRUE(ZVRLE8Encode(input.data(), uint32_t(input.size()), code, length));
    Bytes out(code, code + length);
    ZVMemoryDeallocate(code);
    return out;
}

Bytes Encode32(const std::vector<uint32_t> &values)
{
    uint8_t *code = nullptr;
    uint32_t length = 0;
    EXPECT_TRUE(ZVRLE32Encode(values.data(), uint32_t(values.size() * 4), code, length));
    Bytes out(code, code + length);
    ZVMemoryDeallocate(code);
    return out;
}

class ImageRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

TEST_F(ImageRecordTest, ByteCodeLayout)
{
    struct Case { Bytes input, code; };
    Bytes many(300, 9);
    const Case cases[] = {
        {{7, 7, 7, 7}, {0x84, 7}},
        {{1, 2, 3}, {0x03, 1, 2, 3}},
        {{5}, {0x01, 5}},
        {many, {0xFF, 9, 0xFF, 9, 0xAE, 9}},
        {{1, 2, 2, 1, 2, 2, 1}, {0x01, 1, 0x82, 2, 0x01, 1, 0x82, 2, 0x01, 1}},
        {{}, {}},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(Encode8(c.input), c.code);
        Bytes back(c.input.size());
        EXPECT_TRUE(ZVRLE8Decode(c.code.data(), uint32_t(c.code.size()), back.data(), uint32_t(back.size())));
        EXPECT_EQ(back, c.input);
    }
    // Literals stop at 127 bytes.
    Bytes ramp(200);
    for (size_t i = 0; i < ramp.size(); i++)
        ramp[i] = uint8_t(i);
    Bytes code = Encode8(ramp);
    ASSERT_EQ(code.size(), 202u);
    EXPECT_EQ(code[0], 127);
    EXPECT_EQ(code[128], 73);
}

TEST_F(ImageRecordTest, WordCodeLayout)
{
    const uint32_t a = 0x11223344, b = 0xAABBCCDD, c = 0x01020304;
    EXPECT_EQ(Encode32({a, b, c}), (Bytes{0x02, 0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xDD, 0x01, 0x01, 2, 3, 4}));
    EXPECT_EQ(Encode32({a, a}), (Bytes{0x82, 0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(Encode32({c}), (Bytes{0x01, 1, 2, 3, 4}));
    std::vector<uint32_t> values(400);
    for (size_t i = 0; i < values.size(); i++)
        values[i] = i % 3 == 0 ? a : uint32_t(i);
    Bytes code = Encode32(values);
    std::vector<uint32_t> back(values.size());
    EXPECT_TRUE(ZVRLE32Decode(code.data(), uint32_t(code.size()), back.data(), uint32_t(back.size() * 4)));
    EXPECT_EQ(back, values);
}

TEST_F(ImageRecordTest, WordCodeOverItsOwnPixelsIsTheSameCode)
{
    // The code written over the words' own block: literals of every length up to and past the
    // longest packet, each ended by a short run, fall furthest behind the words they code.
    struct Case { const char *name; uint32_t count; uint32_t (*value)(uint32_t); };
    const Case cases[] = {
        {"empty", 0, [](uint32_t i) { return i; }},
        {"one", 1, [](uint32_t i) { return i; }},
        {"all literals", 127 * 60 + 5, [](uint32_t i) { return i * 2654435761u; }},
        {"all one run", 1000, [](uint32_t) { return 0xFF102030u; }},
        {"literals of 126 and pairs", 128 * 70, [](uint32_t i) { return i % 128 >= 126 ? 7u : i; }},
        {"single then pair", 3 * 500, [](uint32_t i) { return i % 3 == 0 ? i : i / 3 * 3 + 1; }},
        {"literal runs of 127", 127 * 40 + 1, [](uint32_t i) { return i / 127 % 2 != 0 ? 5u : i; }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> values(c.count);
        for (uint32_t i = 0; i < c.count; i++)
            values[i] = c.value(i);
        uint32_t *block = nullptr;
        ASSERT_TRUE(ZVMemoryAllocateCopy(values.data(), values.size() * 4, block));
        uint8_t *code = nullptr;
        uint32_t length = 0;
        ASSERT_TRUE(ZVRLE32EncodeInPlace(block, uint32_t(values.size() * 4), code, length));
        EXPECT_EQ(Bytes(code, code + length), Encode32(values));
        std::vector<uint32_t> back(values.size());
        EXPECT_TRUE(ZVRLE32Decode(code, length, back.data(), uint32_t(back.size() * 4)));
        EXPECT_EQ(back, values);
        ZVMemoryDeallocate(code);
    }
}

TEST_F(ImageRecordTest, BadCodesFail)
{
    struct Case { Bytes code; uint32_t capacity; bool ok; };
    const Case cases[] = {
        {{0x85, 9}, 4, false},      // run longer than the room left
        {{0x03, 1, 2}, 8, false},   // literal cut short
        {{0x82}, 8, false},         // run without its byte
        {{0x02, 1, 2, 0x83, 5}, 4, false},
        {{0x00, 0x80, 7}, 0, true}, // empty packets write nothing
        {{0x82, 5}, 8, true},       // output need not be full
    };
    for (const Case &c : cases)
    {
        Bytes out(c.capacity + 1);
        EXPECT_EQ(ZVRLE8Decode(c.code.data(), uint32_t(c.code.size()), out.data(), c.capacity), c.ok);
    }
    uint32_t words[2];
    const Bytes short_run = {0x81, 1, 2, 3}, long_literal = {0x02, 1, 2, 3, 4, 5, 6, 7}, too_many = {0x83, 1, 2, 3, 4};
    EXPECT_FALSE(ZVRLE32Decode(short_run.data(), 4, words, 8));
    EXPECT_FALSE(ZVRLE32Decode(long_literal.data(), 8, words, 8));
    EXPECT_FALSE(ZVRLE32Decode(too_many.data(), 5, words, 8));
    // Rows decode only into room for every row.
    uint8_t rows[12];
    const Bytes zeros = {0x8C, 0};
    EXPECT_FALSE(ZVRLE8DecodeRows(zeros.data(), 2, 3, 4, rows, 11));
    EXPECT_TRUE(ZVRLE8DecodeRows(zeros.data(), 2, 3, 4, rows, 12));
}

TEST_F(ImageRecordTest, RowsArePaddedToWords)
{
    const uint8_t rows[6] = {1, 2, 3, 4, 5, 6};
    uint8_t *code;
    uint32_t length;
    ASSERT_TRUE(ZVRLE8EncodeRows(rows, 3, 2, code, length));
    Bytes coded(code, code + length);
    ZVMemoryDeallocate(code);
    EXPECT_EQ(coded, (Bytes{0x08, 1, 2, 3, 0, 4, 5, 6, 0}));
    uint8_t back[6];
    ASSERT_TRUE(ZVRLE8DecodeRows(coded.data(), uint32_t(coded.size()), 3, 2, back, 6));
    EXPECT_EQ(Bytes(back, back + 6), Bytes(rows, rows + 6));
}

// A w x h bitmap of `colours` distinct opaque colours, every `clear`-th pixel transparent.
std::vector<uint32_t> Pixels(uint32_t w, uint32_t h, uint32_t colours, uint32_t clear)
{
    std::vector<uint32_t> pixels(w * h);
    for (uint32_t i = 0, colour = 0; i < w * h; i++)
        pixels[i] = clear != 0 && i % clear == 1 ? 0 : 0xFF000000 | (colour++ % colours) * 0x010305;
    return pixels;
}

TEST_F(ImageRecordTest, FormsRoundTrip)
{
    struct Case { uint32_t w, h, colours, clear, count, data_bytes; bool mask, planes; };
    const Case cases[] = {
        {21, 9, 100, 0, 100, 21 * 9, false, false}, // byte indexes
        {21, 9, 12, 0, 12, 11 * 9, false, false},   // four-bit rows of (w + 1) / 2
        {21, 9, 3, 0, 3, 0, false, true},           // planes
        {21, 9, 3, 4, 3, 0, true, true},            // planes, a transparent colour as mask
        {21, 9, 8, 2, 8, 0, true, true},
        {21, 9, 12, 3, 12, 11 * 9, true, false},
        {21, 9, 100, 5, 100, 21 * 9, true, false},
        {21, 9, 17, 6, 17, 21 * 9, true, false},
        {9, 3, 1, 0, 1, 0, false, true},
        {40, 30, 1200, 0, 0, 0, false, false},      // more than 256 colours: every pixel
        {40, 30, 1200, 7, 0, 0, true, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.colours << " colours, clear " << c.clear);
        std::vector<uint32_t> pixels = Pixels(c.w, c.h, c.colours, c.clear);
        ZVImageBitmap *bitmap = MakeBitmap(c.w, c.h, pixels);
        ZVImageData *data = nullptr;
        ASSERT_TRUE(ZVImageDataFromBitmap(bitmap, data));
        EXPECT_EQ(data->colour_count, c.count);
        EXPECT_EQ(data->mask != nullptr, c.mask);
        EXPECT_EQ(data->planes != nullptr, c.planes);
        if (c.data_bytes != 0)
        {
            Bytes unpacked(c.data_bytes + 1);
            EXPECT_TRUE(ZVRLE8Decode(data->data, data->data_length, unpacked.data(), c.data_bytes));
            EXPECT_FALSE(ZVRLE8Decode(data->data, data->data_length, unpacked.data(), c.data_bytes - 1));
        }
        ZVImageBitmap *back = nullptr;
        ASSERT_TRUE(ZVImageDataDecodeRLE(data, back));
        EXPECT_EQ(PixelsOf(back), pixels);
        EXPECT_EQ(back->has_transparency != 0, c.clear != 0);
        // The record made from a bitmap it uses up is the same record.
        ZVImageBitmap *used = MakeBitmap(c.w, c.h, pixels);
        ZVImageData *consumed = nullptr;
        ASSERT_TRUE(ZVImageDataFromBitmapConsumed(used, consumed));
        EXPECT_EQ(used, nullptr);
        EXPECT_EQ(Bytes(consumed->data, consumed->data + consumed->data_length),
                  Bytes(data->data, data->data + data->data_length));
        EXPECT_EQ(Bytes(consumed->mask, consumed->mask + consumed->mask_length),
                  Bytes(data->mask, data->mask + data->mask_length));
        EXPECT_EQ(consumed->colour_count, data->colour_count);
        ZVImageDataFree(consumed);
        // A copy decodes the same.
        ZVImageData *copy = nullptr;
        ASSERT_TRUE(ZVImageDataCopy(data, copy));
        ZVImageBitmap *again = nullptr;
        ASSERT_TRUE(ZVImageDataDecodeRLE(copy, again));
        EXPECT_EQ(PixelsOf(again), pixels);
        ZVImageBitmapFree(again);
        ZVImageDataFree(copy);
        ZVImageBitmapFree(back);
        ZVImageDataFree(data);
        ZVImageBitmapFree(bitmap);
    }
}

TEST_F(ImageRecordTest, TransparencyComesFromTheMaskAlone)
{
    // Fully transparent: one empty plane and an empty mask.
    ZVImageBitmap *clear = MakeBitmap(5, 2, std::vector<uint32_t>(10, 0));
    ZVImageData *data = nullptr;
    ASSERT_TRUE(ZVImageDataFromBitmap(clear, data));
    EXPECT_EQ(data->colour_count, 1u);
    ASSERT_NE(data->mask, nullptr);
    ZVImageBitmap *back = nullptr;
    ASSERT_TRUE(ZVImageDataDecodeRLE(data, back));
    EXPECT_EQ(PixelsOf(back), std::vector<uint32_t>(10, 0));
    ZVImageBitmapFree(back);
    ZVImageDataFree(data);
    ZVImageBitmapFree(clear);

    // The 32-bit form's own alpha bytes are not read back: without a mask all is opaque, and
    // pixels the record leaves out are transparent black.
    ZVImageData *words = nullptr;
    ASSERT_TRUE(ZVImageDataCreate(kZVImageCompressionRLE, words));
    words->width = 3, words->height = 1;
    const uint32_t two[2] = {0x10203040, 0x00506070};
    ASSERT_TRUE(ZVRLE32Encode(two, 8, words->data, words->data_length));
    ASSERT_TRUE(ZVImageDataDecodeRLE(words, back));
    EXPECT_EQ(PixelsOf(back), (std::vector<uint32_t>{0xFF203040, 0xFF506070, 0xFF000000}));
    ZVImageBitmapFree(back);
    // A plane-form record whose palette is missing is refused; one whose index data runs over fails.
    words->colour_count = 3;
    EXPECT_FALSE(ZVImageDataDecodeRLE(words, back));
    ZVImageDataFree(words);
}
} // namespace
