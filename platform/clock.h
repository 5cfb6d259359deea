// Time: a monotonic millisecond clock for intervals and time-outs, the wall clock for dates,
// and sleeping.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary point; never goes backwards, not even when the wall clock is
// set.
uint64_t ZVPlatformClockGetMilliseconds();
// Seconds since 1970-01-01 UTC, with the fraction.
double ZVPlatformClockGetWallTime();
// Suspends the calling thread for at least the given milliseconds, whatever signals arrive.
void ZVPlatformSleep(uint64_t milliseconds);
