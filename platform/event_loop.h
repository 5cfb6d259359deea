// The engine thread's event loop: every wait of the engine (the display's wait, modal dialogs,
// drags, the wait command) runs the one GLib main context of the process, the default one. Its
// sources are the descriptors watched here (sockets, child pipes, the engine's wake-up
// handle), a time-out for the next thing due, and, once a window display is open, GDK's event
// source, which GTK adds to the same context. Waits nest: a handler run from a source may wait
// again, and the inner wait runs the same context.
//
// Only the engine thread calls these; other threads wake it through the handle it watches.
#pragma once

#include <cstdint>

#include "platform/file.h"

enum : uint32_t
{
    kZVEventLoopReadable = 1u << 0,
    kZVEventLoopWritable = 1u << 1,
    // Hang-up and errors are always reported, with readable.
};

// Called with the conditions seen; answers false to stop watching (the watch is then gone).
typedef bool (*ZVEventLoopCallback)(ZVPlatformHandle handle, uint32_t conditions, void *context);

// Watches the descriptor for the conditions; r_watch identifies the watch (never 0).
bool ZVEventLoopWatch(ZVPlatformHandle handle, uint32_t conditions, ZVEventLoopCallback callback, void *context,
                      uint32_t &r_watch);
// Stops a watch; an unknown or finished one is ignored.
void ZVEventLoopUnwatch(uint32_t watch);

// Watches the wake-up handle: a wait that finds it readable returns at once. The handle is not
// read here (its owner takes the wake); none stops watching.
void ZVEventLoopSetWakeHandle(ZVPlatformHandle handle);

// While held, iterations of the context outside a pass do not look at the wake-up: a loop of the
// window system's that iterates until nothing is ready, or until its own answer came, would
// otherwise run only the wake (it comes first) for as long as its owner has not taken it. A
// pass always sees it. Holds nest.
void ZVEventLoopHoldWake(bool hold);

// Holds the wake-up for its scope.
struct ZVEventLoopWakeHold
{
    ZVEventLoopWakeHold() { ZVEventLoopHoldWake(true); }
    ~ZVEventLoopWakeHold() { ZVEventLoopHoldWake(false); }
    ZVEventLoopWakeHold(const ZVEventLoopWakeHold &) = delete;
    ZVEventLoopWakeHold &operator=(const ZVEventLoopWakeHold &) = delete;
};

// One pass of the loop: dispatches every source that is ready; when none is, blocks until one
// is, the wake-up handle is readable or the seconds have passed (0 does not block). True when
// a watched descriptor was dispatched.
bool ZVEventLoopRunOnce(double seconds);
