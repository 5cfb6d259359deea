// Menu lines of a button's text enabled, disabled, hilited and unhilited from scripts, by the
// commands and by the chunk forms of the button's "hilite", "disabled" and "enabled".
#include "controls/controls_install.h"
#include "stacks/stack_fixture.h"

#include "stacks/control.h"
#include "controls/button/button.h"
#include "modules/interface_button_lines.h"
#include "modules/interface_functions.h"
#include "objects/property_sets.h"
#include "script/chunk_eval.h"
#include "text/field.h"
#include "text/field_settings.h"

using namespace stacktest;

namespace
{

// Each test gets a stack "S" of one card with the button "B" on it. The button's text is not set
// here: Run writes it afresh before every body.
class ButtonLinesTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        ZVControlsInitialize();
        ZVFieldsInitialize();
        stack = MakeStack("S", 1);
        ZVControl *button = static_cast<ZVControl *>(ZVButtonNew());
        // The id comes first because the card refers to the button by it further down.
        button->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(button, "B");
        button->rect = {10, 10, 100, 30};
        ZVStackAppendControl(stack, button);
        EXPECT_TRUE(ZVCardAppendRefId(ZVStackGetCardByNumber(stack, 1), button->id));
        ZVDefaultStack = stack;
    }

    void TearDown() override
    {
        StackFixture::TearDown();
    }

    std::string Run(const std::string &body)
    {
        // The three starting lines are a plain one, an unhilited one and a disabled one. Rewriting
        // them on every call keeps one body's edits out of the next. A body that throws skips the
        // reading back of the text, so the result is just "error " and the code, as in "error
        // 449".
        return RunStackTest(stack, "on test\ntry\nput \"Open\" & return & \"!nBold\" & return & \"(Quit\" into "
                                   "button \"B\"\n" +
                                       body +
                                       "\nput the text of button \"B\" into msg\ncatch e\nput \"error \" & "
                                       "item 1 of line 1 of e into msg\nend try\nend test\n");
    }
};

TEST_F(ButtonLinesTest, CommandsAndChunkPropertiesEditMenuLines)
{
    // In the expected text a leading "(" marks a disabled line, "!c" and "!r" a hilited one, "!n"
    // and "!u" an unhilited one. The "(" goes before the other mark: "!nBold" disabled and then
    // hilited reads "(!cBold". Disabling "(Quit" adds no second "(", and hiliting "Open", which
    // has no mark, leaves it as it was.
    struct Case
    {
        const char *script;
        const char *expected;
    } cases[] = {
        {"disable line 1 of button \"B\"", "(Open\n!nBold\n(Quit"},
        {"disable line 3 of button \"B\"", "Open\n!nBold\n(Quit"},
        {"enable line 3 of button \"B\"", "Open\n!nBold\nQuit"},
        {"hilite line 2 of button \"B\"", "Open\n!cBold\n(Quit"},
        {"hilite line 2 of button \"B\"\nunhilite line 2 of button \"B\"", "Open\n!nBold\n(Quit"},
        {"hilite line 1 of button \"B\"", "Open\n!nBold\n(Quit"},
        {"set the disabled of line 1 to 2 of button \"B\" to true", "(Open\n(!nBold\n(Quit"},
        {"set the enabled of line 3 of button \"B\" to true", "Open\n!nBold\nQuit"},
        {"set the enabled of line 2 of button \"B\" to false\nset the hilite of line 2 of button \"B\" to true",
         "Open\n(!cBold\n(Quit"},
        {"put \"!uRadio\" into line 1 of button \"B\"\nset the hilite of line 1 of button \"B\" to true",
         "!rRadio\n!nBold\n(Quit"},
        {"set the hilite of word 1 of line 2 of button \"B\" to false", "Open\n!nBold\n(Quit"},
        {"set the hilite of line 2 of button \"B\" to \"maybe\"", "error 449"},
        {"put the disabled of line 1 of button \"B\" into msg", "error 348"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.script);
        // A mismatch does not stop the loop, so the remaining cases still run.
        EXPECT_EQ(Run(c.script), c.expected);
    }
}

} // namespace
