// Controls with layers of their own in the built engine under a virtual X server: a script sets
// a graphic's layerMode to "dynamic" and moves it, scrolls a group whose layerMode is
// "scrolling", and tints a band with a graphic in ink blendMultiply (drawn into a sprite of its
// own). With the software compositor the picture is the one the engine draws without it;
// captures are judged by PIL at points computed from the rectangles the script sets, and the
// capture before the script moves anything is the negative control.
#include <gtest/gtest.h>

#include <string>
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
  box "Base", "0,150,400,200", "200,200,100"
  box "Tint", "20,130,120,190", "128,255,255"
  set the ink of graphic "Tint" to blendMultiply
  box "Mover", "30,30,90,80", "200,30,40"
  set the layerMode of graphic "Mover" to "dynamic"
  create group "Scroller"
  set the showBorder of group "Scroller" to false
  set the opaque of group "Scroller" to false
  put "200,30,40|30,160,60|30,60,210" into tPalette
  set the itemDelimiter to "|"
  repeat with i = 1 to 6
    put 20 + 40 * (i - 1) into tTop
    box "Band" & i, "200," & tTop & ",300," & (tTop + 40), item ((i - 1) mod 3) + 1 of tPalette, "Scroller"
  end repeat
  set the lockLoc of group "Scroller" to true
  -- The group's own margins round the bands: its rectangle keeps the bands where they are.
  set the rect of group "Scroller" to 196,16,304,116
  set the layerMode of group "Scroller" to "scrolling"
  log "ready"
end openStack
command box pName, pRect, pColour, pGroup
  if pGroup is empty then create graphic pName
  else create graphic pName in group pGroup
  set the style of it to "rectangle"
  set the filled of it to true
  set the lineSize of it to 0
  set the backgroundColor of it to pColour
  set the rect of it to pRect
end box
on keyDown k
  if k is "q" then quit 0
  if k is "m" then
    set the rect of graphic "Mover" to 150,160,210,210
    set the vScroll of group "Scroller" to 40
    log "moved" && the vScroll of group "Scroller" & "," & the effective layerMode of group "Scroller" & "," & \
        the effective layerMode of graphic "Mover" & "," & the effective layerMode of graphic "Tint" & "," & \
        the layerMode of graphic "Tint"
  end if
end keyDown
command log pText
  put pText & return after url ("file:" & FOLDER & "/log.txt")
end log
)SCRIPT";

// PIL's multiply of two colours, as the ink's expected result.
const char kMultiply[] = R"PY(
import sys
from PIL import Image, ImageChops
a, b = (Image.new("RGB", (1, 1), tuple(int(c) for c in s.split(","))) for s in sys.argv[1:3])
print("%d,%d,%d" % ImageChops.multiply(a, b).getpixel((0, 0)))
)PY";

// The largest difference of any channel between two captures.
const char kLargestDifference[] = R"PY(
import sys
from PIL import Image, ImageChops
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
print(max(high for low, high in ImageChops.difference(a, b).getextrema()))
)PY";

struct Sample
{
    int x, y;
    std::string colour; // before and after the script moves things
};

class LayerWindowTest : public EngineWindowTest
{
protected:
    std::string Capture(const std::string &name) { return CaptureArea(name, kLeft, kTop, kWidth, kHeight); }


    void ExpectColours(const std::string &capture, const std::vector<Sample> &samples)
    {
        std::vector<std::string> seen = ColoursAtPoints(capture, samples);
        ASSERT_EQ(seen.size(), samples.size());
        for (size_t i = 0; i < samples.size(); i++)
            EXPECT_TRUE(ColoursNear(seen[i], samples[i].colour))
                << "at " << samples[i].x << "," << samples[i].y << ": " << seen[i] << ", not " << samples[i].colour;
    }

    // Captures until the point shows the colour (ten seconds at most).
    void WaitForColour(int x, int y, const std::string &colour)
    {
        for (int pass = 0; pass < 100; pass++)
        {
            std::vector<std::string> seen = ColoursAtPoints(Capture("poll.png"), std::vector<Sample>{{x, y, colour}});
            if (seen.size() == 1 && ColoursNear(seen[0], colour))
                return;
            usleep(100000);
        }
    }

    // Runs the script with the compositor, checks the pictures before and after the key and
    // answers the capture after it.
    std::string RunWith(const char *compositor, const char *expected_log)
    {
        std::string script = kScript;
        script.replace(script.find("COMPOSITOR"), 10, compositor);
        Launch(script);
        if (HasFatalFailure())
            return "";
        const std::string card = "250,250,250", base = "200,200,100", red = "200,30,40", green = "30,160,60",
                          blue = "30,60,210";
        std::vector<std::string> tints = RunPython(kMultiply, {base, "128,255,255"});
        std::vector<std::string> pale = RunPython(kMultiply, {card, "128,255,255"});
        EXPECT_EQ(tints.size(), 1u);
        EXPECT_EQ(pale.size(), 1u);
        if (tints.size() != 1 || pale.size() != 1)
            return "";
        // Before: the mover at 30,30-90,80, the first band at the group's top.
        std::vector<Sample> before = {{60, 55, red},      {180, 185, base},   {180, 205, card}, {250, 40, red},
                                      {250, 80, green},   {250, 110, blue},   {250, 125, card}, {190, 60, card},
                                      {70, 175, tints[0]}, {70, 140, pale[0]}, {10, 175, base}};
        WaitForColour(250, 110, blue);
        std::string first = Capture(std::string(compositor[1] == 'n' ? "none" : "soft") + "-before.png");
        ExpectColours(first, before);
        xvfb::Tool("xdotool key m");
        EXPECT_TRUE(WaitForLog("moved")) << Log();
        // The window is painted when the engine next waits for events: on a busy machine that
        // can take a while after the log.
        WaitForColour(60, 55, card);
        EXPECT_NE(Log().find(expected_log), std::string::npos) << Log();
        // After: the mover at 150,160-210,210 (over the band and below it), the card where it
        // was, and the group scrolled by 40 (bands 2, 3 and 4 in its view).
        std::vector<Sample> after = {{60, 55, card},      {180, 185, red},    {180, 205, red},  {250, 40, green},
                                     {250, 80, blue},     {250, 110, red},    {250, 125, card}, {190, 60, card},
                                     {70, 175, tints[0]}, {70, 140, pale[0]}, {10, 175, base}};
        std::string second = Capture(std::string(compositor[1] == 'n' ? "none" : "soft") + "-after.png");
        ExpectColours(second, after);
        return second;
    }
};

TEST_F(LayerWindowTest, SpritesShowWhatTheCardDrawnWithoutThemShows)
{
    MakeFolder("zv-layers");
    ASSERT_FALSE(HasFatalFailure());
    // With the software compositor the group, the mover and the tint have layers of their own.
    std::string composited = RunWith("\"Software\"", "moved 40,scrolling,dynamic,dynamic,static");
    ASSERT_FALSE(composited.empty());
    std::string bytes;
    ASSERT_TRUE(ReadFile(composited, bytes));
    TearDown();
    pid_ = 0;
    folder_.clear();
    MakeFolder("zv-layers");
    ASSERT_FALSE(HasFatalFailure());
    // Drawn directly, the controls have no layers: each answers the mode it asks for.
    std::string direct = RunWith("\"none\"", "moved 40,scrolling,dynamic,static,static");
    ASSERT_FALSE(direct.empty());
    std::string copy = folder_ + "/composited.png";
    ASSERT_TRUE(WriteFile(copy, bytes));
    std::vector<std::string> judged = RunPython(kLargestDifference, {copy, direct});
    ASSERT_EQ(judged.size(), 1u);
    EXPECT_LE(std::stoi(judged[0]), 2) << "the composited window differs from the one drawn directly";
}
} // namespace
