// Folders and operations on files by name over POSIX and Linux: statx for information with
// birth times, renameat2 for renames that must not replace, mkostemp for temporary files.
#include "platform/filesystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/auxv.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/environment.h"

static void FillInfo(const struct statx &status, bool is_link, ZVPlatformPathInfo &r_info)
{
    mode_t type = status.stx_mode & S_IFMT;
    r_info.kind = type == S_IFREG   ? ZVPlatformPathKind::kFile
                  : type == S_IFDIR ? ZVPlatformPathKind::kFolder
                                    : ZVPlatformPathKind::kOther;
    r_info.is_link = is_link;
    r_info.size = status.stx_size;
    r_info.modification_time = status.stx_mtime.tv_sec;
    r_info.access_time = status.stx_atime.tv_sec;
    r_info.creation_time =
        (status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime.tv_sec : status.stx_mtime.tv_sec;
    r_info.permissions = status.stx_mode & 07777;
    r_info.owner = status.stx_uid;
    r_info.group = status.stx_gid;
}

// Information on a name within a folder (AT_FDCWD for paths), following links.
static bool GetInfoAt(int folder, const char *name, ZVPlatformPathInfo &r_info)
{
    const unsigned int wanted = STATX_BASIC_STATS | STATX_BTIME;
    struct statx status;
    if (statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, wanted, &status) != 0)
        return false;
    if ((status.stx_mode & S_IFMT) != S_IFLNK)
    {
        FillInfo(status, false, r_info);
        return true;
    }
    struct statx target;
    if (statx(folder, name, AT_STATX_SYNC_AS_STAT, wanted, &target) == 0)
        FillInfo(target, true, r_info);
    else
        FillInfo(status, true, r_info);
    return true;
}

bool ZVPlatformPathGetInfo(const char *path, ZVPlatformPathInfo &r_info)
{
    if (path == nullptr || *path == '\0')
    {
        errno = ENOENT;
        return false;
    }
    return GetInfoAt(AT_FDCWD, path, r_info);
}

bool ZVPlatformPathSetPermissions(const char *path, uint32_t permissions)
{
    return chmod(path, mode_t(permissions & 07777)) == 0;
}

bool ZVPlatformPathCopyAttributes(const char *from, const char *to)
{
    struct stat status;
    if (stat(from, &status) != 0 || chmod(to, status.st_mode & 07777) != 0)
        return false;
    struct timespec times[2] = {status.st_atim, status.st_mtim};
    return utimensat(AT_FDCWD, to, times, 0) == 0;
}

bool ZVPlatformPathResolve(const char *path, char *&r_resolved)
{
    char *resolved = realpath(path, nullptr);
    if (resolved == nullptr)
        return false;
    r_resolved = resolved;
    return true;
}

bool ZVPlatformFileDelete(const char *path)
{
    // unlink never removes a folder on Linux (EISDIR), which is the rule here.
    return unlink(path) == 0;
}

// A copy of a text in malloc'd memory, ENOMEM when there is none.
static char *CopyText(const char *text, size_t length)
{
    char *copy = static_cast<char *>(malloc(length + 1));
    if (copy == nullptr)
    {
        errno = ENOMEM;
        return nullptr;
    }
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// The folder part of a path: "." for a bare name, "/" for a name in the root.
static char *FolderOf(const char *path)
{
    const char *slash = strrchr(path, '/');
    if (slash == nullptr)
        return CopyText(".", 1);
    if (slash == path)
        return CopyText("/", 1);
    return CopyText(path, size_t(slash - path));
}

// Makes a rename or a new entry durable: the folder that holds it is written to disk.
static bool SyncFolderOf(const char *path)
{
    char *folder = FolderOf(path);
    if (folder == nullptr)
        return false;
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    free(folder);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder; the rename itself has happened by then.
    bool done = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    close(fd);
    return done;
}

static bool RenameNoReplace(const char *from, const char *to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot refuse to replace by itself: a hard link fails atomically when
    // the target exists; folders (which cannot be linked) are checked first.
    struct stat status;
    if (lstat(from, &status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode))
        return link(from, to) == 0 && unlink(from) == 0;
    if (lstat(to, &status) == 0)
    {
        errno = EEXIST;
        return false;
    }
    return rename(from, to) == 0;
}

// Copies a regular file's bytes to an open descriptor and makes them durable.
static bool CopyContents(int source, int target)
{
    const size_t kBufferSize = 1u << 20;
    char *buffer = static_cast<char *>(malloc(kBufferSize));
    if (buffer == nullptr)
    {
        errno = ENOMEM;
        return false;
    }
    bool done = true;
    for (;;)
    {
        ssize_t got = read(source, buffer, kBufferSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            done = got == 0;
            break;
        }
        uint64_t written;
        if (!ZVPlatformFileWrite(target, buffer, uint64_t(got), written))
        {
            done = false;
            break;
        }
    }
    free(buffer);
    return done && fsync(target) == 0;
}

// A rename between file systems: the file is copied into a temporary file beside the target,
// renamed into place (so the target is never seen half written), and the source deleted.
static bool MoveAcrossFileSystems(const char *from, const char *to, bool replace)
{
    struct stat status;
    if (lstat(from, &status) != 0)
        return false;
    if (!S_ISREG(status.st_mode))
    {
        errno = EXDEV;
        return false;
    }
    if (!replace && lstat(to, &status) == 0)
    {
        errno = EEXIST;
        return false;
    }
    int source = open(from, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    char *folder = FolderOf(to);
    ZVPlatformHandle target;
    char *temporary = nullptr;
    bool done = folder != nullptr && ZVPlatformTemporaryFileCreate(folder, ".move", target, temporary);
    free(folder);
    if (!done)
    {
        int saved = errno;
        close(source);
        errno = saved;
        return false;
    }
    done = CopyContents(source, target);
    close(source);
    close(target);
    if (done)
        done = ZVPlatformPathCopyAttributes(from, temporary) &&
               (replace ? rename(temporary, to) == 0 : RenameNoReplace(temporary, to));
    if (!done)
    {
        int saved = errno;
        unlink(temporary);
        free(temporary);
        errno = saved;
        return false;
    }
    free(temporary);
    return SyncFolderOf(to) && unlink(from) == 0;
}

bool ZVPlatformFileRename(const char *from, const char *to, bool replace)
{
    bool done = replace ? rename(from, to) == 0 : RenameNoReplace(from, to);
    if (!done)
        return errno == EXDEV && MoveAcrossFileSystems(from, to, replace);
    return SyncFolderOf(to);
}

bool ZVPlatformFolderCreate(const char *path)
{
    return mkdir(path, 0777) == 0;
}

bool ZVPlatformFolderRemove(const char *path)
{
    return rmdir(path) == 0;
}

bool ZVPlatformFolderList(const char *path, ZVPlatformFolderListCallback callback, void *context)
{
    DIR *folder = opendir(path);
    if (folder == nullptr)
        return false;
    int fd = dirfd(folder);
    bool done = true;
    for (;;)
    {
        errno = 0;
        struct dirent *entry = readdir(folder);
        if (entry == nullptr)
        {
            done = errno == 0;
            break;
        }
        if (strcmp(entry->d_name, ".") == 0)
            continue;
        ZVPlatformPathInfo info;
        if (!GetInfoAt(fd, entry->d_name, info))
        {
            if (errno == ENOENT)
                continue;
            // A folder that can be read but not searched still names its entries.
            memset(&info, 0, sizeof info);
            info.kind = entry->d_type == DT_DIR   ? ZVPlatformPathKind::kFolder
                        : entry->d_type == DT_REG ? ZVPlatformPathKind::kFile
                                                  : ZVPlatformPathKind::kOther;
            info.is_link = entry->d_type == DT_LNK;
        }
        if (!callback(context, entry->d_name, info))
            break;
    }
    int saved = errno;
    closedir(folder);
    errno = saved;
    return done;
}

bool ZVPlatformFolderGetCurrent(char *&r_path)
{
    char *path = getcwd(nullptr, 0);
    if (path == nullptr)
        return false;
    r_path = path;
    return true;
}

// Whether a link, found in a folder, may be followed (see ZVPlatformFolderSetCurrent).
static bool LinkMayBeFollowed(int folder, int link)
{
    struct stat folder_status, link_status;
    if (fstat(folder, &folder_status) != 0 || fstat(link, &link_status) != 0)
        return false;
    bool shared = (folder_status.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link_status.st_uid == geteuid() || link_status.st_uid == 0;
}

// Opens the folder of a path, from start when it is relative, a component at a time so that
// each link is looked at before it is followed; links_left bounds the links, as the system's
// own walk does (ELOOP).
static int OpenFolderFollowingSafeLinks(int start, const char *path, int &links_left)
{
    const int flags = O_PATH | O_CLOEXEC;
    int fd = path[0] == '/' ? open("/", flags | O_DIRECTORY) : openat(start, ".", flags | O_DIRECTORY);
    while (fd >= 0 && *path != '\0')
    {
        const char *end = strchrnul(path, '/');
        size_t length = size_t(end - path);
        char component[NAME_MAX + 1];
        if (length < sizeof component)
        {
            memcpy(component, path, length);
            component[length] = '\0';
        }
        path = *end == '/' ? end + 1 : end;
        if (length == 0 || (length == 1 && component[0] == '.'))
            continue;
        int next = -1;
        struct stat status;
        if (length >= sizeof component)
            errno = ENAMETOOLONG;
        else
            next = openat(fd, component, flags | O_NOFOLLOW);
        if (next >= 0 && fstat(next, &status) == 0 && S_ISLNK(status.st_mode))
        {
            char target[PATH_MAX];
            ssize_t got = -1;
            if (--links_left < 0)
                errno = ELOOP;
            else if (!LinkMayBeFollowed(fd, next))
                errno = EACCES;
            else
                got = readlinkat(next, "", target, sizeof target - 1);
            close(next);
            next = -1;
            if (got >= 0)
            {
                target[got] = '\0';
                next = OpenFolderFollowingSafeLinks(fd, target, links_left);
            }
        }
        else if (next >= 0 && !S_ISDIR(status.st_mode))
        {
            close(next);
            next = -1;
            errno = ENOTDIR;
        }
        int saved = errno;
        close(fd);
        errno = saved;
        fd = next;
    }
    return fd;
}

bool ZVPlatformFolderSetCurrent(const char *path)
{
    if (*path == '\0')
    {
        errno = ENOENT;
        return false;
    }
    int links_left = 40;
    int fd = OpenFolderFollowingSafeLinks(AT_FDCWD, path, links_left);
    if (fd < 0)
        return false;
    bool done = fchdir(fd) == 0;
    int saved = errno;
    close(fd);
    errno = saved;
    return done;
}

bool ZVPlatformFolderCurrentIsPrivate()
{
    struct stat status;
    if (stat(".", &status) != 0)
        return false;
    return (status.st_uid == geteuid() || status.st_uid == 0) && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool ZVPlatformFolderGetTemporary(char *&r_path)
{
    char *folder = nullptr;
    struct stat status;
    if (ZVPlatformEnvironmentGet("TMPDIR", folder) &&
        (folder[0] != '/' || stat(folder, &status) != 0 || !S_ISDIR(status.st_mode)))
    {
        free(folder);
        folder = nullptr;
    }
    if (folder == nullptr)
        folder = CopyText("/tmp", 4);
    if (folder == nullptr)
        return false;
    size_t length = strlen(folder);
    while (length > 1 && folder[length - 1] == '/')
        folder[--length] = '\0';
    r_path = folder;
    return true;
}

bool ZVPlatformDiskGetFreeSpace(const char *path, uint64_t &r_bytes)
{
    struct statvfs status;
    if (statvfs(path, &status) != 0)
        return false;
    uint64_t bytes;
    if (__builtin_mul_overflow(uint64_t(status.f_bavail), uint64_t(status.f_frsize), &bytes))
        bytes = UINT64_MAX;
    r_bytes = bytes;
    return true;
}

bool ZVPlatformTemporaryFileCreate(const char *folder, const char *prefix,
                                   ZVPlatformHandle &r_handle, char *&r_path)
{
    if (prefix == nullptr)
        prefix = "tmp";
    if (strchr(prefix, '/') != nullptr)
    {
        errno = EINVAL;
        return false;
    }
    char *temporary = nullptr;
    if (folder == nullptr)
    {
        if (!ZVPlatformFolderGetTemporary(temporary))
            return false;
        folder = temporary;
    }
    size_t folder_length = strlen(folder), prefix_length = strlen(prefix);
    char *name = static_cast<char *>(malloc(folder_length + prefix_length + 8));
    if (name == nullptr)
    {
        free(temporary);
        errno = ENOMEM;
        return false;
    }
    memcpy(name, folder, folder_length);
    name[folder_length] = '/';
    memcpy(name + folder_length + 1, prefix, prefix_length);
    memcpy(name + folder_length + 1 + prefix_length, "XXXXXX", 7);
    free(temporary);
    int fd = mkostemp(name, O_CLOEXEC);
    if (fd < 0)
    {
        int saved = errno;
        free(name);
        errno = saved;
        return false;
    }
    r_handle = fd;
    r_path = name;
    return true;
}

bool ZVPlatformLinkCreate(const char *target, const char *link)
{
    return symlink(target, link) == 0;
}

// readlink into a buffer that grows until the whole text fits.
static bool ReadLinkText(const char *path, char *&r_text)
{
    for (size_t size = 256;; size *= 2)
    {
        char *buffer = static_cast<char *>(malloc(size));
        if (buffer == nullptr)
        {
            errno = ENOMEM;
            return false;
        }
        ssize_t length = readlink(path, buffer, size);
        if (length < 0)
        {
            int saved = errno;
            free(buffer);
            errno = saved;
            return false;
        }
        if (size_t(length) < size)
        {
            buffer[length] = '\0';
            r_text = buffer;
            return true;
        }
        free(buffer);
        if (size > (1u << 24))
        {
            errno = ENAMETOOLONG;
            return false;
        }
    }
}

bool ZVPlatformLinkRead(const char *link, char *&r_target)
{
    return ReadLinkText(link, r_target);
}

// The running program's path, found before main runs (before anything can change the current
// folder): the file name the program was started by, made absolute with its links resolved. A
// start by a file descriptor has no such name; that, or a name that no longer resolves, leaves
// none, and the kernel's link to the running file then answers.
static char *s_executable_path = nullptr;

__attribute__((constructor)) static void FindExecutablePath()
{
    const char *started = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
    if (started != nullptr && strncmp(started, "/dev/fd/", 8) != 0 && strncmp(started, "/proc/", 6) != 0)
        s_executable_path = realpath(started, nullptr);
}

bool ZVPlatformExecutableGetPath(char *&r_path)
{
    if (s_executable_path == nullptr)
        return ReadLinkText("/proc/self/exe", r_path);
    r_path = strdup(s_executable_path);
    if (r_path == nullptr)
        errno = ENOMEM;
    return r_path != nullptr;
}
