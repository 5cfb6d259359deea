// The monotonic and wall clocks and sleeping, over clock_gettime and clock_nanosleep.
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

uint64_t ZVPlatformClockGetMilliseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

double ZVPlatformClockGetWallTime()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void ZVPlatformSleep(uint64_t milliseconds)
{
    // An absolute end on the monotonic clock, so that signals neither cut the sleep short nor
    // lengthen it when it is resumed.
    struct timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    uint64_t seconds = milliseconds / 1000;
    end.tv_sec += time_t(seconds);
    end.tv_nsec += long(milliseconds % 1000) * 1000000;
    if (end.tv_nsec >= 1000000000)
    {
        end.tv_sec++;
        end.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR)
    {
    }
}
