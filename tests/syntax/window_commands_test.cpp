// The stack and window commands run from handler texts: each case is the body of handler "test",
// run as a command, with what it puts into "msg", and a failing case names one code the
// parse-error or execution-error list must hold and, for a routine of a module that is not
// built, the routine's descriptor the 573 names. The locks of messages and errors are checked on
// the engine's flags; the drawer and palette cases on what their routines receive.

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "syntax/window_commands.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_runner.h"

#include <string>

// The Engine module's lock-errors flag (modules/engine_exec.h, whose time units collide with the
// statements').
extern bool ZVEngineLockErrorsFlag;

namespace
{

using enum ScriptOutcome;

struct Case
{
    const char *body;
    ScriptOutcome outcome;
    const char *code;
    const char *routine; // the descriptor a 573 names
};

const Case kCases[] = {
    // hide
    {"hide card picture", kRuns, "", ""},
    {"hide background window", kRuns, "", ""},
    {"hide titlebar", kRuns, "", ""},
    {"hide groups", kRuns, "", ""},
    {"hide menubar", kRuns, "", ""},
    {"hide taskbar", kRuns, "", ""},
    {"hide msg box", kRuns, "", ""},
    {"unlock errors", kParseError, "436", ""},
    {"hide button 1", kExecError, "246", ""},
    {"hide button 1 with visual effect dissolve", kExecError, "246", ""},
    {"hide picture of button 1", kRuns, "", ""},
    {"hide", kParseError, "179", ""},
    // show
    {"show background window", kRuns, "", ""},
    {"show card picture", kRuns, "", ""},
    // No default stack: no cards to show.
    {"show all cards", kRuns, "", ""},
    {"show marked cds", kRuns, "", ""},
    {"show 3 cards", kRuns, "", ""},
    {"show groups", kRuns, "", ""},
    {"show menubar", kRuns, "", ""},
    {"show taskbar", kRuns, "", ""},
    {"show message box", kRuns, "", ""},
    {"show button 1 at 10,10", kExecError, "547", ""},
    {"show", kParseError, "381", ""},
    {"show all", kParseError, "381", ""},
    {"show marked", kParseError, "381", ""},
    {"show button 1 at", kParseError, "380", ""},
    {"show menubar at", kParseError, "380", ""},
    // lock and unlock
    {"lock messages\nunlock messages", kRuns, "", ""},
    {"lock error dialogs\nunlock error dialogs", kRuns, "", ""},
    {"lock screen\nunlock screen", kRuns, "", ""},
    {"lock cursor", kRuns, "", ""},
    {"lock colormap\nunlock colormap", kRuns, "", ""},
    {"lock menus", kRuns, "", ""},
    {"lock moves", kRuns, "", ""},
    {"lock recent\nunlock recent", kRuns, "", ""},
    {"lock screen for visual effect\nunlock screen", kRuns, "", ""},
    {"lock screen for visual effect in rect \"1,2,3,4\"\nunlock screen", kRuns, "", ""},
    {"lock screen for visual effect in rect \"x\"", kExecError, "754", ""},
    {"lock", kParseError, "222", ""},
    {"lock everything", kParseError, "223", ""},
    {"lock screen for visual", kParseError, "223", ""},
    {"lock screen for visual effect in", kParseError, "518", ""},
    {"lock screen for visual effect in rect", kParseError, "517", ""},
    {"unlock screen", kRuns, "", ""},
    {"lock screen\nunlock screen with visual effect dissolve", kRuns, "", ""},
    {"unlock", kParseError, "435", ""},
    {"unlock everything", kParseError, "436", ""},
    // push and pop
    {"push recent card", kRuns, "", ""},
    {"push recent", kRuns, "", ""},
    {"push card", kRuns, "", ""},
    {"push card 3", kExecError, "464", ""},
    {"push", kParseError, "299", ""},
    {"pop card", kExecError, "88", ""},
    {"pop card into x", kExecError, "88", ""},
    {"pop card before x", kExecError, "88", ""},
    {"pop", kParseError, "281", ""},
    {"pop 1", kParseError, "281", ""},
    {"pop card into", kParseError, "279", ""},
    {"pop card at x", kParseError, "280", ""},
    // save and compact
    {"save stack \"s\"", kExecError, "519", ""},
    {"save stack \"s\" as \"f\"", kExecError, "519", ""},
    {"save", kParseError, "355", ""},
    {"save stack \"s\" as", kParseError, "356", ""},
    {"compact stack \"s\"", kExecError, "110", ""},
    {"compact", kParseError, "53", ""},
    // window modes: a stack no stack is named is said in the result
    {"modeless \"s\"", kRuns, "", ""},
    {"sheet \"s\" in this stack", kRuns, "", ""},
    {"sheet \"s\" in stack \"p\"", kRuns, "", ""},
    {"popup \"s\" at 10,20", kRuns, "", ""},
    {"pulldown \"s\"", kRuns, "", ""},
    {"option \"s\" at \"x\"", kExecError, "582", ""},
    {"palette", kParseError, "407", ""},
    {"modal \"s\" at", kParseError, "407", ""},
    {"sheet \"s\" in", kParseError, "407", ""},
    {"drawer \"s\" aligned to", kParseError, "407", ""},
};

class WindowCommandsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
    }
    void TearDown() override
    {
        ZVLockMessages = false;
        ZVEngineLockErrorsFlag = false;
        ScriptTest::TearDown();
    }
};

TEST_F(WindowCommandsTest, EveryForm)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.body);
        ExpectCommand(c.body, c.outcome, c.code, c.routine);
    }
}

// Every cut of every case's line at a blank parses or fails with a parse error, never worse.
TEST_F(WindowCommandsTest, CutLinesParseOrFailCleanly)
{
    for (const Case &c : kCases)
        ExpectCutsParseOrFail(c.body);
}

// "lock messages" and "lock error dialogs" hold until their unlock, through the Engine's flags.
TEST_F(WindowCommandsTest, LocksReachTheEngine)
{
    ZVExecStatus status;
    ASSERT_TRUE(Run("lock messages", status));
    EXPECT_EQ(status, kZVExecStatusNormal);
    EXPECT_TRUE(ZVLockMessages);
    ASSERT_TRUE(Run("unlock messages", status));
    EXPECT_FALSE(ZVLockMessages);

    ASSERT_TRUE(Run("lock error dialogs", status));
    EXPECT_EQ(status, kZVExecStatusNormal);
    EXPECT_TRUE(ZVEngineLockErrorsFlag);
    ASSERT_TRUE(Run("unlock dialogs", status));
    EXPECT_FALSE(ZVEngineLockErrorsFlag);

    // The word after "error" is skipped, whatever lock word it is.
    ASSERT_TRUE(Run("lock error messages", status));
    EXPECT_TRUE(ZVEngineLockErrorsFlag);
    EXPECT_FALSE(ZVLockMessages);
}

// Opening stacks by name in the verbs' modes, and the drawer's edge and alignment, are tested
// against real stacks with the Interface module (tests/modules/interface_stacks_test.cpp).

} // namespace
