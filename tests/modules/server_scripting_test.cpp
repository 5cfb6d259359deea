// The Server module's commands in an engine that serves no pages, and the Scripting module's
// inter-program commands on a platform without them, from scripts.
#include "system/secure_mode.h"
#include "support/script_runner.h"

namespace
{
class ServerScriptingTest : public ScriptTest
{
protected:
    void TearDown() override
    {
        ZVSecureModeFlags = 0;
        ScriptTest::TearDown();
    }
};

using enum ScriptOutcome;

const ScriptCase kCases[] = {
    // Output other than to the message variable is refused.
    {"put content \"<p>\"", "", kExecError, "467"},
    {"put markup \"<p>\"", "", kExecError, "467"},
    {"put unicode content \"<p>\"", "", kExecError, "467"},
    {"put header \"X-A: 1\"", "", kExecError, "467"},
    {"put new header \"X-A: 1\"", "", kExecError, "467"},
    {"put binary \"ab\"", "", kExecError, "467"},
    {"put cookie \"c\" with \"v\"\nput \"set\" into msg", "set", kRuns, ""},
    {"include \"page.zvs\"", "", kExecError, "732"},
    {"require \"page.zvs\"", "", kExecError, "735"},
    // Messages to other programs: a reply type must be 8 characters.
    {"send \"hi\" to program \"other\" with \"ab\"", "", kExecError, "529"},
    {"send \"hi\" to program \"other\"\nput the result into msg", "not supported", kRuns, ""},
    {"send \"hi\" to program \"other\" with \"abcdefgh\"\nput the result into msg", "not supported", kRuns, ""},
    {"reply \"x\"\nput the result into msg", "not supported", kRuns, ""},
    {"reply error \"x\"\nput the result into msg", "not supported", kRuns, ""},
    {"put \"old\" into it\nrequest \"x\" from program \"other\"\nput it & \"|\" & the result into msg", "|not supported",
     kRuns, ""},
};

TEST_F(ServerScriptingTest, CommandsWithoutAServerOrOtherPrograms)
{
    for (const ScriptCase &c : kCases)
    {
        SCOPED_TRACE(c.body);
        ExpectScript(c);
    }
}

TEST_F(ServerScriptingTest, SecureModeRefusesMessagesToPrograms)
{
    ZVSecureModeFlags = kZVSecureModeAll;
    ExpectScript("send \"hi\" to program \"other\"", "", kExecError, "681");
}
} // namespace
