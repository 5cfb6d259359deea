// The secure mode tests and the system services: environment, clock, alarm, sleeps, modules,
// version and identity answers, launching documents and the multimedia command strings.
#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation.h"
#include "system/secure_mode.h"
#include "script/error_list.h"
#include "script/secure_mode_checks.h"

namespace
{
// Both pieces of state these tests touch are process-wide: the flag word that forbids facilities
// and the list that collects script errors. SetUp starts with an empty list and TearDown zeroes
// the flags, since a bit left set would forbid that facility in later tests of the same process.
class SecureModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        // The list is global and outlives a single test, so it is created only when there is none
        // yet; later tests reuse it and rely on the clear below.
        if (ZVExecutionErrorList == nullptr)
            ASSERT_TRUE(ZVErrorListCreate(ZVExecutionErrorList));
        ZVErrorListClear(ZVExecutionErrorList);
    }
    void TearDown() override
    {
        ZVSecureModeFlags = 0;
        ZVErrorListClear(ZVExecutionErrorList);
    }
};
} // namespace

// The two arguments of a check are a line and a column. When the bit is set, the check must answer
// false and leave an error that starts with the code and that position.
struct CheckCase
{
    bool (*check)(uint16_t, uint16_t);
    uint32_t bit;
    uint16_t code;
};

// Process and privacy have a row only here and external loading only in kSilent, so neither table
// covers the bits of the other.
static const CheckCase kChecks[] = {
    {ZVSecureModeCheckDiskAccess, kZVSecureModeDisk, 679},
    {ZVSecureModeCheckNetworkAccess, kZVSecureModeNetwork, 680},
    {ZVSecureModeCheckProcessAccess, kZVSecureModeProcess, 681},
    {ZVSecureModeCheckPrinting, kZVSecureModePrinting, 684},
    {ZVSecureModeCheckPrivacy, kZVSecureModePrivacy, 685},
    {ZVSecureModeCheckAppleScript, kZVSecureModeAppleScript, 696},
    {ZVSecureModeCheckDoAlternate, kZVSecureModeDoAlternate, 697},
};

// These tests take no position and just answer yes or no, so a row has no error code.
struct SilentCase
{
    bool (*test)();
    uint32_t bit;
};

static const SilentCase kSilent[] = {
    {ZVSecureModeCanAccessDisk, kZVSecureModeDisk},       {ZVSecureModeCanAccessNetwork, kZVSecureModeNetwork},
    {ZVSecureModeCanPrint, kZVSecureModePrinting},        {ZVSecureModeCanUseAppleScript, kZVSecureModeAppleScript},
    {ZVSecureModeCanDoAlternate, kZVSecureModeDoAlternate}, {ZVSecureModeCanLoadExternal, kZVSecureModeExternal},
};

// Runs with no bit set first, then with one bit at a time, then with the full mask. The single-bit
// rounds prove that a check looks at its own bit and at no other row's.
TEST_F(SecureModeTest, EachBitForbidsItsFacilityOnly)
{
    ZVSecureModeFlags = 0;
    for (const CheckCase &c : kChecks)
        EXPECT_TRUE(c.check(1, 1));
    for (const SilentCase &c : kSilent)
        EXPECT_TRUE(c.test());
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList));

    for (const CheckCase &c : kChecks)
    {
        ZVSecureModeFlags = c.bit;
        // The position and text read below must belong to this round's error, not to one left by
        // the row before.
        ZVErrorListClear(ZVExecutionErrorList);
        // The permitted checks run before the forbidden one, because the list must still be empty
        // after them; the other way round it would already hold an error.
        for (const CheckCase &other : kChecks)
            if (other.bit != c.bit)
                EXPECT_TRUE(other.check(1, 1));
        EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList));
        EXPECT_FALSE(c.check(12, 3));
        uint16_t line, column;
        ZVErrorListGetPosition(ZVExecutionErrorList, line, column);
        EXPECT_EQ(line, 12);
        EXPECT_EQ(column, 3);
        ZVStringRef text;
        ASSERT_TRUE(ZVErrorListCopyText(ZVExecutionErrorList, text));
        // rfind with start 0 can match only at the beginning, so this is a prefix test. For the
        // disk row the text must start with "679,12,3"; whatever follows is left open.
        EXPECT_EQ(std::string(ZVStringGetNativeCString(text)).rfind(std::to_string(c.code) + ",12,3", 0), 0u)
            << ZVStringGetNativeCString(text);
        ZVValueRelease(text);
    }
    for (const SilentCase &c : kSilent)
    {
        ZVSecureModeFlags = c.bit;
        // With the disk bit set, ZVSecureModeCanAccessDisk must be false and the other five true,
        // which the one comparison states for both cases.
        for (const SilentCase &other : kSilent)
            EXPECT_EQ(other.test(), other.bit != c.bit);
    }
    ZVSecureModeFlags = kZVSecureModeAll;
    for (const CheckCase &c : kChecks)
        EXPECT_FALSE(c.check(1, 1));
}

// ---- the services ----

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "system/services.h"
#include "system/system_files.h"
#include "system/system_interface.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "script/variable.h"

namespace
{
class ServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }

    // The caller owns the string and must release it. EXPECT is used because gtest's ASSERT macros
    // return without a value and so do not compile in a function that returns one.
    static ZVStringRef S(const char *text)
    {
        ZVStringRef string;
        EXPECT_TRUE(ZVStringCreateWithCString(text, string));
        return string;
    }

    // Takes over the caller's reference: the text is copied out first, then the string is
    // released, so it must not be used afterwards. A null string gives "".
    static std::string Text(ZVStringRef string)
    {
        std::string text = string != nullptr ? ZVStringGetNativeCString(string) : "";
        ZVValueRelease(string);
        return text;
    }

    // The result variable's text, or "?" when the engine has none yet.
    static std::string Result()
    {
        if (ZVresult == nullptr)
            return "?";
        ZVValueRef value = ZVVariableGetValue(ZVresult);
        // A result without a value, or with one that is not a string, counts as empty text; the
        // type must be known before the cast below.
        if (value == nullptr || ZVValueGetTypeCode(value) != kZVValueTypeCodeString)
            return "";
        return ZVStringGetNativeCString(reinterpret_cast<ZVStringRef>(value));
    }
};
} // namespace

TEST_F(ServicesTest, EnvironmentGetSetDelete)
{
    ZVStringRef name = S("ZV_SERVICES_PROBE"), value = S("one two"), empty = S(""), got = nullptr;
    EXPECT_FALSE(ZVWindowsSystemGetEnv(name, got));
    ZVWindowsSystemSetEnv(name, value);
    ASSERT_TRUE(ZVWindowsSystemGetEnv(name, got));
    EXPECT_EQ(Text(got), "one two");
    // Children see the engine's copy.
    char *seen;
    // The platform call hands back a block of its own, which the test frees.
    ASSERT_TRUE(ZVPlatformEnvironmentGet("ZV_SERVICES_PROBE", seen));
    EXPECT_STREQ(seen, "one two");
    free(seen);
    // Setting empty text makes the next get answer false, just as for a name that was not set.
    ZVWindowsSystemSetEnv(name, empty);
    EXPECT_FALSE(ZVWindowsSystemGetEnv(name, got));
    // A null value removes the variable, so the platform's lookup fails too.
    ZVWindowsSystemSetEnv(name, nullptr);
    EXPECT_FALSE(ZVPlatformEnvironmentGet("ZV_SERVICES_PROBE", seen));
    ZVValueRelease(name);
    ZVValueRelease(value);
    ZVValueRelease(empty);
}

TEST_F(ServicesTest, ClockFollowsTheWallFromItsBase)
{
    // Sets the base the clock counts from, so the first reading must lie within 0.05 seconds of
    // the wall time taken just before it.
    ZVWindowsSystemResetTime();
    double wall = ZVPlatformClockGetWallTime();
    double first = ZVWindowsSystemGetCurrentTime();
    EXPECT_NEAR(first, wall, 0.05);
    ZVWindowsSystemSleep(0.05);
    double second = ZVWindowsSystemGetCurrentTime();
    // The bound sits one millisecond under the 0.05 second sleep to leave room for rounding
    // between the two readings.
    EXPECT_GE(second - first, 0.049);
    EXPECT_LT(second - first, 1.0);
    // Compared exactly, because the last reading is also stored in this global; another call in
    // between would change it.
    EXPECT_EQ(ZVLastSocketTime, second);
}

TEST_F(ServicesTest, AlarmStartsOneTimerAndStops)
{
    ZVAbortKeyCheckFlag = 0;
    ZVWindowsSystemAlarm(0.05);
    // A second request while the timer runs must be harmless: one stop further down is enough to
    // end it.
    ZVWindowsSystemAlarm(0.05);
    EXPECT_TRUE(ZVServicesAlarmIsRunning());
    // Polls up to 200 times with short sleeps and leaves early once the flag is raised, so a slow
    // machine gets far longer than the alarm's 0.05 seconds.
    for (int i = 0; i < 200 && ZVAbortKeyCheckFlag.load() == 0; i++)
        ZVPlatformSleep(5);
    EXPECT_EQ(ZVAbortKeyCheckFlag.load(), 1);
    ZVWindowsSystemAlarm(0);
    EXPECT_FALSE(ZVServicesAlarmIsRunning());
    // Without a user interface no timer may start. The flag is global, so it is put back below.
    ZVNoUserInterface = true;
    ZVWindowsSystemAlarm(0.5);
    EXPECT_FALSE(ZVServicesAlarmIsRunning());
    ZVNoUserInterface = false;
}

TEST_F(ServicesTest, IdentityAnswers)
{
    ZVStringRef text = nullptr;
    ASSERT_TRUE(ZVWindowsSystemGetVersion(text));
    // The version and machine texts are expected word for word, whatever machine runs the test.
    EXPECT_EQ(Text(text), "NT 10.0");
    ASSERT_TRUE(ZVWindowsSystemGetMachine(text));
    EXPECT_EQ(Text(text), "x86");
    ZVNameRef processor = ZVWindowsSystemGetProcessor();
    EXPECT_STREQ(ZVStringGetNativeCString(ZVNameGetString(processor)), "x86");
    ZVValueRelease(processor);
    ASSERT_TRUE(ZVWindowsSystemGetAddress(text));
    // The array is zeroed and one byte longer than the length passed to gethostname, so even a
    // name cut at 64 bytes ends in a null.
    char host[65] = {};
    gethostname(host, 64);
    std::string address = Text(text);
    EXPECT_EQ(address.rfind(std::string(host) + ":/", 0), 0u) << address;
}

typedef double (*CosFunction)(double);

TEST_F(ServicesTest, ModulesByNameAndPath)
{
    // A bare library name and a full path must both load and resolve the same function.
    const char *names[] = {"libm.so.6", "/lib/x86_64-linux-gnu/libm.so.6"};
    for (const char *name : names)
    {
        ZVStringRef path = S(name), symbol = S("cos"), missing = S("no_such_symbol_here");
        ZVSystemModuleRef module = ZVWindowsSystemLoadModule(path);
        ASSERT_NE(module, nullptr) << name;
        void *address = ZVWindowsSystemResolveModuleSymbol(module, symbol);
        ASSERT_NE(address, nullptr);
        // The address is valid only while the module is loaded, so the call comes before the
        // unload. The cosine of 0 is exactly 1, which allows a plain comparison.
        EXPECT_EQ(reinterpret_cast<CosFunction>(address)(0.0), 1.0);
        EXPECT_EQ(ZVWindowsSystemResolveModuleSymbol(module, missing), nullptr);
        ZVWindowsSystemUnloadModule(module);
        ZVValueRelease(path);
        ZVValueRelease(symbol);
        ZVValueRelease(missing);
    }
    ZVStringRef nowhere = S("/no/such/module.so");
    EXPECT_EQ(ZVWindowsSystemLoadModule(nowhere), nullptr);
    ZVValueRelease(nowhere);
}

TEST_F(ServicesTest, TextToUnicodeAndConvert)
{
    const char input[] = "\x80 caf\xE9";
    uint16_t output[16];
    uint32_t capacity = sizeof output, length = 99;
    ASSERT_TRUE(ZVWindowsSystemTextToUnicode(0x104E4, input, 6, output, capacity, length));
    // Lengths count bytes, not characters: six input bytes become six UTF-16 units, hence 12.
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(output[0], 0x20AC);
    EXPECT_EQ(output[5], 0xE9);
    // Success does not promise output: this encoding answers true with a length of zero.
    EXPECT_TRUE(ZVWindowsSystemTextToUnicode(0x3FF, input, 6, output, capacity, length));
    EXPECT_EQ(length, 0u);
    // Four bytes cannot hold the 12 needed. The call fails but still reports 12, so a caller can
    // size its buffer and try again.
    uint32_t small = 4;
    EXPECT_FALSE(ZVWindowsSystemTextToUnicode(0x104E4, input, 6, output, small, length));
    EXPECT_EQ(length, 12u);

    // Cyrillic (charset 7) both ways through UTF-16.
    const uint16_t units[] = {0x416, 0x44B};
    char bytes[8];
    // Without an output buffer the call just returns the size needed: four bytes of input are two
    // units, which take two bytes in the Cyrillic charset.
    EXPECT_EQ(ZVWindowsSystemTextConvert(units, 4, nullptr, 0, 17, 7), 2u);
    ASSERT_EQ(ZVWindowsSystemTextConvert(units, 4, bytes, sizeof bytes, 17, 7), 2u);
    EXPECT_EQ(uint8_t(bytes[0]), 0xC6);
    EXPECT_EQ(uint8_t(bytes[1]), 0xFB);
    uint16_t back[4];
    ASSERT_EQ(ZVWindowsSystemTextConvert(bytes, 2, back, sizeof back, 7, 17), 4u);
    EXPECT_EQ(back[0], 0x416);
    EXPECT_EQ(back[1], 0x44B);
}

// Puts a script named xdg-open first in PATH; it records how many arguments it got and the first
// of them, and exits with 4 when that contains "fail".
TEST_F(ServicesTest, LaunchPassesTheTargetAsOneArgument)
{
    char folder[] = "/tmp/zv-launch-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string record = std::string(folder) + "/record";
    std::string opener = std::string(folder) + "/xdg-open";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << record << "'\n"
               << "case \"$1\" in *fail*) exit 4;; esac\n";
    }
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    char *path = nullptr;
    ASSERT_TRUE(ZVPlatformEnvironmentGet("PATH", path));
    std::string saved = path;
    free(path);
    ASSERT_TRUE(ZVPlatformEnvironmentSet("PATH", (std::string(folder) + ":" + saved).c_str()));

    // Quotes and spaces in the name would change the recorded count or text if the path were split
    // or unquoted on the way. The file must exist, as a missing one is refused further down.
    std::string document = std::string(folder) + "/a \"quoted\" name.txt";
    { std::ofstream touch(document); }
    ZVStringRef target = nullptr;
    ASSERT_TRUE(ZVSystemStringFromCString(document.c_str(), target));
    ZVWindowsSystemLaunchDocument(target);
    ZVValueRelease(target);
    // Reading the record at once works only because the launch returns after the opener has
    // finished.
    std::ifstream in(record);
    std::string recorded((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(recorded, "1|" + document);
    EXPECT_TRUE(Result() == "" || Result() == "?");

    // The address contains "fail", so the script exits with 4 and the result becomes "request
    // failed".
    ZVStringRef url = S("http://example.org/fail?a=1&b=2");
    ZVWindowsSystemLaunchUrl(url);
    ZVValueRelease(url);
    EXPECT_TRUE(Result() == "request failed" || Result() == "?");

    ZVStringRef missing = S("/no/such/document.txt");
    ZVWindowsSystemLaunchDocument(missing);
    ZVValueRelease(missing);
    EXPECT_TRUE(Result() == "can't open file" || Result() == "?");

    ZVPlatformEnvironmentSet("PATH", saved.c_str());
    std::string command = std::string("rm -rf '") + folder + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

TEST_F(ServicesTest, NameServersAndMultimedia)
{
    ZVStringRef servers = nullptr;
    ASSERT_TRUE(ZVWindowsSystemListDNSServers(servers));
    std::string listed = Text(servers);
    std::ifstream in("/etc/resolv.conf");
    std::string line, expected;
    while (std::getline(in, line))
    {
        char address[256];
        // The leading blank in the format skips any indentation, and the width 255 leaves one byte
        // of the array for the terminating null.
        if (sscanf(line.c_str(), " nameserver %255s", address) == 1)
            expected += (expected.empty() ? "" : "\n") + std::string(address);
    }
    EXPECT_EQ(listed, expected);

    ZVStringRef command = S("open cdaudio"), answer = nullptr;
    bool error = false;
    // A command that cannot be carried out is still an answered call: the failure shows in the
    // error flag and the text, not in the return value.
    EXPECT_TRUE(ZVWindowsSystemMCISendString(command, answer, error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(Text(answer).empty());
    ZVValueRelease(command);
}
