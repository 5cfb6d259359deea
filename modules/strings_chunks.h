// The Strings module's containment, chunk membership and offset routines: "contains",
// "begins with", "ends with", "is among the <chunks> of" and the offset functions. Texts are
// compared under the context's comparison options; chunks are those of the text chunk iterator.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/text_chunks.h"

void ZVStringsEvalContains(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef sought, bool &r_result);
void ZVStringsEvalDoesNotContain(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef sought, bool &r_result);
void ZVStringsEvalBeginsWith(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef sought, bool &r_result);
void ZVStringsEvalEndsWith(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef sought, bool &r_result);
// Operand order of the "among" forms: the sought text first, then the searched one.
void ZVStringsEvalIsAmongTheBytesOf(ZVExecContext &ctxt, ZVDataRef sought, ZVDataRef data, bool &r_result);
void ZVStringsEvalIsNotAmongTheBytesOf(ZVExecContext &ctxt, ZVDataRef sought, ZVDataRef data, bool &r_result);
// Whether the sought text is one of the chunks of the given type.
void ZVStringsEvalIsAmongTheChunksOf(ZVExecContext &ctxt, ZVChunkType type, ZVStringRef sought, ZVStringRef text,
                                     bool &r_result);

#define ZV_STRINGS_AMONG(Chunks)                                                                              \
    void ZVStringsEvalIsAmongThe##Chunks##Of(ZVExecContext &ctxt, ZVStringRef sought, ZVStringRef text,      \
                                             bool &r_result);                                                 \
    void ZVStringsEvalIsNotAmongThe##Chunks##Of(ZVExecContext &ctxt, ZVStringRef sought, ZVStringRef text,   \
                                                bool &r_result);
ZV_STRINGS_AMONG(Lines)
ZV_STRINGS_AMONG(Paragraphs)
ZV_STRINGS_AMONG(Sentences)
ZV_STRINGS_AMONG(Items)
ZV_STRINGS_AMONG(Words)
ZV_STRINGS_AMONG(TrueWords)
ZV_STRINGS_AMONG(Tokens)
ZV_STRINGS_AMONG(Chars)
ZV_STRINGS_AMONG(Codepoints)
ZV_STRINGS_AMONG(Codeunits)
#undef ZV_STRINGS_AMONG

// Offsets: (sought, searched, skip) to a 1-based position after the skip, 0 when not found.
void ZVStringsEvalOffset(ZVExecContext &ctxt, ZVStringRef sought, ZVStringRef text, uint32_t skip,
                         uint32_t &r_result);
void ZVStringsEvalByteOffset(ZVExecContext &ctxt, ZVDataRef sought, ZVDataRef data, uint32_t skip,
                             uint32_t &r_result);
void ZVStringsChunkOffset(ZVExecContext &ctxt, ZVChunkType type, ZVStringRef sought, ZVStringRef text,
                          uint32_t skip, uint32_t &r_result);
#define ZV_STRINGS_OFFSET(Chunk)                                                                              \
    void ZVStringsEval##Chunk##Offset(ZVExecContext &ctxt, ZVStringRef sought, ZVStringRef text, uint32_t skip, \
                                      uint32_t &r_result);
ZV_STRINGS_OFFSET(Line)
ZV_STRINGS_OFFSET(Paragraph)
ZV_STRINGS_OFFSET(Sentence)
ZV_STRINGS_OFFSET(Item)
ZV_STRINGS_OFFSET(Word)
ZV_STRINGS_OFFSET(TrueWord)
ZV_STRINGS_OFFSET(Token)
ZV_STRINGS_OFFSET(Codepoint)
ZV_STRINGS_OFFSET(Codeunit)
#undef ZV_STRINGS_OFFSET
