// The sound output over GStreamer. The samples are handed to appsrc as one buffer that wraps
// the caller's bytes; a looping sound pushes the same buffer again whenever appsrc asks for
// more. Buffers carry timestamps from their frame offsets, so a sink that syncs to the clock
// plays in real time. The end of the stream (or an error) is caught by a sync handler on the
// pipeline's bus, on the thread that posts it, and handed to the caller's callback; every bus
// message is dropped there, so the bus never fills. GStreamer is opened the first time a sound is
// asked for (platform/gstreamer.h).
#include "platform/sound_output.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gstreamer.h"

struct ZVPlatformSound
{
    GstElement *pipeline = nullptr;
    GstElement *source = nullptr;
    GstElement *volume = nullptr;
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;
    uint32_t rate = 0;
    uint32_t frame_bytes = 0;
    uint64_t frames_pushed = 0;
    ZVPlatformSoundEndCallback ended = nullptr;
    void *context = nullptr;
    // kOpening until the open returns, then kOpen; kEnded once the end was told (or swallowed by
    // a failed open), kEndedOpening when it came before the open returned.
    std::atomic<int> phase{0};
};

namespace
{
enum : int
{
    kOpening = 0,
    kOpen = 1,
    kEnded = 2,
    kEndedOpening = 3,
};

const ZVPlatformGstFunctions &s_gst = ZVPlatformGst;

GstBin *AsBin(GstElement *element) { return reinterpret_cast<GstBin *>(element); }
GstAppSrc *AsAppSrc(GstElement *element) { return reinterpret_cast<GstAppSrc *>(element); }

const char *FormatName(uint16_t width)
{
    switch (width)
    {
    case 1: return "U8";
    case 2: return "S16LE";
    case 3: return "S24LE";
    case 4: return "S32LE";
    default: return nullptr;
    }
}

// Pushes all the samples once, stamped from the frames pushed so far.
bool PushAll(ZVPlatformSound *sound)
{
    GstBuffer *buffer = s_gst.buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, const_cast<uint8_t *>(sound->bytes),
                                                    sound->length, 0, sound->length, nullptr, nullptr);
    if (buffer == nullptr)
        return false;
    uint64_t frames = sound->length / sound->frame_bytes;
    GST_BUFFER_PTS(buffer) = s_gst.util_uint64_scale(sound->frames_pushed, GST_SECOND, sound->rate);
    GST_BUFFER_DURATION(buffer) = s_gst.util_uint64_scale(frames, GST_SECOND, sound->rate);
    GST_BUFFER_OFFSET(buffer) = sound->frames_pushed;
    sound->frames_pushed += frames;
    return s_gst.app_src_push_buffer(AsAppSrc(sound->source), buffer) == GST_FLOW_OK;
}

void NeedData(GstAppSrc *, guint, gpointer data) { PushAll(static_cast<ZVPlatformSound *>(data)); }

// On the posting thread: the end of the stream or an error tells the caller, once; one that
// comes while the sound is still opening waits for the open to finish. Every message is dropped,
// and a handler that drops a message owns it.
void NoteMessage(ZVPlatformSound *sound, GstMessageType type)
{
    if (type != GST_MESSAGE_EOS && type != GST_MESSAGE_ERROR)
        return;
    int phase = kOpening;
    if (sound->phase.compare_exchange_strong(phase, kEndedOpening))
        return;
    if (phase == kOpen && sound->phase.compare_exchange_strong(phase, kEnded) && sound->ended != nullptr)
        sound->ended(sound->context);
}

GstBusSyncReply BusMessage(GstBus *, GstMessage *message, gpointer data)
{
    NoteMessage(static_cast<ZVPlatformSound *>(data), GST_MESSAGE_TYPE(message));
    s_gst.mini_object_unref(GST_MINI_OBJECT_CAST(message));
    return GST_BUS_DROP;
}

// The open failed: nothing is told, now or later.
bool Refuse(ZVPlatformSound *sound)
{
    sound->phase = kEnded;
    ZVPlatformSoundClose(sound);
    return false;
}
} // namespace

bool ZVPlatformSoundAvailable() { return ZVPlatformGstOpen(ZVPlatformGstLibrary::kApp); }

bool ZVPlatformSoundOpen(const ZVPlatformSoundFormat &format, const uint8_t *bytes, uint32_t length, bool looping,
                         double volume, ZVPlatformSoundEndCallback ended, void *context, ZVPlatformSound *&r_sound)
{
    r_sound = nullptr;
    const char *name = FormatName(format.width);
    uint32_t frame_bytes = uint32_t(format.width) * format.channels;
    if (!ZVPlatformSoundAvailable() || name == nullptr || format.rate == 0 || frame_bytes == 0 || bytes == nullptr)
        return false;
    length -= length % frame_bytes;
    if (length == 0)
        return false;

    const char *sink = getenv("ZOVALIN_SOUND_SINK");
    std::string description = std::string("appsrc name=source ! audioconvert ! audioresample ! volume name=volume ! ") +
                              (sink != nullptr && *sink != '\0' ? sink : "autoaudiosink");
    GError *error = nullptr;
    GstElement *pipeline = s_gst.parse_launch(description.c_str(), &error);
    if (error != nullptr)
    {
        g_error_free(error);
        if (pipeline != nullptr)
            s_gst.object_unref(pipeline);
        return false;
    }
    if (pipeline == nullptr)
        return false;

    ZVPlatformSound *sound = new ZVPlatformSound;
    sound->pipeline = pipeline;
    sound->source = s_gst.bin_get_by_name(AsBin(pipeline), "source");
    sound->volume = s_gst.bin_get_by_name(AsBin(pipeline), "volume");
    sound->bytes = bytes;
    sound->length = length;
    sound->rate = format.rate;
    sound->frame_bytes = frame_bytes;
    sound->ended = ended;
    sound->context = context;
    if (sound->source == nullptr || sound->volume == nullptr)
    {
        ZVPlatformSoundClose(sound);
        return false;
    }
    GstBus *bus = s_gst.element_get_bus(pipeline);
    if (bus == nullptr)
    {
        ZVPlatformSoundClose(sound);
        return false;
    }
    s_gst.bus_set_sync_handler(bus, BusMessage, sound, nullptr);
    s_gst.object_unref(bus);
    GstCaps *caps = s_gst.caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, name, "rate", G_TYPE_INT,
                                        int(format.rate), "channels", G_TYPE_INT, int(format.channels), "layout",
                                        G_TYPE_STRING, "interleaved", nullptr);
    g_object_set(sound->source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
    s_gst.mini_object_unref(GST_MINI_OBJECT_CAST(caps));
    g_object_set(sound->volume, "volume", volume, nullptr);
    if (looping)
    {
        GstAppSrcCallbacks callbacks = {};
        callbacks.need_data = NeedData;
        s_gst.app_src_set_callbacks(AsAppSrc(sound->source), &callbacks, sound, nullptr);
    }
    else if (!PushAll(sound) || s_gst.app_src_end_of_stream(AsAppSrc(sound->source)) != GST_FLOW_OK)
        return Refuse(sound);
    if (s_gst.element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return Refuse(sound);
    // An end that came while opening (a sink that failed at once) is told now.
    int phase = kOpening;
    if (!sound->phase.compare_exchange_strong(phase, kOpen))
    {
        sound->phase = kEnded;
        if (ended != nullptr)
            ended(context);
    }
    r_sound = sound;
    return true;
}

void ZVPlatformSoundSetVolume(ZVPlatformSound *sound, double volume)
{
    if (sound != nullptr && sound->volume != nullptr)
        g_object_set(sound->volume, "volume", volume, nullptr);
}

void ZVPlatformSoundClose(ZVPlatformSound *sound)
{
    if (sound == nullptr)
        return;
    // Once the pipeline is stopped no thread of it posts any more; the handler goes with it.
    if (sound->pipeline != nullptr)
    {
        s_gst.element_set_state(sound->pipeline, GST_STATE_NULL);
        if (GstBus *bus = s_gst.element_get_bus(sound->pipeline))
        {
            s_gst.bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            s_gst.object_unref(bus);
        }
    }
    if (sound->source != nullptr)
        s_gst.object_unref(sound->source);
    if (sound->volume != nullptr)
        s_gst.object_unref(sound->volume);
    if (sound->pipeline != nullptr)
        s_gst.object_unref(sound->pipeline);
    delete sound;
}
