// The recursion check and the stack limits over the stack base the engine records.
#include "system/stack_depth.h"

uint32_t ZVEngineCurrentStackReserve = 1048576;
uint32_t ZVEngineRequestedStackReserve = 1048576;
uint32_t ZVEngineRecursionLimit = 400000;
uintptr_t ZVEngineStackBase = 0;

void ZVEngineRecordStackBase()
{
    // This frame (or the caller's, when inlined): everything below it counts as depth.
    ZVEngineStackBase = uintptr_t(__builtin_frame_address(0));
}

uint32_t ZVEngineFiberStackSize(uint32_t request)
{
    if (request < kZVEngineStackFloor)
        return kZVEngineStackFloor;
    if (request > kZVEngineStackCeiling)
        return kZVEngineStackCeiling;
    return request;
}

uint32_t ZVEngineClampRecursionLimit(uint32_t limit, uint32_t reserve)
{
    // Against the stack the fiber really has: a reserve below the floor still runs on the floor.
    uint32_t usable = ZVEngineFiberStackSize(reserve) - kZVEngineStackMargin;
    return limit > usable ? usable : limit;
}

bool ZVEngineWithinOperandLimit(uint32_t depth)
{
    uint32_t size = ZVEngineFiberStackSize(ZVEngineCurrentStackReserve);
    uint32_t limit = ZVEngineRecursionLimit < size ? ZVEngineRecursionLimit : size;
    return depth <= limit + (size - limit) / 2;
}

void ZVEngineSetStackLimit(uint32_t reserve)
{
    ZVEngineRequestedStackReserve = reserve > kZVEngineStackCeiling ? kZVEngineStackCeiling : reserve;
}

uint32_t ZVEngineGetStackLimit() { return ZVEngineRequestedStackReserve; }
uint32_t ZVEngineGetEffectiveStackLimit() { return ZVEngineCurrentStackReserve; }

void ZVEngineSetRecursionLimit(uint32_t limit)
{
    uint64_t in_use = uint64_t(ZVEngineStackDepth()) * 3;
    uint64_t value = limit;
    if (value < in_use)
        value = in_use;
    if (value < kZVEngineMinimumReserve)
        value = kZVEngineMinimumReserve;
    if (value > 0xFFFFFFFFu)
        value = 0xFFFFFFFFu;
    ZVEngineRecursionLimit = ZVEngineClampRecursionLimit(uint32_t(value), ZVEngineCurrentStackReserve);
}

uint32_t ZVEngineGetRecursionLimit() { return ZVEngineRecursionLimit; }
