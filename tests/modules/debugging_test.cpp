// The Debugging module from scripts: the trace settings and their widths, the selected debug
// context and the call stack as text, debugdo in the selected context, breakpoints by object
// reference, the breakpoint command reaching a debugger's "traceBreak", and assert's forms
// with the "assertError" message.
#include "stacks/stack_fixture.h"
#include "support/stack_hosts.h"
#include "support/wired_scope.h"

#include "modules/debugging.h"
#include "objects/object_names.h"
#include "script/debugger.h"
#include "script/name_constants.h"

using namespace stacktest;

namespace
{

// The stack "S" of one card; the stack's script holds the test's handlers.
class DebuggingTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    // The stack stands for a main stack of the dispatcher in long ids.
    stackhosts::AllMainStacks main_stacks{ZVTheObjectStackHost.Get()};
    ZVWiredScope<ZVObjectStackHost> main_stacks_wired{ZVTheObjectStackHost, &main_stacks};

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        ASSERT_TRUE(ZVNameConstantsInitialize());
        stack = MakeStack("S", 1);
        ZVDefaultStack = stack;
    }
    void TearDown() override
    {
        ZVDebugClearBreakpoints(nullptr);
        ZVDebugContextIndex = kZVDebugContextNone;
        ZVDebugTraceUntil = kZVDebugTraceUntilAny;
        ZVDebugTraceStack = nullptr;
        ZVDebugTraceDelay = 0;
        ZVNameConstantsFinalize();
        StackFixture::TearDown();
    }

    // The body as handler "test" after the extra handlers; a failure gives "error <code>".
    std::string Run(const std::string &body, const std::string &handlers = "")
    {
        return RunStackTest(stack, handlers + "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of e into msg\nend try\nend test");
    }
};

struct Case
{
    const char *body;
    const char *expected;
};

TEST_F(DebuggingTest, TraceSettingsKeepTheirWidths)
{
    const Case cases[] = {
        // traceuntil and idlerate are 32-bit; tracedelay is 16-bit.
        {"set the traceuntil to 70000\nput the traceuntil", "70000"},
        {"set the idlerate to 100000\nput the idlerate", "100000"},
        {"set the idlerate to 0\nput the idlerate", "1"},
        {"set the idleticks to 6\nput the idlerate & \",\" & the idleticks", "100,6"},
        {"set the tracedelay to 250\nput the tracedelay", "250"},
        {"set the tracedelay to 65536", "error 453"},
        {"put the traceuntil", "70000"},
        // An unknown trace stack is error 454 and the stack set before stays.
        {"set the tracestack to \"S\"\nput the tracestack", "stack \"S\""},
        {"set the tracestack to \"Nowhere\"", "error 454"},
        {"put the tracestack", "stack \"S\""},
        {"set the tracestack to empty\nput the tracestack", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}

TEST_F(DebuggingTest, DebugContextSelectsByNumberOrByObjectAndLine)
{
    const std::string inner = "on inner\n"
                              "set the debugcontext to 1\nput the debugcontext & return into msg\n"
                              "set the debugcontext to 9\nput \"[\" & the debugcontext & \"]\" & return after msg\n"
                              "set the debugcontext to the long id of this stack & \",11\"\n"
                              "put the debugcontext after msg\nend inner\n";
    // Context 1 is "test" at its call of "inner" (line 11); none beyond the depth; the object and
    // line pick the first match from the bottom.
    EXPECT_EQ(Run("inner", inner), "stack \"S\",test,11\n[]\nstack \"S\",test,11");
    ZVDebugContextIndex = kZVDebugContextNone;
    // A part that names no object fails the set.
    EXPECT_EQ(Run("set the debugcontext to \"nothing at all,3\""), "error 535");
}

TEST_F(DebuggingTest, ExecutionContextsListTheCallsBottomFirst)
{
    std::string out = Run("inner", "on inner\nput the executioncontexts into msg\nend inner\n");
    EXPECT_EQ(out, "stack \"S\",test,6\nstack \"S\",inner,2");
}

TEST_F(DebuggingTest, DebugDoRunsInTheSelectedContext)
{
    // No selection: the topmost context, the handler running debugdo.
    EXPECT_EQ(Run("debugdo \"put 5 into tLocal\"\nput tLocal"), "5");
    // Context 1 selected from the inner handler: the text sets the outer handler's variable,
    // and a failing text leaves the inner handler running.
    EXPECT_EQ(Run("put 1 into tOuter\ninner\nput tOuter & msg",
                  "on inner\nset the debugcontext to 1\ndebugdo \"put 2 into tOuter\"\n"
                  "debugdo \"put 1/0 into tOuter\"\nput \",ran\" into msg\nend inner\n"),
              "2,ran");
}

TEST_F(DebuggingTest, BreakpointsAreKeptByObjectReference)
{
    const Case cases[] = {
        {"set the breakpoints to the long id of this stack & \",3\" & return & \"nothing,4\" & return & "
         "the long id of this stack & \",0\"\nput the breakpoints",
         "stack \"S\",3"},
        {"set the breakpoints to the name of this card & \",5,x > 1\"\nput the breakpoints",
         "card id 1002 of stack \"S\",5,x > 1"},
        {"set the breakpoints to empty\nput the breakpoints", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}

TEST_F(DebuggingTest, BreakpointCommandReachesTheDebugger)
{
    const std::string debugger = "global gBreak\non traceBreak h, l, c\nput h & \",\" & l & \",\" & c into gBreak\n"
                                 "set the tracereturn to true\nend traceBreak\n";
    EXPECT_EQ(Run("global gBreak\nbreakpoint\nput gBreak & \";\" & \"after\"", debugger), "test,9,1;after");
    // No debugger: the script goes on.
    EXPECT_EQ(Run("breakpoint\nput \"after\""), "after");
}

TEST_F(DebuggingTest, AssertFormsSendAssertErrorOnFailure)
{
    const std::string listener = "global gAssert\non assertError h, l, c, o\n"
                                 "put h & \",\" & l & \",\" & c & \",\" & o into gAssert\nend assertError\n";
    const Case cases[] = {
        {"assert true", ""},
        {"assert 1 = 2", "test,9,1,stack \"S\""},
        {"assert false 1 = 2", ""},
        {"assert false 1 = 1", "test,9,1,stack \"S\""},
        {"assert success 1 + 1", ""},
        {"assert failure 1 + 1", "test,9,1,stack \"S\""},
        {"assert failure 1 + \"x\"", ""},
        {"assert success 1 + \"x\"", "test,9,1,stack \"S\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(std::string("global gAssert\nput empty into gAssert\n") + c.body + "\nput gAssert", listener),
                  c.expected)
            << c.body;
}

} // namespace
