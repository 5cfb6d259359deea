// The common object record: the part of every class record that ZVObject itself keeps (id,
// name, flags, font block, script, colours, patterns, rectangle, the optional appearance
// fields, the extended block with its base part, the check byte), laid out by format version.
//
// Counts read here (colours, patterns) are bounded by the slots they fill, and the extended
// block is read through an object stream of its stated length, so no field can read past it.
#include "objects/stack_file_stream.h"

#include <cstring>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/logical_font_table.h"
#include "objects/object.h"
#include "objects/parent_scripts.h"
#include "objects/property_sets.h"

// Added to the rectangle's left and top as the record is written, so a caller can save an object
// shifted without moving it. Loading takes the stored position as it stands. With x 10 and an
// offset of 20 the record holds 30.
int16_t ZVObjectSaveOffsetX = 0;
int16_t ZVObjectSaveOffsetY = 0;
// Set once a record's base part has bound a parent script. Loading never clears it, so code that
// wants to know about one particular load has to clear it beforehand.
bool ZVObjectLoadedParentScript = false;

// The font-table index of the last record loaded, kept here because a stack can use it only after
// its table has been read. ZVObjectLoad resets the read mark on entry, so the pair describes the
// latest record and no earlier one.
static bool s_font_index_read = false;
static uint16_t s_font_index = 0;

// Bits of the flags word that the record itself decides.
enum : uint32_t
{
    // Both bits are masked out of the object's own flags on save and worked out afresh, since they
    // tell the reader which fields follow. A stale bit here would shift the reading of everything
    // after it.
    kRecordFlagFontBlock = 0x8,
    kRecordFlagScript = 0x10,
};

// Bits of the pattern word.
enum : uint16_t
{
    // One bit per optional field, with the pattern count in the low four bits. For example 0x4013
    // means a border width, an extended block and three patterns.
    kWordPropSets = 0x8000,
    kWordBorderWidth = 0x4000,
    kWordShadowOffset = 0x2000,
    kWordTooltip = 0x1000,
    kWordAltId = 0x0800,
    kWordInk = 0x0400,
    kWordCantSelect = 0x0200,
    kWordScriptAfter = 0x0100,
    kWordUnused = 0x0080,
    kWordNoFocusBorder = 0x0040,
    kWordBlendLevel = 0x0020,
    kWordExtended = 0x0010,
    kWordPatternCount = 0x000F,
};

// Flags of the extended block's base part.
enum : uint32_t
{
    // The base part has no markers between its fields. Writer and parser both go through these
    // bits from the lowest up, so a new field needs a new bit and the same place in
    // BasePartLength, ZVObjectSaveExtended and ParseBasePart.
    kBaseArrayProps = 0x01,
    kBaseParentScript = 0x02,
    kBaseBitmapEffects = 0x04,
    kBaseLayerMode = 0x08,
    kBaseFontFlags = 0x10,
};

// A field equal to its default is left out of the record, and loading then leaves the member
// untouched. The object must therefore hold these same values before it is loaded, and changing
// one here would change what existing records mean.
static const uint8_t kDefaultBorderWidth = 2;
static const int8_t kDefaultShadowOffset = 4;
static const uint8_t kDefaultInk = 3;
static const uint8_t kDefaultBlendLevel = 100;
// From this length on, a script in a format below 7000 moves to the 4-byte-prefixed place after
// the optional fields.
static const uint32_t kLongScript = 65535;

// The check byte: a fixed mixing of the written id and flags word; readers skip it.
static uint8_t CheckByte(uint32_t id, uint32_t flags)
{
    // The product wraps at 32 bits, then its four bytes are folded together by exclusive or. Id 1
    // with flags 0 gives 0x9E3779B1, and B1 ^ 79 ^ 37 ^ 9E is the check byte 0x61.
    uint32_t mixed = id * 2654435761u ^ flags;
    return uint8_t(mixed ^ mixed >> 8 ^ mixed >> 16 ^ mixed >> 24);
}

static bool HasFontInfo(ZVObject *object) { return ZVObjectHasFontInfo(object); }

// Font information short of all three attributes needs the base part's font flags.
static bool NeedsFontFlags(ZVObject *object) { return HasFontInfo(object) && (object->fontattrflags & 0x07) != 0x07; }

static bool IsEmptyText(ZVStringRef string) { return string == nullptr || ZVStringGetLength(string) == 0; }

// ---- Writing ----------------------------------------------------------------------------------------

static uint32_t BasePartLength(ZVObject *object, uint32_t version, uint32_t &r_flags)
{
    // Works out the flags and the exact byte count together, because the tag that carries both is
    // written ahead of the data. Each amount added here has to match what ZVObjectSaveExtended
    // writes for the same bit, or the reader will cut the section in the wrong place.
    r_flags = 0;
    uint64_t length = 0;
    bool compact = version >= 7000;
    // From 7000 on the property sets are not part of this section, so the bit is never set for
    // those formats.
    if (version < 7000 && ZVObjectHasArrayProps(object))
    {
        r_flags |= kBaseArrayProps;
        length += uint64_t(ZVObjectGetArrayPropsSize(object)) + 4;
    }
    ZVParentScript *parent = ZVObjectGetParentScript(object);
    if (parent != nullptr)
    {
        r_flags |= kBaseParentScript;
        ZVNameRef stack_name = ZVParentScriptGetStackName(parent);
        // The 6 is two single bytes and the 4-byte id, then come the stack name and an empty
        // string. For a stack named "Lib" the compact form takes 6 + (4 + 3) + 4 = 17 bytes and
        // the 0-terminated form 6 + 4 + 1 = 11.
        length += 6 + ZVObjectStreamStringSize(stack_name != nullptr ? ZVNameGetString(stack_name) : nullptr, compact) +
                  ZVObjectStreamStringSize(nullptr, compact);
    }
    if (object->effects != nullptr)
    {
        r_flags |= kBaseBitmapEffects;
        length += ZVDataGetByteCount(object->effects);
    }
    if (object->layermode != 0)
    {
        r_flags |= kBaseLayerMode;
        length += 1;
    }
    if (NeedsFontFlags(object))
    {
        r_flags |= kBaseFontFlags;
        length += 1;
    }
    // The sum is kept in 64 bits and capped, so a huge total cannot wrap round to a small length
    // that looks valid.
    return length > UINT32_MAX ? UINT32_MAX : uint32_t(length);
}

// Writes the base part: a tag with flags and length, then the fields whose bits are set. Class
// records call it after their own section, and ZVObjectLoadExtended is its counterpart.
ZVIOStatus ZVObjectSaveExtended(ZVObject *object, ZVStreamHandle *stream, uint32_t part_id)
{
    ZVObjectOutputStream *output = static_cast<ZVObjectOutputStream *>(stream);
    uint32_t version = ZVStackFileVersion;
    bool compact = version >= 7000;
    uint32_t flags = 0;
    uint32_t length = BasePartLength(object, version, flags);
    // With nothing to store, not even a tag is written. The loaders match this by treating zero
    // bytes left after the class section as no base part.
    if (length == 0)
        return kZVIOStatusNormal;
    ZVIOStatus status = ZVObjectOutputStreamWriteTag(output, flags, length);
    // From here on the order of the steps is the format itself: array properties, parent script,
    // effects, layer mode, font flags. ParseBasePart finds each field purely by having consumed
    // those before it.
    if (status == kZVIOStatusNormal && (flags & kBaseArrayProps) != 0)
        status = ZVObjectSaveArrayProps(object, output);
    if (status == kZVIOStatusNormal && (flags & kBaseParentScript) != 0)
    {
        ZVParentScript *parent = ZVObjectGetParentScript(object);
        ZVNameRef stack_name = ZVParentScriptGetStackName(parent);
        status = ZVObjectOutputStreamWriteU8(output, 1);
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWriteU8(output, 0x80);
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWriteU32(output, ZVParentScriptGetObjectId(parent));
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWriteNameRef(output, stack_name, compact);
        if (status == kZVIOStatusNormal)
            status = ZVObjectOutputStreamWriteStringRef(output, nullptr, compact);
    }
    if (status == kZVIOStatusNormal && (flags & kBaseBitmapEffects) != 0)
        status = ZVObjectOutputStreamWrite(output, ZVDataGetBytePointer(object->effects),
                                           ZVDataGetByteCount(object->effects));
    if (status == kZVIOStatusNormal && (flags & kBaseLayerMode) != 0)
        status = ZVObjectOutputStreamWriteU8(output, object->layermode);
    // Just the three attribute bits go out; other bits of the member are kept out of the file.
    if (status == kZVIOStatusNormal && (flags & kBaseFontFlags) != 0)
        status = ZVObjectOutputStreamWriteU8(output, object->fontattrflags & 0x07);
    return status;
}

// For a class that has no data of its own in the extended block: an empty tag holds the place of
// its section, so that the base part is still the second one. ZVObjectLoadExtendedSkipBlock reads
// this layout.
ZVIOStatus ZVObjectSaveExtendedEmptyBlock(ZVObject *object, ZVStreamHandle *stream, uint32_t part_id)
{
    ZVIOStatus status = ZVObjectOutputStreamWriteTag(static_cast<ZVObjectOutputStream *>(stream), 0, 0);
    return status == kZVIOStatusNormal ? ZVObjectSaveExtended(object, stream, part_id) : status;
}

// The script as a native C string: its bytes and a 0 byte.
static ZVIOStatus WriteNativeCString(ZVObjectOutputStream *output, ZVStringRef script)
{
    return ZVObjectOutputStreamWriteStringRef(output, IsEmptyText(script) ? nullptr : script, false);
}

// Writes the extended block as a 4-byte length followed by its contents. The length is known only
// at the end, so a zero is written first and overwritten later, which means the stream must
// support writing at an earlier position.
static ZVIOStatus WriteExtendedBlock(ZVObject *object, ZVStreamHandle *stream, uint32_t part_id, uint32_t version)
{
    int64_t start = ZVStreamTell(stream);
    ZVIOStatus status = ZVIOWriteUInt32(0, stream);
    if (status != kZVIOStatusNormal)
        return status;
    ZVObjectOutputStream *output = nullptr;
    if (!ZVObjectOutputStreamConstruct(stream, output))
        return kZVIOStatusError;
    // Formats below 7000 carry the script at the head of the block. It is written even when empty,
    // as a lone 0 byte, because the reader expects it there without any flag.
    if (version < 7000)
        status = WriteNativeCString(output, object->script);
    if (status == kZVIOStatusNormal)
        status = object->saveextended(output, part_id);
    // The closing byte and the position taken below go to the underlying stream directly, so what
    // the object stream still holds has to reach it first.
    if (status == kZVIOStatusNormal)
        status = output->flush();
    delete output;
    if (status == kZVIOStatusNormal && version < 7000)
        status = ZVIOWriteUInt8(0, stream);
    if (status != kZVIOStatusNormal)
        return status;
    // The length leaves out its own 4 bytes but takes in the script and the closing byte. A block
    // starting at 100 and ending at 150 stores 46, as the big-endian bytes 00 00 00 2E.
    int64_t end = ZVStreamTell(stream);
    uint64_t length = uint64_t(end - start - 4);
    if (end < start + 4 || length > UINT32_MAX)
        return kZVIOStatusError;
    uint8_t bytes[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    return ZVStreamWriteAt(bytes, 4, start, stream);
}

// Writes the common record in the format of ZVStackFileVersion. All choices about optional fields
// are made first and put into the flags word and the pattern word; the writing that follows then
// obeys those words, so the record cannot disagree with its own bits.
ZVIOStatus ZVObjectSave(ZVObject *object, ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    uint32_t version = ZVStackFileVersion;
    bool compact = version >= 7000;
    bool has_script = !IsEmptyText(object->script);
    bool font_info = HasFontInfo(object);

    // The caller's wish for a block counts only from 2700 on. The tests after it switch the block
    // on because the base part is where those values are stored, and they would be lost without
    // it.
    bool extended = version >= 2700 && force_extended;
    if (version < 7000 && ZVObjectHasArrayProps(object))
        extended = true;
    if (ZVObjectGetParentScript(object) != nullptr)
        extended = true;
    if (NeedsFontFlags(object) || object->effects != nullptr || object->layermode != 0)
        extended = true;

    // Below 7000 a script in the extended block or too long for a 2-byte prefix goes after the
    // optional fields.
    uint32_t script_length = has_script ? ZVStringGetLength(object->script) : 0;
    // An empty script stays out of the record unless a block carries it. Below 7000 a script of
    // 65534 characters without a block stays in its early place, while one of 65535 moves to the
    // later one.
    bool script_after = version < 7000 && (extended || script_length >= kLongScript);

    // The script bit promises a script right after the font block, so it stays clear when the
    // script goes later. ReplaceScript sets it again on the object once the script has been read.
    uint32_t flags = object->flags & ~(kRecordFlagFontBlock | kRecordFlagScript);
    if (has_script && !script_after)
        flags |= kRecordFlagScript;
    if (font_info)
        flags |= kRecordFlagFontBlock;
    // When the object is saved as part of something else, which a nonzero part_id says, its own id
    // is not stored and 0 takes its place. The check byte is computed from this written value.
    uint32_t id = part_id != 0 ? 0 : object->id;

    uint8_t ink = object->ink;
    // Inks with the top bit set are the blend levels images of those formats write.
    if (version < 2700 && ink >= 25 && (ink & 0x80) == 0)
        ink = kDefaultInk;
    uint16_t word = object->patterncount & kWordPatternCount;
    if (object->propsets != nullptr)
        word |= kWordPropSets;
    if (object->borderwidth != kDefaultBorderWidth)
        word |= kWordBorderWidth;
    if (object->shadowoffset != kDefaultShadowOffset)
        word |= kWordShadowOffset;
    if (!IsEmptyText(object->tooltip))
        word |= kWordTooltip;
    if (object->altid != 0)
        word |= kWordAltId;
    if (object->ink != kDefaultInk)
        word |= kWordInk;
    if ((object->moreflags & kZVObjectMoreFlagCantSelect) != 0)
        word |= kWordCantSelect;
    // The bit is set also when the script travels inside the extended block. The reader tests the
    // block bit first, so it does not look for a second copy behind the block.
    if (script_after)
        word |= kWordScriptAfter;
    if ((object->moreflags & kZVObjectMoreFlagNoFocusBorder) != 0)
        word |= kWordNoFocusBorder;
    if (version >= 2700 && object->blendlevel != kDefaultBlendLevel)
        word |= kWordBlendLevel;
    if (extended)
        word |= kWordExtended;

    ZVIOStatus status = ZVIOWriteUInt32(id, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteNameRefNew(object->name, stream, compact, 2);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt32(flags, stream);
    // The font is stored as an index into the logical font table plus the text height. The
    // attributes are the inherited ones, so an object with only some set still gets a complete
    // font entry; the font flags in the base part record which were its own.
    if (status == kZVIOStatusNormal && font_info)
    {
        ZVNameRef font_name = nullptr;
        uint16_t font_size = 0, font_style = 0;
        ZVObjectGetInheritedFontAttrs(object, font_name, font_size, font_style);
        status = ZVIOWriteUInt16(
            ZVLogicalFontTableFindExisting(font_name, font_style, font_size, ZVObjectHasUnicodeFont(object)), stream);
        ZVValueRelease(font_name);
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteUInt16(object->textheight, stream);
    }
    if (status == kZVIOStatusNormal && (flags & kRecordFlagScript) != 0)
        status = ZVIOWriteStringRefNew(object->script, stream, compact, 2);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(object->slotbits, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(object->colorcount, stream);
    // Each colour is followed at once by its name, and a colour without a name still writes an
    // empty one, because the reader takes a name after every colour.
    for (uint32_t index = 0; status == kZVIOStatusNormal && index < object->colorcount; index++)
    {
        status = ZVIOWriteColor(object->colors[index], stream);
        ZVStringRef color_name = object->colornames != nullptr ? object->colornames[index] : nullptr;
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteStringRefNew(color_name, stream, compact, 2);
    }
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(word, stream);
    // The bound comes from the word just written, not from the object, so the ids always match the
    // count the reader will see.
    for (uint32_t index = 0; status == kZVIOStatusNormal && index < (word & kWordPatternCount); index++)
        status = ZVIOWriteUInt32(object->patterns[index].id, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteInt16(int16_t(object->rect.x + ZVObjectSaveOffsetX), stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteInt16(int16_t(object->rect.y + ZVObjectSaveOffsetY), stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(object->rect.width, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(object->rect.height, stream);
    // The older default property set sits directly after the rectangle, ahead of the single-byte
    // fields. From 7000 on the bit may be set with nothing following it here, and the reader
    // applies the same version test.
    if (status == kZVIOStatusNormal && version < 7000 && (word & kWordPropSets) != 0)
        status = ZVObjectSaveLegacyDefaultSet(object, stream);
    if (status == kZVIOStatusNormal && (word & kWordBorderWidth) != 0)
        status = ZVIOWriteUInt8(object->borderwidth, stream);
    if (status == kZVIOStatusNormal && (word & kWordShadowOffset) != 0)
        status = ZVIOWriteInt8(object->shadowoffset, stream);
    if (status == kZVIOStatusNormal && (word & kWordTooltip) != 0)
    {
        // The tooltip's form depends on the version: the compact string form from 7000, a UTF-8 C
        // string from 5500, and a native string before that. ZVObjectLoad has the same three
        // branches, which must stay in step with these.
        if (version >= 7000)
            status = ZVIOWriteStringRefNew(object->tooltip, stream, true);
        else if (version >= 5500)
            status = ZVIOWriteUTF8CString(object->tooltip, stream, 2);
        else
            status = ZVIOWriteStringRef(object->tooltip, stream, false, 2);
    }
    if (status == kZVIOStatusNormal && (word & kWordAltId) != 0)
        status = ZVIOWriteUInt16(object->altid, stream);
    if (status == kZVIOStatusNormal && (word & kWordInk) != 0)
        status = ZVIOWriteUInt8(ink, stream);
    if (status == kZVIOStatusNormal && extended)
        status = WriteExtendedBlock(object, stream, part_id, version);
    // A long script is written here only if no block was written, since the block already holds
    // it.
    if (status == kZVIOStatusNormal && script_after && !extended)
        status = ZVIOWriteStringRef(object->script, stream, false, 4);
    if (status == kZVIOStatusNormal && (word & kWordBlendLevel) != 0)
        status = ZVIOWriteUInt8(object->blendlevel, stream);
    // The check byte closes the record from 2700 on and takes the id and flags as written, not as
    // the object holds them.
    if (status == kZVIOStatusNormal && version >= 2700)
        status = ZVIOWriteUInt8(CheckByte(id, flags), stream);
    return status;
}

// ---- Reading ----------------------------------------------------------------------------------------

static void ReplaceScript(ZVObject *object, ZVStringRef script)
{
    // Takes over the caller's reference to the script and drops the old one. A null becomes a
    // retained empty string, so the member is never left null, and the script bit is set to agree
    // with the new text.
    ZVValueRelease(object->script);
    object->script = script != nullptr ? script : ZVValueRetain(ZVEmptyString);
    if (IsEmptyText(object->script))
        object->flags &= ~kRecordFlagScript;
    else
        object->flags |= kRecordFlagScript;
}

// Reads the slot bits, the colour count and then a colour and name for each entry. The order of
// the entries follows the slot bits, which this function stores but does not check against the
// count.
static ZVIOStatus ReadColors(ZVObject *object, ZVStreamHandle *stream, bool compact)
{
    uint16_t count = 0;
    ZVIOStatus status = ZVIOReadUInt16(object->slotbits, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt16(count, stream);
    if (status != kZVIOStatusNormal)
        return status;
    // One colour per slot at most; an image's table is the palette of its stored data.
    if (count > (object->gettype() == kZVObjectTypeImage ? 256u : uint32_t(kZVColorSlotCount)))
        return kZVIOStatusError;
    if (count == 0)
        return kZVIOStatusNormal;
    ZVColor *colors = nullptr;
    ZVStringRef *names = nullptr;
    if (!ZVMemoryNewArray(count, colors) || !ZVMemoryNewArray(count, names))
    {
        ZVMemoryDeleteArray(colors);
        return kZVIOStatusError;
    }
    // The arrays are handed to the object and cleared before anything is read into them. If the
    // file ends midway, the object already owns them and holds zero colours and null names beyond
    // that point, with no undefined pointers.
    object->colors = colors;
    object->colornames = names;
    object->colorcount = count;
    for (uint32_t index = 0; index < count; index++)
    {
        memset(&colors[index], 0, sizeof(ZVColor));
        names[index] = nullptr;
    }
    for (uint32_t index = 0; index < count; index++)
    {
        status = ZVIOReadColor(colors[index], stream);
        ZVStringRef name = nullptr;
        if (status == kZVIOStatusNormal)
            status = ZVIOReadStringRefNew(name, stream, compact, 2);
        if (status != kZVIOStatusNormal)
            return status;
        // An empty name is stored as null, so null is the single form for an unnamed colour.
        if (IsEmptyText(name))
            ZVValueRelease(name);
        else
            names[index] = name;
    }
    return kZVIOStatusNormal;
}

// The base part, parsed from its bytes.
static ZVIOStatus ParseBasePart(ZVObject *object, uint32_t flags, const uint8_t *bytes, uint32_t length,
                                uint32_t version, uint64_t max_new_sets)
{
    // Walks the section with the cursor at, which must never pass length: the tests are written as
    // length - at, and this unsigned difference would wrap if it did. Fields parsed before a
    // failure stay in the object.
    bool compact = version >= 7000;
    uint32_t at = 0;
    if ((flags & kBaseArrayProps) != 0)
    {
        uint32_t used = 0;
        // The array properties are parsed from the start of the buffer, which holds because they
        // are the first field; used then tells how far to move.
        ZVIOStatus status = ZVObjectLoadArrayProps(object, bytes, length, max_new_sets, used);
        if (status != kZVIOStatusNormal)
            return status;
        at += used;
    }
    if ((flags & kBaseParentScript) != 0)
    {
        // Two bytes taken untested, the id, the stack's name, a trailing string.
        if (length - at < 6)
            return kZVIOStatusEOF;
        at += 2;
        uint32_t id = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                      bytes[at + 3];
        at += 4;
        ZVStringRef strings[2] = {nullptr, nullptr};
        ZVIOStatus status = kZVIOStatusNormal;
        // Both strings are read by the same code so that the cursor passes them. The first becomes
        // the stack's name; the second is released without being used.
        for (ZVStringRef &string : strings)
        {
            if (status != kZVIOStatusNormal)
                break;
            if (compact)
            {
                uint32_t count = 0;
                if (length - at < 4)
                    status = kZVIOStatusEOF;
                else
                {
                    count = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                            bytes[at + 3];
                    at += 4;
                    // Compared with the bytes left instead of adding to the cursor, since at +
                    // count could wrap for a large count.
                    if (count > length - at)
                        status = kZVIOStatusEOF;
                }
                if (status == kZVIOStatusNormal &&
                    !ZVStringCreateWithBytes(bytes + at, count, kZVStringEncodingUTF8, false, string))
                    status = kZVIOStatusError;
                at += count;
            }
            else
            {
                // The search for the 0 byte is limited to what is left of the section, so an
                // unterminated string ends in an error and not in a read beyond the buffer.
                const void *nul = memchr(bytes + at, 0, length - at);
                if (nul == nullptr)
                {
                    status = kZVIOStatusEOF;
                    break;
                }
                uint32_t count = uint32_t(static_cast<const uint8_t *>(nul) - (bytes + at));
                // The characters are converted in place. Casting away const works because the
                // buffer is one that ZVObjectLoadExtended allocated for this parse and frees
                // afterwards.
                if (ZVIOMacCharset && count > 0)
                    ZVCharsetFromMacRoman(const_cast<uint8_t *>(bytes + at), count);
                if (!ZVStringCreateWithNativeChars(bytes + at, count, string))
                    status = kZVIOStatusError;
                // The extra 1 steps over the terminating 0. A name of 3 characters moves the
                // cursor by 4.
                at += count + 1;
            }
        }
        if (status != kZVIOStatusNormal)
        {
            ZVValueRelease(strings[0]);
            ZVValueRelease(strings[1]);
            return status;
        }
        ZVNameRef stack_name = nullptr;
        bool named = ZVNameCreate(strings[0], stack_name);
        ZVValueRelease(strings[0]);
        ZVValueRelease(strings[1]);
        if (!named)
            return kZVIOStatusError;
        // The new use is made before the old one is freed, so when binding fails the object keeps
        // the parent script it had.
        ZVParentScriptUse *use = ZVParentScriptBind(object, id, stack_name);
        ZVValueRelease(stack_name);
        if (use == nullptr)
            return kZVIOStatusError;
        if (object->parentscript != nullptr)
            ZVParentScriptUseFree(object->parentscript);
        object->parentscript = use;
        ZVObjectLoadedParentScript = true;
    }
    // The bitmap-effects stream counts its own bytes, its length word included; it is kept as
    // it is for the controls layer and the next save.
    if ((flags & kBaseBitmapEffects) != 0)
    {
        if (length - at < 4)
            return kZVIOStatusEOF;
        // The count is a big-endian 16-bit value, so bytes 01 20 mean 288 bytes in total. It must
        // be at least 4 and fit in what is left, and the copy starts at the count itself because
        // the saver writes the whole run back unchanged.
        uint32_t count = uint32_t(bytes[at]) << 8 | bytes[at + 1];
        if (count < 4 || count > length - at)
            return kZVIOStatusEOF;
        ZVDataRef effects = nullptr;
        if (!ZVDataCreateWithBytes(bytes + at, count, effects))
            return kZVIOStatusError;
        ZVValueRelease(object->effects);
        object->effects = effects;
        at += count;
    }
    if ((flags & kBaseLayerMode) != 0)
    {
        if (length - at < 1)
            return kZVIOStatusEOF;
        object->layermode = bytes[at];
        at += 1;
    }
    if ((flags & kBaseFontFlags) != 0)
    {
        if (length - at < 1)
            return kZVIOStatusEOF;
        // Replaces the full set 0x07 that ZVObjectLoad put in place for the font block. This works
        // because the extended block is read after the font block.
        object->fontattrflags = bytes[at];
        at += 1;
    }
    return kZVIOStatusNormal;
}

// Reads the base part's tag, copies the whole section into memory and parses it there. The stream
// thus moves past the full section whatever its flags say, and fields this code does not know are
// stepped over.
ZVIOStatus ZVObjectLoadExtended(ZVObject *object, ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    ZVObjectInputStream *input = static_cast<ZVObjectInputStream *>(stream);
    uint32_t flags = 0, section = 0, header = 0;
    ZVIOStatus status = ZVObjectInputStreamReadTag(input, flags, section, header);
    if (status != kZVIOStatusNormal)
        return status;
    // Tested before allocating, so a false length in the tag cannot ask for more memory than the
    // block could fill.
    if (section > ZVObjectInputStreamRemaining(input))
        return kZVIOStatusEOF;
    uint8_t *bytes = nullptr;
    // An empty section still gets one byte, so the request is never for zero bytes.
    if (!ZVMemoryAllocate(section > 0 ? section : 1, bytes))
        return kZVIOStatusError;
    status = ZVObjectInputStreamRead(input, bytes, section);
    if (status == kZVIOStatusNormal)
    {
        // Named sets still to come after the class record each take a few bytes of the file.
        uint64_t later = 0;
        uint64_t max_new_sets = 65536;
        // Limits how many new property sets the section may ask for to what the rest of the file
        // could hold. The added 1 keeps the limit above zero at the end of the file; the fixed
        // number stands when the remaining size is not known.
        if (ZVIOGetRemaining(input->source, later))
            max_new_sets = later / kZVPropSetMinimumRecordSize + 1;
        status = ParseBasePart(object, flags, bytes, section, version, max_new_sets);
    }
    ZVMemoryDeallocate(bytes);
    return status;
}

// Reads past the class's own section without using it, then loads the base part if bytes are left.
// length covers both parts, including their tags.
ZVIOStatus ZVObjectLoadExtendedSkipBlock(ZVObject *object, ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    ZVObjectInputStream *input = static_cast<ZVObjectInputStream *>(stream);
    uint32_t tag = 0, section = 0, header = 0;
    ZVIOStatus status = ZVObjectInputStreamReadTag(input, tag, section, header);
    if (status != kZVIOStatusNormal)
        return status;
    // Summed in 64 bits because section comes from the file and could wrap a 32-bit sum. Passing
    // this test also keeps the subtraction for rest from going below zero.
    if (uint64_t(section) + header > length)
        return kZVIOStatusEOF;
    status = ZVObjectInputStreamRead(input, nullptr, section);
    if (status != kZVIOStatusNormal)
        return status;
    uint32_t rest = length - header - section;
    if (rest == 0)
        return kZVIOStatusNormal;
    return ZVObjectLoadExtended(object, stream, version, rest);
}

// Like ZVObjectLoadExtendedSkipBlock, but keeps the class section, tag included, so that
// ZVObjectSaveExtendedKeptBlock can write the same bytes again. x_kept is released and replaced;
// it ends as null when the section is an empty one with a 4-byte tag.
ZVIOStatus ZVObjectLoadExtendedKeepBlock(ZVObject *object, ZVStreamHandle *stream, uint32_t version, uint32_t length,
                                         ZVDataRef &x_kept)
{
    ZVObjectInputStream *input = static_cast<ZVObjectInputStream *>(stream);
    uint32_t tag = 0, section = 0, header = 0;
    ZVIOStatus status = ZVObjectInputStreamReadTag(input, tag, section, header);
    if (status != kZVIOStatusNormal)
        return status;
    if (uint64_t(section) + header > length)
        return kZVIOStatusEOF;
    ZVValueRelease(x_kept);
    x_kept = nullptr;
    // An empty section with a short tag is not stored, as the saver writes an empty tag for null
    // anyway. An 8-byte tag is kept even when empty, to preserve its form.
    if (tag != 0 || section != 0 || header != 4)
    {
        // The tag word again in the form it came in, then the section's bytes.
        uint8_t *bytes = nullptr;
        if (!ZVMemoryAllocate(header + section, bytes))
            return kZVIOStatusError;
        // The short form holds the length above an 8-bit tag: tag 2 with 5 bytes gives 0x00000502.
        // The bytes are then put out highest first.
        uint32_t words[2] = {section << 8 | tag, 0};
        if (header == 8)
        {
            // The long form sets the top bit and splits both values: the low 23 length bits and
            // low 8 tag bits go in the first word, the rest in the second. Tag 0x1234 with 10
            // bytes gives 0x80000A34 and 0x00000012.
            words[0] = 0x80000000u | (section & 0x7FFFFF) << 8 | (tag & 0xFF);
            words[1] = (section >> 23 & 0xFF) << 24 | (tag >> 8 & 0xFFFFFF);
        }
        for (uint32_t i = 0; i < header; i++)
            bytes[i] = uint8_t(words[i / 4] >> (24 - 8 * (i % 4)));
        status = ZVObjectInputStreamRead(input, bytes + header, section);
        if (status == kZVIOStatusNormal && !ZVDataCreateWithBytes(bytes, header + section, x_kept))
            status = kZVIOStatusError;
        ZVMemoryDeallocate(bytes);
        if (status != kZVIOStatusNormal)
            return status;
    }
    uint32_t rest = length - header - section;
    if (rest == 0)
        return kZVIOStatusNormal;
    return ZVObjectLoadExtended(object, stream, version, rest);
}

// The kept bytes already begin with their tag, so they are written as they are and the base part
// follows. With nothing kept, the empty tag takes their place.
ZVIOStatus ZVObjectSaveExtendedKeptBlock(ZVObject *object, ZVStreamHandle *stream, uint32_t part_id, ZVDataRef kept)
{
    if (kept == nullptr)
        return ZVObjectSaveExtendedEmptyBlock(object, stream, part_id);
    ZVIOStatus status = ZVObjectOutputStreamWrite(static_cast<ZVObjectOutputStream *>(stream),
                                                  ZVDataGetBytePointer(kept), ZVDataGetByteCount(kept));
    return status == kZVIOStatusNormal ? ZVObjectSaveExtended(object, stream, part_id) : status;
}

// Reads the block through an object stream limited to its stated length, in the order
// WriteExtendedBlock wrote it: script below 7000, class part, closing byte below 7000.
static ZVIOStatus ReadExtendedBlock(ZVObject *object, ZVStreamHandle *stream, uint32_t version)
{
    uint32_t length = 0;
    ZVIOStatus status = ZVIOReadUInt32(length, stream);
    if (status != kZVIOStatusNormal)
        return status;
    uint64_t remaining;
    // A block claiming more than the file still holds is refused at once. When the remaining size
    // cannot be told, the reads themselves have to find the end.
    if (ZVIOGetRemaining(stream, remaining) && length > remaining)
        return kZVIOStatusError;
    ZVObjectInputStream *input = nullptr;
    if (!ZVObjectInputStreamConstruct(stream, length, input))
        return kZVIOStatusError;
    uint32_t left = length;
    if (version < 7000)
    {
        // The closing 0 byte and the script come first.
        if (left < 2)
            status = kZVIOStatusError;
        ZVStringRef script = nullptr;
        if (status == kZVIOStatusNormal)
        {
            // Sets the closing byte aside so that left covers the script and class part alone. In
            // the shortest block, 2 bytes long, an empty script takes the other byte, left becomes
            // 0 and the class loader is not called.
            left -= 1;
            status = ZVObjectInputStreamReadNativeString(input, script);
        }
        if (status == kZVIOStatusNormal)
        {
            // The script's bytes plus its 0 byte. A block of 9 bytes with the script "abc" leaves
            // 9 - 1 - 4 = 4 for the class.
            uint32_t taken = ZVStringGetLength(script) + 1;
            if (taken > left)
                status = kZVIOStatusError;
            else
            {
                left -= taken;
                ReplaceScript(object, script);
                // The object now owns the script, so the local is cleared to keep the release
                // below from dropping that reference. On the failure paths the release frees it.
                script = nullptr;
            }
        }
        ZVValueRelease(script);
    }
    if (status == kZVIOStatusNormal && left > 0)
    {
        ZVObjectInputStreamMark(input);
        status = object->loadextended(input, version, left);
        // Whatever the class left unread of its part is skipped.
        if (status == kZVIOStatusNormal)
            status = ZVObjectInputStreamSkip(input, left);
    }
    if (status == kZVIOStatusNormal && version < 7000)
    {
        uint8_t closing = 1;
        status = ZVObjectInputStreamReadU8(input, closing);
        if (status == kZVIOStatusNormal && closing != 0)
            status = kZVIOStatusError;
    }
    // Moves to the block's stated end, so that the fields after it, the blend level and check
    // byte, are read from the right place even if the block holds more than was understood.
    if (status == kZVIOStatusNormal)
        status = ZVObjectInputStreamSkipRest(input);
    delete input;
    // Running out of data here means the block's contents do not fit its length, not that the file
    // has simply ended, so callers see an error instead of an end of file.
    return status == kZVIOStatusEOF ? kZVIOStatusError : status;
}

// Reads what ZVObjectSave writes, field for field, with the version passed in instead of the
// global one. On failure it returns early and leaves the object partly filled with what was read
// so far, so a caller should go by the status.
ZVIOStatus ZVObjectLoad(ZVObject *object, ZVStreamHandle *stream, uint32_t version)
{
    bool compact = version >= 7000;
    s_font_index_read = false;
    ZVNameRef name = nullptr;
    uint32_t flags = 0;
    ZVIOStatus status = ZVIOReadUInt32(object->id, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadNameRefNew(name, stream, compact, 2);
    if (status == kZVIOStatusNormal)
    {
        ZVObjectSetName(object, name);
        ZVValueRelease(name);
        status = ZVIOReadUInt32(flags, stream);
    }
    if (status != kZVIOStatusNormal)
        return status;
    object->flags = flags;
    bool font_block = (flags & kRecordFlagFontBlock) != 0;
    if (font_block)
    {
        // A font block counts as all three attributes being set. If only some were, the base part
        // corrects this later.
        object->fontattrflags |= 0x07;
        if (version < 1301)
        {
            // The oldest files name the font in the record.
            char *font_name = nullptr;
            int16_t height = 0, size = 0, style = 0;
            status = ZVIOReadCString(font_name, stream, 2);
            ZVMemoryDeallocate(font_name);
            if (status == kZVIOStatusNormal)
                status = ZVIOReadInt16(height, stream);
            if (status == kZVIOStatusNormal)
                status = ZVIOReadInt16(size, stream);
            if (status == kZVIOStatusNormal)
                status = ZVIOReadInt16(style, stream);
            // Of the old font fields the height alone is kept. No index is read in this branch, so
            // s_font_index_read stays false and no table entry is applied at the end.
            object->textheight = uint16_t(height);
        }
        else
        {
            status = ZVIOReadUInt16(s_font_index, stream);
            if (status == kZVIOStatusNormal)
                status = ZVIOReadUInt16(object->textheight, stream);
            s_font_index_read = status == kZVIOStatusNormal;
        }
        if (status != kZVIOStatusNormal)
            return status;
    }
    else if (object->owner != nullptr)
        object->fontattrflags = uint8_t((object->fontattrflags & ~kZVObjectFontAttrUnicodeTable) |
                                        (object->owner->fontattrflags & kZVObjectFontAttrUnicodeTable));
    if ((flags & kRecordFlagScript) != 0)
    {
        ZVStringRef script = nullptr;
        status = ZVIOReadStringRefNew(script, stream, compact, 2);
        if (status != kZVIOStatusNormal)
            return status;
        ReplaceScript(object, script);
    }
    status = ReadColors(object, stream, compact);
    uint16_t word = 0;
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt16(word, stream);
    if (status != kZVIOStatusNormal)
        return status;
    uint16_t pattern_count = word & kWordPatternCount;
    // The word can state up to 15 patterns, so the count is checked against the slots before the
    // array is made.
    if (pattern_count > kZVColorSlotCount)
        return kZVIOStatusError;
    if (pattern_count > 0)
    {
        ZVObjectPattern *patterns = nullptr;
        if (!ZVMemoryNewArray(pattern_count, patterns))
            return kZVIOStatusError;
        // As with the colours, the object gets the array first and the entries are cleared, so a
        // failed read leaves no undefined pointers behind.
        object->patterns = patterns;
        object->patterncount = pattern_count;
        for (uint32_t index = 0; index < pattern_count; index++)
            patterns[index] = {0, nullptr};
        for (uint32_t index = 0; status == kZVIOStatusNormal && index < pattern_count; index++)
            status = ZVIOReadUInt32(patterns[index].id, stream);
    }
    uint16_t width = 0, height = 0;
    if (status == kZVIOStatusNormal)
        status = ZVIOReadInt16(object->rect.x, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadInt16(object->rect.y, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt16(width, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt16(height, stream);
    // Width and height are read through locals that start at 0, so after a failed read the
    // rectangle gets zeros for what did not arrive.
    object->rect.width = width;
    object->rect.height = height;
    if (status == kZVIOStatusNormal && version < 7000 && (word & kWordPropSets) != 0)
        status = ZVObjectLoadLegacyDefaultSet(object, stream);
    if (status == kZVIOStatusNormal && (word & kWordBorderWidth) != 0)
        status = ZVIOReadUInt8(object->borderwidth, stream);
    if (status == kZVIOStatusNormal && (word & kWordShadowOffset) != 0)
        status = ZVIOReadInt8(object->shadowoffset, stream);
    if (status == kZVIOStatusNormal && (word & kWordTooltip) != 0)
    {
        ZVStringRef tooltip = nullptr;
        if (version >= 7000)
            status = ZVIOReadStringRefNew(tooltip, stream, true);
        else if (version >= 5500)
            status = ZVIOReadUTF8CString(tooltip, stream, 2);
        else
            status = ZVIOReadStringRef(tooltip, stream, false, 2);
        ZVValueRelease(object->tooltip);
        object->tooltip = tooltip;
    }
    if (status == kZVIOStatusNormal && (word & kWordAltId) != 0)
        status = ZVIOReadUInt16(object->altid, stream);
    if (status == kZVIOStatusNormal && (word & kWordInk) != 0)
        status = ZVIOReadUInt8(object->ink, stream);
    if (status != kZVIOStatusNormal)
        return status;
    // These bits can only switch a flag on. An object loaded with the flag already set keeps it
    // even when the record's bit is clear.
    if ((word & kWordCantSelect) != 0)
        object->moreflags |= kZVObjectMoreFlagCantSelect;
    if ((word & kWordNoFocusBorder) != 0)
        object->moreflags |= kZVObjectMoreFlagNoFocusBorder;
    // The block is tested first because a record can carry both bits. The script is then inside
    // the block, and nothing stands in the later place.
    if ((word & kWordExtended) != 0)
        status = ReadExtendedBlock(object, stream, version);
    else if (version < 7000 && (word & kWordScriptAfter) != 0)
    {
        ZVStringRef script = nullptr;
        status = ZVIOReadStringRef(script, stream, false, 4);
        if (status == kZVIOStatusNormal)
            ReplaceScript(object, script);
    }
    if (status == kZVIOStatusNormal && version >= 2700 && (word & kWordBlendLevel) != 0)
        status = ZVIOReadUInt8(object->blendlevel, stream);
    uint8_t check = 0;
    // The check byte is read to move the stream to the end of the record; its value is not
    // compared.
    if (status == kZVIOStatusNormal && version >= 2700)
        status = ZVIOReadUInt8(check, stream);
    if (status != kZVIOStatusNormal)
        return status;
    // A stack applies its font-table entry itself after its record, whose table comes later;
    // other objects take theirs now, from the table of the stack they belong to.
    if (font_block && s_font_index_read && object->gettype() != kZVObjectTypeStack)
        ZVObjectApplyFontIndex(object, s_font_index);
    // Saving works out the font bit from the object's font information, so other objects need not
    // keep it. A stack that had a font block keeps the bit, with its entry still to be applied.
    if (!font_block || object->gettype() != kZVObjectTypeStack)
        object->flags &= ~kRecordFlagFontBlock;
    return kZVIOStatusNormal;
}

// Gives the index read by the latest ZVObjectLoad, and must be called before another object is
// loaded, as that replaces it. On false, r_index may hold a value from an earlier record and
// should not be used.
bool ZVObjectLoadGetFontIndex(uint16_t &r_index)
{
    r_index = s_font_index;
    return s_font_index_read;
}
