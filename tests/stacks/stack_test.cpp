// The stack object: defaults, names and ids, copies, the rings of cards and substacks, the id
// cache, opening and closing with their messages, and delete.
#include "stack_fixture.h"

#include <ctime>

#include "stacks/card_ring.h"
#include "script/stack_host.h"

using namespace stacktest;

namespace
{

// The fixture adds nothing to StackFixture; it gives these tests a suite name of their own, and
// the helpers they call come in through stack_fixture.h.
class StackTest : public StackFixture
{
};

TEST_F(StackTest, NewStackHasItsDefaults)
{
    // The second argument is the number of cards to create. With 0 the ring of cards stays null
    // and the id stays at 1001, because no card has drawn an id from the stack yet.
    ZVStack *stack = MakeStack("s", 0);
    EXPECT_EQ(stack->gettype(), kZVObjectTypeStack);
    EXPECT_STREQ(stack->gettypename(), "stack");
    EXPECT_EQ(stack->id, 1001u);
    EXPECT_EQ(stack->rect.width, 256);
    EXPECT_EQ(stack->rect.height, 256);
    EXPECT_EQ(stack->minwidth, 32);
    EXPECT_EQ(stack->minheight, 32);
    EXPECT_EQ(stack->maxwidth, 65535);
    EXPECT_EQ(stack->decorations, 543);
    EXPECT_EQ(stack->oldblendlevel, 100);
    // The flags are tested by mask, one at a time, so the test still holds when a new stack has
    // further flags set.
    EXPECT_NE(stack->flags & kZVStackFlagResizable, 0u);
    EXPECT_NE(stack->flags & kZVStackFlagDecorations, 0u);
    EXPECT_NE(stack->flags & kZVObjectFlagVisible, 0u);
    EXPECT_EQ(stack->mode, kZVStackModeClosed);
    EXPECT_EQ(stack->getstack(), stack);
    EXPECT_EQ(stack->cards, nullptr);
}

TEST_F(StackTest, NamesLoseCommasAndEmptyBecomesUntitled)
{
    ZVStack *stack = MakeStack("s", 1);
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    struct Case
    {
        const char *set;
        const char *stored;
    };
    // Each comma is replaced by itself and runs are not merged, so "x,,y" becomes "x__y" with two
    // underscores. The empty name is accepted as well: setname returns true and stores "Untitled".
    static const Case kCases[] = {{"a,b", "a_b"}, {"", "Untitled"}, {"plain", "plain"}, {"x,,y", "x__y"}};
    for (const Case &c : kCases)
    {
        ZVStringRef value = Str(c.set);
        EXPECT_TRUE(stack->setname(ctxt, reinterpret_cast<ZVValueRef>(value))) << c.set;
        ZVValueRelease(value);
        EXPECT_EQ(Text(stack->name), c.stored) << c.set;
    }
    ZVExecContextDestroy(ctxt);
}

TEST_F(StackTest, IdCanOnlyGrow)
{
    ZVStack *stack = MakeStack("s", 1);
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    ZVNumberRef lower = nullptr, same = nullptr, higher = nullptr;
    ASSERT_TRUE(ZVNumberCreateWithInteger(1000, lower));
    ASSERT_TRUE(ZVNumberCreateWithInteger(1002, same)); // the card took 1002
    ASSERT_TRUE(ZVNumberCreateWithInteger(5000, higher));
    // The stack's own id doubles as the last id handed out: it starts at 1001 and creating one
    // card moves it to 1002. A lower id would let later objects repeat ids already in use, so 1000
    // is refused, while 1002 itself is accepted.
    EXPECT_EQ(stack->id, 1002u);
    EXPECT_FALSE(stack->setid(ctxt, reinterpret_cast<ZVValueRef>(lower)));
    EXPECT_TRUE(HasExecutionError(kZVExecErrorIdTooLow));
    EXPECT_EQ(stack->id, 1002u);
    EXPECT_TRUE(stack->setid(ctxt, reinterpret_cast<ZVValueRef>(same)));
    EXPECT_TRUE(stack->setid(ctxt, reinterpret_cast<ZVValueRef>(higher)));
    EXPECT_EQ(stack->id, 5000u);
    // New objects count on from the new id.
    ZVCard *card = nullptr;
    ASSERT_TRUE(ZVStackCreateCard(stack, card));
    EXPECT_EQ(card->id, 5001u);
    ZVValueRelease(lower);
    ZVValueRelease(same);
    ZVValueRelease(higher);
    // The refused setid left its error in the shared list, which would otherwise still hold it
    // after this test.
    ZVErrorListClear(ZVExecutionErrorList);
    ZVExecContextDestroy(ctxt);
}

TEST_F(StackTest, CopiesInOneSecondAreNumberedWithinIt)
{
    ZVStack *source = MakeStack("source", 2);
    // The scroll is set so that the copy's height shows it being added: 256 + 10 = 266.
    source->vscroll = 10;
    ZVObjectSetNameFromCString(source->cards, "first");
    // Two copies in the same second: the second one carries the counter 2.
    ZVStack *first = nullptr;
    ZVStack *second = nullptr;
    time_t before = 0;
    // The numbering depends on both copies falling in one second. The clock is read before and
    // after the pair, and when it has moved on both copies are deleted and made again. On the
    // first pass both pointers are still null, so the loop relies on ZVObjectDelete accepting
    // null.
    do
    {
        for (ZVStack *copy : {first, second})
            ZVObjectDelete(copy);
        before = time(nullptr);
        ASSERT_TRUE(ZVModeCopyStack(source, first));
        ASSERT_TRUE(ZVModeCopyStack(source, second));
    } while (time(nullptr) != before);
    // Only the pair that ends the loop is entered here; copies deleted by an earlier pass must not
    // be, or the list would hold dangling pointers.
    made.push_back(first);
    made.push_back(second);
    char expected_first[32], expected_second[32];
    snprintf(expected_first, sizeof(expected_first), "Stack %ld", long(before));
    snprintf(expected_second, sizeof(expected_second), "Stack %ld.2", long(before));
    // The first copy of the second may already be the counter's second; both forms appear in order.
    std::string a = Text(first->name), b = Text(second->name);
    // rfind with position 0 can match only at the start, so it is a prefix test. If the second is
    // 1700000000, both "Stack 1700000000" and "Stack 1700000000.2" pass.
    EXPECT_TRUE(a == expected_first || a.rfind(std::string(expected_first) + ".", 0) == 0) << a;
    EXPECT_NE(a, b);
    EXPECT_EQ(b.rfind(std::string(expected_first) + ".", 0), 0u) << b;
    // Cards keep their ids and names, the first is current, the height grows by the scroll.
    ASSERT_EQ(ZVStackCountCards(first), 2u);
    EXPECT_EQ(first->cards->id, source->cards->id);
    EXPECT_EQ(Text(first->cards->name), "first");
    EXPECT_EQ(first->curcard, first->cards);
    // The copied card must belong to the copy; an owner still pointing at the source would tie the
    // two stacks together.
    EXPECT_EQ(first->cards->owner, first);
    EXPECT_EQ(first->rect.height, 266);
    EXPECT_TRUE(ZVStringIsEmpty(first->filename));
    (void)expected_second;
}

TEST_F(StackTest, CardsSubstacksAndLookups)
{
    ZVStack *stack = MakeStack("main", 3);
    ZVStack *sub = new ZVStack();
    ZVObjectSetNameFromCString(sub, "Sub");
    ZVStackAppendSubstack(stack, sub);
    EXPECT_EQ(sub->owner, stack);
    // Names are compared without regard to case: the substack is named "Sub" and is found as "sub"
    // here and as "SUB" through the host.
    EXPECT_EQ(ZVStackGetSubstackByName(stack, ZVNameLookupCString("sub")), sub);
    EXPECT_EQ(ZVTheStackHost.Get().FindStackByName(stack, ZVNameLookupCString("SUB")), sub);
    EXPECT_EQ(ZVStackGetMainStack(sub), stack);

    // Each stack hands out its own ids.
    ZVCard *sub_card = nullptr;
    ASSERT_TRUE(ZVStackCreateCard(sub, sub_card));
    // The main stack's three cards have already taken 1002 to 1004, yet the substack's first card
    // gets 1002 too. An id is therefore unique within one stack, not across a main stack and its
    // substacks.
    EXPECT_EQ(sub_card->id, 1002u);
    uint32_t count = 0;
    ZVTheStackHost.Get().CountChildren(stack, kZVObjectTypeStack, 0, nullptr, count);
    EXPECT_EQ(count, 1u);
    ZVTheStackHost.Get().CountChildren(stack, kZVObjectTypeCard, 0, nullptr, count);
    EXPECT_EQ(count, 3u);
    // With one of three cards marked, the filter brings the count of cards from 3 down to 1. It
    // stays on the stack until it is cleared, which is done before the unfiltered checks that
    // follow.
    ZVCardSetMarked(ZVStackGetCardByNumber(stack, 3), true);
    ZVTheStackHost.Get().SetMarkedFilter(stack);
    ZVTheStackHost.Get().CountChildren(stack, kZVObjectTypeCard, 0, nullptr, count);
    EXPECT_EQ(count, 1u);
    ZVTheStackHost.Get().ClearMarkedFilter(stack);

    ASSERT_EQ(ZVStackCountCards(stack), 3u);
    ZVCard *second = ZVStackGetCardByNumber(stack, 2);
    ASSERT_NE(second, nullptr);
    // Cards are numbered from 1, and a number outside 1 to 3 gives null instead of wrapping round
    // the ring.
    EXPECT_EQ(ZVStackGetCardByNumber(stack, 4), nullptr);
    EXPECT_EQ(ZVStackGetCardByNumber(stack, 0), nullptr);
    ZVObjectSetNameFromCString(second, "Two");
    EXPECT_EQ(ZVStackGetCardByName(stack, ZVNameLookupCString("two")), second);
    EXPECT_EQ(ZVStackFindCard(stack, second->id), second);
    // Id 0 stands for the current card, so it never fails to match the way an unknown id does.
    EXPECT_EQ(ZVStackFindCard(stack, 0), stack->curcard);
    EXPECT_EQ(ZVObjectFindCard(stack, second->id), second);
    EXPECT_EQ(ZVTheStackHost.Get().GetCurrentCard(stack), stack->cards);

    // A card that leaves the stack leaves the id cache with it.
    ZVStackRemoveCard(stack, second);
    EXPECT_EQ(ZVStackFindCard(stack, second->id), nullptr);
    ZVObjectDelete(second);
    EXPECT_EQ(ZVStackCountCards(stack), 2u);

    // The current card is still the first, so the new one becomes number 2 and the count goes from
    // 2 back to 3.
    ZVStackInsertCardAfterCurrent(stack, new ZVCard());
    EXPECT_EQ(ZVStackCountCards(stack), 3u);
    EXPECT_EQ(ZVStackGetCardByNumber(stack, 2)->owner, stack);
}

TEST_F(StackTest, IdCacheFollowsDeletedControls)
{
    ZVStack *stack = MakeStack("s", 1);
    TestControl *button = Place(stack, stack->cards, kZVObjectTypeButton, "b");
    // kZVObjectTypeControl accepts a control of whatever kind, so it finds the button; asking for
    // a field with the same id gives null, because the type must match as well as the id.
    EXPECT_EQ(ZVStackFindControlById(stack, kZVObjectTypeControl, button->id), button);
    EXPECT_EQ(ZVStackFindControlById(stack, kZVObjectTypeField, button->id), nullptr);
    EXPECT_EQ(ZVStackIdCacheLookup(stack, button->id), button);
    // The id is saved first, since the button can't be read after it is deleted. A cache entry
    // left behind would be a pointer to freed memory.
    uint32_t id = button->id;
    ZVStackRemoveControl(stack, button);
    ZVObjectDelete(button);
    EXPECT_EQ(ZVStackIdCacheLookup(stack, id), nullptr);
    EXPECT_EQ(ZVStackFindControlById(stack, kZVObjectTypeControl, id), nullptr);
}

TEST_F(StackTest, OpenAndCloseSendTheirMessagesOnce)
{
    ListeningStack *stack = MakeStack<ListeningStack>("s", 2);
    stack->open();
    EXPECT_EQ(stack->opened, 1u);
    EXPECT_EQ(stack->mode, kZVStackModeToplevel);
    EXPECT_EQ(stack->curcard->opened, 1u);
    EXPECT_EQ(ZVStacklistCount(), 1u);
    EXPECT_EQ(ZVTopStack, stack);
    EXPECT_EQ(ZVDefaultStack, stack);
    EXPECT_EQ(ZVActiveStack, stack);
    // The card then takes the focus; an empty card has nothing to focus and no "focusIn".
    std::vector<std::string> opening = {"s:preOpenStack", "s:preOpenCard", "s:openStack", "s:openCard"};
    // The card's messages are heard under the stack's name because the listener is the stack. The
    // order is part of the check: both "pre" messages come before openStack and openCard.
    EXPECT_EQ(Heard(), opening);

    // The record is emptied so that the closing messages can be compared as a complete list.
    Heard().clear();
    stack->close();
    EXPECT_EQ(stack->opened, 0u);
    EXPECT_EQ(stack->mode, kZVStackModeClosed);
    EXPECT_EQ(ZVStacklistCount(), 0u);
    EXPECT_EQ(ZVActiveStack, nullptr);
    std::vector<std::string> closing = {"s:closeCard", "s:closeStack", "s:focusOut"};
    EXPECT_EQ(Heard(), closing);
    // A closed stack reports its events as not handled.
    EXPECT_FALSE(stack->mousedown(1));
    EXPECT_FALSE(stack->keydown(nullptr, 'a'));
}

// A stack that closes itself again from its "closeStack" handler.
class ReclosingStack : public ListeningStack
{
public:
    // The message is recorded first and close() is called after that, while the outer close() is
    // still sending closeStack. A close() that sent closeStack again from here would re-enter this
    // handler without end.
    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *pass_from) override
    {
        ZVExecStatus status = ListeningStack::handle(kind, message, parameters, pass_from);
        if (Text(message) == "closeStack")
            close();
        return status;
    }
};

TEST_F(StackTest, ClosingFromCloseStackDoesNotRepeatTheMessages)
{
    ReclosingStack *stack = MakeStack<ReclosingStack>("r", 1);
    stack->open();
    Heard().clear();
    stack->close();
    std::vector<std::string> closing = {"r:closeCard", "r:closeStack", "r:focusOut"};
    EXPECT_EQ(Heard(), closing);
    // The nested close must not count down a second time: opened is expected to end at exactly 0.
    EXPECT_EQ(stack->opened, 0u);
}

TEST_F(StackTest, AnOpenSubstackLeavesItsMainStackClosed)
{
    ListeningStack *main = MakeStack<ListeningStack>("main", 1);
    ListeningStack *sub = new ListeningStack();
    ZVObjectSetNameFromCString(sub, "sub");
    ZVStackAppendSubstack(main, sub);
    sub->open();
    EXPECT_EQ(sub->opened, 1u);
    EXPECT_EQ(main->opened, 0u);
    // The main stack keeps a count of its open substacks apart from its own opened count, so 1
    // here goes together with main->opened being 0.
    EXPECT_EQ(main->opensubstacks, 1u);
    // The main stack then opens with its own messages.
    Heard().clear();
    main->open();
    EXPECT_EQ(main->opened, 1u);
    EXPECT_EQ(Heard().front(), "main:preOpenStack");
    // Closing the substack lowers that count and must leave the main stack, which was opened in
    // its own right, open.
    sub->close();
    EXPECT_EQ(main->opensubstacks, 0u);
    EXPECT_EQ(main->opened, 1u);
    main->close();
}

TEST_F(StackTest, ArrowKeysGoFromCardToCard)
{
    // The ring of recent cards is shared between stacks, so it is emptied to make up and down step
    // through this test's visits alone.
    ZVCardRingClear(ZVRecentCards);
    ListeningStack *stack = MakeStack<ListeningStack>("nav", 3);
    ZVNavigationArrows = true;
    stack->open();
    ZVCard *first = stack->cards;
    EXPECT_TRUE(stack->keydown(nullptr, 0xff53)); // right
    EXPECT_EQ(stack->curcard, ZVDLListNext(first));
    // Moving to another card closes the one left behind, so just one of the two cards is open
    // afterwards.
    EXPECT_EQ(stack->curcard->opened, 1u);
    EXPECT_EQ(first->opened, 0u);
    EXPECT_TRUE(stack->keydown(nullptr, 0xff51)); // left
    EXPECT_EQ(stack->curcard, first);
    // Up and down step back and forth through the cards visited.
    EXPECT_TRUE(stack->keydown(nullptr, 0xff52)); // up
    // The visits so far are first, second, first. Up steps back to the second card, and down then
    // returns to the first.
    EXPECT_EQ(stack->curcard, ZVDLListNext(first));
    EXPECT_EQ(stack->curcard->opened, 1u);
    EXPECT_TRUE(stack->keydown(nullptr, 0xff54)); // down
    EXPECT_EQ(stack->curcard, first);
    stack->close();
}

TEST_F(StackTest, DeleteIsRefusedForTheHomeStackAndCantDelete)
{
    ZVStack *home = MakeStack("home", 1);
    ZVHomeStack = home;
    EXPECT_FALSE(home->deleteobject());
    // The home stack is refused silently, unlike the locked stack below, whose refusal leaves
    // kZVExecErrorCantDelete in the list.
    EXPECT_TRUE(ZVErrorListIsEmpty(ZVExecutionErrorList));

    ZVStack *locked = MakeStack("locked", 1);
    locked->flags |= kZVStackFlagCantDelete;
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
    ZVCurrentExecContext = &ctxt;
    EXPECT_FALSE(locked->deleteobject());
    EXPECT_TRUE(HasExecutionError(kZVExecErrorCantDelete));
    // The global points at a local context, so it is reset before that context is destroyed.
    ZVCurrentExecContext = nullptr;
    ZVErrorListClear(ZVExecutionErrorList);
    ZVExecContextDestroy(ctxt);

    // A substack that is deleted leaves its main stack and waits for the main loop.
    ZVStack *sub = new ZVStack();
    ZVStackAppendSubstack(home, sub);
    // The substack is opened first so that deleteobject has to close it too, which the opened
    // count of 0 shows.
    sub->open();
    EXPECT_TRUE(sub->deleteobject());
    EXPECT_EQ(home->substacks, nullptr);
    EXPECT_EQ(sub->opened, 0u);
    // The object is only scheduled, so its fields can still be read up to this point; after the
    // next call the pointer must not be used.
    EXPECT_TRUE(ZVObjectIsScheduledForDelete(sub));
    ZVObjectFreeScheduled();
}

TEST_F(StackTest, PastedStackIsRenamedApartFromOpenStacks)
{
    ZVStack *one = MakeStack("Dup", 1);
    // This stack takes the first name a paste of "Dup" would try, which forces the number: "Copy
    // of Dup" is in use, so the result is "Copy (2) of Dup". Both stacks are opened because the
    // name is compared with those of open stacks.
    ZVStack *two = MakeStack("Copy of Dup", 1);
    one->open();
    two->open();
    ZVStack *pasted = MakeStack("Dup", 1);
    ZVStackPaste(pasted);
    EXPECT_EQ(Text(pasted->name), "Copy (2) of Dup");
    EXPECT_EQ(pasted->opened, 1u);
    for (ZVStack *stack : {one, two, pasted})
        stack->close();
}

TEST_F(StackTest, ScriptOnlyStacksAndRelativePaths)
{
    ZVStack *stack = MakeStack("so", 0);
    ZVStringRef script = Str("on mouseUp\nend mouseUp");
    ASSERT_TRUE(ZVStackInitScriptOnly(stack, script));
    ZVValueRelease(script);
    EXPECT_NE(stack->stackbits & kZVStackByteScriptOnly, 0);
    // The stack was made without cards, so this one card was created by ZVStackInitScriptOnly.
    EXPECT_EQ(ZVStackCountCards(stack), 1u);
    EXPECT_EQ(Text(stack->script), "on mouseUp\nend mouseUp");

    ZVStringRef path = Str("./pics/a.png");
    ZVStringRef resolved = nullptr;
    // Without a filename there is no folder to resolve against, so the call returns false.
    EXPECT_FALSE(ZVStackResolveRelativePath(stack, path, resolved));
    // The field holds a reference of its own, so the old string is released before the new one
    // takes its place.
    ZVValueRelease(stack->filename);
    stack->filename = Str("/data/stacks/main.zv");
    ASSERT_TRUE(ZVStackResolveRelativePath(stack, path, resolved));
    // The file's name is cut from the stack's path and the leading "./" from the relative one:
    // "/data/stacks/" and "pics/a.png" are joined.
    EXPECT_EQ(Text(resolved), "/data/stacks/pics/a.png");
    ZVValueRelease(resolved);
    // A substack resolves against its main stack's file.
    ZVStack *sub = new ZVStack();
    ZVStackAppendSubstack(stack, sub);
    ASSERT_TRUE(ZVStackResolveRelativePath(sub, path, resolved));
    EXPECT_EQ(Text(resolved), "/data/stacks/pics/a.png");
    ZVValueRelease(resolved);
    ZVValueRelease(path);
}

} // namespace

namespace
{
// Two screens side by side, the second with a task bar at its foot.
struct TwoScreens : ZVDisplay
{
    bool DisplayListCacheable() override { return false; }
    bool GetDisplays(bool, ZVDisplayInfo *&r_displays, uint32_t &r_count) override
    {
        // A fresh array is allocated on each call and not kept here, so it passes to the caller.
        if (!ZVMemoryAllocate(2 * sizeof(ZVDisplayInfo), r_displays))
            return false;
        r_displays[0] = {0, {0, 0, 640, 480}, {0, 0, 640, 480}, 1.0f};
        // Rectangles are x, y, width and height. The working area is 40 pixels shorter than the
        // screen, 560 against 600, for the task bar.
        r_displays[1] = {1, {640, 0, 800, 600}, {640, 0, 800, 560}, 1.0f};
        r_count = 2;
        return true;
    }
};

TEST_F(StackTest, TheScreenIsTheOneThatHoldsMostOfTheStack)
{
    InstallScriptServices();
    TwoScreens display;
    ZVDisplay *saved = ZVDisplayCurrent;
    ZVDisplayCurrent = &display;
    ZVStack *stack = MakeStack("s", 1);
    struct Case
    {
        ZVRectangle rect;
        const char *screen;
    };
    const Case cases[] = {
        {{100, 100, 200, 200}, "1"},
        {{700, 100, 200, 200}, "2"},
        {{600, 100, 200, 200}, "2"},  // 40 pixels on the first, 160 on the second
        {{500, 100, 200, 200}, "1"},  // 140 and 60
        {{2000, 50, 100, 100}, "2"},  // on none: the nearest
        {{-900, 50, 100, 100}, "1"},
        {{700, 570, 100, 100}, "2"},  // below the second's working area, its centre the nearest
    };
    for (const Case &c : cases)
    {
        // The rectangle is written straight to the field of a closed stack, so the script's answer
        // depends on these numbers alone.
        stack->rect = c.rect;
        EXPECT_EQ(RunStackTest(stack, "on test\n  put the screen of this stack\nend test\n"), c.screen)
            << c.rect.x << "," << c.rect.y;
    }
    // It can only be read.
    EXPECT_EQ(RunStackTest(stack, "on test\n  try\n    set the screen of this stack to 1\n  catch e\n"
                                  "    put item 1 of e\n  end try\nend test\n"),
              "361");
    // Scripts see left, top, right and bottom, not sizes: the second screen's right edge is 640 +
    // 800 = 1440. The screens come one to a line.
    EXPECT_EQ(RunStackTest(stack, "on test\n  put the screenrects & \";\" & the working screenrects\nend test\n"),
              "0,0,640,480\n640,0,1440,600;0,0,640,480\n640,0,1440,560");
    ZVDisplayCurrent = saved;
    ZVDisplayClearScreens();
}
} // namespace
