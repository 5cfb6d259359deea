// The Legacy module from scripts: doMenu, the colormap lock, the functions that answer constants
// and the old global properties, kept or fixed.
#include "stacks/stack_fixture.h"
#include "modules/interface_fixture.h"

#include "modules/interface_functions.h"
#include "modules/legacy.h"
#include "modules/global_properties.h"
#include "objects/startup_tables.h"

using namespace stacktest;

namespace
{

class LegacyTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        stack = MakeStack("S", 3);
        ZVDefaultStack = stack;
    }

    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e into msg\nend try\n"
                                       "end test");
    }
};

TEST_F(LegacyTest, PropertiesAndFunctions)
{
    struct Case
    {
        const char *body, *expected;
    } cases[] = {
        // Fixed values: setting them is ignored.
        {"set the buffermode to \"thousands\"\nput the buffermode", "millions"},
        {"set the colormap to \"shared\"\nput the colormap", "fixed"},
        {"set the editmenus to false\nput the editmenus", "true"},
        {"set the multieffect to true\nput the multieffect", "false"},
        {"set the stackfiles to \"a\"\nput the stackfiles & \"|\"", "|"},
        {"set the menubar to \"x\"\nput the menubar & \"|\"", "|"},
        {"set the textfont to \"Courier\"\nput the textfont & \"|\" & the printtextsize & \"|\"", "||"},
        {"set the printtextalign to \"center\"\nput the textalign & \"|\"", "|"},
        {"set the textstyle to \"bold\"\nput the textstyle & \"|\" & the printtextstyle & \"|\"", "||"},
        // Kept values.
        {"set the hcimportstat to \"Importing card 3\"\nput the hcimportstat", "Importing card 3"},
        {"set the tmbruntimebehaviour to 7\nput the tmbruntimebehaviour", "7"},
        {"set the tmbruntimebehaviour to 70000", "error 453"},
        // The functions that answer constants.
        {"put the heapspace & \",\" & the stackspace & \",\" & the menus & \",\" & the menuobject",
         "1000000,1000000,,"},
        {"lock colormap\nunlock colormap\nput \"ok\"", "ok"},
        // No browser hosts the engine: the script does not run and the statement fails.
        {"put \"no\" into msg\ndo \"put 1 into msg\" in browser", "error 702"},
        // The error stands at the statement's line (the handler's fourth).
        {"try\ndo \"put 1 into msg\" in browser\ncatch f\nput item 1 to 2 of line 1 of f into msg\nend try", "702,4"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    Run("set the hcimportstat to empty");
}

TEST_F(LegacyTest, DoMenuRunsTheItemsScriptOrSaysItIsNotImplemented)
{
    struct Case
    {
        const char *body, *expected;
    } cases[] = {
        // Items match without regard to case and run as statements of the object.
        {"doMenu \"NEXT\"\nput the number of this card", "2"},
        {"go to card 3\ndomenu \"first\"\nput the number of this card", "1"},
        {"domenu \"Print Everything\"\nput the result", "doMenu \"Print Everything\" not implemented"},
        {"put \"x\" into v\ndomenu \"\"\nput the result", "doMenu \"\" not implemented"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}

} // namespace

// Real buttons and fields in "S", whose background "G" is on both cards.
class LegacyObjectsTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        ZVFieldsInitialize();
    }

    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e into msg\nend try\n"
                                       "end test");
    }
};

TEST_F(LegacyObjectsTest, SelectedButtonTextHeightSumAndCompactStack)
{
    Run("create button \"a\"\nset the family of it to 2\ncreate button \"b\"\nset the family of it to 2\n"
        "create button \"c\"\nset the family of it to 3\nset the hilite of it to true\n"
        "create button \"d\" in group \"G\"\nset the family of it to 3\nset the hilite of it to true\n"
        "create field \"f\"");
    struct Case
    {
        const char *body, *expected;
    } cases[] = {
        {"put the selectedButton of family 2 & \"|\"", "|"},
        // "G" has no background behaviour: its button "d" is card button 1, below "a" to "c".
        {"set the hilite of button \"b\" to true\nput the selectedButton of family 2", "card button 3"},
        {"put the selectedButton of card family 3 of this stack", "card button 1"},
        {"put the selectedButton of family 3 of this card", "card button 1"},
        // The group's buttons are not in the background part of the card's numbering.
        {"put the selectedButton of bg family 3 & \"|\"", "|"},
        // "G" and its button "d" are on card 2 too.
        {"put the selectedButton of family 3 of card 2 & \"|\"", "card button 1|"},
        {"set the hilite of button \"d\" of group \"G\" to false\nput the selectedButton of family 3\n"
         "set the hilite of button \"d\" of group \"G\" to true", "card button 4"},
        {"put the selectedButton of family 2 of button \"a\"", "error 527"},
        {"put textHeightSum(field \"f\") = the formattedHeight of field \"f\"", "true"},
        {"put \"a\" & return & \"b\" into field \"f\"\nput the textHeightSum of field \"f\" = the formattedHeight of field \"f\"", "true"},
        // Compacting keeps the data of the cards that hold each control.
        {"compact stack \"S\"\nput the hilite of button \"b\" & the hilite of button 1 of group \"G\"", "truetrue"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}

// Nothing plays here: the sound is done, and stopping what plays succeeds.
TEST_F(LegacyObjectsTest, SoundIsDoneAndStoppingSucceeds)
{
    EXPECT_EQ(Run("put the sound"), "done");
    EXPECT_EQ(Run("create button \"p\"\nplay stop\nstop playing button \"p\"\nput sound()"), "done");
}
