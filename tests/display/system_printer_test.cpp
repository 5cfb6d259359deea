// The system printer's settings against a private print server: the printer list and default
// printer as the print system's own client (lpstat) reports them, papers (A4 kept under its
// name), printable areas and features from the tests' PPD files, the settings value's round
// trip, and settings values that are corrupt or hold options the destination does not list.
#include "display/system_printer.h"

#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/value.h"
#include "platform/printers.h"
#include "script/array_encoding.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/variable.h"
#include "support/cupsd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Reads the global variable ZVresult, where the setters leave their outcome. An absent variable or
// a value that is not a string also gives "", so "" stands for success only because SetName and
// SetSettings clear the result before they act.
std::string Result()
{
    ZVVariable *result = ZVVariableLookupGlobalWithCString("ZVresult");
    if (result == nullptr)
        return "";
    ZVValueRef value = ZVVariableGetValue(result);
    if (ZVValueGetTypeCode(value) != kZVValueTypeCodeString)
        return "";
    // The cast relies on the type code checked just above.
    return ZVStringGetNativeCString(reinterpret_cast<ZVStringRef>(value));
}

// Splits on newlines, drops blank lines and sorts, so two listings compare equal whatever order
// their printers come in. Repeated lines stay, so a queue listed twice still shows as a
// difference.
std::vector<std::string> Lines(const std::string &text)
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

struct Option
{
    std::string name, value;
};

// A settings value as our printer writes one, for values it must refuse or trim.
std::vector<uint8_t> OptionsEntry(const std::vector<Option> &options)
{
    std::vector<uint8_t> bytes;
    // Writes the low width bytes of a number, high byte first: 200 in two bytes is 00 C8.
    auto put = [&bytes](uint32_t value, int width) {
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(value >> shift));
    };
    // The entry is a four-byte option count, then for each option its name and its value, both
    // preceded by a two-byte length. One option copies=2 takes 4 + 2 + 6 + 2 + 1 = 15 bytes; the
    // corruption cases index into this layout.
    put(uint32_t(options.size()), 4);
    for (const Option &option : options)
        for (const std::string *text : {&option.name, &option.value})
        {
            put(uint32_t(text->size()), 2);
            bytes.insert(bytes.end(), text->begin(), text->end());
        }
    return bytes;
}

// Wraps an options entry in a well-formed record, so that a refusal of the result is due to its
// contents and not to the record around them. An empty name leaves the name entry out altogether,
// which the "no name entry" case uses.
std::vector<uint8_t> SettingsValue(const std::string &name, const std::vector<uint8_t> &options)
{
    ZVRecord record;
    EXPECT_TRUE(ZVRecordSet(record, kZVSystemPrinterOptionsTag, options.data(), uint32_t(options.size())));
    if (!name.empty())
        EXPECT_TRUE(ZVRecordSet(record, kZVSystemPrinterNameTag, name.data(), uint32_t(name.size())));
    uint8_t *block = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(ZVRecordSerialize(record, block, size));
    ZVRecordClear(record);
    // The serialized block belongs to the caller, so it is copied out before being released with
    // the foundation's own deallocator.
    std::vector<uint8_t> value(block, block + size);
    ZVMemoryDeallocate(block);
    return value;
}

// Returns a copy, since the bytes stay the printer's own. The corruption test holds one such copy
// while it goes on changing and asking the same printer.
std::vector<uint8_t> Settings(ZVSystemPrinter &printer)
{
    void *bytes = nullptr;
    uint32_t size = 0;
    printer.GetSettings(bytes, size);
    // Borrowed from the printer.
    std::vector<uint8_t> value(static_cast<uint8_t *>(bytes), static_cast<uint8_t *>(bytes) + size);
    return value;
}

std::string Value(const ZVSystemPrinter &printer, const char *name)
{
    const char *value = printer.GetOptionValue(name);
    return value != nullptr ? value : "<none>";
}

class SystemPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // The print server has to run before the printer is initialized, because initialization
        // already picks the server's default printer; the first test reads that name without
        // setting one.
        ASSERT_TRUE(cupsd::Shared(server, error)) << error;
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVPrinterInitialize(&printer);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the printer goes while the foundation it was built
        // on is still there.
        ZVPrinterFinalize(&printer);
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }
    // Sets, and answers the result the operation left.
    std::string SetName(const char *name)
    {
        // Without this, an "unknown printer" left by an earlier call would be read as the outcome
        // of this one.
        ZVResultSetCString("");
        ZVPrinterSetName(&printer, name);
        return Result();
    }
    std::string SetSettings(const std::vector<uint8_t> &value)
    {
        ZVResultSetCString("");
        // An empty vector gives size 0 and possibly a null pointer; the first test passes one as
        // the empty settings value.
        ZVPrinterSetSettings(&printer, value.data(), uint32_t(value.size()));
        return Result();
    }
    // Shared between tests, so the fixture does not stop it, and a test that changes the queues
    // has to put them back.
    cupsd::Server *server = nullptr;
    ZVSystemPrinter printer;
};
} // namespace

TEST_F(SystemPrinterTest, ListsTheQueuesAndStartsWithTheDefaultPrinter)
{
    char *names = nullptr;
    ASSERT_TRUE(ZVPlatformPrintersList(names));
    // Copied first, because the list is allocated for the caller and is freed on the next line.
    std::string listed = names;
    free(names);
    std::string queues, fallback;
    ASSERT_EQ(cupsd::Run("lpstat -e", &queues), 0) << queues;
    EXPECT_EQ(Lines(listed), Lines(queues));
    // Pins the actual queues as well, since two empty or equally wrong lists would satisfy the
    // comparison above.
    EXPECT_EQ(Lines(listed), (std::vector<std::string>{"zv-paper", "zv-plain"}));

    std::string destination;
    cupsd::Run("lpstat -d", &destination);
    // Searched for rather than compared, as lpstat wraps the name in a sentence.
    EXPECT_NE(destination.find("zv-paper"), std::string::npos) << destination;
    EXPECT_STREQ(printer.GetName(), "zv-paper");
    EXPECT_EQ(SetName("zv-plain"), "");
    EXPECT_STREQ(printer.GetName(), "zv-plain");
    // The empty name is the default printer again, and so is the empty settings value.
    EXPECT_EQ(SetName(""), "");
    EXPECT_STREQ(printer.GetName(), "zv-paper");
    ASSERT_EQ(SetName("zv-plain"), "");
    EXPECT_EQ(SetSettings({}), "");
    EXPECT_STREQ(printer.GetName(), "zv-paper");
}

TEST_F(SystemPrinterTest, AnUnknownNameKeepsThePrinterThatWasSet)
{
    // Starts from the printer that is not the default, so falling back to the default on a bad
    // name would be noticed.
    ASSERT_EQ(SetName("zv-plain"), "");
    for (const char *name : {"zv-none", "zv-plain/extra", "zv paper"})
    {
        EXPECT_EQ(SetName(name), "unknown printer") << name;
        EXPECT_STREQ(printer.GetName(), "zv-plain") << name;
    }
    // Without a default printer the empty name is unknown too.
    std::string output;
    ASSERT_EQ(cupsd::Run("lpadmin -x zv-paper", &output), 0) << output;
    // These two checks are EXPECT, not ASSERT, so that a failure still reaches the line that puts
    // the queue back.
    EXPECT_EQ(SetName(""), "unknown printer");
    EXPECT_STREQ(printer.GetName(), "zv-plain");
    // The other tests on this server count on zv-paper being there as the default.
    ASSERT_TRUE(server->AddQueue("zv-paper", "test_printer.ppd", true, output)) << output;
}

TEST_F(SystemPrinterTest, PapersAreasAndFeaturesComeFromTheDestination)
{
    struct Case
    {
        const char *queue;
        int32_t features; // collate 1, copies 2, colour 4, duplex 8
        uint32_t papers;
    };
    const Case cases[] = {
        {"zv-paper", 0x1 | 0x2 | 0x4 | 0x8, 2},
        {"zv-plain", 0x1 | 0x2, 1},
    };
    for (const Case &c : cases)
    {
        ASSERT_EQ(SetName(c.queue), "") << c.queue;
        // Compared whole, 15 for zv-paper and 3 for zv-plain, so a feature reported in excess
        // fails as much as a missing one.
        EXPECT_EQ(ZVPrinterGetFeatures(&printer), c.features) << c.queue;
        // The PPD's default paper, Letter, and its imageable area of 18 36 594 756.
        EXPECT_EQ(printer.paper_width, 612) << c.queue;
        EXPECT_EQ(printer.paper_height, 792) << c.queue;
        ZVRectangle area = ZVPrinterGetPrintableRectangle(&printer);
        EXPECT_EQ(area.x, 18) << c.queue;
        EXPECT_EQ(area.y, 36) << c.queue;
        // The PPD gives corners, the rectangle gives sizes: 594 - 18 = 576 wide and 756 - 36 = 720
        // high.
        EXPECT_EQ(area.width, 576) << c.queue;
        EXPECT_EQ(area.height, 720) << c.queue;
        ZVPlatformPrinter *handle = nullptr;
        ASSERT_TRUE(ZVPlatformPrinterOpen(c.queue, handle));
        // EXPECT lets the test go on to close the handle, which it opened itself, apart from the
        // fixture's printer.
        EXPECT_EQ(ZVPlatformPrinterGetPaperCount(handle), c.papers) << c.queue;
        ZVPlatformPrinterClose(handle);
    }
}

TEST_F(SystemPrinterTest, SettingsRoundTripThroughTheValue)
{
    struct Case
    {
        // The cases pair duplex 0 with one-sided, 1 with the short edge and 2 with the long edge.
        int32_t width, height, orientation, copies, duplex;
        bool colors, collate;
        const char *media, *sides;
        int16_t area_x, area_y; // of the printable area, turned with the paper
    };
    const Case cases[] = {
        // A4 of the PPD's 595 × 842 points stays the named size.
        {595, 842, kZVPrinterOrientationPortrait, 3, 2, false, true, "iso_a4_210x297mm", "two-sided-long-edge", 18,
         36},
        {612, 792, kZVPrinterOrientationLandscape, 1, 1, true, false, "na_letter_8.5x11in", "two-sided-short-edge",
         36, 18},
        {612, 792, kZVPrinterOrientationPortrait, 12, 0, true, true, "na_letter_8.5x11in", "one-sided", 18, 36},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.media + std::string(" ") + c.sides);
        ASSERT_EQ(SetName("zv-paper"), "");
        ZVPrinterSetPaperSize(&printer, c.width, c.height);
        ZVPrinterSetOrientation(&printer, c.orientation);
        ZVPrinterSetCopies(&printer, c.copies);
        ZVPrinterSetDuplex(&printer, c.duplex);
        ZVPrinterSetColors(&printer, c.colors);
        ZVPrinterSetCollate(&printer, c.collate);
        std::vector<uint8_t> value = Settings(printer);
        ASSERT_FALSE(value.empty());
        // The options are read after Settings, with no separate Sync as in the tests that read
        // them directly.
        EXPECT_EQ(Value(printer, "media"), c.media);
        EXPECT_EQ(Value(printer, "sides"), c.sides);
        EXPECT_EQ(Value(printer, "copies"), std::to_string(c.copies));

        ZVSystemPrinter other;
        ZVPrinterInitialize(&other);
        // The second printer starts on the queue with one paper, no colour and no duplex, so the
        // name and settings it ends with must come from the value.
        ZVPrinterSetName(&other, "zv-plain");
        ASSERT_STREQ(other.GetName(), "zv-plain");
        ZVResultSetCString("");
        ZVPrinterSetSettings(&other, value.data(), uint32_t(value.size()));
        EXPECT_EQ(Result(), "");
        EXPECT_STREQ(other.GetName(), "zv-paper");
        EXPECT_EQ(other.paper_width, c.width);
        EXPECT_EQ(other.paper_height, c.height);
        EXPECT_EQ(other.orientation, c.orientation);
        EXPECT_EQ(other.copies, c.copies);
        EXPECT_EQ(other.duplex, c.duplex);
        EXPECT_EQ(bool(other.colors), c.colors);
        EXPECT_EQ(bool(other.collate), c.collate);
        ZVRectangle area = ZVPrinterGetPrintableRectangle(&other);
        // Letter has margins of 18 at the sides and 36 at top and bottom. Turned to landscape, the
        // 36 lies along x and the 18 along y.
        EXPECT_EQ(area.x, c.area_x);
        EXPECT_EQ(area.y, c.area_y);
        // Byte for byte, so writing must be repeatable: the same settings have to give the same
        // options in the same order.
        EXPECT_EQ(Settings(other), value);
        ZVPrinterFinalize(&other);
    }
}

TEST_F(SystemPrinterTest, ASizeTheDestinationDoesNotListHasNoMediaOption)
{
    ASSERT_EQ(SetName("zv-paper"), "");
    ZVPrinterSetPaperSize(&printer, 300, 400);
    // Brings the options in line with the size just set, before they are read.
    printer.Sync();
    EXPECT_EQ(Value(printer, "media"), "<none>");
    ZVRectangle area = ZVPrinterGetPrintableRectangle(&printer);
    // With no listed paper to take margins from, the printable area is the full 300 by 400 sheet.
    EXPECT_EQ(area.width, 300);
    EXPECT_EQ(area.height, 400);
}

TEST_F(SystemPrinterTest, CorruptSettingsAreUnknownAndKeepThePreviousSettings)
{
    std::vector<uint8_t> good = SettingsValue("zv-plain", OptionsEntry({{"copies", "2"}}));
    std::vector<uint8_t> bad_checksum = good;
    bad_checksum[good.size() - 1] ^= 1;
    // Losing four bytes from the end leaves the record incomplete.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 4);
    std::vector<uint8_t> bad_magic = good;
    bad_magic[0] = 'X';
    std::vector<uint8_t> long_option = OptionsEntry({{"copies", "2"}});
    // Index 13 skips the count, the name's length, "copies" and the high byte of the value's
    // length. The low byte goes from 1 to 200 while a single byte of value follows.
    long_option[4 + 2 + 6 + 1] = 200; // the value's length runs past the entry
    std::vector<uint8_t> trailing = OptionsEntry({{"copies", "2"}});
    // The count still says one option, so the reader finishes with one byte left over.
    trailing.push_back(0);
    std::vector<uint8_t> many = OptionsEntry(std::vector<Option>(65, Option{"copies", "2"}));
    std::vector<uint8_t> huge_count = OptionsEntry({});
    // The count becomes 0xFF000000 with no option bytes behind it, so it has to be checked against
    // the entry's size.
    huge_count[0] = 0xFF;
    struct Case
    {
        const char *what;
        std::vector<uint8_t> value;
    };
    const Case cases[] = {
        {"checksum", bad_checksum},
        {"truncated", truncated},
        {"header", bad_magic},
        {"an option's length", SettingsValue("zv-plain", long_option)},
        {"bytes after the options", SettingsValue("zv-plain", trailing)},
        {"too many options", SettingsValue("zv-plain", many)},
        {"a count beyond the entry", SettingsValue("zv-plain", huge_count)},
        {"a name with a space", SettingsValue("zv-plain", OptionsEntry({{"cop ies", "2"}}))},
        {"a value with a control character", SettingsValue("zv-plain", OptionsEntry({{"copies", "2\n"}}))},
        {"an empty name", SettingsValue("zv-plain", OptionsEntry({{"", "2"}}))},
        {"a name too long", SettingsValue("zv-plain", OptionsEntry({{std::string(65, 'a'), "2"}}))},
        {"a value too long", SettingsValue("zv-plain", OptionsEntry({{"copies", std::string(257, '1')}}))},
        {"no name entry", SettingsValue("", OptionsEntry({{"copies", "2"}}))},
        {"an unknown printer", SettingsValue("zv-none", OptionsEntry({{"copies", "2"}}))},
        {"a printer name with a slash", SettingsValue("zv-plain/x", OptionsEntry({}))},
    };
    // This state differs from the good value in printer, paper and copies (4 against 2), so a
    // value applied in part before being refused would show.
    ASSERT_EQ(SetName("zv-paper"), "");
    ZVPrinterSetPaperSize(&printer, 595, 842);
    ZVPrinterSetCopies(&printer, 4);
    std::vector<uint8_t> before = Settings(printer);
    // The printer is not reset between cases, so the earlier state has to survive the whole run of
    // refusals.
    for (const Case &c : cases)
    {
        EXPECT_EQ(SetSettings(c.value), "unknown printer") << c.what;
        EXPECT_STREQ(printer.GetName(), "zv-paper") << c.what;
        EXPECT_EQ(printer.paper_width, 595) << c.what;
        EXPECT_EQ(printer.copies, 4) << c.what;
        EXPECT_EQ(Settings(printer), before) << c.what;
    }
    // The value the cases were made from is sound.
    EXPECT_EQ(SetSettings(good), "");
    EXPECT_STREQ(printer.GetName(), "zv-plain");
    EXPECT_EQ(printer.copies, 2);
}

TEST_F(SystemPrinterTest, OptionsTheDestinationDoesNotListAreDropped)
{
    struct Case
    {
        const char *queue;
        std::vector<Option> options;
        std::vector<Option> kept; // "<none>" for dropped
    };
    const Case cases[] = {
        {"zv-paper",
         {{"media", "iso_a3_297x420mm"}, {"copies", "2"}, {"no-such-option", "1"}, {"job-sheets", "none"},
          {"PageSize", "A4"}},
         // The paper it does not list leaves its default paper.
         {{"media", "na_letter_8.5x11in"}, {"copies", "2"}, {"no-such-option", "<none>"}, {"job-sheets", "none"},
          {"PageSize", "<none>"}}},
        // The grey printer without duplex lists neither.
        {"zv-plain",
         {{"sides", "two-sided-long-edge"}, {"print-color-mode", "color"}, {"media", "iso_a4_210x297mm"}},
         {{"sides", "one-sided"}, {"print-color-mode", "monochrome"}, {"media", "na_letter_8.5x11in"}}},
    };
    for (const Case &c : cases)
    {
        // Dropping an option is no error: the result stays empty and the rest of the value is
        // applied.
        EXPECT_EQ(SetSettings(SettingsValue(c.queue, OptionsEntry(c.options))), "") << c.queue;
        EXPECT_STREQ(printer.GetName(), c.queue);
        // Writes the options out again from the settings that were taken, which is where
        // replacements such as one-sided come from.
        printer.Sync();
        for (const Option &option : c.kept)
            EXPECT_EQ(Value(printer, option.name.c_str()), option.value) << c.queue << " " << option.name;
    }
    // The defaults' paper of the grey printer is its only one.
    EXPECT_EQ(printer.paper_width, 612);
    // Asking for two-sided printing in the value does not give the queue the duplex feature.
    EXPECT_FALSE(ZVPrinterGetFeatures(&printer) & 0x8);
}
