// The field's text as positions over its paragraphs: finding the paragraph of an index,
// reading and replacing ranges, taking new paragraphs for a card, selection and find; and the
// paragraph edits they are made of (insert, delete, split, join).
#include "text/field.h"

#include <new>
#include <string>

#include "foundation/foundation.h"
#include "objects/logical_font_table.h"
#include "objects/object_appearance.h"
#include "text/paragraph_layout.h"

namespace
{

// Treats a field's text as one run of positions over a ring of paragraphs, each paragraph end
// counting as one position. Range routines clamp their positions, turn them into a paragraph and
// an index within it, and then work through the paragraph edits, which keep text and attribute
// blocks in step and drop the laid out lines. The ring of the card on show is also held by the
// field's card data, so a change is stored in both and followed by relayout and redraw. Selection,
// found text and focus are shared through the paragraphs' marks, ZVFoundField and ZVFocusedField.
std::u16string Units(ZVStringRef text)
{
    std::u16string units;
    uint32_t length = text != nullptr ? ZVStringGetLength(text) : 0;
    units.resize(length);
    if (length > 0)
        ZVStringGetChars(text, 0, length, reinterpret_cast<unichar_t *>(units.data()));
    return units;
}

// The new string is complete before the old one is released, so a failure leaves the paragraph's
// text as it was. Blocks and lines are not touched: the caller has to bring them into line with
// the new length.
bool SetUnits(ZVParagraph *paragraph, const std::u16string &units)
{
    ZVStringRef made = nullptr, mutable_copy = nullptr;
    if (!ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(units.data()), uint32_t(units.size()), made))
        return false;
    bool ok = ZVStringMutableCopy(made, mutable_copy);
    ZVValueRelease(made);
    if (!ok)
        return false;
    ZVValueRelease(paragraph->text);
    paragraph->text = mutable_copy;
    return true;
}

// Lines were laid out from the old text and blocks, so each edit ends by dropping them and marking
// the paragraph for a new layout.
void Invalidate(ZVParagraph *paragraph)
{
    ZVParagraphFreeLines(paragraph);
    paragraph->dirty = 1;
}

// Visits the ring once from its head, until a step returns false; a null ring has no visits. The
// next paragraph is read before the step runs, and the walk ends on coming back to the head, so a
// step must leave the ring itself alone.
template <typename F> void EachParagraph(ZVParagraph *ring, F step)
{
    for (ZVParagraph *p = ring; p != nullptr;)
    {
        ZVParagraph *next = p->next_paragraph();
        if (!step(p))
            return;
        p = next;
        if (p == ring)
            break;
    }
}

// Blocks made for an open paragraph are opened with its owner's font.
void OpenNewBlocks(ZVParagraph *paragraph)
{
    if (paragraph->opened == 0 || paragraph->blocks == nullptr)
        return;
    ZVBlock *block = paragraph->blocks;
    do
    {
        // Blocks that came from an open paragraph may be open already and must not be opened a
        // second time.
        if (!block->opened())
            ZVBlockOpen(block);
        block = block->next_block();
    } while (block != paragraph->blocks);
}

// The ring is passed by reference because taking out its first block changes the head, and taking
// out the last one left makes it null.
void DeleteBlock(ZVBlock *block, ZVBlock *&x_ring)
{
    ZVDLListRemove(block, x_ring);
    ZVBlockClose(block);
    delete block;
}

} // namespace

// ---- Paragraph editing ------------------------------------------------------------------------

bool ZVParagraphInsertText(ZVParagraph *paragraph, int32_t index, ZVStringRef text)
{
    uint32_t added = ZVStringGetLength(text);
    uint32_t length = ZVParagraphGetLength(paragraph);
    if (added == 0)
        return true;
    // Widened to 64 bits so that the sum can't wrap. A text that would pass the limit is refused
    // whole, before anything has changed.
    if (uint64_t(length) + added > kZVParagraphMaximumLength)
        return false;
    // An index outside the text, negative ones included, means the end.
    if (index < 0 || uint32_t(index) > length)
        index = int32_t(length);
    if (paragraph->blocks == nullptr && !ZVParagraphResetBlocks(paragraph))
        return false;
    // The block found here is the one that grows, so the inserted text takes its attributes.
    ZVBlock *at = ZVParagraphGetBlockAt(paragraph, index, true, true);
    if (at == nullptr)
        return false;
    std::u16string units = Units(paragraph->text);
    units.insert(size_t(index), Units(text));
    if (!SetUnits(paragraph, units))
        return false;
    bool after = false;
    // The blocks must go on covering the text without gaps. With blocks at 0 (length 5) and 5
    // (length 3), 3 characters put into the first make its length 8 and move the second to 8.
    // Widths were measured on the old text and are reset.
    for (ZVBlock *block = paragraph->blocks;;)
    {
        if (block == at)
        {
            block->length += int32_t(added);
            after = true;
        }
        else if (after)
            block->start += int32_t(added);
        block->width = 0;
        block = block->next_block();
        if (block == paragraph->blocks)
            break;
    }
    Invalidate(paragraph);
    return true;
}

// Deletes from start up to but not including end, both clamped to the text; an empty or reversed
// range is a success that changes nothing.
bool ZVParagraphDeleteText(ZVParagraph *paragraph, int32_t start, int32_t end)
{
    int32_t length = int32_t(ZVParagraphGetLength(paragraph));
    start = start < 0 ? 0 : start > length ? length : start;
    end = end < start ? start : end > length ? length : end;
    if (start == end)
        return true;
    std::u16string units = Units(paragraph->text);
    units.erase(size_t(start), size_t(end - start));
    if (!SetUnits(paragraph, units))
        return false;
    int32_t removed = end - start;
    ZVBlock *block = paragraph->blocks;
    // Each block loses its overlap with the range and then moves. With blocks 0 to 4, 4 to 8 and 8
    // to 12, deleting 2 to 9 leaves the first with 2 characters, empties the second, and leaves
    // the third 3 characters starting at 2.
    while (block != nullptr)
    {
        ZVBlock *next = block->next_block();
        // Compared with the head as it is now, since deleting the first block in an earlier round
        // has changed it.
        bool last = next == paragraph->blocks;
        int32_t b_start = block->start, b_end = block->start + block->length;
        int32_t cut_start = b_start > start ? b_start : start, cut_end = b_end < end ? b_end : end;
        int32_t cut = cut_end > cut_start ? cut_end - cut_start : 0;
        block->length -= cut;
        if (b_start >= end)
            block->start -= removed;
        else if (b_start > start)
            block->start = start;
        block->width = 0;
        // Only a block this deletion emptied goes, and not the last one in the ring: a paragraph
        // without text still needs a block to carry the attributes of what is inserted next.
        bool emptied = block->length == 0 && (b_end > b_start) && paragraph->blocks->next != paragraph->blocks;
        if (emptied)
            DeleteBlock(block, paragraph->blocks);
        if (last || paragraph->blocks == nullptr)
            break;
        block = next;
    }
    if (paragraph->blocks == nullptr)
        ZVParagraphResetBlocks(paragraph);
    Invalidate(paragraph);
    return true;
}

// Keeps the text before the index and returns a new paragraph, next in the ring, with the rest.
// Splitting 6 characters in blocks 0 to 4 and 4 to 6 at index 2 cuts the first block; its second
// half and the other block move over, starting at 0 and 2.
ZVParagraph *ZVParagraphSplitAt(ZVParagraph *paragraph, int32_t index)
{
    int32_t length = int32_t(ZVParagraphGetLength(paragraph));
    index = index < 0 ? 0 : index > length ? length : index;
    ZVParagraph *made = ZVParagraphCreate();
    if (made == nullptr)
        return nullptr;
    std::u16string units = Units(paragraph->text);
    // The new paragraph's text and attributes are made before the old one is changed, so a failure
    // here leaves the old one whole.
    if (!SetUnits(made, units.substr(size_t(index))) || !ZVParagraphCopyAttrs(made, paragraph))
    {
        delete made;
        return nullptr;
    }
    made->owner = paragraph->owner;
    // The block that holds the index is cut there; the blocks after it move to the new paragraph.
    ZVBlock *cut = ZVParagraphGetBlockAt(paragraph, index, false, false);
    // Only an index strictly inside a block needs a cut; on a boundary the blocks already divide
    // there.
    if (cut != nullptr && index > cut->start && index < cut->start + cut->length)
        ZVBlockSplit(cut, index);
    ZVBlock *block = paragraph->blocks;
    ZVBlock *moved = nullptr;
    while (block != nullptr)
    {
        ZVBlock *next = block->next_block();
        bool last = next == paragraph->blocks;
        // The exception is the empty first block in a split at 0: it stays where it is, and the
        // new paragraph gets a copy of it further down.
        if (block->start >= index && !(block == paragraph->blocks && block->start == index && index == 0 &&
                                        block->length == 0))
        {
            // An empty paragraph keeps one empty block of its own.
            if (block == paragraph->blocks && paragraph->blocks->next == paragraph->blocks)
            {
                ZVBlock *copy = ZVBlockCopy(block);
                // The copy takes the block's text (a split at 0 moves it all).
                if (copy != nullptr)
                {
                    copy->start = block->start - index;
                    copy->set_paragraph(made);
                    ZVDLListAppendTo(copy, moved);
                }
                // The old paragraph keeps its last block, emptied, so that text typed there later
                // still has the attributes it had.
                block->start = index;
                block->length = 0;
                break;
            }
            ZVDLListRemove(block, paragraph->blocks);
            block->start -= index;
            block->set_paragraph(made);
            ZVDLListAppendTo(block, moved);
        }
        if (last || paragraph->blocks == nullptr)
            break;
        block = next;
    }
    // Split at the end: the new paragraph's empty block takes the attributes of the last one.
    if (moved == nullptr && paragraph->blocks != nullptr)
    {
        ZVBlock *copy = ZVBlockCopy(paragraph->blocks->prev_block());
        if (copy != nullptr)
        {
            copy->start = 0;
            copy->length = 0;
            copy->set_paragraph(made);
            ZVDLListAppendTo(copy, moved);
        }
    }
    made->blocks = moved;
    if (made->blocks == nullptr)
        ZVParagraphResetBlocks(made);
    if (paragraph->blocks == nullptr)
        ZVParagraphResetBlocks(paragraph);
    // The units still hold the whole text here, the new paragraph having taken only a copy of its
    // tail.
    units.resize(size_t(index));
    SetUnits(paragraph, units);
    // The new paragraph is as open as the old one, so it needs its own reference to the font, and
    // the blocks made by cutting or copying have to be opened to match.
    made->opened = paragraph->opened;
    if (made->opened > 0 && paragraph->font != nullptr)
        made->font = ZVFontRetain(paragraph->font);
    OpenNewBlocks(paragraph);
    OpenNewBlocks(made);
    ZVDLListAppend(paragraph, made);
    Invalidate(paragraph);
    Invalidate(made);
    return made;
}

// Appends the next paragraph's text and blocks to this one and deletes the next. With
// keep_own_attrs false, an empty first paragraph takes over the attributes of the second.
bool ZVParagraphJoinNext(ZVParagraph *paragraph, ZVParagraph *&x_ring, bool keep_own_attrs)
{
    ZVParagraph *next = paragraph->next_paragraph();
    // There is nothing to join when the paragraph is alone or is the last, where next is the
    // ring's head.
    if (next == paragraph || next == x_ring)
        return false;
    uint32_t length = ZVParagraphGetLength(paragraph), other = ZVParagraphGetLength(next);
    // Refused rather than losing the second paragraph's text.
    if (uint64_t(length) + other > kZVParagraphMaximumLength)
        return false;
    std::u16string units = Units(paragraph->text) + Units(next->text);
    if (!SetUnits(paragraph, units))
        return false;
    if (length == 0 && !keep_own_attrs)
    {
        ZVParagraphFreeAttrs(paragraph);
        // The attributes are handed over, not copied; next must let go of them or deleting it
        // would free what this paragraph now uses.
        paragraph->attrs = next->attrs;
        next->attrs = nullptr;
    }
    // The empty block goes too, so that the joined text starts with the second paragraph's own
    // blocks.
    if (length == 0)
        while (paragraph->blocks != nullptr)
            DeleteBlock(paragraph->blocks, paragraph->blocks);
    while (next->blocks != nullptr)
    {
        ZVBlock *block = ZVDLListRemove(next->blocks, next->blocks);
        // An empty block is of no use beside text, but when next has no text its block is kept,
        // which gives two joined empty paragraphs a block.
        if (block->length == 0 && other > 0)
        {
            ZVBlockClose(block);
            delete block;
            continue;
        }
        // Starts count from the joined paragraph's beginning: after 5 characters of its own, the
        // next one's block at 0 starts at 5.
        block->start += int32_t(length);
        block->set_paragraph(paragraph);
        ZVDLListAppendTo(block, paragraph->blocks);
    }
    if (paragraph->blocks == nullptr)
        ZVParagraphResetBlocks(paragraph);
    OpenNewBlocks(paragraph);
    ZVDLListRemove(next, x_ring);
    // Opened is a count, so one close may not be enough. The blocks have moved out by now and stay
    // open.
    while (next->opened > 0)
        ZVParagraphClose(next);
    delete next;
    Invalidate(paragraph);
    return true;
}

// ---- Positions --------------------------------------------------------------------------------

ZVParagraph *ZVFieldFindParagraph(ZVParagraph *ring, int32_t &x_start, int32_t &x_end, uint32_t *r_number)
{
    // Turns field positions into positions within the paragraph found, and numbers paragraphs from
    // 1. In paragraphs of 3 and 2 characters, 3 is the end of the first, while 5 becomes 1 in the
    // second. Only x_start picks the paragraph; x_end moves by the same amount and may lie beyond
    // its end.
    uint32_t number = 1;
    ZVParagraph *p = ring;
    while (p != nullptr)
    {
        int32_t length = int32_t(ZVParagraphGetLength(p));
        if (x_start <= length || p->next_paragraph() == ring)
        {
            // Past the end of the text both positions become the last paragraph's end.
            if (x_start > length)
                x_start = x_end = length;
            break;
        }
        // The extra 1 is the position taken by the paragraph's end.
        x_start -= length + 1;
        x_end -= length + 1;
        p = p->next_paragraph();
        number++;
    }
    if (r_number != nullptr)
        *r_number = number;
    return p;
}

// Adds up heights from the paragraph at the top of the view, which lies at topy, down to the one
// asked for.
int32_t ZVFieldGetParagraphY(ZVField *field, ZVParagraph *paragraph)
{
    int32_t y = field->topy;
    ZVParagraph *top = field->toppara != nullptr ? field->toppara : field->paragraphs;
    for (ZVParagraph *p = top; p != nullptr && p != paragraph;)
    {
        y += ZVParagraphGetHeight(p, uint16_t(field->fixedheight));
        p = p->next_paragraph();
        // Back at the first paragraph, the one asked for wasn't below the top of the view; the
        // top's own position stands in.
        if (p == field->paragraphs)
            return field->topy;
    }
    return y;
}

// Counts one position for each paragraph's end, the last one's included: paragraphs of 3 and 2
// characters give 7. The last valid position is thus one less, which is why callers subtract 1. A
// null ring means the paragraphs on show.
int32_t ZVFieldGetTextLength(ZVField *field, ZVParagraph *ring)
{
    if (ring == nullptr)
        ring = field->paragraphs;
    // Summed in 64 bits and capped, so that a huge text can't turn the length negative.
    int64_t total = 0;
    EachParagraph(ring, [&](ZVParagraph *p) {
        total += int64_t(ZVParagraphGetLength(p)) + 1;
        return true;
    });
    return int32_t(total > 0x7FFFFFFF ? 0x7FFFFFFF : total);
}

bool ZVFieldGetRangeText(ZVField *field, uint32_t card_id, int32_t start, int32_t end, ZVStringRef &r_text)
{
    ZVParagraph *ring = ZVFieldGetParagraphs(field, card_id);
    if (ring == nullptr)
        return false;
    int32_t length = ZVFieldGetTextLength(field, ring) - 1;
    if (end > length)
        end = length;
    // A start beyond the end gives an empty text, not a failure.
    if (start > end)
        start = end;
    return ZVParagraphsExportPlainText(ring, start, end, r_text);
}

// ---- Replacing text ---------------------------------------------------------------------------

bool ZVFieldSetParagraphs(ZVField *field, ZVParagraph *ring, uint32_t card_id)
{
    if (ring == nullptr)
        return false;
    uint32_t current = field->opened > 0 && field->carddata != nullptr ? ZVCardDataGetId(field->carddata) : 0;
    uint32_t id = ZVFieldResolveCardId(field, card_id);
    // From here on the ring belongs to this routine: it ends up in the field or its card data, or
    // is deleted on failure. The caller must not free or use it as its own in either case.
    EachParagraph(ring, [&](ZVParagraph *p) {
        ZVParagraphSetParent(p, field);
        return true;
    });
    // Taken when the ring is for the card on show, named by its id or by 0; only then are there
    // open paragraphs and a view to replace.
    if (field->opened > 0 && field->paragraphs != nullptr && (card_id == 0 || id == current))
    {
        // The field keeps the focus through the change (a handler empties its own field as the
        // user types), with the caret at the start of the new text.
        bool focused = ZVFocusedField == field;
        ZVFieldHideCaret(field);
        // Cleared while the old paragraphs are closed and deleted, and set again below once the
        // focus can point into the new ring.
        if (focused)
            ZVFocusedField = nullptr;
        ZVFieldCloseParagraphs(field->paragraphs);
        ZVParagraphDeleteRing(field->paragraphs);
        field->paragraphs = ring;
        // The card data must follow, or it would keep pointing at the ring just deleted.
        if (field->carddata != nullptr)
            ZVCardDataSetParagraphs(field->carddata, ring);
        // The found range was measured in the old text and means nothing in the new.
        field->foundlength = 0;
        ZVFieldAttachParagraphs(field);
        ZVFieldRelayout(field, true);
        ZVFieldRedrawAll(field);
        if (focused)
        {
            ZVFocusedField = field;
            field->focuspara = ring;
            ZVFieldPlaceCaret(field, true, true);
        }
        return true;
    }
    ZVCardData *data = ZVFieldFindCardData(field, field->carddata, id, true);
    if (data == nullptr)
    {
        ZVParagraphDeleteRing(ring);
        return false;
    }
    // Contents is a ring only when the data says so; otherwise ZVCardDataGetParagraphs supplies
    // the ring to delete. No layout or redraw is needed, as this card's text isn't on show.
    ZVParagraph *old = data->paragraphs ? static_cast<ZVParagraph *>(data->contents) : nullptr;
    if (old == nullptr)
        old = ZVCardDataGetParagraphs(data, field);
    ZVParagraphDeleteRing(old);
    ZVCardDataSetParagraphs(data, ring);
    return true;
}

bool ZVFieldSetPlainTextOfCard(ZVField *field, uint32_t card_id, ZVStringRef text)
{
    // Native text is read in place rather than widened into a copy as large again.
    if (const char_t *native = text != nullptr ? ZVStringGetNativeCharPointer(text) : nullptr)
        return ZVFieldImportText(&field->access, card_id, native, ZVStringGetLength(text), false);
    std::u16string units = Units(text);
    // The size is in bytes: 5 units of text are passed as 10.
    return ZVFieldImportText(&field->access, card_id, units.data(), uint32_t(units.size() * 2), true);
}

// Deletes the range, joining the paragraphs at its ends, and then inserts the text line by line.
// In paragraphs abc, de and fgh, replacing 1 to 8 leaves a, g and h in one paragraph before the
// new text goes in.
bool ZVFieldReplaceRange(ZVField *field, uint32_t card_id, int32_t start, int32_t end, ZVStringRef text)
{
    ZVParagraph *ring = ZVFieldGetParagraphs(field, card_id);
    if (ring == nullptr)
        return false;
    bool current = ring == field->paragraphs;
    if (current)
        ZVFieldHideCaret(field);
    int32_t length = ZVFieldGetTextLength(field, ring) - 1;
    start = start < 0 ? 0 : start > length ? length : start;
    end = end < start ? start : end > length ? length : end;
    // The search changes both of its arguments, so each end of the range is looked up with a pair
    // of its own.
    int32_t s = start, e = start;
    ZVParagraph *first = ZVFieldFindParagraph(ring, s, e, nullptr);
    int32_t s2 = end, e2 = end;
    ZVParagraph *last = ZVFieldFindParagraph(ring, s2, e2, nullptr);
    if (first == last)
        ZVParagraphDeleteText(first, s, s2);
    else
    {
        ZVParagraphDeleteText(first, s, int32_t(ZVParagraphGetLength(first)));
        ZVParagraphDeleteText(last, 0, s2);
        while (first->next_paragraph() != last)
        {
            ZVParagraph *middle = first->next_paragraph();
            // Neither pointer may outlive the paragraph it points to. Both are dropped together
            // and set again once the text is in place.
            if (field->focuspara == middle || field->toppara == middle)
                field->focuspara = field->toppara = nullptr;
            ZVDLListRemove(middle, ring);
            while (middle->opened > 0)
                ZVParagraphClose(middle);
            delete middle;
        }
        if (field->focuspara == last || field->toppara == last)
            field->focuspara = field->toppara = nullptr;
        if (!ZVParagraphJoinNext(first, ring, false))
            return false;
    }
    // The new text: its first line goes in place, each line feed starts a new paragraph.
    std::u16string units = Units(text);
    ZVParagraph *at = first;
    int32_t index = s;
    size_t from = 0;
    bool ok = true;
    for (;;)
    {
        size_t feed = units.find(u'\n', from);
        std::u16string piece = units.substr(from, feed == std::u16string::npos ? std::u16string::npos : feed - from);
        ZVStringRef part = nullptr;
        if (!ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(piece.data()), uint32_t(piece.size()), part))
            return false;
        // A piece that is refused makes the result false, but the lines after it still go in.
        ok = ZVParagraphInsertText(at, index, part) && ok;
        ZVValueRelease(part);
        index += int32_t(piece.size());
        if (feed == std::u16string::npos)
            break;
        // What followed the insertion point moves on with each split. Putting x, a line feed and y
        // after the a of agh gives ax and then ygh, with at and index left just after the y.
        ZVParagraph *made = ZVParagraphSplitAt(at, index);
        if (made == nullptr)
            return false;
        at = made;
        index = 0;
        from = feed + 1;
    }
    if (current)
    {
        field->paragraphs = ring;
        if (field->carddata != nullptr)
            ZVCardDataSetParagraphs(field->carddata, ring);
        // Null when the paragraph at the top of the view was among those removed or joined.
        if (field->toppara == nullptr)
            ZVFieldResetView(field);
        // The caret goes to the end of the inserted text, not of the paragraph.
        at->caret = index;
        field->focuspara = at;
        ZVFieldRelayout(field, true);
        ZVFieldRedrawAll(field);
        if (ZVFocusedField == field)
            ZVFieldPlaceCaret(field, true, true);
    }
    else
    {
        ZVCardData *data = ZVFieldFindCardData(field, field->carddata, ZVFieldResolveCardId(field, card_id), false);
        if (data != nullptr)
            ZVCardDataSetParagraphs(data, ring);
    }
    // Edits made while the field is suppressed don't count as changes.
    if ((field->state & kZVFieldStateSuppressed) == 0)
        field->state |= kZVFieldStateChanged;
    return ok;
}

// ---- Selection --------------------------------------------------------------------------------

void ZVFieldClearSelection(ZVField *field, bool drop_focus)
{
    // Outside a list the marks of a selection across paragraph ends go too; a list's are its
    // hilited lines.
    bool list = (field->flags & kZVFieldFlagListBehavior) != 0;
    EachParagraph(field->paragraphs, [&](ZVParagraph *p) {
        p->selection_start = p->selection_end = kZVParagraphNoIndex;
        if (!list)
            ZVParagraphSetHilited(p, false);
        return true;
    });
    field->firstpara = field->lastpara = nullptr;
    // Without drop_focus only the marks go, which lets ZVFieldSelectRange clear a field that is
    // about to be selected anew.
    if (drop_focus && ZVFocusedField == field)
    {
        ZVFieldHideCaret(field);
        ZVFocusedField = nullptr;
    }
    ZVFieldRedrawAll(field);
}

// Clamps the range, gives each paragraph it reaches its share, and leaves the caret and focus in
// the last of them. Fails on a field that isn't open or has no paragraphs.
bool ZVFieldSelectRange(ZVField *field, int32_t start, int32_t end, bool take_focus)
{
    if (field->opened == 0 || field->paragraphs == nullptr)
        return false;
    int32_t length = ZVFieldGetTextLength(field, nullptr) - 1;
    start = start < 0 ? 0 : start > length ? length : start;
    end = end < start ? start : end > length ? length : end;
    // Another field that has the selection lets it go.
    if (ZVFocusedField != nullptr && ZVFocusedField != field)
        ZVFieldClearSelection(ZVFocusedField, true);
    ZVFieldClearSelection(field, false);
    bool list = (field->flags & kZVFieldFlagListBehavior) != 0;
    // Clearing the selection leaves a list's hilites in place, so they are removed here before new
    // ones are set.
    if (list)
        ZVFieldUnhiliteAll(field);
    // Each paragraph the range reaches gets its part, also an empty one after a selected paragraph
    // end, and is marked selected across its start after the first and across its end when the
    // range goes on past it (in a list, across both: hilited).
    int32_t offset = 0;
    ZVParagraph *first = nullptr, *last = nullptr;
    // Selecting 1 to 5 in paragraphs of 3 and 2 characters marks 1 to 3 in the first, with bit 0x2
    // as the range goes on, and 0 to 1 in the second, with bit 0x1.
    EachParagraph(field->paragraphs, [&](ZVParagraph *p) {
        int32_t plen = int32_t(ZVParagraphGetLength(p));
        if (start <= offset + plen && end >= offset && (first == nullptr || end >= offset))
        {
            int32_t s = start > offset ? start - offset : 0;
            int32_t e = end - offset < plen ? end - offset : plen;
            bool on = end > offset + plen;
            if (first == nullptr)
                first = p;
            else
                p->state |= 0x1;
            if (on)
                p->state |= 0x2;
            if (list)
                ZVParagraphSetHilited(p, true);
            last = p;
            // An empty range within one paragraph sets no selection marks, only the caret;
            // ZVFieldGetSelectedRange then reads the position from the caret.
            if (e > s || first != p || on)
            {
                p->selection_start = s;
                p->selection_end = e;
                p->anchor = s;
            }
            p->caret = e;
        }
        offset += plen + 1;
        // Offset is now the next paragraph's start, and the walk stops once that lies beyond the
        // range.
        return offset <= end;
    });
    if (first == nullptr)
        return false;
    field->focuspara = last;
    field->focusy = ZVFieldGetParagraphY(field, last);
    // These two are set only for a selection over several paragraphs; within one they stay null,
    // as clearing left them.
    if (first != last)
    {
        field->firstpara = first;
        field->firsty = ZVFieldGetParagraphY(field, first);
        field->lastpara = last;
    }
    if (take_focus)
        ZVFocusedField = field;
    // The end of the range is scrolled into view; only an empty range shows the caret.
    if (start == end && ZVFocusedField == field)
        ZVFieldPlaceCaret(field, true, true);
    else
    {
        ZVFieldShowCaretAt(field, end, true);
        ZVFieldHideCaret(field);
    }
    ZVFieldRedrawAll(field);
    return true;
}

// Gives the selection as positions over the whole field, or an empty range at the caret when
// nothing is marked. False means there is no selection or caret to report.
bool ZVFieldGetSelectedRange(ZVField *field, int32_t &r_start, int32_t &r_end)
{
    if (field->opened == 0 || field->paragraphs == nullptr)
        return false;
    int32_t offset = 0;
    bool found = false;
    r_start = r_end = 0;
    // A list's: from its first hilited line to the end of the run of hilited lines after it.
    if ((field->flags & kZVFieldFlagListBehavior) != 0)
    {
        EachParagraph(field->paragraphs, [&](ZVParagraph *p) {
            int32_t plen = int32_t(ZVParagraphGetLength(p));
            if (ZVParagraphIsHilited(p))
            {
                if (!found)
                    r_start = offset;
                r_end = offset + plen;
                found = true;
            }
            else if (found)
                return false;
            offset += plen + 1;
            return true;
        });
        return found;
    }
    if (field->focuspara == nullptr)
        return false;
    EachParagraph(field->paragraphs, [&](ZVParagraph *p) {
        if (p->selection_start != kZVParagraphNoIndex && p->selection_end != kZVParagraphNoIndex)
        {
            if (!found)
                r_start = offset + p->selection_start;
            // Overwritten by each marked paragraph, so the last one sets the end while the first
            // keeps the start.
            r_end = offset + p->selection_end;
            found = true;
        }
        else if (p == field->focuspara && !found)
        {
            r_start = r_end = offset + p->caret;
            return false;
        }
        offset += int32_t(ZVParagraphGetLength(p)) + 1;
        return true;
    });
    return true;
}

// For a list this takes every hilited line, also those beyond a gap: lines b and d with a plain
// one between give b, a line feed and d. Other fields go by the selected range, and an empty one
// yields an empty string and success.
bool ZVFieldGetSelectedText(ZVField *field, ZVStringRef &r_text)
{
    // A list's hilited lines, joined by line feeds.
    if ((field->flags & kZVFieldFlagListBehavior) != 0 && field->opened > 0)
    {
        ZVStringRef text = nullptr;
        bool ok = ZVStringCreateMutable(0, text), any = false;
        EachParagraph(field->paragraphs, [&](ZVParagraph *p) {
            if (ok && ZVParagraphIsHilited(p))
            {
                ok = (!any || ZVStringAppendChar(text, '\n')) && ZVStringAppend(text, p->text);
                any = true;
            }
            return ok;
        });
        return ok ? ZVStringCopyAndRelease(text, r_text) : (ZVValueRelease(text), false);
    }
    int32_t start = 0, end = 0;
    if (!ZVFieldGetSelectedRange(field, start, end) || start == end)
        return ZVStringCreateWithCString("", r_text);
    return ZVFieldGetRangeText(field, 0, start, end, r_text);
}

// ---- Find -------------------------------------------------------------------------------------

namespace
{

// Lowercases ASCII and Latin-1 capitals, which lie 32 below their small letters: 0xC9 becomes
// 0xE9. 0xD7 is the multiplication sign and stays. One unit gives one unit, so a match in folded
// text has the same position in the original.
char16_t Fold(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return char16_t(c + 32);
    return c;
}

// Beside space and tab come the no-break space, the vertical tab and the Unicode line separator. A
// line feed isn't needed, since lines are paragraphs.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0 || c == u'\v' || c == 0x2028; }
bool IsPunct(char16_t c)
{
    // The four ASCII runs around the digits and letters; punctuation outside ASCII counts as part
    // of a word.
    return (c >= u'!' && c <= u'/') || (c >= u':' && c <= u'@') || (c >= u'[' && c <= u'`') ||
           (c >= u'{' && c <= u'~');
}

} // namespace

// Looks for the text, ignoring case, in one paragraph at a time, so a match doesn't run across a
// paragraph's end. With mark set it goes on after the field's last found text and records the new
// one; without it, it searches from the start and only reports.
bool ZVFieldFind(ZVField *field, uint32_t card_id, int32_t mode, ZVStringRef text, bool mark)
{
    if (field->carddata == nullptr || (field->flags & kZVFieldFlagDontSearch) != 0)
        return false;
    // The open ring is stored in the card data first, so that the search reads the text on show.
    if (field->opened > 0 && field->paragraphs != nullptr)
        ZVCardDataSetParagraphs(field->carddata, field->paragraphs);
    uint32_t id = ZVFieldResolveCardId(field, card_id);
    if (ZVFieldFindCardData(field, field->carddata, id, false) == nullptr)
        return false;
    std::u16string needle = Units(text);
    // An empty text is never found; the loop below relies on a needle with at least one unit.
    if (needle.empty())
        return false;
    for (char16_t &c : needle)
        c = Fold(c);
    ZVParagraph *ring = ZVFieldGetParagraphs(field, card_id);
    // With found text at 4 and 3 units long, the next search starts at 7.
    int32_t from = mark && ZVFoundField == field && field->foundlength > 0 ? field->foundoffset + field->foundlength : 0;
    int32_t offset = 0;
    bool found = false;
    EachParagraph(ring, [&](ZVParagraph *p) {
        std::u16string units = Units(p->text);
        int32_t length = int32_t(units.size());
        // Paragraphs that end before the starting position are passed over, but their length still
        // counts towards offset.
        if (offset + length < from)
        {
            offset += length + 1;
            return true;
        }
        for (char16_t &c : units)
            c = Fold(c);
        size_t at = size_t(from > offset ? from - offset : 0);
        // A match that fails the word test moves the search on by one unit, not by the needle's
        // length, so an overlapping one isn't missed.
        for (size_t i = units.find(needle, at); i != std::u16string::npos; i = units.find(needle, i + 1))
        {
            size_t after = i + needle.size();
            bool begins = i == 0 || IsSpace(units[i - 1]) || (mode == 1 && IsPunct(units[i - 1]));
            bool ends = after >= units.size() || IsSpace(units[after]) || IsPunct(units[after]);
            // Searching for cat, mode 1 takes category and (cat, as it asks only for a word's
            // beginning. Modes 2 and 3 refuse both but take cat followed by a comma: punctuation
            // may end their match, not come before it. The other modes take it anywhere.
            bool passes = mode == 1 ? begins : mode == 2 || mode == 3 ? begins && ends : true;
            if (!passes)
                continue;
            if (mode < 1 || mode > 5 || !mark)
            {
                found = true;
                return false;
            }
            size_t end = after;
            // Mode 1 matches a word's beginning but marks the whole word: cat found in category
            // gets a length of 8.
            if (mode == 1)
                while (end < units.size() && !IsSpace(units[end]) && !IsPunct(units[end]))
                    end++;
            // Only one field at a time may show found text, so the other one's is cleared before
            // ZVFoundField changes.
            if (ZVFoundField != nullptr && ZVFoundField != field)
                ZVFieldClearFound(ZVFoundField);
            field->foundoffset = offset + int32_t(i);
            field->foundlength = int32_t(end - i);
            ZVFoundField = field;
            ZVFieldRedrawAll(field);
            found = true;
            return false;
        }
        offset += length + 1;
        return true;
    });
    return found;
}

// A length of 0 means no found text, so foundoffset can keep its old value. A field without any
// returns early and spares a redraw.
void ZVFieldClearFound(ZVField *field)
{
    if (field->foundlength == 0 && ZVFoundField != field)
        return;
    field->foundlength = 0;
    if (ZVFoundField == field)
        ZVFoundField = nullptr;
    ZVFieldRedrawAll(field);
}

// ---- What the exchange sees -------------------------------------------------------------------

ZVObject *ZVFieldTextAccess::GetOwner() { return field; }

ZVParagraph *ZVFieldTextAccess::GetParagraphs(uint32_t card_id) { return ZVFieldGetParagraphs(field, card_id); }

void ZVFieldTextAccess::GetDefaultParagraphStyle(ZVParagraphStyle &r_style)
{
    r_style = ZVParagraphStyle();
    // Moves the two alignment bits down to a value from 0 to 3: flags of 0x400 give 2.
    r_style.packed = (field->flags & kZVFieldFlagTextAlignMask) >> kZVFieldFlagTextAlignShift;
    r_style.switches = uint8_t(((field->flags & kZVFieldFlagVGrid) != 0 ? kZVParagraphSwitchVGrid : 0) |
                               ((field->flags & kZVFieldFlagHGrid) != 0 ? kZVParagraphSwitchHGrid : 0) |
                               ((field->flags & kZVFieldFlagDontWrap) != 0 ? kZVParagraphSwitchDontWrap : 0));
    r_style.first_indent = field->indent;
    r_style.tab_count = field->ntabs;
    // The tab stops are lent, not copied, so the style must not outlive the field's array.
    r_style.tabs = field->tabs;
    // Only the low 24 bits of the pixel, the colour itself, are kept.
    r_style.border_color = ZVObjectGetEffectivePixel(field, kZVFieldColorBorder) & 0xFFFFFF;
}

void ZVFieldTextAccess::GetDefaultCharacterStyle(ZVCharacterStyle &r_style)
{
    r_style = ZVCharacterStyle();
    r_style.fore_color = ZVObjectGetEffectivePixel(field, kZVFieldColorForeground) & 0xFFFFFF;
    uint16_t size = 0, style = 0;
    // The name handed out belongs to this object: the style only borrows it, until the next call
    // or the destructor releases it.
    ZVValueRelease(font_name);
    font_name = nullptr;
    ZVObjectGetInheritedFontAttrs(field, font_name, size, style);
    r_style.font_name = font_name;
    r_style.text_size = size;
    r_style.text_style = style;
}

ZVFieldTextAccess::~ZVFieldTextAccess() { ZVValueRelease(font_name); }

bool ZVFieldTextAccess::ReplaceParagraphs(uint32_t card_id, ZVParagraph *ring)
{
    return ZVFieldSetParagraphs(field, ring, card_id);
}

// ---- Hilited lines of lists ---------------------------------------------------------------------

// A hilited line is selected across both of its ends.
bool ZVParagraphIsHilited(ZVParagraph *paragraph) { return (paragraph->state & 0x3) != 0; }

void ZVParagraphSetHilited(ZVParagraph *paragraph, bool on)
{
    // Sets or clears both bits together and leaves the paragraph's other state bits alone.
    paragraph->state = uint8_t(on ? paragraph->state | 0x3 : paragraph->state & ~0x3);
}

bool ZVFieldSetHilitedLines(ZVField *field, const int32_t *lines, uint32_t count, bool scroll)
{
    if ((field->flags & kZVFieldFlagListBehavior) == 0 || field->paragraphs == nullptr)
        return false;
    ZVParagraph *focus = nullptr;
    int32_t number = 1;
    EachParagraph(field->paragraphs, [&](ZVParagraph *p) {
        bool on = false;
        for (uint32_t i = 0; i < count && !on; i++)
            on = lines[i] == number;
        if (count > 0 && lines[0] == number)
            focus = p;
        ZVParagraphSetHilited(p, on);
        number++;
        return true;
    });
    // Reached with no entries, or when the first names no line. The hilites have been changed by
    // then, but focus and caret stay where they were.
    if (focus == nullptr)
        return false;
    field->focuspara = focus;
    field->focusy = ZVFieldGetParagraphY(field, focus);
    ZVFieldPlaceCaret(field, scroll, false);
    return true;
}

// An open list's hilited lines, numbered from 1 in ascending order. No hilites, or a field that
// isn't an open list, is a success with count 0 and a null array; false means only that the array
// couldn't be made.
bool ZVFieldGetHilitedLines(ZVField *field, uint32_t &r_count, int32_t *&r_lines)
{
    r_count = 0;
    r_lines = nullptr;
    if (field->opened == 0 || (field->flags & kZVFieldFlagListBehavior) == 0 || field->paragraphs == nullptr)
        return true;
    uint32_t hilited = 0;
    EachParagraph(field->paragraphs, [&](ZVParagraph *p) {
        hilited += ZVParagraphIsHilited(p) ? 1 : 0;
        return true;
    });
    if (hilited == 0)
        return true;
    // The first pass counted so that the array has just the size the second one fills; it is
    // handed to the caller.
    if (!ZVMemoryNewArray(hilited, r_lines))
        return false;
    int32_t number = 1;
    EachParagraph(field->paragraphs, [&](ZVParagraph *p) {
        if (ZVParagraphIsHilited(p))
            r_lines[r_count++] = number;
        number++;
        return true;
    });
    return true;
}

// Returns how many lines were hilited before; it doesn't redraw, which is left to the caller.
uint32_t ZVFieldUnhiliteAll(ZVField *field)
{
    uint32_t count = 0;
    EachParagraph(field->paragraphs, [&](ZVParagraph *p) {
        if (ZVParagraphIsHilited(p))
            count++;
        ZVParagraphSetHilited(p, false);
        return true;
    });
    return count;
}
