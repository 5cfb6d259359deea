// The routines of the modules this build does not have (Printing, the Legacy imports), from
// scripts: each answers execution error 573
// whose hint is its own descriptor, so that a script sees which routine is missing. The syntax
// tests replace these routines with recorders; here the modules' own definitions run.
#include "support/script_runner.h"

#include <string>

namespace
{

struct Case
{
    const char *body;
    const char *descriptor;
};

const Case kCases[] = {
    // The print job and the printer dialogs.
    {"open printing", "Printing.OpenPrinting"},
    {"open printing with dialog", "Printing.OpenPrintingWithDialog"},
    {"open printing with dialog as sheet", "Printing.OpenPrintingWithDialog"},
    {"open printing to pdf \"out.pdf\"", "Printing.OpenPrintingToDestination"},
    {"close printing", "Printing.ClosePrinting"},
    {"cancel printing", "Printing.CancelPrinting"},
    {"reset printing", "Printing.ResetPrinting"},
    {"answer printer", "Printing.AnswerPrinter"},
    {"answer page setup", "Printing.AnswerPageSetup"},
    // The print command's forms that need no object.
    {"print anchor \"a\" at \"10,20\"", "Printing.PrintAnchor"},
    {"print link to url \"http://x\" with rect \"0,0,10,10\"", "Printing.PrintLink"},
    {"print bookmark \"t\"", "Printing.PrintNativeBookmark"},
    {"print unicode bookmark \"t\"", "Printing.PrintUnicodeBookmark"},
    {"print break", "Printing.PrintBreak"},
    {"print 3 cards", "Printing.PrintSomeCards"},
    {"print 3 cards from \"0,0\" to \"5,5\"", "Printing.PrintRectOfSomeCards"},
    {"print all cards", "Printing.PrintAllCards"},
    {"print marked cards from \"1,1\" to \"2,2\"", "Printing.PrintRectOfAllCards"},
    // Imports of the kinds this build cannot read.
    {"import stack from file \"a\"", "Legacy.ImportHypercardStack"},
};

class UnbuiltRoutinesTest : public ScriptTest
{
};

} // namespace

TEST_F(UnbuiltRoutinesTest, EachAnswers573NamingItsDescriptor)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.body);
        ZVExecStatus status = kZVExecStatusNormal;
        ASSERT_TRUE(Run(c.body, status)) << ListText(ZVParseErrorList);
        EXPECT_EQ(status, kZVExecStatusError);
        // The innermost entry is the routine's own: 573, its line and column, its descriptor.
        std::string list = ListText(ZVExecutionErrorList);
        std::string first = list.substr(0, list.find('\n'));
        EXPECT_EQ(FirstErrorCode(ZVExecutionErrorList), "573") << list;
        EXPECT_EQ(first.substr(first.rfind(',') + 1), c.descriptor) << list;
    }
}
