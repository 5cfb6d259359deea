// Printing from scripts in the built engine to the system's printers, on the virtual X server
// (whose display hands out the system printer) with the private print server of the tests and
// its queues "zv-paper" (colour, duplex, Letter and A4; the default) and "zv-plain" (grey, Letter
// only). Scripts read and set the printer's properties, which are judged against what lpstat
// reports; cards printed to a queue are judged in the document the queue's device received (pdfinfo,
// pdftotext) and in the job lpstat lists; output to a file writes the document there and spools no
// job. The print and page-setup dialogs are driven with xdotool while a script waits in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/xvfb.h"
#include "e2e/process.h"
#include "support/cupsd.h"

namespace
{
std::string Tool(const std::string &command)
{
    std::string output;
    cupsd::Run(command, &output);
    return output;
}

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

std::string Field(const std::string &info, const std::string &key)
{
    size_t at = info.find(key + ":");
    if (at == std::string::npos)
        return "";
    size_t start = info.find_first_not_of(' ', at + key.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

std::vector<std::string> SortedLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

class PrintingCupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(cupsd::Shared(server, error)) << error;
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        // GTK's dialogs keep their choices in a settings store of their own, not the user's.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        char name[] = "/tmp/zv-printing-cups-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    // Runs the body after a card with a field is made (FOLDER stands for the test's folder,
    // quoted); answers what the body put into the variable tLog.
    // Handlers go after the openStack handler; meanwhile runs while the program does.
    std::string Run(const std::string &body, const std::string &handlers = "",
                    const std::function<void()> &meanwhile = nullptr)
    {
        std::string text = body;
        for (size_t at = text.find("FOLDER"); at != std::string::npos; at = text.find("FOLDER"))
            text.replace(at, 6, "\"" + folder_ + "\"");
        std::string script = "on openStack\n"
                             "  set the rect of this stack to \"100,100,500,400\"\n"
                             "  create field \"Label\"\n"
                             "  set the rect of field \"Label\" to \"20,30,220,60\"\n"
                             "  put \"Hello printer\" into field \"Label\"\n" +
                             text + "  put tLog into url (\"binfile:\" & \"" + folder_ + "/log.txt\")\n"
                             "  quit 0\nend openStack\n" + handlers;
        std::string program = PackScriptProject(folder_, script, "");
        pid_t pid = StartProgram(program, {}, folder_, {.seconds = 120});
        if (meanwhile)
            meanwhile();
        Outcome outcome = FinishProgram(pid, folder_);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        std::string log;
        ReadFile(folder_ + "/log.txt", log);
        return log;
    }

    // The job numbers lpstat lists for the queue, whatever their state.
    std::vector<int> Jobs(const std::string &queue)
    {
        std::vector<int> jobs;
        std::stringstream in(Tool("lpstat -W all -o " + queue));
        std::string line, prefix = queue + "-";
        while (std::getline(in, line))
            if (line.rfind(prefix, 0) == 0)
                jobs.push_back(atoi(line.c_str() + prefix.size()));
        return jobs;
    }

    // The scheduler's own record of a job's attributes.
    std::string JobRecord(int job)
    {
        char name[32];
        snprintf(name, sizeof name, "/spool/c%05d", job);
        std::ifstream in(server->Folder() + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    cupsd::Server *server = nullptr;
    std::string folder_;
};

// What the print system lists, and the default destination it names.
TEST_F(PrintingCupsTest, ThePrintersAreTheQueuesAndTheDefaultIsTheServers)
{
    std::string out = Run("  put the availablePrinters into tLog\n"
                          "  put return & \"name:\" & the printerName after tLog\n"
                          // The window system's display has the system's print dialogs.
                          "  put return & \"selector:\" & the systemPrintSelector after tLog\n");
    size_t at = out.find("\nname:");
    ASSERT_NE(at, std::string::npos) << out;
    std::string queues;
    ASSERT_EQ(cupsd::Run("lpstat -e", &queues), 0) << queues;
    EXPECT_EQ(SortedLines(out.substr(0, at)), SortedLines(queues));
    EXPECT_EQ(SortedLines(queues), (std::vector<std::string>{"zv-paper", "zv-plain"}));
    std::string destination;
    cupsd::Run("lpstat -d", &destination);
    EXPECT_TRUE(Contains(destination, ": zv-paper")) << destination;
    EXPECT_EQ(out.substr(at + 1), "name:zv-paper\nselector:true");
}

// Each row sets a property (or names another printer) and reads the printer back; the rows run
// in order in one script, each on what the rows before it left.
TEST_F(PrintingCupsTest, PropertiesReadBackWhatWasSet)
{
    struct Case
    {
        const char *set, *expected; // expected: the result after the set, then the read-back
    };
    const Case kCases[] = {
        {"set the printerName to \"zv-plain\"", "|zv-plain|collate,copies|612,792|portrait|1|none|false|false"},
        // An unknown name keeps the printer, and the result says so.
        {"set the printerName to \"zv-none\"", "unknown printer|zv-plain|collate,copies|612,792|portrait|1|none|false|false"},
        {"set the printerName to \"zv-paper\"", "|zv-paper|collate,copies,color,duplex|612,792|portrait|1|none|true|false"},
        {"set the printPaperSize to \"595,842\"", "|zv-paper|collate,copies,color,duplex|595,842|portrait|1|none|true|false"},
        {"set the printPaperOrientation to \"landscape\"",
         "|zv-paper|collate,copies,color,duplex|595,842|landscape|1|none|true|false"},
        {"set the printCopies to 3", "|zv-paper|collate,copies,color,duplex|595,842|landscape|3|none|true|false"},
        {"set the printDuplex to \"long edge\"",
         "|zv-paper|collate,copies,color,duplex|595,842|landscape|3|long edge|true|false"},
        {"set the printColors to false", "|zv-paper|collate,copies,color,duplex|595,842|landscape|3|long edge|false|false"},
        {"set the printCollate to true", "|zv-paper|collate,copies,color,duplex|595,842|landscape|3|long edge|false|true"},
    };
    const std::string report = "  put the printerName & \"|\" & the printerFeatures & \"|\" & the printPaperSize & "
                               "\"|\" & the printPaperOrientation & \"|\" & the printCopies & \"|\" & the printDuplex & "
                               "\"|\" & the printColors & \"|\" & the printCollate & return after tLog\n";
    std::string body;
    for (const Case &c : kCases)
        body += std::string("  ") + c.set + "\n  put the result & \"|\" after tLog\n" + report;
    std::string out = Run(body);
    std::vector<std::string> lines;
    std::stringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), std::size(kCases)) << out;
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_EQ(lines[i], kCases[i].expected) << kCases[i].set;
}

// Every setting the printer keeps, one line.
const char *const kReportHandler =
    "function Report\n"
    "  return the printerName & \"|\" & the printPaperSize & \"|\" & the printPaperOrientation & \"|\" & "
    "the printCopies & \"|\" & the printDuplex & \"|\" & the printColors & \"|\" & the printCollate\n"
    "end Report\n";

// The settings value brings back everything it was taken with; values it cannot be (cut short,
// its container or its entries spoiled, not settings at all) leave the settings as they were and
// say "unknown printer".
TEST_F(PrintingCupsTest, TheSettingsRoundTripAndABadValueKeepsThePrevious)
{
    struct Case
    {
        const char *what, *value;
    };
    const Case kBad[] = {
        {"not settings", "\"garbage\""},
        {"cut short", "char 1 to -3 of tSaved"},
        {"another container", "\"X\" & char 2 to -1 of tSaved"},
        {"bytes after it", "tSaved & \"extra\""},
    };
    std::string body = "  set the printerName to \"zv-paper\"\n"
                       "  set the printPaperSize to \"595,842\"\n"
                       "  set the printPaperOrientation to \"landscape\"\n"
                       "  set the printCopies to 2\n"
                       "  set the printDuplex to \"short edge\"\n"
                       "  set the printColors to false\n"
                       "  set the printCollate to true\n"
                       "  put the printerSettings into tSaved\n"
                       "  put \"saved:\" & Report() & return after tLog\n"
                       "  put \"container:\" & char 1 to 4 of tSaved & return after tLog\n"
                       "  set the printerName to \"zv-plain\"\n"
                       "  set the printCopies to 4\n"
                       "  set the printPaperOrientation to \"portrait\"\n"
                       "  put \"other:\" & Report() & return after tLog\n";
    for (const Case &c : kBad)
        body += std::string("  set the printerSettings to ") + c.value + "\n" +
                "  put \"bad:\" & the result & \"|\" & Report() & return after tLog\n";
    body += "  set the printerSettings to tSaved\n"
            "  put \"restored:\" & the result & \"|\" & Report() & return after tLog\n"
            "  put \"again:\" & (the printerSettings is tSaved) & return after tLog\n"
            // The empty value is the default printer.
            "  set the printerName to \"zv-plain\"\n"
            "  set the printerSettings to empty\n"
            "  put \"empty:\" & the result & \"|\" & the printerName & return after tLog\n";
    std::string out = Run(body, kReportHandler);
    const std::string saved = "zv-paper|595,842|landscape|2|short edge|false|true";
    const std::string other = "zv-plain|612,792|portrait|4|none|false|false";
    std::string expected = "saved:" + saved + "\ncontainer:QDCT\nother:" + other + "\n";
    for (size_t i = 0; i < std::size(kBad); i++)
        expected += "bad:unknown printer|" + other + "\n";
    expected += "restored:|" + saved + "\nagain:true\nempty:|zv-paper\n";
    EXPECT_EQ(out, expected);
}

// Cards printed to the queues: the document the queue's device received has the pages and the
// paper the script asked for and the field's words; the scheduler lists the job as completed.
TEST_F(PrintingCupsTest, CardsPrintToAQueue)
{
    struct Case
    {
        const char *what, *queue, *body;
        const char *pages, *size, *option; // option: in the job's attributes, or null
    };
    const Case kCases[] = {
        {"one card to the default queue", "zv-paper", "  print this card\n", "1", "612 x 792 pts (letter)", nullptr},
        {"two pages on A4", "zv-paper",
         "  set the printPaperSize to \"595,842\"\n"
         "  create card\n"
         "  open printing\n"
         "  print card 1\n"
         "  print break\n"
         "  print card 2\n"
         "  close printing\n",
         "2", "595 x 842 pts (A4)", "iso_a4_210x297mm"},
        {"the other queue, two copies", "zv-plain",
         "  set the printerName to \"zv-plain\"\n"
         "  set the printCopies to 2\n"
         "  open printing\n"
         "  print this card\n"
         "  close printing\n",
         "1", "612 x 792 pts (letter)", "copies"},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.what);
        remove(server->Output(c.queue).c_str());
        std::vector<int> before = Jobs(c.queue);
        std::string out = Run(std::string(c.body) + "  put \"done:\" & the result after tLog\n");
        EXPECT_EQ(out, "done:");
        std::vector<int> after = Jobs(c.queue);
        ASSERT_EQ(after.size(), before.size() + 1) << Tool("lpstat -W all -o " + std::string(c.queue));
        int job = *std::max_element(after.begin(), after.end());
        ASSERT_TRUE(server->WaitForJob(c.queue, job)) << Tool("lpstat -l -o " + std::string(c.queue));
        std::string completed = Tool("lpstat -W completed -o " + std::string(c.queue));
        EXPECT_TRUE(Contains(completed, std::string(c.queue) + "-" + std::to_string(job) + " ")) << completed;
        std::string pdf = server->Output(c.queue);
        std::string info = Tool("pdfinfo " + cupsd::Quote(pdf));
        EXPECT_EQ(Field(info, "Pages"), c.pages) << info;
        EXPECT_EQ(Field(info, "Page size"), c.size) << info;
        EXPECT_TRUE(Contains(Tool("pdftotext " + cupsd::Quote(pdf) + " -"), "Hello printer"));
        if (c.option != nullptr)
            EXPECT_TRUE(Contains(JobRecord(job), c.option)) << c.option;
    }
}

// Output to a file writes the document there and spools nothing; the property reads back as it
// was set, and printing to the device again afterwards goes to the queue.
TEST_F(PrintingCupsTest, OutputToAFileWritesTheDocumentThere)
{
    std::vector<int> before = Jobs("zv-paper");
    std::string pdf = folder_ + "/card.pdf";
    std::string out = Run("  set the printerOutput to \"file:\" & FOLDER & \"/card.pdf\"\n"
                          "  put the printerOutput & return after tLog\n"
                          "  print this card\n"
                          "  put \"done:\" & the result & return after tLog\n"
                          "  set the printerOutput to \"device\"\n"
                          "  put the printerOutput after tLog\n");
    EXPECT_EQ(out, "file:" + pdf + "\ndone:\ndevice");
    std::string info = Tool("pdfinfo " + cupsd::Quote(pdf));
    EXPECT_EQ(Field(info, "Pages"), "1") << info;
    EXPECT_TRUE(Contains(Tool("pdftotext " + cupsd::Quote(pdf) + " -"), "Hello printer"));
    EXPECT_EQ(Jobs("zv-paper").size(), before.size());
}

// The dialogs from a script: xdotool makes its choices in the dialog while the script waits in
// it, and the script reads them back; Cancel keeps the settings and gives "Cancel". Each driver
// gives up with Escape, so that a dialog never keeps a test waiting.
class PrintingCupsDialogTest : public PrintingCupsTest
{
protected:
    std::string Driven(const std::string &body, const std::string &title, const std::string &actions)
    {
        std::string find = "xdotool search --onlyvisible --name '^" + title + "$'";
        std::string script = "for i in $(seq 600); do id=$(" + find + " | head -1); [ -n \"$id\" ] && break; "
                             "sleep 0.1; done\n"
                             "xdotool windowfocus --sync $id\nsleep 1\n" + actions +
                             "\nsleep 1\n"
                             "for i in $(seq 120); do w=$(" + find + " | head -1); [ -z \"$w\" ] && break; "
                             "xdotool windowfocus --sync $w key Escape; sleep 0.5; done\n";
        std::string path = folder_ + "/drive.sh";
        std::ofstream(path) << script;
        return Run(body, kReportHandler, [path]() { xvfb::Tool("timeout 150 sh '" + path + "'"); });
    }
};

// Window-relative places of the print dialog's controls as GTK lays it out on the virtual
// screen: the second queue's row, the "Pages:" button and entry, the copies entry, the "Page
// Setup" tab, its orientation list; then the Print or the Cancel button.
const char *const kChooseInPrintDialog = "sleep 2\n"
                                         "xdotool mousemove --window $id 72 132 click 1\nsleep 0.5\n"
                                         "xdotool mousemove --window $id 35 426 click 1\nsleep 0.5\n"
                                         "xdotool mousemove --window $id 190 426 click 1\nsleep 0.3\n"
                                         "xdotool type --delay 50 2-3\nsleep 0.3\n"
                                         "xdotool mousemove --window $id 488 342 click --repeat 3 1\nsleep 0.3\n"
                                         "xdotool type --delay 50 3\nxdotool key Tab\nsleep 0.5\n"
                                         "xdotool mousemove --window $id 139 17 click 1\nsleep 1\n"
                                         "xdotool mousemove --window $id 532 249 click 1\nsleep 1\n"
                                         "xdotool key Down Return\nsleep 1\n";

TEST_F(PrintingCupsDialogTest, ThePrintDialogsChoicesReachTheScript)
{
    struct Case
    {
        const char *button, *expected;
    };
    const Case kCases[] = {
        {"607 486", "it:|result:|zv-plain|612,792|landscape|3|none|false|false|ranges:2-3"},
        // The same choices, then Cancel: nothing of them stays.
        {"528 486", "it:cancel|result:Cancel|zv-paper|612,792|portrait|1|none|true|false|ranges:all"},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.button);
        std::string out = Driven("  answer printer\n"
                                 "  put \"it:\" & it & \"|result:\" & the result & \"|\" & Report() & "
                                 "\"|ranges:\" & the printRanges after tLog\n",
                                 "Print",
                                 std::string(kChooseInPrintDialog) + "xdotool mousemove --window $id " + c.button +
                                     " click 1\n");
        EXPECT_EQ(out, c.expected);
    }
}

// The page-setup dialog's landscape button, then its Apply or its Cancel button; A4 stays the
// paper either way.
TEST_F(PrintingCupsDialogTest, ThePageSetupDialogTurnsThePaper)
{
    struct Case
    {
        const char *button, *expected;
    };
    const Case kCases[] = {
        {"386 206", "it:|result:|zv-paper|595,842|landscape|1|none|true|false"},
        {"296 206", "it:cancel|result:Cancel|zv-paper|595,842|portrait|1|none|true|false"},
    };
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.button);
        std::string out = Driven("  set the printPaperSize to \"595,842\"\n"
                                 "  answer page setup\n"
                                 "  put \"it:\" & it & \"|result:\" & the result & \"|\" & Report() after tLog\n",
                                 "Page Setup",
                                 "sleep 2\nxdotool mousemove --window $id 112 170 click 1\nsleep 0.5\n"
                                 "xdotool mousemove --window $id " + std::string(c.button) + " click 1\n");
        EXPECT_EQ(out, c.expected);
    }
}
} // namespace
