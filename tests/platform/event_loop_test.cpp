// The engine thread's event loop: a pass blocks until a watched descriptor, the wake-up handle
// or its time-out, runs the watch's callback, and nests: a callback may run passes of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/event_loop.h"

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
} // namespace
