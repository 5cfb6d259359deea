// The print and page-setup dialogs of the system printer under a virtual X server, with the
// private print server's queues: xdotool chooses the printer, pages "2-3", copies and landscape
// while the printer waits in the dialog, and the choices come back as the printer's settings;
// Escape cancels, leaving the settings as they were. Each driver gives up with Escape so that a
// dialog never keeps a test waiting.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "display/system_printer.h"
#include "display/xvfb.h"
#include "foundation/foundation.h"
#include "platform/window.h"
#include "script/error_list.h"
#include "support/cupsd.h"

// The leak checker's switches, present only in the sanitizers' builds.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace
{
class PrintDialogWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(cupsd::Shared(server, error)) << error;
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        setenv("GSETTINGS_BACKEND", "memory", 1);
        ASSERT_TRUE(ZVPlatformWindowSystemOpen());
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVPrinterInitialize(&printer);
        ASSERT_STREQ(printer.GetName(), "zv-paper");
    }
    void TearDown() override
    {
        ZVPrinterFinalize(&printer);
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }
    // Runs the dialog while the driver's xdotool commands run against the window titled so;
    // answers the dialog's result.
    int32_t RunDriven(bool page_setup, const std::string &title, const std::string &actions)
    {
        std::string find = "xdotool search --onlyvisible --name '^" + title + "$'";
        std::string script = "for i in $(seq 600); do id=$(" + find + " | head -1); [ -n \"$id\" ] && break; "
                             "sleep 0.1; done\n"
                             "xdotool windowfocus --sync $id\nsleep 1\n" + actions +
                             "\nsleep 1\n"
                             "for i in $(seq 120); do w=$(" + find + " | head -1); [ -z \"$w\" ] && break; "
                             "xdotool windowfocus --sync $w key Escape; sleep 0.5; done\n";
        std::string path = server->Folder() + "/drive.sh";
        std::ofstream(path) << script;
        std::thread driver([path]() { xvfb::Tool("timeout 150 sh '" + path + "'"); });
        // GTK's print backend keeps copies of each printer's option lists that it never frees.
        if (__lsan_disable != nullptr)
            __lsan_disable();
        int32_t result = page_setup ? printer.ChoosePaper(nullptr) : printer.ChoosePrinter(nullptr);
        if (__lsan_enable != nullptr)
            __lsan_enable();
        driver.join();
        return result;
    }
    cupsd::Server *server = nullptr;
    ZVSystemPrinter printer;
};
} // namespace

// Window-relative places of the print dialog's controls as GTK lays it out on the virtual
// screen: the second queue's row, the "Pages:" button and entry, the copies entry, the "Page
// Setup" tab, its orientation list, and the Print button.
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

TEST_F(PrintDialogWindowTest, ThePrintDialogsChoicesBecomeTheSettings)
{
    int32_t result = RunDriven(false, "Print",
                               std::string(kChooseInPrintDialog) +
                                   "xdotool mousemove --window $id 607 486 click 1\n");
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(printer.GetName(), "zv-plain");
    ASSERT_EQ(printer.range_count, 1);
    EXPECT_EQ(printer.ranges[0].from, 2);
    EXPECT_EQ(printer.ranges[0].to, 3);
    EXPECT_EQ(printer.copies, 3);
    EXPECT_EQ(printer.orientation, kZVPrinterOrientationLandscape);
    EXPECT_STREQ(printer.GetOptionValue("copies"), "3");
    EXPECT_STREQ(printer.GetOptionValue("orientation-requested"), "4");
    // The page is the paper turned.
    ZVRectangle page = ZVPrinterGetPageSize(&printer);
    EXPECT_EQ(page.width, 792);
    EXPECT_EQ(page.height, 612);
}

TEST_F(PrintDialogWindowTest, CancellingThePrintDialogKeepsTheSettings)
{
    // The same choices, then Cancel (the control: nothing of them stays).
    int32_t result = RunDriven(false, "Print",
                               std::string(kChooseInPrintDialog) +
                                   "xdotool mousemove --window $id 528 486 click 1\n");
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(printer.GetName(), "zv-paper");
    EXPECT_EQ(printer.range_count, kZVPrinterRangesAll);
    EXPECT_EQ(printer.copies, 1);
    EXPECT_EQ(printer.orientation, kZVPrinterOrientationPortrait);
}

// The page-setup dialog's landscape button, and its Apply and Cancel buttons.
const char *const kLandscapeInPageSetup = "sleep 2\nxdotool mousemove --window $id 112 170 click 1\nsleep 0.5\n";

TEST_F(PrintDialogWindowTest, ThePageSetupDialogTurnsThePaperAndKeepsA4)
{
    struct Case
    {
        const char *button; // where the driver clicks last
        int32_t result, orientation;
    };
    const Case cases[] = {
        {"386 206", 0, kZVPrinterOrientationLandscape},
        // Cancel leaves the orientation as it was: the control.
        {"296 206", 1, kZVPrinterOrientationPortrait},
    };
    for (const Case &c : cases)
    {
        ZVPrinterSetPaperSize(&printer, 595, 842);
        ZVPrinterSetOrientation(&printer, kZVPrinterOrientationPortrait);
        int32_t result = RunDriven(true, "Page Setup",
                                   std::string(kLandscapeInPageSetup) + "xdotool mousemove --window $id " + c.button +
                                       " click 1\n");
        EXPECT_EQ(result, c.result) << c.button;
        EXPECT_EQ(printer.orientation, c.orientation) << c.button;
        EXPECT_EQ(printer.paper_width, 595) << c.button;
        EXPECT_EQ(printer.paper_height, 842) << c.button;
        printer.Sync();
        EXPECT_STREQ(printer.GetOptionValue("media"), "iso_a4_210x297mm") << c.button;
    }
}
