// Layers of the drawing context: begins that need no surface, opacity and blend modes applied at
// the end, and the bitmap effects drawn around and over a layer's pixels; a blurred drop shadow
// is judged against numpy's version of the mask blur.
#include "gfx_support.h"
#include "mask_reference.h"

namespace
{
ZVGfxBitmapEffects DropShadow(float size, float dx, float dy, bool knockout, uint32_t color = 0xFF000000)
{
    ZVGfxBitmapEffects effects = {};
    effects.flags = kZVGfxBitmapEffectDropShadow;
    effects.drop_shadow = {color, kZVGfxBlendModeSourceOver, size, 0, dx, dy, uint8_t(knockout ? 1 : 0)};
    return effects;
}

uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }
} // namespace

TEST_F(GfxTest, LayerThatNeedsNoSurfaceOnlyCounts)
{
    TestContext context(8, 8);
    ZVGfxLayer *base = context.context->layer;
    ZVGfxContextBeginLayer(context, false);
    EXPECT_EQ(context.context->layer, base);
    EXPECT_EQ(base->nesting, 1u);
    FillRect(context, 0, 0, 4, 4);
    ZVGfxContextEndLayer(context);
    EXPECT_EQ(base->nesting, 0u);
    EXPECT_EQ(context.Pixel(1, 1), 0xFF000000u);
    // Ending with only the base layer open does nothing.
    ZVGfxContextEndLayer(context);
    EXPECT_TRUE(ZVGfxContextIsValid(context));
    EXPECT_EQ(context.context->layer, base);
}

TEST_F(GfxTest, LayerAtHalfOpacityCompositesAtItsEnd)
{
    TestContext context(8, 8);
    ZVGfxContextSetOpacity(context, 0.5f);
    ZVGfxContextBeginLayer(context, false);
    ASSERT_NE(context.context->layer->enclosing, nullptr);
    EXPECT_EQ(context.context->state->opacity, 1);
    ZVGfxContextSetFillRGBAColor(context, 1, 0, 0, 1);
    FillRect(context, 0, 0, 4, 4);
    FillRect(context, 2, 2, 4, 4); // overlapping inside the layer: no double darkening
    ZVGfxContextSave(context); // left open: the end discards it
    ZVGfxContextEndLayer(context);
    EXPECT_EQ(context.context->layer->enclosing, nullptr);
    EXPECT_EQ(context.context->state->opacity, 0.5f);
    EXPECT_NEAR(Alpha(context.Pixel(3, 3)), 127, 1);
    EXPECT_EQ(context.Pixel(3, 3), context.Pixel(1, 1));
    EXPECT_EQ(context.Pixel(7, 7), 0u);
}

TEST_F(GfxTest, LayerTakesTheClipAndBlendModeOfItsBegin)
{
    TestContext context(8, 8);
    context.Fill(0xFF808080);
    ZVGfxContextClipToRect(context, {0, 0, 4, 8});
    ZVGfxContextSetBlendMode(context, kZVGfxBlendModeMultiply);
    ZVGfxContextBeginLayer(context, false);
    ZVGfxContextResetCTM(context);
    ZVGfxContextSetFillRGBAColor(context, 1, 0, 0, 1);
    FillRect(context, 0, 0, 8, 8);
    ZVGfxContextEndLayer(context);
    EXPECT_EQ(context.Pixel(1, 1), 0xFF800000u);
    EXPECT_EQ(context.Pixel(6, 1), 0xFF808080u);
}

TEST_F(GfxTest, SharpDropShadowIsTheObjectsAlphaMoved)
{
    TestContext context(24, 24);
    ZVGfxBitmapEffects effects = DropShadow(0, 5, 5, false, 0xFF0000FF);
    ZVGfxContextBeginLayerWithEffects(context, {2, 2, 10, 10}, effects);
    ASSERT_NE(context.context->layer->enclosing, nullptr);
    ZVGfxContextSetFillRGBAColor(context, 1, 0, 0, 1);
    FillRect(context, 2, 2, 10, 10);
    ZVGfxContextEndLayer(context);
    EXPECT_EQ(context.Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(context.Pixel(14, 14), 0xFF0000FFu);
    EXPECT_EQ(context.Pixel(16, 16), 0xFF0000FFu);
    EXPECT_EQ(context.Pixel(17, 17), 0u);
    EXPECT_EQ(context.Pixel(13, 5), 0u);
}

// Knocking out multiplies the shadow by what the object leaves uncovered (256 − its alpha).
TEST_F(GfxTest, KnockedOutShadowShowsLessThroughHalfTransparentObject)
{
    uint32_t overlap[2];
    for (bool knockout : {false, true})
    {
        TestContext context(24, 24);
        ZVGfxContextBeginLayerWithEffects(context, {2, 2, 10, 10}, DropShadow(0, 3, 3, knockout));
        ZVGfxContextSetFillRGBAColor(context, 1, 1, 1, 0.5f);
        FillRect(context, 2, 2, 10, 10);
        ZVGfxContextEndLayer(context);
        // The shadow of a half-transparent object is half transparent.
        EXPECT_EQ(context.Pixel(13, 13), 0x7F000000u) << knockout;
        overlap[knockout] = Alpha(context.Pixel(8, 8));
        EXPECT_EQ(context.Pixel(4, 4), 0x7F7F7F7Fu) << knockout;
    }
    // White at 127 over a shadow of 127, or of 127 × 129 / 256.
    EXPECT_EQ(overlap[0], 127 + (127 * 128 + 127) / 255);
    EXPECT_EQ(overlap[1], 127 + (63 * 128 + 127) / 255);
}

TEST_F(GfxTest, InnerGlowFromEdgesOrFromCentre)
{
    uint32_t edge[2], centre[2];
    for (int source = 0; source < 2; source++)
    {
        TestContext context(32, 32);
        ZVGfxBitmapEffects effects = {};
        effects.flags = kZVGfxBitmapEffectInnerGlow;
        effects.inner_glow = {0xFFFFFF00, kZVGfxBlendModeSourceOver, 6, 0, uint8_t(source)};
        ZVGfxContextBeginLayerWithEffects(context, {4, 4, 24, 24}, effects);
        ZVGfxContextSetFillRGBAColor(context, 0, 0, 1, 1);
        FillRect(context, 4, 4, 24, 24);
        ZVGfxContextEndLayer(context);
        edge[source] = (context.Pixel(4, 16) >> 16) & 0xFF;   // red of the glow at the left edge
        centre[source] = (context.Pixel(16, 16) >> 16) & 0xFF; // and at the centre
        EXPECT_EQ(Alpha(context.Pixel(16, 16)), 255u);
    }
    EXPECT_GT(centre[0], edge[0]);
    EXPECT_GT(edge[1], centre[1]);
    EXPECT_GT(edge[1], 100u);
    EXPECT_LT(centre[1], 10u);
}

TEST_F(GfxTest, OpaqueColourOverlayCoversExactlyTheObject)
{
    std::vector<uint32_t> drawn[2];
    for (int overlay = 0; overlay < 2; overlay++)
    {
        TestContext context(16, 16);
        ZVGfxBitmapEffects effects = {};
        effects.flags = overlay ? kZVGfxBitmapEffectColorOverlay : 0;
        effects.color_overlay = {0xFF00FF00, kZVGfxBlendModeSourceOver};
        ZVGfxContextBeginLayerWithEffects(context, {0, 0, 16, 16}, effects);
        ZVGfxContextSetShouldAntialias(context, true);
        ZVGfxContextSetFillRGBAColor(context, 1, 0, 0, 1);
        ZVGfxContextAddEllipse(context, 8, 8, 10, 10);
        ZVGfxContextFill(context);
        ZVGfxContextEndLayer(context);
        drawn[overlay] = context.Pixels();
    }
    // Where the object is wholly opaque the overlay's colour replaces it; where it is absent
    // nothing is drawn.
    for (size_t i = 0; i < drawn[0].size(); i++)
    {
        if (Alpha(drawn[0][i]) == 255)
            EXPECT_EQ(drawn[1][i], 0xFF00FF00u) << i;
        if (Alpha(drawn[0][i]) == 0)
            EXPECT_EQ(drawn[1][i], 0u) << i;
    }
    EXPECT_EQ(drawn[1][8 * 16 + 8], 0xFF00FF00u);
}

TEST_F(GfxTest, EffectsLayerOutsideTheClipMakesNoSurface)
{
    TestContext context(16, 16);
    ZVGfxContextClipToRect(context, {0, 0, 4, 4});
    ZVGfxContextBeginLayerWithEffects(context, {8, 8, 4, 4}, DropShadow(2, 1, 1, false));
    EXPECT_EQ(context.context->layer->enclosing, nullptr);
    EXPECT_EQ(context.context->layer->nesting, 1u);
    ZVGfxContextEndLayer(context);
    EXPECT_EQ(context.context->layer->nesting, 0u);
}

// A blurred shadow of a square, the square drawn over it: numpy blurs the square's alpha.
TEST_F(GfxTest, BlurredDropShadowMatchesNumpy)
{
    TestContext context(40, 40);
    ZVGfxContextBeginLayerWithEffects(context, {10, 10, 12, 12}, DropShadow(4.5f, 3, 2, false, 0xC0000000));
    ZVGfxContextSetFillRGBAColor(context, 1, 1, 1, 1);
    FillRect(context, 10, 10, 12, 12);
    ZVGfxContextEndLayer(context);
    std::string program = MaskBlurReference() +
                          "src = np.full((12, 12), 255)\n"
                          "m, gx, gy = blur(src, 4.5, 4.5, 0, 0)\n"
                          "shadow = np.zeros((40, 40), dtype=np.int64)\n"
                          "shadow[10 - gy + 2:22 + gy + 2, 10 - gx + 3:22 + gx + 3] = (m * 193) >> 8\n"
                          "inside = (ys >= 10) & (ys < 22) & (xs >= 10) & (xs < 22)\n"
                          "expected = np.where(inside, 0xFFFFFFFF, shadow << 24)\n";
    std::vector<std::string> lines = JudgePixels(
        context, program +
                     "def planes(p): return [((p >> s) & 255).astype(np.int64) for s in (24, 16, 8, 0)]\n"
                     "diff = np.zeros(pixels.shape, dtype=bool)\n"
                     "for got, want in zip(planes(pixels), planes(expected.astype(np.uint32))):\n"
                     "    diff |= np.abs(got - want) > 1\n"
                     "print(int(diff.sum()), int((shadow > 0).sum()))\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 2), "0 ");
    EXPECT_NE(lines[0], "0 0");
}

// Flipped and rotated transforms blur by the same absolute sizes as the plain one.
TEST_F(GfxTest, FlippedAndRotatedLayersUseAbsoluteEffectSizes)
{
    auto draw = [](const ZVGfxAffineTransform &transform) {
        TestContext *context = new TestContext(40, 40);
        ZVGfxContextConcatCTM(*context, transform);
        ZVGfxBitmapEffects effects = {};
        effects.flags = kZVGfxBitmapEffectOuterGlow;
        effects.outer_glow = {0xFF000000, kZVGfxBlendModeSourceOver, 5, 0};
        ZVGfxContextBeginLayerWithEffects(*context, {-6, -6, 12, 12}, effects);
        ZVGfxContextSetFillRGBAColor(*context, 1, 1, 1, 1);
        FillRect(*context, -6, -6, 12, 12);
        ZVGfxContextEndLayer(*context);
        return context;
    };
    TestContext *plain = draw({1, 0, 0, 1, 20, 20});
    TestContext *flipped = draw({-1, 0, 0, -1, 20, 20});
    TestContext *rotated = draw({0, 1, -1, 0, 20, 20});
    EXPECT_GT(Alpha(plain->Pixel(11, 20)), 0u);
    EXPECT_EQ(plain->Pixels(), flipped->Pixels());
    EXPECT_EQ(plain->Pixels(), rotated->Pixels());
    delete plain;
    delete flipped;
    delete rotated;
}

// A sharp inner shadow offset by (3, 3) darkens the strips along the top and left edges inside
// the object, where the moved alpha leaves it uncovered; nothing is drawn outside it.
TEST_F(GfxTest, SharpInnerShadowDarkensTheEdgesItIsMovedAwayFrom)
{
    TestContext context(20, 20);
    ZVGfxBitmapEffects effects = {};
    effects.flags = kZVGfxBitmapEffectInnerShadow;
    effects.inner_shadow = {0xFF000000, kZVGfxBlendModeSourceOver, 0, 0, 3, 3};
    ZVGfxContextBeginLayerWithEffects(context, {4, 4, 12, 12}, effects);
    ZVGfxContextSetFillRGBAColor(context, 1, 1, 1, 1);
    FillRect(context, 4, 4, 12, 12);
    ZVGfxContextEndLayer(context);
    for (uint32_t y = 0; y < 20; y++)
        for (uint32_t x = 0; x < 20; x++)
        {
            bool inside = x >= 4 && x < 16 && y >= 4 && y < 16;
            bool strip = inside && (x < 7 || y < 7);
            uint32_t expected = !inside ? 0 : strip ? 0xFF000000u : 0xFFFFFFFFu;
            EXPECT_EQ(context.Pixel(x, y), expected) << x << "," << y;
        }
}
