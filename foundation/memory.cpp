// The memory functions: wrappers of the C allocator that never hand out a null block, never
// wrap a size, and report every failure through the error hook. Value records and the library's
// own short string buffers (up to 128 bytes) come from size classes of a reserved address range
// instead: each thread keeps a free list per class, so the common allocation and release are a
// few instructions and blocks freed in bulk go back without the C allocator's consolidation.
// Every release and reallocation here takes either kind; blocks handed out to other code are the
// C allocator's. Sanitizer builds use the C allocator only, so that it still checks.
#include "foundation/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/mman.h>

#include "foundation/value.h"

// Sizes beyond this are refused before the allocator sees them, so a wrapped or absurd size
// fails cleanly (the allocator of a sanitizer build would abort on it instead).
static const size_t kMaximumBlockSize = size_t(1) << 40;

// A test hook: when positive, the allocation that brings it to 0 fails.
static int32_t s_fail_countdown = 0;

void __ZVMemoryFailAfter(int32_t allocations) { s_fail_countdown = allocations; }

static bool ShouldFail(size_t size)
{
    if (size > kMaximumBlockSize)
        return true;
    if (s_fail_countdown > 0 && --s_fail_countdown == 0)
        return true;
    return false;
}

static bool Failed() { return ZVErrorReport(kZVErrorOutOfMemory); }

// ---- Small blocks -------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZV_SMALL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZV_SMALL_BLOCKS 0
#endif
#endif
#ifndef ZV_SMALL_BLOCKS
#define ZV_SMALL_BLOCKS 1
#endif

namespace
{

const size_t kSmallGranule = 16;
const uint32_t kSmallClassCount = 8;
const size_t kSmallLimit = kSmallGranule * kSmallClassCount;
// Address space reserved per class, committed a step at a time, handed to threads a batch at a
// time.
const size_t kClassSpan = size_t(1) << 30;
const size_t kCommitStep = size_t(1) << 20;
const size_t kBatch = size_t(1) << 16;

struct SmallBlock
{
    SmallBlock *next;
};

struct ClassCache
{
    SmallBlock *free;
    char *next;
    char *end;
};

// Plain data, so that reaching it needs no initialisation check.
struct ThreadCache
{
    ClassCache classes[kSmallClassCount];
    bool registered;
};

thread_local ThreadCache t_cache;

// The reserved range; null until the first small block, or when it could not be reserved.
std::atomic<char *> s_base{nullptr};

// The unused rest of a batch, described in its own first block (the smallest class holds it).
struct SpareRange
{
    SpareRange *next;
    char *end;
};
static_assert(sizeof(SpareRange) <= kSmallGranule);

struct Region
{
    std::mutex lock;
    bool tried = false;
    char *bump[kSmallClassCount] = {};
    char *committed[kSmallClassCount] = {};
    // Blocks left by threads that ended, and the unused rest of their batches.
    SmallBlock *orphans[kSmallClassCount] = {};
    SpareRange *spares[kSmallClassCount] = {};
};

Region &TheRegion()
{
    // Never destroyed: blocks may be released during the program's own teardown.
    static Region *region = new Region;
    return *region;
}

inline bool IsSmall(void *block, uint32_t &r_class)
{
    char *base = s_base.load(std::memory_order_relaxed);
    if (base == nullptr)
        return false;
    uintptr_t offset = uintptr_t(block) - uintptr_t(base);
    if (offset >= kClassSpan * kSmallClassCount)
        return false;
    r_class = uint32_t(offset / kClassSpan);
    return true;
}

// A thread's free lists go to the orphans when it ends, and the unused rest of each batch to the
// spares whole: written at its first block only, so pages the thread never reached stay untouched.
struct ThreadCacheOwner
{
    ~ThreadCacheOwner()
    {
        Region &region = TheRegion();
        std::lock_guard<std::mutex> hold(region.lock);
        for (uint32_t c = 0; c < kSmallClassCount; c++)
        {
            ClassCache &cache = t_cache.classes[c];
            size_t size = (c + 1) * kSmallGranule;
            if (cache.next != nullptr && cache.next + size <= cache.end)
            {
                SpareRange *range = reinterpret_cast<SpareRange *>(cache.next);
                range->next = region.spares[c];
                range->end = cache.end;
                region.spares[c] = range;
            }
            while (cache.free != nullptr)
            {
                SmallBlock *block = cache.free;
                cache.free = block->next;
                block->next = region.orphans[c];
                region.orphans[c] = block;
            }
            cache.next = cache.end = nullptr;
        }
    }
};

// Refills a class of this thread's cache: false when the range is used up or unavailable.
bool Refill(uint32_t c)
{
    Region &region = TheRegion();
    if (!t_cache.registered)
    {
        static thread_local ThreadCacheOwner owner;
        (void)owner;
        t_cache.registered = true;
    }
    std::lock_guard<std::mutex> hold(region.lock);
    if (!region.tried)
    {
        region.tried = true;
        void *range = mmap(nullptr, kClassSpan * kSmallClassCount, PROT_NONE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range != MAP_FAILED)
        {
            char *base = static_cast<char *>(range);
            for (uint32_t i = 0; i < kSmallClassCount; i++)
                region.bump[i] = region.committed[i] = base + i * kClassSpan;
            s_base.store(base, std::memory_order_relaxed);
        }
    }
    char *base = s_base.load(std::memory_order_relaxed);
    if (base == nullptr)
        return false;
    ClassCache &cache = t_cache.classes[c];
    if (region.orphans[c] != nullptr)
    {
        cache.free = region.orphans[c];
        region.orphans[c] = nullptr;
        return true;
    }
    if (region.spares[c] != nullptr)
    {
        SpareRange *range = region.spares[c];
        region.spares[c] = range->next;
        cache.next = reinterpret_cast<char *>(range);
        cache.end = range->end;
        return true;
    }
    char *limit = base + (c + 1) * kClassSpan;
    if (region.bump[c] + kBatch > limit)
        return false;
    if (region.bump[c] + kBatch > region.committed[c])
    {
        if (mprotect(region.committed[c], kCommitStep, PROT_READ | PROT_WRITE) != 0)
            return false;
        region.committed[c] += kCommitStep;
    }
    cache.next = region.bump[c];
    cache.end = region.bump[c] + kBatch;
    region.bump[c] += kBatch;
    return true;
}

// A block of the size's class, or nullptr when the C allocator must serve.
inline void *SmallAllocate(size_t size)
{
    uint32_t c = uint32_t((size - 1) / kSmallGranule);
    ClassCache &cache = t_cache.classes[c];
    for (;;)
    {
        if (cache.free != nullptr)
        {
            SmallBlock *block = cache.free;
            cache.free = block->next;
            return block;
        }
        size_t block_size = (c + 1) * kSmallGranule;
        if (cache.next != nullptr && cache.next + block_size <= cache.end)
        {
            void *block = cache.next;
            cache.next += block_size;
            return block;
        }
        if (!Refill(c))
            return nullptr;
    }
}

inline void SmallRelease(void *block, uint32_t c)
{
    SmallBlock *small = static_cast<SmallBlock *>(block);
    ClassCache &cache = t_cache.classes[c];
    small->next = cache.free;
    cache.free = small;
}

// Frees a block of either kind.
inline void Release(void *block)
{
    uint32_t c;
    if (ZV_SMALL_BLOCKS && block != nullptr && IsSmall(block, c))
        SmallRelease(block, c);
    else
        free(block);
}

} // namespace

bool ZVMemoryAllocate(size_t size, void *&block)
{
    if (size == 0)
        size = 4;
    void *b = ShouldFail(size) ? nullptr : malloc(size);
    if (b == nullptr)
        return Failed();
    block = b;
    return true;
}

bool ZVMemoryAllocateCopy(const void *bytes, size_t size, void *&block)
{
    void *b = nullptr;
    if (!ZVMemoryAllocate(size, b))
        return false;
    if (size != 0)
        memcpy(b, bytes, size);
    block = b;
    return true;
}

bool ZVMemoryReallocate(void *block, size_t size, void *&resized)
{
    if (size == 0)
        size = 4;
    if (ShouldFail(size))
        return Failed();
    uint32_t c;
    if (ZV_SMALL_BLOCKS && block != nullptr && IsSmall(block, c))
    {
        // A small block keeps its place while the size fits its class, else moves to the C
        // allocator.
        size_t held = (c + 1) * kSmallGranule;
        if (size <= held)
        {
            resized = block;
            return true;
        }
        void *b = malloc(size);
        if (b == nullptr)
            return Failed();
        memcpy(b, block, held);
        SmallRelease(block, c);
        resized = b;
        return true;
    }
    void *b = realloc(block, size);
    if (b == nullptr)
        return Failed();
    resized = b;
    return true;
}

void ZVMemoryDeallocate(void *block) { Release(block); }

bool ZVMemoryAllocateSmall(size_t size, void *&block)
{
    if (size == 0)
        size = 4;
    void *b = nullptr;
    if (!ShouldFail(size))
    {
        if (ZV_SMALL_BLOCKS && size <= kSmallLimit)
            b = SmallAllocate(size);
        if (b == nullptr)
            b = malloc(size);
    }
    if (b == nullptr)
        return Failed();
    block = b;
    return true;
}

bool ZVMemoryIsSmall(const void *block)
{
    uint32_t c;
    return ZV_SMALL_BLOCKS && block != nullptr && IsSmall(const_cast<void *>(block), c);
}

bool ZVMemoryNew(size_t size, void *&block)
{
    if (size == 0)
        size = 4;
    void *b = ShouldFail(size) ? nullptr : calloc(1, size);
    if (b == nullptr)
        return Failed();
    block = b;
    return true;
}

void ZVMemoryDelete(void *block) { Release(block); }

bool ZVMemoryNewRecord(size_t size, void *&block)
{
    if (size == 0)
        size = 4;
    void *b = nullptr;
    if (!ShouldFail(size))
    {
        if (ZV_SMALL_BLOCKS && size <= kSmallLimit && (b = SmallAllocate(size)) != nullptr)
            memset(b, 0, size);
        else
            b = calloc(1, size);
    }
    if (b == nullptr)
        return Failed();
    block = b;
    return true;
}

void ZVMemoryDeleteRecord(void *block) { Release(block); }

bool ZVMemoryNewArray(uint32_t count, size_t element_size, void *&block)
{
    size_t size;
    if (!ZVMemoryCheckedMultiply(count, element_size, size))
        return Failed();
    return ZVMemoryNew(size, block);
}

bool ZVMemoryNewArrayWithCount(uint32_t count, size_t element_size, void *&block, uint32_t &stored_count)
{
    if (!ZVMemoryNewArray(count, element_size, block))
        return false;
    stored_count = count;
    return true;
}

bool ZVMemoryResizeArray(uint32_t new_count, size_t element_size, void *&block, uint32_t &count)
{
    size_t size;
    if (!ZVMemoryCheckedMultiply(new_count, element_size, size))
        return Failed();
    void *b = nullptr;
    if (block == nullptr)
    {
        if (!ZVMemoryNew(size, b))
            return false;
    }
    else
    {
        if (!ZVMemoryReallocate(block, size, b))
            return false;
        if (new_count > count)
            memset(static_cast<char *>(b) + size_t(count) * element_size, 0, size_t(new_count - count) * element_size);
    }
    block = b;
    count = new_count;
    return true;
}

void ZVMemoryDeleteArray(void *block) { Release(block); }
