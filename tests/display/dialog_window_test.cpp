// answer and ask with a window display under a virtual X server: the system's file chooser
// (open, several files, save, folder) and colour chooser, driven by xdotool while the script
// waits in them, and an "Answer Dialog" stack of the project opened modally, whose button the
// pointer clicks. Each driver gives up with Escape so that a dialog never keeps a test waiting.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "controls/button/button.h"
#include "controls/controls_install.h"
#include "stacks/control_draw.h"
#include "display/display_gtk.h"
#include "stacks/stack_window.h"
#include "display/xvfb.h"
#include "stacks/redraw.h"
#include "engine/engine.h"
#include "system/system.h"
#include "objects/dispatcher.h"
#include "platform/window.h"
#include "stacks/open_stacks.h"
#include "stacks/stack_fixture.h"
#include "stacks/stack_services.h"

namespace
{
using namespace stacktest;

class DialogWindowTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    std::string folder;

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        // The file chooser keeps its settings; here they stay in memory (there is no session bus).
        setenv("GSETTINGS_BACKEND", "memory", 1);
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        InstallScriptServices();
        ZVControlsInitialize();
        UseStackRedraws();
        ASSERT_TRUE(ZVDispatchCreate());
        ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("ZVdialogdata"), ZVdialogdata));
        ZVSystemFileSelector = ZVSystemColorSelector = true;
        stack = MakeStack("Main", 1);
        stack->mode = kZVStackModeToplevel;
        stack->rect = {100, 100, 300, 200};
        stack->flags |= kZVObjectFlagVisible;
        ZVDefaultStack = stack;
        ASSERT_TRUE(ZVStackCreateWindow(stack));
        ZVStackOpenWindow(stack, false);
        ZVPlatformWindowSystemSync();

        folder = ::testing::TempDir() + "zv_dialogs_" + std::to_string(getpid());
        mkdir(folder.c_str(), 0700);
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            std::ofstream(folder + "/" + name) << name;
    }
    void TearDown() override
    {
        for (ZVStack *made_stack : made)
        {
            ZVDispatchRemoveStack(made_stack);
            ZVStackDestroyWindow(made_stack);
        }
        ZVdialogdata = nullptr;
        ZVDispatchDelete();
        ZVDisplayRelease();
        ZVButtonMouseIsDown = false;
        xvfb::Tool("rm -rf '" + folder + "' '" + folder + ".drive.sh'");
        StackFixture::TearDown();
    }

    // Runs the body as handler "test" of the main stack while the driver's xdotool commands run
    // against the window titled so (none: the first window other than the main stack's that
    // shows); answers what the body put into "msg".
    std::string RunDriven(const std::string &body, const std::string &title, const std::string &actions)
    {
        std::string main_id = std::to_string(ZVDisplayCurrent->GetWindowHandle(stack->window));
        std::string find = !title.empty() ? "xdotool search --onlyvisible --name '^" + title + "$'"
                                          : "xdotool search --onlyvisible --class display_tests | grep -v '^" +
                                                main_id + "$'";
        // The window may be slow to come, and slow to take input, on a loaded machine: the
        // actions are tried again while it stays; then the driver presses Escape until no such
        // window is left, so no dialog outlives the test.
        std::string script = "for i in $(seq 600); do id=$(" + find + " | head -1); [ -n \"$id\" ] && break; "
                             "sleep 0.1; done\n"
                             "for try in 1 2 3 4 5; do\n"
                             "  xdotool windowfocus --sync $id\n  sleep 1\n" + actions +
                             "\n  sleep 2\n  [ -z \"$(" + find + " | grep -x \"$id\")\" ] && break\ndone\n"
                             "for i in $(seq 120); do w=$(" + find + " | head -1); [ -z \"$w\" ] && break; "
                             "xdotool windowfocus --sync $w key Escape; sleep 0.5; done\n";
        std::string path = folder + ".drive.sh";
        std::ofstream(path) << script;
        std::thread driver([path]() { xvfb::Tool("timeout 150 sh '" + path + "'"); });
        std::string out = RunStackTest(stack, "on test\n" + body + "\nend test\n");
        driver.join();
        return out;
    }
};

TEST_F(DialogWindowTest, OpenDialogAnswersTheFileTyped)
{
    std::string out = RunDriven("answer file \"Pick a file\" with \"" + folder + "\"\nput it & \";\" & the result",
                                "Pick a file",
                                "xdotool key ctrl+l\nsleep 0.5\nxdotool type --delay 50 b.txt\nsleep 1\n"
                                "xdotool key Return");
    EXPECT_EQ(out, folder + "/b.txt;");
}

TEST_F(DialogWindowTest, CancelledDialogGivesCancel)
{
    std::string out = RunDriven("answer file \"Pick a file\" with \"" + folder + "\"\nput it & \";\" & the result",
                                "Pick a file", "xdotool key Escape");
    EXPECT_EQ(out, ";Cancel");
}

TEST_F(DialogWindowTest, SeveralFilesComeAsLines)
{
    std::string out = RunDriven("answer files \"Pick files\" with \"" + folder + "/\"\nput it",
                                "Pick files", "xdotool key ctrl+a\nsleep 0.5\nxdotool key Return");
    EXPECT_EQ(out, folder + "/a.txt\n" + folder + "/b.txt\n" + folder + "/c.txt");
}

TEST_F(DialogWindowTest, SaveDialogProposesTheNameInItsFolder)
{
    // A missing file in an existing folder: the dialog opens there with the name.
    std::string out = RunDriven("ask file \"Save as\" with \"" + folder + "/new.txt\" with type \"Text|txt\"\n"
                                "put it & \";\" & the result",
                                "Save as", "xdotool key Return");
    EXPECT_EQ(out, folder + "/new.txt;Text");
}

TEST_F(DialogWindowTest, FolderDialogAnswersTheFolder)
{
    std::string out = RunDriven("answer folder \"Choose a folder\" with \"" + folder + "\"\nput it", "Choose a folder",
                                "xdotool key Return");
    EXPECT_EQ(out, folder);
}

// The colour chooser's "Select" button, at its lower right corner.
const char *const kClickSelect = "eval $(xdotool getwindowgeometry --shell $id)\n"
                                 "xdotool mousemove --window $id $((WIDTH - 50)) $((HEIGHT - 25)) click 1";

TEST_F(DialogWindowTest, ColourDialogStartsFromTheGivenColour)
{
    std::string out = RunDriven("answer color with \"10,200,30\"\nput it & \";\" & the result", "Color",
                                kClickSelect);
    EXPECT_EQ(out, "10,200,30;");
    // Cancelled: "it" empty and the result "Cancel"; the next dialog starts from the last chosen.
    EXPECT_EQ(RunDriven("answer color titled \"Tint\"\nput it & \";\" & the result", "Tint", "xdotool key Escape"),
              ";Cancel");
    EXPECT_EQ(RunDriven("answer color\nput it", "Color", kClickSelect), "10,200,30");
}

// The project's "Answer Dialog" stack opens modally with the request in the dialogData; its
// button leaves the answer there and closes the stack.
TEST_F(DialogWindowTest, AnswerDialogStackRunsModally)
{
    ZVStack *dialog = MakeStack("Answer Dialog", 1);
    dialog->rect = {0, 0, 200, 100};
    dialog->flags |= kZVObjectFlagVisible;
    ZVDispatchAddStack(dialog);
    ZVButton *button = new ZVButton();
    button->id = ZVStackNextId(dialog);
    ZVObjectSetNameFromCString(button, "OK");
    button->rect = {50, 30, 100, 40};
    ZVStackAppendControl(dialog, button);
    ASSERT_TRUE(ZVCardAppendRefId(dialog->curcard, button->id));
    // The stack gives up by itself after a while, should the click go astray.
    ZVStringRef text = Str("global gRequest\non openStack\nput the dialogData into gRequest\n"
                           "send \"giveUp\" to me in 8 seconds\nend openStack\n"
                           "on giveUp\nset the dialogData to empty\nclose this stack\nend giveUp\n"
                           "on mouseUp\nset the dialogData to \"Fine\"\nclose this stack\nend mouseUp\n");
    ASSERT_TRUE(ZVObjectSetScriptText(dialog, text));
    ZVValueRelease(text);

    std::string out = RunDriven("global gRequest\nanswer \"Hello\" with \"Fine\" or \"Bad\"\n"
                                "put it & \";\" & the result & \";\" & replaceText(gRequest, numToChar(0), \"|\")",
                                "", "xdotool mousemove --window $id 100 50 click 1");
    EXPECT_EQ(out, "Fine;;answer plain||Hello|Fine\nBad|false");
    EXPECT_EQ(dialog->opened, 0u);
}

// With a window display and no dialog stack of that name, answer names the missing stack; an
// ask whose dialog cannot open is cancelled, not answered with nothing.
TEST_F(DialogWindowTest, MissingDialogStackIsAnError)
{
    EXPECT_EQ(RunStackTest(stack, "on test\ntry\nanswer \"Hello\"\ncatch e\nput e into msg\nend try\nend test"),
              "573,3,1,Answer Dialog");
    EXPECT_EQ(RunStackTest(stack, "on test\nput \"x\" into it\nask \"Name?\" with \"Jo\"\n"
                                  "put it & \";\" & the result into msg\nend test"),
              ";Cancel");
}

} // namespace
