// Whole stack files: a stack with cards, substacks, custom property sets, scripts, fonts and
// kept bitmap effects saved in every format version and read back equal, and saved again to
// the same bytes; saving to files through the backup copy, and what a failed save leaves behind.
#include "objects/logical_font_table.h"
#include "objects/property_sets.h"
#include "stacks/stack_file.h"
#include "objects/stack_file_stream.h"

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "system/mode_hooks.h"
#include "modules/global_properties.h"
#include "objects/object_services_install.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/variable.h"
#include "stacks/card.h"
#include "objects/stack_object_services.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

#include "stack_file_fixture.h"
#include "support/python_judge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Builds a small tree of stacks and cards in memory, writes it to a byte stream, reads it back and
// compares both a text description of the two trees and the bytes of a second write. The
// describing functions flatten a tree into one string, so a mismatch shows as readable text. The
// format version travels in the global ZVStackFileVersion, which the write helper sets and puts
// back to 7000. Top-level stacks go into the fixture's list and are deleted before the foundation
// shuts down. The later tests save to a temporary folder and check file bytes, permission bits,
// leftover backups and the result text.
typedef std::vector<uint8_t> Bytes;

// A null name and an empty name both give "", so a description cannot tell them apart.
std::string NameText(ZVNameRef name) { return name != nullptr ? StringText(ZVNameGetString(name)) : ""; }

// A stream like a capsule section: no length, no seeking, one step back after a read.
struct OneWay
{
    Bytes bytes;
    size_t position = 0;
    // Set by a read that delivered at least one byte and cleared by a step back, so two steps back
    // in a row are refused.
    bool can_step_back = false;
};
// Reading past the end is a short read, not an error: with 10 bytes and the position at 8, a
// request for 4 returns 0 and sets r_read to 2. At the end r_read is 0, which also takes away the
// right to step back.
int32_t OneWayRead(void *context, void *buffer, uint32_t count, uint32_t &r_read)
{
    OneWay &source = *static_cast<OneWay *>(context);
    size_t left = source.bytes.size() - source.position;
    r_read = uint32_t(count < left ? count : left);
    memcpy(buffer, source.bytes.data() + source.position, r_read);
    source.position += r_read;
    source.can_step_back = r_read > 0;
    return 0;
}
int64_t OneWayTell(void *context) { return int64_t(static_cast<OneWay *>(context)->position); }
// Any absolute move is refused, so a reader that tried to return to the start after looking at the
// header would fail here.
int32_t OneWaySeekSet(void *, uint32_t, uint32_t) { return 2; }
int32_t OneWaySeekCur(void *context, uint32_t low, uint32_t high)
{
    OneWay &source = *static_cast<OneWay *>(context);
    // The offset comes as two 32-bit halves, and both being 0xFFFFFFFF spells -1, the only move
    // accepted.
    if (low != 0xFFFFFFFFu || high != 0xFFFFFFFFu || !source.can_step_back)
        return 2;
    // The position is at least 1 here, because can_step_back is set only by a read that moved it
    // forward.
    source.position--;
    source.can_step_back = false;
    return 0;
}
// Filled by position, so the order read, tell, absolute seek, relative seek has to match the
// callback structure. No function for the length is given.
const ZVStreamCallbacks kOneWay = {OneWayRead, OneWayTell, OneWaySeekSet, OneWaySeekCur};

// A failed ASSERT returns only from this helper, and the calling test goes on with the object's
// old name. The same holds for the other void helpers that set up objects.
void SetName(ZVObject *object, const std::string &text)
{
    ZVNameRef name = nullptr;
    ASSERT_TRUE(ZVNameCreateAndRelease(Str(text), name));
    ZVObjectSetName(object, name);
    ZVValueRelease(name);
}

void SetScript(ZVObject *object, const std::string &text)
{
    // The old script's reference is dropped before the field is overwritten. The reference from
    // Str then moves into the field, so nothing is released afterwards.
    ZVValueRelease(object->script);
    object->script = Str(text);
}

// Puts a string under a key in the named property set, making the set on first use. The empty set
// name is a set like the others and is described as "[:{author=me;}]".
void SetProperty(ZVObject *object, const char *set_name, const char *key, const std::string &value)
{
    ZVObjectPropertySet *set = nullptr;
    ASSERT_TRUE(ZVObjectFindOrCreatePropSet(object, ZVNameLookupCString(set_name), false, set));
    ZVStringRef string = Str(value);
    ASSERT_TRUE(ZVArrayStoreElement(set->value, false, ZVNameLookupCString(key), reinterpret_cast<ZVValueRef>(string)));
    // Only the local reference goes away; the set has to hold its own, since the value is read
    // back long after this call.
    ZVValueRelease(string);
}

// Stores the nested value {1=leaf value;} under the key, so that a file also has to carry an array
// inside a property set.
void SetArrayProperty(ZVObject *object, const char *set_name, const char *key)
{
    ZVObjectPropertySet *set = nullptr;
    ASSERT_TRUE(ZVObjectFindOrCreatePropSet(object, ZVNameLookupCString(set_name), false, set));
    ZVArrayRef inner = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(inner));
    ZVStringRef leaf = Str("leaf value");
    ZVArrayStoreElement(inner, false, ZVNameLookupCString("1"), reinterpret_cast<ZVValueRef>(leaf));
    ASSERT_TRUE(ZVArrayStoreElement(set->value, false, ZVNameLookupCString(key), reinterpret_cast<ZVValueRef>(inner)));
    ZVValueRelease(leaf);
    ZVValueRelease(inner);
}

// A description of what the round trip must keep: names, scripts, rectangles, sets (values as
// text), cards in order and substacks in order.
std::string Text(ZVValueRef value)
{
    // Strings and names both come out as their bare text, so a value that changed from one kind to
    // the other would still compare equal here.
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeString:
        return StringText(reinterpret_cast<ZVStringRef>(value));
    case kZVValueTypeCodeName:
        return NameText(reinterpret_cast<ZVNameRef>(value));
    case kZVValueTypeCodeArray:
    {
        // Keys sorted, so that iteration order does not matter.
        std::vector<std::string> parts;
        uintptr_t position = 0;
        ZVNameRef key;
        ZVValueRef element;
        while (ZVArrayIterate(reinterpret_cast<ZVArrayRef>(value), position, key, element))
            parts.push_back(NameText(key) + "=" + Text(element));
        std::sort(parts.begin(), parts.end());
        // An array with author and table comes out as "{author=me;table={1=leaf value;};}": the
        // inner array is described by the recursive call and then closed with its own semicolon.
        std::string text = "{";
        for (const std::string &part : parts)
            text += part + ";";
        return text + "}";
    }
    default:
    {
        // Kinds without a case of their own go through the script engine's conversion to a string.
        // One that cannot be converted gives "<?>", and the context is destroyed on both outcomes.
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, nullptr, nullptr, nullptr);
        ZVStringRef string = nullptr;
        std::string text = ZVExecContextConvertToString(ctxt, value, string) ? StringText(string) : "<?>";
        ZVValueRelease(string);
        ZVExecContextDestroy(ctxt);
        return text;
    }
    }
}

// One line holds name, script, rectangle and sets, as in "One||0,0,300,200|" for a card with no
// script and no sets. Sets are listed in the order of their chain, unlike the sorted keys inside
// them, so a reader that reordered the sets would be caught.
std::string DescribeObject(ZVObject *object)
{
    std::string text = NameText(object->name) + "|" + StringText(object->script) + "|" +
                       std::to_string(object->rect.x) + "," + std::to_string(object->rect.y) + "," +
                       std::to_string(object->rect.width) + "," + std::to_string(object->rect.height) + "|";
    for (ZVObjectPropertySet *set = object->propsets; set != nullptr; set = set->next)
        text += "[" + NameText(set->name) + ":" + Text(reinterpret_cast<ZVValueRef>(set->value)) + "]";
    return text;
}

std::string DescribeStack(ZVStack *stack)
{
    std::string text = "stack " + DescribeObject(stack) + "\n";
    if (stack->cards != nullptr)
    {
        // Cards form a ring in which the last links back to the first. The walk therefore ends
        // when it meets its starting card, and the null test has to come before it.
        ZVCard *card = stack->cards;
        do
        {
            text += "  card " + DescribeObject(card) + "\n";
            card = static_cast<ZVCard *>(card->next);
        } while (card != stack->cards);
    }
    if (stack->substacks != nullptr)
    {
        ZVStack *substack = stack->substacks;
        do
        {
            // The recursive text begins with "stack ", so the line of a substack reads "  substack
            // Dialog|...". Its own cards and substacks follow in the same way.
            text += "  sub" + DescribeStack(substack);
            substack = static_cast<ZVStack *>(substack->next);
        } while (substack != stack->substacks);
    }
    return text;
}

class StackFileRoundTripTest : public ::testing::Test
{
protected:
    // When a fatal assertion fails here, the test body is skipped but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        ASSERT_TRUE(ZVErrorListsInitialize());
        ZVObjectModelInstallServices();
        ZVStacksInstallServices();
        // The version and the result text are global, so both are set here whatever an earlier
        // test left in them.
        ZVStackFileVersion = 7000;
        ZVResultSetCString("");
        folder = MakeTempFolder("zv_stack_roundtrip_");
        // With an empty folder name, folder + "/main.zv" would point into the root directory, so
        // the test stops before it writes anything.
        ASSERT_NE(folder, "");
    }
    void TearDown() override
    {
        // Stacks hold names, strings and arrays, so they are deleted while the foundation is still
        // up. The steps after this undo SetUp in reverse.
        for (ZVStack *stack : made)
            ZVObjectDelete(stack);
        made.clear();
        ZVStackFileVersion = 7000;
        ASSERT_TRUE(RemoveFolder(folder));
        ZVVariableDeleteGlobals();
        ZVErrorListsFinalize();
        ZVFoundationFinalize();
    }

    // Registers a stack for deletion in TearDown and returns it, so a call can be wrapped around
    // new or a read. Null passes through unrecorded. A stack may be kept only once, because
    // TearDown deletes each entry.
    ZVStack *Keep(ZVStack *stack)
    {
        if (stack != nullptr)
            made.push_back(stack);
        return stack;
    }

    // A main stack with three cards, a substack with a card, scripts, and property sets on
    // the stack and its cards: simple keys, a named set, an array-valued key.
    ZVStack *MakeStack()
    {
        ZVStack *stack = Keep(new ZVStack());
        SetName(stack, "Main Stack");
        stack->rect = {100, 80, 640, 480};
        // The é gives the formats a character outside ASCII to carry; it is the two bytes C3 A9 in
        // UTF-8.
        SetScript(stack, "on openStack\n  put \"caf\xC3\xA9\" into x\nend openStack");
        SetProperty(stack, "", "author", "me");
        SetProperty(stack, "uiSettings", "theme", "dark");
        SetArrayProperty(stack, "", "table");
        for (int index = 1; index <= 3; index++)
        {
            ZVCard *card = nullptr;
            // The function returns a value, which rules out the ASSERT macros, so failures are
            // recorded with EXPECT and the building goes on.
            EXPECT_TRUE(ZVStackCreateCard(stack, card));
            SetName(card, "Card " + std::to_string(index));
            SetScript(card, "on openCard\n  answer " + std::to_string(index) + "\nend openCard");
            if (index == 2)
            {
                SetProperty(card, "", "visited", "true");
                // A text of 300 characters is more than a one-byte count could express. Only the
                // middle card has sets, so cards with and without them follow one another in the
                // file.
                SetProperty(card, "Notes", "text", std::string(300, 'n'));
            }
        }
        // The substack is not passed to Keep; it is reached through the main stack once appended.
        ZVStack *substack = new ZVStack();
        SetName(substack, "Dialog");
        substack->rect = {0, 0, 320, 200};
        SetScript(substack, "on closeStack\nend closeStack");
        ZVStackAppendSubstack(stack, substack);
        ZVCard *card = nullptr;
        EXPECT_TRUE(ZVStackCreateCard(substack, card));
        SetName(card, "Only");
        SetProperty(substack, "Prefs", "size", "12");
        return stack;
    }

    // Writes the stack in one format version and returns the bytes. The global is put back to 7000
    // before returning, so the read that follows has to learn the version from the header in the
    // bytes, not from the setting.
    Bytes Write(ZVStack *stack, uint32_t version)
    {
        ZVStackFileVersion = uint16_t(version);
        ZVStreamHandle *stream = ZVMemoryStreamCreateEmpty();
        EXPECT_EQ(ZVStackFileWrite(stack, stream), kZVIOStatusNormal) << version << ": " << ResultText();
        const uint8_t *data = static_cast<const uint8_t *>(stream->GetNativeHandle());
        // The native handle points into the stream's own memory, so the bytes are copied out
        // before the stream is released.
        Bytes bytes(data, data + stream->GetLength());
        ZVStreamRelease(stream);
        ZVStackFileVersion = 7000;
        return bytes;
    }

    // Loads a stack that has no file name and hands it to the fixture. A failed read is recorded
    // and gives null, so callers test the pointer before they use it.
    ZVStack *Read(const Bytes &bytes)
    {
        ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
        ZVStack *stack = nullptr;
        EXPECT_EQ(ZVStackFileRead(stream, nullptr, stack), kZVIOStatusNormal) << ResultText();
        ZVStreamRelease(stream);
        return Keep(stack);
    }

    // A file that cannot be opened gives an empty vector, the same as an empty file.
    static Bytes FileBytes(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::string &file) { return access(file.c_str(), F_OK) == 0; }

    std::string folder;
    std::vector<ZVStack *> made;
};

TEST_F(StackFileRoundTripTest, AStackSavesAndReloadsEqualInEveryVersion)
{
    struct Case { uint32_t version; const char *magic; };
    const Case cases[] = {
        {2400, "#!/bin/sh\n# Zovalin 2.4 stack\n"},
        {2700, "TMBR2700"},
        {5500, "TMBR5500"},
        {7000, "TMBR7000"},
    };
    ZVStack *stack = MakeStack();
    // The description is taken once, before the first write. If writing changed the source stack,
    // a later round would no longer match it.
    std::string expected = DescribeStack(stack);
    for (const Case &c : cases)
    {
        Bytes bytes = Write(stack, c.version);
        // The magic is cut from the front by iterator, so the bytes have to be at least that long.
        // Version 2400 opens with shell-script text, the others with an eight-byte tag.
        ASSERT_GT(bytes.size(), strlen(c.magic));
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + long(strlen(c.magic))), c.magic);
        EXPECT_EQ(bytes.back(), 0) << "the end byte";
        ZVStack *back = Read(bytes);
        ASSERT_NE(back, nullptr) << c.version;
        EXPECT_EQ(DescribeStack(back), expected) << c.version;
        ASSERT_NE(back->curcard, nullptr);
        EXPECT_EQ(NameText(back->curcard->name), "Card 1") << "the first card read is current";
        // Saving what was read gives the same bytes.
        EXPECT_EQ(Write(back, c.version), bytes) << c.version;
    }
}

// The fonts an object uses as the font table gives them back: own flags, then the inherited
// name, size and style, and the unicode flags.
std::string DescribeFonts(ZVStack *stack)
{
    std::string text;
    auto describe = [&text](ZVObject *object) {
        ZVNameRef name = nullptr;
        uint16_t size = 0, style = 0;
        ZVObjectGetInheritedFontAttrs(object, name, size, style);
        // The mask 0x07 keeps the three bits for an object's own name, size and style. "One: 4
        // Courier 18 85 h0" is a card whose own size is 18, with the name and the style 0x55 (85)
        // taken from its stack and no text height.
        text += NameText(object->name) + ": " + std::to_string(object->fontattrflags & 0x07) + " " + NameText(name) +
                " " + std::to_string(size) + " " + std::to_string(style) + (ZVObjectHasUnicodeFont(object) ? " u" : "") +
                " h" + std::to_string(object->textheight) + "\n";
        ZVValueRelease(name);
    };
    describe(stack);
    ZVCard *card = stack->cards;
    // The loop has no null test, so the stack has to have at least one card. Substacks are not
    // described.
    do
    {
        describe(card);
        card = static_cast<ZVCard *>(card->next);
    } while (card != stack->cards);
    return text;
}

void SetFont(ZVObject *object, const char *name, uint16_t size, uint16_t style, uint8_t attributes)
{
    // Gives the object a new font record, so it should not have one already. The flags in
    // attributes decide which fields count as the object's own: a size of 0 passed without the
    // size flag leaves the size inherited.
    ASSERT_TRUE(ZVMemoryNew(object->fontattrs));
    if (name != nullptr)
        object->fontattrs->name = ZVValueRetain(ZVNameLookupCString(name));
    object->fontattrs->size = size;
    object->fontattrs->style = style;
    // The flags are added to those already set, so none is cleared here.
    object->fontattrflags |= attributes;
}

TEST_F(StackFileRoundTripTest, FontsAndKeptEffectsSaveAgainToTheSameBytes)
{
    ZVStack *stack = MakeStack();
    // The stack sets all three attributes, so its cards have something to inherit. The first card
    // then overrides only the size, the second the name and style with the unicode flag, and the
    // third keeps the stack's font but has a text height.
    SetFont(stack, "Courier", 12, 0x55, 0x07);
    ZVCard *first = stack->cards;
    ZVCard *second = static_cast<ZVCard *>(first->next);
    ZVCard *third = static_cast<ZVCard *>(second->next);
    SetFont(first, nullptr, 18, 0, kZVObjectFontAttrSize);
    SetFont(second, "Times", 0, 0x56, kZVObjectFontAttrName | kZVObjectFontAttrStyle | kZVObjectFontAttrUnicode);
    third->textheight = 30;
    // A record read with bitmap effects and a layer mode keeps them for the next save.
    // A drop shadow: the stream's length and kind flags, colour, parameters, distance.
    const uint8_t kEffects[] = {0x00, 0x0E, 0x00, 0x01, 0xFF, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x00, 0x09};
    // The stream's first two bytes, 0x000E, are its own length: 2 + 2 + 4 + 4 + 2 = 14 bytes, the
    // size of the array.
    ASSERT_TRUE(ZVDataCreateWithBytes(kEffects, sizeof kEffects, second->effects));
    second->layermode = 2;
    std::string fonts = DescribeFonts(stack);
    for (uint32_t version : {2700u, 5500u, 7000u})
    {
        SCOPED_TRACE(version);
        Bytes bytes = Write(stack, version);
        std::string text(bytes.begin(), bytes.end());
        // The unicode flag is saved as a suffix on the font's name in the table. The descriptions
        // below also show that reading takes the suffix off again, since the name has to come back
        // as plain Times.
        EXPECT_NE(text.find("Times,unicode"), std::string::npos) << "the marked entry";
        ZVStack *back = Read(bytes);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(DescribeFonts(back), fonts);
        ZVCard *kept = static_cast<ZVCard *>(back->cards->next);
        ASSERT_NE(kept->effects, nullptr);
        EXPECT_EQ(Bytes(ZVDataGetBytePointer(kept->effects), ZVDataGetBytePointer(kept->effects) + sizeof kEffects),
                  Bytes(kEffects, kEffects + sizeof kEffects));
        EXPECT_EQ(kept->layermode, 2);
        EXPECT_EQ(Write(back, version), bytes);
    }
}

// A 7000 stack file laid out by a small writer of the record layout of its own: a stack with
// a font and a property set, and a card that sets only its size, with a bitmap-effects stream
// and a layer mode in its base part. Big-endian throughout; strings are a u16 count and UTF-8.
const char kPythonStackWriter[] = R"(
import struct
def text(s):
    b = s.encode()
    return struct.pack('>H', len(b)) + b
def check(id, flags):
    m = (id * 2654435761 ^ flags) & 0xFFFFFFFF
    return bytes([(m ^ m >> 8 ^ m >> 16 ^ m >> 24) & 0xFF])
def tag(kind, length):
    return struct.pack('>I', length << 8 | kind)
def record(id, name, font_index, word, rect, extended):
    flags = 0x8  # a font block
    out = struct.pack('>I', id) + text(name) + struct.pack('>I', flags)
    out += struct.pack('>HH', font_index, 0)       # font-table index, text height
    out += struct.pack('>HHH', 0, 0, word | 0x10)  # colour slots, colours, word with the extended block
    out += struct.pack('>hhHH', *rect)
    out += struct.pack('>I', len(extended)) + extended
    return out + check(id, flags)
effects = bytes.fromhex('000e0001' 'ff000000' '12345678' '0009')  # a drop shadow
base = effects + bytes([2, 0x04])  # layer mode 2; font flags: the size only
stack = b'\x03' + record(1, 'Fixture', 0, 0x8000, (10, 20, 300, 200), tag(0, 0))
stack += struct.pack('>I', 0)                      # spare word
stack += struct.pack('>I', 0) + text('')           # icon, externals
stack += struct.pack('>H', 2)                      # font table
stack += struct.pack('>HH', 12, 0x55) + text('Courier')
stack += struct.pack('>HH', 18, 0x55) + text('Courier')
stack += b'\x18' + text('') + b'\x0d' + struct.pack('>I', 1) + text('author') + b'\x08' + text('me')
card = b'\x04' + record(1002, 'One', 1, 0, (0, 0, 300, 200), tag(0, 0) + tag(0x1C, len(base)) + base)
print((b'TMBR7000\x00\x02\x00\x00' + stack + card + b'\x00').hex())
)";

TEST_F(StackFileRoundTripTest, AStackWrittenByAnotherWriterSavesAgainToItsBytes)
{
    // The script prints the whole file as one line of hex digits, so any other number of lines
    // means that it did not run properly.
    std::vector<std::string> lines = RunPython(kPythonStackWriter);
    ASSERT_EQ(lines.size(), 1u) << "python3 did not answer";
    Bytes bytes;
    for (size_t i = 0; i + 1 < lines[0].size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(lines[0].substr(i, 2), nullptr, 16)));
    ZVStack *stack = Read(bytes);
    ASSERT_NE(stack, nullptr);
    // The stack's font index 0 picks the entry of size 12 and the card's index 1 the entry of size
    // 18; 0x55 prints as 85. The card's flag byte 0x04 marks only the size as its own, while the
    // stack, whose record carries no such byte, gets all three.
    EXPECT_EQ(DescribeFonts(stack), "Fixture: 7 Courier 12 85 h0\nOne: 4 Courier 18 85 h0\n");
    EXPECT_EQ(DescribeStack(stack), "stack Fixture||10,20,300,200|[:{author=me;}]\n  card One||0,0,300,200|\n");
    ASSERT_NE(stack->cards->effects, nullptr);
    EXPECT_EQ(ZVDataGetByteCount(stack->cards->effects), 14u);
    EXPECT_EQ(stack->cards->layermode, 2);
    Bytes again = Write(stack, 7000);
    EXPECT_EQ(Hex(again.data(), again.size()), lines[0]);

    // An effects stream that claims more than its base part holds fails the load.
    size_t at = lines[0].find("000e0001ff");
    // Two digits make a byte, so a match at an odd digit would straddle two bytes and at / 2 would
    // point to the wrong one.
    ASSERT_TRUE(at != std::string::npos && at % 2 == 0);
    Bytes bad = bytes;
    // This is the low byte of the effects length, so 0x000E becomes 0x0040: 64 bytes claimed in a
    // base part of 16. The record's check byte is made from the id and flags alone and stays
    // valid, so the length itself has to be caught.
    bad[at / 2 + 1] = 0x40;
    ZVStreamHandle *in = ZVMemoryStreamCreate(bad.data(), uint32_t(bad.size()));
    ZVStack *none = nullptr;
    EXPECT_NE(ZVStackFileRead(in, nullptr, none), kZVIOStatusNormal);
    EXPECT_EQ(none, nullptr);
    ZVStreamRelease(in);
}

TEST_F(StackFileRoundTripTest, BinaryStacksLoadFromAOneWayStream)
{
    // The project loader hands stacks over as capsule sections: no length, one step back.
    ZVStack *stack = MakeStack();
    std::string expected = DescribeStack(stack);
    for (uint32_t version : {2400u, 2700u, 5500u, 7000u})
    {
        OneWay source{Write(stack, version)};
        // The callbacks work on source through a pointer, so it has to outlive the stream. Its
        // position and step-back flag start from their defaults for each version.
        ZVStreamHandle *stream = ZVCallbackStreamCreate(&kOneWay, &source);
        ZVStack *back = nullptr;
        ASSERT_EQ(ZVStackFileRead(stream, nullptr, back), kZVIOStatusNormal) << version << ": " << ResultText();
        ZVStreamRelease(stream);
        Keep(back);
        EXPECT_EQ(DescribeStack(back), expected) << version;
        // The reader took the file up to its last byte and left nothing behind.
        EXPECT_EQ(source.position, source.bytes.size());
    }
}

TEST_F(StackFileRoundTripTest, EveryCutOfAStackFileFailsCleanly)
{
    ZVStack *stack = MakeStack();
    for (uint32_t version : {2400u, 7000u})
    {
        Bytes bytes = Write(stack, version);
        // Beyond the header every shorter file is corrupted, never a crash or a partial stack.
        size_t header = version < 2700 ? 255 : 8;
        // A step of 7 samples the lengths: for 7000 they are 9, 16, 23 and so on, stopping short
        // of the whole file.
        for (size_t length = header + 1; length < bytes.size(); length += 7)
        {
            Bytes cut(bytes.begin(), bytes.begin() + long(length));
            ZVStreamHandle *stream = ZVMemoryStreamCreate(cut.data(), uint32_t(cut.size()));
            ZVStack *back = nullptr;
            // Cleared before each read, so the check for a text below proves that this very read
            // left one.
            ZVResultSetCString("");
            EXPECT_EQ(ZVStackFileRead(stream, nullptr, back), kZVIOStatusError) << version << " " << length;
            EXPECT_EQ(back, nullptr);
            EXPECT_FALSE(ResultText().empty());
            ZVStreamRelease(stream);
        }
        // A wrong end byte.
        bytes.back() = 7;
        ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
        ZVStack *back = nullptr;
        EXPECT_EQ(ZVStackFileRead(stream, nullptr, back), kZVIOStatusError);
        EXPECT_EQ(ResultText(), kZVStackFileErrorCorrupted);
        ZVStreamRelease(stream);
    }
}

TEST_F(StackFileRoundTripTest, SavingGoesThroughABackupThatIsGoneAfterwards)
{
    ZVStack *stack = MakeStack();
    std::string file = folder + "/main.zv";
    ZVStringRef file_name = Str(file);
    ASSERT_EQ(ZVDispatchSaveStack(stack, file_name), kZVIOStatusNormal) << ResultText();
    EXPECT_EQ(StringText(stack->filename), file);
    // The backup has the file's own name with "~" added.
    EXPECT_FALSE(Exists(file + "~"));
    Bytes first = FileBytes(file);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 8), "TMBR7000");
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask can only be read by setting it, so it is changed and put back at once. A mask of
    // 022 makes the expected bits 0644.
    mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "a stack file is never executable";

    // Again over the file, now at 2700, with an empty name: the stack's own file name.
    ZVStackFileVersion = 2700;
    ASSERT_EQ(ZVDispatchSaveStack(stack, nullptr), kZVIOStatusNormal) << ResultText();
    ZVStackFileVersion = 7000;
    // This is the first save that finds an older file in place, so here a backup had something to
    // hold.
    EXPECT_FALSE(Exists(file + "~"));
    Bytes second = FileBytes(file);
    EXPECT_EQ(std::string(second.begin(), second.begin() + 8), "TMBR2700");

    // What was saved reads back from the file.
    ZVStreamHandle *stream = ZVMemoryStreamCreate(second.data(), uint32_t(second.size()));
    ZVStack *back = nullptr;
    ASSERT_EQ(ZVStackFileRead(stream, file_name, back), kZVIOStatusNormal);
    ZVStreamRelease(stream);
    Keep(back);
    EXPECT_EQ(DescribeStack(back), DescribeStack(stack));
    ZVValueRelease(file_name);
}

TEST_F(StackFileRoundTripTest, AFailedSaveLeavesTheOldFileAsItWas)
{
    ZVStack *stack = MakeStack();
    std::string file = folder + "/keep.zv";
    ZVStringRef file_name = Str(file);
    ASSERT_EQ(ZVDispatchSaveStack(stack, file_name), kZVIOStatusNormal);
    Bytes before = FileBytes(file);

    // A name too long for the 2-byte prefix of format 2400 cannot be stored: a card's name of
    // 70,000 characters makes the save fail rather than cut it.
    ZVCard *card = stack->cards;
    SetName(card, std::string(70000, 'c'));
    ZVStackFileVersion = 2400;
    ZVResultSetCString("");
    EXPECT_EQ(ZVDispatchSaveStack(stack, file_name), kZVIOStatusError);
    ZVStackFileVersion = 7000;
    // The text names the cause from deep in the writer, and the save code above it must not
    // replace it with a general one.
    EXPECT_EQ(ResultText(), kZVIOErrorStringTooLong) << "the writer's own text stays";
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_FALSE(Exists(file + "~"));

    // A folder that does not exist: nothing made, no backup left.
    std::string missing = folder + "/no/such/main.zv";
    ZVStringRef missing_name = Str(missing);
    // The short name comes back so that the failures below come from the path and the permissions,
    // not from the name.
    SetName(card, "Card 1");
    EXPECT_EQ(ZVDispatchSaveStack(stack, missing_name), kZVIOStatusError);
    EXPECT_EQ(ResultText(), kZVStackFileErrorOpen);
    EXPECT_FALSE(Exists(missing));
    EXPECT_FALSE(Exists(missing + "~"));
    ZVValueRelease(missing_name);

    // A read-only file is refused before anything is touched.
    if (geteuid() != 0)
    {
        // The branch is left out for root, because root may write to a file in spite of its
        // permission bits.
        chmod(file.c_str(), 0444);
        EXPECT_EQ(ZVDispatchSaveStack(stack, file_name), kZVIOStatusError);
        EXPECT_EQ(ResultText(), kZVStackFileErrorNoPermission);
        EXPECT_EQ(FileBytes(file), before);
        chmod(file.c_str(), 0644);
    }
    // No file name at all.
    ZVValueRelease(stack->filename);
    // Without a name of its own the stack has nothing to fall back on when the argument is null.
    // The field also has to be null after the release, or deleting the stack would release the
    // string a second time.
    stack->filename = nullptr;
    EXPECT_EQ(ZVDispatchSaveStackFile(stack, nullptr), kZVIOStatusError);
    EXPECT_EQ(ResultText(), kZVStackFileErrorNoFileName);
    ZVValueRelease(file_name);
}

TEST_F(StackFileRoundTripTest, FilesAreReadAsTheirHeaderSays)
{
    ZVStack *stack = MakeStack();
    Bytes bytes = Write(stack, 7000);
    // Not a stack tag after the header.
    Bytes wrong_tag = bytes;
    // The eight bytes of the header and four more come before the record's tag, so it sits at
    // offset 12. A 3 there marks a stack and a 4 a card.
    wrong_tag[12] = 4;
    ZVStreamHandle *stream = ZVMemoryStreamCreate(wrong_tag.data(), uint32_t(wrong_tag.size()));
    ZVStack *back = nullptr;
    EXPECT_EQ(ZVStackFileRead(stream, nullptr, back), kZVIOStatusError);
    EXPECT_EQ(ResultText(), kZVStackFileErrorCorrupted);
    ZVStreamRelease(stream);
    // A text header whose line ended in CR LF is no stack: the transfer text is cleared and the
    // text is read as text.
    std::string text = "#!/bin/sh\r\n# Zovalin 2.4 stack\r\n";
    // Padded to 300 characters so that the text is longer than the 255 bytes read for a text
    // header.
    text.resize(300, 'x');
    stream = ZVMemoryStreamCreate(text.data(), uint32_t(text.size()));
    EXPECT_EQ(ZVStackFileRead(stream, nullptr, back), kZVIOStatusError);
    EXPECT_EQ(ResultText(), kZVStackFileErrorNotAStack);
    ZVStreamRelease(stream);
}

} // namespace
