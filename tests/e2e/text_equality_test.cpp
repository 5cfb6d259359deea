// Equality of a variable's text with a literal text, and walks over each character, run by the
// engine as a process. A local, a global and a parameter compared with a literal (on either side,
// with "is", "=", their negations and as an if's condition) answer what the comparison of a
// function's result with the same literal answers, which no variable read in place can serve,
// and what the table says: text compares under caseSensitive and formSensitive, text that reads
// as a number compares as that number. A walk with repeat for each char or codeunit gives what
// char i or codeunit i gives, whatever the body does to the variable or the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "e2e/process.h"

namespace
{

Outcome RunStartUp(const std::string &folder, const std::string &script)
{
    return RunProgram(PackScriptProject(folder, script, ""), {"-ui"}, folder, {.seconds = 120});
}

// The left side is an expression; literals are native text (the script is read as native bytes).
struct EqualityCase
{
    const char *left;
    const char *literal;
    bool case_sensitive;
    bool form_sensitive;
    const char *expected;
};

const EqualityCase kEqualityCases[] = {
    {"\"j\"", "j", false, false, "true"},
    {"\"J\"", "j", false, false, "true"},
    {"\"J\"", "j", true, false, "false"},
    {"\"jj\"", "j", false, false, "false"},
    {"\"j \"", "j", false, false, "false"},
    {"empty", "j", false, false, "false"},
    {"\"ABC\"", "abc", false, false, "true"},
    {"\"true\"", "TRUE", false, false, "true"},
    // Native letters fold through the native case table.
    {"numToCodepoint(233)", "\xC9", false, false, "true"},
    {"numToCodepoint(233)", "\xC9", true, false, "false"},
    // UTF-16 text: a character without a native form, a decomposed accent, signs that fold or
    // compose to native letters, and a lone mark.
    {"numToCodepoint(1046)", "j", false, false, "false"},
    {"numToCodepoint(1046) & \"j\"", "\xC6j", false, false, "false"},
    {"\"e\" & numToCodepoint(769)", "\xE9", false, false, "true"},
    {"\"e\" & numToCodepoint(769)", "\xE9", false, true, "false"},
    {"\"e\" & numToCodepoint(769)", "e", false, false, "false"},
    {"numToCodepoint(8490)", "k", false, false, "true"},
    {"numToCodepoint(8490)", "K", true, false, "true"},
    {"numToCodepoint(8490)", "k", true, false, "false"},
    {"numToCodepoint(8490)", "K", true, true, "false"},
    {"numToCodepoint(8491)", "\xC5", false, false, "true"},
    {"numToCodepoint(8491)", "\xC5", true, true, "false"},
    {"numToCodepoint(956)", "\xB5", false, false, "true"},
    {"numToCodepoint(769)", "\xB4", false, false, "false"},
    // Text that reads as a number, a number, an array and data.
    {"\"1\"", "1.0", false, false, "true"},
    {"\"1.0\"", "1", false, false, "true"},
    {"\" 1\"", "1", false, false, "true"},
    {"1", "j", false, false, "false"},
    {"1", "1", false, false, "true"},
    {"Keyed()", "j", false, false, "false"},
    {"textEncode(\"j\", \"UTF-8\")", "j", false, false, "true"},
    {"textEncode(\"j\", \"UTF-8\")", "J", true, false, "false"},
};

// One function a case: the forms of the comparison, joined by commas.
std::string EqualityFunction(size_t index, const EqualityCase &row)
{
    std::string n = std::to_string(index), l = std::string("\"") + row.literal + "\"";
    std::string cs = row.case_sensitive ? "true" : "false", fs = row.form_sensitive ? "true" : "false";
    return "function Row" + n + " pLeft\n  global gLeft\n  put pLeft into tLeft\n  put pLeft into gLeft\n" +
           "  set the caseSensitive to " + cs + "\n  set the formSensitive to " + fs + "\n" +
           "  put false into tIf\n  if tLeft is " + l + " then put true into tIf\n" +
           "  put true into gIf\n  if gLeft <> " + l + " then put false into gIf\n" +
           "  return (tLeft is " + l + ") & \",\" & (gLeft is " + l + ") & \",\" & (pLeft is " + l + ") & \",\" & (" +
           l + " is tLeft) & \",\" & (tLeft = " + l + ") & \",\" & (not (pLeft is not " + l + ")) & \",\" & (not (" +
           l + " <> gLeft)) & \",\" & tIf & \",\" & gIf & \",\" & (Itself(tLeft) is " + l + ")\n" + "end Row" + n +
           "\n";
}

TEST(TextEqualityTest, VariableAgainstLiteralAnswersAsTheGeneralComparison)
{
    char name[] = "/tmp/zv-equality-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    // Each case twice, so that what the first comparison learnt serves the second.
    std::string calls, functions;
    for (size_t i = 0; i < std::size(kEqualityCases); i++)
    {
        std::string n = std::to_string(i);
        calls += "  repeat with tRun = 1 to 2\n    put \"" + n + ".\" & tRun & tab & Row" + n + "(" +
                 kEqualityCases[i].left + ") & return after tOut\n  end repeat\n";
        functions += EqualityFunction(i, kEqualityCases[i]);
    }
    // A local never given a value reads as its name.
    calls += "  put \"unset\" & tab & (tNever is \"tnever\") & \",\" & (\"TNEVER\" is tNever) & \",\" & "
             "(tNever is \"j\") & return after tOut\n";
    std::string script = "on startUp\n" + calls + "  put tOut\n  quit 0\nend startUp\n" +
                         "function Itself pValue\n  return pValue\nend Itself\n" +
                         "function Keyed\n  put \"j\" into tKeyed[1]\n  return tKeyed\nend Keyed\n" + functions;
    Outcome outcome = RunStartUp(folder, script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::map<std::string, std::string> answers = TabbedAnswers(outcome.out);
    for (size_t i = 0; i < std::size(kEqualityCases); i++)
    {
        const EqualityCase &row = kEqualityCases[i];
        std::string all;
        for (int form = 0; form < 10; form++)
            all += std::string(form == 0 ? "" : ",") + row.expected;
        for (const char *run : {".1", ".2"})
            EXPECT_EQ(answers[std::to_string(i) + run], all) << row.left << " is \"" << row.literal << "\"" << run;
    }
    EXPECT_EQ(answers["unset"], "true,true,false");
    RemoveTree(folder);
}

// Texts to walk: native, UTF-16 of one unit a character, UTF-16 with clusters (a decomposed
// accent, a surrogate pair, CR LF), one character, none.
const char *const kWalkTexts[] = {
    "\"abcj\" & numToChar(233) & \"J\"",
    "\"ab\" & numToCodepoint(1046) & \"c\" & numToCodepoint(1046) & numToCodepoint(1046) & \"d\"",
    "numToCodepoint(1046) & \"a\"",
    "\"e\" & numToCodepoint(769) & \"x\" & numToCodepoint(128512) & numToChar(13) & numToChar(10) & \"z\"",
    "\"j\"",
    "empty",
};

TEST(TextEqualityTest, WalksGiveWhatTheChunkGivesWhateverTheBodyDoes)
{
    char name[] = "/tmp/zv-walks-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    // Each walk records each piece's units, whether it is what the chunk of the same number is, and
    // how many pieces are "j"; the body then changes the variable and the text. A last walk leaves
    // at the third character.
    const char kWalks[] = R"(
  put 0 into n
  put 0 into k
  put empty into r
  put empty into c
  put t into tWalked
  repeat for each char c in tWalked
    add 1 to n
    put Piece(c, char n of t) after r
    if c is "j" then add 1 to k
    put "zz" into c
    put "x" after tWalked
  end repeat
  put tCase & ".char" & tab & r & k & ";" & (n = the number of chars of t) & ";" & Piece(c, the last char of t) & return after tOut
  put 0 into n
  put 0 into k
  put empty into r
  put empty into c
  put t into tWalked
  repeat for each codeunit c in tWalked
    add 1 to n
    put Piece(c, codeunit n of t) after r
    if c is "j" then add 1 to k
    put c & c into c
    delete char 1 of tWalked
  end repeat
  put tCase & ".codeunit" & tab & r & k & ";" & (n = the number of codeunits of t) & ";" & Piece(c, the last codeunit of t) & return after tOut
  put 0 into n
  repeat for each char c in t
    add 1 to n
    if n = 3 then exit repeat
  end repeat
  put tCase & ".exit" & tab & Piece(c, char n of t) & return after tOut
)";
    std::string calls;
    for (size_t i = 0; i < std::size(kWalkTexts); i++)
        calls += "  put " + std::string(kWalkTexts[i]) + " into t\n  put " + std::to_string(i) +
                 " into tCase\n" + kWalks;
    std::string script = "on startUp\n  put empty into c\n" + calls +
                         "  put tOut\n  quit 0\nend startUp\n"
                         "function Piece pGot, pChunk\n"
                         "  set the caseSensitive to true\n"
                         "  set the formSensitive to true\n"
                         "  return the number of codeunits of pGot & (pGot is pChunk) & \",\"\n"
                         "end Piece\n";
    Outcome outcome = RunStartUp(folder, script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::map<std::string, std::string> answers = TabbedAnswers(outcome.out);
    // Per text: the char walk's units of each piece, the codeunit walk's, the count of "j".
    struct Walked
    {
        const char *chars, *codeunits, *js;
    };
    const Walked kWalked[] = {
        {"111111", "111111", "2"},
        {"1111111", "1111111", "0"},
        {"11", "11", "0"},
        {"21221", "11111111", "0"},
        {"1", "1", "1"},
        {"", "", "0"},
    };
    auto pieces = [](const char *units) {
        std::string out;
        for (const char *u = units; *u != 0; u++)
            out += std::string(1, *u) + "true,";
        return out;
    };
    for (size_t i = 0; i < std::size(kWalkTexts); i++)
    {
        std::string n = std::to_string(i);
        const Walked &w = kWalked[i];
        size_t count = strlen(w.chars);
        // After a whole walk the variable holds the last piece (nothing after none).
        std::string last_char = count == 0 ? "0true," : std::string(1, w.chars[count - 1]) + "true,";
        std::string last_unit = count == 0 ? "0true," : "1true,";
        EXPECT_EQ(answers[n + ".char"], pieces(w.chars) + w.js + ";true;" + last_char) << kWalkTexts[i];
        EXPECT_EQ(answers[n + ".codeunit"], pieces(w.codeunits) + w.js + ";true;" + last_unit) << kWalkTexts[i];
        std::string left = count == 0 ? "0true," : std::string(1, w.chars[std::min<size_t>(count, 3) - 1]) + "true,";
        EXPECT_EQ(answers[n + ".exit"], left) << kWalkTexts[i];
    }
    RemoveTree(folder);
}

} // namespace
