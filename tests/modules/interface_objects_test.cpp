// The commands on objects run from scripts: enable, disable, hilite and unhilite, show and hide, select, focus, moves, background editing and the locks.
#include "modules/interface_fixture.h"

#include "display/display.h"
#include "system/system.h"
#include "objects/selection.h"
#include "modules/interface_functions.h"

using namespace stacktest;

namespace
{

// Each test hands RunAll a list of script bodies and compares the list it returns, one entry per
// body, holding what that body put into msg or the error it ended with. The bodies run in order
// against the same stack, so a later one relies on the objects, properties and selection that
// earlier ones left. What a script does not report is read straight from the engine's state: the
// selection list, the focused control of the current card and the template button. Tests that open
// the stack or create a display undo that before they end.
class InterfaceObjectsTest : public InterfaceTest
{
protected:
    // Chunks of a button's text.
    void InstallButtonText()
    {
        ZVFieldsInitialize();
    }
    void TearDown() override
    {
        // Comes before the base TearDown, so that an object a test left selected is no longer
        // listed when the fixture is taken apart.
        ZVSellistClearSilently();
        InterfaceTest::TearDown();
    }
};

TEST_F(InterfaceObjectsTest, StatesOfObjects)
{
    // The enabled of "B" and the disabled of "F" are joined without a separator, hence
    // "falsetrue". The last body fails because "x" is not a point.
    EXPECT_EQ(RunAll(stack, {"create button \"B\"\ncreate field \"F\"",
                             "disable button \"B\" and field \"F\"\nput the enabled of button \"B\" & the disabled "
                             "of field \"F\" into msg",
                             "enable field \"F\"\nput the disabled of field \"F\" into msg",
                             "hilite button \"B\"\nput the hilite of button \"B\" into msg",
                             "unhilite button \"B\"\nput the hilite of button \"B\" into msg",
                             "hide button \"B\"\nput the visible of button \"B\" into msg",
                             "show button \"B\" at 20,30\nput the visible of button \"B\" & \";\" & the loc of "
                             "button \"B\" into msg",
                             "show button \"B\" at \"x\""}),
              (std::vector<std::string>{"", "falsetrue", "false", "true", "false", "false", "true;20,30",
                                        "error 546"}));
}

TEST_F(InterfaceObjectsTest, SelectAndFocus)
{
    InstallButtonText();
    RunAll(stack, {"create button \"B\"\ncreate button \"M\"\nset the text of button \"M\" to \"a\" & return & "
                   "\"b\" & return & \"c\"\ncreate field \"F\""});
    // Closed objects cannot be selected.
    EXPECT_EQ(RunAll(stack, {"select button \"B\""}), (std::vector<std::string>{"error 93"}));
    // From here on the same select command that has just failed succeeds.
    stack->open();
    EXPECT_EQ(RunAll(stack, {"select button \"B\" and field \"F\""}), (std::vector<std::string>{""}));
    EXPECT_EQ(ZVSellistCount(), 2u);
    // Selecting replaces the selection instead of adding to it: the count drops from 2 to 1.
    EXPECT_EQ(RunAll(stack, {"select button \"B\""}), (std::vector<std::string>{""}));
    // An assertion that stops the test, because the next line dereferences the first entry of the
    // list.
    ASSERT_EQ(ZVSellistCount(), 1u);
    EXPECT_EQ(Text(ZVSellistFirst()->name), "B");
    EXPECT_EQ(RunAll(stack, {"select empty"}), (std::vector<std::string>{""}));
    EXPECT_EQ(ZVSellistCount(), 0u);
    EXPECT_EQ(RunAll(stack, {"select line 3 of button \"M\"\nput the menuHistory of button \"M\" into msg",
                             "select text of button \"M\"\nput the menuHistory of button \"M\" into msg",
                             "set the traversalOn of button \"B\" to false\nfocus on button \"B\"",
                             "set the traversalOn of field \"F\" to true\nfocus on field \"F\""}),
              (std::vector<std::string>{"3", "1", "error 213", ""}));
    ZVObject *focused = ZVCardGetFocusedControl(stack->curcard);
    EXPECT_EQ(focused != nullptr ? Text(focused->name) : "none", "F");
    EXPECT_EQ(RunAll(stack, {"focus on nothing"}), (std::vector<std::string>{""}));
    EXPECT_EQ(ZVCardGetFocusedControl(stack->curcard), nullptr);
    stack->close();
}

TEST_F(InterfaceObjectsTest, MovesEndAtTheLastPoint)
{
    // The system object is global and may already exist from an earlier test in the same process,
    // so it is made only when absent.
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    ASSERT_TRUE(ZVDisplayNoneCreate());
    // Each move starts where the last one ended unless "from" is given: 80,90 moved by 10,-10
    // gives 90,80. The waiting forms return after the move, so the loc is already the end point.
    // Without waiting, the script goes on at once: the button is listed in the movingControls and
    // its loc is still 5,5. Five seconds is long enough for the next body to find the move
    // unfinished and stop it.
    EXPECT_EQ(RunAll(stack, {"create button \"B\"\nset the loc of button \"B\" to 50,50",
                             "move button \"B\" to 80,90 in 6 ticks\nput the loc of button \"B\" into msg",
                             "move button \"B\" rel 10,-10 in 100 milliseconds\nput the loc of button \"B\" into msg",
                             "move button \"B\" from 0,0 to 5,5 in 0.05 seconds\nput the loc of button \"B\" into msg",
                             "move button \"B\" to 100,100 in 5 seconds without waiting\nput the movingControls & "
                             "\";\" & the loc of button \"B\" into msg",
                             "stop moving button \"B\"\nput the movingControls into msg"}),
              (std::vector<std::string>{"", "80,90", "90,80", "5,5", "button id 1005 of card id 1002 of stack \"S\";5,5",
                                        ""}));
    ZVDisplayRelease();
}

// A reset template is a new default object of its class: new controls no longer take what was
// set on the old one. Resetting the card and stack templates beside it leaves the button's alone.
TEST_F(InterfaceObjectsTest, ResetTemplate)
{
    // Kept only to compare addresses at the end; it is not dereferenced after the reset.
    ZVObject *old = ZVTemplateButton;
    // The last two numbers are width and height, so "Small" comes out 10 wide, while "Plain", made
    // after the reset, has the default 128.
    ZVTemplateButton->rect = {0, 0, 10, 10};
    EXPECT_EQ(RunAll(stack, {"create button \"Small\"\nput the width of button \"Small\" into msg",
                             "reset templateButton\nreset templateCard\nreset templateStack\ncreate button \"Plain\"\n"
                             "put the width of button \"Plain\" into msg"}),
              (std::vector<std::string>{"10", "128"}));
    EXPECT_NE(ZVTemplateButton, old);
}

// A button's menu pops up under the pointer: there must be a stack under it.
TEST_F(InterfaceObjectsTest, PopupButtonNeedsAStackUnderThePointer)
{
    ZVMouseStack = nullptr;
    EXPECT_EQ(RunAll(stack, {"create button \"M\"\npopup button \"M\""}), (std::vector<std::string>{"error 583"}));
}

TEST_F(InterfaceObjectsTest, LocksAndShowGroups)
{
    // Hiding groups shows up as underlineLinks being false, and showing them as true. The second
    // body undoes the first, and the moves are locked and unlocked within one body, so no lock
    // outlasts the test.
    EXPECT_EQ(RunAll(stack, {"lock cursor\nlock menus\nhide groups\nput the lockCursor & the lockMenus & the "
                             "underlineLinks into msg",
                             "unlock cursor\nunlock menus\nshow groups\nput the lockCursor & the lockMenus & the "
                             "underlineLinks into msg",
                             "lock moves\nunlock moves"}),
              (std::vector<std::string>{"truetruefalse", "falsefalsetrue", ""}));
}

TEST_F(InterfaceObjectsTest, EditingBackgrounds)
{
    stack->open();
    EXPECT_EQ(RunAll(stack, {"start editing group \"G\"\nput the editBackground of this stack into msg",
                             "stop editing\nput the editBackground of this stack into msg",
                             "set the cantModify of this stack to true\nstart editing group \"G\""}),
              (std::vector<std::string>{"true", "false", "error 569"}));
    // Takes back the cantModify that the last body set, which had made "start editing" fail.
    stack->flags &= ~kZVStackFlagCantModify;
    stack->close();
}

// The number of a control is its place among those of its type, groups walked through; under
// HyperCard addressing among those of its own part, as card and background references count
// ("H" is a group of the card part).
TEST_F(InterfaceObjectsTest, NumbersCountInTheObjectsOwnPart)
{
    // "G" lies below the new card controls, so its contents are counted first: fields run BF, CF
    // and buttons GB, CB, HB.
    RunAll(stack, {"set the backgroundBehavior of group \"G\" to true\ncreate field \"CF\"\n"
                   "create field \"BF\" in group \"G\"\ncreate button \"CB\"\ncreate button \"GB\" in group \"G\"\n"
                   "create group \"H\"\ncreate button \"HB\" in group \"H\""});
    const char *numbers = "put the number of card field \"CF\" && the number of background field \"BF\" && "
                          "the number of card button \"CB\" && the number of background button \"GB\" && "
                          "the number of button \"HB\" of group \"H\" into msg";
    const char *references = "put the short name of field 1 && the short name of card field 1 && "
                             "the short name of background field 1 && the short name of button 1 && "
                             "the short name of background button 1 && the short name of last button && "
                             "the number of fields && the number of buttons into msg";
    // The same two bodies run before and after hcAddressing is set. Before, CB is button 2 and HB
    // button 3 of the whole card; after, GB is left out of their count and they become 1 and 2. A
    // reference without "card" or "background" then means the background for fields and the card
    // for buttons: field 1 stays BF, button 1 changes from GB to CB, and the totals fall from 2
    // and 3 to 1 and 2.
    EXPECT_EQ(RunAll(stack, {numbers, references, "set the hcAddressing of this stack to true", numbers, references}),
              (std::vector<std::string>{"2 1 2 1 3", "BF CF BF GB GB HB 2 3", "", "1 1 1 1 2",
                                        "BF CF BF CB GB HB 1 2"}));
}

} // namespace
