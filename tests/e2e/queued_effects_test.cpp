// Visual effects a script queues that nothing plays, in the built engine: it ends cleanly with
// them still queued, and under the sanitize build its leak check at exit finds nothing of them
// (their names, sounds and arguments) left behind.
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"

namespace
{

TEST(QueuedEffectsTest, EffectsNothingPlayedAreLetGoAtTheEnd)
{
    struct Case
    {
        const char *what;
        const char *script;
    };
    const Case cases[] = {
        {"queued at start-up", "on startUp\n"
                               "  visual effect dissolve with sound \"chime\"\n"
                               "  visual effect \"wipe left\" slowly to black\n"
                               "  put \"queued\"\n"
                               "  quit 0\n"
                               "end startUp\n"},
        {"queued under a lock for effects", "on openStack\n"
                                            "  lock screen for visual effect in rect 0,0,20,20\n"
                                            "  visual effect iris open with a 1\n"
                                            "  put \"queued\"\n"
                                            "  quit 0\n"
                                            "end openStack\n"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        char name[] = "/tmp/zv-effects-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        std::string folder = name;
        Outcome outcome = RunProgram(PackScriptProject(folder, c.script, ""), {"-ui"}, folder, {.seconds = 60});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "queued\n");
        EXPECT_EQ(outcome.err, "");
        RemoveTree(folder);
    }
}

} // namespace
