// answer and ask in a project that has no dialog stacks, run under a virtual X server without
// "-ui" (the window display): every form that needs a dialog stack comes back at once, the answer
// forms with error 573 naming the stack they looked for, the ask forms cancelled ("it" empty, the
// result "Cancel"), and the script goes on. An answer that no "try" catches stops its handler and
// reaches the project's "errorDialog" from the event loop. The process may run for a bounded time
// only, so a command that waits for ever fails the test instead of holding it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/xvfb.h"
#include "e2e/process.h"

namespace
{
class DialogStacksWindowTest : public ::testing::Test
{
protected:
    std::string folder_;

    void SetUp() override
    {
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        char name[] = "/tmp/zv-dialog-stacks-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }

    void TearDown() override { RemoveTree(folder_); }
};

struct DialogCase
{
    const char *command;
    const char *logged; // "it;the result", or the first error's code and hint
};

// The file, folder and colour forms reach their stacks with the system selectors off. A hint
// that names the stack shows the window display ran: without one the hint is the routine's name.
const DialogCase kDialogCases[] = {
    {"answer \"Hello\"", "573,Answer Dialog"},
    {"answer error \"Oops\" with \"Retry\" or \"Stop\" titled \"Problem\"", "573,Answer Dialog"},
    {"answer \"Hello\" as sheet", "573,Answer Dialog"},
    {"answer file \"Pick\"", "573,File Selector"},
    {"answer files \"Pick\" with type \"Text|txt\"", "573,File Selector"},
    {"answer folder \"Where\"", "573,File Selector"},
    {"answer color with \"10,20,30\"", "573,Color Chooser"},
    {"ask \"Name?\" with \"Jo\"", ";Cancel"},
    {"ask warning \"Sure?\"", ";Cancel"},
    {"ask password \"Key\"", ";Cancel"},
    {"ask password clear \"Key\"", ";Cancel"},
    {"ask \"Name?\" as sheet", ";Cancel"},
    {"ask file \"Save as\"", ";Cancel"},
    {"ask file \"Save as\" with type \"Text|txt\"", ";Cancel"},
};

TEST_F(DialogStacksWindowTest, FormsWithoutTheirStackReturnAtOnce)
{
    std::string log = folder_ + "/log.txt";
    std::string script = "on openStack\n"
                         "  set the systemFileSelector to false\n"
                         "  set the systemColorSelector to false\n"
                         "  put empty into url \"file:" + log + "\"\n";
    std::string expected;
    for (const DialogCase &row : kDialogCases)
    {
        script += std::string("  put \"z\" into it\n  try\n    ") + row.command +
                  "\n    put it & \";\" & the result & return after url \"file:" + log + "\"\n"
                  "  catch e\n"
                  "    put item 1 of e & \",\" & item 4 of line 1 of e & return after url \"file:" + log + "\"\n"
                  "  end try\n";
        expected += std::string(row.logged) + "\n";
    }
    // Uncaught: the handler ends here and the report goes to "errorDialog".
    script += "  answer \"Last\"\n"
              "  put \"not reached\" & return after url \"file:" + log + "\"\n"
              "end openStack\n"
              "on errorDialog pErrors\n"
              "  put \"errorDialog \" & item 1 of pErrors & \",\" & item 4 of line 1 of pErrors & return"
              " after url \"file:" + log + "\"\n"
              "  quit 0\n"
              "end errorDialog\n";
    expected += "errorDialog 573,Answer Dialog\n";

    std::string program = PackScriptProject(folder_, script, "");
    Outcome outcome = RunProgram(program, {}, folder_, {.seconds = 30});
    std::string logged;
    ReadFile(log, logged);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(logged, expected);
}

} // namespace
