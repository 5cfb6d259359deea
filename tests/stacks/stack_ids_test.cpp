// The id counter and the id cache of a stack: capacities grow through the prime table, removed
// objects leave marks that later insertions reuse, and every stored object is found again.
#include "stack_fixture.h"

#include <memory>

#include "stacks/object_references.h"
#include "support/dispatch_hosts.h"
#include "support/wired_scope.h"

using namespace stacktest;

namespace
{

class StackIdsTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    std::vector<std::unique_ptr<TestControl>> objects;

    void SetUp() override
    {
        StackFixture::SetUp();
        stack = MakeStack("s", 0);
    }
    void TearDown() override
    {
        ZVStackIdCacheDestroy(stack);
        objects.clear();
        StackFixture::TearDown();
    }
    // Objects with the stack's next ids, not placed anywhere.
    TestControl *Make()
    {
        objects.push_back(std::make_unique<TestControl>());
        objects.back()->id = ZVStackNextId(stack);
        return objects.back().get();
    }
};

TEST_F(StackIdsTest, NewIdsFollowTheCounter)
{
    stack->id = 1001;
    EXPECT_EQ(ZVStackNextId(stack), 1002u);
    EXPECT_EQ(stack->id, 1002u);
    stack->id = UINT32_MAX;
    EXPECT_EQ(ZVStackNextId(stack), 0u);
}

TEST_F(StackIdsTest, CapacitiesGrowThroughThePrimes)
{
    EXPECT_EQ(ZVStackIdCacheLookup(stack, 5), nullptr);
    EXPECT_EQ(ZVStackIdCacheCapacity(stack), 0u);
    // The first three fit a new cache of 3; the fourth grows it to 7, the eighth to 13.
    const uint32_t capacities[] = {3, 3, 3, 7, 7, 7, 7, 13};
    for (uint32_t expected : capacities)
    {
        TestControl *object = Make();
        ZVStackIdCacheAdd(stack, object);
        EXPECT_EQ(ZVStackIdCacheCapacity(stack), expected);
        EXPECT_NE(object->cacheflags & kZVObjectCacheFlagInIdCache, 0);
    }
    for (auto &object : objects)
        EXPECT_EQ(ZVStackIdCacheLookup(stack, object->id), object.get());
}

TEST_F(StackIdsTest, RemovedSlotsAreReusedAndRemovalIsIdempotent)
{
    for (int i = 0; i < 7; i++)
        ZVStackIdCacheAdd(stack, Make());
    ASSERT_EQ(ZVStackIdCacheCapacity(stack), 7u);
    // A full table with deleted slots takes new objects into them instead of growing.
    TestControl *gone1 = objects[2].get(), *gone2 = objects[5].get();
    ZVStackIdCacheRemove(stack, gone1);
    ZVStackIdCacheRemove(stack, gone2);
    EXPECT_EQ(gone1->cacheflags & kZVObjectCacheFlagInIdCache, 0);
    EXPECT_EQ(ZVStackIdCacheLookup(stack, gone1->id), nullptr);
    // Removing what is not stored does nothing, adding what is stored does nothing.
    ZVStackIdCacheRemove(stack, gone1);
    TestControl *never = Make();
    ZVStackIdCacheRemove(stack, never);
    ZVStackIdCacheAdd(stack, objects[0].get());
    ZVStackIdCacheAdd(stack, never);
    ZVStackIdCacheAdd(stack, gone1);
    EXPECT_EQ(ZVStackIdCacheCapacity(stack), 7u);
    for (auto &object : objects)
        if (object.get() != gone2)
            EXPECT_EQ(ZVStackIdCacheLookup(stack, object->id), object.get());
    // The table is full again: the next one grows it, and the marks vanish.
    ZVStackIdCacheAdd(stack, gone2);
    EXPECT_EQ(ZVStackIdCacheCapacity(stack), 13u);
    for (auto &object : objects)
        EXPECT_EQ(ZVStackIdCacheLookup(stack, object->id), object.get());
}

// Many objects in and half of them out again, with ids far apart as well as adjacent: what stays
// is found, what left is not, and destroying the cache clears every cached bit.
TEST_F(StackIdsTest, ManyObjectsAreFoundUntilTheyLeave)
{
    for (int i = 0; i < 3000; i++)
    {
        TestControl *object = Make();
        if (i % 3 == 0)
            object->id = uint32_t(i) * 40503u + 7u;
        ZVStackIdCacheAdd(stack, object);
    }
    // Full at 2803, the table grows to the first capacity chosen for 2804 or more.
    EXPECT_EQ(ZVStackIdCacheCapacity(stack), 7351u);
    for (size_t i = 0; i < objects.size(); i += 2)
        ZVStackIdCacheRemove(stack, objects[i].get());
    for (size_t i = 0; i < objects.size(); i++)
        EXPECT_EQ(ZVStackIdCacheLookup(stack, objects[i]->id), i % 2 == 0 ? nullptr : objects[i].get()) << i;
    ZVStackIdCacheDestroy(stack);
    EXPECT_EQ(ZVStackIdCacheLookup(stack, objects[1]->id), nullptr);
    for (auto &object : objects)
        EXPECT_EQ(object->cacheflags & kZVObjectCacheFlagInIdCache, 0);
}

// Lookups by id fall back to the rings and cache what they find; a card counts only as a card.
TEST_F(StackIdsTest, LookupsCacheWhatTheRingsGive)
{
    ZVCard *card = nullptr;
    ASSERT_TRUE(ZVStackCreateCard(stack, card));
    TestControl *button = Place(stack, card, kZVObjectTypeButton, "b");
    ZVStackIdCacheDestroy(stack);
    EXPECT_EQ(ZVStackFindControlById(stack, kZVObjectTypeControl, card->id), nullptr);
    EXPECT_EQ(ZVStackFindCard(stack, card->id), card);
    EXPECT_EQ(ZVStackIdCacheLookup(stack, card->id), card);
    EXPECT_EQ(ZVStackFindCard(stack, button->id), nullptr);
    EXPECT_EQ(ZVStackFindControlById(stack, kZVObjectTypeButton, button->id), button);
    EXPECT_EQ(ZVStackIdCacheLookup(stack, button->id), button);
    EXPECT_EQ(ZVStackFindControlById(stack, kZVObjectTypeControl, 0), nullptr);
}

// Cards and clips by chunk selector, the navigation filter counting.
TEST_F(StackIdsTest, CardsAndClipsBySelector)
{
    ZVCard *made = nullptr;
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(ZVStackCreateCard(stack, made));
    ZVCard *cards[3] = {ZVStackGetCardByNumber(stack, 1), ZVStackGetCardByNumber(stack, 2),
                        ZVStackGetCardByNumber(stack, 3)};
    ZVObjectSetNameFromCString(cards[1], "Two");
    stack->curcard = cards[2];
    std::string second_id = std::to_string(cards[1]->id);
    struct Case
    {
        ZVChunkType selector;
        const char *value;
        bool marked_only; // navigation limited to marked cards (only card 1 is)
        int expected;     // the card's index, -1 none
    };
    const Case cases[] = {
        {kZVChunkTypeThis, nullptr, false, 2},
        {28, "window", false, 2},
        {28, "Window", false, -1}, // only exactly so
        {28, "0", false, -1},
        {28, "2", false, 1},
        {28, "two", false, 1},
        {27, second_id.c_str(), false, 1},
        {27, "x", false, -1},
        {kZVChunkTypeFirst, nullptr, false, 0},
        {kZVChunkTypeLast, nullptr, false, 2},
        {kZVChunkTypeMiddle, nullptr, false, 1},
        // Next from the last card wraps round; previous goes back.
        {kZVChunkTypeNext, nullptr, false, 0},
        {kZVChunkTypePrev, nullptr, false, 1},
        // Under the filter only card 1 counts.
        {kZVChunkTypeNext, nullptr, true, 0},
        {kZVChunkTypeLast, nullptr, true, 0},
        {kZVChunkTypeAny, nullptr, true, 0},
        {28, "2", true, -1},
    };
    ZVCardSetMarked(cards[0], true);
    for (const Case &c : cases)
    {
        if (c.marked_only)
            stack->state |= kZVStackStateMarked;
        ZVStringRef value = c.value != nullptr ? Str(c.value) : nullptr;
        ZVCard *card = ZVStackFindCard(stack, c.selector, value, kZVObjectTypeCard);
        ZVValueRelease(value);
        stack->state &= ~kZVStackStateMarked;
        EXPECT_EQ(card, c.expected < 0 ? nullptr : cards[c.expected]) << c.selector << " " << (c.value ? c.value : "");
    }
    // With the current card the only one passing, next and previous give none.
    stack->curcard = cards[0];
    stack->state |= kZVStackStateMarked;
    EXPECT_EQ(ZVStackFindCard(stack, kZVChunkTypeNext, nullptr, kZVObjectTypeCard), nullptr);
    EXPECT_EQ(ZVStackFindCard(stack, kZVChunkTypePrev, nullptr, kZVObjectTypeCard), nullptr);
    // Any over no marked card is none, never a pick below zero.
    ZVCardSetMarked(cards[0], false);
    EXPECT_EQ(ZVStackFindCard(stack, kZVChunkTypeAny, nullptr, kZVObjectTypeCard), nullptr);
    stack->state &= ~kZVStackStateMarked;
    EXPECT_EQ(ZVStackFindCard(stack, kZVChunkTypeThis, nullptr, kZVObjectTypeStack), nullptr);

    // No clips: any is none as well; next and previous never name a clip.
    EXPECT_EQ(ZVStackFindClip(stack, kZVChunkTypeAny, nullptr, kZVObjectTypeAudioClip), nullptr);
    TestControl *clip = new TestControl(kZVObjectTypeAudioClip);
    ZVObjectSetNameFromCString(clip, "beep");
    ZVStackAppendAudioClip(stack, clip);
    ZVStringRef beep = Str("beep");
    EXPECT_EQ(ZVStackFindClip(stack, 28, beep, kZVObjectTypeAudioClip), clip);
    ZVValueRelease(beep);
    EXPECT_EQ(ZVStackFindClip(stack, kZVChunkTypeAny, nullptr, kZVObjectTypeAudioClip), clip);
    EXPECT_EQ(ZVStackFindClip(stack, kZVChunkTypeNext, nullptr, kZVObjectTypeAudioClip), nullptr);
    EXPECT_EQ(ZVStackFindClip(stack, kZVChunkTypeAny, nullptr, kZVObjectTypeVideoClip), nullptr);
}

// A stack without cards gets one when a card is looked up; any card of one card is that card.
TEST_F(StackIdsTest, ACardIsMadeForALookupInAnEmptyStack)
{
    ASSERT_EQ(stack->cards, nullptr);
    ZVCard *card = ZVStackFindCard(stack, kZVChunkTypeAny, nullptr, kZVObjectTypeCard);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(stack->curcard, card);
    EXPECT_EQ(ZVStackCountCards(stack), 1u);
}

// Controls by name through the control ring, clips by id, number and name, stacks by
// alternate id and by the id of their window.
TEST_F(StackIdsTest, ControlsClipsAndStacksByNameAndId)
{
    ZVCard *card = nullptr;
    ASSERT_TRUE(ZVStackCreateCard(stack, card));
    TestControl *ok = Place(stack, card, kZVObjectTypeButton, "OK");
    Place(stack, card, kZVObjectTypeField, "Ok");
    EXPECT_EQ(ZVStackFindControlByName(stack, kZVObjectTypeControl, ZVNameLookupCString("ok")), ok);
    EXPECT_NE(ZVStackFindControlByName(stack, kZVObjectTypeField, ZVNameLookupCString("ok")), ok);
    EXPECT_EQ(ZVStackFindControlByName(stack, kZVObjectTypeImage, ZVNameLookupCString("ok")), nullptr);

    TestControl *clips[2];
    for (int i = 0; i < 2; i++)
    {
        clips[i] = new TestControl(kZVObjectTypeVideoClip);
        clips[i]->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(clips[i], i == 0 ? "intro" : "outro");
        ZVStackAppendVideoClip(stack, clips[i]);
    }
    EXPECT_EQ(ZVStackFindClipById(stack, kZVObjectTypeVideoClip, clips[1]->id), clips[1]);
    EXPECT_EQ(ZVStackFindClipById(stack, kZVObjectTypeAudioClip, clips[1]->id), nullptr);
    struct Case
    {
        const char *value;
        int expected;
    };
    const Case cases[] = {{"1", 0}, {"2", 1}, {"3", -1}, {"0", -1}, {"OUTRO", 1}, {"none", -1}};
    for (const Case &c : cases)
    {
        ZVObject *clip = nullptr;
        ZVStringRef value = Str(c.value);
        EXPECT_EQ(ZVStackFindClipByNameOrNumber(stack, kZVObjectTypeVideoClip, value, clip), c.expected >= 0) << c.value;
        EXPECT_EQ(clip, c.expected >= 0 ? clips[c.expected] : nullptr) << c.value;
        ZVValueRelease(value);
    }

    ZVStack *sub = new ZVStack();
    sub->altid = 5;
    ZVStackAppendSubstack(stack, sub);
    EXPECT_EQ(ZVStackFindStackById(stack, 5), sub);
    EXPECT_EQ(ZVStackFindStackById(stack, 6), nullptr);
    dispatchhosts::WindowIdsAsNumbers ids;
    ZVWiredScope<ZVDispatchHost> wired(ZVTheDispatchHost, &ids);
    sub->window = reinterpret_cast<ZVWindowRef>(uintptr_t(42));
    EXPECT_EQ(ZVStackFindByWindowId(stack, 42), sub);
    EXPECT_EQ(ZVStackFindByWindowId(stack, 0), nullptr);
    sub->window = nullptr;
}

} // namespace
