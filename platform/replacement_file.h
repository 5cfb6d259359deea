// Replacing a file without losing it and without being led elsewhere: the new file is made
// unnamed in the target's folder, written through its handle, synced, given its permissions on
// the handle, and only then linked under a fresh name and renamed over the target in one step.
// A run that is interrupted leaves nothing behind; where the file system cannot make unnamed
// files, the new file has a name of the form ".zvnew<process id>.<six characters>", and the
// next replacement in that folder removes such files of processes that no longer run.
//
// The folder is reached without following a symbolic link in any folder of a relative path
// (so nothing below the current folder can lead out of it); the folders of an absolute path
// are taken as they are. A symbolic link at the target's own name is replaced, never followed.
#pragma once

#include <cstdint>

#include "platform/file.h"

struct ZVPlatformReplacement;

// Opens the target's folder and makes the new file in it, readable and writable by its owner
// only. A path that names no file (empty, ending in "/", "." or "..") fails with EINVAL, a
// symbolic link among the folders of a relative path with ENOTDIR or ELOOP.
bool ZVPlatformReplacementCreate(const char *path, ZVPlatformReplacement *&r_replacement);
// The same, and for a relative path every folder of it that is not there is made (mode 0777
// less the creation mask), so that a file can go to a folder the current folder does not have
// yet: a ".." among them fails with EINVAL, a symbolic link or a file in a folder's place as
// above. The folders made are removed again, innermost first, when the replacement is
// discarded or its commit fails; once its file is in place they stay.
bool ZVPlatformReplacementCreateMakingFolders(const char *path, ZVPlatformReplacement *&r_replacement);
// The new file's handle, open for writing; it stays the replacement's.
ZVPlatformHandle ZVPlatformReplacementGetHandle(const ZVPlatformReplacement *replacement);
// Writes all count bytes at the end of what this function wrote before. Each stretch of a few
// MB is handed to the disk as soon as it is written, without waiting, so that the sync at
// commit finds most of the file on disk already, written while the caller made the rest.
bool ZVPlatformReplacementWrite(ZVPlatformReplacement *replacement, const void *bytes, uint64_t count);
// Syncs the new file, gives it the permissions (the read, write and execute bits only, less
// the creation mask) and puts it in place of the target, then syncs the folder. The
// replacement is freed in every case; on failure the target is as it was and the new file is
// gone.
bool ZVPlatformReplacementCommit(ZVPlatformReplacement *replacement, uint32_t permissions);
// The same, but the folder's sync, the last step, is left to a thread of its own, so that a
// caller that puts many files in place in turn makes the next one while the disk records the
// name of the last: the file's bytes are on disk when this returns, its name once
// ZVPlatformReplacementWaitForFolders has returned.
bool ZVPlatformReplacementCommitSyncingFolderLater(ZVPlatformReplacement *replacement, uint32_t permissions);
// Waits until every folder sync left to the thread is done; false when one of them failed
// since the last wait.
bool ZVPlatformReplacementWaitForFolders();
// Drops the new file and frees the replacement; the target stays as it was.
void ZVPlatformReplacementDiscard(ZVPlatformReplacement *replacement);

// Makes new files under a name from the start, as on a file system without unnamed files.
// For tests of that path.
void ZVPlatformReplacementUseNamedFiles(bool named);
