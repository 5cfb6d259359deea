// Quitting with stack windows open, in the built engine under a virtual X server: every stack
// still open at quit is destroyed with its window, so the engine ends cleanly with nothing on
// its error stream. Under the sanitize build the leak check at exit judges that no window record
// is left behind (it reports each one and fails the exit status).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unistd.h>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "e2e/process.h"

namespace
{
const char kScript[] = "on preOpenStack\n"
                       "  set the rect of this stack to 100,100,400,300\n"
                       "  set the visible of this stack to true\n"
                       "end preOpenStack\n"
                       "on openStack\n"
                       "  log \"ready\"\n"
                       "end openStack\n"
                       "command makeStack pName, pLeft\n"
                       "  create stack pName\n"
                       "  set the rect of stack pName to pLeft,400,pLeft + 200,500\n"
                       "end makeStack\n"
                       "on keyDown k\n"
                       "  switch k\n"
                       "  case \"o\"\n    makeStack \"Other\", 500\n    go stack \"Other\"\n    break\n"
                       "  case \"p\"\n    makeStack \"Pal\", 800\n    palette \"Pal\"\n    break\n"
                       "  case \"c\"\n    makeStack \"Gone\", 100\n    go stack \"Gone\"\n"
                       "    close stack \"Gone\"\n    break\n"
                       "  case \"q\"\n    quit 0\n"
                       "  end switch\n"
                       "  log k\n"
                       "end keyDown\n"
                       "command log pText\n"
                       "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
                       "end log\n";

class QuitWindowTest : public EngineWindowTest
{
protected:
    void SetUp() override { MakeFolder("zv-quitwin"); }

    // The number of the engine's visible windows once it is the expected one, or after four
    // seconds as it is then.
    static int VisibleWindowsBecome(int expected)
    {
        int count = -1;
        for (int pass = 0; pass < 200 && count != expected; pass++)
        {
            if (pass > 0)
                usleep(20000);
            count = 0;
            std::istringstream ids(xvfb::Tool("xdotool search --onlyvisible --classname road"));
            std::string id;
            while (std::getline(ids, id))
                if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos)
                    count++;
        }
        return count;
    }
};

struct QuitCase
{
    const char *what;
    const char *keys; // typed into the main window before the quit, each waited for
    int windows;      // the visible windows at the quit
};

const QuitCase kQuitCases[] = {
    {"the main stack alone", "", 1},
    {"a second toplevel stack and a palette", "op", 3},
    // A stack closed before the quit has given its window back on the way; the others have not.
    {"one stack closed first", "cp", 2},
};

TEST_F(QuitWindowTest, StacksOpenAtTheQuitGoWithTheirWindows)
{
    for (const QuitCase &c : kQuitCases)
    {
        SCOPED_TRACE(c.what);
        unlink((folder_ + "/log.txt").c_str());
        Launch(kScript);
        if (HasFatalFailure())
            return;
        for (const char *key = c.keys; *key != '\0'; key++)
        {
            std::string name(1, *key);
            xvfb::Tool("xdotool windowfocus --sync " + id_ + " key " + name);
            EXPECT_TRUE(WaitForLog(name + "\n")) << Log();
        }
        EXPECT_EQ(VisibleWindowsBecome(c.windows), c.windows);
        xvfb::Tool("xdotool windowfocus --sync " + id_ + " key q");
        Outcome outcome = FinishProgram(pid_, folder_);
        pid_ = 0;
        EXPECT_EQ(outcome.status, 0);
        // The leak check lists the suppressions it used even when it finds nothing.
        std::string rule(53, '-');
        EXPECT_EQ(outcome.err.substr(0, outcome.err.find(rule + "\nSuppressions used:")), "");
    }
}

} // namespace
