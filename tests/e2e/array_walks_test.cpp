// Arrays and character walks run by the engine as a process, with Python as the judge. The keys of
// an array grown through many tables come out in the order that the keys' caseless hashes, the
// capacity table and linear probing in store order give, as Python works it out; the keys are
// found whatever their case unless caseSensitive is true. A walk over the characters of UTF-16
// text read from a file (some of it in one code unit per character, some with combining marks and
// surrogate pairs) gives each character, in order, while the copies the body keeps of the earlier
// ones keep their text. A key whose own evaluation empties the array is stored into what the
// variable holds by then.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "support/python_judge.h"

namespace
{

// Writes simple.txt and clustered.txt into the folder (UTF-8) and prints "label<TAB>answer" for
// each answer of the script below.
const char kJudge[] = R"(import sys
folder = sys.argv[1]
capacities = [0, 3, 7, 13, 23, 41, 71, 127, 191, 251, 383, 631, 1087, 1723, 2803, 4523, 7351, 11959, 19447]
thresholds = [0, 3, 6, 11, 19, 32, 52, 85, 118, 155, 237, 390, 672, 1065, 1732, 2795, 4543, 7391, 12019]
def name_hash(text):
    h = 0x811C9DC5
    for c in text.lower().encode('ascii'):
        h = ((h ^ c) * 16777619 * 16777619) & 0xFFFFFFFF
    return h
def place(table, key):
    i = name_hash(key) % len(table)
    while table[i] is not None:
        i = (i + 1) % len(table)
    table[i] = key
table, index = [], 0
keys = ['k%d' % n for n in range(1, 5001)]
for count, key in enumerate(keys):
    if index == 0 or count >= thresholds[index]:
        index = next(i for i in range(len(thresholds)) if thresholds[i] >= count + 1)
        old, table = table, [None] * capacities[index]
        for k in old:
            if k is not None:
                place(table, k)
    place(table, key)
print('keys\t' + ','.join(k for k in table if k is not None))
print('caseless\t' + str(sum(range(1, 5001))))
print('sensitive\t5000')
simple = ('ab\u0416c\u00e9 ' * 40) + 'end'
clusters = ['x', 'e\u0301', '\U0001F600', '\u0416', 'n\u0303', 'y']
open(folder + '/simple.txt', 'w', encoding='utf-8').write(simple)
open(folder + '/clustered.txt', 'w', encoding='utf-8').write(''.join(clusters * 30))
print('simple same\t' + str(simple.count('\u0416')))
print('clustered same\t' + str((clusters * 30).count('\u0416')))
print('simple\t' + ''.join(c + '|' for c in simple).encode('utf-8').hex())
print('clustered\t' + ''.join(c + '|' for c in clusters * 30).encode('utf-8').hex())
)";

// After a line that puts the folder into tFolder; each answer is put as "label<TAB>answer".
const char kScript[] = R"(
  repeat with i = 1 to 5000
    put i into a["k" & i]
  end repeat
  put the keys of a into tKeys
  replace return with "," in tKeys
  put "keys" & tab & tKeys
  put 0 into s
  repeat with i = 1 to 5000
    add a["K" & i] to s
  end repeat
  put "caseless" & tab & s
  set the caseSensitive to true
  put 0 into n
  repeat with i = 1 to 5000
    if a["K" & i] is empty then add 1 to n
  end repeat
  set the caseSensitive to false
  put "sensitive" & tab & n
  repeat for each item tFile in "simple,clustered"
    put textDecode(url ("binfile:" & tFolder & "/" & tFile & ".txt"), "UTF-8") into t
    put empty into tKept
    put 0 into n
    put 0 into tSame
    repeat for each char c in t
      add 1 to n
      put c into tKept[n]
      if c is numToCodepoint(1046) or c is 1 then add 1 to tSame
    end repeat
    put empty into r
    repeat with i = 1 to n
      put tKept[i] & "|" after r
    end repeat
    put textEncode(r, "UTF-8") into url ("binfile:" & tFolder & "/" & tFile & ".out")
    put tFile & tab & (c is the last char of t) & "," & tSame
  end repeat
  global gTable
  repeat with i = 1 to 50
    put i into gTable["k" & i]
  end repeat
  put 7 into gTable[EmptiedKey()]
  put "emptied" & tab & the keys of gTable
  quit 0
end startUp

function EmptiedKey
  global gTable
  put empty into gTable
  return "z" & 1
end EmptiedKey
)";

TEST(ArrayWalksTest, KeysComeInTheirTableOrderAndCharactersOneByOne)
{
    char name[] = "/tmp/zv-arrays-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    std::vector<std::string> judged = RunPython(kJudge, {folder});
    ASSERT_EQ(judged.size(), 7u) << "python3 did not answer";
    std::map<std::string, std::string> expected = TabbedAnswers([&] {
        std::string all;
        for (const std::string &line : judged)
            all += line + "\n";
        return all;
    }());

    std::string script = "on startUp\n  put \"" + folder + "\" into tFolder" + kScript;
    std::string program = PackScriptProject(folder, script, "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder, {.seconds = 120});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::map<std::string, std::string> answers = TabbedAnswers(outcome.out);
    for (const char *label : {"keys", "caseless", "sensitive"})
        EXPECT_EQ(answers[label], expected[label]) << label;
    // A key whose evaluation empties the array is stored into what the variable holds then.
    EXPECT_EQ(answers["emptied"], "z1");
    // Each walk writes its characters, each followed by "|", and answers whether the variable
    // holds the last character after the loop and how many characters are the one without a
    // native form (each read as no number first).
    for (const char *walk : {"simple", "clustered"})
    {
        std::ifstream written(folder + "/" + walk + ".out", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        EXPECT_EQ(Hex(bytes), expected[walk]) << walk;
        EXPECT_EQ(answers[walk], "true," + expected[std::string(walk) + " same"]) << walk;
    }
    RemoveTree(folder);
}

} // namespace
