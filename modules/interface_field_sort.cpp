// Sorting a field's text: its paragraphs as wholes, keeping their styles, or its plain text by
// a smaller chunk.
#include "modules/interface_field_sort.h"

#include <vector>

#include "modules/interface_sort.h"
#include "foundation/dllist.h"
#include "modules/sort.h"
#include "script/exec_context.h"
#include "text/field.h"
#include "text/paragraph.h"

namespace
{

// ZVFieldSort picks one of two ways from the chunk type. For field, line and paragraph,
// SortParagraphs evaluates a key from each paragraph's text, sorts the records and hands back
// copies in the new order, which are then linked into the ring given to the field. Any other chunk
// sorts the plain text as one string and writes it back. ZVInterfaceExecSortField is the script's
// way in and turns a failure of either into an error.
constexpr int32_t kExecErrorSortFailed = 551;

void DeleteParagraphs(std::vector<ZVParagraph *> &paragraphs)
{
    for (ZVParagraph *p : paragraphs)
        delete p;
    paragraphs.clear();
}

// Copies of the card's paragraphs in sorted order, an empty last paragraph staying last.
bool SortParagraphs(ZVExecContext &ctxt, ZVField *field, uint32_t card_id, int32_t direction, int32_t kind,
                    ZVExpression *key, std::vector<ZVParagraph *> &r_sorted)
{
    std::vector<ZVParagraph *> ring;
    ZVParagraph *head = ZVFieldGetParagraphs(field, card_id);
    // The paragraphs form a ring, so the walk ends on coming back to the head; a null head gives
    // no paragraphs at all.
    for (ZVParagraph *p = head; p != nullptr;)
    {
        ring.push_back(p);
        p = p->next_paragraph();
        if (p == head)
            break;
    }
    ZVParagraph *last = nullptr;
    // The empty last paragraph is taken out before the keys are made, or its empty key could move
    // it among the others: "b", "a", "" sorts ascending to "a", "b", "". A lone empty paragraph
    // stays in the ring.
    if (ring.size() > 1 && ZVParagraphGetLength(ring.back()) == 0)
    {
        last = ring.back();
        ring.pop_back();
    }
    std::vector<ZVSortRecord> records(ring.size());
    uint32_t count = 0;
    bool ok = true;
    for (ZVParagraph *p : ring)
    {
        ZVStringRef text = nullptr;
        ok = ok && ZVParagraphGetText(p, text);
        if (!ok)
            break;
        records[count].object = p;
        ZVSortEvaluateKeys(ctxt, records.data(), count, kind, reinterpret_cast<ZVValueRef>(text), key);
        ZVValueRelease(text);
    }
    if (ok && count > 1)
        ZVSortRecords(records.data(), count, direction, kind, ZVExecContextGetCaseSensitivity(ctxt));
    for (uint32_t i = 0; i < count; i++)
    {
        // After one copy fails ok stays false and no more are made, but the loop runs on so that
        // the remaining keys are still released.
        ZVParagraph *copy = ok ? ZVParagraphCopy(static_cast<ZVParagraph *>(records[i].object)) : nullptr;
        ok = copy != nullptr;
        if (ok)
            r_sorted.push_back(copy);
        ZVValueRelease(records[i].key);
    }
    if (ok && last != nullptr)
    {
        ZVParagraph *copy = ZVParagraphCopy(last);
        ok = copy != nullptr;
        if (ok)
            r_sorted.push_back(copy);
    }
    if (!ok)
        DeleteParagraphs(r_sorted);
    return ok;
}

} // namespace

bool ZVFieldSort(ZVExecContext &ctxt, ZVField *field, uint32_t card_id, int32_t chunk_type, int32_t direction,
                 int32_t kind, ZVExpression *key)
{
    // Resolved once, so that the text is read from and written to the same card.
    card_id = ZVFieldResolveCardId(field, card_id);
    if (chunk_type != kZVChunkTypeField && chunk_type != kZVChunkTypeLine && chunk_type != kZVChunkTypeParagraph)
    {
        // Smaller chunks sort the plain text, which loses the styles.
        ZVStringRef text = nullptr, sorted = nullptr;
        // The write comes last in the chain, so a failed read or sort never reaches the field.
        bool ok = ZVFieldGetRangeText(field, card_id, 0, kZVFieldNoIndex, text) &&
                  ZVSortText(ctxt, text, chunk_type, direction, kind, key, sorted) &&
                  ZVFieldSetPlainTextOfCard(field, card_id, sorted);
        ZVValueRelease(text);
        ZVValueRelease(sorted);
        return ok;
    }
    std::vector<ZVParagraph *> sorted;
    if (!SortParagraphs(ctxt, field, card_id, direction, kind, key, sorted))
        return false;
    ZVParagraph *ring = nullptr;
    for (ZVParagraph *p : sorted)
        ZVDLListAppendTo(p, ring);
    if (!ZVFieldSetParagraphs(field, ring, card_id))
        return false;
    // Only an open field has its view reset, its layout redone and its area redrawn, in that
    // order.
    if (field->opened > 0)
    {
        ZVFieldResetView(field);
        ZVFieldRelayout(field, true);
        ZVFieldRedrawAll(field);
    }
    return true;
}

void ZVInterfaceExecSortField(ZVExecContext &ctxt, ZVObject *object, uint32_t part, ZVChunkType unit, bool ascending,
                              int32_t type, ZVExpression *key)
{
    ZVField *field = ZVObjectAsField(object);
    // The chunk's part serves as the card id.
    if (field == nullptr || !ZVFieldSort(ctxt, field, part, unit,
                                         ascending ? kZVSortDirectionAscending : kZVSortDirectionDescending, type,
                                         key))
        ZVExecContextLegacyThrow(ctxt, kExecErrorSortFailed);
}
