// The statement classes run from handler texts: each case is the body of handler "test" (or a
// whole script when it begins with "on "), run as a command; what it puts is the text of the
// message variable "msg" afterwards, and a failing case names one code the parse-error or the
// execution-error list must hold.

#include "foundation/foundation.h"
#include "system/mode_hooks.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/object_services.h"
#include "script/property_expression.h"
#include "script/statement.h"
#include "script/syntax_services.h"
#include "script/variable.h"
#include "syntax/command_table.h"
#include "syntax/control.h"
#include "syntax/declarations.h"
#include "syntax/statement_frame.h"
#include "syntax/value_commands.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_runner.h"

#include <cstring>
#include <string>

namespace
{

// A world without the modules' global property rows (the date forms stay the modules').
struct WithoutGlobalRows final : ZVGlobalPropertyHost
{
    // Bound while this object is being built, so it refers to the host in place before the fixture
    // wires this one in. Looked up later, inside a call, Get() could return this very object and
    // EvalFunction would call itself without end.
    ZVGlobalPropertyHost &modules = ZVTheGlobalPropertyHost.Get();
    const ZVPropertyInfo *GetRows(uint32_t &r_count) override
    {
        // The null table goes together with a count of zero, so a caller that loops up to r_count
        // never touches the pointer. The row that expects 535 from setting the itemdelimiter
        // depends on this empty table.
        r_count = 0;
        return nullptr;
    }
    bool EvalFunction(ZVExecContext &ctxt, uint32_t function, uint32_t modifier, bool effective,
                      ZVExecValue &r_value) override
    {
        // Arguments and result pass through unchanged, so only the lookup of property rows differs
        // from the host that was there before.
        return modules.EvalFunction(ctxt, function, modifier, effective, r_value);
    }
};

// Adds the replaced property host to the script fixture, so each test here parses and runs with no
// global property rows.
class StatementsTest : public ScriptTest
{
protected:
    // Must stay declared above globals_scope. Members are built in declaration order and destroyed
    // in reverse, so the host has already saved the previous one when the scope takes its address,
    // and it outlives the scope that points to it.
    WithoutGlobalRows globals;
    ZVWiredScope<ZVGlobalPropertyHost> globals_scope{ZVTheGlobalPropertyHost, &globals};
};

using Outcome = ScriptOutcome;
// Short names keep each row of the table below readable; they are the same enumerators the script
// runner compares against.
constexpr Outcome kRuns = Outcome::kRuns, kParseError = Outcome::kParseError, kExecError = Outcome::kExecError;

using Case = ScriptCase;

// A row holds the body, the expected message text, the outcome and the code. The code is a string
// because a thrown text can stand there too, as "oops" does. A plain put replaces the message
// while "after msg" adds to it, so the loop rows rely on the message starting empty: "1 to 9 step
// 4" appends 1, 5 and 9 and stops before 13, giving "159". Rows with kExecError may still expect
// text, namely what was put before the failure: "c", "t" and "f" in the try rows.
const Case kCases[] = {
    // put
    {"put 5", "5", kRuns, ""},
    {"put 1 + 2 * 3", "7", kRuns, ""},
    {"put \"a\" into x\nput x", "a", kRuns, ""},
    {"put \"b\" into x\nput \"a\" before x\nput x", "ab", kRuns, ""},
    {"put \"a\" into x\nput \"c\" after x\nput x", "ac", kRuns, ""},
    {"put \"hello\" into msg", "hello", kRuns, ""},
    {"put \"hi\" into message box", "hi", kRuns, ""},
    {"put \"hi\" into message", "hi", kRuns, ""},
    {"put \"x\" into msg box\nput \"y\" after msg", "xy", kRuns, ""},
    {"put \"abc\" into x\nput \"Z\" into char 2 of x\nput x", "aZc", kRuns, ""},
    {"put \"a,b,c\" into x\nput \"B\" into item 2 of x\nput x", "a,B,c", kRuns, ""},
    {"put \"a b\" into x\nput \"!\" after word 2 of x\nput x", "a b!", kRuns, ""},
    {"put 2 into x\nput x * 3 into y\nput y", "6", kRuns, ""},
    {"put new", "new", kRuns, ""},
    {"put", "", kParseError, "301"},
    {"put 1 into", "", kParseError, "300"},
    {"put 1 as x", "", kParseError, "302"},
    {"put unicode header \"x\"", "", kParseError, "302"},
    {"put unicode binary \"x\"", "", kParseError, "302"},
    {"put secure \"x\"", "", kParseError, "302"},
    {"put httponly \"x\"", "", kParseError, "302"},
    // The server forms parse; this engine serves no pages, so output is refused and a cookie
    // sets nothing.
    {"put header \"X-A: 1\"", "", kExecError, "467"},
    {"put new header \"X-A: 1\"", "", kExecError, "467"},
    {"put content \"x\"", "", kExecError, "467"},
    {"put markup \"x\"", "", kExecError, "467"},
    {"put secure httponly cookie \"n\" for \"/\" on \"example.org\" with \"v\" until 10", "", kRuns, ""},
    // get
    {"get 3 * 4\nput it", "12", kRuns, ""},
    {"get \"a\" & \"b\"\nput it", "ab", kRuns, ""},
    {"put 1 into it\nget it + 1\nput it", "2", kRuns, ""},
    {"get", "", kParseError, "147"},
    // set
    {"set", "", kParseError, "373"},
    {"set the itemdelimiter \";\"", "", kParseError, "375"},
    {"set itemdelimiter \";\"", "", kParseError, "375"},
    {"set the itemdelimiter to", "", kParseError, "372"},
    // Without the global property rows of the modules the set fails as the property's set.
    {"set the itemdelimiter to \";\"", "", kExecError, "535"},
    {"set itemdelimiter to 1 +", "", kParseError, "372"},
    // do
    {"do \"put 7\"", "7", kRuns, ""},
    {"do \"put 1 into x\"\nput x + 1", "2", kRuns, ""},
    {"put \"put 5 into y\" into s\ndo s\nput y", "5", kRuns, ""},
    {"do \"get 9\" & return & \"put it\"", "9", kRuns, ""},
    {"on test\nput 4 into x\nhelper\nend test\non helper\ndo \"put x\" in caller\nend helper", "4", kRuns, ""},
    // The handler that sent "test" runs no handler of its own.
    {"do \"put 1\" in caller", "", kExecError, "778"},
    {"put unicode \"abc\" into x\nput x", "abc", kRuns, ""},
    {"do", "", kParseError, "83"},
    {"do \"x\" in foo", "", kParseError, "481"},
    {"do \"x\" as", "", kParseError, "84"},
    {"do \"put 1\" in browser", "", kExecError, "702"},
    {"do \"put 1\" as \"vbscript\"\nput the result", "alternate language not found", kRuns, ""},
    {"debugdo \"put 1\"", "1", kRuns, ""},
    // The text's failure is the debugger's: the handler goes on.
    {"debugdo \"put 1 +\"\nput 2", "2", kRuns, ""},
    {"do \"put 1 +\"", "", kExecError, "161"},
    {"do 1 + \"x\"", "", kExecError, "163"},
    // if
    {"if 1 < 2 then put \"yes\" else put \"no\"", "yes", kRuns, ""},
    {"if 1 > 2 then put \"yes\" else put \"no\"", "no", kRuns, ""},
    {"if 1 > 2 then put \"yes\"\nelse put \"no\"", "no", kRuns, ""},
    {"if true then\nput 1 into x\nelse\nput 2 into x\nend if\nput x", "1", kRuns, ""},
    {"if false\nthen put 1\nelse put 2", "2", kRuns, ""},
    {"if \"maybe\" then put 1", "", kExecError, "252"},
    {"if true put 1", "", kParseError, "189"},
    {"if true then\nput 1", "", kParseError, "190"},
    {"if ( then put 1", "", kParseError, "184"},
    // repeat
    {"repeat 3 times\nput \"x\" after msg\nend repeat", "xxx", kRuns, ""},
    {"repeat for 2 times\nput \"y\" after msg\nend repeat", "yy", kRuns, ""},
    {"repeat with i = 1 to 3\nput i after msg\nend repeat", "123", kRuns, ""},
    {"repeat with i = 3 down to 1\nput i after msg\nend repeat", "321", kRuns, ""},
    {"repeat with i = 1 to 0\nput i after msg\nend repeat", "", kRuns, ""},
    {"repeat with i = 1 to 9 step 4\nput i after msg\nend repeat", "159", kRuns, ""},
    {"repeat for each item x in \"a,b,c\"\nput x after msg\nend repeat", "abc", kRuns, ""},
    {"repeat for each word w in \"one two\"\nput w & \".\" after msg\nend repeat", "one.two.", kRuns, ""},
    {"put \"\" into s\nrepeat for each char c in \"xyz\"\nput c before s\nend repeat\nput s", "zyx", kRuns, ""},
    {"put 0 into n\nrepeat while n < 3\nput n + 1 into n\nend repeat\nput n", "3", kRuns, ""},
    {"put 0 into n\nrepeat until n >= 2\nput n + 1 into n\nend repeat\nput n", "2", kRuns, ""},
    {"put \"\" into s\nrepeat forever\nput \"a\" after s\nif length(s) >= 3 then exit repeat\nend repeat\nput s", "aaa",
     kRuns, ""},
    {"repeat with i = 1 to 5\nif i = 2 then next repeat\nif i = 4 then exit repeat\nput i after msg\nend repeat", "13",
     kRuns, ""},
    {"repeat 2\nrepeat 2\nput \"i\" after msg\nexit to top\nend repeat\nput \"no\" after msg\nend repeat", "i", kRuns,
     ""},
    {"repeat with i = 1 to 3 step 0\nend repeat", "", kExecError, "495"},
    {"repeat \"abc\"\nend repeat", "", kExecError, "489"},
    {"on test\nrepeat 2\nput 1", "", kParseError, "326"},
    {"repeat 2\nput 1\nend if", "", kParseError, "339"},
    {"repeat with true = 1 to 3\nend repeat", "", kParseError, "330"},
    {"repeat with i 1 to 3\nend repeat", "", kParseError, "335"},
    {"repeat with i = 1 by 3\nend repeat", "", kParseError, "336"},
    {"repeat with i = 1\nend repeat", "", kParseError, "337"},
    {"repeat with i = 3 down 1\nend repeat", "", kParseError, "331"},
    {"repeat for each item x \"a\"\nend repeat", "", kParseError, "333"},
    {"repeat 2\nelse\nend repeat", "", kParseError, "325"},
    // switch
    {"switch 2\ncase 1\nput \"one\"\ncase 2\nput \"two\" after msg\ncase 3\nput \"three\" after msg\nbreak\ncase 4\n"
     "put \"four\"\nend switch",
     "twothree", kRuns, ""},
    {"switch \"x\"\ncase \"y\"\nput 1\ndefault\nput 2\nend switch", "2", kRuns, ""},
    {"put 5 into x\nswitch\ncase x > 10\nput \"big\"\nbreak\ncase x > 1\nput \"mid\"\nbreak\nend switch", "mid", kRuns,
     ""},
    {"switch \"Q\"\ncase \"q\"\nput 1\nexit switch\nput 2\nend switch", "1", kRuns, ""},
    // A switch may end with the script; the handler around it may not.
    {"on test\nswitch 1\ncase 1\nput 1", "", kParseError, "173"},
    {"switch 1\nthen\nend switch", "", kParseError, "409"},
    {"switch 1\ncase 1\nput 1\nend repeat", "", kParseError, "414"},
    // try, throw
    {"try\nthrow \"boom\"\ncatch e\nput e\nend try", "boom", kRuns, ""},
    {"try\nput 1 after msg\nfinally\nput 2 after msg\nend try", "12", kRuns, ""},
    {"try\nthrow \"a\"\nput \"no\"\ncatch e\nput \"c\" after msg\nfinally\nput \"f\" after msg\nend try", "cf", kRuns,
     ""},
    {"try\nend try\nput 1", "1", kRuns, ""},
    // A failing statement in catch or finally ends the try statement with status 0, and the
    // finally list does not run after a failing catch statement.
    {"try\nthrow \"a\"\ncatch e\nput \"c\" after msg\nnosuchcommand\nput \"no\" after msg\nfinally\n"
     "put \"f\" after msg\nend try\nput \"after\" after msg",
     "c", kExecError, "573"},
    {"try\nput \"t\" after msg\nfinally\nnosuchcommand\nput \"no\" after msg\nend try\nput \"after\" after msg", "t",
     kExecError, "573"},
    {"try\nthrow \"x\"\ncatch e\npass test\nfinally\nput \"f\" after msg\nend try", "f", kExecError, "603"},
    {"try\nput 1\ncatch\nend try", "", kParseError, "219"},
    {"try\nput 1\ncase 1\nend try", "", kParseError, "425"},
    {"try\nput 1\nend if", "", kParseError, "428"},
    {"throw \"oops\"", "", kExecError, "oops"},
    {"throw", "", kParseError, "419"},
    // exit, next, pass, return
    {"put 1 after msg\nexit test\nput 2 after msg", "1", kRuns, ""},
    {"exit foo", "", kParseError, "97"},
    {"exit to", "", kParseError, "98"},
    {"exit to nowhere", "", kParseError, "97"},
    {"next", "", kParseError, "255"},
    {"next foo", "", kParseError, "256"},
    {"pass foo", "", kParseError, "269"},
    {"on test\nput twice(3)\nend test\nfunction twice x\nreturn x * 2\nend twice", "6", kRuns, ""},
    {"return", "", kParseError, "351"},
    {"return 1 with url \"x\"", "", kRuns, ""},
    {"put 1 into v\nreturn 2 with url v", "", kRuns, ""},
    {"return 1 with", "", kParseError, "351"},
    // declarations
    {"local a, b, c\nput a & b & c", "abc", kRuns, ""},
    {"local a,\nput 7", "7", kRuns, ""},
    {"local x = 5\nput x", "5", kRuns, ""},
    {"local x = foo\nput x", "foo", kRuns, ""},
    {"constant k = -5\nput k", "-5", kRuns, ""},
    {"constant k = \"text\"\nput k", "text", kRuns, ""},
    {"local it\nlocal it\nput 1", "1", kRuns, ""},
    {"global g\nput 3 into g\nput g", "3", kRuns, ""},
    {"constant k = - x", "", kParseError, "56"},
    {"constant k", "", kParseError, "57"},
    {"local n\nlocal n", "", kParseError, "220"},
    {"local x = - y", "", kParseError, "218"},
    {"local x junk", "", kParseError, "399"},
    {"global 5", "", kParseError, "148"},
    // Commands whose classes are not built yet parse and name themselves when they run.
    {"print break", "", kExecError, "573"},
    {"answer \"hi\" with \"OK\"", "", kExecError, "573"},
    {"if false then print break else put 1", "1", kRuns, ""},
    {"if true then print break else put 1", "", kExecError, "573"},
};

// Runs the whole table inside one test, so the cases share a single fixture object and a row must
// not depend on variables left by an earlier one.
TEST_F(StatementsTest, ScriptsPutWhatTheyShould)
{
    // A floor rather than the exact size: rows can be added freely, but a table that lost most of
    // its rows would no longer pass unnoticed.
    EXPECT_GE(sizeof(kCases) / sizeof(kCases[0]), 60u);
    for (const Case &c : kCases)
    {
        // The checks happen inside ExpectScript, where a failure would report the helper's own
        // position; the trace adds the script text that tells the rows apart.
        SCOPED_TRACE(c.body);
        ExpectScript(c);
    }
}

TEST_F(StatementsTest, StatementsRecordTheirCommandWordsPosition)
{
    // The two spaces before "get" are deliberate: they move its command word to column 3, which a
    // parser that recorded the start of the line would report as 1.
    ASSERT_TRUE(Parse("on test\nput 1\n  get 2\nif true then put 3\nend test\n"));
    ZVHandler *handler = nullptr;
    // An assertion that ends the test, because handler is dereferenced right after it. The handler
    // and its statements are reached through the fixture's list, and the test deletes none of
    // them.
    ASSERT_EQ(ZVHandlerlistFind(&list, kZVHandlerKindMessage, ZVNameLookupCString("test"), handler),
              kZVParseStatusNormal);
    ZVStatement *put = handler->statements;
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(put->line, 2);
    EXPECT_EQ(put->column, 1);
    ZVStatement *get = put->next;
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->line, 3);
    EXPECT_EQ(get->column, 3);
    // The cast is not checked at run time; it holds because the third statement of the script is
    // the "if". Casting a null pointer gives null, so the check that follows still catches a
    // missing statement.
    ZVIfStatement *if_statement = static_cast<ZVIfStatement *>(get->next);
    ASSERT_NE(if_statement, nullptr);
    EXPECT_EQ(if_statement->line, 4);
    ASSERT_NE(if_statement->then_statements, nullptr);
    // The inner "put" hangs on the if statement's own list, not on the handler's. Its column
    // counts from the start of the line: "if true then " takes 13 characters, so the word begins
    // at 14.
    EXPECT_EQ(if_statement->then_statements->column, 14);
}

// Follows a position from the parsed statement into the error list. The fields of an entry are the
// code, the line, the column and a text; with three leading spaces on the script's third line this
// gives 3 and 4.
TEST_F(StatementsTest, ExecutionErrorsCarryTheStatementsPosition)
{
    ASSERT_TRUE(Parse("on test\nput 1\n   print break\nend test\n"));
    // The parse has to succeed first: "print break" is accepted there and reports 573 only when
    // the handler runs.
    EXPECT_EQ(Send("test"), kZVExecStatusError);
    std::string text = ListText(ZVExecutionErrorList);
    // Only the first entry is compared, as later entries may follow on their own lines. With a
    // single entry find returns npos, and substr then yields the whole text.
    EXPECT_EQ(text.substr(0, text.find('\n')), "573,3,4,Printing.PrintBreak");
}

// When an operand fails, the expression records its own code and the statement adds one more. A
// statement that reported the same failure twice, or alone, fails here.
TEST_F(StatementsTest, AFailedOperandAddsOneCodeOfTheStatementOnTopOfTheExpressions)
{
    EXPECT_FALSE(Parse("on test\nget 1 +\nend test\n"));
    std::string codes = ErrorCodes(ZVParseErrorList);
    // The comma belongs to the search, so that 147 does not match the beginning of a longer
    // number.
    size_t first = codes.find("147,");
    // Has to stop the test when nothing is found: npos + 1 wraps to 0, and the second search would
    // start again at the beginning of the text.
    ASSERT_NE(first, std::string::npos) << codes;
    EXPECT_EQ(codes.find("147,", first + 1), std::string::npos) << codes;
    // The expression's own code comes first: the list reads from the innermost failure out.
    EXPECT_GT(first, 0u) << codes;
}

// ---- the factory and its table ----------------------------------------------------------------

TEST_F(StatementsTest, TableHasOneRowPerCommandToken)
{
    // An exact count, unlike the floor on the script table: adding or removing a command class
    // means changing this number too.
    EXPECT_EQ(kZVCommandClassRowCount, 130u);
    // Starting from 0 and requiring each token to be greater than the last proves three things at
    // once: the tokens are positive, sorted, and without duplicates.
    int32_t previous = 0;
    for (uint32_t i = 0; i < kZVCommandClassRowCount; i++)
    {
        const ZVCommandClassRow &row = kZVCommandClassRows[i];
        EXPECT_GT(row.token, previous);
        previous = row.token;
        // These three tokens must stay without a row. The next test uses 89 to reach the factory's
        // answer for a token that has no class.
        EXPECT_NE(row.token, 89);
        EXPECT_NE(row.token, 101);
        EXPECT_NE(row.token, 120);
    }
}

// Calls the factory directly, with no parser involved, so it sees the state each statement has
// before parsing fills in its position and links it to a successor.
TEST_F(StatementsTest, EveryCommandTokenMakesAStatement)
{
    for (uint32_t i = 0; i < kZVCommandClassRowCount; i++)
    {
        ZVStatement *statement = ZVTheSyntaxFactory.Get().NewStatement(kZVCommandClassRows[i].token);
        // Ends the test on null, since the lines below dereference the pointer; the class name
        // tells which row failed.
        ASSERT_NE(statement, nullptr) << kZVCommandClassRows[i].class_name;
        EXPECT_EQ(statement->line, 0);
        EXPECT_EQ(statement->column, 0);
        EXPECT_EQ(statement->next, nullptr);
        // The caller owns what NewStatement returns. The delete goes through the base pointer
        // although the objects are of derived classes, which requires ZVStatement to have a
        // virtual destructor.
        delete statement;
    }
    // A token without a class and without the mode hook's answer is a bare statement.
    ZVStatement *bare = ZVTheSyntaxFactory.Get().NewStatement(89);
    // Null would be wrong even here: a token without a class still yields an object, which the
    // caller owns like the others.
    ASSERT_NE(bare, nullptr);
    delete bare;
}

// Where two tokens share a class, only a field set at creation tells them apart, so the factory
// must pass the difference on. The casts are unchecked, which means each token has to be paired
// here with the class its table row makes.
TEST_F(StatementsTest, SharedTokensMakeTheSameClassWithTheirDefaults)
{
    ZVStatement *local = ZVTheSyntaxFactory.Get().NewStatement(kZVCommandTokenLocal);
    ZVStatement *constant = ZVTheSyntaxFactory.Get().NewStatement(kZVCommandTokenConstant);
    EXPECT_EQ(static_cast<ZVLocalStatement *>(local)->constant, 0);
    EXPECT_EQ(static_cast<ZVLocalStatement *>(constant)->constant, 1);
    delete local;
    delete constant;
    ZVStatement *doing = ZVTheSyntaxFactory.Get().NewStatement(kZVCommandTokenDo);
    ZVStatement *debugging = ZVTheSyntaxFactory.Get().NewStatement(kZVCommandTokenDebugDo);
    EXPECT_EQ(static_cast<ZVDoStatement *>(doing)->flags, 0);
    // The only difference from a plain "do", whose flags are 0. The debugdo rows of the script
    // table show the effect: a failing text does not end the handler.
    EXPECT_EQ(static_cast<ZVDoStatement *>(debugging)->flags, kZVDoDebug);
    delete doing;
    delete debugging;
    ZVStatement *repeat = ZVTheSyntaxFactory.Get().NewStatement(kZVCommandTokenRepeat);
    // The form a repeat has before any of its text is read; the other forms are set by parsing.
    EXPECT_EQ(static_cast<ZVRepeatStatement *>(repeat)->form, kZVRepeatFormForever);
    delete repeat;
    ZVStatement *switching = ZVTheSyntaxFactory.Get().NewStatement(kZVCommandTokenSwitch);
    // -1 stands for no default. 0 could not serve, because it is a valid index.
    EXPECT_EQ(static_cast<ZVSwitchStatement *>(switching)->default_index, -1);
    delete switching;
}

// The first script closes its inner handler properly and must fail all the same, so the keyword
// itself is refused and not merely a missing end. The second does the same with "function".
TEST_F(StatementsTest, AHandlerKeywordInsideAHandlerFailsItsParse)
{
    EXPECT_FALSE(Parse("on test\nput 1\non inner\nend inner\nend test\n"));
    EXPECT_FALSE(Parse("on test\nfunction inner\nend test\n"));
}

TEST_F(StatementsTest, DeclarationsAndExitsCountNoLines)
{
    // Eight statements, of which put, get, set and do count: local, global, constant and exit are
    // left out, giving 4. The script is only parsed, so the missing itemdelimiter row, which would
    // make the set fail when run, plays no part.
    ASSERT_TRUE(Parse("on test\nlocal a\nglobal g\nconstant k = 1\nput 1\nget 2\nset the itemdelimiter to 3\n"
                      "do 4\nexit test\nend test\n"));
    ZVHandler *handler = nullptr;
    ASSERT_EQ(ZVHandlerlistFind(&list, kZVHandlerKindMessage, ZVNameLookupCString("test"), handler),
              kZVParseStatusNormal);
    // Takes the head of the handler's statement list and has to be given a handler that was found,
    // hence the assertion before it.
    EXPECT_EQ(ZVStatementListLineCount(handler->statements), 4u);
}

} // namespace

namespace
{

// Blocks and parenthesised groups nested to a depth: up to the limit they parse and run, past
// it they fail to parse (with the innermost block's code) instead of overflowing the stack.
TEST_F(StatementsTest, NestingDeeperThanTheLimitIsAParseError)
{
    // One construct repeated inside itself depth times. Both texts are repeated equally often, so
    // the script is always balanced and depth is the only thing that can make it fail.
    struct NestingCase
    {
        const char *open;
        const char *close;
        int depth;
        const char *code; // "" when it runs
    };
    // The depths lie on both sides of the limit: 250 must run and 300 must not. The expected code
    // depends on the construct, 186 for if, 319 for repeat, 411 for switch, 428 for try and 119
    // for parentheses, including those of a function call. The depths of 5000 and 20000 show that
    // the parser stops descending at the limit instead of recursing through the whole text.
    const NestingCase cases[] = {
        {"if true then\n", "end if\n", 250, ""},
        {"if true then\n", "end if\n", 5000, "186"},
        {"repeat 1\n", "end repeat\n", 300, "319"},
        {"switch 1\ncase 1\n", "end switch\n", 300, "411"},
        {"try\n", "end try\n", 300, "428"},
        {"(", ")", 250, ""},
        {"(", ")", 20000, "119"},
        {"abs(", ")", 20000, "119"},
    };
    for (const NestingCase &c : cases)
    {
        SCOPED_TRACE(std::string(c.open) + " x " + std::to_string(c.depth));
        std::string opens, closes;
        for (int i = 0; i < c.depth; i++)
        {
            opens += c.open;
            closes += c.close;
        }
        // Block openers end with a newline and expression openers do not, so the last character
        // decides how the script is put together. The opener must not be empty, or the index would
        // fall before the string.
        bool group = c.open[strlen(c.open) - 1] != '\n';
        // At depth 2 a group becomes "put ((1))", while a block becomes two "if true then" lines,
        // "put 1" and two "end if" lines. Either way a script that runs leaves "1" in the message.
        std::string body = group ? "put " + opens + "1" + closes : opens + "put 1\n" + closes;
        if (*c.code == '\0')
            ExpectScript(body.c_str(), "1", kRuns, "");
        else
            ExpectScript(body.c_str(), "", kParseError, c.code);
        // The counter outlives a single parse, so each level entered must be given back on the
        // failing paths as well. Levels left over from one case would shrink the depth available
        // to the next, and a script well within the limit would then be refused.
        EXPECT_EQ(ZVParseNestingDepth, 0u);
    }
}

} // namespace
