// Creating cards and controls from scripts: the new object's name, id and place, "it", the
// group it goes into and the errors of bad forms.
#include "modules/interface_fixture.h"

#include "controls/button/button.h"
#include "objects/dispatcher.h"

using namespace stacktest;
using InterfaceCreateTest = InterfaceTest;

namespace
{

TEST_F(InterfaceCreateTest, ControlsOfEachKind)
{
    // The template's size, centred on the 400 by 300 card; "it" is the long id.
    EXPECT_EQ(RunAll(stack, {"create button \"B1\"\nput it & \";\" & the short name of button \"B1\" & \";\" & "
                             "the rect of button \"B1\" & \";\" & the id of button \"B1\" into msg",
                             "create field\nput it into msg", "create scrollbar \"S1\"\nput it into msg",
                             "create graphic \"G1\"\nput it into msg", "create image \"I1\"\nput it into msg",
                             "create group \"G2\"\nput it & \";\" & the short name of group \"G2\" into msg",
                             "put the number of controls of this card", "create invisible button \"Hid\"\n"
                             "put the visible of button \"Hid\" & the visible of button \"B1\""}),
              (std::vector<std::string>{"button id 1005 of card id 1002 of stack \"S\";B1;136,134,264,166;1005",
                                        "field id 1006 of card id 1002 of stack \"S\"",
                                        "scrollbar id 1007 of card id 1002 of stack \"S\"",
                                        "graphic id 1008 of card id 1002 of stack \"S\"",
                                        "image id 1009 of card id 1002 of stack \"S\"",
                                        "group id 1010 of card id 1002 of stack \"S\";G2", "7", "falsetrue"}));
}

TEST_F(InterfaceCreateTest, InGroup)
{
    EXPECT_EQ(RunAll(stack, {"create button \"In\" in group \"G\"\nput it into msg",
                             "put the number of controls of group \"G\" & \";\" & the short name of button 1 of group \"G\""}),
              (std::vector<std::string>{"button id 1005 of group id 1004 of card id 1002 of stack \"S\"", "1;In"}));
}

TEST_F(InterfaceCreateTest, CardAfterTheCurrentOne)
{
    // The new card comes after the current one, shares its background, and is not gone to.
    EXPECT_EQ(RunAll(stack, {"create card \"New\"\nput it into msg",
                             "put the number of cards & \";\" & the number of card \"New\" & \";\" & "
                             "the number of this card & \";\" & the number of groups of card \"New\""}),
              (std::vector<std::string>{"card id 1005 of stack \"S\"", "3;2;1;1"}));
}

TEST_F(InterfaceCreateTest, Stacks)
{
    // A new main stack of one card, found by its name in the dispatcher; the default stack stays "S".
    ASSERT_TRUE(ZVDispatchCreate());
    std::vector<std::string> out = RunAll(stack, {"create stack \"New\"\nput it & \";\" & the short name of this stack "
                                                  "into msg",
                                                  "create stack\nput it into msg"});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], "stack \"New\";S");
    // Without a name the stack keeps the copy's name.
    EXPECT_TRUE(out[1].rfind("stack \"Stack ", 0) == 0) << out[1];
    std::string unnamed = out[1].size() > 8 ? out[1].substr(7, out[1].size() - 8) : "";
    for (const std::string &name : {std::string("New"), unnamed})
    {
        ZVStack *made = ZVDispatchFindStackByName(ZVNameLookupCString(name.c_str()));
        ASSERT_NE(made, nullptr) << name;
        ZVDispatchRemoveStack(made);
        this->made.push_back(made);
        EXPECT_EQ(ZVStackCountCards(made), 1u) << name;
        EXPECT_EQ(made->owner, ZVHomeStack) << name;
    }
    ZVDispatchDelete();
}

TEST_F(InterfaceCreateTest, BackgroundsAndMenus)
{
    // A background is a group with background behaviour on the current card; a menu a pulldown
    // menu button with the flags of a created menu; neither goes where it may not.
    EXPECT_EQ(RunAll(stack, {"create background \"B\"\nput it into msg",
                             "put the backgroundBehavior of group \"B\" & the sharedBehavior of group \"B\"",
                             "create background in group \"G\"", "put the number of groups",
                             "create menu \"M\" in group \"G\"\nput it into msg",
                             "put the style of button \"M\" && the menuMode of button \"M\""}),
              (std::vector<std::string>{"group id 1005 of card id 1002 of stack \"S\"", "truetrue", "error 721", "2",
                                        "button id 1006 of group id 1004 of card id 1002 of stack \"S\"",
                                        "menu pulldown"}));
    ZVObject *menu = ZVStackFindControlById(stack, kZVObjectTypeButton, 1006);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->flags, (kZVButtonFlagsMenuEntry & ~kZVButtonFlagStyle) | kZVButtonStyleMenu);
    // No background is made while one is edited.
    stack->open();
    EXPECT_EQ(RunAll(stack, {"start editing group \"G\"\ncreate background \"E\"",
                             "stop editing\nput (there is a group \"E\") && the number of groups"}),
              (std::vector<std::string>{"error 721", "false 2"}));
    stack->close();
}

TEST_F(InterfaceCreateTest, Errors)
{
    stack->flags |= kZVStackFlagCantModify;
    EXPECT_EQ(RunAll(stack, {"create card", "create button", "put the number of cards & the number of controls"}),
              (std::vector<std::string>{"error 134", "error 134", "21"}));
    stack->flags &= ~kZVStackFlagCantModify;
    // Only a group can hold a new control; a class without a template cannot be made.
    EXPECT_EQ(RunAll(stack, {"create button in card 1", "create player", "create button in group \"Nothing\""}),
              (std::vector<std::string>{"error 131", "error 573", "error 87"}));
    EXPECT_EQ(RunStackTest(stack, "on test\ncreate nothing\nend test"), "parse error");
}

} // namespace
