// What the layout asks of a text block: its metrics, widths, where a line may break inside it and
// how much of it fits a width, the x of an index and the index at an x, the walks to
// neighbouring characters and visual neighbours, and drawing the block with its colours,
// selection, decorations and link annotation. Blocks must be open (image resolved), in an open
// paragraph (which has their fonts).
#pragma once

#include <cstdint>

#include "text/block.h"

class ZVDrawingContext;

// Box joins of a block drawn inside a run of boxed blocks.
enum : uint32_t
{
    kZVBlockBoxStartsRun = 1,
    kZVBlockBoxEndsRun = 2,
};

uint16_t ZVBlockGetAscent(ZVBlock *block);
uint16_t ZVBlockGetDescent(ZVBlock *block);
// The width of [start, start + count) in paragraph indexes; a final line break and then a final
// tab are not measured. The context may be none (the screen).
float ZVBlockMeasureRange(ZVBlock *block, ZVDrawingContext *context, int32_t start, int32_t count);
float ZVBlockGetWidth(ZVBlock *block, ZVDrawingContext *context = nullptr);
void ZVBlockClearWidth(ZVBlock *block);
// Whether the whole block fits the available width; the break index and whether anything
// fitted come back either way.
bool ZVBlockFitWidth(ZVBlock *block, float x, float available, int32_t &r_break, bool &r_fitted);

float ZVBlockGetXOfIndex(ZVBlock *block, int32_t index);
// The same for a block whose x in its segment is known.
float ZVBlockGetXOfIndex(ZVBlock *block, float block_x, int32_t index);
int32_t ZVBlockGetIndexOfX(ZVBlock *block, float x, bool character_mode, bool line_end, bool forward);
// The walks move the index one character back or forward and answer the block that holds it;
// none at the start (end) of the paragraph.
ZVBlock *ZVBlockPrevCharIndex(ZVBlock *block, int32_t &x_index);
ZVBlock *ZVBlockNextCharIndex(ZVBlock *block, int32_t &x_index);
// The index just after the first vertical tab of the block that lies before the limit.
bool ZVBlockFindLineBreak(ZVBlock *block, int32_t limit, int32_t &r_index);

// The units, blocks and segments the layout has looked at since the process began, so that a
// test can see the work of a layout grow with its text.
extern uint64_t ZVTextLayoutSteps;
ZVBlock *ZVBlockNextVisual(ZVBlock *block);
ZVBlock *ZVBlockPrevVisual(ZVBlock *block);
// The image a block shows in place of its text, or none.
ZVObject *ZVBlockGetImage(ZVBlock *block);

// x is where the block is drawn, block_x its x in its segment.
void ZVBlockDraw(ZVBlock *block, ZVDrawingContext *context, float x, float block_x, int16_t segment_left,
                 int16_t segment_right, int32_t y, int32_t selection_start, int32_t selection_end, ZVStringRef text,
                 ZVTextStyle default_style, uint32_t box_joins);
void ZVBlockDrawRange(ZVBlock *block, ZVDrawingContext *context, float x, float block_x, int16_t segment_left,
                      int16_t segment_right, int32_t y, int32_t start, int32_t count, bool back_color,
                      ZVTextStyle style);

// Whether a line may break between the two code points; a negative one stands for no character.
bool ZVTextCanBreakBetween(int32_t previous, int32_t next);
