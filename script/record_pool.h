// Free lists for the interpreter's short-lived fixed-size records (variables, containers and
// parameters), which a handler call makes and frees several times over. A freed record goes on
// its thread's list (up to a few dozen) and the next one of its kind is taken from there, zeroed
// as ZVMemoryNew would give it. The blocks come from ZVMemoryNew, so a record may still be freed
// with ZVMemoryDelete. Sanitizer builds keep no list, so that they see every use after free.
#pragma once

#include <cstring>

#include "foundation/memory.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZV_RECORD_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZV_RECORD_POOL_OFF 1
#endif
#endif

template <typename T> struct ZVRecordPool
{
    static constexpr uint32_t kKept = 64;
    void *blocks[kKept];
    uint32_t count = 0;

    ~ZVRecordPool()
    {
        while (count > 0)
            ZVMemoryDelete(blocks[--count]);
    }
};

template <typename T> inline ZVRecordPool<T> &ZVRecordPoolOf()
{
    static thread_local ZVRecordPool<T> pool;
    return pool;
}

template <typename T> inline bool ZVRecordNew(T *&r_record)
{
#ifndef ZV_RECORD_POOL_OFF
    ZVRecordPool<T> &pool = ZVRecordPoolOf<T>();
    if (pool.count > 0)
    {
        void *block = pool.blocks[--pool.count];
        memset(block, 0, sizeof(T));
        r_record = static_cast<T *>(block);
        return true;
    }
#endif
    return ZVMemoryNew(r_record);
}

template <typename T> inline void ZVRecordDelete(T *record)
{
    if (record == nullptr)
        return;
#ifndef ZV_RECORD_POOL_OFF
    ZVRecordPool<T> &pool = ZVRecordPoolOf<T>();
    if (pool.count < ZVRecordPool<T>::kKept)
    {
        pool.blocks[pool.count++] = record;
        return;
    }
#endif
    ZVMemoryDelete(record);
}
