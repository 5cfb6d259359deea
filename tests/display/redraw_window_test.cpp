// What the built engine paints on its window under a virtual X server, as the server itself
// reports it through the damage extension: a progress bar stepped in a loop that waits with
// messages reaches the screen at every step the frame rate allows, also when the loop starts in
// openStack before the window was ever drawn; an idle window uses no processor time; and an area
// the server exposes again is painted again, and nothing else.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "e2e/process.h"
#include "support/python_judge.h"

namespace
{
// The stack's window is 400 x 300 at 100,100; its progress bar lies at 20,20 to 380,40 of it.
constexpr int kLeft = 100, kTop = 100, kWidth = 400, kHeight = 300;

// Paints of one window as the server sees them: each report is drawing that reached the
// window since the previous one was taken (so frames drawn between two looks count once).
class WindowDamage
{
public:
    ~WindowDamage()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }

    // Raw: every drawn rectangle is reported; otherwise one report per paint.
    bool Watch(const std::string &id, bool raw)
    {
        display_ = XOpenDisplay(nullptr);
        int error_base;
        if (display_ == nullptr || !XDamageQueryExtension(display_, &event_base_, &error_base))
            return false;
        raw_ = raw;
        damage_ = XDamageCreate(display_, Window(std::stoul(id)), raw ? XDamageReportRawRectangles : XDamageReportNonEmpty);
        XSync(display_, False);
        return true;
    }

    // Takes reports for at most the passes of about 20 ms each, or until `done` answers true.
    void Collect(int passes, const std::function<bool()> &done = nullptr)
    {
        for (int pass = 0; pass < passes; pass++)
        {
            while (XPending(display_) > 0)
            {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != event_base_ + XDamageNotify)
                    continue;
                const XDamageNotifyEvent &notify = reinterpret_cast<const XDamageNotifyEvent &>(event);
                paints++;
                areas.push_back(notify.area);
                // The server stamps each report: the rectangles of one paint come within a few
                // milliseconds, and paints a frame (16 ms) or more apart, however late this
                // process reads them.
                if (frames == 0 || notify.timestamp - last_stamp_ > 4)
                {
                    if (frames > 0)
                        longest_gap = std::max(longest_gap, long(notify.timestamp - last_stamp_));
                    frames++;
                }
                last_stamp_ = notify.timestamp;
                if (!raw_)
                    XDamageSubtract(display_, damage_, None, None);
            }
            if (done && done())
                return;
            pollfd watched = {ConnectionNumber(display_), POLLIN, 0};
            poll(&watched, 1, 20);
        }
    }

    void Reset()
    {
        paints = 0;
        frames = 0;
        longest_gap = 0;
        areas.clear();
    }

    Display *display() { return display_; }

    int paints = 0;
    // In raw mode: the paints told apart by the server's time stamps, and the longest time
    // between two of them (milliseconds).
    int frames = 0;
    long longest_gap = 0;
    std::vector<XRectangle> areas;

private:
    Display *display_ = nullptr;
    Damage damage_ = 0;
    int event_base_ = 0;
    bool raw_ = false;
    Time last_stamp_ = 0;
};

const char kShow[] = "on preOpenStack\n"
                     "  set the rect of this stack to 100,100,500,400\n"
                     "  set the visible of this stack to true\n"
                     "end preOpenStack\n";
const char kBar[] = "  set the backgroundColor of this card to \"200,230,120\"\n"
                    "  create scrollbar \"Progress\"\n"
                    "  set the style of it to \"progress\"\n"
                    "  set the rect of it to 20,20,380,40\n";
const char kLog[] = "command log pText\n"
                    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
                    "end log\n";

// Colours of a capture of the screen round the window: "inside" counts the card's colour in the
// window away from the bar, "outside" in a 20-pixel ring round the window.
const char kJudgeCard[] = R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
left, top, width, height = (int(v) for v in sys.argv[2:6])
card = (200, 230, 120)
inside = area = outside = 0
for y in range(top - 20, top + height + 20):
    for x in range(left - 20, left + width + 20):
        c = im.getpixel((x, y))
        if left <= x < left + width and top <= y < top + height:
            if 16 <= x - left < 384 and 16 <= y - top < 44:
                continue
            area += 1
            inside += c == card
        else:
            outside += c == card
print(inside, area, outside)
)PY";

// Whether two captures show the same pixels.
const char kJudgeSame[] = R"PY(
import sys
from PIL import Image, ImageChops
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
print("same" if ImageChops.difference(a, b).getbbox() is None else "different")
)PY";

class RedrawWindowTest : public EngineWindowTest
{
protected:
    void SetUp() override { MakeFolder("zv-redraw"); }

    // The screen round the window into the file.
    std::string Capture(const char *name)
    {
        std::string path = folder_ + "/" + name;
        xvfb::Tool("import -window root -crop " + std::to_string(kWidth + 80) + "x" + std::to_string(kHeight + 80) +
                   "+" + std::to_string(kLeft - 40) + "+" + std::to_string(kTop - 40) + " png:" + path);
        return path;
    }

};

// A key starts the loop; it logs how many steps it made and how many milliseconds they took.
struct LoopCase
{
    const char *wait;
    int steps;
};
const LoopCase kLoops[] = {
    {"0 milliseconds", 1000},
    {"0", 1000},
    {"1 millisecond", 300},
    {"50 milliseconds", 20},
};

TEST_F(RedrawWindowTest, AProgressBarSteppedInALoopReachesTheScreen)
{
    for (const LoopCase &row : kLoops)
    {
        SCOPED_TRACE(row.wait);
        // Each row has an engine of its own.
        if (pid_ > 0)
        {
            TearDown();
            pid_ = 0;
            folder_.clear();
            MakeFolder("zv-redraw");
        }
        std::string script = std::string(kShow) + "on openStack\n" + kBar + "  set the endValue of scrollbar 1 to " +
                             std::to_string(row.steps) + "\n  log \"ready\"\nend openStack\n" +
                             "on keyDown k\n"
                             "  if k is \"q\" then quit 0\n"
                             "  put the milliseconds into tStart\n"
                             "  repeat " + std::to_string(row.steps) + " times\n"
                             "    add 1 to n\n"
                             "    set the thumbPosition of scrollbar 1 to n\n"
                             "    wait " + row.wait + " with messages\n"
                             "  end repeat\n"
                             "  log \"done\" && n && the milliseconds - tStart\n"
                             "end keyDown\n" +
                             kLog;
        Launch(script);
        ASSERT_FALSE(HasFatalFailure());
        // Raw reports, told apart by their time stamps: a report per paint would merge the
        // paints that come while this test is slow to take them.
        WindowDamage damage;
        ASSERT_TRUE(damage.Watch(id_, true));
        damage.Collect(10);
        damage.Reset();
        xvfb::Tool("xdotool key r");
        damage.Collect(1500, [&] { return Log().find("done") != std::string::npos; });
        std::string log = Log();
        size_t done = log.find("done");
        ASSERT_NE(done, std::string::npos) << log;
        int steps = 0, milliseconds = 0;
        ASSERT_EQ(sscanf(log.c_str() + done, "done %d %d", &steps, &milliseconds), 2) << log;
        EXPECT_EQ(steps, row.steps);
        // The bar is seen moving all through the loop: paints come without a pause longer than
        // an eighth of the loop (a quarter of a second at least), and at least one for each
        // 50 ms of it (up to twenty; the frames come every 16 ms), or for each step while the
        // steps are fewer. Measured against the loop's own time, so that a loaded machine, which
        // makes the loop and its paints slower together, asks for no more than an idle one; a
        // loop that paints only at its end fails both.
        int expected = std::max(2, std::min({steps, 20, milliseconds / 50}));
        EXPECT_GE(damage.frames, expected) << steps << " steps in " << milliseconds << " ms";
        EXPECT_LE(damage.longest_gap, std::max(250, milliseconds / 8)) << steps << " steps in " << milliseconds << " ms";
    }
}

// The loop runs in openStack until a key stops it: the window shows the card at its size and
// keeps being painted meanwhile.
TEST_F(RedrawWindowTest, ALoopStartedAtOpenLeavesTheWindowDrawn)
{
    std::string script = std::string(kShow) + "global gStop\n" + "on openStack\n" + kBar +
                         "  set the endValue of scrollbar 1 to 100\n"
                         "  put false into gStop\n"
                         "  log \"ready\"\n"
                         "  repeat until gStop\n"
                         "    add 1 to n\n"
                         "    set the thumbPosition of scrollbar 1 to n mod 100\n"
                         "    wait 0 milliseconds with messages\n"
                         "  end repeat\n"
                         "  quit 0\n"
                         "end openStack\n"
                         "on keyDown k\n  put true into gStop\nend keyDown\n" +
                         kLog;
    Launch(script);
    ASSERT_FALSE(HasFatalFailure());
    WindowDamage damage;
    ASSERT_TRUE(damage.Watch(id_, false));
    damage.Collect(500, [&] { return damage.paints >= 10; });
    EXPECT_GE(damage.paints, 10);
    std::vector<std::string> judged = RunPython(
        kJudgeCard, {Capture("open.png"), "40", "40", std::to_string(kWidth), std::to_string(kHeight)});
    ASSERT_EQ(judged.size(), 1u);
    int inside = 0, area = 0, outside = 0;
    ASSERT_EQ(sscanf(judged[0].c_str(), "%d %d %d", &inside, &area, &outside), 3) << judged[0];
    EXPECT_EQ(inside, area) << judged[0];
    EXPECT_EQ(outside, 0) << judged[0];
}

const char kButtons[] = "on openStack\n"
                        "  lock screen\n"
                        "  repeat with i = 0 to 199\n"
                        "    create button (\"B\" & i)\n"
                        "    set the rect of it to (i mod 20) * 20, (i div 20) * 30, (i mod 20) * 20 + 18, "
                        "(i div 20) * 30 + 26\n"
                        "  end repeat\n"
                        "  unlock screen\n"
                        "  log \"ready\"\n"
                        "end openStack\n"
                        "on keyDown k\n  if k is \"q\" then quit 0\nend keyDown\n";

// Measured over two seconds of an engine that has nothing to do: below 1% of a processor.
TEST_F(RedrawWindowTest, AnIdleWindowWithManyControlsSleeps)
{
    Launch(std::string(kShow) + kButtons + kLog);
    ASSERT_FALSE(HasFatalFailure());
    usleep(500000);
    double before = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double after = CpuSeconds();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_GE(before, 0);
    EXPECT_LT((after - before) / wall, 0.01) << after - before << " s of a processor in " << wall << " s";
}

// A window of the test's own covers part of the stack's and goes away: the server exposes that
// part, which is painted as it was before, and no drawing reaches the window outside it.
TEST_F(RedrawWindowTest, AnExposedAreaIsPaintedAgainAndNothingElse)
{
    Launch(std::string(kShow) + kButtons + kLog);
    ASSERT_FALSE(HasFatalFailure());
    std::string before = Capture("before.png");
    WindowDamage damage;
    ASSERT_TRUE(damage.Watch(id_, true));
    Display *x = damage.display();
    const XRectangle cover = {50, 60, 120, 80};
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xFF0000;
    Window red = XCreateWindow(x, DefaultRootWindow(x), kLeft + cover.x, kTop + cover.y, cover.width, cover.height,
                               0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                               &attributes);
    XMapRaised(x, red);
    XSync(x, False);
    damage.Collect(25);
    std::string covered = Capture("covered.png");
    damage.Reset();
    XDestroyWindow(x, red);
    XSync(x, False);
    damage.Collect(50);
    std::string after = Capture("after.png");

    // The cover showed (the negative control), and once gone the window is as before.
    std::vector<std::string> judged = RunPython(kJudgeSame, {before, covered});
    ASSERT_EQ(judged.size(), 1u);
    EXPECT_EQ(judged[0], "different");
    judged = RunPython(kJudgeSame, {before, after});
    ASSERT_EQ(judged.size(), 1u);
    EXPECT_EQ(judged[0], "same");
    EXPECT_GT(damage.paints, 0);
    int outside = 0;
    std::string first;
    for (const XRectangle &area : damage.areas)
        if (area.x < cover.x || area.y < cover.y || area.x + area.width > cover.x + cover.width ||
            area.y + area.height > cover.y + cover.height)
        {
            if (outside++ == 0)
                first = std::to_string(area.x) + "," + std::to_string(area.y) + " " + std::to_string(area.width) +
                        "x" + std::to_string(area.height);
        }
    EXPECT_EQ(outside, 0) << "of " << damage.paints << " drawn areas, the first outside: " << first;
}
} // namespace
