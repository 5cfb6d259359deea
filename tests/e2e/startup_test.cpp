// The built executable from outside: start-up failures and their lines on standard error, the
// command-line options' error lines, the exit status 255 for -1, and the elevated helper's
// invocation by its exact 23-character form. Each test runs a copy of the executable in a
// scratch folder, so the side file "<executable>.dat" is the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "engine/project.h"

namespace
{
bool CopyFile(const std::string &from, const std::string &to)
{
    std::string command = "cp '" + from + "' '" + to + "'";
    return system(command.c_str()) == 0;
}

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        char *resolved = realpath(folder_.c_str(), nullptr);
        ASSERT_NE(resolved, nullptr);
        folder_ = resolved;
        free(resolved);
        engine_ = folder_ + "/zovalin";
        ASSERT_TRUE(CopyFile(ZV_ZOVALIN, engine_));
    }

    void TearDown() override
    {
        RemoveTree(folder_);
    }

    Outcome Run(const std::vector<std::string> &args, const std::vector<std::string> &env = {})
    {
        return RunProgram(engine_, args, folder_, {.extra_env = env});
    }

    std::string folder_;
    std::string engine_;
};

// Without "<executable>.dat" the loader has no text of its own: the box says "unknown reason".
TEST_F(StartupTest, MissingProjectShowsUnknownReason)
{
    Outcome outcome = Run({});
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.err, "Initialization Error: unknown reason\n");
    EXPECT_EQ(outcome.out, "");
}

// A project whose main stack cannot be read: the loader's reason is shown.
TEST_F(StartupTest, ProjectFailureShowsTheResultText)
{
    std::string stack = folder_ + "/stack.bin";
    FILE *file = fopen(stack.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("not a stack file", file);
    fclose(file);
    Outcome made = RunProgram(std::string(ZV_TOOLS_DIR) + "/zv-capsule",
                              {engine_ + ".dat", "prologue", "main", stack, "digest", "end"}, folder_);
    ASSERT_EQ(made.status, 0) << made.err;

    Outcome outcome = Run({"-ui"});
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.err, "Initialization Error: failed to read project stack\n");

    // Random bytes in the side file are no capsule.
    file = fopen((engine_ + ".dat").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < 256; i++)
        fputc((i * 37 + 11) & 0xFF, file);
    fclose(file);
    outcome = Run({});
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.err.rfind("Initialization Error: ", 0), 0u) << outcome.err;
}

TEST_F(StartupTest, RefusedOptionsPrintTheirLine)
{
    struct Case
    {
        std::vector<std::string> args;
        const char *line; // after the program name, or none when the options are accepted
    };
    const Case cases[] = {
        {{"-d"}, ": bad display name\n"},
        {{"-display", "-ui"}, ": bad display name\n"},
        {{"-v", "12x"}, ": bad visual id\n"},
        {{"-visualid"}, ": bad visual id\n"},
        {{"-geometry"}, ": bad geometry\n"},
        {{"-v", "0x20", "-g", "10x10", "-d", ":0", "-h", "install"}, nullptr},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.args[0]);
        Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, 255);
        std::string expected = c.line != nullptr ? engine_ + c.line : "";
        expected += "Initialization Error: unknown reason\n";
        EXPECT_EQ(outcome.err, expected);
    }
}

// Only "-elevated-slave" and eight more characters, alone, make the elevated helper; it finds no
// parent waiting and ends with its own status, without starting the engine.
TEST_F(StartupTest, ElevatedHelperNeedsTheExactForm)
{
    Outcome helper = Run({"-elevated-slave0000abcd"});
    EXPECT_EQ(helper.status, 1);
    EXPECT_EQ(helper.err.find("Initialization Error"), std::string::npos) << helper.err;

    const std::vector<std::vector<std::string>> engines = {
        {"-elevated-slave0000abc"},
        {"-elevated-slave0000abcde"},
        {"-elevated-slave0000abcd", "more"},
        {"-elevated-slavX0000abcd"},
    };
    for (const std::vector<std::string> &args : engines)
    {
        SCOPED_TRACE(args[0]);
        Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(outcome.err, "Initialization Error: unknown reason\n");
    }
}

// Secure mode from the environment changes nothing about start-up failures.
TEST_F(StartupTest, NoFilesEnvironmentStillStarts)
{
    Outcome outcome = Run({"-files"}, {"ZVNOFILES=yes"});
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.err, "Initialization Error: unknown reason\n");
}

// The executable as built carries a ".project" whose length word is -1, so it reads its
// project from "<executable>.dat".
TEST(ExecutableTest, CarriesTheSideFileMarker)
{
    FILE *file = fopen(ZV_ZOVALIN, "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> image;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        image.insert(image.end(), buffer, buffer + got);
    fclose(file);
    uint64_t offset = 0, size = 0;
    ASSERT_TRUE(ZVElfFindSection(image.data(), image.size(), ".project", offset, size));
    ASSERT_GE(size, 4u);
    EXPECT_EQ(image[offset], 0xFF);
    EXPECT_EQ(image[offset + 1], 0xFF);
    EXPECT_EQ(image[offset + 2], 0xFF);
    EXPECT_EQ(image[offset + 3], 0xFF);
}
} // namespace
