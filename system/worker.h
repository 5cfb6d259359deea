// The background worker thread with its task queue, the job layer that hands finished jobs
// back to the engine thread, and the main-thread notification queue through which any thread
// asks the engine thread to run a callback (optionally waiting until it has run).
#pragma once

#include <cstdint>

#include "platform/file.h"

typedef void (*ZVWorkerTaskFunction)(void *argument);

bool ZVWorkerInitialize();
// Stops the queue, wakes the worker and waits for it to end before its lock and semaphore go.
void ZVWorkerFinalize();
// False when the worker is not running.
bool ZVWorkerPostTask(ZVWorkerTaskFunction function, void *argument);

// A job: Prepare and Finish run on the engine thread, Run on the worker. The poster owns the
// job, which must stay alive until the drain that follows has returned.
class ZVWorkerJob
{
public:
    // The job is queued only when this answers true.
    virtual bool Prepare() = 0;
    virtual void Finish() = 0;
    virtual void Run() = 0;

protected:
    ~ZVWorkerJob() {}
};

bool ZVJobQueueInitialize();
void ZVJobQueueFinalize();
void ZVWorkerPostJob(ZVWorkerJob *job);
// Engine thread: waits for every posted job and calls Finish for each.
void ZVWorkerDrainCompleted();

typedef void (*ZVNotifyCallback)(void *context);
typedef void (*ZVNotifyCallback2)(void *context, uint8_t cancelled);

// Called on the engine thread when the display is made; that thread becomes the main thread.
bool ZVNotifyInitialize();
// Cancels what is queued (two-argument callbacks are told so), releases waiting senders.
void ZVNotifyFinalize();
// The callback is a ZVNotifyCallback, or a ZVNotifyCallback2 when two_argument is true.
bool ZVNotifyPush(void *callback, void *context, bool wait, bool unsafe, bool two_argument);
// Engine thread: runs the safe queue, then the unsafe one when asked; true when anything ran.
bool ZVNotifyDispatch(bool include_unsafe);
void ZVNotifyWake();
// The descriptor that polls readable while the wake event is set, for the display's wait.
ZVPlatformHandle ZVNotifyGetWakeHandle();
// Takes the wake event without waiting (after a poll reported it).
void ZVNotifyTakeWake();
