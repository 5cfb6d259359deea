// Calls and comparisons run by the engine as a process: recursion through function calls with
// arithmetic arguments, comparisons of numbers with literals that are numbers or not, a runaway
// recursion that stops with the recursion error and lets the caller go on, and an error deep in
// a recursion caught with the line of the failing statement first; loops and calls over each
// kind of operand the comparisons and arithmetic read directly; call results as the operands of
// each operator; calls to an object's own handlers against what its step of the message path
// gives; each operator and add and subtract over every form of operand.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace
{

class ScriptCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/zv-calls-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { RemoveTree(folder_); }

    Outcome Run(const std::string &script)
    {
        return RunProgram(PackScriptProject(folder_, script, ""), {"-ui"}, folder_, {.seconds = 60});
    }

    std::string folder_;
};

// The number of the script's line that holds the text, counted from 1.
int LineOf(const std::string &script, const std::string &text)
{
    std::istringstream lines(script);
    std::string line;
    for (int number = 1; std::getline(lines, line); number++)
        if (line.find(text) != std::string::npos)
            return number;
    return 0;
}

TEST_F(ScriptCallsTest, RecursionComparisonsAndTheRecursionLimit)
{
    // Each "put" under -ui is one line of standard output.
    const std::string script = "global gDepth\n"
                               "on startUp\n"
                               "  put fib(20) & \",\" & fib(1) & \",\" & fib(0)\n"
                               "  put (\"1e3\" = 1000) & (\" 5 \" < 6) & (5 < \"abc\") & (\"\" = 0) & "
                               "(1e3 <= \"1000.0\")\n"
                               "  put 0 into gDepth\n"
                               "  try\n"
                               "    get runaway(1)\n"
                               "  catch e\n"
                               "    put item 1 of line 1 of e\n"
                               "  end try\n"
                               "  put gDepth > 100\n"
                               "  put fib(10)\n"
                               "  quit 0\n"
                               "end startUp\n"
                               "function fib n\n"
                               "  if n < 2 then return n\n"
                               "  return fib(n - 1) + fib(n - 2)\n"
                               "end fib\n"
                               "function runaway n\n"
                               "  add 1 to gDepth\n"
                               "  return runaway(n + 1)\n"
                               "end runaway\n";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The recursion error is 2.
    EXPECT_EQ(outcome.out, "6765,1,0\ntruetruetruefalsetrue\n2\ntrue\n55\n") << outcome.err;
}

TEST_F(ScriptCallsTest, AnErrorDeepInARecursionStandsAtItsLine)
{
    // The caught text lists the errors innermost first, each as code, line and column.
    const std::string script = "on startUp\n"
                               "  try\n"
                               "    put descend(4)\n"
                               "  catch e\n"
                               "    put item 2 of line 1 of e & \",\" & item 2 of line -1 of e\n"
                               "  end try\n"
                               "  quit 0\n"
                               "end startUp\n"
                               "function descend n\n"
                               "  if n > 0 then return descend(n - 1) + 1\n"
                               "  put 1 into a\n"
                               "  put a / 0 into b\n"
                               "  return b\n"
                               "end descend\n";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::string lines = std::to_string(LineOf(script, "a / 0")) + "," + std::to_string(LineOf(script, "put descend"));
    EXPECT_EQ(outcome.out, lines + "\n") << outcome.err;
}

// Operators chained without end make a tree as deep as the chain, and each level is a frame of
// its evaluation: a chain far past what the stack holds fails with the recursion error where a
// handler's runaway recursion would, at the top and a few levels short of the recursion limit,
// while a long chain within reach is evaluated. A chain parsed and never run is deleted without
// recursing once per operator.
TEST_F(ScriptCallsTest, ChainsOfOperatorsStopAtTheRecursionLimit)
{
    const std::string script = "global gMax\n"
                               "on startUp\n"
                               "  repeat for each line k in \"1|+1\" & return & \"true| and true\" & return & \"x|&x\" & "
                               "return & \"1| < 2\" & return & \"true|not \"\n"
                               "    set the itemDelimiter to \"|\"\n"
                               "    put item 1 of k into q\n"
                               "    repeat 50000 times\n"
                               "      if item 2 of k is \"not \" then put \"not \" before q else put item 2 of k after q\n"
                               "    end repeat\n"
                               "    set the itemDelimiter to comma\n"
                               "    put attempt(q) & \",\" & attemptDeep(q) & \",\" & attemptDo(q)\n"
                               "  end repeat\n"
                               "  put \"1\" into q\n"
                               "  repeat 1000 times\n"
                               "    put \"+1\" after q\n"
                               "  end repeat\n"
                               "  put value(q) & \",\" & attemptDeep(q)\n"
                               "  repeat 150000 times\n"
                               "    put \"+1\" after q\n"
                               "  end repeat\n"
                               "  do \"if false then get \" & q\n"
                               "  put \"parsed\"\n"
                               "  quit 0\n"
                               "end startUp\n"
                               "function attempt q\n"
                               "  try\n"
                               "    return length(value(q))\n"
                               "  catch e\n"
                               "    return item 1 of line 1 of e\n"
                               "  end try\n"
                               "end attempt\n"
                               "function attemptDo q\n"
                               "  try\n"
                               "    do \"get \" & q\n"
                               "    return length(it)\n"
                               "  catch e\n"
                               "    return item 1 of line 1 of e\n"
                               "  end try\n"
                               "end attemptDo\n"
                               // The limit is found by the same handler running away first.
                               "function attemptDeep q\n"
                               "  global gLimit\n"
                               "  put 1000000 into gLimit\n"
                               "  try\n"
                               "    get descend(1, 1)\n"
                               "  end try\n"
                               "  put gMax - 3 into gLimit\n"
                               "  try\n"
                               "    return descend(1, q)\n"
                               "  catch e\n"
                               "    return \"descend failed\"\n"
                               "  end try\n"
                               "end attemptDeep\n"
                               "function descend n, q\n"
                               "  global gLimit\n"
                               "  put n into gMax\n"
                               "  if n < gLimit then return descend(n + 1, q)\n"
                               "  return attempt(q)\n"
                               "end descend\n";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "2,2,2\n2,2,2\n2,2,2\n2,2,2\n2,2,2\n1001,4\nparsed\n") << outcome.err;
}

// Arrays nested 200,000 deep, each level an array of one element, as a script can make them:
// two such arrays compared fail with the recursion error (an operand nested that deep would), an
// array that differs at the top compares at once, and releasing them does not recurse once per
// level.
TEST_F(ScriptCallsTest, ArraysNestedWithoutEndAreComparedAndReleased)
{
    const std::string script = "on startUp\n"
                               "  put nested() into a\n"
                               "  put nested() into z\n"
                               "  try\n"
                               "    put a = z\n"
                               "  catch e\n"
                               "    put item 1 of line 1 of e\n"
                               "  end try\n"
                               "  try\n"
                               "    put a is z\n"
                               "  catch e\n"
                               "    put item 1 of line 1 of e\n"
                               "  end try\n"
                               "  put a into c\n"
                               "  put 2 into c[\"j\"]\n"
                               "  put (a = c) && the number of elements of a\n"
                               "  put empty into a\n"
                               "  put empty into z\n"
                               "  put empty into c\n"
                               "  put \"released\"\n"
                               "  quit 0\n"
                               "end startUp\n"
                               "function nested\n"
                               "  put 1 into a\n"
                               "  repeat 200000 times\n"
                               "    put empty into b\n"
                               "    put a into b[\"k\"]\n"
                               "    put b into a\n"
                               "  end repeat\n"
                               "  return a\n"
                               "end nested\n";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "2\n2\nfalse 1\nreleased\n") << outcome.err;
}

TEST_F(ScriptCallsTest, CallResultsInSumsAndReturnedSums)
{
    // Call results as operands of arithmetic (numbers, number texts, empty) and sums of calls
    // returned; a text that is no number fails in the returned sum, and a failure inside a call
    // that is an operand of a returned product stands at its own line first.
    const std::string script = "on startUp\n"
                               "  put f(2) + f(3) & \",\" & f(\"7\") - 1 & \",\" & f(empty) + 1 & \",\" & s(0.1, 0.2)\n"
                               "  try\n"
                               "    put s(\"abc\", 1)\n"
                               "  catch e\n"
                               "    put item 1 of line 1 of e & \",\" & item 2 of line 1 of e & \",\" & item 2 of line -1 of e\n"
                               "  end try\n"
                               "  try\n"
                               "    put twice(1)\n"
                               "  catch e\n"
                               "    put item 2 of line 1 of e & \",\" & item 2 of line -1 of e\n"
                               "  end try\n"
                               "  quit 0\n"
                               "end startUp\n"
                               "function f n\n"
                               "  return n\n"
                               "end f\n"
                               "function s a, b\n"
                               "  return f(a) + f(b)\n"
                               "end s\n"
                               "function twice n\n"
                               "  return 2 * broken(n)\n"
                               "end twice\n"
                               "function broken n\n"
                               "  put 1 into a\n"
                               "  put a / 0 into b\n"
                               "  return b\n"
                               "end broken\n";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    auto line = [&](const char *text) { return std::to_string(LineOf(script, text)); };
    // 394: the left operand of "+" is no number.
    EXPECT_EQ(outcome.out, "5,6,1,0.3\n394," + line("return f(a) + f(b)") + "," + line("put s(\"abc\"") + "\n" +
                               line("a / 0") + "," + line("put twice") + "\n")
        << outcome.err;
}

TEST_F(ScriptCallsTest, CallResultsAsOperandsOfEachOperator)
{
    // Call results under the unary minus, mod, power, division and mixed arithmetic, arrays a
    // call returns combined element by element, and a text that is no number failing as the same
    // text in an element fails.
    const std::string script = "on startUp\n"
                               "  put -f(2) & \",\" & f(7) mod f(2) & \",\" & f(2) ^ f(3) & \",\" & f(7) / f(2) & \",\" & "
                               "f(2) * f(\"1e1\") - f(1)\n"
                               "  put 1 into a[1]\n"
                               "  put 2 into a[2]\n"
                               "  put f(a) * f(a) + f(1) into b\n"
                               "  combine b using comma\n"
                               "  put b\n"
                               "  try\n"
                               "    put 1 - f(\"x\")\n"
                               "  catch e\n"
                               "    put item 1 of line 1 of e & \",\" & item 2 of line 1 of e\n"
                               "  end try\n"
                               "  put \"x\" into c[1]\n"
                               "  try\n"
                               "    put 1 - c[1]\n"
                               "  catch e\n"
                               "    put item 1 of line 1 of e\n"
                               "  end try\n"
                               "  quit 0\n"
                               "end startUp\n"
                               "function f n\n"
                               "  return n\n"
                               "end f\n";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // 313: the right operand of "-" is no number.
    EXPECT_EQ(outcome.out, "-2,1,8,3.5,19\n2,5\n313," + std::to_string(LineOf(script, "put 1 - f(")) + "\n313\n")
        << outcome.err;
}

TEST_F(ScriptCallsTest, LoopsAndCallsOverEachKindOfOperand)
{
    // A local against a global, parameters against literals and each other, sums of parameters as
    // arguments, five parameters, "it" and a declared local in each level of a recursion, and a
    // bound that turns into a text while the loop runs.
    const std::string script = "global gN\n"
                               "on startUp\n"
                               "  put 1000 into gN\n"
                               "  put 1 into i\n"
                               "  repeat while i <= gN\n"
                               "    add 1 to i\n"
                               "  end repeat\n"
                               "  put i\n"
                               "  put sumTo(100, 0) & \",\" & mixed(1, 2, 3, 4, 5) & \",\" & levels(4)\n"
                               "  put 0 into i\n"
                               "  put 3 into n\n"
                               "  repeat until n < i\n"
                               "    add 1 to i\n"
                               "    if i = 2 then put \" 6 \" into n\n"
                               "  end repeat\n"
                               "  put i\n"
                               "  quit 0\n"
                               "end startUp\n"
                               "function sumTo n, acc\n"
                               "  if n < 1 then return acc\n"
                               "  return sumTo(n - 1, acc + n)\n"
                               "end sumTo\n"
                               "function mixed a, b, c, d, e\n"
                               "  if a < e then return a * e + b * d - c\n"
                               "  return 0\n"
                               "end mixed\n"
                               "function levels n\n"
                               "  local k = 10\n"
                               "  get n\n"
                               "  add n to k\n"
                               "  if n > 0 then put levels(n - 1) into below\n"
                               "  return below & it & k & \";\"\n"
                               "end levels\n";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The level with n = 0 puts nothing into "below", which reads as empty.
    std::string levels = "010;";
    for (int n = 1; n <= 4; n++)
        levels += std::to_string(n) + std::to_string(10 + n) + ";";
    EXPECT_EQ(outcome.out, "1001\n" + std::to_string(100 * 101 / 2) + "," + std::to_string(1 * 5 + 2 * 4 - 3) + "," +
                               levels + "\n7\n")
        << outcome.err;
}

// A call to a handler that the object's own script holds runs it without taking the object's
// step of the message path each time, and gives what the whole step gives: a handler that passes
// goes on to the card and to a behavior, a behavior's before handler still runs first, a front
// script inserted between two calls of one call site takes the next, a script changed between
// two runs of a call site (or emptied, so that the card's handler answers) is found again, and
// the params, the result, the recursion limit, errors and commands are those of the whole step.
// The expected lines are the unchanged engine's, which took the whole step on every call.
const char kOwnHandlerScript[] = R"(global gOut, gLog, gNew
on startUp
  -- 1: a handler that passes goes on to the card
  create button "b"
  put "global gOut" & return & "function f n" & return & "if n > 2 then" & return & "pass f" & return & "end if" & return & "return n * 10" & return & "end f" & return & "on runIt" & return & "repeat with i = 1 to 4" & return & "put f(i) & comma after gOut" & return & "end repeat" & return & "end runIt" into s
  set the script of button "b" to s
  set the script of this card to "function f n" & return & "return n * 100" & return & "end f"
  send "runIt" to button "b"
  put "pass:" && gOut
  -- 2: a behavior's before handler runs before the own handler of a command, and a passed function goes on to the behavior
  create button "beh"
  set the script of button "beh" to "global gLog" & return & "before myTick" & return & "put " & quote & "B" & quote & " after gLog" & return & "end myTick" & return & "function h n" & return & "return n & " & quote & "beh" & quote & return & "end h"
  create button "c"
  set the script of button "c" to "global gLog, gOut" & return & "on myTick" & return & "put " & quote & "T" & quote & " after gLog" & return & "end myTick" & return & "function h n" & return & "if n is 2 then pass h" & return & "return n & " & quote & "own" & quote & return & "end h" & return & "on runIt" & return & "repeat with i = 1 to 3" & return & "myTick" & return & "put h(i) & comma after gOut" & return & "if i is 1 then set the behavior of me to the long id of button " & quote & "beh" & quote & return & "end repeat" & return & "end runIt"
  put empty into gOut
  send "runIt" to button "c"
  put "behavior:" && gLog && gOut
  -- 3: a front script takes the call once inserted
  create button "fs"
  set the script of button "fs" to "function q n" & return & "return " & quote & "front" & quote & return & "end q"
  put empty into gOut
  repeat with i = 1 to 4
    if i is 3 then insert script of button "fs" into front
    put q(i) & comma after gOut
  end repeat
  remove script of button "fs" from front
  put q(9) after gOut
  put "front:" && gOut
  -- 4: a script changed between runs of a call site: its handlers are found again
  put "function v n" & return & "return n & " & quote & "new" & quote & return & "end v" into gNew
  create button "beh2"
  set the script of button "beh2" to "global gOut" & return & "on runIt" & return & "repeat with i = 1 to 3" & return & "put v(i) & comma after gOut" & return & "end repeat" & return & "end runIt"
  create button "d"
  set the script of button "d" to "function v n" & return & "return n & " & quote & "old" & quote & return & "end v"
  set the behavior of button "d" to the long id of button "beh2"
  put empty into gOut
  send "runIt" to button "d"
  set the script of button "d" to gNew
  send "runIt" to button "d"
  set the script of button "d" to empty
  set the script of this card to "function v n" & return & "return n & " & quote & "card" & quote & return & "end v"
  send "runIt" to button "d"
  put "changed:" && gOut
  put "changed again:" && w(1) & w(1)
  -- 5: the params, the paramCount, the result
  put "params:" && pc(1, 2, 3) & "|" & pc("a") & "|" & pc()
  put "result:" && res(3) & "|" & the result
  -- 6: the recursion limit
  put "recursion:" && rec(1) & "|" & rec(1)
  -- 7: an error on the path
  try
    put bad(3)
  catch e
    put "error:" && item 1 to 2 of line 1 of e & "|" & item 1 to 2 of line -1 of e
  end try
  try
    put bad(3)
  catch e
    put "error again:" && item 1 to 2 of line 1 of e & "|" & item 1 to 2 of line -1 of e
  end try
  -- 8: commands by the message path
  put empty into gOut
  repeat 3 times
    cmd 2
  end repeat
  put "commands:" && gOut
  quit 0
end startUp
function w n
  return n
end w
function pc
  return the paramCount & ":" & param(2) & ":" & the params
end pc
function res n
  if n > 0 then return res(n - 1) & n
  return "z"
end res
function rec n
  try
    return rec(n + 1)
  catch e
    return (item 1 of line 1 of e) && (n > 50)
  end try
end rec
function bad n
  if n > 0 then return bad(n - 1)
  return 1 / n
end bad
on cmd n
  put n after gOut
  if n > 0 then cmd n - 1
end cmd
function q n
  return n
end q
)";

// A function that ends without a return gives empty, however it ends and whatever the function
// called before it returned; the result stays readable as an argument, and a command's return
// still stands as the result.
TEST_F(ScriptCallsTest, AFunctionWithoutAReturnGivesEmpty)
{
    const std::string script = R"(on startUp
  put valued() into a
  put noReturn() into b
  put "after a value:[" & a & "][" & b & "]"
  get valued()
  put "nested:[" & callsAndEnds() & "]"
  get valued()
  put "exit:[" & leaves() & "]"
  get valued()
  put "empty body:[" & emptyBody() & "]"
  get noReturn()
  put "the result then:[" & the result & "]"
  get valued()
  put "as an argument:[" & echo(the result) & "]"
  put noReturn() into b
  put "a return after:[" & valued() & "]"
  doCommand
  put "a command's return:[" & the result & "]"
  quit 0
end startUp

function valued
  return "v"
end valued

function noReturn
  put 1 into x
end noReturn

function callsAndEnds
  get valued()
end callsAndEnds

function leaves
  get valued()
  exit leaves
  return "never"
end leaves

function emptyBody
end emptyBody

function echo p
  return p
end echo

on doCommand
  return "c"
end doCommand
)";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "after a value:[v][]\nnested:[]\nexit:[]\nempty body:[]\nthe result then:[]\n"
                           "as an argument:[v]\na return after:[v]\na command's return:[c]\n")
        << outcome.err;
}

// Each call starts with the default delimiters and number format, and what it sets ends with it:
// the caller's settings are its own again after the call, at every level of a recursion that sets
// its own, and in the arguments it passes.
TEST_F(ScriptCallsTest, EachCallHasTheDefaultDelimitersAndLeavesTheCallersAlone)
{
    const std::string script = R"(on startUp
  set the itemDelimiter to "|"
  set the lineDelimiter to ";"
  set the numberFormat to "0.00"
  put "caller:" & the itemDelimiter & the lineDelimiter & (the columnDelimiter is tab) & (1/3)
  put "callee:" & fresh()
  put "caller after:" & the itemDelimiter & the lineDelimiter & (1/3)
  put "levels:" & levels(3)
  put "items:" & item 2 of "a|b,c"
  put "args:" & withArgs("x|y", "p;q")
  quit 0
end startUp

function fresh
  put the itemDelimiter & the lineDelimiter & (the rowDelimiter is return) & (1/3) into r
  set the itemDelimiter to ("<" & ">")
  set the rowDelimiter to "#"
  return r & "/" & the itemDelimiter & the rowDelimiter
end fresh

function levels n
  if n = 0 then return the itemDelimiter
  set the itemDelimiter to ("d" & n)
  get levels(n - 1)
  return it & "," & the itemDelimiter & "," & item 2 of ("a" & the itemDelimiter & "b")
end levels

function withArgs a, b
  return item 1 of a & "+" & line 1 of b & "+" & the paramCount
end withArgs
)";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "caller:|;true0.33\ncallee:,\ntrue0.333333/<>#\ncaller after:|;0.33\n"
                           "levels:,,d1,b,d2,b,d3,b\nitems:b,c\nargs:x|y+p;q+2\n")
        << outcome.err;
}

// Each call holds its own parameters, locals and "it" in its frame, and the caller's are as they
// were after it returns, at every level of a recursion: fewer and more arguments than parameters
// (the paramCount, param and the params), up to four and beyond, declared locals with and without
// values, four and five of them with "it", a local a "do" text declares, a parameter named "it",
// parameters by reference, an array and texts as arguments, a command's parameters, and calls of
// each kind mixed. The expected lines are the unchanged engine's.
TEST_F(ScriptCallsTest, EachFrameHoldsItsOwnParametersLocalsAndIt)
{
    const std::string script = R"zv(on startUp
  put "levels:" & levels(3, "a")
  put "counts:" & counts() & "/" & counts(1) & "/" & counts(1, 2, 3, 4) & "/" & counts(1, 2, 3, 4, 5) & "/" & counts(,,)
  put "wide:" & wide(1, 2, 3, 4) & "/" & wide(1, 2, 3, 4, 5, 6) & "/" & wide("x")
  put "locals:" & fewLocals(2) & "/" & manyLocals(2)
  put "unset:" & unsetLocals(2)
  put "do:" & doLocal(3) & "/" & doLocal(0)
  get "caller's"
  put "it:" & setsIt(2) & "/" & it
  put "named it:" & namedIt("p") & "/" & it
  put "by reference:" & refCaller(3)
  put "array:" & arrayArg(2)
  put "text:" & textArg("one", 2)
  doCommand 1, 2, 3
  put "command:" & the result
  put "mixed:" & mixed(2)
  quit 0
end startUp

function levels n, s
  local l = "L"
  if n = 0 then return s & the paramCount & param(1) & l
  get levels(n - 1, s & n)
  put n after l
  return it & "|" & n & s & the paramCount & param(2) & l & the params
end levels

function counts a, b, c
  return the paramCount & ":" & a & b & c & param(4) & param(5)
end counts

function wide a, b, c, d, e
  if a = "x" then return the paramCount & e & "."
  return the paramCount & a & e & param(6) & wide("x")
end wide

function fewLocals n
  local p, q = 2, r = "r"
  put n into p
  if n > 0 then get fewLocals(n - 1)
  return p & q & r & "(" & it & ")"
end fewLocals

function manyLocals n
  local p, q = 2, r = "r", s = "s"
  put n into p
  put p after s
  if n > 0 then get manyLocals(n - 1)
  return p & q & r & s & "(" & it & ")"
end manyLocals

function unsetLocals n
  local u
  if n > 0 then get unsetLocals(n - 1)
  put n after u
  return u & "(" & it & ")"
end unsetLocals

function doLocal n
  do "local d" & n & " = " & n
  if n > 0 then get doLocal(n - 1)
  return value("d" & n) & "(" & it & ")"
end doLocal

function setsIt n
  get "callee" & n
  if n > 0 then put setsIt(n - 1) into r
  return it & "[" & r & "]"
end setsIt

function namedIt it
  get "got"
  return it & "," & param(1)
end namedIt

function refCaller n
  put n into v
  bump v
  if n > 0 then put refCaller(n - 1) into r
  return v & ":" & n & "[" & r & "]"
end refCaller

on bump @x
  add 10 to x
end bump

function arrayArg n
  put n into a["k"]
  put "w" into a["j"]
  return keyed(a) & n
end arrayArg

function keyed a
  return a["k"] & a["j"] & the paramCount
end keyed

function textArg t, n
  if n > 0 then return textArg(t & n, n - 1) & "," & t
  return t
end textArg

on doCommand a, b
  return the paramCount & a & b & param(3)
end doCommand

function mixed n
  if n = 0 then return refCaller(1)
  return mixed(n - 1) & "+" & wide(n, n, n, n, n, n) & "+" & n
end mixed
)zv";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out,
                           "levels:a32120L|1a322a32L1levels(\"1\",\"a32\")|2a32a3L2levels(\"2\",\"a3\")"
                           "|3a2aL3levels(\"3\",\"a\")\n"
                           "counts:0:/1:1/4:1234/5:12345/3:\n"
                           "wide:411./61561./1.\n"
                           "locals:22r(12r(02r()))/22rs2(12rs1(02rs0()))\n"
                           "unset:2(1(0()))\n"
                           "do:3(2(1(0())))/0()\n"
                           "it:callee2[callee1[callee0[]]]/caller's\n"
                           "named it:got,got/caller's\n"
                           "by reference:13:3[12:2[11:1[10:0[]]]]\n"
                           "array:2w12\n"
                           "text:one21,one2,one\n"
                           "command:3123\n"
                           "mixed:11:1[10:0[]]+61111.+1+62221.+2\n")
        << outcome.err;
}

// A handler that sets no delimiter shares the defaults; one that sets any, by "do" too, or sets one
// back to its default, holds its own until it ends: the caller's stay as they were, a delimiter
// kept in a global outlives the call, and many calls that set and do not set one in turn leave
// the caller's as it set them. The expected lines are the unchanged engine's.
TEST_F(ScriptCallsTest, DelimitersSharedUntilACallSetsOne)
{
    const std::string script = R"(on startUp
  put "a:" & setOnly("line") & "|" & the itemDelimiter & the lineDelimiter
  put "b:" & backToDefault() & "|" & the itemDelimiter
  put "c:" & viaDo() & "|" & the itemDelimiter & (the lineDelimiter is return)
  put "d:" & value("the itemDelimiter & the columnDelimiter is tab") & "|" & nested(2)
  set the itemDelimiter to "/"
  put "e:" & kept() & "|" & the itemDelimiter & "|" & gKept()
  put 0 into t
  repeat with i = 1 to 300
    if i mod 3 is 0 then add length(setOnly("row")) to t
    else add length(plain()) to t
  end repeat
  put "f:" & t & "|" & the itemDelimiter & "|" & item 2 of "x/y,z"
  set the itemDelimiter to comma
  put "g:" & item 2 of "x/y,z" & "|" & plain()
  quit 0
end startUp

function setOnly which
  do "set the" && which & "Delimiter to" && quote & "#" & quote
  if which is "line" then return line 2 of "p#q" & the itemDelimiter
  return the rowDelimiter & the itemDelimiter
end setOnly

function backToDefault
  set the itemDelimiter to comma
  set the lineDelimiter to return
  return item 2 of "1,2" & (the lineDelimiter is return)
end backToDefault

function viaDo
  do "set the itemDelimiter to " & quote & ";" & quote & return & "put item 2 of " & quote & "u;v" & quote & " into x" & return & "return x & the itemDelimiter"
  return the result & "~" & the itemDelimiter
end viaDo

function nested n
  if n = 0 then return the itemDelimiter
  set the itemDelimiter to n
  return nested(n - 1) & the itemDelimiter
end nested

global gK
function kept
  set the columnDelimiter to "!"
  put the columnDelimiter & the itemDelimiter into gK
  return the columnDelimiter
end kept

function gKept
  global gK
  return gK & (the columnDelimiter is tab)
end gKept

function plain
  return the itemDelimiter & the lineDelimiter
end plain
)";
    Outcome outcome = Run(script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "a:,|,\nb:2true|,\nc:v;|,true\nd:false|,12\ne:!|/|!,true\nf:600|/|y,z\ng:z|,\n")
        << outcome.err;
}

TEST_F(ScriptCallsTest, CallsToTheObjectsOwnHandlerGiveWhatTheMessagePathGives)
{
    struct Case
    {
        const char *label;
        const char *expected;
    };
    static const Case kCases[] = {
        {"pass", "10,20,300,400,"},
        {"behavior", "TBTBT 1own,2beh,3own,"},
        {"front", "1,2,front,front,9"},
        {"changed", "1old,2old,3old,1new,2new,3new,1card,2card,3card,"},
        {"changed again", "11"},
        {"params", "3:2:pc(\"1\",\"2\",\"3\")|1::pc(\"a\")|0::pc()"},
        {"result", "z123|z123"},
        {"recursion", "2 true|2 true"},
        {"error", "379,88|465,52"},
        {"error again", "379,88|465,57"},
        {"commands", "210210210"},
    };
    Outcome outcome = Run(kOwnHandlerScript);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::istringstream lines(outcome.out);
    std::string line;
    for (const Case &c : kCases)
    {
        ASSERT_TRUE(std::getline(lines, line)) << c.label << "\n" << outcome.err;
        EXPECT_EQ(line, std::string(c.label) + ": " + c.expected) << outcome.err;
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
}

// Each arithmetic operator over pairs of numbers (signs, fractions, zero divisors, whole numbers
// past 2^53, quotients that overflow), its operands read three ways: locals, handler calls, and
// inside an argument; then literals, texts that are numbers ("0x10", " 2", "1e3"), texts that are
// not, and a numberFormat. The expected lines are the unchanged engine's, which sent every
// quotient to its routine and every call operand through the general evaluation.
const char kOperatorsScript[] = R"(on startUp
  put "7,3|-7,3|7,-3|-7,-3|7.5,2|-0,3|0,3|1,3|3,3|4,3|400000000,1000003|9007199254740993,10|1e20,7|1e300,1e-300|5,0|0,0|5,0.5|-5,0.5|-1,4" into tCases
  replace "|" with return in tCases
  repeat for each line tCase in tCases
    put item 1 of tCase into a
    put item 2 of tCase into b
    put empty into tLine
    repeat for each item tWhich in "+,-,*,/,div,mod,wrap"
      put a into pa
      put b into pb
      put pa + 0 into pa
      put pb + 0 into pb
      if abs(pa) > 1e200 and tWhich is among the items of "+,-,*" then next repeat
      put tWhich & ":" & viaLocals(pa, pb, tWhich) & "/" & viaCalls(pa, pb, tWhich) & "/" & viaArgument(pa, pb, tWhich) & " " after tLine
    end repeat
    put a & "," & b & " " & tLine
  end repeat
  put literals()
  quit 0
end startUp
function f n
  return n
end f
function g n
  return n
end g
function viaLocals pa, pb, tWhich
  put pa into p
  put pb into q
  try
    switch tWhich
      case "+"
        return p + q
      case "-"
        return p - q
      case "*"
        return p * q
      case "/"
        return p / q
      case "div"
        return p div q
      case "mod"
        return p mod q
      case "wrap"
        return p wrap q
    end switch
  catch e
    return "e" & item 1 of line 1 of e
  end try
end viaLocals
function viaCalls pa, pb, tWhich
  try
    switch tWhich
      case "+"
        return f(pa) + f(pb)
      case "-"
        return f(pa) - f(pb)
      case "*"
        return f(pa) * f(pb)
      case "/"
        return f(pa) / f(pb)
      case "div"
        return f(pa) div f(pb)
      case "mod"
        return f(pa) mod f(pb)
      case "wrap"
        return f(pa) wrap f(pb)
    end switch
  catch e
    return "e" & item 1 of line 1 of e
  end try
end viaCalls
function viaArgument pa, pb, tWhich
  try
    switch tWhich
      case "+"
        return g((pa + pb) * 1)
      case "-"
        return g((pa - pb) * 1)
      case "*"
        return g((pa * pb) + 0)
      case "/"
        return g((pa / pb) + 0)
      case "div"
        return g((pa div pb) + 0)
      case "mod"
        return g((pa mod pb) + 0)
      case "wrap"
        return g((pa wrap pb) + 0)
    end switch
  catch e
    return "e" & item 1 of line 1 of e
  end try
end viaArgument
function literals
  put (7 mod 3) & "," & (-7 mod 3) & "," & (7 wrap 3) & "," & (-7 wrap 3) & "," & (0 wrap 3) & "," & (7 div 2) & "," & (-7 div 2) & "," & (7 / 2) into r
  put "abc" into t
  try
    get t mod 2
  catch e
    put "," & item 1 of line 1 of e after r
  end try
  try
    get 2 mod t
  catch e
    put "," & item 1 of line 1 of e after r
  end try
  try
    get f(2) mod f(t)
  catch e
    put "," & item 1 of line 1 of e after r
  end try
  try
    get f(t) mod f(2)
  catch e
    put "," & item 1 of line 1 of e after r
  end try
  put "3" into s3
  put " 2" into s2
  put "0x10" into sx
  put "1e3" into se
  put "," & (s3 mod s2) & "," & (sx mod 7) & "," & (se div 7) & "," & (f(se) mod f(sx)) & "," & (f(s2) + f(empty)) after r
  try
    get 1e300 * 1e300
  catch e
    put "," & item 1 of line 1 of e after r
  end try
  try
    get f(1e300) * f(1e300)
  catch e
    put "," & item 1 of line 1 of e after r
  end try
  set the numberFormat to "0.00"
  put "," & (7 / 2) & "," & (f(7) mod f(2.5)) & "," & (7.25 wrap 2) after r
  return r
end literals
)";

const char kOperatorsLines[] =
    "7,3 +:10/10/10 -:4/4/4 *:21/21/21 /:2.333333/2.333333/2.333333 div:2/2/2 mod:1/1/1 wrap:1/1/1 \n"
    "-7,3 +:-4/-4/-4 -:-10/-10/-10 *:-21/-21/-21 /:-2.333333/-2.333333/-2.333333 div:-2/-2/-2 mod:-1/-1/-1 wrap:-1/-1/-1 \n"
    "7,-3 +:4/4/4 -:10/10/10 *:-21/-21/-21 /:-2.333333/-2.333333/-2.333333 div:-2/-2/-2 mod:1/1/1 wrap:1/1/1 \n"
    "-7,-3 +:-10/-10/-10 -:-4/-4/-4 *:21/21/21 /:2.333333/2.333333/2.333333 div:2/2/2 mod:-1/-1/-1 wrap:-1/-1/-1 \n"
    "7.5,2 +:9.5/9.5/9.5 -:5.5/5.5/5.5 *:15/15/15 /:3.75/3.75/3.75 div:3/3/3 mod:1.5/1.5/1.5 wrap:1.5/1.5/1.5 \n"
    "-0,3 +:3/3/3 -:-3/-3/-3 *:0/0/0 /:0/0/0 div:0/0/0 mod:0/0/0 wrap:0/0/0 \n"
    "0,3 +:3/3/3 -:-3/-3/-3 *:0/0/0 /:0/0/0 div:0/0/0 mod:0/0/0 wrap:0/0/0 \n"
    "1,3 +:4/4/4 -:-2/-2/-2 *:3/3/3 /:0.333333/0.333333/0.333333 div:0/0/0 mod:1/1/1 wrap:1/1/1 \n"
    "3,3 +:6/6/6 -:0/0/0 *:9/9/9 /:1/1/1 div:1/1/1 mod:0/0/0 wrap:3/3/3 \n"
    "4,3 +:7/7/7 -:1/1/1 *:12/12/12 /:1.333333/1.333333/1.333333 div:1/1/1 mod:1/1/1 wrap:1/1/1 \n"
    "400000000,1000003 +:401000003/401000003/401000003 -:398999997/398999997/398999997 *:400001200000000/400001200000000/400001200000000 /:399.9988/399.9988/399.9988 div:399/399/399 mod:998803/998803/998803 wrap:998803/998803/998803 \n"
    "9007199254740993,10 +:9007199254741002/9007199254741002/9007199254741002 -:9007199254740982/9007199254740982/9007199254740982 *:90071992547409920/90071992547409920/90071992547409920 /:900719925474099.25/900719925474099.25/900719925474099.25 div:900719925474099/900719925474099/900719925474099 mod:2/2/2 wrap:2/2/2 \n"
    "1e20,7 +:100000000000000000000/100000000000000000000/100000000000000000000 -:100000000000000000000/100000000000000000000/100000000000000000000 *:700000000000000000000/700000000000000000000/700000000000000000000 /:14285714285714286592/14285714285714286592/14285714285714286592 div:14285714285714286592/14285714285714286592/14285714285714286592 mod:2/2/2 wrap:3/3/3 \n"
    "1e300,1e-300 /:     inf/     inf/     inf div:e158/e158/e158 mod:0/0/0 wrap:1/1/1 \n"
    "5,0 +:5/5/5 -:5/5/5 *:0/0/0 /:e379/e379/e379 div:e159/e159/e159 mod:e322/e322/e322 wrap:e647/e647/e647 \n"
    "0,0 +:0/0/0 -:0/0/0 *:0/0/0 /:e379/e379/e379 div:e159/e159/e159 mod:e322/e322/e322 wrap:e647/e647/e647 \n"
    "5,0.5 +:5.5/5.5/5.5 -:4.5/4.5/4.5 *:2.5/2.5/2.5 /:10/10/10 div:10/10/10 mod:0/0/0 wrap:1/1/1 \n"
    "-5,0.5 +:-4.5/-4.5/-4.5 -:-5.5/-5.5/-5.5 *:-2.5/-2.5/-2.5 /:-10/-10/-10 div:-10/-10/-10 mod:0/0/0 wrap:-1/-1/-1 \n"
    "-1,4 +:3/3/3 -:-5/-5/-5 *:-4/-4/-4 /:-0.25/-0.25/-0.25 div:0/0/0 mod:-1/-1/-1 wrap:-1/-1/-1 \n"
    "1,-1,1,-1,0,3,-3,3.5,318,319,319,318,1,2,142,8,2,396,396,3.50,2.00,1.25\n"
;

TEST_F(ScriptCallsTest, EachOperatorGivesWhatItsRoutineGivesOverEveryOperandForm)
{
    Outcome outcome = Run(kOperatorsScript);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, kOperatorsLines) << outcome.err;
}

// add and subtract between every pair of forms a local may hold (numbers, number texts, a text
// that is none, empty, unset, an offset's whole number, an array), then into a global and a
// parameter, and a loop that adds locals to locals, a local to itself and a whole number to a
// number. The expected lines are the unchanged engine's.
const char kAddScript[] = R"(global gG
on startUp
  put "2|2.5|-3|num|1e3|0x10| 2|abc||unset|offset|array" into tForms
  replace "|" with return in tForms
  repeat for each line tTo in tForms
    put empty into tLine
    repeat for each line tBy in tForms
      put tBy & ":" & bothSteps(tTo, tBy) & " " after tLine
    end repeat
    put tTo & " " & tLine
  end repeat
  put 5 into gG
  put 2 into o
  add o to gG
  subtract o from gG
  add o to gG
  put gG & "," & viaParameter(3, 4)
  put 0 into k
  put 0 into s
  repeat with i = 1 to 10
    add i to s
    subtract 1 from k
    add k to s
  end repeat
  put 1 into d
  repeat 3 times
    add d to d
  end repeat
  put 1 into u
  put offset("b", "abc") into w
  subtract w from u
  add u to w
  put s & "," & k & "," & i & "," & d & "," & u & "," & w
  quit 0
end startUp
function viaParameter p, q
  add q to p
  put 1 into r
  add p to r
  subtract q from r
  return p & "," & r
end viaParameter
function formed tWhat
  if tWhat is "unset" then return "unset"
  if tWhat is "offset" then return offset("c", "abc")
  if tWhat is "num" then return 1.5 * 2
  if tWhat is "array" then
    put 1 into a[1]
    return a
  end if
  return tWhat
end formed
function bothSteps tTo, tBy
  return oneStep(tTo, tBy, "add") & ";" & oneStep(tTo, tBy, "subtract")
end bothSteps
function oneStep tTo, tBy, tHow
  if tTo is not "unset" then put formed(tTo) into dest
  if tBy is not "unset" then put formed(tBy) into amount
  try
    if tHow is "add" then
      add amount to dest
    else
      subtract amount from dest
    end if
  catch e
    return "e" & item 1 of line 1 of e
  end try
  if dest is an array then return "[" & dest[1] & "]"
  return dest
end oneStep
)";

const char kAddLines[] =
    "2 2:4;0 2.5:4.5;-0.5 -3:-1;5 num:5;-1 1e3:1002;-998 0x10:18;-14  2:4;0 abc:e10;e579 :2;2 unset:2;2 offset:5;-1 array:e12;e581 \n"
    "2.5 2:4.5;0.5 2.5:5;0 -3:-0.5;5.5 num:5.5;-0.5 1e3:1002.5;-997.5 0x10:18.5;-13.5  2:4.5;0.5 abc:e10;e579 :2.5;2.5 unset:2.5;2.5 offset:5.5;-0.5 array:e12;e581 \n"
    "-3 2:-1;-5 2.5:-0.5;-5.5 -3:-6;0 num:0;-6 1e3:997;-1003 0x10:13;-19  2:-1;-5 abc:e10;e579 :-3;-3 unset:-3;-3 offset:0;-6 array:e12;e581 \n"
    "num 2:5;1 2.5:5.5;0.5 -3:0;6 num:6;0 1e3:1003;-997 0x10:19;-13  2:5;1 abc:e10;e579 :3;3 unset:3;3 offset:6;0 array:e12;e581 \n"
    "1e3 2:1002;998 2.5:1002.5;997.5 -3:997;1003 num:1003;997 1e3:2000;0 0x10:1016;984  2:1002;998 abc:e10;e579 :1000;1000 unset:1000;1000 offset:1003;997 array:e12;e581 \n"
    "0x10 2:18;14 2.5:18.5;13.5 -3:13;19 num:19;13 1e3:1016;-984 0x10:32;0  2:18;14 abc:e10;e579 :16;16 unset:16;16 offset:19;13 array:e12;e581 \n"
    " 2 2:4;0 2.5:4.5;-0.5 -3:-1;5 num:5;-1 1e3:1002;-998 0x10:18;-14  2:4;0 abc:e10;e579 :2;2 unset:2;2 offset:5;-1 array:e12;e581 \n"
    "abc 2:e9;e578 2.5:e9;e578 -3:e9;e578 num:e9;e578 1e3:e9;e578 0x10:e9;e578  2:e9;e578 abc:e10;e579 :e9;e578 unset:e9;e578 offset:e9;e578 array:e9;e578 \n"
    " 2:2;-2 2.5:2.5;-2.5 -3:-3;3 num:3;-3 1e3:1000;-1000 0x10:16;-16  2:2;-2 abc:e10;e579 :0;0 unset:0;0 offset:3;-3 array:e12;e581 \n"
    "unset 2:2;-2 2.5:2.5;-2.5 -3:-3;3 num:3;-3 1e3:1000;-1000 0x10:16;-16  2:2;-2 abc:e10;e579 :0;0 unset:0;0 offset:3;-3 array:e12;e581 \n"
    "offset 2:5;1 2.5:5.5;0.5 -3:0;6 num:6;0 1e3:1003;-997 0x10:19;-13  2:5;1 abc:e10;e579 :3;3 unset:3;3 offset:6;0 array:e12;e581 \n"
    "array 2:[3];[-1] 2.5:[3.5];[-1.5] -3:[-2];[4] num:[4];[-2] 1e3:[1001];[-999] 0x10:[17];[-15]  2:[3];[-1] abc:e10;e579 :[1];[1] unset:[1];[1] offset:[4];[-2] array:[2];[0] \n"
    "7,7,4\n"
    "0,-10,10,8,-1,1\n"
;

TEST_F(ScriptCallsTest, AddAndSubtractGiveWhatTheyGaveForEveryPairOfForms)
{
    Outcome outcome = Run(kAddScript);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, kAddLines) << outcome.err;
}

} // namespace
