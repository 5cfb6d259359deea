// The Files module's routines that change the file system on a script's behalf: rename, delete
// a file or folder, create a folder and create an alias. Each checks that disk access is allowed
// (error 679 otherwise) and reports a failure of the system as a text in the result.
#pragma once

#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/syntax_services.h"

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
// "Network.DeleteUrl" is the Files module's for local files: a file URL deletes the file, a
// "resfile:" URL answers "can't delete that file", any other URL goes to the URL's own deleting.
extern const ZVExecMethodInfo kZVNetworkDeleteUrlMethod; // "Network.DeleteUrl"
void ZVNetworkExecDeleteUrl(ZVExecContext &ctxt, ZVStringRef url);

// ---- paths ----

// "Files.SpecialFolderPath": the folder of a special-folder name or number ("resources" asks the
// application mode); empty with the result "folder not found" when there is none.
void ZVFilesEvalSpecialFolderPath(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef &r_path);
// "Files.LongFilePath" and "Files.ShortFilePath": the system's forms of the path; empty with the
// result "can't get" when the path cannot be had.
void ZVFilesEvalLongFilePath(ZVExecContext &ctxt, ZVStringRef path, ZVStringRef &r_path);
void ZVFilesEvalShortFilePath(ZVExecContext &ctxt, ZVStringRef path, ZVStringRef &r_path);
// "Files.AliasReference": the target of an alias (a symbolic link), empty when it is none.
void ZVFilesEvalAliasReference(ZVExecContext &ctxt, ZVStringRef alias, ZVStringRef &r_path);

// ---- the Files module's system queries ----

// "Files.Directories" and "Files.Files": the folders or files of the current folder, one a line
// (679 when disk access is denied; empty when the listing fails).
void ZVFilesEvalDirectories(ZVExecContext &ctxt, ZVStringRef &r_list);
void ZVFilesEvalFiles(ZVExecContext &ctxt, ZVStringRef &r_list);
// "Files.DiskSpace": bytes free on the file system of the current folder.
void ZVFilesEvalDiskSpace(ZVExecContext &ctxt, double &r_bytes);
// "Files.Drives" and "Files.DriverNames": the system's lists (679 when disk access is denied).
void ZVFilesEvalDrives(ZVExecContext &ctxt, ZVStringRef &r_list);
void ZVFilesEvalDriverNames(ZVExecContext &ctxt, ZVStringRef &r_list);
// "Files.TempName": a new temporary file name in engine form.
void ZVFilesEvalTempName(ZVExecContext &ctxt, ZVStringRef &r_path);
// "Files.OpenProcesses" and "Files.OpenProcessesIds": the process table's names or ids (0 for
// one that has ended), one a line, after ended entries are removed.
void ZVFilesEvalOpenProcesses(ZVExecContext &ctxt, ZVStringRef &r_list);
void ZVFilesEvalOpenProcessesIds(ZVExecContext &ctxt, ZVStringRef &r_list);
// "Files.UMask": the file-creation mask the system keeps.
void ZVFilesGetUMask(ZVExecContext &ctxt, uint32_t &r_mask);
void ZVFilesSetUMask(ZVExecContext &ctxt, uint32_t mask);

// ---- the registry ----

// "Files.ListRegistry": the names of the keys below the key, one a line. "Files.DeleteRegistry":
// deletes the key; true when it went. A failure of the registry ("bad key", "no key", "could
// not delete key") is the result with an empty or false value; success clears the result.
// Error 682 when secure mode denies reading (list) or writing (delete) the registry.
void ZVFilesEvalListRegistry(ZVExecContext &ctxt, ZVStringRef key, ZVStringRef &r_list);
void ZVFilesEvalDeleteRegistry(ZVExecContext &ctxt, ZVStringRef key, bool &r_deleted);
