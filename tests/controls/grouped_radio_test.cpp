// Radio buttons in groups with radioBehavior, from scripts: a hilite set on one radio clears the
// other radios of its own group on that card only (not check boxes, not radios of a nested or an
// enclosing group, not the same background group on another card), hilites read back as "true"
// and "false" however often they are set, and a click through the card leaves only the clicked
// radio hilited.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "controls/button/button.h"
#include "controls/controls_install.h"
#include "stacks/control.h"
#include "stacks/group.h"
#include "stacks/stack_fixture.h"

using namespace stacktest;

namespace
{

// Card one holds the group "Radios" (radios A1 to A3 and the check box "Box") and the group
// "Outer" (radios O1 and O2 and the group "Inner" with the radios I1 and I2); the background
// group "Bg" (radios B1 and B2) is on both cards; card two holds the group "Other" (radios C1
// and C2).
class GroupedRadioTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVCard *cards[2] = {};

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        ZVControlsInitialize();
        stack = MakeStack<ListeningStack>("Main", 2);
        cards[0] = ZVStackGetCardByNumber(stack, 1);
        cards[1] = ZVStackGetCardByNumber(stack, 2);
        ZVDefaultStack = stack;

        ZVGroup *radios = Group("Radios", cards[0]);
        Radios(radios, 1, {"A1", "A2", "A3"}, 10);
        Button(radios, 1, "Box", 100, "checkbox");
        ZVGroup *outer = Group("Outer", cards[0]);
        Radios(outer, 1, {"O1", "O2"}, 130);
        ZVGroup *inner = new ZVGroup();
        inner->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(inner, "Inner");
        ZVGroupAppendControl(outer, inner);
        Radios(inner, 1, {"I1", "I2"}, 190);
        ZVGroup *bg = Group("Bg", cards[0]);
        Radios(bg, 1, {"B1", "B2"}, 250);
        ZVGroup *other = Group("Other", cards[1]);
        Radios(other, 2, {"C1", "C2"}, 10);
        for (ZVGroup *group : {radios, outer, inner, bg, other})
            ZVGroupComputeRect(group, false);
        EXPECT_EQ(Run("set the backgroundBehavior of group \"Bg\" to true\n"
                      "put the radioBehavior of group \"Radios\" && the radioBehavior of group \"Inner\""),
                  "true true");
        EXPECT_TRUE(ZVCardAppendRefId(cards[1], bg->id));
    }

    ZVGroup *Group(const char *name, ZVCard *card)
    {
        ZVGroup *group = new ZVGroup();
        group->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(group, name);
        ZVStackAppendControl(stack, group);
        EXPECT_TRUE(ZVCardAppendRefId(card, group->id));
        return group;
    }

    void Button(ZVGroup *group, uint32_t card, const char *name, int16_t y, const char *style)
    {
        ZVButton *button = new ZVButton();
        button->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(button, name);
        button->rect = {10, y, 100, 20};
        ZVGroupAppendControl(group, button);
        std::string on = std::string("button \"") + name + "\" of card " + std::to_string(card);
        EXPECT_EQ(Run("set the style of " + on + " to \"" + style + "\"\nput the style of " + on), style) << name;
    }

    void Radios(ZVGroup *group, uint32_t card, std::initializer_list<const char *> names, int16_t y)
    {
        for (const char *name : names)
        {
            Button(group, card, name, y, "radiobutton");
            y = int16_t(y + 30);
        }
    }

    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body + "\ncatch e\nput \"error \" & item 1 of line 1 of e\n"
                                   "end try\nend test\n"
                                   "function hilites pNames, pCard\n"
                                   "repeat for each item n in pNames\n"
                                   "put the hilite of button n of card pCard & space after r\nend repeat\n"
                                   "return word 1 to -1 of r\nend hilites\n");
    }
};

struct Case
{
    const char *body;
    const char *expected;
};

// Each script ends by putting what it read back; the rows run in order on the same stack.
const Case kScriptedHiliteCases[] = {
    // The second radio takes the hilite from the first; the hilited button follows.
    {"set the hilite of button \"A1\" to true\nset the hilite of button \"A2\" to true\n"
     "put hilites(\"A1,A2,A3\", 1) && the hilitedButton of group \"Radios\"",
     "false true false 2"},
    // Set over and over, the hilites stay booleans and only the last set one is hilited.
    {"repeat with i = 1 to 60\nset the hilite of button (\"A\" & (i mod 3 + 1)) to true\nend repeat\n"
     "put hilites(\"A1,A2,A3\", 1)",
     "true false false"},
    {"repeat 40\nset the hilite of button \"A3\" to true\nput the hilite of button \"A3\" into h\n"
     "put the hilite of button \"A1\" into k\nend repeat\nput h && k && the hilitedButtonName of group \"Radios\"",
     "true false A3"},
    // A check box in the group keeps its hilite.
    {"set the hilite of button \"Box\" to true\nset the hilite of button \"A1\" to true\n"
     "put hilites(\"Box,A1,A2,A3\", 1)",
     "true true false false"},
    // Unhiliting a radio leaves the others alone.
    {"set the hilite of button \"A1\" to false\nput hilites(\"A1,A2,A3\", 1)", "false false false"},
    // Nested groups: each group rules its own radios only.
    {"set the hilite of button \"I1\" to true\nset the hilite of button \"O1\" to true\n"
     "set the hilite of button \"I2\" to true\nput hilites(\"O1,O2,I1,I2\", 1)",
     "true false false true"},
    {"set the hilite of button \"O2\" to true\nput hilites(\"O1,O2,I1,I2\", 1)", "false true false true"},
    // The background group keeps a radio per card.
    {"set the hilite of button \"B1\" of card 1 to true\nset the hilite of button \"B2\" of card 2 to true\n"
     "put hilites(\"B1,B2\", 1) && hilites(\"B1,B2\", 2)",
     "true false false true"},
    {"set the hilite of button \"B2\" of card 1 to true\nput hilites(\"B1,B2\", 1) && hilites(\"B1,B2\", 2)",
     "false true false true"},
    {"set the hilite of button \"B1\" of card 2 to true\nput hilites(\"B1,B2\", 1) && hilites(\"B1,B2\", 2)",
     "false true true false"},
    // A group on the second card, addressed from the first.
    {"set the hilite of button \"C1\" of card 2 to true\nset the hilite of button \"C2\" of card 2 to true\n"
     "put hilites(\"C1,C2\", 2)",
     "false true"},
    // The group's hilitedButton sets the radio of the card it is addressed through.
    {"set the hilitedButton of group \"Bg\" of card 2 to 2\nput hilites(\"B1,B2\", 1) && hilites(\"B1,B2\", 2)",
     "false true false true"},
    // Nothing before stayed behind: the earlier groups read as they were left.
    {"put hilites(\"Box,A1,A2,A3\", 1) && hilites(\"O1,O2,I1,I2\", 1)", "true false false false false true false true"},
};

TEST_F(GroupedRadioTest, ScriptedHilitesClearTheOtherRadiosOfTheGroupOnThatCard)
{
    for (const Case &c : kScriptedHiliteCases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}

// Clicks through the card on the radios of a group, the first one hilited: each click leaves the
// clicked radio alone hilited, and a click on the hilited one keeps it.
TEST_F(GroupedRadioTest, ClicksLeaveOnlyTheClickedRadioHilited)
{
    ZVCard *card = cards[0];
    stack->opened++;
    card->open();
    uint16_t saved_tool = ZVTool;
    ZVTool = kZVToolBrowse;
    ASSERT_EQ(Run("set the hilite of button \"A1\" to true\nput hilites(\"A1,A2,A3\", 1)"), "true false false");
    struct Click
    {
        int16_t y;
        const char *expected;
    };
    const Click clicks[] = {{45, "false true false"}, {15, "true false false"}, {75, "false false true"},
                            {75, "false false true"}};
    for (const Click &click : clicks)
    {
        EXPECT_TRUE(card->mousemove(20, click.y));
        EXPECT_TRUE(card->mousedown(1));
        EXPECT_TRUE(card->mouseup(1, false));
        EXPECT_EQ(Run("put hilites(\"A1,A2,A3\", 1)"), click.expected) << click.y;
    }
    ZVTool = saved_tool;
    card->close();
    stack->opened--;
}

} // namespace
