// Code modules over dlopen and dlsym. Symbols are bound at load time, so a module that cannot
// be used fails to load rather than failing later at a call.
#include "platform/module.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

bool ZVPlatformModuleLoad(const char *path, ZVPlatformModule *&r_module)
{
    if (path == nullptr || *path == '\0')
    {
        errno = ENOENT;
        return false;
    }
    void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        // dlerror gives text only; the cause is told apart by whether the file is there.
        const char *message = dlerror();
        bool missing = strchr(path, '/') != nullptr
                           ? access(path, F_OK) != 0
                           : message != nullptr && strstr(message, "No such file") != nullptr;
        errno = missing ? ENOENT : ENOEXEC;
        return false;
    }
    r_module = static_cast<ZVPlatformModule *>(module);
    return true;
}

bool ZVPlatformModuleFindSymbol(ZVPlatformModule *module, const char *name, void *&r_address)
{
    if (module == nullptr || name == nullptr)
    {
        errno = EINVAL;
        return false;
    }
    dlerror();
    void *address = dlsym(module, name);
    if (address == nullptr && dlerror() != nullptr)
    {
        errno = ENOENT;
        return false;
    }
    r_address = address;
    return true;
}

void ZVPlatformModuleUnload(ZVPlatformModule *module)
{
    if (module != nullptr)
        dlclose(module);
}
