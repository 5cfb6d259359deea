// How the controls look in the built engine under a virtual X server with the GTK theme: each
// case builds its controls from a script, takes a capture of the window and judges it by what
// must be seen where the controls' rectangles put it (colours of faces, the direction of
// arrows, the place of a thumb), and each judge is shown a copy of the capture with the fault
// painted in (by PIL, at the same coordinates), which it must reject.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "e2e/process.h"
#include "support/python_judge.h"

namespace
{
// The judges, given the capture's path: each prints one line per question.
const char kJudges[] = R"PY(
import sys
import numpy as np
from PIL import Image, ImageDraw

def load(path):
    return np.asarray(Image.open(path).convert('RGB')).astype(np.int64)

def luma(a):
    return (a[..., 0] * 299 + a[..., 1] * 587 + a[..., 2] * 114) // 1000

def mean(a, box):
    x, y, w, h = box
    return tuple(int(v) for v in a[y:y + h, x:x + w].reshape(-1, 3).mean(axis=0))

def near(colour, wanted, within=40):
    return all(abs(c - w) <= within for c, w in zip(colour, wanted))

def arrow(a, box):
    # The way an arrow glyph in the button's box points: its dark pixels widen away from the
    # tip. The button's frame, 3 pixels in from the box, is left out.
    x, y, w, h = box[0] + 3, box[1] + 3, box[2] - 6, box[3] - 6
    dark = luma(a[y:y + h, x:x + w]) < 150
    if dark.sum() < 4:
        return 'none'
    rows = [r.sum() for r in dark if r.sum() > 0]
    cols = [c.sum() for c in dark.T if c.sum() > 0]
    if len(rows) <= len(cols):
        return 'up' if rows[0] < rows[-1] else 'down' if rows[0] > rows[-1] else 'flat'
    return 'left' if cols[0] < cols[-1] else 'right' if cols[0] > cols[-1] else 'flat'

def thumb(a, box, vertical):
    # Where along the track its longest darker run lies: "start end" from the track's start.
    x, y, w, h = box
    line = luma(a[y:y + h, x + w // 2]) if vertical else luma(a[y + h // 2, x:x + w])
    dark = line < 200
    best, run, at = (0, 0), 0, 0
    for i, d in enumerate(list(dark) + [False]):
        if d:
            if run == 0:
                at = i
            run += 1
        else:
            if run > best[1] - best[0]:
                best = (at, at + run)
            run = 0
    return 'none' if best[1] - best[0] < 4 else '%d %d' % best

def painted(path, out, shapes):
    # A copy of the capture with the shapes drawn in: ('fill', box, colour) or ('flip', box).
    im = Image.open(path).convert('RGB')
    draw = ImageDraw.Draw(im)
    for shape in shapes:
        x, y, w, h = shape[1]
        if shape[0] == 'fill':
            draw.rectangle((x, y, x + w - 1, y + h - 1), fill=shape[2])
        elif shape[0] == 'flip':
            part = im.crop((x, y, x + w, y + h)).transpose(Image.FLIP_TOP_BOTTOM)
            im.paste(part, (x, y))
        elif shape[0] == 'copy':
            tx, ty = shape[2]
            im.paste(im.crop((x, y, x + w, y + h)), (tx, ty))
    im.save(out)
    return out
)PY";

const char kScript[] =
    "on preOpenStack\n"
    "  set the rect of this stack to 100,100,500,400\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  create button \"Own\"\n  set the rect of it to 10,10,110,36\n"
    "  set the backgroundColor of it to \"255,200,0\"\n"
    "  create button \"Plain\"\n  set the rect of it to 130,10,230,36\n"
    "  create field \"Scroller\"\n  set the style of it to \"scrolling\"\n  set the rect of it to 10,50,150,230\n"
    "  repeat with n = 1 to 40\n    put \"Line\" && n & return after t\n  end repeat\n"
    "  put t into field \"Scroller\"\n"
    "  create scrollbar \"Small\"\n  set the rect of it to 170,50,192,82\n"
    "  log \"field\" && the rect of field \"Scroller\" && the scrollbarWidth of field \"Scroller\"\n"
    "  log \"ready\"\n"
    "end openStack\n"
    "on keyDown k\n"
    "  switch k\n"
    "  case \"e\"\n    set the vScroll of field \"Scroller\" to 100000\n    break\n"
    "  case \"t\"\n    set the vScroll of field \"Scroller\" to 0\n    break\n"
    "  case \"v\"\n    log \"vScroll\" && the vScroll of field \"Scroller\"\n    break\n"
    "  case \"h\"\n    set the hilite of button \"Own\" to true\n    break\n"
    "  case \"q\"\n    quit 0\n"
    "  end switch\n"
    "  log k\n"
    "end keyDown\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

class ControlLooksWindowTest : public EngineWindowTest
{
protected:
    void SetUp() override
    {
        MakeFolder("zv-looks");
        if (HasFatalFailure())
            return;
        Launch(kScript);
    }

    // Types the key into the window and waits for the script to have run its step.
    void Step(const char *key)
    {
        xvfb::Tool(std::string("xdotool key ") + key);
        EXPECT_TRUE(WaitForLog(std::string(key) + "\n")) << Log();
        usleep(200000);
    }

    // The numbers the script logged after the word, on its latest line.
    std::vector<int> Logged(const std::string &word)
    {
        std::string log = Log();
        size_t at = log.rfind(word + " ");
        std::vector<int> numbers;
        if (at == std::string::npos)
            return numbers;
        std::string line = log.substr(at + word.size() + 1, log.find('\n', at) - at - word.size() - 1);
        for (char &c : line)
            if (c == ',')
                c = ' ';
        size_t pos = 0;
        while (pos < line.size())
        {
            size_t end = line.find(' ', pos);
            if (end == std::string::npos)
                end = line.size();
            if (end > pos)
                numbers.push_back(atoi(line.substr(pos, end - pos).c_str()));
            pos = end + 1;
        }
        return numbers;
    }

    // Captures the window into the folder; its path.
    std::string Capture(const char *name)
    {
        usleep(300000);
        std::string path = folder_ + "/" + name + ".png";
        xvfb::Tool("import -window " + id_ + " png:" + path);
        return path;
    }

    // Runs the judges' code followed by the body, with the capture as sys.argv[1]; one string of
    // the output lines joined by spaces.
    std::string Judge(const std::string &capture, const std::string &body)
    {
        std::vector<std::string> lines =
            RunPython(std::string(kJudges) + "shot = sys.argv[1]\nout = sys.argv[2]\n" + body, {capture, folder_ + "/wrong.png"});
        std::string joined;
        for (const std::string &line : lines)
            joined += (joined.empty() ? "" : " | ") + line;
        return joined;
    }

    // Judges captures until one gives the expected answer, eight captures at most: under load
    // the window may not show the last change at the first capture.
    void ExpectDrawn(const char *name, const std::string &body, const std::string &expected)
    {
        std::string answer;
        for (int pass = 0; pass < 8 && answer != expected; pass++)
            answer = Judge(Capture(name), body);
        EXPECT_EQ(answer, expected) << name;
    }
};

// A standard push button with a backgroundColor of its own shows that colour inside the theme's
// frame, hilited as well; one without shows the theme's face. The judge rejects the capture with
// the face painted in the theme's grey.
TEST_F(ControlLooksWindowTest, AButtonsOwnBackgroundColorFillsItsThemedFace)
{
    // Left of the centred label, halfway down: the face and nothing else.
    const std::string faces = "own = (16, 18, 8, 8)\nplain = (136, 18, 8, 8)\n";
    const std::string body = faces + "a = load(shot)\nprint(near(mean(a, own), (255, 200, 0)), near(mean(a, plain), (255, 200, 0)))\n"
                                     "w = load(painted(shot, out, [('fill', own, (230, 230, 230))]))\n"
                                     "print(near(mean(w, own), (255, 200, 0)))\n";
    ExpectDrawn("own", body, "True False | False");
    Step("h");
    ExpectDrawn("own-hilited", faces + "print(near(mean(load(shot), own), (255, 200, 0)))\n", "True");
}

// The scrolling field's own scrollbar lies along its right edge with an arrow at each end
// pointing away from the track and a thumb at the top of the track; scrolled to the end, the
// thumb is at the bottom; a click on its lower arrow scrolls the field. The judge rejects the
// bar painted over white (no arrows, no thumb) and a bar whose lower arrow is flipped.
TEST_F(ControlLooksWindowTest, AFieldsScrollbarShowsItsArrowsAndThumbAndScrollsIt)
{
    std::vector<int> field = Logged("field");
    ASSERT_EQ(field.size(), 5u) << Log();
    int right = field[2], top = field[1], bottom = field[3], sw = field[4];
    ASSERT_GT(sw, 10);
    // Inside the field's border but its last pixel.
    int x = right - 1 - sw, y = top + 1, length = bottom - top - 2;
    std::string boxes = "up = (" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(sw) + ", " +
                        std::to_string(sw) + ")\n" + "down = (" + std::to_string(x) + ", " +
                        std::to_string(y + length - sw) + ", " + std::to_string(sw) + ", " + std::to_string(sw) +
                        ")\n" + "track = (" + std::to_string(x) + ", " + std::to_string(y + sw) + ", " +
                        std::to_string(sw) + ", " + std::to_string(length - 2 * sw) + ")\n" + "bar = (" +
                        std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(sw) + ", " +
                        std::to_string(length) + ")\n";
    const std::string look = "def look(a):\n    t = thumb(a, track, True)\n"
                             "    at = 'none' if t == 'none' else ('top' if int(t.split()[0]) < 8 else 'end' "
                             "if int(t.split()[1]) > track[3] - 8 else 'middle')\n"
                             "    return arrow(a, up) + ' ' + arrow(a, down) + ' ' + at\n";
    std::string shot = Capture("scroller");
    EXPECT_EQ(Judge(shot, boxes + look + "print(look(load(shot)))\n"
                                         "print(look(load(painted(shot, out, [('fill', bar, (255, 255, 255))]))))\n"
                                         "print(look(load(painted(shot, out, [('flip', down)]))))\n"),
              "up down top | none none none | up up top");
    Step("e");
    ExpectDrawn("scroller-end", boxes + look + "print(look(load(shot)))\n", "up down end");
    // Back to the top by the script, then the lower arrow clicked.
    Step("t");
    xvfb::Tool("xdotool mousemove --window " + id_ + " " + std::to_string(x + sw / 2) + " " +
               std::to_string(y + length - sw / 2) + " click 1");
    Step("v");
    std::vector<int> scroll = Logged("vScroll");
    ASSERT_EQ(scroll.size(), 1u) << Log();
    EXPECT_GT(scroll[0], 0);
}

// A scrollbar 22 wide and 32 high, too short for a track, is two buttons: the upper one's arrow
// points up and the lower one's down. The judge rejects a capture with the upper half copied
// over the lower (two up arrows).
TEST_F(ControlLooksWindowTest, AShortScrollbarsButtonsPointUpAndDown)
{
    const std::string body = "upper = (170, 50, 22, 16)\nlower = (170, 66, 22, 16)\n"
                             "a = load(shot)\nprint(arrow(a, upper), arrow(a, lower))\n"
                             "w = load(painted(shot, out, [('copy', upper, (170, 66))]))\n"
                             "print(arrow(w, upper), arrow(w, lower))\n";
    ExpectDrawn("short", body, "up down | up up");
}

// One card with a control of every look the theme gives: push, rectangle, shadow and roundrect
// buttons, check boxes and a radio button, a text field, a list, a progress bar, a short
// scrollbar, a tab strip, a pulldown and an option menu.
const char kCardScript[] =
    "on preOpenStack\n"
    "  set the rect of this stack to 100,100,620,440\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  put \"Push standard 10,10,110,36|Rect rectangle 120,10,220,36|Shadow shadow 230,10,330,36|\" & "
    "\"Round roundrect 340,10,440,36|Check checkbox 10,50,110,72|Boxed checkbox 120,50,220,72|\" & "
    "\"Radio radiobutton 230,50,330,72\" into tControls\n"
    "  set the itemDelimiter to \"|\"\n"
    "  repeat for each item d in tControls\n"
    "    create button (word 1 of d)\n    set the style of it to (word 2 of d)\n    set the rect of it to (word 3 of d)\n"
    "  end repeat\n"
    "  set the itemDelimiter to comma\n"
    "  repeat for each item n in \"Check,Boxed,Radio\"\n    set the hilite of button n to true\n  end repeat\n"
    "  set the hiliteBorder of button \"Boxed\" to true\n"
    "  create field \"Text\"\n  set the rect of it to 10,90,150,130\n  put \"Text\" into field \"Text\"\n"
    "  create field \"List\"\n  set the listBehavior of it to true\n  set the rect of it to 160,90,300,170\n"
    "  put \"Alpha\" & return & \"Beta\" & return & \"Gamma\" into field \"List\"\n"
    "  set the hilitedLines of field \"List\" to 2\n"
    "  create scrollbar \"Progress\"\n  set the style of it to \"progress\"\n  set the rect of it to 310,90,450,106\n"
    "  set the endValue of it to 100\n  set the thumbPosition of it to 50\n"
    "  create scrollbar \"Short\"\n  set the rect of it to 460,90,482,122\n"
    "  create button \"Tabs\"\n  set the style of it to \"menu\"\n  set the menumode of it to \"tabbed\"\n"
    "  set the text of it to \"One\" & return & \"Two\" & return & \"Three\"\n  set the menuhistory of it to 2\n"
    "  set the rect of it to 10,180,250,260\n"
    "  create button \"Pull\"\n  set the style of it to \"menu\"\n  set the menumode of it to \"pulldown\"\n"
    "  set the text of it to \"One\" & return & \"Two\"\n  set the rect of it to 270,180,360,202\n"
    "  create button \"Option\"\n  set the style of it to \"menu\"\n  set the menumode of it to \"option\"\n"
    "  set the text of it to \"Apple\" & return & \"Pear\"\n  set the rect of it to 370,180,490,204\n"
    "  log \"styles\" && the hiliteBorder of button \"Check\" && the hiliteBorder of button \"Radio\"\n"
    "  log \"ready\"\n"
    "end openStack\n"
    "on keyDown k\n"
    "  if k is \"q\" then quit 0\n"
    "  log k\n"
    "end keyDown\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

class ControlCardWindowTest : public ControlLooksWindowTest
{
protected:
    void SetUp() override
    {
        MakeFolder("zv-card");
        if (HasFatalFailure())
            return;
        Launch(kCardScript);
    }

    // The engine's other visible window (the open menu) as "x y width height" on the screen,
    // empty when none shows within two seconds.
    std::string MenuGeometry()
    {
        for (int pass = 0; pass < 100; pass++)
        {
            std::string ids = xvfb::Tool("xdotool search --onlyvisible --classname road");
            size_t start = 0;
            while (start < ids.size())
            {
                size_t end = ids.find('\n', start);
                std::string one = ids.substr(start, end == std::string::npos ? std::string::npos : end - start);
                start = end == std::string::npos ? ids.size() : end + 1;
                if (one.empty() || one == id_ || one.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                std::string shell = xvfb::Tool("xdotool getwindowgeometry --shell " + one);
                auto value = [&](const char *key) {
                    size_t at = shell.find(std::string(key) + "=");
                    return at == std::string::npos ? std::string("0") : shell.substr(at + strlen(key) + 1, shell.find('\n', at) - at - strlen(key) - 1);
                };
                return value("X") + " " + value("Y") + " " + value("WIDTH") + " " + value("HEIGHT");
            }
            usleep(20000);
        }
        return "";
    }

    // A capture of the whole screen into the folder; its path.
    std::string CaptureScreen(const char *name)
    {
        usleep(300000);
        std::string path = folder_ + "/" + name + ".png";
        xvfb::Tool("import -window root png:" + path);
        return path;
    }
};

// Rectangle, shadow and roundrect buttons have the themed push button's face colour; a painted
// grey face is told apart.
TEST_F(ControlCardWindowTest, ButtonFacesFollowTheThemedPushButton)
{
    const std::string body = "a = load(shot)\nfaces = {n: mean(a, (x + 10, 20, 6, 6)) for n, x in "
                             "(('push', 10), ('rect', 120), ('shadow', 230), ('round', 340))}\n"
                             "print(' '.join(str(near(faces[n], faces['push'], 16)) for n in ('rect', 'shadow', 'round')))\n"
                             "w = load(painted(shot, out, [('fill', (130, 20, 6, 6), (192, 192, 192))]))\n"
                             "print(near(mean(w, (130, 20, 6, 6)), faces['push'], 16))\n";
    ExpectDrawn("faces", body, "True True True | False");
}

// A hilited check box or radio button shows its mark and no box round it; one whose hiliteBorder
// is set has its sunken box; a box painted round the first is seen.
TEST_F(ControlCardWindowTest, HilitedMarksHaveNoBoxUnlessTheirHiliteBorderAsks)
{
    EXPECT_NE(Log().find("styles false false\n"), std::string::npos) << Log();
    // Boxed: most of the top edge (its first rows, right of the mark) and of the left edge (its
    // first columns, left of the mark) is dark.
    const std::string body = "def boxed(a, x, y, w, h):\n"
                             "    top = luma(a[y:y + 3, x + 20:x + w - 3]).min(axis=0)\n"
                             "    left = luma(a[y + 3:y + h - 3, x:x + 3]).min(axis=1)\n"
                             "    return bool((top < 90).mean() > 0.5 and (left < 90).mean() > 0.5)\n"
                             "a = load(shot)\nprint(boxed(a, 10, 50, 100, 22), boxed(a, 120, 50, 100, 22), boxed(a, 230, 50, 100, 22))\n"
                             "im = Image.open(shot).convert('RGB')\nImageDraw.Draw(im).rectangle((10, 50, 109, 71), outline=(0, 0, 0), width=2)\n"
                             "im.save(out)\nprint(boxed(load(out), 10, 50, 100, 22))\n";
    ExpectDrawn("marks", body, "False True False | True");
}

// A bordered field is white inside the theme's grey frame; a list hilites its line in the
// theme's colour (the themed progress bar's) and, without the focus, shows no caret on it. The
// judges reject a grey field in a black bevel, a navy hilite and a caret drawn on the line.
TEST_F(ControlCardWindowTest, FieldsAndListsFollowTheTheme)
{
    const std::string body =
        "a = load(shot)\n"
        "def field(a):\n"
        "    inside = near(mean(a, (110, 105, 10, 10)), (255, 255, 255), 6)\n"
        "    edge = luma(a[90, 20:140]).mean()\n"
        "    return '%s %s' % (inside, 150 < edge < 240)\n"
        "chunk = mean(a, (316, 95, 8, 6))\n"
        "def band(a):\n"
        "    rows = [y for y in range(92, 168) if near(tuple(a[y, 250]), chunk, 30)]\n"
        "    return rows\n"
        "def hilite(a):\n"
        "    rows = band(a)\n"
        "    if len(rows) < 10:\n"
        "        return 'no-band'\n"
        "    caret = int((luma(a[rows[0]:rows[-1] + 1, 163:297]) < 60).sum())\n"
        "    return 'band caret' if caret > 0 else 'band'\n"
        "print(field(a), hilite(a))\n"
        "rows = band(a)\n"
        "w = load(painted(shot, out, [('fill', (12, 92, 136, 36), (192, 192, 192)), ('fill', (10, 90, 140, 2), (0, 0, 0))]))\n"
        "print(field(w))\n"
        "w = load(painted(shot, out, [('fill', (162, rows[0], 136, len(rows)), (0, 0, 128))]))\n"
        "print(hilite(w))\n"
        "w = load(painted(shot, out, [('fill', (168, rows[0], 1, len(rows)), (0, 0, 0))]))\n"
        "print(hilite(w))\n";
    ExpectDrawn("fields", body, "True True band | False False | no-band | band caret");
}

// The progress bar and the short scrollbar have the theme's trough for a frame, with no black
// bevel of the engine's own along their top or left edge; the judge rejects one painted in.
TEST_F(ControlCardWindowTest, ThemedBarsHaveNoBevelOfTheirOwn)
{
    const std::string body = "def bevel(a, x, y, w, h):\n"
                             "    rows = [(luma(a[y + i, x + 2:x + w - 2]) < 50).mean() for i in (0, 1)]\n"
                             "    cols = [(luma(a[y + 2:y + h - 2, x + i]) < 50).mean() for i in (0, 1)]\n"
                             "    return max(rows) > 0.8 or max(cols) > 0.8\n"
                             "bars = ((310, 90, 140, 16), (460, 90, 22, 32))\n"
                             "print(*(bevel(load(shot), *b) for b in bars))\n"
                             "faults = [s for x, y, w, h in bars for s in (('fill', (x, y + 1, w, 1), (0, 0, 0)), "
                             "('fill', (x + 1, y, 1, h), (0, 0, 0)))]\n"
                             "print(*(bevel(load(painted(shot, out, faults)), *b) for b in bars))\n";
    ExpectDrawn("bars", body, "False False | True True");
}

// The tab strip's panel is framed, white inside and grey at its edge; a grey panel without
// its frame is rejected.
TEST_F(ControlCardWindowTest, TheTabPanelHasItsFrame)
{
    // The frame: the panel's bottom row and left column darker than the rows just inside.
    const std::string body = "def panel(a):\n"
                             "    inside = near(mean(a, (100, 230, 20, 10)), (255, 255, 255), 6)\n"
                             "    edge = luma(a[259, 20:240]).mean() < luma(a[256, 20:240]).mean() - 20\n"
                             "    side = luma(a[215:255, 10]).mean() < luma(a[215:255, 13]).mean() - 20\n"
                             "    return '%s %s %s' % (inside, edge, side)\n"
                             "print(panel(load(shot)))\n"
                             "print(panel(load(painted(shot, out, [('fill', (10, 201, 240, 59), (192, 192, 192))]))))\n";
    ExpectDrawn("tabs", body, "True True True | False False False");
}

// An open pulldown's window has a frame darker than its white inside; the option menu shows
// its first line whole below its frame. The judges reject the frame painted white and the
// first line cut at its top.
TEST_F(ControlCardWindowTest, MenusHaveAFrameAndShowTheirFirstItemWhole)
{
    const std::string frame = "def framed(a, x, y, w, h):\n"
                              "    edges = [luma(a[y + 2:y + h - 2, x]).mean(), luma(a[y + h - 1, x + 2:x + w - 2]).mean(),\n"
                              "             luma(a[y + 2:y + h - 2, x + w - 1]).mean()]\n"
                              "    inside = luma(a[y + 2:y + h - 2, x + 2:x + w - 2]).max()\n"
                              "    return bool(max(edges) < 240 and inside > 245)\n";
    xvfb::Tool("xdotool mousemove --window " + id_ + " 300 190 mousedown 1");
    std::string pull = MenuGeometry();
    ASSERT_FALSE(pull.empty());
    std::string shot = CaptureScreen("pulldown");
    xvfb::Tool("xdotool mousemove --window " + id_ + " 500 320 mouseup 1");
    std::string box = "x, y, w, h = map(int, sys.argv[3].split())\n";
    std::vector<std::string> lines =
        RunPython(std::string(kJudges) + frame + box + "shot = sys.argv[1]\nout = sys.argv[2]\n"
                      "print(framed(load(shot), x, y, w, h))\n"
                      "im = Image.open(shot).convert('RGB')\nImageDraw.Draw(im).rectangle((x, y, x + w - 1, y + h - 1), outline=(255, 255, 255))\n"
                      "im.save(out)\nprint(framed(load(out), x, y, w, h))\n",
                  {shot, folder_ + "/wrong.png", pull});
    EXPECT_EQ(lines, (std::vector<std::string>{"True", "False"})) << pull;
    ASSERT_TRUE(WaitForLog("ready"));
    // The option menu: the first line is hilited, and its band lies whole inside the window.
    usleep(300000);
    xvfb::Tool("xdotool mousemove --window " + id_ + " 420 192 mousedown 1");
    std::string option = MenuGeometry();
    ASSERT_FALSE(option.empty());
    shot = CaptureScreen("option");
    xvfb::Tool("xdotool mousemove --window " + id_ + " 500 320 mouseup 1");
    lines = RunPython(std::string(kJudges) + box + "shot = sys.argv[1]\nout = sys.argv[2]\n"
                          "def first(a):\n"
                          "    column = a[y:y + h, x + w // 2]\n"
                          "    blue = [i for i in range(h) if column[i][2] > column[i][0] + 60]\n"
                          "    if not blue:\n"
                          "        return 'none'\n"
                          "    return 'whole' if blue[0] >= 1 and len(blue) >= 14 else 'cut %d %d' % (blue[0], len(blue))\n"
                          "print(first(load(shot)))\n"
                          "print(first(load(painted(shot, out, [('fill', (x, y, w, 7), (255, 255, 255))]))).split()[0])\n",
                      {shot, folder_ + "/wrong.png", option});
    EXPECT_EQ(lines, (std::vector<std::string>{"whole", "cut"})) << option;
}
} // namespace
