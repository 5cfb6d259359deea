// Files, folders and paths of the system object on real files in a scratch folder: path forms,
// folders and files, renames that refuse to replace, attributes and permissions, existence
// tests, long and short forms, free space, temporary files, the special folder table, aliases
// as symbolic links, open modes and mapping, listings and the serial port names and settings.
#include "system_fixture.h"

#include <climits>
#include <spawn.h>
#include <sys/wait.h>
#include <map>
#include <set>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <vector>

#include "system/system_files.h"
#include "platform/environment.h"
#include "platform/serial.h"

namespace
{

// One row serves both directions: engine goes through PathToNative and must give native, then
// native goes through PathFromNative and must come back unchanged.
struct PathCase
{
    const char *engine;
    const char *native;
};

// A leading drive is the root; everything else is the same text.
const PathCase kPathCases[] = {
    {"C:/a/b", "/a/b"},
    {"c:/", "/"},
    {"D:", "/"},
    {"/usr/lib", "/usr/lib"},
    {"relative/x y", "relative/x y"},
    {"a\\b", "a\\b"},
    {"C:a", "C:a"},
    {"CC:/a", "CC:/a"},
    {"1:/a", "1:/a"},
    {"", ""},
};

ZVSystemInterface &System()
{
    return *ZVSystemObject;
}

// Asks about the name itself: lstat does not follow a symbolic link, so a link whose target is
// missing still counts as existing.
bool Exists(const std::string &path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// A name value of a C text, released at the end of the scope.
class Name
{
public:
    // The length is the byte count without the final NUL. If the name cannot be made, the member
    // is put back to null, so the destructor never sees a half-made value.
    explicit Name(const char *text)
    {
        if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(text), uint32_t(strlen(text)), m_name))
            m_name = nullptr;
    }
    ~Name() { ZVValueRelease(m_name); }
    // Lends the reference without giving it away; it is good only while this object lives.
    operator ZVNameRef() const { return m_name; }

private:
    ZVNameRef m_name = nullptr;
};

// "<failed>" stands for a call that returned false. An unknown folder name is something else: the
// call succeeds and the path is "", as the table in the test expects.
std::string SpecialFolder(const char *name)
{
    Name folder(name);
    ZVStringRef path = nullptr;
    if (!System().GetSpecialFolder(folder, path))
        return "<failed>";
    return Utf8AndRelease(path);
}

} // namespace

TEST_F(SystemTest, PathFormsAreTheSameButForADrive)
{
    // "C:/a/b" loses its first two characters and becomes "/a/b", and "D:" alone becomes "/".
    // "C:a" has no slash after the colon and "CC:/a" has two letters, so neither counts as a drive
    // and both stay whole.
    for (const PathCase &row : kPathCases)
    {
        Text engine(row.engine);
        ZVStringRef native;
        ASSERT_TRUE(System().PathToNative(engine, native)) << row.engine;
        EXPECT_EQ(Utf8AndRelease(native), row.native) << row.engine;
        // The way back puts no drive in front: "/a/b" stays "/a/b", so a path that came in with a
        // drive does not get it back.
        Text back(row.native);
        ZVStringRef path;
        ASSERT_TRUE(System().PathFromNative(back, path));
        EXPECT_EQ(Utf8AndRelease(path), row.native);
    }
}

TEST_F(SystemTest, ResolveNativePathOfNothingIsTheCurrentFolder)
{
    // The expected folder_ holds because the scratch folder is the current one while the test
    // runs.
    Text empty("");
    ZVStringRef resolved;
    ASSERT_TRUE(System().ResolveNativePath(empty, resolved));
    EXPECT_EQ(Utf8AndRelease(resolved), folder_);
    // ResolvePath, unlike ResolveNativePath on the empty path, does not bring in the current
    // folder: "x/y" stays relative.
    Text relative("x/y");
    ASSERT_TRUE(System().ResolvePath(relative, resolved));
    EXPECT_EQ(Utf8AndRelease(resolved), "x/y");
}

TEST_F(SystemTest, FoldersAndFilesAreMadeAndDeleted)
{
    // The name holds a space and a two-byte UTF-8 letter, so the conversion from engine text to
    // native bytes is tested along with the call.
    Text folder(Path("new folder \xC3\xBC"));
    ASSERT_TRUE(System().CreateFolder(folder));
    EXPECT_TRUE(System().FolderExists(folder));
    // A second creation fails instead of passing quietly. errno is read straight after the call,
    // before another call can overwrite it.
    EXPECT_FALSE(System().CreateFolder(folder));
    EXPECT_EQ(errno, EEXIST);

    // Deleting a file never removes a folder, empty or not.
    EXPECT_FALSE(System().DeleteFile(folder));
    EXPECT_TRUE(Exists(Path("new folder \xC3\xBC")));

    // With one file inside, the folder must be refused with ENOTEMPTY: deletion is not recursive,
    // and the caller empties the folder first.
    WriteBytes(Path("new folder \xC3\xBC/inside"), "x");
    EXPECT_FALSE(System().DeleteFolder(folder));
    EXPECT_EQ(errno, ENOTEMPTY);
    Text inside(Path("new folder \xC3\xBC/inside"));
    // The refusal works both ways: DeleteFolder does not take a file, just as DeleteFile does not
    // take a folder.
    EXPECT_FALSE(System().DeleteFolder(inside));
    ASSERT_TRUE(System().DeleteFile(inside));
    EXPECT_FALSE(Exists(Path("new folder \xC3\xBC/inside")));
    EXPECT_FALSE(System().DeleteFile(inside));
    ASSERT_TRUE(System().DeleteFolder(folder));
    EXPECT_FALSE(Exists(Path("new folder \xC3\xBC")));
}

TEST_F(SystemTest, PathsWithANulAreRefused)
{
    // "a" NUL "b" would otherwise name the folder "a".
    const unichar_t units[] = {'a', 0, 'b'};
    ZVStringRef path;
    // The length 3 is given explicitly because a C string would end at the NUL. The path is
    // relative, so a name cut short would show up as "a" in the scratch folder, which is where the
    // checks look.
    ASSERT_TRUE(ZVStringCreateWithChars(units, 3, path));
    EXPECT_FALSE(System().CreateFolder(path));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(Exists(Path("a")));
    // Now "a" does exist, so a deletion that stopped at the NUL would remove it; its content
    // proves that it was left alone.
    WriteBytes(Path("a"), "keep");
    EXPECT_FALSE(System().DeleteFile(path));
    EXPECT_EQ(ReadBytes(Path("a")), "keep");
    ZVValueRelease(path);
}

TEST_F(SystemTest, RenamesMoveButNeverReplace)
{
    WriteBytes(Path("from \xC3\xA9"), "from");
    WriteBytes(Path("to"), "target");
    Text from(Path("from \xC3\xA9"));
    Text to(Path("to"));
    Text moved(Path("moved"));

    using Rename = bool (ZVSystemInterface::*)(ZVStringRef, ZVStringRef);
    // Member pointers send all three calls through the same steps, so backing up and restoring are
    // held to the rule of a plain rename: an existing target means EEXIST, and both files keep
    // their content.
    for (Rename rename : {&ZVSystemInterface::RenameFile, &ZVSystemInterface::BackupFile,
                          &ZVSystemInterface::UnbackupFile})
    {
        EXPECT_FALSE((System().*rename)(from, to));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(ReadBytes(Path("to")), "target");
        EXPECT_EQ(ReadBytes(Path("from \xC3\xA9")), "from");
        ASSERT_TRUE((System().*rename)(from, moved));
        EXPECT_EQ(ReadBytes(Path("moved")), "from");
        EXPECT_FALSE(Exists(Path("from \xC3\xA9")));
        // Moves the file back so that the next of the three calls starts from the same state.
        ASSERT_TRUE((System().*rename)(moved, from));
    }

    // Folders move too, and refuse an existing target alike.
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0777), 0);
    Text sub(Path("sub"));
    Text sub2(Path("sub 2"));
    // The target here is a plain file, so a folder is refused by any existing name and not just by
    // another folder.
    EXPECT_FALSE(System().RenameFile(sub, to));
    ASSERT_TRUE(System().RenameFile(sub, sub2));
    EXPECT_TRUE(System().FolderExists(sub2));
}

TEST_F(SystemTest, AttributesAreCopied)
{
    WriteBytes(Path("source"), "s");
    WriteBytes(Path("copy"), "c");
    // The mode 0751 differs for owner, group and others, so a mix-up between the three sets of
    // bits would show.
    ASSERT_EQ(chmod(Path("source").c_str(), 0751), 0);
    // utimes takes the access time first and the modification time second; the check below reads
    // only the second, 1234567890.
    struct timeval times[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(utimes(Path("source").c_str(), times), 0);
    Text source(Path("source"));
    Text copy(Path("copy"));
    ASSERT_TRUE(ZVWindowsSystemCopyAttributes(source, copy));
    struct stat status;
    ASSERT_EQ(stat(Path("copy").c_str(), &status), 0);
    // The mask 07777 keeps the permission bits together with set-user, set-group and sticky, and
    // drops the file type that st_mode also carries.
    EXPECT_EQ(status.st_mode & 07777, 0751u);
    EXPECT_EQ(status.st_mtime, 1234567890);
    // Only the attributes travel; the content of the copy stays its own.
    EXPECT_EQ(ReadBytes(Path("copy")), "c");
    Text missing(Path("missing"));
    EXPECT_FALSE(ZVWindowsSystemCopyAttributes(missing, copy));
}

TEST_F(SystemTest, CurrentFolderIsSetAndRead)
{
    ASSERT_EQ(mkdir(Path("inner \xE2\x82\xAC").c_str(), 0777), 0);
    Text inner(Path("inner \xE2\x82\xAC"));
    ASSERT_TRUE(System().SetCurrentFolder(inner));
    ZVStringRef current;
    ASSERT_TRUE(System().GetCurrentFolder(current));
    EXPECT_EQ(Utf8AndRelease(current), Path("inner \xE2\x82\xAC"));
    // Relative paths now count from there.
    Text relative("here.txt");
    // Mode 1 creates the file, and finding it below the inner folder shows that the change reached
    // relative opens and not just the value that GetCurrentFolder returns.
    ZVStreamHandle *stream = System().OpenFile(relative, 1);
    ASSERT_NE(stream, nullptr);
    ZVStreamRelease(stream);
    EXPECT_TRUE(Exists(Path("inner \xE2\x82\xAC/here.txt")));
    Text missing(Path("no such folder"));
    EXPECT_FALSE(System().SetCurrentFolder(missing));
}

TEST_F(SystemTest, ExistenceAndKind)
{
    WriteBytes(Path("file"), "x");
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0777), 0);
    // The link names a folder, so it must count as a folder and not as a file. That needs a test
    // that follows links, unlike Exists above.
    ASSERT_EQ(symlink(Path("folder").c_str(), Path("link").c_str()), 0);
    struct Case
    {
        std::string path;
        bool file;
        bool folder;
    };
    const Case cases[] = {
        {Path("file"), true, false},
        {Path("folder"), false, true},
        {Path("folder/"), false, true},  // one trailing "/" is dropped first
        {Path("link"), false, true},     // links count as what they name
        {Path("missing"), false, false},
        {"/", false, true},
        {"", false, false},
        {"file", true, false},  // relative to the current folder
    };
    // Both questions are asked for each path, so a missing or empty path must answer false twice
    // and no path may be file and folder at once.
    for (const Case &row : cases)
    {
        Text path(row.path);
        EXPECT_EQ(System().FileExists(path), row.file) << row.path;
        EXPECT_EQ(System().FolderExists(path), row.folder) << row.path;
    }
}

TEST_F(SystemTest, ReadOnlyFollowsTheWriteBits)
{
    WriteBytes(Path("file"), "x");
    Text file(Path("file"));
    EXPECT_FALSE(System().IsReadOnly(file));
    // 0444 has no write bit for anyone, which makes the file read-only; 0644 gives the owner's bit
    // back and ends that.
    ASSERT_TRUE(System().ChangePermissions(file, 0444));
    EXPECT_TRUE(System().IsReadOnly(file));
    struct stat status;
    ASSERT_EQ(stat(Path("file").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0444u);
    ASSERT_TRUE(System().ChangePermissions(file, 0644));
    EXPECT_FALSE(System().IsReadOnly(file));
    // 0755 checks that execute bits are passed on as well, not just read and write.
    ASSERT_TRUE(System().ChangePermissions(file, 0755));
    ASSERT_EQ(stat(Path("file").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0755u);

    // A folder answers read-only even though files can be made in it. Callers cannot use this
    // answer to find out whether a folder can be written to.
    Text folder(folder_);
    EXPECT_TRUE(System().IsReadOnly(folder));
    // A missing file is not read-only, and changing its permissions fails without creating it.
    Text missing(Path("missing"));
    EXPECT_FALSE(System().IsReadOnly(missing));
    EXPECT_FALSE(System().ChangePermissions(missing, 0644));
    EXPECT_FALSE(Exists(Path("missing")));
}

TEST_F(SystemTest, CreationMaskIsSwapped)
{
    // Each call sets a mask and returns the one before: the first returns the old mask, the second
    // puts it back and returns 027.
    uint16_t old = System().UMask(027);
    EXPECT_EQ(System().UMask(old), 027);
    // POSIX can read the mask only by setting another, so a getter has to put it back. Asking
    // twice would expose one that left its own value behind.
    EXPECT_EQ(ZVSystemGetUmask(), old);
    EXPECT_EQ(ZVSystemGetUmask(), old);
}

TEST_F(SystemTest, LongAndShortFormsNameWhatExists)
{
    ASSERT_EQ(mkdir(Path("long folder name \xC3\xA9").c_str(), 0777), 0);
    // The trailing slash tells the two forms apart: LongFilePath drops it, ShortFilePath keeps the
    // text as given.
    Text with_slash(Path("long folder name \xC3\xA9/"));
    ZVStringRef result;
    ASSERT_TRUE(System().LongFilePath(with_slash, result));
    EXPECT_EQ(Utf8AndRelease(result), Path("long folder name \xC3\xA9"));
    ASSERT_TRUE(System().ShortFilePath(with_slash, result));
    EXPECT_EQ(Utf8AndRelease(result), Path("long folder name \xC3\xA9/"));
    // The root is the exception to dropping the slash, since nothing would be left of the path.
    Text root("/");
    ASSERT_TRUE(System().LongFilePath(root, result));
    EXPECT_EQ(Utf8AndRelease(result), "/");

    // Both forms need the path to exist; a missing one fails and is not handed back unchanged.
    Text missing(Path("missing"));
    EXPECT_FALSE(System().LongFilePath(missing, result));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(System().ShortFilePath(missing, result));
}

TEST_F(SystemTest, FreeDiskSpaceIsTheFileSystems)
{
    struct statvfs status;
    ASSERT_EQ(statvfs(".", &status), 0);
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes are 4096000 bytes. Converting to double before multiplying keeps a large disk from
    // overflowing an integer type.
    double expected = double(status.f_bavail) * double(status.f_frsize);
    double free_space = System().GetFreeDiskSpace();
    EXPECT_GT(free_space, 0.0);
    // Other processes write meanwhile; 64 MB of slack.
    EXPECT_NEAR(free_space, expected, 64.0 * 1024 * 1024);
    // There are no drive letters to list, so the single root is the only drive, and the list of
    // drivers is empty but still a success.
    ZVStringRef drives;
    ASSERT_TRUE(System().GetDrives(drives));
    EXPECT_EQ(Utf8AndRelease(drives), "/");
    ZVStringRef drivers;
    ASSERT_TRUE(System().GetDriverNames(drivers));
    EXPECT_EQ(Utf8AndRelease(drivers), "");
}

TEST_F(SystemTest, TemporaryFilesAreMadeOnceEach)
{
    // Null records that TMPDIR was not set. The end of the test then removes it instead of setting
    // it to an empty text, which would not be the same state.
    char *saved = nullptr;
    if (!ZVPlatformEnvironmentGet("TMPDIR", saved))
        saved = nullptr;
    ASSERT_TRUE(ZVPlatformEnvironmentSet("TMPDIR", folder_.c_str()));
    std::set<std::string> names;
    for (int i = 0; i < 50; i++)
    {
        ZVStringRef path;
        ASSERT_TRUE(System().GetTemporaryFileName(path));
        std::string name = Utf8AndRelease(path);
        // The 4 is the length of "/tmp", so the comparison covers the folder and the fixed start
        // of the name and leaves the varying rest open.
        ASSERT_EQ(name.compare(0, folder_.size() + 4, folder_ + "/tmp"), 0) << name;
        // The file itself exists already, empty and for the owner only, so no other
        // process can take the name in between.
        struct stat status;
        ASSERT_EQ(lstat(name.c_str(), &status), 0) << name;
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_size, 0);
        // 0077 picks out every group and other bit; none may be set.
        EXPECT_EQ(status.st_mode & 0077, 0u);
        names.insert(name);
    }
    // A set drops duplicates, so 50 entries after 50 rounds mean that no name was handed out
    // twice.
    EXPECT_EQ(names.size(), 50u);
    if (saved != nullptr)
        ZVPlatformEnvironmentSet("TMPDIR", saved);
    else
        ZVPlatformEnvironmentUnset("TMPDIR");
    free(saved);
}

namespace
{

// Sets the engine environment for a test and puts it back afterwards.
class EnvironmentScope
{
public:
    // The old value has to be remembered before the variable is changed, or the new value would be
    // the one restored.
    void Set(const char *name, const std::string &value)
    {
        Remember(name);
        ZVPlatformEnvironmentSet(name, value.c_str());
    }
    void Unset(const char *name)
    {
        Remember(name);
        ZVPlatformEnvironmentUnset(name);
    }
    ~EnvironmentScope()
    {
        for (auto &saved : m_saved)
        {
            if (saved.second.first)
                ZVPlatformEnvironmentSet(saved.first.c_str(), saved.second.second.c_str());
            else
                ZVPlatformEnvironmentUnset(saved.first.c_str());
        }
    }

private:
    // Only the first value seen for a name is kept. A test may set, unset and set XDG_CONFIG_HOME
    // again, and the destructor still restores what was there before the first change.
    void Remember(const char *name)
    {
        for (auto &saved : m_saved)
            if (saved.first == name)
                return;
        char *value;
        if (ZVPlatformEnvironmentGet(name, value))
        {
            m_saved.push_back({name, {true, value}});
            // The text from the getter belongs to the caller; the list has its own copy by now, so
            // the buffer can go.
            free(value);
        }
        else
        {
            m_saved.push_back({name, {false, ""}});
        }
    }
    // Name, then whether the variable was set, then its value. The flag keeps an empty variable
    // apart from an absent one.
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;
};

std::string EngineFolder()
{
    char buffer[PATH_MAX];
    // readlink writes no final NUL, so the path is built from the returned length. Cutting at the
    // last slash turns "/opt/x/tests" into "/opt/x".
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return "<unknown>";
    std::string path(buffer, size_t(length));
    return path.substr(0, path.rfind('/'));
}

} // namespace

TEST_F(SystemTest, SpecialFoldersByNameAndNumber)
{
    std::string home = Path("home");
    std::string config = Path("config");
    std::string data = Path("data");
    ASSERT_EQ(mkdir(home.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(config.c_str(), 0777), 0);
    // The lines cover the forms the reader has to handle: a comment, a folder below $HOME, an
    // absolute folder, leading spaces, and $HOME alone. Videos and pictures are left out on
    // purpose, to reach the fallback names.
    WriteBytes(config + "/user-dirs.dirs", "# written by the test\n"
                                           "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                           "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n"
                                           "  XDG_MUSIC_DIR=\"$HOME\"\n");
    // Its destructor restores the variables even when an ASSERT leaves the test early.
    EnvironmentScope environment;
    environment.Set("HOME", home);
    environment.Set("XDG_CONFIG_HOME", config);
    environment.Set("XDG_DATA_HOME", data);
    environment.Set("TMPDIR", folder_);

    struct Case
    {
        const char *name;
        std::string folder;
    };
    // A folder can be asked for by name in any case or by number, and several numbers may share
    // one folder: 0 and 16 are both the desktop. Numbers may be hexadecimal: "0x14" is 1*16+4 =
    // 20, the fonts folder. Names and numbers that are not known give an empty path, not a
    // failure.
    const Case cases[] = {
        {"desktop", home + "/Bureau"},
        {"Desktop", home + "/Bureau"},
        {"0", home + "/Bureau"},
        {"16", home + "/Bureau"},
        {"documents", "/srv/docs"},
        {"5", "/srv/docs"},
        {"5.4", "/srv/docs"},  // the nearest whole number
        {"fonts", data + "/fonts"},
        {"20", data + "/fonts"},
        {"0x14", data + "/fonts"},
        {"start", data + "/applications"},
        {"11", data + "/applications"},
        {"2", data + "/applications"},
        {"7", config + "/autostart"},
        {"system", "/usr"},
        {"36", "/usr"},
        {"home", home},
        {"40", home},
        {"support", config},
        {"26", config},
        {"28", data},
        {"13", home},                   // "$HOME" alone
        {"14", home + "/Videos"},       // not in the file: the usual name below home
        {"39", home + "/Pictures"},
        {"38", "/opt"},
        {"temporary", folder_},
        {"TEMPORARY", folder_},
        {"engine", EngineFolder()},
        {"resources", ""},
        {"nonsense", ""},
        {"999", ""},
        {"-1", ""},
    };
    for (const Case &row : cases)
        EXPECT_EQ(SpecialFolder(row.name), row.folder) << row.name;

    // Without the XDG variables the folders are the usual ones below the home folder.
    environment.Unset("XDG_CONFIG_HOME");
    environment.Unset("XDG_DATA_HOME");
    // A relative value is treated as if the variable were not set. The user-dirs.dirs file written
    // above is then no longer found, so the desktop changes from "Bureau" back to the usual
    // "Desktop".
    environment.Set("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(SpecialFolder("desktop"), home + "/Desktop");
    EXPECT_EQ(SpecialFolder("support"), home + "/.config");
    EXPECT_EQ(SpecialFolder("fonts"), home + "/.local/share/fonts");
}

TEST_F(SystemTest, AliasesAreSymbolicLinks)
{
    WriteBytes(Path("target file \xC3\xA9"), "t");
    ASSERT_EQ(mkdir(Path("target folder").c_str(), 0777), 0);

    // A relative target counts from the current folder, wherever the alias is.
    ASSERT_EQ(mkdir(Path("links").c_str(), 0777), 0);
    // Stored as it stands, this text would be looked up inside "links", where there is no such
    // file. CreateAlias therefore has to write the whole path into the link, which the readlink
    // below checks.
    Text relative_target("target file \xC3\xA9");
    Text alias(Path("links/alias"));
    ASSERT_TRUE(System().CreateAlias(relative_target, alias));
    char buffer[PATH_MAX];
    ssize_t length = readlink(Path("links/alias").c_str(), buffer, sizeof buffer);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(buffer, size_t(length)), Path("target file \xC3\xA9"));
    EXPECT_EQ(ReadBytes(Path("links/alias")), "t");
    ZVStringRef target;
    ASSERT_TRUE(System().ResolveAlias(alias, target));
    EXPECT_EQ(Utf8AndRelease(target), Path("target file \xC3\xA9"));

    Text folder_target(Path("target folder"));
    Text folder_alias(Path("folder alias"));
    ASSERT_TRUE(System().CreateAlias(folder_target, folder_alias));
    EXPECT_TRUE(System().FolderExists(folder_alias));
    ASSERT_TRUE(System().ResolveAlias(folder_alias, target));
    EXPECT_EQ(Utf8AndRelease(target), Path("target folder"));

    // A link made elsewhere with a relative target resolves against the link's folder.
    ASSERT_EQ(symlink("../target folder/./x", Path("links/outside").c_str()), 0);
    // From "links", the target "../target folder/./x" goes up one level, enters "target folder"
    // and drops the "./", giving "target folder/x". No x exists there, so resolving does not need
    // the target to be present.
    Text outside(Path("links/outside"));
    ASSERT_TRUE(System().ResolveAlias(outside, target));
    EXPECT_EQ(Utf8AndRelease(target), Path("target folder/x"));

    // An existing name is never replaced, and a plain file is no alias.
    EXPECT_FALSE(System().CreateAlias(folder_target, alias));
    Text plain(Path("target file \xC3\xA9"));
    // Resolving a plain file fails and also leaves "can't get" in the result, so callers have two
    // signs of the failure.
    EXPECT_FALSE(System().ResolveAlias(plain, target));
    EXPECT_EQ(Result(), "can't get");
    Text missing(Path("missing"));
    EXPECT_FALSE(System().ResolveAlias(missing, target));
}

TEST_F(SystemTest, OpenModes)
{
    // Each row reads one byte, then writes "N", over a file holding "old".
    struct Case
    {
        uint32_t mode;
        int readable;  // 1 yes, 0 no, -1 not judged
        bool writable;
        const char *content;
        bool creates;
    };
    // Modes 1 and 4 empty the file, so just "N" remains. Mode 2 keeps it: reading "o" moves the
    // position to 1 and "N" lands on the "l", giving "oNd". In mode 3 the read fails, the position
    // stays at 0 and "N" replaces the "o".
    const Case cases[] = {
        {0, 1, false, "old", false},
        {1, 0, true, "N", true},
        {2, 1, true, "oNd", true},
        {3, 0, true, "Nld", true},  // the forwarder, not the operation, goes to the end
        {4, 1, true, "N", true},
        {7, -1, false, "old", true},
    };
    for (const Case &row : cases)
    {
        SCOPED_TRACE(row.mode);
        WriteBytes(Path("existing"), "old");
        Text existing(Path("existing"));
        ZVStreamHandle *stream = System().OpenFile(existing, row.mode);
        ASSERT_NE(stream, nullptr);
        char byte;
        uint32_t got = 0;
        // Only the return value is judged, not the count: in mode 4 the file has just been
        // emptied, so there is no byte to get and the read still has to succeed.
        bool read = stream->Read(&byte, 1, got);
        if (row.readable >= 0)
            EXPECT_EQ(read, row.readable == 1);
        EXPECT_EQ(stream->Write("N", 1), row.writable);
        ZVStreamRelease(stream);
        EXPECT_EQ(ReadBytes(Path("existing")), row.content);

        Text missing(Path("missing"));
        // The second half asks whether the mode creates a file. Mode 0 gives null here, and the
        // release below is called all the same, so it has to accept null.
        stream = System().OpenFile(missing, row.mode);
        EXPECT_EQ(stream != nullptr, row.creates);
        ZVStreamRelease(stream);
        EXPECT_EQ(Exists(Path("missing")), row.creates);
        // Removes what this mode created, so that the next row finds the name missing again.
        unlink(Path("missing").c_str());
    }
    Text folder(folder_);
    // A folder is refused for reading as well as for writing.
    EXPECT_EQ(System().OpenFile(folder, 0), nullptr);
    EXPECT_EQ(System().OpenFile(folder, 1), nullptr);

    // Other devices than serial ports open like files, shared.
    Text null_device("/dev/null");
    // The first stream is still held when the second is opened, so an exclusive open would fail
    // here.
    ZVStreamHandle *first = System().OpenFile(null_device, 1);
    ZVStreamHandle *second = System().OpenFile(null_device, 1);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    ZVStreamRelease(first);
    ZVStreamRelease(second);
}

TEST_F(SystemTest, MappedOpensAreWholeAnd64Bit)
{
    WriteBytes(Path("small"), "mapped bytes");
    Text small(Path("small"));
    ZVStreamHandle *stream = System().OpenDevice(small, 0);
    ASSERT_NE(stream, nullptr);
    // "mapped bytes" is 6 + 1 + 5 = 12 characters, without a final NUL.
    EXPECT_EQ(stream->GetLength(), 12);
    // A mapped stream hands out the view's address.
    EXPECT_EQ(memcmp(stream->GetNativeHandle(), "mapped", 6), 0);
    ZVStreamRelease(stream);

    // An empty file cannot be mapped and is opened plainly.
    WriteBytes(Path("empty"), "");
    Text empty(Path("empty"));
    // The last argument asks for a mapping. The open must still succeed, with length 0, although
    // there is nothing to map.
    stream = System().OpenFileWithOptions(empty, 0, true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetLength(), 0);
    ZVStreamRelease(stream);

    // A sparse file past 4 GB keeps its whole length, mapped or not.
    const int64_t big = (int64_t(1) << 32) + 5;
    // The length is 4294967296 + 5 = 4294967301; kept in 32 bits it would shrink to 5. ftruncate
    // sets it without writing data, so the test needs hardly any disk space.
    FILE *file = fopen(Path("big").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(ftruncate(fileno(file), big), 0);
    fclose(file);
    Text big_path(Path("big"));
    for (bool map : {false, true})
    {
        stream = System().OpenFileWithOptions(big_path, 0, map);
        ASSERT_NE(stream, nullptr) << map;
        EXPECT_EQ(stream->GetLength(), big) << map;
        ZVStreamRelease(stream);
    }
}

TEST_F(SystemTest, StandardHandles)
{
    for (int32_t number : {-10, -11, -12})
    {
        ZVStreamHandle *stream = System().OpenStdFile(number, 0);
        ASSERT_NE(stream, nullptr) << number;
        ZVStreamRelease(stream);
    }
    // A number outside the three above gives null and not some default stream.
    EXPECT_EQ(System().OpenStdFile(3, 0), nullptr);
}

namespace
{

// The name is copied out as text during the callback, so the test never has to read the reference
// inside the copied entry after the listing has ended.
struct Listed
{
    std::string name;
    ZVFolderEntry entry;
};

bool Collect(void *context, const ZVFolderEntry &entry)
{
    // Utf8AndRelease gives up one reference. The retain adds one for it to use up, so the
    // listing's own reference to the name is untouched.
    static_cast<std::vector<Listed> *>(context)->push_back({Utf8AndRelease(ZVValueRetain(entry.name)), entry});
    return false;  // the answer does not stop the listing
}

} // namespace

TEST_F(SystemTest, ListingReportsEveryEntryButDot)
{
    WriteBytes(Path("a b.txt"), "12345");
    // Set by chmod so that the creation mask has no say in the file's mode. The 0750 given to
    // mkdir below does pass through the mask, and a mask such as 022 leaves it as it is.
    ASSERT_EQ(chmod(Path("a b.txt").c_str(), 0640), 0);
    WriteBytes(Path("\xC3\xA9t\xC3\xA9.txt"), "");
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0750), 0);
    std::vector<Listed> entries;
    ASSERT_TRUE(System().ListFolderEntries(Collect, &entries));
    std::map<std::string, ZVFolderEntry> by_name;
    for (const Listed &listed : entries)
        by_name[listed.name] = listed.entry;
    // The four are the two files, "sub" and "..". The parent folder is reported on purpose, so
    // callers that walk down a tree have to skip it themselves.
    ASSERT_EQ(by_name.size(), 4u);
    ASSERT_EQ(by_name.count("."), 0u);
    ASSERT_EQ(by_name.count(".."), 1u);
    EXPECT_EQ(by_name[".."].is_folder, 1);

    struct stat status;
    ASSERT_EQ(stat(Path("a b.txt").c_str(), &status), 0);
    const ZVFolderEntry &file = by_name["a b.txt"];
    EXPECT_EQ(file.size, 5u);
    EXPECT_EQ(file.is_folder, 0);
    // The permissions come without the file type bits of st_mode; is_folder carries that instead.
    EXPECT_EQ(file.permissions, 0640u);
    EXPECT_EQ(file.modification_time, uint32_t(status.st_mtime));
    EXPECT_EQ(file.access_time, uint32_t(status.st_atime));
    // Not every file system records a creation time that could be compared exactly, so the test
    // asks only that it is not later than the modification.
    EXPECT_LE(file.creation_time, file.modification_time);
    EXPECT_EQ(file.owner, status.st_uid);
    EXPECT_EQ(by_name["sub"].is_folder, 1);
    EXPECT_EQ(by_name["sub"].permissions, 0750u);
    EXPECT_EQ(by_name["\xC3\xA9t\xC3\xA9.txt"].size, 0u);
}

TEST_F(SystemTest, ExecutablePathIsWhole)
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    ASSERT_GT(length, 0);
    ZVStringRef path;
    ASSERT_TRUE(System().GetExecutablePath(path));
    EXPECT_EQ(Utf8AndRelease(path), std::string(buffer, size_t(length)));
}

TEST(SerialPorts, ComNamesMapToTheSerialDevices)
{
    // A plain TEST has no fixture, so the foundation is started and stopped here; the text values
    // need it.
    ASSERT_TRUE(ZVFoundationInitialize());
    struct Case
    {
        const char *name;
        const char *device;  // null: not a port name
    };
    // The device number is one less than the port number: "com12:" is /dev/ttyS11, and "COM0:" has
    // no device. Case does not matter, but the colon does, and the name must stand alone without a
    // folder. 99999999999 does not fit in 32 bits and is refused.
    const Case cases[] = {
        {"COM1:", "/dev/ttyS0"}, {"com12:", "/dev/ttyS11"}, {"Com3:", "/dev/ttyS2"},
        {"COM0:", nullptr},      {"COM:", nullptr},         {"COM1", nullptr},
        {"COMx:", nullptr},      {"/dev/COM1:", nullptr},   {"COM99999999999:", nullptr},
    };
    for (const Case &row : cases)
    {
        Text name(row.name);
        ZVStringRef device = nullptr;
        bool is_port = ZVSerialPortPathToDevice(name, device);
        EXPECT_EQ(is_port, row.device != nullptr) << row.name;
        if (is_port && row.device != nullptr)
            EXPECT_EQ(Utf8AndRelease(device), row.device);
    }
    ZVFoundationFinalize();
}

TEST(SerialPorts, ControlStringsSetTheLine)
{
    ASSERT_TRUE(ZVFoundationInitialize());
    struct Case
    {
        const char *control;
        bool valid;
        uint32_t baud;
        char parity;
        uint8_t data;
        uint8_t stop;
    };
    // Words left out keep the starting values 4800, O, 7 and 2, and an empty string changes
    // nothing yet is valid. "baud=96" is short for 9600. Parity letters come out in upper case, so
    // "e" is stored as 'E'. In refused rows the zeros are only fillers and are not compared.
    const Case cases[] = {
        {"baud=9600 parity=N data=8 stop=1", true, 9600, 'N', 8, 1},
        {"baud=96", true, 9600, 'O', 7, 2},  // the rest stays as the port had it
        {"BAUD=19200  parity=e data=5 stop=2", true, 19200, 'E', 5, 2},
        {"baud=115200 parity=s", true, 115200, 'S', 7, 2},
        {"", true, 4800, 'O', 7, 2},
        {"baud=abc", false, 0, 0, 0, 0},
        {"parity=X", false, 0, 0, 0, 0},
        {"data=9", false, 0, 0, 0, 0},
        {"stop=1.5", false, 0, 0, 0, 0},
        {"speed=9600", false, 0, 0, 0, 0},
        {"baud", false, 0, 0, 0, 0},
        {"baud=99999999999", false, 0, 0, 0, 0},
    };
    for (const Case &row : cases)
    {
        // Made afresh for each row, so that one row's settings cannot pass for the defaults of the
        // next.
        ZVPlatformSerialSettings settings = {4800, 'O', 7, 2};
        Text control(row.control);
        EXPECT_EQ(ZVSerialControlStringApply(control, settings), row.valid) << row.control;
        if (!row.valid)
        {
            // Nothing changes when any word is refused.
            EXPECT_EQ(settings.baud, 4800u) << row.control;
            continue;
        }
        EXPECT_EQ(settings.baud, row.baud) << row.control;
        EXPECT_EQ(settings.parity, row.parity) << row.control;
        EXPECT_EQ(settings.data_bits, row.data) << row.control;
        EXPECT_EQ(settings.stop_bits, row.stop) << row.control;
    }
    ZVFoundationFinalize();
}

TEST_F(SystemTest, SerialPortsTakeTheControlString)
{
    ZVPlatformHandle probe;
    // Many machines have no such port, so the test tries it first and skips if it cannot be
    // opened. The probe is closed again before the engine opens the same device as "com1:".
    if (!ZVPlatformSerialOpen("/dev/ttyS0", probe))
        GTEST_SKIP() << "no first serial port here";
    ZVPlatformFileClose(probe);

    // The control string is a global that takes effect when the port is opened, so it must be set
    // before OpenFile.
    ASSERT_TRUE(ZVStringCreateWithCString("baud=19200 parity=E data=7 stop=2", ZVSerialControlString));
    Text port("com1:");
    ZVStreamHandle *stream = System().OpenFile(port, 2);
    ASSERT_NE(stream, nullptr);
    ZVPlatformSerialSettings settings;
    // The settings are read back from the device through the stream's own handle, which shows that
    // they reached the port and were not just parsed.
    ASSERT_TRUE(ZVPlatformSerialGetSettings(ZVPlatformHandle(reinterpret_cast<intptr_t>(stream->GetNativeHandle())),
                                            settings));
    EXPECT_EQ(settings.baud, 19200u);
    EXPECT_EQ(settings.parity, 'E');
    EXPECT_EQ(settings.data_bits, 7);
    EXPECT_EQ(settings.stop_bits, 2);
    ZVStreamRelease(stream);
    ZVValueRelease(ZVSerialControlString);

    // Settings the port cannot take leave it closed.
    ASSERT_TRUE(ZVStringCreateWithCString("baud=fast", ZVSerialControlString));
    // "fast" is no number, so the open fails as a whole: null, EINVAL and a message in the result,
    // instead of a port running at some other speed.
    EXPECT_EQ(System().OpenFile(port, 2), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(Result(), "SetCommState error");
    ZVValueRelease(ZVSerialControlString);
    ZVSerialControlString = nullptr;
    // The default settings once more, and the port is free again.
    stream = System().OpenFile(port, 0);
    ASSERT_NE(stream, nullptr);
    ZVStreamRelease(stream);
}

// Run by the test below from a copy of this program in a deep folder; skipped otherwise.
TEST(ExecutablePathChild, ReportsItsWholePath)
{
    // The variable is both switch and expected value: the parent test sets it to the path of the
    // copy, and in an ordinary run it is absent.
    const char *expected = getenv("ZV_EXPECTED_EXECUTABLE");
    if (expected == nullptr)
        GTEST_SKIP() << "run only from a copy of the program";
    ASSERT_TRUE(ZVFoundationInitialize());
    ZVStringRef path;
    ASSERT_TRUE(ZVWindowsSystemGetExecutablePath(path));
    EXPECT_EQ(Utf8AndRelease(path), expected);
    ZVFoundationFinalize();
}

TEST(ExecutablePath, IsNotCutAt261Characters)
{
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char root[] = "/tmp/zv-system-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    std::string folder = root;
    std::vector<std::string> made;
    // The root has 21 characters and each level adds 42: a slash, 40 letters and a digit. After 7
    // levels the path has 315, so an eighth is made and the loop ends at 357. The depth comes from
    // many short names because a single one this long would exceed the usual limit of 255 bytes.
    while (folder.size() < 320)
    {
        folder += "/" + std::string(40, 'd') + std::to_string(made.size());
        ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
        made.push_back(folder);
    }
    std::string program = folder + "/host tests \xC3\xA9";
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    // A hard link gives the program a second real path. A symbolic link would not do, since
    // /proc/self/exe would show the original. Hard links cannot cross file systems, so the
    // fallback copies the bytes and makes the copy executable.
    if (link(self, program.c_str()) != 0)
    {
        std::string bytes = ReadBytes(self);
        WriteBytes(program, bytes);
        ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    }
    std::string variable = "ZV_EXPECTED_EXECUTABLE=" + program;
    // The filter limits the child to the one reporting test, so it does not reach this test and
    // start another copy.
    const char *arguments[] = {program.c_str(), "--gtest_filter=ExecutablePathChild.*", nullptr};
    const char *environment[] = {variable.c_str(), nullptr};
    pid_t child;
    // posix_spawn returns the error number itself, so 0 is success. The environment holds nothing
    // but the expected path.
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, const_cast<char **>(arguments),
                          const_cast<char **>(environment)),
              0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child's gtest exits with 0 only if its checks passed. A child ended by a signal has no
    // exit status, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    unlink(program.c_str());
    // Goes from the deepest folder upwards, since rmdir takes only empty folders; the program file
    // had to be removed before that.
    for (auto folder_made = made.rbegin(); folder_made != made.rend(); ++folder_made)
        rmdir(folder_made->c_str());
    rmdir(root);
}
