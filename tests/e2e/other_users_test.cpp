// What another local user can do to a user running the engine: names in the temporary folder
// that the rival makes first, links it plants there, files it leaves for the engine to read.
// The rival is "nobody"; the victim is root, so these tests run only as root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "e2e/process.h"

namespace
{
constexpr uid_t kNobody = 65534;

bool Shell(const std::string &command) { return system(command.c_str()) == 0; }

bool Exists(const std::string &path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The temporary folder as the engine finds it.
std::string TemporaryFolder()
{
    const char *folder = getenv("TMPDIR");
    struct stat info;
    if (folder != nullptr && folder[0] == '/' && stat(folder, &info) == 0 && S_ISDIR(info.st_mode))
        return folder;
    return "/tmp";
}

class OtherUsersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "another user's files can be planted only by root";
        char name[] = "/tmp/zv-users-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        // The rival runs the packed engine too.
        ASSERT_EQ(chmod(name, 0755), 0);
    }
    void TearDown() override
    {
        for (const std::string &folder : planted_)
            RemoveTree(folder);
        if (!folder_.empty())
            RemoveTree(folder_);
    }

    // Runs a startUp handler in a packed engine as the user, with the environment's entries
    // named in unset taken away and those in extra added.
    Outcome Run(const std::string &handler, uid_t user, const std::vector<std::string> &unset,
                const std::vector<std::string> &extra = {})
    {
        std::string program = PackScriptProject(folder_, "on startUp\n" + handler + "  quit 0\nend startUp\n", "");
        std::vector<std::string> args;
        for (const std::string &name : unset)
            args.insert(args.end(), {"-u", name});
        args.insert(args.end(), {program, "-ui"});
        return RunProgram("/usr/bin/env", args, folder_, {.as_user = user, .seconds = 60, .extra_env = extra});
    }

    std::string folder_;
    std::vector<std::string> planted_; // folders outside folder_ that the test made
};

// With no home, the user's keys live in a folder of its own in the temporary folder. One the
// rival made first (at the old shared name or at the user's own) is not read, written or used
// to make a file where a planted lock link points; once it is gone the store makes its own,
// 0700, and works.
TEST_F(OtherUsersTest, WithoutAHomeTheRegistryTrustsOnlyAFolderOfItsOwn)
{
    const std::string temporary = TemporaryFolder();
    const std::vector<std::string> planted = {temporary + "/zovalin", temporary + "/zovalin-0"};
    for (const std::string &folder : planted)
        if (Exists(folder))
            GTEST_SKIP() << folder << " is there already";
    planted_ = planted;
    const std::string victim = folder_ + "/nologin";
    const std::string key = "\"HKEY_CURRENT_USER\\Software\\Rival\\word\"";
    for (const std::string &folder : planted)
    {
        // The rival's own engine writes its hive there, and it links the lock to the victim.
        Outcome rival = Run("  put setRegistry(" + key + ", \"planted\")\n", kNobody, {"HOME"},
                            {"ZOVALIN_REGISTRY=" + folder});
        ASSERT_EQ(rival.out, "true\n") << rival.err;
        ASSERT_TRUE(Shell("cd " + Quoted(folder) + " && rm -f user.registry.lock && ln -s " + Quoted(victim) +
                          " user.registry.lock && chown -h nobody: user.registry.lock && chmod 777 ."));
    }
    std::string hive_before;
    ASSERT_TRUE(ReadFile(planted[1] + "/user.registry", hive_before));

    const std::vector<std::string> no_home = {"HOME", "XDG_CONFIG_HOME", "ZOVALIN_REGISTRY"};
    const std::string handler = "  put queryRegistry(" + key + ")\n"
                                "  put setRegistry(" + key + ", \"mine\")\n";
    Outcome outcome = Run(handler, 0, no_home);
    EXPECT_EQ(outcome.out, "\nfalse\n") << outcome.err;
    EXPECT_FALSE(Exists(victim));
    std::string hive_after;
    ASSERT_TRUE(ReadFile(planted[1] + "/user.registry", hive_after));
    EXPECT_EQ(hive_after, hive_before);

    // A lock link in the user's own folder is not followed either.
    ASSERT_TRUE(Shell("mkdir -m 700 " + Quoted(folder_ + "/own") + " && ln -s " + Quoted(victim) + " " +
                      Quoted(folder_ + "/own/user.registry.lock")));
    outcome = Run("  put setRegistry(" + key + ", \"mine\")\n", 0, {"HOME"}, {"ZOVALIN_REGISTRY=" + folder_ + "/own"});
    EXPECT_EQ(outcome.out, "false\n") << outcome.err;
    EXPECT_FALSE(Exists(victim));

    RemoveTree(planted[1]);
    outcome = Run(handler + "  put queryRegistry(" + key + ")\n", 0, no_home);
    EXPECT_EQ(outcome.out, "\ntrue\nmine\n") << outcome.err;
    struct stat info;
    ASSERT_EQ(lstat(planted[1].c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, 0u);
}

} // namespace
