// Pipes and child processes, judged by real programs: /bin/echo, cat and sh.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "scratch.h"

using ProcessTest = ScratchFolder;

// Everything a pipe delivers until its writer is gone.
static std::string ReadToEnd(ZVPlatformHandle handle)
{
    std::string text;
    char buffer[256];
    uint64_t got;
    // A read of zero bytes means that every copy of the write end is closed. The caller must
    // therefore close its own writer first, or this loop blocks for good. A failed read also ends
    // it, and what came before is returned.
    while (ZVPlatformFileRead(handle, buffer, sizeof buffer, got) && got > 0)
        text.append(buffer, got);
    return text;
}

// Runs a program with its output (and error, when asked) on a pipe; answers the output.
static std::string RunProgram(const char *const *arguments, int32_t &r_exit_code, const char *folder = nullptr,
                       bool with_error = false)
{
    ZVPlatformHandle reader, writer;
    if (!ZVPlatformPipeCreate(reader, writer))
        return "<no pipe>";
    ZVPlatformSpawnOptions options;
    ZVPlatformSpawnOptionsInit(options, arguments[0]);
    options.arguments = arguments;
    options.folder = folder;
    options.output = writer;
    // Both streams share one pipe, so their text arrives in the order in which the program wrote
    // it.
    if (with_error)
        options.error = writer;
    ZVPlatformProcess *process = nullptr;
    bool started = ZVPlatformProcessSpawn(options, process);
    // The child has its own copy of the writer. This one must go before the reading starts, or the
    // pipe would never end; closing it here also covers a failed start.
    ZVPlatformFileClose(writer);
    if (!started)
    {
        ZVPlatformFileClose(reader);
        return "<not started>";
    }
    // The output is drained before the wait: a child that fills the pipe blocks in its write and
    // would never exit if it were waited for first.
    std::string output = ReadToEnd(reader);
    ZVPlatformFileClose(reader);
    r_exit_code = -1;
    if (!ZVPlatformProcessWait(process, -1, r_exit_code))
        output += "<no exit>";
    ZVPlatformProcessRelease(process);
    return output;
}

TEST_F(ProcessTest, ArgumentsArriveWholeAndExitCodesReturn)
{
    int32_t code;
    // No shell is involved, so quotes, the dollar sign and the semicolon must come out exactly as
    // they went in.
    const char *echo[] = {"/bin/echo", "a b", "\"quoted\" 'too'", "$HOME;ls", "ünï", nullptr};
    EXPECT_EQ(RunProgram(echo, code), "a b \"quoted\" 'too' $HOME;ls ünï\n");
    EXPECT_EQ(code, 0);

    struct Case { const char *script; const char *output; int32_t code; };
    // A child ended by a signal reports 128 plus the signal's number, so SIGTERM (15) gives 143.
    // In the last case the shell takes "x" as $0 and "y z" as $1, which leaves one counted
    // argument and prints "1:x:y z". That also shows that the space did not split the argument.
    static const Case kCases[] = {
        {"exit 7", "", 7},
        {"echo out; echo err >&2; exit 0", "out\nerr\n", 0},
        {"kill -TERM $$", "", 128 + SIGTERM},
        {"printf %s \"$#:$0:$1\"", "1:x:y z", 0},
    };
    for (const Case &c : kCases)
    {
        const char *shell[] = {"sh", "-c", c.script, "x", "y z", nullptr};
        EXPECT_EQ(RunProgram(shell, code, nullptr, true), c.output) << c.script;
        EXPECT_EQ(code, c.code) << c.script;
    }

    const char *pwd[] = {"/bin/sh", "-c", "pwd -P", nullptr};
    // pwd -P prints the path with symbolic links resolved, so the expected folder has to be
    // resolved in the same way.
    char *real_folder = realpath(folder_.c_str(), nullptr);
    EXPECT_EQ(RunProgram(pwd, code, folder_.c_str()), std::string(real_folder) + "\n");
    free(real_folder);
}

TEST_F(ProcessTest, InputAndOutputThroughPipes)
{
    ZVPlatformHandle in_read, in_write, out_read, out_write;
    ASSERT_TRUE(ZVPlatformPipeCreate(in_read, in_write));
    ASSERT_TRUE(ZVPlatformPipeCreate(out_read, out_write));
    ZVPlatformSpawnOptions options;
    ZVPlatformSpawnOptionsInit(options, "cat");
    options.input = in_read;
    options.output = out_write;
    ZVPlatformProcess *process = nullptr;
    ASSERT_TRUE(ZVPlatformProcessSpawn(options, process));
    // cat holds its own copies of these two ends. If out_write stayed open here, reading out_read
    // to its end would never finish.
    ZVPlatformFileClose(in_read);
    ZVPlatformFileClose(out_write);

    // Nothing waits yet, and the pipe has not ended.
    uint64_t waiting = 99;
    // The count starts at 99, so a zero can only have been written by the call.
    ASSERT_TRUE(ZVPlatformPipePeek(out_read, waiting));
    EXPECT_EQ(waiting, 0u);
    EXPECT_FALSE(ZVPlatformHandleWaitReadable(out_read, 20));
    EXPECT_EQ(errno, ETIMEDOUT);

    uint64_t written;
    ASSERT_TRUE(ZVPlatformFileWrite(in_write, "line one\n", 9, written));
    // cat runs at its own pace, so the test waits for its answer before counting the nine bytes.
    ASSERT_TRUE(ZVPlatformHandleWaitReadable(out_read, 5000));
    ASSERT_TRUE(ZVPlatformPipePeek(out_read, waiting));
    EXPECT_EQ(waiting, 9u);
    // This works only if cat did not inherit in_write: a copy of its own would keep its input open
    // for good.
    ZVPlatformFileClose(in_write);  // cat sees the end of its input and ends

    EXPECT_EQ(ReadToEnd(out_read), "line one\n");
    EXPECT_FALSE(ZVPlatformPipePeek(out_read, waiting));
    EXPECT_EQ(errno, EPIPE);
    int32_t code = -1;
    ASSERT_TRUE(ZVPlatformProcessWait(process, 5000, code));
    EXPECT_EQ(code, 0);
    // The system hands out a child's exit status once, so the second answer has to come from what
    // the process object kept.
    ASSERT_TRUE(ZVPlatformProcessWait(process, 0, code));  // asked again: the same answer
    EXPECT_EQ(code, 0);
    ZVPlatformFileClose(out_read);
    ZVPlatformProcessRelease(process);
}

TEST_F(ProcessTest, WaitTimesOutAndKillEndsTheWholeGroup)
{
    ZVPlatformHandle reader, writer;
    ASSERT_TRUE(ZVPlatformPipeCreate(reader, writer));
    // The shell's own child (sleep) holds the pipe too, so the pipe ends only when the kill
    // reaches the whole group.
    const char *shell[] = {"/bin/sh", "-c", "sleep 30; echo late", nullptr};
    ZVPlatformSpawnOptions options;
    ZVPlatformSpawnOptionsInit(options, shell[0]);
    options.arguments = shell;
    options.output = writer;
    // With a group of its own, the kill reaches sleep as well as the shell. Otherwise sleep would
    // hold the writer for up to 30 seconds and the 5 second wait on the reader would run out.
    options.new_process_group = true;
    ZVPlatformProcess *process = nullptr;
    ASSERT_TRUE(ZVPlatformProcessSpawn(options, process));
    ZVPlatformFileClose(writer);
    EXPECT_GT(ZVPlatformProcessGetId(process), 0);

    int32_t code = 0;
    uint64_t start = ZVPlatformClockGetMilliseconds();
    EXPECT_FALSE(ZVPlatformProcessWait(process, 100, code));
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_GE(ZVPlatformClockGetMilliseconds() - start, 100u);
    // A limit of zero only asks whether the child has ended and reports a running one as a
    // timeout.
    EXPECT_FALSE(ZVPlatformProcessWait(process, 0, code));
    EXPECT_EQ(errno, ETIMEDOUT);

    ASSERT_TRUE(ZVPlatformProcessKill(process, SIGKILL));
    ASSERT_TRUE(ZVPlatformProcessWait(process, 5000, code));
    // SIGKILL is 9, so the code is 137.
    EXPECT_EQ(code, 128 + SIGKILL);
    // The end of a pipe counts as readable although no byte arrives. The empty text below then
    // shows that "late" was never printed.
    ASSERT_TRUE(ZVPlatformHandleWaitReadable(reader, 5000));
    EXPECT_EQ(ReadToEnd(reader), "");
    EXPECT_TRUE(ZVPlatformProcessKill(process, SIGKILL));  // ended: nothing to do
    // Staying far below the 30 seconds of the sleep shows that the kill ended it, not the passing
    // of time.
    EXPECT_LT(ZVPlatformClockGetMilliseconds() - start, 10000u);
    ZVPlatformFileClose(reader);
    ZVPlatformProcessRelease(process);
}

TEST_F(ProcessTest, ReleasedChildrenAreReapedOnceTheyEnd)
{
    const char *nap[] = {"sleep", "0.1", nullptr};
    ZVPlatformSpawnOptions options;
    ZVPlatformSpawnOptionsInit(options, nap[0]);
    options.arguments = nap;
    ZVPlatformProcess *process = nullptr;
    ASSERT_TRUE(ZVPlatformProcessSpawn(options, process));
    // The id is taken before the release, since the process object must not be used after it.
    pid_t pid = ZVPlatformProcessGetId(process);
    ZVPlatformProcessRelease(process);  // still running
    // Signal 0 delivers nothing and only checks that the id exists.
    EXPECT_EQ(kill(pid, 0), 0);
    // 300 ms outlasts the nap of 0.1 seconds, so the child has ended but nobody has collected it.
    ZVPlatformSleep(300);

    // The next start reaps it: no zombie keeps its id.
    int32_t code;
    const char *truth[] = {"true", nullptr};
    RunProgram(truth, code);
    // A zombie would still answer signal 0 with success, so ESRCH proves that the child was
    // reaped.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(ProcessTest, ProgramsThatCannotStart)
{
    ZVPlatformSpawnOptions options;
    ZVPlatformProcess *process = nullptr;
    ZVPlatformSpawnOptionsInit(options, "/nonexistent/program");
    EXPECT_FALSE(ZVPlatformProcessSpawn(options, process));
    EXPECT_EQ(errno, ENOENT);
    // A name without a slash is searched for in PATH, unlike the full path above; both must report
    // a missing program as ENOENT.
    ZVPlatformSpawnOptionsInit(options, "zv-no-such-program");
    EXPECT_FALSE(ZVPlatformProcessSpawn(options, process));
    EXPECT_EQ(errno, ENOENT);
    std::string plain = Path("not executable");
    WriteWholeFile(plain, "#!/bin/sh\n");
    ZVPlatformSpawnOptionsInit(options, plain.c_str());
    // The file exists and starts with an interpreter line; what stops it is the missing execute
    // permission, hence EACCES and not ENOENT.
    EXPECT_FALSE(ZVPlatformProcessSpawn(options, process));
    EXPECT_EQ(errno, EACCES);
}

TEST_F(ProcessTest, ChildrenGetTheEngineEnvironment)
{
    ASSERT_TRUE(ZVPlatformEnvironmentSet("ZV_CHILD_VALUE", "a b=c ✓"));
    // The program is looked up in the PATH of the engine's environment.
    std::string tool = Path("zv-tool");
    WriteWholeFile(tool, "#!/bin/sh\nprintf %s \"$ZV_CHILD_VALUE\"\n");
    ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
    char *saved_path = nullptr;
    // Either way saved_path ends up as heap memory, so the one free at the end fits both cases.
    if (!ZVPlatformEnvironmentGet("PATH", saved_path))
        saved_path = strdup("/usr/bin:/bin");
    // The scratch folder goes in front and the old folders stay behind it, so other programs are
    // still found.
    ASSERT_TRUE(ZVPlatformEnvironmentSet("PATH", (folder_ + ":" + saved_path).c_str()));

    int32_t code;
    const char *arguments[] = {"zv-tool", nullptr};
    EXPECT_EQ(RunProgram(arguments, code), "a b=c ✓");
    EXPECT_EQ(getenv("ZV_CHILD_VALUE"), nullptr);  // the process environment is left alone

    ASSERT_TRUE(ZVPlatformEnvironmentUnset("ZV_CHILD_VALUE"));
    // With the variable gone the shell expands it to nothing, so each start must see the
    // environment as it is at that moment.
    EXPECT_EQ(RunProgram(arguments, code), "");
    // The engine's environment outlives this test, and other tests start programs by bare name.
    ASSERT_TRUE(ZVPlatformEnvironmentSet("PATH", saved_path));
    free(saved_path);
}
