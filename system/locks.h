// Reference-counted locks and semaphores for data shared between the engine thread and the
// threads beside it (the worker, pipe readers, lookups). Each is a platform object followed
// by a count; the last release frees it.
#pragma once

#include <cstdint>

struct ZVMutex;
struct ZVSemaphore;

// Made with count 1.
bool ZVMutexCreate(ZVMutex *&r_lock);
ZVMutex *ZVMutexRetain(ZVMutex *lock);
// Null is ignored.
void ZVMutexRelease(ZVMutex *lock);
// Re-entrant for the thread that holds it; null does nothing.
void ZVMutexLock(ZVMutex *lock);
void ZVMutexUnlock(ZVMutex *lock);

// Initial count 0, maximum 10; made with reference count 1.
bool ZVSemaphoreCreate(ZVSemaphore *&r_semaphore);
ZVSemaphore *ZVSemaphoreRetain(ZVSemaphore *semaphore);
void ZVSemaphoreRelease(ZVSemaphore *semaphore);
// A signal beyond the maximum is lost.
void ZVSemaphoreSignal(ZVSemaphore *semaphore);
// Leaves the lock, waits without limit, enters the lock again; both must be non-null.
void ZVSemaphoreWait(ZVSemaphore *semaphore, ZVMutex *lock);

// The engine draws on one thread only.
uint32_t ZVProcessorCount();
