// The installer's platform services over /proc and the registry store. See installer_services.h.
#include "system/installer_services.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/foundation.h"
#include "system/registry.h"
#include "system/system_interface.h"

bool ZVWideCStringHolderSet(ZVWideCStringHolder &holder, ZVStringRef string)
{
    ZVCStringHolderClear(holder);
    if (string == nullptr)
        return false;
    unichar_t *chars;
    if (!ZVStringConvertToWString(string, chars))
        return false;
    holder.chars = chars;
    holder.owned = true;
    return true;
}

void ZVCStringHolderClear(ZVWideCStringHolder &holder)
{
    if (holder.owned)
        ZVMemoryDeallocate(holder.chars);
    ZVValueRelease(holder.string);
    holder = ZVWideCStringHolder();
}

bool ZVInstallerNativePath(ZVStringRef path, char *&r_native)
{
    uint32_t length = ZVStringGetLength(path);
    for (uint32_t index = 0; index < length; index++)
        if (ZVStringGetCharAtIndex(path, index) == 0)
            return false;
    return ZVStringConvertToUTF8String(path, r_native);
}

bool ZVMemoryNewCharArray(uint32_t count, unichar_t *&r_chars)
{
    void *block;
    size_t bytes = (count == 0 ? 1 : size_t(count)) * sizeof(unichar_t);
    if (!ZVMemoryAllocate(bytes, block))
        return false;
    memset(block, 0, bytes);
    r_chars = static_cast<unichar_t *>(block);
    return true;
}

bool ZVMemoryDuplicateBytes(const void *bytes, size_t count, void *&r_copy)
{
    return ZVMemoryAllocateCopy(bytes, count, r_copy);
}

namespace
{

bool StringFromUTF8(const std::string &text, ZVStringRef &r_string)
{
    return ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()), uint32_t(text.size()),
                                   kZVStringEncodingUTF8, false, r_string);
}

bool UTF8FromString(ZVStringRef string, std::string &r_text)
{
    char *bytes;
    if (string == nullptr || !ZVInstallerNativePath(string, bytes))
        return false;
    r_text = bytes;
    ZVMemoryDeallocate(bytes);
    return true;
}

bool ReadLink(const std::string &path, std::string &r_target)
{
    std::vector<char> buffer(256);
    for (;;)
    {
        ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length <= 0)
            return false;
        if (size_t(length) < buffer.size())
        {
            r_target.assign(buffer.data(), size_t(length));
            return true;
        }
        // The answer filled the buffer, so it may have been cut: ask again with more room.
        buffer.resize(buffer.size() + 256);
    }
}

// The executable first, then every file mapped into the process, each once, in address order.
bool ProcessModules(uint32_t process_id, std::vector<std::string> &r_modules)
{
    std::string base = "/proc/" + std::to_string(process_id);
    std::string executable;
    if (!ReadLink(base + "/exe", executable))
        return false;
    r_modules.clear();
    r_modules.push_back(executable);
    FILE *maps = fopen((base + "/maps").c_str(), "r");
    if (maps == nullptr)
        return false;
    char *line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, maps) > 0)
    {
        // address perms offset device inode path
        const char *path = strchr(line, '/');
        if (path == nullptr)
            continue;
        std::string module(path);
        while (!module.empty() && module.back() == '\n')
            module.pop_back();
        bool seen = false;
        for (const std::string &known : r_modules)
            seen = seen || known == module;
        if (!seen)
            r_modules.push_back(module);
    }
    free(line);
    fclose(maps);
    return true;
}

} // namespace

bool ZVProcessGetModulePath(uint32_t process_id, uint32_t module, ZVStringRef &r_path)
{
    std::vector<std::string> modules;
    if (!ProcessModules(process_id, modules) || module >= modules.size() || modules[module].empty())
        return false;
    return StringFromUTF8(modules[module], r_path);
}

bool ZVProcessEnumerateModules(uint32_t process_id, ZVModuleEnumerationCallback callback, void *context)
{
    std::vector<std::string> modules;
    if (!ProcessModules(process_id, modules))
        return false;
    bool answer = true;
    for (const std::string &module : modules)
    {
        ZVStringRef path;
        if (!StringFromUTF8(module, path))
            return false;
        answer = callback(context, path);
        ZVValueRelease(path);
        if (!answer)
            break;
    }
    return answer;
}

bool ZVFileGetDescription(ZVStringRef path, ZVStringRef &r_description)
{
    // Version information is a resource of Windows executables; ELF files carry none.
    r_description = ZVValueRetain(ZVEmptyString);
    return false;
}

bool ZVEnumerateProcesses(ZVProcessEnumerationCallback callback, void *context)
{
    DIR *folder = opendir("/proc");
    if (folder == nullptr)
        return false;
    std::vector<uint32_t> ids;
    while (dirent *entry = readdir(folder))
    {
        char *end;
        unsigned long id = strtoul(entry->d_name, &end, 10);
        if (*entry->d_name != '\0' && *end == '\0' && id <= UINT32_MAX)
            ids.push_back(uint32_t(id));
    }
    closedir(folder);
    for (uint32_t id : ids)
    {
        ZVStringRef path;
        if (!ZVProcessGetModulePath(id, 0, path))
            continue;
        ZVStringRef description;
        ZVFileGetDescription(path, description);
        bool go_on = callback(context, id, path, description);
        ZVValueRelease(description);
        ZVValueRelease(path);
        if (!go_on)
            break;
    }
    return true;
}

namespace
{

// Whether this user may change the file, or make it when it does not exist yet.
bool CanChange(const std::string &file)
{
    if (access(file.c_str(), W_OK) == 0)
        return true;
    if (errno != ENOENT)
        return false;
    std::string folder = file.substr(0, file.rfind('/'));
    while (!folder.empty() && access(folder.c_str(), F_OK) != 0)
        folder = folder.substr(0, folder.rfind('/'));
    return access(folder.empty() ? "/" : folder.c_str(), W_OK | X_OK) == 0;
}

struct ShortRoot
{
    const char *prefix;
    const char *root;
    bool machine;
};
const ShortRoot kShortRoots[] = {
    {"HKCU\\", "HKEY_CURRENT_USER", false},
    {"HKCR\\", "HKEY_CLASSES_ROOT", false},
    {"HKLM\\", "HKEY_LOCAL_MACHINE", true},
};

} // namespace

bool ZVRegistryCanDeleteKey(ZVStringRef key_path)
{
    std::string text;
    if (!UTF8FromString(key_path, text) || text.size() < 5)
        return false;
    const ShortRoot *root = nullptr;
    for (const ShortRoot &candidate : kShortRoots)
        if (strncasecmp(text.c_str(), candidate.prefix, 5) == 0)
            root = &candidate;
    if (root == nullptr)
        return false;

    std::string full = std::string(root->root) + "\\" + text.substr(5);
    ZVStringRef path, error = nullptr;
    ZVListRef keys = nullptr;
    if (!StringFromUTF8(full, path))
        return false;
    bool listed = ZVWindowsSystemListRegistry(path, keys, error);
    ZVValueRelease(path);
    ZVValueRelease(keys);
    bool missing = listed && error != nullptr;
    ZVValueRelease(error);
    if (!listed)
        return false;
    // A key that does not exist needs no deleting.
    if (missing)
        return true;
    std::string folder;
    if (!ZVRegistryGetHiveFolder(root->machine, false, folder) && errno != ENOENT)
        return false;
    return CanChange(folder + (root->machine ? "/machine.registry" : "/user.registry"));
}

namespace
{

// Whether any process has the file (device and inode) open.
bool IsHeldOpen(const struct stat &file)
{
    DIR *proc = opendir("/proc");
    if (proc == nullptr)
        return false;
    bool held = false;
    while (!held)
    {
        dirent *entry = readdir(proc);
        if (entry == nullptr)
            break;
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::string fds = std::string("/proc/") + entry->d_name + "/fd";
        DIR *folder = opendir(fds.c_str());
        if (folder == nullptr)
            continue;
        while (dirent *fd = readdir(folder))
        {
            struct stat target;
            if (fd->d_name[0] == '.' || stat((fds + "/" + fd->d_name).c_str(), &target) != 0)
                continue;
            if (target.st_dev == file.st_dev && target.st_ino == file.st_ino)
            {
                held = true;
                break;
            }
        }
        closedir(folder);
    }
    closedir(proc);
    return held;
}

} // namespace

bool ZVFileCanDelete(ZVStringRef path)
{
    std::string text;
    struct stat file;
    if (!UTF8FromString(path, text) || text.empty() || stat(text.c_str(), &file) != 0 || S_ISDIR(file.st_mode))
        return false;
    size_t slash = text.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    // Deleting needs the file opened with no sharing, which fails while anyone holds it open.
    return !IsHeldOpen(file);
}

void ZVShowTrayBalloon(ZVStringRef title, ZVStringRef message)
{
    // No notification-area icon exists here to carry the balloon.
}
