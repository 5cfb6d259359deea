// Tests of the common object record and the custom property sets in every format version,
// through a small object class of the test's own whose record is the common record and its sets.
#include "object_fixture.h"

#include "engine/engine.h"
#include "objects/property_sets.h"
#include "objects/stack_file_stream.h"

#include <cstring>
#include <string>
#include <vector>

using namespace objtest;

namespace
{

typedef std::vector<uint8_t> Bytes;

// A control whose class record is the common record followed by its property sets, with no
// class section of its own in the extended block (or, when asked, a section of a tag no reader
// expects).
class RecordObject : public TestObject
{
public:
    // Makes saveextended put a section with tag 77 in front of the common part of the extended
    // block; off by default.
    bool odd_section = false;
    // The common record goes first and the sets follow it, and load reads them in that same order.
    // A failure in the first part is returned at once, so the sets are not written after a broken
    // record.
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override
    {
        ZVIOStatus status = ZVObjectSave(this, stream, part_id, force_extended);
        return status == kZVIOStatusNormal ? ZVObjectSavePropSets(this, stream) : status;
    }
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override
    {
        ZVIOStatus status = ZVObjectLoad(this, stream, version);
        return status == kZVIOStatusNormal ? ZVObjectLoadPropSets(this, stream, version) : status;
    }
    // The 3 given with the tag must match the three bytes "abc" written after it, because a reader
    // that does not know tag 77 uses that length to find the common part behind the section.
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override
    {
        if (!odd_section)
            return ZVObjectSaveExtendedEmptyBlock(this, stream, part_id);
        // The cast is valid only because the extended block is written through an object output
        // stream; calling this method with another kind of stream would break it.
        ZVObjectOutputStream *output = static_cast<ZVObjectOutputStream *>(stream);
        ZVIOStatus status = ZVObjectOutputStreamWriteTag(output, 77, 3);
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWrite(output, "abc", 3);
        return status == kZVIOStatusNormal ? ZVObjectSaveExtended(this, stream, part_id) : status;
    }
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override
    {
        return ZVObjectLoadExtendedSkipBlock(this, stream, version, length);
    }
};

// The native handle of a memory stream points at its data. The bytes are copied out, so the result
// stays usable after the stream is released.
Bytes StreamBytes(ZVStreamHandle *stream)
{
    const uint8_t *data = static_cast<const uint8_t *>(stream->GetNativeHandle());
    return Bytes(data, data + stream->GetLength());
}

std::string Hex(const Bytes &bytes)
{
    std::string text;
    // Room for two hex digits, a space and the terminating zero.
    char part[4];
    for (uint8_t byte : bytes)
    {
        snprintf(part, sizeof(part), "%02X ", byte);
        text += part;
    }
    return text;
}

// Two arrays hold the same keys (exactly) with the same values, strings compared as text.
bool SameValue(ZVValueRef a, ZVValueRef b);
bool SameArray(ZVArrayRef a, ZVArrayRef b)
{
    // Without the count check, a key that exists in b alone would go unnoticed, as the loop walks
    // the keys of a.
    if (ZVArrayGetCount(a) != ZVArrayGetCount(b))
        return false;
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    while (ZVArrayIterate(a, position, key, value))
    {
        ZVValueRef other = nullptr;
        if (!ZVArrayFetchElement(b, true, key, other) || !SameValue(value, other))
            return false;
    }
    return true;
}
bool SameValue(ZVValueRef a, ZVValueRef b)
{
    // An array never equals a value that is not one. Two values that are not arrays are compared
    // by their text, so a change of type that leaves the text the same is not seen. Nested arrays
    // go back through SameArray.
    bool a_array = ZVValueGetTypeCode(a) == kZVValueTypeCodeArray;
    bool b_array = ZVValueGetTypeCode(b) == kZVValueTypeCodeArray;
    if (a_array || b_array)
        return a_array && b_array && SameArray(reinterpret_cast<ZVArrayRef>(a), reinterpret_cast<ZVArrayRef>(b));
    return Text(a) == Text(b);
}

// The caller owns the new string and releases it, unless it is handed on to something that takes
// it over.
ZVStringRef Utf8Str(const std::string &text)
{
    ZVStringRef string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()), uint32_t(text.size()),
                                        kZVStringEncodingUTF8, false, string));
    return string;
}

class RecordTest : public ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // The save code reads these globals, so each test starts from format 7000, no Mac
        // character set and no shift of the rectangle.
        ZVStackFileVersion = 7000;
        ZVIOMacCharset = false;
        ZVObjectSaveOffsetX = ZVObjectSaveOffsetY = 0;
        stack = MakeStack("Home");
    }
    void TearDown() override
    {
        // Some tests set the version themselves and leave it at another value, such as 2400, so it
        // is put back here.
        ZVStackFileVersion = 7000;
        ObjectFixture::TearDown();
    }
    RecordObject *Make(const char *name)
    {
        RecordObject *object = new RecordObject();
        object->tag = name;
        object->owner = stack;
        // The id comes from the stack's counter, so objects made in one test differ in it. Load
        // replaces it with the stored id.
        object->id = stack->next_id++;
        ZVObjectSetNameFromCString(object, name);
        stack->objects.push_back(object);
        // Goes in at the front, so the list runs from the newest object to the oldest.
        made.insert(made.begin(), object);
        return object;
    }
    Bytes Save(ZVObject *object, uint32_t version, bool force = false)
    {
        // The writers take the format version from this global, while load gets it as an argument.
        // It is set just for this save and put back to 7000 below. The checks here are EXPECT,
        // since a fatal ASSERT cannot be used in a function that returns a value.
        ZVStackFileVersion = uint16_t(version);
        ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
        EXPECT_EQ(object->save(stream, 0, force), kZVIOStatusNormal) << version;
        Bytes bytes = StreamBytes(stream);
        ZVStreamRelease(stream);
        ZVStackFileVersion = 7000;
        return bytes;
    }
    // Reads the bytes, followed by an end byte as in a file, into a new object; the byte after
    // the record is left unread.
    RecordObject *Load(const Bytes &record, uint32_t version, ZVIOStatus expected = kZVIOStatusNormal,
                       int64_t *r_position = nullptr)
    {
        RecordObject *object = Make("");
        Bytes bytes = record;
        // The reader of the sets has to look at the byte after the last set to know that the sets
        // are over. The 0 gives it one to look at.
        bytes.push_back(0);
        ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
        EXPECT_EQ(object->load(stream, version), expected) << version;
        // The position must be taken before the stream is released.
        if (r_position != nullptr)
            *r_position = stream->Tell();
        ZVStreamRelease(stream);
        return object;
    }
    // Creates the set if the object lacks it; on an object without sets, a named set also brings
    // in the empty-named default set in front. The local reference to the string is dropped once
    // it is stored.
    void SetString(ZVObject *object, const char *set_name, const char *key, const std::string &value)
    {
        ZVObjectPropertySet *set = nullptr;
        ASSERT_TRUE(ZVObjectFindOrCreatePropSet(object, ZVNameLookupCString(set_name), false, set));
        ZVStringRef string = Utf8Str(value);
        ASSERT_TRUE(ZVArrayStoreElement(set->value, false, ZVNameLookupCString(key), reinterpret_cast<ZVValueRef>(string)));
        ZVValueRelease(string);
    }
    // Stores a value two levels deep: first is "x" and nested holds leaf, which is "y". The arrays
    // are filled from the innermost outwards, so each is complete when it is stored in the next.
    void SetArray(ZVObject *object, const char *set_name, const char *key)
    {
        ZVObjectPropertySet *set = nullptr;
        ASSERT_TRUE(ZVObjectFindOrCreatePropSet(object, ZVNameLookupCString(set_name), false, set));
        ZVArrayRef inner = nullptr, deeper = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutable(inner));
        ASSERT_TRUE(ZVArrayCreateMutable(deeper));
        ZVStringRef x = Utf8Str("x"), y = Utf8Str("y");
        ZVArrayStoreElement(deeper, false, ZVNameLookupCString("leaf"), reinterpret_cast<ZVValueRef>(y));
        ZVArrayStoreElement(inner, false, ZVNameLookupCString("first"), reinterpret_cast<ZVValueRef>(x));
        ZVArrayStoreElement(inner, false, ZVNameLookupCString("nested"), reinterpret_cast<ZVValueRef>(deeper));
        ASSERT_TRUE(ZVArrayStoreElement(set->value, false, ZVNameLookupCString(key), reinterpret_cast<ZVValueRef>(inner)));
        ZVValueRelease(x);
        ZVValueRelease(y);
        ZVValueRelease(inner);
        ZVValueRelease(deeper);
    }
    static std::vector<std::string> SetNames(ZVObject *object)
    {
        std::vector<std::string> names;
        for (ZVObjectPropertySet *set = object->propsets; set != nullptr; set = set->next)
            names.push_back(Text(set->name));
        return names;
    }
    // Walks both chains in step, so the order of the sets counts as well as their content. When
    // the loop ends, both pointers are null only if the chains are equally long.
    static void ExpectSameSets(ZVObject *a, ZVObject *b)
    {
        ZVObjectPropertySet *x = a->propsets, *y = b->propsets;
        for (; x != nullptr && y != nullptr; x = x->next, y = y->next)
        {
            EXPECT_EQ(Text(x->name), Text(y->name));
            EXPECT_TRUE(SameArray(x->value, y->value)) << Text(x->name);
        }
        EXPECT_TRUE(x == nullptr && y == nullptr) << "as many sets";
    }

    TestStack *stack = nullptr;
};

// ---- The record's layout ------------------------------------------------------------------------

TEST_F(RecordTest, AnObjectWithAllDefaultsIsItsFixedFieldsAlone)
{
    RecordObject *object = Make("");
    object->id = 7;
    object->rect = {1, 2, 30, 40};
    Bytes at7000 = Save(object, 7000);
    // id, the empty compact name, flags, presence, count, pattern word, rectangle, check byte.
    Bytes expected = {0, 0, 0, 7, 0, 0, 0, 0, 0x09, 0x60, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 30, 0, 40};
    // 24 fixed bytes and one check byte make 25. The check byte is cut off before the comparison,
    // so its value is not tested. The object has no sets, and so nothing follows the record.
    ASSERT_EQ(at7000.size(), expected.size() + 1) << Hex(at7000);
    EXPECT_EQ(Bytes(at7000.begin(), at7000.end() - 1), expected);
    Bytes at2700 = Save(object, 2700);
    EXPECT_EQ(at2700.size(), at7000.size()) << "the check byte from 2700";
    // Below 2700 no check byte; the empty native name is the prefix 00 00 too.
    Bytes at2400 = Save(object, 2400);
    EXPECT_EQ(at2400, expected);
    // Saved as a part: the id is 0.
    ZVStackFileVersion = 2400;
    // Calls ZVObjectSave directly, because the Save helper passes part id 0. Byte 3 is the low
    // byte of the stored id: 7 in the records above, 0 when part id 12 is given.
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    ASSERT_EQ(ZVObjectSave(object, stream, 12, false), kZVIOStatusNormal);
    EXPECT_EQ(StreamBytes(stream)[3], 0);
    ZVStreamRelease(stream);
}

TEST_F(RecordTest, FieldsRoundTripInEveryVersion)
{
    for (uint32_t version : {2400u, 2700u, 5500u, 7000u})
    {
        RecordObject *object = Make("");
        // The name and the tooltip hold characters outside ASCII, so the round trip also tests how
        // each version encodes text.
        ZVStringRef name_text = Utf8Str("Caf\xC3\xA9 Button");
        ZVNameRef name = nullptr;
        // The name takes over name_text, so just the name is released afterwards.
        ASSERT_TRUE(ZVNameCreateAndRelease(name_text, name));
        ZVObjectSetName(object, name);
        ZVValueRelease(name);
        object->rect = {-5, 17, 200, 30};
        object->flags |= 0x4;
        object->borderwidth = 5;
        object->shadowoffset = -3;
        object->altid = 9;
        object->ink = 7;
        object->blendlevel = 40;
        ZVObjectSetMoreFlag(object, true, kZVObjectMoreFlagCantSelect | kZVObjectMoreFlagNoFocusBorder);
        // The fields own their strings, so the old tooltip and the old script are released before
        // they are overwritten.
        ZVValueRelease(object->tooltip);
        object->tooltip = Utf8Str("tip \xE2\x82\xAC");
        ZVValueRelease(object->script);
        object->script = Utf8Str("on mouseUp\n  beep\nend mouseUp");
        ZVColor red = {0, 0xFFFF, 0, 0x1234, 0};
        ZVColor blue = {0, 0, 0, 0xFFFF, 0};
        ZVStringRef red_name = Utf8Str("red");
        // Two slots get colours and a third gets a pattern, which is counted apart: colorcount
        // must come back as 2 and patterncount as 1. The fore colour has a name and the border
        // colour has none, so both cases go through the record.
        ASSERT_TRUE(ZVObjectSetColorSlot(object, kZVColorSlotFore, &red, red_name));
        ASSERT_TRUE(ZVObjectSetColorSlot(object, kZVColorSlotBorder, &blue, nullptr));
        ZVValueRelease(red_name);
        ASSERT_TRUE(ZVObjectSetPatternSlot(object, kZVColorSlotBack, 136));

        Bytes bytes = Save(object, version);
        RecordObject *back = Load(bytes, version);
        EXPECT_EQ(back->id, object->id) << version;
        EXPECT_EQ(Text(back->name), "Caf\xC3\xA9 Button") << version;
        // Bit 0x10 says that the record has a script. It is added to the expected flags because
        // the object being saved need not carry it itself.
        EXPECT_EQ(back->flags, object->flags | 0x10) << version;
        EXPECT_EQ(Text(back->script), Text(object->script)) << version;
        EXPECT_EQ(back->rect.x, -5);
        EXPECT_EQ(back->rect.y, 17);
        EXPECT_EQ(back->rect.width, 200);
        EXPECT_EQ(back->rect.height, 30);
        EXPECT_EQ(back->borderwidth, 5);
        EXPECT_EQ(back->shadowoffset, -3);
        EXPECT_EQ(back->altid, 9);
        EXPECT_EQ(back->ink, 7);
        // The blend level is kept from 2700 on. At 2400 the 40 is lost, and the loaded object has
        // 100.
        EXPECT_EQ(back->blendlevel, version >= 2700 ? 40 : 100) << version;
        EXPECT_EQ(back->moreflags, object->moreflags);
        EXPECT_EQ(Text(back->tooltip), "tip \xE2\x82\xAC") << version;
        ASSERT_EQ(back->colorcount, 2);
        EXPECT_EQ(back->slotbits, object->slotbits);
        // The stored colours are packed in slot order, so the fore colour is at index 0 and the
        // border colour at index 1.
        EXPECT_EQ(back->colors[0].red, 0xFFFF);
        EXPECT_EQ(back->colors[0].blue, 0x1234);
        EXPECT_EQ(Text(back->colornames[0]), "red");
        EXPECT_EQ(back->colornames[1], nullptr) << "a colour without a name gets none";
        ASSERT_EQ(back->patterncount, 1);
        EXPECT_EQ(back->patterns[0].id, 136u);
    }
}

TEST_F(RecordTest, SaveOffsetsMoveTheStoredRectangle)
{
    RecordObject *object = Make("c");
    object->rect = {10, 20, 5, 5};
    ZVObjectSaveOffsetX = 3;
    ZVObjectSaveOffsetY = -4;
    Bytes bytes = Save(object, 7000);
    // The shift is added on saving: 10 + 3 gives 13 and 20 - 4 gives 16. The offsets are cleared
    // before the load, so the values checked come from the record alone.
    ZVObjectSaveOffsetX = ZVObjectSaveOffsetY = 0;
    RecordObject *back = Load(bytes, 7000);
    EXPECT_EQ(back->rect.x, 13);
    EXPECT_EQ(back->rect.y, 16);
}

TEST_F(RecordTest, InksFrom25AreSavedAsCopyBelow2700)
{
    RecordObject *object = Make("i");
    object->ink = 30;
    // Ink 30 is stored as 3 at 2400. The replacement is made in the record and not in the object,
    // since the second save of the same object still gives 30.
    EXPECT_EQ(Load(Save(object, 2400), 2400)->ink, 3);
    EXPECT_EQ(Load(Save(object, 2700), 2700)->ink, 30);
}

TEST_F(RecordTest, LongScriptsGoAfterTheOptionalFieldsBelow7000)
{
    // 70,000 bytes is more than a 16-bit length can state (65,535), which forces the long form of
    // the script. The line end inside must survive the trip too.
    std::string long_script(70000, 'x');
    long_script[100] = '\n';
    for (uint32_t version : {2400u, 5500u, 7000u})
    {
        RecordObject *object = Make("s");
        ZVValueRelease(object->script);
        object->script = Utf8Str(long_script);
        Bytes bytes = Save(object, version);
        RecordObject *back = Load(bytes, version);
        EXPECT_EQ(Text(back->script), long_script) << version;
        // Below 7000 the flags word written has no script bit: the script is item 19.
        size_t at = version >= 7000 ? 7 : 8; // after the id and the name "s"
        // The flags are four bytes, high byte first. They start at 7 when the name is 00 01 's'
        // after the 4-byte id, and at 8 when it is 00 02 's' 00.
        uint32_t flags = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                         bytes[at + 3];
        EXPECT_EQ((flags & 0x10) != 0, version >= 7000) << version;
    }
}

TEST_F(RecordTest, AParentScriptAsksForTheExtendedBlockEvenAt2400)
{
    RecordObject *object = Make("b");
    ZVValueRelease(object->script);
    object->script = Utf8Str("on a\nend a");
    // The object refers to its parent script by an object id and a stack name, and these two are
    // what must come back after loading.
    object->parentscript = ZVParentScriptBind(object, 1234, ZVNameLookupCString("Lib Stack"));
    ASSERT_NE(object->parentscript, nullptr);
    for (uint32_t version : {2400u, 5500u, 7000u})
    {
        Bytes bytes = Save(object, version);
        // The pattern word follows the empty colour fields: after the id, the name (native
        // 00 02 'b' 00 below 7000, compact 00 01 'b' from it), the flags and, from 7000, the
        // script (compact, 10 bytes).
        size_t at = version >= 7000 ? 4 + 3 + 4 + 12 + 4 : 4 + 4 + 4 + 4;
        // From 7000 the word is at 4 + 3 + 4 + 12 + 4 = 27, where 12 is a 2-byte length and the 10
        // bytes of script. Below 7000 it is at 16, with no script in front of it. Bit 0x10 asks
        // for the extended block in every version tried, while 0x100 is set only below 7000.
        uint16_t word = uint16_t(bytes[at] << 8 | bytes[at + 1]);
        EXPECT_NE(word & 0x10, 0) << version << ": " << Hex(bytes);
        EXPECT_EQ((word & 0x100) != 0, version < 7000) << version;
        // Cleared before each load, as a value left by the previous version's pass would make the
        // check below pass by itself.
        ZVObjectLoadedParentScript = false;
        RecordObject *back = Load(bytes, version);
        EXPECT_TRUE(ZVObjectLoadedParentScript);
        ZVParentScript *parent = ZVObjectGetParentScript(back);
        ASSERT_NE(parent, nullptr) << version;
        EXPECT_EQ(ZVParentScriptGetObjectId(parent), 1234u);
        EXPECT_EQ(Text(ZVParentScriptGetStackName(parent)), "Lib Stack");
        EXPECT_EQ(Text(back->script), "on a\nend a") << version;
    }
}

TEST_F(RecordTest, AnUnexpectedClassSectionIsSkippedByItsLength)
{
    RecordObject *object = Make("o");
    object->odd_section = true;
    object->parentscript = ZVParentScriptBind(object, 5, ZVNameLookupCString("S"));
    for (uint32_t version : {2700u, 7000u})
    {
        // The last argument forces the extended block. In it the section with tag 77 comes before
        // the parent script, so getting id 5 back shows that the reader skipped exactly the right
        // number of bytes.
        Bytes bytes = Save(object, version, true);
        RecordObject *back = Load(bytes, version);
        ASSERT_NE(ZVObjectGetParentScript(back), nullptr) << version;
        EXPECT_EQ(ZVParentScriptGetObjectId(ZVObjectGetParentScript(back)), 5u);
    }
}

TEST_F(RecordTest, ATextSizeAloneGivesTheFontBlockAndTheFontFlags)
{
    RecordObject *object = Make("f");
    object->fontattrflags = kZVObjectFontAttrSize;
    object->textheight = 18;
    Bytes bytes = Save(object, 2700);
    RecordObject *back = Load(bytes, 2700);
    // Of the three low font bits, only the one for the size may be set: a size alone must not
    // bring a font name or style with it.
    EXPECT_EQ(back->fontattrflags & 0x07, kZVObjectFontAttrSize) << Hex(bytes);
    EXPECT_EQ(back->textheight, 18);
    // Bit 0x8 of the flags marks a font block in the record. It must be gone from the loaded
    // object, or the flags would claim a block already used up.
    EXPECT_EQ(back->flags & 0x8, 0u) << "the font block is applied, not kept";
}

TEST_F(RecordTest, TheUnusedPatternWordBitChangesNothing)
{
    RecordObject *object = Make("u");
    object->borderwidth = 1;
    Bytes bytes = Save(object, 7000);
    Bytes marked = bytes;
    size_t at = 4 + 3 + 4 + 4;
    // For the name "u", the word starts at 4 + 3 + 4 + 4 = 15: id, name, flags, then presence and
    // count. The low byte is at 16, so this sets bit 0x80 of the word.
    marked[at + 1] |= 0x80;
    RecordObject *a = Load(bytes, 7000);
    RecordObject *b = Load(marked, 7000);
    EXPECT_EQ(a->borderwidth, b->borderwidth);
    EXPECT_EQ(a->moreflags, b->moreflags);
    EXPECT_EQ(b->borderwidth, 1);
}

TEST_F(RecordTest, DamagedRecordsFailWithoutReadingPastTheirData)
{
    RecordObject *object = Make("d");
    ZVValueRelease(object->script);
    object->script = Utf8Str("on x\nend x");
    object->parentscript = ZVParentScriptBind(object, 5, ZVNameLookupCString("S"));
    // An array, a plain value, a script and a parent script together give the record most of its
    // variable parts, so the cuts below fall inside many different fields.
    SetArray(object, "", "k");
    SetString(object, "", "n", "1");
    for (uint32_t version : {2400u, 5500u, 7000u})
    {
        Bytes bytes = Save(object, version);
        // Every shorter prefix of the record fails cleanly.
        for (size_t length = 0; length < bytes.size(); length++)
        {
            // The cut bytes go straight into a stream and not through Load, which would add an end
            // byte. So a cut that falls exactly between two parts also runs out of data and has to
            // fail. Length 0, an empty stream, is tried as well.
            Bytes cut(bytes.begin(), bytes.begin() + long(length));
            RecordObject *back = Make("");
            ZVStreamHandle *stream = ZVMemoryStreamCreate(cut.data(), uint32_t(cut.size()));
            EXPECT_NE(back->load(stream, version), kZVIOStatusNormal) << version << " at " << length;
            ZVStreamRelease(stream);
        }
    }
    // A colour count beyond the eight slots, an extended block longer than the file.
    Bytes colors = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
    // After id 1, an empty name and zero flags, the presence word is 00 FF and the count is FF FF,
    // or 65,535. The reader must refuse the count before it uses it to fill the slots.
    Load(colors, 7000, kZVIOStatusError);
    Bytes block = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 1};
    // The pattern word 00 10 asks for the extended block, and after the zero rectangle its length
    // is 7F FF FF FF, or 2,147,483,647, with just two bytes behind it once Load has added its own.
    Load(block, 7000, kZVIOStatusError);
}

// ---- Property sets ----------------------------------------------------------------------------------

TEST_F(RecordTest, SetsAreCreatedAfterTheFirstNode)
{
    RecordObject *object = Make("p");
    ZVObjectPropertySet *set = nullptr;
    // A plain find creates nothing, and an object that has never had a set lacks even the default
    // one.
    EXPECT_FALSE(ZVObjectFindPropSet(object, ZVEmptyName, true, set));
    ASSERT_TRUE(ZVObjectFindOrCreatePropSet(object, ZVNameLookupCString("a"), false, set));
    ASSERT_TRUE(ZVObjectFindOrCreatePropSet(object, ZVNameLookupCString("B"), false, set));
    // Creating "a" first makes the empty-named default set and puts "a" behind it. "B" then goes
    // in right after the default set, ahead of "a".
    EXPECT_EQ(SetNames(object), (std::vector<std::string>{"", "B", "a"}));
    EXPECT_TRUE(ZVObjectFindPropSet(object, ZVNameLookupCString("A"), false, set)) << "names without regard to case";
    EXPECT_EQ(Text(set->name), "a");
    EXPECT_TRUE(ZVObjectFindPropSet(object, ZVEmptyName, true, set));
    EXPECT_EQ(Text(set->name), "");
    EXPECT_EQ(Text(object->getcurrentpropsetname()), "");

    SetString(object, "a", "one", "1");
    SetString(object, "a", "two", "2");
    ASSERT_TRUE(ZVObjectFindPropSet(object, ZVNameLookupCString("a"), false, set));
    ZVStringRef keys = nullptr;
    ZVStringRef wanted = Utf8Str("two\nthree");
    // The new list of keys drops "one", keeps "two" with its value "2" and adds "three" with an
    // empty value. The order in which keys are listed is not fixed, so both orders are accepted
    // below.
    ASSERT_TRUE(ZVPropSetSetKeys(set, wanted));
    ASSERT_TRUE(ZVPropSetListKeys(set, keys));
    std::string listed = Text(keys);
    EXPECT_TRUE(listed == "two\nthree" || listed == "three\ntwo") << listed;
    ZVValueRef value = nullptr;
    ASSERT_TRUE(ZVArrayFetchElement(set->value, false, ZVNameLookupCString("two"), value));
    EXPECT_EQ(Text(value), "2");
    ASSERT_TRUE(ZVArrayFetchElement(set->value, false, ZVNameLookupCString("three"), value));
    EXPECT_EQ(Text(value), "");
    ZVValueRelease(keys);
    ZVValueRelease(wanted);

    // A copy of the object copies its sets.
    RecordObject *copy = new RecordObject(*object);
    // The copy does not come from Make, so it has to be added to the list by hand.
    made.insert(made.begin(), copy);
    ExpectSameSets(object, copy);
}

TEST_F(RecordTest, TheEmptyDefaultSetAt7000IsFourBytes)
{
    RecordObject *object = Make("");
    ZVObjectPropertySet *set = nullptr;
    ASSERT_TRUE(ZVObjectFindOrCreatePropSet(object, ZVEmptyName, false, set));
    ZVStackFileVersion = 7000;
    ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
    // Writes the sets alone, so the stream holds no common record. The four bytes are the set's
    // tag 24, the empty compact name 00 00 and one byte, 11, for the empty array.
    ASSERT_EQ(ZVObjectSavePropSets(object, stream), kZVIOStatusNormal);
    EXPECT_EQ(StreamBytes(stream), (Bytes{24, 0, 0, 11}));
    ZVStreamRelease(stream);
}

TEST_F(RecordTest, SetRecordsStopAtTheNextObjectsTag)
{
    RecordObject *object = Make("x");
    SetString(object, "", "k", "v");
    SetString(object, "Named", "k2", "v2");
    for (uint32_t version : {2400u, 7000u})
    {
        Bytes bytes = Save(object, version);
        bytes.push_back(8); // a button follows
        int64_t position = 0;
        RecordObject *back = Load(bytes, version, kZVIOStatusNormal, &position);
        // With a record of N bytes, the 8 is at offset N and bytes.size() is N + 1, so the
        // position must be N. The reader has looked at the 8, found that it is no set and left it
        // for whoever reads the next object.
        EXPECT_EQ(position, int64_t(bytes.size()) - 1) << version;
        ExpectSameSets(object, back);
    }
}

TEST_F(RecordTest, SetsRoundTripInEveryVersionWithArrayValuedKeys)
{
    for (uint32_t version : {2400u, 2700u, 5500u, 7000u})
    {
        RecordObject *object = Make("sets");
        // New sets go in behind the first, so the chain ends up as "", Fourth, Third, Second. The
        // sets holding arrays are then the first and the third, with one that has none between
        // them, and a reader that matched arrays to the wrong set would be caught.
        SetString(object, "", "n", "1");
        SetArray(object, "", "k");
        SetString(object, "Second", "a", std::string(70000, 'L')); // a value past 65,535 bytes
        SetString(object, "Third", "", "empty key");
        SetArray(object, "Third", "deep");
        SetString(object, "Fourth", "x", "only simple");
        RecordObject *back = Load(Save(object, version), version);
        ExpectSameSets(object, back);
        EXPECT_EQ(SetNames(back), SetNames(object)) << version;
    }
}

TEST_F(RecordTest, AFirstSetWithANameGainsAnEmptyDefaultSetBelow7000)
{
    RecordObject *object = Make("n");
    ZVObjectPropertySet *set = nullptr;
    // The set is made and linked by hand, because ZVObjectFindOrCreatePropSet would put an
    // empty-named set in front of it. SetString then finds "Only" already there and adds to it.
    ASSERT_TRUE(ZVPropSetCreate(ZVNameLookupCString("Only"), set));
    object->propsets = set;
    SetString(object, "Only", "k", "v");
    RecordObject *back = Load(Save(object, 5500), 5500);
    EXPECT_EQ(SetNames(back), (std::vector<std::string>{"", "Only"}));
    ASSERT_TRUE(ZVObjectFindPropSet(back, ZVNameLookupCString("Only"), false, set));
    ZVValueRef value = nullptr;
    ASSERT_TRUE(ZVArrayFetchElement(set->value, false, ZVNameLookupCString("k"), value));
    EXPECT_EQ(Text(value), "v");
}

TEST_F(RecordTest, AnOldSetPositionCannotCreateBillionsOfSets)
{
    // A 5500 record whose extended block names set number 4,000,000,000.
    RecordObject *object = Make("h");
    SetArray(object, "", "k");
    Bytes bytes = Save(object, 5500);
    // Find the array part's position word 00 00 00 01 inside the block and make it huge.
    bool patched = false;
    // The condition at > 20 passes over the id and other early fields, where the same four bytes
    // could occur. Only the first match is changed, to EE 6B 28 00, which is 4,000,000,000 with
    // the high byte first.
    for (size_t at = 0; at + 4 <= bytes.size() && !patched; at++)
        if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 0 && bytes[at + 3] == 1 && at > 20)
        {
            bytes[at] = 0xEE;
            bytes[at + 1] = 0x6B;
            bytes[at + 2] = 0x28;
            bytes[at + 3] = 0x00;
            patched = true;
        }
    ASSERT_TRUE(patched) << Hex(bytes);
    RecordObject *back = Load(bytes, 5500, kZVIOStatusError);
    size_t count = 0;
    for (ZVObjectPropertySet *set = back->propsets; set != nullptr; set = set->next)
        count++;
    // The error alone is not enough: the reader must give up before it adds sets to reach that
    // position. The limit is loose, as a few sets may have been read before the failure.
    EXPECT_LT(count, 100u);
}

TEST_F(RecordTest, ASetValueThatIsNoArrayFailsTheLoad)
{
    RecordObject *object = Make("v");
    Bytes bytes = Save(object, 7000);
    // The record has no sets, so the added bytes stand where the first set would be: tag 24, an
    // empty name and a value that is not an array. The set itself is well formed, so the load must
    // fail because of the value's type.
    bytes.insert(bytes.end(), {24, 0, 0, 2}); // a set whose value is true
    Load(bytes, 7000, kZVIOStatusError);
}

} // namespace
