// The engine's side of what the object model asks of it: the window system's ids of windows and
// the single-instance hand-over, for the dispatcher (objects/dispatcher.h), and the queue where
// an uncaught error's "errorDialog" waits for the event loop (objects/object_script.h). Both follow
// what the engine's open chose; engine/wiring.h tells them.
#pragma once

#include "objects/dispatcher.h"
#include "objects/object_script.h"

class ZVEngineDispatchHost final : public ZVDispatchHost
{
public:
    uint32_t GetWindowId(ZVWindowRef window) override;
    bool HandOver() override;

    // Set once a display with windows opened: the ids are then the current display's.
    bool windows = false;
};

class ZVEngineErrorDialogQueue final : public ZVErrorDialogQueue
{
public:
    void Queue(ZVObject *target, ZVNameRef message, ZVValueRef first, ZVValueRef second) override;

    // From the engine's open to its close the dialog waits in the current display's queue;
    // otherwise it is dropped.
    bool open = false;
};
