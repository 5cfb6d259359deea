// Regions between the engine and the window system, and the mask and pixel conversions of
// shaped windows and image masks.
#include "graphics/region.h"
#include "gfx_support.h"

#include <cairo.h>
#include <cmath>

namespace
{
// The context must be the rectangle vector handed to ZVWinRegionForEach along with this callback,
// since the cast back from void is unchecked.
bool Collect(void *context, const ZVRectangle &rect)
{
    static_cast<std::vector<ZVRectangle> *>(context)->push_back(rect);
    return true;
}

TEST(RegionTest, EngineAndWindowSystemRegionsCarryTheSameRectangles)
{
    ZVRegionRef region;
    ASSERT_TRUE(ZVRegionCreate(region));
    ASSERT_TRUE(ZVRegionSetRect(region, {0, 0, 10, 10}));
    ASSERT_TRUE(ZVRegionAddRect(region, {20, 0, 5, 10}));
    ZVWinRegionRef win;
    ASSERT_TRUE(ZVWinRegionFromRegion(region, win));
    // Cairo itself judges what the window-system region holds.
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(win, &extents);
    EXPECT_EQ(extents.x, 0);
    EXPECT_EQ(extents.width, 25);
    // The extents run from 0 to 25 and so cover the gap too. Only point tests show two separate
    // rectangles: x 22 lies in the second one (20 to 24), x 15 in the gap (10 to 19).
    EXPECT_TRUE(cairo_region_contains_point(win, 22, 5));
    EXPECT_FALSE(cairo_region_contains_point(win, 15, 5));
    // The region moves in place: the left edges 0 and 20 become 3 and 23, the top 0 becomes 4, and
    // the sizes stay.
    ASSERT_TRUE(ZVWinRegionOffset(win, 3, 4));
    std::vector<ZVRectangle> rects;
    ASSERT_TRUE(ZVWinRegionForEach(win, Collect, &rects));
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].x, 3);
    EXPECT_EQ(rects[0].y, 4);
    EXPECT_EQ(rects[1].x, 23);
    EXPECT_EQ(rects[1].width, 5);
    ZVRegionRef back;
    ASSERT_TRUE(ZVWinRegionToRegion(win, back));
    // The bounds span both rectangles and the gap, from 3 to 28, hence a width of 25.
    ZVGfxIntegerRectangle bounds = ZVGfxRegionGetBounds(back);
    EXPECT_EQ(bounds.x, 3);
    EXPECT_EQ(bounds.y, 4);
    EXPECT_EQ(bounds.width, 25);
    EXPECT_EQ(bounds.height, 10);
    ASSERT_TRUE(ZVRegionSetEmpty(back));
    EXPECT_TRUE(ZVGfxRegionIsEmpty(back));
    // A null region is refused with false, whereas the null destroy below is accepted.
    EXPECT_FALSE(ZVRegionSetEmpty(nullptr));
    ZVRegionDestroy(back);
    ZVWinRegionDestroy(win);
    ZVWinRegionDestroy(nullptr);
    ZVRegionDestroy(region);
}

TEST(RegionTest, MaskBitsExpandFromTheGivenBitOffset)
{
    struct Case
    {
        uint8_t mask[2];
        // The width is also the length of the expected string, which is indexed once per pixel.
        uint32_t offset, width;
        const char *expected; // 1 opaque, 0 cleared
    };
    static const Case kCases[] = {
        {{0x10, 0x00}, 3, 3, "100"},        // offset 3 reads bit 4 (128 >> 3) first
        {{0xA5, 0x80}, 0, 9, "101001011"},  // the second byte for the ninth pixel
        {{0x01, 0xC0}, 7, 3, "111"},        // across the byte boundary
        {{0xFF, 0x00}, 0, 8, "11111111"},   // the second byte is never read
    };
    for (const Case &c : kCases)
    {
        // The pixels start with a colour but no alpha. A set bit must make the alpha FF and keep
        // the colour, while a cleared bit must zero the colour as well.
        std::vector<uint32_t> pixels(c.width, 0x00123456u);
        ZVMaskExpandToPixels(pixels.data(), c.width * 4, c.mask, 2, c.offset, c.width, 1);
        for (uint32_t x = 0; x < c.width; x++)
            EXPECT_EQ(pixels[x], c.expected[x] == '1' ? 0xFF123456u : 0u) << c.expected << " at " << x;
    }
}

TEST(RegionTest, AlphaBecomesMaskBitsAndBytes)
{
    const uint32_t pixels[10] = {0xFF000000, 0x80000000, 0x7F000000, 0, 0xFF000000,
                                 0,          0,          0,          0, 0x81000000};
    // Both bytes start as 0xEE so that leftover bits would show: the six unused bits of the second
    // byte must come out 0.
    uint8_t mask[2] = {0xEE, 0xEE};
    // An alpha must exceed the threshold to set its bit: 0x80 does, 0x7F does not.
    ZVMaskFromAlpha(pixels, 40, mask, 2, 10, 1, 0x7F);
    EXPECT_EQ(mask[0], 0xC8); // 1100 1000
    EXPECT_EQ(mask[1], 0x40); // the partial last byte is written: 01
    uint8_t alpha[10];
    ZVAlphaFromPixels(pixels, 40, alpha, 10, 10, 1);
    EXPECT_EQ(alpha[1], 0x80);
    EXPECT_EQ(alpha[9], 0x81);
}

TEST(RegionTest, ApplyingAMaskScalesInsideAndClearsOutside)
{
    std::vector<uint32_t> pixels(16, 0xFFC86432u);
    ZVGfxRaster raster = {kZVGfxRasterFormatXRGB, 4, 4, 16, pixels.data()};
    uint8_t mask[4] = {0, 128, 255, 77};
    ZVGfxRaster mask_raster = {kZVGfxRasterFormatA8, 2, 2, 2, mask};
    // The 2 by 2 mask placed at (1, 1) covers columns and rows 1 and 2; the other pixels count as
    // masked out.
    ZVRasterApplyMask(raster, mask_raster, 1, 1);
    EXPECT_EQ(raster.format, kZVGfxRasterFormatPremultipliedARGB);
    auto scaled = [](uint32_t channel, uint32_t m) { return uint32_t(std::lround(channel * m / 255.0)); };
    const uint32_t m[4] = {0, 128, 255, 77};
    for (uint32_t y = 0; y < 4; y++)
        for (uint32_t x = 0; x < 4; x++)
        {
            uint32_t expected = 0;
            if (x >= 1 && x < 3 && y >= 1 && y < 3)
            {
                // For pixel (2, 1) the mask value is 128, so C8, 64 and 32 scale to 100, 50 and 25
                // and the pixel becomes 0x80643219.
                uint32_t a = m[(y - 1) * 2 + (x - 1)];
                expected = (a << 24) | (scaled(0xC8, a) << 16) | (scaled(0x64, a) << 8) | scaled(0x32, a);
            }
            EXPECT_EQ(pixels[y * 4 + x], expected) << x << "," << y;
        }
    // A mask that does not meet the raster clears it all, and still marks it premultiplied.
    std::vector<uint32_t> other(16, 0xFFFFFFFFu);
    ZVGfxRaster far = {kZVGfxRasterFormatXRGB, 4, 4, 16, other.data()};
    ZVRasterApplyMask(far, mask_raster, 10, -10);
    EXPECT_EQ(far.format, kZVGfxRasterFormatPremultipliedARGB);
    for (uint32_t pixel : other)
        EXPECT_EQ(pixel, 0u);
    // Clearing a rectangle keeps to the raster.
    std::vector<uint32_t> cleared(16, 1);
    ZVGfxRaster part = {kZVGfxRasterFormatPremultipliedARGB, 4, 4, 16, cleared.data()};
    // The rectangle is cut to columns 0 and 1 of row 3, which are indices 12 and 13. Index 11 ends
    // the row above, where a negative column that was not cut off would land.
    ZVRasterClearRect(part, {-2, 3, 4, 9});
    EXPECT_EQ(cleared[12], 0u);
    EXPECT_EQ(cleared[13], 0u);
    EXPECT_EQ(cleared[14], 1u);
    EXPECT_EQ(cleared[11], 1u);
}
} // namespace
