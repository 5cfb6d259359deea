// Styled text from documents that other programs read or wrote: LibreOffice writes RTF from an
// HTML file made here and its own text export of that RTF judges the text a field takes from it;
// Python's html.parser, with the charset a browser would take, judges the words of HTML files.
// A script in the engine run as a process sets a field's rtfText or htmlText from each file and
// writes the field's text as UTF-8, with each line's list attributes where the layout matters.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "support/python_judge.h"

namespace
{

class StyledDocumentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-styled-documents-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    // Runs the handler body in the engine without a user interface, with the test's folder in
    // tFolder and a field "f" on the card.
    Outcome RunBody(const std::string &body)
    {
        std::string script = "on startUp\n  put \"" + folder_ + "\" into tFolder\n  create stack \"Docs\"\n"
                             "  set the defaultStack to \"Docs\"\n  create field \"f\"\n" +
                             body + "  quit 0\nend startUp\n";
        return RunProgram(PackScriptProject(folder_, script, ""), {"-ui"}, folder_, {.seconds = 60});
    }

    // LibreOffice converts the file in the test's folder to the format ("rtf:Rich Text Format").
    bool Convert(const std::string &file, const std::string &format)
    {
        std::string command = "cd " + folder_ + " && HOME=" + folder_ + " soffice --headless --norestore --convert-to '" +
                              format + "' --outdir " + folder_ + " " + file + " >/dev/null 2>&1";
        return system(command.c_str()) == 0;
    }

    // The lines of a text file LibreOffice or the engine wrote, without a byte-order mark, line
    // ends or empty lines at the end.
    std::vector<std::string> Lines(const std::string &file)
    {
        std::string bytes;
        EXPECT_TRUE(ReadFile(folder_ + "/" + file, bytes)) << file;
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
            bytes.erase(0, 3);
        std::vector<std::string> lines;
        std::istringstream in(bytes);
        std::string line;
        while (std::getline(in, line))
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    }

    std::string folder_;
};

// LibreOffice writes a non-breaking space as "\~", an optional hyphen as "\-" and a
// non-breaking hyphen as "\_": the field takes each as its character, so the words on either side
// stay apart, and its rtfText writes them back the same way.
TEST_F(StyledDocumentsTest, RTFControlSymbolsAreTheirCharacters)
{
    ASSERT_TRUE(WriteFile(folder_ + "/doc.html",
                          "<html><head><meta charset=\"utf-8\"></head><body>\n"
                          "<p>GNU\u00A0GENERAL PUBLIC LICENSE, Version\u00A03, 29\u00A0June\u00A02007</p>\n"
                          "<p>Every word is kept: hy\u00ADphen\u00ADated, non\u2011breaking and 10\u00A0km.</p>\n"
                          "</body></html>\n"));
    ASSERT_TRUE(Convert("doc.html", "rtf:Rich Text Format")) << "soffice must be installed (scripts/install-deps)";
    std::string rtf;
    ASSERT_TRUE(ReadFile(folder_ + "/doc.rtf", rtf));
    for (const char *symbol : {"GNU\\~GENERAL", "hy\\-phen", "non\\_breaking"})
        ASSERT_NE(rtf.find(symbol), std::string::npos) << "LibreOffice wrote no " << symbol;
    ASSERT_TRUE(Convert("doc.rtf", "txt:Text (encoded):UTF8"));
    std::vector<std::string> judged = Lines("doc.txt");
    ASSERT_EQ(judged.size(), 2u);

    Outcome outcome = RunBody("  set the rtfText of fld \"f\" to URL (\"binfile:\" & tFolder & \"/doc.rtf\")\n"
                              "  put textEncode(the text of fld \"f\", \"UTF-8\") into URL (\"binfile:\" & tFolder & \"/field.txt\")\n"
                              "  put the rtfText of fld \"f\" into URL (\"binfile:\" & tFolder & \"/back.rtf\")\n"
                              "  set the rtfText of fld \"f\" to the rtfText of fld \"f\"\n"
                              "  put textEncode(the text of fld \"f\", \"UTF-8\") into URL (\"binfile:\" & tFolder & \"/again.txt\")\n");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_EQ(Lines("field.txt"), judged);
    EXPECT_EQ(Lines("again.txt"), judged);

    std::string back;
    ASSERT_TRUE(ReadFile(folder_ + "/back.rtf", back));
    for (const char *symbol : {"GNU\\~GENERAL", "hy\\-phen", "non\\_breaking", "10\\~km"})
        EXPECT_NE(back.find(symbol), std::string::npos) << symbol << " in\n" << back;
    ASSERT_TRUE(Convert("back.rtf", "txt:Text (encoded):UTF8"));
    EXPECT_EQ(Lines("back.txt"), judged);
}

// The words of an HTML file as a browser reads it: decoded in the charset its first meta that
// names one gives (Windows-1252 when none does), the text outside tags with its references
// resolved. For each file given, prints the judge's words and then those of the engine's text
// file beside it (FILE.out, UTF-8), each line the words joined by single spaces.
const char kWords[] = R"PY(
import re, sys
from html.parser import HTMLParser

class Charset(HTMLParser):
    def __init__(self):
        super().__init__()
        self.name = None
    def handle_starttag(self, tag, attrs):
        if tag != 'meta' or self.name: return
        a = dict(attrs)
        if a.get('charset'):
            self.name = a['charset'].strip()
        elif (a.get('http-equiv') or '').lower() == 'content-type':
            m = re.search(r'charset\s*=\s*["\']?([^"\'\s;]+)', a.get('content') or '', re.I)
            if m: self.name = m.group(1)

class Text(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.words = []
    def handle_data(self, data):
        self.words += data.split()

for path in sys.argv[1:]:
    raw = open(path, 'rb').read()
    probe = Charset()
    probe.feed(raw.decode('latin-1'))
    text = Text()
    text.feed(raw.decode(probe.name or 'cp1252'))
    print(' '.join(text.words))
    print(' '.join(open(path + '.out', encoding='utf-8').read().split()))
)PY";

struct DocumentCase
{
    const char *name;
    std::string html;
};

// UTF-8 text with characters outside Windows-1252 and inside it, after the head each case gives.
const std::string kUTF8Body = "</head><body><p>Caf\u00E9 cr\u00E8me, ImageMagick\u00AE \u2013 \u201Cquoted\u201D "
                              "\u4E2D\u6587 na\u00EFve</p></body></html>\n";

const DocumentCase kCharsetCases[] = {
    {"a charset in capitals", "<html><head><meta charset=\"UTF-8\">" + kUTF8Body},
    {"a later meta without a charset",
     "<html><head><meta charset=\"utf-8\">\n<meta name=\"generator\" content=\"LibreOffice\">" + kUTF8Body},
    {"a content type in capitals, then a description",
     "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
     "<meta name=\"description\" content=\"A manual page\">" + kUTF8Body},
    // A meta that only mentions UTF-8 names no charset: the text stays Windows-1252.
    {"keywords that mention utf-8",
     "<html><head><meta name=\"keywords\" content=\"utf-8, encodings\"></head><body><p>caf\xE9 \xAE \x96 "
     "na\xEFve</p></body></html>\n"},
};

// Each document's text, as the field takes it from its htmlText, has every word the judge reads,
// in its order.
TEST_F(StyledDocumentsTest, HTMLCharsetsAreTheOnesTheDocumentsName)
{
    std::string body;
    std::vector<std::string> files;
    for (size_t i = 0; i < std::size(kCharsetCases); i++)
    {
        std::string file = folder_ + "/doc" + std::to_string(i) + ".html";
        ASSERT_TRUE(WriteFile(file, kCharsetCases[i].html));
        files.push_back(file);
        body += "  set the htmlText of fld \"f\" to URL (\"binfile:" + file + "\")\n"
                "  put textEncode(the text of fld \"f\", \"UTF-8\") into URL (\"binfile:" + file + ".out\")\n";
    }
    Outcome outcome = RunBody(body);
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    std::vector<std::string> words = RunPython(kWords, files);
    ASSERT_EQ(words.size(), 2 * files.size());
    for (size_t i = 0; i < files.size(); i++)
    {
        EXPECT_FALSE(words[2 * i].empty());
        EXPECT_EQ(words[2 * i + 1], words[2 * i]) << kCharsetCases[i].name;
    }
}

// Text that stands in a list outside any item (a table, a paragraph, a lead-in) keeps its words
// as paragraphs of its own at the list's indent, with no marker and no number of its own; the
// spaces that lay out the source between items make no paragraph.
TEST_F(StyledDocumentsTest, HTMLListTextOutsideItemsIsKept)
{
    const char kDocument[] = "<html><head><meta charset=\"utf-8\"></head><body>\n"
                             "<p>Before the list</p>\n"
                             "<ul>\n"
                             "  <li>first item</li>\n"
                             "  <table>\n"
                             "    <tr>\n"
                             "      <td>Option</td>\n"
                             "      <td>Meaning</td>\n"
                             "    </tr>\n"
                             "  </table>\n"
                             "  <p>A paragraph of the list</p>\n"
                             "  <li>second item</li>\n"
                             "  <ol start=\"3\">Counted from three:\n"
                             "    <li>third</li>\n"
                             "    <li>fourth</li>\n"
                             "  </ol>\n"
                             "  Closing words\n"
                             "</ul>\n"
                             "<p>After the list</p>\n"
                             "</body></html>\n";
    std::string file = folder_ + "/list.html";
    ASSERT_TRUE(WriteFile(file, kDocument));
    Outcome outcome = RunBody(
        "  set the htmlText of fld \"f\" to URL (\"binfile:" + file + "\")\n"
        "  put textEncode(the text of fld \"f\", \"UTF-8\") into URL (\"binfile:" + file + ".out\")\n"
        "  repeat with i = 1 to the number of lines of fld \"f\"\n"
        "    put the listStyle of line i of fld \"f\" & \"/\" & the listDepth of line i of fld \"f\" & \"/\" & "
        "the listIndex of line i of fld \"f\" & \":\" & line i of fld \"f\" & return\n"
        "  end repeat\n");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    std::vector<std::string> words = RunPython(kWords, {file});
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[1], words[0]);

    // Each line's attributes and its text with its runs of spaces made one.
    std::vector<std::string> lines;
    std::istringstream out(outcome.out);
    std::string line;
    while (std::getline(out, line))
    {
        std::string collapsed;
        for (char c : line)
            if (c != ' ' || (!collapsed.empty() && collapsed.back() != ' ' && collapsed.back() != ':'))
                collapsed += c;
        while (!collapsed.empty() && collapsed.back() == ' ')
            collapsed.pop_back();
        lines.push_back(collapsed);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "//:Before the list", "disc/1/:first item", "skip/1/:Option Meaning",
                         "skip/1/:A paragraph of the list", "disc/1/:second item", "skip/2/:Counted from three:",
                         "decimal/2/3:third", "decimal/2/:fourth", "skip/1/:Closing words", "//:After the list"}))
        << outcome.out;
}

} // namespace
