// The built engine with a user interface under a virtual X server: its main stack opens a
// window, and what xdotool does to that window reaches the stack's script as the messages the
// language names (clicks, double clicks, moves and resizes of the window, the close request),
// which the script writes to a file the test reads. Every wait is bounded: the engine runs 20
// seconds at most, and the test gives up looking for the window or a message after a few.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <unistd.h>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "e2e/process.h"

namespace
{
class WindowMessagesTest : public EngineWindowTest
{
protected:
    void SetUp() override { MakeFolder("zv-winmsg"); }
};

// A script-only stack starts hidden: it shows itself before it opens.
const char kScript[] = "on preOpenStack\n"
                       "  set the rect of this stack to 100,100,400,300\n"
                       "  set the visible of this stack to true\n"
                       "end preOpenStack\n"
                       "on openStack\n"
                       "  log \"openStack\" && the width of this stack && the height of this stack\n"
                       "end openStack\n"
                       "on mouseDown b\n  log \"mouseDown\" && b\nend mouseDown\n"
                       "on mouseUp b\n  log \"mouseUp\" && b\nend mouseUp\n"
                       "on mouseDoubleDown b\n  log \"mouseDoubleDown\" && b\nend mouseDoubleDown\n"
                       "on mouseDoubleUp b\n  log \"mouseDoubleUp\" && b\nend mouseDoubleUp\n"
                       "on moveStack x, y\n  log \"moveStack\" && x && y\nend moveStack\n"
                       "on resizeStack w, h, ow, oh\n  log \"resizeStack\" && w && h && ow && oh\nend resizeStack\n"
                       "on keyDown k\n  log \"keyDown\" && k\nend keyDown\n"
                       "on returnKey\n  log \"returnKey\"\nend returnKey\n"
                       "on arrowKey a\n  log \"arrowKey\" && a\nend arrowKey\n"
                       "on commandKeyDown k\n  log \"commandKeyDown\" && k\nend commandKeyDown\n"
                       // The wheel comes as raw keys 65308 to 65311.
                       "on rawKeyDown k\n  if k >= 65308 and k <= 65311 then log \"wheel\" && k\n"
                       "  pass rawKeyDown\nend rawKeyDown\n"
                       "on mouseEnter\n  log \"mouseEnter\"\nend mouseEnter\n"
                       "on mouseLeave\n  log \"mouseLeave\"\nend mouseLeave\n"
                       "on resume\n  log \"resume\"\n  log \"windowId\" && the windowId of this stack\nend resume\n"
                       "on closeStackRequest\n  log \"closeStackRequest\"\n  pass closeStackRequest\nend closeStackRequest\n"
                       "on closeStack\n  log \"closeStack\"\n  quit 3\nend closeStack\n"
                       "command log pText\n"
                       "  put pText & return after url (\"file:\" & LOGFILE)\n"
                       "end log\n";

TEST_F(WindowMessagesTest, WhatHappensToTheWindowReachesTheScript)
{
    std::string script = kScript;
    script.replace(script.find("LOGFILE"), 7, "\"" + folder_ + "/log.txt\"");
    std::string program = PackScriptProject(folder_, script, "");
    pid_t pid = StartProgram(program, {}, folder_, {.seconds = 120});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForLog("openStack")) << Log();
    std::string id = FindWindow("road");
    ASSERT_FALSE(id.empty());

    // Focus makes the application active.
    xvfb::Tool("xdotool windowfocus --sync " + id);
    EXPECT_TRUE(WaitForLog("resume")) << Log();
    // The stack's window is the one the window system shows.
    EXPECT_TRUE(WaitForLog("windowId " + id + "\n")) << Log();
    xvfb::Tool("xdotool mousemove --window " + id + " 10 10 click 1");
    EXPECT_TRUE(WaitForLog("mouseUp 1")) << Log();
    EXPECT_NE(Log().find("mouseEnter\n"), std::string::npos) << Log();
    xvfb::Tool("xdotool key --clearmodifiers a shift+b Return Left ctrl+x");
    EXPECT_TRUE(WaitForLog("keyDown a\nkeyDown B\nreturnKey\narrowKey left\ncommandKeyDown x\n")) << Log();
    // Toward the user, away from the user.
    xvfb::Tool("xdotool click 5 click 4");
    EXPECT_TRUE(WaitForLog("wheel 65308\nwheel 65309\n")) << Log();
    // The pair starts farther from the single click than the double-click distance, so that
    // its first press is a press of its own however soon it follows.
    xvfb::Tool("xdotool mousemove --window " + id + " 60 60 click --repeat 2 --delay 60 1");
    EXPECT_TRUE(WaitForLog("mouseDoubleUp 1")) << Log();
    xvfb::Tool("xdotool windowmove " + id + " 150 120");
    EXPECT_TRUE(WaitForLog("moveStack 150 120")) << Log();
    xvfb::Tool("xdotool windowsize " + id + " 320 240");
    EXPECT_TRUE(WaitForLog("resizeStack 320 240 300 200")) << Log();
    xvfb::Tool("xdotool mousemove 1200 1000");
    EXPECT_TRUE(WaitForLog("mouseLeave")) << Log();

    // The close box: the window manager's request, which the script passes.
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
    Outcome outcome = FinishProgram(pid, folder_);
    EXPECT_EQ(outcome.status, 3) << outcome.err;

    std::string log = Log();
    EXPECT_EQ(log.find("openStack 300 200\n"), 0u) << log;
    // The single click, then the pair: a click and a double click, in that order.
    std::string clicks;
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
        if (log.compare(at, 5, "mouse") == 0 && log.compare(at, 10, "mouseEnter") != 0 &&
            log.compare(at, 10, "mouseLeave") != 0)
            clicks += log.substr(at, end + 1 - at);
    EXPECT_EQ(clicks, "mouseDown 1\nmouseUp 1\nmouseDown 1\nmouseUp 1\nmouseDoubleDown 1\nmouseDoubleUp 1\n") << log;
    EXPECT_NE(log.find("closeStackRequest\ncloseStack\n"), std::string::npos) << log;
}

} // namespace
