// The memory functions: wrappers of the C allocator that never hand out a null block, never
// wrap a size, and report every failure through the error hook. Value records and the library's
// own short string buffers (up to 128 bytes) come from size classes of a reserved address range
// instead: each thread keeps a free list per class, so the common allocation and release are a
// few instructions and blocks freed in bulk go back without the C allocator's consolidation.
// Text buffers that grow beyond 1 MB get a mapping of their own instead, which the kernel grows
// and shrinks in place: a buffer grown in steps from the C allocator leaves each step's old block
// behind as freed heap that stays resident, once the allocator serves large blocks from its heap.
// Every release and reallocation here takes any kind; blocks handed out to other code are the
// C allocator's. Sanitizer builds use the C allocator only, so that it still checks.
#include "foundation/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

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
// The first batch of every class lies at the start of the range, one after another, inside class
// 0's span and committed with its first step: a start that makes blocks of five classes then
// changes the protection of one place, rather than of five a gigabyte apart.
const size_t kFirstBatches = kBatch * kSmallClassCount;
static_assert(kFirstBatches <= kCommitStep);

struct SmallBlock
{
    SmallBlock *next;
};

struct ClassCache
{
    SmallBlock *free;
    SmallBlock *last; // the last block of the free list, while it has one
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
    SmallBlock *orphan_lasts[kSmallClassCount] = {};
    SpareRange *spares[kSmallClassCount] = {};
    bool first_taken[kSmallClassCount] = {};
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
    r_class = uint32_t(offset < kFirstBatches ? offset / kBatch : offset / kClassSpan);
    return true;
}

// A thread's free lists go to the orphans when it ends, each joined at its last block rather than
// walked (a list may hold millions of blocks freed at the end of a run), and the unused rest of
// each batch to the spares whole: written at its first block only, so pages the thread never
// reached stay untouched.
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
            if (cache.free != nullptr)
            {
                cache.last->next = region.orphans[c];
                if (region.orphans[c] == nullptr)
                    region.orphan_lasts[c] = cache.last;
                region.orphans[c] = cache.free;
                cache.free = cache.last = nullptr;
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
            // Without the first step, the first batches go unused and class 0 starts past them.
            region.bump[0] = base + kFirstBatches;
            if (mprotect(base, kCommitStep, PROT_READ | PROT_WRITE) == 0)
                region.committed[0] = base + kCommitStep;
            else
                for (bool &taken : region.first_taken)
                    taken = true;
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
        cache.last = region.orphan_lasts[c];
        region.orphans[c] = region.orphan_lasts[c] = nullptr;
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
    if (!region.first_taken[c])
    {
        region.first_taken[c] = true;
        cache.next = base + c * kBatch;
        cache.end = cache.next + kBatch;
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

// Refills the class and takes a block from it; nullptr when the C allocator must serve. Kept out
// of line, so that the common allocation saves no registers for the refill.
__attribute__((noinline)) void *SmallAllocateRefilled(uint32_t c)
{
    ClassCache &cache = t_cache.classes[c];
    size_t block_size = (c + 1) * kSmallGranule;
    for (;;)
    {
        if (!Refill(c))
            return nullptr;
        if (cache.free != nullptr)
        {
            SmallBlock *block = cache.free;
            cache.free = block->next;
            return block;
        }
        if (cache.next != nullptr && cache.next + block_size <= cache.end)
        {
            void *block = cache.next;
            cache.next += block_size;
            return block;
        }
    }
}

// A block of the size's class, or nullptr when the C allocator must serve.
inline void *SmallAllocate(size_t size)
{
    uint32_t c = uint32_t((size - 1) / kSmallGranule);
    ClassCache &cache = t_cache.classes[c];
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
    return SmallAllocateRefilled(c);
}

// Clears the granules of a small block that the size reaches: a record's few granules cost less
// so than a call of memset, or a string store of unknown length.
inline void SmallClear(void *block, size_t size)
{
    struct Granule
    {
        uint64_t words[2];
    };
    static_assert(sizeof(Granule) == kSmallGranule && kSmallClassCount == 8);
    Granule *g = static_cast<Granule *>(block);
    switch ((size - 1) / kSmallGranule)
    {
    case 7: g[7] = Granule{}; [[fallthrough]];
    case 6: g[6] = Granule{}; [[fallthrough]];
    case 5: g[5] = Granule{}; [[fallthrough]];
    case 4: g[4] = Granule{}; [[fallthrough]];
    case 3: g[3] = Granule{}; [[fallthrough]];
    case 2: g[2] = Granule{}; [[fallthrough]];
    case 1: g[1] = Granule{}; [[fallthrough]];
    default: g[0] = Granule{};
    }
}

inline void SmallRelease(void *block, uint32_t c)
{
    SmallBlock *small = static_cast<SmallBlock *>(block);
    ClassCache &cache = t_cache.classes[c];
    if (cache.free == nullptr)
        cache.last = small;
    small->next = cache.free;
    cache.free = small;
}

// ---- Mapped buffers ------------------------------------------------------------------------

// A buffer grown to this size moves to a mapping of its own; one shrunk below half of it moves
// back to the C allocator. A new buffer of any size is the C allocator's: it reuses pages already
// there, where a fresh mapping's pages must all be faulted in.
const size_t kMappedLimit = size_t(1) << 20;

// The mapped buffers and their mapped lengths: open addressing with linear probing, at most half
// full, a removal moving the entries of its run back. The count lets every other release skip the
// lookup; a mapping starts on a page, so only blocks that do are looked up.
struct MappedEntry
{
    void *block;
    size_t length;
};

struct MappedTable
{
    std::mutex lock;
    MappedEntry *slots = nullptr;
    size_t size = 0, count = 0;
};

std::atomic<size_t> s_mapped_count{0};

MappedTable &TheMappedTable()
{
    // Never destroyed, like the region of small blocks.
    static MappedTable *table = new MappedTable;
    return *table;
}

size_t PageSize()
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}

size_t MappedLength(size_t size)
{
    size_t page = PageSize();
    return (size + page - 1) & ~(page - 1);
}

inline bool MayBeMapped(const void *block)
{
    return block != nullptr && s_mapped_count.load(std::memory_order_relaxed) != 0 &&
           (uintptr_t(block) & (PageSize() - 1)) == 0;
}

size_t SlotOf(const MappedTable &table, const void *block)
{
    uint64_t key = uint64_t(uintptr_t(block) / PageSize()) * 0x9E3779B97F4A7C15ull;
    return size_t(key >> 32) & (table.size - 1);
}

// The slot of the block, or the free slot where it would go. The table holds the lock.
size_t FindMapped(const MappedTable &table, const void *block)
{
    size_t i = SlotOf(table, block);
    while (table.slots[i].block != nullptr && table.slots[i].block != block)
        i = (i + 1) & (table.size - 1);
    return i;
}

bool AddMapped(void *block, size_t length)
{
    MappedTable &table = TheMappedTable();
    std::lock_guard<std::mutex> hold(table.lock);
    if ((table.count + 1) * 2 > table.size)
    {
        size_t size = table.size == 0 ? 64 : table.size * 2;
        MappedEntry *slots = static_cast<MappedEntry *>(calloc(size, sizeof(MappedEntry)));
        if (slots == nullptr)
            return false;
        MappedEntry *old = table.slots;
        size_t old_size = table.size;
        table.slots = slots;
        table.size = size;
        for (size_t i = 0; i < old_size; i++)
            if (old[i].block != nullptr)
                table.slots[FindMapped(table, old[i].block)] = old[i];
        free(old);
    }
    table.slots[FindMapped(table, block)] = {block, length};
    table.count++;
    s_mapped_count.store(table.count, std::memory_order_relaxed);
    return true;
}

// The mapped length of a mapped buffer, or 0 when the block is none.
size_t LookUpMapped(const void *block)
{
    MappedTable &table = TheMappedTable();
    std::lock_guard<std::mutex> hold(table.lock);
    if (table.count == 0)
        return 0;
    MappedEntry &entry = table.slots[FindMapped(table, block)];
    return entry.block == block ? entry.length : 0;
}

void SetMapped(void *old_block, void *block, size_t length)
{
    MappedTable &table = TheMappedTable();
    std::lock_guard<std::mutex> hold(table.lock);
    size_t i = FindMapped(table, old_block);
    if (old_block == block)
    {
        table.slots[i].length = length;
        return;
    }
    // Out of its run, then in again at its new place.
    table.slots[i].block = nullptr;
    for (size_t j = (i + 1) & (table.size - 1); table.slots[j].block != nullptr; j = (j + 1) & (table.size - 1))
    {
        MappedEntry moved = table.slots[j];
        table.slots[j].block = nullptr;
        table.slots[FindMapped(table, moved.block)] = moved;
    }
    if (block != nullptr)
        table.slots[FindMapped(table, block)] = {block, length};
    else
        table.count--;
    s_mapped_count.store(table.count, std::memory_order_relaxed);
}

// Unmaps a mapped buffer: false when the block is none.
bool MappedRelease(void *block)
{
    size_t length = LookUpMapped(block);
    if (length == 0)
        return false;
    SetMapped(block, nullptr, 0);
    munmap(block, length);
    return true;
}

// A new mapped buffer holding the first kept bytes of the block, which is then released; none
// when the mapping or its entry could not be made (the block is kept).
void *MapBuffer(void *block, size_t kept, size_t size)
{
    size_t length = MappedLength(size);
    void *mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    if (!AddMapped(mapped, length))
    {
        munmap(mapped, length);
        return nullptr;
    }
    if (block != nullptr)
        memcpy(mapped, block, kept < size ? kept : size);
    return mapped;
}

// Resizes a mapped buffer of the length: in its mapping while it stays large, else into a block
// of the C allocator.
bool ResizeMapped(void *block, size_t length, size_t size, void *&resized)
{
    if (size < kMappedLimit / 2)
    {
        void *b = malloc(size);
        if (b == nullptr)
            return false;
        memcpy(b, block, size);
        MappedRelease(block);
        resized = b;
        return true;
    }
    size_t new_length = MappedLength(size);
    void *b = new_length == length ? block : mremap(block, length, new_length, MREMAP_MAYMOVE);
    if (b == MAP_FAILED)
        return false;
    if (b != block || new_length != length)
        SetMapped(block, b, new_length);
    resized = b;
    return true;
}

// Frees a block of any kind.
inline void Release(void *block)
{
    uint32_t c;
    if (ZV_SMALL_BLOCKS && block != nullptr && IsSmall(block, c))
        SmallRelease(block, c);
    else if (!(ZV_SMALL_BLOCKS && MayBeMapped(block) && MappedRelease(block)))
        free(block);
}

// Large tables are probed at random: huge pages spare a page walk per probe.
void AdviseHuge(void *block, size_t size)
{
    const size_t huge = size_t(2) << 20;
    if (!ZV_SMALL_BLOCKS || size < 2 * huge)
        return;
    uintptr_t start = (uintptr_t(block) + huge - 1) & ~uintptr_t(huge - 1);
    uintptr_t end = (uintptr_t(block) + size) & ~uintptr_t(huge - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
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

// Resizes a block of any kind, the size checked; false when memory runs out (the block is kept).
static bool Resize(void *block, size_t size, bool text, void *&resized)
{
    uint32_t c = 0;
    bool small = ZV_SMALL_BLOCKS && block != nullptr && IsSmall(block, c);
    size_t length = !small && ZV_SMALL_BLOCKS && MayBeMapped(block) ? LookUpMapped(block) : 0;
    if (length != 0)
        return ResizeMapped(block, length, size, resized);
    if (ZV_SMALL_BLOCKS && text && block != nullptr && size >= kMappedLimit)
    {
        size_t kept = small ? (c + 1) * kSmallGranule : malloc_usable_size(block);
        if (void *b = MapBuffer(block, kept, size))
        {
            Release(block);
            resized = b;
            return true;
        }
    }
    if (small)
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
            return false;
        memcpy(b, block, held);
        SmallRelease(block, c);
        resized = b;
        return true;
    }
    void *b = realloc(block, size);
    if (b == nullptr)
        return false;
    resized = b;
    return true;
}

bool ZVMemoryReallocate(void *block, size_t size, void *&resized)
{
    if (size == 0)
        size = 4;
    return (!ShouldFail(size) && Resize(block, size, false, resized)) || Failed();
}

bool ZVMemoryReallocateText(void *block, size_t size, void *&resized)
{
    if (size == 0)
        size = 4;
    return (!ShouldFail(size) && Resize(block, size, true, resized)) || Failed();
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

bool ZVMemoryIsMapped(const void *block) { return ZV_SMALL_BLOCKS && MayBeMapped(block) && LookUpMapped(block) != 0; }

bool ZVMemoryNew(size_t size, void *&block)
{
    if (size == 0)
        size = 4;
    void *b = ShouldFail(size) ? nullptr : calloc(1, size);
    if (b == nullptr)
        return Failed();
    AdviseHuge(b, size);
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
            SmallClear(b, size);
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
        AdviseHuge(b, size);
        if (new_count > count)
            memset(static_cast<char *>(b) + size_t(count) * element_size, 0, size_t(new_count - count) * element_size);
    }
    block = b;
    count = new_count;
    return true;
}

void ZVMemoryDeleteArray(void *block) { Release(block); }
