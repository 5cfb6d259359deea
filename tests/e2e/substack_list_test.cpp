// Setting a stack's substacks from a script, in the engine run as a process: a stack copied in
// by its name keeps that name, so the list reads back as it was set, and setting the list again
// takes the same substacks back instead of copying the stacks once more.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace
{

class SubstackListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-substacks-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    std::string folder_;
};

TEST_F(SubstackListTest, TheListReadsBackAndNamesTheSameSubstacksAgain)
{
    const char *body = "  create stack \"Main\"\n"
                       "  create stack \"Sub\"\n"
                       "  create stack \"Other\"\n"
                       "  set the substacks of stack \"Main\" to \"Sub\" & return & \"Other\"\n"
                       "  put \"set|\" & replaceText(the substacks of stack \"Main\", return, \",\")\n"
                       "  put \"owner|\" & the mainStack of stack \"Sub\" of stack \"Main\"\n"
                       "  set the uMark of stack \"Sub\" of stack \"Main\" to \"copied\"\n"
                       "  set the substacks of stack \"Main\" to \"Other\" & return & \"Sub\"\n"
                       "  put \"again|\" & replaceText(the substacks of stack \"Main\", return, \",\")\n"
                       "  put \"kept|\" & the uMark of stack \"Sub\" of stack \"Main\"\n"
                       "  set the substacks of stack \"Main\" to \"Other\"\n"
                       "  put \"fewer|\" & the substacks of stack \"Main\"\n"
                       "  try\n    set the substacks of stack \"Main\" to \"Missing\"\n"
                       "  catch tError\n    put \"missing|\" & item 1 of line 1 of tError\n  end try\n";
    std::string script = std::string("on startUp\n") + body + "  quit 0\nend startUp\n";
    std::string program = PackScriptProject(folder_, script, "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder_, {.seconds = 30});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;

    struct Line
    {
        const char *label, *value;
    };
    const Line expected[] = {
        {"set", "Sub,Other"},   {"owner", "Main"},  {"again", "Other,Sub"}, {"kept", "copied"},
        {"fewer", "Other"},     {"missing", "559"},
    };
    std::vector<std::string> lines;
    std::istringstream out(outcome.out);
    std::string line;
    while (std::getline(out, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), std::size(expected)) << outcome.out;
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_EQ(lines[i], std::string(expected[i].label) + "|" + expected[i].value);
}

} // namespace
