// A player on a card of the built engine under a virtual X server: its movie (a solid green
// picture gst-launch-1.0 makes) shows in the player's rectangle and nowhere else, clicks in it
// reach the player's script through the movie window, hiding the player hides the picture, and
// the movie window follows the stack into its window when that is made again. A player without a file shows only the card: the
// negative control. Captures are judged by PIL from the rectangle's geometry.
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
// The stack's window at 100,100 of the screen, 400 x 300; the player at 40,40 of its card,
// 64 x 48 (the movie's own size, the player showing no border).
constexpr int kLeft = 100, kTop = 100, kWidth = 400, kHeight = 300;
constexpr int kPlayerX = 40, kPlayerY = 40, kPlayerWidth = 64, kPlayerHeight = 48;

// Green pixels inside the rectangle and outside it (over the window).
const char kJudge[] = R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
left, top, width, height = (int(v) for v in sys.argv[2:6])
inside = outside = 0
for y in range(im.height):
    for x in range(im.width):
        r, g, b = im.getpixel((x, y))
        green = g > 180 and r < 90 and b < 90
        if left <= x < left + width and top <= y < top + height:
            inside += green
        else:
            outside += green
print(inside, outside)
)PY";

const char kScript[] =
    "on preOpenStack\n"
    "  set the rect of this stack to 100,100,500,400\n"
    "  set the backgroundColor of this stack to \"200,30,120\"\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  create player \"movie\"\n"
    "  set the showBorder of player 1 to false\n"
    "  set the rect of player 1 to 40,40,104,88\n"
    "  log \"ready\"\n"
    "end openStack\n"
    "on mouseUp\n  log \"clicked\" && the target\nend mouseUp\n"
    "on keyDown k\n"
    "  switch k\n"
    "  case \"f\"\n    set the filename of player 1 to (FOLDER & \"/green.avi\")\n"
    "    log the rect of player 1 && \"[\" & the result & \"]\"\n    break\n"
    "  case \"h\"\n    hide player 1\n    log \"hidden\"\n    break\n"
    "  case \"s\"\n    show player 1\n    log \"shown\"\n    break\n"
    "  case \"w\"\n    set the resizable of this stack to (not the resizable of this stack)\n"
    "    log \"remade\"\n    break\n"
    "  case \"q\"\n    quit 0\n"
    "  end switch\n"
    "end keyDown\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

class PlayerWindowTest : public EngineWindowTest
{
protected:
    void SetUp() override
    {
        MakeFolder("zv-player-window");
        if (HasFatalFailure())
            return;
        std::string make = "cd " + folder_ +
                           " && gst-launch-1.0 -q videotestsrc pattern=solid-color foreground-color=0xff00ff00 "
                           "num-buffers=50 ! video/x-raw,width=64,height=48,framerate=25/1 ! jpegenc ! avimux ! "
                           "filesink location=green.avi";
        ASSERT_EQ(system(make.c_str()), 0);
        Launch(kScript);
    }

    void Key(const char *key) { xvfb::Tool("xdotool mousemove --window " + id_ + " 300 250 key " + key); }

    // The green pixels inside the player's rectangle and outside it; judged once the inside
    // is as wanted (two seconds at most), else as it last was.
    void Judge(const std::string &name, int want_inside, int &r_inside, int &r_outside)
    {
        for (int pass = 0; pass < 20; pass++)
        {
            std::string path = folder_ + "/" + name;
            xvfb::Tool("import -window root -crop " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + "+" +
                       std::to_string(kLeft) + "+" + std::to_string(kTop) + " png:" + path);
            std::vector<std::string> judged =
                RunPython(kJudge, {path, std::to_string(kPlayerX), std::to_string(kPlayerY),
                                   std::to_string(kPlayerWidth), std::to_string(kPlayerHeight)});
            ASSERT_EQ(judged.size(), 1u) << "python3 did not answer";
            ASSERT_EQ(sscanf(judged[0].c_str(), "%d %d", &r_inside, &r_outside), 2) << judged[0];
            if (r_inside == want_inside)
                return;
            usleep(100000);
        }
    }
};

TEST_F(PlayerWindowTest, TheMovieShowsInThePlayersRectangleWhileVisibleAndWhenTheWindowIsMadeAgain)
{
    ASSERT_FALSE(HasFatalFailure());
    const int all = kPlayerWidth * kPlayerHeight;
    int inside = 0, outside = 0;
    // Without a file: the card alone.
    Judge("empty.png", 0, inside, outside);
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(outside, 0);

    Key("f");
    ASSERT_TRUE(WaitForLog("40,40,104,88 []")) << Log();
    Judge("movie.png", all, inside, outside);
    EXPECT_EQ(inside, all);
    EXPECT_EQ(outside, 0);

    // A click on the picture reaches the player.
    xvfb::Tool("xdotool mousemove --window " + id_ + " " + std::to_string(kPlayerX + 20) + " " +
               std::to_string(kPlayerY + 20) + " click 1");
    EXPECT_TRUE(WaitForLog("clicked player")) << Log();

    // Hidden, the player shows no picture; shown, it does again.
    Key("h");
    ASSERT_TRUE(WaitForLog("hidden")) << Log();
    Judge("hidden.png", 0, inside, outside);
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(outside, 0);
    Key("s");
    ASSERT_TRUE(WaitForLog("shown")) << Log();
    Judge("shown.png", all, inside, outside);
    EXPECT_EQ(inside, all);

    Key("w");
    ASSERT_TRUE(WaitForLog("remade")) << Log();
    id_ = FindWindow("road");
    ASSERT_FALSE(id_.empty());
    xvfb::Tool("xdotool windowmove --sync " + id_ + " " + std::to_string(kLeft) + " " + std::to_string(kTop));
    Judge("remade.png", all, inside, outside);
    EXPECT_EQ(inside, all);
    EXPECT_EQ(outside, 0);
}
} // namespace
