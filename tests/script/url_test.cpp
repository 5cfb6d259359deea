// Paths and URLs: normalisation of "." and ".." components, local "file:" and "binfile:" URLs
// loaded and stored on real files in a scratch folder (line endings read as LF, written as
// LF), their failures in the result, and other URLs handed to the target through "getURL" and
// "putURL" by a fake object model.

#include "script/url.h"

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "support/script_object_double.h"
#include "system/system.h"
#include "system/system_files.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/variable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Makes strings, names and data comparable as std::string. Strings and names come back as UTF-8,
// and data as its raw bytes, zeros included. Null and other types give markers in angle brackets,
// so a wrong type shows up in the comparison instead of being read as text.
std::string TextOf(ZVValueRef value)
{
    if (value == nullptr)
        return "<none>";
    ZVValueTypeCode code = ZVValueGetTypeCode(value);
    if (code == kZVValueTypeCodeName)
        value = reinterpret_cast<ZVValueRef>(ZVNameGetString(reinterpret_cast<ZVNameRef>(value)));
    else if (code == kZVValueTypeCodeData)
    {
        ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
        return std::string(reinterpret_cast<const char *>(ZVDataGetBytePointer(data)), ZVDataGetByteCount(data));
    }
    else if (code != kZVValueTypeCodeString)
        return "<not text>";
    // The conversion allocates the bytes and returns their count. They are copied by that count
    // and then deallocated here.
    char *bytes;
    uint32_t count;
    if (!ZVStringConvertToUTF8(reinterpret_cast<ZVStringRef>(value), bytes, count))
        return "<unconvertible>";
    std::string text(bytes, count);
    ZVMemoryDeallocate(bytes);
    return text;
}

// What the fake object model saw, and what its handler does.
struct Sent
{
    std::string message;
    std::vector<std::string> parameters;
    bool change_default;
};
// Globals, because FakeMessage is a free function without access to the fixture. SetUp resets them
// for each test.
std::vector<Sent> g_sent;
ZVExecStatus g_handler_status = kZVExecStatusNotHandled;
ZVExecContext *g_ctxt = nullptr;

// Stands in for a script's handler: it records the message, answers "getURL" by filling the URL
// result, and returns the status the test has chosen. The content is set whatever that status is.
ZVExecStatus FakeMessage(ZVNameRef message, ZVParameter *parameters, bool change_default)
{
    Sent sent{TextOf(reinterpret_cast<ZVValueRef>(message)), {}, change_default};
    for (ZVParameter *p = parameters; p != nullptr; p = p->next)
    {
        ZVValueRef value = nullptr;
        // Evaluates the parameter in the test's context, so g_ctxt has to be set before anything
        // is sent.
        EXPECT_TRUE(ZVParameterCopyValue(p, *g_ctxt, value));
        sent.parameters.push_back(TextOf(value));
        ZVValueRelease(value);
    }
    g_sent.push_back(sent);
    if (sent.message == "getURL" && ZVurlresult != nullptr)
    {
        ZVStringRef content;
        EXPECT_TRUE(ZVStringCreateWithCString("content of the URL", content));
        ZVVariableSetValue(ZVurlresult, content);
        ZVValueRelease(content);
    }
    return g_handler_status;
}

// The script's object: what is sent to it reaches the fake object model.
class FakeTarget : public ZVTestScriptObject
{
public:
    ZVExecStatus sendmessage(ZVNameRef message, ZVParameter *parameters, bool change_default, bool, bool) override
    {
        return FakeMessage(message, parameters, change_default);
    }
};

class UrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        // TearDown leaves the system object in place, so it is initialised only when there is none
        // yet.
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        // A writable array, as mkdtemp replaces the X characters in place.
        char name[] = "/tmp/zv-url-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        ASSERT_TRUE(ZVVariableCreate(result_));
        // The global only points at a variable that the fixture owns. Result() reads that variable
        // directly.
        ZVresult = result_;
        ASSERT_TRUE(ZVVariableCreate(url_result_));
        ZVurlresult = url_result_;
        target = new FakeTarget();
        ZVExecContextInit(ctxt, target, nullptr, nullptr);
        g_ctxt = &ctxt;
        g_sent.clear();
        g_handler_status = kZVExecStatusNotHandled;
    }

    void TearDown() override
    {
        // The context was given the target, so it goes first and the target is deleted later.
        ZVExecContextDestroy(ctxt);
        // FTW_DEPTH visits a folder's contents before the folder itself, which remove() needs
        // because it deletes only empty folders. FTW_PHYS keeps the walk from following symbolic
        // links out of the scratch folder.
        nftw(folder_.c_str(), [](const char *path, const struct stat *, int, struct FTW *) { return remove(path); },
             16, FTW_DEPTH | FTW_PHYS);
        // The globals are cleared before their variables are deleted, so they never point at freed
        // memory.
        ZVresult = nullptr;
        ZVurlresult = nullptr;
        ZVVariableDelete(result_);
        ZVVariableDelete(url_result_);
        delete target;
        ZVFoundationFinalize();
    }

    // Turns UTF-8 bytes into a string that the caller releases.
    static ZVStringRef Make(const std::string &text)
    {
        ZVStringRef string = nullptr;
        EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()), uint32_t(text.size()),
                                            kZVStringEncodingUTF8, false, string));
        return string;
    }

    // Loads a URL and returns its content as text. The type is kept in loaded_kind_ before the
    // value is released, since text and data look alike once they are converted.
    std::string Load(const std::string &url)
    {
        ZVStringRef text = Make(url);
        ZVValueRef value = nullptr;
        ZVUrlLoad(ctxt, text, value);
        ZVValueRelease(text);
        loaded_kind_ = ZVValueGetTypeCode(value);
        std::string content = TextOf(value);
        ZVValueRelease(value);
        return content;
    }

    // Also used for URLs that are not local: the same call turns an "ftp:" URL into a "putURL"
    // message.
    void Store(const std::string &url, ZVValueRef value)
    {
        ZVStringRef text = Make(url);
        ZVUrlStoreLocal(ctxt, text, value);
        ZVValueRelease(text);
    }

    void StoreText(const std::string &url, const std::string &content)
    {
        ZVStringRef value = Make(content);
        Store(url, reinterpret_cast<ZVValueRef>(value));
        ZVValueRelease(value);
    }

    std::string Result() { return TextOf(ZVVariableGetValue(result_)); }
    // Tests set "stale" beforehand to prove that a success empties the result, or clear it to
    // prove that a failure writes a new text.
    void SetResult(const char *text) { ZVResultSetCString(text); }

    // Binary mode shows line ends and bytes exactly as stored. A file that can't be opened reads
    // as an empty string.
    std::string FileBytes(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Replaces the whole file. The stream closes on return, so the bytes are on file before the
    // next load.
    void WriteBytes(const std::string &path, const std::string &bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    std::string folder_;
    ZVVariable *result_ = nullptr;
    ZVVariable *url_result_ = nullptr;
    ZVValueTypeCode loaded_kind_ = 0;
    FakeTarget *target = nullptr;
    ZVExecContext ctxt;
};

TEST_F(UrlTest, PathNormalisation)
{
    struct Case { const char *path; const char *expected; };
    // A ".." removes the component before it and is dropped at the root: "/a/b/c/../../d" loses c,
    // then b. A dot component at the very end, with no slash after it, is kept. A double slash
    // survives only at the front, so "/a//b" is reduced to one slash and "///a" to two.
    static const Case kCases[] = {
        {"/a/b/../c", "/a/c"},
        {"/../x", "/x"},
        {"a/../b", "b"},
        {"/a/./b", "/a/b"},
        {"//a/b", "//a/b"},
        {"/a//b", "/a/b"},
        {"/a/..", "/a/.."},
        {"/a/.", "/a/."},
        {"/a/b/c/../../d", "/a/d"},
        {"/a/../b", "/b"}, // not "//b", which would be a network path
        {"/../../x", "/x"},
        {"a/b/../../c", "c"},
        {"/a/./../b", "/b"},
        {"///a", "//a"},
        {"", ""},
        {"/d\xC3\xA9j\xC3\xA0/../\xE2\x82\xAC", "/\xE2\x82\xAC"},
    };
    for (const Case &c : kCases)
    {
        ZVStringRef path = Make(c.path);
        ZVStringRef normal = nullptr;
        ASSERT_TRUE(ZVPathNormalize(path, normal));
        EXPECT_EQ(TextOf(reinterpret_cast<ZVValueRef>(normal)), c.expected) << c.path;
        ZVValueRelease(normal);
        ZVValueRelease(path);
    }
}

TEST_F(UrlTest, FileUrlsReadAndWriteTextFiles)
{
    std::string path = folder_ + "/notes \xC3\xA9t\xC3\xA9.txt";
    SetResult("stale");
    // The euro sign is three bytes in the string passed in and the single byte 0x80 in the file.
    // Reading the file back has to reverse that.
    StoreText("file:" + path, "one\ntwo\n\xE2\x82\xAC");
    EXPECT_EQ(Result(), "");
    // LF is this platform's line end; the euro sign is native (Windows-1252) text.
    EXPECT_EQ(FileBytes(path), "one\ntwo\n\x80");

    SetResult("stale");
    EXPECT_EQ(Load("file:" + path), "one\ntwo\n\xE2\x82\xAC");
    EXPECT_EQ(loaded_kind_, kZVValueTypeCodeString);
    EXPECT_EQ(Result(), "");

    // Every line-end form is read as LF; the scheme is caseless.
    WriteBytes(path, "a\r\nb\rc\n\rd\r\n\r\ne");
    EXPECT_EQ(Load("FILE:" + path), "a\nb\nc\nd\n\ne");

    // A UTF-8 byte-order mark is honoured and dropped.
    WriteBytes(path, "\xEF\xBB\xBF\xC3\xA9\r\n");
    // Without the mark the bytes C3 A9 would be read as two native characters instead of one "é".
    EXPECT_EQ(Load("file:" + path), "\xC3\xA9\n");

    // Numbers are stored under the context's number format.
    ZVNumberRef number;
    ASSERT_TRUE(ZVNumberCreateWithReal(2.5, number));
    Store("file:" + path, reinterpret_cast<ZVValueRef>(number));
    ZVValueRelease(number);
    // No zeros follow the last digit, unlike the six decimals of the plain value text.
    EXPECT_EQ(FileBytes(path), "2.5");
}

TEST_F(UrlTest, BinfileUrlsKeepEveryByte)
{
    std::string path = folder_ + "/data.bin";
    // The length is given because of the zero byte; without it the string would end after "\r\n".
    std::string bytes("\r\n\0\xFF\r", 5);
    ZVDataRef data;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()), data));
    Store("binfile:" + path, reinterpret_cast<ZVValueRef>(data));
    ZVValueRelease(data);
    EXPECT_EQ(Result(), "");
    EXPECT_EQ(FileBytes(path), bytes);
    EXPECT_EQ(Load("BinFile:" + path), bytes);
    EXPECT_EQ(loaded_kind_, kZVValueTypeCodeData);

    // An empty file is empty data.
    WriteBytes(path, "");
    // The content alone can't tell an empty file from a missing one. The empty result below marks
    // this as a success.
    EXPECT_EQ(Load("binfile:" + path), "");
    EXPECT_EQ(Result(), "");
}

TEST_F(UrlTest, FailuresAreTextsInTheResult)
{
    std::string missing = folder_ + "/missing.txt";
    // A failed load still yields a value, an empty string, so scripts learn of the failure from
    // the result only.
    EXPECT_EQ(Load("file:" + missing), "");
    EXPECT_EQ(loaded_kind_, kZVValueTypeCodeString);
    EXPECT_EQ(Result(), "can't open file");
    SetResult("");
    EXPECT_EQ(Load("binfile:" + missing), "");
    EXPECT_EQ(Result(), "can't open file");

    SetResult("");
    StoreText("file:" + folder_ + "/no such folder/x.txt", "x");
    EXPECT_EQ(Result(), "can't open file");

    // Too short to be a file URL, and no URL either: nothing follows the scheme's colon.
    EXPECT_EQ(Load("file:"), "");
    EXPECT_EQ(Result(), "invalid URL: file:");
    EXPECT_EQ(Load("binfile:"), "");
    EXPECT_EQ(Result(), "invalid URL: binfile:");
    EXPECT_EQ(Load("no url"), "");
    EXPECT_EQ(Result(), "invalid URL: no url");
    StoreText("C:\\x", "x");
    EXPECT_EQ(Result(), "invalid URL: C:\\x");
    // None of these bad URLs reached the target: they are turned down before any message is sent.
    EXPECT_TRUE(g_sent.empty());

    // resfile: has no resources on this platform.
    SetResult("");
    EXPECT_EQ(Load("resfile:" + missing), "");
    // Only the presence of an error text is checked, not its wording.
    EXPECT_NE(Result(), "");
}

TEST_F(UrlTest, OtherUrlsGoToTheScripts)
{
    // The lock does not stop "getURL" from arriving, and it must be on again once the load is
    // over.
    ZVLockMessages = true;
    // The content comes from the URL result variable, which the fake handler fills while the
    // message is being handled.
    EXPECT_EQ(Load("http://example.invalid/a"), "content of the URL");
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].message, "getURL");
    EXPECT_EQ(g_sent[0].parameters, std::vector<std::string>{"http://example.invalid/a"});
    EXPECT_TRUE(g_sent[0].change_default);
    EXPECT_TRUE(ZVLockMessages); // restored after the send
    // The fake answered "not handled", and that alone is no error.
    EXPECT_EQ(ctxt.status, kZVExecStatusNormal);

    // A failing handler makes the context's status an error.
    g_handler_status = kZVExecStatusError;
    // Only the status matters here. This is the second recorded message, so the "putURL" below is
    // at index 2.
    Load("ftp://x");
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    ctxt.status = kZVExecStatusNormal;

    g_handler_status = kZVExecStatusNormal;
    StoreText("ftp://host/file", "payload");
    ASSERT_EQ(g_sent.size(), 3u);
    EXPECT_EQ(g_sent[2].message, "putURL");
    // The value to store comes first and the URL second.
    EXPECT_EQ(g_sent[2].parameters, (std::vector<std::string>{"payload", "ftp://host/file"}));
    EXPECT_FALSE(g_sent[2].change_default);
    // A global again, so it is switched off for the tests that follow.
    ZVLockMessages = false;
}

} // namespace
