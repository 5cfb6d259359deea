// Data values. An immutable record owns its bytes; a mutable one either owns a buffer that grows
// in 64-byte steps (direct) or shows an immutable source it holds a reference to (indirect), so
// that a copy shares the bytes until one side is edited. Every edit first makes the value direct.
#include "foundation/data.h"

#include <cstdlib>
#include <cstring>

#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_private.h"
#include "foundation/value.h"

ZVDataRef ZVEmptyData = nullptr;

static bool IsMutable(ZVDataRef data) { return (data->flags & kZVDataFlagIsMutable) != 0; }
static bool IsIndirect(ZVDataRef data) { return (data->flags & kZVDataFlagIsIndirect) != 0; }
static ZVDataRef Resolve(ZVDataRef data) { return IsIndirect(data) ? data->source : data; }

static bool NewRecord(uint32_t flags, ZVDataRef &data)
{
    ZVDataRef d;
    if (!ZVValueCreate(kZVValueTypeCodeData, d))
        return false;
    d->flags |= flags;
    data = d;
    return true;
}

// A new mutable value showing an immutable source (retained).
static bool NewIndirect(ZVDataRef source, ZVDataRef &data)
{
    ZVDataRef d;
    if (!NewRecord(kZVDataFlagIsMutable | kZVDataFlagIsIndirect, d))
        return false;
    d->source = ZVValueRetain(source);
    data = d;
    return true;
}

// Trims a buffer to its count. A shrink that the allocator refuses leaves the larger buffer,
// which is no failure.
static void ShrinkBuffer(uint8_t *&bytes, uint32_t count)
{
    if (bytes == nullptr)
        return;
    void *b = realloc(bytes, count != 0 ? count : 4);
    if (b != nullptr)
        bytes = static_cast<uint8_t *>(b);
}

void __ZVDataDestroy(ZVDataRef data)
{
    if (IsIndirect(data))
        ZVValueRelease(data->source);
    else
        ZVMemoryDeallocate(data->bytes);
}

bool ZVDataInitialize() { return ZVDataCreateWithBytes(nullptr, 0, ZVEmptyData); }

void ZVDataFinalize()
{
    ZVValueRelease(ZVEmptyData);
    ZVEmptyData = nullptr;
}

// ---- Creation ---------------------------------------------------------------------------

bool ZVDataCreateWithBytes(const uint8_t *bytes, uint32_t count, ZVDataRef &data)
{
    ZVDataRef d;
    if (!NewRecord(0, d))
        return false;
    if (!ZVMemoryAllocateCopy(bytes, count, d->bytes))
    {
        ZVValueRelease(d);
        return false;
    }
    d->count = count;
    data = d;
    return true;
}

bool ZVDataCreateWithBytesAndRelease(uint8_t *buffer, uint32_t count, ZVDataRef &data)
{
    ZVDataRef d;
    if (!NewRecord(0, d))
        return false;
    d->bytes = buffer;
    d->count = count;
    data = d;
    return true;
}

bool ZVDataCreateWithNativeText(ZVStringRef string, ZVDataRef &data)
{
    ZVStringRef copy;
    if (!ZVStringNativeCopy(string, copy))
        return false;

    // A native copy held only here gives its buffer away, unless it is a small or mapped block
    // (which data may not hold). An interned string keeps its text: its table entry is found again
    // by the text's hash when it goes.
    if (copy->references == 1 && !ZVStringHasFlag(copy, kZVStringFlagMutable) &&
        (copy->flags & kZVValueFlagInterned) == 0 && ZVStringStorageIsNative(copy) && copy->native != nullptr &&
        !ZVMemoryIsSmall(copy->native) && !ZVMemoryIsMapped(copy->native))
    {
        uint8_t *bytes = reinterpret_cast<uint8_t *>(copy->native);
        uint32_t count = copy->length;
        if (!ZVDataCreateWithBytesAndRelease(bytes, count, data))
        {
            ZVValueRelease(copy);
            return false;
        }
        copy->native = nullptr;
        copy->length = 0;
        ZVStringClearFlags(copy, kZVStringFlagCachedNumber);
        ZVValueRelease(copy);
        return true;
    }

    bool made = ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>(ZVStringGetNativeCharPointer(copy)),
                                      ZVStringGetLength(copy), data);
    ZVValueRelease(copy);
    return made;
}

bool ZVDataCreateMutable(uint32_t count, ZVDataRef &data)
{
    // The buffer follows the growth rule: the count raised to a multiple of 64.
    if (count > 0xFFFFFFC0u)
        return ZVErrorReport(kZVErrorOutOfMemory);
    uint32_t capacity = (count + 63) & ~63u;
    ZVDataRef d;
    if (!NewRecord(kZVDataFlagIsMutable, d))
        return false;
    if (!ZVMemoryAllocate(capacity, d->bytes))
    {
        ZVValueRelease(d);
        return false;
    }
    d->count = count;
    d->capacity = capacity;
    data = d;
    return true;
}

// The range [first, last) of a count of bytes; the end saturates instead of wrapping.
static void ClampRange(uint32_t count, uint32_t start, uint32_t length, uint32_t &first, uint32_t &last)
{
    first = start < count ? start : count;
    uint32_t room = 0xFFFFFFFFu - start;
    last = start + (length < room ? length : room);
    if (last > count)
        last = count;
    if (last < first)
        last = first;
}

bool ZVDataCopyRange(ZVDataRef data, uint32_t start, uint32_t count, ZVDataRef &range)
{
    ZVDataRef text = Resolve(data);
    uint32_t first, last;
    ClampRange(text->count, start, count, first, last);
    return ZVDataCreateWithBytes(text->bytes + first, last - first, range);
}

bool ZVDataCopyRangeAndRelease(ZVDataRef data, uint32_t start, uint32_t count, ZVDataRef &range)
{
    if (!ZVDataCopyRange(data, start, count, range))
        return false;
    ZVValueRelease(data);
    return true;
}

// ---- Accessors and comparison -----------------------------------------------------------

bool ZVDataIsMutable(ZVDataRef data) { return IsMutable(data); }
bool ZVDataIsEmpty(ZVDataRef data) { return Resolve(data)->count == 0; }
uint32_t ZVDataGetByteCount(ZVDataRef data) { return Resolve(data)->count; }
const uint8_t *ZVDataGetBytePointer(ZVDataRef data) { return Resolve(data)->bytes; }
uint8_t ZVDataGetByteAtIndex(ZVDataRef data, uint32_t index) { return Resolve(data)->bytes[index]; }

bool ZVDataIsEqualTo(ZVDataRef a, ZVDataRef b)
{
    ZVDataRef x = Resolve(a), y = Resolve(b);
    if (x->count != y->count)
        return false;
    return x->count == 0 || x->bytes == y->bytes || memcmp(x->bytes, y->bytes, x->count) == 0;
}

int32_t ZVDataCompareTo(ZVDataRef a, ZVDataRef b)
{
    ZVDataRef x = Resolve(a), y = Resolve(b);
    uint32_t common = x->count < y->count ? x->count : y->count;
    for (uint32_t i = 0; i < common; i++)
        if (x->bytes[i] != y->bytes[i])
            return x->bytes[i] > y->bytes[i] ? 1 : -1;
    int64_t d = int64_t(x->count) - int64_t(y->count);
    return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : int32_t(d);
}

// ---- Copies -----------------------------------------------------------------------------

// A mutable direct value hands its bytes to a new immutable record and shows it from then on
// (holding the record's one reference).
static bool FreezeIntoNewRecord(ZVDataRef data, ZVDataRef &frozen)
{
    ZVDataRef r;
    if (!NewRecord(0, r))
        return false;
    ShrinkBuffer(data->bytes, data->count);
    r->count = data->count;
    r->bytes = data->bytes;
    data->bytes = nullptr;
    data->capacity = 0;
    data->source = r;
    data->flags |= kZVDataFlagIsIndirect;
    frozen = r;
    return true;
}

// As above for ZVDataCopy, where empty bytes become the shared empty data; the caller gets a
// reference of its own to the frozen record.
static bool FreezeForCopy(ZVDataRef data, ZVDataRef &copy)
{
    if (data->count == 0 && ZVEmptyData != nullptr)
    {
        ZVMemoryDeallocate(data->bytes);
        data->bytes = nullptr;
        data->capacity = 0;
        data->source = ZVValueRetain(ZVEmptyData);
        data->flags |= kZVDataFlagIsIndirect;
        copy = ZVValueRetain(ZVEmptyData);
        return true;
    }
    ZVDataRef r;
    if (!FreezeIntoNewRecord(data, r))
        return false;
    copy = ZVValueRetain(r);
    return true;
}

bool ZVDataCopy(ZVDataRef data, ZVDataRef &copy)
{
    if (!IsMutable(data))
    {
        copy = ZVValueRetain(data);
        return true;
    }
    if (IsIndirect(data))
    {
        copy = ZVValueRetain(data->source);
        return true;
    }
    return FreezeForCopy(data, copy);
}

bool ZVDataCopyAndRelease(ZVDataRef data, ZVDataRef &copy)
{
    if (!IsMutable(data))
    {
        copy = data;
        return true;
    }
    if (IsIndirect(data))
    {
        copy = ZVValueRetain(data->source);
        ZVValueRelease(data);
        return true;
    }
    if (data->references == 1)
    {
        ShrinkBuffer(data->bytes, data->count);
        data->flags &= ~kZVDataFlagIsMutable;
        data->capacity = 0;
        copy = data;
        return true;
    }
    ZVDataRef r;
    if (!FreezeIntoNewRecord(data, r))
    {
        ZVValueRelease(data);
        return false;
    }
    // Others still hold the value, so this never destroys it.
    data->references -= 1;
    copy = ZVValueRetain(r);
    return true;
}

bool ZVDataMutableCopy(ZVDataRef data, ZVDataRef &copy)
{
    if (!IsMutable(data))
        return NewIndirect(data, copy);
    if (IsIndirect(data))
        return NewIndirect(data->source, copy);
    ZVDataRef r;
    if (!FreezeIntoNewRecord(data, r))
        return false;
    return NewIndirect(r, copy);
}

bool ZVDataMutableCopyAndRelease(ZVDataRef data, ZVDataRef &copy)
{
    if (data->references == 1)
    {
        if (IsMutable(data))
        {
            copy = data;
            return true;
        }
        // An interned value is shared through the table even when the caller holds the only
        // reference, so it is never made mutable in place.
        if ((data->flags & kZVValueFlagInterned) == 0 && data != ZVEmptyData)
        {
            data->flags |= kZVDataFlagIsMutable;
            copy = data;
            return true;
        }
    }
    bool made = ZVDataMutableCopy(data, copy);
    ZVValueRelease(data);
    return made;
}

// ---- Editing ----------------------------------------------------------------------------

// Makes an indirect value own its bytes: it takes the source's buffer when nothing else holds
// the source, else copies the bytes. The copy is made before the source is let go, so a value
// that cannot get the memory still shows its old bytes.
static bool MakeDirect(ZVDataRef data)
{
    if (!IsIndirect(data))
        return true;
    ZVDataRef source = data->source;
    uint8_t *bytes;
    uint32_t count = source->count;
    if (source->references == 1 && (source->flags & kZVValueFlagInterned) == 0 && source != ZVEmptyData)
    {
        bytes = source->bytes;
        source->bytes = nullptr;
        source->count = 0;
        data->capacity = source->capacity;
    }
    else
    {
        if (!ZVMemoryAllocateCopy(source->bytes, count, bytes))
            return false;
        data->capacity = count;
    }
    ZVValueRelease(source);
    data->count = count;
    data->bytes = bytes;
    data->flags &= ~kZVDataFlagIsIndirect;
    return true;
}

// Opens a gap of n bytes at position p of a direct mutable value.
static bool OpenGap(ZVDataRef data, uint32_t p, uint32_t n)
{
    uint32_t needed;
    if (!ZVMemoryCheckedAdd(data->count, n, needed))
        return ZVErrorReport(kZVErrorOutOfMemory);
    if (data->capacity == 0 || needed > data->capacity)
    {
        // Raised to the next multiple of 64, which must itself fit 32 bits.
        if (needed > 0xFFFFFFC0u)
            return ZVErrorReport(kZVErrorOutOfMemory);
        uint32_t capacity = (needed + 63) & ~63u;
        uint8_t *bytes;
        if (!ZVMemoryReallocate(data->bytes, capacity, bytes))
            return false;
        data->bytes = bytes;
        data->capacity = capacity;
    }
    if (data->count > p)
        memmove(data->bytes + p + n, data->bytes + p, data->count - p);
    data->count = needed;
    return true;
}

// Every edit: replaces the clamped range [start, start + length) with m bytes, taken from bytes
// or, when bytes is none, m copies of fill.
static bool Replace(ZVDataRef data, uint32_t start, uint32_t length, const uint8_t *bytes, uint32_t m, uint8_t fill)
{
    if (!IsMutable(data) || !MakeDirect(data))
        return false;

    uint32_t first, last;
    ClampRange(data->count, start, length, first, last);

    // Bytes that lie in the value's own buffer would move under the edit: copy them first.
    uint8_t *own = nullptr;
    if (bytes != nullptr && m != 0 && data->bytes != nullptr && bytes < data->bytes + data->count &&
        bytes + m > data->bytes)
    {
        if (!ZVMemoryAllocateCopy(bytes, m, own))
            return false;
        bytes = own;
    }

    uint32_t removed = last - first;
    if (m > removed)
    {
        if (!OpenGap(data, last, m - removed))
        {
            ZVMemoryDeallocate(own);
            return false;
        }
    }
    else if (m < removed)
    {
        memmove(data->bytes + first + m, data->bytes + last, data->count - last);
        data->count -= removed - m;
    }
    if (m != 0)
    {
        if (bytes != nullptr)
            memcpy(data->bytes + first, bytes, m);
        else
            memset(data->bytes + first, fill, m);
    }
    ZVMemoryDeallocate(own);
    return true;
}

static uint32_t CountOf(ZVDataRef data) { return Resolve(data)->count; }

bool ZVDataAppendBytes(ZVDataRef data, const uint8_t *bytes, uint32_t count)
{
    uint32_t end = CountOf(data);
    return Replace(data, end, 0, bytes, count, 0);
}

bool ZVDataAppendByte(ZVDataRef data, uint8_t byte) { return ZVDataAppendBytes(data, &byte, 1); }
bool ZVDataPrependBytes(ZVDataRef data, const uint8_t *bytes, uint32_t count) { return Replace(data, 0, 0, bytes, count, 0); }
bool ZVDataPrependByte(ZVDataRef data, uint8_t byte) { return ZVDataPrependBytes(data, &byte, 1); }

bool ZVDataInsertBytes(ZVDataRef data, uint32_t index, const uint8_t *bytes, uint32_t count)
{
    return Replace(data, index, 0, bytes, count, 0);
}

bool ZVDataRemoveRange(ZVDataRef data, uint32_t start, uint32_t count) { return Replace(data, start, count, nullptr, 0, 0); }

bool ZVDataReplaceRangeWithBytes(ZVDataRef data, uint32_t start, uint32_t count, const uint8_t *bytes, uint32_t byte_count)
{
    return Replace(data, start, count, bytes, byte_count, 0);
}

bool ZVDataPad(ZVDataRef data, uint8_t byte, uint32_t count)
{
    uint32_t end = CountOf(data);
    return Replace(data, end, 0, nullptr, count, byte);
}

// The value forms read the source through its indirection; a value edited with itself works on
// an immutable copy taken before the change.
static bool ReplaceWithData(ZVDataRef data, uint32_t start, uint32_t count, ZVDataRef source, bool at_end)
{
    ZVDataRef held = nullptr;
    if (source == data)
    {
        if (!ZVDataCopy(data, held))
            return false;
        source = held;
    }
    if (at_end)
        start = CountOf(data);
    ZVDataRef text = Resolve(source);
    bool done = Replace(data, start, count, text->bytes, text->count, 0);
    ZVValueRelease(held);
    return done;
}

bool ZVDataAppend(ZVDataRef data, ZVDataRef source) { return ReplaceWithData(data, 0, 0, source, true); }
bool ZVDataPrepend(ZVDataRef data, ZVDataRef source) { return ReplaceWithData(data, 0, 0, source, false); }
bool ZVDataInsert(ZVDataRef data, uint32_t index, ZVDataRef source) { return ReplaceWithData(data, index, 0, source, false); }

bool ZVDataReplaceRange(ZVDataRef data, uint32_t start, uint32_t count, ZVDataRef source)
{
    return ReplaceWithData(data, start, count, source, false);
}
