// Files, folders and paths of this platform's system object, over platform/. Native paths are
// POSIX paths in UTF-8; the engine's own paths are the same but for a leading drive, which
// stands for the root. Special folders come from the XDG base and user folders, the home
// folder, the executable's folder and the temporary folder; aliases are symbolic links;
// "COMn:" opens the serial device /dev/ttyS(n-1).
#include "system/system_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include "foundation/foundation.h"
#include "system/system_externals.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/mapped_file.h"
#include "platform/serial.h"

// Stands in when ZVSerialControlString is null. It goes through the same parser as a script's own
// text, so it must keep to the key=value words that ZVSerialControlStringApply accepts.
static const char kDefaultSerialControl[] = "baud=9600 parity=N data=8 stop=1";

// ---- path normalisation ----

static bool UnitsMatch(const unichar_t *units, uint32_t length, uint32_t at, const char *pattern)
{
    uint32_t n = uint32_t(strlen(pattern));
    // The subtraction is unsigned, so at must not be past length. Testing what is left first also
    // keeps the loop from reading beyond the units.
    if (length - at < n)
        return false;
    for (uint32_t i = 0; i < n; i++)
        if (units[at + i] != unichar_t(pattern[i]))
            return false;
    return true;
}

// Works in place on a private copy of the units, since every cut only shortens the text. It is
// purely textual: nothing is looked up on disk, and a relative path stays relative.
bool ZVPathNormalize(ZVStringRef path, ZVStringRef &r_path)
{
    uint32_t length = ZVStringGetLength(path);
    unichar_t *units;
    // The one extra unit keeps the request above zero bytes for an empty path.
    if (!ZVMemoryAllocate(size_t(length) * sizeof(unichar_t) + sizeof(unichar_t), units))
        return false;
    ZVStringGetChars(path, 0, length, units);
    uint32_t p = 0;
    // No cut moves p forward, because joining the two sides can form a new pattern. In
    // "/a/b/../../c" the match at 4 leaves "/a/../c" with p at 2, which matches again and leaves
    // "/c".
    while (p < length)
    {
        if (UnitsMatch(units, length, p, "/../"))
        {
            if (p == 0)
            {
                // At the root there is no component to take back, so only "/.." goes and the
                // second "/" becomes the new root: "/../b" turns into "/b".
                memmove(units, units + 3, (length - 3) * sizeof(unichar_t));
                length -= 3;
                continue;
            }
            // q walks back to the start of the component before p, stopping just after the
            // previous "/" or at the start of the text.
            uint32_t q = p;
            while (q > 0 && units[q - 1] != '/')
                q--;
            if (q == 0)
            {
                // No earlier "/": everything up to and including the "/../" goes.
                memmove(units, units + p + 4, (length - p - 4) * sizeof(unichar_t));
                length -= p + 4;
                p = 0;
                continue;
            }
            // Keep the "/" before the component and drop the component with the "/../" after it:
            // taking back the first component of "/a/../b" must not leave a leading "//", which
            // would name a network path.
            q -= 1;
            // For "/a/../b", p is 2 and q is now 0: "b" moves from 6 to 1 and the length drops by
            // 5, from 7 to 2, giving "/b".
            memmove(units + q + 1, units + p + 4, (length - p - 4) * sizeof(unichar_t));
            length -= p + 3 - q;
            p = q;
            continue;
        }
        if (UnitsMatch(units, length, p, "/./"))
        {
            // Two units go, the "/" and the ".", and the second "/" moves down to p: "a/./b"
            // becomes "a/b".
            memmove(units + p, units + p + 2, (length - p - 2) * sizeof(unichar_t));
            length -= 2;
            continue;
        }
        // The test on p spares a pair of slashes at the very start, which marks a network path.
        // Further along, a run such as "a///b" shrinks by one slash each round until one is left.
        if (p > 0 && UnitsMatch(units, length, p, "//"))
        {
            memmove(units + p, units + p + 1, (length - p - 1) * sizeof(unichar_t));
            length -= 1;
            continue;
        }
        p++;
    }
    bool made = ZVStringCreateWithChars(units, length, r_path);
    ZVMemoryDeallocate(units);
    return made;
}

// ---- strings and C texts ----

bool ZVSystemPathToCString(ZVStringRef path, char *&r_cstring)
{
    // The converted text belongs to this function until it is handed out, and is freed with
    // ZVMemoryDeallocate, not with free as the texts of platform/ are.
    char *bytes;
    uint32_t count;
    if (path == nullptr || !ZVStringConvertToUTF8(path, bytes, count))
        return false;
    // A zero character inside the path would end the C text early and make the system call act on
    // a shorter, different path. With "ab", a zero and "cd", strlen gives 2 against a count of 5,
    // and the path is refused.
    if (strlen(bytes) != count)
    {
        ZVMemoryDeallocate(bytes);
        errno = EINVAL;
        return false;
    }
    // Set on success only. NativePath relies on this: its pointer stays null and nothing is freed
    // when the conversion fails.
    r_cstring = bytes;
    return true;
}

// Copies out of the C text, which stays the caller's to free. StringFromPlatformText is the
// variant that takes the text over.
bool ZVSystemStringFromCString(const char *cstring, ZVStringRef &r_string)
{
    return ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(cstring), uint32_t(strlen(cstring)),
                                   kZVStringEncodingUTF8, false, r_string);
}

// A string of a heap text of platform/, which is freed whatever happens.
static bool StringFromPlatformText(char *text, ZVStringRef &r_string)
{
    bool made = ZVSystemStringFromCString(text, r_string);
    free(text);
    return made;
}

// The C text of a path for the length of one call.
class NativePath
{
public:
    // The object has its own converted copy, so the string it came from may be released while the
    // object lives, as ReadAliasTarget does. Callers test IsValid before they use Get, which is
    // null after a failed conversion.
    explicit NativePath(ZVStringRef path) { m_ok = ZVSystemPathToCString(path, m_text); }
    ~NativePath()
    {
        if (m_ok)
            ZVMemoryDeallocate(m_text);
    }
    bool IsValid() const { return m_ok; }
    const char *Get() const { return m_text; }
    // The text itself, for trimming in place.
    char *GetMutable() { return m_text; }

private:
    char *m_text = nullptr;
    bool m_ok = false;
};

// a + "/" + b in a new malloc'd text, or null when out of memory.
static char *JoinPath(const char *a, const char *b)
{
    size_t a_length = strlen(a);
    size_t b_length = strlen(b);
    // An empty first part also gets the slash, so "" and "b" join to "/b". One that already ends
    // in a slash gets no second one: "/" and "b" also give "/b".
    bool slash = a_length == 0 || a[a_length - 1] != '/';
    // The two extra bytes are for the slash, which may go unused, and the terminator.
    char *joined = static_cast<char *>(malloc(a_length + b_length + 2));
    if (joined == nullptr)
    {
        errno = ENOMEM;
        return nullptr;
    }
    memcpy(joined, a, a_length);
    size_t at = a_length;
    if (slash)
        joined[at++] = '/';
    // The extra byte copied is the terminator of b, which ends the joined text.
    memcpy(joined + at, b, b_length + 1);
    return joined;
}

// ---- path forms ----

// A leading "X:" on its own or before "/" is a drive; its length, or 0.
static uint32_t DriveLength(ZVStringRef path)
{
    uint32_t length = ZVStringGetLength(path);
    // The length test comes first so that the characters at 0 and 1 exist before they are read.
    if (length < 2 || ZVStringGetCharAtIndex(path, 1) != ':')
        return 0;
    unichar_t letter = ZVStringGetCharAtIndex(path, 0);
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return 0;
    // "C:" and "C:/a" have a drive, but "C:a" does not and passes through as an ordinary name.
    if (length > 2 && ZVStringGetCharAtIndex(path, 2) != '/')
        return 0;
    return 2;
}

// Gives the caller a reference to release in every successful case, also when the path comes back
// unchanged. A null or empty path gives the empty string, not the root.
bool ZVWindowsSystemPathToNative(ZVStringRef path, ZVStringRef &r_native)
{
    if (path == nullptr || ZVStringIsEmpty(path))
        return ZVStringCopy(ZVEmptyString, r_native);
    uint32_t drive = DriveLength(path);
    if (drive == 0)
        return ZVStringCopy(path, r_native);
    // "C:" is the root; "C:/a" is "/a".
    if (ZVStringGetLength(path) == drive)
        return ZVStringCreateWithCString("/", r_native);
    // The largest count stands for the whole rest of the path, starting at the "/" after the
    // drive.
    return ZVStringCopySubstring(path, drive, UINT32_MAX, r_native);
}

// No drive is put back, so the two conversions are not exact opposites: "C:/a" goes to "/a", and
// "/a" comes back as "/a".
bool ZVWindowsSystemPathFromNative(ZVStringRef native, ZVStringRef &r_path)
{
    if (native == nullptr)
        return ZVStringCopy(ZVEmptyString, r_path);
    return ZVStringCopy(native, r_path);
}

// An empty path means the current folder. Any other path is only normalised and is not joined to
// the current folder, so a relative one stays relative.
bool ZVWindowsSystemResolveNativePath(ZVStringRef path, ZVStringRef &r_resolved)
{
    if (path == nullptr || ZVStringIsEmpty(path))
        return ZVWindowsSystemGetCurrentFolder(r_resolved);
    return ZVPathNormalize(path, r_resolved);
}

// ---- current folder, folders and files ----

bool ZVWindowsSystemGetCurrentFolder(ZVStringRef &r_path)
{
    // The folder comes as a heap text, which StringFromPlatformText frees whether or not the
    // string can be made.
    char *folder;
    if (!ZVPlatformFolderGetCurrent(folder))
        return false;
    return StringFromPlatformText(folder, r_path);
}

bool ZVWindowsSystemSetCurrentFolder(ZVStringRef path)
{
    NativePath native(path);
    // The validity test must come before Get. The same order holds in the other calls here that
    // take a path.
    return native.IsValid() && ZVPlatformFolderSetCurrent(native.Get());
}

bool ZVWindowsSystemCreateFolder(ZVStringRef path)
{
    NativePath native(path);
    return native.IsValid() && ZVPlatformFolderCreate(native.Get());
}

bool ZVWindowsSystemDeleteFolder(ZVStringRef path)
{
    NativePath native(path);
    return native.IsValid() && ZVPlatformFolderRemove(native.Get());
}

bool ZVWindowsSystemDeleteFile(ZVStringRef path)
{
    NativePath native(path);
    return native.IsValid() && ZVPlatformFileDelete(native.Get());
}

bool ZVWindowsSystemRenameFile(ZVStringRef from, ZVStringRef to)
{
    NativePath native_from(from);
    NativePath native_to(to);
    // Both conversions must succeed before the platform is called, so a bad target name leaves the
    // source file untouched.
    return native_from.IsValid() && native_to.IsValid() &&
           ZVPlatformFileRename(native_from.Get(), native_to.Get(), false);
}

bool ZVWindowsSystemCopyAttributes(ZVStringRef from, ZVStringRef to)
{
    NativePath native_from(from);
    NativePath native_to(to);
    return native_from.IsValid() && native_to.IsValid() &&
           ZVPlatformPathCopyAttributes(native_from.Get(), native_to.Get());
}

// ---- aliases ----

// The path made absolute against the current folder, in a new malloc'd text.
static char *AbsolutePath(const char *path)
{
    // An absolute path is still copied, so that the caller can free the result in either case.
    if (path[0] == '/')
    {
        char *copy = strdup(path);
        if (copy == nullptr)
            errno = ENOMEM;
        return copy;
    }
    char *folder;
    if (!ZVPlatformFolderGetCurrent(folder))
        return nullptr;
    char *joined = JoinPath(folder, path);
    free(folder);
    return joined;
}

bool ZVWindowsSystemCreateAlias(ZVStringRef target, ZVStringRef alias)
{
    NativePath native_target(target);
    NativePath native_alias(alias);
    // An empty target is refused here, because joining it to the current folder would otherwise
    // make a link to that folder.
    if (!native_target.IsValid() || !native_alias.IsValid() || *native_target.Get() == '\0')
        return false;
    // A link counts a relative target from its own folder; the script meant the current one.
    char *absolute = AbsolutePath(native_target.Get());
    if (absolute == nullptr)
        return false;
    bool made = ZVPlatformLinkCreate(absolute, native_alias.Get());
    // The caller may read the error number to learn why the link failed, so freeing the text must
    // not disturb it.
    int saved = errno;
    free(absolute);
    errno = saved;
    return made;
}

// Reads the link and makes its target absolute against the link's own folder.
static bool ReadAliasTarget(ZVStringRef alias, ZVStringRef &r_target)
{
    ZVStringRef resolved;
    if (!ZVWindowsSystemResolveNativePath(alias, resolved))
        return false;
    NativePath native(resolved);
    // Can go this early because the NativePath above has its own copy of the text.
    ZVValueRelease(resolved);
    if (!native.IsValid())
        return false;
    char *target;
    if (!ZVPlatformLinkRead(native.Get(), target))
        return false;
    char *absolute = target;
    // A relative target counts from the folder the link is in. A link "/a/link" that holds "../b"
    // gives "/a/../b" here, which the normalising below turns into "/b".
    if (target[0] != '/')
    {
        const char *slash = strrchr(native.Get(), '/');
        char *folder = nullptr;
        // A link name without any slash is in the current folder.
        if (slash == nullptr)
        {
            if (!ZVPlatformFolderGetCurrent(folder))
            {
                free(target);
                return false;
            }
        }
        else
        {
            // The folder is the text before the last slash. For "/link" that would be empty, so
            // one character is kept and the folder is "/".
            folder = strndup(native.Get(), slash == native.Get() ? 1 : size_t(slash - native.Get()));
        }
        // Both folder and target are freed whatever the join gives. From here on absolute is the
        // one text left to hand on, and in the other branch it is the target itself.
        absolute = folder != nullptr ? JoinPath(folder, target) : nullptr;
        free(folder);
        free(target);
        if (absolute == nullptr)
            return false;
    }
    ZVStringRef text;
    if (!StringFromPlatformText(absolute, text))
        return false;
    ZVStringRef normalised;
    bool done = ZVPathNormalize(text, normalised);
    ZVValueRelease(text);
    if (!done)
        return false;
    done = ZVWindowsSystemPathFromNative(normalised, r_target);
    ZVValueRelease(normalised);
    return done;
}

bool ZVWindowsSystemResolveAlias(ZVStringRef alias, ZVStringRef &r_target)
{
    if (ReadAliasTarget(alias, r_target))
        return true;
    // Setting the result runs code of the script host, which may change the error number, so it is
    // put back afterwards for the caller.
    int saved = errno;
    ZVSystemResultSetCString("can't get");
    errno = saved;
    return false;
}

// ---- special folders ----

namespace
{

// Says how ShellFolderPath turns a table row into a path, and so which of the row's argument and
// fallback fields are read.
enum class FolderKind : uint8_t
{
    kUser,        // an XDG user folder: argument is its key, fallback under the home folder
    kDataHome,    // XDG_DATA_HOME (~/.local/share), then the argument below it
    kConfigHome,  // XDG_CONFIG_HOME (~/.config), then the argument below it
    kHome,        // the home folder
    kFixed,       // the argument itself
};

// One row of the table below. The number is what ZVWindowsSystemGetShellFolder looks up; a
// script's name is first turned into the number of its row, so names and numbers share one route.
struct ShellFolder
{
    int32_t number;
    const char *name;  // the script's name for it, or null
    FolderKind kind;
    // What it holds depends on the kind. Null is allowed for the two base folder kinds, where it
    // means the base folder itself, but user and fixed rows need a text.
    const char *argument;
    const char *fallback;  // user folders: below the home folder when no XDG entry names it
};

// The shell folder numbers this platform has a counterpart for; the named ones are those
// scripts ask for by name.
const ShellFolder kShellFolders[] = {
    {0, "desktop", FolderKind::kUser, "DESKTOP", "Desktop"},
    {2, nullptr, FolderKind::kDataHome, "applications", nullptr},  // start menu programs
    {5, "documents", FolderKind::kUser, "DOCUMENTS", "Documents"},
    {7, nullptr, FolderKind::kConfigHome, "autostart", nullptr},    // startup items
    {11, "start", FolderKind::kDataHome, "applications", nullptr},  // the start menu
    {13, nullptr, FolderKind::kUser, "MUSIC", "Music"},
    {14, nullptr, FolderKind::kUser, "VIDEOS", "Videos"},
    {16, nullptr, FolderKind::kUser, "DESKTOP", "Desktop"},  // the desktop's folder
    {20, "fonts", FolderKind::kDataHome, "fonts", nullptr},
    {26, "support", FolderKind::kConfigHome, nullptr, nullptr},  // per-user application data
    {28, nullptr, FolderKind::kDataHome, nullptr, nullptr},      // local application data
    {36, "system", FolderKind::kFixed, "/usr", nullptr},
    {38, nullptr, FolderKind::kFixed, "/opt", nullptr},  // programs
    {39, nullptr, FolderKind::kUser, "PICTURES", "Pictures"},
    {40, "home", FolderKind::kHome, nullptr, nullptr},
};

}  // namespace

// The home folder: HOME, else the user's entry in the password file.
static char *HomeFolder()
{
    char *home;
    if (ZVPlatformEnvironmentGet("HOME", home))
    {
        // A HOME that is empty or relative is ignored, since every folder built on it must be
        // absolute.
        if (home[0] == '/')
            return home;
        free(home);
    }
    struct passwd entry;
    struct passwd *found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
    {
        errno = ENOENT;
        return nullptr;
    }
    // The entry's texts live in the local buffer, so the folder must be copied before the function
    // returns.
    return strdup(found->pw_dir);
}

// An XDG base folder: the variable when it holds an absolute path, else the default below home.
static char *BaseFolder(const char *variable, const char *fallback)
{
    char *value;
    if (ZVPlatformEnvironmentGet(variable, value))
    {
        // An empty or relative value is treated as if the variable were not set.
        if (value[0] == '/')
            return value;
        free(value);
    }
    char *home = HomeFolder();
    if (home == nullptr)
        return nullptr;
    char *joined = JoinPath(home, fallback);
    free(home);
    return joined;
}

// The user folder the XDG user-dirs file names for the key (XDG_<key>_DIR="$HOME/Desktop"),
// else the fallback below the home folder.
static char *UserFolder(const char *key, const char *fallback)
{
    char *home = HomeFolder();
    if (home == nullptr)
        return nullptr;
    // A failure here is not fatal: without a configuration folder, or without the file in it, the
    // search is skipped and the fallback is used. Only a missing home folder ends the function
    // early.
    char *config = BaseFolder("XDG_CONFIG_HOME", ".config");
    char *file_path = config != nullptr ? JoinPath(config, "user-dirs.dirs") : nullptr;
    free(config);
    char *result = nullptr;
    FILE *file = file_path != nullptr ? fopen(file_path, "re") : nullptr;
    free(file_path);
    if (file != nullptr)
    {
        char prefix[64];
        // The opening quote is part of the prefix, so what follows a match is the value itself.
        // For the key MUSIC the prefix is XDG_MUSIC_DIR=" and the value runs up to the next quote.
        snprintf(prefix, sizeof prefix, "XDG_%s_DIR=\"", key);
        size_t prefix_length = strlen(prefix);
        char line[4096];
        // The first usable line wins. A line that does not start with the prefix, comments
        // included, or that has no closing quote is passed over.
        while (result == nullptr && fgets(line, sizeof line, file) != nullptr)
        {
            char *start = line;
            while (*start == ' ' || *start == '\t')
                start += 1;
            if (strncmp(start, prefix, prefix_length) != 0)
                continue;
            char *value = start + prefix_length;
            char *end = strchr(value, '"');
            if (end == nullptr)
                continue;
            *end = '\0';
            // The character after $HOME is checked so that a longer variable name starting the
            // same way is not taken for it. For "$HOME/Music", value + 6 skips "$HOME/" and leaves
            // "Music" to be joined to the home folder. A value that is neither of this form nor
            // absolute is ignored.
            if (strncmp(value, "$HOME", 5) == 0 && (value[5] == '/' || value[5] == '\0'))
                result = value[5] == '\0' ? strdup(home) : JoinPath(home, value + 6);
            else if (value[0] == '/')
                result = strdup(value);
        }
        fclose(file);
    }
    if (result == nullptr)
        result = JoinPath(home, fallback);
    free(home);
    return result;
}

// Gives a new heap text that the caller frees, or null on failure. The path is only put together
// here; nothing checks that the folder exists.
static char *ShellFolderPath(const ShellFolder &folder)
{
    char *base;
    switch (folder.kind)
    {
    case FolderKind::kUser:
        return UserFolder(folder.argument, folder.fallback);
    case FolderKind::kHome:
        return HomeFolder();
    case FolderKind::kFixed:
        return strdup(folder.argument);
    case FolderKind::kDataHome:
        base = BaseFolder("XDG_DATA_HOME", ".local/share");
        break;
    case FolderKind::kConfigHome:
    default:
        base = BaseFolder("XDG_CONFIG_HOME", ".config");
        break;
    }
    // Covers two cases at once: null passes the failure on, and a row without an argument hands
    // the base folder itself to the caller.
    if (base == nullptr || folder.argument == nullptr)
        return base;
    char *joined = JoinPath(base, folder.argument);
    free(base);
    return joined;
}

bool ZVWindowsSystemGetShellFolder(int32_t number, ZVStringRef &r_path)
{
    for (const ShellFolder &folder : kShellFolders)
    {
        if (folder.number != number)
            continue;
        // StringFromPlatformText takes over the path and frees it, so there is nothing to clean up
        // when the string cannot be made.
        char *path = ShellFolderPath(folder);
        return path != nullptr && StringFromPlatformText(path, r_path);
    }
    return false;
}

// The path through LongFilePath, or as it is when that fails.
static bool ExpandPath(ZVStringRef path, ZVStringRef &r_path)
{
    // The function takes over the caller's reference to path: it is released when a new string
    // replaces it and passed on when it does not. The long form needs an existing path, so a
    // folder not yet created comes back unchanged.
    if (ZVWindowsSystemLongFilePath(path, r_path))
    {
        ZVValueRelease(path);
        return true;
    }
    r_path = path;
    return true;
}

// Tries "temporary" and "engine" first, then a number, then the names in the table; case does not
// matter. An unknown name or number gives the empty string and true, while a platform failure for
// the first two gives false.
bool ZVWindowsSystemGetSpecialFolder(ZVNameRef name, ZVStringRef &r_path)
{
    ZVStringRef text = ZVNameGetString(name);
    if (ZVStringIsEqualToCString(text, "temporary", kZVStringOptionCompareCaseless))
    {
        char *folder;
        ZVStringRef path;
        if (!ZVPlatformFolderGetTemporary(folder) || !StringFromPlatformText(folder, path))
            return false;
        return ExpandPath(path, r_path);
    }
    if (ZVStringIsEqualToCString(text, "engine", kZVStringOptionCompareCaseless))
    {
        char *executable;
        if (!ZVPlatformExecutableGetPath(executable))
            return false;
        char *slash = strrchr(executable, '/');
        // Cuts the file name off the path: "/opt/x/app" becomes "/opt/x". For "/app" the cut falls
        // one character later, so that "/" is left and not an empty text.
        if (slash != nullptr)
            *(slash == executable ? slash + 1 : slash) = '\0';
        return StringFromPlatformText(executable, r_path);
    }

    int32_t number = -1;
    ZVNumberRef parsed;
    // Text that reads as a number is used as a folder number, so "26" and "support" lead to the
    // same row. The names are compared only when the text is no number.
    if (ZVNumberParseString(text, parsed))
    {
        number = ZVNumberGetRoundedInteger(parsed);
        ZVValueRelease(parsed);
    }
    else
    {
        for (const ShellFolder &folder : kShellFolders)
            if (folder.name != nullptr && ZVStringIsEqualToCString(text, folder.name, kZVStringOptionCompareCaseless))
            {
                number = folder.number;
                break;
            }
    }
    ZVStringRef path;
    // The -1 from above means no name matched. Zero is a valid number, the desktop's, so the test
    // must be for less than zero.
    if (number < 0 || !ZVWindowsSystemGetShellFolder(number, path))
        return ZVStringCopy(ZVEmptyString, r_path);
    return ExpandPath(path, r_path);
}

// ---- disk space, drives, tests and permissions ----

double ZVWindowsSystemGetFreeDiskSpace()
{
    uint64_t bytes;
    // The space is that of the file system holding the current folder, so the answer can change
    // when the current folder does. A failure reads as 0.
    if (!ZVPlatformDiskGetFreeSpace(".", bytes))
        return 0.0;
    return double(bytes);
}

bool ZVWindowsSystemGetDriverNames(ZVStringRef &r_names)
{
    return ZVStringCopy(ZVEmptyString, r_names);
}

// One file system root here.
bool ZVWindowsSystemGetDrives(ZVStringRef &r_drives)
{
    return ZVStringCreateWithCString("/", r_drives);
}

// Information on the path without one trailing "/" (the root keeps its own).
static bool PathInfo(ZVStringRef path, ZVPlatformPathInfo &r_info)
{
    if (path == nullptr || ZVStringIsEmpty(path))
        return false;
    NativePath native(path);
    if (!native.IsValid())
        return false;
    char *text = native.GetMutable();
    size_t length = strlen(text);
    // The cut is made in the object's own copy, so the caller's string is unchanged. "/a/b/" is
    // looked up as "/a/b", and the length test leaves "/" alone.
    if (length > 1 && text[length - 1] == '/')
        text[length - 1] = '\0';
    return ZVPlatformPathGetInfo(native.Get(), r_info);
}

bool ZVWindowsSystemFileExists(ZVStringRef path)
{
    ZVPlatformPathInfo info;
    // Whatever exists and is no folder counts as a file, devices included, so for an existing path
    // exactly one of this test and ZVWindowsSystemFolderExists holds.
    return PathInfo(path, info) && info.kind != ZVPlatformPathKind::kFolder;
}

bool ZVWindowsSystemFolderExists(ZVStringRef path)
{
    ZVPlatformPathInfo info;
    return PathInfo(path, info) && info.kind == ZVPlatformPathKind::kFolder;
}

bool ZVWindowsSystemIsReadOnly(ZVStringRef path)
{
    ZVPlatformPathInfo info;
    if (!PathInfo(path, info))
        return false;
    // A folder always counts as read-only. A file does when no one has a write bit: 0444 masks to
    // 0, while 0644 masks to 0200 and is writable. This looks at the bits alone, not at who is
    // asking.
    return info.kind == ZVPlatformPathKind::kFolder || (info.permissions & 0222) == 0;
}

// The mode's bits become the file's permission bits, so clearing the write bits makes it
// read-only and setting one makes it writable again.
bool ZVWindowsSystemChangePermissions(ZVStringRef path, uint16_t mode)
{
    NativePath native(path);
    ZVPlatformPathInfo info;
    // The lookup serves only as a test that the path exists; info is not used afterwards.
    if (!native.IsValid() || !ZVPlatformPathGetInfo(native.Get(), info))
        return false;
    // The mask keeps the nine permission bits and the set-user, set-group and sticky bits, and
    // drops the rest of the 16-bit value.
    return ZVPlatformPathSetPermissions(native.Get(), mode & 07777);
}

uint16_t ZVWindowsSystemUMask(uint16_t mask)
{
    return uint16_t(ZVPlatformFileSetCreationMask(mask));
}

// ---- opening files ----

bool ZVSerialPortPathToDevice(ZVStringRef path, ZVStringRef &r_device)
{
    uint32_t length = ZVStringGetLength(path);
    // The shortest form is "COM1:", five characters. The final colon is required, so a file called
    // "COM1" is still opened as a file.
    if (length < 5 || !ZVStringBeginsWithCString(path, "COM", kZVStringOptionCompareCaseless) ||
        ZVStringGetCharAtIndex(path, length - 1) != ':')
        return false;
    uint32_t number = 0;
    for (uint32_t i = 3; i < length - 1; i++)
    {
        unichar_t digit = ZVStringGetCharAtIndex(path, i);
        // The limit is tested before the next digit is added, so the number never passes 1000009
        // and cannot overflow, however many digits the name has.
        if (digit < '0' || digit > '9' || number > 100000)
            return false;
        number = number * 10 + (digit - '0');
    }
    // Ports count from 1 and devices from 0, so "COM3:" is /dev/ttyS2. Without this test "COM0:"
    // would wrap below zero.
    if (number == 0)
        return false;
    return ZVStringFormat(r_device, "/dev/ttyS%u", number - 1);
}

namespace
{

// Pairs a short form with the full rate it stands for, for the baud key of the control string.
struct BaudAbbreviation
{
    uint32_t given;
    uint32_t baud;
};

// The two-digit forms of the classic rates that the control string accepts.
const BaudAbbreviation kBaudAbbreviations[] = {
    {11, 110}, {15, 150}, {30, 300}, {60, 600}, {12, 1200}, {24, 2400}, {48, 4800}, {96, 9600}, {19, 19200},
};

}  // namespace

// Reads an unsigned decimal number that makes up the whole of [start, end).
static bool ParseDecimal(const char *start, const char *end, uint32_t &r_value)
{
    // Without this test an empty value, as in "baud=", would pass as 0.
    if (start == end)
        return false;
    uint64_t value = 0;
    for (const char *at = start; at < end; at++)
    {
        if (*at < '0' || *at > '9')
            return false;
        value = value * 10 + uint64_t(*at - '0');
        // Checked after every digit, so the 64-bit value stays far from overflow and a long run of
        // digits is refused early.
        if (value > UINT32_MAX)
            return false;
    }
    r_value = uint32_t(value);
    return true;
}

// Reads words of the form key=value, separated by spaces or tabs, with keys in any case. Settings
// not named keep their values, and a repeated key takes its last value. For example "baud=96
// parity=e" sets 9600 and 'E' and leaves the data and stop bits as they were.
bool ZVSerialControlStringApply(ZVStringRef control, ZVPlatformSerialSettings &x_settings)
{
    char *text;
    if (!ZVSystemPathToCString(control, text))
        return false;
    // The changes are made to a copy that is written back only if every word is valid, so a bad
    // word late in the text cannot leave the caller's settings half changed.
    ZVPlatformSerialSettings settings = x_settings;
    bool valid = true;
    const char *at = text;
    while (valid)
    {
        while (*at == ' ' || *at == '\t')
            at += 1;
        if (*at == '\0')
            break;
        const char *word_end = at;
        while (*word_end != '\0' && *word_end != ' ' && *word_end != '\t')
            word_end += 1;
        const char *equals = static_cast<const char *>(memchr(at, '=', size_t(word_end - at)));
        // A word without "=" makes the whole text invalid, as an unknown key does further down.
        if (equals == nullptr)
        {
            valid = false;
            break;
        }
        size_t key_length = size_t(equals - at);
        const char *value = equals + 1;
        uint32_t number = 0;
        if (key_length == 4 && strncasecmp(at, "baud", 4) == 0)
        {
            valid = ParseDecimal(value, word_end, number);
            // The loop runs on after a match, which works because no full rate in the table equals
            // a short form in it. A new entry must keep to that.
            for (const BaudAbbreviation &abbreviation : kBaudAbbreviations)
                if (number == abbreviation.given)
                    number = abbreviation.baud;
            settings.baud = number;
        }
        else if (key_length == 6 && strncasecmp(at, "parity", 6) == 0)
        {
            // The length is tested first: strchr also finds the terminator, so an empty value at
            // the end of the text would otherwise match.
            valid = word_end - value == 1 && strchr("NEOMSneoms", *value) != nullptr;
            // Clearing this bit turns an ASCII lower-case letter into its capital, so settings
            // always hold one of N, E, O, M and S. For a value that failed the test the result is
            // thrown away with the copy.
            settings.parity = char(*value & ~0x20);
        }
        else if (key_length == 4 && strncasecmp(at, "data", 4) == 0)
        {
            valid = ParseDecimal(value, word_end, number) && number >= 5 && number <= 8;
            settings.data_bits = uint8_t(number);
        }
        else if (key_length == 4 && strncasecmp(at, "stop", 4) == 0)
        {
            valid = ParseDecimal(value, word_end, number) && (number == 1 || number == 2);
            settings.stop_bits = uint8_t(number);
        }
        else
        {
            valid = false;
        }
        // Moves to the separator after the word, or to the terminator, which ends the loop on the
        // next round.
        at = word_end;
    }
    ZVMemoryDeallocate(text);
    if (valid)
        x_settings = settings;
    return valid;
}

// Opens the device, then reads its present settings, applies the control text to them and writes
// them back. The order matters: settings the text does not name are kept from the port.
static ZVStreamHandle *OpenSerialPort(ZVStringRef device)
{
    NativePath native(device);
    ZVPlatformHandle handle;
    if (!native.IsValid() || !ZVPlatformSerialOpen(native.Get(), handle))
        return nullptr;
    ZVPlatformSerialSettings settings;
    ZVStringRef control = ZVSerialControlString;
    // Tells the default text made here, which must be released, from the shared
    // ZVSerialControlString, which must not.
    bool made_control = false;
    if (control == nullptr)
        made_control = ZVStringCreateWithCString(kDefaultSerialControl, control);
    bool set = control != nullptr && ZVPlatformSerialGetSettings(handle, settings);
    if (set && !ZVSerialControlStringApply(control, settings))
    {
        errno = EINVAL;
        set = false;
    }
    set = set && ZVPlatformSerialSetSettings(handle, settings);
    if (made_control)
        ZVValueRelease(control);
    if (!set)
    {
        // Closing the port and setting the result may both change the error number, so the cause
        // of the failure is kept and put back last.
        int saved = errno;
        ZVPlatformFileClose(handle);
        ZVSystemResultSetCString("SetCommState error");
        errno = saved;
        return nullptr;
    }
    // Reads return at once with what has arrived: the port is raw with no minimum count.
    return ZVSystemStreamCreate(handle, false);
}

ZVStreamHandle *ZVWindowsSystemOpenFileWithOptions(ZVStringRef path, uint32_t mode, bool map)
{
    ZVStringRef device;
    // Port names are tried first, so "COM1:" never becomes a file name. The mode and the wish for
    // mapping have no effect on a port.
    if (ZVSerialPortPathToDevice(path, device))
    {
        ZVStreamHandle *stream = OpenSerialPort(device);
        ZVValueRelease(device);
        return stream;
    }

    NativePath native(path);
    if (!native.IsValid() || *native.Get() == '\0')
        return nullptr;

    // Modes 1 and 4 use kCreateAlways, while 2 and 3 use kOpenAlways; mode 0 alone needs the file
    // to exist. Mode 3 gets no special position here, so starting at the end is left to the
    // caller.
    uint32_t flags = kZVPlatformFileShareAll;
    ZVPlatformFileCreation creation;
    switch (mode)
    {
    case 0:
        flags |= kZVPlatformFileRead;
        creation = ZVPlatformFileCreation::kOpenExisting;
        break;
    case 1:
        flags |= kZVPlatformFileWrite;
        creation = ZVPlatformFileCreation::kCreateAlways;
        break;
    case 2:
        flags |= kZVPlatformFileRead | kZVPlatformFileWrite;
        creation = ZVPlatformFileCreation::kOpenAlways;
        break;
    case 3:
        flags |= kZVPlatformFileWrite;
        creation = ZVPlatformFileCreation::kOpenAlways;
        break;
    case 4:
        flags |= kZVPlatformFileRead | kZVPlatformFileWrite;
        creation = ZVPlatformFileCreation::kCreateAlways;
        break;
    default:
        creation = ZVPlatformFileCreation::kOpenAlways;
        break;
    }
    ZVPlatformHandle handle;
    if (!ZVPlatformFileOpen(native.Get(), flags, creation, handle))
        return nullptr;
    // Only mode 0 can be mapped; for the other modes the request is silently ignored.
    if (map && mode == 0)
    {
        // An empty file or one that is no regular file cannot be mapped: it is read plainly.
        ZVStreamHandle *mapped = ZVMappedFileStreamCreate(handle);
        if (mapped != nullptr)
        {
            // A mapped stream no longer needs the descriptor, as a POSIX mapping outlives it, so
            // it is closed here. When mapping fails it stays open for the plain stream below.
            ZVPlatformFileClose(handle);
            return mapped;
        }
    }
    return ZVSystemStreamCreate(handle, false);
}

ZVStreamHandle *ZVWindowsSystemOpenStdFile(int32_t number, uint32_t mode)
{
    // The number alone chooses the stream; the mode plays no part.
    return ZVStandardStreamCreate(number);
}

// ---- temporary files, listing, the executable, long and short forms ----

bool ZVWindowsSystemGetTemporaryFileName(ZVStringRef &r_path)
{
    ZVPlatformHandle handle;
    char *created;
    if (!ZVPlatformTemporaryFileCreate(nullptr, "tmp", handle, created))
        return ZVStringCopy(ZVEmptyString, r_path);
    // The file itself is left in place, empty, so that its name stays taken until the caller opens
    // it. A failure to create one shows as the empty string with true.
    ZVPlatformFileClose(handle);

    // The folder part expanded to its long form, then the file's own name.
    char *slash = strrchr(created, '/');
    ZVStringRef whole;
    if (slash == nullptr)
    {
        if (!StringFromPlatformText(created, whole))
            return ZVStringCopy(ZVEmptyString, r_path);
        return ExpandPath(whole, r_path);
    }
    *slash = '\0';
    ZVStringRef folder;
    ZVStringRef long_folder;
    // When the only slash is the first character, the cut above has left an empty text, so the
    // root is named directly.
    bool made = ZVSystemStringFromCString(slash == created ? "/" : created, folder);
    if (made && !ZVWindowsSystemLongFilePath(folder, long_folder))
        made = false;
    ZVValueRelease(folder);
    if (!made)
    {
        free(created);
        return ZVStringCopy(ZVEmptyString, r_path);
    }
    ZVStringRef name;
    // The name still points into created, behind the cut, so the text can be freed only after
    // this.
    made = ZVSystemStringFromCString(slash + 1, name);
    free(created);
    if (made)
    {
        // A folder of one character is the root, which brings its own slash. "/" and "tmpa" give
        // "/tmpa", while "/tmp" and "tmpa" give "/tmp/tmpa".
        bool root = ZVStringGetLength(long_folder) == 1;
        made = ZVStringFormat(r_path, root ? "%@%@" : "%@/%@", long_folder, name);
        ZVValueRelease(name);
    }
    ZVValueRelease(long_folder);
    if (!made)
        return ZVStringCopy(ZVEmptyString, r_path);
    return true;
}

namespace
{

// Carries the caller's callback and context through the platform's single context pointer to
// ListOne.
struct ListContext
{
    ZVFolderEntryCallback callback;
    void *context;
};

// Seconds since 1970 as the entry's 32-bit field.
uint32_t EntryTime(int64_t seconds)
{
    // Times outside the field's range are held at its ends and do not wrap: -5 becomes 0, and
    // anything above 4294967295 becomes that value.
    if (seconds < 0)
        return 0;
    if (seconds > int64_t(UINT32_MAX))
        return UINT32_MAX;
    return uint32_t(seconds);
}

// Turns one entry of the platform's listing into the form the caller's callback takes.
bool ListOne(void *context, const char *name, const ZVPlatformPathInfo &info)
{
    ListContext &list = *static_cast<ListContext *>(context);
    ZVFolderEntry entry;
    memset(&entry, 0, sizeof entry);
    // An entry whose name cannot be converted is still reported, with an empty name. The extra
    // reference taken here balances the release after the callback.
    if (!ZVSystemStringFromCString(name, entry.name))
        entry.name = ZVValueRetain(ZVEmptyString);
    entry.size = info.size;
    entry.creation_time = EntryTime(info.creation_time);
    entry.modification_time = EntryTime(info.modification_time);
    entry.access_time = EntryTime(info.access_time);
    entry.owner = info.owner;
    entry.group = info.group;
    entry.permissions = info.permissions & 0777;
    entry.is_folder = info.kind == ZVPlatformPathKind::kFolder ? 1 : 0;
    list.callback(list.context, entry);
    // The name is released as soon as the callback returns, so a callback that wants to keep it
    // must take its own reference.
    ZVValueRelease(entry.name);
    return true;
}

}  // namespace

bool ZVWindowsSystemListFolderEntries(ZVFolderEntryCallback callback, void *context)
{
    char *folder;
    if (!ZVPlatformFolderGetCurrent(folder))
        return false;
    // This lives on the stack, so it is good only while the platform call below runs and calls
    // ListOne.
    ListContext list = {callback, context};
    bool listed = ZVPlatformFolderList(folder, ListOne, &list);
    free(folder);
    return listed;
}

bool ZVWindowsSystemGetExecutablePath(ZVStringRef &r_path)
{
    char *executable;
    ZVStringRef native;
    // The second call takes over the text from the first and frees it, so neither failure leaves
    // anything behind.
    if (!ZVPlatformExecutableGetPath(executable) || !StringFromPlatformText(executable, native))
        return false;
    bool converted = ZVWindowsSystemPathFromNative(native, r_path);
    ZVValueRelease(native);
    return converted;
}

// There are no short names here: both forms are the normalised path of something that exists.
static bool ExistingPath(ZVStringRef path, bool drop_trailing_slash, ZVStringRef &r_path)
{
    ZVStringRef resolved;
    // An empty path resolves to the current folder, so both forms of "" are the current folder's
    // path.
    if (!ZVWindowsSystemResolveNativePath(path, resolved))
        return false;
    ZVPlatformPathInfo info;
    NativePath native(resolved);
    if (!native.IsValid() || !ZVPlatformPathGetInfo(native.Get(), info))
    {
        // The error number from the lookup tells the caller why the path was refused, so it is
        // kept across the release.
        int saved = errno;
        ZVValueRelease(resolved);
        errno = saved;
        return false;
    }
    uint32_t length = ZVStringGetLength(resolved);
    // The length test lets the root keep its slash. The call uses up the reference to resolved, so
    // it is not released again.
    if (drop_trailing_slash && length > 1 && ZVStringGetCharAtIndex(resolved, length - 1) == '/')
        return ZVStringCopySubstringAndRelease(resolved, 0, length - 1, r_path);
    r_path = resolved;
    return true;
}

bool ZVWindowsSystemLongFilePath(ZVStringRef path, ZVStringRef &r_long)
{
    // The long form drops one trailing slash and the short form keeps it: for an existing folder,
    // "/a/./b/" gives "/a/b" here and "/a/b/" there.
    return ExistingPath(path, true, r_long);
}

bool ZVWindowsSystemShortFilePath(ZVStringRef path, ZVStringRef &r_short)
{
    return ExistingPath(path, false, r_short);
}
