// Graphic labels drawn into an offscreen raster through the screen drawing context: an
// underlined and struck-out label, and the dotted focus frame round a one-line and a
// two-line label, compared against a capture kept in the repository.
#include "graphics/gfx_support.h"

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
}
} // namespace
