// Threads and the kernel objects that coordinate them: mutexes (re-entrant, like critical
// sections), counting semaphores with a maximum, and events (auto- or manual-reset) over
// eventfd, so that an event can also be waited on with poll() beside other descriptors.
//
// Time-outs are in milliseconds, negative for no limit; a wait that times out answers false
// with errno ETIMEDOUT.
#pragma once

#include <cstdint>

#include "platform/file.h"

struct ZVPlatformThread;
typedef void (*ZVPlatformThreadEntry)(void *context);

// Starts a thread running entry(context); a stack_size of 0 takes the system default.
bool ZVPlatformThreadCreate(ZVPlatformThreadEntry entry, void *context, uint64_t stack_size,
                            ZVPlatformThread *&r_thread);
// Waits until the thread has ended, then frees its record.
bool ZVPlatformThreadJoin(ZVPlatformThread *thread);
// Lets the thread run on its own: its record is freed when it ends, and nobody joins it.
void ZVPlatformThreadDetach(ZVPlatformThread *thread);
// The system's id of the calling thread, unique among the running threads of the machine.
uint64_t ZVPlatformThreadGetCurrentId();

struct ZVPlatformMutex;
bool ZVPlatformMutexCreate(ZVPlatformMutex *&r_mutex);
// Null is ignored. The mutex must not be held.
void ZVPlatformMutexDelete(ZVPlatformMutex *mutex);
// The thread that holds the mutex may lock it again; it is free after as many unlocks.
void ZVPlatformMutexLock(ZVPlatformMutex *mutex);
void ZVPlatformMutexUnlock(ZVPlatformMutex *mutex);

struct ZVPlatformSemaphore;
// A count from initial up to maximum (at least 1, initial at most maximum).
bool ZVPlatformSemaphoreCreate(uint32_t initial, uint32_t maximum, ZVPlatformSemaphore *&r_semaphore);
void ZVPlatformSemaphoreDelete(ZVPlatformSemaphore *semaphore);
// Raises the count by one; at the maximum the count stays and the call fails with EOVERFLOW.
bool ZVPlatformSemaphoreSignal(ZVPlatformSemaphore *semaphore);
// Waits until the count is above 0, then lowers it by one.
bool ZVPlatformSemaphoreWait(ZVPlatformSemaphore *semaphore, int64_t timeout_ms);

struct ZVPlatformSyncEvent;
// An auto-reset event lets one wait through per set and is clear again afterwards; a
// manual-reset event stays set, letting every wait through, until it is reset.
bool ZVPlatformEventCreate(bool manual_reset, bool initially_set, ZVPlatformSyncEvent *&r_event);
void ZVPlatformEventDelete(ZVPlatformSyncEvent *event);
bool ZVPlatformEventSet(ZVPlatformSyncEvent *event);
bool ZVPlatformEventReset(ZVPlatformSyncEvent *event);
// Waits until the event is set (an auto-reset event is cleared by the wait that sees it).
bool ZVPlatformEventWait(ZVPlatformSyncEvent *event, int64_t timeout_ms);
// The descriptor that polls readable while the event is set; after poll() reports it, call
// ZVPlatformEventWait with time-out 0 to take the event (another waiter may have been first).
ZVPlatformHandle ZVPlatformEventGetHandle(const ZVPlatformSyncEvent *event);

// Periodic timers: a callback run every period on a thread of the timer's own (the callback
// must be safe to run there; setting a flag that another thread reads is the usual use).
struct ZVPlatformTimer;
typedef void (*ZVPlatformTimerCallback)(void *context);
// A period of 0 is refused (EINVAL). Late ticks are not made up: after a delay the timer
// goes on one period from then.
bool ZVPlatformTimerCreate(uint64_t period_ms, ZVPlatformTimerCallback callback, void *context,
                           ZVPlatformTimer *&r_timer);
// Stops the timer; when it returns no callback runs or will run. Null is ignored.
void ZVPlatformTimerDelete(ZVPlatformTimer *timer);
