// The stack's services towards its window: the title from the label, name and card number, the
// tool in effect and its cursor, the transforms between card, window and screen, and the menu
// bar of the focused stack. A recording display stands in for the window system.
#include "stack_fixture.h"

#include "script/support.h"
#include "script/utilities.h"
#include "stacks/stack_services.h"
#include "stacks/stack_view.h"

using namespace stacktest;

namespace
{

struct RecordingDisplay : ZVDisplay
{
    std::vector<std::string> titles;
    std::vector<ZVCursor *> cursors;
    int menubar_updates = 0;
    void SetWindowTitle(ZVWindowRef, ZVStringRef title) override { titles.push_back(Text(title)); }
    void SetCursor(ZVWindowRef, ZVCursor *cursor) override { cursors.push_back(cursor); }
};

class StackServicesTest : public StackFixture
{
protected:
    RecordingDisplay display;
    ZVDisplay *saved = nullptr;
    ZVStack *stack = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        saved = ZVDisplayCurrent;
        ZVDisplayCurrent = &display;
        stack = MakeStack("Notes", 1);
    }
    void TearDown() override
    {
        stack->window = nullptr;
        ZVDisplayCurrent = saved;
        ZVTool = kZVToolBrowse;
        ZVTextCursorHold = 0;
        ZVLockCursor = false;
        ZVBusyCursor = false;
        ZVScriptCursor = 0;
        ZVScriptDefaultCursor = nullptr;
        for (ZVCursor *&cursor : ZVBuiltinCursors)
            cursor = nullptr;
        StackFixture::TearDown();
    }
};

TEST_F(StackServicesTest, TheTitleFollowsTheLabelNameModeAndCard)
{
    stack->open();
    stack->window = reinterpret_cast<ZVWindowRef>(0x1);
    ZVStackUpdateTitle(stack);
    ZVCard *card = nullptr;
    ASSERT_TRUE(ZVStackCreateCard(stack, card));
    ASSERT_TRUE(ZVStackCreateCard(stack, card));
    ZVStackGoCard(stack, ZVStackGetCardByNumber(stack, 2), false);
    ZVStackUpdateTitle(stack);
    // An unchanged title is not set again.
    ZVStackUpdateTitle(stack);
    stack->mode = kZVStackModeToplevelLocked;
    ZVStackUpdateTitle(stack);
    stack->mode = kZVStackModeModeless;
    ZVStackUpdateTitle(stack);
    stack->label = Str("My Notes");
    ZVStackUpdateTitle(stack);
    EXPECT_EQ(display.titles, (std::vector<std::string>{"Notes *", "Notes (2) *", "Notes (2)", "Notes", "My Notes"}));
    // The number counts only the cards that pass the marked filter.
    ZVValueRelease(stack->label);
    stack->label = nullptr;
    stack->mode = kZVStackModeToplevel;
    ZVCardSetMarked(ZVStackGetCardByNumber(stack, 2), true);
    stack->state |= kZVStackStateMarked;
    ZVStackInvalidateTitle(stack);
    EXPECT_NE(stack->state & kZVStackStateRetitle, 0u);
    ZVStackUpdateTitle(stack);
    EXPECT_EQ(stack->state & kZVStackStateRetitle, 0u);
    EXPECT_EQ(display.titles.back(), "Notes (1) *");
    stack->state &= ~kZVStackStateMarked;
    stack->close();
}

TEST_F(StackServicesTest, TheToolAndItsCursor)
{
    ZVCursor builtin[kZVBuiltinCursorCount];
    for (uint32_t i = 0; i < kZVBuiltinCursorCount; i++)
    {
        builtin[i] = {1, reinterpret_cast<void *>(uintptr_t(i))};
        ZVBuiltinCursors[i] = &builtin[i];
    }
    stack->mode = kZVStackModeToplevel;
    struct Case
    {
        uint16_t tool;
        int32_t mode;
        bool cantselect;
        uint32_t tool_in_effect;
        uint32_t cursor;
    };
    const Case cases[] = {
        {1, kZVStackModeToplevel, false, 1, 8},   {15, kZVStackModeToplevel, false, 15, 11},
        {16, kZVStackModeToplevel, false, 16, 1}, {16, kZVStackModeToplevel, true, 1, 8},
        {2, kZVStackModeToplevel, false, 2, 2},   {18, kZVStackModeToplevel, false, 18, 13},
        {2, kZVStackModePalette, false, 1, 8},    {10, kZVStackModePalette, false, 10, 15},
        {25, kZVStackModeToplevel, false, 25, 3}, {6, kZVStackModeToplevel, false, 6, 12},
    };
    for (const Case &c : cases)
    {
        ZVTool = c.tool;
        stack->mode = c.mode;
        stack->moreflags = c.cantselect ? kZVObjectMoreFlagCantSelect : 0;
        EXPECT_EQ(ZVStackGetCurrentTool(stack), c.tool_in_effect) << c.tool << "/" << c.mode;
        EXPECT_EQ(ZVStackGetToolCursorNumber(stack), c.cursor) << c.tool << "/" << c.mode;
    }
    ZVTool = kZVToolBrowse;
    stack->mode = kZVStackModeToplevel;
    stack->moreflags = 0;
    // Without a window nothing is set; with one the cursor is set when it changes.
    ZVStackUpdateCursor(stack, false);
    EXPECT_TRUE(display.cursors.empty());
    stack->window = reinterpret_cast<ZVWindowRef>(0x1);
    stack->open();
    ZVStackUpdateCursor(stack, false);
    ZVStackUpdateCursor(stack, false);
    ZVStackUpdateCursor(stack, true);
    // Over text the browse tool shows the text cursor, back to the arrow when the hold ends.
    ZVStackIncrementCursorHold(stack);
    ZVStackDecrementCursorHold(stack);
    ZVStackDecrementCursorHold(stack);
    EXPECT_EQ(ZVTextCursorHold, 0);
    // Busy, then a locked script cursor, win over the tool's.
    ZVBusyCursor = true;
    ZVStackUpdateCursor(stack, false);
    ZVLockCursor = true;
    ZVScriptCursor = 4;
    ZVStackUpdateCursor(stack, false);
    EXPECT_EQ(display.cursors, (std::vector<ZVCursor *>{&builtin[8], &builtin[8], &builtin[9], &builtin[8],
                                                        &builtin[6], &builtin[4]}));
    ZVLockCursor = false;
    ZVBusyCursor = false;
    // A script's default cursor stands in for the arrow.
    ZVCursor own = {2, nullptr};
    ZVScriptDefaultCursor = &own;
    EXPECT_EQ(ZVStackGetToolCursor(stack), &own);
    // Forgetting a built-in cursor makes the next update set it again.
    ZVScriptDefaultCursor = nullptr;
    ZVStackUpdateCursor(stack, false);
    size_t count = display.cursors.size();
    ZVStackForgetCursor(stack);
    ZVStackUpdateCursor(stack, false);
    EXPECT_EQ(display.cursors.size(), count + 1);
    stack->close();
}

TEST_F(StackServicesTest, PointsMapBetweenCardWindowAndScreen)
{
    EXPECT_EQ(ZVPointPack(-1, 2), 0x0002ffffu);
    int16_t x, y;
    ZVPointUnpack(0x8000ffffu, x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -32768);
    stack->rect = {100, 50, 400, 300};
    ZVStackViewSetRequestedRect(stack, stack->rect);
    // Scrolled by 20: the card's point (10, 30) shows at (10, 10) in the window.
    stack->vscroll = 20;
    EXPECT_EQ(ZVStackCardToWindowLoc(stack, ZVPointPack(10, 30)), ZVPointPack(10, 10));
    EXPECT_EQ(ZVStackWindowToCardLoc(stack, ZVPointPack(10, 10)), ZVPointPack(10, 30));
    ZVRectangle area = ZVStackGetCardArea(stack);
    EXPECT_EQ(area.y, -20);
    EXPECT_EQ(area.height, 320);
    // Scaled by 2, the device scale follows.
    ZVStackViewSetScaleFactor(stack, 2.0f);
    EXPECT_EQ(ZVStackCardToWindowLoc(stack, ZVPointPack(10, 30)), ZVPointPack(20, 20));
    EXPECT_FLOAT_EQ(ZVStackGetDeviceScale(stack), 2.0f);
    ZVRectangle mapped = ZVRectangleMapThroughTransform({1, 1, 3, 3}, ZVStackGetRootTransform(stack));
    EXPECT_EQ(mapped.x, 2);
    EXPECT_EQ(mapped.y, -38);
    EXPECT_EQ(mapped.width, 6);
    // A point of one stack's card in another's: through the screen.
    ZVStackViewSetScaleFactor(stack, 1.0f);
    stack->vscroll = 0;
    ZVStack *other = MakeStack("Other", 1);
    other->rect = {300, 100, 200, 200};
    ZVStackViewSetRequestedRect(other, other->rect);
    ZVRectangle here = ZVStackGetView(stack)->windowrect, there = ZVStackGetView(other)->windowrect;
    uint32_t point = ZVPointPack(250, 80);
    ZVStackMapPointToStack(stack, other, point);
    EXPECT_EQ(point, ZVPointPack(250 + here.x - there.x, 80 + here.y - there.y));
}

} // namespace
