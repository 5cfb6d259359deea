// The script's side of the screen lock: "lock screen" and "unlock screen" (the forms with a
// visual effect are the Interface module's). The count behind "the lockscreen" is the screen
// lock's (graphics/screen_lock.h).
#include "graphics/screen_lock.h"
#include "script/exec_context.h"
#include "modules/interface_effects.h"

void ZVInterfaceExecLockScreen(ZVExecContext &) { ZVRedrawLockScreen(); }

void ZVInterfaceExecUnlockScreen(ZVExecContext &) { ZVRedrawUnlockScreen(); }
