// The text chunk iterator, whole-chunk matching, the wildcard matcher and the marking of chunk
// ranges in a text. Delimited chunks (lines, items, paragraphs, words, code units) are found one
// at a time without copying; only sentences, true words and the characters of text with
// surrogate pairs or combining marks are cut by the locale's break iterators, once per iterator.
#include "script/text_chunks.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/conversions.h"
#include "script/exec_context.h"
#include "script/scanner.h"

// ---- The iterator -----------------------------------------------------------------------------

static bool IsWordSpace(unichar_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' ||
           (c >= 0x80 && ZVUnicodeIsWhitespace(c));
}

// IsWordSpace of each native character, so that native text is scanned byte by byte.
struct NativeWordSpaces
{
    bool space[256];
    NativeWordSpaces()
    {
        for (uint32_t c = 0; c < 256; c++)
            space[c] = IsWordSpace(ZVNativeCharToUnicode(char_t(c)));
    }
};

static const bool *NativeWordSpaceTable()
{
    static const NativeWordSpaces table;
    return table.space;
}

uint32_t ZVTextQuotedWordEnd(ZVStringRef text, ZVStringRef line_delimiter, uint32_t quote, uint32_t end)
{
    uint32_t closing = end;
    if (quote + 1 < end &&
        !ZVStringFirstIndexOfCharInRange(text, '"', quote + 1, end - quote - 1, kZVStringOptionCompareExact, closing))
        closing = end;
    // Only a line delimiter that begins before the closing quote ends the word; the search stops
    // there, so that a walk over many quoted words stays linear.
    uint32_t delimiter_length = ZVStringGetLength(line_delimiter);
    uint32_t limit = closing + delimiter_length - 1 < end ? closing + delimiter_length - 1 : end;
    ZVRange line;
    if (delimiter_length != 0 && quote + 1 < limit &&
        ZVStringFind(text, quote + 1, limit - quote - 1, line_delimiter, kZVStringOptionCompareExact, line) &&
        line.offset < closing)
        return line.offset + line.length;
    return closing < end ? closing + 1 : end;
}

// The next word from x_i on, below end: false when only word spaces are left, else its start and
// its end less the word spaces a quoted word took in with its line delimiter, with x_i just after
// it. A word that begins with a double quote ends where quoted_end puts it.
template <typename Unit, typename IsSpace, typename QuotedEnd>
static inline bool ScanWord(Unit unit, IsSpace is_space, QuotedEnd quoted_end, uint32_t end, uint32_t &x_i,
                            uint32_t &r_start, uint32_t &r_finish)
{
    uint32_t i = x_i;
    while (i < end && is_space(unit(i)))
        i++;
    if (i == end)
    {
        x_i = i;
        return false;
    }
    r_start = i;
    if (unit(i) == '"')
    {
        i = quoted_end(i);
        uint32_t finish = i;
        while (finish > r_start + 1 && is_space(unit(finish - 1)))
            finish--;
        r_finish = finish;
    }
    else
    {
        while (i < end && !is_space(unit(i)))
            i++;
        r_finish = i;
    }
    x_i = i;
    return true;
}

// The one native character a delimiter is found by with a plain search (one character below 128
// that is no letter, so that the case option does not matter); -1 for none.
static int32_t SearchMark(ZVStringRef delimiter)
{
    if (delimiter == nullptr || ZVStringGetLength(delimiter) != 1 || !ZVStringIsNative(delimiter))
        return -1;
    char_t mark = ZVStringGetNativeCharPointer(delimiter)[0];
    return mark < 0x80 && !((mark | 0x20) >= 'a' && (mark | 0x20) <= 'z') ? mark : -1;
}

// Appends an item to a block that grows in place (a large block is moved by remapping, not
// copied), so that what a text is cut into is held once rather than twice; false when it cannot.
template <typename Item> static bool Append(Item *&x_items, uint32_t &x_used, uint32_t &x_capacity, const Item &item)
{
    if (x_used == x_capacity)
    {
        uint32_t more = x_capacity < 64 ? 64 : x_capacity > UINT32_MAX / 2 ? UINT32_MAX : x_capacity * 2;
        Item *grown = nullptr;
        if (more == x_capacity || !ZVMemoryReallocate(x_items, size_t(more) * sizeof(Item), grown))
            return false;
        x_items = grown;
        x_capacity = more;
    }
    x_items[x_used++] = item;
    return true;
}

// Gives a grown block back what it holds beyond its items.
template <typename Item> static void Fit(Item *&x_items, uint32_t used, uint32_t capacity)
{
    Item *fitted = nullptr;
    if (x_items != nullptr && used != 0 && used < capacity &&
        ZVMemoryReallocate(x_items, size_t(used) * sizeof(Item), fitted))
        x_items = fitted;
}

// Cuts [origin, origin + count) of the text with a break iterator of the engine's locale: into
// ranges for sentences and true words, and for characters into boundaries (contiguous, so that
// each costs one offset).
static bool PrecomputeRanges(ZVTextChunkIterator &it, uint32_t origin, uint32_t count)
{
    ZVStringRef range_text;
    if (origin == 0 && count == ZVStringGetLength(it.text))
        range_text = ZVValueRetain(it.text);
    else if (!ZVStringCopySubstring(it.text, origin, count, range_text))
        return false;
    ZVTextChunkRange *ranges = nullptr;
    uint32_t *boundaries = nullptr;
    uint32_t used = 0, capacity = 0;
    bool held = true;
    ZVBreakIteratorRef breaker;
    ZVBreakIteratorType kind = it.chunk_type == kZVChunkTypeSentence   ? kZVBreakIteratorTypeSentence
                               : it.chunk_type == kZVChunkTypeTrueWord ? kZVBreakIteratorTypeWord
                                                                       : kZVBreakIteratorTypeCharacter;
    bool ok = ZVLocaleGetBreakIterator(ZVDefaultLocale, kind, breaker);
    if (ok)
    {
        ok = ZVBreakIteratorSetText(breaker, range_text);
        if (ok && it.chunk_type == kZVChunkTypeTrueWord)
        {
            ZVRange range = ZVRangeMake(0, 0);
            while (held && ZVBreakIteratorNextWordRange(range_text, breaker, range))
                held = Append(ranges, used, capacity,
                              ZVTextChunkRange{int32_t(origin + range.offset), int32_t(range.length)});
        }
        else if (ok && it.chunk_type == kZVChunkTypeSentence)
        {
            int32_t previous = 0;
            for (int32_t boundary = ZVBreakIteratorNext(breaker);
                 held && boundary > previous && boundary <= int32_t(count); boundary = ZVBreakIteratorNext(breaker))
            {
                held = Append(ranges, used, capacity, ZVTextChunkRange{int32_t(origin) + previous, boundary - previous});
                previous = boundary;
            }
        }
        else if (ok)
        {
            held = Append(boundaries, used, capacity, origin);
            int32_t previous = 0;
            for (int32_t boundary = ZVBreakIteratorNext(breaker);
                 held && boundary > previous && boundary <= int32_t(count); boundary = ZVBreakIteratorNext(breaker))
            {
                held = Append(boundaries, used, capacity, origin + uint32_t(boundary));
                previous = boundary;
            }
        }
        ZVBreakIteratorRelease(breaker);
    }
    ZVValueRelease(range_text);
    if (!ok || !held)
    {
        ZVMemoryDeallocate(ranges);
        ZVMemoryDeallocate(boundaries);
        return false;
    }
    Fit(ranges, used, capacity);
    Fit(boundaries, used, capacity);
    it.ranges = ranges;
    it.boundaries = boundaries;
    it.range_count = boundaries != nullptr ? used - 1 : used;
    return true;
}

bool ZVTextChunkIteratorConstructInRange(ZVTextChunkIterator &it, ZVChunkType type, ZVStringRef text, uint32_t start,
                                         int32_t length)
{
    it = ZVTextChunkIterator();
    it.mark = -1;
    uint32_t text_length = ZVStringGetLength(text);
    if (start > text_length)
        start = text_length;
    uint32_t count = length < 0 || uint32_t(length) > text_length - start ? text_length - start : uint32_t(length);

    it.chunk_type = type;
    it.first = 1;
    it.last = count == 0 ? 1 : 0;
    it.start = int32_t(start);
    it.end = start + count;
    it.origin = start;
    it.delimiter_length =
        type == kZVChunkTypeLine || type == kZVChunkTypeParagraph || type == kZVChunkTypeItem ? 1 : 0;

    if (type == kZVChunkTypeToken)
    {
        // The scanner walks a copy of the range alone; offsets are moved back by the origin.
        if (!ZVStringCopySubstring(text, start, count, it.text))
            return false;
        it.scanner = new (std::nothrow) ZVScriptPoint();
        if (it.scanner == nullptr || !ZVScriptPointSetScript(*it.scanner, it.text))
        {
            ZVTextChunkIteratorDestruct(it);
            return false;
        }
        return true;
    }
    if (!ZVStringCopy(text, it.text))
        return false;
    if ((type == kZVChunkTypeWord || type == kZVChunkTypeLine || type == kZVChunkTypeItem) &&
        ZVStringIsNative(it.text))
        it.native = reinterpret_cast<const char_t *>(ZVStringGetNativeCString(it.text));
    if (type == kZVChunkTypeChar && ZVStringUnitsAreCharacters(it.text))
        it.chunk_type = kZVChunkTypeCodeunit; // every code unit is a character
    if (it.chunk_type == kZVChunkTypeSentence || it.chunk_type == kZVChunkTypeTrueWord ||
        it.chunk_type == kZVChunkTypeChar)
    {
        if (!PrecomputeRanges(it, start, count))
        {
            ZVTextChunkIteratorDestruct(it);
            return false;
        }
    }
    return true;
}

bool ZVTextChunkIteratorConstruct(ZVTextChunkIterator &it, ZVChunkType type, ZVStringRef text)
{
    return ZVTextChunkIteratorConstructInRange(it, type, text, 0, -1);
}

void ZVTextChunkIteratorDestruct(ZVTextChunkIterator &it)
{
    ZVValueRelease(it.text);
    ZVValueRelease(it.delimiter);
    delete it.scanner;
    ZVMemoryDeallocate(it.ranges);
    ZVMemoryDeallocate(it.boundaries);
    it = ZVTextChunkIterator();
}

bool ZVTextChunkIteratorNext(ZVTextChunkIterator &it, ZVExecContext &ctxt)
{
    switch (it.chunk_type)
    {
    case kZVChunkTypeSentence:
    case kZVChunkTypeTrueWord:
    case kZVChunkTypeChar:
        if (it.range_index >= it.range_count)
            return false;
        if (it.boundaries != nullptr)
        {
            it.start = int32_t(it.boundaries[it.range_index]);
            it.length = int32_t(it.boundaries[it.range_index + 1] - it.boundaries[it.range_index]);
        }
        else
        {
            it.start = it.ranges[it.range_index].start;
            it.length = it.ranges[it.range_index].length;
        }
        it.range_index++;
        it.first = 0;
        it.last = it.range_index == it.range_count ? 1 : 0;
        return true;
    case kZVChunkTypeToken: {
        ZVCharClass type;
        ZVErrorSuppressionCount++;
        ZVParseStatus status = ZVScriptPointNextSkippingLineEnds(*it.scanner, type);
        ZVErrorSuppressionCount--;
        if (status != kZVParseStatusNormal)
            return false;
        it.start = int32_t(it.origin + it.scanner->token_start);
        it.length = it.scanner->token_length;
        it.first = 0;
        return true;
    }
    default:
        break;
    }

    uint32_t next = uint32_t(it.start) + (it.first ? 0 : uint32_t(it.length) + it.delimiter_length);
    if (next >= it.end)
        return false;
    it.first = 0;
    it.start = int32_t(next);
    switch (it.chunk_type)
    {
    case kZVChunkTypeLine:
    case kZVChunkTypeItem: {
        ZVStringRef delimiter = it.chunk_type == kZVChunkTypeLine ? ctxt.line_delimiter : ctxt.item_delimiter;
        // Native text and a one-character delimiter without a case: the delimiter is searched for.
        // The mark is worked out again only when the delimiter changes.
        if (delimiter != it.delimiter)
        {
            ZVValueRelease(it.delimiter);
            it.delimiter = delimiter != nullptr ? ZVValueRetain(delimiter) : nullptr;
            it.mark = SearchMark(delimiter);
        }
        if (it.native != nullptr && it.mark >= 0)
        {
            ZVTextChunkIteratorCutAtMark(it, next);
            return true;
        }
        ZVRange found;
        if (ZVStringGetLength(delimiter) != 0 &&
            ZVStringFind(it.text, next, it.end - next, delimiter, ZVExecContextGetCaseSensitivity(ctxt), found) &&
            found.length != 0)
        {
            it.length = int32_t(found.offset - next);
            it.delimiter_length = found.length;
            it.last = 0;
        }
        else
        {
            it.length = int32_t(it.end - next);
            it.last = 1;
        }
        return true;
    }
    case kZVChunkTypeParagraph: {
        uint32_t i = next;
        while (i < it.end && ZVStringGetCharAtIndex(it.text, i) != '\n')
            i++;
        it.length = int32_t(i - next);
        it.last = i == it.end ? 1 : 0;
        return true;
    }
    case kZVChunkTypeWord: {
        // Native text is read in place; other text unit by unit.
        ZVStringRef line_delimiter = ctxt.line_delimiter;
        auto quoted_end = [&](uint32_t quote) { return ZVTextQuotedWordEnd(it.text, line_delimiter, quote, it.end); };
        auto scan = [&](auto unit, auto is_space) {
            uint32_t i = next, start, finish;
            if (!ScanWord(unit, is_space, quoted_end, it.end, i, start, finish))
                return false;
            it.start = int32_t(start);
            it.length = int32_t(finish - start);
            uint32_t rest = i;
            while (rest < it.end && is_space(unit(rest)))
                rest++;
            it.last = rest == it.end ? 1 : 0;
            return true;
        };
        if (it.native != nullptr)
        {
            const char_t *native = it.native;
            const bool *spaces = NativeWordSpaceTable();
            return scan([native](uint32_t k) { return native[k]; }, [spaces](char_t c) { return spaces[c]; });
        }
        ZVStringRef text = it.text;
        return scan([text](uint32_t k) { return ZVStringGetCharAtIndex(text, k); },
                    [](unichar_t c) { return IsWordSpace(c); });
    }
    case kZVChunkTypeCodepoint:
        it.length = next + 1 < it.end && ZVStringIsSurrogatePairAt(it.text, next) ? 2 : 1;
        it.last = next + it.length >= it.end ? 1 : 0;
        return true;
    default: // code units and bytes
        it.length = 1;
        it.last = next + 1 == it.end ? 1 : 0;
        return true;
    }
}

uint32_t ZVTextChunkIteratorCount(ZVTextChunkIterator &it, ZVExecContext &ctxt)
{
    uint32_t count = 0;
    while (ZVTextChunkIteratorStep(it, ctxt))
        count++;
    return count;
}

bool ZVTextChunkIteratorCopyCurrent(ZVTextChunkIterator &it, ZVStringRef &r_string)
{
    uint32_t start = uint32_t(it.start);
    if (it.chunk_type == kZVChunkTypeToken)
        start -= it.origin;
    return ZVStringCopySubstring(it.text, start, uint32_t(it.length), r_string);
}

static bool ChunkEquals(ZVTextChunkIterator &it, ZVStringRef target, ZVStringCompareOptions options)
{
    uint32_t start = uint32_t(it.start) - (it.chunk_type == kZVChunkTypeToken ? it.origin : 0);
    return ZVStringSubstringIsEqualTo(it.text, start, uint32_t(it.length), target, options);
}

static bool ChunkContains(ZVTextChunkIterator &it, ZVStringRef target, ZVStringCompareOptions options)
{
    uint32_t start = uint32_t(it.start) - (it.chunk_type == kZVChunkTypeToken ? it.origin : 0);
    return ZVStringSubstringContains(it.text, start, uint32_t(it.length), target, options);
}

static bool IsDelimitedType(ZVChunkType type)
{
    return type == kZVChunkTypeLine || type == kZVChunkTypeParagraph || type == kZVChunkTypeItem;
}

bool ZVTextChunkIteratorIsAmong(ZVTextChunkIterator &it, ZVExecContext &ctxt, ZVStringRef target)
{
    ZVStringCompareOptions options = ZVExecContextGetCaseSensitivity(ctxt);
    bool empty = ZVStringGetLength(target) == 0;
    if (IsDelimitedType(it.chunk_type) && !empty)
    {
        // A target that holds the delimiter spans several chunks, so it is never one of them.
        ZVStringRef delimiter = it.chunk_type == kZVChunkTypeParagraph ? ZVNewlineString
                                : it.chunk_type == kZVChunkTypeItem    ? ctxt.item_delimiter
                                                                       : ctxt.line_delimiter;
        if (ZVStringContains(target, delimiter, options))
            return false;
        if (it.chunk_type == kZVChunkTypeParagraph)
            return ZVTextFindWholeParagraph(ctxt, it.text, target, options, uint32_t(it.start), it.end);
        return ZVTextFindWholeChunk(ctxt, it.text, target, it.chunk_type, options, uint32_t(it.start), it.end);
    }
    if (!IsDelimitedType(it.chunk_type) && empty)
        return false;
    while (ZVTextChunkIteratorNext(it, ctxt))
        if (ChunkEquals(it, target, options))
            return true;
    // A text that ends with a delimiter has an empty chunk after it.
    return empty && !it.last;
}

// The first occurrence of the target in [from, to) that is bounded on both sides by the
// delimiter or the ends of the range. Each occurrence that does not count restarts the search
// one unit after its start, so a target that overlaps a longer chunk ("ab" in "xab,ab") is
// still found where it stands whole.
static bool FindWhole(ZVStringRef text, ZVStringRef target, ZVStringRef delimiter, ZVStringCompareOptions options,
                      uint32_t from, uint32_t to, uint32_t &r_offset)
{
    uint32_t length = ZVStringGetLength(text);
    if (to > length)
        to = length;
    uint32_t at = from;
    while (at < to)
    {
        ZVRange found;
        if (!ZVStringFind(text, at, to - at, target, options, found) || found.length == 0)
            return false;
        uint32_t end = found.offset + found.length;
        uint32_t matched;
        bool before = found.offset == from || found.offset == 0 ||
                      ZVStringSubstringEndsWith(text, from, found.offset - from, delimiter, options, matched);
        bool after = end >= to || ZVStringSubstringBeginsWith(text, end, to - end, delimiter, options, matched);
        if (before && after)
        {
            r_offset = found.offset;
            return true;
        }
        at = found.offset + 1;
    }
    return false;
}

bool ZVTextFindWholeChunk(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef target, ZVChunkType type,
                          ZVStringCompareOptions options, uint32_t from, uint32_t to)
{
    uint32_t offset;
    ZVStringRef delimiter = type == kZVChunkTypeItem ? ctxt.item_delimiter : ctxt.line_delimiter;
    return FindWhole(text, target, delimiter, options, from, to, offset);
}

bool ZVTextFindWholeParagraph(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef target,
                              ZVStringCompareOptions options, uint32_t from, uint32_t to)
{
    uint32_t offset;
    return FindWhole(text, target, ZVStringConstant("\n"), options, from, to, offset);
}

static bool FindFirst(ZVStringRef text, ZVStringRef target, ZVStringCompareOptions options, uint32_t from,
                      uint32_t to, uint32_t &r_offset)
{
    ZVRange found;
    uint32_t length = ZVStringGetLength(text);
    if (to > length)
        to = length;
    if (from >= to || !ZVStringFind(text, from, to - from, target, options, found) || found.length == 0)
        return false;
    r_offset = found.offset;
    return true;
}

bool ZVTextFindWholeChunkOffset(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef target, ZVChunkType type,
                                ZVStringCompareOptions options, uint32_t from, uint32_t to, uint32_t &r_offset)
{
    if (ctxt.whole_matches != 1)
        return FindFirst(text, target, options, from, to, r_offset);
    ZVStringRef delimiter = type == kZVChunkTypeItem ? ctxt.item_delimiter : ctxt.line_delimiter;
    return FindWhole(text, target, delimiter, options, from, to, r_offset);
}

bool ZVTextFindWholeParagraphOffset(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef target,
                                    ZVStringCompareOptions options, uint32_t from, uint32_t to,
                                    uint32_t &r_offset)
{
    if (ctxt.whole_matches != 1)
        return FindFirst(text, target, options, from, to, r_offset);
    return FindWhole(text, target, ZVStringConstant("\n"), options, from, to, r_offset);
}

uint32_t ZVTextChunkIteratorOffset(ZVTextChunkIterator &it, ZVExecContext &ctxt, ZVStringRef target, uint32_t skip)
{
    for (uint32_t i = 0; i <= skip; i++)
        if (!ZVTextChunkIteratorNext(it, ctxt))
            return 0;
    ZVStringCompareOptions options = ZVExecContextGetCaseSensitivity(ctxt);
    if (IsDelimitedType(it.chunk_type) && ZVStringGetLength(target) != 0)
    {
        uint32_t offset;
        bool found = it.chunk_type == kZVChunkTypeParagraph
                         ? ZVTextFindWholeParagraphOffset(ctxt, it.text, target, options, uint32_t(it.start),
                                                          it.end, offset)
                         : ZVTextFindWholeChunkOffset(ctxt, it.text, target, it.chunk_type, options,
                                                      uint32_t(it.start), it.end, offset);
        if (!found)
            return 0;
        ZVStringRef delimiter = it.chunk_type == kZVChunkTypeParagraph ? ZVStringConstant("\n")
                                : it.chunk_type == kZVChunkTypeItem    ? ctxt.item_delimiter
                                                                       : ctxt.line_delimiter;
        return 1 + ZVStringCountOccurrences(it.text, uint32_t(it.start), offset - uint32_t(it.start), delimiter,
                                            options);
    }
    uint32_t index = 1;
    do
    {
        if (ctxt.whole_matches == 1 ? ChunkEquals(it, target, options) : ChunkContains(it, target, options))
            return index;
        index++;
    } while (ZVTextChunkIteratorNext(it, ctxt));
    return 0;
}

// ---- The wildcard matcher ---------------------------------------------------------------------

ZVPatternMatcher::ZVPatternMatcher(ZVStringRef p_pattern, ZVStringRef p_subject, ZVStringCompareOptions p_options)
    : pattern(ZVValueRetain(p_pattern)), subject(ZVValueRetain(p_subject)), options(p_options)
{
}

ZVPatternMatcher::~ZVPatternMatcher()
{
    ZVValueRelease(pattern);
    ZVValueRelease(subject);
}

namespace
{

class WildcardMatcher : public ZVPatternMatcher
{
public:
    using ZVPatternMatcher::ZVPatternMatcher;
    bool prepare(ZVStringRef &r_error) override { return true; }
    bool match(uint32_t start, uint32_t count) override
    {
        return ZVStringWildcardMatch(subject, start, count, pattern, options);
    }
};

} // namespace

ZVPatternMatcher *ZVPatternMatcherCreateWildcard(ZVStringRef pattern, ZVStringRef subject,
                                                 ZVStringCompareOptions options)
{
    return new (std::nothrow) WildcardMatcher(pattern, subject, options);
}

// ---- Marking ----------------------------------------------------------------------------------

void ZVMarkedTextInit(ZVMarkedText &mark, ZVValueRef value)
{
    mark.value = value;
    mark.start = 0;
    mark.inserted_length = 0;
    if (value == nullptr)
        mark.finish = 0;
    else if (ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
        mark.finish = int32_t(ZVDataGetByteCount(reinterpret_cast<ZVDataRef>(value)));
    else
        mark.finish = int32_t(ZVStringGetLength(reinterpret_cast<ZVStringRef>(value)));
}

void ZVMarkedTextDestroy(ZVMarkedText &mark)
{
    ZVValueRelease(mark.value);
    mark.value = nullptr;
}

namespace
{

// One chunk of the marked range with the length of the delimiter that follows it (0 for none).
struct Field
{
    uint32_t start;
    uint32_t length;
    uint32_t delimiter;
};

// The fields of a range. A text of many millions of chunks (lines made up to a store's far line
// number) may want more fields than memory holds: an append that cannot grow the list answers
// false, and the chunk fails as any failed allocation fails it.
class FieldList
{
public:
    FieldList() = default;
    FieldList(const FieldList &) = delete;
    FieldList &operator=(const FieldList &) = delete;
    ~FieldList() { ZVMemoryDeallocate(items_); }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() { count_ = 0; }
    Field &operator[](size_t index) { return items_[index]; }
    Field &back() { return items_[count_ - 1]; }
    bool push_back(const Field &field)
    {
        if (count_ == capacity_ && !Grow())
            return false;
        items_[count_++] = field;
        return true;
    }

private:
    bool Grow()
    {
        size_t capacity = capacity_ < 16 ? 16 : size_t(capacity_) * 2;
        Field *items = nullptr;
        if (capacity > UINT32_MAX || !ZVMemoryReallocate(items_, capacity * sizeof(Field), items))
            return false;
        items_ = items;
        capacity_ = uint32_t(capacity);
        return true;
    }

    Field *items_ = nullptr;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};

// Where a look-up of a line, item or word stopped: the text (watched, not held, so that it
// cannot change or go while the entry stands), the range and delimiter it was cut with, and the
// chunk found. A look-up of the same, the next or the previous line or item of the same text
// resumes there, and of the same or a later word, so that walking a text chunk by chunk is
// linear rather than quadratic. Each text
// and range has its own entry, so that the items of a line do not push out the line they are
// read from ("item 3 of line i of t"), and walks of two texts side by side keep both.
struct ChunkPosition
{
    ZVStringRef text; // the watched string, or none
    ZVChunkType type;
    int32_t range_start;
    int32_t range_finish;
    ZVStringRef delimiter; // compared by content; held
    int32_t mark;          // the delimiter's one native character to search for; -1 for none
    uint8_t sensitivity;   // the context's case and form sensitivity (CaseAndForm)
    uint32_t index;        // 0-based number of the chunk in the range
    Field field;
    uint32_t used; // the look-up count when last found or kept; the least recent entry goes first
};

constexpr uint32_t kChunkPositionCount = 8;
ChunkPosition s_positions[kChunkPositionCount] = {};
uint32_t s_position_clock = 0;
// The entry found or kept last, tried first.
uint32_t s_position_last = 0;

// What of the context decides how text compares: case and form sensitivity, one bit each.
inline uint8_t CaseAndForm(const ZVExecContext &ctxt)
{
    return uint8_t((ctxt.case_sensitive == 1 ? 1 : 0) | (ctxt.form_sensitive == 1 ? 2 : 0));
}

// Where the characters (grapheme clusters) of one text begin, with its length last, cut once by
// the break iterator, so that "char i of t" over text that is not one unit a character is found
// by index rather than by cutting the whole text again. The text is watched, not held.
struct CharBoundaries
{
    ZVStringRef text = nullptr;
    std::vector<uint32_t> starts;
};
CharBoundaries s_char_boundaries;

// The one routine that both caches watch their texts with: a string has only one.
void ForgetChunkPositions(ZVStringRef text)
{
    for (ChunkPosition &p : s_positions)
        if (p.text == text)
            p.text = nullptr;
    if (s_char_boundaries.text == text)
        s_char_boundaries.text = nullptr;
}

// The boundaries of the immutable text; none when it cannot be cut.
const std::vector<uint32_t> *FindCharBoundaries(ZVStringRef text)
{
    if (s_char_boundaries.text == text)
        return &s_char_boundaries.starts;
    std::vector<uint32_t> &starts = s_char_boundaries.starts;
    s_char_boundaries.text = nullptr;
    starts.clear();
    ZVBreakIteratorRef breaker;
    if (!ZVLocaleGetBreakIterator(ZVDefaultLocale, kZVBreakIteratorTypeCharacter, breaker))
        return nullptr;
    bool ok = ZVBreakIteratorSetText(breaker, text);
    int32_t length = int32_t(ZVStringGetLength(text)), previous = 0;
    starts.push_back(0);
    for (int32_t boundary = ok ? ZVBreakIteratorNext(breaker) : -1; boundary > previous && boundary <= length;
         boundary = ZVBreakIteratorNext(breaker))
    {
        starts.push_back(uint32_t(boundary));
        previous = boundary;
    }
    ZVBreakIteratorRelease(breaker);
    if (!ok || previous != length)
        return nullptr;
    ZVStringWatch(text, ForgetChunkPositions);
    s_char_boundaries.text = text;
    return &starts;
}

ZVStringRef ChunkDelimiter(ZVExecContext &ctxt, ZVChunkType type)
{
    return type == kZVChunkTypeLine ? ctxt.line_delimiter : ctxt.item_delimiter;
}

// Whether the entry is the one of the text, type and range.
inline bool IsPositionOf(const ChunkPosition &p, ZVChunkType type, const ZVMarkedText &mark, ZVStringRef text)
{
    return p.text == text && text != nullptr && p.type == type && p.range_start == mark.start &&
           p.range_finish == mark.finish;
}

ChunkPosition *FindOtherChunkPosition(ZVExecContext &ctxt, ZVChunkType type, const ZVMarkedText &mark,
                                      ZVStringRef text);

// The kept chunk of the text and range to resume from, with a delimiter and options that still
// hold; none when there is none. The entry found last, held by the same delimiter, is taken inline.
inline __attribute__((always_inline)) ChunkPosition *FindChunkPosition(ZVExecContext &ctxt, ZVChunkType type,
                                                                       const ZVMarkedText &mark, ZVStringRef text)
{
    ChunkPosition &p = s_positions[s_position_last];
    if (IsPositionOf(p, type, mark, text) && p.sensitivity == CaseAndForm(ctxt) &&
        ((type != kZVChunkTypeLine && type != kZVChunkTypeItem) || ChunkDelimiter(ctxt, type) == p.delimiter))
    {
        p.used = ++s_position_clock;
        return &p;
    }
    return FindOtherChunkPosition(ctxt, type, mark, text);
}

ChunkPosition *FindOtherChunkPosition(ZVExecContext &ctxt, ZVChunkType type, const ZVMarkedText &mark,
                                      ZVStringRef text)
{
    uint32_t k = s_position_last;
    if (!IsPositionOf(s_positions[k], type, mark, text))
    {
        for (k = 0; k < kChunkPositionCount; k++)
            if (IsPositionOf(s_positions[k], type, mark, text))
                break;
        if (k == kChunkPositionCount)
            return nullptr;
    }
    ChunkPosition &p = s_positions[k];
    if (p.sensitivity != CaseAndForm(ctxt))
        return nullptr;
    // Words are cut by spaces, whatever the delimiters.
    if (type == kZVChunkTypeLine || type == kZVChunkTypeItem)
    {
        ZVStringRef delimiter = ChunkDelimiter(ctxt, type);
        if (delimiter != p.delimiter)
        {
            if (!ZVStringIsEqualTo(delimiter, p.delimiter, kZVStringOptionCompareExact))
                return nullptr;
            // The same text in another string: held from now on, so that the next look-up compares
            // no text.
            ZVValueRelease(p.delimiter);
            p.delimiter = ZVValueRetain(delimiter);
        }
    }
    p.used = ++s_position_clock;
    s_position_last = k;
    return &p;
}

// Moves an entry just found to another chunk of its text and range: the entry stands, so its text
// is still watched, and its delimiter and sensitivity are those of the context.
inline void MoveChunkPosition(ChunkPosition &p, uint32_t index, const Field &field)
{
    p.index = index;
    p.field = field;
}

void KeepChunkPosition(ZVExecContext &ctxt, ZVChunkType type, const ZVMarkedText &mark, ZVStringRef text,
                       uint32_t index, const Field &field)
{
    if (ZVStringIsMutable(text))
        return;
    // The entry of the same text and range, else a free one, else the least recently used.
    ChunkPosition *slot = nullptr;
    for (ChunkPosition &p : s_positions)
    {
        if (p.text == text && p.type == type && p.range_start == mark.start && p.range_finish == mark.finish)
        {
            slot = &p;
            break;
        }
        if (slot == nullptr || (slot->text != nullptr && (p.text == nullptr || p.used < slot->used)))
            slot = &p;
    }
    ZVStringWatch(text, ForgetChunkPositions);
    ChunkPosition &p = *slot;
    s_position_last = uint32_t(slot - s_positions);
    ZVStringRef delimiter = ChunkDelimiter(ctxt, type);
    if (delimiter != p.delimiter)
    {
        ZVValueRelease(p.delimiter);
        p.delimiter = ZVValueRetain(delimiter);
        p.mark = SearchMark(delimiter);
    }
    p.text = text;
    p.type = type;
    p.range_start = mark.start;
    p.range_finish = mark.finish;
    p.sensitivity = CaseAndForm(ctxt);
    p.index = index;
    p.field = field;
    p.used = ++s_position_clock;
}

// The chunks of the marked range. For delimited types an empty field follows a final
// delimiter (and stands for an empty range), so that stores can address it; count is the
// number of chunks the iterator yields, which negative positions count from. A limit other
// than 0 stops after that many chunks (then count and the final empty field are not known):
// positive positions need no more than the chunks up to one past the last of them. With a
// limit, lines and items may resume from the last look-up in the same text: then the fields
// begin with chunk r_base (0-based) rather than the first, and the entry for chunk want
// (1-based, at or after r_base + 1) is kept for the next look-up.
bool CollectFields(ZVExecContext &ctxt, ZVChunkType type, const ZVMarkedText &mark, FieldList &r_fields,
                   uint32_t &r_count, uint32_t limit = 0, uint32_t want = 0, uint32_t *r_base = nullptr)
{
    r_fields.clear();
    ZVTextChunkIterator it;
    ZVStringRef text = reinterpret_cast<ZVStringRef>(mark.value);
    if (!ZVTextChunkIteratorConstructInRange(it, type, text, uint32_t(mark.start), mark.finish - mark.start))
        return false;
    uint32_t base = 0;
    bool resumable = r_base != nullptr && limit != 0 && want != 0 &&
                     (type == kZVChunkTypeLine || type == kZVChunkTypeItem);
    if (resumable)
    {
        const ChunkPosition *position = FindChunkPosition(ctxt, type, mark, it.text);
        if (position != nullptr && position->index < want)
        {
            base = position->index;
            if (!r_fields.push_back(position->field))
            {
                ZVTextChunkIteratorDestruct(it);
                return false;
            }
            it.first = 0;
            it.start = int32_t(position->field.start);
            it.length = int32_t(position->field.length);
            it.delimiter_length = position->field.delimiter;
            it.last = position->field.delimiter == 0 ? 1 : 0;
        }
    }
    bool stopped = limit != 0 && base + r_fields.size() >= limit;
    bool held = true;
    while (held && !stopped && ZVTextChunkIteratorStep(it, ctxt))
    {
        held = r_fields.push_back({uint32_t(it.start), uint32_t(it.length), it.last ? 0u : it.delimiter_length});
        if (limit != 0 && base + r_fields.size() >= limit)
            stopped = true;
    }
    r_count = base + uint32_t(r_fields.size());
    if (held && IsDelimitedType(type) && !stopped)
    {
        if (r_fields.empty())
            held = r_fields.push_back({uint32_t(mark.start), 0, 0});
        else if (r_fields.back().delimiter != 0)
            held = r_fields.push_back({uint32_t(mark.finish), 0, 0});
        // A paragraph's delimiter is always one LF; the iterator keeps 1 for it.
    }
    if (!held)
    {
        ZVTextChunkIteratorDestruct(it);
        return false;
    }
    if (resumable && want <= r_count)
        KeepChunkPosition(ctxt, type, mark, it.text, want - 1, r_fields[want - 1 - base]);
    if (r_base != nullptr)
        *r_base = base;
    ZVTextChunkIteratorDestruct(it);
    return true;
}

bool MakeMutable(ZVMarkedText &mark)
{
    ZVStringRef text = reinterpret_cast<ZVStringRef>(mark.value);
    if (ZVStringIsMutable(text))
        return true;
    ZVStringRef copy;
    if (!ZVStringMutableCopyAndRelease(text, copy))
    {
        mark.value = nullptr;
        return false;
    }
    mark.value = reinterpret_cast<ZVValueRef>(copy);
    return true;
}

bool EnsureText(ZVExecContext &ctxt, ZVMarkedText &mark)
{
    if (mark.value == nullptr)
    {
        mark.value = reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString));
        mark.start = mark.finish = 0;
    }
    if (ZVValueGetTypeCode(mark.value) != kZVValueTypeCodeString)
    {
        ZVStringRef text;
        if (!ZVExecContextConvertToString(ctxt, mark.value, text))
            return false;
        ZVValueRelease(mark.value);
        mark.value = reinterpret_cast<ZVValueRef>(text);
    }
    return true;
}

} // namespace

// Whether every code unit of the text is one chunk of the type: code units always, code points
// without surrogate pairs, characters of native text or of text also free of combining marks.
static bool IsOneUnitEach(ZVChunkType type, ZVStringRef text)
{
    if (type == kZVChunkTypeCodeunit)
        return true;
    if (type != kZVChunkTypeChar && type != kZVChunkTypeCodepoint)
        return false;
    if (ZVStringIsNative(text))
        return true;
    return ZVStringIsSimple(text) && (type == kZVChunkTypeCodepoint || ZVStringIsUncombined(text));
}

// Words first to last (1-based) of native text in [from, to), cut as the iterator cuts them: from
// the start of word first to the end of word last, or of the final word when there are fewer;
// false when there are fewer than first. The scan starts with word number next (1, or the one
// after a word that ends at from: the scan from there cuts as it would have).
static bool FindNativeWords(ZVStringRef text, ZVStringRef line_delimiter, uint32_t from, uint32_t to,
                            uint32_t next, uint32_t first, uint32_t last, uint32_t &r_start, uint32_t &r_finish)
{
    const char_t *native = ZVStringGetNativeCharPointer(text);
    const bool *spaces = NativeWordSpaceTable();
    auto unit = [native](uint32_t k) { return native[k]; };
    auto is_space = [spaces](char_t c) { return spaces[c]; };
    auto quoted_end = [&](uint32_t quote) { return ZVTextQuotedWordEnd(text, line_delimiter, quote, to); };
    uint32_t i = from;
    for (uint32_t n = next; n <= last; n++)
    {
        uint32_t start;
        if (!ScanWord(unit, is_space, quoted_end, to, i, start, r_finish))
            return n > first;
        if (n == first)
            r_start = start;
    }
    return true;
}

bool ZVTextMarkNearChunk(ZVExecContext &ctxt, ZVChunkType type, uint32_t want, ZVMarkedText &x_mark)
{
    if (x_mark.value == nullptr || ZVValueGetTypeCode(x_mark.value) != kZVValueTypeCodeString ||
        ZVStringIsMutable(reinterpret_cast<ZVStringRef>(x_mark.value)))
        return false;
    const char_t *native = ZVStringGetNativeCharPointer(reinterpret_cast<ZVStringRef>(x_mark.value));
    return native != nullptr && ZVTextMarkNearNativeChunk(ctxt, type, want, native, x_mark);
}

bool ZVTextMarkNearNativeChunk(ZVExecContext &ctxt, ZVChunkType type, uint32_t want, const char_t *native,
                               ZVMarkedText &x_mark)
{
    ZVStringRef text = reinterpret_cast<ZVStringRef>(x_mark.value);
    ChunkPosition *position = FindChunkPosition(ctxt, type, x_mark, text);
    if (position == nullptr || position->mark < 0 || position->index + 2 < want || position->index > want)
        return false;
    Field field = position->field;
    if (position->index + 1 < want)
    {
        // The chunk after the one kept; after the last one, the empty range at the end.
        uint32_t next = field.start + field.length + field.delimiter;
        if (field.delimiter == 0 || next >= uint32_t(x_mark.finish))
        {
            x_mark.start = x_mark.finish;
            return true;
        }
        const void *hit = memchr(native + next, position->mark, uint32_t(x_mark.finish) - next);
        field.start = next;
        field.length = hit != nullptr ? uint32_t(static_cast<const char_t *>(hit) - (native + next))
                                      : uint32_t(x_mark.finish) - next;
        field.delimiter = hit != nullptr ? 1 : 0;
        MoveChunkPosition(*position, want - 1, field);
    }
    else if (position->index + 1 > want)
    {
        // The chunk before the one kept: it ends at the delimiter before it, and starts after the
        // delimiter before that one or at the start of the range.
        uint32_t end = field.start - 1;
        uint32_t from = uint32_t(x_mark.start);
        const void *hit = end > from ? memrchr(native + from, position->mark, end - from) : nullptr;
        field.start = hit != nullptr ? uint32_t(static_cast<const char_t *>(hit) - native) + 1 : from;
        field.length = end - field.start;
        field.delimiter = 1;
        MoveChunkPosition(*position, want - 1, field);
    }
    x_mark.start = int32_t(field.start);
    x_mark.finish = int32_t(field.start + field.length);
    return true;
}

// Line or item `want` (from 1) of immutable native text cut by a delimiter searched for, counted to
// from the start of the range, or from a look-up before it, by one search per delimiter: the
// fields would give the same, but a far line ("line 20000 of t") would make a list of them all.
// The chunk found is kept for the next look-up. False, with nothing done, for any other text.
static bool MarkFarChunk(ZVExecContext &ctxt, ZVChunkType type, uint32_t want, ZVMarkedText &x_mark)
{
    ZVStringRef text = reinterpret_cast<ZVStringRef>(x_mark.value);
    if (ZVStringIsMutable(text))
        return false;
    int32_t mark = SearchMark(ChunkDelimiter(ctxt, type));
    const char_t *native = mark >= 0 ? ZVStringGetNativeCharPointer(text) : nullptr;
    if (native == nullptr)
        return false;
    uint32_t finish = uint32_t(x_mark.finish);
    // Chunk `index` (0-based) begins at `at`.
    uint32_t index = 0, at = uint32_t(x_mark.start);
    const ChunkPosition *position = FindChunkPosition(ctxt, type, x_mark, text);
    if (position != nullptr && position->index + 1 < want)
    {
        if (position->field.delimiter == 0)
        {
            x_mark.start = x_mark.finish;
            return true;
        }
        index = position->index + 1;
        at = position->field.start + position->field.length + 1;
    }
    for (; index + 1 < want; index++)
    {
        const void *hit = at < finish ? memchr(native + at, mark, finish - at) : nullptr;
        // Past the last chunk: the empty range at the end.
        if (hit == nullptr)
        {
            x_mark.start = x_mark.finish;
            return true;
        }
        at = uint32_t(static_cast<const char_t *>(hit) - native) + 1;
    }
    // At the end after a last delimiter, the chunk is the empty one there.
    const void *hit = at < finish ? memchr(native + at, mark, finish - at) : nullptr;
    Field field{at, hit != nullptr ? uint32_t(static_cast<const char_t *>(hit) - (native + at)) : finish - at,
                hit != nullptr ? 1u : 0u};
    KeepChunkPosition(ctxt, type, x_mark, text, want - 1, field);
    x_mark.start = int32_t(field.start);
    x_mark.finish = int32_t(field.start + field.length);
    return true;
}

bool ZVTextMarkChunkByRange(ZVExecContext &ctxt, ZVChunkType type, int32_t first, int32_t last, bool store,
                            bool remove, bool finer, ZVMarkedText &x_mark)
{
    if (!EnsureText(ctxt, x_mark))
    {
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
        return false;
    }
    // A line or item of native text that is only read, at, just after or just before the one
    // looked up last in the same range: found from there by one search, as the fields would find it.
    if ((type == kZVChunkTypeLine || type == kZVChunkTypeItem) && !store && !remove && first == last && first >= 1 &&
        (ZVTextMarkNearChunk(ctxt, type, uint32_t(first), x_mark) || MarkFarChunk(ctxt, type, uint32_t(first), x_mark)))
        return true;
    // Words first to last of native text that is only read: found by one scan, with no fields.
    ZVStringRef subject = reinterpret_cast<ZVStringRef>(x_mark.value);
    const char_t *native = type == kZVChunkTypeWord && !store && !remove && first >= 1 && first <= last &&
                                   !ZVStringIsMutable(subject)
                               ? ZVStringGetNativeCharPointer(subject)
                               : nullptr;
    if (native != nullptr)
    {
        uint32_t start = 0, finish = 0;
        // One word at or after the one kept in the same range resumes from there.
        uint32_t from = uint32_t(x_mark.start), next = 1;
        ChunkPosition *position = first == last ? FindChunkPosition(ctxt, type, x_mark, subject) : nullptr;
        if (position != nullptr && position->index + 1 > uint32_t(first))
            position = nullptr;
        if (position != nullptr)
        {
            if (position->index + 1 == uint32_t(first))
            {
                x_mark.start = int32_t(position->field.start);
                x_mark.finish = int32_t(position->field.start + position->field.length);
                return true;
            }
            from = position->field.start + position->field.length;
            next = position->index + 2;
        }
        if (FindNativeWords(subject, ctxt.line_delimiter, from, uint32_t(x_mark.finish), next, uint32_t(first),
                            uint32_t(last), start, finish))
        {
            // Kept only after a scan of several words, so that a few words of each line ("word 3
            // of line i") cost no entry; a walk that resumed moves its entry on.
            if (position != nullptr)
                MoveChunkPosition(*position, uint32_t(first) - 1, Field{start, finish - start, 0});
            else if (first == last && uint32_t(first) - next >= 7)
                KeepChunkPosition(ctxt, type, x_mark, subject, uint32_t(first) - 1, Field{start, finish - start, 0});
            x_mark.start = int32_t(start);
            x_mark.finish = int32_t(finish);
        }
        else
            x_mark.start = x_mark.finish;
        return true;
    }
    // Chunks of one code unit each: positions are offsets, so that a position from the end
    // ("the last char", "char -9 to -2") needs no walk; the characters of a whole immutable text
    // are found by the boundaries kept for it. Bounds as the fields below give them; these types
    // take in no neighbour on deletion and make no missing chunk on a store.
    const std::vector<uint32_t> *boundaries = nullptr;
    bool one_unit_each = IsOneUnitEach(type, subject);
    if (!one_unit_each && type == kZVChunkTypeChar && x_mark.start == 0 &&
        uint32_t(x_mark.finish) == ZVStringGetLength(subject) && !ZVStringIsMutable(subject))
        boundaries = FindCharBoundaries(subject);
    if (one_unit_each || boundaries != nullptr)
    {
        auto offset = [&](int64_t k) {
            return boundaries != nullptr ? int32_t((*boundaries)[size_t(k)]) : x_mark.start + int32_t(k);
        };
        int64_t count = boundaries != nullptr ? int64_t(boundaries->size()) - 1 : int64_t(x_mark.finish) - x_mark.start;
        int64_t f = first < 0 ? int64_t(first) + count + 1 : first;
        int64_t l = last < 0 ? int64_t(last) + count + 1 : last;
        if (l < 1)
        {
            x_mark.finish = x_mark.start;
            return true;
        }
        if (f < 1)
            f = 1;
        if (f > count)
        {
            x_mark.start = x_mark.finish;
            return true;
        }
        // A reversed range is the empty range where its first chunk begins.
        if (l < f)
            l = f - 1;
        else if (l > count)
            l = count;
        int32_t start = offset(f - 1);
        x_mark.finish = offset(l);
        x_mark.start = start;
        return true;
    }
    // One list serves every marking on the thread (none runs inside another), so that a look-up
    // does not allocate its fields each time.
    static thread_local FieldList s_fields;
    FieldList &fields = s_fields;
    uint32_t count;
    // Positive positions need the chunks up to the last of them; a deletion one more, to know
    // whether a delimiter follows.
    uint32_t limit = 0;
    if (first >= 0 && last >= 0 && first < INT32_MAX && last < INT32_MAX)
    {
        limit = uint32_t(first > last ? first : last) + (remove ? 1 : 0);
        if (limit == 0)
            limit = 1;
    }
    // The fields begin with chunk base (0-based) when a look-up resumes; a deletion reads the
    // separator before the first chunk, so it always starts from the beginning.
    uint32_t base = 0;
    uint32_t want = remove || first < 1 ? 0 : uint32_t(first);
    if (!CollectFields(ctxt, type, x_mark, fields, count, limit, want, &base))
    {
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
        return false;
    }
    int64_t f = first, l = last;
    if (f < 0)
        f += int64_t(count) + 1;
    if (l < 0)
        l += int64_t(count) + 1;
    if (l < 1)
    {
        // Wholly before the first chunk: the empty range at the start.
        x_mark.finish = x_mark.start;
        return true;
    }
    if (f < 1)
        f = 1;
    // A reversed range ("char 3 to 1") is the empty range where its first chunk begins.
    bool reversed = l < f;
    if (reversed)
        l = f;

    if (store && (type == kZVChunkTypeLine || type == kZVChunkTypeItem) && l > int64_t(base + fields.size()))
    {
        // Make the missing lines or items by adding delimiters at the end of the range.
        ZVStringRef delimiter = type == kZVChunkTypeLine ? ctxt.line_delimiter : ctxt.item_delimiter;
        uint64_t missing = uint64_t(l) - (base + fields.size());
        uint64_t added = missing * ZVStringGetLength(delimiter);
        if (added > uint64_t(INT32_MAX - x_mark.finish) || !MakeMutable(x_mark))
        {
            ZVExecContextSetStatus(ctxt, kZVExecStatusError);
            return false;
        }
        if (!ZVStringInsertRepeated(reinterpret_cast<ZVStringRef>(x_mark.value), uint32_t(x_mark.finish),
                                    uint32_t(missing), delimiter))
        {
            ZVExecContextSetStatus(ctxt, kZVExecStatusError);
            return false;
        }
        x_mark.finish += int32_t(added);
        x_mark.inserted_length += int32_t(added);
        base = 0;
        if (!CollectFields(ctxt, type, x_mark, fields, count, limit))
        {
            ZVExecContextSetStatus(ctxt, kZVExecStatusError);
            return false;
        }
    }
    int64_t total = int64_t(base + fields.size());

    if (f > total)
    {
        // Past the last chunk: the empty range at the end.
        x_mark.start = x_mark.finish;
        return true;
    }
    if (l > total)
        l = total;
    const Field &head = fields[size_t(f - 1) - base];
    const Field &tail = fields[size_t(l - 1) - base];
    uint32_t start = head.start;
    uint32_t finish = tail.start + tail.length;
    if (reversed)
    {
        x_mark.start = x_mark.finish = int32_t(start);
        return true;
    }
    // Paragraphs are counted by line feeds, but a paragraph separator ends one too.
    bool separated = false;
    if (type == kZVChunkTypeParagraph && !ZVStringIsNative(reinterpret_cast<ZVStringRef>(x_mark.value)))
    {
        ZVStringRef text = reinterpret_cast<ZVStringRef>(x_mark.value);
        uint32_t end = uint32_t(x_mark.finish), p = start;
        for (int64_t n = l - f + 1; n > 0; n--)
        {
            while (p < end && ZVStringGetCharAtIndex(text, p) != '\n' && ZVStringGetCharAtIndex(text, p) != 0x2029)
                p++;
            finish = p;
            if (p == end)
                break;
            p++;
        }
        separated = finish < end;
    }

    if (remove && !finer)
    {
        ZVStringRef text = reinterpret_cast<ZVStringRef>(x_mark.value);
        if (IsDelimitedType(type))
        {
            // Take the following delimiter, or, for the last chunk, the one before it.
            if (separated)
                finish += 1;
            else if (tail.delimiter != 0 && l < total)
                finish += tail.delimiter;
            else if (f > 1)
                start -= fields[size_t(f - 2)].delimiter;
        }
        else if (type == kZVChunkTypeWord || type == kZVChunkTypeTrueWord || type == kZVChunkTypeToken)
        {
            uint32_t after = finish;
            while (after < uint32_t(x_mark.finish) && IsWordSpace(ZVStringGetCharAtIndex(text, after)))
                after++;
            if (after < uint32_t(x_mark.finish))
                finish = after;
            else
            {
                while (start > uint32_t(x_mark.start) && IsWordSpace(ZVStringGetCharAtIndex(text, start - 1)))
                    start--;
                finish = after;
            }
        }
    }
    x_mark.start = int32_t(start);
    x_mark.finish = int32_t(finish);
    return true;
}

static bool OrdinalIndex(ZVChunkType ordinal, uint32_t count, int32_t &r_index)
{
    if (ordinal >= kZVChunkTypeFirst && ordinal <= kZVChunkTypeTenth)
        r_index = ordinal - kZVChunkTypeFirst + 1;
    else if (ordinal == kZVChunkTypeLast)
        r_index = -1;
    else if (ordinal == kZVChunkTypeMiddle)
        r_index = int32_t(count / 2 + 1);
    else if (ordinal == kZVChunkTypeAny)
        r_index = count == 0 ? 1 : int32_t(uint32_t(random()) % count + 1);
    else
        return false;
    return true;
}

bool ZVTextMarkChunkByOrdinal(ZVExecContext &ctxt, ZVChunkType type, ZVChunkType ordinal, bool store, bool remove,
                              bool finer, ZVMarkedText &x_mark)
{
    uint32_t count = 0;
    if (ordinal == kZVChunkTypeMiddle || ordinal == kZVChunkTypeAny)
    {
        if (!EnsureText(ctxt, x_mark))
        {
            ZVExecContextSetStatus(ctxt, kZVExecStatusError);
            return false;
        }
        FieldList fields;
        if (!CollectFields(ctxt, type, x_mark, fields, count))
        {
            ZVExecContextSetStatus(ctxt, kZVExecStatusError);
            return false;
        }
    }
    int32_t index;
    if (!OrdinalIndex(ordinal, count, index))
    {
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
        return false;
    }
    return ZVTextMarkChunkByRange(ctxt, type, index, index, store, remove, finer, x_mark);
}

static bool EnsureData(ZVExecContext &ctxt, ZVMarkedText &x_mark)
{
    if (x_mark.value != nullptr && ZVValueGetTypeCode(x_mark.value) == kZVValueTypeCodeData)
        return true;
    ZVDataRef data;
    if (x_mark.value == nullptr)
    {
        if (!ZVDataCreateWithBytes(nullptr, 0, data))
            return false;
        x_mark.start = x_mark.finish = 0;
    }
    else if (ZVValueGetTypeCode(x_mark.value) == kZVValueTypeCodeString)
    {
        // Native text has one byte per code unit, so the marked range stays where it is.
        if (!ZVDataCreateWithNativeText(reinterpret_cast<ZVStringRef>(x_mark.value), data))
            return false;
    }
    else if (!ZVExecContextConvertToData(ctxt, x_mark.value, data))
        return false;
    ZVValueRelease(x_mark.value);
    x_mark.value = reinterpret_cast<ZVValueRef>(data);
    int32_t length = int32_t(ZVDataGetByteCount(data));
    if (x_mark.finish > length)
        x_mark.finish = length;
    if (x_mark.start > x_mark.finish)
        x_mark.start = x_mark.finish;
    return true;
}

bool ZVTextMarkBytesByRange(ZVExecContext &ctxt, int32_t first, int32_t last, ZVMarkedText &x_mark)
{
    if (!EnsureData(ctxt, x_mark))
    {
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
        return false;
    }
    int64_t count = x_mark.finish - x_mark.start;
    int64_t f = first < 0 ? first + count + 1 : first;
    int64_t l = last < 0 ? last + count + 1 : last;
    if (l < 1)
    {
        x_mark.finish = x_mark.start;
        return true;
    }
    if (f < 1)
        f = 1;
    if (l < f)
    {
        x_mark.start = x_mark.finish = x_mark.start + int32_t(f > count ? count : f - 1);
        return true;
    }
    if (f > count)
    {
        x_mark.start = x_mark.finish;
        return true;
    }
    if (l > count)
        l = count;
    x_mark.finish = x_mark.start + int32_t(l);
    x_mark.start += int32_t(f - 1);
    return true;
}

bool ZVTextMarkBytesByOrdinal(ZVExecContext &ctxt, ZVChunkType ordinal, ZVMarkedText &x_mark)
{
    if (!EnsureData(ctxt, x_mark))
    {
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
        return false;
    }
    int32_t index;
    if (!OrdinalIndex(ordinal, uint32_t(x_mark.finish - x_mark.start), index))
    {
        ZVExecContextSetStatus(ctxt, kZVExecStatusError);
        return false;
    }
    return ZVTextMarkBytesByRange(ctxt, index, index, x_mark);
}

uint32_t ZVTextCountChunks(ZVExecContext &ctxt, ZVChunkType type, ZVStringRef text)
{
    uint32_t length = ZVStringGetLength(text);
    if (length == 0)
        return 0;
    if (type == kZVChunkTypeCodeunit || type == kZVChunkTypeByte ||
        ((type == kZVChunkTypeChar || type == kZVChunkTypeCodepoint) &&
         (ZVStringIsNative(text) || (ZVStringIsSimple(text) && ZVStringIsUncombined(text)))))
        return length;
    ZVTextChunkIterator it;
    if (!ZVTextChunkIteratorConstruct(it, type, text))
        return 0;
    uint32_t count = ZVTextChunkIteratorCount(it, ctxt);
    ZVTextChunkIteratorDestruct(it);
    return count;
}
