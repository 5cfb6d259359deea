// Paragraphs: life cycle, text and blocks, and the stored record.
#include "text/paragraph.h"

#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/object.h"
#include "objects/stack_file_stream.h"
#include "script/exec_context.h"
#include "text/block_layout.h"
#include "text/line.h"

#include <cstring>
#include <new>

// Keeps a paragraph's text in one mutable string and cuts it into a ring of blocks, each a start
// and length, in text order. Lines and segments are laid out over the blocks, and are dropped when
// the text is replaced or the paragraph closes. Opens are counted, and the field's font is held
// only between the first open and the last close. Saving writes a tag, the text, optional
// attributes and the blocks; loading reads records up to a tag of another kind, which it gives
// back.
const char kZVParagraphErrorTooLong[] = "paragraph too long for the stack file format";

ZVParagraph::ZVParagraph() {}

// A paragraph may be deleted while opened several times: the count is set to 1 so that a single
// close runs the full teardown, whatever the nesting.
ZVParagraph::~ZVParagraph()
{
    if (opened > 0)
    {
        opened = 1;
        ZVParagraphClose(this);
    }
    ZVParagraphFreeBlocks(this);
    ZVParagraphFreeLines(this);
    ZVParagraphFreeAttrs(this);
    ZVValueRelease(text);
}

// Starts with empty text and no blocks; those come from the first open, a save, a load or appended
// text.
ZVParagraph *ZVParagraphCreate()
{
    ZVParagraph *paragraph = new (std::nothrow) ZVParagraph();
    if (paragraph != nullptr && !ZVStringCreateMutable(0, paragraph->text))
    {
        delete paragraph;
        return nullptr;
    }
    return paragraph;
}

// Takes over owner, direction, text, attributes and blocks, but not the open count, font or lines.
// A failure at any step deletes the partial copy.
ZVParagraph *ZVParagraphCopy(ZVParagraph *source)
{
    ZVParagraph *paragraph = new (std::nothrow) ZVParagraph();
    if (paragraph == nullptr)
        return nullptr;
    paragraph->owner = source->owner;
    paragraph->direction = source->direction;
    bool ok = ZVStringMutableCopy(source->text, paragraph->text) && ZVParagraphCopyAttrs(paragraph, source);
    ZVBlock *block = source->blocks;
    while (ok && block != nullptr)
    {
        ZVBlock *copy = ZVBlockCopy(block);
        ok = copy != nullptr;
        if (ok)
        {
            copy->set_paragraph(paragraph);
            ZVDLListAppendTo(copy, paragraph->blocks);
        }
        block = block->next_block() != source->blocks ? block->next_block() : nullptr;
    }
    if (!ok)
    {
        delete paragraph;
        return nullptr;
    }
    return paragraph;
}

void ZVParagraphSetParent(ZVParagraph *paragraph, ZVObject *owner) { paragraph->owner = owner; }

// Visits each block once, in text order. The end mark starts null because the ring closes at the
// first block: comparing with the head at once would skip the whole walk. A body must not delete
// the current block and go on, as the step reads its next link.
#define FOR_EACH_BLOCK(paragraph, block)                                                                               \
    for (ZVBlock *block = (paragraph)->blocks, *block##_end = nullptr; block != nullptr && block != block##_end;       \
         block##_end = (paragraph)->blocks, block = block->next_block())

// Opens nest: only the first call, which finds the count at zero, takes the font and opens the
// blocks. Two opens thus need two closes.
void ZVParagraphOpen(ZVParagraph *paragraph, ZVFont *field_font)
{
    if (paragraph->opened++ > 0)
        return;
    // Cleared before the blocks are made, as ZVParagraphResetBlocks sets the full layout flag in
    // it and that flag must survive.
    paragraph->state = 0;
    paragraph->font = field_font != nullptr ? ZVFontRetain(field_font) : nullptr;
    if (paragraph->blocks == nullptr)
        ZVParagraphResetBlocks(paragraph);
    FOR_EACH_BLOCK(paragraph, block)
        ZVBlockOpen(block);
}

void ZVParagraphClose(ZVParagraph *paragraph)
{
    if (paragraph->opened == 0 || --paragraph->opened > 0)
        return;
    // Merging deletes blocks that the lines may still point at, so the lines are freed straight
    // after, and nothing may use them in between.
    ZVParagraphMergeBlocks(paragraph);
    ZVParagraphFreeLines(paragraph);
    paragraph->selection_start = paragraph->selection_end = paragraph->anchor = kZVParagraphNoIndex;
    FOR_EACH_BLOCK(paragraph, block)
        ZVBlockClose(block);
    ZVBlockFontsClear(paragraph->block_fonts);
    ZVFontRelease(paragraph->font);
    paragraph->font = nullptr;
}

// An order of 1 shows the paragraph to the visitor before its blocks, 0 after them; with another
// value only the blocks are visited. The first false ends the walk.
bool ZVParagraphVisit(ZVParagraph *paragraph, uint32_t order, ZVObjectVisitor *visitor)
{
    if (order == 1 && !visitor->OnParagraph(paragraph))
        return false;
    FOR_EACH_BLOCK(paragraph, block)
        if (!ZVBlockVisit(block, visitor))
            return false;
    if (order == 0 && !visitor->OnParagraph(paragraph))
        return false;
    return true;
}

void ZVParagraphDeleteRing(ZVParagraph *&x_ring)
{
    while (x_ring != nullptr)
    {
        ZVParagraph *paragraph = x_ring;
        // The head moves on before the delete, so x_ring never points at a freed paragraph; a
        // paragraph that is its own next is the last one, and leaves the ring null.
        x_ring = paragraph->next_paragraph() != paragraph ? paragraph->next_paragraph() : nullptr;
        delete paragraph;
    }
}

// ---- Text ----------------------------------------------------------------------------------------

uint32_t ZVParagraphGetLength(ZVParagraph *paragraph) { return ZVStringGetLength(paragraph->text); }

bool ZVParagraphGetText(ZVParagraph *paragraph, ZVStringRef &r_text) { return ZVStringCopy(paragraph->text, r_text); }

static ZVBlock *NewBlock(ZVParagraph *paragraph, int32_t start, int32_t length)
{
    ZVBlock *block = ZVBlockCreate();
    if (block == nullptr)
        return nullptr;
    block->set_paragraph(paragraph);
    block->start = start;
    block->length = length;
    return block;
}

static void LinkBlock(ZVParagraph *paragraph, ZVBlock *block)
{
    ZVDLListAppendTo(block, paragraph->blocks);
}

// Replaces the blocks by a single one over the whole text. The lines go first because
// ZVParagraphFreeLines clears segment links through the blocks. The new block is not opened here;
// ZVParagraphOpen does that in its own loop.
bool ZVParagraphResetBlocks(ZVParagraph *paragraph)
{
    ZVParagraphFreeLines(paragraph);
    ZVParagraphFreeBlocks(paragraph);
    ZVBlock *block = NewBlock(paragraph, 0, int32_t(ZVParagraphGetLength(paragraph)));
    if (block == nullptr)
        return false;
    paragraph->blocks = block;
    paragraph->state |= kZVParagraphStateFullLayout;
    return true;
}

bool ZVParagraphSetText(ZVParagraph *paragraph, ZVStringRef text)
{
    // The copy is made before anything is freed, so running out of memory here leaves the old text
    // and blocks in place.
    ZVStringRef copy = nullptr;
    if (!ZVStringMutableCopy(text, copy))
        return false;
    ZVParagraphFreeLines(paragraph);
    ZVParagraphFreeBlocks(paragraph);
    ZVValueRelease(paragraph->text);
    paragraph->text = copy;
    return ZVParagraphResetBlocks(paragraph);
}

// Returns the block that holds the added text: with 5 units present, adding 3 gives a block at
// start 5 with length 3. An empty last block is reused. A new one is linked at length 0 before the
// text grows, so if the append fails the blocks still cover just the old text.
ZVBlock *ZVParagraphAppendText(ZVParagraph *paragraph, ZVStringRef text)
{
    uint32_t old = ZVParagraphGetLength(paragraph), added = ZVStringGetLength(text);
    ZVBlock *last = paragraph->blocks != nullptr ? paragraph->blocks->prev_block() : nullptr;
    if (last == nullptr || last->length != 0)
    {
        ZVBlock *block = NewBlock(paragraph, int32_t(old), 0);
        if (block == nullptr)
            return nullptr;
        LinkBlock(paragraph, block);
        last = block;
    }
    if (!ZVStringAppend(paragraph->text, text))
        return nullptr;
    if (uint64_t(old) + added > 0x7FFFFFFD)
        added = kZVParagraphMaximumLength - old;
    last->length = int32_t(added);
    last->width = 0;
    paragraph->dirty = 1;
    return last;
}

// ---- Blocks --------------------------------------------------------------------------------------

ZVBlock *ZVParagraphGetBlockAt(ZVParagraph *paragraph, int32_t index, bool insert, bool use_affinity)
{
    if (paragraph->blocks == nullptr)
        return nullptr;
    if (index == kZVParagraphNoIndex)
        index = 0;
    // Without insertion or affinity 1, an index on a boundary belongs to the later block. Below,
    // ends count as inside and the earlier block is met first: with blocks 0 to 5 and 5 to 8,
    // index 5 gives the second block here but the first one below.
    if (!insert && !(use_affinity && paragraph->affinity == 1))
        return ZVParagraphGetBlockAtFrom(paragraph, paragraph->blocks, index);
    ZVBlock *last = paragraph->blocks->prev_block();
    FOR_EACH_BLOCK(paragraph, block)
    {
        int32_t end = block->start + block->length;
        if (index < block->start || index > end)
            continue;
        if (!insert)
            return block;
        // An empty block right after the index wins over the block that ends there, so inserted
        // text lands in it and takes its attributes.
        if (index == end && block != last && block->next_block()->length == 0)
            continue;
        if (ZVBlockGetImageSource(block) == nullptr)
            return block;
        // No text goes into an image block.
        if (index > block->start && block != last)
            return block->next_block();
        if (index == block->start && block != paragraph->blocks)
            return block->prev_block();
        // Reached when the image block has no neighbour on the side of the index, at the
        // paragraph's front or end. An empty copy without the image is put there to take the text;
        // if copying fails the image block itself comes back.
        ZVBlock *made = ZVBlockCopy(block);
        if (made == nullptr)
            return block;
        ZVBlockSetImageSource(made, nullptr);
        made->length = 0;
        if (index > block->start)
        {
            made->start = end;
            ZVDLListAppend(block, made);
        }
        else
        {
            ZVDLListInsertTo(made, paragraph->blocks);
        }
        if (paragraph->opened > 0)
            ZVBlockOpen(made);
        return made;
    }
    return last;
}

// Walks on from the given block, so a caller with rising indexes need not start again at the
// front. That block must not lie after the one sought: the walk stops at the last block and would
// answer that.
ZVBlock *ZVParagraphGetBlockAtFrom(ZVParagraph *paragraph, ZVBlock *from, int32_t index)
{
    if (paragraph->blocks == nullptr)
        return nullptr;
    if (index == kZVParagraphNoIndex)
        index = 0;
    ZVBlock *last = paragraph->blocks->prev_block();
    for (ZVBlock *block = from;; block = block->next_block())
    {
        ZVTextLayoutSteps++;
        int32_t end = block->start + block->length;
        // At a block's end the index belongs to the next, but for the last block's.
        if (block == last || (index >= block->start && index < end))
            return block;
    }
}

bool ZVParagraphSetFont(ZVParagraph *paragraph, ZVFont *field_font)
{
    if (paragraph->opened == 0 || paragraph->font == field_font)
        return false;
    ZVBlockFontsClear(paragraph->block_fonts);
    ZVFontRelease(paragraph->font);
    paragraph->font = field_font != nullptr ? ZVFontRetain(field_font) : nullptr;
    FOR_EACH_BLOCK(paragraph, block)
        block->width = 0;
    paragraph->dirty = 1;
    return true;
}

static void Unlink(ZVParagraph *paragraph, ZVBlock *block)
{
    if (paragraph->blocks == block)
        paragraph->blocks = block->next_block() != block ? block->next_block() : nullptr;
    delete block; // unlinks itself
}

bool ZVParagraphRemoveEmptyBlocks(ZVParagraph *paragraph)
{
    bool removed = false;
    ZVBlock *block = paragraph->blocks;
    // The loop stops at one remaining block, which stays even if empty, so a paragraph that had
    // blocks keeps one.
    while (block != nullptr && paragraph->blocks->next != paragraph->blocks)
    {
        ZVBlock *next = block->next_block();
        // Worked out before Unlink, which may move the head to next: tested afterwards, removing
        // an empty first block would look like the end of the ring and stop the walk.
        bool wrapped = next == paragraph->blocks;
        if (block->length == 0)
        {
            Unlink(paragraph, block);
            removed = true;
        }
        if (wrapped)
            break;
        block = next;
    }
    if (removed)
        paragraph->state |= kZVParagraphStateFullLayout;
    return removed;
}

// Joins neighbours with equal attributes into the earlier one. After a join the same block is
// compared again with its new neighbour, so lengths 3, 2 and 4 with equal attributes end as one
// block of 9.
void ZVParagraphMergeBlocks(ZVParagraph *paragraph)
{
    bool merged = false;
    ZVBlock *block = paragraph->blocks;
    while (block != nullptr && block->next_block() != paragraph->blocks)
    {
        ZVBlock *next = block->next_block();
        if (ZVBlockEqualAttrs(block, next, false))
        {
            block->length += next->length;
            block->width = 0;
            Unlink(paragraph, next);
            merged = true;
        }
        else
            block = next;
    }
    if (merged)
    {
        paragraph->state |= kZVParagraphStateFullLayout;
        paragraph->dirty = 1;
    }
}

void ZVParagraphFreeBlocks(ZVParagraph *paragraph)
{
    while (paragraph->blocks != nullptr)
        Unlink(paragraph, paragraph->blocks);
    paragraph->state |= kZVParagraphStateFullLayout;
    paragraph->dirty = 1;
}

void ZVParagraphFreeLines(ZVParagraph *paragraph)
{
    // The blocks' links are cleared while the segments still exist, so that no block is left
    // pointing at a deleted one.
    FOR_EACH_BLOCK(paragraph, block)
        block->set_segment(nullptr);
    while (paragraph->segments != nullptr)
        ZVLineDeletingDestruct(ZVDLListRemove(paragraph->segments, paragraph->segments));
    while (paragraph->lines != nullptr)
        ZVLineDeletingDestruct(ZVDLListRemove(paragraph->lines, paragraph->lines));
    paragraph->dirty = 1;
}

bool ZVParagraphHasManySegments(ZVParagraph *paragraph)
{
    return paragraph != nullptr && paragraph->segments != nullptr &&
           paragraph->segments->next != paragraph->segments;
}

bool ZVTextIsLineBreakChar(codepoint_t c) { return c == 0x0B || c == 0x2028; }

// Puts the index just past the first line feed or paragraph separator into r_after: for "ab", a
// line feed and "cd", searched from 0, that is 3. Without one it returns false and leaves r_after
// untouched.
bool ZVTextFindParagraphEnd(ZVStringRef text, uint32_t index, uint32_t &r_after)
{
    uint32_t length = ZVStringGetLength(text);
    for (uint32_t i = index; i < length; i++)
    {
        unichar_t unit = ZVStringGetCharAtIndex(text, i);
        if (unit == 0x0A || unit == 0x2029)
        {
            r_after = i + 1;
            return true;
        }
    }
    return false;
}

// ---- The stored record ---------------------------------------------------------------------------

// Below 7000 the text is its bytes: native characters, or UTF-16 units high byte first.
static ZVIOStatus WriteOldText(ZVStringRef text, ZVStreamHandle *stream)
{
    uint32_t length = ZVStringGetLength(text);
    if (length == 0)
        return ZVIOWriteUInt16(0, stream);
    bool native = ZVStringIsNative(text);
    uint64_t bytes = native ? length : uint64_t(length) * 2;
    if (bytes + 1 > 0xFFFF)
    {
        // The reader has a 2-byte prefix only: a longer text cannot be stored in this format.
        ZVResultSetCString(kZVIOErrorStringTooLong);
        return kZVIOStatusError;
    }
    uint8_t *buffer = nullptr;
    if (!ZVMemoryNewArray(uint32_t(bytes), buffer))
        return kZVIOStatusError;
    if (native)
        ZVStringGetNativeChars(text, 0, length, reinterpret_cast<char_t *>(buffer));
    else
        for (uint32_t i = 0; i < length; i++)
        {
            unichar_t unit = ZVStringGetCharAtIndex(text, i);
            buffer[2 * i] = uint8_t(unit >> 8);
            buffer[2 * i + 1] = uint8_t(unit);
        }
    ZVIOStatus status = ZVIOWriteBytes(buffer, uint32_t(bytes), stream, 2, true);
    ZVMemoryDeleteArray(buffer);
    return status;
}

// UTF-8 has no form for an unpaired surrogate, and the reader would take what stands for one as
// three characters, moving every block after it: each becomes U+FFFD, one unit as well.
static bool WellFormedText(ZVStringRef text, ZVStringRef &r_text)
{
    r_text = nullptr;
    if (ZVStringIsNative(text))
        return true;
    uint32_t length = ZVStringGetLength(text);
    unichar_t *units = nullptr;
    bool changed = false;
    for (uint32_t i = 0; i < length; i++)
    {
        unichar_t unit = ZVStringGetCharAtIndex(text, i);
        bool high = unit >= 0xD800 && unit < 0xDC00, low = unit >= 0xDC00 && unit < 0xE000;
        if (high && i + 1 < length)
        {
            unichar_t next = ZVStringGetCharAtIndex(text, i + 1);
            if (next >= 0xDC00 && next < 0xE000)
            {
                i++;
                continue;
            }
        }
        if (!high && !low)
            continue;
        // The units are copied out at the first bad one only, so well-formed text costs no
        // allocation. 0041 D800 0042 becomes 0041 FFFD 0042, still three units, so the blocks'
        // ranges hold.
        if (!changed)
        {
            if (!ZVMemoryNewArray(length, units))
                return false;
            ZVStringGetChars(text, 0, length, units);
            changed = true;
        }
        units[i] = 0xFFFD;
    }
    if (!changed)
        return true;
    bool made = ZVStringCreateWithCharsAndRelease(units, length, r_text);
    if (!made)
        ZVMemoryDeleteArray(units);
    return made;
}

uint32_t ZVParagraphSave(ZVParagraph *paragraph, ZVStreamHandle *stream, uint32_t part_id)
{
    ZVParagraphMergeBlocks(paragraph);
    if (paragraph->blocks == nullptr && !ZVParagraphResetBlocks(paragraph))
        return kZVIOStatusError;
    // Block positions are 16-bit (in bytes of UTF-16 text from 7000): a longer paragraph would
    // be stored with wrong ranges, so the save is refused.
    uint64_t stored = ZVParagraphGetLength(paragraph);
    if (ZVStackFileVersion >= 7000 || !ZVStringIsNative(paragraph->text))
        stored *= 2;
    if (stored > 0xFFFF)
    {
        ZVResultSetCString(kZVParagraphErrorTooLong);
        return kZVIOStatusError;
    }
    bool with_attrs = ZVStackFileVersion >= 5500 && paragraph->attrs != nullptr;
    // The tag tells the loader whether attributes follow the text: 26 with them, 12 without.
    // Before 5500 it is always 12.
    ZVIOStatus status = ZVIOWriteUInt8(with_attrs ? 26 : 12, stream);
    if (status == kZVIOStatusNormal && ZVStackFileVersion >= 7000)
    {
        ZVStringRef repaired = nullptr;
        if (!WellFormedText(paragraph->text, repaired))
            return kZVIOStatusError;
        status = ZVIOWriteStringRefNew(repaired != nullptr ? repaired : paragraph->text, stream, true);
        ZVValueRelease(repaired);
    }
    else if (status == kZVIOStatusNormal)
        status = WriteOldText(paragraph->text, stream);
    if (status == kZVIOStatusNormal && with_attrs && ZVParagraphSaveAttrs(paragraph, stream) != kZVIOStatusNormal)
        status = kZVIOStatusError;
    FOR_EACH_BLOCK(paragraph, block)
        if (status == kZVIOStatusNormal)
            status = ZVBlockSave(block, stream, part_id);
    return status;
}

namespace
{
// Where the last tag read found the end of its stream (nothing read there, nothing to give
// back); a 0 byte read anywhere else is given back like any other tag.
ZVStreamHandle *s_end_stream = nullptr;
int64_t s_end_position = -1;
} // namespace

// Returns tag 0 with a normal status at the stream's end, where no byte is consumed, and notes the
// place. The note holds only the last read, so a tag must be given back before the next is read.
ZVIOStatus ZVTextReadNextTag(ZVStreamHandle *stream, uint8_t &r_tag)
{
    r_tag = 0;
    if (ZVStreamIsAtEnd(stream))
    {
        s_end_stream = stream;
        s_end_position = ZVStreamTell(stream);
        return kZVIOStatusNormal;
    }
    s_end_stream = nullptr;
    return ZVIOReadUInt8(r_tag, stream);
}

ZVIOStatus ZVTextGiveTagBack(ZVIOStatus status, uint8_t tag, ZVStreamHandle *stream)
{
    if (status != kZVIOStatusNormal)
        return status;
    bool at_end = tag == 0 && stream == s_end_stream && ZVStreamTell(stream) == s_end_position;
    s_end_stream = nullptr;
    if (at_end)
        return status;
    return ZVStreamSeekRelative(stream, -1) == 0 ? kZVIOStatusNormal : kZVIOStatusError;
}

// Reads the block records; each is handed to the callback with its stored range.
template <typename F> static ZVIOStatus LoadBlocks(ZVParagraph *paragraph, ZVStreamHandle *stream, uint32_t version, F take)
{
    for (;;)
    {
        uint8_t tag = 0;
        ZVIOStatus status = ZVTextReadNextTag(stream, tag);
        if (status != kZVIOStatusNormal || (tag != 13 && tag != 27))
            return ZVTextGiveTagBack(status, tag, stream);
        ZVBlock *block = NewBlock(paragraph, 0, 0);
        if (block == nullptr)
            return kZVIOStatusError;
        status = ZVBlockLoad(block, stream, version, tag == 27);
        // The callback checks and adjusts the range before the block is linked, so a refused block
        // can be deleted without touching the ring.
        if (status == kZVIOStatusNormal)
            status = take(block);
        if (status != kZVIOStatusNormal)
        {
            delete block;
            return status;
        }
        LinkBlock(paragraph, block);
    }
}

uint32_t ZVParagraphLoad(ZVParagraph *paragraph, ZVStreamHandle *stream, uint32_t version, bool has_attrs)
{
    // The old content goes first, so a failed load leaves the paragraph without it, possibly with
    // null text; ZVParagraphLoadRing deletes such a paragraph.
    ZVParagraphFreeLines(paragraph);
    ZVParagraphFreeBlocks(paragraph);
    ZVValueRelease(paragraph->text);
    paragraph->text = nullptr;
    ZVIOStatus status;
    if (version >= 7000)
    {
        ZVStringRef text = nullptr;
        if ((status = ZVIOReadStringRefNew(text, stream, true)) != kZVIOStatusNormal)
            return status;
        if (!ZVStringMutableCopyAndRelease(text, paragraph->text))
        {
            ZVValueRelease(text);
            return kZVIOStatusError;
        }
        if (has_attrs && ZVParagraphLoadAttrs(paragraph, stream, version) != kZVIOStatusNormal)
            return kZVIOStatusError;
        // The blocks must cover the text exactly, one after the other.
        int32_t length = int32_t(ZVParagraphGetLength(paragraph)), covered = 0;
        status = LoadBlocks(paragraph, stream, version, [&](ZVBlock *block) {
            // Stored positions are in bytes, two to a unit, so odd ones are refused. For a text of
            // 5 units, blocks stored as 0 with 6 and 6 with 4 become 0 with 3 and 3 with 2, and
            // covered ends at 5.
            if ((block->start & 1) != 0 || (block->length & 1) != 0 || block->start / 2 != covered)
                return kZVIOStatusError;
            block->start /= 2;
            block->length /= 2;
            covered += block->length;
            return covered <= length ? kZVIOStatusNormal : kZVIOStatusError;
        });
        if (status == kZVIOStatusNormal && paragraph->blocks != nullptr && covered != length)
            status = kZVIOStatusError;
        if (status == kZVIOStatusNormal && paragraph->blocks == nullptr && !ZVParagraphResetBlocks(paragraph))
            status = kZVIOStatusError;
        return status;
    }
    char *bytes = nullptr;
    uint32_t count = 0;
    if ((status = ZVIOReadBytes(bytes, count, stream, 2, true, false)) != kZVIOStatusNormal)
        return status;
    if (!ZVStringCreateMutable(0, paragraph->text))
    {
        ZVMemoryDeallocate(bytes);
        return kZVIOStatusError;
    }
    if (has_attrs && ZVParagraphLoadAttrs(paragraph, stream, version) != kZVIOStatusNormal)
    {
        ZVMemoryDeallocate(bytes);
        return kZVIOStatusError;
    }
    // In the older format the text is built up from the blocks: each appends its own byte range,
    // decoded by its own flag, and its start and length are rewritten to where its units landed.
    status = LoadBlocks(paragraph, stream, version, [&](ZVBlock *block) {
        uint32_t start = uint32_t(block->start), length = uint32_t(block->length);
        // The casts make a negative start huge, so it fails here; a length running past the bytes
        // is cut to what is left. With 10 bytes, start 8 and length 5 becomes length 2.
        if (start > count)
            return kZVIOStatusError;
        if (length > count - start)
            length = count - start;
        block->start = int32_t(ZVParagraphGetLength(paragraph));
        const uint8_t *from = reinterpret_cast<const uint8_t *>(bytes) + start;
        bool ok = true;
        if ((block->flags & kZVBlockFlagUnicode) != 0)
        {
            uint32_t units = 0;
            for (uint32_t i = 0; ok && i < length; i += 2, units++)
            {
                // High byte first, as WriteOldText stores it. An odd last byte stands alone as a
                // unit, so 5 bytes give 3 units.
                unichar_t unit = i + 1 < length ? unichar_t((from[i] << 8) | from[i + 1]) : from[i];
                ok = ZVStringAppendChars(paragraph->text, &unit, 1);
            }
            block->length = int32_t(units);
        }
        else
        {
            uint8_t *native = nullptr;
            ok = length == 0 || ZVMemoryNewArray(length, native);
            if (ok && length > 0)
            {
                // A copy is converted, not the record's bytes, because block ranges may overlap
                // and a byte converted twice would come out wrong.
                memcpy(native, from, length);
                if (ZVIOMacCharset)
                    ZVCharsetFromMacRoman(native, length);
                ok = ZVStringAppendNativeChars(paragraph->text, reinterpret_cast<const char_t *>(native), length);
            }
            ZVMemoryDeleteArray(native);
            block->length = int32_t(length);
        }
        return ok ? kZVIOStatusNormal : kZVIOStatusError;
    });
    if (status == kZVIOStatusNormal && paragraph->blocks == nullptr)
    {
        if (ZVIOMacCharset && count > 0)
            ZVCharsetFromMacRoman(reinterpret_cast<uint8_t *>(bytes), count);
        if ((count > 0 && !ZVStringAppendNativeChars(paragraph->text, reinterpret_cast<const char_t *>(bytes), count)) ||
            !ZVParagraphResetBlocks(paragraph))
            status = kZVIOStatusError;
    }
    ZVMemoryDeallocate(bytes);
    return status;
}

uint32_t ZVParagraphLoadRing(ZVParagraph *&x_ring, ZVObject *owner, ZVStreamHandle *stream, uint32_t version)
{
    for (;;)
    {
        uint8_t tag = 0;
        ZVIOStatus status = ZVTextReadNextTag(stream, tag);
        if (status != kZVIOStatusNormal || (tag != 12 && tag != 26))
            return ZVTextGiveTagBack(status, tag, stream);
        ZVParagraph *paragraph = ZVParagraphCreate();
        if (paragraph == nullptr)
            return kZVIOStatusError;
        paragraph->owner = owner;
        status = ZVParagraphLoad(paragraph, stream, version, tag == 26);
        if (status != kZVIOStatusNormal)
        {
            // Only the failing paragraph is deleted; those read before it stay in x_ring, which
            // remains the caller's to free.
            delete paragraph;
            return status;
        }
        ZVDLList *head = x_ring;
        ZVDLListAppendTo(paragraph, head);
        x_ring = static_cast<ZVParagraph *>(head);
    }
}

// ---- Boundaries, levels and links ----------------------------------------------------------------

static int32_t Boundary(ZVParagraph *paragraph, ZVBreakIteratorType kind, int32_t index, bool forward)
{
    int32_t length = int32_t(ZVParagraphGetLength(paragraph));
    ZVBreakIteratorRef iterator = nullptr;
    int32_t found = -1;
    if (ZVLocaleGetBreakIterator(ZVDefaultLocale, kind, iterator))
    {
        if (ZVBreakIteratorSetText(iterator, paragraph->text))
            found = forward ? ZVBreakIteratorFollowing(iterator, index) : ZVBreakIteratorPreceding(iterator, index);
        ZVBreakIteratorRelease(iterator);
    }
    // With no boundary found or no iterator to be had, the answer is the text's end or start.
    // Stepping forward from the end thus stays at the length.
    if (found < 0 || found > length)
        return forward ? length : 0;
    return found;
}

int32_t ZVParagraphNextGrapheme(ZVParagraph *paragraph, int32_t index)
{
    return Boundary(paragraph, kZVBreakIteratorTypeCharacter, index, true);
}
int32_t ZVParagraphPrevGrapheme(ZVParagraph *paragraph, int32_t index)
{
    return Boundary(paragraph, kZVBreakIteratorTypeCharacter, index, false);
}
int32_t ZVParagraphNextWordBoundary(ZVParagraph *paragraph, int32_t index)
{
    return Boundary(paragraph, kZVBreakIteratorTypeWord, index, true);
}
int32_t ZVParagraphPrevWordBoundary(ZVParagraph *paragraph, int32_t index)
{
    return Boundary(paragraph, kZVBreakIteratorTypeWord, index, false);
}

bool ZVParagraphSetLevelRange(ZVParagraph *paragraph, int32_t start, int32_t end, uint8_t level)
{
    return ZVParagraphSetLevelRangeFrom(paragraph, paragraph->blocks, start, end, level);
}

// Sets the level from start up to end, splitting blocks at the edges. One block 0 to 10 and a
// range 3 to 6 end as blocks 0 to 3, 3 to 6 and 6 to 10, with only the middle one changed. If a
// split fails, changes already made remain. The from block must not lie after start.
bool ZVParagraphSetLevelRangeFrom(ZVParagraph *paragraph, ZVBlock *from, int32_t start, int32_t end, uint8_t level)
{
    ZVBlock *block = paragraph->blocks != nullptr ? ZVParagraphGetBlockAtFrom(paragraph, from, start) : nullptr;
    if (block == nullptr)
        return false;
    if (block->start < start && start < block->start + block->length)
    {
        block = ZVBlockSplit(block, start);
        if (block == nullptr)
            return false;
    }
    for (;;)
    {
        if (block->start + block->length > end && block->start < end && ZVBlockSplit(block, end) == nullptr)
            return false;
        block->set_bidi_level(level);
        if (paragraph->opened > 0)
        {
            ZVBlockClose(block);
            ZVBlockOpen(block);
        }
        ZVBlock *next = block->next_block();
        if (next == paragraph->blocks || next->start >= end)
            return true;
        block = next;
    }
}

static bool SameLink(ZVBlock *block, ZVStringRef link)
{
    ZVTextStyle style = 0;
    // Links are compared as references, not by their characters, and the block must itself carry
    // the link style.
    return ZVBlockGetTextStyle(block, style) && (style & kZVTextStyleLink) != 0 && ZVBlockGetLink(block) == link;
}

// Walks back over neighbours sharing the link, without testing the given block itself or passing
// the paragraph's front. With one link over blocks 2 to 5, 5 to 9 and 9 to 12, the middle one
// gives start 2 here and end 12 from ZVParagraphGetLinkEnd.
ZVBlock *ZVParagraphGetLinkStart(ZVParagraph *paragraph, ZVBlock *block, int32_t &r_start)
{
    ZVStringRef link = ZVBlockGetLink(block);
    while (block != paragraph->blocks && SameLink(block->prev_block(), link))
        block = block->prev_block();
    r_start = block->start;
    return block;
}

ZVBlock *ZVParagraphGetLinkEnd(ZVParagraph *paragraph, ZVBlock *block, int32_t &r_end)
{
    ZVStringRef link = ZVBlockGetLink(block);
    while (block->next_block() != paragraph->blocks && SameLink(block->next_block(), link))
        block = block->next_block();
    r_end = block->start + block->length;
    return block;
}
