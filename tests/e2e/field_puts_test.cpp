// Putting text into pieces of a styled field from a script, in the engine run as a process: the
// text outside the piece keeps its styles, lines and items made past the end leave the styles of
// the lines before them, the whole field put into is plain text, and a Unicode put reads UTF-16. Python's HTML parser reads
// the field's htmlText into runs of bold and italic text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "support/python_judge.h"

namespace
{

// Reads htmlText lines (hex) and prints, for each, its paragraphs joined by " | ", each
// paragraph its runs joined by " ", each run "style:text" ("-" for plain, "b", "i", "bi").
const char kRuns[] = R"PY(
import sys
from html.parser import HTMLParser

class Runs(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.paragraphs, self.bold, self.italic = [], 0, 0
    def handle_starttag(self, tag, attrs):
        if tag == 'p': self.paragraphs.append([])
        if tag == 'b': self.bold += 1
        if tag == 'i': self.italic += 1
    def handle_endtag(self, tag):
        if tag == 'b': self.bold -= 1
        if tag == 'i': self.italic -= 1
    def handle_data(self, data):
        if not self.paragraphs or data == '\n': return
        style = ('b' if self.bold else '') + ('i' if self.italic else '') or '-'
        runs = self.paragraphs[-1]
        if runs and runs[-1][0] == style: runs[-1][1] += data
        else: runs.append([style, data])

for hexed in sys.argv[1:]:
    parser = Runs()
    parser.feed(bytes.fromhex(hexed).decode('latin-1'))
    print(' | '.join(' '.join(s + ':' + t for s, t in p) for p in parser.paragraphs))
)PY";

struct PutCase
{
    const char *name;
    const char *body; // runs with a field "f" on the card; its htmlText is read afterwards
    const char *runs; // what Python reads from that htmlText
};

const PutCase kCases[] = {
    {"after a char of a bold word",
     "put \"hello world\" into fld \"f\"\nset the textStyle of word 1 of fld \"f\" to \"bold\"\n"
     "put \"X\" after char 2 of fld \"f\"",
     "b:heXllo -: world"},
    {"into the plain word after a bold one",
     "put \"hello world\" into fld \"f\"\nset the textStyle of word 1 of fld \"f\" to \"bold\"\n"
     "put \"Y\" into word 2 of fld \"f\"",
     "b:hello -: Y"},
    {"before an italic word",
     "put \"one two\" into fld \"f\"\nset the textStyle of word 2 of fld \"f\" to \"italic\"\n"
     "put \"Z\" before word 1 of fld \"f\"",
     "-:Zone  i:two"},
    {"into a line past the end",
     "put \"a\" & return & \"b\" into fld \"f\"\nset the textStyle of line 1 of fld \"f\" to \"italic\"\n"
     "put \"c\" into line 4 of fld \"f\"",
     "i:a | -:b |  | -:c"},
    // New text takes the style of the text it follows, as typed text does.
    {"into an item of a line past the end of a bold line",
     "put \"a,b\" into fld \"f\"\nset the textStyle of line 1 of fld \"f\" to \"bold\"\n"
     "put \"z\" into item 3 of line 2 of fld \"f\"",
     "b:a,b | b:,,z"},
    {"after an item past the end of a bold line",
     "put \"a\" & return & \"x\" into fld \"f\"\nset the textStyle of line 1 of fld \"f\" to \"bold\"\n"
     "put \"w\" after item 3 of line 2 of fld \"f\"",
     "b:a | -:x,,w"},
    {"into the whole field after a bold last word",
     "put \"hello world\" into fld \"f\"\nset the textStyle of word 2 of fld \"f\" to \"bold\"\n"
     "put \"hello world\" into fld \"f\"",
     "-:hello world"},
    {"into every char of a field",
     "put \"ab\" into fld \"f\"\nset the textStyle of char 2 of fld \"f\" to \"bold\"\n"
     "put \"cd\" into char 1 to 2 of fld \"f\"",
     "-:cd"},
    // A Unicode put reads its data as UTF-16.
    {"unicode after a bold word",
     "put \"ab cd\" into fld \"f\"\nset the textStyle of word 2 of fld \"f\" to \"bold\"\n"
     "put unicode textEncode(\"XY\", \"UTF-16\") before word 2 of fld \"f\"",
     "-:ab XY b:cd"},
    {"unicode into the whole field",
     "put \"ab\" into fld \"f\"\nput unicode textEncode(\"pq\", \"UTF-16\") into fld \"f\"", "-:pq"},
    {"deleting a word",
     "put \"one two three\" into fld \"f\"\nset the textStyle of word 3 of fld \"f\" to \"bold\"\n"
     "delete word 2 of fld \"f\"",
     "-:one  b:three"},
};

class FieldPutsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-field-puts-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    std::string folder_;
};

TEST_F(FieldPutsTest, TextOutsideThePieceKeepsItsStyles)
{
    // Each case on a field of its own; one line of hex htmlText each on the standard output.
    std::string script = "on startUp\n  create stack \"Puts\"\n  set the defaultStack to \"Puts\"\n";
    for (const PutCase &c : kCases)
    {
        script += "  create field \"f\"\n";
        std::istringstream lines(c.body);
        std::string line;
        while (std::getline(lines, line))
            script += "  " + line + "\n";
        script += "  put hex(the htmlText of fld \"f\")\n  delete fld \"f\"\n";
    }
    script += "  quit 0\nend startUp\n"
              "function hex pText\n  local tHex\n  repeat for each char c in pText\n"
              "    put format(\"%02x\", charToNum(c)) after tHex\n  end repeat\n  return tHex\nend hex\n";
    std::string program = PackScriptProject(folder_, script, "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder_, {.seconds = 30});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;

    std::vector<std::string> hexed;
    std::istringstream out(outcome.out);
    std::string line;
    while (std::getline(out, line))
        if (!line.empty())
            hexed.push_back(line);
    ASSERT_EQ(hexed.size(), std::size(kCases)) << outcome.out;
    std::vector<std::string> runs = RunPython(kRuns, hexed);
    ASSERT_EQ(runs.size(), std::size(kCases));
    for (size_t i = 0; i < runs.size(); i++)
        EXPECT_EQ(runs[i], kCases[i].runs) << kCases[i].name;
}

} // namespace
