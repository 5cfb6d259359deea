// The stream that writes a code over the pixels it is made from: what is written comes back
// whole and in order whether it stayed behind the rows still to be read or had to move to a
// block of its own, and the rows not yet read are never written over.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/memory.h"
#include "graphics/image_bitmap.h"
#include "images/code_over_pixels.h"

namespace
{

TEST(CodeOverPixelsTest, TheCodeComesBackWholeAndLeavesTheUnreadRowsAlone)
{
    // A bitmap of 4 rows of 16 bytes; each step reads a row, checks that it and the rows after
    // it are as made, and writes a piece of code of the step's length.
    struct Case
    {
        const char *what;
        size_t margin;
        uint32_t pieces[4];
        bool moves;
    };
    const Case cases[] = {
        {"behind the rows", 0, {0, 16, 16, 16}, false},
        {"ahead within the margin", 32, {32, 16, 16, 16}, false},
        {"catching up at once", 0, {1, 0, 0, 0}, true},
        {"catching up at the last row", 16, {16, 16, 16, 17}, true},
        {"long after moving", 0, {20, 500, 1000, 3000}, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        ZVImageBitmap *bitmap = nullptr;
        ASSERT_TRUE(ZVImageBitmapCreate(4, 4, bitmap));
        for (uint32_t i = 0; i < 16; i++)
            bitmap->pixels[i] = 0x01010101u * i;
        ZVImageCodeOverPixels *stream = ZVImageCodeOverPixels::Create(bitmap, c.margin);
        ASSERT_NE(stream, nullptr);
        std::vector<uint8_t> written;
        for (uint32_t y = 0; y < 4; y++)
        {
            stream->WillReadRow(y);
            for (uint32_t i = y * 4; i < 16; i++)
                ASSERT_EQ(bitmap->pixels[i], 0x01010101u * i) << "row " << y;
            std::vector<uint8_t> piece(c.pieces[y]);
            for (size_t k = 0; k < piece.size(); k++)
                piece[k] = uint8_t(written.size() + k + 1);
            ASSERT_TRUE(stream->Write(piece.data(), uint32_t(piece.size())));
            written.insert(written.end(), piece.begin(), piece.end());
        }
        stream->WillReadRow(4);
        EXPECT_EQ(stream->HasMoved(), c.moves);
        uint8_t *code = nullptr;
        uint32_t length = 0;
        bitmap->pixels = nullptr;
        ZVImageBitmapFree(bitmap);
        ASSERT_TRUE(stream->TakeCodeAndClose(code, length));
        EXPECT_EQ(std::vector<uint8_t>(code, code + length), written);
        ZVMemoryDeallocate(code);
    }
}

} // namespace
