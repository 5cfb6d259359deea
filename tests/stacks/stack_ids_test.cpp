// The id counter and the id cache of a stack: capacities grow through the prime table, removed
// objects leave marks that later insertions reuse, and every stored object is found again.
#include "stack_fixture.h"

#include <memory>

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

} // namespace
