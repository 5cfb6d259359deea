// Scrollbars, scales and progress bars on cards: their properties from scripts with the
// clamping of the position, the scroll messages of keys and presses (with the "scrollbarDrag"
// fallback and the repeat), the record in the stack file, and a progress bar's drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/controls_install.h"
#include "stacks/control.h"
#include "stacks/control_draw.h"
#include "controls/scrollbar/scrollbar.h"
#include "display/theme.h"
#include "graphics/gfx/gfx.h"
#include "graphics/screen_context.h"
#include "engine/engine.h"
#include "objects/object_appearance.h"
#include "stacks/stack_file.h"
#include "stacks/stack_fixture.h"
#include "graphics/gfx_support.h"
#include "support/picture_judge.h"
#include "support/python_judge.h"

using namespace stacktest;

namespace
{
class ScrollbarTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
    uint16_t saved_look = 0;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        ZVControlsInitialize();
        stack = MakeStack<ListeningStack>("Main", 1);
        card = ZVStackGetCardByNumber(stack, 1);
        ZVDefaultStack = stack;
        saved_look = ZVLookAndFeel;
        ZVLookAndFeel = kZVLookAndFeelWindows95;
    }
    void TearDown() override
    {
        ZVLookAndFeel = saved_look;
        ZVScrollMode = kZVScrollModeNone;
        StackFixture::TearDown();
    }

    ZVScrollbar *Add(const char *name, ZVRectangle rect)
    {
        ZVScrollbar *s = new ZVScrollbar();
        s->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(s, name);
        s->rect = rect;
        ZVStackAppendControl(stack, s);
        EXPECT_TRUE(ZVCardAppendRefId(card, s->id));
        return s;
    }

    // The body runs in a handler of the stack; the scroll messages are logged into "gLog".
    std::string Run(const std::string &body, const std::string &handlers = kAllHandlers)
    {
        return RunStackTest(stack, "global gLog\n" + handlers + "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e\nend try\nend test\n");
    }
    std::string Log(const std::string &handlers = kAllHandlers) { return Run("put gLog", handlers); }
    void ClearLog() { Run("put empty into gLog"); }

    static inline const std::string kAllHandlers =
        "on scrollbarLineInc p\nput \"lineInc \" & p & return after gLog\nend scrollbarLineInc\n"
        "on scrollbarLineDec p\nput \"lineDec \" & p & return after gLog\nend scrollbarLineDec\n"
        "on scrollbarPageInc p\nput \"pageInc \" & p & return after gLog\nend scrollbarPageInc\n"
        "on scrollbarBeginning p\nput \"beginning \" & p & return after gLog\nend scrollbarBeginning\n"
        "on scrollbarEnd p\nput \"end \" & p & return after gLog\nend scrollbarEnd\n"
        "on scrollbarDrag p\nput \"drag \" & p & return after gLog\nend scrollbarDrag\n"
        "on mouseUp b\nput \"mouseUp \" & b & return after gLog\nend mouseUp\n";
};

struct Case
{
    const char *body;
    const char *expected;
};

TEST_F(ScrollbarTest, PropertiesReadAndSetFromScripts)
{
    Add("S", {10, 10, 200, 20});
    const Case cases[] = {
        {"put the style of scrollbar \"S\" && the orientation of scrollbar \"S\"", "scrollbar horizontal"},
        {"put the thumbsize of scrollbar \"S\" && the lineinc of scrollbar \"S\" && the pageincrement of scrollbar \"S\"",
         "8192 512 8192"},
        {"set the thumbposition of scrollbar \"S\" to 70000\nput the thumbpos of scrollbar \"S\"", "57343"},
        {"set the thumbposition of scrollbar \"S\" to -5\nput the thumbpos of scrollbar \"S\"", "0"},
        {"set the thumbsize of scrollbar \"S\" to 1600\n"
         "put the pageinc of scrollbar \"S\" && the lineinc of scrollbar \"S\"",
         "1600 100"},
        {"set the lineinc of scrollbar \"S\" to -3\nput the lineinc of scrollbar \"S\"", "3"},
        {"set the startvalue of scrollbar \"S\" to \"abc\"", "error 354"},
        {"put the startvalue of scrollbar \"S\" & \"|\" & the endvalue of scrollbar \"S\"", "|"},
        {"set the startvalue of scrollbar \"S\" to 100\nset the endvalue of scrollbar \"S\" to 0\n"
         "set the thumbsize of scrollbar \"S\" to 10\nset the thumbpos of scrollbar \"S\" to 5\n"
         "put the thumbpos of scrollbar \"S\"",
         "10"},
        {"set the thumbpos of scrollbar \"S\" to 150\nput the thumbpos of scrollbar \"S\"", "100"},
        {"set the lineinc of scrollbar \"S\" to 3\nput the lineinc of scrollbar \"S\"", "-3"},
        {"set the startvalue of scrollbar \"S\" to empty\nset the endvalue of scrollbar \"S\" to empty\n"
         "put the endvalue of scrollbar \"S\" & \"|\"",
         "|"},
        {"set the thumbpos of scrollbar \"S\" to 12.75\nput the thumbpos of scrollbar \"S\"", "13"},
        {"set the numberformat of scrollbar \"S\" to \"0.00\"\nput the numberformat of scrollbar \"S\" && "
         "the thumbpos of scrollbar \"S\"",
         "0.00 12.75"},
        {"set the showvalue of scrollbar \"S\" to true\nput the showvalue of scrollbar \"S\"", "false"},
        {"set the style of scrollbar \"S\" to \"scale\"\nset the showvalue of scrollbar \"S\" to true\n"
         "put the style of scrollbar \"S\" && the showvalue of scrollbar \"S\"",
         "scale true"},
        {"set the style of scrollbar \"S\" to \"progress\"\nput the style of scrollbar \"S\" && the showvalue of scrollbar \"S\"",
         "progress false"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}

// Keys and presses send their messages with the new position; a script that handles only
// "scrollbarDrag" still hears every change; held arrows repeat and keep sending at the end.
TEST_F(ScrollbarTest, KeysAndPressesSendScrollMessages)
{
    ZVScrollbar *s = Add("S", {0, 0, 200, 20});
    s->open();
    Run("set the startvalue of scrollbar \"S\" to 100\nset the endvalue of scrollbar \"S\" to 1000\n"
        "set the thumbsize of scrollbar \"S\" to 100\nset the lineinc of scrollbar \"S\" to 10");
    ClearLog();
    s->keydown(nullptr, 0xFF53);
    s->keydown(nullptr, 0xFF50);
    s->keydown(nullptr, 0xFF57);
    EXPECT_EQ(Log(), "lineInc 110\nmouseUp 1\nbeginning 100\nmouseUp 1\nend 900\nmouseUp 1\n");

    const std::string drag_only = "on scrollbarDrag p\nput \"drag \" & p & return after gLog\nend scrollbarDrag\n";
    Run("put empty into gLog", drag_only);
    s->keydown(nullptr, 0xFF51);
    EXPECT_EQ(Log(drag_only), "drag 890\n");

    // A press on the right arrow steps at once; the repeat keeps sending at the end.
    ClearLog();
    s->mx = 195;
    s->my = 10;
    ASSERT_TRUE(s->mousedown(1));
    EXPECT_EQ(ZVScrollMode, kZVScrollModeLineInc);
    s->timer(ZVNameLookupCString("internal2"), nullptr);
    ASSERT_TRUE(s->mouseup(1, false));
    EXPECT_EQ(Log(), "lineInc 900\nlineInc 900\nmouseUp 1\n");

    // A press on the track before the thumb pages toward it.
    Run("set the thumbpos of scrollbar \"S\" to 900\nset the pageinc of scrollbar \"S\" to 110");
    ClearLog();
    s->mx = 25;
    ASSERT_TRUE(s->mousedown(1));
    EXPECT_EQ(ZVScrollMode, kZVScrollModePageDec);
    s->mouseup(1, false);
    EXPECT_EQ(Log(), "drag 800\nmouseUp 1\n");
    s->close();
}

TEST_F(ScrollbarTest, DraggingTheThumbFollowsThePointer)
{
    ZVScrollbar *s = Add("S", {0, 0, 220, 20});
    s->open();
    Run("set the thumbsize of scrollbar \"S\" to 0\nset the thumbsize of scrollbar \"S\" to 10\n"
        "set the endvalue of scrollbar \"S\" to 110\nset the thumbpos of scrollbar \"S\" to 0");
    ZVRectangle thumb = ZVScrollbarComputeThumb(s, 0);
    s->mx = int16_t(thumb.x + thumb.width / 2);
    s->my = 10;
    ASSERT_TRUE(s->mousedown(1));
    EXPECT_EQ(ZVScrollMode, kZVScrollModeNone);
    s->mousemove(int16_t(s->mx + 400), 10);
    EXPECT_DOUBLE_EQ(s->thumbpos, 100);
    s->mousemove(int16_t(s->mx - 400), 10);
    EXPECT_DOUBLE_EQ(s->thumbpos, 0);
    s->mouseup(1, false);
    s->close();
}

TEST_F(ScrollbarTest, RecordsRoundTripThroughTheStackFile)
{
    Add("S", {10, 10, 200, 20});
    Run("set the style of scrollbar \"S\" to \"scale\"\nset the startvalue of scrollbar \"S\" to 0\n"
        "set the endvalue of scrollbar \"S\" to 100\nset the numberformat of scrollbar \"S\" to \"0.0\"\n"
        "set the thumbsize of scrollbar \"S\" to 0\nset the thumbpos of scrollbar \"S\" to 40\n"
        "set the showvalue of scrollbar \"S\" to true");
    Add("Plain", {10, 40, 20, 200});
    Run("set the thumbpos of scrollbar \"Plain\" to 4096");
    for (uint32_t version : {5500u, 7000u})
    {
        SCOPED_TRACE(version);
        ZVStackFileVersion = uint16_t(version);
        ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
        ASSERT_EQ(ZVStackFileWrite(stack, out), kZVIOStatusNormal);
        std::vector<uint8_t> bytes(static_cast<const uint8_t *>(out->GetNativeHandle()),
                                   static_cast<const uint8_t *>(out->GetNativeHandle()) + out->GetLength());
        ZVStreamRelease(out);
        ZVStreamHandle *in = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
        ZVStack *loaded = nullptr;
        ASSERT_EQ(ZVStackFileRead(in, nullptr, loaded), kZVIOStatusNormal);
        ZVStreamRelease(in);
        made.push_back(loaded);
        ZVScrollbar *back = ZVObjectAsScrollbar(ZVStackFindControlByName(loaded, kZVObjectTypeScrollbar, ZVNameLookupCString("S")));
        ASSERT_NE(back, nullptr);
        EXPECT_NE(back->flags & kZVScrollbarFlagScale, 0u);
        EXPECT_NE(back->flags & kZVScrollbarFlagShowValue, 0u);
        EXPECT_DOUBLE_EQ(back->endvalue, 100);
        EXPECT_NEAR(back->thumbpos, 40, 0.01);
        EXPECT_EQ(back->nfdigits, 1);
        ZVScrollbar *plain =
            ZVObjectAsScrollbar(ZVStackFindControlByName(loaded, kZVObjectTypeScrollbar, ZVNameLookupCString("Plain")));
        ASSERT_NE(plain, nullptr);
        EXPECT_DOUBLE_EQ(plain->thumbpos, 4096);
        EXPECT_DOUBLE_EQ(plain->endvalue, 65535);
    }
    ZVStackFileVersion = 7000;
}

struct Canvas
{
    uint32_t width, height;
    std::vector<uint32_t> pixels;
    ZVSnapshotContext context;
    Canvas(uint32_t w, uint32_t h)
        : width(w), height(h), pixels(size_t(w) * h, 0xFFFFFFFFu), context(w, h, w * 4, pixels.data(), false)
    {
    }
};

// A progress bar half full draws 6-pixel blocks (two thirds of the inner height 10) with 2-pixel
// gaps over half its inner width; an empty range fills nothing. Judged against the capture.
TEST_F(ScrollbarTest, ProgressBarsDrawBlocksUpToThePosition)
{
    ASSERT_TRUE(ZVGfxLayerInitialize());
    ZVScrollbar *p = Add("P", {10, 10, 124, 16});
    p->borderwidth = 2;
    Run("set the style of scrollbar \"P\" to \"progress\"\nset the startvalue of scrollbar \"P\" to 100\n"
        "set the endvalue of scrollbar \"P\" to 200\nset the thumbpos of scrollbar \"P\" to 150");
    ZVColor blue = {0x0000FF, 0, 0, 0xFFFF, 0};
    ASSERT_TRUE(ZVObjectSetColorSlot(p, kZVColorSlotHilite, &blue, nullptr));
    p->opened = 1;
    Canvas canvas(144, 36);
    ZVControlDrawClipped(p, &canvas.context, {0, 0, 144, 36});
    std::string path = ::testing::TempDir() + "zv_progress_" + std::to_string(getpid()) + ".raw";
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(canvas.pixels.data(), 4, canvas.pixels.size(), file);
    fclose(file);
    std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/controls/references/scrollbar_progress.png";
    std::string write = getenv("ZV_WRITE_REFERENCES") != nullptr ? "Image.fromarray(rgb).save('" + reference + "')\n" : "";
    // The middle row of the inner part: runs of blue, counted by numpy.
    std::vector<std::string> lines = RunPython(
        "import sys\nimport numpy as np\nfrom PIL import Image\n"
        "p = np.fromfile(sys.argv[1], dtype='<u4').reshape(36, 144)\n"
        "rgb = np.dstack([(p >> 16) & 255, (p >> 8) & 255, p & 255]).astype(np.uint8)\n" + write +
            "row = (rgb[18, :, 2] > 200) & (rgb[18, :, 0] < 60)\n"
            "edges = np.flatnonzero(np.diff(np.concatenate([[0], row.astype(int), [0]])))\n"
            "runs = [(int(a), int(b - a)) for a, b in zip(edges[::2], edges[1::2])]\n"
            "print(' '.join('%d+%d' % r for r in runs))\n"
            "ref = np.asarray(Image.open('" + reference + "').convert('RGB')).astype(np.int64)\n"
            "print(int((np.abs(ref - rgb.astype(np.int64)).max(axis=2) > 40).sum()))\n",
        {path});
    std::remove(path.c_str());
    ASSERT_EQ(lines.size(), 2u);
    // Inner rectangle from x 13, 118 wide: half is 59, so blocks until x 72.
    EXPECT_EQ(lines[0], "13+6 21+6 29+6 37+6 45+6 53+6 61+6 69+3");
    EXPECT_LE(std::stoi(lines[1]), 40);
    // Judged from the geometry: inside the border, 3 pixels in (x 13 to 130, y 13 to 22), blue
    // blocks 6 wide with 2-pixel gaps from x 13 to half the inner width, the last one cut there,
    // no blue beyond, each block the inner height.
    const char *check = R"PY(
blue = lambda box: (np.abs(part(a, box) - np.array((0, 0, 255))).max(axis=2) <= 60)
found = runs(blue((0, 18, 144, 1))[0], 0)
want([r[0] for r in found] == list(range(13, 72, 8)) and all(r[1] == 6 for r in found[:-1]),
     'blocks 6 wide every 8 pixels from x 13: %s' % found)
want(found and found[-1][0] + found[-1][1] == 72, 'blue to half the inner width')
want(blue((73, 10, 71, 26)).sum() == 0, 'no blue past the position')
column = runs(blue((15, 0, 1, 36))[:, 0], 0)
want(column == [(13, 10)], 'a block the inner height: %s' % column)
want(ink(a, (11, 11, 122, 2), (255, 255, 255)) > 230 and ink(a, (11, 23, 122, 2), (255, 255, 255)) > 230,
     'the border above and below')
)PY";
    const std::vector<std::string> faults = {
        "fill((29, 12, 6, 12), 'white')",       // a block left out
        "fill((75, 15, 6, 6), (0, 0, 255))",    // a block past the position
        "move((12, 12, 70, 12), 3, 0, 'white')", // the blocks moved along
        "move((12, 12, 70, 12), 0, 2, 'white')", // the blocks off centre
    };
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePicturePixels(canvas.pixels, 144, 36, check, faults), faults.size());

    Run("set the endvalue of scrollbar \"P\" to 100");
    Canvas empty(144, 36);
    ZVControlDrawClipped(p, &empty.context, {0, 0, 144, 36});
    for (uint32_t pixel : empty.pixels)
        EXPECT_NE(pixel & 0xFFFFFF, 0x0000FFu);
    p->opened = 0;
    ZVGfxLayerFinalize();
}
// A horizontal scale draws its inner ticks, one per page step, and the two end ticks; equal
// page and line increments, or an empty range, leave only the end ticks.
TEST_F(ScrollbarTest, ScalesDrawTicksPerPage)
{
    ASSERT_TRUE(ZVGfxLayerInitialize());
    ZVScrollbar *s = Add("S", {10, 10, 200, 40});
    Run("set the style of scrollbar \"S\" to \"scale\"");
    s->opened = 1;
    struct TickCase
    {
        const char *script;
        int expected;
    };
    const TickCase cases[] = {
        {"set the pageinc of scrollbar \"S\" to 8192\nset the lineinc of scrollbar \"S\" to 512", 10},
        {"set the pageinc of scrollbar \"S\" to 512", 2},
        {"set the pageinc of scrollbar \"S\" to 8192\nset the endvalue of scrollbar \"S\" to 0", 2},
    };
    for (const TickCase &c : cases)
    {
        Run(c.script);
        Canvas canvas(220, 60);
        ZVControlDrawClipped(s, &canvas.context, {0, 0, 220, 60});
        ZVRectangle thumb = ZVScrollbarComputeThumb(s, s->thumbpos);
        uint32_t y = uint32_t(thumb.y + thumb.height + 3);
        int runs = 0;
        bool dark = false;
        for (uint32_t x = 0; x < canvas.width; x++)
        {
            uint32_t p = canvas.pixels[size_t(y) * canvas.width + x];
            bool now = (p & 0xFF) < 128 && ((p >> 8) & 0xFF) < 128 && ((p >> 16) & 0xFF) < 128;
            runs += now && !dark ? 1 : 0;
            dark = now;
        }
        EXPECT_EQ(runs, c.expected) << c.script;
    }
    s->opened = 0;
    ZVGfxLayerFinalize();
}
// A vertical scale that shows its value has its bar beside the value's text; at a width of 0
// the bar is empty rather than a division by the width.
TEST_F(ScrollbarTest, AZeroWidthVerticalScaleShowingItsValueHasNoBar)
{
    ZVScrollbar *s = Add("S", {10, 10, 40, 200});
    Run("set the style of scrollbar \"S\" to \"scale\"\nset the showvalue of scrollbar \"S\" to true");
    EXPECT_EQ(Run("put the showvalue of scrollbar \"S\""), "true");
    s->rect.width = 0;
    ZVScrollbarComputeThickness(s);
    EXPECT_EQ(s->barthickness, 0);
}

// In the "Windows 95" look a horizontal scale draws no border around itself even when it
// shows its border: it draws as without one. The negative control: a vertical scale draws the
// border.
TEST_F(ScrollbarTest, AHorizontalScaleHasNoOuterBorderInTheWindows95Look)
{
    ASSERT_TRUE(ZVGfxLayerInitialize());
    ZVScrollbar *s = Add("S", {10, 10, 200, 40});
    Run("set the style of scrollbar \"S\" to \"scale\"");
    s->opened = 1;
    // The scale drawn with and without the border flag.
    auto edge = [&](bool border) {
        Run(std::string("set the showborder of scrollbar \"S\" to ") + (border ? "true" : "false"));
        Canvas canvas(230, 230);
        ZVControlDrawClipped(s, &canvas.context, {0, 0, 230, 230});
        return canvas.pixels;
    };
    EXPECT_EQ(edge(true), edge(false));
    s->rect = {10, 10, 40, 200};
    EXPECT_NE(edge(true), edge(false));
    s->opened = 0;
    ZVGfxLayerFinalize();
}

// A new border width grows or shrinks the bar across its thickness on both sides.
TEST_F(ScrollbarTest, BorderWidthChangesTheThickness)
{
    ZVScrollbar *h = Add("H", {10, 10, 200, 16});
    ZVScrollbar *v = Add("V", {10, 10, 16, 200});
    h->borderwidth = v->borderwidth = 2;
    ZVScrollbarSetBorderWidth(h, 4);
    ZVScrollbarSetBorderWidth(v, 1);
    EXPECT_EQ(std::vector<int>({h->rect.x, h->rect.y, h->rect.width, h->rect.height}), std::vector<int>({10, 8, 200, 20}));
    EXPECT_EQ(std::vector<int>({v->rect.x, v->rect.y, v->rect.width, v->rect.height}), std::vector<int>({11, 10, 14, 200}));
    EXPECT_EQ(h->borderwidth, 4);
}

// A theme that lays scrollbars out as every theme does and remembers what it was asked to draw.
class RecordingTheme : public ZVTheme
{
public:
    std::vector<ZVThemeWidget> drawn;

    bool Load() override { return true; }
    void Unload() override {}
    int32_t GetKind() override { return 6; }
    uint16_t GetLookAndFeel() override { return kZVLookAndFeelWindows95; }
    int32_t GetMetric(int32_t) override { return 0; }
    bool IsSupported(ZVThemeWidgetType type) override
    {
        return type == kZVThemeWidgetScrollbar || type == kZVThemeWidgetSpin;
    }
    bool GetWidgetRect(const ZVThemeWidget &widget, int32_t which, const ZVRectangle &rect, ZVRectangle &r_rect) override
    {
        if (which != kZVThemeRectPart || widget.part != kZVThemePartThumb)
            return false;
        ZVThemeGeometry g;
        ZVThemeScrollbarGeometry(widget, rect, 8, g);
        r_rect = g.thumb;
        return true;
    }
    bool DrawWidget(ZVDrawingContext *, const ZVThemeWidget &widget, const ZVRectangle &) override
    {
        drawn.push_back(widget);
        return true;
    }
    int32_t HitTest(const ZVThemeWidget &widget, int16_t x, int16_t y, const ZVRectangle &rect) override
    {
        ZVThemeGeometry g;
        ZVThemeScrollbarGeometry(widget, rect, 8, g);
        return ZVThemeGeometryHitTest(g, x, y);
    }
    bool HasFeature(uint32_t feature) override { return feature == 0; }
    bool GetMenuColor(const ZVThemeWidget &, int32_t, ZVStringRef &) override { return false; }
    int32_t GetMenuMetric(int32_t) override { return 0; }
    bool DrawTooltipBackground(ZVDrawingContext *, const ZVRectangle &) override { return false; }
    void SetTooltipTextColor(ZVDrawingContext *) override {}
    int32_t GetGeneration() override { return 1; }
};

// Under a theme the part under the pointer is hovered (and drawn so), presses hit-test the
// theme's parts, and the theme is told the pressed part and the whole value record.
TEST_F(ScrollbarTest, ThemesHitTestAndHighlightTheHoveredPart)
{
    RecordingTheme theme;
    // The theme is current for this test only, however it ends.
    struct Current
    {
        explicit Current(ZVTheme *t) { ZVCurrentTheme = t; }
        ~Current() { ZVCurrentTheme = nullptr; }
    } current(&theme);
    ZVScrollbar *s = Add("S", {0, 0, 200, 20});
    s->open();
    Run("set the thumbsize of scrollbar \"S\" to 8192\nset the thumbpos of scrollbar \"S\" to 0");
    ASSERT_EQ(ZVScrollbarWidgetType(s), kZVThemeWidgetScrollbar);
    struct HoverCase
    {
        int16_t x;
        uint8_t part;
    };
    const HoverCase hovers[] = {{5, kZVThemePartFirstArrow}, {195, kZVThemePartSecondArrow},
                                {100, kZVThemePartTrackAfter}, {22, kZVThemePartThumb}};
    for (const HoverCase &c : hovers)
    {
        s->mousemove(c.x, 10);
        EXPECT_EQ(s->hover, c.part) << c.x;
    }
    s->mousemove(5, 10);
    Canvas canvas(220, 40);
    theme.drawn.clear();
    ZVControlDrawClipped(s, &canvas.context, {0, 0, 220, 40});
    ASSERT_EQ(theme.drawn.size(), 1u);
    EXPECT_EQ(theme.drawn[0].part, kZVThemePartFirstArrow);
    EXPECT_EQ(theme.drawn[0].state, kZVThemeStateHover | kZVThemeStateSecond);
    s->mouseleave();
    EXPECT_EQ(s->hover, 0);

    // A press on the second arrow steps down the range; the theme draws that arrow pressed.
    s->mx = 195;
    s->my = 10;
    ASSERT_TRUE(s->mousedown(1));
    EXPECT_EQ(ZVScrollMode, kZVScrollModeLineInc);
    EXPECT_DOUBLE_EQ(s->thumbpos, 512);
    theme.drawn.clear();
    ZVControlDrawClipped(s, &canvas.context, {0, 0, 220, 40});
    ASSERT_EQ(theme.drawn.size(), 1u);
    EXPECT_EQ(theme.drawn[0].part, kZVThemePartSecondArrow);
    EXPECT_EQ(theme.drawn[0].state & (kZVThemeStatePressed | kZVThemeStateHover), kZVThemeStatePressed | kZVThemeStateHover);
    const double *record = static_cast<const double *>(theme.drawn[0].data);
    EXPECT_EQ(std::vector<double>(record, record + 6), (std::vector<double>{0, 512, 65535, 8192, 8192, 512}));
    ASSERT_TRUE(s->mouseup(1, false));
    EXPECT_EQ(ZVScrollMode, kZVScrollModeNone);
    s->mx = 150;
    ASSERT_TRUE(s->mousedown(1));
    EXPECT_EQ(ZVScrollMode, kZVScrollModePageInc);
    s->mouseup(1, false);
    // The theme's thumb is the one pressed on: a press there drags.
    ZVRectangle thumb = ZVScrollbarComputeThumb(s, s->thumbpos);
    s->mx = int16_t(thumb.x + thumb.width / 2);
    ASSERT_TRUE(s->mousedown(1));
    EXPECT_NE(s->state & kZVScrollbarStateDragging, 0u);
    s->mouseup(1, false);

    // A vertical bar shorter than three times its width is little arrows; a square one is not.
    ZVScrollbar *v = Add("V", {0, 0, 20, 40});
    EXPECT_EQ(ZVScrollbarWidgetType(v), kZVThemeWidgetSpin);
    v->rect = {0, 0, 20, 20};
    EXPECT_EQ(ZVScrollbarWidgetType(v), kZVThemeWidgetScrollbar);
    s->close();
}

// The "Macintosh" look: a blue thumb with its grip, an inactive bar in light gray with bare arrow
// glyphs, a shaded progress bar in its frame and a grooved scale, against the capture.
TEST_F(ScrollbarTest, MacintoshLookDrawsItsOwnParts)
{
    ASSERT_TRUE(ZVGfxLayerInitialize());
    ZVLookAndFeel = kZVLookAndFeelMacintosh;
    ZVScrollbar *active = Add("A", {10, 10, 200, 16});
    ZVScrollbar *idle = Add("I", {10, 36, 200, 16});
    ZVScrollbar *progress = Add("P", {10, 62, 200, 16});
    ZVScrollbar *scale = Add("S", {10, 88, 200, 40});
    ZVScrollbar *upright = Add("U", {220, 10, 16, 118});
    Run("set the thumbsize of scrollbar \"A\" to 16384\nset the thumbpos of scrollbar \"A\" to 20000\n"
        "set the thumbsize of scrollbar \"I\" to 65535\n"
        "set the style of scrollbar \"P\" to \"progress\"\nset the endvalue of scrollbar \"P\" to 100\n"
        "set the thumbpos of scrollbar \"P\" to 50\n"
        "set the style of scrollbar \"S\" to \"scale\"\nset the thumbpos of scrollbar \"S\" to 32768\n"
        "set the thumbsize of scrollbar \"U\" to 16384\nset the thumbpos of scrollbar \"U\" to 30000");
    // The track colour of a stack's defaults.
    ZVColor shadow = {0xAAAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0};
    for (ZVScrollbar *s : {active, idle, progress, scale, upright})
    {
        EXPECT_TRUE(ZVObjectSetColorSlot(s, kZVColorSlotShadow, &shadow, nullptr));
        s->flags |= kZVObjectFlagShowBorder;
        s->opened = 1;
    }
    ASSERT_TRUE(ZVScrollbarIsInactive(idle));
    Canvas canvas(246, 138);
    for (ZVScrollbar *s : {active, idle, progress, scale, upright})
        ZVControlDrawClipped(s, &canvas.context, {0, 0, 246, 138});
    auto at = [&](int x, int y) { return canvas.pixels[size_t(y) * canvas.width + size_t(x)] & 0xFFFFFF; };
    ZVRectangle thumb = ZVScrollbarComputeThumb(active, active->thumbpos);
    ASSERT_GT(thumb.width, 10);
    // The thumb is blue 2 between its ridges; the inactive track light gray.
    EXPECT_EQ(at(thumb.x + 3, 12), 0x9999FFu);
    EXPECT_EQ(at(110, 44), 0xE8E8E8u);
    // The progress bar is shaded blue up to half its width and closed by a black line.
    int blue = 0, end = -1;
    for (int x = 10; x < 210; x++)
    {
        uint32_t p = at(x, 68);
        blue += (p & 0xFF) > 0x80 && ((p >> 16) & 0xFF) < (p & 0xFF);
        if (p == 0 && end < 0 && x > 20)
            end = x;
    }
    EXPECT_NEAR(end, 10 + 1 + 1 + 98, 2);
    EXPECT_GT(blue, 80);
    std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/controls/references/scrollbar_macintosh.png";
    EXPECT_LE(PixelsOffReferenceFile(canvas.pixels, canvas.width, canvas.height, reference), 120);
    // What must be seen where the bars' rectangles and computed thumbs put it: the blue thumbs
    // and the scale's marker there and nowhere else on their tracks, arrows pointing away at
    // both ends of the bars, none of the inactive bar's track blue, the progress shading up to
    // half, and the scale's ticks spaced evenly below its groove.
    ZVRectangle upright_thumb = ZVScrollbarComputeThumb(upright, upright->thumbpos);
    auto box = [](const ZVRectangle &r) {
        return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
               std::to_string(r.height) + ")";
    };
    std::string geometry = "thumb, upright = " + box(thumb) + ", " + box(upright_thumb) + "\n";
    const char *check = R"PY(
def bluish(box):
    p = part(a, box)
    return (p[..., 2] - p[..., 0] > 40).mean() if p.size else 0.0
tx, ty, tw, th = thumb
want(bluish((tx + 2, 12, tw - 4, 12)) > 0.6, 'the thumb blue where it is computed')
want(bluish((28, 12, tx - 30, 12)) == 0 and bluish((tx + tw + 1, 12, 192 - tx - tw - 1, 12)) == 0,
     'the track plain beside the thumb')
want(pointing(a, (12, 12, 12, 12)) == 'left' and pointing(a, (196, 12, 12, 12)) == 'right', 'the arrows of the bar')
want(pointing(a, (12, 38, 12, 12)) == 'left' and pointing(a, (196, 38, 12, 12)) == 'right', 'the inactive bar keeps its arrows')
want(bluish((26, 38, 168, 12)) == 0 and like(a, (30, 40, 160, 8), (232, 232, 232), 6) > 0.95, 'the inactive track light grey')
want(bluish((12, 64, 96, 12)) > 0.8 and bluish((114, 64, 94, 12)) == 0, 'the progress shaded to half')
marker = [x for x in range(10, 210) if bluish((x, 88, 1, 20)) > 0]
want(marker and abs((marker[0] + marker[-1]) / 2 - 110) <= 3, 'the scale marker in the middle')
ticks = runs([dark(a, (x, 104, 1, 24), 90) > 0 for x in range(10, 210)], 10)
steps = [ticks[i + 1][0] - ticks[i][0] for i in range(len(ticks) - 1)]
want(len(ticks) >= 5 and max(steps) - min(steps) <= 2, 'ticks evenly spaced: %s' % ticks)
ux, uy, uw, uh = upright
want(bluish((222, uy + 2, 12, uh - 4)) > 0.6 and bluish((222, 28, 12, uy - 30)) == 0, 'the upright thumb where computed')
want(pointing(a, (222, 12, 12, 12)) == 'up' and pointing(a, (222, 114, 12, 12)) == 'down', 'the upright arrows')
)PY";
    const std::vector<std::string> faults = {
        "move((thumb[0], 12, thumb[2], 12), 30, 0, (170, 170, 170))",       // the thumb moved
        "flip((222, 12, 12, 12))",                                          // the up arrow turned down
        "im.paste(im.crop((12, 12, 24, 24)), (196, 12))", // both arrows left
        "fill((100, 40, 20, 8), (153, 153, 255))",                          // a thumb on the inactive bar
        "fill((114, 65, 40, 10), (100, 100, 255))",                         // progress past half
        "move((90, 88, 40, 20), 25, 0, (255, 255, 255))",                   // the scale marker off centre
        "fill((upright[0] + 2, upright[1] - 30, 12, 10), (153, 153, 255))", // a second upright thumb
    };
    std::vector<std::string> placed;
    for (const std::string &fault : faults)
        placed.push_back(geometry + fault);
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(
        JudgePicturePixels(canvas.pixels, canvas.width, canvas.height, geometry + check, placed), faults.size());
    for (ZVScrollbar *s : {active, idle, progress, scale, upright})
        s->opened = 0;
    ZVGfxLayerFinalize();
}
} // namespace
