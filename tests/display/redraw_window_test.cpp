// What the built engine paints on its window under a virtual X server, as the server itself
// reports it through the damage extension: an idle window uses no processor time, and an area
// the server exposes again is painted again, and nothing else.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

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
// The stack's window is 400 x 300 at 100,100.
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
        areas.clear();
    }

    Display *display() { return display_; }

    int paints = 0;
    std::vector<XRectangle> areas;

private:
    Display *display_ = nullptr;
    Damage damage_ = 0;
    int event_base_ = 0;
    bool raw_ = false;
};

const char kShow[] = "on preOpenStack\n"
                     "  set the rect of this stack to 100,100,500,400\n"
                     "  set the visible of this stack to true\n"
                     "end preOpenStack\n";
const char kLog[] = "command log pText\n"
                    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
                    "end log\n";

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

    double CpuSeconds()
    {
        std::string stat;
        if (!ReadFile("/proc/" + std::to_string(pid_) + "/stat", stat))
            return -1;
        // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
        size_t at = stat.rfind(')');
        unsigned long user = 0, system = 0;
        if (at == std::string::npos ||
            sscanf(stat.c_str() + at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
            return -1;
        return double(user + system) / double(sysconf(_SC_CLK_TCK));
    }
};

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
