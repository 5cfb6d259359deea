// Lines and segments: splitting at tabs, tab stops and alignments, placing segments (with
// wrapping, mirroring and alignment), breaking a segment to fit a width, the visual order of
// blocks by bidi level, and hit testing inside a line.
#include "text/line.h"

#include "foundation/foundation.h"
#include "text/block_layout.h"
#include "text/field_settings.h"
#include "text/paragraph.h"
#include "text/paragraph_layout.h"

#include <cmath>
#include <new>

namespace
{

// The index counts from the start of the paragraph's text, not of the block. An index outside the
// text gives false, so callers may pass a position just before or past the text.
bool IsTab(ZVBlock *block, int32_t index)
{
    ZVStringRef text = block->paragraph()->text;
    return index >= 0 && uint32_t(index) < ZVStringGetLength(text) && ZVStringGetCharAtIndex(text, uint32_t(index)) == '\t';
}

// Blocks hold paragraph-wide positions and the end is exclusive: a block with start 3 and length 4
// covers 3 to 6 and ends at 7.
int32_t End(ZVBlock *block) { return block->start + block->length; }

// The first tab inside the block, or -1.
int32_t FindTab(ZVBlock *block)
{
    for (int32_t i = block->start; i < End(block); i++)
        if (IsTab(block, i))
            return i;
    return -1;
}

// The segments of all the paragraph's lines share one list, and a line marks out a stretch of it
// with its first and last segment. A segment therefore goes right after the line's last one, and
// at the list's end when the line has none yet.
void AppendSegment(ZVLine *line, ZVSegment *segment)
{
    ZVParagraph *paragraph = line->paragraph;
    if (line->last_segment != nullptr)
        ZVDLListAppend(line->last_segment, segment);
    else
        ZVDLListAppendTo(segment, paragraph->segments);
    if (line->first_segment == nullptr)
        line->first_segment = segment;
    line->last_segment = segment;
}

codepoint_t CodepointAt(ZVStringRef text, int32_t index, int32_t &r_units)
{
    // One unit is reported even for an index outside the text, so a caller stepping by r_units
    // still moves on.
    r_units = 1;
    uint32_t length = ZVStringGetLength(text);
    if (index < 0 || uint32_t(index) >= length)
        return 0;
    unichar_t unit = ZVStringGetCharAtIndex(text, uint32_t(index));
    // A high surrogate counts as a pair only when a low one follows: D83D DE00 gives one code
    // point and 2 units, while a lone surrogate comes back as itself with 1 unit.
    if (unit >= 0xD800 && unit < 0xDC00 && uint32_t(index) + 1 < length)
    {
        unichar_t low = ZVStringGetCharAtIndex(text, uint32_t(index) + 1);
        if (low >= 0xDC00 && low < 0xE000)
        {
            r_units = 2;
            return ZVUnicodeSurrogatesToCodepoint(unit, low);
        }
    }
    return unit;
}

bool StartsWithWhitespace(ZVBlock *block)
{
    int32_t units;
    return block->length > 0 && ZVUnicodeIsWhitespace(CodepointAt(block->paragraph()->text, block->start, units));
}

int32_t EffectiveDirection(ZVParagraph *paragraph) { return ZVParagraphGetDirection(paragraph); }

// Places the segments of the line (from its first); with wrapping the rest comes back.
ZVLine *LayoutSegments(ZVLine *line, bool wrap, float width)
{
    // Each segment starts at its tab stop and ends where the next one would start. With stops at
    // 50 and 100 and a first segment 30.5 wide, that segment covers 0 to 50 and the second is
    // placed at 50. Positions are worked out left to right first; mirroring and alignment follow
    // once the line's width is known.
    ZVParagraph *paragraph = line->paragraph;
    bool cell = ZVParagraphIsCellMode(paragraph);
    int32_t direction = EffectiveDirection(paragraph);
    float x = 0;
    line->width = 0;
    ZVLine *rest = nullptr;
    uint32_t i = 0;
    for (ZVSegment *segment = line->first_segment;; segment = segment->next_segment(), i++)
    {
        segment->line = line;
        ZVTextLayoutSteps++;
        // Rounding up here gives the same x that the previous round passed when it asked for its
        // end, so one segment's right edge is the next one's left edge.
        x = ceilf(x);
        int32_t s = ZVLineGetTabStop(line, i, int32_t(x));
        segment->alignment = ZVLineGetTabAlignment(line, i);
        // The break may replace segment with a new one holding just the part that stays, because
        // it takes the pointer by reference. The width must be measured after this call.
        if (wrap)
            rest = ZVSegmentBreak(segment, width - float(s));
        float w = ZVSegmentGetContentWidth(segment);
        float end = float(ZVLineGetTabStop(line, i + 1, int32_t(ceilf(w)) + s));
        // The line's last segment ends at its content instead of running on to the next stop. The
        // exceptions are cell mode, a right-aligned segment in a line of direction other than 1,
        // and a left-aligned one in direction 1, which need the full stretch to align in.
        if (segment == line->last_segment && !cell &&
            !((direction != 1 && segment->alignment == 2) || (direction == 1 && segment->alignment == 0)))
            end = float(s) + w;
        line->width += end - float(s);
        segment->left = int16_t(s);
        segment->right = int16_t(ceilf(end));
        segment->words[0] = segment->words[1] = 0;
        if (rest != nullptr || segment == line->last_segment)
            break;
        x = float(s) + w;
    }
    if (direction == 1)
        for (ZVSegment *segment = line->first_segment;; segment = segment->next_segment())
        {
            int16_t left = segment->left;
            segment->left = int16_t(int32_t(line->width) - segment->right);
            segment->right = int16_t(int32_t(line->width) - left);
            if (segment == line->last_segment)
                break;
        }
    line->alignment_offset = 0;
    // Without wrapping there is no given width to align in, and cells align their content per
    // segment. Otherwise the spare width is shared out: a line of 150 in a width of 200 is offset
    // by 25 when centred and by 50 at the right.
    if (wrap && !cell)
    {
        uint32_t align = ZVParagraphGetTextAlign(paragraph);
        if (align == 1)
            line->alignment_offset = int32_t((width - line->width) / 2);
        else if (align == 2)
            line->alignment_offset = int32_t(width - line->width);
    }
    line->redraw_width = line->width;
    // The heights start again from 0 because the reordering below adds the metrics of each block,
    // and that can only raise them.
    line->ascent = line->descent = 0;
    for (ZVSegment *segment = line->first_segment;; segment = segment->next_segment())
    {
        // This has to wait until breaking is done, since a split changes the segment's blocks and
        // with them the places the order refers to.
        ZVSegmentReorder(segment);
        if (segment == line->last_segment)
            break;
    }
    return rest;
}

} // namespace

// ---- Lines ---------------------------------------------------------------------------------------

static void *AllocateRecord(size_t size)
{
    void *record = nullptr;
    return ZVMemoryAllocateSmall(size, record) ? record : nullptr;
}

// These do not throw: a failed allocation gives null, the constructor is then skipped, and callers
// test the pointer.
void *ZVLine::operator new(size_t size, const std::nothrow_t &) noexcept { return AllocateRecord(size); }
void ZVLine::operator delete(void *pointer) noexcept { ZVMemoryDeallocate(pointer); }
void *ZVSegment::operator new(size_t size, const std::nothrow_t &) noexcept { return AllocateRecord(size); }
void ZVSegment::operator delete(void *pointer) noexcept { ZVMemoryDeallocate(pointer); }
// The segment owns its order, which is a single allocation, so one call releases it with its
// arrays.
ZVSegment::~ZVSegment() { ZVMemoryDeallocate(order); }

ZVLine *ZVLineCreate(ZVParagraph *paragraph)
{
    ZVLine *line = new (std::nothrow) ZVLine();
    if (line != nullptr)
        line->paragraph = paragraph;
    return line;
}

ZVLine *ZVLineCopy(ZVLine *line)
{
    // The paragraph comes over with the copy. ZVSegmentBreak counts on this, as
    // ZVLineInitFromSegments sets the range of segments and blocks but not the paragraph.
    ZVLine *copy = new (std::nothrow) ZVLine(*line);
    return copy;
}

bool ZVLineInit(ZVLine *line, ZVBlock *first, bool defer_ordering)
{
    // The old width is kept before the reset so that the area the line used to cover can still be
    // redrawn.
    float previous = line->width;
    line->first_block = first;
    // The blocks form a ring, so the one before the first is the last, and the line begins by
    // covering the whole ring.
    line->last_block = first->prev_block();
    line->first_segment = line->last_segment = nullptr;
    line->width = 0;
    line->ascent = line->descent = 0;
    if (!ZVLineSplitAtTabs(line))
        return false;
    // Reordering also gathers the ascent and descent, so with defer_ordering both stay 0 until the
    // segments are laid out or reordered later.
    if (!defer_ordering)
        for (ZVSegment *segment = line->first_segment;; segment = segment->next_segment())
        {
            ZVSegmentReorder(segment);
            if (segment == line->last_segment)
                break;
        }
    line->redraw_width = previous > line->width ? previous : line->width;
    return true;
}

void ZVLineInitFromSegments(ZVLine *line, ZVSegment *first, ZVSegment *last)
{
    // As in ZVLineInit, the former width lives on as the width to redraw, while the width itself
    // waits for layout.
    float previous = line->width;
    line->first_segment = first;
    line->last_segment = last;
    line->first_block = first->first_block;
    line->last_block = last->last_block;
    line->width = 0;
    line->ascent = line->descent = 0;
    // The later segments take the line as it places them: those it leaves pass on to the next.
    first->line = line;
    line->redraw_width = previous > 0 ? previous : 0;
}

bool ZVLineSplitAtTabs(ZVLine *line)
{
    // The run is the first block not yet in a segment, and a segment can span several blocks up to
    // the one holding its tab. A single block with "a", tab, "b", tab, "c" is split into three,
    // giving the segments "a" with its tab, "b" with its tab, and "c".
    ZVBlock *run = line->first_block;
    ZVBlock *block = line->first_block;
    bool ended_with_tab = false;
    for (;;)
    {
        bool last = block == line->last_block;
        int32_t tab = FindTab(block);
        ended_with_tab = false;
        if (tab >= 0)
        {
            // The tab stays at the end of its segment, and the text after it becomes a block of
            // its own that the loop looks at next.
            if (tab + 1 < End(block))
            {
                ZVBlock *rest = ZVBlockSplit(block, tab + 1);
                if (rest == nullptr)
                    return false;
                // When the line's last block is split, the new piece becomes the last. Clearing
                // the flag keeps the loop going, or the text after the tab would get no segment.
                if (last)
                {
                    line->last_block = rest;
                    last = false;
                }
            }
            ZVSegment *segment = ZVSegmentCreate(line);
            if (segment == nullptr)
                return false;
            ZVSegmentSetBlocks(segment, run, block);
            AppendSegment(line, segment);
            run = block->next_block();
            ended_with_tab = true;
        }
        if (last)
            break;
        block = block->next_block();
    }
    // What follows the last tab forms the final segment. When the last block itself ends with a
    // tab nothing is left over, so no empty segment is added.
    if (!ended_with_tab || line->first_segment == nullptr)
    {
        ZVSegment *segment = ZVSegmentCreate(line);
        if (segment == nullptr)
            return false;
        ZVSegmentSetBlocks(segment, run, line->last_block);
        AppendSegment(line, segment);
    }
    return true;
}

// With no wrapping nothing is ever left over, so this one returns null. The wrapped form returns
// the rest as a new line for the caller to lay out in turn, or null.
ZVLine *ZVLineLayoutOneLine(ZVLine *line) { return LayoutSegments(line, false, 0); }
ZVLine *ZVLineLayoutWrapped(ZVLine *line, float width) { return LayoutSegments(line, true, width); }

void ZVLineAddBlockMetrics(ZVLine *line, ZVBlock *block)
{
    // The line keeps the largest ascent and the largest descent separately, so they may come from
    // different blocks and the line can be taller than any one of them.
    uint16_t ascent = ZVBlockGetAscent(block), descent = ZVBlockGetDescent(block);
    if (ascent > line->ascent)
        line->ascent = ascent;
    if (descent > line->descent)
        line->descent = descent;
}

uint16_t ZVLineGetAscent(ZVLine *line) { return line->ascent; }
uint16_t ZVLineGetDescent(ZVLine *line) { return line->descent; }
uint16_t ZVLineGetHeight(ZVLine *line) { return uint16_t(line->ascent + line->descent); }
uint16_t ZVLineGetWidthCeil(ZVLine *line) { return uint16_t(ceilf(line->width)); }
void ZVLineSetWidth(ZVLine *line, uint16_t width) { line->width = width; }

void ZVLineGetRange(ZVLine *line, int32_t &r_start, int32_t &r_length)
{
    r_start = line->first_block->start;
    r_length = End(line->last_block) - r_start;
}

// The lines form a ring as well: the last one is followed by the paragraph's first.
bool ZVLineIsLast(ZVLine *line) { return line->next_line() == line->paragraph->lines; }

// At least 1, because 0 is the cleared state and an empty line could otherwise not be marked.
void ZVLineMarkRedraw(ZVLine *line) { line->redraw_width = line->width > 1 ? line->width : 1; }
void ZVLineClearRedraw(ZVLine *line) { line->redraw_width = 0; }
uint16_t ZVLineGetRedrawWidth(ZVLine *line) { return uint16_t(line->redraw_width); }

void ZVLineMergeRedrawWidth(ZVLine *line, ZVLine *old_line)
{
    // The wider of the two covers what must be drawn and what must be wiped: going from 120 to 80
    // redraws 120. With equal widths the present mark is left as it is.
    if (old_line->width != line->width)
        line->redraw_width = old_line->width > line->width ? old_line->width : line->width;
}

// ---- Tab stops -----------------------------------------------------------------------------------

int32_t ZVLineGetTabStop(ZVLine *line, uint32_t segment_index, int32_t x)
{
    // The first segment starts at the line's edge whatever the stops say, so stop 0 belongs to
    // segment 1.
    if (segment_index == 0)
        return 0;
    const uint16_t *tabs = nullptr;
    uint16_t count = 0;
    bool cell = false;
    ZVParagraphGetTabStops(line->paragraph, tabs, count, cell);
    int32_t result = 0;
    if (count > 0)
    {
        int32_t last = tabs[count - 1];
        // Past the last stop the final interval repeats; a single stop serves as its own interval,
        // measured from 0.
        int32_t step = count == 1 ? last : last - int32_t(tabs[count - 2]);
        // In cell mode the segment's number picks the column and x plays no part in the choice.
        // With stops 100 and 200, segments 1 and 2 start there and segment 3 at 200 + 100 * 1 =
        // 300.
        if (cell)
            result = segment_index - 1 < count ? tabs[segment_index - 1]
                                               : last + step * int32_t(segment_index - count);
        else
        {
            // Otherwise the first stop beyond x is taken, and the search relies on rising stops.
            // With stops 100 and 200, an x of 250 goes past both and gives 200 + 100 * (50 / 100 +
            // 1) = 300.
            bool found = false;
            for (uint16_t i = 0; i < count && !found; i++)
                if (int32_t(tabs[i]) > x)
                {
                    result = tabs[i];
                    found = true;
                }
            // Stops that do not rise have no interval to repeat: x itself, as for a step of 0.
            if (!found)
                result = step <= 0 ? x : last + step * ((x - last) / step + 1);
        }
    }
    // A result equal to x moves on by one, so the tab still takes some room, for instance when the
    // stops have no usable interval and x itself was chosen.
    return result == x ? x + 1 : result;
}

uint8_t ZVLineGetTabAlignment(ZVLine *line, uint32_t segment_index)
{
    const int32_t *alignments = nullptr;
    uint16_t count = 0;
    ZVParagraphGetTabAlignments(line->paragraph, alignments, count);
    // With no alignments set, segments lie at the side where the text starts: right for direction
    // 1, left otherwise. With fewer alignments than segments, the last one holds for the remaining
    // segments.
    if (count == 0)
        return EffectiveDirection(line->paragraph) == 1 ? 2 : 0;
    return uint8_t(alignments[segment_index < count ? segment_index : count - 1]);
}

// ---- Hit testing ---------------------------------------------------------------------------------

static float XOfIndex(ZVLine *line, int32_t index, bool stay_at_end)
{
    // An index on the border of two blocks belongs to the later one by default. With blocks 0 to 5
    // and 5 to 9, index 5 is placed in the second; with stay_at_end it stays at the end of the
    // first, unless that block is visually last in its segment. The line's last block takes
    // whatever is left.
    for (ZVBlock *block = line->first_block;; block = block->next_block())
    {
        bool take = block == line->last_block || index < End(block) ||
                    (index == End(block) && stay_at_end && block->segment() != nullptr &&
                     block != ZVSegmentGetVisualLast(block->segment()));
        if (take)
            return ZVBlockGetXOfIndex(block, index) + (block->segment() != nullptr ? ZVSegmentGetLeft(block->segment()) : 0);
    }
}

float ZVLineGetXOfIndex(ZVLine *line, int32_t index, uint8_t affinity) { return XOfIndex(line, index, affinity == 1); }
float ZVLineGetXOfIndexLater(ZVLine *line, int32_t index) { return XOfIndex(line, index, false); }

int32_t ZVLineGetIndexOfX(ZVLine *line, float x, bool character_mode, bool forward)
{
    // A block whose extent contains x is tried first, then the nearest content within the
    // segment's edges, then the line's outer ends.
    ZVBlock *chosen = nullptr;
    // The outermost segments are searched for by their edges, because in a mirrored line the first
    // segment lies at the right.
    ZVSegment *leftmost = line->first_segment, *rightmost = line->first_segment;
    for (ZVSegment *segment = line->first_segment;; segment = segment->next_segment())
    {
        if (segment->left < leftmost->left)
            leftmost = segment;
        if (segment->right > rightmost->right)
            rightmost = segment;
        float content = ZVSegmentGetLeft(segment);
        // The walk gives positions in text order, so it must be asked once for each block,
        // starting at the segment's first.
        ZVSegmentXWalk walk(segment);
        for (ZVBlock *block = segment->first_block; chosen == nullptr; block = block->next_block())
        {
            float left = content + walk.next(block);
            if (x >= left && x < left + ZVBlockGetWidth(block))
                chosen = block;
            if (block == segment->last_block)
                break;
        }
        if (chosen != nullptr)
            break;
        bool first = segment == line->first_segment, last = segment == line->last_segment;
        if (x >= segment->left && x < segment->right)
        {
            // Between the content and the cell's edges: the nearer content wins.
            if (x < content)
            {
                chosen = ZVSegmentGetVisualFirst(segment);
                // With this content starting at 40 and the previous one ending at 20, an x of 28
                // is 8 from the previous and 12 from this one, so the previous segment's visually
                // last block is chosen.
                if (!first && x - ZVSegmentGetRight(segment->prev_segment()) < content - x)
                    chosen = ZVSegmentGetVisualLast(segment->prev_segment());
            }
            else
            {
                chosen = ZVSegmentGetVisualLast(segment);
                if (!last && ZVSegmentGetLeft(segment->next_segment()) - x < x - ZVSegmentGetRight(segment))
                    chosen = ZVSegmentGetVisualFirst(segment->next_segment());
            }
            break;
        }
        if (last)
            break;
    }
    if (chosen == nullptr)
        chosen = x < float(leftmost->left) ? ZVSegmentGetVisualFirst(leftmost) : ZVSegmentGetVisualLast(rightmost);
    if (chosen == nullptr)
        chosen = line->last_block;
    // Blocks measure from the segment's content, so its left edge is taken off x, the reverse of
    // the sum in XOfIndex.
    float content = chosen->segment() != nullptr ? ZVSegmentGetLeft(chosen->segment()) : 0;
    return ZVBlockGetIndexOfX(chosen, x - content, character_mode, chosen == line->last_block, forward);
}

// ---- Deleting ------------------------------------------------------------------------------------

void ZVLineDeletingDestruct(ZVDLList *node) { delete node; }

// ---- Segments ------------------------------------------------------------------------------------

ZVSegment *ZVSegmentCreate(ZVLine *line)
{
    ZVSegment *segment = new (std::nothrow) ZVSegment();
    if (segment == nullptr)
        return nullptr;
    segment->line = line;
    // The padding is fetched once here, and the edge calculations read it from the segment.
    // Outside cell mode, or without a line, it keeps its initial value.
    if (line != nullptr && line->paragraph != nullptr && ZVParagraphIsCellMode(line->paragraph))
        segment->cell_padding = ZVParagraphGetCellPadding(line->paragraph);
    return segment;
}

ZVSegment *ZVSegmentCopy(ZVSegment *segment)
{
    // The blocks and the order are not carried over: the caller sets the blocks, and an order
    // shared by two segments would be released by both destructors.
    ZVSegment *copy = new (std::nothrow) ZVSegment();
    if (copy == nullptr)
        return nullptr;
    copy->line = segment->line;
    copy->alignment = segment->alignment;
    copy->spare = segment->spare;
    copy->cell_padding = segment->cell_padding;
    return copy;
}

void ZVSegmentSetBlocks(ZVSegment *segment, ZVBlock *first, ZVBlock *last)
{
    segment->first_block = first;
    segment->last_block = last;
    // A width of 0 means not yet measured, so the next request adds up the new blocks.
    segment->content_width = 0;
    for (ZVBlock *block = first;; block = block->next_block())
    {
        ZVTextLayoutSteps++;
        block->set_segment(segment);
        if (block == last)
            break;
    }
}

float ZVSegmentGetContentWidth(ZVSegment *segment)
{
    // The sum is kept until something resets it to 0, which code that changes the segment's blocks
    // or their widths must do. A segment that really is 0 wide is simply added up again each time.
    if (segment->content_width == 0)
    {
        float width = 0;
        for (ZVBlock *block = segment->first_block;; block = block->next_block())
        {
            width += ZVBlockGetWidth(block);
            if (block == segment->last_block)
                break;
        }
        segment->content_width = width;
    }
    return segment->content_width;
}

float ZVSegmentGetLeft(ZVSegment *segment)
{
    // Alignment 1 centres and 2 sets to the right; other values start at the left. Content 40 wide
    // centred between 0 and 100 starts at 30. In a cell, content too wide to fit is held at the
    // left padding: 120 wide with padding 5 would start at -10 and starts at 5 instead.
    float w = ZVSegmentGetContentWidth(segment), p = segment->cell_padding;
    float left = segment->left, right = segment->right;
    bool cell = p != 0 || (segment->line != nullptr && ZVParagraphIsCellMode(segment->line->paragraph));
    float x;
    switch (segment->alignment)
    {
    case 1:
        x = ((right - left) - w) / 2 + left;
        if (cell && x < p + left)
            x = p + left;
        return x;
    case 2:
        x = cell ? right - p - w : right - w;
        if (cell && x < p + left)
            x = p + left;
        return x;
    default:
        return p + left;
    }
}

float ZVSegmentGetRight(ZVSegment *segment)
{
    // This mirrors the calculation of the left edge: content 40 wide centred between 0 and 100
    // ends at 70. In a cell the result is held within the right padding, however wide the content
    // is.
    float w = ZVSegmentGetContentWidth(segment), p = segment->cell_padding;
    float left = segment->left, right = segment->right;
    bool cell = p != 0 || (segment->line != nullptr && ZVParagraphIsCellMode(segment->line->paragraph));
    float x;
    switch (segment->alignment)
    {
    case 1:
        x = right - ((right - left) - w) / 2;
        break;
    case 2:
        return right - p;
    default:
        x = p + left + w;
        break;
    }
    if (cell && x > right - p)
        x = right - p;
    return x;
}

ZVLine *ZVSegmentBreak(ZVSegment *&x_segment, float width)
{
    // The break is sought by width, moved past white space, overridden by a forced break, and then
    // carried out. On success the line keeps what comes before the break and the returned line
    // takes the rest; null means that no next line was made.
    ZVSegment *segment = x_segment;
    ZVLine *line = segment->line;
    ZVParagraph *paragraph = line->paragraph;
    ZVStringRef text = paragraph->text;
    // The candidate is the latest break place found in a block that fitted whole, and is what the
    // search goes back to when a later block offers nothing better.
    ZVBlock *candidate = nullptr, *break_block = nullptr;
    int32_t candidate_index = 0, break_index = 0;
    float x = 0;
    for (ZVBlock *block = segment->first_block;; block = block->next_block())
    {
        ZVBlockClearWidth(block);
        // A segment that starts beyond the width gets 0 to fit in, not a negative width.
        float available = width - x > 0 ? width - x : 0;
        int32_t index = block->start;
        bool fitted = false;
        bool whole = ZVBlockFitWidth(block, x, available, index, fitted);
        if (whole)
        {
            if (index > block->start || (block->length == 0 && fitted))
            {
                candidate = block;
                candidate_index = index;
            }
        }
        else if (index > block->start)
        {
            // A break inside this block that did not fit gives way to an earlier candidate.
            // Without a candidate it is used all the same, so that the line takes some text.
            if (!fitted && candidate != nullptr)
                break_block = candidate, break_index = candidate_index;
            else
                break_block = block, break_index = index;
            break;
        }
        else if (candidate != nullptr)
        {
            break_block = candidate, break_index = candidate_index;
            break;
        }
        x += ZVBlockGetWidth(block);
        if (block == segment->last_block)
            break;
    }
    // If the walk ended without settling on a break, the latest candidate is used, and failing
    // that the segment's end, which leaves the segment undivided.
    if (break_block == nullptr)
    {
        if (candidate != nullptr)
            break_block = candidate, break_index = candidate_index;
        else
            break_block = segment->last_block, break_index = End(segment->last_block);
    }

    // White space after the break stays on the line, also where it begins the next block.
    for (;;)
    {
        // For "ab  cd" with a break at 2, both spaces are passed and the break moves to 4, so the
        // next line starts with "cd".
        while (break_index < End(break_block))
        {
            int32_t units;
            if (!ZVUnicodeIsWhitespace(CodepointAt(text, break_index, units)))
                break;
            break_index += units;
        }
        // A code point is read from the paragraph's text and may be two units long, so the last
        // step could go past the block's end.
        if (break_index > End(break_block))
            break_index = End(break_block);
        if (break_index < End(break_block) || break_block == segment->last_block)
            break;
        ZVBlock *next = break_block->next_block();
        // Empty blocks are passed over to see what text comes next. The break moves only if that
        // text starts with white space; otherwise it stays at the end of the present block.
        while (next->length == 0 && next != segment->last_block)
            next = next->next_block();
        if (next->length == 0 || !StartsWithWhitespace(next))
            break;
        break_block = next;
        break_index = next->start;
    }

    // A vertical tab up to the break forces a break right after it.
    bool forced = false;
    // Blocks are searched in text order and only as far as the chosen break, so the earliest
    // forced break wins and can only shorten the line.
    for (ZVBlock *block = segment->first_block;; block = block->next_block())
    {
        int32_t after = 0;
        if (ZVBlockFindLineBreak(block, block == break_block ? break_index : End(block), after))
        {
            break_block = block;
            break_index = after;
            forced = true;
            break;
        }
        if (block == break_block || block == segment->last_block)
            break;
    }

    bool split = false;
    bool rest = break_block != segment->last_block || break_index != End(break_block);
    // A break between two blocks needs no split. A forced break at a block's end is split even so,
    // to ask for a block for the next line to hold when the break character is the last of the
    // text.
    if ((break_index > break_block->start && break_index < End(break_block)) ||
        (forced && break_index == End(break_block)))
    {
        ZVBlock *made = ZVBlockSplit(break_block, break_index);
        if (made != nullptr)
        {
            split = true;
            made->set_segment(segment);
            // The new piece follows the block it was cut from, so where that block was the last of
            // the segment or the line, the end must move to the piece or it would drop out.
            if (break_block == segment->last_block)
                segment->last_block = made;
            if (break_block == line->last_block)
                line->last_block = made;
            rest = true;
        }
    }
    // The blocks' widths were cleared and one may have been cut, so the kept sum no longer holds.
    segment->content_width = 0;

    ZVSegment *rest_segment = nullptr;
    ZVBlock *line_last_block = break_block;
    if (!split && !rest)
    {
        // An undivided segment that is too wide moves to the next line whole, provided a tab comes
        // before it. One starting at 80 in a width of 100 has 20 left, but the full 100 on a line
        // of its own. The first segment of a line never moves, or it would be passed on forever.
        if (ZVSegmentGetContentWidth(segment) > width && segment != line->first_segment &&
            IsTab(segment->prev_segment()->last_block, End(segment->prev_segment()->last_block) - 1))
        {
            rest_segment = segment;
            line_last_block = segment->prev_segment()->last_block;
        }
        else
            return nullptr;
    }
    else if (break_block == segment->last_block)
    {
        if (segment == line->last_segment)
            return nullptr;
        rest_segment = segment->next_segment();
    }
    else
    {
        // The part on the line takes a new segment and the rest keeps this one, so that only the
        // line's own blocks change segment, however much of the paragraph follows.
        ZVSegment *placed = ZVSegmentCopy(segment);
        if (placed == nullptr)
            return nullptr;
        // Adding after the previous segment puts the new one just before this one. If this one
        // heads the list, the previous is the list's tail, so the head has to be set to the new
        // segment as well.
        ZVDLListAppend(segment->prev_segment(), placed);
        if (paragraph->segments == segment)
            paragraph->segments = placed;
        if (line->first_segment == segment)
            line->first_segment = placed;
        ZVSegmentSetBlocks(placed, segment->first_block, break_block);
        segment->first_block = break_block->next_block();
        segment->content_width = 0;
        rest_segment = segment;
        // The caller goes on with the part that stays on the line, which is now the new segment.
        x_segment = segment = placed;
    }

    ZVLine *next_line = ZVLineCopy(line);
    if (next_line == nullptr)
        return nullptr;
    // The next line must take its end from this line before the end is moved back below;
    // afterwards the remaining segments could no longer be reached from here.
    ZVLineInitFromSegments(next_line, rest_segment, line->last_segment);
    next_line->last_block = line->last_block;
    line->last_segment = rest_segment->prev_segment();
    line->last_block = line_last_block;
    return next_line;
}

// The segment's block at a text-order place, or none past its last.
static ZVBlock *BlockAtPlace(ZVSegment *segment, uint32_t place)
{
    // Places count from 0 at the segment's first block. Null lets callers tell a place the segment
    // no longer has from a real one.
    ZVBlock *block = segment->first_block;
    for (; place > 0 && block != segment->last_block; place--)
        block = block->next_block();
    return place == 0 ? block : nullptr;
}

static uint32_t PlaceOf(ZVSegment *segment, ZVBlock *block)
{
    // The walk stops at the last block, so a block that is not in the segment gets the last place.
    uint32_t place = 0;
    for (ZVBlock *b = segment->first_block; b != block && b != segment->last_block; b = b->next_block())
        place++;
    return place;
}

void ZVSegmentReorder(ZVSegment *segment)
{
    ZVMemoryDeallocate(segment->order);
    segment->order = nullptr;
    uint32_t count = 0;
    uint8_t lowest = 0xFF, highest = 0;
    for (ZVBlock *block = segment->first_block;; block = block->next_block())
    {
        count++;
        // The metrics are added even when no order turns out to be needed, which is why layout
        // calls this for each segment of the line.
        if (segment->line != nullptr)
            ZVLineAddBlockMetrics(segment->line, block);
        uint8_t level = block->bidi_level();
        lowest = level < lowest ? level : lowest;
        highest = level > highest ? level : highest;
        if (block == segment->last_block)
            break;
    }
    // Blocks all of one even level (or out of memory for the order) lie in text order.
    if (lowest == highest && (lowest & 1) == 0)
        return;
    // One allocation holds the header, the visual order, the positions and the levels, 9 bytes a
    // block after the header. The single-byte levels come last so that the four-byte arrays before
    // them stay aligned.
    size_t bytes = sizeof(ZVSegmentOrder) + size_t(count) * (sizeof(uint32_t) + sizeof(float) + sizeof(uint8_t));
    ZVSegmentOrder *order = nullptr;
    if (!ZVMemoryAllocate(bytes, order))
        return;
    order->count = count;
    order->visual = reinterpret_cast<uint32_t *>(order + 1);
    order->x = reinterpret_cast<float *>(order->visual + count);
    uint8_t *levels = reinterpret_cast<uint8_t *>(order->x + count);
    uint32_t n = 0;
    for (ZVBlock *block = segment->first_block;; block = block->next_block(), n++)
    {
        order->visual[n] = n;
        levels[n] = block->bidi_level();
        order->x[n] = ZVBlockGetWidth(block);
        if (block == segment->last_block)
            break;
    }
    // From the highest level down to the lowest odd one, each run at that level or above is
    // reversed.
    uint8_t lowest_odd = (lowest & 1) != 0 ? lowest : uint8_t(lowest + 1);
    // This is the reversal rule of the Unicode bidirectional algorithm, applied to whole blocks.
    // For levels 0, 1, 2, 1, level 2 reverses a single block and changes nothing; level 1 then
    // reverses the last three, giving the places 0, 3, 2, 1 from left to right.
    for (int32_t level = highest; level >= lowest_odd; level--)
        for (uint32_t i = 0; i < count;)
        {
            if (levels[order->visual[i]] < level)
            {
                i++;
                continue;
            }
            uint32_t j = i;
            while (j < count && levels[order->visual[j]] >= level)
                j++;
            for (uint32_t a = i, b = j - 1; a < b; a++, b--)
            {
                uint32_t swap = order->visual[a];
                order->visual[a] = order->visual[b];
                order->visual[b] = swap;
            }
            i = j;
        }
    // The widths wait in x by text-order place; they become the x of each place.
    float x = 0;
    // With widths 10, 20 and 30 and the visual order 0, 2, 1, place 0 gets x 0, place 2 gets 10
    // and place 1 gets 40. Each place occurs once in the order, so its width is read before its x
    // replaces it.
    for (uint32_t k = 0; k < count; k++)
    {
        uint32_t place = order->visual[k];
        float width = order->x[place];
        order->x[place] = x;
        x += width;
    }
    segment->order = order;
}

ZVBlock *ZVSegmentGetVisualFirst(ZVSegment *segment)
{
    // If there is no order, or its place is not found among the blocks, the text order decides.
    ZVBlock *block = segment->order != nullptr ? BlockAtPlace(segment, segment->order->visual[0]) : nullptr;
    return block != nullptr ? block : segment->first_block;
}

ZVBlock *ZVSegmentGetVisualLast(ZVSegment *segment)
{
    const ZVSegmentOrder *order = segment->order;
    ZVBlock *block = order != nullptr ? BlockAtPlace(segment, order->visual[order->count - 1]) : nullptr;
    return block != nullptr ? block : segment->last_block;
}

ZVBlock *ZVSegmentGetVisualNeighbour(ZVSegment *segment, ZVBlock *block, bool after)
{
    const ZVSegmentOrder *order = segment->order;
    if (order == nullptr)
    {
        // The ends are checked here because the block list runs on past the segment, and following
        // its links would lead into a neighbouring segment.
        if (after)
            return block != segment->last_block ? block->next_block() : nullptr;
        return block != segment->first_block ? block->prev_block() : nullptr;
    }
    uint32_t place = PlaceOf(segment, block);
    // The order maps visual positions to text places, so finding a block's visual position takes a
    // search for its place; the neighbour is then one step to either side.
    for (uint32_t k = 0; k < order->count; k++)
        if (order->visual[k] == place)
        {
            if (after ? k + 1 >= order->count : k == 0)
                return nullptr;
            return BlockAtPlace(segment, order->visual[after ? k + 1 : k - 1]);
        }
    return nullptr;
}

float ZVSegmentGetBlockX(ZVSegment *segment, ZVBlock *block)
{
    // Each call walks from the segment's first block. Code that needs the positions of many blocks
    // does better to keep one ZVSegmentXWalk, as ZVLineGetIndexOfX does.
    ZVSegmentXWalk walk(segment);
    for (ZVBlock *b = segment->first_block;; b = b->next_block())
    {
        float x = walk.next(b);
        if (b == block || b == segment->last_block)
            return x;
    }
}

float ZVSegmentXWalk::next(ZVBlock *block)
{
    // With an order the x is looked up by text place; without one it is the sum of the widths
    // passed so far. Either way the blocks must be given in text order from the first, one call
    // each, and with widths 10 and 20 the first two calls give 0 and 10.
    const ZVSegmentOrder *order = segment->order;
    uint32_t at = place++;
    if (order != nullptr)
        return at < order->count ? order->x[at] : 0;
    float here = x;
    x += ZVBlockGetWidth(block);
    return here;
}
