// Locks, the worker with its job layer, and the main-thread notification queue, with jobs and
// notifications coming from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "system/locks.h"
#include "system/worker.h"
#include "platform/clock.h"

TEST(Locks, CountedAndReentrant)
{
    ZVMutex *lock;
    ASSERT_TRUE(ZVMutexCreate(lock));
    EXPECT_EQ(ZVMutexRetain(lock), lock);
    ZVMutexLock(lock);
    ZVMutexLock(lock);
    ZVMutexUnlock(lock);
    ZVMutexUnlock(lock);
    ZVMutexRelease(lock);
    ZVMutexRelease(lock);
    ZVMutexRelease(nullptr);
    ZVMutexLock(nullptr);
    EXPECT_EQ(ZVProcessorCount(), 1u);
}

static void Increment(void *argument)
{
    static_cast<std::atomic<int> *>(argument)->fetch_add(1);
}

TEST(Worker, RunsElevenTasksPostedAtOnceAndJoinsAtFinalise)
{
    ASSERT_TRUE(ZVWorkerInitialize());
    std::atomic<int> count{0};
    for (int i = 0; i < 11; i++)
        ASSERT_TRUE(ZVWorkerPostTask(Increment, &count));
    for (int i = 0; i < 2000 && count.load() < 11; i++)
        ZVPlatformSleep(1);
    EXPECT_EQ(count.load(), 11);
    ZVWorkerFinalize();
    EXPECT_FALSE(ZVWorkerPostTask(Increment, &count));
}

// The engine's own threads, which name themselves: a sanitizer's or a library's threads of this
// process come and go with them.
static int ThreadCount()
{
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "zv-thread")
            count++;
    }
    return count;
}

// A run that posts no task has no thread to start, wake or join; the first task starts it.
TEST(Worker, StartsItsThreadWithTheFirstTask)
{
    int threads = ThreadCount();
    ASSERT_TRUE(ZVWorkerInitialize());
    EXPECT_EQ(ThreadCount(), threads);
    std::atomic<int> count{0};
    ASSERT_TRUE(ZVWorkerPostTask(Increment, &count));
    ASSERT_TRUE(ZVWorkerPostTask(Increment, &count));
    for (int i = 0; i < 2000 && count.load() < 2; i++)
        ZVPlatformSleep(1);
    EXPECT_EQ(count.load(), 2);
    EXPECT_EQ(ThreadCount(), threads + 1);
    ZVWorkerFinalize();
    // A joined thread may still be listed for a moment while the system lets it go.
    for (int i = 0; i < 2000 && ThreadCount() != threads; i++)
        ZVPlatformSleep(1);
    EXPECT_EQ(ThreadCount(), threads);
    // Stopped before any task, it has nothing to join.
    ASSERT_TRUE(ZVWorkerInitialize());
    ZVWorkerFinalize();
    EXPECT_FALSE(ZVWorkerPostTask(Increment, &count));
}

namespace
{
struct CountingJob : ZVWorkerJob
{
    bool accept = true;
    std::atomic<int> ran{0};
    int finished = 0;
    uint64_t finish_thread = 0;
    bool Prepare() override { return accept; }
    void Run() override { ran++; }
    void Finish() override { finished++; }
};
} // namespace

TEST(Worker, JobsFinishOnTheDrainingThread)
{
    ASSERT_TRUE(ZVWorkerInitialize());
    ASSERT_TRUE(ZVJobQueueInitialize());
    CountingJob jobs[4];
    jobs[3].accept = false;
    for (CountingJob &job : jobs)
        ZVWorkerPostJob(&job);
    ZVWorkerDrainCompleted();
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(jobs[i].ran.load(), 1);
        EXPECT_EQ(jobs[i].finished, 1);
    }
    EXPECT_EQ(jobs[3].ran.load(), 0);
    EXPECT_EQ(jobs[3].finished, 0);
    // Nothing pending: the drain returns at once.
    ZVWorkerDrainCompleted();
    ZVJobQueueFinalize();
    ZVWorkerFinalize();
}

TEST(Worker, RefusedJobIsNotCounted)
{
    ASSERT_TRUE(ZVJobQueueInitialize());
    CountingJob job;
    ZVWorkerPostJob(&job); // no worker running
    ZVWorkerDrainCompleted();
    EXPECT_EQ(job.finished, 0);
    ZVJobQueueFinalize();
}

namespace
{
std::vector<int> s_order;
void Record(void *context)
{
    s_order.push_back(int(reinterpret_cast<intptr_t>(context)));
}
uint8_t s_cancelled = 2;
void RecordCancel(void *, uint8_t cancelled)
{
    s_cancelled = cancelled;
}
} // namespace

TEST(Notify, MainThreadRules)
{
    ASSERT_TRUE(ZVNotifyInitialize());
    s_order.clear();
    // Waiting and safe on the main thread: runs at once, queues nothing.
    EXPECT_TRUE(ZVNotifyPush(reinterpret_cast<void *>(Record), reinterpret_cast<void *>(1), true, false, false));
    EXPECT_EQ(s_order, std::vector<int>({1}));
    EXPECT_FALSE(ZVNotifyDispatch(true));
    // Waiting and unsafe on the main thread: refused.
    EXPECT_FALSE(ZVNotifyPush(reinterpret_cast<void *>(Record), reinterpret_cast<void *>(2), true, true, false));
    // Queued ones run in order; the unsafe queue only when asked.
    EXPECT_TRUE(ZVNotifyPush(reinterpret_cast<void *>(Record), reinterpret_cast<void *>(3), false, false, false));
    EXPECT_TRUE(ZVNotifyPush(reinterpret_cast<void *>(Record), reinterpret_cast<void *>(4), false, true, false));
    EXPECT_TRUE(ZVNotifyPush(reinterpret_cast<void *>(Record), reinterpret_cast<void *>(5), false, false, false));
    EXPECT_TRUE(ZVNotifyDispatch(false));
    EXPECT_EQ(s_order, std::vector<int>({1, 3, 5}));
    EXPECT_TRUE(ZVNotifyDispatch(true));
    EXPECT_EQ(s_order, std::vector<int>({1, 3, 5, 4}));
    // Finalise cancels what is pending; pushes afterwards fail.
    s_cancelled = 2;
    EXPECT_TRUE(ZVNotifyPush(reinterpret_cast<void *>(RecordCancel), nullptr, false, false, true));
    ZVNotifyFinalize();
    EXPECT_EQ(s_cancelled, 1);
    EXPECT_FALSE(ZVNotifyPush(reinterpret_cast<void *>(Record), nullptr, false, false, false));
}

namespace
{
std::atomic<int> s_delivered{0};
int s_engine_count = 0; // touched only on the engine thread
void Deliver(void *)
{
    s_engine_count++;
    s_delivered++;
}
} // namespace

TEST(Notify, SendersOnSeveralThreadsWakeTheEngineThread)
{
    ASSERT_TRUE(ZVNotifyInitialize());
    s_delivered = 0;
    s_engine_count = 0;
    const int kThreads = 4, kEach = 50;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; t++)
        senders.emplace_back([t] {
            for (int i = 0; i < kEach; i++)
                ASSERT_TRUE(ZVNotifyPush(reinterpret_cast<void *>(Deliver), nullptr, (i + t) % 2 == 0, false, false));
        });
    // The engine thread waits on the wake descriptor and dispatches, as the display does.
    uint64_t deadline = ZVPlatformClockGetMilliseconds() + 20000;
    while (s_delivered.load() < kThreads * kEach && ZVPlatformClockGetMilliseconds() < deadline)
    {
        ZVNotifyTakeWake();
        ZVNotifyDispatch(false);
        ZVPlatformSleep(1);
    }
    for (std::thread &sender : senders)
        sender.join();
    ZVNotifyDispatch(false);
    EXPECT_EQ(s_engine_count, kThreads * kEach);
    ZVNotifyFinalize();
}

TEST(Worker, JobsFromSeveralThreadsOfTasks)
{
    ASSERT_TRUE(ZVWorkerInitialize());
    std::atomic<int> count{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; t++)
        posters.emplace_back([&count] {
            for (int i = 0; i < 100; i++)
                ZVWorkerPostTask(Increment, &count);
        });
    for (std::thread &poster : posters)
        poster.join();
    for (int i = 0; i < 5000 && count.load() < 400; i++)
        ZVPlatformSleep(1);
    EXPECT_EQ(count.load(), 400);
    ZVWorkerFinalize();
}
