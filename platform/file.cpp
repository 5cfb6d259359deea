// Files over POSIX descriptors with the Windows-like open modes of file.h. Reads and writes
// restart after signals; sizes and positions are 64-bit throughout.
#include "platform/file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// One system read or write moves at most this much (the kernel's own limit is a little less
// than 2 GiB); longer requests are split by the callers' loops.
static const uint64_t kMaximumTransfer = 1u << 30;

static int OpenFlagsFor(uint32_t flags, ZVPlatformFileCreation creation)
{
    int mode = O_RDONLY;
    if ((flags & kZVPlatformFileRead) && (flags & kZVPlatformFileWrite))
        mode = O_RDWR;
    else if (flags & kZVPlatformFileWrite)
        mode = O_WRONLY;
    if (flags & kZVPlatformFileAppend)
        mode |= O_APPEND;
    switch (creation)
    {
    case ZVPlatformFileCreation::kOpenExisting: break;
    case ZVPlatformFileCreation::kOpenAlways: mode |= O_CREAT; break;
    case ZVPlatformFileCreation::kCreateNew: mode |= O_CREAT | O_EXCL; break;
    // Emptying waits until the sharing lock is held (see ZVPlatformFileOpen).
    case ZVPlatformFileCreation::kCreateAlways: mode |= O_CREAT; break;
    case ZVPlatformFileCreation::kTruncateExisting: break;
    }
    // Opening a pipe or a device must not wait for a peer or a carrier; blocking is restored
    // once the file is open.
    return mode | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
}

static void CloseKeepingErrno(int fd)
{
    int saved = errno;
    close(fd);
    errno = saved;
}

bool ZVPlatformFileOpen(const char *path, uint32_t flags, ZVPlatformFileCreation creation,
                        ZVPlatformHandle &r_handle)
{
    if (path == nullptr || *path == '\0')
    {
        errno = ENOENT;
        return false;
    }
    int fd;
    do
        fd = open(path, OpenFlagsFor(flags, creation), 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;

    struct stat info;
    if (fstat(fd, &info) != 0)
    {
        CloseKeepingErrno(fd);
        return false;
    }
    if (S_ISDIR(info.st_mode))
    {
        close(fd);
        errno = EISDIR;
        return false;
    }

    int lock = (flags & kZVPlatformFileShareAll) == 0 ? LOCK_EX : LOCK_SH;
    int locked;
    do
        locked = flock(fd, lock | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    // Only a lock held elsewhere refuses the open; a file system that keeps no locks (some
    // network mounts) leaves sharing unchecked, as it would be for programs that take none.
    if (locked != 0 && errno == EWOULDBLOCK)
    {
        close(fd);
        errno = EBUSY;
        return false;
    }

    // A file held by an open that shares nothing must not lose its contents to an open that
    // is then refused, so the file is emptied only now.
    bool empty = creation == ZVPlatformFileCreation::kCreateAlways ||
                 creation == ZVPlatformFileCreation::kTruncateExisting;
    if (empty && S_ISREG(info.st_mode) && info.st_size != 0 && ftruncate(fd, 0) != 0)
    {
        CloseKeepingErrno(fd);
        return false;
    }

    int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
    {
        CloseKeepingErrno(fd);
        return false;
    }
    r_handle = fd;
    return true;
}

bool ZVPlatformFileClose(ZVPlatformHandle handle)
{
    if (handle < 0)
    {
        errno = EBADF;
        return false;
    }
    // Linux releases the descriptor even when close reports EINTR, so it is never retried.
    return close(handle) == 0 || errno == EINTR;
}

// Waits until a non-blocking descriptor can move data again.
static bool WaitFor(int fd, short events)
{
    struct pollfd entry = {fd, events, 0};
    int ready;
    do
        ready = poll(&entry, 1, -1);
    while (ready < 0 && errno == EINTR);
    return ready >= 0;
}

bool ZVPlatformFileRead(ZVPlatformHandle handle, void *buffer, uint64_t count, uint64_t &r_read)
{
    r_read = 0;
    if (count > kMaximumTransfer)
        count = kMaximumTransfer;
    for (;;)
    {
        ssize_t got = read(handle, buffer, count);
        if (got >= 0)
        {
            r_read = uint64_t(got);
            return true;
        }
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(handle, POLLIN))
            continue;
        return false;
    }
}

static pthread_once_t s_ignore_write_signals = PTHREAD_ONCE_INIT;

// A broken pipe, and a write past the file-size limit, are errors the writer reports (a short
// write, then EPIPE or EFBIG), as on Windows, not reasons to end the process. A handler that
// someone installed on purpose is left in place.
static void IgnoreWriteSignals()
{
    static const int kSignals[] = {SIGPIPE, SIGXFSZ};
    for (int signal_number : kSignals)
    {
        struct sigaction current;
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            (current.sa_flags & SA_SIGINFO) == 0)
            signal(signal_number, SIG_IGN);
    }
}

bool ZVPlatformFileWrite(ZVPlatformHandle handle, const void *buffer, uint64_t count,
                         uint64_t &r_written)
{
    pthread_once(&s_ignore_write_signals, IgnoreWriteSignals);
    r_written = 0;
    const char *bytes = static_cast<const char *>(buffer);
    while (r_written < count)
    {
        uint64_t step = count - r_written;
        if (step > kMaximumTransfer)
            step = kMaximumTransfer;
        ssize_t put = write(handle, bytes + r_written, step);
        if (put > 0)
        {
            r_written += uint64_t(put);
            continue;
        }
        if (put == 0)
        {
            errno = EIO;
            return false;
        }
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(handle, POLLOUT))
            continue;
        return false;
    }
    return true;
}

bool ZVPlatformFileSeek(ZVPlatformHandle handle, int64_t offset, ZVPlatformSeekOrigin origin,
                        uint64_t &r_position)
{
    int whence = origin == ZVPlatformSeekOrigin::kStart     ? SEEK_SET
                 : origin == ZVPlatformSeekOrigin::kCurrent ? SEEK_CUR
                                                            : SEEK_END;
    off_t position = lseek(handle, off_t(offset), whence);
    if (position < 0)
        return false;
    r_position = uint64_t(position);
    return true;
}

bool ZVPlatformFileTell(ZVPlatformHandle handle, uint64_t &r_position)
{
    return ZVPlatformFileSeek(handle, 0, ZVPlatformSeekOrigin::kCurrent, r_position);
}

bool ZVPlatformFileGetLength(ZVPlatformHandle handle, uint64_t &r_length)
{
    struct stat info;
    if (fstat(handle, &info) != 0)
        return false;
    r_length = info.st_size > 0 ? uint64_t(info.st_size) : 0;
    return true;
}

bool ZVPlatformFileSetLength(ZVPlatformHandle handle, uint64_t length)
{
    if (length > uint64_t(INT64_MAX))
    {
        errno = EFBIG;
        return false;
    }
    int done;
    do
        done = ftruncate(handle, off_t(length));
    while (done != 0 && errno == EINTR);
    return done == 0;
}

bool ZVPlatformFileTruncate(ZVPlatformHandle handle)
{
    uint64_t position;
    return ZVPlatformFileTell(handle, position) && ZVPlatformFileSetLength(handle, position);
}

bool ZVPlatformFileFlush(ZVPlatformHandle handle)
{
    if (fsync(handle) == 0)
        return true;
    if (errno != EINVAL && errno != EROFS)
        return false;
    // Not a file: a terminal (or serial port) is drained, anything else keeps nothing back.
    if (isatty(handle))
        return tcdrain(handle) == 0;
    struct stat info;
    return fstat(handle, &info) == 0;
}

bool ZVPlatformHandleIsTerminal(ZVPlatformHandle handle)
{
    return isatty(handle) == 1;
}

uint32_t ZVPlatformFileSetCreationMask(uint32_t mask)
{
    return uint32_t(umask(mode_t(mask & 0777)));
}
