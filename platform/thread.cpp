// Threads, re-entrant mutexes and semaphores over pthreads; events over eventfd. Waits with a
// time-out measure it on the monotonic clock, so setting the wall clock changes none of them.
#include "platform/thread.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/clock.h"

struct ZVPlatformThread
{
    pthread_t thread;
    ZVPlatformThreadEntry entry;
    void *context;
    // The thread's end and a detach each drop one; whoever drops the last frees a detached
    // thread's record (a joined one is freed by the join).
    int holds;
};

static void *RunThread(void *record)
{
    ZVPlatformThread *thread = static_cast<ZVPlatformThread *>(record);
    // Named, so that a thread of the engine's is told from a library's new one that is not yet.
    pthread_setname_np(pthread_self(), "zv-thread");
    thread->entry(thread->context);
    if (__atomic_sub_fetch(&thread->holds, 1, __ATOMIC_ACQ_REL) == 0)
        free(thread);
    return nullptr;
}

bool ZVPlatformThreadCreate(ZVPlatformThreadEntry entry, void *context, uint64_t stack_size,
                            ZVPlatformThread *&r_thread)
{
    ZVPlatformThread *thread = static_cast<ZVPlatformThread *>(malloc(sizeof(ZVPlatformThread)));
    if (thread == nullptr)
    {
        errno = ENOMEM;
        return false;
    }
    thread->entry = entry;
    thread->context = context;
    thread->holds = 2;
    pthread_attr_t attributes;
    int result = pthread_attr_init(&attributes);
    if (result == 0 && stack_size != 0)
    {
        if (stack_size < uint64_t(PTHREAD_STACK_MIN))
            stack_size = uint64_t(PTHREAD_STACK_MIN);
        result = stack_size > SIZE_MAX / 2 ? EINVAL : pthread_attr_setstacksize(&attributes, size_t(stack_size));
    }
    if (result == 0)
        result = pthread_create(&thread->thread, &attributes, RunThread, thread);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        free(thread);
        errno = result;
        return false;
    }
    r_thread = thread;
    return true;
}

bool ZVPlatformThreadJoin(ZVPlatformThread *thread)
{
    int result = pthread_join(thread->thread, nullptr);
    if (result != 0)
    {
        errno = result;
        return false;
    }
    free(thread);
    return true;
}

void ZVPlatformThreadDetach(ZVPlatformThread *thread)
{
    pthread_detach(thread->thread);
    if (__atomic_sub_fetch(&thread->holds, 1, __ATOMIC_ACQ_REL) == 0)
        free(thread);
}

uint64_t ZVPlatformThreadGetCurrentId()
{
    return uint64_t(gettid());
}

struct ZVPlatformMutex
{
    pthread_mutex_t mutex;
};

bool ZVPlatformMutexCreate(ZVPlatformMutex *&r_mutex)
{
    ZVPlatformMutex *mutex = static_cast<ZVPlatformMutex *>(malloc(sizeof(ZVPlatformMutex)));
    if (mutex == nullptr)
    {
        errno = ENOMEM;
        return false;
    }
    pthread_mutexattr_t attributes;
    int result = pthread_mutexattr_init(&attributes);
    if (result == 0)
        result = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    if (result == 0)
        result = pthread_mutex_init(&mutex->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (result != 0)
    {
        free(mutex);
        errno = result;
        return false;
    }
    r_mutex = mutex;
    return true;
}

void ZVPlatformMutexDelete(ZVPlatformMutex *mutex)
{
    if (mutex == nullptr)
        return;
    pthread_mutex_destroy(&mutex->mutex);
    free(mutex);
}

void ZVPlatformMutexLock(ZVPlatformMutex *mutex)
{
    pthread_mutex_lock(&mutex->mutex);
}

void ZVPlatformMutexUnlock(ZVPlatformMutex *mutex)
{
    pthread_mutex_unlock(&mutex->mutex);
}

// The monotonic deadline of a wait of timeout_ms from now.
static struct timespec DeadlineAfter(int64_t timeout_ms)
{
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += time_t(timeout_ms / 1000);
    deadline.tv_nsec += long(timeout_ms % 1000) * 1000000;
    if (deadline.tv_nsec >= 1000000000)
    {
        deadline.tv_sec++;
        deadline.tv_nsec -= 1000000000;
    }
    return deadline;
}

struct ZVPlatformSemaphore
{
    pthread_mutex_t mutex;
    pthread_cond_t available;
    uint32_t count;
    uint32_t maximum;
};

bool ZVPlatformSemaphoreCreate(uint32_t initial, uint32_t maximum, ZVPlatformSemaphore *&r_semaphore)
{
    if (maximum == 0 || initial > maximum)
    {
        errno = EINVAL;
        return false;
    }
    ZVPlatformSemaphore *semaphore = static_cast<ZVPlatformSemaphore *>(malloc(sizeof(ZVPlatformSemaphore)));
    if (semaphore == nullptr)
    {
        errno = ENOMEM;
        return false;
    }
    pthread_condattr_t attributes;
    int result = pthread_condattr_init(&attributes);
    if (result == 0)
        result = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    if (result == 0)
        result = pthread_cond_init(&semaphore->available, &attributes);
    pthread_condattr_destroy(&attributes);
    if (result == 0)
    {
        result = pthread_mutex_init(&semaphore->mutex, nullptr);
        if (result != 0)
            pthread_cond_destroy(&semaphore->available);
    }
    if (result != 0)
    {
        free(semaphore);
        errno = result;
        return false;
    }
    semaphore->count = initial;
    semaphore->maximum = maximum;
    r_semaphore = semaphore;
    return true;
}

void ZVPlatformSemaphoreDelete(ZVPlatformSemaphore *semaphore)
{
    if (semaphore == nullptr)
        return;
    pthread_cond_destroy(&semaphore->available);
    pthread_mutex_destroy(&semaphore->mutex);
    free(semaphore);
}

bool ZVPlatformSemaphoreSignal(ZVPlatformSemaphore *semaphore)
{
    pthread_mutex_lock(&semaphore->mutex);
    bool raised = semaphore->count < semaphore->maximum;
    if (raised)
    {
        semaphore->count++;
        pthread_cond_signal(&semaphore->available);
    }
    pthread_mutex_unlock(&semaphore->mutex);
    if (!raised)
        errno = EOVERFLOW;
    return raised;
}

bool ZVPlatformSemaphoreWait(ZVPlatformSemaphore *semaphore, int64_t timeout_ms)
{
    struct timespec deadline = {};
    if (timeout_ms >= 0)
        deadline = DeadlineAfter(timeout_ms);
    pthread_mutex_lock(&semaphore->mutex);
    bool timed_out = false;
    while (semaphore->count == 0 && !timed_out)
    {
        if (timeout_ms < 0)
            pthread_cond_wait(&semaphore->available, &semaphore->mutex);
        else
            timed_out = pthread_cond_timedwait(&semaphore->available, &semaphore->mutex, &deadline) == ETIMEDOUT &&
                        semaphore->count == 0;
    }
    if (!timed_out)
        semaphore->count--;
    pthread_mutex_unlock(&semaphore->mutex);
    if (timed_out)
        errno = ETIMEDOUT;
    return !timed_out;
}

// The counter of the eventfd is above 0 exactly while the event is set; taking an auto-reset
// event reads it back to 0, which only one of several waiters can do.
struct ZVPlatformSyncEvent
{
    int fd;
    bool manual_reset;
};

bool ZVPlatformEventCreate(bool manual_reset, bool initially_set, ZVPlatformSyncEvent *&r_event)
{
    ZVPlatformSyncEvent *event = static_cast<ZVPlatformSyncEvent *>(malloc(sizeof(ZVPlatformSyncEvent)));
    if (event == nullptr)
    {
        errno = ENOMEM;
        return false;
    }
    event->fd = eventfd(initially_set ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (event->fd < 0)
    {
        int saved = errno;
        free(event);
        errno = saved;
        return false;
    }
    event->manual_reset = manual_reset;
    r_event = event;
    return true;
}

void ZVPlatformEventDelete(ZVPlatformSyncEvent *event)
{
    if (event == nullptr)
        return;
    close(event->fd);
    free(event);
}

bool ZVPlatformEventSet(ZVPlatformSyncEvent *event)
{
    uint64_t one = 1;
    for (;;)
    {
        if (write(event->fd, &one, sizeof one) == sizeof one)
            return true;
        // A full counter is a set event already.
        if (errno == EAGAIN)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// Reads the counter back to 0; false (EAGAIN) when it was 0 already.
static bool Take(ZVPlatformSyncEvent *event)
{
    uint64_t count;
    for (;;)
    {
        if (read(event->fd, &count, sizeof count) == sizeof count)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool ZVPlatformEventReset(ZVPlatformSyncEvent *event)
{
    return Take(event) || errno == EAGAIN;
}

bool ZVPlatformEventWait(ZVPlatformSyncEvent *event, int64_t timeout_ms)
{
    uint64_t start = ZVPlatformClockGetMilliseconds();
    for (;;)
    {
        struct pollfd entry = {event->fd, POLLIN, 0};
        int wait = -1;
        if (timeout_ms >= 0)
        {
            uint64_t spent = ZVPlatformClockGetMilliseconds() - start;
            uint64_t left = spent >= uint64_t(timeout_ms) ? 0 : uint64_t(timeout_ms) - spent;
            wait = left > INT_MAX ? INT_MAX : int(left);
        }
        int ready = poll(&entry, 1, wait);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0)
        {
            if (event->manual_reset)
                return true;
            if (Take(event))
                return true;
            if (errno != EAGAIN)
                return false;
            // Another waiter took it first: wait on.
        }
        if (ready == 0 && wait == 0)
        {
            errno = ETIMEDOUT;
            return false;
        }
    }
}

ZVPlatformHandle ZVPlatformEventGetHandle(const ZVPlatformSyncEvent *event)
{
    return event->fd;
}

struct ZVPlatformTimer
{
    uint64_t period_ms;
    ZVPlatformTimerCallback callback;
    void *context;
    ZVPlatformSyncEvent *stop;
    ZVPlatformThread *thread;
};

static void RunTimer(void *record)
{
    ZVPlatformTimer *timer = static_cast<ZVPlatformTimer *>(record);
    uint64_t next = ZVPlatformClockGetMilliseconds() + timer->period_ms;
    for (;;)
    {
        uint64_t now = ZVPlatformClockGetMilliseconds();
        if (ZVPlatformEventWait(timer->stop, next > now ? int64_t(next - now) : 0))
            return;
        timer->callback(timer->context);
        next += timer->period_ms;
        now = ZVPlatformClockGetMilliseconds();
        if (next <= now)
            next = now + timer->period_ms;
    }
}

bool ZVPlatformTimerCreate(uint64_t period_ms, ZVPlatformTimerCallback callback, void *context,
                           ZVPlatformTimer *&r_timer)
{
    if (period_ms == 0 || period_ms > uint64_t(INT64_MAX) / 2 || callback == nullptr)
    {
        errno = EINVAL;
        return false;
    }
    ZVPlatformTimer *timer = static_cast<ZVPlatformTimer *>(malloc(sizeof(ZVPlatformTimer)));
    if (timer == nullptr)
    {
        errno = ENOMEM;
        return false;
    }
    timer->period_ms = period_ms;
    timer->callback = callback;
    timer->context = context;
    if (!ZVPlatformEventCreate(true, false, timer->stop))
    {
        free(timer);
        return false;
    }
    if (!ZVPlatformThreadCreate(RunTimer, timer, 64 * 1024, timer->thread))
    {
        int saved = errno;
        ZVPlatformEventDelete(timer->stop);
        free(timer);
        errno = saved;
        return false;
    }
    r_timer = timer;
    return true;
}

void ZVPlatformTimerDelete(ZVPlatformTimer *timer)
{
    if (timer == nullptr)
        return;
    ZVPlatformEventSet(timer->stop);
    ZVPlatformThreadJoin(timer->thread);
    ZVPlatformEventDelete(timer->stop);
    free(timer);
}
