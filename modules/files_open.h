// The Files module's open files and drivers: open and close keep the open-files table
// (objects/open_tables.h) that the read, write and seek commands look names up in.
#pragma once

#include "foundation/types.h"
#include "system/stream.h"
#include "objects/open_tables.h"
#include "script/exec_context.h"

// The encodings the Files routines receive: system/stream.h's text encodings 1-8, and these two.
enum : ZVFileEncoding
{
    kZVFileEncodingText = 0, // text in the default encoding
    kZVFileEncodingBinary = 9, // bytes unchanged
};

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
