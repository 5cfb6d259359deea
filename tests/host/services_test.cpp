// The secure mode tests and the system services: environment, clock, alarm, sleeps, modules,
// version and identity answers, launching documents and the multimedia command strings.
#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation.h"
#include "host/secure_mode.h"
#include "script/error_list.h"

namespace
{
// Checks that each secure mode bit blocks its own facility and leaves the others in its table
// alone. Two tables pair functions with bits, and one test walks them, setting the global
// ZVSecureModeFlags to no bits, to one bit at a time, then to kZVSecureModeAll. Refusals from the
// reporting checks land in the shared ZVExecutionErrorList, so the fixture empties that list
// around each test and zeroes the flags afterwards.
class SecureModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        // The list is a global that outlives a test, so it is created once and then reused.
        if (ZVExecutionErrorList == nullptr)
            ASSERT_TRUE(ZVErrorListCreate(ZVExecutionErrorList));
        ZVErrorListClear(ZVExecutionErrorList);
    }
    void TearDown() override
    {
        // Flags left set would make later tests in the same process fail on forbidden access.
        ZVSecureModeFlags = 0;
        ZVErrorListClear(ZVExecutionErrorList);
    }
};
} // namespace

struct CheckCase
{
    // Takes a line and a column, which a refusal records in the error list.
    bool (*check)(uint16_t, uint16_t);
    uint32_t bit;
    // The number expected at the start of the error text.
    uint16_t code;
};

static const CheckCase kChecks[] = {
    {ZVSecureModeCheckDiskAccess, kZVSecureModeDisk, 679},
    {ZVSecureModeCheckNetworkAccess, kZVSecureModeNetwork, 680},
    {ZVSecureModeCheckProcessAccess, kZVSecureModeProcess, 681},
    {ZVSecureModeCheckPrinting, kZVSecureModePrinting, 684},
    {ZVSecureModeCheckPrivacy, kZVSecureModePrivacy, 685},
    {ZVSecureModeCheckAppleScript, kZVSecureModeAppleScript, 696},
    {ZVSecureModeCheckDoAlternate, kZVSecureModeDoAlternate, 697},
};

struct SilentCase
{
    // Answers without a position, since it is asked only for a yes or no.
    bool (*test)();
    uint32_t bit;
};

static const SilentCase kSilent[] = {
    {ZVSecureModeCanAccessDisk, kZVSecureModeDisk},       {ZVSecureModeCanAccessNetwork, kZVSecureModeNetwork},
    {ZVSecureModeCanPrint, kZVSecureModePrinting},        {ZVSecureModeCanUseAppleScript, kZVSecureModeAppleScript},
    {ZVSecureModeCanDoAlternate, kZVSecureModeDoAlternate}, {ZVSecureModeCanLoadExternal, kZVSecureModeExternal},
};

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
        // Emptied for each bit, so the error left by the previous refusal can't fail the emptiness
        // check below.
        ZVErrorListClear(ZVExecutionErrorList);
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
        // rfind with position 0 matches only at the start, so the disk case must begin with
        // "679,12,3".
        EXPECT_EQ(std::string(ZVStringGetNativeCString(text)).rfind(std::to_string(c.code) + ",12,3", 0), 0u)
            << ZVStringGetNativeCString(text);
        ZVValueRelease(text);
    }
    for (const SilentCase &c : kSilent)
    {
        ZVSecureModeFlags = c.bit;
        for (const SilentCase &other : kSilent)
            EXPECT_EQ(other.test(), other.bit != c.bit);
    }
    ZVSecureModeFlags = kZVSecureModeAll;
    for (const CheckCase &c : kChecks)
        EXPECT_FALSE(c.check(1, 1));
}
