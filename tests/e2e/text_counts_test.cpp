// Texts counted in characters, quoted words and paragraphs, run by the engine as a process. The
// characters of every text of Unicode's grapheme break tests, walked with length() and char i,
// must be the clusters the file marks; quoted words and paragraph separators follow a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/process.h"
#include "support/python_judge.h"

namespace
{

// Writes the code points of each test text, one text a line, into cases.txt, and prints the
// number of code points of each of its clusters, one text a line.
const char kGraphemeJudge[] = R"(import sys
texts, clusters = [], []
for line in open('/usr/share/unicode/auxiliary/GraphemeBreakTest.txt', encoding='utf-8'):
    line = line.split('#')[0].strip()
    if not line:
        continue
    points, sizes, size = [], [], 0
    for mark in line.split()[1:]:
        if mark == '\u00f7':
            sizes.append(size)
            size = 0
        elif mark != '\u00d7':
            points.append(str(int(mark, 16)))
            size += 1
    # Native text (here: ASCII) counts each code unit as a character, CR LF too.
    if all(int(p) < 0x80 for p in points):
        sizes = [1] * len(points)
    texts.append(','.join(points))
    clusters.append(''.join(str(s) + ',' for s in sizes))
open(sys.argv[1] + '/cases.txt', 'w').write('\n'.join(texts))
print('\n'.join(clusters))
)";

// Continues the handler that RunStartUp opens, so it starts inside "on startUp" and has to end it
// itself. Each line of cases.txt is turned back into a text and answered with the number of
// codepoints of each char, every number followed by a comma as in the judge's output: the line
// "97,769" becomes "a" with a combining accent, one char of two codepoints, and answers "2,".
const char kGraphemeWalk[] = R"(
  put url ("file:" & tFolder & "/cases.txt") into tCases
  repeat for each line tLine in tCases
    put empty into t
    repeat for each item c in tLine
      put numToCodepoint(c) after t
    end repeat
    put empty into r
    repeat with i = 1 to length(t)
      put the number of codepoints of char i of t & "," after r
    end repeat
    put r & return after tOut
  end repeat
  put tOut
  quit 0
end startUp
)";

// The body must finish with "quit 0" and "end startUp", as only the opening of the handler is
// added here. The folder is pasted into a quoted script literal, so it must hold no quote.
Outcome RunStartUp(const std::string &folder, const std::string &body)
{
    std::string script = "on startUp\n  put \"" + folder + "\" into tFolder\n" + body;
    return RunProgram(PackScriptProject(folder, script, ""), {"-ui"}, folder, {.seconds = 120});
}

TEST(TextCountsTest, LengthAndCharWalkGiveTheClustersOfUnicodesGraphemeTests)
{
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/zv-counts-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    // Has to run before the engine does: besides returning the expected lines, it writes the
    // cases.txt that the script reads.
    std::vector<std::string> expected = RunPython(kGraphemeJudge, {folder});
    // With an empty list the comparison below would loop over nothing and pass.
    ASSERT_GT(expected.size(), 500u) << "python3 did not read the grapheme tests";
    Outcome outcome = RunStartUp(folder, kGraphemeWalk);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::vector<std::string> answers;
    size_t start = 0;
    // Empty lines are kept, so that answer k stays beside text k. A last line without a line feed
    // runs to the end of the output, and start then passes the size and ends the loop.
    while (start < outcome.out.size())
    {
        size_t end = outcome.out.find('\n', start);
        end = end == std::string::npos ? outcome.out.size() : end;
        answers.push_back(outcome.out.substr(start, end - start));
        start = end + 1;
    }
    // More answers than texts are accepted, since tOut already ends in a return when it is put.
    // Fewer would make answers[k] below read past the end.
    ASSERT_GE(answers.size(), expected.size()) << outcome.out.substr(0, 2000);
    // Counts every mismatch, but only the first ten are printed: wrong++ is reached only when the
    // two lines differ.
    size_t wrong = 0;
    for (size_t k = 0; k < expected.size(); k++)
        if (answers[k] != expected[k] && wrong++ < 10)
            ADD_FAILURE() << "text " << k + 1 << ": " << answers[k] << " for " << expected[k];
    EXPECT_EQ(wrong, 0u);
    RemoveTree(folder);
}

// The expression may use q1, q2, q3 and p from kTexts. Its value must hold no line feed, because
// the output is cut into answers there.
struct Case
{
    const char *expression;
    const char *expected;
};

// q1: a quoted word whose closing quote is on the next line; q2: a quote never closed; q3: q1 in
// text that is not native; p: a paragraph separator and a line feed.
const char kTexts[] = R"(
  put quote & "ab cd" & return & "ef" & quote & " gh" into q1
  put quote & "ab cd" & return & "ef gh" into q2
  put quote & "ab" & return & numToCodepoint(1046) & quote & " gh" into q3
  put "a" & numToCodepoint(8233) & "b" & numToCodepoint(10) & "c" into p
)";

// Answers are matched to rows by position alone. In q1 the return ends word 1 although the quote
// is still open, giving "ab cd with its opening quote, then ef with the closing one, then gh:
// three words.
const Case kCases[] = {
    {"length(\"e\" & numToCodepoint(769) & \"x\")", "2"},
    {"length(numToCodepoint(128512))", "1"},
    {"the length of (numToCodepoint(128512) & \"a\")", "2"},
    {"length(\"abc\")", "3"},
    {"the number of words of q1", "3"},
    {"word 1 of q1", "\"ab cd"},
    {"word 2 of q1", "ef\""},
    {"word 3 of q1", "gh"},
    {"word 2 to 3 of q1", "ef\" gh"},
    {"the number of words of q2", "3"},
    {"word 2 of q2", "ef"},
    {"word 3 of q2", "gh"},
    {"the number of words of q3", "3"},
    {"the number of chars of word 2 of q3", "2"},
    {"word 3 of q3", "gh"},
    {"the number of words of (quote & \"ab\" & quote & \"cd ef\")", "3"},
    {"word 2 of (quote & \"ab\" & quote & \"cd ef\")", "cd"},
    {"the number of words of (quote & \"a b\" & quote && \"c\")", "2"},
    {"wordOffset(\"gh\", q2)", "3"},
    {"the number of chars of paragraph 1 of p", "1"},
    {"paragraph 2 of p", "c"},
    {"the number of paragraphs of p", "2"},
    {"the number of chars of paragraph 1 to 2 of p", "3"},
    {"the number of chars of paragraph 1 of (\"xy\" & numToCodepoint(10) & \"z\")", "2"},
};

TEST(TextCountsTest, LengthQuotedWordsAndParagraphsFollowTheTable)
{
    char name[] = "/tmp/zv-words-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    std::string body = kTexts;
    // The parentheses make each expression a single value before the line feed that ends its
    // answer is joined to it.
    for (const Case &c : kCases)
        body += "  put (" + std::string(c.expression) + ") & numToCodepoint(10) after tOut\n";
    // The walk with repeat must find the same words as the numbered chunks of q1 in the table. The
    // deletion works on a copy, so p keeps its value.
    body += R"(  repeat for each word w in q1
    put w & "|" after tWords
  end repeat
  put tWords & numToCodepoint(10) after tOut
  put p into tDeleted
  delete paragraph 1 of tDeleted
  put the number of chars of tDeleted & ":" & char 1 of tDeleted & numToCodepoint(10) after tOut
  put tOut
  quit 0
end startUp
)";
    Outcome outcome = RunStartUp(folder, body);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::vector<std::string> expected;
    for (const Case &c : kCases)
        expected.push_back(c.expected);
    expected.push_back("\"ab cd|ef\"|gh|");
    // Deleting paragraph 1 takes "a" and the separator after it, which leaves "b", the line feed
    // and "c": three characters, the first of them "b".
    expected.push_back("3:b");
    size_t k = 0, start = 0;
    for (const std::string &line : expected)
    {
        // When the output runs out, got is empty and start stays at the end, so every remaining
        // row fails under its own expression instead of reading out of range.
        size_t end = outcome.out.find('\n', start);
        std::string got = end == std::string::npos ? "" : outcome.out.substr(start, end - start);
        EXPECT_EQ(got, line) << (k < std::size(kCases) ? kCases[k].expression : "the walk or the deletion");
        start = end == std::string::npos ? outcome.out.size() : end + 1;
        k++;
    }
    RemoveTree(folder);
}

} // namespace
