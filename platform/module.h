// Code modules: shared objects loaded at run time, and the addresses of their symbols.
#pragma once

struct ZVPlatformModule;

// Loads a shared object by path, or by name through the system's library search. Failure
// sets errno (ENOENT when the file is missing, ENOEXEC when it is no loadable module).
bool ZVPlatformModuleLoad(const char *path, ZVPlatformModule *&r_module);
// False with ENOENT when the module exports no symbol of that name.
bool ZVPlatformModuleFindSymbol(ZVPlatformModule *module, const char *name, void *&r_address);
// Null is ignored.
void ZVPlatformModuleUnload(ZVPlatformModule *module);
