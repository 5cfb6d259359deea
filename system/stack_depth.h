// The depth of the running script on its fiber's stack: the recursion limit ("recursionlimit")
// checked before each handler runs, and the stack size scripts ask the engine fibers to have
// ("stacklimit"). The engine records the stack base on entry to each fiber and makes its fibers
// with the size asked for; the check measures how far the stack has grown below that base.
#pragma once

#include <cstdint>

// The smallest stack an engine fiber is given. What runs on the engine fiber (the window system,
// font configuration, deep script recursion up to the limit) needs far more than a bare minimum,
// so requests below this floor are raised to it; "stacklimit" still reads back what it was set to
// above the floor.
constexpr uint32_t kZVEngineStackFloor = 1048576;
// Stack kept free below the recursion limit for what runs after the check (the error path, the
// C library): the limit never comes closer than this to the end of the stack.
constexpr uint32_t kZVEngineStackMargin = 65536;
// The smallest stack request and recursion limit scripts get; lower ones are raised to it.
constexpr uint32_t kZVEngineMinimumReserve = 65536;
// The largest stack asked for; larger requests are lowered to it.
constexpr uint32_t kZVEngineStackCeiling = 0x40000000u;
// The execution error of a handler that goes deeper than the recursion limit.
constexpr uint16_t kZVExecErrorRecursionLimit = 2;

// The reserve of the engine fiber now running, and the reserve scripts ask for ("stacklimit").
// The run loop returns to the entry function as soon as the two differ.
extern uint32_t ZVEngineCurrentStackReserve;
extern uint32_t ZVEngineRequestedStackReserve;
// The largest distance, in bytes, from the stack base that a handler may run at
// ("recursionlimit").
extern uint32_t ZVEngineRecursionLimit;
// The top of the running fiber's stack, recorded on entry to each fiber.
extern uintptr_t ZVEngineStackBase;

// Records the caller's frame as the stack base.
void ZVEngineRecordStackBase();
// How far the stack has grown below the recorded base. Inline, so that the evaluation of each
// operand can ask.
inline uint32_t ZVEngineStackDepth()
{
    // The stack pointer itself: asking for the frame address gives every caller a frame pointer,
    // which costs the hot evaluation paths, and a local's address may lie on the sanitizer's fake
    // stack.
#if defined(__x86_64__)
    uintptr_t here;
    asm("mov %%rsp, %0" : "=r"(here));
#else
    uintptr_t here = uintptr_t(__builtin_frame_address(0));
#endif
    if (ZVEngineStackBase == 0 || here >= ZVEngineStackBase)
        return 0;
    uintptr_t depth = ZVEngineStackBase - here;
    return depth > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(depth);
}
// False when the running code is deeper than the recursion limit: the caller reports
// kZVExecErrorRecursionLimit and fails instead of going deeper.
inline bool ZVEngineCheckRecursion() { return ZVEngineStackDepth() <= ZVEngineRecursionLimit; }
// How deep the operands of an expression may be evaluated: past the recursion limit by half of
// the stack beyond it, so that a handler just within the limit still evaluates its expressions
// and what they call (the window system, font configuration) still has the other half.
bool ZVEngineWithinOperandLimit(uint32_t depth);
inline bool ZVEngineCheckOperandDepth()
{
    uint32_t depth = ZVEngineStackDepth();
    return depth <= ZVEngineRecursionLimit || ZVEngineWithinOperandLimit(depth);
}
// The global property "stacklimit": sets the request (clamped to the ceiling); the effective form
// reads the current reserve.
void ZVEngineSetStackLimit(uint32_t reserve);
uint32_t ZVEngineGetStackLimit();
uint32_t ZVEngineGetEffectiveStackLimit();
// The global property "recursionlimit": at least three times the depth in use and 65,536, then at
// most the current reserve less the margin; the upper bound wins.
void ZVEngineSetRecursionLimit(uint32_t limit);
uint32_t ZVEngineGetRecursionLimit();

// The stack an engine fiber is made with for a request, and the recursion limit it may then
// have. The fiber's size is never below the floor.
uint32_t ZVEngineFiberStackSize(uint32_t request);
uint32_t ZVEngineClampRecursionLimit(uint32_t limit, uint32_t reserve);
