// The EPS control draws its placeholder only, into an offscreen raster through the screen
// drawing context: the border round its rectangle, its background when opaque, and the dashed
// diagonals while it is being moved; never anything of the PostScript it holds.
#include "graphics/gfx_support.h"

#include "controls/eps/eps.h"
#include "foundation/foundation.h"
#include "graphics/screen_context.h"

namespace
{
class EPSDrawTest : public GfxTest
{
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        ASSERT_TRUE(ZVFoundationInitialize());
    }
    void TearDown() override
    {
        ZVFoundationFinalize();
        GfxTest::TearDown();
    }
};

bool Dark(uint32_t pixel) { return ((pixel >> 16) & 0xFF) < 100 && ((pixel >> 8) & 0xFF) < 100 && (pixel & 0xFF) < 100; }
bool White(uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }

struct DrawCase
{
    const char *name;
    uint32_t flags, state;
    bool border, filled, diagonals;
};

TEST_F(EPSDrawTest, ThePlaceholderIsItsFrame)
{
    const ZVRectangle rect = {10, 10, 60, 40};
    const DrawCase cases[] = {
        {"border only", kZVObjectFlagShowBorder, 0, true, false, false},
        {"no border", 0, 0, false, false, false},
        {"opaque", kZVObjectFlagShowBorder | kZVObjectFlagOpaque, 0, true, true, false},
        {"being moved", kZVObjectFlagShowBorder, kZVControlStateMoving, true, false, true},
        {"being resized", 0, kZVControlStateSizeRight, false, false, true},
    };
    for (const DrawCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        TestContext raster(80, 60);
        raster.Fill(0xFFFFFFFFu);
        ZVGraphicsContext context(raster.context);
        ZVEPS eps;
        eps.rect = rect;
        eps.flags = (eps.flags & ~(kZVObjectFlagShowBorder | kZVObjectFlagOpaque | kZVObjectFlagThreeD)) | c.flags;
        eps.borderwidth = 1;
        eps.state = c.state;
        eps.draw(&context, {0, 0, 80, 60}, false, false);
        // The border's four sides, one pixel inside the rectangle's edge.
        int sides = Dark(raster.Pixel(10, 30)) + Dark(raster.Pixel(69, 30)) + Dark(raster.Pixel(40, 10)) +
                    Dark(raster.Pixel(40, 49));
        EXPECT_EQ(sides, c.border ? 4 : 0);
        // Outside the rectangle nothing changes.
        EXPECT_TRUE(White(raster.Pixel(5, 5)) && White(raster.Pixel(75, 55)) && White(raster.Pixel(40, 53)));
        // Off the diagonals, inside: the background only when opaque.
        EXPECT_EQ(!White(raster.Pixel(40, 16)), c.filled);
        // Along the diagonal from the top left (inside the border), dashes of 4 on and 4 off:
        // about half the points near it are dark, none when it is not drawn.
        int along = 0, points = 0;
        for (int t = 4; t < 36; t++, points++)
        {
            uint32_t x = uint32_t(11 + t * 57 / 37), y = uint32_t(11 + t);
            along += Dark(raster.Pixel(x, y)) || Dark(raster.Pixel(x + 1, y)) || Dark(raster.Pixel(x - 1, y));
        }
        if (c.diagonals)
        {
            EXPECT_GT(along, points / 4);
            EXPECT_LT(along, points * 3 / 4 + 2);
        }
        else
            EXPECT_EQ(along, 0);
    }
}
} // namespace
