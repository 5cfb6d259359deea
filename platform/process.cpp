// Pipes and child processes over pipe2, posix_spawn and waitpid, with pidfds for waits that
// time out. Programs are looked up in the PATH of the child's own environment, which is the
// engine's copy (see environment.h), not the process's.
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/environment.h"

struct ZVPlatformProcess
{
    pid_t pid;
    int pidfd;  // -1 when the kernel offers none; waits then poll waitpid
    bool group;
    bool ended;
    int32_t exit_code;
};

// Children released while they still ran. Nothing else waits for them, so they are reaped
// here whenever a process is started or released, and never linger as zombies.
static pthread_mutex_t s_orphans_lock = PTHREAD_MUTEX_INITIALIZER;
static pid_t *s_orphans = nullptr;
static size_t s_orphan_count = 0;
static size_t s_orphan_capacity = 0;

static void ReapOrphans()
{
    pthread_mutex_lock(&s_orphans_lock);
    size_t kept = 0;
    for (size_t i = 0; i < s_orphan_count; i++)
    {
        pid_t reaped = waitpid(s_orphans[i], nullptr, WNOHANG);
        if (reaped == 0 || (reaped < 0 && errno == EINTR))
            s_orphans[kept++] = s_orphans[i];
    }
    s_orphan_count = kept;
    pthread_mutex_unlock(&s_orphans_lock);
}

static void AdoptOrphan(pid_t pid)
{
    pthread_mutex_lock(&s_orphans_lock);
    if (s_orphan_count == s_orphan_capacity)
    {
        size_t capacity = s_orphan_capacity == 0 ? 16 : s_orphan_capacity * 2;
        void *grown = realloc(s_orphans, capacity * sizeof(pid_t));
        if (grown != nullptr)
        {
            s_orphans = static_cast<pid_t *>(grown);
            s_orphan_capacity = capacity;
        }
    }
    // Without room the child stays a zombie until the engine ends; nothing else is harmed.
    if (s_orphan_count < s_orphan_capacity)
        s_orphans[s_orphan_count++] = pid;
    pthread_mutex_unlock(&s_orphans_lock);
}

bool ZVPlatformPipeCreate(ZVPlatformHandle &r_read, ZVPlatformHandle &r_write)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    r_read = ends[0];
    r_write = ends[1];
    return true;
}

bool ZVPlatformPipePeek(ZVPlatformHandle handle, uint64_t &r_waiting)
{
    struct stat status;
    if (fstat(handle, &status) != 0)
        return false;
    if (S_ISREG(status.st_mode))
    {
        // A file never signals its end through poll: what is left is what waits.
        off_t position = lseek(handle, 0, SEEK_CUR);
        if (position < 0)
            return false;
        if (position >= status.st_size)
        {
            errno = EPIPE;
            return false;
        }
        r_waiting = uint64_t(status.st_size - position);
        return true;
    }
    struct pollfd entry = {handle, POLLIN, 0};
    int ready;
    do
        ready = poll(&entry, 1, 0);
    while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return false;
    if (entry.revents & POLLNVAL)
    {
        errno = EBADF;
        return false;
    }
    int waiting = 0;
    if (ioctl(handle, FIONREAD, &waiting) != 0)
        return false;
    // Readable with nothing to read is the end: the writer has gone (a pipe), the peer has
    // shut down (a socket) or the user typed the end-of-file key (a terminal).
    if (waiting <= 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
    {
        errno = EPIPE;
        return false;
    }
    r_waiting = waiting > 0 ? uint64_t(waiting) : 0;
    return true;
}

// Milliseconds left until the deadline, for poll (-1 without a deadline).
static int Remaining(int64_t timeout_ms, uint64_t start)
{
    if (timeout_ms < 0)
        return -1;
    uint64_t spent = ZVPlatformClockGetMilliseconds() - start;
    if (spent >= uint64_t(timeout_ms))
        return 0;
    uint64_t left = uint64_t(timeout_ms) - spent;
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : int(left);
}

bool ZVPlatformHandleWaitReadable(ZVPlatformHandle handle, int64_t timeout_ms)
{
    uint64_t start = ZVPlatformClockGetMilliseconds();
    for (;;)
    {
        struct pollfd entry = {handle, POLLIN, 0};
        int ready = poll(&entry, 1, Remaining(timeout_ms, start));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        if (ready == 0)
        {
            errno = ETIMEDOUT;
            return false;
        }
        if (entry.revents & POLLNVAL)
        {
            errno = EBADF;
            return false;
        }
        return true;
    }
}

void ZVPlatformSpawnOptionsInit(ZVPlatformSpawnOptions &r_options, const char *program)
{
    r_options.program = program;
    r_options.arguments = nullptr;
    r_options.environment = nullptr;
    r_options.folder = nullptr;
    r_options.input = kZVPlatformNoHandle;
    r_options.output = kZVPlatformNoHandle;
    r_options.error = kZVPlatformNoHandle;
    r_options.new_process_group = false;
}

static const char *FindVariable(const char *const *environment, const char *name)
{
    size_t length = strlen(name);
    for (; *environment != nullptr; environment++)
        if (strncmp(*environment, name, length) == 0 && (*environment)[length] == '=')
            return *environment + length + 1;
    return nullptr;
}

// The file to run: a name with a "/" as it is (made absolute when the child starts in another
// folder), any other name looked up in the PATH of the child's environment. The result is
// malloc'd.
static bool FindProgram(const char *program, const char *const *environment, bool changes_folder,
                        char *&r_path)
{
    if (program == nullptr || *program == '\0')
    {
        errno = ENOENT;
        return false;
    }
    if (strchr(program, '/') != nullptr)
    {
        if (program[0] == '/' || !changes_folder)
            r_path = strdup(program);
        else
        {
            char *current = getcwd(nullptr, 0);
            if (current == nullptr)
                return false;
            size_t length = strlen(current);
            r_path = static_cast<char *>(malloc(length + strlen(program) + 2));
            if (r_path != nullptr)
            {
                memcpy(r_path, current, length);
                r_path[length] = '/';
                strcpy(r_path + length + 1, program);
            }
            free(current);
        }
        if (r_path == nullptr)
            errno = ENOMEM;
        return r_path != nullptr;
    }
    const char *search = FindVariable(environment, "PATH");
    if (search == nullptr)
        search = "/usr/local/bin:/usr/bin:/bin";
    size_t program_length = strlen(program);
    int error = ENOENT;
    for (const char *start = search;; start++)
    {
        const char *end = strchrnul(start, ':');
        size_t folder_length = size_t(end - start);
        // An empty entry stands for the current folder.
        char *candidate = static_cast<char *>(malloc(folder_length + program_length + 3));
        if (candidate == nullptr)
        {
            errno = ENOMEM;
            return false;
        }
        if (folder_length == 0)
            strcpy(candidate, "./");
        else
        {
            memcpy(candidate, start, folder_length);
            candidate[folder_length] = '/';
            candidate[folder_length + 1] = '\0';
        }
        strcat(candidate, program);
        struct stat status;
        if (stat(candidate, &status) == 0 && S_ISREG(status.st_mode))
        {
            if (access(candidate, X_OK) == 0)
            {
                r_path = candidate;
                return true;
            }
            error = EACCES;
        }
        free(candidate);
        if (*end == '\0')
            break;
        start = end;
    }
    errno = error;
    return false;
}

// posix_spawn returns its error instead of setting errno.
static bool Check(int result)
{
    if (result == 0)
        return true;
    errno = result;
    return false;
}

bool ZVPlatformProcessSpawn(const ZVPlatformSpawnOptions &options, ZVPlatformProcess *&r_process)
{
    ReapOrphans();
    char **own_environment = nullptr;
    const char *const *environment = options.environment;
    if (environment == nullptr)
    {
        if (!ZVPlatformEnvironmentCreateBlock(own_environment))
            return false;
        environment = own_environment;
    }
    char *path = nullptr;
    if (!FindProgram(options.program, environment, options.folder != nullptr, path))
    {
        int saved = errno;
        free(own_environment);
        errno = saved;
        return false;
    }
    const char *default_arguments[] = {options.program, nullptr};
    const char *const *arguments = options.arguments != nullptr ? options.arguments : default_arguments;

    // A handle that is itself 0, 1 or 2 could be overwritten by an earlier dup2 in the child,
    // so such handles are first copied above 2.
    ZVPlatformHandle wanted[3] = {options.input, options.output, options.error};
    int copies[3] = {-1, -1, -1};
    bool done = true;
    for (int i = 0; i < 3 && done; i++)
        if (wanted[i] >= 0 && wanted[i] <= 2)
        {
            copies[i] = fcntl(wanted[i], F_DUPFD_CLOEXEC, 3);
            done = copies[i] >= 0;
            wanted[i] = copies[i];
        }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool actions_made = done && Check(posix_spawn_file_actions_init(&actions));
    bool attributes_made = actions_made && Check(posix_spawnattr_init(&attributes));
    done = attributes_made;
    for (int i = 0; i < 3 && done; i++)
        if (wanted[i] >= 0)
            done = Check(posix_spawn_file_actions_adddup2(&actions, wanted[i], i));
    if (done && options.folder != nullptr)
        done = Check(posix_spawn_file_actions_addchdir_np(&actions, options.folder));

    // The child starts with every signal at its default and none blocked, whatever the engine
    // ignores (SIGPIPE) or blocks.
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (options.new_process_group)
        flags |= POSIX_SPAWN_SETPGROUP;
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    if (done)
        done = Check(posix_spawnattr_setflags(&attributes, flags)) &&
               Check(posix_spawnattr_setsigdefault(&attributes, &all)) &&
               Check(posix_spawnattr_setsigmask(&attributes, &none)) &&
               (!options.new_process_group || Check(posix_spawnattr_setpgroup(&attributes, 0)));

    pid_t pid = -1;
    if (done)
        done = Check(posix_spawn(&pid, path, &actions, &attributes, const_cast<char *const *>(arguments),
                                 const_cast<char *const *>(environment)));

    int saved = errno;
    if (attributes_made)
        posix_spawnattr_destroy(&attributes);
    if (actions_made)
        posix_spawn_file_actions_destroy(&actions);
    for (int copy : copies)
        if (copy >= 0)
            close(copy);
    free(path);
    free(own_environment);
    if (!done)
    {
        errno = saved;
        return false;
    }

    ZVPlatformProcess *process = static_cast<ZVPlatformProcess *>(malloc(sizeof(ZVPlatformProcess)));
    if (process == nullptr)
    {
        // The child runs, but nothing could hold it: end it rather than leave it untracked.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        errno = ENOMEM;
        return false;
    }
    process->pid = pid;
    process->pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    process->group = options.new_process_group;
    process->ended = false;
    process->exit_code = 0;
    r_process = process;
    return true;
}

int32_t ZVPlatformProcessGetId(const ZVPlatformProcess *process)
{
    return process->pid;
}

// Takes the status of an ended child; false while it runs (and errno 0) or on an error.
static bool Reap(ZVPlatformProcess *process, bool block)
{
    int status;
    pid_t reaped;
    do
        reaped = waitpid(process->pid, &status, block ? 0 : WNOHANG);
    while (reaped < 0 && errno == EINTR);
    if (reaped == 0)
    {
        errno = 0;
        return false;
    }
    if (reaped < 0)
        return false;
    process->ended = true;
    process->exit_code = WIFEXITED(status) ? WEXITSTATUS(status)
                         : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                               : 255;
    if (process->pidfd >= 0)
    {
        close(process->pidfd);
        process->pidfd = -1;
    }
    return true;
}

bool ZVPlatformProcessWait(ZVPlatformProcess *process, int64_t timeout_ms, int32_t &r_exit_code)
{
    uint64_t start = ZVPlatformClockGetMilliseconds();
    while (!process->ended)
    {
        if (Reap(process, timeout_ms < 0 && process->pidfd < 0))
            break;
        if (errno != 0)
            return false;
        int left = Remaining(timeout_ms, start);
        if (left == 0)
        {
            errno = ETIMEDOUT;
            return false;
        }
        if (process->pidfd >= 0)
        {
            struct pollfd entry = {process->pidfd, POLLIN, 0};
            if (poll(&entry, 1, left) < 0 && errno != EINTR)
                return false;
        }
        else
            ZVPlatformSleep(left > 5 ? 5 : uint64_t(left));
    }
    r_exit_code = process->exit_code;
    return true;
}

bool ZVPlatformProcessKill(ZVPlatformProcess *process, int signal)
{
    // The child is not reaped before it has ended, so its id cannot belong to another
    // process yet.
    if (process->ended || Reap(process, false))
        return true;
    // Reaped elsewhere (a SIGCHLD set to be ignored): the id may be taken by now.
    if (errno != 0)
        return false;
    if (kill(process->group ? -process->pid : process->pid, signal) == 0)
        return true;
    return errno == ESRCH;
}

int32_t ZVPlatformProcessGetCurrentId()
{
    return getpid();
}

int32_t ZVPlatformProcessGetParentId()
{
    return getppid();
}

void ZVPlatformProcessRelease(ZVPlatformProcess *process)
{
    if (process == nullptr)
        return;
    if (!process->ended && !Reap(process, false))
        AdoptOrphan(process->pid);
    if (process->pidfd >= 0)
        close(process->pidfd);
    free(process);
    ReapOrphans();
}
