// The demo installer from end to end: tools/demo-installer/pack makes an installer from a copy
// of the engine (its stacks and startup script in ".project", its payload in ".payload"), and
// the installer runs without a user interface against a fresh target folder. The good run must
// leave exactly the manifest's files with exactly their bytes and quit with 0; each bad case
// (a damaged or cut capsule, a wrong digest, a member that fails its CRC, a target folder that
// cannot be written, a manifest path that leaves the target, links and planted files in the
// target folder, a file-size limit, a NUL in a path, a patch on the wrong base, a signal in
// the middle of a member) must end with its own text and exit code and leave no file in the
// target folder that is not whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "e2e/demo_manifest.h"
#include "e2e/process.h"
#include "engine/project.h"

namespace
{
// The user the installer runs as when the test runs as root, for whom no folder is unwritable.
constexpr uid_t kNobody = 65534;

// Runs a shell command line; true when it exits with 0.
bool Shell(const std::string &command) { return system(command.c_str()) == 0; }

// The names in a folder, without "." and "..".
std::vector<std::string> FolderNames(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (struct dirent *entry = readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    closedir(dir);
    return names;
}

class InstallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-installer-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        char *resolved = realpath(name, nullptr);
        ASSERT_NE(resolved, nullptr);
        folder_ = resolved;
        free(resolved);
        // Readable by every user, so the installer can also run as one that is not root.
        ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
        installer_ = folder_ + "/demo-installer";
        target_ = folder_ + "/target";
        ASSERT_EQ(mkdir(target_.c_str(), 0755), 0);
    }

    void TearDown() override
    {
        chmod(target_.c_str(), 0755);
        RemoveTree(folder_);
    }

    // Packs the demo installer, with a capsule or a payload of the test's own when given.
    void Pack(const std::string &options = "")
    {
        std::string command = Quoted(kDemo + "/pack") + " " + Quoted(ZV_ZOVALIN) + " " + Quoted(installer_) +
                              " --tools " + Quoted(ZV_TOOLS_DIR) + " " + options;
        ASSERT_TRUE(Shell(command)) << command;
    }

    // Makes the demo's payload with a manifest of the test's own; returns the archive's path.
    std::string MakePayload(const std::string &manifest_text)
    {
        std::string manifest = folder_ + "/manifest.txt", payload = folder_ + "/payload.zip";
        EXPECT_TRUE(WriteFile(manifest, manifest_text));
        EXPECT_TRUE(Shell("python3 " + Quoted(kDemo + "/make-payload.py") + " " + Quoted(payload) + " --manifest " +
                          Quoted(manifest)));
        return payload;
    }

    Outcome Install(uid_t as_user = 0)
    {
        return RunProgram(installer_, {"-ui", target_}, folder_, {.as_user = as_user});
    }

    // Rewrites the payload with Python's zipfile, each member's bytes through the expression
    // `data` (the member's name is `name`), every other field as it was.
    void RewritePayload(const std::string &payload, const std::string &expression)
    {
        std::string script = "import sys, zipfile\n"
                             "source = zipfile.ZipFile(sys.argv[1])\n"
                             "members = [(info, source.read(info)) for info in source.infolist()]\n"
                             "source.close()\n"
                             "with zipfile.ZipFile(sys.argv[1], 'w') as out:\n"
                             "    for info, data in members:\n"
                             "        name = info.filename\n"
                             "        out.writestr(info, " + expression + ")\n";
        std::string path = folder_ + "/rewrite.py";
        ASSERT_TRUE(WriteFile(path, script));
        ASSERT_TRUE(Shell("python3 " + Quoted(path) + " " + Quoted(payload)));
    }

    // Every file in the target folder is one the manifest names, with all of its bytes; no
    // other file (a temporary one, a half-written one) is there.
    void ExpectOnlyWholeFiles(size_t expected_count)
    {
        std::map<std::string, std::string> sources;
        for (const Entry &entry : ManifestEntries())
            sources[entry.target] = entry.source;
        std::vector<std::string> names = FolderNames(target_);
        EXPECT_EQ(names.size(), expected_count);
        for (const std::string &name : names)
        {
            SCOPED_TRACE(name);
            auto found = sources.find(name);
            ASSERT_NE(found, sources.end()) << "a file the manifest does not name";
            std::string got, expected;
            ASSERT_TRUE(ReadFile(target_ + "/" + name, got));
            ASSERT_TRUE(ReadFile(found->second, expected));
            EXPECT_TRUE(got == expected) << got.size() << " bytes, expected " << expected.size();
        }
    }

    std::string folder_;
    std::string installer_;
    std::string target_;
};

// Installs every member of the manifest with the bytes the payload holds, the patched file
// with the bytes of the version the patch was made for, and quits with 0.
TEST_F(InstallerTest, InstallsEveryFileOfTheManifest)
{
    Pack();
    Outcome outcome = Install();
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0) << outcome.out;

    std::vector<Entry> entries = ManifestEntries();
    ASSERT_EQ(entries.size(), 5u);
    ExpectOnlyWholeFiles(entries.size());
    for (const Entry &entry : entries)
        EXPECT_EQ(access((target_ + "/" + entry.target).c_str(), F_OK), 0) << entry.target;

    // A line per member and progress lines on the way, then the summary.
    EXPECT_EQ(outcome.out.rfind("reading the manifest manifest.txt\n", 0), 0u) << outcome.out;
    EXPECT_NE(outcome.out.find("extracting docs/readme.txt to readme.txt\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("  data/sample.bin: 40000 of 40000 bytes\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("patching base/settings-1.0.conf into settings.conf\n"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("installed 5 files into " + target_ + "\n"), std::string::npos) << outcome.out;

    // Running again over the installed files replaces them whole.
    outcome = Install();
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    ExpectOnlyWholeFiles(entries.size());
}

// Without "-ui" but with no X display to open, the installer runs as with "-ui": the same lines
// on the standard output, the same files.
TEST_F(InstallerTest, WithoutADisplayRunsAsWithoutAUserInterface)
{
    Pack();
    Outcome with_ui = Install();
    ASSERT_EQ(with_ui.status, 0) << with_ui.out << with_ui.err;
    Outcome outcome = RunProgram("/bin/sh", {"-c", "unset DISPLAY; exec " + Quoted(installer_) + " " + Quoted(target_)},
                                 folder_, {.seconds = 20});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, with_ui.out);
    ExpectOnlyWholeFiles(ManifestEntries().size());
}

TEST_F(InstallerTest, WithoutATargetFolderPrintsItsUsage)
{
    Pack();
    Outcome outcome = RunProgram(installer_, {"-ui"}, folder_);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "usage: demo-installer -ui <target folder>\n");
}

// The capsule in ".project" is damaged: the start-up error names what failed (or, where the
// reader has no text of its own, says "unknown reason") and nothing of the project runs.
TEST_F(InstallerTest, DamagedCapsuleStopsTheStart)
{
    enum Damage
    {
        kLengthWord,   // the length word becomes the case's value
        kTruncated,    // the length word counts only half the capsule
        kBrokenStream, // the deflate stream begins with a block type that does not exist
    };
    struct Case
    {
        const char *what;
        Damage damage;
        uint32_t length_word;
        const char *error;
    };
    const Case cases[] = {
        {"length word 16", kLengthWord, 16, "Initialization Error: installer corrupted\n"},
        {"length word 17", kLengthWord, 17, "Initialization Error: unknown reason\n"},
        {"truncated capsule", kTruncated, 0, "Initialization Error: unknown reason\n"},
        {"broken deflate stream", kBrokenStream, 0, "Initialization Error: unknown reason\n"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        Pack();
        std::string image;
        ASSERT_TRUE(ReadFile(installer_, image));
        uint64_t offset = 0, size = 0;
        ASSERT_TRUE(ZVElfFindSection(reinterpret_cast<const uint8_t *>(image.data()), image.size(), ".project", offset,
                                     size));
        ASSERT_GT(size, 64u);
        uint32_t length = c.length_word;
        if (c.damage == kTruncated)
            length = uint32_t(4 + (size - 4) / 2 / 4 * 4);
        if (c.damage == kBrokenStream)
            image[offset + 4] = char(0xFF);
        else
            for (int i = 0; i < 4; i++)
                image[offset + i] = char(length >> (8 * i));
        ASSERT_TRUE(WriteFile(installer_, image));

        Outcome outcome = Install();
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(outcome.err, c.error);
        EXPECT_EQ(outcome.out, "");
        ExpectOnlyWholeFiles(0);
    }
}

// The capsule cut at any point before its end section stops the start with its error and
// runs nothing, also where the cut falls between two sections. The capsule is read from the
// side file (length word -1), so each cut writes only the capsule.
TEST_F(InstallerTest, CapsuleCutBeforeItsEndRunsNothing)
{
    Pack();
    std::string image;
    ASSERT_TRUE(ReadFile(installer_, image));
    uint64_t offset = 0, size = 0;
    ASSERT_TRUE(ZVElfFindSection(reinterpret_cast<const uint8_t *>(image.data()), image.size(), ".project", offset,
                                 size));
    uint32_t length = uint32_t(uint8_t(image[offset])) | uint32_t(uint8_t(image[offset + 1])) << 8 |
                      uint32_t(uint8_t(image[offset + 2])) << 16 | uint32_t(uint8_t(image[offset + 3])) << 24;
    ASSERT_LE(length, size);
    const std::string capsule = image.substr(offset + 4, length - 4);
    for (int i = 0; i < 4; i++)
        image[offset + i] = char(0xFF);
    ASSERT_TRUE(WriteFile(installer_, image));

    // The stream ends at least 4 zero bytes before the capsule does. Every cut is tried, but
    // the slow starts of the sanitizer build try one in seven.
#if defined(__SANITIZE_ADDRESS__)
    const size_t step = 28;
#else
    const size_t step = 4;
#endif
    for (size_t cut = 4; cut + 8 <= capsule.size(); cut += step)
    {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(WriteFile(installer_ + ".dat", capsule.substr(0, cut)));
        Outcome outcome = Install();
        ASSERT_EQ(outcome.status, 255) << outcome.out;
        ASSERT_EQ(outcome.err.rfind("Initialization Error: ", 0), 0u) << outcome.err;
        ASSERT_EQ(outcome.out, "");
    }
    ExpectOnlyWholeFiles(0);
    ASSERT_TRUE(WriteFile(installer_ + ".dat", capsule));
    EXPECT_EQ(Install().status, 0);
}

// The project's scripts run only under a digest that matches: a wrong digest, or none at all
// after the startup script, stops the start before any of them runs.
TEST_F(InstallerTest, ProjectWithoutAMatchingDigestStopsTheStart)
{
    struct Case
    {
        const char *what;
        const char *digest_sections; // what comes between the startup script and the end
        const char *error;
    };
    std::string digest = folder_ + "/digest.bin";
    ASSERT_TRUE(WriteFile(digest, std::string(16, '\x5A')));
    const std::string wrong = "section 2 " + Quoted(digest);
    const Case cases[] = {
        {"wrong digest", wrong.c_str(), "Initialization Error: project checksum mismatch\n"},
        {"no digest", "", "Initialization Error: failed to read project checksum\n"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string capsule = folder_ + "/project.capsule";
        std::string command = Quoted(std::string(ZV_TOOLS_DIR) + "/zv-capsule") + " " + Quoted(capsule) +
                              " prologue main " + Quoted(kDemo + "/installer.zv") + " aux " +
                              Quoted(kDemo + "/manifest_rules.zv") + " aux " + Quoted(kDemo + "/report.zv") +
                              " script " + Quoted(kDemo + "/startup.txt") + " " + c.digest_sections + " end";
        ASSERT_TRUE(Shell(command)) << command;
        Pack("--capsule " + Quoted(capsule));

        Outcome outcome = Install();
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(outcome.err, c.error);
        EXPECT_EQ(outcome.out, "");
        ExpectOnlyWholeFiles(0);
    }
}

// A script error (here: the report helpers are missing) ends the install with its own code
// instead of leaving the installer waiting with its stack open.
TEST_F(InstallerTest, ScriptErrorEndsTheInstall)
{
    std::string report = folder_ + "/report.zv", capsule = folder_ + "/project.capsule";
    ASSERT_TRUE(WriteFile(report, "script \"Installer Report\"\n"));
    std::string command = Quoted(std::string(ZV_TOOLS_DIR) + "/zv-capsule") + " " + Quoted(capsule) + " prologue main " +
                          Quoted(kDemo + "/installer.zv") + " aux " + Quoted(kDemo + "/manifest_rules.zv") + " aux " +
                          Quoted(report) + " script " + Quoted(kDemo + "/startup.txt") + " digest end";
    ASSERT_TRUE(Shell(command)) << command;
    Pack("--capsule " + Quoted(capsule));

    Outcome outcome = Install();
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.out.rfind("script error ", 0), 0u) << outcome.out;
    ExpectOnlyWholeFiles(0);
}

// A member whose stored CRC-32 does not match its bytes: the extraction fails with the
// result's text, the members before it are whole, and the failed one leaves nothing behind.
TEST_F(InstallerTest, MemberFailingItsCrcStopsTheInstall)
{
    std::string manifest;
    ASSERT_TRUE(ReadFile(kDemo + "/manifest.txt", manifest));
    std::string payload = MakePayload(manifest);
    // Python's zipfile changes the CRC in the local header and in the central directory alike.
    std::string script = "import struct, sys\n"
                         "data = bytearray(open(sys.argv[1], 'rb').read())\n"
                         "name = b'data/table.csv'\n"
                         "for signature, crc_at, name_at in ((b'PK\\x03\\x04', 14, 30), (b'PK\\x01\\x02', 16, 46)):\n"
                         "    at = data.find(signature)\n"
                         "    while at >= 0:\n"
                         "        if data[at + name_at:at + name_at + len(name)] == name:\n"
                         "            crc = struct.unpack_from('<I', data, at + crc_at)[0]\n"
                         "            struct.pack_into('<I', data, at + crc_at, crc ^ 0x00010000)\n"
                         "        at = data.find(signature, at + 4)\n"
                         "open(sys.argv[1], 'wb').write(data)\n";
    std::string script_path = folder_ + "/bad_crc.py";
    ASSERT_TRUE(WriteFile(script_path, script));
    ASSERT_TRUE(Shell("python3 " + Quoted(script_path) + " " + Quoted(payload)));
    // Python's zipfile agrees that the member is now bad.
    ASSERT_FALSE(Shell("python3 -c \"import zipfile,sys; zipfile.ZipFile(sys.argv[1]).read('data/table.csv')\" " +
                       Quoted(payload) + " 2>/dev/null"));
    Pack("--payload " + Quoted(payload));

    Outcome outcome = Install();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "");
    const std::string tail = "extracting data/table.csv to table.csv\n";
    size_t at = outcome.out.find(tail);
    ASSERT_NE(at, std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - 15), "extract failed\n") << outcome.out;
    // readme.txt and sample.bin came before it.
    ExpectOnlyWholeFiles(2);
}

// No file can be made in the target folder: the first extraction fails and nothing is left.
TEST_F(InstallerTest, UnwritableTargetFolderStopsTheInstall)
{
    Pack();
    ASSERT_EQ(chmod(target_.c_str(), 0555), 0);
    // Root writes into any folder, so then the installer runs as a user who cannot.
    Outcome outcome = Install(geteuid() == 0 ? kNobody : 0);
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    std::string manifest;
    ASSERT_TRUE(ReadFile(kDemo + "/manifest.txt", manifest));
    const std::string size = std::to_string(manifest.size());
    EXPECT_EQ(outcome.out, "reading the manifest manifest.txt\n  manifest.txt: " + size + " of " + size +
                               " bytes\nextracting docs/readme.txt to readme.txt\ncould not open file\n");
    ExpectOnlyWholeFiles(0);
}

// A manifest path that would leave the target folder is refused before anything is written.
TEST_F(InstallerTest, RefusesManifestPathsThatLeaveTheTarget)
{
    struct Case
    {
        const char *path;
    };
    const Case cases[] = {{"../escape.txt"}, {"docs/../../escape.txt"}, {"/tmp/escape.txt"}, {"C:escape.txt"}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string manifest = std::string("file\tdocs/readme.txt\treadme.txt\nfile\tdata/table.csv\t") + c.path + "\n";
        Pack("--payload " + Quoted(MakePayload(manifest)));
        Outcome outcome = Install();
        EXPECT_EQ(outcome.status, 3);
        // The manifest is read (and reported), then refused before any member is extracted.
        EXPECT_EQ(outcome.out, "reading the manifest manifest.txt\n  manifest.txt: " + std::to_string(manifest.size()) +
                                   " of " + std::to_string(manifest.size()) +
                                   " bytes\nmanifest path leaves the target folder: " + c.path + "\n");
        ExpectOnlyWholeFiles(0);
        EXPECT_NE(access((folder_ + "/escape.txt").c_str(), F_OK), 0);
    }
}

// A patch applied to a base it was not made for makes a file whose digest is not the one in the
// manifest: the install stops and the file that was there stays as it was.
TEST_F(InstallerTest, PatchedFileThatDiffersFromItsDigestIsRefused)
{
    std::string manifest;
    ASSERT_TRUE(ReadFile(kDemo + "/manifest.txt", manifest));
    std::string payload = MakePayload(manifest);
    RewritePayload(payload, "bytes([data[0] ^ 1]) + data[1:] if name == 'base/settings-1.0.conf' else data");
    Pack("--payload " + Quoted(payload));
    ASSERT_TRUE(WriteFile(target_ + "/settings.conf", "the old settings\n"));

    Outcome outcome = Install();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "");
    const std::string tail = "patching base/settings-1.0.conf into settings.conf\n"
                             "patched file differs from its digest: settings.conf\n";
    ASSERT_GE(outcome.out.size(), tail.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - tail.size()), tail) << outcome.out;
    std::string settings;
    ASSERT_TRUE(ReadFile(target_ + "/settings.conf", settings));
    EXPECT_EQ(settings, "the old settings\n");
    std::vector<std::string> names = FolderNames(target_);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"readme.txt", "sample.bin", "settings-1.0.conf", "settings.conf",
                                               "table.csv"}));
}

// What sits in the target folder leads no file elsewhere: a link to a folder outside is not
// followed (the entry fails), a link at a file's name is replaced, not written through, and a
// planted set-user-ID file at a name gives the new file none of its mode.
TEST_F(InstallerTest, InstallFollowsNoLinkInTheTargetFolder)
{
    std::string manifest;
    ASSERT_TRUE(ReadFile(kDemo + "/manifest.txt", manifest));
    Pack("--payload " + Quoted(MakePayload(manifest + "file\tdocs/readme.txt\tsub/readme.txt\n")));
    std::string outside = folder_ + "/outside";
    ASSERT_TRUE(Shell("mkdir " + Quoted(outside) + " && printf victim > " + Quoted(outside + "/victim") +
                      " && chmod 600 " + Quoted(outside + "/victim") + " && cd " + Quoted(target_) +
                      " && ln -s ../outside sub && ln -s ../outside/victim readme.txt && printf planted > table.csv"
                      " && chmod 4755 table.csv"));
    // Run as root, the planted file belongs to another user, as a rival's would.
    if (geteuid() == 0)
        ASSERT_EQ(chown((target_ + "/table.csv").c_str(), kNobody, kNobody), 0);
    else
        std::printf("the planted file stays the tester's own: giving it to another user needs root\n");

    Outcome outcome = Install();
    EXPECT_EQ(outcome.status, 1);
    const std::string tail = "extracting docs/readme.txt to sub/readme.txt\ncould not open file\n";
    ASSERT_GE(outcome.out.size(), tail.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - tail.size()), tail) << outcome.out;

    EXPECT_EQ(FolderNames(outside), std::vector<std::string>{"victim"});
    std::string victim;
    ASSERT_TRUE(ReadFile(outside + "/victim", victim));
    EXPECT_EQ(victim, "victim");
    struct stat info;
    ASSERT_EQ(stat((outside + "/victim").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(lstat((target_ + "/readme.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    mode_t mask = umask(022);
    umask(mask);
    ASSERT_EQ(lstat((target_ + "/table.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u & ~mask);
    EXPECT_EQ(info.st_uid, geteuid());
    ASSERT_EQ(unlink((target_ + "/sub").c_str()), 0);
    ExpectOnlyWholeFiles(5);
}

// Under a file-size limit a member that does not fit fails with "extract failed" (the engine
// is not stopped by the signal) and leaves nothing of itself; a target path with a NUL in it
// is refused, not cut at the NUL.
TEST_F(InstallerTest, FileSizeLimitAndNulPathsFailTheEntry)
{
    Pack();
    Outcome outcome = RunProgram(installer_, {"-ui", target_}, folder_, {.file_size_limit = 30000});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    const std::string tail = "extracting data/sample.bin to sample.bin\nextract failed\n";
    ASSERT_GE(outcome.out.size(), tail.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - tail.size()), tail) << outcome.out;
    ExpectOnlyWholeFiles(1);

    Pack("--payload " + Quoted(MakePayload(std::string("file\tdocs/readme.txt\tok\0.txt\n", 28))));
    RemoveTree(target_);
    ASSERT_EQ(mkdir(target_.c_str(), 0755), 0);
    outcome = Install();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out.substr(outcome.out.rfind('\n', outcome.out.size() - 2) + 1), "could not open file\n")
        << outcome.out;
    EXPECT_EQ(FolderNames(target_), std::vector<std::string>{});
}

// An install stopped by a signal in the middle of a large member leaves nothing in the target
// folder: the member's new file has no name until it is whole.
TEST_F(InstallerTest, InstallStoppedBySignalLeavesNothing)
{
    std::string payload = folder_ + "/big.zip";
    ASSERT_TRUE(Shell("python3 -c \"import sys, zipfile\n"
                      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                      "    z.writestr('manifest.txt', 'file\\tbig.bin\\tbig.bin\\n')\n"
                      "    z.writestr('big.bin', bytes(160 << 20))\" " +
                      Quoted(payload)));
    Pack("--payload " + Quoted(payload));
    for (int signal_number : {SIGKILL, SIGTERM, SIGINT, SIGHUP})
    {
        SCOPED_TRACE(signal_number);
        pid_t pid = StartProgram(installer_, {"-ui", target_}, folder_);
        ASSERT_GT(pid, 0);
        // Once a few megabytes of the member have arrived, the signal comes.
        std::string out;
        for (int wait = 0; wait < 20000 && out.find("  big.bin: 4") == std::string::npos; wait++)
        {
            usleep(1000);
            ReadFile(folder_ + "/stdout", out);
        }
        kill(pid, signal_number);
        Outcome outcome = FinishProgram(pid, folder_);
        EXPECT_EQ(outcome.out.find("installed"), std::string::npos) << "the install ended before the signal";
        EXPECT_EQ(FolderNames(target_), std::vector<std::string>{});
    }
    Outcome outcome = Install();
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_EQ(FolderNames(target_), std::vector<std::string>{"big.bin"});
}

// A main stack whose script does not parse has no handlers: without a user interface the
// engine says so on standard error with the line, the column and the stack, so the installer
// is never silent. A helper stack ends the run (the main stack cannot).
TEST_F(InstallerTest, MainStackThatDoesNotParseSaysWhere)
{
    struct Case
    {
        const char *script;
        const char *where;
    };
    const Case cases[] = {
        // "tick" is a function word, not a handler name.
        {"on tick\nend tick\n", "line 1, column 1"},
        // A line is not part of an item.
        {"on startUp\n   put line 2 of item 2 of u\nend startUp\n", "line 2, column 15"},
    };
    std::string stopper = folder_ + "/stopper.zv", startup = folder_ + "/startup.txt";
    ASSERT_TRUE(WriteFile(stopper, "script \"Stopper\"\non stopNow\n   quit 5\nend stopNow\n"));
    ASSERT_TRUE(WriteFile(startup, "send \"stopNow\" to stack \"Stopper\" in 200 milliseconds\n"));
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.script);
        std::string main = folder_ + "/installer.zv", capsule = folder_ + "/project.capsule";
        ASSERT_TRUE(WriteFile(main, std::string("script \"Demo Installer\"\n") + c.script));
        std::string command = Quoted(std::string(ZV_TOOLS_DIR) + "/zv-capsule") + " " + Quoted(capsule) +
                              " prologue main " + Quoted(main) + " aux " + Quoted(stopper) + " script " +
                              Quoted(startup) + " digest end";
        ASSERT_TRUE(Shell(command)) << command;
        Pack("--capsule " + Quoted(capsule));
        Outcome outcome = RunProgram(installer_, {"-ui", target_}, folder_, {.seconds = 20});
        EXPECT_EQ(outcome.status, 5);
        EXPECT_EQ(outcome.err, installer_ + ": Script parsing error at " + c.where + " in stack \"Demo Installer\"\n");
        ExpectOnlyWholeFiles(0);
    }
}
// The payload of a product laid out in folders: each member is named by its target path, so
// bsdtar extracting the same archive shows what the install must leave. A member named by
// `bad` gets a wrong CRC-32 in both of its headers.
void WriteTreePayload(const std::string &payload, const std::vector<std::string> &targets, const std::string &bad)
{
    std::string command = "python3 -c \"import os, struct, sys, zipfile\n"
                          "out, bad, names = sys.argv[1], sys.argv[2].encode(), sys.argv[3:]\n"
                          "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    z.writestr('manifest.txt', ''.join('file\\t%s\\t%s\\n' % (n, n) for n in names))\n"
                          "    for i, n in enumerate(names):\n"
                          "        z.writestr(n, os.urandom(3000 * i + 17) + bytes(70000))\n"
                          "data = bytearray(open(out, 'rb').read())\n"
                          "for signature, crc_at, length_at in ((b'PK\\x03\\x04', 14, 26), (b'PK\\x01\\x02', 16, 28)):\n"
                          "    at = data.find(signature)\n"
                          "    while bad and at >= 0:\n"
                          "        name_at = length_at + (4 if signature[3] == 4 else 18)\n"
                          "        if struct.unpack_from('<H', data, at + length_at)[0] == len(bad) and "
                          "data[at + name_at:at + name_at + len(bad)] == bad:\n"
                          "            struct.pack_into('<I', data, at + crc_at, struct.unpack_from('<I', data, at + crc_at)[0] ^ 1)\n"
                          "        at = data.find(signature, at + 4)\n"
                          "open(out, 'wb').write(data)\" " +
                          Quoted(payload) + " " + Quoted(bad);
    for (const std::string &target : targets)
        command += " " + Quoted(target);
    ASSERT_TRUE(Shell(command)) << command;
}

// What a folder holds, one line per entry below it: its kind (d, f or l) and its path.
std::string TreeListing(const std::string &folder)
{
    std::string listing, path = folder + "/../listing.txt";
    EXPECT_TRUE(Shell("cd " + Quoted(folder) + " && find . -mindepth 1 -printf '%y %P\\n' | LC_ALL=C sort > " +
                      Quoted(path)));
    EXPECT_TRUE(ReadFile(path, listing));
    return listing;
}

// Targets in sub-folders: the installer makes every folder a target needs inside the target
// folder, never through a link or over a file planted in a folder's place, and the folders made
// for a member that fails are gone again, while those holding files installed before it stay.
TEST_F(InstallerTest, MakesTheFoldersOfItsTargets)
{
    struct Case
    {
        const char *what;
        std::vector<std::string> targets;
        const char *planted;  // shell commands run in the target folder first
        const char *bad;      // the member whose CRC-32 is made wrong
        int status;
        const char *last_line;
        const char *listing;  // the target folder afterwards
    };
    const Case cases[] = {
        {"folders made", {"lib/x.so", "share/doc/readme.txt", "share/doc/more/notes.txt", "top.txt", "lib/y.so"}, "",
         "", 0, "", "d lib\nd share\nd share/doc\nd share/doc/more\nf lib/x.so\nf lib/y.so\nf share/doc/more/notes.txt\n"
         "f share/doc/readme.txt\nf top.txt\n"},
        {"a link in a folder's place", {"share/doc/readme.txt"}, "mkdir share && ln -s ../../outside share/doc", "", 1,
         "could not open file\n", "d share\nl share/doc\n"},
        {"a file in a folder's place", {"top.txt", "lib/x.so"}, "printf planted > lib", "", 1, "could not open file\n",
         "f lib\nf top.txt\n"},
        {"a failed member in new folders", {"lib/a.so", "opt/app/deep/c.bin"}, "", "opt/app/deep/c.bin", 1,
         "extract failed\n", "d lib\nf lib/a.so\n"},
        {"a failed member beside an installed one", {"lib/a.so", "lib/b.so"}, "", "lib/b.so", 1, "extract failed\n",
         "d lib\nf lib/a.so\n"},
    };
    const std::string outside = folder_ + "/outside", payload = folder_ + "/tree.zip", judged = folder_ + "/bsdtar";
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        RemoveTree(target_);
        RemoveTree(outside);
        ASSERT_EQ(mkdir(target_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
        ASSERT_TRUE(Shell("cd " + Quoted(target_) + " && true " + (*c.planted != '\0' ? "&& " : "") + c.planted));
        WriteTreePayload(payload, c.targets, c.bad);
        Pack("--payload " + Quoted(payload));

        Outcome outcome = Install();
        EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
        EXPECT_EQ(outcome.err, "");
        const std::string tail = *c.last_line != '\0' ? c.last_line : "installed " + std::to_string(c.targets.size()) +
                                                                          " files into " + target_ + "\n";
        ASSERT_GE(outcome.out.size(), tail.size());
        EXPECT_EQ(outcome.out.substr(outcome.out.size() - tail.size()), tail) << outcome.out;
        EXPECT_EQ(TreeListing(target_), c.listing);
        EXPECT_EQ(FolderNames(outside), std::vector<std::string>{});
        if (c.status == 0)
        {
            // Every file holds the bytes bsdtar takes from the same archive.
            RemoveTree(judged);
            ASSERT_TRUE(Shell("mkdir " + Quoted(judged) + " && bsdtar -xf " + Quoted(payload) + " -C " + Quoted(judged) +
                              " && rm " + Quoted(judged + "/manifest.txt") + " && diff -r " + Quoted(judged) + " " +
                              Quoted(target_)));
        }
    }
}
// Run as root, the target folder on the command line leads nowhere another user chose: a link
// planted in a sticky folder that all can write is followed only when it is root's, and a
// target folder that another user owns, or that its group or others can write, is refused
// before anything is put in it.
TEST_F(InstallerTest, TargetFolderIsNoOtherUsers)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "planting another user's links and folders needs root";
    struct Case
    {
        const char *what;
        const char *target;      // below the test's folder
        const char *link;        // shared/app becomes a link to this folder, when given
        uid_t link_owner;
        int status;
        const char *last_line;   // "" when the install succeeds
    };
    const Case cases[] = {
        {"another user's link to a folder of theirs", "shared/app", "theirs", kNobody, 1, "can't open directory\n"},
        {"another user's link to a folder of root's", "shared/app", "roots", kNobody, 1, "can't open directory\n"},
        {"root's link to a folder of root's", "shared/app", "roots", 0, 0, ""},
        {"a folder of another user's", "theirs", nullptr, 0, 1, "target folder is not safe\n"},
        {"a folder others can write", "open", nullptr, 0, 1, "target folder is not safe\n"},
        {"a folder its group can write", "group", nullptr, 0, 1, "target folder is not safe\n"},
    };
    Pack();
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Shell("cd " + Quoted(folder_) + " && rm -rf shared theirs roots open group && mkdir -m 1777 shared"
                          " && mkdir -m 0755 theirs roots && mkdir -m 0777 open && mkdir -m 0775 group && chown " +
                          std::to_string(kNobody) + " theirs && chmod 0777 theirs"));
        if (c.link != nullptr)
        {
            std::string link = folder_ + "/shared/app";
            ASSERT_EQ(symlink((folder_ + "/" + c.link).c_str(), link.c_str()), 0);
            ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
        }
        if (std::string(c.target) == "theirs")
            ASSERT_EQ(chmod((folder_ + "/theirs").c_str(), 0755), 0);
        Outcome outcome = RunProgram(installer_, {"-ui", folder_ + "/" + c.target}, folder_);
        EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
        const std::string tail = *c.last_line != '\0' ? c.last_line : "installed 5 files into " + folder_ + "/" + c.target + "\n";
        ASSERT_GE(outcome.out.size(), tail.size());
        EXPECT_EQ(outcome.out.substr(outcome.out.size() - tail.size()), tail) << outcome.out;
        for (const char *folder : {"theirs", "open", "group"})
            EXPECT_EQ(FolderNames(folder_ + "/" + folder), std::vector<std::string>{}) << folder;
        EXPECT_EQ(FolderNames(folder_ + "/roots").size(), c.status == 0 ? 5u : 0u);
    }
}
} // namespace
