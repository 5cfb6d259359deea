// Single-instance relaunch. When the project's main stack handles "relaunch", a new start of
// the same executable for the same application first offers its command line to a copy that is
// already running; when that copy takes it, the new process ends with exit code 0.
//
// Running copies make themselves known by pid files in a private per-user marker folder: each
// copy keeps its file open, holding a shared lock on it, until it ends, so a file whose lock can
// be taken exclusively belongs to a copy that has gone and is deleted. Each copy listens on a
// Unix-domain socket in the same folder; the command line travels over it, and either side
// talks only to a peer of the same user. The sender waits a few seconds at most.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "platform/file.h"

// The record of a pid file: 48 bytes of 32-bit words in the machine's order.
struct ZVRelaunchPidRecord
{
    uint32_t identity[8]; // executable (device, inode high, inode low, 0), then MD5 of the name
    uint32_t start_time;  // milliseconds of the process clock when the record was made
    uint32_t process_id;
    uint32_t window;      // 1 while the copy takes requests on its socket, else 0
    uint32_t handle;      // 0 on disk; in memory, unused here
};
static_assert(sizeof(ZVRelaunchPidRecord) == 48, "the pid file record is 48 bytes");

// The kind of request a copy accepts, and the most command text it reads.
constexpr uint32_t kZVRelaunchRequestKind = 1027;
constexpr uint32_t kZVRelaunchMaximumRequest = 1u << 20;
// How long a sender waits for a running copy's answer, and a copy for a request's bytes.
constexpr int64_t kZVRelaunchAnswerTimeout = 5000;
constexpr int64_t kZVRelaunchRequestTimeout = 2000;

// Offers this process's command tail (ZVEngineCommandTail) to a running copy of the same
// executable for the same application (the default stack's name). True when a copy took it
// over: the caller then ends with exit code 0. Otherwise this process registers itself.
bool ZVRelaunchForward(ZVStringRef application_name);

bool ZVRelaunchMakeRecord(ZVRelaunchPidRecord &r_record, ZVStringRef application_name);
// The records of the running copies of the record's identity (stale files are deleted).
// r_records is freed by the caller with ZVMemoryDeallocate.
bool ZVRelaunchFindRecords(const char *folder, const ZVRelaunchPidRecord &record, ZVRelaunchPidRecord *&r_records,
                           uint32_t &r_count);
// Writes and keeps open this process's pid file, starts taking requests, and registers the
// removal at exit.
bool ZVRelaunchWritePidFile(const char *folder, const ZVRelaunchPidRecord &record);
void ZVRelaunchRemovePidFile();

// The marker folder "._Varnel_." below the user's local (else roaming) application data
// folder, made when missing; refused unless it is a folder of this user that no one else may
// enter. Freed by the caller with free().
bool ZVRelaunchGetFolder(char *&r_folder);
// Sends the command text to the copy of the record; true when it answered other than 0.
bool ZVRelaunchSend(const char *folder, const ZVRelaunchPidRecord &record, ZVStringRef command_tail);

// The receiving side. A listener thread accepts requests and hands each to the engine thread
// through the main-thread notification queue, where the receiver runs; its answer goes back to
// the sender: 0 when "relaunch" was not handled, 1 when the handler returned "background" or the
// default stack has no window, else the default stack's window.
class ZVRelaunchReceiver
{
public:
    virtual uint32_t Receive(ZVStringRef command_tail) = 0;

protected:
    ~ZVRelaunchReceiver() = default;
};
extern ZVWired<ZVRelaunchReceiver> ZVTheRelaunchReceiver;
// The engine's receiver: sends "relaunch" with the words of the text to the default stack.
class ZVRelaunchStackReceiver final : public ZVRelaunchReceiver
{
public:
    uint32_t Receive(ZVStringRef command_tail) override;
};
// The words of a command text: split at blanks, double-quoted words keep their blanks without
// the quotes. A backslash is a character of a file name here and stays as it is. The words are
// owned by the caller.
bool ZVRelaunchSplitWords(ZVStringRef text, ZVStringRef *&r_words, uint32_t &r_count);
// The command tail handed over: the arguments after the program's name joined by blanks, each one
// that is empty or holds a blank in double quotes, so that the split above gives them back.
bool ZVRelaunchMakeCommandTail(int argc, const char *const *argv, ZVStringRef &r_tail);

// The hand-over as start-up tries it once the project is loaded: when the default stack's
// script handles "relaunch", offers this start to a running copy. True when a copy took it: the
// caller then ends the process with exit code 0.
bool ZVRelaunchTryHandOver();
