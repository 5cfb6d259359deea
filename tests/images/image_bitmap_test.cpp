// Bitmap utilities, exact palette reduction and quantisation.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/foundation.h"
#include "graphics/image_bitmap.h"
#include "display/transfer_data.h"
#include "images/image_quantize.h"
#include "images/image_test_support.h"

namespace
{
// Runs the bitmap, palette and image-type routines on small hand-made inputs and compares the
// results with exact ARGB words, palette indexes or counts. The fixture starts the foundation
// before each test and shuts it down afterwards; it holds no state of its own, so a test creates
// and releases its own objects within its body. Typically a bitmap comes from MakeBitmap, goes
// through one routine, and is read back through PixelsOf or IndexesOf. Output pointers are often
// set to null first, so that a refused call can be shown to have left them alone.
class ImageBitmapTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without the foundation;
    // TearDown still runs.
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};

TEST_F(ImageBitmapTest, TransparencyScanSetsBothFlags)
{
    // Alpha 0 counts as transparency but not as partial alpha; only a value in between, such as
    // 0x80, sets both.
    struct Case { uint32_t pixel; bool transparency, partial; };
    static const Case kCases[] = {
        {0xFF123456, false, false},
        {0x00123456, true, false},
        {0x80123456, true, true},
    };
    for (const Case &c : kCases)
    {
        // The pixel under test is the fourth of a 3 by 2 bitmap, so it starts the second row: the
        // scan has to get past the first row, and the opaque pixels after it must not clear what
        // was found.
        ZVImageBitmap *bitmap = MakeBitmap(3, 2, {0xFF000000, 0xFFFFFFFF, 0xFF000000, c.pixel, 0xFF000000, 0xFF000000});
        // Starts as the opposite of the expected value, so the check below fails unless the scan
        // writes the flag in both directions.
        bool partial = !c.partial;
        EXPECT_EQ(ZVImageBitmapGetTransparency(bitmap, partial), c.transparency) << std::hex << c.pixel;
        EXPECT_EQ(partial, c.partial) << std::hex << c.pixel;
        ZVImageBitmapFree(bitmap);
    }
}

TEST_F(ImageBitmapTest, PremultiplyRoundsAndUnpremultiplyInverts)
{
    struct Case { uint32_t straight, premultiplied; };
    // Each channel becomes channel * alpha / 255, rounded: in 0x40FF8000 alpha is 64, so red 255
    // gives 64 (0x40) and green 128 gives 32.1, stored as 0x20. Alpha 0 wipes the colour, which
    // therefore cannot be recovered, and alpha 255 changes nothing.
    static const Case kCases[] = {
        {0x80FF0000, 0x80800000},
        {0x00123456, 0x00000000},
        {0xFF123456, 0xFF123456},
        {0x40FF8000, 0x40402000},
    };
    for (const Case &c : kCases)
    {
        ZVImageBitmap *bitmap = MakeBitmap(1, 1, {c.straight});
        // Premultiplying is governed by this flag, not by the pixels themselves, so it has to be
        // set by hand here; the end of the test shows the call doing nothing without it.
        bitmap->has_transparency = true;
        ZVImageBitmapPremultiply(bitmap);
        EXPECT_EQ(ZVImageBitmapGetPixel(bitmap, 0, 0), c.premultiplied) << std::hex << c.straight;
        ZVImageBitmapFree(bitmap);
    }
    // The inverse: red 128 at alpha 128 is 128 * 255 / 128 = 255.
    ZVImageBitmap *bitmap = MakeBitmap(1, 1, {0x80800000});
    ZVImageBitmapUnpremultiply(bitmap);
    EXPECT_EQ(ZVImageBitmapGetPixel(bitmap, 0, 0), 0x80FF0000u);
    // A channel above alpha is no valid premultiplied value: the saturated form makes it 255.
    ZVImageBitmapSetPixel(bitmap, 0, 0, 0x40800000);
    // Red 128 at alpha 64 would come to 510, which does not fit a byte and is held at 255.
    ZVImageBitmapUnpremultiplySaturated(bitmap);
    EXPECT_EQ(ZVImageBitmapGetPixel(bitmap, 0, 0), 0x40FF0000u);
    // Without the transparency flag premultiplying leaves even translucent pixels alone.
    ZVImageBitmapSetPixel(bitmap, 0, 0, 0x80FF0000);
    bitmap->has_transparency = false;
    ZVImageBitmapPremultiply(bitmap);
    EXPECT_EQ(ZVImageBitmapGetPixel(bitmap, 0, 0), 0x80FF0000u);
    ZVImageBitmapFree(bitmap);
}

TEST_F(ImageBitmapTest, CreateRefusesHugeSizesBeforeAllocating)
{
    ZVImageBitmap *bitmap = nullptr;
    // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits; a size check done in 32-bit
    // arithmetic would let it through as an empty bitmap. The indexed case below wraps likewise,
    // as 0x80000000 * 4 is 2^33.
    EXPECT_FALSE(ZVImageBitmapCreate(0x10000, 0x10000, bitmap));
    EXPECT_FALSE(ZVImageBitmapCreate(0xFFFFFFFF, 0xFFFFFFFF, bitmap));
    EXPECT_EQ(bitmap, nullptr);
    ZVImageIndexedBitmap *indexed = nullptr;
    EXPECT_FALSE(ZVImageIndexedBitmapCreate(0x80000000, 4, indexed));
    EXPECT_EQ(indexed, nullptr);
}

TEST_F(ImageBitmapTest, CopyRectRaisesNegativeOffsetsOnTheirOwn)
{
    ZVImageBitmap *source = MakeBitmap(3, 1, {0xFF000001, 0xFF000002, 0xFF000003});
    ZVImageBitmap *destination = MakeBitmap(4, 1, {0xFF0000AA, 0xFF0000BB, 0xFF0000CC, 0xFF0000DD});
    // The source x of -5 is raised to 0 while the destination x stays 1. Were the destination
    // moved along by the same 5, it would start at 6, beyond the 4 pixels, and nothing would be
    // copied. The width of 10 is cut to the 3 pixels that both sides can supply and hold.
    ZVImageBitmapCopyRect(source, destination, -5, 0, 1, 0, 10, 1);
    EXPECT_EQ(PixelsOf(destination), (std::vector<uint32_t>{0xFF0000AA, 0xFF000001, 0xFF000002, 0xFF000003}));
    ZVImageBitmap *part;
    ASSERT_TRUE(ZVImageBitmapCopyOut(destination, ZVRectangle{2, 0, 2, 1}, part));
    EXPECT_EQ(PixelsOf(part), (std::vector<uint32_t>{0xFF000002, 0xFF000003}));
    ZVImageBitmapFree(part);
    ZVImageBitmapFree(source);
    ZVImageBitmapFree(destination);
}

TEST_F(ImageBitmapTest, MaskRoundTripsThroughAlpha)
{
    // Nine pixels need a second mask byte, so the test covers the step from one byte to the next
    // as well as the unused bits at the end.
    ZVImageBitmap *bitmap = MakeBitmap(9, 1, {});
    ZVImageBitmapFill(bitmap, 0xFF102030);
    // The highest bit is the leftmost pixel and a set bit means opaque: 0xA5 is 10100101, so pixel
    // 1 is cleared, and pixel 8 takes the top bit of 0x80.
    const uint8_t mask[2] = {0xA5, 0x80};
    ZVImageBitmapApplyMask(bitmap, mask, 2);
    EXPECT_TRUE(bitmap->has_transparency);
    // Masking out a pixel zeroes its alpha but keeps its colour.
    EXPECT_EQ(ZVImageBitmapGetPixel(bitmap, 1, 0), 0x00102030u);
    EXPECT_EQ(ZVImageBitmapGetPixel(bitmap, 8, 0), 0xFF102030u);
    // Filled with ones so that the clear bits, including the seven beyond pixel 8, must really be
    // written for the bytes to match.
    uint8_t back[2] = {0xFF, 0xFF};
    ZVImageBitmapMaskFromAlpha(bitmap, back, 2, 127);
    EXPECT_EQ(back[0], 0xA5);
    EXPECT_EQ(back[1], 0x80);
    ZVImageBitmapFree(bitmap);
}

// n distinct opaque colours, then the extra pixels.
ZVImageBitmap *Colours(uint32_t n, const std::vector<uint32_t> &extra)
{
    std::vector<uint32_t> pixels;
    // The colours stay distinct for the counts used here, up to 257: the low byte is 3 * i modulo
    // 256, which does not repeat below 256, and i = 256 gives 0x020300, unlike the 0x000000 of i =
    // 0. Products past 24 bits spill only into the alpha byte, which the OR has already filled.
    for (uint32_t i = 0; i < n; i++)
        pixels.push_back(0xFF000000 | (i * 0x010203));
    pixels.insert(pixels.end(), extra.begin(), extra.end());
    return MakeBitmap(uint32_t(pixels.size()), 1, pixels);
}

TEST_F(ImageBitmapTest, ExactReductionCountsColours)
{
    struct Case { uint32_t colours; std::vector<uint32_t> extra; bool reduces; };
    // The limit is 256 entries with transparency included. 256 colours plus a transparent pixel
    // need 257 and fail, while 255 colours plus two transparent pixels of different RGB fit, since
    // those two share one entry. A single translucent pixel refuses the reduction however few
    // colours there are.
    const Case kCases[] = {
        {256, {}, true},
        {256, {0x00000000}, false},
        {257, {}, false},
        {255, {0x00FF00FF, 0x00000000}, true},
        {3, {0x80FFFFFF}, false},
    };
    for (const Case &c : kCases)
    {
        ZVImageBitmap *bitmap = Colours(c.colours, c.extra);
        ZVImageIndexedBitmap *indexed = nullptr;
        EXPECT_EQ(ZVImageBitmapReduceExact(bitmap, indexed), c.reduces) << c.colours << " " << c.extra.size();
        if (indexed != nullptr)
        {
            ZVImageBitmap *back;
            ASSERT_TRUE(ZVImageIndexedBitmapToBitmap(indexed, back));
            // Transparent pixels come back as transparent black.
            std::vector<uint32_t> expected = PixelsOf(bitmap);
            for (uint32_t &p : expected)
                if ((p >> 24) == 0)
                    p = 0;
            EXPECT_EQ(PixelsOf(back), expected);
            ZVImageBitmapFree(back);
        }
        ZVImageIndexedBitmapFree(indexed);
        ZVImageBitmapFree(bitmap);
    }
}

TEST_F(ImageBitmapTest, FirstTransparentPixelTakesEntryZero)
{
    ZVImageBitmap *bitmap = MakeBitmap(3, 1, {0x00000000, 0xFFFF0000, 0xFF00FF00});
    ZVImageIndexedBitmap *indexed;
    ASSERT_TRUE(ZVImageBitmapReduceExact(bitmap, indexed));
    EXPECT_EQ(indexed->colour_count, 3u);
    EXPECT_EQ(indexed->transparent_index, 0u);
    // The entry is white with alpha 0 although the source pixel was 0x00000000, so the RGB of a
    // transparent pixel is not carried into the palette.
    EXPECT_EQ(indexed->palette[0].pixel, 0x00FFFFFFu);
    // Palette channels are 16 bits wide: 255 is stored as 255 * 257 = 0xFFFF.
    EXPECT_EQ(indexed->palette[1].red, 0xFFFF);
    EXPECT_EQ(indexed->pixels[2], 2);
    ZVImageIndexedBitmapFree(indexed);
    ZVImageBitmapFree(bitmap);
}

TEST_F(ImageBitmapTest, PaletteIndexesBeyondTheColourCountAreRefused)
{
    ZVImageIndexedBitmap *indexed;
    ASSERT_TRUE(ZVImageIndexedBitmapCreate(2, 1, indexed));
    ZVColorFromPixel(0xFF112233, indexed->palette[0]);
    ZVColorFromPixel(0xFF445566, indexed->palette[1]);
    indexed->colour_count = 2;
    // Only the second pixel is set; the first is expected to read as entry 0, so the test also
    // relies on a new indexed bitmap starting with zeroed pixels.
    indexed->pixels[1] = 1;
    ZVImageBitmap *bitmap = nullptr;
    ASSERT_TRUE(ZVImageIndexedBitmapToBitmap(indexed, bitmap));
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<uint32_t>{0xFF112233, 0xFF445566}));
    ZVImageBitmapFree(bitmap);
    bitmap = nullptr;
    // With two colours the valid indexes are 0 and 1, so 2 is the first one out of range.
    indexed->pixels[1] = 2;
    EXPECT_FALSE(ZVImageIndexedBitmapToBitmap(indexed, bitmap));
    EXPECT_EQ(bitmap, nullptr);
    ZVImageIndexedBitmapFree(indexed);
}

TEST_F(ImageBitmapTest, TransferDataTests)
{
    struct Case { const char *bytes; uint32_t count; bool png, gif, jfif; };
    // Lengths are given explicitly because the data contains zero bytes. PNG needs its full 8-byte
    // signature, so 7 bytes fail; the JPEG start with "JFIF" is refused at 10 bytes, where the
    // data ends right after the name. The literal before "Exif" is split because E is a hex digit
    // and would otherwise join the \x10 escape.
    static const Case kCases[] = {
        {"\x89PNG\r\n\x1a\n\0\0", 10, true, false, false},
        {"\x89PNG\r\n\x1a", 7, false, false, false},
        {"GIF89a..", 8, false, true, false},
        {"GIF87a", 6, false, true, false},
        {"GIF88a", 6, false, false, false},
        {"\xff\xd8\xff\xe0\x00\x10" "JFIF\x00\x01", 12, false, false, true},
        {"\xff\xd8\xff\xe1\x00\x10" "Exif\x00\x00", 12, false, false, false},
        {"\xff\xd8\xff\xe0\x00\x10" "JFIF", 10, false, false, false},
    };
    for (const Case &c : kCases)
    {
        ZVDataRef data;
        ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>(c.bytes), c.count, data));
        EXPECT_EQ(ZVTransferDataIsPNG(data), c.png) << c.bytes;
        EXPECT_EQ(ZVTransferDataIsGIF(data), c.gif) << c.bytes;
        EXPECT_EQ(ZVTransferDataIsJFIF(data), c.jfif) << c.bytes;
        ZVValueRelease(data);
    }
}

// ---- Quantisation ----

ZVColor Entry(uint32_t pixel)
{
    ZVColor colour;
    ZVColorFromPixel(pixel, colour);
    return colour;
}

std::vector<uint8_t> IndexesOf(const ZVImageIndexedBitmap *indexed)
{
    return std::vector<uint8_t>(indexed->pixels, indexed->pixels + size_t(indexed->width) * indexed->height);
}

TEST_F(ImageBitmapTest, QuantizeExactColoursHaveNoError)
{
    const ZVColor palette[3] = {Entry(0xFF000000), Entry(0xFFFF0000), Entry(0xFF0000FF)};
    ZVImageBitmap *bitmap = MakeBitmap(4, 2, {0xFF0000FF, 0xFF000000, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000,
                                              0xFFFF0000, 0xFF000000, 0xFF000000});
    ZVImageIndexedBitmap *indexed;
    // Dithering is on, yet exact matches leave no error to pass on, so each pixel keeps the index
    // of its own colour.
    ASSERT_TRUE(ZVImageQuantize(bitmap, palette, 3, true, false, indexed));
    EXPECT_EQ(IndexesOf(indexed), (std::vector<uint8_t>{2, 0, 1, 2, 1, 1, 0, 0}));
    ZVImageIndexedBitmapFree(indexed);
    ZVImageBitmapFree(bitmap);
}

TEST_F(ImageBitmapTest, DitheredGrayAlternatesBetweenBlackAndWhite)
{
    const ZVColor palette[2] = {Entry(0xFF000000), Entry(0xFFFFFFFF)};
    ZVImageBitmap *bitmap = MakeBitmap(6, 1, {});
    ZVImageBitmapFill(bitmap, 0xFF808080);
    ZVImageIndexedBitmap *indexed;
    ASSERT_TRUE(ZVImageQuantize(bitmap, palette, 2, true, false, indexed));
    // Gray 128 is 127 away from white and 128 from black, so the first pixel goes to white;
    // dithering then makes up for the excess by taking black next.
    EXPECT_EQ(IndexesOf(indexed), (std::vector<uint8_t>{1, 0, 1, 0, 1, 0}));
    ZVImageIndexedBitmapFree(indexed);
    // Without dithering every pixel takes the nearer colour.
    ASSERT_TRUE(ZVImageQuantize(bitmap, palette, 2, false, false, indexed));
    EXPECT_EQ(IndexesOf(indexed), (std::vector<uint8_t>(6, 1)));
    ZVImageIndexedBitmapFree(indexed);
    ZVImageBitmapFree(bitmap);
}

TEST_F(ImageBitmapTest, QuantizeTransparentPixelsTakeTheAppendedEntry)
{
    ZVColor palette[256];
    for (uint32_t i = 0; i < 256; i++)
        palette[i] = Entry(0xFF000000 | i);
    ZVImageBitmap *bitmap = MakeBitmap(2, 1, {0x00000000, 0xFF000005});
    ZVImageIndexedBitmap *indexed = nullptr;
    // Entry 0 is black too, but the transparent pixel 0x00000000 gets the entry appended at 255
    // instead of matching it by colour.
    ASSERT_TRUE(ZVImageQuantize(bitmap, palette, 255, false, true, indexed));
    EXPECT_EQ(indexed->colour_count, 256u);
    EXPECT_EQ(IndexesOf(indexed), (std::vector<uint8_t>{255, 5}));
    ZVImageIndexedBitmapFree(indexed);
    indexed = nullptr;
    // With 256 colours supplied there is no index left for the transparent entry, so the call
    // fails.
    EXPECT_FALSE(ZVImageQuantize(bitmap, palette, 256, false, true, indexed));
    EXPECT_EQ(indexed, nullptr);
    ZVImageBitmapFree(bitmap);
}

TEST_F(ImageBitmapTest, AlphaDitheringGivesOpaqueAndTransparentPixels)
{
    struct Case { uint32_t alpha; uint32_t minimum_opaque, maximum_opaque; };
    // Of 256 pixels about 256 * alpha / 255 should turn opaque: 128.5 for alpha 128 and 200.8 for
    // 200, with some slack for the dithering pattern. The two extremes must be exact.
    static const Case kCases[] = {{128, 120, 136}, {200, 190, 210}, {255, 256, 256}, {0, 0, 0}};
    for (const Case &c : kCases)
    {
        ZVImageBitmap *bitmap = MakeBitmap(16, 16, {});
        ZVImageBitmapFill(bitmap, (c.alpha << 24) | 0x123456);
        ASSERT_TRUE(ZVImageDitherAlpha(bitmap));
        uint32_t opaque = 0;
        for (uint32_t p : PixelsOf(bitmap))
        {
            EXPECT_TRUE((p >> 24) == 0 || (p >> 24) == 255);
            EXPECT_EQ(p & 0xFFFFFF, 0x123456u);
            opaque += (p >> 24) == 255;
        }
        EXPECT_GE(opaque, c.minimum_opaque) << c.alpha;
        EXPECT_LE(opaque, c.maximum_opaque) << c.alpha;
        EXPECT_FALSE(bitmap->has_partial_alpha);
        ZVImageBitmapFree(bitmap);
    }
}

TEST_F(ImageBitmapTest, OptimalPalette)
{
    // Three colours asked for eight: the colours in sorted order, then black.
    ZVImageBitmap *few = MakeBitmap(4, 1, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x00FFFFFF});
    ZVColor *palette = nullptr;
    ASSERT_TRUE(ZVImageOptimalPalette(few, 8, palette));
    // Sorted here means descending by pixel value: red, green, blue. The transparent 0x00FFFFFF
    // adds no white entry, and the unused places are filled with opaque black.
    const uint32_t kExpected[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFF000000,
                                   0xFF000000, 0xFF000000, 0xFF000000};
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(palette[i].pixel, kExpected[i]) << i;
    ZVMemoryDeleteArray(palette);
    ZVImageBitmapFree(few);
    // Ten pixels of red 100 and a thousand of red 200 in one colour: their weighted mean.
    std::vector<uint32_t> pixels(10, 0xFF640000);
    // The vector already holds 10 entries, so this adds exactly 1000.
    pixels.resize(1010, 0xFFC80000);
    ZVImageBitmap *two = MakeBitmap(1010, 1, pixels);
    palette = nullptr;
    ASSERT_TRUE(ZVImageOptimalPalette(two, 1, palette));
    // (10 * 100 + 1000 * 200) / 1010 is 199.01; a mean that ignored the pixel counts would give
    // 150. The shift brings the 16-bit channel down to 8 bits.
    EXPECT_EQ(palette[0].red >> 8, 199);
    ZVMemoryDeleteArray(palette);
    ZVImageBitmapFree(two);
}

TEST_F(ImageBitmapTest, MedianCutSplitsAcrossTheWidestChannel)
{
    // Two clusters of greens and one of blues: three colours, one near each cluster.
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 8; i++)
    {
        pixels.push_back(0xFF000000 | ((10 + i) << 8));
        pixels.push_back(0xFF000000 | ((240 - i) << 8));
        pixels.push_back(0xFF000000 | (200 + i));
    }
    ZVImageBitmap *bitmap = MakeBitmap(uint32_t(pixels.size()), 1, pixels);
    ZVColor *palette = nullptr;
    ASSERT_TRUE(ZVImageOptimalPalette(bitmap, 3, palette));
    for (uint32_t p : pixels)
    {
        // The order of the palette is not assumed; each source pixel looks up its nearest entry.
        uint32_t i = ZVImageNearestColor(p, palette, 3);
        uint32_t chosen = palette[i].pixel;
        // Compares blue, green and red. Values within a cluster differ by at most 7, so a colour
        // averaged from one cluster stays within 8, whereas one shared by both green clusters
        // would miss by far more.
        for (int shift = 0; shift <= 16; shift += 8)
            EXPECT_LE(std::abs(int((p >> shift) & 255) - int((chosen >> shift) & 255)), 8) << std::hex << p;
    }
    ZVMemoryDeleteArray(palette);
    ZVImageBitmapFree(bitmap);
}

TEST_F(ImageBitmapTest, WebSafeAndListedPalettes)
{
    ZVColor *palette = nullptr;
    uint32_t count;
    ASSERT_TRUE(ZVImageWebSafePalette(palette, count));
    EXPECT_EQ(count, 216u);
    EXPECT_EQ(palette[0].pixel, 0xFFFFFFFFu);
    // Channels go down from 255 in steps of 51 with blue changing fastest, so entry 1 has blue 204
    // (0xCC). Six levels per channel make 216 entries, ending in black.
    EXPECT_EQ(palette[1].pixel, 0xFFFFFFCCu);
    EXPECT_EQ(palette[215].pixel, 0xFF000000u);
    EXPECT_EQ(palette[1].blue, 204 * 257);
    ZVMemoryDeleteArray(palette);

    // One line that is no colour refuses the whole list, even when the lines before it are good.
    struct Case { const char *text; bool parses; uint32_t count; uint32_t last; };
    static const Case kCases[] = {
        {"255,0,0\n0,0,255", true, 2, 0xFF0000FF},
        {"1,2,3", true, 1, 0xFF010203},
        {"", false, 0, 0},
        {"255,0,0\nnot a colour", false, 0, 0},
    };
    for (const Case &c : kCases)
    {
        ZVStringRef text;
        ASSERT_TRUE(ZVStringCreateWithCString(c.text, text));
        ZVColor *colours = nullptr;
        count = 0;
        EXPECT_EQ(ZVImageParsePaletteColors(text, colours, count), c.parses) << c.text;
        if (c.parses)
        {
            EXPECT_EQ(count, c.count);
            EXPECT_EQ(colours[count - 1].pixel, c.last);
        }
        ZVMemoryDeleteArray(colours);
        ZVValueRelease(text);
    }
}

TEST_F(ImageBitmapTest, ReduceFallsBackToTheFixedPalette)
{
    // 300 grays: no exact palette; quantised onto the display's palette with a transparent entry.
    std::vector<uint32_t> pixels;
    // Up to 255 these are true grays. Beyond that the modulo drops the bits above 24: 256 gives
    // 0x010100 and 257 gives 0x020201, so the 300 values remain distinct and exceed what an exact
    // palette can hold.
    for (uint32_t i = 0; i < 300; i++)
        pixels.push_back(0xFF000000 | (i * 0x010101 % 0x1000000) | (i & 1));
    pixels.push_back(0);
    ZVImageBitmap *bitmap = MakeBitmap(uint32_t(pixels.size()), 1, pixels);
    ZVImageIndexedBitmap *indexed;
    ASSERT_TRUE(ZVImageBitmapReduce(bitmap, false, indexed));
    EXPECT_EQ(indexed->colour_count, 256u);
    // The transparent entry comes last, after 255 colours, and the clear pixel appended at
    // position 300 must use it.
    EXPECT_EQ(indexed->transparent_index, 255u);
    EXPECT_EQ(indexed->pixels[300], 255);
    ZVImageIndexedBitmapFree(indexed);
    ZVImageBitmapFree(bitmap);
}
} // namespace

namespace
{
TEST_F(ImageBitmapTest, GraphicsImagesTakeOrCopyThePixels)
{
    struct Case { uint32_t pixel; bool transparency, premultiplied; ZVGfxRasterFormat format; uint32_t drawn; };
    // The drawn value is the premultiplied one: straight 0x80FF0000 reads back as 0x80800000,
    // while the third case is already premultiplied and must not be multiplied again.
    static const Case kCases[] = {
        {0xFF123456, false, false, kZVGfxRasterFormatXRGB, 0xFF123456},
        {0x80FF0000, true, false, kZVGfxRasterFormatUnpremultipliedARGB, 0x80800000},
        {0x80800000, true, true, kZVGfxRasterFormatPremultipliedARGB, 0x80800000},
    };
    for (const Case &c : kCases)
    {
        ZVImageBitmap *bitmap = MakeBitmap(2, 1, {c.pixel, c.pixel});
        bitmap->has_transparency = c.transparency;
        ZVGfxRaster raster = ZVImageBitmapToRaster(bitmap, c.premultiplied);
        EXPECT_EQ(raster.format, c.format);
        // The raster points at the bitmap's own pixels, so it is usable only as long as they
        // exist.
        EXPECT_EQ(raster.pixels, bitmap->pixels);
        ZVImageBitmap view;
        ZVImageBitmapFromRaster(raster, view);
        EXPECT_EQ(view.has_transparency != 0, c.transparency);
        ZVGfxImage *copy, *taken;
        // The copy has to come first: the next call hands the bitmap over to the image and sets
        // the pointer to null, which is also why no free follows.
        ASSERT_TRUE(ZVImageBitmapToGfxImageCopy(bitmap, c.premultiplied, copy));
        ASSERT_TRUE(ZVImageBitmapToGfxImage(bitmap, c.premultiplied, taken));
        EXPECT_EQ(bitmap, nullptr);
        for (ZVGfxImage *image : {copy, taken})
        {
            uint32_t value = 0;
            ASSERT_TRUE(ZVGfxImageGetPixel(image, 1, 0, value));
            // For an opaque image the alpha byte is forced to 255 before comparing, so the test
            // does not depend on what the unused byte of XRGB holds.
            EXPECT_EQ(value | (c.transparency ? 0 : 0xFF000000), c.drawn) << std::hex << c.pixel;
            EXPECT_EQ(ZVGfxImageIsOpaque(image), !c.transparency);
            ZVGfxImageRelease(image);
        }
    }
}
} // namespace
