// Files: the open modes against existing and missing files, reading and writing with 64-bit
// positions on a sparse file beyond 4 GiB, sharing, and broken pipes.
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"
#include "platform/process.h"
#include "scratch.h"

using FileTest = ScratchFolder;

// One row of the creation table: the mode, whether the file is there beforehand, and the outcome
// expected. The error is compared only when the open is refused, so rows that open carry 0.
struct OpenCase
{
    ZVPlatformFileCreation creation;
    bool exists;
    bool opens;
    int error;
    const char *contents_after;  // the file's bytes after open and close
};

// Each of the five modes appears twice, once with the file present holding "old" and once without
// it. "<missing>" is the text expected from ReadWholeFile when no file is there, which keeps a
// refused open distinct from one that created an empty file.
static const OpenCase kOpenCases[] = {
    {ZVPlatformFileCreation::kOpenExisting, true, true, 0, "old"},
    {ZVPlatformFileCreation::kOpenExisting, false, false, ENOENT, "<missing>"},
    {ZVPlatformFileCreation::kOpenAlways, true, true, 0, "old"},
    {ZVPlatformFileCreation::kOpenAlways, false, true, 0, ""},
    {ZVPlatformFileCreation::kCreateNew, true, false, EEXIST, "old"},
    {ZVPlatformFileCreation::kCreateNew, false, true, 0, ""},
    {ZVPlatformFileCreation::kCreateAlways, true, true, 0, ""},
    {ZVPlatformFileCreation::kCreateAlways, false, true, 0, ""},
    {ZVPlatformFileCreation::kTruncateExisting, true, true, 0, ""},
    {ZVPlatformFileCreation::kTruncateExisting, false, false, ENOENT, "<missing>"},
};

TEST_F(FileTest, CreationModesAgainstExistingAndMissingFiles)
{
    int row = 0;
    for (const OpenCase &c : kOpenCases)
    {
        // The row number gives every case its own file, so a file left by one row cannot count as
        // existing for the next. The space and the accent also run each mode on a less simple
        // name.
        std::string path = Path("case " + std::to_string(row++) + " é.txt");
        if (c.exists)
            WriteWholeFile(path, "old");
        ZVPlatformHandle handle = kZVPlatformNoHandle;
        // Cleared so that a refusal which sets no error cannot pass on a value left by an earlier
        // call.
        errno = 0;
        bool opened = ZVPlatformFileOpen(path.c_str(), kZVPlatformFileRead | kZVPlatformFileWrite |
                                                           kZVPlatformFileShareAll,
                                         c.creation, handle);
        EXPECT_EQ(opened, c.opens) << path;
        if (opened)
            EXPECT_TRUE(ZVPlatformFileClose(handle));
        else
            EXPECT_EQ(errno, c.error) << path;
        // Checked after refusals too: kCreateNew on an existing file must fail and still leave
        // "old" in it.
        EXPECT_EQ(ReadWholeFile(path), c.contents_after) << path;
    }
}

TEST_F(FileTest, FoldersAreNotFiles)
{
    ZVPlatformHandle handle;
    // Reading is the telling case, because POSIX open accepts a folder opened only for reading.
    // The refusal therefore has to come from the platform layer.
    EXPECT_FALSE(ZVPlatformFileOpen(folder_.c_str(), kZVPlatformFileRead,
                                    ZVPlatformFileCreation::kOpenExisting, handle));
    EXPECT_EQ(errno, EISDIR);
}

TEST_F(FileTest, ReadWriteSeekTruncateAndAppend)
{
    std::string path = Path("data.bin");
    ZVPlatformHandle handle;
    ASSERT_TRUE(ZVPlatformFileOpen(path.c_str(), kZVPlatformFileRead | kZVPlatformFileWrite,
                                   ZVPlatformFileCreation::kCreateAlways, handle));
    uint64_t moved, position, length;
    ASSERT_TRUE(ZVPlatformFileWrite(handle, "hello world", 11, moved));
    EXPECT_EQ(moved, 11u);
    // The file is 11 bytes long, so 5 back from the end is position 6, the "w" of "world".
    ASSERT_TRUE(ZVPlatformFileSeek(handle, -5, ZVPlatformSeekOrigin::kEnd, position));
    EXPECT_EQ(position, 6u);
    char buffer[16] = {};
    // The buffer takes 16 bytes but only 5 remain: a short read succeeds and reports the count
    // moved. The next read, at the end, also succeeds, with a count of 0, so callers must look at
    // the count and not only at the result.
    ASSERT_TRUE(ZVPlatformFileRead(handle, buffer, sizeof buffer, moved));
    EXPECT_EQ(std::string(buffer, moved), "world");
    ASSERT_TRUE(ZVPlatformFileRead(handle, buffer, sizeof buffer, moved));
    EXPECT_EQ(moved, 0u);  // the end

    EXPECT_FALSE(ZVPlatformFileSeek(handle, -1, ZVPlatformSeekOrigin::kStart, position));
    EXPECT_EQ(errno, EINVAL);
    // Truncation cuts at the current position, so this seek decides the new length: "hello world"
    // becomes "hello", and the position stays at 5.
    ASSERT_TRUE(ZVPlatformFileSeek(handle, 5, ZVPlatformSeekOrigin::kStart, position));
    ASSERT_TRUE(ZVPlatformFileTruncate(handle));
    ASSERT_TRUE(ZVPlatformFileGetLength(handle, length));
    EXPECT_EQ(length, 5u);
    ASSERT_TRUE(ZVPlatformFileTell(handle, position));
    EXPECT_EQ(position, 5u);
    EXPECT_TRUE(ZVPlatformFileFlush(handle));
    ASSERT_TRUE(ZVPlatformFileClose(handle));

    // Append writes at the end even after a seek to the start.
    ASSERT_TRUE(ZVPlatformFileOpen(path.c_str(), kZVPlatformFileWrite | kZVPlatformFileAppend,
                                   ZVPlatformFileCreation::kOpenExisting, handle));
    // Without append mode the write would land on the "h" and give "!ello".
    ASSERT_TRUE(ZVPlatformFileSeek(handle, 0, ZVPlatformSeekOrigin::kStart, position));
    ASSERT_TRUE(ZVPlatformFileWrite(handle, "!", 1, moved));
    ASSERT_TRUE(ZVPlatformFileClose(handle));
    EXPECT_EQ(ReadWholeFile(path), "hello!");
}

TEST_F(FileTest, SparseFileBeyondFourGigabytes)
{
    // 5 GiB does not fit in 32 bits, so a length cut short anywhere on the way would show up as a
    // different number.
    const uint64_t kLength = 5ull << 30;
    std::string path = Path("sparse");
    ZVPlatformHandle handle;
    ASSERT_TRUE(ZVPlatformFileOpen(path.c_str(), kZVPlatformFileRead | kZVPlatformFileWrite,
                                   ZVPlatformFileCreation::kCreateNew, handle));
    ASSERT_TRUE(ZVPlatformFileSetLength(handle, kLength));
    uint64_t length, position, moved;
    ASSERT_TRUE(ZVPlatformFileGetLength(handle, length));
    EXPECT_EQ(length, kLength);

    // A position past 4 GiB is kept whole, for writing and for reading back.
    const uint64_t kMark = (4ull << 30) + 3;
    // The mark lies 3 bytes past 4 GiB, so a position cut to 32 bits would come back as 3.
    ASSERT_TRUE(ZVPlatformFileSeek(handle, int64_t(kMark), ZVPlatformSeekOrigin::kStart, position));
    EXPECT_EQ(position, kMark);
    ASSERT_TRUE(ZVPlatformFileWrite(handle, "Z", 1, moved));
    // Reaches the same mark from the other side. The distance is 5 GiB minus (4 GiB + 3), or
    // 1073741821 bytes, and the offset has to be negative because it counts from the end.
    ASSERT_TRUE(ZVPlatformFileSeek(handle, -int64_t(kLength - kMark), ZVPlatformSeekOrigin::kEnd, position));
    EXPECT_EQ(position, kMark);
    char bytes[2] = {};
    ASSERT_TRUE(ZVPlatformFileRead(handle, bytes, 2, moved));
    EXPECT_EQ(moved, 2u);
    EXPECT_EQ(bytes[0], 'Z');
    // The byte after the mark was never written, and a hole reads as zero.
    EXPECT_EQ(bytes[1], 0);
    ASSERT_TRUE(ZVPlatformFileSeek(handle, -1, ZVPlatformSeekOrigin::kEnd, position));
    EXPECT_EQ(position, kLength - 1);
    ASSERT_TRUE(ZVPlatformFileClose(handle));

    // The logical size and the disk use are compared separately: st_size covers the hole, while
    // st_blocks counts only allocated space, in units of 512 bytes.
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(uint64_t(status.st_size), kLength);
    EXPECT_LT(uint64_t(status.st_blocks) * 512, 1u << 20);  // a hole, not 5 GiB of disk
}

TEST_F(FileTest, SharingNothingExcludesOtherOpens)
{
    std::string path = Path("shared");
    WriteWholeFile(path, "keep me");
    // The two differ in the share flag: kExclusive names none, so it must be the only open of the
    // file. Exclusion works both ways, with an exclusive open refused while a shared one exists
    // and a shared one refused while an exclusive one exists.
    const uint32_t kShared = kZVPlatformFileRead | kZVPlatformFileShareAll;
    const uint32_t kExclusive = kZVPlatformFileRead | kZVPlatformFileWrite;
    ZVPlatformHandle first, second;

    ASSERT_TRUE(ZVPlatformFileOpen(path.c_str(), kShared, ZVPlatformFileCreation::kOpenExisting, first));
    ASSERT_TRUE(ZVPlatformFileOpen(path.c_str(), kShared, ZVPlatformFileCreation::kOpenExisting, second));
    ZVPlatformFileClose(second);
    // The second handle is closed by now, so the first one alone is enough to refuse this.
    EXPECT_FALSE(ZVPlatformFileOpen(path.c_str(), kExclusive, ZVPlatformFileCreation::kOpenExisting, second));
    EXPECT_EQ(errno, EBUSY);
    ZVPlatformFileClose(first);

    // Succeeds only because closing the last shared handle ended its claim on the file.
    ASSERT_TRUE(ZVPlatformFileOpen(path.c_str(), kExclusive, ZVPlatformFileCreation::kOpenExisting, first));
    // A refused open that would empty the file leaves its contents alone.
    EXPECT_FALSE(ZVPlatformFileOpen(path.c_str(), kZVPlatformFileWrite | kZVPlatformFileShareAll,
                                    ZVPlatformFileCreation::kCreateAlways, second));
    // The conflict has to be found before the file is emptied, since truncating as part of the
    // open would already have lost the contents.
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(ReadWholeFile(path), "keep me");
    ZVPlatformFileClose(first);
    ASSERT_TRUE(ZVPlatformFileOpen(path.c_str(), kShared, ZVPlatformFileCreation::kOpenExisting, first));
    ZVPlatformFileClose(first);
}

TEST(FileWrite, BrokenPipeFailsWithoutEndingTheProcess)
{
    ZVPlatformHandle reader, writer;
    ASSERT_TRUE(ZVPlatformPipeCreate(reader, writer));
    // With its only reader gone, a write to the pipe raises SIGPIPE, which by default ends the
    // process. The test expects an ordinary failure with EPIPE instead.
    ZVPlatformFileClose(reader);
    uint64_t written;
    EXPECT_FALSE(ZVPlatformFileWrite(writer, "x", 1, written));
    EXPECT_EQ(errno, EPIPE);
    ZVPlatformFileClose(writer);
}
