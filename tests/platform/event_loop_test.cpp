// The engine thread's event loop: a pass blocks until a watched descriptor, the wake-up handle
// or its time-out, runs the watch's callback, and nests: a callback may run passes of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/event_loop.h"

#include <glib.h>

namespace
{
double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Pipe
{
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe()
    {
        close(fds[0]);
        close(fds[1]);
    }
    void Put() { EXPECT_EQ(write(fds[1], "x", 1), 1); }
    void Take()
    {
        char byte;
        EXPECT_EQ(read(fds[0], &byte, 1), 1);
    }
};

TEST(EventLoop, APassEndsWithItsTimeOutOrWhenAWatchedDescriptorIsReady)
{
    // Nothing ready: the pass lasts its time and reports nothing.
    double start = Seconds();
    EXPECT_FALSE(ZVEventLoopRunOnce(0.05));
    EXPECT_GE(Seconds() - start, 0.045);
    EXPECT_FALSE(ZVEventLoopRunOnce(0));

    // A pipe another thread writes to ends a long pass; the callback sees it readable.
    Pipe data;
    struct Seen
    {
        Pipe *pipe;
        uint32_t conditions = 0;
        int calls = 0;
    } seen = {&data};
    uint32_t watch = 0;
    auto callback = [](ZVPlatformHandle, uint32_t conditions, void *context) {
        Seen *s = static_cast<Seen *>(context);
        s->pipe->Take();
        s->conditions = conditions;
        s->calls++;
        return true;
    };
    ASSERT_TRUE(ZVEventLoopWatch(data.fds[0], kZVEventLoopReadable, callback, &seen, watch));
    EXPECT_NE(watch, 0u);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        data.Put();
    });
    start = Seconds();
    EXPECT_TRUE(ZVEventLoopRunOnce(10));
    writer.join();
    EXPECT_LT(Seconds() - start, 5);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.conditions, kZVEventLoopReadable);
    ZVEventLoopUnwatch(watch);
    data.Put();
    EXPECT_FALSE(ZVEventLoopRunOnce(0.02)) << "an ended watch is not dispatched";
    EXPECT_EQ(seen.calls, 1);
}

// GLib may end an iteration with nothing dispatched (its context's own wake-up, which another
// thread gives here): the pass goes on to its time-out, or to the descriptor that comes later.
TEST(EventLoop, AWakeUpOfTheContextAloneDoesNotEndAPass)
{
    Pipe data;
    int calls = 0;
    uint32_t watch = 0;
    auto callback = [](ZVPlatformHandle handle, uint32_t, void *context) {
        char byte;
        EXPECT_EQ(read(handle, &byte, 1), 1);
        ++*static_cast<int *>(context);
        return true;
    };
    ASSERT_TRUE(ZVEventLoopWatch(data.fds[0], kZVEventLoopReadable, callback, &calls, watch));
    struct Case
    {
        const char *what;
        double seconds;
        bool write; // the descriptor becomes ready after the wake-up
    };
    const Case cases[] = {
        {"until the time-out", 0.3, false},
        {"until the descriptor", 10, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        calls = 0;
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            g_main_context_wakeup(nullptr);
            if (!c.write)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            data.Put();
        });
        double start = Seconds();
        EXPECT_EQ(ZVEventLoopRunOnce(c.seconds), c.write);
        double took = Seconds() - start;
        other.join();
        EXPECT_EQ(calls, c.write ? 1 : 0);
        if (c.write)
            EXPECT_LT(took, 5);
        else
            EXPECT_GE(took, c.seconds - 0.005);
    }
    ZVEventLoopUnwatch(watch);
}

TEST(EventLoop, TheWakeHandleEndsAPassAndPassesNest)
{
    Pipe wake, outer;
    ZVEventLoopSetWakeHandle(wake.fds[0]);
    // The outer callback waits again; the inner pass ends on the wake-up handle.
    struct Nest
    {
        Pipe *outer, *wake;
        double inner_seconds = -1;
    } nest = {&outer, &wake};
    uint32_t watch = 0;
    auto callback = [](ZVPlatformHandle, uint32_t, void *context) {
        Nest *n = static_cast<Nest *>(context);
        n->outer->Take();
        n->wake->Put();
        double start = Seconds();
        ZVEventLoopRunOnce(10);
        n->inner_seconds = Seconds() - start;
        n->wake->Take();
        return false; // the watch ends
    };
    ASSERT_TRUE(ZVEventLoopWatch(outer.fds[0], kZVEventLoopReadable, callback, &nest, watch));
    outer.Put();
    EXPECT_TRUE(ZVEventLoopRunOnce(10));
    EXPECT_GE(nest.inner_seconds, 0);
    EXPECT_LT(nest.inner_seconds, 5);
    ZVEventLoopSetWakeHandle(kZVPlatformNoHandle);
    ZVEventLoopUnwatch(watch); // already ended: ignored
}

// A wake its owner has not taken yet comes first, so a loop over the context that iterates while
// anything is ready, or blocks until its own answer came, would run only the wake for as long as
// it waits (a notification that came while an effect drew its frames held the engine there for
// good). Held, it keeps no such loop busy and starves no other source; a pass, even one run from
// inside the held loop, still ends at once on it, and so does one after the hold.
bool s_own_source_ran = false;

TEST(EventLoop, AHeldWakeNeitherKeepsALoopBusyNorStarvesTheOtherSources)
{
    Pipe wake;
    ZVEventLoopSetWakeHandle(wake.fds[0]);
    struct Case
    {
        const char *what;
        bool (*step)(); // one step of the loop; false when the loop ends
    };
    const Case cases[] = {
        {"while an iteration dispatches", [] { return g_main_context_iteration(nullptr, FALSE) != 0; }},
        {"while the context has something pending", [] {
             if (!g_main_context_pending(nullptr))
                 return false;
             g_main_context_iteration(nullptr, FALSE);
             return true;
         }},
        {"blocking until a source of its own ran", [] {
             if (s_own_source_ran)
                 return false;
             g_main_context_iteration(nullptr, TRUE);
             return true;
         }},
    };
    for (bool held : {false, true})
        for (const Case &c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (held ? ", held" : ""));
            wake.Put();
            s_own_source_ran = false;
            g_idle_add(
                [](gpointer) {
                    s_own_source_ran = true;
                    return gboolean(G_SOURCE_REMOVE);
                },
                nullptr);
            int steps = 0;
            double inner = -1;
            {
                ZVEventLoopWakeHold hold;
                if (!held)
                    ZVEventLoopHoldWake(false);
                while (steps < 1000 && c.step())
                    steps++;
                double start = Seconds();
                ZVEventLoopRunOnce(10);
                inner = Seconds() - start;
                if (!held)
                    ZVEventLoopHoldWake(true);
            }
            // Not held, the wake runs alone: the loop does not end by itself (the negative
            // control).
            if (held)
            {
                EXPECT_LT(steps, 1000);
                EXPECT_TRUE(s_own_source_ran);
            }
            else
                EXPECT_EQ(steps, 1000);
            EXPECT_LT(inner, 5);
            double start = Seconds();
            ZVEventLoopRunOnce(10);
            EXPECT_LT(Seconds() - start, 5);
            wake.Take();
            // What the unheld loop left runs now.
            while (!s_own_source_ran && g_main_context_iteration(nullptr, FALSE))
                ;
        }
    ZVEventLoopSetWakeHandle(kZVPlatformNoHandle);
}
} // namespace
