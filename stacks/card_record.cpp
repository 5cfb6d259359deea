// The card's record in the stack file and in object pickles: the tag 4, the common object
// record (with an empty extended block), the custom property sets, then one reference per
// object placed on the card, bottom layer first, each the byte 7 and the object's id. The
// references have no count and no end mark: the first byte other than 7 belongs to the next
// record and is given back to the stream. References are left unresolved: they find their
// controls in the stack once all of its records are read.
#include "stacks/card.h"

#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/stack_file_stream.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"

namespace
{
enum : uint8_t
{
    kTagCard = 4,
    kTagReference = 7,
};
} // namespace

uint32_t ZVCard::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    ZVIOStatus status = ZVIOWriteUInt8(kTagCard, stream);
    if (status != kZVIOStatusNormal)
        return status;
    // Old formats store cards as opaque; the flags in memory stay as they are.
    uint32_t saved_flags = flags;
    if (ZVStackFileVersion < kZVStackFileVersion2700)
        flags |= kZVObjectFlagOpaque;
    status = ZVObjectSave(this, stream, part_id, force_extended);
    flags = saved_flags;
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    if (objptrs != nullptr && status == kZVIOStatusNormal)
    {
        // The ids the references hold; the card is not pruned by its own save.
        ZVObjectRef *ref = objptrs;
        do
        {
            status = ZVObjectRefSave(ref, stream);
            ref = ZVDLListNext(ref);
        } while (status == kZVIOStatusNormal && ref != objptrs);
    }
    return status;
}

uint32_t ZVCard::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    return ZVObjectSaveExtendedEmptyBlock(this, stream, part_id);
}

uint32_t ZVCard::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    return ZVObjectLoadExtendedSkipBlock(this, stream, version, length);
}

uint32_t ZVCard::load(ZVStreamHandle *stream, uint32_t version)
{
    ZVIOStatus status = ZVObjectLoad(this, stream, version);
    if (status != kZVIOStatusNormal)
        return status;
    if (version < kZVStackFileVersion2700)
    {
        flags |= kZVObjectFlagOpaque;
        ink = 3;
    }
    rect.y = 0;
    rect.x = 0;
    status = ZVObjectLoadPropSets(this, stream, version);
    if (status != kZVIOStatusNormal)
        return status;
    for (;;)
    {
        uint8_t tag = 0;
        status = ZVIOReadUInt8(tag, stream);
        if (status != kZVIOStatusNormal)
            return status;
        if (tag != kTagReference)
            return stream->Seek(-1, kZVStreamSeekFromCurrent) ? kZVIOStatusNormal : kZVIOStatusError;
        ZVObjectRef *ref = new ZVObjectRef();
        ZVObjectRefSetCard(ref, this);
        status = ZVObjectRefLoad(ref, stream);
        if (status != kZVIOStatusNormal)
        {
            delete ref;
            return status;
        }
        ZVDLListAppendTo(ref, objptrs);
    }
}

uint32_t ZVCardSaveControls(ZVCard *card, ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    if (card->objptrs == nullptr)
        return kZVIOStatusNormal;
    ZVIOStatus status = kZVIOStatusNormal;
    ZVObjectRef *ref = card->objptrs;
    do
    {
        ZVObject *object = ZVObjectRefResolve(ref);
        if (object != nullptr)
            status = object->save(stream, part_id, force_extended);
        ref = ZVDLListNext(ref);
    } while (status == kZVIOStatusNormal && ref != card->objptrs);
    if (card->opened == 0)
        ZVCardClearRefCaches(card);
    return status;
}

uint32_t ZVCardLoadControls(ZVCard *card, ZVStreamHandle *stream, uint32_t version)
{
    if (card->objptrs == nullptr)
        return kZVIOStatusNormal;
    ZVObjectRef *ref = card->objptrs;
    do
    {
        uint8_t tag = 0;
        ZVIOStatus status = ZVIOReadUInt8(tag, stream);
        if (status != kZVIOStatusNormal)
            return status;
        // Only controls and groups lie on cards.
        bool control = tag == 5 || tag == 8 || tag == 10 || (tag >= 14 && tag <= 19) || tag == 23;
        ZVObject *object = control ? ZVStackCreateChild(tag) : nullptr;
        if (object == nullptr)
            return kZVIOStatusError;
        object->owner = card;
        status = object->load(stream, version);
        if (status != kZVIOStatusNormal)
        {
            ZVObjectDelete(object);
            return status;
        }
        ZVObjectRefSetObject(ref, object);
        ref->owned = true; // what a card's record holds is the card's until it is placed
        ref = ZVDLListNext(ref);
    } while (ref != card->objptrs);
    return kZVIOStatusNormal;
}

// The saved per-card data belongs to the fields and buttons layer; a card only frees it.
void ZVCardFreeSavedData(ZVCard *card) { card->savedata = nullptr; }
