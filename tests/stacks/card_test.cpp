// The card object: references in layer order, counting and finding objects by number, name, id
// and ordinal (with HyperCard addressing), pruning, placing and relayering, the message path
// through backgrounds to the stack, opening and closing, and delete.
#include "stack_fixture.h"

#include "support/redraw_doubles.h"
#include "support/wired_scope.h"
#include "system/system.h"
#include "script/handler_call.h"
#include "script/stack_host.h"
#include "script/display_host.h"
#include "system/system_interface.h"

using namespace stacktest;

namespace
{

class CardTest : public StackFixture
{
protected:
    // The card's objects are no controls of the engine's classes.
    TestRedrawControls test_controls;
    ZVWiredScope<ZVRedrawControls> drawing{ZVTheRedrawControls, &test_controls};
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
    TestControl *b1 = nullptr, *f1 = nullptr, *b2 = nullptr, *bg = nullptr, *f2 = nullptr;

    // Layer order: button "B1", field "F1", button "B2", a background group "BG", field "F2"
    // (which belongs to the background part).
    void SetUp() override
    {
        StackFixture::SetUp();
        stack = MakeStack<ListeningStack>("s", 2);
        card = stack->cards;
        b1 = Place(stack, card, kZVObjectTypeButton, "B1");
        f1 = Place(stack, card, kZVObjectTypeField, "F1");
        b2 = Place(stack, card, kZVObjectTypeButton, "B2");
        bg = Place(stack, card, kZVObjectTypeGroup, "BG");
        bg->flags &= ~kZVGroupFlagNoBackground;
        f2 = Place(stack, card, kZVObjectTypeField, "F2");
        f2->flags |= kZVGroupFlagNoBackground; // a control of the background part
    }
};

TEST_F(CardTest, NewCardHasNoBorderAndItsType)
{
    ZVCard *fresh = new ZVCard();
    EXPECT_EQ(fresh->gettype(), kZVObjectTypeCard);
    EXPECT_STREQ(fresh->gettypename(), "card");
    EXPECT_EQ(fresh->flags & kZVObjectFlagShowBorder, 0u);
    EXPECT_EQ(fresh->objptrs, nullptr);
    // An empty card: focus next fails, the formatted rectangle is a point at its centre.
    fresh->rect = {0, 0, 100, 60};
    EXPECT_FALSE(fresh->focusnext(true));
    ZVRectangle formatted = ZVCardGetFormattedRect(fresh);
    EXPECT_EQ(formatted.x, 50);
    EXPECT_EQ(formatted.y, 30);
    EXPECT_EQ(formatted.width, 0);
    EXPECT_EQ(formatted.height, 0);
    ZVObjectDelete(fresh);
}

TEST_F(CardTest, LayersCountBottomUp)
{
    struct Case
    {
        uint32_t layer;
        ZVObject *expected;
    };
    const Case cases[] = {{1, b1}, {2, f1}, {3, b2}, {4, bg}, {5, f2}, {6, nullptr}, {0, nullptr}, {65536, nullptr}};
    for (const Case &c : cases)
        EXPECT_EQ(ZVCardFindControlByLayer(card, c.layer), c.expected) << c.layer;
    // A closed card keeps no object pointers after a walk.
    EXPECT_EQ(card->objptrs->resolved, nullptr);
}

TEST_F(CardTest, CountAndFindByTypePartAndOrdinal)
{
    struct Count
    {
        ZVObjectType type;
        ZVObjectType part;
        uint32_t expected;
    };
    const Count counts[] = {
        {kZVObjectTypeButton, 0, 2},
        {kZVObjectTypeField, 0, 2},
        {kZVObjectTypeControl, 0, 5},
        {kZVObjectTypeGroup, 0, 1},
        {kZVObjectTypeField, kZVObjectTypeBackground, 1},
        {kZVObjectTypeField, kZVObjectTypeCard, 2},
        {kZVObjectTypeGroup, kZVObjectTypeCard, 1}, // no part filter for groups asked as groups
    };
    for (const Count &c : counts)
    {
        uint32_t count = 99;
        EXPECT_FALSE(ZVTheStackHost.Get().CardCountObjects(card, c.type, c.part, nullptr, count, true));
        EXPECT_EQ(count, c.expected) << c.type << "/" << c.part;
    }
    uint32_t upto = 0;
    EXPECT_TRUE(ZVTheStackHost.Get().CardCountObjects(card, kZVObjectTypeButton, 0, b2, upto, true));
    EXPECT_EQ(upto, 2u);

    struct Find
    {
        uint32_t ordinal;
        const char *expression;
        ZVObjectType type;
        ZVObject *expected;
    };
    char b2_id[16];
    snprintf(b2_id, sizeof(b2_id), "%u", b2->id);
    const Find finds[] = {
        {11, nullptr, kZVObjectTypeButton, b1}, {12, nullptr, kZVObjectTypeButton, b2},
        {13, nullptr, kZVObjectTypeButton, nullptr}, {21, nullptr, kZVObjectTypeField, f2},
        {24, nullptr, kZVObjectTypeControl, b2}, {28, "F1", kZVObjectTypeField, f1},
        {28, "f2", kZVObjectTypeField, f2}, {28, "2", kZVObjectTypeButton, b2},
        {28, "0", kZVObjectTypeButton, nullptr}, {28, "B1", kZVObjectTypeField, nullptr},
        {27, b2_id, kZVObjectTypeButton, b2}, {27, b2_id, kZVObjectTypeControl, b2},
        {27, b2_id, kZVObjectTypeField, nullptr}, {27, "x", kZVObjectTypeButton, nullptr},
        {11, nullptr, kZVObjectTypeCard, nullptr},
    };
    for (const Find &f : finds)
    {
        ZVStringRef expression = f.expression != nullptr ? Str(f.expression) : nullptr;
        EXPECT_EQ(ZVCardFindObject(card, f.ordinal, expression, f.type, 0), f.expected)
            << f.ordinal << " " << (f.expression ? f.expression : "");
        ZVValueRelease(expression);
    }
    ZVObject *any = ZVCardFindObjectByOrdinal(card, kZVObjectTypeButton, 25, 0);
    EXPECT_TRUE(any == b1 || any == b2);
    // A control found on a card it was never opened on takes the card as its owner.
    EXPECT_EQ(b2->owner, card);
}

TEST_F(CardTest, HyperCardAddressingCountsFieldsInTheBackgroundAndButtonsOnTheCard)
{
    stack->flags |= kZVStackFlagHCAddressing;
    EXPECT_EQ(ZVCardFindObject(card, 11, nullptr, kZVObjectTypeField, 0), f2);
    EXPECT_EQ(ZVCardFindObject(card, 11, nullptr, kZVObjectTypeButton, 0), b1);
    uint32_t count = 0;
    ZVTheStackHost.Get().CardCountObjects(card, kZVObjectTypeField, 0, nullptr, count, true);
    EXPECT_EQ(count, 1u);
    // Without honouring addressing every field counts.
    ZVTheStackHost.Get().CardCountObjects(card, kZVObjectTypeField, 0, nullptr, count, false);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(ZVCardFindObject(card, 11, nullptr, kZVObjectTypeGroup, 0), bg);
}

TEST_F(CardTest, PruneDropsReferencesToDeletedControls)
{
    uint32_t id = f1->id;
    ZVStackRemoveControl(stack, f1);
    ZVObjectDelete(f1);
    EXPECT_TRUE(ZVCardReferencesId(card, id));
    ZVCardPruneRefs(card);
    EXPECT_FALSE(ZVCardReferencesId(card, id));
    EXPECT_EQ(ZVCardCountRefs(card), 4u);
    EXPECT_EQ(ZVCardFindControlByLayer(card, 2), b2);
    EXPECT_TRUE(ZVCardHasObject(card, 0, false));
    EXPECT_FALSE(ZVCardHasObject(card, b1->id, true)); // not marked
    ZVCardSetMarked(card, true);
    EXPECT_TRUE(ZVCardHasObject(card, b1->id, true));
    ZVCardReplaceId(card, b1->id, 4242);
    EXPECT_TRUE(ZVCardReferencesId(card, 4242));
}

TEST_F(CardTest, PlacingRemovingAndRelayering)
{
    stack->open();
    TestControl *added = new TestControl(kZVObjectTypeButton);
    added->id = ZVStackNextId(stack);
    ZVStackAppendControl(stack, added);
    ZVCardAddObject(card, added);
    EXPECT_EQ(ZVCardFindControlByLayer(card, 6), added);
    EXPECT_EQ(added->owner, card);
    EXPECT_EQ(added->opened, 1u);

    // To the bottom, then to the third layer.
    EXPECT_TRUE(ZVCardRelayerObject(card, added, 1));
    EXPECT_EQ(ZVCardFindControlByLayer(card, 1), added);
    EXPECT_EQ(ZVCardFindControlByLayer(card, 2), b1);
    EXPECT_TRUE(ZVCardRelayerObject(card, added, 3));
    EXPECT_EQ(ZVCardFindControlByLayer(card, 3), added);
    EXPECT_EQ(ZVCardFindControlByLayer(card, 2), f1);

    card->relayerchild(b1, nullptr); // to the top
    EXPECT_EQ(ZVCardFindControlByLayer(card, 6), b1);
    card->relayerchild(b1, f1); // right below F1
    EXPECT_EQ(ZVCardFindControlByLayer(card, 1), b1);

    EXPECT_TRUE(ZVCardRemoveObject(card, added, false));
    EXPECT_FALSE(ZVCardRemoveObject(card, added, false));
    EXPECT_EQ(added->owner, stack);
    EXPECT_EQ(added->opened, 0u);
    EXPECT_EQ(ZVCardCountRefs(card), 5u);
    stack->close();
    // A relayer on a closed card is refused.
    EXPECT_FALSE(ZVCardRelayerObject(card, b1, 2));
}

TEST_F(CardTest, FocusWithNothingToTakeItGoesToTheCard)
{
    stack->open();
    // The test controls take no focus (traversal is off): the card itself gets "focusIn".
    for (ZVObject *object : {static_cast<ZVObject *>(b1), static_cast<ZVObject *>(f1), static_cast<ZVObject *>(b2),
                             static_cast<ZVObject *>(bg), static_cast<ZVObject *>(f2)})
        object->flags &= ~kZVObjectFlagTraversalOn;
    Heard().clear();
    EXPECT_TRUE(card->focusnext(true));
    EXPECT_TRUE(card->focusprevious(true));
    EXPECT_EQ(Heard(), std::vector<std::string>{"s:focusIn"});
    // A control that takes it gets it; tab moves on to the next one.
    b1->flags |= kZVObjectFlagTraversalOn;
    b2->flags |= kZVObjectFlagTraversalOn;
    EXPECT_TRUE(card->focusnext(true));
    EXPECT_EQ(ZVCardGetFocusedControl(card), b1);
    EXPECT_TRUE(card->focusnext(false));
    EXPECT_EQ(ZVCardGetFocusedControl(card), b2);
    EXPECT_TRUE(card->focusprevious(false));
    EXPECT_EQ(ZVCardGetFocusedControl(card), b1);
    // From the start the first one takes it again.
    EXPECT_TRUE(card->focusnext(false));
    EXPECT_TRUE(card->focusnext(true));
    EXPECT_EQ(ZVCardGetFocusedControl(card), b1);
    // Focus out keeps the control to give the focus back to.
    card->focusout();
    EXPECT_EQ(ZVCardGetFocusedControl(card), nullptr);
    card->focusin();
    EXPECT_EQ(ZVCardGetFocusedControl(card), b1);
    stack->close();
}

TEST_F(CardTest, OpenOpensEveryObjectOnceAndCloseClosesThem)
{
    card->open();
    for (ZVObject *object : {static_cast<ZVObject *>(b1), static_cast<ZVObject *>(f1), static_cast<ZVObject *>(bg)})
    {
        EXPECT_EQ(object->opened, 1u);
        EXPECT_EQ(object->owner, card);
    }
    card->close();
    EXPECT_EQ(b1->opened, 0u);
    EXPECT_EQ(card->objptrs->resolved, nullptr);
}

TEST_F(CardTest, MessagesPassThroughTheCardToItsStack)
{
    ZVObjectSend(card, ZVNameLookupCString("hello"), nullptr, false, false, false);
    std::vector<std::string> expected = {"s:hello"};
    EXPECT_EQ(Heard(), expected);
    Heard().clear();
    // A control's message goes through its card on to the stack.
    ZVExecStatus status = card->handle(kZVHandlerKindMessage, ZVNameLookupCString("fromButton"), nullptr, b1);
    EXPECT_EQ(status, kZVExecStatusNotHandled);
    EXPECT_EQ(Heard(), std::vector<std::string>{"s:fromButton"});
}

TEST_F(CardTest, GoingToAnotherCardSendsTheCardMessages)
{
    stack->open();
    Heard().clear();
    ZVCard *second = ZVDLListNext(card);
    // The second card shares the background group.
    ZVCardAppendRefId(second, bg->id);
    ASSERT_TRUE(ZVStackGoCard(stack, second, true));
    // The old card gives up the focus before its close messages (once), the new one takes it
    // after its open messages.
    std::vector<std::string> expected = {"s:focusOut", "s:closeCard", "s:preOpenCard", "s:openCard", "s:focusIn"};
    EXPECT_EQ(Heard(), expected);
    EXPECT_EQ(stack->curcard, second);
    EXPECT_EQ(card->opened, 0u);
    EXPECT_EQ(second->opened, 1u);
    // The shared group stays open for the card that shows it.
    EXPECT_EQ(bg->opened, 1u);
    Heard().clear();
    // Back to a card whose background the second card does not hold: its background messages.
    ZVCard *third = nullptr;
    ZVStackCreateCard(stack, third);
    ZVCardAppendRefId(third, bg->id);
    ZVCardAppendRefId(card, 0);
    ZVStackGoCard(stack, third, true);
    EXPECT_EQ(Heard(), expected);
    stack->close();
}

TEST_F(CardTest, DeleteIsRefusedWhileAHandlerRunsAndDetachesTheCard)
{
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    ZVCurrentExecContext = &ctxt;
    b1->inusecount = 1;
    EXPECT_FALSE(card->deleteobject());
    EXPECT_TRUE(HasExecutionError(kZVExecErrorCantDelete));
    EXPECT_EQ(ZVStackCountCards(stack), 2u);
    b1->inusecount = 0;
    ZVErrorListClear(ZVExecutionErrorList);

    card->flags |= kZVCardFlagCantDelete;
    EXPECT_FALSE(card->deleteobject());
    card->flags &= ~kZVCardFlagCantDelete;

    ZVCard *second = ZVDLListNext(card);
    EXPECT_TRUE(card->deleteobject());
    EXPECT_EQ(ZVStackCountCards(stack), 1u);
    EXPECT_EQ(stack->curcard, second);
    EXPECT_NE(card->state & kZVCardStateDetached, 0u);
    // The detached card owns what lay only on it; it frees them when it goes.
    EXPECT_EQ(b1->owner, card);
    EXPECT_EQ(ZVStackFindControlById(stack, kZVObjectTypeControl, b1->id), nullptr);
    ZVObjectDelete(card);
    ZVCurrentExecContext = nullptr;
    ZVExecContextDestroy(ctxt);
}

} // namespace

namespace
{

TEST_F(CardTest, MessagesSentInTimeReachTheCardThroughTheWait)
{
    // The system interface is made once for the process and kept (it has the clock).
    if (ZVSystemObject == nullptr)
        ASSERT_TRUE(ZVSystemInitialize());
    ASSERT_TRUE(ZVDisplayNoneCreate());
    ZVDisplayInsertMessage(card, ZVNameLookupCString("later"), 0, 1, nullptr);
    EXPECT_FALSE(ZVTheDisplayHost.Get().Wait(1, true, true));
    // Nobody handles it, so it runs once more as a command, which goes the same way.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"s:later", "s:later"}));
    ZVDisplayRelease();
}

} // namespace

namespace
{

TEST_F(CardTest, APendingDynamicPathGoesOnAtTheDynamicCard)
{
    ZVCard *second = ZVDLListNext(card);
    ZVDynamicPathFlag = true;
    ZVDynamicPathCard = second;
    // A message passed on from the first card reaches the stack through the second card once.
    stack->handle(kZVHandlerKindMessage, ZVNameLookupCString("dyn"), nullptr, card);
    EXPECT_FALSE(ZVDynamicPathFlag);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"s:dyn", "s:dyn"}));
    ZVDynamicPathCard = nullptr;
}

TEST_F(CardTest, CopyKeepsTheReferencesAndRenewGivesNewIds)
{
    ZVDefaultStack = stack;
    ZVCard *copy = ZVCardCreateCopy(card, false, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->id, card->id);
    EXPECT_NE(copy->state & kZVCardStateDetached, 0u);
    EXPECT_EQ(ZVCardCountRefs(copy), 5u);
    EXPECT_EQ(ZVStackCountCards(stack), 2u);
    ZVObjectDelete(copy);

    ZVCard *renewed = ZVCardCreateCopy(card, true, false);
    ASSERT_NE(renewed, nullptr);
    EXPECT_NE(renewed->id, card->id);
    EXPECT_EQ(renewed->state & kZVCardStateDetached, 0u);
    EXPECT_EQ(ZVStackCountCards(stack), 3u);
    EXPECT_EQ(ZVStackGetCardByNumber(stack, 2), renewed); // after the current card
}

} // namespace
