// The memory functions every part of the library allocates through. They wrap the C allocator,
// take a size of 0 as 4 bytes (so a block is never a null pointer), and report a failed
// allocation through the error hook with code 1 before returning false. A size that cannot be
// represented (an element count times its size, or a size plus a header, that overflows) is
// reported and refused the same way, so no caller ever gets a block smaller than it asked for.
#pragma once

#include <cstddef>
#include <cstdint>

bool ZVMemoryAllocate(size_t size, void *&block);
bool ZVMemoryAllocateCopy(const void *bytes, size_t size, void *&block);
// On failure the old block stays valid and unchanged.
bool ZVMemoryReallocate(void *block, size_t size, void *&resized);
void ZVMemoryDeallocate(void *block);

bool ZVMemoryNew(size_t size, void *&block);
void ZVMemoryDelete(void *block);

// Zeroed blocks for records the library keeps to itself (never handed to code that frees with the
// C allocator).
bool ZVMemoryNewRecord(size_t size, void *&block);
void ZVMemoryDeleteRecord(void *block);
// A block that may be a small one: for buffers the library keeps to itself, never handed to code
// that frees or reallocates with the C allocator. Every release and reallocation above takes it.
bool ZVMemoryAllocateSmall(size_t size, void *&block);
// Whether the block is a small one (which must not leave the library).
bool ZVMemoryIsSmall(const void *block);
// The reallocation of a text buffer the library keeps to itself, which may grow large: grown to
// 1 MB or more it is a mapping of its own, grown in place without the old block left behind as
// freed heap. Every release and reallocation above takes it; it too must not leave the library.
bool ZVMemoryReallocateText(void *block, size_t size, void *&resized);
// Whether the block is such a mapping.
bool ZVMemoryIsMapped(const void *block);

bool ZVMemoryNewArray(uint32_t count, size_t element_size, void *&block);
bool ZVMemoryNewArrayWithCount(uint32_t count, size_t element_size, void *&block, uint32_t &stored_count);
// Grows or shrinks to new_count elements; elements from the old count on are zeroed when it
// grows. On failure block and count keep their old values.
bool ZVMemoryResizeArray(uint32_t new_count, size_t element_size, void *&block, uint32_t &count);
void ZVMemoryDeleteArray(void *block);

// Testing only: the allocation that counts this down to 0 fails (0 turns it off).
void __ZVMemoryFailAfter(int32_t allocations);

// Size arithmetic for growth steps: false when the result does not fit.
inline bool ZVMemoryCheckedAdd(uint32_t a, uint32_t b, uint32_t &sum) { return !__builtin_add_overflow(a, b, &sum); }
inline bool ZVMemoryCheckedMultiply(size_t a, size_t b, size_t &product) { return !__builtin_mul_overflow(a, b, &product); }

// Typed forms, so callers need no casts.
template <typename T> inline bool ZVMemoryAllocate(size_t size, T *&block)
{
    void *b = nullptr;
    if (!ZVMemoryAllocate(size, b))
        return false;
    block = static_cast<T *>(b);
    return true;
}

template <typename T> inline bool ZVMemoryAllocateSmall(size_t size, T *&block)
{
    void *b = nullptr;
    if (!ZVMemoryAllocateSmall(size, b))
        return false;
    block = static_cast<T *>(b);
    return true;
}

template <typename T> inline bool ZVMemoryAllocateCopy(const void *bytes, size_t size, T *&block)
{
    void *b = nullptr;
    if (!ZVMemoryAllocateCopy(bytes, size, b))
        return false;
    block = static_cast<T *>(b);
    return true;
}

template <typename T> inline bool ZVMemoryReallocate(T *block, size_t size, T *&resized)
{
    void *b = nullptr;
    if (!ZVMemoryReallocate(static_cast<void *>(block), size, b))
        return false;
    resized = static_cast<T *>(b);
    return true;
}

// A zeroed record of one T.
template <typename T> inline bool ZVMemoryNew(T *&block)
{
    void *b = nullptr;
    if (!ZVMemoryNew(sizeof(T), b))
        return false;
    block = static_cast<T *>(b);
    return true;
}

template <typename T> inline bool ZVMemoryNewArray(uint32_t count, T *&block)
{
    void *b = nullptr;
    if (!ZVMemoryNewArray(count, sizeof(T), b))
        return false;
    block = static_cast<T *>(b);
    return true;
}

template <typename T> inline bool ZVMemoryNewArray(uint32_t count, T *&block, uint32_t &stored_count)
{
    void *b = nullptr;
    if (!ZVMemoryNewArrayWithCount(count, sizeof(T), b, stored_count))
        return false;
    block = static_cast<T *>(b);
    return true;
}

template <typename T> inline bool ZVMemoryResizeArray(uint32_t new_count, T *&block, uint32_t &count)
{
    void *b = block;
    if (!ZVMemoryResizeArray(new_count, sizeof(T), b, count))
        return false;
    block = static_cast<T *>(b);
    return true;
}
