// The window procedure under a virtual X server: keys, clicks and double clicks typed with
// xdotool into a real stack window reach the stack's event operations with the engine's key
// codes and texts; input that comes while a wait does not dispatch is kept and replayed in
// order; the abort key, a saved click and flushed events are found by the queries a running
// script makes; the window manager's close request becomes "closeStackRequest".
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "display/display_gtk.h"
#include "stacks/stack_window.h"
#include "display/xvfb.h"
#include "engine/engine.h"
#include "system/services.h"
#include "system/system.h"
#include "platform/window.h"
#include "script/utilities.h"
#include "stacks/stack_fixture.h"

namespace
{
using namespace stacktest;

std::vector<std::string> &Events()
{
    static std::vector<std::string> events;
    return events;
}

std::string Hex(uint32_t code)
{
    char text[16];
    snprintf(text, sizeof text, "%X", code);
    return text;
}

// The text as its code points in hex, "-" for none.
std::string Codes(ZVStringRef string)
{
    std::string text = Text(string), out;
    for (unsigned char c : text)
        out += (out.empty() ? "" : ".") + Hex(c);
    return out.empty() ? "-" : out;
}

// Notes what reaches it, and takes every key.
class RecordingStack : public ListeningStack
{
public:
    bool keydown(ZVStringRef text, uint32_t key) override
    {
        Events().push_back("down " + Codes(text) + " " + Hex(key));
        return true;
    }
    bool keyup(ZVStringRef text, uint32_t key) override
    {
        Events().push_back("up " + Codes(text) + " " + Hex(key));
        return true;
    }
    bool mousedown(uint16_t button) override
    {
        Events().push_back("mouseDown " + std::to_string(button));
        return true;
    }
    bool mouseup(uint16_t button, bool) override
    {
        Events().push_back("mouseUp " + std::to_string(button));
        return true;
    }
    bool doubledown(uint16_t button) override
    {
        Events().push_back("doubleDown " + std::to_string(button));
        return true;
    }
    bool doubleup(uint16_t button) override
    {
        Events().push_back("doubleUp " + std::to_string(button));
        return true;
    }
    bool mousemove(int16_t x, int16_t y) override
    {
        last_move = std::to_string(x) + "," + std::to_string(y);
        return true;
    }
    std::string last_move;
};

class WindowEventsTest : public StackFixture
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
        Events().clear();
        ZVDoubleClickDelta = 4; // the engine's default (the engine is not opened here)
        stack = MakeStack<RecordingStack>("Keys", 1);
        stack->mode = kZVStackModeToplevel;
        stack->rect = {100, 100, 300, 200};
        ASSERT_TRUE(ZVStackCreateWindow(stack));
        ZVStackOpenWindow(stack, false);
        ZVPlatformWindowSystemSync();
        id = std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window));
        xvfb::Tool("xdotool windowfocus --sync " + id);
        Drain();
        Events().clear();
    }
    void TearDown() override
    {
        for (ZVStack *made_stack : made)
            ZVStackDestroyWindow(made_stack);
        ZVDisplayRelease();
        StackFixture::TearDown();
    }

    // Runs dispatching waits until the events reach the count (or two seconds pass).
    void WaitFor(size_t count)
    {
        for (int pass = 0; pass < 200 && Events().size() < count; pass++)
            ZVDisplayCurrent->Wait(0.01, true, true);
    }
    // Lets what the server sent arrive, delivered.
    void Drain()
    {
        ZVPlatformWindowSystemSync();
        for (int pass = 0; pass < 20; pass++)
            ZVDisplayCurrent->Wait(0.01, true, true);
    }
    // Lets it arrive while a script would run: nothing is delivered.
    void DrainWithoutDispatch()
    {
        ZVPlatformWindowSystemSync();
        for (int pass = 0; pass < 20; pass++)
            ZVDisplayCurrent->Wait(0.01, false, true);
    }

    RecordingStack *stack = nullptr;
    std::string id;
};

struct KeyCase
{
    const char *keys; // for xdotool key
    std::vector<std::string> events;
};

const KeyCase kKeyCases[] = {
    {"a", {"down 61 61", "up 61 61"}},
    // Shift comes first as a key of its own; the digit gives the shifted character.
    // (xdotool lets Shift go before the digit, which then comes up as itself.)
    {"shift+1", {"down - FFE1", "down 21 21", "up - FFE1", "up - 31"}},
    // Keys that type control characters deliver the key's own code with that character.
    {"Return", {"down D FF0D", "up - FF0D"}},
    {"KP_Enter", {"down D FF8D", "up - FF8D"}},
    {"Tab", {"down 9 FF09", "up - FF09"}},
    {"Left", {"down - FF51", "up - FF51"}},
    {"F1", {"down - FFBE", "up - FFBE"}},
    // Control alone delivers no press; with a letter the control code and the letter's key.
    {"ctrl+c", {"down 3 63", "up - FFE3", "up - 63"}},
};

TEST_F(WindowEventsTest, KeysBecomeTheEngineCodesAndTexts)
{
    for (const KeyCase &c : kKeyCases)
    {
        SCOPED_TRACE(c.keys);
        Events().clear();
        xvfb::Tool(std::string("xdotool key --clearmodifiers ") + c.keys);
        WaitFor(c.events.size());
        Drain();
        EXPECT_EQ(Events(), c.events);
    }
}

TEST_F(WindowEventsTest, ClicksAndDoubleClicksReachTheStack)
{
    xvfb::Tool("xdotool mousemove --window " + id + " 20 30 click 1");
    WaitFor(2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"mouseDown 1", "mouseUp 1"}));
    EXPECT_EQ(stack->last_move, "20,30");
    Events().clear();
    // Two presses close in time and place: the second is a double press; a third soon after
    // the double click's release is a click again, known as double.
    xvfb::Tool("xdotool click --repeat 3 --delay 60 3");
    WaitFor(6);
    EXPECT_EQ(Events(), (std::vector<std::string>{"mouseDown 3", "mouseUp 3", "doubleDown 3", "doubleUp 3",
                                                  "mouseDown 3", "mouseUp 3"}));
    EXPECT_TRUE(ZVDisplayCurrent->IsDoubleClick());
}

TEST_F(WindowEventsTest, InputWhileAScriptRunsIsKeptAndReplayedInOrder)
{
    xvfb::Tool("xdotool key --clearmodifiers x y Left");
    DrainWithoutDispatch();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(ZVDisplaySavedInputCount(), 6u);
    WaitFor(6);
    EXPECT_EQ(Events(), (std::vector<std::string>{"down 78 78", "up 78 78", "down 79 79", "up 79 79", "down - FF51",
                                                  "up - FF51"}));
    EXPECT_EQ(ZVDisplaySavedInputCount(), 0u);

    // A click kept meanwhile is found by the mouse-click query; flushing drops kept keys.
    Events().clear();
    xvfb::Tool("xdotool mousemove --window " + id + " 40 50 click 1");
    xvfb::Tool("xdotool key --clearmodifiers q");
    ZVPlatformWindowSystemSync();
    bool aborted = true;
    bool clicked = false;
    for (int pass = 0; pass < 100 && !clicked; pass++)
    {
        clicked = ZVDisplayCurrent->GetMouseClick(1, aborted);
        ZVDisplayCurrent->Wait(0.01, false, true);
    }
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(aborted);
    EXPECT_EQ(ZVDisplayClickX, 40);
    EXPECT_EQ(ZVDisplayClickY, 50);
    EXPECT_FALSE(ZVDisplayCurrent->GetMouseClick(1, aborted));
    DrainWithoutDispatch();
    ZVDisplayCurrent->FlushEvents(3);
    ZVDisplayCurrent->FlushEvents(4);
    Drain();
    for (const std::string &event : Events())
        EXPECT_EQ(event.find("down"), std::string::npos) << event;
}

TEST_F(WindowEventsTest, TheAbortKeyStopsOnlyWhenInterruptsAreAllowed)
{
    bool allowed = ZVAllowInterrupts;
    ZVAllowInterrupts = false;
    ZVInterrupt = false;
    xvfb::Tool("xdotool key ctrl+period");
    ZVPlatformWindowSystemSync();
    bool seen = false;
    for (int pass = 0; pass < 100 && !ZVInterrupt; pass++)
    {
        ZVAbortKeyCheckFlag.store(1);
        seen |= ZVDisplayCurrent->CheckAbortKey();
        ZVDisplayCurrent->Wait(0.01, false, true);
    }
    EXPECT_FALSE(seen);
    EXPECT_TRUE(ZVInterrupt);
    ZVInterrupt = false;
    ZVAllowInterrupts = true;
    xvfb::Tool("xdotool key ctrl+period");
    ZVPlatformWindowSystemSync();
    for (int pass = 0; pass < 100 && !seen; pass++)
    {
        ZVAbortKeyCheckFlag.store(1);
        seen = ZVDisplayCurrent->CheckAbortKey();
        ZVDisplayCurrent->Wait(0.01, false, true);
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(ZVInterrupt);
    ZVAllowInterrupts = allowed;
}

TEST_F(WindowEventsTest, TheKeysDownAreTheKeysHeld)
{
    ZVValueRef keys = nullptr;
    ASSERT_TRUE(ZVDisplayCurrent->GetKeysDown(keys));
    EXPECT_EQ(Text(reinterpret_cast<ZVStringRef>(keys)), "");
    ZVValueRelease(keys);
    xvfb::Tool("xdotool keydown shift keydown a");
    ASSERT_TRUE(ZVDisplayCurrent->GetKeysDown(keys));
    // In the order of the keyboard's key numbers; the letter shifted.
    EXPECT_EQ(Text(reinterpret_cast<ZVStringRef>(keys)), "65,65505");
    ZVValueRelease(keys);
    xvfb::Tool("xdotool keyup a keyup shift");
    Drain();
}

TEST_F(WindowEventsTest, TheCloseRequestAsksTheStack)
{
    stack->open();
    Heard().clear();
    // What a window manager sends when the close box is clicked.
    Display *x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(std::stoul(id));
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(x);
    for (int pass = 0; pass < 200 && stack->opened > 0; pass++)
        ZVDisplayCurrent->Wait(0.01, true, true);
    EXPECT_EQ(stack->opened, 0u);
    ASSERT_FALSE(Heard().empty());
    EXPECT_EQ(Heard()[0], "Keys:closeStackRequest");
    EXPECT_NE(std::find(Heard().begin(), Heard().end(), "Keys:closeStack"), Heard().end());
}

} // namespace
