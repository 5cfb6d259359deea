// The Printing module from scripts: the printer's settings as global properties (with the page
// range and output texts), the job commands on the printer of a display without a user
// interface, the printer library's errors and the printing permission.
#include "display/custom_printer.h"
#include "display/printer.h"
#include "foundation/foundation.h"
#include "modules/global_properties.h"
#include "modules/printing.h"
#include "objects/property_table.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "system/secure_mode.h"

#include <gtest/gtest.h>

#include "support/script_runner.h"

#include <string>

namespace
{
class PrintingTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ZVObjectPropertyRowsInstall();
    }
    void TearDown() override
    {
        ZVPrintingFinalize();
        ZVSecureModeFlags = 0;
        ScriptTest::TearDown();
    }
    // Runs the body: "" when it ran, else the first code of the errors.
    std::string Run(const std::string &body)
    {
        ZVExecStatus status;
        if (!ScriptTest::Run(body, status))
            return "parse " + FirstErrorCode(ZVParseErrorList);
        return ZVExecStatusIsError(status) ? FirstErrorCode(ZVExecutionErrorList) : "";
    }
};

struct Case
{
    const char *body;
    const char *output; // what msg holds afterwards
    const char *code;   // "" when the handler runs, else the first execution error
};

const Case kPropertyCases[] = {
    // Page ranges: pages and ranges joined by commas, kept sorted; the words.
    {"set the printRanges to \"1-3,5\"\nput the printRanges", "1-3,5", ""},
    {"set the printRanges to \"5, 2-3\"\nput the printRanges", "2-3,5", ""},
    {"set the printRanges to \"all\"\nput the printRanges", "all", ""},
    {"set the printRanges to empty\nput the printRanges", "all", ""},
    {"set the printRanges to \"CURRENT\"\nput the printRanges", "current", ""},
    {"set the printRanges to \"selection\"\nput the printRanges", "selection", ""},
    {"set the printRanges to \"1-x\"", "", "438"},
    {"set the printRanges to \"2,\"", "", "438"},
    {"set the printRanges to \",2\"", "", "438"},
    {"set the printRanges to \"1-2-3\"", "", "438"},
    {"set the printRanges to \"99999999999\"", "", "438"},
    // A refused text leaves the ranges as they were.
    {"set the printRanges to \"4\"\ntry\nset the printRanges to \"x\"\nend try\nput the printRanges", "4", ""},
    // The output: a file (its path as given, with what follows the first colon), the words.
    {"set the printerOutput to \"file:/tmp/a b:c.pdf\"\nput the printerOutput", "file:/tmp/a b:c.pdf", ""},
    {"set the printerOutput to \"FILE:/tmp/\" & numToChar(233) & \".pdf\"\nput the printerOutput",
     "file:/tmp/\xe9.pdf", ""},
    {"set the printerOutput to \"preview\"\nput the printerOutput", "preview", ""},
    {"set the printerOutput to \"Device\"\nput the printerOutput", "device", ""},
    {"set the printerOutput to \"disk:/tmp/x.pdf\"", "", "438"},
    {"set the printerOutput to \"printer\"", "", "438"},
    // Rotation follows the orientation both ways.
    {"set the printPaperOrientation to \"landscape\"\nset the printRotated to true\n"
     "put the printPaperOrientation",
     "landscape", ""},
    {"set the printPaperOrientation to \"reverse landscape\"\nput the printRotated", "true", ""},
    {"set the printRotated to true\nset the printRotated to false\nput the printPaperOrientation", "portrait", ""},
    {"set the printRotated to true\nput the printPaperOrientation", "landscape", ""},
    // The page: paper size over the paper scale, turned for landscape.
    {"set the printPaperSize to \"612,792\"\nset the printPaperScale to 2\nput the printRect", "0,0,306,396", ""},
    {"set the printPaperScale to 2\nset the printRotated to true\nput the printPaperRect", "0,0,396,306", ""},
    // A paper scale of 0 or below is refused: the page keeps its size.
    {"set the printPaperScale to 0\nput the printPaperScale && the printRect", "1 0,0,612,792", ""},
    {"set the printPaperScale to -3\nput the printPaperScale", "1", ""},
    // The layout settings.
    {"set the printMargins to \"10,20,30,40\"\nput the printMargins", "10,20,30,40", ""},
    {"put the printMargins && the printGutters", "72,72,72,72 36,36", ""},
    {"set the printGutters to \"5,6\"\nput the printGutters", "5,6", ""},
    {"set the printRowsFirst to false\nput the printRowsFirst", "false", ""},
    {"set the printCardBorders to true\nput the printCardBorders", "true", ""},
    {"set the printScale to 0.5\nput the printScale", "0.5", ""},
    // The job settings.
    {"set the printCopies to 3\nset the printCollate to true\nput the printCopies && the printCollate", "3 true",
     ""},
    {"set the printColors to false\nput the printColors", "false", ""},
    {"set the printDuplex to \"long edge\"\nput the printDuplex", "long edge", ""},
    {"set the printTitle to \"Report\"\nput the printTitle", "Report", ""},
    {"put the printTitle & \"|\" & the printCommand & \"|\" & the printFontTable", "||", ""},
    {"set the printCommand to \"lpr\"\nput the printCommand", "lpr", ""},
    // A display without a user interface: no features, no name, no job page.
    {"put the printerFeatures & \"|\" & the printerName & \"|\" & the printPageNumber", "||", ""},
    // Reset returns every setting to its default.
    {"set the printCopies to 4\nset the printRanges to \"2\"\nreset printing\n"
     "put the printCopies && the printRanges",
     "1 all", ""},
};

TEST_F(PrintingTest, PropertiesReadBackWhatWasSet)
{
    for (const Case &c : kPropertyCases)
    {
        SCOPED_TRACE(c.body);
        ResetOutput();
        EXPECT_EQ(Run(c.body), c.code);
        if (c.code[0] == '\0')
            EXPECT_EQ(Output(), c.output);
        // Each case starts from the defaults.
        ZVPrintingFinalize();
    }
}

TEST_F(PrintingTest, JobsWithoutAPrintSystemFail)
{
    // The printer of a display without a user interface opens no job.
    ResetOutput();
    EXPECT_EQ(Run("open printing\nput the result\nclose printing"), "");
    EXPECT_EQ(Output(), "printing failed");
    // Its dialog is not the system's: the statement fails and no job opens.
    ResetOutput();
    EXPECT_EQ(Run("open printing with dialog"), "241");
    EXPECT_EQ(ZVPrintingGetCurrentPrinter()->open_depth, 0);
}

struct DestinationCase
{
    const char *body;
    const char *code;
};

TEST_F(PrintingTest, DestinationsTheLibraryCannotServeAnswer709)
{
    ASSERT_TRUE(ZVCustomPrinterSetLibraryFolder("/nonexistent-folder"));
    const DestinationCase kCases[] = {
        {"open printing to \"xps\" \"/tmp/x.xps\"", "709"},
        {"open printing to pdf \"/tmp/x.pdf\"", "709"},
        // A second try does not look for the library again.
        {"open printing to pdf \"/tmp/x.pdf\"", "709"},
    };
    uint32_t before = ZVCustomPrinterLoadAttempts();
    for (const DestinationCase &c : kCases)
    {
        SCOPED_TRACE(c.body);
        ResetOutput();
        EXPECT_EQ(Run(c.body), c.code);
    }
    EXPECT_EQ(ZVCustomPrinterLoadAttempts(), before + 1);
    // The default printer is still the current one.
    EXPECT_EQ(ZVPrintingGetCurrentPrinter(), ZVPrintingGetDefaultPrinter());
    ZVCustomPrinterSetLibraryFolder(nullptr);
}

TEST_F(PrintingTest, PrintingDeniedAnswers684BeforeTheLibraryIsLookedFor)
{
    ASSERT_TRUE(ZVCustomPrinterSetLibraryFolder("/nonexistent-folder"));
    ZVSecureModeFlags |= kZVSecureModePrinting;
    const char *const kBodies[] = {
        "open printing to pdf \"/tmp/x.pdf\"",
        "open printing",
        "open printing with dialog",
        "answer printer",
        "answer page setup",
        "print break",
        "print 2 cards",
        "print anchor \"a\" at \"1,1\"",
        "close printing",
        "put the availablePrinters",
    };
    uint32_t before = ZVCustomPrinterLoadAttempts();
    for (const char *body : kBodies)
    {
        SCOPED_TRACE(body);
        ResetOutput();
        EXPECT_EQ(Run(body), "684");
    }
    EXPECT_EQ(ZVCustomPrinterLoadAttempts(), before);
    // The settings stay readable.
    ResetOutput();
    EXPECT_EQ(Run("put the printCopies"), "");
    EXPECT_EQ(Output(), "1");
    ZVCustomPrinterSetLibraryFolder(nullptr);
}
} // namespace
