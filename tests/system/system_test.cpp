// The system interface's slots and the forwarding layer on real files in a scratch folder:
// slot order, path resolution, opening with offsets and append, whole-file text and binary
// reads and writes (byte-order marks, line endings, native text, files past 4 GB), folder
// listings in short and long form, the shell call, the current and resources folders and the
// optional interfaces.
#include "system_fixture.h"

#include "system/secure_mode.h"
#include "system/system_files.h"
#include "script/object_services.h"
#include "support/stack_host_double.h"

#include <cmath>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace
{

// The slot of a virtual operation: under the Itanium C++ ABI a pointer to a virtual member is
// one more than its byte offset in the table.
template <typename Member> size_t SlotOf(Member member)
{
    // A pointer to member must be exactly two words here, so that the copy below fills the array
    // without reading or writing past either object.
    static_assert(sizeof(Member) == 2 * sizeof(uintptr_t));
    uintptr_t words[2];
    memcpy(words, &member, sizeof words);
    // With 8-byte pointers the fourth operation sits at byte 24 and is stored as 25, so (25 - 1) /
    // 8 gives slot 3. For a non-virtual member the first word would be a code address and the
    // result meaningless.
    return (words[0] - 1) / sizeof(void *);
}

// Returns a set so that listings can be compared without relying on their order. A closing LF adds
// no empty line, so "a\nb" and "a\nb\n" give the same set, and empty text gives an empty one.
// Repeated lines collapse into one.
std::set<std::string> Lines(const std::string &text)
{
    std::set<std::string> lines;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        lines.insert(line);
    return lines;
}

// The UTF-16 units of a string value, which is released.
std::u16string UnitsAndRelease(ZVStringRef string)
{
    // The units are copied out before the release. There is no branch for null as in
    // Utf8AndRelease, so callers first assert that the call which made the string succeeded.
    std::u16string units;
    for (uint32_t i = 0; i < ZVStringGetLength(string); i++)
        units.push_back(char16_t(ZVStringGetCharAtIndex(string, i)));
    ZVValueRelease(string);
    return units;
}

} // namespace

TEST_F(SystemTest, OperationsKeepTheirSlots)
{
    using I = ZVSystemInterface;
    // Sample slots spread over the table: adding, removing or moving an operation shifts those
    // behind it, and the next sample then fails. A new operation therefore can't go in the middle
    // without breaking these numbers.
    EXPECT_EQ(SlotOf(&I::QueryInterface), 0u);
    EXPECT_EQ(SlotOf(&I::Reserved), 3u);
    EXPECT_EQ(SlotOf(&I::GetProcessId), 9u);
    EXPECT_EQ(SlotOf(&I::CreateFolder), 14u);
    EXPECT_EQ(SlotOf(&I::CreateAlias), 20u);
    EXPECT_EQ(SlotOf(&I::IsReadOnly), 30u);
    EXPECT_EQ(SlotOf(&I::OpenFile), 33u);
    EXPECT_EQ(SlotOf(&I::GetTemporaryFileName), 37u);
    EXPECT_EQ(SlotOf(&I::UnloadModule), 40u);
    EXPECT_EQ(SlotOf(&I::Shell), 48u);
    EXPECT_EQ(SlotOf(&I::TextToUnicode), 50u);
    EXPECT_EQ(SlotOf(&I::StartProcess), 53u);
    EXPECT_EQ(SlotOf(&I::SetErrno), 60u);
    EXPECT_EQ(SlotOf(&I::ResolveNativePath), 66u);

    using W = ZVWindowsExtensionInterface;
    // This table starts with its own operations: slot 0 is already MCISendString, with no
    // QueryInterface ahead of it.
    EXPECT_EQ(SlotOf(&W::MCISendString), 0u);
    EXPECT_EQ(SlotOf(&W::ResetTime), 5u);

    // Only the extension interface is present here.
    EXPECT_NE(ZVSystemObject->QueryInterface(1), nullptr);
    EXPECT_EQ(ZVSystemObject->QueryInterface(0), nullptr);
    EXPECT_EQ(ZVSystemObject->QueryInterface(2), nullptr);
    EXPECT_EQ(ZVSystemGetProcessId(), uint32_t(getpid()));
    // The number is read back through the interface and straight from errno, so a system object
    // that only kept a private copy would fail the second check.
    ZVSystemSetErrno(1234);
    EXPECT_EQ(ZVSystemGetErrno(), 1234);
    EXPECT_EQ(errno, 1234);
    // std::isinf also accepts negative infinity, hence the separate test of the sign.
    EXPECT_TRUE(std::isinf(ZVEngineInfinity) && ZVEngineInfinity > 0);
    EXPECT_TRUE(ZVNumberIsNaN(std::nan("")));
    EXPECT_FALSE(ZVNumberIsNaN(ZVEngineInfinity));
}

TEST_F(SystemTest, ResolvedPathsAreEnginePaths)
{
    struct Case
    {
        const char *path;
        std::string resolved;
    };
    // The drive prefix is dropped, and empty, "." and ".." parts are folded: "C:/a/./b//c/../d"
    // loses "C:", ".", the doubled slash and the pair "c/..", leaving "/a/b/d". The last row needs
    // folder_, known only at run time, which is why the expected text is a std::string.
    const Case cases[] = {
        {"C:/a/b", "/a/b"},
        {"C:", "/"},
        {"x y/z", "x y/z"},  // relative paths stay relative
        {"C:/a/./b//c/../d", "/a/b/d"},
        {"x/../y", "y"},
        {"", folder_},
    };
    for (const Case &row : cases)
    {
        Text path(row.path);
        ZVStringRef resolved;
        ASSERT_TRUE(ZVSystemResolvePath(path, resolved)) << row.path;
        // The resolved string belongs to the caller. Utf8AndRelease gives it up in each round, so
        // the variable can be reused.
        EXPECT_EQ(Utf8AndRelease(resolved), row.resolved) << row.path;
    }
}

TEST_F(SystemTest, PathTestsOfEnginePaths)
{
    WriteBytes(Path("file \xC3\xA9"), "x");
    Text file(Path("file \xC3\xA9"));
    Text folder(folder_);
    Text empty("");
    Text drive_root("C:/");
    // The second argument picks the kind: true asks for a file, false for a folder. An existing
    // path of the other kind counts as a failure.
    EXPECT_TRUE(ZVSystemPathTest(file, true));
    EXPECT_FALSE(ZVSystemPathTest(file, false));
    EXPECT_TRUE(ZVSystemPathTest(folder, false));
    EXPECT_TRUE(ZVSystemPathTest(drive_root, false));
    // An empty path is nothing, even though it resolves to the current folder.
    EXPECT_FALSE(ZVSystemPathTest(empty, false));
    EXPECT_FALSE(ZVSystemPathTest(empty, true));
    EXPECT_FALSE(ZVSystemIsReadOnly(file));
    // Taking away the write bits must flip the answer from the line before. TearDown can still
    // remove the file, since deleting depends on the folder's permissions and not on the file's.
    ASSERT_TRUE(ZVSystemChangePermissions(file, 0444));
    EXPECT_TRUE(ZVSystemIsReadOnly(file));
}

TEST_F(SystemTest, OpenFileStartsAtTheOffsetOrTheEnd)
{
    WriteBytes(Path("numbers"), "0123456789");
    Text path(Path("numbers"));
    struct Case
    {
        uint32_t mode;
        int64_t offset;
        int64_t position;
    };
    // Modes 0 and 2 start at the given offset. Mode 3 starts at the end, 10 for this ten-byte
    // file, whether the offset is 0 or 2.
    const Case cases[] = {{0, 0, 0}, {0, 4, 4}, {2, 7, 7}, {3, 0, 10}, {3, 2, 10}};
    for (const Case &row : cases)
    {
        ZVStreamHandle *stream = ZVSystemOpenFile(path, row.mode, false, false, row.offset);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->Tell(), row.position) << row.mode << " " << row.offset;
        ZVStreamRelease(stream);
    }
    // Appending writes after what is there.
    ZVStreamHandle *stream = ZVSystemOpenFile(path, 3);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ZVStreamWrite("AB", 1, 2, stream), kZVStreamStatusNormal);
    // The stream is released before the file is read back through a separate handle, so that bytes
    // it might still hold in a buffer are not missed.
    ZVStreamRelease(stream);
    EXPECT_EQ(ReadBytes(Path("numbers")), "0123456789AB");

    // Mapping is asked for and the setting allows it; without the setting the file is read.
    for (bool enabled : {true, false})
    {
        ZVMemoryMapFiles = enabled;
        stream = ZVSystemOpenFile(path, 0, true);
        ASSERT_NE(stream, nullptr);
        // A mapped stream hands out the view's address, a plain one its small descriptor.
        uintptr_t native = reinterpret_cast<uintptr_t>(stream->GetNativeHandle());
        // The size test must come first: for a plain stream the handle is a small number and not
        // an address, and memcmp would crash on it. The file still begins with "0123" after the
        // append.
        bool mapped = native > 65536 && memcmp(stream->GetNativeHandle(), "0123", 4) == 0;
        EXPECT_EQ(mapped, enabled);
        ZVStreamRelease(stream);
    }
    // The loop ends with the setting off. It is global and outlives this test, so it is switched
    // on again for those that follow.
    ZVMemoryMapFiles = true;

    Text missing(Path("missing"));
    // A failed open returns null and leaves the result alone, unlike the whole-file calls, which
    // put a message there.
    SetResult("untouched");
    EXPECT_EQ(ZVSystemOpenFile(missing, 0), nullptr);
    EXPECT_EQ(Result(), "untouched");
}

TEST_F(SystemTest, WholeTextFilesAreDecoded)
{
    struct Case
    {
        std::string bytes;
        std::u16string text;
    };
    // Rows with zero bytes give their length, since a plain literal would end at the first zero.
    // The UTF-32 mark FF FE 00 00 begins with the UTF-16 one, so the longer mark has to be tried
    // first; otherwise the row would decode as a zero unit, "A" and another zero unit. In the last
    // row "\r\n" and "\n\r" each count as one line end, not two.
    const Case cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"\xEF\xBB\xBFhi \xC3\xA9", u"hi \u00E9"},          // UTF-8 mark dropped
        {std::string("\xFF\xFE\x41\x00", 4), u"A"},          // UTF-16 little-endian mark
        {std::string("\xFE\xFF\x00\x42", 4), u"B"},          // UTF-16 big-endian mark
        {std::string("\xFF\xFE\x00\x00\x41\x00\x00\x00", 8), u"\uFEFFA"},  // UTF-32 keeps it
        {"caf\xE9 \x80", u"caf\u00E9 \u20AC"},               // native text without a mark
        {"a\r\nb\rc\n\rd\ne", u"a\nb\nc\nd\ne"},             // every line end becomes LF
    };
    int index = 0;
    for (const Case &row : cases)
    {
        std::string name = "text " + std::to_string(index++) + " \xC3\xBC.txt";
        WriteBytes(Path(name), row.bytes);
        Text path(Path(name));
        ZVStringRef text = nullptr;
        // A leftover text is planted in each round, so that the empty result checked below can
        // only come from the read.
        SetResult("stale");
        ASSERT_TRUE(ZVSystemReadTextFile(path, text)) << name;
        EXPECT_EQ(UnitsAndRelease(text), row.text) << name;
        EXPECT_EQ(Result(), "") << name;  // a read clears the result
    }
    Text missing(Path("missing"));
    ZVStringRef text = nullptr;
    EXPECT_FALSE(ZVSystemReadTextFile(missing, text));
    EXPECT_EQ(Result(), "can't open file");
    // On Linux a folder can be opened for reading and only the read itself fails. The message
    // expected here is the one for opening, so a folder has to be turned down before any read.
    Text folder(folder_);
    // Clears the message of the missing file, which is the same text and would otherwise satisfy
    // the next check.
    SetResult("");
    EXPECT_FALSE(ZVSystemReadTextFile(folder, text));
    EXPECT_EQ(Result(), "can't open file");
}

TEST_F(SystemTest, WholeBinaryFilesAreExact)
{
    // 7 has no common factor with 256, so the pattern runs through all byte values, zero, CR and
    // LF included, and any text conversion would show. 70000 is also above 65536: a 16-bit length
    // would wrap to 4464.
    std::string bytes;
    for (int i = 0; i < 70000; i++)
        bytes.push_back(char((i * 7) & 0xFF));
    WriteBytes(Path("blob \xE2\x82\xAC.bin"), bytes);
    Text path(Path("blob \xE2\x82\xAC.bin"));
    ZVDataRef data;
    ASSERT_TRUE(ZVSystemReadBinaryFile(path, data));
    // The count is asserted before the comparison, which would otherwise run past the end of a
    // shorter block.
    ASSERT_EQ(ZVDataGetByteCount(data), bytes.size());
    EXPECT_EQ(memcmp(ZVDataGetBytePointer(data), bytes.data(), bytes.size()), 0);

    // Writing creates the file but not the folder above it. The same call succeeds once mkdir has
    // made "sub folder".
    Text copy(Path("sub folder/copy \xC3\xA9.bin"));
    EXPECT_FALSE(ZVSystemWriteBinaryFile(copy, data));  // the folder is missing
    EXPECT_EQ(Result(), "can't open file");
    ASSERT_EQ(mkdir(Path("sub folder").c_str(), 0777), 0);
    SetResult("kept");
    ASSERT_TRUE(ZVSystemWriteBinaryFile(copy, data));
    EXPECT_EQ(Result(), "kept");  // a write leaves the result as it was
    EXPECT_EQ(ReadBytes(Path("sub folder/copy \xC3\xA9.bin")), bytes);
    ZVValueRelease(data);

    // Writing replaces the whole content.
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>("xy"), 2, data));
    // The file held 70000 bytes. Without truncation the two new bytes would be followed by the
    // remaining 69998 old ones.
    ASSERT_TRUE(ZVSystemWriteBinaryFile(copy, data));
    EXPECT_EQ(ReadBytes(Path("sub folder/copy \xC3\xA9.bin")), "xy");
    ZVValueRelease(data);
    // Writing nothing must still empty the file, so a zero count can't be a reason to skip opening
    // it.
    ASSERT_TRUE(ZVSystemWriteBinaryFile(copy, ZVEmptyData));
    EXPECT_EQ(ReadBytes(Path("sub folder/copy \xC3\xA9.bin")), "");
}

TEST_F(SystemTest, FilesOf4GBOrMoreAreNotReadAsSmallOnes)
{
    // 4 GB and 5 bytes, sparse: a 32-bit length would make it a 5-byte file.
    FILE *file = fopen(Path("huge").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The cast comes before the shift because shifting a 32-bit int by 32 is undefined. The length
    // is 4294967301, whose low 32 bits are 5.
    ASSERT_EQ(ftruncate(fileno(file), (int64_t(1) << 32) + 5), 0);
    fclose(file);
    Text path(Path("huge"));
    ZVDataRef data = nullptr;
    EXPECT_FALSE(ZVSystemReadBinaryFile(path, data));
    // The file does open, so the message is the one for reading and not "can't open file". The
    // result is cleared before the text read so that it has to set the message itself.
    EXPECT_EQ(Result(), "error reading file");
    ZVStringRef text = nullptr;
    SetResult("");
    EXPECT_FALSE(ZVSystemReadTextFile(path, text));
    EXPECT_EQ(Result(), "error reading file");
}

TEST_F(SystemTest, WholeTextFilesAreWrittenNative)
{
    struct Case
    {
        std::u16string text;
        std::string bytes;
    };
    // In the last row six units become six bytes, one per character in the native encoding; UTF-8
    // would take nine. No byte-order mark is written, and the empty text gives an empty file.
    const Case cases[] = {
        {u"", ""},
        {u"a\nb", "a\nb"},  // LF is this platform's line end
        {u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
    };
    for (const Case &row : cases)
    {
        ZVStringRef text;
        ASSERT_TRUE(ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(row.text.data()),
                                            uint32_t(row.text.size()), text));
        Text path(Path("written \xC3\xA9.txt"));
        ASSERT_TRUE(ZVSystemWriteTextFile(path, text));
        EXPECT_EQ(ReadBytes(Path("written \xC3\xA9.txt")), row.bytes);
        // And back the same.
        ZVStringRef back;
        ASSERT_TRUE(ZVSystemReadTextFile(path, back));
        EXPECT_EQ(UnitsAndRelease(back), row.text);
        // This string is built from UTF-16 units and not through Text, so it has to be released by
        // hand in each round.
        ZVValueRelease(text);
    }
    Text folder(folder_);
    EXPECT_FALSE(ZVSystemWriteTextFile(folder, ZVEmptyString));
}

TEST_F(SystemTest, FolderListingsShortAndLong)
{
    WriteBytes(Path("a b.txt"), "12345");
    // The mode is set with chmod because the one given at creation is cut down by the umask. The
    // file and the folder get different bits, so the long listings can be told apart by them.
    ASSERT_EQ(chmod(Path("a b.txt").c_str(), 0640), 0);
    WriteBytes(Path("\xC3\xA9t\xC3\xA9.txt"), "");
    ASSERT_EQ(mkdir(Path("sub dir").c_str(), 0777), 0);
    ASSERT_EQ(chmod(Path("sub dir").c_str(), 0751), 0);

    ZVStringRef list;
    // The call takes no path and lists the current folder, which SetUp made the scratch folder.
    // The first argument picks files (true) or folders (false), the second the long form. Folders
    // include ".." but not ".".
    ASSERT_TRUE(ZVSystemListFolder(true, false, list));
    EXPECT_EQ(Lines(Utf8AndRelease(list)), (std::set<std::string>{"a b.txt", "\xC3\xA9t\xC3\xA9.txt"}));
    ASSERT_TRUE(ZVSystemListFolder(false, false, list));
    EXPECT_EQ(Lines(Utf8AndRelease(list)), (std::set<std::string>{"..", "sub dir"}));

    struct stat status;
    // The times are taken after the last change to the file, so they must equal those in the
    // listing.
    ASSERT_EQ(stat(Path("a b.txt").c_str(), &status), 0);
    ASSERT_TRUE(ZVSystemListFolder(true, true, list));
    std::set<std::string> lines = Lines(Utf8AndRelease(list));
    ASSERT_EQ(lines.size(), 2u);
    // Names URL-encoded from native text; the real permission bits.
    std::string expected_start = "a+b.txt,5,,";
    // A long line starts with the name and the size, here 5, and ends with the modification time,
    // the access time and the permission bits in octal. The number before the two times is only
    // required to be digits.
    std::string expected_end = "," + std::to_string(status.st_mtime) + "," + std::to_string(status.st_atime) +
                               ",,,,640,";
    bool found = false;
    for (const std::string &line : lines)
    {
        if (line.compare(0, expected_start.size(), expected_start) != 0)
            continue;
        found = true;
        EXPECT_TRUE(std::regex_match(line, std::regex("a\\+b\\.txt,5,,[0-9]+,[0-9]+,[0-9]+,,,,640,"))) << line;
        EXPECT_EQ(line.substr(line.size() - expected_end.size()), expected_end);
    }
    // Without this the checks inside the loop would pass unseen if no line had matched.
    EXPECT_TRUE(found);
    EXPECT_EQ(lines.count("%E9t%E9.txt,0,,"), 0u);
    bool native_name = false;
    for (const std::string &line : lines)
        native_name = native_name || line.compare(0, 14, "%E9t%E9.txt,0,") == 0;
    // The name is C3 A9 on disk but appears as %E9: it is turned into native text before being
    // URL-encoded. The 14 compared characters are the length of "%E9t%E9.txt,0,".
    EXPECT_TRUE(native_name);

    ASSERT_TRUE(ZVSystemListFolder(false, true, list));
    lines = Lines(Utf8AndRelease(list));
    bool sub = false;
    // The size of a folder depends on the file system, so only the start and the end of the line
    // are compared. The prefix test runs first and ensures at least 8 characters, so size() - 5
    // can't wrap around.
    for (const std::string &line : lines)
        sub = sub || (line.compare(0, 8, "sub+dir,") == 0 && line.substr(line.size() - 5) == ",751,");
    EXPECT_TRUE(sub);

    // An empty folder lists only "..".
    ASSERT_EQ(chdir(Path("sub dir").c_str()), 0);
    ASSERT_TRUE(ZVSystemListFolder(true, false, list));
    // Compared as whole text and not through Lines, so a stray line end would be noticed.
    EXPECT_EQ(Utf8AndRelease(list), "");
    ASSERT_TRUE(ZVSystemListFolder(false, false, list));
    EXPECT_EQ(Utf8AndRelease(list), "..");
}

TEST_F(SystemTest, ShellGivesTheOutputWithEngineLineEnds)
{
    struct Case
    {
        const char *command;
        const char *output;
        const char *result;  // the exit code when not 0
    };
    // Error output is joined to normal output in the order written. "cat" would wait forever if it
    // were given an open input. Octal 351 is the native byte E9, which comes back as U+00E9. A
    // shell ended by signal 9 reports 128 + 9 = 137.
    const Case cases[] = {
        {"printf 'a\\r\\nb\\n'", "a\nb\n", ""},
        {"true", "", ""},
        {"echo out; echo err >&2; exit 3", "out\nerr\n", "3"},
        {"cat", "", ""},  // input is at its end at once
        {"printf 'caf\\351'", "caf\xC3\xA9", ""},
        {"ls", "file \xC3\xA9\n", ""},  // runs in the current folder
        {"kill -9 $$", "", "137"},
    };
    // The only entry in the scratch folder, so "ls" prints exactly one line.
    WriteBytes(Path("file \xC3\xA9"), "");
    for (const Case &row : cases)
    {
        Text command(row.command);
        ZVStringRef output = nullptr;
        SetResult("stale");
        // The status tells whether the command could be run, so it is normal even for exit code 3
        // or a killed shell. The code itself goes to the result, and success has to clear the
        // planted text.
        ASSERT_EQ(ZVSystemShell(command, output), kZVStreamStatusNormal) << row.command;
        EXPECT_EQ(Result(), row.result) << row.command;
        if (strcmp(row.command, "ls") == 0)
        {
            // The name's bytes come back as native text.
            EXPECT_EQ(UnitsAndRelease(output), u"file \u00C3\u00A9\n");
            continue;
        }
        EXPECT_EQ(Utf8AndRelease(output), row.output) << row.command;
    }
}

TEST_F(SystemTest, CurrentFolderThroughEnginePaths)
{
    ASSERT_EQ(mkdir(Path("next \xC3\xA9").c_str(), 0777), 0);
    // The drive prefix is accepted on the way in, but the folder read back has none.
    Text next("C:" + Path("next \xC3\xA9"));
    ASSERT_TRUE(ZVSystemSetCurrentFolder(next));
    ZVStringRef current;
    ASSERT_TRUE(ZVSystemGetCurrentFolder(current));
    EXPECT_EQ(Utf8AndRelease(current), Path("next \xC3\xA9"));
    // Resolved against the folder just entered, so it leads back to the scratch folder.
    Text up("..");
    ASSERT_TRUE(ZVSystemSetCurrentFolder(up));
    ASSERT_TRUE(ZVSystemGetCurrentFolder(current));
    EXPECT_EQ(Utf8AndRelease(current), folder_);
}

TEST_F(SystemTest, FileOperationsThroughEnginePaths)
{
    Text folder("C:" + Path("made"));
    ASSERT_TRUE(ZVSystemCreateFolder(folder));
    WriteBytes(Path("made/one"), "1");
    WriteBytes(Path("made/two"), "2");
    Text one("made/one");
    Text two("made/two");
    Text three("made/three");
    // Renaming onto an existing file is refused, where the C library's rename would replace it
    // silently. The content check confirms that the target was left alone.
    EXPECT_FALSE(ZVSystemRenameFile(one, two));
    EXPECT_EQ(ReadBytes(Path("made/two")), "2");
    ASSERT_TRUE(ZVSystemRenameFile(one, three));
    EXPECT_FALSE(ZVSystemBackupFile(three, two));
    ASSERT_TRUE(ZVSystemDeleteFile(two));
    ASSERT_TRUE(ZVSystemBackupFile(three, two));
    // The content "1" travels from one to three, to two and back to one. Backup and unbackup move
    // the file: had either left a copy, the folder would not be empty when it is deleted at the
    // end.
    ASSERT_TRUE(ZVSystemUnbackupFile(two, one));
    EXPECT_EQ(ReadBytes(Path("made/one")), "1");
    // WriteBytes never creates a file with execute bits, so 0700 on the other file can only come
    // from copying the metadata.
    ASSERT_EQ(chmod(Path("made/one").c_str(), 0700), 0);
    WriteBytes(Path("made/other"), "o");
    Text other("made/other");
    ASSERT_TRUE(ZVSystemCopyFileMetadata(one, other));
    struct stat status;
    ASSERT_EQ(stat(Path("made/other").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    Text alias("made/alias");
    ASSERT_TRUE(ZVSystemCreateAlias(one, alias));
    ZVStringRef target;
    ASSERT_TRUE(ZVSystemResolveAlias(alias, target));
    // The alias was made with a relative target, yet it resolves to the full path.
    EXPECT_EQ(Utf8AndRelease(target), Path("made/one"));
    ZVStringRef long_path;
    ASSERT_TRUE(ZVSystemLongFilePath(one, long_path));
    // The long and short forms both return the path as given, still relative.
    EXPECT_EQ(Utf8AndRelease(long_path), "made/one");
    ASSERT_TRUE(ZVSystemShortFilePath(one, long_path));
    EXPECT_EQ(Utf8AndRelease(long_path), "made/one");

    // A folder with files in it must not be deleted; it goes only after the loop has emptied it.
    EXPECT_FALSE(ZVSystemDeleteFolder(folder));
    // The alias comes after its target, so it points to nothing by then. Deleting must act on the
    // link itself and not follow it.
    for (Text *name : {&one, &other, &alias})
        ASSERT_TRUE(ZVSystemDeleteFile(*name));
    ASSERT_TRUE(ZVSystemDeleteFolder(folder));
    EXPECT_FALSE(ZVSystemPathTest(folder, false));

    ZVStringRef temporary;
    ASSERT_TRUE(ZVSystemGetTemporaryFileName(temporary));
    std::string name = Utf8AndRelease(temporary);
    // The call also creates the file and doesn't just invent a name. It need not lie in the
    // scratch folder, so it is removed here by hand.
    EXPECT_EQ(access(name.c_str(), F_OK), 0) << name;
    unlink(name.c_str());
}

namespace
{

// The file name the double below reports, changed for each row; null stands for a stack without
// one.
const char *s_stack_file_name = nullptr;

struct StackFileNames final : StackHostDouble
{
    bool GetFileName(ZVStack *, ZVStringRef &r_file_name) override
    {
        // With no name set, this returns false before touching the output argument.
        return s_stack_file_name != nullptr && ZVStringCreateWithCString(s_stack_file_name, r_file_name);
    }
};

} // namespace

TEST_F(SystemTest, ResourcesFolderAndTheAbsentExtras)
{
    ZVStringRef folder;
    ASSERT_TRUE(ZVSystemGetResourcesFolder(true, folder));
    EXPECT_EQ(Utf8AndRelease(folder), "");

    // Otherwise the default stack's folder, or nothing without one.
    StackFileNames stacks;
    // Held in an optional so that the wiring can be ended by reset() in the middle of the test and
    // not at its end.
    std::optional<ZVWiredScope<ZVStackHost>> named(std::in_place, ZVTheStackHost, &stacks);
    ZVStack *saved = ZVDefaultStack;
    // This only has to be non-null: the object is not a real ZVStack, and the double ignores the
    // pointer it is handed.
    ZVDefaultStack = reinterpret_cast<ZVStack *>(&stacks);
    struct Case
    {
        const char *file_name;
        const char *folder;
    };
    // The folder is what stands before the last slash, with the drive prefix kept. A name without
    // a slash comes back whole, and a file directly under the root gives an empty text.
    const Case cases[] = {{"C:/x/y.tmb", "C:/x"}, {"plain.tmb", "plain.tmb"}, {"/top.tmb", ""}, {nullptr, ""}};
    for (const Case &row : cases)
    {
        s_stack_file_name = row.file_name;
        ASSERT_TRUE(ZVSystemGetResourcesFolder(false, folder));
        EXPECT_EQ(Utf8AndRelease(folder), row.folder) << (row.file_name ? row.file_name : "none");
    }
    ZVDefaultStack = nullptr;
    ASSERT_TRUE(ZVSystemGetResourcesFolder(false, folder));
    EXPECT_EQ(Utf8AndRelease(folder), "");
    // The pointer refers to a local object, so it must be put back before the test ends.
    ZVDefaultStack = saved;
    named.reset();

    uint32_t type = 0;
    // The call returns true although the result says "not supported", so its return value alone
    // doesn't show support.
    EXPECT_TRUE(ZVSystemGetProcessType(type));
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(Result(), "not supported");
    EXPECT_TRUE(ZVSystemSetProcessType(2));
    ZVStringRef error = nullptr;
    Text path(Path("x"));
    ZVListRef list = nullptr;
    // This one also returns true, but reports through the error string, which the caller has to
    // release.
    EXPECT_TRUE(ZVSystemGetResources(path, ZVEmptyString, list, error));
    EXPECT_EQ(Utf8AndRelease(error), "not supported");
    ZVDataRef data = nullptr;
    EXPECT_FALSE(ZVSystemReadResourceFork(path, data));
    EXPECT_FALSE(ZVSystemWriteResourceFork(path, ZVEmptyData));
    // The refused write must not leave an empty file behind.
    EXPECT_NE(access(Path("x").c_str(), F_OK), 0);
    ZVSystemCopyResourceFork(path, path);
}

TEST_F(SystemTest, EnvironmentThroughTheForwarders)
{
    Text name("ZV_SYSTEM_TEST_VARIABLE");
    Text value("a b \xC3\xA9");
    Text empty("");
    ZVStringRef read = nullptr;
    // Removes a value that may have been inherited from the environment the tests were started in.
    ZVSystemUnsetEnvironmentVariable(name);
    EXPECT_FALSE(ZVSystemGetEnvironmentVariable(name, read));
    ZVSystemSetEnvironmentVariable(name, value);
    ASSERT_TRUE(ZVSystemGetEnvironmentVariable(name, read));
    EXPECT_EQ(Utf8AndRelease(read), "a b \xC3\xA9");
    // An empty variable counts as missing.
    ZVSystemSetEnvironmentVariable(name, empty);
    EXPECT_FALSE(ZVSystemGetEnvironmentVariable(name, read));
    ZVSystemUnsetEnvironmentVariable(name);
    EXPECT_FALSE(ZVSystemGetEnvironmentVariable(name, read));
}

TEST_F(SystemTest, WholeFilesNeedDiskAccess)
{
    WriteBytes(Path("secret"), "s");
    Text path(Path("secret"));
    uint32_t saved = ZVSecureModeFlags;
    // The bit is added to the flags already set, and setting it takes the access away. The flags
    // are global, so they are saved first; the checks up to the restore use EXPECT, which carries
    // on after a failure and so still reaches it.
    ZVSecureModeFlags |= kZVSecureModeDisk;
    ZVStringRef text = nullptr;
    ZVDataRef data = nullptr;
    EXPECT_FALSE(ZVSystemReadTextFile(path, text));
    EXPECT_EQ(Result(), "can't open file");
    SetResult("");
    EXPECT_FALSE(ZVSystemReadBinaryFile(path, data));
    EXPECT_EQ(Result(), "can't open file");
    SetResult("");
    // The data is empty on purpose: if the file were opened for writing before the access check,
    // it would already have lost its content. ReadBytes goes through fopen and is not affected by
    // the flag.
    EXPECT_FALSE(ZVSystemWriteBinaryFile(path, ZVEmptyData));
    EXPECT_EQ(Result(), "can't open file");
    EXPECT_EQ(ReadBytes(Path("secret")), "s");  // nothing was emptied
    ZVSecureModeFlags = saved;
    // The same read now succeeds, which shows that the flag and not the file caused the failures.
    ASSERT_TRUE(ZVSystemReadBinaryFile(path, data));
    ZVValueRelease(data);
}
