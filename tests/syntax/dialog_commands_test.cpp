// The answer and ask commands, run from handler texts against the display without a user
// interface: each case checks how the script ends, one code the error lists hold when it fails,
// what it put into "msg" and the request the Dialog routine wrote into "ZVdialogdata" (each
// character 0 shown as "|"). No dialog window opens here, so the answer forms end in error 573
// and the ask forms are cancelled.

#include "foundation/foundation.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "system/secure_mode.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/variable.h"

#include <gtest/gtest.h>

#include "support/script_runner.h"

#include <string>
#include <unistd.h>

namespace
{

struct DialogCase
{
    const char *body;
    ScriptOutcome outcome;
    const char *code;    // the code the list holds when it fails
    const char *output;  // what "msg" holds when it runs
    const char *request; // "ZVdialogdata" afterwards; null: not checked
};

const DialogCase kDialogCases[] = {
    // Parse errors of every form.
    {"answer page", ScriptOutcome::kParseError, "11", "", nullptr},
    {"answer page \"x\"", ScriptOutcome::kParseError, "11", "", nullptr},
    {"answer \"x\" as modal", ScriptOutcome::kParseError, "12", "", nullptr},
    {"answer \"x\" with", ScriptOutcome::kParseError, "12", "", nullptr},
    {"answer file \"p\" of \"x\"", ScriptOutcome::kParseError, "12", "", nullptr},
    {"answer file \"p\" with type", ScriptOutcome::kParseError, "12", "", nullptr},
    {"answer \"x\" titled", ScriptOutcome::kParseError, "13", "", nullptr},
    {"ask", ScriptOutcome::kParseError, "19", "", nullptr},
    {"ask \"q\" with", ScriptOutcome::kParseError, "20", "", nullptr},
    {"ask file \"p\" with filter", ScriptOutcome::kParseError, "20", "", nullptr},
    {"ask \"q\" as", ScriptOutcome::kParseError, "12", "", nullptr},
    // Messages: buttons joined by "or" and "and", the kind word, the title and the sheet.
    {"answer \"m\" with \"b1\" or \"b2\" and \"b3\"", ScriptOutcome::kExecError, "573", "",
     "answer plain||m|b1\nb2\nb3|false"},
    {"answer warning \"m\"", ScriptOutcome::kExecError, "573", "", "answer warning||m||false"},
    {"answer info \"m\" with \"OK\"", ScriptOutcome::kExecError, "573", "", "answer information||m|OK|false"},
    {"answer \"m\" titled \"t\" as sheet", ScriptOutcome::kExecError, "573", "", "answer plain|t|m||false"},
    // Files and folders.
    {"answer file \"p\" with type \"t1\" or type \"t2\"", ScriptOutcome::kExecError, "573", "",
     "answer file||p|||t1\nt2"},
    {"answer file \"p\" with type (\"a\" & return & \"b\")", ScriptOutcome::kExecError, "573", "",
     "answer file||p|||a\nb"},
    {"answer file \"p\" of type \"f\"", ScriptOutcome::kExecError, "573", "", "answer file||p|f||"},
    {"answer files \"p\" with filter \"f\"", ScriptOutcome::kExecError, "573", "", "answer files||p|f||"},
    {"answer folder \"p\" with \"/tmp\"", ScriptOutcome::kExecError, "573", "", "answer folder||p|/tmp|"},
    // Colour: a value that is not a colour fails the command and opens no dialog.
    {"answer color with \"1,2,3\"", ScriptOutcome::kExecError, "573", "", "answer color||1,2,3"},
    {"answer color", ScriptOutcome::kExecError, "573", "", "answer color||"},
    {"answer color with \"nonsense\"", ScriptOutcome::kExecError, "20", "", ""},
    // "ask" with a word its prompt form does not take: the word begins the prompt.
    {"put \"x\" into color\nask color\nput the result", ScriptOutcome::kRuns, "", "Cancel", "ask color||x||false"},
    // The forms whose routines this program does not link.
    {"answer effect", ScriptOutcome::kExecError, "573", "", nullptr},
    {"answer printer as sheet", ScriptOutcome::kExecError, "573", "", nullptr},
    {"answer page setup", ScriptOutcome::kExecError, "573", "", nullptr},
    {"answer record", ScriptOutcome::kExecError, "573", "", nullptr},
    // Asks get no answer: "it" empty and the result "Cancel".
    {"ask \"q\" with \"d\"\nput it & \"/\" & the result", ScriptOutcome::kRuns, "", "/Cancel",
     "ask plain||q|d|false"},
    {"ask question \"q\" titled \"T\"\nput the result", ScriptOutcome::kRuns, "", "Cancel", "ask question|T|q||false"},
    {"ask password clear \"p\" with hint \"h\"\nput the result", ScriptOutcome::kRuns, "", "Cancel",
     "ask clear||p|h"},
    {"ask password \"p\"\nput the result", ScriptOutcome::kRuns, "", "Cancel", "ask password||p|"},
    {"ask file \"p\" with \"/tmp/x\" with filter \"*.txt\"\nput the result", ScriptOutcome::kRuns, "", "Cancel",
     "ask file||p|*.txt|/tmp/x|"},
    {"ask file \"p\" with type \"t\"\nput the result", ScriptOutcome::kRuns, "", "Cancel", "ask file||p|||t"},
    // Operand errors at run time.
    {"answer \"m\" titled (1/0)", ScriptOutcome::kExecError, "22", "", nullptr},
    {"ask \"q\" with (1/0)", ScriptOutcome::kExecError, "29", "", nullptr},
};

class DialogCommandsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
    }

    // The request with each character 0 as "|".
    std::string Request()
    {
        ZVVariable *data = ZVVariableLookupGlobalWithCString("ZVdialogdata");
        ZVValueRef value = data != nullptr ? ZVVariableGetValue(data) : nullptr;
        ZVStringRef string;
        if (value == nullptr || !ZVExecContextConvertToString(ctxt, value, string))
            return "<none>";
        std::string text;
        for (uint32_t i = 0; i < ZVStringGetLength(string); i++)
        {
            unichar_t unit = ZVStringGetCharAtIndex(string, i);
            text += unit == 0 ? '|' : unit < 128 ? char(unit) : '?';
        }
        ZVValueRelease(string);
        return text;
    }
};

TEST_F(DialogCommandsTest, ParsesRunsAndWritesTheRequest)
{
    for (const DialogCase &c : kDialogCases)
    {
        SCOPED_TRACE(c.body);
        ZVVariable *data;
        ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("ZVdialogdata"), data));
        ASSERT_TRUE(ZVVariableSetValue(data, reinterpret_cast<ZVValueRef>(ZVEmptyString)));
        ExpectScript(c.body, c.output, c.outcome, c.code);
        if (c.request != nullptr)
            EXPECT_EQ(Request(), c.request);
    }
}

} // namespace

// A relative default path is made absolute against the current folder.
TEST_F(DialogCommandsTest, RelativeDefaultPathIsMadeAbsolute)
{
    ZVExecStatus status;
    ASSERT_TRUE(Run("answer folder \"p\" with \"sub\"", status));
    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    EXPECT_EQ(Request(), "answer folder||p|" + std::string(folder) + "/sub|");
}

// The file and folder dialogs need the disk: 679 while secure mode forbids it, with no request.
TEST_F(DialogCommandsTest, FileDialogsNeedDiskAccess)
{
    ZVSecureModeFlags = kZVSecureModeDisk;
    for (const char *body : {"answer file \"p\"", "answer files \"p\" with type \"t\"", "answer folder \"p\"",
                             "ask file \"p\"", "ask file \"p\" with type \"t\""})
    {
        SCOPED_TRACE(body);
        ZVVariable *data;
        ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("ZVdialogdata"), data));
        ASSERT_TRUE(ZVVariableSetValue(data, reinterpret_cast<ZVValueRef>(ZVEmptyString)));
        ExpectScript(body, "", ScriptOutcome::kExecError, "679");
        EXPECT_EQ(Request(), "");
    }
    ZVSecureModeFlags = 0;
}
