// Mapped files: the bytes of a real file, refusals for what cannot be mapped, a sparse file
// beyond 4 GiB mapped whole, and truncation by another process while the view is read.
#include <cerrno>
#include <csignal>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/mapped_file.h"
#include "scratch.h"

using MappedFileTest = ScratchFolder;

TEST_F(MappedFileTest, MapsTheWholeFile)
{
    std::string path = Path("stack ✓.bin");
    WriteWholeFile(path, "mapped bytes");
    ZVPlatformMappedFile *file = nullptr;
    ASSERT_TRUE(ZVPlatformMappedFileOpen(path.c_str(), file));
    ASSERT_EQ(ZVPlatformMappedFileGetLength(file), 12u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(ZVPlatformMappedFileGetBytes(file)), 12),
              "mapped bytes");
    EXPECT_FALSE(ZVPlatformMappedFileWasTruncated(file));
    ZVPlatformMappedFileClose(file);

    WriteWholeFile(Path("empty"), "");
    EXPECT_FALSE(ZVPlatformMappedFileOpen(Path("empty").c_str(), file));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(ZVPlatformMappedFileOpen(folder_.c_str(), file));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(ZVPlatformMappedFileOpen(Path("missing").c_str(), file));
    EXPECT_EQ(errno, ENOENT);
    ZVPlatformHandle pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    EXPECT_FALSE(ZVPlatformMappedFileCreate(pipe_ends[0], file));
    EXPECT_EQ(errno, ENODEV);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

TEST_F(MappedFileTest, SparseFileBeyondFourGigabytesIsMappedWhole)
{
    const uint64_t kLength = (5ull << 30) + 1;
    std::string path = Path("big");
    WriteWholeFile(path, "");
    ASSERT_EQ(truncate(path.c_str(), off_t(kLength)), 0);
    FILE *handle = fopen(path.c_str(), "r+b");
    ASSERT_EQ(fseeko(handle, off_t(kLength - 1), SEEK_SET), 0);
    fputc('E', handle);
    fclose(handle);

    ZVPlatformMappedFile *file = nullptr;
    ASSERT_TRUE(ZVPlatformMappedFileOpen(path.c_str(), file));
    EXPECT_EQ(ZVPlatformMappedFileGetLength(file), kLength);
    EXPECT_EQ(ZVPlatformMappedFileGetBytes(file)[kLength - 1], 'E');
    EXPECT_EQ(ZVPlatformMappedFileGetBytes(file)[4ull << 30], 0);
    ZVPlatformMappedFileClose(file);
}

TEST_F(MappedFileTest, TruncationByAnotherProcessReadsAsZerosInsteadOfCrashing)
{
    const size_t kLength = 64 * 4096;
    std::string path = Path("shrinking");
    WriteWholeFile(path, std::string(kLength, 'x'));
    ZVPlatformMappedFile *file = nullptr;
    ASSERT_TRUE(ZVPlatformMappedFileOpen(path.c_str(), file));
    const volatile uint8_t *bytes = ZVPlatformMappedFileGetBytes(file);
    EXPECT_EQ(bytes[0], 'x');

    // Another process cuts the file to one page and a half.
    pid_t child = fork();
    if (child == 0)
        _exit(truncate(path.c_str(), 6144) == 0 ? 0 : 1);
    int status;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);

    EXPECT_EQ(bytes[4096], 'x');   // still in the file
    EXPECT_EQ(bytes[7000], 0);     // past the end, in the file's last page
    EXPECT_FALSE(ZVPlatformMappedFileWasTruncated(file));
    EXPECT_EQ(bytes[kLength - 1], 0);  // a whole page past the end: would raise SIGBUS
    EXPECT_EQ(bytes[3 * 4096], 0);
    EXPECT_TRUE(ZVPlatformMappedFileWasTruncated(file));
    EXPECT_EQ(bytes[4096], 'x');
    ZVPlatformMappedFileClose(file);

    // A fresh view of the same file starts clean.
    ASSERT_TRUE(ZVPlatformMappedFileOpen(path.c_str(), file));
    EXPECT_EQ(ZVPlatformMappedFileGetLength(file), 6144u);
    EXPECT_FALSE(ZVPlatformMappedFileWasTruncated(file));
    ZVPlatformMappedFileClose(file);
}

// Ended by the bus error: killed by SIGBUS, or, when a sanitizer's handler was installed
// first and so receives the faults that are not ours, by that handler's report (a failing
// exit code). Surviving, or failing to set up, exits with 0.
static bool EndedByBusError(int status)
{
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGBUS;
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

TEST(MappedFileGuard, OtherBusErrorsStillEndTheProcess)
{
    // A view that is needed for the handler to be installed at all.
    char name[] = "/tmp/zv-guard-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "x", 1), 1);
    ZVPlatformMappedFile *file = nullptr;
    ASSERT_TRUE(ZVPlatformMappedFileCreate(fd, file));
    close(fd);
    unlink(name);
    EXPECT_EXIT(raise(SIGBUS), EndedByBusError, "");

    // A mapping made without this layer is not guarded.
    auto fault_outside_views = [] {
        char other[] = "/tmp/zv-guard-XXXXXX";
        int raw = mkstemp(other);
        if (raw < 0 || ftruncate(raw, 8192) != 0)
            _exit(0);
        void *view = mmap(nullptr, 8192, PROT_READ, MAP_SHARED, raw, 0);
        unlink(other);
        if (view == MAP_FAILED || ftruncate(raw, 0) != 0)
            _exit(0);
        _exit(static_cast<volatile uint8_t *>(view)[4096]);
    };
    EXPECT_EXIT(fault_outside_views(), EndedByBusError, "");
    ZVPlatformMappedFileClose(file);
}
