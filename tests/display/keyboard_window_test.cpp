// The Tab and Return keys in the built engine under a virtual X server, typed with xdotool: Tab
// sends "tabKey" and then moves the focus to the next field (Shift+Tab to the previous one)
// unless the field has tab stops of its own, where it types a tab; a "tabKey" handler that
// takes the key keeps both from happening; Return with nothing focused activates the card's
// default button, also after the card was left and opened again, while Return in a field
// breaks the line and leaves the button alone. Digit keys set the focus up for each case and r
// writes where the focus is and what the fields hold.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "display/engine_window.h"
#include "display/xvfb.h"

namespace
{
const char kScript[] =
    "on preOpenStack\n"
    "  set the rect of this stack to 100,100,420,300\n"
    "  set the visible of this stack to true\n"
    "end preOpenStack\n"
    "on openStack\n"
    "  repeat for each item f in \"A,B,C,D,E\"\n"
    "    create field f\n"
    "    set the rect of it to 10, 10 + 40 * (offset(f, \"ABCDE\") - 1), 200, 40 + 40 * (offset(f, \"ABCDE\") - 1)\n"
    "  end repeat\n"
    "  set the tabStops of field \"C\" to 40\n"
    "  set the tabStops of field \"E\" to 40\n  set the lockText of field \"E\" to true\n"
    "  set the script of field \"D\" to \"on tabKey\" & return & \"log \" & quote & \"taken\" & quote & return & \"end tabKey\"\n"
    "  create button \"OK\"\n  set the rect of it to 220,10,300,40\n  set the default of it to true\n"
    // The default button must survive the card closing and opening again.
    "  create card\n  go to card 2\n  go to card 1\n"
    "  log \"ready\"\n"
    "end openStack\n"
    "on tabKey\n  log \"tabKey\" && the short name of the target\n  pass tabKey\nend tabKey\n"
    "on rawKeyDown k\n  if k is 65289 then log \"rawKeyDown\" && k\n  pass rawKeyDown\nend rawKeyDown\n"
    "on openField\n  log \"openField\" && the short name of the target\nend openField\n"
    "on mouseUp\n  log \"mouseUp\" && the short name of the target\nend mouseUp\n"
    "on keyDown k\n"
    "  switch k\n"
    "  case \"1\"\n    focus on field \"A\"\n    break\n"
    "  case \"2\"\n    focus on field \"B\"\n    break\n"
    "  case \"3\"\n    focus on field \"C\"\n    break\n"
    "  case \"4\"\n    focus on field \"D\"\n    break\n"
    "  case \"5\"\n    focus on field \"E\"\n    break\n"
    "  case \"0\"\n    focus on nothing\n    break\n"
    "  case \"r\"\n"
    "    put empty into tFields\n"
    "    repeat for each item f in \"A,B,C,D\"\n"
    "      put f & \"=\" & replaceText(replaceText(field f, tab, \"<tab>\"), return, \"<ret>\") & \" \" after tFields\n"
    "    end repeat\n"
    "    put the short name of the focusedObject into tFocus\n"
    "    if word 1 of the name of the focusedObject is \"card\" then put \"card\" into tFocus\n"
    "    log \"focus\" && tFocus && tFields\n"
    "    break\n"
    "  case \"q\"\n    quit 0\n"
    "  default\n    pass keyDown\n"
    "  end switch\n"
    "  log k\n"
    "end keyDown\n"
    "command log pText\n"
    "  put pText & return after url (\"file:\" & FOLDER & \"/log.txt\")\n"
    "end log\n";

class KeyboardWindowTest : public EngineWindowTest
{
protected:
    void SetUp() override
    {
        MakeFolder("zv-keys");
        if (HasFatalFailure())
            return;
        Launch(kScript);
    }

    // Types the keys and waits for the script to have logged the text.
    void Type(const std::string &keys, const std::string &logged)
    {
        size_t before = Log().size();
        xvfb::Tool("xdotool key --clearmodifiers " + keys);
        for (int pass = 0; pass < 300 && Log().find(logged, before) == std::string::npos; pass++)
            usleep(20000);
    }

    // What the log gained while the keys were typed and the state was reported.
    std::string Run(const char *setup, const char *keys)
    {
        Type(setup, std::string(setup) + "\n");
        size_t before = Log().size();
        Type(keys, "");
        Type("r", "r\n");
        return Log().substr(before);
    }
};

TEST_F(KeyboardWindowTest, TabMovesTheFocusOrTypesATabAndReturnPressesTheDefaultButton)
{
    struct Case
    {
        const char *setup, *keys, *expected;
    };
    static const Case kCases[] = {
        // Into the next field, which opens; nothing typed.
        {"1", "Tab", "rawKeyDown 65289\ntabKey A\nopenField B\nfocus B A= B= C= D= \nr\n"},
        // Back to the previous field.
        {"2", "shift+Tab", "rawKeyDown 65289\ntabKey B\nopenField A\nfocus A A= B= C= D= \nr\n"},
        // A field with tab stops keeps the focus and takes the tab as text.
        {"3", "Tab", "rawKeyDown 65289\ntabKey C\nfocus C A= B= C=<tab> D= \nr\n"},
        // The field's own handler takes the key: no focus change, nothing typed.
        {"4", "Tab", "rawKeyDown 65289\ntaken\nfocus D A= B= C=<tab> D= \nr\n"},
        // A locked field's tab stops take no tab: the focus moves on, to the button after it.
        {"5", "Tab", "rawKeyDown 65289\ntabKey E\nfocus OK A= B= C=<tab> D= \nr\n"},
        // Return in a field breaks the line; the default button stays alone.
        {"1", "Return", "focus A A=<ret> B= C=<tab> D= \nr\n"},
        // With nothing focused Return presses the default button.
        {"0", "Return", "mouseUp OK\nfocus card A=<ret> B= C=<tab> D= \nr\n"},
        // So does keypad Enter; not with Control.
        {"0", "KP_Enter", "mouseUp OK\nfocus card A=<ret> B= C=<tab> D= \nr\n"},
        {"0", "ctrl+Return", "focus card A=<ret> B= C=<tab> D= \nr\n"},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(Run(c.setup, c.keys), c.expected) << c.setup << " " << c.keys << "\n" << Log();
}

} // namespace
