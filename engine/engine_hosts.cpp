// The engine's answers to the dispatcher and the error dialog's queue.
#include "engine/engine_hosts.h"

#include "display/display.h"
#include "engine/relaunch.h"

uint32_t ZVEngineDispatchHost::GetWindowId(ZVWindowRef window)
{
    return windows && ZVDisplayCurrent != nullptr ? uint32_t(ZVDisplayCurrent->GetWindowHandle(window)) : 0u;
}

bool ZVEngineDispatchHost::HandOver() { return ZVRelaunchTryHandOver(); }

void ZVEngineErrorDialogQueue::Queue(ZVObject *target, ZVNameRef message, ZVValueRef first, ZVValueRef second)
{
    if (open && ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->AddMessage(target, message, first, second);
}
