// The memory functions: thin wrappers of the C allocator that never hand out a null block, never
// wrap a size, and report every failure through the error hook.
#include "foundation/memory.h"

#include <cstdlib>
#include <cstring>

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
    void *b = ShouldFail(size) ? nullptr : realloc(block, size);
    if (b == nullptr)
        return Failed();
    resized = b;
    return true;
}

void ZVMemoryDeallocate(void *block) { free(block); }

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

void ZVMemoryDelete(void *block) { free(block); }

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

void ZVMemoryDeleteArray(void *block) { free(block); }
