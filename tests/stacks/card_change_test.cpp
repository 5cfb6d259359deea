// Card changes driven from scripts: the stack's script logs every message of a change with its
// target (and the group id of the background messages) into "msg", and handlers that go
// elsewhere, fail or close the stack show how the change ends.
#include "stack_fixture.h"

#include "objects/object_script.h"
#include "script/chunk_eval.h"
#include "script/handler_call.h"
#include "stacks/card_change.h"
#include "stacks/card_ring.h"
#include "graphics/screen_lock.h"
#include "support/wired_scope.h"
#include "stacks/object_references.h"

using namespace stacktest;

namespace
{

// Every message of a card change, logged as "message target [group id]," into msg.
const char *const kLogged[] = {"closeCard", "closeBackground", "preOpenCard", "preOpenBackground", "openCard",
                               "openBackground", "focusIn",
                               "focusOut", "mouseEnter", "mouseMove"};

// The stack "S" with cards "A", "B" and "C": background "Bg" lies on A and B, background "Cb"
// only on B, the plain group "G" only on A. The global gDo names what a handler does besides
// logging: "nest" makes A's closeCard go to C, "fail" makes B's preOpenCard fail, "close"
// makes A's closeCard close the stack.
class CardChangeTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVCard *a = nullptr, *b = nullptr, *c = nullptr;
    TestControl *bg = nullptr, *cb = nullptr, *g = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        message_box_scope.emplace(ZVTheModeMessageBox, &message_box);
        ZVVariable *variable;
        ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString("msg"), variable));
        stack = MakeStack("S", 3);
        a = ZVStackGetCardByNumber(stack, 1);
        b = ZVStackGetCardByNumber(stack, 2);
        c = ZVStackGetCardByNumber(stack, 3);
        ZVObjectSetNameFromCString(a, "A");
        ZVObjectSetNameFromCString(b, "B");
        ZVObjectSetNameFromCString(c, "C");
        bg = Place(stack, a, kZVObjectTypeGroup, "Bg");
        bg->flags &= ~kZVGroupFlagNoBackground;
        ASSERT_TRUE(ZVCardAppendRefId(b, bg->id));
        cb = Place(stack, b, kZVObjectTypeGroup, "Cb");
        cb->flags &= ~kZVGroupFlagNoBackground;
        g = Place(stack, a, kZVObjectTypeGroup, "G");
        g->flags |= kZVGroupFlagNoBackground;
        ZVDefaultStack = stack;
        std::string script = "global gDo\n";
        for (const char *message : kLogged)
            script += std::string("on ") + message + " p\nput \"" + message +
                      " \" & the short name of the target & (\" \" & p) after msg\nput \",\" after msg\n" +
                      (std::string(message) == "closeCard"
                           ? "if gDo is \"nest\" and the short name of the target is \"A\" then\nput empty into gDo\n"
                             "set the currentcard of this stack to \"C\"\nend if\nif gDo is \"close\" then close this stack\n"
                           : "") +
                      (std::string(message) == "preOpenCard"
                           ? "if gDo is \"fail\" and the short name of the target is \"B\" then get the short name "
                             "of card 99\n"
                           : "") +
                      "end " + message + "\n";
        script += "on test\nglobal gBody\nput empty into msg\ndo gBody\nend test\n";
        SetScript(stack, script);
        // The control messages reach only groups that handle them themselves.
        std::string controls;
        for (const char *message : {"closeControl", "preOpenControl", "openControl"})
            controls += std::string("on ") + message + "\nput \"" + message +
                        " \" & the short name of me & \" ,\" after msg\nend " + message + "\n";
        for (ZVObject *group : {static_cast<ZVObject *>(bg), static_cast<ZVObject *>(cb), static_cast<ZVObject *>(g)})
            SetScript(group, controls);
    }

    void TearDown() override
    {
        ZVCardRingClear(ZVRecentCards);
        StackFixture::TearDown();
    }

    void SetScript(ZVObject *object, const std::string &script)
    {
        ZVStringRef text = Str(script.c_str());
        ASSERT_TRUE(ZVObjectSetScriptText(object, text));
        ZVValueRelease(text);
        ASSERT_TRUE(ZVObjectParseScript(object, false, true));
    }

    std::string Msg()
    {
        ZVValueRef value = ZVVariableGetValue(ZVVariableLookupGlobalWithCString("msg"));
        ZVStringRef string = nullptr;
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, stack, nullptr, nullptr);
        std::string out = value != nullptr && ZVExecContextConvertToString(ctxt, value, string) ? Text(string) : "";
        ZVValueRelease(string);
        ZVExecContextDestroy(ctxt);
        return out;
    }

    void SetGlobal(const char *name, const std::string &value)
    {
        ZVVariable *variable = nullptr;
        ASSERT_TRUE(ZVVariableEnsureGlobal(ZVNameLookupCString(name), variable));
        ZVStringRef text = Str(value.c_str());
        ZVVariableSetValue(variable, reinterpret_cast<ZVValueRef>(text));
        ZVValueRelease(text);
    }

    // Runs the body in the stack's script on the current card; the log it leaves.
    std::string Run(const std::string &body, const std::string &what = "")
    {
        SetGlobal("gBody", body);
        SetGlobal("gDo", what);
        ZVErrorListClear(ZVExecutionErrorList);
        ZVObjectSend(stack->curcard, ZVNameLookupCString("test"), nullptr, true, false, false);
        return Msg();
    }

    // Goes to the card from the engine's side; the log it leaves.
    std::string Go(ZVCard *card, bool &r_result, const std::string &what = "", bool record = true)
    {
        SetGlobal("gDo", what);
        SetGlobal("msg", "");
        r_result = ZVStackGoCard(stack, card, record, false);
        return Msg();
    }

    // The form with the group's id (Cb by default) in place of each %u.
    std::string Ids(const char *form, TestControl *group = nullptr)
    {
        uint32_t id = (group != nullptr ? group : cb)->id;
        char text[256];
        snprintf(text, sizeof(text), form, id, id);
        return text;
    }
};

TEST_F(CardChangeTest, MessagesOfAChangeComeInOrder)
{
    stack->open();
    ASSERT_EQ(stack->curcard, a);
    // The close messages of A (its group before it, the background it shares with B not at
    // all), then the pre-open and open messages of B with its own background, then the focus.
    EXPECT_EQ(Run("set the currentcard of this stack to \"B\""),
              Ids("focusOut A ,closeControl G ,closeCard A ,preOpenBackground B %u,preOpenControl Cb ,"
                  "preOpenCard B ,openBackground B %u,openControl Cb ,openCard B ,focusIn B ,"));
    EXPECT_EQ(stack->curcard, b);
    EXPECT_EQ(a->opened, 0u);
    EXPECT_EQ(b->opened, 1u);
    EXPECT_EQ(bg->opened, 1u);
    // Back: B's own background closes after its card, A's group opens after it.
    bool result = false;
    EXPECT_EQ(Go(a, result), Ids("focusOut B ,closeCard B ,closeControl Cb ,closeBackground B %u,preOpenCard A ,"
                                 "preOpenControl G ,openCard A ,openControl G ,focusIn A ,"));
    EXPECT_TRUE(result);
    // The card that is current already: nothing is sent.
    EXPECT_EQ(Go(a, result), "");
    EXPECT_TRUE(result);
    // Locked messages: the card changes silently.
    ZVLockMessages = true;
    EXPECT_EQ(Go(c, result), "");
    ZVLockMessages = false;
    EXPECT_EQ(stack->curcard, c);
    stack->close();
}

// The go command ends in the same change, and the visit is recorded.
TEST_F(CardChangeTest, GoNextCardLogsEveryMessage)
{
    stack->open();
    ZVCardRingClear(ZVRecentCards);
    EXPECT_EQ(Run("go next card"),
              Ids("focusOut A ,closeControl G ,closeCard A ,preOpenBackground B %u,preOpenControl Cb ,"
                  "preOpenCard B ,openBackground B %u,openControl Cb ,openCard B ,focusIn B ,"));
    EXPECT_EQ(stack->curcard, b);
    EXPECT_EQ(ZVRecentCardsFindItem(0), b);
    // A preOpenCard that fails makes go fail where the script can catch it.
    std::string log = Run("go card \"A\"\ntry\ngo next card\ncatch e\nput \"caught\" after msg\nend try", "fail");
    EXPECT_EQ(log.substr(log.rfind(",pre") + 1), "preOpenCard B ,caught");
    EXPECT_EQ(stack->curcard, b);
    EXPECT_EQ(ZVRecentCardsFindItem(0), a);
    // And back, through the previous card.
    EXPECT_EQ(Run("go prev card"),
              Ids("focusOut B ,closeCard B ,closeControl Cb ,closeBackground B %u,preOpenCard A ,"
                  "preOpenControl G ,openCard A ,openControl G ,focusIn A ,"));
    stack->close();
}

TEST_F(CardChangeTest, HandlersThatGoElsewhereFailOrCloseEndTheChange)
{
    stack->open();
    bool result = false;
    // A closeCard that goes to C: C's messages run in the nested change, nothing more follows.
    // (The nested change closes A again: its handler goes only once. C lacks A's background; as
    // an empty card it takes no focus.)
    EXPECT_EQ(Go(b, result, "nest"),
              Ids("focusOut A ,closeControl G ,closeCard A ,focusOut A ,closeControl G ,closeCard A ,"
                  "closeControl Bg ,closeBackground A %u,preOpenCard C ,openCard C ,", bg));
    EXPECT_TRUE(result);
    EXPECT_EQ(stack->curcard, c);
    EXPECT_EQ(a->opened, 0u);
    EXPECT_EQ(b->opened, 0u);

    // A failing preOpenCard: the card has changed, the result is false, no open messages, and
    // the card is not recorded.
    ASSERT_TRUE(ZVStackGoCard(stack, a, true));
    ZVCardRingClear(ZVRecentCards);
    std::string log = Go(b, result, "fail");
    EXPECT_EQ(log.substr(log.rfind(",pre") + 1), "preOpenCard B ,");
    EXPECT_FALSE(result);
    EXPECT_EQ(stack->curcard, b);
    EXPECT_EQ(ZVRecentCardsFindItem(0), nullptr);

    // A closeCard that closes the stack ends the change quietly.
    ASSERT_TRUE(ZVStackGoCard(stack, a, true));
    log = Go(b, result, "close");
    EXPECT_EQ(log.find("preOpenCard"), std::string::npos) << log;
    EXPECT_TRUE(result);
    EXPECT_EQ(stack->opened, 0u);
}

TEST_F(CardChangeTest, StacksNotOpenOrClosingAndWhatIsRecorded)
{
    bool result = false;
    // Not open: only the current card changes.
    EXPECT_EQ(Go(b, result), "");
    EXPECT_TRUE(result);
    EXPECT_EQ(stack->curcard, b);
    EXPECT_EQ(ZVRecentCardsFindItem(0), nullptr);
    ZVStackGoCard(stack, a, false);

    // A card of another stack is refused.
    ZVStack *other = MakeStack("other", 1);
    EXPECT_FALSE(ZVStackGoCard(stack, other->cards, true));
    EXPECT_EQ(stack->curcard, a);

    stack->open();
    // A closing stack ignores the change.
    stack->state |= kZVStackStateClosing;
    EXPECT_TRUE(ZVStackGoCard(stack, c, true));
    EXPECT_EQ(stack->curcard, a);
    stack->state &= ~kZVStackStateClosing;

    // A toplevel stack records the visit; without record, or in another mode, nothing is.
    ZVCardRingClear(ZVRecentCards);
    ASSERT_TRUE(ZVStackGoCard(stack, c, true));
    EXPECT_EQ(ZVRecentCardsFindItem(0), c);
    ASSERT_TRUE(ZVStackGoCard(stack, b, false));
    EXPECT_EQ(ZVRecentCardsFindItem(0), c);
    stack->mode = kZVStackModePalette;
    ASSERT_TRUE(ZVStackGoCard(stack, a, true));
    EXPECT_EQ(ZVRecentCardsFindItem(0), c);
    stack->mode = kZVStackModeToplevel;

    // The dynamic-path card follows a dynamic change only when the stack has "dynamicpaths".
    ZVDynamicPathCard = nullptr;
    ZVStackGoCard(stack, b, true, true);
    EXPECT_EQ(ZVDynamicPathCard, nullptr);
    stack->flags |= kZVStackFlagDynamicPaths;
    ZVStackGoCard(stack, c, true, true);
    EXPECT_EQ(ZVDynamicPathCard, c);
    ZVStackGoCard(stack, a, true, false);
    EXPECT_EQ(ZVDynamicPathCard, c);
    ZVDynamicPathCard = nullptr;
    stack->close();
}

// A stand-in for the effect queue that notes what the change asks of it.
class EffectLog final : public ZVCardChangeEffects
{
public:
    std::vector<std::string> calls;
    bool queued = false;

    bool Queued() override { return queued; }
    void Clear() override
    {
        calls.push_back("clear");
        queued = false;
    }
    bool Run(ZVStack *s) override
    {
        calls.push_back("run " + Text(ZVNameGetString(s->curcard->name)) + (ZVControlMessagesSuppressed ? " quiet" : ""));
        queued = false;
        return false;
    }
    void Snapshot(ZVStack *s) override { calls.push_back("snapshot " + Text(ZVNameGetString(s->curcard->name))); }
};

TEST_F(CardChangeTest, EffectsPlayBetweenTheImagesOrAreDroppedUnderALock)
{
    EffectLog effects;
    ZVWiredScope<ZVCardChangeEffects> wired(ZVTheCardChangeEffects, &effects);
    ZVRedrawSetLockCount(0);
    stack->open();
    bool result = false;
    // Played from the old card's image to the new card, with control messages held back.
    effects.queued = true;
    std::string log = Go(b, result);
    EXPECT_TRUE(result);
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"snapshot A", "run B quiet"}));
    EXPECT_FALSE(ZVControlMessagesSuppressed);
    EXPECT_NE(log.find("openCard B"), std::string::npos);
    // To the current card: no messages, the effect still plays.
    effects.calls.clear();
    effects.queued = true;
    EXPECT_EQ(Go(b, result), "");
    EXPECT_TRUE(result);
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"snapshot B", "run B"}));
    // Under a script's lock: no snapshot, the queue is emptied unplayed, the open messages follow.
    effects.calls.clear();
    effects.queued = true;
    ZVRedrawLockScreen();
    log = Go(c, result);
    ZVRedrawUnlockScreen();
    EXPECT_TRUE(result);
    EXPECT_EQ(effects.calls, std::vector<std::string>{"clear"});
    EXPECT_NE(log.find("openCard C"), std::string::npos);
    EXPECT_FALSE(ZVRedrawIsScreenLocked());
    stack->close();
}

// "any" over an empty set of cards is no such card rather than a random pick below 0.
TEST_F(CardChangeTest, AnyOfNoCardsIsNoSuchCard)
{
    stack->open();
    EXPECT_EQ(Run("try\nput the short name of any marked card\ncatch e\nput item 1 of e\nend try"), "88");
    // The same for the controls of a card and the clips of a stack that have none.
    ZVStackGoCard(stack, c, false);
    EXPECT_EQ(Run("try\nput the short name of any button\ncatch e\nput item 1 of e\nend try"), "89");
    EXPECT_EQ(Run("try\nput the short name of any audioClip\ncatch e\nput item 1 of e\nend try"), "89");
    ZVStackGoCard(stack, a, false);
    ZVCardSetMarked(b, true);
    EXPECT_EQ(Run("put the short name of any marked card"), "B");
    EXPECT_EQ(Run("try\nset the currentcard of this stack to the short name of any marked card\n"
                  "catch e\nend try\nput the short name of this card after msg"),
              Ids("focusOut A ,closeControl G ,closeCard A ,preOpenBackground B %u,preOpenControl Cb ,"
                  "preOpenCard B ,openBackground B %u,openControl Cb ,openCard B ,focusIn B ,B"));
    stack->close();
}

} // namespace
