// Replacement files. See replacement_file.h.
//
// Every step works on descriptors: the folder is held open from the walk to the rename, the
// data, the sync and the permissions go through the file's own descriptor, and the only names
// used are the target's leaf and the fresh name in that folder, so nothing another user does
// to the folder's other entries meanwhile changes which file is written or which mode is set.
#include "platform/replacement_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/placement.h"

// A folder the replacement made on the way to the target's folder: its name in the folder
// above, held open, so that it can be removed again without walking the path anew.
struct MadeFolder
{
    int parent;
    char *name;
};

struct ZVPlatformReplacement
{
    int folder;      // the target's folder (a path descriptor)
    int file;        // the new file, open for writing
    char *leaf;      // the target's name in the folder
    char *temporary; // the new file's name in the folder, none while it has none
    uint64_t written;  // bytes written by ZVPlatformReplacementWrite
    uint64_t unsent;   // where the bytes not yet handed to the disk start
    MadeFolder *made;  // outermost first
    unsigned made_count;
    bool keep_made;    // set once the file is in place
};

// How much is written before it is handed to the disk: large enough for few calls, small
// enough that the disk starts early and the sync at commit waits for little.
constexpr uint64_t kWritebackStretch = 1u << 20;

static bool s_named_files = false;

void ZVPlatformReplacementUseNamedFiles(bool named) { s_named_files = named; }

static const char kPrefix[] = ".zvnew";
constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;

static void CloseKeepingErrno(int fd)
{
    int saved = errno;
    close(fd);
    errno = saved;
}

// Records a folder made in parent under name; both become the record's.
static bool RememberMadeFolder(ZVPlatformReplacement *replacement, int parent, char *name)
{
    MadeFolder *grown = static_cast<MadeFolder *>(
        realloc(replacement->made, (replacement->made_count + 1) * sizeof(MadeFolder)));
    if (grown == nullptr)
        return false;
    replacement->made = grown;
    replacement->made[replacement->made_count++] = {parent, name};
    return true;
}

static bool SyncFolder(int folder);

// Removes the folders made for the replacement, innermost first, unless its file was put in
// place, when their own names are synced instead; a folder that is no longer empty (another
// process put something there) stays.
static void ForgetMadeFolders(ZVPlatformReplacement *replacement)
{
    for (unsigned i = replacement->made_count; i-- > 0;)
    {
        MadeFolder &made = replacement->made[i];
        if (replacement->keep_made)
            SyncFolder(made.parent);
        else
            unlinkat(made.parent, made.name, AT_REMOVEDIR);
        close(made.parent);
        free(made.name);
    }
    free(replacement->made);
    replacement->made = nullptr;
    replacement->made_count = 0;
}

// Opens the folder part of the path (everything before the last "/") as a path descriptor.
// The components of a relative path are opened one by one from the current folder, none of
// them followed when it is a symbolic link. When made is given, a component that is not there
// is made, a ".." is refused (nothing made may lie outside the current folder), and each folder
// made is added to it with the descriptor of the folder above.
static int OpenFolder(const char *path, size_t folder_length, ZVPlatformReplacement *made)
{
    int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    if (path[0] == '/')
    {
        char *folder = strndup(path, folder_length == 0 ? 1 : folder_length);
        if (folder == nullptr)
            return -1;
        int fd = open(folder, flags);
        int saved = errno;
        free(folder);
        errno = saved;
        return fd;
    }
    int fd = open(".", flags);
    size_t start = 0;
    while (fd >= 0 && start < folder_length)
    {
        size_t end = start;
        while (end < folder_length && path[end] != '/')
            end++;
        if (end > start && !(end - start == 1 && path[start] == '.'))
        {
            char *component = strndup(path + start, end - start);
            if (component == nullptr)
            {
                CloseKeepingErrno(fd);
                return -1;
            }
            int next = -1;
            bool made_here = false;
            if (made != nullptr && strcmp(component, "..") == 0)
                errno = EINVAL;
            else
            {
                next = openat(fd, component, flags | O_NOFOLLOW);
                // A folder that another process makes meanwhile is taken as found; a link or a
                // file planted in its place fails the second open.
                if (next < 0 && errno == ENOENT && made != nullptr)
                {
                    made_here = mkdirat(fd, component, 0777) == 0;
                    if (made_here || errno == EEXIST)
                        next = openat(fd, component, flags | O_NOFOLLOW);
                }
            }
            int saved = errno;
            // The folder above a made one stays open in the record, to remove the made one by.
            if (made_here && RememberMadeFolder(made, fd, component))
            {
                fd = -1;
                component = nullptr;
            }
            else if (made_here)
            {
                unlinkat(fd, component, AT_REMOVEDIR);
                if (next >= 0)
                    close(next);
                next = -1;
                saved = ENOMEM;
            }
            free(component);
            if (fd >= 0)
                close(fd);
            errno = saved;
            fd = next;
        }
        start = end + 1;
    }
    return fd;
}

// A fresh name of the form ".zvnew<pid>.<six letters or digits>".
static void MakeTemporaryName(char (&name)[40])
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint8_t random[6];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random))
        for (uint8_t &byte : random)
            byte = uint8_t(rand());
    char tail[7];
    for (int i = 0; i < 6; i++)
        tail[i] = kLetters[random[i] % (sizeof kLetters - 1)];
    tail[6] = '\0';
    snprintf(name, sizeof name, "%s%ld.%s", kPrefix, long(getpid()), tail);
}

// Whether a name is a new file of a replacement whose process no longer runs. Names of the
// earlier form, ".zvnew" and six characters without a process, are left over by definition.
static bool IsStaleName(const char *name)
{
    if (strncmp(name, kPrefix, kPrefixLength) != 0)
        return false;
    const char *rest = name + kPrefixLength;
    if (strlen(rest) == 6 && strchr(rest, '.') == nullptr)
        return true;
    char *end = nullptr;
    long pid = strtol(rest, &end, 10);
    if (end == rest || *end != '.' || strlen(end + 1) != 6 || pid <= 0)
        return false;
    return pid != long(getpid()) && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// The folders whose stale files this process has removed, each with its change time after the
// process's own last change to it: while that time holds, no other process has added a file
// since, and the folder need not be read again for each file put into it.
namespace
{
struct CleanFolder
{
    dev_t device;
    ino_t inode;
    struct timespec changed;
};
ZV_LARGE_ZERO_STATIC CleanFolder s_clean_folders[64];
unsigned s_clean_count = 0;
unsigned s_clean_next = 0;

CleanFolder *FindCleanFolder(const struct stat &status)
{
    for (unsigned i = 0; i < s_clean_count; i++)
        if (s_clean_folders[i].device == status.st_dev && s_clean_folders[i].inode == status.st_ino)
            return &s_clean_folders[i];
    return nullptr;
}
} // namespace

// Records the folder's change time after this process changed it.
static void RememberFolderClean(int folder)
{
    struct stat status;
    if (fstat(folder, &status) != 0)
        return;
    CleanFolder *clean = FindCleanFolder(status);
    if (clean == nullptr)
    {
        clean = &s_clean_folders[s_clean_next];
        s_clean_next = (s_clean_next + 1) % 64;
        if (s_clean_count < 64)
            s_clean_count++;
    }
    *clean = {status.st_dev, status.st_ino, status.st_ctim};
}

// Removes the stale new files of the folder (regular files only).
static void RemoveStaleFiles(int folder)
{
    struct stat status;
    if (fstat(folder, &status) != 0)
        return;
    CleanFolder *clean = FindCleanFolder(status);
    if (clean != nullptr && clean->changed.tv_sec == status.st_ctim.tv_sec &&
        clean->changed.tv_nsec == status.st_ctim.tv_nsec)
        return;
    int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR *entries = fdopendir(listing);
    if (entries == nullptr)
    {
        close(listing);
        return;
    }
    while (struct dirent *entry = readdir(entries))
    {
        struct stat found;
        if (IsStaleName(entry->d_name) && fstatat(folder, entry->d_name, &found, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(found.st_mode))
            unlinkat(folder, entry->d_name, 0);
    }
    closedir(entries);
    RememberFolderClean(folder);
}

// Makes a named new file in the folder; r_name gets its name.
static int CreateNamedFile(int folder, char *&r_name)
{
    for (int attempt = 0; attempt < 100; attempt++)
    {
        char name[40];
        MakeTemporaryName(name);
        int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            r_name = strdup(name);
            if (r_name != nullptr)
                return fd;
            unlinkat(folder, name, 0);
            close(fd);
            errno = ENOMEM;
            return -1;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

static void ReplacementFree(ZVPlatformReplacement *replacement)
{
    int saved = errno;
    if (replacement->file >= 0)
        close(replacement->file);
    if (replacement->temporary != nullptr)
        unlinkat(replacement->folder, replacement->temporary, 0);
    if (replacement->folder >= 0)
    {
        RememberFolderClean(replacement->folder);
        close(replacement->folder);
    }
    ForgetMadeFolders(replacement);
    free(replacement->temporary);
    free(replacement->leaf);
    free(replacement);
    errno = saved;
}

static bool ReplacementCreate(const char *path, bool make_folders, ZVPlatformReplacement *&r_replacement)
{
    const char *slash = strrchr(path, '/');
    const char *leaf = slash != nullptr ? slash + 1 : path;
    if (*leaf == '\0' || strcmp(leaf, ".") == 0 || strcmp(leaf, "..") == 0)
    {
        errno = EINVAL;
        return false;
    }
    ZVPlatformReplacement *replacement =
        static_cast<ZVPlatformReplacement *>(calloc(1, sizeof(ZVPlatformReplacement)));
    char *leaf_copy = strdup(leaf);
    if (replacement == nullptr || leaf_copy == nullptr)
    {
        free(replacement);
        free(leaf_copy);
        errno = ENOMEM;
        return false;
    }
    replacement->leaf = leaf_copy;
    replacement->file = -1;
    replacement->folder =
        OpenFolder(path, size_t(leaf - path) - (slash != nullptr ? 1 : 0), make_folders ? replacement : nullptr);
    if (replacement->folder < 0)
    {
        ReplacementFree(replacement);
        return false;
    }
    int folder = replacement->folder;
    RemoveStaleFiles(folder);

    if (!s_named_files)
        replacement->file = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // File systems without unnamed files answer one of these.
    if (replacement->file < 0 && (s_named_files || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        replacement->file = CreateNamedFile(folder, replacement->temporary);
    if (replacement->file < 0)
    {
        ReplacementFree(replacement);
        return false;
    }
    r_replacement = replacement;
    return true;
}

bool ZVPlatformReplacementCreate(const char *path, ZVPlatformReplacement *&r_replacement)
{
    return ReplacementCreate(path, false, r_replacement);
}

bool ZVPlatformReplacementCreateMakingFolders(const char *path, ZVPlatformReplacement *&r_replacement)
{
    return ReplacementCreate(path, true, r_replacement);
}

ZVPlatformHandle ZVPlatformReplacementGetHandle(const ZVPlatformReplacement *replacement)
{
    return replacement->file;
}

bool ZVPlatformReplacementWrite(ZVPlatformReplacement *replacement, const void *bytes, uint64_t count)
{
    uint64_t written;
    bool done = ZVPlatformFileWrite(replacement->file, bytes, count, written);
    replacement->written += written;
    uint64_t pending = replacement->written - replacement->unsent;
    if (done && pending >= kWritebackStretch)
    {
        // Only a start: the sync at commit still waits for every byte, so a failure here
        // (a file system that cannot do it) changes nothing.
        sync_file_range(replacement->file, off64_t(replacement->unsent), off64_t(pending), SYNC_FILE_RANGE_WRITE);
        replacement->unsent = replacement->written;
    }
    return done;
}

// Gives the unnamed file a fresh name in its folder.
static bool LinkUnnamedFile(ZVPlatformReplacement *replacement)
{
    char own[40];
    snprintf(own, sizeof own, "/proc/self/fd/%d", replacement->file);
    for (int attempt = 0; attempt < 100; attempt++)
    {
        char name[40];
        MakeTemporaryName(name);
        int linked = linkat(AT_FDCWD, own, replacement->folder, name, AT_SYMLINK_FOLLOW);
        // Without /proc, a privileged process can still link the descriptor itself.
        if (linked != 0 && errno == ENOENT)
            linked = linkat(replacement->file, "", replacement->folder, name, AT_EMPTY_PATH);
        if (linked == 0)
        {
            replacement->temporary = strdup(name);
            if (replacement->temporary != nullptr)
                return true;
            unlinkat(replacement->folder, name, 0);
            errno = ENOMEM;
            return false;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

static bool SyncFolder(int folder)
{
    int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder; the rename itself has happened by then.
    bool done = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    CloseKeepingErrno(fd);
    return done;
}

// The folders whose sync commits left to the syncing thread, which runs from the first such
// commit on: a ring of descriptors, and whether any sync failed since the last wait.
namespace
{
constexpr unsigned kSyncRing = 64;
pthread_mutex_t s_sync_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t s_sync_changed = PTHREAD_COND_INITIALIZER;
int s_sync_ring[kSyncRing];
unsigned s_sync_first = 0, s_sync_count = 0;
bool s_sync_running = false, s_sync_busy = false, s_sync_failed = false;
} // namespace

static void *SyncFoldersInTurn(void *)
{
    pthread_setname_np(pthread_self(), "zv-sync");
    pthread_mutex_lock(&s_sync_lock);
    for (;;)
    {
        while (s_sync_count == 0)
        {
            s_sync_busy = false;
            pthread_cond_broadcast(&s_sync_changed);
            pthread_cond_wait(&s_sync_changed, &s_sync_lock);
        }
        int folder = s_sync_ring[s_sync_first];
        s_sync_first = (s_sync_first + 1) % kSyncRing;
        s_sync_count--;
        s_sync_busy = true;
        pthread_cond_broadcast(&s_sync_changed);
        pthread_mutex_unlock(&s_sync_lock);
        bool done = SyncFolder(folder);
        close(folder);
        pthread_mutex_lock(&s_sync_lock);
        s_sync_failed = s_sync_failed || !done;
    }
    return nullptr;
}

// Hands the folder's sync to the syncing thread; syncs it here when there is none.
static bool SyncFolderLater(int folder)
{
    int own = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return SyncFolder(folder);
    pthread_mutex_lock(&s_sync_lock);
    if (!s_sync_running)
    {
        pthread_t thread;
        s_sync_running = pthread_create(&thread, nullptr, SyncFoldersInTurn, nullptr) == 0;
        if (s_sync_running)
            pthread_detach(thread);
    }
    if (!s_sync_running)
    {
        pthread_mutex_unlock(&s_sync_lock);
        bool done = SyncFolder(own);
        close(own);
        return done;
    }
    while (s_sync_count == kSyncRing)
        pthread_cond_wait(&s_sync_changed, &s_sync_lock);
    s_sync_ring[(s_sync_first + s_sync_count) % kSyncRing] = own;
    s_sync_count++;
    pthread_cond_broadcast(&s_sync_changed);
    pthread_mutex_unlock(&s_sync_lock);
    return true;
}

bool ZVPlatformReplacementWaitForFolders()
{
    pthread_mutex_lock(&s_sync_lock);
    while (s_sync_count != 0 || s_sync_busy)
        pthread_cond_wait(&s_sync_changed, &s_sync_lock);
    bool done = !s_sync_failed;
    s_sync_failed = false;
    pthread_mutex_unlock(&s_sync_lock);
    return done;
}

static bool ReplacementCommit(ZVPlatformReplacement *replacement, uint32_t permissions, bool folder_later)
{
    mode_t mask = umask(022);
    umask(mask);
    bool done = fsync(replacement->file) == 0 && fchmod(replacement->file, mode_t(permissions & 0777 & ~mask)) == 0;
    if (done && replacement->temporary == nullptr)
        done = LinkUnnamedFile(replacement);
    if (done)
    {
        done = close(replacement->file) == 0;
        replacement->file = -1;
    }
    if (done && renameat(replacement->folder, replacement->temporary, replacement->folder, replacement->leaf) == 0)
    {
        free(replacement->temporary);
        replacement->temporary = nullptr;
        replacement->keep_made = true;
        done = folder_later ? SyncFolderLater(replacement->folder) : SyncFolder(replacement->folder);
    }
    else
        done = false;
    ReplacementFree(replacement);
    return done;
}

bool ZVPlatformReplacementCommit(ZVPlatformReplacement *replacement, uint32_t permissions)
{
    return ReplacementCommit(replacement, permissions, false);
}

bool ZVPlatformReplacementCommitSyncingFolderLater(ZVPlatformReplacement *replacement, uint32_t permissions)
{
    return ReplacementCommit(replacement, permissions, true);
}

void ZVPlatformReplacementDiscard(ZVPlatformReplacement *replacement)
{
    if (replacement != nullptr)
        ReplacementFree(replacement);
}
