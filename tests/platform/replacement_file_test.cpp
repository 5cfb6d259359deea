// Replacement files: while one is written nothing new is named in the target's folder (or, on a
// file system without unnamed files, only its own temporary name); commit puts the bytes in
// place and discard leaves the target; new files left by processes that no longer run are
// removed by the next replacement in that folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/replacement_file.h"
#include "scratch.h"

namespace
{

class ReplacementFileTest : public ScratchFolder
{
protected:
    void TearDown() override
    {
        ZVPlatformReplacementUseNamedFiles(false);
        ScratchFolder::TearDown();
    }

    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        DIR *dir = opendir(folder_.c_str());
        while (struct dirent *entry = dir != nullptr ? readdir(dir) : nullptr)
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.insert(entry->d_name);
        if (dir != nullptr)
            closedir(dir);
        return names;
    }

    std::string Read(const std::string &name) const
    {
        std::string bytes;
        FILE *file = fopen(Path(name).c_str(), "rb");
        if (file == nullptr)
            return "<none>";
        char buffer[256];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, got);
        fclose(file);
        return bytes;
    }

    bool Replace(const std::string &path, const std::string &bytes, bool commit, std::set<std::string> &r_seen)
    {
        ZVPlatformReplacement *replacement;
        if (!ZVPlatformReplacementCreate(path.c_str(), replacement))
            return false;
        uint64_t written;
        EXPECT_TRUE(ZVPlatformFileWrite(ZVPlatformReplacementGetHandle(replacement), bytes.data(), bytes.size(), written));
        r_seen = Names();
        if (!commit)
        {
            ZVPlatformReplacementDiscard(replacement);
            return true;
        }
        return ZVPlatformReplacementCommit(replacement, 0644);
    }
};

TEST_F(ReplacementFileTest, CommitReplacesAndDiscardLeavesTheTarget)
{
    for (bool named : {false, true})
    {
        SCOPED_TRACE(named ? "named" : "unnamed");
        ZVPlatformReplacementUseNamedFiles(named);
        WriteWholeFile(Path("target"), "old");
        std::set<std::string> seen;
        ASSERT_TRUE(Replace(Path("target"), "discarded", false, seen));
        EXPECT_EQ(Read("target"), "old");
        EXPECT_EQ(Names(), std::set<std::string>{"target"});
        ASSERT_TRUE(Replace(Path("target"), "new", true, seen));
        EXPECT_EQ(Read("target"), "new");
        EXPECT_EQ(Names(), std::set<std::string>{"target"});
        // While it is written the new file has no name, or only its own temporary one.
        if (named)
        {
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen.begin()->rfind(".zvnew" + std::to_string(getpid()) + ".", 0), 0u) << *seen.begin();
        }
        else
            EXPECT_EQ(seen, std::set<std::string>{"target"});
    }
}

// Written in pieces, several MB of them handed to the disk before the end: a commit gives the
// bytes in order, a discard after them leaves the target and nothing beside it.
TEST_F(ReplacementFileTest, PiecesHandedToTheDiskStillCommitOrDiscardWhole)
{
    std::string bytes(3u << 20, '\0');
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = char(i * 2654435761u >> 13);
    for (bool named : {false, true})
        for (bool commit : {true, false})
        {
            SCOPED_TRACE(std::string(named ? "named" : "unnamed") + (commit ? ", committed" : ", discarded"));
            ZVPlatformReplacementUseNamedFiles(named);
            WriteWholeFile(Path("target"), "old");
            ZVPlatformReplacement *replacement;
            ASSERT_TRUE(ZVPlatformReplacementCreate(Path("target").c_str(), replacement));
            // Pieces of uneven sizes, an empty one among them, cross every stretch at odd places.
            size_t at = 0;
            for (size_t piece : {size_t(0), size_t(1), size_t(65536), size_t(1u << 20), size_t(700001)})
            {
                ASSERT_TRUE(ZVPlatformReplacementWrite(replacement, bytes.data() + at, piece));
                at += piece;
            }
            ASSERT_TRUE(ZVPlatformReplacementWrite(replacement, bytes.data() + at, bytes.size() - at));
            if (commit)
                ASSERT_TRUE(ZVPlatformReplacementCommit(replacement, 0644));
            else
                ZVPlatformReplacementDiscard(replacement);
            EXPECT_TRUE(Read("target") == (commit ? bytes : "old")) << "the target differs";
            EXPECT_EQ(Names(), std::set<std::string>{"target"});
        }
}

// Many files committed in turn with their folder's sync left to the thread: each is in place
// as its commit returns, and the wait answers once the thread has synced every folder.
TEST_F(ReplacementFileTest, CommitsThatSyncTheFolderLaterAreInPlaceAtOnce)
{
    for (int i = 0; i < 200; i++)
    {
        std::string name = "file" + std::to_string(i);
        ZVPlatformReplacement *replacement;
        ASSERT_TRUE(ZVPlatformReplacementCreate(Path(name).c_str(), replacement));
        ASSERT_TRUE(ZVPlatformReplacementWrite(replacement, name.data(), name.size()));
        ASSERT_TRUE(ZVPlatformReplacementCommitSyncingFolderLater(replacement, 0644));
        ASSERT_EQ(Read(name), name);
    }
    EXPECT_TRUE(ZVPlatformReplacementWaitForFolders());
    EXPECT_EQ(Names().size(), 200u);
}

TEST_F(ReplacementFileTest, PathsThatNameNoFileAreRefused)
{
    for (const std::string path : {std::string(""), Path(""), Path("."), Path(".."), Path("x/..")})
    {
        SCOPED_TRACE(path);
        ZVPlatformReplacement *replacement;
        errno = 0;
        EXPECT_FALSE(ZVPlatformReplacementCreate(path.c_str(), replacement));
        EXPECT_EQ(errno, EINVAL);
    }
}

TEST_F(ReplacementFileTest, NewFilesOfProcessesThatEndedAreRemoved)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = ".zvnew" + std::to_string(child) + ".";
    const std::string live = ".zvnew" + std::to_string(getppid()) + ".abcdef";
    for (const std::string &name : {dead + "abcdef", std::string(".zvnewQ1w2E3"), live, std::string("x.zvnew"),
                                    dead + "toolong"})
        WriteWholeFile(Path(name), "left over");
    ASSERT_EQ(symlink("target", Path(dead + "linked").c_str()), 0);

    std::set<std::string> seen;
    ASSERT_TRUE(Replace(Path("target"), "new", true, seen));
    EXPECT_EQ(Names(), (std::set<std::string>{"target", live, "x.zvnew", dead + "toolong", dead + "linked"}));
}

} // namespace
