// Going into another stack's window, and the commands that play a visual effect (hide, show,
// unlock screen), from scripts: where the stack opens, which stack stays open, the messages
// sent, what changes and the errors of failed effect clauses.
#include "stacks/stack_fixture.h"

#include "stacks/redraw.h"
#include "objects/object_script.h"
#include "modules/interface_effects.h"
#include "stacks/stack_file.h"
#include "script/chunk_eval.h"
#include "stacks/card_ring.h"
#include "stacks/stack_open.h"

using namespace stacktest;

namespace
{

// "Main" (cards A, B; the button "Btn" on A) and its substack "Sub" (cards S1, S2), both open:
// Main at 0,0 400 by 300, Sub at 500,100 200 by 150 as a palette.
class InterfaceNavigationTest : public StackFixture
{
protected:
    ListeningStack *main_stack = nullptr, *sub = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(ZVDispatchCreate());
        InstallScriptServices();
        main_stack = MakeStack<ListeningStack>("Main", 2);
        ZVObjectSetNameFromCString(ZVStackGetCardByNumber(main_stack, 1), "A");
        ZVObjectSetNameFromCString(ZVStackGetCardByNumber(main_stack, 2), "B");
        Place(main_stack, ZVStackGetCardByNumber(main_stack, 1), kZVObjectTypeButton, "Btn")->flags |=
            kZVObjectFlagVisible;
        sub = new ListeningStack();
        ZVObjectSetNameFromCString(sub, "Sub");
        ZVStackAppendSubstack(main_stack, sub);
        for (const char *name : {"S1", "S2"})
        {
            ZVCard *card = nullptr;
            ASSERT_TRUE(ZVStackCreateCard(sub, card));
            ZVObjectSetNameFromCString(card, name);
        }
        main_stack->rect = {0, 0, 400, 300};
        sub->rect = {500, 100, 200, 150};
        main_stack->mode = kZVStackModeToplevel;
        sub->mode = kZVStackModePalette;
        main_stack->curcard = ZVStackGetCardByNumber(main_stack, 1);
        sub->curcard = ZVStackGetCardByNumber(sub, 1);
        ZVDefaultStack = main_stack;
        main_stack->open();
        ZVStackOpenRect(sub, sub->rect, kZVStackModePalette, nullptr, 0, 0);
    }

    void TearDown() override
    {
        ZVVisualEffectQueueClear();
        if (sub->opened > 0)
            sub->close();
        if (main_stack->opened > 0)
            main_stack->close();
        ZVCardRingClear(ZVRecentCards);
        StackFixture::TearDown();
        ZVDispatchDelete();
    }

    // Runs the body in the stack's script; what it put into "msg", or "error" and the code of
    // every line of the error.
    std::string Run(ZVStack *stack, const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error\" into msg\nrepeat for each line l in e\nput \" \" & item 1 of l after msg\n"
                                       "end repeat\nend try\nend test\n"
                                       "on resizeStack w, h, ow, oh\nput \"resize \" & w & \",\" & h & \",\" & ow & \",\" "
                                       "& oh & \";\" after msg\nend resizeStack\n");
    }
};

TEST_F(InterfaceNavigationTest, GoIntoAnotherStacksWindow)
{
    // Sub goes to a card of Main in Main's window: Main keeps its place; the window stack given
    // up is Sub's own when it names itself, a plain go.
    EXPECT_EQ(Run(sub, "go card \"S2\" in window \"Sub\"\nput the short name of this card"), "S2");
    EXPECT_EQ(sub->opened, 1u);
    // Main takes Sub's window: Sub's rectangle and mode, the new size told by resizeStack with
    // the old one; Sub is closed.
    Heard().clear();
    ZVRectangle window = sub->rect;
    ASSERT_EQ(sub->mode, kZVStackModePalette);
    EXPECT_EQ(Run(main_stack, "go card \"B\" of stack \"Main\" in window \"Sub\"\n"
                              "put the short name of this card of stack \"Main\" & \";\" after msg"),
              "resize 200,150,400,300;B;");
    EXPECT_EQ(sub->opened, 0u);
    EXPECT_GT(main_stack->opened, 0u);
    EXPECT_EQ(main_stack->mode, kZVStackModePalette);
    EXPECT_EQ(main_stack->rect.x, window.x);
    EXPECT_EQ(main_stack->rect.y, window.y);
    EXPECT_EQ(main_stack->rect.width, window.width);
    EXPECT_EQ(main_stack->rect.height, window.height);
    bool sub_closed = false;
    for (const std::string &heard : Heard())
        sub_closed = sub_closed || heard == "Sub:closeStack";
    EXPECT_TRUE(sub_closed);
    // Windows that are not there, not open, or modal cannot be taken.
    EXPECT_EQ(Run(main_stack, "go card 1 in window \"Nowhere\""), "error 229");
    EXPECT_EQ(Run(main_stack, "go card 1 in window \"Sub\""), "error 229");
    ZVStackOpenRect(sub, sub->rect, kZVStackModeModal, nullptr, 0, 0);
    EXPECT_EQ(Run(main_stack, "go card 1 of stack \"Main\" in window \"Sub\""), "error 229");
    EXPECT_EQ(sub->opened, 1u);
    // A missing card leaves the reason in the result and goes on.
    EXPECT_EQ(Run(main_stack, "go card \"none\" in window \"Sub\"\nput the result"), "No such a card");
}

TEST_F(InterfaceNavigationTest, HideShowAndUnlockWithEffects)
{
    struct Case
    {
        const char *body, *expected;
    } cases[] = {
        {"hide button \"Btn\" with visual effect dissolve\nput the visible of button \"Btn\"", "false"},
        {"show button \"Btn\" with visual effect wipe left fast\nput the visible of button \"Btn\"", "true"},
        {"show button \"Btn\" at \"100,50\" with visual effect iris open\nput the loc of button \"Btn\"", "100,50"},
        // Under a lock the change is made without the effect.
        {"lock screen\nhide button 1 with visual effect dissolve\nput the visible of button 1\nunlock screen",
         "false"},
        {"lock screen for visual effect\nput the lockscreen\nunlock screen with visual effect barn door open\n"
         "put the lockscreen after msg",
         "truefalse"},
        // An effect clause that fails stops the command with its own code.
        {"hide button 1 with visual effect (1/0)\nput \"went on\"", "error 379 239 623 245"},
        {"show button 1 with visual effect (1/0)\nput \"went on\"", "error 379 239 623 543"},
        {"lock screen\nunlock screen with visual effect (1/0)\nput \"went on\"", "error 379 239 623 613"},
    };
    for (const Case &c : cases)
    {
        while (ZVRedrawIsScreenLocked())
            ZVRedrawUnlockScreen();
        EXPECT_EQ(Run(main_stack, c.body), c.expected) << c.body;
        EXPECT_EQ(ZVVisualEffectQueueCount(), 0u) << c.body;
    }
    while (ZVRedrawIsScreenLocked())
        ZVRedrawUnlockScreen();
}

// A reference to a stack held in a value: stack data loads as a stack; a value that only looks
// like stack data is refused with 91, and a short one beginning with the magic is a name.
TEST_F(InterfaceNavigationTest, StacksHeldInValues)
{
    ZVStack *made = new ZVStack();
    ZVObjectSetNameFromCString(made, "Held");
    ZVCard *card = nullptr;
    ASSERT_TRUE(ZVStackCreateCard(made, card));
    ASSERT_TRUE(ZVStackCreateCard(made, card));
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    ASSERT_EQ(ZVStackFileWrite(made, stream), kZVIOStatusNormal);
    ZVStringRef data = nullptr;
    ASSERT_TRUE(ZVStringCreateWithNativeChars(static_cast<const char_t *>(stream->GetNativeHandle()),
                                              uint32_t(stream->GetLength()), data));
    ZVStreamRelease(stream);
    ZVObjectDelete(made);
    ZVVariable *held = nullptr;
    ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("gHeld"), held));
    ZVVariableSetValue(held, reinterpret_cast<ZVValueRef>(data));
    ZVValueRelease(data);
    EXPECT_EQ(Run(main_stack, "global gHeld\nput the short name of stack gHeld & \",\" & the number of cards of stack gHeld"),
              "Held,2");
    ZVStack *loaded = ZVDispatchFindStackByName(ZVNameLookupCString("Held"));
    ASSERT_NE(loaded, nullptr);
    ZVDispatchRemoveStack(loaded);
    this->made.push_back(loaded);
    EXPECT_EQ(Run(main_stack, "put the short name of stack (\"a # Zovalin stack that is not one\")"), "error 91 72 77 456 465");
    EXPECT_EQ(Run(main_stack, "put the short name of stack \"TMBR7000\""), "error 91 72 77 456 465");
}

// An audio clip by id is found in the stack, its main stack's family, then in every stack the
// dispatcher holds; by name only in the stack.
TEST_F(InterfaceNavigationTest, ClipsById)
{
    ZVStack *other = MakeStack("Other", 1);
    ZVDispatchAddStack(other);
    TestControl *clip = new TestControl(kZVObjectTypeAudioClip);
    clip->id = 4242;
    ZVObjectSetNameFromCString(clip, "Chime");
    clip->owner = other;
    ZVDLListAppendTo(static_cast<ZVObject *>(clip), other->aclips);
    EXPECT_EQ(Run(main_stack, "put the short name of audioclip id 4242"), "Chime");
    EXPECT_EQ(Run(main_stack, "put the short name of audioclip \"Chime\" of stack \"Other\""), "Chime");
    EXPECT_EQ(Run(main_stack, "put the short name of audioclip \"Chime\""), "error 89 69 77 456 465");
    EXPECT_EQ(Run(main_stack, "put the short name of audioclip id 4243"), "error 89 69 77 456 465");
    ZVDispatchRemoveStack(other);
}


// Going home from another stack closes that stack, and home is the default stack; from home
// itself nothing closes.
TEST_F(InterfaceNavigationTest, GoingHomeClosesTheStackLeft)
{
    ZVStack *other = MakeStack("Other", 1);
    other->rect = {100, 100, 300, 200};
    other->mode = kZVStackModeToplevel;
    other->curcard = other->cards;
    other->open();
    ZVHomeStack = main_stack;
    ZVDefaultStack = other;
    EXPECT_EQ(Run(other, "go home\nput the short name of this stack & \";\" & the short name of this card"), "Main;A");
    EXPECT_EQ(other->opened, 0u);
    EXPECT_GT(main_stack->opened, 0u);
    // Home is gone to at its current card.
    ZVDefaultStack = main_stack;
    EXPECT_EQ(Run(main_stack, "go card 2\ngo home\nput the short name of this card"), "B");
    EXPECT_GT(main_stack->opened, 0u);
    EXPECT_GT(sub->opened, 0u);
    ZVHomeStack = nullptr;
}
} // namespace
