// Reference-counted locks and semaphores over the platform's re-entrant mutexes and counting
// semaphores.
#include "system/locks.h"

#include <atomic>
#include <new>

#include "platform/thread.h"

struct ZVMutex
{
    ZVPlatformMutex *mutex;
    std::atomic<int32_t> references;
};

struct ZVSemaphore
{
    ZVPlatformSemaphore *semaphore;
    std::atomic<int32_t> references;
};

bool ZVMutexCreate(ZVMutex *&r_lock)
{
    ZVMutex *lock = new (std::nothrow) ZVMutex;
    if (lock == nullptr)
        return false;
    if (!ZVPlatformMutexCreate(lock->mutex))
    {
        delete lock;
        return false;
    }
    lock->references = 1;
    r_lock = lock;
    return true;
}

ZVMutex *ZVMutexRetain(ZVMutex *lock)
{
    if (lock != nullptr)
        lock->references += 1;
    return lock;
}

void ZVMutexRelease(ZVMutex *lock)
{
    if (lock == nullptr || --lock->references != 0)
        return;
    ZVPlatformMutexDelete(lock->mutex);
    delete lock;
}

void ZVMutexLock(ZVMutex *lock)
{
    if (lock != nullptr)
        ZVPlatformMutexLock(lock->mutex);
}

void ZVMutexUnlock(ZVMutex *lock)
{
    if (lock != nullptr)
        ZVPlatformMutexUnlock(lock->mutex);
}

bool ZVSemaphoreCreate(ZVSemaphore *&r_semaphore)
{
    ZVSemaphore *semaphore = new (std::nothrow) ZVSemaphore;
    if (semaphore == nullptr)
        return false;
    if (!ZVPlatformSemaphoreCreate(0, 10, semaphore->semaphore))
    {
        delete semaphore;
        return false;
    }
    semaphore->references = 1;
    r_semaphore = semaphore;
    return true;
}

ZVSemaphore *ZVSemaphoreRetain(ZVSemaphore *semaphore)
{
    if (semaphore != nullptr)
        semaphore->references += 1;
    return semaphore;
}

void ZVSemaphoreRelease(ZVSemaphore *semaphore)
{
    if (semaphore == nullptr || --semaphore->references != 0)
        return;
    ZVPlatformSemaphoreDelete(semaphore->semaphore);
    delete semaphore;
}

void ZVSemaphoreSignal(ZVSemaphore *semaphore)
{
    if (semaphore != nullptr)
        ZVPlatformSemaphoreSignal(semaphore->semaphore);
}

void ZVSemaphoreWait(ZVSemaphore *semaphore, ZVMutex *lock)
{
    if (semaphore == nullptr || lock == nullptr)
        return;
    ZVMutexUnlock(lock);
    ZVPlatformSemaphoreWait(semaphore->semaphore, -1);
    ZVMutexLock(lock);
}

uint32_t ZVProcessorCount()
{
    return 1;
}
