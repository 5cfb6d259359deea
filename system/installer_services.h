// The platform services the installer's commands need beyond the system interface: the running
// processes with their loaded modules and file descriptions (to warn about programs holding
// files of an installation), whether a registry key or a file could be deleted now, and a
// balloon on the engine's notification-area icon. Processes and modules come from /proc; a
// file's description comes from its version information, which ELF files do not carry, so it
// is empty for them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/types.h"

// Passes an engine string to calls that take UTF-16 text: a UTF-16 string is retained and read
// in place, a native one is converted into a copy the holder owns.
struct ZVWideCStringHolder
{
    ZVStringRef string = nullptr;
    unichar_t *chars = nullptr;
    bool owned = false;
};
bool ZVWideCStringHolderSet(ZVWideCStringHolder &holder, ZVStringRef string);
void ZVCStringHolderClear(ZVWideCStringHolder &holder);

// The native (UTF-8) form of a path or key from a script, freed with ZVMemoryDeallocate. A
// text with a NUL in it is refused: the system would read it only up to the NUL, which names
// another file.
bool ZVInstallerNativePath(ZVStringRef path, char *&r_native);

// A zero-filled array of count UTF-16 units (at least one), freed with ZVMemoryDeallocate.
bool ZVMemoryNewCharArray(uint32_t count, unichar_t *&r_chars);
// A new block holding a copy of the bytes, freed with ZVMemoryDeallocate.
bool ZVMemoryDuplicateBytes(const void *bytes, size_t count, void *&r_copy);

typedef bool (*ZVProcessEnumerationCallback)(void *context, uint32_t process_id, ZVStringRef path,
                                             ZVStringRef description);
typedef bool (*ZVModuleEnumerationCallback)(void *context, ZVStringRef module_path);

// The path of a module of a process: module 0 is its executable, the others the files mapped
// into it in address order, each once. False when the process or the module cannot be read.
bool ZVProcessGetModulePath(uint32_t process_id, uint32_t module, ZVStringRef &r_path);
// Each module of the process in order until the callback answers false. False when the
// process cannot be read; otherwise the last callback's answer.
bool ZVProcessEnumerateModules(uint32_t process_id, ZVModuleEnumerationCallback callback, void *context);
// The FileDescription of the file's US English version information; the empty string and
// false when there is none.
bool ZVFileGetDescription(ZVStringRef path, ZVStringRef &r_description);
// Each process whose executable can be read, with its path and description, until the
// callback answers false; processes that cannot be read are skipped.
bool ZVEnumerateProcesses(ZVProcessEnumerationCallback callback, void *context);

// "HKCU\", "HKCR\" or "HKLM\" (any case) and a key: true when the key could be deleted now or
// does not exist, false for any other path or when the store cannot be changed.
bool ZVRegistryCanDeleteKey(ZVStringRef key_path);
// True when the existing file could be deleted now: this user may remove it from its folder
// and no process holds it open.
bool ZVFileCanDelete(ZVStringRef path);

// The balloon of the engine's notification-area icon. This platform gives the engine no such
// icon, so the request has no visible effect. Title and message may be none.
void ZVShowTrayBalloon(ZVStringRef title, ZVStringRef message);
