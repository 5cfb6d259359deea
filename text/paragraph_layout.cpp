// Paragraph layout: the attributes in force, the bidirectional pass, the one-line and wrapping
// layouts, geometry and hit testing. A paragraph is laid out again only when dirty (changed
// text, blocks, fonts or widths) or when a full layout is pending; ZVParagraphFlow is the one
// entry point.
#include "text/paragraph_layout.h"

#include "foundation/foundation.h"
#include "text/block_layout.h"
#include "text/field_settings.h"
#include "text/line.h"

#include <cmath>

namespace
{

// Works out which attributes apply to a paragraph, builds its lines and answers questions about
// positions in them. An attribute is in force when its presence bit is set, and for several of
// them the field's settings step in otherwise. ZVParagraphFlow gives the blocks their
// bidirectional levels and then builds a ring of lines, either a single one or as many as the
// widths require. Measuring and hit testing first bring the lines up to date where they need them,
// then walk the ring, adding insets, borders, indents and alignment to the positions inside a
// line.
bool Has(ZVParagraph *paragraph, uint32_t presence)
{
    return paragraph->attrs != nullptr && (paragraph->attrs->flags & presence) != 0;
}

bool HasSwitch(ZVParagraph *paragraph, uint8_t bit)
{
    return paragraph->attrs != nullptr && (paragraph->attrs->switches & bit) != 0;
}

const ZVFieldSettings &Field(ZVParagraph *paragraph) { return ZVParagraphGetFieldSettings(paragraph); }

bool FieldHas(ZVParagraph *paragraph, uint32_t flag) { return (Field(paragraph).flags & flag) != 0; }

bool IsList(ZVParagraph *paragraph) { return ZVParagraphGetListStyle(paragraph) != kZVListStyleNone; }

int32_t AtLeast(int32_t value, int32_t least) { return value > least ? value : least; }

// The lines form a ring whose first line is paragraph->lines. The end marker is null in the first
// round, so that the head itself is visited, and becomes the head afterwards. An empty ring gives
// no rounds. The body must not free lines or change the head.
#define FOR_EACH_LINE(paragraph, line)                                                                                 \
    for (ZVLine *line = (paragraph)->lines, *line##_end = nullptr; line != nullptr && line != line##_end;              \
         line##_end = (paragraph)->lines, line = line->next_line())

// Called before lines are read, so callers need no layout call of their own. If the layout fails
// there may still be no lines, and callers have to cope with a null ring.
void EnsureLayout(ZVParagraph *paragraph)
{
    if (paragraph->lines == nullptr || paragraph->dirty != 0 || (paragraph->state & kZVParagraphStateFullLayout) != 0)
        ZVParagraphFlow(paragraph, paragraph->lines == nullptr, false);
}

// A fixed height of 0 means that the line's own height applies.
int32_t LineHeight(ZVLine *line, uint16_t fixed) { return fixed != 0 ? fixed : ZVLineGetHeight(line); }

// The index after the line's last character, taken from its last block.
int32_t LineEnd(ZVLine *line) { return line->last_block->start + line->last_block->length; }

// Caret places add the line's offset outside cell mode; in cell mode the segment's content start
// already holds the cell padding that the left inset stands for.
int32_t CaretOffset(ZVParagraph *paragraph, ZVLine *line)
{
    return ZVParagraphIsCellMode(paragraph) ? 0 : ZVParagraphGetLineOffset(paragraph, line);
}

} // namespace

// ---- Attributes in force -------------------------------------------------------------------------

const ZVFieldSettings &ZVParagraphGetFieldSettings(ZVParagraph *paragraph)
{
    return ZVFieldSettingsGet(paragraph->owner);
}

// These plain values have no counterpart in the field: without the presence bit they are 0. The
// bit has to be tested because a cleared attribute can leave its old number in the record.
int16_t ZVParagraphGetSpaceAboveValue(ZVParagraph *paragraph)
{
    return Has(paragraph, kZVParagraphAttrSpaceAbove) ? paragraph->attrs->space_above : 0;
}
int16_t ZVParagraphGetSpaceBelowValue(ZVParagraph *paragraph)
{
    return Has(paragraph, kZVParagraphAttrSpaceBelow) ? paragraph->attrs->space_below : 0;
}
int16_t ZVParagraphGetLeftIndent(ZVParagraph *paragraph)
{
    return Has(paragraph, kZVParagraphAttrLeftIndent) ? paragraph->attrs->left_indent : 0;
}
int16_t ZVParagraphGetRightIndent(ZVParagraph *paragraph)
{
    return Has(paragraph, kZVParagraphAttrRightIndent) ? paragraph->attrs->right_indent : 0;
}
uint8_t ZVParagraphGetBorderWidth(ZVParagraph *paragraph)
{
    return Has(paragraph, kZVParagraphAttrBorderWidth) ? paragraph->attrs->border_width : 0;
}
uint8_t ZVParagraphGetPadding(ZVParagraph *paragraph)
{
    return Has(paragraph, kZVParagraphAttrPadding) ? paragraph->attrs->padding : 0;
}

// The padding left and right of the text. The paragraph's own padding wins. Otherwise it comes
// from the field's margin, but only where the vertical grid is the field's and the paragraph does
// not decide about the grid itself. A margin of 8 gives 5, and one of 2 gives 0.
uint16_t ZVParagraphGetCellPadding(ZVParagraph *paragraph)
{
    if (Has(paragraph, kZVParagraphAttrPadding))
        return paragraph->attrs->padding;
    if (Has(paragraph, kZVParagraphAttrVGrid) || !FieldHas(paragraph, kZVFieldFlagVGrid))
        return 0;
    return uint16_t(AtLeast(Field(paragraph).left_margin - 3, 0));
}

// The field's first indent is not inherited in cell mode, but the paragraph's own is returned even
// there. Callers that lay out cells therefore test the mode themselves and use 0.
int16_t ZVParagraphGetFirstIndent(ZVParagraph *paragraph)
{
    if (Has(paragraph, kZVParagraphAttrFirstIndent))
        return paragraph->attrs->first_indent;
    return ZVParagraphIsCellMode(paragraph) ? 0 : Field(paragraph).first_indent;
}

// The width of one list level. The sign of a stored indent is ignored, and without one the level
// is as wide as eight spaces in the field's font, or 0 when the field has no font.
int32_t ZVParagraphGetListIndent(ZVParagraph *paragraph)
{
    if (Has(paragraph, kZVParagraphAttrListIndent))
        return abs(paragraph->attrs->first_indent);
    ZVFont *font = Field(paragraph).font;
    if (font == nullptr)
        return 0;
    ZVStringRef space = ZVNameGetString(ZVNameLookupCString(" "));
    return 8 * ZVFontMeasureText(font, space, Field(paragraph).device_transform);
}

// The array still belongs to the paragraph or the field. It must not be freed and is good only
// until the tab stops are changed.
void ZVParagraphGetTabStops(ZVParagraph *paragraph, const uint16_t *&r_tabs, uint16_t &r_count, bool &r_cell_mode)
{
    r_cell_mode = ZVParagraphIsCellMode(paragraph);
    if (Has(paragraph, kZVParagraphAttrTabStops))
    {
        r_tabs = paragraph->attrs->tabs;
        r_count = paragraph->attrs->tab_count;
        return;
    }
    r_tabs = Field(paragraph).tabs;
    r_count = Field(paragraph).tab_count;
}

void ZVParagraphGetTabAlignments(ZVParagraph *paragraph, const int32_t *&r_alignments, uint16_t &r_count)
{
    if (Has(paragraph, kZVParagraphAttrTabAlignments))
    {
        r_alignments = paragraph->attrs->tab_alignments;
        r_count = paragraph->attrs->tab_alignment_count;
        return;
    }
    r_alignments = Field(paragraph).tab_alignments;
    r_count = Field(paragraph).tab_alignment_count;
}

// A list item is never a cell, whatever the grid says. After that the presence bit tells whether
// the paragraph decides and the switch tells how, so a paragraph can turn off a grid that the
// field has on.
bool ZVParagraphIsCellMode(ZVParagraph *paragraph)
{
    if (IsList(paragraph))
        return false;
    if (Has(paragraph, kZVParagraphAttrVGrid))
        return HasSwitch(paragraph, kZVParagraphSwitchVGrid);
    return FieldHas(paragraph, kZVFieldFlagVGrid);
}

bool ZVParagraphHasHGrid(ZVParagraph *paragraph)
{
    if (Has(paragraph, kZVParagraphAttrHGrid))
        return HasSwitch(paragraph, kZVParagraphSwitchHGrid);
    return FieldHas(paragraph, kZVFieldFlagHGrid);
}

// Cells do not wrap, so cell mode overrides both the paragraph's and the field's wrapping setting.
bool ZVParagraphIsOneLine(ZVParagraph *paragraph)
{
    if (ZVParagraphIsCellMode(paragraph))
        return true;
    if (Has(paragraph, kZVParagraphAttrDontWrap))
        return HasSwitch(paragraph, kZVParagraphSwitchDontWrap);
    return FieldHas(paragraph, kZVFieldFlagDontWrap);
}

// Two equal stops at the end mark a last column of fixed width. Stops of 50, 90 and 90 give 89. 0
// means that there is no such column, which is also the answer outside cell mode.
int32_t ZVParagraphGetLastColumnWidth(ZVParagraph *paragraph)
{
    const uint16_t *tabs = nullptr;
    uint16_t count = 0;
    bool cell = false;
    ZVParagraphGetTabStops(paragraph, tabs, count, cell);
    if (!cell || count < 2 || tabs[count - 1] != tabs[count - 2])
        return 0;
    return int32_t(tabs[count - 1]) - 1;
}

// A direction of -1 leaves the choice to the field.
int32_t ZVParagraphGetDirection(ZVParagraph *paragraph)
{
    return paragraph->direction != -1 ? paragraph->direction : Field(paragraph).text_direction;
}

// A field without a ring of paragraphs counts this one as first and also as last.
bool ZVParagraphIsFirst(ZVParagraph *paragraph)
{
    ZVParagraph *ring = Field(paragraph).paragraphs;
    return ring != nullptr ? ring == paragraph : true;
}

bool ZVParagraphIsLast(ZVParagraph *paragraph)
{
    ZVParagraph *ring = Field(paragraph).paragraphs;
    return ring != nullptr ? ring->prev_paragraph() == paragraph : true;
}

// ---- Layout --------------------------------------------------------------------------------------

uint32_t ZVParagraphCountLines(ZVParagraph *paragraph)
{
    uint32_t count = 0;
    FOR_EACH_LINE(paragraph, line)
        count++;
    return count;
}

// The result is not a success code. It is true only when report is set and the number of lines
// changed, and false also when there was nothing to do or the blocks could not be made. In that
// last case dirty stays set, so a later call tries again.
bool ZVParagraphFlow(ZVParagraph *paragraph, bool force, bool report)
{
    if (paragraph->dirty == 0 && !force && paragraph->lines != nullptr &&
        (paragraph->state & kZVParagraphStateFullLayout) == 0)
        return false;
    // Counted now, because the layout below replaces the lines.
    uint32_t before = report ? ZVParagraphCountLines(paragraph) : 0;
    if (paragraph->blocks == nullptr && !ZVParagraphResetBlocks(paragraph))
        return false;
    // Has to come before the layout: it can split blocks where the level changes, and the lines
    // are built over the resulting blocks.
    ZVParagraphBidiPass(paragraph);
    if (ZVParagraphIsOneLine(paragraph))
        ZVParagraphLayoutOneLine(paragraph);
    else
        ZVParagraphLayoutWrapped(paragraph);
    paragraph->dirty = 0;
    return report && ZVParagraphCountLines(paragraph) != before;
}

// Gives each block the level of its text, splitting blocks where a level run begins or ends. Needs
// at least one block, which ZVParagraphFlow makes sure of.
bool ZVParagraphBidiPass(ZVParagraph *paragraph)
{
    int32_t direction = ZVParagraphGetDirection(paragraph);
    // 0 and 1 fix the base direction. Any other value leaves it to the first character in the text
    // with a strong direction.
    uint8_t base = direction == 0 ? 0 : direction == 1 ? 1 : ZVStringGetFirstStrongDirection(paragraph->text, 0);
    uint8_t *levels = nullptr;
    uint32_t count = 0;
    // Left-to-right text without right-to-left units lies at level 0 throughout.
    if ((base != 0 || ZVBidiNeedsLevels(paragraph->text)) && !ZVBidiResolveLevels(paragraph->text, base, levels, count))
        return false;
    bool ok = true;
    // Without a level array the whole paragraph lies at the base level. The loop tests at its end
    // because the blocks form a ring and the head has to be set too.
    if (count == 0)
    {
        for (ZVBlock *block = paragraph->blocks;;)
        {
            block->set_bidi_level(base);
            block = block->next_block();
            if (block == paragraph->blocks)
                break;
        }
    }
    // The runs come in the text's order, so each one's block is looked for from the last one's.
    ZVBlock *from = paragraph->blocks;
    // Takes one run of equal levels at a time, from i up to but not including j. Levels 0 0 0 1 1
    // give the runs 0 to 3 and 3 to 5.
    for (uint32_t i = 0; i < count && ok;)
    {
        uint32_t j = i + 1;
        while (j < count && levels[j] == levels[i])
            j++;
        // Blocks already at the level need no splitting.
        ZVBlock *block = ZVParagraphGetBlockAtFrom(paragraph, from, int32_t(i));
        // Checks the blocks from the run's start until one reaches its end. Empty blocks may have
        // another level, since they hold no text of the run.
        bool same = block != nullptr;
        for (ZVBlock *b = block; same;)
        {
            if (b->bidi_level() != levels[i] && b->length > 0)
                same = false;
            else if (b->start + b->length >= int32_t(j) || b->next_block() == paragraph->blocks)
                break;
            else
                b = b->next_block();
        }
        // The right level is not enough: the blocks must also begin and end exactly with the run.
        // One block from 0 to 5 at level 0 has the level of a run from 0 to 3, but reaches into
        // the next run and has to be split at 3.
        bool aligned = same && block->start == int32_t(i);
        if (aligned)
        {
            ZVBlock *last = block;
            while (last->start + last->length < int32_t(j) && last->next_block() != paragraph->blocks)
                last = last->next_block();
            aligned = last->start + last->length == int32_t(j);
        }
        if (!aligned)
            ok = ZVParagraphSetLevelRangeFrom(paragraph, block, int32_t(i), int32_t(j), levels[i]);
        if (block != nullptr)
            from = block;
        i = j;
    }
    // A failed split ends the loop through ok and not by returning, so the levels are freed on
    // that path too.
    ZVMemoryDeallocate(levels);
    return ok;
}

// Puts all blocks on one line without regard to the width. If the line cannot be made, the
// paragraph is left without lines, which makes the next EnsureLayout try again.
bool ZVParagraphLayoutOneLine(ZVParagraph *paragraph)
{
    ZVParagraphMergeBlocks(paragraph);
    ZVParagraphFreeLines(paragraph);
    ZVLine *line = ZVLineCreate(paragraph);
    if (line == nullptr)
        return false;
    if (!ZVLineInit(line, paragraph->blocks, false))
    {
        delete line;
        ZVParagraphFreeLines(paragraph);
        return false;
    }
    paragraph->lines = line;
    ZVLineLayoutOneLine(line);
    int32_t last_column = ZVParagraphGetLastColumnWidth(paragraph);
    // The fixed column replaces the measured width, so ZVParagraphGetLineX aligns the column and
    // not the text in it.
    if (last_column != 0)
        line->width = float(last_column);
    paragraph->state &= ~kZVParagraphStateFullLayout;
    return true;
}

// Fills lines one after the other, each returning what did not fit as the next line. The former
// lines are kept until the end, because each new line takes over redraw information from the old
// one at the same place.
bool ZVParagraphLayoutWrapped(ZVParagraph *paragraph)
{
    ZVParagraphMergeBlocks(paragraph);
    int32_t first_width = 0, other_width = 0;
    ZVParagraphGetAvailableWidths(paragraph, first_width, other_width);

    ZVLine *old_lines = paragraph->lines;
    // Detached first, so that ZVParagraphFreeLines cannot reach the old lines, which are still
    // needed for comparison.
    paragraph->lines = nullptr;
    ZVParagraphFreeLines(paragraph);

    bool ok = true;
    ZVLine *line = ZVLineCreate(paragraph);
    if (line == nullptr || !ZVLineInit(line, paragraph->blocks, true))
    {
        delete line;
        line = nullptr;
        ok = false;
    }
    ZVLine *old = old_lines;
    bool first = true;
    while (line != nullptr)
    {
        ZVDLListAppendTo(line, paragraph->lines);
        // Only the first line gets the width that allows for a positive first indent. A null
        // result means that no text is left.
        ZVLine *rest = ZVLineLayoutWrapped(line, float(first ? first_width : other_width));
        if (old != nullptr)
        {
            // Old and new lines are paired by their order, not by their text. When the new layout
            // has more lines, the extra ones have no partner.
            ZVLineMergeRedrawWidth(line, old);
            old = old->next_line() != old_lines ? old->next_line() : nullptr;
        }
        line = rest;
        first = false;
    }
    // Also reached when no new line could be made, so the old lines are freed on each path.
    while (old_lines != nullptr)
        ZVLineDeletingDestruct(ZVDLListRemove(old_lines, old_lines));
    paragraph->state &= ~kZVParagraphStateFullLayout;
    return ok;
}

// ---- Geometry ------------------------------------------------------------------------------------

void ZVParagraphGetAvailableWidths(ZVParagraph *paragraph, int32_t &r_first, int32_t &r_other)
{
    // For lists both widths are equal, as the label's room is taken from each line. Elsewhere a
    // positive first indent narrows the first line and a negative one the others: with a text
    // width of 300 and insets of 0, an indent of 20 gives 280 and 300, and -20 gives 300 and 280.
    // No width falls below 1, however large the insets are.
    int32_t w = Field(paragraph).text_width;
    int32_t left = ZVParagraphGetLeftInset(paragraph), right = ZVParagraphGetRightInset(paragraph);
    if (IsList(paragraph))
    {
        r_first = r_other = AtLeast(w - ZVParagraphGetLabelIndent(paragraph) - right - left, 1);
        return;
    }
    int32_t f = ZVParagraphIsCellMode(paragraph) ? 0 : ZVParagraphGetFirstIndent(paragraph);
    r_first = AtLeast(w - AtLeast(f, 0) - left - right, 1);
    r_other = AtLeast(w + (f < 0 ? f : 0) - left - right, 1);
}

// The distance from the paragraph's left side to where its text area begins, including border and
// padding. In a list each depth adds one list indent, so 24 at depth 2 gives 48, and the room for
// the label comes on top in ZVParagraphGetLineX.
int32_t ZVParagraphGetLeftInset(ZVParagraph *paragraph)
{
    int32_t inset;
    if (IsList(paragraph))
    {
        if (Has(paragraph, kZVParagraphAttrFirstIndent))
            inset = paragraph->attrs->first_indent < 0 ? paragraph->attrs->first_indent : 0;
        else
            inset = ZVParagraphGetListIndent(paragraph) * int32_t(ZVParagraphGetListDepth(paragraph));
        inset += ZVParagraphGetLeftIndent(paragraph);
    }
    else
    {
        int32_t left = ZVParagraphGetLeftIndent(paragraph);
        int32_t f = ZVParagraphIsCellMode(paragraph) ? 0 : ZVParagraphGetFirstIndent(paragraph);
        // Only a negative first indent moves the area. With a left indent of 40 and a first indent
        // of -15 the area starts at 25: the first line begins there, and ZVParagraphGetLineX moves
        // the others 15 to the right, back to 40.
        inset = left + f < left ? left + f : left;
    }
    inset += ZVParagraphGetBorderWidth(paragraph);
    // The same choice as in ZVParagraphGetCellPadding. The two must agree, because the box
    // functions subtract that padding from this inset again.
    if (Has(paragraph, kZVParagraphAttrPadding))
        inset += paragraph->attrs->padding;
    else if (FieldHas(paragraph, kZVFieldFlagVGrid) && !Has(paragraph, kZVParagraphAttrVGrid) &&
             Field(paragraph).left_margin >= 3)
        inset += Field(paragraph).left_margin - 3;
    return inset;
}

// The field has a single margin value for this purpose, so left_margin also serves on the right.
// First and list indents play no part on this side.
int32_t ZVParagraphGetRightInset(ZVParagraph *paragraph)
{
    int32_t inset = ZVParagraphGetRightIndent(paragraph) + ZVParagraphGetBorderWidth(paragraph);
    if (Has(paragraph, kZVParagraphAttrPadding))
        inset += paragraph->attrs->padding;
    else if (FieldHas(paragraph, kZVFieldFlagVGrid) && !Has(paragraph, kZVParagraphAttrVGrid))
        inset += AtLeast(Field(paragraph).left_margin - 3, 0);
    return inset;
}

// The room between the start of the label and the text of a list item. An explicit first indent
// replaces the list indent and makes room only when it is negative: -18 gives 18, and 18 gives 0.
int32_t ZVParagraphGetLabelIndent(ZVParagraph *paragraph)
{
    if (Has(paragraph, kZVParagraphAttrFirstIndent))
        return paragraph->attrs->first_indent < 0 ? -paragraph->attrs->first_indent : 0;
    return ZVParagraphGetListIndent(paragraph);
}

// From the outside in: the space, the border, then the padding. Everything that positions lines
// starts from this sum, so a new kind of spacing belongs here.
int32_t ZVParagraphGetSpaceAbove(ZVParagraph *paragraph)
{
    return ZVParagraphGetSpaceAboveValue(paragraph) + ZVParagraphGetPadding(paragraph) +
           ZVParagraphGetTopBorder(paragraph);
}

int32_t ZVParagraphGetSpaceBelow(ZVParagraph *paragraph)
{
    return ZVParagraphGetSpaceBelowValue(paragraph) + ZVParagraphGetPadding(paragraph) +
           ZVParagraphGetBottomBorder(paragraph);
}

// With a horizontal grid the border is at least 1 wide, so that the grid line has room. A
// paragraph that joins the one above has just that 1 and no border of its own width. With fixed
// line heights the grid adds nothing to the height.
int32_t ZVParagraphGetTopBorder(ZVParagraph *paragraph)
{
    int32_t border = ZVParagraphGetBorderWidth(paragraph);
    if (!ZVParagraphHasHGrid(paragraph))
        return border;
    bool fixed = FieldHas(paragraph, kZVFieldFlagFixedLineHeight);
    if (ZVParagraphJoinsPrevious(paragraph))
        return fixed ? 0 : 1;
    return fixed ? border : AtLeast(border, 1);
}

int32_t ZVParagraphGetBottomBorder(ZVParagraph *paragraph)
{
    int32_t border = ZVParagraphGetBorderWidth(paragraph);
    if (!ZVParagraphHasHGrid(paragraph))
        return border;
    if (ZVParagraphJoinsNext(paragraph))
        return 0;
    return FieldHas(paragraph, kZVFieldFlagFixedLineHeight) ? border : AtLeast(border, 1);
}

// Two paragraphs join when no space lies between them, their borders are equally wide and the one
// above has a grid. The paragraph's own grid is not tested here, as the border function has
// already done so.
bool ZVParagraphJoinsPrevious(ZVParagraph *paragraph)
{
    if (ZVParagraphGetSpaceAboveValue(paragraph) != 0 || ZVParagraphIsFirst(paragraph))
        return false;
    ZVParagraph *previous = paragraph->prev_paragraph();
    // In a ring of one, the paragraph is its own neighbour and must not join itself.
    return previous != paragraph && ZVParagraphGetSpaceBelowValue(previous) == 0 &&
           ZVParagraphGetBorderWidth(previous) == ZVParagraphGetBorderWidth(paragraph) &&
           ZVParagraphHasHGrid(previous);
}

// Not a plain mirror of ZVParagraphJoinsPrevious: when the field's own horizontal grid is on the
// answer is false, and the bottom border keeps its width.
bool ZVParagraphJoinsNext(ZVParagraph *paragraph)
{
    if (ZVParagraphGetSpaceBelowValue(paragraph) != 0 || ZVParagraphIsLast(paragraph))
        return false;
    ZVParagraph *next = paragraph->next_paragraph();
    return next != paragraph && ZVParagraphGetSpaceAboveValue(next) == 0 &&
           ZVParagraphGetBorderWidth(next) == ZVParagraphGetBorderWidth(paragraph) && ZVParagraphHasHGrid(next) &&
           !FieldHas(paragraph, kZVFieldFlagHGrid);
}

// The x of a line inside the content area, whose width the caller passes. A hanging indent moves
// all lines but the first, a positive one only the first.
int32_t ZVParagraphGetLineX(ZVParagraph *paragraph, int32_t width, ZVLine *line)
{
    int32_t x = 0;
    if (IsList(paragraph))
    {
        x = ZVParagraphGetLabelIndent(paragraph);
        width -= x;
    }
    else if (!ZVParagraphIsCellMode(paragraph))
    {
        int32_t f = ZVParagraphGetFirstIndent(paragraph);
        if (line == paragraph->lines && f > 0)
            x = f;
        else if (line != paragraph->lines && f < 0)
            x = -f;
    }
    // Wrapped lines were aligned during layout and carry their offset with them. Only single lines
    // are aligned here, against the width given.
    if (!ZVParagraphIsOneLine(paragraph))
        return x + line->alignment_offset;
    int32_t line_width = int32_t(ceilf(line->width));
    // A line that is too wide stays at the left. Otherwise, with a width of 200 and a line of 80,
    // alignment 1 gives 60 and alignment 2 gives 120.
    if (line_width < width)
    {
        uint32_t align = ZVParagraphGetTextAlign(paragraph);
        if (align == 1)
            x += (width - line_width) / 2;
        else if (align == 2)
            x += width - line_width;
    }
    return x;
}

// The content is as wide as the field's text or the paragraph, whichever is wider, so a long
// unwrapped line widens the area it is aligned in.
int32_t ZVParagraphGetLineOffset(ZVParagraph *paragraph, ZVLine *line)
{
    int32_t left = ZVParagraphGetLeftInset(paragraph), right = ZVParagraphGetRightInset(paragraph);
    int32_t text_width = Field(paragraph).text_width, width = ZVParagraphGetWidth(paragraph);
    int32_t content = (width > text_width ? width : text_width) - left - right;
    return left + ZVParagraphGetLineX(paragraph, content, line);
}

// A hidden paragraph takes no room and is not even laid out for the question.
int32_t ZVParagraphGetHeight(ZVParagraph *paragraph, uint16_t fixed_height)
{
    if (ZVParagraphIsHidden(paragraph))
        return 0;
    EnsureLayout(paragraph);
    int32_t height = ZVParagraphGetSpaceAbove(paragraph) + ZVParagraphGetSpaceBelow(paragraph);
    FOR_EACH_LINE(paragraph, line)
        height += LineHeight(line, fixed_height);
    return height;
}

void ZVParagraphGetMetrics(ZVParagraph *paragraph, int32_t &r_width, int32_t &r_ascent, int32_t &r_descent)
{
    EnsureLayout(paragraph);
    // The indents are added to the line widths the way ZVParagraphGetLineX places the lines, so
    // that the widest extent counts and not merely the widest text. Cells and list items have no
    // first indent here.
    int32_t f = ZVParagraphIsCellMode(paragraph) || IsList(paragraph) ? 0 : ZVParagraphGetFirstIndent(paragraph);
    int32_t widest = 0;
    r_ascent = r_descent = 0;
    FOR_EACH_LINE(paragraph, line)
    {
        int32_t width = ZVLineGetWidthCeil(line);
        if (line == paragraph->lines && f > 0)
            width += f;
        else if (line != paragraph->lines && f < 0)
            width -= f;
        if (IsList(paragraph))
            width += ZVParagraphGetLabelIndent(paragraph);
        if (width > widest)
            widest = width;
        // The largest ascent and descent are found separately and can come from different lines.
        if (line->ascent > r_ascent)
            r_ascent = line->ascent;
        if (line->descent > r_descent)
            r_descent = line->descent;
    }
    r_width = widest + ZVParagraphGetLeftInset(paragraph) + ZVParagraphGetRightInset(paragraph);
}

int32_t ZVParagraphGetWidth(ZVParagraph *paragraph)
{
    int32_t width, ascent, descent;
    ZVParagraphGetMetrics(paragraph, width, ascent, descent);
    return width;
}

ZVRectangle ZVParagraphGetFormattedRect(ZVParagraph *paragraph, uint16_t fixed_height)
{
    return ZVRectangle{0, 0, uint16_t(ZVParagraphGetWidth(paragraph)),
                       uint16_t(ZVParagraphGetHeight(paragraph, fixed_height))};
}

// Finds the text area and the box around it, which takes in padding and border but not the space
// above and below. height is the paragraph's full height with that spacing, as
// ZVParagraphGetHeight returns it.
void ZVParagraphGetRects(ZVParagraph *paragraph, int32_t x, int32_t y, int32_t text_width, int32_t paragraph_width,
                         int32_t height, ZVRectangle &r_content, ZVRectangle &r_box)
{
    int32_t left = ZVParagraphGetLeftInset(paragraph), right = ZVParagraphGetRightInset(paragraph);
    int32_t above = ZVParagraphGetSpaceAbove(paragraph), below = ZVParagraphGetSpaceBelow(paragraph);
    int32_t width = (paragraph_width > text_width ? paragraph_width : text_width) - left - right;
    int32_t content_x = x + left, content_y = y + above;
    int32_t content_height = AtLeast(height - above - below, 0);
    int32_t border = ZVParagraphGetBorderWidth(paragraph), padding = ZVParagraphGetPadding(paragraph);
    int32_t cell = ZVParagraphGetCellPadding(paragraph);
    // Sideways the box uses the cell padding, which may come from the field. Above and below it
    // uses the paragraph's own padding only.
    int32_t box_x = content_x - border - cell, box_width = width + 2 * (border + cell);
    int32_t box_y = content_y - padding - ZVParagraphGetTopBorder(paragraph);
    int32_t box_height = content_height + 2 * padding + ZVParagraphGetTopBorder(paragraph) +
                         ZVParagraphGetBottomBorder(paragraph);
    // A paragraph wider than the text sticks out on the side its alignment leaves free. With a
    // text width of 200 and a paragraph of 260 the shift is -30 when alignment is 1 and -60 when
    // it is 2. Both rectangles move together.
    int32_t overflow = left + width + right - text_width;
    if (overflow > 0)
    {
        uint32_t align = ZVParagraphGetTextAlign(paragraph);
        int32_t shift = align == 1 ? -overflow / 2 : align == 2 ? -overflow : 0;
        content_x += shift;
        box_x += shift;
    }
    r_content = ZVRectangle{int16_t(content_x), int16_t(content_y), uint16_t(AtLeast(width, 0)),
                            uint16_t(content_height)};
    r_box = ZVRectangle{int16_t(box_x), int16_t(box_y), uint16_t(AtLeast(box_width, 0)), uint16_t(AtLeast(box_height, 0))};
}

// The same left edge as the box from ZVParagraphGetRects, before any shift for overflow.
int32_t ZVParagraphGetBoxLeft(ZVParagraph *paragraph, int32_t x)
{
    return x + ZVParagraphGetLeftInset(paragraph) - ZVParagraphGetBorderWidth(paragraph) -
           ZVParagraphGetCellPadding(paragraph);
}

// Narrows both rectangles to the fixed last column, if there is one, and keeps the margins between
// them. A background at 10 with width 200 in a box at 7 with width 206 has margins of 3, so a
// column of 89 without a shift gives a box 95 wide.
void ZVParagraphAdjustLastColumn(ZVParagraph *paragraph, ZVRectangle &x_background, ZVRectangle &x_box)
{
    int32_t column = ZVParagraphGetLastColumnWidth(paragraph);
    if (column == 0 || paragraph->lines == nullptr)
        return;
    // Shift and margins are taken from the rectangles as passed in, so they have to be worked out
    // before the assignments below.
    int32_t shift = ZVParagraphGetLineX(paragraph, x_background.width, paragraph->lines);
    int32_t left_margin = x_background.x - x_box.x;
    int32_t right_margin = int32_t(x_box.x + x_box.width) - int32_t(x_background.x + x_background.width);
    x_background.x = int16_t(x_background.x + shift);
    x_background.width = uint16_t(column);
    x_box.x = int16_t(x_background.x - left_margin);
    x_box.width = uint16_t(AtLeast(left_margin + column + right_margin, 0));
}

// ---- Hit testing ---------------------------------------------------------------------------------

ZVLine *ZVParagraphGetLineAt(ZVParagraph *paragraph, int32_t index)
{
    EnsureLayout(paragraph);
    FOR_EACH_LINE(paragraph, line)
    {
        int32_t start, length;
        ZVLineGetRange(line, start, length);
        if (start <= index && index < start + length)
            return line;
    }
    // An index at or after the end of the text belongs to the last line, which is the one before
    // the head in the ring. An empty paragraph gets its line this way too.
    return paragraph->lines != nullptr ? paragraph->lines->prev_line() : nullptr;
}

int32_t ZVParagraphGetYOfIndex(ZVParagraph *paragraph, int32_t index, uint16_t fixed_height)
{
    ZVLine *at = ZVParagraphGetLineAt(paragraph, index);
    // Starts below the spacing at the top, so the result is measured from the paragraph's upper
    // edge and not from its first line.
    int32_t y = ZVParagraphGetSpaceAbove(paragraph);
    FOR_EACH_LINE(paragraph, line)
    {
        if (line == at)
            break;
        y += LineHeight(line, fixed_height);
    }
    return y;
}

// The line an index belongs to for the caret: an index at a line's end goes to the next line;
// the last line takes any index. The y of its top comes back.
static ZVLine *CaretLine(ZVParagraph *paragraph, int32_t index, uint16_t fixed_height, int32_t &r_y)
{
    EnsureLayout(paragraph);
    r_y = ZVParagraphGetSpaceAbove(paragraph);
    FOR_EACH_LINE(paragraph, line)
    {
        if (LineEnd(line) > index || ZVLineIsLast(line))
            return line;
        r_y += LineHeight(line, fixed_height);
    }
    return nullptr;
}

void ZVParagraphGetCaretPoint(ZVParagraph *paragraph, int32_t index, int32_t &r_x, int32_t &r_y)
{
    ZVLine *line = CaretLine(paragraph, index, 0, r_y);
    r_x = 0;
    if (line != nullptr)
        r_x = int32_t(ZVLineGetXOfIndex(line, index, paragraph->affinity)) + CaretOffset(paragraph, line);
}

// half is 0 for a whole caret, 1 for the upper part of a split one and 2 for the lower. A negative
// index stands for the paragraph's own caret.
static void CaretRect(ZVParagraph *paragraph, ZVRectangle &r_rect, int32_t index, uint16_t fixed_height,
                      bool with_spacing, int32_t half)
{
    if (index < 0)
        index = paragraph->caret;
    int32_t y = 0;
    ZVLine *line = CaretLine(paragraph, index, fixed_height, y);
    // Filled in before the line is tested, so that a paragraph without lines still gives a defined
    // rectangle of height 0. The caret keeps 1 free at the top of the line, and the height below
    // leaves 1 at the bottom.
    r_rect = ZVRectangle{0, int16_t(y + 1), Field(paragraph).caret_width, 0};
    if (line == nullptr)
        return;
    // At the same index the two halves of a split caret can stand at different places. The lower
    // one asks for the later place, while the others follow the affinity.
    float x = half == 2 ? ZVLineGetXOfIndexLater(line, index) : ZVLineGetXOfIndex(line, index, paragraph->affinity);
    int32_t height = LineHeight(line, fixed_height) - 2;
    r_rect.x = int16_t(int32_t(x) + CaretOffset(paragraph, line));
    if (half != 0)
    {
        height /= 2;
        if (half == 2)
            r_rect.y = int16_t(r_rect.y + height);
    }
    // Stretches the caret over the paragraph's outer spacing, but only at the part that touches
    // it: not the lower half at the top, nor the upper half at the bottom.
    if (with_spacing)
    {
        if (line == paragraph->lines && half != 2)
        {
            int32_t above = ZVParagraphGetSpaceAbove(paragraph);
            r_rect.y = int16_t(r_rect.y - above);
            height += above;
        }
        if (ZVLineIsLast(line) && half != 1)
            height += ZVParagraphGetSpaceBelow(paragraph);
    }
    r_rect.height = uint16_t(AtLeast(height, 0));
}

void ZVParagraphGetCaretRect(ZVParagraph *paragraph, ZVRectangle &r_rect, int32_t index, uint16_t fixed_height,
                             bool with_spacing)
{
    CaretRect(paragraph, r_rect, index, fixed_height, with_spacing, 0);
}

void ZVParagraphGetSplitCaretRect(ZVParagraph *paragraph, ZVRectangle &r_rect, int32_t index, uint16_t fixed_height,
                                  bool with_spacing, bool upper)
{
    CaretRect(paragraph, r_rect, index, fixed_height, with_spacing, upper ? 1 : 2);
}

// The extent of the glyphs of [from, to) on a line. Where the direction changes inside the range
// its ends need not be its visual edges, so each block gives the edges of its own part; a range
// that covers no glyph is the caret's place at its start.
static void RangeXExtentOnLine(ZVLine *line, int32_t from, int32_t to, float &r_left, float &r_right)
{
    // Tells a real extent from the initial zeros, which would otherwise win the comparison for the
    // left edge.
    bool have = false;
    r_left = r_right = 0;
    ZVSegment *segment = line->first_segment;
    ZVSegmentXWalk walk(segment);
    for (ZVBlock *block = line->first_block;; block = block->next_block())
    {
        float block_x = walk.next(block);
        // Cuts the range to this block. A block from 10 to 20 and a range from 15 to 30 leave 15
        // to 20, and where nothing is left the block is passed over.
        int32_t h = block->start > from ? block->start : from;
        int32_t e = block->start + block->length < to ? block->start + block->length : to;
        if (h < e)
        {
            float content = ZVSegmentGetLeft(segment);
            float a = content + ZVBlockGetXOfIndex(block, block_x, h);
            float b = content + ZVBlockGetXOfIndex(block, block_x, e);
            // In a right-to-left block the later index lies further left, so the edges are put in
            // order before they are compared.
            if (a > b)
            {
                float swap = a;
                a = b;
                b = swap;
            }
            if (!have || a < r_left)
                r_left = a;
            if (!have || b > r_right)
                r_right = b;
            have = true;
        }
        if (block == line->last_block)
            break;
        // Block positions are counted within a segment, so the walk and the segment's left edge
        // change together when its last block is done.
        if (block == segment->last_block)
        {
            segment = segment->next_segment();
            walk = ZVSegmentXWalk(segment);
        }
    }
    if (!have)
        r_left = r_right = ZVLineGetXOfIndex(line, from, 1);
}

void ZVParagraphGetRangeXExtent(ZVParagraph *paragraph, int32_t &x_start, int32_t &x_end, int32_t &r_left,
                                int32_t &r_right)
{
    EnsureLayout(paragraph);
    int32_t length = int32_t(ZVParagraphGetLength(paragraph));
    bool have = false;
    r_left = r_right = 0;
    FOR_EACH_LINE(paragraph, line)
    {
        int32_t start, count;
        ZVLineGetRange(line, start, count);
        int32_t end = start + count;
        // A range that starts exactly at a line's end belongs to the next line, unless there is
        // none.
        if (x_end < start || x_start > end || (x_start == end && !ZVLineIsLast(line)))
            continue;
        // Trailing white space of the line does not count.
        int32_t visible = end;
        while (visible > start && ZVUnicodeIsWhitespace(ZVStringGetCharAtIndex(paragraph->text, uint32_t(visible - 1))))
            visible--;
        int32_t from = x_start > start ? x_start : start, to = x_end < visible ? x_end : visible;
        float left, right;
        RangeXExtentOnLine(line, from, to, left, right);
        int32_t offset = CaretOffset(paragraph, line);
        int32_t a = int32_t(left) + offset, b = int32_t(right) + offset;
        // On the first line of a list item the extent takes in the room for the label.
        if (line == paragraph->lines && IsList(paragraph))
            a -= ZVParagraphGetLabelIndent(paragraph);
        if (!have || a < r_left)
            r_left = a;
        if (!have || b > r_right)
            r_right = b;
        have = true;
    }
    // Moves the range on to the next paragraph's indexes, with 1 for the break between them. In a
    // text of length 10 the range 4 to 15 becomes -7 to 4, and the next call cuts off the negative
    // part.
    x_start -= length + 1;
    x_end -= length + 1;
}

bool ZVParagraphFindLineAtY(ZVParagraph *paragraph, uint16_t fixed_height, int32_t &x_y, ZVLine *&x_line)
{
    int32_t length = 0;
    return ZVParagraphFindLineAtYCounting(paragraph, fixed_height, x_y, length, x_line);
}

// Returns false when a line was found, with x_y measured from that line's top, and true when y
// lies below the paragraph, with x_y measured from its end so that the search can go on in the
// next one. A line passed in resumes the search there, with x_y relative to its top. x_length
// grows by the length of each line passed.
bool ZVParagraphFindLineAtYCounting(ZVParagraph *paragraph, uint16_t fixed_height, int32_t &x_y, int32_t &x_length,
                                    ZVLine *&x_line)
{
    EnsureLayout(paragraph);
    ZVLine *line = x_line != nullptr ? x_line : paragraph->lines;
    bool attrs = paragraph->attrs != nullptr;
    if (x_line == nullptr && attrs)
        x_y -= ZVParagraphGetSpaceAbove(paragraph);
    while (line != nullptr)
    {
        int32_t height = LineHeight(line, fixed_height);
        if (x_y < height)
        {
            x_line = line;
            return false;
        }
        x_y -= height;
        int32_t start, count;
        ZVLineGetRange(line, start, count);
        x_length += count;
        line = ZVLineIsLast(line) ? nullptr : line->next_line();
    }
    if (attrs)
        x_y -= ZVParagraphGetSpaceBelow(paragraph);
    x_line = nullptr;
    return true;
}

// Always finds the nearest line: a point above the paragraph counts for the first and one below
// for the last. Without lines the index is 0.
int32_t ZVParagraphGetIndexAtPoint(ZVParagraph *paragraph, int32_t x, int32_t y, uint16_t fixed_height,
                                   bool character_mode)
{
    ZVLine *line = nullptr;
    if (y < 0)
        y = 0;
    if (ZVParagraphFindLineAtY(paragraph, fixed_height, y, line))
        line = paragraph->lines != nullptr ? paragraph->lines->prev_line() : nullptr;
    if (line == nullptr)
        return 0;
    return ZVLineGetIndexOfX(line, float(x - CaretOffset(paragraph, line)), character_mode, false);
}

void ZVParagraphMarkRedrawRange(ZVParagraph *paragraph, int32_t start, int32_t end)
{
    // Single lines are marked only when both indexes are real and the present lines will stay,
    // which is not so while a full layout is pending.
    if (start == kZVParagraphNoIndex || end == kZVParagraphNoIndex ||
        (paragraph->state & kZVParagraphStateFullLayout) != 0 || paragraph->lines == nullptr)
        return;
    // The first look-up may lay out the paragraph again and replace its lines. The second then
    // finds nothing left to do, so both results belong to the same ring.
    ZVLine *first = ZVParagraphGetLineAt(paragraph, start), *last = ZVParagraphGetLineAt(paragraph, end);
    for (ZVLine *line = first;; line = line->next_line())
    {
        ZVLineMarkRedraw(line);
        // The test for the last line also ends the loop when end lies before start, where the ring
        // would otherwise be followed past its end.
        if (line == last || ZVLineIsLast(line))
            break;
    }
}

void ZVParagraphClearRedraw(ZVParagraph *paragraph)
{
    FOR_EACH_LINE(paragraph, line)
        ZVLineClearRedraw(line);
}
