// The lists of card ids and card short names that stack and group properties build: a walk of a
// ring of objects in ring order, all of them or only the cards that hold a given object.
#include "objects/property_accessors.h"

#include "foundation/foundation.h"
#include "objects/object_names.h"

namespace
{

// Rings longer than this are not walked further: no stack holds so many cards.
constexpr uint32_t kMaxRingLength = 1u << 24;

bool Listed(ZVObject *object, bool all, uint32_t object_id)
{
    return all || (object->gettype() == kZVObjectTypeCard && object->refersto(object_id, false));
}

// Calls add for every listed object of the ring until it answers false.
template <typename F> bool WalkRing(ZVObject *first, bool all, uint32_t object_id, F add)
{
    if (first == nullptr)
        return true;
    uint32_t steps = 0;
    ZVObject *object = first;
    do
    {
        if (Listed(object, all, object_id) && !add(object))
            return false;
        object = ZVDLListNext(object);
    } while (object != nullptr && object != first && ++steps < kMaxRingLength);
    return true;
}

template <typename T, typename F>
bool ListRing(ZVExecContext &ctxt, ZVObject *first, bool all, uint32_t object_id, uint32_t &r_count, T *&r_items,
              F make)
{
    uint32_t count = 0;
    WalkRing(first, all, object_id, [&](ZVObject *) {
        count++;
        return true;
    });
    r_count = 0;
    r_items = nullptr;
    if (count == 0)
        return true;
    T *items = nullptr;
    if (!ZVMemoryNewArray(count, items))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    uint32_t made = 0;
    bool ok = WalkRing(first, all, object_id, [&](ZVObject *object) {
        return made < count && make(object, items[made++]);
    });
    if (!ok)
    {
        ctxt.status = kZVExecStatusError;
        made--;
    }
    r_count = made;
    r_items = items;
    return ok;
}

} // namespace

bool ZVObjectListRingIds(ZVExecContext &ctxt, ZVObject *first, bool all, uint32_t object_id, uint32_t &r_count,
                         uint32_t *&r_ids)
{
    return ListRing(ctxt, first, all, object_id, r_count, r_ids, [](ZVObject *object, uint32_t &r_id) {
        r_id = object->id;
        return true;
    });
}

bool ZVObjectListRingShortNames(ZVExecContext &ctxt, ZVObject *first, bool all, uint32_t object_id,
                                uint32_t &r_count, ZVStringRef *&r_names)
{
    return ListRing(ctxt, first, all, object_id, r_count, r_names, [](ZVObject *object, ZVStringRef &r_name) {
        r_name = nullptr;
        return ZVObjectBuildNameOfKind(object, 216, r_name);
    });
}
