// What the script core asks of the graphics layer and the redraw, both built above it: a table
// of function pointers that the graphics layer and the stacks' redraw fill. Until then, and for
// every entry left empty, a default answers: the layer starts, the screen has nothing to redraw
// and is never locked.
#pragma once

#include <cstdint>

struct ZVGraphicsServices
{
    bool (*initialize)();
    void (*finalize)();
    void (*update_screen)();
    void (*save_lock_screen)(uint32_t &r_record);
    void (*restore_lock_screen)(uint32_t counter);
    void (*reset_lock_screen)();
};

void ZVGraphicsServicesInstall(const ZVGraphicsServices *services);
const ZVGraphicsServices &ZVGraphicsServicesGet();

bool ZVGfxInitialize();
void ZVGfxFinalize();
void ZVRedrawUpdateScreen();
void ZVRedrawSaveLockScreen(uint32_t &r_record);
void ZVRedrawRestoreLockScreen(uint32_t counter);
void ZVRedrawResetLockScreen();
