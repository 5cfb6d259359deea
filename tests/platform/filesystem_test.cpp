// Folders and file operations by name on real files in a scratch folder, with names holding
// spaces and non-ASCII characters.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "scratch.h"

using FilesystemTest = ScratchFolder;

// Takes over a string the platform allocated: it is copied, then freed, so the caller must not use
// the pointer again. The text must not be null, so callers assert that the call succeeded first.
static std::string TakeText(char *text)
{
    std::string copy = text;
    free(text);
    return copy;
}

// Listing callback that files each entry under its name in the map passed as context. Returning
// true asks for the next entry. A name reported twice would overwrite itself, so the map's size
// counts distinct names.
static bool Collect(void *context, const char *name, const ZVPlatformPathInfo &info)
{
    (*static_cast<std::map<std::string, ZVPlatformPathInfo> *>(context))[name] = info;
    return true;
}

TEST_F(FilesystemTest, ListingReportsKindSizeTimesAndPermissions)
{
    const std::string kFile = "a b.txt", kWide = "Grüße ✓ 日本.txt", kFolder = "sub folder";
    WriteWholeFile(Path(kFile), "12345");
    WriteWholeFile(Path(kWide), "");
    ASSERT_TRUE(ZVPlatformFolderCreate(Path(kFolder).c_str()));
    ASSERT_TRUE(ZVPlatformPathSetPermissions(Path(kFile).c_str(), 0640));
    // utimensat takes the access time first and the modification time second. They are set after
    // the file is written, as writing would renew the modification time.
    struct timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path(kFile).c_str(), times, 0), 0);

    std::map<std::string, ZVPlatformPathInfo> entries;
    ASSERT_TRUE(ZVPlatformFolderList(folder_.c_str(), Collect, &entries));
    // The three entries made above plus "..", while "." is left out.
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.count("."), 0u);
    // Asserted before the lookup, because indexing a map with a missing name would quietly add an
    // empty entry.
    ASSERT_EQ(entries.count(".."), 1u);
    EXPECT_EQ(entries[".."].kind, ZVPlatformPathKind::kFolder);

    const ZVPlatformPathInfo &file = entries[kFile];
    EXPECT_EQ(file.kind, ZVPlatformPathKind::kFile);
    EXPECT_EQ(file.size, 5u);
    EXPECT_EQ(file.permissions, 0640u);
    EXPECT_EQ(file.modification_time, 1234567890);
    EXPECT_EQ(file.access_time, 1000000000);
    EXPECT_FALSE(file.is_link);
    EXPECT_EQ(entries[kWide].size, 0u);
    EXPECT_EQ(entries[kFolder].kind, ZVPlatformPathKind::kFolder);

    // The callback can stop the listing.
    int seen = 0;
    // Stopping early is not an error: the listing still returns true after its single call.
    ASSERT_TRUE(ZVPlatformFolderList(folder_.c_str(),
                                     [](void *context, const char *, const ZVPlatformPathInfo &) {
                                         ++*static_cast<int *>(context);
                                         return false;
                                     },
                                     &seen));
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(ZVPlatformFolderList(Path("missing").c_str(), Collect, &entries));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FilesystemTest, RenameRefusesToReplaceWhenAsked)
{
    std::string from = Path("from é"), to = Path("to é");
    WriteWholeFile(from, "new");
    WriteWholeFile(to, "old");
    // The refusal must leave both files as they were, so each one's contents are read back.
    EXPECT_FALSE(ZVPlatformFileRename(from.c_str(), to.c_str(), false));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadWholeFile(from), "new");
    EXPECT_EQ(ReadWholeFile(to), "old");

    ASSERT_TRUE(ZVPlatformFileRename(from.c_str(), to.c_str(), true));
    EXPECT_EQ(ReadWholeFile(to), "new");
    EXPECT_EQ(ReadWholeFile(from), "<missing>");

    // The flag matters only when the target exists. The earlier rename freed this name, so the
    // move succeeds without permission to replace.
    ASSERT_TRUE(ZVPlatformFileRename(to.c_str(), from.c_str(), false));
    EXPECT_EQ(ReadWholeFile(from), "new");

    // Folders too.
    ASSERT_TRUE(ZVPlatformFolderCreate(Path("d1").c_str()));
    ASSERT_TRUE(ZVPlatformFolderCreate(Path("d2").c_str()));
    // Both folders are empty, a case where POSIX rename would replace the target, so EEXIST shows
    // that the flag is honoured for folders as well.
    EXPECT_FALSE(ZVPlatformFileRename(Path("d1").c_str(), Path("d2").c_str(), false));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(ZVPlatformFileRename(Path("d1").c_str(), Path("d3").c_str(), false));
}

TEST_F(FilesystemTest, RenameAcrossFileSystemsCopiesTheFile)
{
    struct stat here, there;
    // Within one file system a plain rename would do, and the copying path would go untested.
    // Differing device numbers show that the two folders are on separate ones.
    if (stat(folder_.c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/dev/shm/zv-platform-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "moved", 5), 5);
    close(fd);
    // mkstemp creates the file with mode 0600. Changing it to 0604 lets the last check tell copied
    // permissions from default ones.
    ASSERT_EQ(chmod(name, 0604), 0);

    std::string to = Path("arrived");
    WriteWholeFile(to, "old");
    // The refusal to replace must hold on the copying path too, before the target is touched.
    EXPECT_FALSE(ZVPlatformFileRename(name, to.c_str(), false));
    EXPECT_EQ(errno, EEXIST);
    ASSERT_TRUE(ZVPlatformFileRename(name, to.c_str(), true));
    EXPECT_EQ(ReadWholeFile(to), "moved");
    // A move leaves nothing behind, so the source must be gone once the copy has arrived.
    EXPECT_EQ(access(name, F_OK), -1);
    ZVPlatformPathInfo info;
    ASSERT_TRUE(ZVPlatformPathGetInfo(to.c_str(), info));
    EXPECT_EQ(info.permissions, 0604u);
}

TEST_F(FilesystemTest, DeleteRemoveAndInfoErrors)
{
    std::string folder = Path("folder"), file = Path("folder/file");
    ASSERT_TRUE(ZVPlatformFolderCreate(folder.c_str()));
    EXPECT_FALSE(ZVPlatformFolderCreate(folder.c_str()));
    EXPECT_EQ(errno, EEXIST);
    WriteWholeFile(file, "x");

    // Deleting files and removing folders are separate calls, and each refuses the other's kind:
    // EISDIR here, ENOTDIR below. The folder still holds its file at this point, which gives the
    // ENOTEMPTY case.
    EXPECT_FALSE(ZVPlatformFileDelete(folder.c_str()));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(ZVPlatformFolderRemove(folder.c_str()));
    EXPECT_EQ(errno, ENOTEMPTY);
    EXPECT_FALSE(ZVPlatformFolderRemove(file.c_str()));
    EXPECT_EQ(errno, ENOTDIR);
    // The file has to go first, as only an empty folder can be removed.
    ASSERT_TRUE(ZVPlatformFileDelete(file.c_str()));
    ASSERT_TRUE(ZVPlatformFolderRemove(folder.c_str()));

    ZVPlatformPathInfo info;
    EXPECT_FALSE(ZVPlatformPathGetInfo(folder.c_str(), info));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(ZVPlatformPathGetInfo("", info));
    // A device is neither a file nor a folder.
    ASSERT_TRUE(ZVPlatformPathGetInfo("/dev/null", info));
    EXPECT_EQ(info.kind, ZVPlatformPathKind::kOther);
}

TEST_F(FilesystemTest, CopyAttributesAndLinks)
{
    std::string a = Path("a"), b = Path("b"), link = Path("link ✓");
    WriteWholeFile(a, "a");
    WriteWholeFile(b, "b");
    ASSERT_TRUE(ZVPlatformPathSetPermissions(a.c_str(), 0751));
    struct timespec times[2] = {{1500000000, 0}, {1600000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    // Permissions and modification time move from the first file to the second, but the contents
    // do not: b still reads "b" afterwards.
    ASSERT_TRUE(ZVPlatformPathCopyAttributes(a.c_str(), b.c_str()));
    ZVPlatformPathInfo info;
    ASSERT_TRUE(ZVPlatformPathGetInfo(b.c_str(), info));
    EXPECT_EQ(info.permissions, 0751u);
    EXPECT_EQ(info.modification_time, 1600000000);
    EXPECT_EQ(ReadWholeFile(b), "b");

    // The target is relative, so it is resolved from the link's own folder and not from the
    // current one. LinkRead gives back the stored text "a", while PathResolve gives the full path.
    ASSERT_TRUE(ZVPlatformLinkCreate("a", link.c_str()));
    char *target = nullptr;
    ASSERT_TRUE(ZVPlatformLinkRead(link.c_str(), target));
    EXPECT_EQ(TakeText(target), "a");
    ASSERT_TRUE(ZVPlatformPathGetInfo(link.c_str(), info));
    EXPECT_TRUE(info.is_link);
    // The kind is that of the file the link leads to, and is_link tells separately that the path
    // itself is a link.
    EXPECT_EQ(info.kind, ZVPlatformPathKind::kFile);
    EXPECT_EQ(info.size, 1u);
    char *resolved = nullptr;
    ASSERT_TRUE(ZVPlatformPathResolve(link.c_str(), resolved));
    // The scratch folder's path may itself run through links, so the expected text is built from
    // its resolved form.
    char *real_folder = realpath(folder_.c_str(), nullptr);
    EXPECT_EQ(TakeText(resolved), std::string(real_folder) + "/a");
    free(real_folder);

    // A dangling link still exists, as a link; deleting it leaves its target alone.
    ASSERT_TRUE(ZVPlatformLinkCreate("nowhere", Path("dangling").c_str()));
    ASSERT_TRUE(ZVPlatformPathGetInfo(Path("dangling").c_str(), info));
    EXPECT_TRUE(info.is_link);
    // An ordinary file is not a link, which gives EINVAL and not ENOENT.
    EXPECT_FALSE(ZVPlatformLinkRead(a.c_str(), target));
    EXPECT_EQ(errno, EINVAL);
    ASSERT_TRUE(ZVPlatformFileDelete(link.c_str()));
    EXPECT_EQ(ReadWholeFile(a), "a");
}

TEST_F(FilesystemTest, TemporaryFilesAreNewAndPrivate)
{
    ZVPlatformHandle first, second;
    char *first_path = nullptr, *second_path = nullptr;
    ASSERT_TRUE(ZVPlatformTemporaryFileCreate(folder_.c_str(), "tmp é", first, first_path));
    // Without a prefix the name is expected to start with "tmp".
    ASSERT_TRUE(ZVPlatformTemporaryFileCreate(folder_.c_str(), nullptr, second, second_path));
    std::string one = TakeText(first_path), two = TakeText(second_path);
    EXPECT_NE(one, two);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // path begins with the prefix.
    EXPECT_EQ(one.rfind(Path("tmp é"), 0), 0u);
    EXPECT_EQ(two.rfind(Path("tmp"), 0), 0u);
    struct stat status;
    ASSERT_EQ(fstat(first, &status), 0);
    // Only the owner may read or write the file, and the handle must not leak into programs the
    // process starts.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(fcntl(first, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    ZVPlatformFileClose(first);
    ZVPlatformFileClose(second);
    // A slash in the prefix would point into another folder, so it is refused.
    EXPECT_FALSE(ZVPlatformTemporaryFileCreate(folder_.c_str(), "a/b", first, first_path));
    EXPECT_EQ(errno, EINVAL);

    // Without a folder: the engine environment's TMPDIR.
    ASSERT_TRUE(ZVPlatformEnvironmentSet("TMPDIR", (folder_ + "/").c_str()));
    char *temporary = nullptr;
    // TMPDIR was set with a trailing slash, and the result comes back without it.
    ASSERT_TRUE(ZVPlatformFolderGetTemporary(temporary));
    EXPECT_EQ(TakeText(temporary), folder_);
    ASSERT_TRUE(ZVPlatformTemporaryFileCreate(nullptr, "x", first, first_path));
    EXPECT_EQ(TakeText(first_path).rfind(Path("x"), 0), 0u);
    ZVPlatformFileClose(first);
    ASSERT_TRUE(ZVPlatformEnvironmentSet("TMPDIR", Path("missing").c_str()));
    // A TMPDIR naming a folder that does not exist is passed over in favour of /tmp, and the call
    // still succeeds.
    ASSERT_TRUE(ZVPlatformFolderGetTemporary(temporary));
    EXPECT_EQ(TakeText(temporary), "/tmp");
    // The engine's environment outlives this test, so the setting is taken back for whatever runs
    // next in the process.
    ZVPlatformEnvironmentUnset("TMPDIR");
}

TEST_F(FilesystemTest, CurrentFolderExecutableAndDiskSpace)
{
    char *saved = nullptr, *now = nullptr;
    // The current folder belongs to the whole process, so it is saved here and put back below.
    ASSERT_TRUE(ZVPlatformFolderGetCurrent(saved));
    ASSERT_TRUE(ZVPlatformFolderSetCurrent(folder_.c_str()));
    ASSERT_TRUE(ZVPlatformFolderGetCurrent(now));
    // The system reports the current folder with links resolved, so the comparison needs the
    // resolved path too.
    char *real_folder = realpath(folder_.c_str(), nullptr);
    EXPECT_EQ(TakeText(now), real_folder);
    free(real_folder);
    EXPECT_TRUE(ZVPlatformFolderSetCurrent(saved));
    free(saved);
    EXPECT_FALSE(ZVPlatformFolderSetCurrent(Path("missing").c_str()));

    char *executable = nullptr;
    ASSERT_TRUE(ZVPlatformExecutableGetPath(executable));
    std::string path = TakeText(executable);
    // Depends on the name of the test binary: renaming that build target means changing this text.
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "platform_tests");

    uint64_t free_bytes = 0;
    ASSERT_TRUE(ZVPlatformDiskGetFreeSpace(folder_.c_str(), free_bytes));
    EXPECT_GT(free_bytes, 0u);
    EXPECT_FALSE(ZVPlatformDiskGetFreeSpace(Path("missing").c_str(), free_bytes));

    // Setting the mask returns the one before it, so the second call both restores the old mask
    // and proves that 077 was in force. Under it a folder keeps only the owner's bits: 0777
    // without 077 is 0700.
    uint32_t old_mask = ZVPlatformFileSetCreationMask(077);
    ASSERT_TRUE(ZVPlatformFolderCreate(Path("masked").c_str()));
    EXPECT_EQ(ZVPlatformFileSetCreationMask(old_mask), 077u);
    ZVPlatformPathInfo info;
    ASSERT_TRUE(ZVPlatformPathGetInfo(Path("masked").c_str(), info));
    EXPECT_EQ(info.permissions, 0700u);
}
