// The tables of what scripts open by name: files and drivers, processes and sockets. The open
// commands of the Files module and the socket layer make the entries; this is their lookup and
// housekeeping. File and process names are compared exactly and the newest entry of a name
// wins; socket names ignore case (net/socket_table.h keeps the sockets). The processes table
// itself lives with the child processes (system/process.h), which add to it as they start.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/stream.h"

struct ZVOpenFileEntry
{
    ZVStringRef name;             // owned
    uint32_t mode;                // 0 append, 3 read, 4 write, 5 update
    uint32_t encoding;            // 1 native, 2 UTF-8, 3-8 the UTF-16 and UTF-32 forms, 9 binary
    ZVStreamHandle *read_stream;  // owned; the same stream as write_stream for update
    ZVStreamHandle *write_stream; // owned
};

// The last index in [0, count) whose name passes the test, searching backwards.
template <typename Entry, typename Same>
inline bool ZVIOTableFindByName(const Entry *entries, uint32_t count, Same same, uint32_t &r_index)
{
    for (uint32_t i = count; i-- > 0;)
        if (same(entries[i]))
        {
            r_index = i;
            return true;
        }
    return false;
}

// ---- Open files ---------------------------------------------------------------------------------

uint32_t ZVOpenFilesCount();
ZVOpenFileEntry *ZVOpenFilesEntry(uint32_t index);
// Takes the entry (its name and streams); false when the table is full or cannot grow.
bool ZVOpenFilesAppend(const ZVOpenFileEntry &entry);
// The index of the newest entry of the name, or false.
bool ZVOpenFilesFind(ZVStringRef name, uint32_t &r_index);
// Closes the entry's streams, releases its name and removes it.
void ZVCloseOpenFile(uint32_t index);
// The same for the newest entry of the name; false when none has it.
bool ZVCloseOpenFileNamed(ZVStringRef name);
// Closes every entry (at shut-down and between tests).
void ZVOpenFilesCloseAll();

// ---- Processes ----------------------------------------------------------------------------------

// Polls the children, then removes every entry whose process has ended and whose output, if
// any, has been read to its end (its streams are closed).
void ZVCheckProcesses();
// ZVCheckProcesses, then the newest entry of the name.
bool ZVProcessesFind(ZVNameRef name, uint32_t &r_index);
