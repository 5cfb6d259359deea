// Buttons drawn into an offscreen raster through the screen drawing context, in the engine's own
// look: push buttons up and pressed, a disabled one with embossed text, a check box and radio
// buttons with their marks, a round rectangle and a tab strip, compared against a capture kept
// in the repository.
#include "graphics/gfx_support.h"

#include "controls/button/button.h"
#include "foundation/foundation.h"
#include "graphics/screen_context.h"
#include "host/engine.h"
#include "objects/object_appearance.h"
#include "text/font.h"
#include "display/font_list.h"

namespace
{
const uint32_t kWhite = 0xFFFFFFFFu;

// The text layer's fonts as the object model measures them.
ZVFont *FindFont(ZVNameRef name, uint16_t style, uint16_t size, uint32_t)
{
    ZVFont *font = nullptr;
    return ZVFontFind(name, style, size, font) ? font : nullptr;
}
uint32_t NoFlags(ZVFont *) { return 0; }
uint32_t Measure(ZVFont *font, ZVStringRef text)
{
    return uint32_t(ZVFontMeasureText(font, text, ZVGfxTransformMakeIdentity()));
}
void Metrics(ZVFont *font, int32_t &r_ascent, int32_t &r_descent)
{
    r_ascent = ZVFontGetAscent(font);
    r_descent = ZVFontGetDescent(font);
}
bool LeftToRight(ZVStringRef) { return false; }
bool NoStackFlag(ZVObject *) { return false; }
const ZVObjectFontServices kFonts = {FindFont, ZVFontRetain, ZVFontRelease, NoFlags, Measure, Metrics, LeftToRight,
                                     NoStackFlag};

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
        ASSERT_TRUE(ZVFontListCreate(true, list));
        ZVFontCacheSetFontList(list);
        ZVObjectFontServicesInstall(&kFonts);
        ASSERT_TRUE(ZVFontFind(ZVNameLookupCString("Arial"), 0, 12, font));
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
        ZVFontRelease(font);
        ZVObjectFontServicesInstall(nullptr);
        ZVFontCacheSetFontList(nullptr);
        ZVFontListDestroy(list);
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
