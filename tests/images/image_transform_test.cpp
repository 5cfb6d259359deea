// Scaling, flips, rotation, alpha operations, palette conversion and the image data record.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/foundation.h"
#include "graphics/image_bitmap.h"
#include "images/image_data.h"
#include "images/image_test_support.h"
#include "images/image_transform.h"

namespace
{
// Brings the foundation up before each test and down after it. If the start fails, the fatal
// assertion keeps the test body from running.
class ImageTransformTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

// A w x h bitmap whose pixel (x, y) is opaque with red x and green y.
ZVImageBitmap *Ramp(uint32_t w, uint32_t h)
{
    std::vector<uint32_t> pixels;
    // Only the low eight bits of a coordinate are kept, so the colours repeat every 256 pixels.
    // Pixel (2, 1) is 0xFF020100, and column 256 has red 0 again.
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++)
            pixels.push_back(0xFF000000 | ((x & 255) << 16) | ((y & 255) << 8));
    return MakeBitmap(w, h, pixels);
}

// One byte of every pixel, row by row: shift 16 picks red, 8 green, 0 blue and 24 alpha. The cast
// drops the bits above, so 0xFF020100 shifted by 16 is 0xFF02 and gives 2.
std::vector<uint8_t> Channel(const ZVImageBitmap *bitmap, int shift)
{
    std::vector<uint8_t> values;
    for (uint32_t p : PixelsOf(bitmap))
        values.push_back(uint8_t(p >> shift));
    return values;
}

TEST_F(ImageTransformTest, SplineResampling)
{
    struct Case { std::vector<uint8_t> in; uint32_t m; std::vector<uint8_t> out; };
    // Two samples enlarged to five run from end to end: 255 * i / 4. Longer inputs step by (n - 1)
    // / m of a source sample: five to nine moves 4/9 at a time, so the last value is 8 * 4/9 * 50,
    // about 178, and not 200. A reduction takes the mean over cells: nine to four has cells two
    // samples wide, centred on 1, 3, 5 and 7, which gives 20, 60, 100 and 140.
    const Case kCases[] = {
        {{0, 255}, 5, {0, 64, 128, 191, 255}},
        {{7}, 3, {7, 7, 7}},
        {{10, 20, 30, 40}, 1, {25}},
        {{1, 2, 3, 4}, 4, {1, 2, 3, 4}},
        // A linear ramp stays linear, enlarged or reduced.
        {{0, 50, 100, 150, 200}, 9, {0, 22, 44, 67, 89, 111, 133, 156, 178}},
        {{0, 20, 40, 60, 80, 100, 120, 140, 160}, 4, {20, 60, 100, 140}},
        // A step overshoots and is clamped. Expected values from a direct solve of the spline's
        // system in numpy, the reduction's cell means by numeric integration.
        {{0, 0, 255, 255, 255}, 8, {0, 0, 0, 129, 255, 255, 255, 246}},
        {{10, 200, 30, 90, 250, 0, 7}, 3, {128, 113, 57}},
        {{10, 200, 30, 90, 250, 0, 7}, 13, {10, 137, 200, 152, 55, 10, 47, 144, 239, 230, 103, 0, 0}},
    };
    for (const Case &c : kCases)
    {
        std::vector<uint8_t> out(c.m, 0);
        ASSERT_TRUE(ZVResampleChannel(c.in.data(), uint32_t(c.in.size()), 1, out.data(), c.m, 1));
        // One unit either way is allowed for rounding: where 64 is expected for the exact 63.75,
        // 63 passes as well.
        for (uint32_t i = 0; i < c.m; i++)
            EXPECT_NEAR(out[i], c.out[i], 1) << c.in.size() << " to " << c.m << " at " << i;
    }
}

TEST_F(ImageTransformTest, ScaleQualities)
{
    ZVImageBitmap *ramp = Ramp(4, 4);
    for (uint32_t quality : {0u, 1u, 2u, 3u})
    {
        ZVImageBitmap *same;
        ASSERT_TRUE(ZVImageBitmapScale(ramp, 4, 4, quality, same));
        // Scaling to the size it already has must give back the same pixels at every quality, with
        // no smoothing.
        EXPECT_EQ(PixelsOf(same), PixelsOf(ramp)) << quality;
        ZVImageBitmapFree(same);
        ZVImageBitmap *wide;
        ASSERT_TRUE(ZVImageBitmapScale(ramp, 8, 4, quality, wide));
        // Every quality keeps green (the row) and alpha, and red stays within the source's range.
        for (uint32_t y = 0; y < 4; y++)
            for (uint32_t x = 0; x < 8; x++)
            {
                uint32_t p = ZVImageBitmapGetPixel(wide, x, y);
                EXPECT_EQ((p >> 8) & 255, y);
                EXPECT_EQ(p >> 24, 255u);
                EXPECT_LE((p >> 16) & 255, 3u);
            }
        // These two qualities must repeat each column exactly: red at column x is x / 2 in whole
        // numbers, the same in all four rows. The other two are held only to the bounds checked
        // above.
        if (quality == 0 || quality == 3)
            EXPECT_EQ(Channel(wide, 16), (std::vector<uint8_t>{0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1,
                                                               2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3}));
        ZVImageBitmapFree(wide);
    }
    // Bilinear pairs the last column with itself: no read past the row.
    ZVImageBitmap *edge = MakeBitmap(2, 1, {0xFF000000, 0xFFFF0000});
    ZVImageBitmap *big;
    ASSERT_TRUE(ZVImageBitmapScale(edge, 4, 1, 1, big));
    // Output column x samples the source at x / 2. Column 1 falls halfway between 0 and 255 and
    // rounds to 128; column 3 falls at 1.5, where 255 is blended with itself.
    EXPECT_EQ(Channel(big, 16), (std::vector<uint8_t>{0, 128, 255, 255}));
    ZVImageBitmapFree(big);
    ZVImageBitmapFree(edge);
    ZVImageBitmapFree(ramp);
}

TEST_F(ImageTransformTest, ScaleFlagsFollowTheQuality)
{
    // One clear and one opaque pixel: the source has transparency but no alpha between 0 and 255.
    ZVImageBitmap *bitmap = MakeBitmap(2, 1, {0x00000000, 0xFFFFFFFF});
    for (uint32_t quality : {0u, 1u, 2u})
    {
        ZVImageBitmap *scaled;
        ASSERT_TRUE(ZVImageBitmapScale(bitmap, 5, 3, quality, scaled));
        EXPECT_TRUE(scaled->has_transparency);
        // Quality 0 picks whole source pixels, so its alphas stay 0 or 255. The blending qualities
        // can produce values between them, and the flag has to say so.
        EXPECT_EQ(scaled->has_partial_alpha != 0, quality != 0) << quality;
        ZVImageBitmapFree(scaled);
    }
    ZVImageBitmapFree(bitmap);
}

TEST_F(ImageTransformTest, NearestScalingBeyondSixteenBits)
{
    // 70000 wide: a 16-bit step would wrap and read outside the row.
    ZVImageBitmap *wide = Ramp(70000, 1);
    ZVImageBitmap *narrow;
    ASSERT_TRUE(ZVImageBitmapScale(wide, 7, 1, 0, narrow));
    // Output column i comes from source column i * 70000 / 7. The last one reads column 60000,
    // whose red is 60000 & 255 = 96.
    for (uint32_t i = 0; i < 7; i++)
        EXPECT_EQ(ZVImageBitmapGetPixel(narrow, i, 0), ZVImageBitmapGetPixel(wide, i * 10000, 0)) << i;
    ZVImageBitmapFree(narrow);
    ZVImageBitmap *small = Ramp(3, 1), *back;
    ASSERT_TRUE(ZVImageBitmapScale(small, 70001, 1, 0, back));
    // The last column maps to 70000 * 3 / 70001, just under 3, so it must take source column 2 and
    // not step past the end.
    EXPECT_EQ(ZVImageBitmapGetPixel(back, 70000, 0), 0xFF020000u);
    ZVImageBitmapFree(back);
    ZVImageBitmapFree(small);
    ZVImageBitmapFree(wide);
}

TEST_F(ImageTransformTest, FlipsAndQuarterTurns)
{
    // 3 x 2:  1 2 3 / 4 5 6
    const std::vector<uint32_t> source = {1, 2, 3, 4, 5, 6};
    struct Flip { bool horizontal, vertical; std::vector<uint32_t> out; };
    // The copying functions below are compared with entries 0 and 1 of this table, so its order
    // matters.
    const Flip kFlips[] = {
        {true, false, {3, 2, 1, 6, 5, 4}},
        {false, true, {4, 5, 6, 1, 2, 3}},
        {true, true, {6, 5, 4, 3, 2, 1}},
    };
    for (const Flip &f : kFlips)
    {
        // The flip works in place, so each case starts from a fresh bitmap.
        ZVImageBitmap *bitmap = MakeBitmap(3, 2, source);
        ZVImageBitmapFlip(bitmap, f.horizontal, f.vertical);
        EXPECT_EQ(PixelsOf(bitmap), f.out);
        ZVImageBitmapFree(bitmap);
    }
    // The same bitmap feeds both copies and all the turns that follow, so those calls must leave
    // their source unchanged.
    ZVImageBitmap *bitmap = MakeBitmap(3, 2, source), *copy;
    ASSERT_TRUE(ZVImageBitmapCopyFlipped(bitmap, copy));
    EXPECT_EQ(PixelsOf(copy), kFlips[1].out);
    ZVImageBitmapFree(copy);
    ASSERT_TRUE(ZVImageBitmapCopyMirrored(bitmap, copy));
    EXPECT_EQ(PixelsOf(copy), kFlips[0].out);
    ZVImageBitmapFree(copy);

    struct Turn { int32_t angle; uint32_t width; std::vector<uint32_t> out; };
    // Positive angles turn counterclockwise: at 90 the right column 3, 6 becomes the top row.
    // Quarter turns swap the sides, so the width becomes 2.
    const Turn kTurns[] = {
        {90, 2, {3, 6, 2, 5, 1, 4}},
        {180, 3, {6, 5, 4, 3, 2, 1}},
        {270, 2, {4, 1, 5, 2, 6, 3}},
        {0, 3, {1, 2, 3, 4, 5, 6}},
    };
    for (const Turn &t : kTurns)
        for (bool filtered : {false, true})
        {
            ZVImageBitmap *turned;
            // Whole quarter turns must move pixels exactly, filtered or not. The white background
            // must not appear, and the source colours survive although their alpha is 0.
            ASSERT_TRUE(ZVImageBitmapRotate(bitmap, t.angle, filtered, 0xFFFFFFFF, turned));
            EXPECT_EQ(turned->width, t.width);
            EXPECT_EQ(PixelsOf(turned), t.out) << t.angle;
            ZVImageBitmapFree(turned);
        }
    ZVImageBitmapFree(bitmap);
}

TEST_F(ImageTransformTest, ResidualRotation)
{
    ZVImageBitmap *square = MakeBitmap(8, 8, {});
    ZVImageBitmapFill(square, 0xFF00FF00);
    // MakeBitmap scanned the flags before the fill, so they are set by hand to suit the opaque
    // green. The rotation then has to raise both itself.
    square->has_transparency = square->has_partial_alpha = false;
    for (bool filtered : {false, true})
    {
        ZVImageBitmap *rotated;
        ASSERT_TRUE(ZVImageBitmapRotate(square, 350, filtered, 0x00000000, rotated));
        // The bounding box of a 10-degree turn, corners filled, the middle from the source.
        EXPECT_EQ(rotated->width, 10u);
        // 350 degrees is 10 degrees the other way: 8 * cos 10 + 8 * sin 10 is about 9.27, which
        // needs 10 whole pixels on each side.
        EXPECT_EQ(rotated->height, 10u);
        EXPECT_TRUE(rotated->has_transparency && rotated->has_partial_alpha);
        EXPECT_EQ(ZVImageBitmapGetPixel(rotated, 0, 0), 0u);
        EXPECT_EQ(ZVImageBitmapGetPixel(rotated, 5, 5), 0xFF00FF00u);
        ZVImageBitmapFree(rotated);
    }
    ZVImageBitmapFree(square);
    // The blends' weights always sum to 255: a colour filled with itself stays that colour.
    ZVImageBitmap *plain = MakeBitmap(13, 7, {});
    ZVImageBitmapFill(plain, 0xC8336699);
    // The angles lie in all four quadrants, with 44 and 46 on either side of the half-quarter.
    // Weights summing to 254 would turn alpha 200 into about 199.2 and be noticed.
    for (int32_t angle : {1, 17, 44, 46, 100, 200, 300, 359})
        for (bool filtered : {false, true})
        {
            ZVImageBitmap *rotated;
            ASSERT_TRUE(ZVImageBitmapRotate(plain, angle, filtered, 0xC8336699, rotated));
            for (uint32_t p : PixelsOf(rotated))
                ASSERT_EQ(p, 0xC8336699u) << angle << " " << filtered;
            ZVImageBitmapFree(rotated);
        }
    ZVImageBitmapFree(plain);
    // A wide strip turned slightly: sides beyond 16 bits are neither truncated nor misread.
    ZVImageBitmap *strip = Ramp(70000, 2), *turned;
    // At one degree the width is about 70000 * cos 1 = 69989, still above what 16 bits hold.
    ASSERT_TRUE(ZVImageBitmapRotateNearest(strip, 1, 0, turned));
    EXPECT_GT(turned->width, 65535u);
    ZVImageBitmapFree(turned);
    ZVImageBitmapFree(strip);
}

TEST_F(ImageTransformTest, AlphaOperations)
{
    struct Case { bool keep_mask; std::vector<uint32_t> out; bool transparency; };
    // Flattening lays the pixels over black: red 255 at alpha 128 becomes 255 * 128 / 255 = 128,
    // or 0x80. A fully clear pixel turns opaque black, or with the mask kept stays clear with its
    // colour zeroed.
    const Case kCases[] = {
        {false, {0xFF000000, 0xFF800000, 0xFF112233}, false},
        {true, {0x00000000, 0xFF800000, 0xFF112233}, true},
    };
    for (const Case &c : kCases)
    {
        ZVImageBitmap *bitmap = MakeBitmap(3, 1, {0x00FFFFFF, 0x80FF0000, 0xFF112233});
        ZVImageBitmapFlattenAlpha(bitmap, c.keep_mask);
        EXPECT_EQ(PixelsOf(bitmap), c.out) << c.keep_mask;
        EXPECT_EQ(bitmap->has_transparency != 0, c.transparency);
        EXPECT_FALSE(bitmap->has_partial_alpha);
        ZVImageBitmapFree(bitmap);
    }
    struct Constant { uint8_t alpha; bool transparency, partial; };
    for (const Constant &c : {Constant{0, true, false}, Constant{128, true, true}, Constant{255, false, false}})
    {
        // Starting from one opaque and one clear pixel, alpha 255 must lower the transparency
        // flag, not just leave it alone.
        ZVImageBitmap *bitmap = MakeBitmap(2, 1, {0xFF123456, 0x00654321});
        ZVImageBitmapSetAlpha(bitmap, c.alpha);
        // Only the alpha byte changes: 128 gives 0x80654321, with the colour of the formerly clear
        // pixel intact.
        EXPECT_EQ(ZVImageBitmapGetPixel(bitmap, 1, 0), (uint32_t(c.alpha) << 24) | 0x654321);
        EXPECT_EQ(bitmap->has_transparency != 0, c.transparency);
        EXPECT_EQ(bitmap->has_partial_alpha != 0, c.partial);
        ZVImageBitmapFree(bitmap);
    }
}

TEST_F(ImageTransformTest, ToIndexedSizesThePalette)
{
    std::vector<uint32_t> pixels;
    // The multiplier is odd, so the products stay distinct modulo 2 to the 24th: 400 different
    // opaque colours, more than a palette of 256 can hold. The clear pixel added after them
    // exercises the mask.
    for (uint32_t i = 0; i < 400; i++)
        pixels.push_back(0xFF000000 | (i * 0x030507 % 0x1000000));
    pixels.push_back(0x00000000);
    ZVImageBitmap *bitmap = MakeBitmap(uint32_t(pixels.size()), 1, pixels);
    struct Case { uint32_t kind, count; bool keep_mask; uint32_t colours; };
    // Keeping the mask adds one entry to an optimal palette, 3 becoming 4, but the total stops at
    // 256. The web-safe palette has 216 colours whatever count is asked, plus the clear entry. A
    // custom palette keeps its size, so its transparent index lies among the two given entries.
    static const Case kCases[] = {
        {kZVPaletteOptimal, 300, true, 256},
        {kZVPaletteOptimal, 300, false, 256},
        {kZVPaletteOptimal, 3, true, 4},
        {kZVPaletteOptimal, 16, false, 16},
        {kZVPaletteWebSafe, 256, true, 217},
        {kZVPaletteCustom, 2, true, 2},
    };
    ZVColor custom[2];
    ZVColorFromPixel(0xFF000000, custom[0]);
    ZVColorFromPixel(0xFFFFFFFF, custom[1]);
    for (const Case &c : kCases)
    {
        ZVImageIndexedBitmap *indexed;
        ASSERT_TRUE(ZVImageBitmapToIndexed(bitmap, ZVImagePaletteRequest{c.kind, custom, c.count}, true, c.keep_mask,
                                           indexed));
        EXPECT_EQ(indexed->colour_count, c.colours) << c.kind << " " << c.count;
        // An index at or beyond colour_count means that no entry is transparent.
        EXPECT_EQ(indexed->transparent_index < indexed->colour_count, c.keep_mask) << c.kind << " " << c.count;
        ZVImageIndexedBitmapFree(indexed);
    }
    ZVImageIndexedBitmap *indexed = nullptr;
    // A request of kind 4 must be refused; nothing is freed for it afterwards.
    EXPECT_FALSE(ZVImageBitmapToIndexed(bitmap, ZVImagePaletteRequest{4, nullptr, 10}, false, false, indexed));
    ZVImageBitmapFree(bitmap);
}

TEST_F(ImageTransformTest, ImageDataCopiesDeeply)
{
    ZVImageData *data;
    ASSERT_TRUE(ZVImageDataCreate(kZVImageCompressionRLE, data));
    data->width = 3, data->height = 2, data->colour_count = 2;
    ASSERT_TRUE(ZVMemoryAllocateCopy("abc", 3, data->mask));
    data->mask_length = 3;
    ASSERT_TRUE(ZVMemoryNewArray(2, data->palette));
    data->palette[1].red = 0x1234;
    ASSERT_TRUE(ZVMemoryNewArray(2, data->planes));
    ASSERT_TRUE(ZVMemoryNewArray(2, data->plane_lengths));
    for (uint32_t i = 0; i < 2; i++)
    {
        ASSERT_TRUE(ZVMemoryAllocateCopy("xyz", 3, data->planes[i]));
        // Both planes hold three bytes but declare lengths of 1 and 2. The copy is therefore
        // compared only over the declared two bytes of the second.
        data->plane_lengths[i] = i + 1;
    }
    ZVImageData *copy;
    ASSERT_TRUE(ZVImageDataCopy(data, copy));
    EXPECT_EQ(copy->width, 3u);
    EXPECT_EQ(copy->palette[1].red, 0x1234);
    // The copy needs a block of its own, since both records are freed below and a shared one would
    // be released twice.
    EXPECT_NE(copy->mask, data->mask);
    EXPECT_EQ(memcmp(copy->mask, "abc", 3), 0);
    EXPECT_EQ(copy->plane_lengths[1], 2u);
    EXPECT_EQ(memcmp(copy->planes[1], "xy", 2), 0);
    ZVImageDataFree(data);
    ZVImageDataFree(copy);
    // Freeing a null record must be harmless.
    ZVImageDataFree(nullptr);
}
} // namespace
