// Pickles of real stacks and cards: round trips in each format, the three renditions of the
// older format, and refusal of cut or lying units (every cut of a pickle fails cleanly).
#include "objects/object_pickle.h"

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "system/mode_hooks.h"
#include "modules/global_properties.h"
#include "objects/object_services_install.h"
#include "objects/property_sets.h"
#include "script/error_list.h"
#include "script/variable.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "objects/stack_object_services.h"

#include <gtest/gtest.h>

#include "stack_file_fixture.h"

#include <string>
#include <vector>

namespace
{
// Replaces both texts of an object. The old script reference is released first because the create
// call writes the new string straight into the same field.
void SetNameAndScript(ZVObject *object, const char *name, const char *script)
{
    ZVObjectSetNameFromCString(object, name);
    ZVValueRelease(object->script);
    ZVStringCreateWithCString(script, object->script);
}

// Folds name, script, x and width into one string, so a single comparison covers them; the stack
// from SetUp ends in "|10,300". The y and height of the rectangle are not compared.
std::string Describe(ZVObject *object)
{
    return StringText(ZVNameGetString(object->name)) + "|" + StringText(object->script) + "|" +
           std::to_string(object->rect.x) + "," + std::to_string(object->rect.width);
}

// Counts the nodes of a circular list, 0 for null. The test comes after the step because the walk
// starts on the node that also ends it; testing first would count nothing.
uint32_t RingCount(ZVObject *ring)
{
    uint32_t count = 0;
    ZVObject *node = ring;
    if (node != nullptr)
        do
        {
            count++;
            node = ZVDLListNext(node);
        } while (node != ring);
    return count;
}

// Removes the head until the ring is empty, deleting each node once it is unlinked. A null ring is
// accepted, which the loop over refused cuts relies on.
void DeleteRing(ZVObject *ring)
{
    while (ring != nullptr)
        ZVObjectDelete(ZVDLListRemove(ring, ring));
}

class PickleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The foundation and the error lists come up before any object is made, and TearDown takes
        // them down in reverse order after the stack is gone.
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVObjectModelInstallServices();
        ZVStacksInstallServices();
        ZVStackFileVersion = 7000;
        stack = new ZVStack();
        SetNameAndScript(stack, "Main", "on openStack\nbeep\nend openStack");
        stack->rect = {10, 20, 300, 200};
        for (int i = 1; i <= 2; i++)
        {
            ZVCard *made = nullptr;
            ASSERT_TRUE(ZVStackCreateCard(stack, made));
            // The bytes C3 A9 lie outside ASCII, so the card round trips also check that such text
            // survives.
            SetNameAndScript(made, ("Card " + std::to_string(i)).c_str(), "on openCard\nput \"caf\xC3\xA9\"\nend openCard");
            made->rect = {0, 0, 300, 200};
        }
        // A borrowed pointer to the first card of the stack's ring; TearDown deletes only the
        // stack.
        card = stack->cards;
    }
    void TearDown() override
    {
        ZVObjectDelete(stack);
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }
    // Copies the bytes, so the vector stays valid after the data is released.
    std::vector<uint8_t> Bytes(ZVDataRef data)
    {
        const uint8_t *p = ZVDataGetBytePointer(data);
        return std::vector<uint8_t>(p, p + ZVDataGetByteCount(data));
    }

    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
};
} // namespace

TEST_F(PickleTest, ACardRoundTripsInBothFormats)
{
    for (bool older : {false, true})
    {
        ZVPickleContext *context = ZVPickleContextCreate(older);
        ASSERT_NE(context, nullptr);
        ZVObjectPickle(context, card, card->id);
        ZVObjectPickle(context, ZVDLListNext(card), 0);
        ZVDataRef data = nullptr;
        ASSERT_TRUE(ZVPickleContextFinish(context, data)) << older;
        std::vector<uint8_t> bytes = Bytes(data);
        // Eight bytes of tag and four of length must be there before they are read.
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), older ? "TMBR2700" : "TMBR7000");
        ZVObject *ring = ZVObjectUnpickle(data, stack);
        ASSERT_NE(ring, nullptr) << older;
        EXPECT_EQ(RingCount(ring), 2u);
        EXPECT_EQ(ring->gettype(), kZVObjectTypeCard);
        EXPECT_EQ(Describe(ring), Describe(card));
        // Comparing the second card as well shows that the ring keeps the order of pickling.
        EXPECT_EQ(Describe(ZVDLListNext(ring)), Describe(ZVDLListNext(card)));
        DeleteRing(ring);
        ZVValueRelease(data);
    }
}

TEST_F(PickleTest, TheOlderFormatHoldsThreeRenditionsOfOneObject)
{
    ZVPickleContext *context = ZVPickleContextCreate(true);
    ZVObjectPickle(context, card, 0);
    ZVDataRef data = nullptr;
    ASSERT_TRUE(ZVPickleContextFinish(context, data));
    std::vector<uint8_t> bytes = Bytes(data);
    std::string text(bytes.begin(), bytes.end());
    size_t count = 0;
    for (size_t at = text.find("openCard"); at != std::string::npos; at = text.find("openCard", at + 1))
        count++;
    // Each rendition holds the script once (as the handler's start and its end).
    EXPECT_EQ(count, 6u);
    // The length is stored high byte first and leaves out the 12 bytes of tag and length: 00 00 01
    // 02 means 258, for a unit of 270 bytes. A match with the whole size shows that the three
    // renditions share one unit.
    uint32_t length = (uint32_t(bytes[8]) << 24) | (uint32_t(bytes[9]) << 16) | (uint32_t(bytes[10]) << 8) | bytes[11];
    EXPECT_EQ(length + 12, bytes.size());
    ZVValueRelease(data);
}

TEST_F(PickleTest, AStackRoundTripsWithItsCards)
{
    ZVDataRef data = nullptr;
    ASSERT_TRUE(ZVObjectPickleToData(stack, 0, data));
    ZVObject *ring = ZVObjectUnpickle(data, nullptr);
    ASSERT_NE(ring, nullptr);
    // The type must be settled before the cast below, which checks nothing itself.
    ASSERT_EQ(ring->gettype(), kZVObjectTypeStack);
    ZVStack *copy = reinterpret_cast<ZVStack *>(ring);
    EXPECT_EQ(Describe(copy), Describe(stack));
    EXPECT_EQ(ZVStackCountCards(copy), 2u);
    DeleteRing(ring);
    ZVValueRelease(data);
}

TEST_F(PickleTest, CutOrLyingUnitsAreRefusedAsAWhole)
{
    ZVPickleContext *context = ZVPickleContextCreate(false);
    ZVObjectPickle(context, card, 0);
    ZVObjectPickle(context, ZVDLListNext(card), 0);
    ZVDataRef data = nullptr;
    ASSERT_TRUE(ZVPickleContextFinish(context, data));
    std::vector<uint8_t> bytes = Bytes(data);
    ZVValueRelease(data);
    // Every cut but the one between the units fails (eleven bytes of a valid start among them).
    size_t first_unit = 12 + ((size_t(bytes[8]) << 24) | (size_t(bytes[9]) << 16) | (size_t(bytes[10]) << 8) | bytes[11]);
    // With a first length of 88, first_unit is 100: cuts at 99 and 101 must give null, while 100
    // leaves one whole unit and gives a ring. The full size is left to the last check.
    for (size_t cut = 1; cut < bytes.size(); cut++)
    {
        ZVObject *ring = ZVObjectUnpickleBytes(bytes.data(), uint32_t(cut), nullptr);
        EXPECT_EQ(ring != nullptr, cut == first_unit) << cut;
        DeleteRing(ring);
    }
    std::vector<uint8_t> lying = bytes;
    lying[11] = uint8_t(lying[11] + 1); // a length past the unit's end
    EXPECT_EQ(ZVObjectUnpickleBytes(lying.data(), uint32_t(lying.size()), nullptr), nullptr);
    std::vector<uint8_t> bad_magic = bytes;
    // Changes the last character of the tag, so TMBR7000 reads TMBR7001.
    bad_magic[7] = '1';
    EXPECT_EQ(ZVObjectUnpickleBytes(bad_magic.data(), uint32_t(bad_magic.size()), nullptr), nullptr);
    // The undamaged bytes still give both cards, so the refusals above come from the damage alone.
    ZVObject *ring = ZVObjectUnpickleBytes(bytes.data(), uint32_t(bytes.size()), nullptr);
    EXPECT_EQ(RingCount(ring), 2u);
    DeleteRing(ring);
}
