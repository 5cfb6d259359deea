// The screens the built engine reports under a virtual X server, from a script: the screen
// rectangles (whole and working area) are those xdpyinfo gives for the server's screen, and a
// stack's "screen" is the number of the screen that holds it. The virtual server offers one
// monitor only (a RandR monitor without an output of its own is not one the window system
// lists), so the choice between several screens is judged in the stack tests.
#include <gtest/gtest.h>

#include <string>

#include "display/engine_window.h"
#include "display/xvfb.h"

namespace
{

class ScreensWindowTest : public EngineWindowTest
{
};

TEST_F(ScreensWindowTest, TheScreenRectsAreTheServersScreen)
{
    MakeFolder("zv-screens");
    Launch("on preOpenStack\n"
           "  set the rect of this stack to 300,200,500,400\n"
           "  set the visible of this stack to true\n"
           "end preOpenStack\n"
           "on openStack\n"
           "  put the screenRects & \";\" & the working screenRects & \";\" & the screenRect & \";\" & "
           "the screen of this stack & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
           "  put \"ready\" & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
           "end openStack\n"
           "on keyDown k\n  if k is \"q\" then quit 0\nend keyDown\n");
    ASSERT_FALSE(HasFatalFailure());
    // "dimensions:    1280x1024 pixels (...)"
    std::string info = xvfb::Tool("xdpyinfo");
    size_t at = info.find("dimensions:");
    ASSERT_NE(at, std::string::npos) << info;
    long width = strtol(info.c_str() + info.find_first_of("0123456789", at), nullptr, 10);
    long height = xvfb::NumberAfter(info.substr(at), "x");
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    std::string whole = "0,0," + std::to_string(width) + "," + std::to_string(height);
    std::string log = Log();
    EXPECT_EQ(log.substr(0, log.find('\n')), whole + ";" + whole + ";" + whole + ";1");
}

} // namespace
