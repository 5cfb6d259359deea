// Buttons drawn into an offscreen raster through the screen drawing context, in the engine's own
// look: push buttons up and pressed, a disabled one with embossed text, a check box and radio
// buttons with their marks, a round rectangle and a tab strip, compared against a capture kept
// in the repository and judged by what must be seen where each button's rectangle puts it.
#include "graphics/gfx_support.h"
#include "support/object_fonts.h"
#include "support/picture_judge.h"

#include "controls/button/button.h"
#include "foundation/foundation.h"
#include "graphics/screen_context.h"
#include "engine/engine.h"
#include "objects/object_appearance.h"
#include "text/font.h"
#include "display/font_list.h"
#include "display/theme.h"
#include "stacks/group.h"
#include "stacks/stack.h"

#include <string>
#include <vector>

namespace
{
const uint32_t kWhite = 0xFFFFFFFFu;

class ButtonDrawTest : public GfxTest
{
protected:
    ZVFontList *list = nullptr;
    ZVFont *font = nullptr;
    std::vector<ZVButton *> buttons;
    uint16_t saved_look = 0;

    void SetUp() override
    {
        GfxTest::SetUp();
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(objectfonts::Install("Arial", 12, list, font));
        saved_look = ZVLookAndFeel;
        ZVLookAndFeel = kZVLookAndFeelWindows95;
    }
    void TearDown() override
    {
        for (ZVButton *button : buttons)
        {
            button->font = nullptr;
            ZVObjectDelete(button);
        }
        objectfonts::Remove(list, font);
        ZVLookAndFeel = saved_look;
        ZVFoundationFinalize();
        GfxTest::TearDown();
    }

    ZVButton *Make(const char *name, ZVRectangle rect, uint8_t style)
    {
        ZVButton *button = new ZVButton();
        ZVObjectSetNameFromCString(button, name);
        button->rect = rect;
        button->borderwidth = 2;
        button->font = font;
        if (style == kZVButtonStyleCheckbox || style == kZVButtonStyleRadio)
            button->flags = (button->flags & ~uint32_t(0x7 | 0x20 | 0x40 | 0x200)) | style;
        else if (style == kZVButtonStyleRoundRect)
            button->flags = (button->flags & ~uint32_t(0x7)) | 0x40000261;
        buttons.push_back(button);
        return button;
    }
};

} // namespace

TEST_F(ButtonDrawTest, StylesAndStatesMatchTheReference)
{
    TestContext raster(240, 160);
    raster.Fill(0xFFC0C0C0u);
    ZVGraphicsContext context(raster.context);
    context.SetInk(kZVInkSrcCopy);
    context.SetOpacity(255);
    ZVButton *up = Make("OK", {8, 8, 70, 24}, kZVButtonStyleStandard);
    ZVButton *down = Make("Pressed", {86, 8, 70, 24}, kZVButtonStyleStandard);
    down->state |= kZVButtonStateHilited;
    ZVButton *off = Make("Off", {164, 8, 68, 24}, kZVButtonStyleStandard);
    off->flags |= kZVObjectFlagDisabled;
    ZVButton *check = Make("Check", {8, 44, 100, 20}, kZVButtonStyleCheckbox);
    check->state |= kZVButtonStateHilited;
    ZVButton *radio_on = Make("Radio on", {8, 68, 100, 20}, kZVButtonStyleRadio);
    radio_on->state |= kZVButtonStateHilited;
    Make("Radio off", {8, 92, 100, 20}, kZVButtonStyleRadio);
    Make("Round", {120, 44, 100, 28}, kZVButtonStyleRoundRect);
    ZVButton *tabs = Make("Tabs", {120, 84, 112, 68}, kZVButtonStyleStandard);
    tabs->flags = (tabs->flags & ~uint32_t(0x7)) | kZVButtonStyleMenu;
    tabs->menumode = kZVButtonMenuTabbed;
    ASSERT_TRUE(ZVStringCreateWithCString("One\nTwo", tabs->text));
    tabs->menuhistory = 2;
    ZVRectangle all = {0, 0, 240, 160};
    for (ZVButton *button : buttons)
        button->draw(&context, all, false, false);
    std::string reference = std::string(ZV_TEST_SOURCE_DIR) + "/tests/controls/references/button_styles.png";
    EXPECT_LE(PixelsOffReferenceFile(raster, reference), 240 * 160 / 100);
    // What must be seen, from the rectangles above: a raised and a pressed bevel, dark labels in
    // the middle of the push buttons and an embossed one (a light copy beside) on the disabled one,
    // the check mark in its white box, the dot in the hilited radio's circle and none in the
    // other, a round rectangle's cut corners, the selected tab standing above the other, and the
    // tab pane framed and empty.
    int32_t margin = check->leftmargin;
    std::string geometry = "lm = " + std::to_string(margin) + "\nth = " + std::to_string(ZVButtonFontAscent(tabs) + 10) +
                           "\nw0 = " + std::to_string(ZVButtonTabWidth(tabs, 0)) +
                           "\nw1 = " + std::to_string(ZVButtonTabWidth(tabs, 1)) + "\n";
    const char *check_body = R"PY(
bg = (192, 192, 192)
def bevel(box):
    x, y, w, h = box
    return sum(luma(part(a, (x + 3, y, w - 6, 3))).ravel()) - sum(luma(part(a, (x + 3, y + h - 3, w - 6, 3))).ravel())
want(bevel((8, 8, 70, 24)) > 0, 'the up button is raised')
want(bevel((86, 8, 70, 24)) < 0, 'the pressed button is sunken')
want(dark(a, (8 + 23, 12, 24, 16)) >= 10, 'the label OK in the middle of its button')
want(dark(a, (86 + 10, 12, 50, 16)) >= 20, 'the label Pressed in the middle of its button')
want(dark(a, (174, 12, 48, 16)) >= 10 and like(a, (174, 12, 48, 16), (255, 255, 255), 30) > 0.015,
     'the disabled label embossed: a light copy beside the dark one')
want(like(a, (31, 12, 24, 16), (255, 255, 255), 30) == 0, 'the enabled label without the light copy')
bx, by = 8 + lm - 2, 44 + (20 - 13) // 2 + 1
inside = (bx + 3, by + 3, 7, 7)
want(dark(a, inside) >= 8 and like(a, inside, (255, 255, 255), 10) > 0.2, 'the check mark in its white box')
rb, rc = 8 + lm, 68 + 10
want(dark(a, (rb + 3, rc - 2, 4, 4)) >= 10, 'the dot of the hilited radio')
ob, oc = 8 + lm, 92 + 10
want(dark(a, (ob + 3, oc - 2, 4, 4)) == 0 and like(a, (ob + 2, oc - 3, 6, 6), (255, 255, 255), 10) > 0.8,
     'no dot in the radio that is off')
for y in (44, 68, 92):
    want(dark(a, (8 + lm + 16, y + 4, 60, 12)) >= 20, 'the label right of the mark at %d' % y)
want(dark(a, (120, 44, 2, 2)) == 0 and dark(a, (218, 70, 2, 2)) == 0, 'the round rectangle has round corners')
want(dark(a, (150, 44, 40, 3)) >= 30 and dark(a, (150, 69, 40, 3)) >= 30, 'the round rectangle framed')
want(dark(a, (150, 50, 40, 16)) >= 20, 'the label Round')
def top(x):
    rows = inked_rows(a, (x, 84, 1, th), bg)
    return rows[0] if rows else 999
want(top(122 + w0 + w1 // 2) < top(122 + w0 // 2) < 999, 'the selected tab above the other')
want(len(inked_rows(a, (120, 84 + th + 2, 4, 68 - th - 4), bg)) == 68 - th - 4, 'the pane framed on the left')
want(like(a, (126, 84 + th + 6, 100, 68 - th - 12), bg, 8) > 0.99, 'the pane empty')
)PY";
    const std::vector<std::string> faults = {
        "fill((8 + lm + 2, 78 - 3, 6, 6), 'white')",                 // the radio's dot removed
        "fill((8 + lm + 3, 102 - 2, 4, 4), 'black')",                // a dot in the radio that is off
        "fill((8 + lm + 1, 48 + 3, 9, 8), 'white')",                 // the check mark removed
        "flip((8, 8, 70, 24))",                                      // the up button drawn pressed
        "fill((86 + 4, 12, 62, 16), (192, 192, 192))",               // the pressed label gone
        // the disabled label without its light copy
        "p = np.asarray(im).copy()\nq = p[12:28, 174:222]\nq[(q >= 225).all(axis=2)] = 192\nim.paste(Image.fromarray(p))",
        "fill((120, 44, 3, 3), 'black')",                            // a square corner
        "fill((122 + w0, 84, w1, 4), (192, 192, 192))",              // the selected tab lowered
        "fill((150, 84 + th + 15, 30, 2), 'black')",                 // a line in the pane
        "move((8 + lm + 14, 44, 80, 20), 0, 24, (192, 192, 192))",   // a label moved off its mark
    };
    std::vector<std::string> placed;
    for (const std::string &fault : faults)
        placed.push_back(geometry + fault);
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(
        JudgePicturePixels(raster.Pixels(), raster.Width(), raster.Height(), geometry + check_body, placed), faults.size());
    // A transparent button draws only its label: no fill, no border.
    TestContext bare(60, 30);
    bare.Fill(kWhite);
    ZVGraphicsContext bare_context(bare.context);
    ZVButton *clear = Make("", {0, 0, 60, 30}, kZVButtonStyleStandard);
    clear->flags &= ~uint32_t(kZVObjectFlagOpaque | kZVObjectFlagShowBorder);
    clear->draw(&bare_context, {0, 0, 60, 30}, false, false);
    uint32_t marked = 0;
    for (uint32_t pixel : bare.Pixels())
        marked += pixel != kWhite;
    EXPECT_EQ(marked, 0u);
}

namespace
{
// A theme that draws nothing and records what it was asked to draw.
class RecordingTheme : public ZVTheme
{
public:
    struct Call
    {
        std::string what;
        int32_t state, attributes;
        ZVRectangle rect;
    };
    std::vector<Call> calls;

    bool Load() override { return true; }
    void Unload() override {}
    int32_t GetKind() override { return 6; }
    uint16_t GetLookAndFeel() override { return kZVLookAndFeelWindows95; }
    int32_t GetMetric(int32_t index) override { return index == 0 ? -1 : index == 1 ? 12 : index == 2 ? 11 : index <= 4 ? 2 : 0; }
    bool IsSupported(ZVThemeWidgetType type) override
    {
        return type == kZVThemeWidgetTabPane || type == kZVThemeWidgetTabItem;
    }
    bool GetWidgetRect(const ZVThemeWidget &, int32_t, const ZVRectangle &, ZVRectangle &) override { return false; }
    bool DrawWidget(ZVDrawingContext *, const ZVThemeWidget &widget, const ZVRectangle &rect) override
    {
        calls.push_back({widget.type == kZVThemeWidgetTabPane ? "pane" : "tab", widget.state, widget.attributes, rect});
        return true;
    }
    int32_t HitTest(const ZVThemeWidget &, int16_t, int16_t, const ZVRectangle &) override { return 0; }
    bool HasFeature(uint32_t feature) override { return feature < 32 && (features >> feature & 1) != 0; }
    uint32_t features = 0; // bit n: the theme's setting n
    bool GetMenuColor(const ZVThemeWidget &, int32_t, ZVStringRef &) override { return false; }
    int32_t GetMenuMetric(int32_t) override { return 0; }
    bool DrawTooltipBackground(ZVDrawingContext *, const ZVRectangle &) override { return false; }
    void SetTooltipTextColor(ZVDrawingContext *) override {}
    int32_t GetGeneration() override { return 0; }
    bool DrawMenuBarItem(ZVDrawingContext *, const ZVRectangle &rect, bool pressed, bool hover, bool disabled) override
    {
        calls.push_back({"bar", (pressed ? 2 : 0) | (hover ? 0x10 : 0) | (disabled ? 1 : 0), 0, rect});
        return true;
    }
    bool DrawMenuItem(ZVDrawingContext *, const ZVRectangle &rect, const ZVThemeMenuItem &item) override
    {
        std::string what = item.separator ? "separator" : "item";
        if (item.mark != 0)
            what += item.mark == 1 ? " check" : " radio";
        if (item.hilited)
            what += " set";
        if (item.cascade)
            what += " cascade";
        calls.push_back({what, (item.pressed ? 2 : 0) | (item.disabled ? 1 : 0), 0, rect});
        return true;
    }
};
} // namespace

// Under a theme with tab elements a tab strip is its pane and tabs: the selected tab the full row
// high, the others lowered, the pane drawn as the selected tab is reached, the first and last
// tabs marked, a disabled tab so; the tab geometry follows the theme's metrics. Items of a built
// menu and the pulldowns of the stack's menu bar go to the theme's menu drawing, and the engine
// then draws no fill, border or mark of its own.
TEST_F(ButtonDrawTest, ThemeDrawsTabsAndMenuEntries)
{
    RecordingTheme theme;
    ZVTheme *saved = ZVCurrentTheme;
    ZVCurrentTheme = &theme;
    TestContext raster(240, 160);
    raster.Fill(kWhite);
    ZVGraphicsContext context(raster.context);
    ZVButton *tabs = Make("Tabs", {10, 10, 200, 80}, kZVButtonStyleStandard);
    tabs->flags = (tabs->flags & ~uint32_t(0x7)) | kZVButtonStyleMenu;
    tabs->menumode = kZVButtonMenuTabbed;
    ASSERT_TRUE(ZVStringCreateWithCString("One\nTwo\n(Three", tabs->text));
    tabs->menuhistory = 2;
    tabs->draw(&context, {0, 0, 240, 160}, false, false);
    int32_t th = ZVButtonFontAscent(tabs) + 10;
    ASSERT_EQ(tabs->ntabs, 3u);
    int32_t x = 10 + 2;
    struct Want
    {
        const char *what;
        int32_t state, attributes;
        bool lowered;
    };
    const Want wants[] = {{"tab", 0, kZVThemeAttributeTabFirst, true},
                          {"pane", 0, 0, false},
                          {"tab", kZVThemeStateHilited, 0, false},
                          {"tab", kZVThemeStateDisabled, kZVThemeAttributeTabLast, true}};
    ASSERT_EQ(theme.calls.size(), 4u);
    uint32_t tab = 0;
    for (size_t i = 0; i < 4; i++)
    {
        const RecordingTheme::Call &call = theme.calls[i];
        EXPECT_EQ(call.what, wants[i].what) << i;
        EXPECT_EQ(call.state, wants[i].state) << i;
        EXPECT_EQ(call.attributes, wants[i].attributes) << i;
        if (call.what == "pane")
        {
            EXPECT_EQ(call.rect.y, 10 + th);
            EXPECT_EQ(call.rect.height, 80 - th);
            continue;
        }
        EXPECT_EQ(call.rect.x, x) << i;
        EXPECT_EQ(call.rect.y, 10 + (wants[i].lowered ? 2 : 0)) << i;
        EXPECT_EQ(call.rect.y + call.rect.height, 10 + th) << i;
        EXPECT_EQ(call.rect.width, ZVButtonTabWidth(tabs, tab)) << i;
        x += call.rect.width;
        tab++;
    }
    EXPECT_EQ(ZVButtonTabAtPoint(tabs, int16_t(theme.calls[2].rect.x + 3), 12), 1);
    EXPECT_EQ(ZVButtonTabsWidth(tabs), uint32_t(x - 12 + 11));

    // Menu entries: a set check item, a separator, a highlighted cascade item, a disabled item,
    // and a pulldown in the menu-bar group with its menu open.
    theme.calls.clear();
    raster.Fill(kWhite);
    ZVButton *check = Make("Check", {10, 10, 100, 20}, kZVButtonStyleCheckbox);
    check->flags = kZVButtonFlagsMenuItem;
    check->flags = (check->flags & ~uint32_t(0x7)) | kZVButtonStyleCheckbox;
    check->entrykind = 1;
    check->state |= kZVButtonStateHilited;
    ZVButton *separator = Make("-", {10, 32, 100, 2}, kZVButtonStyleStandard);
    separator->flags = kZVButtonFlagsSeparator;
    separator->entrykind = 2;
    ZVButton *cascade = Make("More", {10, 36, 100, 20}, kZVButtonStyleStandard);
    cascade->flags = (kZVButtonFlagsMenuItem & ~uint32_t(0x7)) | kZVButtonStyleMenu;
    cascade->menumode = kZVButtonMenuCascade;
    cascade->entrykind = 1;
    cascade->state |= kZVButtonStateArmed;
    ZVButton *off = Make("Off", {10, 58, 100, 20}, kZVButtonStyleStandard);
    off->flags = kZVButtonFlagsMenuItem | kZVObjectFlagDisabled;
    off->entrykind = 1;
    ZVStack *stack = new ZVStack();
    ZVGroup *bar = new ZVGroup();
    ZVObjectSetNameFromCString(bar, "Bar");
    ZVValueRelease(stack->menubar);
    ASSERT_TRUE(ZVNameCreate(ZVNameGetString(bar->name), stack->menubar));
    bar->owner = stack;
    ZVButton *file = Make("File", {120, 10, 60, 20}, kZVButtonStyleStandard);
    file->flags = (file->flags & ~uint32_t(0x7)) | kZVButtonStyleMenu;
    file->menumode = kZVButtonMenuPulldown;
    file->state |= kZVButtonStateMenuOpen;
    file->owner = bar;
    for (ZVButton *button : {check, separator, cascade, off, file})
        button->draw(&context, {0, 0, 240, 160}, false, false);
    std::vector<std::string> drawn;
    for (const RecordingTheme::Call &call : theme.calls)
        drawn.push_back(call.what + "/" + std::to_string(call.state));
    EXPECT_EQ(drawn, (std::vector<std::string>{"item check set/0", "separator/1", "item cascade/2", "item/1", "bar/2"}));
    // No fill, border or mark of the engine's: the corners and the check box area stay white.
    for (ZVButton *button : {check, cascade, off, file})
    {
        EXPECT_EQ(raster.Pixel(button->rect.x + 1, button->rect.y + 1), kWhite) << button->rect.y;
        EXPECT_EQ(raster.Pixel(button->rect.x + button->rect.width - 2, button->rect.y + button->rect.height - 2), kWhite);
    }
    file->owner = nullptr;
    file->state &= ~uint32_t(kZVButtonStateMenuOpen);
    bar->owner = nullptr;
    ZVObjectDelete(bar);
    ZVObjectDelete(stack);
    ZVCurrentTheme = saved;
}

// The theme marks the hovered tab (hover), the tab pressed in a strip that picks on release while
// the mouse is over it (pressed and hover), and draws the pane first when its setting 3 asks.
TEST_F(ButtonDrawTest, ThemeTabsShowHoverAndPress)
{
    RecordingTheme theme;
    ZVTheme *saved = ZVCurrentTheme;
    ZVCurrentTheme = &theme;
    TestContext raster(240, 120);
    ZVGraphicsContext context(raster.context);
    ZVButton *tabs = Make("Tabs", {10, 10, 200, 80}, kZVButtonStyleStandard);
    tabs->flags = (tabs->flags & ~uint32_t(0x7)) | kZVButtonStyleMenu;
    tabs->menumode = kZVButtonMenuTabbed;
    ASSERT_TRUE(ZVStringCreateWithCString("One\nTwo\nThree\n(Four", tabs->text));
    tabs->menuhistory = 2;
    ZVButtonSplitTabs(tabs);
    int16_t third_x = int16_t(ZVButtonTabsStart(tabs) + ZVButtonTabWidth(tabs, 0) + ZVButtonTabWidth(tabs, 1) + 3);
    struct Case
    {
        uint32_t features;
        int16_t hover;    // the hover tab; -1 none
        bool pressing;    // the mouse down on the third tab and still over it
        const char *drawn; // what the theme was asked to draw, with the state
    };
    const Case cases[] = {
        {0, -1, false, "tab/0 pane/0 tab/4 tab/0 tab/1"},
        {1, 0, false, "tab/16 pane/0 tab/4 tab/0 tab/1"},
        {1, 3, false, "tab/0 pane/0 tab/4 tab/0 tab/1"},      // a disabled tab shows no hover
        {1 | 4, -1, true, "tab/0 pane/0 tab/4 tab/18 tab/1"}, // picks on release: the press shows
        {1, -1, true, "tab/0 pane/0 tab/4 tab/0 tab/1"},      // picks at once: no pressed tab
        {8, -1, false, "pane/0 tab/0 tab/4 tab/0 tab/1"},
    };
    for (const Case &c : cases)
    {
        theme.features = c.features;
        theme.calls.clear();
        ZVButtonHoverTab = c.hover;
        tabs->hovering = c.hover >= 0;
        ZVButtonMouseIsDown = c.pressing;
        tabs->state = c.pressing ? tabs->state | kZVControlStatePressed : tabs->state & ~uint32_t(kZVControlStatePressed);
        ZVButtonPressedTab = 2;
        tabs->mx = third_x;
        tabs->my = 15;
        tabs->draw(&context, {0, 0, 240, 120}, false, false);
        std::string drawn;
        for (const RecordingTheme::Call &call : theme.calls)
            drawn += (drawn.empty() ? "" : " ") + call.what + "/" + std::to_string(call.state);
        EXPECT_EQ(drawn, c.drawn) << c.features << " " << c.hover << " " << c.pressing;
    }
    ZVButtonHoverTab = -1;
    ZVButtonMouseIsDown = false;
    tabs->hovering = false;
    tabs->state &= ~uint32_t(kZVControlStatePressed);
    ZVCurrentTheme = saved;
}

// The tab strip in the "Windows 95" look: the selected tab's black right edge, the tab before it
// without a right edge of its own, the tab after it and the last tab with theirs, the others
// filled with the button's own shadow colour; a disabled strip embosses every tab's text. In the
// "Macintosh" look: trapezoid tabs outlined in black, the selected one in the back colour open
// onto the pane, the one pressed (picking on release) in the pressed gray, the others in the
// shadow colour, and the pane framed in black.
TEST_F(ButtonDrawTest, TabStripsInTheEngineLooks)
{
    const ZVColor red = {0xFF0000, 0xFFFF, 0, 0, 0}, cream = {0xFFFFC8, 0xFFFF, 0xFFFF, 0xC8C8, 0};
    ZVButton *tabs = Make("Tabs", {10, 10, 220, 80}, kZVButtonStyleStandard);
    tabs->flags = (tabs->flags & ~uint32_t(0x7)) | kZVButtonStyleMenu;
    tabs->menumode = kZVButtonMenuTabbed;
    ASSERT_TRUE(ZVStringCreateWithCString("One\nTwo\nThree", tabs->text));
    tabs->menuhistory = 2;
    ASSERT_TRUE(ZVObjectSetColorSlot(tabs, kZVColorSlotShadow, &red, nullptr));
    ASSERT_TRUE(ZVObjectSetColorSlot(tabs, kZVColorSlotBack, &cream, nullptr));
    int32_t ascent = ZVButtonFontAscent(tabs);
    std::string geometry = "t, A = 10, " + std::to_string(ascent) + "\nk = [";
    for (const char *name : {"One", "Two", "Three"})
    {
        ZVStringRef text = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString(name, text));
        geometry += std::to_string(ZVButtonTextWidth(tabs, text)) + ", ";
        ZVValueRelease(text);
    }
    geometry += "]\nred, cream = (255, 0, 0), (255, 255, 200)\n";

    // "Windows 95": tabs advance by k + 12 from x = 12; the row is A + 10 high.
    const char *win95 = R"PY(
th = A + 10
x = [12, 12 + k[0] + 12, 12 + k[0] + k[1] + 24]
want(dark(a, (x[1] + k[1] + 14, t + 3, 1, th - 3)) == th - 3, 'the selected tab has a black right edge')
want(dark(a, (x[2] + k[2] + 13, t + 5, 1, th - 6)) == th - 6, 'the last tab has a black right edge')
want(dark(a, (x[1] + 1, t + 5, 1, th - 6)) == 0, 'the tab before the selected one has no right edge over it')
want(like(a, (x[0] + 4, t + 3, k[0] + 5, 3), red, 30) == 1.0, 'the first tab in the shadow colour')
want(like(a, (x[1] + 3, t + 3, k[1] + 8, 3), cream, 30) == 1.0, 'the selected tab in the back colour')
)PY";
    const std::vector<std::string> win95_faults = {
        "fill((x[1] + k[1] + 14, t + 3, 1, th - 3), cream)",  // the selected tab's edge missing
        "fill((x[2] + k[2] + 13, t + 5, 1, th - 6), (192, 192, 192))", // the last tab's edge missing
        "fill((x[1] + 1, t + 5, 1, th - 6), 'black')",        // an edge left of the selected tab
        "fill((x[0] + 3, t + 2, k[0] + 7, th - 3), cream)",   // the first tab in the back colour
    };
    std::vector<std::string> placed;
    std::string win95_geometry = geometry + "x = [12, 12 + k[0] + 12, 12 + k[0] + k[1] + 24]\nth = A + 10\n";
    for (const std::string &fault : win95_faults)
        placed.push_back(win95_geometry + fault);
    {
        TestContext raster(240, 100);
        raster.Fill(0xFFC0C0C0u);
        ZVGraphicsContext context(raster.context);
        tabs->draw(&context, {0, 0, 240, 100}, false, false);
        EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(
            JudgePicturePixels(raster.Pixels(), raster.Width(), raster.Height(), geometry + win95, placed),
            win95_faults.size());
    }
    // Disabled, the text of every tab is embossed: a light copy one pixel right and down.
    const char *embossed = R"PY(
x0 = 12 + 8
want(like(a, (x0, t + 4, k[0] + 2, A + 4), (255, 255, 255), 30) > 0.02, 'a light copy of the first tab text')
)PY";
    const std::vector<std::string> embossed_faults = {
        "p = np.asarray(im).copy()\nq = p[t + 4:t + A + 8, 20:22 + k[0]]\nq[(q >= 225).all(axis=2)] = 255, 0, 0\n"
        "im.paste(Image.fromarray(p))"};
    placed.clear();
    for (const std::string &fault : embossed_faults)
        placed.push_back(geometry + fault);
    for (bool disabled : {true, false})
    {
        TestContext raster(240, 100);
        raster.Fill(0xFFC0C0C0u);
        ZVGraphicsContext context(raster.context);
        tabs->flags = disabled ? tabs->flags | kZVObjectFlagDisabled : tabs->flags & ~uint32_t(kZVObjectFlagDisabled);
        tabs->draw(&context, {0, 0, 240, 100}, false, false);
        PictureVerdict verdict = JudgePicturePixels(raster.Pixels(), raster.Width(), raster.Height(), geometry + embossed,
                                                    disabled ? placed : std::vector<std::string>{});
        if (disabled)
            EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(verdict, embossed_faults.size());
        else
            EXPECT_FALSE(verdict.picture.empty()) << "an enabled strip has no embossed text";
    }
    tabs->flags &= ~uint32_t(kZVObjectFlagDisabled);

    // "Macintosh": tabs h = A + 8 high advance by k + 2h/3 + 9 from x = 12; the first is pressed.
    ZVLookAndFeel = kZVLookAndFeelMacintosh;
    ZVButtonMouseIsDown = true;
    tabs->state |= kZVControlStatePressed;
    ZVButtonPressedTab = 0;
    tabs->mx = 14 + int16_t(ZVButtonTabWidth(tabs, 0) / 2);
    tabs->my = 15;
    ASSERT_EQ(ZVButtonShownPressedTab(tabs), 0);
    const char *mac = R"PY(
h = A + 8
w = [n + 2 * h // 3 + 9 for n in k]
x = [12, 12 + w[0], 12 + w[0] + w[1]]
def inner(i):
    # Inside the left slope, before the text.
    return (x[i] + h // 3 + 1, t + 3, 2, h - 6)
want(like(a, inner(0), (112, 112, 112), 12) == 1.0, 'the pressed tab in the pressed gray')
want(like(a, inner(1), cream, 12) == 1.0, 'the selected tab in the back colour')
want(like(a, inner(2), red, 12) == 1.0, 'the other tab in the shadow colour')
mid = [x[i] + w[i] // 2 for i in range(3)]
want(all(dark(a, (m, t, 1, 1)) == 1 for m in mid), 'each tab outlined in black along its top')
want(dark(a, (mid[0], t + h, 1, 1)) == 1 and dark(a, (mid[2], t + h, 1, 1)) == 1, 'the other tabs closed below')
want(dark(a, (mid[1] - 3, t + h, 6, 1)) == 0, 'the selected tab open onto the pane')
side = 89 - (t + h + 2)
want(dark(a, (10, t + h + 2, 1, side)) == side and dark(a, (60, 89, 100, 1)) == 100, 'the pane framed in black')
)PY";
    const std::vector<std::string> mac_faults = {
        "fill((x[0] + h // 3 + 1, t + 3, 2, h - 6), red)",          // the press not shown
        "fill((mid[1] - 3, t + h, 6, 1), 'black')",                 // the selected tab closed
        "fill((mid[2], t, 1, 1), (192, 192, 192))",                 // the outline missing
        "fill((10, t + h + 2, 1, 40), cream)",                      // the pane unframed
    };
    std::string mac_geometry = geometry + "h = A + 8\nw = [n + 2 * h // 3 + 9 for n in k]\nx = [12, 12 + w[0], 12 + w[0] + w[1]]\n"
                               "mid = [x[i] + w[i] // 2 for i in range(3)]\n";
    placed.clear();
    for (const std::string &fault : mac_faults)
        placed.push_back(mac_geometry + fault);
    {
        TestContext raster(240, 100);
        raster.Fill(0xFFC0C0C0u);
        ZVGraphicsContext context(raster.context);
        tabs->draw(&context, {0, 0, 240, 100}, false, false);
        EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(
            JudgePicturePixels(raster.Pixels(), raster.Width(), raster.Height(), geometry + mac, placed), mac_faults.size());
    }
    ZVButtonMouseIsDown = false;
    tabs->state &= ~uint32_t(kZVControlStatePressed);
}

// Option buttons without a theme in each look: "Windows 95" a down-arrow button at the right in
// a sunken frame, the label in the part left of it; "Motif" the 12 x 8 indicator at the right;
// "Macintosh" the rounded popup box with its double arrow; the label dark in each, and a disabled
// "Macintosh" label in the display gray.
TEST_F(ButtonDrawTest, OptionButtonsInTheEngineLooks)
{
    struct Case
    {
        uint16_t look;
        bool disabled;
        const char *check; // over a (the picture), with x, y, w, h the button's rectangle
    };
    const Case cases[] = {
        {kZVLookAndFeelWindows95, false, R"PY(
s = h - 4
want(dark(a, (x + w - 2 - s + 3, y + 5, s - 6, h - 10)) >= 6, 'the down arrow at the right')
box = (x + w - 2 - s, y + 4, 4, h - 8)
want(like(a, box, (255, 255, 255), 30) >= 0.2 and dark(a, (x + w - 7, y + 4, 4, h - 8)) >= h - 8, 'the arrow button raised')
want(dark(a, (x + 4, y + 4, w - s - 10, h - 8)) >= 10, 'the label left of the arrow')
)PY"},
        {kZVLookAndFeelMotif, false, R"PY(
ix = x + w - 6 - 2 - 12 + 2
iy = y + (h - 8) // 2
want(like(a, (ix, iy, 12, 1), (255, 255, 255), 30) == 1.0 and dark(a, (ix, iy + 7, 12, 1)) >= 8, 'the raised indicator')
want(dark(a, (x + 4, y + 4, w - 30, h - 8)) >= 10, 'the label')
)PY"},
        {kZVLookAndFeelMacintosh, false, R"PY(
want(dark(a, (x + w - h + 2, y + 3, h - 4, h - 6)) >= 6, 'the double arrow at the right')
want(dark(a, (x + w // 3, y, w // 3, 1)) >= w // 3 - 1, 'the box outlined in black')
want(dark(a, (x + 4, y + 4, w - h - 8, h - 8)) >= 10, 'the label')
)PY"},
        {kZVLookAndFeelMacintosh, true, R"PY(
gray = [p for p in part(a, (x + 4, y + 4, w - h - 8, h - 8)).reshape(-1, 3) if abs(int(p[0]) - 128) <= 16 and abs(int(p[2]) - 128) <= 16]
want(len(gray) >= 10, 'the disabled label in gray')
want(dark(a, (x + 4, y + 4, w - h - 8, h - 8), 90) == 0, 'and not black')
)PY"},
    };
    for (const Case &c : cases)
    {
        // The inside painted over; the arrow part alone painted over (the disabled label's
        // check is about the label only).
        std::vector<std::string> faults = {"fill((x + 2, y + 2, w - 4, h - 4), (192, 192, 192))"};
        if (!c.disabled)
            faults.push_back("fill((x + w - 30, y + 2, 28, h - 4), (192, 192, 192))");
        ZVLookAndFeel = c.look;
        TestContext raster(200, 60);
        raster.Fill(0xFFC0C0C0u);
        ZVGraphicsContext context(raster.context);
        ZVButton *option = Make("Opt", {20, 16, 140, 26}, kZVButtonStyleStandard);
        option->flags = (option->flags & ~uint32_t(0x7)) | kZVButtonStyleMenu;
        if (c.disabled)
            option->flags |= kZVObjectFlagDisabled;
        option->menumode = kZVButtonMenuOption;
        ASSERT_TRUE(ZVStringCreateWithCString("Choice\nOther", option->text));
        ASSERT_TRUE(ZVStringCreateWithCString("Choice", option->label));
        option->draw(&context, {0, 0, 200, 60}, false, false);
        std::string geometry = "x, y, w, h = 20, 16, 140, 26\n";
        std::vector<std::string> placed;
        for (const std::string &fault : faults)
            placed.push_back(geometry + fault);
        EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(
            JudgePicturePixels(raster.Pixels(), raster.Width(), raster.Height(), geometry + c.check, placed), faults.size());
    }
}

// Marks and frames without a theme in the "Macintosh" and "Motif" looks. "Macintosh": a push
// button's rounded black outline over the back colour, the display gray while hilited; a check
// box's 12 x 12 black box with the check while hilited, only a gray inner box while disabled; a
// radio button's round picture with the black dot while hilited. "Motif": a check box's box
// raised or sunken with the hilite colour inside while hilited, a radio button's diamond.
TEST_F(ButtonDrawTest, MarksAndFramesInTheMacintoshAndMotifLooks)
{
    struct Case
    {
        uint16_t look;
        uint8_t style;
        bool hilited, disabled;
        const char *check; // x, y, w, h the button's rectangle; bx, by the mark's box; b, c the radio's
    };
    const Case cases[] = {
        {kZVLookAndFeelMacintosh, kZVButtonStyleStandard, false, false, R"PY(
want(dark(a, (x + 10, y, w - 20, 1)) == w - 20 and dark(a, (x + 10, y + h - 1, w - 20, 1)) == w - 20, 'outlined in black')
want(dark(a, (x, y, 1, 1)) == 0 and dark(a, (x + w - 1, y + h - 1, 1, 1)) == 0, 'with round corners')
want(like(a, (x + 4, y + 4, 6, h - 8), (192, 192, 192), 12) == 1.0, 'the back colour inside')
)PY"},
        {kZVLookAndFeelMacintosh, kZVButtonStyleStandard, true, false, R"PY(
want(like(a, (x + 4, y + 4, 6, h - 8), (128, 128, 128), 16) == 1.0, 'the display gray inside while hilited')
want(dark(a, (x + 10, y, w - 20, 1)) == w - 20, 'outlined in black')
)PY"},
        {kZVLookAndFeelMacintosh, kZVButtonStyleCheckbox, true, false, R"PY(
want(dark(a, (bx, by, 12, 1)) == 12 and dark(a, (bx, by + 11, 12, 1)) == 12, 'the box outlined in black')
want(dark(a, (bx + 2, by + 2, 8, 8)) >= 8, 'the check inside')
)PY"},
        {kZVLookAndFeelMacintosh, kZVButtonStyleCheckbox, false, false, R"PY(
want(dark(a, (bx, by, 12, 1)) == 12, 'the box outlined in black')
want(dark(a, (bx + 3, by + 3, 6, 6)) == 0, 'no check')
)PY"},
        {kZVLookAndFeelMacintosh, kZVButtonStyleCheckbox, true, true, R"PY(
want(dark(a, (bx + 1, by + 1, 10, 10), 100) == 0, 'nothing black in the box while disabled')
want(like(a, (bx + 1, by + 1, 10, 1), (128, 128, 128), 16) == 1.0, 'the inner box in gray')
)PY"},
        {kZVLookAndFeelMacintosh, kZVButtonStyleRadio, true, false, R"PY(
want(dark(a, (b + 3, c - 1, 2, 2)) == 4, 'the dot')
want(dark(a, (b + 3, c - 6, 2, 1)) == 2 and dark(a, (b + 3, c + 5, 2, 1)) == 2, 'the ring')
want(like(a, (b + 4, c - 4, 1, 1), (255, 255, 255), 30) == 1.0, 'white between dot and ring')
)PY"},
        {kZVLookAndFeelMacintosh, kZVButtonStyleRadio, false, false, R"PY(
want(dark(a, (b + 2, c - 2, 4, 4)) == 0, 'no dot')
want(dark(a, (b + 3, c - 6, 2, 1)) == 2, 'the ring')
)PY"},
        {kZVLookAndFeelMotif, kZVButtonStyleCheckbox, true, false, R"PY(
box = (bx + 2, by - 1)
want(dark(a, (box[0], box[1], 13, 1)) >= 11, 'sunken: dark along the top')
inside = (box[0] + 3, box[1] + 3, 7, 7)
want(ink(a, inside, (192, 192, 192)) == 49 and like(a, inside, at(a, inside[0], inside[1]), 8) == 1.0, 'the hilite colour inside')
)PY"},
        {kZVLookAndFeelMotif, kZVButtonStyleRadio, false, false, R"PY(
want(like(a, (b + 6, c - 5, 1, 1), (255, 255, 255), 30) == 1.0, 'the upper edge light')
want(dark(a, (b + 6, c + 3, 1, 1), 150) == 1, 'the lower edge dark')
want(like(a, (b + 12, c - 4, 3, 3), (192, 192, 192), 12) == 1.0, 'nothing right of the diamond')
)PY"},
    };
    for (const Case &c : cases)
    {
        ZVLookAndFeel = c.look;
        TestContext raster(160, 50);
        raster.Fill(0xFFC0C0C0u);
        ZVGraphicsContext context(raster.context);
        ZVButton *button = Make(c.style == kZVButtonStyleStandard ? "OK" : "Mark", {20, 12, 100, 24}, c.style);
        if (c.style == kZVButtonStyleStandard)
            button->flags |= kZVObjectFlagThreeD | kZVObjectFlagShowBorder | kZVObjectFlagOpaque;
        if (c.hilited)
            button->state |= kZVButtonStateHilited;
        if (c.disabled)
            button->flags |= kZVObjectFlagDisabled;
        button->draw(&context, {0, 0, 160, 50}, false, false);
        int32_t lm = button->leftmargin;
        std::string geometry = "x, y, w, h = 20, 12, 100, 24\nbx, by = " + std::to_string(20 + lm - 2) + ", " +
                               std::to_string(12 + (24 - 13) / 2 + 1) + "\nb, c = " + std::to_string(20 + lm) + ", " +
                               std::to_string(12 + 12) + "\n";
        // The whole button painted over in the background must fail every case.
        std::vector<std::string> placed = {geometry + "fill((x, y, w, h), (192, 192, 192))"};
        SCOPED_TRACE(std::to_string(c.look) + " " + std::to_string(c.style) + " " + std::to_string(c.hilited) +
                     std::to_string(c.disabled));
        EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(
            JudgePicturePixels(raster.Pixels(), raster.Width(), raster.Height(), geometry + c.check, placed), 1u);
    }
}

// The "Windows 95" focus rectangle of a one-line check box lies around its text, not inside the
// face; the "Motif" cascade arrow is a triangle light along its upper edge and dark along its
// lower edge, filled with the hilite colour while armed.
TEST_F(ButtonDrawTest, FocusRectangleAndCascadeArrow)
{
    TestContext raster(240, 80);
    raster.Fill(0xFFC0C0C0u);
    ZVGraphicsContext context(raster.context);
    ZVButton *check = Make("Check", {10, 10, 120, 24}, kZVButtonStyleCheckbox);
    check->state |= kZVControlStateFocused;
    ZVLookAndFeel = kZVLookAndFeelWindows95;
    check->draw(&context, {0, 0, 240, 80}, false, false);
    ZVButton *cascade = Make("More", {140, 10, 90, 24}, kZVButtonStyleStandard);
    cascade->flags = (kZVButtonFlagsMenuItem & ~uint32_t(0x7)) | kZVButtonStyleMenu;
    cascade->menumode = kZVButtonMenuCascade;
    cascade->state |= kZVButtonStateArmed;
    ZVLookAndFeel = kZVLookAndFeelMotif;
    cascade->draw(&context, {0, 0, 240, 80}, false, false);
    int32_t ascent = 0, descent = 0;
    ZVButtonFontMetrics(check, ascent, descent);
    ZVStringRef name = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("Check", name));
    int32_t width = int32_t(ZVButtonTextWidth(check, name));
    ZVValueRelease(name);
    std::string geometry = "A, D, tw, lm = " + std::to_string(ascent) + ", " + std::to_string(descent) + ", " +
                           std::to_string(width) + ", " + std::to_string(check->leftmargin) + "\n"
                           "cx, cy, cw, ch = 140, 10, 90, 24\n";
    const char *body = R"PY(
# The text of the check box starts lm + 13 right of its left edge, less 2.
tx = 10 + 2 + lm - 2 + lm + 13
want(dark(a, (80, 10 + 3, 40, 1)) == 0 and dark(a, (80, 10 + 24 - 4, 40, 1)) == 0, 'no focus rectangle inside the face')
want(dark(a, (tx + tw, 10 + 6, 1, 12)) >= 4, 'a dotted edge right of the text')
tip, back = cx + cw - ch // 4 - 1, cx + cw - ch // 4 - ch // 2 + 2
mid = cy + ch // 2
want(like(a, (back + 2, mid - 1, 2, 2), at(a, back + 3, mid), 8) == 1.0 and not near(at(a, back + 3, mid), (192, 192, 192), 20),
     'the arrow filled with the hilite colour')
)PY";
    const std::vector<std::string> faults = {
        "fill((80, 10 + 3, 40, 1), 'black')",                                      // an edge inside the face
        "fill((10 + 2 + lm - 2 + lm + 13 + tw, 10 + 3, 1, 18), (192, 192, 192))",   // no edge beside the text
        "fill((140 + 90 - 24 // 4 - 24 // 2, 10 + 6, 12, 12), (192, 192, 192))",      // the arrow gone
    };
    std::vector<std::string> placed;
    for (const std::string &fault : faults)
        placed.push_back(geometry + fault);
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(
        JudgePicturePixels(raster.Pixels(), raster.Width(), raster.Height(), geometry + body, placed), faults.size());
    // The rectangle reverses what lies below: the check box drawn again over itself removes it.
    ZVLookAndFeel = kZVLookAndFeelWindows95;
    check->draw(&context, {0, 0, 240, 80}, false, false);
    int32_t edge = 10 + 2 + check->leftmargin - 2 + check->leftmargin + 13 + width;
    uint32_t marked = 0;
    for (int32_t y = 16; y < 28; y++)
        marked += raster.Pixel(edge, y) != 0xFFC0C0C0u;
    EXPECT_EQ(marked, 0u) << "a second drawing removes the focus rectangle";
}

// With a label width the button's name is drawn at the left, in front of the working rectangle,
// and the label is centred in the rest.
TEST_F(ButtonDrawTest, ALabelWidthShowsTheNameBeforeTheLabel)
{
    TestContext raster(240, 50);
    raster.Fill(0xFFC0C0C0u);
    ZVGraphicsContext context(raster.context);
    ZVButton *button = Make("Name", {10, 10, 200, 24}, kZVButtonStyleStandard);
    button->labelwidth = 60;
    ASSERT_TRUE(ZVStringCreateWithCString("Label", button->label));
    button->flags |= kZVButtonFlagHasLabel;
    button->draw(&context, {0, 0, 240, 50}, false, false);
    const char *body = R"PY(
want(dark(a, (10 + lm, 14, 60 - lm - 2, 16)) >= 10, 'the name at the left')
want(dark(a, (70 + 70 - 30, 14, 60, 16)) >= 10, 'the label in the middle of the rest')
want(dark(a, (70 + 4, 14, 30, 16)) == 0 and dark(a, (210 - 34, 14, 30, 16)) == 0, 'nothing else in the rest')
)PY";
    std::string geometry = "lm = " + std::to_string(button->leftmargin) + "\n";
    const std::vector<std::string> faults = {"fill((10 + lm, 14, 50, 16), (192, 192, 192))",
                                             "move((100, 14, 80, 16), -40, 0, (192, 192, 192))"};
    std::vector<std::string> placed;
    for (const std::string &fault : faults)
        placed.push_back(geometry + fault);
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(
        JudgePicturePixels(raster.Pixels(), raster.Width(), raster.Height(), geometry + body, placed), faults.size());
}
