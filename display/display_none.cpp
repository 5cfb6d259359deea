// The display without a user interface: made at engine open under "-ui" and used as it is. Its
// wait runs the idle callbacks, the notifications other threads handed over, one due pending
// message per pass, the moves and the counted signals, and sleeps in the event loop (sockets,
// child pipes and the wake-up handle) until the next fire time or the deadline. No GTK call is
// made: the loop is GLib's main context alone. This file also holds the display as the script
// core asks it (the engine's main loop waits through it) and gives the mode hooks the current
// display's window operations.
#include <cmath>

#include "display/display.h"
#include "display/display_colors.h"
#include "display/display_mode_windows.h"
#include "display/display_script_host.h"
#include "display/net_client.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/mode_hooks.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "system/worker.h"
#include "platform/event_loop.h"
#include "platform/file.h"
#include "platform/process.h"
#include "script/handler_call.h"
#include "script/parameter.h"
#include "script/object_services.h"
#include "script/screen_host.h"

namespace
{
// Waits in the event loop for at most the seconds; true when a source or the wake-up handle
// was active.
bool PollFor(double seconds)
{
    ZVPlatformHandle wake = ZVNotifyGetWakeHandle();
    bool activity = ZVSystemObject != nullptr ? ZVSystemPoll(seconds, wake)
                                              : (ZVEventLoopSetWakeHandle(wake), ZVEventLoopRunOnce(seconds));
    ZVNotifyTakeWake();
    return activity;
}
} // namespace

bool ZVDisplayNoneWait(ZVDisplay *, double seconds, bool dispatch, bool any_event)
{
    return ZVDisplayWaitPasses(seconds, dispatch, any_event, nullptr);
}

void ZVDisplayUpdateScreenIfNeeded()
{
    if (ZVScreenUpdatePending)
        ZVTheScreenHost.Get().UpdateScreen();
}

bool ZVDisplayWaitPasses(double seconds, bool dispatch, bool any_event, ZVDisplayWaitInput *input)
{
    if (!(seconds > 0))
        seconds = 0;
    double now = ZVSystemGetCurrentTime();
    double deadline = now + seconds;
    for (;;)
    {
        ZVDisplayIdleRun();
        bool notified = ZVNotifyDispatch(dispatch);
        double next = deadline;
        bool ran = ZVDisplayRunDueMessages(now, next, dispatch);
        double sockets = ZVTheSocketSweep.Get().Sweep(now, next);
        if (sockets < next)
            next = sockets;
        ZVDisplayDeliverCountedSignals();
        if (ZVEngineQuitFlag != 0)
            return true;
        // A saved event replays, one a pass; the pass then only looks and does not sleep.
        bool replayed = input != nullptr && dispatch && input->ReplayOne();
        bool activity = false;
        // What the pass changed is drawn before the wait.
        ZVDisplayUpdateScreenIfNeeded();
        // Every pass looks at the event loop, a wait of 0 too (without blocking): the window
        // system paints what was drawn only from there.
        if (!(any_event && (ran || notified || replayed)))
            activity = PollFor(ran || replayed || !(now < next) ? 0 : next - now);
        // The clock is read each pass: a fire time reached exactly at `now` would otherwise keep
        // the loop from ever sleeping or seeing time move on.
        now = ZVSystemGetCurrentTime();
        if (input != nullptr && input->Aborted())
            return true;
        bool handled = input != nullptr && input->Handled();
        if (ZVEngineQuitFlag != 0)
            return true;
        if (now >= deadline || (any_event && (ran || notified || activity || replayed || handled)))
            break;
    }
    ZVDisplayUpdateScreenIfNeeded();
    return false;
}

// ---- The display as the script core asks it ----------------------------------------------------------

bool ZVDisplayScriptHost::Wait(double seconds, bool dispatch, bool any_event)
{
    return ZVDisplayCurrent != nullptr ? ZVDisplayCurrent->Wait(seconds, dispatch, any_event)
                                       : ZVDisplayNoneWait(nullptr, seconds, dispatch, any_event);
}
bool ZVDisplayScriptHost::CheckAbortKey() { return ZVDisplayCurrent != nullptr && ZVDisplayCurrent->CheckAbortKey(); }
void ZVDisplayScriptHost::UpdateMenubar(bool)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->UpdateMenubar();
}
uint32_t ZVDisplayScriptHost::GetPendingMessageCount() { return ZVDisplayPendingMessageCount(); }
// Cancelling every message of an object is what its deletion does: its move ends with it.
void ZVDisplayScriptHost::CancelMessage(ZVScriptObject *object, ZVNameRef message)
{
    ZVDisplayCancelMessageObject(object, message);
    if (message == nullptr)
        ZVDisplayStopMovingObject(object, false);
}
// Without a display no message is held, so the clock is not read either: the object model and
// the stacks schedule messages before the engine (and its system interface) is open.
void ZVDisplayScriptHost::DelayMessage(ZVScriptObject *object, ZVNameRef message, uint32_t milliseconds)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayDelayMessageObject(object, message, milliseconds);
}
bool ZVDisplayScriptHost::SendMessageInTime(ZVScriptObject *object, ZVNameRef message, double seconds,
                                            ZVParameter *parameters)
{
    if (ZVDisplayCurrent == nullptr)
    {
        ZVParameterDeleteChain(parameters);
        return false;
    }
    return ZVDisplaySendInTime(object, message, ZVSystemGetCurrentTime() + seconds, parameters);
}
void ZVDisplayScriptHost::CancelMessageId(uint32_t id)
{
    if (id <= uint32_t(INT32_MAX))
        ZVDisplayCancelMessageById(int32_t(id));
}
bool ZVDisplayScriptHost::ListPendingMessages(ZVStringRef &r_list) { return ZVDisplayPendingMessagesList(r_list); }
bool ZVDisplayScriptHost::ListMovingObjects(ZVStringRef &r_list) { return ZVDisplayMovingObjectsList(r_list); }
void ZVDisplayScriptHost::FreezeMessages(bool frozen) { ZVDisplaySetMovesLocked(frozen); }
bool ZVDisplayScriptHost::MessagesFrozen() { return ZVDisplayCurrent != nullptr && ZVDisplayCurrent->lockmoves != 0; }
void ZVDisplayScriptHost::DeliverSignals() { ZVDisplayDeliverCountedSignals(); }

bool ZVDisplayNoneCreate()
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayRelease();
    ZVDisplayCurrent = new ZVDisplay();
    return true;
}

void ZVDisplayRelease()
{
    ZVDisplayClearScreens();
    delete ZVDisplayCurrent;
    ZVDisplayCurrent = nullptr;
}

// ---- The mode hooks' windows ---------------------------------------------------------------------

bool ZVDisplayModeWindows::GetWindowGeometry(ZVWindowRef window, ZVRectangle &r_rect)
{
    return ZVDisplayGetWindowGeometry(window, r_rect);
}

void ZVDisplayModeWindows::SetInputFocus(ZVWindowRef window)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->SetInputFocus(window);
}

void ZVDisplayModeWindows::SetCursor(ZVWindowRef window, void *cursor)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->SetCursor(window, static_cast<ZVCursor *>(cursor));
}

void *ZVDisplayModeWindows::GetNativeWindow(ZVWindowRef window)
{
    return ZVDisplayCurrent != nullptr && window != nullptr
               ? reinterpret_cast<void *>(ZVDisplayCurrent->GetWindowHandle(window))
               : nullptr;
}

void ZVDisplayModeWindows::SetInputMethodPosition(ZVWindowRef) {}

void ZVDisplayModeWindows::ClearComposition(ZVWindowRef window)
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->ClearIME(window);
}

void ZVDisplayModeWindows::ResetCursors()
{
    if (ZVDisplayCurrent != nullptr)
        ZVDisplayCurrent->ResetCursors();
}

void ZVDisplayModeWindows::InputMethodHook(ZVWindowRef, bool) {}
