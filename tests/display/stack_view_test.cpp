// The stack view's fit of a stack to its window: the scale factor, each fullscreen mode on a
// screen larger than the stack (a 400 x 300 stack on 1600 x 900), points through the view and
// back, and a stack without width or height, which leaves the transform finite and invertible.
#include <gtest/gtest.h>

#include <cmath>

#include "stacks/stack_view.h"

namespace
{
ZVStackViewResult Compute(ZVRectangle requested, float factor, bool fullscreen, int32_t mode)
{
    ZVStackViewInput input = {requested, factor, fullscreen, mode, false, 65535, 65535, {0, 0, 1600, 900}};
    ZVStackViewResult result;
    ZVStackViewCompute(input, result);
    return result;
}

struct FitCase
{
    const char *what;
    int32_t mode;
    float scale_x, scale_y; // the transform's a and d
    float tx, ty;
    ZVRectangle visible;
};

const FitCase kFits[] = {
    {"exactfit", kZVFullscreenModeExactFit, 4, 3, 0, 0, {0, 0, 400, 300}},
    // 200-pixel bands left and right; the visible part ends at the stack.
    {"letterbox", kZVFullscreenModeLetterbox, 3, 3, 200, 0, {0, 0, 400, 300}},
    // The same fit, the card drawn across the bands.
    {"showAll", kZVFullscreenModeShowAll, 3, 3, 200, 0, {-67, 0, 534, 300}},
    // 150 pixels cut at the top and at the bottom.
    {"noborder", kZVFullscreenModeNoBorder, 4, 4, 0, -150, {0, 38, 400, 225}},
    {"noscale", kZVFullscreenModeNoScale, 1, 1, 600, 300, {0, 0, 400, 300}},
};

TEST(StackView, FullscreenModesFitTheStackToTheScreen)
{
    for (const FitCase &c : kFits)
    {
        SCOPED_TRACE(c.what);
        ZVStackViewResult result = Compute({10, 20, 400, 300}, 1, true, c.mode);
        EXPECT_EQ(result.windowrect.width, 1600);
        EXPECT_EQ(result.windowrect.height, 900);
        EXPECT_FLOAT_EQ(result.transform.a, c.scale_x);
        EXPECT_FLOAT_EQ(result.transform.d, c.scale_y);
        EXPECT_FLOAT_EQ(result.transform.tx, c.tx);
        EXPECT_FLOAT_EQ(result.transform.ty, c.ty);
        EXPECT_EQ(result.visiblerect.x, c.visible.x);
        EXPECT_EQ(result.visiblerect.y, c.visible.y);
        EXPECT_EQ(result.visiblerect.width, c.visible.width);
        EXPECT_EQ(result.visiblerect.height, c.visible.height);
        EXPECT_EQ(result.stackrect.width, 400);
    }
    // Without a mode the stack becomes the screen, divided by its scale factor.
    ZVStackViewResult plain = Compute({10, 20, 400, 300}, 2, true, kZVFullscreenModeNone);
    EXPECT_EQ(plain.stackrect.width, 800);
    EXPECT_EQ(plain.stackrect.height, 450);
    EXPECT_FLOAT_EQ(plain.transform.a, 2);
}

TEST(StackView, TheScaleFactorScalesTheWindowAndItsPoints)
{
    ZVStackViewResult result = Compute({100, 50, 400, 300}, 2, false, kZVFullscreenModeNone);
    EXPECT_EQ(result.windowrect.x, 200);
    EXPECT_EQ(result.windowrect.width, 800);
    EXPECT_EQ(result.windowrect.height, 600);
    EXPECT_EQ(result.stackrect.x, 100);
    EXPECT_EQ(result.stackrect.width, 400);
    ZVPoint window = ZVStackViewMapPoint({15, -7}, result.transform);
    EXPECT_EQ(window.x, 30);
    EXPECT_EQ(window.y, -14);
    ZVPoint back = ZVStackViewMapPoint({31, -15}, ZVAffineTransformInvert(result.transform));
    EXPECT_EQ(back.x, 15);
    EXPECT_EQ(back.y, -7) << "truncated toward zero";
}

// A stack of no width or height under every fullscreen mode: no infinite ratio, no singular
// transform.
TEST(StackView, AStackWithoutWidthOrHeightStaysFinite)
{
    const ZVRectangle kEmpty[] = {{0, 0, 0, 300}, {0, 0, 400, 0}, {0, 0, 0, 0}};
    for (const ZVRectangle &rect : kEmpty)
        for (int32_t mode = kZVFullscreenModeNone; mode <= kZVFullscreenModeShowAll; mode++)
        {
            SCOPED_TRACE("mode " + std::to_string(mode) + " size " + std::to_string(rect.width) + "x" +
                         std::to_string(rect.height));
            ZVStackViewResult result = Compute(rect, 1, true, mode);
            const ZVAffineTransform &t = result.transform;
            for (float v : {t.a, t.b, t.c, t.d, t.tx, t.ty})
                EXPECT_TRUE(std::isfinite(v));
            EXPECT_NE(double(t.a) * t.d - double(t.b) * t.c, 0.0);
            ZVAffineTransform inverse = ZVAffineTransformInvert(t);
            for (float v : {inverse.a, inverse.d, inverse.tx, inverse.ty})
                EXPECT_TRUE(std::isfinite(v));
        }
}
} // namespace
