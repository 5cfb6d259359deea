// The interface and object functions run from handler texts: each case is the body of handler
// "test", whose output is what it put into "msg"; a failing case names one code the parse-error
// or execution-error list must hold and, for a routine of a module that is not built, the
// descriptor its 573 names. "value" runs through the Engine module.

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/exec_context.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/leak_suppressions.h"
#include "support/script_runner.h"

#include <string>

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
    const char *expected; // the output, or the code
    const char *routine;
};

const Case kCases[] = {
    // value
    {"put value(\"1+2\") into msg", kRuns, "3", ""},
    {"put the value of \"2*3\" into msg", kRuns, "6", ""},
    {"put \"4\" into x\nput value(\"x * 2\") into msg", kRuns, "8", ""},
    {"put value(\"1+2\" & \"0\") into msg", kRuns, "21", ""},
    {"put value(\"\") into msg", kRuns, "", ""},
    {"put value() into msg", kRuns, "", ""},
    {"put value(\"1 +\") into msg", kExecError, "618", ""},
    {"put value(\"1\", button \"nowhere\") into msg", kExecError, "619", ""},
    {"put value(\"1\" into msg", kParseError, "125", ""},
    {"put value(\"1\", ) into msg", kParseError, "441", ""},
    // mouse
    {"put the mouse into msg", kRuns, "up", ""},
    {"put mouse(1) into msg", kRuns, "up", ""},
    {"put mouse(\"left\") into msg", kExecError, "323", ""},
    {"put mouse(1, 2) into msg", kParseError, "246", ""},
    // selectedButton
    {"put the selectedButton of family 2 into msg", kExecError, "241", ""}, // no default stack
    {"put the selectedButton of bg family 2 into msg", kExecError, "241", ""},
    {"put the selectedButton of card family \"x\" into msg", kExecError, "526", ""},
    {"put the selectedButton of family 2 of card \"nowhere\" into msg", kExecError, "527", ""},
    {"put the selectedButton family 2 into msg", kParseError, "123", ""},
    {"put the selectedButton of 2 into msg", kParseError, "367", ""},
    // the selected text chunks
    // Nothing is selected: empty.
    {"put the selectedText into msg", kRuns, "", ""},
    {"put the selection into msg", kRuns, "", ""},
    {"put selectedLine() into msg", kRuns, "", ""},
    {"put the selectedLoc into msg", kRuns, "", ""},
    {"put the selectedChunk into msg", kRuns, "", ""},
    {"put selectedText(field \"nowhere\") into msg", kExecError, "525", ""},
    {"put the selectedText of field \"nowhere\" into msg", kExecError, "525", ""},
    {"put selectedLine of field \"nowhere\" into msg", kExecError, "525", ""},
    {"put selectedText(field 1 into msg", kParseError, "125", ""},
    // owner and textHeightSum
    {"put the owner of button \"nowhere\" into msg", kExecError, "", ""},
    {"put textHeightSum(field \"nowhere\") into msg", kExecError, "590", ""},
    {"put owner(button 1 into msg", kParseError, "125", ""},
    // topStack
    {"put the topStack into msg", kRuns, "", ""},
    // No second stack is open.
    {"put topWindow(2) into msg", kRuns, "", ""},
    {"put topStack(\"x\") into msg", kExecError, "598", ""},
    {"put topStack(1, 2) into msg", kParseError, "421", ""},
    // within
    {"put within(button \"nowhere\", \"1,2\") into msg", kExecError, "627", ""},
    {"put within(button 1 \"1,2\") into msg", kParseError, "452", ""},
    {"put within(button 1, \"1,2\" into msg", kParseError, "125", ""},
    // controlAtLoc
    {"put controlAtLoc(\"1,2\") into msg", kRuns, "", ""},
    {"put controlAtScreenLoc(\"1,2\") into msg", kRuns, "", ""},
    {"put controlAtLoc(\"x\") into msg", kExecError, "777", ""},
    {"put controlAtLoc() into msg", kParseError, "522", ""},
    // measureText
    {"put measureText(\"ab\", field \"nowhere\") into msg", kExecError, "797", ""},
    {"put measureText(\"ab\", field \"nowhere\", \"bounds\") into msg", kExecError, "797", ""},
    {"put measureText(\"ab\" field 1) into msg", kParseError, "531", ""},
    {"put measureUnicodeText(\"ab\", field 1 \"size\") into msg", kParseError, "125", ""},
    // the words of this family that other classes make
    {"put keys(\"abc\") into msg", kRuns, "", ""},
    {"put the me into msg", kParseError, "242", ""},
    {"put intersect(button \"a\", button \"b\") into msg", kExecError, "202", ""},
    {"put fontStyles(\"Serif\", \"x\") into msg", kExecError, "217", ""},
    // fontNames: fontconfig's families, the printer's the same, with or without a user interface.
    {"put \"DejaVu Sans\" is among the lines of the fontNames into msg", kRuns, "true", ""},
    {"put fontNames(\"printer\") is the fontNames into msg", kRuns, "true", ""},
};

class InterfaceFunctionsTest : public ScriptTest
{
};

} // namespace

TEST_F(InterfaceFunctionsTest, EveryForm)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.body);
        ZVExecStatus status = kZVExecStatusNormal;
        bool parsed = Run(c.body, status);
        if (c.outcome == kParseError)
        {
            EXPECT_FALSE(parsed);
            EXPECT_NE(ErrorCodes(ZVParseErrorList).find(std::string(c.expected) + ","), std::string::npos)
                << ListText(ZVParseErrorList);
            continue;
        }
        ASSERT_TRUE(parsed) << ListText(ZVParseErrorList);
        if (c.outcome == kRuns)
        {
            EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
            EXPECT_EQ(Output(), c.expected);
            continue;
        }
        EXPECT_EQ(status, kZVExecStatusError);
        EXPECT_NE(ErrorCodes(ZVExecutionErrorList).find(std::string(c.expected) + ","), std::string::npos)
            << ListText(ZVExecutionErrorList);
        EXPECT_NE(ListText(ZVExecutionErrorList).find(c.routine), std::string::npos)
            << ListText(ZVExecutionErrorList);
    }
}

// A failed value leaves the output as it was and stops the handler.
TEST_F(InterfaceFunctionsTest, FailedValueStopsTheHandler)
{
    ZVExecStatus status;
    ASSERT_TRUE(Run("put 1 into msg\nput value(\"(\") into msg\nput 2 into msg", status));
    EXPECT_EQ(status, kZVExecStatusError);
    EXPECT_EQ(Output(), "1");
}

// ---- value in an object's context, with objects of the object model --------------------------

#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object_fixture.h"
#include "objects/object_script.h"

namespace
{

class ValueInObjectTest : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        objtest::ObjectFixture::SetUp();
        ASSERT_TRUE(ZVDispatchCreate());
        main = MakeStack("main");
        main->owner = ZVDispatcher;
        ZVDefaultStack = reinterpret_cast<ZVStack *>(main);
    }
    void TearDown() override
    {
        ZVErrorListClear(ZVExecutionErrorList);
        ZVErrorListClear(ZVParseErrorList);
        ZVErrorObject = nullptr;
        ZVDefaultStack = nullptr;
        ZVExecAbort = false;
        ZVDispatchDelete();
        objtest::ObjectFixture::TearDown();
    }
    // Runs the body as handler "test" of the main stack and answers what it put into gLog, or
    // the error it caught.
    std::string RunInMain(const std::string &body)
    {
        std::string text = "on test\nglobal gLog\ntry\n" + body + "\ncatch e\nput \"error \" & e into gLog\nend try\nend test\n";
        objtest::SetScript(main, text);
        EXPECT_EQ(ZVObjectSend(main, objtest::Name("test"), nullptr, true, false, false), kZVExecStatusNormal);
        ZVVariable *variable = ZVVariableLookupGlobalWithCString("gLog");
        return variable == nullptr ? "" : objtest::Text(ZVVariableGetValue(variable));
    }

    objtest::TestStack *main = nullptr;
};

} // namespace

TEST_F(ValueInObjectTest, TextRunsInTheObjectsContext)
{
    EXPECT_EQ(RunInMain("put value(\"2+2\", me) into gLog"), "4");
    EXPECT_EQ(RunInMain("put value(\"the short name of me\", me) into gLog"), "main");
    EXPECT_EQ(RunInMain("put \"the short name of me\" into t\nput value(t, this stack) into gLog"), "main");
    EXPECT_EQ(RunInMain("put value(\"1+\", me) into gLog").substr(0, 10), "error 618,");
}
