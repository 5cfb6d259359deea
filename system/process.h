// Child processes and the shell: the process table shared with the Files module, starting a
// program in one of the open modes with pipes to it, the shell call that collects a command's
// whole output and exit status, killing and reaping. Programs are started from argument
// vectors (posix_spawn), never through a command text, so a document with blanks or quotes
// reaches the program as one argument.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "system/stream.h"

struct ZVPlatformProcess;
struct ZVPlatformSyncEvent;
struct ZVProcessReader;

struct ZVProcessEntry
{
    ZVNameRef name;            // as the script gave it; "shell" for shell commands
    uint32_t mode;             // 0 append, 1 neither, 3 read, 4 write, 5 update
    uint32_t encoding;         // of the process streams, set by the Files module
    ZVStreamHandle *input;     // the engine reads the process's output here
    ZVStreamHandle *output;    // the engine writes the process's input here
    uint32_t process_id;       // 0 once ended or killed
    ZVPlatformProcess *process; // our own child; null once ended or killed
    int32_t process_fd;        // a child of the elevated helper: a pidfd; -1 otherwise
    ZVProcessReader *reader;   // the output reader of a shell command
    int32_t exit_code;
};

// Adding an entry may move the table: pointers into it do not stay valid.
extern ZVProcessEntry *ZVProcessTable;
extern uint16_t ZVProcessCount;

// The program that runs shell commands ("shellcommand"); /bin/sh here. Owned.
extern ZVStringRef ZVShellCommand;

// The wait the shell call makes, again and again, while its command runs.
class ZVShellWait
{
public:
    // Waits at most seconds, and no longer than until output_finished is set when it is given
    // (the command's output has not ended yet). True when the user aborted the command.
    virtual bool Wait(double seconds, ZVPlatformSyncEvent *output_finished) = 0;

protected:
    ~ZVShellWait() = default;
};
extern ZVWired<ZVShellWait> ZVTheShellWait;

// The engine's wait: until the output ends or the time is up, then short pauses until the command
// has ended; nothing aborts it.
class ZVShellPlainWait final : public ZVShellWait
{
public:
    bool Wait(double seconds, ZVPlatformSyncEvent *output_finished) override;
};

// Removes entries whose process has ended and whose streams are closed.
void ZVProcessTableReap();
// Index of the first entry with that name, or -1.
int32_t ZVProcessTableFind(ZVNameRef name);
// Closes the engine's writing end of the entry, so that the process sees the end of its input.
void ZVProcessTableCloseOutput(uint16_t index);

// The argument vector of a process name (the program, then its arguments: blanks separate,
// double quotes group) with the document, when there is one, as one more argument. The
// vector and its texts are one malloc block, freed with free().
bool ZVProcessSplitCommandLine(const char *command, const char *document, char **&r_arguments);
// Texts as one malloc block, freed with free(): their pointers, a null one, then the texts.
bool ZVProcessMakeTextBlock(const std::vector<std::string> &texts, char **&r_block);
