// Associative arrays: open-addressing tables with linear probing, sized by the shared capacity
// tables. A slot holds a key's hash and the number of its entry; the entries (key and value) lie
// apart in store order, so that a probe reads a few bytes a slot, growth rewrites only the slots
// and a teardown reads the entries in the order their records were made. Walks run in slot order.
// An array filled with the keys 1, 2, 3 ... in that order, and
// changed since only by new values for them, holds its values in a run instead (dense): the
// table is built from the run, by the same ascending stores, the first time anything needs it
// (a key that breaks the run, a removal, a walk over the elements), so that it comes out slot
// for slot as the stores would have left it. A mutable array owns its table (direct) or shows an immutable
// target's table (indirect) until its next change, so copies cost nothing until one side
// changes; immutable arrays hold only immutable values, so sharing one never exposes a value
// that can change underneath.

#include "foundation/array.h"

#include <charconv>
#include <cstring>

#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/native_chars.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_private.h"
#include "foundation/value.h"

// A key is a name, or the immutable text it was stored with: such a key is named only when a
// walk hands it out, so that storing and finding keys of text needs no name table. A removed
// element leaves a hole (no key) until the entries are packed.
struct ZVArrayEntry
{
    ZVValueRef key;
    ZVValueRef value;
};

// The key's hash is kept in its slot, so that a probe passes other keys without reading them.
struct ZVArraySlot
{
    uint32_t hash;
    uint32_t entry; // 0 empty, kRemovedSlot removed, else the entry's number plus one
};

struct __ZVArray : __ZVValue
{
    union
    {
        ZVArrayEntry *entries; // direct
        ZVValueRef *values;    // direct and dense: the value of key k at k - 1
        __ZVArray *target;     // indirect: the immutable array shown (one reference)
    };
    ZVArraySlot *slots; // direct, not dense
    uint32_t count;
    uint32_t room; // dense: the values the run has room for; else the entries'
    uint32_t used; // the entries made, holes included
};

enum : uint32_t
{
    kZVArrayFlagCapacityIndexMask = 0x3F,
    kZVArrayFlagMutable = 1u << 6,
    kZVArrayFlagIndirect = 1u << 7,
    kZVArrayFlagDense = 1u << 8,
};

ZVArrayRef ZVEmptyArray = nullptr;

static const uint32_t kRemovedSlot = ~uint32_t(0);

static inline bool IsLive(const ZVArraySlot &slot) { return slot.entry != 0 && slot.entry != kRemovedSlot; }
static inline bool IsIndirect(ZVArrayRef array) { return (array->flags & kZVArrayFlagIndirect) != 0; }
static inline bool IsMutableFlag(ZVArrayRef array) { return (array->flags & kZVArrayFlagMutable) != 0; }
static inline uint32_t GetIndex(ZVArrayRef array) { return array->flags & kZVArrayFlagCapacityIndexMask; }
static inline void SetIndex(ZVArrayRef array, uint32_t index)
{
    array->flags = (array->flags & ~kZVArrayFlagCapacityIndexMask) | index;
}
static inline uint32_t GetCapacity(ZVArrayRef array) { return ZVHashTableCapacities[GetIndex(array)]; }
static inline bool IsDense(ZVArrayRef array) { return (array->flags & kZVArrayFlagDense) != 0; }
// A direct array that never held a key: the first store may start a run.
static inline bool IsFresh(ZVArrayRef array) { return !IsDense(array) && array->count == 0 && GetCapacity(array) == 0; }
// The array whose table holds the elements.
static inline ZVArrayRef Direct(ZVArrayRef array) { return IsIndirect(array) ? array->target : array; }
// The entry of a live slot.
static inline ZVArrayEntry &EntryAt(ZVArrayRef array, uint32_t slot)
{
    return array->entries[array->slots[slot].entry - 1];
}

static inline ZVValueRef AsValue(ZVArrayRef array) { return reinterpret_cast<ZVValueRef>(array); }

static inline bool KeyIsName(ZVValueRef key) { return ZVValueGetTypeCode(key) == kZVValueTypeCodeName; }
static inline ZVStringRef KeyText(ZVValueRef key)
{
    return KeyIsName(key) ? ZVNameGetString(reinterpret_cast<ZVNameRef>(key)) : reinterpret_cast<ZVStringRef>(key);
}
// The caseless hash, which a name keeps and its text gives.
static inline uint32_t KeyHash(ZVValueRef key)
{
    return KeyIsName(key) ? __ZVNameHash(reinterpret_cast<ZVNameRef>(key))
                          : ZVStringHash(reinterpret_cast<ZVStringRef>(key), kZVStringOptionCompareFolded);
}
// Two names match as names do (one record per text, a caseless group per key); text matches by
// the comparison that makes them so.
static inline bool KeysMatch(ZVValueRef a, ZVValueRef b, bool case_sensitive)
{
    if (a == b)
        return true;
    if (KeyIsName(a) && KeyIsName(b))
        return !case_sensitive &&
               ZVNameIsEqualToCaseless(reinterpret_cast<ZVNameRef>(a), reinterpret_cast<ZVNameRef>(b));
    return ZVStringIsEqualTo(KeyText(a), KeyText(b),
                             case_sensitive ? kZVStringOptionCompareExact : kZVStringOptionCompareFolded);
}

// ---- Lookup and resizing ----------------------------------------------------------------

// The first slot of a hash is hash mod capacity: a multiplication by the capacity's reciprocal
// gives it exactly, without a division on the way to every probe.
static uint64_t s_reciprocals[kZVHashTableCapacityCount];

static inline uint32_t HomeSlot(uint32_t hash, uint32_t index)
{
    uint64_t low = s_reciprocals[index] * hash;
    return uint32_t((static_cast<unsigned __int128>(low) * ZVHashTableCapacities[index]) >> 64);
}

// Slots a walk over a table reads ahead, so that the records of the next slots are on their way
// while the current one is handled.
static const uint32_t kAhead = 16;

// Finds the key of the hash that `same` accepts in a direct array. When absent, slot is the
// empty slot that ended the probe, else the first removed slot passed, else -1.
template <typename Same> static bool Probe(ZVArrayRef array, uint32_t hash, Same same, int64_t &slot)
{
    uint32_t capacity = GetCapacity(array);
    if (capacity == 0 || array->slots == nullptr)
    {
        slot = -1;
        return false;
    }

    uint32_t i = HomeSlot(hash, GetIndex(array));
    int64_t removed = -1;
    for (uint32_t visited = 0; visited < capacity; visited++)
    {
        ZVArraySlot here = array->slots[i];
        if (here.entry == 0)
        {
            slot = i;
            return false;
        }
        if (here.entry == kRemovedSlot)
        {
            if (removed < 0)
                removed = i;
        }
        else if (here.hash == hash && same(array->entries[here.entry - 1].key))
        {
            slot = i;
            return true;
        }
        i = i + 1 == capacity ? 0 : i + 1;
    }
    slot = removed;
    return false;
}

// The key's hash is given, as a rebuild has it in the slot.
static bool Lookup(ZVArrayRef array, bool case_sensitive, ZVValueRef key, uint32_t hash, int64_t &slot)
{
    return Probe(
        array, hash, [&](ZVValueRef entry_key) { return KeysMatch(entry_key, key, case_sensitive); }, slot);
}

// The smallest capacity index whose load holds `target` entries; the count of the table when
// none does.
static uint32_t IndexFor(uint32_t target)
{
    uint32_t index = 0;
    while (index < kZVHashTableCapacityCount && ZVHashTableThresholds[index] < target)
        index++;
    return index;
}

// Moves the entries to `room` (at least those used); what lies past the used ones is never read.
static bool ResizeEntries(ZVArrayRef array, uint32_t room)
{
    if (room == array->room)
        return true;
    if (room == 0)
    {
        ZVMemoryDeleteArray(array->entries);
        array->entries = nullptr;
        array->room = 0;
        return true;
    }
    size_t size;
    void *block;
    if (!ZVMemoryCheckedMultiply(room, sizeof(ZVArrayEntry), size))
        return ZVErrorReport(kZVErrorOutOfMemory);
    if (!(array->entries == nullptr ? ZVMemoryNew(size, block) : ZVMemoryReallocate(array->entries, size, block)))
        return false;
    array->entries = static_cast<ZVArrayEntry *>(block);
    array->room = room;
    return true;
}

// Closes the holes of removed elements, keeping the entries in store order; the slots stay where
// they are and take their entries' new numbers.
static bool PackEntries(ZVArrayRef array)
{
    if (array->used == array->count)
        return true;
    uint32_t *numbers;
    if (!ZVMemoryNewArray(array->used, numbers))
        return false;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < array->used; i++)
    {
        if (array->entries[i].key == nullptr)
            continue;
        array->entries[kept] = array->entries[i];
        numbers[i] = ++kept;
    }
    uint32_t capacity = GetCapacity(array);
    for (uint32_t i = 0; i < capacity; i++)
        if (IsLive(array->slots[i]))
            array->slots[i].entry = numbers[array->slots[i].entry - 1];
    ZVMemoryDeleteArray(numbers);
    array->used = kept;
    return true;
}

// Rebuilds the slots of a direct array for `target` entries, dropping removed slots; the entries
// are packed and keep their place otherwise.
static bool Resize(ZVArrayRef array, uint32_t target)
{
    uint32_t index = IndexFor(target);
    if (index == kZVHashTableCapacityCount)
        return ZVErrorReport(kZVErrorOutOfMemory);

    ZVArraySlot *slots = nullptr;
    if (ZVHashTableCapacities[index] != 0 && !ZVMemoryNewArray(ZVHashTableCapacities[index], slots))
        return false;
    // The new table's load bounds the entries until its next rebuild but for removals.
    uint32_t room = ZVHashTableThresholds[index];
    if (!PackEntries(array) || !ResizeEntries(array, room < array->used ? array->used : room))
    {
        ZVMemoryDeleteArray(slots);
        return false;
    }

    ZVArraySlot *old_slots = array->slots;
    uint32_t old_capacity = GetCapacity(array);
    SetIndex(array, index);
    array->slots = slots;
    uint32_t capacity = ZVHashTableCapacities[index];
    for (uint32_t i = 0; old_slots != nullptr && i < old_capacity; i++)
    {
        if (i + kAhead < old_capacity && IsLive(old_slots[i + kAhead]))
            __builtin_prefetch(&slots[HomeSlot(old_slots[i + kAhead].hash, index)], 1);
        if (!IsLive(old_slots[i]))
            continue;
        // The keys are distinct and the new table has no removed slot, so the first empty slot
        // from the kept hash is the one an exact lookup finds, without reading a key record.
        // A table sized by the thresholds always has an empty slot for every live entry.
        uint32_t slot = HomeSlot(old_slots[i].hash, index);
        while (slots[slot].entry != 0)
            slot = slot + 1 == capacity ? 0 : slot + 1;
        slots[slot] = old_slots[i];
    }
    ZVMemoryDeleteArray(old_slots);
    return true;
}

// Claims a slot for a key known to be absent, growing the table when it is full, and room for
// its entry.
static bool ClaimSlot(ZVArrayRef array, ZVValueRef key, uint32_t hash, int64_t &slot)
{
    if (slot < 0 || array->count >= ZVHashTableThresholds[GetIndex(array)])
    {
        if (!Resize(array, array->count + 1))
            return false;
        Lookup(array, true, key, hash, slot);
        if (slot < 0)
            return ZVErrorReport(kZVErrorOutOfMemory);
    }
    if (array->used < array->room)
        return true;
    // Removals left holes: packed when they are many, else more room, so that a store after
    // each removal does not pack every time.
    uint32_t holes = array->used - array->count;
    if (holes != 0 && holes >= array->room / 8)
        return PackEntries(array);
    uint32_t room;
    if (!ZVMemoryCheckedAdd(array->room, array->room / 2 + 4, room))
        return ZVErrorReport(kZVErrorOutOfMemory);
    return ResizeEntries(array, room);
}

// Fills a claimed slot with a new element, whose key and value the array now holds.
static inline void Place(ZVArrayRef array, int64_t slot, uint32_t hash, ZVValueRef key, ZVValueRef value)
{
    array->entries[array->used] = ZVArrayEntry{key, value};
    array->slots[slot] = ZVArraySlot{hash, ++array->used};
    array->count++;
}

// ---- Dense runs -------------------------------------------------------------------------

// A run stays well inside the keys the index forms can name.
static const uint32_t kRunLimit = 1u << 30;

// The number a key's text writes in decimal, from 1 up, without sign or leading zeros; 0 for any
// other text. Only such a key can be in a run.
template <typename CharAt> static uint32_t IndexOfDigits(uint32_t length, CharAt char_at)
{
    if (length == 0 || length > 10)
        return 0;
    uint64_t number = 0;
    for (uint32_t i = 0; i < length; i++)
    {
        uint32_t c = char_at(i);
        if (c < '0' || c > '9' || (i == 0 && c == '0'))
            return 0;
        number = number * 10 + (c - '0');
    }
    return number < kRunLimit ? uint32_t(number) : 0;
}

static uint32_t IndexOfKey(ZVValueRef key)
{
    ZVStringRef text = KeyText(key);
    const char_t *chars = ZVStringIsNative(text) ? ZVStringGetNativeCharPointer(text) : nullptr;
    return IndexOfDigits(ZVStringGetLength(text), [&](uint32_t i) {
        return chars != nullptr ? uint32_t(chars[i]) : uint32_t(ZVStringGetCharAtIndex(text, i));
    });
}

static uint32_t IndexOfChars(const char_t *chars, uint32_t count)
{
    return IndexOfDigits(count, [&](uint32_t i) { return uint32_t(chars[i]); });
}

// Whether a key's text is the native text, compared as KeysMatch compares the text's name.
struct CharsMatch
{
    const char_t *chars;
    uint32_t count;
    bool case_sensitive;
    bool operator()(ZVValueRef key) const
    {
        // A native key is most often the very same characters.
        ZVStringRef text = ZVStringResolve(KeyText(key));
        if (ZVStringStorageIsNative(text))
        {
            if (ZVStringStorageLength(text) != count)
                return false;
            const char_t *native = ZVStringStorageNative(text);
            // The caseless comparison looks at the bytes first itself.
            return case_sensitive ? count == 0 || memcmp(native, chars, count) == 0
                                  : ZVNativeIsEqualCaseless(native, count, chars, count);
        }
        return ZVStringIsEqualToNativeChars(text, chars, count,
                                            case_sensitive ? kZVStringOptionCompareExact : kZVStringOptionCompareFolded);
    }
};

// Adds the value (retained) as key count + 1 of a dense or fresh array.
static bool AppendToRun(ZVArrayRef array, ZVValueRef value)
{
    if (array->count == array->room)
    {
        uint32_t room = array->room;
        ZVValueRef *values = IsDense(array) ? array->values : nullptr;
        if (!ZVMemoryResizeArray(room < 4 ? 4 : room * 2, values, room))
            return false;
        array->values = values;
        array->room = room;
    }
    array->values[array->count++] = ZVValueRetain(value);
    array->flags |= kZVArrayFlagDense;
    return true;
}

// Builds the table of a dense array from its run by storing the keys 1 to n in that order, as the
// stores that made the run did, so slots, growth and walks come out as they would have. The
// values move into the table. On failure the run stays as it was.
static bool Spill(ZVArrayRef array)
{
    if (!IsDense(array))
        return true;
    ZVValueRef *values = array->values;
    uint32_t count = array->count, room = array->room;
    array->entries = nullptr;
    array->slots = nullptr;
    array->count = 0;
    array->room = 0;
    array->used = 0;
    array->flags &= ~kZVArrayFlagDense;
    SetIndex(array, 0);
    for (uint32_t k = 1; k <= count; k++)
    {
        ZVNameRef name;
        int64_t slot = -1;
        bool made = ZVNameCreateWithInteger(int32_t(k), name);
        ZVValueRef key = reinterpret_cast<ZVValueRef>(name);
        uint32_t hash = made ? __ZVNameHash(name) : 0;
        if (made && !(Lookup(array, true, key, hash, slot), ClaimSlot(array, key, hash, slot)))
        {
            ZVValueRelease(key);
            made = false;
        }
        if (!made)
        {
            for (uint32_t i = 0; i < array->used; i++)
                ZVValueRelease(array->entries[i].key);
            ZVMemoryDeleteArray(array->entries);
            ZVMemoryDeleteArray(array->slots);
            array->slots = nullptr;
            array->used = 0;
            SetIndex(array, 0);
            array->values = values;
            array->count = count;
            array->room = room;
            array->flags |= kZVArrayFlagDense;
            return false;
        }
        Place(array, slot, hash, key, values[k - 1]);
    }
    ZVMemoryDeleteArray(values);
    return true;
}

// Where the table of a direct array keeps the key whose text is the digits of an index from 1
// below the run limit, found without its name: the hash is the name's, and only that text (under
// either case option) gives the index.
static ZVValueRef *FindIndexInTable(ZVArrayRef array, uint32_t index)
{
    char text[16];
    std::to_chars_result made = std::to_chars(text, text + sizeof text, index);
    uint32_t hash = ZVNativeHash(reinterpret_cast<const char_t *>(text), uint32_t(made.ptr - text),
                                 kZVStringOptionCompareFolded);
    int64_t slot;
    if (!Probe(array, hash, [&](ZVValueRef key) { return IndexOfKey(key) == index; }, slot))
        return nullptr;
    return &EntryAt(array, uint32_t(slot)).value;
}

// Where a direct array keeps the key's value, or none.
static ZVValueRef *FindValue(ZVArrayRef direct, bool case_sensitive, ZVValueRef key, uint32_t hash)
{
    if (IsDense(direct))
    {
        uint32_t index = IndexOfKey(key);
        return index != 0 && index <= direct->count ? &direct->values[index - 1] : nullptr;
    }
    int64_t slot;
    return Lookup(direct, case_sensitive, key, hash, slot) ? &EntryAt(direct, uint32_t(slot)).value : nullptr;
}

// Names the key of a live slot of text, for a walk that hands keys out as names.
static bool NameKey(ZVArrayRef array, uint32_t slot)
{
    ZVArrayEntry &entry = EntryAt(array, slot);
    if (KeyIsName(entry.key))
        return true;
    ZVNameRef name;
    if (!__ZVNameCreateWithHash(reinterpret_cast<ZVStringRef>(entry.key), array->slots[slot].hash, name))
        return false;
    ZVValueRelease(entry.key);
    entry.key = reinterpret_cast<ZVValueRef>(name);
    return true;
}

// ---- Copy-on-write forms ----------------------------------------------------------------

// Replaces every live value of a direct array by its immutable copy.
static bool FreezeValues(ZVArrayRef array)
{
    for (uint32_t i = 0; IsDense(array) && i < array->count; i++)
    {
        ZVValueRef copy;
        if (!ZVValueCopy(array->values[i], copy))
            return false;
        ZVValueRelease(array->values[i]);
        array->values[i] = copy;
    }
    uint32_t used = IsDense(array) ? 0 : array->used;
    for (uint32_t i = 0; i < used; i++)
    {
        ZVArrayEntry &entry = array->entries[i];
        if (entry.key == nullptr)
            continue;
        // The non-consuming copy leaves the slot intact should it fail; an immutable value
        // comes back as itself.
        ZVValueRef copy;
        if (!ZVValueCopy(entry.value, copy))
            return false;
        ZVValueRelease(entry.value);
        entry.value = copy;
    }
    return true;
}

// Moves the table of a mutable direct array into a new immutable array that the array then
// shows.
static bool MakeIndirect(ZVArrayRef array)
{
    ZVArrayRef target;
    if (!ZVValueCreate(kZVValueTypeCodeArray, target))
        return false;
    SetIndex(target, GetIndex(array));
    target->entries = array->entries;
    target->slots = array->slots;
    target->count = array->count;
    target->room = array->room;
    target->used = array->used;
    target->flags |= array->flags & kZVArrayFlagDense;
    array->target = target;
    array->slots = nullptr;
    array->count = 0;
    array->room = 0;
    array->used = 0;
    SetIndex(array, 0);
    array->flags = (array->flags & ~kZVArrayFlagDense) | kZVArrayFlagIndirect;
    return true;
}

// Only a caller's own reference to a record outside the unique table may be changed in place.
static inline bool HeldOnlyByCaller(ZVArrayRef array)
{
    return array->references == 1 && (array->flags & kZVValueFlagInterned) == 0;
}

// Makes an indirect array direct again before a change.
static bool Resolve(ZVArrayRef array)
{
    if (!IsIndirect(array))
        return true;
    ZVArrayRef target = array->target;
    uint32_t index = GetIndex(target);
    uint32_t count = target->count, room = 0, used = 0;
    bool dense = IsDense(target);
    ZVArrayEntry *entries = nullptr; // or the run's values, when dense
    ZVArraySlot *slots = nullptr;
    if (HeldOnlyByCaller(target))
    {
        entries = target->entries;
        slots = target->slots;
        room = target->room;
        used = target->used;
        target->entries = nullptr;
        target->slots = nullptr;
        target->count = 0;
        target->room = 0;
        target->used = 0;
        target->flags &= ~kZVArrayFlagDense;
        SetIndex(target, 0);
    }
    else if (dense)
    {
        ZVValueRef *values;
        if (!ZVMemoryNewArray(count, values))
            return false;
        for (uint32_t i = 0; i < count; i++)
            values[i] = ZVValueRetain(target->values[i]);
        entries = reinterpret_cast<ZVArrayEntry *>(values);
        room = count;
    }
    else if (ZVHashTableCapacities[index] != 0)
    {
        // The copy's slots and entries lie as the target's, holes and all.
        uint32_t capacity = ZVHashTableCapacities[index];
        used = target->used;
        room = used < ZVHashTableThresholds[index] ? ZVHashTableThresholds[index] : used;
        if (!ZVMemoryNewArray(capacity, slots))
            return false;
        if (!ZVMemoryNewArray(room, entries))
        {
            ZVMemoryDeleteArray(slots);
            return false;
        }
        memcpy(slots, target->slots, capacity * sizeof(ZVArraySlot));
        for (uint32_t i = 0; i < used; i++)
        {
            entries[i] = target->entries[i];
            if (entries[i].key != nullptr)
            {
                ZVValueRetain(entries[i].key);
                ZVValueRetain(entries[i].value);
            }
        }
    }
    array->entries = entries;
    array->slots = slots;
    array->count = count;
    array->room = room;
    array->used = used;
    array->flags = (array->flags & ~kZVArrayFlagIndirect) | (dense ? uint32_t(kZVArrayFlagDense) : 0u);
    SetIndex(array, index);
    ZVValueRelease(target);
    return true;
}

// A new mutable array showing an immutable target.
static bool CreateIndirectOver(ZVArrayRef target, ZVArrayRef &copy)
{
    ZVArrayRef array;
    if (!ZVValueCreate(kZVValueTypeCodeArray, array))
        return false;
    array->flags |= kZVArrayFlagMutable | kZVArrayFlagIndirect;
    array->target = ZVValueRetain(target);
    copy = array;
    return true;
}

// ---- Library steps ----------------------------------------------------------------------

bool ZVArrayInitialize()
{
    for (uint32_t i = 0; i < kZVHashTableCapacityCount; i++)
        s_reciprocals[i] = ZVHashTableCapacities[i] == 0 ? 0 : UINT64_MAX / ZVHashTableCapacities[i] + 1;
    if (ZVEmptyArray != nullptr)
        return true;
    return ZVValueCreate(kZVValueTypeCodeArray, ZVEmptyArray);
}

void ZVArrayFinalize()
{
    ZVValueRelease(ZVEmptyArray);
    ZVEmptyArray = nullptr;
}

void __ZVArrayDestroy(ZVArrayRef array)
{
    if (IsIndirect(array))
    {
        ZVValueRelease(array->target);
        return;
    }
    if (IsDense(array))
    {
        for (uint32_t i = 0; i < array->count; i++)
            ZVValueRelease(array->values[i]);
        ZVMemoryDeleteArray(array->values);
        array->values = nullptr;
        return;
    }
    uint32_t used = array->used;
    ZVArrayEntry *entries = array->entries;
    for (uint32_t i = 0; i < used; i++)
    {
        // The key and value records were made in store order too, but not next to each other.
        if (i + kAhead < used && entries[i + kAhead].key != nullptr)
        {
            __builtin_prefetch(entries[i + kAhead].key, 1);
            __builtin_prefetch(entries[i + kAhead].value, 1);
        }
        if (i + kAhead / 2 < used && entries[i + kAhead / 2].key != nullptr && KeyIsName(entries[i + kAhead / 2].key))
            __ZVNamePrefetch(reinterpret_cast<ZVNameRef>(entries[i + kAhead / 2].key));
        if (entries[i].key == nullptr)
            continue;
        ZVValueRelease(entries[i].key);
        ZVValueRelease(entries[i].value);
    }
    ZVMemoryDeleteArray(entries);
    ZVMemoryDeleteArray(array->slots);
    array->entries = nullptr;
    array->slots = nullptr;
}

// ---- Creation and queries ---------------------------------------------------------------

bool ZVArrayCreateMutable(ZVArrayRef &array)
{
    ZVArrayRef created;
    if (!ZVValueCreate(kZVValueTypeCodeArray, created))
        return false;
    created->flags |= kZVArrayFlagMutable;
    array = created;
    return true;
}

bool ZVArrayCreateWithKeysAndValues(bool case_sensitive, const ZVNameRef *keys, const ZVValueRef *values,
                                    uint32_t count, ZVArrayRef &array)
{
    ZVArrayRef created;
    if (!ZVArrayCreateMutable(created))
        return false;
    for (uint32_t i = 0; i < count; i++)
    {
        if (!ZVArrayStoreElementOnPath(created, case_sensitive, &keys[i], 1, values[i]))
        {
            ZVValueRelease(created);
            return false;
        }
    }
    return ZVArrayCopyAndRelease(created, array);
}

uint32_t ZVArrayGetCount(ZVArrayRef array) { return Direct(array)->count; }

bool ZVArrayIsEmpty(ZVArrayRef array) { return ZVArrayGetCount(array) == 0; }

bool ZVArrayIsMutable(ZVArrayRef array) { return IsMutableFlag(array); }

// A run reports the table its stores would have grown.
uint32_t __ZVArrayGetCapacity(ZVArrayRef array)
{
    ZVArrayRef direct = Direct(array);
    return IsDense(direct) ? ZVHashTableCapacities[IndexFor(direct->count)] : GetCapacity(direct);
}

bool ZVArrayFetchRun(ZVArrayRef array, const ZVValueRef *&values, uint32_t &count)
{
    ZVArrayRef direct = Direct(array);
    if (!IsDense(direct))
        return false;
    values = direct->values;
    count = direct->count;
    return true;
}

uint32_t ZVArrayPrefetchText(ZVArrayRef array, ZVStringRef key)
{
    uint32_t hash = ZVStringHash(key, kZVStringOptionCompareFolded);
    ZVArrayRef direct = array != nullptr ? Direct(array) : nullptr;
    if (direct != nullptr && !IsDense(direct) && direct->slots != nullptr)
        __builtin_prefetch(&direct->slots[HomeSlot(hash, GetIndex(direct))]);
    return hash;
}

uint32_t ZVArrayPrefetchNativeChars(ZVArrayRef array, const char_t *chars, uint32_t count)
{
    uint32_t hash = ZVNativeHash(chars, count, kZVStringOptionCompareFolded);
    ZVArrayRef direct = array != nullptr ? Direct(array) : nullptr;
    if (direct != nullptr && !IsDense(direct) && direct->slots != nullptr)
        __builtin_prefetch(&direct->slots[HomeSlot(hash, GetIndex(direct))]);
    return hash;
}

bool ZVArrayCreateKeyName(ZVArrayRef array, ZVStringRef string, ZVNameRef &r_name)
{
    return __ZVNameCreateWithHash(string, ZVArrayPrefetchText(array, string), r_name);
}

bool ZVArrayFetchElement(ZVArrayRef array, bool case_sensitive, ZVNameRef key, ZVValueRef &value)
{
    return ZVArrayFetchElementOnPath(array, case_sensitive, &key, 1, value);
}

bool ZVArrayFetchElementWithIndex(ZVArrayRef array, int32_t index, ZVValueRef &value)
{
    ZVArrayRef direct = Direct(array);
    if (IsDense(direct))
    {
        if (index < 1 || uint32_t(index) > direct->count)
            return false;
        value = direct->values[index - 1];
        return true;
    }
    if (index >= 1 && uint32_t(index) < kRunLimit)
    {
        ZVValueRef *found = FindIndexInTable(direct, uint32_t(index));
        if (found != nullptr)
            value = *found;
        return found != nullptr;
    }
    ZVNameRef key;
    if (!ZVNameCreateWithInteger(index, key))
        return false;
    bool found = ZVArrayFetchElementOnPath(array, true, &key, 1, value);
    ZVValueRelease(key);
    return found;
}

// Keys of a path are names, or text for the first one.
static bool FetchOnPath(ZVArrayRef array, bool case_sensitive, const ZVValueRef *keys, uint32_t key_count,
                        uint32_t first_hash, ZVValueRef &value)
{
    if (key_count == 0)
        return false;
    ZVArrayRef current = array;
    for (uint32_t k = 0;; k++)
    {
        ZVValueRef *slot = FindValue(Direct(current), case_sensitive, keys[k], k == 0 ? first_hash : KeyHash(keys[k]));
        if (slot == nullptr)
            return false;
        ZVValueRef found = *slot;
        if (k + 1 == key_count)
        {
            value = found;
            return true;
        }
        if (ZVValueGetTypeCode(found) != kZVValueTypeCodeArray)
            return false;
        current = reinterpret_cast<ZVArrayRef>(found);
    }
}

static inline const ZVValueRef *AsKeys(const ZVNameRef *keys) { return reinterpret_cast<const ZVValueRef *>(keys); }

bool ZVArrayFetchElementWithNativeChars(ZVArrayRef array, bool case_sensitive, const char_t *chars, uint32_t count,
                                        uint32_t hash, ZVValueRef &value)
{
    ZVArrayRef direct = Direct(array);
    if (IsDense(direct))
    {
        uint32_t index = IndexOfChars(chars, count);
        if (index == 0 || index > direct->count)
            return false;
        value = direct->values[index - 1];
        return true;
    }
    int64_t slot;
    if (!Probe(direct, hash, CharsMatch{chars, count, case_sensitive}, slot))
        return false;
    value = EntryAt(direct, uint32_t(slot)).value;
    return true;
}

bool ZVArrayFetchElementOnPath(ZVArrayRef array, bool case_sensitive, const ZVNameRef *keys, uint32_t key_count,
                               ZVValueRef &value)
{
    return key_count != 0 && FetchOnPath(array, case_sensitive, AsKeys(keys), key_count, __ZVNameHash(keys[0]), value);
}

bool ZVArrayFetchElementWithText(ZVArrayRef array, bool case_sensitive, ZVStringRef key, uint32_t hash,
                                 ZVValueRef &value)
{
    ZVValueRef text = reinterpret_cast<ZVValueRef>(key);
    return FetchOnPath(array, case_sensitive, &text, 1, hash, value);
}

bool ZVArrayIterate(ZVArrayRef array, uintptr_t &position, ZVNameRef &key, ZVValueRef &value)
{
    ZVArrayRef direct = Direct(array);
    if (!Spill(direct))
        return false;
    uint32_t capacity = GetCapacity(direct);
    for (uintptr_t i = position; direct->slots != nullptr && i < capacity; i++)
    {
        if (!IsLive(direct->slots[i]))
            continue;
        if (!NameKey(direct, uint32_t(i)))
            return false;
        key = reinterpret_cast<ZVNameRef>(EntryAt(direct, uint32_t(i)).key);
        value = EntryAt(direct, uint32_t(i)).value;
        position = i + 1;
        return true;
    }
    return false;
}

bool ZVArrayApply(ZVArrayRef array, ZVArrayApplyCallback callback, void *context)
{
    ZVArrayRef direct = Direct(array);
    if (!Spill(direct))
        return false;
    uint32_t capacity = GetCapacity(direct);
    uint32_t visited = 0;
    for (uint32_t i = 0; visited < direct->count && i < capacity; i++)
    {
        if (!IsLive(direct->slots[i]))
            continue;
        visited++;
        if (!NameKey(direct, i))
            return false;
        ZVArrayEntry &entry = EntryAt(direct, i);
        if (!callback(context, array, reinterpret_cast<ZVNameRef>(entry.key), entry.value))
            return false;
    }
    return true;
}

bool ZVArrayIsEqualTo(ZVArrayRef a, ZVArrayRef b)
{
    ZVArrayRef da = Direct(a), db = Direct(b);
    if (da == db)
        return true;
    if (da->count != db->count)
        return false;
    if (IsDense(da) && IsDense(db))
    {
        for (uint32_t i = 0; i < da->count; i++)
            if (da->values[i] != db->values[i])
                return false;
        return true;
    }
    if (!Spill(da) || !Spill(db))
        return false;
    uint32_t capacity = GetCapacity(da);
    for (uint32_t i = 0; da->slots != nullptr && i < capacity; i++)
    {
        if (!IsLive(da->slots[i]))
            continue;
        const ZVArrayEntry &entry = EntryAt(da, i);
        int64_t slot;
        if (!Lookup(db, true, entry.key, da->slots[i].hash, slot) || EntryAt(db, uint32_t(slot)).value != entry.value)
            return false;
    }
    return true;
}

// ---- Changes ----------------------------------------------------------------------------

// Puts the value (retained) in the slot, releasing the old one after, so a value stored over
// itself survives.
static inline void ReplaceValue(ZVValueRef &slot, ZVValueRef value)
{
    ZVValueRef old = slot;
    slot = ZVValueRetain(value);
    ZVValueRelease(old);
}

// Makes the array value in a slot mutable so a path can continue into it.
static bool MakeSlotArrayMutable(ZVValueRef &slot, ZVArrayRef &inner)
{
    ZVArrayRef value = reinterpret_cast<ZVArrayRef>(slot);
    if (IsMutableFlag(value))
    {
        inner = value;
        return true;
    }
    if (HeldOnlyByCaller(value))
    {
        value->flags |= kZVArrayFlagMutable;
        inner = value;
        return true;
    }
    ZVArrayRef copy;
    if (!ZVArrayMutableCopy(value, copy))
        return false;
    ZVValueRelease(value);
    slot = AsValue(copy);
    inner = copy;
    return true;
}

static bool StoreOnPath(ZVArrayRef array, bool case_sensitive, const ZVValueRef *keys, uint32_t key_count,
                        uint32_t first_hash, ZVValueRef value);

// The store of the rest of a path into an inner array.
static inline bool StoreRest(ZVArrayRef inner, bool case_sensitive, const ZVValueRef *keys, uint32_t key_count,
                             ZVValueRef value)
{
    return StoreOnPath(inner, case_sensitive, keys + 1, key_count - 1, KeyHash(keys[1]), value);
}

// A store into a dense array that keeps its run: a new value for one of its keys, the next key,
// or a path through one of its keys. False with nothing done for any other store.
static bool StoreInRun(ZVArrayRef array, bool case_sensitive, const ZVValueRef *keys, uint32_t key_count,
                       ZVValueRef value, bool &r_stored)
{
    uint32_t index = IndexOfKey(keys[0]);
    if (index == 0 || index > array->count + 1 || (index > array->count && key_count > 1))
        return false;
    if (index > array->count)
    {
        r_stored = AppendToRun(array, value);
        return true;
    }
    ZVValueRef &slot = array->values[index - 1];
    if (key_count == 1)
    {
        ReplaceValue(slot, value);
        r_stored = true;
        return true;
    }
    if (ZVValueGetTypeCode(slot) == kZVValueTypeCodeArray)
    {
        ZVArrayRef inner;
        r_stored = MakeSlotArrayMutable(slot, inner) && StoreRest(inner, case_sensitive, keys, key_count, value);
        return true;
    }
    // A new inner array in place of a value that is not an array.
    ZVArrayRef inner;
    if (!ZVArrayCreateMutable(inner))
    {
        r_stored = false;
        return true;
    }
    if (!StoreRest(inner, case_sensitive, keys, key_count, value))
    {
        ZVValueRelease(inner);
        r_stored = false;
        return true;
    }
    ZVValueRef old = slot;
    slot = AsValue(inner);
    ZVValueRelease(old);
    r_stored = true;
    return true;
}

// Keys of a path are names, or immutable text for the first one.
static bool StoreOnPath(ZVArrayRef array, bool case_sensitive, const ZVValueRef *keys, uint32_t key_count,
                        uint32_t first_hash, ZVValueRef value)
{
    // An immutable array may be shared: it never changes.
    if (key_count == 0 || !IsMutableFlag(array))
        return false;
    if (!Resolve(array))
        return false;

    bool stored;
    if ((IsDense(array) || (IsFresh(array) && key_count == 1)) &&
        StoreInRun(array, case_sensitive, keys, key_count, value, stored))
        return stored;
    if (!Spill(array))
        return false;

    int64_t slot;
    bool found = Lookup(array, case_sensitive, keys[0], first_hash, slot);
    if (found && key_count == 1)
    {
        ReplaceValue(EntryAt(array, uint32_t(slot)).value, value);
        return true;
    }
    if (found && ZVValueGetTypeCode(EntryAt(array, uint32_t(slot)).value) == kZVValueTypeCodeArray)
    {
        ZVArrayRef inner;
        if (!MakeSlotArrayMutable(EntryAt(array, uint32_t(slot)).value, inner))
            return false;
        return StoreRest(inner, case_sensitive, keys, key_count, value);
    }

    if (!found && !ClaimSlot(array, keys[0], first_hash, slot))
        return false;

    if (key_count == 1)
    {
        Place(array, slot, first_hash, ZVValueRetain(keys[0]), ZVValueRetain(value));
        return true;
    }

    // A new inner array for the rest of the path, in place of a value that is not an array.
    ZVArrayRef inner;
    if (!ZVArrayCreateMutable(inner))
        return false;
    if (!StoreRest(inner, case_sensitive, keys, key_count, value))
    {
        ZVValueRelease(inner);
        return false;
    }
    if (found)
    {
        ZVValueRef old = EntryAt(array, uint32_t(slot)).value;
        EntryAt(array, uint32_t(slot)).value = AsValue(inner);
        ZVValueRelease(old);
    }
    else
    {
        Place(array, slot, first_hash, ZVValueRetain(keys[0]), AsValue(inner));
    }
    return true;
}

bool ZVArrayStoreElementOnPath(ZVArrayRef array, bool case_sensitive, const ZVNameRef *keys, uint32_t key_count,
                               ZVValueRef value)
{
    return key_count != 0 && StoreOnPath(array, case_sensitive, AsKeys(keys), key_count, __ZVNameHash(keys[0]), value);
}

bool ZVArrayStoreElementWithText(ZVArrayRef array, bool case_sensitive, ZVStringRef key, uint32_t hash,
                                 ZVValueRef value)
{
    ZVStringRef text;
    if (!ZVStringCopy(key, text))
        return false;
    ZVValueRef held = reinterpret_cast<ZVValueRef>(text);
    bool stored = StoreOnPath(array, case_sensitive, &held, 1, hash, value);
    ZVValueRelease(text);
    return stored;
}

bool ZVArrayStoreElementWithNativeChars(ZVArrayRef array, bool case_sensitive, const char_t *chars, uint32_t count,
                                        uint32_t hash, ZVValueRef value)
{
    if (!IsMutableFlag(array) || !Resolve(array))
        return false;
    ZVStringRef text;
    if (IsDense(array) || IsFresh(array))
    {
        // A run takes the store as its text's.
        if (!ZVStringCreateWithNativeChars(chars, count, text))
            return false;
        bool stored = ZVArrayStoreElementWithText(array, case_sensitive, text, hash, value);
        ZVValueRelease(text);
        return stored;
    }
    // A key the table holds takes the new value without its text being made.
    int64_t slot;
    if (Probe(array, hash, CharsMatch{chars, count, case_sensitive}, slot))
    {
        ReplaceValue(EntryAt(array, uint32_t(slot)).value, value);
        return true;
    }
    if (!ZVStringCreateWithNativeChars(chars, count, text))
        return false;
    ZVValueRef key = reinterpret_cast<ZVValueRef>(text);
    if (!ClaimSlot(array, key, hash, slot))
    {
        ZVValueRelease(text);
        return false;
    }
    Place(array, slot, hash, key, ZVValueRetain(value));
    return true;
}

bool ZVArrayStoreElement(ZVArrayRef array, bool case_sensitive, ZVNameRef key, ZVValueRef value)
{
    return ZVArrayStoreElementOnPath(array, case_sensitive, &key, 1, value);
}

bool ZVArrayStoreElementWithIndex(ZVArrayRef array, int32_t index, ZVValueRef value)
{
    // The next key of a run, or one of its keys, needs no name.
    if (IsMutableFlag(array) && index >= 1 && uint32_t(index) < kRunLimit)
    {
        if (!Resolve(array))
            return false;
        if ((IsDense(array) || IsFresh(array)) && uint32_t(index) <= array->count + 1)
        {
            if (uint32_t(index) > array->count)
                return AppendToRun(array, value);
            ReplaceValue(array->values[index - 1], value);
            return true;
        }
        // A key the table holds takes the new value without a name.
        ZVValueRef *found = IsDense(array) ? nullptr : FindIndexInTable(array, uint32_t(index));
        if (found != nullptr)
        {
            ReplaceValue(*found, value);
            return true;
        }
    }
    ZVNameRef key;
    if (!ZVNameCreateWithInteger(index, key))
        return false;
    bool stored = ZVArrayStoreElementOnPath(array, true, &key, 1, value);
    ZVValueRelease(key);
    return stored;
}

bool ZVArrayRemoveElementOnPath(ZVArrayRef array, bool case_sensitive, const ZVNameRef *keys, uint32_t key_count)
{
    if (!IsMutableFlag(array))
        return false;
    if (key_count == 0)
        return true;
    // An absent element needs no change, so an indirect array is resolved only when found.
    uint32_t hash = __ZVNameHash(keys[0]);
    ZVValueRef *found = FindValue(Direct(array), case_sensitive, AsKeys(keys)[0], hash);
    if (found == nullptr)
        return true;
    if (key_count > 1 && ZVValueGetTypeCode(*found) != kZVValueTypeCodeArray)
        return true;
    if (!Resolve(array))
        return false;
    if (key_count > 1)
    {
        ZVArrayRef inner;
        if (!MakeSlotArrayMutable(*FindValue(array, case_sensitive, AsKeys(keys)[0], hash), inner))
            return false;
        return ZVArrayRemoveElementOnPath(inner, case_sensitive, keys + 1, key_count - 1);
    }
    // A removal leaves the table of a run as its own stores and this removal would.
    if (!Spill(array))
        return false;
    int64_t slot;
    Lookup(array, case_sensitive, AsKeys(keys)[0], hash, slot);
    ZVArraySlot &removed = array->slots[slot];
    ZVArrayEntry entry = array->entries[removed.entry - 1];
    array->entries[removed.entry - 1] = ZVArrayEntry{nullptr, nullptr};
    // The last entry made leaves no hole.
    if (removed.entry == array->used)
        array->used--;
    removed.entry = kRemovedSlot;
    array->count--;
    ZVValueRelease(entry.key);
    ZVValueRelease(entry.value);
    uint32_t index = GetIndex(array);
    if (index > 2 && array->count < ZVHashTableThresholds[index - 2])
        Resize(array, array->count); // a failed shrink leaves a sound, larger table
    return true;
}

bool ZVArrayRemoveElement(ZVArrayRef array, bool case_sensitive, ZVNameRef key)
{
    return ZVArrayRemoveElementOnPath(array, case_sensitive, &key, 1);
}

// ---- Copies -----------------------------------------------------------------------------

bool ZVArrayCopy(ZVArrayRef array, ZVArrayRef &copy)
{
    if (!IsMutableFlag(array))
    {
        copy = ZVValueRetain(array);
        return true;
    }
    if (!IsIndirect(array) && !(FreezeValues(array) && MakeIndirect(array)))
        return false;
    copy = ZVValueRetain(array->target);
    return true;
}

bool ZVArrayCopyAndRelease(ZVArrayRef array, ZVArrayRef &copy)
{
    if (!IsMutableFlag(array))
    {
        copy = array;
        return true;
    }
    if (IsIndirect(array))
    {
        copy = ZVValueRetain(array->target);
        ZVValueRelease(array);
        return true;
    }
    if (!FreezeValues(array))
    {
        ZVValueRelease(array);
        return false;
    }
    if (HeldOnlyByCaller(array))
    {
        array->flags &= ~kZVArrayFlagMutable;
        copy = array;
        return true;
    }
    if (!MakeIndirect(array))
    {
        ZVValueRelease(array);
        return false;
    }
    copy = ZVValueRetain(array->target);
    ZVValueRelease(array);
    return true;
}

bool ZVArrayMutableCopy(ZVArrayRef array, ZVArrayRef &copy)
{
    if (!IsMutableFlag(array))
        return CreateIndirectOver(array, copy);
    if (!IsIndirect(array) && !(FreezeValues(array) && MakeIndirect(array)))
        return false;
    return CreateIndirectOver(array->target, copy);
}

bool ZVArrayMutableCopyAndRelease(ZVArrayRef array, ZVArrayRef &copy)
{
    if (HeldOnlyByCaller(array))
    {
        array->flags |= kZVArrayFlagMutable;
        copy = array;
        return true;
    }
    bool copied = ZVArrayMutableCopy(array, copy);
    ZVValueRelease(array);
    return copied;
}
