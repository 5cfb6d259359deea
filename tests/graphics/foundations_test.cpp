// The graphics layer's value types, rasters, paint records, masks and blend-mode table.
#include "gfx_support.h"

#include "script/object_services.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Width and height are compared with their sign, so a mirrored rectangle whose width is -10 does
// not pass for one of 10. The tolerance is absolute, and a mismatch in one field still lets the
// others be reported.
void ExpectRect(const ZVGfxRectangle &r, float x, float y, float width, float height, float tolerance = 1e-5f)
{
    EXPECT_NEAR(r.x, x, tolerance);
    EXPECT_NEAR(r.y, y, tolerance);
    EXPECT_NEAR(r.width, width, tolerance);
    EXPECT_NEAR(r.height, height, tolerance);
}
} // namespace

TEST(GfxTransform, ConcatInvertAndMap)
{
    // For (1, 1) this order gives 1 × 2 + 10 = 12 and 1 × 3 + 20 = 23; translating before scaling
    // would give 22 and 63.
    ZVGfxAffineTransform t = ZVGfxTransformTranslate(ZVGfxTransformMakeScale(2, 3), 10, 20);
    // Scale first, then translate.
    ZVGfxPoint p = ZVGfxTransformMapPoint({1, 1}, t);
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 23);
    // A vector is a direction and takes only the scale: the offsets 10 and 20 must not show up in
    // it.
    ZVGfxPoint v = ZVGfxTransformMapVector({1, 1}, t);
    EXPECT_FLOAT_EQ(v.x, 2);
    EXPECT_FLOAT_EQ(v.y, 3);
    ZVGfxPoint back = ZVGfxTransformMapPoint(p, ZVGfxTransformInvert(t));
    EXPECT_NEAR(back.x, 1, 1e-6);
    EXPECT_NEAR(back.y, 1, 1e-6);
    EXPECT_TRUE(ZVGfxTransformIsIdentity(ZVGfxTransformConcat(t, ZVGfxTransformInvert(t))));
    // Rectilinear means that upright rectangles stay upright: a turn of 30 degrees breaks that, a
    // scale with a translation does not.
    EXPECT_FALSE(ZVGfxTransformIsRectilinear(ZVGfxTransformMakeRotation(30)));
    EXPECT_TRUE(ZVGfxTransformIsRectilinear(t));
    // A singular transform inverts to values that are not finite.
    EXPECT_FALSE(std::isfinite(ZVGfxTransformInvert(ZVGfxTransformMakeScale(0, 1)).a));
    // The rectangles are origin and size, not two corners: the scales are 20 / 10 = 2 and 40 / 10
    // = 4, so (10, 10) lands at 10 × 2 + 5 = 25 and 10 × 4 + 5 = 45.
    ZVGfxAffineTransform fit = ZVGfxTransformMakeRectToRect({0, 0, 10, 10}, {5, 5, 20, 40});
    ZVGfxPoint corner = ZVGfxTransformMapPoint({10, 10}, fit);
    EXPECT_FLOAT_EQ(corner.x, 25);
    EXPECT_FLOAT_EQ(corner.y, 45);
}

TEST(GfxRectangle, BoundsAndIntersections)
{
    // One side of zero empties both: the height of 5 is dropped too, while the origin is still
    // rounded down to (1, 2).
    ZVGfxIntegerRectangle flat = ZVGfxRectangleGetIntegerBounds({1.5f, 2.5f, 0, 5});
    EXPECT_EQ(flat.x, 1);
    EXPECT_EQ(flat.y, 2);
    EXPECT_EQ(flat.width, 0);
    EXPECT_EQ(flat.height, 0);
    // The bounds round outwards: 0.5 to 2.5 becomes 0 to 3, which is 3 wide although the rectangle
    // is only 2.
    ZVGfxIntegerRectangle out = ZVGfxRectangleGetIntegerBounds({0.5f, 0.5f, 2, 2});
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.width, 3);

    // A quarter turn maps (x, y) to (-y, x), so the square covers x from -10 to 0. The result is
    // normalised to a positive width, and the tolerance absorbs the cosine of 90 degrees not being
    // exactly zero in floating point.
    ExpectRect(ZVGfxRectangleApplyTransform({0, 0, 10, 10}, ZVGfxTransformMakeRotation(90)), -10, 0, 10, 10, 1e-5f);
    // A mirroring scale keeps the negative width.
    ExpectRect(ZVGfxRectangleApplyTransform({0, 0, 10, 10}, {-1, 0, 0, 1, 0, 0}), 0, 0, -10, 10);

    // Each axis is cut on its own. In x the larger left edge is 20 and the smaller right edge 10,
    // so the width is held at 0 instead of -10; in y the overlap of 5 to 10 survives. An empty
    // result can therefore have one side that is not zero.
    ExpectRect(ZVGfxRectangleIntersect({0, 0, 10, 10}, {20, 5, 10, 10}), 20, 5, 0, 5);
    ZVGfxIntegerRectangle disjoint = ZVGfxIntegerRectangleIntersect({0, 0, 10, 10}, {3, 30, 4, 4});
    EXPECT_EQ(disjoint.x, 3);
    EXPECT_EQ(disjoint.y, 30);
    EXPECT_EQ(disjoint.width, 4);
    EXPECT_EQ(disjoint.height, 0);
    // The edges 1 and 4 scale to 1.5 and 6 and are rounded outwards to 1 and 6, hence a width of 5
    // rather than 3 × 1.5 rounded.
    ZVGfxIntegerRectangle mapped = ZVGfxIntegerRectangleApplyTransform({1, 1, 3, 3}, ZVGfxTransformMakeScale(1.5f, 1.5f));
    EXPECT_EQ(mapped.x, 1);
    EXPECT_EQ(mapped.width, 5);
}

TEST(GfxColor, MakeTruncates)
{
    // Half of 255 is 127.5, which is cut to 0x7F where rounding would give 0x80.
    EXPECT_EQ(ZVGfxColorMake(1, 0.5f, 0, 1), 0xFFFF7F00u);
    // Blue stays at 0xFF under zero alpha: the colour is not premultiplied.
    EXPECT_EQ(ZVGfxColorMake(0, 0, 1, 0), 0x000000FFu);
}

TEST_F(GfxTest, RasterToBitmap)
{
    // Unpremultiplied pixels wrapped are copied and premultiplied; the raster stays as it was.
    uint32_t pixels[2] = {0x80FF0000, 0xFF00FF00};
    ZVGfxRaster raster = {kZVGfxRasterFormatUnpremultipliedARGB, 2, 1, 8, pixels};
    ZVGfxBitmap bitmap;
    ASSERT_TRUE(ZVGfxRasterToBitmap(raster, kZVGfxRasterModeWrap, bitmap));
    EXPECT_NE(static_cast<void *>(bitmap.pixels), static_cast<void *>(pixels));
    uint32_t first;
    memcpy(&first, bitmap.pixels, 4);
    // Red 0xFF at alpha 0x80 premultiplies to 255 × 128 / 255 = 128, which is 0x80.
    EXPECT_EQ(first, 0x80800000u);
    EXPECT_EQ(pixels[0], 0x80FF0000u);
    ZVGfxBitmapDestroy(bitmap);

    // Premultiplied pixels are wrapped.
    raster.format = kZVGfxRasterFormatPremultipliedARGB;
    ASSERT_TRUE(ZVGfxRasterToBitmap(raster, kZVGfxRasterModeWrap, bitmap));
    // The bitmap now points into the test's own stack array, so destroying it must leave that
    // memory alone.
    EXPECT_EQ(static_cast<void *>(bitmap.pixels), static_cast<void *>(pixels));
    ZVGfxBitmapDestroy(bitmap);

    // 8-bit rows that are not a multiple of 4 bytes long are copied into rows that are.
    uint8_t alpha[6] = {1, 2, 3, 4, 5, 6};
    ZVGfxRaster mask = {kZVGfxRasterFormatA8, 3, 2, 3, alpha};
    ASSERT_TRUE(ZVGfxRasterToBitmap(mask, kZVGfxRasterModeWrap, bitmap));
    EXPECT_EQ(bitmap.stride % 4, 0u);
    // The first byte of the second row is 4, found at the bitmap's own stride and no longer at the
    // source's offset of 3.
    EXPECT_EQ(bitmap.pixels[bitmap.stride], 4);
    ZVGfxBitmapDestroy(bitmap);

    // A handed-over block is freed with the bitmap (the sanitizer build checks there is no leak),
    // also when it had to be copied first.
    uint32_t *block = static_cast<uint32_t *>(malloc(16));
    for (int i = 0; i < 4; i++)
        block[i] = 0xFF102030;
    // Adopting passes the ownership on, so the test does not free the block itself, whether the
    // bitmap keeps it or copies from it.
    ASSERT_TRUE(ZVGfxRasterToBitmap({kZVGfxRasterFormatUnpremultipliedARGB, 2, 2, 8, block}, kZVGfxRasterModeAdopt, bitmap));
    ZVGfxBitmapDestroy(bitmap);
    uint8_t *odd = static_cast<uint8_t *>(malloc(6));
    ASSERT_TRUE(ZVGfxRasterToBitmap({kZVGfxRasterFormatA8, 3, 2, 3, odd}, kZVGfxRasterModeAdopt, bitmap));
    ZVGfxBitmapDestroy(bitmap);

    // Rows shorter than the width, and unknown formats, are refused.
    EXPECT_FALSE(ZVGfxRasterToBitmap({kZVGfxRasterFormatPremultipliedARGB, 4, 1, 8, pixels}, kZVGfxRasterModeWrap, bitmap));
    EXPECT_FALSE(ZVGfxRasterToBitmap({7, 1, 1, 4, pixels}, kZVGfxRasterModeCopy, bitmap));
}

TEST_F(GfxTest, PaintRecordsCopyTheirArrays)
{
    float offsets[2] = {0, 1};
    uint32_t colors[2] = {0xFF000000, 0xFFFFFFFF};
    ZVGfxGradient *gradient;
    ASSERT_TRUE(ZVGfxGradientCreate(kZVGfxGradientKindRadial, offsets, colors, 2, true, false, 3, 1, 0, 0, 1, 5, 6, 2,
                                    gradient));
    // Changing the caller's array after the creation shows whether the gradient holds its own
    // copy.
    colors[1] = 0;
    EXPECT_EQ(gradient->colors[1], 0xFFFFFFFFu);
    EXPECT_EQ(gradient->references, 1);
    // The creation gives one reference and this makes two, so the two releases below balance them;
    // the gradient must not be touched after the second.
    ZVGfxGradientRetain(gradient);
    ZVGfxGradientRelease(gradient);
    ZVGfxGradientRelease(gradient);

    float lengths[3] = {4, 2, 1};
    ZVGfxDashes *dashes;
    ASSERT_TRUE(ZVGfxDashesCreate(1.5f, lengths, 3, dashes));
    lengths[0] = 9;
    EXPECT_EQ(dashes->lengths[0], 4);
    EXPECT_EQ(dashes->count, 3u);
    ZVGfxDashesRelease(dashes);
    // No dashes at all is a valid record: a null array is accepted with a count of 0.
    ASSERT_TRUE(ZVGfxDashesCreate(0, nullptr, 0, dashes));
    ZVGfxDashesRelease(dashes);
    ZVGfxDashesRelease(nullptr);
    ZVGfxPatternRelease(nullptr);
}

TEST_F(GfxTest, MasksKnowTheirRowsAndOwners)
{
    struct Case
    {
        ZVGfxMaskFormat format;
        int32_t width;
        uint32_t row_bytes;
    };
    // Rows of 1-bit masks are rounded up to whole bytes, so 10 pixels take 2, and rows get no
    // padding to 4 bytes: 10 pixels of 8 bits take exactly 10.
    static const Case kCases[] = {{kZVGfxMaskFormat1Bit, 10, 2}, {kZVGfxMaskFormat1Bit, 8, 1}, {kZVGfxMaskFormat1Bit, 1, 1},
                                  {kZVGfxMaskFormat8Bit, 10, 10}, {kZVGfxMaskFormat32Bit, 10, 40}};
    uint8_t pixels[64] = {};
    for (const Case &c : kCases)
    {
        ZVGfxMask *mask;
        // The description gives origin and size, while the mask stores exclusive edges: a top of 4
        // and a height of 2 make a bottom of 6.
        ASSERT_TRUE(ZVGfxMaskCreate({c.format, 3, 4, c.width, 2, pixels}, mask));
        EXPECT_EQ(mask->row_bytes, c.row_bytes) << c.format << " " << c.width;
        EXPECT_EQ(mask->right, 3 + c.width);
        EXPECT_EQ(mask->bottom, 6);
        EXPECT_FALSE(mask->owns_pixels);
        // The caller's pixels stay the caller's: destroying the mask does not free them.
        ZVGfxMaskDestroy(mask);
    }
    ZVGfxMask *mask;
    // The 16 bytes are 4 rows of 4. They must come from malloc's heap because the mask now owns
    // them and its destruction frees them.
    ASSERT_TRUE(ZVGfxMaskCreateAndAdopt({kZVGfxMaskFormat8Bit, 0, 0, 4, 4, malloc(16)}, mask));
    EXPECT_TRUE(mask->owns_pixels);
    ZVGfxMaskDestroy(mask);
    EXPECT_FALSE(ZVGfxMaskCreate({3, 0, 0, 4, 4, pixels}, mask));
    EXPECT_FALSE(ZVGfxMaskCreate({kZVGfxMaskFormat8Bit, 0, 0, -1, 4, pixels}, mask));
}

TEST_F(GfxTest, BlendModeTable)
{
    // The loop runs one step past each end of the range, so -1 and the count itself must answer
    // null instead of reading outside the table.
    for (ZVGfxBlendMode mode = -1; mode <= kZVGfxBlendModeCount; mode++)
    {
        // Mode 11 lies inside the range but has no transfer mode, so callers must expect null for
        // it as well.
        bool none = mode < 0 || mode == 11 || mode >= kZVGfxBlendModeCount;
        ZVGfxXfermode *xfermode = ZVGfxBlendModeGetXfermode(mode);
        EXPECT_EQ(xfermode == nullptr, none) << mode;
        if (xfermode != nullptr)
            EXPECT_EQ(xfermode->legacy, mode == 13 || mode >= 28) << mode;
        // Each lookup hands out a reference that has to be given back; for the modes without an
        // entry this releases null.
        ZVGfxXfermodeRelease(xfermode);
    }
    struct Case
    {
        ZVGfxBlendMode mode;
        int32_t procedure;
    };
    // The index is looked up separately from the table above: mode 11 has no entry there and still
    // gets 27, which it shares with 1, 2, 24, 27 and 54.
    static const Case kProcedures[] = {{0, 24},  {28, 0},  {43, 15}, {51, 23}, {52, 25}, {53, 26}, {1, 27},  {2, 27},
                                       {11, 27}, {24, 27}, {27, 27}, {54, 27}, {13, 37}, {20, 45}, {21, 44}, {3, 29}};
    for (const Case &c : kProcedures)
        EXPECT_EQ(ZVGfxLegacyBlendModeGetProcedureIndex(c.mode), c.procedure) << c.mode;
}

TEST(GfxLayer, StartsAndEndsItsBlendModeTable)
{
    // The layer is started and ended by hand, without the fixture, because the test has to look at
    // the state after the end; the fixture would end it a second time.
    ASSERT_TRUE(ZVGfxLayerInitialize());
    ZVGfxXfermode *xfermode = ZVGfxBlendModeGetXfermode(kZVGfxBlendModeXor);
    ASSERT_NE(xfermode, nullptr);
    EXPECT_EQ(xfermode->op, CAIRO_OPERATOR_XOR);
    ZVGfxLayerFinalize();
    // A reference taken before the end outlives the table.
    EXPECT_EQ(ZVGfxBlendModeGetXfermode(kZVGfxBlendModeXor), nullptr);
    ZVGfxXfermodeRelease(xfermode);
}
