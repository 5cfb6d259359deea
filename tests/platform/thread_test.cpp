// Threads, mutexes, semaphores and events: real threads handing work to each other, waits
// that time out, and the event's descriptor in poll.
#include <atomic>
#include <cerrno>
#include <poll.h>
#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"
#include <gtest/gtest.h>

namespace {

// One Counter is shared by all four threads. total is a plain int64_t, so it is correct only
// because AddMany changes it with mutex held.
struct Counter
{
    ZVPlatformMutex *mutex;
    int64_t total;
};

void AddMany(void *context)
{
    Counter *counter = static_cast<Counter *>(context);
    for (int i = 0; i < 20000; i++)
    {
        // The lock is taken twice on each pass, so a mutex that its holder cannot take again would
        // hang here. Each lock needs its own unlock, or the other threads would never get in.
        ZVPlatformMutexLock(counter->mutex);
        ZVPlatformMutexLock(counter->mutex);  // re-entrant for its holder
        counter->total++;
        ZVPlatformMutexUnlock(counter->mutex);
        ZVPlatformMutexUnlock(counter->mutex);
    }
}

TEST(Thread, ThreadsShareWorkUnderAMutex)
{
    Counter counter = {nullptr, 0};
    ASSERT_TRUE(ZVPlatformMutexCreate(counter.mutex));
    // The vector is sized before the threads are made, because each creation writes its handle
    // through a reference into a slot.
    std::vector<ZVPlatformThread *> threads(4);
    for (ZVPlatformThread *&thread : threads)
        ASSERT_TRUE(ZVPlatformThreadCreate(AddMany, &counter, 64 * 1024, thread));
    for (ZVPlatformThread *thread : threads)
        EXPECT_TRUE(ZVPlatformThreadJoin(thread));
    // An increment lost between threads would leave less than 80000. The total is read without the
    // lock because the joins have already ended every writer.
    EXPECT_EQ(counter.total, 4 * 20000);
    ZVPlatformMutexDelete(counter.mutex);

    // A lambda passed as a plain function pointer cannot capture, so the id goes through a static.
    // It starts at 0, so a nonzero value shows that the thread ran and stored its id.
    static std::atomic<uint64_t> other_id;
    ZVPlatformThread *thread = nullptr;
    ASSERT_TRUE(ZVPlatformThreadCreate([](void *) { other_id = ZVPlatformThreadGetCurrentId(); }, nullptr, 0, thread));
    ASSERT_TRUE(ZVPlatformThreadJoin(thread));
    EXPECT_NE(other_id.load(), 0u);
    EXPECT_NE(other_id.load(), ZVPlatformThreadGetCurrentId());
}

struct Queue
{
    ZVPlatformSemaphore *items;
    ZVPlatformSyncEvent *done;
    std::atomic<int> taken;
};

void Consume(void *context)
{
    Queue *queue = static_cast<Queue *>(context);
    // The loop ends at the tenth item or when a wait fails, for example after 2000 ms without a
    // signal. The event is set either way, so the count in taken tells the two endings apart.
    while (ZVPlatformSemaphoreWait(queue->items, 2000))
        if (++queue->taken == 10)
            break;
    ZVPlatformEventSet(queue->done);
}

TEST(Semaphore, CountsUpToItsMaximumAndWakesAWaiter)
{
    ZVPlatformSemaphore *semaphore = nullptr;
    // A starting count of 3 above a maximum of 2 is refused.
    EXPECT_FALSE(ZVPlatformSemaphoreCreate(3, 2, semaphore));
    EXPECT_EQ(errno, EINVAL);
    ASSERT_TRUE(ZVPlatformSemaphoreCreate(0, 2, semaphore));
    uint64_t start = ZVPlatformClockGetMilliseconds();
    EXPECT_FALSE(ZVPlatformSemaphoreWait(semaphore, 50));
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_GE(ZVPlatformClockGetMilliseconds() - start, 50u);
    EXPECT_TRUE(ZVPlatformSemaphoreSignal(semaphore));
    EXPECT_TRUE(ZVPlatformSemaphoreSignal(semaphore));
    EXPECT_FALSE(ZVPlatformSemaphoreSignal(semaphore));  // beyond the maximum: lost
    EXPECT_EQ(errno, EOVERFLOW);
    // The two signals that were accepted satisfy these two waits. The refused third one left
    // nothing behind, so the last wait finds the count at 0.
    EXPECT_TRUE(ZVPlatformSemaphoreWait(semaphore, 0));
    EXPECT_TRUE(ZVPlatformSemaphoreWait(semaphore, -1));
    EXPECT_FALSE(ZVPlatformSemaphoreWait(semaphore, 0));
    ZVPlatformSemaphoreDelete(semaphore);

    // A consumer thread takes ten items signalled one at a time.
    Queue queue = {nullptr, nullptr, {0}};
    ASSERT_TRUE(ZVPlatformSemaphoreCreate(0, 10, queue.items));
    ASSERT_TRUE(ZVPlatformEventCreate(false, false, queue.done));
    ZVPlatformThread *consumer = nullptr;
    ASSERT_TRUE(ZVPlatformThreadCreate(Consume, &queue, 0, consumer));
    for (int i = 0; i < 10; i++)
    {
        while (!ZVPlatformSemaphoreSignal(queue.items))
            ZVPlatformSleep(1);
    }
    EXPECT_TRUE(ZVPlatformEventWait(queue.done, 5000));
    // The consumer may still be inside its call that sets done when the wait above returns, so the
    // join must come before the semaphore and the event are deleted.
    EXPECT_TRUE(ZVPlatformThreadJoin(consumer));
    EXPECT_EQ(queue.taken.load(), 10);
    ZVPlatformSemaphoreDelete(queue.items);
    ZVPlatformEventDelete(queue.done);
}

TEST(Event, AutoResetLetsOneWaitThroughPerSet)
{
    ZVPlatformSyncEvent *event = nullptr;
    // The arguments ask for auto reset and an event that starts set, so the first wait passes
    // without any set and uses it up.
    ASSERT_TRUE(ZVPlatformEventCreate(false, true, event));
    EXPECT_TRUE(ZVPlatformEventWait(event, 0));
    EXPECT_FALSE(ZVPlatformEventWait(event, 0));
    EXPECT_EQ(errno, ETIMEDOUT);
    ASSERT_TRUE(ZVPlatformEventSet(event));
    ASSERT_TRUE(ZVPlatformEventSet(event));  // already set: still one wait
    EXPECT_TRUE(ZVPlatformEventWait(event, 0));
    EXPECT_FALSE(ZVPlatformEventWait(event, 20));

    // Two waiters, two sets from this thread: each waiter passes exactly once.
    static std::atomic<int> passed;
    passed = 0;
    auto waiter = [](void *context) {
        if (ZVPlatformEventWait(static_cast<ZVPlatformSyncEvent *>(context), 5000))
            passed++;
    };
    ZVPlatformThread *first = nullptr, *second = nullptr;
    ASSERT_TRUE(ZVPlatformThreadCreate(waiter, event, 0, first));
    ASSERT_TRUE(ZVPlatformThreadCreate(waiter, event, 0, second));
    ZVPlatformSleep(20);
    ZVPlatformEventSet(event);
    // Sets do not add up, so the second one must wait until a waiter has taken the first. Two sets
    // in a row could merge into one and leave the other waiter to time out.
    while (passed.load() < 1)
        ZVPlatformSleep(1);
    ZVPlatformEventSet(event);
    ZVPlatformThreadJoin(first);
    ZVPlatformThreadJoin(second);
    EXPECT_EQ(passed.load(), 2);
    EXPECT_FALSE(ZVPlatformEventWait(event, 0));
    ZVPlatformEventDelete(event);
}

TEST(Event, ManualResetStaysSetAndPollsReadable)
{
    ZVPlatformSyncEvent *event = nullptr;
    ASSERT_TRUE(ZVPlatformEventCreate(true, false, event));
    struct pollfd entry = {ZVPlatformEventGetHandle(event), POLLIN, 0};
    EXPECT_EQ(poll(&entry, 1, 0), 0);
    ASSERT_TRUE(ZVPlatformEventSet(event));
    // poll returns the number of ready descriptors, so 1 means that the set event is readable. The
    // two waits that follow both pass, because a wait does not clear a manual-reset event.
    EXPECT_EQ(poll(&entry, 1, 0), 1);
    EXPECT_TRUE(ZVPlatformEventWait(event, 0));
    EXPECT_TRUE(ZVPlatformEventWait(event, -1));
    ASSERT_TRUE(ZVPlatformEventReset(event));
    // Resetting an event that is already clear succeeds too.
    ASSERT_TRUE(ZVPlatformEventReset(event));
    EXPECT_FALSE(ZVPlatformEventWait(event, 10));
    EXPECT_EQ(poll(&entry, 1, 0), 0);
    ZVPlatformEventDelete(event);
}

TEST(Timer, TicksPeriodicallyUntilDeleted)
{
    static std::atomic<int> ticks;
    ticks = 0;
    ZVPlatformTimer *timer = nullptr;
    EXPECT_FALSE(ZVPlatformTimerCreate(0, [](void *) {}, nullptr, timer));
    EXPECT_EQ(errno, EINVAL);
    // The clock is read before the timer's thread can start, so a stall of this thread cannot
    // shorten the time measured.
    uint64_t start = ZVPlatformClockGetMilliseconds();
    ASSERT_TRUE(ZVPlatformTimerCreate(10, [](void *) { ticks++; }, nullptr, timer));
    // The limit of 5000 ms turns a timer that never ticks into a failure instead of an endless
    // loop.
    while (ticks.load() < 5 && ZVPlatformClockGetMilliseconds() - start < 5000)
        ZVPlatformSleep(5);
    EXPECT_GE(ZVPlatformClockGetMilliseconds() - start, 40u);  // five ticks take four periods at least
    ZVPlatformTimerDelete(timer);
    int stopped_at = ticks.load();
    EXPECT_GE(stopped_at, 5);
    // Three periods of 10 ms pass here, so a timer still running after its delete would raise the
    // count.
    ZVPlatformSleep(30);
    EXPECT_EQ(ticks.load(), stopped_at);
}

TEST(Clock, MonotonicMillisecondsAndWallTime)
{
    uint64_t start = ZVPlatformClockGetMilliseconds();
    ZVPlatformSleep(30);
    uint64_t spent = ZVPlatformClockGetMilliseconds() - start;
    EXPECT_GE(spent, 30u);
    // The upper bound is loose because a busy machine can wake a sleeping thread late.
    EXPECT_LT(spent, 2000u);
    double now = ZVPlatformClockGetWallTime();
    // time() drops the fraction of a second, so the two clocks can differ by almost 1.0 even when
    // they agree.
    EXPECT_NEAR(now, double(time(nullptr)), 2.0);
}

} // namespace
