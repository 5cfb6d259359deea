// The HyperCard picture decoder, one opcode at a time: each row of the table is a small
// compressed picture 32 pixels wide (rows of four bytes) and the rows it must give, or the log
// line it must leave with the partial picture. The decoder stops at the end of the image and its
// spare rows instead of writing past them, and each import starts with an empty pattern store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "modules/hc_import.h"

namespace
{

std::string Hex(const std::vector<uint8_t> &bytes, size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < count && i < bytes.size(); i++)
    {
        if (i > 0 && i % 4 == 0)
            out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string Log()
{
    char *text = nullptr;
    std::string out;
    if (ZVStringConvertToCString(ZVHcLogGet(), text))
        out = text;
    ZVMemoryDeallocate(text);
    return out;
}

class HcBitmapDecoder : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVHcLogSet(nullptr); }
};

struct Case
{
    const char *what;
    std::vector<uint8_t> input;
    uint32_t height;
    const char *rows; // the image's rows, four bytes each
    const char *log;  // the log after decoding (empty when none)
};

const Case kCases[] = {
    {"0x82 with repeat 3: three rows of 0xFF", {0xA3, 0x82}, 3, "FFFFFFFF FFFFFFFF FFFFFFFF", ""},
    {"0x81 after the repeat count is spent: one row", {0xA2, 0x82, 0x81, 0x82}, 4,
     "FFFFFFFF FFFFFFFF 00000000 FFFFFFFF", ""},
    {"0x80: a row from the input", {0x80, 1, 2, 3, 4}, 1, "01020304", ""},
    {"0x00 is ignored", {0x00, 0x80, 1, 2, 3, 4}, 1, "01020304", ""},
    {"0x21: one zero byte, then two copied", {0x21, 7, 8, 0x10, 9}, 1, "00070809", ""},
    {"0xC0-0xDF: eight bytes a step", {0xC1, 1, 2, 3, 4, 5, 6, 7, 8}, 2, "01020304 05060708", ""},
    {"0xE0-0xFF: sixteen zero bytes a step", {0x80, 1, 1, 1, 1, 0xE1}, 5,
     "01010101 00000000 00000000 00000000 00000000", ""},
    {"0x83 stores a pattern, then fills as 0x84", {0xA2, 0x83, 0x55, 0xA1, 0x84}, 3, "55555555 00000000 00000000",
     ""},
    {"0x85: copies of the row above", {0x80, 9, 8, 7, 6, 0xA2, 0x85}, 3, "09080706 09080706 09080706", ""},
    {"0x86: the row two above", {0x80, 1, 1, 1, 1, 0x80, 2, 2, 2, 2, 0x86}, 3, "01010101 02020202 01010101", ""},
    {"0x8A: a byte-made row XORed with the row above", {0x80, 0xF0, 0x0F, 0xFF, 0, 0x8A, 0x40, 0xFF, 0, 0xF0, 1}, 2,
     "F00FFF00 0F0F0F01", ""},
    {"0x8F on the first row leaves it unchanged", {0x8F, 0x40, 1, 2, 4, 8}, 1, "01020408", ""},
    {"0x8F on later rows: each byte XORed with the one to its left",
     {0x80, 0, 0, 0, 0, 0x8F, 0x40, 1, 2, 4, 8}, 2, "00000000 0103070F", ""},
    {"0x88: each byte from the third XORed with the one two to its left",
     {0x80, 0, 0, 0, 0, 0x88, 0x40, 1, 2, 4, 8}, 2, "00000000 0102050A", ""},
    {"0x8C: a running XOR along the bits of the row", {0x8C, 0x40, 0x80, 0, 0, 0}, 1, "FFFFFFFF", ""},
    {"0x87 logs and keeps the partial picture", {0x80, 1, 2, 3, 4, 0x87, 0x82}, 2, "01020304 00000000",
     "Unknown BMAP opcode 87 at offset 5, line 1"},
    {"0x90-0x9F are errors too", {0x93}, 1, "00000000", "Unknown BMAP opcode 93 at offset 0, line 0"},
};

TEST_F(HcBitmapDecoder, OpcodeTable)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.what);
        ZVHcLogSet(ZVEmptyString);
        uint8_t patterns[8] = {};
        std::vector<uint8_t> rows;
        ZVHcDecodeBitmap(32, c.input.data(), uint32_t(c.input.size()), c.height, patterns, rows);
        EXPECT_EQ(rows.size(), size_t(c.height + 64) * 4);
        EXPECT_EQ(Hex(rows, size_t(c.height) * 4), c.rows);
        EXPECT_EQ(Log(), c.log);
    }
}

// An instruction that would run past the spare rows is not carried out: the output keeps its
// size, the rows before it stay, and the log says where.
TEST_F(HcBitmapDecoder, StopsAtTheEndOfItsSpareRows)
{
    ZVHcLogSet(ZVEmptyString);
    uint8_t patterns[8] = {};
    std::vector<uint8_t> rows;
    // Three bytes of the one-row image, then 496 zero bytes: more than the 64 spare rows hold.
    const std::vector<uint8_t> input = {0x30, 1, 2, 3, 0xFF, 0x82};
    ZVHcDecodeBitmap(32, input.data(), uint32_t(input.size()), 1, patterns, rows);
    EXPECT_EQ(rows.size(), 65u * 4);
    EXPECT_EQ(Hex(rows, 4), "01020300");
    EXPECT_EQ(Log(), "Error: ran off end of image at offset 5 line 0");
}

// Pictures of one import share the pattern store; a fresh store is empty.
TEST_F(HcBitmapDecoder, PatternStoreIsTheCallers)
{
    ZVHcLogSet(ZVEmptyString);
    uint8_t patterns[8] = {};
    std::vector<uint8_t> rows;
    const std::vector<uint8_t> store = {0x83, 0x3C};
    ZVHcDecodeBitmap(32, store.data(), uint32_t(store.size()), 1, patterns, rows);
    const std::vector<uint8_t> fill = {0xA8, 0x84, 0x84};
    ZVHcDecodeBitmap(32, fill.data(), uint32_t(fill.size()), 9, patterns, rows);
    // Eight rows take the patterns in turn, the ninth the first again.
    EXPECT_EQ(Hex(rows, 8), "3C3C3C3C 00000000");
    EXPECT_EQ(Hex(std::vector<uint8_t>(rows.begin() + 32, rows.end()), 4), "3C3C3C3C");
    uint8_t fresh[8] = {};
    const std::vector<uint8_t> again = {0x84};
    ZVHcDecodeBitmap(32, again.data(), uint32_t(again.size()), 1, fresh, rows);
    EXPECT_EQ(Hex(rows, 4), "00000000");
}

} // namespace
