// Externals loaded by scripts: a project packed into a copy of the engine names the test modules
// (built beside the tests) in its main stack's "externals", and its handlers call the modules'
// commands and functions and print what came back. Each run prints its lines and quits.
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"

namespace
{
class ExternalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-externals-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }

    void TearDown() override { RemoveTree(folder_); }

    static std::string Module(const char *name) { return std::string(ZV_TEST_MODULES_DIR) + "/" + name + "_module.so"; }

    // Runs the main stack's script with the externals set before it opens.
    Outcome Run(const std::string &externals, const std::string &script)
    {
        std::string startup = "set the externals of this stack to \"" + externals + "\"\n";
        std::string program = PackScriptProject(folder_, script, startup);
        return RunProgram(program, {"-ui"}, folder_, {.seconds = 30});
    }

    std::string folder_;
};

TEST_F(ExternalsTest, Experiment)
{
    Outcome outcome = Run(Module("current"), "on openStack\n  put xcLife()\n  put the result\n  put the externalPackages of this stack\n  quit\nend openStack\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "");
}
} // namespace
