// The process table, starting programs with pipes, the shell call with its reader thread,
// killing and reaping.
#include "system/process.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "foundation/foundation.h"
#include "system/elevated.h"
#include "system/system_externals.h"
#include "system/system_interface.h"
#include "system/worker.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/process.h"
#include "platform/thread.h"

ZVProcessEntry *ZVProcessTable = nullptr;
uint16_t ZVProcessCount = 0;
ZVStringRef ZVShellCommand = nullptr;
ZVWired<ZVShellWait> ZVTheShellWait("the shell's wait");

bool ZVShellPlainWait::Wait(double seconds, ZVPlatformSyncEvent *output_finished)
{
    if (output_finished != nullptr)
        ZVPlatformEventWait(output_finished, int64_t(seconds * 1000));
    else
        ZVPlatformSleep(5);
    return false;
}

// The last system error of a failed start, for GetSystemError.
uint32_t ZVProcessLastError = 0;

// ---- command lines ----

bool ZVProcessSplitCommandLine(const char *command, const char *document, char **&r_arguments)
{
    std::vector<std::string> words;
    // A name that is an existing file is the program itself, blanks and all.
    if (access(command, F_OK) == 0)
        words.push_back(command);
    else
    {
        std::string word;
        bool in_word = false, quoted = false;
        for (const char *p = command; *p != '\0'; p++)
        {
            if (*p == '"')
            {
                quoted = !quoted;
                in_word = true;
            }
            else if ((*p == ' ' || *p == '\t') && !quoted)
            {
                if (in_word)
                    words.push_back(word);
                word.clear();
                in_word = false;
            }
            else
            {
                word += *p;
                in_word = true;
            }
        }
        if (in_word)
            words.push_back(word);
    }
    if (document != nullptr && *document != '\0')
        words.push_back(document);
    if (words.empty())
    {
        errno = ENOENT;
        return false;
    }
    return ZVProcessMakeTextBlock(words, r_arguments);
}

bool ZVProcessMakeTextBlock(const std::vector<std::string> &texts, char **&r_block)
{
    size_t size = (texts.size() + 1) * sizeof(char *);
    for (const std::string &text : texts)
        size += text.size() + 1;
    char **block = static_cast<char **>(malloc(size));
    if (block == nullptr)
        return false;
    char *at = reinterpret_cast<char *>(block + texts.size() + 1);
    for (size_t i = 0; i < texts.size(); i++)
    {
        block[i] = at;
        memcpy(at, texts[i].c_str(), texts[i].size() + 1);
        at += texts[i].size() + 1;
    }
    block[texts.size()] = nullptr;
    r_block = block;
    return true;
}

// ---- the table ----

static bool TableGrow(uint16_t &r_index)
{
    if (ZVProcessCount == UINT16_MAX)
        return false;
    void *table = realloc(ZVProcessTable, (size_t(ZVProcessCount) + 1) * sizeof(ZVProcessEntry));
    if (table == nullptr)
        return false;
    ZVProcessTable = static_cast<ZVProcessEntry *>(table);
    r_index = ZVProcessCount;
    ZVProcessEntry &entry = ZVProcessTable[r_index];
    memset(&entry, 0, sizeof entry);
    entry.process_fd = -1;
    return true;
}

int32_t ZVProcessTableFind(ZVNameRef name)
{
    for (uint16_t i = 0; i < ZVProcessCount; i++)
        if (ZVProcessTable[i].name == name)
            return i;
    return -1;
}

// ---- the reader of shell output ----

// It owns nothing of the table: it is given its pipe and its collector, because the table
// can move while it runs. It reads until the end of the pipe, so nothing the command wrote
// is lost, or until it is told to stop.
struct ZVProcessReader
{
    ZVPlatformHandle pipe;
    ZVStreamHandle *collector;
    ZVPlatformSyncEvent *stop;
    ZVPlatformSyncEvent *finished;
    ZVPlatformThread *thread;
    std::atomic<bool> done;
    bool failed;
};

static bool s_shell_done = false;

static void ShellDone(void *)
{
    s_shell_done = true;
}

static void ReaderLoop(void *context)
{
    ZVProcessReader *reader = static_cast<ZVProcessReader *>(context);
    uint8_t *buffer = static_cast<uint8_t *>(malloc(16384));
    if (buffer == nullptr)
        reader->failed = true;
    while (buffer != nullptr)
    {
        struct pollfd fds[2] = {{reader->pipe, POLLIN, 0}, {ZVPlatformEventGetHandle(reader->stop), POLLIN, 0}};
        int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[1].revents & POLLIN) != 0)
            break;
        uint64_t got;
        if (!ZVPlatformFileRead(reader->pipe, buffer, 16384, got) || got == 0)
            break;
        if (ZVStreamWrite(buffer, 1, uint32_t(got), reader->collector) != kZVStreamStatusNormal ||
            ZVStreamTell(reader->collector) > int64_t(UINT32_MAX - 16384))
        {
            reader->failed = true;
            break;
        }
    }
    free(buffer);
    reader->done.store(true);
    ZVPlatformEventSet(reader->finished);
    ZVNotifyPush(reinterpret_cast<void *>(ShellDone), nullptr, false, false, false);
}

// Tells the reader to stop, waits for it and frees it; its pipe stays the caller's. Answers
// whether it collected everything it read.
static bool ReaderEnd(ZVProcessReader *reader)
{
    if (reader == nullptr)
        return true;
    ZVPlatformEventSet(reader->stop);
    ZVPlatformThreadJoin(reader->thread);
    bool collected = !reader->failed;
    ZVPlatformEventDelete(reader->stop);
    ZVPlatformEventDelete(reader->finished);
    delete reader;
    return collected;
}

static bool ReaderStart(ZVPlatformHandle pipe, ZVStreamHandle *collector, ZVProcessReader *&r_reader)
{
    ZVProcessReader *reader = new (std::nothrow) ZVProcessReader{pipe, collector, nullptr, nullptr, nullptr, {false}, false};
    if (reader == nullptr)
        return false;
    if (!ZVPlatformEventCreate(true, false, reader->stop))
    {
        delete reader;
        return false;
    }
    if (!ZVPlatformEventCreate(true, false, reader->finished))
    {
        ZVPlatformEventDelete(reader->stop);
        delete reader;
        return false;
    }
    if (!ZVPlatformThreadCreate(ReaderLoop, reader, 0, reader->thread))
    {
        ZVPlatformEventDelete(reader->stop);
        ZVPlatformEventDelete(reader->finished);
        delete reader;
        return false;
    }
    r_reader = reader;
    return true;
}

// ---- starting ----

static void CloseOutput(ZVProcessEntry &entry)
{
    // The two ends of an elevated child are one socket: its input ends only when the engine
    // shuts its writing side (on a pipe this fails and changes nothing).
    if (entry.output != nullptr && entry.output->GetNativeHandle() != nullptr)
        shutdown(int(intptr_t(entry.output->GetNativeHandle())), SHUT_WR);
    ZVStreamRelease(entry.output);
    entry.output = nullptr;
}

void ZVProcessTableCloseOutput(uint16_t index)
{
    if (index < ZVProcessCount)
        CloseOutput(ZVProcessTable[index]);
}

static void ReleaseStreams(ZVProcessEntry &entry)
{
    CloseOutput(entry);
    ZVStreamRelease(entry.input);
    entry.input = nullptr;
}

static void CloseHandle(ZVPlatformHandle &x_handle)
{
    if (x_handle != kZVPlatformNoHandle)
        ZVPlatformFileClose(x_handle);
    x_handle = kZVPlatformNoHandle;
}

static bool ShellCommandText(char *&r_text)
{
    if (ZVShellCommand == nullptr || ZVStringIsEmpty(ZVShellCommand))
    {
        r_text = strdup("/bin/sh");
        return r_text != nullptr;
    }
    char *text;
    if (!ZVStringConvertToUTF8String(ZVShellCommand, text))
        return false;
    r_text = strdup(text);
    ZVMemoryDeallocate(text);
    return r_text != nullptr;
}

static bool StartElevated(const char *const *arguments, ZVProcessEntry &x_entry, ZVPlatformHandle &r_read,
                          ZVPlatformHandle &r_write, bool &r_denied)
{
    ZVPlatformHandle connection;
    int32_t process_id, process_fd;
    if (!ZVElevatedStart(arguments, nullptr, connection, process_id, process_fd, r_denied))
        return false;
    ZVPlatformHandle second = dup(connection);
    if (second < 0)
    {
        ZVPlatformFileClose(connection);
        if (process_fd >= 0)
            close(process_fd);
        return false;
    }
    r_read = connection;
    r_write = second;
    x_entry.process_id = uint32_t(process_id);
    x_entry.process_fd = process_fd;
    return true;
}

bool ZVWindowsSystemStartProcess(ZVNameRef name, ZVStringRef document, uint32_t mode, bool elevated)
{
    uint16_t index;
    if (!TableGrow(index))
    {
        ZVSystemResultSetCString("not opened");
        return false;
    }
    ZVProcessEntry &entry = ZVProcessTable[index];
    entry.mode = mode;

    char *command = nullptr, *document_text = nullptr;
    char **arguments = nullptr;
    bool ok = ZVStringConvertToUTF8String(ZVNameGetString(name), command) &&
              (document == nullptr || ZVStringIsEmpty(document) || ZVStringConvertToUTF8String(document, document_text)) &&
              ZVProcessSplitCommandLine(command, document_text, arguments);
    int saved = errno;
    ZVMemoryDeallocate(command);
    ZVMemoryDeallocate(document_text);

    ZVPlatformHandle engine_read = kZVPlatformNoHandle, engine_write = kZVPlatformNoHandle;
    bool denied = false;
    if (ok && elevated)
        ok = StartElevated(arguments, entry, engine_read, engine_write, denied);
    else if (ok)
    {
        ZVPlatformHandle child_read = kZVPlatformNoHandle, child_write = kZVPlatformNoHandle;
        ok = ZVPlatformPipeCreate(engine_read, child_write) && ZVPlatformPipeCreate(child_read, engine_write);
        if (ok)
        {
            ZVPlatformSpawnOptions options;
            ZVPlatformSpawnOptionsInit(options, arguments[0]);
            options.arguments = arguments;
            options.input = child_read;
            options.output = child_write;
            options.error = child_write;
            options.new_process_group = true;
            ok = ZVPlatformProcessSpawn(options, entry.process);
        }
        saved = errno;
        CloseHandle(child_read);
        CloseHandle(child_write);
        if (ok)
            entry.process_id = uint32_t(ZVPlatformProcessGetId(entry.process));
    }
    if (!ok)
        saved = errno != 0 ? errno : saved;
    free(arguments);

    if (ok)
    {
        // Ends the mode does not use are closed at once.
        if (mode == 0 || mode == 4 || mode == 5)
        {
            entry.output = ZVSystemStreamCreate(engine_write, true);
            engine_write = kZVPlatformNoHandle;
            ok = entry.output != nullptr;
        }
        if (ok && (mode == 3 || mode == 5))
        {
            entry.input = ZVSystemStreamCreate(engine_read, true);
            engine_read = kZVPlatformNoHandle;
            ok = entry.input != nullptr;
        }
        if (!ok)
        {
            ReleaseStreams(entry);
            if (entry.process != nullptr)
                ZVPlatformProcessKill(entry.process, SIGKILL);
            ZVPlatformProcessRelease(entry.process);
            entry.process = nullptr;
            if (entry.process_fd >= 0)
                close(entry.process_fd);
        }
    }
    // A socket end of an elevated child must tell the child when the engine stops writing.
    if (elevated && engine_write != kZVPlatformNoHandle)
        shutdown(engine_write, SHUT_WR);
    CloseHandle(engine_read);
    CloseHandle(engine_write);
    if (!ok)
    {
        ZVSystemResultSetCString(denied ? "access denied" : "not opened");
        ZVProcessLastError = uint32_t(saved);
        return false;
    }
    entry.name = ZVValueRetain(name);
    ZVSystemResultSetCString("");
    ZVProcessCount += 1;
    return true;
}

// ---- reaping, closing, killing ----

// Whether the entry's process has ended; takes its exit code when it has.
static bool ProcessEnded(ZVProcessEntry &x_entry)
{
    if (x_entry.process != nullptr)
    {
        int32_t code;
        if (ZVPlatformProcessWait(x_entry.process, 0, code))
        {
            x_entry.exit_code = code;
            return true;
        }
        return errno != ETIMEDOUT;
    }
    if (x_entry.process_fd >= 0)
    {
        // A child of the helper is not ours to wait for: its pidfd tells that it ended.
        struct pollfd fd = {x_entry.process_fd, POLLIN, 0};
        if (poll(&fd, 1, 0) == 0)
            return false;
        x_entry.exit_code = 0;
        return true;
    }
    return true;
}

static void ForgetProcess(ZVProcessEntry &x_entry)
{
    ZVPlatformProcessRelease(x_entry.process);
    x_entry.process = nullptr;
    if (x_entry.process_fd >= 0)
        close(x_entry.process_fd);
    x_entry.process_fd = -1;
    x_entry.process_id = 0;
}

void ZVWindowsSystemCheckProcesses()
{
    for (uint16_t i = 0; i < ZVProcessCount; i++)
    {
        ZVProcessEntry &entry = ZVProcessTable[i];
        // A running shell command is the shell call's to reap.
        if (entry.reader != nullptr || (entry.process == nullptr && entry.process_fd < 0))
            continue;
        if (!ProcessEnded(entry))
            continue;
        // Output still waiting to be read keeps the entry's process until it is read; the
        // other entries are still looked at.
        if (entry.input != nullptr && entry.reader == nullptr)
        {
            void *native = entry.input->GetNativeHandle();
            uint64_t waiting = 0;
            if (native != nullptr && ZVPlatformPipePeek(ZVPlatformHandle(intptr_t(native)), waiting) && waiting > 0)
                continue;
        }
        ForgetProcess(entry);
    }
}

void ZVProcessTableReap()
{
    ZVWindowsSystemCheckProcesses();
    uint16_t kept = 0;
    for (uint16_t i = 0; i < ZVProcessCount; i++)
    {
        ZVProcessEntry &entry = ZVProcessTable[i];
        bool ended = entry.process == nullptr && entry.process_fd < 0 && entry.reader == nullptr;
        if (ended && entry.input == nullptr && entry.output == nullptr)
        {
            ZVValueRelease(entry.name);
            continue;
        }
        ZVProcessTable[kept++] = entry;
    }
    ZVProcessCount = kept;
}

static void Terminate(ZVProcessEntry &x_entry)
{
    if (x_entry.process != nullptr)
        ZVPlatformProcessKill(x_entry.process, SIGKILL);
    else if (x_entry.process_fd >= 0 && x_entry.process_id != 0)
        ::kill(pid_t(x_entry.process_id), SIGKILL);
    x_entry.exit_code = 0;
}

void ZVWindowsSystemCloseProcess(uint16_t index)
{
    if (index >= ZVProcessCount)
        return;
    ZVProcessEntry &entry = ZVProcessTable[index];
    // The reader of a running shell command belongs to the shell call, which waits on it:
    // ending the command makes the reader reach the end of its pipe.
    if (entry.reader != nullptr)
        Terminate(entry);
    ReleaseStreams(entry);
    entry.mode = 1;
}


void ZVWindowsSystemKill(int32_t process_id, int32_t signal)
{
    if (process_id <= 0)
        return;
    for (uint16_t i = 0; i < ZVProcessCount; i++)
    {
        ZVProcessEntry &entry = ZVProcessTable[i];
        if (entry.process_id != uint32_t(process_id))
            continue;
        Terminate(entry);
        if (entry.reader == nullptr)
            ForgetProcess(entry);
        return;
    }
}

void ZVWindowsSystemKillAll()
{
    for (uint16_t i = 0; i < ZVProcessCount; i++)
    {
        ZVProcessEntry &entry = ZVProcessTable[i];
        if (entry.input != nullptr || entry.output != nullptr || entry.reader != nullptr)
            Terminate(entry);
        if (entry.reader == nullptr)
            ForgetProcess(entry);
    }
}

// ---- the shell ----

bool ZVWindowsSystemShell(ZVStringRef command, ZVDataRef &r_output, int32_t &r_exit_code)
{
    ZVProcessTableReap();
    char *program = nullptr, *text = nullptr;
    if (!ShellCommandText(program) || !ZVStringConvertToUTF8String(command, text))
    {
        free(program);
        return false;
    }
    // The command line as the error hint: the shell, "-c" and the command.
    ZVStringRef hint = nullptr;
    ZVStringFormat(hint, "%s -c %@", program, command);

    ZVPlatformHandle engine_read = kZVPlatformNoHandle, child_write = kZVPlatformNoHandle;
    ZVPlatformHandle child_read = kZVPlatformNoHandle, engine_write = kZVPlatformNoHandle;
    uint16_t index = 0;
    ZVStreamHandle *collector = ZVMemoryStreamCreateEmpty();
    bool started = collector != nullptr && TableGrow(index) && ZVPlatformPipeCreate(engine_read, child_write) &&
                   ZVPlatformPipeCreate(child_read, engine_write);
    ZVPlatformProcess *process = nullptr;
    if (started)
    {
        const char *arguments[] = {program, "-c", text, nullptr};
        ZVPlatformSpawnOptions options;
        ZVPlatformSpawnOptionsInit(options, program);
        options.arguments = arguments;
        options.input = child_read;
        options.output = child_write;
        options.error = child_write;
        options.new_process_group = true;
        started = ZVPlatformProcessSpawn(options, process);
    }
    // The command gets the end of its input at once; the engine keeps only the read end.
    CloseHandle(child_read);
    CloseHandle(child_write);
    CloseHandle(engine_write);
    ZVMemoryDeallocate(text);
    free(program);

    ZVProcessReader *reader = nullptr;
    if (started)
    {
        s_shell_done = false;
        started = ReaderStart(engine_read, collector, reader);
        if (!started)
        {
            ZVPlatformProcessKill(process, SIGKILL);
            ZVPlatformProcessRelease(process);
        }
    }
    if (!started)
    {
        CloseHandle(engine_read);
        ZVStreamRelease(collector);
        ZVSystemAddExecutionError(539, 0, 0, hint);
        ZVValueRelease(hint);
        return false;
    }
    ZVProcessEntry &entry = ZVProcessTable[index];
    ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("shell"), 5, entry.name);
    entry.mode = 1;
    entry.process = process;
    entry.process_id = uint32_t(ZVPlatformProcessGetId(process));
    entry.reader = reader;
    ZVProcessCount += 1;

    // The reader ends at the end of the output; the command may still run a little after it
    // closed its output, and its exit status is taken when it has ended.
    bool aborted = false;
    while (!aborted)
    {
        bool reader_done = reader->done.load();
        if (reader_done)
        {
            int32_t code;
            if (ZVPlatformProcessWait(process, 0, code))
                break;
        }
        aborted = ZVTheShellWait.Get().Wait(0.25, reader_done ? nullptr : reader->finished);
    }

    // The entry may have moved while the wait ran other scripts.
    int32_t found = -1;
    for (uint16_t i = 0; i < ZVProcessCount; i++)
        if (ZVProcessTable[i].reader == reader)
            found = i;
    ZVProcessEntry *current = found >= 0 ? &ZVProcessTable[found] : nullptr;
    if (current != nullptr)
        current->reader = nullptr;
    if (aborted)
    {
        ZVSystemAddExecutionError(538, 0, 0, hint);
        ZVValueRelease(hint);
        if (current != nullptr && current->process != nullptr)
            ZVPlatformProcessKill(current->process, SIGKILL);
        ReaderEnd(reader);
        CloseHandle(engine_read);
        ZVStreamRelease(collector);
        if (current != nullptr)
            ForgetProcess(*current);
        ZVProcessTableReap();
        return false;
    }
    ZVValueRelease(hint);
    bool collected = ReaderEnd(reader);
    CloseHandle(engine_read);
    int32_t exit_code = 0;
    ZVPlatformProcessWait(process, -1, exit_code);
    if (current != nullptr)
    {
        current->exit_code = exit_code;
        ForgetProcess(*current);
    }
    else
        ZVPlatformProcessRelease(process);
    void *bytes = nullptr;
    uint32_t length = 0;
    bool taken = collected && collector->TakeBuffer(bytes, length);
    ZVStreamRelease(collector);
    ZVProcessTableReap();
    if (!taken)
        return false;
    ZVDataRef data;
    if (!ZVDataCreateWithBytes(static_cast<const uint8_t *>(bytes), length, data))
    {
        free(bytes);
        return false;
    }
    free(bytes);
    r_output = data;
    r_exit_code = exit_code;
    return true;
}

bool ZVWindowsSystemPoll(double seconds, int32_t extra_descriptor)
{
    // Sockets and pipes are sources of the engine thread's event loop; the extra descriptor
    // (the wake-up handle) is one too.
    ZVEventLoopSetWakeHandle(extra_descriptor);
    return ZVEventLoopRunOnce(seconds);
}
