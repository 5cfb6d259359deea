// Single-instance relaunch between two real processes: each child runs the hand-over code of
// one start, with the marker folder in a temporary data folder of its own.

#include "engine/relaunch.h"

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "system/worker.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "support/wired_scope.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

int s_report = -1; // the running copy writes what it received here

class RecordingReceiver final : public ZVRelaunchReceiver
{
public:
    uint32_t Receive(ZVStringRef command_tail) override
    {
        char *text = nullptr;
        if (ZVStringConvertToUTF8String(command_tail, text))
        {
            std::string line = std::string(text) + "\n";
            ssize_t ignored = write(s_report, line.data(), line.size());
            (void)ignored;
            ZVMemoryDeallocate(text);
        }
        return 1;
    }
};

ZVStringRef String(const char *text)
{
    ZVStringRef string = nullptr;
    ZVStringCreateWithCString(text, string);
    return string;
}

void SetTail(const char *text)
{
    ZVValueRelease(ZVEngineCommandTail);
    ZVEngineCommandTail = String(text);
}

class RelaunchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        char pattern[] = "/tmp/zv-relaunch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_TRUE(ZVPlatformEnvironmentSet("XDG_DATA_HOME", (root + "/data").c_str()));
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + root + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        ZVFoundationFinalize();
    }

    // A running copy: registers, says so on `ready`, then serves requests on its engine thread
    // until it has received `expected` of them or ten seconds passed.
    pid_t StartRunningCopy(const char *application, int ready, int report, int expected)
    {
        fflush(nullptr);
        pid_t child = fork();
        if (child != 0)
            return child;
        s_report = report;
        RecordingReceiver receiver;
        ZVWiredScope<ZVRelaunchReceiver> recording(ZVTheRelaunchReceiver, &receiver);
        if (!ZVNotifyInitialize())
            _exit(10);
        SetTail("first start");
        ZVStringRef name = String(application);
        bool forwarded = ZVRelaunchForward(name);
        char byte = forwarded ? 'F' : 'R';
        if (write(ready, &byte, 1) != 1)
            _exit(11);
        uint64_t deadline = ZVPlatformClockGetMilliseconds() + 10000;
        int served = 0;
        while (served < expected && ZVPlatformClockGetMilliseconds() < deadline)
        {
            if (ZVNotifyDispatch(true))
                served++;
            else
                ZVPlatformSleep(5);
        }
        // The listener answers the last sender after the engine thread has run its request.
        ZVPlatformSleep(300);
        // exit, not _exit: the pid file goes through the removal registered at exit.
        exit(served == expected ? 0 : 12);
    }

    // A second start: answers through its exit code whether a running copy took it (0) or not (1).
    static int SecondStart(const char *application, const char *tail)
    {
        pid_t child = fork();
        if (child == 0)
        {
            SetTail(tail);
            ZVStringRef name = String(application);
            bool taken = ZVRelaunchForward(name);
            ZVRelaunchRemovePidFile();
            _exit(taken ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string ReadLine(int fd)
    {
        std::string line;
        char c;
        while (read(fd, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    std::vector<std::string> PidFiles()
    {
        std::vector<std::string> names;
        ZVPlatformFolderList(
            (root + "/data/._Varnel_.").c_str(),
            [](void *context, const char *name, const ZVPlatformPathInfo &) {
                if (strstr(name, ".pid") != nullptr)
                    static_cast<std::vector<std::string> *>(context)->push_back(name);
                return true;
            },
            &names);
        return names;
    }

    std::string root;
};

TEST_F(RelaunchTest, ASecondStartHandsItsCommandLineToTheRunningCopy)
{
    int ready[2], report[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(report), 0);
    pid_t running = StartRunningCopy("Installer", ready[1], report[1], 2);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'R'); // nothing ran before it: it registered itself

    // The marker folder is this user's alone.
    struct stat info;
    ASSERT_EQ(stat((root + "/data/._Varnel_.").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(PidFiles().size(), 1u);

    uint64_t started = ZVPlatformClockGetMilliseconds();
    EXPECT_EQ(SecondStart("Installer", "open \"C:\\My Files\\a.txt\" -x"), 0);
    EXPECT_EQ(ReadLine(report[0]), "open \"C:\\My Files\\a.txt\" -x");
    EXPECT_EQ(SecondStart("Installer", ""), 0);
    EXPECT_EQ(ReadLine(report[0]), "");
    EXPECT_LT(ZVPlatformClockGetMilliseconds() - started, 5000u);
    // The second starts did not register.
    EXPECT_EQ(PidFiles().size(), 1u);

    int status = 0;
    waitpid(running, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The running copy removed its pid file at exit.
    EXPECT_TRUE(PidFiles().empty());
    for (int fd : {ready[0], ready[1], report[0], report[1]})
        close(fd);
}

TEST_F(RelaunchTest, AnotherApplicationOrAStaleFileIsNotHandedTo)
{
    int ready[2], report[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(report), 0);
    pid_t running = StartRunningCopy("Installer", ready[1], report[1], 1);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);

    // A file left behind by a copy that crashed: same identity, nobody holds it.
    std::vector<std::string> files = PidFiles();
    ASSERT_EQ(files.size(), 1u);
    std::string stale = files[0].substr(0, files[0].size() - 12) + "7ffffffe.pid";
    std::string folder = root + "/data/._Varnel_.";
    FILE *file = fopen((folder + "/" + stale).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    char zeros[48] = {};
    fwrite(zeros, 1, sizeof zeros, file);
    fclose(file);

    // Another main stack name is another identity: the start goes on and registers itself.
    EXPECT_EQ(SecondStart("Other", "x"), 1);
    EXPECT_EQ(PidFiles().size(), 2u); // the other start's file went with it; the stale one stays

    ZVRelaunchPidRecord record;
    ZVStringRef name = String("Installer");
    ASSERT_TRUE(ZVRelaunchMakeRecord(record, name));
    ZVValueRelease(name);
    ZVRelaunchPidRecord *records = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(ZVRelaunchFindRecords(folder.c_str(), record, records, count));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(records[0].process_id, uint32_t(running));
    EXPECT_EQ(records[0].window, 1u);
    ZVMemoryDeallocate(records);
    EXPECT_EQ(PidFiles().size(), 1u); // the stale file was deleted by the search

    EXPECT_EQ(SecondStart("Installer", "done"), 0);
    EXPECT_EQ(ReadLine(report[0]), "done");
    int status = 0;
    waitpid(running, &status, 0);
    for (int fd : {ready[0], ready[1], report[0], report[1]})
        close(fd);
}

TEST_F(RelaunchTest, ACopyThatNeverAnswersHoldsTheSenderOnlyAFewSeconds)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    fflush(nullptr);
    pid_t silent = fork();
    if (silent == 0)
    {
        // Registers, then never runs its notification queue: requests stay unanswered.
        if (!ZVNotifyInitialize())
            _exit(10);
        ZVStringRef name = String("Installer");
        ZVRelaunchForward(name);
        char byte = 'R';
        if (write(ready[1], &byte, 1) != 1)
            _exit(11);
        ZVPlatformSleep(20000);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    uint64_t started = ZVPlatformClockGetMilliseconds();
    EXPECT_EQ(SecondStart("Installer", "x"), 1);
    uint64_t waited = ZVPlatformClockGetMilliseconds() - started;
    EXPECT_GE(waited, uint64_t(kZVRelaunchAnswerTimeout) - 100);
    EXPECT_LT(waited, uint64_t(kZVRelaunchAnswerTimeout) + 3000);
    kill(silent, SIGKILL);
    int status = 0;
    waitpid(silent, &status, 0);
    close(ready[0]);
    close(ready[1]);
}

// The words the receiving side splits the text into.
std::vector<std::string> Words(ZVStringRef text)
{
    ZVStringRef *words = nullptr;
    uint32_t count = 0;
    std::vector<std::string> got;
    EXPECT_TRUE(ZVRelaunchSplitWords(text, words, count));
    for (uint32_t i = 0; i < count; i++)
    {
        got.push_back(ZVStringGetNativeCString(words[i]));
        ZVValueRelease(words[i]);
    }
    ZVMemoryDeallocate(words);
    return got;
}

TEST_F(RelaunchTest, CommandWords)
{
    struct Case { const char *text; std::vector<std::string> words; };
    const Case kCases[] = {
        {"", {}},
        {"  a  b ", {"a", "b"}},
        // Backslashes belong to the names they stand in.
        {"open \"/tmp/My Files/a\\b.txt\" -x", {"open", "/tmp/My Files/a\\b.txt", "-x"}},
        {"C:\\x y\\", {"C:\\x", "y\\"}},
        {"\"\" x", {"", "x"}},
    };
    for (const Case &c : kCases)
    {
        ZVStringRef text = String(c.text);
        EXPECT_EQ(Words(text), c.words) << c.text;
        ZVValueRelease(text);
    }
}

// The arguments of a start, made into the tail it hands over, come back from the receiving
// side's split as they were given.
TEST_F(RelaunchTest, ArgumentsSurviveTheHandOver)
{
    const std::vector<std::vector<std::string>> kCases = {
        {},
        {"a", "b"},
        {"hello world", "x"},
        {"/tmp/My Files/a\\b.txt", "-x", "tab\there"},
        {"", "after an empty one"},
    };
    for (const std::vector<std::string> &arguments : kCases)
    {
        std::vector<const char *> argv = {"zovalin"};
        for (const std::string &argument : arguments)
            argv.push_back(argument.c_str());
        ZVStringRef tail = nullptr;
        ASSERT_TRUE(ZVRelaunchMakeCommandTail(int(argv.size()), argv.data(), tail));
        EXPECT_EQ(Words(tail), arguments);
        ZVValueRelease(tail);
    }
}

} // namespace
