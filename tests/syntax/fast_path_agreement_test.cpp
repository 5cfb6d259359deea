// The interpreter's fast paths against its general ones, from handler texts: counters changed in
// place, numbers put into variables, chains put after a variable, arithmetic of plain operands,
// chunks read as numbers, keys 1 to n held as a run, handler-call frames, numeric sorts, chunk
// walks and chains of plain operands joined at once. Pairs of bodies that differ only in taking the general path (an element in place of a
// plain variable, an array built in another order) must put the same; tables of cases pin what
// the general path gives. Each body is the handler "test"; what it puts is the text of "msg".

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modules/global_properties.h"
#include "objects/startup_tables.h"
#include "support/script_runner.h"

namespace
{

using Case = ScriptCase;
// A table row holds a script, the text it must put, how it must end and an error code, in that
// order. Rows marked kRuns give the exact text and leave the code empty. A row that should put
// nothing visible still needs brackets or a separator in its text, such as "[]true" for an empty
// variable, to show that it ran to its last statement.
constexpr ScriptOutcome kRuns = ScriptOutcome::kRuns;
// Rows marked kExecError turn the other two fields round: the text is empty and the code is given
// as digits in a string. Adding "abc" to a variable holding 1, for instance, must stop with "10",
// while adding 1 to a variable holding "abc" must stop with "9". The side on which the bad operand
// stands therefore matters, and a fast path has to keep that difference.
constexpr ScriptOutcome kExecError = ScriptOutcome::kExecError;

// Cases set the numberFormat and the delimiters through the global property table, wired as
// the engine wires it.
class FastPathAgreementTest : public ScriptTest
{
protected:
    // What a body puts, or the code of its innermost error.
    std::string Outcome(const char *body)
    {
        // Starts as normal and is read only once Run has reported that the body parsed. The parse
        // result and the execution status are separate answers, and both are needed to tell the
        // three kinds of outcome apart.
        ZVExecStatus status = kZVExecStatusNormal;
        // A body that does not parse has no execution to judge, so this is settled before the
        // status is looked at. The prefix is part of the contract with the tests below: they look
        // for "does not parse" at the very start of the outcome. Changing the wording here means
        // changing those checks too, or they would match nothing.
        if (!Run(body, status))
            return "does not parse: " + ListText(ZVParseErrorList);
        // Text put before the failure is dropped and just the code is returned, as in "error 394".
        // Two bodies that fail alike therefore compare equal even when they had put different
        // things up to that point. The "error " prefix, with its space, is also searched for by
        // the tests, so a body meant to succeed must not put text that begins that way.
        if (status != kZVExecStatusNormal)
            return "error " + FirstErrorCode(ZVExecutionErrorList);
        // Reached when the body parsed and ended normally. An empty text is an outcome like any
        // other here, so a pair of bodies should end by putting everything the pair is meant to
        // compare, including lengths or separators where a difference could otherwise be
        // invisible.
        return Output();
    }
};

// A body on a fast path and one that differs only in taking the general path.
struct Agreement
{
    // The body under test. It also serves as the label of its row in failure messages, because the
    // rows carry no names of their own. It has to be a complete script or a plain list of
    // statements that Outcome can run as it stands, except in the call operand tables, whose test
    // wraps it first.
    const char *fast;
    // Its outcome is taken as the expected value, so nothing in the row says what the text should
    // be. When editing one body, make the same change in the other: apart from the construct that
    // picks the path, the two have to do the same work in the same order.
    const char *general;
};

// The rows with 1019 repeats can be checked by hand. There v is 1019 letters and n is 123456, so
// "t" with v, n, v and n after it has 1 + 1019 + 6 + 1019 + 6 = 2051 characters. The first number
// stands at 1021 to 1026, so characters 1015 to 1030 are six letters, 123456 and four letters, and
// the last eight are "vv123456". The slices thus show both seams of the join, which a length alone
// would not.
const Agreement kAgreements[] = {
    // A chunk put into a plain variable is its text, as it is put into an element.
    {"put \"007\" & return & \"1e3\" into t\nput line 1 of t into x\nput line 2 of t into y\nput x & \"|\" & y",
     "put \"007\" & return & \"1e3\" into t\nput line 1 of t into a[1]\nput line 2 of t into a[2]\nput a[1] & \"|\" & a[2]"},
    {"set the numberFormat to \"0.00\"\nput \"3,4\" into t\nput item 2 of t into x\nput word 1 of t into y\nput x & y",
     "set the numberFormat to \"0.00\"\nput \"3,4\" into t\nput item 2 of t into a[1]\nput word 1 of t into a[2]\nput a[1] & a[2]"},
    {"put \"1\" & return & \"\" into t\nput line 2 of t into x\nput char 1 of t into y\nput \"[\" & x & \"]\" & y",
     "put \"1\" & return & \"\" into t\nput line 2 of t into a[1]\nput char 1 of t into a[2]\nput \"[\" & a[1] & \"]\" & a[2]"},
    // Counters over texts, under a numberFormat, read back as text.
    {"put \"007\" into x\nput \" 5 \" into y\nadd 1 to x\nsubtract 1 from y\nput x & \"|\" & y",
     "put \"007\" into a[1]\nput \" 5 \" into a[2]\nadd 1 to a[1]\nsubtract 1 from a[2]\nput a[1] & \"|\" & a[2]"},
    {"put 1 into x\nset the numberFormat to \"0.00\"\nadd 1 to x\nput x into y\nput y & \"|\" & length(y) & \"|\" & x * 2",
     "put 1 into a[\"x\"]\nset the numberFormat to \"0.00\"\nadd 1 to a[\"x\"]\nput a[\"x\"] into a[\"y\"]\n"
     "put a[\"y\"] & \"|\" & length(a[\"y\"]) & \"|\" & a[\"x\"] * 2"},
    {"set the numberFormat to \"0.00\"\nput 1 into a[1]\nadd 1 to a[1]\nput a[1] + 1 into a[2]\nput a[1] & a[2] & the keys of a",
     "set the numberFormat to \"0.00\"\nput 1 into a[\"1\"]\nadd 1 to a[\"1\"]\nput a[\"1\"] + 1 into a[\"2\"]\n"
     "put a[\"1\"] & a[\"2\"] & the keys of a"},
    {"put -0.5 into x\nadd 0.5 to x\nsubtract 4294967296 from x\nput x & \"|\" & -x",
     "put -0.5 into a[1]\nadd 0.5 to a[1]\nsubtract 4294967296 from a[1]\nput a[1] & \"|\" & -a[1]"},
    // Chains put after a variable, and joined as a whole.
    {"set the numberFormat to \"0.0\"\nput 2 into n\nput \"t\" into t\nput n & 007 & 1.50 && pi & quote after t\nput t",
     "set the numberFormat to \"0.0\"\nput 2 into n\nput \"t\" into t\nput t & n & 007 & 1.50 && pi & quote into t\nput t"},
    {"put \"ab\" into t\nput t & \"-\" & t after t\nput t", "put \"ab\" into t\nput t & t & \"-\" & t into t\nput t"},
    // A chain too long for one gathering, and the message box as the target.
    {"repeat 1019 times\nput \"v\" after v\nend repeat\nput 123456 * 1 into n\nput \"t\" into t\nput v & n & v & n after t\n"
     "put length(t) & char 1015 to 1030 of t & char -8 to -1 of t",
     "repeat 1019 times\nput \"v\" after v\nend repeat\nput 123456 * 1 into n\nput \"t\" into t\nput t & v & n & v & n into t\n"
     "put length(t) & char 1015 to 1030 of t & char -8 to -1 of t"},
    {"put \"m\" into msg\nput 2 * 1 into n\nput \"a\" & n && \"b\" after msg",
     "put \"m\" into msg\nput 2 * 1 into n\nput msg & \"a\" & n && \"b\" into msg"},
    // Chains of plain operands made text at once, beside the same chains with an element.
    {"set the numberFormat to \"0.00\"\nput 2 into n\nput \"ab\" into t\n"
     "put \"k\" & n & 007 & 1.50 && pi & quote & tab & t && empty & \"|\" into x\nput x & length(x)",
     "set the numberFormat to \"0.00\"\nput 2 into a[1]\nput \"ab\" into t\n"
     "put \"k\" & a[1] & 007 & 1.50 && pi & quote & tab & t && empty & \"|\" into x\nput x & length(x)"},
    {"put \"\" into e\nput e & e into x\nput e && e into y\nput \"[\" & x & \"][\" & y & \"]\" & length(y)",
     "put \"\" into a[1]\nput a[1] & a[1] into x\nput a[1] && a[1] into y\nput \"[\" & x & \"][\" & y & \"]\" & length(y)"},
    {"put uniDecode(uniEncode(\"\\u00e9\")) & numToCodepoint(1046) into u\nput \"k\" & u & 1 into x\n"
     "put x & length(x) & (x = \"k\" & numToCodepoint(233) & numToCodepoint(1046) & 1)",
     "put uniDecode(uniEncode(\"\\u00e9\")) & numToCodepoint(1046) into a[1]\nput \"k\" & a[1] & 1 into x\n"
     "put x & length(x) & (x = \"k\" & numToCodepoint(233) & numToCodepoint(1046) & 1)"},
    {"repeat 1019 times\nput \"v\" after v\nend repeat\nput 123456 * 1 into n\nput v & n & v & n into t\n"
     "put length(t) & char 1015 to 1030 of t & char -8 to -1 of t",
     "repeat 1019 times\nput \"v\" after a[1]\nend repeat\nput 123456 * 1 into n\nput a[1] & n & a[1] & n into t\n"
     "put length(t) & char 1015 to 1030 of t & char -8 to -1 of t"},
    // Keys 1 to n in order, and the same keys stored from n down to 1.
    {"repeat with i = 1 to 30\nput i * i into a[i]\nend repeat\nput the keys of a into k\nsort lines of k numeric\n"
     "put a into b\ncombine b using comma\nput k & \"|\" & b & \"|\" & a[17] & a[\"17\"] & a[17.0] & \"|\" & the extents of a",
     "repeat with i = 30 down to 1\nput i * i into a[i]\nend repeat\nput the keys of a into k\nsort lines of k numeric\n"
     "put a into b\ncombine b using comma\nput k & \"|\" & b & \"|\" & a[17] & a[\"17\"] & a[17.0] & \"|\" & the extents of a"},
    {"repeat with i = 1 to 12\nput i into a[i]\nend repeat\ncombine a using return and \"=\"\nput a",
     "repeat with i = 12 down to 1\nput i into a[i]\nend repeat\ncombine a using return and \"=\"\nput a"},
    {"repeat with i = 1 to 5\nput i into a[i]\nend repeat\nput \"x\" into a[\"01\"]\nput \"y\" into a[7]\ndelete variable a[2]\n"
     "put the keys of a into k\nsort lines of k\ncombine a using comma\nput k & \"|\" & a",
     "repeat with i = 5 down to 1\nput i into a[i]\nend repeat\nput \"x\" into a[\"01\"]\nput \"y\" into a[7]\ndelete variable a[2]\n"
     "put the keys of a into k\nsort lines of k\ncombine a using comma\nput k & \"|\" & a"},
    {"put \"a,b,c,d\" into t\nsplit t by comma\nput t into u\nput \"x\" into u[2]\nput arrayDecode(arrayEncode(t)) into v\n"
     "combine t using comma\ncombine u using comma\ncombine v using comma\nput t & \"|\" & u & \"|\" & v",
     "put \"d\" into t[4]\nput \"c\" into t[3]\nput \"b\" into t[2]\nput \"a\" into t[1]\nput t into u\nput \"x\" into u[2]\n"
     "put arrayDecode(arrayEncode(t)) into v\ncombine t using comma\ncombine u using comma\ncombine v using comma\n"
     "put t & \"|\" & u & \"|\" & v"},
    // A text that is not native takes the general chunk and sort paths.
    {"put \"3\" & return & \"1 b\" & return & \"20\" into t\nsort lines of t numeric\n"
     "put t & \"|\" & word 2 of line 2 of t & \"|\" & line -1 of t",
     "put uniDecode(uniEncode(\"3\" & return & \"1 b\" & return & \"20\")) into t\nsort lines of t numeric\n"
     "put t & \"|\" & word 2 of line 2 of t & \"|\" & line -1 of t"},
    {"put \"a b\" & return & \"c\" into t\nrepeat for each line l in t\nput \"[\" & l & \"]\" after r\nput \"x\" & return after t\nend repeat\n"
     "repeat for each word w in t\nput w after r\nend repeat\nput r",
     "put uniDecode(uniEncode(\"a b\" & return & \"c\")) into t\nrepeat for each line l in t\nput \"[\" & l & \"]\" after r\n"
     "put \"x\" & return after t\nend repeat\nrepeat for each word w in t\nput w after r\nend repeat\nput r"},
};

// Each row goes through three steps: run the general body, compare the fast body with it, then
// require that the general body really ran. The checks are non-fatal, so one bad row does not hide
// the rows after it. Rows that list keys sort them first where the two bodies fill the array in
// opposite orders, because the order of the keys can depend on the order of filling.
TEST_F(FastPathAgreementTest, FastAndGeneralPathsPutTheSame)
{
    // Taken by reference, as a row is just two pointers to string literals that live for the whole
    // program. Adding a pair to the table is enough to have it run; no count is kept anywhere.
    for (const Agreement &a : kAgreements)
    {
        // The trace lasts until the end of this pass of the loop, so it is attached to both checks
        // below and is gone before the next row starts. Without it a failure would show two texts
        // and not the script that gave them.
        SCOPED_TRACE(a.fast);
        // Held in a variable because it is used twice, as the expected text and in the check that
        // follows. It also fixes the order of the two runs: with both calls written inside one
        // EXPECT_EQ, the language would not say which script runs first.
        std::string general = Outcome(a.general);
        // Compares whole outcomes, so a fast body that fails shows up as "error " and a code
        // against the text of the general one. In the row that counts over texts, "007" plus 1 and
        // " 5 " less 1 give "8|4" from both bodies.
        EXPECT_EQ(Outcome(a.fast), general);
        // Equality alone would accept a row whose two bodies are both broken in the same way, for
        // example by a typing slip that stops both with the same code. Searching with rfind from
        // position 0 matches just at the start, so the same words further into a text do no harm.
        // The text is added to the message so that the reason can be read at once.
        EXPECT_TRUE(general.rfind("does not parse", 0) == std::string::npos && general.rfind("error ", 0) == std::string::npos)
            << general;
    }
}

// Comparisons of plain numbers against the same comparisons of elements (the general path): at
// the tolerance either side, near zero, of large numbers and signs, a number held as a value, a
// text or empty in a variable, and octals converting.
const Agreement kComparisonAgreements[] = {
    {"put 1 into x\nput 1 + 2.3e-15 into y\nput 1 + 2e-15 into z\n"
     "put (x = y) & (x < y) & (x = z) & (x <= z) & (z >= x) & (y > x) & (y <> x) & (z < x)",
     "put 1 into a[1]\nput 1 + 2.3e-15 into a[2]\nput 1 + 2e-15 into a[3]\n"
     "put (a[1] = a[2]) & (a[1] < a[2]) & (a[1] = a[3]) & (a[1] <= a[3]) & (a[3] >= a[1]) & (a[2] > a[1]) & "
     "(a[2] <> a[1]) & (a[3] < a[1])"},
    {"put 0 into x\nput 1e-16 into y\nput -1e-16 into z\nput 0 - 0 into w\n"
     "put (x = y) & (y = z) & (x < y) & (z < x) & (-3 < -2) & (2 > -3) & (w = x) & (3e-15 > x)",
     "put 0 into a[1]\nput 1e-16 into a[2]\nput -1e-16 into a[3]\nput 0 - 0 into a[4]\nput -3 into a[5]\n"
     "put 3e-15 into a[6]\nput (a[1] = a[2]) & (a[2] = a[3]) & (a[1] < a[2]) & (a[3] < a[1]) & (a[5] < -2) & "
     "(2 > a[5]) & (a[4] = a[1]) & (a[6] > a[1])"},
    {"put 1e20 into x\nput x + 1e5 into y\nput x * 1.00000000000001 into z\nput (x = y) & (x = z) & (x < z) & (z > y)",
     "put 1e20 into a[1]\nput a[1] + 1e5 into a[2]\nput a[1] * 1.00000000000001 into a[3]\n"
     "put (a[1] = a[2]) & (a[1] = a[3]) & (a[1] < a[3]) & (a[3] > a[2])"},
    {"put the number of chars of \"abcd\" into n\nput (n = 4) & (n < 4.5) & (n > 3) & (n + 1 = 5) & (n * 2 >= 8)",
     "put the number of chars of \"abcd\" into a[1]\n"
     "put (a[1] = 4) & (a[1] < 4.5) & (a[1] > 3) & (a[1] + 1 = 5) & (a[1] * 2 >= 8)"},
    {"put \"10\" into x\nput \"abc\" into y\nput empty into e\n"
     "put (x < 9) & (x = 10.0) & (y > 9) & (e = 0) & (e < 1) & (x = \"1e1\") & (10 = x)",
     "put \"10\" into a[1]\nput \"abc\" into a[2]\nput empty into a[3]\n"
     "put (a[1] < 9) & (a[1] = 10.0) & (a[2] > 9) & (a[3] = 0) & (a[3] < 1) & (a[1] = \"1e1\") & (10 = a[1])"},
    {"set the convertOctals to true\nput 8 into x\nput (x = 010) & (010 = 8) & (010 < 9) & (x < 010)",
     "set the convertOctals to true\nput 8 into a[1]\nput (a[1] = 010) & (010 = a[1]) & (010 < 9) & (a[1] < 010)"},
    // Quoted literals: texts that are numbers compare as numbers, the rest (empty, words, what
    // is no finite number) as texts.
    {"put 1000 into x\nput 5 into y\nput (x = \"1e3\") & (\"1e3\" = 1000) & (y < \" 6 \") & (\" 5 \" < 6) & (y = \" 5 \") & "
     "(x <> \"abc\") & (x > \"abc\") & (\"\" < x) & (x = \"\") & (\"\" = \"\") & (\"10\" < \"9\") & (y < \"inf\") & "
     "(x = \"0x3E8\") & (y >= \"5.0000000000000001\")",
     "put 1000 into a[1]\nput 5 into a[2]\nput \"1e3\" into a[3]\nput \" 5 \" into a[4]\nput \"10\" into a[5]\n"
     "put (a[1] = \"1e3\") & (a[3] = 1000) & (a[2] < \" 6 \") & (a[4] < 6) & (a[2] = \" 5 \") & (a[1] <> \"abc\") & "
     "(a[1] > \"abc\") & (\"\" < a[1]) & (a[1] = \"\") & (\"\" = \"\") & (a[5] < \"9\") & (a[2] < \"inf\") & "
     "(a[1] = \"0x3E8\") & (a[2] >= \"5.0000000000000001\")"},
    // A by-reference parameter bound to an element, a global, a script local and a parameter.
    {"on test\nglobal g\nput 3 into a[1]\nput 4 into g\nput 5 into x\nput cmp(a[1], 3) & cmp(g, 4) & cmp(x, \"5\")\nend test\nlocal s = 3\n"
     "function cmp @p, q\nglobal g\nreturn (p = q) & (p < 4) & (q > p) & (p = s) & (g > p) & \",\"\nend cmp",
     "on test\nglobal g\nput 3 into a[1]\nput 4 into g\nput 5 into x\nput cmp(a[1], 3) & cmp(g, 4) & cmp(x, \"5\")\nend test\nlocal s = 3\n"
     "function cmp @p, q\nglobal g\nput p into b[1]\nput q into b[2]\nput s into b[3]\nput g into b[4]\n"
     "return (b[1] = b[2]) & (b[1] < 4) & (b[2] > b[1]) & (b[1] = b[3]) & (b[4] > b[1]) & \",\"\nend cmp"},
    // The same literal read first with octals off, then on.
    {"put 8 into x\nrepeat with k = 1 to 2\nif k = 2 then set the convertOctals to true\n"
     "put (x = \"010\") & (x < \"010\") & \",\" after r\nend repeat\nput r",
     "put 8 into a[1]\nrepeat with k = 1 to 2\nif k = 2 then set the convertOctals to true\n"
     "put (a[1] = \"010\") & (a[1] < \"010\") & \",\" after r\nend repeat\nput r"},
};

// In the first row y is 1 + 2.3e-15 and z is 1 + 2e-15. Held as doubles, y lies ten representable
// steps above 1 and z nine, so the two are neighbours. A fast comparison that rounds or scales its
// tolerance even slightly differently from the general one would therefore change one of the eight
// answers. Keep these constants exact when editing the row.
TEST_F(FastPathAgreementTest, ComparisonsOfPlainNumbersPutWhatTheGeneralPathPuts)
{
    // The same loop as for the first table, over pairs that put the comparisons as values.
    // Conditions of "if" and "repeat" are covered by a table of their own, since there the answer
    // is used to branch and no true or false text is made.
    for (const Agreement &a : kComparisonAgreements)
    {
        // The rows here put long strings of true and false, which look alike from row to row, so
        // the script in the trace is what identifies the failing one.
        SCOPED_TRACE(a.fast);
        // The by-reference row shows what to expect. In its first call p and q are 3, s is 3 and g
        // is 4, so p = q, p < 4, p = s and g > p hold and q > p does not, giving
        // "truetruefalsetruetrue,". The general body copies the four values into elements of b
        // inside the same function, so the two differ in how the operands are read and not in what
        // was passed.
        std::string general = Outcome(a.general);
        // Several comparisons are joined into one text, so a single wrong answer changes the
        // outcome but does not name itself. To find it, count along the true and false words in
        // the order in which the comparisons are written.
        EXPECT_EQ(Outcome(a.fast), general);
        // Guards against rows that agree because neither body works. It matters here because
        // several rows compare texts that are no numbers: such comparisons must give an answer,
        // and a path that raised an error for them on both sides would otherwise pass unnoticed.
        EXPECT_TRUE(general.rfind("does not parse", 0) == std::string::npos && general.rfind("error ", 0) == std::string::npos)
            << general;
    }
}

// Loops and recursion whose conditions compare plain numbers.
const Case kComparisonLoopCases[] = {
    {"put 1 into i\nrepeat while i <= 10\nadd 1 to i\nend repeat\nput i", "11", kRuns, ""},
    {"put 10 into i\nrepeat until i < 0.5\nput i / 2 into i\nend repeat\nput i", "0.3125", kRuns, ""},
    {"on test\nput fib(15) & \",\" & fib(1) & \",\" & fib(0)\nend test\n"
     "function fib n\nif n < 2 then return n\nreturn fib(n - 1) + fib(n - 2)\nend fib",
     "610,1,0", kRuns, ""},
    {"put 0 into i\nrepeat while i - 1 < 2 * 3\nadd 1 to i\nif i = 4 then put \"four\" into r\nend repeat\nput i & r",
     "7four", kRuns, ""},
    {"put 1 into i\nrepeat while i <= \" 3 \"\nadd 1 to i\nend repeat\nif i = \"4.0\" then put i", "4", kRuns, ""},
    {"put \"abc\" into i\nif i < \"2\" then put \"less\" else put \"more\"", "more", kRuns, ""},
    // Infinities of opposite signs are apart, in a condition and as a value.
    {"put 1e308 + 1e308 into a\nput -1e308 - 1e308 into b\nif a = b then put \"=\" else put \"<>\"\n"
     "put (a = b) & (a > b) & (b < a) & (a <> b) & (a > 1e308) after msg",
     "<>falsetruetruetruetrue", kRuns, ""},
};

// These rows pin the end state of a loop, so one wrong decision shows as a different count.
// Halving 10 until it is below 0.5 goes 5, 2.5, 1.25, 0.625, 0.3125. The loop "while i - 1 < 2 *
// 3" leaves 7, as 7 - 1 is no longer below 6, and adds "four" on the way. In the row with
// infinities, 1e308 + 1e308 must run on and compare as larger than 1e308, not stop with an error.
TEST_F(FastPathAgreementTest, ConditionsComparingNumbersRunAsWritten) { ExpectScripts(kComparisonLoopCases); }

// Conditions ("if", "repeat while", "repeat until") that compare plain numbers against the same
// comparisons of elements put as values: each token at the tolerance, a global, a script local, a
// parameter, an unset local, texts and empty, octals converting, and a bound that becomes a text
// while the loop runs.
const Agreement kConditionAgreements[] = {
    {"put 1 into x\nput 1 + 2.3e-15 into y\nput 1 + 2e-15 into z\n"
     "if x = y then put \"T\" after r else put \"F\" after r\nif x < y then put \"T\" after r else put \"F\" after r\n"
     "if x = z then put \"T\" after r else put \"F\" after r\nif x <= z then put \"T\" after r else put \"F\" after r\n"
     "if z >= x then put \"T\" after r else put \"F\" after r\nif y > x then put \"T\" after r else put \"F\" after r\n"
     "if y <> x then put \"T\" after r else put \"F\" after r\nif z < x then put \"T\" after r else put \"F\" after r\nput r",
     "put 1 into a[1]\nput 1 + 2.3e-15 into a[2]\nput 1 + 2e-15 into a[3]\n"
     "put char 1 of (a[1] = a[2]) & char 1 of (a[1] < a[2]) & char 1 of (a[1] = a[3]) & char 1 of (a[1] <= a[3]) & "
     "char 1 of (a[3] >= a[1]) & char 1 of (a[2] > a[1]) & char 1 of (a[2] <> a[1]) & char 1 of (a[3] < a[1]) into r\n"
     "replace \"t\" with \"T\" in r\nreplace \"f\" with \"F\" in r\nput r"},
    {"on test\nglobal g\nput 3 into g\nput h(3, 5)\nend test\nlocal s = 4\nfunction h p, q\nglobal g\n"
     "if p = g then put \"T\" after r\nif q > s then put \"T\" after r\nif s < g then put \"T\" after r else put \"F\" after r\n"
     "repeat while p < q\nadd 1 to p\nend repeat\nreturn r & p\nend h",
     "on test\nput h()\nend test\nlocal s = 4\nfunction h\nput 3 into a[1]\nput 5 into a[2]\nput a[1] into a[3]\n"
     "put char 1 of (a[3] = a[1]) & char 1 of (a[2] > s) & char 1 of (s < a[1]) into r\n"
     "replace \"t\" with \"T\" in r\nreplace \"f\" with \"F\" in r\nreturn r & a[2]\nend h"},
    {"local u\nput \"10\" into x\nput \"abc\" into y\nput empty into e\n"
     "if u = 0 then put \"T\" after r else put \"F\" after r\nif x < 9 then put \"T\" after r else put \"F\" after r\n"
     "if y > 9 then put \"T\" after r else put \"F\" after r\nif e = 0 then put \"T\" after r else put \"F\" after r\n"
     "if e < 1 then put \"T\" after r else put \"F\" after r\nput r",
     "local u\nput u into a[0]\nput \"10\" into a[1]\nput \"abc\" into a[2]\nput empty into a[3]\n"
     "put char 1 of (a[0] = 0) & char 1 of (a[1] < 9) & char 1 of (a[2] > 9) & char 1 of (a[3] = 0) & "
     "char 1 of (a[3] < 1) into r\nreplace \"t\" with \"T\" in r\nreplace \"f\" with \"F\" in r\nput r"},
    {"set the convertOctals to true\nput 8 into x\nif x = 010 then put \"T\" after r else put \"F\" after r\n"
     "repeat until x < 010\nsubtract 1 from x\nend repeat\nput r & x",
     "set the convertOctals to true\nput 8 into a[1]\nput char 1 of (a[1] = 010) into r\nreplace \"t\" with \"T\" in r\n"
     "replace \"f\" with \"F\" in r\nput r & 7"},
    {"put 1 into i\nput 3 into n\nrepeat while i < n\nadd 1 to i\nif i = 2 then put \"5\" & empty into n\nend repeat\n"
     "repeat until i * 2 >= 13\nadd 1 to i\nend repeat\nput i",
     "put 1 into a[1]\nput 3 into a[2]\nrepeat while a[1] < a[2]\nadd 1 to a[1]\n"
     "if a[1] = 2 then put \"5\" & empty into a[2]\nend repeat\nrepeat until a[1] * 2 >= 13\nadd 1 to a[1]\nend repeat\n"
     "put a[1]"},
};

// A general body mostly puts its comparisons as values and takes the first character, "t" or "f",
// then replaces both with capitals, so that it ends with the letters the fast body gathers in its
// branches. The second row gives "TTF5" both ways: 3 = 3, 5 > 4, not 4 < 3, and p counted up to 5.
// The replacing is done before the final number is joined on.
TEST_F(FastPathAgreementTest, ConditionsComparingPlainNumbersDecideAsTheGeneralPath)
{
    // The last row is the one to trace when loops change. With i at 1 and n at 3, the first pass
    // makes i 2 and turns n into the text "5", so the loop goes on until i is 5. The second loop
    // stops at 7, because 6 * 2 is 12 and 7 * 2 is 14. A bound remembered from before the loop
    // would stop the first one too early.
    for (const Agreement &a : kConditionAgreements)
    {
        // The fast bodies hold many "if" lines, so the trace is long, but it shows which operator
        // each letter of the outcome belongs to.
        SCOPED_TRACE(a.fast);
        // In the octal row the general body ends with a written 7 in place of a loop: x starts at
        // 8, which equals 010, and one subtraction takes it below 010. If the fast body's start
        // value is changed, that 7 has to be worked out again by hand.
        std::string general = Outcome(a.general);
        // Where an "if" has no "else", a false answer adds nothing and the text becomes shorter,
        // so such a difference shows as a missing letter and not as an "F".
        EXPECT_EQ(Outcome(a.fast), general);
        // Accepts any outcome that does not begin with one of the two failure prefixes. A body
        // that stopped on its first condition would otherwise look the same on both sides and
        // prove nothing about the decisions after it.
        EXPECT_TRUE(general.rfind("does not parse", 0) == std::string::npos && general.rfind("error ", 0) == std::string::npos)
            << general;
    }
}

// A condition that fails: the comparison's operand errors, and the error is the condition's.
const Case kFailingConditionCases[] = {
    {"put 1 into x\nif x < 1e308 * 10 then put \"T\"", "", kExecError, "396"},
    {"put 1 into x\nrepeat while x < 1e308 * 10\nadd 1 to x\nend repeat", "", kExecError, "396"},
};

// The product 1e308 * 10 has to stop with 396, both in an "if" and in a "repeat while", whereas
// the sum 1e308 + 1e308 in the loop table runs on. The failing operand is on the right, so the
// left one has already been read when the error arises. The condition must then neither count as
// false, which would end the loop quietly, nor let the body run.
TEST_F(FastPathAgreementTest, FailingComparisonsInConditionsStopWithTheirErrors) { ExpectScripts(kFailingConditionCases); }

// Counters and sums changed in place: texts that read as numbers, numberFormat, large values and
// signs, copies that must not change, by-reference parameters, and the errors of the general path.
const Case kCounterCases[] = {
    {"put \"007\" into x\nadd 1 to x\nput x",
     "8", kRuns, ""},
    {"put \"1e3\" into x\nadd 1 to x\nput x",
     "1001", kRuns, ""},
    {"put \" 5 \" into x\nadd 1 to x\nput x",
     "6", kRuns, ""},
    {"put \"007\" into x\nput x + 0 into y\nput y & \"|\" & x",
     "7|007", kRuns, ""},
    {"put 1 into x\nset the numberFormat to \"0.00\"\nadd 1 to x\nput x & \"|\" & (x & \"\")",
     "2.00|2.00", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput \"-0\" * 1 into x\nput x",
     "0.00", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput -0 into x\nput x & \"|\" & (0 * -1)",
     "0.00|0.00", kRuns, ""},
    {"put 0 into x\nsubtract 0 from x\nput x & \"|\" & (x * -1)",
     "0|0", kRuns, ""},
    {"put 4294967295 into x\nadd 1 to x\nput x & \"|\" & -4294967296 & \"|\" & (x * -1) & \"|\" & 999999999999999 & \"|\" & 1e15",
     "4294967296|-4294967296|-4294967296|999999999999999|1e15", kRuns, ""},
    {"put 5 into x\nput x into y\nadd 1 to x\nput x & \"|\" & y",
     "6|5", kRuns, ""},
    {"put 5 into x\nput x into a[1]\nadd 1 to x\nput x & \"|\" & a[1]",
     "6|5", kRuns, ""},
    {"put 5 into a[1]\nput a[1] into x\nadd 1 to x\nput x & \"|\" & a[1]",
     "6|5", kRuns, ""},
    {"on test\nput 5 into x\nbump x\nput x\nend test\non bump @p\nadd 1 to p\nadd 2 to p\nend bump",
     "8", kRuns, ""},
    {"on test\nput 5 into x\nbump x\nput x\nend test\non bump @p\nrepeat with i = 1 to 3\nadd i to p\nend repeat\nend bump",
     "11", kRuns, ""},
    {"on test\nput 1 into a[2]\nbump a[2]\nput a[2]\nend test\non bump @p\nadd 10 to p\nend bump",
     "11", kRuns, ""},
    {"put 1 into x\nadd \"007\" to x\nput x",
     "8", kRuns, ""},
    {"put 1 into x\nadd \"abc\" to x\nput x",
     "", kExecError, "10"},
    {"put \"abc\" into x\nadd 1 to x\nput x",
     "", kExecError, "9"},
    {"put empty into x\nadd 1 to x\nput x",
     "1", kRuns, ""},
    {"put 3 into x\ndivide x by 0\nput x",
     "", kExecError, "379"},
    {"put 1e308 into x\nmultiply x by 10\nput x",
     "", kExecError, "396"},
    {"repeat with i = 1 to 5\nput i after t\nput 10 into i\nend repeat\nput t & \"|\" & i",
     "1|10", kRuns, ""},
    {"repeat with i = 1 to 5\nput i after t\nput \"3\" into i\nadd 1 to g\nif g > 6 then exit repeat\nend repeat\nput t & \"|\" & i",
     "1444444|3", kRuns, ""},
    {"repeat with i = 1 to 3\nput i after t\nput \"x\" into i\nend repeat\nput t & \"|\" & i",
     "", kExecError, "496"},
    {"repeat with i = 1 to 3\nput i after t\nput \"007\" into i\nadd 1 to g\nif g > 12 then exit repeat\nend repeat\nput t & \"|\" & i",
     "1|007", kRuns, ""},
    {"put \"007\" into i\nrepeat with i = i to 9\nput i & \",\" after t\nend repeat\nput t",
     "7,8,9,", kRuns, ""},
    {"repeat with i = 5 down to 1 step -2\nput i after t\nend repeat\nput t & \"|\" & i",
     "531|1", kRuns, ""},
    {"repeat with i = 0.1 to 0.5 step 0.1\nput i & \",\" after t\nend repeat\nput t & \"|\" & i",
     "0.1,0.2,0.3,0.4,0.5,|0.5", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nrepeat with i = 1 to 3\nput i & \",\" after t\nend repeat\nput t & \"|\" & i",
     "1.00,2.00,3.00,|3.00", kRuns, ""},
    {"repeat with i = 1 to 3\nput i into a[i]\nadd i to s\nend repeat\nput s & \"|\" & the keys of a",
     "6|3\n1\n2", kRuns, ""},
    {"on test\nrepeat with i = 1 to 3\nput i into x\nbump x\nput x after t\nend repeat\nput t\nend test\non bump @p\nadd 1 to p\nend bump",
     "234", kRuns, ""},
    {"on test\nbumploop i\nput i\nend test\non bumploop @p\nrepeat with p = 1 to 4\nput p after msg\nend repeat\nend bumploop",
     "4", kRuns, ""},
    {"global gi\nrepeat with gi = 1 to 3\nput gi after t\nend repeat\nput t & gi",
     "1233", kRuns, ""},
    {"put 0 into s\nrepeat 1000 times\nadd 0.1 to s\nend repeat\nput s",
     "100", kRuns, ""},
    {"put 0 into c\nrepeat with i = 1 to 10\nif i = 3 then next repeat\nif i = 6 then exit repeat\nadd 1 to c\nend repeat\nput c & \"|\" & i",
     "4|6", kRuns, ""},
    {"put 1 into c\nrepeat while c < 100\nadd c to c\nend repeat\nput c",
     "128", kRuns, ""},
    {"put 1 into c\nput c into d\nrepeat 3 times\nadd 1 to c\nend repeat\nput c & \"|\" & d",
     "4|1", kRuns, ""},
    {"put 1 into c\nput c into a[1]\nrepeat 3 times\nadd 1 to c\nend repeat\nput c & \"|\" & a[1]",
     "4|1", kRuns, ""},
    {"put 1 into c\nput \"x\" after c\nadd 1 to c\nput c",
     "", kExecError, "9"},
    {"put 1 into c\nput \"1\" after c\nadd 1 to c\nput c",
     "12", kRuns, ""},
    {"put 9007199254740992 into c\nadd 1 to c\nput c",
     "9007199254740992", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput 1 into c\nadd 1 to c\nput c into d\nput d & \"|\" & (d is \"2.00\") & \"|\" & length(d)",
     "2.00|true|4", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput 1 into c\nadd 1 to c\nput c & \"\" into d\nput d & \"|\" & length(d)",
     "2.00|4", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput 0 into c\nadd 1 to c\nput c after t\nput \"x\" & c after t\nput t",
     "1.00x1.00", kRuns, ""},
    {"set the numberFormat to \"0\"\nput 2.5 into c\nadd 1 to c\nput c & \"|\" & (c + 0)",
     "4|4", kRuns, ""},
    {"put 1e15 into c\nsubtract 1 from c\nput c & \"|\" & (c + 2) & \"|\" & -c",
     "999999999999999|1000000000000001|-999999999999999", kRuns, ""},
    {"put 123456789012 into c\nput c * 10 & \"|\" & -c & \"|\" & (c + 0.5)",
     "1234567890120|-123456789012|123456789012.5", kRuns, ""},
    {"put 2147483647 into c\nadd 1 to c\nput c & \"|\" & -(c + 1) & \"|\" & 4294967295.5",
     "2147483648|-2147483649|4294967295.5", kRuns, ""},
};

// Numbers put into variables, chains put after a variable, and arithmetic of plain operands:
// literals keep their text, numbers follow the numberFormat, constants, the target in its own chain.
const Case kPutCases[] = {
    {"set the numberFormat to \"0.00\"\nput 1 into x\nput x after t\nput x after t\nput t",
     "11", kRuns, ""},
    {"put \"1.50\" into t\nput \"a\" & 1.50 after t\nput t",
     "1.50a1.50", kRuns, ""},
    {"put \"t\" into t\nput 1.50 & \"b\" after t\nput t & \"|\" & (1.50 & \"b\")",
     "t1.50b|1.50b", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput \"t\" into t\nput 1 & \"b\" && pi after t\nput t & \"|\" & (1 & \"b\" && pi)",
     "t1b 3.14|1b 3.14", kRuns, ""},
    {"put \"t\" into t\nput 007 & \"x\" after t\nput 1.0 & \"y\" after t\nput t & \"|\" & (007 & \"x\")",
     "t007x1.0y|007x", kRuns, ""},
    {"put 007 into x\nput x & \"|\" & 1.0 & \"|\" & (1.0 + 0)",
     "007|1.0|1", kRuns, ""},
    {"put \"a\" into t\nput t & t after t\nput t",
     "aaa", kRuns, ""},
    {"put \"x\" into t\nput 3 into n\nput n & n && n after t\nput t",
     "x33 3", kRuns, ""},
    {"put \"x\" into t\nput 1/3 into n\nput n & \"y\" after t\nput t",
     "x0.333333y", kRuns, ""},
    {"set the numberFormat to \"#.###\"\nput \"x\" into t\nput 1/3 into n\nput n & \"y\" after t\nput t & \"|\" & n",
     "x0.333y|0.333", kRuns, ""},
    {"put \"x\" into t\nput true & false & quote & empty & space & tab after t\nput t",
     "xtruefalse\" \t", kRuns, ""},
    {"put \"x\" into t\nput pi & one after t\nput t & \"|\" & (pi & one)",
     "x3.1415931|3.1415931", kRuns, ""},
    {"put \"x\" into t\nput 10 into u\nput u into v\nput v & \"z\" after t\nput t & \"|\" & v",
     "x10z|10", kRuns, ""},
    {"put 2 into x\nput x * x + x - 1 into y\nput y & \"|\" & (3 * \"2\") & \"|\" & (\"2\" + \"3\") & \"|\" & (-x) & \"|\" & (- \"4\")",
     "5|6|5|-2|-4", kRuns, ""},
    {"put 1e308 * 10 into y\nput y",
     "", kExecError, "396"},
    {"put 9999999999999999 + 1 into y\nput y & \"|\" & (2^53 + 1)",
     "10000000000000000|9007199254740992", kRuns, ""},
    {"put \"-0\" + 0 into x\nput x & \"|\" & (\"-0\" * 1) & \"|\" & (0 - 0)",
     "0|0|0", kRuns, ""},
    {"put \"0x10\" + 0 into x\nput x",
     "16", kRuns, ""},
    {"put \"010\" + 0 into x\nset the convertOctals to true\nput x & \"|\" & (\"010\" + 0)",
     "10|10", kRuns, ""},
    {"set the convertOctals to true\nput \"010\" + 0 into x\nput x",
     "8", kRuns, ""},
    {"put \"123456789\" + 1 into x\nput \"1234567890\" + 1 into y\nput \"-999999999\" - 1 into z\nput x & \"|\" & y & \"|\" & z",
     "123456790|1234567891|-1000000000", kRuns, ""},
    {"put \"00\" + 1 & \"|\" & (\"0\" + 1) & \"|\" & (\"-\" + 1)",
     "", kExecError, "394"},
    // An element of a text, and parameters, in a chain of otherwise plain operands.
    {"put \"ab\" & \"c\" into a\nput 2 * 1 into b\nput \"k\" & a[1] & b[1] & \"|\" & a & b into x\nput x",
     "k|abc2", kRuns, ""},
    {"on test\nput \"ab\" into t\njoinParts t, 2\nput t\nend test\non joinParts @p, q\nput \"k\" & p & q && p into p\nend joinParts",
     "kab2 ab", kRuns, ""},
};

// Chunks read as numbers only where a number is wanted, and chunks of a text that changes: put
// before and after, a new lineDelimiter, negative numbers, words with quotes, loops over a text
// changed inside them.
const Case kChunkCases[] = {
    {"put \"007\" & return & \"1e3\" into t\nput line 1 of t into x\nput line 2 of t into y\nput x & \"|\" & y",
     "007|1e3", kRuns, ""},
    {"put \"007,2\" into t\nput item 1 of t into x\nadd item 1 of t to s\nput x & \"|\" & s & \"|\" & (item 1 of t + 0)",
     "007|7|7", kRuns, ""},
    {"put \"\" into t\nadd line 3 of t to s\nput s & \"|\" & (line 3 of t + 1)",
     "0|1", kRuns, ""},
    {"put \" 5 \" & return & \"x\" into t\nadd line 1 of t to s\nput s",
     "5", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput \"3\" & return & \"4\" into t\nput line 2 of t into x\nput x & \"|\" & (line 2 of t) & \"|\" & (line 2 of t + 0)",
     "4|4|4.00", kRuns, ""},
    {"put \"1,2,3\" into t\nput item -1 of t & item -3 of t & \"[\" & item -4 of t & \"]\" & item 0 of t",
     "31[]", kRuns, ""},
    {"put \"a\" & return & \"b\" & return & \"c\" into t\nput line -1 of t & line -2 of t & \"[\" & line -4 of t & \"]\"",
     "cb[]", kRuns, ""},
    {"put \"a\" & return & \"b\" into t\nput line 1 of t into r\nput \"x\" before t\nput r & \"|\" & line 1 of t & \"|\" & line 2 of t",
     "a|xa|b", kRuns, ""},
    {"put \"a\" & return & \"b\" into t\nput line 2 of t into r\nput \"z\" & return after t\nput r & \"|\" & line 3 of t & \"|\" & the number of lines of t",
     "b||2", kRuns, ""},
    {"put \"a;b;c\" into t\nput line 2 of t into r\nset the lineDelimiter to \";\"\nput r & \"|\" & line 2 of t & \"|\" & the number of lines of t",
     "|b|3", kRuns, ""},
    {"put \"a\" & return & \"b\" & return & \"c\" into t\nrepeat for each line l in t\nput l after r\nput \"x\" & return after t\nend repeat\nput r & \"|\" & the number of lines of t",
     "abc|5", kRuns, ""},
    {"put \"a\" & return & \"b\" & return & \"c\" into t\nrepeat for each line l in t\nput l after r\nput \"q\" into line 2 of t\nend repeat\nput r & \"|\" & t",
     "abc|a\nq\nc", kRuns, ""},
    {"put \"a\" & return & \"b\" & return & \"c\" into t\nrepeat for each line l in t\nput l after r\nput empty into t\nend repeat\nput r & \"|\" & t",
     "abc|", kRuns, ""},
    {"put \"a\" & return & \"b\" into t\nrepeat for each line l in t\nput \"X\" after l\nput l after r\nend repeat\nput r & \"|\" & t",
     "aXbX|a\nb", kRuns, ""},
    {"put \"a\" & return & \"b\" into t\nput t into u\nrepeat for each line l in t\nput \"X\" after l\nput l after r\nend repeat\nput r & \"|\" & t & \"|\" & u",
     "aXbX|a\nb|a\nb", kRuns, ""},
    {"put \"a\" & return & \"b\" into t\nrepeat for each line l in t\nput l into m\nput \"X\" after l\nput m & l after r\nend repeat\nput r",
     "aaXbbX", kRuns, ""},
    {"put \"x\" & return & return & \"y\" & return into t\nrepeat for each line l in t\nput \"[\" & l & \"]\" after r\nend repeat\nput r",
     "[x][][y]", kRuns, ""},
    {"put \"a \" & quote & \"b c\" & quote & \" d\" into t\nput word 2 of t & \"|\" & the number of words of t & \"|\" & word 3 of t",
     "\"b c\"|3|d", kRuns, ""},
    {"put \"a \" & quote & \"b c\" & quote & \" d\" into t\nrepeat for each word w in t\nput \"[\" & w & \"]\" after r\nend repeat\nput r",
     "[a][\"b c\"][d]", kRuns, ""},
    {"put \"  a\" & tab & \"b\" & return & \"c  \" into t\nput word 2 of t & \"|\" & word 3 of t & \"|\" & word -1 of t & \"|\" & the number of words of t",
     "b|c|c|3", kRuns, ""},
    {"put \"aXbxc\" into t\nset the lineDelimiter to \"x\"\nrepeat for each line l in t\nput \"[\" & l & \"]\" after r\nend repeat\nset the caseSensitive to true\nrepeat for each line l in t\nput \"(\" & l & \")\" after r\nend repeat\nput r",
     "[a][b][c](aXb)(c)", kRuns, ""},
    {"set the lineDelimiter to \"ab\"\nput \"1ab2ab3\" into t\nput line 2 of t & \"|\" & the number of lines of t\nrepeat for each line l in t\nput \"[\" & l & \"]\" after r\nend repeat\nput r",
     "[1][2][3]", kRuns, ""},
    {"set the itemDelimiter to \";\"\nput \"1;2,3;4\" into t\nrepeat for each item l in t\nput \"[\" & l & \"]\" after r\nend repeat\nput r",
     "[1][2,3][4]", kRuns, ""},
    {"put \"1\" & return & \"2\" & return & \"3\" into t\nput 0 into s\nrepeat for each line l in t\nadd l to s\nput 9 into l\nend repeat\nput s & \"|\" & t",
     "6|1\n2\n3", kRuns, ""},
    {"put \"1 2 3\" into t\nput word 2 of t + word 3 of t into x\nput x & \"|\" & (word 2 to 3 of t) & \"|\" & (char 2 of t + 1)",
     "", kExecError, "394"},
    {"put \"12345\" into t\nput char 2 to 3 of t into x\nadd char 2 to 3 of t to s\nput x & \"|\" & s & \"|\" & (char -2 of t * 2)",
     "23|23|8", kRuns, ""},
    {"put \"1\" & return & \"2\" into t\nput 2 into i\nadd line i of t to s\nadd line (i - 1) of t to s\nput s",
     "3", kRuns, ""},
    {"put \"1,2\" & return & \"3,4\" into t\nadd item 2 of line 2 of t to s\nput s",
     "4", kRuns, ""},
    {"put \"a\" & return & \"b\" & return & \"c\" into t\nput line 3 of t into r\nput line 1 to 2 of t into line 3 of t\nput r & \"|\" & t & \"|\" & line 4 of t",
     "c|a\nb\na\nb|b", kRuns, ""},
    {"put \"5\" into t\nadd line 1 of t to t\nput t",
     "10", kRuns, ""},
    {"put \"5\" & return & \"6\" into t\nadd line 2 of t to line 1 of t\nput t",
     "11\n6", kRuns, ""},
};

// Keys 1 to n held as a run: other spellings of 1, deleted and far keys, extents, the order of
// the keys, encode and decode, copies changed on either side, split and combine.
const Case kArrayCases[] = {
    {"repeat with i = 1 to 20\nput i * 2 into a[i]\nend repeat\nput the keys of a",
     "10\n6\n7\n4\n1\n3\n2\n18\n19\n20\n9\n8\n14\n15\n16\n17\n5\n11\n12\n13", kRuns, ""},
    {"repeat with i = 1 to 20\nput i * 2 into a[i]\nend repeat\nput \"z\" into a[\"01\"]\nput a[1] & \"|\" & a[\"01\"] & \"|\" & the number of lines of the keys of a & \"|\" & a[\"1.0\"] & \"|\" & a[\" 1\"]",
     "2|z|21||", kRuns, ""},
    {"repeat with i = 1 to 5\nput i into a[i]\nend repeat\nput \"x\" into a[\"1.0\"]\nput \"y\" into a[\" 1\"]\nput a[1] & a[\"1.0\"] & a[\" 1\"] & \"|\" & the keys of a",
     "1xy|1.0\n2\n3\n4\n5\n1\n 1", kRuns, ""},
    {"repeat with i = 1 to 5\nput i into a[i]\nend repeat\nput a[uniDecode(uniEncode(\"1\"))] & \"|\" & a[1.0] & \"|\" & a[\"1\"] & \"|\" & a[2-1]",
     "1||1|1", kRuns, ""},
    {"repeat with i = 1 to 5\nput i into a[i]\nend repeat\ndelete variable a[3]\nput the keys of a & \"|\" & a[3] & \"|\" & (3 is among the keys of a)",
     "5\n1\n2\n4||false", kRuns, ""},
    {"repeat with i = 1 to 5\nput i into a[i]\nend repeat\nput 7 into a[7]\nput the keys of a & \"|\" & the extents of a",
     "5\n1\n2\n7\n3\n4|1,7", kRuns, ""},
    {"repeat with i = 1 to 5\nput i into a[i]\nend repeat\nput the extents of a & \"|\" & the number of elements of a",
     "1,5|5", kRuns, ""},
    {"repeat with i = 1 to 5\nput i into a[i]\nend repeat\nput \"q\" into a[0]\nput the keys of a & \"|\" & the extents of a",
     "5\n0\n1\n2\n3\n4|0,5", kRuns, ""},
    {"repeat with i = 1 to 5\nput i into a[i]\nend repeat\nput a into b\nput \"x\" into b[2]\nput 9 into a[6]\nput a[2] & b[2] & \"|\" & the keys of a & \"|\" & the keys of b",
     "2x|5\n6\n1\n2\n3\n4|5\n1\n2\n3\n4", kRuns, ""},
    {"repeat with i = 1 to 5\nput i into a[i]\nend repeat\nput a into b\nadd 10 to a[1]\nput a[1] & \"|\" & b[1]",
     "11|1", kRuns, ""},
    {"repeat with i = 1 to 4\nput i into a[i]\nend repeat\nput arrayEncode(a) into e\nput arrayDecode(e) into b\nput the keys of b & \"|\" & b[3] & \"|\" & (e is arrayEncode(b))",
     "1\n2\n3\n4|3|true", kRuns, ""},
    {"repeat with i = 1 to 4\nput \"v\" & i into a[i]\nend repeat\ncombine a using comma\nput a",
     "v1,v2,v3,v4", kRuns, ""},
    {"repeat with i = 1 to 12\nput \"v\" & i into a[i]\nend repeat\nput a into b\ncombine a using comma\nput a & \"|\" & b[12]",
     "v1,v10,v11,v12,v2,v3,v4,v5,v6,v7,v8,v9|v12", kRuns, ""},
    {"repeat with i = 1 to 4\nput \"v\" & i into a[i]\nend repeat\ncombine a using return and \"=\"\nput a",
     "1=v1\n2=v2\n3=v3\n4=v4", kRuns, ""},
    {"repeat with i = 1 to 4\nput \"v\" & i into a[i]\nend repeat\ncombine a with \",\"\nput a",
     "v1,v2,v3,v4", kRuns, ""},
    {"put \"a,b,c\" into t\nsplit t by comma\nput the keys of t & \"|\" & t[2]",
     "3\n1\n2|b", kRuns, ""},
    {"put \"a,b,c\" into t\nsplit t by comma\nput \"d\" into t[4]\nput \"e\" into t[6]\ncombine t using comma\nput t",
     "a,b,c,d,e", kRuns, ""},
    {"put \"a=1,b=2,c=3\" into t\nsplit t by comma and \"=\"\nput t[\"b\"] & \"|\" & the number of elements of t",
     "2|3", kRuns, ""},
    {"put \"a,b\" & return & \"c,d\" into t\nsplit t by row\nput t[2] & \"|\" & the keys of t",
     "c,d|1\n2", kRuns, ""},
    {"put \"a,b\" & return & \"c,d\" into t\nsplit t by column\nput t[2] & \"|\" & the keys of t",
     "|1", kRuns, ""},
    {"put \"a,b,c\" into t\nsplit t using comma\nput t into u\nput \"x\" into t[1]\ncombine u using comma\nput u & \"|\" & t[1]",
     "a,b,c|x", kRuns, ""},
    {"put \"a,,c,\" into t\nsplit t using comma\nput the keys of t & \"|\" & the number of elements of t",
     "3\n1\n2|3", kRuns, ""},
    {"repeat with i = 1 to 5\nput i into a[i]\nend repeat\nrepeat for each key k in a\nput k after r\nend repeat\nrepeat for each element e in a\nput e after r\nend repeat\nput r",
     "5123412345", kRuns, ""},
    {"repeat with i = 1 to 5\nput i into a[i]\nend repeat\nput a[5] into x\ndelete variable a[5]\nput \"n\" into a[5]\nput the keys of a & \"|\" & a[5] & x",
     "5\n1\n2\n3\n4|n5", kRuns, ""},
    {"repeat with i = 5 down to 1\nput i into a[i]\nend repeat\nput the keys of a",
     "5\n1\n2\n4\n3", kRuns, ""},
    {"repeat with i = 1 to 3\nput i into a[i]\nend repeat\nset the caseSensitive to true\nput a[1] & a[\"2\"] & the keys of a",
     "123\n1\n2", kRuns, ""},
    {"put \"x\" into a[1]\nput \"y\" into a[2]\nput a[1] into b\nput \"z\" after a[1]\nput a[1] & b",
     "xzx", kRuns, ""},
    {"repeat with i = 1 to 3\nput \"x\" into a[i]\nend repeat\nput \"y\" after a[2]\nput a[1] & a[2] & a[3]",
     "xxyx", kRuns, ""},
    {"repeat with i = 1 to 3\nput i into a[i]\nend repeat\nput 4294967297 into k\nput \"big\" into a[k]\nput \"neg\" into a[-1]\nput the keys of a",
     "4294967297\n1\n2\n-1\n3", kRuns, ""},
    {"repeat with i = 1 to 3\nput i into a[i]\nend repeat\nput 1.5 into j\nput \"h\" into a[j]\nput the keys of a",
     "1.5\n1\n2\n3", kRuns, ""},
    {"put 1 into a[1]\nput 2 into a[2]\nput 3 into a[1e0 + 2]\nput 3.0 into a[\"3.0\"]\nput the keys of a",
     "1\n2\n3\n3.0", kRuns, ""},
    {"on test\nrepeat with i = 1 to 3\nput i into a[i]\nend repeat\nchange a\nput a[1] & the keys of a\nend test\non change @p\nput 9 into p[1]\nput 4 into p[4]\nend change",
     "91\n2\n3\n4", kRuns, ""},
    {"on test\nrepeat with i = 1 to 3\nput i into a[i]\nend repeat\nput sumof(a) & a[1]\nend test\nfunction sumof p\nput 9 into p[1]\nreturn p[1] + p[2] + p[3]\nend sumof",
     "141", kRuns, ""},
};

// Handler calls: recursion, more arguments than declared, by-reference parameters, locals
// fresh in each call, "the result", errors inside the callee with their lines.
const Case kCallCases[] = {
    {"on test\nput fact(10) & \"|\" & fact(fact(3))\nend test\nfunction fact n\nif n <= 1 then return 1\nreturn n * fact(n - 1)\nend fact",
     "3628800|720", kRuns, ""},
    {"on test\nput f(1, 2, 3, 4) & \"|\" & f(1) & \"|\" & f()\nend test\nfunction f a, b\nreturn paramCount() & \":\" & param(1) & param(2) & param(3) & param(4) & param(0) & \":\" & a & b\nend f",
     "4:1234f:12|1:1f:1|0:f:", kRuns, ""},
    {"on test\nput 5 into x\ninc x\ninc x\nput x\nend test\non inc @v\nlocal w\nput v + 1 into v\nput w & \"|\" after msg\nend inc",
     "7", kRuns, ""},
    {"on test\nput 1 into x\nput g(x) & \"|\" & x\nend test\nfunction g @v\nput 10 into v\nreturn v * 2\nend g",
     "20|10", kRuns, ""},
    {"on test\nput 1 into x\nput g(x, x) & \"|\" & x\nend test\nfunction g @v, w\nput 10 into v\nreturn w\nend g",
     "1|10", kRuns, ""},
    {"on test\nput 1 into x\ng 7\nput the result & \"|\" & it\nend test\non g n\nreturn n * 3\nend g",
     "21|", kRuns, ""},
    {"on test\nput h(2) & \"|\" & h(3)\nend test\nfunction h n\nadd n to n\nreturn n\nend h",
     "4|6", kRuns, ""},
    {"on test\nput h(\"007\") & \"|\" & h(\" 5 \")\nend test\nfunction h n\nreturn n & \"|\" & (n + 1)\nend h",
     "007|8| 5 |6", kRuns, ""},
    {"on test\nput 1 into x\ntry\nput k(x) into y\ncatch e\nput e into msg\nend try\nend test\nfunction k n\nput 1 into a\nput a / 0 into b\nreturn b\nend k",
     "379,11,1\n465,11,1\n241,11,1,k\n219,4,1,k\n465,4,1", kRuns, ""},
    {"on test\nput k(1)\nend test\nfunction k n\nput 1 into a\nput a / 0 into b\nreturn b\nend k",
     "", kExecError, "379"},
    {"on test\nput deep(50) & \"|\" & deep(3)\nend test\nfunction deep n\nif n = 0 then return 0\nlocal x\nput n into x\nreturn x + deep(n - 1)\nend deep",
     "1275|6", kRuns, ""},
    {"on test\nput q(1,2) & q(3)\nend test\nfunction q a, b\nif b is empty then return \"e\" & paramCount()\nput 0 into b\nreturn a + b & paramCount()\nend q",
     "12e1", kRuns, ""},
    {"on test\nput r(5)\nend test\nfunction r n\nrepeat with i = 1 to n\nput i after t\nend repeat\nreturn t & \"|\" & i\nend r",
     "12345|5", kRuns, ""},
    {"on test\nput cnt() & cnt() & cnt()\nend test\nfunction cnt\nglobal g\nadd 1 to g\nreturn g\nend cnt",
     "123", kRuns, ""},
    {"on test\nput s(1) & s(2)\nend test\nlocal sloc\nfunction s n\nadd n to sloc\nreturn sloc\nend s",
     "13", kRuns, ""},
    {"on test\nput 1 into a[1]\nput e(a) & \"|\" & a[1]\nend test\nfunction e p\nput 2 into p[1]\nreturn p[1]\nend e",
     "2|1", kRuns, ""},
    {"on test\nput 3 into x\nput e(x) & \"|\" & x\nend test\nfunction e p\nadd 1 to p\nreturn p\nend e",
     "4|3", kRuns, ""},
    {"on test\nput 3 into x\nput e(x) & \"|\" & x\nend test\nfunction e @p\nadd 1 to p\nrepeat 3 times\nadd 1 to p\nend repeat\nreturn p\nend e",
     "7|7", kRuns, ""},
    {"on test\nput m(1) & \"|\" & m(\"a\")\nend test\nfunction m n\nput n into x\nadd 1 to x\nreturn x\nend m",
     "", kExecError, "9"},
    {"on test\nput v2(1) & \"/\" & v2(1,2,3)\nend test\nfunction v2\nrepeat with i = 1 to paramCount()\nput param(i) after t\nend repeat\nreturn t\nend v2",
     "1/123", kRuns, ""},
    // Call results as arithmetic operands and sums of them returned: numbers, number texts, empty
    // and a text that is no number, and a failure inside the call or in the returned sum.
    {"on test\nput f(2) + f(3) & \"|\" & f(\"7\") - 1 & \"|\" & f(empty) + 1 & \"|\" & f(\"1e2\") * f(0.5)\nend test\nfunction f n\nreturn n\nend f",
     "5|6|1|50", kRuns, ""},
    {"on test\nput s(2, 3) & \"|\" & s(\"4\", empty) & \"|\" & (s(0.1, 0.2) = 0.3)\nend test\nfunction s a, b\nreturn f(a) + f(b)\nend s\nfunction f n\nreturn n\nend f",
     "5|4|true", kRuns, ""},
    {"on test\nput f(\"abc\") + 1\nend test\nfunction f n\nreturn n\nend f", "", kExecError, "394"},
    {"on test\nput 1 into a[1]\nput \"abc\" into a[2]\nput a[2] + a[1]\nend test", "", kExecError, "394"},
    {"on test\nput 2 - f(\"abc\")\nend test\nfunction f n\nreturn n\nend f", "", kExecError, "313"},
    {"on test\nput 1 into a[1]\nput \"abc\" into a[2]\nput a[1] - a[2]\nend test", "", kExecError, "313"},
    {"on test\nput 1 + k(1)\nend test\nfunction k n\nput 1 into a\nput a / 0 into b\nreturn b\nend k",
     "", kExecError, "379"},
    {"on test\nput s(\"abc\")\nend test\nfunction s a\nreturn f(a) + 1\nend s\nfunction f n\nreturn n\nend f",
     "", kExecError, "394"},
    {"on test\ntry\nput s(1)\ncatch e\nput e into msg\nend try\nend test\nfunction s a\nreturn 2 * k(a)\nend s\nfunction k n\nput 1 into a\nput a / 0 into b\nreturn b\nend k",
     "379,13,1\n465,13,1\n241,13,1,k\n219,9,10,k\n595,9,10\n511,9,10\n241,9,1,s\n219,3,1,s\n465,3,1", kRuns, ""},
    {"on test\nput 1 into x\nput e(x+1, x*2) & \"|\" & x\nend test\nfunction e p, q\nput 9 into p\nreturn p & q\nend e",
     "92|1", kRuns, ""},
    {"on test\nput u(4)\nend test\nfunction u n\nif n = 0 then return \"z\"\nput n into loc\nput u(n - 1) into r\nreturn loc & r\nend u",
     "4321z", kRuns, ""},
    {"on test\nget z(2)\nput it & \"|\" & the result\nend test\nfunction z n\nreturn n + 1\nend z",
     "3|3", kRuns, ""},
};

// Numeric sorts of lines and items written many ways, and of text that is not native.
const Case kSortCases[] = {
    {"put \"10\" & return & \"9\" & return & \"1e1\" & return & \"x\" & return & \"-0\" & return & \"0\" & return & \" 5\" & return & \"007\" & return & \"\" & return & \"3.5\" into t\nsort lines of t numeric\nput t",
     "x\n\n-0\n0\n3.5\n 5\n007\n9\n10\n1e1", kRuns, ""},
    {"put \"10\" & return & \"9\" & return & \"1e1\" & return & \"x\" & return & \"-0\" & return & \"0\" & return & \" 5\" & return & \"007\" & return & \"\" & return & \"3.5\" into t\nsort lines of t descending numeric\nput t",
     "10\n1e1\n9\n007\n 5\n3.5\n-0\n0\nx\n", kRuns, ""},
    {"put \"2\" & return & \"1\" & return & \"3\" & return into t\nsort lines of t numeric\nput t",
     "1\n2\n3\n", kRuns, ""},
    {"put uniDecode(uniEncode(\"3\" & return & \"1\" & return & \"2\")) into t\nsort lines of t numeric\nput t",
     "1\n2\n3", kRuns, ""},
    {"put \"3\" & numToChar(233) & return & \"1\" & return & \"2x\" & return & \"2\" into t\nsort lines of t numeric\nput t",
     "1\n2x\n2\n3\xe9""", kRuns, ""},
    {"set the lineDelimiter to \";\"\nput \"3;1;2\" into t\nsort lines of t numeric\nput t",
     "1;2;3", kRuns, ""},
    {"put \"3,1,2,10\" into t\nsort items of t numeric\nput t",
     "1,2,3,10", kRuns, ""},
    {"put \"1.5\" & return & \"1.25\" & return & \"-1e3\" & return & \"+4\" & return & \"0x10\" & return & \"inf\" & return & \"1e400\" into t\nsort lines of t numeric\nput t",
     "inf\n-1e3\n1.25\n1.5\n+4\n0x10\n1e400", kRuns, ""},
    {"put \"  12  \" & return & \"3 4\" & return & \"2\" & tab & return & \"1\" into t\nsort lines of t numeric\nput t",
     "1\n2\t\n3 4\n  12  ", kRuns, ""},
    {"put \"5\" & return & \"5.0\" & return & \"05\" & return & \"4\" & return & \"5e0\" into t\nsort lines of t numeric\nput t",
     "4\n5\n5.0\n05\n5e0", kRuns, ""},
    {"put \"9\" & return & \"8\" into t\nput t into u\nsort lines of t numeric\nput t & \"|\" & u",
     "8\n9|9\n8", kRuns, ""},
    {"put \"2\" & return & \"1\" & return & \"3\" into a[1]\nsort lines of a[1] numeric\nput a[1]",
     "1\n2\n3", kRuns, ""},
    {"set the itemDelimiter to \";\"\nput \"2,5\" & return & \"1,5\" & return & \"10\" into t\nsort lines of t numeric\nput t",
     "1,5\n2,5\n10", kRuns, ""},
    {"put \"1,5\" & return & \"1.4\" into t\nsort lines of t numeric\nput t",
     "1,5\n1.4", kRuns, ""},
};

// A key is the same text wherever its element stands: in a sum, as the destination of add, under
// a numberFormat; a key held as a number is named by the numberFormat everywhere.
const Case kKeyTextCases[] = {
    {"put 1 into a[1]\nset the numberFormat to \"0.00\"\nadd 1 to a[1]\nput a[1] & \"|\" & the keys of a",
     "2.00|1", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput 1 into a[1]\nput a[1] + 1 into a[1]\nput a[1] & \"|\" & the keys of a",
     "2.00|1", kRuns, ""},
    {"put 5 into a[\"1.0\"]\nput 7 into a[1]\nput a[1.0] + 1 & \"|\" & a[1.0] & \"|\" & (a[1.0] * 1)",
     "6|5|5", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput 1 * 1 into i\nput 3 into a[i]\nadd 1 to a[i]\nput a[i] + 1 & \"|\" & the keys of a",
     "5.00|1.00", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput 2 into a[1 + 1]\nadd 1 to a[1 + 1]\nput a[1 + 1] + 1 & \"|\" & the keys of a",
     "4.00|2.00", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput 2 into a[pi]\nput a[pi] + 1 & \"|\" & the keys of a",
     "3.00|3.14", kRuns, ""},
};

// Keys read in place from a variable holding a whole number, against numberFormats, far and
// negative numbers, text values, copies, nested arrays and by-reference parameters; numbers
// passed to and returned from handlers under each handler's numberFormat.
const Case kIndexKeyCases[] = {
    {"put 1 * 1 into i\nset the numberFormat to \"0.00\"\nput \"x\" into a[i]\nput the keys of a & \"|\" & a[i] & \"|\" & a[1]",
     "1.00|x|", kRuns, ""},
    {"put 1 * 1 into i\nset the numberFormat to \"#.0\"\nput \"x\" into a[i]\nput the keys of a & \"|\" & a[i]",
     "1.0|x", kRuns, ""},
    {"put 1 * 1 into i\nset the numberFormat to \"00\"\nput \"x\" into a[i]\nput the keys of a & \"|\" & a[i]",
     "01|x", kRuns, ""},
    {"put \"text\" into a\nput 2 * 1 into i\nput \"x\" into a[i]\nput the keys of a & \"|\" & a[i] & \"|\" & a[1]",
     "2|x|", kRuns, ""},
    {"put 3 * 1 into i\nput \"x\" into a[i]\nput the keys of a & \"|\" & a[i] & \"|\" & a[1]",
     "3|x|", kRuns, ""},
    {"repeat with i = 1 to 3\nput i into a[i]\nend repeat\nput -1 * 1 into j\nput 0 * 1 into k\nput 2147483648 * 1 into m\nput \"n\" into a[j]\nput \"z\" into a[k]\nput \"m\" into a[m]\nput a[j] & a[k] & a[m] & \"|\" & the keys of a",
     "nzm|0\n1\n2\n-1\n3\n2147483648", kRuns, ""},
    {"repeat with i = 1 to 3\nput i into a[i]\nend repeat\nput 2.5 into j\nput 2.0 * 1 into k\nput a[k] & \"|\" & a[j] & \"|\" & a[2.0]",
     "2||", kRuns, ""},
    {"on test\nrepeat with i = 1 to 3\nput i into a[i]\nend repeat\nput 2 into k\nput f(a, k) & \"|\" & a[2]\nend test\nfunction f @p, @q\nput \"w\" into p[q]\nadd 1 to q\nreturn p[q]\nend f",
     "3|w", kRuns, ""},
    {"repeat with i = 1 to 3\nput i into a[i]\nend repeat\nput a into b\nput 2 * 1 into k\nput \"new\" into b[k]\nput a[k] & b[k]",
     "2new", kRuns, ""},
    {"repeat with i = 1 to 3\nput i into a[i]\nend repeat\nput 2 * 1 into k\nadd 5 to a[k]\nput \"z\" after a[k]\nput a[k] & \"|\" & a[2]",
     "7z|7z", kRuns, ""},
    {"repeat with i = 1 to 3\nput i into a[i]\nend repeat\nput 2 * 1 into k\nput \"q\" into a[k][1]\nput a[k][1] & \"|\" & (a[k] is an array)",
     "q|true", kRuns, ""},
    {"repeat with i = 1 to 3\nput i into a[i]\nend repeat\nput 2 * 1 into k\ndelete variable a[k]\nput a[k] & \"|\" & the keys of a",
     "|3\n1", kRuns, ""},
    {"put 4 * 1 into k\nput \"x\" into a[k]\nput 1 * 1 into j\nput \"y\" into a[j]\nput the keys of a & \"|\" & the extents of a",
     "1\n4|1,4", kRuns, ""},
    {"global g\nput 1 * 1 into g\nput \"x\" into a[g]\nput a[g] & the keys of a",
     "x1", kRuns, ""},
    {"set the caseSensitive to true\nput 1 * 1 into k\nput \"x\" into a[k]\nput a[k] & a[\"1\"]",
     "xx", kRuns, ""},
    {"on test\nput 1 * 1 into n\nput g(n) & \"|\" & n\nend test\nfunction g p\nset the numberFormat to \"0.00\"\nadd 1 to p\nreturn p\nend g",
     "2|1", kRuns, ""},
    {"on test\nset the numberFormat to \"0.00\"\nput 1 * 1 into n\nput g(n) & \"|\" & n & \"|\" & h(n)\nend test\nfunction g p\nreturn p\nend g\nfunction h p\nreturn p & \"\"\nend h",
     "1.00|1.00|1", kRuns, ""},
    {"on test\nput 1/3 into n\nput g(n) & \"|\" & (g(n) = n)\nend test\nfunction g p\nreturn p\nend g",
     "0.333333|true", kRuns, ""},
    {"on test\nput 5 into n\nput g(n) & \"|\" & n\nend test\nfunction g @p\nput \"t\" after p\nreturn p\nend g",
     "5t|5t", kRuns, ""},
    {"on test\nput \"abc\" into s\nput g(s) & \"|\" & s\nend test\nfunction g p\nput \"X\" after p\nreturn p\nend g",
     "abcX|abc", kRuns, ""},
    {"on test\nput 1 into a[1]\nput g(a[1]) & \"|\" & a[1]\nend test\nfunction g p\nadd 1 to p\nreturn p\nend g",
     "2|1", kRuns, ""},
    {"on test\ng\nput the result & \"|\" & g2()\nend test\non g\nreturn empty\nend g\nfunction g2\nend g2",
     "|", kRuns, ""},
    {"on test\nput g(1) & g(2)\nend test\nfunction g p\nput p into x\nif p = 1 then put 10 into y\nreturn x & \",\" & y & \";\"\nend g",
     "1,10;2,;", kRuns, ""},
};

// Lines of a text after put before, after and into a line, deletes, a new lineDelimiter (also
// inside a loop over the text), words with quotes, text that is not native, empty lines.
const Case kChunkEditCases[] = {
    {"repeat with i = 1 to 5\nput \"L\" & i & return after t\nend repeat\nput line 4 of t into r\nput \"x\" before line 2 of t\nput r & line 4 of t & line 2 of t\nput \"y\" after line 4 of t\nput \"|\" & line 4 of t & line 5 of t after msg",
     "L4L4xL2|L4yL5", kRuns, ""},
    {"repeat with i = 1 to 5\nput \"L\" & i & return after t\nend repeat\nput line 3 of t into r\nput \"A\" & return & \"B\" into line 2 of t\nput r & \"|\" & line 3 of t & line 4 of t & line 6 of t & \"|\" & line -2 of t & \"|\" & the number of lines of t",
     "L3|BL3L5|L4|6", kRuns, ""},
    {"repeat with i = 1 to 5\nput \"L\" & i & return after t\nend repeat\nput line 5 of t into r\ndelete line 2 to 3 of t\nput r & \"|\" & line 3 of t & \"|\" & line -1 of t & \"|\" & line -3 of t",
     "L5|L5|L5|L1", kRuns, ""},
    {"repeat with i = 1 to 5\nput \"L\" & i & return after t\nend repeat\nput line 2 of t into r\ndelete char 1 to 3 of t\nput r & \"|\" & line 1 of t & \"|\" & line 2 of t",
     "L2|L2|L3", kRuns, ""},
    {"put \"a\" & return & \"b\" & return & \"c\" into t\nput line 2 of t into r\nset the lineDelimiter to \"b\"\nput r & \"|\" & line 2 of t & \"|\" & line 1 of t\nset the lineDelimiter to return\nput \"|\" & line 2 of t after msg",
     "b|\nc|a\n|b", kRuns, ""},
    {"put \"a,b\" & return & \"c,d\" into t\nrepeat for each line l in t\nset the itemDelimiter to \";\"\nput item 1 of l & \"/\" after r\nend repeat\nput r",
     "a,b/c,d/", kRuns, ""},
    {"put \"a\" & return & \"b\" & return & \"c\" into t\nrepeat for each line l in t\nset the lineDelimiter to \",\"\nput l & \"/\" after r\nend repeat\nput r",
     "a/b\nc/", kRuns, ""},
    {"put \"a,b,c\" into t\nrepeat for each item x in t\nput \"Z\" into char 1 of t\nput x after r\nend repeat\nput r & \"|\" & t",
     "abc|Z,b,c", kRuns, ""},
    {"put \"1 2 3 4\" into t\nrepeat for each word w in t\nput w & \",\" after r\ndelete word 1 of t\nend repeat\nput r & \"|\" & t",
     "1,2,3,4,|", kRuns, ""},
    {"put \"a \" & quote & \"b\" & return & \"c\" & quote & \" d\" into t\nput word 2 of t & \"|\" & the number of words of t & \"|\" & line 2 of t",
     "\"b|4|c\" d", kRuns, ""},
    {"put \"x \" & quote & \"open\" into t\nput word 2 of t & \"|\" & the number of words of t",
     "\"open|2", kRuns, ""},
    {"put quote & quote & \" a\" into t\nput word 1 of t & \"|\" & word 2 of t & \"|\" & the number of words of t",
     "\"\"|a|2", kRuns, ""},
    {"put \"a\" & quote & \"b c\" & quote & \"d e\" into t\nput word 1 of t & \"|\" & word 2 of t & \"|\" & the number of words of t",
     "a\"b|c\"d|3", kRuns, ""},
    {"put \"ab\" & return & \"cd\" into t\nput uniDecode(uniEncode(t)) into u\nput line 2 of u & line -1 of u & (line 2 of u = line 2 of t) & the number of lines of u",
     "cdcdtrue2", kRuns, ""},
    {"put \"abc\" & return & \"def\" & return into t\nput the number of lines of t & \"|\" & the number of lines of (t & \"x\") & \"|\" & the number of lines of empty & \"|\" & the number of lines of return",
     "2|3|0|1", kRuns, ""},
    {"put \"a\" & return & return into t\nrepeat for each line l in t\nput \"[\" & l & \"]\" after r\nend repeat\nput r & the number of lines of t",
     "[a][]2", kRuns, ""},
    {"put \"a\" & return & \"b\" into t\nput t into u\nput \"X\" into line 1 of u\nput line 1 of t & line 1 of u",
     "aX", kRuns, ""},
    {"put \"a\" & return & \"b\" into t\nput line 1 of t into r\nput \"c\" into t\nput r & line 1 of t & \"[\" & line 2 of t & \"]\"",
     "ac[]", kRuns, ""},
    {"put \"a\" & return & \"b\" into t\nput line 2 of t into r\nput \"Q\" & return after line 1 of t\nput r & \"|\" & t & \"|\" & line 3 of t",
     "b|aQ\n\nb|b", kRuns, ""},
    {"put \"1\" & return & \"2\" & return & \"3\" into t\nput line 2 of t into x\nadd 5 to line 2 of t\nput x & \"|\" & t & \"|\" & line 3 of t",
     "2|1\n7\n3|3", kRuns, ""},
    {"put \"ab cd\" into t\nput word 2 of t into r\nput \"X\" into char 1 of t\nput r & \"|\" & word 2 of t & word 1 of t",
     "cd|cdXb", kRuns, ""},
    {"set the lineDelimiter to \"::\"\nput \"a::b:c::d\" into t\nput line 2 of t & \"|\" & line 3 of t & \"|\" & the number of lines of t\nrepeat for each line l in t\nput \"[\" & l & \"]\" after msg\nend repeat",
     "b:c|d|3[a][b:c][d]", kRuns, ""},
    {"put \"a\" & return & \"b\" & return & \"c\" into t\nput line 2 to -1 of t & \"|\" & line -2 to -1 of t & \"|\" & line 3 to 2 of t & \"|\" & line 0 to 1 of t",
     "b\nc|b\nc||a", kRuns, ""},
    {"put \"a,b,,c,\" into t\nput item 3 of t & \"|\" & item 4 of t & \"|\" & the number of items of t & \"|\" & item -1 of t",
     "|c|4|c", kRuns, ""},
    {"put \"aXbxc\" into t\nset the itemDelimiter to \"x\"\nset the caseSensitive to false\nput item 2 of t & \"|\" & the number of items of t",
     "b|3", kRuns, ""},
};

// A chain put after a variable whose text is shared with another variable or an element (the
// others keep theirs), put after a number, into text that is not native, "-0" read from text.
const Case kSharedTargetCases[] = {
    {"put atan2(\"-0\", -1) & \"|\" & atan2(-0, -1) & \"|\" & atan2(0 * -1, -1)",
     "3.141593|3.141593|-3.141593", kRuns, ""},
    {"put \"-0\" into z\nput atan2(z, -1) & \"|\" & atan2(z + 0, -1)",
     "3.141593|3.141593", kRuns, ""},
    {"put \"a\" into t\nput t into u\nput t into a[1]\nput \"x\" & 1 && 2 after t\nput t & \"|\" & u & \"|\" & a[1]",
     "ax1 2|a|a", kRuns, ""},
    {"put \"a\" into a[1]\nput a[1] into t\nput \"x\" & 1 after t\nput t & \"|\" & a[1]",
     "ax1|a", kRuns, ""},
    {"put \"a\" into t\nput t into u\nput u & \"z\" after t\nput t & \"|\" & u",
     "aaz|a", kRuns, ""},
    {"put \"a\" into t\nrepeat 3 times\nput t into u\nput \"b\" & \"c\" after t\nend repeat\nput t & \"|\" & u",
     "abcbcbc|abcbc", kRuns, ""},
    {"put 5 into n\nput n into m\nput \"x\" & n after n\nput n & \"|\" & m",
     "5x5|5", kRuns, ""},
    {"put 5 into n\nput \"x\" & 1 after n\nput n",
     "5x1", kRuns, ""},
    {"put \"abc\" into t\nput \"\xc3\xa9""\" & 1 after t\nput t & \"|\" & length(t)",
     "abc\xc3""\xa9""1|6", kRuns, ""},
    {"put uniDecode(uniEncode(\"abc\")) into t\nput \"d\" & 1 after t\nput t & \"|\" & length(t)",
     "abcd1|5", kRuns, ""},
    {"put \"abc\" into t\nput uniDecode(uniEncode(\"xy\")) into u\nput u & 1 after t\nput t & \"|\" & length(t)",
     "abcxy1|6", kRuns, ""},
    {"put 3 into x\nput -x & \"|\" & (0 - x) & \"|\" & -(x - 3)",
     "-3|-3|0", kRuns, ""},
};

// Deep recursion passing each frame's own local by reference to the next call.
const Case kFrameCases[] = {
    {"on test\nput 0 into total\nput r(total, 300) & \"|\" & total\nend test\nfunction r @acc, n\nif n = 0 then return acc\nlocal mine\nput n into mine\nadd mine to acc\nget r(mine, n - 1)\nreturn acc & \",\" & mine\nend r",
     "300,599|300", kRuns, ""},
    {"on test\nput 0 into total\nwalk total, 200\nput total\nend test\non walk @acc, n\nlocal here\nput 1 into here\nif n > 0 then walk here, n - 1\nadd here to acc\nend walk",
     "201", kRuns, ""},
    {"on test\nput \"\" into t\ngrow t, 150\nput length(t) & \"|\" & char 1 to 5 of t\nend test\non grow @s, n\nlocal mine\nput \"a\" into mine\nif n > 0 then grow mine, n - 1\nput mine after s\nend grow",
     "151|aaaaa", kRuns, ""},
};

// put into a plain variable: empty and null sources, arrays, the message box, a variable put into
// itself, numbers then text then numbers, -0, numbers read under a numberFormat set later.
const Case kPutIntoCases[] = {
    {"put empty into x\nput \"[\" & x & \"]\" & (x is empty)",
     "[]true", kRuns, ""},
    {"on test\nput f() into x\nput \"[\" & x & \"]\" & (x is empty)\nend test\nfunction f\nend f",
     "[]true", kRuns, ""},
    {"put 1 into a[1]\nput a into x\nput x[1] & (x is an array)",
     "1true", kRuns, ""},
    {"put 5 into msg\nadd 1 to msg",
     "6", kRuns, ""},
    {"put 5 into x\nput x into x\nadd 1 to x\nput x",
     "6", kRuns, ""},
    {"put 2 into x\nput x * x into x\nput x + x into x\nput x & \"|\" & (x is 8)",
     "8|true", kRuns, ""},
    {"put \"a\" into x\nput 3 into x\nput x + 1",
     "4", kRuns, ""},
    {"put 3 into x\nput \"a\" into x\nput x",
     "a", kRuns, ""},
    {"put (1 + 2) into x\nput x & \"|\" & length(x)",
     "3|1", kRuns, ""},
    {"put -0 * 1 into x\nput x & \"|\" & (x = 0)",
     "0|true", kRuns, ""},
    {"put 1 / 3 into x\nput x into y\nset the numberFormat to \"0.0\"\nput x & \"|\" & y & \"|\" & (x & \"\")",
     "0.3|0.3|0.3", kRuns, ""},
    {"put 2^31 into x\nput x & \"|\" & (x + 0.5)",
     "2147483648|2147483648.5", kRuns, ""},
    {"put the number of chars of \"abc\" into x\nput x + 1",
     "4", kRuns, ""},
};

// Whole-number keys in a table (not a run): other spellings of the same digits, signs and -0, keys
// past 32 bits, numbers under a numberFormat, changes through a number key, copies, caseSensitive.
const Case kTableKeyCases[] = {
    {"put \"t\" into a[\"x\"]\nput \"one\" into a[\"1\"]\nput \"zero1\" into a[\"01\"]\nput \"sp\" into a[\" 1\"]\nput \"dec\" into a[\"1.0\"]\nput 1 * 1 into i\nput a[i] & \"|\" & a[1] & \"|\" & a[\"1\"] & \"|\" & a[01] & \"|\" & a[1.0] & \"|\" & a[0 + 1]",
     "one|one|one|zero1|dec|one", kRuns, ""},
    {"put \"t\" into a[\"x\"]\nput \"neg\" into a[\"-1\"]\nput \"zero\" into a[\"0\"]\nput \"mz\" into a[\"-0\"]\nput -1 * 1 into i\nput 0 * 1 into j\nput 0 * -1 into k\nput a[i] & \"|\" & a[j] & \"|\" & a[k] & \"|\" & a[-1] & \"|\" & a[0] & \"|\" & a[-0]",
     "neg|zero|zero|neg|zero|zero", kRuns, ""},
    {"put \"t\" into a[\"x\"]\nput 4294967297 * 1 into i\nput 2147483648 * 1 into j\nput \"big\" into a[i]\nput \"mid\" into a[j]\nput a[\"4294967297\"] & a[\"2147483648\"] & \"|\" & a[i] & a[j] & \"|\" & the keys of a",
     "bigmid|bigmid|4294967297\nx\n2147483648", kRuns, ""},
    {"put \"t\" into a[\"x\"]\nrepeat with i = 100 down to 1\nput i into a[i]\nend repeat\nput 0 into s\nrepeat with i = 1 to 100\nadd a[i] to s\nend repeat\nput s & \"|\" & a[\"50\"] & \"|\" & the number of elements of a",
     "5050|50|101", kRuns, ""},
    {"put \"t\" into a[\"x\"]\nrepeat with i = 1 to 5\nput i into a[i]\nend repeat\nput \"new\" into a[3]\nput \"n2\" into a[\"3\"]\nput a[3] & \"|\" & the number of elements of a",
     "n2|6", kRuns, ""},
    {"put \"t\" into a[\"x\"]\nput 1 * 1 into i\nput \"v\" into a[i]\nput a[\"1\"] & \"|\" & the keys of a",
     "v|x\n1", kRuns, ""},
    {"put \"t\" into a[\"x\"]\nset the numberFormat to \"0.00\"\nput 1 * 1 into i\nput \"v\" into a[i]\nput a[\"1.00\"] & \"|\" & a[\"1\"] & \"|\" & the keys of a",
     "v||x\n1.00", kRuns, ""},
    {"put \"t\" into a[\"x\"]\nput 3 * 1 into i\nput 1 into a[i]\nadd 1 to a[i]\nput a[i] into b\nput \"z\" after a[i]\nput a[i] & b & \"|\" & a[3]",
     "2z2|2z", kRuns, ""},
    {"put \"t\" into a[\"x\"]\nput 1 * 1 into i\nput \"v\" into a[i]\ndelete variable a[i]\nput the keys of a & \"|\" & a[i]",
     "x|", kRuns, ""},
    {"put \"t\" into a[\"x\"]\nput 7 * 1 into i\nput \"v\" into a[i]\nput a into b\nput \"w\" into b[i]\nput a[i] & b[i]",
     "vw", kRuns, ""},
    {"set the caseSensitive to true\nput \"t\" into a[\"X\"]\nput 7 * 1 into i\nput \"v\" into a[i]\nput a[i] & a[\"7\"] & a[\"x\"]",
     "vv", kRuns, ""},
    {"put \"t\" into a[\"x\"]\nput 1.5 * 1 into i\nput \"v\" into a[i]\nput a[\"1.5\"] & \"|\" & the keys of a",
     "v|x\n1.5", kRuns, ""},
    {"put \"t\" into a[\"x\"]\nrepeat with i = 1 to 3\nput i into a[i]\nend repeat\nput arrayDecode(arrayEncode(a)) into b\nput b[2] & b[\"x\"] & \"|\" & the number of elements of b",
     "2t|4", kRuns, ""},
};

// Several rows change the loop variable inside the loop. Setting i to "3" in each pass gives
// "1444444": the next value is worked out from what the variable holds now, 3 + 1, and the guard
// on g leaves at the seventh pass, as the loop has no other end. Setting it to "007" gives
// "1|007": the next value would be 8, past 3, so the loop ends without storing it. A fast counter
// must reread the variable and leave it untouched at the end.
TEST_F(FastPathAgreementTest, CountersKeepTheGeneralResults) { ExpectScripts(kCounterCases); }

// Two tables share this test because they cover the two halves of a put: how the source is made,
// and what a plain variable holds afterwards. A number written in a script and a number made by
// arithmetic are told apart throughout, since the first keeps its spelling and the second follows
// the numberFormat when it becomes text.
TEST_F(FastPathAgreementTest, PutsAndArithmeticKeepTheGeneralResults)
{
    // Under a numberFormat of "0.00", putting 1 into x and x after t twice gives "11", because the
    // written 1 keeps its text, while pi in a chain becomes "3.14". When t is "a", putting t & t
    // after t gives "aaa": the chain is read in full before the target grows. The joinParts row
    // does the same through a by-reference parameter, "k" & p & 2 && p with p "ab" giving "kab2
    // ab".
    ExpectScripts(kPutCases);
    // A number put into a variable stays a number. With 1 / 3 stored in x and copied to y, a
    // numberFormat of "0.0" set afterwards still gives "0.3" for both, which would fail if text
    // had been made when storing. The other rule is that the source is worked out before the
    // target is replaced: from 2, x * x gives 4 and then x + x gives 8, with x on both sides of
    // the put.
    ExpectScripts(kPutIntoCases);
}

TEST_F(FastPathAgreementTest, ChunksKeepTheGeneralResults) { ExpectScripts(kChunkCases); }

// An array can be filled so that its keys form a run, or so that they do not, and scripts must not
// be able to tell which. The first table works mainly on keys stored from 1 upwards; the second
// starts from a text key, so the same reads, writes, deletes and copies are tried on the other
// form.
TEST_F(FastPathAgreementTest, KeyRunsKeepTheGeneralResults)
{
    // The order of the keys is pinned as well. Keys 1 to 5 stored upwards list as 5, 1, 2, 3, 4,
    // and stored downwards as 5, 1, 2, 4, 3, so a run may not simply list its keys in rising
    // order. "combine" has an order of its own, that of the keys as text, which puts v10, v11 and
    // v12 between v1 and v2. Spelling matters too: "01", "1.0" and " 1" are keys apart from 1.
    ExpectScripts(kArrayCases);
    // Each row but one first stores a lower-case "x" key; the caseSensitive row stores "X". A
    // number used as a key has to find the entry of its digits and no other: with "1", "01", " 1"
    // and "1.0" all present, 1 * 1 finds "one". Zero has one name whatever its sign, so 0 * -1
    // finds the key "0" and not "-0". In the row of 100 keys the sum is 5050 and the count 101,
    // the extra one being "x".
    ExpectScripts(kTableKeyCases);
}

// Value parameters are taken when the call is made and by-reference ones follow the variable: g(x,
// x) with x at 1 sets its first parameter to 10 and still returns 1 for the second, leaving x at
// 10. Arguments beyond the declared ones stay reachable, so f(1, 2, 3, 4) counts four with two
// parameters. Several failing rows come in pairs, a call result and an element, and need the same
// code: 394 for an addition and 313 for a subtraction.
TEST_F(FastPathAgreementTest, CallsKeepTheGeneralResults) { ExpectScripts(kCallCases); }

// Lines that do not begin with a number come before those that do, so "inf" precedes even "-1e3".
// Lines of equal value keep their order: "5", "5.0", "05" and "5e0" stay as they were, and a
// descending sort keeps "10" ahead of "1e1" too, so it is not an ascending sort reversed. A number
// at the start is enough, which places "3 4" between 2 and 12 and leaves "2x" in front of the "2"
// that followed it.
TEST_F(FastPathAgreementTest, NumericSortsKeepTheGeneralResults) { ExpectScripts(kSortCases); }

// With a numberFormat of "0.00", a[1] has the key "1", since the written 1 keeps its text, while
// a[i] with i made by 1 * 1 has the key "1.00". Storing, adding and reading must settle on the
// same name, or an add would create a second entry. In the row with a[1 + 1] the value goes 2, 3
// and then 4.00 on reading, and the one key is "2.00".
TEST_F(FastPathAgreementTest, KeysAreTheSameTextEverywhere) { ExpectScripts(kKeyTextCases); }

// Multiplying by 1 makes the index a number and not written text, which these rows depend on. The
// rows with handlers show where text is made: g returns its parameter, still a number, and the
// caller's "0.00" turns it into "1.00", whereas h joins it with an empty text under its own
// default format and returns "1". In the row with p[q], adding 1 to q after the store makes the
// final read use key 3 and not 2.
TEST_F(FastPathAgreementTest, IndexKeysKeepTheGeneralResults) { ExpectScripts(kIndexKeyCases); }

TEST_F(FastPathAgreementTest, LinesFollowEditsOfTheirText) { ExpectScripts(kChunkEditCases); }

// Growing a text in place is allowed just while no other variable sees it. In the loop row u takes
// t before each addition, so u is one addition behind at the end: "abcbcbc|abcbc". The atan2 rows
// use the sign of the result to show the sign of a zero that text would hide: "-0" read from text
// acts as plain zero and gives 3.141593, while 0 * -1 keeps its minus sign and gives -3.141593.
TEST_F(FastPathAgreementTest, SharedTargetsKeepTheirText) { ExpectScripts(kSharedTargetCases); }

// In the first row the outer call puts 300 into mine and adds it to total, then passes mine on.
// The next level adds its own 299 to it, so the result is "300,599" and total stays at 300. A
// parameter bound to the wrong level, or to storage that moved as the frames grew, would change
// these sums. The other rows count levels: depth 200 gives 201 and depth 150 gives 151 letters, as
// level 0 adds its share too.
TEST_F(FastPathAgreementTest, FramesPassTheirLocalsByReference) { ExpectScripts(kFrameCases); }

// Whole numbers at every edge of a power of ten and of two below 2^50, both signs, made text by
// a join, by a put after and by a counter: the digits std::to_string gives.
TEST_F(FastPathAgreementTest, WholeNumbersAtDigitEdgesAreTheirDigits)
{
    // Collects the values without signs; both signs are added when the scripts are made. Some
    // numbers near the start occur more than once, such as 1, 2 and 3, which merely repeats a
    // script and needs no filtering.
    std::vector<long long> values;
    // Takes p from 1 to 10^15, the last power of ten below 2^50, and adds the numbers just before
    // and after it: 9, 10, 11, then 99, 100, 101 and so on. These are the places where the count
    // of digits changes. The first pass gives 0, 1 and 2, so zero is covered here. The step to
    // 10^16 that ends the loop still fits in a long long.
    for (long long p = 1; p < (1LL << 50); p *= 10)
        values.insert(values.end(), {p - 1, p, p + 1});
    // Goes up to bit 49, giving among others 2147483647, 2147483648 and 2147483649 around 2^31 and
    // the same three around 2^32, where a conversion through a 32-bit integer would go wrong. The
    // constants are 1LL because shifting a plain int this far is not defined where an int has 32
    // bits.
    for (int bit = 1; bit < 50; bit++)
        values.insert(values.end(), {(1LL << bit) - 1, 1LL << bit, (1LL << bit) + 1});
    // There are 48 values from the powers of ten and 147 from the powers of two. With both signs
    // that makes 390 short scripts, so the body built below is kept to a few statements.
    for (long long v : values)
    {
        // Negating cannot overflow, as the largest value is 10^15 + 1. For 0 both entries are the
        // same, because an integer has no negative zero, so the text "-0" never arises here.
        for (long long x : {v, -v})
        {
            // The digits come from the C++ library and not from the interpreter, which makes them
            // an independent expectation. A fault shared by all the interpreter's paths would
            // still show, unlike in the tests that compare one script with another.
            std::string text = std::to_string(x);
            // Names the number rather than the script, since the body is the same for each value
            // and the number is what a failure has to identify.
            SCOPED_TRACE(text);
            // The factor 1 turns the written digits into a number, as a literal would keep its own
            // text and test nothing. For 10 the steps are: x is 10, c is 9 and then 10 by the
            // counter, so the add itself crosses the change in digits. Clearing t first matters
            // because a put after adds to what is there. The last line joins "10|" from the put
            // after, c, and x made text by a join.
            std::string body = "put " + text + " * 1 into x\nput x - 1 into c\nadd 1 to c\nput \"\" into t\n"
                               "put x & \"|\" after t\nput t & c & \"|\" & (x & \"\")";
            // For 10 the expected text is "10|10|10": the put after, the counter and the join, in
            // that order, so the place of a wrong part tells which conversion failed. The pointer
            // taken from the joined string stays valid for the call, because the temporary lives
            // until the end of the full expression.
            ExpectScript(body.c_str(), (text + "|" + text + "|" + text).c_str(), kRuns, "");
        }
    }
}

// A value as an argument: a number as the number arithmetic makes (held as a plain number, as
// arguments usually are), a text as written.
std::string Argument(const char *value)
{
    // A value that starts with a quote is already a script text and is passed as it is, including
    // the quoted empty text. Anything else is wrapped, so "-2.5" becomes (-2.5) * 1. Without the
    // product the literal would arrive with its written text. The parentheses make the sign part
    // of the factor whatever the order of the operators. The value must be a valid, terminated
    // string, since its first character is read unchecked.
    return value[0] == '"' ? std::string(value) : std::string("(") + value + ") * 1";
}

// Every pair of operand kinds a comparison reads by code of its own (a local, a global, a
// parameter, a number literal) under each comparison, for numbers, numbers at the tolerance,
// texts that are numbers, texts that are not and empty, against the same comparisons of elements.
TEST_F(FastPathAgreementTest, ComparisonsOfEachPairOfOperandKindsDecideAsElements)
{
    // A pair of values as script source, so that the same spelling can go into an argument and
    // straight into a comparison. Texts therefore carry their own quotes inside the C++ string.
    struct Values
    {
        // Neither may be null, as both are joined into strings below. The left value supplies the
        // first operand in all its four forms and the right value the second, so the two are never
        // swapped; a pair that matters both ways round needs two entries.
        const char *left, *right; // as passed and as written in a literal
    };
    // Beyond ordinary numbers the pairs cover 1 against a value close to the tolerance, a number
    // against its own text, a word against a number, a text with blanks, the empty text against 0,
    // the two zeros, and two magnitudes six hundred powers of ten apart. The texts on the left go
    // in as arguments unchanged, so they test operands that hold no plain number at all.
    const Values kValues[] = {{"3", "3"},         {"3", "4"},          {"4", "-3"},   {"1", "1.000000000000002"},
                              {"-2.5", "\"-2.5\""}, {"\"abc\"", "3"},    {"\" 5 \"", "5"}, {"\"\"", "0"},
                              {"0", "-0"},        {"1e300", "1e-300"}};
    // Equality and order are separate entries because an answer within the tolerance must suit all
    // six: values that count as equal must also satisfy "<=" and ">=" and fail "<" and ">". The
    // number of entries enters the expected length checked below, 4 * 4 * 6.
    const char *const kOperators[] = {"=", "<>", "<", "<=", ">", ">="};
    // One script per side is built for each pair and holds all the combinations, so the ten pairs
    // need twenty runs rather than one for each comparison.
    for (const Values &v : kValues)
    {
        // The scripts are too long to be a useful label, so the two values are named instead. A
        // failure is then placed by this line together with the position of the first letter that
        // differs.
        SCOPED_TRACE(std::string(v.left) + " " + v.right);
        // The order is tied to the elements of the general script: a[0], a[1] and a[2] all hold p,
        // and a[3] holds the literal. Entry 3 is written into the comparison as source, so there
        // the operand is a literal and not a variable.
        const std::string lefts[] = {"xl", "gl", "p", v.left};
        // Mirrors the left list with the names of the second operand, and b[0] to b[3] stand for
        // these in the general script. Both lists must keep the same length as the loops below,
        // which count to 4.
        const std::string rights[] = {"xr", "gr", "q", v.right};
        // Both texts are filled in the same loops, so statement number n on one side is the twin
        // of statement number n on the other.
        std::string fast, general;
        // The nesting decides where an answer lands in the outcome: counting from 0, the letter is
        // at l * 24 + r * 6 + the place of the operator. A difference at 31, for example, is 24 +
        // 6 + 1, which is gl <> gr. Changing the order of the loops keeps the test valid but
        // changes this way of reading a failure.
        for (size_t l = 0; l < 4; l++)
            for (size_t r = 0; r < 4; r++)
                for (const char *op : kOperators)
                {
                    // Each comparison adds exactly one letter whichever way it goes. That keeps
                    // the answers aligned and makes the length of the outcome known in advance. A
                    // false comparison that added nothing would shift all later letters.
                    fast += "if " + lefts[l] + " " + op + " " + rights[r] + " then put \"T\" after r else put \"F\" after r\n";
                    // The general twin is also an "if", so the two scripts differ in where the
                    // operands are held and not in how the answer is used. For l = 1, r = 3 and
                    // "<" it reads if a[1] < b[3].
                    general += std::string("if a[") + std::to_string(l) + "] " + op + " b[" + std::to_string(r) +
                               "] then put \"T\" after r else put \"F\" after r\n";
                }
        // Shared by both scripts, so h receives its arguments in the same way on each side. For
        // the values 3 and 4 the call is h((3) * 1, (4) * 1), which hands over two plain numbers.
        std::string call = "on test\nput h(" + Argument(v.left) + ", " + Argument(v.right) + ")\nend test\n";
        // The four kinds are set from the parameters before any comparison: xl and xr are locals
        // of h, gl and gr are declared global, and p and q are used directly. Putting into the
        // globals at the start of each script matters, since a value from an earlier pair must not
        // decide a comparison of this one.
        std::string fast_script = call + "function h p, q\nglobal gl, gr\nput p into xl\nput q into xr\nput p into gl\n"
                                         "put q into gr\n" + fast + "return r\nend h";
        // The loop from 0 to 2 gives each element the same value its twin has, and index 3 is set
        // from the source text, so the literal's own kind of value is kept: a quoted literal stays
        // a text. The array indexes have to match the positions in the two lists of operands.
        std::string general_script = call + "function h p, q\nrepeat with i = 0 to 2\nput p into a[i]\nput q into b[i]\n"
                                            "end repeat\nput " + v.left + " into a[3]\nput " + v.right + " into b[3]\n" +
                                     general + "return r\nend h";
        // Run first and used as the reference. None of the six operators is expected to fail for
        // any of these pairs, not even for a word against a number.
        std::string expected = Outcome(general_script.c_str());
        // There are 4 * 4 * 6 = 96 answers of one letter each. A script stopped by an error would
        // give something like "error 396", nine characters, and so be caught here. The check is
        // fatal: without a full set of answers the comparison after it would have no meaning, and
        // the test stops at this pair.
        ASSERT_EQ(expected.size(), 96u) << expected;
        // Non-fatal, so the pairs that follow are still tried. Since both outcomes should have 96
        // letters, a shorter one here means that the fast script itself failed or did not parse.
        EXPECT_EQ(Outcome(fast_script.c_str()), expected);
    }
}

// Sums, differences and products of locals, parameters and number literals, asked for their plain
// number as call arguments and returns, against the same arithmetic of elements; texts that are
// numbers and a product too large take the general path on both sides.
TEST_F(FastPathAgreementTest, ArithmeticOfEachPairOfOperandKindsGivesWhatElementsGive)
{
    // Like the pairs of the comparison test, with one field more, because arithmetic on some
    // values is meant to fail while a comparison always has an answer.
    struct Values
    {
        // Written as script source, quotes included, and used both inside arguments and as literal
        // operands. They are joined into strings, so neither may be null.
        const char *left, *right;
        // Null means that the script must run to its end. Otherwise this is the beginning the
        // general outcome must have; "error " leaves the code open here, while the later
        // comparison of the two sides still demands the same code from both.
        const char *outcome; // the outcome when not the fast sides' own
    };
    // For 1e200 with itself the sum and the difference are ordinary numbers, but the product would
    // be 1e400, beyond what a double can hold. The script therefore gets through two operators
    // before the third one stops it. The quoted 7 reaches the arithmetic as a text and must count
    // as the number.
    const Values kValues[] = {{"3", "4", nullptr},       {"2.5", "-1", nullptr}, {"\"7\"", "2", nullptr},
                              {"-0", "0", nullptr},      {"0.1", "0.2", nullptr}, {"1e200", "1e200", "error "}};
    // Division is not among them, so a zero operand, as in the pair of zeros, cannot make a script
    // fail. The count of three goes into the 27 results expected below.
    const char *const kOperators[] = {"+", "-", "*"};
    // Builds two scripts for each pair and runs each once. The second pair of loops is smaller
    // than in the comparison test because globals are left out here.
    for (const Values &v : kValues)
    {
        // The pair is the quickest way to find the failing entry, since all the scripts share one
        // shape and differ just in these two values.
        SCOPED_TRACE(std::string(v.left) + " " + v.right);
        // Position 0 is a local, 1 a parameter and 2 the literal itself. In the general script
        // a[0] and a[1] hold p and a[2] the literal, so the positions have to stay in step with
        // that.
        const std::string lefts[] = {"xl", "p", v.left};
        // The same three kinds for the second operand, paired with b[0] to b[2].
        const std::string rights[] = {"xr", "q", v.right};
        // Declared inside the loop over the values, so each pair starts from empty statement lists
        // and results of the pair before cannot carry over.
        std::string fast, general;
        // Results come out in groups of three operators for each right operand and nine for each
        // left one. Counting from 0, the entry before semicolon number l * 9 + r * 3 + operator
        // belongs to that combination.
        for (size_t l = 0; l < 3; l++)
            for (size_t r = 0; r < 3; r++)
                for (const char *op : kOperators)
                {
                    // Spliced twice into the statement below, so each expression is evaluated anew
                    // for each of the two calls. For l = 0 and r = 2 with the values 3 and 4 it
                    // reads xl + 4.
                    std::string e = lefts[l] + " " + op + " " + rights[r];
                    // Placing the expression directly in the argument list is what asks for its
                    // plain number; storing it in a variable first would take another way. With 3
                    // and 4, id(xl + xr) puts 7. The comma separates the two calls and the
                    // semicolon closes the entry, so adjoining digits cannot be mistaken for one
                    // another.
                    fast += "put id(" + e + ") & \",\" & back(" + e + ") & \";\" after r\n";
                    // The twin with elements in place of the named operands. Just the operands
                    // change, and the calls around them stay the same.
                    std::string g = "a[" + std::to_string(l) + "] " + op + " b[" + std::to_string(r) + "]";
                    // Must match the layout of the fast statement to the last separator, because
                    // the two outcomes are compared as whole texts.
                    general += "put id(" + g + ") & \",\" & back(" + g + ") & \";\" after r\n";
                }
        // Holds what both scripts have in common: the handler that calls h, and id, which hands
        // its argument straight back. As id does no arithmetic, a difference in its part of an
        // entry comes from how the argument was worked out or passed.
        std::string call = "on test\nput h(" + Argument(v.left) + ", " + Argument(v.right) + ")\nend test\n"
                           "function id n\nreturn n\nend id\n";
        // The function back has arithmetic on a literal and a parameter directly after "return",
        // which asks for a plain number at the point of returning. That is why it is defined
        // separately for each script, unlike id.
        std::string fast_script = call + "function back p, q\nreturn " + v.left + " - q\nend back\n"
                                         "function h p, q\nput p into xl\nput q into xr\n" + fast + "return r\nend h";
        // Here back first moves its operands into elements and returns their difference, so the
        // returned expression has the general form as well. In h the loop fills positions 0 and 1
        // and the literals go to position 2, matching the lists of three operands above.
        std::string general_script = call + "function back p, q\nput " + v.left + " into a[1]\nput q into b[1]\n"
                                            "return a[1] - b[1]\nend back\n"
                                            "function h p, q\nrepeat with i = 0 to 1\nput p into a[i]\n"
                                            "put q into b[i]\nend repeat\nput " + v.left + " into a[2]\nput " + v.right +
                                     " into b[2]\n" + general + "return r\nend h";
        // Run before the fast script and checked on its own first, so that a failure message
        // separates a bad reference from a disagreement between the two sides.
        std::string expected = Outcome(general_script.c_str());
        // For the pair that must fail, the prefix shows that the product did stop the script. For
        // the others the semicolons are counted, one for each of 3 * 3 * 3 = 27 entries; the
        // length cannot be used here, as results have different numbers of digits. An outcome that
        // is an error has no semicolons and fails the count.
        if (v.outcome != nullptr)
            EXPECT_EQ(expected.rfind(v.outcome, 0), 0u) << expected;
        else
            EXPECT_EQ(std::count(expected.begin(), expected.end(), ';'), 27) << expected;
        // Also covers the failing pair: both outcomes are then "error " with a code, so the fast
        // side must raise the same innermost error and not just any error.
        EXPECT_EQ(Outcome(fast_script.c_str()), expected);
    }
}

// Frames of calls: up to the parameters kept in the frame and beyond, more arguments than
// parameters, by-reference parameters beside value ones, "it" and declared locals fresh in every
// level of a recursion, and a local a "do" text declares while the call runs.
const Case kFrameBindingCases[] = {
    {"on test\nput f4(1, 2, 3, 4) & \"|\" & f4(1, 2, 3, 4, 5, 6)\nend test\n"
     "function f4 a, b, c, d\nreturn a + b + c + d & \":\" & paramCount() & param(6)\nend f4",
     "10:4|10:66", kRuns, ""},
    {"on test\nput f6(1, 2, 3, 4, 5, 6) & \"|\" & f6(1, 2)\nend test\n"
     "function f6 a, b, c, d, e, f\nreturn a & b & c & d & e & f & \":\" & paramCount()\nend f6",
     "123456:6|12:2", kRuns, ""},
    {"on test\nput 1 into x\nput 2 into y\nput m(x, y, 3) & \"|\" & x & y\nend test\n"
     "function m a, @b, c\nput a + c into b\nadd 1 to a\nreturn a & b\nend m",
     "24|14", kRuns, ""},
    {"on test\nput empty into msg\nput rec(3) into r\nput r after msg\nend test\nfunction rec n\nlocal k = 5\n"
     "put it & k & \",\" after msg\nget n\nadd n to k\nif n > 0 then put rec(n - 1) into z\nreturn it & k\nend rec",
     "5,5,5,5,38", kRuns, ""},
    {"on test\nput dl(2) & \"|\" & dl(0)\nend test\nfunction dl n\nif n > 0 then do \"put n * 3 into z\"\n"
     "if n > 0 then put dl(n - 1) into w\nif n > 0 then do \"put z after w\"\nreturn n & w\nend dl",
     "21036|0", kRuns, ""},
    // Locals up to the records the frame keeps ("it" and three) and one past them, fresh in every
    // level, the larger frame also growing by a local a "do" text declares.
    {"on test\nput l3(2) & \"|\" & l4(2)\nend test\n"
     "function l3 n\nlocal a = 1\nlocal b = 2\nlocal c\nput n into c\nif n > 0 then put l3(n - 1) into a\n"
     "return a & b & c\nend l3\n"
     "function l4 n\nlocal a = 1\nlocal b = 2\nlocal c\nlocal d = 4\nput n into c\n"
     "if n > 0 then put l4(n - 1) into a\ndo \"local q = 9\" & return & \"put q after d\"\nreturn a & b & c & d\nend l4",
     "1202122|1204921492249", kRuns, ""},
};

// The "do" row can be traced by hand. At level 2, z is 6 and w takes the result of level 1. There
// z is 3 and w takes "0" from level 0, so level 1 returns "1" & "03". Level 2 adds its own 6 and
// returns "2" & "1036", giving "21036". A z shared between levels would put the wrong digit at the
// end. In the row with rec, "it" is empty and k is 5 on entry to each of the four levels.
TEST_F(FastPathAgreementTest, FramesBindTheirParametersAndLocals) { ExpectScripts(kFrameBindingCases); }

// Call results as operands of arithmetic, evaluated at once (a call gives no plain number without
// running): each operator and the unary minus over numbers, number texts, empty, arrays and a
// by-reference argument the call changes, against the same arithmetic of elements holding the
// results; then texts that are no number, arrays where a number must stand and a failure inside
// the call, which must fail with the same error.
const char *const kIdentity = "function f n\nreturn n\nend f\nfunction g @p\nadd 1 to p\nreturn p\nend g";

// The last row pins the order of evaluation. With x at 1, g(x) makes it 2 and returns 2, and the x
// to the right of it is read afterwards, so the sum is 4. In x * g(x) the left operand is read as
// 2 before the call makes x 3, so the product is 6. The whole text is "4,2,6,3". The bodies are
// bare statements, as the test adds the handler lines and the functions.
const Agreement kCallOperandAgreements[] = {
    {"put -f(2) & \",\" & -f(\"3\") & \",\" & -f(empty) & \",\" & f(2) * f(\"1e1\") - f(1) & \",\" & f(7) / f(2) & "
     "\",\" & f(7) div f(2) & \",\" & f(7) mod f(2) & \",\" & f(2) ^ f(3) & \",\" & (f(0.1) + f(0.2) = 0.3)",
     "put f(2) into a[1]\nput f(\"3\") into a[2]\nput f(empty) into a[3]\nput f(\"1e1\") into a[4]\nput f(1) into a[5]\n"
     "put f(7) into a[6]\nput f(3) into a[7]\nput f(0.1) into a[8]\nput f(0.2) into a[9]\n"
     "put -a[1] & \",\" & -a[2] & \",\" & -a[3] & \",\" & a[1] * a[4] - a[5] & \",\" & a[6] / a[1] & \",\" & "
     "a[6] div a[1] & \",\" & a[6] mod a[1] & \",\" & a[1] ^ a[7] & \",\" & (a[8] + a[9] = 0.3)"},
    {"put 1 into a[1]\nput 2 into a[2]\nput f(a) + 1 into b\nput f(a) * f(a) into c\nput f(a) - f(1) into d\n"
     "put 3 * f(a) into e\ncombine b using comma\ncombine c using comma\ncombine d using comma\ncombine e using comma\n"
     "put b & \"|\" & c & \"|\" & d & \"|\" & e",
     "put 1 into a[1]\nput 2 into a[2]\nput a + 1 into b\nput a * a into c\nput a - 1 into d\nput 3 * a into e\n"
     "combine b using comma\ncombine c using comma\ncombine d using comma\ncombine e using comma\n"
     "put b & \"|\" & c & \"|\" & d & \"|\" & e"},
    {"put 1 into x\nput g(x) + x & \",\" & x & \",\" & x * g(x) & \",\" & x",
     "put 1 into x\nput g(x) into a[1]\nput a[1] + x & \",\" & x & \",\" into r\nput x into a[2]\nput g(x) into a[3]\n"
     "put r & a[2] * a[3] & \",\" & x"},
};

// The general body of each row stores the call's result first and does the arithmetic after it. In
// the row with 1 / 0 it therefore fails while storing, whereas the fast body fails in the middle
// of an addition; the innermost code has to be the same all the same. The row with f(b) passes an
// array whole, and its general body keeps the result in the plain variable a, because there the
// array itself is the operand.
const Agreement kFailingCallOperandAgreements[] = {
    {"put f(\"abc\") + 1", "put f(\"abc\") into a[1]\nput a[1] + 1"},
    {"put 1 - f(\"abc\")", "put f(\"abc\") into a[1]\nput 1 - a[1]"},
    {"put -f(\"abc\")", "put f(\"abc\") into a[1]\nput -a[1]"},
    {"put 2 * f(\"1,2\")", "put f(\"1,2\") into a[1]\nput 2 * a[1]"},
    {"put 1 into b[1]\nput 1 - f(b)", "put 1 into b[1]\nput f(b) into a\nput 1 - a"},
    {"put f(1e200) * f(1e200)", "put f(1e200) into a[1]\nput a[1] * a[1]"},
    {"put 1 + f(1 / 0)", "put f(1 / 0) into a[1]\nput 1 + a[1]"},
};

// One helper checks both tables, so the rows that succeed and the rows that fail are built and
// compared in exactly the same way and differ in a single flag.
TEST_F(FastPathAgreementTest, CallResultsAsOperandsGiveWhatElementsGive)
{
    // Both bodies with the same functions; the general outcome is an error exactly when expected.
    auto agree = [this](const Agreement &a, bool fails) {
        // Labels the row by its short body, before the handler lines and the shared functions are
        // added, so the message shows just what is particular to it.
        SCOPED_TRACE(a.fast);
        // The handler lines are written out because the functions have to follow the handler in
        // the same script. A row must therefore not contain an "end test" or define f or g itself.
        std::string fast = std::string("on test\n") + a.fast + "\nend test\n" + kIdentity;
        // Uses the same frame and the same functions, so f and g behave alike on both sides and
        // the place where their results are used is the one difference.
        std::string general = std::string("on test\n") + a.general + "\nend test\n" + kIdentity;
        // The reference outcome, which for the second table is itself an error text such as "error
        // 394".
        std::string expected = Outcome(general.c_str());
        // For failing rows this compares the codes, so a fast path that noticed the bad operand
        // but reported another error would be caught.
        EXPECT_EQ(Outcome(fast.c_str()), expected);
        // Compares two truth values, so it works both ways: a row of the first table must not
        // fail, and a row of the second must. Without it a failing row that began to succeed on
        // both sides would go on passing while no longer testing any error.
        EXPECT_EQ(expected.rfind("error ", 0) == 0, fails) << expected;
        // Needed beside the check above because a parse failure does not begin with "error ". For
        // a row expected to succeed, a slip that keeps both bodies from parsing with the same
        // message would otherwise satisfy the two checks before this one.
        EXPECT_EQ(expected.rfind("does not parse", 0), std::string::npos) << expected;
    };
    // The flag is false, so an outcome that starts with "error " is a failure of the row even if
    // both bodies agree on it.
    for (const Agreement &a : kCallOperandAgreements)
        agree(a, false);
    // The flag is true, so these rows must stop with an error, and each body should contain a
    // single cause of failure. With two, the code could come from either and the order of
    // evaluation would decide which.
    for (const Agreement &a : kFailingCallOperandAgreements)
        agree(a, true);
}

// How a handler's statements end it: a return inside "if" and after it, exit from the handler,
// "exit to top" in a callee (the callers stop too, without an error), "pass" from a function with
// no handler further on, "next repeat" and "exit repeat" outside a loop, and a failing statement
// whose error carries the handler's name. A function that ends without "return" gives empty, not
// the last call's value.
const Case kBodyEndCases[] = {
    {"on test\nput ret(1) & ret(0) & \"|\" & ex(0) & ex(1)\nend test\nfunction ret n\nif n = 1 then return \"a\"\n"
     "return \"b\"\nend ret\nfunction ex n\nif n = 1 then exit ex\nreturn \"c\"\nend ex",
     "ab|c", kRuns, ""},
    {"on test\nput \"s\" into msg\ntop\nput \"not reached\" into msg\nend test\non top\nput \"t\" after msg\nexit to top\n"
     "put \"u\" after msg\nend top",
     "st", kRuns, ""},
    {"on test\nput ret(0) & passes()\nend test\nfunction ret n\nreturn \"b\"\nend ret\n"
     "function passes\npass passes\nreturn 1\nend passes",
     "bb", kRuns, ""},
    {"on test\nput nr()\nend test\nfunction nr\nnext repeat\nreturn 1\nend nr",
     "", kExecError, "241"},
    {"on test\nput xr()\nend test\nfunction xr\nexit repeat\nreturn 1\nend xr",
     "", kExecError, "241"},
    {"on test\ntry\nput fails(1)\ncatch e\nput line 3 of e\nend try\nend test\nfunction fails n\nput n / 0 into r\n"
     "return r\nend fails",
     "241,9,1,fails", kRuns, ""},
};

TEST_F(FastPathAgreementTest, StatementsEndTheirHandlerAsWritten) { ExpectScripts(kBodyEndCases); }

} // namespace
