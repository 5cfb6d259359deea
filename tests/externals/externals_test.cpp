// Externals loaded by scripts: a project packed into a copy of the engine names the test modules
// (built beside the tests, see tests/externals/modules) in its main stack's "externals" before
// the stack opens, and the stack's openStack handler calls the modules' commands and functions
// and prints what came back, one value a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/process.h"

namespace
{
class ExternalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-externals-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }

    void TearDown() override { RemoveTree(folder_); }

    static std::string Module(const char *name) { return std::string(ZV_TEST_MODULES_DIR) + "/" + name + "_module.so"; }

    // Runs the main stack's script (its openStack ends with quit); the startup script first
    // runs the prologue, then lists the paths in the stack's externals, one per line.
    Outcome Run(const std::vector<std::string> &paths, const std::string &script, const std::string &prologue = "")
    {
        std::string list;
        for (const std::string &path : paths)
            list += (list.empty() ? "\"" : " & return & \"") + path + "\"";
        std::string startup = prologue + "set the externals of this stack to " + list + "\n";
        std::string program = PackScriptProject(folder_, script, startup);
        return RunProgram(program, {"-ui"}, folder_, {.seconds = 30});
    }

    std::string folder_;
};

// The lists of packages, commands and functions; names found caselessly, the first module
// keeping a name two offer; a legacy module's UTF-8 entry in place of its native one of the
// same name; an entry of an unknown type listed as a function but never run.
TEST_F(ExternalsTest, HandlersAreListedAndFoundAfterTheStackScript)
{
    Outcome outcome = Run({Module("current"), Module("second"), Module("legacy")},
                          "on openStack\n"
                          "  put the externalPackages of this stack\n"
                          "  put the number of lines of the externalCommands of this stack\n"
                          "  put the number of lines of the externalFunctions of this stack\n"
                          "  put \"lgCommand\" is among the lines of the externalCommands of this stack\n"
                          "  put \"xcOdd\" is among the lines of the externalFunctions of this stack\n"
                          "  put \"xsOnly\" is among the lines of the externalFunctions of this stack\n"
                          "  put XCLIFE()\n"
                          "  put xsOnly()\n"
                          "  put lgEcho(\"a\", 2 + 3)\n"
                          "  lgCommand\n"
                          "  put the result\n"
                          "  put lgShutdowns()\n"
                          "  try\n"
                          "    lgPass\n"
                          "    put \"passed\"\n"
                          "  catch tError\n"
                          "    put \"pass error\" && item 1 of tError\n"
                          "  end try\n"
                          "  try\n"
                          "    scriptPass\n"
                          "    put \"passed\"\n"
                          "  catch tError\n"
                          "    put \"pass error\" && item 1 of tError\n"
                          "  end try\n"
                          "  try\n"
                          "    put xcOdd()\n"
                          "  catch tError\n"
                          "    put \"xcOdd is not handled\"\n"
                          "  end try\n"
                          "  quit\n"
                          "end openStack\n"
                          "function lgShutdowns\n"
                          "  return \"the stack script\"\n"
                          "end lgShutdowns\n"
                          "on scriptPass\n"
                          "  pass scriptPass\n"
                          "end scriptPass\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "currentTest\nsecondTest\nlegacyTest\n8\n22\ntrue\ntrue\ntrue\n"
                           "initialized 1 finalized 0\nsecond module\nutf8|a|5\ncommand ran\n"
                           "the stack script\npass error 573\npass error 573\nxcOdd is not handled\n");
    EXPECT_EQ(outcome.status, 0);
}

// Modules that cannot be loaded are named in the result with the reason, and the others load.
TEST_F(ExternalsTest, ModulesThatDoNotLoadAreReported)
{
    std::string missing = folder_ + "/nowhere.so", text = folder_ + "/text.so";
    ASSERT_TRUE(WriteFile(text, "not a module"));
    Outcome outcome = Run({missing, Module("plain"), text, Module("future"), Module("current"), "libm.so.6"},
                          "on preOpenStack\n"
                          "  put the result\n"
                          "end preOpenStack\n"
                          "on openStack\n"
                          "  put the externalPackages of this stack\n"
                          "  quit\n"
                          "end openStack\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "can't load external \"" + missing + "\": module not found\n"
                           "can't load external \"" + Module("plain") + "\": no external interface\n"
                           "can't load external \"" + text + "\": not a loadable module\n"
                           "can't load external \"" + Module("future") + "\": external failed to initialize\n"
                           // A bare name is looked for beside the stack and the engine only,
                           // never in the system's library folders.
                           "can't load external \"libm.so.6\": module not found\n"
                           "currentTest\n");
}

TEST_F(ExternalsTest, SecureModeLoadsNoExternals)
{
    Outcome outcome = Run({Module("current")},
                          "on preOpenStack\n"
                          "  put the result\n"
                          "end preOpenStack\n"
                          "on openStack\n"
                          "  put the number of lines of the externalPackages of this stack\n"
                          "  quit\n"
                          "end openStack\n",
                          "set the securityPermissions to \"disk,network\"\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "can't load external \"" + Module("current") + "\": externals are not allowed\n0\n");
}

// Values crossing the current interface: integers, cardinals, reals, booleans and texts fetched
// from script values, UTF-16 stored by its length in code units, the life of a temporary and
// the error codes of bad requests.
TEST_F(ExternalsTest, CurrentInterfaceConvertsValues)
{
    struct Case
    {
        const char *value;
        const char *kind;
        const char *expected;
    };
    const Case cases[] = {
        {"\"1.000\"", "integer", "1"},
        {"\"1.5\"", "integer", "error 11"},
        {"\"-2147483648\"", "integer", "-2147483648"},
        {"\"2147483648\"", "integer", "error 16"},
        {"\" 0x1F \"", "integer", "31"},
        {"\"abc\"", "integer", "error 10"},
        {"\"\"", "integer", "error 10"},
        {"6 / 2", "integer", "3"},
        {"7 / 2", "integer", "error 11"},
        {"\"-1\"", "cardinal", "error 16"},
        {"\"4294967295\"", "cardinal", "4294967295"},
        {"\"017\"", "octal", "15"},
        {"\"017\"", "integer", "17"},
        {"3 * 1.5", "real", "4.5"},
        {"\" -2.5e2 \"", "real", "-250"},
        {"\"1e3x\"", "real", "error 10"},
        {"\"inf\"", "real", "error 10"},
        {"\"TRUE\"", "boolean", "yes"},
        {"\"maybe\"", "boolean", "error 9"},
        {"\"a\" & numToChar(0) & \"b\"", "native", "error 13"},
        {"\"a\" & numToChar(0) & \"b\"", "nativetext", "3 bytes"},
        {"1234 + 0.5", "scientific", "1.234500e+03"},
        {"\"h\" & numToChar(233)", "utf16", "2 units"},
    };
    std::string script = "on openStack\n", expected;
    for (const Case &c : cases)
    {
        script += std::string("  put xcFetch(") + c.value + ", \"" + c.kind + "\")\n";
        expected += std::string(c.expected) + "\n";
    }
    script += "  put the length of xcStore16() && charToNum(char 2 of xcStore16())\n"
              "  put xcVariables()\n"
              "  put \"abc\" into tText\n"
              "  xcAppend tText\n"
              "  put the result && the length of tText && char 1 to 12 of tText\n"
              "  quit\n"
              "end openStack\n";
    expected += "3 233\n2 temporary empty 2 42 | 3 3 19 2 20 36\nreference 13 abc-7true2.5\n";
    Outcome outcome = Run({Module("current")}, script);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, expected);
}

// Arrays: their count, iteration, lookup (a copy of the element), removal of a key and the
// creation of one in a variable passed by reference.
TEST_F(ExternalsTest, CurrentInterfaceWorksOnArrays)
{
    Outcome outcome = Run({Module("current")},
                          "on openStack\n"
                          "  put \"x\" into tArray[\"a\"]\n"
                          "  put \"yy\" into tArray[\"b\"]\n"
                          "  put \"z\" into tArray[\"c\"]\n"
                          "  put xcArray(tArray)\n"
                          "  put xcArray(\"\")\n"
                          "  put xcArray(\"text\")\n"
                          "  put tArray[\"b\"]\n"
                          "  xcRemoveKey tArray, \"b\"\n"
                          "  put the result && (tArray[\"b\"] is empty) && the number of lines of the keys of tArray\n"
                          "  put (tArray[\"new\"] is empty) && tArray[\"a\"]\n"
                          "  xcRemoveKey tArray, \"zz\"\n"
                          "  put the result\n"
                          "  quit\n"
                          "end openStack\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "3:a,b,c:yy:keyed\n0::sequence\nerror 14\nyy\nerror 0 true 3\ntrue x\nerror 0\n");
}

// The calling handler's context: evaluation and execution in it, its delimiters and "it", the
// objects it names with their properties, messages sent to them, a failing handler's error and a
// callback run on the main thread for a worker thread.
TEST_F(ExternalsTest, CurrentInterfaceWorksInTheCallingHandler)
{
    Outcome outcome = Run({Module("current")},
                          "on openStack\n"
                          "  put \"local value\" into tLocal\n"
                          "  put xcEval(\"tLocal & \" & quote & \"!\" & quote)\n"
                          "  put xcEval(\"1 +\")\n"
                          "  xcExec \"put 5 into tMade\"\n"
                          "  put the result && tMade\n"
                          "  xcExec \"put (1 +\"\n"
                          "  put the result\n"
                          "  set the itemDelimiter to \";\"\n"
                          "  get \"before\"\n"
                          "  put xcContext()\n"
                          "  put it\n"
                          "  put xcObject(\"this stack\", \"name\")\n"
                          "  put xcObject(\"stack \" & quote & \"Road\" & quote, \"myProp\", \"hello\")\n"
                          "  put the myProp of this stack\n"
                          "  put xcObject(\"this stack\", \"mySet\", \"inner\", \"k\")\n"
                          "  put xcObject(\"stack \" & quote & \"Nowhere\" & quote, \"name\")\n"
                          "  put xcObject(\"this stack and more\", \"name\")\n"
                          "  put xcSend(\"this stack\", \"greet\", \"world\")\n"
                          "  put xcSend(\"this stack\", \"nobodyHandlesThis\", \"x\")\n"
                          "  set the itemDelimiter to comma\n"
                          "  try\n"
                          "    xcFail \"it broke\"\n"
                          "  catch tError\n"
                          "    put (item 1 of line 1 of tError) && (tError contains \"it broke\")\n"
                          "  end try\n"
                          "  xcThread\n"
                          "  wait 300 milliseconds with messages\n"
                          "  put xcThreadResult()\n"
                          "  put xcObjects()\n"
                          "  quit\n"
                          "end openStack\n"
                          "on greet pWho\n"
                          "  put \"hello\" && pWho\n"
                          "end greet\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "local value!\nerror 32\nerror 0 5\nerror 32\n;|false|10|it|stack \"Road\"\n"
                           "set by the external\nstack \"Road\"\nhello\nhello\ninner\nerror 18\nerror 27\n"
                           "hello world\n0 0 25 26\n0 1 25 26\n634 true\nran on the main thread 2\n0 exists 0 0 1 23 23 0\n");
}

// The legacy interface: the calling handler's variables and arrays, evaluation, globals, a
// message to the card, the text conversions, the security callbacks, module loading and a
// failing handler.
TEST_F(ExternalsTest, LegacyInterfaceCallbacks)
{
    Outcome outcome = Run({Module("legacy")},
                          "on openStack\n"
                          "  global gFromExternal, gSent\n"
                          "  put \"abc\" into tLocal\n"
                          "  put \"1\" into tArray[\"a\"]\n"
                          "  put \"22\" into tArray[\"b\"]\n"
                          "  put lgVariables()\n"
                          "  put the length of tLocal && charToNum(char 4 of tLocal)\n"
                          "  put the length of tArray[\"c\"] && charToNum(char 2 of tArray[\"c\"])\n"
                          "  put the number of lines of the keys of tList && tList[2]\n"
                          "  put lgCallbacks()\n"
                          "  put charToNum(gFromExternal) && gSent\n"
                          "  put lgModule(\"" + Module("plain") + "\")\n"
                          "  put lgShutdowns()\n"
                          "  put lgDisplay(the id of this stack)\n"
                          "  try\n"
                          "    get lgFail(\"legacy broke\")\n"
                          "  catch tError\n"
                          "    put (item 1 of line 1 of tError) && (tError contains \"legacy broke\")\n"
                          "  end try\n"
                          "  quit\n"
                          "end openStack\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "abc 0|null 1|0 5|22 0|0|3 6 0|0\n4 233\n3 0\n2 two\n"
                           "4 0|null 1|0 0 80|0|c3a9 e9|111111|4\n128 sent\n0 0 42 1 0\n0\n"
                           "10,20,30,40 0|10,20,30,40 0|null 1|0 0 1|-1|null 1 1|1\n634 true\n");
}

// A message a legacy module sends keeps the engine's recursion check: a handler that calls the
// module, which sends the handler again, stops at the limit with the check's error instead of
// running until the engine's stack is gone, and the first send comes back.
TEST_F(ExternalsTest, MessagesSentFromLegacyCallbacksKeepTheRecursionCheck)
{
    Outcome outcome = Run({Module("legacy")},
                          "on openStack\n"
                          "  global gDepth\n"
                          "  put 0 into gDepth\n"
                          "  put lgSend(\"recur\") into tCode\n"
                          "  put tCode && (gDepth > 10) && (gDepth < 10000)\n"
                          "  quit\n"
                          "end openStack\n"
                          "on recur\n"
                          "  global gDepth\n"
                          "  add 1 to gDepth\n"
                          "  get lgSend(\"recur\")\n"
                          "end recur\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "0 true true\n");
}

// A legacy module's idle rate is the engine's; a text that is not a positive number leaves it.
// (The idle function needs the keyboard focus: see the window test.)
TEST_F(ExternalsTest, LegacyIdleRateIsTheEngines)
{
    Outcome outcome = Run({Module("legacy")},
                          "on openStack\n"
                          "  put the idleRate\n"
                          "  lgRequestIdle 20\n"
                          "  put the idleRate && the idleTicks\n"
                          "  lgRequestIdle \"none\"\n"
                          "  lgRequestIdle 0\n"
                          "  put the idleRate\n"
                          "  quit\n"
                          "end openStack\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "200\n20 1\n20\n");
}

// The security callbacks answer what the engine allows.
TEST_F(ExternalsTest, LegacySecurityCallbacksAnswerThePermissions)
{
    Outcome outcome = Run({Module("legacy")},
                          "on openStack\n"
                          "  put \"x\" into tLocal\n"
                          "  set the itemDelimiter to \"|\"\n"
                          "  put item 6 of lgCallbacks()\n"
                          "  quit\n"
                          "end openStack\n",
                          "set the securityPermissions to \"disk,external\"\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, "101101\n");
}
} // namespace
