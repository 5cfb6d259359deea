// Fibers: switching back and forth, a deep recursion that measures its stack and stays within
// it, a finished fiber, refusals, and an overflow that hits the guard.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/fiber.h"
#include <gtest/gtest.h>

namespace {

struct PingPong
{
    ZVPlatformFiber *main;
    std::string trace;
};

void Ping(void *context)
{
    PingPong *state = static_cast<PingPong *>(context);
    for (int i = 0; i < 3; i++)
    {
        state->trace += "f" + std::to_string(i);
        ZVPlatformFiberSwitch(state->main);
    }
}

// Converts the test's thread for the test's length.
class FiberTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZVPlatformFiberConvertThread(main_)); }
    void TearDown() override { EXPECT_TRUE(ZVPlatformFiberDelete(main_)); }
    ZVPlatformFiber *main_ = nullptr;
};

TEST_F(FiberTest, SwitchBackAndForthUntilTheEntryReturns)
{
    PingPong state = {main_, ""};
    ZVPlatformFiber *fiber = nullptr;
    ASSERT_TRUE(ZVPlatformFiberCreate(64 * 1024, Ping, &state, fiber));
    EXPECT_EQ(ZVPlatformFiberGetCurrent(), main_);
    for (int i = 0; i < 4; i++)
    {
        ASSERT_TRUE(ZVPlatformFiberSwitch(fiber));
        EXPECT_EQ(ZVPlatformFiberGetCurrent(), main_);
        state.trace += "m";
    }
    EXPECT_EQ(state.trace, "f0mf1mf2mm");
    // The entry has returned: the fiber runs no more.
    EXPECT_FALSE(ZVPlatformFiberSwitch(fiber));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(ZVPlatformFiberDelete(fiber));

    ZVPlatformFiber *again = nullptr;
    EXPECT_FALSE(ZVPlatformFiberConvertThread(again));
    EXPECT_EQ(errno, EBUSY);
    EXPECT_TRUE(ZVPlatformFiberSwitch(main_));  // to itself: nothing happens
}

struct Recursion
{
    ZVPlatformFiber *main;
    ZVPlatformFiber *self;
    uintptr_t low;
    uintptr_t high;
    int depth;
    bool deleted_self;
    int self_delete_error;
};

// Goes deeper while more than the margin is left below the current frame, as the engine's
// recursion limit does.
int Descend(Recursion *state, int depth)
{
    volatile char frame[1024];
    memset(const_cast<char *>(frame), depth & 0xFF, sizeof frame);
    uintptr_t here = reinterpret_cast<uintptr_t>(&frame[0]);
    if (here - state->low < 32 * 1024)
    {
        state->depth = depth;
        return frame[0];
    }
    return Descend(state, depth + 1) + frame[depth % sizeof frame] - frame[0];
}

void DeepEntry(void *context)
{
    Recursion *state = static_cast<Recursion *>(context);
    state->deleted_self = ZVPlatformFiberDelete(state->self);
    state->self_delete_error = errno;
    Descend(state, 0);
    ZVPlatformFiberSwitch(state->main);
}

TEST_F(FiberTest, DeepRecursionStaysWithinItsStack)
{
    const uint64_t kStackSize = 1024 * 1024;
    Recursion state = {};
    state.main = main_;
    ASSERT_TRUE(ZVPlatformFiberCreate(kStackSize, DeepEntry, &state, state.self));
    ASSERT_TRUE(ZVPlatformFiberGetStack(state.self, state.low, state.high));
    EXPECT_EQ(state.high - state.low, kStackSize);
    ASSERT_TRUE(ZVPlatformFiberSwitch(state.self));
    // Most of the megabyte was used, in frames of over a kilobyte each.
    EXPECT_GT(state.depth, 500);
    EXPECT_FALSE(state.deleted_self);
    EXPECT_EQ(state.self_delete_error, EBUSY);
    EXPECT_TRUE(ZVPlatformFiberDelete(state.self));

    uintptr_t low, high;
    ASSERT_TRUE(ZVPlatformFiberGetStack(main_, low, high));
    uintptr_t here = reinterpret_cast<uintptr_t>(&low);
    EXPECT_TRUE(here > low && here < high);
}

void DeepThenBack(void *context)
{
    Recursion *state = static_cast<Recursion *>(context);
    Descend(state, 0);
    ZVPlatformFiberSwitch(state->main);
    ADD_FAILURE() << "a discarded fiber ran again";
}

// The engine replaces its fiber between passes: the old one is deleted mid-run, and new ones
// of other sizes are made at once.
TEST_F(FiberTest, FibersDiscardedMidRunAreReplacedCleanly)
{
    for (uint64_t size : {256u * 1024, 64u * 1024, 512u * 1024, 256u * 1024})
    {
        Recursion state = {};
        state.main = main_;
        ASSERT_TRUE(ZVPlatformFiberCreate(size, DeepThenBack, &state, state.self));
        ASSERT_TRUE(ZVPlatformFiberGetStack(state.self, state.low, state.high));
        ASSERT_TRUE(ZVPlatformFiberSwitch(state.self));
        EXPECT_GT(state.depth, 10);
        EXPECT_TRUE(ZVPlatformFiberDelete(state.self));
    }
}

TEST(Fiber, RefusalsWithoutConversion)
{
    ZVPlatformFiber *fiber = nullptr;
    EXPECT_EQ(ZVPlatformFiberGetCurrent(), nullptr);
    ASSERT_TRUE(ZVPlatformFiberCreate(0, [](void *) {}, nullptr, fiber));
    uintptr_t low, high;
    ASSERT_TRUE(ZVPlatformFiberGetStack(fiber, low, high));
    EXPECT_EQ(high - low, kZVPlatformFiberDefaultStackSize);
    EXPECT_FALSE(ZVPlatformFiberSwitch(fiber));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(ZVPlatformFiberDelete(fiber));
    EXPECT_FALSE(ZVPlatformFiberCreate(4096, nullptr, nullptr, fiber));
}

int Overflow(int depth)
{
    volatile char frame[4096];
    frame[0] = char(depth);
    return Overflow(depth + 1) + frame[0];
}

void OverflowEntry(void *)
{
    Overflow(0);
}

TEST(FiberDeathTest, OverflowHitsTheGuard)
{
    auto run = [] {
        ZVPlatformFiber *main = nullptr, *fiber = nullptr;
        if (!ZVPlatformFiberConvertThread(main) || !ZVPlatformFiberCreate(64 * 1024, OverflowEntry, nullptr, fiber))
            _exit(3);
        ZVPlatformFiberSwitch(fiber);
        _exit(0);
    };
    // Killed by the fault, or by the sanitizer's report of it.
    EXPECT_EXIT(run(), [](int status) { return !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3); }, "");
}

} // namespace
