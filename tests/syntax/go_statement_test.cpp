// The go statement against stacks of the stacks layer: a main stack "Main" with cards "A", "B"
// and "C" (background "Bg" on B and C), a substack "Sub" with cards "S1" and "S2". Each case
// runs its body in Main's script and names the card that is current afterwards (with its
// stack), or the error the run ends with.

#include "controls/controls_install.h"
#include "stacks/stack_fixture.h"

#include "stacks/object_references.h"
#include "objects/object_script.h"
#include "stacks/stack_file.h"
#include "script/chunk_eval.h"
#include "syntax/core_statements.h"
#include "syntax/visual_effect.h"
#include "stacks/card_ring.h"
#include "stacks/control.h"
#include "stacks/control_factory.h"
#include "objects/selection.h"
#include "stacks/group.h"

using namespace stacktest;

namespace
{

class GoStatementTest : public StackFixture
{
protected:
    ZVStack *main_stack = nullptr, *sub = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        ASSERT_TRUE(ZVDispatchCreate());
        ZVVariable *variable;
        ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("msg"), variable));
        main_stack = MakeStack("Main", 3);
        const char *names[] = {"A", "B", "C"};
        for (uint32_t i = 0; i < 3; i++)
            ZVObjectSetNameFromCString(ZVStackGetCardByNumber(main_stack, i + 1), names[i]);
        TestControl *bg = Place(main_stack, ZVStackGetCardByNumber(main_stack, 2), kZVObjectTypeGroup, "Bg");
        bg->flags &= ~kZVGroupFlagNoBackground;
        ASSERT_TRUE(ZVCardAppendRefId(ZVStackGetCardByNumber(main_stack, 3), bg->id));
        sub = new ZVStack();
        ZVObjectSetNameFromCString(sub, "Sub");
        ZVStackAppendSubstack(main_stack, sub);
        for (const char *name : {"S1", "S2"})
        {
            ZVCard *card = nullptr;
            ASSERT_TRUE(ZVStackCreateCard(sub, card));
            ZVObjectSetNameFromCString(card, name);
        }
        main_stack->mode = kZVStackModeToplevel;
        main_stack->curcard = ZVStackGetCardByNumber(main_stack, 1);
        sub->mode = kZVStackModeToplevel;
        sub->curcard = ZVStackGetCardByNumber(sub, 1);
        ZVCardSetMarked(ZVStackGetCardByNumber(main_stack, 3), true);
        ZVDefaultStack = main_stack;
        main_stack->open();
        sub->open();
    }
    void TearDown() override
    {
        sub->close();
        main_stack->close();
        ZVCardRingClear(ZVRecentCards);
        StackFixture::TearDown();
        ZVDispatchDelete();
    }

    // Runs the body on Main's current card; "stack/card" of the default stack afterwards, or
    // "error N" with the first execution error.
    std::string Go(const std::string &body)
    {
        ZVStringRef text = Str(("on test\nglobal gError, gWhere, gLog, gResult\nput empty into gError\n"
                                "put empty into gLog\ntry\n" + body +
                                "\ncatch e\nput e into gError\nend try\nput the result into gResult\n"
                                "put the short name of this stack & \"/\" & the short name of this card into gWhere\n"
                                "end test\non openCard\nglobal gLog\nput the short name of the target & \",\" "
                                "after gLog\nend openCard\n")
                                   .c_str());
        EXPECT_TRUE(ZVObjectSetScriptText(main_stack, text));
        ZVValueRelease(text);
        EXPECT_TRUE(ZVObjectParseScript(main_stack, false, true));
        ZVErrorListClear(ZVExecutionErrorList);
        EXPECT_EQ(ZVObjectSend(main_stack, ZVNameLookupCString("test"), nullptr, true, false, false),
                  kZVExecStatusNormal);
        std::string all = Global("gError");
        if (!all.empty())
        {
            // The codes of the list, innermost first.
            std::string codes;
            for (size_t at = 0; at < all.size();)
            {
                size_t end = all.find('\n', at);
                std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
                codes += " " + line.substr(0, line.find(','));
                at = end == std::string::npos ? all.size() : end + 1;
            }
            return "error" + codes;
        }
        return Global("gWhere");
    }

    std::string Global(const char *name)
    {
        ZVVariable *variable = ZVVariableLookupGlobalWithCString(name);
        ZVValueRef value = variable != nullptr ? ZVVariableGetValue(variable) : nullptr;
        ZVStringRef text = nullptr;
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, main_stack, nullptr, nullptr);
        std::string out = value != nullptr && ZVExecContextConvertToString(ctxt, value, text) ? Text(text) : "";
        ZVValueRelease(text);
        ZVExecContextDestroy(ctxt);
        return out;
    }
};

} // namespace

// Every form reaches the card it names, through the card change.
TEST_F(GoStatementTest, ReachesCardsAndStacks)
{
    const std::pair<const char *, const char *> cases[] = {
        {"go card 2", "Main/B"},
        {"go to card \"C\"", "Main/C"},
        {"go next", "Main/B"},
        {"go last card", "Main/C"},
        {"go card 3\ngo prev card", "Main/B"},
        {"go card id 1", "Main/A"},
        {"go card 2 of stack \"Main\"", "Main/B"},
        {"go stack \"Sub\"", "Sub/S1"},
        {"go card \"S2\" of stack \"Sub\"", "Sub/S2"},
        {"go to the second card of stack \"Sub\"", "Sub/S2"},
        {"go background \"Bg\"", "Main/B"},
        {"go card 2 of background \"Bg\"", "Main/C"},
        {"go card 3\ngo card 1\ngo back", "Main/C"},
        {"go card 3\ngo card 2\ngo card 1\ngo back 2", "Main/C"},
        {"go card 3\ngo card 2\ngo card 1\ngo back 2\ngo forth", "Main/B"},
        {"go card 3\ngo card 2\ngo recent card", "Main/C"},
        {"go card 2 as 5", "Main/B"},
        {"go marked card 1", "Main/C"},
        {"go home\nif the result is \"no such card\" then go card 2", "Main/B"},
        {"go invisible card 2", "Main/B"},
        {"go card 2 in the window of this stack", "Main/B"},
        {"go to the second card of stack \"Sub\" of stack \"Main\"", "Sub/S2"},
        {"go stack \"Nope\" of stack \"Main\"", "error 72"},
        {"go to card 2 in a new window", "Main/B"},
        {"go card \"Sub\"", "Sub/S1"},
        {"go card 3\ngo card 2 of stack \"Sub\"\ngo back", "Main/C"},
        {"put \"card 3\" into t\ngo t", "Main/C"},
        {"go \"nowhere\"\nif the result is \"no such card\" then go card 3", "Main/C"},
        {"go card \"nowhere\"\nif the result is \"No such a card\" then go card 2", "Main/B"},
        {"go card 2 as modal", "Main/B"},
        {"go card 2 in window \"Nowhere\"", "error 229"},
        // A menu mode opens from a button's script only.
        {"go card 2 as 7", "error 230"},
        {"go card \"x\" + 1", "error 394 227"},
    };
    for (const auto &[body, expected] : cases)
    {
        SCOPED_TRACE(body);
        ZVDefaultStack = main_stack;
        main_stack->mode = kZVStackModeToplevel;
        main_stack->flags |= kZVObjectFlagVisible;
        ZVStackGoCard(main_stack, ZVStackGetCardByNumber(main_stack, 1), false);
        ZVStackGoCard(sub, ZVStackGetCardByNumber(sub, 1), false);
        ZVCardRingClear(ZVRecentCards);
        EXPECT_EQ(Go(body), expected);
    }
}

// A mode given opens the stack in it; "invisible" opens it hidden.
TEST_F(GoStatementTest, OpensInTheModeGivenOrHidden)
{
    EXPECT_EQ(Go("go card 3 as palette"), "Main/C");
    EXPECT_EQ(main_stack->mode, kZVStackModePalette);
    EXPECT_NE(main_stack->flags & kZVObjectFlagVisible, 0u);
    EXPECT_EQ(Go("go invisible card 2 as modeless"), "Main/B");
    EXPECT_EQ(main_stack->mode, kZVStackModeModeless);
    EXPECT_EQ(main_stack->flags & kZVObjectFlagVisible, 0u);
    EXPECT_EQ(Go("go card \"nowhere\" as palette"), "Main/B");
    EXPECT_EQ(Global("gResult"), "No such a card");
}

// A string is loaded as a stack only when it begins as a stack file does; one that merely holds
// the marker is a name like any other.
TEST_F(GoStatementTest, StackFromString)
{
    EXPECT_EQ(Go("go \"a # Zovalin 2.4 stack somewhere\""), "Main/A");
    EXPECT_EQ(Global("gResult"), "no such card");
    EXPECT_EQ(Go("go \"TMBR7000 and then nothing that loads\""), "Main/A");
    EXPECT_EQ(Global("gResult"), "stack is corrupted, check for ~ backup file");
    EXPECT_EQ(Go("go \"script \" & quote & \"Loaded\" & quote & return & \"on x\" & return & \"end x\""),
              "Loaded/card id 1002");
}

// ---- The state commands on objects of the stack ---------------------------------------------

namespace
{
// A real control of the stack placed on the open card at the top layer.
ZVObject *PlaceReal(ZVStack *stack, ZVCard *card, ZVObject *control, const char *name)
{
    control->id = ZVStackNextId(stack);
    ZVObjectSetNameFromCString(control, name);
    ZVStackAppendControl(stack, control);
    ZVCardAddObject(card, control);
    return control;
}

// The names of the controls of the card in layer order, each marked "-" when disabled and "*"
// when selected.
std::string Layers(ZVCard *card)
{
    std::string out;
    for (uint32_t layer = 1; ZVCardFindControlByLayer(card, layer) != nullptr; layer++)
    {
        ZVObject *object = ZVCardFindControlByLayer(card, layer);
        out += (layer > 1 ? " " : "") + Text(object->name);
        if ((object->flags & kZVObjectFlagDisabled) != 0)
            out += "-";
        if (ZVSellistIsSelected(object))
            out += "*";
    }
    return out;
}
} // namespace

// A command given several objects acts on each of them, and on none when one of them is not
// there; a card where a control is wanted is refused. Each row names what the card shows
// afterwards and the card the groups lie on.
TEST_F(GoStatementTest, StateCommandsActOnEveryObjectOrNone)
{
    ZVControlsInitialize();
    ZVCard *a = ZVStackGetCardByNumber(main_stack, 1), *b = ZVStackGetCardByNumber(main_stack, 2);
    PlaceReal(main_stack, a, ZVTheControlFactory.Get().NewButton(), "one");
    PlaceReal(main_stack, a, ZVTheControlFactory.Get().NewButton(), "two");
    ZVObject *g = PlaceReal(main_stack, a, new ZVGroup(), "g");
    const std::pair<const char *, const char *> cases[] = {
        {"disable button \"one\" and button \"two\"", "one- two- g|Main/A"},
        {"enable button \"one\"\nhilite button \"two\"\nput the hilite of button \"two\" into gLog",
         "one two- g true|Main/A"},
        {"enable button \"one\" and button \"three\"", "one two- g|error 89 69 145"},
        {"grab button \"one\"", "one two- g|Main/A"},
        {"grab button \"one\" and button \"two\"", "one two- g|error 232"},
        {"grab this card", "one two- g|error 232"},
        {"place button \"one\" onto card 2", "one two- g|error 389"},
        {"remove button \"one\" from card 2", "one two- g|error 484"},
        {"ungroup button \"one\"", "one two- g|error 607"},
        {"select text of this card", "one two- g|error 65"},
        {"relayer button \"one\" to front of owner", "two- g one|Main/A"},
        {"relayer button \"one\" after layer 1", "two- one g|Main/A"},
        {"relayer button \"one\" before button \"two\"", "one two- g|Main/A"},
        {"relayer button \"one\" to back of button \"two\"", "one two- g|error 767"},
        {"relayer button \"one\" after layer \"top\"", "one two- g|error 773"},
        {"select button \"one\" and button \"two\"", "one* two-* g|Main/A"},
        {"select button \"two\"", "one two-* g|Main/A"},
        {"place group \"g\" onto card 2", "one two-* g B|Main/A"},
        {"place group \"g\" into onto card 2", "one two-* g B|error 386"},
        {"place group \"g\" onto button \"one\"", "one two-* g B|error 390"},
        {"remove group \"g\" from from card 2", "one two-* g|Main/A"},
        {"remove group \"g\" from button \"one\"", "one two-* g|error 485"},
        {"ungroup group \"g\"", "one two-|Main/A"},
    };
    for (const auto &[body, expected] : cases)
    {
        SCOPED_TRACE(body);
        std::string where = Go(body);
        std::string log = Global("gLog");
        std::string state = Layers(a) + (ZVCardFindRef(b, g) != nullptr ? " B" : "");
        // The log holds the cards opened and what the body put there.
        if (log.find("true") != std::string::npos)
            state += " true";
        EXPECT_EQ(state + "|" + where, expected);
    }
    ZVSellistClearSilently();
}

// The object functions answer from the object model: the owner of a control, a card and a
// substack; whether a point is within a control.
TEST_F(GoStatementTest, ObjectFunctions)
{
    TestControl *one = Place(main_stack, ZVStackGetCardByNumber(main_stack, 1), kZVObjectTypeButton, "one");
    one->rect = {10, 20, 30, 40};
    one->flags |= kZVObjectFlagVisible;
    TestControl *two = Place(main_stack, ZVStackGetCardByNumber(main_stack, 1), kZVObjectTypeButton, "two");
    two->rect = {30, 20, 30, 40};
    two->flags |= kZVObjectFlagVisible;
    TestControl *hidden = Place(main_stack, ZVStackGetCardByNumber(main_stack, 1), kZVObjectTypeButton, "hidden");
    hidden->rect = {0, 0, 100, 100};
    hidden->flags &= ~kZVObjectFlagVisible;
    const std::pair<const char *, const char *> cases[] = {
        {"put the owner of button \"one\" into gOut", "card \"A\""},
        {"put owner(card 2) into gOut", "stack \"Main\""},
        {"put the owner of stack \"Sub\" into gOut", "stack \"Main\""},
        {"put within(button \"one\", \"10,20\") & within(button \"one\", \"39,59\") & within(button \"one\", "
         "\"40,20\") into gOut",
         "truetruefalse"},
        // the topmost visible control at the point
        {"put controlAtLoc(\"15,25\") & \"/\" & controlAtLoc(\"35,25\") & \"/\" & controlAtLoc(\"90,90\") into gOut",
         "control 1/control 2/"},
    };
    for (const auto &[body, expected] : cases)
    {
        SCOPED_TRACE(body);
        EXPECT_EQ(Go(std::string("global gOut\n") + body), "Main/A");
        EXPECT_EQ(Global("gOut"), expected);
    }
}

// Queued visual effects wait for the next card change, which takes them (they are dropped: no
// drawing layer plays them yet); an effect queued under a script's screen lock goes the same way.
TEST_F(GoStatementTest, CardChangeTakesTheQueuedEffects)
{
    EXPECT_EQ(Go("visual effect dissolve slowly\nvisual effect wipe left"), "Main/A");
    EXPECT_EQ(ZVVisualEffectQueueCount(), 2u);
    EXPECT_EQ(Go("go card 2"), "Main/B");
    EXPECT_EQ(ZVVisualEffectQueueCount(), 0u);
    EXPECT_EQ(Go("visual effect dissolve\ngo next card"), "Main/C");
    EXPECT_EQ(ZVVisualEffectQueueCount(), 0u);
    ZVVisualEffectQueueClear();
}
