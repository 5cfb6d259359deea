// The logical font table: the fonts of a stack's objects stored once in the stack record, with
// each object's font block holding an index into it. The table is rebuilt from the objects
// before every save (so a save writes only fonts in use, in the order the objects are met) and
// read back before the objects of a load, whose indexes then name its entries.
#include "objects/logical_font_table.h"

#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/object.h"
#include "objects/stack_file_stream.h"

namespace
{

// The mark shares the 16-bit size word, leaving 15 bits for the size: size 14 with the mark is
// 0x800E. The mark is stripped whenever a size is written or handed out.
const uint16_t kUnicodeMark = 0x8000;
// In a stack file the mark travels in the font's name instead of its size, as in "Arial,unicode".
const char kUnicodeSuffix[] = ",unicode";

struct Entry
{
    ZVNameRef name; // held; none for no name
    uint16_t style;
    uint16_t size; // bit 15 the unicode mark
};

// The incomplete flag records that a font could not be added. It stays set until the table is
// cleared and makes ZVLogicalFontTableWrite refuse the save.
struct Table
{
    Entry *entries = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    bool incomplete = false;
};

// One table serves loads and saves alike. Both ZVLogicalFontTableRead and
// ZVLogicalFontTableCollect empty it first, so an index means something only until the next of
// these calls.
Table s_table;

bool Append(ZVNameRef name, uint16_t style, uint16_t size)
{
    // The count is written as 16 bits, so 0xFFFF entries is the most a file can record; the
    // highest index is then 0xFFFE.
    if (s_table.count == 0xFFFF)
        return false;
    if (s_table.count == s_table.capacity)
    {
        // The capacity goes 32, 64, 128 and so on. The table's own fields change only after the
        // reallocation has succeeded.
        uint32_t capacity = s_table.capacity == 0 ? 32 : s_table.capacity * 2;
        Entry *entries = s_table.entries;
        if (!ZVMemoryReallocate(entries, size_t(capacity) * sizeof(Entry), entries))
            return false;
        s_table.entries = entries;
        s_table.capacity = capacity;
    }
    // The table takes its own reference to the name, so callers keep and release theirs.
    s_table.entries[s_table.count++] = {name != nullptr ? ZVValueRetain(name) : nullptr, style, size};
    return true;
}

// The name before the first comma, and whether there was one.
bool ReadName(ZVStringRef stored, ZVNameRef &r_name, bool &r_unicode)
{
    // "Arial,unicode" has its comma at 5 and gives the name "Arial" with the mark. The text after
    // the comma is not examined. An empty name succeeds and leaves r_name null, the table's form
    // for no name.
    r_name = nullptr;
    uint32_t comma = 0;
    r_unicode = ZVStringFirstIndexOfChar(stored, ',', 0, kZVStringOptionCompareExact, comma);
    ZVStringRef font = nullptr;
    if (!ZVStringCopySubstring(stored, 0, r_unicode ? comma : ZVStringGetLength(stored), font))
        return false;
    bool made = ZVStringGetLength(font) == 0 || ZVNameCreate(font, r_name);
    ZVValueRelease(font);
    return made;
}

// Adds the fonts met during a visit to the table. The members keep the full font of the last field
// or styled text, from which the text blocks that follow take whatever they don't set; a block
// must therefore be visited after its container.
class Collector : public ZVObjectVisitor
{
public:
    ~Collector() override { ZVValueRelease(m_name); }

    bool OnField(ZVObject *field) override
    {
        // The field's font is remembered for its blocks first; the field is then treated like any
        // other object and may add an entry of its own.
        Inherit(field);
        return OnObject(field);
    }
    bool OnStyledText(ZVObject *text) override
    {
        // Styled text only changes the font its blocks inherit; it adds no entry itself.
        Inherit(text);
        return true;
    }
    // Each attribute the block sets, the current inherited font's for the rest.
    bool OnTextBlockFont(void *, const ZVTextBlockFont &font) override
    {
        ZVNameRef name = font.has_name ? font.name : m_name;
        uint16_t size = font.has_size ? font.size : m_size;
        uint16_t style = font.has_style ? font.style : m_style;
        // Block fonts are always stored with the unicode mark, so an index for a block must be
        // looked up with the mark too, or it won't match.
        ZVLogicalFontTableFind(name, style, size, true, true);
        return true;
    }

    bool OnObject(ZVObject *object) override
    {
        if (ZVObjectHasFontInfo(object))
        {
            ZVNameRef name = nullptr;
            uint16_t size = 0, style = 0;
            ZVObjectGetInheritedFontAttrs(object, name, size, style);
            ZVLogicalFontTableFind(name, style, size, ZVObjectHasUnicodeFont(object), true);
            // The lookup retains the name if it adds an entry, so the reference obtained here can
            // go.
            ZVValueRelease(name);
        }
        return true;
    }

private:
    void Inherit(ZVObject *object)
    {
        // ZVObjectGetInheritedFontAttrs overwrites the name without releasing it, so the previous
        // one must be released first.
        ZVValueRelease(m_name);
        m_name = nullptr;
        ZVObjectGetInheritedFontAttrs(object, m_name, m_size, m_style);
    }

    ZVNameRef m_name = nullptr; // held
    uint16_t m_size = 0;
    uint16_t m_style = 0;
};

} // namespace

void ZVLogicalFontTableInitialize() { ZVLogicalFontTableClear(); }

void ZVLogicalFontTableClear()
{
    // Each entry holds a reference, so the names go before the array. The assignment of a fresh
    // Table also resets the incomplete flag.
    for (uint32_t i = 0; i < s_table.count; i++)
        ZVValueRelease(s_table.entries[i].name);
    ZVMemoryDeallocate(s_table.entries);
    s_table = Table();
}

uint32_t ZVLogicalFontTableRead(ZVStreamHandle *stream, uint32_t version)
{
    // Entries are read as size, style and name, the order ZVLogicalFontTableWrite uses. Reading
    // stops at the first failure; the entries already appended stay in the table until it is next
    // cleared.
    ZVLogicalFontTableClear();
    uint16_t count = 0;
    ZVIOStatus status = ZVIOReadUInt16(count, stream);
    for (uint32_t i = 0; i < count && status == kZVIOStatusNormal; i++)
    {
        uint16_t size = 0, style = 0;
        ZVStringRef stored = nullptr;
        status = ZVIOReadUInt16(size, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOReadUInt16(style, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOReadStringRefNew(stored, stream, version >= 7000);
        if (status != kZVIOStatusNormal)
            break;
        ZVNameRef name = nullptr;
        bool unicode = false;
        // Bit 15 of the size read is ignored and set again from the name, so size 14 with
        // "Arial,unicode" becomes 0x800E.
        if (!ReadName(stored, name, unicode) ||
            !Append(name, style, uint16_t((size & ~kUnicodeMark) | (unicode ? kUnicodeMark : 0))))
            status = kZVIOStatusError;
        ZVValueRelease(name);
        ZVValueRelease(stored);
    }
    return status;
}

uint32_t ZVLogicalFontTableWrite(ZVStreamHandle *stream, uint32_t version)
{
    // A font left out of the table would be written as another's index.
    if (s_table.incomplete)
        return kZVIOStatusError;
    // The cast loses nothing, since Append stops at 0xFFFF entries.
    ZVIOStatus status = ZVIOWriteUInt16(uint16_t(s_table.count), stream);
    for (uint32_t i = 0; i < s_table.count && status == kZVIOStatusNormal; i++)
    {
        const Entry &entry = s_table.entries[i];
        status = ZVIOWriteUInt16(entry.size & ~kUnicodeMark, stream);
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteUInt16(entry.style, stream);
        if (status != kZVIOStatusNormal)
            break;
        ZVStringRef stored = nullptr;
        // Without the mark the format is "%@" alone and the suffix argument goes unused. An entry
        // without a name is written from the empty string, which ReadName turns back into no name.
        if (!ZVStringFormat(stored, (entry.size & kUnicodeMark) != 0 ? "%@%s" : "%@",
                            entry.name != nullptr ? ZVNameGetString(entry.name) : ZVEmptyString, kUnicodeSuffix))
            return kZVIOStatusError;
        status = ZVIOWriteStringRefNew(stored, stream, version >= 7000);
        ZVValueRelease(stored);
    }
    return status;
}

uint16_t ZVLogicalFontTableFind(ZVNameRef name, uint16_t style, uint16_t size, bool unicode, bool add)
{
    // The size and mark are combined as they are stored, so one comparison covers both: the same
    // font with and without the mark makes two entries. Names are compared by reference, not by
    // their text.
    uint16_t word = uint16_t((size & ~kUnicodeMark) | (unicode ? kUnicodeMark : 0));
    for (uint32_t i = 0; i < s_table.count; i++)
    {
        const Entry &entry = s_table.entries[i];
        if (entry.name == name && entry.style == style && entry.size == word)
            return uint16_t(i);
    }
    // An added entry is the last, so its index is the count less one: the first font gets 0. A
    // failed addition can't be seen in the returned index, so it is recorded in the flag.
    if (add && !Append(name, style, word))
        s_table.incomplete = true;
    return uint16_t(s_table.count - 1);
}

bool ZVLogicalFontTableFindExistingChecked(ZVNameRef name, uint16_t style, uint16_t size, bool unicode,
                                           uint16_t &r_index)
{
    uint16_t word = uint16_t((size & ~kUnicodeMark) | (unicode ? kUnicodeMark : 0));
    for (uint32_t i = 0; i < s_table.count; i++)
    {
        const Entry &entry = s_table.entries[i];
        if (entry.name == name && entry.style == style && entry.size == word)
        {
            r_index = uint16_t(i);
            return true;
        }
    }
    // Unlike ZVLogicalFontTableFindExisting, this reports a missing font as false and leaves
    // r_index alone.
    return false;
}

bool ZVLogicalFontTableIsComplete() { return !s_table.incomplete; }

uint16_t ZVLogicalFontTableFindExisting(ZVNameRef name, uint16_t style, uint16_t size, bool unicode)
{
    return ZVLogicalFontTableFind(name, style, size, unicode, false);
}

void ZVLogicalFontTableLookup(uint16_t index, ZVNameRef &r_name, uint16_t &r_style, uint16_t &r_size,
                              bool &r_unicode)
{
    // An index beyond the table gets a fixed fallback font instead of an error, so the caller
    // always has values to use.
    if (index >= s_table.count)
    {
        r_name = ZVNameLookupCString("Helvetica");
        r_style = 0x55;
        r_size = 14;
        r_unicode = false;
        return;
    }
    const Entry &entry = s_table.entries[index];
    // The name is borrowed from the table; a caller that keeps it must retain it, as
    // ZVObjectApplyFontIndex does.
    r_name = entry.name;
    r_style = entry.style;
    r_size = entry.size & ~kUnicodeMark;
    r_unicode = (entry.size & kUnicodeMark) != 0;
}

void ZVLogicalFontTableCollect(ZVObject *object, uint32_t part_id)
{
    // Emptying the table first drops fonts no longer in use and any earlier incomplete mark. A
    // null object leaves the table empty.
    ZVLogicalFontTableClear();
    Collector collector;
    if (object != nullptr)
        object->visit(1, part_id, &collector);
}

// ---- The objects' side ---------------------------------------------------------------------------

bool ZVObjectHasFontInfo(ZVObject *object)
{
    if ((object->fontattrflags & (0x07 | kZVObjectFontAttrUnicode)) != 0 || object->textheight != 0)
        return true;
    // An object with no font settings of its own still counts if its direct owner has the unicode
    // attribute; owners further up are not asked.
    return object->owner != nullptr && (object->owner->fontattrflags & kZVObjectFontAttrUnicode) != 0;
}

bool ZVObjectHasUnicodeFont(ZVObject *object)
{
    // The second flag is set by ZVObjectApplyFontIndex from the table's mark, so a font loaded
    // with the mark is looked up and saved with it again.
    return (object->fontattrflags & (kZVObjectFontAttrUnicode | kZVObjectFontAttrUnicodeTable)) != 0;
}

// The chain's names are borrowed until the end, where the one found gets its reference. The
// walk is bounded like every owner walk, so an owner chain that comes back on itself ends.
static void InheritedFontAttrs(ZVObject *object, ZVNameRef &r_name, bool &r_default, uint16_t &r_size,
                               uint16_t &r_style, uint32_t depth = 0)
{
    // The owner's values are filled in first and the object's own are laid over them. If the
    // object sets only size 18 and its owner has Arial, 12 and style 0, the result is Arial, 18
    // and style 0. An object with all three attributes doesn't ask its owner.
    uint8_t own = object->fontattrflags & 0x07;
    if (own != 0x07)
    {
        if (object->owner != nullptr && object->owner != object && depth < 256)
            InheritedFontAttrs(object->owner, r_name, r_default, r_size, r_style, depth + 1);
        else
        {
            // The chain ends in the dispatcher's defaults. The default font is a string rather
            // than a name, so only a flag is passed back and the caller makes the name.
            r_name = nullptr;
            r_default = true;
            r_size = ZVDispatchDefaultFontSize;
            r_style = ZVDispatchDefaultFontStyle;
        }
    }
    if (object->fontattrs == nullptr)
        return;
    if ((own & kZVObjectFontAttrName) != 0)
    {
        r_name = object->fontattrs->name;
        r_default = false;
    }
    if ((own & kZVObjectFontAttrSize) != 0)
        r_size = object->fontattrs->size;
    if ((own & kZVObjectFontAttrStyle) != 0)
        r_style = object->fontattrs->style;
}

void ZVObjectGetInheritedFontAttrs(ZVObject *object, ZVNameRef &r_name, uint16_t &r_size, uint16_t &r_style)
{
    bool from_default = false;
    r_name = nullptr;
    // The results are cleared first because an object flagged with all three attributes but
    // without a fontattrs record sets none of them.
    r_size = r_style = 0;
    InheritedFontAttrs(object, r_name, from_default, r_size, r_style);
    if (!from_default)
    {
        // The name found is still the object's own, so it gets a reference here. ZVNameCreate
        // below also yields one, and the caller releases the name in both cases.
        if (r_name != nullptr)
            ZVValueRetain(r_name);
        return;
    }
    ZVStringRef font = ZVDispatchDefaultFont;
    if (font == nullptr || ZVStringGetLength(font) == 0 || !ZVNameCreate(font, r_name))
        r_name = nullptr;
}

void ZVObjectApplyFontIndex(ZVObject *object, uint16_t index)
{
    ZVNameRef name = nullptr;
    uint16_t style = 0, size = 0;
    bool unicode = false;
    ZVLogicalFontTableLookup(index, name, style, size, unicode);
    // The record is allocated only if the object sets an attribute. If that fails the object is
    // left as it was; otherwise the tests below could write through a null record.
    if ((object->fontattrflags & 0x07) != 0 && object->fontattrs == nullptr && !ZVMemoryNew(object->fontattrs))
        return;
    // Only attributes flagged as the object's own are taken from the entry. The entry holds the
    // full font, inherited parts included, and copying those would not make them the object's own.
    if ((object->fontattrflags & kZVObjectFontAttrName) != 0)
    {
        ZVValueRelease(object->fontattrs->name);
        object->fontattrs->name = name != nullptr ? ZVValueRetain(name) : nullptr;
    }
    if ((object->fontattrflags & kZVObjectFontAttrSize) != 0)
        object->fontattrs->size = size;
    if ((object->fontattrflags & kZVObjectFontAttrStyle) != 0)
        object->fontattrs->style = style;
    if (unicode)
        object->fontattrflags |= kZVObjectFontAttrUnicodeTable;
}
