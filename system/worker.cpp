// The worker thread, the job layer and the main-thread notification queue.
#include "system/worker.h"

#include <atomic>
#include <new>

#include "system/locks.h"
#include "platform/thread.h"

// ---- the worker ----

namespace
{
struct Task
{
    ZVWorkerTaskFunction function;
    void *argument;
    Task *next;
};

struct WorkerQueue
{
    bool running;
    Task *head;
    Task *tail;
    ZVPlatformThread *thread;
    ZVMutex *lock;
    ZVSemaphore *semaphore;
};

WorkerQueue s_queue;

void WorkerLoop(void *)
{
    for (;;)
    {
        ZVMutexLock(s_queue.lock);
        while (s_queue.running && s_queue.head == nullptr)
            ZVSemaphoreWait(s_queue.semaphore, s_queue.lock);
        if (!s_queue.running)
        {
            ZVMutexUnlock(s_queue.lock);
            return;
        }
        Task *task = s_queue.head;
        s_queue.head = task->next;
        if (s_queue.head == nullptr)
            s_queue.tail = nullptr;
        ZVMutexUnlock(s_queue.lock);
        task->function(task->argument);
        delete task;
    }
}
} // namespace

bool ZVWorkerInitialize()
{
    // A second open of the engine keeps the worker it has.
    if (s_queue.running)
        return true;
    s_queue = WorkerQueue{};
    if (!ZVMutexCreate(s_queue.lock) || !ZVSemaphoreCreate(s_queue.semaphore))
    {
        ZVWorkerFinalize();
        return false;
    }
    // The thread starts with the first task: a run that posts none (most scripts) neither starts
    // nor wakes and joins a thread at its exit.
    s_queue.running = true;
    return true;
}

void ZVWorkerFinalize()
{
    // The worker may be waiting on the semaphore or running a task: it is told to stop, woken
    // and joined, and only then are the lock and semaphore it uses freed.
    if (s_queue.lock != nullptr)
    {
        ZVMutexLock(s_queue.lock);
        s_queue.running = false;
        ZVMutexUnlock(s_queue.lock);
    }
    if (s_queue.thread != nullptr)
    {
        ZVSemaphoreSignal(s_queue.semaphore);
        ZVPlatformThreadJoin(s_queue.thread);
    }
    while (s_queue.head != nullptr)
    {
        Task *task = s_queue.head;
        s_queue.head = task->next;
        delete task;
    }
    ZVMutexRelease(s_queue.lock);
    ZVSemaphoreRelease(s_queue.semaphore);
    s_queue = WorkerQueue{};
}

bool ZVWorkerPostTask(ZVWorkerTaskFunction function, void *argument)
{
    if (s_queue.lock == nullptr)
        return false;
    ZVMutexLock(s_queue.lock);
    if (!s_queue.running)
    {
        ZVMutexUnlock(s_queue.lock);
        return false;
    }
    if (s_queue.thread == nullptr && !ZVPlatformThreadCreate(WorkerLoop, nullptr, 0, s_queue.thread))
    {
        s_queue.thread = nullptr;
        ZVMutexUnlock(s_queue.lock);
        return false;
    }
    Task *task = new (std::nothrow) Task{function, argument, nullptr};
    if (task == nullptr)
    {
        ZVMutexUnlock(s_queue.lock);
        return false;
    }
    if (s_queue.tail != nullptr)
        s_queue.tail->next = task;
    else
        s_queue.head = task;
    s_queue.tail = task;
    ZVMutexUnlock(s_queue.lock);
    // Beyond the maximum a signal is lost, which is harmless: the loop empties the list
    // before it waits again.
    ZVSemaphoreSignal(s_queue.semaphore);
    return true;
}

// ---- the job layer ----

namespace
{
struct JobNode
{
    JobNode *next;
    ZVWorkerJob *job;
};

struct JobQueue
{
    JobNode *free_list;
    JobNode *done;
    uint32_t pending;
    ZVMutex *lock;
    ZVSemaphore *semaphore;
};

JobQueue s_jobs;

void RunJob(void *argument)
{
    JobNode *node = static_cast<JobNode *>(argument);
    node->job->Run();
    // The signal is given under the lock: once the drain has seen the node it may finish and
    // free the semaphore, so the worker must be done with it by then.
    ZVMutexLock(s_jobs.lock);
    node->next = s_jobs.done;
    s_jobs.done = node;
    ZVSemaphoreSignal(s_jobs.semaphore);
    ZVMutexUnlock(s_jobs.lock);
}

void FreeNodes(JobNode *node)
{
    while (node != nullptr)
    {
        JobNode *next = node->next;
        delete node;
        node = next;
    }
}
} // namespace

bool ZVJobQueueInitialize()
{
    if (s_jobs.lock != nullptr)
        return true;
    s_jobs = JobQueue{};
    if (!ZVMutexCreate(s_jobs.lock) || !ZVSemaphoreCreate(s_jobs.semaphore))
    {
        ZVJobQueueFinalize();
        return false;
    }
    return true;
}

void ZVJobQueueFinalize()
{
    FreeNodes(s_jobs.free_list);
    FreeNodes(s_jobs.done);
    ZVMutexRelease(s_jobs.lock);
    ZVSemaphoreRelease(s_jobs.semaphore);
    s_jobs = JobQueue{};
}

void ZVWorkerPostJob(ZVWorkerJob *job)
{
    if (s_jobs.lock == nullptr || !job->Prepare())
        return;
    JobNode *node = s_jobs.free_list;
    if (node != nullptr)
        s_jobs.free_list = node->next;
    else
    {
        node = new (std::nothrow) JobNode;
        if (node == nullptr)
            return;
    }
    node->next = nullptr;
    node->job = job;
    s_jobs.pending += 1;
    // A task the worker refuses is not counted, or the drain would wait for it forever.
    if (!ZVWorkerPostTask(RunJob, node))
    {
        s_jobs.pending -= 1;
        node->job = nullptr;
        node->next = s_jobs.free_list;
        s_jobs.free_list = node;
    }
}

void ZVWorkerDrainCompleted()
{
    if (s_jobs.lock == nullptr)
        return;
    ZVMutexLock(s_jobs.lock);
    while (s_jobs.pending > 0)
    {
        if (s_jobs.done == nullptr)
            ZVSemaphoreWait(s_jobs.semaphore, s_jobs.lock);
        while (s_jobs.done != nullptr)
        {
            JobNode *node = s_jobs.done;
            s_jobs.done = node->next;
            s_jobs.pending -= 1;
            ZVMutexUnlock(s_jobs.lock);
            node->job->Finish();
            node->job = nullptr;
            node->next = s_jobs.free_list;
            s_jobs.free_list = node;
            ZVMutexLock(s_jobs.lock);
        }
    }
    ZVMutexUnlock(s_jobs.lock);
}

// ---- main-thread notifications ----

namespace
{
struct Waiter
{
    Waiter *next;
    ZVPlatformSyncEvent *event;
};

struct Notification
{
    Notification *next;
    bool two_argument;
    void *callback;
    void *context;
    Waiter *waiter;
    std::atomic<bool> detached;
};

struct NotifyState
{
    Notification *safe;
    Notification *unsafe;
    Waiter *free_waiters;
    ZVPlatformSyncEvent *wake;
    ZVPlatformMutex *lock;
    uint64_t main_thread;
    bool initialised;
    bool closing;
};

NotifyState s_notify;

void Call(Notification *notification, bool cancelled)
{
    if (notification->two_argument)
        reinterpret_cast<ZVNotifyCallback2>(notification->callback)(notification->context, cancelled ? 1 : 0);
    else if (!cancelled)
        reinterpret_cast<ZVNotifyCallback>(notification->callback)(notification->context);
}

bool DispatchQueue(Notification *&queue)
{
    bool ran = false;
    for (;;)
    {
        ZVPlatformMutexLock(s_notify.lock);
        Notification *notification = queue;
        if (notification == nullptr)
        {
            ZVPlatformMutexUnlock(s_notify.lock);
            return ran;
        }
        ZVPlatformEventReset(s_notify.wake);
        queue = notification->next;
        ZVPlatformMutexUnlock(s_notify.lock);
        ran = true;
        // The sender frees a notification it waits for, as soon as its event is set, so the
        // waiter is read before that.
        Waiter *waiter = notification->waiter;
        Call(notification, false);
        if (waiter != nullptr)
            ZVPlatformEventSet(waiter->event);
        else
            delete notification;
    }
}

void CancelQueue(Notification *&queue)
{
    while (queue != nullptr)
    {
        Notification *notification = queue;
        queue = notification->next;
        Call(notification, true);
        Waiter *waiter = notification->waiter;
        if (waiter != nullptr)
        {
            // The released sender frees the notification and, seeing it detached, the
            // waiter too: freeing the event here could pull it from under a sender that has
            // not reached its wait yet.
            notification->detached.store(true);
            ZVPlatformEventSet(waiter->event);
        }
        else
            delete notification;
    }
}
} // namespace

bool ZVNotifyInitialize()
{
    if (s_notify.initialised)
        return true;
    // After a finalise the lock and the wake event are kept and used again.
    if (s_notify.lock == nullptr)
    {
        NotifyState state = {};
        if (!ZVPlatformEventCreate(false, false, state.wake))
            return false;
        if (!ZVPlatformMutexCreate(state.lock))
        {
            ZVPlatformEventDelete(state.wake);
            return false;
        }
        s_notify = state;
    }
    ZVPlatformMutexLock(s_notify.lock);
    s_notify.main_thread = ZVPlatformThreadGetCurrentId();
    s_notify.closing = false;
    s_notify.initialised = true;
    ZVPlatformMutexUnlock(s_notify.lock);
    return true;
}

void ZVNotifyFinalize()
{
    if (!s_notify.initialised)
        return;
    ZVPlatformMutexLock(s_notify.lock);
    s_notify.closing = true;
    s_notify.initialised = false;
    CancelQueue(s_notify.safe);
    CancelQueue(s_notify.unsafe);
    ZVPlatformMutexUnlock(s_notify.lock);
    while (s_notify.free_waiters != nullptr)
    {
        Waiter *waiter = s_notify.free_waiters;
        s_notify.free_waiters = waiter->next;
        ZVPlatformEventDelete(waiter->event);
        delete waiter;
    }
    // The lock and the wake event stay: a thread that pushes late must find them and be
    // refused by the closing flag rather than touch freed memory.
}

bool ZVNotifyPush(void *callback, void *context, bool wait, bool unsafe, bool two_argument)
{
    if (!s_notify.initialised && s_notify.lock == nullptr)
        return false;
    if (wait && s_notify.main_thread == ZVPlatformThreadGetCurrentId())
    {
        if (unsafe)
            return false;
        Notification direct = {nullptr, two_argument, callback, context, nullptr, {false}};
        Call(&direct, false);
        return true;
    }
    Notification *notification = new (std::nothrow) Notification{nullptr, two_argument, callback, context, nullptr, {false}};
    if (notification == nullptr)
        return false;
    bool queued = false;
    Waiter *waiter = nullptr;
    ZVPlatformMutexLock(s_notify.lock);
    if (!s_notify.closing)
    {
        if (wait)
        {
            waiter = s_notify.free_waiters;
            if (waiter != nullptr)
                s_notify.free_waiters = waiter->next;
            else
            {
                waiter = new (std::nothrow) Waiter{nullptr, nullptr};
                if (waiter != nullptr && !ZVPlatformEventCreate(false, false, waiter->event))
                {
                    delete waiter;
                    waiter = nullptr;
                }
            }
            notification->waiter = waiter;
        }
        if (!wait || waiter != nullptr)
        {
            Notification *&queue = unsafe ? s_notify.unsafe : s_notify.safe;
            Notification **end = &queue;
            while (*end != nullptr)
                end = &(*end)->next;
            *end = notification;
            ZVPlatformEventSet(s_notify.wake);
            queued = true;
        }
    }
    ZVPlatformMutexUnlock(s_notify.lock);
    if (!queued)
    {
        delete notification;
        return false;
    }
    if (!wait)
        return true;
    ZVPlatformEventWait(waiter->event, -1);
    if (notification->detached.load())
    {
        ZVPlatformEventDelete(waiter->event);
        delete waiter;
    }
    else
    {
        ZVPlatformEventReset(waiter->event);
        ZVPlatformMutexLock(s_notify.lock);
        waiter->next = s_notify.free_waiters;
        s_notify.free_waiters = waiter;
        ZVPlatformMutexUnlock(s_notify.lock);
    }
    delete notification;
    return true;
}

bool ZVNotifyDispatch(bool include_unsafe)
{
    if (s_notify.lock == nullptr)
        return false;
    bool ran = DispatchQueue(s_notify.safe);
    if (include_unsafe && DispatchQueue(s_notify.unsafe))
        ran = true;
    return ran;
}

void ZVNotifyWake()
{
    if (s_notify.wake != nullptr)
        ZVPlatformEventSet(s_notify.wake);
}

ZVPlatformHandle ZVNotifyGetWakeHandle()
{
    return s_notify.wake != nullptr ? ZVPlatformEventGetHandle(s_notify.wake) : kZVPlatformNoHandle;
}

void ZVNotifyTakeWake()
{
    if (s_notify.wake != nullptr)
        ZVPlatformEventWait(s_notify.wake, 0);
}
