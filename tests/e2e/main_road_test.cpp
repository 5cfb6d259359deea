// The engine's main road, run as a process: a project packed into a copy of the engine (its main
// stack a script-only stack, an optional startup script) starts without a user interface; the
// startup script runs on the main stack, "startUp" goes to its card, the stack opens, the main
// loop runs until quit (the engine test covers the pass that finds no stack open and sends
// "shutDown" itself), and the exit code is the one given to quit. Every message handler prints
// its name, so the order is what the test reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{
struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

bool ReadFile(const std::string &path, std::string &r_bytes)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    r_bytes.clear();
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        r_bytes.append(buffer, got);
    fclose(file);
    return true;
}

bool WriteFile(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

std::string Quoted(const std::string &text) { return "'" + text + "'"; }

// Runs the program with standard input from /dev/null, the output streams into files, and the
// sanitizers' own lines (those that begin with "==") left out of the error text.
Outcome RunProgram(const std::string &program, const std::vector<std::string> &args, const std::string &folder)
{
    std::vector<std::string> texts = {program};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    std::string out_path = folder + "/stdout", err_path = folder + "/stderr";
    Outcome outcome;
    pid_t pid = fork();
    if (pid < 0)
        return outcome;
    if (pid == 0)
    {
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        // A loop that never ends would hang the test: the process gets 20 seconds at most.
        alarm(20);
        execve(program.c_str(), argv.data(), environ);
        _exit(127);
    }
    int status;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    ReadFile(out_path, outcome.out);
    std::string err;
    ReadFile(err_path, err);
    size_t start = 0;
    while (start < err.size())
    {
        size_t end = err.find('\n', start);
        end = end == std::string::npos ? err.size() : end + 1;
        if (err.compare(start, 2, "==") != 0)
            outcome.err += err.substr(start, end - start);
        start = end;
    }
    return outcome;
}

class MainRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-road-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }

    void TearDown() override
    {
        nftw(folder_.c_str(), [](const char *path, const struct stat *, int, struct FTW *) { return remove(path); },
             16, FTW_DEPTH | FTW_PHYS);
    }

    // Packs a project of one script-only main stack named "Road" with the script, and a startup
    // script when one is given, then runs it with "-ui".
    Outcome RunProject(const std::string &script, const std::string &startup)
    {
        std::string stack = folder_ + "/road.zv", startup_file = folder_ + "/startup.txt";
        std::string capsule = folder_ + "/project.capsule", program = folder_ + "/road";
        EXPECT_TRUE(WriteFile(stack, "script \"Road\"\n" + script));
        std::string sections = "prologue main " + Quoted(stack);
        if (!startup.empty())
        {
            EXPECT_TRUE(WriteFile(startup_file, startup));
            sections += " script " + Quoted(startup_file);
        }
        std::string tools = ZV_TOOLS_DIR;
        std::string command = Quoted(tools + "/zv-capsule") + " " + Quoted(capsule) + " " + sections + " digest end && " +
                              Quoted(tools + "/zv-pack") + " " + Quoted(ZV_ZOVALIN) + " " + Quoted(program) +
                              " --project " + Quoted(capsule);
        EXPECT_EQ(system(command.c_str()), 0) << command;
        return RunProgram(program, {"-ui"}, folder_);
    }

    std::string folder_;
};

const char kShutDownHandler[] = "on shutDown\n  put \"shutDown\"\nend shutDown\n";

struct RoadCase
{
    const char *what;
    const char *script;  // the main stack's script, before the shutDown handler
    const char *startup; // the startup script, or ""
    const char *out;
    int status;
};

const RoadCase kRoadCases[] = {
    // The startup script runs on the main stack before "startUp"; quit in startUp asks for the
    // shut-down at once, so the stack never opens and the loop never runs.
    {"quit in startUp", "on startUp\n  put \"startUp\"\n  quit 7\nend startUp\n"
                        "on openStack\n  put \"openStack\"\nend openStack\n",
     "put \"startup script on\" && the short name of me\n", "startup script on Road\nstartUp\nshutDown\n", 7},
    // The stack opens after "startUp"; a quit without a code gives 0.
    {"quit in openStack", "on startUp\n  put \"startUp\"\nend startUp\n"
                          "on openStack\n  put \"openStack\"\n  quit\nend openStack\n",
     "", "startUp\nopenStack\nshutDown\n", 0},
    {"exit code of quit", "on openStack\n  quit 255\nend openStack\n", "", "shutDown\n", 255},
};

TEST_F(MainRoadTest, StartsRunsAndShutsDownInOrder)
{
    for (const RoadCase &c : kRoadCases)
    {
        SCOPED_TRACE(c.what);
        Outcome outcome = RunProject(std::string(c.script) + kShutDownHandler, c.startup);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.status, c.status);
    }
}
} // namespace
