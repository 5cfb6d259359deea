// The expression parser and evaluation: results of expressions parsed from script text
// (precedences, grouping, unary signs, literals, the operators of the core and the factory's
// operators and functions), the parse-error codes and positions of bad expressions, the
// argument lists of built-in functions, typed evaluation with its error codes and the debugger
// retry, call parameters, and user function calls through the handler call.

#include "script/expression.h"

#include "foundation/foundation.h"
#include "foundation/string_encoding.h"
#include "script/error_list.h"
#include "script/conversions.h"
#include "script/evaluate.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/syntax_services.h"
#include "script/variable.h"

#include <gtest/gtest.h>

#include "support/script_object_double.h"
#include "support/text.h"
#include "support/wired_scope.h"

#include <string>
#include <vector>

namespace
{

// The codes of a list's entries, in order, and the text.
std::vector<int> Codes(ZVErrorList *list)
{
    // An unreadable list and an empty one both come back as an empty vector, so the tests print
    // ListText beside a mismatch to tell them apart.
    std::vector<int> codes;
    ZVStringRef text;
    if (!ZVErrorListCopyText(list, text))
        return codes;
    std::string all = Utf8(text);
    // The list hands out a text the caller owns; it is released as soon as the std::string copy
    // exists.
    ZVValueRelease(text);
    size_t start = 0;
    while (start < all.size())
    {
        // Entries are separated by line feeds. The last entry may have none after it, so its end
        // is the end of the text, and start then moves past the size and ends the loop.
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        // atoi stops at the first character that is not a digit, so an entry such as
        // "573,2,1,name" gives 573. An entry that does not begin with a number, such as a thrown
        // text, gives 0.
        codes.push_back(atoi(all.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return codes;
}

// Gives the raw entries for failure messages and for tests that look at positions and names, which
// Codes drops. A list that cannot be read shows as "<failed>" rather than as empty text.
std::string ListText(ZVErrorList *list)
{
    ZVStringRef text;
    if (!ZVErrorListCopyText(list, text))
        return "<failed>";
    std::string result = Utf8(text);
    ZVValueRelease(text);
    return result;
}

// Gives each test a running foundation, empty error lists and one execution context. Parse turns
// text into a tree and Eval takes it on to a result text, so that most tests compare plain
// strings. Error codes gather in the two global lists, which a test has to clear itself between
// cases.
class ExpressionTest : public ::testing::Test
{
protected:
    // Shared by the evaluations of one test. A failed evaluation leaves its error status here, so
    // the status has to be set back to normal before the next one.
    ZVExecContext ctxt;

    void SetUp() override
    {
        // The foundation comes first, as the error lists and the context are built on its values.
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        // No object, handler list or handler: expressions are evaluated as if outside any script,
        // and a call to a user function finds nobody to handle it.
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
        // Distinct nonzero numbers, so that a test can tell that an error entry took its position
        // from the context.
        ctxt.line = 7;
        ctxt.column = 3;
    }
    void TearDown() override
    {
        // The reverse of SetUp: whatever holds values goes before the foundation that made them is
        // finalized.
        ZVExecContextDestroy(ctxt);
        // Globals such as $vxR are made by the script texts themselves and belong to no test
        // object, so without this they would reach the next test.
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    // Parses the text as one expression; the root (deleted by the caller) or none on failure.
    ZVExpression *Parse(const std::string &text, bool items = false, ZVParseStatus *r_status = nullptr)
    {
        // The string is released before parsing starts, which works because the script point keeps
        // what it needs of it.
        ZVStringRef script = String(text);
        ZVScriptPoint sp;
        EXPECT_TRUE(ZVScriptPointConstructForText(sp, nullptr, nullptr, script));
        ZVValueRelease(script);
        ZVExpression *root = nullptr;
        // With items set, commas at the top level join the expressions into one list; without it
        // the parse ends at the first comma.
        ZVParseStatus status = ZVScriptPointParseExpression(sp, false, items, root);
        if (r_status != nullptr)
            *r_status = status;
        // A failed parse may leave part of a tree in root. It is deleted here, so callers only
        // ever see a whole tree or null; deleting null does nothing.
        if (status != kZVParseStatusNormal)
        {
            delete root;
            return nullptr;
        }
        return root;
    }

    // The value of the expression as text, or "<parse>" / "<eval>" on failure.
    std::string Eval(const std::string &text, bool items = false)
    {
        // The two markers keep the stages apart: "<parse>" means no tree came out, "<eval>" that
        // the tree was there but gave no value.
        ZVExpression *root = Parse(text, items);
        if (root == nullptr)
            return "<parse>";
        // Without this an error left by the previous Eval would still stand in the context when
        // the new tree runs.
        ctxt.status = kZVExecStatusNormal;
        ZVStringRef result;
        // 999 is the code added when the evaluation fails. It goes on after the codes of the
        // failing operators, which is why the expected lists below end with it.
        bool ok = ZVExecContextEvalExpr(ctxt, root, 999, result);
        // The tree goes before the result is read, so the result has to be a value of its own and
        // not a part of the tree.
        delete root;
        if (!ok)
            return "<eval>";
        std::string out = Utf8(result);
        ZVValueRelease(result);
        return out;
    }
};

// One expression and the exact text of its value; numbers are therefore also checked for how they
// are written out.
struct Case
{
    const char *expression;
    const char *expected;
};

// Power groups from the right, so 2 ^ 3 ^ 2 is 2 ^ 9 = 512, while 8 - 3 - 2 groups from the left
// and gives 3. A sign binds tighter than power: -2 ^ 2 is 4. The literal 1.50 keeps its spelling
// until arithmetic makes it a number, 1.5. wrap counts from 1 to its right operand, so 5 wrap 5 is
// 5 and 6 wrap 5 is 1. "the length of" takes only the next operand, giving 3 and then "d", whereas
// length(...) measures the whole joined text, 4.
const Case kResults[] = {
    // precedence and grouping
    {"2 + 3 * 4", "14"},
    {"2 * 3 + 4", "10"},
    {"2 ^ 3 ^ 2", "512"},
    {"8 - 3 - 2", "3"},
    {"2 ^ 2 ^ 2 ^ 2", "65536"},
    {"2 * 3 ^ 2", "18"},
    {"1 + 2 * 3", "7"},
    {"(1 + 2) * 3", "9"},
    {"2 * (1 + 2) ^ 2", "18"},
    {"((2))", "2"},
    {"(1 + 2) ^ 2 ^ 0", "3"},
    // unary signs
    {"-2 ^ 2", "4"},
    {"3 * -2", "-6"},
    {"- 5 + 2", "-3"},
    {"+4", "4"},
    {"10 - -2", "12"},
    // literals and constants
    {"1.50", "1.50"},
    {"1.50 + 0", "1.5"},
    {"\"quoted\"", "quoted"},
    {"pi", "3.141593"},
    {"pi * 2", "6.283185"},
    {"empty", ""},
    {"one + one", "2"},
    {"0x10 + 1", "17"},
    // arithmetic
    {"7 div 2", "3"},
    {"7 mod 3", "1"},
    {"7 / 2", "3.5"},
    {"5 wrap 5", "5"},
    {"6 wrap 5", "1"},
    {"12 bitand 10", "8"},
    {"12 bitor 3", "15"},
    {"12 bitxor 4", "8"},
    // text
    {"\"a\" & \"b\"", "ab"},
    {"\"a\" && \"b\"", "a b"},
    {"\"a\" & 1 + 2", "a3"},
    {"(\"a\", \"b\")", "a,b"},
    {"\"abc\" contains \"B\"", "true"},
    {"\"abc\" begins with \"ab\"", "true"},
    {"\"abc\" ends with \"ab\"", "false"},
    // logic and comparison
    {"1 < 2", "true"},
    {"2 <= 1", "false"},
    {"10 > 9", "true"},
    {"\"10\" = 10.0", "true"},
    {"\"a\" <> \"A\"", "false"},
    {"not true", "false"},
    {"not (1 = 2)", "true"},
    {"false and 1 / 0", "false"},
    {"true or 1 / 0", "true"},
    {"true and false or true", "true"},
    {"1 < 2 = true", "true"},
    // is
    {"1 is 1.0", "true"},
    {"\"a\" is not \"b\"", "true"},
    {"5 is a number", "true"},
    {"\"x\" is a number", "false"},
    {"\"x\" is not a number", "true"},
    {"3.5 is an integer", "false"},
    {"5 is a number and 1 < 2", "true"},
    {"\"b\" is among the items of \"a,b,c\"", "true"},
    {"\"a,b\" is among the items of \"a,b,c\"", "false"},
    {"\"\" is among the lines of \"\"", "false"},
    {"\"two\" is among the lines of \"one\" & return & \"two\"", "true"},
    {"(quote & \"b c\" & quote) is among the words of (\"a \" & quote & \"b c\" & quote & \" d\")", "true"},
    {"\"d\" is not among the items of \"a,b,c\"", "true"},
    {"\"bc\" is among the words of \"a bc d\"", "true"},
    {"\"b\" is among the chars of \"abc\"", "true"},
    {"\"b\" is in \"abc\"", "true"},
    {"\"z\" is not in \"abc\"", "true"},
    {"\"abc\" is an ascii string", "true"},
    {"true is a boolean", "true"},
    {"there is a folder \"/\"", "true"},
    {"there is a file \"/\"", "false"},
    {"there is not a file \"/nonexistent/vx\"", "true"},
    {"there is no directory \"/nonexistent/vx\"", "true"},
    // built-in functions
    {"abs(-3)", "3"},
    {"the abs of -5 + 3", "8"},
    {"the length of \"abc\" & \"d\"", "3d"},
    {"length(\"abc\" & \"d\")", "4"},
    {"len(\"\")", "0"},
    // the end of an expression
    {"1, 2", "1"},
    {"1 2", "1"},
    {"1 + 2) + 4", "3"},
    {"0x1G", "0x1"},
};

// The empty error lists matter as much as the values. For "false and 1 / 0" the result alone would
// not show whether the division ran; a recorded division error would fail the check. The last rows
// show that text after a complete expression is left unread and is no error.
TEST_F(ExpressionTest, ResultsOfParsedExpressions)
{
    for (const Case &c : kResults)
    {
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
        EXPECT_TRUE(ZVErrorListIsEmpty(ZVParseErrorList)) << c.expression << ": " << ListText(ZVParseErrorList);
        EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << c.expression << ": " << ListText(ZVExecutionErrorList);
        // Clearing after each case keeps one failing expression from failing the ones after it.
        ZVErrorListClear(ZVParseErrorList);
        ZVErrorListClear(ZVExecutionErrorList);
    }
}

// The comma binds more loosely than &, so "1, 2 & 3" is the item 1 followed by 2 & 3 = 23. The
// same flag left out makes "1, 2" end after the 1.
TEST_F(ExpressionTest, ItemsFlagJoinsCommas)
{
    EXPECT_EQ(Eval("1, 2 & 3", true), "1,23");
    EXPECT_EQ(Eval("\"a\",\"b\",\"c\"", true), "a,b,c");
}

// The codes are compared as a whole and in order, innermost first, so an additional code or a
// changed order fails the case.
struct BadCase
{
    const char *expression;
    std::vector<int> codes;
    int column;          // of the first entry; 0: not checked
    bool parses = false; // a function whose own parse failed is read again as a word
};

// Codes build up from the inside out. In "abs(+)" 114 reports the missing operand, 122 the
// argument list and 3 the function; 3 also ends the other abs( cases. Eight arguments give 125,
// one more than an argument list holds. The column need not be that of the offending token: for "1
// + ]" it is 3, the operator, though the bracket stands at 5.
const BadCase kBadExpressions[] = {
    {"( )", {114}, 1},
    {"(1 + 2", {116}, 0},
    {"(1 +", {114}, 0},
    {"1 +", {114}, 0},
    {"12abc", {118}, 1},
    {"- - 2", {112}, 0},
    {"* 2", {112}, 1},
    {"1 not 2", {113}, 0},
    {"(1 2)", {119}, 2},
    {"1 + ]", {117}, 3},
    {"\"a\" begins \"b\"", {473}, 0},
    {"\"a\" ends", {473}, 0},
    {"1 is a", {206}, 0},
    {"1 is a kettle", {204}, 0},
    {"1 is among the kettles of 2", {203}, 0},
    {"there 1", {417}, 0},
    {"there is a file", {114, 416}, 0},
    {"abs(1, 2)", {3}, 0, true},
    {"abs(1, 2, 3, 4, 5, 6, 7, 8)", {125, 3}, 0, true},
    {"abs(1; 2)", {125, 3}, 0, true},
    {"abs(1 2)", {126, 3}, 0, true},
    {"abs(+)", {114, 122, 3}, 0, true},
    {"the abs", {123, 3, 110}, 0},
    {"f(1", {125, 143, 117}, 0},
    {"f(1 2)", {126, 143, 117}, 0},
};

TEST_F(ExpressionTest, ParseErrorCodesOfBadExpressions)
{
    for (const BadCase &c : kBadExpressions)
    {
        // Cleared before each case rather than after, so the list holds only what this expression
        // recorded and is still there to print on a mismatch.
        ZVErrorListClear(ZVParseErrorList);
        ZVParseStatus status;
        ZVExpression *root = Parse(c.expression, false, &status);
        // A tree and the normal status have to come together. The rows marked as parsing also
        // leave codes, so an entry in the list does not by itself mean that the parse failed.
        EXPECT_EQ(root != nullptr, c.parses) << c.expression;
        EXPECT_EQ(status, c.parses ? kZVParseStatusNormal : kZVParseStatusError) << c.expression;
        delete root;
        EXPECT_EQ(Codes(ZVParseErrorList), c.codes) << c.expression << ": " << ListText(ZVParseErrorList);
        if (c.column != 0)
        {
            // Zero in the table skips this check; it cannot be mistaken for a real column because
            // columns count from 1.
            uint16_t line, column;
            ZVErrorListGetPosition(ZVParseErrorList, line, column);
            EXPECT_EQ(column, c.column) << c.expression << ": " << ListText(ZVParseErrorList);
        }
    }
}

// The limit from the accepting side: seven arguments pass here, eight are refused in the table of
// bad expressions.
TEST_F(ExpressionTest, SevenArgumentsFitAnArgumentList)
{
    ZVStringRef script = String("(1, 2, 3, 4, 5, 6, 7)");
    ZVScriptPoint sp;
    ASSERT_TRUE(ZVScriptPointSetScript(sp, script));
    ZVValueRelease(script);
    // The array has to have room for the maximum, as the parser fills it without being told its
    // size. Null entries make unused places recognizable.
    ZVExpression *arguments[kZVFunctionMaximumArguments] = {};
    uint32_t count = 0;
    ASSERT_EQ(ZVFunctionParseArgumentList(sp, arguments, count), kZVParseStatusNormal);
    EXPECT_EQ(count, 7u);
    // The parsed arguments belong to the caller, and count tells how many places are filled.
    ZVExpressionDeleteArray(arguments, count);

    // The count check of a variant fails without a further code.
    script = String("(1, 2)");
    // Setting a script again on the same point starts over with the new text, so nothing of the
    // first list is left to read.
    ASSERT_TRUE(ZVScriptPointSetScript(sp, script));
    ZVValueRelease(script);
    // Two arguments are given where the limits are 1 and 1. The count check itself stays silent,
    // which fits "abs(1, 2)" above, where 3 is the only code.
    EXPECT_EQ(ZVFunctionParseArguments(sp, false, 1, 1, arguments, count), kZVParseStatusError);
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVParseErrorList));
}

// Without a parenthesis the word abs stands for its own text, so joining it to "x" gives "absx".
// After "the" the same word has to be a function, which is why "the abs" is a parse error.
TEST_F(ExpressionTest, FunctionWordWithoutParenthesesIsAnUnquotedLiteral)
{
    EXPECT_EQ(Eval("abs & \"x\""), "absx");
}

// Each level adds its own code after those of the level inside it. In 1 + ("x" - 1) the
// subtraction records 312, the way out through the parentheses 239, the right side of the addition
// 395, and Eval's own code 999 comes last. Left and right operands have different codes: 394 and
// 395 for +.
TEST_F(ExpressionTest, OperandErrorsAddTheirCodesOnTopOfTheInnerOnes)
{
    struct ErrorCase
    {
        const char *expression;
        std::vector<int> codes;
    };
    const ErrorCase cases[] = {
        {"true + 1", {394, 999}},
        {"1 + true", {395, 999}},
        {"\"x\" * 2", {594, 999}},
        {"1 / 0", {379, 999}}, // the divide routine's own code
        {"3 / \"a,b\"", {376, 999}},
        {"\"abc\" and true", {14, 999}},
        {"true and \"abc\"", {15, 999}},
        {"\"abc\" or true", {370, 999}},
        {"not \"abc\"", {339, 999}},
        {"\"x\" bitand 1", {16, 999}},
        {"1 bitand \"x\"", {17, 999}},
        {"\"x\" ^ 2", {400, 999}},
        {"abs(\"x\")", {3, 999}},
        {"1 + (\"x\" - 1)", {312, 239, 395, 999}},
    };
    for (const ErrorCase &c : cases)
    {
        // Codes accumulate over evaluations, so the exact comparison below needs an empty list for
        // each case.
        ZVErrorListClear(ZVExecutionErrorList);
        EXPECT_EQ(Eval(c.expression), "<eval>") << c.expression;
        EXPECT_EQ(ctxt.status, kZVExecStatusError) << c.expression;
        EXPECT_EQ(Codes(ZVExecutionErrorList), c.codes) << c.expression << ": " << ListText(ZVExecutionErrorList);
        uint16_t line, column;
        ZVErrorListGetPosition(ZVExecutionErrorList, line, column);
        // The position is the one SetUp put into the context, as these operators report where the
        // statement stands and not where they are in the expression.
        EXPECT_EQ(line, 7);
        EXPECT_EQ(column, 3);
    }
}

// Runs the typed forms over two trees, a number and a text that converts to nothing but a string.
// The text tree is used again further down by the boolean, colour and array forms, so it is
// deleted only at the end.
TEST_F(ExpressionTest, TypedEvaluationFormsAndDefaults)
{
    ZVExpression *number = Parse("1.9");
    ASSERT_NE(number, nullptr);
    // The literal hands out its double under the numeric hint, which int32 reading sets.
    int32_t i = 0;
    // Reading 1.9 as an integer drops the fraction and gives 1; it does not round to 2.
    ASSERT_TRUE(ZVExecContextEvalExprKind9(ctxt, number, 5, i));
    EXPECT_EQ(i, 1);
    // The hint has to be back at 0 afterwards, or it would change how later evaluations in the
    // same context hand out numbers.
    EXPECT_EQ(ctxt.numeric_hint, 0);
    double d = 0;
    ASSERT_TRUE(ZVExecContextEvalExprKind11(ctxt, number, 5, d));
    EXPECT_EQ(d, 1.9);
    delete number;

    ZVExpression *text = Parse("\"abc\"");
    ASSERT_FALSE(ZVExecContextEvalExprKind9(ctxt, text, 77, i));
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    // A value that evaluates but does not convert gives only the caller's code: there is no inner
    // code before the 77.
    EXPECT_EQ(Codes(ZVExecutionErrorList), std::vector<int>{77});
    ZVErrorListClear(ZVExecutionErrorList);
    ctxt.status = kZVExecStatusNormal;

    // An absent optional operand gives its default and leaves the status alone.
    ctxt.status = kZVExecStatusNormal;
    ASSERT_TRUE(ZVExecContextEvalOptionalExprKind9OrDefault(ctxt, nullptr, 42, 77, i));
    EXPECT_EQ(i, 42);
    // Starts as a real string so that the null found afterwards was written by the call and is not
    // left over.
    ZVStringRef s = ZVStringConstant("x");
    ASSERT_TRUE(ZVExecContextEvalOptionalExpr(ctxt, nullptr, 77, s));
    EXPECT_EQ(s, nullptr);
    ZVPoint point = {1, 2};
    // Starts at a real point for the same reason; the default passed in is null, so the pointer
    // has to become null.
    ZVPoint *point_pointer = &point;
    ASSERT_TRUE(ZVExecContextEvalOptionalExprKind14OrDefault(ctxt, nullptr, nullptr, 77, point_pointer));
    EXPECT_EQ(point_pointer, nullptr);

    // "is true" reads only "true" as true and fails only when the evaluation fails.
    struct TruthCase
    {
        const char *expression;
        bool expected;
    };
    // "TRUE" shows that case is ignored. "yes" and empty are simply not true and are no errors,
    // unlike in the strict boolean reading below.
    const TruthCase truths[] = {{"\"false\"", false}, {"\"yes\"", false}, {"empty", false}, {"\"TRUE\"", true}};
    for (const TruthCase &t : truths)
    {
        ZVExpression *e = Parse(t.expression);
        // Starts as the opposite of the expected answer, so a call that leaves it untouched fails
        // the case.
        bool b = !t.expected;
        ASSERT_TRUE(ZVExecContextEvalExprIsTrue(ctxt, e, 77, b)) << t.expression;
        EXPECT_EQ(b, t.expected) << t.expression;
        delete e;
    }
    bool b;
    // The strict form refuses "abc" because it is neither true nor false, where the form above
    // would have answered false.
    EXPECT_FALSE(ZVExecContextEvalExprKind10(ctxt, text, 78, b));
    ZVErrorListClear(ZVExecutionErrorList);
    ctxt.status = kZVExecStatusNormal;

    // A bad colour is recorded, and the statement goes on without one.
    ZVColor colour = {};
    ZVColor *colour_pointer = &colour;
    // Three things have to hold together: the pointer becomes null, the code 79 is on record, and
    // the status stays normal so that execution can go on.
    ZVExecContextEvalOptionalColorOrNone(ctxt, text, nullptr, 79, colour_pointer);
    EXPECT_EQ(colour_pointer, nullptr);
    EXPECT_EQ(ctxt.status, kZVExecStatusNormal);
    EXPECT_EQ(Codes(ZVExecutionErrorList), std::vector<int>{79});

    ZVArrayRef array;
    // Text that is no array gives a new empty array without an error status. The caller owns it
    // and releases it.
    ZVExecContextEvalExprAsArrayOrEmpty(ctxt, text, array);
    EXPECT_EQ(ctxt.status, kZVExecStatusNormal);
    EXPECT_TRUE(ZVArrayIsEmpty(array));
    ZVValueRelease(array);
    delete text;
}

// A debugger stand-in: answers each offer from a script of answers and can set the abort flag.
struct FakeDebugger
{
    // Counts each time the evaluation asked what to do, which shows how many failing evaluations
    // reached the debugger.
    int offers = 0;
    // How many offers are answered with a retry before the answer turns to no.
    int retries_allowed = 0;
    bool abort_on_offer = false;
    bool aborting = false;
};
// The retry host below reaches its settings through this pointer, so it has to be set before an
// evaluation can fail and is reset before the local debugger goes out of scope.
FakeDebugger *g_debugger = nullptr;

struct FakeRetry final : ZVEvaluationRetryHost
{
    // Offers are possible at any time here, so the number of offers depends only on the evaluation
    // and on the abort flag.
    bool CanOffer(ZVExecContext &) override { return true; }
    bool Offer(ZVExecContext &, uint16_t, uint16_t, int32_t) override
    {
        g_debugger->offers++;
        // The abort is raised during the offer while the answer may still be "retry", so a test
        // can show which of the two wins.
        if (g_debugger->abort_on_offer)
            g_debugger->aborting = true;
        if (g_debugger->retries_allowed > 0)
        {
            // Each granted retry uses up one, which keeps a permanently failing expression from
            // looping for ever.
            g_debugger->retries_allowed--;
            return true;
        }
        return false;
    }
    bool IsAborting() override { return g_debugger->aborting; }
};

TEST_F(ExpressionTest, DebuggerRetryRunsAgainOnlyWhenAskedAndNeverAfterAnAbort)
{
    FakeRetry retry;
    // Declared after the retry host it points to, so it is destroyed first and the host outlives
    // its wiring.
    ZVWiredScope<ZVEvaluationRetryHost> offering(ZVTheEvaluationRetryHost, &retry);
    FakeDebugger debugger;
    g_debugger = &debugger;

    ZVExpression *bad = Parse("1 + true");
    ASSERT_NE(bad, nullptr);
    double d;

    // The debugger declines: one offer, then the error stands.
    EXPECT_FALSE(ZVExecContextTryToEvalDouble(ctxt, bad, 4, 5, 600, d));
    EXPECT_EQ(debugger.offers, 1);
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    EXPECT_EQ(Codes(ZVExecutionErrorList).back(), 600);

    // Asked for two retries: three evaluations, three offers, then the error.
    debugger = FakeDebugger{};
    // Offers one and two are answered with a retry, the third is declined: three evaluations fail
    // and three offers are counted.
    debugger.retries_allowed = 2;
    ctxt.status = kZVExecStatusNormal;
    EXPECT_FALSE(ZVExecContextTryToEvalDouble(ctxt, bad, 4, 5, 600, d));
    EXPECT_EQ(debugger.offers, 3);

    // An abort during the offer ends the retries even though the debugger asked for one.
    debugger = FakeDebugger{};
    // With 100 retries granted, an ignored abort would show as 101 offers instead of one.
    debugger.retries_allowed = 100;
    debugger.abort_on_offer = true;
    ctxt.status = kZVExecStatusNormal;
    EXPECT_FALSE(ZVExecContextTryToEvalDouble(ctxt, bad, 4, 5, 600, d));
    EXPECT_EQ(debugger.offers, 1);

    // While aborting nothing is offered at all.
    debugger.offers = 0;
    ctxt.status = kZVExecStatusNormal;
    EXPECT_FALSE(ZVExecContextTryToEvalDouble(ctxt, bad, 4, 5, 600, d));
    EXPECT_EQ(debugger.offers, 0);
    delete bad;

    // A good evaluation needs no offer.
    debugger = FakeDebugger{};
    ctxt.status = kZVExecStatusNormal;
    ZVExpression *good = Parse("1.5 * 2");
    EXPECT_TRUE(ZVExecContextTryToEvalDouble(ctxt, good, 4, 5, 600, d));
    // 1.5 * 2 is exact in binary, so comparing doubles for equality holds.
    EXPECT_EQ(d, 3.0);
    EXPECT_EQ(debugger.offers, 0);
    delete good;

    g_debugger = nullptr;
}

TEST_F(ExpressionTest, DefaultRetryOffersNothingWithoutAnActiveDebugger)
{
    ZVExpression *bad = Parse("1 + true");
    ZVValueRef value;
    ZVErrorListClear(ZVExecutionErrorList);
    EXPECT_FALSE(ZVExecContextTryToEvaluate(ctxt, bad, 4, 5, 601, value));
    EXPECT_EQ(Codes(ZVExecutionErrorList), (std::vector<int>{395, 601}));
    delete bad;
}

TEST_F(ExpressionTest, ParametersParseEvaluateAndClear)
{
    ZVStringRef script = String("1.5 + 1, x");
    ZVScriptPoint sp;
    ASSERT_TRUE(ZVScriptPointSetScript(sp, script));
    ZVValueRelease(script);
    ZVCharClass type;
    // The first token is read and then put back, so the parameter starts from a point that has
    // already moved. Its column still has to be that of the first character, 1.
    ASSERT_EQ(ZVScriptPointNext(sp, type), kZVParseStatusNormal);
    ZVScriptPointBackup(sp);
    ZVParameter *parameter;
    ASSERT_TRUE(ZVParameterCreate(parameter));
    // The parameter ends at the comma: 1.5 + 1 gives 2.5, and the x after it belongs to the next
    // parameter.
    ASSERT_EQ(ZVParameterParse(parameter, sp), kZVParseStatusNormal);
    EXPECT_EQ(parameter->column, 1);

    ZVValueRef value;
    ASSERT_TRUE(ZVParameterEval(parameter, ctxt, value));
    ZVStringRef value_text;
    ASSERT_TRUE(ZVExecContextConvertToString(ctxt, value, value_text));
    EXPECT_EQ(Utf8(value_text), "2.5");
    ZVValueRelease(value_text);
    ZVValueRelease(value);

    // A stored double stays a double; a string stored in tag 1 reads back in tag 3.
    ZVParameterSetNumber(parameter, 2.25);
    ZVExecValue ev;
    ASSERT_TRUE(ZVParameterEvalExecValue(parameter, ctxt, ev));
    EXPECT_EQ(ev.type, kZVExecValueTagDouble);
    ZVParameterSetExecValue(parameter, ev);
    EXPECT_EQ(parameter->value.type, kZVExecValueTagDouble);
    // Making a value changes the parameter itself: its tag goes from double to value reference,
    // and the value made is a number.
    ZVValueRef made = ZVParameterMakeValue(parameter);
    EXPECT_EQ(parameter->value.type, kZVExecValueTagValueRef);
    EXPECT_EQ(ZVValueGetTypeCode(made), kZVValueTypeCodeNumber);

    ZVExecValue text = {};
    // Every string is also a value, so it can be put in under the general value tag; storing it
    // looks at what the value really is and picks the string tag.
    text.valueref_value = reinterpret_cast<ZVValueRef>(String("t"));
    text.type = kZVExecValueTagValueRef;
    ZVParameterSetExecValue(parameter, text);
    EXPECT_EQ(parameter->value.type, kZVExecValueTagStringRef);

    // After clearing, the expression is evaluated again.
    ZVParameterClear(parameter);
    ASSERT_TRUE(ZVParameterEvalExecValue(parameter, ctxt, ev));
    ZVStringRef as_text;
    ASSERT_TRUE(ZVExecValueConvert(ctxt, ev.type, &ev, kZVExecValueTagStringRef, &as_text));
    EXPECT_EQ(Utf8(as_text), "2.5");
    ZVValueRelease(as_text);
    ZVParameterDelete(parameter);

    // Without expression and value: the empty string.
    ASSERT_TRUE(ZVParameterCreate(parameter));
    ASSERT_TRUE(ZVParameterEval(parameter, ctxt, value));
    // The cast is valid because what comes back for a parameter with nothing in it is a string,
    // not a null reference.
    EXPECT_EQ(Utf8(reinterpret_cast<ZVStringRef>(value)), "");
    ZVValueRelease(value);
    ZVParameterDelete(parameter);

    ZVDoubleArray doubles;
    for (int k = 0; k < 10; ++k)
        ASSERT_TRUE(ZVDoubleArrayAppend(doubles, k * 0.5));
    EXPECT_EQ(doubles.count, 10u);
    // The last of ten appended values is 9 * 0.5 = 4.5, so the elements are still right after the
    // storage has grown from empty.
    EXPECT_EQ(doubles.elements[9], 4.5);
    ZVDoubleArrayFree(doubles);
}

TEST_F(ExpressionTest, ParameterAtTheStartOfATokenLongerThanItsColumn)
{
    ZVStringRef script = String("\"a long string\"");
    ZVScriptPoint sp;
    ASSERT_TRUE(ZVScriptPointSetScript(sp, script));
    ZVValueRelease(script);
    ZVParameter *parameter;
    ASSERT_TRUE(ZVParameterCreate(parameter));
    // Longer than the whole script of 15 characters. Counting back by the token length from the
    // current position would land before the start, so the column has to stop at 1.
    sp.token_length = 40;
    ASSERT_EQ(ZVParameterParse(parameter, sp), kZVParseStatusNormal);
    EXPECT_EQ(parameter->column, 1);
    ZVParameterDelete(parameter);
}

// The handler call is not here yet without an object model: a user function call is not handled
// and reports 219 with the function's name.
TEST_F(ExpressionTest, UserFunctionCallThatNobodyHandles)
{
    ZVExpression *call = Parse("myFunction(1, , \"b\")");
    ASSERT_NE(call, nullptr);
    // A name that is no built-in function, followed by parentheses, parses to this node type; the
    // cast relies on that.
    ZVHandlerCallExpression *node = static_cast<ZVHandlerCallExpression *>(call);
    int count = 0;
    for (ZVParameter *p = node->parameters; p != nullptr; p = p->next)
        count++;
    EXPECT_EQ(count, 3);
    // The empty place between the two commas still makes a parameter, so the third argument keeps
    // its position; it just has no expression.
    EXPECT_EQ(node->parameters->next->expression, nullptr);
    ZVStringRef result;
    EXPECT_FALSE(ZVExecContextEvalExpr(ctxt, call, 999, result));
    std::string text = ListText(ZVExecutionErrorList);
    // The entry is code, line, column and name. Its 1,1 is the position of the call itself and not
    // the 7,3 of the context. Other entries may stand around it, hence the search.
    EXPECT_NE(text.find("219,1,1,myFunction"), std::string::npos) << text;
    delete call;
}

} // namespace

// ---- User functions called through the handler call -------------------------------------------------

namespace
{

// Handed to the holder's base class when the holder is made, so it has to point to the list before
// that.
ZVHandlerlist *s_functions = nullptr;

// The object whose script holds the functions.
class FunctionHolder : public ZVTestHandlerListObject
{
public:
    FunctionHolder() : ZVTestHandlerListObject(s_functions) {}
};

// Made once the value library runs.
FunctionHolder *s_function_holder = nullptr;
ZVScriptObject *FunctionObject() { return s_function_holder; }

// Adds a parsed script of functions and an object that owns it, so that Eval can call them by
// name. The context of the base class is replaced by one that knows the object and its list.
class UserFunctionTest : public ExpressionTest
{
protected:
    ZVHandlerlist list;

    void SetUp() override
    {
        ExpressionTest::SetUp();
        // The order counts: the foundation runs, the list pointer is set, and only then is the
        // holder made, as its constructor reads the pointer.
        s_functions = &list;
        s_function_holder = new FunctionHolder();
        // A repeat over a single value stands in for an assignment: "repeat with v = n to n" runs
        // once and leaves v at n. setTo takes v by reference through the @, byValue does not. The
        // script local is declared between the handlers, ahead of bump and peek, which share it.
        ZVStringRef script = String("function setTo @v, n\n"
                                    "repeat with v = n to n\nend repeat\n"
                                    "return v\n"
                                    "end setTo\n"
                                    "function byValue v\n"
                                    "repeat with v = 99 to 99\nend repeat\n"
                                    "return v\n"
                                    "end byValue\n"
                                    "function twice x\nreturn x * 2\nend twice\n"
                                    "local sCount\n"
                                    "function bump\n"
                                    "repeat with sCount = sCount + 1 to sCount + 1\nend repeat\n"
                                    "return sCount\n"
                                    "end bump\n"
                                    "function peek\nreturn sCount\nend peek\n");
        ASSERT_TRUE(ZVHandlerlistParse(&list, FunctionObject(), script)) << ListText(ZVParseErrorList);
        ZVValueRelease(script);
        // The base class made a context without an object; it is destroyed before a new one is set
        // up in the same place.
        ZVExecContextDestroy(ctxt);
        ZVExecContextInit(ctxt, FunctionObject(), &list, nullptr);
    }
    void TearDown() override
    {
        // The list and the holder go first, while the foundation that their values come from is
        // still running; the base class then ends it.
        ZVHandlerlistDestruct(&list);
        s_functions = nullptr;
        delete s_function_holder;
        s_function_holder = nullptr;
        ExpressionTest::TearDown();
    }

    std::string Global(const char *name)
    {
        ZVVariable *v = ZVVariableLookupGlobalWithCString(name);
        if (v == nullptr)
            return "<none>";
        ZVStringRef text;
        if (!ZVExecContextConvertToString(ctxt, ZVVariableGetValue(v), text))
            return "<failed>";
        std::string result = Utf8(text);
        ZVValueRelease(text);
        return result;
    }
};

// A script local declared without a value is one empty variable that every handler of the
// script sees; it keeps what one handler put into it for the next call and for the others.
TEST_F(UserFunctionTest, ScriptLocalsKeepTheirValuesAcrossHandlers)
{
    EXPECT_EQ(Eval("peek()"), "");
    // An empty variable counts as 0 in arithmetic, so the first call gives 0 + 1 = 1 and the
    // second starts from the kept 1.
    EXPECT_EQ(Eval("bump()"), "1") << ListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("bump()"), "2") << ListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("peek()"), "2");
}

TEST_F(UserFunctionTest, ParametersByValueAndByReference)
{
    EXPECT_EQ(Eval("twice(4) + 1"), "9") << ListText(ZVExecutionErrorList);
    EXPECT_EQ(Eval("twice(twice(3))"), "12");

    // Both the returned value and the caller's variable have to be 42; the return value alone
    // would also be right with a private copy.
    EXPECT_EQ(Eval("setTo($vxTarget, 42)"), "42") << ListText(ZVExecutionErrorList);
    EXPECT_EQ(Global("$vxTarget"), "42");

    // The function changes its own copy to 99 and returns it, while the global it was given stays
    // at 42.
    EXPECT_EQ(Eval("byValue($vxTarget)"), "99");
    EXPECT_EQ(Global("$vxTarget"), "42");

    // A by-reference parameter bound to an element writes the caller's element.
    EXPECT_EQ(Eval("setTo($vxArray[\"k\"], 7)"), "7") << ListText(ZVExecutionErrorList);
    // Read back by an expression of its own, so the 7 has to be in the caller's array and not just
    // in the function's parameter.
    EXPECT_EQ(Eval("$vxArray[\"k\"]"), "7");

    // A literal cannot be passed by reference.
    ZVErrorListClear(ZVExecutionErrorList);
    // The number 5 has no variable to bind to, so the call fails before the function can run.
    EXPECT_EQ(Eval("setTo(5, 1)"), "<eval>");
    EXPECT_NE(ListText(ZVExecutionErrorList).find("242,"), std::string::npos) << ListText(ZVExecutionErrorList);
}

} // namespace

namespace
{

// Random soups of the language's tokens: every parse ends with an answer, a failed parse leaves
// at least one error, and whatever parses evaluates to a value or a recorded error.
TEST_F(ExpressionTest, RandomTokenSoupsParseAndEvaluateSafely)
{
    // Valid words, half-finished phrases, single brackets and the badly formed 0x1G are mixed, so
    // many soups fail at different depths of the parser while others turn out to be whole
    // expressions.
    static const char *const kTokens[] = {"1",     "2.5",  "\"a\"", "(",     ")",    ",",   "+",     "-",
                                          "*",     "/",    "^",     "&",     "&&",   "=",   "<>",    "<",
                                          "is",    "not",  "a",     "number", "among", "the", "items", "of",
                                          "and",   "or",   "there", "file",  "begins", "with", "abs",  "length",
                                          "$vxR",  "[",    "]",     "in",    "mod",   "div", "empty", "pi",
                                          "f",     "contains", "bitand", "ends", "within", "keys", "true", "0x1G"};
    const uint32_t kCount = sizeof(kTokens) / sizeof(kTokens[0]);
    // A fixed seed gives the same 3000 soups on each run, so a failing text can be produced again.
    uint32_t seed = 12345;
    for (int round = 0; round < 3000; ++round)
    {
        std::string text;
        // Gives 1 to 9 tokens; the first round has 12345 % 9 = 6 and so takes 7.
        int length = 1 + int(seed % 9);
        for (int i = 0; i < length; ++i)
        {
            // The multiplication is meant to overflow; for an unsigned type it wraps and is well
            // defined.
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after short periods, so the token is picked
            // from the higher ones.
            text += kTokens[(seed >> 8) % kCount];
            text += ' ';
        }
        ZVErrorListClear(ZVParseErrorList);
        ZVErrorListClear(ZVExecutionErrorList);
        ZVParseStatus status;
        ZVExpression *root = Parse(text, (seed & 1) != 0, &status);
        if (status != kZVParseStatusNormal)
        {
            // The rule holds in one direction only: a failed parse has to leave an error, but a
            // successful one may leave some too, as abs(1, 2) does.
            EXPECT_FALSE(ZVErrorListIsEmpty(ZVParseErrorList)) << text;
            continue;
        }
        ASSERT_NE(root, nullptr) << text;
        ctxt.status = kZVExecStatusNormal;
        // Zeroed so that freeing it below is in order even when the evaluation fails before it
        // stores anything.
        ZVExecValue value = {};
        // Called on the node directly and not through the context's form, which adds a code of its
        // own. The entry looked for below therefore has to come from the evaluation itself.
        root->eval(ctxt, value);
        if (ZVExecContextHasError(ctxt))
            EXPECT_FALSE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << text;
        ZVExecValueFree(value);
        delete root;
    }
}

} // namespace
