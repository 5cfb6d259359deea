// The debugger's engine side over a stand-in object model: the "debugger" is a C++ function that
// records each message it is sent with its parameters and decides whether it handles it and
// whether it lets the script go on; the display's wait stands for the user pressing "go".

#include "script/debugger.h"

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/name_constants.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/variable.h"
#include "support/display_host_double.h"

#include <gtest/gtest.h>

#include "support/script_object_double.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> s_messages; // "name(p1|p2|...)"
bool s_handled = true;               // the debugger handles its messages
bool s_return_at_once = false;       // the debugger's handler sets "tracereturn" itself
bool s_abort = false;                // the debugger sets "traceabort"
int s_waits = 0;

std::string Text(ZVValueRef value)
{
    if (value == nullptr)
        return "<none>";
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeName)
        value = reinterpret_cast<ZVValueRef>(ZVNameGetString(reinterpret_cast<ZVNameRef>(value)));
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeString)
        return ZVStringGetNativeCString(reinterpret_cast<ZVStringRef>(value));
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeNumber)
    {
        char digits[32];
        snprintf(digits, sizeof digits, "%g", ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(value)));
        return digits;
    }
    return "<value>";
}

std::string ParameterText(const ZVParameter *parameter)
{
    if (parameter->value.type == kZVExecValueTagDouble)
    {
        char digits[32];
        snprintf(digits, sizeof digits, "%g", parameter->value.double_value);
        return digits;
    }
    return Text(parameter->value.valueref_value);
}

ZVExecStatus Message(ZVNameRef message, ZVParameter *parameters)
{
    std::string entry = Text(reinterpret_cast<ZVValueRef>(message)) + "(";
    for (ZVParameter *p = parameters; p != nullptr; p = p->next)
        entry += ParameterText(p) + (p->next != nullptr ? "|" : "");
    s_messages.push_back(entry + ")");
    if (!s_handled)
        return kZVExecStatusNotHandled;
    if (s_return_at_once)
        ZVDebugTraceReturn = true;
    if (s_abort)
        ZVDebugTraceAbort = true;
    return kZVExecStatusNormal;
}

// The stand-in object model's two buttons: a message sent to either reaches the debugger.
class Button : public ZVTestScriptObject
{
public:
    explicit Button(const char *name) : name_(name) {}
    bool getnameofkind(uint32_t, ZVStringRef &r_name) override { return ZVStringCreateWithCString(name_, r_name); }
    ZVExecStatus sendmessage(ZVNameRef message, ZVParameter *parameters, bool, bool, bool) override
    {
        return Message(message, parameters);
    }

private:
    const char *name_;
};

// Made once the value library runs.
ZVScriptObject *kButton1 = nullptr;
ZVScriptObject *kButton2 = nullptr;

// The debugger's wait: the debugger lets go at once.
struct WaitingDisplay final : DisplayHostDouble
{
    bool Wait(double, bool, bool) override
    {
        s_waits++;
        ZVDebugTraceReturn = true;
        return false;
    }
};

// Texts name the two buttons; the trace stack has no window.
class StandInLookups : public ZVDebuggerHost
{
public:
    bool ResolveObject(ZVExecContext &, ZVStringRef text, ZVScriptObject *&r_object) override
    {
        std::string name = ZVStringGetNativeCString(text);
        if (name == "button id 1")
            r_object = kButton1;
        else if (name == "button \"a,b\"")
            r_object = kButton2;
        else
            return false;
        return true;
    }
    ZVWindowRef StackWindow(ZVStack *) override { return nullptr; }
};

class DebuggerTest : public ::testing::Test
{
protected:
    WaitingDisplay display;
    ZVWiredScope<ZVDisplayHost> display_scope{ZVTheDisplayHost, &display};

    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ASSERT_TRUE(ZVNameConstantsInitialize());
        kButton1 = new Button("button id 1");
        kButton2 = new Button("button \"a,b\"");
        s_messages.clear();
        s_handled = true;
        s_return_at_once = false;
        s_abort = false;
        s_waits = 0;
        ZVDebugTraceFlag = false;
        ZVDebugTraceUntil = kZVDebugTraceUntilAny;
        ZVDebugTraceStack = nullptr;
        ZVExecAbort = false;
        ZVErrorSuppressionCount = 0;
        ZVExecContextStack.depth = 0;
        ZVExecContextInit(ctxt, kButton1, nullptr, nullptr);
    }
    void TearDown() override
    {
        ZVDebugClearBreakpoints(nullptr);
        ZVDebugClearWatches();
        ZVDebugSendDeferredTraceDone();
        ZVExecContextDestroy(ctxt);
        ZVDebugTraceFlag = false;
        ZVExecAbort = false;
        ZVErrorSuppressionCount = 0;
        delete ZVObjectFrom(kButton1);
        delete ZVObjectFrom(kButton2);
        kButton1 = kButton2 = nullptr;
        ZVNameConstantsFinalize();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    void SetBreakpoints(const char *text)
    {
        ZVStringRef string;
        ASSERT_TRUE(ZVStringCreateWithCString(text, string));
        ZVDebugSetBreakpoints(ctxt, string);
        ZVValueRelease(string);
    }
    std::string Breakpoints()
    {
        ZVStringRef text;
        if (!ZVDebugGetBreakpoints(text))
            return "<failed>";
        std::string result = ZVStringGetNativeCString(text);
        ZVValueRelease(text);
        return result;
    }
    void SetWatches(const char *text)
    {
        ZVStringRef string;
        ASSERT_TRUE(ZVStringCreateWithCString(text, string));
        ZVDebugSetWatches(ctxt, string);
        ZVValueRelease(string);
    }
    std::string Watches()
    {
        ZVStringRef text;
        if (!ZVDebugGetWatches(text))
            return "<failed>";
        std::string result = ZVStringGetNativeCString(text);
        ZVValueRelease(text);
        return result;
    }
    std::string ErrorText()
    {
        ZVStringRef text;
        if (!ZVErrorListCopyText(ZVExecutionErrorList, text))
            return "<failed>";
        std::string result = ZVStringGetNativeCString(text);
        ZVValueRelease(text);
        return result;
    }

    ZVExecContext ctxt;
    StandInLookups lookups;
    ZVWiredScope<ZVDebuggerHost> lookups_scope{ZVTheDebuggerHost, &lookups};
};

TEST_F(DebuggerTest, TracingSendsTraceAndWaitsUntilTheDebuggerLetsGo)
{
    ZVDebugTraceFlag = true;
    ZVDebugStatementHook(ctxt, 4, 2);
    ASSERT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(s_messages[0], "trace(|4|2)");
    EXPECT_EQ(s_waits, 1);
    // No trace stack: stepping ends with the message, and "traceDone" is kept for the main loop.
    EXPECT_FALSE(ZVDebugTraceFlag);
    ZVDebugSendDeferredTraceDone();
    ASSERT_EQ(s_messages.size(), 2u);
    EXPECT_EQ(s_messages[1], "traceDone()");
    EXPECT_EQ(ZVExecContextStack.depth, 0);
}

TEST_F(DebuggerTest, TraceUntilWaitsForItsDepthThenTracesEveryStatement)
{
    ZVDebugTraceFlag = true;
    ZVDebugTraceStack = reinterpret_cast<ZVStack *>(kButton2);
    s_return_at_once = true;
    ZVDebugTraceUntil = 2;
    ZVExecContext *outer[2] = {&ctxt, &ctxt};
    ZVExecContextStack.contexts[0] = outer[0];
    ZVExecContextStack.depth = 1;
    ZVDebugStatementHook(ctxt, 1, 1);
    EXPECT_TRUE(s_messages.empty());
    ZVExecContextStack.contexts[1] = outer[1];
    ZVExecContextStack.depth = 2;
    ZVDebugStatementHook(ctxt, 2, 1);
    ZVExecContextStack.depth = 1;
    ZVDebugStatementHook(ctxt, 3, 1);
    EXPECT_EQ(s_messages, (std::vector<std::string>{"trace(|2|1)", "trace(|3|1)"}));
    EXPECT_EQ(s_waits, 0);
    EXPECT_TRUE(ZVDebugTraceFlag); // stepping goes on while a trace stack is set
    ZVExecContextStack.depth = 0;
}

TEST_F(DebuggerTest, AFullContextStackIsNotPushedButTheLineStillTravels)
{
    ZVDebugTraceFlag = true;
    s_return_at_once = true;
    ZVExecContextStack.depth = kZVContextStackSize;
    ZVDebugStatementHook(ctxt, 9, 3);
    EXPECT_EQ(ZVExecContextStack.depth, kZVContextStackSize);
    EXPECT_EQ(s_messages, (std::vector<std::string>{"trace(|9|3)"}));
    ZVExecContextStack.depth = 0;
}

TEST_F(DebuggerTest, BreakpointTextsAndTheHook)
{
    SetBreakpoints("button id 1,4\n"
                   "button \"a,b\",7,x > 1, y\n"
                   "button id 1,0\n"
                   "button id 1,-3\n"
                   "nothing,5\n"
                   "button id 1");
    EXPECT_EQ(ZVDebugBreakpointCount, 2);
    EXPECT_EQ(Breakpoints(), "button id 1,4\nbutton \"a,b\",7,x > 1, y");

    s_return_at_once = true;
    ZVDebugStatementHook(ctxt, 4, 5);
    ZVDebugStatementHook(ctxt, 7, 1); // button 2's breakpoint: another object
    EXPECT_EQ(s_messages, (std::vector<std::string>{"traceBreak(|4|5)"}));
    // Lines compare as 16-bit numbers.
    SetBreakpoints("button id 1,65540");
    s_messages.clear();
    ZVDebugStatementHook(ctxt, 4, 6);
    EXPECT_EQ(s_messages, (std::vector<std::string>{"traceBreak(|4|6)"}));
    SetBreakpoints("button id 1,4\nbutton \"a,b\",7,x > 1, y");

    ZVDebugClearBreakpoints(kButton1);
    EXPECT_EQ(Breakpoints(), "button \"a,b\",7,x > 1, y");
    EXPECT_EQ(ZVDebugBreakpointCount, 2); // the hook still runs
    s_messages.clear();
    ZVDebugStatementHook(ctxt, 4, 5);
    EXPECT_TRUE(s_messages.empty());
}

TEST_F(DebuggerTest, WatchTexts)
{
    SetWatches("button id 1,doIt,tX,tX > 2, or not\n"
               ",,gTotal,\n"
               ",handler,tY\n"
               "nothing,doIt,tZ,");
    ASSERT_EQ(ZVWatchedVariableCount, 2u);
    EXPECT_EQ(ZVWatchedVariableTable[0].object, kButton1);
    EXPECT_EQ(Text(reinterpret_cast<ZVValueRef>(ZVWatchedVariableTable[0].condition)), "tX > 2, or not");
    EXPECT_EQ(ZVWatchedVariableTable[1].object, nullptr);
    EXPECT_EQ(ZVWatchedVariableTable[1].handler, nullptr);
    EXPECT_EQ(Text(reinterpret_cast<ZVValueRef>(ZVWatchedVariableTable[1].variable)), "gTotal");
    // The global watch has no object, so it is not listed.
    EXPECT_EQ(Watches(), "button id 1,doIt,tX,tX > 2, or not");

    // The object going takes its watches with it.
    ZVDebugClearBreakpoints(kButton1);
    EXPECT_EQ(ZVWatchedVariableCount, 1u);
    EXPECT_EQ(Watches(), "");
}

TEST_F(DebuggerTest, UpdateVariableCarriesLineNameAndValue)
{
    s_return_at_once = true;
    ctxt.line = 12;
    ZVNameRef name;
    ASSERT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("tX"), 2, name));
    ZVStringRef value;
    ASSERT_TRUE(ZVStringCreateWithCString("new", value));
    ZVDebuggerSendUpdateVariable(ctxt, reinterpret_cast<ZVValueRef>(value), name);
    EXPECT_EQ(s_messages, (std::vector<std::string>{"updateVariable(12|tX|new)"}));
    ZVValueRelease(value);
    ZVValueRelease(name);
}

TEST_F(DebuggerTest, TraceErrorCarriesTheErrorTextAndAStoppedStepperRetries)
{
    ZVDebugTraceFlag = true;
    ZVDebugTraceStack = reinterpret_cast<ZVStack *>(kButton1);
    ZVErrorListAddCode(ZVExecutionErrorList, 100, 3, 4);
    EXPECT_TRUE(ZVDebugOfferError(ctxt, 3, 1, 241));
    ASSERT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(s_messages[0], "traceError(|3|1|100,3,4\n241,3,1\n353,0,0,button id 1)");
    EXPECT_EQ(s_waits, 1);
    EXPECT_EQ(ErrorText(), "");
    // A retry runs the step afresh: its errors are recorded again.
    EXPECT_EQ(ZVErrorSuppressionCount, 0);
}

TEST_F(DebuggerTest, WithBreakpointsAloneAFailureIsNotRunAgain)
{
    SetBreakpoints("button id 1,40");
    s_return_at_once = true;
    ZVErrorListAddCode(ZVExecutionErrorList, 100, 3, 4);
    // The statement loops retry while the offer answers true; it must not.
    EXPECT_FALSE(ZVDebugOfferError(ctxt, 3, 1, 241));
    EXPECT_EQ(s_messages.size(), 1u);
    // The failure travels out without more records or offers ...
    EXPECT_EQ(ZVErrorSuppressionCount, 1);
    EXPECT_FALSE(ZVDebugOfferError(ctxt, 2, 1, 253));
    EXPECT_EQ(s_messages.size(), 1u);
    ZVDebugStatementHook(ctxt, 9, 0); // a handler's end is still the same failure
    EXPECT_EQ(ZVErrorSuppressionCount, 1);
    // ... until the next statement starts: later errors of the pass are recorded and offered.
    ZVDebugStatementHook(ctxt, 10, 1);
    EXPECT_EQ(ZVErrorSuppressionCount, 0);
    EXPECT_FALSE(ZVDebugOfferError(ctxt, 10, 1, 241));
    EXPECT_EQ(s_messages.size(), 2u);
}

// A routine that suppresses errors itself (a sort key, a trial evaluation) lowers the count by
// its own raise only: an offer made under it raises nothing, and the routine's count is its own
// again once it has lowered it.
TEST_F(DebuggerTest, AnOfferWhileErrorsAreSuppressedRaisesNothing)
{
    SetBreakpoints("button id 1,40");
    s_return_at_once = true;
    // The statement that runs the routine starts; the routine raises the count.
    ZVDebugStatementHook(ctxt, 1, 1);
    ZVErrorSuppressionCount = 1;
    EXPECT_FALSE(ZVDebugOfferError(ctxt, 3, 1, 241));
    EXPECT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(ZVErrorSuppressionCount, 1);
    // The failure on its way out is the same one ...
    EXPECT_FALSE(ZVDebugOfferError(ctxt, 2, 1, 253));
    EXPECT_EQ(s_messages.size(), 1u);
    // ... until the next statement under the routine starts.
    ZVDebugStatementHook(ctxt, 10, 1);
    EXPECT_EQ(ZVErrorSuppressionCount, 1);
    EXPECT_FALSE(ZVDebugOfferError(ctxt, 10, 1, 241));
    EXPECT_EQ(s_messages.size(), 2u);
    ZVErrorSuppressionCount -= 1;
    ZVDebugStatementHook(ctxt, 11, 1);
    EXPECT_EQ(ZVErrorSuppressionCount, 0);
}

TEST_F(DebuggerTest, ADebuggerThatDoesNotStopGetsNoRetry)
{
    ZVDebugTraceFlag = true;
    ZVDebugTraceStack = reinterpret_cast<ZVStack *>(kButton1);
    s_return_at_once = true;
    EXPECT_FALSE(ZVDebugOfferError(ctxt, 3, 1, 241));
    EXPECT_EQ(s_waits, 0);
}

TEST_F(DebuggerTest, AnUnhandledTraceErrorLeavesTheErrorAsItWas)
{
    SetBreakpoints("button id 1,40");
    s_handled = false;
    ZVErrorListAddCode(ZVExecutionErrorList, 100, 3, 4);
    EXPECT_FALSE(ZVDebugOfferError(ctxt, 3, 1, 241));
    EXPECT_EQ(ErrorText(), "100,3,4");
    EXPECT_EQ(ZVErrorSuppressionCount, 0);
}

TEST_F(DebuggerTest, TraceAbortEndsTheStoppedScript)
{
    ZVDebugTraceFlag = true;
    ZVDebugTraceStack = reinterpret_cast<ZVStack *>(kButton1);
    s_abort = true;
    ZVDebugStatementHook(ctxt, 2, 1);
    EXPECT_TRUE(ZVExecAbort);
    EXPECT_FALSE(ZVDebugTraceAbort);
    EXPECT_FALSE(ZVDebugTraceFlag);
}

TEST_F(DebuggerTest, TheBreakpointCommandSendsTraceBreak)
{
    s_return_at_once = true;
    ZVDebugBreak(ctxt, 5, 6);
    EXPECT_EQ(s_messages, (std::vector<std::string>{"traceBreak(|5|6)"}));
}

// A loop whose body changes a local number in place still goes through the debugger: a watch on
// the variable reports each change, tracing stops at each statement and between iterations, and
// a trace abort ends the loop.
TEST_F(DebuggerTest, TightLoopsReachTheDebugger)
{
    ZVHandlerlist list = {};
    ZVStringRef script;
    ASSERT_TRUE(ZVStringCreateWithCString("on test\nput 0 into x\nrepeat 2 times\nadd 2 to x\nsubtract 1 from x\n"
                                          "end repeat\nend test\n",
                                          script));
    ASSERT_TRUE(ZVHandlerlistParse(&list, kButton1, script));
    ZVValueRelease(script);
    ZVHandler *handler = nullptr;
    ASSERT_EQ(ZVHandlerlistFind(&list, kZVHandlerKindMessage, ZVNameLookupCString("test"), handler),
              kZVParseStatusNormal);
    auto run = [&] {
        s_messages.clear();
        ZVExecContext run_ctxt;
        ZVExecContextInit(run_ctxt, kButton1, &list, handler);
        ZVExecStatus status = ZVHandlerExec(handler, run_ctxt, nullptr);
        ZVExecContextDestroy(run_ctxt);
        return status;
    };

    s_return_at_once = true;
    SetWatches("button id 1,test,x,");
    EXPECT_EQ(run(), kZVExecStatusNormal);
    EXPECT_EQ(s_messages, (std::vector<std::string>{"updateVariable(2|x|0)", "updateVariable(4|x|2)",
                                                    "updateVariable(5|x|1)", "updateVariable(4|x|3)",
                                                    "updateVariable(5|x|2)"}));
    ZVDebugClearWatches();

    ZVDebugTraceFlag = true;
    ZVDebugTraceStack = reinterpret_cast<ZVStack *>(kButton1);
    EXPECT_EQ(run(), kZVExecStatusNormal);
    // The handler's start, each statement, the loop between iterations and after the last, the end.
    EXPECT_EQ(s_messages, (std::vector<std::string>{"trace(test|1|0)", "trace(test|2|1)", "trace(test|3|1)",
                                                    "trace(test|4|1)", "trace(test|5|1)", "trace(test|3|1)",
                                                    "trace(test|4|1)", "trace(test|5|1)", "trace(test|3|1)",
                                                    "trace(test|7|0)"}));

    ZVDebugTraceFlag = true;
    s_abort = true;
    EXPECT_EQ(run(), kZVExecStatusNormal);
    EXPECT_TRUE(ZVExecAbort);
    EXPECT_EQ(s_messages, (std::vector<std::string>{"trace(test|1|0)"}));
    ZVHandlerlistDestruct(&list);
}

} // namespace
