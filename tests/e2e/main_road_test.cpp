// The engine's main road, run as a process: a project packed into a copy of the engine (its main
// stack a script-only stack, an optional startup script) starts without a user interface; the
// startup script runs on the main stack, "startUp" goes to its card, the stack opens, the main
// loop runs until quit (the engine test covers the pass that finds no stack open and sends
// "shutDown" itself), and the exit code is the one given to quit. Every message handler prints
// its name, so the order is what the test reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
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
    // The open messages go to the current card, the target; the stack's script names its card
    // and reads and writes a local file URL, and object references may stand in parentheses.
    {"objects seen from the main stack",
     "on preOpenCard\n  put the target\nend preOpenCard\n"
     "on openStack\n  put (the short name of this stack) && the number of this card && (there is a card 1)\n"
     "  put \"a\" & return & \"b\" into url (\"binfile:\" & the folder & \"/u.txt\")\n"
     "  put line 2 of url (\"file:\" & the folder & \"/u.txt\") & the cardIDs of this stack\n"
     "  delete url (\"file:\" & the folder & \"/u.txt\")\n"
     "  put there is a file (the folder & \"/u.txt\")\n  quit\nend openStack\n",
     "", "card id 1002\nRoad 1 true\nb1002\nfalse\nshutDown\n", 0},
    // Properties of pieces of a field's text and of a button's menu lines reach the text layer.
    {"properties of pieces of text",
     "on openStack\n  create field \"F\"\n  put \"a b\" & return & \"c\" into field \"F\"\n"
     "  set the textStyle of word 2 of field \"F\" to \"bold\"\n"
     "  set the textAlign of line 2 of field \"F\" to \"center\"\n"
     "  put the textStyle of word 2 of field \"F\" && the textStyle of line 1 of field \"F\" && "
     "the textAlign of char 3 of line 2 of field \"F\"\n"
     "  create button \"B\"\n  put \"One\" & return & \"Two\" into button \"B\"\n"
     "  set the disabled of line 2 of button \"B\" to true\n  put line 2 of button \"B\"\n"
     "  quit\nend openStack\n",
     "", "bold mixed center\n(Two\nshutDown\n", 0},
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

// A stack section is held whole before the digest after it is checked: one of 32 MB takes a
// few times its size at most, and one over the 64 MB a section may have is refused before any
// of it is read. The test gives its own copy of the text back before the run, as the pages it
// holds would count for the child it forks.
TEST_F(MainRoadTest, LargeStackSectionsStayWithinTheirBound)
{
    auto run = [this](size_t comment_lines) {
        std::string program;
        {
            const std::string line = "-- " + std::string(76, 'x') + "\n";
            std::string text = "on startUp\n  quit 3\nend startUp\n";
            text.reserve(text.size() + comment_lines * line.size());
            for (size_t i = 0; i < comment_lines; i++)
                text += line;
            program = PackScriptProject(folder_, text, "");
        }
        malloc_trim(0);
        return RunProgram(program, {"-ui"}, folder_, {.seconds = 20});
    };
    Outcome small = run(0);
    ASSERT_EQ(small.status, 3);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory, redzones and quarantine count too, in this process and the
    // child it forks, and a large stack loads slowly: only the refusal is checked.
    std::printf("memory bounds not checked under the address sanitizer\n");
    const bool measured = false;
#else
    const bool measured = true;
    Outcome large = run(400000);
    EXPECT_EQ(large.status, 3) << large.err;
    const long section_kb = 400000 * 80 / 1024;
    EXPECT_LT(large.max_resident_kb - small.max_resident_kb, 5 * section_kb) << large.max_resident_kb;
#endif

    Outcome refused = run(64 * 1024 * 1024 / 80 + 1);
    EXPECT_EQ(refused.status, 255);
    EXPECT_EQ(refused.err, "Initialization Error: failed to read project stack\n");
    if (measured)
        EXPECT_LT(refused.max_resident_kb - small.max_resident_kb, 16 * 1024) << refused.max_resident_kb;
}
} // namespace
