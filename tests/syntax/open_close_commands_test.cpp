// The open and close commands run from handler texts: each case is the body of handler "test";
// a failing case names one code the parse-error or execution-error list must hold and, for a
// routine of a module that is not built, the descriptor its 573 names. What the driver and the
// secure socket routines receive (mode, encoding, callback, host, verification) is recorded.

// The stack fixture comes first: its helpers are defined before the script runner's of the same
// names.
#include "stacks/stack_fixture.h"

#include "foundation/foundation.h"
#include "objects/object_script.h"
#include "system/process.h"
#include "system/system.h"
#include "modules/files_open.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "syntax/window_commands.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_runner.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

struct OpenCall
{
    std::string name, message, host;
    bool verify = false;
};
OpenCall s_open;

std::string NameText(ZVNameRef name)
{
    return name != nullptr ? Text(ZVNameGetString(name)) : std::string("<none>");
}

} // namespace

// Secure sockets are recorded instead of opened.
void ZVNetworkExecOpenSecureSocket(ZVExecContext &ctxt, ZVNameRef name, ZVNameRef message, ZVNameRef host,
                                   bool verify)
{
    s_open = {};
    s_open.name = NameText(name);
    s_open.message = NameText(message);
    s_open.host = NameText(host);
    s_open.verify = verify;
}

namespace
{

using enum ScriptOutcome;

struct Case
{
    const char *body;
    ScriptOutcome outcome;
    const char *code;
    const char *routine;
};

const Case kCases[] = {
    // close
    {"close card window", kRuns, "", ""},
    {"close card", kRuns, "", ""},
    {"close stack \"nowhere\"", kExecError, "108", ""},
    {"close printing", kExecError, "573", "Printing.ClosePrinting"},
    {"close process \"p\"", kRuns, "", ""},
    {"close socket \"h:80\"", kRuns, "", ""},
    {"close stdin x", kRuns, "", ""},
    {"close directory \"d\"", kRuns, "", ""},
    {"close", kParseError, "52", ""},
    {"close file", kParseError, "51", ""},
    {"close )", kParseError, "50", ""},
    // open: a stack is the go command, which finds no such stack
    {"open stack \"x\"", kRuns, "", ""},
    {"open", kParseError, "264", ""},
    // files, drivers, processes
    {"open process \"zv-no-such-program\" for update", kRuns, "", ""},
    {"open directory \"d\"", kRuns, "", ""},
    {"open stdout x", kRuns, "", ""},
    {"open file", kParseError, "261", ""},
    {"open file \"f\" for", kParseError, "263", ""},
    {"open file \"f\" for text", kParseError, "263", ""},
    {"open file \"f\" for \"UTF-8\"", kParseError, "260", ""},
    {"open file \"f\" for \"UTF-8\" sideways", kParseError, "260", ""},
    {"open file \"f\" for \"UTF-8\" binary read", kParseError, "547", ""},
    {"open file \"f\" for text sideways", kParseError, "260", ""},
    {"open driver \"d\" for \"ascii\" read", kExecError, "838", ""},
    {"open driver \"d\" for \"klingon\" read", kExecError, "837", ""},
    // printing
    {"open printing", kExecError, "573", "Printing.OpenPrinting"},
    {"open printing with dialog", kExecError, "573", "Printing.OpenPrintingWithDialog"},
    {"open printing with dialog as sheet", kExecError, "573", "Printing.OpenPrintingWithDialog"},
    {"open printing to pdf \"out.pdf\"", kExecError, "573", "Printing.OpenPrintingToDestination"},
    {"open printing to", kParseError, "483", ""},
    {"open printing to pdf", kParseError, "484", ""},
    {"open printing to pdf \"x\" with", kParseError, "485", ""},
    {"open printing to pdf \"x\" with options", kParseError, "485", ""},
    // sockets
    {"open socket to \"h:0\" with message \"m\"", kRuns, "", ""},
    {"open datagram socket to \"h:0\"", kRuns, "", ""},
    {"open socket to \"h:80\" with", kParseError, "259", ""},
    {"open secure socket to \"h\" with message \"m\" with verification for", kParseError, "551", ""},
    {"open secure socket to \"h\" with message \"m\" with verification for host", kParseError, "550", ""},
};

class OpenCloseCommandsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        s_open = {};
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        char pattern[] = "/tmp/zv_open_close_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        ZVOpenFilesCloseAll();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        ScriptTest::TearDown();
    }

    // A file of the folder with the bytes.
    std::string MakeFile(const char *name, const std::string &bytes)
    {
        std::string path = folder + "/" + name;
        FILE *file = fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file != nullptr)
        {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        return path;
    }

    std::string Result() { return GlobalText("ZVresult", ""); }

    std::string folder;
};

TEST_F(OpenCloseCommandsTest, EveryForm)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.body);
        ExpectCommand(c.body, c.outcome, c.code, c.routine);
    }
}

// Every cut of every case's line at a blank parses or fails with a parse error, never worse.
TEST_F(OpenCloseCommandsTest, CutLinesParseOrFailCleanly)
{
    for (const Case &c : kCases)
        ExpectCutsParseOrFail(c.body);
}

// The mode and the file encoding a file is opened with, as the open-files table holds them; text
// without an encoding name detects the byte-order mark.
TEST_F(OpenCloseCommandsTest, ModeAndEncoding)
{
    std::string plain = MakeFile("plain.txt", "abc");
    std::string marked = MakeFile("marked.txt", "\xEF\xBB\xBF" "abc");
    std::string wide = MakeFile("wide.txt", std::string("\xFF\xFE\x00\x00", 4) + "a");
    struct EncodingCase
    {
        std::string path;
        const char *clause;
        uint32_t mode, encoding;
    };
    const EncodingCase kEncodings[] = {
        {plain, "", 5, 1},
        {plain, " for read", 3, 1},
        {marked, " for read", 3, 2},
        {wide, " for text read", 3, 7},
        {plain, " for binary read", 3, 9},
        {plain, " for text update", 5, 1},
        {plain, " for \"UTF-8\" text read", 3, 2},
        {plain, " for \"utf-8\" read", 3, 2},
        {plain, " for \"UTF-16LE\" append", 0, 4},
        {plain, " for \"UTF-32BE\" updating", 5, 8},
        {plain, " for \"UTF-16\" read", 3, 3},
        {plain, " for \"native\" reading", 3, 1},
        {plain, " for \"Binary\" read", 3, 9},
    };
    for (const EncodingCase &c : kEncodings)
    {
        std::string body = "open file \"" + c.path + "\"" + c.clause;
        SCOPED_TRACE(body);
        ZVExecStatus status;
        ASSERT_TRUE(Run(body, status)) << ListText(ZVParseErrorList);
        EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        EXPECT_EQ(Result(), "");
        ASSERT_EQ(ZVOpenFilesCount(), 1u);
        EXPECT_EQ(Text(ZVOpenFilesEntry(0)->name), c.path);
        EXPECT_EQ(ZVOpenFilesEntry(0)->mode, c.mode);
        EXPECT_EQ(ZVOpenFilesEntry(0)->encoding, c.encoding);
        ASSERT_TRUE(Run("close file \"" + c.path + "\"", status));
        EXPECT_EQ(ZVOpenFilesCount(), 0u);
    }
}

// Open, close and what fails: a name opened again replaces its entry, a name not open is
// "file is not open", a file that cannot be opened adds nothing.
TEST_F(OpenCloseCommandsTest, OpenAndCloseFiles)
{
    std::string path = folder + "/new.txt";
    std::string quoted = "\"" + path + "\"";
    ZVExecStatus status;

    ASSERT_TRUE(Run("open file " + quoted + " for write", status));
    EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
    ASSERT_TRUE(Run("open file " + quoted + " for read", status));
    ASSERT_EQ(ZVOpenFilesCount(), 1u);
    EXPECT_EQ(ZVOpenFilesEntry(0)->mode, 3u);

    ASSERT_TRUE(Run("close file " + quoted + "\nput the result", status));
    EXPECT_EQ(status, kZVExecStatusNormal);
    EXPECT_EQ(Output(), "");
    ASSERT_TRUE(Run("close file " + quoted + "\nput the result", status));
    EXPECT_EQ(status, kZVExecStatusNormal);
    EXPECT_EQ(Output(), "file is not open");

    // Names are compared exactly.
    ASSERT_TRUE(Run("open file " + quoted + " for read\nclose file \"" + folder + "/NEW.txt\"\nput the result", status));
    EXPECT_EQ(Output(), "file is not open");
    EXPECT_EQ(ZVOpenFilesCount(), 1u);

    std::string missing = "\"" + folder + "/no/such/file\"";
    ASSERT_TRUE(Run("open file " + missing + " for read\nput the result", status));
    EXPECT_EQ(status, kZVExecStatusNormal);
    EXPECT_EQ(Output(), "can't open that file");
    ASSERT_TRUE(Run("open file \"" + folder + "\" for neither\nput the result", status));
    EXPECT_EQ(Output(), "can't open that file");
    EXPECT_EQ(ZVOpenFilesCount(), 1u);
}

// A process opens with the pipes of its mode, is listed by name and id while it runs, cannot be
// opened twice, and closing it closes its pipes; cat ends once its input is closed.
TEST_F(OpenCloseCommandsTest, OpenAndCloseProcesses)
{
    struct Step
    {
        const char *body;
        const char *output;
    };
    const Step kSteps[] = {
        {"close process \"zv-none\"\nput the result", "process is not open"},
        {"open process \"zv-no-such-program\" for update\nput the result", "not opened"},
        {"open process \"/bin/cat\" for write\nput the result & \"|\" & the openProcesses", "|/bin/cat"},
        {"put the openProcessIds is an integer and the openProcessIds > 0", "true"},
        {"open process \"/bin/cat\" for read\nput the result", "process is already open"},
        {"close process \"/bin/cat\"\nput the result", ""},
    };
    for (const Step &step : kSteps)
    {
        ZVExecStatus status;
        ASSERT_TRUE(Run(step.body, status)) << step.body;
        EXPECT_EQ(status, kZVExecStatusNormal) << step.body << ": " << ListText(ZVExecutionErrorList);
        EXPECT_EQ(Output(), step.output) << step.body;
    }
    // Once cat has seen the end of its input it ends and leaves the table.
    for (int i = 0; i < 100 && ZVProcessCount > 0; i++)
    {
        usleep(20000);
        ZVProcessTableReap();
    }
    EXPECT_EQ(ZVProcessCount, 0u);
}

// The callback message, the host and the verification of a secure socket.
TEST_F(OpenCloseCommandsTest, SecureSocketClauses)
{
    struct SocketCase
    {
        const char *body;
        const char *message, *host;
        bool verify;
    };
    const SocketCase kSockets[] = {
        // The first "with" always brings the message: here the variable verification.
        {"open secure socket to \"h\" with verification", "verification", "", true},
        {"open secure socket to \"h\" with message \"m\" with verification for host \"h2\"", "m", "h2", true},
        {"open secure socket to \"h\" with callback \"m\" without verification", "m", "", false},
        {"open secure socket \"h\"", "<none>", "", true},
    };
    for (const SocketCase &c : kSockets)
    {
        SCOPED_TRACE(c.body);
        ZVExecStatus status;
        ASSERT_TRUE(Run(c.body, status)) << ListText(ZVParseErrorList);
        EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        EXPECT_EQ(s_open.name, "h");
        EXPECT_EQ(s_open.message, c.message);
        EXPECT_EQ(s_open.host, c.host);
        EXPECT_EQ(s_open.verify, c.verify);
    }
}

// Closing stacks from their scripts: the stack's close runs ("closeStack" reaches it) and it is
// no longer open; a stack that is not open stays closed.
class CloseStackTest : public stacktest::StackFixture
{
protected:
    ZVExecStatus RunIn(ZVStack *stack, const char *body)
    {
        std::string script = std::string("on test\n") + body + "\nend test\n";
        ZVStringRef text = stacktest::Str(script.c_str());
        EXPECT_TRUE(ZVObjectSetScriptText(stack, text));
        ZVValueRelease(text);
        // A script parsed before is kept until a forced parse.
        EXPECT_TRUE(ZVObjectParseScript(stack, false, true));
        return ZVObjectSend(stack, ZVNameLookupCString("test"), nullptr, true, true, false);
    }
    bool HeardClose(const char *stack)
    {
        for (const std::string &message : stacktest::Heard())
            if (message == std::string(stack) + ":closeStack")
                return true;
        return false;
    }
};

TEST_F(CloseStackTest, CloseForms)
{
    // (Stacks by name are found through the dispatcher, which this fixture does not have.)
    const char *const kBodies[] = {"close this stack", "close card window", "close card"};
    for (const char *body : kBodies)
    {
        SCOPED_TRACE(body);
        stacktest::ListeningStack *stack = MakeStack<stacktest::ListeningStack>("s", 1);
        stack->open();
        ASSERT_EQ(stack->opened, 1u);
        stacktest::Heard().clear();
        EXPECT_EQ(RunIn(stack, body), kZVExecStatusNormal) << stacktest::HasExecutionError(573);
        EXPECT_EQ(stack->opened, 0u);
        EXPECT_TRUE(HeardClose("s"));
        // Closed already: nothing more happens.
        stacktest::Heard().clear();
        EXPECT_EQ(RunIn(stack, body), kZVExecStatusNormal);
        EXPECT_FALSE(HeardClose("s"));
        ZVErrorListClear(ZVExecutionErrorList);
    }
}

// With messages locked the stack still closes, but its close messages are not sent; after the
// unlock they are again.
TEST_F(CloseStackTest, LockedMessagesAreNotSent)
{
    stacktest::ListeningStack *stack = MakeStack<stacktest::ListeningStack>("s", 1);
    stack->open();
    stacktest::Heard().clear();
    EXPECT_EQ(RunIn(stack, "lock messages\nclose this stack\nunlock messages"), kZVExecStatusNormal);
    EXPECT_EQ(stack->opened, 0u);
    EXPECT_FALSE(HeardClose("s"));
    EXPECT_FALSE(ZVLockMessages);

    stacktest::ListeningStack *other = MakeStack<stacktest::ListeningStack>("t", 1);
    other->open();
    stacktest::Heard().clear();
    EXPECT_EQ(RunIn(other, "lock messages\nunlock messages\nclose this stack"), kZVExecStatusNormal);
    EXPECT_EQ(other->opened, 0u);
    EXPECT_TRUE(HeardClose("t"));
}

} // namespace
