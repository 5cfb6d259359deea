// The engine's wait seen from scripts, in the built executable without a user interface:
// messages sent in a time run when due and in time order, "the pendingMessages" lists what
// waits, cancel removes a message by its id, the colour names and moving controls are listed, and an engine with nothing to do until its next
// message uses no processor time while it waits.
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"

namespace
{
class EngineWaitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-wait-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    Outcome Run(const std::string &script)
    {
        std::string program = PackScriptProject(folder_, script, "");
        return RunProgram(program, {"-ui"}, folder_, {.seconds = 20});
    }

    std::string folder_;
};

// Scheduled out of order; "later" is cancelled by the id the result gave. Each line of the
// list is id, time, name and the target's long id.
const char kScheduling[] = "on openStack\n"
                           "  send \"second\" to me in 300 milliseconds\n"
                           "  send \"later\" to me in 100 seconds\n"
                           "  put the result into tLater\n"
                           "  send \"first 1,2\" to me in 100 milliseconds\n"
                           "  put the number of lines of the pendingMessages\n"
                           "  put item 3 of line 1 of the pendingMessages && item 4 of line 1 of the pendingMessages\n"
                           "  put (item 2 of line 3 of the pendingMessages) - (the seconds) > 99\n"
                           "  cancel tLater\n"
                           "  put the number of lines of the colorNames && (the movingControls is empty)\n"
                           "  put item 3 of the pendingMessages & \",\" & item 1 of line 2 of the pendingMessages\n"
                           "end openStack\n"
                           "on first a, b\n"
                           "  put \"first\" && a && b\n"
                           "end first\n"
                           "on second\n"
                           "  put \"second\" && the number of lines of the pendingMessages\n"
                           "  quit\n"
                           "end second\n";

TEST_F(EngineWaitTest, ScriptsScheduleListAndCancelMessages)
{
    Outcome outcome = Run(kScheduling);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "3\nfirst stack \"Road\"\ntrue\n552 true\nfirst,1\nfirst 1 2\nsecond 0\n");
    EXPECT_EQ(outcome.status, 0);
}

// The same engine once quitting at once and once after two seconds with nothing to do: the
// waiting one may use only a little more processor time (a busy wait would use two seconds).
TEST_F(EngineWaitTest, AnIdleEngineUsesNoProcessorTime)
{
    const char *kQuitIn = "on openStack\n  send \"done\" to me in %s\nend openStack\n"
                          "on done\n  quit\nend done\n";
    char at_once[256], later[256];
    snprintf(at_once, sizeof(at_once), kQuitIn, "0 seconds");
    snprintf(later, sizeof(later), kQuitIn, "2 seconds");
    Outcome quick = Run(at_once);
    Outcome idle = Run(later);
    ASSERT_EQ(quick.status, 0) << quick.err;
    ASSERT_EQ(idle.status, 0) << idle.err;
    EXPECT_LT(idle.cpu_seconds - quick.cpu_seconds, 0.2)
        << "at once " << quick.cpu_seconds << " s, after two idle seconds " << idle.cpu_seconds << " s";
}
} // namespace
