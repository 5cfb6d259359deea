// Folders and the operations on files by name: create, remove and list folders, rename,
// delete, file information and permissions, symbolic links (the engine's aliases), free disk
// space, atomic temporary files, the current folder and the executable's own path.
//
// Paths are UTF-8 and POSIX. Texts this layer makes (r_path, r_target) are allocated with
// malloc and freed by the caller with free(). Success is a bool; a failure leaves errno set.
#pragma once

#include <cstdint>

#include "platform/file.h"

enum class ZVPlatformPathKind : uint8_t
{
    kFile,
    kFolder,
    kOther,  // device, pipe or socket
};

// What the engine knows of a file or folder. Links are followed: the record describes the
// target, and is_link tells that the name itself is a symbolic link (a link whose target is
// missing describes the link itself).
struct ZVPlatformPathInfo
{
    ZVPlatformPathKind kind;
    bool is_link;
    uint64_t size;
    // Seconds since 1970-01-01 UTC. Creation is the birth time where the file system keeps
    // one, else the modification time.
    int64_t creation_time;
    int64_t modification_time;
    int64_t access_time;
    uint32_t permissions;  // the mode bits 07777
    uint32_t owner;
    uint32_t group;
};

// False with ENOENT when nothing has that name.
bool ZVPlatformPathGetInfo(const char *path, ZVPlatformPathInfo &r_info);
bool ZVPlatformPathSetPermissions(const char *path, uint32_t permissions);
// Copies the permission bits and the access and modification times of one path to another.
bool ZVPlatformPathCopyAttributes(const char *from, const char *to);
// The absolute path with every link, "." and ".." resolved; the path must exist.
bool ZVPlatformPathResolve(const char *path, char *&r_resolved);

// Deletes a file or a link, never a folder (EISDIR).
bool ZVPlatformFileDelete(const char *path);
// Renames a file or folder. With replace false it fails with EEXIST when the target exists,
// atomically (no other process can slip a file in between). Across file systems a file is
// copied (contents, permissions, times), made durable, and then the source is deleted; a
// folder fails with EXDEV there. The rename is on disk when this returns.
bool ZVPlatformFileRename(const char *from, const char *to, bool replace);

// Creates one folder (0777 less the creation mask); EEXIST when the name exists.
bool ZVPlatformFolderCreate(const char *path);
// Removes an empty folder (ENOTEMPTY otherwise; ENOTDIR for a file).
bool ZVPlatformFolderRemove(const char *path);

// Called once per entry with its name (not a path) and information; answer false to stop.
typedef bool (*ZVPlatformFolderListCallback)(void *context, const char *name,
                                              const ZVPlatformPathInfo &info);
// Lists a folder's entries in the order the file system gives. "." is left out and ".." is
// reported, as the engine's listings show it. An entry that vanishes while the folder is read
// is skipped.
bool ZVPlatformFolderList(const char *path, ZVPlatformFolderListCallback callback, void *context);

bool ZVPlatformFolderGetCurrent(char *&r_path);
// Follows symbolic links as the system does, except one in a sticky folder that every user can
// write that belongs neither to this user nor to root: any user can plant a link there, so it
// could lead anywhere (EACCES).
bool ZVPlatformFolderSetCurrent(const char *path);
// Whether files may be installed into the current folder: it belongs to this user or to root,
// and neither its group nor other users can write to it, so no one else can swap what goes
// there afterwards.
bool ZVPlatformFolderCurrentIsPrivate();
// TMPDIR of the engine environment when it names a folder, else /tmp; no trailing slash.
bool ZVPlatformFolderGetTemporary(char *&r_path);

// Bytes an unprivileged user may still write on the file system holding the path.
bool ZVPlatformDiskGetFreeSpace(const char *path, uint64_t &r_bytes);

// Creates a new, empty file with a unique name in the folder (the temporary folder when
// null), starting with the prefix (may be null), readable and writable by the owner only.
// The name is made and the file created in one step, so no other process can take it.
bool ZVPlatformTemporaryFileCreate(const char *folder, const char *prefix,
                                   ZVPlatformHandle &r_handle, char *&r_path);

// Symbolic links: the link names the target as given (relative targets count from the
// link's folder).
bool ZVPlatformLinkCreate(const char *target, const char *link);
bool ZVPlatformLinkRead(const char *link, char *&r_target);

// The absolute path of the running executable, of any length: the path it was started by, with
// its links resolved, as it stood when the program started.
bool ZVPlatformExecutableGetPath(char *&r_path);
