// Containment, chunk membership and offsets. The search itself is the foundation's; a match is
// accepted only on whole characters, so a sought base letter never matches inside a letter
// with a combining mark. Chunk boundaries are those of the script core's chunk iterator.

#include "modules/strings_chunks.h"

#include <cstring>

#include "foundation/foundation.h"

namespace
{

// The range, mapped to whole characters and back, comes out unchanged.
bool RangeIsWholeChars(ZVStringRef text, const ZVRange &range)
{
    // A match that cuts a character grows when mapped back. With a base letter in unit 0 and its
    // combining mark in unit 1, a match of the letter alone is units 0, length 1. That maps to
    // character 0, length 1, which maps back to units 0, length 2, so the lengths differ and the
    // match is refused.
    ZVRange chars, units;
    // A mapping that fails counts as not whole, so the callers report no match instead of an
    // error.
    if (!ZVStringMapRange(text, kZVStringRangeUnitCharacter, range.offset, range.length, chars) ||
        !ZVStringUnmapRange(text, kZVStringRangeUnitCharacter, chars.offset, chars.length, units))
        return false;
    return units.offset == range.offset && units.length == range.length;
}

// The offset of the sought bytes at or after the start, or false.
bool FindBytes(ZVDataRef data, ZVDataRef sought, uint32_t start, uint32_t &r_offset)
{
    // Compares byte for byte, with no case folding. r_offset counts from the start of the data,
    // not from start, and is written only on success.
    uint32_t n = ZVDataGetByteCount(data), m = ZVDataGetByteCount(sought);
    // The order matters: start is known to be at most n before n - start is taken, so the unsigned
    // subtraction can't wrap. With n 5, m 3 and start 3, only 2 bytes remain and the search ends
    // here.
    if (start > n || m > n - start)
        return false;
    const uint8_t *hay = ZVDataGetBytePointer(data), *needle = ZVDataGetBytePointer(sought);
    // The last offset tried is n - m: n 5, m 2 and start 1 try 1, 2 and 3. Empty sought data
    // matches at start itself, even when start equals n.
    for (uint32_t i = start; i + m <= n; i++)
        if (m == 0 || std::memcmp(hay + i, needle, m) == 0)
        {
            r_offset = i;
            return true;
        }
    return false;
}

} // namespace

void ZVStringsEvalContains(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef sought, bool &r_result)
{
    r_result = false;
    // Empty sought text is contained in nothing, so the negated form below gives true for it.
    if (ZVStringIsEmpty(sought))
        return;
    ZVRange range;
    if (ZVStringFind(text, 0, ZVStringGetLength(text), sought, ZVExecContextGetCaseSensitivity(ctxt), range))
        r_result = RangeIsWholeChars(text, range);
}

void ZVStringsEvalDoesNotContain(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef sought, bool &r_result)
{
    ZVStringsEvalContains(ctxt, text, sought, r_result);
    r_result = !r_result;
}

void ZVStringsEvalBeginsWith(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef sought, bool &r_result)
{
    // matched receives the length of the match within text, and that length, not the length of
    // sought, is what the character check needs.
    uint32_t length = ZVStringGetLength(text), matched = 0;
    r_result = ZVStringSubstringBeginsWith(text, 0, length, sought, ZVExecContextGetCaseSensitivity(ctxt), matched) &&
               RangeIsWholeChars(text, ZVRange{0, matched});
}

void ZVStringsEvalEndsWith(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef sought, bool &r_result)
{
    // The match is placed by counting back from the end: length 10 and matched 3 give the range 7,
    // length 3. The bound on matched is tested before the subtraction, which is unsigned and would
    // otherwise wrap.
    uint32_t length = ZVStringGetLength(text), matched = 0;
    r_result = ZVStringSubstringEndsWith(text, 0, length, sought, ZVExecContextGetCaseSensitivity(ctxt), matched) &&
               matched <= length && RangeIsWholeChars(text, ZVRange{length - matched, matched});
}

void ZVStringsEvalIsAmongTheBytesOf(ZVExecContext &ctxt, ZVDataRef sought, ZVDataRef data, bool &r_result)
{
    uint32_t offset;
    // Only the fact of a match counts here, and the offset is dropped. Empty sought data gives
    // true, even in empty data, unlike empty text in ZVStringsEvalContains.
    r_result = FindBytes(data, sought, 0, offset);
}

void ZVStringsEvalIsNotAmongTheBytesOf(ZVExecContext &ctxt, ZVDataRef sought, ZVDataRef data, bool &r_result)
{
    ZVStringsEvalIsAmongTheBytesOf(ctxt, sought, data, r_result);
    r_result = !r_result;
}

void ZVStringsEvalIsAmongTheChunksOf(ZVExecContext &ctxt, ZVChunkType type, ZVStringRef sought, ZVStringRef text,
                                     bool &r_result)
{
    r_result = false;
    // Empty text has no chunks to be among, so the answer is false without building an iterator.
    if (ZVStringIsEmpty(text))
        return;
    ZVTextChunkIterator iterator;
    if (!ZVTextChunkIteratorConstruct(iterator, type, text))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // The result is taken before the iterator is destructed. Only an iterator whose construction
    // succeeded reaches the destruct call.
    r_result = ZVTextChunkIteratorIsAmong(iterator, ctxt, sought);
    ZVTextChunkIteratorDestruct(iterator);
}

// Defines the positive and the negated function for one chunk type. Both go through
// ZVStringsEvalIsAmongTheChunksOf, so the negated one gives true for empty text.
#define ZV_STRINGS_AMONG(Chunks, type)                                                                          \
    void ZVStringsEvalIsAmongThe##Chunks##Of(ZVExecContext &ctxt, ZVStringRef sought, ZVStringRef text,        \
                                             bool &r_result)                                                   \
    {                                                                                                          \
        ZVStringsEvalIsAmongTheChunksOf(ctxt, type, sought, text, r_result);                                  \
    }                                                                                                          \
    void ZVStringsEvalIsNotAmongThe##Chunks##Of(ZVExecContext &ctxt, ZVStringRef sought, ZVStringRef text,     \
                                                bool &r_result)                                                \
    {                                                                                                          \
        ZVStringsEvalIsAmongTheChunksOf(ctxt, type, sought, text, r_result);                                  \
        r_result = !r_result;                                                                                  \
    }
ZV_STRINGS_AMONG(Lines, kZVChunkTypeLine)
ZV_STRINGS_AMONG(Paragraphs, kZVChunkTypeParagraph)
ZV_STRINGS_AMONG(Sentences, kZVChunkTypeSentence)
ZV_STRINGS_AMONG(Items, kZVChunkTypeItem)
ZV_STRINGS_AMONG(Words, kZVChunkTypeWord)
ZV_STRINGS_AMONG(TrueWords, kZVChunkTypeTrueWord)
ZV_STRINGS_AMONG(Tokens, kZVChunkTypeToken)
ZV_STRINGS_AMONG(Chars, kZVChunkTypeChar)
ZV_STRINGS_AMONG(Codepoints, kZVChunkTypeCodepoint)
ZV_STRINGS_AMONG(Codeunits, kZVChunkTypeCodeunit)
#undef ZV_STRINGS_AMONG

void ZVStringsEvalOffset(ZVExecContext &ctxt, ZVStringRef sought, ZVStringRef text, uint32_t skip,
                         uint32_t &r_result)
{
    r_result = 0;
    uint32_t length = ZVStringGetLength(text);
    // A skip equal to the length passes and searches an empty tail. A larger one must stop here,
    // since length - skip below would wrap.
    if (ZVStringIsEmpty(sought) || skip > length)
        return;
    ZVRange found;
    if (!ZVStringFind(text, skip, length - skip, sought, ZVExecContextGetCaseSensitivity(ctxt), found))
        return;
    // Characters before the occurrence less the skip: the skip counts code units. In native
    // text a character is a unit.
    ZVRange chars{0, found.offset};
    // Native text keeps the preset count and avoids the mapping. For other text a failed mapping
    // leaves the result at 0, the same as not found.
    if (!ZVStringIsNative(text) && !ZVStringMapRange(text, kZVStringRangeUnitCharacter, 0, found.offset, chars))
        return;
    // Signed 64-bit arithmetic, because fewer characters than skipped units can precede the match.
    // Native text with skip 3 and a match at unit 5 gives 5 - 3 + 1 = 3. With skip 4 and only 2
    // characters before the match the sum is -1, which becomes 0.
    int64_t result = int64_t(chars.length) - int64_t(skip) + 1;
    r_result = result > 0 ? uint32_t(result) : 0;
}

void ZVStringsEvalByteOffset(ZVExecContext &ctxt, ZVDataRef sought, ZVDataRef data, uint32_t skip,
                             uint32_t &r_result)
{
    uint32_t offset;
    r_result = 0;
    // FindBytes would accept empty data at skip and give 1, so this case is settled first as 0.
    if (ZVDataGetByteCount(sought) == 0)
        return;
    // The result is 1-based and relative to the skip: skip 2 and a match at offset 5 give 4. A
    // skip past the end is refused inside FindBytes and leaves 0.
    if (FindBytes(data, sought, skip, offset))
        r_result = offset - skip + 1;
}

void ZVStringsChunkOffset(ZVExecContext &ctxt, ZVChunkType type, ZVStringRef sought, ZVStringRef text,
                          uint32_t skip, uint32_t &r_result)
{
    r_result = 0;
    ZVTextChunkIterator iterator;
    if (!ZVTextChunkIteratorConstruct(iterator, type, text))
    {
        // A result of 0 also means not found, so the status is what tells a failure apart.
        ctxt.status = kZVExecStatusError;
        return;
    }
    r_result = ZVTextChunkIteratorOffset(iterator, ctxt, sought, skip);
    ZVTextChunkIteratorDestruct(iterator);
}

#define ZV_STRINGS_OFFSET(Chunk, type)                                                                         \
    void ZVStringsEval##Chunk##Offset(ZVExecContext &ctxt, ZVStringRef sought, ZVStringRef text, uint32_t skip, \
                                      uint32_t &r_result)                                                      \
    {                                                                                                          \
        ZVStringsChunkOffset(ctxt, type, sought, text, skip, r_result);                                        \
    }
// Char has no line here, as ZVStringsEvalOffset above already counts in characters.
ZV_STRINGS_OFFSET(Line, kZVChunkTypeLine)
ZV_STRINGS_OFFSET(Paragraph, kZVChunkTypeParagraph)
ZV_STRINGS_OFFSET(Sentence, kZVChunkTypeSentence)
ZV_STRINGS_OFFSET(Item, kZVChunkTypeItem)
ZV_STRINGS_OFFSET(Word, kZVChunkTypeWord)
ZV_STRINGS_OFFSET(TrueWord, kZVChunkTypeTrueWord)
ZV_STRINGS_OFFSET(Token, kZVChunkTypeToken)
ZV_STRINGS_OFFSET(Codepoint, kZVChunkTypeCodepoint)
ZV_STRINGS_OFFSET(Codeunit, kZVChunkTypeCodeunit)
#undef ZV_STRINGS_OFFSET
