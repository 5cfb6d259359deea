// The backdrop of the built engine under a virtual X server as the application loses and takes
// back the focus and as the screen changes size: with "hideBackdrop" it shows only while one of
// the engine's windows has the focus (without it, it stays), and when the screen's size changes
// the card gets "desktopChanged" and the backdrop covers the new screen. Captures of the whole
// screen are judged by PIL from the window's rectangle, each judge shown the fault painted in.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "support/picture_judge.h"

namespace
{
const char kScript[] =
    "on preOpenStack\n"
    "  set the rect of this stack to 100,100,420,300\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  log \"ready\"\n"
    "end openStack\n"
    "on keyDown k\n"
    "  if k is \"b\" then set the backdrop to \"0,128,0\"\n"
    "  if k is \"h\" then set the hideBackdrop to true\n"
    "  if k is \"q\" then quit 0\n"
    "  log k\n"
    "end keyDown\n"
    "on suspend\n  log \"suspend\"\nend suspend\n"
    "on resume\n  log \"resume\"\nend resume\n"
    "on desktopChanged\n  log \"desktopChanged\" && the screenRect\nend desktopChanged\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

// The window is 320 x 200 at 100,100; the judges look at the screen round it and over it.
const char kShown[] = R"PY(
green = (0, 128, 0)
w, h = a.shape[1], a.shape[0]
want(all(like(a, box, green, 8) == 1.0 for box in ((0, 0, w, 100), (0, 300, w, h - 300), (0, 0, 100, h), (420, 0, w - 420, h))),
     'the backdrop green all round the window')
want(like(a, (100, 100, 320, 200), green, 8) < 0.5, 'the window over the backdrop')
)PY";
const char kHidden[] = R"PY(
green = (0, 128, 0)
w, h = a.shape[1], a.shape[0]
want(all(like(a, box, green, 8) == 0.0 for box in ((0, 0, w, 100), (0, 300, w, h - 300), (0, 0, 100, h), (420, 0, w - 420, h))),
     'no backdrop round the window')
)PY";

class BackdropWindowTest : public EngineWindowTest
{
protected:
    void Start()
    {
        MakeFolder("zv-backdrop");
        Launch(kScript);
    }
    // The backdrop is set once the engine runs: it is a window of the engine's class that would
    // be taken for the stack's had it been there first.
    void SetBackdrop()
    {
        size_t start = Log().size();
        xvfb::Tool("xdotool key b");
        ASSERT_TRUE(WaitForLogFrom(start, "b\n")) << Log();
    }

    // The screen into a file, captured again (a hundred times at most, for a loaded machine)
    // until the judge passes, since the server may not have shown the change yet; answers the file.
    std::string Settled(const char *judge)
    {
        std::string path = folder_ + "/screen.png";
        for (int pass = 0; pass < 100; pass++)
        {
            xvfb::Tool("import -window root png:" + path);
            PictureVerdict verdict = JudgePictureFile(path, judge, {});
            if (verdict.ran && verdict.picture.empty())
                break;
            usleep(200000);
        }
        return path;
    }

    // With the focus on the root the keys go to the window under the pointer, which then counts
    // as focused: the pointer goes beside the stack window first, wherever it was left.
    void FocusRoot()
    {
        long root = xvfb::NumberAfter(xvfb::Tool("xwininfo -root"), "Window id: ");
        ASSERT_GT(root, 0);
        xvfb::Tool("xdotool mousemove 900 800");
        xvfb::Tool("xdotool windowfocus " + std::to_string(root));
    }
    void FocusWindow() { xvfb::Tool("xdotool windowfocus --sync " + id_); }

    // The log from the given length on (empty while the script rewrites it).
    std::string LogFrom(size_t start)
    {
        std::string log = Log();
        return start < log.size() ? log.substr(start) : "";
    }
    // Thirty seconds at most: a loaded machine's sanitizer build may take long over the focus.
    bool WaitForLogFrom(size_t start, const std::string &text)
    {
        for (int pass = 0; pass < 1500; pass++)
        {
            if (LogFrom(start).find(text) != std::string::npos)
                return true;
            usleep(20000);
        }
        return false;
    }
};

TEST_F(BackdropWindowTest, HideBackdropHidesItWhileTheApplicationIsInactive)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    SetBackdrop();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> shown_faults = {"fill((600, 600, 40, 40), 'black')",
                                                   "fill((100, 100, 320, 200), (0, 128, 0))"};
    const std::vector<std::string> hidden_faults = {"fill((600, 600, 40, 40), (0, 128, 0))"};
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(Settled(kShown), kShown, shown_faults),
                                             shown_faults.size());

    // Without hideBackdrop the backdrop stays while the application is inactive.
    size_t start = Log().size();
    FocusRoot();
    ASSERT_TRUE(WaitForLogFrom(start, "suspend\n")) << Log();
    usleep(300000);
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(Settled(kShown), kShown, shown_faults),
                                             shown_faults.size());
    start = Log().size();
    FocusWindow();
    ASSERT_TRUE(WaitForLogFrom(start, "resume\n")) << Log();

    // With it the backdrop goes with the focus and comes back with it.
    xvfb::Tool("xdotool key h");
    ASSERT_TRUE(WaitForLogFrom(start, "h\n")) << Log();
    start = Log().size();
    FocusRoot();
    ASSERT_TRUE(WaitForLogFrom(start, "suspend\n")) << Log();
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(Settled(kHidden), kHidden, hidden_faults),
                                             hidden_faults.size());
    start = Log().size();
    FocusWindow();
    ASSERT_TRUE(WaitForLogFrom(start, "resume\n")) << Log();
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(Settled(kShown), kShown, shown_faults),
                                             shown_faults.size());
}

TEST_F(BackdropWindowTest, AChangedScreenSendsDesktopChangedAndTheBackdropFollows)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> faults = {"fill((1100, 900, 40, 40), 'black')"};
    // The backdrop made on a smaller screen must cover what the screen then grows by.
    size_t start = Log().size();
    xvfb::Tool("xrandr --fb 1000x800");
    EXPECT_TRUE(WaitForLogFrom(start, "desktopChanged 0,0,1000,800\n")) << Log();
    SetBackdrop();
    ASSERT_FALSE(HasFatalFailure());
    start = Log().size();
    xvfb::Tool("xrandr --fb " + std::to_string(xvfb::kWidth) + "x" + std::to_string(xvfb::kHeight));
    EXPECT_TRUE(WaitForLogFrom(start, "desktopChanged 0,0,1280,1024\n")) << Log();
    EXPECT_PICTURE_SHOWS_AND_FAULTS_REJECTED(JudgePictureFile(Settled(kShown), kShown, faults), faults.size());
}

} // namespace
