// The Interface module's delete of pieces of objects' text ("delete line 2 of field 1"): each
// piece is marked, with its separator, before anything changes; pieces of one text that overlap
// go as one, and the last goes first so that the marks of the earlier ones still hold.
#include <new>

#include "foundation/foundation.h"
#include "modules/chunk_marking.h"
#include "script/chunk_eval.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "syntax/core_statements.h"

namespace
{
// The object has no text that can be changed.
const int32_t kErrorCannotDelete = 97;
} // namespace

void ZVInterfaceExecDeleteObjectChunks(ZVExecContext &ctxt, ZVObjectChunk *chunks, uint32_t count)
{
    ZVChunkCut *cuts = new (std::nothrow) ZVChunkCut[count > 0 ? count : 1];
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
        cuts[i] = {chunks[i].object, chunks[i].part_id, chunks[i].mark.start, chunks[i].mark.finish};
    }
    ZVChunkCutsMerge(cuts, count);
    const ZVChunkObjectServices &services = ZVChunkObjectServicesGet();
    for (ZVChunkCut cut; ZVChunkCutsTakeLast(cuts, count, cut);)
        if (services.put_text == nullptr ||
            !services.put_text(ctxt, static_cast<ZVObject *>(cut.text), cut.part, ZVEmptyString,
                               cut.start, cut.finish))
        {
            if (!ZVExecContextHasError(ctxt))
                ZVExecContextLegacyThrow(ctxt, kErrorCannotDelete);
            break;
        }
    delete[] cuts;
}
