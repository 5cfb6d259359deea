// Files, folders and paths of this platform's system object: the conversion between engine and
// native paths, the current folder, special folders, free space, existence and attribute tests,
// permissions, opening files, serial ports, standard handles and mapped files as streams,
// temporary files, aliases (symbolic links), long and short path forms, folder enumeration and
// the executable's own path. Everything here works over platform/.
//
// Paths given to these functions are native (POSIX) paths unless stated. Native paths are the
// engine paths themselves, except that a leading drive ("C:", "C:/...") stands for the root.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "system/stream.h"
#include "system/system_interface.h"

// The serial settings that opening "COMn:" applies, in the form "baud=9600 parity=N data=8
// stop=1"; engine open sets it and the "serialcontrolstring" property changes it. Null means
// that text.
extern ZVStringRef ZVSerialControlString;
// The memory-map setting: on at start, off with "-mmap"; files are mapped only while it is on.
extern bool ZVMemoryMapFiles;

// "/./" dropped, "/../" taken back with the component before it, doubled "/" collapsed except
// at the start (network paths); a trailing "/." or "/.." stays.
bool ZVPathNormalize(ZVStringRef path, ZVStringRef &r_path);

bool ZVWindowsSystemPathToNative(ZVStringRef path, ZVStringRef &r_native);
bool ZVWindowsSystemPathFromNative(ZVStringRef native, ZVStringRef &r_path);
// An empty path gives the current folder; any other path is normalised, not made absolute.
bool ZVWindowsSystemResolveNativePath(ZVStringRef path, ZVStringRef &r_resolved);

bool ZVWindowsSystemGetCurrentFolder(ZVStringRef &r_path);
bool ZVWindowsSystemSetCurrentFolder(ZVStringRef path);
bool ZVWindowsSystemCreateFolder(ZVStringRef path);
// Only an empty folder.
bool ZVWindowsSystemDeleteFolder(ZVStringRef path);
// Never a folder.
bool ZVWindowsSystemDeleteFile(ZVStringRef path);
// Moves a file or folder, across file systems too, and waits until it is on disk. Fails when
// the target exists rather than replacing it.
bool ZVWindowsSystemRenameFile(ZVStringRef from, ZVStringRef to);
// Copies the permissions and times of one file to another.
bool ZVWindowsSystemCopyAttributes(ZVStringRef from, ZVStringRef to);

// An alias is a symbolic link; a relative target is taken from the current folder.
bool ZVWindowsSystemCreateAlias(ZVStringRef target, ZVStringRef alias);
// The target of the alias in engine form; "can't get" into the result on failure.
bool ZVWindowsSystemResolveAlias(ZVStringRef alias, ZVStringRef &r_target);

// A folder by name ("desktop", "documents", "temporary", "engine", ...) or by shell folder
// number; a name or number that stands for no folder gives the empty string and true.
bool ZVWindowsSystemGetSpecialFolder(ZVNameRef name, ZVStringRef &r_path);
// The folder of a shell folder number here, or false when the number stands for none.
bool ZVWindowsSystemGetShellFolder(int32_t number, ZVStringRef &r_path);

double ZVWindowsSystemGetFreeDiskSpace();
bool ZVWindowsSystemGetDriverNames(ZVStringRef &r_names);
bool ZVWindowsSystemGetDrives(ZVStringRef &r_drives);

bool ZVWindowsSystemFileExists(ZVStringRef path);
bool ZVWindowsSystemFolderExists(ZVStringRef path);
// True for a folder, or a file without write permission.
bool ZVWindowsSystemIsReadOnly(ZVStringRef path);
bool ZVWindowsSystemChangePermissions(ZVStringRef path, uint16_t mode);
uint16_t ZVWindowsSystemUMask(uint16_t mask);

ZVStreamHandle *ZVWindowsSystemOpenFileWithOptions(ZVStringRef path, uint32_t mode, bool map);
ZVStreamHandle *ZVWindowsSystemOpenStdFile(int32_t number, uint32_t mode);

// Creates a new empty file with a unique name in the temporary folder and gives its path in
// engine form; the name and the file are made in one step.
bool ZVWindowsSystemGetTemporaryFileName(ZVStringRef &r_path);

bool ZVWindowsSystemListFolderEntries(ZVFolderEntryCallback callback, void *context);
// Engine form, of any length.
bool ZVWindowsSystemGetExecutablePath(ZVStringRef &r_path);

// The path of an existing file or folder; the long form drops one trailing "/".
bool ZVWindowsSystemLongFilePath(ZVStringRef path, ZVStringRef &r_long);
bool ZVWindowsSystemShortFilePath(ZVStringRef path, ZVStringRef &r_short);

// ---- helpers shared with the forwarders and the process code ----

// The UTF-8 text of a native path for platform/, freed with ZVMemoryDeallocate. Fails (EINVAL)
// for a path holding a NUL, which would name another file.
bool ZVSystemPathToCString(ZVStringRef path, char *&r_cstring);
// A string of a UTF-8 text made by platform/.
bool ZVSystemStringFromCString(const char *cstring, ZVStringRef &r_string);

// Parses a serial control string ("baud=9600 parity=N data=8 stop=1") onto settings; false
// for a word it does not know or a value the port cannot take.
struct ZVPlatformSerialSettings;
bool ZVSerialControlStringApply(ZVStringRef control, ZVPlatformSerialSettings &x_settings);

// The serial device that "COMn:" names here (COM1: is /dev/ttyS0), or false when the path is
// not of that form.
bool ZVSerialPortPathToDevice(ZVStringRef path, ZVStringRef &r_device);
