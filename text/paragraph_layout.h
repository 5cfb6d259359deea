// Laying out a paragraph: the attributes in force (the paragraph's own, else the field's), the
// bidirectional pass, the one-line and wrapping layouts, the geometry the field asks for
// (heights, widths, insets, rectangles, caret places, lines at a y) and drawing with the
// background, selection, list label, found box, composition marks, borders and grid lines.
#pragma once

#include <cstdint>

#include "text/paragraph.h"

class ZVDrawingContext;
struct ZVFieldSettings;

// ---- Attributes in force --------------------------------------------------------------------

const ZVFieldSettings &ZVParagraphGetFieldSettings(ZVParagraph *paragraph);
int16_t ZVParagraphGetSpaceAboveValue(ZVParagraph *paragraph);
int16_t ZVParagraphGetSpaceBelowValue(ZVParagraph *paragraph);
int16_t ZVParagraphGetLeftIndent(ZVParagraph *paragraph);
int16_t ZVParagraphGetRightIndent(ZVParagraph *paragraph);
uint8_t ZVParagraphGetBorderWidth(ZVParagraph *paragraph);
uint8_t ZVParagraphGetPadding(ZVParagraph *paragraph);
uint16_t ZVParagraphGetCellPadding(ZVParagraph *paragraph);
int16_t ZVParagraphGetFirstIndent(ZVParagraph *paragraph);
int32_t ZVParagraphGetListIndent(ZVParagraph *paragraph);
void ZVParagraphGetTabStops(ZVParagraph *paragraph, const uint16_t *&r_tabs, uint16_t &r_count, bool &r_cell_mode);
void ZVParagraphGetTabAlignments(ZVParagraph *paragraph, const int32_t *&r_alignments, uint16_t &r_count);
bool ZVParagraphIsCellMode(ZVParagraph *paragraph);
bool ZVParagraphHasHGrid(ZVParagraph *paragraph);
bool ZVParagraphIsOneLine(ZVParagraph *paragraph);
int32_t ZVParagraphGetLastColumnWidth(ZVParagraph *paragraph);
// The paragraph's direction, or the field's when it has none: 0, 1 or -1 (from the text).
int32_t ZVParagraphGetDirection(ZVParagraph *paragraph);
bool ZVParagraphIsFirst(ZVParagraph *paragraph);
bool ZVParagraphIsLast(ZVParagraph *paragraph);

// ---- Layout ---------------------------------------------------------------------------------

// Lays out a dirty paragraph (or any with force); with report, whether the line count changed.
bool ZVParagraphFlow(ZVParagraph *paragraph, bool force, bool report);
bool ZVParagraphBidiPass(ZVParagraph *paragraph);
bool ZVParagraphLayoutOneLine(ZVParagraph *paragraph);
bool ZVParagraphLayoutWrapped(ZVParagraph *paragraph);
uint32_t ZVParagraphCountLines(ZVParagraph *paragraph);

// ---- Geometry -------------------------------------------------------------------------------

// A fixed line height of 0 takes each line's own.
int32_t ZVParagraphGetHeight(ZVParagraph *paragraph, uint16_t fixed_height);
int32_t ZVParagraphGetWidth(ZVParagraph *paragraph);
void ZVParagraphGetMetrics(ZVParagraph *paragraph, int32_t &r_width, int32_t &r_ascent, int32_t &r_descent);
ZVRectangle ZVParagraphGetFormattedRect(ZVParagraph *paragraph, uint16_t fixed_height);
void ZVParagraphGetRects(ZVParagraph *paragraph, int32_t x, int32_t y, int32_t text_width, int32_t paragraph_width,
                         int32_t height, ZVRectangle &r_content, ZVRectangle &r_box);
void ZVParagraphGetAvailableWidths(ZVParagraph *paragraph, int32_t &r_first, int32_t &r_other);
int32_t ZVParagraphGetSpaceAbove(ZVParagraph *paragraph);
int32_t ZVParagraphGetSpaceBelow(ZVParagraph *paragraph);
int32_t ZVParagraphGetTopBorder(ZVParagraph *paragraph);
int32_t ZVParagraphGetBottomBorder(ZVParagraph *paragraph);
int32_t ZVParagraphGetLeftInset(ZVParagraph *paragraph);
int32_t ZVParagraphGetRightInset(ZVParagraph *paragraph);
int32_t ZVParagraphGetLabelIndent(ZVParagraph *paragraph);
bool ZVParagraphJoinsPrevious(ZVParagraph *paragraph);
bool ZVParagraphJoinsNext(ZVParagraph *paragraph);
// The x offset of a line inside a content rectangle of the width.
int32_t ZVParagraphGetLineX(ZVParagraph *paragraph, int32_t width, ZVLine *line);
// The x of a line's text from the paragraph's left edge, in the field's text width.
int32_t ZVParagraphGetLineOffset(ZVParagraph *paragraph, ZVLine *line);
int32_t ZVParagraphGetBoxLeft(ZVParagraph *paragraph, int32_t x);
void ZVParagraphAdjustLastColumn(ZVParagraph *paragraph, ZVRectangle &x_background, ZVRectangle &x_box);

// ---- Hit testing ----------------------------------------------------------------------------

ZVLine *ZVParagraphGetLineAt(ZVParagraph *paragraph, int32_t index);
int32_t ZVParagraphGetYOfIndex(ZVParagraph *paragraph, int32_t index, uint16_t fixed_height);
void ZVParagraphGetCaretPoint(ZVParagraph *paragraph, int32_t index, int32_t &r_x, int32_t &r_y);
// An index of -1 is the caret.
void ZVParagraphGetCaretRect(ZVParagraph *paragraph, ZVRectangle &r_rect, int32_t index, uint16_t fixed_height,
                             bool with_spacing);
// The upper half at the caret's affinity, the lower at the later block.
void ZVParagraphGetSplitCaretRect(ZVParagraph *paragraph, ZVRectangle &r_rect, int32_t index,
                                  uint16_t fixed_height, bool with_spacing, bool upper);
void ZVParagraphGetRangeXExtent(ZVParagraph *paragraph, int32_t &x_start, int32_t &x_end, int32_t &r_left,
                                int32_t &r_right);
// True when y lies below the paragraph (reduced by its height); false with the line it falls in.
bool ZVParagraphFindLineAtY(ZVParagraph *paragraph, uint16_t fixed_height, int32_t &x_y, ZVLine *&x_line);
bool ZVParagraphFindLineAtYCounting(ZVParagraph *paragraph, uint16_t fixed_height, int32_t &x_y, int32_t &x_length,
                                    ZVLine *&x_line);
// The index at a point of the paragraph (x from its left edge, y from its top).
int32_t ZVParagraphGetIndexAtPoint(ZVParagraph *paragraph, int32_t x, int32_t y, uint16_t fixed_height,
                                   bool character_mode);

void ZVParagraphMarkRedrawRange(ZVParagraph *paragraph, int32_t start, int32_t end);
void ZVParagraphClearRedraw(ZVParagraph *paragraph);

// ---- Drawing --------------------------------------------------------------------------------

// The ranges the field hands to one paragraph's drawing; 0x7FFFFFFF starts mean none.
struct ZVParagraphDrawRanges
{
    int32_t found_start, found_end;
    int32_t composition_start, composition_end;
    int32_t composition_selection_start, composition_selection_end;
};

void ZVParagraphDraw(ZVParagraph *paragraph, ZVDrawingContext *context, int32_t x, int32_t y, uint16_t fixed_ascent,
                     uint16_t fixed_descent, const ZVParagraphDrawRanges &ranges, int32_t text_width,
                     int32_t paragraph_height, int32_t clip_top, int32_t clip_height, ZVTextStyle default_style);
void ZVParagraphDrawSelection(ZVParagraph *paragraph, ZVDrawingContext *context, ZVLine *line, int32_t x, int32_t y,
                              int32_t height, int32_t left_bound, int32_t bound_width);
void ZVParagraphDrawFoundBox(ZVParagraph *paragraph, ZVDrawingContext *context, ZVLine *line, int32_t x, int32_t y,
                             int32_t height, int32_t found_start, int32_t found_end);
void ZVParagraphDrawComposition(ZVParagraph *paragraph, ZVDrawingContext *context, ZVLine *line, int32_t x,
                                int32_t y, int32_t height, int32_t start, int32_t end, int32_t selection_start,
                                int32_t selection_end);
