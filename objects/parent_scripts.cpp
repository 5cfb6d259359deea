// The parent-script table: a hash table of entries by (button id, stack name), each entry's
// uses by referring objects with their own script locals, resolution bookkeeping and release.
// The table lives on the engine thread only and is never stored, so its hash only needs to be
// consistent within one run.
#include "objects/parent_scripts.h"

#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "objects/object.h"
#include "objects/script_hosts.h"
#include "script/handler_list.h"
#include "script/stack_host.h"
#include "objects/stack_object_services.h"

namespace
{
// Keeps one entry for each behavior and, on that entry, a use for each object that refers to it.
// ZVParentScriptBind finds or makes the entry and links a new use; ZVParentScriptSetObject records
// the resolved object; ZVParentScriptUseRebind then follows those objects and chains further uses
// for the same referrer. Each use holds its own copy of the script locals, made on first access
// and remapped or dropped later. An entry lives as long as it has uses, and freeing the last one
// removes it from the table.
constexpr uint32_t kInitialCapacity = 1024;
// Longer chains than this are not real behavior chains: they only arise from a cycle.
constexpr uint32_t kMaximumChainLength = 1024;

ZVParentScript **s_buckets = nullptr;
// Zero or a power of two, since it starts at 1024 and only doubles or halves. Bucket indexes
// depend on this, as they are taken by masking the hash with capacity - 1.
uint32_t s_capacity = 0;
uint32_t s_count = 0;

// Works in two modes: with bytes it mixes them into the running hash, and with null it does the
// final scrambling. The multiplications are shift-and-add steps: 1025 is h + (h << 10), 9 is h +
// (h << 3) and 32769 is h + (h << 15).
uint32_t HashStep(uint32_t hash, const uint8_t *bytes, uint32_t count)
{
    if (bytes == nullptr)
    {
        hash *= 9;
        hash ^= hash >> 11;
        hash *= 32769;
        return hash;
    }
    for (uint32_t i = 0; i < count; i++)
    {
        hash += uint32_t(int32_t(int8_t(bytes[i])));
        hash *= 1025;
        hash ^= hash >> 6;
    }
    return hash;
}

void Grow()
{
    uint32_t old_capacity = s_capacity;
    ZVParentScript **grown;
    if (!ZVMemoryReallocate(s_buckets, sizeof(ZVParentScript *) * old_capacity * 2, grown))
        return; // the table keeps its size; buckets only get longer
    s_buckets = grown;
    // The added half holds no valid pointers until it is cleared, and entries are pushed onto it
    // below.
    for (uint32_t i = old_capacity; i < old_capacity * 2; i++)
        s_buckets[i] = nullptr;
    s_capacity = old_capacity * 2;
    uint32_t mask = s_capacity - 1;
    for (uint32_t i = 0; i < old_capacity; i++)
    {
        ZVParentScript **link = &s_buckets[i];
        while (*link != nullptr)
        {
            ZVParentScript *entry = *link;
            // With one more mask bit an entry either stays or moves up by the old capacity: hash
            // 1029 sits in bucket 5 of 1024 and goes to bucket 1029 of 2048. Moved entries
            // therefore land in buckets this loop never visits.
            uint32_t index = entry->hash & mask;
            // After an entry is taken out, link already points at the one that followed it, so
            // link advances only when the entry stays.
            if (index != i)
            {
                *link = entry->next;
                entry->next = s_buckets[index];
                s_buckets[index] = entry;
            }
            else
                link = &entry->next;
        }
    }
}

void ShrinkIfSparse()
{
    // Never goes below the initial size, and shrinks only when less than 5/16 full. At capacity
    // 2048 that means at most 639 entries, so the halved table is not immediately due to grow.
    if (s_capacity <= kInitialCapacity || (s_count * 16) / s_capacity >= 5)
        return;
    uint32_t half = s_capacity / 2;
    for (uint32_t i = half; i < s_capacity; i++)
        while (s_buckets[i] != nullptr)
        {
            ZVParentScript *entry = s_buckets[i];
            s_buckets[i] = entry->next;
            // Folds bucket i of the upper half onto bucket i - half, where the smaller mask will
            // look for the entry.
            uint32_t index = entry->hash & (half - 1);
            entry->next = s_buckets[index];
            s_buckets[index] = entry;
        }
    // Set before the memory is given back: if the reallocation fails, the larger block stays and
    // its upper half is simply unused.
    s_capacity = half;
    ZVParentScript **shrunk;
    if (ZVMemoryReallocate(s_buckets, sizeof(ZVParentScript *) * half, shrunk))
        s_buckets = shrunk;
}

void FreeVariables(ZVParentScriptUse *use)
{
    // Slots may be null when the array was only partly filled. Leaving the use with no array at
    // all means "not made yet", so ZVParentScriptUseGetVariable builds it again on the next
    // access.
    for (uint32_t i = 0; i < use->variable_count; i++)
        if (use->variables[i] != nullptr)
            ZVVariableDelete(use->variables[i]);
    ZVMemoryDeleteArray(use->variables);
    use->variables = nullptr;
    use->variable_count = 0;
}

// New uses go to the front, so a walk already under way along the list does not meet them.
void LinkUse(ZVParentScript *entry, ZVParentScriptUse *use)
{
    use->previous = nullptr;
    use->next = entry->first_use;
    if (entry->first_use != nullptr)
        entry->first_use->previous = use;
    else
        entry->last_use = use;
    entry->first_use = use;
}

// Unlinks the use; the last use takes its entry out of the table.
void UnlinkUse(ZVParentScriptUse *use)
{
    ZVParentScript *entry = use->entry;
    if (use->previous != nullptr)
        use->previous->next = use->next;
    else
        entry->first_use = use->next;
    if (use->next != nullptr)
        use->next->previous = use->previous;
    else
        entry->last_use = use->previous;
    use->next = use->previous = nullptr;
    // Other uses still need the entry, so it stays in the table.
    if (entry->first_use != nullptr)
        return;
    // The buckets may already have been freed by ZVParentScriptTableFree; the entry itself is
    // still released below.
    if (s_buckets != nullptr)
    {
        ZVParentScript **link = &s_buckets[entry->hash & (s_capacity - 1)];
        while (*link != nullptr && *link != entry)
            link = &(*link)->next;
        // The count drops only if the entry was really in this table.
        if (*link == entry)
        {
            *link = entry->next;
            s_count--;
            ShrinkIfSparse();
        }
    }
    // With no uses left, the object no longer serves as a parent script.
    if (entry->object != nullptr)
        entry->object->behaviorflags &= uint8_t(~kZVObjectBehaviorFlagIsParentScript);
    ZVValueRelease(entry->stack_name);
    ZVMemoryDelete(entry);
}

// The use is not yet on the entry's list: the caller must pass it to LinkUse before it may go to
// ZVParentScriptUseFree, which unlinks it.
ZVParentScriptUse *NewUse(ZVParentScript *entry, ZVObject *referrer)
{
    ZVParentScriptUse *use;
    if (!ZVMemoryNew(use))
        return nullptr;
    use->entry = entry;
    use->referrer = referrer;
    return use;
}

// The object the entry names, looked up by name when it is not resolved (nothing is bound).
ZVObject *PeekObject(ZVParentScript *entry, ZVObject *referrer)
{
    // A blocked entry answers with none at once instead of searching for the stack again.
    if (entry->object != nullptr || entry->blocked)
        return entry->object;
    ZVStack *stack = ZVTheStackHost.Get().FindStackByName(referrer->getstack(), entry->stack_name);
    if (stack == nullptr)
        return nullptr;
    // Id 0 names the stack itself; any other id is a button in it.
    if (entry->object_id == 0)
        return reinterpret_cast<ZVObject *>(stack);
    return ZVTheObjectStackHost.Get().FindObjectById(stack, kZVObjectTypeButton, entry->object_id);
}
} // namespace

uint32_t ZVParentScriptHash(uint32_t object_id, ZVNameRef stack_name)
{
    // The key has to be equal for names that differ only in case, because ZVParentScriptBind
    // compares them caselessly and a different hash would hide the match.
    uint32_t key = uint32_t(reinterpret_cast<uintptr_t>(ZVNameGetKey(stack_name)));
    // The bytes are laid out lowest first by shifting: id 1003 is 0x3EB and gives 0xEB, 0x03, 0,
    // 0.
    uint8_t bytes[8] = {uint8_t(object_id),       uint8_t(object_id >> 8), uint8_t(object_id >> 16),
                        uint8_t(object_id >> 24), uint8_t(key),            uint8_t(key >> 8),
                        uint8_t(key >> 16),       uint8_t(key >> 24)};
    return HashStep(HashStep(0, bytes, 8), nullptr, 0);
}

uint32_t ZVParentScriptTableGetCapacity() { return s_capacity; }
uint32_t ZVParentScriptTableGetCount() { return s_count; }

ZVParentScriptUse *ZVParentScriptBind(ZVObject *referrer, uint32_t object_id, ZVNameRef stack_name)
{
    // The table is made by the first bind, so until then the capacity is 0.
    if (s_buckets == nullptr)
    {
        if (!ZVMemoryAllocate(sizeof(ZVParentScript *) * kInitialCapacity, s_buckets))
            return nullptr;
        memset(s_buckets, 0, sizeof(ZVParentScript *) * kInitialCapacity);
        s_capacity = kInitialCapacity;
        s_count = 0;
    }
    uint32_t hash = ZVParentScriptHash(object_id, stack_name);
    ZVParentScript *entry = s_buckets[hash & (s_capacity - 1)];
    // The full hash is compared first, which spares most name comparisons within a bucket.
    while (entry != nullptr &&
           !(entry->hash == hash && entry->object_id == object_id &&
             ZVNameIsEqualToCaseless(entry->stack_name, stack_name)))
        entry = entry->next;
    bool fresh = entry == nullptr;
    if (fresh)
    {
        if (!ZVMemoryNew(entry))
            return nullptr;
        entry->hash = hash;
        entry->object_id = object_id;
        entry->stack_name = ZVValueRetain(stack_name);
    }
    // Made before a fresh entry joins the table, so on failure the entry can be deleted without
    // unlinking anything.
    ZVParentScriptUse *use = NewUse(entry, referrer);
    if (use == nullptr)
    {
        if (fresh)
        {
            ZVValueRelease(entry->stack_name);
            ZVMemoryDelete(entry);
        }
        return nullptr;
    }
    if (fresh)
    {
        // Grows once there is an entry per bucket on average. The index must be worked out
        // afterwards, since growing changes the mask.
        if (s_count == s_capacity)
            Grow();
        uint32_t index = hash & (s_capacity - 1);
        entry->next = s_buckets[index];
        s_buckets[index] = entry;
        s_count++;
    }
    // The new use has no super-uses yet; ZVParentScriptUseRebind adds them once the entry has its
    // object.
    LinkUse(entry, use);
    return use;
}

void ZVParentScriptSetObject(ZVParentScript *entry, ZVObject *object)
{
    if (entry->object == object)
        return;
    // A change of object also lifts the block, so an entry set back to none can be looked up
    // again.
    entry->object = object;
    entry->blocked = false;
    if (object == nullptr)
        return;
    object->behaviorflags |= kZVObjectBehaviorFlagIsParentScript;
    ZVStack *stack = object->getstack();
    if (stack != nullptr && !ZVTheObjectStackHost.Get().HasParentScriptMark(stack))
    {
        ZVTheObjectStackHost.Get().SetParentScriptMark(stack, true);
        ZVObject *main = reinterpret_cast<ZVObject *>(stack)->owner;
        // For a substack the main stack that owns it is marked as well.
        if (!ZVTheObjectStackHost.Get().IsMainStack(stack) && main != nullptr && main->gettype() == kZVObjectTypeStack)
            ZVTheObjectStackHost.Get().SetParentScriptMark(reinterpret_cast<ZVStack *>(main), true);
    }
}

// The block holds until ZVParentScriptSetObject changes the object.
void ZVParentScriptMarkBlocked(ZVParentScript *entry) { entry->blocked = true; }
bool ZVParentScriptIsBlocked(ZVParentScript *entry) { return entry->blocked; }
uint32_t ZVParentScriptGetObjectId(ZVParentScript *entry) { return entry->object_id; }
ZVNameRef ZVParentScriptGetStackName(ZVParentScript *entry) { return entry->stack_name; }
ZVParentScript *ZVObjectParentScriptHost::UseEntry(ZVParentScriptUse *use) { return ZVParentScriptUseEntry(use); }
ZVScriptObject *ZVObjectParentScriptHost::EntryObject(ZVParentScript *entry) { return ZVParentScriptObject(entry); }
ZVVariable *ZVObjectParentScriptHost::UseLocal(ZVParentScriptUse *use, uint32_t index)
{
    return ZVParentScriptUseGetVariable(use, index);
}

ZVParentScript *ZVParentScriptUseEntry(ZVParentScriptUse *use) { return use != nullptr ? use->entry : nullptr; }
ZVObject *ZVParentScriptObject(ZVParentScript *entry) { return entry != nullptr ? entry->object : nullptr; }
// Unlike the two accessors above, this one and the next need a use that is not null.
ZVParentScriptUse *ZVParentScriptUseGetSuperUse(ZVParentScriptUse *use) { return use->super_use; }
ZVObject *ZVParentScriptUseGetReferrer(ZVParentScriptUse *use) { return use->referrer; }

void ZVParentScriptUseFree(ZVParentScriptUse *use)
{
    // The super-use chain is freed iteratively: its length is not bounded by the stack.
    while (use != nullptr)
    {
        // Read first, because the use is deleted before the loop moves on.
        ZVParentScriptUse *super_use = use->super_use;
        UnlinkUse(use);
        FreeVariables(use);
        ZVMemoryDelete(use);
        use = super_use;
    }
}

// Builds the chain one link at a time from the resolved objects. A chain that would reach an
// entry it already passed (or the referrer's own entry) is a cycle: the chain is cut there and
// the answer is false, so nothing walks it round without end.
bool ZVParentScriptUseRebind(ZVParentScriptUse *use)
{
    // The old super-uses go together with their locals, so the rebuilt chain starts with none and
    // makes them from the scripts' initial values.
    if (use->super_use != nullptr)
    {
        ZVParentScriptUseFree(use->super_use);
        use->super_use = nullptr;
    }
    ZVParentScriptUse *tail = use;
    for (uint32_t length = 0;; length++)
    {
        ZVObject *object = tail->entry->object;
        // The chain ends normally at an unresolved entry or at an object without a behavior of its
        // own.
        if (object == nullptr || object->parentscript == nullptr)
            return true;
        ZVParentScript *next = object->parentscript->entry;
        // Suppose the referrer uses A, A uses B and B uses A. The link to B is made, then A turns
        // up again as an entry already in the chain, so the chain is cut after B and the answer is
        // false.
        bool cycle = length >= kMaximumChainLength || next->object == use->referrer;
        for (ZVParentScriptUse *u = use; !cycle && u != nullptr; u = u->super_use)
            cycle = u->entry == next;
        if (cycle)
            return false;
        ZVParentScriptUse *super_use = NewUse(next, use->referrer);
        // Out of memory drops every link made so far, so no half-built chain is left behind.
        if (super_use == nullptr)
        {
            ZVParentScriptUseFree(use->super_use);
            use->super_use = nullptr;
            return false;
        }
        // Linked before it joins the chain, since ZVParentScriptUseFree expects every use of a
        // chain to be on its entry's list.
        LinkUse(next, super_use);
        tail->super_use = super_use;
        tail = super_use;
    }
}

bool ZVParentScriptRebindUses(ZVParentScript *entry)
{
    // Stops at the first use that cannot be rebuilt; the ones after it keep the chain they had.
    for (ZVParentScriptUse *use = entry->first_use; use != nullptr; use = use->next)
        if (!ZVParentScriptUseRebind(use))
            return false;
    return true;
}

// Gives another referrer the same chain of entries. Locals are not copied, so each copy makes its
// own on first access. Null comes back for a null use as well as for lack of memory.
ZVParentScriptUse *ZVParentScriptUseClone(ZVParentScriptUse *use, ZVObject *referrer)
{
    ZVParentScriptUse *head = nullptr, *tail = nullptr;
    for (ZVParentScriptUse *u = use; u != nullptr; u = u->super_use)
    {
        ZVParentScriptUse *copy = NewUse(u->entry, referrer);
        if (copy == nullptr)
        {
            // Frees only the copies already linked, along with their places on the entries' lists.
            ZVParentScriptUseFree(head);
            return nullptr;
        }
        LinkUse(u->entry, copy);
        if (tail == nullptr)
            head = copy;
        else
            tail->super_use = copy;
        tail = copy;
    }
    return head;
}

ZVParentScript *ZVParentScriptFindByObject(ZVObject *object)
{
    if (object == nullptr)
        return nullptr;
    // The table is indexed by id and stack name, not by object, so every bucket is searched.
    // Before the first bind the capacity is 0 and the missing buckets are not touched.
    for (uint32_t i = 0; i < s_capacity; i++)
        for (ZVParentScript *entry = s_buckets[i]; entry != nullptr; entry = entry->next)
            if (entry->object == object)
                return entry;
    return nullptr;
}

static void DropEntryVariables(ZVParentScript *entry)
{
    for (ZVParentScriptUse *use = entry->first_use; use != nullptr; use = use->next)
        FreeVariables(use);
}

void ZVParentScriptReleaseObject(ZVObject *object)
{
    ZVParentScript *entry = ZVParentScriptFindByObject(object);
    if (entry == nullptr)
        return;
    // The entry stays, because its uses still point to it and it can be resolved again by id and
    // stack name. The locals go, since their slots matched the script of the object being
    // released.
    entry->object = nullptr;
    DropEntryVariables(entry);
}

void ZVParentScriptReleaseStack(ZVStack *stack)
{
    for (uint32_t i = 0; i < s_capacity; i++)
        for (ZVParentScript *entry = s_buckets[i]; entry != nullptr; entry = entry->next)
            if (entry->object != nullptr && entry->object->getstack() == stack)
            {
                // The flag is cleared while the pointer is still there; the next line drops it.
                entry->object->behaviorflags &= uint8_t(~kZVObjectBehaviorFlagIsParentScript);
                entry->object = nullptr;
                DropEntryVariables(entry);
            }
}

void ZVObject::remapparentscriptlocals(const int32_t *map, uint32_t map_count, ZVVariable **initial_values,
                                       uint32_t new_count)
{
    ZVParentScriptRemapVariables(this, map, map_count, initial_values, new_count);
}
void ZVObject::resetparentscriptlocals() { ZVParentScriptDropVariables(this); }

void ZVParentScriptDropVariables(ZVObject *object)
{
    ZVParentScript *entry = ZVParentScriptFindByObject(object);
    if (entry != nullptr)
        DropEntryVariables(entry);
}

void ZVParentScriptRemapVariables(ZVObject *object, const int32_t *map, uint32_t map_count,
                                  ZVVariable **initial_values, uint32_t new_count)
{
    ZVParentScript *entry = ZVParentScriptFindByObject(object);
    if (entry == nullptr)
        return;
    for (ZVParentScriptUse *use = entry->first_use; use != nullptr; use = use->next)
    {
        // A use without locals needs no remapping: its first access will build them from the
        // handler list of that moment.
        if (use->variables == nullptr)
            continue;
        ZVVariable **fresh;
        if (!ZVMemoryNewArray(new_count, fresh))
        {
            FreeVariables(use); // made again on the next access
            continue;
        }
        for (uint32_t i = 0; i < use->variable_count; i++)
        {
            // The map gives the new slot of each old local, negative when it is gone; indexes past
            // its end count as gone. With map {1, -1} and three new locals, old 0 moves to slot 1,
            // old 1 is deleted, and slots 0 and 2 are made new.
            int32_t target = i < map_count ? map[i] : -1;
            // The first local to claim a slot keeps it. A second one mapped to the same slot is
            // deleted below, so every old variable is either moved or freed.
            if (target >= 0 && uint32_t(target) < new_count && fresh[target] == nullptr)
                fresh[target] = use->variables[i];
            else if (use->variables[i] != nullptr)
                ZVVariableDelete(use->variables[i]);
        }
        bool complete = true;
        for (uint32_t i = 0; i < new_count; i++)
        {
            if (fresh[i] != nullptr)
                continue;
            if (!ZVVariableCreate(fresh[i]))
            {
                complete = false;
                continue;
            }
            // Without an initial value the new variable stays as it was created.
            ZVValueRef initial = initial_values != nullptr && initial_values[i] != nullptr
                                     ? ZVVariableGetValue(initial_values[i])
                                     : nullptr;
            if (initial != nullptr)
                ZVVariableSetValue(fresh[i], initial);
        }
        // Only the old array goes; its variables have been moved or deleted above.
        ZVMemoryDeleteArray(use->variables);
        use->variables = fresh;
        use->variable_count = new_count;
        // A slot without a variable must not be handed out, so the whole set is dropped, moved
        // values included, and made again on the next access.
        if (!complete)
            FreeVariables(use);
    }
}

ZVVariable *ZVParentScriptUseGetVariable(ZVParentScriptUse *use, uint32_t index)
{
    if (use == nullptr)
        return nullptr;
    if (use->variables == nullptr)
    {
        ZVObject *object = use->entry->object;
        ZVHandlerlist *list = object != nullptr ? object->handlerlist : nullptr;
        // An unresolved behavior, or one whose script declares no locals, has nothing to give.
        if (list == nullptr || list->local_count == 0)
            return nullptr;
        ZVVariable **variables;
        if (!ZVMemoryNewArray(list->local_count, variables))
            return nullptr;
        // Stored in the use before the slots are filled, so that FreeVariables can clear a partly
        // built set if one of them fails.
        use->variables = variables;
        use->variable_count = list->local_count;
        for (uint32_t i = 0; i < list->local_count; i++)
        {
            ZVNameRef local_name = list->locals[i].variable != nullptr ? list->locals[i].variable->name : nullptr;
            bool made = local_name != nullptr ? ZVVariableCreateWithName(local_name, variables[i])
                                              : ZVVariableCreate(variables[i]);
            if (!made)
            {
                FreeVariables(use);
                return nullptr;
            }
            if (list->locals[i].initial != nullptr)
                ZVVariableSetValue(variables[i], list->locals[i].initial);
        }
    }
    // An index past the array gives none; the array keeps the size it had when it was built or
    // last remapped.
    return index < use->variable_count ? use->variables[index] : nullptr;
}

void ZVParentScriptTableFree()
{
    // Frees the bucket array only. Entries belong to their uses, and a use freed while there is no
    // table still deletes its entry in UnlinkUse.
    ZVMemoryDeallocate(s_buckets);
    s_buckets = nullptr;
    s_capacity = 0;
    s_count = 0;
}

bool ZVParentScriptChainReaches(ZVObject *start, ZVObject *target)
{
    ZVObject *object = start;
    // The start object itself is tested first, so an object always reaches itself.
    for (uint32_t length = 0; object != nullptr && length < kMaximumChainLength; length++)
    {
        if (object == target)
            return true;
        if (object->parentscript == nullptr)
            return false;
        // Looks the next object up without binding it, so the question changes nothing in the
        // table. The stack name is resolved from the object whose behavior is being followed, not
        // from the start.
        object = PeekObject(object->parentscript->entry, object);
    }
    // A chain this long goes round: treat it as reaching.
    return object != nullptr;
}
