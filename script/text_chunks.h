// Walking a text chunk by chunk: the iterator that yields the start and length of each line,
// paragraph, sentence, item, true word, word, token, character, code point, code unit or byte of
// a text with the delimiters and comparison mode of an execution context; the membership and
// offset searches built on it (whole-chunk matching for lines, items and paragraphs); the
// wildcard matcher of the filter command; and the marking of a chunk's range inside a text
// (by position or ordinal, counting from the end for negative positions), which chunk
// expressions use to read, store into and delete pieces of text.
#pragma once

#include <cstring>

#include "foundation/types.h"
#include "script/exec_context.h"

struct ZVExecContext;
struct ZVScriptPoint;

// The text chunk types (the ids of the chunk words).
typedef int32_t ZVChunkType;
enum : ZVChunkType
{
    kZVChunkTypeNone = 0,
    kZVChunkTypeRecent = 9,
    kZVChunkTypeThis = 10,
    kZVChunkTypeFirst = 11,
    kZVChunkTypeTenth = 20,
    kZVChunkTypeLast = 21,
    kZVChunkTypeNext = 22,
    kZVChunkTypePrev = 23,
    kZVChunkTypeMiddle = 24,
    kZVChunkTypeAny = 25,
    kZVChunkTypeUrl = 30,
    kZVChunkTypeUrlHeader = 31,
    kZVChunkTypeAlias = 32,
    kZVChunkTypeDocument = 33,
    kZVChunkTypeStack = 41,
    kZVChunkTypeAudioClip = 42,
    kZVChunkTypeVideoClip = 43,
    kZVChunkTypeBackground = 44,
    kZVChunkTypeCard = 45,
    kZVChunkTypeMarked = 46,
    kZVChunkTypeGroup = 47,
    kZVChunkTypeControl = 48,
    kZVChunkTypeButton = 49,
    kZVChunkTypeMenu = 50,
    kZVChunkTypeScrollbar = 51,
    kZVChunkTypePlayer = 52,
    kZVChunkTypeImage = 53,
    kZVChunkTypeGraphic = 54,
    kZVChunkTypeEPS = 55,
    kZVChunkTypeMagnifier = 56,
    kZVChunkTypeColorPalette = 57,
    kZVChunkTypeField = 58,
    kZVChunkTypeLine = 59,
    kZVChunkTypeParagraph = 60,
    kZVChunkTypeSentence = 61,
    kZVChunkTypeItem = 62,
    kZVChunkTypeTrueWord = 63,
    kZVChunkTypeWord = 64,
    kZVChunkTypeToken = 65,
    kZVChunkTypeChar = 66,
    kZVChunkTypeCodepoint = 67,
    kZVChunkTypeCodeunit = 68,
    kZVChunkTypeByte = 69,
    kZVChunkTypeElement = 70,
};

inline bool ZVChunkTypeIsText(ZVChunkType type) { return type >= kZVChunkTypeLine && type <= kZVChunkTypeByte; }

struct ZVTextChunkRange
{
    int32_t start;
    int32_t length;
};

struct ZVTextChunkIterator
{
    ZVStringRef text;         // owned copy; over tokens in a range, the range only
    ZVScriptPoint *scanner;   // owned; tokens only
    ZVChunkType chunk_type;
    int32_t start;            // of the current chunk, in code units of the text
    int32_t length;
    uint8_t last;             // the current chunk is the last; no delimiter follows it
    uint32_t end;             // where iteration stops
    uint8_t first;            // nothing yielded yet
    ZVTextChunkRange *ranges; // precomputed (sentences, true words)
    uint32_t *boundaries;     // characters of complex text: where each begins, then the end
    uint32_t range_count;     // of either
    uint32_t range_index;
    uint32_t delimiter_length; // of the delimiter that ended the current chunk
    uint32_t origin;           // where the iterated range begins (token offsets are relative to it)
    const char_t *native;      // words, lines and items of native text: the text's own characters
    ZVStringRef delimiter;     // held: the line or item delimiter the search mark was made for
    int32_t mark;              // that delimiter's one native character to search for; -1 for none
};

// Both copy the text. The range form begins at start; a length of -1 runs to the end.
bool ZVTextChunkIteratorConstruct(ZVTextChunkIterator &iterator, ZVChunkType type, ZVStringRef text);
bool ZVTextChunkIteratorConstructInRange(ZVTextChunkIterator &iterator, ZVChunkType type, ZVStringRef text,
                                         uint32_t start, int32_t length);
void ZVTextChunkIteratorDestruct(ZVTextChunkIterator &iterator);
// Advances to the next chunk; false when there is none (or a token does not scan).
bool ZVTextChunkIteratorNext(ZVTextChunkIterator &iterator, ZVExecContext &ctxt);
// Makes the line or item of native text that begins at next the current chunk, cut at the
// iterator's search mark.
inline void ZVTextChunkIteratorCutAtMark(ZVTextChunkIterator &it, uint32_t next)
{
    it.start = int32_t(next);
    const void *hit = memchr(it.native + next, it.mark, it.end - next);
    if (hit != nullptr)
    {
        it.length = int32_t(static_cast<const char_t *>(hit) - (it.native + next));
        it.delimiter_length = 1;
        it.last = 0;
    }
    else
    {
        it.length = int32_t(it.end - next);
        it.last = 1;
    }
}

// The step for lines or items of native text cut by the delimiter given (the context's), done in
// place while that is the delimiter the iterator's search mark was made for.
inline bool ZVTextChunkIteratorNextDelimited(ZVTextChunkIterator &it, ZVExecContext &ctxt, ZVStringRef delimiter)
{
    if (it.native == nullptr || it.mark < 0 || delimiter != it.delimiter || it.first)
        return ZVTextChunkIteratorNext(it, ctxt);
    uint32_t next = uint32_t(it.start) + uint32_t(it.length) + it.delimiter_length;
    if (next >= it.end)
        return false;
    ZVTextChunkIteratorCutAtMark(it, next);
    return true;
}
// The iterator's step, done in place for lines and items of native text.
inline bool ZVTextChunkIteratorStep(ZVTextChunkIterator &it, ZVExecContext &ctxt)
{
    if (it.chunk_type == kZVChunkTypeLine)
        return ZVTextChunkIteratorNextDelimited(it, ctxt, ctxt.line_delimiter);
    if (it.chunk_type == kZVChunkTypeItem)
        return ZVTextChunkIteratorNextDelimited(it, ctxt, ctxt.item_delimiter);
    return ZVTextChunkIteratorNext(it, ctxt);
}
uint32_t ZVTextChunkIteratorCount(ZVTextChunkIterator &iterator, ZVExecContext &ctxt);
bool ZVTextChunkIteratorCopyCurrent(ZVTextChunkIterator &iterator, ZVStringRef &r_string);
// Whether the target is one of the chunks (lines, items and paragraphs: as a whole chunk).
bool ZVTextChunkIteratorIsAmong(ZVTextChunkIterator &iterator, ZVExecContext &ctxt, ZVStringRef target);
// The 1-based number, after the skipped chunks, of the first chunk that is (or holds) the
// target; 0 when none.
uint32_t ZVTextChunkIteratorOffset(ZVTextChunkIterator &iterator, ZVExecContext &ctxt, ZVStringRef target,
                                   uint32_t skip);

// Whether the target occurs in [from, to) as whole lines or items (bounded by the delimiter or
// the ends of the text), or as whole paragraphs (bounded by LF). A target may itself hold
// delimiters: "a,b" is among the items of "a,b,c".
bool ZVTextFindWholeChunk(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef target, ZVChunkType type,
                          ZVStringCompareOptions options, uint32_t from, uint32_t to);
bool ZVTextFindWholeParagraph(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef target,
                              ZVStringCompareOptions options, uint32_t from, uint32_t to);
// The offset of the first such occurrence; whole matching only when the context's wholeMatches
// is 1, else the first occurrence of any kind.
bool ZVTextFindWholeChunkOffset(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef target, ZVChunkType type,
                                ZVStringCompareOptions options, uint32_t from, uint32_t to, uint32_t &r_offset);
bool ZVTextFindWholeParagraphOffset(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef target,
                                    ZVStringCompareOptions options, uint32_t from, uint32_t to,
                                    uint32_t &r_offset);

// ---- Pattern matchers of the filter command -------------------------------------------------

class ZVPatternMatcher
{
public:
    ZVStringRef pattern; // retained
    ZVStringRef subject; // retained
    ZVStringCompareOptions options;

    ZVPatternMatcher(ZVStringRef p_pattern, ZVStringRef p_subject, ZVStringCompareOptions p_options);
    virtual ~ZVPatternMatcher();
    // Readies the pattern; false (with the reason in r_error, when there is one) when it cannot be.
    virtual bool prepare(ZVStringRef &r_error) = 0;
    virtual bool match(uint32_t start, uint32_t count) = 0;
};

// "*", "?" and "[...]" patterns. None when memory runs out.
ZVPatternMatcher *ZVPatternMatcherCreateWildcard(ZVStringRef pattern, ZVStringRef subject,
                                                 ZVStringCompareOptions options);

// ---- Marking chunks in a text ---------------------------------------------------------------

// A value with a marked range: the text (or, for bytes, data), the range [start, finish) in
// code units (or bytes), and how many delimiter units a marking with the store option inserted.
struct ZVMarkedText
{
    ZVValueRef value; // owned: a mutable string, or data after a byte marking
    int32_t start;
    int32_t finish;
    int32_t inserted_length;
};

void ZVMarkedTextInit(ZVMarkedText &mark, ZVValueRef value); // takes the reference; marks it whole
void ZVMarkedTextDestroy(ZVMarkedText &mark);

// Narrows the mark to chunks first..last of the type within the current range. Positions are
// 1-based; a negative one counts from the end of the range (-1 the last). A position past the
// end marks the empty range at the end, except that with the store option a line or item past
// the last delimiter is made by inserting the missing delimiters. With the delete option and
// finer clear the range takes in the chunk's separator, so that deleting it leaves no gap.
bool ZVTextMarkChunkByRange(ZVExecContext &ctxt, ZVChunkType type, int32_t first, int32_t last, bool store,
                            bool remove, bool finer, ZVMarkedText &x_mark);
// Narrows the mark of immutable text to line or item `want` (from 1) of its range where a look-up
// of the same text and range stands at, just before or just after it; false, with nothing done,
// where none does (ZVTextMarkChunkByRange then finds it, and keeps its place).
bool ZVTextMarkNearChunk(ZVExecContext &ctxt, ZVChunkType type, uint32_t want, ZVMarkedText &x_mark);
// The same where the mark's text is known to be immutable and native, with its bytes.
bool ZVTextMarkNearNativeChunk(ZVExecContext &ctxt, ZVChunkType type, uint32_t want, const char_t *native,
                               ZVMarkedText &x_mark);
// The same with an ordinal word: first to tenth, last, middle, any. Other ordinals fail.
bool ZVTextMarkChunkByOrdinal(ZVExecContext &ctxt, ZVChunkType type, ZVChunkType ordinal, bool store, bool remove,
                              bool finer, ZVMarkedText &x_mark);
// Bytes: the value becomes data (the native bytes of a text) and the range is narrowed in bytes.
bool ZVTextMarkBytesByRange(ZVExecContext &ctxt, int32_t first, int32_t last, ZVMarkedText &x_mark);
bool ZVTextMarkBytesByOrdinal(ZVExecContext &ctxt, ZVChunkType ordinal, ZVMarkedText &x_mark);
// The end of the word that begins with the double quote at quote, below end: after the closing
// quote, or after the line delimiter when one comes first (an unclosed quote runs to the end of
// its line), or end.
uint32_t ZVTextQuotedWordEnd(ZVStringRef text, ZVStringRef line_delimiter, uint32_t quote, uint32_t end);
// The number of chunks of the type in a text (the iterator's count); 0 for an empty text.
uint32_t ZVTextCountChunks(ZVExecContext &ctxt, ZVChunkType type, ZVStringRef text);
