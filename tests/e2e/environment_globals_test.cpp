// The "$" globals a process's environment gives its scripts: every entry with "=" that begins
// with a letter, with its value as UTF-8 made it, names in native text and beyond, short and long,
// two names equal but for case as one global, and a global written later reaching a child
// process. The engine runs as a process with the entries added to its environment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/process.h"

namespace
{

// Lists each "$ZVT" global with its value in UTF-8, URL-encoded, newest first as the globals
// list them; then reads globals again after the start and writes two for a shell to see.
constexpr char kScript[] = R"(on startUp
  repeat for each item tName in the globals
    if char 1 to 4 of tName is "$ZVT" then put tName & "=" & urlEncode(textEncode(value(tName), "UTF-8")) & return after tOut
  end repeat
  put tOut
  put "later:" && $ZVTA && $zvta && "[" & $ZVTNONE & "]"
  put "new" into $ZVTA
  put "fresh" into $ZVTNEW
  put shell("echo $ZVTA $ZVTNEW")
  quit 0
end startUp
)";

struct Entry
{
    std::string entry;  // as the environment holds it
    std::string global; // the line the script prints for it, or "" for none
};

TEST(EnvironmentGlobalsTest, EveryLetterEntryIsAGlobalOfItsValue)
{
    char name[] = "/tmp/zv-environment-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    const std::string name127 = "ZVTM" + std::string(123, 'x'), name128 = "ZVTN" + std::string(124, 'y');
    const std::vector<Entry> entries = {
        {"ZVTA=plain", "$ZVTA=plain"},
        {"ZVTB=caf\xC3\xA9", "$ZVTB=caf%C3%A9"},
        {"ZVTC=\xD0\x96x", "$ZVTC=%D0%96x"},
        {"ZVTD=", "$ZVTD="},
        {"ZVTE", ""},
        {"ZVTG=a=b", "$ZVTG=a%3Db"},
        {"ZVT\xC3\xA9=1", "$ZVT\xC3\xA9=1"},
        {"ZVT\xD0\x96=2", "$ZVT\xD0\x96=2"},
        {"ZVTF=1", "$ZVTF=2"},
        {"zvtf=2", ""},
        {name127 + "=v", "$" + name127 + "=v"},
        {name128 + "=w", "$" + name128 + "=w"},
        {"1ZVT=3", ""},
    };
    std::vector<std::string> env;
    std::string expected;
    for (const Entry &row : entries)
    {
        env.push_back(row.entry);
        if (!row.global.empty())
            expected = row.global + "\n" + expected;
    }
    expected += "later: plain plain []\nnew fresh\n";

    std::string program = PackScriptProject(folder, kScript, "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder, {.seconds = 30, .extra_env = env});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, expected);
    RemoveTree(folder);
}

} // namespace
