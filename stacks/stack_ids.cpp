// Ids within a stack: the stack's id counter, and the id cache that makes lookups by id
// constant-time on average. The cache is an open-addressing table of object pointers with
// linear probing; its capacities are primes, each chosen for a number of objects, and a removed
// object leaves a deleted mark so that probe paths through it stay intact. Each stored object
// carries the cached bit, so adding it twice or removing it when absent does nothing. Other
// threads may look objects up by id: every use of the table holds the stack's lock.
#include <cstdlib>

#include "foundation/foundation.h"
#include "objects/dispatcher.h"
#include "stacks/stack_file.h"
#include "platform/thread.h"
#include "script/number_format.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"

namespace
{
// The capacities, and the number of objects each is chosen for.
const uint32_t kZVIdCachePrimes[] = {
    0,        3,        7,        13,        23,        41,        71,        127,       191,       251,
    383,      631,      1087,     1723,      2803,      4523,      7351,      11959,     19447,     31231,
    50683,    81919,    132607,   214519,    346607,    561109,    907759,    1468927,   2376191,   3845119,
    6221311,  10066421, 16287743, 26354171,  42641881,  68996069,  111638519, 180634607, 292272623, 472907251};
// Paired by index with the capacities above. Grow takes the first entry not below the number of
// objects needed, so 12 objects pick 19 and with it capacity 23. No entry exceeds its capacity, so
// a rebuilt table has room for all it was sized for.
const uint32_t kZVIdCacheThresholds[] = {
    0,        3,        6,        11,        19,        32,        52,        85,        118,       155,
    237,      390,      672,      1065,      1732,      2795,      4543,      7391,      12019,     19302,
    31324,    50629,    81956,    132580,    214215,    346784,    561026,    907847,    1468567,   2376414,
    3844982,  6221390,  10066379, 16287773,  26354132,  42641916,  68996399,  111638327, 180634415, 292272755};
constexpr uint32_t kZVIdCacheSizes = sizeof(kZVIdCachePrimes) / sizeof(kZVIdCachePrimes[0]);
static_assert(sizeof(kZVIdCacheThresholds) == sizeof(kZVIdCachePrimes), "one threshold per capacity");

// A mark to compare against, never to follow: test a slot with Holds, or against both null and
// this, before reading through it.
ZVObject *const kDeleted = reinterpret_cast<ZVObject *>(UINTPTR_MAX);
constexpr uint32_t kNone = UINT32_MAX;

bool Holds(ZVObject *slot) { return slot != nullptr && slot != kDeleted; }

// Folds the high bits into the low ones before the caller takes the remainder. Ids below 16 come
// out unchanged; 4096 becomes 4097 in the first step and 4385 in the second, which is slot 3 at
// capacity 7.
uint32_t Hash(uint32_t id)
{
    uint32_t x = id ^ (id >> 12) ^ (id >> 20);
    return x ^ (x >> 4) ^ (x >> 7);
}
} // namespace

// The table refers to the objects without owning them, so an object must be removed while it is
// still alive. The slot array does belong to the table, but there is no destructor: whoever
// deletes the struct frees the array first.
struct ZVStackIdCache
{
    // Index 0 stands for no table at all: capacity 0 and slots null.
    uint32_t capacity_index = 0;
    uint32_t count = 0; // stored objects; deleted slots not counted
    ZVObject **slots = nullptr;

    uint32_t Capacity() const { return kZVIdCachePrimes[capacity_index]; }

    // The slot holding the id, or none.
    uint32_t Find(uint32_t id) const
    {
        uint32_t capacity = Capacity();
        if (capacity == 0)
            return kNone;
        // At capacity 7 the ids 5 and 12 both start at slot 5, so 12 lands in slot 6 if 5 came
        // first. The step count ends the search in a table that has no empty slot left.
        for (uint32_t step = 0, i = Hash(id) % capacity; step < capacity; step++, i = (i + 1) % capacity)
        {
            // An empty slot ends the search, because insertion would have used it before going
            // further.
            if (slots[i] == nullptr)
                return kNone;
            if (slots[i] != kDeleted && slots[i]->id == id)
                return i;
        }
        return kNone;
    }

    // The slot holding the id, else the first deleted slot on the way, else the empty slot where
    // the probe stopped; none when the table is full without deleted slots.
    uint32_t FindForInsertion(uint32_t id) const
    {
        uint32_t capacity = Capacity();
        if (capacity == 0)
            return kNone;
        // A deleted slot is only remembered, not taken at once: the same id may be stored further
        // along, and stopping early would store it twice.
        uint32_t deleted = kNone;
        for (uint32_t step = 0, i = Hash(id) % capacity; step < capacity; step++, i = (i + 1) % capacity)
        {
            if (slots[i] == nullptr)
                return deleted != kNone ? deleted : i;
            if (slots[i] == kDeleted)
            {
                if (deleted == kNone)
                    deleted = i;
            }
            else if (slots[i]->id == id)
                return i;
        }
        // Every slot was visited and none was empty, so without a deleted slot to reuse this is
        // none, which tells the caller to grow.
        return deleted;
    }

    // Compares no ids and passes over deleted slots, so it suits a table just rebuilt by Grow. The
    // capacity must not be 0, since the remainder is taken before the loop's test.
    uint32_t FindEmpty(uint32_t id) const
    {
        uint32_t capacity = Capacity();
        for (uint32_t step = 0, i = Hash(id) % capacity; step < capacity; step++, i = (i + 1) % capacity)
            if (slots[i] == nullptr)
                return i;
        return kNone;
    }

    // Reallocates for the stored objects plus the ones about to be added; deleted slots vanish.
    // False (the table as it was) when no capacity is large enough or the allocation fails.
    bool Grow(uint32_t adding)
    {
        // Summed in 64 bits so that a large count cannot wrap round to a small table.
        uint64_t needed = uint64_t(count) + adding;
        uint32_t index = 0;
        // With 3 stored and 1 to add, 4 are needed: thresholds 0 and 3 are too small, 6 is enough,
        // and the capacity becomes 7.
        while (index < kZVIdCacheSizes && kZVIdCacheThresholds[index] < needed)
            index++;
        if (index == kZVIdCacheSizes)
            return false;
        // Zeroed memory makes every slot empty. The members are untouched until this has
        // succeeded, which is what keeps the old table whole on failure.
        ZVObject **fresh = static_cast<ZVObject **>(calloc(kZVIdCachePrimes[index], sizeof(ZVObject *)));
        if (fresh == nullptr)
            return false;
        ZVObject **old = slots;
        uint32_t old_capacity = Capacity();
        // The array and its capacity change together and before the move, as FindEmpty reads both.
        slots = fresh;
        capacity_index = index;
        // The count stays as it is, since the same objects move over. Two stored objects whose ids
        // have become equal both keep a slot, because FindEmpty does not compare ids.
        for (uint32_t i = 0; i < old_capacity; i++)
            if (Holds(old[i]))
                slots[FindEmpty(old[i]->id)] = old[i];
        free(old);
        return true;
    }
};

namespace
{
// Holds the stack's lock for the enclosing scope, so the early returns release it too. A stack
// without a mutex is used unlocked. The lock ends with the function that took it and does not
// cover an object pointer that function returned.
struct CacheLock
{
    ZVPlatformMutex *mutex;
    explicit CacheLock(ZVStack *stack) : mutex(stack->lock)
    {
        if (mutex != nullptr)
            ZVPlatformMutexLock(mutex);
    }
    ~CacheLock()
    {
        if (mutex != nullptr)
            ZVPlatformMutexUnlock(mutex);
    }
};
} // namespace

// Counts up first and then answers: a counter at 1000 gives 1001. An exhausted counter gives 0,
// which ZVStackIdCacheAdd refuses as an id.
uint32_t ZVStackNextId(ZVStack *stack)
{
    // The stack's id is its counter.
    if (stack == nullptr || stack->id == UINT32_MAX)
        return 0;
    return ++stack->id;
}

// Answers whatever object holds the id, so the caller checks the type. Null does not prove that
// the stack lacks the object, only that it is not in the cache.
ZVObject *ZVStackIdCacheLookup(ZVStack *stack, uint32_t id)
{
    if (stack == nullptr)
        return nullptr;
    CacheLock lock(stack);
    ZVStackIdCache *cache = stack->idcache;
    if (cache == nullptr)
        return nullptr;
    uint32_t slot = cache->Find(id);
    return slot != kNone ? cache->slots[slot] : nullptr;
}

void ZVStackIdCacheAdd(ZVStack *stack, ZVObject *object)
{
    if (stack == nullptr || object == nullptr || object->id == 0 ||
        (object->cacheflags & kZVObjectCacheFlagInIdCache) != 0)
        return;
    CacheLock lock(stack);
    if (stack->idcache == nullptr)
    {
        stack->idcache = new ZVStackIdCache();
        // The first table has capacity 3. If it cannot be allocated the cache is dropped again, so
        // a cache that exists has slots.
        if (!stack->idcache->Grow(1))
        {
            delete stack->idcache;
            stack->idcache = nullptr;
            return;
        }
    }
    ZVStackIdCache *cache = stack->idcache;
    uint32_t slot = cache->FindForInsertion(object->id);
    // Only a table full of live objects gets here, so growth waits for the last free slot. If it
    // fails, the object stays without the cached bit and can be offered again later.
    if (slot == kNone)
    {
        // Lookups fall back to the rings when the table cannot grow.
        if (!cache->Grow(1))
            return;
        slot = cache->FindEmpty(object->id);
    }
    // Taken only after any growth, because Grow frees the array this reference would point into.
    ZVObject *&entry = cache->slots[slot];
    // On replacement one object leaves and one enters, so the count stands. The displaced object
    // loses its bit, which allows it to be added again.
    if (Holds(entry))
        // Another object with the same id: the newer one answers from now on.
        entry->cacheflags &= uint8_t(~kZVObjectCacheFlagInIdCache);
    else
        cache->count++;
    entry = object;
    object->cacheflags |= kZVObjectCacheFlagInIdCache;
}

void ZVStackIdCacheRemove(ZVStack *stack, ZVObject *object)
{
    if (stack == nullptr || object == nullptr || (object->cacheflags & kZVObjectCacheFlagInIdCache) == 0)
        return;
    CacheLock lock(stack);
    // Cleared before the search, so the object counts as not cached even when no slot turns out to
    // hold it.
    object->cacheflags &= uint8_t(~kZVObjectCacheFlagInIdCache);
    ZVStackIdCache *cache = stack->idcache;
    if (cache == nullptr)
        return;
    uint32_t slot = cache->Find(object->id);
    // An object stored under id 5 and since renumbered to 8 is missed by the probe, or the probe
    // finds another object with id 8. Comparing the pointer keeps that other one from being
    // removed.
    if (slot == kNone || cache->slots[slot] != object)
    {
        // Its id changed while it was stored: look for the object itself.
        slot = kNone;
        for (uint32_t i = 0; i < cache->Capacity() && slot == kNone; i++)
            if (cache->slots[i] == object)
                slot = i;
    }
    if (slot == kNone)
        return;
    // Emptying the slot instead would cut probe paths: with ids 5 and 12 in slots 5 and 6 of 7, an
    // empty slot 5 would hide 12.
    cache->slots[slot] = kDeleted;
    cache->count--;
}

// The stored objects must still be alive, as their flags are written here. Without clearing the
// bits, Add would turn these objects away from a cache built later.
void ZVStackIdCacheDestroy(ZVStack *stack)
{
    if (stack == nullptr)
        return;
    CacheLock lock(stack);
    ZVStackIdCache *cache = stack->idcache;
    if (cache == nullptr)
        return;
    for (uint32_t i = 0; i < cache->Capacity(); i++)
        if (Holds(cache->slots[i]))
            cache->slots[i]->cacheflags &= uint8_t(~kZVObjectCacheFlagInIdCache);
    free(cache->slots);
    delete cache;
    stack->idcache = nullptr;
}

uint32_t ZVStackIdCacheCapacity(ZVStack *stack)
{
    if (stack == nullptr)
        return 0;
    CacheLock lock(stack);
    return stack->idcache != nullptr ? stack->idcache->Capacity() : 0;
}

// ---- Lookups by id ---------------------------------------------------------------------------------

namespace
{
// The control type is a wildcard for the group type and all types numbered after it, so this
// depends on the order of the enumeration. Any other type must match exactly.
bool TypeMatches(ZVObject *object, ZVObjectType type)
{
    ZVObjectType actual = object->gettype();
    if (type == kZVObjectTypeControl)
        return actual >= kZVObjectTypeGroup;
    return actual == type;
}

// The ring is circular, so the test comes after the step; a single node is visited once. A group's
// contents are searched before its next sibling.
ZVObject *FindInRing(ZVObject *head, ZVObjectType type, uint32_t id)
{
    if (head == nullptr)
        return nullptr;
    ZVObject *node = head;
    do
    {
        if (node->id == id && TypeMatches(node, type))
            return node;
        // A group answers for its children too.
        if (ZVGroup *group = ZVObjectAsGroup(node))
            if (ZVObject *inner = ZVGroupFindById(group, type, id))
                return inner;
        node = ZVDLListNext(node);
    } while (node != head);
    return nullptr;
}
} // namespace

// Tries the cache, then the rings, and caches what the rings yield. A cached object of the wrong
// type does not end the search; if a match with the same id is then found, it takes over the cache
// entry.
ZVObject *ZVStackFindControlById(ZVStack *stack, ZVObjectType type, uint32_t id)
{
    if (stack == nullptr || id == 0)
        return nullptr;
    ZVObject *cached = ZVStackIdCacheLookup(stack, id);
    if (cached != nullptr && TypeMatches(cached, type))
        return cached;
    ZVObject *found = nullptr;
    switch (type)
    {
    case kZVObjectTypeCard:
        // While a group is being edited and saved cards exist, only the saved ring is searched,
        // not the current one.
        found = FindInRing(stack->editing != nullptr && stack->savecards != nullptr ? static_cast<ZVObject *>(stack->savecards) : stack->cards,
                           type, id);
        break;
    case kZVObjectTypeAudioClip:
        found = FindInRing(stack->aclips, type, id);
        break;
    case kZVObjectTypeVideoClip:
        found = FindInRing(stack->vclips, type, id);
        break;
    default:
        found = FindInRing(stack->controls, type, id);
        // The controls set aside during editing come second, so a current control with the same id
        // wins.
        if (found == nullptr && stack->editing != nullptr)
            found = FindInRing(stack->savecontrols, type, id);
        break;
    }
    if (found != nullptr)
        ZVStackIdCacheAdd(stack, found);
    return found;
}

ZVCard *ZVStackFindCard(ZVStack *stack, uint32_t id)
{
    if (stack == nullptr)
        return nullptr;
    // Id 0 asks for the current card, whereas the general lookup answers null for it.
    if (id == 0)
        return stack->curcard;
    return static_cast<ZVCard *>(ZVStackFindControlById(stack, kZVObjectTypeCard, id));
}

// ---- Lookups by name and window -------------------------------------------------------------------

namespace
{
bool Named(ZVObject *object, ZVNameRef name)
{
    return object->name != nullptr && ZVNameIsEqualToCaseless(object->name, name);
}

// Unlike FindInRing this does not look inside groups. Among equal names the first in ring order
// wins.
ZVObject *FindNamedInRing(ZVObject *head, ZVObjectType type, ZVNameRef name)
{
    if (head == nullptr || name == nullptr)
        return nullptr;
    ZVObject *node = head;
    do
    {
        if (TypeMatches(node, type) && Named(node, name))
            return node;
        node = ZVDLListNext(node);
    } while (node != head);
    return nullptr;
}

// Other types give null, which the callers treat as an empty ring.
ZVObject *ClipRing(ZVStack *stack, ZVObjectType type)
{
    return type == kZVObjectTypeAudioClip ? stack->aclips : type == kZVObjectTypeVideoClip ? stack->vclips : nullptr;
}
} // namespace

ZVObject *ZVStackFindControlByName(ZVStack *stack, ZVObjectType type, ZVNameRef name)
{
    return stack != nullptr ? FindNamedInRing(stack->controls, type, name) : nullptr;
}

// Goes straight to the ring, neither reading the id cache nor adding to it.
ZVObject *ZVStackFindClipById(ZVStack *stack, ZVObjectType type, uint32_t id)
{
    return stack != nullptr ? FindInRing(ClipRing(stack, type), type, id) : nullptr;
}

// A value that reads as an integer is a position counted from 1, never a name, so a clip named "2"
// is not found by that name here.
bool ZVStackFindClipByNameOrNumber(ZVStack *stack, ZVObjectType type, ZVStringRef value, ZVObject *&r_clip)
{
    r_clip = nullptr;
    if (stack == nullptr || value == nullptr)
        return false;
    ZVObject *head = ClipRing(stack, type);
    if (head == nullptr)
        return false;
    int32_t number;
    if (ZVStringToInteger(value, number))
    {
        ZVObject *node = head;
        // In a ring of two, "3" steps to the second clip and then back to the head, which becomes
        // null and means not found. For 0 or less the loop does not run, and the test after it
        // refuses the head.
        for (int32_t n = 1; n < number && node != nullptr; n++)
        {
            node = ZVDLListNext(node);
            if (node == head)
                node = nullptr;
        }
        r_clip = number > 0 ? node : nullptr;
        return r_clip != nullptr;
    }
    ZVNameRef name = nullptr;
    if (!ZVNameCreate(value, name))
        return false;
    r_clip = FindNamedInRing(head, type, name);
    ZVValueRelease(name);
    return r_clip != nullptr;
}

// Looks at the stack itself and then at its direct substacks, not deeper. Window id 0 matches
// nothing.
ZVStack *ZVStackFindByWindowId(ZVStack *stack, uint32_t window_id)
{
    if (stack == nullptr || window_id == 0)
        return nullptr;
    auto has = [&](ZVStack *candidate) {
        return candidate->window != nullptr && ZVTheDispatchHost.Get().GetWindowId(candidate->window) == window_id;
    };
    if (has(stack))
        return stack;
    ZVStack *head = stack->substacks;
    if (head == nullptr)
        return nullptr;
    ZVStack *node = head;
    do
    {
        if (has(node))
            return node;
        node = ZVDLListNext(node);
    } while (node != head);
    return nullptr;
}

// The stack's own substacks go first, so they win over an open stack elsewhere with the same id.
ZVStack *ZVStackFindStackById(ZVStack *stack, uint32_t id)
{
    ZVStack *found = ZVStackFindSubstackById(stack, id);
    if (found == nullptr && ZVDispatcher != nullptr)
        found = ZVDispatchFindStackWithId(id);
    return found;
}

ZVStack *ZVStackFindStackInStackFiles(ZVStack *stack, ZVNameRef name)
{
    if (stack == nullptr || name == nullptr)
        return nullptr;
    // The list is read from the main stack, so a substack uses the same entries.
    ZVStack *main = ZVStackGetMainStack(stack);
    for (uint16_t i = 0; i < main->nstackfiles; i++)
    {
        const ZVStackFileEntry &entry = main->stackfiles[i];
        if (entry.name == nullptr || entry.file == nullptr ||
            !ZVStringIsEqualTo(entry.name, ZVNameGetString(name), kZVStringOptionCompareCaseless))
            continue;
        // A relative file lies beside the stack's own file.
        ZVStringRef path = nullptr;
        bool absolute = ZVStringGetLength(entry.file) > 0 && ZVStringGetCharAtIndex(entry.file, 0) == '/';
        // A path that cannot be resolved is tried as written. The retain gives this branch a
        // reference of its own, to match the release after the file is located.
        if (absolute || !ZVStackResolveRelativePath(stack, entry.file, path))
            path = ZVValueRetain(entry.file);
        ZVStack *loaded = nullptr;
        ZVIOStatus status = ZVDispatchLocateFile(path, loaded);
        ZVValueRelease(path);
        // The first entry with the name decides: if its file does not load, later entries of the
        // same name are not tried.
        if (status != kZVIOStatusNormal || loaded == nullptr)
            return nullptr;
        return ZVStackFindSubstackByName(loaded, name);
    }
    return nullptr;
}
