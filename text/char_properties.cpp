// Character and paragraph properties of ranges of a field's text. A range (code units of one
// card's text) is resolved to the paragraph that holds its start; the walks then go paragraph
// by paragraph, counting each paragraph's length plus one for its end, until the end is used
// up. Sets run between a begin and an end step that keep the field's scroll and selection
// over a forced relayout, or reflow only the touched paragraphs of a light one.
#include "text/char_properties.h"

#include <string>
#include <vector>

#include "display/display_colors.h"
#include "objects/logical_font_table.h"
#include "objects/property_table.h"
#include "objects/startup_tables.h"
#include "script/custom_types.h"
#include "foundation/foundation.h"
#include "foundation/string_compare.h"
#include "text/field.h"
#include "text/paragraph_layout.h"

// ---- Values ---------------------------------------------------------------------------------

bool ZVTabListsEqual(const uint16_t *a, uint32_t a_count, const uint16_t *b, uint32_t b_count)
{
    // Two empty lists are equal even when their pointers are null, because nothing is read at a
    // count of 0.
    if (a_count != b_count)
        return false;
    for (uint32_t i = 0; i < a_count; i++)
        if (a[i] != b[i])
            return false;
    return true;
}

// One comparison serves every property: a getter fills the slots it needs and leaves the others at
// their defaults, which then compare equal. The pixel of a colour is not looked at, only red,
// green and blue.
bool ZVTextPropValueIsEqual(const ZVTextPropValue &a, const ZVTextPropValue &b)
{
    if (a.has != b.has || a.number != b.number || a.count != b.count)
        return false;
    if (a.color.red != b.color.red || a.color.green != b.color.green || a.color.blue != b.color.blue)
        return false;
    // The same pointer is enough; otherwise both must be there and match exactly, case included. A
    // null string and an empty one count as different.
    if (a.string != b.string &&
        (a.string == nullptr || b.string == nullptr ||
         !ZVStringIsEqualTo(a.string, b.string, kZVStringOptionCompareExact)))
        return false;
    // The counts are known to be equal here, so a null list against a list of count 0 passes
    // without a read, and the shorter list cannot be overrun.
    if ((a.tabs != nullptr || b.tabs != nullptr) && !ZVTabListsEqual(a.tabs, a.count, b.tabs, b.count))
        return false;
    for (uint32_t i = 0; a.codes != nullptr && b.codes != nullptr && i < a.count; i++)
        if (a.codes[i] != b.codes[i])
            return false;
    // If only one side has codes, the loop above compared nothing; the two are then equal only
    // when the count is 0.
    return (a.codes == nullptr) == (b.codes == nullptr) || a.count == 0;
}

namespace
{

// Signed on purpose: the range walks subtract a length plus one from their ends and test for
// results of zero or below, which an unsigned length would turn into huge numbers.
int32_t Length(ZVParagraph *paragraph) { return int32_t(ZVParagraphGetLength(paragraph)); }

// ---- Begin and end of a set -------------------------------------------------------------------

struct RangeUpdate
{
    // BeginSet fills this record, AfterParagraph reads it for each touched paragraph and EndSet
    // uses it up. It lives on the stack of one set and owns nothing.
    ZVField *field = nullptr;
    // The scroll before the set, read ahead of ZVFieldResetView so that EndSet can go back to it.
    int32_t hscroll = 0, vscroll = 0;
    // The selection is noted only for a forced set on the focused field; otherwise this stays
    // false and EndSet restores none.
    bool had_selection = false;
    int32_t selection_start = 0, selection_end = 0;
    // The force flag of the set: true for a full relayout at the end, false for a reflow of the
    // touched paragraphs.
    bool relayout = false;
    // Whether the ring being changed is the one an open field shows. A set on another card's text
    // or on a closed field changes the data and leaves the view alone.
    bool current = false;
};

// Answers the paragraph that holds the start and turns x_start and x_end into offsets from that
// paragraph's beginning, which is what the walks count down from. None when the field has no ring
// for the card; the callers then return at once, without EndSet, since nothing has been put aside
// yet.
ZVParagraph *BeginSet(ZVField *field, uint32_t card_id, bool force, int32_t &x_start, int32_t &x_end,
                      RangeUpdate &r_update)
{
    r_update.field = field;
    r_update.hscroll = field->textx;
    r_update.vscroll = field->texty;
    r_update.relayout = force;
    ZVParagraph *ring = ZVFieldGetParagraphs(field, card_id);
    if (ring == nullptr)
        return nullptr;
    // Comparing ring with field->paragraphs is what tells the shown card's text from that of
    // another card.
    r_update.current = field->opened > 0 && ring == field->paragraphs;
    ZVParagraph *first = ZVFieldFindParagraph(ring, x_start, x_end, nullptr);
    // The selection has to be read before it is cleared, and both come before the view is reset,
    // because the blocks and lines it is drawn from are about to change.
    if (r_update.current && force)
    {
        if (ZVFocusedField == field)
        {
            r_update.had_selection =
                ZVFieldGetSelectedRange(field, r_update.selection_start, r_update.selection_end);
            ZVFieldClearSelection(field, false);
        }
        ZVFieldResetView(field);
    }
    return first;
}

// Reflows an open paragraph after its change.
void AfterParagraph(RangeUpdate &update, ZVParagraph *paragraph)
{
    // A closed paragraph has no layout to bring up to date; its change shows when it is next
    // opened and laid out.
    if (paragraph->opened > 0)
    {
        ZVFieldUpdateSettings(update.field);
        ZVParagraphFlow(paragraph, update.relayout, true);
    }
}

// Closes what BeginSet opened. The walks call it after a failure too, since a forced set would
// otherwise leave the field reset, at another scroll and without its selection.
void EndSet(RangeUpdate &update)
{
    if (!update.current)
        return;
    ZVField *field = update.field;
    if (update.relayout)
    {
        ZVFieldRelayout(field, false);
        // hscroll and vscroll take distances, not positions: with 40 saved and textx now at 0 the
        // field is moved by 40. This follows the relayout, since the extent of the text may have
        // changed with the set, and the scroll bars come after it so that they take up the final
        // position.
        field->hscroll(update.hscroll - field->textx, false);
        field->vscroll(update.vscroll - field->texty, false);
        field->resetscrollbars(false);
        // Asked again rather than taken from the begin step, because the focus may not be where it
        // was when the selection was noted.
        if (update.had_selection && ZVFocusedField == field)
            ZVFieldSelectRange(field, update.selection_start, update.selection_end, false);
        ZVFieldRedrawAll(field);
        return;
    }
    // The light way: BeginSet touched neither scroll nor selection, so only the caret needs care.
    // It is hidden while the lines move and, in the focused field, placed again at its new spot.
    ZVFieldHideCaret(field);
    ZVFieldRelayout(field, false);
    ZVFieldRedrawAll(field);
    if (ZVFocusedField == field)
        ZVFieldPlaceCaret(field, true, false);
}

// Splits and sets the blocks of [start, stop) of one paragraph; r_split tells whether a block
// was split. False when the operation failed or memory ran out.
bool SetBlocksOfParagraph(ZVParagraph *paragraph, ZVExecContext &ctxt, int32_t start, int32_t stop,
                          ZVBlockPropSetter operation, const void *value, bool &r_split)
{
    // Merged before a block is looked up, as merging may remove blocks and a pointer taken earlier
    // would then be stale. It also keeps repeated sets from breaking the text into ever smaller
    // pieces.
    ZVParagraphMergeBlocks(paragraph);
    ZVBlock *block = ZVParagraphGetBlockAt(paragraph, start, false, false);
    // Read once up front: each block that is changed below must be left open or closed to match
    // the paragraph.
    bool open = paragraph->opened > 0;
    int32_t length = Length(paragraph);
    while (block != nullptr)
    {
        // Traced with one block [0, 10) and the range [3, 6): the split at 3 leaves [3, 10) as the
        // block to go on with, the split at 6 cuts that to [3, 6), which gets the value, and the
        // walk ends because 6 reaches the stop. [0, 3) and [6, 10) keep their old properties.
        if (block->start < start)
        {
            ZVBlock *rest = ZVBlockSplit(block, start);
            if (rest == nullptr)
                return false;
            r_split = true;
            block = rest;
            continue;
        }
        // An empty range ends here with no characters changed. The length test lets an empty
        // paragraph through: its block starts at 0 and the stop is 0 as well, yet that block must
        // still take the value.
        if (length > 0 && block->start >= stop)
            return true;
        // Split while open, so that the rest is opened too.
        bool ok = true;
        // The block reaches past the stop, so its tail is cut off first and keeps the old value;
        // setting before splitting would change characters outside the range.
        if (stop < block->start + block->length)
        {
            ok = ZVBlockSplit(block, stop) != nullptr;
            r_split = r_split || ok;
        }
        // Opening a block resolves its image, so the block is closed while it has its old
        // properties and opened again with the new ones.
        if (open)
            ZVBlockClose(block);
        ok = ok && operation(block, ctxt, value);
        // Opened again even when the operation failed, so that an open paragraph is not left
        // holding a closed block.
        if (open)
            ZVBlockOpen(block);
        ZVBlock *next = block->next_block();
        if (!ok)
            return false;
        // Blocks form a ring as well: being back at the first block means the paragraph is done,
        // even if the stop was not reached.
        if (next == paragraph->blocks || block->start + block->length >= stop)
            return true;
        block = next;
    }
    // Reached only without a block at the start index; there was nothing to set, which counts as
    // success.
    return true;
}

} // namespace

// ---- Range walks --------------------------------------------------------------------------------

bool ZVFieldSetParagraphRange(ZVField *field, ZVExecContext &ctxt, uint32_t card_id, int32_t start, int32_t end,
                              bool force, ZVParagraphPropSetter operation, const void *value)
{
    RangeUpdate update;
    ZVParagraph *p = BeginSet(field, card_id, force, start, end, update);
    if (p == nullptr)
        return false;
    // Kept to notice the wrap: the walk is at the end of the text when the next paragraph is the
    // head again, however much of the range is left over.
    ZVParagraph *ring = ZVFieldGetParagraphs(field, card_id);
    // The test is at the bottom, so the paragraph that holds the start is changed even by an empty
    // range. ZVFieldSetBlockRange differs here, as it has no characters to change in that case.
    for (;;)
    {
        ZVParagraphMergeBlocks(p);
        // The paragraphs before keep their change; the end step still brings back the scroll
        // and the selection the begin step put aside.
        if (!operation(p, ctxt, value))
        {
            EndSet(update);
            return false;
        }
        // An operation that clears the last property can leave an empty attribute record; it is
        // given back, and readers must therefore expect attrs to be null, as Has does.
        ZVParagraphFreeAttrsIfEmpty(p);
        p->dirty = 1;
        AfterParagraph(update, p);
        // The 1 stands for the paragraph's end. With paragraphs of 5 characters, an end of 6 comes
        // down to 0 and stops after the first, while an end of 7 leaves 1 and takes in the second.
        end -= Length(p) + 1;
        p = p->next_paragraph();
        if (end <= 0 || p == ring)
            break;
    }
    EndSet(update);
    return true;
}

// Sets a property on the characters of a range, paragraph by paragraph. Start and end are kept
// relative to the current paragraph throughout. Stops at the first paragraph that fails: those
// before it keep their change, and false is answered after the end step has run.
bool ZVFieldSetBlockRange(ZVField *field, ZVExecContext &ctxt, uint32_t card_id, int32_t start, int32_t end,
                          bool force, ZVBlockPropSetter operation, const void *value)
{
    // Shared text is kept once, under card 0, so all cards must be led to that one ring.
    if ((field->flags & kZVFieldFlagSharedText) != 0)
        card_id = 0;
    RangeUpdate update;
    ZVParagraph *p = BeginSet(field, card_id, force, start, end, update);
    if (p == nullptr)
        return false;
    ZVParagraph *ring = ZVFieldGetParagraphs(field, card_id);
    bool ok = true;
    while (ok && end > 0)
    {
        // Traced with "abc", start 3 and end 4: the start is not below the length, so the
        // paragraph is passed over. An empty paragraph at start 0 is let in, since its one block
        // can carry the value though it has no characters.
        int32_t length = Length(p);
        // A range that holds only this paragraph's end changes none of its characters.
        if (start < length || (length == 0 && start == 0))
        {
            p->owner = field;
            // Cut to this paragraph; what reaches beyond is taken up by the next turn of the loop.
            int32_t stop = end < length ? end : length;
            bool split = false;
            ok = SetBlocksOfParagraph(p, ctxt, start, stop, operation, value, split);
            // A split changes the row of blocks the existing layout was made from, so the
            // paragraph asks for a full layout. This holds after a failed operation too, as the
            // split has already happened.
            if (split)
                p->state |= kZVParagraphStateFullLayout;
            p->dirty = 1;
            // In a forced set the relayout in EndSet does this work once for the whole field,
            // after all paragraphs have changed.
            if (!force)
                AfterParagraph(update, p);
        }
        end -= length + 1;
        // Paragraphs after the first are taken from their beginning: start 2 in a paragraph of 5
        // gives -4, which becomes 0. A start that sat on the paragraph's end, here 5, also gives
        // 0.
        start = start - (length + 1) < 0 ? 0 : start - (length + 1);
        p = p->next_paragraph();
        if (p == ring)
            break;
    }
    EndSet(update);
    return ok;
}

// Reads one property over the paragraphs of a range. The strings and lists in r_value are borrowed
// from the paragraph or the field, so a caller must copy or retain them before the text changes.
void ZVFieldGetParagraphRange(ZVField *field, uint32_t card_id, int32_t start, int32_t end, bool effective,
                              ZVParagraphPropGetter getter, bool &r_mixed, ZVTextPropValue &r_value)
{
    r_mixed = false;
    r_value = ZVTextPropValue();
    ZVParagraph *ring = ZVFieldGetParagraphs(field, card_id);
    if (ring == nullptr)
        return;
    ZVParagraph *p = ZVFieldFindParagraph(ring, start, end, nullptr);
    // Read ahead of the loop so that an empty range still answers the value of the paragraph it
    // lies in. The loop then reads that paragraph once more, which matches itself.
    getter(p, field, effective, r_value);
    while (end > 0)
    {
        ZVTextPropValue other;
        getter(p, field, effective, other);
        if (!ZVTextPropValueIsEqual(r_value, other))
        {
            // r_value keeps the first paragraph's value here, so callers must look at r_mixed
            // before they use it.
            r_mixed = true;
            return;
        }
        end -= Length(p) + 1;
        p = p->next_paragraph();
        if (p == ring)
            break;
    }
}

// Reads one property over the blocks of a range. A block without its own value is compared as if
// it had the default, when a default is given; without one, a set block beside an unset one makes
// the range mixed. With only_first just the block at the start is read and the answer cannot be
// mixed. Strings are borrowed as in the paragraph walk.
void ZVFieldGetBlockRange(ZVField *field, uint32_t card_id, int32_t start, int32_t end, ZVBlockPropGetter getter,
                          const void *key, const ZVTextPropValue *default_value, bool only_first, bool &r_mixed,
                          ZVTextPropValue &r_value)
{
    r_mixed = false;
    r_value = ZVTextPropValue();
    if ((field->flags & kZVFieldFlagSharedText) != 0)
        card_id = 0;
    ZVParagraph *ring = ZVFieldGetParagraphs(field, card_id);
    if (ring == nullptr)
        return;
    ZVParagraph *p = ZVFieldFindParagraph(ring, start, end, nullptr);
    ZVBlock *block = ZVParagraphGetBlockAt(p, start, false, false);
    if (block == nullptr)
        return;
    getter(block, key, r_value);
    // Every later block is measured against this first one; equality with the first is enough to
    // show that all are equal.
    ZVTextPropValue first = r_value;
    for (bool first_paragraph = true; !only_first && end > 0; first_paragraph = false)
    {
        // The first paragraph begins at the block that holds the start, those after it at their
        // first block.
        ZVBlock *b = first_paragraph ? block : p->blocks;
        while (b != nullptr)
        {
            ZVTextPropValue other;
            getter(b, key, other);
            bool equal;
            // Two unset blocks compare equal through their default slots, whatever the default is.
            if (other.has == first.has)
                equal = ZVTextPropValueIsEqual(first, other);
            else if (default_value != nullptr)
            {
                // One side is set, the other not: the set one is held against the default, with
                // both marked as present so that only the values count. With a default size of 12,
                // a block set to 12 beside an unset one is not mixed, but a block set to 14 is.
                ZVTextPropValue own = other.has ? other : first, stands = *default_value;
                own.has = stands.has = true;
                equal = ZVTextPropValueIsEqual(own, stands);
            }
            else
                equal = false;
            if (!equal)
            {
                r_mixed = true;
                return;
            }
            ZVBlock *next = b->next_block();
            // The end is relative to this paragraph, so a block that starts at or after it lies
            // outside the range.
            if (next == p->blocks || next->start >= end)
                break;
            b = next;
        }
        end -= Length(p) + 1;
        p = p->next_paragraph();
        if (p == ring)
            break;
    }
    // No block was set, or only the first was read and it is unset, so the default is the answer.
    // A first block with its own value has already supplied it.
    if (!first.has && default_value != nullptr)
    {
        r_value = *default_value;
        r_value.has = true;
    }
}

// The same work for a single paragraph with offsets of its own. It neither reflows nor redraws nor
// touches the selection; that is left to the caller, as there is no field in hand here.
bool ZVParagraphSetBlockRange(ZVParagraph *paragraph, ZVExecContext &ctxt, int32_t from, int32_t to,
                              ZVBlockPropSetter operation, const void *value)
{
    int32_t length = Length(paragraph);
    // Both ends are brought inside the paragraph: for a length of 5, a range from 8 to 20 becomes
    // the empty range at 5, and a stop before the start is raised to it.
    if (from > length)
        from = length;
    int32_t stop = to < length ? to : length;
    if (stop < from)
        stop = from;
    bool split = false;
    bool ok = SetBlocksOfParagraph(paragraph, ctxt, from, stop, operation, value, split);
    if (split)
    {
        paragraph->state |= kZVParagraphStateFullLayout;
        paragraph->dirty = 1;
    }
    return ok;
}

// ---- Per-paragraph operations -------------------------------------------------------------------

namespace
{

// Cuts to the ends instead of letting the cast wrap: 40000 becomes 32767, where a plain cast would
// give a negative number.
int16_t ClampInt16(int32_t value) { return int16_t(value < -32768 ? -32768 : value > 32767 ? 32767 : value); }

// Turns a failed call into an error status and hands the result on, so that a setter can report
// and return in one expression. A success leaves an error that was already there.
bool Memory(ZVExecContext &ctxt, bool ok)
{
    if (!ok)
        ctxt.status = kZVExecStatusError;
    return ok;
}

// A null value clears the property; otherwise value points at an int32_t, which is brought into
// the property's own range before it is narrowed. With a minimum of 0, -5 is stored as 0.
bool SetInt16(ZVParagraph *paragraph, ZVExecContext &ctxt, uint32_t presence, const void *value, int32_t minimum,
              int32_t maximum)
{
    if (value == nullptr)
        return Memory(ctxt, ZVParagraphSetInt16(paragraph, presence, nullptr));
    int32_t number = *static_cast<const int32_t *>(value);
    int16_t stored = ClampInt16(number < minimum ? minimum : number > maximum ? maximum : number);
    return Memory(ctxt, ZVParagraphSetInt16(paragraph, presence, &stored));
}

// A list indent has meaning only in a list, so a paragraph without a list style gets discs; an
// existing style is kept.
bool EnsureListStyle(ZVParagraph *paragraph)
{
    return ZVParagraphGetListStyle(paragraph) != kZVListStyleNone ||
           ZVParagraphSetListStyle(paragraph, kZVListStyleDisc);
}

// A switch has three states: absent, where the field's setting counts, and present with its bit on
// or off. Presence is set first because attrs can be null until then, and clearing leaves the bit
// alone since it is not read without its presence. The value is read as one byte.
bool SetSwitch(ZVParagraph *paragraph, ZVExecContext &ctxt, uint32_t presence, uint8_t bit, const void *value)
{
    if (!Memory(ctxt, ZVParagraphAttrsSetPresence(paragraph, presence, value != nullptr)))
        return false;
    if (value != nullptr)
    {
        uint8_t &switches = paragraph->attrs->switches;
        switches = uint8_t(*static_cast<const uint8_t *>(value) != 0 ? switches | bit : switches & ~bit);
    }
    return true;
}

// Value points at a uint32_t although one byte is stored; the higher bits are dropped, so it must
// be within 0 to 255 on the way in. Attrs may be written only after the presence call has
// succeeded with a value.
bool SetByte(ZVParagraph *paragraph, ZVExecContext &ctxt, uint32_t presence, uint8_t ZVParagraphAttrs::*field,
             const void *value)
{
    if (!Memory(ctxt, ZVParagraphAttrsSetPresence(paragraph, presence, value != nullptr)))
        return false;
    if (value != nullptr)
        paragraph->attrs->*field = uint8_t(*static_cast<const uint32_t *>(value));
    return true;
}

// Stores the packed colour without the top byte, which GetColorValue unpacks again. Packing writes
// into the colour, so it is done on a copy and the caller's value stays as it was.
bool SetColor(ZVParagraph *paragraph, ZVExecContext &ctxt, uint32_t presence, uint32_t ZVParagraphAttrs::*field,
              const void *value)
{
    if (!Memory(ctxt, ZVParagraphAttrsSetPresence(paragraph, presence, value != nullptr)))
        return false;
    if (value != nullptr)
    {
        ZVColor color = *static_cast<const ZVColor *>(value);
        ZVColorPack(color);
        paragraph->attrs->*field = color.pixel & 0xFFFFFF;
    }
    return true;
}

} // namespace

// The alignment is passed as a plain small number; SetTextAlign has already shifted it down from
// the position it has in the field's flags.
bool ZVParagraphPropSetTextAlign(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    uint32_t align = value != nullptr ? uint32_t(*static_cast<const int32_t *>(value)) : 0;
    return Memory(ctxt, ZVParagraphSetTextAlign(paragraph, value != nullptr, align));
}

// Value must not be null. A list style has no unset state; a paragraph outside any list has the
// style none.
bool ZVParagraphPropSetListStyle(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    return Memory(ctxt, ZVParagraphSetListStyle(paragraph, uint32_t(*static_cast<const int32_t *>(value))));
}

// Scripts count depths from 1 to 16, the paragraph from 0 to 15, so 1 is stored as 0. Numbers
// outside fail and change nothing. Unlike most setters here, a null leaves the depth as it is
// instead of clearing it.
bool ZVParagraphPropSetListDepth(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    if (value == nullptr)
        return true;
    uint32_t depth = *static_cast<const uint32_t *>(value);
    if (depth < 1 || depth > 16)
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    return Memory(ctxt, ZVParagraphSetListDepth(paragraph, depth - 1));
}

bool ZVParagraphPropSetListIndent(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    // The list style comes first, so that when it cannot be set the indent is not written either.
    // Clearing the indent does not create a list.
    if (value != nullptr && !Memory(ctxt, EnsureListStyle(paragraph)))
        return false;
    return SetInt16(paragraph, ctxt, kZVParagraphAttrListIndent, value, -32768, 32767);
}

// An index of 0 is what clears the property, so a given number is raised to at least 1: 0 is
// stored as 1 and 70000 as 65535.
bool ZVParagraphPropSetListIndex(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    if (value == nullptr)
        return Memory(ctxt, ZVParagraphSetListIndex(paragraph, 0));
    uint32_t index = *static_cast<const uint32_t *>(value);
    return Memory(ctxt, ZVParagraphSetListIndex(paragraph, uint16_t(index < 1 ? 1 : index > 65535 ? 65535 : index)));
}

bool ZVParagraphPropSetFirstIndent(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    // The first and the list indent share one slot: a first indent overwrites it and keeps the
    // list indent's presence, so both read the last value set.
    bool list = paragraph->attrs != nullptr && (paragraph->attrs->flags & kZVParagraphAttrListIndent) != 0;
    if (!SetInt16(paragraph, ctxt, kZVParagraphAttrFirstIndent, value, -32768, 32767))
        return false;
    // The flag was noted before the slot was written and is put back afterwards. When the first
    // indent is cleared there is no value left to share, and the flag is not raised.
    if (list && value != nullptr)
        paragraph->attrs->flags |= kZVParagraphAttrListIndent;
    return true;
}

bool ZVParagraphPropSetLeftIndent(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    return SetInt16(paragraph, ctxt, kZVParagraphAttrLeftIndent, value, -32768, 32767);
}

bool ZVParagraphPropSetRightIndent(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    return SetInt16(paragraph, ctxt, kZVParagraphAttrRightIndent, value, -32768, 32767);
}

bool ZVParagraphPropSetSpaceAbove(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    if (value == nullptr)
        return SetInt16(paragraph, ctxt, kZVParagraphAttrSpaceAbove, nullptr, 0, 32767);
    // The number is unsigned and is cut before it becomes signed: 4000000000 is stored as 32767,
    // whereas a cast made first would turn it negative and SetInt16 would then store 0.
    int32_t number = int32_t(*static_cast<const uint32_t *>(value) > 32767 ? 32767 : *static_cast<const uint32_t *>(value));
    return SetInt16(paragraph, ctxt, kZVParagraphAttrSpaceAbove, &number, 0, 32767);
}

bool ZVParagraphPropSetSpaceBelow(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    if (value == nullptr)
        return SetInt16(paragraph, ctxt, kZVParagraphAttrSpaceBelow, nullptr, 0, 32767);
    // Cut while still unsigned, for the same reason as the space above.
    int32_t number = int32_t(*static_cast<const uint32_t *>(value) > 32767 ? 32767 : *static_cast<const uint32_t *>(value));
    return SetInt16(paragraph, ctxt, kZVParagraphAttrSpaceBelow, &number, 0, 32767);
}

bool ZVParagraphPropSetTabStops(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    // Value is never null for this setter: it points at a ZVTextPropValue, and a list without
    // stops arrives as count 0 with null tabs. The count is narrowed to 16 bits, which SetTabs
    // respects by taking at most 65535 stops.
    const ZVTextPropValue &stops = *static_cast<const ZVTextPropValue *>(value);
    return Memory(ctxt, ZVParagraphSetTabStops(paragraph, stops.tabs, uint16_t(stops.count)));
}

bool ZVParagraphPropSetTabAlign(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    // Takes its list the way the tab stops do, in codes instead of tabs. The array stays the
    // caller's; SetTabAlign passes the one the script layer handed in.
    const ZVTextPropValue &codes = *static_cast<const ZVTextPropValue *>(value);
    return Memory(ctxt, ZVParagraphSetTabAlignments(paragraph, codes.codes, uint16_t(codes.count)));
}

bool ZVParagraphPropSetBorderWidth(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    return SetByte(paragraph, ctxt, kZVParagraphAttrBorderWidth, &ZVParagraphAttrs::border_width, value);
}

bool ZVParagraphPropSetPadding(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    return SetByte(paragraph, ctxt, kZVParagraphAttrPadding, &ZVParagraphAttrs::padding, value);
}

bool ZVParagraphPropSetBackColor(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    return SetColor(paragraph, ctxt, kZVParagraphAttrBackColor, &ZVParagraphAttrs::background_color, value);
}

bool ZVParagraphPropSetBorderColor(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    return SetColor(paragraph, ctxt, kZVParagraphAttrBorderColor, &ZVParagraphAttrs::border_color, value);
}

bool ZVParagraphPropSetHGrid(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    return SetSwitch(paragraph, ctxt, kZVParagraphAttrHGrid, kZVParagraphSwitchHGrid, value);
}

bool ZVParagraphPropSetVGrid(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    return SetSwitch(paragraph, ctxt, kZVParagraphAttrVGrid, kZVParagraphSwitchVGrid, value);
}

bool ZVParagraphPropSetDontWrap(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    return SetSwitch(paragraph, ctxt, kZVParagraphAttrDontWrap, kZVParagraphSwitchDontWrap, value);
}

bool ZVParagraphPropSetHidden(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    bool on = *static_cast<const uint8_t *>(value) != 0;
    // Here the presence bit is itself the value, with no switch behind it. Turning hidden off
    // therefore removes the property, and the paragraph can lose its attributes altogether
    // afterwards.
    return Memory(ctxt, ZVParagraphAttrsSetPresence(paragraph, kZVParagraphAttrHidden, on));
}

bool ZVParagraphPropSetMetadata(ZVParagraph *paragraph, ZVExecContext &ctxt, const void *value)
{
    ZVStringRef text = static_cast<ZVStringRef>(const_cast<void *>(value));
    // Empty metadata is passed on as none, so that clearing and setting an empty text have the
    // same effect.
    return Memory(ctxt, ZVParagraphSetMetadata(paragraph, text != nullptr && !ZVStringIsEmpty(text) ? text : nullptr));
}

// ---- Per-block operations -----------------------------------------------------------------------

bool ZVBlockPropSetTextFont(ZVBlock *block, ZVExecContext &ctxt, const void *value)
{
    ZVStringRef text = static_cast<ZVStringRef>(const_cast<void *>(value));
    // An empty font clears the block's own font, so that the field's applies again.
    if (text == nullptr || ZVStringIsEmpty(text))
        return Memory(ctxt, ZVBlockSetFontName(block, nullptr));
    ZVNameRef name = nullptr;
    if (!Memory(ctxt, ZVNameCreate(text, name)))
        return false;
    bool ok = ZVBlockSetFontName(block, name);
    // The reference from ZVNameCreate belongs to this function and is given up whether or not the
    // block took the name.
    ZVValueRelease(name);
    return Memory(ctxt, ok);
}

bool ZVBlockPropSetTextSize(ZVBlock *block, ZVExecContext &ctxt, const void *value)
{
    // Clearing is expressed as size 0, so no separate call is needed for a null value.
    uint32_t size = value != nullptr ? *static_cast<const uint32_t *>(value) : 0;
    return Memory(ctxt, ZVBlockSetTextSize(block, uint16_t(size)));
}

bool ZVBlockPropSetTextStyle(ZVBlock *block, ZVExecContext &ctxt, const void *value)
{
    uint16_t style = *static_cast<const uint16_t *>(value);
    // A style of 0 removes the block's own style rather than storing it. ZVBlockPropSetStyleKind
    // below stores whatever comes out.
    return Memory(ctxt, ZVBlockSetTextStyle(block, style != 0, style));
}

bool ZVBlockPropSetTextShift(ZVBlock *block, ZVExecContext &ctxt, const void *value)
{
    // A null is passed on as a shift of 0.
    int32_t shift = value != nullptr ? *static_cast<const int32_t *>(value) : 0;
    return Memory(ctxt, ZVBlockSetShift(block, int16_t(shift)));
}

bool ZVBlockPropSetForeColor(ZVBlock *block, ZVExecContext &ctxt, const void *value)
{
    if (value == nullptr)
        return Memory(ctxt, ZVBlockSetForeColor(block, nullptr));
    // Packing changes the colour, so it works on a copy; value may be shared by all the blocks of
    // the range and is const for that reason.
    ZVColor color = *static_cast<const ZVColor *>(value);
    ZVColorPack(color);
    return Memory(ctxt, ZVBlockSetForeColor(block, &color));
}

bool ZVBlockPropSetBackColor(ZVBlock *block, ZVExecContext &ctxt, const void *value)
{
    if (value == nullptr)
        return Memory(ctxt, ZVBlockSetBackColor(block, nullptr));
    ZVColor color = *static_cast<const ZVColor *>(value);
    ZVColorPack(color);
    return Memory(ctxt, ZVBlockSetBackColor(block, &color));
}

bool ZVBlockPropSetLinkText(ZVBlock *block, ZVExecContext &ctxt, const void *value)
{
    // The string is itself the value, not a pointer to one, and null clears the link.
    // SetBlockString has already turned an empty text into null.
    return Memory(ctxt, ZVBlockSetLink(block, static_cast<ZVStringRef>(const_cast<void *>(value))));
}

bool ZVBlockPropSetImageSource(ZVBlock *block, ZVExecContext &ctxt, const void *value)
{
    return Memory(ctxt, ZVBlockSetImageSource(block, static_cast<ZVStringRef>(const_cast<void *>(value))));
}

bool ZVBlockPropSetMetadata(ZVBlock *block, ZVExecContext &ctxt, const void *value)
{
    return Memory(ctxt, ZVBlockSetMetadata(block, static_cast<ZVStringRef>(const_cast<void *>(value))));
}

// A bit in the block's own flags, with nothing to allocate, so it cannot fail and needs no
// context.
bool ZVBlockPropSetFlagged(ZVBlock *block, ZVExecContext &, const void *value)
{
    if (*static_cast<const uint8_t *>(value) != 0)
        block->flags |= kZVBlockFlagFlagged;
    else
        block->flags &= ~kZVBlockFlagFlagged;
    return true;
}

bool ZVBlockPropSetStyleKind(ZVBlock *block, ZVExecContext &ctxt, const void *value)
{
    const ZVBlockStyleKindValue &kind = *static_cast<const ZVBlockStyleKindValue *>(value);
    ZVTextStyle style = 0;
    // A block without its own style starts from the one it shows now, taken from the field.
    // Otherwise turning one kind on would drop the others: in a bold field, adding italic to such
    // a block must give bold and italic.
    if (!ZVBlockGetTextStyle(block, style))
        style = kind.default_style;
    ZVTextStyleSetKind(style, kind.kind, kind.on);
    return Memory(ctxt, ZVBlockSetTextStyle(block, true, style));
}

bool ZVParagraphSetRangeTextStyle(ZVParagraph *paragraph, ZVExecContext &ctxt, int32_t from, int32_t to,
                                  uint16_t style)
{
    // The address of the parameter is enough, since the operation has finished with it for every
    // block before this returns.
    return ZVParagraphSetBlockRange(paragraph, ctxt, from, to, ZVBlockPropSetTextStyle, &style);
}

bool ZVParagraphSetRangeTextFont(ZVParagraph *paragraph, ZVExecContext &ctxt, int32_t from, int32_t to,
                                 ZVStringRef font)
{
    return ZVParagraphSetBlockRange(paragraph, ctxt, from, to, ZVBlockPropSetTextFont, font);
}

bool ZVParagraphSetRangeTextSize(ZVParagraph *paragraph, ZVExecContext &ctxt, int32_t from, int32_t to,
                                 uint16_t size)
{
    // ZVBlockPropSetTextSize reads a uint32_t, so the 16-bit size is widened into a local first;
    // passing its own address would read past it. A size of 0 goes on as null, which clears.
    uint32_t value = size;
    return ZVParagraphSetBlockRange(paragraph, ctxt, from, to, ZVBlockPropSetTextSize, size != 0 ? &value : nullptr);
}

bool ZVParagraphSetRangeForeColor(ZVParagraph *paragraph, ZVExecContext &ctxt, int32_t from, int32_t to,
                                  const ZVColor *color)
{
    return ZVParagraphSetBlockRange(paragraph, ctxt, from, to, ZVBlockPropSetForeColor, color);
}

// ---- The style rows -------------------------------------------------------------------------------

namespace
{

// The numbers pass to and from the paragraph unchanged, in SetListStyle and GetListStyle, so they
// have to agree with the kZVListStyle values. Adding a style means a new row here with the
// paragraph's own number.
const ZVExecEnumTypeElementInfo kListStyles[] = {
    {"", 0, 0},           {"disc", 1, 0},        {"circle", 2, 0},      {"square", 3, 0},      {"decimal", 4, 0},
    {"lower latin", 5, 0}, {"upper latin", 6, 0}, {"lower roman", 7, 0}, {"upper roman", 8, 0}, {"skip", 9, 0},
};

} // namespace

const ZVExecEnumTypeInfo ZVListStyleTypeInfo = {"Interface.ListStyle", sizeof(kListStyles) / sizeof(kListStyles[0]),
                                                kListStyles};

namespace
{

// The accessors get their target untyped. Each row in this table family must be called with a
// ZVFieldChunkTarget, as nothing here can check it.
ZVFieldChunkTarget &TargetOf(void *target) { return *static_cast<ZVFieldChunkTarget *>(target); }

// Property words of the rows.
enum : uint32_t
{
    // These numbers key the rows at the end, and some are also used to read the same property from
    // the field when the effective value of a range is wanted, so they must be the field's own
    // property numbers.
    kForeColor = 237,
    kBackColor = 238,
    kBorderColor = 240,
    kHidden = 270,
    kBorderWidth = 273,
    kTextAlign = 295,
    kTextFont = 296,
    kTextSize = 298,
    kTextShift = 299,
    kDontWrap = 545,
    kFirstIndent = 548,
    kTabStops = 578,
    kHGrid = 582,
    kVGrid = 583,
    kLinkText = 586,
    kImageSource = 587,
    kMetadata = 588,
    kListStyle = 591,
    kListDepth = 592,
    kListIndent = 593,
    kListIndex = 594,
    kSpaceAbove = 595,
    kSpaceBelow = 596,
    kLeftIndent = 597,
    kRightIndent = 598,
    kPadding = 599,
    kTabAlign = 602,
    // Not stored on its own: widths are worked out from the tab stops when read and turned into
    // stops when set.
    kTabWidths = 603,
    kTextStyle = 654,
};

// ---- Paragraph values ---------------------------------------------------------------------------

bool Has(ZVParagraph *paragraph, uint32_t presence)
{
    // Attrs may be null for a paragraph without properties, so each getter asks this before it
    // reads a member. Presence says the paragraph has its own value, not that the value is on.
    return paragraph->attrs != nullptr && (paragraph->attrs->flags & presence) != 0;
}

// The paragraph's own field wins over the one passed in, and the latter serves when the owner is
// not a field. The answer may still be null, which the getters test for.
ZVField *FieldOf(ZVParagraph *paragraph, ZVField *field)
{
    ZVField *owner = ZVObjectAsField(paragraph->owner);
    return owner != nullptr ? owner : field;
}

bool FieldVGrid(ZVField *field) { return field != nullptr && (field->flags & kZVFieldFlagVGrid) != 0; }

// The effective vgrid: off for a list paragraph, else own, else the field's.
bool EffectiveVGrid(ZVParagraph *paragraph, ZVField *field)
{
    // Lists come first, so a vgrid of the paragraph or the field has no effect while there is a
    // list style; it counts again once the list style is gone.
    if (ZVParagraphGetListStyle(paragraph) != kZVListStyleNone)
        return false;
    if (Has(paragraph, kZVParagraphAttrVGrid))
        return (paragraph->attrs->switches & kZVParagraphSwitchVGrid) != 0;
    return FieldVGrid(field);
}

void GetTextAlignValue(ZVParagraph *p, ZVField *field, bool effective, ZVTextPropValue &r)
{
    r.has = Has(p, kZVParagraphAttrTextAlign) || effective;
    // The paragraph's alignment sits in bits 20 and 21 of its flags rather than in a slot of its
    // own, hence the shift and the mask of 3. The field's comes down from its own flag position to
    // the same 0 to 3.
    if (Has(p, kZVParagraphAttrTextAlign))
        r.number = int32_t((p->attrs->flags >> 20) & 3);
    else if (effective && field != nullptr)
        r.number = int32_t((field->flags & kZVFieldFlagTextAlignMask) >> kZVFieldFlagTextAlignShift);
}

void GetListStyleValue(ZVParagraph *p, ZVField *, bool, ZVTextPropValue &r)
{
    r.number = int32_t(ZVParagraphGetListStyle(p));
    r.has = true;
}

void GetListDepthValue(ZVParagraph *p, ZVField *, bool, ZVTextPropValue &r)
{
    // Outside a list there is no depth to report. The 1 added undoes the one
    // ZVParagraphPropSetListDepth took off, so a depth set as 3 reads as 3.
    r.has = ZVParagraphGetListStyle(p) != kZVListStyleNone;
    r.number = r.has ? int32_t(ZVParagraphGetListDepth(p)) + 1 : 0;
}

void GetListIndentValue(ZVParagraph *p, ZVField *, bool, ZVTextPropValue &r)
{
    r.has = Has(p, kZVParagraphAttrListIndent);
    // The slot is shared with the first indent, which may be negative; a list indent is read as
    // its size alone, so -20 answers 20.
    r.number = r.has ? (p->attrs->first_indent < 0 ? -p->attrs->first_indent : p->attrs->first_indent) : 0;
}

void GetListIndexValue(ZVParagraph *p, ZVField *, bool effective, ZVTextPropValue &r)
{
    r.has = Has(p, kZVParagraphAttrListIndex) || effective;
    r.number = ZVParagraphGetListIndex(p);
}

void GetFirstIndentValue(ZVParagraph *p, ZVField *field, bool effective, ZVTextPropValue &r)
{
    field = FieldOf(p, field);
    bool own = Has(p, kZVParagraphAttrFirstIndent);
    r.has = own || effective;
    // Tested before the paragraph's own value: with a vgrid in force and no list, the first indent
    // reads 0 even if one is stored. The stored number is kept and is read again when the vgrid
    // goes.
    if (ZVParagraphGetListStyle(p) == kZVListStyleNone &&
        (Has(p, kZVParagraphAttrVGrid) ? (p->attrs->switches & kZVParagraphSwitchVGrid) != 0 : FieldVGrid(field)))
        r.number = 0;
    else if (own)
        r.number = p->attrs->first_indent;
    else if (field != nullptr)
        r.number = field->indent;
}

// The attribute is a template argument because the rows need a plain function pointer of the
// getter type, with no room for a member to read. When unset the number is 0, which the effective
// form reports as a value and the other as none.
template <uint32_t Presence, int16_t ZVParagraphAttrs::*Field>
void GetInt16Value(ZVParagraph *p, ZVField *, bool effective, ZVTextPropValue &r)
{
    bool own = Has(p, Presence);
    r.has = own || effective;
    r.number = own ? p->attrs->*Field : 0;
}

template <uint32_t Presence, uint8_t ZVParagraphAttrs::*Field>
void GetByteValue(ZVParagraph *p, ZVField *, bool effective, ZVTextPropValue &r)
{
    bool own = Has(p, Presence);
    r.has = own || effective;
    r.number = own ? p->attrs->*Field : 0;
}

// The effective flag is ignored, so both colour rows of a paragraph answer its own colour or none.
// The pixel only carries the packed value into ZVColorUnpack and is cleared so that nobody takes
// it for part of the result.
template <uint32_t Presence, uint32_t ZVParagraphAttrs::*Field>
void GetColorValue(ZVParagraph *p, ZVField *, bool, ZVTextPropValue &r)
{
    r.has = Has(p, Presence);
    if (r.has)
    {
        r.color.pixel = p->attrs->*Field;
        ZVColorUnpack(r.color);
        r.color.pixel = 0;
    }
}

void GetTabStopsValue(ZVParagraph *p, ZVField *field, bool effective, ZVTextPropValue &r)
{
    field = FieldOf(p, field);
    // An own list without stops is treated as none and lets the field's through. In both branches
    // the list is borrowed, so GetTabs makes numbers of its own from it.
    if (Has(p, kZVParagraphAttrTabStops) && p->attrs->tab_count > 0)
    {
        r.has = true;
        r.tabs = p->attrs->tabs;
        r.count = p->attrs->tab_count;
    }
    else if (effective && field != nullptr)
    {
        uint16_t count = 0;
        bool vgrid = false;
        ZVFieldGetTabStops(field, r.tabs, count, vgrid);
        r.count = count;
        r.has = true;
    }
}

void GetTabAlignValue(ZVParagraph *p, ZVField *field, bool effective, ZVTextPropValue &r)
{
    field = FieldOf(p, field);
    if (Has(p, kZVParagraphAttrTabAlignments) && p->attrs->tab_alignment_count > 0)
    {
        r.has = true;
        r.codes = p->attrs->tab_alignments;
        r.count = p->attrs->tab_alignment_count;
    }
    else if (effective && field != nullptr && field->nalignments > 0)
    {
        r.has = true;
        r.codes = field->alignments;
        r.count = field->nalignments;
    }
}

// Shared by the three on and off properties. An own value wins even when it is off, so a paragraph
// can turn off what its field has on; the field is asked only for the effective reading.
template <uint32_t Presence, uint8_t Bit, uint32_t FieldFlag>
void GetSwitchValue(ZVParagraph *p, ZVField *field, bool effective, ZVTextPropValue &r)
{
    field = FieldOf(p, field);
    bool own = Has(p, Presence);
    r.has = own || effective;
    if (own)
        r.number = (p->attrs->switches & Bit) != 0;
    else if (effective && field != nullptr)
        r.number = (field->flags & FieldFlag) != 0;
}

void GetHGridValue(ZVParagraph *p, ZVField *field, bool effective, ZVTextPropValue &r)
{
    GetSwitchValue<kZVParagraphAttrHGrid, kZVParagraphSwitchHGrid, kZVFieldFlagHGrid>(p, field, effective, r);
}

void GetVGridValue(ZVParagraph *p, ZVField *field, bool effective, ZVTextPropValue &r)
{
    field = FieldOf(p, field);
    if (effective)
    {
        r.has = true;
        r.number = EffectiveVGrid(p, field);
        return;
    }
    // The paragraph's own reading, with the field kept out by the false. In a list an own vgrid is
    // still reported as present but reads as off, in line with EffectiveVGrid.
    GetSwitchValue<kZVParagraphAttrVGrid, kZVParagraphSwitchVGrid, kZVFieldFlagVGrid>(p, field, false, r);
    if (ZVParagraphGetListStyle(p) != kZVListStyleNone && r.has)
        r.number = 0;
}

void GetDontWrapValue(ZVParagraph *p, ZVField *field, bool effective, ZVTextPropValue &r)
{
    field = FieldOf(p, field);
    GetSwitchValue<kZVParagraphAttrDontWrap, kZVParagraphSwitchDontWrap, kZVFieldFlagDontWrap>(p, field, effective,
                                                                                            r);
    // Cells of a vgrid do not wrap, so this overrides both the own and the field's setting, and
    // does so for the plain reading as well as the effective one.
    if (EffectiveVGrid(p, field))
    {
        r.has = true;
        r.number = 1;
    }
}

void GetHiddenValue(ZVParagraph *p, ZVField *, bool, ZVTextPropValue &r)
{
    // Reported as present in each case, because a paragraph is either hidden or not and the row
    // has no way to say none.
    r.has = true;
    r.number = ZVParagraphIsHidden(p);
}

void GetMetadataValue(ZVParagraph *p, ZVField *, bool, ZVTextPropValue &r)
{
    r.has = Has(p, kZVParagraphAttrMetadata);
    r.string = r.has ? p->attrs->metadata : nullptr;
}

// ---- Paragraph rows -------------------------------------------------------------------------------

void GetParagraphs(void *target, bool effective, ZVParagraphPropGetter getter, uint8_t *r_mixed,
                   ZVTextPropValue &r_value)
{
    // Bridges a row to the range walk: the target supplies field, card and range, and the walk's
    // bool becomes the byte the script layer expects.
    ZVFieldChunkTarget &t = TargetOf(target);
    bool mixed = false;
    ZVFieldGetParagraphRange(t.field, t.card_id, t.start, t.end, effective, getter, mixed, r_value);
    *r_mixed = mixed ? 1 : 0;
}

bool SetParagraphs(ZVExecContext &ctxt, void *target, bool force, ZVParagraphPropSetter operation, const void *value)
{
    // The result may be dropped by the accessors, since the operations report a failure through
    // the context's status.
    ZVFieldChunkTarget &t = TargetOf(target);
    return ZVFieldSetParagraphRange(t.field, ctxt, t.card_id, t.start, t.end, force, operation, value);
}

// Optional numbers and booleans: the value goes into the slot, or none.
template <ZVParagraphPropGetter Getter, bool Effective>
void GetParagraphOptional(ZVExecContext &, void *target, uint8_t *r_mixed, void **x_value)
{
    // On the way in x_value points at a slot the caller provides; the number is written there, or
    // the pointer itself is set to null for none. A mixed range also answers null, with r_mixed
    // telling the two apart.
    ZVTextPropValue value;
    GetParagraphs(target, Effective, Getter, r_mixed, value);
    if (*r_mixed != 0 || !value.has)
        *x_value = nullptr;
    else
        *static_cast<int32_t *>(*x_value) = value.number;
}

// Differs from the number form only in what it writes: the slot of a boolean is one byte, so
// writing an int32_t there would run over it.
template <ZVParagraphPropGetter Getter, bool Effective>
void GetParagraphBoolOptional(ZVExecContext &, void *target, uint8_t *r_mixed, void **x_value)
{
    ZVTextPropValue value;
    GetParagraphs(target, Effective, Getter, r_mixed, value);
    if (*r_mixed != 0 || !value.has)
        *x_value = nullptr;
    else
        *static_cast<uint8_t *>(*x_value) = uint8_t(value.number != 0);
}

// The value is handed on as it came, null included, so each operation decides for itself what a
// null does. Force is chosen per row.
template <ZVParagraphPropSetter Operation, bool Force>
void SetParagraphOptional(ZVExecContext &ctxt, void *target, void *value)
{
    SetParagraphs(ctxt, target, Force, Operation, value);
}

template <bool Effective> void GetTextAlign(ZVExecContext &, void *target, uint8_t *r_mixed, void **x_value)
{
    ZVTextPropValue value;
    GetParagraphs(target, Effective, GetTextAlignValue, r_mixed, value);
    if (*r_mixed != 0 || !value.has)
        *x_value = nullptr;
    else
        *static_cast<int32_t *>(*x_value) = value.number << kZVFieldFlagTextAlignShift;
}

void SetTextAlign(ZVExecContext &ctxt, void *target, void *value)
{
    // Null must stay null and not become alignment 0: the first returns the paragraph to the
    // field's alignment, the second would pin it to one.
    int32_t align = value != nullptr ? *static_cast<int32_t *>(value) >> kZVFieldFlagTextAlignShift : 0;
    SetParagraphs(ctxt, target, true, ZVParagraphPropSetTextAlign, value != nullptr ? &align : nullptr);
}

void GetListStyle(ZVExecContext &, void *target, uint8_t *r_mixed, int32_t *r_value)
{
    ZVTextPropValue value;
    GetParagraphs(target, false, GetListStyleValue, r_mixed, value);
    *r_value = value.number;
}

void SetListStyle(ZVExecContext &ctxt, void *target, int32_t value)
{
    // The operation wants a pointer to an int32_t, and the parameter itself can serve, as the set
    // is finished before this returns.
    SetParagraphs(ctxt, target, true, ZVParagraphPropSetListStyle, &value);
}

void GetParagraphHidden(ZVExecContext &, void *target, uint8_t *r_mixed, void *r_value)
{
    ZVTextPropValue value;
    GetParagraphs(target, false, GetHiddenValue, r_mixed, value);
    *static_cast<uint8_t *>(r_value) = uint8_t(value.number != 0);
}

void SetParagraphHidden(ZVExecContext &ctxt, void *target, uint8_t value)
{
    SetParagraphs(ctxt, target, true, ZVParagraphPropSetHidden, &value);
}

void GetParagraphMetadata(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    uint8_t mixed = 0;
    ZVTextPropValue value;
    GetParagraphs(target, false, GetMetadataValue, &mixed, value);
    // The answer is retained for the caller, as the getter only borrowed it from the paragraph.
    // The row has no slot for mixed, so differing paragraphs read as empty.
    r_value = ZVValueRetain(mixed == 0 && value.string != nullptr ? value.string : ZVEmptyString);
}

void SetParagraphMetadata(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    // Not forced: scroll and selection stay as they are, and only the touched paragraphs are
    // reflowed.
    SetParagraphs(ctxt, target, false, ZVParagraphPropSetMetadata, value);
}

// Tab stops and widths as numbers; widths are the distances between stops.
template <bool Widths, bool Effective>
void GetTabs(ZVExecContext &ctxt, void *target, uint8_t *r_mixed, uint32_t *r_count, int32_t **r_elements)
{
    // Reads the stops in either case; widths differ only in the last step. Mixed and absent lists
    // both leave a count of 0 with no array.
    ZVTextPropValue value;
    GetParagraphs(target, Effective, GetTabStopsValue, r_mixed, value);
    *r_count = 0;
    *r_elements = nullptr;
    if (*r_mixed != 0 || !value.has || value.count == 0)
        return;
    // A new array is needed because the stops are 16-bit and borrowed; it passes to the caller
    // with the count.
    int32_t *numbers = nullptr;
    if (!ZVMemoryNewArray(value.count, numbers))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // Stops at 50, 120 and 200 read as widths 50, 70 and 80; the first width is measured from 0.
    // SetTabs adds them up to the same stops again.
    for (uint32_t i = 0; i < value.count; i++)
        numbers[i] = Widths ? int32_t(value.tabs[i]) - (i > 0 ? int32_t(value.tabs[i - 1]) : 0) : value.tabs[i];
    *r_count = value.count;
    *r_elements = numbers;
}

// Stops from a list: widths add to the stop before; a stop below the one before is taken as
// a width. A value above 65535 fails before any paragraph changes.
template <bool Widths> void SetTabs(ZVExecContext &ctxt, void *target, uint32_t count, int32_t *elements)
{
    // Filled completely before any paragraph is touched, so a bad element late in the list leaves
    // the text unchanged. It also has to outlive the set below, which reads its storage.
    std::vector<uint16_t> stops;
    int64_t previous = 0;
    // No more stops are taken than the 16-bit count of the paragraph can hold.
    for (uint32_t i = 0; i < count && i < 0xFFFF; i++)
    {
        // Wider than the elements, so that adding a large width to the stop before cannot overflow
        // ahead of the range test.
        int64_t number = elements[i];
        // Widths 50, 70, 80 give stops 50, 120, 200. In a list of stops 50, 120, 30 the 30 lies
        // below 120 and is taken as a width, giving 150, so the stored stops never fall.
        int64_t stop = Widths || number < previous ? previous + number : number;
        // A negative element fails as well, even where the sum would still be in range.
        if (number < 0 || stop > 65535)
        {
            ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyValueOutOfRange);
            return;
        }
        stops.push_back(uint16_t(stop));
        previous = stop;
    }
    ZVTextPropValue value;
    value.count = uint32_t(stops.size());
    value.tabs = stops.empty() ? nullptr : stops.data();
    SetParagraphs(ctxt, target, true, ZVParagraphPropSetTabStops, &value);
}

} // namespace

// ---- Tab alignments ("Interface.FieldTabAlignments") ---------------------------------------------

namespace
{

// The position of a word is its code, for parsing and formatting alike, so the order must not
// change and the bounds 4 and 3 used below go with it.
const char *const kTabAlignWords[4] = {"left", "center", "right", "justify"};

void TabAlignParse(ZVExecContext &ctxt, ZVStringRef text, void *r_buffer)
{
    ZVFieldTabAlignments &out = *static_cast<ZVFieldTabAlignments *>(r_buffer);
    uint32_t count = 0;
    ZVStringRef *items = nullptr;
    // Returns without writing to the buffer, which keeps the state its caller gave it.
    if (ZVStringIsEmpty(text))
        return;
    if (!ZVSplitStringList(text, ',', count, items))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // From here on the items must be freed on each way out, which is why a bad word below breaks
    // from the loop instead of returning.
    if (count == 0 || !ZVMemoryNewArray(count, out.codes))
    {
        ZVStringListFree(items, count);
        ctxt.status = kZVExecStatusError;
        return;
    }
    out.count = count;
    for (uint32_t i = 0; i < count; i++)
    {
        int32_t code = -1;
        // Case is ignored. "left,Right" gives the codes 0 and 2, and a word outside the table
        // leaves -1.
        for (int32_t w = 0; w < 4; w++)
            if (ZVStringIsEqualToCString(items[i], kTabAlignWords[w], kZVStringOptionCompareCaseless))
                code = w;
        if (code < 0)
        {
            // A failed parse is not freed by its caller.
            ZVMemoryDeleteArray(out.codes);
            // Cleared together with the count so that the buffer reads as an empty list and holds
            // no pointer to freed memory.
            out.codes = nullptr;
            out.count = 0;
            ctxt.status = kZVExecStatusError;
            break;
        }
        out.codes[i] = code;
    }
    ZVStringListFree(items, count);
}

void TabAlignFormat(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    ZVFieldTabAlignments &in = *static_cast<ZVFieldTabAlignments *>(buffer);
    std::string text;
    for (uint32_t i = 0; i < in.count; i++)
    {
        // Tested before the code is used as an index into the words. On failure r_text is not
        // written.
        if (in.codes[i] < 0 || in.codes[i] > 3)
        {
            ctxt.status = kZVExecStatusError;
            return;
        }
        if (i > 0)
            text += ',';
        text += kTabAlignWords[in.codes[i]];
    }
    if (!ZVStringCreateWithCString(text.c_str(), r_text))
        ctxt.status = kZVExecStatusError;
}

void TabAlignFree(ZVExecContext &, void *buffer)
{
    ZVFieldTabAlignments &in = *static_cast<ZVFieldTabAlignments *>(buffer);
    ZVMemoryDeleteArray(in.codes);
    // Pointer and count are reset as a pair, so that the buffer left behind does not claim codes
    // it no longer has.
    in.codes = nullptr;
    in.count = 0;
}

} // namespace

// Ties the three functions to the buffer's size. The codes in a buffer must come from
// ZVMemoryNewArray, because TabAlignFree deletes them as such an array; both the parse and
// GetTabAlign keep to this.
const ZVExecCustomTypeInfo ZVFieldTabAlignmentsTypeInfo = {"Interface.FieldTabAlignments", sizeof(ZVFieldTabAlignments),
                                                           TabAlignParse, TabAlignFormat, TabAlignFree};

namespace
{

template <bool Effective> void GetTabAlign(ZVExecContext &ctxt, void *target, uint8_t *r_mixed, void *r_buffer)
{
    ZVTextPropValue value;
    GetParagraphs(target, Effective, GetTabAlignValue, r_mixed, value);
    ZVFieldTabAlignments &out = *static_cast<ZVFieldTabAlignments *>(r_buffer);
    // Mixed and absent lists leave the buffer as it came; r_mixed has been written by then and
    // tells the caller which it was.
    if (*r_mixed != 0 || value.count == 0)
        return;
    // Copied rather than pointed at: the codes in value belong to the paragraph or field, and
    // TabAlignFree would delete them there.
    if (!ZVMemoryNewArray(value.count, out.codes))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    for (uint32_t i = 0; i < value.count; i++)
        out.codes[i] = value.codes[i];
    out.count = value.count;
}

void SetTabAlign(ZVExecContext &ctxt, void *target, void *buffer)
{
    ZVFieldTabAlignments &in = *static_cast<ZVFieldTabAlignments *>(buffer);
    // Only a wrapper around the caller's array, to give the operation list and count in one
    // pointer; the buffer keeps its array.
    ZVTextPropValue value;
    value.codes = in.codes;
    value.count = in.count;
    SetParagraphs(ctxt, target, true, ZVParagraphPropSetTabAlign, &value);
}

// Colours answer without a name; empty when there is none.
void FillColor(const ZVTextPropValue &value, void *r_buffer)
{
    ZVNamedColor &out = *static_cast<ZVNamedColor *>(r_buffer);
    if (!value.has)
    {
        // An empty name means there is no colour, and ColorOf reads it in the same way when a
        // colour is set. The colour is not written then, so a reader must look at the name first.
        out.name = ZVValueRetain(ZVEmptyString);
        return;
    }
    // A null name marks the colour itself as the answer; only a present, empty name stands for
    // none.
    out.name = nullptr;
    out.color = value.color;
}

template <ZVParagraphPropGetter Getter>
void GetParagraphColor(ZVExecContext &, void *target, uint8_t *r_mixed, void *r_buffer)
{
    // For a mixed range the buffer is left alone and only r_mixed speaks.
    ZVTextPropValue value;
    GetParagraphs(target, false, Getter, r_mixed, value);
    if (*r_mixed == 0)
        FillColor(value, r_buffer);
}

// An empty name clears.
const ZVColor *ColorOf(void *buffer)
{
    ZVNamedColor &in = *static_cast<ZVNamedColor *>(buffer);
    if (in.name != nullptr && ZVStringIsEmpty(in.name))
        return nullptr;
    // Points into the caller's buffer, so it is good only while that buffer is; the setters use it
    // up within the call.
    return &in.color;
}

template <ZVParagraphPropSetter Operation, bool Force>
void SetParagraphColor(ZVExecContext &ctxt, void *target, void *buffer)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    SetParagraphs(ctxt, target, Force, Operation, ColorOf(buffer));
    // A set that was not forced is drawn again here as a whole, unless the context holds an error.
    // Forced ones get their redraw from the end step.
    if (!Force && !ZVExecContextHasError(ctxt))
        ZVFieldRedrawAll(t.field);
}

// ---- Block values and rows --------------------------------------------------------------------------

void GetBlockFont(ZVBlock *block, const void *, ZVTextPropValue &r)
{
    ZVNameRef name = nullptr;
    // The flag is asked first, so a block that takes its font from the field counts as unset. The
    // string is borrowed from the name and must be retained by whoever keeps it.
    r.has = (block->flags & kZVBlockFlagFontName) != 0 && ZVBlockGetFontName(block, name) && name != nullptr;
    r.string = r.has ? ZVNameGetString(name) : nullptr;
}

void GetBlockSize(ZVBlock *block, const void *, ZVTextPropValue &r)
{
    // When unset the number is put to 0 and not left as found, so that two unset blocks compare
    // equal. The getters for style and shift do the same.
    uint16_t size = 0;
    r.has = ZVBlockGetTextSize(block, size);
    r.number = r.has ? size : 0;
}

void GetBlockStyle(ZVBlock *block, const void *, ZVTextPropValue &r)
{
    ZVTextStyle style = 0;
    r.has = ZVBlockGetTextStyle(block, style);
    r.number = r.has ? style : 0;
}

void GetBlockShift(ZVBlock *block, const void *, ZVTextPropValue &r)
{
    int16_t shift = 0;
    r.has = ZVBlockGetShift(block, shift);
    r.number = r.has ? shift : 0;
}

void GetBlockForeColor(ZVBlock *block, const void *, ZVTextPropValue &r)
{
    ZVColor *color = nullptr;
    r.has = ZVBlockGetForeColor(block, color) && color != nullptr;
    if (r.has)
        r.color = ZVColor{0, color->red, color->green, color->blue, 0};
}

void GetBlockBackColor(ZVBlock *block, const void *, ZVTextPropValue &r)
{
    ZVColor *color = nullptr;
    r.has = ZVBlockGetBackColor(block, color) && color != nullptr;
    if (r.has)
        r.color = ZVColor{0, color->red, color->green, color->blue, 0};
}

void GetBlockLink(ZVBlock *block, const void *, ZVTextPropValue &r)
{
    // A missing link is a null string, so presence follows from the pointer. Image source and
    // metadata work alike.
    r.string = ZVBlockGetLink(block);
    r.has = r.string != nullptr;
}

void GetBlockImageSource(ZVBlock *block, const void *, ZVTextPropValue &r)
{
    r.string = ZVBlockGetImageSource(block);
    r.has = r.string != nullptr;
}

void GetBlockMetadata(ZVBlock *block, const void *, ZVTextPropValue &r)
{
    r.string = ZVBlockGetMetadata(block);
    r.has = r.string != nullptr;
}

void GetBlocks(void *target, ZVBlockPropGetter getter, const ZVTextPropValue *default_value, bool only_first,
               uint8_t *r_mixed, ZVTextPropValue &r_value, const void *key = nullptr)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    bool mixed = false;
    ZVFieldGetBlockRange(t.field, t.card_id, t.start, t.end, getter, key, default_value, only_first, mixed, r_value);
    // Readers of the first block alone pass null here, since one block cannot be mixed.
    if (r_mixed != nullptr)
        *r_mixed = mixed ? 1 : 0;
}

void SetBlocks(ZVExecContext &ctxt, void *target, bool force, ZVBlockPropSetter operation, const void *value)
{
    ZVFieldChunkTarget &t = TargetOf(target);
    // The result is dropped, as failures of the operations are already in the context's status.
    ZVFieldSetBlockRange(t.field, ctxt, t.card_id, t.start, t.end, force, operation, value);
}

// The field's effective value of a property, read as scripts read it.
bool FieldEffectiveText(ZVExecContext &ctxt, ZVField *field, uint32_t property, ZVStringRef &r_text)
{
    ZVExecValue value;
    value.type = kZVExecValueTagNone;
    r_text = nullptr;
    // The property goes through the same reading that scripts use, so inheritance by the field is
    // taken care of there. On success the text in r_text is the caller's to release.
    if (!ZVObjectReadProperty(field, ctxt, 0, property, nullptr, true, value))
        return false;
    bool ok = ZVExecValueConvert(ctxt, value.type, &value, kZVExecValueTagStringRef, &r_text);
    return ok && r_text != nullptr;
}

uint16_t FieldEffectiveStyle(ZVField *field)
{
    ZVNameRef name = nullptr;
    uint16_t size = 0, style = 0;
    ZVObjectGetInheritedFontAttrs(field, name, size, style);
    // The name comes back as a reference of our own though only the style is wanted, so it is
    // released here.
    ZVValueRelease(name);
    // A style of 0 is replaced, so callers get one that is not 0 and can compare it with the
    // styles set on blocks.
    return style != 0 ? style : 0x55;
}

template <bool Effective> void GetTextFont(ZVExecContext &ctxt, void *target, uint8_t *r_mixed, void **x_value)
{
    ZVStringRef font = nullptr;
    ZVTextPropValue fallback;
    // The first operand is known from the template argument, so the plain reading does not ask the
    // field at all.
    if (Effective && FieldEffectiveText(ctxt, TargetOf(target).field, kTextFont, font))
    {
        fallback.has = true;
        fallback.string = font;
    }
    ZVTextPropValue value;
    // A null default, not an unset one, keeps the plain reading strict: a block with the font
    // beside one without is then mixed, even if the field has that same font.
    GetBlocks(target, GetBlockFont, Effective ? &fallback : nullptr, false, r_mixed, value);
    if (*r_mixed != 0 || !value.has)
        *x_value = nullptr;
    else
        *static_cast<ZVStringRef *>(*x_value) = ZVValueRetain(value.string);
    // Released last, because value.string may be this very string when no block has its own font;
    // the retain above gives the caller a separate reference first.
    ZVValueRelease(font);
}

void SetTextFont(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    SetBlocks(ctxt, target, true, ZVBlockPropSetTextFont, value);
}

template <bool Effective> void GetTextSize(ZVExecContext &ctxt, void *target, uint8_t *r_mixed, void **x_value)
{
    ZVTextPropValue fallback;
    ZVStringRef text = nullptr;
    uint32_t size = 0;
    // The size comes from the field as text and is turned into a number; if either step fails
    // there is no fallback value to compare with.
    if (Effective && FieldEffectiveText(ctxt, TargetOf(target).field, kTextSize, text) &&
        ZVExecValueTextToNumeric(ctxt, text, kZVExecValueTagUInt, &size))
    {
        fallback.has = true;
        fallback.number = int32_t(size);
    }
    ZVValueRelease(text);
    ZVTextPropValue value;
    GetBlocks(target, GetBlockSize, Effective ? &fallback : nullptr, false, r_mixed, value);
    if (*r_mixed != 0 || !value.has)
        *x_value = nullptr;
    else
        *static_cast<uint32_t *>(*x_value) = uint32_t(value.number);
}

void SetTextSize(ZVExecContext &ctxt, void *target, void *value)
{
    SetBlocks(ctxt, target, true, ZVBlockPropSetTextSize, value);
}

template <bool Effective> void GetTextShift(ZVExecContext &, void *target, uint8_t *r_mixed, void **x_value)
{
    ZVTextPropValue fallback;
    // There is no shift to inherit from the field, so the effective default is simply 0, the
    // number this value starts with.
    fallback.has = true;
    ZVTextPropValue value;
    GetBlocks(target, GetBlockShift, Effective ? &fallback : nullptr, false, r_mixed, value);
    if (*r_mixed != 0 || !value.has)
        *x_value = nullptr;
    else
        *static_cast<int32_t *>(*x_value) = value.number;
}

void SetTextShift(ZVExecContext &ctxt, void *target, void *value)
{
    SetBlocks(ctxt, target, true, ZVBlockPropSetTextShift, value);
}

template <bool Effective> void GetTextStyle(ZVExecContext &, void *target, uint8_t *r_mixed, void *r_buffer)
{
    ZVTextPropValue fallback;
    fallback.has = true;
    // Needed only for the effective form; the plain one passes no default below, and the 0 is then
    // not looked at.
    fallback.number = Effective ? FieldEffectiveStyle(TargetOf(target).field) : 0;
    ZVTextPropValue value;
    GetBlocks(target, GetBlockStyle, Effective ? &fallback : nullptr, false, r_mixed, value);
    *static_cast<uint16_t *>(r_buffer) = uint16_t(value.has ? value.number : 0);
}

void SetTextStyle(ZVExecContext &ctxt, void *target, void *buffer)
{
    // Not forced: the touched paragraphs are reflowed one at a time, and scroll and selection stay
    // as they are.
    SetBlocks(ctxt, target, false, ZVBlockPropSetTextStyle, buffer);
}

// textStyle[kind]: the index must name one style kind, else the statement fails quietly.
bool StyleKindOf(void *target, ZVTextStyleKind &r_kind)
{
    // The index is the word in the brackets, taken from the target rather than passed as an
    // argument. It can be null, which is refused in the same way as an unknown word.
    ZVNameRef index = TargetOf(target).index;
    return index != nullptr && ZVTextStyleKindFromName(nullptr, ZVNameGetString(index), r_kind);
}

void GetBlockStyleKind(ZVBlock *block, const void *key, ZVTextPropValue &r)
{
    ZVTextStyle style = 0;
    r.has = ZVBlockGetTextStyle(block, style);
    // Compares one kind instead of the whole style, so blocks that are bold and bold italic are
    // not mixed when asked about bold. The key points at the kind wanted.
    r.number = r.has && ZVTextStyleHasKind(style, *static_cast<const ZVTextStyleKind *>(key));
}

template <bool Effective> void GetStyleKind(ZVExecContext &ctxt, void *target, uint8_t *r_mixed, void **x_value)
{
    ZVTextStyleKind kind = 0;
    if (!StyleKindOf(target, kind))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    ZVTextPropValue fallback;
    fallback.has = true;
    // Reduced to the one kind as the block getter does, so both sides of the comparison are 0 or
    // 1.
    fallback.number = ZVTextStyleHasKind(FieldEffectiveStyle(TargetOf(target).field), kind);
    ZVTextPropValue value;
    // The key is the address of a local, which is enough because the walk does not keep it.
    GetBlocks(target, GetBlockStyleKind, Effective ? &fallback : nullptr, false, r_mixed, value, &kind);
    if (*r_mixed != 0 || !value.has)
        *x_value = nullptr;
    else
        *static_cast<uint8_t *>(*x_value) = uint8_t(value.number != 0);
}

void SetStyleKind(ZVExecContext &ctxt, void *target, void *value)
{
    ZVBlockStyleKindValue kind = {0, false, 0};
    if (!StyleKindOf(target, kind.kind))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // A null value turns the kind off; it does not remove the blocks' styles.
    kind.on = value != nullptr && *static_cast<uint8_t *>(value) != 0;
    // Read once before the walk and carried along, for blocks that have no style of their own to
    // start from.
    kind.default_style = FieldEffectiveStyle(TargetOf(target).field);
    SetBlocks(ctxt, target, false, ZVBlockPropSetStyleKind, &kind);
}

template <ZVBlockPropGetter Getter, uint32_t Property, bool Effective>
void GetBlockColor(ZVExecContext &ctxt, void *target, uint8_t *r_mixed, void *r_buffer)
{
    ZVTextPropValue fallback;
    if (Effective)
    {
        ZVStringRef text = nullptr;
        // Without the field's colour there is nothing to compare with, so the answer is given up
        // before r_mixed or the buffer is written.
        if (!FieldEffectiveText(ctxt, TargetOf(target).field, Property, text))
            return;
        // Starts with no name and zero components. The colour is carried on by value, and the
        // parsed text and name are given up here.
        ZVNamedColor color = {nullptr, ZVColor{0, 0, 0, 0, 0}};
        ZVColorPropertyParse(ctxt, text, color);
        ZVValueRelease(text);
        ZVColorPropertyFree(ctxt, color);
        fallback.has = true;
        fallback.color = ZVColor{0, color.color.red, color.color.green, color.color.blue, 0};
    }
    ZVTextPropValue value;
    GetBlocks(target, Getter, Effective ? &fallback : nullptr, false, r_mixed, value);
    if (*r_mixed == 0)
        FillColor(value, r_buffer);
}

template <ZVBlockPropSetter Operation> void SetBlockColor(ZVExecContext &ctxt, void *target, void *buffer)
{
    SetBlocks(ctxt, target, false, Operation, ColorOf(buffer));
    // Drawn again as a whole after the set, since a colour can change the look without moving any
    // line.
    if (!ZVExecContextHasError(ctxt))
        ZVFieldRedrawAll(TargetOf(target).field);
}

// Link, image source and metadata read the block at the start only.
template <ZVBlockPropGetter Getter> void GetFirstBlockString(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVTextPropValue value;
    // Reads a single block with no default, so a long range whose later blocks differ still
    // answers the text found at its start.
    GetBlocks(target, Getter, nullptr, true, nullptr, value);
    r_value = ZVValueRetain(value.string != nullptr ? value.string : ZVEmptyString);
}

template <ZVBlockPropSetter Operation> void SetBlockString(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    // Empty becomes null here, once for all the string setters, because the block operations take
    // null as the way to clear.
    SetBlocks(ctxt, target, false, Operation, value != nullptr && !ZVStringIsEmpty(value) ? value : nullptr);
}

// Only the first character, and only of a range that holds one.
void SetImageSource(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    // A copy, so that cutting the range to one character does not change the caller's target.
    ZVFieldChunkTarget t = TargetOf(target);
    if (t.end <= t.start)
        return;
    // A range of 4 to 9 becomes 4 to 5: an image takes the place of its block's text, and a longer
    // range would hide the characters after the first.
    t.end = t.start + 1;
    ZVFieldSetBlockRange(t.field, ctxt, t.card_id, t.start, t.end, true, ZVBlockPropSetImageSource,
                         value != nullptr && !ZVStringIsEmpty(value) ? value : nullptr);
}

} // namespace

// Level 2: the paragraphs of a range.
const ZVPropertyInfo ZVFieldParagraphRows[] = {
    {kMetadata, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorCast(GetParagraphMetadata),
     ZVPropertyAccessorCast(SetParagraphMetadata), false, false, 0},
    {kListStyle, false, kZVPropertyTypeMixedEnum, &ZVListStyleTypeInfo, ZVPropertyAccessorCast(GetListStyle),
     ZVPropertyAccessorCast(SetListStyle), false, false, 0},
    {kListDepth, false, kZVPropertyTypeMixedOptionalUInt16, nullptr,
     ZVPropertyAccessorCast(GetParagraphOptional<GetListDepthValue, false>),
     ZVPropertyAccessorCast(SetParagraphOptional<ZVParagraphPropSetListDepth, true>), false, false, 0},
    {kListIndent, false, kZVPropertyTypeMixedOptionalInt16, nullptr,
     ZVPropertyAccessorCast(GetParagraphOptional<GetListIndentValue, false>),
     ZVPropertyAccessorCast(SetParagraphOptional<ZVParagraphPropSetListIndent, true>), false, false, 0},
#define PARAGRAPH_PAIR(id, type, value_getter, setter_op)                                                         \
    {id, false, type, nullptr, ZVPropertyAccessorCast(GetParagraphOptional<value_getter, false>),                \
     ZVPropertyAccessorCast(SetParagraphOptional<setter_op, true>), true, false, 0},                             \
        {id, true, type, nullptr, ZVPropertyAccessorCast(GetParagraphOptional<value_getter, true>), nullptr, true, \
         false, 0}
#define PARAGRAPH_BOOL_PAIR(id, value_getter, setter_op)                                                          \
    {id, false, kZVPropertyTypeMixedOptionalBool, nullptr,                                                         \
     ZVPropertyAccessorCast(GetParagraphBoolOptional<value_getter, false>),                                        \
     ZVPropertyAccessorCast(SetParagraphOptional<setter_op, true>), true, false, 0},                              \
        {id, true, kZVPropertyTypeMixedOptionalBool, nullptr,                                                      \
         ZVPropertyAccessorCast(GetParagraphBoolOptional<value_getter, true>), nullptr, true, false, 0}
    PARAGRAPH_PAIR(kListIndex, kZVPropertyTypeMixedOptionalUInt16, GetListIndexValue, ZVParagraphPropSetListIndex),
    PARAGRAPH_PAIR(kFirstIndent, kZVPropertyTypeMixedOptionalInt16, GetFirstIndentValue,
                   ZVParagraphPropSetFirstIndent),
    PARAGRAPH_PAIR(kLeftIndent, kZVPropertyTypeMixedOptionalInt16,
                   (GetInt16Value<kZVParagraphAttrLeftIndent, &ZVParagraphAttrs::left_indent>),
                   ZVParagraphPropSetLeftIndent),
    PARAGRAPH_PAIR(kRightIndent, kZVPropertyTypeMixedOptionalInt16,
                   (GetInt16Value<kZVParagraphAttrRightIndent, &ZVParagraphAttrs::right_indent>),
                   ZVParagraphPropSetRightIndent),
    {kTextAlign, false, kZVPropertyTypeMixedOptionalEnum, &ZVTextAlignTypeInfo,
     ZVPropertyAccessorCast(GetTextAlign<false>), ZVPropertyAccessorCast(SetTextAlign), true, false, 0},
    {kTextAlign, true, kZVPropertyTypeMixedOptionalEnum, &ZVTextAlignTypeInfo,
     ZVPropertyAccessorCast(GetTextAlign<true>), nullptr, true, false, 0},
    PARAGRAPH_PAIR(kSpaceAbove, kZVPropertyTypeMixedOptionalUInt16,
                   (GetInt16Value<kZVParagraphAttrSpaceAbove, &ZVParagraphAttrs::space_above>),
                   ZVParagraphPropSetSpaceAbove),
    PARAGRAPH_PAIR(kSpaceBelow, kZVPropertyTypeMixedOptionalUInt16,
                   (GetInt16Value<kZVParagraphAttrSpaceBelow, &ZVParagraphAttrs::space_below>),
                   ZVParagraphPropSetSpaceBelow),
    {kTabStops, false, kZVPropertyTypeMixedItemsOfInteger, nullptr, ZVPropertyAccessorCast(GetTabs<false, false>),
     ZVPropertyAccessorCast(SetTabs<false>), true, false, 0},
    {kTabStops, true, kZVPropertyTypeMixedItemsOfInteger, nullptr, ZVPropertyAccessorCast(GetTabs<false, true>),
     nullptr, true, false, 0},
    {kTabAlign, false, kZVPropertyTypeMixedCustom, &ZVFieldTabAlignmentsTypeInfo,
     ZVPropertyAccessorCast(GetTabAlign<false>), ZVPropertyAccessorCast(SetTabAlign), true, false, 0},
    {kTabAlign, true, kZVPropertyTypeMixedCustom, &ZVFieldTabAlignmentsTypeInfo,
     ZVPropertyAccessorCast(GetTabAlign<true>), nullptr, true, false, 0},
    PARAGRAPH_PAIR(kBorderWidth, kZVPropertyTypeMixedOptionalUInt8,
                   (GetByteValue<kZVParagraphAttrBorderWidth, &ZVParagraphAttrs::border_width>),
                   ZVParagraphPropSetBorderWidth),
    {kBackColor, false, kZVPropertyTypeMixedCustom, &ZVNamedColorTypeInfo,
     ZVPropertyAccessorCast(
         GetParagraphColor<GetColorValue<kZVParagraphAttrBackColor, &ZVParagraphAttrs::background_color>>),
     ZVPropertyAccessorCast(SetParagraphColor<ZVParagraphPropSetBackColor, false>), true, false, 0},
    {kBackColor, true, kZVPropertyTypeMixedCustom, &ZVNamedColorTypeInfo,
     ZVPropertyAccessorCast(
         GetParagraphColor<GetColorValue<kZVParagraphAttrBackColor, &ZVParagraphAttrs::background_color>>),
     nullptr, true, false, 0},
    {kBorderColor, false, kZVPropertyTypeMixedCustom, &ZVNamedColorTypeInfo,
     ZVPropertyAccessorCast(
         GetParagraphColor<GetColorValue<kZVParagraphAttrBorderColor, &ZVParagraphAttrs::border_color>>),
     ZVPropertyAccessorCast(SetParagraphColor<ZVParagraphPropSetBorderColor, true>), true, false, 0},
    {kBorderColor, true, kZVPropertyTypeMixedCustom, &ZVNamedColorTypeInfo,
     ZVPropertyAccessorCast(
         GetParagraphColor<GetColorValue<kZVParagraphAttrBorderColor, &ZVParagraphAttrs::border_color>>),
     nullptr, true, false, 0},
    PARAGRAPH_BOOL_PAIR(kHGrid, GetHGridValue, ZVParagraphPropSetHGrid),
    PARAGRAPH_BOOL_PAIR(kVGrid, GetVGridValue, ZVParagraphPropSetVGrid),
    PARAGRAPH_BOOL_PAIR(kDontWrap, GetDontWrapValue, ZVParagraphPropSetDontWrap),
    PARAGRAPH_PAIR(kPadding, kZVPropertyTypeMixedOptionalUInt8,
                   (GetByteValue<kZVParagraphAttrPadding, &ZVParagraphAttrs::padding>), ZVParagraphPropSetPadding),
    {kTabWidths, false, kZVPropertyTypeMixedItemsOfInteger, nullptr, ZVPropertyAccessorCast(GetTabs<true, false>),
     ZVPropertyAccessorCast(SetTabs<true>), true, false, 0},
    {kTabWidths, true, kZVPropertyTypeMixedItemsOfInteger, nullptr, ZVPropertyAccessorCast(GetTabs<true, true>),
     nullptr, true, false, 0},
    {kHidden, false, kZVPropertyTypeMixedBool, nullptr, ZVPropertyAccessorCast(GetParagraphHidden),
     ZVPropertyAccessorCast(SetParagraphHidden), false, false, 0},
#undef PARAGRAPH_PAIR
#undef PARAGRAPH_BOOL_PAIR
};
// In the table above, a row whose second field is true is the effective reading and has no setter;
// the plain row with the same number does the setting. The two pair macros write both rows, so a
// property with a pair must keep its getter valid for either form.
const uint32_t ZVFieldParagraphRowCount = sizeof(ZVFieldParagraphRows) / sizeof(ZVFieldParagraphRows[0]);

// Level 1 styles: the characters of a range.
const ZVPropertyInfo ZVFieldCharacterStyleRows[] = {
    {kLinkText, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorCast(GetFirstBlockString<GetBlockLink>),
     ZVPropertyAccessorCast(SetBlockString<ZVBlockPropSetLinkText>), false, false, 0},
    {kImageSource, false, kZVPropertyTypeString, nullptr,
     ZVPropertyAccessorCast(GetFirstBlockString<GetBlockImageSource>), ZVPropertyAccessorCast(SetImageSource), false,
     false, 0},
    {kMetadata, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorCast(GetFirstBlockString<GetBlockMetadata>),
     ZVPropertyAccessorCast(SetBlockString<ZVBlockPropSetMetadata>), false, false, 0},
    {kForeColor, false, kZVPropertyTypeMixedCustom, &ZVNamedColorTypeInfo,
     ZVPropertyAccessorCast(GetBlockColor<GetBlockForeColor, kForeColor, false>),
     ZVPropertyAccessorCast(SetBlockColor<ZVBlockPropSetForeColor>), true, false, 0},
    {kForeColor, true, kZVPropertyTypeMixedCustom, &ZVNamedColorTypeInfo,
     ZVPropertyAccessorCast(GetBlockColor<GetBlockForeColor, kForeColor, true>), nullptr, true, false, 0},
    {kBackColor, false, kZVPropertyTypeMixedCustom, &ZVNamedColorTypeInfo,
     ZVPropertyAccessorCast(GetBlockColor<GetBlockBackColor, kBackColor, false>),
     ZVPropertyAccessorCast(SetBlockColor<ZVBlockPropSetBackColor>), true, false, 0},
    {kBackColor, true, kZVPropertyTypeMixedCustom, &ZVNamedColorTypeInfo,
     ZVPropertyAccessorCast(GetBlockColor<GetBlockBackColor, kBackColor, true>), nullptr, true, false, 0},
    {kTextFont, false, kZVPropertyTypeMixedOptionalString, nullptr, ZVPropertyAccessorCast(GetTextFont<false>),
     ZVPropertyAccessorCast(SetTextFont), true, false, 0},
    {kTextFont, true, kZVPropertyTypeMixedOptionalString, nullptr, ZVPropertyAccessorCast(GetTextFont<true>), nullptr,
     true, false, 0},
    {kTextSize, false, kZVPropertyTypeMixedOptionalUInt16, nullptr, ZVPropertyAccessorCast(GetTextSize<false>),
     ZVPropertyAccessorCast(SetTextSize), true, false, 0},
    {kTextSize, true, kZVPropertyTypeMixedOptionalUInt16, nullptr, ZVPropertyAccessorCast(GetTextSize<true>), nullptr,
     true, false, 0},
    {kTextStyle, false, kZVPropertyTypeMixedCustom, &ZVTextStyleTypeInfo, ZVPropertyAccessorCast(GetTextStyle<false>),
     ZVPropertyAccessorCast(SetTextStyle), true, false, 0},
    {kTextStyle, true, kZVPropertyTypeMixedCustom, &ZVTextStyleTypeInfo, ZVPropertyAccessorCast(GetTextStyle<true>),
     nullptr, true, false, 0},
    {kTextShift, false, kZVPropertyTypeMixedOptionalInt16, nullptr, ZVPropertyAccessorCast(GetTextShift<false>),
     ZVPropertyAccessorCast(SetTextShift), true, false, 0},
    {kTextShift, true, kZVPropertyTypeMixedOptionalInt16, nullptr, ZVPropertyAccessorCast(GetTextShift<true>),
     nullptr, true, false, 0},
    {kTextStyle, false, kZVPropertyTypeMixedOptionalBool, nullptr, ZVPropertyAccessorCast(GetStyleKind<false>),
     ZVPropertyAccessorCast(SetStyleKind), true, true, 0},
    {kTextStyle, true, kZVPropertyTypeMixedOptionalBool, nullptr, ZVPropertyAccessorCast(GetStyleKind<true>),
     nullptr, true, true, 0},
};
// The text style stands in the table twice over: as the whole style, and with the index flag as a
// single kind, which is served by GetStyleKind and SetStyleKind. A lookup must therefore go by
// number, effective flag and index flag together.
const uint32_t ZVFieldCharacterStyleRowCount = sizeof(ZVFieldCharacterStyleRows) / sizeof(ZVFieldCharacterStyleRows[0]);
