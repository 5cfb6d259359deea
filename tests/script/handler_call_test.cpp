// The statement loop, the handler call and the control statements, run from handler texts: an
// object stand-in handles messages through its own handle operation, runs handlers of one parsed
// script and collects what the command "collect" is given, so each case reads as script in,
// collected values and error codes out.

#include "script/handler_call.h"

#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_list.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/statement.h"
#include "script/variable.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_runner.h"
#include "support/display_host_double.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The codes of the list's entries, innermost first, joined by ",".
std::string Codes(ZVErrorList *list)
{
    // ErrorCodes puts a comma after each code. The last one is dropped, but only if there is one,
    // as pop_back on an empty string is undefined.
    std::string codes = ErrorCodes(list);
    if (!codes.empty())
        codes.pop_back();
    return codes;
}

// "flaky" fails this many times before it succeeds; the debugger asks for that many retries.
int s_flaky_failures = 0;
// How often the debugger was asked about an error, whatever it answered.
int s_debugger_offers = 0;
// Each accepted offer takes one off; at 0 the debugger declines and the error stands.
int s_debugger_retries = 0;
// Set by the command "pressabort": the display then reports the abort key.
bool s_abort_key = false;
// The deepest context stack seen while a message arrived, which lets a test check the depth after
// the calls have returned.
uint16_t s_max_depth = 0;

bool AbortKeyPressed() { return s_abort_key; }

// The display of these tests: the abort key and, where a test sets one, the wait are the test's.
struct TestDisplay final : DisplayHostDouble
{
    // A pointer rather than a fixed call, so that one test can count the checks while the others
    // read the flag.
    bool (*abort_key)() = AbortKeyPressed;
    bool (*wait)(double seconds, bool dispatch, bool any_event) = nullptr;
    bool CheckAbortKey() override { return abort_key(); }
    bool Wait(double seconds, bool dispatch, bool any_event) override
    {
        return wait != nullptr ? wait(seconds, dispatch, any_event)
                               : DisplayHostDouble::Wait(seconds, dispatch, any_event);
    }
};
// The collected texts of one run, joined by commas; tests that run several bodies clear it in
// between.
std::string s_recorded;
// Counts what arrives at the object, handled or not. Calls that go straight to a private handler
// do not show up here.
int s_messages = 0;
// Run by the command "change".
std::function<void()> s_change;

// The message path of one object: its own handlers that are not private; "collect" appends its
// arguments to the collect; anything else is not handled.
ZVExecStatus HandleTestMessage(ZVScriptObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters)
{
    // Counted before anything is decided, so unhandled messages are included.
    s_messages++;
    if (ZVExecContextStack.depth > s_max_depth)
        s_max_depth = ZVExecContextStack.depth;
    if (ZVStringIsEqualToCString(ZVNameGetString(message), "pressabort", kZVStringOptionCompareCaseless))
    {
        // The command itself succeeds. If the script then ends with an error, that comes from the
        // next check of the key.
        s_abort_key = true;
        return kZVExecStatusNormal;
    }
    // Only known while a test has set a function; otherwise the name goes on like any other and
    // ends unhandled.
    if (s_change && ZVStringIsEqualToCString(ZVNameGetString(message), "change", kZVStringOptionCompareCaseless))
    {
        s_change();
        return kZVExecStatusNormal;
    }
    if (ZVStringIsEqualToCString(ZVNameGetString(message), "flaky", kZVStringOptionCompareCaseless))
    {
        // Returns an error without recording a code, then succeeds and leaves an "f". The number
        // of "f" shows that only the successful attempt counted.
        if (s_flaky_failures > 0)
        {
            s_flaky_failures--;
            return kZVExecStatusError;
        }
        s_recorded += s_recorded.empty() ? "f" : ",f";
        return kZVExecStatusNormal;
    }
    // The script's own handlers come before the built-in "collect". A private one is passed over
    // here, so it can run only if the caller finds it without sending a message.
    ZVHandler *handler = Lookup(kind, message);
    if (handler != nullptr && !handler->is_private)
        return ExecuteHandler(object, handler, parameters);
    // Tied to the message kind, so "collect" works as a command but not as a function.
    if (kind == kZVHandlerLookupMessage && ZVStringIsEqualToCString(ZVNameGetString(message), "collect",
                                                                    kZVStringOptionCompareCaseless))
    {
        // Arguments are appended one by one, so those before a failing one stay in the collected
        // text.
        for (ZVParameter *parameter = parameters; parameter != nullptr; parameter = parameter->next)
        {
            ZVValueRef value;
            ZVStringRef string;
            if (!ZVParameterCopyValue(parameter, *ZVCurrentExecContext, value))
                return kZVExecStatusError;
            bool ok = ZVExecContextConvertToString(*ZVCurrentExecContext, value, string);
            // The copied value is released before the result of the conversion is looked at, so it
            // is also freed when the conversion fails.
            ZVValueRelease(value);
            if (!ok)
                return kZVExecStatusError;
            if (!s_recorded.empty())
                s_recorded += ",";
            s_recorded += Text(string);
            ZVValueRelease(string);
        }
        return kZVExecStatusNormal;
    }
    return handler != nullptr ? kZVExecStatusNotHandled : kZVExecStatusNotHandled;
}

// Sends what the engine delivers to this object into the function above, with the object itself as
// the one whose handlers run.
class TestMessageObject : public ScriptTestObject
{
public:
    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *) override
    {
        return HandleTestMessage(this, kind, message, parameters);
    }
};

} // namespace

// The debugger's offer of an error, as the tests drive it. Weak like the engine's default, so
// that no other test program's stand-in collides with it; it comes first in the link.
__attribute__((weak)) bool ZVDebugTraceError(ZVExecContext &ctxt, uint16_t line, uint16_t column, uint16_t code)
{
    // Counted before the answer, so a declined offer is included.
    s_debugger_offers++;
    if (s_debugger_retries == 0)
        return false;
    s_debugger_retries--;
    return true;
}

namespace
{

// Runs handler texts against the object above. The values it collects, the messages it counts and
// the debugger's counters are statics outside the class, so SetUp and TearDown have to bring them
// back to their starting values for each test.
class HandlerCallTest : public ScriptTest
{
protected:
    // Declared before the scope that points to it: members are destroyed in reverse order, so the
    // display outlives its wiring.
    TestDisplay display;
    ZVWiredScope<ZVDisplayHost> display_scope{ZVTheDisplayHost, &display};

    void SetUp() override
    {
        ScriptTest::SetUp();
        s_recorded.clear();
        s_messages = 0;
        s_abort_key = false;
        s_max_depth = 0;
    }
    ZVTestScriptObject *MakeObject() override { return new TestMessageObject(); }
    void TearDown() override
    {
        // Tests switch the debugger on for themselves; left on, it would be offered the errors of
        // later tests.
        ZVDebugTraceFlag = false;
        // The function may hold a pointer to this test, so it must not outlive it.
        s_change = nullptr;
        s_flaky_failures = s_debugger_offers = s_debugger_retries = 0;
        ScriptTest::TearDown();
    }

    // Parses "on test" with the body and runs it.
    ZVExecStatus RunBody(const std::string &body, const std::string &more = "")
    {
        std::string script = "on test\n" + body + "\nend test\n" + more;
        if (!Parse(script))
        {
            // A text that does not parse is reported as a failure in its own right, so that a test
            // expecting an execution error does not pass because of a typing mistake.
            ADD_FAILURE() << "does not parse: " << script << "\n" << ListText(ZVParseErrorList);
            return kZVExecStatusError;
        }
        return Send("test");
    }

    std::string Result() { return GlobalText("ZVresult"); }
};

// A handler body and what it has to collect, in order; an empty text means that nothing was
// collected.
struct Case
{
    const char *body;
    const char *collected;
};

// ---- repeat ----------------------------------------------------------------------------------------

const Case kRepeatCases[] = {
    {"repeat with i = 1 to 3\ncollect i\nend repeat", "1,2,3"},
    // The value before each step is tested against the end, so the last value may pass it.
    {"repeat with i = 1 to 4 step 2\ncollect i\nend repeat", "1,3,5"},
    {"repeat with i = 1 to 2.5\ncollect i\nend repeat", "1,2,3"},
    {"repeat with i = 3 down to 1\ncollect i\nend repeat", "3,2,1"},
    {"repeat with i = 5 down to 0.5 step -2\ncollect i\nend repeat", "5,3,1,-1"},
    {"repeat with i = 0.5 to 2\ncollect i\nend repeat", "0.5,1.5,2.5"},
    {"repeat with i = 1 to 0\ncollect i\nend repeat", ""},
    {"repeat with i = 0.3 to 0.5 step 0.1\ncollect i\nend repeat", "0.3,0.4,0.5"},
    // A step the value can no longer show runs once rather than forever.
    {"repeat with i = 100000000000000000000 to 100000000000000000000 + 10\ncollect \"x\"\nend repeat", "x"},
    {"repeat with i = 1 to 3\nend repeat\ncollect i", "3"},
    {"repeat 3 times\ncollect \"x\"\nend repeat", "x,x,x"},
    {"repeat for 2 times\ncollect \"y\"\nend repeat", "y,y"},
    {"repeat 0\ncollect \"x\"\nend repeat", ""},
    {"repeat -2\ncollect \"x\"\nend repeat", ""},
    {"repeat for each item x in \"a,b,c\"\ncollect x\nend repeat", "a,b,c"},
    {"repeat for each item x in \"a,,b,\"\ncollect \"[\" & x & \"]\"\nend repeat", "[a],[],[b]"},
    {"repeat for each word w in \" one  two three \"\ncollect w\nend repeat", "one,two,three"},
    {"repeat for each char c in \"abc\"\ncollect c\nend repeat", "a,b,c"},
    {"repeat for each line l in (\"p\" & return & \"q\")\ncollect l\nend repeat", "p,q"},
    {"repeat for each item x in \"\"\ncollect x\nend repeat", ""},
    {"repeat for each item x in \"a,b\"\nend repeat\ncollect x", "b"},
    {"repeat while false\ncollect 1\nend repeat", ""},
    {"repeat until true\ncollect 1\nend repeat", ""},
    {"repeat with i = 1 to 5\nif i = 2 then next repeat\nif i = 4 then exit repeat\ncollect i\nend repeat\ncollect \"done\"",
     "1,3,done"},
    {"repeat forever\ncollect 1\nexit repeat\nend repeat\ncollect 2", "1,2"},
    {"repeat forever\ncollect 1\nexit test\nend repeat\ncollect 2", "1"},
    {"repeat with i = 1 to 2\nrepeat with j = 1 to 2\nif j = 2 then exit repeat\ncollect i & j\nend repeat\nend "
     "repeat",
     "11,21"},
};

// The end test looks at the value before the step. For 1 to 4 step 2: 1 runs, 3 is below 4 so the
// loop steps to 5 and runs once more, and 5 stops it. For 1 to 3 the value 3 is not below 3, so
// nothing runs after it. A start already past the end, as in 1 to 0, runs nothing.
TEST_F(HandlerCallTest, RepeatFormsRunTheirIterations)
{
    for (const Case &c : kRepeatCases)
    {
        SCOPED_TRACE(c.body);
        // SetUp runs once for the whole table, so each case has to start from an empty text
        // itself.
        s_recorded.clear();
        EXPECT_EQ(RunBody(c.body), kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        EXPECT_EQ(s_recorded, c.collected);
        ZVErrorListClear(ZVExecutionErrorList);
        // The next case parses its script into the same list, so the handlers of this one have to
        // go first.
        ZVHandlerlistDestruct(&list);
    }
}

// A body that may fail, what it collected up to that point, and the code expected first in the
// list.
struct ErrorCase
{
    const char *body;
    const char *collected;
    const char *first_code; // innermost execution error
};

// 489 stands for the count, 494 for a start or end that is no number and 495 for the step, where 0
// is refused because it would never reach the end. The last two rows fail in the body: the value
// of the first iteration stays collected, and nothing runs after the error.
const ErrorCase kRepeatErrors[] = {
    // A count or container that does not convert is an error, not a loop that runs nothing.
    {"repeat \"abc\" times\ncollect 1\nend repeat\ncollect 2", "", "489"},
    {"repeat with i = 1 to 3 step 0\ncollect i\nend repeat", "", "495"},
    {"repeat with i = \"x\" to 3\ncollect i\nend repeat", "", "494"},
    {"repeat with i = 1 to \"y\"\ncollect i\nend repeat", "", "494"},
    {"repeat with i = 1 to 3\ncollect i\nnosuchcommand\nend repeat", "1", "573"},
    {"repeat with i = 1 to 3\nif i = 2 then foo i\ncollect i\nend repeat", "1", "573"},
};

TEST_F(HandlerCallTest, RepeatErrorsStopTheHandler)
{
    for (const ErrorCase &c : kRepeatErrors)
    {
        SCOPED_TRACE(c.body);
        s_recorded.clear();
        EXPECT_EQ(RunBody(c.body), kZVExecStatusError);
        EXPECT_EQ(s_recorded, c.collected);
        std::string codes = Codes(ZVExecutionErrorList);
        // Takes the text up to the first comma, or all of it when there is just one code.
        EXPECT_EQ(codes.substr(0, codes.find(',')), c.first_code) << codes;
        ZVErrorListClear(ZVExecutionErrorList);
        ZVHandlerlistDestruct(&list);
    }
}

TEST_F(HandlerCallTest, FailingBodyAddsTheRepeatCodeOnTop)
{
    EXPECT_EQ(RunBody("repeat 2\nnosuchcommand\nend repeat"), kZVExecStatusError);
    // The command, the body list, the handler.
    EXPECT_EQ(Codes(ZVExecutionErrorList).substr(0, 7), "573,490");
}

TEST_F(HandlerCallTest, ExitToTopStopsEveryLoopAndLeavesNormal)
{
    // Both loops are endless, so the test would hang if either ignored the exit. "no" would show
    // that only the inner loop had ended.
    EXPECT_EQ(RunBody("collect 1\nrepeat forever\nrepeat forever\ncollect \"in\"\nexit to top\nend repeat\n"
                      "collect \"no\"\nend repeat"),
              kZVExecStatusNormal);
    EXPECT_EQ(s_recorded, "1,in");
    // The status is normal, so this flag is the only trace that the scripts were stopped, and it
    // is still set when the run is over.
    EXPECT_TRUE(ZVExecAbort);
}

TEST_F(HandlerCallTest, ExitToTopInACalledHandlerStopsTheCaller)
{
    // The inner handler ends with a normal status, so the calling handler has to look at the abort
    // flag; going by the status alone it would go on and collect 2.
    EXPECT_EQ(RunBody("collect 1\ninner\ncollect 2",
                      "on inner\nrepeat forever\nrepeat forever\ncollect \"in\"\nexit to top\nend repeat\nend "
                      "repeat\nend inner"),
              kZVExecStatusNormal);
    EXPECT_EQ(s_recorded, "1,in");
}

TEST_F(HandlerCallTest, ReturnEndsTheHandlerWithItsValueInTheResult)
{
    // The return comes at i = 2, so only 1 has been collected and the result is 2 * 10 = 20.
    // Neither the rest of the loop nor the line after it runs.
    EXPECT_EQ(RunBody("repeat with i = 1 to 3\nif i = 2 then return i * 10\ncollect i\nend repeat\ncollect 9"),
              kZVExecStatusNormal);
    EXPECT_EQ(s_recorded, "1");
    EXPECT_EQ(Result(), "20");
}

TEST_F(HandlerCallTest, AbortKeyEndsALoopWithAnError)
{
    // The command succeeds and only sets the flag. The 488 shows that the loop itself checked the
    // key, and the line after the loop does not run.
    EXPECT_EQ(RunBody("repeat forever\npressabort\nend repeat\ncollect 1"), kZVExecStatusError);
    EXPECT_EQ(s_recorded, "");
    EXPECT_EQ(Codes(ZVExecutionErrorList).substr(0, 3), "488");
}

// Loops whose bodies send no message still see the abort key, and a wait that ends in an abort
// (the user stopping the scripts while one waits) still ends them.
int s_abort_after = 0;
// Counts down before comparing: from 1000, the first 1000 checks answer no and the one after them
// reaches -1 and answers yes, as do those that follow.
bool CountedAbortKey() { return --s_abort_after < 0; }
bool WaitThenAbort(double, bool, bool)
{
    // The wait reports success, so the flag alone has to stop the loop that waited.
    ZVExecAbort = true;
    return true;
}

TEST_F(HandlerCallTest, InterruptsReachTightLoops)
{
    // The loops are endless or far longer than the 1000 checks allowed. Where a text is built
    // first, putting it after itself 17 times gives 2 ^ 17 = 131072 lines. That first loop has
    // only 17 rounds, so the interrupt falls into the loop under test. A loop that did not check
    // would run to its end and collect x, or hang.
    const char *const kLoops[] = {
        "repeat forever\nadd 1 to x\nend repeat",
        "repeat 100000000 times\nput x + 1 into x\nend repeat",
        "repeat 100000000 times\nadd 1 to x\nend repeat",
        "repeat with i = 1 to 100000000\nsubtract 1 from x\nend repeat",
        "repeat with i = 1 to 100000000\nput \"a\" && i & return into y\nadd 1 to x\nend repeat",
        "put \"a b c\" & return & \"d e f\" into t\nrepeat while true\nget word 2 of line 2 of t\nadd 1 to x\nend "
        "repeat",
        "repeat until false\nput x into a[x]\nadd 1 to x\nend repeat",
        "put \"a b\" & return into t\nrepeat 17 times\nput t after t\nend repeat\nrepeat for each line l in t\nadd 1 to x\n"
        "end repeat",
        "put \"a b\" & return into t\nrepeat 17 times\nput t after t\nend repeat\nrepeat for each word w in t\nadd 1 to x\n"
        "end repeat",
        "put \"a\" & return into t\nrepeat 17 times\nput t after t\nend repeat\nsplit t by return\n"
        "repeat for each key k in t\nadd 1 to x\nend repeat",
    };
    for (const char *loop : kLoops)
    {
        SCOPED_TRACE(loop);
        // First round: the abort key is pressed in the middle of the loop, which has to end as an
        // error.
        display.abort_key = CountedAbortKey;
        display.wait = nullptr;
        s_abort_after = 1000;
        ResetOutput();
        EXPECT_EQ(RunBody(std::string("put 0 into x\n") + loop + "\ncollect x"),
                  kZVExecStatusError);
        EXPECT_EQ(s_recorded, "");
        EXPECT_EQ(Codes(ZVExecutionErrorList).substr(0, 3), "488");

        // Second round: the key stays unpressed and the wait sets the abort flag instead, which
        // ends the scripts with a normal status.
        display.abort_key = AbortKeyPressed;
        display.wait = WaitThenAbort;
        ResetOutput();
        ZVHandlerlistDestruct(&list);
        std::string waiting = std::string("put 0 into x\n") + loop;
        // The wait goes before the last "end repeat". The texts that build their data have an
        // earlier one, which belongs to the doubling loop.
        waiting.insert(waiting.rfind("end repeat"), "wait 0 with messages\n");
        EXPECT_EQ(RunBody(waiting + "\ncollect x"), kZVExecStatusNormal);
        EXPECT_EQ(s_recorded, "");
        EXPECT_TRUE(ZVExecAbort);
        // Still set after the stop; left so, it would end the next loop before its key could be
        // counted.
        ZVExecAbort = false;
        ZVHandlerlistDestruct(&list);
    }
}

TEST_F(HandlerCallTest, AbortKeyStopsAHandlerCall)
{
    // The key is down before the call starts. No message reaches the object, and 240 is the only
    // code, where a loop would have given 488.
    s_abort_key = true;
    EXPECT_EQ(Send("test"), kZVExecStatusError);
    EXPECT_EQ(s_messages, 0);
    EXPECT_EQ(Codes(ZVExecutionErrorList), "240");
}

TEST_F(HandlerCallTest, RepeatWithReadsTheVariableBackEachTime)
{
    // The inner loop runs no iteration but leaves i at its start minus one step: i + 2.
    EXPECT_EQ(RunBody("repeat with i = 1 to 10\ncollect i\nrepeat with i = i + 3 to -1000\nend repeat\nend repeat"),
              kZVExecStatusNormal);
    EXPECT_EQ(s_recorded, "1,4,7,10");
}

// ---- if ---------------------------------------------------------------------------------------------

const Case kIfCases[] = {
    {"if 1 < 2 then collect \"a\"\ncollect \"b\"", "a,b"},
    {"if 1 > 2 then collect \"a\"\ncollect \"b\"", "b"},
    {"if 1 > 2 then collect \"a\" else collect \"c\"\ncollect \"b\"", "c,b"},
    {"if 1 > 2 then collect \"a\"\nelse collect \"c\"\ncollect \"b\"", "c,b"},
    {"if 1 < 2 then\ncollect 1\ncollect 2\nelse\ncollect 3\nend if\ncollect 4", "1,2,4"},
    {"if 1 > 2 then\ncollect 1\nelse\ncollect 3\ncollect 5\nend if\ncollect 4", "3,5,4"},
    {"if 1 > 2\nthen collect 1\nelse collect 2\ncollect 3", "2,3"},
    {"repeat with i = 1 to 3\nif i = 2 then\ncollect \"two\"\nelse\ncollect i\nend if\nend repeat", "1,two,3"},
};

// The same choice in several layouts: on one line, with else on a line of its own, as blocks
// closed by end if, and with then on the next line. The line after the statement runs in each
// case, which shows where the parser took the statement to end.
TEST_F(HandlerCallTest, IfLayoutsChooseTheirList)
{
    for (const Case &c : kIfCases)
    {
        SCOPED_TRACE(c.body);
        s_recorded.clear();
        EXPECT_EQ(RunBody(c.body), kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        EXPECT_EQ(s_recorded, c.collected);
        ZVErrorListClear(ZVExecutionErrorList);
        ZVHandlerlistDestruct(&list);
    }
}

TEST_F(HandlerCallTest, IfConditionThatIsNoBooleanIsAnError)
{
    // Neither true nor false, so neither way is taken: the statement fails with 252 and the line
    // after it does not run.
    EXPECT_EQ(RunBody("if \"maybe\" then collect 1\ncollect 2"), kZVExecStatusError);
    EXPECT_EQ(s_recorded, "");
    EXPECT_EQ(Codes(ZVExecutionErrorList).substr(0, 3), "252");
}

// ---- switch ------------------------------------------------------------------------------------------

const Case kSwitchCases[] = {
    {"switch 2\ncase 1\ncollect \"one\"\ncase 2\ncollect \"two\"\ncase 3\ncollect \"three\"\nbreak\ncase 4\n"
     "collect \"four\"\nend switch\ncollect \"after\"",
     "two,three,after"},
    {"switch 9\ncase 1\ncollect \"one\"\nend switch\ncollect \"after\"", "after"},
    {"switch \"x\"\ncase \"y\"\ncollect 1\ndefault\ncollect 2\nend switch", "2"},
    {"switch\ncase 1 > 2\ncollect 1\nbreak\ncase 2 > 1\ncollect 2\nbreak\nend switch", "2"},
    {"switch \"ABC\"\ncase \"abc\"\ncollect 1\nexit switch\ncollect 2\nend switch", "1"},
    // next repeat leaves the switch list and reaches the repeat.
    {"repeat with i = 1 to 3\nswitch i\ncase 2\nnext repeat\nend switch\ncollect i\nend repeat", "1,3"},
    {"repeat with i = 1 to 3\nswitch i\ncase 2\nexit repeat\nend switch\ncollect i\nend repeat", "1"},
};

// A match is where running starts, not a block of its own: 2 collects "two", goes on into case 3
// and stops at its break. Without a value after switch, the first case that is true is taken. Text
// compares without regard to case, so "ABC" matches "abc".
TEST_F(HandlerCallTest, SwitchRunsFromTheMatchingCase)
{
    for (const Case &c : kSwitchCases)
    {
        SCOPED_TRACE(c.body);
        s_recorded.clear();
        EXPECT_EQ(RunBody(c.body), kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        EXPECT_EQ(s_recorded, c.collected);
        ZVErrorListClear(ZVExecutionErrorList);
        ZVHandlerlistDestruct(&list);
    }
}

TEST_F(HandlerCallTest, NextRepeatOutsideARepeatIsAnErrorOfTheHandler)
{
    // The line before it has run, so the misplaced statement is found during execution and not by
    // the parser.
    EXPECT_EQ(RunBody("collect 1\nnext repeat\ncollect 2"), kZVExecStatusError);
    EXPECT_EQ(s_recorded, "1");
    EXPECT_EQ(Codes(ZVExecutionErrorList).substr(0, 3), "241");
}

// ---- repeat for each over arrays and bytes ---------------------------------------------------------

void SetGlobal(const char *name, ZVValueRef value)
{
    // The global is created if it does not exist yet. Callers release their own reference
    // afterwards, so the variable has to hold one too. A failed ASSERT leaves only this helper,
    // not the test that called it.
    ZVVariable *variable;
    ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString(name), variable));
    ASSERT_TRUE(ZVVariableSetValue(variable, value));
}

// Builds an array of strings in the order given and hands it to the caller, who releases it.
ZVArrayRef MakeArray(const std::vector<std::pair<const char *, const char *>> &pairs)
{
    ZVArrayRef array;
    EXPECT_TRUE(ZVArrayCreateMutable(array));
    for (const auto &pair : pairs)
    {
        ZVStringRef value;
        EXPECT_TRUE(ZVStringCreateWithCString(pair.second, value));
        EXPECT_TRUE(ZVArrayStoreElement(array, false, ZVNameLookupCString(pair.first),
                                        reinterpret_cast<ZVValueRef>(value)));
        // The array keeps the value alive by itself, so the local reference is given back at once.
        ZVValueRelease(value);
    }
    return array;
}

TEST_F(HandlerCallTest, RepeatForEachElementKeyAndByte)
{
    // The keys go in as 3, 1, 2 but the elements have to come out as a, b, c: an array numbered
    // from 1 is walked in the order of its numbers.
    ZVArrayRef sequence = MakeArray({{"3", "c"}, {"1", "a"}, {"2", "b"}});
    SetGlobal("gSequence", reinterpret_cast<ZVValueRef>(sequence));
    // The global holds its own reference from here on.
    ZVValueRelease(sequence);
    ZVArrayRef keyed = MakeArray({{"x", "1"}, {"y", "2"}});
    SetGlobal("gKeyed", reinterpret_cast<ZVValueRef>(keyed));
    ZVValueRelease(keyed);

    // "<sorted>" marks the arrays with keys that are no numbers, whose order is not fixed.
    const Case cases[] = {
        {"global gSequence\nrepeat for each element e in gSequence\ncollect e\nend repeat", "a,b,c"},
        {"global gKeyed\nrepeat for each element e in gKeyed\ncollect e\nend repeat", "<sorted>1,2"},
        {"global gKeyed\nrepeat for each key k in gKeyed\ncollect k\nend repeat", "<sorted>x,y"},
        {"repeat for each byte b in \"ab\"\ncollect b\nend repeat", "a,b"},
        {"repeat for each element e in \"\"\ncollect e\nend repeat", ""},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.body);
        s_recorded.clear();
        EXPECT_EQ(RunBody(c.body), kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        std::string expected = c.collected;
        if (expected.rfind("<sorted>", 0) == 0)
        {
            // Drops the eight characters of the mark and then swaps the parts around the comma:
            // "x,y" also allows "y,x". This works for exactly two entries.
            expected = expected.substr(8);
            std::string other = expected.substr(expected.find(',') + 1) + "," + expected.substr(0, expected.find(','));
            EXPECT_TRUE(s_recorded == expected || s_recorded == other) << s_recorded;
        }
        else
            EXPECT_EQ(s_recorded, expected);
        ZVErrorListClear(ZVExecutionErrorList);
        ZVHandlerlistDestruct(&list);
    }
}

// ---- try ------------------------------------------------------------------------------------------

const ErrorCase kTryCases[] = {
    {"try\nthrow \"boom\"\ncollect \"no\"\ncatch e\ncollect e\nfinally\ncollect \"fin\"\nend try\ncollect \"after\"",
     "boom,fin,after", ""},
    {"try\ncollect 1\ncatch e\ncollect \"no\"\nfinally\ncollect \"fin\"\nend try", "1,fin", ""},
    {"try\nnosuchcommand\ncatch e\ncollect e\nend try", "573,3,1,nosuchcommand", ""},
    {"try\nend try\ncollect 1", "1", ""},
    // A failing statement in catch or finally ends the try statement with an error, and the
    // finally list does not run after a failing catch.
    {"try\nthrow \"a\"\ncatch e\nnosuchcommand\ncollect \"no\"\nfinally\ncollect \"fin\"\nend try\ncollect \"after\"",
     "", "573"},
    {"try\ncollect 1\nfinally\nnosuchcommand\ncollect \"no\"\nend try\ncollect \"after\"", "1", "573"},
    // pass in catch raises the caught error again after the finally list.
    {"try\nthrow \"x\"\ncatch e\npass test\nfinally\ncollect \"fin\"\nend try\ncollect \"after\"", "fin", "x"},
};

TEST_F(HandlerCallTest, TryCatchFinallySteerTheStatus)
{
    for (const ErrorCase &c : kTryCases)
    {
        SCOPED_TRACE(c.body);
        s_recorded.clear();
        ZVExecStatus status = RunBody(c.body);
        EXPECT_EQ(status, *c.first_code == 0 ? kZVExecStatusNormal : kZVExecStatusError);
        EXPECT_EQ(s_recorded, c.collected);
        std::string codes = Codes(ZVExecutionErrorList);
        EXPECT_EQ(codes.substr(0, codes.find(',')), c.first_code) << codes;
        // The depth has to be back at 0 on each way out, also when catch or finally fails;
        // otherwise later statements would still count as inside a try.
        EXPECT_EQ(ZVExecTryDepth, 0);
        ZVErrorListClear(ZVExecutionErrorList);
        ZVHandlerlistDestruct(&list);
    }
}

TEST_F(HandlerCallTest, RethrowAddsItsCodeAtTheTryStatement)
{
    EXPECT_EQ(RunBody("try\nthrow \"x\"\ncatch e\npass test\nend try"), kZVExecStatusError);
    std::string text = ListText(ZVExecutionErrorList);
    EXPECT_EQ(text.substr(0, text.find('\n')), "x");
    EXPECT_NE(text.find("\n603,2,1"), std::string::npos) << text;
}

TEST_F(HandlerCallTest, ExitAndReturnInsideTryRunTheFinallyList)
{
    // Leaving the handler from inside try still goes through finally; only then does the exit take
    // effect, so 2 is not collected.
    EXPECT_EQ(RunBody("try\ncollect 1\nexit test\ncatch e\nfinally\ncollect \"fin\"\nend try\ncollect 2"),
              kZVExecStatusNormal);
    EXPECT_EQ(s_recorded, "1,fin");
}

// ---- the debugger ------------------------------------------------------------------------------------

TEST_F(HandlerCallTest, DebuggerRetriesAFailingStatementUntilItSucceeds)
{
    ZVDebugTraceFlag = true;
    // Two failures use two of the five retries, and the third attempt succeeds. The "f" appears
    // once, and the enclosing if is not offered to the debugger as a failure of its own, which
    // would raise the count above 2.
    s_flaky_failures = 2;
    s_debugger_retries = 5;
    EXPECT_EQ(RunBody("if true then\nflaky\nend if\ncollect 2"), kZVExecStatusNormal)
        << ListText(ZVExecutionErrorList);
    EXPECT_EQ(s_recorded, "f,2");
    EXPECT_EQ(s_debugger_offers, 2);
}

TEST_F(HandlerCallTest, DebuggerIsNotOfferedErrorsInsideTry)
{
    // The debugger is on and would grant retries, so the zero offers come from the try around the
    // command, even though the failure lies one list deeper, inside the if.
    ZVDebugTraceFlag = true;
    s_flaky_failures = 1;
    s_debugger_retries = 5;
    EXPECT_EQ(RunBody("try\nif true then\nflaky\nend if\ncatch e\ncollect \"caught\"\nend try"),
              kZVExecStatusNormal);
    EXPECT_EQ(s_recorded, "caught");
    EXPECT_EQ(s_debugger_offers, 0);
}

// ---- handler calls --------------------------------------------------------------------------------

TEST_F(HandlerCallTest, HandlersCallOneAnotherWithArguments)
{
    // The arguments are collected in reverse, so "two,1" shows that each one went to the parameter
    // at its own position.
    EXPECT_EQ(RunBody("helper 1, \"two\"\ncollect twice(4)",
                      "on helper a, b\ncollect b, a\nend helper\nfunction twice x\nreturn x * 2\nend twice"),
              kZVExecStatusNormal)
        << ListText(ZVExecutionErrorList);
    EXPECT_EQ(s_recorded, "two,1,8");
}

TEST_F(HandlerCallTest, UnhandledCallsAreErrorsWithTheName)
{
    EXPECT_EQ(RunBody("nosuchcommand 1"), kZVExecStatusError);
    std::string text = ListText(ZVExecutionErrorList);
    EXPECT_EQ(text.substr(0, text.find('\n')), "573,2,1,nosuchcommand");
    ZVErrorListClear(ZVExecutionErrorList);
    ZVHandlerlistDestruct(&list);

    EXPECT_EQ(RunBody("collect nosuchfunction(1)"), kZVExecStatusError);
    text = ListText(ZVExecutionErrorList);
    // An unhandled function has a code of its own, 219, where an unhandled command gives 573.
    EXPECT_EQ(text.substr(0, 3), "219") << text;
}

TEST_F(HandlerCallTest, PrivateHandlersAreCalledDirectly)
{
    // The stand-in's message path never offers a message to a private handler.
    EXPECT_EQ(RunBody("secret 3", "private command secret x\ncollect \"s\" & x\nend secret"), kZVExecStatusNormal)
        << ListText(ZVExecutionErrorList);
    EXPECT_EQ(s_recorded, "s3");
    // Taken between the two runs to count the second one alone. The collected text is not cleared,
    // so the second run adds its 7 after "s3".
    int messages = s_messages;
    ZVHandlerlistDestruct(&list);

    EXPECT_EQ(RunBody("collect mysecret(7)", "private function mysecret x\nreturn x\nend mysecret"), kZVExecStatusNormal);
    EXPECT_EQ(s_recorded, "s3,7");
    EXPECT_EQ(s_messages - messages, 2); // "test" and "collect" only
}

TEST_F(HandlerCallTest, ACallSiteFindsAPrivateHandlerTheCallingScriptGainedSinceItsLastCall)
{
    // The call site lives in another list than the calling object's script, which first has a
    // shared f and then, parsed again between two calls, a private one.
    ASSERT_TRUE(Parse("function f\nreturn \"shared\"\nend f"));
    ZVHandlerlist other;
    ZVStringRef text;
    ASSERT_TRUE(ZVStringCreateWithCString("on probe\nrepeat 2\ncollect f()\nchange\nend repeat\nend probe", text));
    ASSERT_TRUE(ZVHandlerlistParse(&other, TheObject(), text));
    ZVValueRelease(text);
    // Replaces the object's script while probe is running. That is possible because probe lives in
    // the other list and is not freed with this one.
    s_change = [this] {
        ZVHandlerlistDestruct(&list);
        ASSERT_TRUE(Parse("private function f\nreturn \"own\"\nend f"));
    };
    ZVHandler *probe = nullptr;
    ASSERT_EQ(ZVHandlerlistFind(&other, kZVHandlerKindMessage, ZVNameLookupCString("probe"), probe),
              kZVParseStatusNormal);
    // Probe is not in the object's own script, so it is run directly in a context that names its
    // list, instead of by sending a message.
    ZVExecContext run;
    ZVExecContextInit(run, TheObject(), &other, probe);
    EXPECT_EQ(ZVHandlerExec(probe, run, nullptr), kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
    ZVExecContextDestroy(run);
    // The same call statement runs twice. It first reaches f through the message path; after the
    // change it has to find the private one, so what it remembered from the first call must not be
    // used again unchecked.
    EXPECT_EQ(s_recorded, "shared,own");
    // Freed after the context that refers to it and to its handler.
    ZVHandlerlistDestruct(&other);
}

TEST_F(HandlerCallTest, PassToTheEndOfThePathIsNotHandledForACommand)
{
    // The handler runs and collects 1, then passes the message on. Nobody further along takes it,
    // so the calling command fails as if no handler had existed.
    EXPECT_EQ(RunBody("other", "on other\ncollect 1\npass other\nend other"), kZVExecStatusError);
    EXPECT_EQ(s_recorded, "1");
    EXPECT_EQ(Codes(ZVExecutionErrorList).substr(0, 3), "573");
}

TEST_F(HandlerCallTest, DeepRecursionRunsBeyondTheContextStack)
{
    // One call for each n from 150 down to 0, more than the context stack holds.
    EXPECT_EQ(RunBody("deep 150\ncollect \"done\"", "on deep n\nif n > 0 then deep n - 1\nend deep"),
              kZVExecStatusNormal)
        << ListText(ZVExecutionErrorList);
    EXPECT_EQ(s_recorded, "done");
    // The calls beyond the hundredth run unrecorded.
    EXPECT_EQ(s_max_depth, kZVContextStackSize);
    // Back at 0, so the calls that were not recorded took nothing off the stack on their way back
    // either.
    EXPECT_EQ(ZVExecContextStack.depth, 0);
}

TEST_F(HandlerCallTest, RecursionThroughOneStatementKeepsEachCallsArguments)
{
    // Every level calls through the same statement, by value and by reference.
    EXPECT_EQ(RunBody("repeat with v = 7 to 7\ndown 3, v\nend repeat", "on down a, @b\nif a > 0 then down a - 1, b\ncollect a & b\nend down"),
              kZVExecStatusNormal)
        << ListText(ZVExecutionErrorList);
    EXPECT_EQ(s_recorded, "07,17,27,37");
}

TEST_F(HandlerCallTest, ToNowhereIsNotHandled)
{
    ZVHandler *handler = nullptr;
    // There is neither an object nor a handler to call. The answer is left in the context's
    // status, and "collect", which the test object would have understood, is not sent to it.
    ZVExecCallHandler(ctxt, false, handler, nullptr, ZVNameLookupCString("collect"), 1, 1, true, false);
    EXPECT_EQ(ctxt.status, kZVExecStatusNotHandled);
    EXPECT_EQ(s_messages, 0);
}

TEST_F(HandlerCallTest, CompoundStatementsCountTheLinesOfTheirLists)
{
    ASSERT_TRUE(Parse("on test\nrepeat 2\ncollect 1\nif true then\ncollect 2\nelse\ncollect 3\nend if\nend repeat\n"
                      "try\ncollect 4\ncatch e\nfinally\ncollect 5\nend try\nexit test\nend test"));
    ZVHandler *handler = nullptr;
    ASSERT_EQ(ZVHandlerlistFind(&list, kZVHandlerKindMessage, ZVNameLookupCString("test"), handler),
              kZVParseStatusNormal);
    // Five collect lines; repeat, if and try count only their lists, exit counts nothing.
    EXPECT_EQ(ZVStatementListLineCount(handler->statements), 5u);
}

// ---- the statement loop itself ---------------------------------------------------------------------

TEST_F(HandlerCallTest, EmptyListAnswersNormal)
{
    // A null list is a valid empty body, such as that of "repeat with i = 1 to 3" directly
    // followed by its end; the code passed along is not needed.
    EXPECT_EQ(ZVExecRunStatements(ctxt, nullptr, 253), kZVExecStatusNormal);
}

TEST_F(HandlerCallTest, ExitStatuses)
{
    // The first three statuses come back unchanged, for the loop, handler or switch further out to
    // act on. Leaving all handlers is turned into a normal status plus the abort flag, which
    // explains the normal status in the exit to top tests above.
    EXPECT_EQ(ZVExecExitStatus(kZVExecStatusExitRepeat), kZVExecStatusExitRepeat);
    EXPECT_EQ(ZVExecExitStatus(kZVExecStatusExitHandler), kZVExecStatusExitHandler);
    EXPECT_EQ(ZVExecExitStatus(kZVExecStatusExitSwitch), kZVExecStatusExitSwitch);
    // Checked in between, to show that none of the first three set the flag.
    EXPECT_FALSE(ZVExecAbort);
    EXPECT_EQ(ZVExecExitStatus(kZVExecStatusExitAllHandlers), kZVExecStatusNormal);
    EXPECT_TRUE(ZVExecAbort);
}

} // namespace
