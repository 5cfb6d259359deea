// The open and close commands run from handler texts: each case is the body of handler "test";
// a failing case names one code the parse-error or execution-error list must hold and, for a
// routine of a module that is not built, the descriptor its 573 names. What the driver and the
// secure socket routines receive (mode, encoding, callback, host, verification) is recorded.

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "syntax/window_commands.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_runner.h"

#include <string>

namespace
{

struct OpenCall
{
    std::string name, message, host;
    int32_t mode = -1;
    int32_t encoding = -1;
    bool verify = false;
};
OpenCall s_open;

std::string NameText(ZVNameRef name)
{
    return name != nullptr ? Text(ZVNameGetString(name)) : std::string("<none>");
}

} // namespace

// Drivers and secure sockets are recorded instead of opened.
void ZVFilesExecOpenDriver(ZVExecContext &ctxt, ZVNameRef name, ZVOpenMode mode, ZVFileEncoding encoding)
{
    s_open = {};
    s_open.name = NameText(name);
    s_open.mode = int32_t(mode);
    s_open.encoding = int32_t(encoding);
}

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

enum Outcome
{
    kRuns,
    kParseError,
    kExecError,
};

struct Case
{
    const char *body;
    Outcome outcome;
    const char *code;
    const char *routine;
};

const Case kCases[] = {
    // close
    {"close card window", kExecError, "573", "Interface.CloseDefaultStack"},
    {"close card", kExecError, "573", "Interface.CloseDefaultStack"},
    {"close stack \"nowhere\"", kExecError, "108", ""},
    {"close printing", kExecError, "573", "Printing.ClosePrinting"},
    {"close file \"f\"", kExecError, "573", "Files.CloseFile"},
    {"close driver \"/dev/ttyS0\"", kExecError, "573", "Files.CloseDriver"},
    {"close process \"p\"", kExecError, "573", "Files.CloseProcess"},
    {"close socket \"h:80\"", kExecError, "573", "Network.CloseSocket"},
    {"close stdin x", kRuns, "", ""},
    {"close directory \"d\"", kRuns, "", ""},
    {"close", kParseError, "52", ""},
    {"close file", kParseError, "51", ""},
    {"close )", kParseError, "50", ""},
    // open: a stack is the go command
    {"open stack \"x\"", kExecError, "573", ""},
    {"open", kParseError, "264", ""},
    // files, drivers, processes
    {"open file \"f\"", kExecError, "573", "Files.OpenFile"},
    {"open file \"f\" for read", kExecError, "573", "Files.OpenFile"},
    {"open process \"p\" for update", kExecError, "573", "Files.OpenProcess"},
    {"open elevated process \"p\"", kExecError, "573", "Files.OpenElevatedProcess"},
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
    {"open socket to \"h:80\" with message \"m\"", kExecError, "573", "Network.OpenSocket"},
    {"open datagram socket to \"h:80\"", kExecError, "573", "Network.OpenDatagramSocket"},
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
    }
};

TEST_F(OpenCloseCommandsTest, EveryForm)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.body);
        ZVExecStatus status = kZVExecStatusNormal;
        bool parsed = Run(c.body, status);
        if (c.outcome == kParseError)
        {
            EXPECT_FALSE(parsed);
            EXPECT_NE(ErrorCodes(ZVParseErrorList).find(std::string(c.code) + ","), std::string::npos)
                << ListText(ZVParseErrorList);
            continue;
        }
        ASSERT_TRUE(parsed) << ListText(ZVParseErrorList);
        if (c.outcome == kRuns)
        {
            EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
            continue;
        }
        EXPECT_EQ(status, kZVExecStatusError);
        EXPECT_NE(ErrorCodes(ZVExecutionErrorList).find(std::string(c.code) + ","), std::string::npos)
            << ListText(ZVExecutionErrorList);
        EXPECT_NE(ListText(ZVExecutionErrorList).find(c.routine), std::string::npos)
            << ListText(ZVExecutionErrorList);
    }
}

// The mode and the file encoding a driver is opened with.
TEST_F(OpenCloseCommandsTest, ModeAndEncoding)
{
    struct EncodingCase
    {
        const char *body;
        int32_t mode, encoding;
    };
    const EncodingCase kEncodings[] = {
        {"open driver \"d\"", 5, 0},
        {"open driver \"d\" for read", 3, 0},
        {"open driver \"d\" for binary read", 3, 9},
        {"open driver \"d\" for text write", 4, 0},
        {"open driver \"d\" for \"UTF-8\" text read", 3, 2},
        {"open driver \"d\" for \"utf-8\" read", 3, 2},
        {"open driver \"d\" for \"UTF-16LE\" append", 0, 4},
        {"open driver \"d\" for \"UTF-32BE\" neither", 1, 8},
        {"open driver \"d\" for \"native\" updating", 5, 1},
        {"open driver \"d\" for \"Binary\" read", 3, 9},
        {"put \"UTF-16\" into e\nopen driver \"d\" for e read", 3, 3},
    };
    for (const EncodingCase &c : kEncodings)
    {
        SCOPED_TRACE(c.body);
        s_open = {};
        ZVExecStatus status;
        ASSERT_TRUE(Run(c.body, status)) << ListText(ZVParseErrorList);
        EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        EXPECT_EQ(s_open.name, "d");
        EXPECT_EQ(s_open.mode, c.mode);
        EXPECT_EQ(s_open.encoding, c.encoding);
    }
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

} // namespace
