// The tables of open files and processes: the newest entry of a name wins, names are exact, and
// an ended process stays until its output has been read to the end.
#include "objects/open_tables.h"

#include "foundation/foundation.h"
#include "system/process.h"
#include "system/system_interface.h"
#include "platform/clock.h"
#include "script/error_list.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The caller owns the result and must release it or pass it to something that takes it over, as
// ZVNameCreateAndRelease does.
ZVStringRef Str(const char *text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(text, string));
    return string;
}

class OpenTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        // The error list is a global that outlives a test, so it is created only once.
        if (ZVExecutionErrorList == nullptr)
            ASSERT_TRUE(ZVErrorListCreate(ZVExecutionErrorList));
    }
    void TearDown() override
    {
        ZVOpenFilesCloseAll();
        for (uint16_t i = 0; i < ZVProcessCount; i++)
            ZVWindowsSystemCloseProcess(i);
        ZVWindowsSystemKillAll();
        // Reaping comes last, after the processes have been closed and killed, because it clears
        // out those that have ended.
        ZVProcessTableReap();
    }
    // The name and the stream go into the entry, and nothing here releases them afterwards.
    void Open(const char *name, uint32_t mode)
    {
        ZVOpenFileEntry entry = {Str(name), mode, 1, ZVMemoryStreamCreateEmpty(), nullptr};
        ASSERT_TRUE(ZVOpenFilesAppend(entry));
    }
};
} // namespace

TEST_F(OpenTablesTest, TheNewestFileOfANameIsFoundAndClosedFirst)
{
    Open("/tmp/a", 3);
    Open("/tmp/b", 4);
    Open("/tmp/a", 5);
    ZVStringRef a = Str("/tmp/a"), upper = Str("/TMP/A");
    uint32_t index = 0;
    ASSERT_TRUE(ZVOpenFilesFind(a, index));
    // Index 2 is the last of the three, so the search prefers the newest entry.
    EXPECT_EQ(index, 2u);
    EXPECT_FALSE(ZVOpenFilesFind(upper, index));
    EXPECT_FALSE(ZVCloseOpenFileNamed(upper));
    ASSERT_TRUE(ZVCloseOpenFileNamed(a));
    ASSERT_TRUE(ZVOpenFilesFind(a, index));
    // With the newer entry closed, the older one of mode 3 shows through again.
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(ZVOpenFilesEntry(index)->mode, 3u);
    ASSERT_TRUE(ZVCloseOpenFileNamed(a));
    EXPECT_FALSE(ZVCloseOpenFileNamed(a));
    EXPECT_EQ(ZVOpenFilesCount(), 1u);
    ZVValueRelease(a);
    ZVValueRelease(upper);
}

TEST_F(OpenTablesTest, AnEndedProcessStaysUntilItsOutputIsRead)
{
    ZVNameRef name = nullptr;
    ASSERT_TRUE(ZVNameCreateAndRelease(Str("echo"), name));
    ZVStringRef document = Str("unread");
    ASSERT_TRUE(ZVWindowsSystemStartProcess(name, document, 3, false));
    ZVValueRelease(document);
    uint32_t index = 0;
    // The pause gives the process time to end with its output unread; it must still be found after
    // that.
    ZVPlatformSleep(200);
    ASSERT_TRUE(ZVProcessesFind(name, index));
    std::string text;
    // The deadline keeps a process that never ends its output from hanging the test.
    uint64_t deadline = ZVPlatformClockGetMilliseconds() + 10000;
    while (ZVPlatformClockGetMilliseconds() < deadline)
    {
        char buffer[64];
        uint32_t got = 0;
        ZVStreamStatus status = ZVStreamRead(buffer, sizeof buffer, ZVProcessTable[index].input, got);
        text.append(buffer, got);
        // Stop only when the status has changed and no bytes came, since the last bytes may arrive
        // together with the end status.
        if (status != kZVStreamStatusNormal && got == 0)
            break;
        if (got == 0)
            ZVPlatformSleep(5);
    }
    EXPECT_EQ(text, "unread\n");
    // Read to its end, the ended process leaves the table at the next look-up.
    EXPECT_FALSE(ZVProcessesFind(name, index));
    ZVNameRef other = nullptr;
    ASSERT_TRUE(ZVNameCreateAndRelease(Str("ECHO"), other));
    EXPECT_FALSE(ZVProcessesFind(other, index));
    ZVValueRelease(other);
    ZVValueRelease(name);
}
