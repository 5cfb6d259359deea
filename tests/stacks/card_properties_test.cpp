// Card properties read and set from a script of the stack: the number, the flags, the lists of
// what lies on a card, the default button, and the object properties a card does not have; the
// stack's icon, kept for the next save whether or not the stack is open; and the stack's rows of
// its view and of the screen lock.
#include "stack_fixture.h"

#include "graphics/screen_lock.h"
#include "objects/property_sets.h"
#include "stacks/stack_file.h"
#include "script/chunk_eval.h"
#include "stacks/object_references.h"
#include "stacks/stack_services.h"
#include "stacks/stack_view.h"

using namespace stacktest;

namespace
{

// The stack "Main": cards "One", "Two" and "Three"; on card one a button "OK" and a field
// "Notes", on card two a button "Next". The test handler runs on the current card.
class CardPropertiesTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVCard *cards[3] = {};

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        stack = MakeStack("Main", 3);
        const char *names[] = {"One", "Two", "Three"};
        for (uint32_t i = 0; i < 3; i++)
        {
            cards[i] = ZVStackGetCardByNumber(stack, i + 1);
            ZVObjectSetNameFromCString(cards[i], names[i]);
        }
        Place(stack, cards[0], kZVObjectTypeButton, "OK");
        Place(stack, cards[0], kZVObjectTypeField, "Notes");
        Place(stack, cards[1], kZVObjectTypeButton, "Next");
        ZVDefaultStack = stack;
    }

    void TearDown() override
    {
        StackFixture::TearDown();
    }

    // Runs the body in handler "test"; answers what it put, or "error" and the first code of the
    // error it caught.
    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e\nend try\nend test\n");
    }
};

struct Case
{
    const char *body;
    const char *expected;
};

TEST_F(CardPropertiesTest, CardsAnswerTheirOwnRows)
{
    const Case cases[] = {
        {"put the number of card \"Three\"", "3"},
        {"put the layer of card 2", "2"},
        {"set the number of card \"Three\" to 1\nput the short name of card 1 & \",\" & the number of card \"One\"",
         "Three,2"},
        {"set the mark of card 2 to true\nput the mark of card 2 & the mark of card 1", "truefalse"},
        {"set the cantDelete of this card to true\nput the cantDelete of this card", "true"},
        {"set the dontSearch of card 3 to true\nput the dontSearch of card 3", "true"},
        {"set the showPict of this card to false\nput the showPict of this card", "true"},
        {"put the controlNames of this card", "OK\nNotes"},
        {"put the controlIDs of card 2", "1007"},
        {"put the childControlNames of card \"One\"", "OK\nNotes"},
        {"put the controlIDs of card 3", ""},
        {"put the groupNames of this card & \"|\" & the backgroundIDs of this card", "|"},
        {"put the defaultButton of this card", ""},
        {"put the rect of this card is the rect of this card", "true"},
        {"put the width of this card is item 3 of the rect of this card", "true"},
        {"set the visible of this card to false", "error 361"},
        {"set the rect of this card to 0,0,10,10", "error 361"},
        {"set the left of this card to 3", "error 361"},
        {"put the enabled of this card", "error 348"},
        {"put the toolTip of card 2", "error 348"},
        {"put the lockLoc of this card", "error 348"},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
        for (uint32_t i = 0; i < 3; i++)
        {
            ZVStackSetCardNumber(stack, cards[i], i + 1);
            cards[i]->flags = ZVCard().flags;
        }
    }
}

// The view's scale and fullscreen mode, the screen lock and the deferring of updates, and the
// rows a closed stack ignores.
TEST_F(CardPropertiesTest, StackViewAndScreenRows)
{
    const Case cases[] = {
        {"put the scaleFactor of this stack && the fullscreenMode of this stack", "1 "},
        {"set the scaleFactor of this stack to 2.5\nput the scaleFactor of this stack", "2.5"},
        {"set the scaleFactor of this stack to 0", "error 832"},
        {"set the scaleFactor of this stack to -1\nput the scaleFactor of this stack", "error 832"},
        {"set the fullscreenMode of this stack to \"letterbox\"\nput the fullscreenMode of this stack", "letterbox"},
        {"set the fullscreenMode of this stack to \"showall\"\nput the fullscreenMode of this stack", "showAll"},
        {"set the fullscreenMode of this stack to \"sideways\"", "error 854"},
        {"set the fullscreen of this stack to true\nput the fullscreen of this stack", "true"},
        {"set the lockScreen of this stack to true\nput the lockScreen of this stack", "true"},
        {"set the lockScreen of this stack to true\nset the lockScreen of this stack to true\n"
         "set the lockScreen of this stack to false\nput the lockScreen of this stack",
         "true"},
        {"set the lockScreen of this stack to false\nput the lockScreen of this stack", "false"},
        {"set the deferScreenUpdates of this stack to true\n"
         "put the deferScreenUpdates of this stack && the effective deferScreenUpdates of this stack",
         "true false"},
        {"set the deferScreenUpdates of this stack to true\nset the acceleratedRendering of this stack to true\n"
         "put the acceleratedRendering of this stack && the effective deferScreenUpdates of this stack",
         "true true"},
        {"set the editBackground of this stack to true\nput the editBackground of this stack", "false"},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
        ZVStackViewDestroy(stack);
        stack->extflags = 0;
        stack->deferupdates = 0;
        while (ZVRedrawIsScreenLocked())
            ZVRedrawUnlockScreen();
    }
}

// A closed stack keeps the icon a script gives it, and the next save writes it.
TEST_F(CardPropertiesTest, IconOfAClosedStackIsSaved)
{
    ZVStack *plain = MakeStack("Plain", 1);
    ASSERT_EQ(plain->opened, 0u);
    EXPECT_EQ(RunStackTest(plain, "on test\nset the icon of this stack to 1042\nput the icon of this stack\nend test"),
              "1042");
    ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
    ASSERT_EQ(ZVStackFileWrite(plain, out), kZVIOStatusNormal);
    std::vector<uint8_t> bytes(static_cast<const uint8_t *>(out->GetNativeHandle()),
                               static_cast<const uint8_t *>(out->GetNativeHandle()) + out->GetLength());
    ZVStreamRelease(out);
    ZVStreamHandle *in = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
    ZVStack *loaded = nullptr;
    ASSERT_EQ(ZVStackFileRead(in, nullptr, loaded), kZVIOStatusNormal);
    ZVStreamRelease(in);
    made.push_back(loaded);
    EXPECT_EQ(loaded->iconid, 1042u);
}

} // namespace
