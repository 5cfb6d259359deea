// The engine's main road, run as a process: a project packed into a copy of the engine (its main
// stack a script-only stack, an optional startup script) starts without a user interface; the
// startup script runs on the main stack, "startUp" goes to its card, the stack opens, the main
// loop runs until quit (the engine test covers the pass that finds no stack open and sends
// "shutDown" itself), and the exit code is the one given to quit. Every message handler prints
// its name, so the order is what the test reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/process.h"

namespace
{
class MainRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-road-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }

    void TearDown() override
    {
        RemoveTree(folder_);
    }

    // Packs the project (see PackScriptProject) and runs it with "-ui".
    Outcome RunProject(const std::string &script, const std::string &startup)
    {
        std::string program = PackScriptProject(folder_, script, startup);
        // A loop that never ends would hang the test: the process gets 20 seconds at most.
        return RunProgram(program, {"-ui"}, folder_, {.seconds = 20});
    }

    std::string folder_;
};

const char kShutDownHandler[] = "on shutDown\n  put \"shutDown\"\nend shutDown\n";

struct RoadCase
{
    const char *what;
    const char *script;  // the main stack's script, before the shutDown handler
    const char *startup; // the startup script, or ""
    const char *out;
    int status;
};

const RoadCase kRoadCases[] = {
    // The startup script runs on the main stack before "startUp"; quit in startUp asks for the
    // shut-down at once, so the stack never opens and the loop never runs.
    {"quit in startUp", "on startUp\n  put \"startUp\"\n  quit 7\nend startUp\n"
                        "on openStack\n  put \"openStack\"\nend openStack\n",
     "put \"startup script on\" && the short name of me\n", "startup script on Road\nstartUp\nshutDown\n", 7},
    // The stack opens after "startUp"; a quit without a code gives 0.
    {"quit in openStack", "on startUp\n  put \"startUp\"\nend startUp\n"
                          "on openStack\n  put \"openStack\"\n  quit\nend openStack\n",
     "", "startUp\nopenStack\nshutDown\n", 0},
    {"exit code of quit", "on openStack\n  quit 255\nend openStack\n", "", "shutDown\n", 255},
    // Scripts nested far deeper than the parser allows are refused, on the engine's own stack.
    {"deep scripts", "on startUp\n  put \"put 1\" into tIfs\n  put 1 into tGroups\n  repeat 5000 times\n"
                     "    put \"if true then\" & return before tIfs\n    put return & \"end if\" after tIfs\n"
                     "  end repeat\n  repeat 20000 times\n    put \"(\" before tGroups\n"
                     "    put \")\" after tGroups\n  end repeat\n  tryDo tIfs\n  tryDo \"put\" && tGroups\n"
                     "  quit 5\nend startUp\n"
                     "on tryDo pScript\n  try\n    do pScript\n    put \"ran\"\n  catch tError\n"
                     "    put \"refused\"\n  end try\nend tryDo\n",
     "", "refused\nrefused\nshutDown\n", 5},
};

TEST_F(MainRoadTest, StartsRunsAndShutsDownInOrder)
{
    for (const RoadCase &c : kRoadCases)
    {
        SCOPED_TRACE(c.what);
        Outcome outcome = RunProject(std::string(c.script) + kShutDownHandler, c.startup);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.status, c.status);
    }
}
} // namespace
