// The titles of stack windows in the built engine under a virtual X server, read back from the
// window system: a toplevel stack without a label shows its name with " *" (and its card number
// once it has more than one card), a label replaces it; labels set while the stack opens
// (preOpenStack) and while it is open reach the window, for toplevel, palette and modeless
// stacks alike; a stack that cannot be modified shows no star. A key typed into the main
// window runs each step.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

#include "display/engine_window.h"
#include "display/xvfb.h"
#include "e2e/process.h"

namespace
{
const char kScript[] =
    "on preOpenStack\n"
    "  set the rect of this stack to 100,100,400,300\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  log \"ready\"\n"
    "end openStack\n"
    // A stack that labels itself as it opens.
    "command makeStack pName, pLabel\n"
    "  create stack pName\n"
    "  set the rect of stack pName to 500,100,700,200\n"
    "  set the script of stack pName to \"on preOpenStack\" & return & \"set the label of me to \" & quote & "
    "pLabel & quote & return & \"end preOpenStack\"\n"
    "end makeStack\n"
    "on keyDown k\n"
    "  switch k\n"
    "  case \"l\"\n    set the label of stack \"Road\" to \"Hello\"\n    break\n"
    // Native 220 is U with diaeresis.
    "  case \"t\"\n    set the title of stack \"Road\" to numToChar(220) & \"ber\"\n    break\n"
    "  case \"e\"\n    set the label of stack \"Road\" to empty\n    break\n"
    "  case \"c\"\n    create card\n    go card 2 of stack \"Road\"\n    break\n"
    "  case \"p\"\n    makeStack \"Pal\", \"Tools\"\n    palette \"Pal\"\n    break\n"
    "  case \"r\"\n    set the label of stack \"Pal\" to \"Brushes\"\n    break\n"
    "  case \"m\"\n    makeStack \"Mod\", \"Find\"\n    modeless \"Mod\"\n    break\n"
    "  case \"n\"\n    set the label of stack \"Mod\" to empty\n    break\n"
    "  case \"k\"\n    set the cantmodify of stack \"Road\" to true\n    break\n"
    "  case \"q\"\n    quit 0\n"
    "  end switch\n"
    "  log k\n"
    "end keyDown\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

class StackWindowTitleTest : public EngineWindowTest
{
protected:
    void SetUp() override
    {
        MakeFolder("zv-wintitle");
        if (!HasFatalFailure())
            Launch(kScript);
    }

    // Types the key into the main window and waits for the script to have run its step.
    void Step(const char *key)
    {
        xvfb::Tool("xdotool windowfocus --sync " + id_ + " key " + key);
        EXPECT_TRUE(WaitForLog(std::string(key) + "\n")) << Log();
    }

    // The titles of the engine's visible windows, as the window system has them.
    static std::multiset<std::string> Titles()
    {
        std::multiset<std::string> titles;
        std::istringstream ids(xvfb::Tool("xdotool search --onlyvisible --classname road"));
        std::string id;
        while (std::getline(ids, id))
        {
            if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::string name = xvfb::Tool("xdotool getwindowname " + id);
            if (!name.empty() && name.back() == '\n')
                name.pop_back();
            titles.insert(name);
        }
        return titles;
    }

    // The titles once they are the expected ones, or after four seconds as they are then.
    static std::multiset<std::string> TitlesBecome(const std::multiset<std::string> &expected)
    {
        std::multiset<std::string> titles = Titles();
        for (int pass = 0; pass < 200 && titles != expected; pass++)
        {
            usleep(20000);
            titles = Titles();
        }
        return titles;
    }
};

std::string Show(const std::multiset<std::string> &titles)
{
    std::string text;
    for (const std::string &title : titles)
        text += "[" + title + "]";
    return text;
}

// Each step and the titles of the visible windows after it.
struct TitleCase
{
    const char *key;
    std::multiset<std::string> titles;
};

TEST_F(StackWindowTitleTest, TitlesFollowTheNameLabelAndCardNumber)
{
    const TitleCase kCases[] = {
        {nullptr, {"Road *"}},
        {"l", {"Hello"}},
        {"t", {"Über"}},
        {"e", {"Road *"}},
        {"c", {"Road (2) *"}},
        // A palette and a modeless stack labelled in their preOpenStack, then labelled anew.
        {"p", {"Road (2) *", "Tools"}},
        {"r", {"Road (2) *", "Brushes"}},
        {"m", {"Road (2) *", "Brushes", "Find"}},
        // Without a label a stack that is not toplevel shows its plain name.
        {"n", {"Road (2) *", "Brushes", "Mod"}},
        // A toplevel stack that cannot be modified loses the star.
        {"k", {"Road (2)", "Brushes", "Mod"}},
    };
    for (const TitleCase &c : kCases)
    {
        if (c.key != nullptr)
            Step(c.key);
        EXPECT_EQ(Show(TitlesBecome(c.titles)), Show(c.titles)) << "after " << (c.key != nullptr ? c.key : "open");
    }
}

} // namespace
