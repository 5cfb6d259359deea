// Find from scripts in the built engine: the fields of every card are searched from the current
// card on, the first card that holds every word goes to its card, and a find that matches nowhere
// leaves the current card as it was with "not found".
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"

namespace
{
// Three cards, each with a field "F" of its own; the second card also has the field "G" in the
// group "B" and the field "K" in the group "H", which has dontSearch set. The third card has
// dontSearch set.
const char kStack[] = "on openStack\n"
                      "  create field \"F\"\n"
                      "  put \"red pear and green plum\" into field \"F\"\n"
                      "  create card\n"
                      "  go last card\n"
                      "  create field \"F\"\n"
                      "  put \"blue apple and red apple\" into field \"F\"\n"
                      "  create field \"G\"\n"
                      "  put \"grey fig\" into field \"G\"\n"
                      "  group field \"G\"\n"
                      "  set the name of group 1 to \"B\"\n"
                      "  create field \"K\"\n"
                      "  put \"black cherry\" into field \"K\"\n"
                      "  group field \"K\"\n"
                      "  set the name of group 2 to \"H\"\n"
                      "  set the dontSearch of group \"H\" to true\n"
                      "  create card\n"
                      "  go last card\n"
                      "  create field \"F\"\n"
                      "  put \"hidden kiwi\" into field \"F\"\n"
                      "  set the dontSearch of this card to true\n"
                      "  go card 1\n";

struct FindCase
{
    const char *name;
    const char *finds;    // script lines, each followed by a report of the card, result, found chunk
    const char *expected; // the reports
};

const FindCase kFindCases[] = {
    {"MatchOnTheCurrentCardStaysThere", "find \"pear\"", "1::char 5 to 8 of field 1\n"},
    {"FromALaterCardRoundToTheFirst", "go card 2\nfind \"pear\"", "1::char 5 to 8 of field 1\n"},
    {"MatchOnALaterCardGoesThere", "find \"apple\"", "2::char 6 to 10 of field 1\n"},
    // Again from there: the next match in the same field, then round to the first card, whose
    // field is searched after the found text.
    {"AgainContinuesAfterTheFoundText", "find \"apple\"\nfind \"apple\"\nfind \"red\"\nfind \"green\"",
     "2::char 6 to 10 of field 1\n2::char 20 to 24 of field 1\n1::char 1 to 3 of field 1\n"
     "1::char 14 to 18 of field 1\n"},
    // The card change runs handlers: one that deletes the found field (of three) leaves no found
    // text.
    {"FoundFieldDeletedOnTheWay",
     "set the script of card 2 to \"on openCard\" & return & \"delete field 1\" & return & \"end openCard\"\n"
     "find \"apple\"\nput the number of fields",
     "2::\n2\n"},
    {"FieldsOfGroupsAreSearched", "find \"fig\"", "2::char 6 to 8 of field 2\n"},
    {"NoMatchLeavesTheCard", "go card 2\nfind \"nowhere\"", "2:not found:\n"},
    {"DontSearchKeepsCardsAndGroupsOut", "find \"kiwi\"\nfind \"cherry\"", "1:not found:\n1:not found:\n"},
    // The words of a normal find are looked for one by one on each card, in any of its fields;
    // the found text shown is the last word's.
    {"WordsInAnyOrderOnOneCard", "find \"plum red\"", "1::char 1 to 3 of field 1\n"},
    {"WordsInTwoFieldsOfACard", "find \"apple fig\"", "2::char 6 to 8 of field 2\n"},
    {"WordsOnNoOneCard", "go card 2\nfind \"pear apple\"\nfind words \"blue pear\"", "2:not found:\n2:not found:\n"},
    {"WordsInOneField", "go card 2\nfind \"apple blue\" in field \"F\"\nfind \"fig apple\" in field \"F\"",
     "2::char 1 to 4 of field 1\n2:not found:\n"},
    {"WholeWordsOnLaterCards", "find whole \"appl\"\nfind whole \"red apple\"",
     "1:not found:\n2::char 16 to 24 of field 1\n"},
};

class FindCardsTest : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(FindCardsTest, FindSearchesEveryCardFromTheCurrentOne)
{
    const FindCase &c = GetParam();
    char name[] = "/tmp/zv-find-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    std::string script = kStack;
    std::string finds = c.finds;
    for (size_t at = 0; at < finds.size();)
    {
        size_t end = finds.find('\n', at);
        if (end == std::string::npos)
            end = finds.size();
        script += "  " + finds.substr(at, end - at) + "\n";
        if (finds.compare(at, 5, "find ") == 0)
            script += "  put the number of this card & \":\" & the result & \":\" & the foundChunk\n";
        at = end + 1;
    }
    script += "  quit\nend openStack\n";
    Outcome outcome = RunProgram(PackScriptProject(folder, script, ""), {"-ui"}, folder, {.seconds = 20});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(WithoutSanitizerNotes(outcome.err), "");
    EXPECT_EQ(outcome.out, c.expected);
    RemoveTree(folder);
}
INSTANTIATE_TEST_SUITE_P(Cases, FindCardsTest, ::testing::ValuesIn(kFindCases),
                         [](const ::testing::TestParamInfo<FindCase> &info) { return info.param.name; });
} // namespace
