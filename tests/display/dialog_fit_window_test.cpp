// The system's dialogs on a screen smaller than they would make themselves, in the built engine
// under a virtual X server of its own (1280 x 800, no window manager, so the work area is the
// screen): the file chooser (open and save) and the colour chooser each lie within the screen,
// and the button at their lower right corner, where they keep the one that accepts, takes a
// click of the pointer there and answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "e2e/process.h"

namespace
{
constexpr int kScreenWidth = 1280, kScreenHeight = 800;

const char kScript[] =
    "on preOpenStack\n"
    "  set the rect of this stack to 100,100,400,300\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  log \"ready\"\n"
    "end openStack\n"
    "on keyDown k\n"
    "  switch k\n"
    "  case \"o\"\n    answer file \"Pick a file\" with FOLDER\n    break\n"
    "  case \"s\"\n    ask file \"Save as\" with (FOLDER & \"/new.txt\")\n    break\n"
    "  case \"c\"\n    answer color with \"10,200,30\"\n    break\n"
    "  case \"q\"\n    quit 0\n"
    "  end switch\n"
    "  log k && it & \";\" & the result\n"
    "end keyDown\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

class DialogFitWindowTest : public EngineWindowTest
{
protected:
    void SetUp() override
    {
        const char *display = getenv("DISPLAY");
        saved_display_ = display != nullptr ? display : "";
        std::string own;
        ASSERT_TRUE(xvfb::StartServer(kScreenWidth, kScreenHeight, server_, own)) << "Xvfb could not be started";
        setenv("DISPLAY", own.c_str(), 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        // The file chooser keeps its settings; here they stay in memory (there is no session bus).
        setenv("GSETTINGS_BACKEND", "memory", 1);
        char pattern[] = "/tmp/zv-dialogfit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        for (const char *name : {"a.txt", "b.txt"})
            std::ofstream(folder_ + "/" + name) << name;
        Launch(kScript);
    }

    void TearDown() override
    {
        EngineWindowTest::TearDown();
        if (server_ > 0)
            xvfb::StopServer(server_);
        if (saved_display_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", saved_display_.c_str(), 1);
    }

    // The dialog's window: the first visible one of that title, empty when none shows within
    // ten seconds.
    static std::string FindDialog(const std::string &title)
    {
        std::string id;
        for (int pass = 0; pass < 500 && id.empty(); pass++)
        {
            id = xvfb::Tool("xdotool search --onlyvisible --name '^" + title + "$'");
            id = id.substr(0, id.find('\n'));
            if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
            {
                id.clear();
                usleep(20000);
            }
        }
        return id;
    }

    pid_t server_ = 0;
    std::string saved_display_;
};

struct DialogCase
{
    const char *key, *title;
    const char *before_click; // xdotool arguments, or none
    const char *answer;       // FOLDER stands for the test's folder
};

TEST_F(DialogFitWindowTest, DialogsFitTheScreenAndTheirButtonsTakeClicks)
{
    const DialogCase kCases[] = {
        {"o", "Pick a file", "key ctrl+l sleep 0.5 type --delay 50 b.txt", "o FOLDER/b.txt;"},
        {"s", "Save as", nullptr, "s FOLDER/new.txt;"},
        {"c", "Color", nullptr, "c 10,200,30;"},
    };
    for (const DialogCase &c : kCases)
    {
        SCOPED_TRACE(c.title);
        unlink((folder_ + "/log.txt").c_str());
        xvfb::Tool("xdotool windowfocus --sync " + id_ + " key " + c.key);
        std::string dialog = FindDialog(c.title);
        ASSERT_FALSE(dialog.empty());
        // Its size settles as it maps.
        usleep(1000000);
        std::string info = xvfb::Tool("xwininfo -id " + dialog);
        long left = xvfb::NumberAfter(info, "Absolute upper-left X:"), top = xvfb::NumberAfter(info, "Absolute upper-left Y:");
        long width = xvfb::NumberAfter(info, "Width:"), height = xvfb::NumberAfter(info, "Height:");
        EXPECT_GE(left, 0) << info;
        EXPECT_GE(top, 0) << info;
        EXPECT_LE(left + width, kScreenWidth) << info;
        EXPECT_LE(top + height, kScreenHeight) << info;

        xvfb::Tool("xdotool windowfocus --sync " + dialog);
        usleep(300000);
        if (c.before_click != nullptr)
        {
            xvfb::Tool(std::string("xdotool ") + c.before_click);
            usleep(500000);
        }
        xvfb::Tool("xdotool mousemove --window " + dialog + " " + std::to_string(width - 50) + " " +
                   std::to_string(height - 25) + " click 1");
        std::string answer = c.answer;
        size_t at = answer.find("FOLDER");
        if (at != std::string::npos)
            answer.replace(at, 6, folder_);
        bool answered = WaitForLog(answer + "\n");
        // A click that missed leaves the dialog open: it is cancelled so that the next case runs.
        for (int pass = 0; pass < 20 && !answered && !FindDialog(c.title).empty(); pass++)
        {
            xvfb::Tool("xdotool search --onlyvisible --name '^" + std::string(c.title) + "$' windowfocus --sync key Escape");
            usleep(300000);
        }
        EXPECT_TRUE(answered) << Log();
    }
}

} // namespace
