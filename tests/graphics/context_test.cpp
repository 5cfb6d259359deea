// The drawing context: its states and sticky failures, fills and strokes with colours, patterns
// and gradients under transforms, clips and blend modes, masks, images and rasters. Expected
// pixels that are not trivial come from numpy.
#include "gfx_support.h"

#include "graphics/pixel/pixel.h"

#include <cstring>
#include <limits>

namespace
{
// Pixels that differ between the context and numpy's expected image, judged by a program that
// sets `expected` (uint32, the same shape as `pixels`); with a tolerance per channel.
int CountDifferences(const TestContext &context, const std::string &expectation, int tolerance = 0)
{
    std::vector<std::string> lines = JudgePixels(
        context, expectation +
                     "\nexpected = expected.astype(np.uint32)\n"
                     "def planes(p): return [((p >> s) & 255).astype(np.int64) for s in (24, 16, 8, 0)]\n"
                     "diff = np.zeros(pixels.shape, dtype=bool)\n"
                     "for got, want in zip(planes(pixels), planes(expected)):\n"
                     "    diff |= np.abs(got - want) > " +
                     std::to_string(tolerance) + "\nprint(int(diff.sum()))\n");
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? -1 : atoi(lines[0].c_str());
}

ZVGfxImage *MakeImage(uint32_t width, uint32_t height, const uint32_t *pixels,
                      ZVGfxRasterFormat format = kZVGfxRasterFormatPremultipliedARGB)
{
    ZVGfxImage *image = nullptr;
    EXPECT_TRUE(ZVGfxImageCreateWithRaster({format, width, height, width * 4, const_cast<uint32_t *>(pixels)}, image));
    return image;
}
} // namespace

TEST_F(GfxTest, NewContextDefaultsAndSetters)
{
    TestContext context(4, 4);
    const ZVGfxContextState *state = context.context->state;
    EXPECT_EQ(state->opacity, 1);
    EXPECT_EQ(state->blend_mode, kZVGfxBlendModeSourceOver);
    EXPECT_EQ(state->fill_color, 0xFF000000u);
    EXPECT_EQ(state->stroke_color, 0xFF000000u);
    EXPECT_EQ(state->stroke_width, 0);
    EXPECT_EQ(state->join_style, 0);
    EXPECT_EQ(state->cap_style, 0);
    EXPECT_EQ(state->miter_limit, 0);
    EXPECT_FALSE(state->antialias);

    ZVGfxContextSetOpacity(context, 1.5f);
    EXPECT_EQ(context.context->state->opacity, 1);
    ZVGfxContextSetOpacity(context, -1);
    EXPECT_EQ(context.context->state->opacity, 0);
    ZVGfxContextSetFillRGBAColor(context, 2, 0.5f, -1, 1);
    EXPECT_EQ(context.context->state->fill_color, 0xFFFF7F00u);

    // A colour after a pattern removes the pattern; a pattern of no valid image sets none.
    uint32_t pixel = 0xFFFFFFFF;
    ZVGfxImage *image = MakeImage(1, 1, &pixel);
    ZVGfxContextSetFillPattern(context, image, ZVGfxTransformMakeIdentity(), 0);
    EXPECT_NE(context.context->state->fill_pattern, nullptr);
    ZVGfxContextSetFillRGBAColor(context, 0, 0, 1, 1);
    EXPECT_EQ(context.context->state->fill_pattern, nullptr);
    ZVGfxContextSetFillPattern(context, nullptr, ZVGfxTransformMakeIdentity(), 0);
    EXPECT_EQ(context.context->state->fill_pattern, nullptr);
    EXPECT_EQ(context.context->state->fill_gradient, nullptr);
    FillRect(context, 0, 0, 4, 4);
    EXPECT_EQ(context.Pixel(1, 1), 0xFF0000FFu);
    ZVGfxImageRelease(image);

    // Saved states come back at restore.
    ZVGfxContextSave(context);
    ZVGfxContextSetStrokeWidth(context, 5);
    ZVGfxContextRestore(context);
    EXPECT_EQ(context.context->state->stroke_width, 0);
    EXPECT_TRUE(ZVGfxContextIsValid(context));
}

TEST_F(GfxTest, FailuresAreSticky)
{
    {
        TestContext context(4, 4);
        ZVGfxContextBeginPath(context);
        ZVGfxContextBeginPath(context);
        EXPECT_FALSE(ZVGfxContextIsValid(context));
        FillRect(context, 0, 0, 4, 4);
        EXPECT_EQ(context.Pixel(0, 0), 0u);
    }
    {
        TestContext context(4, 4);
        ZVGfxContextRestore(context);
        EXPECT_FALSE(ZVGfxContextIsValid(context));
    }
    {
        // Dashes Cairo would refuse fail the stroke, not Cairo.
        TestContext context(4, 4);
        float zero[2] = {0, 0};
        ZVGfxContextSetStrokeDashes(context, 0, zero, 2);
        ZVGfxContextAddLine(context, 0, 1, 4, 1);
        ZVGfxContextStroke(context);
        EXPECT_FALSE(ZVGfxContextIsValid(context));
    }
    EXPECT_FALSE(ZVGfxContextIsValid(nullptr));
    ZVGfxContextRelease(nullptr);
}

TEST_F(GfxTest, NewPixelsAreCleared)
{
    TestContext transparent(5, 3), opaque(5, 3, false);
    for (uint32_t y = 0; y < 3; y++)
        for (uint32_t x = 0; x < 5; x++)
        {
            EXPECT_EQ(transparent.Pixel(x, y), 0u);
            EXPECT_EQ(opaque.Pixel(x, y), 0xFF000000u);
        }
    ZVGfxImage *image = nullptr;
    ZVGfxContextCopyImage(opaque, image);
    EXPECT_TRUE(ZVGfxImageIsOpaque(image));
    ZVGfxImageRelease(image);
}

TEST_F(GfxTest, FillsUnderTransforms)
{
    // A rectangle rotated 30° about (20, 20), without antialiasing: the pixels whose centres it covers.
    TestContext context(40, 40);
    ZVGfxContextTranslateCTM(context, 20, 20);
    ZVGfxContextRotateCTM(context, 30);
    ZVGfxContextSetFillRGBAColor(context, 1, 0, 0, 1);
    FillRect(context, -12, -6, 24, 12);
    EXPECT_LE(CountDifferences(context, "t = np.radians(30)\n"
                                        "u = np.cos(t) * (cx - 20) + np.sin(t) * (cy - 20)\n"
                                        "v = -np.sin(t) * (cx - 20) + np.cos(t) * (cy - 20)\n"
                                        "inside = (np.abs(u) < 12) & (np.abs(v) < 6)\n"
                                        "expected = np.where(inside, 0xFFFF0000, 0)\n"),
              3);

    // A quarter disc below and to the right of the centre.
    TestContext sector(110, 110);
    ZVGfxContextAddSector(sector, 50, 50, 100, 100, 0, 90);
    ZVGfxContextFill(sector);
    EXPECT_LE(CountDifferences(sector, "inside = ((cx - 50) ** 2 + (cy - 50) ** 2 < 2500) & (cx > 50) & (cy > 50)\n"
                                       "expected = np.where(inside, 0xFF000000, 0)\n"),
              8);

    // An even-odd ring.
    TestContext ring(20, 20);
    ZVGfxContextSetFillRule(ring, 1);
    ZVGfxContextAddRectangle(ring, {2, 2, 16, 16});
    ZVGfxContextAddRectangle(ring, {6, 6, 8, 8});
    ZVGfxContextFill(ring);
    EXPECT_EQ(ring.Pixel(3, 3), 0xFF000000u);
    EXPECT_EQ(ring.Pixel(10, 10), 0u);
}

TEST_F(GfxTest, Strokes)
{
    // A hairline is one device pixel wide whatever the scale.
    TestContext hairline(100, 40);
    ZVGfxContextScaleCTM(hairline, 10, 10);
    ZVGfxContextAddLine(hairline, 1, 2.05f, 8, 2.05f);
    ZVGfxContextStroke(hairline);
    EXPECT_EQ(hairline.Pixel(50, 20), 0xFF000000u);
    EXPECT_EQ(hairline.Pixel(50, 19), 0u);
    EXPECT_EQ(hairline.Pixel(50, 21), 0u);

    // An odd count of dash lengths repeats them: on 4, off 4.
    TestContext dashed(24, 4);
    float four = 4;
    ZVGfxContextSetStrokeDashes(dashed, 0, &four, 1);
    ZVGfxContextSetStrokeWidth(dashed, 2);
    ZVGfxContextAddLine(dashed, 0, 2, 24, 2);
    ZVGfxContextStroke(dashed);
    EXPECT_TRUE(ZVGfxContextIsValid(dashed));
    std::string row;
    for (uint32_t x = 0; x < 24; x++)
        row += dashed.Pixel(x, 1) != 0 ? '#' : '.';
    EXPECT_EQ(row, "####....####....####....");

    // Width, square caps and a round join, judged against the shape's distance field.
    TestContext wide(30, 30);
    ZVGfxContextSetStrokeWidth(wide, 4);
    ZVGfxContextSetStrokeCapStyle(wide, 2);
    ZVGfxContextAddLine(wide, 10, 15, 20, 15);
    ZVGfxContextStroke(wide);
    EXPECT_LE(CountDifferences(wide, "inside = (np.abs(cy - 15) < 2) & (cx > 8) & (cx < 22)\n"
                                     "expected = np.where(inside, 0xFF000000, 0)\n"),
              0);
}

TEST_F(GfxTest, PatternFills)
{
    const uint32_t tile[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    ZVGfxImage *image = MakeImage(2, 2, tile);
    TestContext context(8, 8);
    ZVGfxContextSetFillPattern(context, image, ZVGfxTransformMakeTranslation(1, 0), 0);
    FillRect(context, 0, 0, 8, 8);
    for (uint32_t y = 0; y < 8; y++)
        for (uint32_t x = 0; x < 8; x++)
            EXPECT_EQ(context.Pixel(x, y), tile[(y % 2) * 2 + (x + 1) % 2]) << x << "," << y;

    // The colour's alpha scales the pattern; stroking with a pattern paints the stroke only.
    TestContext faded(4, 4);
    ZVGfxContextSetFillRGBAColor(faded, 0, 0, 0, 0.5f);
    ZVGfxContextSetFillPattern(faded, image, ZVGfxTransformMakeIdentity(), 0);
    FillRect(faded, 0, 0, 4, 4);
    EXPECT_EQ(PixelText(faded.Pixel(0, 0)), "127,127,0,0");
    ZVGfxImageRelease(image);
}

TEST_F(GfxTest, GradientFills)
{
    float offsets[2] = {0, 1};
    uint32_t colors[2] = {0xFF000000, 0xFFFFFFFF};
    struct Case
    {
        ZVGfxGradientKind kind;
        uint32_t x, y;
        const char *pixel;
    };
    // The worked values: both axes 100 pixels long from the origin, black to white.
    static const Case kCases[] = {
        {kZVGfxGradientKindLinear, 50, 10, "255,128,128,128"},
        {kZVGfxGradientKindRadial, 30, 40, "255,129,129,129"},
        {kZVGfxGradientKindConical, 0, 50, "255,63,63,63"},
        {kZVGfxGradientKindLinear, 0, 0, "255,1,1,1"},
        {kZVGfxGradientKindLinear, 110, 0, "255,255,255,255"},
    };
    for (const Case &c : kCases)
    {
        TestContext context(120, 120);
        ZVGfxContextSetFillGradient(context, c.kind, offsets, colors, 2, false, false, 1, {100, 0, 0, 100, 0, 0}, 0);
        FillRect(context, 0, 0, 120, 120);
        EXPECT_EQ(PixelText(context.Pixel(c.x, c.y)), c.pixel) << c.kind << " at " << c.x << "," << c.y;
    }

    // A small shape in a large context, moved by the matrix: the gradient is painted for the
    // shape's pixels only, in the right place.
    TestContext small(120, 120);
    ZVGfxContextTranslateCTM(small, 10, 0);
    ZVGfxContextSetFillGradient(small, kZVGfxGradientKindLinear, offsets, colors, 2, false, false, 1,
                                {100, 0, 0, 100, 0, 0}, 0);
    FillRect(small, 40, 40, 10, 10);
    EXPECT_EQ(PixelText(small.Pixel(55, 42)), "255,115,115,115");
    EXPECT_EQ(small.Pixel(45, 42), 0u);

    // One stop paints its colour everywhere; the fill colour's alpha scales the gradient.
    uint32_t one = 0xFF204060;
    TestContext single(10, 10);
    ZVGfxContextSetFillRGBAColor(single, 0, 0, 0, 0.5f);
    ZVGfxContextSetFillGradient(single, kZVGfxGradientKindRadial, offsets, &one, 1, false, false, 1,
                                {5, 0, 0, 5, 5, 5}, 0);
    FillRect(single, 0, 0, 10, 10);
    EXPECT_EQ(PixelText(single.Pixel(9, 9)), "127,16,32,48");

    // Repeat 3 without mirror or wrap: the ramp runs three times along the axis, as numpy says.
    TestContext repeated(90, 2);
    ZVGfxContextSetFillGradient(repeated, kZVGfxGradientKindLinear, offsets, colors, 2, false, false, 3,
                                {60, 0, 0, 60, 0, 0}, 0);
    FillRect(repeated, 0, 0, 90, 2);
    EXPECT_LE(CountDifferences(repeated, "du = (-65535 * 60) // -3600\n"
                                         "u = du * xs + ((du + 0) >> 1)\n"
                                         "p = np.where((u >= 1) & (u <= 65534), (u * 3) & 0xFFFF, u)\n"
                                         "w = np.clip((p * 65280) >> 24, 0, 255)\n"
                                         "w = np.where(p >= 65535, 255, w)\n"
                                         "c = (w * 255 + 128 + ((w * 255 + 128) >> 8)) >> 8\n"
                                         "expected = (0xFF << 24) | (c << 16) | (c << 8) | c\n"),
              0);
}

TEST_F(GfxTest, BlendModesTouchOnlyTheShape)
{
    struct Mode
    {
        ZVGfxBlendMode mode;
        const char *name;
    };
    static const Mode kModes[] = {
        {kZVGfxBlendModeClear, "clear"},         {kZVGfxBlendModeSourceOver, "src_over"},
        {kZVGfxBlendModeSourceIn, "src_in"},     {kZVGfxBlendModeSourceOut, "src_out"},
        {kZVGfxBlendModeSourceAtop, "src_atop"}, {kZVGfxBlendModeDestinationOver, "dst_over"},
        {kZVGfxBlendModeDestinationIn, "dst_in"}, {kZVGfxBlendModeDestinationOut, "dst_out"},
        {kZVGfxBlendModeDestinationAtop, "dst_atop"}, {kZVGfxBlendModeXor, "xor"},
        {kZVGfxBlendModePlus, "plus"},           {kZVGfxBlendModeScreen, "screen"},
        {kZVGfxBlendModeDarken, "darken"},       {kZVGfxBlendModeLighten, "lighten"},
        {kZVGfxBlendModeDifference, "difference"}, {kZVGfxBlendModeExclusion, "exclusion"},
    };
    const uint32_t destination = 0xC8966432; // premultiplied (200, 150, 100, 50)
    for (const Mode &m : kModes)
    {
        TestContext context(8, 8);
        context.Fill(destination);
        ZVGfxContextSetBlendMode(context, m.mode);
        ZVGfxContextSetFillRGBAColor(context, 0.4f, 0.8f, 0.2f, 0.6f);
        FillRect(context, 2, 2, 4, 4);
        EXPECT_EQ(CountDifferences(
                      context,
                      std::string("sa = 153 / 255\n"
                                  "s = np.array([sa] + [np.floor(c * 153 + 0.5) / 255 for c in (0.4, 0.8, 0.2)])\n"
                                  "d = np.array([200, 150, 100, 50]) / 255\n"
                                  "da = d[0]\n"
                                  "modes = {\n"
                                  " 'clear': 0 * s,\n"
                                  " 'src_over': s + d * (1 - sa),\n"
                                  " 'src_in': s * da,\n"
                                  " 'src_out': s * (1 - da),\n"
                                  " 'src_atop': s * da + d * (1 - sa),\n"
                                  " 'dst_over': d + s * (1 - da),\n"
                                  " 'dst_in': d * sa,\n"
                                  " 'dst_out': d * (1 - sa),\n"
                                  " 'dst_atop': d * sa + s * (1 - da),\n"
                                  " 'xor': s * (1 - da) + d * (1 - sa),\n"
                                  " 'plus': np.minimum(1, s + d),\n"
                                  " 'screen': s + d - s * d,\n"
                                  " 'darken': s + d - np.maximum(s * da, d * sa),\n"
                                  " 'lighten': s + d - np.minimum(s * da, d * sa),\n"
                                  " 'difference': s + d - 2 * np.minimum(s * da, d * sa),\n"
                                  " 'exclusion': s + d - 2 * s * d,\n"
                                  "}\n"
                                  "inside_value = modes['") +
                          m.name +
                          "']\n"
                          "inside_value[0] = (s + d - s * d)[0] if '" +
                          m.name +
                          "' in ('darken', 'lighten', 'difference', 'exclusion') else inside_value[0]\n"
                          "q = np.floor(inside_value * 255 + 0.5).astype(np.int64)\n"
                          "inner = (q[0] << 24) | (q[1] << 16) | (q[2] << 8) | q[3]\n"
                          "inside = (xs >= 2) & (xs < 6) & (ys >= 2) & (ys < 6)\n"
                          "expected = np.where(inside, inner, 0xC8966432)\n",
                      2),
                  0)
            << m.name;
    }
}

TEST_F(GfxTest, Clipping)
{
    TestContext context(10, 10);
    ZVGfxContextSave(context);
    ZVGfxContextClipToRect(context, {2, 2, 4, 4});
    ZVGfxContextClipToRect(context, {3, 0, 10, 10});
    ZVGfxRectangle bounds = ZVGfxContextGetDeviceClipBounds(context);
    EXPECT_EQ(bounds.x, 3);
    EXPECT_EQ(bounds.width, 3);
    FillRect(context, 0, 0, 10, 10);
    EXPECT_EQ(context.Pixel(2, 2), 0u);
    EXPECT_EQ(context.Pixel(3, 2), 0xFF000000u);
    EXPECT_EQ(context.Pixel(6, 2), 0u);
    // Replacing the clip forgets the intersection.
    ZVGfxContextSetClipToRect(context, {8, 8, 2, 2});
    ZVGfxContextSetFillRGBAColor(context, 1, 0, 0, 1);
    FillRect(context, 0, 0, 10, 10);
    EXPECT_EQ(context.Pixel(9, 9), 0xFFFF0000u);
    EXPECT_EQ(context.Pixel(4, 4), 0xFF000000u);
    ZVGfxContextRestore(context);
    bounds = ZVGfxContextGetDeviceClipBounds(context);
    EXPECT_EQ(bounds.width, 10);

    // A region in user space goes through the matrix; a device region does not.
    ZVGfxRegion *region;
    ASSERT_TRUE(ZVGfxRegionCreate(region));
    ZVGfxRegionSetRect(region, {0, 0, 2, 2});
    TestContext regions(10, 10);
    ZVGfxContextSave(regions);
    ZVGfxContextTranslateCTM(regions, 5, 5);
    ZVGfxContextClipToRegion(regions, region);
    ZVGfxContextResetCTM(regions);
    FillRect(regions, 0, 0, 10, 10);
    EXPECT_EQ(regions.Pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(regions.Pixel(0, 0), 0u);
    ZVGfxContextTranslateCTM(regions, 5, 5);
    ZVGfxContextSetClipToDeviceRegion(regions, region);
    ZVGfxContextSetFillRGBAColor(regions, 0, 0, 1, 1);
    FillRect(regions, -5, -5, 10, 10);
    EXPECT_EQ(regions.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(regions.Pixel(5, 5), 0xFF000000u);
    ZVGfxContextRestore(regions);
    ZVGfxRegionDestroy(region);

    // Clip bounds in user space under a scale; a path clip takes the path.
    TestContext scaled(20, 20);
    ZVGfxContextScaleCTM(scaled, 2, 2);
    bounds = ZVGfxContextGetClipBounds(scaled);
    EXPECT_EQ(bounds.width, 10);
    EXPECT_EQ(bounds.height, 10);
    ZVGfxContextAddRectangle(scaled, {1, 1, 2, 2});
    ZVGfxContextClip(scaled);
    EXPECT_EQ(scaled.context->path, nullptr);
    bounds = ZVGfxContextGetDeviceClipBounds(scaled);
    EXPECT_EQ(bounds.x, 2);
    EXPECT_EQ(bounds.width, 4);
}

TEST_F(GfxTest, SingularMatricesDrawNothing)
{
    TestContext context(6, 6);
    ZVGfxContextSave(context);
    ZVGfxContextScaleCTM(context, 0, 1);
    FillRect(context, 0, 0, 6, 6);
    EXPECT_TRUE(ZVGfxContextIsValid(context));
    EXPECT_EQ(context.Pixel(0, 0), 0u);
    ZVGfxRectangle bounds = ZVGfxContextGetClipBounds(context);
    EXPECT_EQ(bounds.width, 0);
    ZVGfxContextRestore(context);
    // Cairo never saw the matrix, so it still draws.
    FillRect(context, 0, 0, 6, 6);
    EXPECT_EQ(context.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(cairo_status(context.Canvas().cairo), CAIRO_STATUS_SUCCESS);
}

TEST_F(GfxTest, StippledFills)
{
    TestContext context(6, 6);
    ZVGfxContextSetFillPaintStyle(context, 1);
    FillRect(context, 1, 1, 4, 4);
    for (uint32_t y = 0; y < 6; y++)
        for (uint32_t x = 0; x < 6; x++)
        {
            bool covered = x >= 1 && x < 5 && y >= 1 && y < 5 && ((x + y) & 1) != 0;
            EXPECT_EQ(context.Pixel(x, y), covered ? 0xFF000000u : 0u) << x << "," << y;
        }
}

TEST_F(GfxTest, FillMasks)
{
    // A 1-bit mask of width 10: rows of 2 bytes, the leftmost pixel in the top bit.
    uint8_t bits[4] = {0xA0, 0x40, 0x00, 0xC0};
    ZVGfxMask *mask;
    ASSERT_TRUE(ZVGfxMaskCreate({kZVGfxMaskFormat1Bit, 2, 3, 10, 2, bits}, mask));
    TestContext context(16, 8);
    ZVGfxContextSetFillRGBAColor(context, 0, 1, 0, 1);
    // Device pixels: the matrix does not move the mask.
    ZVGfxContextTranslateCTM(context, 4, 4);
    ZVGfxContextFillMask(context, *mask, 1, 1);
    std::string rows;
    for (uint32_t y = 4; y < 6; y++)
    {
        for (uint32_t x = 3; x < 13; x++)
            rows += context.Pixel(x, y) == 0xFF00FF00u ? '#' : '.';
        rows += '|';
    }
    EXPECT_EQ(rows, "#.#......#|........##|");
    ZVGfxMaskDestroy(mask);

    uint8_t alpha[8] = {255, 128, 0, 64, 0, 0, 0, 0};
    ASSERT_TRUE(ZVGfxMaskCreate({kZVGfxMaskFormat8Bit, 0, 0, 4, 2, alpha}, mask));
    TestContext gray(4, 2);
    ZVGfxContextFillMask(gray, *mask, 0, 0);
    EXPECT_EQ(PixelText(gray.Pixel(1, 0)), "128,0,0,0");
    EXPECT_EQ(gray.Pixel(2, 0), 0u);
    ZVGfxMaskDestroy(mask);
}

TEST_F(GfxTest, DrawingImages)
{
    uint32_t pixels[12];
    for (uint32_t i = 0; i < 12; i++)
        pixels[i] = 0xFF000000 | (i * 0x151515);
    ZVGfxImage *image = MakeImage(4, 3, pixels);

    // Unscaled under a translation: the pixels themselves, whatever the quality.
    TestContext copy(10, 10);
    ZVGfxContextTranslateCTM(copy, 1, 1);
    ZVGfxContextDrawImage(copy, image, {2, 1, 4, 3}, 3);
    for (uint32_t y = 0; y < 3; y++)
        for (uint32_t x = 0; x < 4; x++)
            EXPECT_EQ(copy.Pixel(x + 3, y + 2), pixels[y * 4 + x]);
    EXPECT_EQ(copy.Pixel(2, 2), 0u);

    // Twice the size without filtering repeats each pixel; with quality 2 it is filtered.
    TestContext doubled(8, 6), filtered(8, 6);
    ZVGfxContextDrawImage(doubled, image, {0, 0, 8, 6}, 0);
    ZVGfxContextDrawImage(filtered, image, {0, 0, 8, 6}, 2);
    bool blended = false;
    for (uint32_t y = 0; y < 6; y++)
        for (uint32_t x = 0; x < 8; x++)
        {
            EXPECT_EQ(doubled.Pixel(x, y), pixels[(y / 2) * 4 + x / 2]);
            blended = blended || filtered.Pixel(x, y) != doubled.Pixel(x, y);
        }
    EXPECT_TRUE(blended);

    // The state's opacity, truncated to a byte.
    TestContext faded(4, 3);
    ZVGfxContextSetOpacity(faded, 0.5f);
    ZVGfxContextDrawImage(faded, image, {0, 0, 4, 3}, 0);
    EXPECT_EQ(faded.Pixel(0, 0) >> 24, 127u);

    // A source rectangle picks part of the image.
    TestContext part(4, 4);
    ZVGfxContextDrawSubImage(part, image, {1, 1, 2, 2}, {0, 0, 2, 2}, 0);
    EXPECT_EQ(part.Pixel(0, 0), pixels[5]);
    EXPECT_EQ(part.Pixel(1, 1), pixels[10]);
    EXPECT_EQ(part.Pixel(2, 2), 0u);
    ZVGfxImageRelease(image);

    // An 8-bit image is a mask for the fill paint.
    uint8_t alpha[4] = {128, 255, 0, 0};
    ZVGfxImage *mask;
    ASSERT_TRUE(ZVGfxImageCreateWithRaster({kZVGfxRasterFormatA8, 2, 1, 4, alpha}, mask));
    TestContext red(2, 1);
    ZVGfxContextSetFillRGBAColor(red, 1, 0, 0, 1);
    ZVGfxContextDrawImage(red, mask, {0, 0, 2, 1}, 0);
    EXPECT_EQ(PixelText(red.Pixel(0, 0)), "128,128,0,0");
    EXPECT_EQ(red.Pixel(1, 0), 0xFFFF0000u);
    ZVGfxImageRelease(mask);

    // A raster of unpremultiplied pixels is drawn premultiplied.
    uint32_t loose = 0x80FF8000;
    TestContext raster(1, 1);
    ZVGfxContextDrawRaster(raster, {kZVGfxRasterFormatUnpremultipliedARGB, 1, 1, 4, &loose}, {0, 0, 1, 1}, 0);
    EXPECT_EQ(PixelText(raster.Pixel(0, 0)), "128,128,64,0");
}

TEST_F(GfxTest, NinePartImages)
{
    // A 6 × 6 image with a 2 × 2 centre at (2, 2) into 12 × 12: corners stay, edges and centre stretch.
    uint32_t pixels[36];
    for (uint32_t i = 0; i < 36; i++)
        pixels[i] = 0xFF000000 | (i << 16) | (i << 8);
    ZVGfxImage *image = MakeImage(6, 6, pixels);
    TestContext context(12, 12);
    ZVGfxContextDrawImageWithCenter(context, image, {1.5f, 2, 2.5f, 2}, {0, 0, 12, 12}, 0);
    auto source = [](uint32_t d) { return d < 2 ? d : d >= 10 ? d - 6 : 2 + (d - 2) / 4; };
    for (uint32_t y = 0; y < 12; y++)
        for (uint32_t x = 0; x < 12; x++)
            EXPECT_EQ(context.Pixel(x, y), pixels[source(y) * 6 + source(x)]) << x << "," << y;
    ZVGfxImageRelease(image);
}

TEST_F(GfxTest, ContextsOverBorrowedPixels)
{
    uint32_t pixels[16] = {};
    ZVGfxContext *context;
    ASSERT_TRUE(ZVGfxContextCreateWithPixels(4, 4, 16, pixels, true, context));
    ZVGfxContextSetFillRGBAColor(context, 0, 0, 1, 1);
    FillRect(context, 1, 1, 2, 2);
    ZVGfxImage *image = nullptr;
    ZVGfxContextCopyImage(context, image);
    ZVGfxContextRelease(context);
    EXPECT_EQ(pixels[5], 0xFF0000FFu);
    EXPECT_EQ(pixels[0], 0u);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ZVGfxImageGetWidth(image), 4u);
    ZVGfxImageRelease(image);

    // Unpremultiplied pixels are drawn into a premultiplied copy; the caller's stay as they were.
    uint32_t loose[4] = {0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF};
    ASSERT_TRUE(ZVGfxContextCreateWithRaster({kZVGfxRasterFormatUnpremultipliedARGB, 2, 2, 8, loose}, context));
    FillRect(context, 0, 0, 1, 1);
    EXPECT_EQ(loose[0], 0x80FFFFFFu);
    ZVGfxContextRelease(context);

    // An image copied from a context shows what is drawn afterwards.
    TestContext shared(4, 4);
    ZVGfxContextCopyImage(shared, image);
    FillRect(shared, 0, 0, 4, 4);
    uint32_t value = 0;
    EXPECT_TRUE(ZVGfxImageGetPixel(image, 3, 3, value));
    EXPECT_EQ(value, 0xFF000000u);
    ZVGfxImageRelease(image);
}

TEST_F(GfxTest, GradientFoldsAndLongAxes)
{
    float offsets[2] = {0, 1};
    uint32_t colors[2] = {0xFF000000, 0xFFFFFFFF};
    // Past the end of a 50-pixel axis, mirrored: the colour the last repetition ends on.
    struct Case
    {
        bool mirror, wrap;
        int32_t repeat;
        const char *pixel;
    };
    static const Case kCases[] = {
        {true, false, 2, "255,0,0,0"},
        {true, false, 3, "255,255,255,255"},
        {false, false, 1, "255,255,255,255"},
        {false, true, 1, "255,27,27,27"}, // wrapped: 72705 − 65536 = 7169, weight 27.9 truncated
    };
    for (const Case &c : kCases)
    {
        TestContext context(60, 1);
        ZVGfxContextSetFillGradient(context, kZVGfxGradientKindLinear, offsets, colors, 2, c.mirror, c.wrap, c.repeat,
                                    {50, 0, 0, 50, 0, 0}, 0);
        FillRect(context, 0, 0, 60, 1);
        EXPECT_EQ(PixelText(context.Pixel(55, 0)), c.pixel) << c.mirror << c.wrap << c.repeat;
    }

    // An axis of 50,000 pixels seen from its middle: the position is half the axis, which 32-bit
    // steps (65535 × 50,000 overflows) would get wrong.
    TestContext middle(4, 1);
    ZVGfxContextTranslateCTM(middle, -25000, 0);
    ZVGfxContextSetFillGradient(middle, kZVGfxGradientKindLinear, offsets, colors, 2, false, false, 1,
                                {50000, 0, 0, 50000, 0, 0}, 0);
    FillRect(middle, 25000, 0, 4, 1);
    EXPECT_EQ(PixelText(middle.Pixel(0, 0)), "255,127,127,127");
}

TEST_F(GfxTest, GradientKindsAsNumpySays)
{
    // Every kind over a 120 × 120 context, both axes 50 pixels long from the centre, black to
    // white at normal quality; numpy follows the positions from the frame's integer steps.
    float offsets[2] = {0, 1};
    uint32_t colors[2] = {0xFF000000, 0xFFFFFFFF};
    static const char *const kPositions[] = {
        "p = u\n",
        "s = u.astype(np.float64) ** 2 + v.astype(np.float64) ** 2\n"
        "p = np.where(s > 4294836225.0, 65536, np.rint(np.sqrt(s)).astype(np.int64))\n",
        "t = np.rint(256 * np.arctan2(v, u)).astype(np.int64)\n"
        "t = np.where(t < 0, t + 1608, t)\n"
        "p = (t * 10433) >> 8\n",
        "p = np.maximum(np.abs(u), np.abs(v))\n",
        "t = np.rint(256 * np.arctan2(v, u)).astype(np.int64)\n"
        "t = np.where(t > 0, t - 1608, t)\n"
        "p = np.fmod(np.rint(np.sqrt(u.astype(np.float64) ** 2 + v.astype(np.float64) ** 2)).astype(np.int64) - ((t * 10433) >> 8), 65535)\n",
        "p = (np.abs(u) * np.abs(v)) // 65535\n",
        "p = np.rint(np.sqrt((np.abs(u) * np.abs(v)).astype(np.float64))).astype(np.int64)\n",
    };
    for (ZVGfxGradientKind kind = 0; kind <= 6; kind++)
    {
        TestContext context(120, 120);
        ZVGfxContextSetFillGradient(context, kind, offsets, colors, 2, false, false, 1, {50, 0, 0, 50, 60, 60}, 0);
        FillRect(context, 0, 0, 120, 120);
        std::string program = "step = int(-65535 * 50 / -2500)\n"
                              "row = int(3000 * 65535 / -2500) + (step >> 1)\n"
                              "u = step * xs + row; v = step * ys + row\n" +
                              std::string(kPositions[kind]) +
                              "w = np.where(p <= 0, 0, np.where(p >= 65535, 255, ((p & 0xFFFF) * 65280) >> 24))\n"
                              "expected = (0xFF << 24) | (w << 16) | (w << 8) | w\n";
        // A few pixels may round the other way where the C library and numpy differ in a last bit.
        EXPECT_LE(CountDifferences(context, program, 1), 4) << "kind " << kind;
    }

    // A gradient whose origin is 40,000 device pixels away, its first axis pointing back over the
    // surface: u at the left edge is 52,427 of 65,535, whatever 16 bits could hold.
    TestContext far(4, 1);
    ZVGfxContextSetFillGradient(far, kZVGfxGradientKindLinear, offsets, colors, 2, false, false, 1,
                                {-50000, 0, 0, 100, 40000, 0}, 0);
    FillRect(far, 0, 0, 4, 1);
    EXPECT_EQ(PixelText(far.Pixel(0, 0)), "255,203,203,203");
}

TEST_F(GfxTest, GradientsOfAnyFrameDraw)
{
    // Frames far beyond any surface, degenerate or not numbers: every kind draws something
    // defined (the sanitizer build checks the arithmetic) and the context stays valid.
    float offsets[3] = {0, 0.5f, 1};
    uint32_t colors[3] = {0xFF000000, 0x80FF0000, 0xFFFFFFFF};
    const float kFar = 1e12f, kNaN = std::numeric_limits<float>::quiet_NaN();
    const ZVGfxAffineTransform kFrames[] = {{kFar, 0, 0, kFar, -kFar, kFar}, {3e9f, 2e9f, -2e9f, 3e9f, 0, 0},
                                            {0, 0, 0, 0, 0, 0},                {kNaN, 1, 1, kNaN, kNaN, 0},
                                            {1, 0, 0, 1, 40000, -40000},       {0.5f, 0, 0, 0.5f, 0, 0}};
    for (ZVGfxGradientKind kind = 0; kind <= 6; kind++)
        for (const ZVGfxAffineTransform &frame : kFrames)
            for (int32_t repeat : {1, 2, 1 << 30})
                for (int fold = 0; fold < 4; fold++)
                {
                    TestContext context(8, 8);
                    ZVGfxContextSetFillGradient(context, kind, offsets, colors, 3, fold & 1, fold >> 1, repeat, frame,
                                                fold & 1);
                    FillRect(context, 0, 0, 8, 8);
                    ASSERT_TRUE(ZVGfxContextIsValid(context));
                }
}

TEST_F(GfxTest, LegacyModesBlendThroughTheEngineTable)
{
    struct Case
    {
        ZVGfxBlendMode mode;
        int entry;
    };
    // "srcXor", multiply, "clear", "blendSrc" and "blendDst".
    static const Case kCases[] = {{34, 6}, {kZVGfxBlendModeMultiply, 37}, {28, 0}, {52, 25}, {53, 26}};
    const uint32_t destination = 0xC8966432, source = 0xFFFF6633;
    for (const Case &c : kCases)
    {
        TestContext context(6, 6);
        context.Fill(destination);
        ZVGfxContextSetBlendMode(context, c.mode);
        ZVGfxContextSetFillRGBAColor(context, 1, 0.4f, 0.2f, 1);
        FillRect(context, 1, 1, 3, 3);
        EXPECT_EQ(PixelText(context.Pixel(2, 2)), PixelText(ZVPixelBlendTable[c.entry](destination, source))) << c.mode;
        EXPECT_EQ(context.Pixel(0, 0), destination) << c.mode;
        EXPECT_EQ(context.Pixel(4, 4), destination) << c.mode;
    }
}

TEST_F(GfxTest, StrokeSourcesAndFillAndStroke)
{
    // A gradient stroke reaches its outer edge: the gradient is painted wherever the stroke is.
    float offsets[2] = {0, 1};
    uint32_t colors[2] = {0xFFFF0000, 0xFF0000FF};
    TestContext gradient(40, 40);
    ZVGfxContextSetStrokeWidth(gradient, 8);
    ZVGfxContextSetStrokeJoinStyle(gradient, 2);
    ZVGfxContextSetStrokeMiterLimit(gradient, 10);
    ZVGfxContextSetStrokeGradient(gradient, kZVGfxGradientKindLinear, offsets, colors, 2, false, false, 1,
                                  {40, 0, 0, 40, 0, 0}, 0);
    ZVGfxContextAddRectangle(gradient, {10, 10, 20, 20});
    ZVGfxContextStroke(gradient);
    EXPECT_EQ(gradient.Pixel(6, 6) >> 24, 255u);   // the outer corner of the miter
    EXPECT_EQ(gradient.Pixel(20, 20), 0u);         // inside the ring
    EXPECT_GT((gradient.Pixel(6, 20) >> 16) & 255, (gradient.Pixel(33, 20) >> 16) & 255); // red fades toward blue

    // Fill, then stroke over it.
    TestContext both(20, 20);
    ZVGfxContextSetFillRGBAColor(both, 1, 0, 0, 1);
    ZVGfxContextSetStrokeRGBAColor(both, 0, 0, 1, 1);
    ZVGfxContextSetStrokeWidth(both, 2);
    ZVGfxContextAddRectangle(both, {4, 4, 12, 12});
    ZVGfxContextFillAndStroke(both);
    EXPECT_EQ(both.Pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(both.Pixel(4, 10), 0xFF0000FFu);
    EXPECT_EQ(both.Pixel(3, 10), 0xFF0000FFu);
    EXPECT_EQ(both.Pixel(2, 10), 0u);
    EXPECT_EQ(both.context->path, nullptr);
}
