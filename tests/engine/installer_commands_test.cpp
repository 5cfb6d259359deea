// The installer's `_internal` commands run from handler texts through the real parser, against
// payloads made by Python's zipfile and by zip, with patches made by bsdiff. An object stand-in
// runs the handlers of one parsed script, records each "payloadProgress" it is sent and
// collects what the command "collect" is given; files are judged on disk.

#include "engine/installer_commands.h"

#include "foundation/foundation.h"
#include "system/installer_services.h"
#include "system/mode_hooks.h"
#include "system/system_interface.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/internal_command.h"
#include "script/object_hosts.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/variable.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_runner.h"

#include <algorithm>
#include <dirent.h>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::vector<std::string> FolderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    while (dir != nullptr)
    {
        dirent *entry = readdir(dir);
        if (entry == nullptr)
            break;
        if (entry->d_name[0] != '.')
            names.push_back(entry->d_name);
    }
    if (dir != nullptr)
        closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string s_collected;
// Each "payloadProgress" the object was sent: "name:done/total".
std::vector<std::string> s_progress;
// The object's weak handle: it answers none once "vanish" ran.
bool s_alive = true;
int s_handle_dummy = 0;

bool IsWord(ZVNameRef name, const char *word)
{
    return ZVStringIsEqualToCString(ZVNameGetString(name), word, kZVStringOptionCompareCaseless);
}

std::string ParameterTexts(ZVParameter *parameters, const char *separator)
{
    std::string texts;
    for (ZVParameter *parameter = parameters; parameter != nullptr; parameter = parameter->next)
    {
        ZVValueRef value;
        ZVStringRef string;
        if (!ZVParameterCopyValue(parameter, *ZVCurrentExecContext, value))
            return "<failed>";
        bool ok = ZVExecContextConvertToString(*ZVCurrentExecContext, value, string);
        ZVValueRelease(value);
        if (!ok)
            return "<failed>";
        if (parameter != parameters)
            texts += separator;
        texts += Text(string);
        ZVValueRelease(string);
    }
    return texts;
}

std::string ResultText()
{
    ZVVariable *result = ZVVariableLookupGlobalWithCString("ZVresult");
    ZVValueRef value = result != nullptr ? ZVVariableGetValue(result) : nullptr;
    if (value == nullptr)
        return "<none>";
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    ZVStringRef string;
    std::string text = ZVExecContextConvertToString(ctxt, value, string) ? Text(string) : "<none>";
    ZVValueRelease(string);
    ZVExecContextDestroy(ctxt);
    return text;
}

// Collected texts joined by "|".
bool s_any_collected = false;
void Collect(const std::string &text)
{
    if (s_any_collected)
        s_collected += "|";
    s_collected += text;
    s_any_collected = true;
}
void ClearCollected()
{
    s_collected.clear();
    s_any_collected = false;
}

// The object's own handlers; "collect" records its arguments, "collectresult" the result,
// "vanish" deletes the object (its handle then answers none).
ZVExecStatus HandleTestMessage(ZVScriptObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters)
{
    ZVHandler *handler = Lookup(kind, message);
    if (handler != nullptr)
        return ExecuteHandler(object, handler, parameters);
    if (IsWord(message, "collect"))
        Collect(ParameterTexts(parameters, ","));
    else if (IsWord(message, "collectresult"))
        Collect(ResultText());
    else if (IsWord(message, "vanish"))
        s_alive = false;
    else
        return kZVExecStatusNotHandled;
    return kZVExecStatusNormal;
}

class InstallingObject : public ScriptTestObject
{
public:
    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *) override
    {
        return HandleTestMessage(this, kind, message, parameters);
    }
    ZVExecStatus sendmessage(ZVNameRef message, ZVParameter *parameters, bool, bool, bool) override
    {
        if (IsWord(message, "payloadProgress"))
        {
            std::string texts = ParameterTexts(parameters, "/");
            size_t slash = texts.find('/');
            s_progress.push_back(slash == std::string::npos ? texts
                                                            : texts.substr(0, slash) + ":" + texts.substr(slash + 1));
        }
        return HandleTestMessage(this, kZVHandlerLookupMessage, message, parameters);
    }
    ZVObjectHandle *gethandle() override { return reinterpret_cast<ZVObjectHandle *>(&s_handle_dummy); }
};

// The object's handle answers it while it has not vanished.
class VanishingHandles : public ZVWeakHandleHost
{
public:
    ZVScriptObject *HandleObject(ZVObjectHandle *) override { return s_alive ? TheObject() : nullptr; }
    void HandleRelease(ZVObjectHandle *) override {}
};

// The fixtures, made once: a folder with the payloads and the files the tests compare with.
std::string s_folder;

void MakeFixtures()
{
    if (!s_folder.empty())
        return;
    char folder[] = "/tmp/zv-installer-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    s_folder = folder;
    atexit([] { (void)system(("rm -rf " + s_folder).c_str()); });
    std::string script = s_folder + "/make.py";
    WriteFile(script, R"PY(
import os, random, struct, subprocess, sys, zipfile
folder = sys.argv[1]
random.seed(7)
big = bytes(random.getrandbits(8) for _ in range(150000)) + b"tail" * 50000
old = b"".join(b"line %d of the old file\n" % i for i in range(3000))
new = old.replace(b"old", b"new").replace(b"line 1500", b"line fifteen hundred") + b"and more\n"
open(folder + "/big.expected", "wb").write(big)
open(folder + "/old.bin", "wb").write(old)
open(folder + "/new.expected", "wb").write(new)
subprocess.check_call(["bsdiff", folder + "/old.bin", folder + "/new.expected", folder + "/patch.bsdiff"])
subprocess.check_call([sys.executable, sys.argv[2], folder + "/patch.bsdiff", folder + "/patch.bin"])
patch = open(folder + "/patch.bin", "rb").read()
# Several MB, so the new files go to disk in pieces: a text member, and a hand-made patch that
# adds 1 to each byte of a noise base and appends an extra block, with a copy of it whose
# header claims one byte more than its triples make, so it fails once all of them went out.
words = [b"install", b"member", b"folder", b"the", b"of", b"stack"]
large = b" ".join(words[random.randrange(6)] for _ in range(600000))
noise = random.randbytes(1500000)
def grow_patch(claimed):
    control = struct.pack(">iiiiii", 1000000, 0, 0, 500000, 300000, 0)
    head = struct.pack(">IIII", len(control), 1500000, claimed - 1500000, claimed)
    return head + control + b"\x01" * 1500000 + b"x" * (claimed - 1500000)
open(folder + "/grown.expected", "wb").write(noise.translate(bytes((i + 1) & 255 for i in range(256))) + b"x" * 300000)
open(folder + "/large.expected", "wb").write(large)
with zipfile.ZipFile(folder + "/payload.zip", "w") as z:
    z.writestr(zipfile.ZipInfo("manifest.txt"), b"file\tbig.bin\n")
    z.writestr("big.bin", big, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr(zipfile.ZipInfo("text.txt"), b"caf\xe9 au lait")
    z.writestr("app.patch", patch, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("app.old", old, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("bad.patch", b"not a patch at all")
    z.writestr(zipfile.ZipInfo("crc.txt"), b"hello world, checked")
    z.writestr(zipfile.ZipInfo("stored.patch"), patch)
    z.writestr(zipfile.ZipInfo("stored.old"), old)
    # In corrupt.zip this base fails its CRC-32.
    z.writestr(zipfile.ZipInfo("crc.old"), old + b"hello world, checked")
    z.writestr("large.txt", large, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr(zipfile.ZipInfo("noise.old"), noise)
    z.writestr("grow.patch", grow_patch(1800000), compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("short.patch", grow_patch(1800001), compress_type=zipfile.ZIP_DEFLATED)
with zipfile.ZipFile(folder + "/payload.zip") as z:
    lines = [",%u,%u,,%u," % (i.CRC, i.file_size, i.compress_size) for i in z.infolist()]
    open(folder + "/names.expected", "w").write("\x04".join(i.filename for i in z.infolist()))
    open(folder + "/describe.expected", "w").write("\n".join(lines))
# The same archive with one stored byte changed, so that member fails its CRC-32.
data = open(folder + "/payload.zip", "rb").read()
data = data.replace(b"hello world, checked", b"hello World, checked")
# And large.txt's deflated bytes changed three quarters in, after MB of it went out.
with zipfile.ZipFile(folder + "/payload.zip") as z:
    info = z.getinfo("large.txt")
start = info.header_offset + 30 + struct.unpack("<HH", data[info.header_offset + 26:info.header_offset + 30])[0] + \
    struct.unpack("<HH", data[info.header_offset + 26:info.header_offset + 30])[1]
at = start + info.compress_size * 3 // 4
data = data[:at] + bytes([data[at] ^ 0x55]) + data[at + 1:]
open(folder + "/corrupt.zip", "wb").write(data)
open(folder + "/garbage.zip", "wb").write(b"this is no archive" * 10)
)PY");
    std::string command = "python3 " + script + " " + s_folder + " " + ZV_TEST_SOURCE_DIR "/tests/system/bsdiff_to_patch.py";
    ASSERT_EQ(system(command.c_str()), 0);
    // An archive made by zip, with a member deflated by it.
    WriteFile(s_folder + "/zipped.txt", std::string(5000, 'z') + "end");
    command = "cd " + s_folder + " && zip -q -9 zipped.zip zipped.txt";
    ASSERT_EQ(system(command.c_str()), 0);
}

class InstallerCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MakeFixtures();
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVVariable *result;
        ZVNameRef name;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("ZVresult"), 8, name));
        ASSERT_TRUE(ZVVariableEnsureGlobal(name, result));
        ZVValueRelease(name);
        ASSERT_TRUE(ZVInstallerCommandsRegister());
        s_list = &list;
        object = new InstallingObject();
        s_object = object;
        ClearCollected();
        s_progress.clear();
        s_alive = true;
        ZVExecContextInit(ctxt, TheObject(), &list, nullptr);
        work = s_folder + "/work";
        ASSERT_EQ(system(("rm -rf " + work + " && mkdir " + work).c_str()), 0);
    }
    void TearDown() override
    {
        ZVInstallerPayloadClose();
        ZVInternalCommandsClear();
        ZVHandlerlistDestruct(&list);
        s_list = nullptr;
        s_object = nullptr;
        delete object;
        object = nullptr;
        ZVExecContextDestroy(ctxt);
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    bool Parse(const std::string &script)
    {
        ZVHandlerlistDestruct(&list);
        ZVErrorListClear(ZVParseErrorList);
        ZVStringRef text;
        EXPECT_TRUE(ZVStringCreateWithCString(script.c_str(), text));
        bool ok = ZVHandlerlistParse(&list, TheObject(), text);
        ZVValueRelease(text);
        return ok;
    }

    // Parses "on test" with the body (and more handlers) and runs it; answers the status.
    ZVExecStatus Run(const std::string &body, const std::string &more = "")
    {
        std::string script = "on test\n" + body + "\nend test\n" + more;
        if (!Parse(script))
        {
            ADD_FAILURE() << "does not parse: " << script << "\n" << ListText(ZVParseErrorList);
            return kZVExecStatusError;
        }
        ZVHandler *handler = nullptr;
        ctxt.status = kZVExecStatusNormal;
        ZVExecCallHandler(ctxt, false, handler, nullptr, ZVNameLookupCString("test"), 1, 1, false, false);
        return ctxt.status;
    }

    std::string Path(const char *name) const { return s_folder + "/" + name; }
    // The script text of a quoted path.
    std::string Quoted(const std::string &path) const { return "\"" + path + "\""; }
    std::string Open(const char *archive = "payload.zip") const
    {
        return "_internal payload open " + Quoted(Path(archive)) + "\n";
    }

    ZVHandlerlist list;
    ZVExecContext ctxt;
    InstallingObject *object = nullptr;
    VanishingHandles handles;
    ZVWiredScope<ZVWeakHandleHost> handles_scope{ZVTheWeakHandleHost, &handles};
    std::string work;
};

// ---- open, list, describe ------------------------------------------------------------------------

TEST_F(InstallerCommandsTest, ListsAndDescribesMembersAsZipfileSeesThem)
{
    ASSERT_EQ(Run(Open() + "collectresult\n_internal payload list\ncollect it"), kZVExecStatusNormal)
        << ListText(ZVExecutionErrorList);
    EXPECT_EQ(s_collected, "|" + ReadFile(Path("names.expected")));

    std::stringstream lines(ReadFile(Path("describe.expected")));
    const char *members[] = {"manifest.txt", "big.bin", "text.txt", "app.patch", "app.old", "bad.patch", "crc.txt"};
    for (const char *member : members)
    {
        SCOPED_TRACE(member);
        std::string expected;
        std::getline(lines, expected);
        ClearCollected();
        ASSERT_EQ(Run(std::string("_internal payload describe \"") + member + "\"\ncollect it\ncollectresult"),
                  kZVExecStatusNormal);
        // The result stays as the open left it: empty.
        EXPECT_EQ(s_collected, expected + "|");
    }
}

TEST_F(InstallerCommandsTest, ResultTextsOfFailures)
{
    struct Case
    {
        std::string body;
        const char *result;
    };
    const Case cases[] = {
        {"_internal payload list", "payload not open"},
        {"_internal payload describe \"big.bin\"", "payload not open"},
        {"_internal payload extract \"big.bin\"", "payload not open"},
        {"_internal payload extract \"big.bin\" to " + Quoted(work + "/x"), "payload not open"},
        {"_internal payload patch \"app.patch\" to \"app.old\" into " + Quoted(work + "/x"), "payload not open"},
        {"_internal payload open " + Quoted(Path("missing.zip")), "could not load paylod from file"},
        {"_internal payload open " + Quoted(Path("garbage.zip")), "could not open payload"},
        // The test program carries no ".payload" section.
        {"_internal payload open", "could not find payload"},
        {Open() + "_internal payload describe \"nothing.txt\"", "describe failed"},
        {Open() + "_internal payload extract \"nothing.txt\"", "extract failed"},
        {Open() + "_internal payload extract \"big.bin\" to " + Quoted(work + "/no/such/folder/x"),
         "could not open file"},
        {Open() + "_internal payload patch \"app.patch\" to \"nothing\" into " + Quoted(work + "/x"), "patch failed"},
        {Open() + "_internal payload patch \"bad.patch\" to \"app.old\" into " + Quoted(work + "/x"), "patch failed"},
        {Open("corrupt.zip") + "_internal payload extract \"crc.txt\"", "extract failed"},
        // Opening again while a payload is open changes nothing, not even the result.
        {Open() + "_internal payload describe \"nothing.txt\"\n" + Open("garbage.zip"), "describe failed"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.body);
        ZVInstallerPayloadClose();
        ZVResultSetCString("unchanged");
        ClearCollected();
        EXPECT_EQ(Run(c.body + "\ncollectresult"), kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        EXPECT_EQ(s_collected, c.result);
    }
    EXPECT_EQ(FolderEntries(work), std::vector<std::string>());
}

TEST_F(InstallerCommandsTest, OpensArchivesMadeByZip)
{
    ASSERT_EQ(Run(Open("zipped.zip") + "_internal payload list\ncollect it\n_internal payload extract \"zipped.txt\"\n"
                                       "collect it\ncollectresult"),
              kZVExecStatusNormal);
    EXPECT_EQ(s_collected, "zipped.txt|" + std::string(5000, 'z') + "end|");
}

// ---- extract ----------------------------------------------------------------------------------

TEST_F(InstallerCommandsTest, ExtractsIntoItOneCharacterPerByte)
{
    ASSERT_EQ(Run(Open() + "_internal payload extract \"text.txt\"\ncollect it\ncollectresult"), kZVExecStatusNormal);
    EXPECT_EQ(s_collected, "caf\xe9 au lait|");
    EXPECT_EQ(s_progress, std::vector<std::string>({"text.txt:12/12"}));
}

// An extraction into it that fails part way leaves it empty, never holding the part that came.
TEST_F(InstallerCommandsTest, AFailedExtractionIntoItLeavesItEmpty)
{
    // crc.txt fails its check at its end, large.txt its inflation after MB of it went out.
    for (const char *member : {"crc.txt", "large.txt"})
    {
        SCOPED_TRACE(member);
        ZVInstallerPayloadClose();
        ClearCollected();
        ASSERT_EQ(Run("put \"before\" into it\n" + Open("corrupt.zip") + "_internal payload extract \"" + member +
                      "\"\ncollect the length of it\ncollectresult"),
                  kZVExecStatusNormal);
        EXPECT_EQ(s_collected, "0|extract failed");
    }
}

TEST_F(InstallerCommandsTest, ExtractsIntoAFileWithProgressMessages)
{
    std::string target = work + "/big.bin";
    WriteFile(target, "an older file");
    // "it" is emptied also when a file is the target.
    std::string more = "on payloadProgress pName, pDone, pTotal\ncollect pName & \":\" & pDone\nend payloadProgress\n";
    ASSERT_EQ(Run(Open() + "_internal payload list\n_internal payload extract \"big.bin\" to " + Quoted(target) +
                      "\ncollect \"it=\" & it\ncollectresult",
                  more),
              kZVExecStatusNormal)
        << ListText(ZVExecutionErrorList);
    EXPECT_TRUE(ReadFile(target) == ReadFile(Path("big.expected"))) << "the file differs";
    EXPECT_EQ(FolderEntries(work), std::vector<std::string>({"big.bin"}));

    // Chunks of at most 64 KB, counted up to the whole size, each sent as it arrives.
    const uint32_t total = uint32_t(ReadFile(Path("big.expected")).size());
    ASSERT_GE(s_progress.size(), size_t(total / 65536));
    uint32_t previous = 0;
    for (const std::string &progress : s_progress)
    {
        ASSERT_EQ(progress.rfind("big.bin:", 0), 0u) << progress;
        uint32_t done = uint32_t(std::stoul(progress.substr(8)));
        EXPECT_EQ(progress.substr(progress.find('/')), "/" + std::to_string(total));
        EXPECT_GT(done, previous);
        EXPECT_LE(done - previous, 65536u);
        previous = done;
    }
    EXPECT_EQ(previous, total);
    EXPECT_NE(s_collected.find("big.bin:" + std::to_string(total) + "|it=|"), std::string::npos) << s_collected;
}

// A failed extraction or patch leaves an existing target as it was and nothing beside it.
TEST_F(InstallerCommandsTest, FailuresLeaveTheTargetAsItWas)
{
    std::string target = work + "/target.bin";
    struct Case
    {
        const char *archive;
        std::string command;
    };
    const Case cases[] = {
        {"payload.zip", "_internal payload extract \"nothing.txt\" to " + Quoted(target)},
        {"corrupt.zip", "_internal payload extract \"crc.txt\" to " + Quoted(target)},
        {"payload.zip", "_internal payload patch \"bad.patch\" to \"app.old\" into " + Quoted(target)},
        {"payload.zip", "_internal payload patch \"app.patch\" to \"nothing\" into " + Quoted(target)},
        {"corrupt.zip", "_internal payload patch \"app.patch\" to \"crc.old\" into " + Quoted(target)},
        {"corrupt.zip", "_internal payload extract \"large.txt\" to " + Quoted(target)},
        {"payload.zip", "_internal payload patch \"short.patch\" to \"noise.old\" into " + Quoted(target)},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.command);
        ZVInstallerPayloadClose();
        WriteFile(target, "keep me");
        ClearCollected();
        ASSERT_EQ(Run(Open(c.archive) + c.command + "\ncollectresult"), kZVExecStatusNormal);
        EXPECT_NE(s_collected, "");
        EXPECT_TRUE(ReadFile(target) == "keep me") << "the target changed";
        EXPECT_EQ(FolderEntries(work), std::vector<std::string>({"target.bin"}));
    }
    // Without a target before, none is left behind.
    unlink(target.c_str());
    ZVInstallerPayloadClose();
    ASSERT_EQ(Run(Open("corrupt.zip") + "_internal payload extract \"crc.txt\" to " + Quoted(target)),
              kZVExecStatusNormal);
    EXPECT_EQ(FolderEntries(work), std::vector<std::string>());
}

// Patches and bases stored or deflated, small and of several MB, each new file judged whole.
TEST_F(InstallerCommandsTest, PatchesABaseMemberIntoTheTarget)
{
    struct Case
    {
        const char *patch, *base, *expected;
    };
    const Case cases[] = {
        {"app.patch", "app.old", "new.expected"},
        {"stored.patch", "stored.old", "new.expected"},
        {"stored.patch", "app.old", "new.expected"},
        {"app.patch", "stored.old", "new.expected"},
        {"grow.patch", "noise.old", "grown.expected"},
    };
    std::string target = work + "/app";
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.patch) + " to " + c.base);
        ZVInstallerPayloadClose();
        WriteFile(target, "the version before");
        ClearCollected();
        ASSERT_EQ(Run(Open() + "_internal payload patch " + Quoted(c.patch) + " to " + Quoted(c.base) + " into " +
                      Quoted(target) + "\ncollectresult"),
                  kZVExecStatusNormal)
            << ListText(ZVExecutionErrorList);
        EXPECT_EQ(s_collected, "");
        EXPECT_TRUE(ReadFile(target) == ReadFile(Path(c.expected))) << "the file differs";
        EXPECT_EQ(FolderEntries(work), std::vector<std::string>({"app"}));
    }
}

// A member of several MB goes to disk as it is inflated and arrives whole.
TEST_F(InstallerCommandsTest, ExtractsALargeMemberIntoAFile)
{
    std::string target = work + "/large.txt";
    ASSERT_EQ(Run(Open() + "_internal payload extract \"large.txt\" to " + Quoted(target) + "\ncollectresult"),
              kZVExecStatusNormal)
        << ListText(ZVExecutionErrorList);
    EXPECT_EQ(s_collected, "");
    EXPECT_TRUE(ReadFile(target) == ReadFile(Path("large.expected"))) << "the file differs";
    EXPECT_EQ(FolderEntries(work), std::vector<std::string>({"large.txt"}));
}

// ---- progress handlers that change the payload -------------------------------------------------

TEST_F(InstallerCommandsTest, ProgressHandlerCannotCloseThePayloadUnderTheExtraction)
{
    std::string target = work + "/big.bin";
    std::string more = "on payloadProgress\n_internal payload close\ncollectresult\n" + Open("zipped.zip") +
                       "end payloadProgress\n";
    ASSERT_EQ(Run(Open() + "_internal payload extract \"big.bin\" to " + Quoted(target) +
                      "\ncollectresult\n_internal payload describe \"app.old\"\ncollectresult\n"
                      "_internal payload close\n_internal payload list\ncollectresult",
                  more),
              kZVExecStatusNormal);
    EXPECT_TRUE(ReadFile(target) == ReadFile(Path("big.expected"))) << "the file differs";
    // Every close during the extraction is refused; afterwards the same payload is still open
    // and closes.
    std::string expected;
    for (size_t i = 0; i < s_progress.size(); i++)
        expected += "payload in use|";
    EXPECT_EQ(s_collected, expected + "||payload not open");
}

TEST_F(InstallerCommandsTest, ProgressStopsWhenTheObjectGoesButExtractionGoesOn)
{
    std::string target = work + "/big.bin";
    ASSERT_EQ(Run(Open() + "_internal payload extract \"big.bin\" to " + Quoted(target) + "\ncollectresult",
                  "on payloadProgress\nvanish\nend payloadProgress\n"),
              kZVExecStatusNormal);
    EXPECT_EQ(s_progress.size(), 1u);
    EXPECT_EQ(s_collected, "");
    EXPECT_TRUE(ReadFile(target) == ReadFile(Path("big.expected"))) << "the file differs";
}

// ---- parsing ---------------------------------------------------------------------------------------

TEST_F(InstallerCommandsTest, ParseErrors)
{
    struct Case
    {
        const char *line;
        const char *code;
    };
    const Case cases[] = {
        {"_internal payload frobnicate", "494,"},
        {"_internal payload describe", "301,"},
        {"_internal payload extract", "301,"},
        {"_internal payload extract \"a\" to", "301,"},
        {"_internal payload list now", "496,"},
        {"_internal bounce", nullptr},
        {"_internal bounceCancel", nullptr},
        {"_internal showBalloon \"title\" \"message\"", nullptr},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.line);
        bool parsed = Parse(std::string("on test\n") + c.line + "\nend test\n");
        EXPECT_EQ(parsed, c.code == nullptr);
        if (c.code != nullptr)
            EXPECT_NE(ListText(ZVParseErrorList).find(c.code), std::string::npos) << ListText(ZVParseErrorList);
    }
    ZVResultSetCString("unchanged");
    ClearCollected();
    EXPECT_EQ(Run("_internal bounce\n_internal bounceCancel\n_internal showBalloon \"t\" \"m\"\ncollectresult"),
              kZVExecStatusNormal);
    EXPECT_EQ(s_collected, "unchanged");
}

// An operand that cannot be evaluated adds the command's own code and ends it.
TEST_F(InstallerCommandsTest, EvaluationErrorsCarryTheCommandsCodes)
{
    struct Case
    {
        std::string line;
        const char *code;
        const char *result;
    };
    const Case cases[] = {
        {"_internal payload describe 1/0", "465", "unchanged"},
        {"_internal payload extract 1/0", "465", "unchanged"},
        {"_internal payload extract \"big.bin\" to 1/0", "465", "unchanged"},
        {"_internal payload patch 1/0 to \"app.old\" into \"x\"", "857", "patch failed"},
        {"_internal payload patch \"app.patch\" to 1/0 into \"x\"", "858", "patch failed"},
        {"_internal payload patch \"app.patch\" to \"app.old\" into 1/0", "816", "patch failed"},
        {"_internal listTasksWithModule 1/0", "817", "unchanged"},
        {"_internal canDeleteFile 1/0", "818", "unchanged"},
        {"_internal canDeleteKey 1/0", "819", "unchanged"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.line);
        ZVInstallerPayloadClose();
        ASSERT_EQ(Run(Open() + "collectresult"), kZVExecStatusNormal);
        ZVResultSetCString("unchanged");
        ZVErrorListClear(ZVExecutionErrorList);
        ClearCollected();
        EXPECT_EQ(Run(c.line + "\ncollect \"not reached\""), kZVExecStatusError);
        std::string errors = "\n" + ListText(ZVExecutionErrorList);
        EXPECT_NE(errors.find(std::string("\n") + c.code + ","), std::string::npos) << errors;
        EXPECT_EQ(s_collected, "");
        EXPECT_EQ(ResultText(), c.result);
    }
}

// ---- processes, registry keys and files ------------------------------------------------------------

TEST_F(InstallerCommandsTest, ListsTheProcessesThatUseAModule)
{
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    // This program uses its own executable; its ELF file has no description.
    ASSERT_EQ(Run("_internal listTasksWithModule " + Quoted(self) + "\ncollectresult\n"
                  "_internal listTasksWithModule \"/no/such/module.so\"\ncollectresult"),
              kZVExecStatusNormal);
    std::string own = std::string(self) + ",";
    size_t bar = s_collected.find('|');
    ASSERT_NE(bar, std::string::npos);
    std::string lines = "\n" + s_collected.substr(0, bar) + "\n";
    EXPECT_NE(lines.find("\n" + own + "\n"), std::string::npos) << s_collected;
    EXPECT_EQ(s_collected.substr(bar), "|");
}

TEST_F(InstallerCommandsTest, CanDeleteFile)
{
    std::string file = work + "/held";
    WriteFile(file, "x");
    WriteFile(work + "/free", "y");
    int held = open(file.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    EXPECT_EQ(Run("_internal canDeleteFile " + Quoted(work + "/free") + "\ncollectresult\n" +
                  "_internal canDeleteFile " + Quoted(work + "/missing") + "\ncollectresult\n" +
                  "_internal canDeleteFile " + Quoted(file) + "\ncollectresult\n" +
                  // A NUL would cut the path to the file that can be deleted.
                  "_internal canDeleteFile " + Quoted(work + "/free") + " & numToChar(0) & \"x\"\ncollectresult"),
              kZVExecStatusNormal);
    close(held);
    EXPECT_EQ(s_collected, "true|false|false|false");

    // Held open by another process: a child that reads it as its standard input.
    std::string other = work + "/other";
    WriteFile(other, "z");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        int fd = open(other.c_str(), O_RDONLY);
        dup2(fd, 0);
        execl("/bin/sleep", "sleep", "30", static_cast<char *>(nullptr));
        _exit(127);
    }
    std::string fd_link = "/proc/" + std::to_string(child) + "/fd/0";
    struct stat wanted, seen;
    ASSERT_EQ(stat(other.c_str(), &wanted), 0);
    for (int i = 0; i < 200; i++)
    {
        if (stat(fd_link.c_str(), &seen) == 0 && seen.st_ino == wanted.st_ino && seen.st_dev == wanted.st_dev)
            break;
        usleep(10000);
    }
    ClearCollected();
    EXPECT_EQ(Run("_internal canDeleteFile " + Quoted(other) + "\ncollectresult"), kZVExecStatusNormal);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(s_collected, "false");
    ClearCollected();
    EXPECT_EQ(Run("_internal canDeleteFile " + Quoted(other) + "\ncollectresult"), kZVExecStatusNormal);
    EXPECT_EQ(s_collected, "true");
}

TEST_F(InstallerCommandsTest, CanDeleteKey)
{
    std::string registry = work + "/registry";
    ASSERT_EQ(mkdir(registry.c_str(), 0700), 0);
    ASSERT_EQ(setenv("ZOVALIN_REGISTRY", registry.c_str(), 1), 0);
    ZVStringRef key, error = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("HKEY_CURRENT_USER\\Software\\Zovalin Test\\name", key));
    ASSERT_TRUE(ZVWindowsSystemSetRegistry(key, reinterpret_cast<ZVValueRef>(key), 1, error));
    ZVValueRelease(key);
    EXPECT_EQ(error, nullptr);
    ZVValueRelease(error);
    struct Case
    {
        const char *path;
        const char *answer;
    };
    const Case cases[] = {
        {"HKCU\\Software\\Zovalin Test", "true"},
        {"hkcu\\Software\\Zovalin Test", "true"},
        {"HKLM\\Software\\No Such Key", "true"},
        {"hklm\\Software\\No Such Key", "true"},
        {"HKCR\\.nosuchextension", "true"},
        {"HKEY_LOCAL_MACHINE\\Software", "false"},
        {"HKU\\Software", "false"},
        {"HKCU", "false"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.path);
        ClearCollected();
        EXPECT_EQ(Run(std::string("_internal canDeleteKey \"") + c.path + "\"\ncollectresult"), kZVExecStatusNormal);
        EXPECT_EQ(s_collected, c.answer);
    }
    unsetenv("ZOVALIN_REGISTRY");
}

} // namespace
