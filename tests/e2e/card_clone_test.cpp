// Cloning a card from a script, in the engine run as a process: the copy shows the text of the
// card's fields, the hilites of its buttons and the text of its background's fields as the card
// had them, and afterwards each card keeps its own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace
{

class CardCloneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-card-clone-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    std::string folder_;
};

TEST_F(CardCloneTest, TheCopyShowsTheCardsContentAndThenKeepsItsOwn)
{
    // "both" prints a property of an object on card 1 and on card 2.
    const char *body = "  create stack \"Clones\"\n"
                       "  set the defaultStack to \"Clones\"\n"
                       "  create field \"card text\"\n"
                       "  put \"one\" into fld \"card text\"\n"
                       "  create button \"box\"\n"
                       "  set the style of btn \"box\" to \"checkbox\"\n"
                       "  set the hilite of btn \"box\" to true\n"
                       "  create field \"own text\"\n"
                       "  create field \"same text\"\n"
                       "  group fld \"own text\" and fld \"same text\"\n"
                       "  set the backgroundBehavior of last group to true\n"
                       "  set the sharedText of fld \"own text\" to false\n"
                       "  put \"bg one\" into fld \"own text\"\n"
                       "  set the sharedText of fld \"same text\" to true\n"
                       "  put \"shared\" into fld \"same text\"\n"
                       "  clone this card\n"
                       "  put \"cards|\" & the number of cards\n"
                       "  both \"card text\", \"hilite box\", \"own text\", \"same text\"\n"
                       "  put \"two\" into fld \"card text\" of card 2\n"
                       "  set the hilite of btn \"box\" of card 2 to false\n"
                       "  put \"bg two\" into fld \"own text\" of card 2\n"
                       "  put \"changed\" into fld \"same text\" of card 2\n"
                       "  both \"card text\", \"hilite box\", \"own text\", \"same text\"\n";
    const char *both = "on both\n"
                       "  repeat with i = 1 to the paramCount\n"
                       "    put param(i) into tWhat\n"
                       "    if word 1 of tWhat is \"hilite\" then\n"
                       "      put the hilite of btn (word 2 of tWhat) of card 1 into tOne\n"
                       "      put the hilite of btn (word 2 of tWhat) of card 2 into tTwo\n"
                       "    else\n"
                       "      put fld tWhat of card 1 into tOne\n"
                       "      put fld tWhat of card 2 into tTwo\n"
                       "    end if\n"
                       "    put tWhat & \"|\" & tOne & \",\" & tTwo\n"
                       "  end repeat\n"
                       "end both\n";
    std::string script = std::string("on startUp\n") + body + "  quit 0\nend startUp\n" + both;
    std::string program = PackScriptProject(folder_, script, "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder_, {.seconds = 30});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;

    const std::vector<std::string> expected = {
        "cards|2",
        // Right after the clone: the copy shows what the card shows.
        "card text|one,one", "hilite box|true,true", "own text|bg one,bg one", "same text|shared,shared",
        // Each card keeps its own, except the text the background's cards share.
        "card text|one,two", "hilite box|true,false", "own text|bg one,bg two", "same text|changed,changed",
    };
    std::vector<std::string> lines;
    std::istringstream out(outcome.out);
    std::string line;
    while (std::getline(out, line))
        lines.push_back(line);
    EXPECT_EQ(lines, expected) << outcome.out;
}

} // namespace
