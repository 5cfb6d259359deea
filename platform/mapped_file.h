// Read-only views of files (whole, or a range of one) that are safe against truncation: when another process cuts
// the file while it is mapped, the pages past the new end read as zeros instead of raising
// SIGBUS, and the view remembers that it happened, so the reader can report the file as
// damaged. The guard is a SIGBUS handler installed with the first view; faults outside every
// view go on to the handler that was there before.
#pragma once

#include <cstdint>

#include "platform/file.h"

struct ZVPlatformMappedFile;

// Maps the whole file behind an open handle (which the caller may close afterwards). An empty
// file cannot be mapped (EINVAL), nor can anything but a regular file (ENODEV).
bool ZVPlatformMappedFileCreate(ZVPlatformHandle handle, ZVPlatformMappedFile *&r_file);
bool ZVPlatformMappedFileOpen(const char *path, ZVPlatformMappedFile *&r_file);
// Maps length bytes from offset (no further than the file's end), so that only those pages of a
// large file are mapped; an offset at or past the end cannot be mapped (EINVAL).
bool ZVPlatformMappedFileCreateRange(ZVPlatformHandle handle, uint64_t offset, uint64_t length,
                                     ZVPlatformMappedFile *&r_file);
// Unmaps the view and frees the record; null is ignored.
void ZVPlatformMappedFileClose(ZVPlatformMappedFile *file);

const uint8_t *ZVPlatformMappedFileGetBytes(const ZVPlatformMappedFile *file);
// The length when the view was made.
uint64_t ZVPlatformMappedFileGetLength(const ZVPlatformMappedFile *file);
// True once a read fell past the end of a file that has been truncated since the view was
// made (those bytes read as zeros).
bool ZVPlatformMappedFileWasTruncated(const ZVPlatformMappedFile *file);
// Lets the system drop the pages that lie wholly within a range of a view; they are read from
// the file again when touched. A reader that goes through a large view once keeps little of it
// resident so. Only for bytes of a view: other memory would lose its contents.
void ZVPlatformMappedFileForget(const uint8_t *bytes, uint64_t count);
