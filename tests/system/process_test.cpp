// Child processes in each open mode, the shell call, killing and reaping, and the elevated
// helper's whole protocol run without elevation (ZOVALIN_ELEVATION=none) through zv-elevated.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "foundation/foundation.h"
#include "system/elevated.h"
#include "system/process.h"
#include "system/system_interface.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "script/error_list.h"
#include "support/wired_scope.h"

namespace
{
// The tests share the global ZVProcessTable and ZVProcessCount, so an entry left behind would
// shift the indexes and counts the next test sees. Start answers an entry's index, and ReadAll and
// Write reach the child through the streams of that entry.
class ProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        // The error list outlives a single test: it is created once, and a test that reads it has
        // to clear it first.
        if (ZVExecutionErrorList == nullptr)
            ASSERT_TRUE(ZVErrorListCreate(ZVExecutionErrorList));
    }
    void TearDown() override
    {
        // Streams go before the children and the entries last. A finished child with unread output
        // keeps its entry through a check, so closing first leaves nothing waiting.
        for (uint16_t i = 0; i < ZVProcessCount; i++)
            ZVWindowsSystemCloseProcess(i);
        ZVWindowsSystemKillAll();
        ZVProcessTableReap();
    }

    // Runs a command and answers its output as bytes. A call that fails also answers "", the same
    // as a silent command like "true", so the EXPECT_TRUE on ran is what tells the two apart.
    static std::string Shell(const char *command, int32_t &r_exit_code)
    {
        ZVStringRef text;
        EXPECT_TRUE(ZVStringCreateWithCString(command, text));
        ZVDataRef output = nullptr;
        // No case expects -1, so a call that never sets the code shows up in the comparison.
        r_exit_code = -1;
        bool ran = ZVWindowsSystemShell(text, output, r_exit_code);
        ZVValueRelease(text);
        EXPECT_TRUE(ran) << command;
        if (!ran)
            return "";
        // The length comes from the data's own count, so a zero byte in the output would not cut
        // the string short.
        std::string bytes(reinterpret_cast<const char *>(ZVDataGetBytePointer(output)), ZVDataGetByteCount(output));
        ZVValueRelease(output);
        return bytes;
    }

    // Modes as the tests use them: 1 opens no stream, 3 only the input, 5 both, and 4 leaves the
    // input null. Input and output are seen from the engine: input is what the child prints.
    static bool Start(const char *name, const char *document, uint32_t mode, bool elevated, uint16_t &r_index)
    {
        ZVStringRef text, doc = nullptr;
        ZVNameRef process_name;
        EXPECT_TRUE(ZVStringCreateWithCString(name, text));
        // The name takes over the text here, so only the name and the document are released below.
        EXPECT_TRUE(ZVNameCreateAndRelease(text, process_name));
        if (document != nullptr)
            EXPECT_TRUE(ZVStringCreateWithCString(document, doc));
        bool started = ZVWindowsSystemStartProcess(process_name, doc, mode, elevated);
        ZVValueRelease(doc);
        ZVValueRelease(process_name);
        // A new entry is the last in the table. The index means something only when started is
        // true: after a failed start it names an older entry, or 65535 when the table is empty (0
        // - 1 cut to 16 bits).
        r_index = uint16_t(ZVProcessCount - 1);
        return started;
    }

    // Reads from the entry's input until the end or the time runs out.
    static std::string ReadAll(uint16_t index, size_t wanted = SIZE_MAX)
    {
        std::string text;
        // Ten seconds bound the loop, so a child that never writes or ends fails the comparison
        // and does not hang the run.
        uint64_t deadline = ZVPlatformClockGetMilliseconds() + 10000;
        while (text.size() < wanted && ZVPlatformClockGetMilliseconds() < deadline)
        {
            char buffer[4096];
            uint32_t got = 0;
            // A read takes up to 4096 bytes whatever wanted says, so the answer can be longer than
            // asked for; wanted only decides when to stop.
            ZVStreamStatus status = ZVStreamRead(buffer, sizeof buffer, ZVProcessTable[index].input, got);
            text.append(buffer, got);
            // An end status that arrives together with bytes does not stop the loop yet: the bytes
            // are kept and the next empty read ends it. A normal status with no bytes means the
            // child is still quiet, so the loop sleeps and tries again.
            if (status != kZVStreamStatusNormal && got == 0)
                break;
            if (got == 0)
                ZVPlatformSleep(5);
        }
        return text;
    }

    static void Write(uint16_t index, const char *text)
    {
        // The terminating zero is not sent. A failed ASSERT returns from this helper, not from the
        // test that called it.
        ASSERT_EQ(ZVStreamWrite(text, 1, uint32_t(strlen(text)), ZVProcessTable[index].output), kZVStreamStatusNormal);
    }
};
} // namespace

TEST_F(ProcessTest, ShellReturnsWholeOutputAndStatus)
{
    struct Case { const char *command; const char *output; int32_t code; };
    // The third case shows that standard error lands in the same output, the fourth that quotes
    // reach the shell untouched. In the last the shell kills itself with signal 9, reported as 128
    // + 9 = 137.
    static const Case kCases[] = {
        {"echo hello; printf last", "hello\nlast", 0},
        {"true", "", 0},
        {"printf 'to error' >&2; exit 3", "to error", 3},
        {"printf '%s' \"a 'quoted' \\\"arg\\\"\"", "a 'quoted' \"arg\"", 0},
        {"kill -9 $$", "", 137},
    };
    for (const Case &c : kCases)
    {
        int32_t code;
        EXPECT_EQ(Shell(c.command, code), c.output) << c.command;
        EXPECT_EQ(code, c.code) << c.command;
    }
    // A command much faster than any reader: nothing of its last output is lost.
    for (int i = 0; i < 20; i++)
    {
        int32_t code;
        ASSERT_EQ(Shell("printf x", code), "x");
    }
    int32_t code;
    // 300000 bytes are more than a Linux pipe holds by default (65536), so the command can finish
    // only if the call keeps reading while it runs.
    std::string big = Shell("head -c 300000 /dev/zero | tr '\\0' a", code);
    EXPECT_EQ(big.size(), 300000u);
    EXPECT_EQ(big.find_first_not_of('a'), std::string::npos);
    // A shell call leaves no entry behind in the process table.
    EXPECT_EQ(ZVProcessCount, 0);
}

TEST_F(ProcessTest, ModesGiveTheirStreams)
{
    uint16_t index;
    ASSERT_TRUE(Start("sleep 5", nullptr, 1, false, index));
    EXPECT_EQ(ZVProcessTable[index].input, nullptr);
    EXPECT_EQ(ZVProcessTable[index].output, nullptr);
    EXPECT_NE(ZVProcessTable[index].process_id, 0u);
    // The id is copied first because the kill sets the entry's process_id to 0, with no separate
    // check needed in between.
    int32_t id = int32_t(ZVProcessTable[index].process_id);
    ZVWindowsSystemKill(id, 15);
    EXPECT_EQ(ZVProcessTable[index].process_id, 0u);
    ZVWindowsSystemKill(999999999, 15); // in no entry: nothing happens

    ASSERT_TRUE(Start("cat", nullptr, 5, false, index));
    ASSERT_NE(ZVProcessTable[index].input, nullptr);
    ASSERT_NE(ZVProcessTable[index].output, nullptr);
    Write(index, "abc\n");
    // cat keeps its end open, so there is no end of stream to wait for; asking for 4 bytes lets
    // the read return at once.
    EXPECT_EQ(ReadAll(index, 4), "abc\n");
    // Releasing the output closes cat's standard input, which makes cat exit and brings the end of
    // stream the next read looks for. The pointer is then cleared so that closing the entry does
    // not release the stream again.
    ZVStreamRelease(ZVProcessTable[index].output);
    ZVProcessTable[index].output = nullptr;
    EXPECT_EQ(ReadAll(index), "");
    ZVWindowsSystemCloseProcess(index);
    // With its streams closed the entry counts as mode 1, like one started without any.
    EXPECT_EQ(ZVProcessTable[index].mode, 1u);

    // The document is one argument whatever it holds.
    ASSERT_TRUE(Start("printf %s", "a \"b\" 'c' d", 3, false, index));
    EXPECT_EQ(ZVProcessTable[index].output, nullptr);
    EXPECT_EQ(ReadAll(index), "a \"b\" 'c' d");

    // The command line is split with its quotes honoured into sh, -c and exit 7, so the exit
    // status is 7.
    ASSERT_TRUE(Start("sh -c \"exit 7\"", nullptr, 4, false, index));
    EXPECT_EQ(ZVProcessTable[index].input, nullptr);
    // The checks are what notice the child's end and clear process_id, while exit_code stays
    // readable in the entry. 500 rounds of 5 ms allow about 2.5 seconds.
    for (int i = 0; i < 500 && ZVProcessTable[index].process_id != 0; i++)
    {
        ZVWindowsSystemCheckProcesses();
        ZVPlatformSleep(5);
    }
    EXPECT_EQ(ZVProcessTable[index].process_id, 0u);
    EXPECT_EQ(ZVProcessTable[index].exit_code, 7);

    uint16_t before = ZVProcessCount;
    // A program that can't be run is reported by the start itself, not later as an exit code, and
    // the count shows that no entry was added.
    EXPECT_FALSE(Start("/no/such/program", nullptr, 5, false, index));
    EXPECT_EQ(ZVProcessCount, before);
}

TEST_F(ProcessTest, UnreadOutputKeepsTheEntry)
{
    uint16_t first, second;
    ASSERT_TRUE(Start("echo", "unread", 3, false, first));
    ASSERT_TRUE(Start("true", nullptr, 1, false, second));
    // Gives both children time to end, so the check below finds two finished processes and differs
    // between them only because of the waiting output.
    ZVPlatformSleep(200);
    ZVWindowsSystemCheckProcesses();
    // The first has output waiting: it stays, and the second's end is still seen.
    EXPECT_NE(ZVProcessTable[first].process_id, 0u);
    EXPECT_EQ(ZVProcessTable[second].process_id, 0u);
    // Reading to the end empties the pipe, and the next check can then let the entry go.
    EXPECT_EQ(ReadAll(first), "unread\n");
    ZVWindowsSystemCheckProcesses();
    EXPECT_EQ(ZVProcessTable[first].process_id, 0u);
    EXPECT_EQ(ZVProcessTable[second].process_id, 0u);
}

TEST(ProcessCommandLine, SplitsNamesKeepsDocumentsWhole)
{
    struct Case { const char *command; const char *document; const char *expected; };
    // Two blanks between arguments make no empty one, and an empty document adds none: "prog" with
    // "" stays "prog|". A document keeps its quotes as plain characters, unlike the command.
    static const Case kCases[] = {
        {"prog a b", nullptr, "prog|a|b|"},
        {"prog \"a b\"  c", nullptr, "prog|a b|c|"},
        {"/bin/echo", "x \"y\" z", "/bin/echo|x \"y\" z|"},
        {"prog", "", "prog|"},
    };
    for (const Case &c : kCases)
    {
        char **arguments;
        ASSERT_TRUE(ZVProcessSplitCommandLine(c.command, c.document, arguments));
        std::string joined;
        // The array ends with a null pointer. The strings are copied into joined before the array
        // is freed.
        for (char **p = arguments; *p != nullptr; p++)
            joined += std::string(*p) + "|";
        free(arguments);
        EXPECT_EQ(joined, c.expected);
    }
}

TEST(Elevated, HelperRefusesBadTails)
{
    // The tail must be "-elevated-slave" and exactly eight hex digits. In order these have a g as
    // eighth digit, nine digits, seven digits, the wrong word, and nothing at all.
    const char *tails[] = {"-elevated-slave0000000g", "-elevated-slave000000001", "-elevated-slave1234567",
                           "-elevated-master00000001", ""};
    for (const char *tail : tails)
        EXPECT_EQ(ZVElevatedLauncherMain(tail), 1) << tail;
    // A well-formed tail with no parent waiting for it is refused too.
    EXPECT_EQ(ZVElevatedLauncherMain("-elevated-slave0badcafe"), 1);
}

TEST(Elevated, MessagesPastTheLimitAreRefusedUnread)
{
    // A count word past 64 MB is refused before anything is allocated or read; the bytes
    // that follow it are left in the pipe.
    struct Case
    {
        // 0 and 5 fit the five bytes that follow; (64u << 20) + 1 is 67108865, one past the limit,
        // and the last is the largest count a word can hold.
        uint32_t count;
        bool read;
    } cases[] = {{0, true}, {5, true}, {(64u << 20) + 1, false}, {0xFFFFFFFFu, false}};
    for (const Case &c : cases)
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The count travels lowest byte first: 5 is sent as 05 00 00 00 and 67108865 as 01 00 00
        // 04.
        uint8_t word[4] = {uint8_t(c.count), uint8_t(c.count >> 8), uint8_t(c.count >> 16), uint8_t(c.count >> 24)};
        ASSERT_EQ(write(fds[1], word, 4), 4);
        ASSERT_EQ(write(fds[1], "hello", 5), 5);
        // With the writing end closed, a read that asks for more than is there meets the end of
        // the pipe and does not block.
        close(fds[1]);
        uint8_t *buffer = nullptr;
        uint32_t length = 0;
        // Cleared so that EMSGSIZE below can only come from this read.
        errno = 0;
        bool read = ZVElevatedPipeRead(fds[0], buffer, length);
        EXPECT_EQ(read, c.read) << c.count;
        if (read)
        {
            EXPECT_EQ(length, c.count);
            EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), length), std::string("hello", c.count));
            free(buffer);
        }
        else
        {
            EXPECT_EQ(errno, EMSGSIZE) << c.count;
            char rest[8];
            // All five bytes are still there, so only the count word was consumed. The :: is
            // needed because the local bool read hides the function.
            EXPECT_EQ(::read(fds[0], rest, sizeof rest), 5) << c.count;
        }
        close(fds[0]);
    }
}

// The child gets a short list of the block's variables, the system's PATH and the helper's own
// user and home, whatever the engine's block held.
TEST(Elevated, CleanEnvironmentKeepsOnlyTheAllowedVariables)
{
    // PATH and HOME are here with values that must lose to the system's and the helper's own.
    // LC_ALL holds a path and is dropped, while LC_TIME=C stays; NOEQUALS is no name and value
    // pair.
    const char *environment[] = {"PATH=/home/a/bin", "LD_PRELOAD=/x.so", "GCONV_PATH=/z", "HOME=/home/a",
                                 "BASH_FUNC_ls%%=() { id; }", "PYTHONHOME=/home/a/py", "PERLLIB=/home/a/perl",
                                 "MALLOC_CHECK_=3", "NOEQUALS", "LANG=C.UTF-8", "LC_ALL=/home/a/locale",
                                 "LC_TIME=C", "TERM=xterm", "DISPLAY=:7", nullptr};
    // Set in this process, which stands in for the helper: the result takes HOME=/root from here
    // and not /home/a from the block.
    ASSERT_TRUE(ZVPlatformEnvironmentSet("HOME", "/root"));
    ASSERT_TRUE(ZVPlatformEnvironmentSet("USER", "root"));
    // Unset so that the expected text does not depend on the login the tests run under.
    ZVPlatformEnvironmentUnset("LOGNAME");
    ZVPlatformEnvironmentUnset("SHELL");
    char **clean;
    ASSERT_TRUE(ZVElevatedCleanEnvironment(environment, clean));
    std::string joined;
    for (char **p = clean; *p != nullptr; p++)
        joined += std::string(*p) + "|";
    free(clean);
    // The order is part of the check: PATH, then the helper's own HOME and USER, then the kept
    // variables in the order of the block.
    EXPECT_EQ(joined, "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin|HOME=/root|USER=root|"
                      "LANG=C.UTF-8|LC_TIME=C|TERM=xterm|DISPLAY=:7|");
}

TEST_F(ProcessTest, ElevatedStartRunsTheWholeProtocol)
{
    ASSERT_TRUE(ZVPlatformEnvironmentSet("ZOVALIN_ELEVATION", "none"));
    ASSERT_TRUE(ZVPlatformEnvironmentSet("ZOVALIN_ELEVATED_HELPER", ZV_TOOLS_DIR "/zv-elevated"));
    // A marker in the engine's own environment; finding it in the child's would mean the block was
    // passed on.
    ASSERT_TRUE(ZVPlatformEnvironmentSet("LD_ZV_PROBE", "1"));
    uint16_t index;
    ASSERT_TRUE(Start("cat", nullptr, 5, true, index));
    EXPECT_NE(ZVProcessTable[index].process_id, 0u);
    Write(index, "through the helper\n");
    // The line is 19 bytes with its newline; cat stays open, so the count ends the read.
    EXPECT_EQ(ReadAll(index, 19), "through the helper\n");
    ZVWindowsSystemCloseProcess(index);

    // The child's environment is the short list, not the engine's.
    ASSERT_TRUE(Start("/usr/bin/env", nullptr, 3, true, index));
    std::string environment = ReadAll(index);
    EXPECT_EQ(environment.find("ZOVALIN_ELEVATION"), std::string::npos);
    EXPECT_EQ(environment.find("LD_ZV_PROBE"), std::string::npos);

    // A document with blanks and quotes arrives as one argument.
    ASSERT_TRUE(Start("printf %s", "one \"two\" three", 3, true, index));
    EXPECT_EQ(ReadAll(index), "one \"two\" three");

    // The failure happens behind the helper and still comes back as a false start.
    EXPECT_FALSE(Start("/no/such/program", nullptr, 5, true, index));

    // The engine executable itself serves as the helper with the same tail.
    ASSERT_TRUE(ZVPlatformEnvironmentSet("ZOVALIN_ELEVATED_HELPER", ZV_ZOVALIN));
    ASSERT_TRUE(Start("printf %s", "from the engine", 3, true, index));
    EXPECT_EQ(ReadAll(index), "from the engine");
    // The variables belong to the whole process, so they are removed for the tests that follow.
    ZVPlatformEnvironmentUnset("LD_ZV_PROBE");
    ZVPlatformEnvironmentUnset("ZOVALIN_ELEVATED_HELPER");
    ZVPlatformEnvironmentUnset("ZOVALIN_ELEVATION");
}

namespace
{
class AbortAtOnce final : public ZVShellWait
{
public:
    // True tells the shell call to give up, so it stops at its first wait.
    bool Wait(double, ZVPlatformSyncEvent *) override { return true; }
};

// A display's wait that runs scripts: they reap and kill while the command runs.
class ScriptsRunMeanwhile final : public ZVShellWait
{
public:
    int waits = 0;
    // False lets the shell go on waiting. Each round checks and reaps, which must not take the
    // running command's entry away from the call, and the second round kills every child.
    bool Wait(double seconds, ZVPlatformSyncEvent *) override
    {
        waits++;
        ZVWindowsSystemCheckProcesses();
        ZVProcessTableReap();
        if (waits == 2)
            ZVWindowsSystemKillAll();
        // Sleeps a tenth of the time asked for: 0.05 seconds become 5 ms.
        ZVPlatformSleep(uint64_t(seconds * 100));
        return false;
    }
};
} // namespace

TEST_F(ProcessTest, ShellUnderTheDisplaysWait)
{
    // Cleared so that the text read below begins with the error of this abort.
    ZVErrorListClear(ZVExecutionErrorList);
    ZVStringRef command;
    ZVDataRef output = nullptr;
    int32_t code = -1;
    {
        AbortAtOnce abort;
        // Declared after the wait object and so destroyed before it; the global never outlives
        // what it points to.
        ZVWiredScope<ZVShellWait> aborting(ZVTheShellWait, &abort);
        ASSERT_TRUE(ZVStringCreateWithCString("sleep 20", command));
        uint64_t start = ZVPlatformClockGetMilliseconds();
        EXPECT_FALSE(ZVWindowsSystemShell(command, output, code));
        // Five seconds are far below the command's 20, so the call must have returned without
        // waiting for it.
        EXPECT_LT(ZVPlatformClockGetMilliseconds() - start, 5000u);
    }
    ZVStringRef text;
    ASSERT_TRUE(ZVErrorListCopyText(ZVExecutionErrorList, text));
    // rfind with position 0 matches only at the start, so 0 means the text begins with "538,".
    EXPECT_EQ(std::string(ZVStringGetNativeCString(text)).rfind("538,", 0), 0u) << ZVStringGetNativeCString(text);
    ZVValueRelease(text);
    ZVValueRelease(command);

    ScriptsRunMeanwhile meanwhile;
    {
        ZVWiredScope<ZVShellWait> running(ZVTheShellWait, &meanwhile);
        // The kill lands during the sleep, so "before" is already out and "after" is never
        // printed.
        ASSERT_TRUE(ZVStringCreateWithCString("echo before; sleep 20; echo after", command));
        // A command killed from outside is still a completed call, with its output and a code of
        // 128 + 9 = 137; only an abort by the wait answers false.
        EXPECT_TRUE(ZVWindowsSystemShell(command, output, code));
    }
    ZVValueRelease(command);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(ZVDataGetBytePointer(output)), ZVDataGetByteCount(output)),
              "before\n");
    EXPECT_EQ(code, 137);
    ZVValueRelease(output);
    EXPECT_EQ(ZVProcessCount, 0);
}
