// The built engine's windows as a person uses them, under a virtual X server: each test drives
// the real window with xdotool and reads what the scripts log; captures are judged by PIL from
// the geometry the scripts set up, and each judge is shown a copy with the fault painted in,
// which it must reject.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "e2e/process.h"
#include "support/python_judge.h"

namespace
{
const char kShow[] = "on preOpenStack\n"
                     "  set the rect of this stack to 100,100,500,400\n"
                     "  set the visible of this stack to true\n"
                     "end preOpenStack\n";
const char kLog[] = "command log pText\n"
                    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
                    "end log\n";

// The judges, given the capture (sys.argv[1]) and a path for a painted copy (sys.argv[2]).
const char kJudges[] = R"PY(
import sys
import numpy as np
from PIL import Image, ImageDraw
shot, out = sys.argv[1], sys.argv[2]

def load(path):
    return np.asarray(Image.open(path).convert('RGB')).astype(np.int64)

def luma(a):
    return (a[..., 0] * 299 + a[..., 1] * 587 + a[..., 2] * 114) // 1000

def painted(shapes):
    # The capture with ('fill', (x0, y0, x1, y1), colour) or ('dots', y, x0, x1) drawn in.
    im = Image.open(shot).convert('RGB')
    draw = ImageDraw.Draw(im)
    for shape in shapes:
        if shape[0] == 'fill':
            draw.rectangle(shape[1], fill=shape[2])
        else:
            for x in range(shape[2], shape[3], 2):
                draw.point((x, shape[1]), fill=(0, 0, 0))
    im.save(out)
    return out

def red_box(a):
    # The box of pure red pixels and their count: "x0 y0 x1 y1 n", or "none".
    ys, xs = np.nonzero((a[..., 0] == 255) & (a[..., 1] == 0) & (a[..., 2] == 0))
    if len(xs) == 0:
        return 'none'
    return '%d %d %d %d %d' % (xs.min(), ys.min(), xs.max(), ys.max(), len(xs))

def caret(a, x0, x1, y0, y1):
    # Whether a dark vertical stroke of at least half the band's height stands between x0 and x1.
    dark = luma(a[y0:y1, x0:x1]) < 110
    return bool((dark.sum(axis=0) >= (y1 - y0) // 2).any())

def list_state(a, left, right, top, height, count):
    # The hilited lines (a dark band right of the text) and the line framed by dotted rows at
    # its top and bottom.
    hilited, framed = [], []
    for n in range(1, count + 1):
        y = top + (n - 1) * height
        if luma(a[y + 3:y + height - 3, right - 40:right - 10]).mean() < 200:
            hilited.append(str(n))
        rows = [a[r, left + 2:right - 2] for r in (y, y + height - 1)]
        if all((np.abs(np.diff(row, axis=0)).sum(axis=1) > 0).sum() > (right - left) // 4 for row in rows):
            framed.append(str(n))
    return 'hilited=' + ','.join(hilited) + ' frame=' + ','.join(framed)

)PY";

class WindowsInUseWindowTest : public EngineWindowTest
{
protected:
    void SetUp() override { MakeFolder("zv-in-use"); }

    // The window's content now, into the folder.
    std::string Capture(const std::string &name)
    {
        std::string path = folder_ + "/" + name + ".png";
        xvfb::Tool("import -window " + id_ + " png:" + path);
        return path;
    }

    // The judges' answer for the capture: the body's output lines joined by " | ".
    std::string Judge(const std::string &shot, const std::string &body)
    {
        std::string joined;
        for (const std::string &line : RunPython(std::string(kJudges) + body, {shot, folder_ + "/painted.png"}))
            joined += (joined.empty() ? "" : " | ") + line;
        return joined;
    }

    // Captures until the judge answers as expected, forty captures at most: a caret blinks and a
    // loaded machine draws late. The last capture's path, or empty when none was judged so.
    std::string WaitDrawn(const std::string &name, const std::string &body, const std::string &expected)
    {
        std::string answer, shot;
        for (int pass = 0; pass < 40; pass++)
        {
            shot = Capture(name);
            answer = Judge(shot, body);
            if (answer == expected)
                return shot;
            usleep(50000);
        }
        ADD_FAILURE() << name << ": " << answer << ", not " << expected << "\n" << Log();
        return "";
    }

    // Types the keys and waits for the log to hold the text.
    void Keys(const std::string &keys, const std::string &logged)
    {
        xvfb::Tool("xdotool key --delay 40 " + keys);
        EXPECT_TRUE(WaitForLog(logged)) << keys << " did not log " << logged << ":\n" << Log();
    }

    // The lines the log holds after "ready".
    std::string Logged()
    {
        std::string log = Log();
        size_t at = log.find("ready\n");
        return at == std::string::npos ? log : log.substr(at + 6);
    }
};

// A red box of 60 x 40 starts centred on 50,40 and moves along each path in three seconds; the
// command waits for the move and logs where the box is. A capture on the way shows the whole box
// off its start and on the path; the last shows it at its end and nothing at its start.
struct MoveCase
{
    const char *key;
    std::vector<std::pair<double, double>> path;
};
const MoveCase kMoves[] = {
    {"a", {{50, 40}, {300, 200}}},
    {"b", {{50, 40}, {50, 200}, {300, 200}}},
};

// The distance from the point to the nearest segment of the path.
double DistanceToPath(const std::vector<std::pair<double, double>> &path, double x, double y)
{
    double best = 1e9;
    for (size_t i = 0; i + 1 < path.size(); i++)
    {
        double ax = path[i].first, ay = path[i].second, dx = path[i + 1].first - ax, dy = path[i + 1].second - ay;
        double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return best;
}

TEST_F(WindowsInUseWindowTest, AMovedControlIsDrawnOnItsWayAndAtItsEnd)
{
    Launch(std::string(kShow) +
           "on openStack\n"
           "  set the backgroundColor of this card to \"255,255,255\"\n"
           "  create graphic \"G\"\n"
           "  set the style of it to \"rectangle\"\n  set the filled of it to true\n  set the opaque of it to true\n"
           "  set the lineSize of it to 0\n  set the backgroundColor of it to \"255,0,0\"\n"
           "  set the rect of it to 20,20,80,60\n"
           "  log \"ready\"\n"
           "end openStack\n"
           "on keyDown k\n"
           "  switch k\n"
           "  case \"a\"\n    move graphic \"G\" to 300,200 in 3 seconds\n    break\n"
           "  case \"b\"\n    put \"50,40\" & return & \"50,200\" & return & \"300,200\" into tPath\n"
           "    move graphic \"G\" to tPath in 3 seconds\n    break\n"
           "  case \"r\"\n    set the loc of graphic \"G\" to 50,40\n    break\n"
           "  case \"q\"\n    quit 0\n"
           "  end switch\n"
           "  log k && the loc of graphic \"G\"\n"
           "end keyDown\n" +
           kLog);
    if (HasFatalFailure())
        return;
    const std::string end = "270 180 329 219 2400";
    for (const MoveCase &row : kMoves)
    {
        SCOPED_TRACE(row.key);
        xvfb::Tool(std::string("xdotool key ") + row.key);
        // On the way: the whole box, its centre on the path, away from both ends, in one of the
        // captures taken while the command waits (judged after, so that they come often).
        int taken = 0;
        for (; taken < 300 && Log().find(std::string(row.key) + " ") == std::string::npos; taken++)
            Capture(std::string("way-") + row.key + "-" + std::to_string(taken));
        std::string boxes = "for n in range(" + std::to_string(taken) + "):\n"
                            "    print(red_box(load(shot.replace('-0.png', '-%d.png' % n))))\n";
        bool seen = false;
        std::string last;
        for (const std::string &box : RunPython(std::string(kJudges) + boxes,
                                                {folder_ + "/way-" + row.key + "-0.png", folder_ + "/painted.png"}))
        {
            int x0, y0, x1, y1, n;
            if (sscanf(box.c_str(), "%d %d %d %d %d", &x0, &y0, &x1, &y1, &n) != 5 || n != 2400)
                continue;
            last = box;
            double cx = (x0 + x1 + 1) / 2.0, cy = (y0 + y1 + 1) / 2.0;
            seen |= DistanceToPath(row.path, cx, cy) <= 3 && std::hypot(cx - 50, cy - 40) > 20 &&
                    std::hypot(cx - 300, cy - 200) > 20;
        }
        EXPECT_TRUE(seen) << taken << " captures, the last whole box: " << last;
        EXPECT_TRUE(WaitForLog(std::string(row.key) + " 300,200", 20)) << Log();
        std::string shot = WaitDrawn(std::string("end-") + row.key, "print(red_box(load(shot)))\n", end);
        if (!shot.empty())
            EXPECT_NE(Judge(shot, "print(red_box(load(painted([('fill', (20, 20, 79, 59), (255, 0, 0))]))))\n"),
                      end);
        Keys("r", "r 50,40");
    }
}

// "Input" empties itself on Return: the next keys still go into it, its caret shows at the start
// of its first line, and Tab and Shift+Tab move the focus to "Other" and back.
TEST_F(WindowsInUseWindowTest, AFieldEmptiedByItsReturnHandlerKeepsItsCaretAndTheKeys)
{
    Launch(std::string(kShow) +
           "on openStack\n"
           "  set the backgroundColor of this card to \"255,255,255\"\n"
           "  create field \"Input\"\n  set the rect of it to 20,20,300,50\n"
           "  create field \"Other\"\n  set the rect of it to 20,80,300,110\n"
           "  log \"ready\"\n"
           "end openStack\n"
           "on returnInField\n"
           "  log \"line\" && the short name of the target && field \"Input\"\n"
           "  put empty into field \"Input\"\n"
           "end returnInField\n"
           "on openField\n"
           "  log \"open\" && the short name of the target\n"
           "end openField\n"
           "on keyDown k\n"
           "  if k is \"q\" then quit 0\n"
           "  pass keyDown\n"
           "end keyDown\n" +
           kLog);
    if (HasFatalFailure())
        return;
    xvfb::Tool("xdotool mousemove --window " + id_ + " 150 35 click 1");
    ASSERT_TRUE(WaitForLog("open Input")) << Log();
    Keys("a b c Return", "line Input abc\n");
    // The text starts at the field's left edge, its border and margin in: the caret stands
    // there, across the first line, and nothing else dark lies in the empty field.
    const std::string at_start = "print(caret(load(shot), 22, 36, 24, 46))\n";
    std::string shot = WaitDrawn("caret", at_start, "True");
    if (!shot.empty())
        EXPECT_EQ(Judge(shot, "print(caret(load(painted([('fill', (22, 22, 36, 47), (255, 255, 255))])), 22, 36, 24, "
                              "46))\n"),
                  "False");
    Keys("d e f Return", "line Input def\n");
    Keys("Tab", "open Other\n");
    Keys("shift+Tab", "open Other\nopen Input\n");
    Keys("x y Return", "line Input xy\n");
    EXPECT_EQ(Logged(), "open Input\nline Input abc\nline Input def\nopen Other\nopen Input\nline Input xy\n");
}

// Pending messages to the stack, the card and a button each run a handler that fails; each
// errorDialog names only its own handler and starts the next send, so every report must come
// when its handler fails. Then an error of a key's handler comes alone too, and a button whose
// own errorDialog fails is told once, not again and again.
TEST_F(WindowsInUseWindowTest, AnErrorOfAPendingMessageReachesErrorDialogAloneAndAtOnce)
{
    Launch(std::string(kShow) +
           "local sNext\n"
           "function failing pName, pLog\n"
           "  return \"on\" && pName & return & \"log\" && quote & pLog & quote & return & \"put 1 + quote into t\" & "
           "return & \"end\" && pName & return\n"
           "end failing\n"
           "on openStack\n"
           "  create button \"B\"\n"
           "  set the script of button \"B\" to failing(\"boom\", \"boom button\")\n"
           "  create button \"C\"\n"
           "  set the script of button \"C\" to failing(\"boom\", \"boom C\") & failing(\"errorDialog\", \"errorDialog C\")\n"
           "  set the script of this card to failing(\"boom\", \"boom card\")\n"
           "  put 1 into sNext\n"
           "  log \"ready\"\n"
           "  send \"boom\" to me in 50 milliseconds\n"
           "end openStack\n"
           "on boom\n"
           "  log \"boom stack\"\n"
           "  put 1 + quote into t\n"
           "end boom\n"
           "on errorDialog pErrors\n"
           "  repeat for each line tLine in pErrors\n"
           "    if item 1 of tLine is 241 then put \" \" & item 4 of tLine after tHandlers\n"
           "  end repeat\n"
           "  log \"errorDialog\" & tHandlers\n"
           "  add 1 to sNext\n"
           "  if sNext is 2 then send \"boom\" to this card in 50 milliseconds\n"
           "  if sNext is 3 then send \"boom\" to button \"B\" in 50 milliseconds\n"
           "end errorDialog\n"
           "on keyDown k\n"
           "  switch k\n"
           "  case \"q\"\n    quit 0\n"
           "  case \"f\"\n    send \"boom\" to button \"C\" in 10 milliseconds\n    break\n"
           "  case \"g\"\n    log \"g\"\n    break\n"
           "  default\n    put 1 + quote into t\n"
           "  end switch\n"
           "end keyDown\n" +
           kLog);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(WaitForLog("boom button\nerrorDialog boom\n", 20)) << Log();
    Keys("e", "errorDialog keyDown\n");
    Keys("f", "errorDialog C\n");
    Keys("g", "g\n");
    EXPECT_EQ(Logged(), "boom stack\nerrorDialog boom\nboom card\nerrorDialog boom\nboom button\nerrorDialog boom\n"
                        "errorDialog keyDown\nboom C\nerrorDialog C\ng\n");
}

// A list of twelve lines 20 high from y 24. Each step is a click, a Shift+click or an arrow key;
// the script logs the hilited lines, and the capture shows them hilited with the focus frame
// on the line the step went to.
struct ListStep
{
    const char *action; // "click N", "shift N" or a key
    const char *lines;
    int frame;
};
const ListStep kListSteps[] = {
    {"click 8", "8", 8},  {"click 4", "4", 4},       {"shift 5", "4,5", 5},  {"Down", "6", 6},
    {"click 4", "4", 4},  {"shift 5", "4,5", 5},     {"shift 2", "2,3,4", 2}, {"shift+Down", "3,4", 3},
    {"Up", "2", 2},
};

TEST_F(WindowsInUseWindowTest, AListsFocusFrameFollowsTheLineAndTheArrowsGoOnFromIt)
{
    Launch(std::string(kShow) +
           "on openStack\n"
           "  set the backgroundColor of this card to \"255,255,255\"\n"
           "  create field \"L\"\n  set the rect of it to 20,20,260,280\n"
           "  set the textSize of it to 12\n  set the textHeight of it to 20\n  set the fixedLineHeight of it to true\n"
           "  set the listBehavior of it to true\n  set the multipleHilites of it to true\n"
           "  set the lockText of it to true\n  set the traversalOn of it to true\n"
           "  repeat with n = 1 to 12\n    put \"Line\" && n & return after t\n  end repeat\n"
           "  delete last char of t\n  put t into field \"L\"\n"
           "  log \"top\" && item 2 of the formattedRect of line 1 of field \"L\"\n"
           "  log \"ready\"\n"
           "end openStack\n"
           "on mouseUp\n  log \"lines\" && the hilitedLines of field \"L\"\nend mouseUp\n"
           "on selectionChanged\n  log \"lines\" && the hilitedLines of field \"L\"\nend selectionChanged\n"
           "on keyDown k\n  if k is \"q\" then quit 0\n  pass keyDown\nend keyDown\n" +
           kLog);
    if (HasFatalFailure())
        return;
    ASSERT_NE(Log().find("top 24\n"), std::string::npos) << Log();
    const std::string judge = "print(list_state(load(shot), 20, 260, 24, 20, 12))\n";
    std::string shot;
    for (const ListStep &step : kListSteps)
    {
        std::string action = step.action;
        SCOPED_TRACE(action);
        size_t before = Log().size();
        if (action.rfind("click ", 0) == 0 || action.rfind("shift ", 0) == 0)
        {
            int line = atoi(action.c_str() + 6);
            std::string place = "mousemove --window " + id_ + " 100 " + std::to_string(24 + 20 * (line - 1) + 10);
            xvfb::Tool("xdotool " + place + (action[0] == 's' ? " keydown shift click 1 keyup shift" : " click 1"));
        }
        else
            xvfb::Tool("xdotool key " + action);
        std::string wanted = std::string("lines ") + step.lines + "\n";
        bool logged = false;
        for (int pass = 0; pass < 300 && !logged; pass++, usleep(20000))
            logged = Log().find(wanted, before) != std::string::npos;
        EXPECT_TRUE(logged) << Log();
        shot = WaitDrawn("list", judge, std::string("hilited=") + step.lines + " frame=" + std::to_string(step.frame));
    }
    // The last state with its frame taken off line 2 and drawn on line 1 instead.
    if (!shot.empty())
        EXPECT_EQ(Judge(shot, "a = load(painted([('fill', (22, 44, 257, 44), (53, 132, 228)), ('fill', (22, 63, 257, 63),"
                              " (53, 132, 228)), ('dots', 24, 22, 257), ('dots', 43, 22, 257)]))\n"
                              "print(list_state(a, 20, 260, 24, 20, 12))\n"),
                  "hilited=2 frame=1");
}

// A script-only stack is sized while still hidden, in startUp before it opens or in
// preOpenStack before it shows, then shown: its card has the stack's size all along.
TEST_F(WindowsInUseWindowTest, AStackSizedBeforeItShowsHasACardOfItsSize)
{
    for (const char *handler : {"startUp", "preOpenStack"})
    {
        SCOPED_TRACE(handler);
        // Each row has an engine of its own.
        if (pid_ > 0)
        {
            TearDown();
            pid_ = 0;
            folder_.clear();
            MakeFolder("zv-in-use");
        }
        Launch(std::string("on ") + handler + "\n"
               "  set the rect of this stack to 100,100,500,400\n"
               "  log \"hidden\" && the rect of this card\n"
               "  set the visible of this stack to true\n"
               "end " + handler + "\n"
               "on openStack\n"
               "  log \"shown\" && the rect of this card\n"
               "  log \"ready\"\n"
               "end openStack\n"
               "on keyDown k\n  if k is \"q\" then quit 0\nend keyDown\n" +
               kLog);
        if (HasFatalFailure())
            return;
        EXPECT_NE(Log().find("hidden 0,0,400,300\nshown 0,0,400,300\n"), std::string::npos) << Log();
    }
}
} // namespace

// A stack placed and shown in preOpenStack, which then waits: while it waits its window shows
// at the new place and size with the card's colour in it, and nothing of it shows where the
// stack was made.
TEST_F(WindowsInUseWindowTest, AStackShownInPreOpenStackShowsWhereItWasPlaced)
{
    std::string script = "on preOpenStack\n"
                         "  set the backgroundColor of this card to \"255,0,0\"\n"
                         "  set the rect of this stack to 300,200,500,350\n"
                         "  set the visible of this stack to true\n"
                         "  log \"shown\"\n"
                         "  repeat until there is a file (FOLDER & \"/go\")\n"
                         "    wait 20 milliseconds with messages\n"
                         "  end repeat\n"
                         "end preOpenStack\n"
                         "on openStack\n  log \"ready\"\nend openStack\n"
                         "on keyDown k\n  if k is \"q\" then quit 0\nend keyDown\n" +
                         std::string(kLog);
    for (size_t at = script.find("FOLDER"); at != std::string::npos; at = script.find("FOLDER"))
        script.replace(at, 6, "\"" + folder_ + "\"");
    pid_ = StartProgram(PackScriptProject(folder_, script, ""), {}, folder_, {.seconds = 120});
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(WaitForLog("shown", 30)) << Log();
    // The screen's top left, the place the stack was made at and the one it was given.
    const std::string placed = "300 200 499 349 30000";
    std::string shot, answer;
    for (int pass = 0; pass < 40 && answer != placed; pass++)
    {
        if (pass > 0)
            usleep(50000);
        shot = CaptureArea("waiting.png", 0, 0, 640, 480);
        answer = Judge(shot, "print(red_box(load(shot)))\n");
    }
    EXPECT_EQ(answer, placed) << Log();
    // The judge tells a window left at the place it was made.
    EXPECT_NE(Judge(shot, "print(red_box(load(painted([('fill', (0, 0, 199, 149), (255, 0, 0))]))))\n"), placed);
    WriteFile(folder_ + "/go", "");
    ASSERT_TRUE(WaitForLog("ready", 30)) << Log();
    id_ = FindWindow("road");
    ASSERT_FALSE(id_.empty());
}

// Watches the screen's box (x, y, width, height) from before the program starts until something
// shows there, and prints what the first change shows: "card" when every pixel is the card's
// red, else the colours seen. The program is then ended. A judge of a blank white frame
// answers after it.
const char kFirstFrame[] = R"PY(
import ctypes, signal, subprocess, sys, time
program, box = sys.argv[1], [int(v) for v in sys.argv[2].split(',')]

class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.POINTER(ctypes.c_ubyte)), ('byte_order', ctypes.c_int),
                ('bitmap_unit', ctypes.c_int), ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int),
                ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int), ('bits_per_pixel', ctypes.c_int),
                ('red_mask', ctypes.c_ulong), ('green_mask', ctypes.c_ulong), ('blue_mask', ctypes.c_ulong),
                ('obdata', ctypes.c_void_p), ('create_image', ctypes.c_void_p),
                ('destroy_image', ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]

x = ctypes.CDLL('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGetImage.restype = ctypes.POINTER(XImage)
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
display = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(display)

def pixels():
    image = x.XGetImage(display, root, box[0], box[1], box[2], box[3], 0xFFFFFFFF, 2)
    im = image.contents
    raw = ctypes.string_at(im.data, im.bytes_per_line * box[3])
    line = im.bytes_per_line
    im.destroy_image(image)
    return [(raw[r * line + 4 * c + 2], raw[r * line + 4 * c + 1], raw[r * line + 4 * c])
            for r in range(box[3]) for c in range(box[2])]

def judge(frame):
    colours = set(frame)
    return 'card' if colours == {(255, 0, 0)} else ' '.join('%d,%d,%d' % c for c in sorted(colours))

before = pixels()
engine = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
start, first = time.monotonic(), None
while first is None and time.monotonic() - start < 60:
    now = pixels()
    if now != before:
        first = now
engine.send_signal(signal.SIGTERM)
try:
    engine.wait(20)
except subprocess.TimeoutExpired:
    engine.kill()
    engine.wait()
print(judge(first) if first is not None else 'nothing')
print(judge([(255, 255, 255)] * len(before)))
)PY";

// A stack shown once it is open: the first frame that reaches the screen is its card, not a
// blank window that the card replaces later.
TEST_F(WindowsInUseWindowTest, AWindowsFirstFrameShowsItsCard)
{
    std::string program = PackScriptProject(folder_,
                                            "on preOpenStack\n"
                                            "  set the backgroundColor of this card to \"255,0,0\"\n"
                                            "  set the rect of this stack to 300,200,500,350\n"
                                            "end preOpenStack\n"
                                            "on openStack\n  set the visible of this stack to true\nend openStack\n",
                                            "");
    std::vector<std::string> judged = RunPython(kFirstFrame, {program, "360,240,80,60"});
    ASSERT_EQ(judged.size(), 2u);
    EXPECT_EQ(judged[0], "card");
    // The judge tells a blank frame.
    EXPECT_NE(judged[1], "card");
}
