// The drawing contract of controls through a snapshot context: a control with a drop shadow and
// its selection handles compared with a capture kept in the repository, the handles' colour and
// the effect group, the focus frame by look, and scroll-arrow glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "stacks/control.h"
#include "stacks/control_draw.h"
#include "stacks/control_effects.h"
#include "graphics/gfx/gfx.h"
#include "graphics/screen_context.h"
#include "engine/engine.h"
#include "objects/object_appearance.h"
#include "stacks/stack_fixture.h"
#include "support/leak_suppressions.h"
#include "support/picture_judge.h"
#include "support/python_judge.h"

namespace
{
using namespace stacktest;

// A control whose content is its rectangle filled with its background colour.
class FilledControl : public ZVControl
{
public:
    ZVObjectType gettype() override { return kZVObjectTypeButton; }
    void draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer) override
    {
        if (!ZVControlDrawBegin(this, context, isolated, own_layer))
            return;
            ZVObjectSetForeground(this, context, kZVColorSlotBack, false, false);
        context->FillRect(rect, false);
        ZVControlDrawEnd(this, context, isolated);
    }
};

// Pixels of a snapshot over a buffer of the test's own, white at first.
struct Canvas
{
    uint32_t width, height;
    std::vector<uint32_t> pixels;
    ZVSnapshotContext context;
    Canvas(uint32_t w, uint32_t h)
        : width(w), height(h), pixels(size_t(w) * h, 0xFFFFFFFFu), context(w, h, w * 4, pixels.data(), false)
    {
    }
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x] & 0xFFFFFF; }
};

ZVColor Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return {uint32_t(r) << 16 | uint32_t(g) << 8 | b, uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257), 0};
}

class ControlDrawTest : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(ZVGfxLayerInitialize());
        saved_look = ZVLookAndFeel;
        ZVLookAndFeel = kZVLookAndFeelWindows95;
        made_control = new FilledControl();
        made_control->rect = {30, 20, 80, 40};
        ZVColor red = Rgb(200, 30, 30);
        ASSERT_TRUE(ZVObjectSetColorSlot(made_control, kZVColorSlotBack, &red, nullptr));
        made_control->opened = 1;
    }
    void TearDown() override
    {
        made_control->opened = 0;
        ZVObjectDelete(made_control);
        ZVLookAndFeel = saved_look;
        ZVGfxLayerFinalize();
        StackFixture::TearDown();
    }
    FilledControl *made_control = nullptr;
    uint16_t saved_look = 0;
};

TEST_F(ControlDrawTest, AShadowedSelectedControlMatchesItsCapture)
{
    FilledControl &control = *made_control;
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    ZVExecValue size = {};
    size.type = kZVExecValueTagUInt;
    size.uint_value = 4;
    bool changed = false;
    ASSERT_TRUE(ZVBitmapEffectsSetProperty(ctxt, control.bitmapeffects, kZVBitmapEffectKindDropShadow,
                                           ZVNameLookupCString("size"), size, changed));
    ZVExecContextDestroy(ctxt);
    control.state |= kZVControlStateSelected;
    ZVEngineColor saved = ZVSelectionHandleColor;
    ZVSelectionHandleColor = {0, 0, 255 * 257, nullptr};

    Canvas canvas(160, 100);
    ZVControlDrawClipped(&control, &canvas.context, {0, 0, 160, 100});
    ZVSelectionHandleColor = saved;

    // The handles (8 × 8 at the corners) in the handle colour, the body red, the shadow below and
    // right of it darker than the white around, and nothing far away.
    EXPECT_EQ(canvas.At(31, 21), 0x0000FFu);
    EXPECT_EQ(canvas.At(108, 58), 0x0000FFu);
    EXPECT_EQ(canvas.At(70, 40), 0xC81E1Eu);
    uint32_t shadow = canvas.At(70, 62);
    EXPECT_LT(shadow & 0xFF, 0xF0u);
    EXPECT_EQ(canvas.At(5, 5), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(150, 95), 0xFFFFFFu);

    // The capture against the one kept in the repository (made by this code and looked at):
    // each channel within 40 and at most 1% of the pixels off.
    std::string path = ::testing::TempDir() + "zv_control_draw_" + std::to_string(getpid()) + ".raw";
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(canvas.pixels.data(), 4, canvas.pixels.size(), file);
    fclose(file);
    std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/controls/references/shadowed_control.png";
    std::string write = getenv("ZV_WRITE_REFERENCES") != nullptr ? "Image.fromarray(rgb).save('" + reference + "')\n" : "";
    std::vector<std::string> lines = RunPython(
        "import sys\nimport numpy as np\nfrom PIL import Image\n"
        "p = np.fromfile(sys.argv[1], dtype='<u4').reshape(100, 160)\n"
        "rgb = np.dstack([(p >> 16) & 255, (p >> 8) & 255, p & 255]).astype(np.uint8)\n" + write +
            "ref = np.asarray(Image.open('" + reference + "').convert('RGB')).astype(np.int64)\n"
            "print(int((np.abs(ref - rgb.astype(np.int64)).max(axis=2) > 40).sum()))\n",
        {path});
    std::remove(path.c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(std::stoi(lines[0]), 160);
    // The whole picture judged from the rectangle (30, 20, 80, 40): eight blue handles 8 × 8 at
    // its corners and the middles of its sides, red between them, a shadow of size 4 below and
    // right of it and none above or left, white beyond.
    const char *check = R"PY(
red, blue, white = (200, 30, 30), (0, 0, 255), (255, 255, 255)
handles = [(x, y) for y in (20, 36, 52) for x in (30, 66, 102) if (x, y) != (66, 36)]
for x, y in handles:
    want(like(a, (x, y, 8, 8), blue, 10) == 1.0, 'a handle at %d,%d' % (x, y))
body = a.copy()
for x, y in handles:
    body[y:y + 8, x:x + 8] = red
want(like(body, (30, 20, 80, 40), red, 10) == 1.0, 'the body red between the handles')
want(like(a, (32, 60, 80, 4), white, 10) < 0.2 and like(a, (110, 24, 4, 36), white, 10) < 0.2, 'the shadow below and right')
want(like(a, (20, 10, 100, 10), white, 4) == 1.0 and like(a, (20, 10, 10, 60), white, 4) == 1.0, 'no shadow above or left')
want(like(a, (0, 75, 160, 25), white, 4) == 1.0 and like(a, (125, 0, 35, 100), white, 4) == 1.0, 'nothing far away')
)PY";
    const std::vector<std::string> faults = {
        "fill((102, 52, 8, 8), (200, 30, 30))",    // a handle left out
        "fill((66, 36, 8, 8), (0, 0, 255))",       // a ninth handle in the middle
        "fill((30, 60, 86, 8), 'white')\nfill((110, 20, 8, 48), 'white')", // no shadow
        "move((20, 10, 110, 70), -6, -6, 'white')", // the shadow on the other side
        "fill((140, 90, 3, 3), (128, 128, 128))",  // a stray mark
    };
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePicturePixels(canvas.pixels, 160, 100, check, faults), faults.size());
}

TEST_F(ControlDrawTest, NothingIsDrawnForClosedInvisibleOrOutsideControls)
{
    FilledControl &control = *made_control;
    struct Case
    {
        const char *what;
        bool open, visible;
        ZVRectangle dirty;
        bool drawn;
    };
    const Case cases[] = {
        {"open and inside", true, true, {0, 0, 160, 100}, true},
        {"closed", false, true, {0, 0, 160, 100}, false},
        {"invisible", true, false, {0, 0, 160, 100}, false},
        {"dirty elsewhere", true, true, {120, 70, 30, 20}, false},
    };
    for (const Case &c : cases)
    {
        control.opened = c.open ? 1 : 0;
        control.flags = c.visible ? control.flags | kZVObjectFlagVisible : control.flags & ~kZVObjectFlagVisible;
        Canvas canvas(160, 100);
        ZVControlDrawClipped(&control, &canvas.context, c.dirty);
        EXPECT_EQ(canvas.At(70, 40) != 0xFFFFFFu, c.drawn) << c.what;
    }
    control.flags |= kZVObjectFlagVisible;
}

TEST_F(ControlDrawTest, TheFocusFrameFollowsTheLook)
{
    FilledControl &control = *made_control;
    ZVColor green = Rgb(0, 160, 0);
    ASSERT_TRUE(ZVObjectSetColorSlot(&control, kZVColorSlotFocus, &green, nullptr));
    for (uint16_t look : {kZVLookAndFeelMotif, kZVLookAndFeelWindows95})
    {
        ZVLookAndFeel = look;
        Canvas canvas(160, 100);
        ZVControlDrawFocusFrame(&control, &canvas.context, {0, 0, 160, 100});
        // Two pixels wide just outside the rectangle: rows 18 and 19 above it.
        bool framed = look != kZVLookAndFeelWindows95;
        EXPECT_EQ(canvas.At(70, 18) == 0x00A000u, framed) << look;
        EXPECT_EQ(canvas.At(70, 19) == 0x00A000u, framed) << look;
        EXPECT_EQ(canvas.At(70, 20), 0xFFFFFFu);
        EXPECT_EQ(canvas.At(70, 17), 0xFFFFFFu);
    }
}

// A display that reports the system's colours (dark, light, muted, background, focus), or none.
class SystemColourDisplay : public ZVDisplay
{
public:
    const ZVColor *table = nullptr;
    const ZVColor *GetSystemColorTable() override { return table; }
};

// Without a colour of its own or its owners', the frame takes the display's focus colour when
// the display reports its system colours, and the accent colour when it does not.
TEST_F(ControlDrawTest, AnUncolouredFocusFrameTakesTheSystemFocusColour)
{
    FilledControl &control = *made_control;
    ZVLookAndFeel = kZVLookAndFeelMotif;
    ZVColor saved[kZVStandardColorCount];
    std::copy(ZVStandardColors, ZVStandardColors + kZVStandardColorCount, saved);
    const ZVDrawingColors saved_drawing = ZVDrawingGetColors();
    ZVDisplay *saved_display = ZVDisplayCurrent;
    const ZVColor system[5] = {Rgb(10, 10, 10), Rgb(250, 250, 250), Rgb(120, 120, 120), Rgb(230, 230, 230),
                               Rgb(200, 40, 160)};
    SystemColourDisplay display;
    ZVDisplayCurrent = &display;
    struct Case
    {
        const char *what;
        const ZVColor *table;
        bool own; // the control sets its own focus colour
    };
    const Case cases[] = {
        {"no system colours", nullptr, false},
        {"system colours", system, false},
        {"system colours under its own", system, true},
    };
    const ZVColor own = Rgb(0, 160, 0);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        display.table = c.table;
        ZVObjectRefreshSystemColors();
        if (c.own)
            EXPECT_TRUE(ZVObjectSetColorSlot(&control, kZVColorSlotFocus, &own, nullptr));
        auto rgb = [](const ZVColor &color) {
            return uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8 | uint32_t(color.blue >> 8);
        };
        const ZVColor &accent = ZVStandardColors[kZVStandardColorAccent];
        uint32_t expected = rgb(c.own ? own : c.table != nullptr ? system[4] : accent);
        // The accent differs from the system's focus colour, so the rows tell the two apart.
        EXPECT_NE(rgb(accent), rgb(system[4]));
        Canvas canvas(160, 100);
        ZVControlDrawFocusFrame(&control, &canvas.context, {0, 0, 160, 100});
        EXPECT_EQ(canvas.At(70, 18), expected);
        EXPECT_EQ(canvas.At(70, 19), expected);
        EXPECT_EQ(canvas.At(70, 17), 0xFFFFFFu);
    }
    ZVDisplayCurrent = saved_display;
    std::copy(saved, saved + kZVStandardColorCount, ZVStandardColors);
    ZVDrawingSetColors(saved_drawing);
}

TEST_F(ControlDrawTest, ArrowGlyphsPointTheirWay)
{
    FilledControl &control = *made_control;
    // A 16-pixel box in its bevel: the glyph is dark on the box's background.
    control.flags |= kZVObjectFlagOpaque;
    ZVColor grey = Rgb(192, 192, 192);
    ASSERT_TRUE(ZVObjectSetColorSlot(&control, kZVColorSlotBack, &grey, nullptr));
    struct Case
    {
        uint32_t direction;
        int apex_x, apex_y, base_x, base_y; // the apex's pixel and one at an end of the base
    };
    // t = 16 / 2 - 2 = 6 across, 3 along, starting 5 and 6 pixels in, shifted up and left by 1.
    const Case cases[] = {
        {kZVArrowUp, 7, 5, 4, 8},
        {kZVArrowDown, 7, 8, 4, 5},
    };
    for (const Case &c : cases)
    {
        Canvas canvas(16, 16);
        ZVControlDrawArrow(&control, &canvas.context, 0, 0, 16, c.direction, true, false);
        if (getenv("ZV_DUMP_ARROWS") != nullptr)
            for (uint32_t y = 0; y < 16; y++)
            {
                std::string row;
                for (uint32_t x = 0; x < 16; x++)
                    row += canvas.At(x, y) == 0 ? '#' : canvas.At(x, y) == 0xFFFFFF ? '.' : canvas.At(x, y) == 0xC0C0C0 ? '-' : '+';
                printf("%s\n", row.c_str());
            }
        EXPECT_EQ(canvas.At(c.base_x, c.base_y), 0x000000u) << c.direction;
        EXPECT_EQ(canvas.At(4, 4), 0xC0C0C0u) << c.direction;
        EXPECT_EQ(canvas.At(c.apex_x, c.apex_y), 0x000000u) << c.direction;
        // The two glyphs are mirror images: up has more dark pixels at its bottom rows.
        int top = 0, bottom = 0;
        for (uint32_t y = 3; y < 12; y++)
            for (uint32_t x = 3; x < 12; x++)
                if (canvas.At(x, y) == 0)
                    (y < 7 ? top : bottom)++;
        EXPECT_EQ(c.direction == kZVArrowUp, bottom > top) << c.direction << " " << top << "/" << bottom;
    }
}
} // namespace

#include "controls/tooltip/tooltip.h"
#include "platform/text.h"

namespace
{
TEST_F(ControlDrawTest, TheTooltipDrawsItsLinesOnItsColourInsideABorder)
{
    ZVTooltipWindow *tip = new ZVTooltipWindow();
    ZVValueRelease(tip->text);
    tip->text = Str("Tip\nTwo lines");
    ASSERT_TRUE(ZVPlatformTextFontCreate(kZVTooltipFont, kZVTooltipFontSize, 0, kZVPlatformTextSlantNone, tip->font));
    double ascent = 0, descent = 0;
    ASSERT_TRUE(ZVPlatformTextFontGetMetrics(tip->font, ascent, descent));
    tip->lineheight = uint16_t(std::ceil(ascent) + std::ceil(descent));
    ZVTooltipMeasure(
        tip->text, tip->lineheight,
        [](ZVStringRef line, void *) { return 7 * ZVStringGetLength(line); }, nullptr, 0, tip->tipwidth,
        tip->tipheight);
    // The widest line's width + 8; each line its height + 3.
    EXPECT_EQ(tip->tipwidth, 7 * 9 + 8);
    EXPECT_EQ(tip->tipheight, 2 * (tip->lineheight + 3));
    ZVColor back = Rgb(255, 255, 207);
    ASSERT_TRUE(ZVObjectSetColorSlot(tip, kZVColorSlotBack, &back, nullptr));
    Canvas canvas(tip->tipwidth, tip->tipheight);
    tip->drawtip(&canvas.context);
    EXPECT_EQ(canvas.At(tip->tipwidth - 3, tip->tipheight / 2), 0xFFFFCFu);
    EXPECT_EQ(canvas.At(0, 5), 0x000000u);
    EXPECT_EQ(canvas.At(tip->tipwidth - 1, 5), 0x000000u);
    // Text ink on each line's band, left of the longest line's end.
    for (uint32_t line = 0; line < 2; line++)
    {
        int dark = 0;
        for (uint32_t y = 1 + line * (tip->lineheight + 3); y < (line + 1) * (tip->lineheight + 3) && y < canvas.height - 1; y++)
            for (uint32_t x = 2; x < 40; x++)
                dark += (canvas.At(x, y) & 0xFF) < 0x80;
        EXPECT_GT(dark, 20) << line;
    }
    ZVObjectDelete(tip);
}
} // namespace
