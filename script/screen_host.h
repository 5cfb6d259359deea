// What the script core and the display ask of the screen's redraw, which the stacks own and
// which is built above them: the screen brought up to date, and the lock count saved, restored
// and cleared around the handlers that lock it.
#pragma once

#include <cstdint>

#include "foundation/wired.h"

class ZVScreenHost
{
public:
    // Draws what was marked since the last update, when an update is due and nothing locks it.
    virtual void UpdateScreen() = 0;
    // The lock count, as a record for RestoreLockScreen.
    virtual void SaveLockScreen(uint32_t &r_record) = 0;
    virtual void RestoreLockScreen(uint32_t record) = 0;
    // Unlocks the screen whatever the count.
    virtual void ResetLockScreen() = 0;

protected:
    ~ZVScreenHost() = default;
};

extern ZVWired<ZVScreenHost> ZVTheScreenHost;
