// The tooltip of a button in the built engine under a virtual X server, with the window
// system's theme: the pointer rests on the button until the tip opens, and the capture of the
// tip's window must show its text readably on its background.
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
const char kScript[] =
    "on preOpenStack\n"
    "  set the rect of this stack to 100,100,420,300\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  set the tooltipDelay to 100\n"
    "  set the backgroundColor of this card to \"0,0,200\"\n"
    "  create button \"Tip\"\n  set the rect of it to 20,20,140,50\n"
    "  set the toolTip of button \"Tip\" to \"Hello there\" & return & \"WWWW MMMM\"\n"
    "  log \"ready\"\n"
    "end openStack\n"
    "on keyDown k\n"
    "  if k is \"q\" then quit 0\n"
    "end keyDown\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

class TooltipWindowTest : public EngineWindowTest
{
protected:
    void SetUp() override
    {
        MakeFolder("zv-tooltip");
        if (HasFatalFailure())
            return;
        Launch(kScript);
    }

    // Rests the pointer on the button until the tip opens: the window whose top left corner
    // lies 16 pixels below the pointer; empty when none opens.
    std::string ShowTip()
    {
        xvfb::Tool("xdotool mousemove --window " + id_ + " 5 5");
        usleep(100000);
        xvfb::Tool("xdotool mousemove --window " + id_ + " 60 40");
        std::string tip;
        for (int pass = 0; pass < 100 && tip.empty(); pass++)
        {
            usleep(50000);
            std::string ids = xvfb::Tool("xdotool search --onlyvisible --classname road");
            for (size_t at = 0; at < ids.size() && tip.empty();)
            {
                size_t end = ids.find('\n', at);
                std::string one = ids.substr(at, end == std::string::npos ? std::string::npos : end - at);
                at = end == std::string::npos ? ids.size() : end + 1;
                std::string info = one.empty() || one == id_ ? "" : xvfb::Tool("xwininfo -id " + one);
                if (xvfb::NumberAfter(info, "Absolute upper-left X:") == 100 + 60 &&
                    xvfb::NumberAfter(info, "Absolute upper-left Y:") == 100 + 40 + 16)
                    tip = one;
            }
        }
        return tip;
    }
};

// The tip opens 16 pixels below the pointer; in its capture the commonest colour is the
// background, and the text's colour is judged by its contrast with it (the ratio of relative
// luminances, at least 4.5 for text to read). Left of the text's margin nothing is drawn: the
// same judge finds no text there.
TEST_F(TooltipWindowTest, TheTipsTextStandsOutFromItsBackground)
{
    std::string tip = ShowTip();
    ASSERT_FALSE(tip.empty()) << xvfb::Tool("xwininfo -root -tree");
    usleep(300000);
    std::string capture = folder_ + "/tip.png";
    xvfb::Tool("import -window " + tip + " png:" + capture);
    std::vector<std::string> judged = RunPython(
        "import sys\nimport numpy as np\nfrom PIL import Image\nfrom collections import Counter\n"
        "a = np.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(float) / 255\n"
        "h, w = a.shape[:2]\n"
        "lin = np.where(a <= 0.03928, a / 12.92, ((a + 0.055) / 1.055) ** 2.4)\n"
        "lum = lin @ np.array([0.2126, 0.7152, 0.0722])\n"
        "back = Counter(map(tuple, (a[3:h - 3, 4:w - 4] * 255).round().reshape(-1, 3))).most_common(1)[0][0]\n"
        "bl = lum[3:h - 3, 4:w - 4][np.all((a[3:h - 3, 4:w - 4] * 255).round() == back, axis=2)][0]\n"
        "ratio = (np.maximum(lum, bl) + 0.05) / (np.minimum(lum, bl) + 0.05)\n"
        "def judge(part):\n"
        "    return '%d %.1f' % ((part >= 3).sum(), part.max())\n"
        "print(judge(ratio[3:h - 3, 4:w - 4]))\n"
        // Rows clear of the rounded corners, columns inside the border left of the text.
        "print(judge(ratio[8:h - 8, 1:3]))\n",
        {capture});
    ASSERT_EQ(judged.size(), 2u);
    int ink = 0, margin_ink = 0;
    double best = 0, margin_best = 0;
    ASSERT_EQ(sscanf(judged[0].c_str(), "%d %lf", &ink, &best), 2) << judged[0];
    ASSERT_EQ(sscanf(judged[1].c_str(), "%d %lf", &margin_ink, &margin_best), 2) << judged[1];
    // Two lines of text make well over a hundred pixels of ink.
    EXPECT_GE(ink, 100) << judged[0];
    EXPECT_GE(best, 4.5) << judged[0];
    EXPECT_EQ(margin_ink, 0) << judged[1];
}

// The tip's window takes the outline of the theme's tooltip: at its corners the card beneath
// shows (blue; the button ends above the tip), along the middle of its edges the tip's own
// frame and background do. A corner
// judged like an edge is the negative control: the judge must tell them apart.
TEST_F(TooltipWindowTest, TheTipsWindowHasTheThemesRoundedOutline)
{
    std::string tip = ShowTip();
    ASSERT_FALSE(tip.empty()) << xvfb::Tool("xwininfo -root -tree");
    usleep(300000);
    std::string info = xvfb::Tool("xwininfo -id " + tip);
    long width = xvfb::NumberAfter(info, "Width:"), height = xvfb::NumberAfter(info, "Height:");
    ASSERT_GT(width, 20);
    ASSERT_GT(height, 10);
    std::string capture = folder_ + "/screen.png";
    xvfb::Tool("import -window root -crop " + std::to_string(width) + "x" + std::to_string(height) + "+160+156 png:" +
               capture);
    std::vector<std::string> judged = RunPython(
        "import sys\nfrom PIL import Image\n"
        "im = Image.open(sys.argv[1]).convert('RGB')\nw, h = im.size\n"
        "blue = lambda c: c[2] > 150 and c[0] < 60 and c[1] < 60\n"
        "corners = [im.getpixel(p) for p in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1))]\n"
        "edges = [im.getpixel(p) for p in ((0, h // 2), (w - 1, h // 2), (w // 2, 0), (w // 2, h - 1))]\n"
        "print(sum(map(blue, corners)), sum(map(blue, edges)))\n",
        {capture});
    ASSERT_EQ(judged.size(), 1u);
    EXPECT_EQ(judged[0], "4 0");
}

} // namespace

