// The object state and arrangement commands and the go statement's parse, run from handler
// texts: each case names the parse error, or the execution error (and, for a routine not built,
// the descriptor its 573 names) that the run ends with.

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/exec_context.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_runner.h"

#include <string>

namespace
{

// Drives the arrangement commands from two sides, with handler texts that go through the fixture's
// parser. A table pairs a short body with the way it must end, and ExpectCommand parses each body
// as handler "test", sends "test" and compares the outcome with the row. A second test takes
// longer statements and hands them to ExpectCutsParseOrFail, which parses their shortened forms
// and sends nothing. The tests share no state except the tables and what the fixture sets up anew
// for each of them.
const struct
{
    // The statement alone: Run puts "on test" and "end test" around it, because no body here
    // begins with "on ".
    const char *body;
    ScriptOutcome outcome;
    // Looked for with a comma after it among the codes of the whole list, so it may belong to an
    // outer entry as well as the innermost. An empty code matches as soon as the list has one
    // entry, which is how the last row accepts whichever parse error comes. A row that runs does
    // not look at it.
    const char *code;
    // Read only when the outcome is kExecError. An empty text is found in any list, so such a row
    // checks the status and the code alone.
    const char *routine;
} kCases[] = {
    // enable family
    {"enable", ScriptOutcome::kParseError, "79", ""},
    {"disable and", ScriptOutcome::kParseError, "79", ""},
    {"hilite button \"nowhere\"", ScriptOutcome::kExecError, "145", ""},
    {"unhilite line 2 of field \"nowhere\"", ScriptOutcome::kExecError, "145", ""},
    {"dehilite button \"nowhere\" and button \"other\"", ScriptOutcome::kExecError, "145", ""},
    // ungroup, relayer
    {"ungroup", ScriptOutcome::kRuns, "", ""},
    {"ungroup group \"nowhere\"", ScriptOutcome::kExecError, "606", ""},
    {"relayer", ScriptOutcome::kParseError, "519", ""},
    {"relayer button 1 to top of owner", ScriptOutcome::kParseError, "520", ""},
    {"relayer button 1 to front owner", ScriptOutcome::kParseError, "521", ""},
    {"relayer button 1 before", ScriptOutcome::kParseError, "521", ""},
    {"relayer button 1 to back of layer", ScriptOutcome::kParseError, "521", ""},
    {"relayer button \"nowhere\" to front of owner", ScriptOutcome::kExecError, "769", ""},
    // select
    {"select", ScriptOutcome::kParseError, "364", ""},
    {"select empty", ScriptOutcome::kRuns, "", ""},
    {"select empty and whatever else 1 2 3", ScriptOutcome::kRuns, "", ""},
    {"select text of", ScriptOutcome::kParseError, "366", ""},
    {"select before text of field \"nowhere\"", ScriptOutcome::kExecError, "524", ""},
    {"select button \"a\" and button \"b\"", ScriptOutcome::kExecError, "524", ""},
    // place, remove, grab
    {"place", ScriptOutcome::kParseError, "272", ""},
    {"place group 1 onto", ScriptOutcome::kParseError, "273", ""},
    {"place group \"nowhere\" onto card 1", ScriptOutcome::kExecError, "387", ""},
    {"remove", ScriptOutcome::kParseError, "315", ""},
    {"remove the script of", ScriptOutcome::kParseError, "315", ""},
    {"remove script of button 1", ScriptOutcome::kParseError, "316", ""},
    {"remove script of button 1 from", ScriptOutcome::kParseError, "317", ""},
    {"remove all scripts from middle", ScriptOutcome::kParseError, "317", ""},
    {"remove group 1 from", ScriptOutcome::kParseError, "315", ""},
    {"remove script of button \"nowhere\" from back", ScriptOutcome::kExecError, "483", ""},
    {"remove group \"nowhere\" from card 1", ScriptOutcome::kExecError, "483", ""},
    {"remove all scripts from front", ScriptOutcome::kRuns, "", ""},
    {"grab", ScriptOutcome::kParseError, "162", ""},
    {"grab button \"nowhere\"", ScriptOutcome::kExecError, "232", ""},
    {"grab button 1 and button 2", ScriptOutcome::kExecError, "232", ""},
    // the word alone
    {"paste", ScriptOutcome::kRuns, "", ""},
    {"undo", ScriptOutcome::kRuns, "", ""},
    {"revert", ScriptOutcome::kRuns, "", ""},
    {"redo", ScriptOutcome::kRuns, "", ""},
    // go: the parse
    {"go", ScriptOutcome::kParseError, "160", ""},
    {"go to", ScriptOutcome::kParseError, "160", ""},
    {"go stack \"s\" card 2", ScriptOutcome::kParseError, "152", ""},
    {"go stack \"s\" background 2", ScriptOutcome::kParseError, "152", ""},
    {"go button 2", ScriptOutcome::kParseError, "150", ""},
    {"go card", ScriptOutcome::kParseError, "151", ""},
    {"go at card 2", ScriptOutcome::kParseError, "156", ""},
    {"go card 1 as 17", ScriptOutcome::kParseError, "161", ""},
    {"go card 1 as nothing", ScriptOutcome::kParseError, "161", ""},
    {"go card 1 in window", ScriptOutcome::kParseError, "157", ""},
    {"go cards", ScriptOutcome::kParseError, "159", ""},
    {"go card 1 \"x\"", ScriptOutcome::kParseError, "", ""},
};

// Overrides nothing, so the bodies run in the plain ScriptTestObject that the fixture makes.
class ArrangeCommandsTest : public ScriptTest
{
};

} // namespace

TEST_F(ArrangeCommandsTest, EveryForm)
{
    // The order of the rows does not matter: Run empties "msg" and both error lists and drops the
    // previous handler before it parses the next body.
    for (const auto &c : kCases)
    {
        SCOPED_TRACE(c.body);
        // A fatal assertion in here leaves only ExpectCommand, so the rows after a failed one
        // still run.
        ExpectCommand(c.body, c.outcome, c.code, c.routine);
    }
}

// Every statement of these commands cut short at any blank parses or fails with a parse error.
TEST_F(ArrangeCommandsTest, CutLinesParseOrFailCleanly)
{
    // A body is one line without its line end. The two adjacent literals of the long export
    // statement join into one body, and the blank that ends the first keeps "tM" and "to" apart.
    const char *const bodies[] = {
        "encrypt tData using \"aes-256-cbc\" with password tPass and salt tSalt and iv tIv at 256 bit",
        "decrypt tData using rsa with private key tKey and passphrase tPhrase",
        "secure socket tSocket with verification for host \"example.org\" without verification",
        "import snapshot from rect tRect of stack \"s\" of display \":0\" at size \"4,4\"",
        "import snapshot from button 1 with effects at size \"4,4\"",
        "import gif from file \"a.gif\" with mask \"m\" into group 1",
        "export snapshot from rect tRect of window \"w\" of display \":0\" at size \"2,2\" with metadata tM "
        "to file \"f\" with mask \"m\" as raw bgra with palette tColours",
        "export image 1 and metadata tM to tData as png with 16 color optimized palette",
        "print anchor \"a\" at \"1,2\"",
        "print link to url \"u\" with rect \"0,0,1,1\"",
        "print unicode bookmark \"t\" with level 2 at \"1,1\" initially closed",
        "print marked cards of stack \"s\" from \"1,1\" to \"2,2\" into rect \"0,0,9,9\"",
        "relayer button 1 to front of button 2",
        "relayer button 1 after layer 3",
        "select before text of field 1",
        "place group 1 into onto card 2",
        "remove the script of button 1 from front",
        "remove group 1 from from card 2",
        "go invisible to the next marked card of background 2 of stack \"s\" as modal",
        "go to card 1 in the window of this stack",
        "go back 3",
        "visual effect dissolve very slowly to black with sound \"s\" and a 1 and b id 2",
    };
    // The full text counts as a cut too: "go back 3" is parsed as "go", "go back" and "go back 3".
    for (const char *body : bodies)
        ExpectCutsParseOrFail(body);
}
