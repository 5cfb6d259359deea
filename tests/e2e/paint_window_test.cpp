// Painting out of the box in the built engine under a virtual X server: a fresh image on a
// light blue card is stroked by the real pointer with the brush, eraser, spray and bucket at
// their default shapes, with and without a built-in brush pattern, and the window is captured.
// Each capture is judged from the geometry of the stroke (the pixels a 9-pixel round brush or a
// 15-pixel square eraser sweeps, the cells of a pattern counted from the image's corner), and
// shown the fault painted in. A drag with the select tool makes that image the selectedImage.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "support/picture_judge.h"

namespace
{
// The image spans 20,20 to 220,140 of the card (and of the window, which has no menu bar).
const char kPrelude[] = R"PY(
bg, red = (200, 220, 255), (255, 0, 0)
left, top, right, bottom = 20, 20, 220, 140
ys, xs = np.mgrid[0:a.shape[0], 0:a.shape[1]]
inside = (xs >= left) & (xs < right) & (ys >= top) & (ys < bottom)
u, v = xs - left, ys - top
def is_colour(c):
    return np.abs(a - np.array(c)).max(axis=2) <= 40
black, white, blue, reds = is_colour((0, 0, 0)), is_colour((255, 255, 255)), is_colour(bg), is_colour(red)
def capsule(x0, x1, y, radius):
    # Within the radius of the horizontal segment: the path of a round brush.
    dx = np.maximum(np.maximum(x0 - xs, xs - x1), 0)
    return dx * dx + (ys - y) ** 2 <= radius * radius
def expect(mask, truth, what):
    want((mask == truth).all(), '%s (%d pixels differ)' % (what, int((mask != truth).sum())))
)PY";

struct Stroke
{
    int x0, y0, x1, y1; // a press at the first point, a release at the second
};
struct Case
{
    const char *name, *setup;
    Stroke stroke;
    const char *check;
    std::vector<std::string> faults;
};
const Case kCases[] = {
    {"brush", "choose brush tool", {40, 80, 180, 80},
     "expect(black, capsule(40, 180, 80, 4.5), 'black exactly 4.5 pixels round the path')\n"
     "expect(blue, ~capsule(40, 180, 80, 4.5), 'the card elsewhere')",
     {"fill((100, 78, 3, 3), (200, 220, 255))", "fill((150, 120, 2, 2), 'black')"}},
    {"eraser",
     "set the brushColor to \"255,0,0\"\nchoose bucket tool\nclick at 120,60\nchoose eraser tool",
     {60, 40, 60, 110},
     "swept = (abs(xs - 60) <= 7) & (ys >= 40 - 7) & (ys <= 110 + 7)\n"
     "expect(reds, inside & ~swept, 'red but for the 15-pixel square swept along the path')\n"
     "expect(blue, ~inside | swept, 'the card through the erased band')",
     {"fill((58, 70, 4, 4), (255, 0, 0))", "fill((120, 50, 3, 3), (200, 220, 255))"}},
    {"spray", "choose spray tool", {150, 80, 150, 80},
     "d2 = (xs - 150) ** 2 + (ys - 80) ** 2\n"
     "want(black.sum() >= 20, 'a spray of dots: %d black' % black.sum())\n"
     "want(not (black & (d2 > 49)).any(), 'every dot within 7 pixels of the pointer')\n"
     "pairs = (black[1:, :] & black[:-1, :], black[:, 1:] & black[:, :-1], black[1:, 1:] & black[:-1, :-1],\n"
     "         black[1:, :-1] & black[:-1, 1:])\n"
     "want(not any(p.any() for p in pairs), 'dots apart, not a blot')\n"
     "expect(blue, ~black, 'the card between the dots')",
     {"fill((148, 78, 3, 3), 'black')", "fill((170, 80, 1, 1), 'black')"}},
    // Pattern 12: one row in sixteen; pattern 86: 2-pixel squares every 8 pixels.
    {"pattern 12", "set the brushPattern to 12\nchoose bucket tool", {120, 80, 120, 80},
     "expect(black, inside & (v % 16 == 0), 'black on every sixteenth row of the image')\n"
     "expect(white, inside & (v % 16 != 0), 'white between')\n"
     "expect(blue, ~inside, 'the card round the image')",
     {"fill((40, 52, 30, 1), 'white')", "fill((40, 60, 30, 1), 'black')"}},
    {"pattern 86", "set the brushPattern to 86\nchoose brush tool", {40, 80, 180, 80},
     "path = capsule(40, 180, 80, 4.5)\n"
     "dots = (u % 8 < 2) & (v % 8 < 2)\n"
     "expect(black, path & dots, 'the brush path black at the pattern\\'s dots')\n"
     "expect(white, path & ~dots, 'white between them')\n"
     "expect(blue, ~path, 'the card off the path')",
     {"fill((45, 76, 1, 1), 'white')", "fill((46, 78, 1, 1), 'black')"}},
};

// Each key 0 to 9 gives the image back fresh and runs that case's setup.
std::string Script()
{
    std::string cases;
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; i++)
        cases += "  if n is " + std::to_string(i) + " then\n" + kCases[i].setup + "\n  end if\n";
    return "on preOpenStack\n"
           "  set the rect of this stack to 100,100,340,260\n"
           "  set the backgroundColor of this card to \"200,220,255\"\n"
           "  set the visible of this stack to true\n"
           "end preOpenStack\n"
           "on openStack\n  fresh\n  log \"ready\"\nend openStack\n"
           "command fresh\n"
           "  choose browse tool\n"
           "  set the brushColor to \"0,0,0\"\n  set the brushPattern to 0\n"
           "  if there is an image 1 then delete image 1\n"
           "  create image\n  set the rect of image 1 to 20,20,220,140\n"
           "end fresh\n"
           "on keyDown k\n"
           "  if k is \"q\" then quit 0\n"
           "  if k is a number then\n    fresh\n    setUp k\n    log \"set\" && k\n  end if\n"
           "  if k is \"s\" then\n    fresh\n    choose select tool\n    log \"select\" && the selectedImage\n  end if\n"
           "  if k is \"l\" then\n    put the selectedImage into t\n"
           "    if t is not empty then put \"/\" & the number of the selectedImage after t\n"
           "    log \"selected\" && t\n  end if\n"
           "end keyDown\n"
           "command setUp n\n" + cases + "end setUp\n"
           "command log pText\n"
           "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
           "end log\n";
}

class PaintWindowTest : public EngineWindowTest
{
protected:
    void Start()
    {
        MakeFolder("zv-paint");
        // Long enough for every case to wait out its capture on an engine that paints wrong.
        Launch(Script(), 180);
    }
    // Presses the key and waits for the line it logs.
    void Key(const std::string &key, const std::string &logged)
    {
        size_t start = Log().size();
        xvfb::Tool("xdotool windowfocus --sync " + id_ + " key " + key);
        bool seen = false;
        for (int pass = 0; pass < 1500 && !seen; pass++)
        {
            std::string log = Log();
            seen = start < log.size() && log.find(logged, start) != std::string::npos;
            if (!seen)
                usleep(20000);
        }
        ASSERT_TRUE(seen) << Log();
    }
    // The real pointer pressed at the first point, moved to the second and let go there.
    void Drag(const Stroke &s)
    {
        xvfb::Tool("xdotool mousemove --window " + id_ + " " + std::to_string(s.x0) + " " + std::to_string(s.y0) +
                   " mousedown 1");
        if (s.x1 != s.x0 || s.y1 != s.y0)
            xvfb::Tool("xdotool mousemove --window " + id_ + " " + std::to_string(s.x1) + " " + std::to_string(s.y1));
        xvfb::Tool("xdotool mouseup 1");
    }
    // The window into a file, captured again (for twenty seconds at most, for a loaded machine)
    // until the check passes, since the server may not have shown the change yet.
    std::string Settled(const std::string &name, const std::string &check)
    {
        std::string path = folder_ + "/" + name + ".png";
        for (time_t end = time(nullptr) + 20; time(nullptr) < end;)
        {
            // A window that went away would keep the capture waiting.
            xvfb::Tool("timeout 10 import -window " + id_ + " png:" + path);
            PictureVerdict verdict = JudgePictureFile(path, check, {});
            if (verdict.ran && verdict.picture.empty())
                break;
            usleep(200000);
        }
        return path;
    }
};

TEST_F(PaintWindowTest, TheDefaultShapesAndPatternsPaint)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; i++)
    {
        const Case &c = kCases[i];
        SCOPED_TRACE(c.name);
        Key(std::to_string(i), "set " + std::to_string(i) + "\n");
        ASSERT_FALSE(HasFatalFailure());
        Drag(c.stroke);
        std::string check = std::string(kPrelude) + c.check;
        std::string name = c.name;
        for (char &ch : name)
            ch = ch == ' ' ? '-' : ch;
        EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(Settled(name, check), check, c.faults),
                                                 c.faults.size());
    }
}

// A selection narrower than 3 pixels goes when the drag ends, and with it the selected image.
TEST_F(PaintWindowTest, ADragWithTheSelectToolSelectsTheImage)
{
    struct Select
    {
        Stroke stroke;
        const char *logged;
    };
    const Select selects[] = {{{40, 40, 120, 100}, "selected image 1/1\n"}, {{40, 40, 41, 41}, "selected \n"}};
    Start();
    ASSERT_FALSE(HasFatalFailure());
    for (const Select &select : selects)
    {
        Key("s", "select \n");
        ASSERT_FALSE(HasFatalFailure());
        Drag(select.stroke);
        Key("l", select.logged);
    }
}
} // namespace
