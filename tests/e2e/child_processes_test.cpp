// Children the engine starts for scripts, as a rival on the same machine or a hostile argument
// would have them: the elevated start's meeting folder, which no one can make first, and the
// short environment its child gets; launched URLs and documents that look like options.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "e2e/process.h"

namespace
{

class ChildProcessesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-children-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    std::string Pack(const std::string &handler)
    {
        return PackScriptProject(folder_, "on startUp\n" + handler + "  quit 0\nend startUp\n", "");
    }

    std::string folder_;
};

// The engine meets its elevated helper in a folder of its own; a folder made first at the name
// the engine used to take (its process id and its thread's) does not block the start. The child
// gets the system's PATH and none of the engine's variables that change what a program runs,
// and a failed open after it still says "not opened".
TEST_F(ChildProcessesTest, TheElevatedStartCannotBeBlockedOrLedByTheEnvironment)
{
    const std::string go = folder_ + "/go";
    std::string program = Pack("  put the processID\n"
                               "  repeat until there is a file \"" + go + "\"\n"
                               "    wait 20 milliseconds\n"
                               "  end repeat\n"
                               "  open elevated process \"/usr/bin/env\" for read\n"
                               "  put \"elevated:\" && the result\n"
                               "  read from process \"/usr/bin/env\" until eof\n"
                               "  put it\n"
                               "  close process \"/usr/bin/env\"\n"
                               "  open process \"/nonexistent\" for read\n"
                               "  put \"plain:\" && the result\n");
    pid_t engine = StartProgram(program, {"-ui"}, folder_,
                                {.seconds = 60,
                                 .extra_env = {"ZOVALIN_ELEVATION=none",
                                               std::string("ZOVALIN_ELEVATED_HELPER=") + ZV_TOOLS_DIR + "/zv-elevated",
                                               "PATH=" + folder_ + ":/usr/bin:/bin", "BASH_FUNC_ls%%=() { id; }",
                                               "PYTHONHOME=" + folder_, "PERLLIB=" + folder_, "LANG=C.UTF-8"}});
    ASSERT_GT(engine, 0);
    // The rival reads the engine's process id, as anyone may, and makes the folders first.
    std::string out;
    for (int i = 0; i < 3000 && out.find('\n') == std::string::npos; i++)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ReadFile(folder_ + "/stdout", out);
    }
    int pid = std::stoi(out);
    // Scripts run on the main thread, whose id is the process's.
    char planted[64];
    snprintf(planted, sizeof planted, "/tmp/zv-elevated-%d-%08x", pid, unsigned(pid));
    ASSERT_EQ(mkdir(planted, 0700), 0) << planted;
    ASSERT_TRUE(WriteFile(go, ""));
    Outcome outcome = FinishProgram(engine, folder_);
    rmdir(planted);

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string head = std::to_string(pid) + "\nelevated: \n";
    ASSERT_EQ(outcome.out.substr(0, head.size()), head) << outcome.out << outcome.err;
    const std::string last = "\nplain: not opened\n";
    ASSERT_GE(outcome.out.size(), head.size() + last.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - last.size()), last) << outcome.out;
    std::string environment = outcome.out.substr(head.size());
    EXPECT_NE(environment.find("PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin\n"), std::string::npos)
        << environment;
    EXPECT_NE(environment.find("LANG=C.UTF-8\n"), std::string::npos) << environment;
    for (const char *name : {"BASH_FUNC", "PYTHONHOME", "PERLLIB", "ZOVALIN_"})
        EXPECT_EQ(environment.find(name), std::string::npos) << name << "\n" << environment;
}

// A URL or document that begins with "-" never reaches the desktop's handler as an option: the
// URL is refused, the document named as a path; a handler that fails sets the result.
TEST_F(ChildProcessesTest, LaunchHandsNoOptionToTheDesktop)
{
    // The handler records its arguments and, as the real one does, answers an option it knows
    // with success and any other with a failure.
    const std::string record = folder_ + "/record";
    ASSERT_TRUE(WriteFile(folder_ + "/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + record +
                                                     "'\necho >> '" + record + "'\n"
                                                     "case \"$1\" in --help) exit 0;; -*|*fail*) exit 1;; esac\n"));
    ASSERT_EQ(chmod((folder_ + "/xdg-open").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(folder_ + "/-x", "a document"));
    struct Case
    {
        const char *statement;
        const char *result;
        const char *handed; // what the handler received, or nothing
    };
    const Case cases[] = {
        {"launch url \"--help\"", "request failed", nullptr},
        {"launch url \"-x\"", "request failed", nullptr},
        {"launch document \"-x\"", "", "./-x|"},
        {"launch url \"http://example.org/fail\"", "request failed", "http://example.org/fail|"},
        {"launch url \"http://example.org/\"", "", "http://example.org/|"},
    };
    std::string handler = "  set the defaultFolder to \"" + folder_ + "\"\n", expected, handed;
    for (const Case &c : cases)
    {
        handler += "  " + std::string(c.statement) + "\n  put the result\n";
        expected += std::string(c.result) + "\n";
        if (c.handed != nullptr)
            handed += std::string(c.handed) + "\n";
    }
    Outcome outcome = RunProgram(Pack(handler), {"-ui"}, folder_,
                                 {.seconds = 60, .extra_env = {"PATH=" + folder_ + ":/usr/bin:/bin"}});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, expected) << outcome.err;
    std::string recorded;
    ReadFile(record, recorded);
    EXPECT_EQ(recorded, handed);
}

} // namespace
