// Arrays and character walks run by the engine as a process, with Python as the judge. The keys of
// an array grown through many tables come out in the order that the keys' caseless hashes, the
// capacity table and linear probing in store order give, as Python works it out; the keys are
// found whatever their case unless caseSensitive is true. A walk over the characters of UTF-16
// text read from a file (some of it in one code unit per character, some with combining marks and
// surrogate pairs) gives each character, in order, while the copies the body keeps of the earlier
// ones keep their text. A key whose own evaluation empties the array is stored into what the
// variable holds by then. Keys made as text act in every form as named keys do, and the table keeps
// its order through removals; an element of a joined key adds as its number.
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

// Keys made as text (joined, so that the array keeps the text and names it only for a walk) act as
// named keys do: found whatever their case unless caseSensitive is true, changed and deleted
// through the forms that name them, a number keeping its text, index keys joining a run, the
// empty key and keys equal only once normalised, copies, walks, paths and references, a key too
// long to be gathered in place, and a number in a key under a numberFormat. The
// answers are the unchanged engine's, checked by hand.
const char kTextKeys[] = R"(on startUp
  put 1 into a["Key" & 1]
  put 2 into a["KEY" & 1]
  put "caseless" & tab & a["kEY1"] & "," & the keys of a
  set the caseSensitive to true
  put 3 into a["KEY" & 1]
  put "sensitive" & tab & a["Key" & 1] & "," & a["KEY" & 1] & "," & a["key" & 1] & "," & the number of lines of the keys of a
  set the caseSensitive to false
  put "caseless again" & tab & a["key" & 1] & "," & a["kEy1"]
  put "lit" into b["Lit" & "eral"]
  put "t" & "x" into tKey
  put 5 into b[tKey]
  put "literal" & tab & b["literal"] & "," & b["t" & "X"] & "," & b[tKey]
  put "x" after b["lit" & "eral"]
  add 1 to b["T" & "X"]
  put "changed" & tab & b["LITERAL"] & "," & b["tx"]
  delete variable b["LIT" & "ERAL"]
  put "deleted" & tab & the keys of b & "," & b["tx"] & "," & b["Literal"]
  put 1.0 into c["n" & 1]
  put "one" into c[1]
  put "two" into c["2" & ""]
  put "zero one" into c["0" & 1]
  put 3 into c[1 + 2]
  put "forms" & tab & c["N1"] & "," & c[2] & "," & c["1" & ""] & "," & c["01"] & "," & c["3" & ""]
  put the keys of c into tKeys
  replace return with "," in tKeys
  put "keys" & tab & tKeys
  put "empty" into d["" & ""]
  put "zhe" into d[numToCodepoint(1046) & ""]
  put "e acute" into d["e" & numToCodepoint(769)]
  put "unicode" & tab & d[empty] & "," & d[numToCodepoint(1078)] & "," & d[numToCodepoint(233)] & "," & d[numToCodepoint(201)] & "," & the number of lines of the keys of d
  put a into e
  put 9 into e["key" & 1]
  put "copies" & tab & a["key1"] & "," & e["key1"]
  put empty into w
  repeat for each key k in b
    put k & ";" after w
  end repeat
  put "walk" & tab & w & ("TX" is among the keys of b) & "," & ("LITERAL" is among the keys of b)
  put "x" into f["p" & 1]["q"]
  put "y" into f["P1"]["r"]
  put "path" & tab & f["p1"]["q"] & f["P" & 1]["r"] & "," & the keys of f
  Bump f["p" & 2]
  put "reference" & tab & f["P2"]
  repeat 70 times
    put "L" after tLong
  end repeat
  put 7 into g[tLong & 1]
  put 8 into g["k" & 1]
  add 1 to g[tLong & "1"]
  set the numberFormat to "0.00"
  put 1 * 2 into n
  put "nf" into g["k" & n & 1.5]
  set the numberFormat to "0.######"
  put the keys of g into tKeys
  replace tLong with "long" in tKeys
  replace return with "," in tKeys
  put "long and formatted" & tab & g[tLong & "1"] & "," & g["K1"] & "," & g["k2.001.5"] & "," & tKeys
  quit 0
end startUp

on Bump @x
  put "bumped" into x
end Bump
)";

// Runs a whole script (with its own startUp) as a program in a folder of its own: its answers,
// each put as "label<TAB>answer".
std::map<std::string, std::string> RunForAnswers(const char *script)
{
    char name[] = "/tmp/zv-arrays-XXXXXX";
    EXPECT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    std::string program = PackScriptProject(folder, script, "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder, {.seconds = 120});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    RemoveTree(folder);
    return TabbedAnswers(outcome.out);
}

TEST(ArrayWalksTest, KeysMadeAsTextActAsNamedKeys)
{
    std::map<std::string, std::string> answers = RunForAnswers(kTextKeys);
    const std::pair<const char *, const char *> expected[] = {
        {"caseless", "2,Key1"},
        {"sensitive", "2,3,,2"},
        {"caseless again", "2,2"},
        {"literal", "lit,5,5"},
        {"changed", "litx,6"},
        {"deleted", "tx,6,"},
        {"forms", "1.0,two,one,zero one,3"},
        {"keys", "n1,1,2,01,3"},
        {"unicode", "empty,zhe,e acute,e acute,3"},
        {"copies", "2,9"},
        {"walk", "tx;true,false"},
        {"path", "xy,p1"},
        {"reference", "bumped"},
        {"long and formatted", "8,8,nf,k1,k2.001.5,long1"},
    };
    for (auto &[label, answer] : expected)
        EXPECT_EQ(answers[label], answer) << label;
}

// The table's order through removals: a removed slot stays marked until a rebuild, a new key
// takes the empty slot that ends its probe (a marked one only when the probe meets no empty
// slot), a table shrinks once its count falls two steps below its load, keys removed newest first
// included, and a copy changed apart keeps the order of the table it was copied from. Python works the table out as stores,
// removals and rebuilds in that order make it; each answer is the walk's keys with their values.
const char kRemovalJudge[] = R"(capacities = [0, 3, 7, 13, 23, 41, 71, 127, 191, 251, 383, 631, 1087, 1723, 2803, 4523, 7351, 11959, 19447]
thresholds = [0, 3, 6, 11, 19, 32, 52, 85, 118, 155, 237, 390, 672, 1065, 1732, 2795, 4543, 7391, 12019]
REMOVED = object()
def name_hash(text):
    h = 0x811C9DC5
    for c in text.lower().encode('ascii'):
        h = ((h ^ c) * 16777619 * 16777619) & 0xFFFFFFFF
    return h
class Table:
    def __init__(self):
        self.slots, self.index, self.values = [], 0, {}
    def copy(self):
        t = Table()
        t.slots, t.index, t.values = list(self.slots), self.index, dict(self.values)
        return t
    def probe(self, key):
        n = len(self.slots)
        if n == 0:
            return False, -1
        i, removed = name_hash(key) % n, -1
        for _ in range(n):
            k = self.slots[i]
            if k is None:
                return False, i
            if k is REMOVED:
                removed = i if removed < 0 else removed
            elif k == key:
                return True, i
            i = (i + 1) % n
        return False, removed
    def rebuild(self, target):
        self.index = next(i for i in range(len(thresholds)) if thresholds[i] >= target)
        old, self.slots = self.slots, [None] * capacities[self.index]
        for k in old:
            if k is not None and k is not REMOVED:
                i = name_hash(k) % len(self.slots)
                while self.slots[i] is not None:
                    i = (i + 1) % len(self.slots)
                self.slots[i] = k
    def store(self, key, value):
        found, slot = self.probe(key)
        if not found:
            if slot < 0 or len(self.values) >= thresholds[self.index]:
                self.rebuild(len(self.values) + 1)
                found, slot = self.probe(key)
            self.slots[slot] = key
        self.values[key] = value
    def remove(self, key):
        found, slot = self.probe(key)
        if found:
            self.slots[slot] = REMOVED
            del self.values[key]
            if self.index > 2 and len(self.values) < thresholds[self.index - 2]:
                self.rebuild(len(self.values))
    def walk(self):
        return ','.join('%s:%s' % (k, self.values[k]) for k in self.slots if k is not None and k is not REMOVED)
a = Table()
for i in range(1, 2701):
    a.store('k%d' % i, i)
for i in range(1, 1901):
    a.remove('k%d' % i)
    a.store('j%d' % i, i * 2)
print('swapped\t' + a.walk())
for i in range(1, 201):
    a.store('m%d' % i, i)
print('grown\t' + a.walk())
b = a.copy()
for i in range(1, 301):
    b.remove('j%d' % (i * 3))
    b.store('c%d' % i, -i)
print('copy\t' + b.walk())
print('original\t' + a.walk())
for i in range(1, 1901):
    a.remove('j%d' % i)
for i in range(1, 101):
    a.store('n%d' % i, i)
    a.remove('m%d' % i)
for i in range(100, 90, -1):
    a.remove('n%d' % i)
for i in range(1, 6):
    a.store('p%d' % i, i)
print('shrunk\t' + a.walk())
)";

const char kRemovalScript[] = R"(on startUp
  repeat with i = 1 to 2700
    put i into a["k" & i]
  end repeat
  repeat with i = 1 to 1900
    delete variable a["k" & i]
    put i * 2 into a["j" & i]
  end repeat
  Walk "swapped", a
  repeat with i = 1 to 200
    put i into a["m" & i]
  end repeat
  Walk "grown", a
  put a into b
  repeat with i = 1 to 300
    delete variable b["j" & i * 3]
    put -i into b["c" & i]
  end repeat
  Walk "copy", b
  Walk "original", a
  repeat with i = 1 to 1900
    delete variable a["j" & i]
  end repeat
  repeat with i = 1 to 100
    put i into a["n" & i]
    delete variable a["m" & i]
  end repeat
  repeat with i = 100 down to 91
    delete variable a["n" & i]
  end repeat
  repeat with i = 1 to 5
    put i into a["p" & i]
  end repeat
  Walk "shrunk", a
  quit 0
end startUp

on Walk pLabel, pArray
  put empty into w
  repeat for each key k in pArray
    put k & ":" & pArray[k] & "," after w
  end repeat
  put pLabel & tab & char 1 to -2 of w
end Walk
)";

TEST(ArrayWalksTest, KeysKeepTheirTableOrderThroughRemovalsAndCopies)
{
    std::vector<std::string> judged = RunPython(kRemovalJudge, {});
    ASSERT_EQ(judged.size(), 5u) << "python3 did not answer";
    std::string all;
    for (const std::string &line : judged)
        all += line + "\n";
    std::map<std::string, std::string> expected = TabbedAnswers(all);
    std::map<std::string, std::string> answers = RunForAnswers(kRemovalScript);
    for (const char *label : {"swapped", "grown", "copy", "original", "shrunk"})
    {
        EXPECT_FALSE(expected[label].empty()) << label;
        EXPECT_EQ(answers[label], expected[label]) << label;
    }
}

// An element whose key is joined of plain operands, added to or subtracted from a variable: its
// number, whatever the element holds (a whole or real number, text that is a number, nothing, an
// array or text that is no number), under either case option and a numberFormat, in a run, into
// a global, a text and an unset variable; a key that calls a function is evaluated once. The
// answers are the unchanged engine's, checked by hand.
const char kElementSums[] = R"(on startUp
  global gTotal, gCalls
  repeat with i = 1 to 5
    put i into a["k" & i]
  end repeat
  put 2.5 into a["k" & 6]
  put -4 into a["k" & 7]
  put "3" into a["t" & 1]
  put " 1.0" into a["t" & 2]
  put "abc" into a["t" & 3]
  put "x" into a["n" & 1]["inner"]
  put 1.5 into tN
  set the numberFormat to "0.00"
  put 7 into a["f" & tN]
  set the numberFormat to "0.######"
  put 0 into s
  repeat with i = 1 to 7
    add a["k" & i] to s
  end repeat
  put "numbers" & tab & s
  put 100 into s
  repeat with i = 1 to 7
    subtract a["k" & i] from s
  end repeat
  put "subtracted" & tab & s
  put 0 into s
  add a["t" & 1] to s
  add a["t" & 2] to s
  add a["missing" & 1] to s
  put "texts and missing" & tab & s
  put 0 into s
  try
    add a["t" & 3] to s
  catch e
    put "not a number" & tab & s & "," & (e is not empty)
  end try
  try
    add a["n" & 1] to s
  catch e
    put "an array" & tab & s & "," & (e is not empty)
  end try
  put 0 into s
  add a["K" & 2] to s
  set the caseSensitive to true
  add a["K" & 3] to s
  add a["k" & 4] to s
  set the caseSensitive to false
  put "case" & tab & s
  put 0 into s
  set the numberFormat to "0.00"
  add a["f" & tN] to s
  set the numberFormat to "0.######"
  add a["f" & "1.50"] to s
  add a["f" & tN] to s
  put "formatted key" & tab & s
  repeat with i = 1 to 3
    put i * 10 into r[i]
  end repeat
  put 0 into s
  add r["" & 2] to s
  add r[3 & ""] to s
  add r["0" & 1] to s
  put "run" & tab & s
  put 0 into gCalls
  put 0 into s
  add a[Counted("k") & 5] to s
  put "evaluated once" & tab & s & "," & gCalls
  put 1 into gTotal
  add a["k" & 5] to gTotal
  put "10" into tText
  add a["k" & 6] to tText
  add a["k" & 1] to tUnset
  put "destinations" & tab & gTotal & "," & tText & "," & tUnset
  put "text" into v
  put 0 into s
  add v["k" & 1] to s
  put "no array" & tab & s
  put 0 into s
  multiply a["k" & 2] by 3
  add a["k" & 2] to s
  put "changed" & tab & s
  quit 0
end startUp

function Counted p
  global gCalls
  add 1 to gCalls
  return p
end Counted
)";

TEST(ArrayWalksTest, ElementsOfJoinedKeysAddAsTheirNumbers)
{
    std::map<std::string, std::string> answers = RunForAnswers(kElementSums);
    const std::pair<const char *, const char *> expected[] = {
        {"numbers", "13.5"},
        {"subtracted", "86.5"},
        {"texts and missing", "4"},
        {"not a number", "0,true"},
        {"an array", "0,true"},
        {"case", "6"},
        {"formatted key", "14"},
        {"run", "50"},
        {"evaluated once", "5,1"},
        {"destinations", "6,12.5,1"},
        {"no array", "0"},
        {"changed", "6"},
    };
    for (auto &[label, answer] : expected)
        EXPECT_EQ(answers[label], answer) << label;
}

} // namespace
