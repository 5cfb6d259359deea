// The grab command in the built engine under a virtual X server: a button, a field, a graphic
// and an image whose mouseDown handlers grab them follow the pointer, keeping its offset from
// their corners, until the release, when they get mouseUp and follow it no more; a button that
// does not grab stays where it is (the negative control). xdotool drags them; a capture is
// judged by PIL from the rectangles.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "support/picture_judge.h"

namespace
{
// The window is 400 x 300 at 100,100. Each control that grabs is 50 x 30 in a colour of its own
// on the left; "N", a button that does not grab, is the negative control.
const char kScript[] =
    "on preOpenStack\n"
    "  set the rect of this stack to 100,100,500,400\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  put \"on mouseDown\" & return & \"grab me\" & return & \"end mouseDown\" into tGrab\n"
    "  create button \"B\"\n  set the rect of it to 10,10,60,40\n  set the style of it to \"rectangle\"\n"
    "  set the backgroundColor of it to \"255,0,0\"\n  set the script of it to tGrab\n"
    "  create field \"F\"\n  set the rect of it to 10,60,60,90\n  set the lockText of it to true\n"
    "  set the backgroundColor of it to \"0,160,0\"\n  set the script of it to tGrab\n"
    "  create graphic \"R\"\n  set the rect of it to 10,110,60,140\n  set the style of it to \"rectangle\"\n"
    "  set the filled of it to true\n  set the backgroundColor of it to \"255,200,0\"\n  set the script of it to tGrab\n"
    "  create image \"I\"\n  set the rect of it to 10,160,60,190\n"
    "  repeat 50 * 30\n    put numToByte(0) & numToByte(200) & numToByte(0) & numToByte(200) after tPixels\n  end repeat\n"
    "  set the imageData of it to tPixels\n  set the script of it to tGrab\n"
    "  create button \"N\"\n  set the rect of it to 10,240,60,270\n  set the style of it to \"rectangle\"\n"
    "  set the backgroundColor of it to \"0,0,255\"\n"
    "  log \"ready\"\n"
    "end openStack\n"
    "on mouseUp\n  log \"up\" && the short name of the target && the rect of the target\nend mouseUp\n"
    "on mouseRelease\n  log \"release\" && the short name of the target && the rect of the target\nend mouseRelease\n"
    "on keyDown k\n  if k is \"q\" then quit 0\nend keyDown\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

struct GrabCase
{
    const char *name;
    int top;            // the control's top; each is pressed 10,10 inside its corner
    const char *colour; // as PIL reads it
};
const GrabCase kGrabs[] = {
    {"B", 10, "(255, 0, 0)"},
    {"F", 60, "(0, 160, 0)"},
    {"R", 110, "(255, 200, 0)"},
    {"I", 160, "(200, 0, 200)"},
};

class GrabWindowTest : public EngineWindowTest
{
protected:
    // Presses at the window point, moves there in steps and releases; then the pointer moves
    // on with no button down, which nothing may follow.
    void Drag(int from_x, int from_y, int to_x, int to_y)
    {
        xvfb::Tool("xdotool mousemove --window " + id_ + " " + std::to_string(from_x) + " " + std::to_string(from_y) +
                   " mousedown 1");
        usleep(100000);
        for (int step = 1; step <= 4; step++)
        {
            int x = from_x + (to_x - from_x) * step / 4, y = from_y + (to_y - from_y) * step / 4;
            xvfb::Tool("xdotool mousemove --window " + id_ + " " + std::to_string(x) + " " + std::to_string(y));
            usleep(50000);
        }
        xvfb::Tool("xdotool mouseup 1");
        usleep(100000);
        xvfb::Tool("xdotool mousemove --window " + id_ + " 350 285");
        usleep(100000);
        xvfb::Tool("xdotool mousemove --window " + id_ + " 330 215");
    }
};

TEST_F(GrabWindowTest, AGrabbedControlFollowsThePointerUntilReleased)
{
    MakeFolder("zv-grab");
    Launch(kScript);
    ASSERT_FALSE(HasFatalFailure());
    // Each is released 200 pixels to the right: its corner ends at 210, its top as it was.
    std::string judge = "def box(top): return (214, top + 4, 42, 22)\n";
    std::vector<std::string> faults;
    for (const GrabCase &c : kGrabs)
    {
        SCOPED_TRACE(c.name);
        Drag(20, c.top + 10, 220, c.top + 10);
        std::string rect = "210," + std::to_string(c.top) + ",260," + std::to_string(c.top + 30);
        EXPECT_TRUE(WaitForLog(std::string("up ") + c.name + " " + rect + "\n")) << Log();
        std::string top = std::to_string(c.top);
        judge += std::string("want(like(a, box(") + top + "), " + c.colour + ", 40) > 0.9, '" + c.name +
                 " where it was let go')\n" + "want(like(a, (14, " + top + " + 4, 42, 22), " + c.colour +
                 ", 40) < 0.1, 'nothing of " + c.name + " where it was')\n";
        faults.push_back("fill((10, " + top + ", 50, 30), " + c.colour + ")");
    }
    // The button that does not grab is dragged the same way and stays: released away from it,
    // it gets mouseRelease.
    Drag(20, 250, 220, 250);
    EXPECT_TRUE(WaitForLog("release N 10,240,60,270\n")) << Log();
    judge += "want(like(a, (14, 244, 42, 22), (0, 0, 255), 40) > 0.9, 'N where it was')\n"
             "want(like(a, (0, 0, 400, 300), (0, 0, 255), 40) < 0.02, 'no N elsewhere')\n";
    faults.push_back("fill((210, 10, 50, 30), 'white')");
    faults.push_back("fill((300, 200, 50, 30), (0, 0, 255))");
    usleep(300000);
    std::string path = folder_ + "/window.png";
    xvfb::Tool("import -window root -crop 400x300+100+100 png:" + path);
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(path, judge, faults), faults.size());
}

} // namespace
