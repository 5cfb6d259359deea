// Radio buttons grouped by a script in the built engine: hilites set over and over on a group
// with radioBehavior, on two cards of a background group, read back as booleans with one radio
// hilited per card, and the script runs to its end.
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"

namespace
{
TEST(GroupedRadioEngineTest, ScriptsSetHilitesOfGroupedRadiosOnEachCard)
{
    char name[] = "/tmp/zv-grouped-radio-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    std::string script = "on openStack\n"
                         "  create button \"R1\"\n"
                         "  create button \"R2\"\n"
                         "  set the style of button \"R1\" to \"radiobutton\"\n"
                         "  set the style of button \"R2\" to \"radiobutton\"\n"
                         "  group button \"R1\" and button \"R2\"\n"
                         "  set the hilite of button \"R1\" to true\n"
                         "  set the hilite of button \"R2\" to true\n"
                         "  put the hilite of button \"R1\" && the hilite of button \"R2\"\n"
                         "  set the name of group 1 to \"G\"\n"
                         "  set the backgroundBehavior of group \"G\" to true\n"
                         "  create card\n"
                         "  repeat with i = 1 to 50\n"
                         "    set the hilite of button (\"R\" & (i mod 2 + 1)) of card 1 to true\n"
                         "    set the hilite of button (\"R\" & ((i + 1) mod 2 + 1)) of card 2 to true\n"
                         "  end repeat\n"
                         "  repeat with c = 1 to 2\n"
                         "    put the hilite of button \"R1\" of card c && the hilite of button \"R2\" of card c && "
                         "the hilitedButton of group \"G\" of card c\n"
                         "  end repeat\n"
                         "  put \"done\"\n"
                         "  quit\n"
                         "end openStack\n";
    std::string program = PackScriptProject(folder, script, "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder, {.seconds = 20});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(WithoutSanitizerNotes(outcome.err), "");
    EXPECT_EQ(outcome.out, "false true\ntrue false 1\nfalse true 2\ndone\n");
    RemoveTree(folder);
}
} // namespace
