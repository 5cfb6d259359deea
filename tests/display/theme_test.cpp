// The native theme: the scrollbar and slider layouts with their hit codes, the parts a
// composite widget hands to the drawing context, and the GTK theme drawing real widgets under a
// virtual X server, compared with a capture kept in the repository.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/display_gtk.h"
#include "display/render_helpers.h"
#include "display/theme.h"
#include "display/theme_gtk.h"
#include "display/xvfb.h"
#include "graphics/screen_context.h"
#include "engine/engine.h"
#include "system/services.h"
#include "system/system.h"
#include "objects/object_appearance.h"
#include "stacks/stack_fixture.h"
#include "support/picture_judge.h"
#include "support/python_judge.h"

namespace
{
using namespace stacktest;

ZVThemeWidget Widget(ZVThemeWidgetType type, bool vertical, const ZVThemeRange *range, int32_t state = 0)
{
    ZVThemeWidget widget = {};
    widget.type = type;
    widget.state = state;
    widget.attributes = vertical ? kZVThemeAttributeVertical : 0;
    widget.data_kind = range != nullptr ? kZVThemeDataRange : kZVThemeDataNone;
    widget.data = range;
    return widget;
}

struct GeometryCase
{
    const char *what;
    ZVRectangle rect;
    ZVThemeRange range;
    int32_t state;
    bool proportional;
    int thumb_at, thumb_length; // along the length, from the widget's start; 0 length for none
};

// Vertical bars 20 wide: the arrows take 20 at each end, the track the rest; a minimum thumb of 20.
const GeometryCase kScrollbarCases[] = {
    {"minimum thumb", {0, 0, 20, 200}, {0, 50, 100, 10}, 0, true, 20 + 77, 20},
    {"proportional thumb", {0, 0, 20, 200}, {0, 50, 100, 50}, 0, true, 20 + 80, 80},
    {"proportional thumbs off: at the end", {0, 0, 20, 200}, {0, 50, 100, 50}, 0, false, 20 + 140, 20},
    {"proportional thumbs off: midway", {0, 0, 20, 200}, {0, 25, 100, 50}, 0, false, 20 + 70, 20},
    {"disabled", {0, 0, 20, 200}, {0, 50, 100, 10}, kZVThemeStateDisabled, true, 0, 0},
    {"empty range", {0, 0, 20, 200}, {5, 5, 5, 1}, 0, true, 0, 0},
    {"thumb longer than the track", {0, 0, 20, 200}, {0, 0, 100, 200}, 0, true, 0, 0},
};

TEST(ThemeGeometry, ScrollbarThumbsFollowTheRange)
{
    bool proportional = ZVProportionalThumbs;
    for (const GeometryCase &c : kScrollbarCases)
    {
        ZVProportionalThumbs = c.proportional;
        ZVThemeWidget widget = Widget(kZVThemeWidgetScrollbar, true, &c.range, c.state);
        ZVThemeGeometry g;
        ZVThemeScrollbarGeometry(widget, c.rect, 20, g);
        EXPECT_FALSE(g.too_short) << c.what;
        EXPECT_EQ(g.first_arrow.y, 0) << c.what;
        EXPECT_EQ(g.first_arrow.height, 20) << c.what;
        EXPECT_EQ(g.second_arrow.y, 180) << c.what;
        EXPECT_EQ(g.thumb.height, c.thumb_length) << c.what;
        if (c.thumb_length != 0)
        {
            EXPECT_EQ(g.thumb.y, c.thumb_at) << c.what;
            EXPECT_EQ(g.track_before.height + g.thumb.height + g.track_after.height, 160) << c.what;
            EXPECT_EQ(ZVThemeGeometryHitTest(g, 10, int16_t(c.thumb_at + 1)), kZVThemePartThumb) << c.what;
        }
        else
            EXPECT_EQ(g.track_before.height, 160) << c.what;
    }
    ZVProportionalThumbs = proportional;
}

TEST(ThemeGeometry, AShortScrollbarIsTwoButtonsWithTheirCodesSwapped)
{
    ZVThemeRange range = {0, 0, 100, 10};
    ZVThemeWidget widget = Widget(kZVThemeWidgetScrollbar, true, &range);
    ZVThemeGeometry g;
    ZVThemeScrollbarGeometry(widget, {0, 0, 20, 40}, 20, g);
    EXPECT_TRUE(g.too_short);
    EXPECT_EQ(g.thumb.height, 0);
    EXPECT_EQ(ZVThemeGeometryHitTest(g, 10, 5), kZVThemePartFirstArrow);
    EXPECT_EQ(ZVThemeGeometryHitTest(g, 10, 35), kZVThemePartSecondArrow);
    // A long one: arrows at the ends, tracks on either side of the thumb.
    ZVThemeScrollbarGeometry(widget, {0, 0, 20, 200}, 20, g);
    const struct
    {
        int y, code;
    } hits[] = {{5, 2}, {25, 6}, {100, 5}, {195, 3}};
    for (auto hit : hits)
        EXPECT_EQ(ZVThemeGeometryHitTest(g, 10, int16_t(hit.y)), hit.code) << hit.y;
}

TEST(ThemeGeometry, SliderThumbIsCentredOnItsValue)
{
    ZVThemeRange range = {0, 5, 10, 0};
    ZVThemeWidget widget = Widget(kZVThemeWidgetSlider, false, &range);
    ZVThemeGeometry g;
    ZVThemeSliderGeometry(widget, {10, 0, 200, 24}, 20, 22, g);
    EXPECT_EQ(g.thumb.x, 10 + 90);
    EXPECT_EQ(g.thumb.width, 20);
    EXPECT_EQ(g.thumb.height, 22);
    EXPECT_EQ(g.track_before.width, 90);
    EXPECT_EQ(g.track_after.x, 10 + 110);
    EXPECT_EQ(g.track_after.width, 90);
    range.end = range.start;
    ZVThemeSliderGeometry(widget, {10, 0, 200, 24}, 20, 22, g);
    EXPECT_EQ(g.thumb.width, 0);
    EXPECT_EQ(g.track_before.width, 200);
}

// A snapshot that notes the theme elements handed to it as "type x,y wxh".
class RecordingContext : public ZVSnapshotContext
{
public:
    using ZVSnapshotContext::ZVSnapshotContext;
    bool DrawTheme(uint32_t kind, const ZVThemePartInfo &part) override
    {
        char text[64];
        snprintf(text, sizeof text, "%d %d,%d %dx%d", part.part, part.destination.x, part.destination.y,
                 part.destination.width, part.destination.height);
        parts.push_back(text);
        return ZVSnapshotContext::DrawTheme(kind, part);
    }
    std::vector<std::string> parts;
};

class GtkThemeTest : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        saved_look = ZVLookAndFeel;
        ZVThemeInitialize();
        ASSERT_NE(ZVCurrentTheme, nullptr);
    }
    void TearDown() override
    {
        ZVThemeFinalize();
        ZVLookAndFeel = saved_look;
        ZVDisplayRelease();
        StackFixture::TearDown();
    }
    uint16_t saved_look = 0;
};

TEST_F(GtkThemeTest, TheThemeReportsItsKindAndLooksAndIsNotMadeWithoutAUserInterface)
{
    EXPECT_EQ(ZVCurrentTheme->GetKind(), 6);
    EXPECT_EQ(ZVLookAndFeel, kZVLookAndFeelWindows95);
    EXPECT_TRUE(ZVCurrentTheme->IsSupported(kZVThemeWidgetPushButton));
    EXPECT_FALSE(ZVCurrentTheme->IsSupported(1));
    EXPECT_EQ(ZVCurrentTheme->GetMetric(1), 12);
    EXPECT_EQ(ZVCurrentTheme->GetMetric(5), -1);
    // Another look drops the theme; asking for the native look again makes one.
    ZVThemeSetLookAndFeel(kZVLookAndFeelMotif);
    EXPECT_EQ(ZVCurrentTheme, nullptr);
    EXPECT_EQ(ZVLookAndFeel, kZVLookAndFeelMotif);
    ZVThemeSetLookAndFeel(kZVLookAndFeelAppearanceManager);
    ASSERT_NE(ZVCurrentTheme, nullptr);
    EXPECT_EQ(ZVLookAndFeel, kZVLookAndFeelWindows95);
    bool saved = ZVNoUserInterface;
    ZVNoUserInterface = true;
    EXPECT_EQ(ZVGtkThemeCreate(), nullptr);
    ZVNoUserInterface = saved;
}

TEST_F(GtkThemeTest, CompositeWidgetsHandOverTheirParts)
{
    struct Case
    {
        const char *what;
        ZVThemeWidget widget;
        ZVRectangle rect;
        std::vector<std::string> parts;
    };
    static const ZVThemeRange half = {10, 15, 20, 0};
    static const ZVThemeRange bar = {0, 0, 100, 10};
    const Case cases[] = {
        // A progress bar from 10 to 20 at 15 fills half its length.
        {"progress", Widget(kZVThemeWidgetProgress, false, &half), {0, 0, 100, 20}, {"45 0,0 100x20", "47 0,0 50x20"}},
        // Too short for a thumb: two spin buttons, the second arrow's half first, pointing up
        // and down (left and right across).
        {"short scrollbar", Widget(kZVThemeWidgetScrollbar, true, &bar), {0, 0, 20, 40}, {"20 0,0 20x20", "21 0,20 20x20"}},
        {"short across", Widget(kZVThemeWidgetScrollbar, false, &bar), {0, 0, 40, 20}, {"22 0,0 20x20", "23 20,0 20x20"}},
        {"combo box", Widget(kZVThemeWidgetComboBox, false, nullptr), {0, 0, 100, 24}, {"8 0,0 100x24", "7 83,0 15x24"}},
    };
    for (const Case &c : cases)
    {
        RecordingContext context(120, 60, true);
        EXPECT_TRUE(ZVCurrentTheme->DrawWidget(&context, c.widget, c.rect)) << c.what;
        EXPECT_EQ(context.parts, c.parts) << c.what;
    }
    // A scrollbar without range data is not drawn.
    RecordingContext context(120, 60, true);
    EXPECT_FALSE(ZVCurrentTheme->DrawWidget(&context, Widget(kZVThemeWidgetScrollbar, true, nullptr), {0, 0, 20, 90}));
}

TEST_F(GtkThemeTest, MenusAndFocusFramesAreDrawnByTheTheme)
{
    RecordingContext context(200, 60, true);
    ZVThemeMenuItem item = {false, true, false, 1, true, true};
    ASSERT_TRUE(ZVCurrentTheme->DrawMenuItem(&context, {0, 0, 120, 22}, item));
    // The item, its mark's box and the mark, and the submenu arrow at the right.
    EXPECT_EQ(context.parts, (std::vector<std::string>{"14 0,0 120x22", "12 0,0 22x22", "11 3,3 16x16",
                                                       "16 103,0 17x22"}));
    context.parts.clear();
    item = {true, false, false, 0, false, false};
    ASSERT_TRUE(ZVCurrentTheme->DrawMenuItem(&context, {0, 30, 120, 9}, item));
    EXPECT_EQ(context.parts, (std::vector<std::string>{"15 0,34 120x1"}));

    // A focus ring shows around a control's rectangle; a chosen menu entry draws its background.
    const uint32_t width = 120, height = 40;
    std::vector<uint32_t> pixels(size_t(width) * height, 0xFFFFFFFFu);
    ZVSnapshotContext snapshot(width, height, width * 4, pixels.data(), false);
    ASSERT_TRUE(ZVCurrentTheme->DrawFocusBorder(&snapshot, {10, 10, 40, 20}));
    // The chosen entry shows in the theme's colours of a hovered item.
    item = {false, true, false, 0, false, false};
    ASSERT_TRUE(ZVCurrentTheme->DrawMenuItem(&snapshot, {60, 10, 50, 20}, item));
    auto ink = [&](int x0, int x1) {
        int count = 0;
        for (uint32_t y = 0; y < height; y++)
            for (int x = x0; x < x1; x++)
                count += (pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF;
        return count;
    };
    EXPECT_GT(ink(0, 55), 20);
    EXPECT_GT(ink(60, 120), 20);
    // Inside the ring nothing is painted.
    EXPECT_EQ(pixels[20 * width + 30] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GtkThemeTest, WidgetsDrawnByTheGtkThemeMatchTheirCapture)
{
    const uint32_t width = 320, height = 40;
    std::vector<uint32_t> pixels(size_t(width) * height, 0xFFFFFFFFu);
    ZVSnapshotContext context(width, height, width * 4, pixels.data(), false);
    static const ZVThemeRange progress = {0, 60, 100, 0};
    static const ZVThemeRange scroll = {0, 30, 100, 20};
    struct Item
    {
        ZVThemeWidget widget;
        ZVRectangle rect;
    };
    const Item items[] = {
        {Widget(kZVThemeWidgetPushButton, false, nullptr), {4, 4, 60, 28}},
        {Widget(kZVThemeWidgetCheckBox, false, nullptr, kZVThemeStateHilited), {72, 10, 16, 16}},
        {Widget(kZVThemeWidgetCheckBox, false, nullptr), {96, 10, 16, 16}},
        {Widget(kZVThemeWidgetRadioButton, false, nullptr, kZVThemeStateHilited), {120, 10, 16, 16}},
        {Widget(kZVThemeWidgetProgress, false, &progress), {144, 14, 60, 8}},
        {Widget(kZVThemeWidgetScrollbar, false, &scroll), {210, 10, 106, 16}},
    };
    for (const Item &item : items)
        EXPECT_TRUE(ZVCurrentTheme->DrawWidget(&context, item.widget, item.rect));
    // Something of each widget shows; a ticked box differs from an empty one.
    auto ink = [&](const ZVRectangle &r) {
        int count = 0;
        for (int y = r.y; y < r.y + r.height; y++)
            for (int x = r.x; x < r.x + r.width; x++)
                count += (pixels[size_t(y) * width + x] & 0xFFFFFF) != 0xFFFFFF;
        return count;
    };
    for (const Item &item : items)
        EXPECT_GT(ink(item.rect), 10) << item.widget.type;
    bool differ = false;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            differ |= pixels[size_t(10 + y) * width + 72 + x] != pixels[size_t(10 + y) * width + 96 + x];
    EXPECT_TRUE(differ);

    std::string path = ::testing::TempDir() + "zv_theme_" + std::to_string(getpid()) + ".raw";
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(pixels.data(), 4, pixels.size(), file);
    fclose(file);
    std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/display/references/gtk_widgets.png";
    std::string write = getenv("ZV_WRITE_REFERENCES") != nullptr ? "Image.fromarray(rgb).save('" + reference + "')\n" : "";
    std::vector<std::string> lines = RunPython(
        "import sys\nimport numpy as np\nfrom PIL import Image\n"
        "p = np.fromfile(sys.argv[1], dtype='<u4').reshape(" + std::to_string(height) + ", " + std::to_string(width) +
            ")\n"
            "rgb = np.dstack([(p >> 16) & 255, (p >> 8) & 255, p & 255]).astype(np.uint8)\n" + write +
            "ref = np.asarray(Image.open('" + reference + "').convert('RGB')).astype(np.int64)\n"
            "print(int((np.abs(ref - rgb.astype(np.int64)).max(axis=2) > 40).sum()))\n",
        {path});
    std::remove(path.c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(std::stoi(lines[0]), int(width * height / 50));
    // Judged from the rectangles: the button framed darker than its face; the ticked box blue
    // with a white tick in its middle, the empty one white in a grey frame; the radio a blue
    // ring round a white middle; the progress blue to 60% of its width and plain beyond; the
    // scrollbar's arrows pointing away at its ends and its thumb between them, left of the
    // middle of the track (30 of 100 less its size 20).
    const char *check = R"PY(
blue = lambda x, y: at(a, x, y)[2] - at(a, x, y)[0] > 100
want(max(at(a, 4, 18)) < max(at(a, 34, 18)) - 20, 'the button framed darker than its face')
want(blue(74, 12) and blue(86, 24) and not blue(80, 18) and min(at(a, 80, 18)) > 220, 'the ticked box: blue, a white tick')
want(not any(blue(x, y) for x in range(96, 112) for y in range(10, 26)) and min(at(a, 104, 18)) > 250
     and max(at(a, 96, 18)) < 220, 'the empty box white in a grey frame')
want(blue(122, 18) and blue(134, 18) and blue(128, 12) and not blue(128, 18), 'the radio a blue ring round a white middle')
edge = [x for x in range(144, 204) if blue(x, 18)]
want(edge and edge[0] <= 146 and abs(edge[-1] + 1 - (144 + 36)) <= 2, 'the progress blue to 60%%: %s' % edge[-1:])
want(chevron(a, (212, 12, 14, 12)) == 'left' and chevron(a, (300, 12, 14, 12)) == 'right', 'the arrows at the ends')
thumb = [r for r in runs([max(at(a, x, 18)) < 160 for x in range(226, 300)], 226) if r[1] > 8]
want(len(thumb) == 1 and thumb[0][0] + thumb[0][1] / 2 < 263, 'one thumb left of the middle: %s' % thumb)
)PY";
    const std::vector<std::string> faults = {
        "fill((76, 14, 8, 8), (75, 146, 231))",             // the tick left out
        "fill((125, 15, 6, 6), (64, 139, 230))",            // the radio filled
        "fill((182, 15, 20, 6), (53, 132, 228))",           // the progress too far
        "move((238, 12, 42, 12), 30, 0, (255, 255, 255))",  // the thumb past the middle
        "im.paste(im.crop((300, 12, 314, 24)).transpose(Image.FLIP_LEFT_RIGHT), (300, 12))", // an arrow turned
        "fill((97, 11, 14, 14), (75, 146, 231))",           // the empty box ticked blue
    };
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePicturePixels(pixels, width, height, check, faults), faults.size());
}
} // namespace
