// Tests of the embedded project loader: the ".project" section and its length word, the side
// file, the sections of the capsule handed to the object model's services in order, the digest
// checked before the startup script runs, every failure text, and installers made by the
// packer from a copy of the engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

#include "system/capsule_fixture.h"
#include "foundation/foundation.h"
#include "system/capsule.h"
#include "engine/engine.h"
#include "engine/project.h"
#include "support/wired_scope.h"

namespace
{

// Stand-ins for stacks: the loader only passes them on.
char g_stack_storage[2];
ZVStack *const kMainStack = reinterpret_cast<ZVStack *>(&g_stack_storage[0]);
ZVStack *const kAuxiliaryStack = reinterpret_cast<ZVStack *>(&g_stack_storage[1]);

struct ServiceLog
{
    std::vector<std::string> events;
    bool main_streamed = false;
    size_t main_size = 0;
};
ServiceLog g_log;

std::string ReadWhole(ZVStreamHandle *stream)
{
    std::string content;
    char buffer[4096];
    for (;;)
    {
        uint32_t got = 0;
        if (ZVStreamRead(buffer, sizeof(buffer), stream, got) == kZVStreamStatusError || got == 0)
            break;
        content.append(buffer, got);
    }
    return content;
}

// No object model: no stack can be read, nothing runs, nothing opens; the quit flag is the
// engine's.
class NoObjectModel : public ZVProjectHost
{
public:
    int32_t ReadStack(ZVStreamHandle *, ZVStack *&) override { return 2; }
    int32_t LoadStack(ZVStreamHandle *, ZVStack *&) override { return 2; }
    void RunScript(ZVStack *, ZVStringRef) override {}
    void SetHomeAndDefaultStack(ZVStack *) override {}
    void SetFolders(const char *, const char *) override {}
    void ResetImageCache() override {}
    void RealizeColors(ZVStack *) override {}
    void ResetCursors() override {}
    void SendStartup() override {}
    bool GetQuitFlag() override { return ZVEngineQuitFlag != 0; }
    void OpenStack(ZVStack *) override {}
};

// An object model whose stack files are any text; one that begins "bad" cannot be read.
class FakeObjectModel final : public NoObjectModel
{
public:
    int32_t ReadStack(ZVStreamHandle *stream, ZVStack *&r_stack) override
    {
        g_log.main_streamed = stream->GetNativeHandle() == nullptr;
        std::string content = ReadWhole(stream);
        g_log.main_size = content.size();
        if (content.compare(0, 3, "bad") == 0)
            return 2;
        g_log.events.push_back("main:" + (content.size() > 40 ? std::to_string(content.size()) : content));
        r_stack = kMainStack;
        return 0;
    }

    int32_t LoadStack(ZVStreamHandle *stream, ZVStack *&r_stack) override
    {
        std::string content = ReadWhole(stream);
        if (content.compare(0, 3, "bad") == 0)
            return 2;
        g_log.events.push_back("aux:" + content);
        r_stack = kAuxiliaryStack;
        return 0;
    }

    void RunScript(ZVStack *stack, ZVStringRef statements) override
    {
        char *text = nullptr;
        ASSERT_TRUE(ZVStringConvertToCString(statements, text));
        g_log.events.push_back(std::string("script:") + text + (stack == kMainStack ? "" : " on another stack"));
        ZVMemoryDeallocate(text);
    }

    void SetHomeAndDefaultStack(ZVStack *stack) override
    {
        g_log.events.push_back(stack == kMainStack ? "home" : "home of another");
    }
};

// The ".project" section over a capsule: the length word counts itself.
Bytes ProjectSection(const Bytes &capsule)
{
    uint32_t length = uint32_t(capsule.size() + 4);
    Bytes section(length);
    for (int i = 0; i < 4; i++)
        section[i] = uint8_t(length >> 8 * i);
    std::copy(capsule.begin(), capsule.end(), section.begin() + 4);
    return section;
}

std::string Join(const std::vector<std::string> &events)
{
    std::string joined;
    for (const std::string &event : events)
        joined += (joined.empty() ? "" : " | ") + event;
    return joined;
}

class ProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        fake_scope.emplace(ZVTheProjectHost, &fake);
        g_log = ServiceLog();
        folder_ = MakeTemporaryFolder();
        ASSERT_FALSE(folder_.empty());
    }

    void TearDown() override
    {
        fake_scope.reset();
        RemoveFolder(folder_);
        ZVFoundationFinalize();
    }

    // Loads a section; the text of the failure, "" for none, or "loaded".
    std::string Load(const Bytes &section, const std::string &executable = "/nonexistent/engine")
    {
        ZVStack *main_stack = nullptr;
        const char *error = nullptr;
        if (ZVProjectLoadFromSection(section.data(), section.size(), executable.c_str(), main_stack, error))
            return main_stack == kMainStack ? "loaded" : "loaded another stack";
        return error != nullptr ? error : "";
    }

    std::string folder_;
    FakeObjectModel fake;
    std::optional<ZVWiredScope<ZVProjectHost>> fake_scope;
};

// The project of an installer, in the order it is stored: the stacks are handed over as they
// come and the startup script runs on the main stack once the digest has matched.
CapsuleBuilder InstallerProject()
{
    CapsuleBuilder builder;
    builder.Section(1, Bytes{0})
        .Section(3, "the main stack")
        .Section(6, "library one")
        .Section(6, "library two")
        .Section(8, BytesOf(std::string("insert script of stack 1 into back\0", 36)))
        .Digest()
        .Section(0, Bytes{});
    return builder;
}

TEST_F(ProjectTest, LoadsTheSectionsInOrder)
{
    EXPECT_EQ(Load(ProjectSection(InstallerProject().Deflated())), "loaded");
    EXPECT_EQ(Join(g_log.events), "main:the main stack | home | aux:library one | aux:library two | "
                                  "script:insert script of stack 1 into back | home");
    EXPECT_EQ(ZVProjectGetMainStack(), kMainStack);
}

// Every failure has its text, and no script runs when the load fails before its digest.
TEST_F(ProjectTest, FailsWithTheTextOfEachFault)
{
    struct Case
    {
        const char *name;
        CapsuleBuilder capsule;
        const char *error;
    };
    auto project = [] { return CapsuleBuilder().Section(1, Bytes{0}).Section(3, "stack"); };
    const std::string script("go\0", 3);
    std::vector<Case> cases = {
        {"a section after the end", project().Digest().Section(0, Bytes{}).Section(6, "late"),
         "unexpected data encountered"},
        {"a second end", project().Section(0, Bytes{}).Section(0, Bytes{}), "unexpected data encountered"},
        {"an empty prologue", CapsuleBuilder().Section(1, Bytes{}).Section(3, NoiseBytes(100, 1)), "failed to read project prologue"},
        {"a short digest", project().Section(2, Bytes(8, 0)), "failed to read project checksum"},
        {"a wrong digest", project().Section(8, BytesOf(script)).Digest(true).Section(0, Bytes{}),
         "project checksum mismatch"},
        {"a main stack that cannot be read", CapsuleBuilder().Section(3, "bad stack"),
         "failed to read project stack"},
        {"an auxiliary stack that cannot be loaded", project().Section(6, "bad"),
         "failed to read auxillary stack"},
        {"a startup script cut short", project().Header(8, 100).Raw(BytesOf("go")),
         "failed to read startup script"},
        {"an unknown section type", project().Section(5, "?"), "unrecognized section encountered"},
        {"an extended unknown type", project().Section(300, BytesOf("?"), true), "unrecognized section encountered"},
        {"no main stack", CapsuleBuilder().Section(1, Bytes{0}).Digest().Section(0, Bytes{}),
         "failed to read project stack"},
        {"a startup script that no digest covers", project().Section(8, BytesOf(script)).Section(0, Bytes{}),
         "failed to read project checksum"},
        {"a startup script after the digest", project().Digest().Section(8, BytesOf(script)).Section(0, Bytes{}),
         "failed to read project checksum"},
        {"a startup script before the main stack",
         CapsuleBuilder().Section(8, BytesOf(script)).Digest().Section(3, "stack").Section(0, Bytes{}),
         "failed to read project stack"},
        {"a capsule that stops before its end section", project().Section(8, BytesOf(script)).Digest(),
         "installer corrupted"},
        {"a main stack longer than a section may be", CapsuleBuilder().Header(3, kZVProjectMaximumSection + 1),
         "failed to read project stack"},
        {"an auxiliary stack longer than a section may be", project().Header(6, kZVProjectMaximumSection + 1),
         "failed to read auxillary stack"},
        {"a deflate stream cut short",
         CapsuleBuilder().Section(1, Bytes{0}).Section(3, NoiseBytes(5000, 2)).Section(8, BytesOf(script)).Digest(),
         ""},
    };
    for (Case &c : cases)
    {
        g_log = ServiceLog();
        Bytes deflated = c.capsule.Deflated();
        if (std::string(c.name) == "a deflate stream cut short")
            deflated.resize(deflated.size() / 2 / 4 * 4);
        EXPECT_EQ(Load(ProjectSection(deflated)), c.error) << c.name;
        for (const std::string &event : g_log.events)
            EXPECT_NE(event.compare(0, 7, "script:"), 0) << c.name << ": " << event;
    }
}

// A digest that is the first section is compared with 16 zero bytes; a later startup script
// is covered by a second digest.
TEST_F(ProjectTest, ChecksEveryDigestAgainstWhatCameBefore)
{
    CapsuleBuilder first;
    first.Section(2, Bytes(16, 0)).Section(3, "stack").Digest().Section(0, Bytes{});
    EXPECT_EQ(Load(ProjectSection(first.Deflated())), "loaded");

    Bytes almost_zero(16, 0);
    almost_zero[15] = 1;
    CapsuleBuilder spoiled;
    spoiled.Section(2, almost_zero).Section(3, "stack").Section(0, Bytes{});
    EXPECT_EQ(Load(ProjectSection(spoiled.Deflated())), "project checksum mismatch");

    g_log = ServiceLog();
    CapsuleBuilder twice;
    twice.Section(3, "stack").Digest().Section(8, BytesOf(std::string("again\0", 6))).Digest().Section(0, Bytes{});
    EXPECT_EQ(Load(ProjectSection(twice.Deflated())), "loaded");
    EXPECT_EQ(Join(g_log.events), "main:stack | home | script:again | home");
}

TEST_F(ProjectTest, ChecksTheLengthWord)
{
    Bytes capsule = InstallerProject().Deflated();
    struct Case
    {
        uint32_t length;
        const char *error;
    };
    // 16 is too short to hold a capsule; 17 passes the check and fails in the reader, without
    // a text of its own; a length beyond the section fails before anything is read.
    const Case cases[] = {
        {0, "installer corrupted"},
        {16, "installer corrupted"},
        {17, ""},
        {uint32_t(capsule.size() + 5), "installer corrupted"},
        {0x7FFFFFFF, "installer corrupted"},
    };
    for (const Case &c : cases)
    {
        Bytes section = ProjectSection(capsule);
        for (int i = 0; i < 4; i++)
            section[i] = uint8_t(c.length >> (8 * i));
        EXPECT_EQ(Load(section), c.error) << c.length;
    }
    EXPECT_EQ(Load(Bytes{0x20, 0, 0}), "installer corrupted");
}

// A length word of -1 reads the capsule from the executable's path followed by ".dat".
TEST_F(ProjectTest, ReadsTheSideFile)
{
    const Bytes marker = {0xFF, 0xFF, 0xFF, 0xFF};
    std::string engine = folder_ + "/engine";
    EXPECT_EQ(Load(marker, engine), "") << "a missing side file has no text of its own";
    ASSERT_TRUE(WriteBytes(engine + ".dat", InstallerProject().Deflated()));
    EXPECT_EQ(Load(marker, engine), "loaded");
    ASSERT_TRUE(WriteBytes(engine + ".dat", Bytes{}));
    EXPECT_EQ(Load(marker, engine), "failed to read project stack") << "an empty side file has no main stack";
}

// The running executable carries ".project" with the length word -1, found through its own
// section headers; a shorter name matches the sections it begins.
TEST_F(ProjectTest, FindsTheSectionsOfTheRunningExecutable)
{
    const uint8_t *data = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(ZVFindImageSection(".project", data, size));
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(memcmp(data, "\xFF\xFF\xFF\xFF", 4), 0);
    EXPECT_TRUE(ZVFindImageSection(".proj", data, size));
    EXPECT_TRUE(ZVFindImageSection(".text", data, size));
    EXPECT_FALSE(ZVFindImageSection(".nosuch", data, size));
}

// Every section readelf lists in the running executable is found by its name, as the first of
// the table whose name begins with the same 8 bytes, with the file's own bytes; only the
// section's own pages are mapped for it, not the file.
TEST_F(ProjectTest, FindsTheSectionsReadelfLists)
{
    Bytes image;
    ASSERT_TRUE(ReadBytes("/proc/self/exe", image));
    struct Section
    {
        std::string name, type;
        uint64_t offset, size;
    };
    std::vector<Section> sections;
    FILE *listing = popen(("readelf -SW /proc/" + std::to_string(getpid()) + "/exe").c_str(), "r");
    ASSERT_NE(listing, nullptr);
    char line[512];
    while (fgets(line, sizeof line, listing) != nullptr)
    {
        char name[128], type[64];
        unsigned long long address, offset, size;
        const char *entry = strchr(line, ']');
        // Entry 0 is the null section, which has no name.
        if (strchr(line, '[') != nullptr && entry != nullptr && strstr(line, "[ 0]") == nullptr &&
            sscanf(entry + 1, "%127s %63s %llx %llx %llx", name, type, &address, &offset, &size) == 5)
            sections.push_back({name, type, offset, size});
    }
    pclose(listing);
    ASSERT_GT(sections.size(), 20u);

    const long page = sysconf(_SC_PAGESIZE);
    size_t found = 0;
    for (const Section &section : sections)
    {
        std::string prefix = section.name.substr(0, 8);
        const Section *first = nullptr;
        for (const Section &other : sections)
            if (first == nullptr && other.name.compare(0, prefix.size(), prefix) == 0)
                first = &other;
        const uint8_t *data = nullptr;
        uint64_t size = 0;
        bool result = ZVFindImageSection(section.name.c_str(), data, size);
        if (first->type == "NOBITS")
        {
            EXPECT_FALSE(result) << section.name;
            continue;
        }
        ASSERT_TRUE(result) << section.name;
        ASSERT_EQ(size, first->size) << section.name;
        EXPECT_EQ(memcmp(data, image.data() + first->offset, size), 0) << section.name;
        found++;
        if (size == 0)
            continue;
        // The mapping that holds the data: from the data's page to the end of its last page.
        uintptr_t start = uintptr_t(data) & ~uintptr_t(page - 1);
        uintptr_t end = (uintptr_t(data) + size + page - 1) & ~uintptr_t(page - 1);
        char expected[64];
        snprintf(expected, sizeof expected, "%lx-%lx r--s ", (unsigned long)start, (unsigned long)end);
        Bytes maps;
        ASSERT_TRUE(ReadBytes("/proc/self/maps", maps));
        EXPECT_NE(std::string(maps.begin(), maps.end()).find(expected), std::string::npos)
            << section.name << ": no view " << expected;
    }
    EXPECT_GT(found, 20u);
}

// One byte of an ELF header spoiled: each makes the section table unreadable.
struct DamagedHeader
{
    const char *name;
    size_t at;
    uint8_t value;
};
const DamagedHeader kDamagedHeaders[] = {
    {"not ELF", 1, 'X'},
    {"32-bit", 4, 1},
    {"big-endian", 5, 2},
    {"section table past the end", 0x2F, 0x7F},
    {"names index past the table", 0x3F, 0xFF},
    {"small entries", 0x3A, 8},
};

// An object file made by the C compiler, with the capsule added by objcopy behind 40 KB of
// another section: the installer's loader reads the file's section headers, not a mapping of
// the whole file; damaged headers make it a corrupted installer.
TEST_F(ProjectTest, LoadsTheProjectOfASmallObjectFile)
{
    std::string object = folder_ + "/small.o", capsule = folder_ + "/project";
    ASSERT_TRUE(WriteBytes(folder_ + "/small.c", BytesOf("int small(void) { return 1; }\n")));
    ASSERT_TRUE(WriteBytes(folder_ + "/filler", Bytes(40 * 1024, 0x5A)));
    ASSERT_TRUE(WriteBytes(capsule, ProjectSection(InstallerProject().Deflated())));
    ASSERT_TRUE(RunCommand("cc -c -o " + object + " " + folder_ + "/small.c && objcopy --add-section .filler=" +
                           folder_ + "/filler --add-section .project=" + capsule + " " + object));
    ZVStack *main_stack = nullptr;
    const char *error = nullptr;
    EXPECT_TRUE(ZVProjectLoadFromExecutable(object.c_str(), main_stack, error)) << (error ? error : "");
    EXPECT_EQ(main_stack, kMainStack);

    Bytes image;
    ASSERT_TRUE(ReadBytes(object, image));
    for (const DamagedHeader &c : kDamagedHeaders)
    {
        Bytes spoiled = image;
        spoiled[c.at] = c.value;
        std::string path = folder_ + "/spoiled";
        ASSERT_TRUE(WriteBytes(path, spoiled));
        error = nullptr;
        EXPECT_FALSE(ZVProjectLoadFromExecutable(path.c_str(), main_stack, error)) << c.name;
        EXPECT_STREQ(error, "installer corrupted") << c.name;
    }
    // Cut inside its section table.
    ASSERT_TRUE(WriteBytes(folder_ + "/cut", Bytes(image.begin(), image.end() - 100)));
    EXPECT_FALSE(ZVProjectLoadFromExecutable((folder_ + "/cut").c_str(), main_stack, error));
    EXPECT_STREQ(error, "installer corrupted");
}

TEST_F(ProjectTest, RefusesDamagedSectionTables)
{
    Bytes image;
    ASSERT_TRUE(ReadBytes("/proc/self/exe", image));
    uint64_t offset, size;
    ASSERT_TRUE(ZVElfFindSection(image.data(), image.size(), ".project", offset, size));
    for (const DamagedHeader &c : kDamagedHeaders)
    {
        Bytes spoiled = image;
        spoiled[c.at] = c.value;
        EXPECT_FALSE(ZVElfFindSection(spoiled.data(), spoiled.size(), ".project", offset, size)) << c.name;
    }
    EXPECT_FALSE(ZVElfFindSection(image.data(), 63, ".project", offset, size));
}

// Installers made by the packer from a copy of the engine: the capsule in ".project" and the
// archive in ".payload", or the capsule beside the installer.
TEST_F(ProjectTest, LoadsInstallersMadeByThePacker)
{
    std::string tools = ZV_TOOLS_DIR;
    std::string capsule = folder_ + "/project.capsule";
    ASSERT_TRUE(WriteBytes(folder_ + "/main", BytesOf("main stack from a file")));
    ASSERT_TRUE(WriteBytes(folder_ + "/aux", BytesOf("an auxiliary stack")));
    ASSERT_TRUE(WriteBytes(folder_ + "/script", BytesOf("start using stack \"aux\"")));
    ASSERT_TRUE(WriteBytes(folder_ + "/payload.zip", BytesOf("PK-like payload bytes")));
    ASSERT_TRUE(RunCommand(tools + "/zv-capsule " + capsule + " prologue main " + folder_ + "/main aux " + folder_ +
                           "/aux script " + folder_ + "/script digest end"));
    Bytes written;
    ASSERT_TRUE(ReadBytes(capsule, written));
    EXPECT_EQ(written.size() % 4, 0u);

    std::string installer = folder_ + "/installer";
    ASSERT_TRUE(RunCommand(tools + "/zv-pack " + ZV_ZOVALIN + " " + installer + " --project " + capsule +
                           " --payload " + folder_ + "/payload.zip"));
    ZVStack *main_stack = nullptr;
    const char *error = nullptr;
    EXPECT_TRUE(ZVProjectLoadFromExecutable(installer.c_str(), main_stack, error)) << (error ? error : "");
    EXPECT_EQ(Join(g_log.events), "main:main stack from a file | home | aux:an auxiliary stack | "
                                  "script:start using stack \"aux\" | home");

    Bytes image;
    ASSERT_TRUE(ReadBytes(installer, image));
    uint64_t offset, size;
    ASSERT_TRUE(ZVElfFindSection(image.data(), image.size(), ".payload", offset, size));
    Bytes payload(image.begin() + offset, image.begin() + offset + size);
    Bytes expected = ProjectSection(BytesOf("PK-like payload bytes"));
    EXPECT_EQ(payload, expected);

    // Packed again with the side-file mark, the installer reads "<installer>.dat".
    g_log = ServiceLog();
    std::string beside = folder_ + "/beside";
    ASSERT_TRUE(RunCommand(tools + "/zv-pack " + installer + " " + beside + " --project-side-file"));
    ASSERT_TRUE(RunCommand("cp " + capsule + " " + beside + ".dat"));
    EXPECT_TRUE(ZVProjectLoadFromExecutable(beside.c_str(), main_stack, error)) << (error ? error : "");
    EXPECT_EQ(g_log.events.size(), 5u);

    // A file without the section is a corrupted installer.
    EXPECT_FALSE(ZVProjectLoadFromExecutable((folder_ + "/main").c_str(), main_stack, error));
    EXPECT_STREQ(error, "installer corrupted");
}

// A project written by Python (zlib raw deflate, struct's big-endian headers, hashlib's MD5)
// with a 600 KB main stack, which reaches the stack reader through a stream, not a buffer.
TEST_F(ProjectTest, LoadsAProjectWrittenByPython)
{
    const char *script = R"(
import hashlib, struct, sys, zlib, random
random.seed(5)
main = bytes(random.getrandbits(8) for _ in range(600 * 1024))
body = bytearray()
def section(kind, data):
    body.extend(struct.pack('>I', kind << 24 | len(data)))
    body.extend(data + b'\0' * (-len(data) % 4))
section(1, b'\0')
section(3, main)
section(6, b'aux')
section(8, b'put 1 into x\0')
section(2, hashlib.md5(bytes(body)).digest())
section(0, b'')
packer = zlib.compressobj(9, zlib.DEFLATED, -15)
stream = packer.compress(bytes(body)) + packer.flush()
stream += b'\0' * (4 + (-(len(stream) + 4)) % 4)
open(sys.argv[1], 'wb').write(struct.pack('<I', len(stream) + 4) + stream)
)";
    ASSERT_TRUE(WriteBytes(folder_ + "/make.py", BytesOf(script)));
    ASSERT_TRUE(RunCommand("python3 " + folder_ + "/make.py " + folder_ + "/section"));
    Bytes section;
    ASSERT_TRUE(ReadBytes(folder_ + "/section", section));
    EXPECT_EQ(Load(section), "loaded");
    EXPECT_EQ(Join(g_log.events), "main:614400 | home | aux:aux | script:put 1 into x | home");
    EXPECT_TRUE(g_log.main_streamed);
    EXPECT_EQ(g_log.main_size, 600u * 1024);
}

// Without an object model that reads stacks, the loader fails cleanly with its text.
TEST_F(ProjectTest, DefaultServicesCannotReadAStack)
{
    NoObjectModel none;
    ZVWiredScope<ZVProjectHost> none_scope(ZVTheProjectHost, &none);
    EXPECT_EQ(Load(ProjectSection(InstallerProject().Deflated())), "failed to read project stack");
}

// The loader opens the main stack only while the quit flag is clear; the flag the engine's
// object model answers is the engine's own, so a quit during "startUp" keeps the stack closed.
TEST_F(ProjectTest, DefaultQuitFlagIsTheEngines)
{
    fake_scope.reset();
    int saved = ZVEngineQuitFlag;
    ZVEngineQuitFlag = 0;
    EXPECT_FALSE(ZVTheProjectHost.Get().GetQuitFlag());
    ZVEngineQuitFlag = 1;
    EXPECT_TRUE(ZVTheProjectHost.Get().GetQuitFlag());
    ZVEngineQuitFlag = saved;
}

} // namespace
