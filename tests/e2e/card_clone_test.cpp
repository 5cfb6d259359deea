// Copying a card from a script, in the engine run as a process, by cloning it or by copying it to
// the clipboard and pasting it: the copy shows the text of the card's fields, the hilites of its
// buttons and the text of its background's fields as the card had them, and afterwards each card
// keeps its own.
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
    // How the copy of card 1 is made; the copy becomes card 2. A clone shares the background
    // with the card; a pasted card brings a copy of the background it was copied with.
    struct Case
    {
        const char *name;
        const char *copying;
        const char *backgrounds; // the number of backgrounds afterwards
        const char *shared_after; // the background's shared text on both cards after card 2's changed
    };
    const Case cases[] = {
        {"clone", "  clone this card\n", "1", "changed,changed"},
        {"copy and paste", "  copy this card\n  paste\n", "2", "shared,changed"},
    };
    // "both" prints a property of an object on card 1 and on card 2.
    const char *setup = "  create stack \"Clones\"\n"
                        "  set the defaultStack to \"Clones\"\n"
                        "  create field \"card text\"\n"
                        "  put \"one\" into fld \"card text\"\n"
                        "  create field \"styled\"\n"
                        "  set the htmlText of fld \"styled\" to \"<p><b>bold</b> and <i>leaning</i></p><p>two</p>\"\n"
                        "  create button \"box\"\n"
                        "  set the style of btn \"box\" to \"checkbox\"\n"
                        "  set the sharedHilite of btn \"box\" to true\n"
                        "  set the hilite of btn \"box\" to true\n"
                        "  create field \"own text\"\n"
                        "  create field \"same text\"\n"
                        "  create button \"bg box\"\n"
                        "  set the style of btn \"bg box\" to \"checkbox\"\n"
                        "  group fld \"own text\" and fld \"same text\" and btn \"bg box\"\n"
                        "  set the backgroundBehavior of last group to true\n"
                        "  set the sharedText of fld \"own text\" to false\n"
                        "  put \"bg one\" into fld \"own text\"\n"
                        "  set the sharedText of fld \"same text\" to true\n"
                        "  put \"shared\" into fld \"same text\"\n"
                        "  set the sharedHilite of btn \"bg box\" to false\n"
                        "  set the hilite of btn \"bg box\" to true\n";
    const char *check = "  put \"cards|\" & the number of cards & \",\" & the number of backgrounds\n"
                        "  both \"card text\", \"html styled\", \"hilite box\", \"hilite bg box\", \"own text\", \"same text\"\n"
                        "  put \"two\" into fld \"card text\" of card 2\n"
                        "  set the htmlText of fld \"styled\" of card 2 to \"<p>plain</p>\"\n"
                        "  set the hilite of btn \"box\" of card 2 to false\n"
                        "  set the hilite of btn \"bg box\" of card 2 to false\n"
                        "  put \"bg two\" into fld \"own text\" of card 2\n"
                        "  put \"changed\" into fld \"same text\" of card 2\n"
                        "  both \"card text\", \"html styled\", \"hilite box\", \"hilite bg box\", \"own text\", \"same text\"\n";
    const char *both = "on both\n"
                       "  repeat with i = 1 to the paramCount\n"
                       "    put param(i) into tWhat\n"
                       "    if word 1 of tWhat is \"hilite\" then\n"
                       "      put word 2 to -1 of tWhat into tName\n"
                       "      put the hilite of btn tName of card 1 into tOne\n"
                       "      put the hilite of btn tName of card 2 into tTwo\n"
                       "    else if word 1 of tWhat is \"html\" then\n"
                       "      put the htmlText of fld (word 2 of tWhat) of card 1 into tOne\n"
                       "      put the htmlText of fld (word 2 of tWhat) of card 2 into tTwo\n"
                       "      replace return with \"/\" in tOne\n"
                       "      replace return with \"/\" in tTwo\n"
                       "      if tOne is tTwo then\n"
                       "        put \"same\" into tTwo\n"
                       "      end if\n"
                       "    else\n"
                       "      put fld tWhat of card 1 into tOne\n"
                       "      put fld tWhat of card 2 into tTwo\n"
                       "    end if\n"
                       "    put tWhat & \"|\" & tOne & \",\" & tTwo\n"
                       "  end repeat\n"
                       "end both\n";
    const std::string styled = "<p><b>bold</b> and <i>leaning</i></p>/<p>two</p>";
    std::vector<std::string> expected = {
        "cards|2,",
        // Right after the copy: the copy shows what the card shows.
        "card text|one,one", "html styled|" + styled + ",same", "hilite box|true,true", "hilite bg box|true,true",
        "own text|bg one,bg one", "same text|shared,shared",
        // Each card keeps its own, except the text the background's cards share.
        "card text|one,two", "html styled|" + styled + ",<p>plain</p>", "hilite box|true,false",
        "hilite bg box|true,false", "own text|bg one,bg two", "same text|",
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        expected.front() = std::string("cards|2,") + c.backgrounds;
        expected.back() = std::string("same text|") + c.shared_after;
        std::string script = std::string("on startUp\n") + setup + c.copying + check + "  quit 0\nend startUp\n" + both;
        std::string program = PackScriptProject(folder_, script, "");
        Outcome outcome = RunProgram(program, {"-ui"}, folder_, {.seconds = 30});
        ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        std::vector<std::string> lines;
        std::istringstream out(outcome.out);
        std::string line;
        while (std::getline(out, line))
            lines.push_back(line);
        EXPECT_EQ(lines, expected) << outcome.out;
    }
}

} // namespace
