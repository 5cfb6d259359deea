// The value core: every value record comes from here and returns here. Records of the common
// kinds are pooled per kind so that short-lived strings, names and numbers cost no allocator
// call; hash, equality, description and copy dispatch on the type code; interned values live in
// one open-addressing table that holds no references of its own.
#include "foundation/value.h"
#include "foundation/unicode.h"

#include <cmath>
#include <cstring>

#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/list.h"
#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/set.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"

ZVNullRef ZVNull = nullptr;
ZVBooleanRef ZVTrue = nullptr;
ZVBooleanRef ZVFalse = nullptr;

const uint32_t ZVHashTableCapacities[kZVHashTableCapacityCount] = {
    0, 3, 7, 13, 23, 41, 71, 127, 191, 251, 383, 631, 1087, 1723, 2803, 4523, 7351, 11959, 19447, 31231,
    50683, 81919, 132607, 214519, 346607, 561109, 907759, 1468927, 2376191, 3845119, 6221311, 10066421,
    16287743, 26354171, 42641881, 68996069, 111638519, 180634607, 292272623, 472907251,
};
const uint32_t ZVHashTableThresholds[kZVHashTableCapacityCount] = {
    0, 3, 6, 11, 19, 32, 52, 85, 118, 155, 237, 390, 672, 1065, 1732, 2795, 4543, 7391, 12019, 19302,
    31324, 50629, 81956, 132580, 214215, 346784, 561026, 907847, 1468567, 2376414, 3844982, 6221390,
    10066379, 16287773, 26354132, 42641916, 68996399, 111638327, 180634415, 292272755,
};

// ---- Error hook -------------------------------------------------------------------------

static uint32_t s_last_error = kZVErrorNone;
static ZVFoundationErrorHandler s_error_handler = nullptr;

void ZVErrorRecord(uint32_t code)
{
    if (s_error_handler != nullptr)
        s_error_handler(code);
    s_last_error = code;
}

uint32_t ZVErrorFetch()
{
    uint32_t code = s_last_error;
    s_last_error = kZVErrorNone;
    return code;
}

bool ZVErrorIsPending() { return s_last_error != kZVErrorNone; }

void ZVErrorSetHandler(ZVFoundationErrorHandler handler) { s_error_handler = handler; }

// ---- Hashes -----------------------------------------------------------------------------

static const uint32_t kGoldenRatio = 0x9E3779B1u;

uint32_t ZVHashInteger(int32_t i)
{
    // The magnitude in unsigned arithmetic, so the most negative int32 is itself.
    uint32_t magnitude = i < 0 ? 0u - uint32_t(i) : uint32_t(i);
    return magnitude * kGoldenRatio;
}

uint32_t ZVHashDouble(double x)
{
    // Infinities and NaN have no integral part to hash; NaN equals every number anyway.
    if (!std::isfinite(x))
        return 0;
    double a = std::fabs(x);
    double b = std::floor(a + 0.5);
    uint32_t whole = ZVWholeRemainder(b, 4294967295u);
    uint32_t fraction = uint32_t(int64_t((a - b) * -4294967295.0));
    return whole * kGoldenRatio - fraction;
}

uint32_t ZVHashBytes(const void *bytes, size_t count)
{
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    uint32_t h = 0;
    for (size_t i = 0; i < count; i++)
    {
        h = (h << 4) + p[i];
        uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

// ---- Free lists -------------------------------------------------------------------------

// Codes 0 to 7 are pooled; a pooled record's first word links to the next one (under
// AddressSanitizer the list holds the links instead, see below).
static const uint32_t kPooledKindCount = 8;
static const uint32_t kPoolLimit = 32;

struct PooledRecord
{
    PooledRecord *next;
};

#if defined(__SANITIZE_ADDRESS__)
#define ZV_VALUE_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_VALUE_POOL_POISON 1
#endif
#endif

#ifdef ZV_VALUE_POOL_POISON
#include <sanitizer/asan_interface.h>

// Under AddressSanitizer a pooled record is poisoned whole, its count included, so that a use
// after its last release is reported instead of reaching the record the next creation gets. The
// links then stay in the list, since the leak checker follows no pointer held in poisoned memory;
// the list is a ring taken oldest first, so that a record stays poisoned as long as it can.
struct FreeList
{
    PooledRecord *records[kPoolLimit];
    uint32_t start;
    uint32_t count;
};

static inline bool FreeListHasRecord(const FreeList &list) { return list.count > 0; }

static inline PooledRecord *FreeListTake(FreeList &list, size_t record_size)
{
    PooledRecord *pooled = list.records[list.start];
    list.start = (list.start + 1) % kPoolLimit;
    list.count -= 1;
    ASAN_UNPOISON_MEMORY_REGION(pooled, record_size);
    return pooled;
}

static inline void FreeListPut(FreeList &list, PooledRecord *pooled, size_t pooled_size)
{
    ASAN_POISON_MEMORY_REGION(pooled, pooled_size);
    list.records[(list.start + list.count) % kPoolLimit] = pooled;
    list.count += 1;
}
#else
struct FreeList
{
    PooledRecord *first;
    uint32_t count;
};

static inline bool FreeListHasRecord(const FreeList &list) { return list.first != nullptr; }

static inline PooledRecord *FreeListTake(FreeList &list, size_t record_size)
{
    PooledRecord *pooled = list.first;
    list.first = pooled->next;
    list.count -= 1;
    return pooled;
}

static inline void FreeListPut(FreeList &list, PooledRecord *pooled, size_t pooled_size)
{
    pooled->next = list.first;
    list.first = pooled;
    list.count += 1;
}
#endif

// A static array, so it outlives finalise: records released after it still have a home.
static FreeList s_free_lists[kPooledKindCount];

// The smallest record ever allocated per kind: a pooled record is reused only for a request that
// fits it, whatever sizes the kind's file asks for.
static size_t s_pooled_size[kPooledKindCount];

uint32_t __ZVValuePoolGetCount(ZVValueTypeCode code) { return code < kPooledKindCount ? s_free_lists[code].count : 0; }

bool ZVValueCreate(ZVValueTypeCode code, size_t record_size, ZVValueRef &value)
{
    if (record_size < sizeof(__ZVValue))
        record_size = sizeof(__ZVValue);

    void *record = nullptr;
    if (code < kPooledKindCount && FreeListHasRecord(s_free_lists[code]) && record_size <= s_pooled_size[code])
    {
        PooledRecord *pooled = FreeListTake(s_free_lists[code], record_size);
        memset(pooled, 0, record_size);
        record = pooled;
    }
    else
    {
        // A pooled record must hold the link.
        size_t size = record_size < sizeof(PooledRecord) ? sizeof(PooledRecord) : record_size;
        if (!ZVMemoryNewRecord(size, record))
            return false;
        if (code < kPooledKindCount && (s_pooled_size[code] == 0 || size < s_pooled_size[code]))
            s_pooled_size[code] = size;
    }

    ZVValueRef v = static_cast<ZVValueRef>(record);
    v->references = 1;
    v->flags = code << kZVValueFlagTypeCodeShift;
    value = v;
    return true;
}

bool ZVValueCreateCustom(const ZVValueCustomTypeInfo *type_info, size_t payload_size, ZVCustomValueRef &value)
{
    size_t size;
    if (__builtin_add_overflow(sizeof(__ZVCustomValue), payload_size, &size))
        return ZVErrorReport(kZVErrorOutOfMemory);
    void *record;
    if (!ZVMemoryNewRecord(size, record))
        return false;
    ZVCustomValueRef v = static_cast<ZVCustomValueRef>(record);
    v->references = 1;
    v->flags = kZVValueTypeCodeCustom << kZVValueFlagTypeCodeShift;
    v->type_info = type_info;
    value = v;
    return true;
}

void ZVValueRelease(ZVValueRef value)
{
    if (value == nullptr)
        return;
    value->references -= 1;
    if (value->references == 0)
        ZVValueDestroy(value);
}

// ---- Unique-value table -----------------------------------------------------------------

struct UniqueSlot
{
    uint32_t hash;
    ZVValueRef value;
};

static ZVValueRef const kRemoved = reinterpret_cast<ZVValueRef>(~uintptr_t(0));

static struct
{
    uint8_t capacity_index;
    UniqueSlot *slots;
    uint32_t count;
} s_unique;

uint32_t __ZVValueUniqueTableGetCapacity() { return ZVHashTableCapacities[s_unique.capacity_index]; }
uint32_t __ZVValueUniqueTableGetCount() { return s_unique.count; }

static bool IsLive(const UniqueSlot &slot) { return slot.value != nullptr && slot.value != kRemoved; }

// The slot for a value: its live entry, or the place to store it; false when there is none.
static bool ProbeUnique(ZVValueRef value, uint32_t hash, uint32_t &index)
{
    uint32_t capacity = ZVHashTableCapacities[s_unique.capacity_index];
    if (capacity == 0)
        return false;
    uint32_t i = hash % capacity;
    bool have_removed = false;
    uint32_t removed = 0;
    for (uint32_t step = 0; step < capacity; step++)
    {
        const UniqueSlot &slot = s_unique.slots[i];
        if (slot.value == nullptr)
        {
            index = have_removed ? removed : i;
            return true;
        }
        if (slot.value == kRemoved)
        {
            if (!have_removed)
            {
                have_removed = true;
                removed = i;
            }
        }
        else if (slot.value == value || (slot.hash == hash && ZVValueIsEqualTo(value, slot.value)))
        {
            index = i;
            return true;
        }
        i = i + 1 == capacity ? 0 : i + 1;
    }
    index = removed;
    return have_removed;
}

static bool GrowUnique(int32_t by)
{
    uint32_t n = by < 0 ? 0 : uint32_t(by);
    uint64_t wanted = uint64_t(s_unique.count) + n;
    uint32_t index = 0;
    while (index < kZVHashTableCapacityCount && ZVHashTableThresholds[index] < wanted)
        index++;
    if (index == kZVHashTableCapacityCount)
        return ZVErrorReport(kZVErrorOutOfMemory);

    uint32_t capacity = ZVHashTableCapacities[index];
    UniqueSlot *slots;
    if (!ZVMemoryNewArray(capacity, slots))
        return false;

    uint32_t old_capacity = ZVHashTableCapacities[s_unique.capacity_index];
    for (uint32_t i = 0; i < old_capacity; i++)
    {
        const UniqueSlot &slot = s_unique.slots[i];
        if (!IsLive(slot))
            continue;
        uint32_t j = slot.hash % capacity;
        while (slots[j].value != nullptr)
            j = j + 1 == capacity ? 0 : j + 1;
        slots[j] = slot;
    }
    ZVMemoryDeleteArray(s_unique.slots);
    s_unique.slots = slots;
    s_unique.capacity_index = uint8_t(index);
    return true;
}

// Takes an interned value's entry out of the table, if the table still exists.
static void RemoveUnique(ZVValueRef value)
{
    value->flags &= ~kZVValueFlagInterned;
    uint32_t capacity = ZVHashTableCapacities[s_unique.capacity_index];
    if (capacity == 0)
        return;
    uint32_t i = ZVValueHash(value) % capacity;
    for (uint32_t step = 0; step < capacity; step++)
    {
        UniqueSlot &slot = s_unique.slots[i];
        if (slot.value == nullptr)
            break;
        if (slot.value == value)
        {
            slot.hash = 0;
            slot.value = kRemoved;
            s_unique.count -= 1;
            return;
        }
        i = i + 1 == capacity ? 0 : i + 1;
    }
}

bool ZVValueIsUnique(ZVValueRef value)
{
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNull:
    case kZVValueTypeCodeBoolean:
    case kZVValueTypeCodeName:
        return true;
    case kZVValueTypeCodeCustom:
        if ((reinterpret_cast<ZVCustomValueRef>(value)->type_info->flags & kZVValueCustomTypeInfoFlagUnique) != 0)
            return true;
        break;
    default:
        break;
    }
    return (value->flags & kZVValueFlagInterned) != 0;
}

static bool InterValue(ZVValueRef value, bool consume, ZVValueRef &unique)
{
    if (ZVValueIsUnique(value))
    {
        unique = consume ? value : ZVValueRetain(value);
        return true;
    }

    uint32_t hash = ZVValueHash(value);
    uint32_t index;
    if (!ProbeUnique(value, hash, index))
    {
        if (!GrowUnique(1))
            return false;
        uint32_t capacity = ZVHashTableCapacities[s_unique.capacity_index];
        index = hash % capacity;
        while (s_unique.slots[index].value != nullptr)
            index = index + 1 == capacity ? 0 : index + 1;
    }

    UniqueSlot &slot = s_unique.slots[index];
    if (IsLive(slot))
    {
        if (consume)
            ZVValueRelease(value);
        unique = ZVValueRetain(slot.value);
        return true;
    }

    // The copy is made without consuming, so that a failure leaves the caller's reference alone.
    ZVValueRef copy;
    if (!ZVValueCopyWithRelease(value, false, copy))
        return false;
    if (consume)
        ZVValueRelease(value);

    // The copy of an equal value may itself be interned already (an immutable copy shared with
    // an earlier entry); it is then the answer.
    if ((copy->flags & kZVValueFlagInterned) != 0)
    {
        unique = copy;
        return true;
    }
    copy->flags |= kZVValueFlagInterned;
    // The slot index stays valid: copying touches no table.
    s_unique.slots[index].hash = hash;
    s_unique.slots[index].value = copy;
    s_unique.count += 1;
    unique = copy;
    return true;
}

bool ZVValueInter(ZVValueRef value, ZVValueRef &unique) { return InterValue(value, false, unique); }
bool ZVValueInterAndRelease(ZVValueRef value, ZVValueRef &unique) { return InterValue(value, true, unique); }

// ---- Dispatch ---------------------------------------------------------------------------

// A value destroyed this many destructions deep, when it holds other values, waits on a list
// that the outermost destruction empties: arrays nested a million deep (a script can make them)
// are destroyed without recursing once per level.
static constexpr uint32_t kDestroyDepthLimit = 64;
static thread_local uint32_t t_destroy_depth = 0;
static thread_local ZVValueRef *t_doomed = nullptr;
static thread_local uint32_t t_doomed_count = 0, t_doomed_capacity = 0;

static bool Doom(ZVValueRef value)
{
    if (t_doomed_count == t_doomed_capacity)
    {
        uint32_t capacity = t_doomed_capacity < 64 ? 64 : t_doomed_capacity * 2;
        ZVValueRef *doomed = nullptr;
        if (capacity < t_doomed_capacity || !ZVMemoryReallocate(t_doomed, capacity * sizeof(ZVValueRef), doomed))
            return false; // then it is destroyed at once
        t_doomed = doomed;
        t_doomed_capacity = capacity;
    }
    t_doomed[t_doomed_count++] = value;
    return true;
}

static void DestroyNow(ZVValueRef value);

void ZVValueDestroy(ZVValueRef value)
{
    ZVValueTypeCode code = ZVValueGetTypeCode(value);
    if (code != kZVValueTypeCodeArray && code != kZVValueTypeCodeList && code != kZVValueTypeCodeSet &&
        code != kZVValueTypeCodeCustom)
    {
        DestroyNow(value); // holds no other value
        return;
    }
    if (t_destroy_depth >= kDestroyDepthLimit && Doom(value))
        return;
    t_destroy_depth++;
    DestroyNow(value);
    t_destroy_depth--;
    if (t_destroy_depth != 0)
        return;
    while (t_doomed_count > 0)
    {
        ZVValueRef doomed = t_doomed[--t_doomed_count];
        t_destroy_depth++;
        DestroyNow(doomed);
        t_destroy_depth--;
    }
    if (t_doomed != nullptr)
    {
        ZVMemoryDeallocate(t_doomed);
        t_doomed = nullptr;
        t_doomed_capacity = 0;
    }
}

static void DestroyNow(ZVValueRef value)
{
    if ((value->flags & kZVValueFlagInterned) != 0)
        RemoveUnique(value);

    ZVValueTypeCode code = ZVValueGetTypeCode(value);
    switch (code)
    {
    case kZVValueTypeCodeName:
        __ZVNameDestroy(reinterpret_cast<ZVNameRef>(value));
        break;
    case kZVValueTypeCodeString:
        __ZVStringDestroy(reinterpret_cast<ZVStringRef>(value));
        break;
    case kZVValueTypeCodeData:
        __ZVDataDestroy(reinterpret_cast<ZVDataRef>(value));
        break;
    case kZVValueTypeCodeArray:
        __ZVArrayDestroy(reinterpret_cast<ZVArrayRef>(value));
        break;
    case kZVValueTypeCodeList:
        __ZVListDestroy(reinterpret_cast<ZVListRef>(value));
        break;
    case kZVValueTypeCodeSet:
        __ZVSetDestroy(reinterpret_cast<ZVSetRef>(value));
        break;
    case kZVValueTypeCodeCustom:
    {
        const ZVValueCustomTypeInfo *type_info = reinterpret_cast<ZVCustomValueRef>(value)->type_info;
        if (type_info->destroy != nullptr)
            type_info->destroy(value);
        break;
    }
    default:
        break;
    }

    if (code < kPooledKindCount && s_free_lists[code].count < kPoolLimit)
    {
        // Every record of the kind is at least the smallest size it was made with.
        FreeListPut(s_free_lists[code], reinterpret_cast<PooledRecord *>(value), s_pooled_size[code]);
        return;
    }
    ZVMemoryDeleteRecord(value);
}

uint32_t ZVValueHash(ZVValueRef value)
{
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNull:
        return 0xDEADBEEFu;
    case kZVValueTypeCodeBoolean:
        return value == ZVTrue ? 0xFEEDBEEFu : 0xDEADFEEDu;
    case kZVValueTypeCodeNumber:
    {
        ZVNumberRef number = reinterpret_cast<ZVNumberRef>(value);
        return ZVNumberIsInteger(number) ? ZVHashInteger(number->integer) : ZVHashDouble(number->real);
    }
    case kZVValueTypeCodeName:
        return __ZVNameHash(reinterpret_cast<ZVNameRef>(value));
    case kZVValueTypeCodeString:
        return ZVStringHash(reinterpret_cast<ZVStringRef>(value), kZVStringOptionCompareExact);
    case kZVValueTypeCodeData:
    {
        ZVDataRef data = reinterpret_cast<ZVDataRef>(value);
        return ZVHashBytes(ZVDataGetBytePointer(data), ZVDataGetByteCount(data));
    }
    case kZVValueTypeCodeArray:
        return ZVArrayGetCount(reinterpret_cast<ZVArrayRef>(value));
    case kZVValueTypeCodeList:
        return __ZVListHash(reinterpret_cast<ZVListRef>(value));
    case kZVValueTypeCodeSet:
        return __ZVSetHash(reinterpret_cast<ZVSetRef>(value));
    case kZVValueTypeCodeCustom:
    {
        const ZVValueCustomTypeInfo *type_info = reinterpret_cast<ZVCustomValueRef>(value)->type_info;
        return type_info->hash != nullptr ? type_info->hash(value) : 0;
    }
    default:
        return 0;
    }
}

bool ZVValueIsEqualTo(ZVValueRef a, ZVValueRef b)
{
    if (a == b)
        return true;
    ZVValueTypeCode code = ZVValueGetTypeCode(a);
    if (code != ZVValueGetTypeCode(b))
        return false;
    switch (code)
    {
    case kZVValueTypeCodeNumber:
        return ZVNumberCompare(reinterpret_cast<ZVNumberRef>(a), reinterpret_cast<ZVNumberRef>(b)) == 0;
    case kZVValueTypeCodeString:
        return ZVStringIsEqualTo(reinterpret_cast<ZVStringRef>(a), reinterpret_cast<ZVStringRef>(b),
                                 kZVStringOptionCompareExact);
    case kZVValueTypeCodeData:
        return ZVDataIsEqualTo(reinterpret_cast<ZVDataRef>(a), reinterpret_cast<ZVDataRef>(b));
    case kZVValueTypeCodeArray:
        return ZVArrayIsEqualTo(reinterpret_cast<ZVArrayRef>(a), reinterpret_cast<ZVArrayRef>(b));
    case kZVValueTypeCodeList:
        return __ZVListIsEqualTo(reinterpret_cast<ZVListRef>(a), reinterpret_cast<ZVListRef>(b));
    case kZVValueTypeCodeSet:
        return __ZVSetIsEqualTo(reinterpret_cast<ZVSetRef>(a), reinterpret_cast<ZVSetRef>(b));
    case kZVValueTypeCodeCustom:
    {
        const ZVValueCustomTypeInfo *type_info = reinterpret_cast<ZVCustomValueRef>(a)->type_info;
        return type_info == reinterpret_cast<ZVCustomValueRef>(b)->type_info && type_info->equal != nullptr &&
               type_info->equal(a, b);
    }
    default:
        // Null, booleans and names are unique: equal only when identical.
        return false;
    }
}

bool ZVValueCopyDescription(ZVValueRef value, ZVStringRef &description)
{
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNull:
        return ZVStringCreateWithCString("<null>", description);
    case kZVValueTypeCodeBoolean:
        return ZVStringCreateWithCString(value == ZVTrue ? "<true>" : "<false>", description);
    case kZVValueTypeCodeNumber:
        return ZVNumberCopyDescription(reinterpret_cast<ZVNumberRef>(value), description);
    case kZVValueTypeCodeName:
        return __ZVNameCopyDescription(reinterpret_cast<ZVNameRef>(value), description);
    case kZVValueTypeCodeString:
        return ZVStringFormat(description, "\"%@\"", value);
    case kZVValueTypeCodeSet:
        return __ZVSetCopyDescription(reinterpret_cast<ZVSetRef>(value), description);
    case kZVValueTypeCodeCustom:
    {
        const ZVValueCustomTypeInfo *type_info = reinterpret_cast<ZVCustomValueRef>(value)->type_info;
        return type_info->describe != nullptr && type_info->describe(value, description);
    }
    default:
        // Data, arrays and lists have no description.
        return false;
    }
}

template <typename T> static bool CopyKind(bool (*copy)(T *, T *&), ZVValueRef value, ZVValueRef &result)
{
    T *c;
    if (!copy(reinterpret_cast<T *>(value), c))
        return false;
    result = reinterpret_cast<ZVValueRef>(c);
    return true;
}

bool ZVValueCopyWithRelease(ZVValueRef value, bool consume, ZVValueRef &copy)
{
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeString:
        return CopyKind<__ZVString>(consume ? ZVStringCopyAndRelease : ZVStringCopy, value, copy);
    case kZVValueTypeCodeData:
        return CopyKind<__ZVData>(consume ? ZVDataCopyAndRelease : ZVDataCopy, value, copy);
    case kZVValueTypeCodeArray:
        return CopyKind<__ZVArray>(consume ? ZVArrayCopyAndRelease : ZVArrayCopy, value, copy);
    case kZVValueTypeCodeList:
        return CopyKind<__ZVList>(consume ? ZVListCopyAndRelease : ZVListCopy, value, copy);
    case kZVValueTypeCodeSet:
        return CopyKind<__ZVSet>(consume ? ZVSetCopyAndRelease : ZVSetCopy, value, copy);
    case kZVValueTypeCodeCustom:
    {
        const ZVValueCustomTypeInfo *type_info = reinterpret_cast<ZVCustomValueRef>(value)->type_info;
        if (type_info->copy != nullptr)
            return type_info->copy(value, consume, copy);
        break;
    }
    default:
        break;
    }
    copy = consume ? value : ZVValueRetain(value);
    return true;
}

bool ZVValueCopy(ZVValueRef value, ZVValueRef &copy) { return ZVValueCopyWithRelease(value, false, copy); }
bool ZVValueCopyAndRelease(ZVValueRef value, ZVValueRef &copy) { return ZVValueCopyWithRelease(value, true, copy); }

// ---- Library ----------------------------------------------------------------------------

bool ZVValueInitialize()
{
    // The free lists are static and keep the records pooled by an earlier run of the library.
    if (!ZVValueCreate(kZVValueTypeCodeNull, sizeof(__ZVValue), ZVNull))
        return false;
    if (!ZVValueCreate(kZVValueTypeCodeBoolean, sizeof(__ZVValue), ZVTrue))
        return false;
    if (!ZVValueCreate(kZVValueTypeCodeBoolean, sizeof(__ZVValue), ZVFalse))
        return false;
    s_unique.capacity_index = 0;
    s_unique.slots = nullptr;
    s_unique.count = 0;
    return GrowUnique(1);
}

void ZVValueFinalize()
{
    // The entries belong to their holders; a value released after this finds no table and only
    // drops its interned mark.
    ZVMemoryDeleteArray(s_unique.slots);
    s_unique.slots = nullptr;
    s_unique.capacity_index = 0;
    s_unique.count = 0;

    ZVValueRelease(ZVFalse);
    ZVValueRelease(ZVTrue);
    ZVValueRelease(ZVNull);
    ZVFalse = nullptr;
    ZVTrue = nullptr;
    ZVNull = nullptr;
}

// Initialise may be nested (a test's set-up inside a program that initialised already); only the
// outermost pair does the work.
static uint32_t s_initialize_depth = 0;

bool ZVFoundationInitialize()
{
    if (s_initialize_depth > 0)
    {
        s_initialize_depth += 1;
        return true;
    }
    if (!ZVUnicodeInitialize() || !ZVValueInitialize() || !ZVStringInitialize() || !ZVNameInitialize() || !ZVArrayInitialize() ||
        !ZVListInitialize() || !ZVSetInitialize() || !ZVDataInitialize() || !ZVLocaleInitialize())
        return false;
    s_initialize_depth = 1;
    return true;
}

void ZVFoundationFinalize()
{
    if (s_initialize_depth == 0)
        return;
    s_initialize_depth -= 1;
    if (s_initialize_depth > 0)
        return;
    ZVLocaleFinalize();
    ZVSetFinalize();
    ZVListFinalize();
    ZVArrayFinalize();
    ZVNameFinalize();
    ZVStringFinalize();
    ZVDataFinalize();
    ZVValueFinalize();
    ZVUnicodeFinalize();
}
