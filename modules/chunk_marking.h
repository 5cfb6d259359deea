// Chunk marking: turns a chunk reference (word 2 of line 3, the last item, chars 2 to 5, any
// line) into a range of code units or bytes of a value, one chunk level per call, and the
// whole-text forms that read and put into the chunks of a text. The narrowing itself is the
// script core's marker (script/text_chunks.h); this file gives the module's entry points.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/text_chunks.h"

// Execution error of an ordinal the marker does not know.
constexpr int32_t kZVExecErrorChunkBadExtents = 845;

// The prepositions of ZVChunkSetText.
enum : uint32_t
{
    kZVChunkPrepositionAfter = 1,
    kZVChunkPrepositionBefore = 4,
    kZVChunkPrepositionInto = 7,
};

// The number of chunks of the type in [start, start + length) of the text.
uint32_t ZVChunkCountInRange(ZVExecContext &ctxt, ZVChunkType type, ZVStringRef text, uint32_t start,
                             uint32_t length);
uint32_t ZVChunkCount(ZVExecContext &ctxt, ZVChunkType type, ZVStringRef text);

// 1-based numbers (negative from the end) to 0-based indices within the range.
void ZVChunkSingleIndex(ZVExecContext &ctxt, ZVChunkType type, int32_t number, ZVValueRef value, uint32_t start,
                        uint32_t length, uint32_t &r_index, bool &r_present);
void ZVChunkRangeExtents(ZVExecContext &ctxt, ZVChunkType type, int32_t first, int32_t last, ZVValueRef value,
                         uint32_t start, uint32_t length, uint32_t &r_first, uint32_t &r_count);
// False (error 845) for an ordinal other than first to tenth, last, middle, any.
bool ZVChunkOrdinalIndex(ZVExecContext &ctxt, ZVChunkType type, ZVChunkType ordinal, ZVValueRef value,
                         uint32_t start, uint32_t length, uint32_t &r_index, bool &r_present);

// Narrows the marked text one chunk level.
bool ZVChunkMarkByRange(ZVExecContext &ctxt, ZVChunkType type, int32_t first, int32_t last, bool add_delimiters,
                        bool remove, bool inner, ZVMarkedText &x_mark);
bool ZVChunkMarkByOrdinal(ZVExecContext &ctxt, ZVChunkType type, ZVChunkType ordinal, bool add_delimiters,
                          bool remove, bool inner, ZVMarkedText &x_mark);
bool ZVChunkMarkBytesByRange(ZVExecContext &ctxt, int32_t first, int32_t last, ZVMarkedText &x_mark);
bool ZVChunkMarkBytesByOrdinal(ZVExecContext &ctxt, ZVChunkType ordinal, ZVMarkedText &x_mark);

// The end of the word at the position (quoted words run to their closing quote or the end of
// their line), then past the white space after it when asked.
void ZVChunkSkipWord(ZVExecContext &ctxt, ZVStringRef text, bool move_past_space, uint32_t &x_position);

// Copies of the marked range [start, finish).
bool ZVChunkCopyTextRange(ZVExecContext &ctxt, const ZVMarkedText &mark, ZVStringRef &r_text);
bool ZVChunkCopyDataRange(ZVExecContext &ctxt, const ZVMarkedText &mark, ZVDataRef &r_data);

// Whole-text forms: chunks first..last (1-based, negative from the end) of a text.
bool ZVChunkGetTextByRange(ZVExecContext &ctxt, ZVStringRef text, ZVChunkType type, int32_t first, int32_t last,
                           ZVStringRef &r_text);
bool ZVChunkGetTextByExpression(ZVExecContext &ctxt, ZVStringRef text, ZVChunkType type, int32_t number,
                                ZVStringRef &r_text);
bool ZVChunkGetTextByOrdinal(ZVExecContext &ctxt, ZVStringRef text, ZVChunkType type, ZVChunkType ordinal,
                             ZVStringRef &r_text);
// Puts the value into, before or after chunks first..last of the container (a mutable string,
// replaced by the changed text); missing line and item delimiters are added.
bool ZVChunkSetTextByRange(ZVExecContext &ctxt, ZVStringRef value, uint32_t preposition, ZVChunkType type,
                           int32_t first, int32_t last, ZVStringRef &x_container);
bool ZVChunkSetTextByExpression(ZVExecContext &ctxt, ZVStringRef value, uint32_t preposition, ZVChunkType type,
                                int32_t number, ZVStringRef &x_container);
bool ZVChunkSetTextByOrdinal(ZVExecContext &ctxt, ZVStringRef value, uint32_t preposition, ZVChunkType type,
                             ZVChunkType ordinal, ZVStringRef &x_container);
// The chunk's text with its offsets: x_base comes back advanced by the chunk's start, r_end is
// the chunk's end plus the base given.
bool ZVChunkGetTextWithOffsetsByRange(ZVExecContext &ctxt, ZVStringRef text, ZVChunkType type, int32_t first,
                                      int32_t last, uint32_t &x_base, uint32_t &r_end, ZVStringRef &r_text);

// A range of one text to cut; cuts with the same text and part are of the same text.
struct ZVChunkCut
{
    void *text;
    uint32_t part;
    int32_t start, finish;
};
// Clamps each cut to an empty or forward range from 0, then joins the overlapping cuts of one
// text into the first of them (an emptied cut has finish == start).
void ZVChunkCutsMerge(ZVChunkCut *cuts, uint32_t count);
// Takes the remaining cut that starts last (so the marks of the earlier ones still hold) and
// empties it in the list; false when none remain.
bool ZVChunkCutsTakeLast(ZVChunkCut *cuts, uint32_t count, ZVChunkCut &r_cut);
