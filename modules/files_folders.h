// The Files module's routines that change the file system on a script's behalf: rename, delete
// a file or folder, create a folder and create an alias. Each checks that disk access is allowed
// (error 679 otherwise) and reports a failure of the system as a text in the result.
#pragma once

#include "foundation/types.h"
#include "script/exec_context.h"

// "Files.Rename": failure "can't rename file"; success clears the result.
void ZVFilesExecRename(ZVExecContext &ctxt, ZVStringRef from, ZVStringRef to);
// "Files.DeleteFile": an existing file (its open-files entry closed first) or, when folders is
// set, an existing empty folder; anything else "can't delete that file". "delete file" passes
// folders clear, so that it never removes a folder.
void ZVFilesExecDeleteFile(ZVExecContext &ctxt, ZVStringRef path, bool folders);
// "Files.CreateFolder": failure "can't create that directory".
void ZVFilesExecCreateFolder(ZVExecContext &ctxt, ZVStringRef path);
// "Files.CreateAlias": a symbolic link at the alias path; failure "can't create that alias".
void ZVFilesExecCreateAlias(ZVExecContext &ctxt, ZVStringRef alias, ZVStringRef target);
