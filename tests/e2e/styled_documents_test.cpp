// Styled text from documents that other programs read or wrote: LibreOffice writes RTF from an
// HTML file made here and its own text export of that RTF judges the text a field takes from it.
// A script in the engine run as a process sets a field's rtfText from the file and writes the
// field's text as UTF-8.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"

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

} // namespace
