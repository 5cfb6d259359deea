// The language at its edges, from scripts: repeat bounds and steps, the parameters of a
// handler, built-in constants and keyword synonyms, character and code-point conversions at
// their limits, text formatting and merging, the dates and times of the DateTime module
// (parsing, conversion and the modifier forms of the date and time functions), and the global
// properties of the server mode, the system and the display.
#include "system/system.h"
#include "modules/property_functions.h"
#include "modules/global_properties.h"
#include "objects/startup_tables.h"
#include "script/property_expression.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_runner.h"

namespace
{

using enum ScriptOutcome;

// Checks the script language through tables of small scripts: a row holds the script, the text it
// should put out, the outcome and, for a failing row, the error code expected. Each test walks one
// table and hands its rows one by one to ExpectScript, with the script text kept as the trace of a
// failure. The fixture adds a live system object to the script environment of ScriptTest. A table
// runs within a single test, so SetUp happens once for all its rows, not between them.
class LanguageEdgesTest : public ScriptTest
{
protected:
    // The system object is created once and kept: a later test of this class finds it non-null and
    // skips the initialisation, and nothing in this class deletes it. A failed ASSERT_TRUE here is
    // fatal in SetUp, so GoogleTest does not run the test body without the object.
    void SetUp() override
    {
        ScriptTest::SetUp();
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
    }
};

// The loop variable itself drives the count. With "1 to 2.5" the values 1 and 2 are below the end,
// so each is stepped once more and 3 still runs; "1 to 0" is past its end at the start and runs
// nothing. Adding 1 to i in the body shifts the next pass: 1 becomes 2, the step makes it 3, hence
// "135". A zero step is error 495 instead of an endless loop. "next repeat" outside a loop parses
// and fails only when run, while inside a switch it acts on the loop around it. A matched case
// falls through until "break".
const ScriptCase kControlCases[] = {
    // repeat bounds: the end is reached and passed by whole steps, either way round
    {"repeat with i = 1 to 3\nput i after x\nend repeat\nput x", "123", kRuns, ""},
    {"repeat with i = 1 to 2.5\nput i after x\nend repeat\nput x", "123", kRuns, ""},
    {"repeat with i = 3 down to 1\nput i after x\nend repeat\nput x", "321", kRuns, ""},
    {"repeat with i = 1 to 0\nput i after x\nend repeat\nput x & \"|\"", "|", kRuns, ""},
    // the value before each step is tested, so the last one may pass the end
    {"repeat with i = 1 to 10 step 4\nput i & \",\" after x\nend repeat\nput x", "1,5,9,13,", kRuns, ""},
    {"repeat with i = 10 down to 1 step -4\nput i & \",\" after x\nend repeat\nput x", "10,6,2,-2,", kRuns, ""},
    {"repeat with i = 1 to 3 step 0\nend repeat", "", kExecError, "495"},
    {"repeat with i = 1 to 5\nput i after x\nadd 1 to i\nend repeat\nput x", "135", kRuns, ""},
    {"repeat for 3 times\nput \"a\" after x\nend repeat\nput x", "aaa", kRuns, ""},
    {"repeat 0\nput \"a\" after x\nend repeat\nput x & \"|\"", "|", kRuns, ""},
    {"repeat for -1 times\nput \"a\" after x\nend repeat\nput x & \"|\"", "|", kRuns, ""},
    {"put 0 into i\nrepeat while i < 3\nadd 1 to i\nend repeat\nput i", "3", kRuns, ""},
    {"put 0 into i\nrepeat until i >= 3\nadd 1 to i\nend repeat\nput i", "3", kRuns, ""},
    {"repeat for each item w in \"a,b,c\"\nput w after x\nend repeat\nput x", "abc", kRuns, ""},
    {"next repeat", "", kExecError, "241"},
    {"exit repeat", "", kExecError, "241"},
    {"repeat with i = 1 to 3\nswitch i\ncase 2\nnext repeat\nend switch\nput i after x\nend repeat\nput x",
     "13", kRuns, ""},
    {"switch 5\ncase 1\nput \"one\"\nend switch\nput \"none\" after msg", "none", kRuns, ""},
    {"switch 1\ncase 1\nput \"a\" after x\ncase 2\nput \"b\" after x\nbreak\ncase 3\nput \"c\" after x\n"
     "end switch\nput x",
     "ab", kRuns, ""},
};

// These rows are whole scripts, because they need a second handler to call. "the params" rebuilds
// the call with every argument quoted, in parentheses for a function and after a blank for a
// command. An argument left out still counts: f(1,,3) has a count of 3 and an empty param(2),
// giving "3:" and then "3". param(0) is the handler's name, and a number past the last argument
// gives empty. Arguments beyond the named ones stay reachable by number. An unknown function is
// 219, an unknown command 573.
const ScriptCase kParameterCases[] = {
    {"on test\nput f(1, 2)\nend test\nfunction f\nreturn the params\nend f", "f(\"1\",\"2\")", kRuns, ""},
    {"on test\nput f()\nend test\nfunction f\nreturn the params\nend f", "f()", kRuns, ""},
    {"on test\nput f(1,,3)\nend test\nfunction f\nreturn the paramCount & \":\" & param(2) & param(3)\nend f",
     "3:3", kRuns, ""},
    {"on test\nput f(\"a\")\nend test\nfunction f x, y\nreturn x & \"|\" & y & \"|\" & the paramCount\nend f",
     "a||1", kRuns, ""},
    {"on test\nput f(1, 2, 3)\nend test\nfunction f x\nreturn param(3) & the paramCount\nend f", "33", kRuns,
     ""},
    {"on test\nput f(1)\nend test\nfunction f\nreturn param(0) & \"|\" & param(5) & \"|\"\nend f", "f||", kRuns,
     ""},
    {"on test\ng 1, 2\nend test\non g a, b\nput the params\nend g", "g \"1\",\"2\"", kRuns, ""},
    {"on test\nput nothere(1)\nend test", "", kExecError, "219"},
    {"on test\nnothere 1\nend test", "", kExecError, "573"},
};

// Both lf and cr are character 10, yet crlf has two characters. null is one character with code 0,
// so it is not equal to empty, which has none. The averaging words each give (1 + 2 + 6) / 3 = 3,
// and the row joins the four answers to "3333".
const ScriptCase kConstantCases[] = {
    {"put the number of chars of empty", "0", kRuns, ""},
    {"put charToNum(return) & \",\" & charToNum(tab) & \",\" & charToNum(space)", "10,9,32", kRuns, ""},
    {"put charToNum(lf) & \",\" & charToNum(cr) & \",\" & the number of chars of crlf", "10,10,2", kRuns, ""},
    {"put charToNum(quote) & \",\" & charToNum(comma) & \",\" & charToNum(colon)", "34,44,58", kRuns, ""},
    {"put charToNum(null) & \",\" & the number of chars of null", "0,1", kRuns, ""},
    {"put charToNum(eof) & \",\" & charToNum(backslash) & \",\" & charToNum(slash)", "4,92,47", kRuns, ""},
    {"put pi", "3.141593", kRuns, ""},
    {"put true and not false", "true", kRuns, ""},
    {"put one + two + three + ten", "16", kRuns, ""},
    {"put zero & up & down", "0updown", kRuns, ""},
    {"put (empty is \"\") & (null is empty)", "truefalse", kRuns, ""},
    // synonyms answer the same
    {"set the itemdel to \";\"\nput the itemdelimiter", ";", kRuns, ""},
    {"put average(1,2,6) & avg(1,2,6) & mean(1,2,6) & arithmeticMean(1,2,6)", "3333", kRuns, ""},
};

// Without useUnicode, 65535 comes back as 255, and numToByte(256) wraps to byte 0. Code points end
// at 1114111; one more becomes 65533, the replacement character. 128512 takes two code units but
// is one character, and the lone surrogate 56320 survives the round trip. Empty text gives empty
// from charToNum but 0 from byteToNum. In format, "\x41B" takes two hex digits and leaves the B,
// and "\101" is octal for 65, "A". An unclosed "[[" in merge stays as plain text.
const ScriptCase kCharacterCases[] = {
    {"put charToNum(numToChar(65))", "65", kRuns, ""},
    {"put numToChar(0) is null", "true", kRuns, ""},
    {"put charToNum(numToChar(65535))", "255", kRuns, ""},
    {"set the useUnicode to true\nput charToNum(numToChar(65535))", "65535", kRuns, ""},
    {"put charToNum(\"\")", "", kRuns, ""},
    {"put numToByte(256) is numToByte(0)", "true", kRuns, ""},
    {"put byteToNum(numToByte(255))", "255", kRuns, ""},
    {"put byteToNum(\"\")", "0", kRuns, ""},
    {"put codepointToNum(numToCodepoint(1114111))", "1114111", kRuns, ""},
    {"put codepointToNum(numToCodepoint(1114112))", "65533", kRuns, ""},
    {"put codepointToNum(numToCodepoint(128512)) & \",\" & the number of codeunits of numToCodepoint(128512)",
     "128512,2", kRuns, ""},
    {"put codepointToNum(numToCodepoint(56320))", "56320", kRuns, ""},
    {"put the number of chars of numToCodepoint(128512)", "1", kRuns, ""},
    {"put textDecode(textEncode(\"é\", \"UTF-8\"), \"utf8\") is \"é\"", "true", kRuns, ""},
    {"put textEncode(\"a\", \"Utf-08\") is textEncode(\"a\", \"UTF-8\")", "true", kRuns, ""},
    {"put textEncode(\"a\", \"latin1\")", "", kExecError, ""},
    {"put codepointProperty(\"A\", \"General Category\")", "Uppercase_Letter", kRuns, ""},
    {"put codepointProperty(\"AB\", \"General Category\")", "", kExecError, "829"},
    {"put format(\"%5s|\", \"ab\")", "   ab|", kRuns, ""},
    {"put format(\"%-5s|\", \"ab\")", "   ab|", kRuns, ""},
    {"put format(\"%05s|\", \"ab\")", "000ab|", kRuns, ""},
    {"put format(\"100%%\")", "100%", kRuns, ""},
    {"put format(\"%d%d\", 1)", "", kExecError, "218"},
    {"put format(\"\\x41B\")", "AB", kRuns, ""},
    {"put format(\"\\101\")", "A", kRuns, ""},
    {"put charToNum(format(\"\\q\"))", "0", kRuns, ""},
    {"put merge(\"a[[1+1]]b\")", "a2b", kRuns, ""},
    {"put merge(\"a[[1+\")", "a[[1+", kRuns, ""},
    // "is among" splits its text by the delimiters and options in force.
    {"set the itemDelimiter to \"|\"\nput \"b\" is among the items of \"a|b|c\"", "true", kRuns, ""},
    {"set the itemDelimiter to \"|\"\nput \"a,b\" is among the items of \"a,b|c\"", "true", kRuns, ""},
    {"set the itemDelimiter to \"|\"\nput \"b\" is among the items of \"a,b,c\"", "false", kRuns, ""},
    {"set the lineDelimiter to \";\"\nput \"b\" is among the lines of \"a;b\"", "true", kRuns, ""},
    {"set the caseSensitive to true\nput \"B\" is among the items of \"a,b\"", "false", kRuns, ""},
    {"put \"B\" is among the items of \"a,b\"", "true", kRuns, ""},
};

// Numeric dates are read month first, and the seventh date item is the weekday counted from Sunday
// as 1: 2 January 2020, a Thursday, gives 5. Days past the month's end carry over, so 30 February
// 2024 becomes 1 March. Six items are not a date, seven are. With a centuryCutoff of 35, year 34
// is 2034 and year 35 is 1935. A failed convert leaves the variable as it was and reports in the
// result. The long seconds are read between two plain readings, since the clock may move on
// meanwhile.
const ScriptCase kDateCases[] = {
    {"put \"1/2/2020\" is a date", "true", kRuns, ""},
    {"put \"fish\" is a date", "false", kRuns, ""},
    {"put \"\" is a date", "false", kRuns, ""},
    {"put \"March 5, 2024 10:30 PM\" is a date", "true", kRuns, ""},
    {"put \"5 March 2024\" is a date", "false", kRuns, ""},
    {"put \"fish\" is not a date", "true", kRuns, ""},
    {"put the date is a date and the time is a date", "true", kRuns, ""},
    {"put the long date is a date and the short time is a date", "true", kRuns, ""},
    {"put the abbreviated date is a date and the long time is a date", "true", kRuns, ""},
    {"put the internet date is a date", "true", kRuns, ""},
    {"put the english date is the date", "true", kRuns, ""},
    {"put the number of lines of the monthNames", "12", kRuns, ""},
    {"put line 1 of the abbreviated monthNames & line 7 of the long weekdayNames", "JanSaturday", kRuns, ""},
    {"put line 2 of the short monthNames", "2", kRuns, ""},
    {"put the dateFormat", "%#m/%#d/%y", kRuns, ""},
    {"put the long dateFormat", "%A, %B %#d, %Y", kRuns, ""},
    {"put the seconds into s\nput the long seconds into l\nput the seconds into t\nput l >= s and l < t + 1", "true",
     kRuns, ""},
    {"put the long ticks is not an integer or the long ticks is an integer", "true", kRuns, ""},
    {"put \"1/2/2020\" into d\nconvert d to dateItems\nput d", "2020,1,2,0,0,0,5", kRuns, ""},
    {"put \"2024,2,30,0,0,0,1\" into d\nconvert d to dateItems\nput item 1 to 3 of d", "2024,3,1", kRuns, ""},
    {"put \"2023,2,29,0,0,0,1\" into d\nconvert d to dateItems\nput item 1 to 3 of d", "2023,3,1", kRuns, ""},
    {"put (\"2024,3,5,10,30,0\" is a date) & (\"2024,3,5,10,30,0,9\" is a date)", "falsetrue", kRuns, ""},
    {"put (32535244799 is a date) & (32535244800 is a date)", "truefalse", kRuns, ""},
    {"set the centuryCutoff to 35\nput \"1/2/34\" into d\nconvert d to dateItems\nput item 1 of d", "2034", kRuns, ""},
    {"set the centuryCutoff to 35\nput \"1/2/35\" into d\nconvert d to dateItems\nput item 1 of d", "1935", kRuns, ""},
    {"put \"12:30 PM\" into t\nconvert t to dateItems\nput item 4 to 5 of t", "12,30", kRuns, ""},
    {"put \"12:30 AM\" into t\nconvert t to dateItems\nput item 4 to 5 of t", "0,30", kRuns, ""},
    {"put \"13:05\" is a date", "true", kRuns, ""},
    {"put \"fish\" into d\nconvert d to seconds\nput d & \"|\" & the result", "fish|invalid date", kRuns, ""},
    {"put \"March 5, 2024 10:30 PM\" into a\nput \"10:30 PM March 5, 2024\" into b\n"
     "convert a to seconds\nconvert b to seconds\nput a = b",
     "true", kRuns, ""},
};

// The umask belongs to the whole process, so its row saves the old value and puts it back before
// printing. Six idle ticks of a sixtieth of a second make an idleRate of 100 milliseconds. Setting
// the sessionId raises no error, but it reads back empty.
const ScriptCase kGlobalPropertyCases[] = {
    // The empty error mode and "debugger" are reported but cannot be set; a valid word is ignored
    // in this build, and a synonym of the text encoding reads back as its first word.
    {"set the errorMode to \"debugger\"", "", kExecError, "854"},
    {"set the errorMode to empty", "", kExecError, "854"},
    {"set the errorMode to \"quiet\"\nput the errorMode & \"|\"", "|", kRuns, ""},
    {"set the outputTextEncoding to \"native\"\nput the outputTextEncoding", "windows-1252", kRuns, ""},
    {"set the outputLineEndings to \"sideways\"", "", kExecError, "854"},
    {"put the outputLineEndings", "crlf", kRuns, ""},
    {"set the sessionId to \"abc\"\nput the sessionId & \"|\" & the sessionLifetime", "|0", kRuns, ""},
    {"set the beepPitch to 40000", "", kExecError, "453"},
    {"set the idleTicks to 6\nput the idleTicks & \",\" & the idleRate", "6,100", kRuns, ""},
    {"put the umask into m\nset the umask to 18\nput the umask into n\nset the umask to m\nput n", "18", kRuns, ""},
    {"put the processType", "foreground", kRuns, ""},
    {"set the defaultStack to \"nowhere\"", "", kExecError, "454"},
    {"set the traceStack to \"nowhere\"", "", kExecError, "454"},
    {"set the traceStack to empty\nput the traceStack & \"|\"", "|", kRuns, ""},
    // Without a screen list the display is one screen of its own size.
    {"put the screenRect & \"|\" & screenRects() & \"|\" & the working screenRect", "0,0,1,1|0,0,1,1|0,0,1,1", kRuns, ""},
    {"put the number of lines of the working screenRects", "1", kRuns, ""},
};

TEST_F(LanguageEdgesTest, GlobalPropertiesOfTheModeAndTheSystem)
{
    for (const ScriptCase &c : kGlobalPropertyCases)
    {
        // A failed check is reported at its place inside the helper, the same for all rows; the
        // trace adds the script that was running and ends with the pass of the loop.
        SCOPED_TRACE(c.body);
        ExpectScript(c);
    }
}

// No time limit guards these loops, so a new row must be sure to end even when its bounds are
// wrong.
TEST_F(LanguageEdgesTest, ControlStructuresAtTheirBounds)
{
    for (const ScriptCase &c : kControlCases)
    {
        SCOPED_TRACE(c.body);
        ExpectScript(c);
    }
}

// Rows define f and g anew with other bodies, so each row depends on its own script being the one
// in force.
TEST_F(LanguageEdgesTest, TheParametersOfAHandler)
{
    for (const ScriptCase &c : kParameterCases)
    {
        SCOPED_TRACE(c.body);
        ExpectScript(c);
    }
}

TEST_F(LanguageEdgesTest, ConstantsAndSynonyms)
{
    for (const ScriptCase &c : kConstantCases)
    {
        SCOPED_TRACE(c.body);
        ExpectScript(c);
    }
}

// Settings must not outlast their row: the last one expects "B" to match "b" right after a row
// that set caseSensitive to true.
TEST_F(LanguageEdgesTest, CharactersCodePointsAndFormatsAtTheirLimits)
{
    for (const ScriptCase &c : kCharacterCases)
    {
        SCOPED_TRACE(c.body);
        ExpectScript(c);
    }
}

// Rows that convert a bare time compare items 4 to 5 only, as the text itself gives no day to
// check.
TEST_F(LanguageEdgesTest, DatesParseConvertAndFormat)
{
    for (const ScriptCase &c : kDateCases)
    {
        SCOPED_TRACE(c.body);
        ExpectScript(c);
    }
}

} // namespace
