// Where stacks open by their mode, judged without a screen: dialogs centred on the rectangle,
// pulldown menus below their button or above it near the screen's bottom, popups at the
// rectangle or the pointer, cascades beside their item, drawers beside their parent; menus kept
// 8 pixels inside the screen and cut to it when taller. And the open itself: an open stack
// opened again in its mode sends nothing, one opened in another mode closes first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "stacks/stack_fixture.h"
#include "stacks/stack_open.h"

namespace
{
using namespace stacktest;

class StackOpenTest : public StackFixture
{
protected:
    ZVStack *Sized(uint16_t width, uint16_t height)
    {
        ZVStack *stack = MakeStack<ListeningStack>("s", 1);
        stack->rect = {0, 0, width, height};
        return stack;
    }
};

const ZVRectangle kScreen = {0, 0, 1280, 1000};

struct PlaceCase
{
    const char *what;
    int32_t mode, position;
    ZVRectangle button, expected;
};

const PlaceCase kPlaceCases[] = {
    {"modal centred", kZVStackModeModal, 0, {100, 100, 200, 100}, {150, 125, 100, 50}},
    {"sheet centred", kZVStackModeSheet, 0, {0, 0, 300, 300}, {100, 125, 100, 50}},
    {"pulldown below", kZVStackModePulldown, 0, {40, 100, 80, 20}, {40, 120, 100, 50}},
    {"pulldown near the bottom goes above", kZVStackModePulldown, 0, {40, 960, 80, 20}, {40, 910, 100, 50}},
    {"combo below", kZVStackModeCombo, 0, {40, 100, 80, 20}, {40, 120, 100, 50}},
    {"popup at the rectangle", kZVStackModePopup, 1, {33, 44, 55, 66}, {33, 44, 55, 66}},
    {"cascade beside its item", kZVStackModeCascade, 0, {200, 300, 120, 20}, {316, 296, 100, 50}},
    {"option menu over its button", kZVStackModeOption, 0, {200, 300, 120, 20}, {210, 310, 100, 50}},
    {"drawer right", kZVStackModeDrawer, kZVDrawerRight, {100, 100, 300, 200}, {418, 175, 100, 50}},
    {"drawer left", kZVStackModeDrawer, 0, {200, 100, 300, 200}, {82, 175, 100, 50}},
    {"drawer top", kZVStackModeDrawer, kZVDrawerTop, {100, 100, 300, 200}, {200, 25, 100, 50}},
    {"drawer bottom", kZVStackModeDrawer, kZVDrawerBottom, {100, 100, 300, 200}, {200, 325, 100, 50}},
    {"toplevel stays", kZVStackModeToplevel, 0, {100, 100, 300, 200}, {0, 0, 100, 50}},
};

TEST_F(StackOpenTest, StacksArePlacedByTheirMode)
{
    ZVStack *stack = Sized(100, 50);
    for (const PlaceCase &c : kPlaceCases)
    {
        ZVRectangle got = ZVStackPlaceForMode(stack, c.button, c.mode, c.position, kScreen);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
        EXPECT_EQ(got.width, c.expected.width) << c.what;
        EXPECT_EQ(got.height, c.expected.height) << c.what;
    }
    // A drawer beside its parent is no taller than the parent.
    ZVStack *tall = Sized(100, 500);
    EXPECT_EQ(ZVStackPlaceForMode(tall, {100, 100, 300, 200}, kZVStackModeDrawer, kZVDrawerRight, kScreen).height, 200);
}

struct FitCase
{
    const char *what;
    int32_t mode;
    ZVRectangle menu, button, expected;
};

const FitCase kFitCases[] = {
    {"inside stays", kZVStackModePulldown, {40, 120, 100, 50}, {40, 100, 80, 20}, {40, 120, 100, 50}},
    {"too far left and right come in", kZVStackModePopup, {-30, 100, 100, 50}, {0, 0, 1, 1}, {8, 100, 100, 50}},
    {"right edge", kZVStackModePopup, {1250, 100, 100, 50}, {0, 0, 1, 1}, {1172, 100, 100, 50}},
    // Taller than the screen: cut to its height less 16, 8 below its top.
    {"taller popup", kZVStackModePopup, {10, 100, 100, 2000}, {0, 0, 1, 1}, {10, 8, 100, 984}},
    // A cut pulldown in the upper half starts below its button, shortened by as much.
    {"taller pulldown", kZVStackModePulldown, {10, 120, 100, 2000}, {10, 100, 80, 20}, {10, 120, 100, 872}},
    // A popup ending near the bottom moves up to end 8 above it.
    {"low popup", kZVStackModePopup, {10, 980, 100, 50}, {0, 0, 1, 1}, {10, 942, 100, 50}},
};

TEST_F(StackOpenTest, MenusAreKeptOnTheScreen)
{
    for (const FitCase &c : kFitCases)
    {
        ZVRectangle got = ZVStackFitMenu(c.menu, c.button, c.mode, kScreen);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
        EXPECT_EQ(got.width, c.expected.width) << c.what;
        EXPECT_EQ(got.height, c.expected.height) << c.what;
    }
}

TEST_F(StackOpenTest, OpeningAgainInTheSameModeSendsNothingAndAnotherModeClosesFirst)
{
    ZVStack *stack = Sized(100, 50);
    EXPECT_TRUE(ZVStackOpenRect(stack, stack->rect, kZVStackModeNoneGiven, nullptr, 0, 0));
    EXPECT_EQ(stack->mode, kZVStackModeToplevel);
    EXPECT_NE(std::find(Heard().begin(), Heard().end(), "s:openStack"), Heard().end());
    Heard().clear();
    EXPECT_TRUE(ZVStackOpenRect(stack, stack->rect, kZVStackModeToplevel, nullptr, 0, 0));
    EXPECT_EQ(Heard(), std::vector<std::string>{});
    EXPECT_TRUE(ZVStackOpenRect(stack, stack->rect, kZVStackModePalette, nullptr, 0, 0));
    EXPECT_EQ(stack->mode, kZVStackModePalette);
    auto at = [](const char *message) {
        return std::find(Heard().begin(), Heard().end(), std::string("s:") + message) - Heard().begin();
    };
    EXPECT_LT(at("closeStack"), at("preOpenStack"));
    EXPECT_LT(at("preOpenStack"), at("openStack"));
    EXPECT_LT(at("openStack"), long(Heard().size()));
    stack->close();
    // A stack that cannot be modified opens locked.
    stack->flags |= kZVStackFlagCantModify;
    EXPECT_TRUE(ZVStackOpenRect(stack, stack->rect, kZVStackModeToplevel, nullptr, 0, 0));
    EXPECT_EQ(stack->mode, kZVStackModeToplevelLocked);
    stack->close();
}

} // namespace
