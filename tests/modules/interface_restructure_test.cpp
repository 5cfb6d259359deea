// The commands that change which objects exist and where they lie, run from scripts: group and
// ungroup, place and remove a background, delete, relayer, clone, and copy or cut into a stack,
// card or group. Each row is a script body and what it put into "msg" (or the error it ended with).
#include "modules/interface_fixture.h"

#include "objects/dispatcher.h"
#include "objects/object_appearance.h"
#include "support/wired_scope.h"

using namespace stacktest;

namespace
{

// The stack "S" of the fixture with buttons "A", "B" and "C" made on its first card.
class InterfaceRestructureTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        RunAll(stack, {"create button \"A\"\ncreate button \"B\"\ncreate button \"C\""});
    }

    // The short names of the objects of the card by layer, bottom first.
    std::string Layers(uint32_t card_number)
    {
        ZVCard *card = ZVStackGetCardByNumber(stack, card_number);
        std::string out;
        for (uint32_t layer = 1; ZVCardFindControlByLayer(card, layer) != nullptr; layer++)
            out += (layer > 1 ? " " : "") + Text(ZVCardFindControlByLayer(card, layer)->name);
        return out;
    }
};

TEST_F(InterfaceRestructureTest, Relayer)
{
    ASSERT_EQ(Layers(1), "G A B C");
    struct Case
    {
        const char *body, *result, *layers;
    };
    const Case cases[] = {
        {"relayer button \"A\" to front of this card", "", "G B C A"},
        {"relayer button \"A\" to back of this card", "", "A G B C"},
        {"relayer button \"A\" after button \"C\"", "", "G B C A"},
        {"relayer button \"C\" before button \"B\"", "", "G C B A"},
        {"relayer button \"C\" before layer 2", "", "G C B A"},
        // Before itself, or after the one below it: nothing moves.
        {"relayer button \"C\" before button \"C\"", "", "G C B A"},
        {"relayer button \"B\" after button \"C\"", "", "G C B A"},
        {"relayer button \"B\" before layer 9", "error 768", "G C B A"},
        // Into a group and out of it again.
        {"create group \"H\"\nrelayer button \"A\" to front of group \"H\"\n"
         "put the number of controls of group \"H\" & \";\" & the owner of button \"A\" of group \"H\" into msg",
         "1;group \"H\"", "G C B H"},
        {"relayer button \"A\" of group \"H\" to front of this card\nput the number of controls of group \"H\" "
         "into msg",
         "0", "G C B H A"},
        {"relayer button \"A\" to back of group \"H\"\nrelayer button \"B\" to back of group \"H\"\n"
         "put the short name of button 1 of group \"H\" into msg",
         "B", "G C H"},
        {"relayer this card to front of group \"H\"", "error 770", "G C H"},
        {"relayer button \"C\" to front of button \"B\" of group \"H\"", "error 767", "G C H"},
        {"relayer button \"C\" after this card", "error 774", "G C H"},
        {"relayer button \"C\" to front of card 2", "error 771", "G C H"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(RunAll(stack, {c.body})[0], c.result);
        EXPECT_EQ(Layers(1), c.layers);
    }
}

TEST_F(InterfaceRestructureTest, RelayerIntoItsOwnChildIsRefused)
{
    EXPECT_EQ(RunAll(stack, {"create group \"H\"\ngroup button \"A\" and button \"B\"\nset the name of it to \"Outer\"",
                             "relayer group \"Outer\" to front of group \"H\"",
                             "relayer group \"H\" to front of group \"Outer\" of group \"H\"",
                             "put the number of controls of group \"H\" & \";\" & the short name of button 1 of "
                             "group 1 of group \"H\" into msg"}),
              (std::vector<std::string>{"", "", "error 775", "3;A"}));
    EXPECT_EQ(Layers(1), "G C H");
}

TEST_F(InterfaceRestructureTest, GroupAndUngroup)
{
    EXPECT_EQ(RunAll(stack, {"group button \"A\" and button \"C\"\nput it into msg",
                             "put the number of groups & \";\" & the number of controls of group 2 & \";\" & the "
                             "owner of button \"C\" of group 2 into msg"}),
              (std::vector<std::string>{"group id 1008 of card id 1002 of stack \"S\"", "2;2;group id 1008"}));
    // The group takes the place of the lowest control it took.
    EXPECT_EQ(Layers(1), "G  B");
    EXPECT_EQ(RunAll(stack, {"set the name of group id 1008 to \"Pair\"\nungroup group id 1008\nput the number of groups & \";\" & the owner of button \"A\" "
                             "into msg"}),
              (std::vector<std::string>{"1;card id 1002"}));
    // The controls of a dissolved group come back on top.
    EXPECT_EQ(Layers(1), "G B A C");
    // Grouping again takes the dissolved group back, with its id and its name.
    EXPECT_EQ(RunAll(stack, {"group button \"A\" and button \"C\"\nput it & \";\" & the short name of it into msg",
                             "ungroup group id 1008"}),
              (std::vector<std::string>{"group id 1008 of card id 1002 of stack \"S\";Pair", ""}));
    EXPECT_EQ(Layers(1), "G B A C");
    struct Case
    {
        const char *body, *result;
    };
    const Case errors[] = {
        // A control inside a group, a background, controls of two cards; nothing moves.
        {"create button \"In\" in group \"G\"\ngroup button \"A\" and button \"In\" of group \"G\"", "error 796"},
        {"set the backgroundBehavior of group \"G\" to true\ngroup group \"G\" and button \"A\"", "error 723"},
        {"create card \"Two\"\ngo card \"Two\"\ncreate button \"D\"\ngo card 1\n"
         "group button \"A\" and button \"D\" of card \"Two\"",
         "error 782"},
        {"ungroup", ""},
    };
    for (const Case &c : errors)
    {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(RunAll(stack, {c.body})[0], c.result);
    }
    EXPECT_EQ(Layers(1), "G B A C");
}

// Ungrouping leaves the children on the card in their order within the group, with their ids.
TEST_F(InterfaceRestructureTest, UngroupKeepsTheChildrenOrderAndIds)
{
    const char kIds[] = "put the id of button \"A\" & \",\" & the id of button \"B\" & \",\" & the id of "
                        "button \"C\" into msg";
    std::string ids = RunAll(stack, {kIds})[0];
    struct Case
    {
        const char *arrange, *layers;
    };
    const Case cases[] = {
        {"", "G A B C"},
        {"relayer button \"A\" of group \"Three\" to front of group \"Three\"", "G B C A"},
        {"relayer button \"C\" of group \"Three\" to back of group \"Three\"", "G C A B"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.arrange);
        EXPECT_EQ(RunAll(stack, {"group button \"A\" and button \"B\" and button \"C\"\n"
                                 "set the name of it to \"Three\"\n" +
                                 std::string(c.arrange) + "\nungroup group \"Three\"\n"
                                 "put the owner of button \"A\" & \";\" & the owner of button \"B\" & \";\" & "
                                 "the owner of button \"C\" & \";\" & the number of groups into msg"})[0],
                  "card id 1002;card id 1002;card id 1002;1");
        EXPECT_EQ(Layers(1), c.layers);
        EXPECT_EQ(RunAll(stack, {kIds})[0], ids);
        RunAll(stack, {"select empty\nrelayer button \"A\" to front of this card\n"
                       "relayer button \"B\" to front of this card\nrelayer button \"C\" to front of this card"});
    }
}

// An object resolves its font each time it is opened from closed, taking it from the cache or
// its owner's: counting what the text layer's font host is asked for counts the objects an
// operation closed and opened again.
uint32_t s_font_resolutions = 0;
class CountingFonts final : public ZVObjectFontHost
{
public:
    explicit CountingFonts(ZVObjectFontHost &real) : real_(real) {}
    ZVFont *Find(ZVNameRef name, uint16_t style, uint16_t size, uint32_t extra_flags) override
    {
        s_font_resolutions++;
        return real_.Find(name, style, size, extra_flags);
    }
    ZVFont *Retain(ZVFont *font) override
    {
        s_font_resolutions++;
        return real_.Retain(font);
    }
    void Release(ZVFont *font) override { real_.Release(font); }
    uint32_t GetFlags(ZVFont *font) override { return real_.GetFlags(font); }
    uint32_t Measure(ZVFont *font, ZVStringRef text) override { return real_.Measure(font, text); }
    void GetMetrics(ZVFont *font, int32_t &r_ascent, int32_t &r_descent) override
    {
        real_.GetMetrics(font, r_ascent, r_descent);
    }
    bool IsRightToLeft(ZVStringRef text) override { return real_.IsRightToLeft(text); }
    bool StackWantsFlag(ZVObject *stack) override { return real_.StackWantsFlag(stack); }

private:
    ZVObjectFontHost &real_;
};

// Grouping the top group again and again on an open card opens each new group and leaves the
// groups already nested open, so that nesting n deep costs n rather than n squared. A group of
// its own font gives the controls another font: those are opened again, and take it.
TEST_F(InterfaceRestructureTest, GroupingLeavesTheGroupedControlsOpen)
{
    constexpr uint32_t kLevels = 40;
    struct Case
    {
        const char *template_font; // of the group template; none: inherited
        uint32_t most, least;      // font resolutions while grouping
        const char *font;          // the effective textFont of button "A" afterwards
    };
    // Level k opens the new group and, when its font differs, the k groups and the button below.
    const Case cases[] = {
        {nullptr, kLevels, kLevels, "Helvetica"},
        {"Courier", kLevels * (kLevels + 5) / 2, kLevels * (kLevels + 1) / 2, "Courier"},
    };
    CountingFonts fonts(ZVTheObjectFontHost.Get());
    ZVWiredScope<ZVObjectFontHost> wired(ZVTheObjectFontHost, &fonts);
    stack->open();
    ASSERT_EQ(RunAll(stack, {"delete button \"A\"\ndelete button \"B\"\ndelete button \"C\""}),
              (std::vector<std::string>{""}));
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.template_font != nullptr ? c.template_font : "inherited");
        if (c.template_font != nullptr)
            ASSERT_TRUE(ZVObjectChangeFontAttrs(ZVTemplateGroup, 1, ZVNameLookupCString(c.template_font), 0, 0));
        ASSERT_EQ(RunAll(stack, {"create button \"A\"\ngroup button \"A\"\nput the number of controls of this card into msg"}),
                  (std::vector<std::string>{"2"}));
        s_font_resolutions = 0;
        std::string body = "repeat " + std::to_string(kLevels) + " times\ngroup control 2\nend repeat\n"
                           "put the number of groups & \";\" & the effective textFont of button \"A\" into msg";
        std::string groups = std::to_string(kLevels + 2); // with "G" and the first one
        EXPECT_EQ(RunAll(stack, {body}), (std::vector<std::string>{groups + ";" + c.font}));
        EXPECT_LE(s_font_resolutions, c.most);
        EXPECT_GE(s_font_resolutions, c.least);
        EXPECT_EQ(RunAll(stack, {"delete control 2"}), (std::vector<std::string>{""}));
    }
    stack->close();
}

TEST_F(InterfaceRestructureTest, PlaceAndRemoveBackgrounds)
{
    EXPECT_EQ(RunAll(stack, {"group button \"A\"\nset the name of it to \"New\"",
                             "place group \"New\" onto card 2\nput the number of groups of card 2 & \";\" & the "
                             "sharedBehavior of group \"New\" into msg",
                             "place group \"New\" onto card 2", "remove group \"New\" from card 2\nput the number of "
                             "groups of card 2 & \";\" & the number of groups of card 1 into msg",
                             "create button \"In\" in group \"New\"\ncreate group \"Inner\" in group \"New\"\n"
                             "remove group \"Inner\" of group \"New\" from card 1"}),
              (std::vector<std::string>{"", "2;true", "error 386", "1;2", "error 721"}));
}

TEST_F(InterfaceRestructureTest, Delete)
{
    // A card that refuses to go stops the command with 76 after its own 347.
    EXPECT_EQ(RunAll(stack, {"set the cantDelete of card 2 to true\ntry\ndelete card 2\ncatch e\n"
                             "put item 1 of line 1 of e & \",\" & item 1 of line 2 of e into msg\nend try"}),
              (std::vector<std::string>{"347,76"}));
    EXPECT_EQ(RunAll(stack, {"delete button \"A\" and button \"C\"\nput the number of buttons into msg",
                             "delete button \"B\" and button \"Nowhere\"",
                             "put the number of buttons into msg",
                             "set the cantDelete of card 2 to false\ndelete card 1\nput the number of cards into msg"}),
              (std::vector<std::string>{"1", "error 89", "1", "1"}));
}

TEST_F(InterfaceRestructureTest, Clone)
{
    EXPECT_EQ(RunAll(stack, {"clone button \"A\"\nput it & \";\" & the loc of it & \";\" & the loc of button \"A\" "
                             "into msg",
                             "clone invisible button \"B\" as \"B2\"\nput the visible of button \"B2\" & \";\" & "
                             "the number of buttons into msg",
                             "clone this card as \"Copy\"\nput the number of cards & \";\" & the number of card "
                             "\"Copy\" & \";\" & the number of this card & \";\" & the number of buttons of card "
                             "\"Copy\" into msg"}),
              (std::vector<std::string>{"button id 1008 of card id 1002 of stack \"S\";232,182;200,150", "false;5",
                                        "3;2;1;5"}));
    stack->flags |= kZVStackFlagCantModify;
    EXPECT_EQ(RunAll(stack, {"clone button \"A\"", "clone this card"}),
              (std::vector<std::string>{"error 105", "error 105"}));
    stack->flags &= ~kZVStackFlagCantModify;
}

TEST_F(InterfaceRestructureTest, CloneStackWithoutNameIsCopyOf)
{
    ASSERT_TRUE(ZVDispatchCreate());
    EXPECT_EQ(RunAll(stack, {"clone this stack\nput it & \";\" & the short name of this stack into msg"}),
              (std::vector<std::string>{"stack \"Copy of S\";S"}));
    ZVStack *copy = ZVDispatchFindStackByName(ZVNameLookupCString("Copy of S"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ZVStackCountCards(copy), 2u);
    ZVDispatchRemoveStack(copy);
    made.push_back(copy);
    ZVDispatchDelete();
}

// A button in the shared group "G" counts among the buttons of each card that holds it.
TEST_F(InterfaceRestructureTest, CopyIntoADestination)
{
    EXPECT_EQ(RunAll(stack, {"copy button \"A\" and button \"B\" to card 2\nput it & \";\" & the number of buttons "
                             "of card 2 & \";\" & the number of buttons of card 1 into msg",
                             "copy button \"C\" to group \"G\"\nput the number of controls of group \"G\" into msg",
                             "copy this card to card 2", "copy button \"A\" and this card to card 2",
                             "put the number of cards & \";\" & the number of buttons of card 2 into msg",
                             "copy card 1 to this stack\nput the number of cards & \";\" & the number of buttons "
                             "of card 2 into msg"}),
              (std::vector<std::string>{"button id 1009 of card id 1003 of stack \"S\";2;3", "1", "error 124",
                                        "error 124", "2;3", "3;4"}));
}

// The button cut into the shared group "G" counts on every card that holds the group.
TEST_F(InterfaceRestructureTest, CutMovesCardsAndControls)
{
    ASSERT_TRUE(ZVDispatchCreate());
    EXPECT_EQ(RunAll(stack, {"create stack \"Other\"",
                             "cut button \"A\" to card 2\nput it & \";\" & the number of buttons of card 1 & \";\" & "
                             "the number of buttons of card 2 into msg",
                             "cut button \"B\" to group \"G\"\nput the number of controls of group \"G\" & \";\" & "
                             "the number of buttons of card 1 into msg",
                             "cut group \"G\" to group \"G\"",
                             "cut card 2 to stack \"Other\"\nput word 1 to 2 of it & \";\" & the number of cards & \";\" & "
                             "the number of cards of stack \"Other\" & \";\" & the number of buttons of card 2 of "
                             "stack \"Other\" into msg",
                             // The last card of a stack stays where it is.
                             "cut card 1 to stack \"Other\"", "put the number of cards into msg"}),
              (std::vector<std::string>{"", "button id 1005 of card id 1003 of stack \"S\";2;1", "1;2", "error 124",
                                        "card id;1;2;2", "error 124", "1"}));
    ZVStack *other = ZVDispatchFindStackByName(ZVNameLookupCString("Other"));
    ASSERT_NE(other, nullptr);
    ZVDispatchRemoveStack(other);
    made.push_back(other);
    ZVDispatchDelete();
}

} // namespace
