// The open stacks from scripts, in the built engine: "the openStacks" lists their short names
// and "the stacks" their file names, in window order (a stack packed into the engine has none).
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"

namespace
{
TEST(OpenStacksTest, ScriptsListTheOpenStacks)
{
    char name[] = "/tmp/zv-open-stacks-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    std::string script = "on openStack\n"
                         "  put the number of lines of the openStacks\n"
                         "  put the openStacks & \"|\" & the stacks\n"
                         "  put the openStacks is the short name of this stack\n"
                         "  put the stacks is the effective filename of this stack\n"
                         "  quit\n"
                         "end openStack\n";
    std::string program = PackScriptProject(folder, script, "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder, {.seconds = 20});
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "1\nRoad|\ntrue\ntrue\n");
    RemoveTree(folder);
}
} // namespace
