// Text blocks: attributes, fonts, ranges and the stored record. Blocks with the same attributes
// share one record: a block that changes its attributes first takes a record of its own, and
// a block whose attributes are set offers its record to a table of shared ones, keyed by content.
#include "text/block.h"

#include "display/display_colors.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/logical_font_table.h"
#include "objects/object.h"
#include "objects/stack_file_stream.h"
#include "text/line.h"
#include "text/paragraph.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{

// Compares the three components only. The packed pixel is left out, so filling it in with
// ZVColorPack does not change which records count as equal. Two null colors are equal; null and
// black are not.
bool SameColor(const ZVColor *a, const ZVColor *b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->red == b->red && a->green == b->green && a->blue == b->blue;
}

// ---- Shared records ------------------------------------------------------------------------------

// The table of shared records: open addressing with linear probing, at most half full. A removal
// moves the entries of its run back, so that no slot is ever a tombstone.
ZVBlockAttrs **s_shared = nullptr;
uint32_t s_shared_size = 0, s_shared_count = 0;

// The result depends on the order of the calls, so a fore color and a back color that trade places
// give another hash.
uint64_t Mix(uint64_t hash, uint64_t value)
{
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash;
}

uint64_t ColorKey(const ZVColor *color)
{
    // The low bit marks a color that is set: black gives 1 while no color gives 0. The components
    // sit 16 bits apart, so a red of 0xFFFF alone gives 0xFFFF01.
    return color == nullptr ? 0 : 1 | uint64_t(color->red) << 8 | uint64_t(color->green) << 24 | uint64_t(color->blue) << 40;
}

// Strings and names are unique values, so their addresses stand for their contents.
uint32_t HashAttrs(const ZVBlockAttrs &a)
{
    // Only fields that SameAttrs compares may go into the hash, or equal records would land in
    // different runs. The image fields are in neither, because ZVBlockShareAttrs turns away a
    // record that has them.
    uint64_t hash = Mix(ColorKey(a.fore_color), ColorKey(a.back_color));
    hash = Mix(hash, uintptr_t(a.link));
    hash = Mix(hash, uintptr_t(a.metadata));
    hash = Mix(hash, uintptr_t(a.font_name));
    // The casts to uint16_t keep a negative value from spreading its sign bits over its
    // neighbours. Size 12, style 0 and shift -2 pack to 0xFFFE0000000C.
    hash = Mix(hash, uint64_t(uint16_t(a.text_size)) | uint64_t(a.text_style) << 16 | uint64_t(uint16_t(a.text_shift)) << 32);
    // Spreads near values (sizes, neighbouring addresses) over the whole table.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return uint32_t(hash);
}

bool SameAttrs(const ZVBlockAttrs &a, const ZVBlockAttrs &b)
{
    return SameColor(a.fore_color, b.fore_color) && SameColor(a.back_color, b.back_color) && a.link == b.link &&
           a.metadata == b.metadata && a.font_name == b.font_name && a.text_size == b.text_size &&
           a.text_style == b.text_style && a.text_shift == b.text_shift;
}

// Places the record in a table of the size without looking for it first.
void PlaceShared(ZVBlockAttrs **table, uint32_t size, ZVBlockAttrs *attrs)
{
    // The mask stands in for a modulo, so the size has to be a power of two. The loop ends only at
    // a free slot, which the half-full limit in InsertShared guarantees.
    uint32_t at = HashAttrs(*attrs) & (size - 1);
    while (table[at] != nullptr)
        at = (at + 1) & (size - 1);
    table[at] = attrs;
}

// Builds the new table completely before it drops the old one, so a failed allocation leaves the
// old table in use. The slots must come zeroed, since null is what marks a free one.
bool ResizeShared(uint32_t size)
{
    ZVBlockAttrs **table = nullptr;
    if (!ZVMemoryNew(sizeof(ZVBlockAttrs *) * size_t(size), reinterpret_cast<void *&>(table)))
        return false;
    for (uint32_t i = 0; i < s_shared_size; i++)
        if (s_shared[i] != nullptr)
            PlaceShared(table, size, s_shared[i]);
    ZVMemoryDelete(s_shared);
    s_shared = table;
    s_shared_size = size;
    return true;
}

ZVBlockAttrs *FindShared(const ZVBlockAttrs &attrs)
{
    // Before the first insertion there is no table, and the mask below would be computed from a
    // size of 0.
    if (s_shared_size == 0)
        return nullptr;
    // A null slot ends the search. This is sound only because RemoveShared closes the gap that a
    // removal leaves in a run.
    for (uint32_t at = HashAttrs(attrs) & (s_shared_size - 1); s_shared[at] != nullptr; at = (at + 1) & (s_shared_size - 1))
        if (SameAttrs(*s_shared[at], attrs))
            return s_shared[at];
    return nullptr;
}

// The table's pointer does not count as a holder: a record leaves the table when its last block
// lets it go or when its only holder is about to change it.
void InsertShared(ZVBlockAttrs *attrs)
{
    // Grows before the table would be more than half full. With 64 slots the 33rd record asks for
    // 2 * 33 = 66, so the table doubles to 128; the first record of all makes a table of 64.
    if (2 * (s_shared_count + 1) > s_shared_size && !ResizeShared(s_shared_size == 0 ? 64 : 2 * s_shared_size))
        return; // stays unshared
    PlaceShared(s_shared, s_shared_size, attrs);
    s_shared_count++;
    attrs->interned = 1;
}

// The record must be in the table and its keyed fields must be unchanged since it was inserted.
// The hash is computed again to find its run, and the search stops only at the record itself.
void RemoveShared(ZVBlockAttrs *attrs)
{
    uint32_t mask = s_shared_size - 1, at = HashAttrs(*attrs) & mask;
    while (s_shared[at] != attrs)
        at = (at + 1) & mask;
    s_shared[at] = nullptr;
    // Each entry of the run after the hole moves into it unless its own slot lies after the hole.
    for (uint32_t next = (at + 1) & mask; s_shared[next] != nullptr; next = (next + 1) & mask)
    {
        uint32_t home = HashAttrs(*s_shared[next]) & mask;
        // Both distances are taken modulo the size, so runs that wrap round the end work too. With
        // the hole at 6, an entry in slot 7 with home 5 moves (2 >= 1), while one with home 7
        // stays (0 < 1), since a search for it starts after the hole.
        if (((next - home) & mask) >= ((next - at) & mask))
        {
            s_shared[at] = s_shared[next];
            s_shared[next] = nullptr;
            at = next;
        }
    }
    s_shared_count--;
    attrs->interned = 0;
    // Shrinks only below one eighth full, which leaves the halved table below a quarter full, so
    // the next few insertions do not grow it again. At 128 slots this happens with 15 records
    // left. If the smaller table can't be had, the larger one simply stays.
    if (s_shared_size > 64 && 8 * s_shared_count < s_shared_size)
        ResizeShared(s_shared_size / 2);
}

// Frees a record no block holds any longer.
void DeleteRecord(ZVBlockAttrs *attrs)
{
    // This has to come before the releases: finding the slot hashes the colors and the string
    // addresses of this record.
    if (attrs->interned)
        RemoveShared(attrs);
    ZVValueRelease(attrs->link);
    ZVValueRelease(attrs->image_source);
    ZVValueRelease(attrs->metadata);
    ZVValueRelease(attrs->font_name);
    ZVMemoryDelete(attrs->fore_color);
    ZVMemoryDelete(attrs->back_color);
    ZVMemoryDelete(attrs);
}

// The caller becomes the only holder. The other fields are expected to start out zero, because the
// code that fills a record tests them for null.
bool NewRecord(ZVBlockAttrs *&r_attrs)
{
    if (!ZVMemoryNew(r_attrs))
        return false;
    r_attrs->holders = 1;
    return true;
}

// A copy of the record for one holder, out of the table.
bool CopyRecord(const ZVBlockAttrs &from, ZVBlockAttrs *&r_copy)
{
    // Strings are retained and colors are duplicated, so the copy can be changed or freed without
    // touching the original. The image pointer is not carried over, and the copy starts with one
    // holder and outside the table.
    ZVBlockAttrs *copy = nullptr;
    if (!NewRecord(copy))
        return false;
    copy->link = from.link != nullptr ? ZVValueRetain(from.link) : nullptr;
    copy->image_source = from.image_source != nullptr ? ZVValueRetain(from.image_source) : nullptr;
    copy->metadata = from.metadata != nullptr ? ZVValueRetain(from.metadata) : nullptr;
    copy->font_name = from.font_name != nullptr ? ZVValueRetain(from.font_name) : nullptr;
    copy->text_size = from.text_size;
    copy->text_style = from.text_style;
    copy->text_shift = from.text_shift;
    if ((from.fore_color != nullptr && !ZVMemoryNew(copy->fore_color)) ||
        (from.back_color != nullptr && !ZVMemoryNew(copy->back_color)))
    {
        // The half-filled copy can be deleted like any other record: it is not interned, and what
        // was not reached yet is still null.
        DeleteRecord(copy);
        return false;
    }
    if (from.fore_color != nullptr)
        *copy->fore_color = *from.fore_color;
    if (from.back_color != nullptr)
        *copy->back_color = *from.back_color;
    r_copy = copy;
    return true;
}

// Makes the block's record its own to change: a copy when others hold it too, and out of the
// table either way (its key is about to change).
bool OwnAttrs(ZVBlock *block)
{
    // Every change to a keyed field must come after this call. Writing into a shared record would
    // change the other blocks too, and would leave the record in a slot that no longer fits its
    // hash. On failure the block keeps the record it had.
    ZVBlockAttrs *attrs = block->attrs;
    if (attrs == nullptr)
        return true;
    if (attrs->holders <= 1)
    {
        if (attrs->interned)
            RemoveShared(attrs);
        return true;
    }
    ZVBlockAttrs *copy = nullptr;
    if (!CopyRecord(*attrs, copy))
        return false;
    // The original stays as it was, in the table if it was there, for the remaining holders. Of
    // three holders two are left, and the block goes on with a copy of its own.
    attrs->holders--;
    block->attrs = copy;
    return true;
}

// After success the block has a record that it alone holds and that is out of the table, ready to
// be written to.
bool EnsureAttrs(ZVBlock *block)
{
    return block->attrs != nullptr ? OwnAttrs(block) : NewRecord(block->attrs);
}

// Called after a setter has cleared a flag. Once no attribute flag is left the record serves
// nothing, even if unmarked values still lie in it.
void FreeAttrsIfEmpty(ZVBlock *block)
{
    if ((block->flags & kZVBlockAttrFlags) == 0 && block->attrs != nullptr)
        ZVBlockFreeAttrs(block);
}

// Sets or removes one of the string attributes, chosen by the member pointer. Null and the empty
// string both remove it. If a later step fails after the old value was dropped, the attribute
// stays unset with its flag clear.
bool SetString(ZVBlock *block, ZVStringRef ZVBlockAttrs::*field, uint32_t flag, ZVStringRef value)
{
    if (block->attrs != nullptr && block->attrs->*field != nullptr)
    {
        // The old value belongs to the record, so the record must be the block's own before the
        // value is released; other holders would be left with a dangling pointer.
        if (!OwnAttrs(block))
            return false;
        ZVValueRelease(block->attrs->*field);
        block->attrs->*field = nullptr;
    }
    block->flags &= ~flag;
    if (value == nullptr || ZVStringGetLength(value) == 0)
    {
        FreeAttrsIfEmpty(block);
        return true;
    }
    ZVStringRef unique = nullptr;
    // The string is replaced by its unique instance, which is what allows HashAttrs and SameAttrs
    // to work on addresses. The record keeps that reference until the value is replaced or the
    // record is deleted.
    if (!EnsureAttrs(block) || !ZVValueInter(value, unique))
        return false;
    block->attrs->*field = unique;
    block->flags |= flag;
    return true;
}

// A null color removes the attribute. Otherwise the color is copied into the record, so the caller
// keeps its own.
bool SetColor(ZVBlock *block, ZVColor *ZVBlockAttrs::*field, uint32_t flag, const ZVColor *color)
{
    if (color == nullptr)
    {
        if (block->attrs != nullptr && block->attrs->*field != nullptr)
        {
            if (!OwnAttrs(block))
                return false;
            ZVMemoryDelete(block->attrs->*field);
            block->attrs->*field = nullptr;
        }
        block->flags &= ~flag;
        FreeAttrsIfEmpty(block);
        return true;
    }
    // The order matters: only once the record is the block's own may its existing color be
    // overwritten in place. A new color is allocated only when the field is empty.
    if (!EnsureAttrs(block) || (block->attrs->*field == nullptr && !ZVMemoryNew(block->attrs->*field)))
        return false;
    *(block->attrs->*field) = *color;
    block->flags |= flag;
    return true;
}

// Comparing addresses is enough, since SetString and ReadVersionString both store the unique
// instance of a string.
bool Same(ZVStringRef a, ZVStringRef b) { return a == b; }

// The choice at version 7000 has to agree with the one in ZVStringGetStoredSize, which counts
// these bytes ahead of writing them.
ZVIOStatus WriteVersionString(ZVStringRef string, ZVStreamHandle *stream)
{
    return ZVIOWriteStringRefNew(string, stream, ZVStackFileVersion >= 7000);
}

} // namespace

// The copy starts closed and belongs to the source's paragraph, but has no segment even when the
// source is laid out. It is not linked beside the source; ZVBlockSplit does that itself.
ZVBlock::ZVBlock(const ZVBlock &source)
    : flags(source.flags & ~uint32_t(kZVBlockFlagOpened)), start(source.start), length(source.length),
      place(reinterpret_cast<uintptr_t>(source.paragraph()))
{
    ZVBlockAttrs *from = source.attrs;
    // A record without an image is simply held by one more block, whether or not it is in the
    // table; OwnAttrs separates the two on the first change. One with an image is copied. If there
    // is no record or the copy fails, the attribute flags are cleared, so that no flag marks an
    // attribute without a record.
    if (from != nullptr && from->image_source == nullptr && from->image == nullptr)
    {
        attrs = from;
        attrs->holders++;
    }
    else if (from == nullptr || !CopyRecord(*from, attrs))
        flags &= ~kZVBlockAttrFlags;
}

// A styled text of a million runs holds a million blocks: each fills one size class of the
// small-block allocator.
static_assert(sizeof(ZVBlock) <= 48);

// The word in place holds either the paragraph or, with bit 0 set, the segment the block is laid
// out in. In the second case the paragraph is reached through the segment's line.
ZVParagraph *ZVBlock::paragraph() const
{
    ZVSegment *laid_out = segment();
    return laid_out != nullptr ? laid_out->line->paragraph : reinterpret_cast<ZVParagraph *>(place);
}

void ZVBlock::set_segment(ZVSegment *segment)
{
    // The owner has to be read before place is overwritten, because for a block that is laid out
    // it is known only through the old segment.
    ZVParagraph *owner = paragraph();
    // A segment whose line leads to another paragraph is refused: paragraph() would from then on
    // name the wrong owner. The block falls back to pointing at its paragraph, as it does for
    // null.
    if (segment == nullptr || segment->line == nullptr || segment->line->paragraph != owner)
    {
        if (segment != nullptr)
            fprintf(stderr, "text block laid out in a segment of another paragraph\n");
        place = reinterpret_cast<uintptr_t>(owner);
        return;
    }
    // Bit 0 is free to serve as the mark, since an aligned segment address is even.
    place = reinterpret_cast<uintptr_t>(segment) | 1;
}

// Takes the block out of its ring as the last step, so prev and next must both be valid here.
// Closing comes first because it still looks at the record.
ZVBlock::~ZVBlock()
{
    if (opened())
        ZVBlockClose(this);
    if (attrs != nullptr)
        ZVBlockFreeAttrs(this);
    prev->next = next;
    next->prev = prev;
}

// Being noexcept, this may return null, and the new expression then skips the constructor and
// yields null. That is how ZVBlockCreate and ZVBlockCopy report a lack of memory.
void *ZVBlock::operator new(size_t size, const std::nothrow_t &) noexcept
{
    void *block = nullptr;
    return ZVMemoryAllocateSmall(size, block) ? block : nullptr;
}

void ZVBlock::operator delete(void *pointer) noexcept { ZVMemoryDeallocate(pointer); }

ZVBlock *ZVBlockCreate() { return new (std::nothrow) ZVBlock(); }
ZVBlock *ZVBlockCopy(const ZVBlock *source) { return new (std::nothrow) ZVBlock(*source); }

void ZVBlockOpen(ZVBlock *block)
{
    if (block->opened())
        return;
    block->flags |= kZVBlockFlagOpened;
    // Packing writes the pixel of a color that other blocks may share. That needs no OwnAttrs,
    // since the pixel is part of neither the hash nor the comparison and follows from the same
    // components for every holder.
    if (block->attrs != nullptr)
    {
        if (block->attrs->fore_color != nullptr)
            ZVColorPack(*block->attrs->fore_color);
        if (block->attrs->back_color != nullptr)
            ZVColorPack(*block->attrs->back_color);
    }
    // The width is zeroed here and wherever the length changes, so that no value from an earlier
    // text or font is kept.
    block->width = 0;
}

void ZVBlockClose(ZVBlock *block)
{
    if (!block->opened())
        return;
    block->flags &= ~kZVBlockFlagOpened;
    if (block->attrs != nullptr && block->attrs->image != nullptr)
        block->attrs->image = nullptr;
}

// ---- Fonts ---------------------------------------------------------------------------------------

// The fonts of a paragraph's blocks that set font attributes beyond the first one, keyed by those
// attributes alone (the rest comes from the paragraph's owner, the same for all): open addressing
// with linear probing, at most half full. Entries no block wants any longer are swept out when
// the table has doubled since the last sweep, so that a size changed again and again holds few
// fonts.
struct ZVBlockFontTable
{
    struct Entry
    {
        ZVBlockFont font; // none in a free slot (mask 0)
        // Set only during a sweep, for entries some block still asks for. RebuildFonts clears it
        // again while moving the entries.
        bool wanted;
    };
    Entry *entries = nullptr;
    // The size is a power of two, and swept is the count left by the last sweep, against which the
    // doubling is measured.
    uint32_t size = 0, count = 0, swept = 0;
};

namespace
{

using FontEntry = ZVBlockFontTable::Entry;

// Fields without their flag stay zero, so that values left behind in the record do not tell two
// keys apart. A block that sets only size 12 gives the size flag, no name, 12 and style 0. The
// name is borrowed here; FindFont retains it when the key is stored.
ZVBlockFont FontKey(ZVBlock *block)
{
    ZVBlockFont key = {};
    key.mask = block->flags & kZVBlockFlagFontAttrs;
    if ((key.mask & kZVBlockFlagFontName) != 0)
        key.name = block->attrs->font_name;
    if ((key.mask & kZVBlockFlagTextSize) != 0)
        key.size = uint16_t(block->attrs->text_size);
    if ((key.mask & kZVBlockFlagTextStyle) != 0)
        key.style = block->attrs->text_style;
    return key;
}

// The mask takes part so that an attribute set to zero differs from one that is not set. The font
// itself is the result and is not compared.
bool SameFontKey(const ZVBlockFont &a, const ZVBlockFont &b)
{
    return a.mask == b.mask && a.name == b.name && a.size == b.size && a.style == b.style;
}

// Returns the slot that holds the key or, when there is none, the free slot where it belongs; the
// caller tells them apart by the mask. A slot is good only until the table is next rebuilt. At
// least one slot must be free for the loop to end.
uint32_t FontSlot(const ZVBlockFontTable &table, const ZVBlockFont &key)
{
    uint64_t hash = Mix(Mix(key.mask, uintptr_t(key.name)), uint64_t(key.size) | uint64_t(key.style) << 16);
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    uint32_t slot = uint32_t(hash) & (table.size - 1);
    while (table.entries[slot].font.mask != 0 && !SameFontKey(table.entries[slot].font, key))
        slot = (slot + 1) & (table.size - 1);
    return slot;
}

// Resetting the mask marks the slot as free. In a table this would cut a run in two, so it is done
// only to entries of a table that is being replaced or thrown away, and to the font kept in the
// paragraph.
void ReleaseFont(ZVBlockFont &font)
{
    ZVFontRelease(font.font);
    ZVValueRelease(font.name);
    font = ZVBlockFont();
}

// Moves the entries (those wanted, when only wanted ones are kept) into a table of the size.
bool RebuildFonts(ZVBlockFontTable &table, uint32_t size, bool wanted_only)
{
    // If the allocation fails the table is left as it was. The new size must leave a free slot
    // after the entries that are kept, for FontSlot to stop at.
    FontEntry *entries = nullptr;
    if (!ZVMemoryNewArray(size, entries))
        return false;
    FontEntry *old = table.entries;
    uint32_t old_size = table.size;
    table.entries = entries;
    table.size = size;
    table.count = 0;
    for (uint32_t i = 0; i < old_size; i++)
    {
        if (old[i].font.mask == 0)
            continue;
        if (wanted_only && !old[i].wanted)
        {
            ReleaseFont(old[i].font);
            continue;
        }
        old[i].wanted = false;
        // The entry is moved, not copied: its references to the font and the name go along, which
        // is why the old array is freed afterwards without releasing them.
        table.entries[FontSlot(table, old[i].font)] = old[i];
        table.count++;
    }
    ZVMemoryDeleteArray(old);
    return true;
}

// Works in two passes: each block of the paragraph's ring marks the entry for its key, then the
// table is rebuilt with only the marked ones.
void SweepFonts(ZVParagraph *paragraph, ZVBlockFontTable &table)
{
    ZVBlock *block = paragraph->blocks;
    if (block != nullptr)
        do
        {
            if ((block->flags & kZVBlockFlagFontAttrs) != 0 && block->attrs != nullptr)
            {
                FontEntry &entry = table.entries[FontSlot(table, FontKey(block))];
                // A block whose font is the one kept in the paragraph has no entry here, so its
                // key leads to a free slot, which must not be marked.
                if (entry.font.mask != 0)
                    entry.wanted = true;
            }
            block = block->next_block();
        } while (block != paragraph->blocks);
    uint32_t wanted = 0;
    for (uint32_t i = 0; i < table.size; i++)
        wanted += table.entries[i].wanted ? 1 : 0;
    uint32_t size = 16;
    // Leaves the table at most a quarter full, so that the count can double before it has to grow.
    // With 40 wanted fonts the loop looks for 164 slots and stops at 256.
    while (size < 4 * wanted + 4)
        size *= 2;
    // Without memory the old entries all stay. The marks are cleared by hand, since otherwise the
    // next sweep would keep fonts on the strength of this one.
    if (!RebuildFonts(table, size, true))
        for (uint32_t i = 0; i < table.size; i++)
            table.entries[i].wanted = false;
    // Set after a failed rebuild too, which puts off the next try until the count has doubled
    // again.
    table.swept = table.count;
}

// Finds the font for the block's attributes in the paragraph's owner and keeps it in the place.
ZVFont *FindFont(ZVParagraph *paragraph, ZVBlock *block, const ZVBlockFont &key, ZVBlockFont &r_place)
{
    ZVNameRef name = nullptr;
    uint16_t size = 0, style = 0;
    // Gives the complete attributes: those the block sets, with the rest inherited from the owner.
    // The name comes with a reference, which is released below.
    ZVBlockGetFontAttrs(block, nullptr, name, size, style);
    // Whether the font is meant for a printer follows the paragraph's own font, so that all text
    // of a paragraph is measured for the same device.
    uint32_t flags = ZVFontStyleToPlatformFlags(style) | (ZVFontIsPrinterFont(paragraph->font) ? uint32_t(kZVFontFlagPrinter) : 0u);
    ZVFont *font = nullptr;
    if (!ZVFontFind(name, flags, size, font))
        font = nullptr;
    ZVValueRelease(name);
    // The key is stored even when no font was found. Its mask is not zero, so the place counts as
    // taken and later calls return the null at once without searching again.
    r_place = key;
    r_place.font = font;
    if (key.name != nullptr)
        ZVValueRetain(key.name);
    return font;
}

// Most paragraphs' blocks set one set of font attributes at most: its font is kept in the
// paragraph itself, and a table is made for the others.
ZVFont *FindBlockFont(ZVParagraph *paragraph, ZVBlock *block)
{
    ZVBlockFonts &fonts = paragraph->block_fonts;
    ZVBlockFont key = FontKey(block);
    // The first key to be asked for takes this place and keeps it until ZVBlockFontsClear; a sweep
    // does not touch it.
    if (fonts.first.mask == 0)
        return FindFont(paragraph, block, key, fonts.first);
    if (SameFontKey(fonts.first, key))
        return fonts.first.font;
    // The table starts with 4 slots, room for two fonts. If it can't be completed it is removed
    // again, so that a table that exists always has entries.
    if (fonts.more == nullptr && (!ZVMemoryNew(fonts.more) || !RebuildFonts(*fonts.more, 4, false)))
    {
        ZVMemoryDelete(fonts.more);
        fonts.more = nullptr;
        return nullptr;
    }
    ZVBlockFontTable &table = *fonts.more;
    uint32_t slot = FontSlot(table, key);
    if (table.entries[slot].font.mask != 0)
        return table.entries[slot].font.font;
    // The first sweep comes at 64 fonts. If it leaves 40, the next one waits until there are 80.
    // Sweeping before the growth below may make that growth unnecessary.
    if (table.count >= 64 && table.count >= 2 * table.swept)
    {
        SweepFonts(paragraph, table);
        // The sweep has moved the entries, so the slot found before it means nothing now.
        slot = FontSlot(table, key);
    }
    // Keeps the table at most half full, counting the entry about to be added: a third font in 4
    // slots makes 6 > 4, so the table grows to 8.
    if (2 * (table.count + 1) > table.size)
    {
        if (!RebuildFonts(table, table.size * 2, false))
            return nullptr;
        slot = FontSlot(table, key);
    }
    table.count++;
    return FindFont(paragraph, block, key, table.entries[slot].font);
}

} // namespace

// The keys hold only what the blocks set themselves, not what they inherit, so the fonts have to
// be cleared when the owner's font attributes change. Afterwards the structure is empty and can be
// filled again.
void ZVBlockFontsClear(ZVBlockFonts &x_fonts)
{
    if (x_fonts.first.mask != 0)
        ReleaseFont(x_fonts.first);
    if (ZVBlockFontTable *table = x_fonts.more)
    {
        for (uint32_t i = 0; i < table->size; i++)
            if (table->entries[i].font.mask != 0)
                ReleaseFont(table->entries[i].font);
        ZVMemoryDeleteArray(table->entries);
        ZVMemoryDelete(table);
        x_fonts.more = nullptr;
    }
}

// The result is null unless both block and paragraph are open. The font is not retained for the
// caller: one found for the block's own attributes lasts until the fonts are cleared or, if it is
// in the table, until a sweep finds no block that wants it.
ZVFont *ZVBlockGetFont(ZVBlock *block)
{
    ZVParagraph *paragraph = block->paragraph();
    if (!block->opened() || paragraph == nullptr || paragraph->opened == 0)
        return nullptr;
    if ((block->flags & kZVBlockFlagFontAttrs) == 0 || block->attrs == nullptr)
        return paragraph->font;
    return FindBlockFont(paragraph, block);
}

// An image block whose length has become zero loses its whole record, not just the image source.
static void DropEmptyImage(ZVBlock *block)
{
    if (block->length == 0 && (block->flags & kZVBlockFlagImageSource) != 0)
        ZVBlockFreeAttrs(block);
}

void ZVBlockSetRange(ZVBlock *block, int32_t start, int32_t length)
{
    block->start = start;
    block->length = length;
    block->width = 0;
    DropEmptyImage(block);
}

void ZVBlockMoveRange(ZVBlock *block, int32_t start_delta, int32_t length_delta)
{
    block->start += start_delta;
    block->length += length_delta;
    // A mere shift leaves the block over the same amount of text, so its width is kept.
    if (length_delta != 0)
    {
        block->width = 0;
        DropEmptyImage(block);
    }
}

// The index is a position in the paragraph, not an offset in the block, and must lie within the
// block's range. A block at 10 of length 8 split at 14 becomes 10 with length 4, followed by a new
// block at 14 with length 4. Returns the new block, or null with the old one unchanged.
ZVBlock *ZVBlockSplit(ZVBlock *block, int32_t index)
{
    ZVBlock *copy = ZVBlockCopy(block);
    if (copy == nullptr)
        return nullptr;
    int32_t end = block->start + block->length;
    copy->start = index;
    copy->length = end - index;
    block->length = index - block->start;
    block->width = copy->width = 0;
    DropEmptyImage(copy);
    ZVDLListAppend(block, copy);
    // The copy constructor leaves the copy closed, so it has to be opened to match the block it
    // came from.
    if (block->opened())
        ZVBlockOpen(copy);
    return copy;
}

codepoint_t ZVBlockGetCodepointAt(ZVBlock *block, int32_t offset)
{
    ZVParagraph *paragraph = block->paragraph();
    ZVStringRef text = paragraph != nullptr ? paragraph->text : nullptr;
    // The offset counts from the start of the block. A negative position turns into a very large
    // unsigned one, so the single comparison with the length rejects both ends.
    uint32_t at = uint32_t(block->start + offset);
    if (text == nullptr || at >= ZVStringGetLength(text))
        return 0;
    unichar_t unit = ZVStringGetCharAtIndex(text, at);
    // A high surrogate followed by a low one gives a single codepoint: 0xD83D and 0xDE00 give
    // 0x1F600. A surrogate without its partner is returned as it stands.
    if (unit >= 0xD800 && unit < 0xDC00 && at + 1 < ZVStringGetLength(text))
    {
        unichar_t low = ZVStringGetCharAtIndex(text, at + 1);
        if (low >= 0xDC00 && low < 0xE000)
            return ZVUnicodeSurrogatesToCodepoint(unit, low);
    }
    return unit;
}

// ---- Attributes ----------------------------------------------------------------------------------

void ZVBlockGetFontAttrs(ZVBlock *block, ZVObject *source, ZVNameRef &r_name, uint16_t &r_size, uint16_t &r_style)
{
    // Starts from inherited values and puts the block's own on top. The name is returned with a
    // reference that the caller must release, unlike that of ZVBlockGetFontName.
    r_name = nullptr;
    r_size = 0;
    r_style = kZVTextStylePlain;
    ZVParagraph *paragraph = source == nullptr ? block->paragraph() : nullptr;
    ZVObject *from = source != nullptr ? source : paragraph != nullptr ? paragraph->owner : nullptr;
    // Without an explicit source the owner is asked only when at least one of the three attributes
    // is missing from the block; otherwise everything would be overwritten below.
    if (from != nullptr && (source != nullptr || (block->flags & kZVBlockFlagFontAttrs) != kZVBlockFlagFontAttrs))
        ZVObjectGetInheritedFontAttrs(from, r_name, r_size, r_style);
    if (block->attrs == nullptr)
        return;
    if ((block->flags & kZVBlockFlagFontName) != 0)
    {
        // The inherited name carries a reference of its own, which would be lost if the block's
        // name just replaced it.
        ZVValueRelease(r_name);
        r_name = block->attrs->font_name != nullptr ? ZVValueRetain(block->attrs->font_name) : nullptr;
    }
    if ((block->flags & kZVBlockFlagTextSize) != 0)
        r_size = uint16_t(block->attrs->text_size);
    if ((block->flags & kZVBlockFlagTextStyle) != 0)
        r_style = block->attrs->text_style;
}

// As in the getters below, false means the attribute is not set and the result is left untouched.
// The name is borrowed from the record. A set flag implies that there is a record, which is why
// attrs is not tested.
bool ZVBlockGetFontName(ZVBlock *block, ZVNameRef &r_name)
{
    if ((block->flags & kZVBlockFlagFontName) == 0)
        return false;
    r_name = block->attrs->font_name;
    return true;
}

bool ZVBlockGetTextSize(ZVBlock *block, uint16_t &r_size)
{
    if ((block->flags & kZVBlockFlagTextSize) == 0)
        return false;
    r_size = uint16_t(block->attrs->text_size);
    return true;
}

bool ZVBlockGetTextStyle(ZVBlock *block, ZVTextStyle &r_style)
{
    if ((block->flags & kZVBlockFlagTextStyle) == 0)
        return false;
    r_style = block->attrs->text_style;
    return true;
}

// Null removes the name. It is retained as it is, without the interning that SetString does,
// because names are unique already.
bool ZVBlockSetFontName(ZVBlock *block, ZVNameRef name)
{
    if (block->attrs != nullptr && block->attrs->font_name != nullptr)
    {
        if (!OwnAttrs(block))
            return false;
        ZVValueRelease(block->attrs->font_name);
        block->attrs->font_name = nullptr;
    }
    block->flags &= ~kZVBlockFlagFontName;
    if (name == nullptr)
    {
        FreeAttrsIfEmpty(block);
        return true;
    }
    if (!EnsureAttrs(block))
        return false;
    block->attrs->font_name = ZVValueRetain(name);
    block->flags |= kZVBlockFlagFontName;
    return true;
}

// Size 0 removes the attribute. Only the flag is cleared then: the old number may stay in the
// record, where the getter ignores it and ZVBlockShareAttrs zeroes it.
bool ZVBlockSetTextSize(ZVBlock *block, uint16_t size)
{
    if (size == 0)
    {
        block->flags &= ~kZVBlockFlagTextSize;
        FreeAttrsIfEmpty(block);
        return true;
    }
    if (!EnsureAttrs(block))
        return false;
    // The field is signed, but the getters cast back to uint16_t, so 40000 is held as -25536 and
    // read as 40000 again.
    block->attrs->text_size = int16_t(size);
    block->flags |= kZVBlockFlagTextSize;
    return true;
}

// Needs a separate argument for removal, because the plain style is a value too: a block can set
// it to override an inherited bold.
bool ZVBlockSetTextStyle(ZVBlock *block, bool set, ZVTextStyle style)
{
    if (!set)
    {
        block->flags &= ~kZVBlockFlagTextStyle;
        FreeAttrsIfEmpty(block);
        return true;
    }
    if (!EnsureAttrs(block))
        return false;
    block->attrs->text_style = style;
    block->flags |= kZVBlockFlagTextStyle;
    return true;
}

bool ZVBlockGetShift(ZVBlock *block, int16_t &r_shift)
{
    if ((block->flags & kZVBlockFlagShift) == 0)
        return false;
    r_shift = block->attrs->text_shift;
    return true;
}

// Shift 0 is the same as no shift, so it removes the attribute.
bool ZVBlockSetShift(ZVBlock *block, int16_t shift)
{
    if (shift == 0)
    {
        block->flags &= ~kZVBlockFlagShift;
        FreeAttrsIfEmpty(block);
        return true;
    }
    if (!EnsureAttrs(block))
        return false;
    block->attrs->text_shift = shift;
    block->flags |= kZVBlockFlagShift;
    return true;
}

// The pointer leads into a record that other blocks may share, so the components must not be
// changed through it. ZVBlockSetForeColor is the way to do that.
bool ZVBlockGetForeColor(ZVBlock *block, ZVColor *&r_color)
{
    if ((block->flags & kZVBlockFlagForeColor) == 0)
        return false;
    r_color = block->attrs->fore_color;
    return true;
}

bool ZVBlockGetBackColor(ZVBlock *block, ZVColor *&r_color)
{
    if ((block->flags & kZVBlockFlagBackColor) == 0)
        return false;
    r_color = block->attrs->back_color;
    return true;
}

bool ZVBlockSetForeColor(ZVBlock *block, const ZVColor *color)
{
    return SetColor(block, &ZVBlockAttrs::fore_color, kZVBlockFlagForeColor, color);
}

bool ZVBlockSetBackColor(ZVBlock *block, const ZVColor *color)
{
    return SetColor(block, &ZVBlockAttrs::back_color, kZVBlockFlagBackColor, color);
}

ZVStringRef ZVBlockGetLink(ZVBlock *block)
{
    return (block->flags & kZVBlockFlagLink) != 0 ? block->attrs->link : nullptr;
}

ZVStringRef ZVBlockGetImageSource(ZVBlock *block)
{
    return (block->flags & kZVBlockFlagImageSource) != 0 ? block->attrs->image_source : nullptr;
}

// Unlike the link and the image source, missing metadata gives an empty string and not null.
// Whoever needs to know whether it is set has to test the flag, as ZVBlockExportStyle does.
ZVStringRef ZVBlockGetMetadata(ZVBlock *block)
{
    return (block->flags & kZVBlockFlagMetadata) != 0 ? block->attrs->metadata : ZVNameGetString(ZVEmptyName);
}

bool ZVBlockSetLink(ZVBlock *block, ZVStringRef link)
{
    return SetString(block, &ZVBlockAttrs::link, kZVBlockFlagLink, link);
}

bool ZVBlockSetImageSource(ZVBlock *block, ZVStringRef source)
{
    return SetString(block, &ZVBlockAttrs::image_source, kZVBlockFlagImageSource, source);
}

bool ZVBlockSetMetadata(ZVBlock *block, ZVStringRef metadata)
{
    return SetString(block, &ZVBlockAttrs::metadata, kZVBlockFlagMetadata, metadata);
}

// The highlight lives in the block's flags alone, so blocks that share a record can be highlighted
// separately.
void ZVBlockSetLinkHilite(ZVBlock *block, bool on)
{
    if (on)
        block->flags |= kZVBlockFlagLinkHilited;
    else
        block->flags &= ~kZVBlockFlagLinkHilited;
}

void ZVBlockFreeStrings(ZVBlock *block)
{
    ZVBlockAttrs *attrs = block->attrs;
    if (attrs != nullptr && (attrs->link != nullptr || attrs->image_source != nullptr || attrs->metadata != nullptr))
    {
        // Without memory for a record of its own the block lets all its attributes go.
        if (!OwnAttrs(block))
        {
            ZVBlockFreeAttrs(block);
            return;
        }
        // OwnAttrs may have put a copy in place of the record, so the pointer taken above has to
        // be read again.
        attrs = block->attrs;
        ZVValueRelease(attrs->link);
        ZVValueRelease(attrs->image_source);
        ZVValueRelease(attrs->metadata);
        attrs->link = attrs->image_source = attrs->metadata = nullptr;
    }
    if (attrs != nullptr && attrs->image != nullptr)
        attrs->image = nullptr;
    block->flags &= ~(kZVBlockFlagLink | kZVBlockFlagImageSource | kZVBlockFlagMetadata);
}

void ZVBlockFreeAttrs(ZVBlock *block)
{
    ZVBlockAttrs *attrs = block->attrs;
    // The block lets go of the record first, and record and flags are cleared together to keep
    // them in step. The record itself is deleted only with its last holder.
    block->attrs = nullptr;
    block->flags &= ~kZVBlockAttrFlags;
    if (attrs != nullptr && --attrs->holders == 0)
        DeleteRecord(attrs);
}

// Has to be called after the attributes are set, since each setter takes the record out of the
// table again. A record with more than one holder is left alone, because the other blocks rely on
// values this block's flags may not mark.
void ZVBlockShareAttrs(ZVBlock *block)
{
    ZVBlockAttrs *attrs = block->attrs;
    if (attrs == nullptr || attrs->interned || attrs->holders > 1 || attrs->image_source != nullptr ||
        attrs->image != nullptr)
        return;
    // What no flag marks is dropped, so that the same attributes make the same record.
    uint32_t f = block->flags;
    if ((f & kZVBlockFlagForeColor) == 0)
        ZVMemoryDelete(attrs->fore_color), attrs->fore_color = nullptr;
    if ((f & kZVBlockFlagBackColor) == 0)
        ZVMemoryDelete(attrs->back_color), attrs->back_color = nullptr;
    if ((f & kZVBlockFlagLink) == 0)
        ZVValueRelease(attrs->link), attrs->link = nullptr;
    if ((f & kZVBlockFlagMetadata) == 0)
        ZVValueRelease(attrs->metadata), attrs->metadata = nullptr;
    if ((f & kZVBlockFlagFontName) == 0)
        ZVValueRelease(attrs->font_name), attrs->font_name = nullptr;
    if ((f & kZVBlockFlagTextSize) == 0)
        attrs->text_size = 0;
    if ((f & kZVBlockFlagTextStyle) == 0)
        attrs->text_style = 0;
    if ((f & kZVBlockFlagShift) == 0)
        attrs->text_shift = 0;
    // What is found is always another record, since this one is not interned. Of two blocks with
    // the same size and style the first puts its record into the table; the second takes that one,
    // which then has two holders, and frees its own.
    ZVBlockAttrs *found = FindShared(*attrs);
    if (found == nullptr)
    {
        InsertShared(attrs);
        return;
    }
    found->holders++;
    block->attrs = found;
    DeleteRecord(attrs);
}

// The strings and the name in the style are borrowed from the record, so they are good only as
// long as it is kept.
void ZVBlockExportStyle(ZVBlock *block, ZVCharacterStyle &r_style)
{
    r_style = ZVCharacterStyle();
    ZVColor *color = nullptr;
    if (ZVBlockGetForeColor(block, color))
    {
        // Packed anew because a block that was never opened may have a color whose pixel has not
        // been worked out yet.
        ZVColorPack(*color);
        r_style.fore_color = color->pixel & 0xFFFFFF;
        r_style.has_1 |= ZVCharacterStyle::kForeColor;
    }
    if (ZVBlockGetBackColor(block, color))
    {
        ZVColorPack(*color);
        r_style.back_color = color->pixel & 0xFFFFFF;
        r_style.has_1 |= ZVCharacterStyle::kBackColor;
    }
    if ((r_style.link = ZVBlockGetLink(block)) != nullptr)
        r_style.has_1 |= ZVCharacterStyle::kLink;
    if ((r_style.image_source = ZVBlockGetImageSource(block)) != nullptr)
        r_style.has_1 |= ZVCharacterStyle::kImageSource;
    if ((block->flags & kZVBlockFlagMetadata) != 0)
    {
        r_style.metadata = block->attrs->metadata;
        r_style.has_1 |= ZVCharacterStyle::kMetadata;
    }
    if (ZVBlockGetFontName(block, r_style.font_name))
        r_style.has_1 |= ZVCharacterStyle::kFontName;
    if (ZVBlockGetTextStyle(block, r_style.text_style))
        r_style.has_1 |= ZVCharacterStyle::kTextStyle;
    if (ZVBlockGetTextSize(block, r_style.text_size))
        r_style.has_1 |= ZVCharacterStyle::kTextSize;
    if (ZVBlockGetShift(block, r_style.text_shift))
        r_style.has_2 |= ZVCharacterStyle::kTextShift;
}

// Sets only what the style marks and leaves the block's other attributes alone. Returns false if
// any of them could not be set.
bool ZVBlockImportStyle(ZVBlock *block, const ZVCharacterStyle &style)
{
    bool ok = true;
    auto color = [](uint32_t pixel) {
        ZVColor c = {};
        c.pixel = pixel;
        ZVColorUnpack(c);
        return c;
    };
    if ((style.has_1 & ZVCharacterStyle::kForeColor) != 0)
    {
        ZVColor c = color(style.fore_color);
        // The setter stands before ok in the condition, so it runs even after an earlier one has
        // failed.
        ok = ZVBlockSetForeColor(block, &c) && ok;
    }
    if ((style.has_1 & ZVCharacterStyle::kBackColor) != 0)
    {
        ZVColor c = color(style.back_color);
        ok = ZVBlockSetBackColor(block, &c) && ok;
    }
    if ((style.has_1 & ZVCharacterStyle::kLink) != 0)
        ok = ZVBlockSetLink(block, style.link) && ok;
    if ((style.has_1 & ZVCharacterStyle::kImageSource) != 0)
        ok = ZVBlockSetImageSource(block, style.image_source) && ok;
    if ((style.has_1 & ZVCharacterStyle::kMetadata) != 0)
        ok = ZVBlockSetMetadata(block, style.metadata) && ok;
    if ((style.has_1 & ZVCharacterStyle::kFontName) != 0)
        ok = ZVBlockSetFontName(block, style.font_name) && ok;
    if ((style.has_1 & ZVCharacterStyle::kTextStyle) != 0)
        ok = ZVBlockSetTextStyle(block, true, style.text_style) && ok;
    if ((style.has_1 & ZVCharacterStyle::kTextSize) != 0)
        ok = ZVBlockSetTextSize(block, style.text_size) && ok;
    if ((style.has_2 & ZVCharacterStyle::kTextShift) != 0)
        ok = ZVBlockSetShift(block, style.text_shift) && ok;
    // Done once at the end, so that the intermediate combinations do not go through the table.
    ZVBlockShareAttrs(block);
    return ok;
}

// Flags are compared first, then the values. A block with an image source equals no block, not
// even itself.
bool ZVBlockEqualAttrs(ZVBlock *block, ZVBlock *other, bool ignore_link_state)
{
    // The smaller mask leaves out the bits 0x18800000, so blocks that differ only in those still
    // count as equal.
    uint32_t mask = ignore_link_state ? 0x2723C000 : 0x3FA3C000;
    if ((block->flags & mask) != (other->flags & mask) || ZVBlockGetImageSource(block) != nullptr ||
        ZVBlockGetImageSource(other) != nullptr)
        return false;
    if (block->attrs != nullptr && other->attrs != nullptr)
    {
        const ZVBlockAttrs &a = *block->attrs, &b = *other->attrs;
        uint32_t f = block->flags;
        if (((f & kZVBlockFlagFontName) != 0 && a.font_name != b.font_name) ||
            ((f & kZVBlockFlagTextStyle) != 0 && a.text_style != b.text_style) ||
            ((f & kZVBlockFlagTextSize) != 0 && a.text_size != b.text_size) ||
            !Same(ZVBlockGetLink(block), ZVBlockGetLink(other)) ||
            !Same(ZVBlockGetMetadata(block), ZVBlockGetMetadata(other)) ||
            ((f & kZVBlockFlagForeColor) != 0 && !SameColor(a.fore_color, b.fore_color)) ||
            ((f & kZVBlockFlagBackColor) != 0 && !SameColor(a.back_color, b.back_color)) ||
            ((f & kZVBlockFlagShift) != 0 && a.text_shift != b.text_shift))
            return false;
    }
    return block->bidi_level() == other->bidi_level();
}

// ---- The stored record ---------------------------------------------------------------------------

uint32_t ZVStringGetStoredSize(ZVStringRef string)
{
    // The older form is counted as the length plus 3, so 5 characters take 8 bytes.
    if (ZVStackFileVersion < 7000)
        return ZVStringGetLength(string) + 3;
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    // The string is encoded just to learn its length in UTF-8. The length in front takes 2 bytes,
    // or 4 from 0x4000 bytes on: a single é encodes to 2 bytes and counts as 4.
    if (ZVStringEncode(string, kZVStringEncodingUTF8, false, bytes, count))
        ZVMemoryDeallocate(bytes);
    return count + (count >= 0x4000 ? 4 : 2);
}

// Both the tag and the stored flags depend on this answer. Where it is false the metadata flag is
// removed as well, so a record with tag 13 does not announce metadata.
static bool WritesTag27(ZVBlock *block)
{
    return ZVStackFileVersion >= 5500 && (block->flags & kZVBlockFlagMetadata) != 0;
}

// The flags as written, which differ from those in memory. ZVBlockSave and
// ZVBlockGetAttrRecordSize both start from them, so that the size counted and the fields written
// agree.
static uint32_t StoredFlags(ZVBlock *block)
{
    uint32_t flags = block->flags;
    if (!WritesTag27(block))
        flags &= ~kZVBlockFlagMetadata;
    flags &= ~(kZVBlockFlagFlagged | kZVBlockFlagVisited | kZVBlockMemoryFlags);
    ZVParagraph *paragraph = block->paragraph();
    bool native = paragraph != nullptr && paragraph->text != nullptr && ZVStringIsNative(paragraph->text);
    // Only a native text saved below version 7000 goes without the Unicode flag, and with it the
    // doubled offsets in ZVBlockSave.
    if (ZVStackFileVersion < 7000 && native)
        flags &= ~kZVBlockFlagUnicode;
    else
        flags |= kZVBlockFlagUnicode;
    if (ZVStackFileVersion < 7000 && ZVParagraphHasManySegments(paragraph))
        flags |= kZVBlockFlagManySegments;
    // In the stored record the three font flags are inverted: a set flag means inherited. A block
    // that sets only its size is written with the name and style flags set and the size flag
    // clear.
    if ((flags & (kZVBlockFlagFontAttrs | kZVBlockFlagUnicode)) != 0)
        flags = (flags | kZVBlockFlagHasFontBlock) ^ kZVBlockFlagFontAttrs;
    return flags;
}

// Counts the flags and the attributes but not the tag, the length itself or the range, and must
// follow ZVBlockSave field by field. From version 7000 a fore color and the metadata "abc" make 4
// + 2 + 6 + 5 = 17.
uint32_t ZVBlockGetAttrRecordSize(ZVBlock *block)
{
    if (block->attrs == nullptr)
        return 0;
    uint32_t flags = StoredFlags(block);
    uint32_t size = 4;
    if ((flags & kZVBlockFlagHasFontBlock) != 0)
        size += 2;
    if ((flags & kZVBlockFlagForeColor) != 0)
        size += 6;
    if ((flags & kZVBlockFlagBackColor) != 0)
        size += 6;
    if ((flags & kZVBlockFlagShift) != 0)
        size += 2;
    if ((flags & kZVBlockFlagLink) != 0)
        size += ZVStringGetStoredSize(block->attrs->link);
    if ((flags & kZVBlockFlagImageSource) != 0)
        size += ZVStringGetStoredSize(block->attrs->image_source);
    if ((flags & kZVBlockFlagMetadata) != 0)
        size += ZVStringGetStoredSize(block->attrs->metadata);
    return size;
}

uint32_t ZVBlockSave(ZVBlock *block, ZVStreamHandle *stream, uint32_t part_id)
{
    (void)part_id;
    // Tag 27 announces a length in front of the attributes; tag 13 has none. After that each step
    // runs only while the status is normal, so the first failure is the one returned.
    bool tag27 = WritesTag27(block);
    uint32_t flags = StoredFlags(block);
    ZVIOStatus status = ZVIOWriteUInt8(tag27 ? 27 : 13, stream);
    if (status == kZVIOStatusNormal && tag27)
        status = ZVIOWriteCompactLength(ZVBlockGetAttrRecordSize(block), stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt32(flags, stream);
    if (status == kZVIOStatusNormal && (flags & kZVBlockFlagHasFontBlock) != 0)
    {
        ZVNameRef name = nullptr;
        uint16_t size = 0, style = 0;
        // The index stands for the complete font, inherited parts included; the inverted flags let
        // ZVBlockLoad tell which parts were the block's own.
        ZVBlockGetFontAttrs(block, nullptr, name, size, style);
        uint16_t index = 0;
        if (!ZVLogicalFontTableFindExistingChecked(name, style, size, true, index))
            status = kZVIOStatusError; // the font was not collected: never write another's index
        ZVValueRelease(name);
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteUInt16(index, stream);
    }
    const ZVBlockAttrs *attrs = block->attrs;
    if (status == kZVIOStatusNormal && (flags & kZVBlockFlagForeColor) != 0)
        status = ZVIOWriteColor(*attrs->fore_color, stream);
    if (status == kZVIOStatusNormal && (flags & kZVBlockFlagBackColor) != 0)
        status = ZVIOWriteColor(*attrs->back_color, stream);
    if (status == kZVIOStatusNormal && (flags & kZVBlockFlagShift) != 0)
        status = ZVIOWriteInt16(attrs->text_shift, stream);
    if (status == kZVIOStatusNormal && (flags & kZVBlockFlagLink) != 0)
        status = WriteVersionString(attrs->link, stream);
    if (status == kZVIOStatusNormal && (flags & kZVBlockFlagImageSource) != 0)
        status = WriteVersionString(attrs->image_source, stream);
    if (status == kZVIOStatusNormal && (flags & kZVBlockFlagMetadata) != 0)
        status = WriteVersionString(attrs->metadata, stream);
    // Start and length are stored in 16 bits and are doubled for Unicode. A block at 30000 of
    // length 3000 would end at 66000, beyond 0xFFFF, and is refused; the 64-bit sums keep the test
    // itself from overflowing.
    uint32_t scale = (flags & kZVBlockFlagUnicode) != 0 ? 2 : 1;
    uint64_t start = uint64_t(block->start) * scale, length = uint64_t(block->length) * scale;
    if (status == kZVIOStatusNormal && (start > 0xFFFF || length > 0xFFFF || start + length > 0xFFFF))
        status = kZVIOStatusError; // the paragraph splits such blocks before it saves
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(uint16_t(start), stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt16(uint16_t(length), stream);
    return status;
}

static ZVIOStatus ReadVersionString(ZVStringRef &r_string, ZVStreamHandle *stream, uint32_t version)
{
    ZVStringRef read = nullptr;
    ZVIOStatus status = ZVIOReadStringRefNew(read, stream, version >= 7000);
    if (status != kZVIOStatusNormal)
        return status;
    // The strings of a record must be unique instances, so the one just read is exchanged for its
    // unique one. Only when that fails does the read string still have to be released here.
    r_string = nullptr;
    if (!ZVValueInterAndRelease(read, r_string))
    {
        ZVValueRelease(read);
        return kZVIOStatusError;
    }
    return kZVIOStatusNormal;
}

// Expects the tag to have been read already: length_prefixed goes with tag 27. Replaces the
// block's attributes and range with those in the stream.
uint32_t ZVBlockLoad(ZVBlock *block, ZVStreamHandle *stream, uint32_t version, bool length_prefixed)
{
    int64_t end = 0;
    ZVIOStatus status = kZVIOStatusNormal;
    if (length_prefixed)
    {
        uint32_t length = 0;
        if ((status = ZVIOReadCompactLength(length, stream)) != kZVIOStatusNormal)
            return status;
        // Measured from the byte after the length, so it marks the end of the attributes and the
        // start of the range.
        end = ZVStreamTell(stream) + length;
    }
    uint32_t flags = 0;
    if ((status = ZVIOReadUInt32(flags, stream)) != kZVIOStatusNormal)
        return status;
    if (!length_prefixed)
        flags &= ~kZVBlockFlagMetadata;
    flags &= ~kZVBlockFlagFlagged;
    if (block->attrs != nullptr)
        ZVBlockFreeAttrs(block);
    // The flags that exist only in memory, such as the state of being open, keep the block's own
    // values whatever the stream says.
    block->flags = (flags & ~uint32_t(kZVBlockMemoryFlags)) | (block->flags & kZVBlockMemoryFlags);
    if (!NewRecord(block->attrs))
        return kZVIOStatusError;
    ZVBlockAttrs &attrs = *block->attrs;
    if ((flags & kZVBlockFlagHasFontBlock) != 0)
    {
        // Records up to version 1300 carry the name, size and style themselves; later ones have an
        // index into the font table.
        if (version <= 1300)
        {
            char *name = nullptr;
            uint16_t size = 0, style = 0;
            status = ZVIOReadCString(name, stream, 2);
            if (status == kZVIOStatusNormal)
                status = ZVIOReadUInt16(size, stream);
            if (status == kZVIOStatusNormal)
                status = ZVIOReadUInt16(style, stream);
            if (status == kZVIOStatusNormal && name != nullptr && name[0] != 0 &&
                !ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(name), uint32_t(strlen(name)), attrs.font_name))
                status = kZVIOStatusError;
            ZVMemoryDeallocate(name);
            if (status != kZVIOStatusNormal)
                return status;
            attrs.text_size = int16_t(size);
            attrs.text_style = style;
            // The old font block sets all three.
            block->flags &= ~kZVBlockFlagFontAttrs;
        }
        else
        {
            uint16_t index = 0;
            if ((status = ZVIOReadUInt16(index, stream)) != kZVIOStatusNormal)
                return status;
            ZVNameRef name = nullptr;
            uint16_t style = 0, size = 0;
            bool unicode = false;
            ZVLogicalFontTableLookup(index, name, style, size, unicode);
            // The stored flags are inverted, so a clear flag is the one that marks an attribute of
            // the block itself. The inherited parts of the font are left out.
            if ((flags & kZVBlockFlagFontName) == 0)
                attrs.font_name = name != nullptr ? ZVValueRetain(name) : nullptr;
            if ((flags & kZVBlockFlagTextSize) == 0)
                attrs.text_size = int16_t(size);
            if ((flags & kZVBlockFlagTextStyle) == 0)
                attrs.text_style = style;
        }
    }
    if ((flags & kZVBlockFlagForeColor) != 0)
    {
        if (!ZVMemoryNew(attrs.fore_color))
            return kZVIOStatusError;
        if ((status = ZVIOReadColor(*attrs.fore_color, stream)) != kZVIOStatusNormal)
            return status;
    }
    char *dropped = nullptr;
    if ((flags & kZVBlockFlagForeColorName) != 0)
    {
        if ((status = ZVIOReadCString(dropped, stream, 2)) != kZVIOStatusNormal)
            return status;
        // Color names are not kept, but they have to be read to reach the field after them.
        ZVMemoryDeallocate(dropped);
        dropped = nullptr;
    }
    block->flags &= ~kZVBlockFlagForeColorName;
    if ((flags & kZVBlockFlagBackColor) != 0)
    {
        if (!ZVMemoryNew(attrs.back_color))
            return kZVIOStatusError;
        if ((status = ZVIOReadColor(*attrs.back_color, stream)) != kZVIOStatusNormal)
            return status;
    }
    // Before version 2000 the name of the back color is read whether or not its flag is set.
    if (version < 2000 || (flags & kZVBlockFlagBackColorName) != 0)
    {
        if ((status = ZVIOReadCString(dropped, stream, 2)) != kZVIOStatusNormal)
            return status;
        ZVMemoryDeallocate(dropped);
    }
    block->flags &= ~kZVBlockFlagBackColorName;
    if ((flags & kZVBlockFlagShift) != 0)
    {
        if ((status = ZVIOReadInt16(attrs.text_shift, stream)) != kZVIOStatusNormal)
            return status;
    }
    if ((flags & kZVBlockFlagLink) != 0 && (status = ReadVersionString(attrs.link, stream, version)) != kZVIOStatusNormal)
        return status;
    if ((flags & kZVBlockFlagImageSource) != 0 &&
        (status = ReadVersionString(attrs.image_source, stream, version)) != kZVIOStatusNormal)
        return status;
    if ((block->flags & kZVBlockFlagMetadata) != 0 &&
        (status = ReadVersionString(attrs.metadata, stream, version)) != kZVIOStatusNormal)
        return status;
    if (length_prefixed)
    {
        int64_t at = ZVStreamTell(stream);
        // Moving to the end skips fields this code does not read. Having read past the end means
        // the length and the fields disagree.
        if (at > end || ZVStreamSeek(stream, end) != 0)
            return kZVIOStatusError;
    }
    uint16_t start = 0, length = 0;
    if ((status = ZVIOReadUInt16(start, stream)) != kZVIOStatusNormal ||
        (status = ZVIOReadUInt16(length, stream)) != kZVIOStatusNormal)
        return status;
    // The numbers are taken as stored: where saving doubled them for Unicode, they are still
    // doubled here.
    block->start = start;
    block->length = length;
    // Turns the inverted flags back, so that a set flag means set by the block again. A record
    // without a font block sets no font attributes. For the old font block all three were cleared
    // above, and so all three end up set.
    if ((block->flags & kZVBlockFlagHasFontBlock) != 0)
        block->flags = (block->flags & ~kZVBlockFlagHasFontBlock) ^ kZVBlockFlagFontAttrs;
    else
        block->flags &= ~kZVBlockFlagFontAttrs;
    block->flags &= ~kZVBlockFlagManySegments;
    // Attributes a flag no longer marks are not kept.
    if ((block->flags & kZVBlockFlagFontName) == 0 && attrs.font_name != nullptr)
    {
        ZVValueRelease(attrs.font_name);
        attrs.font_name = nullptr;
    }
    // From here on the attrs reference may be dead: the record is freed if no flag is left, and
    // sharing may replace it with an equal one.
    FreeAttrsIfEmpty(block);
    ZVBlockShareAttrs(block);
    return kZVIOStatusNormal;
}

// Passes on only what the block sets itself; attributes it inherits have their has_ fields false.
// The name is borrowed, and the visitor's answer is returned unchanged.
bool ZVBlockVisit(ZVBlock *block, ZVObjectVisitor *visitor)
{
    ZVTextBlockFont font = {};
    font.has_name = ZVBlockGetFontName(block, font.name);
    font.has_size = ZVBlockGetTextSize(block, font.size);
    font.has_style = ZVBlockGetTextStyle(block, font.style);
    return visitor->OnTextBlockFont(block, font);
}
