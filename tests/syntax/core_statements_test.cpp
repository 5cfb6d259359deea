// The core statements, the arithmetic and container commands, the object commands and the
// image, file, URL and text commands, run from handler texts: each case is the body of handler
// "test" (or a whole script when it begins with "on "), run as a command; what it puts is the
// text of the message variable "msg" afterwards, and a failing case names one code the
// parse-error or the execution-error list must hold. Commands whose module is not built yet
// answer 573 naming their routine. Waits run against a display that only records them; the
// file commands work in a temporary folder.

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "objects/object.h"
#include "system/mode_hooks.h"
#include "modules/datetime.h"
#include "modules/interface_sort.h"
#include "script/chunk_eval.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/object_services.h"
#include "script/statement.h"
#include "script/syntax_services.h"
#include "script/variable.h"
#include "syntax/command_table.h"
#include "syntax/core_statements.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_runner.h"
#include "support/display_host_double.h"
#include "support/stack_host_double.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// The display's waits, recorded instead of slept; each wait also counts the global "g" up, so
// that a wait until a condition on g ends.
struct WaitRecord
{
    // The length after the command has turned its unit into seconds: "wait 30" arrives as 0.5 and
    // "wait for 250 milliseconds" as 0.25.
    double seconds;
    // True when the command ends in "with messages" or is "wait for messages"; a plain timed wait
    // passes false.
    bool dispatch;
    bool any_event;
};
// It lives outside the fixture because RecordWait is a free function, so its contents outlast a
// test. RecordWait appends and the tests clear it before they count.
std::vector<WaitRecord> s_waits;

// Stands in for the passing of time. Counting g up from inside the wait is what lets a conditional
// wait finish, since no other code runs while the script waits.
bool RecordWait(double seconds, bool dispatch, bool any_event)
{
    // The record is made before g is looked up, so a script without that global still has its
    // waits counted.
    s_waits.push_back({seconds, dispatch, any_event});
    // The lookup gives null while no global g exists; the plain timed cases rely on that and just
    // get recorded.
    ZVVariable *g = ZVVariableLookupGlobalWithCString("g");
    if (g != nullptr)
    {
        // Starting from 0 means that a g without a value, or a call without a current context,
        // becomes 1 after the first wait.
        double value = 0;
        ZVValueRef current = ZVVariableGetValue(g);
        if (ZVCurrentExecContext != nullptr && current != nullptr)
            ZVExecContextConvertToDoubleValue(*ZVCurrentExecContext, current, value);
        // With g at 0, three waits leave 1, 2 and 3, so "wait until g >= 3" ends after the third.
        ZVVariableSetDouble(g, value + 1);
    }
    // After this answer the script carries on with its next statement, as the case "wait 2
    // seconds" followed by "put 1" shows.
    return false;
}

// Overrides nothing but the wait; everything else the display is asked keeps the answer of
// DisplayHostDouble.
struct RecordingDisplay final : DisplayHostDouble
{
    bool Wait(double seconds, bool dispatch, bool any_event) override
    {
        return RecordWait(seconds, dispatch, any_event);
    }
};

// Fixture for the script cases here and base of the file and object-list fixtures. Its members are
// built before SetUp runs, so the recording display is already wired when the base class prepares
// the script environment. SetUp and TearDown must stay exact opposites and repeatable, because the
// quit test calls them by hand in the middle of its body.
class CoreStatementsTest : public ScriptTest
{
protected:
    RecordingDisplay display;
    // Declared after display because it holds that object's address: members are destroyed in
    // reverse order, so the scope ends while the display still exists.
    ZVWiredScope<ZVDisplayHost> display_scope{ZVTheDisplayHost, &display};

    void SetUp() override
    {
        ScriptTest::SetUp();
        // A failed ASSERT leaves just the function it stands in, so a failure inside the base
        // SetUp would otherwise return here and let the set-up go on.
        if (HasFatalFailure())
            return;
        // The convert cases and the datetime sort read and write dates; the names loaded here are
        // released again in TearDown.
        ASSERT_TRUE(ZVDateNamesInitialise());
        ZVVariable *variable;
        // Sort keys such as "word 2 of each" refer to a variable of this name, so it is made to
        // exist before a script is parsed.
        ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("each"), variable));
        // Waits recorded by an earlier test would otherwise add to this one's count.
        s_waits.clear();
    }
    // A message sent to the object goes to its handlers.
    ZVTestScriptObject *MakeObject() override { return new ScriptTestReceivingObject(); }
    void TearDown() override
    {
        // The quit flag and exit code are engine globals that outlive the fixture. Without this
        // reset, a test that ran "quit 3" would leave the flag at 1 and the code at 3 for the next
        // one.
        ZVEngineQuitFlag = 0;
        ZVEngineExitCode = 0;
        // Undone in the reverse order of SetUp: the date names go before the script environment
        // they were loaded into.
        ZVDateNamesRelease();
        ScriptTest::TearDown();
    }

    // Reads "the result" from outside, after the run has ended, so the file tests need no extra
    // "put the result" in their scripts. An empty text there stands for success.
    std::string Result() { return GlobalText("ZVresult", ""); }
};

using Outcome = ScriptOutcome;
// Short names that keep each row of the table below readable on one line.
constexpr Outcome kRuns = Outcome::kRuns, kParseError = Outcome::kParseError, kExecError = Outcome::kExecError;

using Case = ScriptCase;

const Case kCases[] = {
    // add, subtract, multiply, divide
    {"put 2 into x\nadd 3 to x\nput x", "5", kRuns, ""},
    {"put 2 into x\nadd 3 x\nput x", "5", kRuns, ""},
    {"add 1 to x\nput x", "1", kRuns, ""},
    {"put 10 into x\nsubtract 4 from x\nput x", "6", kRuns, ""},
    {"put 6 into x\nmultiply x by 7\nput x", "42", kRuns, ""},
    {"put 7 into x\ndivide x by 2\nput x", "3.5", kRuns, ""},
    {"put 5 into x\ndivide x by 0", "", kExecError, "379"},
    {"put 1 into x\nadd \"abc\" to x", "", kExecError, "10"},
    {"put 1 into x\ntry\nadd \"abc\" to x\ncatch e\nend try\nput x", "1", kRuns, ""},
    {"put \"abc\" into x\nadd 1 to x", "", kExecError, "9"},
    {"put \"abc\" into x\nsubtract 1 from x", "", kExecError, "578"},
    {"put \"abc\" into x\nmultiply x by 2", "", kExecError, "333"},
    {"put 4 into x\ndivide x by \"z\"", "", kExecError, "149"},
    {"put 1 into a[1]\nput 2 into a[2]\nadd 10 to a\nput a[1] & \",\" & a[2]", "11,12", kRuns, ""},
    {"put 6 into a[1]\nput 9 into a[2]\ndivide a by 3\nput a[1] & \",\" & a[2]", "2,3", kRuns, ""},
    {"put 1 into a[1]\nput 5 into b\nadd a to b", "", kExecError, "12"},
    {"put 1 into a[1]\nput 2 into b[1]\nadd a to b\nput b[1]", "3", kRuns, ""},
    {"put 5 into a[1]\nput 2 into b[1]\nsubtract b from a\nput a[1]", "3", kRuns, ""},
    {"put 3 into a[\"k\"]\nmultiply a[\"k\"] by 4\nput a[\"k\"]", "12", kRuns, ""},
    {"put \"1,2,3\" into x\nsubtract 3 from item 2 of x\nput x", "1,-1,3", kRuns, ""},
    {"put \"1\" & return & \"5\" into x\nmultiply line 2 of x by 2\nput x", "1\n10", kRuns, ""},
    {"on test\nglobal n\nput 0 into n\nadd 1 to x[f()]\nput x[\"k\"] & \":\" & n\nend test\n"
     "function f\nglobal n\nadd 1 to n\nreturn \"k\"\nend f",
     "1:1", kRuns, ""},
    {"local n\nput 0 into n\nrepeat 3 times\nadd 1 to n\nend repeat\nput n", "3", kRuns, ""},
    {"add", "", kParseError, "7"},
    {"add 1 to", "", kParseError, "6"},
    {"subtract 1 from", "", kParseError, "404"},
    {"multiply", "", kParseError, "252"},
    {"put 1 into x\ndivide x by", "", kParseError, "81"},
    // combine and split
    {"put \"a,b,c\" into x\nsplit x by \",\"\nput x[2]", "b", kRuns, ""},
    {"put \"a=1,b=2\" into x\nsplit x by \",\" and \"=\"\nput x[\"b\"]", "2", kRuns, ""},
    {"put \"a,b\" into x\nsplit x by \",\" and \"=\" as set", "", kParseError, "523"},
    {"put \"a,b,a\" into x\nsplit x with \",\" as set\nput x[\"a\"]", "true", kRuns, ""},
    {"put \"a\" & return & \"b\" into x\nsplit x by row\nput x[2]", "b", kRuns, ""},
    {"put \"1\" & tab & \"2\" & return & \"3\" & tab & \"4\" into x\nsplit x by column\nput x[2]", "2\n4", kRuns, ""},
    {"put \"x\" into a[1]\nput \"y\" into a[2]\ncombine a using \"-\"\nput a", "x-y", kRuns, ""},
    {"put 1 into a[\"p\"]\nput 2 into a[\"q\"]\ncombine a with \"&\" and \"=\"\nput a", "p=1&q=2", kRuns, ""},
    {"put \"x\" into a[1]\nput \"y\" into a[2]\ncombine a by row\nput a", "x\ny", kRuns, ""},
    {"put \"abc\" into x\ncombine x with \",\"\nput x", "", kRuns, ""},
    {"split x", "", kParseError, "14"},
    {"put 1 into x\nsplit x", "", kParseError, "15"},
    {"put 1 into x\nsplit x with", "", kParseError, "16"},
    // union and intersect
    {"put 1 into a[\"x\"]\nput 2 into b[\"y\"]\nunion a with b\nput a[\"x\"] & a[\"y\"]", "12", kRuns, ""},
    {"put 1 into a[\"x\"]\nput 2 into a[\"y\"]\nput 3 into b[\"y\"]\nintersect a with b\nput a[\"y\"] & \"/\" & a[\"x\"]",
     "2/", kRuns, ""},
    {"put 1 into a[\"x\"]\nunion a with \"abc\"\nput a[\"x\"]", "1", kRuns, ""},
    {"put \"s\" into s\nput 1 into a[\"k\"]\nunion s with a\nput s[\"k\"]", "1", kRuns, ""},
    {"put 1 into a[\"x\"][\"p\"]\nput 2 into b[\"x\"][\"q\"]\nunion a with b recursively\nput a[\"x\"][\"q\"]", "2",
     kRuns, ""},
    {"union", "", kParseError, "14"},
    {"put 1 into a\nunion a with", "", kParseError, "16"},
    // filter
    {"put \"apple\" & return & \"banana\" & return & \"avocado\" into x\nfilter x with \"a*\"\nput x", "apple\navocado",
     kRuns, ""},
    {"put \"apple\" & return & \"banana\" & return & \"avocado\" into x\nfilter x without \"a*\"\nput x", "banana",
     kRuns, ""},
    {"put \"b\" & return & \"c\" into x\nfilter lines of x not matching \"b*\"\nput x", "c", kRuns, ""},
    {"filter items of \"a,b\" with \"a\" into y\nput y", "a", kRuns, ""},
    {"put 1 into a[\"xa\"]\nput 1 into a[\"b\"]\nfilter the keys of a without \"x*\"\nput it", "b", kRuns, ""},
    {"put \"ab1\" & return & \"cd\" & return & \"x22\" into x\nfilter x with regex pattern \"[0-9]$\"\nput x",
     "ab1\nx22", kRuns, ""},
    {"put \"a1,b,c2\" into x\nfilter items of x matching wildcard \"*[0-9]\"\nput x", "a1,c2", kRuns, ""},
    {"filter x & y with \"a\"", "", kParseError, "129"},
    {"filter lines x with \"a\"", "", kParseError, "127"},
    {"put 1 into x\nfilter x with", "", kParseError, "128"},
    {"put \"a\" into x\nfilter x with regex \"(\"", "", kExecError, "208"},
    // sort
    {"put \"c\" & return & \"a\" & return & \"b\" into x\nsort x\nput x", "a\nb\nc", kRuns, ""},
    {"put \"10,2,1\" into x\nsort items of x numeric\nput x", "1,2,10", kRuns, ""},
    {"put \"10,2,1\" into x\nsort items of x descending numeric\nput x", "10,2,1", kRuns, ""},
    {"put \"b\" & return & \"a\" & return into x\nsort lines of x\nput x", "a\nb\n", kRuns, ""},
    {"put \"x 3,y 1,z 2\" into x\nsort items of x by word 2 of each\nput x", "y 1,z 2,x 3", kRuns, ""},
    {"put \"x 3,y 1,z 2\" into x\nsort items of x descending numeric by word 2 of each\nput x", "x 3,z 2,y 1", kRuns,
     ""},
    {"put \"1/2/2020,1/1/2020,12/31/2019\" into x\nsort items of x datetime\nput x", "12/31/2019,1/1/2020,1/2/2020",
     kRuns, ""},
    {"put \"B,a,C\" into x\nsort items of x\nput x", "a,B,C", kRuns, ""},
    {"put \"3,1\" into x[\"k\"]\nsort items of x[\"k\"] numeric\nput x[\"k\"]", "1,3", kRuns, ""},
    {"put \"b\" & return & \"a\" & return & \"c\" into x\nsort line 1 to 2 of x\nput x", "a\nb\nc", kRuns, ""},
    {"sort", "", kParseError, "385"},
    {"put 1 into x\nsort x by", "", kParseError, "383"},
    {"sort by x", "", kExecError, "551"},
    // convert
    {"put \"1/2/2020\" into x\nconvert x to dateitems\nput x", "2020,1,2,0,0,0,5", kRuns, ""},
    {"convert \"1/2/2020\" to dateitems\nput it", "2020,1,2,0,0,0,5", kRuns, ""},
    {"put \"2020,1,2,0,0,0,5\" into x\nconvert x from dateitems to short date\nput x", "1/2/20", kRuns, ""},
    {"put \"abc\" into x\nconvert x to date\nput x && the result", "abc invalid date", kRuns, ""},
    {"put \"x\" into x\nconvert x to and", "", kParseError, "58"},
    {"put \"x\" into x\nconvert x from date", "", kParseError, "62"},
    {"put \"x\" into x\nconvert x to foo", "", kParseError, "61"},
    {"put \"x\" into x\nconvert x to", "", kParseError, "60"},
    // wait
    {"wait 2 seconds\nput 1", "1", kRuns, ""},
    {"wait", "", kParseError, "450"},
    {"wait until", "", kParseError, "449"},
    {"wait \"abc\" seconds", "", kExecError, "625"},
    // assert
    {"assert 1 = 1\nput \"ok\"", "ok", kRuns, ""},
    {"assert true 1 = 1\nput 1", "1", kRuns, ""},
    {"assert true\nput 1", "1", kRuns, ""},
    {"assert false 1 = 2\nput 1", "1", kRuns, ""},
    {"assert failure 1 / 0\nput 1", "1", kRuns, ""},
    {"assert success 1 / 0\nput 1", "1", kRuns, ""},
    {"assert", "", kParseError, "538"},
    {"on test\nassert 1 = 2\nput \"after\" after msg\nend test\non assertError h, l\nput h & \":\" & l after msg\n"
     "end assertError",
     "test:2after", kRuns, ""},
    // find, mark, reset, choose, domenu, edit, include, resolve
    // The routines' own failure stands: without the Interface module it names itself.
    // With no default stack there is no card to search.
    {"find \"x\"\nput the result", "not found", kRuns, ""},
    {"find whole \"abc\" in field 1", "", kExecError, "573"},
    {"find", "", kParseError, "132"},
    {"find whole", "", kParseError, "131"},
    // With no default stack there is no card to mark.
    {"mark all cards\nput 1", "1", kRuns, ""},
    {"mark cards where x > 1\nput 2", "2", kRuns, ""},
    {"unmark cards by finding \"t\"", "", kRuns, ""},
    {"mark cards by \"t\"", "", kParseError, "233"},
    {"mark", "", kParseError, "232"},
    {"mark all", "", kParseError, "232"},
    {"mark cards", "", kParseError, "231"},
    {"mark cards foo", "", kParseError, "235"},
    {"mark card 1", "", kExecError, "297"},
    {"reset templatefield", "", kRuns, ""},
    {"reset the cursors", "", kRuns, ""},
    {"reset foo", "", kParseError, "349"},
    {"reset", "", kParseError, "33"},
    {"choose browse tool\nput 1", "1", kRuns, ""},
    {"choose round rect tool\nchoose browse tool\nput 2", "2", kRuns, ""},
    {"choose", "", kParseError, "33"},
    {"domenu \"Frobnicate\"\nput the result", "doMenu \"Frobnicate\" not implemented", kRuns, ""},
    {"domenu", "", kParseError, "85"},
    {"edit", "", kParseError, "94"},
    {"edit the script", "", kParseError, "93"},
    {"edit the script of button 1", "", kExecError, "179"},
    {"include \"x.zv\"", "", kExecError, "573"},
    {"require \"x.zv\"", "", kExecError, "573"},
    {"include", "", kParseError, "514"},
    {"resolve \"a\" relative to button 1", "", kParseError, "534"},
    {"resolve image \"a\" to button 1", "", kParseError, "535"},
    // clone, create, define, delete
    {"clone button 1", "", kExecError, "106"},
    {"clone", "", kParseError, "48"},
    {"clone button 1 as", "", kParseError, "49"},
    {"create button \"b\"", "", kExecError, "573"},
    {"create invisible card", "", kExecError, "573"},
    {"new stack \"s\"", "", kExecError, "573"},
    {"create script only stack \"s\"", "", kExecError, "573"},
    {"create button in group 1", "", kExecError, "131"},
    {"create foo", "", kParseError, "70"},
    {"create", "", kParseError, "71"},
    {"create line", "", kParseError, "67"},
    {"create script only stack \"s\" in stack 1", "", kParseError, "67"},
    {"create alias \"a\"", "", kParseError, "68"},
    {"create alias \"a\" to file", "", kParseError, "66"},
    {"create directory", "", kParseError, "69"},
    {"define foo of button 1\nundefine foo button 1\nput 1", "1", kRuns, ""},
    {"undefine the of button 1", "", kParseError, "76"},
    {"define foo of", "", kParseError, "75"},
    {"put \"a,b,c\" into x\ndelete item 2 of x\nput x", "a,c", kRuns, ""},
    {"put \"1\" & return & \"2\" & return & \"3\" into x\ndelete line 1 of x and line 3 of x\nput x", "2", kRuns, ""},
    // Pieces of a variable are marked before any goes: overlapping ones go as one, in either order.
    {"put \"1\" & return & \"2\" & return & \"3\" into x\ndelete line 3 of x and line 1 of x\nput x", "2", kRuns, ""},
    {"put \"one two\" & return & \"three\" into x\ndelete line 1 of x and word 1 of x\nput x", "three", kRuns, ""},
    {"put \"one two\" & return & \"three\" into x\ndelete word 1 of x and line 1 of x\nput x", "three", kRuns, ""},
    {"put \"abcdef\" into x\ndelete char 2 to 4 of x and char 3 to 5 of x\nput x", "af", kRuns, ""},
    {"put \"1\" & return & \"2\" & return & \"3\" into x\ndelete line 1 of x and line 9 of x\nput x", "2\n3", kRuns, ""},
    {"put \"abc\" into x\nclear char 2 of x\nput x", "ac", kRuns, ""},
    {"put 1 into a[\"k\"]\nput 2 into a[\"j\"]\ndelete variable a[\"k\"]\nput a[\"k\"] & a[\"j\"]", "2", kRuns, ""},
    {"put \"ab\" into x\ndelete line 1 of x and field 1", "", kExecError, "640"},
    {"local v\nput 5 into v\ndelete local v\nput \"[\" & v & \"]\"", "[]", kRuns, ""},
    // Nothing is deleted when any part of the list fails.
    {"put \"ab\" into x\ntry\ndelete line 1 of x and field 1\ncatch e\nend try\nput x", "ab", kRuns, ""},
    {"put \"a,b\" into x\ntry\ndelete item 2 of x and item (1/0) of x\ncatch e\nend try\nput x", "a,b", kRuns, ""},
    {"delete field 1 and field 2", "", kExecError, ""},
    {"delete", "", kRuns, ""},
    {"delete session", "", kExecError, "749"},
    // A remote URL no handler takes is left as it is; text that is no URL is named in the result.
    {"delete url \"http://example.org/x\"", "", kRuns, ""},
    {"delete url \"nothing\"\nput the result", "invalid URL: nothing", kRuns, ""},
    {"delete local", "", kParseError, "78"},
    {"delete file", "", kParseError, "77"},
    {"delete field 1 and", "", kParseError, "391"},
    {"delete field 1, field 2", "", kParseError, "398"},
    // group, copy, cut
    {"group", "", kRuns, ""},
    // With nothing selected and no field focused there is nothing to copy.
    {"copy", "", kRuns, ""},
    {"cut", "", kRuns, ""},
    {"copy field 1", "", kExecError, "126"},
    {"cut line 1 of field 1", "", kExecError, "641"},
    {"copy line 1 of field 1 and field 2", "", kExecError, "640"},
    {"copy field 1 to", "", kParseError, "63"},
    // flip, rotate, crop, rename, replace, launch, load, unload, post
    {"put \"banana\" into x\nreplace \"a\" with \"o\" in x\nput x", "bonono", kRuns, ""},
    {"put \"a-b,c-d\" into x\nreplace \"-\" with \"+\" in item 2 of x\nput x", "a-b,c+d", kRuns, ""},
    {"put \"abc\" into x\nreplace \"\" with \"z\" in x", "", kExecError, "498"},
    {"put \"abc\" into x\ntry\nreplace \"\" with \"z\" in x\ncatch e\nend try\nput x", "abc", kRuns, ""},
    {"replace", "", kParseError, "341"},
    {"replace \"a\" with \"b\" in", "", kParseError, "340"},
    {"flip image 1 horizontal", "", kExecError, "210"},
    // No image is being edited with a paint tool: there is no selection to flip or turn.
    {"flip left", "", kRuns, ""},
    {"flip", "", kParseError, "134"},
    {"flip button 1 left", "", kParseError, "134"},
    {"rotate by 90", "", kRuns, ""},
    {"rotate image 1 by 90", "", kExecError, "514"},
    {"rotate", "", kParseError, "353"},
    {"crop to \"1,2,3,4\"\nput 1", "1", kRuns, ""},
    {"crop image 1 to \"0,0,1,1\"", "", kExecError, "136"},
    {"crop", "", kParseError, "73"},
    {"rename", "", kParseError, "318"},
    {"rename \"a\" to", "", kParseError, "318"},
    // Nothing here can start: the programs and files do not exist.
    {"launch \"zv-no-such-program\"\nput the result", "not opened", kRuns, ""},
    {"launch document \"/zv/no/such.txt\"", "", kRuns, ""},
    {"launch url \"file:///zv/no/such.html\"", "", kRuns, ""},
    {"launch \"x.txt\" with \"zv-no-such-program\"\nput the result", "not opened", kRuns, ""},
    {"launch", "", kParseError, "212"},
    // The URL commands send their messages; nothing here handles them.
    {"load url \"http://example.org\" with message \"done\"", "", kRuns, ""},
    {"load", "", kParseError, "216"},
    {"load \"x\" with", "", kParseError, "217"},
    {"unload url \"x\"", "", kRuns, ""},
    {"unload", "", kParseError, "433"},
    {"post \"d\" to url \"http://example.org\"", "", kRuns, ""},
    {"post \"d\" to url \"nonsense\"\nput the result", "invalid URL: nonsense", kRuns, ""},
    {"post \"d\"", "", kParseError, "283"},
    {"post", "", kParseError, "282"},
    {"post \"d\" to", "", kParseError, "284"},
};

TEST_F(CoreStatementsTest, ScriptsPutWhatTheyShould)
{
    // Guards against a table that was emptied or cut short by an edit, in which case the loop
    // would pass without testing much.
    EXPECT_GE(sizeof(kCases) / sizeof(kCases[0]), 50u);
    for (const Case &c : kCases)
    {
        // The rows share one test, so the body is attached to each failure message to tell which
        // script went wrong.
        SCOPED_TRACE(c.body);
        ExpectScript(c);
    }
}

// Every cut of every case's last line at a blank parses or fails with a parse error, never worse.
TEST_F(CoreStatementsTest, CutLinesParseOrFailCleanly)
{
    // Walks the same table as the test above but ignores the expected outcome: what counts is how
    // the parser treats a statement that stops early. "add 1 to", for example, is tried as "add",
    // "add 1" and "add 1 to".
    for (const Case &c : kCases)
    {
        std::string body = c.body;
        // Whole scripts bring their own "on test" line and further handlers, so the wrapper added
        // below would not fit them.
        if (body.rfind("on ", 0) == 0)
            continue;
        size_t line_start = body.rfind('\n');
        // Without a line break the body is one line and starts at 0; otherwise the last line
        // starts one past the break. The lines before it stay whole in every cut.
        line_start = line_start == std::string::npos ? 0 : line_start + 1;
        // The bound includes body.size(), so the uncut body is parsed as well as its shortened
        // forms.
        for (size_t cut = line_start; cut <= body.size(); cut++)
        {
            // The end of the body counts as a cut although no blank stands there. Blanks are found
            // by character alone, so one inside a quoted text would be a cut too.
            if (cut != body.size() && body[cut] != ' ')
                continue;
            SCOPED_TRACE(body.substr(0, cut));
            // Errors left from the previous cut would make the check below pass for a failure that
            // recorded nothing.
            ZVErrorListClear(ZVParseErrorList);
            // Each parse defines a handler called "test", so the one from the previous cut has to
            // go first.
            ZVHandlerlistDestruct(&list);
            // Both answers are accepted. What fails the test is a parse that reports failure and
            // leaves the error list empty, because a script's author would then get no message.
            if (!Parse("on test\n" + body.substr(0, cut) + "\nend test\n"))
                EXPECT_FALSE(ZVErrorListIsEmpty(ZVParseErrorList));
        }
    }
}

TEST_F(CoreStatementsTest, ARoutineThatIsNotBuiltNamesItself)
{
    ZVExecStatus status;
    // Run answers whether the body could be parsed and run at all; how the execution ended is in
    // status. That is why a script that is meant to fail still needs a true answer here.
    ASSERT_TRUE(Run("reset printing", status));
    EXPECT_EQ(status, kZVExecStatusError);
    std::string text = ListText(ZVExecutionErrorList);
    // Compares just the first entry of the list, up to its line end. The entry opens with the
    // code, 573, and closes with the routine's name after the last comma, the two parts that
    // Routine in ObjectListTest also picks out.
    EXPECT_EQ(text.substr(0, text.find('\n')), "573,2,1,Printing.ResetPrinting");
}

TEST_F(CoreStatementsTest, QuitEndsTheEngineWithItsExitCode)
{
    ZVExecStatus status;
    // The second statement is there to show that quit stops the handler at once: had it run,
    // Output would not be empty.
    ASSERT_TRUE(Run("quit 3\nput \"not reached\"", status));
    EXPECT_EQ(ZVEngineQuitFlag, 1);
    EXPECT_EQ(ZVEngineExitCode, 3);
    EXPECT_EQ(Output(), "");

    // Resets the engine between runs in one test. If the flag stayed at 1 from "quit 3", the check
    // after the plain "quit" would pass even if that command did nothing. The framework still
    // calls TearDown once more at the end, so each TearDown here is followed by a SetUp.
    TearDown();
    SetUp();
    ASSERT_TRUE(Run("quit", status));
    EXPECT_EQ(ZVEngineQuitFlag, 1);
    // Quit without a number means exit code 0, checked after the reset so that it cannot be the 3
    // of the first run.
    EXPECT_EQ(ZVEngineExitCode, 0);

    TearDown();
    SetUp();
    // The exit code is a whole expression and not just a number: with c at 2, c + 5 gives 7.
    ASSERT_TRUE(Run("put 2 into c\nquit c + 5", status));
    EXPECT_EQ(ZVEngineExitCode, 7);
}

// Checks first that each form of the command asks the display for one wait of the right length,
// then that a conditional wait asks again and again until its condition is settled.
TEST_F(CoreStatementsTest, WaitsForATimeInItsUnitOrUntilACondition)
{
    struct WaitCase
    {
        const char *body;
        double seconds;
        bool dispatch;
    };
    // A number without a unit counts in ticks, sixty to the second, so 30 gives 30 / 60 = 0.5.
    // When no time is given, as in "wait with messages", the command asks for 60 seconds at a
    // time.
    const WaitCase cases[] = {
        {"wait 2 seconds", 2, false},
        {"wait 2 sec", 2, false},
        {"wait 30", 0.5, false},
        {"wait 30 ticks", 0.5, false},
        {"wait for 250 milliseconds", 0.25, false},
        {"wait 1 second with messages", 1, true},
        {"wait with messages", 60, true},
        {"wait for messages", 60, true},
    };
    for (const WaitCase &c : cases)
    {
        SCOPED_TRACE(c.body);
        // Needed on each pass, since the count below must be exactly one for this body alone.
        s_waits.clear();
        ZVExecStatus status;
        ASSERT_TRUE(Run(c.body, status));
        EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
        // An ASSERT and not an EXPECT, because the next lines read the first element, which does
        // not exist in an empty list.
        ASSERT_EQ(s_waits.size(), 1u);
        // Lengths are results of divisions, so they are compared with the small tolerance of this
        // macro instead of bit by bit.
        EXPECT_DOUBLE_EQ(s_waits[0].seconds, c.seconds);
        EXPECT_EQ(s_waits[0].dispatch, c.dispatch);
    }

    // Each recorded wait counts g up: until waits while g is not yet 3, while as long as it is below 2.
    s_waits.clear();
    ZVExecStatus status;
    // The script must declare g as a global: RecordWait looks it up among the globals, and a local
    // of that name would never change, leaving the wait without an end.
    ASSERT_TRUE(Run("global g\nput 0 into g\nwait until g >= 3\nput g", status));
    EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
    EXPECT_EQ(Output(), "3");
    // The condition is tested before each wait: it fails at 0, 1 and 2, giving three waits, and
    // holds at 3.
    EXPECT_EQ(s_waits.size(), 3u);
    s_waits.clear();
    ASSERT_TRUE(Run("global g\nput 0 into g\nwait while g < 2 with messages\nput g", status));
    EXPECT_EQ(Output(), "2");
    // Here g is below 2 at 0 and at 1, which makes two waits; at 2 the condition no longer holds
    // and no third one is asked for.
    ASSERT_EQ(s_waits.size(), 2u);
    // "with messages" is read after the condition as well, and reaches the display for a
    // conditional wait just as for a timed one.
    EXPECT_TRUE(s_waits[0].dispatch);
}

// Looks at the parsed statement instead of running it, so a wrong code shows up directly and not
// as an oddly formatted date.
TEST_F(CoreStatementsTest, ConvertReadsItsFormatsIntoTwoCodes)
{
    struct FormatCase
    {
        const char *format;
        // The codes of the format before "and" and of the one after it; second is 0 when the
        // script names one format.
        int32_t first, second;
    };
    // The codes combine: "english" raises the plain code by 1000, so long date goes from 14 to
    // 1014, and "system" raises it by 2000, so date goes from 12 to 2012. "short date" gives the
    // same 12 as "date".
    const FormatCase cases[] = {
        {"date", 12, 0},
        {"long date", 14, 0},
        {"internet date", 15, 0},
        {"time", 8, 0},
        {"long time", 10, 0},
        {"system date", 2012, 0},
        {"english long date", 1014, 0},
        {"short date and long time", 12, 10},
        {"long date and long time", 14, 10},
        {"seconds", 5, 0},
        {"dateitems", 6, 0},
    };
    for (const FormatCase &c : cases)
    {
        SCOPED_TRACE(c.format);
        // The handler "test" of the previous format is removed, so the lookup below finds the one
        // just parsed.
        ZVHandlerlistDestruct(&list);
        ASSERT_TRUE(Parse(std::string("on test\nconvert x to ") + c.format + "\nend test\n"))
            << ListText(ZVParseErrorList);
        ZVHandler *handler = nullptr;
        ASSERT_EQ(ZVHandlerlistFind(&list, kZVHandlerKindMessage, ZVNameLookupCString("test"), handler),
                  kZVParseStatusNormal);
        // The handler's body is a single convert command, so its first statement has this type.
        // The cast itself checks nothing: putting another statement before it in the script would
        // make the reads below meaningless.
        ZVConvertStatement *convert = static_cast<ZVConvertStatement *>(handler->statements);
        ASSERT_NE(convert, nullptr);
        // x is a variable, so the command keeps it as a container to write back to. Converting a
        // plain value, as the case table shows, puts the answer into "it" instead.
        EXPECT_NE(convert->container, nullptr);
        EXPECT_EQ(convert->to_form, c.first);
        EXPECT_EQ(convert->to_second_form, c.second);
    }
}

// Also a parse-only test, so field 1 and the marked cards need not exist.
TEST_F(CoreStatementsTest, SortReadsItsUnitDirectionAndKind)
{
    ASSERT_TRUE(Parse("on test\nsort lines of field 1 descending numeric by word 2 of each\nend test\n"))
        << ListText(ZVParseErrorList);
    ZVHandler *handler = nullptr;
    ASSERT_EQ(ZVHandlerlistFind(&list, kZVHandlerKindMessage, ZVNameLookupCString("test"), handler),
              kZVParseStatusNormal);
    ZVSortStatement *sort = static_cast<ZVSortStatement *>(handler->statements);
    EXPECT_EQ(sort->unit, kZVChunkTypeLine);
    // 13 is descending: the text sort test further down leaves "b", "a" in that order with 13 and
    // turns it round with 12.
    EXPECT_EQ(sort->direction, 13);
    // The code for "numeric"; that test passes 7 here for a plain text sort.
    EXPECT_EQ(sort->type, 9);
    EXPECT_NE(sort->key, nullptr);
    EXPECT_NE(sort->container, nullptr);

    // This frees the first script's statements, so handler and sort are stale from here until both
    // are looked up again below.
    ZVHandlerlistDestruct(&list);
    ASSERT_TRUE(Parse("on test\nsort marked cards by x\nsort by y\nend test\n"));
    ASSERT_EQ(ZVHandlerlistFind(&list, kZVHandlerKindMessage, ZVNameLookupCString("test"), handler),
              kZVParseStatusNormal);
    sort = static_cast<ZVSortStatement *>(handler->statements);
    EXPECT_EQ(sort->unit, kZVChunkTypeMarked);
    // The second command names no unit and falls back to cards. It is reached through next, which
    // links the statements of a handler in script order.
    EXPECT_EQ(static_cast<ZVSortStatement *>(sort->next)->unit, kZVChunkTypeCard);
}

// Several pairs of commands share one statement class and differ in a single member, which the
// factory sets from the token number. If a token gave the wrong value, "unmark" would mark cards
// and "split" would combine.
TEST_F(CoreStatementsTest, SharedTokensMakeTheirOwnForms)
{
    ZVStatement *mark = ZVTheSyntaxFactory.Get().NewStatement(63), *unmark = ZVTheSyntaxFactory.Get().NewStatement(130);
    EXPECT_EQ(static_cast<ZVMarkStatement *>(mark)->mark, 1);
    EXPECT_EQ(static_cast<ZVMarkStatement *>(unmark)->mark, 0);
    ZVStatement *combine = ZVTheSyntaxFactory.Get().NewStatement(15),
                *split = ZVTheSyntaxFactory.Get().NewStatement(113);
    EXPECT_EQ(static_cast<ZVCombineStatement *>(combine)->combine, 1);
    EXPECT_EQ(static_cast<ZVCombineStatement *>(split)->combine, 0);
    ZVStatement *intersect = ZVTheSyntaxFactory.Get().NewStatement(56),
                *unite = ZVTheSyntaxFactory.Get().NewStatement(127);
    // Union is the plain form, with no flags set; intersect is the same statement with this flag.
    EXPECT_EQ(static_cast<ZVUnionStatement *>(intersect)->flags, kZVUnionIntersect);
    EXPECT_EQ(static_cast<ZVUnionStatement *>(unite)->flags, 0);
    ZVStatement *define = ZVTheSyntaxFactory.Get().NewStatement(25),
                *undefine = ZVTheSyntaxFactory.Get().NewStatement(123);
    EXPECT_EQ(static_cast<ZVDefineStatement *>(define)->define, 1);
    EXPECT_EQ(static_cast<ZVDefineStatement *>(undefine)->define, 0);
    ZVStatement *include = ZVTheSyntaxFactory.Get().NewStatement(53),
                *require = ZVTheSyntaxFactory.Get().NewStatement(96);
    EXPECT_EQ(static_cast<ZVIncludeStatement *>(include)->require, 0);
    EXPECT_EQ(static_cast<ZVIncludeStatement *>(require)->require, 1);
    // These statements were never linked into a handler, so no handler list frees them and the
    // test has to.
    for (ZVStatement *s : {mark, unmark, combine, split, intersect, unite, define, undefine, include, require})
        delete s;
    // Every command of this file is built: none is the placeholder that names itself.
    for (uint32_t i = 0; i < kZVCommandClassRowCount; i++)
    {
        const ZVCommandClassRow &row = kZVCommandClassRows[i];
        // The tokens this test answers for, including both halves of each pair above, such as 63
        // and 130 or 15 and 113. Rows of the command table with other tokens are passed over. A
        // command added to this group needs its token here to be covered.
        static const int32_t kOurs[] = {2,  5,  11, 13, 15, 18,  20,  21,  25,  26,  29,  31,  35,  40, 41, 42,
                                        53, 56, 58, 61, 63, 67,  78,  84,  91,  93,  96,  97,  98,  102, 112,
                                        113, 116, 123, 127, 128, 130, 132, 19, 22, 48};
        for (int32_t token : kOurs)
            if (row.token == token)
                EXPECT_TRUE(row.built) << row.class_name;
    }
}

// Calls the sort routines directly, without a script, to reach edge cases of the cutting: empty
// text, a lone delimiter, and a delimiter at the end.
TEST_F(CoreStatementsTest, SortTextKeepsAFinalLineDelimiterAndNeedsADelimiter)
{
    struct SortCase
    {
        const char *text;
        int32_t chunk_type;
        int32_t direction;
        const char *sorted;
    };
    // The cases with 59 are cut at line ends, those with 62 at commas. A final line end is set
    // aside and put back, so "b", "a" with one at the end becomes "a", "b" with one at the end.
    // Items get no such care: "b,a," has three pieces, b, a and an empty one, and the empty one
    // sorts first, giving ",a,b".
    const SortCase cases[] = {
        {"", 59, 12, ""},
        {"b\na\n", 59, 12, "a\nb\n"},
        {"b\na\n", 59, 13, "b\na\n"},
        {"\n", 59, 12, "\n"},
        {"b,a,", 62, 12, ",a,b"},
        {"only", 62, 12, "only"},
    };
    for (const SortCase &c : cases)
    {
        SCOPED_TRACE(c.text);
        ZVStringRef text, sorted = nullptr;
        ASSERT_TRUE(ZVStringCreateWithCString(c.text, text));
        // The 7 asks for a text sort and the null pointer means there is no "by" expression, so
        // the pieces themselves are compared.
        ASSERT_TRUE(ZVSortText(ctxt, text, c.chunk_type, c.direction, 7, nullptr, sorted));
        EXPECT_EQ(Text(sorted), c.sorted);
        // The sorted text is a new reference that belongs to the caller; it is released separately
        // from the input, even where both read the same.
        ZVValueRelease(sorted);
        ZVValueRelease(text);
    }

    // Without a delimiter there is nothing to cut at: the container sort fails with 551.
    ZVStringRef text;
    ASSERT_TRUE(ZVStringCreateWithCString("b,a", text));
    // The context's delimiter would otherwise cut "b,a" into two items and the sort would succeed.
    ZVExecContextSetItemDelimiter(ctxt, ZVEmptyString);
    // Makes sure that the error status checked below comes from the next call and not from earlier
    // work on this context.
    ctxt.status = kZVExecStatusNormal;
    ZVInterfaceExecSortContainer(ctxt, text, 62, true, 7, nullptr);
    EXPECT_EQ(ctxt.status, kZVExecStatusError);
    // A sort that fails must leave the container's text as it was, still unsorted.
    EXPECT_EQ(Text(text), "b,a");
    // The comma is part of the search so that 551 must end there and a longer number beginning
    // with the same digits does not match.
    EXPECT_NE(ErrorCodes(ZVExecutionErrorList).find("551,"), std::string::npos);
    ZVValueRelease(text);
}

// ---- Files: rename, delete, create folder ---------------------------------------------------------

class FileCommandsTest : public CoreStatementsTest
{
protected:
    // Gives each test a folder of its own, so the files of one test cannot affect another.
    void SetUp() override
    {
        CoreStatementsTest::SetUp();
        // A writable array and not a string constant, because mkdtemp replaces the six X
        // characters in place; the finished path is then copied into folder.
        char pattern[] = "/tmp/zv_commands_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        // Removes whatever the scripts left behind, renamed files and links included, so the tests
        // need not clean up one by one. The path is quoted for the shell.
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        CoreStatementsTest::TearDown();
    }
    // Answers false for a missing name and then leaves r_is_folder as it was, so read the flag
    // after a true answer.
    bool Exists(const std::string &name, bool &r_is_folder)
    {
        struct stat info;
        // stat follows a symbolic link and describes its target. A link to a file therefore counts
        // as existing and as no folder.
        if (stat((folder + "/" + name).c_str(), &info) != 0)
            return false;
        r_is_folder = S_ISDIR(info.st_mode);
        return true;
    }
    void Touch(const std::string &name)
    {
        // Creates the file, or empties one that is already there, and gives it one character of
        // content.
        FILE *file = fopen((folder + "/" + name).c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs("x", file);
        fclose(file);
    }
    // Builds a quoted absolute path ready to be placed in a script, so the commands do not depend
    // on the current folder.
    std::string Quoted(const std::string &name) { return "\"" + folder + "/" + name + "\""; }

    // Kept without a slash at the end; the helpers above add it before the name.
    std::string folder;
};

TEST_F(FileCommandsTest, RenameMovesAFileAndReportsFailureInTheResult)
{
    Touch("a.txt");
    ZVExecStatus status;
    ASSERT_TRUE(Run("rename file " + Quoted("a.txt") + " to " + Quoted("b.txt"), status));
    EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
    // Left unset on purpose: the checks of a.txt and b.txt are about existence, and the flag is
    // first relied on after Exists has found "e".
    bool is_folder;
    EXPECT_FALSE(Exists("a.txt", is_folder));
    EXPECT_TRUE(Exists("b.txt", is_folder));
    // A command that worked leaves the result empty, which is how a script tells it from a
    // failure.
    EXPECT_EQ(Result(), "");

    // A missing source is no execution error: the result says what failed.
    ASSERT_TRUE(Run("rename " + Quoted("missing") + " to " + Quoted("c.txt"), status));
    EXPECT_EQ(status, kZVExecStatusNormal);
    // The execution status stays normal, so the script would go on; this text is the one sign of
    // the failure.
    EXPECT_EQ(Result(), "can't rename file");

    // The owner gets full access, which the clean-up in TearDown needs to remove the folder.
    ASSERT_EQ(mkdir((folder + "/d").c_str(), 0700), 0);
    ASSERT_TRUE(Run("rename folder " + Quoted("d") + " to " + Quoted("e"), status));
    EXPECT_TRUE(Exists("e", is_folder));
    EXPECT_TRUE(is_folder);
}

// Guards against data loss: "delete file" aimed at a folder has to refuse it, even an empty one as
// here.
TEST_F(FileCommandsTest, DeleteFileNeverRemovesAFolder)
{
    ASSERT_EQ(mkdir((folder + "/d").c_str(), 0700), 0);
    ZVExecStatus status;
    ASSERT_TRUE(Run("delete file " + Quoted("d"), status));
    EXPECT_EQ(status, kZVExecStatusNormal);
    // Checking that the folder survives is not enough; the script must also be told, through the
    // result and without an execution error.
    EXPECT_EQ(Result(), "can't delete that file");
    bool is_folder = false;
    EXPECT_TRUE(Exists("d", is_folder));
    EXPECT_TRUE(is_folder);

    // "delete folder" removes it.
    ASSERT_TRUE(Run("delete folder " + Quoted("d"), status));
    // The empty text also shows that a successful command replaces the message left by the refused
    // one.
    EXPECT_EQ(Result(), "");
    EXPECT_FALSE(Exists("d", is_folder));

    Touch("f.txt");
    ASSERT_TRUE(Run("delete file " + Quoted("f.txt"), status));
    EXPECT_EQ(status, kZVExecStatusNormal);
    EXPECT_EQ(Result(), "");
    EXPECT_FALSE(Exists("f.txt", is_folder));

    // The file is already gone, so the second delete fails, with the same message that a folder
    // gets.
    ASSERT_TRUE(Run("delete file " + Quoted("f.txt"), status));
    EXPECT_EQ(Result(), "can't delete that file");
}

TEST_F(FileCommandsTest, CreateDirectoryMakesAFolder)
{
    ZVExecStatus status;
    ASSERT_TRUE(Run("create directory " + Quoted("new"), status));
    EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
    bool is_folder = false;
    EXPECT_TRUE(Exists("new", is_folder));
    EXPECT_TRUE(is_folder);
    // "folder" and "directory" mean the same to this command, and creating one that already exists
    // is a failure reported in the result.
    ASSERT_TRUE(Run("create folder " + Quoted("new"), status));
    EXPECT_EQ(Result(), "can't create that directory");

    Touch("target");
    // The order is the new link first and the existing target second.
    ASSERT_TRUE(Run("create alias " + Quoted("link") + " to file " + Quoted("target"), status));
    EXPECT_EQ(status, kZVExecStatusNormal);
    // Because Exists follows links, this holds just when the link points to something that is
    // really there; a link made with the arguments swapped or the path garbled would fail.
    EXPECT_TRUE(Exists("link", is_folder));
    EXPECT_FALSE(is_folder);
}

} // namespace

// ---- Object lists over a few stand-in objects ------------------------------------------------------

namespace
{

// A stack with a current card holding button "a" and field "c"; nothing else exists. They are
// the object model's objects of their types only: the commands ask them nothing else.
class StandIn : public ZVObject
{
public:
    explicit StandIn(ZVObjectType t) : type(t) {}
    ZVObjectType gettype() override { return type; }
    ZVObjectType type;
};

struct StandIns
{
    // Held by value, so their addresses stay the same for as long as the struct lives; the lookups
    // below hand out plain pointers to them.
    StandIn stack{kZVObjectTypeStack}, card{kZVObjectTypeCard}, button{kZVObjectTypeButton},
        field{kZVObjectTypeField};
};
// Set between SetUp and TearDown of ObjectListTest and null otherwise. The lookups use it without
// a check, so they may run just within that time.
StandIns *s_stand_ins = nullptr;

// Button "a" and field "c" on the stack's current card.
class StandInLookups : public ZVTestChunkLookups
{
public:
    // x_object is the owner to search on the way in and the object found on the way out. Answering
    // false leaves it untouched, and that is how button "b" comes to be missing in the tests
    // below.
    bool ObjectByName(ZVExecContext &, ZVScriptObject *&x_object, uint32_t &, ZVChunkType type, int32_t,
                      ZVNameRef name, bool) override
    {
        std::string text = Text(ZVNameGetString(name));
        if (x_object == &s_stand_ins->card && type == kZVChunkTypeButton && text == "a")
            x_object = &s_stand_ins->button;
        else if (x_object == &s_stand_ins->card && type == kZVChunkTypeField && text == "c")
            x_object = &s_stand_ins->field;
        else
            return false;
        return true;
    }
    bool ObjectByOrdinal(ZVExecContext &, ZVScriptObject *&x_object, uint32_t &, ZVChunkType type, int32_t,
                         ZVChunkType ordinal, bool) override
    {
        // The one position known is "this card"; any other ordinal or kind of object counts as not
        // found.
        if (type != kZVChunkTypeCard || ordinal != kZVChunkTypeThis)
            return false;
        x_object = &s_stand_ins->card;
        return true;
    }
    ZVScriptObject *DefaultStack() override { return &s_stand_ins->stack; }
    ZVScriptObject *CurrentCard(ZVScriptObject *) override { return &s_stand_ins->card; }
};

} // namespace

// Adds a tiny stack to the script fixture, so that lists of objects can be tested with members
// that exist and members that do not. That mix is what shows whether a command touches the first
// object before it has found the last.
class ObjectListTest : public CoreStatementsTest
{
protected:
    void SetUp() override
    {
        CoreStatementsTest::SetUp();
        // New objects for each test, made after the base set-up and before a script can look one
        // up.
        s_stand_ins = new StandIns();
        ZVDefaultStack = reinterpret_cast<ZVStack *>(&s_stand_ins->stack);
    }
    void TearDown() override
    {
        // Cleared before the objects are freed, so the base TearDown does not see a default stack
        // that no longer exists.
        ZVDefaultStack = nullptr;
        delete s_stand_ins;
        s_stand_ins = nullptr;
        CoreStatementsTest::TearDown();
    }
    StandInLookups lookups;
    // Declared after lookups, whose address it holds, so it is destroyed first.
    ZVWiredScope<ZVChunkLookupHost> lookups_scope{ZVTheChunkLookupHost, &lookups};
    // Runs the body and answers the routine the first error names ("" for another error).
    std::string Routine(const std::string &body)
    {
        ZVExecStatus status;
        EXPECT_TRUE(Run(body, status)) << ListText(ZVParseErrorList);
        // The helper is for failing scripts: the first error is read just below, and a run that
        // succeeded would have none to read.
        EXPECT_EQ(status, kZVExecStatusError);
        std::string text = ListText(ZVExecutionErrorList);
        std::string first = text.substr(0, text.find('\n'));
        // An entry such as "573,2,1,Printing.ResetPrinting" gives "Printing.ResetPrinting", the
        // part after the last comma. An entry with another code, say 640, gives "code 640", so a
        // test can tell a missing routine from a refused list.
        return first.rfind("573,", 0) == 0 ? first.substr(first.rfind(',') + 1) : "code " + first.substr(0, first.find(','));
    }
};

TEST_F(ObjectListTest, ACommandOnSeveralObjectsActsOnAllOrNone)
{
    // (Delete, group, copy into a destination, clone, and copy and cut to the clipboard act on
    // real objects in the Interface and Pasteboard modules' tests.)
    // A later one fails: nothing is called, whatever came before.
    EXPECT_EQ(Routine("delete button \"a\" and button \"b\""), "code 69");
    // Button "a" exists and "b" does not. Had the command acted on each object as it was found,
    // the answer would name a routine or another error instead of 69.
    EXPECT_EQ(Routine("group button \"a\" and button \"b\""), "code 69");
    EXPECT_EQ(Routine("copy button \"a\" and button \"b\""), "code 69");
    // Behind the failed lookup the list also holds the copy command's own error, the same 126 that
    // "copy field 1" gives in the case table.
    EXPECT_NE(ListText(ZVExecutionErrorList).find("126,"), std::string::npos);
    // Here the object to cut exists and the missing button is the destination, which must stop the
    // command just the same.
    EXPECT_EQ(Routine("cut button \"a\" to button \"b\""), "code 69");
    // A card groups nothing, and a text chunk among objects is no object.
    ZVExecStatus status;
    // Both names are found this time, the card through ObjectByOrdinal, so the refusal comes from
    // the kind of object and not from a failed lookup.
    ASSERT_TRUE(Run("group button \"a\" and this card", status));
    EXPECT_EQ(status, kZVExecStatusError);
    // The routine's name would stand in the list had the command got as far as calling it; its
    // absence shows that the check on the kinds comes first.
    EXPECT_EQ(ListText(ZVExecutionErrorList).find("Interface.GroupControls"), std::string::npos)
        << ListText(ZVExecutionErrorList);
    // The text chunk comes second here and first in the next line: mixing text with objects is
    // refused with 640 in either order.
    EXPECT_EQ(Routine("delete button \"a\" and line 1 of field \"c\""), "code 640");
    EXPECT_EQ(Routine("copy line 1 of field \"c\" and button \"a\""), "code 640");
}
