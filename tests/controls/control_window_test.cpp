// Controls in a real stack window under a virtual X server, driven with xdotool: the pointer
// entering, moving over and leaving a control; selecting, dragging and resizing it under the
// pointer tool (and undoing the move); making one with a creation tool; and the tooltip that
// opens after the delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "controls/controls_install.h"
#include "stacks/control.h"
#include "stacks/control_draw.h"
#include "stacks/control_factory.h"
#include "stacks/control_tracking.h"
#include "controls/tooltip/tooltip.h"
#include "display/display_gtk.h"
#include "stacks/stack_window.h"
#include "display/xvfb.h"
#include "engine/engine.h"
#include "system/system.h"
#include "objects/property_redraw.h"
#include "objects/selection.h"
#include "stacks/card_change.h"
#include "platform/window.h"
#include "stacks/stack_fixture.h"
#include "stacks/stack_open.h"
#include "support/python_judge.h"
#include "support/wired_scope.h"
#include "stacks/redraw.h"
#include "script/stack_host.h"

#include <unistd.h>

namespace
{
using namespace stacktest;

// A function-local static, so every WindowControl in a test writes to one list. It outlives each
// test, which is why SetUp clears it and the tests clear it again before waiting for a message
// that may already be in it.
std::vector<std::string> &Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

// A button that notes the messages it is sent and presses and releases as the base does.
class WindowControl : public ZVControl
{
public:
    ZVObjectType type;
    explicit WindowControl(ZVObjectType t = kZVObjectTypeButton) : type(t) {}
    // Copying keeps the type as well as what the base copies, so a copy reports the same type as
    // its source.
    WindowControl(const WindowControl &source) : ZVControl(source), type(source.type) {}
    ZVObjectType gettype() override { return type; }
    const char *gettypename() override { return ZVControlTypeName(type); }
    bool mousedown(uint16_t button) override { return ZVControlBaseMouseDown(this, button); }
    bool mouseup(uint16_t button, bool released) override { return ZVControlBaseMouseUp(this, button, released); }
    // The message is noted before it is forwarded, so it is recorded whether or not a script
    // handles it. Other handler kinds are forwarded without being noted, and the result is the
    // base's own.
    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from) override
    {
        if (kind == kZVHandlerKindMessage)
            Messages().push_back(Text(message));
        return ZVControl::handle(kind, message, parameters, pass_from);
    }
};

// The button tool makes window controls; the other creation tools make nothing.
class WindowControlFactory final : public ZVControlFactory
{
public:
    ZVObject *NewButton() override { return new WindowControl(); }
    ZVObject *NewScrollbar() override { return nullptr; }
    ZVObject *NewGraphic() override { return nullptr; }
    ZVObject *NewPlayer() override { return nullptr; }
};

// Opens one stack with one card and one button in a real X window, and restores the changed tool
// and tooltip delay afterwards. Tests act through xdotool and then dispatch events themselves with
// Drain or WaitForMessage; nothing is handled between those calls.
class ControlWindowTest : public StackFixture
{
protected:
    WindowControlFactory window_controls;
    // Declared after window_controls because members are built in order and destroyed in reverse:
    // the factory it points at exists before the scope and outlives it.
    ZVWiredScope<ZVControlFactory> factory{ZVTheControlFactory, &window_controls};

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        ZVControlsInitialize();
        saved_tool = ZVTool;
        saved_delay = ZVTooltipDelay;
        stack = MakeStack<ListeningStack>("Controls", 1);
        card = ZVStackGetCardByNumber(stack, 1);
        control = Place<WindowControl>(stack, card, kZVObjectTypeButton, "Target");
        // Covers x 40 to 119 and y 40 to 79 in the window, so (60, 50) is inside it and (200, 150)
        // or (250, 170) is outside.
        control->rect = {40, 40, 80, 40};
        stack->rect = {100, 100, 300, 200};
        ZVDefaultStack = stack;
        ASSERT_TRUE(ZVStackOpenRect(stack, stack->rect, kZVStackModeToplevel, nullptr, 0, 0));
        ZVPlatformWindowSystemSync();
        // Needs the open window. xdotool takes this handle, which makes the coordinates passed to
        // Move relative to the window and not to the screen.
        id = std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window));
        // Parks the pointer outside the control so that a test's first move onto it is a real
        // entry. Whatever the opening and this move send is dispatched and then cleared from the
        // list.
        xvfb::Tool("xdotool mousemove --window " + id + " 5 5");
        Drain();
        Messages().clear();
    }
    void TearDown() override
    {
        ZVTool = saved_tool;
        ZVTooltipDelay = saved_delay;
        ZVSellistClearSilently();
        ZVUndolistClear();
        // Only the tooltip tests create one. Its window is destroyed before the object that owns
        // it is deleted.
        if (tooltip != nullptr)
        {
            ZVStackDestroyWindow(tooltip);
            ZVObjectDelete(tooltip);
        }
        for (ZVStack *made_stack : made)
            ZVStackDestroyWindow(made_stack);
        ZVRedrawResetLockScreen();
        ZVDisplayRelease();
        StackFixture::TearDown();
    }

    // Syncs with the X server, then dispatches for a fixed number of short waits whether or not
    // anything arrives. Use it where no particular message marks the end of a step.
    void Drain(int passes = 20)
    {
        ZVPlatformWindowSystemSync();
        for (int pass = 0; pass < passes; pass++)
            ZVDisplayCurrent->Wait(0.01, true, true);
    }
    // Runs dispatching waits until the message arrives (or two seconds pass).
    bool WaitForMessage(const std::string &message)
    {
        for (int pass = 0; pass < 200; pass++)
        {
            // Looks before waiting, so a message noted earlier succeeds at once; clear the list
            // first when only a new one should count.
            if (std::find(Messages().begin(), Messages().end(), message) != Messages().end())
                return true;
            ZVDisplayCurrent->Wait(0.01, true, true);
        }
        return false;
    }
    void Move(int x, int y) { xvfb::Tool("xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y)); }
    // Only searches what has been noted already and dispatches nothing, so a negative check means
    // little unless events were drained first.
    bool Heard(const std::string &message)
    {
        return std::find(Messages().begin(), Messages().end(), message) != Messages().end();
    }

    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
    WindowControl *control = nullptr;
    ZVTooltipWindow *tooltip = nullptr;
    std::string id;
    uint16_t saved_tool = 0, saved_delay = 0;
};

TEST_F(ControlWindowTest, ThePointerEntersMovesOverAndLeavesAControl)
{
    ZVTool = kZVToolBrowse;
    Move(60, 50);
    ASSERT_TRUE(WaitForMessage("mouseEnter"));
    EXPECT_EQ(ZVMouseControl, control);
    Move(70, 55);
    Drain();
    EXPECT_TRUE(Heard("mouseMove"));
    // The position is in window coordinates: relative to the control's corner at (40, 40) it would
    // be (30, 15).
    EXPECT_EQ(control->mx, 70);
    EXPECT_EQ(control->my, 55);
    // Enter comes before the first move, once.
    EXPECT_EQ(Messages().front(), "mouseEnter");
    EXPECT_EQ(std::count(Messages().begin(), Messages().end(), "mouseEnter"), 1);
    // Starts the list afresh so that the check below proves the move out of the control sends
    // mouseLeave without a mouseMove.
    Messages().clear();
    Move(200, 150);
    ASSERT_TRUE(WaitForMessage("mouseLeave"));
    EXPECT_EQ(ZVMouseControl, nullptr);
    EXPECT_FALSE(Heard("mouseMove"));
}

TEST_F(ControlWindowTest, AControlThatHandlesMouseWithinHearsItEveryIdleRate)
{
    ZVTool = kZVToolBrowse;
    uint16_t rate = ZVIdleRate;
    ZVIdleRate = 200;
    // The handler is empty because its presence is what matters: WindowControl::handle notes the
    // message itself. The script has to be set and then parsed before the pointer enters.
    ZVStringRef script = Str("on mouseWithin\nend mouseWithin");
    ASSERT_TRUE(ZVObjectSetScriptText(control, script));
    ZVValueRelease(script);
    ASSERT_TRUE(ZVObjectParseScript(control, false, true));
    Move(60, 50);
    ASSERT_TRUE(WaitForMessage("mouseEnter"));
    // A loaded machine stretches the waits: the count is bounded by the time that really passed.
    auto start = std::chrono::steady_clock::now();
    long elapsed = 0;
    while (elapsed < 700)
    {
        ZVDisplayCurrent->Wait(0.01, true, true);
        elapsed = long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    }
    long within = std::count(Messages().begin(), Messages().end(), "mouseWithin");
    EXPECT_GE(within, 2);
    // One message per full 200 ms plus one for where the period starts: 700 ms elapsed allows 700
    // / 200 + 1 = 4.
    EXPECT_LE(within, elapsed / 200 + 1);
    // Away from the control it stops.
    Move(250, 170);
    ASSERT_TRUE(WaitForMessage("mouseLeave"));
    Messages().clear();
    // Fifty waits of 0.01 s span about half a second, more than two idle periods, so a message
    // still being repeated would show up.
    for (int pass = 0; pass < 50; pass++)
        ZVDisplayCurrent->Wait(0.01, true, true);
    EXPECT_FALSE(Heard("mouseWithin"));
    ZVIdleRate = rate;
}

TEST_F(ControlWindowTest, ThePointerToolSelectsDragsAndResizes)
{
    ZVTool = kZVToolPointer;
    ASSERT_EQ(ZVTheStackHost.Get().GetCurrentTool(stack), kZVToolPointer);
    // A drag from inside the control moves it by the pointer's offset.
    Move(60, 50);
    Drain();
    // Each press, move and release is drained separately, so the control handles one before the
    // next is sent.
    xvfb::Tool("xdotool mousedown 1");
    Drain();
    // Checked before any movement: the press alone selects the control.
    EXPECT_TRUE(ZVSellistIsSelected(control));
    EXPECT_TRUE(Heard("mouseDown"));
    xvfb::Tool("xdotool mousemove --window " + id + " 80 70");
    Drain();
    xvfb::Tool("xdotool mouseup 1");
    ASSERT_TRUE(WaitForMessage("moveControl"));
    // The pointer went from (60, 50) to (80, 70), an offset of 20 each way, so the corner goes
    // from (40, 40) to (60, 60) and the size stays.
    EXPECT_EQ(control->rect.x, 60);
    EXPECT_EQ(control->rect.y, 60);
    EXPECT_EQ(control->rect.width, 80);
    // Once the drag has ended no editing state may remain set on the control.
    EXPECT_EQ((control->state & kZVControlStateEditMask), 0u);
    // The move is undone with the undo list.
    EXPECT_TRUE(ZVUndolistUndo());
    EXPECT_EQ(control->rect.x, 40);
    EXPECT_EQ(control->rect.y, 40);

    // The bottom-right handle resizes, never below 8 pixels.
    Messages().clear();
    // Grabs (118, 78), two pixels inside the bottom-right corner of the rectangle the undo
    // restored.
    Move(40 + 80 - 2, 40 + 40 - 2);
    Drain();
    xvfb::Tool("xdotool mousedown 1");
    Drain();
    xvfb::Tool("xdotool mousemove --window " + id + " 158 98");
    Drain();
    xvfb::Tool("xdotool mouseup 1");
    ASSERT_TRUE(WaitForMessage("resizeControl"));
    EXPECT_EQ(control->rect.x, 40);
    EXPECT_EQ(control->rect.y, 40);
    // The drag from (118, 78) to (158, 98) adds 40 and 20 to the 80 by 40 size. The corner follows
    // the pointer's offset, so the two-pixel gap at the grab point does not reduce the result.
    EXPECT_EQ(control->rect.width, 120);
    EXPECT_EQ(control->rect.height, 60);
    EXPECT_FALSE(Heard("moveControl"));
}

TEST_F(ControlWindowTest, ACreationToolMakesAControlSizedByTheDrag)
{
    ZVTool = kZVToolButton;
    ASSERT_EQ(ZVTheStackHost.Get().GetCurrentTool(stack), kZVToolButton);
    uint32_t before = ZVCardCountRefs(card);
    Move(150, 100);
    Drain();
    xvfb::Tool("xdotool mousedown 1");
    Drain();
    // The control is added on the press, before the drag gives it a size.
    ASSERT_EQ(ZVCardCountRefs(card), before + 1);
    xvfb::Tool("xdotool mousemove --window " + id + " 210 130");
    Drain();
    xvfb::Tool("xdotool mouseup 1");
    // Only WindowControl::handle fills the list, so hearing this also shows that the message
    // passed through a control of this kind.
    ASSERT_TRUE(WaitForMessage("newButton")) << ::testing::PrintToString(Messages());
    // With one control added, the new one is at the layer just past the old count.
    ZVObject *made = ZVCardFindControlByLayer(card, before + 1);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, control);
    EXPECT_EQ(made->rect.x, 150);
    EXPECT_EQ(made->rect.y, 100);
    // Both end pixels count: 210 - 150 + 1 = 61 wide and 130 - 100 + 1 = 31 high.
    EXPECT_EQ(made->rect.width, 61);
    EXPECT_EQ(made->rect.height, 31);
    EXPECT_TRUE(ZVSellistIsSelected(made));
}

TEST_F(ControlWindowTest, TheTooltipOpensAfterTheDelayAndClosesWhenThePointerLeaves)
{
    // The windows are drawn by the redraw, controls through their drawing.
    UseStackRedraws();
    ZVTool = kZVToolBrowse;
    // Kept in the fixture's member so that TearDown destroys it even when an assertion ends the
    // test early.
    tooltip = new ZVTooltipWindow();
    // The tip opens only over the active stack; the next test covers the case where there is none.
    ZVActiveStack = stack;
    ZVTooltipDelay = 300;
    ZVStringRef text = Str("Press me\nor not");
    ZVValueRelease(control->tooltip);
    // The control takes over the reference from Str, so its old text is released first and the new
    // one is not released here.
    control->tooltip = text;
    Move(60, 50);
    ASSERT_TRUE(WaitForMessage("mouseEnter"));
    // Not at once: only after the delay.
    Drain(5);
    EXPECT_FALSE(ZVStackIsOpen(tooltip));
    for (int pass = 0; pass < 200 && !ZVStackIsOpen(tooltip); pass++)
        ZVDisplayCurrent->Wait(0.01, true, true);
    ASSERT_TRUE(ZVStackIsOpen(tooltip));
    EXPECT_NE(tooltip->state & kZVTooltipStateShown, 0u);
    // Two lines: each line height + 3, the widest line + 8.
    EXPECT_EQ(tooltip->tipheight, 2 * (tooltip->lineheight + 3) + ZVTooltipExtraHeight());
    EXPECT_GT(tooltip->tipwidth, 8);
    // The window of the tip shows on the screen below the pointer, at the tip's size.
    ZVPlatformWindowSystemSync();
    std::string info = xvfb::Tool("xwininfo -id " + std::to_string(ZVDisplayCurrent->GetWindowHandle(tooltip->window)));
    EXPECT_NE(info.find("IsViewable"), std::string::npos) << info;
    EXPECT_EQ(xvfb::NumberAfter(info, "Width:"), tooltip->tipwidth);
    EXPECT_EQ(xvfb::NumberAfter(info, "Height:"), tooltip->tipheight);
    // In screen coordinates: the stack's top at 100 plus the pointer's 50 within the window.
    EXPECT_GE(xvfb::NumberAfter(info, "Absolute upper-left Y:"), 100 + 50);
    // The window as the X server shows it: the tip's colour inside a dark border (its text is
    // judged in the drawing test).
    ZVRedrawUpdateScreen();
    // Flushes and syncs repeatedly with short sleeps, giving the server time to show the drawing
    // before the window is captured.
    for (int i = 0; i < 5; i++)
    {
        ZVPlatformWindowFlushDrawing();
        ZVPlatformWindowSystemSync();
        usleep(20000);
    }
    // The process id keeps test processes running at the same time from overwriting each other's
    // capture.
    std::string capture = ::testing::TempDir() + "zv_tip_" + std::to_string(getpid()) + ".png";
    xvfb::Tool("import -window " + std::to_string(ZVDisplayCurrent->GetWindowHandle(tooltip->window)) + " png:" +
               capture);
    // Prints two pixels of the middle row: the third from the right edge, for the tip's fill, and
    // the leftmost, for its border.
    std::vector<std::string> judged = RunPython(
        "import sys\nimport numpy as np\nfrom PIL import Image\n"
        "a = np.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(int)\n"
        "h, w = a.shape[:2]\n"
        "print('%d,%d,%d' % tuple(a[h // 2, w - 3]))\n"
        "print('%d,%d,%d' % tuple(a[h // 2, 0]))\n",
        {capture});
    // Set ZV_KEEP_CAPTURES in the environment to keep the image for inspection.
    if (getenv("ZV_KEEP_CAPTURES") == nullptr)
        std::remove(capture.c_str());
    // Must hold before the two entries are indexed below.
    ASSERT_EQ(judged.size(), 2u);
    EXPECT_EQ(judged[0], "255,255,207");
    EXPECT_EQ(judged[1], "0,0,0");
    // The same text again leaves the open tip as it is; another replaces it at once.
    uint16_t width = tooltip->tipwidth;
    ZVStringRef same = Str("Press me\nor not");
    ZVTooltipSetText(tooltip, same);
    ZVValueRelease(same);
    EXPECT_TRUE(ZVStackIsOpen(tooltip));
    EXPECT_EQ(tooltip->tipwidth, width);
    ZVStringRef longer = Str("A much longer text than before");
    ZVTooltipSetText(tooltip, longer);
    ZVValueRelease(longer);
    EXPECT_TRUE(ZVStackIsOpen(tooltip));
    EXPECT_GT(tooltip->tipwidth, width);
    // One line now, so the height drops by one line's share even though the tip is wider.
    EXPECT_EQ(tooltip->tipheight, tooltip->lineheight + 3 + ZVTooltipExtraHeight());
    // Leaving the control clears the text and closes the tip.
    Move(250, 170);
    ASSERT_TRUE(WaitForMessage("mouseLeave"));
    Drain();
    EXPECT_FALSE(ZVStackIsOpen(tooltip));
    // The global points at this fixture's stack, so it is reset before the stack goes away.
    ZVActiveStack = nullptr;
}

TEST_F(ControlWindowTest, NoTooltipWithoutDelayOrOverAnInactiveStack)
{
    ZVTool = kZVToolBrowse;
    tooltip = new ZVTooltipWindow();
    ZVStringRef text = Str("Hidden");
    ZVValueRelease(control->tooltip);
    control->tooltip = text;
    // Each pass removes one condition: first an active stack with a delay of 0, then a delay of
    // 100 with no active stack.
    for (bool active : {true, false})
    {
        ZVActiveStack = active ? stack : nullptr;
        ZVTooltipDelay = active ? 0 : 100;
        Messages().clear();
        Move(60, 50);
        ASSERT_TRUE(WaitForMessage("mouseEnter"));
        // Forty waits of 0.01 s run well past the 100 ms delay of the second pass.
        Drain(40);
        EXPECT_FALSE(ZVStackIsOpen(tooltip)) << active;
        // Leaves the control so that the next pass enters it afresh.
        Move(250, 170);
        ASSERT_TRUE(WaitForMessage("mouseLeave"));
    }
    ZVActiveStack = nullptr;
}
} // namespace
