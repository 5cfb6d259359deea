// A stack window resized by the window system under a virtual X server, in the built engine:
// the card draws again only the strips it gains, and the resizeStack handler moves a box to the
// window's lower right corner and gives it a new colour. Each capture is judged by PIL against
// the picture the script's rectangles make (the card's colour, the still box, the moved box at
// its new place), pixel by pixel over the whole window; the same capture judged against the box
// left at its old place, and the capture taken before the resize, are the negative controls.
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
// The window starts at 100,100 with 400 by 300; captures take the largest window and a ring of
// 20 pixels round it.
constexpr int kLeft = 100, kTop = 100, kRing = 20, kLargestWidth = 480, kLargestHeight = 360;

const char kScript[] = R"SCRIPT(on preOpenStack
  set the rect of this stack to 100,100,500,400
  set the visible of this stack to true
end preOpenStack
on openStack
  set the compositorType of this stack to COMPOSITOR
  set the backgroundColor of this card to "240,230,200"
  box "Still", "300,200,380,280", "30,60,210"
  box "Mover", "20,20,120,80", "200,30,40"
  log "ready"
end openStack
on resizeStack w, h
  set the rect of graphic "Mover" to w - 110, h - 70, w - 10, h - 10
  set the backgroundColor of graphic "Mover" to "30,160,60"
  log "resized" && w && h
end resizeStack
command box pName, pRect, pColour
  create graphic pName
  set the style of it to "rectangle"
  set the filled of it to true
  set the lineSize of it to 0
  set the backgroundColor of it to pColour
  set the rect of it to pRect
end box
on keyDown k
  if k is "q" then quit 0
end keyDown
command log pText
  put pText & return after url ("file:" & FOLDER & "/log.txt")
end log
)SCRIPT";

// Over the window (its size the first two arguments): how many pixels differ from the picture
// the rectangles make, the card's colour first and each "left,top,right,bottom:r,g,b" painted
// over it in turn; then how many pixels of the ring round the window show the card's colour.
const char kJudge[] = R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
ring, width, height = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
card = tuple(int(v) for v in sys.argv[5].split(","))
boxes = []
for a in sys.argv[6:]:
    r, c = a.split(":")
    boxes.append((tuple(int(v) for v in r.split(",")), tuple(int(v) for v in c.split(","))))
def expected(x, y):
    colour = card
    for (l, t, r, b), c in boxes:
        if l <= x < r and t <= y < b:
            colour = c
    return colour
wrong = outside = 0
for y in range(height + 2 * ring):
    for x in range(width + 2 * ring):
        got = im.getpixel((x, y))
        cx, cy = x - ring, y - ring
        if 0 <= cx < width and 0 <= cy < height:
            want = expected(cx, cy)
            wrong += max(abs(got[i] - want[i]) for i in range(3)) > 2
        else:
            outside += got == card
print(wrong, outside)
)PY";

const char kCard[] = "240,230,200";
const std::string kStill = "300,200,380,280:30,60,210";

// The moved box for a window of the size: 100 by 60, 10 pixels in from the lower right corner.
std::string Moved(int width, int height)
{
    return std::to_string(width - 110) + "," + std::to_string(height - 70) + "," + std::to_string(width - 10) + "," +
           std::to_string(height - 10) + ":30,160,60";
}

struct Step
{
    int width, height;
};
// A little larger (the old edge tiles of 32 pixels still reach past the new edges, so the
// compositor must draw them again), larger, then smaller than at first (the shrink draws nothing
// of the card again).
const Step kSteps[] = {{410, 310}, {480, 360}, {360, 260}};

class ResizeWindowTest : public EngineWindowTest
{
protected:
    std::string Capture(const std::string &name)
    {
        return CaptureArea(name, kLeft - kRing, kTop - kRing, kLargestWidth + 2 * kRing, kLargestHeight + 2 * kRing);
    }

    // The pixels of the window that differ from the picture, and the card's colour outside it.
    bool Judge(const std::string &capture, int width, int height, const std::vector<std::string> &boxes,
               int &r_wrong, int &r_outside)
    {
        std::vector<std::string> args = {capture, std::to_string(kRing), std::to_string(width),
                                         std::to_string(height), kCard};
        args.insert(args.end(), boxes.begin(), boxes.end());
        std::vector<std::string> judged = RunPython(kJudge, args);
        return judged.size() == 1 && sscanf(judged[0].c_str(), "%d %d", &r_wrong, &r_outside) == 2;
    }

    // Judges captures until one shows the picture (two seconds at most); answers the last.
    void JudgeUntilRight(const std::string &name, int width, int height, const std::vector<std::string> &boxes,
                         std::string &r_capture, int &r_wrong, int &r_outside)
    {
        for (int pass = 0; pass < 20; pass++)
        {
            r_capture = Capture(name);
            ASSERT_TRUE(Judge(r_capture, width, height, boxes, r_wrong, r_outside)) << "python3 did not answer";
            if (r_wrong == 0 && r_outside == 0)
                return;
            usleep(100000);
        }
    }
};

TEST_F(ResizeWindowTest, AResizedCardShowsWhatItsHandlerChangedAndItsNewStrips)
{
    for (const char *compositor : {"\"none\"", "\"software\""})
    {
        SCOPED_TRACE(compositor);
        // Each compositor has an engine of its own.
        if (pid_ > 0)
        {
            TearDown();
            pid_ = 0;
            folder_.clear();
        }
        MakeFolder("zv-resize");
        std::string script = kScript;
        script.replace(script.find("COMPOSITOR"), 10, compositor);
        Launch(script);
        ASSERT_FALSE(HasFatalFailure());

        const std::vector<std::string> first = {kStill, "20,20,120,80:200,30,40"};
        std::string before;
        int wrong = 0, outside = 0;
        JudgeUntilRight("before.png", 400, 300, first, before, wrong, outside);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(outside, 0);

        for (const Step &step : kSteps)
        {
            std::string size = std::to_string(step.width) + " " + std::to_string(step.height);
            SCOPED_TRACE(size);
            xvfb::Tool("xdotool windowsize " + id_ + " " + size);
            ASSERT_TRUE(WaitForLog("resized " + size)) << Log();
            const std::vector<std::string> now = {kStill, Moved(step.width, step.height)};
            std::string name = "resized-" + std::to_string(step.width) + ".png", after;
            JudgeUntilRight(name, step.width, step.height, now, after, wrong, outside);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(wrong, 0) << after;
            EXPECT_EQ(outside, 0) << after;

            // The negative controls: the box expected where it was before, in its old colour, is
            // not what the window shows; nor did the window show the new picture before.
            ASSERT_TRUE(Judge(after, step.width, step.height, {kStill, "20,20,120,80:200,30,40"}, wrong, outside));
            EXPECT_GE(wrong, 2 * 100 * 60) << after;
            ASSERT_TRUE(Judge(before, step.width, step.height, now, wrong, outside));
            EXPECT_GE(wrong, 100 * 60) << before;
        }
    }
}
} // namespace
