// Sorting and marking the cards of a stack from scripts: the card order a sort leaves, the card
// it goes to, and which cards a mark touches.
#include "stacks/stack_fixture.h"

#include "stacks/card_ring.h"

using namespace stacktest;

namespace
{

// The stack "S" with the cards "n10", "b9", "a100" and "c2" in that order.
class InterfaceCardsTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        stack = MakeStack("S", 4);
        const char *names[] = {"n10", "b9", "a100", "c2"};
        for (uint32_t i = 0; i < 4; i++)
            ZVObjectSetNameFromCString(ZVStackGetCardByNumber(stack, i + 1), names[i]);
        ZVDefaultStack = stack;
    }

    void TearDown() override
    {
        ZVCardRingClear(ZVRecentCards);
        StackFixture::TearDown();
    }

    // Runs the body, then lists the cards as "name[*]," (* for a marked card) and the number
    // of the current card.
    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\n" + body +
                                       "\nrepeat with i = 1 to the number of cards\n"
                                       "put the short name of card i after msg\n"
                                       "if the mark of card i then put \"*\" after msg\n"
                                       "put \",\" after msg\nend repeat\nput the number of this card after msg\n"
                                       "end test");
    }
};

TEST_F(InterfaceCardsTest, SortCardsByKey)
{
    struct Case
    {
        const char *body, *expected;
    } cases[] = {
        {"sort cards by the short name of this card", "a100,b9,c2,n10,1"},
        {"sort cards descending by the short name of this card", "n10,c2,b9,a100,1"},
        {"sort cards numeric by char 2 to -1 of the short name of this card", "c2,b9,n10,a100,1"},
        {"sort cards descending numeric by char 2 to -1 of the short name of this card", "a100,n10,b9,c2,1"},
        // Equal keys keep the ring's order from the current card on.
        {"set the currentcard of this stack to \"a100\"\nsort cards by 1", "a100,c2,n10,b9,1"},
        {"sort cards of this stack by the number of this card", "n10,b9,a100,c2,1"},
        // The marked cards are sorted; the others follow in their order, in both directions.
        {"mark card \"c2\"\nmark card \"n10\"\nsort marked cards numeric by char 2 to -1 of the short name of this card",
         "c2*,n10*,b9,a100,1"},
        {"mark card \"c2\"\nmark card \"n10\"\nsort marked cards descending numeric by char 2 to -1 of the short "
         "name of this card",
         "n10*,c2*,b9,a100,1"},
        {"try\nsort cards\ncatch e\nput item 1 of e & \";\" into msg\nend try", "551;n10,b9,a100,c2,1"},
    };
    for (const Case &c : cases)
    {
        // Each case starts from the original order with no marks.
        for (const char *name : {"n10", "b9", "a100", "c2"})
        {
            ZVCard *card = ZVStackGetCardByName(stack, ZVNameLookupCString(name));
            ASSERT_NE(card, nullptr);
            ZVDLListRemove(card, stack->cards);
            ZVDLListAppendTo(card, stack->cards);
            ZVCardSetMarked(card, false);
        }
        stack->curcard = stack->cards;
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    }
}

TEST_F(InterfaceCardsTest, MarkAndUnmarkCards)
{
    struct Case
    {
        const char *body, *expected;
    } cases[] = {
        {"mark card 2\nmark card \"c2\"", "n10,b9*,a100,c2*,1"},
        {"mark all cards\nunmark card 3", "n10*,b9*,a100,c2*,1"},
        {"mark cards where the short name of this card contains \"1\"", "n10*,b9,a100*,c2,1"},
        {"set the currentcard of this stack to \"b9\"\nmark all cards\n"
         "unmark cards where the number of this card > 2",
         "n10*,b9*,a100,c2,2"},
        {"mark cards where false", "n10,b9,a100,c2,1"},
        // A condition that is not a boolean stops the marking with an error.
        {"try\nmark cards where \"abc\"\ncatch e\nput item 1 of e & \";\" into msg\nend try", "230;n10,b9,a100,c2,1"},
        {"mark all cards\nunmark all cards", "n10,b9,a100,c2,1"},
        {"try\nmark card 9\ncatch e\nput item 1 of e & \";\" into msg\nend try", "88;n10,b9,a100,c2,1"},
    };
    for (const Case &c : cases)
    {
        for (uint32_t i = 1; i <= 4; i++)
            ZVCardSetMarked(ZVStackGetCardByNumber(stack, i), false);
        stack->curcard = stack->cards;
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    }
}

// Cards shown in turn are each gone to, from the card after the current one; "show marked
// cards" passes over the others, and a stack without marked cards shows none.
TEST_F(InterfaceCardsTest, ShowCardsInTurn)
{
    std::string log =
        "on openCard\nglobal gLog\nput the short name of this card & \">\" after gLog\nend openCard\n"
        "on test\nglobal gLog, gBody\nput empty into gLog\ndo gBody\nput gLog & the number of this card into msg\n"
        "end test\n";
    struct Case
    {
        const char *body, *expected;
    } cases[] = {
        {"show 2 cards", "b9>a100>3"},
        {"show all cards", "b9>a100>c2>n10>1"},
        {"mark card 3\nmark card 1\nshow marked cards", "a100>n10>1"},
        {"show marked cards", "1"},
        {"mark card 4\nset the currentcard of this stack to \"b9\"\nput empty into gLog\nshow marked cards", "c2>4"},
    };
    ZVVariable *body = nullptr;
    ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("gBody"), body));
    stack->open();
    for (const Case &c : cases)
    {
        for (uint32_t i = 1; i <= 4; i++)
            ZVCardSetMarked(ZVStackGetCardByNumber(stack, i), false);
        stack->curcard = stack->cards;
        ZVStringRef text = Str(c.body);
        ZVVariableSetValue(body, reinterpret_cast<ZVValueRef>(text));
        ZVValueRelease(text);
        EXPECT_EQ(RunStackTest(stack, log), c.expected) << c.body;
        EXPECT_EQ(stack->state & kZVStackStateMarked, 0u) << c.body;
    }
    stack->close();
}

} // namespace
