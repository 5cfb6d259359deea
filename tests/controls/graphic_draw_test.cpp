// Graphic labels drawn into an offscreen raster through the screen drawing context: an
// underlined and struck-out label, and the dotted focus frame round a one-line and a
// two-line label, compared against a capture kept in the repository and judged by where the
// labels' rectangles and text widths put the ink.
#include "graphics/gfx_support.h"
#include "support/picture_judge.h"

#include "controls/graphic/graphic.h"
#include "foundation/foundation.h"
#include "graphics/screen_context.h"
#include "engine/engine.h"
#include "support/object_fonts.h"

namespace
{
class GraphicDrawTest : public GfxTest
{
protected:
    ZVFontList *list = nullptr;
    ZVFont *font = nullptr;
    std::vector<ZVGraphic *> graphics;

    void SetUp() override
    {
        GfxTest::SetUp();
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(objectfonts::Install("Arial", 12, list, font));
    }
    void TearDown() override
    {
        for (ZVGraphic *g : graphics)
        {
            g->font = nullptr;
            ZVObjectDelete(g);
        }
        objectfonts::Remove(list, font);
        ZVFoundationFinalize();
        GfxTest::TearDown();
    }

    // A text graphic: no stroke, the label shown.
    ZVGraphic *Label(ZVRectangle rect, const char *text)
    {
        ZVGraphic *g = new ZVGraphic();
        g->rect = rect;
        g->linesize = 0;
        g->flags |= kZVGraphicFlagShowName;
        g->font = font;
        EXPECT_TRUE(ZVObjectSetFontAttrs(g, nullptr, 12, 0));
        ZVValueRelease(g->label);
        EXPECT_TRUE(ZVStringCreateWithCString(text, g->label));
        graphics.push_back(g);
        return g;
    }
};

bool Dark(uint32_t pixel) { return ((pixel >> 16) & 0xFF) < 100 && ((pixel >> 8) & 0xFF) < 100 && (pixel & 0xFF) < 100; }

TEST_F(GraphicDrawTest, LabelsDrawTheirStyleLinesAndFocusFrame)
{
    TestContext raster(160, 140);
    raster.Fill(0xFFFFFFFFu);
    ZVGraphicsContext context(raster.context);
    ZVGraphic *lined = Label({10, 10, 140, 30}, "Underlined");
    ASSERT_TRUE(ZVObjectSetFontAttrs(lined, nullptr, 12, kZVTextStylePlain | kZVTextStyleUnderline | kZVTextStyleStrikeout));
    ZVGraphic *focused = Label({10, 50, 140, 30}, "Focus");
    focused->state |= kZVControlStateFocused;
    ZVGraphic *lines = Label({10, 90, 140, 40}, "One\nTwo");
    lines->state |= kZVControlStateFocused;
    ZVRectangle all = {0, 0, 160, 140};
    for (ZVGraphic *g : graphics)
        g->draw(&context, all, false, false);

    // Two rows across the underlined label are dark along most of its width: the underline and
    // the strike-out line.
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("Underlined", text));
    int32_t width = ZVObjectMeasureText(lined, text).width;
    ZVValueRelease(text);
    ASSERT_GT(width, 40);
    int32_t left = 10 + (140 - width) / 2;
    int ruled = 0;
    for (uint32_t y = 10; y < 40; y++)
    {
        int dark = 0;
        for (int32_t x = left; x < left + width; x++)
            dark += Dark(raster.Pixel(uint32_t(x), y));
        ruled += dark >= width * 9 / 10;
    }
    EXPECT_EQ(ruled, 2);
    // The focus frame is dotted: down its left edge every other pixel is dark, and the edge
    // lies just left of the label text.
    uint32_t edge = 0;
    for (uint32_t x = 10; x < 150 && edge == 0; x++)
        for (uint32_t y = 52; y < 70; y++)
            if (Dark(raster.Pixel(x, y)) && Dark(raster.Pixel(x, y + 2)) && Dark(raster.Pixel(x, y + 4)) &&
                !Dark(raster.Pixel(x, y + 1)) && !Dark(raster.Pixel(x, y + 3)))
            {
                edge = x;
                break;
            }
    ZVStringRef word = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("Focus", word));
    int32_t focus_width = ZVObjectMeasureText(focused, word).width;
    ZVValueRelease(word);
    EXPECT_EQ(int32_t(edge), 10 + 70 - focus_width / 2 - 1);
    // Several lines: the frame is the rectangle inset by 3.
    EXPECT_TRUE(Dark(raster.Pixel(13, 93)) || Dark(raster.Pixel(14, 93)));
    EXPECT_TRUE(Dark(raster.Pixel(13, 126)) || Dark(raster.Pixel(13, 125)));
    std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/controls/references/graphic_labels.png";
    EXPECT_LE(PixelsOffReferenceFile(raster, reference), 160 * 140 / 100);
    // Judged again from the geometry alone: two ruled rows across the underlined text, a dotted
    // left edge just left of the focused word and the word inside its frame, two separate line
    // bands in the two-line label, and no ink outside the three rectangles.
    std::string geometry = "left, width = " + std::to_string(left) + ", " + std::to_string(width) +
                           "\nedge, fw = " + std::to_string(10 + 70 - focus_width / 2 - 1) + ", " +
                           std::to_string(focus_width) + "\n";
    const char *check = R"PY(
def ruled(a):
    return [y for y in range(10, 40) if (luma(a[y, left:left + width]) < 100).sum() >= width * 9 // 10]
want(len(ruled(a)) == 2, 'two ruled rows across the underlined label, not %d' % len(ruled(a)))
edge_rows = [y for y in range(50, 80) if luma(a[y:y + 1, edge:edge + 1])[0, 0] < 100]
column = [y in edge_rows for y in range(edge_rows[0] + 1, edge_rows[-1] + 1)] if edge_rows else []
want(sum(column) >= 5 and all(column[i] != column[i + 1] for i in range(len(column) - 1)),
     'the focus frame dotted down its left edge')
want(dark(a, (edge + 1, 52, fw + 1, 26)) >= 20, 'the focused word inside its frame')
want(dark(a, (edge + fw + 6, 52, 150 - 4 - (edge + fw + 6), 26)) == 0, 'no ink right of the framed word')
rows = inked_rows(a, (16, 95, 128, 30), (255, 255, 255))
bands = sum(1 for i, y in enumerate(rows) if i == 0 or y != rows[i - 1] + 1)
want(bands == 2, 'two line bands in the two-line label, not %d' % bands)
outside = a.copy()
for x, y, w, h in ((10, 10, 140, 30), (10, 50, 140, 30), (10, 90, 140, 40)):
    outside[y:y + h, x:x + w] = 255
want(ink(outside, (0, 0, 160, 140), (255, 255, 255)) == 0, 'no ink outside the labels')
)PY";
    const std::vector<std::string> faults = {
        "fill((left, ruled(array(im))[-1], width, 1), 'white')",   // a ruled line left out
        "fill((edge, 52, 1, 22), 'black')",                       // a solid frame
        "move((edge + 2, 53, fw, 24), 30, 0, 'white')",           // the word moved out of its frame
        "rows = inked_rows(array(im), (16, 95, 128, 30), (255, 255, 255))\n"
        "gap = [y for y in range(rows[0], rows[-1]) if y not in rows]\n"
        "fill((30, gap[0], 60, len(gap)), 'black')",              // the two lines run together
        "fill((100, 44, 4, 3), 'black')",                         // ink between the labels
    };
    std::vector<std::string> placed;
    for (const std::string &fault : faults)
        placed.push_back(geometry + "def ruled(a):\n    return [y for y in range(10, 40) if (luma(a[y, left:left + width]) < 100).sum() >= width * 9 // 10]\n" + fault);
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(
        JudgePicturePixels(raster.Pixels(), raster.Width(), raster.Height(), geometry + check, placed), faults.size());
}
} // namespace
