// The colour the built engine paints a card with under a virtual X server: the card's own
// background colour, else its stack's, set before the window first shows (in preOpenStack) or
// after (in openStack). Captures of the screen are judged by PIL over the whole window, and a
// stack that sets no colour is the negative control.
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
// The stack's window is 400 x 300 at 100,100 of the screen.
constexpr int kLeft = 100, kTop = 100, kWidth = 400, kHeight = 300;

// Over the window: how many pixels have the colour, how many colours there are, and how many
// pixels of a 20-pixel ring round the window have the colour.
const char kJudge[] = R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
left, top, width, height = (int(v) for v in sys.argv[2:6])
colour = tuple(int(v) for v in sys.argv[6].split(","))
inside = outside = 0
seen = set()
for y in range(top - 20, top + height + 20):
    for x in range(left - 20, left + width + 20):
        c = im.getpixel((x, y))
        if left <= x < left + width and top <= y < top + height:
            seen.add(c)
            inside += c == colour
        else:
            outside += c == colour
print(inside, len(seen), outside)
)PY";

struct ColourCase
{
    const char *name;
    const char *pre_open; // lines of preOpenStack after the window's rectangle is set
    const char *open;     // lines of openStack
    bool painted;         // whether the card shows kColour
};
const char kColour[] = "200,30,120";
const ColourCase kCases[] = {
    {"stack colour before showing", "  set the backgroundColor of this stack to \"200,30,120\"\n", "", true},
    {"card colour before showing", "  set the backgroundColor of this card to \"200,30,120\"\n", "", true},
    {"stack colour after showing", "", "  set the backgroundColor of this stack to \"200,30,120\"\n", true},
    {"the card's own colour first",
     "  set the backgroundColor of this stack to \"10,90,200\"\n"
     "  set the backgroundColor of this card to \"200,30,120\"\n",
     "", true},
    {"no colour", "", "", false},
};

class CardColourWindowTest : public EngineWindowTest
{
protected:
    // The screen round the window into the file.
    std::string Capture(const std::string &name)
    {
        std::string path = folder_ + "/" + name;
        xvfb::Tool("import -window root -crop " + std::to_string(kWidth + 80) + "x" + std::to_string(kHeight + 80) +
                   "+" + std::to_string(kLeft - 40) + "+" + std::to_string(kTop - 40) + " png:" + path);
        return path;
    }
};

TEST_F(CardColourWindowTest, TheCardShowsItsOwnColourElseItsStacks)
{
    for (const ColourCase &row : kCases)
    {
        SCOPED_TRACE(row.name);
        // Each row has an engine of its own.
        if (pid_ > 0)
        {
            TearDown();
            pid_ = 0;
            folder_.clear();
        }
        MakeFolder("zv-card-colour");
        Launch(std::string("on preOpenStack\n"
                           "  set the rect of this stack to 100,100,500,400\n") +
               row.pre_open +
               "  set the visible of this stack to true\n"
               "end preOpenStack\n"
               "on openStack\n" +
               row.open +
               "  put \"ready\" & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
               "end openStack\n"
               "on keyDown k\n  if k is \"q\" then quit 0\nend keyDown\n");
        ASSERT_FALSE(HasFatalFailure());
        // The window is judged once it shows one colour all over; a window that never does
        // is judged as it last was (two seconds at most).
        int inside = 0, colours = 0, outside = 0;
        for (int pass = 0; pass < 20; pass++)
        {
            std::vector<std::string> judged =
                RunPython(kJudge, {Capture("card.png"), "40", "40", std::to_string(kWidth), std::to_string(kHeight),
                                   kColour});
            ASSERT_EQ(judged.size(), 1u) << "python3 did not answer";
            ASSERT_EQ(sscanf(judged[0].c_str(), "%d %d %d", &inside, &colours, &outside), 3) << judged[0];
            if (colours == 1)
                break;
            usleep(100000);
        }
        EXPECT_EQ(colours, 1);
        EXPECT_EQ(inside, row.painted ? kWidth * kHeight : 0);
        EXPECT_EQ(outside, 0);
    }
}
} // namespace
