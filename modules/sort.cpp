// The sort core (keys by kind, a stable top-down merge sort) and the splitting and combining of
// texts and arrays.
#include "modules/sort.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "modules/datetime.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/expression.h"
#include "script/utilities.h"
#include "script/variable.h"

// Looked up at each use, so a system locale set later takes effect; the default locale stands in
// until there is one.
static ZVLocaleRef CurrentLocale() { return ZVEngineSystemLocale != nullptr ? ZVEngineSystemLocale : ZVDefaultLocale; }

// The caller owns the number. A null answer means it could not be made, and CompareKeys sorts such
// a key before the others.
static ZVValueRef NumberKey(double x)
{
    ZVNumberRef number;
    if (!ZVNumberCreateWithReal(x, number))
        return nullptr;
    return reinterpret_cast<ZVValueRef>(number);
}

// The number at the start of a text that does not convert as a whole: after leading white space,
// the longest run of digits, "+", "-" and ".".
static bool LeadingNumber(ZVStringRef text, double &r_number)
{
    // Two scans: start skips the white space, then end runs over the number's characters. For "
    // 12.5kg", start is 2 and end is 6, so "12.5" is parsed.
    uint32_t length = ZVStringGetLength(text), start = 0;
    while (start < length)
    {
        unichar_t c = ZVStringGetCharAtIndex(text, start);
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f')
            break;
        start++;
    }
    uint32_t end = start;
    while (end < length)
    {
        unichar_t c = ZVStringGetCharAtIndex(text, end);
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            break;
        end++;
    }
    // No number character follows the white space, as in "abc" or a blank text.
    if (end == start)
        return false;
    ZVNumberRef number;
    // The run is judged by its characters alone, so something like "1-2" gets this far; whether it
    // is a number is for the parser to say. r_number is left alone on failure.
    if (!ZVNumberParseRange(text, start, end - start, number))
        return false;
    r_number = ZVNumberGetDouble(number);
    ZVValueRelease(number);
    return true;
}

// Returns a new reference that the caller must release. A value that does not convert gets a
// fallback key rather than an error, so one bad item does not stop a sort. The type of the key
// follows the kind, and CompareKeys casts by that kind, so both must be given the same one.
static ZVValueRef MakeKey(ZVExecContext &ctxt, ZVSortKind kind, ZVValueRef value)
{
    switch (kind)
    {
    case kZVSortKindBinary:
    {
        ZVDataRef data;
        // The shared empty data is retained, so that the caller can release every kind of key in
        // the same way.
        if (value == nullptr || !ZVExecContextConvertToData(ctxt, value, data))
            data = ZVValueRetain(ZVEmptyData);
        return reinterpret_cast<ZVValueRef>(data);
    }
    case kZVSortKindNumeric:
    {
        double x = kZVSortFallbackNumericKey;
        ZVStringRef text;
        // A null value and an empty string keep the fallback key without any attempt at
        // conversion.
        if (value != nullptr && !(ZVValueGetTypeCode(value) == kZVValueTypeCodeString &&
                                  ZVStringGetLength(reinterpret_cast<ZVStringRef>(value)) == 0))
        {
            if (!ZVExecContextConvertToDoubleValue(ctxt, value, x))
            {
                // The failed conversion may have written to x, so the fallback is put back before
                // the text is tried.
                x = kZVSortFallbackNumericKey;
                if (ZVExecContextConvertToString(ctxt, value, text))
                {
                    // The second chance: a text such as "12 apples" does not convert as a whole
                    // but still sorts as 12.
                    if (ZVStringGetLength(text) != 0 && !LeadingNumber(text, x))
                        x = kZVSortFallbackNumericKey;
                    ZVValueRelease(text);
                }
            }
        }
        return NumberKey(x);
    }
    case kZVSortKindDateTime:
    {
        double x;
        if (value == nullptr || !ZVDateToSeconds(ctxt, value, x))
            x = kZVSortFallbackNumericKey;
        return NumberKey(x);
    }
    // Text and international sorts both come here. Unless the context is case sensitive, the key
    // is the lower-case form, so that later comparisons need no case folding.
    default:
    {
        ZVStringRef text;
        if (value == nullptr || !ZVExecContextConvertToString(ctxt, value, text))
            return reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString));
        // Already the right key; the reference from the conversion passes to the caller.
        if (ZVExecContextIsCaseSensitive(ctxt))
            return reinterpret_cast<ZVValueRef>(text);
        ZVStringRef lower;
        if (!ZVStringMutableCopyAndRelease(text, lower))
            return reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString));
        // Lowercasing needs a mutable copy, which is then turned into a fixed string for the key.
        ZVStringRef frozen;
        if (!ZVStringLowercase(lower, CurrentLocale()))
        {
            ZVValueRelease(lower);
            return reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString));
        }
        if (!ZVStringCopyAndRelease(lower, frozen))
            return reinterpret_cast<ZVValueRef>(ZVValueRetain(ZVEmptyString));
        return reinterpret_cast<ZVValueRef>(frozen);
    }
    }
}

// Fills the key of the record at x_index and moves the index on, so repeated calls fill the array
// in order. The item field is not touched; the caller sets it. Without a key expression the item
// is its own sort value.
void ZVSortEvaluateKeys(ZVExecContext &ctxt, ZVSortRecord *records, uint32_t &x_index, ZVSortKind kind,
                        ZVValueRef item, ZVExpression *key)
{
    ZVValueRef value = nullptr;
    if (key == nullptr)
        value = item != nullptr ? ZVValueRetain(item) : nullptr;
    else
    {
        if (item != nullptr)
        {
            ZVVariable *each = ZVVariableLookupGlobalWithCString("each");
            // The expression reads the current item through the global variable "each", so it must
            // be set before the evaluation.
            if (each != nullptr)
                ZVVariableSetValue(each, item);
        }
        // Errors inside key expressions are not recorded; a failing key gets the fallback.
        ZVErrorSuppressionCount++;
        ZVExecValue result = {};
        ZVExecStatus status = ctxt.status;
        // The status is saved and reset, so that an error from before does not look like a failure
        // of this expression. The saved status is put back afterwards, which keeps a failing key
        // from stopping the script.
        ctxt.status = kZVExecStatusNormal;
        key->eval(ctxt, result);
        if (ZVExecContextHasError(ctxt) || !ZVExecValueToValue(ctxt, result.type, &result, value))
        {
            ZVExecValueFree(result);
            // MakeKey turns null into the fallback key of its kind.
            value = nullptr;
        }
        ctxt.status = status;
        ZVErrorSuppressionCount--;
    }
    records[x_index].key = MakeKey(ctxt, kind, value);
    ZVValueRelease(value);
    x_index++;
}

// -1, 0 or 1.
static int32_t CompareKeys(ZVValueRef a, ZVValueRef b, ZVSortKind kind, ZVStringCompareOptions options)
{
    // Missing keys come before present ones and equal each other, so the order stays consistent
    // when a key could not be made.
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    switch (kind)
    {
    case kZVSortKindNumeric:
    case kZVSortKindDateTime:
    {
        double x = ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(a));
        double y = ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(b));
        // When either number is not a number both tests fail and the keys count as equal.
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case kZVSortKindBinary:
    {
        ZVDataRef x = reinterpret_cast<ZVDataRef>(a), y = reinterpret_cast<ZVDataRef>(b);
        uint32_t n = ZVDataGetByteCount(x), m = ZVDataGetByteCount(y);
        // memcmp runs over the common length only and is skipped when either side is empty.
        int c = n != 0 && m != 0 ? memcmp(ZVDataGetBytePointer(x), ZVDataGetBytePointer(y), n < m ? n : m) : 0;
        if (c != 0)
            return c < 0 ? -1 : 1;
        // The common bytes agree, so the shorter data comes first: 01 02 sorts before 01 02 00.
        return n < m ? -1 : n > m ? 1 : 0;
    }
    case kZVSortKindInternational:
    {
        ZVStringRef x = reinterpret_cast<ZVStringRef>(a), y = reinterpret_cast<ZVStringRef>(b);
        const unichar_t *xs = ZVStringGetCharPointer(x), *ys = ZVStringGetCharPointer(y);
        // Collation needs direct character pointers; without them the exact comparison decides.
        if (xs == nullptr || ys == nullptr)
            return ZVStringCompareTo(x, y, kZVStringOptionCompareExact);
        int32_t c = ZVCollateCompare(CurrentLocale(), ZVCollateOptionsForCompareOptions(options), xs,
                                     ZVStringGetLength(x), ys, ZVStringGetLength(y));
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    default:
    {
        // Exact even for a sort that ignores case, because MakeKey has lowercased both keys by
        // then.
        int32_t c = ZVStringCompareTo(reinterpret_cast<ZVStringRef>(a), reinterpret_cast<ZVStringRef>(b),
                                      kZVStringOptionCompareExact);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    }
}

// The top-down merge sort of every sort here. Each range splits at its middle; the merge takes the
// left record unless take_left says the right one comes strictly first, so that equal keys keep
// their order both ways. Both arrays hold the same records of a range on entry: its halves are
// sorted from the target into the other array and merged back, so that no level copies its
// records back. The records are plain copies (no references of their own).
template <typename Record, typename TakeLeft>
static void MergeInto(Record *from, uint32_t count, Record *into, const TakeLeft &take_left)
{
    if (count < 2)
        return;
    // For 5 records the halves are 2 and 3. The left half is never the larger one.
    uint32_t half = count / 2;
    // The arrays swap roles at each level: the target's half is the source here, and its sorted
    // records land in from, where the merge below reads them.
    MergeInto(into, half, from, take_left);
    MergeInto(into + half, count - half, from + half, take_left);
    const Record *l = from, *l_end = from + half, *r = l_end, *r_end = from + count;
    Record *out = into;
    while (l != l_end && r != r_end)
    {
        bool left = take_left(*l, *r);
        *out++ = left ? *l : *r;
        // Exactly one of the two pointers moves, worked out from the flag without another branch.
        l += left;
        r += !left;
    }
    // At most one of these two loops has anything left to copy.
    while (l != l_end)
        *out++ = *l++;
    while (r != r_end)
        *out++ = *r++;
}

template <typename Record, typename TakeLeft>
static void MergeSort(Record *records, uint32_t count, Record *scratch, const TakeLeft &take_left)
{
    if (count < 2)
        return;
    // Sets up what MergeInto requires: both arrays hold the same records. scratch must have room
    // for count of them, and the sorted result ends up in records.
    memcpy(static_cast<void *>(scratch), records, sizeof(Record) * count);
    MergeInto(scratch, count, records, take_left);
}

// The merge of records whose keys compare to -1, 0 or 1.
template <typename Compare>
static void MergeRecords(ZVSortRecord *records, uint32_t count, ZVSortRecord *scratch, bool descending,
                         const Compare &compare)
{
    MergeSort(records, count, scratch, [&compare, descending](const ZVSortRecord &l, const ZVSortRecord &r) {
        int32_t c = compare(l.key, r.key);
        // Both tests include 0, so equal keys take the left record. Reversing an ascending result
        // instead would also reverse the order of equal items.
        return descending ? c >= 0 : c <= 0;
    });
}

void ZVSortMergeRecords(ZVSortRecord *records, uint32_t count, ZVSortRecord *scratch, ZVSortKind kind,
                        bool descending, ZVStringCompareOptions options)
{
    if (kind == kZVSortKindNumeric || kind == kZVSortKindDateTime)
    {
        // Number keys compared in place; the order is CompareKeys'.
        MergeRecords(records, count, scratch, descending, [](ZVValueRef a, ZVValueRef b) -> int32_t {
            if (a == nullptr || b == nullptr)
                return a == b ? 0 : (a == nullptr ? -1 : 1);
            double x = ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(a));
            double y = ZVNumberGetDouble(reinterpret_cast<ZVNumberRef>(b));
            return x < y ? -1 : x > y ? 1 : 0;
        });
        return;
    }
    // The other kinds go through CompareKeys, which picks its comparison by kind on each call.
    MergeRecords(records, count, scratch, descending,
                 [kind, options](ZVValueRef a, ZVValueRef b) { return CompareKeys(a, b, kind, options); });
}

// Sorts in place with a scratch array of its own. Fewer than two records need no memory, and when
// the scratch cannot be had the records keep the order they came in.
void ZVSortRecords(ZVSortRecord *records, uint32_t count, int32_t direction, ZVSortKind kind,
                   ZVStringCompareOptions options)
{
    if (count < 2)
        return;
    ZVSortRecord *scratch;
    if (!ZVMemoryNewArray(count, scratch))
        return;
    ZVSortMergeRecords(records, count, scratch, kind, direction == kZVSortDirectionDescending, options);
    ZVMemoryDeleteArray(scratch);
}

// On success the caller owns r_items, with one reference per item, and frees it with
// ZVSortValuesRelease. On false neither output is set. An empty list succeeds with a null array.
bool ZVSortValuesByKey(ZVExecContext &ctxt, int32_t direction, ZVSortKind kind, const ZVValueRef *items,
                       uint32_t count, ZVExpression *key, ZVValueRef *&r_items, uint32_t &r_count)
{
    if (count == 0)
    {
        r_items = nullptr;
        r_count = 0;
        return true;
    }
    ZVSortRecord *records;
    if (!ZVMemoryNewArray(count, records))
        return false;
    ZVValueRef *sorted;
    // Allocated before any key is made, so a failure here has no keys to release.
    if (!ZVMemoryAllocate(sizeof(ZVValueRef) * size_t(count), sorted))
    {
        ZVMemoryDeleteArray(records);
        return false;
    }
    uint32_t index = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        // Borrowed: the record takes no reference, and items must stay alive until the loop below
        // retains them. index still equals i here, as the key evaluation advances it once per
        // item.
        records[index].item = items[i];
        ZVSortEvaluateKeys(ctxt, records, index, kind, items[i], key);
    }
    ZVSortRecords(records, count, direction, kind, ZVExecContextGetCaseSensitivity(ctxt));
    for (uint32_t i = 0; i < count; i++)
    {
        // Each item gains the reference the caller will own, while its key, needed for the sort
        // alone, is released.
        sorted[i] = ZVValueRetain(records[i].item);
        ZVValueRelease(records[i].key);
    }
    ZVMemoryDeleteArray(records);
    r_items = sorted;
    r_count = count;
    return true;
}

void ZVSortValuesRelease(ZVValueRef *items, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        ZVValueRelease(items[i]);
    ZVMemoryDeallocate(items);
}

// ---- Plain splitters --------------------------------------------------------------------------

void ZVStringArrayRelease(ZVStringRef *pieces, uint32_t count)
{
    // Also used to undo a split that failed part way: the count passed is then the number of
    // pieces already made.
    for (uint32_t i = 0; i < count; i++)
        ZVValueRelease(pieces[i]);
    ZVMemoryDeallocate(pieces);
}

// Where the native delimiter next starts at or after p in the native text, or length.
static uint32_t NextNative(const char_t *text, uint32_t length, const char_t *delimiter, uint32_t step, uint32_t p)
{
    // memchr finds candidates by the delimiter's first byte, and memcmp checks the rest. It is
    // given just the places where a whole delimiter still fits: with length 10, step 3 and p 4
    // that is 10 - 3 + 1 - 4 = 4 places, 4 to 7. A match therefore starts below length, and the
    // value length can mean none. step must be at least 1.
    while (p + step <= length)
    {
        const void *hit = memchr(text + p, delimiter[0], length - step + 1 - p);
        if (hit == nullptr)
            break;
        uint32_t at = uint32_t(static_cast<const char_t *>(hit) - text);
        if (step == 1 || memcmp(text + at, delimiter, step) == 0)
            return at;
        // Only the first byte matched, so the search goes on one byte later.
        p = at + 1;
    }
    return length;
}

// Native text split at a native delimiter: the delimiter is searched for, not compared at every
// unit.
static bool SplitNative(ZVStringRef text, const char_t *delimiter, uint32_t step, ZVStringRef *&r_pieces,
                        uint32_t &r_count)
{
    const char_t *chars = ZVStringGetNativeCharPointer(text);
    uint32_t length = ZVStringGetLength(text);
    // The delimiters are counted first, so one array of the exact size holds the pieces. "a,,b"
    // has two and gives three pieces, the middle one empty; an empty text gives one empty piece.
    uint32_t count = 1;
    for (uint32_t p = NextNative(chars, length, delimiter, step, 0); p < length;
         p = NextNative(chars, length, delimiter, step, p + step))
        count++;
    ZVStringRef *pieces;
    if (!ZVMemoryAllocate(sizeof(ZVStringRef) * size_t(count), pieces))
        return false;
    uint32_t start = 0;
    for (uint32_t made = 0; made < count; made++)
    {
        // The last piece runs to the end of the text without a search.
        uint32_t end = made + 1 < count ? NextNative(chars, length, delimiter, step, start) : length;
        if (!ZVStringCreateWithNativeChars(chars + start, end - start, pieces[made]))
        {
            ZVStringArrayRelease(pieces, made);
            return false;
        }
        // After the last piece start may lie past the text, but it is not read again.
        start = end + step;
    }
    r_pieces = pieces;
    r_count = count;
    return true;
}

// Splits at a delimiter string, or at a single unit when delimiter is null. Pieces are exact,
// case-sensitive cuts. An empty delimiter string gives step 0 and the whole text as one piece.
static bool SplitAt(ZVStringRef text, ZVStringRef delimiter, unichar_t unit, ZVStringRef *&r_pieces, uint32_t &r_count)
{
    uint32_t length = ZVStringGetLength(text);
    uint32_t step = delimiter != nullptr ? ZVStringGetLength(delimiter) : 1;
    if (step != 0 && ZVStringIsNative(text))
    {
        char_t native;
        if (delimiter != nullptr && ZVStringIsNative(delimiter))
            return SplitNative(text, ZVStringGetNativeCharPointer(delimiter), step, r_pieces, r_count);
        // The unit must survive the trip to native and back. One that only maps to a near
        // equivalent would otherwise match characters that are not the delimiter.
        if (delimiter == nullptr && ZVUnicodeCharToNative(unit, native) && ZVNativeCharToUnicode(native) == unit)
            return SplitNative(text, &native, 1, r_pieces, r_count);
    }
    // First count the pieces, so that one array holds them.
    uint32_t count = 1;
    for (uint32_t p = 0; step != 0 && p + step <= length;)
    {
        bool at = delimiter != nullptr
                      ? ZVStringSubstringIsEqualTo(text, p, step, delimiter, kZVStringOptionCompareExact)
                      : ZVStringGetCharAtIndex(text, p) == unit;
        // A match is stepped over whole, so delimiters do not overlap: "aaa" split at "aa" gives
        // "" and "a".
        if (at)
            count++, p += step;
        else
            p++;
    }
    ZVStringRef *pieces;
    if (!ZVMemoryAllocate(sizeof(ZVStringRef) * size_t(count), pieces))
        return false;
    uint32_t made = 0, start = 0;
    // Repeats the matching of the counting loop, so it finds the same delimiters. It stops once
    // count - 1 pieces are made, which keeps p inside the text without a bounds test.
    for (uint32_t p = 0; made + 1 < count;)
    {
        bool at = delimiter != nullptr
                      ? ZVStringSubstringIsEqualTo(text, p, step, delimiter, kZVStringOptionCompareExact)
                      : ZVStringGetCharAtIndex(text, p) == unit;
        if (!at)
        {
            p++;
            continue;
        }
        if (!ZVStringCopySubstring(text, start, p - start, pieces[made]))
        {
            ZVStringArrayRelease(pieces, made);
            return false;
        }
        made++;
        p += step;
        start = p;
    }
    // What follows the last delimiter, or the whole text when there was none; it may be empty.
    if (!ZVStringCopySubstring(text, start, length - start, pieces[made]))
    {
        ZVStringArrayRelease(pieces, made);
        return false;
    }
    r_pieces = pieces;
    r_count = count;
    return true;
}

bool ZVStringSplitToArray(ZVStringRef text, unichar_t delimiter, ZVStringRef *&r_pieces, uint32_t &r_count)
{
    return SplitAt(text, nullptr, delimiter, r_pieces, r_count);
}

bool ZVStringSplitByStringToArray(ZVStringRef text, ZVStringRef delimiter, ZVStringRef *&r_pieces, uint32_t &r_count)
{
    return SplitAt(text, delimiter, 0, r_pieces, r_count);
}

// ---- Numeric sort of native text -----------------------------------------------------------------

namespace
{

// One line or item of the text being sorted: its key and where it lies.
struct NativePiece
{
    // A number until SortPieces runs its radix passes, which replace it with integer bits of the
    // same size. It must not be read as a number after that.
    double key;
    // Offset and length point into the text being sorted, so pieces can be moved about without
    // copying any text.
    uint32_t offset;
    uint32_t length;
};

} // namespace

// The numeric key MakeKey gives the piece's text, read from its bytes.
static double NativeNumericKey(const char_t *chars, uint32_t length, bool octal)
{
    if (length == 0)
        return kZVSortFallbackNumericKey;
    // The whole text as a number reads up to its first NUL, as the conversion of a text does.
    const void *nul = memchr(chars, 0, length);
    ZVOldString view = {reinterpret_cast<const char *>(chars),
                        nul != nullptr ? uint32_t(static_cast<const char_t *>(nul) - chars) : length};
    double x;
    // The whole text is tried first and the leading number after it, the same two steps and the
    // same fallback as in MakeKey.
    if (ZVOldStringToReal(view, x, octal))
        return x;
    ZVStringRef piece;
    if (!ZVStringCreateWithNativeChars(chars, length, piece))
        return kZVSortFallbackNumericKey;
    if (!LeadingNumber(piece, x))
        x = kZVSortFallbackNumericKey;
    ZVValueRelease(piece);
    return x;
}

// Pieces keep their order unless the right key comes strictly first: the order CompareKeys gives.
static void MergePieces(NativePiece *pieces, uint32_t count, NativePiece *scratch, bool descending)
{
    // Written as "not strictly after", so that equal keys, and keys that are not numbers, keep the
    // left piece.
    if (descending)
        MergeSort(pieces, count, scratch, [](const NativePiece &l, const NativePiece &r) { return !(l.key < r.key); });
    else
        MergeSort(pieces, count, scratch, [](const NativePiece &l, const NativePiece &r) { return !(l.key > r.key); });
}

// The pieces in the merge's order, by a stable radix sort of their keys made unsigned integers
// that order as the numbers do (negative ones inverted, others with the sign bit set, -0 as 0;
// inverted again to descend), a byte a pass, leaving out the bytes every key shares (the low
// bytes of whole numbers, the exponent of numbers of one size). The keys are overwritten; the
// answer is the array that holds the result. A key that is no number, or a few pieces, take the
// merge.
static NativePiece *SortPieces(NativePiece *pieces, uint32_t count, NativePiece *scratch, bool descending)
{
    constexpr uint32_t kFewPieces = 64;
    bool numbers = count >= kFewPieces;
    // Only a value that is not a number differs from itself. Such a key has no place in the
    // integer order below.
    for (uint32_t i = 0; i < count && numbers; i++)
        numbers = pieces[i].key == pieces[i].key;
    if (!numbers)
    {
        MergePieces(pieces, count, scratch, descending);
        return pieces;
    }
    static_assert(sizeof(double) == sizeof(uint64_t), "a key is 64 bits");
    // One table of byte counts for each of the 8 passes, all filled in a single scan. Moving
    // pieces about does not change how often a byte value occurs, so the counts hold for every
    // pass.
    uint32_t counts[8][256] = {};
    for (uint32_t i = 0; i < count; i++)
    {
        double x = pieces[i].key == 0 ? 0.0 : pieces[i].key;
        uint64_t bits;
        memcpy(&bits, &x, sizeof bits);
        // As integers, negative doubles run backwards and have the top bit set. Inverting them and
        // setting that bit on the others puts them in order: -1 gives 400FFFFFFFFFFFFF, 0 gives
        // 8000000000000000 and 1 gives BFF0000000000000.
        bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t(1) << 63);
        if (descending)
            bits = ~bits;
        memcpy(&pieces[i].key, &bits, sizeof bits);
        for (uint32_t b = 0; b < 8; b++)
            counts[b][(bits >> (8 * b)) & 0xFF]++;
    }
    NativePiece *from = pieces, *into = scratch;
    // From the lowest byte to the highest. Each pass keeps the order of pieces with equal bytes,
    // so the work of earlier passes survives as the tie-break.
    for (uint32_t b = 0; b < 8; b++)
    {
        uint64_t first;
        memcpy(&first, &from[0].key, sizeof first);
        // If the first key's byte value occurs count times, every key shares it and the pass would
        // move nothing. No swap happens either, so from still names the current array.
        if (counts[b][(first >> (8 * b)) & 0xFF] == count)
            continue;
        uint32_t offsets[256], sum = 0;
        for (uint32_t v = 0; v < 256; v++)
        {
            // Where the run of each byte value starts: counts of 3, 0 and 2 give offsets 0, 3 and
            // 3.
            offsets[v] = sum;
            sum += counts[b][v];
        }
        for (uint32_t i = 0; i < count; i++)
        {
            uint64_t bits;
            memcpy(&bits, &from[i].key, sizeof bits);
            // Pieces are taken in order and each slot moves on after use, which is what keeps
            // equal bytes stable.
            into[offsets[(bits >> (8 * b)) & 0xFF]++] = from[i];
        }
        std::swap(from, into);
    }
    // Either array, depending on whether an odd or even number of passes ran; the caller must look
    // at the answer.
    return from;
}

// The pieces of a native text at a native delimiter, each with its numeric key: a digit run (with
// at most a leading "-") that fills its piece is read as it is scanned, anything else as MakeKey
// reads the piece's text.
static void ReadNativePieces(const char_t *chars, uint32_t length, const char_t *delimiter, uint32_t step, bool octal,
                             NativePiece *pieces, uint32_t count)
{
    char_t first = delimiter[0];
    // Scanning digits and looking for the delimiter can be one step only if the delimiter is a
    // single byte that cannot be part of the number.
    bool fused = step == 1 && first != '-' && !(first >= '0' && first <= '9');
    uint32_t start = 0;
    for (uint32_t made = 0; made < count; made++)
    {
        bool last = made + 1 == count;
        uint32_t end;
        double key;
        bool known = false;
        if (fused)
        {
            const char_t *p = chars + start, *limit = chars + length;
            bool negative = p < limit && *p == '-';
            p += negative;
            const char_t *digits = p;
            uint32_t value = 0;
            // Stops after ten digits. The value may have wrapped by then, but it is used only when
            // there are nine or fewer.
            while (p < limit && uint8_t(*p - '0') < 10 && p - digits < 10)
                value = value * 10 + uint32_t(*p++ - '0');
            uint32_t n = uint32_t(p - digits);
            // The digits filled the piece, so its end is known without a search. In "12,-7,x9" the
            // first two pieces end here with keys 12 and -7, while "x9" goes on to the slower
            // reading.
            if (p == limit || *p == first)
            {
                end = uint32_t(p - chars);
                // Nine digits stay inside the integer scanner's range; with convertOctals a leading
                // zero changes the base.
                if (n >= 1 && n <= 9 && !(octal && n > 1 && *digits == '0'))
                {
                    int32_t integer = negative ? -int32_t(value) : int32_t(value);
                    key = double(integer);
                    known = true;
                }
            }
            else
                end = last ? length : NextNative(chars, length, delimiter, step, uint32_t(p - chars));
        }
        else
            end = last ? length : NextNative(chars, length, delimiter, step, start);
        if (last)
            end = length;
        // Empty pieces, ten digits or more, decimals and other text come here, as does a leading
        // zero when octals are converted.
        if (!known)
            key = NativeNumericKey(chars + start, end - start, octal);
        pieces[made] = NativePiece{key, start, end - start};
        start = end + step;
    }
}

// A short cut for native text that sorts byte ranges and makes no value for each item. False means
// nothing was sorted and r_sorted was not set, for instance when the text is not native, the text
// or delimiter is empty, or memory ran out.
bool ZVSortNativeTextNumerically(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef delimiter, bool lines,
                                 bool descending, ZVStringRef &r_sorted)
{
    if (!ZVStringIsNative(text) || !ZVStringIsNative(delimiter))
        return false;
    const char_t *chars = ZVStringGetNativeCharPointer(text), *mark = ZVStringGetNativeCharPointer(delimiter);
    uint32_t length = ZVStringGetLength(text), step = ZVStringGetLength(delimiter);
    if (chars == nullptr || mark == nullptr || length == 0 || step == 0)
        return false;
    // One more than the number of delimiters. ReadNativePieces relies on this exact count to know
    // which piece is the last.
    uint32_t count = 1;
    if (step == 1)
    {
        char_t first = mark[0];
        for (uint32_t i = 0; i < length; i++)
            count += chars[i] == first;
    }
    else
        for (uint32_t p = NextNative(chars, length, mark, step, 0); p < length;
             p = NextNative(chars, length, mark, step, p + step))
            count++;
    NativePiece *pieces, *scratch;
    if (!ZVMemoryAllocate(sizeof(NativePiece) * size_t(count), pieces))
        return false;
    if (!ZVMemoryAllocate(sizeof(NativePiece) * size_t(count), scratch))
    {
        ZVMemoryDeallocate(pieces);
        return false;
    }
    ReadNativePieces(chars, length, mark, step, ctxt.convert_octals == 1, pieces, count);
    // A list of lines that ends with its delimiter has no empty last line to sort.
    bool trailing = lines && count > 1 && pieces[count - 1].length == 0;
    // For the lines "3", "1", "2" with a closing delimiter, count is 4 and sorted is 3. The empty
    // piece stays out of the sort, and its delimiter is written back at the end.
    uint32_t sorted = trailing ? count - 1 : count;
    NativePiece *order = SortPieces(pieces, sorted, scratch, descending);
    if (order != pieces)
    {
        // The trailing empty piece is not read again: only its delimiter is written.
        std::swap(pieces, scratch);
    }
    // After the swap above, pieces names the array with the result, so the other one can go before
    // the output is allocated.
    ZVMemoryDeallocate(scratch);
    // The sorted text holds every piece and every delimiter of the text: its length is the same.
    char_t *out;
    if (!ZVMemoryAllocate(size_t(length) + 1, out))
    {
        ZVMemoryDeallocate(pieces);
        return false;
    }
    char_t *at = out;
    for (uint32_t i = 0; i < sorted; i++)
    {
        // Delimiters go between pieces, so the last sorted piece is followed by one only in the
        // trailing case below.
        if (i != 0)
        {
            if (step == 1)
                *at++ = mark[0];
            else
                memcpy(at, mark, step), at += step;
        }
        // Most lines are short: copied in place rather than by a call.
        const char_t *from = chars + pieces[i].offset;
        uint32_t n = pieces[i].length;
        if (n <= 16)
            for (uint32_t k = 0; k < n; k++)
                at[k] = from[k];
        else
            memcpy(at, from, n);
        at += n;
    }
    if (trailing)
        memcpy(at, mark, step), at += step;
    ZVMemoryDeallocate(pieces);
    // The string takes over the buffer on success; on failure it is still ours to free.
    if (!ZVStringCreateWithNativeCharsAndRelease(out, uint32_t(at - out), r_sorted))
    {
        ZVMemoryDeallocate(out);
        return false;
    }
    return true;
}

// ---- Split ------------------------------------------------------------------------------------

static void SetError(ZVExecContext &ctxt) { ZVExecContextSetStatus(ctxt, kZVExecStatusError); }

void ZVArraysExecSplit(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef delimiter, ZVStringRef key_delimiter,
                       ZVArrayRef &r_array)
{
    // An empty text has no elements at all, rather than one empty element.
    if (ZVStringGetLength(text) == 0)
    {
        r_array = ZVValueRetain(ZVEmptyArray);
        return;
    }
    ZVStringCompareOptions options = ZVExecContextGetCaseSensitivity(ctxt);
    // A delimiter at the very end adds no empty element.
    ZVStringRef source = text;
    uint32_t matched = 0;
    bool trimmed = false;
    // Cuts by the matched length the search reports, not by the delimiter's own length. Just one
    // delimiter goes: "a,b," becomes "a,b", while "a,b,," keeps a comma at its end.
    if (ZVStringGetLength(delimiter) != 0 &&
        ZVStringSubstringEndsWith(text, 0, UINT32_MAX, delimiter, options, matched) && matched != 0)
    {
        if (!ZVStringCopySubstring(text, 0, ZVStringGetLength(text) - matched, source))
            return SetError(ctxt);
        trimmed = true;
    }
    // The text was nothing but one delimiter, so the array is empty, as for an empty text.
    if (ZVStringGetLength(source) == 0)
        r_array = ZVValueRetain(ZVEmptyArray);
    else if (!ZVStringSplit(source, delimiter, key_delimiter, options, r_array))
        SetError(ctxt);
    // source is either the caller's text, which is not ours to release, or the shortened copy,
    // which is.
    if (trimmed)
        ZVValueRelease(source);
}

void ZVArraysExecSplitAsSet(ZVExecContext &ctxt, ZVStringRef text, ZVStringRef delimiter, ZVArrayRef &r_array)
{
    ZVArrayRef pieces;
    ZVArraysExecSplit(ctxt, text, delimiter, nullptr, pieces);
    // The split reports failure only through the context's status, and pieces is not set in that
    // case.
    if (ZVExecContextHasError(ctxt))
        return;
    ZVArrayRef set;
    if (!ZVArrayCreateMutable(set))
    {
        ZVValueRelease(pieces);
        return SetError(ctxt);
    }
    bool ok = true, case_sensitive = ZVExecContextIsCaseSensitive(ctxt);
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    while (ok && ZVArrayIterate(pieces, position, key, value))
    {
        ZVNameRef name;
        ok = ZVExecContextConvertToName(ctxt, value, name);
        if (ok)
        {
            // Each piece becomes a key with the value true, so a piece that occurs twice gives a
            // single key. Whether "A" and "a" are the same key follows the context's case
            // sensitivity.
            ok = ZVArrayStoreElement(set, case_sensitive, name, ZVTrue);
            ZVValueRelease(name);
        }
    }
    ZVValueRelease(pieces);
    // The set is built in a mutable array and handed over as a fixed copy.
    if (!ok || !ZVArrayCopyAndRelease(set, r_array))
    {
        if (!ok)
            ZVValueRelease(set);
        SetError(ctxt);
    }
}

static bool StoreIndexed(ZVArrayRef array, uint32_t index, ZVStringRef value)
{
    return ZVArrayStoreElementWithIndex(array, int32_t(index), value);
}

// Turns a table's rows into an array with one text per column, keyed from 1, whose cells are
// joined by the row delimiter. With return and tab as delimiters, a row "a" followed by a row "b",
// "c" gives column 1 as "a", return, "b" and column 2 as return, "c".
void ZVArraysExecSplitByColumn(ZVExecContext &ctxt, ZVStringRef text, ZVArrayRef &r_array)
{
    ZVStringCompareOptions options = ZVExecContextGetCaseSensitivity(ctxt);
    ZVStringRef row_delimiter = ctxt.row_delimiter, column_delimiter = ctxt.column_delimiter;
    uint32_t length = ZVStringGetLength(text);
    if (length == 0)
    {
        r_array = ZVValueRetain(ZVEmptyArray);
        return;
    }
    ZVStringRef *columns = nullptr;
    // rows counts the finished rows, so during a row it is also the number of row delimiters that
    // must precede its cells.
    uint32_t column_count = 0, rows = 0;
    bool ok = true;
    uint32_t row_start = 0;
    while (ok && row_start <= length)
    {
        ZVRange row_found;
        // An empty row delimiter is not searched for, and the whole text is then a single row.
        bool more_rows = ZVStringGetLength(row_delimiter) != 0 &&
                         ZVStringFind(text, row_start, UINT32_MAX, row_delimiter, options, row_found);
        uint32_t row_end = more_rows ? row_found.offset : length;
        if (!more_rows && row_start == length && rows != 0)
            break; // a row delimiter at the very end opens no row
        uint32_t cell_start = row_start, column = 0;
        for (;;)
        {
            ZVRange cell_found;
            // The search is held to the rest of this row, so a column delimiter in a later row is
            // not taken for one of this row's.
            bool more_cells = ZVStringGetLength(column_delimiter) != 0 &&
                              ZVStringFind(text, cell_start, row_end - cell_start, column_delimiter, options,
                                           cell_found);
            uint32_t cell_end = more_cells ? cell_found.offset : row_end;
            // This row is wider than those before it, so the array grows by one column.
            if (column == column_count)
            {
                uint32_t grown = column_count;
                if (!ZVMemoryResizeArray(column_count + 1, columns, grown) ||
                    !ZVStringCreateMutable(0, columns[column_count]))
                {
                    ok = false;
                    break;
                }
                // Raised only once the new slot holds a string, so the release loop at the end
                // does not reach an unfilled slot.
                column_count = grown;
                // A column that first shows up now gets one row delimiter per earlier row (the
                // last of them is the one every cell after the first row is preceded by).
                for (uint32_t r = 0; ok && r + 1 < rows; r++)
                    ok = ZVStringAppend(columns[column], row_delimiter);
            }
            if (rows != 0 && ok)
                ok = ZVStringAppend(columns[column], row_delimiter);
            ok = ok && ZVStringAppendSubstring(columns[column], text, cell_start, cell_end - cell_start);
            column++;
            if (!more_cells || !ok)
                break;
            cell_start = cell_found.offset + cell_found.length;
        }
        // Columns this row does not reach get only the row delimiter.
        for (uint32_t c = column; ok && c < column_count; c++)
            if (rows != 0)
                ok = ZVStringAppend(columns[c], row_delimiter);
        rows++;
        if (!more_rows)
            break;
        row_start = row_found.offset + row_found.length;
    }
    ZVArrayRef array = nullptr;
    ok = ok && ZVArrayCreateMutable(array);
    for (uint32_t c = 0; ok && c < column_count; c++)
        ok = StoreIndexed(array, c + 1, columns[c]);
    // Runs on failure too, and releases the references held here, stored in the array or not.
    for (uint32_t c = 0; c < column_count; c++)
        ZVValueRelease(columns[c]);
    ZVMemoryDeleteArray(columns);
    if (!ok || !ZVArrayCopyAndRelease(array, r_array))
    {
        if (!ok)
            ZVValueRelease(array);
        SetError(ctxt);
    }
}

// ---- Combine ----------------------------------------------------------------------------------

struct KeyedValue
{
    // Key, value and text are borrowed from the array being combined, so it must not change while
    // these are in use.
    ZVNameRef key;
    ZVValueRef value;
    ZVStringRef text;      // the key's, read once before sorting
    const char_t *native;  // its bytes when it is native text, else none
    uint32_t length;
};

// The exact order of the keys' texts (by code point); two native texts are compared in place.
static bool KeyTextBefore(const KeyedValue &a, const KeyedValue &b)
{
    if (a.native == nullptr || b.native == nullptr)
        return ZVStringCompareTo(a.text, b.text, kZVStringOptionCompareExact) < 0;
    uint32_t common = a.length < b.length ? a.length : b.length;
    for (uint32_t i = 0; i < common; i++)
        if (a.native[i] != b.native[i])
        {
            char_t ca = a.native[i], cb = b.native[i];
            // Below 0x80 native bytes are ASCII and order as code points do. Higher bytes need
            // not, so those are converted before they are compared.
            if (ca < 0x80 && cb < 0x80)
                return ca < cb;
            unichar_t ua = ZVNativeCharToUnicode(ca), ub = ZVNativeCharToUnicode(cb);
            if (ua != ub)
                return ua < ub;
        }
    // One text begins with the other, so the shorter comes first: "1" before "10".
    return a.length < b.length;
}

// The elements (borrowed) in the exact text order of their keys.
static bool SortedElements(ZVArrayRef array, KeyedValue *&r_elements, uint32_t &r_count)
{
    uint32_t count = ZVArrayGetCount(array);
    KeyedValue *elements;
    // At least one element is asked for, so that an empty array still gives a buffer to free. The
    // caller frees it with ZVMemoryDeleteArray and releases none of the entries.
    if (!ZVMemoryNewArray(count == 0 ? 1 : count, elements))
        return false;
    uintptr_t position = 0;
    uint32_t n = 0;
    ZVNameRef key;
    ZVValueRef value;
    while (n < count && ZVArrayIterate(array, position, key, value))
    {
        ZVStringRef text = ZVNameGetString(key);
        const char_t *native = ZVStringIsNative(text) ? ZVStringGetNativeCharPointer(text) : nullptr;
        elements[n++] = KeyedValue{key, value, text, native, ZVStringGetLength(text)};
    }
    std::stable_sort(elements, elements + n, KeyTextBefore);
    r_elements = elements;
    r_count = n;
    return true;
}

static bool AppendValue(ZVExecContext &ctxt, ZVStringRef out, ZVValueRef value)
{
    ZVStringRef text;
    if (!ZVExecContextConvertToString(ctxt, value, text))
        return false;
    bool ok = ZVStringAppend(out, text);
    ZVValueRelease(text);
    return ok;
}

// Ends every combine: out is used up on both paths and must not be touched afterwards. r_text is
// set only on success; otherwise the context's status carries the error.
static void Finish(ZVExecContext &ctxt, bool ok, ZVStringRef out, ZVStringRef &r_text)
{
    if (!ok)
    {
        ZVValueRelease(out);
        return SetError(ctxt);
    }
    if (!ZVStringCopyAndRelease(out, r_text))
        SetError(ctxt);
}

// The key after k among the keys 1 to n in the order of their texts (1, 10, 100, ..., 11, ...,
// 2, ...): its first key with one more digit, else the next text of its length or a shorter one.
static uint32_t NextKeyInTextOrder(uint32_t k, uint32_t n)
{
    // The test also keeps k * 10 within n. With n = 12, 1 is followed by 10.
    if (k <= n / 10)
        return k * 10;
    // Drops digits until the last one can be raised. With n = 12, 11 is followed by 12; then 12 is
    // cut to 1 and gives 2, and so on up to 9.
    while (k % 10 == 9 || k >= n)
        k /= 10;
    return k + 1;
}

// Combine of the keys 1 to n held as a run: their text order needs no names and no sort.
static bool CombineRun(ZVExecContext &ctxt, const ZVValueRef *values, uint32_t count, ZVStringRef delimiter,
                       ZVStringRef key_delimiter, ZVStringRef out)
{
    bool ok = true;
    uint32_t k = 1;
    // Ended by the count, not by k: the step after the last key gives 1 again. It visits each key
    // from 1 to count once.
    for (uint32_t i = 0; ok && i < count; i++, k = NextKeyInTextOrder(k, count))
    {
        if (i != 0)
            ok = ZVStringAppend(out, delimiter);
        if (ok && key_delimiter != nullptr)
        {
            // Ample for a 32-bit number, which has at most ten digits, so the result of to_chars
            // needs no check.
            char digits[16];
            std::to_chars_result made = std::to_chars(digits, digits + sizeof digits, k);
            ok = ZVStringAppendNativeChars(out, reinterpret_cast<const char_t *>(digits), uint32_t(made.ptr - digits)) &&
                 ZVStringAppend(out, key_delimiter);
        }
        // Keys start at 1 and the run at index 0.
        ok = ok && AppendValue(ctxt, out, values[k - 1]);
    }
    return ok;
}

void ZVArraysExecCombine(ZVExecContext &ctxt, ZVArrayRef array, ZVStringRef delimiter, ZVStringRef key_delimiter,
                         ZVStringRef &r_text)
{
    KeyedValue *elements;
    uint32_t count;
    ZVStringRef out;
    if (!ZVStringCreateMutable(0, out))
        return SetError(ctxt);
    const ZVValueRef *run;
    // An array held as a run skips the sort. The elements come out in the same text order of keys
    // on both paths, so 10 stands before 2 in either.
    if (ZVArrayFetchRun(array, run, count))
        return Finish(ctxt, CombineRun(ctxt, run, count, delimiter, key_delimiter, out), out, r_text);
    if (!SortedElements(array, elements, count))
        return Finish(ctxt, false, out, r_text);
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; i++)
    {
        if (i != 0)
            ok = ZVStringAppend(out, delimiter);
        // Keys are written only when a key delimiter is given, and the key's text then comes
        // before its value.
        if (ok && key_delimiter != nullptr)
            ok = ZVStringAppend(out, ZVNameGetString(elements[i].key)) && ZVStringAppend(out, key_delimiter);
        ok = ok && AppendValue(ctxt, out, elements[i].value);
    }
    ZVMemoryDeleteArray(elements);
    Finish(ctxt, ok, out, r_text);
}

void ZVArraysExecCombineByRow(ZVExecContext &ctxt, ZVArrayRef array, ZVStringRef &r_text)
{
    // No key delimiter, so only the values are joined, in the text order of their keys.
    ZVArraysExecCombine(ctxt, array, ctxt.row_delimiter, nullptr, r_text);
}

// The reverse of the split by column: each element is a column whose cells are split at the row
// delimiter, and the rows are written across the columns. Columns "a", "b" and "c" alone, under
// return and tab, give "a", tab, "c", return, "b", tab.
void ZVArraysExecCombineByColumn(ZVExecContext &ctxt, ZVArrayRef array, ZVStringRef &r_text)
{
    uint32_t count = ZVArrayGetCount(array);
    ZVStringRef out;
    if (!ZVStringCreateMutable(0, out))
        return SetError(ctxt);
    // Every column's cells; the keys must be exactly 1 to count, else the result is empty.
    struct Column
    {
        ZVStringRef *cells;
        uint32_t count;
    };
    Column *columns;
    if (!ZVMemoryNewArray(count == 0 ? 1 : count, columns))
        return Finish(ctxt, false, out, r_text);
    bool ok = true, consecutive = true;
    uint32_t made = 0, rows = 0;
    for (uint32_t i = 0; ok && consecutive && i < count; i++)
    {
        ZVValueRef value;
        ZVStringRef text;
        // With count elements, finding each index from 1 to count proves there are no other keys.
        // The first gap ends the loop.
        if (!ZVArrayFetchElementWithIndex(array, int32_t(i + 1), value))
        {
            consecutive = false;
            break;
        }
        ok = ZVExecContextConvertToString(ctxt, value, text);
        if (!ok)
            break;
        // An empty element is a column without cells; splitting it would have given one empty
        // cell.
        if (ZVStringGetLength(text) == 0)
            columns[i] = Column{nullptr, 0};
        else
        {
            ok = ZVStringSplitByStringToArray(text, ctxt.row_delimiter, columns[i].cells, columns[i].count);
            // A row delimiter at the end closes the last cell rather than opening one.
            if (ok && columns[i].count > 1 && ZVStringGetLength(columns[i].cells[columns[i].count - 1]) == 0)
                ZVValueRelease(columns[i].cells[--columns[i].count]);
        }
        ZVValueRelease(text);
        if (ok)
        {
            // Counts the columns whose cells were set, which are the only ones the clean-up may
            // release.
            made++;
            if (columns[i].count > rows)
                rows = columns[i].count;
        }
    }
    for (uint32_t r = 0; ok && consecutive && r < rows; r++)
    {
        if (r != 0)
            ok = ZVStringAppend(out, ctxt.row_delimiter);
        // Runs to count, not made; the two are equal whenever this loop runs, since a gap or
        // failure rules it out.
        for (uint32_t c = 0; ok && c < count; c++)
        {
            // Written even where a column has run out of cells, so that later cells stay in their
            // own column.
            if (c != 0)
                ok = ZVStringAppend(out, ctxt.column_delimiter);
            if (ok && r < columns[c].count)
                ok = ZVStringAppend(out, columns[c].cells[r]);
        }
    }
    for (uint32_t i = 0; i < made; i++)
        ZVStringArrayRelease(columns[i].cells, columns[i].count);
    ZVMemoryDeleteArray(columns);
    // Other keys are not an error: the unused output is dropped and the result is the empty text.
    if (ok && !consecutive)
    {
        ZVValueRelease(out);
        r_text = ZVValueRetain(ZVEmptyString);
        return;
    }
    Finish(ctxt, ok, out, r_text);
}

// Joins the keys and ignores the values. They come in the order the array is iterated, without the
// sort the other combine does.
void ZVArraysExecCombineAsSet(ZVExecContext &ctxt, ZVArrayRef array, ZVStringRef delimiter, ZVStringRef &r_text)
{
    ZVStringRef out;
    if (!ZVStringCreateMutable(0, out))
        return SetError(ctxt);
    bool ok = true, first = true;
    uintptr_t position = 0;
    ZVNameRef key;
    ZVValueRef value;
    while (ok && ZVArrayIterate(array, position, key, value))
    {
        if (!first)
            ok = ZVStringAppend(out, delimiter);
        first = false;
        ok = ok && ZVStringAppend(out, ZVNameGetString(key));
    }
    Finish(ctxt, ok, out, r_text);
}
