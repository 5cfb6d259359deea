// The screen lock: the lock-screen counter and the dirty flag that decide whether the screen is
// updated at the next update point (after each statement, in the main loop and the event wait).
// What is drawn at the update is the redraw's (stacks/redraw.h).
#pragma once

#include <cstdint>

bool ZVRedrawIsScreenLocked();
void ZVRedrawLockScreen();
// Count − 1 unless it is 0 already.
void ZVRedrawUnlockScreen();
void ZVRedrawSetDirty();
bool ZVRedrawUpdatesEnabled();
// The lock count as scripts see it through "the lockscreen" (true while it is not 0).
int16_t ZVRedrawGetLockCount();
// Puts the count back as a saved record had it.
void ZVRedrawSetLockCount(int16_t count);
// An update is due: the count is 0 and something is dirty.
bool ZVRedrawIsUpdateDue();
// The update has drawn what was dirty.
void ZVRedrawClearDirty();
