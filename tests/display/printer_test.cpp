// The printer's settings, page size, card layout, page ranges and job levels over a device that
// records what reached it, with the result each job operation leaves.
#include "display/printer.h"

#include "foundation/foundation.h"
#include "foundation/string.h"
#include "foundation/value.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/variable.h"
#include "support/printer_cards.h"
#include "support/wired_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checks the printer functions by the calls that reach a recording device. TestPrinter makes a
// TestDevice for a job, and both append to the one Log that the printer owns, so the record
// outlives the device. Cards come from NumberedCards, wired in as the global card source, where a
// card is just its number. PrinterTest sets this up afresh for a test, and the tests compare the
// recorded calls, the count of living devices and the text left in the global result variable.
struct Log
{
    std::vector<std::string> calls;
    // Raised by CreateDevice and lowered by DestroyDevice, so 0 after a job means that each device
    // made was also destroyed.
    int devices = 0;
};

class TestDevice : public ZVPrinterDevice
{
public:
    // Holds the printer's log by reference: the entries must still be readable after DestroyDevice
    // has deleted the device.
    explicit TestDevice(Log &log) : log(log) {}
    const char *GetError() override { return "device error"; }
    ZVPrinterDeviceResult Cancel() override
    {
        log.calls.push_back("cancel");
        return kZVPrinterDeviceCancelled;
    }
    ZVPrinterDeviceResult Show() override
    {
        log.calls.push_back("show");
        // The call is logged before it fails, so a failed page end still shows in the record.
        return fail_show ? kZVPrinterDeviceError : kZVPrinterDeviceOk;
    }
    ZVPrinterDeviceResult Begin(const ZVPrinterRectangle &, const ZVPrinterRectangle &destination,
                                ZVDrawingContext *&r_context) override
    {
        // Records the top left corner alone, cut to whole numbers, which is enough to tell where
        // the layout put a card.
        log.calls.push_back("begin " + std::to_string(int(destination.left)) + "," +
                            std::to_string(int(destination.top)));
        // There is no surface to draw on; the layout is judged from the log, not from pixels.
        r_context = nullptr;
        return kZVPrinterDeviceOk;
    }
    ZVPrinterDeviceResult End(ZVDrawingContext *) override { return kZVPrinterDeviceOk; }
    ZVPrinterDeviceResult Anchor(const char *name, double, double) override
    {
        log.calls.push_back(std::string("anchor ") + name);
        return kZVPrinterDeviceOk;
    }
    ZVPrinterDeviceResult Link(const char *, const ZVPrinterRectangle &, uint32_t) override
    {
        return kZVPrinterDeviceOk;
    }
    ZVPrinterDeviceResult Bookmark(const char *, double, double, int32_t, bool) override { return kZVPrinterDeviceOk; }
    Log &log;
    bool fail_show = false;
};

// A printer that knows the name "pdf" and takes the empty name too, refuses all settings data, and
// counts syncs. The refuse and fail_show switches make the creation of a device or the end of a
// page fail.
class TestPrinter : public ZVPrinter
{
public:
    void Initialize() override {}
    void Finalize() override {}
    bool SetName(const char *name) override { return name[0] == '\0' || std::string(name) == "pdf"; }
    bool SetSettings(const void *, uint32_t) override { return false; }
    const char *GetName() override { return "pdf"; }
    void GetSettings(void *&r_bytes, uint32_t &r_size) override
    {
        r_bytes = nullptr;
        r_size = 0;
    }
    void Sync() override
    {
        syncs += 1;
        // Clearing the flag is part of the contract of Sync: if it stayed set, later queries would
        // sync again and the counts in the settings test would not hold.
        dirty = 0;
    }
    int32_t ChoosePrinter(void *) override { return 2; }
    int32_t ChoosePaper(void *) override { return 2; }
    ZVPrinterDeviceResult CreateDevice(const char *title, ZVPrinterDevice *&r_device) override
    {
        // Logged before the refusal, so a refused job leaves a "create" entry but no device in the
        // count. An empty log therefore proves that no device was even asked for.
        log.calls.push_back(std::string("create ") + title);
        if (refuse)
            return kZVPrinterDeviceError;
        log.devices += 1;
        device_made = new TestDevice(log);
        // Copied at creation, so a test must set the printer's fail_show before it opens the job.
        device_made->fail_show = fail_show;
        r_device = device_made;
        return kZVPrinterDeviceOk;
    }
    ZVPrinterDeviceResult DestroyDevice(ZVPrinterDevice *d) override
    {
        log.calls.push_back("destroy");
        log.devices -= 1;
        delete d;
        return kZVPrinterDeviceOk;
    }
    Log log;
    TestDevice *device_made = nullptr;
    int syncs = 0;
    bool refuse = false, fail_show = false;
};

// Cards are numbered from 1; each is 300 × 200 unless the size says otherwise.
int32_t s_card_width = 300, s_card_height = 200, s_card_count = 4;
// The pointer carries a number and points at no card, so it must never be dereferenced. Number 0
// would be the null pointer, which NextCard uses for the end.
ZVCard *CardAt(intptr_t n) { return reinterpret_cast<ZVCard *>(n); }
bool s_printing = false;
class NumberedCards final : public TestPrinterCards
{
public:
    const char *DefaultStackTitle() override { return "Cards"; }
    ZVRectangle CardRectangle(ZVCard *) override
    {
        return ZVRectangle{0, 0, uint16_t(s_card_width), uint16_t(s_card_height)};
    }
    ZVCard *NextCard(ZVCard *card, bool) override
    {
        intptr_t n = reinterpret_cast<intptr_t>(card);
        // With four cards, card 3 leads to card 4 and card 4 to null.
        return n < s_card_count ? CardAt(n + 1) : nullptr;
    }
    bool SetPrinting(bool printing) override
    {
        // Hands back the earlier state so that a caller can restore it after the job; the layout
        // test checks that it is false again.
        bool old = s_printing;
        s_printing = printing;
        return old;
    }
};

// Holds the printer and its card source for one test. The members are destroyed in reverse order,
// so the printer goes first, then the wiring, and the cards it refers to last.
class PrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVPrinterInitialize(&printer);
        // These are globals that some tests change, so they are put back here; otherwise a test's
        // outcome would depend on which ran before it.
        s_card_width = 300;
        s_card_height = 200;
        s_card_count = 4;
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp, the printer while the foundation still
        // stands.
        ZVPrinterFinalize(&printer);
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }
    // Reads the text a job operation left in the global variable. The bracketed answers keep a
    // missing or non-string result distinct from an empty string, which the tests take as success.
    static std::string Result()
    {
        ZVVariable *result = ZVVariableLookupGlobalWithCString("ZVresult");
        if (result == nullptr)
            return "<none>";
        ZVValueRef value = ZVVariableGetValue(result);
        if (ZVValueGetTypeCode(value) != kZVValueTypeCodeString)
            return "<not a string>";
        return ZVStringGetNativeCString(reinterpret_cast<ZVStringRef>(value));
    }
    // Keeps the card placements and page ends, dropping "create", "destroy" and the rest, so that
    // an expected list reads as the layout. A "show" marks the step from one page to the next.
    std::vector<std::string> Begins() const
    {
        std::vector<std::string> begins;
        for (const std::string &call : printer.log.calls)
            if (call.rfind("begin", 0) == 0 || call == "show")
                begins.push_back(call);
        return begins;
    }
    NumberedCards cards;
    ZVWiredScope<ZVPrinterCards> wired_cards{ZVThePrinterCards, &cards};
    TestPrinter printer;
};
} // namespace

TEST_F(PrinterTest, PageSizeFollowsScaleAndOrientation)
{
    struct Case
    {
        double scale;
        int32_t orientation;
        bool accepted;
        uint16_t width, height;
    };
    // The size is the paper's 612 x 792 divided by the scale and rounded up: 612 / 0.7 = 874.3
    // gives 875 and 792 / 0.7 = 1131.4 gives 1132. Both landscape orientations swap the sides;
    // reverse portrait does not. The cases share one printer, so the refused ones depend on 0.7
    // being the last accepted scale before them.
    const Case kCases[] = {
        {1.0, kZVPrinterOrientationPortrait, true, 612, 792},
        {2.0, kZVPrinterOrientationPortrait, true, 306, 396},
        {2.0, kZVPrinterOrientationLandscape, true, 396, 306},
        {2.0, kZVPrinterOrientationReverseLandscape, true, 396, 306},
        {0.7, kZVPrinterOrientationReversePortrait, true, 875, 1132},
        // Refused: the page keeps the last accepted scale.
        {0.0, kZVPrinterOrientationPortrait, false, 875, 1132},
        {-1.0, kZVPrinterOrientationPortrait, false, 875, 1132},
    };
    for (const Case &c : kCases)
    {
        EXPECT_EQ(ZVPrinterSetPaperScale(&printer, c.scale), c.accepted) << c.scale;
        ZVPrinterSetOrientation(&printer, c.orientation);
        ZVRectangle page = ZVPrinterGetPageSize(&printer);
        EXPECT_EQ(page.width, c.width) << c.scale << " " << c.orientation;
        EXPECT_EQ(page.height, c.height) << c.scale << " " << c.orientation;
    }
    EXPECT_EQ(printer.paper_scale, 0.7);
}

TEST_F(PrinterTest, SettingsSyncWhenDirtyAndResetToDefaults)
{
    // A new printer starts dirty, so the first query syncs once; the next queries find it clean.
    ZVPrinterGetFeatures(&printer);
    EXPECT_EQ(printer.syncs, 1);
    ZVPrinterGetPrintableRectangle(&printer);
    ZVPrinterSetCopies(&printer, 1); // unchanged: still clean
    ZVPrinterGetFeatures(&printer);
    EXPECT_EQ(printer.syncs, 1);
    // A real change of value makes it dirty again, which the next query turns into the second
    // sync.
    ZVPrinterSetCopies(&printer, 3);
    ZVPrinterGetFeatures(&printer);
    EXPECT_EQ(printer.syncs, 2);

    // A negative scale is refused and the default of 1.0 stays.
    ZVPrinterSetPrintScale(&printer, -2.0);
    EXPECT_EQ(printer.print_scale, 1.0);
    ZVPrinterSetMargins(&printer, 10, 20, 30, 40);
    ASSERT_TRUE(ZVPrinterSetTitle(&printer, "Report"));
    // Undoes the copies, the margins and the title set above; the title goes back to null, not to
    // an empty string.
    ZVPrinterReset(&printer);
    EXPECT_EQ(printer.copies, 1);
    EXPECT_EQ(printer.margin_top, 72);
    EXPECT_EQ(printer.title, nullptr);

    // Emptied first, so that the text read afterwards must come from the call under test.
    ZVResultSetCString("");
    ZVPrinterSetName(&printer, "no such printer");
    EXPECT_EQ(Result(), "unknown printer");
    ZVResultSetCString("");
    // TestPrinter refuses all settings data, yet null settings of size 0 must leave no error.
    ZVPrinterSetSettings(&printer, nullptr, 0); // the default printer
    EXPECT_EQ(Result(), "");
}

TEST_F(PrinterTest, CardsLayOutRowsOrColumnsFirst)
{
    struct Case
    {
        bool rows_first;
        double scale;
        std::vector<std::string> expected;
    };
    // The margins leave the page from 72 to 540 across and from 72 to 720 down. The gap of 36 does
    // not shrink with the cards: at half size a 150 x 100 card is followed at 72 + 150 + 36 = 258
    // across or 72 + 100 + 36 = 208 down. The last page has no "show", as the job ends there
    // without a step to a further page.
    const Case kCases[] = {
        // The second card does not fit beside the first (72 + 300 + 36 + 300 > 540); the third
        // not below the second (308 + 236 + 200 > 720), nor in a second column.
        {true, 1.0, {"begin 72,72", "begin 72,308", "show", "begin 72,72", "begin 72,308"}},
        {false, 1.0, {"begin 72,72", "begin 72,308", "show", "begin 72,72", "begin 72,308"}},
        // Half size: two beside each other rows first, one column of four columns first.
        {true, 0.5, {"begin 72,72", "begin 258,72", "begin 72,208", "begin 258,208"}},
        {false, 0.5, {"begin 72,72", "begin 72,208", "begin 72,344", "begin 72,480"}},
    };
    for (const Case &c : kCases)
    {
        // The log gathers over the whole test, so it is emptied to judge this case alone.
        printer.log.calls.clear();
        ZVPrinterSetRowsFirst(&printer, c.rows_first);
        ZVPrinterSetPrintScale(&printer, c.scale);
        ZVPrinterPrintCardsFrom(&printer, CardAt(1), 4, nullptr, false);
        EXPECT_EQ(Begins(), c.expected) << c.rows_first << " " << c.scale;
        EXPECT_EQ(printer.log.calls.front(), "create Cards");
        EXPECT_EQ(printer.log.calls.back(), "destroy");
        EXPECT_EQ(printer.log.devices, 0);
        EXPECT_FALSE(s_printing);
    }
    // Wider cards go on as columns: 150 wide at half scale, columns of four on a 720 bottom.
    printer.log.calls.clear();
    ZVPrinterSetPrintScale(&printer, 0.5);
    ZVPrinterSetRowsFirst(&printer, false);
    s_card_count = 6;
    ZVPrinterPrintCardsFrom(&printer, CardAt(1), 6, nullptr, false);
    // Five cards fit in the first column, as the fifth starts at 616 and ends at 716, within 720.
    // The sixth opens a second column at 72 + 150 + 36 = 258.
    EXPECT_EQ(Begins(), (std::vector<std::string>{"begin 72,72", "begin 72,208", "begin 72,344", "begin 72,480",
                                                  "begin 72,616", "begin 258,72"}));
}

TEST_F(PrinterTest, PageRangesFilterWhatReachesTheDevice)
{
    // Cards of a page each; ranges 2-3 of four pages.
    s_card_width = 400;
    // At full scale a second card of 400 x 600 fits neither beside the first (72 + 400 + 36 + 400
    // > 540) nor below it (72 + 600 + 36 + 600 > 720), so card and page numbers agree.
    s_card_height = 600;
    const ZVPrinterPageRange ranges[] = {{2, 3}};
    ASSERT_TRUE(ZVPrinterSetPageRanges(&printer, 1, ranges));
    ZVPrinterPrintCardsFrom(&printer, CardAt(1), 4, nullptr, false);
    // Pages 1 and 4 leave no trace, neither a placement nor a page end. Page 3 gets its "show"
    // because the job still steps on to page 4.
    EXPECT_EQ(Begins(), (std::vector<std::string>{"begin 72,72", "show", "begin 72,72", "show"}));
    // Ranges are searched after sorting.
    const ZVPrinterPageRange unsorted[] = {{9, 12}, {1, 1}, {4, 6}};
    ASSERT_TRUE(ZVPrinterSetPageRanges(&printer, 3, unsorted));
    std::string inside;
    // The position in the string is the page number. Pages 0 and 13 lie just outside the outermost
    // ranges, and the gaps at 2-3 and 7-8 check the edges between ranges.
    for (int32_t page = 0; page <= 13; page++)
        inside += ZVPrinterIsPageInRanges(&printer, page) ? '#' : '.';
    EXPECT_EQ(inside, ".#..###..####.");
}

TEST_F(PrinterTest, NestedLevelsEndTheDocumentOnce)
{
    ZVPrinterOpen(&printer, false);
    ZVPrinterOpen(&printer, false);
    ZVPrinterDoAnchor(&printer, "top", 1, 2);
    ZVPrinterClose(&printer);
    // The inner close just lowers the level; the device lives until the outermost close.
    EXPECT_EQ(printer.log.devices, 1);
    ZVPrinterClose(&printer);
    EXPECT_EQ(printer.log.devices, 0);
    EXPECT_EQ(printer.log.calls, (std::vector<std::string>{"create Cards", "anchor top", "destroy"}));
    EXPECT_EQ(Result(), "");
    ZVPrinterClose(&printer); // nothing open: nothing happens
    EXPECT_EQ(printer.log.calls.size(), 3u);
}

TEST_F(PrinterTest, FailuresAndCancelsReachTheResult)
{
    // A device error fails the job: later pages do nothing and the close reports the failure.
    printer.fail_show = true;
    ZVPrinterOpen(&printer, false);
    // Ending the page calls Show, which fails. The device is destroyed at once, not at the close,
    // as the count of 0 below shows.
    ZVPrinterDoBreak(&printer);
    EXPECT_EQ(Result(), "printing failed");
    EXPECT_EQ(printer.log.devices, 0);
    ZVPrinterDoAnchor(&printer, "late", 0, 0);
    // The failed job is still open and needs its close, which must not wipe the failure from the
    // result.
    ZVPrinterClose(&printer);
    EXPECT_EQ(Result(), "printing failed");
    for (const std::string &call : printer.log.calls)
        EXPECT_NE(call, "anchor late");

    // Cancelling answers "Cancel"; the next job starts clean.
    printer.fail_show = false;
    ZVPrinterOpen(&printer, false);
    ZVPrinterCancel(&printer);
    EXPECT_EQ(Result(), "Cancel");
    // Closing after a cancel keeps "Cancel" as the result instead of turning it into a success.
    ZVPrinterClose(&printer);
    EXPECT_EQ(Result(), "Cancel");
    // A new open empties the result, so an earlier "Cancel" cannot be taken for this job's
    // outcome.
    ZVPrinterOpen(&printer, false);
    EXPECT_EQ(Result(), "");
    ZVPrinterClose(&printer);

    // A device that cannot be made fails the open.
    printer.refuse = true;
    ZVPrinterOpen(&printer, false);
    EXPECT_EQ(Result(), "printing failed");
    // A failed open still counts as a level, so it is paired with a close before the next job.
    ZVPrinterClose(&printer);
    // Opening cancelled makes no device.
    printer.refuse = false;
    // Emptied so that the check below covers this open alone: not even a "create" may be logged
    // for it.
    printer.log.calls.clear();
    ZVPrinterOpen(&printer, true);
    EXPECT_EQ(Result(), "Cancel");
    ZVPrinterClose(&printer);
    EXPECT_TRUE(printer.log.calls.empty());
    EXPECT_EQ(printer.log.devices, 0);
}
