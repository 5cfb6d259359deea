// Drawing laid-out text through the drawing context: a block with its colours, link style,
// selection, underline, strikeout, boxes and link annotation; a segment with its box runs and
// flagged marks; a line; and a paragraph with its background, selection highlight, list label,
// found box, composition marks, borders and grid lines. Colours of the field come by index
// through its settings.
#include "foundation/foundation.h"
#include "graphics/drawing_context.h"
#include "objects/object.h"
#include "objects/object_appearance.h"
#include "text/block_layout.h"
#include "text/field_settings.h"
#include "text/line.h"
#include "text/paragraph_layout.h"

#include <cmath>

namespace
{

const ZVFieldSettings &Settings(ZVParagraph *paragraph) { return ZVParagraphGetFieldSettings(paragraph); }

// Sets the foreground to one of the field's own colours. The drawing functions here call it again
// after they use another colour, so that what follows starts from the field's foreground.
void SetFieldColor(ZVParagraph *paragraph, ZVDrawingContext *context, uint32_t index)
{
    ZVFieldSettingsSetForeground(Settings(paragraph), paragraph->owner, context, index);
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give a negative
// coordinate and move the drawing to the other side of the window.
int16_t Clamp16(int32_t value) { return int16_t(value < -32768 ? -32768 : value > 32767 ? 32767 : value); }
// A negative size becomes 0, so a clip or frame whose width works out below zero is empty rather
// than very wide.
uint16_t Size16(int32_t value) { return uint16_t(value < 0 ? 0 : value > 65535 ? 65535 : value); }

ZVRectangle Rect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return ZVRectangle{Clamp16(x), Clamp16(y), Size16(width), Size16(height)};
}

// Takes edges, with right and bottom exclusive, and draws nothing when they meet or cross. Callers
// rely on this: they pass borders, gaps and strips of zero or negative size without testing them
// first.
void FillEdges(ZVDrawingContext *context, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (right > left && bottom > top)
        context->FillRect(Rect(left, top, right - left, bottom - top), false);
}

// The default style stands in only where the block gives no style of its own; the two are not
// merged.
ZVTextStyle BlockStyle(ZVBlock *block, ZVTextStyle default_style)
{
    ZVTextStyle style = 0;
    return ZVBlockGetTextStyle(block, style) ? style : default_style;
}

// Zero means no box. Two neighbouring blocks belong to the same box when these bits are equal, so
// a plain box next to a raised one starts a new frame.
uint32_t BoxKind(ZVTextStyle style) { return style & (kZVTextStyleBox | kZVTextStyleThreedBox); }

// A raised frame one pixel wide: the field's bevel, or without a field light on the top and
// left, dark on the bottom and right.
void DrawRaisedFrame(ZVParagraph *paragraph, ZVDrawingContext *context, const ZVRectangle &rect)
{
    if (rect.width == 0 || rect.height == 0)
        return;
    if (paragraph->owner != nullptr)
    {
        ZVObjectDraw3DBorder(paragraph->owner, context, rect, kZVBevelRaised, 1);
        return;
    }
    int32_t left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
    context->SetForeground(context->GetWhite());
    FillEdges(context, left, top, right, top + 1);
    FillEdges(context, left, top, left + 1, bottom);
    // The dark edges come second and run the full length, so the top right and bottom left corner
    // pixels, already filled light, end up gray.
    context->SetForeground(context->GetGray());
    FillEdges(context, left, bottom - 1, right, bottom);
    FillEdges(context, right - 1, top, right, bottom);
}

// A one-pixel frame inside the rectangle in the current colour.
void DrawFrame(ZVDrawingContext *context, const ZVRectangle &rect)
{
    if (rect.width == 0 || rect.height == 0)
        return;
    // Right and bottom are exclusive, so the last column lies at right - 1: with x 10 and width 5
    // the sides are columns 10 and 14.
    int32_t left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
    FillEdges(context, left, top, right, top + 1);
    FillEdges(context, left, bottom - 1, right, bottom);
    FillEdges(context, left, top, left + 1, bottom);
    FillEdges(context, right - 1, top, right, bottom);
}

// Exclusive end index of the block in the paragraph's text.
int32_t TextEnd(ZVBlock *block) { return block->start + block->length; }

} // namespace

// ---- Blocks --------------------------------------------------------------------------------------

void ZVBlockDrawRange(ZVBlock *block, ZVDrawingContext *context, float x, float block_x, int16_t segment_left,
                      int16_t segment_right, int32_t y, int32_t start, int32_t count, bool back_color,
                      ZVTextStyle style)
{
    ZVParagraph *paragraph = block->paragraph();
    ZVStringRef text = paragraph->text;
    // One trailing line break is dropped first, then one tab that stood before it, so neither is
    // drawn nor counted in the underline's width. A range of "a", tab, 0x0B goes from 3 characters
    // to 2 and then to 1. The order matters, since the tab test looks at the last character that
    // is left.
    if (count > 0)
    {
        unichar_t last = ZVStringGetCharAtIndex(text, uint32_t(start + count - 1));
        if (last == 0x0B || last == 0x2028)
            count--;
    }
    if (count > 0 && ZVStringGetCharAtIndex(text, uint32_t(start + count - 1)) == '\t')
        count--;
    // A range with nothing left to draw and a block without a font leave by the same exit, before
    // the context is saved, so Save and Restore stay paired.
    ZVFont *font = count > 0 ? ZVBlockGetFont(block) : nullptr;
    if (font == nullptr)
        return;
    int32_t ascent = ZVFontGetAscent(font), descent = ZVFontGetDescent(font);
    int32_t w = int32_t(ZVBlockMeasureRange(block, context, start, count));
    bool cell = ZVParagraphIsCellMode(paragraph);
    // In cell mode text must not run over the cell's right edge. The clip's width is what remains
    // of the segment after both paddings and the block's offset: a segment of 0 to 100 with
    // padding 4 and block_x 30 leaves 62. The height is four line heights each way from the
    // baseline, so in practice it is the sides that cut.
    if (cell)
    {
        int32_t padding = block->segment() != nullptr ? block->segment()->cell_padding : 0;
        int32_t width = int32_t(segment_right - segment_left) - 2 * padding - int32_t(block_x);
        context->Save();
        context->ClipToRect(Rect(int32_t(floorf(x)), y - 4 * (ascent + descent), width, 8 * (ascent + descent)));
    }
    context->DrawTextRange(x, y, text, uint32_t(start), uint32_t(count), font, back_color, true,
                           block->right_to_left());
    // Here y is the baseline. The underline runs one pixel below it and the strikeout half an
    // ascent above: with y 100 and ascent 12 they are at 101 and 94.
    int32_t ix = int32_t(floorf(x));
    if ((style & kZVTextStyleUnderline) != 0)
        context->DrawLine(Clamp16(ix), Clamp16(y + 1), Clamp16(ix + w), Clamp16(y + 1));
    if ((style & kZVTextStyleStrikeout) != 0)
        context->DrawLine(Clamp16(ix), Clamp16(y - ascent / 2), Clamp16(ix + w), Clamp16(y - ascent / 2));
    // In cell mode the box is drawn here, while the cell's clip is still set, so that it is cut at
    // the cell's edge like the text. ZVBlockDraw leaves out its own box in that mode, which keeps
    // the box from being drawn twice.
    if (cell)
    {
        if ((style & kZVTextStyleThreedBox) != 0)
            DrawRaisedFrame(paragraph, context, Rect(ix - 1, y - ascent, w + 2, ascent + descent));
        else if ((style & kZVTextStyleBox) != 0)
        {
            SetFieldColor(paragraph, context, kZVFieldColorBorder);
            DrawFrame(context, Rect(ix - 1, y - ascent, w + 3, ascent + descent));
        }
        context->Restore();
    }
}

// Draws one block in four steps: settle the colours, draw the text whole or in selection parts,
// frame it, and mark its link. Except for an image block, which returns early, it ends with the
// foreground back at the field's colour, and with the background back too if the block had set its
// own.
void ZVBlockDraw(ZVBlock *block, ZVDrawingContext *context, float x, float block_x, int16_t segment_left,
                 int16_t segment_right, int32_t y, int32_t selection_start, int32_t selection_end, ZVStringRef text,
                 ZVTextStyle default_style, uint32_t box_joins)
{
    (void)text;
    ZVParagraph *paragraph = block->paragraph();
    const ZVFieldSettings &settings = Settings(paragraph);
    ZVBlockAttrs *attrs = block->attrs;
    // The shift is applied before anything uses y, so the text, its lines, the box, the link
    // rectangle and a stored image position move together. A positive shift moves the block down.
    if (attrs != nullptr && (block->flags & kZVBlockFlagShift) != 0)
        y += attrs->text_shift;
    // An image block keeps where it was laid; the block draws no picture itself.
    if (ZVBlockGetImage(block) != nullptr)
    {
        attrs->image_x = Clamp16(int32_t(x));
        attrs->image_y = Clamp16(y);
        return;
    }

    ZVTextStyle style = BlockStyle(block, default_style);
    bool link = (style & kZVTextStyleLink) != 0;
    // A colour counts only when both the flag and the pointer are there; the pointer is read later
    // without another test.
    bool fore = attrs != nullptr && (block->flags & kZVBlockFlagForeColor) != 0 && attrs->fore_color != nullptr;
    bool back = attrs != nullptr && (block->flags & kZVBlockFlagBackColor) != 0 && attrs->back_color != nullptr;
    ZVColor color = {};
    bool chosen = false;
    ZVTextStyle decorations = style;
    // Highlighted wins over visited, and visited over the plain link colour. The link underline
    // goes into the decorations only, and it stays when the block's own colour below replaces the
    // link colour.
    if (link)
    {
        const ZVLinkStyle &links = settings.link_style;
        color = (block->flags & kZVBlockFlagLinkHilited) != 0 ? links.hilited_color
                : (block->flags & kZVBlockFlagVisited) != 0   ? links.visited_color
                                                               : links.link_color;
        chosen = true;
        if (links.underline)
            decorations |= kZVTextStyleUnderline;
    }
    if (fore)
    {
        color = *attrs->fore_color;
        chosen = true;
    }
    if (back)
        context->SetBackground(*attrs->back_color);
    // Called again after each step that changes the foreground. With no link and no colour of its
    // own the block falls back to the field's foreground.
    auto set_text_color = [&]() {
        if (chosen)
            context->SetForeground(color);
        else
            SetFieldColor(paragraph, context, kZVFieldColorForeground);
    };
    set_text_color();

    int32_t start = block->start, end = TextEnd(block);
    float width = ZVBlockGetWidth(block, context);
    ZVFont *font = ZVBlockGetFont(block);
    int32_t ascent = ZVFontGetAscent(font), descent = ZVFontGetDescent(font);
    // Height of the clip for the selection parts, centred on the baseline and made generous so
    // that it divides the text sideways without cutting accents or descenders. With ascent 12 and
    // descent 4 it is 72, or 36 pixels each way.
    int32_t tall = 4 * (ascent + descent) + 8;
    bool rtl = block->right_to_left();
    // A missing, empty or non-overlapping selection draws the block once. Both ranges are half
    // open, so a selection that ends exactly at the block's start does not touch it.
    if (selection_start == selection_end || selection_start >= end || selection_end <= start ||
        selection_start == kZVParagraphNoIndex)
        ZVBlockDrawRange(block, context, x, block_x, segment_left, segment_right, y, start, block->length, back,
                         decorations);
    else
    {
        int32_t from = selection_start > start ? selection_start : start;
        int32_t to = selection_end < end ? selection_end : end;
        // Both widths are measured from the block's start, not from the selection's. With x 10,
        // width 100, before 20 and through 70, the selected part spans 30 to 80 in a left-to-right
        // block and 40 to 90 in a right-to-left one.
        float before = ZVBlockMeasureRange(block, context, start, from - start);
        float through = ZVBlockMeasureRange(block, context, start, to - start);
        // The parts before, after and in the selection, in that order; earlier text is on the
        // left of a left-to-right block and on the right of a right-to-left one.
        float a = rtl ? x + width - through : x + before, b = rtl ? x + width - before : x + through;
        struct Part { float left, right; bool selected; };
        Part parts[3] = {rtl ? Part{b, x + width, false} : Part{x, a, false},
                         rtl ? Part{x, a, false} : Part{b, x + width, false}, Part{a, b, true}};
        // In the Macintosh look, selected text keeps its normal colour unless the field has the
        // auto-arm flag or its highlight is the foreground colour; in that last case the text
        // would vanish into the highlight.
        bool keeps = ZVObjectGetLookAndFeel() == kZVLookAndFeelMacintosh &&
                     (settings.flags & kZVFieldFlagAutoArm) == 0 &&
                     !ZVFieldSettingsHiliteIsForeground(settings, paragraph->owner);
        // Each part draws the whole block again under a narrower clip, so the glyphs stay where
        // they are without a selection and one cut by the boundary shows both colours. Rounding
        // outwards can make neighbouring parts share a pixel column; the selected part comes last
        // and wins there.
        for (const Part &part : parts)
        {
            int32_t left = int32_t(floorf(part.left)), right = int32_t(ceilf(part.right));
            if (right <= left)
                continue;
            context->Save();
            context->ClipToRect(Rect(left, y - tall / 2, right - left, tall));
            // A block with its own text colour keeps it when selected. A link colour gives way to
            // the field's background colour like ordinary text.
            if (part.selected && !fore && !keeps)
                SetFieldColor(paragraph, context, kZVFieldColorBackground);
            else
                set_text_color();
            ZVBlockDrawRange(block, context, x, block_x, segment_left, segment_right, y, start, block->length, back,
                             decorations);
            context->Restore();
        }
        set_text_color();
    }

    uint32_t box = BoxKind(style);
    if (box != 0 && !ZVParagraphIsCellMode(paragraph))
    {
        int32_t ix = int32_t(floorf(x));
        // The frame reaches one pixel out on each side. With ix 20 and width 30 it covers columns
        // 19 to 50; a block in the middle of a run is clipped to 20 to 49, which hides both sides
        // while the top and bottom lines run on into the neighbours.
        ZVRectangle frame = Rect(ix - 1, y - ascent, int32_t(width) + 2, ascent + descent);
        // Inner edges of a run of boxed blocks are not drawn.
        int32_t clip_left = (box_joins & kZVBlockBoxStartsRun) != 0 ? frame.x : ix;
        int32_t clip_right = (box_joins & kZVBlockBoxEndsRun) != 0 ? frame.x + frame.width : ix + int32_t(width);
        context->Save();
        context->ClipToRect(Rect(clip_left, frame.y, clip_right - clip_left, frame.height));
        if ((box & kZVTextStyleThreedBox) != 0)
            DrawRaisedFrame(paragraph, context, frame);
        else
        {
            SetFieldColor(paragraph, context, kZVFieldColorBorder);
            DrawFrame(context, frame);
        }
        context->Restore();
    }
    // The block's background must not carry over into the next block, which sets one only if it
    // has its own.
    if (back)
        context->SetBackground(settings.colors[kZVFieldColorBackground]);
    SetFieldColor(paragraph, context, kZVFieldColorForeground);
    // The link style alone is not enough: a block without a target gets link colours but no
    // annotation.
    ZVStringRef target = link ? ZVBlockGetLink(block) : nullptr;
    if (target != nullptr)
        context->MarkLink(target, Rect(int32_t(floorf(x)) - 1, y - ascent, int32_t(width) + 3, ascent + descent));
}

// ---- Segments and lines --------------------------------------------------------------------------

void ZVSegmentDraw(ZVSegment *segment, ZVDrawingContext *context, int32_t x_origin, int32_t y,
                   int32_t selection_start, int32_t selection_end, ZVStringRef text, ZVTextStyle default_style)
{
    ZVParagraph *paragraph = segment->line->paragraph;
    float w = ZVSegmentGetContentWidth(segment);
    int32_t padding = segment->cell_padding, left = segment->left, right = segment->right;
    // The aligned origin leaves out both paddings. With x_origin 0, left 0, right 200, padding 4
    // and content 92 wide, the room is 192, so centred text starts at 50 and right-aligned text at
    // 100. Any other alignment value starts at the left.
    float origin = float(x_origin + left);
    if (segment->alignment == 1)
        origin = float(x_origin + left) + float(right - 2 * padding - left) / 2 - w / 2;
    else if (segment->alignment == 2)
        origin = float(x_origin + left + (right - 2 * padding - left)) - w;
    int16_t cell_left = Clamp16(x_origin + left), cell_right = Clamp16(x_origin + right);
    // The walk carries its position from block to block, so it must be asked once for each block,
    // in order from the segment's first. That is why the second pass below makes a new one.
    ZVSegmentXWalk walk(segment);
    // The end test comes after the body, so the segment must hold at least one block. The loop
    // stops at last_block because next_block may lead on into the following segment.
    for (ZVBlock *block = segment->first_block;; block = block->next_block())
    {
        float block_x = walk.next(block);
        uint32_t kind = BoxKind(BlockStyle(block, default_style));
        uint32_t joins = 0;
        // Decides which sides of the box are shown. For two plain boxes followed by a raised one,
        // the first starts a run, the second ends it and the third does both. The test for the
        // first and last block comes first, so a block in another segment is not consulted.
        if (kind != 0)
        {
            if (block == segment->first_block || BoxKind(BlockStyle(block->prev_block(), default_style)) != kind)
                joins |= kZVBlockBoxStartsRun;
            if (block == segment->last_block || BoxKind(BlockStyle(block->next_block(), default_style)) != kind)
                joins |= kZVBlockBoxEndsRun;
        }
        ZVBlockDraw(block, context, block_x + origin, block_x, cell_left, cell_right, y, selection_start, selection_end,
                    text, default_style, joins);
        if (block == segment->last_block)
            break;
    }
    // One red dashed mark under each run of flagged blocks.
    ZVSegmentXWalk marks(segment);
    for (ZVBlock *block = segment->first_block;; block = block->next_block())
    {
        float block_x = marks.next(block);
        if ((block->flags & kZVBlockFlagFlagged) != 0)
        {
            ZVBlock *last = block;
            float last_x = block_x;
            // The inner loop moves the walk along with the blocks of the run. Setting block to the
            // run's last block afterwards keeps the two in step, and keeps the run from being
            // marked again for each of its blocks.
            while (last != segment->last_block && (last->next_block()->flags & kZVBlockFlagFlagged) != 0)
            {
                last = last->next_block();
                last_x = marks.next(last);
            }
            int32_t from = int32_t(floorf(origin + block_x));
            int32_t to = int32_t(ceilf(origin + last_x + ZVBlockGetWidth(last, context)));
            static const uint8_t kDashes[] = {3, 2};
            context->SetForeground(ZVColor{0, 0xFF00, 0, 0, 0});
            context->SetAntialiased(true);
            context->SetLineStyle(2, kZVLineStyleDashed, kZVLineCapButt, kZVLineJoinMiter);
            context->SetDashes(0, kDashes, 2);
            context->DrawLine(Clamp16(from), Clamp16(y + 1), Clamp16(to), Clamp16(y + 1));
            // The line style and antialiasing are put back at once, so that later lines drawn on
            // this context are not thick, dashed or smoothed.
            context->SetLineStyle(0, kZVLineStyleSolid, kZVLineCapButt, kZVLineJoinMiter);
            context->SetAntialiased(false);
            SetFieldColor(paragraph, context, kZVFieldColorForeground);
            block = last;
        }
        if (block == segment->last_block)
            break;
    }
}

// The segments share one baseline and one origin; each places itself by its own left edge. As with
// blocks, the line must have at least one segment.
void ZVLineDraw(ZVLine *line, ZVDrawingContext *context, int32_t x_origin, int32_t y, int32_t selection_start,
                int32_t selection_end, ZVStringRef text, ZVTextStyle default_style)
{
    for (ZVSegment *segment = line->first_segment;; segment = segment->next_segment())
    {
        ZVSegmentDraw(segment, context, x_origin, y, selection_start, selection_end, text, default_style);
        if (segment == line->last_segment)
            break;
    }
}

// ---- Paragraphs ----------------------------------------------------------------------------------

void ZVParagraphDrawSelection(ZVParagraph *paragraph, ZVDrawingContext *context, ZVLine *line, int32_t x, int32_t y,
                              int32_t height, int32_t left_bound, int32_t bound_width)
{
    const ZVFieldSettings &settings = Settings(paragraph);
    bool list_behavior = (settings.flags & kZVFieldFlagListBehavior) != 0;
    bool first_line = line == paragraph->lines, last_line = ZVLineIsLast(line);
    int32_t line_start, line_length;
    ZVLineGetRange(line, line_start, line_length);
    int32_t line_end = line_start + line_length;
    bool reaches_back = (paragraph->state & 0x1) != 0, reaches_on = (paragraph->state & 0x2) != 0;
    int32_t start = paragraph->selection_start, end = paragraph->selection_end;
    // A selection that reaches back needs no start index, and one that reaches on needs no end.
    // Otherwise a missing or empty range has nothing to fill.
    if (!reaches_back && (start == kZVParagraphNoIndex || (!reaches_on && (end == kZVParagraphNoIndex || start >= end))))
        return;
    // The selection in this paragraph, open ended where it reaches over the paragraph's ends.
    int32_t from = reaches_back ? INT32_MIN : start;
    int32_t to = reaches_on || end == kZVParagraphNoIndex ? INT32_MAX : end;
    // These decide whether the fill goes beyond the paragraph's ends. At the field's first or last
    // paragraph there is no neighbour to connect to, so the fill stops at the text unless the
    // field behaves as a list, where whole rows are highlighted.
    bool back = reaches_back && !(ZVParagraphIsFirst(paragraph) && !list_behavior);
    bool on = reaches_on && !(ZVParagraphIsLast(paragraph) && !list_behavior);
    // Whether the margins beside this line are filled. On inner lines it is enough that the
    // selection goes past the line's own range; the first and last lines need it to leave the
    // paragraph.
    bool before_line = first_line ? back : from < line_start;
    bool after_line = last_line ? on : to > line_end;
    // The second test is there for empty lines. In an empty paragraph with from 0 and a selection
    // that reaches on, 0 < 0 fails the overlap test, yet the line must still show as selected.
    if (!(from < line_end && to > line_start) && !(from <= line_start && to >= line_end && (back || on)))
        return;
    // The open ends are the integer limits, so they are cut to the line before being used as text
    // indices.
    int32_t s_start = from > line_start ? from : line_start, s_end = to < line_end ? to : line_end;

    SetFieldColor(paragraph, context, kZVFieldColorHilite);
    int32_t padding = ZVParagraphGetPadding(paragraph);
    int32_t top = y, bottom = y + height;
    if (first_line)
        top -= padding;
    if (last_line)
        bottom += padding;
    if (ZVParagraphGetTopBorder(paragraph) == 0 && ZVParagraphHasHGrid(paragraph))
        top++;
    int32_t right_bound = left_bound + bound_width;
    // The top already includes the padding, so only the rest of the space above is filled. With y
    // 100, space 10 and padding 3, and no grid line, this fills 90 to 97.
    if (back && first_line)
        FillEdges(context, left_bound, top - (ZVParagraphGetSpaceAbove(paragraph) - padding), right_bound, top);

    ZVSegment *segment = line->first_segment;
    ZVSegmentXWalk walk(segment);
    for (ZVBlock *block = line->first_block;; block = block->next_block())
    {
        float block_x = walk.next(block);
        int32_t h = block->start, e = TextEnd(block);
        // The segments form a ring, so the last one is the one whose next is the paragraph's
        // first.
        bool last_segment = segment->next_segment() == paragraph->segments;
        // A segment opens when the selection came in from before its first character, and closes
        // when it goes on beyond its last. Such a side is filled to the cell's edge instead of the
        // text's. A selection that starts exactly at the first character does not open the cell.
        bool opens = block == segment->first_block && h < to && from < h;
        bool closes = block == segment->last_block && from < e && ((!last_segment && to > e) || (on && to >= e));
        int32_t cell_left = x + segment->left, cell_right = x + segment->right;
        int32_t segment_end = TextEnd(segment->last_block);
        if (opens && (segment_end < to || (on && to >= segment_end)))
        {
            // The whole cell lies in the selection.
            FillEdges(context, cell_left, top, cell_right, bottom);
            // Skips the segment's other blocks, which the fill has covered. The walk is left
            // behind here, but it is made anew before the next segment is read.
            block = segment->last_block;
        }
        else if (e >= s_start && s_end >= h)
        {
            float a = ZVBlockGetXOfIndex(block, block_x, h > s_start ? h : s_start) - segment->cell_padding;
            float b = ZVBlockGetXOfIndex(block, block_x, s_end < e ? s_end : e) - segment->cell_padding;
            // In right-to-left text the later index lies further left, so the two edges are put in
            // order before filling.
            if (a > b)
            {
                float swap = a;
                a = b;
                b = swap;
            }
            float content = ZVSegmentGetLeft(segment);
            int32_t left = opens ? cell_left : x + int32_t(floorf(content + a));
            int32_t right = closes ? cell_right : x + int32_t(ceilf(content + b));
            FillEdges(context, left, top, right, bottom);
        }
        if (block == line->last_block)
            break;
        if (block == segment->last_block)
        {
            segment = segment->next_segment();
            walk = ZVSegmentXWalk(segment);
        }
    }
    // Only the gap up to the first segment's text is filled here, since the block loop has dealt
    // with the text itself.
    if (before_line)
    {
        ZVSegment *first = line->first_segment;
        float text_left = ZVSegmentGetLeft(first);
        FillEdges(context, left_bound, top, x + int32_t(floorf(text_left)), bottom);
    }
    if (after_line)
    {
        FillEdges(context, x + int32_t(ceilf(ZVSegmentGetRight(line->last_segment))), top, right_bound, bottom);
        if (on && last_line)
            FillEdges(context, left_bound, bottom, right_bound, bottom + ZVParagraphGetSpaceBelow(paragraph) - padding);
    }
    SetFieldColor(paragraph, context, kZVFieldColorForeground);
}

void ZVParagraphDrawFoundBox(ZVParagraph *paragraph, ZVDrawingContext *context, ZVLine *line, int32_t x, int32_t y,
                             int32_t height, int32_t found_start, int32_t found_end)
{
    int32_t line_start, line_length;
    ZVLineGetRange(line, line_start, line_length);
    int32_t line_end = line_start + line_length;
    if (found_start == kZVParagraphNoIndex || found_end <= line_start || found_start >= line_end ||
        found_start >= found_end)
        return;
    bool starts = found_start >= line_start, ends = found_end <= line_end;
    int32_t a = x + int32_t(ZVLineGetXOfIndex(line, starts ? found_start : line_start, 0));
    int32_t b = x + int32_t(ZVLineGetXOfIndex(line, ends ? found_end : line_end, 1));
    if (a > b)
    {
        int32_t swap = a;
        a = b;
        b = swap;
    }
    SetFieldColor(paragraph, context, kZVFieldColorForeground);
    if (starts && ends)
    {
        // The extra pixel puts the right side in column b, the same column the open form below
        // uses.
        DrawFrame(context, Rect(a, y, b - a + 1, height));
        return;
    }
    FillEdges(context, a, y, b + 1, y + 1);
    FillEdges(context, a, y + height - 1, b + 1, y + height);
    if (starts)
        FillEdges(context, a, y, a + 1, y + height);
    if (ends)
        FillEdges(context, b, y, b + 1, y + height);
}

// The start and end are indices in the paragraph, but the inner selection counts from the
// composition's start: with start 10, a selection of 2 to 5 marks characters 12 to 15.
void ZVParagraphDrawComposition(ZVParagraph *paragraph, ZVDrawingContext *context, ZVLine *line, int32_t x,
                                int32_t y, int32_t height, int32_t start, int32_t end, int32_t selection_start,
                                int32_t selection_end)
{
    (void)paragraph;
    int32_t line_start, line_length;
    ZVLineGetRange(line, line_start, line_length);
    int32_t line_end = line_start + line_length;
    // Cuts the range to this line, so a composition that wraps can be passed whole for each line.
    // The mark grows upwards from the line's bottom edge, which keeps it inside the line at either
    // thickness.
    auto underline = [&](int32_t from, int32_t to, int32_t thickness, const ZVColor &color) {
        if (from < line_start)
            from = line_start;
        if (to > line_end)
            to = line_end;
        if (from >= to)
            return;
        int32_t a = x + int32_t(ZVLineGetXOfIndex(line, from, 0)), b = x + int32_t(ZVLineGetXOfIndex(line, to, 1));
        if (a > b)
        {
            int32_t swap = a;
            a = b;
            b = swap;
        }
        context->SetForeground(color);
        FillEdges(context, a, y + height - thickness, b, y + height);
    };
    // The context's marking colours: a plain one under the composition, a strong one under the
    // clause being converted.
    underline(start, end, 1, context->GetGray());
    // Drawn second so that the thicker mark covers the thin one under the same characters.
    if (selection_end > selection_start)
        underline(start + selection_start, start + selection_end, 2, context->GetBlack());
    SetFieldColor(paragraph, context, kZVFieldColorForeground);
}

// Paints from back to front: the background, then for each line the highlight, list label, text,
// found box and composition marks, and last the borders and grid lines. Both early returns come
// before the context is touched.
void ZVParagraphDraw(ZVParagraph *paragraph, ZVDrawingContext *context, int32_t x, int32_t y, uint16_t fixed_ascent,
                     uint16_t fixed_descent, const ZVParagraphDrawRanges &ranges, int32_t text_width,
                     int32_t paragraph_height, int32_t clip_top, int32_t clip_height, ZVTextStyle default_style)
{
    if (paragraph->lines == nullptr || ZVParagraphIsHidden(paragraph))
        return;
    // Lines left from before a change to the blocks may point at blocks that are gone.
    if (paragraph->dirty != 0 || (paragraph->state & kZVParagraphStateFullLayout) != 0)
        ZVParagraphFlow(paragraph, true, false);
    const ZVFieldSettings &settings = Settings(paragraph);
    context->Save();
    int32_t paragraph_width = ZVParagraphGetWidth(paragraph);
    // The highlight spans the wider of the paragraph and the text area.
    int32_t bound_left = x, bound_width = paragraph_width > text_width ? paragraph_width : text_width;
    if ((settings.flags & kZVFieldFlagListBehavior) != 0)
    {
        // In a list the highlight takes in the margins up to two pixels past the border's inner
        // edge. With x 20, both margins 8, border 1 and a bound width of 100, it starts at 11 and
        // is 118 wide.
        bound_left = settings.border_width + x - settings.left_margin - 2;
        bound_width += settings.left_margin + settings.right_margin - 2 * settings.border_width + 4;
    }
    ZVRectangle content, box;
    ZVParagraphGetRects(paragraph, x, y, text_width, paragraph_width, paragraph_height, content, box);
    int32_t cell = ZVParagraphGetCellPadding(paragraph), padding = ZVParagraphGetPadding(paragraph);
    // The content grown by the cell padding sideways and the paragraph padding up and down. The
    // gap between this rectangle and the box is what the borders fill later.
    ZVRectangle background = Rect(content.x - cell, content.y - padding, content.width + 2 * cell,
                                  content.height + 2 * padding);
    bool cell_mode = ZVParagraphIsCellMode(paragraph);
    if (cell_mode && ZVParagraphGetLastColumnWidth(paragraph) != 0)
        ZVParagraphAdjustLastColumn(paragraph, background, box);
    if (paragraph->attrs != nullptr && (paragraph->attrs->flags & kZVParagraphAttrBackColor) != 0)
    {
        uint32_t pixel = paragraph->attrs->background_color;
        // The packed value holds eight bits per channel, and 257 spreads them over sixteen: 0x80
        // becomes 0x8080 and 0xFF becomes 0xFFFF, so full intensity stays full.
        uint16_t r = uint16_t(((pixel >> 16) & 0xFF) * 257), g = uint16_t(((pixel >> 8) & 0xFF) * 257),
                 b = uint16_t((pixel & 0xFF) * 257);
        context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
        context->SetForeground(ZVColor{pixel, r, g, b, 0});
        context->FillRect(background, false);
        SetFieldColor(paragraph, context, kZVFieldColorForeground);
    }

    bool selected = (paragraph->selection_start != kZVParagraphNoIndex &&
                     paragraph->selection_start < paragraph->selection_end) ||
                    (paragraph->state & 0x3) != 0;
    // The text drawn as selected: from the start when the selection reaches back over the
    // paragraph's start, to the end when it reaches on.
    int32_t selection_start = (paragraph->state & 0x1) != 0 ? 0 : paragraph->selection_start;
    int32_t selection_end = (paragraph->state & 0x2) != 0 || paragraph->selection_end == kZVParagraphNoIndex
                                ? int32_t(ZVParagraphGetLength(paragraph))
                                : paragraph->selection_end;
    // Without a start the end would have become the text's length above. Making both none gives
    // ZVBlockDraw equal bounds, and it draws the text unselected.
    if (selection_start == kZVParagraphNoIndex)
        selection_end = kZVParagraphNoIndex;
    int32_t line_top = content.y;
    for (ZVLine *line = paragraph->lines;; line = line->next_line())
    {
        // A fixed ascent other than zero switches both measures to the fixed ones, even if the
        // fixed descent is 0, and every line then has the same height.
        int32_t ascent = fixed_ascent != 0 ? fixed_ascent : ZVLineGetAscent(line);
        int32_t descent = fixed_ascent != 0 ? fixed_descent : ZVLineGetDescent(line);
        int32_t height = ascent + descent;
        // Lines outside the clip are not drawn, but their height is still added below. With a clip
        // from 100 to 200, a line from 90 to 100 is skipped and one from 95 to 110 is drawn.
        if (line_top < clip_top + clip_height && line_top + height > clip_top)
        {
            int32_t line_x = content.x + ZVParagraphGetLineX(paragraph, content.width, line);
            if (selected)
                ZVParagraphDrawSelection(paragraph, context, line, line_x, line_top, height, bound_left, bound_width);
            uint32_t list = ZVParagraphGetListStyle(paragraph);
            // The label belongs to the first line, so when that line is clipped away no label is
            // made. Without a field font there is nothing to draw it with.
            if (line == paragraph->lines && list >= kZVListStyleDisc && list <= kZVListStyleUpperRoman &&
                settings.font != nullptr)
            {
                ZVStringRef label = nullptr;
                // Styles up to the square use a single bullet character; the later ones need a
                // label worked out from the paragraph list, starting at the paragraph itself if
                // the settings hold no list. A failure sets the label to null, so the release
                // below is not reached.
                if (list <= kZVListStyleSquare)
                {
                    unichar_t bullet = ZVListBulletChar(list, true);
                    if (!ZVStringCreateWithChars(&bullet, 1, label))
                        label = nullptr;
                }
                else if (!ZVParagraphGetListLabel(paragraph, settings.paragraphs != nullptr ? settings.paragraphs : paragraph, label))
                    label = nullptr;
                if (label != nullptr)
                {
                    // The label stands to the left of the text, where the highlight is filled when
                    // the selection comes in from an earlier paragraph. It then takes the
                    // background colour so that it shows against the highlight.
                    bool selected_text = (paragraph->state & 0x1) != 0 && !ZVParagraphIsFirst(paragraph);
                    SetFieldColor(paragraph, context, selected_text ? kZVFieldColorBackground : kZVFieldColorForeground);
                    // Uses the same baseline as the text of the line: a top of 100 and an ascent
                    // of 12 give 111.
                    context->DrawText(float(line_x - ZVParagraphGetLabelIndent(paragraph)), line_top + ascent - 1, label,
                                      settings.font, false, false, false);
                    SetFieldColor(paragraph, context, kZVFieldColorForeground);
                    ZVValueRelease(label);
                }
            }
            ZVLineDraw(line, context, line_x, line_top + ascent - 1, selection_start, selection_end, paragraph->text,
                       default_style);
            if (ranges.found_start != kZVParagraphNoIndex)
                ZVParagraphDrawFoundBox(paragraph, context, line, line_x, line_top, height, ranges.found_start,
                                        ranges.found_end);
            if (ranges.composition_start != kZVParagraphNoIndex)
                ZVParagraphDrawComposition(paragraph, context, line, line_x, line_top, height,
                                           ranges.composition_start, ranges.composition_end,
                                           ranges.composition_selection_start, ranges.composition_selection_end);
        }
        line_top += height;
        if (ZVLineIsLast(line))
            break;
    }
    context->Restore();

    // Borders and grid lines.
    bool hgrid = ZVParagraphHasHGrid(paragraph);
    // Equal rectangles mean there is no border or outer gap to paint, so only a grid line or cell
    // mode still needs the work below.
    bool same = background.x == box.x && background.y == box.y && background.width == box.width &&
                background.height == box.height;
    if (!same || hgrid || cell_mode)
    {
        if (paragraph->attrs != nullptr && (paragraph->attrs->flags & kZVParagraphAttrBorderColor) != 0)
        {
            uint32_t pixel = paragraph->attrs->border_color;
            context->SetFillStyle(kZVFillStyleSolid, nullptr, 0, 0);
            context->SetForeground(ZVColor{pixel, uint16_t(((pixel >> 16) & 0xFF) * 257),
                                           uint16_t(((pixel >> 8) & 0xFF) * 257), uint16_t((pixel & 0xFF) * 257), 0});
        }
        else
            SetFieldColor(paragraph, context, kZVFieldColorBorder);
        int32_t box_left = box.x, box_right = box.x + box.width, box_top = box.y, box_bottom = box.y + box.height;
        int32_t bg_left = background.x, bg_right = background.x + background.width;
        int32_t bg_top = background.y, bg_bottom = background.y + background.height;
        bool field_hgrid = (settings.flags & kZVFieldFlagHGrid) != 0;
        // Tells a paragraph's own border or grid, drawn along its box, from a grid that comes only
        // from the field. The latter, with no border width, gets a single line under the paragraph
        // across the text width and both margins.
        bool band = (paragraph->attrs != nullptr && (paragraph->attrs->flags & kZVParagraphAttrHGrid) != 0 && hgrid) ||
                    !field_hgrid || ZVParagraphGetBorderWidth(paragraph) != 0;
        if (band)
        {
            // The strip is as thick as the gap between box and background, but at least one pixel
            // with a grid: if both tops are at 50, the line fills row 50.
            int32_t strip = bg_top - box_top;
            if (hgrid && strip < 1)
                strip = 1;
            if (hgrid && ZVParagraphJoinsPrevious(paragraph) && !ZVParagraphIsFirst(paragraph))
            {
                // Across both boxes: this one and the previous paragraph's, from the same origin.
                ZVParagraph *previous = paragraph->prev_paragraph();
                int32_t left = ZVParagraphGetBoxLeft(previous, x), right = left + box.width;
                FillEdges(context, left < box_left ? left : box_left, box_top, right > box_right ? right : box_right,
                          box_top + strip);
            }
            else
                FillEdges(context, box_left, box_top, box_right, box_top + strip);
        }
        FillEdges(context, box_left, bg_top, bg_left, bg_bottom);
        FillEdges(context, bg_right, bg_top, box_right, bg_bottom);
        if (band)
        {
            int32_t strip = box_bottom - bg_bottom;
            // A following paragraph that joins this one draws the shared line as its own top, so a
            // bottom line here would make it double.
            if (hgrid && strip == 0 && !ZVParagraphJoinsNext(paragraph))
                strip = 1;
            FillEdges(context, box_left, bg_bottom, box_right, bg_bottom + strip);
        }
        else
            FillEdges(context, x - settings.left_margin, bg_bottom, x - settings.left_margin + text_width +
                      settings.left_margin + settings.right_margin, bg_bottom + 1);
        if (cell_mode)
        {
            const uint16_t *tabs = nullptr;
            uint16_t count = 0;
            bool cells = false;
            ZVParagraphGetTabStops(paragraph, tabs, count, cells);
            int32_t origin = bg_left + ZVParagraphGetLineX(paragraph, background.width, paragraph->lines);
            int32_t field_right = x + text_width + settings.right_margin;
            if (count > 0)
            {
                // Columns go on past the listed stops at the last interval. Stops 50 and 120 give
                // a step of 70 and further lines at 190 and 260; a single stop repeats its own
                // distance. When the last two stops are equal the step is 0, and the lines end
                // with the list.
                int32_t step = count == 1 ? tabs[0] : int32_t(tabs[count - 1]) - int32_t(tabs[count - 2]);
                bool ends = count >= 2 && step == 0;
                // The fixed limit bounds the work however narrow the columns are.
                for (int32_t i = 0; i < 4096; i++)
                {
                    int32_t stop = i < count ? tabs[i] : int32_t(tabs[count - 1]) + step * (i - count + 1);
                    // The line takes the last pixel column before the stop, so the next cell
                    // begins exactly at the stop.
                    int32_t at = origin + stop - 1;
                    if (at >= field_right || (i >= count && (ends || step <= 0)))
                        break;
                    FillEdges(context, at, bg_top, at + 1, bg_bottom);
                }
            }
        }
    }
    SetFieldColor(paragraph, context, kZVFieldColorForeground);
}
