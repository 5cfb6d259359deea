// The window display under a virtual X server: its screen as xdpyinfo reports it, and stacks
// opened in each mode, whose windows xwininfo and xprop see with the stack's size and place,
// the window type of the mode, the owner window that keeps dialogs, palettes and sheets above
// it, and the opacity of a translucent stack.
#include <gtest/gtest.h>

#include <string>

#include "display/display_gtk.h"
#include "display/stack_window.h"
#include "display/xvfb.h"
#include "platform/window.h"
#include "stacks/stack_fixture.h"

namespace
{
using namespace stacktest;

class WindowTest : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
    }
    void TearDown() override
    {
        for (ZVStack *stack : made)
            ZVStackDestroyWindow(stack);
        ZVDisplayRelease();
        ZVDisplayServicesInstall(nullptr);
        StackFixture::TearDown();
    }

    ZVStack *Stack(const char *name, int32_t mode, ZVRectangle rect)
    {
        ZVStack *stack = MakeStack(name, 1);
        stack->mode = mode;
        stack->rect = rect;
        return stack;
    }

    static std::string Id(ZVStack *stack)
    {
        return std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window));
    }
};

TEST_F(WindowTest, TheDisplayKnowsItsScreen)
{
    ZVDisplay *display = ZVDisplayCurrent;
    std::string info = xvfb::Tool("xdpyinfo");
    ASSERT_NE(info.find("dimensions:    1280x1024 pixels"), std::string::npos) << info;
    EXPECT_EQ(display->GetWidth(), xvfb::kWidth);
    EXPECT_EQ(display->GetHeight(), xvfb::kHeight);
    EXPECT_EQ(display->GetWidthMM(), xvfb::NumberAfter(info, "pixels ("));
    const ZVDisplayInfo *screens = nullptr;
    ASSERT_EQ(ZVDisplayGetScreens(screens, false), 1u);
    EXPECT_EQ(screens[0].index, 0u);
    EXPECT_EQ(screens[0].viewport.width, xvfb::kWidth);
    EXPECT_EQ(screens[0].workarea.height, xvfb::kHeight);
    EXPECT_EQ(screens[0].scale, 1.0f);
    double scale = 0;
    EXPECT_TRUE(ZVDisplayGetMaxPixelScale(scale));
    EXPECT_EQ(scale, 1.0);

    // A rectangle beyond the right edge comes back, never past the left one.
    struct Bound
    {
        ZVRectangle rect;
        int16_t x, y;
    };
    const Bound kBounds[] = {
        {{1200, 10, 200, 100}, 1080, 10}, {{-50, -20, 100, 100}, 0, 0}, {{100, 10, 2000, 100}, 0, 10},
    };
    for (const Bound &b : kBounds)
    {
        ZVRectangle rect = b.rect;
        display->BoundWindowRect(rect, false, kZVStackModeToplevel);
        EXPECT_EQ(rect.x, b.x) << b.rect.x;
        EXPECT_EQ(rect.y, b.y) << b.rect.x;
    }
    // The pointer goes where it is put; the beep settings read back.
    display->SetMouse({321, 123});
    ZVPlatformWindowSystemSync();
    int16_t x = 0, y = 0;
    display->QueryMouse(x, y);
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 123);
    EXPECT_NE(xvfb::Tool("xdotool getmouselocation").find("x:321 y:123"), std::string::npos);
    display->SetBeepAttribute(38, -1);
    display->SetBeepAttribute(39, -1);
    int32_t value = 0;
    display->GetBeepAttribute(38, value);
    EXPECT_EQ(value, 1440);
    display->GetBeepAttribute(39, value);
    EXPECT_EQ(value, 1000);
    display->GetBeepAttribute(37, value);
    EXPECT_EQ(value, 100);
}

struct ModeCase
{
    int32_t mode;
    const char *type;   // the window type xprop shows
    bool owned;         // WM_TRANSIENT_FOR names the main stack's window
    bool unmanaged;     // override-redirect: no window manager places it
};

const ModeCase kModes[] = {
    {kZVStackModeToplevel, "_NET_WM_WINDOW_TYPE_NORMAL", false, false},
    {kZVStackModeModeless, "_NET_WM_WINDOW_TYPE_DIALOG", true, false},
    {kZVStackModePalette, "_NET_WM_WINDOW_TYPE_UTILITY", true, false},
    {kZVStackModeModal, "_NET_WM_WINDOW_TYPE_DIALOG", true, false},
    {kZVStackModeSheet, "_NET_WM_WINDOW_TYPE_DIALOG", true, false},
    {kZVStackModeDrawer, "_NET_WM_WINDOW_TYPE_UTILITY", true, false},
    {kZVStackModePulldown, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", false, true},
    {kZVStackModePopup, "_NET_WM_WINDOW_TYPE_POPUP_MENU", false, true},
    {kZVStackModeOption, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", false, true},
    {kZVStackModeCascade, "_NET_WM_WINDOW_TYPE_POPUP_MENU", false, true},
    {kZVStackModeCombo, "_NET_WM_WINDOW_TYPE_COMBO", false, true},
};

TEST_F(WindowTest, StacksOpenInEachModeWithTheirPlaceTypeAndOwner)
{
    ZVStack *main = Stack("Main", kZVStackModeToplevel, {40, 30, 400, 300});
    ZVDefaultStack = main;
    ASSERT_TRUE(ZVStackCreateWindow(main));
    ZVStackOpenWindow(main, false);
    int16_t offset = 0;
    for (const ModeCase &c : kModes)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        offset = int16_t(offset + 20);
        ZVRectangle rect = {int16_t(300 + offset), int16_t(200 + offset), uint16_t(150 + offset), uint16_t(100 + offset / 2)};
        ZVStack *stack = Stack(("S" + std::to_string(c.mode)).c_str(), c.mode, rect);
        ASSERT_TRUE(ZVStackCreateWindow(stack));
        ZVStackOpenWindow(stack, c.unmanaged);
        ZVPlatformWindowSystemSync();

        std::string info = xvfb::Tool("xwininfo -id " + Id(stack));
        EXPECT_EQ(xvfb::NumberAfter(info, "Absolute upper-left X:"), rect.x) << info;
        EXPECT_EQ(xvfb::NumberAfter(info, "Absolute upper-left Y:"), rect.y) << info;
        EXPECT_EQ(xvfb::NumberAfter(info, "Width:"), rect.width) << info;
        EXPECT_EQ(xvfb::NumberAfter(info, "Height:"), rect.height) << info;
        EXPECT_NE(info.find("Map State: IsViewable"), std::string::npos) << info;
        EXPECT_NE(info.find(std::string("Override Redirect State: ") + (c.unmanaged ? "yes" : "no")), std::string::npos)
            << info;

        std::string props = xvfb::Tool("xprop -id " + Id(stack));
        EXPECT_NE(props.find("_NET_WM_WINDOW_TYPE(ATOM) = " + std::string(c.type)), std::string::npos) << props;
        long owner = xvfb::NumberAfter(props, "WM_TRANSIENT_FOR(WINDOW): window id # ");
        EXPECT_EQ(owner, c.owned ? long(ZVDisplayCurrent->GetWindowHandle(main->window)) : -1) << props;
        if (c.mode == kZVStackModeModal || c.mode == kZVStackModeSheet)
            EXPECT_NE(props.find("_NET_WM_STATE_MODAL"), std::string::npos) << props;

        // The display finds the stack by its window and reads its geometry back.
        EXPECT_EQ(ZVStackFindByWindow(stack->window), stack);
        ZVRectangle back = ZVStackGetWindowRect(stack);
        EXPECT_EQ(back.x, rect.x);
        EXPECT_EQ(back.width, rect.width);
        ZVDisplayCloseWindow(stack->window);
    }
}

TEST_F(WindowTest, GeometryOpacityAndShapeReachTheWindow)
{
    ZVStack *stack = Stack("Glass", kZVStackModeToplevel, {100, 100, 300, 200});
    stack->blendlevel = 50;
    stack->flags |= kZVStackFlagResizable;
    ASSERT_TRUE(ZVStackCreateWindow(stack));
    ZVStackOpenWindow(stack, false);
    ZVPlatformWindowSystemSync();
    std::string props = xvfb::Tool("xprop -id " + Id(stack) + " _NET_WM_WINDOW_OPACITY");
    long opacity = xvfb::NumberAfter(props, "= ");
    EXPECT_NEAR(double(opacity) / 0xFFFFFFFFu, 0.5, 0.01) << props;

    ZVRectangle moved = ZVStackSetWindowGeometry(stack, {150, 120, 320, 240});
    ZVPlatformWindowSystemSync();
    std::string info = xvfb::Tool("xwininfo -id " + Id(stack));
    EXPECT_EQ(xvfb::NumberAfter(info, "Absolute upper-left X:"), 150) << info;
    EXPECT_EQ(xvfb::NumberAfter(info, "Width:"), 320) << info;
    EXPECT_EQ(xvfb::NumberAfter(info, "Height:"), 240) << info;
    EXPECT_EQ(moved.width, 320);

    const ZVPlatformRect shape[] = {{0, 0, 100, 50}, {50, 50, 100, 50}};
    ZVPlatformWindowSetShape(ZVDisplayPlatformWindow(stack->window), shape, 2);
    ZVPlatformWindowSystemSync();
    std::string shaped = xvfb::Tool("xwininfo -shape -id " + Id(stack));
    EXPECT_NE(shaped.find("Window shape extents:  150x100+0+0"), std::string::npos) << shaped;
}
} // namespace
