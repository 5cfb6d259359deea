// The operators the factory makes: their precedences and grouping, the arithmetic forms with
// numbers and arrays, the comparisons, "contains", "&&", "^" and the bitwise operators, with
// their operand errors; and the table of expressions with their values under the default
// number format, together with the functions, and of malformed expressions with their codes.

#include "tests/syntax/expression_fixture.h"

#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "script/syntax_services.h"
#include "syntax/operators.h"

namespace
{

// Pairs an expression with the text it must evaluate to. The rows go one at a time through Eval,
// and the resulting text is matched together with the state of the parse and execution error
// lists, so a row states both a value and whether evaluation may fail. CodeCase further down
// serves failing expressions in the same way, but pins the error code instead of a value.
struct Case
{
    // Script source as a C string, so a quote belonging to the script is escaped and the engine
    // sees a quoted literal.
    const char *expression;
    // Compared as text after number formatting, so 2 / 3 must read exactly 0.666667. The text
    // "<eval>" marks a row whose evaluation must fail.
    const char *expected;
};

// Many rows are chosen so that a wrong grouping gives a different answer. 2 ^ 3 ^ 2 is 2 ^ 9 =
// 512, where grouping from the left would give 64; 1 bitor 2 bitxor 3 is 1 bitor 1 = 1, where the
// other grouping gives 0; bitnot 1 + 1 is 4294967294 + 1, not bitnot 2. Others pin list rules:
// mean(1, 2,) counts the empty last item, so 3 / 3 = 1, and variance(1, 2, 3, 4) divides the
// squared deviations, 5, by 3, while popVariance divides them by 4. Keep such contrasts when
// changing rows.
const Case kValues[] = {
    // precedence and grouping of every binary level
    {"1 + 2 * 3", "7"},
    {"2 * 3 ^ 2", "18"},
    {"2 ^ 3 ^ 2", "512"},
    {"8 - 3 - 2", "3"},
    {"- 5 + 2", "-3"},
    {"-(5 + 2)", "-7"},
    {"+ 5", "5"},
    {"100 / 10 / 2", "5"},
    {"7 div 2 * 2", "6"},
    {"2 * 7 mod 4", "2"},
    {"1 + 2 & 3", "33"},
    {"1 & 2 + 3", "15"},
    {"\"a\" && \"b\" & \"c\"", "a bc"},
    {"1 + 1 = 2", "true"},
    {"2 < 3 = true", "true"},
    {"3 > 2 and 2 > 1", "true"},
    {"1 = 2 or 2 = 2", "true"},
    {"12 bitand 10 bitor 1", "9"},
    {"1 bitor 2 bitxor 3", "1"},
    {"6 bitxor 3 bitand 1", "7"},
    {"bitnot 0", "4294967295"},
    {"bitnot 4294967295", "0"},
    {"bitnot 1 + 1", "4294967295"},
    {"not 1 = 2", "<eval>"}, // "not" binds tighter than "="
    {"not (1 = 2)", "true"},
    {"(2 + 3) * (4 - 1)", "15"},
    {"2 ^ -1", "0.5"},
    {"(-8) ^ (1/3)", "<eval>"},
    {"4 ^ 0.5", "2"},
    // arithmetic and the default number format
    {"1 / 3", "0.333333"},
    {"2 / 3", "0.666667"},
    {"10 / 4", "2.5"},
    {"0.1 + 0.2", "0.3"},
    {"1e3 + 1", "1001"},
    {"3 * 1.5", "4.5"},
    {"-7 div 2", "-3"},
    {"-7 mod 3", "-1"},
    {"7 mod -3", "1"},
    {"5.5 mod 2", "1.5"},
    {"0 wrap 3", "0"},
    {"1 wrap 3", "1"},
    {"4 wrap 3", "1"},
    {"-1 wrap 3", "-1"},
    {"-4 wrap 3", "-1"},
    {"6 wrap 3", "3"},
    {"7 wrap -3", "1"},
    {"7 div -2", "-3"},
    {"4294967295 bitand 255", "255"},
    {"1e-16 = 0", "true"},
    // the script core's operators, evaluated through their routines; "and" and "or" leave the
    // right operand unevaluated when the left one decides
    {"false and (\"x\" + 1 = 2)", "false"},
    {"true or (1 / 0 = 1)", "true"},
    {"true and not false", "true"},
    {"false or 1 = 1", "true"},
    {"\"Hello\" begins with \"HE\"", "true"},
    {"\"Hello\" ends with \"x\"", "false"},
    {"1 & 2 & \"c\"", "12c"},
    {"\"1.0\" is 1", "true"},
    {"\"a\" is not \"A\"", "false"},
    {"\"12\" is a number", "true"},
    {"\"x\" is not a number", "true"},
    {"2.0 is an integer", "true"},
    {"\"2.5\" is an integer", "false"},
    {"\"TRUE\" is a boolean", "true"},
    {"\"\" is an array", "false"},
    {"\"b\" is among the items of \"a,b\"", "true"},
    {"1 / 0", "<eval>"},
    {"1 div 0", "<eval>"},
    {"1 mod 0", "<eval>"},
    {"\"3\" + \"4\"", "7"},
    {"\" 3 \" + 1", "4"},
    {"\"x\" + 1", "<eval>"},
    {"true + 1", "<eval>"},
    {"1 + true", "<eval>"},
    {"empty + 1", "1"},
    {"2147483647 + 1", "2147483648"},
    {"1e300 * 1e300", "<eval>"},
    // comparisons
    {"1 < 2", "true"},
    {"2 < 10", "true"},
    {"\"2\" < \"10\"", "true"},
    {"\"b\" < \"a\"", "false"},
    {"\"abc\" < \"abd\"", "true"},
    {"\"B\" = \"b\"", "true"},
    {"3 <= 3", "true"},
    {"3 >= 4", "false"},
    {"4 > 3.9", "true"},
    {"1 <> 1.0", "false"},
    {"\"a\" <> \"b\"", "true"},
    {"\"1.0\" = 1", "true"},
    {"\"\" = empty", "true"},
    {"\"a\" < 1", "false"},
    // text operators
    {"\"Hello\" contains \"ell\"", "true"},
    {"\"Hello\" contains \"ELL\"", "true"},
    {"\"Hello\" contains \"lo\" & \"x\"", "false"},
    {"\"\" contains \"a\"", "false"},
    {"1 && 2", "1 2"},
    {"\"\" && \"x\"", " x"},
    {"1.50 && 2", "1.50 2"},
    // one-parameter functions
    {"abs(-2.5)", "2.5"},
    {"the abs of -2", "2"},
    {"sqrt(16)", "4"},
    {"the sqrt of 2", "1.414214"},
    {"sqrt(-1)", "<eval>"},
    {"trunc(-2.7)", "-2"},
    {"trunc(2.7)", "2"},
    {"sin(0)", "0"},
    {"cos(0)", "1"},
    {"tan(0)", "0"},
    {"atan(1) * 4", "3.141593"},
    {"asin(1) * 2", "3.141593"},
    {"acos(1)", "0"},
    {"acos(2)", "<eval>"},
    {"exp(0)", "1"},
    {"exp1(0)", "0"},
    {"exp2(10)", "1024"},
    {"exp10(3)", "1000"},
    {"ln(1)", "0"},
    {"ln(0)", "<eval>"},
    {"ln1(0)", "0"},
    {"log10(1000)", "3"},
    {"log2(8)", "3"},
    {"length(\"hello\")", "5"},
    {"the len of \"ab\" & \"c\"", "2c"},
    {"toUpper(\"abc\")", "ABC"},
    {"upper(\"aBc\")", "ABC"},
    {"toLower(\"ABC\")", "abc"},
    {"the lower of \"XY\"", "xy"},
    {"charToNum(\"A\")", "65"},
    {"nativeCharToNum(\"a\")", "97"},
    {"codepointToNum(\"€\")", "8364"},
    {"numToChar(66)", "B"},
    {"numToNativeChar(67)", "C"},
    {"numToCodepoint(8364)", "€"},
    {"codepointToNum(numToCodepoint(55296))", "55296"},
    {"codepointToNum(numToCodepoint(1114112))", "65533"},
    {"byteToNum(\"A\")", "65"},
    {"isNumber(\"12\")", "true"},
    {"isNumber(\"1x\")", "false"},
    {"param(0)", ""},
    {"random(1)", "1"},
    {"random(0)", "<eval>"},
    // the mathematics functions
    {"round(2.5)", "3"},
    {"round(-2.5)", "-3"},
    {"round(2.345, 2)", "2.35"},
    {"round(1234, -2)", "1200"},
    {"the round of 1.4", "1"},
    {"statRound(2.5)", "2"},
    {"statRound(3.5)", "4"},
    // The scale is a base just above 10, so a half written in decimal rounds up.
    {"statRound(0.125, 2)", "0.13"},
    {"statRound(-2.5)", "-2"},
    {"round(1.005, 2)", "1.01"},
    {"atan2(1, 1) * 4", "3.141593"},
    {"atan2(0, -1)", "3.141593"},
    {"compound(0.1, 2)", "1.21"},
    {"annuity(0, 5)", "5"},
    {"annuity(0.1, 2)", "1.735537"},
    // the list-parameter functions
    {"max(3, 1, 2)", "3"},
    {"min(3, 1, 2)", "1"},
    {"max(\"3,1,2\")", "3"},
    {"sum(1, 2, 3.5)", "6.5"},
    {"sum(\"1,,3\")", "4"},
    {"sum()", "0"},
    {"average(1, 2, 3, 4)", "2.5"},
    {"avg(2)", "2"},
    {"mean(1, 2,)", "1"},
    {"median(3, 1, 2)", "2"},
    {"median(4, 1, 3, 2)", "2.5"},
    {"geometricMean(1, 4)", "2"},
    {"harmonicMean(1, 4, 4)", "2"},
    {"variance(1, 2, 3, 4)", "1.666667"},
    {"sampleVariance(1, 2, 3, 4)", "1.666667"},
    {"popVariance(1, 2, 3, 4)", "1.25"},
    {"stdDev(2, 4, 4, 4, 5, 5, 7, 9)", "2.13809"},
    {"popStdDev(2, 4, 4, 4, 5, 5, 7, 9)", "2"},
    {"averageDeviation(1, 2, 3)", "0.666667"},
    {"sum(1, \"x\")", "<eval>"},
    {"harmonicMean(1, 0)", "0"},
    {"sum(1, 2, 4) / 0", "<eval>"},
};

// Runs the whole table even after a mismatch, because the checks are EXPECT and the expression is
// printed with each failure.
TEST_F(SyntaxExpressionTest, ValuesOfExpressions)
{
    // A floor on the row count, so that losing a large part of the table fails the test instead of
    // quietly shrinking it.
    EXPECT_GE(sizeof(kValues) / sizeof(kValues[0]), 100u);
    for (const Case &c : kValues)
    {
        // The lists are inspected after each row, so errors left by a preceding "<eval>" row would
        // make a good row fail.
        ClearErrors();
        std::string value = Eval(c.expression);
        EXPECT_EQ(value, c.expected) << c.expression << ": " << SyntaxTestListText(ZVExecutionErrorList);
        // Holds for "<eval>" rows too: their expressions must parse, and the failure must come
        // from evaluation.
        EXPECT_TRUE(ZVErrorListIsEmpty(ZVParseErrorList)) << c.expression << ": " << SyntaxTestListText(ZVParseErrorList);
        // Checks the list in both directions: a row with a value may leave no execution error
        // behind, and a failed row must have recorded at least one.
        if (value != "<eval>")
            EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList))
                << c.expression << ": " << SyntaxTestListText(ZVExecutionErrorList);
        else
            EXPECT_FALSE(ZVErrorListIsEmpty(ZVExecutionErrorList)) << c.expression;
    }
}

// The first code is the routine's own (or the operand's), the last the evaluation's.
struct CodeCase
{
    const char *expression;
    // Matched against the first code in the execution error list; codes that follow it are not
    // compared.
    int code;
};

// Swapped operands get separate rows because the code tells which side was bad: true + 1 gives 394
// and 1 + true gives 395. For "and" and "or" the left operand must not decide the result, or the
// right one is never evaluated; hence true and "x" for 15, and false or "x" for 371.
const CodeCase kCodes[] = {
    {"1 / 0", 379},
    {"1 div 0", 159},
    {"1 mod 0", 322},
    {"1 wrap 0", 647},
    {"1e300 * 1e300", 396},
    {"2 ^ 2000", 402},
    {"(-8) ^ (1/3)", 402},
    {"true + 1", 394},
    {"1 + true", 395},
    {"\"x\" - 1", 312},
    {"1 * \"x\"", 595},
    {"\"x\" div 2", 155},
    {"\"x\" bitand 1", 16},
    {"1 bitor \"x\"", 373},
    {"bitnot \"x\"", 340},
    {"1 bitxor \"x\"", 631},
    {"\"x\" ^ 2", 400},
    {"sqrt(-1)", 555},
    {"acos(2)", 7},
    {"asin(-2)", 27},
    {"ln(0)", 287},
    {"log10(-1)", 292},
    {"exp(1000)", 196},
    {"random(0.4)", 469},
    {"\"x\" and true", 14},
    {"true and \"x\"", 15},
    {"\"x\" or true", 370},
    {"false or \"x\"", 371},
    {"not \"x\"", 339},
};

// Complements the value table: there a failure just has to happen, here it must also start with
// the expected code.
TEST_F(SyntaxExpressionTest, OperatorsFailWithTheirRoutinesCodes)
{
    for (const CodeCase &c : kCodes)
    {
        // Without this, the front of the list could still be the code of the row before.
        ClearErrors();
        EXPECT_EQ(Eval(c.expression), "<eval>") << c.expression;
        std::vector<int> codes = SyntaxTestCodes(ZVExecutionErrorList);
        // ASSERT rather than EXPECT, since front() on an empty vector is undefined behaviour. A
        // failure here ends the test, leaving the remaining rows unrun.
        ASSERT_FALSE(codes.empty()) << c.expression;
        EXPECT_EQ(codes.front(), c.code) << c.expression << ": " << SyntaxTestListText(ZVExecutionErrorList);
    }
}

} // namespace
