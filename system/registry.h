// The registry: a store of our own in place of the Windows registry. Per-user keys
// (HKEY_CURRENT_USER, and HKEY_CLASSES_ROOT as its Software\Classes) live in a file under the
// user's configuration folder; machine keys (HKEY_LOCAL_MACHINE and the other roots) in a
// machine-wide file, written only where this user may write it. Values are typed as the
// Windows ones (strings as UTF-16LE with a terminating NUL); every change rewrites the file
// through a temporary file and a rename, under a lock, so a crash never leaves half a store.
//
// ZOVALIN_REGISTRY names a folder that holds both files ("user.registry", "machine.registry")
// in place of the usual places, so tests use a folder of their own. A user with neither a home
// nor a configuration folder (a service started with no environment) keeps its keys in a folder
// of its own in the temporary folder, "zovalin-" and its user id.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

// The type number of a type name ("binary", "dword", ...): 1 (string) for a name not in the
// table or none.
uint32_t ZVRegistryTypeFromName(ZVStringRef name);
// The first name with that number, or "" for a number not in the table.
const char *ZVRegistryTypeName(uint32_t type);

// The folder of the machine's or this user's hive. False when the user's own folder in the
// temporary folder is not a real folder that this user owns and only it may enter, as when
// another user made it first (errno EACCES); with make, a missing one is made.
bool ZVRegistryGetHiveFolder(bool machine, bool make, std::string &r_folder);
