// Movies over GStreamer's playbin, opened when the first movie is (platform/gstreamer.h) with
// its video library, for the overlay through which the X sink draws into a window of ours. The
// bus is read by a synchronous handler on GStreamer's threads: it drops every message and
// reports the end of the stream (or an error once the movie is open) through the callback.
// Ranges and rates are seeks: a start, a stop position when the range has an end, and the rate.
// Audio goes to the sink ZOVALIN_SOUND_SINK names (as for the sound output); the picture goes
// to the movie window's X sink, or to a clocked fake sink without a window.
#include "platform/media_player.h"

#include <atomic>
#include <cstdlib>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/gstreamer.h"
#include "platform/window.h"

// The record of one open movie. open and ended are atomic because OnBusMessage reads them on
// GStreamer's threads while the caller's thread changes them. on_end and context are read there
// too, so they are set before the handler is installed and stay as they are.
struct ZVPlatformMovie
{
    GstElement *playbin = nullptr;
    ZVPlatformMovieEndCallback on_end = nullptr;
    void *context = nullptr;
    // True only between a successful open and the start of closing. An error while the movie is
    // still being opened is thus told by the return value of ZVPlatformMovieOpen and not by the
    // callback.
    std::atomic<bool> open{false};
    // Set by the bus handler, cleared by a successful Seek, so the callback comes at most once
    // between two seeks.
    std::atomic<bool> ended{false};
    // What was last asked for, not what the pipeline does: it stays true when the stream runs out.
    bool playing = false;
    // The end and rate of the last seek that succeeded. Later seeks and rate changes reuse them;
    // stop_ms counts only while has_stop is true.
    bool has_stop = false;
    uint32_t stop_ms = 0;
    double rate = 1.0;
    uint32_t frame_ms = 40; // one frame's length, from the picture's frame rate
};

struct ZVPlatformMovieWindow
{
    GdkWindow *window = nullptr;
};

namespace
{
// A reference, not a copy, so the functions below see the table as it stands after
// ZVPlatformGstOpen has run.
const ZVPlatformGstFunctions &s_gst = ZVPlatformGst;

// An unchecked cast. The callers either made the element as an ximagesink or asked for its type
// first.
GstVideoOverlay *AsOverlay(GstElement *element) { return reinterpret_cast<GstVideoOverlay *>(element); }

constexpr int64_t kMillisecond = 1000000; // in GStreamer's nanoseconds

GstBusSyncReply OnBusMessage(GstBus *, GstMessage *message, gpointer data)
{
    ZVPlatformMovie *movie = static_cast<ZVPlatformMovie *>(data);
    GstMessageType type = GST_MESSAGE_TYPE(message);
    // The exchange stands last so that ended is set only for a message that counts. An error
    // followed by an end of stream makes one call, since the second exchange finds true.
    if ((type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) && movie->open.load() && !movie->ended.exchange(true))
        movie->on_end(movie->context);
    // A synchronous handler that answers GST_BUS_DROP owns the message and has to release it.
    s_gst.mini_object_unref(GST_MINI_OBJECT_CAST(message));
    return GST_BUS_DROP;
}

// The sink the description names, else a clocked fake sink (so that time still passes).
GstElement *MakeSink(const char *description)
{
    if (description != nullptr && *description != '\0')
    {
        GError *error = nullptr;
        // TRUE gives the bin ghost pads for its unlinked ones, without which playbin could not
        // link to it as a sink.
        GstElement *bin = s_gst.parse_bin_from_description(description, TRUE, &error);
        // The parser can return a bin together with an error. Such a bin is not used: both are
        // released and the fake sink takes its place.
        if (error == nullptr && bin != nullptr)
            return bin;
        if (error != nullptr)
            g_error_free(error);
        if (bin != nullptr)
            s_gst.object_unref(bin);
    }
    GstElement *sink = s_gst.element_factory_make("fakesink", nullptr);
    if (sink != nullptr)
        g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

// The first video stream's caps structure, or none; the caller unrefs the caps.
GstCaps *VideoCaps(ZVPlatformMovie *movie)
{
    GstPad *pad = nullptr;
    // Asks for stream 0. The pad stays null when the movie has no video stream, as with a plain
    // sound file.
    g_signal_emit_by_name(movie->playbin, "get-video-pad", 0, &pad);
    if (pad == nullptr)
        return nullptr;
    GstCaps *caps = s_gst.pad_get_current_caps(pad);
    s_gst.object_unref(pad);
    return caps;
}

// Every change of place, range or rate comes through here. The range and rate are recorded only
// when the seek was accepted, so a refused one leaves the earlier values in force.
bool Seek(ZVPlatformMovie *movie, double rate, uint32_t from_ms, bool has_stop, uint32_t stop_ms)
{
    // Flushing throws away what is already queued, so the seek takes effect at once and also works
    // in paused. Accurate goes to the exact time instead of a nearby key frame.
    GstSeekFlags flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    // Widened before multiplying: 5000 ms is 5,000,000,000 ns, which 32 bits cannot hold.
    int64_t from = int64_t(from_ms) * kMillisecond, stop = int64_t(stop_ms) * kMillisecond;
    bool sought;
    // At a negative rate GStreamer plays from the segment's stop down to its start, so the time
    // asked for becomes the stop. From 8000 ms at -1, the segment is 0 to 8 s, played from its
    // end.
    if (rate >= 0)
        sought = s_gst.element_seek(movie->playbin, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, from,
                                    has_stop ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE, has_stop ? stop : -1);
    else // backwards from the time to the start
        sought = s_gst.element_seek(movie->playbin, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, 0,
                                    GST_SEEK_TYPE_SET, from);
    if (sought)
    {
        movie->ended.store(false);
        movie->has_stop = has_stop;
        movie->stop_ms = stop_ms;
        movie->rate = rate;
    }
    return sought;
}

// Waits for a state change to finish; false when it failed.
bool Settle(ZVPlatformMovie *movie)
{
    // Waits at most ten seconds. A change still under way by then counts as success, since only an
    // outright failure gives false.
    GstState state;
    return s_gst.element_get_state(movie->playbin, &state, nullptr, 10 * GST_SECOND) != GST_STATE_CHANGE_FAILURE;
}
} // namespace

bool ZVPlatformMovieOpen(const char *uri, ZVPlatformMovieWindow *window, double volume,
                         ZVPlatformMovieEndCallback on_end, void *context, ZVPlatformMovie *&r_movie)
{
    r_movie = nullptr;
    if (uri == nullptr || !ZVPlatformGstOpen(ZVPlatformGstLibrary::kVideo))
        return false;
    GstElement *playbin = s_gst.element_factory_make("playbin", nullptr);
    if (playbin == nullptr)
        return false;
    ZVPlatformMovie *movie = new ZVPlatformMovie;
    movie->playbin = playbin;
    movie->on_end = on_end;
    movie->context = context;

    GstElement *video = nullptr;
    if (window != nullptr && window->window != nullptr)
        video = s_gst.element_factory_make("ximagesink", nullptr);
    // Set before the sink starts; an ximagesink without a handle would open a window of its own.
    if (video != nullptr)
        s_gst.video_overlay_set_window_handle(AsOverlay(video), guintptr(GDK_WINDOW_XID(window->window)));
    else
        video = MakeSink(nullptr);
    GstElement *audio = MakeSink(getenv("ZOVALIN_SOUND_SINK"));
    // The playbin takes over both sinks, so they are not released here and go when it does.
    g_object_set(playbin, "uri", uri, "video-sink", video, "audio-sink", audio, nullptr);
    // Before the first samples pass: what prerolls is heard at it too.
    ZVPlatformMovieSetVolume(movie, volume);

    GstBus *bus = s_gst.element_get_bus(playbin);
    if (bus != nullptr)
    {
        // Installed before the first state change, so that no message is left queued on a bus
        // nobody reads. The handler keeps the bare movie pointer, which is why closing removes it
        // before the delete.
        s_gst.bus_set_sync_handler(bus, OnBusMessage, movie, nullptr);
        s_gst.object_unref(bus);
    }
    // Going to paused usually finishes later, on other threads. Settle waits until the first frame
    // is there, and only then are the caps and the position known.
    if (s_gst.element_set_state(playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE || !Settle(movie))
    {
        // open is still false here, so tearing down a half-opened movie never calls on_end, and
        // r_movie stays null.
        ZVPlatformMovieClose(movie);
        return false;
    }
    GstCaps *caps = VideoCaps(movie);
    if (caps != nullptr)
    {
        int n = 0, d = 0;
        const GstStructure *structure = s_gst.caps_get_structure(caps, 0);
        // The rate is the fraction n/d: 25/1 gives 40 ms, 30000/1001 gives 1001000 / 30000 = 33
        // ms. A rate of 0/1, which stands for a variable one, keeps the default.
        if (structure != nullptr && s_gst.structure_get_fraction(structure, "framerate", &n, &d) && n > 0 && d > 0)
            movie->frame_ms = uint32_t(1000LL * d / n);
        // The structure belongs to the caps, so they are released only after its last use.
        s_gst.mini_object_unref(GST_MINI_OBJECT_CAST(caps));
    }
    movie->open.store(true);
    r_movie = movie;
    return true;
}

void ZVPlatformMovieClose(ZVPlatformMovie *movie)
{
    if (movie == nullptr)
        return;
    // Cleared first, so that messages posted during the shutdown are not reported as an end.
    movie->open.store(false);
    // An element must be back in the null state before its last reference goes; this also stops
    // the streaming threads.
    s_gst.element_set_state(movie->playbin, GST_STATE_NULL);
    GstBus *bus = s_gst.element_get_bus(movie->playbin);
    if (bus != nullptr)
    {
        s_gst.bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        s_gst.object_unref(bus);
    }
    s_gst.object_unref(movie->playbin);
    delete movie;
}

void ZVPlatformMovieGetNaturalSize(ZVPlatformMovie *movie, uint32_t &r_width, uint32_t &r_height)
{
    r_width = r_height = 0;
    GstCaps *caps = movie != nullptr ? VideoCaps(movie) : nullptr;
    if (caps == nullptr)
        return;
    const GstStructure *structure = s_gst.caps_get_structure(caps, 0);
    int width = 0, height = 0;
    if (structure != nullptr && s_gst.structure_get_int(structure, "width", &width) &&
        s_gst.structure_get_int(structure, "height", &height) && width > 0 && height > 0)
    {
        r_width = uint32_t(width);
        r_height = uint32_t(height);
    }
    s_gst.mini_object_unref(GST_MINI_OBJECT_CAST(caps));
}

bool ZVPlatformMovieGetDuration(ZVPlatformMovie *movie, uint32_t &r_ms)
{
    gint64 duration = 0;
    r_ms = 0;
    // An unknown duration gives false with r_ms at 0. Otherwise the time is cut down to whole
    // milliseconds: 1,999,999 ns becomes 1.
    if (movie == nullptr || !s_gst.element_query_duration(movie->playbin, GST_FORMAT_TIME, &duration) || duration < 0)
        return false;
    r_ms = uint32_t(duration / kMillisecond);
    return true;
}

bool ZVPlatformMovieGetPosition(ZVPlatformMovie *movie, uint32_t &r_ms)
{
    gint64 position = 0;
    r_ms = 0;
    if (movie == nullptr || !s_gst.element_query_position(movie->playbin, GST_FORMAT_TIME, &position) || position < 0)
        return false;
    r_ms = uint32_t(position / kMillisecond);
    return true;
}

bool ZVPlatformMovieSeek(ZVPlatformMovie *movie, uint32_t ms)
{
    // The range's end is passed on only while the new time lies before it: with an end at 5000, a
    // move to 3000 keeps it, a move to 5000 or 7000 does not.
    if (movie == nullptr || !Seek(movie, movie->rate, ms, movie->has_stop && ms < movie->stop_ms, movie->stop_ms))
        return false;
    // A paused movie is waited for, so the new frame is ready on return. Seek has cleared ended by
    // now, so a movie that had run out with playing still set counts as playing again.
    if (!ZVPlatformMovieIsPlaying(movie))
        Settle(movie);
    return true;
}

bool ZVPlatformMoviePlay(ZVPlatformMovie *movie, uint32_t from_ms, const uint32_t *to_ms, double rate)
{
    // GStreamer accepts no seek with a rate of 0; standing still is what pausing is for.
    if (movie == nullptr || rate == 0)
        return false;
    // A seek in paused first, so that the range holds from the first frame played; none when the
    // movie stands there already with that end and rate (a flushing seek drops what the sinks
    // had prerolled).
    uint32_t at = 0;
    // The usual case is a movie just opened: at position 0, with no end and rate 1, a call for
    // exactly that starts without a seek. An ended movie always needs one, because only Seek
    // clears ended.
    bool placed = !movie->ended.load() && ZVPlatformMovieGetPosition(movie, at) && at == from_ms &&
                  movie->rate == rate && movie->has_stop == (to_ms != nullptr) &&
                  (to_ms == nullptr || movie->stop_ms == *to_ms);
    if (!placed)
    {
        if (!Seek(movie, rate, from_ms, to_ms != nullptr, to_ms != nullptr ? *to_ms : 0))
            return false;
        Settle(movie);
    }
    if (s_gst.element_set_state(movie->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    movie->playing = true;
    return true;
}

bool ZVPlatformMovieSetRate(ZVPlatformMovie *movie, double rate)
{
    uint32_t at = 0;
    if (movie == nullptr || rate == 0)
        return false;
    ZVPlatformMovieGetPosition(movie, at);
    // GStreamer changes the rate through a seek, so the movie seeks to where it already is.
    // Whether it plays or is paused stays as it was.
    return Seek(movie, rate, at, movie->has_stop, movie->stop_ms);
}

bool ZVPlatformMoviePause(ZVPlatformMovie *movie)
{
    if (movie == nullptr || s_gst.element_set_state(movie->playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    movie->playing = false;
    // Once this returns the position no longer moves, which ZVPlatformMovieStep relies on when it
    // reckons back from it.
    Settle(movie);
    return true;
}

bool ZVPlatformMovieResume(ZVPlatformMovie *movie)
{
    // No seek is made, so the range and rate of the last one still hold. The change to playing is
    // not waited for.
    if (movie == nullptr || s_gst.element_set_state(movie->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    movie->playing = true;
    return true;
}

bool ZVPlatformMovieIsPlaying(ZVPlatformMovie *movie)
{
    // The pipeline is not paused when the stream ends, so playing alone would still say yes then.
    return movie != nullptr && movie->playing && !movie->ended.load();
}

bool ZVPlatformMovieStep(ZVPlatformMovie *movie, bool forward)
{
    if (movie == nullptr || (movie->playing && !ZVPlatformMoviePause(movie)))
        return false;
    if (forward)
    {
        // One buffer at normal speed, flushing, and not as an intermediate step. Sending hands the
        // event over, so it is not released here.
        GstEvent *step = s_gst.event_new_step(GST_FORMAT_BUFFERS, 1, 1.0, TRUE, FALSE);
        if (step == nullptr || !s_gst.element_send_event(movie->playbin, step))
            return false;
        // The sink prerolls on the next frame.
        Settle(movie);
        return true;
    }
    uint32_t at = 0;
    ZVPlatformMovieGetPosition(movie, at);
    // Going back is a seek by one frame's length: from 1000 with 40 ms frames to 960. From 30 it
    // goes to 0, where the unsigned subtraction would wrap.
    return ZVPlatformMovieSeek(movie, at > movie->frame_ms ? at - movie->frame_ms : 0);
}

void ZVPlatformMovieSetVolume(ZVPlatformMovie *movie, double volume)
{
    // Clamped to the range from 0 to 1: 1.5 is set as 1 and -0.2 as 0.
    if (movie != nullptr)
        g_object_set(movie->playbin, "volume", volume < 0 ? 0.0 : volume > 1 ? 1.0 : volume, nullptr);
}

void ZVPlatformMovieExpose(ZVPlatformMovie *movie)
{
    GstElement *video = nullptr;
    if (movie == nullptr)
        return;
    // Reading an object property yields a new reference, released at the end.
    g_object_get(movie->playbin, "video-sink", &video, nullptr);
    if (video == nullptr)
        return;
    // The fake sink of a movie opened without a window is no overlay and is left alone.
    if (G_TYPE_CHECK_INSTANCE_TYPE(video, s_gst.video_overlay_get_type()))
        s_gst.video_overlay_expose(AsOverlay(video));
    s_gst.object_unref(video);
}

void ZVPlatformMovieSetWindow(ZVPlatformMovie *movie, ZVPlatformMovieWindow *window)
{
    GstElement *video = nullptr;
    if (movie == nullptr || window == nullptr)
        return;
    g_object_get(movie->playbin, "video-sink", &video, nullptr);
    if (video == nullptr)
        return;
    // Only an overlay sink can be redirected. A movie opened without a window keeps its fake sink
    // and shows no picture here either.
    if (G_TYPE_CHECK_INSTANCE_TYPE(video, s_gst.video_overlay_get_type()))
    {
        s_gst.video_overlay_set_window_handle(AsOverlay(video), guintptr(GDK_WINDOW_XID(window->window)));
        // A paused movie delivers no new frame by itself, so the current one is drawn into the new
        // window now.
        s_gst.video_overlay_expose(AsOverlay(video));
    }
    s_gst.object_unref(video);
}

// ---- The movie window ------------------------------------------------------------------------------

namespace
{
GdkWindow *ParentOf(ZVPlatformWindow *parent)
{
    GtkWidget *toplevel = parent != nullptr ? static_cast<GtkWidget *>(ZVPlatformWindowGetToplevel(parent)) : nullptr;
    if (toplevel == nullptr)
        return nullptr;
    // A toplevel that has not been realized has no GdkWindow yet.
    gtk_widget_realize(toplevel);
    return gtk_widget_get_window(toplevel);
}

void Place(GdkWindow *window, const ZVPlatformRect &rect)
{
    // X has no windows of zero size, so an empty rectangle becomes 1 by 1.
    gdk_window_move_resize(window, rect.x, rect.y, rect.width > 0 ? rect.width : 1, rect.height > 0 ? rect.height : 1);
}
} // namespace

ZVPlatformMovieWindow *ZVPlatformMovieWindowCreate(ZVPlatformWindow *parent, const ZVPlatformRect &rect)
{
    GdkWindow *gdk_parent = ParentOf(parent);
    // The sink draws by X window id, which only GDK's X11 backend can give. On another backend,
    // such as Wayland, there is no movie window.
    if (gdk_parent == nullptr || !GDK_IS_X11_WINDOW(gdk_parent))
        return nullptr;
    GdkWindowAttr attributes = {};
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.x = rect.x;
    attributes.y = rect.y;
    attributes.width = rect.width > 0 ? rect.width : 1;
    attributes.height = rect.height > 0 ? rect.height : 1;
    attributes.event_mask = 0;
    // The flags tell GDK that x and y are filled in; without them it would ignore both.
    GdkWindow *window = gdk_window_new(gdk_parent, &attributes, GDK_WA_X | GDK_WA_Y);
    if (window == nullptr)
        return nullptr;
    // A GDK child window normally shares its parent's X window. The sink needs one with an id of
    // its own, or it would draw over the whole parent.
    if (!gdk_window_ensure_native(window))
    {
        gdk_window_destroy(window);
        return nullptr;
    }
    // An empty input shape: clicks go through to the stack window beneath.
    cairo_region_t *none = cairo_region_create();
    gdk_window_input_shape_combine_region(window, none, 0, 0);
    cairo_region_destroy(none);
    gdk_window_show(window);
    // The sink talks to the X server over its own connection, so the server must have made the
    // window before the id is passed on.
    gdk_display_sync(gdk_window_get_display(window));
    ZVPlatformMovieWindow *movie_window = new ZVPlatformMovieWindow;
    movie_window->window = window;
    return movie_window;
}

void ZVPlatformMovieWindowDestroy(ZVPlatformMovieWindow *window)
{
    if (window == nullptr)
        return;
    // A sink knows this window only by its X id, so a movie drawing here has to be closed or given
    // another window first.
    gdk_window_destroy(window->window);
    delete window;
}

void ZVPlatformMovieWindowSetRect(ZVPlatformMovieWindow *window, const ZVPlatformRect &rect)
{
    if (window != nullptr)
        Place(window->window, rect);
}

void ZVPlatformMovieWindowSetVisible(ZVPlatformMovieWindow *window, bool visible)
{
    if (window == nullptr)
        return;
    // Hiding keeps the X window and its id, so a sink's handle stays valid and showing needs no
    // new one.
    if (visible)
        gdk_window_show(window->window);
    else
        gdk_window_hide(window->window);
}

void ZVPlatformMovieWindowReparent(ZVPlatformMovieWindow *window, ZVPlatformWindow *parent, const ZVPlatformRect &rect)
{
    if (window == nullptr)
        return;
    GdkWindow *gdk_parent = ParentOf(parent);
    if (gdk_parent == nullptr)
    {
        // Hidden before it moves, or it would appear on the desktop as a window of its own. Under
        // the root window it outlives the old parent, whose destruction would take its children
        // along.
        gdk_window_hide(window->window);
        gdk_window_reparent(window->window, gdk_screen_get_root_window(gdk_window_get_screen(window->window)), 0, 0);
        return;
    }
    gdk_window_reparent(window->window, gdk_parent, rect.x, rect.y);
    Place(window->window, rect);
    // Undoes the hiding of an earlier move out of every parent. It also shows a window hidden
    // through ZVPlatformMovieWindowSetVisible.
    gdk_window_show(window->window);
    gdk_window_raise(window->window);
    gdk_display_sync(gdk_window_get_display(window->window));
}
