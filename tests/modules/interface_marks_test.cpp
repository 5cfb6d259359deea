// Marking cards by finding text, from scripts: every word of the text must be on the card, in
// the field named or in any field of the card or its backgrounds.
#include "modules/interface_fixture.h"

using namespace stacktest;

namespace
{

// The fixture's stack "S" with a third card; the background "G" holds the field "Bg" with its
// own text on each card, and the first card has a field "Own" of its own.
class InterfaceMarksTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        ZVFieldsInitialize();
        RunAll(stack, {"create field \"Own\"\nput \"red pear\" into field \"Own\"\ncreate field \"Bg\" in group \"G\"\n"
                       "create card \"Three\"\n"
                       "put \"green apple\" into field \"Bg\" of group \"G\" of card 1\n"
                       "put \"red apple\" into field \"Bg\" of group \"G\" of card 2"});
    }

    // "1" or "0" for each card, marked or not.
    std::string Marks()
    {
        std::string out;
        for (uint32_t n = 1; n <= ZVStackCountCards(stack); n++)
            out += (ZVStackGetCardByNumber(stack, n)->flags & kZVCardFlagMarked) != 0 ? "1" : "0";
        return out;
    }
};

TEST_F(InterfaceMarksTest, MarkCardsByFinding)
{
    ASSERT_EQ(RunAll(stack, {"put field \"Bg\" of group \"G\" of card 2 & \";\" & field \"Bg\" of group \"G\" of card 1 "
                             "& \";\" & the number of cards into msg"})[0],
              "red apple;green apple;3");
    struct Case
    {
        const char *body, *marks;
    };
    const Case cases[] = {
        {"mark cards by finding \"apple\"", "110"},
        // Both words must be on one card, in any of its fields.
        {"mark cards by finding \"red apple\"", "110"},
        {"mark cards by finding \"pear green\"", "100"},
        {"mark cards by finding \"red green\"", "100"},
        {"mark cards by finding \"green nowhere\"", "000"},
        {"mark cards by finding \"red\" in field \"Bg\" of group \"G\"", "010"},
        {"mark cards by finding whole \"red apple\"", "010"},
        {"mark cards by finding whole \"apple red\"", "000"},
        {"mark cards by finding string \"ed app\"", "010"},
        {"mark cards by finding \"app\"", "110"},
        {"mark cards by finding words \"app\"", "000"},
        {"mark cards by finding \"\"", "000"},
        {"mark cards by finding \"nowhere\"", "000"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.body);
        RunAll(stack, {"unmark all cards"});
        EXPECT_EQ(RunAll(stack, {c.body})[0], "");
        EXPECT_EQ(Marks(), c.marks);
    }
    // Unmarking by finding leaves the other marks; the current card stays.
    EXPECT_EQ(RunAll(stack, {"mark all cards\nunmark cards by finding \"green\"\nput the number of this card into msg"}),
              (std::vector<std::string>{"1"}));
    EXPECT_EQ(Marks(), "011");
}

} // namespace
