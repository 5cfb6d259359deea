// Running a built program in end-to-end tests: files read and written whole, quoting for the
// shell, and one run of a program with its output streams caught in files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

struct Outcome
{
    int status = -1; // the exit status, or -1 when the process did not exit
    std::string out;
    std::string err;
    double cpu_seconds = 0; // user and system time the process used
    long max_resident_kb = 0; // the most memory it held at once
};

// Under AddressSanitizer a child holds a shadow byte for every eight it touches, and keeps freed
// blocks in quarantine unless told not to; memory bounds allow for the first and turn off the
// second, so that they measure what is held at once in both builds.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kShadowDivisor = 8;
#else
constexpr long kShadowDivisor = 0;
#endif

// The share a sanitizer adds to a block of the size.
inline long ShadowOf(long kb) { return kShadowDivisor != 0 ? kb / kShadowDivisor : 0; }

// Children started from now on free their blocks at once under the sanitizer.
inline void TurnOffSanitizerQuarantine()
{
    if (kShadowDivisor == 0)
        return;
    const char *options = getenv("ASAN_OPTIONS");
    std::string more = options != nullptr && *options != '\0' ? std::string(options) + ":" : "";
    setenv("ASAN_OPTIONS", (more + "quarantine_size_mb=0:thread_local_quarantine_size_kb=0").c_str(), 1);
}

inline bool ReadFile(const std::string &path, std::string &r_bytes)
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

inline bool WriteFile(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

inline std::string Quoted(const std::string &text) { return "'" + text + "'"; }

// The text without the line ends it closes with.
inline std::string WithoutTrailingLineEnds(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The lines "name<tab>answer" of a program's output, by name; lines without a tab are passed over.
inline std::map<std::string, std::string> TabbedAnswers(const std::string &text)
{
    std::map<std::string, std::string> answers;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        size_t tab = line.find('\t');
        if (tab != std::string::npos)
            answers[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return answers;
}

// Drops the sanitizers' own lines (those that begin with "==") from a stream's text.
inline std::string WithoutSanitizerNotes(const std::string &text)
{
    std::string kept;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(start, 2, "==") != 0)
            kept += text.substr(start, end - start);
        start = end;
    }
    return kept;
}

// How a program is run: as_user, when not 0, is the user it runs as; seconds, when not 0, is how
// long it may run before it is stopped, so that a loop that never ends does not hang the test;
// extra_env holds entries ("NAME=value") added to the test's own environment, each in place of
// the test's own of that name; file_size_limit, when not 0, is the largest file in bytes it may
// write (as "ulimit -f" sets).
struct RunOptions
{
    uid_t as_user = 0;
    unsigned seconds = 0;
    std::vector<std::string> extra_env;
    uint64_t file_size_limit = 0;
    uint64_t address_space_limit = 0; // bytes; none under the sanitizers, whose shadow needs more
    std::string working_folder;       // the program's current folder; the test's own when empty
};

// Starts the program with standard input from /dev/null and the two output streams into the
// files "stdout" and "stderr" in the folder (neither can block the other); -1 when it cannot.
inline pid_t StartProgram(const std::string &program, const std::vector<std::string> &args, const std::string &folder,
                          const RunOptions &options = {})
{
    std::vector<std::string> texts = {program};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    // An added entry takes the place of the test's own of the same name.
    std::vector<std::string> env_texts;
    for (char **entry = environ; *entry != nullptr; entry++)
    {
        std::string text = *entry, name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string &extra : options.extra_env)
            replaced = replaced || extra.compare(0, name.size(), name) == 0;
        if (!replaced)
            env_texts.push_back(text);
    }
    env_texts.insert(env_texts.end(), options.extra_env.begin(), options.extra_env.end());
    // A program that draws text on windows holds fontconfig's caches to the end, as the tests
    // themselves do (support/leak_suppressions.h).
    if (getenv("LSAN_OPTIONS") == nullptr)
        env_texts.push_back(std::string("LSAN_OPTIONS=suppressions=") + ZV_TEST_SOURCE_DIR +
                            "/tests/support/fontconfig.supp:print_suppressions=0");
    std::vector<char *> env;
    for (std::string &entry : env_texts)
        env.push_back(entry.data());
    env.push_back(nullptr);
    std::string out_path = folder + "/stdout", err_path = folder + "/stderr";

    pid_t pid = fork();
    if (pid == 0)
    {
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        uid_t user = options.as_user;
        if (user != 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
            _exit(126);
        if (!options.working_folder.empty() && chdir(options.working_folder.c_str()) != 0)
            _exit(126);
        if (options.seconds != 0)
            alarm(options.seconds);
        struct rlimit limit = {rlim_t(options.file_size_limit), rlim_t(options.file_size_limit)};
        if (options.file_size_limit != 0 && setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(126);
        struct rlimit space = {rlim_t(options.address_space_limit), rlim_t(options.address_space_limit)};
        if (options.address_space_limit != 0 && setrlimit(RLIMIT_AS, &space) != 0)
            _exit(126);
        execve(program.c_str(), argv.data(), env.data());
        _exit(127);
    }
    return pid;
}

// Waits for a program StartProgram started and takes what it wrote.
inline Outcome FinishProgram(pid_t pid, const std::string &folder)
{
    Outcome outcome;
    if (pid < 0)
        return outcome;
    std::string out_path = folder + "/stdout", err_path = folder + "/stderr";
    int status;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    outcome.cpu_seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    outcome.max_resident_kb = usage.ru_maxrss;
    ReadFile(out_path, outcome.out);
    ReadFile(err_path, outcome.err);
    outcome.err = WithoutSanitizerNotes(outcome.err);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return outcome;
}

// Runs the program (see StartProgram) to its end.
inline Outcome RunProgram(const std::string &program, const std::vector<std::string> &args, const std::string &folder,
                          const RunOptions &options = {})
{
    return FinishProgram(StartProgram(program, args, folder, options), folder);
}

// Removes the folder and everything in it.
inline void RemoveTree(const std::string &folder)
{
    nftw(folder.c_str(), [](const char *path, const struct stat *, int, struct FTW *) { return remove(path); }, 16,
         FTW_DEPTH | FTW_PHYS);
}

#ifdef ZV_TOOLS_DIR
// Packs a project of one script-only main stack named "Road" with the script, and a startup
// script when one is given, into a copy of the engine in the folder; answers the program.
inline std::string PackScriptProject(const std::string &folder, const std::string &script, const std::string &startup)
{
    std::string stack = folder + "/road.zv", startup_file = folder + "/startup.txt";
    std::string capsule = folder + "/project.capsule", program = folder + "/road";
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
    return program;
}
#endif
