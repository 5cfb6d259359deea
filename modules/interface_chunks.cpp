// The Interface module's delete of pieces of objects' text ("delete line 2 of field 1"): each
// piece is marked, with its separator, before anything changes; pieces of one text that overlap
// go as one, and the last goes first so that the marks of the earlier ones still hold.
#include <new>

#include "foundation/foundation.h"
#include "script/chunk_eval.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "syntax/core_statements.h"

namespace
{
// The object has no text that can be changed.
const int32_t kErrorCannotDelete = 97;

struct Cut
{
    ZVObject *object;
    uint32_t part;
    int32_t start, finish;
};

bool SameText(const Cut &a, const Cut &b) { return a.object == b.object && a.part == b.part; }

// Joins overlapping cuts of one text into the first of them; an emptied cut has finish == start.
void MergeOverlaps(Cut *cuts, uint32_t count)
{
    for (bool merged = true; merged;)
    {
        merged = false;
        for (uint32_t i = 0; i < count; i++)
            for (uint32_t j = i + 1; j < count; j++)
                if (cuts[i].finish > cuts[i].start && cuts[j].finish > cuts[j].start && SameText(cuts[i], cuts[j]) &&
                    cuts[i].start < cuts[j].finish && cuts[j].start < cuts[i].finish)
                {
                    cuts[i].start = cuts[j].start < cuts[i].start ? cuts[j].start : cuts[i].start;
                    cuts[i].finish = cuts[j].finish > cuts[i].finish ? cuts[j].finish : cuts[i].finish;
                    cuts[j].finish = cuts[j].start;
                    merged = true;
                }
    }
}
} // namespace

void ZVInterfaceExecDeleteObjectChunks(ZVExecContext &ctxt, ZVObjectChunk *chunks, uint32_t count)
{
    Cut *cuts = new (std::nothrow) Cut[count > 0 ? count : 1];
    if (cuts == nullptr)
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    for (uint32_t i = 0; i < count; i++)
    {
        ZVObjectType type = ZVObjectGetType(chunks[i].object);
        if (type != kZVObjectTypeField && type != kZVObjectTypeButton)
        {
            ZVExecContextLegacyThrow(ctxt, kErrorCannotDelete);
            delete[] cuts;
            return;
        }
        int32_t start = chunks[i].mark.start < 0 ? 0 : chunks[i].mark.start;
        cuts[i] = {chunks[i].object, chunks[i].part_id, start,
                   chunks[i].mark.finish > start ? chunks[i].mark.finish : start};
    }
    MergeOverlaps(cuts, count);
    const ZVChunkObjectServices &services = ZVChunkObjectServicesGet();
    for (uint32_t round = 0; round < count; round++)
    {
        uint32_t next = count;
        for (uint32_t i = 0; i < count; i++)
            if (cuts[i].finish > cuts[i].start && (next == count || cuts[i].start > cuts[next].start))
                next = i;
        if (next == count)
            break;
        Cut &cut = cuts[next];
        if (services.put_text == nullptr ||
            !services.put_text(ctxt, cut.object, cut.part, ZVEmptyString, cut.start, cut.finish))
        {
            if (!ZVExecContextHasError(ctxt))
                ZVExecContextLegacyThrow(ctxt, kErrorCannotDelete);
            break;
        }
        cut.finish = cut.start;
    }
    delete[] cuts;
}
