// The redraw as the screen the script core and the display ask to update and to lock
// (script/screen_host.h); engine/wiring.cpp wires it.
#pragma once

#include "script/screen_host.h"

class ZVRedrawScreen final : public ZVScreenHost
{
public:
    void UpdateScreen() override;
    void SaveLockScreen(uint32_t &r_record) override;
    void RestoreLockScreen(uint32_t record) override;
    void ResetLockScreen() override;
};
