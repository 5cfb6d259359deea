// The script's side of the screen lock: "lock screen", "lock screen for visual effect",
// "unlock screen" with or without a visual effect. The count behind "the lockscreen" is the
// redraw's own (graphics/redraw.h).
#include "graphics/redraw.h"
#include "script/exec_context.h"
#include "script/statement.h"
#include "syntax/window_commands.h"

void ZVInterfaceExecLockScreen(ZVExecContext &) { ZVRedrawLockScreen(); }

void ZVInterfaceExecLockScreenForEffect(ZVExecContext &, ZVRectangle *) { ZVRedrawLockScreen(); }

void ZVInterfaceExecUnlockScreen(ZVExecContext &) { ZVRedrawUnlockScreen(); }

void ZVInterfaceExecUnlockScreenWithEffect(ZVExecContext &ctxt, ZVStatement *effect)
{
    // The effect statement queues its effect; the unlock that reaches 0 plays the queue.
    if (effect != nullptr)
    {
        effect->exec(ctxt);
        if (ctxt.status == kZVExecStatusError)
            return;
    }
    ZVRedrawUnlockScreenWithEffect();
}
