// The selection marquee of the pointer tool in the built engine under a virtual X server: while
// xdotool drags over the card, the rectangle from the press to the pointer shows as a dashed
// outline, black on white, over the card and over a graphic; after the release it is gone. With
// the software compositor and without it. Captures are judged by PIL along the edges computed
// from the two points, and the capture before the press is the negative control.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "support/python_judge.h"

namespace
{
constexpr int kLeft = 100, kTop = 100, kWidth = 400, kHeight = 300;

const char kScript[] = R"SCRIPT(on preOpenStack
  set the rect of this stack to 100,100,500,400
  set the visible of this stack to true
end preOpenStack
on openStack
  set the compositorType of this stack to COMPOSITOR
  set the backgroundColor of this card to "250,250,250"
  create graphic "Under"
  set the style of it to "rectangle"
  set the filled of it to true
  set the lineSize of it to 0
  set the backgroundColor of it to "30,60,210"
  set the rect of it to 150,100,350,200
  -- Not selected by the marquee, so that no handles show along its edges.
  set the cantSelect of it to true
  choose pointer tool
  log "ready" && the tool
end openStack
on keyDown k
  if k is "q" then quit 0
end keyDown
command log pText
  put pText & return after url ("file:" & FOLDER & "/log.txt")
end log
)SCRIPT";

// Along each edge of the rectangle (left, top, right, bottom, inclusive), leaving the corners
// out: how many pixels are black, white and of any other colour, the longest run of black, and
// the colour just inside the top-left corner.
const char kJudgeEdges[] = R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
left, top, right, bottom = (int(v) for v in sys.argv[2:6])
edges = [[(x, top) for x in range(left + 2, right - 1)], [(x, bottom) for x in range(left + 2, right - 1)],
         [(left, y) for y in range(top + 2, bottom - 1)], [(right, y) for y in range(top + 2, bottom - 1)]]
for edge in edges:
    black = white = other = run = longest = 0
    for p in edge:
        c = im.getpixel(p)
        if c == (0, 0, 0):
            black += 1
            run += 1
            longest = max(longest, run)
        else:
            run = 0
            if c == (255, 255, 255):
                white += 1
            else:
                other += 1
    print(black, white, other, longest)
print("%d,%d,%d" % im.getpixel((left + 2, top + 2)))
)PY";

struct EdgeCounts
{
    int black, white, other, longest;
};

class MarqueeWindowTest : public EngineWindowTest
{
protected:
    std::string Capture(const std::string &name) { return CaptureArea(name, kLeft, kTop, kWidth, kHeight); }

    // Captures until the edges satisfy the condition (ten seconds at most).
    template <typename Done> void WaitFor(int left, int top, int right, int bottom, Done done)
    {
        for (int pass = 0; pass < 100; pass++)
        {
            std::vector<EdgeCounts> edges;
            std::string inside;
            if (Judge(Capture("poll.png"), left, top, right, bottom, edges, inside) && done(edges))
                return;
            usleep(100000);
        }
    }

    // The edges of the card rectangle left, top, right, bottom in the capture; the colour inside.
    bool Judge(const std::string &capture, int left, int top, int right, int bottom, std::vector<EdgeCounts> &r_edges,
               std::string &r_inside)
    {
        std::vector<std::string> lines = RunPython(
            kJudgeEdges, {capture, std::to_string(left), std::to_string(top), std::to_string(right),
                          std::to_string(bottom)});
        if (lines.size() != 5)
            return false;
        r_edges.clear();
        for (int i = 0; i < 4; i++)
        {
            EdgeCounts e;
            if (sscanf(lines[i].c_str(), "%d %d %d %d", &e.black, &e.white, &e.other, &e.longest) != 4)
                return false;
            r_edges.push_back(e);
        }
        r_inside = lines[4];
        return true;
    }
};

struct MarqueeCase
{
    const char *compositor;
};
const MarqueeCase kCases[] = {{"\"Software\""}, {"\"none\""}};

TEST_F(MarqueeWindowTest, ThePointerToolsDragShowsADashedMarqueeUntilTheRelease)
{
    // The press at 50,50 of the card, the pointer then at 250,150: the marquee's edges lie on
    // both points, its right half over the graphic.
    const int ax = 50, ay = 50, bx = 250, by = 150;
    for (const MarqueeCase &c : kCases)
    {
        SCOPED_TRACE(c.compositor);
        if (pid_ > 0)
        {
            TearDown();
            pid_ = 0;
            folder_.clear();
        }
        MakeFolder("zv-marquee");
        ASSERT_FALSE(HasFatalFailure());
        std::string script = kScript;
        script.replace(script.find("COMPOSITOR"), 10, c.compositor);
        Launch(script);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(Log().find("ready pointer"), std::string::npos) << Log();

        std::vector<EdgeCounts> edges;
        std::string inside;
        ASSERT_TRUE(Judge(Capture("before.png"), ax, ay, bx, by, edges, inside));
        for (const EdgeCounts &e : edges)
            EXPECT_EQ(e.black, 0);

        auto at = [](int x, int y) { return std::to_string(kLeft + x) + " " + std::to_string(kTop + y); };
        xvfb::Tool("xdotool mousemove --sync " + at(ax, ay) + " mousedown 1");
        usleep(150000);
        for (int step = 1; step <= 4; step++)
        {
            xvfb::Tool("xdotool mousemove --sync " + at(ax + (bx - ax) * step / 4, ay + (by - ay) * step / 4));
            usleep(80000);
        }
        // The window is painted when the engine next waits for events: wait until the far
        // corner's edges show (ten seconds at most on a busy machine).
        WaitFor(ax, ay, bx, by, [](const std::vector<EdgeCounts> &e) { return e[1].black > 0 && e[3].black > 0; });
        ASSERT_TRUE(Judge(Capture("dragging.png"), ax, ay, bx, by, edges, inside));
        for (size_t i = 0; i < edges.size(); i++)
        {
            SCOPED_TRACE("edge " + std::to_string(i));
            const EdgeCounts &e = edges[i];
            int length = e.black + e.white + e.other;
            // Dashes: black and white in turn, each about half of the edge, runs of a few pixels.
            EXPECT_EQ(e.other, 0);
            EXPECT_GE(e.black * 4, length);
            EXPECT_GE(e.white * 4, length);
            EXPECT_GE(e.longest, 2);
            EXPECT_LE(e.longest, 8);
        }
        EXPECT_EQ(inside, "250,250,250");

        xvfb::Tool("xdotool mouseup 1");
        WaitFor(ax, ay, bx, by, [](const std::vector<EdgeCounts> &e) {
            for (const EdgeCounts &edge : e)
                if (edge.black > 0)
                    return false;
            return true;
        });
        ASSERT_TRUE(Judge(Capture("after.png"), ax, ay, bx, by, edges, inside));
        for (const EdgeCounts &e : edges)
        {
            EXPECT_EQ(e.black, 0);
            EXPECT_EQ(e.white, 0);
        }
    }
}
} // namespace
