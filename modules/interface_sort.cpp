// The sort of a container's lines or items.

#include "modules/interface_sort.h"

#include "foundation/foundation.h"
#include "modules/sort.h"

namespace
{

// ZVInterfaceExecSortContainer swaps the container's text for what ZVSortText builds and throws
// when that fails, leaving the old text in place. ZVSortText tries a direct numeric sort where it
// may, and otherwise splits the text, orders the pieces and appends them to a new string. Empty
// text succeeds at once, before a delimiter is needed.
constexpr int32_t kChunkTypeItem = 62;
constexpr int32_t kExecErrorSortFailed = 551;

} // namespace

bool ZVSortText(ZVExecContext &ctxt, ZVStringRef text, int32_t chunk_type, int32_t direction, int32_t kind,
                ZVExpression *key, ZVStringRef &r_sorted)
{
    if (ZVStringIsEmpty(text))
        return ZVStringCopy(ZVEmptyString, r_sorted);
    ZVStringRef delimiter = chunk_type == kChunkTypeItem ? ctxt.item_delimiter : ctxt.line_delimiter;
    if (ZVStringIsEmpty(delimiter))
        return false;
    // A false answer from the direct numeric sort is not a failure: the general path below then
    // does the work.
    if (key == nullptr && kind == kZVSortKindNumeric &&
        ZVSortNativeTextNumerically(ctxt, text, delimiter, chunk_type != kChunkTypeItem,
                                    direction == kZVSortDirectionDescending, r_sorted))
        return true;

    ZVStringRef *pieces = nullptr;
    uint32_t count = 0;
    if (!ZVStringSplitByStringToArray(text, delimiter, pieces, count))
        return false;
    // A list of lines that ends with its delimiter has no empty last line to sort.
    bool trailing = chunk_type != kChunkTypeItem && count > 1 && ZVStringIsEmpty(pieces[count - 1]);
    // Lines "b" and "a" with an ending delimiter split into "b", "a" and "": count is 3, two
    // pieces are sorted, and the ending delimiter is put back after the join.
    uint32_t sorted_count = trailing ? count - 1 : count;

    ZVValueRef *sorted = nullptr;
    uint32_t got = 0;
    bool ok = ZVSortValuesByKey(ctxt, direction, kind, reinterpret_cast<const ZVValueRef *>(pieces), sorted_count, key,
                                sorted, got);
    ZVStringRef result = nullptr;
    ok = ok && ZVStringCreateMutable(0, result);
    for (uint32_t i = 0; ok && i < got; i++)
    {
        if (i > 0)
            ok = ZVStringAppend(result, delimiter);
        ok = ok && ZVStringAppend(result, reinterpret_cast<ZVStringRef>(sorted[i]));
    }
    if (ok && trailing)
        ok = ZVStringAppend(result, delimiter);
    ZVSortValuesRelease(sorted, got);
    // Takes count, not sorted_count, so that the empty last piece is released too.
    ZVStringArrayRelease(pieces, count);
    if (!ok)
    {
        ZVValueRelease(result);
        return false;
    }
    return ZVStringCopyAndRelease(result, r_sorted);
}

void ZVInterfaceExecSortContainer(ZVExecContext &ctxt, ZVStringRef &x_text, int32_t chunk_type, bool ascending,
                                  int32_t kind, ZVExpression *key)
{
    ZVStringRef sorted;
    if (!ZVSortText(ctxt, x_text, chunk_type, ascending ? kZVSortDirectionAscending : kZVSortDirectionDescending, kind,
                    key, sorted))
    {
        ZVExecContextLegacyThrow(ctxt, kExecErrorSortFailed);
        return;
    }
    // Released only now, since the sort reads it; x_text then takes over the reference in sorted.
    ZVValueRelease(x_text);
    x_text = sorted;
}
