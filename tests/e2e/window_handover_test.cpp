// Going into another stack's window in the built engine: without a user interface, the errors
// of windows that cannot be had, the close messages the other stack's card receives (a failing
// one keeps everything as it was) and what each stack is left with; under a virtual X server,
// the stack takes over the other's very window: one window stays mapped, with the old id, the
// new stack's title, its card drawn and its button reached by a real click.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "e2e/process.h"
#include "support/python_judge.h"

namespace
{

// ---- Without a user interface ----

// "Alpha" (a background, and a group on its card, each logging its close messages into gHeard)
// and "Beta" are made and open; every case then runs its body, and "report" shows the error
// code caught (or "none"; the go's own is the last line of the error, after the lines of a
// handler that failed), the messages heard and where each stack is.
const char kPrelude[] =
    "  create stack \"Alpha\"\n"
    "  set the rect of stack \"Alpha\" to \"100,100,500,400\"\n"
    "  set the defaultStack to \"Alpha\"\n"
    "  create group \"Pane\"\n"
    "  set the backgroundBehavior of group \"Pane\" to true\n"
    "  create group \"Box\"\n"
    "  set the script of group \"Box\" to \"on closeControl\" & return & \"hear\" && quote & \"closeControl\" & quote & "
    "return & \"end closeControl\" & return & \"on hear m\" & return & \"global gHeard\" & return & \"put m & comma after gHeard\" "
    "& return & \"end hear\"\n"
    "  set the script of stack \"Alpha\" to tAlpha\n"
    "  create stack \"Beta\"\n"
    "  set the rect of stack \"Beta\" to \"600,500,800,650\"\n"
    "  set the script of stack \"Beta\" to \"on preOpenStack\" & return & \"global gHeard\" & return & "
    "\"put \" & quote & \"Beta:preOpenStack,\" & quote & \" after gHeard\" & return & \"end preOpenStack\" & return & "
    "\"on resizeStack w,h,ow,oh\" & return & \"global gHeard\" & return & \"put \" & quote & \"Beta:resizeStack \" & quote & "
    "\" & w & space & h & space & ow & space & oh & comma after gHeard\" & return & \"end resizeStack\"\n"
    "  set the defaultStack to \"Road\"\n";

// Alpha's script: its card's close messages are logged; with gRefuse set, the one it names fails.
const char kAlphaScript[] =
    "on closeCard\n  hear \"closeCard\"\nend closeCard\n"
    "on closeBackground\n  hear \"closeBackground\"\nend closeBackground\n"
    "on closeStack\n  hear \"closeStack\"\nend closeStack\n"
    "on hear m\n  global gHeard, gRefuse\n  put m & comma after gHeard\n"
    "  if m is gRefuse then put the name of button \"Missing\" into m\nend hear\n";

struct Case
{
    const char *name, *body, *expected;
    const char *modes; // the modes of Alpha and Beta afterwards
    bool taken;        // Beta at Alpha's rectangle
    const char *open;  // the open stacks of the two, in the order Alpha, Beta
};

const Case kCases[] = {
    // No such stack, a number that is no window, and windows of stacks that are not open.
    {"no such stack", "  go stack \"Beta\" in window \"Nowhere\"\n", "229|", "1 1", false, "Alpha,Beta"},
    {"no window of that id", "  go stack \"Beta\" in window 123456\n", "229|", "1 1", false, "Alpha,Beta"},
    {"window id 0", "  go stack \"Beta\" in window 0\n", "229|", "1 1", false, "Alpha,Beta"},
    {"closed window stack", "  close stack \"Alpha\"\n  put empty into gHeard\n  go stack \"Beta\" in window \"Alpha\"\n", "229|", "0 1", false,
     "Beta"},
    // The stack's own window is a plain go: nothing closes, the mode stays.
    {"same stack", "  go stack \"Alpha\" in window \"Alpha\"\n", "none|", "1 1", false, "Alpha,Beta"},
    // The card of the window stack receives its close messages in order, then the stack that
    // goes opens in the window's mode and hears the new size with its old one; the other closes.
    {"taken over", "  go stack \"Beta\" in window \"Alpha\"\n",
     "none|closeControl,closeCard,closeBackground,closeStack,Beta:preOpenStack,Beta:resizeStack 400 300 200 150,", "0 1",
     true, "Beta"},
    // The window of "this stack" is the default stack's.
    {"the default stack's window", "  set the defaultStack to \"Alpha\"\n  go stack \"Beta\" in the window of this stack\n",
     "none|closeControl,closeCard,closeBackground,closeStack,Beta:preOpenStack,Beta:resizeStack 400 300 200 150,", "0 1",
     true, "Beta"},
    // The same from a stack not open.
    {"taken over by a closed stack", "  close stack \"Beta\"\n  go stack \"Beta\" in window \"Alpha\"\n",
     "none|closeControl,closeCard,closeBackground,closeStack,Beta:preOpenStack,Beta:resizeStack 400 300 200 150,", "0 1",
     true, "Beta"},
    // A close message that fails keeps the window where it was and gives 229.
    {"closeCard refused", "  close stack \"Beta\"\n  put \"closeCard\" into gRefuse\n  go stack \"Beta\" in window \"Alpha\"\n",
     "229|closeControl,closeCard,", "1 0", false, "Alpha"},
    {"closeBackground refused",
     "  close stack \"Beta\"\n  put \"closeBackground\" into gRefuse\n  go stack \"Beta\" in window \"Alpha\"\n",
     "229|closeControl,closeCard,closeBackground,", "1 0", false, "Alpha"},
    {"closeStack refused", "  close stack \"Beta\"\n  put \"closeStack\" into gRefuse\n  go stack \"Beta\" in window \"Alpha\"\n",
     "229|closeControl,closeCard,closeBackground,closeStack,", "1 0", false, "Alpha"},
};

class WindowHandoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-handover-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    // Runs the body after the prelude; the lines the script printed.
    std::vector<std::string> Run(const std::string &body)
    {
        std::string script = "on startUp\n  global gHeard, gRefuse\n  put " + Quote(kAlphaScript) + " into tAlpha\n" +
                             kPrelude + "  put empty into gHeard\n  try\n" + body +
                             "    put \"none\" into tCode\n  catch e\n    put item 1 of line (the number of lines of e) of e into tCode\n  end try\n"
                             "  put tCode & \"|\" & gHeard\n"
                             "  put the mode of stack \"Alpha\" && the mode of stack \"Beta\"\n"
                             "  put the rect of stack \"Beta\"\n"
                             "  put replaceText(the openStacks, return, comma)\n"
                             "  quit 0\nend startUp\n";
        Outcome outcome = RunProgram(PackScriptProject(folder_, script, ""), {"-ui"}, folder_, {.seconds = 30});
        EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        std::vector<std::string> lines;
        std::istringstream in(outcome.out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static std::string Quote(const std::string &text)
    {
        std::string out = "\"";
        for (char c : text)
            out += c == '"' ? std::string("\" & quote & \"") : c == '\n' ? std::string("\" & return & \"") : std::string(1, c);
        return out + "\"";
    }

    std::string folder_;
};

TEST_F(WindowHandoverTest, WindowsThatCannotBeHadAndTheCloseMessages)
{
    for (const Case &c : kCases)
    {
        std::vector<std::string> lines = Run(c.body);
        ASSERT_EQ(lines.size(), 4u) << c.name;
        EXPECT_EQ(lines[0], c.expected) << c.name;
        EXPECT_EQ(lines[1], c.modes) << c.name;
        EXPECT_EQ(lines[2], c.taken ? "100,100,500,400" : "600,500,800,650") << c.name;
        // The open stacks of the two, the engine's own main stack left out.
        std::string list = "," + lines[3] + ",", open;
        for (const char *name : {"Alpha", "Beta"})
            if (list.find("," + std::string(name) + ",") != std::string::npos)
                open += (open.empty() ? "" : ",") + std::string(name);
        EXPECT_EQ(open, c.open) << c.name << ": " << lines[3];
    }
}

// A modal or sheet window cannot be taken: the script of the dialog tries from its openStack
// and closes it.
TEST_F(WindowHandoverTest, AModalOrSheetWindowCannotBeTaken)
{
    for (const char *mode : {"modal", "sheet"})
    {
        std::string body = std::string("    set the script of stack \"Alpha\" to \"on openStack\" & return & \"global gCode\" & "
                                       "return & \"try\" & return & \"go stack \" & quote & \"Beta\" & quote & \" in window \" "
                                       "& quote & \"Alpha\" & quote & return & \"put \" & quote & \"none\" & quote & "
                                       "\" into gCode\" & return & \"catch e\" & return & \"put item 1 of line 1 of e && "
                                       "the mode of this stack into gCode\" & return & \"end try\" & return & \"close this "
                                       "stack\" & return & \"end openStack\"\n"
                                       "    close stack \"Alpha\"\n    ") +
                           mode + " stack \"Alpha\"\n    global gCode\n    put gCode into gHeard\n";
        std::vector<std::string> lines = Run(body);
        ASSERT_EQ(lines.size(), 4u) << mode;
        EXPECT_EQ(lines[0], std::string("none|229 ") + (std::string(mode) == "modal" ? "5" : "6")) << mode;
        EXPECT_EQ(lines[2], "600,500,800,650") << mode;
    }
}

// ---- Under the window system ----

// The main stack "Road" (a red card, 400 by 300 at 100,100) makes "Beta" (a blue card, 200 by
// 150 elsewhere, the green button "Hit" at 60,80 to 180,120 that logs "hit" on mouseUp) and
// logs its window id; the key g sends Beta into Road's window by that id.
const char kWindowScript[] =
    "on preOpenStack\n"
    "  if the short name of this stack is not \"Road\" then exit preOpenStack\n"
    "  set the rect of this stack to 100,100,500,400\n"
    "  set the backgroundColor of this card to \"255,0,0\"\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  if the short name of this stack is not \"Road\" then exit openStack\n"
    "  create stack \"Beta\"\n"
    "  set the rect of stack \"Beta\" to 700,600,900,750\n"
    "  set the backgroundColor of card 1 of stack \"Beta\" to \"0,0,255\"\n"
    "  set the defaultStack to \"Beta\"\n"
    "  create button \"Hit\"\n"
    "  set the rect of button \"Hit\" to 60,80,180,120\n"
    "  set the showName of button \"Hit\" to false\n"
    "  set the backgroundColor of button \"Hit\" to \"0,255,0\"\n"
    "  set the script of button \"Hit\" to \"on mouseUp\" & return & \"put \" & quote & \"hit\" & quote & "
    "\" & return after url \" & quote & \"file:\" & FOLDER & \"/log.txt\" & quote & return & \"end mouseUp\"\n"
    "  set the script of stack \"Beta\" to \"on keyDown k\" & return & \"if k is \" & quote & \"q\" & quote & \" then quit 0\" "
    "& return & \"end keyDown\"\n"
    "  set the defaultStack to \"Road\"\n"
    "  log \"ready\" && the windowId of stack \"Road\" && the windowId of stack \"Beta\"\n"
    "end openStack\n"
    "on keyDown k\n"
    "  if k is \"q\" then quit 0\n"
    "  if k is \"g\" then goInto\n"
    "  if k is \"e\" then\n"
    "    visual effect dissolve very fast\n"
    "    goInto\n"
    "  end if\n"
    "end keyDown\n"
    "command goInto\n"
    "  put the windowId of stack \"Road\" into tId\n"
    "  go stack \"Beta\" in window tId\n"
    "  log \"went\" && the windowId of stack \"Beta\" && the windowId of stack \"Road\" && the rect of stack \"Beta\" && "
    "replaceText(the openStacks, return, comma)\n"
    "end goInto\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

// What the capture shows, from the geometry: the card's colour at two places clear of the
// button, the button's colour inside it and the card's just outside its four sides, and no red
// anywhere; then the capture's size.
const char kJudge[] = R"PY(
import sys
import numpy as np
from PIL import Image
a = np.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(np.int64)
def mean(x, y, w, h):
    return a[y:y + h, x:x + w].reshape(-1, 3).mean(axis=0)
def near(c, want):
    return all(abs(v - w) <= 40 for v, w in zip(c, want))
card = near(mean(20, 20, 8, 8), (0, 0, 255)) and near(mean(300, 220, 8, 8), (0, 0, 255))
# Inside the button, and the card just clear of each of its sides.
button = near(mean(110, 96, 10, 8), (0, 255, 0)) and near(mean(66, 86, 6, 6), (0, 255, 0)) and \
    all(near(mean(x, y, 4, 4), (0, 0, 255)) for x, y in ((52, 98), (186, 98), (118, 72), (118, 124)))
red = int(((a[..., 0] > 200) & (a[..., 1] < 60) & (a[..., 2] < 60)).sum())
print(card, button, red == 0, a.shape[1], a.shape[0])
)PY";

class WindowHandoverWindowTest : public EngineWindowTest
{
protected:
    void HandOver(const char *key);

    std::string Capture(const std::string &window, const char *name)
    {
        std::string path = folder_ + "/" + name + ".png";
        xvfb::Tool("import -window " + window + " png:" + path);
        return path;
    }

    std::string Judge(const std::string &path)
    {
        std::vector<std::string> lines = RunPython(kJudge, {path});
        return lines.empty() ? "" : lines[0];
    }

    // The ids of the engine's mapped top-level windows.
    std::vector<std::string> Mapped()
    {
        std::vector<std::string> ids;
        std::istringstream in(xvfb::Tool("xdotool search --onlyvisible --pid " + std::to_string(pid_)));
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                ids.push_back(line);
        return ids;
    }

    // The words of the log line that starts with the label.
    std::vector<std::string> Words(const std::string &label)
    {
        std::string log = Log();
        size_t at = log.find(label + " ");
        std::vector<std::string> words;
        if (at == std::string::npos)
            return words;
        std::istringstream in(log.substr(at + label.size() + 1, log.find('\n', at) - at - label.size() - 1));
        for (std::string word; in >> word;)
            words.push_back(word);
        return words;
    }
};

// Beta goes into Road's window with the key (g plainly, e after a visual effect is queued).
void WindowHandoverWindowTest::HandOver(const char *key)
{
    MakeFolder("zv-handover-window");
    Launch(kWindowScript);
    std::vector<std::string> ready = Words("ready");
    ASSERT_EQ(ready.size(), 2u) << Log();
    const std::string road = ready[0];
    EXPECT_NE(road, ready[1]);
    id_ = road;
    // Both windows show; Road's drawing is the negative control of the judge below.
    std::vector<std::string> before;
    for (int pass = 0; pass < 100 && (before = Mapped()).size() != 2; pass++)
        usleep(20000);
    EXPECT_EQ(before.size(), 2u);
    std::string old_title = xvfb::Tool("xdotool getwindowname " + road);
    EXPECT_NE(old_title.find("Road"), std::string::npos) << old_title;
    std::string old_drawing;
    for (int pass = 0; pass < 8 && old_drawing != "False False False 400 300"; pass++)
    {
        usleep(200000);
        old_drawing = Judge(Capture(road, "before"));
    }
    EXPECT_EQ(old_drawing, "False False False 400 300");

    xvfb::Tool("xdotool windowfocus --sync " + road + " key " + key);
    ASSERT_TRUE(WaitForLog("went ")) << Log();
    std::vector<std::string> went = Words("went");
    ASSERT_EQ(went.size(), 4u) << Log();
    // Beta has Road's very window, at its rectangle; Road has none and is closed.
    EXPECT_EQ(went[0], road);
    EXPECT_EQ(went[1], "0") << Log();
    EXPECT_EQ(went[2], "100,100,500,400");
    EXPECT_EQ(went[3], "Beta");
    std::vector<std::string> after;
    for (int pass = 0; pass < 100 && (after = Mapped()).size() != 1; pass++)
        usleep(20000);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], road);
    std::string title = xvfb::Tool("xdotool getwindowname " + road);
    EXPECT_NE(title.find("Beta"), std::string::npos) << title;
    EXPECT_EQ(title.find("Road"), std::string::npos) << title;
    // The window shows Beta's card, its button where its script put it.
    std::string drawing;
    for (int pass = 0; pass < 8 && drawing != "True True True 400 300"; pass++)
    {
        usleep(200000);
        drawing = Judge(Capture(road, "after"));
    }
    EXPECT_EQ(drawing, "True True True 400 300");
    // A click at the button's centre reaches Beta's button.
    xvfb::Tool("xdotool mousemove --window " + road + " 120 100 click 1");
    EXPECT_TRUE(WaitForLog("hit\n")) << Log();
    // Left alone in the window it took, the engine sleeps: below 2% of a processor.
    usleep(300000);
    double cpu_before = CpuSeconds();
    usleep(1500000);
    double cpu_after = CpuSeconds();
    ASSERT_GE(cpu_before, 0);
    EXPECT_LT(cpu_after - cpu_before, 0.03) << cpu_after - cpu_before << " s of a processor in 1.5 s";
}

// One window stays, the one Road had; it is Beta's now: its title, its card drawn, its
// button clicked. Road's own drawing is shown to the judge, which rejects it.
TEST_F(WindowHandoverWindowTest, TheStackTakesOverTheOtherWindow) { HandOver("g"); }

// The same with a visual effect queued: it plays in the window taken, and Beta's card is what
// stays.
TEST_F(WindowHandoverWindowTest, AQueuedEffectPlaysInTheWindowTaken) { HandOver("e"); }

} // namespace
