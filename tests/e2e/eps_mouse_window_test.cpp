// The mouse on an EPS object in the built engine under a virtual X server: a script clicks and
// drags over an imported object with each tool and logs the messages its handlers receive. The
// browse tool sends the press and the release (a release outside the object is a mouseRelease)
// for every button, the help tool sends help alone and goes back to the tool before it, the
// pointer tool selects the object and, dragged by the real pointer, moves it; a paint tool
// sends nothing and leaves the object ready for the next press.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "display/engine_window.h"
#include "e2e/process.h"

namespace
{
// The object spans 40,40 to 140,100 on the card; 90,70 is inside it and 300,250 outside.
struct Case
{
    const char *tool, *action, *report, *expected;
};
const Case kCases[] = {
    {"browse", "click at 90,70", "", "mouseDown 1;mouseUp 1;"},
    {"browse", "click button 3 at 90,70", "", "mouseDown 3;mouseUp 3;"},
    {"browse", "drag from 90,70 to 300,250", "", "mouseDown 1;mouseRelease 1;"},
    {"browse", "drag button 2 from 90,70 to 300,250", "", "mouseDown 2;mouseRelease 2;"},
    {"browse", "drag from 90,70 to 100,80", "", "mouseDown 1;mouseUp 1;"},
    // No mouse message under the help tool.
    {"help", "click at 90,70", "the tool", "help;browse tool"},
    // The press is passed on, so the pointer tool goes on to select.
    {"pointer", "click at 90,70", "the selected of EPS 1", "mouseDown 1;mouseUp 1;true"},
    {"pencil", "click at 110,80", "the number of controls", "1"},
    {"browse", "click at 110,80", "", "mouseDown 1;mouseUp 1;"},
};

const char kObjectScript[] = "on mouseDown b\n  heard \"mouseDown\" && b\n  pass mouseDown\nend mouseDown\n"
                             "on mouseUp b\n  heard \"mouseUp\" && b\nend mouseUp\n"
                             "on mouseRelease b\n  heard \"mouseRelease\" && b\nend mouseRelease\n"
                             "on help\n  heard \"help\"\nend help\n"
                             "on moveControl\n  heard \"moveControl\"\nend moveControl\n";

std::string Quoted(const std::string &text)
{
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\" & quote & \"") : c == '\n' ? std::string("\" & return & \"") : std::string(1, c);
    return out + "\"";
}

std::string Script()
{
    std::string cases;
    for (const Case &c : kCases)
    {
        cases += "  select empty\n  choose " + std::string(c.tool) + " tool\n  put empty into gNotes\n  " + c.action +
                 "\n  put empty into tReport\n";
        if (c.report[0] != '\0')
            cases += std::string("  put ") + c.report + " into tReport\n";
        cases += "  choose browse tool\n  log \"case\" && gNotes & tReport\n";
    }
    return "on preOpenStack\n"
           "  set the rect of this stack to 100,100,500,400\n"
           "  set the visible of this stack to true\n"
           "end preOpenStack\n"
           "on openStack\n"
           "  import EPS from file (FOLDER & \"/box.eps\")\n"
           "  set the rect of EPS 1 to 40,40,140,100\n"
           "  set the script of EPS 1 to " + Quoted(kObjectScript) + "\n"
           "  log \"ready\"\n"
           "end openStack\n"
           "on heard pText\n  global gNotes, gLive\n  put pText & \";\" after gNotes\n  if gLive then log pText\nend heard\n"
           "on keyDown k\n"
           "  if k is \"q\" then quit 0\n"
           "  if k is \"r\" then runCases\n"
           "  if k is \"p\" then choosePointer\n"
           "  if k is \"l\" then log \"at\" && the loc of EPS 1\n"
           "end keyDown\n"
           "command runCases\n  global gNotes\n" + cases + "  log \"done\"\nend runCases\n"
           "command choosePointer\n  global gLive\n  select empty\n  set the grid to false\n  choose pointer tool\n  put true into gLive\n"
           "  log \"pointer\" && the tool\nend choosePointer\n"
           "command log pText\n"
           "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
           "end log\n";
}

class EPSMouseWindowTest : public EngineWindowTest
{
};

TEST_F(EPSMouseWindowTest, EachToolSendsItsMessages)
{
    MakeFolder("zv-eps-mouse");
    std::ofstream(folder_ + "/box.eps") << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 150 90\n0 0 moveto\n%%EOF\n";
    Launch(Script());
    xvfb::Tool("xdotool windowfocus --sync " + id_ + " key r");
    ASSERT_TRUE(WaitForLog("done")) << Log();
    std::string expected = "ready\n";
    for (const Case &c : kCases)
        expected += std::string("case ") + c.expected + "\n";
    expected += "done\n";
    EXPECT_EQ(Log(), expected);
    // A drag by the real pointer under the pointer tool moves the object by the pointer's offset.
    xvfb::Tool("xdotool windowfocus --sync " + id_ + " key p");
    ASSERT_TRUE(WaitForLog("pointer pointer tool")) << Log();
    xvfb::Tool("xdotool mousemove --window " + id_ + " 90 70 mousedown 1");
    ASSERT_TRUE(WaitForLog("pointer tool\nmouseDown 1\n")) << Log();
    xvfb::Tool("xdotool mousemove --window " + id_ + " 100 75");
    xvfb::Tool("xdotool mousemove --window " + id_ + " 110 80");
    xvfb::Tool("xdotool mouseup 1");
    ASSERT_TRUE(WaitForLog("mouseUp 1\n")) << Log();
    xvfb::Tool("xdotool windowfocus --sync " + id_ + " key l");
    ASSERT_TRUE(WaitForLog("at ")) << Log();
    EXPECT_EQ(Log().substr(expected.size()), "pointer pointer tool\nmouseDown 1\nmoveControl\nmouseUp 1\nat 110,80\n");
}
} // namespace
