// The script modules' main paths, run from handler texts: each case is the body of handler
// "test" (or a whole script when it begins with "on "), run as a command; what it puts is the text of the message variable "msg" afterwards,
// and a failing case names the code the execution-error list must hold first. The rows go
// module by module: Logic, Math, Arrays, Strings, chunk marking and the Engine.

#include "foundation/foundation.h"
#include "system/mode_hooks.h"
#include "modules/engine_exec.h"
#include "modules/global_properties.h"
#include "objects/property_table.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/object_services.h"
#include "script/variable.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_runner.h"

#include <string>

namespace
{

class ScriptPathsTest : public ScriptTest
{
protected:
    // The global properties ("the numberFormat") through the property tables.
    void SetUp() override
    {
        ScriptTest::SetUp();
        ZVObjectPropertyRowsInstall();
    }

    // Runs the body as handler "test": "" when it ran, else the first code of the errors.
    std::string Run(const std::string &body)
    {
        ZVExecStatus status;
        if (!ScriptTest::Run(body, status))
            return "parse " + FirstErrorCode(ZVParseErrorList);
        return ZVExecStatusIsError(status) ? FirstErrorCode(ZVExecutionErrorList) : "";
    }
};

struct Case
{
    const char *body;
    const char *output; // what msg holds afterwards
    const char *code;   // "" when the handler runs; else the first execution error
};

const Case kCases[] = {
    // Logic: tolerant equality, ordering by number before text, the boolean operators
    {"put 0.1 + 0.2 = 0.3", "true", ""},
    {"put 1e-16 = 0", "true", ""},
    {"put \"abc\" = \"ABC\"", "true", ""},
    {"put \"10\" > \"9\"", "true", ""},
    {"put \"b\" > \"a\" and not (1 > 2)", "true", ""},
    {"put \"1.0\" <> 1", "false", ""},
    {"put true is a boolean", "true", ""},
    // Math
    {"put 7 div -2", "-3", ""},
    {"put -7 mod 3", "-1", ""},
    {"put 7 wrap 3 & 6 wrap 3 & -1 wrap 3", "13-1", ""},
    {"put round(-2.5) && statRound(2.5) && statRound(3.5) && statRound(-2.5)", "-3 2 4 -2", ""},
    {"put round(1.005, 2)", "1.01", ""},
    {"put median(1, 3, 2, 10)", "2.5", ""},
    {"put random(1)", "1", ""},
    {"put (12 bitand 10) && (12 bitor 3) && bitnot 0", "8 15 4294967295", ""},
    // "&&" binds tighter than "bitand": 10 && 12 is no number.
    {"put 12 bitand 10 && 12", "", "17"},
    {"put (\"12\" is a number) && (1.5 is an integer) && (3.0 is an integer)", "true false true", ""},
    {"put 1 / 0", "", "379"},
    {"put 5 div 0", "", "159"},
    {"put 5 mod 0", "", "322"},
    {"put 5 wrap 0", "", "647"},
    {"put random(0.4)", "", "469"},
    {"put sqrt(-4)", "", "555"},
    // Arrays: arithmetic over elements, keys, equality regardless of order
    {"put 1 into a[1]\nput 2 into a[2]\nput a + 1 into b\nput b[1] & b[2]", "23", ""},
    {"put 2 into a[x]\nput 3 into a[y]\nput a * a into b\nput b[x] + b[y]", "13", ""},
    {"put 1 into a[1]\nput 2 into b[1]\nput 3 into b[2]\nput a + b", "", "8"},
    {"put 1 into a[1]\nput the number of lines of the keys of a", "1", ""},
    {"put 1 into a[p]\nput 2 into a[q]\nput 2 into b[q]\nput 1 into b[p]\nput a = b", "true", ""},
    {"put 1 into a[1]\nput a is an array", "true", ""},
    {"put 1 into a[k]\nput (\"K\" is among the keys of a) && (\"j\" is not among the keys of a)", "true true", ""},
    // Strings: containment, chunk membership and offsets
    {"put \"Hello\" contains \"ELL\"", "true", ""},
    {"put \"b\" is among the items of \"a,b,c\"", "true", ""},
    {"put \"b\" is not among the words of \"a bc\"", "true", ""},
    {"put (\"hello\" begins with \"he\") && (\"hello\" ends with \"lo\")", "true true", ""},
    {"put offset(\"l\", \"Hello\") && offset(\"l\", \"Hello\", 3)", "3 1", ""},
    {"put itemOffset(\"c\", \"a,b,c\") && wordOffset(\"b\", \"a b\")", "3 2", ""},
    {"put toUpper(\"abc\") && \"x\"", "ABC x", ""},
    // Chunk marking: reading, and putting into chunks of a variable
    {"put word 2 of \"a b c\" & item -1 of \"a,b,c\" & char 2 to 3 of \"abcd\"", "bcbc", ""},
    {"put the number of words of \"a b  c\"", "3", ""},
    {"put \"a\" into t\nput \"x\" into item 3 of t\nput t", "a,,x", ""},
    {"put \"abc\" into t\nput \"Z\" before char 2 of t\nput \"!\" after char -1 of t\nput t", "aZbc!", ""},
    {"put \"one\" & return & \"two\" into t\nput \"2\" after line 2 of t\nput line 2 of t", "two2", ""},
    {"put \"a,b,c\" into t\nput empty into item 2 of t\nput t", "a,,c", ""},
    {"put \"a\" & return & \"b\" into t\nput \"c\" into line 3 of t\nput t", "a\nb\nc", ""},
    {"put item -2 to -1 of \"a,b,c\" & \"[\" & item 0 of \"a,b,c\" & \"]\"", "b,c[]", ""},
    {"put \"one\" & return & \"two\" & return & \"three\" into t\ndelete line 2 of t\nput t", "one\nthree", ""},
    {"put \"one\" & return & \"two\" & return & \"three\" into t\ndelete line 3 of t\nput t", "one\ntwo", ""},
    {"put \"one two three\" into t\ndelete word 2 of t\nput t", "one three", ""},
    {"put \"abcdef\" into t\ndelete char 2 to 3 of t\nput t", "adef", ""},
    {"put the middle line of (\"a\" & return & \"b\" & return & \"c\" & return & \"d\")", "c", ""},
    {"put codeunit 1 to 5 of word 2 of \"ab cd ef\"", "cd", ""},
    // Strings, more
    {"put \"abc\" contains empty", "false", ""},
    // Empty: the constant, a blank line, an empty literal and the unset result
    {"put (empty is empty) && (\"\" is empty) && (line 2 of (\"a\" & return & return & \"b\") is empty)", "true true true", ""},
    {"put (the result is empty) && (empty = \"\") && (\"\" is not empty)", "true true false", ""},
    {"put lineOffset(\"b\", \"a\" & return & \"b\" & return & \"c\", 1) && lineOffset(\"b\", \"a\" & return & \"b\" & return & \"c\", 3)", "1 0", ""},
    {"put (empty is among the lines of (\"a\" & return)) && (empty is among the lines of empty)", "true false", ""},
    // The "-" flag pads on the left as well.
    {"put format(\"%5s|%-5s|\", \"ab\", \"ab\")", "   ab|   ab|", ""},
    {"put format(\"%d%%\", 5)", "5%", ""},
    {"put merge(\"a[[1+1]]b\")", "a2b", ""},
    // Arrays, more
    {"put 1 into a[1]\nput 2 into a[2]\ndelete variable a[1]\nput the keys of a", "2", ""},
    {"put empty into a\nput a is an array", "false", ""},
    {"put 1 into a[\"1,1\"]\nput 2 into a[\"1,2\"]\nput 3 into a[\"2,1\"]\nput 4 into a[\"2,2\"]\nput extents(a)", "1,2\n1,2", ""},
    {"put 1 into a[1]\nput 2 into a[\"x\"]\nput \"[\" & extents(a) & \"]\"", "[]", ""},
    {"put \"a\" into m[\"1,1\"]\nput \"b\" into m[\"1,2\"]\nput transpose(m) into t\nput t[\"2,1\"] & the number of lines of the keys of t", "b2", ""},
    {"put \"a\" into m[\"1,1\"]\nput \"b\" into m[\"1,3\"]\nput transpose(m)", "", "601"},
    {"put 5 into a[1]\nput \"x\" into a[2]\nput arrayDecode(arrayEncode(a)) into b\nput b[1] & b[2] & (b = a)", "5xtrue", ""},
    // Engine: put with prepositions, get, do, value
    {"put \"b\" into x\nput \"a\" before x\nput \"c\" after x\nput x", "abc", ""},
    {"get 5 * 5\nput it", "25", ""},
    {"set the numberFormat to \"0.00\"\nput 1 / 3 && the numberFormat", "0.33 0.00", ""},
    {"set the numberFormat to \"00.0##\"\nput 2.5 & \"|\" & 2.5 + 0 & \"|\" & 1 / 3", "2.5|02.5|00.333", ""},
    {"do \"put 7\"", "7", ""},
    {"put 1 into x\nadd 2 to x\nsubtract 1 from x\nmultiply x by 5\ndivide x by 2\nput x", "5", ""},
    {"put 7 into x\ndivide x by 0", "", "379"},
    {"put \"put 3 into y\" into s\ndo s\nput y", "3", ""},
};

TEST_F(ScriptPathsTest, ModulesMainPathsThroughScripts)
{
    for (const Case &c : kCases)
    {
        std::string code = Run(c.body);
        EXPECT_EQ(code, c.code) << c.body << "\n" << ListText(ZVExecutionErrorList) << ListText(ZVParseErrorList);
        if (code.empty())
            EXPECT_EQ(Output(), c.output) << c.body;
    }
}

} // namespace
