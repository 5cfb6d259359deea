// Behaviours the interpreter's fast paths must keep, run from handler texts: line and item
// look-ups that resume where the last one stopped, after the text, the delimiter or the case
// option changes; numbers made text without printf under the numberFormat; chains of "&" and
// "&&" joined in one pass; values shared between variables and elements, and keys evaluated once. Each case is the body of handler "test"; what it puts is the text of "msg".

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "modules/global_properties.h"
#include "objects/startup_tables.h"
#include "platform/environment.h"
#include "support/script_runner.h"

namespace
{

using Case = ScriptCase;
constexpr ScriptOutcome kRuns = ScriptOutcome::kRuns;

// Cases set the delimiters and the case option through the global property table, wired as the
// engine wires it.
class FastPathsTest : public ScriptTest
{
};

const Case kChunkPositionCases[] = {
    // Walking forward, then back, then past the end.
    {"put \"a\" & return & \"b\" & return & \"c\" into t\n"
     "put line 2 of t & line 3 of t & line 1 of t & \"[\" & line 4 of t & \"]\" & line 3 of t",
     "bca[]c", kRuns, ""},
    // The text changes between look-ups: in place, by appending, by deleting a line.
    {"put \"a,b,c\" & return & \"d\" & return & \"e\" into t\nput line 2 of t into r\n"
     "put \"xy\" into line 1 of t\nput r & line 2 of t & line 1 of t",
     "ddxy", kRuns, ""},
    {"put \"a\" & return & \"b\" into t\nput line 2 of t into r\nput \"c\" after t\nput r & line 2 of t",
     "bbc", kRuns, ""},
    {"put \"a\" & return & \"b\" & return & \"c\" into t\nput line 3 of t into r\ndelete line 1 of t\n"
     "put r & line 2 of t & \"[\" & line 3 of t & \"]\"",
     "cc[]", kRuns, ""},
    {"put \"1 2 3\" & return & \"4 5 6\" into t\nput word 2 of line 2 of t into r\n"
     "put \"x\" into word 2 of line 2 of t\nput r & word 2 of line 2 of t & line 2 of t",
     "5x4 x 6", kRuns, ""},
    // A copy shares the text until one of them changes.
    {"put \"a\" & return & \"b\" & return & \"c\" into t\nput t into u\nput line 2 of t into r\n"
     "put \"z\" into line 2 of u\nput r & line 2 of t & line 2 of u & line 3 of u",
     "bbzc", kRuns, ""},
    // Lines of one line, then of the whole text.
    {"put \"a,b\" & return & \"c,d\" & return & \"e,f\" into t\n"
     "put item 2 of line 2 of t & item 2 of line 3 of t & line 2 of t",
     "dfc,d", kRuns, ""},
    {"put \"a,b\" & return & \"c,d\" & return & \"e,f\" into t\nput line 2 of t into r\n"
     "put r & \"|\" & line 2 to 3 of t & \"|\" & line -1 of t",
     "c,d|c,d\ne,f|e,f", kRuns, ""},
    // A new delimiter or case option cuts the same text anew.
    {"put \"a,b;c,d\" into t\nput item 2 of t into r\nset the itemDelimiter to \";\"\n"
     "put r & \"|\" & item 2 of t",
     "b;c|c,d", kRuns, ""},
    {"put \"aXbxc\" into t\nset the lineDelimiter to \"x\"\nput line 2 of t into r\n"
     "set the caseSensitive to true\nput r & \"|\" & line 2 of t",
     "b|c", kRuns, ""},
    // A line past the end, stored into, after a look-up.
    {"put \"a\" & return & \"b\" into t\nput line 2 of t into r\nput \"d\" into line 4 of t\n"
     "put r & \"|\" & line 3 of t & \"|\" & line 4 of t & \"|\" & the number of lines of t",
     "b||d|4", kRuns, ""},
    // A text that ends with its delimiter.
    {"put \"a\" & return & \"b\" & return into t\nput line 2 of t & \"[\" & line 3 of t & \"]\" & line 1 of t",
     "b[]a", kRuns, ""},
    // A loop walks a long text line by line.
    {"repeat with i = 1 to 300\nput i & return after t\nend repeat\nput 0 into s\n"
     "repeat with i = 1 to 300\nadd line i of t to s\nend repeat\nput s & \"|\" & line 150 of t",
     "45150|150", kRuns, ""},
};

TEST_F(FastPathsTest, LineAndItemLookUpsFollowTheText)
{
    ExpectScripts(kChunkPositionCases);
}

// Numbers become text under the numberFormat: widths, "-0", large and tiny reals.
const Case kNumberTextCases[] = {
    {"set the numberFormat to \"00.00\"\nput 3.14159 * 1", "03.14", kRuns, ""},
    {"set the numberFormat to \"0.###\"\nput 2 / 3", "0.667", kRuns, ""},
    {"set the numberFormat to \"#.00\"\nput 5 * 1", "5.00", kRuns, ""},
    {"set the numberFormat to \"000\"\nput -0.4 * 1 & \",\" & -7 * 1 & \",\" & 1234 * 1", "00,-07,1234", kRuns, ""},
    {"put -0.0000001 * 1 & \",\" & 0 * -1 & \",\" & -1e-300 * 1", "0,0,0", kRuns, ""},
    {"put 1e15 * 10 & \",\" & 2 ^ 60 & \",\" & 1e-300 * 1 & \",\" & 0.1 + 0.2", "10000000000000000,1152921504606846976,0,0.3",
     kRuns, ""},
    {"put -123456.5 * 1 & \",\" & 1 / 8 & \",\" & 2.5e-7 * 4", "-123456.5,0.125,0.000001", kRuns, ""},
    {"repeat with i = 1 to 3\nput i * 10 & \",\" after r\nend repeat\nput r", "10,20,30,", kRuns, ""},
    // Whole numbers on both sides of 32 bits and of 15 digits, and their signs, made text in a join
    // appended to its target, in a join, and alone; the grouped chain takes the general path.
    {"repeat for each item n in \"0,-0,7,-7,99,100,4294967295,4294967296,-4294967297,999999999999999,\"\n"
     "put n * 1 into x\nput x & \",\" after t\nput (x & \",\") after u\nend repeat\nput t & \"|\" & (t = u)",
     "0,0,7,-7,99,100,4294967295,4294967296,-4294967297,999999999999999,|true", kRuns, ""},
    {"put 1e15 * 1 into x\nput -1e15 * 1 into y\nput 2 ^ 53 + 1 into z\nput x && y && z", "1000000000000000 -1000000000000000 9007199254740992",
     kRuns, ""},
    // Widths and fixed decimals keep whole numbers from the digit loop; "#" widths do not.
    {"set the numberFormat to \"#.###\"\nput 12 * 1 into x\nput 0 - 3 into y\nput x & \",\" & y & \",\" & 2 / 3 after t\n"
     "set the numberFormat to \"0000.0\"\nput 12 * 1 into x\nput -0.01 * 1 into y\nput \"|\" & x & \",\" & y after t\nput t",
     "12,-3,0.667|0012.0,000.0", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput 1e300 * 10 into x\nput 1e-300 / 1e10 into y\nput x * 0 & \",\" & y & \",\" & -y",
     "0.00,0.00,0.00", kRuns, ""},
};

TEST_F(FastPathsTest, NumbersBecomeTextUnderTheNumberFormat)
{
    ExpectScripts(kNumberTextCases);
}

// A whole number joined at the default numberFormat is written by its digits alone, and a short
// literal's text copied once into its node; what the joins give is what the unchanged engine gave.
const Case kJoinedNumberAndLiteralCases[] = {
    // Whole numbers at the edges of every digit count, of 31, 32 and 53 bits, halves, values just off
    // whole numbers, -0 and tiny reals, appended under formats set one after another.
    {"put \"0,-0,1,9,10,99,100,999,1000,9999,10000,99999,100000,999999,1000000,9999999,10000000,99999999,"
     "100000000,999999999,1000000000,2147483647,2147483648,4294967295,4294967296,9007199254740993,1e15,1e"
     "16,2.5,-0.5,-1,-4294967295,0.9999999,4294967295.5,4294967294.9999999,123456.9999996,1e-300\" into vals\n"
     "repeat for each item f in \"0.######,0.00,#,000,0.#,0.######\"\n"
     "set the numberFormat to f\n"
     "repeat for each item n in vals\n"
     "put n * 1 into x\n"
     "put x & \",\" after t\n"
     "end repeat\n"
     "put \"|\" after t\n"
     "end repeat\n"
     "put t",
     "0,0,1,9,10,99,100,999,1000,9999,10000,99999,100000,999999,1000000,9999999,10000000,99999999,1000000"
     "00,999999999,1000000000,2147483647,2147483648,4294967295,4294967296,9007199254740992,10000000000000"
     "00,10000000000000000,2.5,-0.5,-1,-4294967295,1,4294967295.5,4294967295,123457,0,|0.00,0.00,1.00,9.0"
     "0,10.00,99.00,100.00,999.00,1000.00,9999.00,10000.00,99999.00,100000.00,999999.00,1000000.00,999999"
     "9.00,10000000.00,99999999.00,100000000.00,999999999.00,1000000000.00,2147483647.00,2147483648.00,42"
     "94967295.00,4294967296.00,9007199254740992.00,1000000000000000.00,10000000000000000.00,2.50,-0.50,-"
     "1.00,-4294967295.00,1.00,4294967295.50,4294967295.00,123457.00,0.00,|0,0,1,9,10,99,100,999,1000,999"
     "9,10000,99999,100000,999999,1000000,9999999,10000000,99999999,100000000,999999999,1000000000,214748"
     "3647,2147483648,4294967295,4294967296,9007199254740992,1000000000000000,10000000000000000,2,0,-1,-4"
     "294967295,1,4294967296,4294967295,123457,0,|000,000,001,009,010,099,100,999,1000,9999,10000,99999,1"
     "00000,999999,1000000,9999999,10000000,99999999,100000000,999999999,1000000000,2147483647,2147483648"
     ",4294967295,4294967296,9007199254740992,1000000000000000,10000000000000000,002,00,-01,-4294967295,0"
     "01,4294967296,4294967295,123457,000,|0,0,1,9,10,99,100,999,1000,9999,10000,99999,100000,999999,1000"
     "000,9999999,10000000,99999999,100000000,999999999,1000000000,2147483647,2147483648,4294967295,42949"
     "67296,9007199254740992,1000000000000000,10000000000000000,2.5,-0.5,-1,-4294967295,1,4294967295.5,42"
     "94967295,123457,0,|0,0,1,9,10,99,100,999,1000,9999,10000,99999,100000,999999,1000000,9999999,100000"
     "00,99999999,100000000,999999999,1000000000,2147483647,2147483648,4294967295,4294967296,900719925474"
     "0992,1000000000000000,10000000000000000,2.5,-0.5,-1,-4294967295,1,4294967295.5,4294967295,123457,0,|",
     kRuns, ""},
    // A loop's counter across 32 bits in joins of every form, the format changed midway.
    {"repeat with i = 4294967290 to 4294967297\n"
     "put i && \"(\" & i + 0.5 & \")\" & i * 2 after t\n"
     "if i = 4294967293 then set the numberFormat to \"00.0\"\n"
     "end repeat\n"
     "put t & \"|\" & (i & \",\" & -i)",
     "4294967290 (4294967290.5)85899345804294967291 (4294967291.5)85899345824294967292 (4294967292.5)8589"
     "9345844294967293 (4294967293.5)85899345864294967294.0 (4294967294.5)8589934588.04294967295.0 (42949"
     "67295.5)8589934590.04294967296.0 (4294967296.5)8589934592.04294967297.0 (4294967297.5)8589934594.0|"
     "4294967297.0,-4294967297.0",
     kRuns, ""},
    // Literals shorter than, as long as and longer than a literal's copy, repeated, beside numbers,
    // "&&", constants and UTF-16 text.
    {"repeat with i = 1 to 3\n"
     "put \"\" & i & \"a\" & \"abcdefghijklmno\" & \"abcdefghijklmnop\" & \"abcdefghijklmnopq\" after t\n"
     "put \"ab\" && i & quote & \"x y\" & empty & return after t\n"
     "put i & \"abcdefghijklmnopqrstuvwxyz0123456789\" & tab & i after t\n"
     "put (\"[\" & \"]\" & i) & (\"abcdefghijklmnop\" & i) & return after t\n"
     "end repeat\n"
     "put numToCodepoint(1046) & \"ab\" into u\n"
     "put \"cd\" & u & \"ef\" after u\n"
     "put t & the length of t & \",\" & the length of u & (char 6 of u = char 1 of u) & (char 4 to 5 of u"
     ") & (char -3 to -1 of u)",
     "1aabcdefghijklmnoabcdefghijklmnopabcdefghijklmnopqab 1\"x y\n"
     "1abcdefghijklmnopqrstuvwxyz0123456789\t1[]1abcdefghijklmnop1\n"
     "2aabcdefghijklmnoabcdefghijklmnopabcdefghijklmnopqab 2\"x y\n"
     "2abcdefghijklmnopqrstuvwxyz0123456789\t2[]2abcdefghijklmnop2\n"
     "3aabcdefghijklmnoabcdefghijklmnopabcdefghijklmnopqab 3\"x y\n"
     "3abcdefghijklmnopqrstuvwxyz0123456789\t3[]3abcdefghijklmnop3\n"
     "357,10truecdbef",
     kRuns, ""},
};

TEST_F(FastPathsTest, WholeNumbersAndLiteralsJoinAsTheGeneralPathJoinsThem)
{
    ExpectScripts(kJoinedNumberAndLiteralCases);
}

// Chains of "&" and "&&" join in one pass; what they give and the codes a failing operand
// leaves are those of the nodes one by one.
const Case kJoinCases[] = {
    {"put 1.5 & true & empty && 2 & quote & (3 = 3) & 10 / 4", "1.5true 2\"true2.5", kRuns, ""},
    {"put \"a\" & \"b\" & (1 & 2, 3) & \"\"", "ab12,3", kRuns, ""},
    {"put \"x\" into v\nput v & v && v & return & v into v\nput v", "xx x\nx", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput \"n\" && 1 / 4 & \"|\" & 3 * 1", "n 0.25|3.00", kRuns, ""},
};

TEST_F(FastPathsTest, JoinChainsGiveWhatTheirNodesGive)
{
    ExpectScripts(kJoinCases);
    struct Failure
    {
        const char *body;
        const char *codes;
    };
    const Failure kFailures[] = {
        {"put \"a\" & \"b\" & (1 / 0) & \"c\"", "379,239,119,118,465,241,"},
        {"put (1 / 0) && \"b\" & \"c\"", "379,239,116,118,465,241,"},
        {"put \"a\" && \"b\" && (1 / 0)", "379,239,117,465,241,"},
        // A put into a plain variable, whose number is stored in place, fails as any put does.
        {"put 1 into x\nput x / 0 into x", "379,465,241,"},
        {"put 1 into x\nput x / 0", "379,465,241,"},
    };
    for (const Failure &f : kFailures)
    {
        SCOPED_TRACE(f.body);
        ZVExecStatus status;
        ASSERT_TRUE(Run(f.body, status));
        EXPECT_EQ(status, kZVExecStatusError);
        EXPECT_EQ(ErrorCodes(ZVExecutionErrorList).rfind(f.codes, 0), 0u) << ErrorCodes(ZVExecutionErrorList);
    }
}

// "put <chain> after <variable>" appends the chain's parts straight to the variable's text where
// no operand can read or change it; the results and errors are those of building the chain first.
const Case kAppendJoinCases[] = {
    {"put \"x\" into x\nput x & x after x\nput \"-\" && x & x after x\nput x", "xxx- xxxxxx", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput empty into t\nput 1 / 4 into n\nput 3 * 1 into m\n"
     "put \"n\" && n & \"|\" & m & \",\" & 2 after t\nput t",
     "n 0.25|3.00,2", kRuns, ""},
    {"global g\nput empty into g\nrepeat with i = 1 to 3\nput \"l\" && i & return after g\nend repeat\nput g",
     "l 1\nl 2\nl 3\n", kRuns, ""},
    {"put \"ab\" into a\nput \"-\" after a\nput a into b\nput \"c\" & \"d\" after b\nput \"e\" & b after a\n"
     "put a & \"|\" & b",
     "ab-eab-cd|ab-cd", kRuns, ""},
    {"put 5 into t\nput \"a\" & 1 + 1 after t\nput \"b\" & \"c\" after t\nput \"d\" & \"e\" before t\nput t", "de5a2bc",
     kRuns, ""},
    // A parameter by reference as the target, and as an operand naming the target.
    {"on test\nput \"a\" into v\nmore v\nput v\nend test\non more @p\nput \"b\" & \"c\" after p\nend more", "abc",
     kRuns, ""},
    {"on test\nglobal g\nput \"a\" into g\nput \"-\" after g\nmore g\nput g\nend test\n"
     "on more @p\nglobal g\nput p & p after g\nend more",
     "a-a-a-", kRuns, ""},
    // Literals as written (a number literal keeps its text, a constant with a number is formatted),
    // names, UTF-16 text and a long operand in the chain: the same as the chain built first.
    {"put numToCodepoint(945) into w\nput \"\" into t\nput \"\" into u\nset the numberFormat to \"0.00\"\n"
     "put 1.50 & \"q\" && pi & quote & return & empty & w & 2 after t\n"
     "put (1.50 & \"q\" && pi & quote & return & empty & w & 2) after u\n"
     "put t & \"|\" & (t = u) & \"|\" & the length of t",
     "1.50q 3.14\"\n?2|true|14", kRuns, ""},
    {"repeat 1200 times\nput \"ab\" after s\nend repeat\nput \"<\" into t\nput s & \">\" & s after t\n"
     "put the length of t & char 2400 to 2404 of t",
     "4802ab>ab", kRuns, ""},
    // An operand holding an array, or the target unset, takes the general path.
    {"put 1 into a[1]\nput \"x\" into t\nput \"<\" & a & \">\" after t\nput \"y\" & \"z\" after v\nput t & \"|\" & v",
     "x<>|yz", kRuns, ""},
    // A lone literal or variable appended as it stands: the target itself, an unset operand (its
    // name), a text shared with another variable, UTF-16 text, a target or an operand holding a
    // number, a global, and empty texts.
    {"put \"ab\" into t\nput \"c\" after t\nput \"de\" into s\nput s after t\nput t after t\nput zz after t\n"
     "put t into u\nput \"x\" after t\nput numToCodepoint(945) after t\nput \"y\" after t\n"
     "put t & \"|\" & u & \"|\" & the length of t",
     "abcdeabcdezzx?y|abcdeabcdezz|15", kRuns, ""},
    {"global gT\nput 5 into n\nput \"a\" after n\nput 7 into m\nput \"k\" into w\nput m after w\n"
     "set the numberFormat to \"0.00\"\nput 1 / 4 into q\nput q after w\nput \"g\" after gT\nput \"h\" after gT\n"
     "put empty into e\nput \"\" after e\nput e after e\nput n & \"|\" & w & \"|\" & gT & \"|[\" & e & \"]\"",
     "5a|k70.25|gh|[]", kRuns, ""},
    // An operand that fails leaves the target as it was.
    {"on test\nput \"keep\" into t\nput \"-\" after t\nput 0 into z\ntry\nput \"a\" & t & 1 / z after t\ncatch e\nend try\n"
     "try\nput \"b\" && boom() after t\ncatch e\nend try\nput t\nend test\nfunction boom\nthrow \"x\"\nend boom",
     "keep-", kRuns, ""},
};

// "put <number> into <variable>" stores the number in place where the variable is a plain local
// or global; the value stays a number, other variables holding the old value keep it, and a
// parameter, a keyed element and a failing product take the general path.
const Case kPutNumberCases[] = {
    {"put 5 into n\nput n into m\nput n + 1 into n\nput n * 2 into k\nput n & \",\" & m & \",\" & k", "6,5,12", kRuns, ""},
    {"put \"5.0\" into x\nput x into y\nput x + 0 into z\nput y & \",\" & z & \",\" & (x is y)", "5.0,5,true", kRuns, ""},
    {"global g\nput 1 into g\nrepeat 3 times\nput g * 2 into g\nend repeat\nput g", "8", kRuns, ""},
    {"put \"ab\" into t\nput t into u\nput 3 into t\nput t + 1 & u", "4ab", kRuns, ""},
    {"on test\nput 1 into v\nbump v\nput v\nend test\non bump @p\nput p + 10 into p\nend bump", "11", kRuns, ""},
    {"put 2 into a[1]\nput a[1] * 3 into a[2]\nput a[2] - 7 into b\nput a[2] & \",\" & b", "6,-1", kRuns, ""},
    {"set the numberFormat to \"0.0\"\nput 1 / 3 into x\nput x into y\nset the numberFormat to \"0.###\"\nput x & \",\" & y",
     "0.333,0.333", kRuns, ""},
    // An element holding a number keeps all of it; one holding text is read from its text.
    {"put 1 / 3 into a[1]\nput \"0.25\" into a[\"q\"]\nput a[1] * 3 + a[\"q\"] into b\nput a[1] into c\n"
     "set the numberFormat to \"0.0\"\nput c * 3 & \",\" & b & \",\" & c & \",\" & a[\"q\"]",
     "1.0,1.2,0.3,0.25", kRuns, ""},
    {"put 0 - 0 into z\nput -1 * 0 into w\nput z & \",\" & w & \",\" & (w = 0)", "0,0,true", kRuns, ""},
    // A variable that starts as text and holds a number from then on; a source that is text, then
    // a number, then text again.
    {"put \"1\" into n\nrepeat 3 times\nput n + 1 into n\nend repeat\nput \"a\" into t\nrepeat with i = 1 to 4\n"
     "if i = 3 then put \"b\" into t\nif i = 2 then put 2 * 1 into t\nput t into u\nput u after r\nend repeat\nput n & r",
     "4a2bb", kRuns, ""},
    // Operands are read left to right whether or not they give plain numbers.
    {"on test\nglobal g\nput 1 into g\nput g + bump() & \",\" & bump() + g & \",\" & g * 2 - bump()\nend test\n"
     "function bump\nglobal g\nadd 10 to g\nreturn 100\nend bump",
     "101,121,-58", kRuns, ""},
    // A chunk put into a variable stays text, though it reads as a number.
    {"put \"a 007 b 1.50\" into t\nput word 2 of t into x\nput word 4 of t into y\nput x & \",\" & y & \",\" & x + y",
     "007,1.50,8.5", kRuns, ""},
    {"put 1 into x\nput 1e300 * 1e300 into x", "", ScriptOutcome::kExecError, "396"},
    // The whole number an offset, count or length gives keeps its text under the numberFormat, into
    // a local never assigned, one that held an array or text, a global, and a parameter by reference.
    {"on test\nglobal gN\nput offset(\"c\", \"abc\") into x\nset the numberFormat to \"0.00\"\n"
     "put x & \",\" & x + 0 & \",\" & (x is 3) into r\nput 1 into y[1]\nput the number of chars of \"abcd\" into y\n"
     "put \",\" & y & \",\" & the number of elements of y & \",\" & (y is an array) after r\n"
     "put the length of \"abcde\" into gN\nput \",\" & gN after r\nput \"t\" into z\nput itemOffset(\"b\", \"a,b\") into z\n"
     "put \",\" & z & \",\" & (z + 1) after r\nbump z\nput \",\" & z after r\nput r\nend test\n"
     "on bump @p\nput offset(\"a\", \"xxa\") into p\nend bump",
     "3,3.00,true,4,0,false,5,2,3.00,3", kRuns, ""},
};

TEST_F(FastPathsTest, NumbersPutIntoVariablesStayNumbers)
{
    ExpectScripts(kPutNumberCases);
}

// Short texts of digits read as numbers as the scanner reads them: signs, zeros, leading zeros
// under both convertOctals settings, nine digits and ten, and texts that are no plain digit run;
// chunks of text read as numbers and as line numbers the same way.
const Case kTextNumberCases[] = {
    {"repeat for each item t in \"0,-0,7,-42,123456789,-999999999,1234567890,12.5,0x1F, 3,1e3\"\n"
     "put t + 0 & \",\" after r\nend repeat\nput r",
     "0,0,7,-42,123456789,-999999999,1234567890,12.5,31,3,1000,", kRuns, ""},
    {"put \"010,-010,00,0\" into t\nrepeat for each item x in t\nput x * 1 & \",\" after r\nend repeat\n"
     "set the convertOctals to true\nrepeat for each item x in t\nput x * 1 & \",\" after r\nend repeat\nput r",
     "10,-10,0,0,8,-8,0,0,", kRuns, ""},
    {"put \"a 2 c\" & return & \"b 40 d\" into t\nput 0 into s\nrepeat with i = 1 to 2\n"
     "put s + word 2 of line i of t into s\nend repeat\nput s & \",\" & line word 2 of t of (\"x\" & return & \"y\")",
     "42,y", kRuns, ""},
    // A position read from text rounds, one held as a number is cut.
    {"put \"a,b,c,d\" into t\nput \"2.6 x\" into w\nput 2.6 * 1 into n\nput item word 1 of w of t & item n of t",
     "cb", kRuns, ""},
    {"put \"-\" + 1", "", ScriptOutcome::kExecError, "394"},
    {"put 1 + \"12a\"", "", ScriptOutcome::kExecError, "395"},
};

TEST_F(FastPathsTest, TextsReadAsNumbers)
{
    ExpectScripts(kTextNumberCases);
}

TEST_F(FastPathsTest, JoinsAppendedToTheirTarget)
{
    ExpectScripts(kAppendJoinCases);
}

// A chain with any operands appended to a plain variable: every operand is evaluated in order
// first, then the texts go to the target; expected outputs are those of the general put, which
// builds the chain and stores it.
const Case kAppendEvaluatedJoinCases[] = {
    // The target as an operand, and operands reading it.
    {"put \"ab\" into t\nput t & \"x\" after t\nput the length of t & \",\" after t\n"
     "put char 1 of t & char -1 of t & (1 + 1) after t\nput t",
     "ababx5,a,2", kRuns, ""},
    // A function that changes, empties, makes a number of or makes an array of the target.
    {"on test\nglobal gT\nput \"start\" into gT\nput \"-\" & grow() & \"|\" after gT\n"
     "put gT & return after r\nput \"s\" into gT\nput \"<\" & wipe() & \">\" after gT\n"
     "put gT & return after r\nput \"s\" into gT\nput \"<\" & num() & \">\" after gT\n"
     "put gT & return after r\nput \"s\" into gT\nput \"<\" & arr() & \">\" after gT\n"
     "put gT & return & the keys of gT after r\nput r\nend test\nfunction grow\nglobal gT\n"
     "put \"+more\" after gT\nreturn \"g\"\nend grow\nfunction wipe\nglobal gT\n"
     "put empty into gT\nreturn \"w\"\nend wipe\nfunction num\nglobal gT\nput 42 into gT\n"
     "return 1/4\nend num\nfunction arr\nglobal gT\nput 1 into gT[\"k\"]\nreturn \"a\"\nend arr",
     "start+more-g|\n<w>\n42<0.25>\n<a>\n", kRuns, ""},
    // Targets deleted, unset, holding a number (under a numberFormat), an element, a parameter by reference.
    {"on test\nglobal gT\nput \"s\" into gT\ndelete global gT\n"
     "put \"<\" & 5 * 2 & \">\" after gT\nput gT & return after r\n"
     "put \"<\" & 5 * 2 & \">\" after zz\nput zz & return after r\nput 7 into n\n"
     "put \"<\" & 5 * 2 & \">\" after n\nput n & return after r\nput 1.5 * 2 into m\n"
     "set the numberFormat to \"0.00\"\nput \"<\" & 1/3 & \">\" && m after m\n"
     "put m & return after r\nput \"x\" into a[1]\nput \"<\" & 5 * 2 & \">\" after a[1]\n"
     "put a[1] & return after r\nput \"p\" into v\nmore v\nput v after r\nput r\nend test\n"
     "on more @p\nput \"<\" & 5 * 2 & \">\" after p\nput 3 + 1 & p after p\nend more",
     "<10>\n<10>\n7<10>\n3.00<0.33> 3.00\nx<10.00>\np<10>4p<10>", kRuns, ""},
    // An operand that fails leaves the target as it was.
    {"on test\nput \"keep\" into t\ntry\nput \"a\" & 1 + 1 & boom() after t\ncatch e\nend try\n"
     "put 0 into z\ntry\nput lenOf(t) & 1 / z & \"x\" after t\ncatch e\nend try\ntry\n"
     "put (1 / z) & \"x\" after t\ncatch e\nend try\nput t\nend test\nfunction boom\nthrow \"x\"\n"
     "end boom\nfunction lenOf p\nreturn the length of p\nend lenOf",
     "keep", kRuns, ""},
    // Unicode, empty and "&&" operands.
    {"on test\nput empty into t\nput numToCodepoint(945) & 1 + 1 & numToCodepoint(233) after t\n"
     "put \"\" & \"\" & (char 1 to 0 of \"abc\") after t\nput 2 * 3 && \"a\" && (4 + 4) after t\n"
     "put (1 + 1) && empty && \"z\" after t\n"
     "put char 2 of t & char 4 to -1 of t & \"|\" & the length of t & \"|\" & codepointToNum(char 1 of t) & \",\" & codepointToNum(char 3 of t)\n"
     "end test",
     "26 a 82  z|12|945,233", kRuns, ""},
    // Data joined with data stays bytes, into a text, into data and into nothing.
    {"on test\nput binaryEncode(\"C\", 65) & binaryEncode(\"C\", 0) into d\nput \"q\" into t\n"
     "put binaryEncode(\"C\", 200) & binaryEncode(\"C\", 66) after t\n"
     "put binaryEncode(\"C\", 67) & binaryEncode(\"C\", 68) & 1 + 1 after t\n"
     "put binaryEncode(\"C\", 69) & (1 + 1) & binaryEncode(\"C\", 70) after t\n"
     "put binaryEncode(\"C\", 69) && binaryEncode(\"C\", 70) after t\n"
     "put charToNum(char 2 of t) & \"|\" & char 1 of t & char 3 to -1 of t & \"|\" & the length of t & return after r\n"
     "put binaryEncode(\"C\", 71) & binaryEncode(\"C\", 72) after d\n"
     "put binaryEncode(\"C\", 73) & binaryEncode(\"C\", 74) after e\n"
     "put r & the length of d & e & the length of e\nend test",
     "200|qBCD2E2FE F|12\n4IJ2", kRuns, ""},
    // Texts longer than the gathering buffer, the target among them.
    {"on test\nrepeat 1100 times\nput \"ab\" after s\nend repeat\nput s into t\n"
     "put s & (1 + 1) & s after t\nput \"x\" & t after t\n"
     "put the length of t & char 6601 to 6610 of t\nend test",
     "13203bxabababab", kRuns, ""},
    // A plain operand is read before a later operand changes it.
    {"on test\nglobal gX\nput \"one\" into gX\nput \"\" into t\nput gX & change() & gX after t\n"
     "put t\nend test\nfunction change\nglobal gX\nput \"two\" into gX\nreturn \"+\"\nend change",
     "one+two", kRuns, ""},
    // Arithmetic whose number is read without a value, under two numberFormats, and numbers too
    // long for the quick formatting.
    {"put \"\" into t\nput 3 into i\nput i * 2 & \",\" & i / 8 & \",\" & -i & \",\" after t\n"
     "set the numberFormat to \"0.00\"\nput i * 2 & \",\" & i / 8 & \",\" & -i & \",\" after t\n"
     "set the numberFormat to \"0.######\"\n"
     "put 1e20 * 10 & \",\" & 2 ^ 70 & \",\" & 1 / 3 * 3 & \",\" & 0 - 0 after t\nput t",
     "6,0.375,-3,6.00,0.38,-3.00,1000000000000000000000,1180591620717411303424,1,0", kRuns, ""},
    // The bench's build loop, numbers under a numberFormat.
    {"on test\nput \"t\" into t\nrepeat with i = 1 to 5\n"
     "put (i * 7919) mod 1000003 & return after t\nend repeat\nput i & (i+0.5) & i after t\n"
     "set the numberFormat to \"0.0\"\nput 1/3 & i & (i * 1) & 1/8 & 2 & return after t\nput t\n"
     "end test",
     "t7919\n15838\n23757\n31676\n39595\n55.550.35.05.00.12\n", kRuns, ""},
};

TEST_F(FastPathsTest, JoinsOfAnyOperandsAppendedAsTheChainBuiltFirst)
{
    ExpectScripts(kAppendEvaluatedJoinCases);
    // A failing operand leaves the codes the chain put into another variable leaves, and the
    // target as it was.
    const char *const kFailures[] = {
        "\"a\" & (1 + 1) & 1 / z & \"c\"",
        "1 / z && \"b\" & (1 + 1)",
        "(2 * 2) && \"b\" && 1 / z",
        "t & (t / z)",
    };
    for (const char *chain : kFailures)
    {
        SCOPED_TRACE(chain);
        std::string codes[2];
        for (int into = 0; into < 2; into++)
        {
            std::string body = std::string("put 0 into z\nput \"keep\" into t\nput ") + chain +
                               (into ? " into u" : " after t");
            ZVExecStatus status;
            ASSERT_TRUE(Run(body, status));
            EXPECT_EQ(status, kZVExecStatusError);
            codes[into] = ErrorCodes(ZVExecutionErrorList);
        }
        EXPECT_EQ(codes[0], codes[1]);
        ExpectScript({(std::string("put 0 into z\nput \"keep\" into t\ntry\nput ") + chain +
                       " after t\ncatch e\nend try\nput t")
                          .c_str(),
                      "keep", kRuns, ""});
    }
}

// Values shared between variables and array elements are copied when one side changes; a key
// that is an expression with side effects is evaluated once per access.
const Case kSharingCases[] = {
    {"put \"abc\" into a\nput a into b\nput \"x\" after b\nput \"abc\" into e[1]\nput e[1] into f\n"
     "put \"y\" after f\nput f into e[2]\nput \"z\" after e[2]\nput e into g\nput \"w\" after g[1]\n"
     "put 1 into g[3]\nput a & \"|\" & b & \"|\" & e[1] & \"|\" & f & \"|\" & e[2] & \"|\" & g[1] & \"|\" & "
     "the number of lines of the keys of e & \"|\" & g[2]",
     "abc|abcx|abc|abcy|abcyz|abcw|2|abcyz", kRuns, ""},
    {"put 1 into n\nput n into a[n]\nadd 1 to n\nput a[1] & n", "12", kRuns, ""},
    {"on test\nglobal gCount\nput 0 into gCount\nput 5 into a[k()]\nadd 2 to a[k()]\nput \"x\" after a[k()]\n"
     "put 7 into a[1]\nadd 1 to a[gCount - 2]\n"
     "put a[1] & \"|\" & a[2] & \"|\" & a[3] & \"|\" & gCount & \"|\" & a[k() - 3] & \"|\" & gCount\nend test\n"
     "function k\nglobal gCount\nadd 1 to gCount\nreturn gCount\nend k\n",
     "8|2|x|3|8|4", kRuns, ""},
    // Elements of keys 1, 2, 3 ... stored in order, shared with another variable and an element.
    {"repeat with i = 1 to 3\nput i into a[i]\nend repeat\nput a into b\nput a into c[1]\nput 9 into b[2]\n"
     "put 4 into a[4]\nput 7 into c[1][3]\nput a[2] & b[2] & c[1][2] & a[3] & c[1][3] & \"|\" & "
     "the number of lines of the keys of a & the number of lines of the keys of b & "
     "the number of lines of the keys of c[1]",
     "29237|433", kRuns, ""},
};

// Number keys name elements by their text under the number format; texts that read as the same
// number ("1.0", "01") are other keys. Keys stored in order, then removed, replaced, walked or
// joined with other keys, under either case option, give what any other keys give.
const Case kNumberKeyCases[] = {
    {"put \"a\" into x[1]\nput \"b\" into x[\"1.0\"]\nput \"c\" into x[\"01\"]\nput \"d\" into x[2.0]\n"
     "put \"e\" into x[3/3+1]\nput \"f\" into x[-1]\nput \"g\" into x[0]\nput \"h\" into x[1.5]\n"
     "put x[1] & x[\"1\"] & x[\"1.0\"] & x[\"01\"] & x[2] & x[\"-1\"] & x[\"0\"] & x[\"1.5\"] & \"|\" & "
     "the number of lines of the keys of x",
     "aabcefgh|8", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput \"a\" into x[0+1]\nput \"b\" into x[0+2]\nput x[0+1] into r\n"
     "put \"z\" into x[1]\nset the numberFormat to \"00\"\nput \"c\" into x[0+3]\n"
     "set the numberFormat to \"0.######\"\nput \"d\" into x[0+1]\n"
     "put r & x[1] & x[\"1.00\"] & x[\"03\"] & x[0+3] & \"|\" & the number of lines of the keys of x",
     "adac|4", kRuns, ""},
    // Keys read from variables holding numbers, and from an unset variable (its name).
    {"put 0+1 into k\nset the numberFormat to \"0.00\"\nput \"a\" into x[k]\nput 1.5 + 0 into h\n"
     "put \"b\" into x[h]\nset the numberFormat to \"0.######\"\nput \"c\" into x[k]\nput \"u\" into x[zz]\n"
     "put x[\"1.00\"] & x[\"1.50\"] & x[k] & x[h] & x[\"zz\"] & \"|\" & the number of lines of the keys of x",
     "abcu|4", kRuns, ""},
    {"repeat with i = 1 to 5\nput i * 10 into x[i]\nend repeat\ndelete variable x[3]\nput 60 into x[6]\n"
     "delete variable x[6]\ndelete variable x[7]\nput x[3] & \"|\" & x[4] & \"|\" & x[5] & \"|\" & "
     "the number of lines of the keys of x",
     "|40|50|4", kRuns, ""},
    {"set the caseSensitive to true\nrepeat with i = 1 to 4\nput i into x[i]\nend repeat\nput \"A\" into x[\"A\"]\n"
     "put \"a\" into x[\"a\"]\nput 5 into x[5]\nset the caseSensitive to false\nput \"b\" into x[\"A\"]\n"
     "put x[\"a\"] & x[\"A\"] & x[5] & x[1] & \"|\" & the number of lines of the keys of x",
     "bb51|7", kRuns, ""},
    // The order "the keys" gives is the table's, as stores in order build it, before and after
    // a walk and further stores.
    {"repeat with i = 1 to 12\nput i into x[i]\nend repeat\nput the keys of x into k\nreplace return with \",\" in k\n"
     "repeat with i = 13 to 25\nput i into x[i]\nend repeat\nput the keys of x into j\nreplace return with \",\" in j\n"
     "put k & \"|\" & j",
     "5,12,11,8,10,9,2,6,3,7,4,1|10,6,7,4,1,21,3,2,18,19,20,22,23,24,25,9,8,14,15,16,17,5,11,12,13", kRuns, ""},
    {"repeat with i = 1 to 25\nput i into x[i]\nend repeat\nput the keys of x into j\nreplace return with \",\" in j\n"
     "put j",
     "10,6,7,4,1,21,3,2,18,19,20,22,23,24,25,9,8,14,15,16,17,5,11,12,13", kRuns, ""},
};

TEST_F(FastPathsTest, NumberKeysAreTheirText)
{
    ExpectScripts(kNumberKeyCases);
}

TEST_F(FastPathsTest, SharedValuesAndKeysWithSideEffects)
{
    ExpectScripts(kSharingCases);
}

// Counters and sums read and store plain numbers in place; what they give, and the side effects
// of the store, are those of the general path: a counter the body makes text, a counter or sum
// that is a parameter (by value or by reference), a global, the message box, an unset local,
// copies of the changed value, whole numbers that functions leave.
const Case kPlainNumberCases[] = {
    {"repeat with i = 1 to 9\nif i = 2 then put \"7\" into i\nput i & \",\" after r\nend repeat\nput r",
     "1,7,8,9,", kRuns, ""},
    {"on test\nrun 3\nend test\non run n\nrepeat with n = n to 5\nput n after r\nend repeat\nput r & \"|\" & n\n"
     "end run",
     "345|5", kRuns, ""},
    {"on test\nput 5 into x\nbump x\nput x & \"|\" & twice(x)\nend test\non bump @v\nadd 2 to v\nadd 0.5 to v\n"
     "end bump\nfunction twice n\nadd n to n\nreturn n + n\nend twice",
     "7.5|30", kRuns, ""},
    {"global g\nput 1 into g\nadd 2 to g\nput \"4\" into t\nadd g to t\nsubtract 1 from g\nput t + 0.5 & \"|\" & g",
     "7.5|2", kRuns, ""},
    {"put 1 into msg\nadd 2 to msg", "3", kRuns, ""},
    {"put 2 into x\nrepeat 3 times\nmultiply x by x\nend repeat\ndivide x by 512\nput x", "0.5", kRuns, ""},
    {"put 5 into x\nput 0 into z\ntry\ndivide x by z\ncatch e\nput \"c\" into r\nend try\nadd 1 to x\nput r & x", "c6",
     kRuns, ""},
    {"put 5 into x\nput 0 into z\ndivide x by z", "", ScriptOutcome::kExecError, "379"},
    // Changed in place: text that becomes a number, the numberFormat, "-0", large and tiny sums.
    {"put \"3\" into x\nadd 1 to x\nadd 1 to x\nsubtract 0.25 from x\nput x", "4.75", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput 1 into x\nrepeat 3 times\nadd 0.5 to x\nend repeat\nput x", "2.50",
     kRuns, ""},
    {"put 0 into x\nmultiply x by -1\nput x & \",\"\nsubtract 0 from x\nput x after msg\nadd x to x\n"
     "put \",\" & x after msg", "0,0,0", kRuns, ""},
    {"put 1e308 into x\nadd 1e308 to x\nput (x > 1e308) & \",\"\nput 1e-300 into y\nsubtract 1e-300 from y\n"
     "put y after msg\nadd 3e-300 to y\nput \",\" & y * 1e300 after msg",
     "true,0,3", kRuns, ""},
    {"local u\nadd 1 to u\nput u", "", ScriptOutcome::kExecError, "9"},
    {"global g\nput 0 into g\nrepeat 5 times\nadd 1 to g\nsubtract 3 from g\nend repeat\nput g", "-10", kRuns, ""},
    // A copy changed in place leaves the original as it was.
    {"put 1 into a[1]\nadd 2 to a[1]\nput a[1] into b\nadd 1 to b\nput b into c\nsubtract 5 from c\n"
     "put a[1] & b & c", "34-1", kRuns, ""},
    // Whole numbers that offsets, counts and lengths leave compare and add as their text would.
    {"put offset(\"c\", \"abc\") into o\nput the number of items of \"a,b\" into n\n"
     "put (o is 3) & (o is not 3) & (n = 2.0) & (o is \"3.0\") & (o < n) & \",\" into r\nadd o to n\nadd n to o\n"
     "put r & n & \",\" & o & \",\" & (the length of \"abcd\" is 4) & (o - n is 3)",
     "truefalsetruetruefalse,5,8,truetrue", kRuns, ""},
};

TEST_F(FastPathsTest, PlainNumbersKeepTheGeneralPathsEffects)
{
    ExpectScripts(kPlainNumberCases);
}

// The length of a chunk read as a number is measured without making the chunk's text; what it
// gives is the general path's: lines from the end, items across lines, past the last line, words
// of a line, chars, text that is not one unit a character, bytes, and the length function.
const Case kChunkLengthCases[] = {
    {"put \"ab,c\" & return & \"xyz\" & return & return & \"a b  c\" & numToChar(13) & numToChar(10) into t\n"
     "put 0 into s\nadd the length of line 2 of t to s\nput s & \",\" into r\n"
     "put r & (1 + the length of line -1 of t) & \",\" & (the length of item 2 of t + 0) & \",\" & "
     "(0 + the length of line 9 of t) & \",\" into r\n"
     "put r & (the length of word 2 to 3 of line 4 of t * 2) & \",\" & (1 + the length of char 2 to 4 of t) & \",\" into r\n"
     "put \"a\" & numToCodepoint(769) & \"bc\" into u\n"
     "put r & (0 + the length of char 1 to 2 of u) & \",\" & (0 + the length of line 1 of u) & \",\" into r\n"
     "put r & (0 + the length of byte 1 to 2 of t) & \",\" & (0 + length(line 1 of t))",
     "3,8,15,0,8,4,2,3,2,4", kRuns, ""},
};

TEST_F(FastPathsTest, ChunkLengthsAreThoseOfTheChunksText)
{
    ExpectScripts(kChunkLengthCases);
}

// A "$" global mirrors every change of a counter into the engine's environment.
TEST_F(FastPathsTest, CountersInEnvironmentGlobalsReachTheEnvironment)
{
    ExpectScript({"put 1 into $ZV_FAST_COUNT\nrepeat 3 times\nadd 2 to $ZV_FAST_COUNT\nend repeat\n"
                  "subtract 0.5 from $ZV_FAST_COUNT\nput $ZV_FAST_COUNT",
                  "6.5", kRuns, ""});
    char *value = nullptr;
    ASSERT_TRUE(ZVPlatformEnvironmentGet("ZV_FAST_COUNT", value));
    EXPECT_STREQ(value, "6.5");
    free(value);
    ZVPlatformEnvironmentUnset("ZV_FAST_COUNT");
}

// Combine orders the keys by the code points of their texts: a native character above 127 by
// its Unicode value, not its byte.
TEST_F(FastPathsTest, CombineOrdersKeysByCodePoint)
{
    ExpectScript({"put \"one\" into a[1]\nput \"ten\" into a[10]\nput \"nine\" into a[9]\nput \"Y\" into a[\"Y\"]\n"
                  "put \"a\" into a[\"a\"]\nput \"z\" into a[\"z\"]\nput \"e\" into a[numToChar(233)]\n"
                  "put \"euro\" into a[numToChar(128)]\nput \"ab\" into a[\"ab\"]\ncombine a using \",\"\nput a",
                  "one,ten,nine,Y,a,ab,z,e,euro", kRuns, ""});
}

// Split makes keys 1 to n; combine joins them in the order of the keys' texts, whether the array
// still holds them as stored in order or not: after a walk, a removal, another key, with a key
// delimiter, with numbers made text under the number format.
const Case kSplitCombineCases[] = {
    {"repeat with i = 1 to 123\nput i into a[i]\nend repeat\nput a into b\nput 0 into b[\"x\"]\n"
     "delete variable b[\"x\"]\nput a into c\nput a into e\nput 0 into e[\"x\"]\ndelete variable e[\"x\"]\n"
     "combine a using \",\"\ncombine b using \",\"\ncombine c using return and \":\"\n"
     "combine e using return and \":\"\nput (a = b) & (c = e) & \"|\" & item 1 to 5 of a & \"|\" & "
     "item 9 to 12 of a & \"|\" & line 3 of c & \"|\" & the number of lines of c",
     "truetrue|1,10,100,101,102|106,107,108,109|100:100|123", kRuns, ""},
    {"put \"a,b,c,d,e,f,g,h,i,j,k,l\" into t\nput t into u\nsplit t by \",\"\nsplit u by \",\"\n"
     "put the keys of u into k\ncombine t using empty\ndelete variable u[12]\ncombine u using empty\n"
     "put t & \"|\" & u & \"|\" & the number of lines of k",
     "ajklbcdefghi|ajkbcdefghi|12", kRuns, ""},
    {"put \"a,b,,c,\" into t\nsplit t by \",\"\nput the number of lines of the keys of t & \"|\" & t[3] & "
     "\"|\" & t[4] & \"|\" & t[5]\nput empty into e\nsplit e by \",\"\nput \"|\" & the number of lines of "
     "the keys of e after msg",
     "4||c||0", kRuns, ""},
    {"put \"x,y,z\" into t\nsplit t by \",\"\nput \"w\" into t[2]\nput \"v\" into t[4]\nput t into s\n"
     "put \"q\" into s[5]\ncombine t using \"-\"\ncombine s using \"-\"\nput t & \"|\" & s",
     "x-w-z-v|x-w-z-v-q", kRuns, ""},
    {"repeat with i = 1 to 3\nput i / 2 into a[i]\nend repeat\nset the numberFormat to \"0.0\"\n"
     "combine a using \",\" and \"=\"\nput a",
     "1=0.5,2=1.0,3=1.5", kRuns, ""},
};

TEST_F(FastPathsTest, SplitAndCombineOfKeysInOrder)
{
    ExpectScripts(kSplitCombineCases);
}

// Walks and splits that search native text for a one-character delimiter give what the general
// search gives: a letter delimiter under either case option, a delimiter of two characters, text
// with characters outside the native set, an empty last line, numeric sorts with equal keys and
// keys read straight from the text.
const Case kDelimiterSearchCases[] = {
    {"put \"a\" & return & return & \"b\" & return into t\nrepeat for each line l in t\n"
     "put \"[\" & l & \"]\" after r\nend repeat\nput r", "[a][][b]", kRuns, ""},
    {"put \"a,b,,c\" into t\nrepeat for each item l in t\nput \"[\" & l & \"]\" after r\nend repeat\nput r",
     "[a][b][][c]", kRuns, ""},
    {"put \"aXbxc\" into t\nset the lineDelimiter to \"x\"\nrepeat for each line l in t\nput l & \"|\" after r\n"
     "end repeat\nset the caseSensitive to true\nrepeat for each line l in t\nput l & \"|\" after r\nend repeat\n"
     "put r", "a|b|c|aXb|c|", kRuns, ""},
    {"put \"a;;b;c\" into t\nset the itemDelimiter to \";;\"\nrepeat for each item l in t\nput l & \"|\" after r\n"
     "end repeat\nput r", "a|b;c|", kRuns, ""},
    {"put numToCodepoint(945) & \",b\" & numToCodepoint(946) & \",c\" into t\nrepeat for each item l in t\n"
     "put the length of l after r\nend repeat\nput r", "121", kRuns, ""},
    {"put \"3\" & return & \"1\" & return & \"2\" & return & \"1 \" & return & \"x\" into t\nsort lines of t numeric\n"
     "replace return with \",\" in t\nput t", "x,1,1 ,2,3", kRuns, ""},
    {"put \"b\" & return & \"a\" & return & \"c\" into t\nsort lines of t descending\nreplace return with \",\" in t\n"
     "put t", "c,b,a", kRuns, ""},
    {"put \"x\" & return & \"y\" & return into t\nsplit t by return\nput the number of lines of the keys of t & t[2]",
     "2y", kRuns, ""},
    // Numeric sorts read their keys from the text's bytes: signs, reals, exponents, blanks, hex,
    // a number at the front of a word, empty and non-numeric lines first, equal keys in order.
    {"put \"3,-1,2.5,1e1, 2,2 ,x,,-0,0,1E-1,12 cm,+5,0x10\" into t\nreplace \",\" with return in t\nput t into u\n"
     "sort lines of t numeric\nsort lines of u descending numeric\nreplace return with \",\" in t\n"
     "replace return with \",\" in u\nput t & \"|\" & u",
     "x,,-1,-0,0,1E-1, 2,2 ,2.5,3,+5,1e1,12 cm,0x10|0x10,12 cm,1e1,+5,3,2.5, 2,2 ,1E-1,-0,0,-1,x,", kRuns, ""},
    {"put \"2 b,1 a,001,2 a,1 b,1,1 c,01\" into t\nput t into u\nsort items of t numeric\n"
     "sort items of u descending numeric\nput t & \"|\" & u",
     "1 a,001,1 b,1,1 c,01,2 b,2 a|2 b,2 a,1 a,001,1 b,1,1 c,01", kRuns, ""},
    {"put \"99999999999,1234567890,999999999,-2147483648,2147483648\" into t\nsort items of t numeric\nput t",
     "-2147483648,999999999,1234567890,2147483648,99999999999", kRuns, ""},
    // A list of lines that ends with its delimiter keeps it at the end; a list of items does not.
    {"put \"2\" & return & \"10\" & return & \"1\" & return into t\nput t into u\nsort lines of t numeric\n"
     "sort lines of u descending numeric\nput t & u",
     "1\n2\n10\n10\n2\n1\n", kRuns, ""},
    {"put \"b,2,1,\" into t\nsort items of t numeric\nput t", "b,,1,2", kRuns, ""},
    // Delimiters that are digits, signs or two characters long.
    {"set the lineDelimiter to \"0\"\nput \"5030201\" into t\nsort lines of t numeric\n"
     "set the itemDelimiter to \"--\"\nput \"3--1---2--0\" into u\nsort items of u numeric\nput t & \"|\" & u",
     "1020305|-2--0--1--3", kRuns, ""},
    {"put \"010,9,08\" into t\nput t into u\nset the convertOctals to true\nsort items of t numeric\n"
     "set the convertOctals to false\nsort items of u numeric\nput t & \"|\" & u",
     "010,08,9|08,9,010", kRuns, ""},
    // UTF-16 text.
    {"put numToCodepoint(945) & return & \"2\" & return & \"1\" & return into t\nsort lines of t numeric\n"
     "put (line 1 of t is numToCodepoint(945)) && line 2 of t && line 3 of t && the number of lines of t",
     "true 1 2 3", kRuns, ""},
    // The loop variable is given each line in place only while nothing else holds its value:
    // pieces kept in other variables and elements, a variable the body changed, a number.
    {"put \"a\" & return & \"bb\" & return & \"c\" into t\nrepeat for each line l in t\nadd 1 to n\n"
     "put l into k[n]\nput l into p\nend repeat\nput k[1] & k[2] & k[3] & p & l", "abbccc", kRuns, ""},
    {"put \"a\" & return & \"bb\" & return & \"c\" into t\nrepeat for each line l in t\nput \"!\" after l\n"
     "put l after r\nend repeat\nput r & \"|\" & l", "a!bb!c!|c", kRuns, ""},
    {"put \"1\" & return & \"22\" & return & \"3\" into t\nrepeat for each line l in t\nput l + 1 after r\n"
     "put l * 2 into l\nend repeat\nput r & \"|\" & l", "2234|3", kRuns, ""},
    // The body changes the text walked and the delimiter; the walk goes on over the text it began
    // with, cut by the delimiter of the moment.
    {"put \"a\" & return & \"bb\" & return & \"c\" into t\nrepeat for each line l in t\n"
     "put \"z\" into line 2 of t\nput l after r\nend repeat\nput r & \"|\" & t", "abbc|a\nz\nc", kRuns, ""},
    {"put \"a,b;c,d;e\" into t\nrepeat for each item l in t\nput l & \"|\" after r\n"
     "set the itemDelimiter to \";\"\nend repeat\nput r", "a|b|c,d|e|", kRuns, ""},
    // Items looked up in the loop variable, whose text changes in place between the lines.
    {"put \"ab,c\" & return & \"a,bc\" & return & \"a,b,c\" into t\nrepeat for each line l in t\n"
     "put item 2 of l & \"|\" after r\nend repeat\nput r", "c|bc|b|", kRuns, ""},
    // Words: a quoted word runs to its closing quote, and what follows that is the next word; tabs, returns and no-break spaces part
    // words in native and in UTF-16 text alike.
    {"put \"a\" & tab & quote & \"b c\" & quote & \"d\" & return & \" e\" & numToChar(160) & \"f\" into t\n"
     "repeat for each word w in t\nput \"[\" & w & \"]\" after r\nend repeat\n"
     "put r & word 2 of t & \"|\" & word 4 of t & \"|\" & the number of words of t", "[a][\"b c\"][d][e][f]\"b c\"|e|5",
     kRuns, ""},
    {"put numToCodepoint(945) & tab & quote & \"b c\" & quote & \"d\" & return & \" e\" & numToChar(160) & \"f\" into t\n"
     "repeat for each word w in t\nput \"[\" & w & \"]\" after r\nend repeat\nreplace numToCodepoint(945) with \"@\" in r\n"
     "put r & word 2 of t & \"|\" & word 4 of t & \"|\" & the number of words of t",
     "[@][\"b c\"][d][e][f]\"b c\"|e|5", kRuns, ""},
    {"put \"a b\" & return & numToCodepoint(946) & \" c d\" & return & \"\" & return & \"e\" into t\n"
     "repeat for each line l in t\nput the number of words of l & word -1 of l & \",\" after r\nend repeat\n"
     "put r & word 3 of line 2 of t", "2b,3d,0,1e,d", kRuns, ""},
};

// Numeric sorts of many lines or items (sorted by their keys' bytes) give the texts whose
// digests the unchanged engine gave, as the merge of few pieces does: halves
// and negatives, equal keys written apart (zeros of either sign among them) kept in order both
// ways, texts that are no number, infinities, numbers beyond 32 bits, two-character delimiters.
const Case kManyNumericSortCases[] = {
    {"repeat with i = 1 to 400\nput ((i * 7919) mod 1009 - 504) / 4 & return after t\n"
     "if i mod 7 = 0 then put item (i mod 21) + 1 of \"1,01,1.0, 1,1 ,-0,0,0.0,3,-1,2.5,1e1, 2,2 "
     ",x,,1E-1,12 cm,+5,0x10,nan\" & return after t\n"
     "if i mod 50 = 0 then put item (i div 50) of "
     "\"1e300,-1e300,1e309,-1e309,inf,-inf,4294967296,-4294967297\" & return after t\n"
     "end repeat\nput t into v\nsort lines of t numeric\nsort lines of v descending numeric\n"
     "put the number of lines of t & \"|\" & base64Encode(md5Digest(t)) & \"|\" & "
     "base64Encode(md5Digest(v)) & \"|\" & line 1 to 3 of t & \"|\" & line -3 to -1 of t",
     "465|xwCLByqbdnW49smftP+TZw==|zyfUG4g2XPqp6bDv4x1L4g==|-1e309\nx\nx|4294967296\n1e300\n1e309", kRuns, ""},
    {"set the itemDelimiter to \";;\"\nrepeat with i = 1 to 200\n"
     "put item (i mod 6) + 1 of \"-0;;0;;0.0;;-1e-400;;-0.0;;x\" & \",\" & i mod 3 into p\n"
     "put char 1 to -3 of p & \";;\" after t\nput (i mod 37) - 18 & \";;\" after t\nend repeat\n"
     "sort items of t numeric\nput t into v\nsort items of v descending numeric\n"
     "put the number of items of t & \"|\" & base64Encode(md5Digest(t)) & \"|\" & "
     "base64Encode(md5Digest(v)) & \"|\" & item 1 to 8 of t & \"|\" & item 95 to 110 of v",
     "401|7qyXZ0j4gGewv/0jtbb7Sg==|YbXJS/ikLyUaFmTMOUMpQg==|x;;x;;x;;x;;x;;x;;x;;x|"
     "-0;;0;;0.0;;-1e-400;;-0.0;;-0;;0;;0.0;;-1e-400;;-0.0;;-0;;0;;0;;0.0;;-1e-400;;-0.0",
     kRuns, ""},
};

TEST_F(FastPathsTest, NumericSortsOfManyPiecesGiveTheGeneralOrder)
{
    ExpectScripts(kManyNumericSortCases);
}

// A chunk of a variable read as a number gives what the chunk's text gives (the same chunk of an
// expression, "t & empty", takes the general path): numbers, empty text, octals, ordinals, ranges,
// text that is no number (the same error), a variable holding a number, UTF-16 text.
TEST_F(FastPathsTest, ChunkNumbersReadAsTheirText)
{
    struct Reading
    {
        const char *setup;
        const char *chunk; // read as "0 + <chunk> t"
        const char *value; // empty: the reading fails
    };
    const Reading kReadings[] = {
        {"put \"a 12 c\" into t", "word 2 of", "12"},
        {"put \"a,,c\" into t", "item 2 of", "0"},
        {"put \"1,2.5e2,3\" into t", "item 2 of", "250"},
        {"put \"a, 12 \" into t", "item 2 of", "12"},
        {"put \"x\" & return & \"010\" into t\nset the convertOctals to true", "line 2 of", "8"},
        {"put \"x\" & return & \"010\" into t", "line -1 of", "10"},
        {"put \"0x1F q\" into t", "word 1 of", "31"},
        {"put \"4 5 6\" into t", "middle word of", "5"},
        {"put \"4 5 6\" into t", "last word of", "6"},
        {"put \"4,5\" & return & \"6,7\" into t\nput 2 into i", "item i of line i of", "7"},
        {"put \"4,5\" & return & \"6,7\" into t", "char 1 to 1 of item 2 of line 1 of", "5"},
        {"put \"4,5\" & return & \"6,7\" into t", "line 9 of", "0"},
        {"put 123 into t", "char 2 of", "2"},
        {"put numToCodepoint(945) & \" 7\" into t", "word 2 of", "7"},
        {"put \"a b c\" into t", "word -1 of", ""},
        {"put \"5 6 7\" into t", "word 2 to 3 of", ""},
        {"put \"4,5\" into t", "char 2 of", ""},
        // Whole numbers of up to nine digits and more, leading zeros, signs, fractions, no number.
        {"put \"x 123456789 y\" into t", "word 2 of", "123456789"},
        {"put \"x 2147483647 y\" into t", "word 2 of", "2147483647"},
        {"put \"x 2147483648 y\" into t", "word 2 of", "2147483648"},
        {"put \"x 0 y\" into t", "word 2 of", "0"},
        {"put \"x 0012 y\" into t", "word 2 of", "12"},
        {"put \"x 0012 y\" into t\nset the convertOctals to true", "word 2 of", "10"},
        {"put \"a,-3,b\" into t", "item 2 of", "-3"},
        {"put \"a,1.5,b\" into t", "item 2 of", "1.5"},
        {"put \"x 12a y\" into t", "word 2 of", ""},
        {"put \"x 1 2 y\" into t", "char 3 to 5 of", ""},
    };
    for (const Reading &r : kReadings)
    {
        SCOPED_TRACE(std::string(r.setup) + " / " + r.chunk);
        std::string results[2], codes[2];
        for (int general = 0; general < 2; general++)
        {
            std::string body = std::string(r.setup) + "\nput 0 + " + r.chunk + (general ? " (t & empty)" : " t");
            ZVExecStatus status;
            ASSERT_TRUE(Run(body, status));
            results[general] = status == kZVExecStatusError ? "" : Output();
            codes[general] = status == kZVExecStatusError ? ErrorCodes(ZVExecutionErrorList) : "";
        }
        EXPECT_EQ(results[0], r.value);
        EXPECT_EQ(results[1], r.value);
        EXPECT_EQ(codes[0], codes[1]);
        EXPECT_EQ(codes[0].empty(), *r.value != 0) << codes[0];
    }
    // Where no number is wanted the chunk is its text.
    ExpectScript({"put \"05 x\" & return & \"1e1\" into t\nput word 1 of t into a\nput word 3 of t into b\n"
                  "put item 1 of line 2 of t into c\nput a & \"|\" & b & \"|\" & c & \"|\" & (word 1 of t) & \"|\" & "
                  "(0 + word 1 of t)",
                  "05|1e1|1e1|05|5", kRuns, ""});
    // Positions read from chunks: a text that is no whole number is rounded as the general
    // conversion rounds it (a sum is cut), a negative one counts from the end.
    ExpectScript({"put \"2.6 -1 2\" into p\nput \"abcd\" into s\n"
                  "put char (word 1 of p) of s & char (word 2 of p) of s & char (word 3 of p) of s & "
                  "char (0 + word 1 of p) of s",
                  "cdbb", kRuns, ""});
}

// Words read from native text are found by one scan; the same words of UTF-16 text (one more word
// in front) take the general walk. Ranges, fewer words than asked, quotes, blanks of every kind.
TEST_F(FastPathsTest, WordsOfNativeTextAreThoseOfTheGeneralWalk)
{
    struct Words
    {
        const char *text;
        int first, last;
        const char *expected;
    };
    const Words kWords[] = {
        {"\"a b  c\"", 2, 2, "b"},
        {"\"  a\" & tab & \"b\" & return & \"c \"", 1, 3, "a\tb\nc"},
        {"\"a b c\"", 2, 9, "b c"},
        {"\"a b c\"", 3, 3, "c"},
        {"\"a b c\"", 4, 4, ""},
        {"\"a b c   \"", 4, 5, ""},
        {"\"a \" & quote & \"b c\" & quote & \"d e\"", 2, 2, "\"b c\""},
        {"\"a \" & quote & \"b c\" & quote & \" e\"", 2, 3, "\"b c\" e"},
        {"\"a \" & quote & \"b c\"", 2, 2, "\"b c"},
        {"\"a\" & numToChar(160) & \"b\" & numToChar(133) & \"c\"", 2, 2, "b\x85" "c"},
        {"empty", 1, 1, ""},
    };
    for (const Words &w : kWords)
    {
        SCOPED_TRACE(w.text);
        std::string n = std::to_string(w.first), m = std::to_string(w.last);
        std::string n1 = std::to_string(w.first + 1), m1 = std::to_string(w.last + 1);
        std::string body = std::string("put ") + w.text + " into t\nput numToCodepoint(945) && t into u\n"
                           "put word " + n + " to " + m + " of t into a\nput word " + n1 + " to " + m1 +
                           " of u into b\nput a & \"|\" & (a is b)";
        ExpectScript({body.c_str(), (std::string(w.expected) + "|true").c_str(), kRuns, ""});
    }
}

// Lines and items read one after another resume from the last one read; read from UTF-16 text
// (one more line or item in front) they take the general walk. Empty chunks, a final delimiter,
// reads past the end, again and back, a letter and a two-character delimiter.
TEST_F(FastPathsTest, ChunksReadInTurnAreThoseOfTheGeneralWalk)
{
    struct Walk
    {
        const char *setup; // leaves the text in t, its delimiter in d
        const char *type;
        const char *expected;
    };
    const Walk kWalks[] = {
        {"put \"a\" & return & return & \"b\" & return into t\nput return into d", "line", "a||b|||a||||"},
        {"put \"a,b,c,\" into t\nput \",\" into d", "item", "a|b|c|||a|b|b||"},
        {"put \"aXbxc\" into t\nset the itemDelimiter to \"x\"\nput \"x\" into d", "item", "a|b|c|||a|b|b||"},
        {"put \"a;;b;;;c\" into t\nset the itemDelimiter to \";;\"\nput \";;\" into d", "item", "a|b|;c|||a|b|b||"},
        {"put \"one\" into t\nput return into d", "line", "one|||||one||||"},
    };
    for (const Walk &w : kWalks)
    {
        SCOPED_TRACE(w.setup);
        std::string type = w.type;
        std::string body = std::string(w.setup) + "\nput numToCodepoint(945) & d & t into u\n"
                           "repeat for each word i in \"1 2 3 4 5 1 2 2 9\"\n"
                           "put " + type + " i of t into a\nput " + type + " i + 1 of u into b\n"
                           "if a is not b then put \"!\" after r\nput a & \"|\" after r\nend repeat\nput r";
        ExpectScript({body.c_str(), w.expected, kRuns, ""});
    }
}

// Walks that go back and forth and nest, over native text and, as the judge, over the same text
// in UTF-16 with one more line in front (the general walk): each pair of reads must agree.
TEST_F(FastPathsTest, NestedAndBackwardWalksAreThoseOfTheGeneralWalk)
{
    const char *const kTexts[] = {
        "\"a,b\" & return & return & \"c,d,e\" & return & \",f\" & return",
        "return & \"x\" & return & \"y,z\"",
        "\"one\"",
        "\"a,,b\" & return & \"c\" & return & return",
    };
    for (const char *text : kTexts)
    {
        SCOPED_TRACE(text);
        std::string body = std::string("put ") + text + " into t\nput numToCodepoint(945) & return & t into u\n"
                           "repeat for each word i in \"5 4 3 2 1 3 2 4 6 1 2 1\"\n"
                           "repeat for each word k in \"3 2 1 2 -1 -3\"\n"
                           "put \"[\" & item k of line i of t & \"]\" into a\nput \"[\" & item k of line i + 1 of u & \"]\" into b\n"
                           "if a is not b then put \"!\" & a & b after r\nend repeat\n"
                           "put line i of t into a\nput line i + 1 of u into b\n"
                           "if a is not b then put \"!\" & a & b after r\nput a & \"|\" after r\nend repeat\n"
                           "put r";
        ZVExecStatus status = kZVExecStatusNormal;
        ASSERT_TRUE(Run(body.c_str(), status)) << ListText(ZVParseErrorList);
        EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        std::string walked = Output();
        EXPECT_EQ(walked.find('!'), std::string::npos) << walked;
        EXPECT_EQ(std::count(walked.begin(), walked.end(), '|'), 12) << walked;
    }
}

// Positions kept per text and per nesting level: reads back, nested, of two or more texts side by
// side (more than are kept at once), with the text, its delimiter or its lines changed between.
const Case kNestedChunkCases[] = {
    {"put return & \"b\" & return & return & \"d\" & return into t\nrepeat with i = 5 down to 1\n"
     "put \"[\" & line i of t & \"]\" after r\nend repeat\nput r",
     "[][d][][b][]", kRuns, ""},
    {"put \"a,1\" & return & \"b,2\" & return & \"c,3\" into t\nrepeat with i = 3 down to 1\n"
     "put item 2 of line i of t after r\nend repeat\nput \"x,9\" into line 2 of t\n"
     "repeat with i = 3 down to 1\nput item 1 of line i of t after r\nend repeat\nput r",
     "321cxa", kRuns, ""},
    {"put \"a,b\" & return & \"c,d\" & return & \"e,f\" into t\nput \"1,2\" & return & \"3,4\" & return & \"5,6\" into u\n"
     "repeat with i = 3 down to 1\nput item 2 of line i of t & item 1 of line i of u after r\nend repeat\nput r",
     "f5d3b1", kRuns, ""},
    {"repeat with k = 1 to 10\nput k & \"a\" & return & k & \"b\" & return & k & \"c\" into x[k]\nend repeat\n"
     "repeat with i = 3 down to 1\nrepeat with k = 1 to 10\nput line i of x[k] after r\nend repeat\nend repeat\nput r",
     "1c2c3c4c5c6c7c8c9c10c1b2b3b4b5b6b7b8b9b10b1a2a3a4a5a6a7a8a9a10a", kRuns, ""},
    {"put \"a\" & return & \"b\" & return & \"c\" into t\nput line 3 of t into r\nput \"z\" & return before t\n"
     "put r & line 3 of t & line 2 of t & line 1 of t",
     "cbaz", kRuns, ""},
    {"put \"a b,c d\" & return & \"e f,g h\" into t\nrepeat with j = 2 down to 1\nrepeat with i = 2 down to 1\n"
     "put word 2 of item i of line j of t after r\nend repeat\nend repeat\nput r",
     "hfdb", kRuns, ""},
    {"put \"abc\" & return & \"de\" into t\nrepeat with i = 2 down to 1\nrepeat with k = -1 down to -4\n"
     "put \"[\" & char k of line i of t & \"]\" after r\nend repeat\nend repeat\nput r",
     "[e][d][][][c][b][a][]", kRuns, ""},
    {"put \"a;b\" & return & \"c;d\" into t\nput line 2 of t into r\nset the lineDelimiter to \";\"\n"
     "put r & \"|\" & line 1 of t & \"|\" & line 2 of t",
     "c;d|a|b\nc", kRuns, ""},
    {"put numToCodepoint(945) & \",x\" & return & \"c,d\" into t\nrepeat with i = 2 down to 1\n"
     "put item 2 of line i of t after r\nend repeat\nput r",
     "dx", kRuns, ""},
    // Words read one after another, again, back and past the end, across quoted words, and after
    // the text changes.
    {"put \"1 2 3 4 5 6 7 8 9 10 a  \" & quote & \"b c\" & quote & \"d e\" & tab & \"f \" into t\n"
     "repeat for each word i in \"11 12 13 13 14 15 12 11 14 5\"\nput \"[\" & word i of t & \"]\" after r\n"
     "end repeat\nput word 12 of t into w\nput \"x y \" before t\nput r & w & word 13 of t & word 14 of t",
     "[a][\"b c\"][d][d][e][f][\"b c\"][a][e][5]\"b c\"a\"b c\"", kRuns, ""},
    {"repeat with i = 1 to 300\nput i & space after t\nend repeat\nput \"0\" && t into u\nput 0 into s\n"
     "repeat with i = 1 to 301\nadd word i of u to s\nend repeat\nput s & \"|\" & word 151 of u & word 302 of u",
     "45150|150", kRuns, ""},
};

TEST_F(FastPathsTest, NestedChunksKeepAPositionPerTextAndLevel)
{
    ExpectScripts(kNestedChunkCases);
}

// A chunk read leaves the text it gave to whoever holds it: the next read of the same chunk (in a
// loop, or in a function called again) gives its own, also where the short text it gave last went
// back to the chunk alone and is filled anew. Texts held by elements, keys, "it", variables and
// return values; items of a line's text that is filled anew for each line (no position kept in one
// line serves the next); long, empty and UTF-16 lines; the text changed between reads; the same
// delimiter set again (another string of the same text), another one and back.
const Case kChunkReadCases[] = {
    {"put \"a\" & return & return & \"ccc\" & return & \"dd\" into t\nrepeat with i = 1 to 4\n"
     "put line i of t into a[i]\nend repeat\nput a[1] & \"|\" & a[2] & \"|\" & a[3] & \"|\" & a[4]",
     "a||ccc|dd", kRuns, ""},
    {"on test\nput \"x,y,z\" into t\nput f(t, 1) into a\nput f(t, 3) into b\nput f(t, 2) & a & b\nend test\n"
     "function f p, n\nreturn item n of p\nend f",
     "yxz", kRuns, ""},
    {"put \"k1 k2 k1 k3\" into t\nrepeat with i = 1 to 4\nget word i of t\nput it after r\nadd 1 to n[word i of t]\n"
     "end repeat\nput r & \"|\" & n[\"k1\"] & n[\"k2\"] & n[\"k3\"] & \"|\" & the number of lines of the keys of n",
     "k1k2k1k3|211|3", kRuns, ""},
    {"put \"a b b c c c\" into t\nput 0 into n\nrepeat with i = 1 to 6\nput word i of t into w\n"
     "if w is p then add 1 to n\nput w into p\nend repeat\nput n & p",
     "3c", kRuns, ""},
    {"put \"a,b,c\" & return & \"dd,ee\" & return & \"f\" & return & \",g,\" into t\nrepeat with i = 1 to 4\n"
     "repeat with k = 1 to 3\nput \"[\" & item k of (line i of t) & \"]\" after r\nend repeat\nend repeat\n"
     "repeat with i = 4 down to 1\nput item -1 of (line i of t) & \"|\" after r\nend repeat\nput r",
     "[a][b][c][dd][ee][][f][][][][g][]g|f|ee|c|", kRuns, ""},
    {"put \"ab\" & return & numToCodepoint(945) & \"b\" & return & return into t\nrepeat 300 times\nput \"x\" after t\n"
     "end repeat\nput return & \"c\" after t\nrepeat with i = 5 down to 1\nput the length of line i of t & \",\" after r\n"
     "put line i of t into a[i]\nend repeat\nput r & \"|\" & the length of a[4] & \"|\" & (a[2] is numToCodepoint(945) & \"b\")",
     "1,300,0,2,2,|300|true", kRuns, ""},
    {"put \"a\" & return & \"b\" into t\nrepeat with i = 1 to 4\nput line 2 of t after r\nput \"x\" & i into line 2 of t\n"
     "end repeat\nput r",
     "bx1x2x3", kRuns, ""},
    {"put \"a,b,c,d\" into t\nrepeat with i = 4 down to 1\nset the itemDelimiter to \",\"\nput item i of t after r\n"
     "set the itemDelimiter to \"b\"\nput item 1 of t after r\nset the itemDelimiter to comma\nend repeat\nput r",
     "da,ca,ba,aa,", kRuns, ""},
};

TEST_F(FastPathsTest, ChunkReadsGiveTextsOfTheirOwn)
{
    ExpectScripts(kChunkReadCases);
}

// Words read one after another resume from the last one read, with jumps forward and back and
// ranges between; the same words of UTF-16 text (one more word in front) take the general walk.
// Runs of blanks of each kind, quoted words, a single word, no words.
TEST_F(FastPathsTest, WordWalksAreThoseOfTheGeneralWalk)
{
    const char *const kTexts[] = {
        "\"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23\"",
        "\"  a\" & tab & \"b \" & quote & \"c d\" & quote & \"e   f\" & return & return & \"g h i j k l m n o p q r s t\"",
        "\"one\"",
        "empty",
    };
    for (const char *text : kTexts)
    {
        SCOPED_TRACE(text);
        std::string body = std::string("put ") + text + " into t\nput numToCodepoint(945) && t into u\n"
                           "repeat for each word i in \"1 2 3 12 13 20 14 9 2 2 8 9 17 30 21 24 1\"\n"
                           "put word i of t into a\nput word i + 1 of u into b\n"
                           "if a is not b then put \"!\" & a & b after r\n"
                           "put word 2 to i of t into a\nput word 3 to i + 1 of u into b\n"
                           "if a is not b then put \"!\" & a & b after r\nput a & \"|\" after r\nend repeat\nput r";
        ZVExecStatus status = kZVExecStatusNormal;
        ASSERT_TRUE(Run(body.c_str(), status)) << ListText(ZVParseErrorList);
        EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        std::string walked = Output();
        EXPECT_EQ(walked.find('!'), std::string::npos) << walked;
        EXPECT_EQ(std::count(walked.begin(), walked.end(), '|'), 17) << walked;
    }
}

// Characters, code points and code units counted from the end: past the start, reversed, as
// store and delete targets, in an empty text, inside a line, and in UTF-16 text with a code
// point beyond 16 bits or a combining mark (where one character is more than one unit).
const Case kNegativeCharCases[] = {
    {"put \"abcdef\" into t\nput char -9 to -2 of t & \"|\" & char -6 of t & \"|[\" & char -7 of t & \"]|[\" & "
     "char -3 to -5 of t & \"]|\" & char 2 to -2 of t & \"|\" & char -2 to 9 of t & \"|\" & char 0 to -1 of t & "
     "\"|\" & the last char of t & \"|[\" & char -7 to -7 of t & \"]\"",
     "abcde|a|[]|[]|bcde|ef|abcdef|f|[]", kRuns, ""},
    {"put \"abcdef\" into t\nput t into u\nput t into v\nput t into w\nput \"X\" into char -3 to -5 of t\n"
     "put \"X\" into char -9 of u\nput \"X\" into char 9 of v\nput \"X\" before char -1 of w\n"
     "put t & \"|\" & u & \"|\" & v & \"|\" & w",
     "abcXdef|Xabcdef|abcdefX|abcdeXf", kRuns, ""},
    {"put \"abcdef\" into t\nput t into u\nput t into v\ndelete the last char of t\ndelete char -1 of t\n"
     "delete char -10 to -5 of u\ndelete char -9 of v\nput t & \"|\" & u & \"|\" & v",
     "abcd|cdef|abcdef", kRuns, ""},
    {"put empty into t\nput \"[\" & char -1 of t & the last char of t & \"]\" into r\ndelete the last char of t\n"
     "put \"X\" into char -1 of t\nput r & t",
     "[]X", kRuns, ""},
    {"put \"abc\" & return & \"de\" into t\nput char -1 of line 1 of t & \"[\" & char -3 of line 2 of t & \"]\" & "
     "char -2 to -1 of line 2 of t into r\ndelete the last char of line 1 of t\nput r & \"|\" & t",
     "c[]de|ab\nde", kRuns, ""},
    {"put \"ab\" & numToCodepoint(945) & \"c\" into t\nput codepointToNum(char -2 of t) & \",\" & char -4 of t & "
     "\",\" & the number of chars of char -3 to -1 of t",
     "945,a,3", kRuns, ""},
    {"put \"a\" & numToCodepoint(128512) & \"b\" into t\nput codepointToNum(char -2 of t) & \",\" & "
     "codepointToNum(codepoint -2 of t) & \",\" & the number of codeunits of codeunit -2 of t & \",\" & "
     "char -3 of t & \",\" & the number of codeunits of char -2 to -1 of t",
     "128512,128512,1,a,3", kRuns, ""},
    {"put \"abe\" & numToCodepoint(769) & \"x\" into t\nput the number of codeunits of char -2 of t & \",\" & "
     "char -1 of t & \",\" & char -4 of t & \",\" & the number of codepoints of char -3 to -2 of t",
     "2,x,a,3", kRuns, ""},
    {"put numToCodepoint(945) & \"bc\" into t\nput codepointToNum(codepoint -3 of t) & codepoint -1 of t & \"[\" & "
     "codepoint -4 of t & \"]\" & codeunit -2 of t",
     "945c[]b", kRuns, ""},
};

TEST_F(FastPathsTest, NegativeCharsCountFromTheEnd)
{
    ExpectScripts(kNegativeCharCases);
}

// Deleting pieces of a variable's text: the text a variable holds alone loses them in place, in
// the buffer it had (a copy on every delete makes a loop of deletes quadratic); a text shared with
// another variable or an element is copied, and the other keeps it whole.
TEST_F(FastPathsTest, DeletesFromATextHeldAloneWorkInPlace)
{
    ZVExecStatus status = kZVExecStatusNormal;
    ASSERT_TRUE(Run("global gT, gU\nput \"abcdefgh\" into gT\nrepeat 10 times\nput gT after gT\nend repeat\n"
                    "put gT into gU\ndelete the last char of gT",
                    status));
    ASSERT_EQ(status, kZVExecStatusNormal);
    auto buffer = [](const char *name) -> const char_t * {
        ZVVariable *variable = ZVVariableLookupGlobalWithCString(name);
        if (variable == nullptr || variable->value.type != kZVExecValueTagStringRef)
            return nullptr;
        return ZVStringGetNativeCharPointer(variable->value.stringref_value);
    };
    // The first delete copied the shared text; from here gT holds its own.
    const char_t *before = buffer("gT");
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(Run("global gT, gU\nrepeat 5 times\ndelete the last char of gT\nend repeat\n"
                    "delete char -1 of gT and char 1 of gT\ndelete char -3 to -2 of gT\n"
                    "put length(gT) & \",\" & char 1 to 3 of gT & \",\" & char -3 to -1 of gT & \",\" & length(gU)",
                    status));
    EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
    EXPECT_EQ(Output(), "8182,bcd,efa,8192");
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers' allocator moves every block it reallocates, one that shrinks too.
    EXPECT_EQ(buffer("gT"), before);
#endif
}

// The same deletes where the text is shared, held by an element, empty or UTF-16.
const Case kSharedDeleteCases[] = {
    {"put \"abcdef\" into t\nput t into a[1]\nput t into u\nrepeat 2 times\ndelete the last char of t\nend repeat\n"
     "delete char -1 of a[1]\nput t & \"|\" & a[1] & \"|\" & u",
     "abcd|abcde|abcdef", kRuns, ""},
    {"put \"abc\" into t\nput t into u\ndelete char 1 of t and char 1 of u\nput t & \"|\" & u", "bc|bc", kRuns, ""},
    {"put \"ab\" into t\nrepeat 4 times\ndelete the last char of t\nend repeat\nput \"[\" & t & \"]\" & length(t)",
     "[]0", kRuns, ""},
    {"put \"a\" & numToCodepoint(945) & numToCodepoint(128512) into t\nput t into u\ndelete the last char of t\n"
     "put codepointToNum(the last char of t) & \",\" & the number of codeunits of t & \",\" & "
     "the number of codeunits of u",
     "945,2,4", kRuns, ""},
};

TEST_F(FastPathsTest, DeletesFromSharedTextsLeaveTheOtherHoldersWhole)
{
    ExpectScripts(kSharedDeleteCases);
}

// Case-insensitive searches fold the pattern once: native letters beyond ASCII and their capitals,
// the case option on, letters as delimiters (both cases of which cut), overlapping and repeated
// text, a pattern longer than the folded form kept, a skip, UTF-16 text, and searches in turn for
// patterns of one length.
const Case kCaselessSearchCases[] = {
    {"put \"x\" & numToChar(201) & \"t\" & numToChar(233) & \"T\" into t\nreplace numToChar(233) & \"t\" with \"_\" in t\n"
     "put t",
     "x__", kRuns, ""},
    {"put \"ab\" & numToChar(255) & \"Z\" into t\nput offset(numToChar(159) & \"z\", t) & \",\" & "
     "offset(\"B\" & numToChar(159), t) & \",\" & offset(numToChar(138), \"a\" & numToChar(154))",
     "3,2,2", kRuns, ""},
    {"set the caseSensitive to true\nput \"aXa\" into t\nput offset(\"X\", t) & \",\" & offset(\"x\", t) into r\n"
     "replace \"x\" with \"-\" in t\nput r & \",\" & t",
     "2,0,aXa", kRuns, ""},
    {"set the itemDelimiter to \"x\"\nput \"aXbxc\" into t\nput itemOffset(\"C\", t) & \",\" & itemOffset(\"b\", t) & "
     "\",\" & lineOffset(\"B\", \"a\" & return & \"b\")",
     "3,2,2", kRuns, ""},
    {"set the caseSensitive to true\nset the itemDelimiter to \"x\"\nput itemOffset(\"c\", \"aXbxc\") & \",\" & "
     "itemOffset(\"aXb\", \"aXbxc\")",
     "2,1", kRuns, ""},
    {"set the itemDelimiter to numToChar(233)\nput \"a\" & numToChar(201) & \"b\" & numToChar(233) & \"c\" into t\n"
     "put itemOffset(\"C\", t)",
     "3", kRuns, ""},
    {"put offset(\"AAB\", \"aaab\") & \",\" & offset(\"aab\", \"aaab\", 2) & \",\" & offset(\"ABD\", \"abcabcabd\") & "
     "\",\" & offset(\"CAB\", \"abcabcabd\") & \",\" & offset(\"bcabd\", \"abcabcabd\")\n"
     "put \"aaaa\" into t\nreplace \"AA\" with \"b\" in t\nput \",\" & t after msg",
     "2,0,7,3,5,bb", kRuns, ""},
    {"put \"x\" into p\nrepeat 300 times\nput \"Ab\" after p\nend repeat\nput \"zz\" & p & \"zz\" into t\n"
     "put toUpper(p) into q\nput offset(q, t) & \",\" & offset(q & \"y\", t) into r\nreplace q with \"-\" in t\n"
     "put r & \",\" & t",
     "3,0,zz-zz", kRuns, ""},
    {"put numToCodepoint(945) & \"Item1,item2\" into t\nput offset(\"ITEM2\", t) & \",\" & itemOffset(\"ITEM2\", t) into r\n"
     "replace \"ITEM\" with \"-\" in t\nput r & \",\" & the number of chars of t & \",\" & "
     "offset(numToCodepoint(963), numToCodepoint(931))",
     "8,2,6,1", kRuns, ""},
    // Searches one after another for patterns of one length, folding alike or not.
    {"put \"hay NEEDLE hay needlf x\" into t\nput offset(\"needle\", t) & \",\" & offset(\"needlf\", t) & \",\" & "
     "offset(\"NEEDLE\", t, 5) & \",\" & offset(\"Needlf\", t) & \",\" & offset(\"NEEDLE\", t)",
     "5,16,0,16,5", kRuns, ""},
};

TEST_F(FastPathsTest, CaselessSearchesFoldAsTheComparisonDoes)
{
    ExpectScripts(kCaselessSearchCases);
}

// The length of one line or item of a plain variable's text, next to the one looked up last, is
// measured where that look-up stood, and one far from it is counted to without a list of fields; each case puts those lengths, then those of the same chunks
// of the text evaluated ("" & t): back and forth, past the end, at 0 and from the end, a text
// that ends with its delimiter, empty chunks, a letter as the delimiter under either case option,
// a delimiter of two characters, a range of one line, the last line, and a text changed between
// look-ups.
const Case kNearLengthCases[] = {
    {"put \"a\" & return & \"bb\" & return & return & \"dddd\" & return into t\n"
     "repeat for each item k in \"5,4,3,2,1,1,2,3,4,5,6,7,6,2,0,-1,9\"\nput k + 0 into i\n"
     "put the length of line i of t & \",\" after r\n"
     "put the length of line i of (t & \"\") & \",\" after g\nend repeat\nput r & \"|\" & g",
     "0,4,0,2,1,1,2,0,4,0,0,0,0,2,0,4,0,|0,4,0,2,1,1,2,0,4,0,0,0,0,2,0,4,0,", kRuns, ""},
    {"put \"x,yy,,zzzz\" into w\nrepeat for each item k in \"4,3,2,1,2,5,4\"\nput k + 0 into i\n"
     "put the length of item i of w & \",\" after r\n"
     "put the length of item i of (w & \"\") & \",\" after g\nend repeat\nput r & \"|\" & g",
     "4,0,2,1,2,0,4,|4,0,2,1,2,0,4,", kRuns, ""},
    {"put \"aXbbxcccXd\" into u\nset the lineDelimiter to \"x\"\n"
     "repeat for each item k in \"4,3,2,1\"\nput k + 0 into i\n"
     "put the length of line i of u & \",\" after r\n"
     "put the length of line i of (u & \"\") & \",\" after g\nend repeat\n"
     "set the caseSensitive to true\nput 2 into i\n"
     "put the length of line i of u & \",\" & the length of line 3 of u after r\n"
     "put the length of line i of (u & \"\") & \",\" & the length of line 3 of (u & \"\") after g\n"
     "put r & \"|\" & g",
     "1,3,2,1,5,0|1,3,2,1,5,0", kRuns, ""},
    {"set the lineDelimiter to \"ab\"\nput \"1ab22ab333\" into v\n"
     "put the length of line 3 of v & \",\" & the length of line 2 of v & \"|\" & the length of line 3 of (v & \"\") & \",\" & the length of line 2 of (v & \"\")",
     "3,2|3,2", kRuns, ""},
    {"put \"a\" & return & \"bb\" & return & return & \"dddd\" & return into t\nput 3 into i\n"
     "put the length of line 3 of t into x\nput \"ee\" after line 3 of t\n"
     "put x & \",\" & the length of line i of t & \",\" & the length of line 2 to 2 of t & \",\" & the length of the last line of t into r\n"
     "put x & \",\" & the length of line i of (t & \"\") & \",\" & the length of line 2 to 2 of (t & \"\") & \",\" & the length of the last line of (t & \"\") into g\n"
     "put r & \"|\" & g",
     "0,2,2,4|0,2,2,4", kRuns, ""},
    // Far lines counted to from the start or from the one kept, past the end from either, items of
    // a line, and an empty text.
    {"put \"a,b\" & return & \"c,dd\" & return & \"e\" into t\nput 2 into j\nput empty into e\nput 1 into i\n"
     "put the length of item j of line 2 of t & \",\" & the length of line 9 of t & \",\" & the length of line 3 of t & "
     "\",\" & the length of line 7 of t & \",\" & the length of item 3 of line 2 of t & \",\" & line 1 of t & \",\" & "
     "the length of line i of e & the length of line 2 of e into r\n"
     "put the length of item j of line 2 of (t & \"\") & \",\" & the length of line 9 of (t & \"\") & \",\" & "
     "the length of line 3 of (t & \"\") & \",\" & the length of line 7 of (t & \"\") & \",\" & "
     "the length of item 3 of line 2 of (t & \"\") & \",\" & line 1 of (t & \"\") & \",\" & "
     "the length of line i of (e & \"\") & the length of line 2 of (e & \"\") into g\nput r & \"|\" & g",
     "2,0,1,0,0,a,b,00|2,0,1,0,0,a,b,00", kRuns, ""},
};

TEST_F(FastPathsTest, LengthsOfNearLinesGiveWhatTheEvaluatedTextGives)
{
    ExpectScripts(kNearLengthCases);
}

// Offsets of a literal or a plain variable in a plain variable's text read their operands in place;
// each case puts the in-place answers, then those of the same operands evaluated ("" & t, p + 0):
// skips before, at and past a match, at and past the end; skips that are no whole number, or
// text; a sought variable left unset (its name), a text variable holding a number, empty texts,
// the case option, text whose characters are many code units, and the chunk offsets.
const Case kOffsetInPlaceCases[] = {
    {"put \"hay \" after t\nput \"Needle hay needle\" after t\n"
     "repeat for each item k in \"0,4,5,15,16,21,22\"\nput k + 0 into p\n"
     "put offset(\"needle\", t, p) & \",\" after r\nput offset(\"needle\" & \"\", t & \"\", p + 0) & \",\" after g\n"
     "end repeat\nput r & \"|\" & g",
     "5,1,11,1,0,0,0,|5,1,11,1,0,0,0,", kRuns, ""},
    {"repeat for each item k in \"2.5,2.4,3.5,-1,0.0,1e1\"\nput k + 0 into p\n"
     "put offset(\"a\", \"xxaxxaxxa\", p) & \",\" after r\n"
     "put offset(\"a\" & \"\", \"xxaxxaxxa\" & \"\", p + 0) & \",\" after g\nend repeat\n"
     "put \"3\" into p\nput r & \"|\" & g & \"|\" & offset(\"a\", \"xxaxxa\", p) & \"|\" & "
     "offset(\"a\" & \"\", \"xxaxxa\" & \"\", p + 0)",
     "1,1,3,0,3,0,|1,1,3,0,3,0,|3|3", kRuns, ""},
    {"put \"e\" & numToCodepoint(769) & \"xe\" & numToCodepoint(769) & \"x\" into u\nput 2 into p\nput 3 into q\n"
     "put offset(\"x\", u) & \",\" & offset(\"x\", u, p) & \",\" & offset(\"x\", u, q) & \"|\" & offset(\"x\", u & \"\") & "
     "\",\" & offset(\"x\", u & \"\", p + 0) & \",\" & offset(\"x\", u & \"\", q + 0)",
     "2,0,1|2,0,1", kRuns, ""},
    {"put 12345 into n\nput \"azzb\" into t\nput offset(zz, t) & \",\" & offset(\"3\", n) & \",\" & offset(t, t) & "
     "\",\" & offset(\"\", t) & \",\" & offset(\"a\", e) & \"|\" & offset(zz & \"\", t & \"\") & \",\" & "
     "offset(\"3\", n & \"\") & \",\" & offset(t & \"\", t & \"\") & \",\" & offset(\"\" & \"\", t & \"\") & \",\" & "
     "offset(\"a\", e & \"\")",
     "2,3,1,0,0|2,3,1,0,0", kRuns, ""},
    {"set the caseSensitive to true\nput \"hay Needle hay needle\" into t\nput 3 into p\n"
     "put offset(\"needle\", t) & \",\" & offset(\"Needle\", t, p) & \",\" & offset(\"NEEDLE\", t) & \"|\" & "
     "offset(\"needle\", t & \"\") & \",\" & offset(\"Needle\", t & \"\", p + 0) & \",\" & offset(\"NEEDLE\", t & \"\")",
     "16,2,0|16,2,0", kRuns, ""},
    {"put \"a\" & return & \"b,c\" & return & \"b c\" into w\nput 1 into p\n"
     "put lineOffset(\"b c\", w, p) & \",\" & itemOffset(\"C\", w, p) & \",\" & wordOffset(\"c\", w, p) & \"|\" & "
     "lineOffset(\"b c\", w & \"\", p + 0) & \",\" & itemOffset(\"C\", w & \"\", p + 0) & \",\" & "
     "wordOffset(\"c\", w & \"\", p + 0)",
     "2,1,1|2,1,1", kRuns, ""},
};

TEST_F(FastPathsTest, OffsetsReadInPlaceGiveWhatEvaluatedOperandsGive)
{
    ExpectScripts(kOffsetInPlaceCases);
}

// Lines and items of a plain variable's text read by their number, walked back: the answers are
// those the engine gave before its reads took the chunk's shape once and a local in place. The
// text changed in the middle of a walk; indexes that are fractions, negative, far, 0, or text in
// the variable; a variable holding a number, empty, nothing, UTF-16 text or CR before the returns;
// a global, a parameter as the text and as the index; the delimiters and the case option changed
// in the middle of a walk; the chunks read as texts, and chunks of two levels as texts and as
// numbers. A length added to a number is measured without the chunk's text being made.
const Case kLinesWalkedBackCases[] = {
    {"repeat with i = 1 to 6\nput \"l\" & i & return after t\nend repeat\n"
     "repeat with i = 8 down to 0\nput 0 + the length of line i of t & \",\" after r\n"
     "if i = 4 then put \"xx\" after line 3 of t\nend repeat\nput r & line 3 of t",
     "0,0,2,2,2,4,2,2,0,l3xx", kRuns, ""},
    {"put \"a\" & return & \"bb\" & return & \"ccc\" into t\n"
     "repeat for each item k in \"2.7,-1,-2,3,1e10,0,2,1.2,-4,3,2,1\"\nput k + 0 into i\n"
     "put 0 + the length of line i of t & \",\" after r\nend repeat\nput \"3\" into i\n"
     "put 0 + the length of line i of t & \",\" & the length of line \"2\" of t & \",\" after r\n"
     "put \" 2\" into i\nput 0 + the length of line i of t after r\nput r",
     "2,3,2,3,0,0,2,1,0,3,2,1,3,2,2", kRuns, ""},
    {"put 12345 into n\nput empty into e\n"
     "put \"a\" & numToCodepoint(1046) & return & \"bb\" & return & numToCodepoint(1046) into w\n"
     "put \"ab\" & numToChar(13) & return & \"c\" & numToChar(13) & return into c\n"
     "repeat with i = 3 down to 1\n"
     "put 0 + the length of line i of n & 0 + the length of line i of e & 0 + the length of line i of z & \",\" & "
     "0 + the length of line i of w & \",\" & 0 + the length of line i of c & \";\" after r\nend repeat\nput r",
     "000,1,0;000,2,2;501,2,3;", kRuns, ""},
    {"on test\nglobal gT\nput \"a,bb\" & return & \"ccc\" & return & \"dddd\" into gT\n"
     "repeat with i = 3 down to 1\nput 0 + the length of line i of gT & \",\" & lens(gT, i) & \";\" after r\n"
     "end repeat\nput r\nend test\nfunction lens p, j\n"
     "return 0 + the length of line j of p & \"/\" & the length of item 2 of line j of p\nend lens",
     "4,4/0;3,3/0;4,4/2;", kRuns, ""},
    {"put \"aXb,c\" & return & \"dxe,f\" & return & \"g,h\" into t\n"
     "repeat with i = 3 down to 1\nput 0 + the length of line i of t & \",\" after r\n"
     "if i = 2 then set the lineDelimiter to \"x\"\nend repeat\n"
     "repeat with i = 3 down to 1\nput 0 + the length of line i of t & \",\" after r\n"
     "if i = 2 then set the caseSensitive to true\nend repeat\nset the itemDelimiter to \"X\"\n"
     "repeat with i = 2 down to 1\nput 0 + the length of item i of t & \",\" after r\nend repeat\nput r",
     "3,5,1,7,5,7,13,1,", kRuns, ""},
    {"put \"a b,c\" & return & \"d e,f\" & return & \"g\" into t\nrepeat with i = 4 down to 1\n"
     "put line i of t into x\nput x & \":\" & item 2 of line i of t & \":\" & word 2 of line i of t & \":\" & "
     "char 2 of line i of t & \":\" & the length of line i to i + 1 of t & \";\" after r\nend repeat\nput r",
     "::::0;g::::1;d e,f:f:e,f: :7;a b,c:c:b,c: :11;", kRuns, ""},
    {"put \"1,2,3\" & return & \"4,5,6\" & return & \"7,8\" into t\nput 1.5 into j\nrepeat with i = 4 down to 1\n"
     "put 0 + item 2 of line i of t & \",\" & 0 + the length of item j of line i of t & \",\" & "
     "0 + char 3 of line i of t & \",\" & 0 + item -1 of line i to i + 1 of t & \";\" after r\nend repeat\nput r",
     "0,0,0,0;8,1,8,8;5,1,5,8;2,1,2,6;", kRuns, ""},
    // A text built by appends, its length and lines added walked back while a copy holds it and
    // after the copy goes, appended to and put before midway; then a UTF-16 text.
    {"repeat with i = 1 to 5\nput i * 11 & return after t\nend repeat\nput t into u\nput 0 into s\n"
     "put 0 into n\nrepeat with i = 7 down to 0\nadd the length of line i of t to s\nadd line i of t to n\n"
     "put s & \":\" & n & \",\" after r\nif i = 5 then put \"7\" & return after t\n"
     "if i = 3 then put empty into u\nif i = 2 then put \"9\" & return before t\nend repeat\n"
     "put numToCodepoint(1046) & return & \"12\" & return & \"3\" into w\nput 0 into m\n"
     "repeat with i = 4 down to 1\nput the length of line i of w & \",\" after r\n"
     "if i > 1 then add line i of w to m\nend repeat\nput m after r\nput r",
     "0:0,0:0,2:55,4:99,6:132,8:154,9:163,9:163,0,1,2,1,15", kRuns, ""},
};

TEST_F(FastPathsTest, LinesWalkedBackGiveTheUnchangedAnswers)
{
    ExpectScripts(kLinesWalkedBackCases);
}

// offset scans of native text: the answers are those the engine gave before a literal's pattern
// was folded once for its call and native text searched where it stands. Every match of a literal
// found in turn, caseless and with the case option, over letters of both cases and accented ones;
// one call whose sought variable changes, empty, longer than the text, and UTF-16; skips before,
// at and past the last place a match fits; a text shared with a copy and read by chunk between
// searches, and text with characters of two units.
const Case kOffsetScanCases[] = {
    {"put numToCodepoint(199) & \"a\" into c1\nput numToCodepoint(231) & \"A\" into c2\n"
     "put \"xNeedle needle NEEDLE nEeDlE \" & c1 & \" \" & c2 into t\n"
     "repeat for each item cs in \"false,true\"\nset the caseSensitive to cs\nput 0 into p\n"
     "repeat\nput offset(\"needle\", t, p) into o\nif o is 0 then exit repeat\nput o & \",\" after r\n"
     "add o to p\nend repeat\nput offset(c1, t) & offset(c2, t) & (c1 = c2) & \"|\" after r\nend repeat\nput r",
     "2,7,7,7,3030true|9,3033false|", kRuns, ""},
    {"put \"xxABab\" into t\nput \"b\" & numToCodepoint(1046) into u\n"
     "repeat for each item s in \"ab,AB,b,,abc,xxABabx,xxABab,B\"\n"
     "put offset(s, t, 1) & \",\" & offset(s, t) & \";\" after r\nend repeat\n"
     "put offset(u, t) & offset(u, \"a\" & u) & \",\" & offset(\"b\", u) after r\nput r",
     "2,3;2,3;3,4;0,0;0,0;0,0;0,1;3,4;02,1", kRuns, ""},
    {"put \"abcabc\" into t\nrepeat with p = 0 to 7\n"
     "put offset(\"abc\", t, p) & offset(\"ABC\", t, p) & \",\" after r\nend repeat\nput r",
     "11,33,22,11,00,00,00,00,", kRuns, ""},
    {"put \"a\" & return & \"bab\" & return & \"b\" into t\nput t into u\nrepeat with i = 3 down to 1\n"
     "put the length of line i of t & \":\" & offset(\"b\", t, i) & \":\" & offset(\"B\", u, i) & \",\" after r\n"
     "end repeat\nput \"e\" & numToCodepoint(769) & \"xe\" & numToCodepoint(769) & \"x\" into w\n"
     "put offset(\"x\", w, 1) & offset(\"E\", w) & offset(\"x\", w, 3) after r\nput r",
     "1:2:2,3:1:1,1:2:2,101", kRuns, ""},
};

TEST_F(FastPathsTest, OffsetScansGiveTheUnchangedAnswers)
{
    ExpectScripts(kOffsetScanCases);
    // A literal too long for its folded pattern to be held, caseless and not.
    std::string sought;
    for (int i = 0; i < 50; i++)
        sought += "needle";
    std::string call = "offset(\"" + sought + "\", t";
    std::string body = "put \"q\" & toUpper(\"" + sought + "\") & \"x\" into t\nput " + call + ") & \",\" & " + call +
                       ", 1) & \",\" & " + call + ", 2) after r\nset the caseSensitive to true\nput \",\" & " + call +
                       ") after r\nput r";
    ExpectScript(body.c_str(), "2,1,0,0", kRuns, "");
}

TEST_F(FastPathsTest, DelimiterSearchesGiveTheGeneralResults)
{
    ExpectScripts(kDelimiterSearchCases);
}

// Handler calls keep their arguments, parameters and locals in records of the call's own frame;
// what a call sees is that of the general path: recursion through one expression, by-reference
// parameters (also an element, and one passed on), more arguments and locals than the frame
// holds in place, params beyond the declared ones, locals declared by "do" while the call runs,
// a local declared without a value, and errors inside a called function.
const Case kHandlerCallCases[] = {
    {"on test\nput fact(10) & \",\" & fact(1)\nend test\nfunction fact n\nif n <= 1 then return 1\n"
     "return n * fact(n - 1)\nend fact",
     "3628800,1", kRuns, ""},
    {"on test\nput walk(4)\nend test\nfunction walk n\nput n into a\nput n * 2 into b\nput n * 3 into c\n"
     "put n * 4 into d\nput n * 5 into e\nif n = 0 then return \"\"\nput walk(n - 1) into below\n"
     "return below & a & b & c & d & e & \";\"\nend walk",
     "12345;246810;3691215;48121620;", kRuns, ""},
    {"on test\nput 1 into a\nput 2 into b\nswap a, b\nput a & b\nend test\non swap @x, @y\nput x into t\n"
     "put y into x\nput t into y\nend swap",
     "21", kRuns, ""},
    {"on test\nput 5 into a[\"k\"]\nbump a[\"k\"]\nput 1 into z\nbump z\nput a[\"k\"] & \",\" & z\nend test\n"
     "on bump @v\nadd 1 to v\nrelay v\nend bump\non relay @w\nadd 10 to w\nend relay",
     "16,12", kRuns, ""},
    {"on test\nput 1 into a\nput 2 into b\nput 3 into c\nput 4 into d\nput 5 into e\nput 6 into f\n"
     "put many(a, b, c, d, e, f) & \"|\" & a & b & c & d & e & f\nend test\n"
     "function many p1, @p2, p3, p4, p5, p6\nput p1 + p3 + p4 + p5 + p6 into s\nadd 10 to p2\nput 0 into p6\n"
     "put 0 into p1\nreturn s & \",\" & the paramCount & \",\" & param(6) & param(2)\nend many",
     "19,6,012|1123456", kRuns, ""},
    {"on test\nput extra(1, 2, 3) & \"|\" & extra(\"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\") & \"|\" & extra()\n"
     "end test\nfunction extra x\nreturn x & param(2) & param(7) & param(9) & the paramCount\nend extra",
     "123|abg7|0", kRuns, ""},
    {"on test\nput f(1) & f(2) & \"|\" & g()\nend test\nfunction f x\ndo \"put x + 6 into zz\"\n"
     "do \"put zz into r\"\nif x = 1 then put f(5) into inner\nreturn r & inner\nend f\n"
     "function g\nlocal q\nreturn q\nend g",
     "7118|q", kRuns, ""},
    // Numbers pass and return as numbers: each handler makes them text under its own format;
    // a text that looks like a number stays that text.
    {"on test\nput 1 / 3 into x\nset the numberFormat to \"0.00\"\nput asText(x) & \"|\" & x & \"|\" & divided() & \"|\" & "
     "kept() & \"|\" & kept() + 1\nend test\nfunction asText n\nreturn n & \"\"\nend asText\n"
     "function divided\nreturn 1 / 3\nend divided\nfunction kept\nreturn \"1.50\"\nend kept",
     "0.333333|0.33|0.33|1.50|2.50", kRuns, ""},
    {"on test\nput 0 into s\nrepeat with i = 1 to 50\nput addTwo(s, i) into s\nend repeat\nput s & \",\" & i\n"
     "end test\nfunction addTwo a, b\nreturn a + b\nend addTwo",
     "1275,50", kRuns, ""},
    // More locals than the frame's slot array holds, then a local a "do" text declares, at every
    // level of a recursion; "it" starts empty in every call.
    {"on test\nput wide(2) & \"|\" & wide(0)\nend test\nfunction wide n\nlocal l1 = 1, l2 = 2, l3, l4, l5, l6, l7, l8, l9 = 9\n"
     "do \"put n * 100 into zz\"\nif n > 0 then put wide(n - 1) into below\n"
     "do \"put zz into r\"\nreturn l1 + l2 + l9 + r & \",\" & below\nend wide",
     "212,112,12,|12,", kRuns, ""},
    {"on test\nput fresh() & fresh() & narrow(1)\nend test\nfunction fresh\nput it & \"x\" into r\nget 7\nreturn r\nend fresh\n"
     "function narrow n\ndo \"put n into yy\"\nif n < 3 then put narrow(n + 1) into below\n"
     "do \"put yy into r\"\nreturn r & below\nend narrow",
     "xx123", kRuns, ""},
    // Arithmetic passed as an argument arrives as its number, under the callee's own format; a
    // parameter returned alone gives back what it holds.
    {"on test\nset the numberFormat to \"0.00\"\nput shown(1 + 0.5, 2 * 3) & \"|\" & shown(0 - 0)\nend test\n"
     "function shown a, b\nreturn a & \",\" & param(2) & \",\" & the paramCount & \",\" & (a + b)\nend shown",
     "1.5,6,2,7.5|0,,1,0", kRuns, ""},
    {"on test\nput back(\"007\") & \"|\" & back(2 + 5) & \"|\" & back() & \"|\" & back(1 / 4) & \"|\" & back(\" 5 \")\n"
     "end test\nfunction back n\nreturn n\nend back",
     "007|7||0.25| 5 ", kRuns, ""},
    {"on test\nput 1 into x\nput inc(x + 1)\nend test\nfunction inc @v\nadd 1 to v\nreturn v\nend inc", "", ScriptOutcome::kExecError,
     "242"},
};

TEST_F(FastPathsTest, HandlerCallsKeepTheGeneralPathsFrames)
{
    ExpectScripts(kHandlerCallCases);
}

// "return" and "put … into" a variable ask an arithmetic source for its plain number first; any
// source that cannot give one (text, an array, an overflow, a failing operand) takes the general
// path, with its value or error.
const Case kArithmeticSourceCases[] = {
    {"on test\nput f(\"1.50\", 1) & \",\" & f(\" 2\", 3) & \",\" & f(2, -2)\nend test\nfunction f a, b\nreturn a + b\nend f",
     "2.5,5,0", kRuns, ""},
    {"on test\nset the numberFormat to \"0.00\"\nput f(1, 0.5) & \",\" & f(1, 0.5) + 1\nend test\n"
     "function f a, b\nreturn a * b\nend f",
     "0.50,1.50", kRuns, ""},
    {"on test\nput 1 into a[1]\nput 2 into a[2]\nput g(a) into b\nput b[1] & b[2]\nend test\nfunction g x\n"
     "return x + 1\nend g",
     "23", kRuns, ""},
    {"on test\nput h()\nend test\nfunction h\nreturn 1e308 * 10\nend h", "", ScriptOutcome::kExecError, "396"},
    {"on test\nput h(\"x\")\nend test\nfunction h v\nreturn v - 1\nend h", "", ScriptOutcome::kExecError, ""},
    {"put \"3\" into n\nput n + 1 into n\nput n * 2 into m\nput - n into k\nput n & m & k", "48-4", kRuns, ""},
    {"put 1 into a[1]\nput a + 1 into b\nput b[1]", "2", kRuns, ""},
    {"put 1e308 into n\nput n * 10 into n", "", ScriptOutcome::kExecError, "396"},
    {"put \"x\" into n\nput n + 1 into n", "", ScriptOutcome::kExecError, ""},
    {"set the numberFormat to \"0.0\"\nput 0 into n\nrepeat 3 times\nput n + 0.25 into n\nend repeat\nput n & \",\" & (n + 0)",
     "0.8,0.8", kRuns, ""},
};

TEST_F(FastPathsTest, ArithmeticSourcesGiveWhatTheirEvaluationGives)
{
    ExpectScripts(kArithmeticSourceCases);
}

// "put v + k into v" and "put v - k into v" step a variable holding a number in place; text,
// an unset local, keys, parameters, globals, "-0", infinities and the numberFormat behave as the
// general put does.
const Case kSteppedPutCases[] = {
    {"put \"3\" into n\nrepeat 3 times\nput n + 1 into n\nend repeat\nput n - 0.5 into n\nput n", "5.5", kRuns, ""},
    {"set the numberFormat to \"0.00\"\nput 1 into n\nput n + 0.5 into n\nput n & \",\" & (n - 1)", "1.50,0.50", kRuns, ""},
    {"put -0 into n\nput n - 0 into n\nput n + 0 into m\nput 0 into z\nput z - 0 into z\nput n & \",\" & m & \",\" & z", "0,0,0", kRuns, ""},
    {"put 1e308 into n\nput n + 1e308 into n\nput (n > 1e308) & \",\"\nput n - 1e308 into n\nput (n > 1e308) after msg",
     "true,true", kRuns, ""},
    {"put 1 into a[1]\nput a[1] + 1 into a\nput a & \",\" & (a[1] is empty)", "2,true", kRuns, ""},
    {"put 5 into n\nput 1 into a[1]\nput n + 1 into a[1]\nput n + 1 into m\nput a[1] & n & m", "656", kRuns, ""},
    {"global g\nput 4 into g\nput g - 1 into g\nput g + 0.25 into g\nput g", "3.25", kRuns, ""},
    {"on test\nput 1 into x\nput bump(x) & x\nend test\nfunction bump v\nput v + 1 into v\nreturn v\nend bump", "21",
     kRuns, ""},
    {"on test\nput 1 into x\nbump x\nput x\nend test\non bump @v\nput v + 10 into v\nend bump", "11", kRuns, ""},
    {"put 0x10 into n\nput n + 0x10 into n\nput n", "32", kRuns, ""},
    {"local u\nput u + 1 into u", "", ScriptOutcome::kExecError, ""},
    {"put \"x\" into n\nput n + 1 into n", "", ScriptOutcome::kExecError, ""},
};

TEST_F(FastPathsTest, AVariablePutPlusANumberIntoItselfStepsAsTheGeneralPut)
{
    ExpectScripts(kSteppedPutCases);
}

// An error inside a called function, at each level of a recursion through one expression: the
// codes and positions of the general path, innermost first.
TEST_F(FastPathsTest, ErrorsInCalledHandlersKeepTheirPositions)
{
    ZVExecStatus status = kZVExecStatusNormal;
    ASSERT_TRUE(Run("on test\nput half(4) & \",\" & half(\"x\")\nend test\nfunction half n\nif n = 1 then\n"
                    "return n / \"y\"\nend if\nreturn half(1) + n\nend half",
                    status));
    EXPECT_EQ(status, kZVExecStatusError);
    EXPECT_EQ(ListText(ZVExecutionErrorList),
              "376,6,1\n511,6,1\n253,6,1\n241,5,1,half\n219,8,1,half\n394,8,1\n511,8,1\n241,8,1,half\n"
              "219,2,1,half\n118,2,1\n118,2,1\n465,2,1\n241,2,1,test\n573,1,1,test");
}

} // namespace
