// Files as the engine opens them: Windows-like access, creation and sharing modes over POSIX
// descriptors, with 64-bit sizes and positions everywhere. A handle is a plain descriptor, so
// the stream layer, poll() and the child-process set-up can use it directly. Every descriptor
// this layer makes is close-on-exec: a child gets only the handles it is handed.
//
// Paths are UTF-8 and POSIX. Success is a bool; a failure leaves errno set.
#pragma once

#include <cstdint>

// An open file, pipe, standard handle or serial port; kZVPlatformNoHandle is none.
// The standard handles are 0 (input), 1 (output) and 2 (error).
typedef int ZVPlatformHandle;
constexpr ZVPlatformHandle kZVPlatformNoHandle = -1;

// Access, sharing and append flags of ZVPlatformFileOpen.
enum : uint32_t
{
    kZVPlatformFileRead = 1u << 0,
    kZVPlatformFileWrite = 1u << 1,
    // Every write goes to the end of the file, wherever the position is.
    kZVPlatformFileAppend = 1u << 2,
    // Sharing: what other opens of the same file may do while this handle is open. POSIX has
    // no mandatory sharing, so it is kept through advisory whole-file locks between the opens
    // this layer makes (in this process or another): an open that shares nothing holds an
    // exclusive lock and every other open a shared one, so an open that shares nothing fails
    // while the file is open elsewhere, and every open fails while such an open holds it
    // (EBUSY). Sharing only reading counts as sharing both. Programs that take no locks are not
    // held back.
    kZVPlatformFileShareRead = 1u << 3,
    kZVPlatformFileShareWrite = 1u << 4,
    kZVPlatformFileShareAll = kZVPlatformFileShareRead | kZVPlatformFileShareWrite,
};

enum class ZVPlatformFileCreation : uint8_t
{
    kOpenExisting,      // fails with ENOENT when missing
    kOpenAlways,        // opens, or creates when missing
    kCreateNew,         // creates; fails with EEXIST when it exists
    kCreateAlways,      // creates, or empties when it exists
    kTruncateExisting,  // empties; fails with ENOENT when missing
};

enum class ZVPlatformSeekOrigin : uint8_t
{
    kStart,
    kCurrent,
    kEnd,
};

// Opens a file (never a folder: EISDIR). New files get the permissions 0666 less the creation
// mask. Without kZVPlatformFileRead or kZVPlatformFileWrite the handle can only be asked for
// its length and position.
bool ZVPlatformFileOpen(const char *path, uint32_t flags, ZVPlatformFileCreation creation,
                        ZVPlatformHandle &r_handle);
// Closes any handle of this layer (file, pipe, serial port); false only for a bad handle.
bool ZVPlatformFileClose(ZVPlatformHandle handle);

// One read of at most count bytes; fewer arrive from pipes and terminals and at the end of a
// file, and 0 means the end. Blocks on pipes until something arrives or the writer is gone.
bool ZVPlatformFileRead(ZVPlatformHandle handle, void *buffer, uint64_t count, uint64_t &r_read);
// Writes all count bytes (retrying short writes); on failure r_written tells how many went.
// A pipe whose reader is gone fails with EPIPE rather than ending the process: SIGPIPE is
// ignored from the first write on (children start with it at its default).
bool ZVPlatformFileWrite(ZVPlatformHandle handle, const void *buffer, uint64_t count,
                         uint64_t &r_written);

// Moves the position; a target before the start fails with EINVAL, one past the end is
// allowed (a write there leaves a hole).
bool ZVPlatformFileSeek(ZVPlatformHandle handle, int64_t offset, ZVPlatformSeekOrigin origin,
                        uint64_t &r_position);
bool ZVPlatformFileTell(ZVPlatformHandle handle, uint64_t &r_position);
bool ZVPlatformFileGetLength(ZVPlatformHandle handle, uint64_t &r_length);
// Sets the length; growing leaves a hole that reads as zeros and takes no disk space.
bool ZVPlatformFileSetLength(ZVPlatformHandle handle, uint64_t length);
// Ends the file at the current position.
bool ZVPlatformFileTruncate(ZVPlatformHandle handle);
// Waits until the data written so far is on the device (a terminal: until it has been sent).
// Pipes keep nothing back, so flushing one succeeds at once.
bool ZVPlatformFileFlush(ZVPlatformHandle handle);

bool ZVPlatformHandleIsTerminal(ZVPlatformHandle handle);

// The file-creation mask of the process; returns the old one.
uint32_t ZVPlatformFileSetCreationMask(uint32_t mask);
