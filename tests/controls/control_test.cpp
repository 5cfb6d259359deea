// The control base on cards: its script properties (margins, layer mode, tooltip, effects), its
// record with the effects stream and the layer-mode byte, placement, cloning, deletion and undo,
// and the handle geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "controls/controls_install.h"
#include "stacks/control.h"
#include "stacks/control_effects.h"
#include "stacks/control_properties.h"
#include "stacks/control_scrollbars.h"
#include "stacks/control_tracking.h"
#include "engine/engine.h"
#include <vector>
#include "objects/object_appearance.h"
#include "objects/selection.h"
#include "stacks/stack_fixture.h"

using namespace stacktest;

namespace
{
// A control class of the tests' own: a button that copies itself.
class PlainControl : public ZVControl
{
public:
    // Set at construction, so the same class can stand for a button or a scrollbar; both gettype
    // and gettypename answer from it.
    ZVObjectType type;
    explicit PlainControl(ZVObjectType t = kZVObjectTypeButton) : type(t) {}
    // The base part is copied by ZVControl's own copy constructor. The type has to be passed on
    // here, or a cloned scrollbar would not keep its kind.
    PlainControl(const PlainControl &source) : ZVControl(source), type(source.type) {}
    ZVObjectType gettype() override { return type; }
    const char *gettypename() override { return ZVControlTypeName(type); }
    // Copies through the copy constructor and attaches only on request. Without attach the caller
    // gets a control with id 0 that this method has put on no card.
    ZVControl *clone(bool attach, int16_t placement, bool invisible) override
    {
        PlainControl *copy = new PlainControl(*this);
        // The copy must not share the source's id. ZVControlAttachToParent leaves a control with a
        // nonzero id, which the placement test checks on a fresh one.
        copy->id = 0;
        if (attach)
            ZVControlAttachToParent(copy, placement, invisible);
        return copy;
    }
};

// Every test starts with a fresh stack of one card holding one button, "OK". Changes to the button
// last for the whole test, so rows of a table can build on each other, but they do not reach the
// next test.
class ControlTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
    PlainControl *button = nullptr;

    // The base fixture goes first, then the script services and controls, and only then the stack.
    // The default stack is set last because the scripts say "button 1" without naming a stack.
    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        ZVControlsInitialize();
        stack = MakeStack<ListeningStack>("Main", 1);
        card = ZVStackGetCardByNumber(stack, 1);
        button = Place<PlainControl>(stack, card, kZVObjectTypeButton, "OK");
        // Many expected numbers below come from this rectangle. It covers x 10 to 110 and y 20 to
        // 120, so (50, 50) is inside it and (5, 5) is not.
        button->rect = {10, 20, 100, 100};
        ZVDefaultStack = stack;
    }

    // Runs the lines as the body of a handler and returns what they put. A script error is caught
    // and comes back as "error " and its number, so a table can expect "error 351" like any other
    // text. A body that puts nothing gives an empty string.
    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e into r\nput r\nend "
                                       "try\nend test\n");
    }
};

struct Case
{
    const char *body;
    // Compared as a whole string with the result of Run, so it is either the exact output or
    // "error <number>".
    const char *expected;
};

// The rows share one button and must stay in this order: "2468" reads the margins the row before
// it set, and "5,5,10,5" needs the single 5 spread to all four sides first. Four equal margins
// read back as one number. Two items or a non-number give 351. The last row shows that the refused
// "container" left "scrolling" in place.
TEST_F(ControlTest, MarginsTooltipAndLayerModeFromScripts)
{
    const Case cases[] = {
        {"put the margins of button 1", "4"},
        {"set the margins of button 1 to \"2,4,6,8\"\nput the margins of button 1", "2,4,6,8"},
        {"put the leftmargin of button 1 & the topmargin of button 1 & the rightmargin of button 1 & "
         "the bottommargin of button 1",
         "2468"},
        {"set the margins of button 1 to 5\nput the margins of button 1", "5"},
        {"set the rightmargin of button 1 to 10\nput the margins of button 1", "5,5,10,5"},
        {"set the margins of button 1 to \"1,2\"", "error 351"},
        {"set the margins of button 1 to \"a\"", "error 351"},
        {"set the tooltip of button 1 to \"Hello\"\nput the tooltip of button 1", "Hello"},
        {"put the layermode of button 1", "static"},
        {"set the layermode of button 1 to \"dynamic\"\nput the layermode of button 1", "dynamic"},
        {"set the layermode of button 1 to \"scrolling\"\nput the layermode of button 1", "scrolling"},
        {"set the layermode of button 1 to \"container\"", "error 743"},
        {"put the layermode of button 1", "scrolling"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
}

// The rows build on each other. Setting only the size creates the drop shadow, and the other keys
// then read as defaults. A key that exists but does not belong to the effect gives 687, an unknown
// one 686. Opacity and distance are held to their limits (300 becomes 255, 40000 becomes 32767),
// while the angle wraps: 370 - 360 = 10.
TEST_F(ControlTest, EffectPropertiesFromScripts)
{
    const Case cases[] = {
        {"put the dropshadow of button 1", ""},
        {"put the outerglow[\"knockout\"] of button 1", "error 687"},
        {"put the dropshadow[\"nonsense\"] of button 1", "error 686"},
        {"set the dropshadow[\"size\"] of button 1 to 7\nput the dropshadow[\"size\"] of button 1", "7"},
        {"get the dropshadow of button 1\nput the keys of it into k\nsort lines of k\nreplace return with \",\" in k\nput k",
         "angle,blendmode,color,distance,filter,knockout,opacity,size,spread"},
        {"get the dropshadow of button 1\nput it[\"color\"] & \"/\" & it[\"opacity\"] & \"/\" & it[\"blendmode\"] & "
         "\"/\" & it[\"filter\"] & \"/\" & it[\"spread\"] & \"/\" & it[\"angle\"] & \"/\" & it[\"distance\"] & \"/\" "
         "& it[\"knockout\"]",
         "0,0,0/191/normal/box3pass/0/60/5/true"},
        {"set the dropshadow[\"opacity\"] of button 1 to 300\nput the dropshadow[\"opacity\"] of button 1", "255"},
        {"set the dropshadow[\"distance\"] of button 1 to 40000\nput the dropshadow[\"distance\"] of button 1",
         "32767"},
        {"set the dropshadow[\"angle\"] of button 1 to 370\nput the dropshadow[\"angle\"] of button 1", "10"},
        {"set the dropshadow[\"filter\"] of button 1 to \"fuzzy\"", "error 854"},
        {"set the outerglow[\"range\"] of button 1 to 9\nput the outerglow[\"range\"] of button 1", "9"},
        {"put the outerglow[\"source\"] of button 1", "error 687"},
        {"set the innerglow[\"source\"] of button 1 to \"center\"\nput the innerglow[\"source\"] of button 1",
         "center"},
        {"set the coloroverlay[\"color\"] of button 1 to \"10,20,30\"\nput the coloroverlay[\"color\"] of button 1",
         "10,20,30"},
        {"get the coloroverlay of button 1\nput the keys of it into k\nsort lines of k\nreplace return with \",\" in k\nput k",
         "blendmode,color,opacity"},
        {"put \"size\" into a[\"size\"]\nput 12 into a[\"size\"]\nset the innerglow of button 1 to a\n"
         "put the innerglow[\"size\"] of button 1",
         "12"},
        {"set the innershadow of button 1 to empty\nput the innershadow of button 1", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    // Removing every effect frees the record.
    Run("set the dropshadow of button 1 to empty\nset the outerglow of button 1 to empty\n"
        "set the innerglow of button 1 to empty\nset the coloroverlay of button 1 to empty");
    // The last row of the table has already emptied the inner shadow and the script above empties
    // the other four, so no effect is left. The record must then be gone altogether, not kept with
    // its flags at zero.
    EXPECT_EQ(button->bitmapeffects, nullptr);
}

// The stream as bytes: the five blocks in their stream order and bit layout.
TEST(BitmapEffectsStream, WritesBlocksInStreamOrderAndReadsThemBack)
{
    ZVObjectBitmapEffects effects = {};
    // One bit for each of the five kinds, bit n for effects[n]; with all set, every block is
    // written.
    effects.flags = 0x1F;
    // Each colour ends in its own kind (0x30 to 0x34), so a block in the stream can be recognised
    // by its last colour byte.
    for (uint32_t kind = 0; kind < kZVBitmapEffectKindCount; kind++)
        effects.effects[kind] = {0x80102030u + kind, 0, 0, 0};
    // Drop shadow: blend 1, filter 2, size 9, spread 3, angle 300; distance 7, knockout.
    effects.effects[kZVBitmapEffectKindDropShadow].parameters = 1 | 2 << 4 | 9 << 7 | 3 << 15 | 300u << 23;
    // In memory the shadow's parameters hold blend from bit 0, filter from bit 4, size from bit 7,
    // spread from bit 15 and angle from bit 23. The angle needs nine bits for 300 and so reaches
    // bit 31. Distance and knockout have fields of their own here but share two bytes in the
    // stream.
    effects.effects[kZVBitmapEffectKindDropShadow].distance = 7;
    effects.effects[kZVBitmapEffectKindDropShadow].knockout = 1;
    // Outer glow: range 200, source center.
    effects.effects[kZVBitmapEffectKindOuterGlow].parameters = 4 << 7 | 200u << 23 | 1u << 31;
    effects.effects[kZVBitmapEffectKindColorOverlay].parameters = 1; // multiply
    // Four bytes of length and flags, then 10 for a shadow, 8 for a glow and 5 for the overlay, 45
    // in all.
    ASSERT_EQ(ZVBitmapEffectsStreamSize(&effects), 4u + 10 + 8 + 10 + 8 + 5);
    uint8_t bytes[64];
    ASSERT_TRUE(ZVBitmapEffectsWriteBytes(&effects, bytes, sizeof bytes));
    // The length comes first, high byte first, and counts its own two bytes: 0, 45. The flags
    // follow as 0, 0x1F, then the drop shadow's colour from its highest byte.
    const uint8_t head[] = {0, 45, 0, 0x1F, 0x80, 0x10, 0x20, 0x30};
    EXPECT_EQ(memcmp(bytes, head, sizeof head), 0);
    // Shadow parameters in stream order: angle 0-8, spread 9-16, size 17-24, filter 25-27, blend 28-31.
    uint32_t word = uint32_t(bytes[8]) << 24 | bytes[9] << 16 | bytes[10] << 8 | bytes[11];
    // The same five numbers as in memory, but in the opposite order, with the angle lowest and the
    // blend highest. Writing the memory word unchanged would fail here.
    EXPECT_EQ(word, 300u | 3u << 9 | 9u << 17 | 2u << 25 | 1u << 28);
    // Knockout is the lowest bit and the distance sits above it: 7 * 2 + 1 = 15.
    EXPECT_EQ(bytes[12] << 8 | bytes[13], 7 * 2 + 1);
    // The outer glow follows the drop shadow: source bit 0, range 1-8, size 17-24.
    EXPECT_EQ(bytes[17], 0x30 + 2);
    // The drop shadow takes bytes 4 to 13 and the glow's colour 14 to 17, so its parameters start
    // at 18. The colour byte 0x32 checked above shows kind 2 in second place: the stream order is
    // not the order of the kinds.
    word = uint32_t(bytes[18]) << 24 | bytes[19] << 16 | bytes[20] << 8 | bytes[21];
    EXPECT_EQ(word, 1u | 200u << 1 | 4u << 17);
    // The overlay's blend is the upper four bits of its last byte: multiply is 16.
    EXPECT_EQ(bytes[44], 16);

    ZVObjectBitmapEffects *read = nullptr;
    uint32_t consumed = 0;
    ASSERT_TRUE(ZVBitmapEffectsReadBytes(bytes, 45, read, consumed));
    // The count is that of the whole stream with its header, which is where a caller goes on
    // reading.
    EXPECT_EQ(consumed, 45u);
    EXPECT_EQ(read->flags, effects.flags);
    // Comparing by kind shows that the reader puts each block back at its own index and turns the
    // bit order round again.
    for (uint32_t kind = 0; kind < kZVBitmapEffectKindCount; kind++)
    {
        const ZVBitmapEffect &a = read->effects[kind], &b = effects.effects[kind];
        EXPECT_EQ(a.color, b.color) << kind;
        EXPECT_EQ(a.parameters, b.parameters) << kind;
        EXPECT_EQ(a.distance, b.distance) << kind;
        EXPECT_EQ(a.knockout, b.knockout) << kind;
    }
    ZVBitmapEffectsFree(read);
}

// The flags 0x11 announce bit 0, the drop shadow, and bit 4, the overlay, so a valid length is at
// least 4 + 10 + 5 = 19. Most of the bytes are zero, since only the length rules are tested.
TEST(BitmapEffectsStream, LengthsThatDoNotCoverTheBlocksFailAndLongerOnesAreSkipped)
{
    // A drop shadow and an overlay announced: 4 + 10 + 5 bytes.
    uint8_t bytes[32] = {0, 19, 0, 0x11};
    struct LengthCase
    {
        uint8_t length;
        // Kept apart from the length so that each can fail alone: 18 of 32 fails although the
        // bytes are there, 19 of 18 fails although the length covers the blocks.
        uint32_t available;
        bool reads;
    };
    const LengthCase cases[] = {
        {19, 19, true},  // exact
        {25, 25, true},  // six bytes a later version appended, skipped
        {18, 32, false}, // one short: the overlay would come from the next object's bytes
        {14, 32, false}, // covers the shadow only
        {3, 32, false},  // shorter than its own header
        {19, 18, false}, // more than the record holds
    };
    for (const LengthCase &c : cases)
    {
        bytes[1] = c.length;
        // Starts as null because it is handed to ZVBitmapEffectsFree after failed reads too.
        ZVObjectBitmapEffects *read = nullptr;
        uint32_t consumed = 0;
        EXPECT_EQ(ZVBitmapEffectsReadBytes(bytes, c.available, read, consumed), c.reads) << int(c.length);
        // For the row of 25 this must be 25 and not the 19 bytes understood; otherwise the next
        // read would start inside the skipped bytes.
        if (c.reads)
            EXPECT_EQ(consumed, c.length);
        ZVBitmapEffectsFree(read);
    }
}

TEST(BitmapEffectsAreas, ShadowAndGlowReachOutside)
{
    ZVObjectBitmapEffects effects = {};
    effects.flags = 1;
    // Filter 3, size 5, spread 0, angle 60, distance 5 and knockout on.
    effects.effects[0] = {0xBF000000u, 3u << 4 | 5u << 7 | 60u << 23, 5, 1};
    int32_t dx, dy;
    // Distance 5 at 60 degrees gives 5 * cos 60 = 2.5 and 5 * sin 60 = 4.33, rounded to 3 and 4.
    // Both are positive, so the shadow falls to the right and downwards.
    ZVBitmapEffectGetOffset(effects.effects[0], dx, dy);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, 4);
    // The rectangle moves by the offset (3, 4) and grows by the size 5 on each side: x = 3 - 5 =
    // -2, y = 4 - 5 = -1, width and height 100 + 2 * 5 = 110.
    ZVRectangle clip = ZVBitmapEffectsComputeClip(&effects, {0, 0, 100, 100});
    EXPECT_EQ(clip.x, -2);
    EXPECT_EQ(clip.y, -1);
    EXPECT_EQ(clip.width, 110);
    EXPECT_EQ(clip.height, 110);
    EXPECT_FALSE(ZVBitmapEffectsStayInside(&effects));
    // Only the inner shadow, inner glow and overlay are on. The drop shadow's parameters are still
    // in effects[0], so this also shows that the flag decides and not the stored values.
    effects.flags = 2 | 8 | 16;
    EXPECT_TRUE(ZVBitmapEffectsStayInside(&effects));
    EXPECT_TRUE(ZVBitmapEffectsStayInside(nullptr));
    // A glow of size 4 needs 4 more pixels of content around the clip, within the control.
    effects.flags = 4;
    effects.effects[2].parameters = 4u << 7;
    // x is 50 - 4 = 46 and the width 10 + 2 * 4 = 18. The clip lies well inside the control, so
    // its edges do not cut the area here.
    ZVRectangle needed = ZVBitmapEffectsNeededArea(&effects, {0, 0, 100, 100}, {50, 50, 10, 10});
    EXPECT_EQ(needed.x, 46);
    EXPECT_EQ(needed.width, 18);
}

TEST_F(ControlTest, RecordKeepsEffectsAndLayerMode)
{
    // None of these lines puts anything, so an empty result means that no error was caught.
    ASSERT_EQ(Run("set the dropshadow[\"size\"] of button 1 to 9\nset the layermode of button 1 to \"dynamic\"\n"
                  "set the margins of button 1 to 3"),
              "");
    // Written and read back through the record: effects and layer mode survive.
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(button->save(stream, 0, false), kZVIOStatusNormal);
    void *buffer = nullptr;
    uint32_t length = 0;
    // Closes the stream and hands its bytes to the test, which searches and changes them below and
    // frees them at the end.
    ASSERT_EQ(ZVStreamTakeBufferAndClose(stream, buffer, length), kZVStreamStatusNormal);

    PlainControl copy;
    ZVStreamHandle *input = ZVMemoryStreamCreate(buffer, length);
    ASSERT_EQ(copy.load(input, 7000), kZVIOStatusNormal);
    ZVStreamRelease(input);
    ASSERT_NE(copy.bitmapeffects, nullptr);
    EXPECT_EQ(copy.bitmapeffects->flags, 1u);
    EXPECT_EQ(ZVBitmapEffectGetSize(copy.bitmapeffects->effects[0]), 9u);
    // The mode is in the low three bits; the mask leaves out the others.
    EXPECT_EQ(copy.layermodebits & 7, kZVLayerModeDynamic);

    // The mend: a stream whose length does not cover the drop shadow its flags announce fails
    // the read (it would take the next field's bytes as the shadow's) and installs nothing.
    uint8_t *bytes = static_cast<uint8_t *>(buffer);
    // The start of an effects stream with the drop shadow alone: length 4 + 10 = 14, flags 1.
    // Searching for these four bytes finds the stream without counting through the rest of the
    // record.
    const uint8_t stream_head[] = {0, 14, 0, 1};
    uint8_t *found = std::search(bytes, bytes + length, stream_head, stream_head + 4);
    // Must stop the test when nothing is found, because the next line writes through the pointer.
    ASSERT_NE(found, bytes + length);
    // One byte less than header and shadow need. The buffer is changed in place, so this has to
    // come after the intact record was loaded into copy.
    found[1] = 13;
    PlainControl broken;
    ZVStreamHandle *bad = ZVMemoryStreamCreate(buffer, length);
    EXPECT_NE(broken.load(bad, 7000), kZVIOStatusNormal);
    ZVStreamRelease(bad);
    EXPECT_EQ(broken.bitmapeffects, nullptr);

    // A static control without effects writes no extended base part at all.
    PlainControl plain;
    ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
    ASSERT_EQ(plain.save(out, 0, false), kZVIOStatusNormal);
    void *plain_buffer = nullptr;
    uint32_t plain_length = 0;
    ASSERT_EQ(ZVStreamTakeBufferAndClose(out, plain_buffer, plain_length), kZVStreamStatusNormal);
    EXPECT_LT(plain_length, length);
    ZVMemoryDeallocate(plain_buffer);
    ZVMemoryDeallocate(buffer);
}

TEST_F(ControlTest, PlacementCloneDeleteAndUndo)
{
    // A new control is 128 by 32 at (-1, -1) until placed; kind 3 centres it on its card.
    card->rect = {0, 0, 400, 300};
    PlainControl *fresh = new PlainControl();
    EXPECT_EQ(fresh->rect.width, 128);
    EXPECT_EQ(fresh->rect.height, 32);
    // The owner has to be known before attaching, since the centre is worked out from the card's
    // rectangle: (400 - 128) / 2 = 136 and (300 - 32) / 2 = 134.
    fresh->owner = card;
    ZVControlAttachToParent(fresh, kZVPlacementCenter, false);
    EXPECT_EQ(fresh->rect.x, 136);
    EXPECT_EQ(fresh->rect.y, 134);
    EXPECT_NE(fresh->id, 0u);
    // Placed controls keep their place under kind 3; the clone command's kind moves 32 and 32.
    ZVControl *copy = button->clone(true, kZVPlacementOffset, false);
    ASSERT_NE(copy, nullptr);
    // The source is at (10, 20), so the offset of 32 gives 42 and 52.
    EXPECT_EQ(copy->rect.x, 42);
    EXPECT_EQ(copy->rect.y, 52);
    // The fixture's button, the centred one and the clone.
    EXPECT_EQ(Run("put the number of buttons"), "3");

    // Deleting while a handler of the control runs fails with 347 and leaves it.
    button->inusecount = 1;
    EXPECT_FALSE(button->deleteobject());
    EXPECT_TRUE(HasExecutionError(347));
    button->inusecount = 0;
    EXPECT_TRUE(ZVCardFindRef(card, button) != nullptr);

    // Undo of a deletion restores it; undoing again deletes it again.
    ZVUndoData *data = nullptr;
    ASSERT_TRUE(ZVMemoryNew(data));
    // The kind says what the next undo has to reverse. undo switches it between deleted and
    // restored, so one record serves both directions.
    data->kind = kZVControlUndoDeleted;
    data->layer = 1;
    ZVUndoRecord record;
    record.object = button;
    record.data = data;
    ASSERT_TRUE(button->deleteobject());
    EXPECT_TRUE(ZVCardFindRef(card, button) == nullptr);
    // The deletion took the button off its card, but the object itself is still there, and the
    // record's pointer to it is what undo works with.
    button->undo(&record);
    EXPECT_TRUE(ZVCardFindRef(card, button) != nullptr);
    EXPECT_EQ(data->kind, kZVControlUndoRestored);
    button->undo(&record);
    EXPECT_TRUE(ZVCardFindRef(card, button) == nullptr);
    EXPECT_EQ(data->kind, kZVControlUndoDeleted);
    // An extra undo, so that the button is back on the card for the move below.
    button->undo(&record);
    ZVSellistClearSilently();
    ZVMemoryDelete(data);
    // A move record moves back and forth.
    ZVUndoData move = {};
    move.kind = kZVControlUndoMoved;
    move.dx = 5;
    move.dy = -3;
    // The earlier data has just been freed, so the record must point to the new one before undo is
    // called again.
    record.data = &move;
    button->undo(&record);
    // The first undo takes the move back: 10 - 5 = 5 and 20 - (-3) = 23. The second, with the same
    // record, brings back 10 and 20, so undo has to reverse the record each time.
    EXPECT_EQ(button->rect.x, 5);
    EXPECT_EQ(button->rect.y, 23);
    button->undo(&record);
    EXPECT_EQ(button->rect.x, 10);
    EXPECT_EQ(button->rect.y, 20);
}

TEST_F(ControlTest, HandleSizesFollowTheSmallerSide)
{
    struct HandleCase
    {
        uint16_t width, height, size;
    };
    // The sizes fit a third of the smaller side, held between 3 and 8: 21 / 3 = 7, 24 / 3 = 8, 100
    // stops at 8, and 6 and 2 are raised to 3.
    const HandleCase cases[] = {{100, 100, 8}, {24, 40, 8}, {100, 21, 7}, {100, 6, 3}, {2, 2, 3}};
    for (const HandleCase &c : cases)
    {
        button->rect = {0, 0, c.width, c.height};
        ZVRectangle handles[8];
        ZVControlGetHandleRects(button, handles);
        EXPECT_EQ(handles[0].width, c.size) << c.width << "x" << c.height;
        // The last handle ends at the bottom right corner. On the 2 by 2 button it starts at 2 - 3
        // = -1, so handles of a tiny control reach outside it.
        EXPECT_EQ(handles[7].x, c.width - c.size);
        EXPECT_EQ(handles[7].y, c.height - c.size);
    }
}

TEST_F(ControlTest, FocusBorderOnlyInMotifLook)
{
    button->state |= kZVControlStateFocused;
    // The look is global and is put back at the end, or later tests would run with the Motif look.
    uint16_t look = ZVLookAndFeel;
    ZVLookAndFeel = kZVLookAndFeelWindows95;
    ZVRectangle r = button->geteffectiverect();
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.width, 100);
    ZVLookAndFeel = kZVLookAndFeelMotif;
    r = button->geteffectiverect();
    // The focus border adds 2 pixels on each side: x goes from 10 to 8 and the width from 100 to
    // 104. The state alone does not do this, as the same focused button keeps its own rectangle in
    // the other look.
    EXPECT_EQ(r.x, 8);
    EXPECT_EQ(r.width, 104);
    ZVLookAndFeel = look;
}

TEST_F(ControlTest, APressedControlThatLosesThePointerIsReleased)
{
    ZVStringRef script = Str("on mouseRelease\nput \"released \" & the paramCount into msg\nend mouseRelease");
    ASSERT_TRUE(ZVObjectSetScriptText(button, script));
    ZVValueRelease(script);
    ZVMouseControl = button;
    button->state |= kZVControlStatePressed;
    button->mx = 30;
    button->my = 40;
    // Leaving while pressed must send mouseRelease, here without parameters, and clear the pressed
    // and grabbed bits, or the control would stay down with no release to follow.
    button->mouseleave();
    EXPECT_EQ(MessageText(stack), "released 0");
    EXPECT_EQ(button->state & (kZVControlStatePressed | kZVControlStateGrabbed), 0u);
    // The stored pointer position moves to one pixel left of and above the corner (10, 20), so
    // that it counts as outside.
    EXPECT_EQ(button->mx, 9);
    EXPECT_EQ(button->my, 19);
    ZVMouseControl = nullptr;
}

TEST_F(ControlTest, KeysThatActivateSendMouseUp)
{
    ZVStringRef script = Str("on mouseUp b\nput \"up \" & b into msg\nend mouseUp");
    ASSERT_TRUE(ZVObjectSetScriptText(button, script));
    ZVValueRelease(script);
    for (uint32_t key : {uint32_t(' '), uint32_t(0xFF0D), uint32_t(0xFF8D)})
    {
        // Emptied for each key; otherwise the text from the key before would pass the check even
        // if no message was sent.
        ZVVariableSetValue(ZVVariableLookupGlobalWithCString("msg"), reinterpret_cast<ZVValueRef>(ZVEmptyString));
        EXPECT_TRUE(button->keydown(ZVEmptyString, key));
        // The handler's parameter is 1 for each of the keys, the same for all three.
        EXPECT_EQ(MessageText(stack), "up 1") << key;
    }
}
} // namespace

namespace
{
// A control that notes what reaches it, for the scrollbar forwarding.
class NotingControl : public PlainControl
{
public:
    using PlainControl::PlainControl;
    // Holds the calls in the order they came, so a test can check the sequence as well as which
    // scrollbar got them.
    std::vector<std::string> events;
    // Like the other two handlers it answers true, so the forwarding functions see the event as
    // taken.
    bool mousedown(uint16_t button) override
    {
        events.push_back("down " + std::to_string(button));
        return true;
    }
    bool mouseup(uint16_t button, bool released) override
    {
        events.push_back("up " + std::to_string(button) + (released ? " outside" : ""));
        return true;
    }
    bool mousemove(int16_t x, int16_t y) override
    {
        events.push_back("move " + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
};

TEST_F(ControlTest, EmbeddedScrollbarsTakeThePressUntilTheRelease)
{
    NotingControl h(kZVObjectTypeScrollbar), v(kZVObjectTypeScrollbar);
    // Covers x 10 to 106 and y 104 to 120, so the press at (50, 110) falls on it. The vertical one
    // starts at x 94 and ends at y 104, and misses it.
    h.rect = {10, 104, 96, 16};
    v.rect = {94, 20, 16, 84};
    button->mx = 50;
    button->my = 110;
    ASSERT_TRUE(ZVControlScrollbarMouseDown(button, &h, &v, 1));
    // The mark on the owner, not the pointer position, decides where later moves and the release
    // go.
    EXPECT_NE(button->state & kZVControlStateHScrollbarPressed, 0u);
    EXPECT_TRUE(ZVControlScrollbarMouseMove(button, &h, &v, 60, 111));
    EXPECT_TRUE(ZVControlScrollbarMouseUp(button, &h, &v, 1));
    // A move to the owner's stored position comes before the press, so the scrollbar knows where
    // the pointer is when the button goes down.
    EXPECT_EQ(h.events, (std::vector<std::string>{"move 50,110", "down 1", "move 60,111", "up 1"}));
    EXPECT_TRUE(v.events.empty());
    EXPECT_EQ(button->state & (kZVControlStateHScrollbarPressed | kZVControlStateVScrollbarPressed), 0u);
    // Without a mark the release is not theirs; a press away from both is not either.
    EXPECT_FALSE(ZVControlScrollbarMouseUp(button, &h, &v, 1));
    // (20, 30) is above the horizontal scrollbar and left of the vertical one.
    button->mx = 20;
    button->my = 30;
    EXPECT_FALSE(ZVControlScrollbarMouseDown(button, &h, &v, 1));
}

TEST_F(ControlTest, TheScrollbarSwitchMakesAndDeletesTheScrollbar)
{
    PlainControl *saved = nullptr;
    // Keeps the global template aside and leaves null in its place; it is put back at the end,
    // after the test's own template is deleted.
    std::swap(saved, reinterpret_cast<PlainControl *&>(ZVTemplateScrollbar));
    PlainControl *bar_template = new PlainControl(kZVObjectTypeScrollbar);
    // Set on purpose, so that its absence on the new scrollbar shows that the switch clears it.
    bar_template->flags |= kZVObjectFlagTraversalOn;
    ZVTemplateScrollbar = bar_template;
    // The new scrollbar has to take this over from its owner, since the template does not have it
    // set.
    button->flags |= kZVObjectFlagDisabled;
    ZVControl *bar = nullptr;
    // The result says whether anything changed. The first flag is false for the vertical
    // scrollbar, as the owner's flag checked below shows, and the second turns it on or off.
    EXPECT_TRUE(ZVControlSetScrollbarFlag(button, bar, false, true));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->owner, button);
    EXPECT_EQ(bar->gettype(), kZVObjectTypeScrollbar);
    EXPECT_NE(bar->state & kZVControlStateEmbedded, 0u);
    EXPECT_EQ(bar->flags & kZVObjectFlagTraversalOn, 0u);
    EXPECT_NE(bar->flags & kZVObjectFlagDisabled, 0u);
    EXPECT_NE(button->flags & kZVControlFlagVScrollbar, 0u);
    // Setting it again changes nothing; clearing it deletes the scrollbar.
    EXPECT_FALSE(ZVControlSetScrollbarFlag(button, bar, false, true));
    EXPECT_TRUE(ZVControlSetScrollbarFlag(button, bar, false, false));
    // The reference is reset to null along with the deletion, so the owner keeps no pointer to a
    // scrollbar that is gone.
    EXPECT_EQ(bar, nullptr);
    ZVObjectDelete(bar_template);
    ZVTemplateScrollbar = saved;
}

TEST_F(ControlTest, TooltipPropertiesAndTheDelayFromScripts)
{
    // The Unicode form takes two bytes a character, so "Hi" has 4. The last row needs the tooltip
    // of the one before: one added byte makes 5, and the odd byte is dropped, leaving 2
    // characters.
    const Case cases[] = {
        {"set the tooltipdelay to 250\nput the tooltipdelay", "250"},
        {"set the tooltip of button 1 to \"Hi\"\nput the length of the unicodetooltip of button 1", "4"},
        {"set the unicodetooltip of button 1 to the unicodetooltip of button 1 & numToChar(0)\n"
         "put the length of the tooltip of button 1",
         "2"},
    };
    uint16_t delay = ZVTooltipDelay;
    for (const Case &c : cases)
        EXPECT_EQ(Run(c.body), c.expected) << c.body;
    ZVTooltipDelay = delay;
}
} // namespace

#include "controls/tooltip/tooltip.h"

namespace
{
TEST_F(ControlTest, ATipForgetsTheCardThatGoes)
{
    ZVTooltipWindow *tip = new ZVTooltipWindow();
    ZVCard *other = new ZVCard();
    ZVTooltipSetTarget(tip, 5, 5, other);
    EXPECT_EQ(tip->target, other);
    // Deleting the card must clear the tip's target, or the tip would keep a pointer to freed
    // memory.
    ZVObjectDelete(other);
    EXPECT_EQ(tip->target, nullptr);
    // Without a target (or with an empty text) showing does nothing.
    ZVTooltipShow(tip);
    EXPECT_EQ(tip->state & kZVTooltipStateShown, 0u);
    ZVObjectDelete(tip);
    EXPECT_EQ(ZVTooltipObject, nullptr);
    // The cards no longer tell a tip that went.
    EXPECT_EQ(ZVCardTooltipCurrent, nullptr);
}
} // namespace

namespace
{
TEST_F(ControlTest, HitTestingFollowsVisibilityAndTheTool)
{
    struct Case
    {
        const char *what;
        // flags_off is taken out of the button's original flags first, then flags_on is added.
        uint32_t flags_off, flags_on;
        bool show_invisibles;
        uint16_t tool;
        bool found;
    };
    const Case cases[] = {
        {"visible", 0, 0, false, kZVToolBrowse, true},
        {"invisible", kZVObjectFlagVisible, 0, false, kZVToolBrowse, false},
        {"invisible, shown", kZVObjectFlagVisible, 0, true, kZVToolBrowse, true},
        {"disabled, browse", 0, kZVObjectFlagDisabled, false, kZVToolBrowse, false},
        {"disabled, pointer", 0, kZVObjectFlagDisabled, false, kZVToolPointer, true},
    };
    uint16_t tool = ZVTool;
    bool show = ZVShowInvisibles;
    // Each row starts again from these flags, so one row's invisible or disabled state does not
    // carry over to the next.
    uint32_t flags = button->flags;
    stack->mode = kZVStackModeToplevel;
    for (const Case &c : cases)
    {
        button->flags = (flags & ~c.flags_off) | c.flags_on;
        ZVShowInvisibles = c.show_invisibles;
        ZVTool = c.tool;
        EXPECT_EQ(button->hittest(50, 50) == button, c.found) << c.what;
        EXPECT_EQ(button->hittest(5, 5), nullptr) << c.what;
    }
    stack->mode = kZVStackModeClosed;
    button->flags = flags;
    ZVShowInvisibles = show;
    ZVTool = tool;
    // The finds match the type or any control, by number, name and id.
    uint16_t counter = 1;
    // The counter is the number of matches still to pass over. At 1 this button is skipped and the
    // counter drops to 0; at 0 the next call returns it.
    EXPECT_EQ(button->findnum(kZVObjectTypeControl, counter), nullptr);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(button->findnum(kZVObjectTypeButton, counter), button);
    EXPECT_EQ(button->findnum(kZVObjectTypeField, counter), nullptr);
    // The button is named "OK", so names match without regard to case.
    EXPECT_EQ(button->findname(kZVObjectTypeControl, ZVNameLookupCString("ok")), button);
    EXPECT_EQ(button->findid(kZVObjectTypeButton, button->id, false), button);
    EXPECT_EQ(button->findid(kZVObjectTypeField, button->id, false), nullptr);
    counter = 0;
    // With the control itself as the second argument the answer is true, and the counter already
    // includes it.
    EXPECT_TRUE(button->count(kZVObjectTypeControl, button, counter));
    EXPECT_EQ(counter, 1);
}
} // namespace
