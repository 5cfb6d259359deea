// The elevated helper and the engine's side of its protocol, over local sockets whose peers
// are checked: the helper serves only its parent, and the engine talks only to the helper it
// started.
#include "system/elevated.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/local_socket.h"
#include "platform/process.h"
#include "system/process.h"

static const char kTailPrefix[] = "-elevated-slave";

// ---- messages ----

static bool WriteAll(ZVPlatformHandle pipe, const void *bytes, uint64_t count)
{
    uint64_t written;
    return ZVPlatformFileWrite(pipe, bytes, count, written) && written == count;
}

static bool ReadAll(ZVPlatformHandle pipe, void *bytes, uint64_t count)
{
    uint8_t *at = static_cast<uint8_t *>(bytes);
    while (count > 0)
    {
        uint64_t got;
        if (!ZVPlatformFileRead(pipe, at, count, got) || got == 0)
            return false;
        at += got;
        count -= got;
    }
    return true;
}

bool ZVElevatedPipeWrite(uint32_t length, const void *bytes, ZVPlatformHandle pipe)
{
    uint8_t count[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    return WriteAll(pipe, count, 4) && (length == 0 || WriteAll(pipe, bytes, length));
}

// Messages of the protocol are command lines and environments; anything larger is refused
// rather than allocated.
static const uint32_t kMessageLimit = 64u << 20;

bool ZVElevatedPipeRead(ZVPlatformHandle pipe, uint8_t *&r_buffer, uint32_t &r_length)
{
    uint8_t count[4];
    if (!ReadAll(pipe, count, 4))
        return false;
    uint32_t length = uint32_t(count[0]) | uint32_t(count[1]) << 8 | uint32_t(count[2]) << 16 | uint32_t(count[3]) << 24;
    if (length > kMessageLimit)
    {
        errno = EMSGSIZE;
        return false;
    }
    uint8_t *buffer = static_cast<uint8_t *>(malloc(length + 1));
    if (buffer == nullptr)
        return false;
    if (!ReadAll(pipe, buffer, length))
    {
        free(buffer);
        return false;
    }
    r_buffer = buffer;
    r_length = length;
    return true;
}

// ---- UTF-8 strings to and from NUL-separated UTF-16LE ----

static void AppendUTF16(std::string &r_bytes, uint32_t unit)
{
    r_bytes.push_back(char(unit & 0xFF));
    r_bytes.push_back(char(unit >> 8));
}

static void EncodeString(std::string &r_bytes, const char *text)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(text);
    while (*p != 0)
    {
        uint32_t c = *p++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra > 0)
            c &= (0x3F >> extra);
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; i++)
            c = c << 6 | (*p++ & 0x3F);
        if (c >= 0x10000)
        {
            c -= 0x10000;
            AppendUTF16(r_bytes, 0xD800 | (c >> 10));
            AppendUTF16(r_bytes, 0xDC00 | (c & 0x3FF));
        }
        else
            AppendUTF16(r_bytes, c);
    }
    AppendUTF16(r_bytes, 0);
}

// The NUL-terminated strings of a block, up to the empty one that ends it.
static bool DecodeStrings(const uint8_t *bytes, uint32_t length, std::vector<std::string> &r_strings)
{
    std::string current;
    uint32_t i = 0;
    while (i + 1 < length)
    {
        uint32_t c = bytes[i] | uint32_t(bytes[i + 1]) << 8;
        i += 2;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length)
        {
            uint32_t low = bytes[i] | uint32_t(bytes[i + 1]) << 8;
            if (low >= 0xDC00 && low < 0xE000)
            {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c == 0)
        {
            if (current.empty())
                return true;
            r_strings.push_back(current);
            current.clear();
            continue;
        }
        if (c < 0x80)
            current.push_back(char(c));
        else if (c < 0x800)
            current += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            current += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            current += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                        char(0x80 | (c & 0x3F))};
    }
    // No terminating empty string: the block is cut short.
    return false;
}

static std::vector<const char *> Pointers(const std::vector<std::string> &strings)
{
    std::vector<const char *> pointers;
    for (const std::string &s : strings)
        pointers.push_back(s.c_str());
    pointers.push_back(nullptr);
    return pointers;
}

// ---- the cleaned environment ----

// A privileged child gets of the engine's environment only the terminal, the language and the
// display; whatever else the engine had (PATH, HOME, shell functions, interpreters' search
// paths, the loader's variables) would undo the elevation tool's own cleaning. A language
// name that is a path is dropped. The child's PATH is the system's, and its user and home are
// those the elevation tool gave the helper.
static const char *const kKeptNames[] = {"TERM", "LANG", "LANGUAGE", "DISPLAY", "XAUTHORITY"};
static const char *const kHelperNames[] = {"HOME", "USER", "LOGNAME", "SHELL"};
static const char kSystemPath[] = "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

static bool IsKept(const char *entry)
{
    const char *equals = strchr(entry, '=');
    if (equals == nullptr)
        return false;
    size_t length = size_t(equals - entry);
    bool language = strncmp(entry, "LC_", 3) == 0 || strncmp(entry, "LANG", 4) == 0;
    if (language && strchr(equals, '/') != nullptr)
        return false;
    if (strncmp(entry, "LC_", 3) == 0)
        return true;
    for (const char *name : kKeptNames)
        if (strlen(name) == length && strncmp(entry, name, length) == 0)
            return true;
    return false;
}

bool ZVElevatedCleanEnvironment(const char *const *environment, char **&r_clean)
{
    std::vector<std::string> kept = {kSystemPath};
    for (const char *name : kHelperNames)
    {
        char *value = nullptr;
        if (ZVPlatformEnvironmentGet(name, value))
            kept.push_back(std::string(name) + "=" + value);
        free(value);
    }
    for (const char *const *p = environment; p != nullptr && *p != nullptr; p++)
        if (IsKept(*p))
            kept.push_back(*p);
    return ZVProcessMakeTextBlock(kept, r_clean);
}

// ---- the meeting place ----

static std::string MeetingFolder(int32_t engine_id, const char *hex)
{
    char name[96];
    snprintf(name, sizeof name, "/tmp/zv-elevated-%d-%s", int(engine_id), hex);
    return name;
}

static bool PeerIs(ZVPlatformHandle connection, int32_t process_id)
{
    ZVPlatformPeer peer;
    return ZVPlatformLocalSocketGetPeer(connection, peer) && peer.process_id == process_id;
}

// ---- the helper ----

static bool ParseTail(const char *tail, char r_hex[9])
{
    size_t prefix = sizeof kTailPrefix - 1;
    if (tail == nullptr || strncmp(tail, kTailPrefix, prefix) != 0 || strlen(tail) != prefix + 8)
        return false;
    for (size_t i = 0; i < 8; i++)
    {
        char c = tail[prefix + i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
        r_hex[i] = c;
    }
    r_hex[8] = '\0';
    return true;
}

int ZVElevatedLauncherMain(const char *tail)
{
    char hex[9];
    if (!ParseTail(tail, hex))
        return 1;
    int32_t parent = ZVPlatformProcessGetParentId();
    std::string socket_path = MeetingFolder(parent, hex) + "/socket";

    // The folder must be the parent's own, not something another user put in its place.
    struct stat folder;
    char proc[64];
    snprintf(proc, sizeof proc, "/proc/%d", int(parent));
    struct stat parent_info;
    std::string folder_path = MeetingFolder(parent, hex);
    if (lstat(folder_path.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) || (folder.st_mode & 077) != 0 ||
        stat(proc, &parent_info) != 0 || folder.st_uid != parent_info.st_uid)
        return 1;

    ZVPlatformHandle control;
    if (!ZVPlatformLocalSocketConnect(socket_path.c_str(), control))
        return 1;
    if (!PeerIs(control, parent))
    {
        ZVPlatformFileClose(control);
        return 1;
    }
    static const char kReady[] = "ready";
    uint8_t *arguments_block = nullptr, *environment_block = nullptr;
    uint32_t arguments_length, environment_length;
    std::vector<std::string> arguments, environment;
    bool ok = ZVElevatedPipeWrite(sizeof kReady - 1, kReady, control) &&
              ZVElevatedPipeRead(control, arguments_block, arguments_length) &&
              ZVElevatedPipeRead(control, environment_block, environment_length) &&
              DecodeStrings(arguments_block, arguments_length, arguments) && !arguments.empty() &&
              DecodeStrings(environment_block, environment_length, environment);
    free(arguments_block);
    free(environment_block);

    ZVPlatformHandle data = kZVPlatformNoHandle;
    ZVPlatformProcess *child = nullptr;
    char **clean = nullptr;
    if (ok)
    {
        std::vector<const char *> environment_pointers = Pointers(environment);
        ok = ZVElevatedCleanEnvironment(environment_pointers.data(), clean) &&
             ZVPlatformLocalSocketConnect(socket_path.c_str(), data) && PeerIs(data, parent);
    }
    if (ok)
    {
        std::vector<const char *> argument_pointers = Pointers(arguments);
        ZVPlatformSpawnOptions options;
        ZVPlatformSpawnOptionsInit(options, argument_pointers[0]);
        options.arguments = argument_pointers.data();
        options.environment = clean;
        options.input = data;
        options.output = data;
        options.error = data;
        ok = ZVPlatformProcessSpawn(options, child);
    }
    uint8_t id[4] = {0, 0, 0, 0};
    if (ok)
    {
        uint32_t pid = uint32_t(ZVPlatformProcessGetId(child));
        id[0] = uint8_t(pid), id[1] = uint8_t(pid >> 8), id[2] = uint8_t(pid >> 16), id[3] = uint8_t(pid >> 24);
    }
    ZVElevatedPipeWrite(4, id, control);
    free(clean);
    if (data != kZVPlatformNoHandle)
        ZVPlatformFileClose(data);
    // The engine opens its pidfd on the child before it hangs up; until then the child, even
    // one that has ended, stays unreaped here, so its id names no other process.
    uint8_t ignored;
    uint64_t got;
    while (ZVPlatformFileRead(control, &ignored, 1, got) && got > 0)
        continue;
    ZVPlatformFileClose(control);
    // The child is the engine's now; it runs on when the helper ends.
    ZVPlatformProcessRelease(child);
    return ok ? 0 : 1;
}

// ---- the engine's side ----

static bool ExecutablePath(std::string &r_path)
{
    char *path;
    if (!ZVPlatformExecutableGetPath(path))
        return false;
    r_path = path;
    free(path);
    return true;
}

// Accepts the helper's next connection while the helper still runs.
static bool AcceptFromHelper(ZVPlatformHandle listener, ZVPlatformProcess *helper, int32_t helper_id,
                             ZVPlatformHandle &r_connection)
{
    for (;;)
    {
        ZVPlatformHandle connection;
        if (ZVPlatformLocalSocketAccept(listener, 200, connection))
        {
            if (PeerIs(connection, helper_id))
            {
                r_connection = connection;
                return true;
            }
            // Someone else: not served.
            ZVPlatformFileClose(connection);
            continue;
        }
        if (errno != ETIMEDOUT)
            return false;
        int32_t code;
        if (ZVPlatformProcessWait(helper, 0, code))
        {
            // It ended; a last connection may still wait in the queue.
            if (ZVPlatformLocalSocketAccept(listener, 0, connection) && PeerIs(connection, helper_id))
            {
                r_connection = connection;
                return true;
            }
            errno = ECHILD;
            return false;
        }
    }
}

// Makes the meeting folder under a new random name, as mkdtemp does: a name another user could
// predict (the thread id) could be made first and block every elevated start. The eight hex
// digits of the helper's command tail carry the name.
static bool MakeMeetingFolder(char (&r_hex)[9], std::string &r_folder)
{
    for (int attempt = 0; attempt < 100; attempt++)
    {
        uint32_t random;
        if (getrandom(&random, sizeof random, 0) != ssize_t(sizeof random))
            return false;
        snprintf(r_hex, sizeof r_hex, "%08x", unsigned(random));
        r_folder = MeetingFolder(ZVPlatformProcessGetCurrentId(), r_hex);
        if (mkdir(r_folder.c_str(), 0700) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool ZVElevatedStart(const char *const *arguments, const char *const *environment, ZVPlatformHandle &r_connection,
                     int32_t &r_process_id, int32_t &r_process_fd, bool &r_denied)
{
    r_denied = false;
    std::string executable;
    if (!ExecutablePath(executable))
        return false;
    char hex[9];
    std::string folder;
    if (!MakeMeetingFolder(hex, folder))
        return false;
    char tail[sizeof kTailPrefix + 8];
    snprintf(tail, sizeof tail, "%s%s", kTailPrefix, hex);
    std::vector<const char *> helper_arguments;
    char *elevation = nullptr;
    bool unelevated = ZVPlatformEnvironmentGet("ZOVALIN_ELEVATION", elevation) && strcmp(elevation, "none") == 0;
    free(elevation);
    char *helper_override = nullptr;
    if (unelevated)
    {
        if (ZVPlatformEnvironmentGet("ZOVALIN_ELEVATED_HELPER", helper_override) && *helper_override != '\0')
            executable = helper_override;
        free(helper_override);
        helper_arguments = {executable.c_str(), tail, nullptr};
    }
    else
    {
        static const char kPkexec[] = "/usr/bin/pkexec";
        if (access(kPkexec, X_OK) != 0)
        {
            // Nothing here can grant the rights.
            rmdir(folder.c_str());
            r_denied = true;
            errno = EACCES;
            return false;
        }
        helper_arguments = {kPkexec, executable.c_str(), tail, nullptr};
    }

    std::string socket_path = folder + "/socket";
    ZVPlatformHandle listener;
    if (!ZVPlatformLocalSocketListen(socket_path.c_str(), listener))
    {
        rmdir(folder.c_str());
        return false;
    }

    char **own_environment = nullptr;
    if (environment == nullptr && ZVPlatformEnvironmentCreateBlock(own_environment))
        environment = own_environment;

    ZVPlatformSpawnOptions options;
    ZVPlatformSpawnOptionsInit(options, helper_arguments[0]);
    options.arguments = helper_arguments.data();
    ZVPlatformProcess *helper = nullptr;
    ZVPlatformHandle control = kZVPlatformNoHandle, data = kZVPlatformNoHandle;
    int32_t child_id = 0;
    bool ok = ZVPlatformProcessSpawn(options, helper);
    int32_t helper_id = ok ? ZVPlatformProcessGetId(helper) : 0;
    uint8_t *message = nullptr;
    uint32_t length = 0;
    if (ok)
        ok = AcceptFromHelper(listener, helper, helper_id, control) && ZVElevatedPipeRead(control, message, length) &&
             length == 5 && memcmp(message, "ready", 5) == 0;
    free(message);
    message = nullptr;
    if (ok)
    {
        // The command goes as its argument vector (each argument NUL-terminated, one more NUL
        // at the end), so no argument is ever re-split from text.
        std::string block;
        for (const char *const *p = arguments; *p != nullptr; p++)
            EncodeString(block, *p);
        AppendUTF16(block, 0);
        std::string environment_block;
        for (const char *const *p = environment; p != nullptr && *p != nullptr; p++)
            EncodeString(environment_block, *p);
        AppendUTF16(environment_block, 0);
        ok = ZVElevatedPipeWrite(uint32_t(block.size()), block.data(), control) &&
             ZVElevatedPipeWrite(uint32_t(environment_block.size()), environment_block.data(), control);
    }
    if (ok)
        ok = ZVElevatedPipeRead(control, message, length) && length == 4;
    int process_fd = -1;
    if (ok)
    {
        child_id = int32_t(uint32_t(message[0]) | uint32_t(message[1]) << 8 | uint32_t(message[2]) << 16 |
                           uint32_t(message[3]) << 24);
        // While the control connection is open the helper keeps the child unreaped, so the
        // pidfd is the child's even if it has ended. Without one its end could never be seen.
        if (child_id > 0)
            process_fd = int(syscall(SYS_pidfd_open, pid_t(child_id), 0));
        ok = process_fd >= 0 && AcceptFromHelper(listener, helper, helper_id, data);
    }
    free(message);
    free(own_environment);
    if (control != kZVPlatformNoHandle)
        ZVPlatformFileClose(control);
    ZVPlatformFileClose(listener);
    unlink(socket_path.c_str());
    rmdir(folder.c_str());
    if (helper != nullptr)
    {
        int32_t code;
        if (!ZVPlatformProcessWait(helper, 5000, code))
            ZVPlatformProcessKill(helper, SIGKILL);
        // pkexec answers 126 when the user refused or could not be authorised.
        else if (!ok && !unelevated && (code == 126 || code == 127))
            r_denied = true;
        ZVPlatformProcessRelease(helper);
    }
    if (!ok)
    {
        int saved = errno;
        if (data != kZVPlatformNoHandle)
            ZVPlatformFileClose(data);
        if (process_fd >= 0)
            close(process_fd);
        errno = saved != 0 ? saved : EIO;
        return false;
    }
    r_connection = data;
    r_process_id = child_id;
    r_process_fd = int32_t(process_fd);
    return true;
}
