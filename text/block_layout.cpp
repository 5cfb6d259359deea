// Measuring, fitting and hit testing of text blocks. Widths are measured in the block's font
// under the device transform of the field's stack and cached in the block; fitting walks the
// block word by word (a word ends where ZVTextCanBreakBetween allows a break) and stops at the
// first word that overflows.
#include "text/block_layout.h"

#include "foundation/foundation.h"
#include "graphics/drawing_context.h"
#include "objects/object.h"
#include "text/field_settings.h"
#include "text/line.h"
#include "text/paragraph.h"

#include <cmath>

namespace
{

// The text belongs to the paragraph and is borrowed here. Block positions are indices into it, not
// into the block's own range.
ZVStringRef Text(ZVBlock *block)
{
    ZVParagraph *paragraph = block->paragraph();
    return paragraph != nullptr ? paragraph->text : nullptr;
}

// Gives 0 for an index outside the text, so callers may probe one unit before or after a range
// without checking bounds first.
unichar_t UnitAt(ZVBlock *block, int32_t index)
{
    ZVStringRef text = Text(block);
    if (text == nullptr || index < 0 || uint32_t(index) >= ZVStringGetLength(text))
        return 0;
    return ZVStringGetCharAtIndex(text, uint32_t(index));
}

bool IsHigh(unichar_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLow(unichar_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// The code point at the index and its length in units (a surrogate pair counts as one).
codepoint_t CodepointAt(ZVBlock *block, int32_t index, int32_t &r_units)
{
    // The low half is read from the paragraph's text, so a pair may reach past the end of the
    // block. A surrogate without its partner comes back unchanged, as one unit.
    unichar_t unit = UnitAt(block, index);
    r_units = 1;
    if (IsHigh(unit))
    {
        unichar_t low = UnitAt(block, index + 1);
        if (IsLow(low))
        {
            r_units = 2;
            return ZVUnicodeSurrogatesToCodepoint(unit, low);
        }
    }
    return unit;
}

bool IsLastOfParagraph(ZVBlock *block)
{
    // Blocks form a ring, so the last one is the one whose next is the paragraph's head. A block
    // without a paragraph counts as last.
    ZVParagraph *paragraph = block->paragraph();
    return paragraph == nullptr || block->next_block() == paragraph->blocks;
}

bool IsLastOfSegment(ZVBlock *block)
{
    ZVSegment *segment = block->segment();
    return segment != nullptr && segment->last_block == block;
}

const ZVFieldSettings &Settings(ZVBlock *block)
{
    ZVParagraph *paragraph = block->paragraph();
    return ZVFieldSettingsGet(paragraph != nullptr ? paragraph->owner : nullptr);
}

float MeasureUnits(ZVBlock *block, int32_t start, int32_t count)
{
    // No font (the block or its paragraph is not open) measures as 0 rather than failing.
    ZVFont *font = count > 0 ? ZVBlockGetFont(block) : nullptr;
    if (font == nullptr)
        return 0;
    ZVTextLayoutSteps += uint64_t(count);
    return float(ZVFontMeasureTextRange(font, Text(block), uint32_t(start), uint32_t(count),
                                        Settings(block).device_transform));
}

// The x of the block from its segment's content left, or 0 out of one.
float BlockX(ZVBlock *block)
{
    ZVSegment *segment = block->segment();
    return segment != nullptr ? ZVSegmentGetBlockX(segment, block) : 0;
}

} // namespace

// Running count of the text units measured, plus those examined by ZVBlockFindLineBreak.
uint64_t ZVTextLayoutSteps = 0;

ZVObject *ZVBlockGetImage(ZVBlock *block)
{
    // May be none even with the flag set, as long as the source is not resolved; the block is then
    // measured as text.
    return block->attrs != nullptr && (block->flags & kZVBlockFlagImageSource) != 0 ? block->attrs->image : nullptr;
}

// ---- Metrics -------------------------------------------------------------------------------------

uint16_t ZVBlockGetAscent(ZVBlock *block)
{
    // A positive shift moves the block down: it is taken from the ascent and added to the descent.
    // With a font ascent of 12, a descent of 3 and a shift of 2, the ascent is 16 - 2 - 3 = 11 and
    // the descent 5, so together they stay at 16, four thirds of the font's ascent.
    int32_t shift = block->attrs != nullptr && (block->flags & kZVBlockFlagShift) != 0 ? block->attrs->text_shift : 0;
    int32_t ascent;
    if (ZVObject *image = ZVBlockGetImage(block))
        ascent = int32_t(image->rect.height) - shift + 2;
    else
    {
        ZVFont *font = ZVBlockGetFont(block);
        ascent = int32_t(uint16_t(4 * ZVFontGetAscent(font) / 3)) - shift - ZVFontGetDescent(font);
    }
    // Clamped before the cast, since a large shift can make the value negative and it would wrap
    // to a huge height.
    return ascent > 0 ? uint16_t(ascent) : 0;
}

uint16_t ZVBlockGetDescent(ZVBlock *block)
{
    int32_t shift = block->attrs != nullptr && (block->flags & kZVBlockFlagShift) != 0 ? block->attrs->text_shift : 0;
    int32_t descent = ZVBlockGetImage(block) != nullptr ? shift : ZVFontGetDescent(ZVBlockGetFont(block)) + shift;
    return descent > 0 ? uint16_t(descent) : 0;
}

float ZVBlockMeasureRange(ZVBlock *block, ZVDrawingContext *context, int32_t start, int32_t count)
{
    (void)context;
    // Comes before the image test, so the position before an image is at offset 0 while any
    // positive count gives its full width.
    if (count <= 0)
        return 0;
    if (ZVObject *image = ZVBlockGetImage(block))
        return image->rect.width;
    unichar_t last = UnitAt(block, start + count - 1);
    // A closing line break takes no room, nor does one tab before it: for "ab", tab, 0x0B the
    // count goes from 4 to 3 to 2 and only "ab" is measured. The room a tab takes shows in the
    // segment's edges instead.
    if (last == 0x0B || last == 0x2028)
        last = --count > 0 ? UnitAt(block, start + count - 1) : 0;
    if (count > 0 && last == '\t')
        count--;
    return MeasureUnits(block, start, count);
}

float ZVBlockGetWidth(ZVBlock *block, ZVDrawingContext *context)
{
    if (ZVObject *image = ZVBlockGetImage(block))
        return image->rect.width;
    // Printing neither reads nor fills the cached width, which holds the measure for the other
    // contexts.
    if (context != nullptr && context->GetKind() == kZVDrawingContextKindPrint)
        return ZVBlockMeasureRange(block, context, block->start, block->length);
    // 0 stands for "not measured", so a block that really has no width is measured again at each
    // call.
    if (block->width == 0)
        block->width = ZVBlockMeasureRange(block, context, block->start, block->length);
    return block->width;
}

// ZVBlockGetWidth does not notice changes by itself: after a change to the text, range, font or
// transform, the old width stays until it is cleared.
void ZVBlockClearWidth(ZVBlock *block) { block->width = 0; }

// ---- Breaking and fitting ------------------------------------------------------------------------

bool ZVTextCanBreakBetween(int32_t previous, int32_t next)
{
    // Negative values stand for no character. In "a b" the break is allowed before the space but
    // not after it, so a word after the first carries its leading space; a no-break space as the
    // next character does not open a break.
    bool p = previous >= 0 && ZVUnicodeIsWhitespace(codepoint_t(previous));
    bool n = next >= 0 && next != 0xA0 && ZVUnicodeIsWhitespace(codepoint_t(next));
    if (p && n)
        return false;
    if (n)
        return true;
    // One breakable ideograph on either side is enough, but the restrictions of both characters
    // are then checked and either can forbid the break.
    bool p_any = previous >= 0xE01 && ZVUnicodeIsBreakableIdeograph(codepoint_t(previous));
    bool n_any = next >= 0xE01 && ZVUnicodeIsBreakableIdeograph(codepoint_t(next));
    if (!p_any && !n_any)
        return false;
    uint32_t before = previous >= 0 ? ZVUnicodeGetLineBreakRestriction(codepoint_t(previous)) : 0;
    uint32_t after = next >= 0 ? ZVUnicodeGetLineBreakRestriction(codepoint_t(next)) : 0;
    return (before & kZVUnicodeLineBreakNotAfter) == 0 && (after & kZVUnicodeLineBreakNotBefore) == 0;
}

bool ZVBlockFitWidth(ZVBlock *block, float x, float available, int32_t &r_break, bool &r_fitted)
{
    (void)x;
    // Takes words while they fit. For "ab cd ef" with characters 10 wide and 55 available, the
    // sums are 20, 50 and 80: the third word overflows, r_break stays at 5, moves over the space
    // to 6, and the result is false with r_fitted set.
    int32_t start = block->start, end = block->start + block->length;
    r_break = start;
    r_fitted = false;
    if (block->length == 0)
    {
        r_fitted = IsLastOfParagraph(block);
        return true;
    }
    if (ZVObject *image = ZVBlockGetImage(block))
    {
        // An image cannot be divided, so the break is after it even when it is too wide.
        r_break = end;
        r_fitted = available >= float(image->rect.width);
        return r_fitted;
    }
    int32_t after;
    // What follows decides whether the last word may end here: -1, the paragraph's end, always
    // allows it; -2, an empty next block, counts as no character. Otherwise the next block's first
    // character is used, so "foo" and "bar" in adjoining blocks are not parted.
    if (IsLastOfParagraph(block))
        after = -1;
    else if (block->next_block()->length == 0)
        after = -2;
    else
    {
        int32_t units;
        after = int32_t(CodepointAt(block->next_block(), block->next_block()->start, units));
    }

    bool whole = false;
    float sum = 0;
    ZVSegment *segment = block->segment();
    bool after_tab = segment != nullptr && segment->first_block == block && segment->line != nullptr &&
                     segment->line->first_segment != segment && UnitAt(block, start - 1) == '\t';
    int32_t f = start;
    while (f < end)
    {
        int32_t position = f;
        bool breaks = false, reached_end = false;
        // This word has no length, so f stays at start; setting r_fitted is what keeps the next
        // pass from coming here again.
        if (!r_fitted && after_tab && f == start)
        {
            // The first word after a tab is empty: the line may break right at the tab.
            r_fitted = true;
            breaks = true;
        }
        else
        {
            for (;;)
            {
                int32_t units;
                codepoint_t previous = CodepointAt(block, position, units);
                position += units;
                if (position >= end)
                {
                    // A surrogate pair may reach over the block's end, so the position is brought
                    // back to it.
                    position = end;
                    reached_end = true;
                    breaks = after == -1 || ZVTextCanBreakBetween(int32_t(previous), after);
                    break;
                }
                int32_t next = int32_t(CodepointAt(block, position, units));
                if (ZVTextCanBreakBetween(int32_t(previous), next))
                {
                    breaks = true;
                    break;
                }
            }
        }
        sum += MeasureUnits(block, f, position - f);
        // Tested before r_break moves, so an overflowing word leaves the last good break. If
        // nothing has fitted yet, the break still goes after the word, where allowed, and r_fitted
        // stays false.
        if (r_fitted && sum > available)
            break;
        if (breaks)
            r_break = position;
        if (sum <= available)
        {
            r_fitted = true;
            whole = reached_end;
        }
        if (sum >= available)
            break;
        f = position;
    }
    // Whitespace after the break stays on this line even beyond the available width, so the next
    // line does not start with it.
    while (r_break < end)
    {
        int32_t units;
        codepoint_t c = CodepointAt(block, r_break, units);
        if (!ZVUnicodeIsWhitespace(c))
            break;
        r_break += units;
    }
    if (r_break > end)
        r_break = end;
    // True means that all the text fits, yet r_break may lie before the end when the last word
    // runs on into the next block.
    return whole;
}

bool ZVBlockFindLineBreak(ZVBlock *block, int32_t limit, int32_t &r_index)
{
    // The limit is exclusive. The index found is the one after the break unit; r_index is left
    // alone when there is none.
    int32_t end = block->start + block->length < limit ? block->start + block->length : limit;
    for (int32_t i = block->start; i < end; i++)
    {
        ZVTextLayoutSteps++;
        if (UnitAt(block, i) == 0x0B)
        {
            r_index = i + 1;
            return true;
        }
    }
    return false;
}

// ---- Hit testing ---------------------------------------------------------------------------------

float ZVBlockGetXOfIndex(ZVBlock *block, int32_t index) { return ZVBlockGetXOfIndex(block, BlockX(block), index); }

float ZVBlockGetXOfIndex(ZVBlock *block, float block_x, int32_t index)
{
    int32_t n = index - block->start;
    if (n > block->length)
        n = block->length;
    if (n < 0)
        n = 0;
    // The measured width leaves out a closing tab, so the position after it is the segment's right
    // edge, counted from the segment's left.
    if (block->length > 0 && n == block->length && index > 0 && UnitAt(block, index - 1) == '\t' &&
        IsLastOfSegment(block))
        return float(block->segment()->right - block->segment()->left);
    float before = ZVBlockMeasureRange(block, nullptr, block->start, n);
    if (!block->right_to_left())
        return block_x + before;
    // Right to left, indices advance from the right edge: in a block 50 wide, 20 of text before
    // the index puts it at 30.
    return block_x + ZVBlockGetWidth(block) - before;
}

int32_t ZVBlockGetIndexOfX(ZVBlock *block, float x, bool character_mode, bool line_end, bool forward)
{
    float block_x = BlockX(block);
    float d = x - block_x;
    int32_t start = block->start, end = block->start + block->length;
    if (ZVObject *image = ZVBlockGetImage(block))
        return character_mode || d < float(image->rect.width) / 2 ? start : start + 1;
    bool rtl = block->right_to_left();
    auto edge = [&](int32_t index) { return ZVBlockGetXOfIndex(block, block_x, index) - block_x; };
    // One character iterator over the paragraph for the whole walk.
    ZVBreakIteratorRef graphemes = nullptr;
    ZVParagraph *paragraph = block->paragraph();
    // If the iterator cannot take the text it is released, and the walk goes unit by unit.
    if (paragraph != nullptr && ZVLocaleGetBreakIterator(ZVDefaultLocale, kZVBreakIteratorTypeCharacter, graphemes) &&
        !ZVBreakIteratorSetText(graphemes, paragraph->text))
    {
        ZVBreakIteratorRelease(graphemes);
        graphemes = nullptr;
    }
    int32_t h = start, result = end;
    float h_edge = rtl ? ZVBlockGetWidth(block) : 0, previous_decisive = h_edge;
    while (h < end)
    {
        int32_t b = graphemes != nullptr ? ZVBreakIteratorFollowing(graphemes, h) : h + 1;
        // A boundary past the block, or not ahead of h, becomes the block's end, so the walk
        // always advances.
        if (b > end || b <= h)
            b = end;
        float e = edge(b);
        // Character mode finds the character under x, the other mode the nearest gap. With
        // characters 10 wide and x at 17, the first compares with 10 and 20 and gives index 1; the
        // second compares with 5, 15 and 25 and gives 2. A character without width reuses the
        // previous threshold.
        float decisive = character_mode ? e : e == h_edge ? previous_decisive : (h_edge + e) / 2;
        if (rtl ? decisive <= d : decisive > d)
        {
            // Over text that takes no room (the edge stays put), forward or back; the index
            // lands only on a character boundary, never between a base and its marks.
            result = h;
            auto boundary = [&](int32_t at) { return graphemes == nullptr || ZVBreakIteratorIsBoundary(graphemes, at); };
            if (forward)
                for (int32_t at = h; at < b && edge(at) == e;)
                    if (boundary(++at))
                        result = at;
            if (!forward)
                for (int32_t at = h; at > start && edge(at - 1) == h_edge;)
                    if (boundary(--at))
                        result = at;
            break;
        }
        h = b;
        h_edge = e;
        previous_decisive = decisive;
    }
    if (graphemes != nullptr)
        ZVBreakIteratorRelease(graphemes);
    // Past the last character of a line, steps back one grapheme, because the end index would also
    // be the start of what follows.
    if (result == end && line_end && paragraph != nullptr && end != int32_t(ZVParagraphGetLength(paragraph)))
        result = ZVParagraphPrevGrapheme(paragraph, end);
    return result;
}

ZVBlock *ZVBlockPrevCharIndex(ZVBlock *block, int32_t &x_index)
{
    ZVParagraph *paragraph = block->paragraph();
    if (x_index <= 0 || paragraph == nullptr)
        return nullptr;
    // At the block's start the character before belongs to an earlier block, so empty blocks are
    // passed over.
    while (x_index == block->start && block != paragraph->blocks)
    {
        block = block->prev_block();
        if (block->length != 0)
            break;
    }
    // Steps back one code point, two units for a surrogate pair, whereas ZVBlockNextCharIndex
    // steps by grapheme. The loop below moves on if the pair began in an earlier block.
    x_index -= IsLow(UnitAt(block, x_index - 1)) && x_index >= 2 && IsHigh(UnitAt(block, x_index - 2)) ? 2 : 1;
    while (block != paragraph->blocks && (block->length == 0 || block->start > x_index))
        block = block->prev_block();
    return block;
}

ZVBlock *ZVBlockNextCharIndex(ZVBlock *block, int32_t &x_index)
{
    ZVParagraph *paragraph = block->paragraph();
    int32_t length = paragraph != nullptr ? int32_t(ZVParagraphGetLength(paragraph)) : 0;
    if (paragraph == nullptr || x_index >= length)
        return nullptr;
    x_index = ZVParagraphNextGrapheme(paragraph, x_index);
    // An index equal to the block's end stays with that block: with blocks 0 to 3 and 3 to 6,
    // going from 2 to 3 remains in the first.
    while (block->next_block() != paragraph->blocks && (block->length == 0 || x_index > block->start + block->length))
        block = block->next_block();
    return block;
}

ZVBlock *ZVBlockNextVisual(ZVBlock *block)
{
    ZVSegment *segment = block->segment();
    if (segment == nullptr)
        return nullptr;
    ZVBlock *next = ZVSegmentGetVisualNeighbour(segment, block, true);
    if (next != nullptr && next->length != 0)
        return next;
    ZVParagraph *paragraph = block->paragraph();
    // Segments are a ring too: without this test the last one would lead back to the first.
    if (paragraph == nullptr || segment->next_segment() == paragraph->segments)
        return nullptr;
    ZVBlock *first = ZVSegmentGetVisualFirst(segment->next_segment());
    return first != nullptr && first->length != 0 ? first : nullptr;
}

ZVBlock *ZVBlockPrevVisual(ZVBlock *block)
{
    ZVSegment *segment = block->segment();
    if (segment == nullptr)
        return nullptr;
    ZVBlock *prev = ZVSegmentGetVisualNeighbour(segment, block, false);
    if (prev != nullptr)
        return prev;
    ZVParagraph *paragraph = block->paragraph();
    // The head segment has nothing before it; its prev is the last segment of the ring.
    if (paragraph == nullptr || segment == paragraph->segments)
        return nullptr;
    return ZVSegmentGetVisualLast(segment->prev_segment());
}
