// Single-instance relaunch: the pid files of running copies, their liveness by file locks, and
// the hand-over of the command line through a Unix-domain socket between processes of one user.
#include "engine/relaunch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/foundation.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "system/digest.h"
#include "engine/engine.h"
#include "system/mode_hooks.h"
#include "system/system_files.h"
#include "system/worker.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/local_socket.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "script/exec_context.h"
#include "script/name_constants.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/variable.h"
#include "stacks/stack.h"

ZVWired<ZVRelaunchReceiver> ZVTheRelaunchReceiver("the relaunch receiver");

namespace
{

const char kFolderName[] = "._Varnel_.";
constexpr uint32_t kMaximumExecutablePath = 4096;

// This process's registration: the open pid file, its path and the socket's path.
ZVPlatformHandle s_pid_file = kZVPlatformNoHandle;
char *s_pid_path = nullptr;
char *s_socket_path = nullptr;
ZVPlatformHandle s_listener = kZVPlatformNoHandle;
bool s_exit_registered = false;

char *Join(const char *folder, const char *name)
{
    size_t length = strlen(folder) + 1 + strlen(name) + 1;
    char *path = static_cast<char *>(malloc(length));
    if (path != nullptr)
        snprintf(path, length, "%s/%s", folder, name);
    return path;
}

void PidFileName(const ZVRelaunchPidRecord &record, char (&r_name)[96])
{
    const uint32_t *w = record.identity;
    snprintf(r_name, sizeof r_name, "._%08x%08x%08x%08x%08x%08x%08x%08x_%08x.pid", w[0], w[1], w[2], w[3], w[4],
             w[5], w[6], w[7], record.process_id);
}

void SocketName(uint32_t process_id, char (&r_name)[32])
{
    snprintf(r_name, sizeof r_name, "._%08x.sock", process_id);
}

// A folder of this user that no other user may enter or change.
bool IsPrivateFolder(const char *path)
{
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return false;
    if ((info.st_mode & 077) != 0 && chmod(path, 0700) != 0)
        return false;
    return true;
}

// Makes each missing component of the path.
bool MakeFolders(const char *path)
{
    char *copy = strdup(path);
    if (copy == nullptr)
        return false;
    bool done = true;
    for (char *slash = strchr(copy + 1, '/'); done; slash = strchr(slash + 1, '/'))
    {
        if (slash != nullptr)
            *slash = '\0';
        if (!ZVPlatformFolderCreate(copy) && errno != EEXIST)
            done = false;
        if (slash == nullptr)
            break;
        *slash = '/';
    }
    free(copy);
    return done;
}

bool ReadAll(ZVPlatformHandle handle, void *buffer, uint32_t count, int64_t timeout_ms)
{
    uint8_t *bytes = static_cast<uint8_t *>(buffer);
    uint64_t deadline = ZVPlatformClockGetMilliseconds() + uint64_t(timeout_ms);
    while (count > 0)
    {
        uint64_t now = ZVPlatformClockGetMilliseconds();
        if (now >= deadline || !ZVPlatformHandleWaitReadable(handle, int64_t(deadline - now)))
            return false;
        uint64_t read;
        if (!ZVPlatformFileRead(handle, bytes, count, read) || read == 0)
            return false;
        bytes += read;
        count -= uint32_t(read);
    }
    return true;
}

bool WriteAll(ZVPlatformHandle handle, const void *buffer, uint64_t count)
{
    uint64_t written;
    return ZVPlatformFileWrite(handle, buffer, count, written) && written == count;
}

bool PeerIsThisUser(ZVPlatformHandle connection)
{
    ZVPlatformPeer peer;
    return ZVPlatformLocalSocketGetPeer(connection, peer) && peer.user_id == getuid();
}

// ---- The receiving side ----

struct Request
{
    ZVStringRef text;
    uint32_t answer;
};

void RunRequest(void *context, uint8_t cancelled)
{
    Request *request = static_cast<Request *>(context);
    request->answer = cancelled ? 0 : ZVTheRelaunchReceiver.Get().Receive(request->text);
}

// Reads one request, has the engine thread run it, and answers.
void ServeConnection(ZVPlatformHandle connection)
{
    uint32_t header[2];
    if (!PeerIsThisUser(connection) || !ReadAll(connection, header, sizeof header, kZVRelaunchRequestTimeout) ||
        header[0] != kZVRelaunchRequestKind || header[1] > kZVRelaunchMaximumRequest || header[1] % 2 != 0)
        return;
    uint32_t units = header[1] / 2;
    unichar_t *chars = nullptr;
    if (!ZVMemoryAllocate(size_t(units) * 2 + 2, chars))
        return;
    Request request = {nullptr, 0};
    if (ReadAll(connection, chars, header[1], kZVRelaunchRequestTimeout) &&
        ZVStringCreateWithChars(chars, units, request.text))
    {
        if (!ZVNotifyPush(reinterpret_cast<void *>(RunRequest), &request, true, false, true))
            request.answer = 0;
        ZVValueRelease(request.text);
        WriteAll(connection, &request.answer, sizeof request.answer);
    }
    ZVMemoryDeallocate(chars);
}

void ListenerThread(void *context)
{
    ZVPlatformHandle listener = ZVPlatformHandle(reinterpret_cast<intptr_t>(context));
    for (;;)
    {
        ZVPlatformHandle connection;
        if (!ZVPlatformLocalSocketAccept(listener, -1, connection))
        {
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN || errno == ETIMEDOUT)
                continue;
            return;
        }
        ServeConnection(connection);
        ZVPlatformFileClose(connection);
    }
}

bool StartListening(const char *folder, uint32_t process_id)
{
    char name[32];
    SocketName(process_id, name);
    char *path = Join(folder, name);
    if (path == nullptr)
        return false;
    ZVPlatformHandle listener;
    bool listening = ZVPlatformLocalSocketListen(path, listener);
    // A socket file of an earlier process with this id is left over: the folder is private,
    // so it can only be ours to replace.
    if (!listening && errno == EEXIST && unlink(path) == 0)
        listening = ZVPlatformLocalSocketListen(path, listener);
    ZVPlatformThread *thread = nullptr;
    if (listening && !ZVPlatformThreadCreate(ListenerThread, reinterpret_cast<void *>(intptr_t(listener)), 0, thread))
    {
        ZVPlatformFileClose(listener);
        unlink(path);
        listening = false;
    }
    if (!listening)
    {
        free(path);
        return false;
    }
    // The thread lives until the process ends.
    s_listener = listener;
    s_socket_path = path;
    return true;
}

struct FindContext
{
    const char *folder;
    char prefix[80]; // "._" and the identity's 64 digits and "_"
    ZVRelaunchPidRecord *records;
    uint32_t count;
    bool failed;
};

bool IsHex(const char *text, size_t count)
{
    for (size_t i = 0; i < count; i++)
        if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f')))
            return false;
    return true;
}

bool VisitEntry(void *context, const char *name, const ZVPlatformPathInfo &info)
{
    FindContext &find = *static_cast<FindContext *>(context);
    size_t prefix_length = strlen(find.prefix);
    size_t length = strlen(name);
    if (info.kind != ZVPlatformPathKind::kFile || length != prefix_length + 12 ||
        strncmp(name, find.prefix, prefix_length) != 0 || !IsHex(name + prefix_length, 8) ||
        strcmp(name + prefix_length + 8, ".pid") != 0)
        return true;
    char *path = Join(find.folder, name);
    if (path == nullptr)
        return true;
    // An exclusive lock can be had only when no running copy holds its file open.
    ZVPlatformHandle handle;
    if (ZVPlatformFileOpen(path, kZVPlatformFileRead, ZVPlatformFileCreation::kOpenExisting, handle))
    {
        ZVPlatformFileDelete(path);
        ZVPlatformFileClose(handle);
        free(path);
        return true;
    }
    if (errno != EBUSY ||
        !ZVPlatformFileOpen(path, kZVPlatformFileRead | kZVPlatformFileShareAll,
                            ZVPlatformFileCreation::kOpenExisting, handle))
    {
        free(path);
        return true;
    }
    free(path);
    ZVRelaunchPidRecord record;
    uint64_t read = 0;
    bool whole = ZVPlatformFileRead(handle, &record, sizeof record, read) && read == sizeof record;
    ZVPlatformFileClose(handle);
    if (!whole || record.process_id == uint32_t(ZVPlatformProcessGetCurrentId()))
        return true;
    ZVRelaunchPidRecord *records;
    if (!ZVMemoryReallocate(find.records, size_t(find.count + 1) * sizeof(ZVRelaunchPidRecord), records))
    {
        find.failed = true;
        return false;
    }
    find.records = records;
    find.records[find.count++] = record;
    return true;
}

// The text's UTF-16 code units.
bool CopyUnits(ZVStringRef text, unichar_t *&r_units, uint32_t &r_count)
{
    uint32_t count = ZVStringGetLength(text);
    unichar_t *units;
    if (!ZVMemoryAllocate(size_t(count) * 2 + 2, units))
        return false;
    for (uint32_t i = 0; i < count; i++)
        units[i] = ZVStringGetCharAtIndex(text, i);
    r_units = units;
    r_count = count;
    return true;
}

} // namespace

bool ZVRelaunchGetFolder(char *&r_folder)
{
    ZVStringRef base = nullptr;
    if (!ZVWindowsSystemGetShellFolder(28, base) && !ZVWindowsSystemGetShellFolder(26, base))
        return false;
    char *base_path = nullptr;
    bool converted = ZVStringConvertToUTF8String(base, base_path);
    ZVValueRelease(base);
    if (!converted || base_path[0] != '/')
    {
        ZVMemoryDeallocate(base_path);
        return false;
    }
    char *folder = Join(base_path, kFolderName);
    ZVMemoryDeallocate(base_path);
    if (folder == nullptr || !MakeFolders(folder) || !IsPrivateFolder(folder))
    {
        free(folder);
        return false;
    }
    r_folder = folder;
    return true;
}

bool ZVRelaunchMakeRecord(ZVRelaunchPidRecord &r_record, ZVStringRef application_name)
{
    ZVRelaunchPidRecord record = {};
    char *executable;
    if (!ZVPlatformExecutableGetPath(executable))
        return false;
    bool fits = strlen(executable) < kMaximumExecutablePath;
    struct stat info;
    if (fits && stat(executable, &info) == 0)
    {
        uint64_t inode = uint64_t(info.st_ino);
        record.identity[0] = uint32_t(info.st_dev);
        record.identity[1] = uint32_t(inode >> 32);
        record.identity[2] = uint32_t(inode);
        record.identity[3] = 0;
    }
    else if (fits)
    {
        uint8_t digest[16];
        ZVMD5Digest(executable, strlen(executable), digest);
        memcpy(record.identity, digest, 16);
    }
    free(executable);
    if (!fits)
        return false;

    char_t *name = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToNativeBuffer(application_name, name, count))
        return false;
    uint8_t digest[16];
    ZVMD5Digest(name, count, digest);
    ZVMemoryDeallocate(name);
    memcpy(record.identity + 4, digest, 16);

    record.start_time = uint32_t(ZVPlatformClockGetMilliseconds());
    record.process_id = uint32_t(ZVPlatformProcessGetCurrentId());
    record.window = 0;
    r_record = record;
    return true;
}

bool ZVRelaunchFindRecords(const char *folder, const ZVRelaunchPidRecord &record, ZVRelaunchPidRecord *&r_records,
                           uint32_t &r_count)
{
    FindContext find = {};
    find.folder = folder;
    const uint32_t *w = record.identity;
    snprintf(find.prefix, sizeof find.prefix, "._%08x%08x%08x%08x%08x%08x%08x%08x_", w[0], w[1], w[2], w[3], w[4],
             w[5], w[6], w[7]);
    if (!ZVPlatformFolderList(folder, VisitEntry, &find) || find.failed)
    {
        ZVMemoryDeallocate(find.records);
        return false;
    }
    r_records = find.records;
    r_count = find.count;
    return true;
}

bool ZVRelaunchWritePidFile(const char *folder, const ZVRelaunchPidRecord &record)
{
    if (s_pid_file != kZVPlatformNoHandle)
        return false;
    ZVRelaunchPidRecord stored = record;
    stored.handle = 0;
    stored.window = StartListening(folder, record.process_id) ? 1 : 0;

    char name[96];
    PidFileName(stored, name);
    char *path = Join(folder, name);
    ZVPlatformHandle handle;
    if (path == nullptr || !ZVPlatformFileOpen(path, kZVPlatformFileWrite | kZVPlatformFileShareRead,
                                               ZVPlatformFileCreation::kCreateAlways, handle))
    {
        free(path);
        return false;
    }
    if (!WriteAll(handle, &stored, sizeof stored))
    {
        ZVPlatformFileClose(handle);
        ZVPlatformFileDelete(path);
        free(path);
        return false;
    }
    s_pid_file = handle;
    s_pid_path = path;
    if (!s_exit_registered)
        s_exit_registered = atexit(ZVRelaunchRemovePidFile) == 0;
    return true;
}

void ZVRelaunchRemovePidFile()
{
    if (s_pid_file == kZVPlatformNoHandle)
        return;
    ZVPlatformFileDelete(s_pid_path);
    ZVPlatformFileClose(s_pid_file);
    s_pid_file = kZVPlatformNoHandle;
    free(s_pid_path);
    s_pid_path = nullptr;
    // The listener thread may still wait on its socket; the socket's name goes, not the socket.
    if (s_socket_path != nullptr)
        unlink(s_socket_path);
    free(s_socket_path);
    s_socket_path = nullptr;
}

bool ZVRelaunchSend(const char *folder, const ZVRelaunchPidRecord &record, ZVStringRef command_tail)
{
    if (record.window == 0)
        return false;
    char name[32];
    SocketName(record.process_id, name);
    char *path = Join(folder, name);
    ZVPlatformHandle connection;
    bool connected = path != nullptr && ZVPlatformLocalSocketConnect(path, connection);
    free(path);
    if (!connected)
        return false;
    unichar_t *units = nullptr;
    uint32_t count = 0;
    uint32_t answer = 0;
    bool sent = PeerIsThisUser(connection) &&
                CopyUnits(command_tail != nullptr ? command_tail : ZVEmptyString, units, count) &&
                count <= kZVRelaunchMaximumRequest / 2;
    if (sent)
    {
        uint32_t header[2] = {kZVRelaunchRequestKind, count * 2};
        sent = WriteAll(connection, header, sizeof header) && WriteAll(connection, units, uint64_t(count) * 2) &&
               ReadAll(connection, &answer, sizeof answer, kZVRelaunchAnswerTimeout);
    }
    ZVMemoryDeallocate(units);
    ZVPlatformFileClose(connection);
    return sent && answer != 0;
}

bool ZVRelaunchForward(ZVStringRef application_name)
{
    char *folder;
    if (!ZVRelaunchGetFolder(folder))
        return false;
    ZVRelaunchPidRecord record;
    ZVRelaunchPidRecord *records = nullptr;
    uint32_t count = 0;
    if (!ZVRelaunchMakeRecord(record, application_name) || !ZVRelaunchFindRecords(folder, record, records, count))
    {
        free(folder);
        return false;
    }
    bool taken = false;
    for (uint32_t i = 0; !taken && i < count; i++)
        taken = ZVRelaunchSend(folder, records[i], ZVEngineCommandTail);
    if (!taken)
        ZVRelaunchWritePidFile(folder, record);
    ZVMemoryDeallocate(records);
    free(folder);
    return taken;
}

// ---- The default receiver ----

bool ZVRelaunchSplitWords(ZVStringRef text, ZVStringRef *&r_words, uint32_t &r_count)
{
    ZVStringRef *words = nullptr;
    uint32_t count = 0;
    uint32_t length = ZVStringGetLength(text);
    uint32_t i = 0;
    bool done = true;
    while (done)
    {
        while (i < length && (ZVStringGetCharAtIndex(text, i) == ' ' || ZVStringGetCharAtIndex(text, i) == '\t'))
            i++;
        if (i >= length)
            break;
        ZVStringRef word;
        if (!ZVStringCreateMutable(0, word))
        {
            done = false;
            break;
        }
        bool quoted = false;
        while (done && i < length)
        {
            unichar_t c = ZVStringGetCharAtIndex(text, i);
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (c == ' ' || c == '\t'))
                break;
            else
                done = ZVStringAppendChar(word, c);
            i++;
        }
        ZVStringRef *grown;
        if (done && ZVMemoryReallocate(words, size_t(count + 1) * sizeof(ZVStringRef), grown))
        {
            words = grown;
            words[count++] = word;
        }
        else
        {
            ZVValueRelease(word);
            done = false;
        }
    }
    if (!done)
    {
        for (uint32_t k = 0; k < count; k++)
            ZVValueRelease(words[k]);
        ZVMemoryDeallocate(words);
        return false;
    }
    r_words = words;
    r_count = count;
    return true;
}

bool ZVRelaunchMakeCommandTail(int argc, const char *const *argv, ZVStringRef &r_tail)
{
    std::string joined;
    for (int i = 1; i < argc; i++)
    {
        bool quoted = argv[i][0] == '\0' || strpbrk(argv[i], " \t") != nullptr;
        if (i > 1)
            joined += ' ';
        joined += quoted ? std::string("\"") + argv[i] + "\"" : std::string(argv[i]);
    }
    return ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(joined.data()), uint32_t(joined.size()),
                                   kZVStringEncodingUTF8, false, r_tail);
}

uint32_t ZVRelaunchStackReceiver::Receive(ZVStringRef command_tail)
{
    ZVStack *stack = ZVDefaultStack;
    if (stack == nullptr || ZVNameRelaunch == nullptr)
        return 0;
    ZVResultSetCString("");
    ZVStringRef *words = nullptr;
    uint32_t count = 0;
    if (!ZVRelaunchSplitWords(command_tail, words, count))
        return 0;
    ZVParameter *first = nullptr, *last = nullptr;
    bool made = true;
    for (uint32_t i = 0; made && i < count; i++)
    {
        ZVParameter *parameter;
        made = ZVParameterCreate(parameter);
        if (!made)
            break;
        ZVParameterSetValueRef(parameter, reinterpret_cast<ZVValueRef>(words[i]));
        (last == nullptr ? first : last->next) = parameter;
        last = parameter;
    }
    for (uint32_t i = 0; i < count; i++)
        ZVValueRelease(words[i]);
    ZVMemoryDeallocate(words);
    uint32_t answer = 0;
    if (made)
    {
        ZVObject *object = static_cast<ZVObject *>(stack);
        ZVExecStatus status = ZVObjectSend(object, ZVNameRelaunch, first, false, false, false);
        if (status == kZVExecStatusNormal)
        {
            ZVValueRef result = ZVresult != nullptr ? ZVVariableGetValue(ZVresult) : nullptr;
            bool background = result != nullptr && ZVValueGetTypeCode(result) == kZVValueTypeCodeString &&
                              ZVStringIsEqualToCString(reinterpret_cast<ZVStringRef>(result), "background",
                                                       kZVStringOptionCompareCaseless);
            ZVWindowRef window = object != nullptr ? object->getstackwindow() : nullptr;
            answer = background || window == nullptr ? 1 : uint32_t(reinterpret_cast<uintptr_t>(window));
            if (answer == 0)
                answer = 2;
        }
    }
    ZVParameterDeleteChain(first);
    ZVResultSetCString("");
    return answer;
}

bool ZVRelaunchTryHandOver()
{
    ZVStringRef name;
    if (!ZVModeHasRelaunchHandler(name))
        return false;
    bool taken = ZVRelaunchForward(name);
    ZVValueRelease(name);
    return taken;
}
