// The geometry of an open stack's window in the built engine under a virtual X server: setting
// the rect, loc, width or height of the stack moves and resizes its window (at once, or when a
// locked screen is unlocked), as the window system reports it; and a window that grew, through a
// script or through the window system, draws its new area: a card of one colour with a
// rectangle graphic moved into the new area, the capture judged by PIL against the geometry.
// A key typed into the window runs each step.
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
const char kScript[] =
    "on preOpenStack\n"
    "  set the rect of this stack to 100,100,400,300\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  set the backgroundcolor of this card to \"230,200,120\"\n"
    "  create graphic \"G\"\n  set the style of it to \"rectangle\"\n  set the filled of it to true\n"
    "  set the backgroundcolor of it to \"20,40,220\"\n  set the linesize of it to 0\n"
    "  set the rect of it to 20,20,100,80\n"
    "  log \"ready\"\n"
    "end openStack\n"
    "on keyDown k\n"
    "  switch k\n"
    "  case \"r\"\n    set the rect of this stack to 150,120,550,420\n    break\n"
    "  case \"l\"\n    set the loc of this stack to 400,300\n    break\n"
    "  case \"w\"\n    set the width of this stack to 300\n    break\n"
    "  case \"h\"\n    set the height of this stack to 200\n    break\n"
    "  case \"k\"\n    lock screen\n    set the rect of this stack to 120,110,620,510\n"
    "    log \"locked\" && the rect of this stack\n    unlock screen\n    break\n"
    "  case \"g\"\n    set the rect of this stack to 100,100,600,450\n"
    "    set the rect of graphic \"G\" to 380,260,480,330\n    break\n"
    "  case \"m\"\n    set the rect of graphic \"G\" to 520,380,600,440\n    break\n"
    "  case \"s\"\n    log \"size\" && the width of this stack && the height of this stack\n    break\n"
    "  case \"q\"\n    quit 0\n"
    "  end switch\n"
    "  log k\n"
    "end keyDown\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

// Counts the capture's pixels inside the rectangle that have the colour (and the others), and
// those outside it with the card's colour (and the others): "size in:n/m out:n/m".
const char kJudge[] = R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
x0, y0, x1, y1 = (int(v) for v in sys.argv[2].split(","))
inside = tuple(int(v) for v in sys.argv[3].split(","))
outside = tuple(int(v) for v in sys.argv[4].split(","))
near = lambda a, b: max(abs(p - q) for p, q in zip(a, b)) <= 8
px = im.load()
counts = [0, 0, 0, 0]
for y in range(im.size[1]):
    for x in range(im.size[0]):
        if x0 <= x < x1 and y0 <= y < y1:
            counts[0 if near(px[x, y], inside) else 1] += 1
        else:
            counts[2 if near(px[x, y], outside) else 3] += 1
print("%dx%d in:%d/%d out:%d/%d" % ((im.size[0], im.size[1]) + tuple(counts)))
)PY";

class StackWindowGeometryTest : public EngineWindowTest
{
protected:
    void SetUp() override
    {
        MakeFolder("zv-wingeom");
        if (!HasFatalFailure())
            Launch(kScript);
    }

    void Step(const char *key)
    {
        xvfb::Tool("xdotool windowfocus --sync " + id_ + " key " + key);
        EXPECT_TRUE(WaitForLog(std::string(key) + "\n")) << Log();
    }

    // The window's place and size on the screen: "left,top width x height".
    std::string Geometry()
    {
        std::string info = xvfb::Tool("xwininfo -id " + id_);
        return std::to_string(xvfb::NumberAfter(info, "Absolute upper-left X:")) + "," +
               std::to_string(xvfb::NumberAfter(info, "Absolute upper-left Y:")) + " " +
               std::to_string(xvfb::NumberAfter(info, "Width:")) + "x" +
               std::to_string(xvfb::NumberAfter(info, "Height:"));
    }

    // The geometry once it is the expected one, or after four seconds as it is then.
    std::string GeometryBecomes(const std::string &expected)
    {
        std::string now = Geometry();
        for (int pass = 0; pass < 200 && now != expected; pass++)
        {
            usleep(20000);
            now = Geometry();
        }
        return now;
    }

    // The judge's counts for a capture of the window, captured again for up to four seconds
    // while they are not the expected ones (a loaded machine may not have drawn yet).
    std::string Judged(const std::string &graphic, const std::string &expected)
    {
        std::string path = folder_ + "/shot.png", text;
        for (int pass = 0; pass < 20 && text != expected; pass++)
        {
            if (pass > 0)
                usleep(200000);
            xvfb::Tool("import -window " + id_ + " png:" + path);
            std::vector<std::string> lines = RunPython(kJudge, {path, graphic, "20,40,220", "230,200,120"});
            text = lines.size() == 1 ? lines[0] : "";
        }
        return text;
    }
};

// Each step and the window's geometry after it.
struct GeometryCase
{
    const char *key;
    const char *geometry;
};

TEST_F(StackWindowGeometryTest, GeometryPropertiesMoveAndResizeTheWindow)
{
    const GeometryCase kCases[] = {
        {nullptr, "100,100 300x200"},
        {"r", "150,120 400x300"},
        // The location is the centre.
        {"l", "200,150 400x300"},
        // A new width or height keeps the centre.
        {"w", "250,150 300x300"},
        {"h", "250,200 300x200"},
        // Under a locked screen the stack takes the rectangle and the window follows the unlock.
        {"k", "120,110 500x400"},
    };
    for (const GeometryCase &c : kCases)
    {
        if (c.key != nullptr)
            Step(c.key);
        EXPECT_EQ(GeometryBecomes(c.geometry), c.geometry) << "after " << (c.key != nullptr ? c.key : "open");
    }
    EXPECT_NE(Log().find("locked 120,110,620,510\n"), std::string::npos) << Log();
}

// The card's colour covers the grown window but for the graphic, moved into the new area; the
// judge first sees the graphic where it starts, which tells the card's colour from the window's
// white that an undrawn area shows.
TEST_F(StackWindowGeometryTest, AGrownWindowDrawsItsNewArea)
{
    EXPECT_EQ(Judged("20,20,100,80", "300x200 in:4800/0 out:55200/0"), "300x200 in:4800/0 out:55200/0");
    Step("g");
    ASSERT_EQ(GeometryBecomes("100,100 500x350"), "100,100 500x350");
    EXPECT_EQ(Judged("380,260,480,330", "500x350 in:7000/0 out:168000/0"), "500x350 in:7000/0 out:168000/0");

    // Grown by the window system: the stack follows, the graphic moved into the new area shows.
    xvfb::Tool("xdotool windowsize --sync " + id_ + " 640 480");
    ASSERT_EQ(GeometryBecomes("100,100 640x480"), "100,100 640x480");
    Step("s");
    EXPECT_NE(Log().find("size 640 480\n"), std::string::npos) << Log();
    Step("m");
    EXPECT_EQ(Judged("520,380,600,440", "640x480 in:4800/0 out:302400/0"), "640x480 in:4800/0 out:302400/0");
}

} // namespace
