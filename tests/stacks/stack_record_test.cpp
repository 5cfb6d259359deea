// The stack and card records: a stack with substacks, several cards, controls placed on them and
// custom properties is written as a stack file in each format version, read back, and answers
// the same; and the version rules of the records, each against bytes the test lays out itself.
#include "stack_fixture.h"
#include "record_writer.h"

#include "objects/property_sets.h"
#include "stacks/stack_file.h"

using namespace stacktest;

namespace
{

// Builds stacks and cards in memory, saves them to a memory stream, copies the bytes out and loads
// them into new objects whose fields are checked against what was put in. The fixture registers a
// small control class under one tag, so that the loaders can create controls, and keeps the
// execution context that the property helpers need. BuildStack and ExpectSameStack are a pair: a
// value changed in one must be changed in the other. Saving takes its format from the global
// ZVStackFileVersion, while the record loaders are handed a version, so the two have to agree. The
// later tests lay out or cut record bytes by hand to pin down where a record ends and how it
// fails.
enum : uint8_t
{
    // The byte that opens a control's record. SetUp ties it to NewRecordControl, and the pickle
    // test overwrites it to get an unknown tag.
    kTagButton = 8,
};

// A control with the common record only, standing in for the control classes.
class RecordControl : public TestControl
{
public:
    RecordControl() : TestControl(kZVObjectTypeButton) {}
    // Writes the tag, then the common record, then the property sets. load reads the last two in
    // the same order but not the tag, which whoever picks the constructor has already consumed.
    // Each step runs only if the one before succeeded, so the first failure is the status
    // returned.
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override
    {
        ZVIOStatus status = ZVIOWriteUInt8(kTagButton, stream);
        if (status == kZVIOStatusNormal)
            status = ZVObjectSave(this, stream, part_id, force_extended);
        if (status == kZVIOStatusNormal)
            status = ZVObjectSavePropSets(this, stream);
        return status;
    }
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override
    {
        // The control has no extended data, so it writes an empty block, and loadextended steps
        // over whatever length it is told.
        return ZVObjectSaveExtendedEmptyBlock(this, stream, part_id);
    }
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override
    {
        ZVIOStatus status = ZVObjectLoad(this, stream, version);
        if (status == kZVIOStatusNormal)
            status = ZVObjectLoadPropSets(this, stream, version);
        return status;
    }
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override
    {
        return ZVObjectLoadExtendedSkipBlock(this, stream, version, length);
    }
};

ZVObject *NewRecordControl() { return new RecordControl(); }

class StackRecordTest : public StackFixture
{
protected:
    ZVExecContext ctxt;
    // The base fixture goes first, as the rest builds on it. The constructor must be registered
    // before anything is read, or tag 8 would be unknown. A failed assertion here makes the test
    // framework skip the test body, but TearDown still runs.
    void SetUp() override
    {
        StackFixture::SetUp();
        ZVStackRegisterChildConstructor(kTagButton, NewRecordControl);
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
        ASSERT_NE(ZVTheModeStacks.Current(), nullptr);
    }
    // Undoes SetUp in reverse order. Registering nullptr takes the constructor out of the shared
    // table, so tag 8 does not stay bound after the test.
    void TearDown() override
    {
        ZVExecContextDestroy(ctxt);
        ZVStackRegisterChildConstructor(kTagButton, nullptr);
        StackFixture::TearDown();
    }

    // Stores a text value under a key, creating the set if the object lacks it; an empty set name
    // is used for an object's unnamed set. The assertions leave this helper only, not the test
    // that calls it.
    void SetProp(ZVObject *object, const char *set_name, const char *key, const char *value)
    {
        ZVObjectPropertySet *set = nullptr;
        ASSERT_TRUE(ZVObjectFindOrCreatePropSet(object, ZVNameLookupCString(set_name), false, set));
        ZVStringRef text = Str(value);
        ASSERT_TRUE(ZVPropSetStore(set, ctxt, ZVNameLookupCString(key), reinterpret_cast<ZVValueRef>(text)));
        // Gives up the reference that Str made. The value has to outlive this call, since GetProp
        // fetches it later.
        ZVValueRelease(text);
    }
    // Fetches a property as text. A missing set, a missing key and a value that does not convert
    // each give their own marker string, so a failed comparison shows which step went wrong
    // instead of crashing on a null.
    std::string GetProp(ZVObject *object, const char *set_name, const char *key)
    {
        ZVObjectPropertySet *set = nullptr;
        if (!ZVObjectFindPropSet(object, ZVNameLookupCString(set_name), false, set) || set == nullptr)
            return "<no set>";
        ZVValueRef value = nullptr;
        if (!ZVPropSetFetch(set, ctxt, ZVNameLookupCString(key), value) || value == nullptr)
            return "<no key>";
        ZVStringRef text = nullptr;
        // Converts before comparing, so the check does not depend on which type of value the
        // loader made. The converted string is a reference of its own and is released after its
        // text is copied.
        if (!ZVExecContextConvertToString(ctxt, value, text))
            return "<not text>";
        std::string result = Text(text);
        ZVValueRelease(text);
        return result;
    }

    // The stack the test saves: a main stack with a label, size limits, stack files, a menu bar
    // name, link colours and custom properties; three cards (the second marked) with controls
    // placed on them, one of them on two cards; a substack with two cards of its own.
    ZVStack *BuildStack()
    {
        ZVStack *stack = MakeStack("Main", 3);
        // The comma operator releases the old label first and then yields the new string, so the
        // field is read for the release before it is overwritten. The next line does the same.
        stack->label = (ZVValueRelease(stack->label), Str("Hello label"));
        stack->externals = (ZVValueRelease(stack->externals), Str("ext1\next2"));
        stack->minwidth = 100;
        // 1280 by 1023 is one short of the pair 1280 by 1024, which loads as no limit. A loader
        // that looked at the width alone would lose this limit and fail the check.
        stack->maxwidth = 1280;
        stack->maxheight = 1023;
        stack->iconid = 77;
        stack->rect = {10, 20, 400, 300};
        ZVValueRelease(stack->menubar);
        // A looked-up name is borrowed, as the other calls here pass one on without releasing it.
        // The stack keeps this one, so it takes its own reference.
        stack->menubar = ZVValueRetain(ZVNameLookupCString("Menu Bar 1"));
        ZVMemoryNewArray(2, stack->stackfiles);
        stack->stackfiles[0] = {Str("Lib"), Str("lib.zv")};
        stack->stackfiles[1] = {Str("Other"), Str("other/o.zv")};
        // The count must match the array allocated above, as it tells readers of stackfiles how
        // many entries are filled.
        stack->nstackfiles = 2;
        ZVMemoryNew(stack->linkatts);
        // The second number is red and the fourth is blue, as the checks on color and visitedcolor
        // show. Only the first colour gets a name; hilitecolorname must come back null.
        stack->linkatts->color = {0, 65535, 0, 0, 0};
        stack->linkatts->hilitecolor = {0, 0, 65535, 0, 0};
        stack->linkatts->visitedcolor = {0, 0, 0, 65535, 0};
        stack->linkatts->colorname = Str("red");
        stack->linkatts->underline = 1;
        // One property goes in the unnamed set and one in a named set, so both kinds are saved and
        // read.
        SetProp(stack, "", "colour", "blue");
        SetProp(stack, "prefs", "size", "12");

        ZVCard *first = stack->cards;
        // Card numbers start at 1, so 2 is the card after the head of the ring.
        ZVCard *second = ZVStackGetCardByNumber(stack, 2);
        ZVObjectSetNameFromCString(first, "One");
        ZVObjectSetNameFromCString(second, "Two");
        ZVObjectSetNameFromCString(ZVStackGetCardByNumber(stack, 3), "Three");
        ZVCardSetMarked(second, true);
        SetProp(second, "", "note", "second card");

        RecordControl *ok = new RecordControl();
        // The id is assigned before the control is used by a card, because cards refer to controls
        // by id and not by pointer.
        ok->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(ok, "OK");
        ZVStackAppendControl(stack, ok);
        RecordControl *cancel = new RecordControl();
        cancel->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(cancel, "Cancel");
        ZVStackAppendControl(stack, cancel);
        SetProp(cancel, "", "why", "because");
        // The order of these calls is the layer order: on the first card OK is layer 1 and Cancel
        // layer 2. Cancel is also layer 1 of the second card, so one control is shared by two
        // cards.
        ZVCardAppendRefId(first, ok->id);
        ZVCardAppendRefId(first, cancel->id);
        ZVCardAppendRefId(second, cancel->id);

        ZVStack *sub = new ZVStack();
        ZVObjectSetNameFromCString(sub, "Sub");
        ZVStackAppendSubstack(stack, sub);
        for (int i = 0; i < 2; i++)
        {
            // The out parameter is not used further; the cards are reached through the substack,
            // where ExpectSameStack counts two.
            ZVCard *card = nullptr;
            ZVStackCreateCard(sub, card);
        }
        SetProp(sub, "", "depth", "one");
        return stack;
    }

    // Checks a loaded stack against the values BuildStack set. The version only labels failures;
    // the expected values are the same for all versions. The ASSERT lines guard the pointers and
    // counts used after them, and end this helper, not the caller.
    void ExpectSameStack(ZVStack *stack, uint32_t version)
    {
        SCOPED_TRACE(version);
        EXPECT_EQ(Text(stack->name), "Main");
        EXPECT_EQ(Text(stack->label), "Hello label");
        EXPECT_EQ(Text(stack->externals), "ext1\next2");
        EXPECT_EQ(stack->iconid, 77u);
        EXPECT_EQ(stack->minwidth, 100);
        EXPECT_EQ(stack->maxwidth, 1280);
        EXPECT_EQ(stack->maxheight, 1023); // only 1280 x 1024 exactly means no limit
        EXPECT_EQ(stack->rect.width, 400);
        EXPECT_EQ(stack->rect.height, 300);
        EXPECT_EQ(Text(stack->menubar), "Menu Bar 1");
        ASSERT_EQ(stack->nstackfiles, 2);
        EXPECT_EQ(Text(stack->stackfiles[1].name), "Other");
        EXPECT_EQ(Text(stack->stackfiles[1].file), "other/o.zv");
        ASSERT_NE(stack->linkatts, nullptr);
        EXPECT_EQ(stack->linkatts->color.red, 65535);
        EXPECT_EQ(stack->linkatts->visitedcolor.blue, 65535);
        EXPECT_EQ(Text(stack->linkatts->colorname), "red");
        EXPECT_EQ(stack->linkatts->hilitecolorname, nullptr);
        EXPECT_EQ(stack->linkatts->underline, 1);
        EXPECT_EQ(GetProp(stack, "", "colour"), "blue");
        EXPECT_EQ(GetProp(stack, "prefs", "size"), "12");

        ASSERT_EQ(ZVStackCountCards(stack), 3u);
        // A freshly loaded stack stands on its first card.
        EXPECT_EQ(stack->curcard, stack->cards);
        ZVCard *first = stack->cards;
        ZVCard *second = ZVStackGetCardByNumber(stack, 2);
        EXPECT_EQ(Text(first->name), "One");
        EXPECT_EQ(Text(ZVStackGetCardByNumber(stack, 3)->name), "Three");
        EXPECT_NE(second->flags & kZVCardFlagMarked, 0u);
        EXPECT_EQ(first->rect.y, 0);
        EXPECT_EQ(GetProp(second, "", "note"), "second card");

        // The controls come back in the stack's ring and the cards find them in layer order.
        ZVObject *ok = ZVCardFindControlByLayer(first, 1);
        ZVObject *cancel = ZVCardFindControlByLayer(first, 2);
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(Text(ok->name), "OK");
        EXPECT_EQ(Text(cancel->name), "Cancel");
        // Compares pointers, not names: the control shared by both cards must come back as one
        // object, not as a copy for each card.
        EXPECT_EQ(ZVCardFindControlByLayer(second, 1), cancel);
        EXPECT_EQ(GetProp(cancel, "", "why"), "because");

        ASSERT_NE(stack->substacks, nullptr);
        ZVStack *sub = stack->substacks;
        // The substacks form a ring, so a lone substack is its own next element. This proves that
        // exactly one was read.
        EXPECT_EQ(ZVDLListNext(sub), sub);
        EXPECT_EQ(Text(sub->name), "Sub");
        EXPECT_EQ(sub->owner, stack);
        EXPECT_EQ(ZVStackCountCards(sub), 2u);
        EXPECT_EQ(GetProp(sub, "", "depth"), "one");
    }
};

// Each pass saves the same stack in one format, loads it and saves the loaded copy again.
// Comparing the bytes of both saves also covers fields that ExpectSameStack does not look at.
TEST_F(StackRecordTest, StackSavesInEachVersionAndReadsBackTheSame)
{
    ZVStack *stack = BuildStack();
    for (uint32_t version : {2400u, 2700u, 5500u, 7000u})
    {
        // The writer takes no version argument; it follows this global, which stays the same for
        // both writes of a pass.
        ZVStackFileVersion = uint16_t(version);
        ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
        ASSERT_EQ(ZVStackFileWrite(stack, out), kZVIOStatusNormal) << version;
        // The bytes are copied out before the stream is released, because the native handle points
        // into the stream's own buffer.
        std::vector<uint8_t> bytes(static_cast<const uint8_t *>(out->GetNativeHandle()),
                                   static_cast<const uint8_t *>(out->GetNativeHandle()) + out->GetLength());
        ZVStreamRelease(out);

        ZVStreamHandle *in = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
        ZVStack *loaded = nullptr;
        ASSERT_EQ(ZVStackFileRead(in, nullptr, loaded), kZVIOStatusNormal) << version;
        ZVStreamRelease(in);
        ASSERT_NE(loaded, nullptr);
        // The loaded stack goes on the fixture's list before the checks run; the test does not
        // delete it itself.
        made.push_back(loaded);
        ExpectSameStack(loaded, version);

        // Written again from what was read, the bytes are the same.
        ZVStreamHandle *again = ZVMemoryStreamCreateEmpty();
        ASSERT_EQ(ZVStackFileWrite(loaded, again), kZVIOStatusNormal);
        std::vector<uint8_t> second(static_cast<const uint8_t *>(again->GetNativeHandle()),
                                    static_cast<const uint8_t *>(again->GetNativeHandle()) + again->GetLength());
        ZVStreamRelease(again);
        EXPECT_EQ(second, bytes) << version;
    }
    // The global outlives the loop, and other tests here save without setting it and then load as
    // 7000.
    ZVStackFileVersion = 7000;
}

// A card record carries no count of its references. The loader reads them until a byte is not the
// reference tag, and must leave that byte for the next reader.
TEST_F(StackRecordTest, CardRecordEndsAtTheFirstByteThatIsNoReference)
{
    ZVStack *stack = MakeStack("s", 1);
    ZVCard *card = stack->cards;
    ZVCardAppendRefId(card, 1234);
    ZVCardAppendRefId(card, 99);
    ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
    ASSERT_EQ(card->save(out, 0, false), kZVIOStatusNormal);
    ZVIOWriteUInt8(42, out); // the next record's tag
    std::vector<uint8_t> bytes(static_cast<const uint8_t *>(out->GetNativeHandle()),
                               static_cast<const uint8_t *>(out->GetNativeHandle()) + out->GetLength());
    ZVStreamRelease(out);
    // Card tag, two references of five bytes and the trailing 42 make at least 12 bytes, which
    // also keeps the iterator arithmetic on the tail within the vector.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes[0], 4);
    // The references are the last ten bytes before the next tag: 7 and the id, big-endian.
    const uint8_t expected_tail[] = {7, 0, 0, 0x04, 0xd2, 7, 0, 0, 0, 99, 42};
    // Compares the last 11 bytes, 5 + 5 + 1. The id 1234 is 0x04d2, so it is written as 0, 0,
    // 0x04, 0xd2, and 99 as 0, 0, 0, 99.
    EXPECT_TRUE(std::equal(std::end(expected_tail) - 11, std::end(expected_tail), bytes.end() - 11));

    // Starts one byte in, because a card's load expects its tag to have been read already.
    ZVStreamHandle *in = ZVMemoryStreamCreate(bytes.data() + 1, uint32_t(bytes.size() - 1));
    ZVCard *loaded = new ZVCard();
    // The card gets an owner but is not put in the stack's ring of cards, so the test deletes it
    // by hand.
    loaded->owner = stack;
    ASSERT_EQ(loaded->load(in, 7000), kZVIOStatusNormal);
    EXPECT_EQ(ZVCardCountRefs(loaded), 2u);
    uint8_t next = 0;
    ASSERT_EQ(ZVIOReadUInt8(next, in), kZVIOStatusNormal);
    EXPECT_EQ(next, 42);
    ZVStreamRelease(in);
    // Ids that name no control stay until the first prune drops them.
    EXPECT_TRUE(ZVCardReferencesId(loaded, 1234));
    // The stack has no controls, so neither 1234 nor 99 can be found and the count drops from 2 to
    // 0.
    ZVCardPruneRefs(loaded);
    EXPECT_EQ(ZVCardCountRefs(loaded), 0u);
    ZVObjectDelete(loaded);

    // A cut-off id is an error, and the half-read reference is not kept.
    std::vector<uint8_t> cut(bytes.begin() + 1, bytes.end() - 4);
    in = ZVMemoryStreamCreate(cut.data(), uint32_t(cut.size()));
    // Dropping four bytes removes the 42 and the last three bytes of the second id, leaving its
    // tag and a single id byte. The first reference is whole, so the count below is 1.
    loaded = new ZVCard();
    EXPECT_NE(loaded->load(in, 7000), kZVIOStatusNormal);
    EXPECT_EQ(ZVCardCountRefs(loaded), 1u);
    ZVStreamRelease(in);
    ZVObjectDelete(loaded);
}

// A pickled card is its own record, then the records of the controls it refers to, then a zero
// byte. It is loaded without a stack to look ids up in, so the references must hold pointers to
// the controls.
TEST_F(StackRecordTest, PickledCardCarriesTheRecordsOfItsObjects)
{
    ZVStack *stack = MakeStack("p", 1);
    ZVCard *card = stack->cards;
    RecordControl *button = new RecordControl();
    button->id = ZVStackNextId(stack);
    ZVObjectSetNameFromCString(button, "Pickled");
    ZVStackAppendControl(stack, button);
    ZVCardAppendRefId(card, button->id);

    ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
    ASSERT_EQ(card->save(out, 0, false), kZVIOStatusNormal);
    // Taken between the two saves, so it is the length of the card's record alone, tag included.
    size_t card_length = size_t(out->GetLength());
    ASSERT_EQ(ZVCardSaveControls(card, out, 0, false), kZVIOStatusNormal);
    ZVIOWriteUInt8(0, out);
    std::vector<uint8_t> bytes(static_cast<const uint8_t *>(out->GetNativeHandle()),
                               static_cast<const uint8_t *>(out->GetNativeHandle()) + out->GetLength());
    ZVStreamRelease(out);

    ZVStreamHandle *in = ZVMemoryStreamCreate(bytes.data() + 1, uint32_t(bytes.size() - 1));
    ZVCard *loaded = new ZVCard();
    loaded->state |= kZVCardStateDetached; // a pickle under construction keeps its pointers
    ASSERT_EQ(loaded->load(in, 7000), kZVIOStatusNormal);
    ASSERT_EQ(ZVCardLoadControls(loaded, in, 7000), kZVIOStatusNormal);
    ZVStreamRelease(in);
    ASSERT_NE(loaded->objptrs, nullptr);
    ASSERT_NE(loaded->objptrs->resolved, nullptr);
    EXPECT_EQ(Text(loaded->objptrs->resolved->name), "Pickled");
    EXPECT_EQ(loaded->objptrs->objectid, button->id);
    ZVObjectDelete(loaded); // detached: it deletes the objects it holds

    // A control tag this engine does not know fails with 2.
    std::vector<uint8_t> bad(bytes.begin() + 1, bytes.end());
    // bad starts after the card's tag, so the position shifts down by one from card_length.
    size_t record = card_length - 1; // the control's tag follows the card's record
    ASSERT_EQ(bad[record], kTagButton);
    bad[record] = 99;
    in = ZVMemoryStreamCreate(bad.data(), uint32_t(bad.size()));
    loaded = new ZVCard();
    loaded->state |= kZVCardStateDetached;
    ASSERT_EQ(loaded->load(in, 7000), kZVIOStatusNormal);
    // The card's record loads normally first, so the error comes from the control's tag and
    // nothing earlier.
    EXPECT_EQ(ZVCardLoadControls(loaded, in, 7000), kZVIOStatusError);
    ZVStreamRelease(in);
    ZVObjectDelete(loaded);
}

// With format 2400, opacity and ink do not survive a card's round trip: a card saved transparent
// with ink 7 comes back opaque with ink 3.
TEST_F(StackRecordTest, OldCardsReadBackOpaqueWithCopyInk)
{
    ZVStack *stack = MakeStack("s", 1);
    ZVCard *card = stack->cards;
    card->flags &= ~kZVObjectFlagOpaque;
    card->ink = 7;
    ZVStackFileVersion = 2400;
    ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
    // The status is kept and not asserted at once, so that the global version is put back to 7000
    // before a failure can leave the test.
    uint32_t status = card->save(out, 0, false);
    ZVIOWriteUInt8(0, out); // the record that follows
    ZVStackFileVersion = 7000;
    // ASSERT_EQ returns from the test on failure, so the stream is released before it.
    if (status != kZVIOStatusNormal)
        ZVStreamRelease(out);
    ASSERT_EQ(status, kZVIOStatusNormal) << "the common record has no 2400 form";
    // The flags in memory are unchanged by the save.
    EXPECT_EQ(card->flags & kZVObjectFlagOpaque, 0u);
    std::vector<uint8_t> bytes(static_cast<const uint8_t *>(out->GetNativeHandle()),
                               static_cast<const uint8_t *>(out->GetNativeHandle()) + out->GetLength());
    ZVStreamRelease(out);
    ZVStreamHandle *in = ZVMemoryStreamCreate(bytes.data() + 1, uint32_t(bytes.size() - 1));
    ZVCard *loaded = new ZVCard();
    ASSERT_EQ(loaded->load(in, 2400), kZVIOStatusNormal);
    EXPECT_NE(loaded->flags & kZVObjectFlagOpaque, 0u);
    EXPECT_EQ(loaded->ink, 3);
    EXPECT_EQ(loaded->rect.y, 0);
    ZVStreamRelease(in);
    ZVObjectDelete(loaded);
}

// The two versions lie on either side of 2300. With 2400 the body holds link colours; with 2200 it
// does not, and the loader must go straight on to the children.
TEST_F(StackRecordTest, LinkColoursAreReadFrom2300AndSizeLimitsOf1280x1024MeanNone)
{
    for (uint32_t version : {2400u, 2200u})
    {
        SCOPED_TRACE(version);
        ZVStack *stack = MakeStack("b", 0);
        // ZVStackLoadBody starts after the common record, which would have set these flags, so the
        // test sets them by hand.
        stack->flags = kZVStackFlagResizable | kZVStackFlagHasLinkColors;
        // The body of a stack record after its common record and spare word.
        RecordWriter body;
        body.u32(5);                                      // icon
        // The order is minimum width, minimum height, maximum width, maximum height. 1280 and 1024
        // together are turned into 65535 each.
        body.u16(40), body.u16(30), body.u16(1280), body.u16(1024); // limits
        body.native("");                                  // externals
        body.u16(0);                                      // font table: no entries
        if (version >= 2300)
        {
            for (int i = 0; i < 3; i++)
            {
                // Each colour is three 16-bit parts followed by its name. The first name is left
                // empty to show that it loads as null, while the others load as text.
                body.u16(0xff00), body.u16(0), body.u16(0);
                body.native(i == 0 ? "" : "blue");
            }
            body.u8(1);
        }
        body.u8(0); // the end of the stack's children
        ZVStreamHandle *in = ZVMemoryStreamCreate(body.bytes.data(), uint32_t(body.bytes.size()));
        ASSERT_EQ(ZVStackLoadBody(stack, in, version), kZVIOStatusNormal);
        // Starts at 9 so that a read which stored nothing could not pass for the expected 0. The
        // zero that ended the children is still in the stream.
        uint8_t next = 9;
        EXPECT_EQ(ZVIOReadUInt8(next, in), kZVIOStatusNormal);
        EXPECT_EQ(next, 0);
        ZVStreamRelease(in);
        EXPECT_EQ(stack->iconid, 5u);
        EXPECT_EQ(stack->minwidth, 40);
        EXPECT_EQ(stack->maxwidth, 65535);
        EXPECT_EQ(stack->maxheight, 65535);
        if (version >= 2300)
        {
            ASSERT_NE(stack->linkatts, nullptr);
            EXPECT_EQ(stack->linkatts->color.red, 0xff00);
            EXPECT_EQ(stack->linkatts->colorname, nullptr); // an empty name is no name
            EXPECT_EQ(Text(stack->linkatts->hilitecolorname), "blue");
        }
        else
        {
            // The flag was set before loading, so at 2200 the loader has to clear it; otherwise it
            // would claim link colours that linkatts does not hold.
            EXPECT_EQ(stack->linkatts, nullptr);
            EXPECT_EQ(stack->flags & kZVStackFlagHasLinkColors, 0u);
        }
    }
}

// The substack list has no count either: an unrelated tag ends it with a normal status, while a
// substack tag with an incomplete record behind it is an error.
TEST_F(StackRecordTest, SubstacksEndAtTheFirstOtherTagAndBadChildrenFail)
{
    ZVStack *stack = MakeStack("m", 0);
    RecordWriter body;
    body.u8(9); // not a substack: given back
    ZVStreamHandle *in = ZVMemoryStreamCreate(body.bytes.data(), uint32_t(body.bytes.size()));
    EXPECT_EQ(ZVStackLoadSubstacks(stack, in, 7000), kZVIOStatusNormal);
    uint8_t next = 0;
    EXPECT_EQ(ZVIOReadUInt8(next, in), kZVIOStatusNormal);
    EXPECT_EQ(next, 9);
    ZVStreamRelease(in);
    EXPECT_EQ(stack->substacks, nullptr);

    // A substack record that is cut off fails and leaves nothing behind.
    RecordWriter cut;
    cut.u8(3);
    // After the substack tag 3 there is a single byte, so the stream runs out inside the record.
    // The unfinished substack must not stay linked to the stack.
    cut.u8(0);
    in = ZVMemoryStreamCreate(cut.bytes.data(), uint32_t(cut.bytes.size()));
    EXPECT_NE(ZVStackLoadSubstacks(stack, in, 7000), kZVIOStatusNormal);
    ZVStreamRelease(in);
    EXPECT_EQ(stack->substacks, nullptr);
}

TEST_F(StackRecordTest, EmptyLabelIsNotWrittenAndLoadsWithoutTheFlag)
{
    ZVStack *stack = MakeStack("nolabel", 1);
    ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
    ASSERT_EQ(ZVStackFileWrite(stack, out), kZVIOStatusNormal);
    // Checked on the stack that was saved, not the loaded one: after writing, it must not carry
    // the label flag either.
    EXPECT_EQ(stack->flags & kZVStackFlagHasLabel, 0u);
    std::vector<uint8_t> bytes(static_cast<const uint8_t *>(out->GetNativeHandle()),
                               static_cast<const uint8_t *>(out->GetNativeHandle()) + out->GetLength());
    ZVStreamRelease(out);
    ZVStreamHandle *in = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
    ZVStack *loaded = nullptr;
    ASSERT_EQ(ZVStackFileRead(in, nullptr, loaded), kZVIOStatusNormal);
    ZVStreamRelease(in);
    made.push_back(loaded);
    EXPECT_EQ(loaded->flags & kZVStackFlagHasLabel, 0u);
    EXPECT_TRUE(ZVStringIsEmpty(loaded->label));

    // A fullscreen stack saves the rectangle it had before.
    stack->extflags |= kZVStackExtFullscreen;
    stack->oldrect = {1, 2, 120, 90};
    stack->rect = {0, 0, 1920, 1080};
    out = ZVMemoryStreamCreateEmpty();
    ASSERT_EQ(ZVStackFileWrite(stack, out), kZVIOStatusNormal);
    // The smaller rectangle goes into the file alone; the stack in memory must still have its
    // fullscreen size after the save.
    EXPECT_EQ(stack->rect.width, 1920);
    bytes.assign(static_cast<const uint8_t *>(out->GetNativeHandle()),
                 static_cast<const uint8_t *>(out->GetNativeHandle()) + out->GetLength());
    ZVStreamRelease(out);
    in = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
    // Reuses the loaded pointer. The stack from the first read is already on the made list, so it
    // is not lost.
    ASSERT_EQ(ZVStackFileRead(in, nullptr, loaded), kZVIOStatusNormal);
    ZVStreamRelease(in);
    made.push_back(loaded);
    // 120 by 90 comes from oldrect, not from the 1920 by 1080 in rect.
    EXPECT_EQ(loaded->rect.width, 120);
    EXPECT_EQ(loaded->rect.height, 90);
}

} // namespace
