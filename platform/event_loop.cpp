// The event loop over GLib's default main context. A pass adds a time-out source for the
// seconds it may block, iterates the context once (blocking) and removes the source again, so
// that the kernel's poll sleeps until a descriptor, GDK's display connection or the time-out
// wakes it: nothing runs while the engine is idle.
#include "platform/event_loop.h"

#include <glib-unix.h>
#include <glib.h>

#include <cmath>

namespace
{
struct Watch
{
    ZVEventLoopCallback callback;
    void *context;
    ZVPlatformHandle handle;
};

// Set while a pass runs, by any source but the time-out.
bool s_activity = false;
GSource *s_wake = nullptr;
gpointer s_wake_tag = nullptr;
ZVPlatformHandle s_wake_handle = kZVPlatformNoHandle;
uint32_t s_wake_holds = 0;
bool s_wake_watched = false;
constexpr GIOCondition kWakeConditions = GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR);

gboolean Dispatch(gint handle, GIOCondition condition, gpointer data)
{
    Watch *watch = static_cast<Watch *>(data);
    s_activity = true;
    uint32_t seen = 0;
    if ((condition & (G_IO_IN | G_IO_PRI | G_IO_HUP | G_IO_ERR)) != 0)
        seen |= kZVEventLoopReadable;
    if ((condition & G_IO_OUT) != 0)
        seen |= kZVEventLoopWritable;
    return watch->callback(handle, seen, watch->context) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void FreeWatch(gpointer data) { delete static_cast<Watch *>(data); }

// A wake-up only ends the pass: what it announces (notifications) runs in the caller's next
// pass. The wake stays set until its owner takes it, right after the pass.
gboolean WakeDispatch(GSource *, GSourceFunc, gpointer) { return G_SOURCE_CONTINUE; }
GSourceFuncs kWakeFuncs = {nullptr, nullptr, WakeDispatch, nullptr, nullptr, nullptr};

void WatchWake()
{
    bool watch = s_wake_holds == 0;
    if (s_wake == nullptr || watch == s_wake_watched)
        return;
    g_source_modify_unix_fd(s_wake, s_wake_tag, watch ? kWakeConditions : GIOCondition(0));
    s_wake_watched = watch;
}

gboolean TimedOut(gpointer data)
{
    *static_cast<bool *>(data) = true;
    return G_SOURCE_REMOVE;
}
} // namespace

bool ZVEventLoopWatch(ZVPlatformHandle handle, uint32_t conditions, ZVEventLoopCallback callback, void *context,
                      uint32_t &r_watch)
{
    if (handle < 0 || callback == nullptr)
        return false;
    int io = G_IO_HUP | G_IO_ERR;
    if ((conditions & kZVEventLoopReadable) != 0)
        io |= G_IO_IN | G_IO_PRI;
    if ((conditions & kZVEventLoopWritable) != 0)
        io |= G_IO_OUT;
    GSource *source = g_unix_fd_source_new(handle, GIOCondition(io));
    if (source == nullptr)
        return false;
    Watch *watch = new Watch{callback, context, handle};
    g_source_set_callback(source, G_SOURCE_FUNC(Dispatch), watch, FreeWatch);
    r_watch = g_source_attach(source, nullptr);
    g_source_unref(source);
    return true;
}

void ZVEventLoopUnwatch(uint32_t watch)
{
    if (watch == 0)
        return;
    GSource *source = g_main_context_find_source_by_id(nullptr, watch);
    if (source != nullptr)
        g_source_destroy(source);
}

void ZVEventLoopSetWakeHandle(ZVPlatformHandle handle)
{
    if (handle == s_wake_handle)
        return;
    if (s_wake != nullptr)
    {
        g_source_destroy(s_wake);
        g_source_unref(s_wake);
        s_wake = nullptr;
    }
    s_wake_handle = handle;
    if (handle < 0)
        return;
    s_wake = g_source_new(&kWakeFuncs, sizeof(GSource));
    s_wake_tag = g_source_add_unix_fd(s_wake, handle, kWakeConditions);
    s_wake_watched = true;
    WatchWake();
    // Waking comes before anything else that is ready.
    g_source_set_priority(s_wake, G_PRIORITY_HIGH);
    // A handler run from a source may wait again; the inner wait must still see wake-ups.
    g_source_set_can_recurse(s_wake, TRUE);
    g_source_attach(s_wake, nullptr);
}

void ZVEventLoopHoldWake(bool hold)
{
    if (hold)
        s_wake_holds++;
    else if (s_wake_holds > 0)
        s_wake_holds--;
    WatchWake();
}

bool ZVEventLoopRunOnce(double seconds)
{
    GMainContext *context = g_main_context_default();
    bool outer_activity = s_activity;
    s_activity = false;
    // A pass run from inside a held loop (a handler that waits) sees the wake.
    uint32_t holds = s_wake_holds;
    s_wake_holds = 0;
    WatchWake();
    if (!(seconds > 0))
        g_main_context_iteration(context, FALSE);
    else
    {
        // GLib counts in whole milliseconds: round up so the pass does not end early and
        // leave the caller to spin through the last fraction. About 11 days at most a pass.
        double milliseconds = std::ceil(std::fmin(seconds, 1e6) * 1000.0);
        bool timed_out = false;
        GSource *timeout = g_timeout_source_new(guint(milliseconds));
        g_source_set_callback(timeout, TimedOut, &timed_out, nullptr);
        g_source_attach(timeout, context);
        // An iteration may also end with nothing dispatched (the context's own wake-up, as on
        // its first use); the pass goes on until a source, the wake-up or the time-out ran.
        while (!g_main_context_iteration(context, TRUE) && !timed_out)
            ;
        g_source_destroy(timeout);
        g_source_unref(timeout);
    }
    s_wake_holds = holds;
    WatchWake();
    bool activity = s_activity;
    s_activity = outer_activity || activity;
    return activity;
}
