// Cursors made from images: a picture larger than the display's largest cursor is scaled to fit
// with its hot spot (integer arithmetic, the hot spot counted from 1), a smaller one is kept as
// it is; the window system's own limit is read under the virtual X server, where a cursor is made.
#include "images/image_cursor.h"

#include "display/display.h"
#include "images/image_fixture.h"
#include "images/paint_fixture.h"

using namespace imagetest;

namespace
{
// A display whose cursors are at most 32 pixels, recording what it is asked to make.
class SmallCursorDisplay : public ZVDisplay
{
public:
    uint32_t width = 0, height = 0;
    int32_t hot_x = -1, hot_y = -1;
    uint32_t GetMaxCursorSize() override { return 32; }
    void *CreateCursor(void *image, int32_t x, int32_t y) override
    {
        const ZVImageBitmap *bitmap = static_cast<const ZVImageBitmap *>(image);
        width = bitmap->width, height = bitmap->height, hot_x = x, hot_y = y;
        return nullptr;
    }
};

TEST_F(ImageControlTest, CursorsFitTheDisplaysLargestCursor)
{
    struct Case
    {
        uint16_t w, h;
        int16_t hot_x, hot_y;
        uint32_t width, height;
        int32_t made_x, made_y; // counted from 0
    };
    const Case cases[] = {
        {64, 64, 10, 20, 32, 32, 4, 9},
        {100, 50, 1, 1, 32, 16, 0, 0},
        {20, 30, 5, 7, 20, 30, 4, 6},
        {32, 8, 32, 8, 32, 8, 31, 7},
    };
    ZVDisplay *saved = ZVDisplayCurrent;
    for (const Case &c : cases)
    {
        SmallCursorDisplay display;
        ZVDisplayCurrent = &display;
        ZVImage *image = PlaceImage("C", {0, 0, c.w, c.h});
        Hold(image, c.w, c.h, Pattern(c.w, c.h, 3, 0));
        image->hot_x = c.hot_x, image->hot_y = c.hot_y;
        ZVImageMakeCursor(image);
        ZVDisplayCurrent = saved;
        EXPECT_EQ(std::vector<int>({int(display.width), int(display.height), display.hot_x, display.hot_y}),
                  std::vector<int>({int(c.width), int(c.height), c.made_x, c.made_y}))
            << c.w << "x" << c.h;
    }
}

class WindowCursorTest : public painttest::PaintTest
{
};

TEST_F(WindowCursorTest, TheWindowSystemMakesACursorWithinItsLimit)
{
    uint32_t limit = ZVDisplayCurrent->GetMaxCursorSize();
    EXPECT_GT(limit, 0u);
    EXPECT_LE(limit, 1024u);
    ZVCursor *cursor = ZVImageMakeCursor(image);
    EXPECT_NE(cursor, nullptr);
    ZVDisplayCurrent->FreeCursor(cursor);
}
} // namespace
