// How the controls look in the built engine under a virtual X server with the GTK theme: each
// case builds its controls from a script, takes a capture of the window and judges it by what
// must be seen where the controls' rectangles put it (colours of faces, the direction of
// arrows, the place of a thumb), and each judge is shown a copy of the capture with the fault
// painted in (by PIL, at the same coordinates), which it must reject.
#include <gtest/gtest.h>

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
    EXPECT_EQ(Judge(Capture("own"), body), "True False | False");
    Step("h");
    EXPECT_EQ(Judge(Capture("own-hilited"), faces + "print(near(mean(load(shot), own), (255, 200, 0)))\n"), "True");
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
    EXPECT_EQ(Judge(Capture("scroller-end"), boxes + look + "print(look(load(shot)))\n"), "up down end");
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
    EXPECT_EQ(Judge(Capture("short"), body), "up down | up up");
}
} // namespace
