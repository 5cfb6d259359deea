// The window display's smaller services under a virtual X server: the engine's cursors, the
// region of a mask, the printer list, colour transforms into sRGB (judged by the sRGB formula
// and by LittleCMS's own sRGB profile), and the status icon's menu, tooltip and messages.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <string>
#include <vector>

#include "display/display_gtk.h"
#include "display/display_services.h"
#include "stacks/stack_window.h"
#include "display/xvfb.h"
#include "graphics/gfx/gfx.h"
#include "graphics/image_bitmap.h"
#include "display/image_display.h"
#include "platform/window.h"
#include "stacks/stack_fixture.h"

namespace
{
using namespace stacktest;

class DisplayServicesTest : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        display = static_cast<ZVGtkDisplay *>(ZVDisplayCurrent);
    }
    void TearDown() override
    {
        for (ZVStack *stack : made)
            ZVStackDestroyWindow(stack);
        ZVDisplayRelease();
        StackFixture::TearDown();
    }

    static ZVImageBitmap *Bitmap(uint32_t width, uint32_t height, uint32_t pixel)
    {
        ZVImageBitmap *bitmap = nullptr;
        EXPECT_TRUE(ZVImageBitmapCreate(width, height, bitmap));
        for (uint32_t y = 0; y < height; y++)
            for (uint32_t x = 0; x < width; x++)
                ZVImageBitmapRow(bitmap, y)[x] = pixel;
        return bitmap;
    }

    ZVGtkDisplay *display = nullptr;
};

TEST_F(DisplayServicesTest, CursorsOfTheEngineAndFromImages)
{
    // Made at open: 0 hides the pointer, the others (the hand, the last, too) are named ones.
    ASSERT_NE(display->cursors[0], nullptr);
    EXPECT_EQ(display->cursors[0]->kind, 0);
    for (uint32_t i = 1; i < kZVDisplayCursorCount; i++)
    {
        ASSERT_NE(display->cursors[i], nullptr) << i;
        EXPECT_EQ(display->cursors[i]->kind, 1) << i;
        EXPECT_NE(display->cursors[i]->handle, nullptr) << i;
    }
    ZVImageBitmap *image = Bitmap(16, 16, 0xFF0000FF);
    ZVCursor *cursor = static_cast<ZVCursor *>(display->CreateCursor(image, 40, -3));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->kind, 2);
    ZVStack *stack = MakeStack("Pointer", 1);
    stack->rect = {10, 10, 100, 100};
    ASSERT_TRUE(ZVStackCreateWindow(stack));
    ZVStackOpenWindow(stack, false);
    display->SetCursor(stack->window, cursor);
    display->SetCursor(stack->window, display->cursors[0]);
    display->SetCursor(stack->window, display->cursors[9]);
    ZVPlatformWindowSystemSync();
    display->FreeCursor(cursor);
    display->FreeCursor(nullptr);
    display->ResetCursors();
    EXPECT_EQ(display->cursors[7]->kind, 1);
    EXPECT_EQ(display->CreateCursor(nullptr, 0, 0), nullptr);
    ZVImageBitmapFree(image);
}

TEST_F(DisplayServicesTest, AMaskBecomesTheRegionOfItsOpaquePixels)
{
    // A checkerboard of 100 x 50 has 2,500 runs of one pixel; an alpha of 1 counts.
    ZVImageBitmap *mask = Bitmap(100, 50, 0);
    uint32_t opaque = 0;
    for (uint32_t y = 0; y < 50; y++)
        for (uint32_t x = 0; x < 100; x++)
            if ((x + y) % 2 == 0)
            {
                ZVImageBitmapRow(mask, y)[x] = (x % 3 == 0) ? 0x01000000 : 0xFF123456;
                opaque++;
            }
    ZVGfxRegion *region = nullptr;
    ASSERT_TRUE(ZVDisplayMaskToRegion(mask, region));
    int64_t area = 0;
    ZVGfxRegionIterate(
        region,
        [](void *context, const ZVGfxIntegerRectangle &rect) {
            *static_cast<int64_t *>(context) += int64_t(rect.width) * rect.height;
            return true;
        },
        &area);
    EXPECT_EQ(area, int64_t(opaque));
    ZVGfxIntegerRectangle bounds = ZVGfxRegionGetBounds(region);
    EXPECT_EQ(bounds.x, 0);
    EXPECT_EQ(bounds.y, 0);
    EXPECT_EQ(bounds.width, 100);
    EXPECT_EQ(bounds.height, 50);
    ZVGfxRegionDestroy(region);
    ZVImageBitmapFree(mask);
    EXPECT_FALSE(ZVDisplayMaskToRegion(nullptr, region));
}

TEST_F(DisplayServicesTest, ThePrinterListIsThePrintSystems)
{
    ZVStringRef list = nullptr;
    ASSERT_TRUE(display->ListPrinters(list));
    // The print system's own client says the same where it is installed.
    std::string expected;
    if (system("command -v lpstat >/dev/null 2>&1") == 0)
    {
        expected = xvfb::Tool("lpstat -e 2>/dev/null");
        while (!expected.empty() && expected.back() == '\n')
            expected.pop_back();
    }
    EXPECT_EQ(Text(list), expected);
    ZVValueRelease(list);
}

uint8_t Channel(uint32_t pixel, int shift) { return uint8_t(pixel >> shift); }

TEST_F(DisplayServicesTest, ColourTransformsGoIntoSRGB)
{
    // A linear space (gamma 1) with sRGB's primaries: mid grey comes out as the sRGB curve says.
    ZVColorSpaceInfo linear = {};
    linear.kind = kZVColorSpaceCalibratedRGB;
    linear.white_x = 0.3127, linear.white_y = 0.3290;
    linear.red_x = 0.64, linear.red_y = 0.33, linear.green_x = 0.30, linear.green_y = 0.60;
    linear.blue_x = 0.15, linear.blue_y = 0.06;
    linear.gamma = 1.0;
    ZVColorTransformRef transform = ZVDisplayCreateColorTransform(linear);
    ASSERT_NE(transform, nullptr);
    ZVImageBitmap *bitmap = Bitmap(3, 2, 0x40808080);
    ASSERT_TRUE(ZVDisplayTransformImageColors(transform, bitmap));
    double v = 0x80 / 255.0;
    double srgb = 255.0 * (1.055 * std::pow(v, 1 / 2.4) - 0.055);
    uint32_t pixel = ZVImageBitmapRow(bitmap, 1)[2];
    EXPECT_EQ(Channel(pixel, 24), 0x40); // alpha stays
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(Channel(pixel, shift), srgb, 2.0) << shift;
    ZVDisplayDestroyColorTransform(transform);
    ZVImageBitmapFree(bitmap);

    // An embedded profile that is sRGB itself leaves the colours as they are.
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    ASSERT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
    std::vector<uint8_t> bytes(size);
    ASSERT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
    cmsCloseProfile(profile);
    ZVColorSpaceInfo icc = {};
    icc.kind = kZVColorSpaceICC;
    icc.profile = bytes.data();
    icc.profile_length = uint32_t(bytes.size());
    transform = ZVDisplayCreateColorTransform(icc);
    ASSERT_NE(transform, nullptr);
    bitmap = Bitmap(2, 2, 0xFF3C7AE1);
    ASSERT_TRUE(ZVDisplayTransformImageColors(transform, bitmap));
    pixel = ZVImageBitmapRow(bitmap, 0)[1];
    EXPECT_NEAR(Channel(pixel, 16), 0x3C, 1);
    EXPECT_NEAR(Channel(pixel, 8), 0x7A, 1);
    EXPECT_NEAR(Channel(pixel, 0), 0xE1, 1);
    ZVDisplayDestroyColorTransform(transform);
    ZVImageBitmapFree(bitmap);

    // A profile that is not one, and a space with no gamma, make no transform.
    icc.profile_length = 20;
    EXPECT_EQ(ZVDisplayCreateColorTransform(icc), nullptr);
    linear.gamma = 0;
    EXPECT_EQ(ZVDisplayCreateColorTransform(linear), nullptr);
}

TEST_F(DisplayServicesTest, TheStatusIconMenuTooltipAndMessages)
{
    ZVStringRef menu = Str("One\n\tTwo|t2\n(Three\n((Four|f\n-");
    ZVDisplayMenuItem *items = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(ZVDisplayParseStatusMenu(menu, items, count));
    ASSERT_EQ(count, 5u);
    struct Row { const char *label, *tag; uint16_t depth; bool disabled; };
    const Row kRows[] = {{"One", "", 0, false}, {"Two", "t2", 1, false}, {"(Three", "", 0, true},
                         {"((Four", "f", 0, false}, {"-", "", 0, false}};
    for (uint32_t i = 0; i < count; i++)
    {
        EXPECT_EQ(Text(items[i].label), kRows[i].label) << i;
        EXPECT_EQ(Text(items[i].tag), kRows[i].tag) << i;
        EXPECT_EQ(items[i].depth, kRows[i].depth) << i;
        EXPECT_EQ(items[i].disabled, kRows[i].disabled) << i;
    }
    ZVDisplayFreeStatusMenu(items, count);

    ZVStack *stack = MakeStack<ListeningStack>("s", 1);
    ZVDefaultStack = stack;
    ZVImageBitmap *icon = Bitmap(16, 16, 0xFF00FF00);
    std::string tooltip(200, 'x');
    ZVStringRef tip = Str(tooltip.c_str());
    display->ConfigureStatusIcon(icon, menu, tip);
    EXPECT_TRUE(ZVPlatformStatusIconIsShown());
    EXPECT_EQ(std::string(ZVPlatformStatusIconGetTooltip()), tooltip.substr(0, 127));
    // Picking Two answers its tag, then its top item's label.
    ZVStringRef path = nullptr;
    ASSERT_TRUE(ZVDisplayStatusMenuPath(2, path));
    EXPECT_EQ(Text(path), "t2|One");
    ZVValueRelease(path);
    EXPECT_FALSE(ZVDisplayStatusMenuPath(9, path));

    Heard().clear();
    ZVDisplayStatusIconCallback(kZVStatusIconRelease, 1);
    ZVDisplayStatusIconCallback(kZVStatusIconDoubleClick, 1);
    ZVDisplayStatusIconCallback(kZVStatusIconRelease, 1); // the double click's own release
    ZVDisplayStatusIconCallback(kZVStatusIconMenuOpening, 0);
    ZVDisplayStatusIconCallback(kZVStatusIconMenuPick, 2);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"s:statusIconClick", "s:statusIconDoubleClick",
                                                  "s:statusIconMenuOpening", "s:statusIconMenuPick"}));

    // No icon: the status icon goes.
    display->ConfigureStatusIcon(nullptr, menu, tip);
    EXPECT_FALSE(ZVPlatformStatusIconIsShown());
    EXPECT_FALSE(ZVDisplayStatusMenuPath(1, path));
    ZVValueRelease(tip);
    ZVValueRelease(menu);
    ZVImageBitmapFree(icon);
}

} // namespace

// A backdrop set while the engine has the task bar hidden shows the task bar again: the screens'
// working areas are their own once more, and the backdrop covers the first screen.
TEST_F(DisplayServicesTest, ABackdropShowsTheHiddenTaskBarAgain)
{
    display->HideTaskbar();
    ASSERT_TRUE(display->taskbarhidden);
    display->EnableBackdrop(false);
    ASSERT_NE(display->backdrop, nullptr);
    EXPECT_FALSE(display->taskbarhidden);
    ZVPlatformScreen *screens = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(ZVPlatformScreensGet(screens, count));
    ASSERT_GT(count, 0u);
    ZVPlatformRect shown = {};
    ZVPlatformWindowSystemSync();
    EXPECT_TRUE(ZVPlatformWindowGetRect(display->backdrop, shown));
    EXPECT_EQ(shown.width, screens[0].bounds.width);
    EXPECT_EQ(shown.height, screens[0].bounds.height);
    delete[] screens;
    // Hidden again under the backdrop, the task bar stays hidden while the backdrop shows.
    display->HideTaskbar();
    EXPECT_TRUE(display->taskbarhidden);
    display->DisableBackdrop(false);
    EXPECT_EQ(display->backdrop, nullptr);
    display->ShowTaskbar();
    // The window system takes the backdrop's window away before the next test's screen.
    ZVPlatformWindowSystemSync();
    for (int pass = 0; pass < 10; pass++)
        ZVPlatformWindowPumpEvents();
}
