// Mapped files: the bytes of a real file, refusals for what cannot be mapped, a sparse file
// beyond 4 GiB mapped whole, and truncation by another process while the view is read.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

// A range maps the pages that hold it and no more, from any offset; it ends at the file's end.
TEST_F(MappedFileTest, MapsARangeOfTheFile)
{
    const uint64_t kPage = uint64_t(sysconf(_SC_PAGESIZE));
    const uint64_t kLength = 8 * kPage + 100;
    std::string content(kLength, '\0');
    for (uint64_t i = 0; i < kLength; i++)
        content[i] = char('a' + (i * 7 + i / kPage) % 26);
    std::string path = Path("ranges");
    WriteWholeFile(path, content);
    ZVPlatformHandle handle = open(path.c_str(), O_RDONLY);
    ASSERT_GE(handle, 0);
    struct Case
    {
        uint64_t offset, length, expected_length;
    };
    const Case cases[] = {
        {0, kLength, kLength},                     // the whole file
        {0, 1, 1},                                 // its first byte
        {kPage, kPage, kPage},                     // one page, aligned
        {kPage - 1, 2, 2},                         // two bytes across a page boundary
        {3 * kPage + 17, 2 * kPage, 2 * kPage},    // from inside a page
        {kLength - 1, 1, 1},                       // the last byte
        {5 * kPage + 3, UINT64_MAX, kLength - 5 * kPage - 3},  // to the end, however long asked
    };
    for (const Case &c : cases)
    {
        ZVPlatformMappedFile *file = nullptr;
        ASSERT_TRUE(ZVPlatformMappedFileCreateRange(handle, c.offset, c.length, file)) << c.offset;
        ASSERT_EQ(ZVPlatformMappedFileGetLength(file), c.expected_length) << c.offset;
        const uint8_t *bytes = ZVPlatformMappedFileGetBytes(file);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes), c.expected_length),
                  content.substr(c.offset, c.expected_length))
            << c.offset;
        // The mapping that holds the range spans only the range's own pages.
        uint64_t first = c.offset / kPage, last = (c.offset + c.expected_length - 1) / kPage;
        uint64_t start = uintptr_t(bytes) - c.offset % kPage;
        std::string maps = ReadWholeFile("/proc/self/maps");
        char expected[64];
        snprintf(expected, sizeof expected, "%lx-%lx ", (unsigned long)start,
                 (unsigned long)(start + (last - first + 1) * kPage));
        EXPECT_NE(maps.find(expected), std::string::npos) << c.offset << " " << expected;
        ZVPlatformMappedFileClose(file);
    }
    ZVPlatformMappedFile *file = nullptr;
    EXPECT_FALSE(ZVPlatformMappedFileCreateRange(handle, kLength, 1, file));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(ZVPlatformMappedFileCreateRange(handle, kLength + kPage, 1, file));
    EXPECT_EQ(errno, EINVAL);
    close(handle);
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
