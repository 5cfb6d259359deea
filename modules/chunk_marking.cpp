// Chunk marking entry points of the script modules. The narrowing of a marked text by one
// chunk level is the script core's marker; these routines give it the module's names, count
// chunks, turn chunk numbers and ordinals into indices, and read and put into the chunks of a
// whole text.

#include "modules/chunk_marking.h"

#include <cstdio>

#include "foundation/foundation.h"
#include "script/conversions.h"
#include "script/utilities.h"

namespace
{

// Marks first..last of the type in a copy of the text; the mark owns the copy.
bool MarkWhole(ZVExecContext &ctxt, ZVStringRef text, ZVChunkType type, int32_t first, int32_t last, bool store,
               ZVMarkedText &r_mark)
{
    ZVStringRef copy = nullptr;
    if (!ZVStringMutableCopy(text, copy))
        return false;
    ZVMarkedTextInit(r_mark, reinterpret_cast<ZVValueRef>(copy));
    if (type == kZVChunkTypeByte)
        return ZVTextMarkBytesByRange(ctxt, first, last, r_mark);
    return ZVTextMarkChunkByRange(ctxt, type, first, last, store, false, false, r_mark);
}

bool OrdinalToNumber(ZVExecContext &ctxt, ZVChunkType type, ZVChunkType ordinal, ZVStringRef text, int32_t &r_number)
{
    uint32_t index;
    bool present;
    if (!ZVChunkOrdinalIndex(ctxt, type, ordinal, reinterpret_cast<ZVValueRef>(text), 0, ZVStringGetLength(text),
                             index, present))
        return false;
    r_number = present ? int32_t(index) + 1 : 0;
    return true;
}

} // namespace

uint32_t ZVChunkCountInRange(ZVExecContext &ctxt, ZVChunkType type, ZVStringRef text, uint32_t start,
                             uint32_t length)
{
    uint32_t text_length = ZVStringGetLength(text);
    if (length == 0 || start >= text_length)
        return 0;
    uint32_t available = text_length - start < length ? text_length - start : length;
    if (type == kZVChunkTypeCodeunit)
        return available;
    ZVTextChunkIterator iterator;
    if (!ZVTextChunkIteratorConstructInRange(iterator, type, text, start, int32_t(available)))
        return 0;
    uint32_t count = ZVTextChunkIteratorCount(iterator, ctxt);
    ZVTextChunkIteratorDestruct(iterator);
    return count;
}

uint32_t ZVChunkCount(ZVExecContext &ctxt, ZVChunkType type, ZVStringRef text)
{
    return ZVChunkCountInRange(ctxt, type, text, 0, ZVStringGetLength(text));
}

static uint32_t CountOf(ZVExecContext &ctxt, ZVChunkType type, ZVValueRef value, uint32_t start, uint32_t length)
{
    if (value != nullptr && ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
        return ZVDataGetByteCount(reinterpret_cast<ZVDataRef>(value));
    if (value == nullptr || ZVValueGetTypeCode(value) != kZVValueTypeCodeString)
        return 0;
    return ZVChunkCountInRange(ctxt, type, reinterpret_cast<ZVStringRef>(value), start, length);
}

void ZVChunkSingleIndex(ZVExecContext &ctxt, ZVChunkType type, int32_t number, ZVValueRef value, uint32_t start,
                        uint32_t length, uint32_t &r_index, bool &r_present)
{
    int64_t index = number > 0 ? int64_t(number) - 1
                               : (number < 0 ? int64_t(CountOf(ctxt, type, value, start, length)) + number : -1);
    r_present = index >= 0;
    r_index = index >= 0 ? uint32_t(index) : 0;
}

void ZVChunkRangeExtents(ZVExecContext &ctxt, ZVChunkType type, int32_t first, int32_t last, ZVValueRef value,
                         uint32_t start, uint32_t length, uint32_t &r_first, uint32_t &r_count)
{
    int64_t count = 0;
    if (first < 0 || last < 0)
        count = CountOf(ctxt, type, value, start, length);
    int64_t f = first < 0 ? count + first + 1 : first;
    int64_t l = last < 0 ? count + last + 1 : last;
    int64_t n;
    if (f - 1 < 0)
    {
        n = l;
        f = 1;
    }
    else
        n = l - f + 1;
    r_first = uint32_t(f - 1);
    r_count = n > 0 ? uint32_t(n > 0xFFFFFFFFll ? 0xFFFFFFFFll : n) : 0;
}

bool ZVChunkOrdinalIndex(ZVExecContext &ctxt, ZVChunkType type, ZVChunkType ordinal, ZVValueRef value,
                         uint32_t start, uint32_t length, uint32_t &r_index, bool &r_present)
{
    int64_t index;
    if (ordinal >= kZVChunkTypeFirst && ordinal <= kZVChunkTypeTenth)
        index = ordinal - kZVChunkTypeFirst;
    else if (ordinal == kZVChunkTypeLast)
        index = int64_t(CountOf(ctxt, type, value, start, length)) - 1;
    else if (ordinal == kZVChunkTypeMiddle)
        index = CountOf(ctxt, type, value, start, length) / 2;
    else if (ordinal == kZVChunkTypeAny)
    {
        uint32_t count = CountOf(ctxt, type, value, start, length);
        index = count == 0 ? -1 : ZVRandomInteger(int32_t(count > 0x7FFFFFFF ? 0x7FFFFFFF : count));
    }
    else
    {
        std::fputs("ZVChunk: ERROR bad extents\n", stderr);
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorChunkBadExtents);
        return false;
    }
    r_present = index >= 0;
    r_index = index >= 0 ? uint32_t(index) : 0;
    return true;
}

bool ZVChunkMarkByRange(ZVExecContext &ctxt, ZVChunkType type, int32_t first, int32_t last, bool add_delimiters,
                        bool remove, bool inner, ZVMarkedText &x_mark)
{
    if (type == kZVChunkTypeByte)
        return ZVTextMarkBytesByRange(ctxt, first, last, x_mark);
    return ZVTextMarkChunkByRange(ctxt, type, first, last, add_delimiters, remove, inner, x_mark);
}

bool ZVChunkMarkByOrdinal(ZVExecContext &ctxt, ZVChunkType type, ZVChunkType ordinal, bool add_delimiters,
                          bool remove, bool inner, ZVMarkedText &x_mark)
{
    if (type == kZVChunkTypeByte)
        return ZVTextMarkBytesByOrdinal(ctxt, ordinal, x_mark);
    return ZVTextMarkChunkByOrdinal(ctxt, type, ordinal, add_delimiters, remove, inner, x_mark);
}

bool ZVChunkMarkBytesByRange(ZVExecContext &ctxt, int32_t first, int32_t last, ZVMarkedText &x_mark)
{
    return ZVTextMarkBytesByRange(ctxt, first, last, x_mark);
}

bool ZVChunkMarkBytesByOrdinal(ZVExecContext &ctxt, ZVChunkType ordinal, ZVMarkedText &x_mark)
{
    return ZVTextMarkBytesByOrdinal(ctxt, ordinal, x_mark);
}

void ZVChunkSkipWord(ZVExecContext &ctxt, ZVStringRef text, bool move_past_space, uint32_t &x_position)
{
    uint32_t length = ZVStringGetLength(text);
    uint32_t p = x_position;
    if (p < length && ZVStringGetCharAtIndex(text, p) == '"')
        p = ZVTextQuotedWordEnd(text, ctxt.line_delimiter, p, length);
    else
        while (p < length && !ZVUnicodeIsWhitespace(ZVStringGetCharAtIndex(text, p)))
            p++;
    if (move_past_space)
        while (p < length && ZVUnicodeIsWhitespace(ZVStringGetCharAtIndex(text, p)))
            p++;
    x_position = p > length ? length : p;
}

bool ZVChunkCopyTextRange(ZVExecContext &ctxt, const ZVMarkedText &mark, ZVStringRef &r_text)
{
    ZVStringRef text = nullptr;
    if (!ZVExecContextConvertToString(ctxt, mark.value, text))
        return false;
    uint32_t length = ZVStringGetLength(text);
    uint32_t start = mark.start < 0 ? 0 : uint32_t(mark.start), finish = mark.finish < 0 ? 0 : uint32_t(mark.finish);
    if (finish > length)
        finish = length;
    if (start > finish)
        start = finish;
    bool ok = ZVStringCopySubstring(text, start, finish - start, r_text);
    ZVValueRelease(text);
    if (!ok)
        ctxt.status = kZVExecStatusError;
    return ok;
}

bool ZVChunkCopyDataRange(ZVExecContext &ctxt, const ZVMarkedText &mark, ZVDataRef &r_data)
{
    ZVDataRef data = nullptr;
    if (!ZVExecContextConvertToData(ctxt, mark.value, data))
        return false;
    uint32_t length = ZVDataGetByteCount(data);
    uint32_t start = mark.start < 0 ? 0 : uint32_t(mark.start), finish = mark.finish < 0 ? 0 : uint32_t(mark.finish);
    if (finish > length)
        finish = length;
    if (start > finish)
        start = finish;
    bool ok = ZVDataCreateWithBytes(ZVDataGetBytePointer(data) + start, finish - start, r_data);
    ZVValueRelease(data);
    if (!ok)
        ctxt.status = kZVExecStatusError;
    return ok;
}

bool ZVChunkGetTextByRange(ZVExecContext &ctxt, ZVStringRef text, ZVChunkType type, int32_t first, int32_t last,
                           ZVStringRef &r_text)
{
    ZVMarkedText mark;
    bool ok = MarkWhole(ctxt, text, type, first, last, false, mark) && ZVChunkCopyTextRange(ctxt, mark, r_text);
    ZVMarkedTextDestroy(mark);
    return ok;
}

bool ZVChunkGetTextByExpression(ZVExecContext &ctxt, ZVStringRef text, ZVChunkType type, int32_t number,
                                ZVStringRef &r_text)
{
    return ZVChunkGetTextByRange(ctxt, text, type, number, number, r_text);
}

bool ZVChunkGetTextByOrdinal(ZVExecContext &ctxt, ZVStringRef text, ZVChunkType type, ZVChunkType ordinal,
                             ZVStringRef &r_text)
{
    int32_t number;
    if (!OrdinalToNumber(ctxt, type, ordinal, text, number))
        return false;
    if (number == 0)
    {
        r_text = reinterpret_cast<ZVStringRef>(ZVValueRetain(ZVEmptyString));
        return true;
    }
    return ZVChunkGetTextByRange(ctxt, text, type, number, number, r_text);
}

bool ZVChunkSetTextByRange(ZVExecContext &ctxt, ZVStringRef value, uint32_t preposition, ZVChunkType type,
                           int32_t first, int32_t last, ZVStringRef &x_container)
{
    if (preposition != kZVChunkPrepositionAfter && preposition != kZVChunkPrepositionBefore &&
        preposition != kZVChunkPrepositionInto)
    {
        std::fputs("ZVChunk: ERROR bad prep in gets\n", stderr);
        return false;
    }
    ZVMarkedText mark;
    if (!MarkWhole(ctxt, x_container, type, first, last, true, mark) ||
        ZVValueGetTypeCode(mark.value) != kZVValueTypeCodeString)
    {
        ZVMarkedTextDestroy(mark);
        return false;
    }
    ZVStringRef text = reinterpret_cast<ZVStringRef>(mark.value);
    uint32_t start = uint32_t(mark.start), finish = uint32_t(mark.finish);
    bool ok;
    if (preposition == kZVChunkPrepositionInto)
        ok = ZVStringReplaceRange(text, start, finish - start, value);
    else
        ok = ZVStringInsert(text, preposition == kZVChunkPrepositionAfter ? finish : start, value);
    if (ok)
    {
        ZVValueRelease(x_container);
        x_container = reinterpret_cast<ZVStringRef>(ZVValueRetain(mark.value));
    }
    ZVMarkedTextDestroy(mark);
    return ok;
}

bool ZVChunkSetTextByExpression(ZVExecContext &ctxt, ZVStringRef value, uint32_t preposition, ZVChunkType type,
                                int32_t number, ZVStringRef &x_container)
{
    return ZVChunkSetTextByRange(ctxt, value, preposition, type, number, number, x_container);
}

bool ZVChunkSetTextByOrdinal(ZVExecContext &ctxt, ZVStringRef value, uint32_t preposition, ZVChunkType type,
                             ZVChunkType ordinal, ZVStringRef &x_container)
{
    int32_t number;
    if (!OrdinalToNumber(ctxt, type, ordinal, x_container, number))
        return false;
    return ZVChunkSetTextByRange(ctxt, value, preposition, type, number, number, x_container);
}

bool ZVChunkGetTextWithOffsetsByRange(ZVExecContext &ctxt, ZVStringRef text, ZVChunkType type, int32_t first,
                                      int32_t last, uint32_t &x_base, uint32_t &r_end, ZVStringRef &r_text)
{
    ZVMarkedText mark;
    bool ok = MarkWhole(ctxt, text, type, first, last, false, mark) && ZVChunkCopyTextRange(ctxt, mark, r_text);
    if (ok)
    {
        r_end = uint32_t(mark.finish) + x_base;
        x_base += uint32_t(mark.start);
    }
    ZVMarkedTextDestroy(mark);
    return ok;
}

void ZVChunkCutsMerge(ZVChunkCut *cuts, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
    {
        if (cuts[i].start < 0)
            cuts[i].start = 0;
        if (cuts[i].finish < cuts[i].start)
            cuts[i].finish = cuts[i].start;
    }
    auto same_text = [](const ZVChunkCut &a, const ZVChunkCut &b) { return a.text == b.text && a.part == b.part; };
    for (bool merged = true; merged;)
    {
        merged = false;
        for (uint32_t i = 0; i < count; i++)
            for (uint32_t j = i + 1; j < count; j++)
                if (cuts[i].finish > cuts[i].start && cuts[j].finish > cuts[j].start && same_text(cuts[i], cuts[j]) &&
                    cuts[i].start < cuts[j].finish && cuts[j].start < cuts[i].finish)
                {
                    cuts[i].start = cuts[j].start < cuts[i].start ? cuts[j].start : cuts[i].start;
                    cuts[i].finish = cuts[j].finish > cuts[i].finish ? cuts[j].finish : cuts[i].finish;
                    cuts[j].finish = cuts[j].start;
                    merged = true;
                }
    }
}

bool ZVChunkCutsTakeLast(ZVChunkCut *cuts, uint32_t count, ZVChunkCut &r_cut)
{
    uint32_t next = count;
    for (uint32_t i = 0; i < count; i++)
        if (cuts[i].finish > cuts[i].start && (next == count || cuts[i].start > cuts[next].start))
            next = i;
    if (next == count)
        return false;
    r_cut = cuts[next];
    cuts[next].finish = cuts[next].start;
    return true;
}
