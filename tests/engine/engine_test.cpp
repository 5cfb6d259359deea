// The engine's life on its fibers: the defaults table, the command-line options, the "$"
// globals, start-up through the dispatcher's step, the main loop and its replaceable fiber, the
// exit code of quit, and the recursion check at several stack sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "engine/command_line.h"
#include "engine/engine.h"
#include "display/display.h"
#include "net/script_host.h"
#include "support/script_object_double.h"
#include "system/secure_mode.h"
#include "system/services.h"
#include "system/stream.h"
#include "modules/datetime.h"
#include "platform/fiber.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/object_services.h"
#include "script/variable.h"
#include "support/display_host_double.h"
#include "support/stack_host_double.h"
#include "support/wired_scope.h"

namespace
{
std::string TextOf(ZVValueRef value)
{
    if (value == nullptr)
        return "<none>";
    ZVStringRef string;
    // The string and name branches retain what they take and the number branch formats a new
    // string, so each path holds one reference of its own. The single release at the end balances
    // it and leaves the caller's value as it was.
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeString)
        string = ZVValueRetain(reinterpret_cast<ZVStringRef>(value));
    else if (ZVValueGetTypeCode(value) == kZVValueTypeCodeName)
        string = ZVValueRetain(ZVNameGetString(reinterpret_cast<ZVNameRef>(value)));
    else if (ZVValueGetTypeCode(value) == kZVValueTypeCodeNumber)
    {
        if (!ZVStringFormat(string, "%g", ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(value))))
            return "<format>";
    }
    else
        return "<kind>";
    // The converted bytes are a separate buffer that has to be copied into the std::string before
    // it is deallocated.
    char *utf8;
    EXPECT_TRUE(ZVStringConvertToUTF8String(string, utf8));
    std::string text = utf8;
    ZVMemoryDeallocate(utf8);
    ZVValueRelease(string);
    return text;
}

// Keeps two cases apart that a test must not mix up: "<missing>" when there is no such global, and
// an empty text when the global exists with an empty value. The start-up test needs both, for
// "$1ABC" and "$NOEQUALS".
std::string GlobalText(const char *name)
{
    ZVVariable *variable = ZVVariableLookupGlobalWithCString(name);
    if (variable == nullptr)
        return "<missing>";
    return TextOf(ZVVariableGetValue(variable));
}

// The caller owns the string it gets and has to release it. StringArray does that in its
// destructor.
ZVStringRef MakeString(const char *text)
{
    ZVStringRef string;
    EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text), uint32_t(strlen(text)),
                                        kZVStringEncodingUTF8, false, string));
    return string;
}

// Strings for an argument or environment array; the environment one ends with none.
struct StringArray
{
    // Each entry is an owned reference that the destructor releases, so an array must not be
    // copied: both copies would release the same strings.
    std::vector<ZVStringRef> strings;
    StringArray(std::initializer_list<const char *> texts, bool terminated)
    {
        for (const char *text : texts)
            strings.push_back(MakeString(text));
        if (terminated)
            strings.push_back(nullptr);
    }
    ~StringArray()
    {
        for (ZVStringRef string : strings)
            ZVValueRelease(string);
    }
    // The null terminator is counted too, so the count is right for passing on only when the array
    // was made without one.
    int count() const { return int(strings.size()); }
    ZVStringRef *data() { return strings.data(); }
};

// What the engine's steps do in a test; each test sets the ones it needs. An empty fiber maker,
// and the engine's own pass when asked for, are the engine's.
std::function<int()> g_startup;
std::function<bool()> g_keep_running;
std::function<void()> g_wait;
std::function<bool(uint64_t, void (*)(void *), void *, void *&)> g_create_fiber;
// True sends KeepRunning and Wait to the engine's own steps. False sends them to g_keep_running
// and g_wait, which must then hold a function, as calling an empty std::function throws.
bool g_engine_pass = false;

class TestSteps final : public ZVEngineSteps
{
public:
    // Takes the steps that were wired before this object. It works because the fixture builds
    // steps_ before steps_scope_ puts it in place. In the other order this would point back at the
    // object itself, and each forwarded call would call itself without end.
    ZVEngineSteps *engine = ZVTheEngineSteps.Current();

    // An empty g_create_fiber falls through to the engine's maker, so fiber creation is real
    // unless a test replaces it, even while the other steps are faked.
    bool CreateFiber(uint64_t stack_size, ZVPlatformFiberEntry entry, void *context, void *&r_fiber) override
    {
        return g_create_fiber ? g_create_fiber(stack_size, entry, context, r_fiber)
                              : engine->CreateFiber(stack_size, entry, context, r_fiber);
    }
    bool KeepRunning() override { return g_engine_pass ? engine->KeepRunning() : g_keep_running(); }
    // The test's own wait takes no interval, so no time passes between passes. It runs on the
    // engine's fiber, which is why several tests measure the stack, change limits or quit from
    // inside it.
    void Wait(double seconds) override
    {
        if (g_engine_pass)
            engine->Wait(seconds);
        else
            g_wait();
    }
    // 0 lets the engine go on to its loop. A non-zero result, such as the 2 in
    // StartupFailureIsReportedWithoutRunningTheLoop, fails the start.
    int DispatchStartup() override { return g_startup(); }
};

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        // The functions left by an earlier test may still hold references to its dead locals, so
        // all of them are replaced before this test can run an engine. These defaults give the
        // shortest life: start-up succeeds, nothing keeps the engine and the wait does nothing.
        g_startup = [] { return 0; };
        g_keep_running = [] { return false; };
        g_wait = [] {};
        g_create_fiber = nullptr;
        g_engine_pass = false;
        // Both reserves are globals that outlive a test, and some tests leave them at many
        // megabytes. Each test starts again from 1 MB, so that the expected sizes do not depend on
        // the order of the tests.
        ZVEngineRequestedStackReserve = 1048576;
        ZVEngineCurrentStackReserve = 1048576;
    }

    void TearDown() override
    {
        g_create_fiber = nullptr;
        ZVFoundationFinalize();
    }

    // Runs the whole engine life on its fibers with the arguments and environment.
    int Run(std::initializer_list<const char *> args, std::initializer_list<const char *> env, bool &r_failed)
    {
        // The arguments are passed with a count and need no terminator. The environment has no
        // count, so its end is the null entry. Both arrays live until the run returns and release
        // their strings afterwards.
        StringArray argv(args, false);
        StringArray envp(env, true);
        // r_failed is needed beside the exit code because -1 alone is ambiguous: a failed start-up
        // gives -1 with r_failed set, while an engine that can make no fiber gives -1 with it
        // clear.
        return ZVEngineRunOnFibers(argv.count(), argv.data(), envp.data(), r_failed);
    }

    // The order of these two members matters. steps_ must exist before the scope wires it, and on
    // destruction the scope goes first, so the wiring is undone while steps_ is still alive.
    TestSteps steps_;
    ZVWiredScope<ZVEngineSteps> steps_scope_{ZVTheEngineSteps, &steps_};
};

// ---- The defaults table ----------------------------------------------------------------------

struct DefaultCase
{
    // The check reads a row in a fixed order: red of 0 or more makes it a colour, otherwise a
    // non-null text makes it a text, otherwise the number counts. So "shellcommand" with "" is
    // checked as an empty text, but "scripttextsize" with nullptr as the number 0.
    const char *property;
    double number;      // numbers and booleans
    const char *text;   // texts
    int red, green, blue; // colours (-1 when not a colour)
};

// Rows are looked up by property name, so their order is free. Their count must equal
// ZVEngineSettingCount, so a new setting in the engine's table needs a row here as well.
const DefaultCase kDefaultCases[] = {
    {"idlerate", 200, nullptr, -1, -1, -1},
    {"screengamma", 2.2, nullptr, -1, -1, -1},
    {"securemode", 0, nullptr, -1, -1, -1},
    {"securitypermissions", 0, nullptr, -1, -1, -1},
    {"recursionlimit", 400000, nullptr, -1, -1, -1},
    {"stackfileversion", 7000, nullptr, -1, -1, -1},
    {"lookandfeel", 2, nullptr, -1, -1, -1},
    {"pointerfocus", 1, nullptr, -1, -1, -1},
    {"raisemenus", 1, nullptr, -1, -1, -1},
    {"raisepalettes", 1, nullptr, -1, -1, -1},
    {"activatepalettes", 1, nullptr, -1, -1, -1},
    {"proportionalthumbs", 1, nullptr, -1, -1, -1},
    {"allowinterrupts", 1, nullptr, -1, -1, -1},
    {"systemfileselector", 1, nullptr, -1, -1, -1},
    {"systemcolorselector", 1, nullptr, -1, -1, -1},
    {"systemprintselector", 1, nullptr, -1, -1, -1},
    {"twelvehourtime", 1, nullptr, -1, -1, -1},
    {"grid", 1, nullptr, -1, -1, -1},
    {"blindtyping", 1, nullptr, -1, -1, -1},
    {"powerkeys", 1, nullptr, -1, -1, -1},
    {"navigationarrows", 1, nullptr, -1, -1, -1},
    {"textarrows", 1, nullptr, -1, -1, -1},
    {"usermodify", 1, nullptr, -1, -1, -1},
    {"allowinlineinput", 1, nullptr, -1, -1, -1},
    {"underlinelinks", 1, nullptr, -1, -1, -1},
    {"lowresolutiontimers", 0, nullptr, -1, -1, -1},
    {"emacskeybindings", 0, nullptr, -1, -1, -1},
    {"hidepalettes", 0, nullptr, -1, -1, -1},
    {"dontusens", 0, nullptr, -1, -1, -1},
    {"dontuseqt", 0, nullptr, -1, -1, -1},
    {"dontuseqteffects", 0, nullptr, -1, -1, -1},
    {"screennopixmaps", 0, nullptr, -1, -1, -1},
    {"relayergroupedcontrols", 0, nullptr, -1, -1, -1},
    {"selectgroupedcontrols", 0, nullptr, -1, -1, -1},
    {"explicitvariables", 0, nullptr, -1, -1, -1},
    {"preservevariables", 0, nullptr, -1, -1, -1},
    {"hideconsolewindows", 0, nullptr, -1, -1, -1},
    {"bufferhiddenimages", 0, nullptr, -1, -1, -1},
    {"showinvisibles", 0, nullptr, -1, -1, -1},
    {"lockcursor", 0, nullptr, -1, -1, -1},
    {"lockerrordialogs", 0, nullptr, -1, -1, -1},
    {"lockmenus", 0, nullptr, -1, -1, -1},
    {"lockmessages", 0, nullptr, -1, -1, -1},
    {"lockrecent", 0, nullptr, -1, -1, -1},
    {"centered", 0, nullptr, -1, -1, -1},
    {"filled", 0, nullptr, -1, -1, -1},
    {"multiple", 0, nullptr, -1, -1, -1},
    {"roundends", 0, nullptr, -1, -1, -1},
    {"longwindowtitles", 0, nullptr, -1, -1, -1},
    {"hidebackdrop", 0, nullptr, -1, -1, -1},
    {"raisewindows", 0, nullptr, -1, -1, -1},
    {"screensharedmemory", 0, nullptr, -1, -1, -1},
    {"screenvcsharedmemory", 0, nullptr, -1, -1, -1},
    {"extendkey", 5, nullptr, -1, -1, -1},
    {"hilitecolor", 0, nullptr, 0, 0, 0x8080},
    {"linkcolor", 0, nullptr, 0, 0, 0xEFBE},
    {"linkhilitecolor", 0, nullptr, 0xFFFF, 0, 0},
    {"linkvisitedcolor", 0, nullptr, 0x5144, 0x1861, 0x8038},
    {"pencolor", 0, nullptr, 0, 0, 0},
    {"brushcolor", 0, nullptr, 0, 0, 0},
    {"accentcolor", 0, nullptr, 0, 0, 0},
    {"selectionhandlecolor", 0, nullptr, 0, 0, 0},
    {"recordrate", 22.05, nullptr, -1, -1, -1},
    {"recordcompression", 0, "raw ", -1, -1, -1},
    {"recordformat", 13, nullptr, -1, -1, -1},
    {"recordchannels", 1, nullptr, -1, -1, -1},
    {"recordsamplesize", 8, nullptr, -1, -1, -1},
    {"recordinput", 0, "dflt", -1, -1, -1},
    {"sockettimeoutinterval", 10.0, nullptr, -1, -1, -1},
    {"jpegquality", 100, nullptr, -1, -1, -1},
    {"paintcompression", 6, nullptr, -1, -1, -1},
    {"selectionmode", 1, nullptr, -1, -1, -1},
    {"tool", 1, nullptr, -1, -1, -1},
    {"penpattern", 136, nullptr, -1, -1, -1},
    {"brushpattern", 136, nullptr, -1, -1, -1},
    {"dragdelta", 4, nullptr, -1, -1, -1},
    {"doubleclickdelta", 4, nullptr, -1, -1, -1},
    {"doubleclickinterval", 250, nullptr, -1, -1, -1},
    {"blinkrate", 600, nullptr, -1, -1, -1},
    {"repeatrate", 50, nullptr, -1, -1, -1},
    {"repeatdelay", 250, nullptr, -1, -1, -1},
    {"typingrate", 100, nullptr, -1, -1, -1},
    {"syncrate", 20, nullptr, -1, -1, -1},
    {"effectrate", 2000, nullptr, -1, -1, -1},
    {"dragspeed", 0, nullptr, -1, -1, -1},
    {"movespeed", 200, nullptr, -1, -1, -1},
    {"tooltipdelay", 500, nullptr, -1, -1, -1},
    {"brush", 108, nullptr, -1, -1, -1},
    {"spray", 134, nullptr, -1, -1, -1},
    {"eraser", 102, nullptr, -1, -1, -1},
    {"gridsize", 4, nullptr, -1, -1, -1},
    {"linesize", 0, nullptr, -1, -1, -1},
    {"roundheight", 15, nullptr, -1, -1, -1},
    {"startangle", 0, nullptr, -1, -1, -1},
    {"arcangle", 360, nullptr, -1, -1, -1},
    {"polysides", 4, nullptr, -1, -1, -1},
    {"slices", 16, nullptr, -1, -1, -1},
    {"multispace", 1, nullptr, -1, -1, -1},
    {"userlevel", 8, nullptr, -1, -1, -1},
    {"soundchannel", 0, nullptr, -1, -1, -1},
    {"qtidlerate", 50, nullptr, -1, -1, -1},
    {"shellcommand", 0, "", -1, -1, -1},
    {"httpproxy", 0, "", -1, -1, -1},
    {"ftpproxy", 0, "", -1, -1, -1},
    {"httpheaders", 0, "", -1, -1, -1},
    {"vcplayer", 0, "", -1, -1, -1},
    {"dashes", 0, "", -1, -1, -1},
    {"scripttextfont", 0, "", -1, -1, -1},
    {"scripttextsize", 0, nullptr, -1, -1, -1},
    {"randomseed", 0, nullptr, -1, -1, -1},
    {"filetype", 0, "", -1, -1, -1},
    {"stackfiletype", 0, "", -1, -1, -1},
    {"serialcontrolstring", 0, "", -1, -1, -1},
    {"stacklimit", 1048576, nullptr, -1, -1, -1},
};

// Widens any numeric setting to a double so that one comparison serves them all. A text or colour
// gives -1, which no row expects, so a row of the wrong kind fails instead of reading the storage
// as the wrong type.
double NumberAt(const ZVEngineSetting &setting)
{
    switch (setting.kind)
    {
    case kZVEngineSettingBool: return *static_cast<bool *>(setting.storage) ? 1 : 0;
    case kZVEngineSettingUInt8: return *static_cast<uint8_t *>(setting.storage);
    case kZVEngineSettingUInt16: return *static_cast<uint16_t *>(setting.storage);
    case kZVEngineSettingUInt32: return *static_cast<uint32_t *>(setting.storage);
    case kZVEngineSettingDouble: return *static_cast<double *>(setting.storage);
    default: return -1;
    }
}

// Every global property gets its start value, whatever it held before the reset.
TEST_F(EngineTest, DefaultsTableSetsEveryGlobalProperty)
{
    // The first reset gives each setting a proper value to disturb. The text case below releases
    // the old string, so there has to be one in place before the loop runs.
    ZVEngineSetDefaults();
    // Disturb every setting, then reset again: the table is what puts them back.
    for (uint32_t i = 0; i < ZVEngineSettingCount; i++)
    {
        const ZVEngineSetting &setting = ZVEngineSettings[i];
        switch (setting.kind)
        {
        // Each change is sure to differ from the value before it. A bool flips, and adding 3 to an
        // unsigned field cannot come back to the same number even when it wraps: 254 in 8 bits
        // becomes 1.
        case kZVEngineSettingBool: *static_cast<bool *>(setting.storage) ^= true; break;
        case kZVEngineSettingUInt8: *static_cast<uint8_t *>(setting.storage) += 3; break;
        case kZVEngineSettingUInt16: *static_cast<uint16_t *>(setting.storage) += 3; break;
        case kZVEngineSettingUInt32: *static_cast<uint32_t *>(setting.storage) += 3; break;
        case kZVEngineSettingDouble: *static_cast<double *>(setting.storage) += 3; break;
        case kZVEngineSettingText:
            // The old string is released before its place is taken, and the setting then holds the
            // reference that MakeString made.
            ZVValueRelease(*static_cast<ZVStringRef *>(setting.storage));
            *static_cast<ZVStringRef *>(setting.storage) = MakeString("changed");
            break;
        case kZVEngineSettingColor:
        {
            // The name is disturbed as well as a channel because a reset colour must have no name
            // at all, which the check below asks for separately.
            ZVEngineColor &color = *static_cast<ZVEngineColor *>(setting.storage);
            color.red += 7;
            color.name = MakeString("chartreuse");
            break;
        }
        }
    }
    ZVEngineSetDefaults();

    for (const DefaultCase &c : kDefaultCases)
    {
        SCOPED_TRACE(c.property);
        const ZVEngineSetting *setting = ZVEngineSettingFind(c.property);
        ASSERT_NE(setting, nullptr);
        // The colour test has to come first: colour rows also carry a null text and the number 0,
        // so either of the later branches would take them for something else.
        if (c.red >= 0)
        {
            ASSERT_EQ(setting->kind, kZVEngineSettingColor);
            const ZVEngineColor &color = *static_cast<ZVEngineColor *>(setting->storage);
            EXPECT_EQ(color.red, c.red);
            EXPECT_EQ(color.green, c.green);
            EXPECT_EQ(color.blue, c.blue);
            EXPECT_EQ(color.name, nullptr);
        }
        else if (c.text != nullptr)
        {
            ASSERT_EQ(setting->kind, kZVEngineSettingText);
            EXPECT_EQ(TextOf(reinterpret_cast<ZVValueRef>(*static_cast<ZVStringRef *>(setting->storage))), c.text);
        }
        else
            EXPECT_DOUBLE_EQ(NumberAt(*setting), c.number);
    }
    // Nothing in the table that the cases do not name, and no name twice.
    EXPECT_EQ(ZVEngineSettingCount, sizeof kDefaultCases / sizeof kDefaultCases[0]);
    // A lookup by name gives one entry, so a second entry with the same name would stay hidden
    // behind it. Comparing each pair once, with j starting after i, brings it to light.
    for (uint32_t i = 0; i < ZVEngineSettingCount; i++)
        for (uint32_t j = i + 1; j < ZVEngineSettingCount; j++)
            EXPECT_STRNE(ZVEngineSettings[i].property, ZVEngineSettings[j].property);

    // The settings without a global property, and the shared ones kept elsewhere.
    EXPECT_TRUE(ZVMemoryMapFiles);
    EXPECT_EQ(ZVSecureModeFlags, 0u);
    // The same 60 seconds turn up in DefaultHooksAskTheStacksAndTheDisplay, where they reach the
    // display as its wait.
    EXPECT_EQ(ZVEngineWaitInterval, 60.0);
    EXPECT_EQ(ZVDefaultSizeUnit, 8);
    EXPECT_EQ(ZVTooltipSecondDelay, 5000);
    EXPECT_STREQ(kZVTooltipBackground, "255,255,207");
    EXPECT_STREQ(kZVTooltipFont, "Helvetica");
    EXPECT_EQ(kZVTooltipFontSize, 12);
    EXPECT_EQ(ZVEngineQuitFlag, 0);
    EXPECT_FALSE(ZVMemoryAbortFlag);
}

TEST_F(EngineTest, DateNamesAreTheFortySevenEnglishTexts)
{
    ZVEngineSetDefaults();
    // The indexes are the two ends of each run in the table: long weekdays 0-6, short ones 7-13,
    // long months 14-25, short ones 26-37, date formats 38-40, time formats 41-44 and the day
    // halves 45-46. That makes 7 + 7 + 12 + 12 + 3 + 4 + 2 = 47, and a shifted run shows at one of
    // its ends.
    struct Case { uint32_t index; const char *text; };
    const Case cases[] = {
        {0, "Sunday"}, {6, "Saturday"}, {7, "Sun"}, {13, "Sat"}, {14, "January"}, {25, "December"},
        {26, "Jan"}, {37, "Dec"}, {38, "^%#m/%#d/%y"}, {39, "%a, %b %#d, %#Y"}, {40, "%A, %B %#d, %#Y"},
        {41, "!%#I:%M %p"}, {42, "!%#I:%M:%S %p"}, {43, "!%#H:%M"}, {44, "!%#H:%M:%S"}, {45, "AM"}, {46, "PM"},
    };
    const ZVDateNameTable *names = ZVDateNameTableEnglish();
    ASSERT_NE(names, nullptr);
    for (const Case &c : cases)
        EXPECT_EQ(TextOf(reinterpret_cast<ZVValueRef>(names->strings[c.index])), c.text) << c.index;
    // Covers the entries between those ends, which are only required to exist.
    for (ZVStringRef name : names->strings)
        EXPECT_NE(name, nullptr);
    ZVDateNamesRelease();
}

// ---- Command-line options --------------------------------------------------------------------

std::vector<std::string> g_plain_arguments;
// Receives each argument that is not an option and keeps a copy of its text, so the strings can be
// released later. It always returns true, so a refusal in these tests comes from the options and
// not from here.
bool CollectArgument(ZVStringRef argument)
{
    g_plain_arguments.push_back(TextOf(reinterpret_cast<ZVValueRef>(argument)));
    return true;
}

TEST_F(EngineTest, OptionsAreReadAndRefusedWithTheirLines)
{
    struct Case
    {
        std::vector<const char *> args; // after argument 0
        bool accepted;
        const char *error;
        const char *plain; // the plain arguments, joined by "|"
    };
    // The rows sit at the edges of the rules. A visual id may be hexadecimal but not have trailing
    // letters, a minus sign or a value of 4294967296, one more than 32 bits hold. A display name
    // may not begin with "-", yet a geometry may. Letter case counts: "-UI" is a plain argument,
    // while "-ui" is an option.
    const Case cases[] = {
        {{"-d"}, false, "prog: bad display name\n", ""},
        {{"-display", "-x"}, false, "prog: bad display name\n", ""},
        {{"-d", ":1", "a"}, true, "", "a"},
        {{"-v", "12x"}, false, "prog: bad visual id\n", ""},
        {{"-v", "0x20"}, true, "", ""},
        {{"-visualid", "4294967296"}, false, "prog: bad visual id\n", ""},
        {{"-v"}, false, "prog: bad visual id\n", ""},
        {{"-v", "-3"}, false, "prog: bad visual id\n", ""},
        {{"-g"}, false, "prog: bad geometry\n", ""},
        {{"-g", "-anything", "b"}, true, "", "b"},
        {{"-h", "install", "noui"}, true, "", "-h|install|noui"},
        {{"-UI", "-Files", "--ui"}, true, "", "-UI|-Files|--ui"},
        {{"-m", "-n", "-x", "-s", "+s", "-u", "-f", "z"}, true, "", "z"},
        // A refused option stops the reading: nothing after it is seen.
        {{"a", "-d", "-x", "b"}, false, "prog: bad display name\n", "a"},
    };
    for (const Case &c : cases)
    {
        std::string joined_args;
        for (const char *arg : c.args)
            joined_args += std::string(arg) + " ";
        SCOPED_TRACE(joined_args);
        // Options write to globals, so without a reset an earlier row's display name or visual id
        // would still be there for the next one.
        ZVEngineSetDefaults();
        // Argument 0 is the program and is not read as an argument, so "prog" is missing from the
        // expected plain texts.
        std::vector<const char *> all = {"prog"};
        all.insert(all.end(), c.args.begin(), c.args.end());
        std::vector<ZVStringRef> argv;
        for (const char *arg : all)
            argv.push_back(MakeString(arg));
        g_plain_arguments.clear();
        // The capture wraps only the read, so the text holds nothing but its error lines. Fetching
        // the text also ends the capture, which has to happen before the next row starts another
        // one.
        testing::internal::CaptureStderr();
        bool accepted = ZVCommandLineRead("prog", int(argv.size()), argv.data(), CollectArgument);
        std::string error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(error, c.error);
        std::string plain;
        for (size_t i = 0; i < g_plain_arguments.size(); i++)
            plain += (i > 0 ? "|" : "") + g_plain_arguments[i];
        EXPECT_EQ(plain, c.plain);
        for (ZVStringRef arg : argv)
            ZVValueRelease(arg);
    }
}

TEST_F(EngineTest, OptionFlagsTakeEffect)
{
    ZVEngineSetDefaults();
    // "-sharedoff" and "+sharedon" are given together on purpose. Each sets a flag of its own, so
    // both end up true and neither cancels the other.
    StringArray argv({"prog", "-files", "-mmap", "-nopixmaps", "-ui", "-xftoff", "-sharedoff", "+sharedon", "-d",
                      ":7", "-v", "0x20"},
                     false);
    ASSERT_TRUE(ZVCommandLineRead("prog", argv.count(), argv.data(), CollectArgument));
    // "-files" turns on the whole of secure mode, the same state that ZVNOFILES in the environment
    // gives in the start-up test.
    EXPECT_TRUE(ZVSecureMode);
    EXPECT_EQ(ZVSecureModeFlags, uint32_t(kZVSecureModeAll));
    EXPECT_FALSE(ZVMemoryMapFiles);
    EXPECT_TRUE(ZVScreenNoPixmaps);
    EXPECT_TRUE(ZVNoUserInterface);
    EXPECT_TRUE(ZVCommandLine.font_rendering_off);
    EXPECT_TRUE(ZVCommandLine.shared_memory_off);
    EXPECT_TRUE(ZVCommandLine.shared_memory_on);
    EXPECT_STREQ(ZVCommandLine.display_name, ":7");
    EXPECT_EQ(ZVCommandLine.visual_id, 0x20u);
    // The reset puts them all back.
    ZVEngineSetDefaults();
    EXPECT_FALSE(ZVSecureMode);
    EXPECT_TRUE(ZVMemoryMapFiles);
    EXPECT_FALSE(ZVNoUserInterface);
    EXPECT_EQ(ZVCommandLine.display_name, nullptr);
}

// ---- Start-up, the main loop and the close ---------------------------------------------------

// The arguments, the "$" globals and secure mode as the start-up step sees them.
TEST_F(EngineTest, StartupMakesArgumentAndEnvironmentGlobals)
{
    // The texts are copied while the start-up step runs, because the globals are gone once the run
    // returns. The checks after the run can therefore only work on these copies.
    struct Seen
    {
        std::string zero, one, two, count, home, digit, plain, nofiles;
        bool secure = false;
        bool result_empty = false;
    } seen;
    g_startup = [&seen] {
        seen.zero = GlobalText("$0");
        seen.one = GlobalText("$1");
        seen.two = GlobalText("$2");
        seen.count = GlobalText("$#");
        seen.home = GlobalText("$ZVTESTHOME");
        seen.digit = GlobalText("$1ABC");
        seen.plain = GlobalText("$NOEQUALS");
        seen.nofiles = GlobalText("$ZVNOFILES");
        seen.secure = ZVSecureMode && ZVSecureModeFlags == kZVSecureModeAll;
        seen.result_empty = ZVresult != nullptr && TextOf(ZVVariableGetValue(ZVresult)) == "";
        return 0;
    };
    bool failed;
    // Each entry tries one rule. "ZVTESTHOME=/x=y" is split at the first "=", so the value keeps
    // the second. "1ABC=2" makes no global, as its name begins with a digit. "NOEQUALS" makes an
    // empty one. The entry that begins with "=" only has to leave the start undisturbed.
    int code = Run({"/some\\where/zovalin", "install", "noui"},
                   {"ZVTESTHOME=/x=y", "=C:=C:\\", "1ABC=2", "NOEQUALS", "ZVNOFILES=no"}, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(code, 0);
    // $0 is argument 0 as the entry function made it (the executable's own path there).
    EXPECT_EQ(seen.zero, "/some\\where/zovalin");
    EXPECT_EQ(seen.one, "install");
    EXPECT_EQ(seen.two, "noui");
    // The count includes argument 0: the path, "install" and "noui" make 3.
    EXPECT_EQ(seen.count, "3");
    EXPECT_EQ(seen.home, "/x=y");
    EXPECT_EQ(seen.digit, "<missing>");
    EXPECT_EQ(seen.plain, "");
    EXPECT_EQ(seen.nofiles, "no");
    EXPECT_TRUE(seen.secure);
    EXPECT_TRUE(seen.result_empty);
    // The close took the globals away.
    EXPECT_EQ(ZVVariableLookupGlobalWithCString("$1"), nullptr);
    EXPECT_EQ(ZVresult, nullptr);
}

TEST_F(EngineTest, NoFilesZeroLeavesSecureModeOff)
{
    // Starts as true so that the check can pass only if the step really ran and found secure mode
    // off. Together with "no" in the test before, this shows that the value of ZVNOFILES matters
    // and not just its presence.
    bool secure = true;
    g_startup = [&secure] {
        secure = ZVSecureMode || ZVSecureModeFlags != 0;
        return 0;
    };
    bool failed;
    EXPECT_EQ(Run({"zovalin"}, {"ZVNOFILES=0"}, failed), 0);
    EXPECT_FALSE(secure);
}

TEST_F(EngineTest, StartupFailureIsReportedWithoutRunningTheLoop)
{
    bool looped = false;
    g_startup = [] { return 2; };
    g_keep_running = [&looped] {
        looped = true;
        return false;
    };
    bool failed;
    EXPECT_EQ(Run({"zovalin"}, {}, failed), -1);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(looped);
    // The process would end here; the test closes what start-up made.
    ZVEngineClose();

    // A refused option fails start-up before the start-up step runs.
    bool stepped = false;
    // "-g" without a value is refused while the arguments are read, so this step must not be
    // reached and stepped has to stay false.
    g_startup = [&stepped] {
        stepped = true;
        return 0;
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run({"zovalin", "-g"}, {}, failed), -1);
    std::string error = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(stepped);
    // Only the end of the line is compared, so the check does not depend on the program name in
    // front of it.
    EXPECT_NE(error.find(": bad geometry\n"), std::string::npos) << error;
    ZVEngineClose();
}

// With nothing open, the first pass quits; the exit code is the one quit gave.
TEST_F(EngineTest, QuitCodeIsTheExitCode)
{
    bool failed;
    EXPECT_EQ(Run({"zovalin"}, {}, failed), 0);
    EXPECT_FALSE(failed);

    int passes = 0;
    // With this step always true, only ZVEngineQuit can end the loop. The third wait quits with
    // 42, and a count of exactly 3 shows that no further wait follows the quit.
    g_keep_running = [] { return true; };
    g_wait = [&passes] {
        passes += 1;
        if (passes == 3)
            ZVEngineQuit(42);
    };
    EXPECT_EQ(Run({"zovalin"}, {}, failed), 42);
    EXPECT_EQ(passes, 3);
}

TEST_F(EngineTest, MemoryAbortFlagIsClearedEveryPass)
{
    int passes = 0;
    bool cleared = false;
    g_keep_running = [] { return true; };
    // The first wait raises the flag and the second looks whether it is down again. If there were
    // no second pass, cleared would keep its false and the test would fail.
    g_wait = [&] {
        passes += 1;
        if (passes == 1)
            ZVMemoryAbortFlag = true;
        else
        {
            cleared = !ZVMemoryAbortFlag;
            ZVEngineQuit(0);
        }
    };
    bool failed;
    EXPECT_EQ(Run({"zovalin"}, {}, failed), 0);
    EXPECT_TRUE(cleared);
}

// ---- The engine fiber and its stack ----------------------------------------------------------

TEST_F(EngineTest, StackLimitReplacesTheEngineFiber)
{
    struct Pass { uint32_t request; uint32_t current; uint32_t effective; uintptr_t base; };
    std::vector<Pass> passes;
    g_keep_running = [] { return true; };
    // The stack is measured from inside the wait, on the fiber that is running the loop. A limit
    // set in one pass takes effect in the next: 1 MB in the first, 65536 after asking for 1000,
    // then 8388608 after asking for 8 MB.
    g_wait = [&passes] {
        uintptr_t low = 0, high = 0;
        ZVPlatformFiberGetStack(ZVPlatformFiberGetCurrent(), low, high);
        passes.push_back({ZVEngineGetStackLimit(), ZVEngineCurrentStackReserve, uint32_t(high - low), ZVEngineStackBase});
        if (passes.size() == 1)
            ZVEngineSetStackLimit(1000);
        else if (passes.size() == 2)
            ZVEngineSetStackLimit(8 * 1048576);
        else
            ZVEngineQuit(0);
    };
    bool failed;
    EXPECT_EQ(Run({"zovalin"}, {}, failed), 0);
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[0].current, 1048576u);
    // The real stack is compared with "at least", because a platform may round the size up.
    EXPECT_GE(passes[0].effective, 1048576u);
    // A request below 64 KB is raised to it; the fiber still gets the floor.
    EXPECT_EQ(passes[1].request, 65536u);
    EXPECT_EQ(passes[1].current, 65536u);
    EXPECT_GE(passes[1].effective, kZVEngineStackFloor);
    EXPECT_EQ(passes[2].current, 8u * 1048576);
    EXPECT_GE(passes[2].effective, 8u * 1048576);
    EXPECT_EQ(ZVEngineGetEffectiveStackLimit(), 8u * 1048576);
}

// Fibers that cannot be made are asked for again with 1 MB less each time.
TEST_F(EngineTest, FailedFiberIsRetriedSmaller)
{
    // These are static so that the two lambdas below, which capture nothing, can reach them. They
    // keep their values between runs in one process, so each is set again here instead of in its
    // initialiser, which would run only once.
    static uint64_t s_largest;
    static std::vector<uint64_t> s_asked;
    s_asked.clear();
    s_largest = 1536 * 1024;
    static ZVEngineSteps *s_real;
    s_real = steps_.engine;
    // The limit is changed and the refusing maker installed only at start-up, when the first
    // engine fiber already exists. From 2560 KB, which is over the 1536 KB allowed, one step of
    // 1024 KB down gives exactly 1536 KB, and that is granted.
    g_startup = [] {
        ZVEngineSetStackLimit(2560 * 1024);
        g_create_fiber = [](uint64_t size, void (*entry)(void *), void *context, void *&r_fiber) {
            // The size is noted before the decision, so the refused requests are in the list as
            // well. The engine's maker is called only for a size within the bound.
            s_asked.push_back(size);
            return size <= s_largest && s_real->CreateFiber(size, entry, context, r_fiber);
        };
        return 0;
    };
    uint32_t request = 0, current = 0;
    g_keep_running = [] { return true; };
    g_wait = [&] {
        request = ZVEngineGetStackLimit();
        current = ZVEngineCurrentStackReserve;
        ZVEngineQuit(5);
    };
    bool failed;
    EXPECT_EQ(Run({"zovalin"}, {}, failed), 5);
    // The request itself has come down to the size that was granted, not just the current reserve.
    EXPECT_EQ(request, 1536u * 1024);
    EXPECT_EQ(current, 1536u * 1024);
    EXPECT_EQ(s_asked, (std::vector<uint64_t>{2560 * 1024, 1536 * 1024}));

    // When nothing can be made, the engine ends with -1: 2.5 MB, 1.5 MB, then 0.5 MB (on the floor).
    s_asked.clear();
    s_largest = 0;
    // Cleared so that the second run can make its first fiber normally. g_startup is still set and
    // puts the refusing maker back once that run has started.
    g_create_fiber = nullptr;
    EXPECT_EQ(Run({"zovalin"}, {}, failed), -1);
    EXPECT_FALSE(failed);
    EXPECT_EQ(s_asked, (std::vector<uint64_t>{2560 * 1024, 1536 * 1024, kZVEngineStackFloor}));
    // The request ends at 2560 - 2 * 1024 = 512 KB, while the size asked of the maker for it was
    // the floor. The two numbers are kept apart.
    EXPECT_EQ(ZVEngineGetStackLimit(), 512u * 1024);
    ZVEngineClose();
}

TEST_F(EngineTest, RecursionLimitIsClampedToTheStack)
{
    // The reserve's own bound above the floor; the floor's bound below it.
    EXPECT_EQ(ZVEngineClampRecursionLimit(400000, 2 * 1048576), 400000u);
    // The bound is the stack less 64 KB, here 2097152 - 65536 = 2031616. The 400000 above lies
    // below it and passes through unchanged.
    EXPECT_EQ(ZVEngineClampRecursionLimit(4000000, 2 * 1048576), 2u * 1048576 - 65536);
    EXPECT_EQ(ZVEngineClampRecursionLimit(4000000, 262144), kZVEngineStackFloor - 65536);
    EXPECT_EQ(ZVEngineClampRecursionLimit(4000000, 0), kZVEngineStackFloor - 65536);

    // No engine runs in this test, so the reserve and the stack base are set by hand. The setter
    // then clamps at both ends: 1 is raised to 65536, 100 MB is cut to 4194304 - 65536 = 4128768,
    // and 500000 lies between and stays.
    ZVEngineCurrentStackReserve = 4 * 1048576;
    ZVEngineRecordStackBase();
    ZVEngineSetRecursionLimit(1);
    EXPECT_EQ(ZVEngineGetRecursionLimit(), 65536u);
    ZVEngineSetRecursionLimit(100 * 1048576);
    EXPECT_EQ(ZVEngineGetRecursionLimit(), 4u * 1048576 - 65536);
    ZVEngineSetRecursionLimit(500000);
    EXPECT_EQ(ZVEngineGetRecursionLimit(), 500000u);
}

// A recursive call that stops, as a handler does, when the check fails: how deep it got.
__attribute__((noinline)) uint32_t Recurse(uint32_t depth, uint32_t &r_stopped_at)
{
    // Gives each level a real frame of at least 512 bytes, which volatile keeps from being
    // optimised away. The frame must also stay small: DeepRecursionStopsAtTheLimit allows less
    // than 8192 bytes between the limit and the stop.
    volatile char frame[512];
    frame[0] = char(depth);
    // Only the deepest call gets here. It notes the stack depth in bytes and returns its level,
    // and the calls above it just hand that back.
    if (!ZVEngineCheckRecursion())
    {
        r_stopped_at = ZVEngineStackDepth();
        return depth;
    }
    uint32_t deepest = Recurse(depth + 1, r_stopped_at);
    // Adds nothing to the result, but reads the frame after the inner call. That keeps the call
    // from being the last act of the function, which a compiler could turn into a loop on a single
    // frame.
    return deepest + uint32_t(frame[0] & 0);
}

// Deep recursion ends at the limit, never in a crash, for the default, a small and a large
// "stacklimit".
TEST_F(EngineTest, DeepRecursionStopsAtTheLimit)
{
    // A recursion_limit of 0 means the limit is left alone, and 0xFFFFFFFF asks for as much as the
    // stack allows.
    struct Case { uint32_t stack_limit; uint32_t recursion_limit; uint32_t expected_limit; };
    const Case cases[] = {
        {1048576, 0, 400000},                          // the defaults
        {1048576, 0xFFFFFFFFu, 1048576 - 65536},       // as deep as the default stack allows
        {1000, 0xFFFFFFFFu, kZVEngineStackFloor - 65536}, // a small stack runs on the floor
        {64 * 1048576, 48 * 1048576, 48 * 1048576},    // a large stack
        {64 * 1048576, 0xFFFFFFFFu, 64 * 1048576 - 65536},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.stack_limit);
        uint32_t limit = 0, stopped_at = 0, reserve = 0;
        g_keep_running = [] { return true; };
        int pass = 0;
        g_wait = [&] {
            pass += 1;
            // The new stack limit needs a pass to take effect, so the first one only asks for it
            // and returns. The test for pass 1 also prevents an endless wait: a limit of 1000
            // becomes a reserve of 65536, which never equals the 1000 of the row.
            if (pass == 1 && ZVEngineCurrentStackReserve != c.stack_limit)
            {
                ZVEngineSetStackLimit(c.stack_limit);
                return;
            }
            if (c.recursion_limit != 0)
                ZVEngineSetRecursionLimit(c.recursion_limit);
            limit = ZVEngineGetRecursionLimit();
            reserve = ZVEngineGetEffectiveStackLimit();
            Recurse(0, stopped_at);
            ZVEngineQuit(0);
        };
        bool failed;
        ASSERT_EQ(Run({"zovalin"}, {}, failed), 0);
        EXPECT_EQ(limit, c.expected_limit);
        // The reported limit is the raised request and not the floor the fiber really runs on, so
        // the row with 1000 expects 65536.
        EXPECT_EQ(reserve, c.stack_limit < 65536 ? 65536 : c.stack_limit);
        // The check fails at the first level past the limit, so the stop lies beyond it, but by no
        // more than a few small frames.
        EXPECT_GT(stopped_at, limit);
        EXPECT_LT(stopped_at, limit + 8192);
    }
}

// ---- Script recursion through the handler call -------------------------------------------------

// An object stand-in with one parsed script whose handlers run as the object model runs them:
// the recursion check comes before each handler.
ZVHandlerlist *s_script = nullptr;
// Counts how often a level was refused. The test expects exactly 1 for each script: the error has
// to unwind all the calls without another handler being tried on the way up.
int s_recursion_errors = 0;

// Each handler first asks the engine for one more level of recursion.
class ScriptedObject : public ZVTestHandlerListObject
{
public:
    ScriptedObject() : ZVTestHandlerListObject(s_script) {}

    ZVExecStatus executehandler(ZVHandler *handler, ZVParameter *parameters, ZVParentScriptUse *use) override
    {
        // A refused level returns an error without running the handler's body, so the recursion
        // goes no deeper and the error is passed back through the waiting calls.
        if (!ZVEngineCheckRecursionAt(1, 1))
        {
            s_recursion_errors += 1;
            return kZVExecStatusError;
        }
        return ZVTestHandlerListObject::executehandler(handler, parameters, use);
    }
};

// A handler that calls itself without end stops with the recursion error, for the default, a
// small and a large "stacklimit", both through the message path and through a private handler.
TEST_F(EngineTest, ScriptRecursionEndsWithTheRecursionError)
{
    struct Case { uint32_t stack_limit; uint32_t recursion_limit; const char *script; };
    // The first three rows recurse through messages on different stacks. The last two call private
    // handlers, first a command and then a function whose call is part of an expression. The
    // growing n never ends the recursion, so only the check can.
    const Case cases[] = {
        {1048576, 0, "on test\nrecurse 1\nend test\non recurse n\nrecurse n + 1\nend recurse\n"},
        {1000, 0xFFFFFFFFu, "on test\nrecurse 1\nend test\non recurse n\nrecurse n + 1\nend recurse\n"},
        {32 * 1048576, 24 * 1048576, "on test\nrecurse 1\nend test\non recurse n\nrecurse n + 1\nend recurse\n"},
        {1048576, 0, "on test\nsecret 1\nend test\nprivate command secret n\nsecret n + 1\nend secret\n"},
        {1048576, 0, "on test\ncollect deep(1)\nend test\nprivate function deep n\nreturn deep(n + 1)\nend deep\n"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.stack_limit) + " " + c.script);
        ScriptedObject object;
        s_recursion_errors = 0;
        ZVExecStatus status = kZVExecStatusNormal;
        bool parsed = false, listed = false;
        g_keep_running = [] { return true; };
        int pass = 0;
        g_wait = [&] {
            pass += 1;
            // As in DeepRecursionStopsAtTheLimit, a first pass may go on the new stack limit
            // alone, so that the script runs on the replaced fiber.
            if (pass == 1 && ZVEngineCurrentStackReserve != c.stack_limit)
            {
                ZVEngineSetStackLimit(c.stack_limit);
                return;
            }
            if (c.recursion_limit != 0)
                ZVEngineSetRecursionLimit(c.recursion_limit);
            // The list lives only for this pass. s_script points at it meanwhile and is cleared
            // after the list has been destructed, so that it does not point at a dead local later.
            ZVHandlerlist list;
            s_script = &list;
            ZVStringRef text = MakeString(c.script);
            parsed = ZVHandlerlistParse(&list, &object, text);
            ZVValueRelease(text);
            if (parsed)
            {
                ZVExecContext ctxt;
                ZVExecContextInit(ctxt, &object, &list, nullptr);
                ZVHandler *handler = nullptr;
                ctxt.status = kZVExecStatusNormal;
                ZVExecCallHandler(ctxt, false, handler, nullptr, ZVNameLookupCString("test"), 1, 1, false, false);
                // The status is copied out before the context that holds it is destroyed.
                status = ctxt.status;
                ZVExecContextDestroy(ctxt);
                ZVStringRef errors;
                if (ZVErrorListCopyText(ZVExecutionErrorList, errors))
                {
                    const char *native = ZVStringGetNativeCString(errors);
                    // Compares the digit and the comma, so an entry beginning "21," would not
                    // count. The text is read before errors is released, because native is
                    // obtained from that string.
                    listed = native != nullptr && strncmp(native, "2,", 2) == 0;
                    ZVValueRelease(errors);
                }
            }
            ZVHandlerlistDestruct(&list);
            s_script = nullptr;
            ZVEngineQuit(0);
        };
        bool failed;
        EXPECT_EQ(Run({"zovalin"}, {}, failed), 0);
        EXPECT_TRUE(parsed);
        EXPECT_EQ(status, kZVExecStatusError);
        EXPECT_EQ(s_recursion_errors, 1);
        EXPECT_TRUE(listed);
    }
}

// The engine's own hooks ask the stacks and the display: an open stack or a message waiting for
// its time keeps the engine running, and the wait is the display's, dispatching and returning on
// any event. With neither, one pass quits without waiting.
bool s_stacks_open = false;
uint32_t s_pending_messages = 0;
std::vector<std::string> s_waits;

struct OpenStacks final : StackHostDouble
{
    bool StacklistIsEmpty() override { return !s_stacks_open; }
};
struct WaitingDisplay final : DisplayHostDouble
{
    bool Wait(double seconds, bool dispatch, bool any_event) override
    {
        // Writes a wait down as text, with whole seconds and a word for each flag that is set, so
        // one comparison covers the interval, the dispatching and the return on any event.
        s_waits.push_back(std::to_string(int(seconds)) + (dispatch ? " dispatch" : "") + (any_event ? " any" : ""));
        // The waits take away the reasons to run one at a time. Both hold in the first pass, the
        // first wait drops the message, and the second pass runs for the open stack alone. The
        // second wait drops that too, so the third pass quits without waiting: two entries in all.
        if (s_waits.size() == 2)
            s_stacks_open = false;
        if (s_waits.size() == 1)
            s_pending_messages = 0;
        return false;
    }
    uint32_t GetPendingMessageCount() override { return s_pending_messages; }
};

TEST_F(EngineTest, DefaultHooksAskTheStacksAndTheDisplay)
{
    g_engine_pass = true;
    // The fakes go in at the start-up step, after engine open has wired the real layers.
    std::optional<OpenStacks> stacks;
    // The fakes and scopes are optional so that they can be built inside the step. The fakes are
    // declared before the scopes, so at the end of the test the scopes are destroyed first, while
    // the fakes still exist.
    std::optional<WaitingDisplay> display;
    std::optional<ZVWiredScope<ZVStackHost>> stacks_scope;
    std::optional<ZVWiredScope<ZVDisplayHost>> display_scope;
    g_startup = [&] {
        // This step runs once for each of the two runs. In the second one the old scopes must go
        // before emplace destroys the fakes they refer to.
        stacks_scope.reset();
        display_scope.reset();
        stacks.emplace();
        display.emplace();
        stacks_scope.emplace(ZVTheStackHost, &*stacks);
        display_scope.emplace(ZVTheDisplayHost, &*display);
        return 0;
    };

    // A pending message, then an open stack, keep it for a pass each.
    s_pending_messages = 1;
    s_stacks_open = true;
    bool failed;
    EXPECT_EQ(Run({"zovalin"}, {}, failed), 0);
    EXPECT_FALSE(failed);
    EXPECT_EQ(s_waits, (std::vector<std::string>{"60 dispatch any", "60 dispatch any"}));

    // Neither reason has been set again since the first run, so this one must end on its first
    // pass with no wait recorded.
    s_waits.clear();
    EXPECT_EQ(Run({"zovalin"}, {}, failed), 0);
    EXPECT_TRUE(s_waits.empty());
    display_scope.reset();
    stacks_scope.reset();
}

// Engine open gives the display the scripting host: an environment made through the display runs
// its script, and a language the host does not have gives none.
TEST_F(EngineTest, TheDisplayMakesScriptEnvironmentsThroughTheScriptingHost)
{
    // Both start values would fail the checks, so the test cannot pass if the start-up step is
    // skipped.
    std::string answer = "<not run>";
    bool unknown_is_none = false;
    g_startup = [&] {
        ZVStringRef language = MakeString("JavaScript");
        ZVScriptEnvironment *environment = ZVDisplayCreateScriptEnvironment(language);
        ZVValueRelease(language);
        if (environment != nullptr)
        {
            const char script[] = "result = 6 * 7";
            char *text = nullptr;
            // The answer is copied before the buffer is deallocated. The script assigns 6 * 7 to
            // result, and the check expects that value back as the text "42".
            answer = environment->Run(script, strlen(script), text) ? text : "<failed>";
            ZVMemoryDeallocate(text);
            environment->Release();
        }
        ZVStringRef other = MakeString("VBScript");
        unknown_is_none = ZVDisplayCreateScriptEnvironment(other) == nullptr;
        ZVValueRelease(other);
        return 0;
    };
    bool failed;
    EXPECT_EQ(Run({"zovalin"}, {}, failed), 0);
    EXPECT_FALSE(failed);
    EXPECT_EQ(answer, "42");
    EXPECT_TRUE(unknown_is_none);
}

// When nothing keeps the engine, the pass sends "shutDown" to the current card of the default
// stack before it sets the quit flag. The fakes go in at the start-up step, after engine open has
// installed the real layers.
char s_fake_stack;
std::vector<std::string> s_messages;

// The default stack's card records what reaches it.
class FakeCard : public ZVTestScriptObject
{
public:
    // The "card " prefix marks where the message arrived. Returning the normal status reports it
    // as handled without an error.
    ZVExecStatus sendmessage(ZVNameRef message, ZVParameter *, bool, bool, bool) override
    {
        s_messages.push_back("card " + TextOf(reinterpret_cast<ZVValueRef>(message)));
        return kZVExecStatusNormal;
    }
};
FakeCard *s_fake_card = nullptr;

// The fake default stack's current card is the fake card.
struct FakeCards final : StackHostDouble
{
    ZVCard *GetCurrentCard(ZVStack *stack) override
    {
        // The fake stack is just an address to compare with and is never read as a stack. Any
        // other stack gets no card, so a message meant for another one is not recorded.
        return stack == reinterpret_cast<ZVStack *>(&s_fake_stack) ? reinterpret_cast<ZVCard *>(s_fake_card) : nullptr;
    }
};

TEST_F(EngineTest, LastPassSendsShutDownToTheDefaultStacksCard)
{
    FakeCard card;
    s_fake_card = &card;
    FakeCards stacks;
    std::optional<ZVWiredScope<ZVStackHost>> stacks_scope;
    g_startup = [&] {
        // Wired here and not at the top of the test, because engine open would put the real layer
        // over it.
        stacks_scope.emplace(ZVTheStackHost, &stacks);
        // Each pass sets the default stack back to the home stack.
        ZVHomeStack = ZVDefaultStack = reinterpret_cast<ZVStack *>(&s_fake_stack);
        return 0;
    };
    int passes = 0;
    // Answers true, true, false, so the loop looks three times and quits on the third.
    g_keep_running = [&passes] { return ++passes < 3; };
    bool failed;
    EXPECT_EQ(Run({"zovalin"}, {}, failed), 0);
    EXPECT_EQ(passes, 3);
    // One entry after three passes shows that the message goes out on the last pass only, and just
    // once.
    EXPECT_EQ(s_messages, std::vector<std::string>{"card shutDown"});
    // These globals outlive the test, so they and s_fake_card are cleared before the locals behind
    // them go.
    ZVHomeStack = ZVDefaultStack = nullptr;
    stacks_scope.reset();
    s_fake_card = nullptr;
}
} // namespace
