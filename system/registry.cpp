// The registry store and the four script operations on it (query, set, delete, list).
#include "system/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/foundation.h"
#include "system/system_interface.h"
#include "platform/environment.h"
#include "platform/filesystem.h"

// ---- types ----

struct TypeName
{
    const char *name;
    uint32_t type;
};

// Several names share a number, and their order settles which one is reported back: 4 reads as
// "dword", 1 as "string" and 11 as "qword". A new alias belongs after the name that scripts are to
// see.
static const TypeName kTypeNames[] = {
    {"binary", 3}, {"dword", 4}, {"dwordlittleendian", 4}, {"dwordbigendian", 5}, {"expandsz", 2},
    {"link", 6},   {"multisz", 7}, {"none", 0},          {"resourcelist", 8},    {"string", 1},
    {"sz", 1},     {"qword", 11},  {"qwordlittleendian", 11},
};

uint32_t ZVRegistryTypeFromName(ZVStringRef name)
{
    if (name != nullptr)
        for (const TypeName &entry : kTypeNames)
            if (ZVStringIsEqualToCString(name, entry.name, kZVStringOptionCompareCaseless))
                return entry.type;
    return 1;
}

const char *ZVRegistryTypeName(uint32_t type)
{
    for (const TypeName &entry : kTypeNames)
        if (entry.type == type)
            return entry.name;
    return "";
}

// ---- the tree ----

namespace
{
// One value of a key. The name may be empty, which is what a path ending in a backslash addresses.
// bytes is the raw content just as the file holds it, UTF-16LE for the text types.
struct Value
{
    std::string name;
    uint32_t type;
    std::string bytes;
};

// One key with the values and subkeys it owns. Subkeys are held by pointer, so a Key * stays valid
// while its parent's vector grows; values are held directly, so a Value * is lost at the next
// push_back or erase.
struct Key
{
    std::string name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Key>> keys;
};

// Names compare without regard to case, as Windows compares them.
bool SameName(const std::string &a, const std::string &b)
{
    // The sizes are compared first because strncasecmp looks at a.size() bytes only: without that
    // test "App" would match "Apple".
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

Key *FindKey(Key &parent, const std::string &name)
{
    for (std::unique_ptr<Key> &key : parent.keys)
        if (SameName(key->name, name))
            return key.get();
    return nullptr;
}

Value *FindValue(Key &key, const std::string &name)
{
    for (Value &value : key.values)
        if (SameName(value.name, name))
            return &value;
    return nullptr;
}

// Empty parts are dropped, so leading, trailing and doubled backslashes do not matter: "\A\\B\"
// gives A and B. An empty path gives no parts, which Walk answers with the key it started from.
std::vector<std::string> SplitPath(const std::string &path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Follows the parts down from root, one key at a time. With create, missing keys are made on the
// way and the result is never null; without it the first missing part ends the walk with null. New
// keys exist only in memory until HiveSave writes the tree.
Key *Walk(Key &root, const std::vector<std::string> &parts, bool create)
{
    Key *key = &root;
    for (const std::string &part : parts)
    {
        Key *next = FindKey(*key, part);
        if (next == nullptr)
        {
            if (!create)
                return nullptr;
            // The key keeps the case of this first use; a later path in another case finds the
            // same key.
            key->keys.push_back(std::make_unique<Key>());
            next = key->keys.back().get();
            next->name = part;
        }
        key = next;
    }
    return key;
}

// ---- the file ----

const char kMagic[8] = {'Z', 'V', 'R', 'E', 'G', '1', '\n', 0};
// The root has depth 0, so keys up to 512 levels below it are read. ReadKey calls itself for each
// level, and the limit keeps a damaged file from running the stack out.
const uint32_t kMaximumDepth = 512;

// Lowest byte first, whatever the machine's own order: 258 is written as 02 01 00 00. Reader::U32
// puts it together the same way.
void PutU32(std::string &r_out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        r_out.push_back(char(value >> (8 * i)));
}

void PutBytes(std::string &r_out, const std::string &bytes)
{
    PutU32(r_out, uint32_t(bytes.size()));
    r_out += bytes;
}

// Writes a key depth first: name, value count, the values as name, type and bytes, then the key
// count and the keys in the same form. ReadKey expects exactly this order, so the two must change
// together. An empty root takes 12 bytes, three zero numbers.
void WriteKey(std::string &r_out, const Key &key)
{
    PutBytes(r_out, key.name);
    PutU32(r_out, uint32_t(key.values.size()));
    for (const Value &value : key.values)
    {
        PutBytes(r_out, value.name);
        PutU32(r_out, value.type);
        PutBytes(r_out, value.bytes);
    }
    PutU32(r_out, uint32_t(key.keys.size()));
    for (const std::unique_ptr<Key> &child : key.keys)
        WriteKey(r_out, *child);
}

// A cursor over the bytes of a hive file. It only refers to the string, which must outlive it. at
// must never pass in.size(), because the remaining length is found by subtraction and would wrap
// round; each step keeps to this by testing before it advances.
struct Reader
{
    const std::string &in;
    size_t at;

    bool U32(uint32_t &r_value)
    {
        if (in.size() - at < 4)
            return false;
        r_value = 0;
        // The cast to uint8_t comes first: a char of 0x80 or more may be negative, and its sign
        // bits would spill into the higher bytes.
        for (int i = 0; i < 4; i++)
            r_value |= uint32_t(uint8_t(in[at + i])) << (8 * i);
        at += 4;
        return true;
    }

    bool Bytes(std::string &r_bytes)
    {
        uint32_t length;
        // A length beyond the end is refused before the copy, because assign would quietly take
        // just what is left.
        if (!U32(length) || length > in.size() - at)
            return false;
        r_bytes.assign(in, at, length);
        at += length;
        return true;
    }

    // Every count is checked against what remains before anything is made for it.
    bool ReadKey(Key &r_key, uint32_t depth)
    {
        uint32_t count;
        // No value takes fewer than 12 bytes (two lengths and a type), nor does a key (a length
        // and two counts). So with 120 bytes left a count of 11 is refused before resize makes
        // room for it.
        if (depth > kMaximumDepth || !Bytes(r_key.name) || !U32(count) || count > (in.size() - at) / 12)
            return false;
        r_key.values.resize(count);
        for (Value &value : r_key.values)
            if (!Bytes(value.name) || !U32(value.type) || !Bytes(value.bytes))
                return false;
        if (!U32(count) || count > (in.size() - at) / 12)
            return false;
        for (uint32_t i = 0; i < count; i++)
        {
            r_key.keys.push_back(std::make_unique<Key>());
            if (!ReadKey(*r_key.keys.back(), depth + 1))
                return false;
        }
        return true;
    }
};

// One store while an operation works on it. lock is the descriptor of a separate lock file, -1
// when there is none. The tree in root does not depend on it and stays usable after HiveClose. No
// destructor closes the descriptor, so HiveClose must follow HiveOpen, even one that failed.
struct Hive
{
    std::string path;
    Key root;
    int lock = -1;
    bool machine = false;
};

// A missing file counts as read and leaves r_bytes empty, which HiveOpen takes as a store without
// keys. Other failures give false, so that an unreadable store is not mistaken for an empty one.
bool ReadFile(const std::string &path, std::string &r_bytes)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return errno == ENOENT;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        r_bytes.append(buffer, got);
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

// The user's own folder in the temporary folder: made 0700 when asked, and refused unless it is
// a real folder of this user's that no one else may enter. The temporary folder is open to every
// user, so whoever made the name first would otherwise lead the store to its links and files.
bool PrivateFolder(const std::string &folder, bool make)
{
    // EEXIST is no failure yet: the tests below decide whether what stands there can be used.
    if (make && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    // lstat looks at the name itself, so a link is seen as a link and fails S_ISDIR. Without make,
    // a missing folder leaves ENOENT in errno, which HiveOpen reads as a store without keys.
    if (lstat(folder.c_str(), &info) != 0)
        return false;
    // 077 covers the bits of the group and of others: a folder of mode 0750 leaves 050 and is
    // refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0)
    {
        errno = EACCES;
        return false;
    }
    return true;
}
} // namespace

bool ZVRegistryGetHiveFolder(bool machine, bool make, std::string &r_folder)
{
    // The first source that gives a folder wins: ZOVALIN_REGISTRY for both hives, then the fixed
    // folder for the machine's, and for a user's XDG_CONFIG_HOME, HOME and last the temporary
    // folder. Only that last one is made or tested here; HiveOpen makes the others when it opens
    // to write.
    char *value = nullptr;
    std::string folder;
    if (ZVPlatformEnvironmentGet("ZOVALIN_REGISTRY", value) && *value != '\0')
        folder = value;
    free(value);
    // Back to null after each free, because the next lookup is skipped once a folder is known, and
    // the free after it would release the same block twice.
    value = nullptr;
    if (folder.empty() && machine)
        folder = "/var/lib/zovalin";
    if (folder.empty() && ZVPlatformEnvironmentGet("XDG_CONFIG_HOME", value) && *value == '/')
        folder = std::string(value) + "/zovalin";
    free(value);
    value = nullptr;
    if (folder.empty() && ZVPlatformEnvironmentGet("HOME", value))
        folder = std::string(value) + "/.config/zovalin";
    free(value);
    value = nullptr;
    r_folder = folder;
    if (!folder.empty())
        return true;
    if (!ZVPlatformFolderGetTemporary(value))
        return false;
    r_folder = std::string(value) + "/zovalin-" + std::to_string(geteuid());
    free(value);
    return PrivateFolder(r_folder, make);
}

namespace
{

// Makes the folder and those above it, from the top: for "/var/lib/zovalin" it tries "/var",
// "/var/lib" and then the whole path. Starting at 1 keeps the leading slash from giving an empty
// part. mode applies to newly made folders only.
bool MakeFolders(const std::string &folder, mode_t mode)
{
    for (size_t at = 1; at <= folder.size(); at++)
        if (at == folder.size() || folder[at] == '/')
        {
            std::string part = folder.substr(0, at);
            if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
                return false;
        }
    return true;
}

// Opens the hive under its lock (shared to read, exclusive to change) and reads it. A store
// that cannot be read answers as empty for reading and refuses changes, so a damaged file is
// never overwritten by a store that lost its keys.
bool HiveOpen(bool machine, bool write, Hive &r_hive)
{
    r_hive.lock = -1;
    r_hive.machine = machine;
    std::string folder;
    if (!ZVRegistryGetHiveFolder(machine, write, folder))
        // A private folder not made yet holds no keys.
        return !write && errno == ENOENT;
    r_hive.path = folder + (machine ? "/machine.registry" : "/user.registry");
    // The machine's keys are for every user to read; a user's keys for that user alone.
    if (write && !MakeFolders(folder, machine ? 0755 : 0700))
        return false;
    // The lock has a file of its own because HiveSave replaces the store by a rename: a lock on
    // the store itself would stay with the replaced file, while the next opener locked the new
    // one.
    std::string lock_path = r_hive.path + ".lock";
    // A link at the lock's name is refused, never followed to make a file where it points.
    r_hive.lock = open(lock_path.c_str(), (write ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW,
                       machine ? 0644 : 0600);
    // Waits while another process holds a conflicting lock. A writer keeps it from here through
    // HiveSave to HiveClose, so that no other writer's change falls between its reading and its
    // saving. A reader that cannot open the lock file goes on without a lock.
    if (r_hive.lock >= 0)
        flock(r_hive.lock, write ? LOCK_EX : LOCK_SH);
    else if (write)
        return false;
    std::string bytes;
    if (!ReadFile(r_hive.path, bytes))
        return !write;
    if (bytes.empty())
        return true;
    Reader reader{bytes, 0};
    if (bytes.size() < sizeof kMagic || memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    {
        errno = EILSEQ;
        return !write;
    }
    reader.at = sizeof kMagic;
    // Read into a tree of its own, so that a failure halfway leaves r_hive.root empty. Bytes left
    // over after the root count as damage too, since WriteKey leaves none.
    Key root;
    if (!reader.ReadKey(root, 0) || reader.at != bytes.size())
    {
        errno = EILSEQ;
        return !write;
    }
    r_hive.root = std::move(root);
    return true;
}

// Closing the descriptor releases the lock. With -1 the call does nothing, so callers may also use
// it for a hive that was not opened.
void HiveClose(Hive &x_hive)
{
    if (x_hive.lock >= 0)
        close(x_hive.lock);
    x_hive.lock = -1;
}

bool HiveSave(Hive &x_hive)
{
    // The whole tree is written afresh at each change, into a new file beside the store, since a
    // rename cannot cross file systems.
    std::string bytes(kMagic, sizeof kMagic);
    WriteKey(bytes, x_hive.root);
    std::string temporary = x_hive.path + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    // mkstemp makes the file for its owner alone, which suits the user's hive; the machine's must
    // be readable by other users.
    if (x_hive.machine)
        fchmod(fd, 0644);
    size_t done = 0;
    // write may take fewer bytes than offered or be interrupted by a signal, so each round goes on
    // from done.
    while (done < bytes.size())
    {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // The data must reach the disk before the rename gives it the store's name; otherwise a crash
    // could leave that name on an incomplete file. Until then the old store stays in place.
    bool ok = done == bytes.size() && fsync(fd) == 0;
    int saved = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(name.data(), x_hive.path.c_str()) == 0)
        return true;
    if (!ok)
        errno = saved;
    // unlink may change errno, which is to keep the reason why the rename or an earlier step
    // failed.
    saved = errno;
    unlink(name.data());
    errno = saved;
    return false;
}

// ---- roots and paths ----

enum View
{
    kViewNone,
    kView32,
    kView64,
};

// A root name and the place of its keys: which hive, and under which prefix there. FindRoot also
// finds roots that are not available, but the operations open no hive for them.
struct Root
{
    const char *name;
    bool machine;
    const char *prefix; // the root's place in its hive
    View view;
    bool available;
};

// Two roots can lead to the same keys: HKEY_CLASSES_ROOT\.txt and
// HKEY_CURRENT_USER\Software\Classes\.txt are one key in the user's hive.
const Root kRoots[] = {
    {"HKEY_CLASSES_ROOT", false, "Software\\Classes", kViewNone, true},
    {"HKEY_CURRENT_USER", false, "", kViewNone, true},
    {"HKEY_LOCAL_MACHINE", true, "Machine", kViewNone, true},
    {"HKEY_LOCAL_MACHINE_32", true, "Machine", kView32, true},
    {"HKEY_LOCAL_MACHINE_64", true, "Machine", kView64, true},
    {"HKEY_USERS", true, "Users", kViewNone, true},
    {"HKEY_PERFORMANCE_DATA", true, "", kViewNone, false},
    {"HKEY_CURRENT_CONFIG", true, "CurrentConfig", kViewNone, true},
    {"HKEY_DYN_DATA", true, "", kViewNone, false},
};

const Root *FindRoot(const std::string &name)
{
    for (const Root &root : kRoots)
        if (SameName(name, root.name))
            return &root;
    return nullptr;
}

// The parts of a key path inside the hive. The engine is a 64-bit program, so the plain root
// and the 64-bit view are the same keys; the 32-bit view keeps its own Software branch, as
// Windows does. The view applies alike to reading, writing, deleting and listing.
std::vector<std::string> HivePath(const Root &root, const std::string &key)
{
    // For HKEY_LOCAL_MACHINE_32 and "Software\App" the result is Machine, Software, WOW6432Node,
    // App. A key that does not start with Software gets the same parts in both views.
    std::vector<std::string> parts = SplitPath(root.prefix);
    std::vector<std::string> rest = SplitPath(key);
    if (root.view == kView32 && !rest.empty() && SameName(rest[0], "Software"))
        rest.insert(rest.begin() + 1, "WOW6432Node");
    parts.insert(parts.end(), rest.begin(), rest.end());
    return parts;
}

bool ToUTF8(ZVStringRef string, std::string &r_text)
{
    char *text;
    if (!ZVStringConvertToUTF8String(string, text))
        return false;
    r_text = text;
    ZVMemoryDeallocate(text);
    return true;
}

// A refused operation sets this text and still returns true. False means that it could not be
// carried through at all, as when a text cannot be converted.
void SetError(ZVStringRef &r_error, const char *text)
{
    ZVStringCreateWithCString(text, r_error);
}

// The UTF-16LE form of a string with one terminating NUL.
bool StringBytes(ZVStringRef string, std::string &r_bytes)
{
    unichar_t *units;
    uint32_t count;
    if (!ZVStringConvertToUTF16(string, units, count))
        return false;
    r_bytes.clear();
    for (uint32_t i = 0; i <= count; i++)
    {
        unichar_t unit = i < count ? units[i] : 0;
        r_bytes.push_back(char(unit & 0xFF));
        r_bytes.push_back(char(unit >> 8));
    }
    ZVMemoryDeallocate(units);
    return true;
}

// Turns stored UTF-16LE back into a string; an odd last byte is dropped. Type 6 keeps its units as
// they are. The others lose their closing NULs and type 7 gets one back, so a, NUL, b, NUL, NUL is
// read as a, NUL, b, NUL.
bool StringFromBytes(const std::string &bytes, uint32_t type, ZVStringRef &r_string)
{
    std::vector<unichar_t> units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(unichar_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    if (type != 6)
    {
        while (!units.empty() && units.back() == 0)
            units.pop_back();
        if (type == 7)
            units.push_back(0);
    }
    return ZVStringCreateWithChars(units.data(), uint32_t(units.size()), r_string);
}
} // namespace

// ---- the operations ----

bool ZVWindowsSystemQueryRegistry(ZVStringRef path, ZVValueRef &r_value, ZVStringRef &r_type, ZVStringRef &r_error)
{
    std::string text;
    if (!ToUTF8(path, text))
        return false;
    size_t first = text.find('\\');
    if (first == std::string::npos)
    {
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
        SetError(r_error, "no key");
        return true;
    }
    // "HKEY_CURRENT_USER\Software\App\Size" has its first backslash at 17 and its last at 30,
    // which gives the key "Software\App" and the value "Size". With a single backslash the key is
    // empty and the value is sought at the root's own place.
    size_t last = text.rfind('\\');
    std::string key = last > first ? text.substr(first + 1, last - first - 1) : "";
    std::string value_name = text.substr(last + 1);
    const Root *root = FindRoot(text.substr(0, first));
    Hive hive;
    Key *found = nullptr;
    if (root != nullptr && root->available && HiveOpen(root->machine, false, hive))
        found = Walk(hive.root, HivePath(*root, key), false);
    // The lock can go before the value is read: found points into the hive's tree in memory, which
    // lives until the return.
    if (root != nullptr && root->available)
        HiveClose(hive);
    if (found == nullptr)
    {
        SetError(r_error, "bad key");
        return true;
    }
    Value *value = FindValue(*found, value_name);
    if (value == nullptr)
    {
        // The last part may name a key rather than a value.
        if (!value_name.empty() && FindKey(*found, value_name) != nullptr)
        {
            r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
            ZVStringCreateWithCString("none", r_type);
            return true;
        }
        errno = ENOENT;
        SetError(r_error, "can't find key");
        return true;
    }
    ZVStringCreateWithCString(ZVRegistryTypeName(value->type), r_type);
    // Each branch hands the caller a reference of its own, to a new string or data or to the
    // retained empty string. Types other than the four text ones come back as raw data.
    if (value->bytes.empty() || value->type == 0)
        r_value = ZVValueRetain(reinterpret_cast<ZVValueRef>(ZVEmptyString));
    else if (value->type == 1 || value->type == 2 || value->type == 7 || value->type == 6)
    {
        ZVStringRef string;
        if (!StringFromBytes(value->bytes, value->type, string))
            return false;
        r_value = reinterpret_cast<ZVValueRef>(string);
    }
    else
    {
        ZVDataRef data;
        if (!ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>(value->bytes.data()), uint32_t(value->bytes.size()), data))
            return false;
        r_value = reinterpret_cast<ZVValueRef>(data);
    }
    return true;
}

bool ZVWindowsSystemSetRegistry(ZVStringRef path, ZVValueRef value, uint32_t type, ZVStringRef &r_error)
{
    std::string text;
    if (!ToUTF8(path, text))
        return false;
    size_t first = text.find('\\');
    const Root *root = FindRoot(text.substr(0, first == std::string::npos ? text.size() : first));
    if (root == nullptr)
    {
        SetError(r_error, "bad key");
        return true;
    }
    size_t last = text.rfind('\\');
    // Setting needs a key between the root and the value: ROOT\Name is refused here, though a
    // query accepts it.
    if (first == std::string::npos || last == first)
    {
        SetError(r_error, "bad key specified");
        return true;
    }
    std::string key = text.substr(first + 1, last - first - 1);
    std::string value_name = text.substr(last + 1);

    // Null, an empty string and empty data all ask for the value's removal, whatever type says.
    bool empty = value == nullptr ||
                 (ZVValueGetTypeCode(value) == kZVValueTypeCodeString && ZVStringIsEmpty(reinterpret_cast<ZVStringRef>(value))) ||
                 (ZVValueGetTypeCode(value) == kZVValueTypeCodeData && ZVDataGetByteCount(reinterpret_cast<ZVDataRef>(value)) == 0);
    std::string bytes;
    // Converted before the hive is opened, so a value that does not fit its type returns false
    // with no lock taken and nothing changed. The text types take a string or a name, the others
    // only data, even a dword.
    if (!empty && type != 0)
    {
        ZVValueTypeCode code = ZVValueGetTypeCode(value);
        if (type == 1 || type == 2 || type == 6 || type == 7)
        {
            if (code == kZVValueTypeCodeName)
                value = reinterpret_cast<ZVValueRef>(ZVNameGetString(reinterpret_cast<ZVNameRef>(value)));
            else if (code != kZVValueTypeCodeString)
                return false;
            if (!StringBytes(reinterpret_cast<ZVStringRef>(value), bytes))
                return false;
        }
        else
        {
            if (code != kZVValueTypeCodeData)
                return false;
            ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
            bytes.assign(reinterpret_cast<const char *>(ZVDataGetBytePointer(data)), ZVDataGetByteCount(data));
        }
    }

    Hive hive;
    if (!root->available || !HiveOpen(root->machine, true, hive))
    {
        if (!root->available)
            errno = EACCES;
        // HiveOpen can fail with the lock already taken, as it does for a damaged store, so this
        // path closes too.
        HiveClose(hive);
        SetError(r_error, "can't create key");
        return true;
    }
    Key *found = Walk(hive.root, HivePath(*root, key), true);
    if (empty)
    {
        for (size_t i = 0; i < found->values.size(); i++)
            if (SameName(found->values[i].name, value_name))
                found->values.erase(found->values.begin() + long(i));
        if (!HiveSave(hive))
            SetError(r_error, "can't delete value");
        HiveClose(hive);
        return true;
    }
    Value *existing = FindValue(*found, value_name);
    if (existing == nullptr)
    {
        found->values.push_back(Value{value_name, type, ""});
        // Taken only after the push_back, which may move the values.
        existing = &found->values.back();
    }
    existing->type = type;
    existing->bytes = type == 0 ? "" : bytes;
    if (!HiveSave(hive))
    {
        SetError(r_error, "can't set value");
    }
    HiveClose(hive);
    return true;
}

bool ZVWindowsSystemDeleteRegistry(ZVStringRef path, ZVStringRef &r_error)
{
    std::string text;
    if (!ToUTF8(path, text) || text.empty())
        return false;
    size_t first = text.find('\\');
    std::string key = first == std::string::npos ? "" : text.substr(first + 1);
    if (SplitPath(key).empty())
    {
        SetError(r_error, "no key");
        return true;
    }
    const Root *root = FindRoot(text.substr(0, first));
    if (root == nullptr)
    {
        SetError(r_error, "bad key");
        return true;
    }
    Hive hive;
    bool deleted = false;
    if (root->available && HiveOpen(root->machine, true, hive))
    {
        std::vector<std::string> parts = HivePath(*root, key);
        // The leaf is taken after the view is applied: in the 32-bit view, deleting Software
        // removes only the WOW6432Node branch below it.
        std::string leaf = parts.back();
        parts.pop_back();
        Key *parent = Walk(hive.root, parts, false);
        if (parent != nullptr)
            for (size_t i = 0; i < parent->keys.size(); i++)
                if (SameName(parent->keys[i]->name, leaf))
                {
                    // Erasing the pointer destroys the key with everything below it. The deletion
                    // lasts only once it is in the file, so the answer is that of HiveSave.
                    parent->keys.erase(parent->keys.begin() + long(i));
                    deleted = HiveSave(hive);
                    break;
                }
    }
    HiveClose(hive);
    if (!deleted)
        SetError(r_error, "could not delete key");
    return true;
}

bool ZVWindowsSystemListRegistry(ZVStringRef path, ZVListRef &r_list, ZVStringRef &r_error)
{
    std::string text;
    if (!ToUTF8(path, text) || text.empty())
        return false;
    size_t first = text.find('\\');
    std::string key = first == std::string::npos ? "" : text.substr(first + 1);
    const Root *root = FindRoot(text.substr(0, first));
    Hive hive;
    Key *found = nullptr;
    // A bare root name is allowed here. HKEY_CURRENT_USER has no prefix and lists the top of its
    // hive, even an empty one; a root with a prefix answers "bad key" until something has been set
    // below it.
    if (root != nullptr && root->available && HiveOpen(root->machine, false, hive))
        found = Walk(hive.root, HivePath(*root, key), false);
    if (found == nullptr)
    {
        HiveClose(hive);
        SetError(r_error, "bad key");
        return true;
    }
    ZVListRef list;
    bool ok = ZVListCreateMutable('\n', list);
    for (size_t i = 0; ok && i < found->keys.size(); i++)
    {
        // The 32-bit view's own branch is not a key of the plain view's listing.
        if (root->view != kView32 && SameName(found->keys[i]->name, "WOW6432Node"))
            continue;
        ZVStringRef name;
        ok = ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(found->keys[i]->name.data()),
                                     uint32_t(found->keys[i]->name.size()), kZVStringEncodingUTF8, false, name);
        if (ok)
        {
            ok = ZVListAppend(list, reinterpret_cast<ZVValueRef>(name));
            ZVValueRelease(name);
        }
    }
    HiveClose(hive);
    if (!ok)
    {
        ZVValueRelease(list);
        return false;
    }
    r_list = list;
    return true;
}
