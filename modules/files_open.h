// The Files module's open files and drivers: the open-files table of {name, mode, encoding, read
// stream, write stream} that open and close maintain and the read, write and seek commands look
// names up in. An entry's name is compared exactly, letter case included, last entry first.
#pragma once

#include "foundation/types.h"
#include "host/stream.h"
#include "script/exec_context.h"

struct ZVOpenFileEntry
{
    ZVStringRef name;          // owned
    uint32_t mode;             // 0 append, 3 read, 4 write, 5 update
    uint32_t encoding;         // 1 native, 2 UTF-8, 3-8 the UTF-16 and UTF-32 forms, 9 binary
    ZVStreamHandle *read_stream;  // owned; the same stream as write_stream for update
    ZVStreamHandle *write_stream; // owned
};

uint32_t ZVOpenFilesCount();
ZVOpenFileEntry *ZVOpenFilesEntry(uint32_t index);
// The index of the newest entry of the name, or false.
bool ZVOpenFilesFind(ZVStringRef name, uint32_t &r_index);
// Closes the entry's streams, releases its name and removes it.
void ZVCloseOpenFile(uint32_t index);
// Closes every entry (at shut-down and between tests).
void ZVOpenFilesCloseAll();

// Open: "can't open that file" in the result when the file cannot be opened in the mode; an
// entry already open under the name is closed first. An encoding of 0 detects the file's
// byte-order mark (native without one); a driver gets native.
void ZVFilesExecOpenFile(ZVExecContext &ctxt, ZVNameRef name, uint32_t mode, uint32_t encoding);
void ZVFilesExecOpenDriver(ZVExecContext &ctxt, ZVNameRef name, uint32_t mode, uint32_t encoding);
// Close: clears the result, or "file is not open".
void ZVFilesExecCloseFile(ZVExecContext &ctxt, ZVNameRef name);
void ZVFilesExecCloseDriver(ZVExecContext &ctxt, ZVNameRef name);
// The names of the open files and drivers in table order, one per line.
void ZVFilesEvalOpenFiles(ZVExecContext &ctxt, ZVStringRef &r_names);
