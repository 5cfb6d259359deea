// Unique names and the process-wide name table. There is one name record per exact text.
// Names whose texts are equal under normalisation and case folding form a caseless group: the
// group's first-created name is its key, every other member holds a reference on the key, and
// a group's names stand together in their bucket chain, key first. A caseless comparison of two
// names is then a comparison of their keys.

#include "foundation/name.h"

#include <charconv>
#include <cstring>

#include "foundation/memory.h"
#include "foundation/native_chars.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_private.h"
#include "foundation/value.h"

struct __ZVName : __ZVValue
{
    ZVNameRef next;     // next name in the bucket chain
    ZVNameRef key;      // the group key (the name itself for a group's first name)
    ZVStringRef string; // immutable copy of the text
    uint32_t hash;      // caseless hash (normalised and case-folded) of the text
};

// A name handed out by ZVNameLookupCString holds one reference that is never given back.
static const uint32_t kNameFlagConstant = 1u << 0;
// The name stands in the current table. Names that outlive a finalise are no longer in any
// table: their teardown then leaves the table alone.
static const uint32_t kNameFlagLinked = 1u << 1;

static const uint32_t kInitialCapacity = 1024;

static ZVNameRef *s_buckets = nullptr;
static uint32_t s_capacity = 0;
static uint32_t s_group_count = 0;

// The names handed out by ZVNameLookupCString, each holding its one kept reference. Callers
// keep them (often in statics) to the end of the program, across a finalise and a later
// initialise, which enters them into the new table again.
static ZVNameRef *s_constants = nullptr;
static uint32_t s_constant_count = 0;
static uint32_t s_constant_capacity = 0;

ZVNameRef ZVEmptyName = nullptr;

static inline uint32_t BucketOf(uint32_t hash, uint32_t capacity) { return hash & (capacity - 1); }

// ---- Table growth -------------------------------------------------------------------------

// Doubles the bucket array. Each old chain is cut into runs of entries bound for the same new
// bucket; a run bound for the upper half moves, as a whole and in order, to the front of its
// new bucket. A group shares one hash, so it stays together. On failure nothing changes.
static void Double()
{
    uint32_t old_capacity = s_capacity;
    uint32_t new_capacity;
    if (!ZVMemoryCheckedAdd(old_capacity, old_capacity, new_capacity))
        return;
    ZVNameRef *buckets = s_buckets;
    uint32_t count = old_capacity;
    if (!ZVMemoryResizeArray(new_capacity, buckets, count))
        return;
    for (uint32_t i = 0; i < old_capacity; i++)
    {
        // The names of a large table lie apart: the heads of the buckets ahead are fetched early.
        if (i + 16 < old_capacity && buckets[i + 16] != nullptr)
            __builtin_prefetch(buckets[i + 16]);
        ZVNameRef *link = &buckets[i];
        while (*link != nullptr)
        {
            ZVNameRef first = *link;
            uint32_t target = BucketOf(first->hash, new_capacity);
            ZVNameRef last = first;
            while (last->next != nullptr && BucketOf(last->next->hash, new_capacity) == target)
                last = last->next;
            if (target == i)
            {
                link = &last->next;
                continue;
            }
            *link = last->next;
            last->next = buckets[target];
            buckets[target] = first;
        }
    }
    s_buckets = buckets;
    s_capacity = new_capacity;
}

// Halves the bucket array: every chain of the upper half moves to the front of the bucket of
// the lower half it now belongs to. A failed shrink keeps the larger block, which still serves.
static void Halve()
{
    uint32_t half = s_capacity / 2;
    for (uint32_t j = half; j < s_capacity; j++)
    {
        ZVNameRef first = s_buckets[j];
        if (first == nullptr)
            continue;
        ZVNameRef last = first;
        while (last->next != nullptr)
            last = last->next;
        uint32_t target = j - half;
        last->next = s_buckets[target];
        s_buckets[target] = first;
        s_buckets[j] = nullptr;
    }
    ZVNameRef *buckets = s_buckets;
    uint32_t count = s_capacity;
    if (ZVMemoryResizeArray(half, buckets, count))
        s_buckets = buckets;
    s_capacity = half;
}

// ---- Lookup and creation ------------------------------------------------------------------

// Puts a new group's key at the front of its bucket. A failed doubling still enters the group:
// the table then holds more groups than buckets, which only lengthens the chains, and the next
// new group tries again.
static void EnterKey(ZVNameRef key)
{
    if (s_group_count >= s_capacity)
        Double();
    uint32_t bucket = BucketOf(key->hash, s_capacity);
    key->next = s_buckets[bucket];
    s_buckets[bucket] = key;
    key->flags |= kNameFlagLinked;
    s_group_count += 1;
}

// Puts a name directly after its group's key, which is in the table.
static void EnterMember(ZVNameRef name)
{
    name->next = name->key->next;
    name->key->next = name;
    name->flags |= kNameFlagLinked;
}

// The key of the caseless group of the string, or nullptr.
static ZVNameRef FindGroup(ZVStringRef string, uint32_t hash)
{
    if (s_buckets == nullptr)
        return nullptr;
    ZVNameRef entry = s_buckets[BucketOf(hash, s_capacity)];
    while (entry != nullptr)
    {
        ZVNameRef key = entry->key;
        if (key->hash == hash && ZVStringIsEqualTo(string, key->string, kZVStringOptionCompareFolded))
            return key;
        // Skip the group.
        while (entry != nullptr && entry->key == key)
            entry = entry->next;
    }
    return nullptr;
}

static bool CreateWithHash(ZVStringRef string, uint32_t hash, ZVNameRef &r_name);

bool ZVNameCreate(ZVStringRef string, ZVNameRef &r_name)
{
    if (ZVStringGetLength(string) == 0 && ZVEmptyName != nullptr)
    {
        r_name = ZVValueRetain(ZVEmptyName);
        return true;
    }
    if (s_buckets == nullptr)
        return false;

    return CreateWithHash(string, ZVStringHash(string, kZVStringOptionCompareFolded), r_name);
}

bool __ZVNameCreateWithHash(ZVStringRef string, uint32_t hash, ZVNameRef &r_name)
{
    if (ZVStringGetLength(string) == 0 || s_buckets == nullptr)
        return ZVNameCreate(string, r_name);
    return CreateWithHash(string, hash, r_name);
}

static ZVNameRef FindNative(const char_t *chars, uint32_t count, uint32_t hash);
static bool CreateInGroup(ZVStringRef string, uint32_t hash, ZVNameRef &r_name);

// The name of the text whose caseless hash is known.
static bool CreateWithHash(ZVStringRef string, uint32_t hash, ZVNameRef &r_name)
{
    // Native text finds its own name by one exact comparison, without the caseless one that
    // finds the group first.
    if (ZVStringIsNative(string))
    {
        ZVNameRef found = FindNative(ZVStringGetNativeCharPointer(string), ZVStringGetLength(string), hash);
        if (found != nullptr)
        {
            r_name = ZVValueRetain(found);
            return true;
        }
    }
    return CreateInGroup(string, hash, r_name);
}

// The name of exactly the text in the group of the key (none), or nullptr.
static ZVNameRef FindInGroup(ZVNameRef key, ZVStringRef string)
{
    for (ZVNameRef name = key; name != nullptr && name->key == key; name = name->next)
        if (ZVStringIsEqualTo(string, name->string, kZVStringOptionCompareExact))
            return name;
    return nullptr;
}

// Enters a new name, its string and hash set, into the group of the key, or as the key of a group
// of its own when there is none.
static void EnterIntoGroup(ZVNameRef name, ZVNameRef key)
{
    if (key != nullptr)
    {
        name->key = ZVValueRetain(key);
        EnterMember(name);
    }
    else
    {
        name->key = name;
        EnterKey(name);
    }
}

// The name of the text in its caseless group, made when the group has none of the exact text.
static bool CreateInGroup(ZVStringRef string, uint32_t hash, ZVNameRef &r_name)
{
    ZVNameRef key = FindGroup(string, hash);
    if (ZVNameRef found = FindInGroup(key, string))
    {
        r_name = ZVValueRetain(found);
        return true;
    }

    ZVNameRef name;
    if (!ZVValueCreate(kZVValueTypeCodeName, name))
        return false;
    if (!ZVStringCopy(string, name->string))
    {
        // Not entered yet: the teardown leaves the table alone for a name without a string.
        ZVValueRelease(name);
        return false;
    }
    name->hash = hash;
    EnterIntoGroup(name, key);
    r_name = name;
    return true;
}

bool ZVNameCreateAndRelease(ZVStringRef string, ZVNameRef &r_name)
{
    if (!ZVNameCreate(string, r_name))
        return false;
    ZVValueRelease(string);
    return true;
}

// A name with the text shares the caseless hash of the chars, so only its bucket is searched.
static ZVNameRef FindNative(const char_t *chars, uint32_t count, uint32_t hash)
{
    for (ZVNameRef name = s_buckets[BucketOf(hash, s_capacity)]; name != nullptr; name = name->next)
        if (name->hash == hash && ZVStringIsNative(name->string) &&
            ZVNativeIsEqual(ZVStringGetNativeCharPointer(name->string), ZVStringGetLength(name->string), chars, count))
            return name;
    return nullptr;
}

ZVNameRef ZVNameFindWithNativeChars(const char_t *chars, uint32_t count)
{
    if (count == 0)
        return ZVEmptyName;
    if (s_buckets == nullptr)
        return nullptr;
    return FindNative(chars, count, ZVNativeHash(chars, count, kZVStringOptionCompareFolded));
}

bool ZVNameCreateWithInteger(int32_t number, ZVNameRef &r_name)
{
    char text[16];
    std::to_chars_result made = std::to_chars(text, text + sizeof text, number);
    return ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(text), uint32_t(made.ptr - text), r_name);
}

bool ZVNameCreateWithNativeChars(const char_t *chars, uint32_t count, ZVNameRef &r_name)
{
    if (count == 0 || s_buckets == nullptr)
    {
        ZVStringRef string;
        if (!ZVStringCreateWithNativeChars(chars, count, string))
            return false;
        bool ok = ZVNameCreate(string, r_name);
        ZVValueRelease(string);
        return ok;
    }
    // An existing name is found without making its text first; a new one is hashed once.
    uint32_t hash = ZVNativeHash(chars, count, kZVStringOptionCompareFolded);
    ZVNameRef found = FindNative(chars, count, hash);
    if (found != nullptr)
    {
        r_name = ZVValueRetain(found);
        return true;
    }
    ZVStringRef string;
    if (!ZVStringCreateWithNativeChars(chars, count, string))
        return false;
    bool ok = CreateInGroup(string, hash, r_name);
    ZVValueRelease(string);
    return ok;
}

bool ZVNameCreateWithChars(const unichar_t *chars, uint32_t count, ZVNameRef &r_name)
{
    ZVStringRef string;
    if (!ZVStringCreateWithChars(chars, count, string))
        return false;
    bool ok = ZVNameCreate(string, r_name);
    ZVValueRelease(string);
    return ok;
}

ZVNameRef ZVNameLookupCString(const char *cstring)
{
    ZVStringRef string = ZVStringConstant(cstring);
    ZVNameRef name;
    if (string == nullptr || !ZVNameCreate(string, name))
        return nullptr;
    // The empty name is the library's own constant.
    if (name == ZVEmptyName)
    {
        name->references -= 1;
        return name;
    }
    // The first lookup keeps its reference until the library is finalised; later ones give
    // theirs back, so that repeated lookups do not pile up references.
    if ((name->flags & kNameFlagConstant) != 0)
    {
        name->references -= 1;
        return name;
    }
    name->flags |= kNameFlagConstant;
    if (s_constant_count == s_constant_capacity)
    {
        uint32_t capacity = s_constant_capacity;
        ZVNameRef *constants = s_constants;
        if (ZVMemoryResizeArray(capacity == 0 ? 64 : capacity * 2, constants, capacity))
        {
            s_constants = constants;
            s_constant_capacity = capacity;
        }
    }
    // Without room the name simply stays alive.
    if (s_constant_count < s_constant_capacity)
        s_constants[s_constant_count++] = name;
    return name;
}

// A new name and its string, made in place in one block that is never freed.
struct ConstantRecord
{
    __ZVName name;
    __ZVString string;
};

bool ZVNameCreateConstants(const ZVNameConstantRow *rows, uint32_t count)
{
    // Room to keep every name at once, and one block for all the records and texts.
    size_t text_bytes = 0;
    for (uint32_t i = 0; i < count; i++)
        text_bytes += strlen(rows[i].text) + 1;
    uint32_t capacity = s_constant_capacity;
    ZVNameRef *constants = s_constants;
    void *block = nullptr;
    if (s_buckets == nullptr || s_constant_count + count < s_constant_count ||
        (s_constant_count + count > capacity &&
         !ZVMemoryResizeArray(s_constant_count + count, constants, capacity)))
        return false;
    s_constants = constants;
    s_constant_capacity = capacity;
    // Each record is cleared as it is made: the block is not cleared whole first.
    if (!ZVMemoryAllocate(sizeof(ConstantRecord) * count + text_bytes, block))
        return false;
    ConstantRecord *records = static_cast<ConstantRecord *>(block);
    char_t *texts = reinterpret_cast<char_t *>(records + count);
    uint32_t made = 0;

    for (uint32_t i = 0; i < count; i++)
    {
        if (*rows[i].name != nullptr)
            continue;
        const char_t *chars = reinterpret_cast<const char_t *>(rows[i].text);
        uint32_t length = uint32_t(strlen(rows[i].text));
        uint32_t hash = ZVNativeHash(chars, length, kZVStringOptionCompareFolded);
        ZVNameRef found = length == 0 ? ZVEmptyName : FindNative(chars, length, hash);
        if (found != nullptr)
        {
            *rows[i].name = ZVValueRetain(found);
            continue;
        }

        ConstantRecord &record = records[made++];
        record = ConstantRecord{};
        memcpy(texts, chars, length);
        texts[length] = 0;
        ZVStringRef string = &record.string;
        string->references = 1;
        string->flags = kZVValueTypeCodeString << kZVValueFlagTypeCodeShift | kZVStringFlagFacts;
        string->native = texts;
        string->length = length;
        texts += length + 1;

        ZVNameRef name = &record.name;
        // The caller's reference and the one kept, which never goes: the records stay.
        name->references = 2;
        name->flags = kZVValueTypeCodeName << kZVValueFlagTypeCodeShift;
        name->string = string;
        name->hash = hash;
        // A name of another case or form already made puts this one in its group; one of the
        // same text in other storage is the name.
        ZVNameRef key = FindGroup(string, hash);
        if (ZVNameRef same = FindInGroup(key, string))
        {
            *rows[i].name = ZVValueRetain(same);
            made--;
            continue;
        }
        EnterIntoGroup(name, key);
        // Kept like a name handed out by ZVNameLookupCString (the room is there).
        name->flags |= kNameFlagConstant;
        s_constants[s_constant_count++] = name;
        *rows[i].name = name;
    }
    // Every text was a name already: the block holds nothing.
    if (made == 0)
        ZVMemoryDelete(block);
    return true;
}

ZVNameRef ZVNameFind(ZVStringRef string)
{
    return FindGroup(string, ZVStringHash(string, kZVStringOptionCompareFolded));
}

ZVNameRef ZVNameGetKey(ZVNameRef name) { return name->key; }
ZVStringRef ZVNameGetString(ZVNameRef name) { return name->string; }
bool ZVNameIsEmpty(ZVNameRef name) { return name == ZVEmptyName; }
bool ZVNameIsIdentical(ZVNameRef a, ZVNameRef b) { return a == b; }
bool ZVNameIsEqualToCaseless(ZVNameRef a, ZVNameRef b) { return a == b || a->key == b->key; }

// ---- Value operations ---------------------------------------------------------------------

uint32_t __ZVNameHash(ZVNameRef name) { return name->hash; }

bool __ZVNameCopyDescription(ZVNameRef name, ZVStringRef &r_string) { return ZVStringCopy(name->string, r_string); }

void __ZVNamePrefetch(ZVNameRef name)
{
    __builtin_prefetch(name->string);
    if (s_buckets != nullptr)
        __builtin_prefetch(&s_buckets[BucketOf(name->hash, s_capacity)]);
}

void __ZVNameDestroy(ZVNameRef name)
{
    if (name->string == nullptr)
        return;
    bool linked = (name->flags & kNameFlagLinked) != 0 && s_buckets != nullptr;
    if (linked)
    {
        ZVNameRef *link = &s_buckets[BucketOf(name->hash, s_capacity)];
        while (*link != nullptr && *link != name)
            link = &(*link)->next;
        if (*link == name)
            *link = name->next;
    }
    if (name->key == name)
    {
        if (linked)
        {
            if (s_group_count > 0)
                s_group_count -= 1;
            if (s_capacity > kInitialCapacity && (uint64_t(s_group_count) * 16) / s_capacity < 5)
                Halve();
        }
    }
    else
        ZVValueRelease(name->key);
    ZVValueRelease(name->string);
    name->string = nullptr;
}

// ---- Library steps ------------------------------------------------------------------------

bool ZVNameInitialize(void)
{
    ZVNameRef *buckets;
    if (!ZVMemoryNewArray(kInitialCapacity, buckets))
        return false;
    s_buckets = buckets;
    s_capacity = kInitialCapacity;
    s_group_count = 0;
    ZVNameRef empty;
    if (!ZVNameCreate(ZVEmptyString, empty))
    {
        ZVMemoryDeleteArray(s_buckets);
        s_buckets = nullptr;
        s_capacity = 0;
        return false;
    }
    ZVEmptyName = empty;
    // The empty name's group is not counted.
    s_group_count = 0;

    // Names looked up from C strings before a finalise come back into the table, each after
    // its key (which it holds, so the key is alive too).
    for (uint32_t i = 0; i < s_constant_count; i++)
    {
        ZVNameRef name = s_constants[i];
        if ((name->key->flags & kNameFlagLinked) == 0)
            EnterKey(name->key);
        if ((name->flags & kNameFlagLinked) == 0)
            EnterMember(name);
    }
    return true;
}

void ZVNameFinalize(void)
{
    ZVNameRef empty = ZVEmptyName;
    ZVEmptyName = nullptr;
    ZVValueRelease(empty);
    // Names still held elsewhere leave the table that goes.
    for (uint32_t i = 0; s_buckets != nullptr && i < s_capacity; i++)
        for (ZVNameRef name = s_buckets[i]; name != nullptr;)
        {
            ZVNameRef next = name->next;
            name->next = nullptr;
            name->flags &= ~kNameFlagLinked;
            name = next;
        }
    ZVMemoryDeleteArray(s_buckets);
    s_buckets = nullptr;
    s_capacity = 0;
    s_group_count = 0;
}

uint32_t __ZVNameTableGetCapacity(void) { return s_capacity; }
uint32_t __ZVNameTableGetGroupCount(void) { return s_group_count; }
