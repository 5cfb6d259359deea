// The click, drag and type commands on a real stack window under a virtual X server: the card's
// handlers hear the press and release where the script said, with the modifier keys and the
// button down in between; typed text goes into the field with the focus, Return breaking the
// line; the pointer is back where it was afterwards. Without a window the commands are refused.
#include "modules/interface_fixture.h"

#include "display/display.h"
#include "display/display_gtk.h"
#include "stacks/stack_window.h"
#include "display/xvfb.h"
#include "system/system.h"
#include "platform/window.h"
#include "script/support.h"

using namespace stacktest;

namespace
{

class InterfaceInputTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        ZVFieldsInitialize();
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ZVDragSpeed = 0;
        ZVTypingRate = 0;
        ZVSyncRate = 20;
        ZVTool = kZVToolBrowse;
    }
    void TearDown() override
    {
        if (stack->window != nullptr)
        {
            stack->close();
            ZVStackDestroyWindow(stack);
        }
        if (ZVDisplayCurrent != nullptr)
        {
            ZVDisplayRelease();
        }
        InterfaceTest::TearDown();
    }
    // The stack opened in a window of the virtual display.
    void OpenWindow()
    {
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        stack->mode = kZVStackModeToplevel;
        stack->rect = {100, 100, 400, 300};
        stack->open();
        ASSERT_NE(stack->window, nullptr);
        ZVPlatformWindowSystemSync();
    }
};

TEST_F(InterfaceInputTest, WithoutAWindowNothingIsClicked)
{
    EXPECT_EQ(RunAll(stack, {"click at 10,10", "drag from 1,1 to 5,5", "type \"\""}),
              (std::vector<std::string>{"error 102", "error 102", ""}));
}

TEST_F(InterfaceInputTest, ClicksAndDragsReachTheCard)
{
    OpenWindow();
    ZVStringRef script = Str("on mouseDown b\nglobal gLog\nput \"down\" && b && the shiftKey && mouse(b) && "
                             "the mouseLoc & \";\" after gLog\nend mouseDown\n"
                             "on mouseUp b\nglobal gLog\nput \"up\" && b && mouse(b) && the mouseLoc & \";\" after "
                             "gLog\nend mouseUp\n");
    ASSERT_TRUE(ZVObjectSetScriptText(stack->curcard, script));
    ZVValueRelease(script);
    ZVMouseStack = nullptr;
    EXPECT_EQ(RunAll(stack, {"global gLog\nput empty into gLog\nclick at 20,30 with shiftKey\nput gLog into msg",
                             "global gLog\nput empty into gLog\nclick button 3 at 40,50\nput gLog into msg",
                             "global gLog\nput empty into gLog\ndrag from 10,10 to 200,150\nput gLog into msg"}),
              (std::vector<std::string>{"down 1 down down 20,30;up 1 up 20,30;", "down 3 up down 40,50;up 3 up 40,50;",
                                        "down 1 up down 10,10;up 1 up 200,150;"}));
    // The pointer is where it was, and the keys and buttons are no longer held.
    EXPECT_EQ(ZVMouseStack, nullptr);
    EXPECT_EQ(ZVDisplayCurrent->typing, 0);
    EXPECT_EQ(ZVDisplayQueryModifiers() & 1, 0);
    // A timed drag goes through the points between.
    ZVDragSpeed = 2000;
    EXPECT_EQ(RunAll(stack, {"global gLog\nput empty into gLog\ndrag from 0,0 to 100,0\nput gLog into msg"}),
              (std::vector<std::string>{"down 1 up down 0,0;up 1 up 100,0;"}));
}

TEST_F(InterfaceInputTest, TypingGoesIntoTheFocusedField)
{
    OpenWindow();
    EXPECT_EQ(RunAll(stack, {"create field \"F\"\nset the traversalOn of field \"F\" to true\nfocus on field \"F\"\n"
                             "type \"ab\" & return & \"cd\"\nput field \"F\" into msg",
                             "type numToChar(233) & \"!\" with shiftKey\nput field \"F\" & \";\" & the shiftKey into msg"}),
              (std::vector<std::string>{"ab\ncd", "ab\ncdé!;up"}));
}

// A field that holds the keyboard focus when it is grouped gives it up, as the card does.
TEST_F(InterfaceInputTest, GroupingAFocusedFieldTakesTheFocusFromIt)
{
    OpenWindow();
    EXPECT_EQ(RunAll(stack, {"create field \"F\"\nset the traversalOn of field \"F\" to true\nfocus on field \"F\"\n"
                             "type \"x\"\nput field \"F\" into msg"}),
              (std::vector<std::string>{"x"}));
    ZVObject *field = ZVFocusedField;
    ASSERT_NE(field, nullptr);
    EXPECT_NE(field->state & kZVControlStateFocused, 0u);
    EXPECT_EQ(RunAll(stack, {"group field \"F\"\ntype \"ab\"\nput field \"F\" into msg"}), (std::vector<std::string>{"x"}));
    EXPECT_EQ(ZVFocusedField, nullptr);
    EXPECT_EQ(field->state & kZVControlStateFocused, 0u);
    EXPECT_EQ(ZVStackGetCardByNumber(stack, 1)->kfocused, nullptr);
}

} // namespace
