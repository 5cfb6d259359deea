// What a script that quits leaves behind: files it opened and wrote, but never closed, hold all
// it wrote once the process has ended, however much of it was still buffered.
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"

namespace
{

// The file's bytes, or "<missing>".
std::string ReadWhole(const std::string &path)
{
    std::string bytes;
    return ReadFile(path, bytes) ? bytes : "<missing>";
}

TEST(QuitTest, FilesLeftOpenHoldWhatWasWritten)
{
    char name[] = "/tmp/zv-quit-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    std::string small = folder + "/small.txt", large = folder + "/large.txt";
    std::string script = "on startUp\n"
                         "  open file \"" + small + "\" for write\n"
                         "  write \"abc\" to file \"" + small + "\"\n"
                         "  open file \"" + large + "\" for binary write\n"
                         "  repeat 2000\n"
                         "    write \"0123456789012345678901234567890123456789012345678\" & return to file \"" +
                         large + "\"\n"
                         "  end repeat\n"
                         "  quit 0\n"
                         "end startUp\n";
    std::string program = PackScriptProject(folder, script, "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder, {.seconds = 30});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadWhole(small), "abc");
    std::string line = "0123456789012345678901234567890123456789012345678\n", expected;
    for (int i = 0; i < 2000; i++)
        expected += line;
    EXPECT_EQ(ReadWhole(large), expected);
    RemoveTree(folder);
}

} // namespace
