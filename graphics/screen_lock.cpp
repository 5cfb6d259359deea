// The lock count and the dirty flag; the interpreter reads their outcome as
// ZVScreenUpdatePending.
#include "graphics/screen_lock.h"

#include "script/handler_call.h"

namespace
{
int16_t s_lock_count = 0;
bool s_dirty = false;

void Recompute() { ZVScreenUpdatePending = s_lock_count == 0 && s_dirty; }
} // namespace

bool ZVRedrawIsScreenLocked() { return s_lock_count != 0; }

int16_t ZVRedrawGetLockCount() { return s_lock_count; }

void ZVRedrawLockScreen()
{
    // The count stays within its 16 bits: a runaway script cannot wrap it back to unlocked.
    if (s_lock_count < INT16_MAX)
        s_lock_count++;
    Recompute();
}

void ZVRedrawUnlockScreen()
{
    if (s_lock_count == 0)
        return;
    s_lock_count--;
    Recompute();
}

void ZVRedrawSetDirty()
{
    s_dirty = true;
    Recompute();
}

bool ZVRedrawUpdatesEnabled() { return true; }

void ZVRedrawSetLockCount(int16_t count)
{
    s_lock_count = count;
    Recompute();
}

bool ZVRedrawIsUpdateDue() { return s_lock_count == 0 && s_dirty; }

void ZVRedrawClearDirty()
{
    s_dirty = false;
    Recompute();
}
