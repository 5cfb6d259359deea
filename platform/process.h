// Pipes and child processes. A child is started with posix_spawn from an argument vector,
// never from a command text, so an argument with blanks or quotes reaches it as one argument.
// Its environment is an explicit block (by default the engine's own copy of the environment,
// see environment.h); its standard handles are the descriptors handed in. Waiting has a
// time-out, and a process ended is reaped once and remembers its exit code.
//
// Success is a bool; a failure leaves errno set.
#pragma once

#include <cstdint>

#include "platform/file.h"

// A pipe: bytes written to r_write are read from r_read. Both ends are close-on-exec.
bool ZVPlatformPipeCreate(ZVPlatformHandle &r_read, ZVPlatformHandle &r_write);

// How many bytes can be read from a pipe, terminal or file without blocking; never blocks.
// Once the writing side is gone and nothing is left it fails with EPIPE, so a reader can tell
// "nothing yet" (true, 0) from "nothing ever again" (false, EPIPE).
bool ZVPlatformPipePeek(ZVPlatformHandle handle, uint64_t &r_waiting);
// Waits at most timeout_ms (negative: without limit) until a read would not block, because
// bytes wait or the writer is gone. False with ETIMEDOUT when the time ran out.
bool ZVPlatformHandleWaitReadable(ZVPlatformHandle handle, int64_t timeout_ms);

struct ZVPlatformProcess;

struct ZVPlatformSpawnOptions
{
    // A path, or a name without "/" that is looked up in the PATH of the child's environment.
    const char *program;
    // The argument vector, argument 0 first, ending with null; null gives { program }.
    const char *const *arguments;
    // "NAME=value" entries ending with null; null gives the engine's environment.
    const char *const *environment;
    // The child's working folder; null keeps the current one.
    const char *folder;
    // The child's standard handles; kZVPlatformNoHandle gives it the engine's own.
    ZVPlatformHandle input;
    ZVPlatformHandle output;
    ZVPlatformHandle error;
    // Puts the child in a process group of its own, so that a kill reaches the programs it
    // started too (a shell and its command).
    bool new_process_group;
};

// Fills options with no arguments, the engine environment and inherited handles.
void ZVPlatformSpawnOptionsInit(ZVPlatformSpawnOptions &r_options, const char *program);

// Starts the program. Fails with the error of the program's start (ENOENT, EACCES, ENOEXEC),
// and then no process is left behind.
bool ZVPlatformProcessSpawn(const ZVPlatformSpawnOptions &options, ZVPlatformProcess *&r_process);
int32_t ZVPlatformProcessGetId(const ZVPlatformProcess *process);
// Waits at most timeout_ms (0: only looks, negative: without limit) for the process to end.
// False with ETIMEDOUT while it still runs. The exit code is the code the program gave, or
// 128 plus the signal number when a signal ended it; asking again after the end answers the
// same code at once.
bool ZVPlatformProcessWait(ZVPlatformProcess *process, int64_t timeout_ms, int32_t &r_exit_code);
// Sends a signal (SIGTERM, SIGKILL, ...) to the process, or to its group when it has one.
// A process that has already ended is left alone and the call succeeds.
bool ZVPlatformProcessKill(ZVPlatformProcess *process, int signal);
// The ids of this process and of the process that started it.
int32_t ZVPlatformProcessGetCurrentId();
int32_t ZVPlatformProcessGetParentId();

// Frees the record; null is ignored. A process still running keeps running, and is reaped
// without a word once it has ended.
void ZVPlatformProcessRelease(ZVPlatformProcess *process);
