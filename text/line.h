// Lines and segments of a paragraph's layout. A paragraph's lines form one ring, and the
// segments of all its lines another, in text order; each line points at its first and last
// segment there. A line is cut into segments at tabs (grid cells in cell mode), each holding a
// run of the paragraph's blocks; segments start at tab stops, are broken to fit a width (word
// wrapping), order their blocks visually by bidi level, and are placed with alignment and
// right-to-left mirroring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/dllist.h"
#include "text/block.h"

class ZVParagraph;
class ZVDrawingContext;
struct ZVSegment;

// Lines and segments, one or more per line of a laid-out paragraph, are small blocks of the
// library's allocator, which keeps no header beside each.
struct ZVLine : public ZVDLList
{
    ZVParagraph *paragraph = nullptr;
    ZVBlock *first_block = nullptr, *last_block = nullptr;
    ZVSegment *first_segment = nullptr, *last_segment = nullptr;
    float width = 0;
    uint16_t ascent = 0, descent = 0;
    float redraw_width = 0;
    int32_t alignment_offset = 0;

    // None when out of memory.
    static void *operator new(size_t size, const std::nothrow_t &) noexcept;
    static void operator delete(void *pointer) noexcept;

    ZVLine *next_line() { return static_cast<ZVLine *>(next); }
    ZVLine *prev_line() { return static_cast<ZVLine *>(prev); }
};

// The visual order of a segment whose blocks do not lie in text order, made when it is
// reordered: the text-order place of each block in visual order, and each block's x from the
// content's left by text-order place. Places past the segment's blocks are ignored.
struct ZVSegmentOrder
{
    uint32_t count;
    uint32_t *visual;
    float *x;
};

struct ZVSegment : public ZVDLList
{
    ZVLine *line = nullptr;
    ZVBlock *first_block = nullptr, *last_block = nullptr;
    ZVSegmentOrder *order = nullptr; // owned; none when visual order is text order
    int16_t left = 0, right = 0;
    uint16_t words[2] = {0, 0};
    float content_width = 0;
    uint16_t cell_padding = 0;
    uint8_t alignment = 0; // 0 left, 1 centre, 2 right
    uint8_t spare = 0;

    ~ZVSegment() override;
    static void *operator new(size_t size, const std::nothrow_t &) noexcept;
    static void operator delete(void *pointer) noexcept;

    ZVSegment *next_segment() { return static_cast<ZVSegment *>(next); }
    ZVSegment *prev_segment() { return static_cast<ZVSegment *>(prev); }
};

// ---- Lines ----------------------------------------------------------------------------------

// None when out of memory.
ZVLine *ZVLineCreate(ZVParagraph *paragraph);
ZVLine *ZVLineCopy(ZVLine *line);
// Holds every block of the ring from the given one, split at tabs; false when out of memory.
bool ZVLineInit(ZVLine *line, ZVBlock *first, bool defer_ordering);
void ZVLineInitFromSegments(ZVLine *line, ZVSegment *first, ZVSegment *last);
bool ZVLineSplitAtTabs(ZVLine *line);
// Places the segments; with wrapping the rest of the line comes back as a new line.
ZVLine *ZVLineLayoutOneLine(ZVLine *line);
ZVLine *ZVLineLayoutWrapped(ZVLine *line, float width);

void ZVLineAddBlockMetrics(ZVLine *line, ZVBlock *block);
uint16_t ZVLineGetAscent(ZVLine *line);
uint16_t ZVLineGetDescent(ZVLine *line);
uint16_t ZVLineGetHeight(ZVLine *line);
uint16_t ZVLineGetWidthCeil(ZVLine *line);
void ZVLineSetWidth(ZVLine *line, uint16_t width);
void ZVLineGetRange(ZVLine *line, int32_t &r_start, int32_t &r_length);
bool ZVLineIsLast(ZVLine *line);

void ZVLineMarkRedraw(ZVLine *line);
void ZVLineClearRedraw(ZVLine *line);
uint16_t ZVLineGetRedrawWidth(ZVLine *line);
void ZVLineMergeRedrawWidth(ZVLine *line, ZVLine *old_line);

int32_t ZVLineGetTabStop(ZVLine *line, uint32_t segment_index, int32_t x);
uint8_t ZVLineGetTabAlignment(ZVLine *line, uint32_t segment_index);

float ZVLineGetXOfIndex(ZVLine *line, int32_t index, uint8_t affinity);
float ZVLineGetXOfIndexLater(ZVLine *line, int32_t index);
int32_t ZVLineGetIndexOfX(ZVLine *line, float x, bool character_mode, bool forward);

void ZVLineDraw(ZVLine *line, ZVDrawingContext *context, int32_t x_origin, int32_t y, int32_t selection_start,
                int32_t selection_end, ZVStringRef text, ZVTextStyle default_style);

// Deletes a line or a segment (unlinked from its ring).
void ZVLineDeletingDestruct(ZVDLList *node);

// ---- Segments -------------------------------------------------------------------------------

ZVSegment *ZVSegmentCreate(ZVLine *line);
ZVSegment *ZVSegmentCopy(ZVSegment *segment);
void ZVSegmentSetBlocks(ZVSegment *segment, ZVBlock *first, ZVBlock *last);
float ZVSegmentGetContentWidth(ZVSegment *segment);
float ZVSegmentGetLeft(ZVSegment *segment);
float ZVSegmentGetRight(ZVSegment *segment);
// Breaks the segment to fit the width and answers the line of the rest, if any; the part on
// the line may come back as another segment.
ZVLine *ZVSegmentBreak(ZVSegment *&x_segment, float width);
void ZVSegmentReorder(ZVSegment *segment);
// The blocks at the visual ends of the segment.
ZVBlock *ZVSegmentGetVisualFirst(ZVSegment *segment);
ZVBlock *ZVSegmentGetVisualLast(ZVSegment *segment);
// The block visually before or after one of the segment's; none at its ends.
ZVBlock *ZVSegmentGetVisualNeighbour(ZVSegment *segment, ZVBlock *block, bool after);
// The x of one of the segment's blocks from the content's left.
float ZVSegmentGetBlockX(ZVSegment *segment, ZVBlock *block);

// The x of each block of a segment in turn, in text order from its first block.
class ZVSegmentXWalk
{
public:
    explicit ZVSegmentXWalk(ZVSegment *segment) : segment(segment) {}
    // The x of the segment's next block in text order, which is the one given.
    float next(ZVBlock *block);

private:
    ZVSegment *segment;
    uint32_t place = 0;
    float x = 0;
};
void ZVSegmentDraw(ZVSegment *segment, ZVDrawingContext *context, int32_t x_origin, int32_t y,
                   int32_t selection_start, int32_t selection_end, ZVStringRef text, ZVTextStyle default_style);
