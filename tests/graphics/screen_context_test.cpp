// The screen drawing context drawn into offscreen rasters: inks, opacity, stroke placement,
// dashes, arcs and rounded corners, gradients, patterns, shape paths, images with descriptors,
// text, theme parts and effect layers, judged by their pixels, by numpy, and against a capture
// kept in the repository.
#include "gfx_support.h"
#include "support/picture_judge.h"
#include "support/wired_scope.h"

#include "foundation/foundation.h"
#include "foundation/string.h"
#include "graphics/screen_context.h"
#include "display/font_list.h"
#include "text/font.h"

#include <cmath>
#include <cstdlib>

namespace
{
const uint32_t kWhite = 0xFFFFFFFFu;

ZVColor Rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return ZVColor{0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue, uint16_t(red * 257),
                   uint16_t(green * 257), uint16_t(blue * 257), 7};
}

// A white raster and a screen context over it, drawing black one-pixel lines with srcCopy.
struct Screen
{
    TestContext raster;
    ZVGraphicsContext context;
    Screen(uint32_t width, uint32_t height) : raster(width, height), context(raster.context)
    {
        raster.Fill(kWhite);
        context.SetInk(kZVInkSrcCopy);
        context.SetOpacity(255);
        context.SetForeground(Rgb(0, 0, 0));
        context.SetLineStyle(1, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
    }
    uint32_t Pixel(uint32_t x, uint32_t y) const { return raster.Pixel(x, y); }
    // The pixels that are not white, as rows of '#' and '.'.
    std::string Ink(uint32_t x, uint32_t y, uint32_t width, uint32_t height) const
    {
        std::string rows;
        for (uint32_t j = y; j < y + height; j++)
        {
            for (uint32_t i = x; i < x + width; i++)
                rows += raster.Pixel(i, j) == kWhite ? '.' : '#';
            rows += '\n';
        }
        return rows;
    }
    uint32_t Count(uint32_t pixel) const
    {
        uint32_t count = 0;
        for (uint32_t value : raster.Pixels())
            count += value == pixel;
        return count;
    }
};

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// The capture against the one kept in the repository.
int PixelsOffReference(const TestContext &raster, const std::string &name)
{
    return PixelsOffReferenceFile(raster, std::string(ZV_TEST_SOURCE_DIR) + "/tests/graphics/references/" + name);
}
} // namespace

TEST(ScreenContextTables, InksMapOntoBlendModes)
{
    struct Case
    {
        uint32_t ink;
        ZVGfxBlendMode mode;
    };
    static const Case kCases[] = {
        {0, 28},  {2, 30},  {3, kZVGfxBlendModeSourceOver}, {4, 32},  {15, 43}, {16, 2}, {17, 2},
        {18, 44}, {25, 51}, {26, kZVGfxBlendModeClear},    {27, 52}, {28, 53}, {29, 2}, {30, 6},
        {37, 10}, {38, 12}, {46, kZVGfxBlendModeHardLight}, {47, kZVGfxBlendModeSoftLight},
        {49, 23}, {50, 2},  {255, 2},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(ZVInkGetBlendMode(c.ink), c.mode) << c.ink;
    // Neither the legacy copy mode nor the unnamed mode is ever produced.
    for (uint32_t ink = 0; ink < kZVInkCount; ink++)
    {
        EXPECT_NE(ZVInkGetBlendMode(ink), 31) << ink;
        EXPECT_NE(ZVInkGetBlendMode(ink), 11) << ink;
    }
    static const Case kEffectCases[] = {{0, 2}, {1, 13}, {6, 18}, {8, 21}, {9, 20}, {11, 23},
                                        {12, 24}, {13, 25}, {14, 26}, {15, 27}};
    for (const Case &c : kEffectCases)
        EXPECT_EQ(ZVBitmapEffectGetGfxBlendMode(c.ink), c.mode) << c.ink;
}

TEST(ScreenContextTables, EffectsRecordBecomesTheLayersRecord)
{
    ZVObjectBitmapEffects effects = {};
    effects.flags = kZVBitmapEffectFlagDropShadow | kZVBitmapEffectFlagInnerGlow;
    // Drop shadow: multiply, size 5, spread 51, angle 90, distance 7 (upper bits ignored).
    effects.effects[kZVBitmapEffectKindDropShadow] = {0xBF102030, 1u | 5u << 7 | 51u << 15 | 90u << 23, 0x8007, 1};
    // Inner glow from the centre (bit 31), size 3.
    effects.effects[kZVBitmapEffectKindInnerGlow] = {0x80FFFFFF, 3u << 7 | 1u << 31, 0, 0};
    // An effect whose flag is clear is left out whatever its block holds.
    effects.effects[kZVBitmapEffectKindOuterGlow] = {0xFFFFFFFF, 9u << 7, 0, 0};
    ZVGfxBitmapEffects layer;
    ZVBitmapEffectsToGfx(effects, layer);
    EXPECT_EQ(layer.flags, kZVGfxBitmapEffectDropShadow | kZVGfxBitmapEffectInnerGlow);
    EXPECT_EQ(layer.drop_shadow.color, 0xBF102030u);
    EXPECT_EQ(layer.drop_shadow.blend_mode, kZVGfxBlendModeMultiply);
    EXPECT_EQ(layer.drop_shadow.size, 5.0f);
    EXPECT_FLOAT_EQ(layer.drop_shadow.spread, 0.2f);
    EXPECT_EQ(layer.drop_shadow.x_offset, 0.0f);
    EXPECT_EQ(layer.drop_shadow.y_offset, 7.0f);
    EXPECT_EQ(layer.drop_shadow.knockout, 1);
    EXPECT_EQ(layer.inner_glow.size, 3.0f);
    EXPECT_EQ(layer.inner_glow.source, 0);
    // 45 degrees at distance 10: 7.07 rounds to 7 on both axes.
    effects.flags = kZVBitmapEffectFlagInnerShadow;
    effects.effects[kZVBitmapEffectKindInnerShadow] = {0xFF000000, 45u << 23, 10, 0};
    ZVBitmapEffectsToGfx(effects, layer);
    EXPECT_EQ(layer.flags, kZVGfxBitmapEffectInnerShadow);
    EXPECT_EQ(layer.inner_shadow.x_offset, 7.0f);
    EXPECT_EQ(layer.inner_shadow.y_offset, 7.0f);
}

TEST_F(GfxTest, KindsStateAndTheDisplaysColours)
{
    TestContext raster(4, 4);
    ZVGraphicsContext screen(raster.context);
    ZVSnapshotContext snapshot(raster.context);
    EXPECT_EQ(screen.GetKind(), kZVDrawingContextKindScreen);
    EXPECT_EQ(snapshot.GetKind(), kZVDrawingContextKindSnapshot);
    EXPECT_TRUE(screen.ChangeOpaque(false));
    EXPECT_EQ(screen.GetDepth(), 32);
    EXPECT_EQ(screen.GetWhite().pixel & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(screen.GetGray().red, 0x8080);
    EXPECT_EQ(screen.GetBackgroundColor().green, 0xC0C0);
    EXPECT_EQ(&screen.GetBlack(), &ZVDrawingGetColors().black);
    // The getters answer what was given, the flag bits taken off the cap.
    screen.SetLineStyle(3, kZVLineStyleDashed, kZVLineCapRound | 8, kZVLineJoinRound);
    uint16_t width;
    int16_t style, cap, join;
    screen.GetLineStyle(width, style, cap, join);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(style, kZVLineStyleDashed);
    EXPECT_EQ(cap, kZVLineCapRound);
    EXPECT_EQ(join, kZVLineJoinRound);
    screen.SetMiterLimit(6.5);
    EXPECT_EQ(screen.GetMiterLimit(), 6.5);
    screen.SetInk(39);
    EXPECT_EQ(screen.GetInk(), 39);
    EXPECT_EQ(raster.context->state->blend_mode, kZVGfxBlendModeMultiply);
    ZVGfxContext *direct = nullptr;
    ASSERT_TRUE(screen.LockGraphics(direct));
    EXPECT_EQ(direct, raster.context);
    screen.UnlockGraphics(direct);
    EXPECT_TRUE(ZVGfxContextIsValid(raster.context));
    // A context that could not make its surface draws nothing and does not crash.
    ZVGraphicsContext none(static_cast<ZVGfxContext *>(nullptr));
    EXPECT_EQ(none.GetGfxContext(), nullptr);
    none.FillRect({0, 0, 4, 4}, false);
    none.DrawLines(nullptr, 0, false);
    EXPECT_EQ(none.GetClip().width, 0);
}

TEST_F(GfxTest, InksAndOpacity)
{
    Screen s(8, 4);
    s.context.SetForeground(Rgb(255, 0, 0));
    s.context.SetInk(29); // blendSrcOver
    s.context.FillRect({0, 0, 2, 4}, false);
    s.context.SetInk(kZVInkBlendClear);
    s.context.FillRect({2, 0, 2, 4}, false);
    // Opacity applies to images and groups; shapes take the alpha of their colour.
    uint32_t red[8] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u,
                       0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    ZVImageDescriptor descriptor = {};
    ASSERT_TRUE(ZVGfxImageCreateWithRaster({kZVGfxRasterFormatPremultipliedARGB, 2, 4, 8, red}, descriptor.image));
    s.context.SetInk(kZVInkSrcCopy);
    s.context.SetOpacity(128);
    EXPECT_EQ(s.context.GetOpacity(), 128);
    s.context.DrawImage(descriptor, 0, 0, 2, 4, 4, 0);
    ZVGfxImageRelease(descriptor.image);
    s.context.SetOpacity(255);
    s.context.SetInk(10); // reverse: inverts what lies below
    s.context.FillRect({6, 0, 2, 4}, false);
    EXPECT_EQ(s.Pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(s.Pixel(3, 1), 0u);
    // Half red over white.
    uint32_t half = s.Pixel(5, 1);
    EXPECT_EQ(Channel(half, 16), 255u);
    EXPECT_NEAR(Channel(half, 8), 127, 1);
    EXPECT_EQ(s.Pixel(7, 1) & 0xFFFFFF, 0u);
}

// Outlines inset by half a pixel at width 0, by half the width when inside; fills by the flag.
TEST_F(GfxTest, StrokesAndFillsArePlacedOnPixels)
{
    struct Case
    {
        uint16_t width;
        bool stroke, flag;
        const char *ink;
    };
    static const Case kCases[] = {
        {0, true, false, "......\n.####.\n.#..#.\n.#..#.\n.####.\n......\n"},
        {1, true, true, "......\n.####.\n.#..#.\n.#..#.\n.####.\n......\n"},
        {0, false, true, "......\n.###..\n.###..\n.###..\n......\n......\n"},
        {0, false, false, "......\n.####.\n.####.\n.####.\n.####.\n......\n"},
    };
    for (const Case &c : kCases)
    {
        Screen s(6, 6);
        s.context.SetLineStyle(c.width, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
        if (c.stroke)
            s.context.StrokeRect({1, 1, 4, 4}, c.flag);
        else
            s.context.FillRect({1, 1, 4, 4}, c.flag);
        EXPECT_EQ(s.Ink(0, 0, 6, 6), c.ink) << c.width << c.stroke << c.flag;
    }
    // Width 4 inside stays within the rectangle; outside it straddles the edge.
    Screen inside(14, 14), across(14, 14);
    inside.context.SetLineStyle(4, 0, kZVLineCapButt, kZVLineJoinMiter);
    across.context.SetLineStyle(4, 0, kZVLineCapButt, kZVLineJoinMiter);
    inside.context.StrokeRect({2, 2, 10, 10}, true);
    across.context.StrokeRect({2, 2, 10, 10}, false);
    EXPECT_EQ(inside.Ink(0, 6, 14, 1), "..####..####..\n");
    EXPECT_EQ(across.Ink(0, 6, 14, 1), "####......####\n");
    // A 10 × 10 inset fill at width 0 covers 9 × 9 from +0.5: smoothed, the far edge is partial.
    Screen smooth(12, 12);
    smooth.context.SetAntialiased(true);
    smooth.context.FillRect({0, 0, 10, 10}, true);
    EXPECT_NE(smooth.Pixel(0, 5), kWhite);
    EXPECT_NE(smooth.Pixel(0, 5), 0xFF000000u);
    EXPECT_EQ(smooth.Pixel(5, 5), 0xFF000000u);
    EXPECT_NE(smooth.Pixel(9, 5), 0xFF000000u);
    EXPECT_EQ(smooth.Pixel(10, 5), kWhite);
}

TEST_F(GfxTest, LinesSegmentsAndDots)
{
    Screen s(12, 8);
    s.context.DrawLine(1, 1, 8, 1);
    EXPECT_EQ(s.Ink(0, 0, 12, 3), "............\n.#######....\n............\n");
    // Segments lie on the integer coordinates: smoothed, a row on each side is half covered.
    Screen seg(12, 8);
    seg.context.SetAntialiased(true);
    ZVLineSegment segment = {1, 4, 9, 4};
    seg.context.DrawSegments(&segment, 1);
    EXPECT_NEAR(Channel(seg.Pixel(4, 3), 8), 127, 12);
    EXPECT_NEAR(Channel(seg.Pixel(4, 4), 8), 127, 12);
    EXPECT_EQ(seg.Pixel(4, 2), kWhite);
    // One point is a dot in its pixel; none draws nothing.
    Screen dot(4, 4);
    ZVPoint point = {2, 1};
    dot.context.DrawLines(&point, 0, false);
    EXPECT_EQ(dot.Count(kWhite), 16u);
    dot.context.DrawLines(&point, 1, false);
    EXPECT_EQ(dot.Ink(0, 0, 4, 4), "....\n..#.\n....\n....\n");
    // Three points closed: the triangle's outline on pixel centres.
    Screen poly(6, 6);
    ZVPoint corners[3] = {{1, 1}, {4, 1}, {1, 4}};
    poly.context.DrawLines(corners, 3, true);
    EXPECT_EQ(poly.Ink(0, 0, 6, 2), "......\n.####.\n");
    EXPECT_NE(poly.Pixel(1, 3), kWhite);
}

TEST_F(GfxTest, DashesFollowTheLineStyle)
{
    static const uint8_t kDashes[] = {3, 2};
    Screen s(14, 5);
    s.context.SetDashes(0, kDashes, 2);
    s.context.DrawLine(0, 0, 14, 0); // solid: dashes wait for the dashed style
    s.context.SetLineStyle(1, kZVLineStyleDashed, kZVLineCapButt, kZVLineJoinMiter);
    s.context.DrawLine(0, 2, 14, 2);
    s.context.SetLineStyle(1, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
    s.context.DrawLine(0, 4, 14, 4);
    EXPECT_EQ(s.Ink(0, 0, 14, 5), "##############\n..............\n###..###..###.\n..............\n##############\n");
    // A zero length stands for a hundredth of a pixel: 4 on, a sliver off, so the line looks
    // solid; a dash pattern of all zeros would be refused by the layer.
    static const uint8_t kZero[] = {4, 0};
    Screen z(10, 1);
    z.context.SetLineStyle(1, kZVLineStyleDashed, kZVLineCapButt, kZVLineJoinMiter);
    z.context.SetDashes(0, kZero, 2);
    z.context.DrawLine(0, 0, 10, 0);
    EXPECT_EQ(z.Ink(0, 0, 10, 1), "##########\n");
    EXPECT_TRUE(ZVGfxContextIsValid(z.raster.context));
    // Dots of one pixel land on whole pixels, smoothed or not, across and down.
    static const uint8_t kDots[] = {1, 1};
    for (bool smooth : {false, true})
    {
        Screen d(10, 10);
        d.context.SetAntialiased(smooth);
        d.context.SetLineStyle(1, kZVLineStyleDashed, kZVLineCapButt, kZVLineJoinMiter);
        d.context.SetDashes(0, kDots, 2);
        d.context.DrawLine(0, 0, 10, 0);
        d.context.DrawLine(0, 2, 0, 10);
        EXPECT_EQ(d.Ink(0, 0, 10, 1), "#.#.#.#.#.\n") << smooth;
        EXPECT_EQ(d.Ink(0, 2, 1, 8), "#\n.\n#\n.\n#\n.\n#\n.\n") << smooth;
    }
}

// Arcs counter-clockwise from 3 o'clock, in whole quadrant pieces; sectors close at the centre.
TEST_F(GfxTest, ArcsSectorsAndRoundedCorners)
{
    // Hairlines: the outline of the ellipse in {1, 1, 20, 20} runs through the centres of its
    // edge pixels.
    Screen quarter(22, 22);
    quarter.context.FillSector({1, 1, 20, 20}, 0, 90, false);
    EXPECT_EQ(quarter.Pixel(15, 6), 0xFF000000u); // upper right
    EXPECT_EQ(quarter.Pixel(6, 6), kWhite);
    EXPECT_EQ(quarter.Pixel(15, 15), kWhite);
    EXPECT_EQ(quarter.Pixel(6, 15), kWhite);
    // A span over 360 is a whole, closed circle, the same pixels as 360.
    Screen full(22, 22), over(22, 22), part(22, 22);
    for (Screen *screen : {&full, &over, &part})
        screen->context.SetLineStyle(0, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
    full.context.StrokeArc({1, 1, 20, 20}, 90, 360, false);
    over.context.StrokeArc({1, 1, 20, 20}, 450, 400, false);
    EXPECT_EQ(full.raster.Pixels(), over.raster.Pixels());
    EXPECT_NE(full.Pixel(11, 1), kWhite);
    EXPECT_NE(full.Pixel(1, 11), kWhite);
    // 45 to 180 covers the top and the left end but not the right end nor the bottom.
    part.context.StrokeArc({1, 1, 20, 20}, 45, 135, false);
    EXPECT_NE(part.Pixel(11, 1), kWhite);
    EXPECT_NE(part.Pixel(1, 9), kWhite);
    EXPECT_EQ(part.Ink(19, 10, 3, 2), "...\n...\n");
    EXPECT_EQ(part.Ink(10, 19, 2, 3), "..\n..\n..\n");
    // A span of 0 or an empty rectangle draws nothing.
    Screen empty(10, 10);
    empty.context.StrokeArc({1, 1, 8, 8}, 0, 0, false);
    empty.context.FillSector({1, 1, 0, 8}, 0, 90, false);
    EXPECT_EQ(empty.Count(kWhite), 100u);
    // Rounded corners leave the corner pixels; the radius is held to half the side.
    Screen round(20, 12);
    round.context.FillRoundRect({0, 0, 20, 12}, 8, false);
    EXPECT_EQ(round.Pixel(0, 0), kWhite);
    EXPECT_EQ(round.Pixel(19, 11), kWhite);
    EXPECT_EQ(round.Pixel(10, 0), 0xFF000000u);
    EXPECT_EQ(round.Pixel(0, 6), 0xFF000000u);
    Screen pill(20, 6);
    pill.context.FillRoundRect({0, 0, 20, 6}, 100, false);
    EXPECT_EQ(pill.Pixel(10, 0), 0xFF000000u);
    EXPECT_EQ(pill.Pixel(0, 0), kWhite);
}

TEST_F(GfxTest, GradientsAndFillStyles)
{
    ZVGradientStop ramp[2] = {{0, 0xFF000000, 0, 0}, {65535, 0xFFFFFFFF, 0, 0}};
    ZVGradientFill gradient = {};
    gradient.flags = kZVGradientFillKindLinear;
    gradient.repeat = 1;
    gradient.stop_count = 2;
    gradient.origin_x = 0;
    gradient.origin_y = 0;
    gradient.primary_x = 32;
    gradient.primary_y = 0;
    gradient.secondary_x = 0;
    gradient.secondary_y = 32;
    gradient.ramp = ramp;
    Screen s(32, 4);
    s.context.SetGradient(&gradient);
    s.context.FillRect({0, 0, 32, 4}, false);
    // Dark to light along x, equal down each column.
    for (uint32_t x = 1; x < 32; x++)
        EXPECT_GE(Channel(s.Pixel(x, 1), 0), Channel(s.Pixel(x - 1, 1), 0)) << x;
    EXPECT_LT(Channel(s.Pixel(1, 1), 0), 24u);
    EXPECT_GT(Channel(s.Pixel(30, 1), 0), 230u);
    EXPECT_EQ(s.Pixel(16, 0), s.Pixel(16, 3));
    // No record, kind 0 or no stops keep the paint in force.
    Screen keep(4, 2);
    keep.context.SetForeground(Rgb(0, 0, 255));
    keep.context.SetGradient(nullptr);
    gradient.flags = 0;
    keep.context.SetGradient(&gradient);
    gradient.flags = kZVGradientFillKindLinear;
    gradient.stop_count = 0;
    keep.context.SetGradient(&gradient);
    keep.context.FillRect({0, 0, 4, 2}, false);
    EXPECT_EQ(keep.Pixel(2, 1), 0xFF0000FFu);
    // Stippled fills leave some pixels; solid again fills them all.
    Screen stipple(8, 8);
    stipple.context.SetFillStyle(kZVFillStyleStippled, nullptr, 0, 0);
    stipple.context.FillRect({0, 0, 8, 8}, false);
    EXPECT_GT(stipple.Count(kWhite), 0u);
    EXPECT_LT(stipple.Count(kWhite), 64u);
    stipple.context.SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
    stipple.context.FillRect({0, 0, 8, 8}, false);
    EXPECT_EQ(stipple.Count(0xFF000000u), 64u);
}

namespace
{
// A pattern of the test's: a 2 × 2 image, red at its top left, blue elsewhere.
struct TestPattern
{
    int32_t references = 1;
    int32_t locks = 0;
    ZVGfxImage *image = nullptr;
};

TestPattern *AsTestPattern(ZVPatternRef pattern) { return reinterpret_cast<TestPattern *>(pattern); }

// Draws the test's patterns, counting the references and locks the contexts take.
class TestPatterns final : public ZVDrawingPatterns
{
public:
    ZVPatternRef Retain(ZVPatternRef pattern) override
    {
        AsTestPattern(pattern)->references++;
        return pattern;
    }
    void Release(ZVPatternRef pattern) override
    {
        if (pattern != nullptr)
            AsTestPattern(pattern)->references--;
    }
    bool Lock(ZVPatternRef pattern, const ZVGfxAffineTransform &, ZVGfxImage *&r_image,
              ZVGfxAffineTransform &r_transform, ZVGfxFilterQuality &r_filter) override
    {
        AsTestPattern(pattern)->locks++;
        r_image = AsTestPattern(pattern)->image;
        r_transform = ZVGfxTransformMakeIdentity();
        r_filter = 0;
        return true;
    }
    void Unlock(ZVPatternRef pattern, ZVGfxImage *) override { AsTestPattern(pattern)->locks--; }
};
} // namespace

TEST_F(GfxTest, PatternFillsAreAnchoredAndRetained)
{
    uint32_t pixels[4] = {0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    TestPattern pattern;
    ASSERT_TRUE(ZVGfxImageCreateWithRaster({kZVGfxRasterFormatPremultipliedARGB, 2, 2, 8, pixels}, pattern.image));
    TestPatterns patterns;
    ZVWiredScope<ZVDrawingPatterns> wired(ZVTheDrawingPatterns, &patterns);
    ZVPatternRef ref = reinterpret_cast<ZVPatternRef>(&pattern);
    {
        // A pattern after a stippled fill is not stippled.
        Screen s(6, 2);
        s.context.SetFillStyle(kZVFillStyleStippled, nullptr, 0, 0);
        s.context.SetFillStyle(kZVFillStylePattern, ref, 1, 0);
        EXPECT_EQ(pattern.references, 2);
        EXPECT_EQ(pattern.locks, 0);
        int16_t style, x, y;
        ZVPatternRef held;
        s.context.GetFillStyle(style, held, x, y);
        EXPECT_EQ(style, kZVFillStylePattern);
        EXPECT_EQ(held, ref);
        EXPECT_EQ(x, 1);
        s.context.FillRect({0, 0, 6, 2}, false);
        // The red texel starts at x = 1 and repeats every two pixels.
        EXPECT_EQ(s.Pixel(1, 0), 0xFFFF0000u);
        EXPECT_EQ(s.Pixel(3, 0), 0xFFFF0000u);
        EXPECT_EQ(s.Pixel(0, 0), 0xFF0000FFu);
        EXPECT_EQ(s.Pixel(2, 0), 0xFF0000FFu);
        EXPECT_EQ(s.Pixel(1, 1), 0xFF0000FFu);
        EXPECT_EQ(s.Count(kWhite), 0u);
    }
    EXPECT_EQ(pattern.references, 1);
    ZVGfxImageRelease(pattern.image);
}

TEST_F(GfxTest, ShapePathsFillWithTheirRule)
{
    // An outer square 1..9 and an inner one 3..7, in pixels × 256.
    uint8_t commands[] = {1, 2, 2, 2, 5, 1, 2, 2, 2, 5, 0};
    int32_t points[] = {256, 256, 2304, 256, 2304, 2304, 256, 2304, 768, 768, 1792, 768, 1792, 1792, 768, 1792};
    ZVShapePath path = {1, commands, points};
    Screen winding(10, 10), even_odd(10, 10);
    winding.context.FillPath(&path, false);
    even_odd.context.FillPath(&path, true);
    EXPECT_EQ(winding.Pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(even_odd.Pixel(5, 5), kWhite);
    EXPECT_EQ(even_odd.Pixel(2, 5), 0xFF000000u);
    EXPECT_EQ(even_odd.Pixel(0, 0), kWhite);
    // The even-odd rule does not outlive the fill.
    even_odd.context.FillPath(&path, false);
    EXPECT_EQ(even_odd.Pixel(5, 5), 0xFF000000u);
    // A stroke of the half-pixel polyline covers one row; an unknown command draws nothing.
    uint8_t line[] = {1, 2, 0};
    int32_t line_points[] = {128, 384, 2176, 384};
    ZVShapePath polyline = {1, line, line_points};
    Screen stroke(10, 3);
    stroke.context.StrokePath(&polyline);
    EXPECT_EQ(stroke.Ink(0, 0, 10, 3), "..........\n########..\n..........\n");
    uint8_t bad[] = {1, 9, 0};
    ZVShapePath broken = {1, bad, line_points};
    Screen nothing(4, 4);
    nothing.context.FillPath(&broken, false);
    EXPECT_EQ(nothing.Count(kWhite), 16u);
}

TEST_F(GfxTest, ClipsOriginAndForcedSmoothing)
{
    Screen s(10, 10);
    s.context.Save();
    s.context.SetOrigin(2, 3);
    // Card (2, 3) lands on the raster's (0, 0); the clip is in card coordinates.
    s.context.ClipToRect({3, 4, 4, 4});
    ZVRectangle clip = s.context.GetClip();
    EXPECT_EQ(clip.x, 3);
    EXPECT_EQ(clip.y, 4);
    EXPECT_EQ(clip.width, 4);
    s.context.FillRect({-5, -5, 30, 30}, false);
    s.context.Restore();
    EXPECT_EQ(s.Ink(0, 0, 6, 2), "......\n.####.\n");
    EXPECT_EQ(s.Count(0xFF000000u), 16u);
    EXPECT_EQ(s.context.GetClip().width, 10);
    // Clearing the origin undoes every shift at once.
    Screen shifted(6, 6);
    shifted.context.SetOrigin(-2, -2);
    shifted.context.SetOrigin(-1, 0);
    shifted.context.FillRect({0, 0, 1, 1}, false);
    shifted.context.ClearOrigin();
    shifted.context.FillRect({0, 0, 1, 1}, false);
    EXPECT_EQ(shifted.Pixel(3, 2), 0xFF000000u);
    EXPECT_EQ(shifted.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(shifted.Count(0xFF000000u), 2u);
    // At a scale of 1.5 edges fall between pixels: smoothing is forced and stays on, and a
    // replaced clip is widened to whole device pixels.
    TestContext raster(12, 12);
    raster.Fill(kWhite);
    ZVGfxContextScaleCTM(raster.context, 1.5f, 1.5f);
    ZVGraphicsContext scaled(raster.context);
    scaled.SetAntialiased(false);
    EXPECT_TRUE(raster.context->state->antialias);
    scaled.SetForeground(Rgb(0, 0, 0));
    scaled.SetClip({1, 1, 3, 3}); // device 1.5 .. 6 becomes 1 .. 6
    scaled.FillRect({0, 0, 8, 8}, false);
    EXPECT_EQ(raster.Pixel(1, 1), 0xFF000000u);
    EXPECT_EQ(raster.Pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(raster.Pixel(6, 6), kWhite);
    EXPECT_EQ(raster.Pixel(0, 0), kWhite);
    ZVRectangle scaled_clip = scaled.GetClip();
    EXPECT_EQ(scaled_clip.x, 0);
    EXPECT_EQ(scaled_clip.x + scaled_clip.width, 4);
    // A clip beyond what 16 bits can say is held at the edge rather than wrapped round.
    ZVGraphicsContext far(100, 1, true);
    far.SetOrigin(30000, 0);
    far.SetOrigin(30000, 0);
    ZVRectangle far_clip = far.GetClip();
    EXPECT_EQ(far_clip.x, 32767);
    EXPECT_EQ(far_clip.width, 0);
}

namespace
{
// A 6 × 6 image of four 3 × 3 quadrants, or a 6 × 6 frame for nine-part stretching: red corners
// (2 × 2), green edges, blue centre.
ZVGfxImage *MakeImage(bool frame)
{
    uint32_t pixels[36];
    for (uint32_t y = 0; y < 6; y++)
        for (uint32_t x = 0; x < 6; x++)
        {
            if (!frame)
                pixels[y * 6 + x] = x < 3 ? (y < 3 ? 0xFFFF0000u : 0xFF00FF00u) : (y < 3 ? 0xFF0000FFu : 0xFF000000u);
            else
            {
                bool edge_x = x < 2 || x >= 4, edge_y = y < 2 || y >= 4;
                pixels[y * 6 + x] = edge_x && edge_y ? 0xFFFF0000u : edge_x || edge_y ? 0xFF00FF00u : 0xFF0000FFu;
            }
        }
    ZVGfxImage *image = nullptr;
    EXPECT_TRUE(ZVGfxImageCreateWithRaster({kZVGfxRasterFormatPremultipliedARGB, 6, 6, 24, pixels}, image));
    return image;
}

ZVImageDescriptor Plain(ZVGfxImage *image)
{
    ZVImageDescriptor descriptor = {};
    descriptor.transform = ZVGfxTransformMakeIdentity();
    descriptor.image = image;
    return descriptor;
}
} // namespace

TEST_F(GfxTest, ImagesWithDescriptors)
{
    ZVGfxImage *image = MakeImage(false);
    // Image point (3, 0) at (10, 2), showing 3 × 3 there: the blue quadrant only.
    Screen part(20, 10);
    part.context.DrawImage(Plain(image), 3, 0, 3, 3, 10, 2);
    EXPECT_EQ(part.Pixel(10, 2), 0xFF0000FFu);
    EXPECT_EQ(part.Pixel(12, 4), 0xFF0000FFu);
    EXPECT_EQ(part.Count(0xFF0000FFu), 9u);
    EXPECT_EQ(part.Count(kWhite), 200u - 9u);
    // A density of 2 draws the 6 × 6 pixels into 3 × 3.
    Screen dense(8, 8);
    ZVImageDescriptor half = Plain(image);
    half.x_scale = half.y_scale = 2;
    dense.context.DrawImage(half, 0, 0, 3, 3, 1, 1);
    EXPECT_EQ(dense.Count(kWhite), 64u - 9u);
    EXPECT_EQ(dense.Pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(dense.Pixel(3, 3), 0xFF000000u);
    // A transform applies about the destination origin: doubled, the image covers 12 × 12 from it.
    Screen doubled(16, 16);
    ZVImageDescriptor big = Plain(image);
    big.flags = kZVImageDescriptorHasTransform;
    big.transform = ZVGfxTransformMakeScale(2, 2);
    doubled.context.DrawImage(big, 0, 0, 6, 6, 2, 2);
    EXPECT_EQ(doubled.Pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(doubled.Pixel(7, 7), 0xFFFF0000u);
    EXPECT_EQ(doubled.Pixel(8, 8), 0xFF000000u);
    EXPECT_EQ(doubled.Pixel(13, 13), 0xFF000000u);
    EXPECT_EQ(doubled.Pixel(14, 14), kWhite);
    ZVGfxImageRelease(image);

    // Nine parts: the corners keep their 2 × 2, the edges stretch along one axis, the centre both.
    ZVGfxImage *frame = MakeImage(true);
    Screen nine(24, 16);
    ZVImageDescriptor stretched = Plain(frame);
    stretched.flags = kZVImageDescriptorHasTransform | kZVImageDescriptorHasCenter;
    stretched.transform = ZVGfxTransformMakeScale(20.0f / 6, 12.0f / 6);
    stretched.center = {2, 2, 2, 2};
    nine.context.DrawImage(stretched, 0, 0, 20, 12, 2, 2);
    EXPECT_EQ(nine.Ink(0, 0, 24, 1), std::string(24, '.') + "\n");
    EXPECT_EQ(nine.Pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(nine.Pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(nine.Pixel(4, 2), 0xFF00FF00u);
    EXPECT_EQ(nine.Pixel(19, 3), 0xFF00FF00u);
    EXPECT_EQ(nine.Pixel(20, 2), 0xFFFF0000u);
    EXPECT_EQ(nine.Pixel(21, 13), 0xFFFF0000u);
    EXPECT_EQ(nine.Pixel(4, 4), 0xFF0000FFu);
    EXPECT_EQ(nine.Pixel(19, 11), 0xFF0000FFu);
    EXPECT_EQ(nine.Pixel(22, 8), kWhite);
    EXPECT_EQ(nine.Count(0xFFFF0000u), 16u);
    ZVGfxImageRelease(frame);
}

namespace
{
struct ThemeCall
{
    int calls = 0;
    ZVGfxContext *context = nullptr;
    uint32_t kind = 0;
    int32_t part = 0;
} s_theme;
} // namespace

// A painter that notes the part it was asked for.
class NotingPainter final : public ZVThemePainter
{
public:
    bool DrawPart(ZVGfxContext *context, uint32_t kind, const ZVThemePartInfo &info) override
    {
        s_theme = ThemeCall{s_theme.calls + 1, context, kind, info.part};
        return true;
    }
    uint32_t PartSize() override { return sizeof(ZVThemePartInfo); }
};

TEST_F(GfxTest, ThemePartsGoToTheWiredPainter)
{
    Screen s(4, 4);
    ZVThemePartInfo part = {nullptr, 7, 2, {0, 0, 4, 4}, {0, 0, 4, 4}, 0, {0, 0, 0, 0}};
    // No theme of the window system has loaded here: the engine's painter paints nothing.
    EXPECT_FALSE(s.context.DrawTheme(3, part));
    {
        NotingPainter painter;
        ZVWiredScope<ZVThemePainter> wired(ZVTheThemePainter, &painter);
        EXPECT_TRUE(s.context.DrawTheme(3, part));
        EXPECT_EQ(s_theme.calls, 1);
        EXPECT_EQ(s_theme.context, s.raster.context);
        EXPECT_EQ(s_theme.kind, 3u);
        EXPECT_EQ(s_theme.part, 7);
        EXPECT_EQ(ZVTheThemePainter.Get().PartSize(), sizeof(ZVThemePartInfo));
    }
    EXPECT_FALSE(s.context.DrawTheme(3, part));
    EXPECT_EQ(ZVTheThemePainter.Get().PartSize(), 0u);
}

TEST_F(GfxTest, EffectLayersAndTheirBlendCodes)
{
    // A sharp drop shadow 4 pixels to the right (angle 0) under a red square.
    Screen s(20, 12);
    ZVObjectBitmapEffects effects = {};
    effects.flags = kZVBitmapEffectFlagDropShadow;
    effects.effects[kZVBitmapEffectKindDropShadow] = {0xFF0000FF, 0, 4, 0};
    ASSERT_TRUE(s.context.BeginLayerWithEffects(effects, {2, 2, 8, 8}));
    s.context.SetForeground(Rgb(255, 0, 0));
    s.context.FillRect({2, 2, 8, 8}, false);
    s.context.EndLayer();
    EXPECT_EQ(s.Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(s.Pixel(12, 5), 0xFF0000FFu);
    EXPECT_EQ(s.Pixel(13, 5), 0xFF0000FFu);
    EXPECT_EQ(s.Pixel(14, 5), kWhite);
    EXPECT_EQ(s.Pixel(12, 1), kWhite);

    // A green colour overlay on red: normal paints green; the hue code keeps red's saturation and
    // luminosity (0.3 × 255) with green's hue, which is a dark green, not the overlay's colour.
    struct Case
    {
        uint32_t code;
        uint32_t red_max, green_min, green_max;
    };
    static const Case kCases[] = {{0, 0, 255, 255}, {12, 10, 115, 145}};
    for (const Case &c : kCases)
    {
        Screen o(8, 8);
        ZVObjectBitmapEffects overlay = {};
        overlay.flags = kZVBitmapEffectFlagColorOverlay;
        overlay.effects[kZVBitmapEffectKindColorOverlay] = {0xFF00FF00, c.code, 0, 0};
        ASSERT_TRUE(o.context.BeginLayerWithEffects(overlay, {0, 0, 8, 8}));
        o.context.SetForeground(Rgb(255, 0, 0));
        o.context.FillRect({0, 0, 8, 8}, false);
        o.context.EndLayer();
        uint32_t pixel = o.Pixel(4, 4);
        EXPECT_LE(Channel(pixel, 16), c.red_max) << c.code << " " << PixelText(pixel);
        EXPECT_GE(Channel(pixel, 8), c.green_min) << c.code << " " << PixelText(pixel);
        EXPECT_LE(Channel(pixel, 8), c.green_max) << c.code << " " << PixelText(pixel);
    }
    // A plain group at half opacity composites once: overlapping fills do not add up.
    Screen g(8, 4);
    g.context.SetOpacity(128);
    g.context.BeginLayer(false);
    g.context.SetOpacity(255);
    g.context.FillRect({0, 0, 6, 4}, false);
    g.context.FillRect({2, 0, 6, 4}, false);
    g.context.EndLayer();
    EXPECT_EQ(g.Pixel(1, 1), g.Pixel(4, 1));
    EXPECT_NEAR(Channel(g.Pixel(4, 1), 0), 127, 1);
}

namespace
{
class TextContextTest : public GfxTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        GfxTest::SetUp();
        ASSERT_TRUE(ZVFontListCreate(list));
        ZVFontCacheSetFontList(list);
    }
    void TearDown() override
    {
        ZVFontCacheSetFontList(nullptr);
        ZVFontListDestroy(list);
        GfxTest::TearDown();
        ZVFoundationFinalize();
    }
    ZVFontList *list = nullptr;
};
} // namespace

TEST_F(TextContextTest, OpaqueTextFillsItsBoxWithTheBackground)
{
    ZVFont *font = nullptr;
    ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("DejaVu Sans"), 0, 16, font));
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("Hello", text));
    Screen s(80, 30);
    s.context.SetBackground(Rgb(255, 255, 0));
    s.context.DrawText(4, 20, text, font, true, false, false);
    int32_t width = ZVFontMeasureText(font, text, ZVGfxTransformMakeIdentity());
    int32_t ascent = ZVFontGetAscent(font), descent = ZVFontGetDescent(font);
    ASSERT_GT(width, 20);
    // The box is yellow where no glyph covers it, the glyphs black, and nothing outside it.
    EXPECT_EQ(s.Pixel(4, 20 - ascent), 0xFFFFFF00u);
    EXPECT_EQ(s.Pixel(4 + width - 1, 20 + descent - 1), 0xFFFFFF00u);
    EXPECT_EQ(s.Pixel(3, 20), kWhite);
    EXPECT_EQ(s.Pixel(4 + width, 20), kWhite);
    EXPECT_EQ(s.Pixel(4, 20 - ascent - 1), kWhite);
    EXPECT_GT(s.Count(0xFF000000u), 20u);
    // A range draws only its part: "llo" starts where "He" ends.
    Screen r(80, 30);
    r.context.DrawTextRange(4, 20, text, 2, 3, font, true, true, false);
    int32_t range_width = ZVFontMeasureTextRange(font, text, 2, 3, ZVGfxTransformMakeIdentity());
    EXPECT_LT(range_width, width);
    EXPECT_EQ(r.Pixel(4, 20 - ascent), 0xFF000000u); // the background starts as the display's black
    EXPECT_EQ(r.Pixel(4 + range_width, 20 - ascent), kWhite);
    ZVValueRelease(text);
    ZVFontRelease(font);
}

// One scene of every shape kind against the capture kept in the repository (made by this code
// and looked at): each channel within 48, at most 1% of the pixels off.
TEST_F(GfxTest, SceneMatchesTheReference)
{
    Screen s(96, 64);
    s.context.SetForeground(Rgb(30, 90, 200));
    s.context.FillRoundRect({4, 4, 40, 24}, 12, false);
    s.context.SetForeground(Rgb(200, 40, 40));
    s.context.SetLineStyle(3, kZVLineStyleSolid, kZVLineCapRound, kZVLineJoinRound);
    s.context.StrokeRoundRect({4, 4, 40, 24}, 12, true);
    s.context.SetAntialiased(true);
    s.context.SetForeground(Rgb(40, 160, 60));
    s.context.FillSector({52, 4, 36, 36}, 30, 270, false);
    s.context.SetForeground(Rgb(0, 0, 0));
    s.context.SetLineStyle(2, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
    s.context.StrokeArc({52, 4, 36, 36}, 300, 90, false);
    static const uint8_t kDashes[] = {6, 3, 1, 3};
    s.context.SetDashes(0, kDashes, 4);
    s.context.SetLineStyle(1, kZVLineStyleDashed, kZVLineCapButt, kZVLineJoinMiter);
    s.context.DrawLine(4, 34, 90, 34);
    s.context.SetLineStyle(1, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
    ZVPoint star[5] = {{20, 40}, {28, 60}, {8, 47}, {32, 47}, {12, 60}};
    s.context.SetForeground(Rgb(230, 170, 0));
    s.context.FillPolygon(star, 5);
    s.context.SetForeground(Rgb(90, 0, 120));
    s.context.DrawLines(star, 5, true);
    ZVGradientStop ramp[3] = {{0, 0xFFFF0000, 0, 0}, {32767, 0xFFFFFF00, 0, 0}, {65535, 0xFF0000FF, 0, 0}};
    ZVGradientFill gradient = {};
    gradient.flags = kZVGradientFillKindLinear;
    gradient.repeat = 1;
    gradient.stop_count = 3;
    gradient.origin_x = 40;
    gradient.origin_y = 40;
    gradient.primary_x = 92;
    gradient.primary_y = 60;
    gradient.secondary_x = 40;
    gradient.secondary_y = 92;
    gradient.ramp = ramp;
    s.context.SetGradient(&gradient);
    s.context.FillRect({40, 40, 52, 20}, false);
    EXPECT_LE(PixelsOffReference(s.raster, "screen_context_scene.png"), 96 * 64 / 100);
    // Judged from the same coordinates: the round rectangle blue in its red frame with cut
    // corners; the sector and the arc as PIL draws them (angles counter-clockwise from three
    // o'clock, PIL's clockwise); the dashes 6 on, 3 off, 1 on, 3 off from x 4; the star; the
    // gradient red, yellow half-way along (40,40)-(92,60), blue at its end.
    const char *check = R"PY(
white = (255, 255, 255)
want(near(at(a, 24, 16), (30, 90, 200)) and near(at(a, 24, 5), (200, 40, 40)) and near(at(a, 4, 4), white),
     'the round rectangle blue, framed red, its corner cut')
want(near(at(a, 5, 16), (200, 40, 40)) and near(at(a, 42, 16), (200, 40, 40)), 'the frame on both sides')
pie, d = canvas(a, white)
d.pieslice((52, 4, 87, 39), 60, 330, fill=(40, 160, 60))
d.arc((52, 4, 87, 39), -30, 60, fill=(0, 0, 0), width=2)
want(same_ink(a, pie, (52, 4, 37, 28), white) > 0.92, 'the sector and the arc: %.2f' % same_ink(a, pie, (52, 4, 37, 28), white))
dashes = runs([min(at(a, x, 34)) < 128 for x in range(0, 50)])
want([r[0] for r in dashes] == [4, 13, 17, 26, 30, 39, 43] and all((r[1] >= 5) == (i % 2 == 0) for i, r in enumerate(dashes)),
     'dashes 6, 3, 1, 3 from x 4: %s' % dashes)
star, d = canvas(a, white)
d.polygon([(20, 40), (28, 60), (8, 47), (32, 47), (12, 60)], fill=(230, 170, 0), outline=(90, 0, 120))
want(same_ink(a, star, (6, 38, 28, 24), white) > 0.88, 'the star')
want(near(at(a, 20, 50), (230, 170, 0)), 'the star filled in its middle')
for tx, ty in ((20, 42), (27, 58), (10, 47), (30, 47), (13, 58)):
    want(ink(a, (tx - 1, ty - 1, 3, 3), white) >= 3, 'a point of the star at %d,%d' % (tx, ty))
arc = [(70 + 17 * np.cos(np.radians(t)), 22 - 17 * np.sin(np.radians(t))) for t in range(-55, 30, 5)]
want(sum(1 for x, y in arc if dark(a, (int(x) - 1, int(y) - 1, 3, 3), 80) > 0) >= len(arc) - 1, 'the black arc on the right')
want(near(at(a, 41, 50), (255, 0, 0)) and near(at(a, 66, 50), (255, 255, 0)) and near(at(a, 90, 50), (0, 0, 255), 50),
     'the gradient red, yellow, blue along its line')
)PY";
    const std::vector<std::string> faults = {
        "draw.pieslice((52, 4, 87, 39), -60, 30, fill=(40, 160, 60))",                           // the sector whole
        "fill((4, 32, 50, 4), 'white')\ndraw.line((4, 34, 50, 34), fill=(0, 0, 0))",            // solid, not dashed
        "im.paste(im.crop((40, 40, 92, 60)).transpose(Image.FLIP_LEFT_RIGHT), (40, 40))",        // the gradient reversed
        "fill((14, 38, 12, 8), 'white')",                                                         // the star's top point cut
        "fill((4, 4, 3, 3), (200, 40, 40))",                                                      // a square corner
        "draw.arc((52, 4, 87, 39), -30, 60, fill=(255, 255, 255), width=3)",                     // the arc left out
    };
    std::vector<uint32_t> pixels = s.raster.Pixels();
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePicturePixels(pixels, 96, 64, check, faults), faults.size());
}

// Effects over a nine-part frame and text: a blurred drop shadow, an outer glow and an inner
// glow, against their capture.
TEST_F(TextContextTest, EffectsSceneMatchesTheReference)
{
    Screen s(96, 64);
    ZVObjectBitmapEffects effects = {};
    effects.flags = kZVBitmapEffectFlagDropShadow | kZVBitmapEffectFlagInnerGlow;
    effects.effects[kZVBitmapEffectKindDropShadow] = {0xA0000000, 3u << 4 | 6u << 7 | 45u << 23, 5, 1};
    effects.effects[kZVBitmapEffectKindInnerGlow] = {0xC0FFFF80, 3u << 4 | 5u << 7, 0, 0};
    ZVGfxImage *frame = MakeImage(true);
    ZVImageDescriptor stretched = Plain(frame);
    stretched.flags = kZVImageDescriptorHasTransform | kZVImageDescriptorHasCenter;
    stretched.transform = ZVGfxTransformMakeScale(36.0f / 6, 28.0f / 6);
    stretched.center = {2, 2, 2, 2};
    ASSERT_TRUE(s.context.BeginLayerWithEffects(effects, {6, 6, 36, 28}));
    s.context.DrawImage(stretched, 0, 0, 36, 28, 6, 6);
    s.context.EndLayer();
    ZVGfxImageRelease(frame);
    ZVObjectBitmapEffects glow = {};
    glow.flags = kZVBitmapEffectFlagOuterGlow;
    glow.effects[kZVBitmapEffectKindOuterGlow] = {0xFF20A0FF, 3u << 4 | 8u << 7 | 64u << 15, 0, 0};
    ASSERT_TRUE(s.context.BeginLayerWithEffects(glow, {56, 10, 28, 20}));
    s.context.SetForeground(Rgb(250, 250, 250));
    s.context.SetAntialiased(true);
    s.context.FillRoundRect({56, 10, 28, 20}, 10, false);
    s.context.EndLayer();
    ZVFont *font = nullptr;
    ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("DejaVu Sans"), 0, 14, font));
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("Zovalin", text));
    s.context.SetBackground(Rgb(255, 220, 120));
    s.context.SetForeground(Rgb(20, 20, 120));
    s.context.DrawText(8, 56, text, font, true, true, false);
    ZVValueRelease(text);
    ZVFontRelease(font);
    EXPECT_LE(PixelsOffReference(s.raster, "screen_context_effects.png"), 96 * 64 / 100);
    // Judged from the same coordinates: the nine-part frame blue in the middle and green along
    // its sides over (6, 6, 36, 28), its shadow grey below and right and none above or left; the
    // light blue glow round the round rectangle (56, 10, 28, 20), which stays white; the text
    // on its background box as PIL sets it in the same face, 14 pixels, at (8, 56).
    const char *check = R"PY(
white, paper = (255, 255, 255), (255, 220, 120)
want(near(at(a, 24, 20), (0, 0, 255)) and near(at(a, 24, 7), (0, 255, 0), 80) and near(at(a, 7, 20), (0, 255, 0), 80),
     'the frame blue, green along its sides')
want(max(at(a, 44, 38)) < 230 and max(at(a, 40, 36)) < 230, 'the shadow below and right')
want(like(a, (0, 0, 48, 5), white, 3) == 1.0 and like(a, (0, 0, 5, 40), white, 3) == 1.0, 'no shadow above or left')
bluish = lambda x, y: at(a, x, y)[2] - at(a, x, y)[0] > 25
want(all(bluish(x, y) for x, y in ((70, 8), (54, 20), (86, 20), (70, 32))), 'the glow round the round rectangle')
want(near(at(a, 70, 20), (250, 250, 250), 6), 'the round rectangle itself white')
text = a.copy()
text[(np.abs(text - np.array(paper)).max(axis=2) <= 30)] = 255
pil = array(set_text((96, 64), 'Zovalin', face_file('DejaVu Sans'), 14, 8, 56))
got, wanted = ink_box(text[40:, :]), ink_box(pil[40:, :])
want(got is not None and all(abs(g - w) <= 2 for g, w in zip(got, wanted)), 'the text box %s, set by PIL %s' % (got, wanted))
want(same_shape(text[40:, :], pil[40:, :]) > 0.85, 'the text shaped as PIL sets it: %.2f' % same_shape(text[40:, :], pil[40:, :]))
want(like(a, (8, 44, 4, 14), paper, 30) > 0.5, 'the text on its background colour')
)PY";
    const std::vector<std::string> faults = {
        "fill((0, 0, 4, 36), (208, 208, 208))",                      // a shadow on the left
        "fill((0, 30, 96, 10), 'white')\nfill((40, 30, 8, 10), 'white')", // the shadow below gone
        "fill((50, 4, 40, 6), 'white')",                             // no glow above
        "move((8, 44, 60, 15), 0, 3, 'white')",                      // the text lower
        "fill((10, 10, 28, 20), (0, 255, 0))",                       // the middle of the frame green
    };
    std::vector<uint32_t> pixels = s.raster.Pixels();
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePicturePixels(pixels, 96, 64, check, faults), faults.size());
}
