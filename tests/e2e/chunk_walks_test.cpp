// Chunk walks run by the engine as a process over texts Python makes, with Python's split as the
// judge: lines read from the last one back (their lengths and items, empty lines and lines of
// some 260 characters among them), items of each line read from a text of its own, every line
// kept in an element, and the words of a text of numbers with leading zeros, signs and runs of
// blanks (their sum, and words read in a jumbled order).
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "support/python_judge.h"

namespace
{

// Writes text.txt, words.txt and order.txt into the folder, and prints "label<TAB>answer" for each
// walk of the script below.
const char kJudge[] = R"(import random, sys
folder = sys.argv[1]
rng = random.Random(91)
lines = []
for n in range(1, 401):
    if n % 7 == 0:
        lines.append('')
    elif n % 7 == 3:
        lines.append('x' * rng.randint(250, 270))
    else:
        lines.append(','.join(str(rng.randint(0, 99999)) for _ in range(rng.randint(1, 5))))
text = '\n'.join(lines)
words = []
for n in range(3000):
    w = str(rng.randint(0, 10 ** 9))
    if n % 11 == 0:
        w = '00' + w
    elif n % 13 == 0:
        w = '-' + w
    words.append(w)
blanks = [' ', '  ', '\t', ' \t ', '\n', ' \n\n ']
spaced = ''.join(w + blanks[rng.randrange(len(blanks))] for w in words)
order = [rng.randint(1, len(words)) for _ in range(300)]
open(folder + '/text.txt', 'w').write(text)
open(folder + '/words.txt', 'w').write(spaced)
open(folder + '/order.txt', 'w').write(','.join(map(str, order)))
def items(line): return line.split(',') if line else []
def item(line, k):
    parts = items(line)
    return parts[k] if -len(parts) <= k < len(parts) else ''
back = list(reversed(lines))
print('lengths\t' + ''.join(str(len(l)) + ',' for l in back))
print('items\t' + ''.join(item(l, 1) + ';' for l in back))
print('own\t' + ''.join(item(l, -1) + ';' for l in lines))
print('kept\ttrue,' + str(len(text)))
print('sum\t' + str(sum(int(w) for w in words)))
print('jumbled\t' + ''.join(words[k - 1] + ',' for k in order))
)";

// The walks, after a line that puts the folder into tFolder; each puts "label<TAB>answer".
const char kScript[] = R"(
  put url ("file:" & tFolder & "/text.txt") into t
  put url ("file:" & tFolder & "/words.txt") into w
  put url ("file:" & tFolder & "/order.txt") into tOrder
  put the number of lines of t into n
  repeat with i = n down to 1
    put the length of line i of t & "," after r
  end repeat
  put "lengths" & tab & r
  put empty into r
  repeat with i = n down to 1
    put item 2 of line i of t & ";" after r
  end repeat
  put "items" & tab & r
  put empty into r
  repeat with i = 1 to n
    put item -1 of (line i of t) & ";" after r
  end repeat
  put "own" & tab & r
  repeat with i = 1 to n
    put line i of t into tLines[i]
  end repeat
  put empty into r
  repeat with i = 1 to n
    put tLines[i] & return after r
  end repeat
  delete the last char of r
  put "kept" & tab & (r is t) & "," & the length of r
  put 0 into s
  repeat with i = 1 to the number of words of w
    put s + word i of w into s
  end repeat
  put "sum" & tab & s
  put empty into r
  repeat for each item k in tOrder
    put word k of w & "," after r
  end repeat
  put "jumbled" & tab & r
  quit 0
end startUp
)";

TEST(ChunkWalksTest, WalksOverLinesItemsAndWordsGiveWhatPythonsSplitGives)
{
    char name[] = "/tmp/zv-walks-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    std::vector<std::string> judged = RunPython(kJudge, {folder});
    ASSERT_EQ(judged.size(), 6u) << "python3 did not answer";
    std::map<std::string, std::string> expected;
    for (const std::string &line : judged)
        expected[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);

    std::string script = "on startUp\n  put \"" + folder + "\" into tFolder" + kScript;
    std::string program = PackScriptProject(folder, script, "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder, {.seconds = 60});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::map<std::string, std::string> answers = TabbedAnswers(outcome.out);
    EXPECT_EQ(answers.size(), expected.size()) << outcome.out.substr(0, 2000);
    for (const auto &[label, value] : expected)
        EXPECT_EQ(answers[label], value) << label;
    RemoveTree(folder);
}

} // namespace
