// Fibers: execution contexts switched by hand on one thread, each with a stack of its own.
// A stack is reserved address space (mmap'd, committed as it is touched) with inaccessible
// guard pages (64 KB) below it, so an overflow faults at once instead of overwriting memory,
// even from a function with a large frame.
//
// A thread first converts itself into a fiber, which then stands for its own stack; fibers it
// creates run when switched to. A fiber whose entry returns switches back to the fiber that
// last switched to it and cannot be switched to again.
#pragma once

#include <cstdint>

struct ZVPlatformFiber;
typedef void (*ZVPlatformFiberEntry)(void *context);

// The default stack size, used when 0 is asked for.
constexpr uint64_t kZVPlatformFiberDefaultStackSize = 1048576;

// Makes the calling thread a fiber; EBUSY when it already is one.
bool ZVPlatformFiberConvertThread(ZVPlatformFiber *&r_fiber);
// Creates a fiber that will run entry(context) on a stack of stack_size bytes (rounded up to
// whole pages, at least 16 KB); it runs once a fiber of the same thread switches to it.
bool ZVPlatformFiberCreate(uint64_t stack_size, ZVPlatformFiberEntry entry, void *context,
                           ZVPlatformFiber *&r_fiber);
// Switches to another fiber of this thread; returns when something switches back. False with
// EINVAL for a fiber whose entry has returned, or when the thread is not a fiber.
bool ZVPlatformFiberSwitch(ZVPlatformFiber *fiber);
// Deletes a created fiber and frees its stack, or undoes the conversion of the thread when
// given the thread's own fiber. A created fiber that is running cannot be deleted (EBUSY).
bool ZVPlatformFiberDelete(ZVPlatformFiber *fiber);
// The running fiber of this thread, or null when the thread is not a fiber.
ZVPlatformFiber *ZVPlatformFiberGetCurrent();
// The usable stack of a fiber: addresses from r_low up to r_high (the stack grows down from
// r_high). For the thread's own fiber, the thread's stack.
bool ZVPlatformFiberGetStack(const ZVPlatformFiber *fiber, uintptr_t &r_low, uintptr_t &r_high);
