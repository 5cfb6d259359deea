// The sound output over GStreamer. The samples are handed to appsrc as one buffer that wraps
// the caller's bytes; a looping sound pushes the same buffer again whenever appsrc asks for
// more. Buffers carry timestamps from their frame offsets, so a sink that syncs to the clock
// plays in real time. The end of the stream (or an error) is read from the pipeline's bus when
// the engine polls.
#include "platform/sound_output.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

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
    bool done = false;
};

namespace
{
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
    GstBuffer *buffer = gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, const_cast<uint8_t *>(sound->bytes),
                                                    sound->length, 0, sound->length, nullptr, nullptr);
    if (buffer == nullptr)
        return false;
    uint64_t frames = sound->length / sound->frame_bytes;
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(sound->frames_pushed, GST_SECOND, sound->rate);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(frames, GST_SECOND, sound->rate);
    GST_BUFFER_OFFSET(buffer) = sound->frames_pushed;
    sound->frames_pushed += frames;
    return gst_app_src_push_buffer(GST_APP_SRC(sound->source), buffer) == GST_FLOW_OK;
}

void NeedData(GstAppSrc *, guint, gpointer data) { PushAll(static_cast<ZVPlatformSound *>(data)); }
} // namespace

bool ZVPlatformSoundAvailable()
{
    static int state = 0; // 0 not tried, 1 started, 2 failed
    if (state == 0)
        state = gst_init_check(nullptr, nullptr, nullptr) ? 1 : 2;
    return state == 1;
}

bool ZVPlatformSoundOpen(const ZVPlatformSoundFormat &format, const uint8_t *bytes, uint32_t length, bool looping,
                         double volume, ZVPlatformSound *&r_sound)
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
    GstElement *pipeline = gst_parse_launch(description.c_str(), &error);
    if (error != nullptr)
    {
        g_error_free(error);
        if (pipeline != nullptr)
            gst_object_unref(pipeline);
        return false;
    }
    if (pipeline == nullptr)
        return false;

    ZVPlatformSound *sound = new ZVPlatformSound;
    sound->pipeline = pipeline;
    sound->source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    sound->volume = gst_bin_get_by_name(GST_BIN(pipeline), "volume");
    sound->bytes = bytes;
    sound->length = length;
    sound->rate = format.rate;
    sound->frame_bytes = frame_bytes;
    if (sound->source == nullptr || sound->volume == nullptr)
    {
        ZVPlatformSoundClose(sound);
        return false;
    }
    GstCaps *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, name, "rate", G_TYPE_INT,
                                        int(format.rate), "channels", G_TYPE_INT, int(format.channels), "layout",
                                        G_TYPE_STRING, "interleaved", nullptr);
    g_object_set(sound->source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
    gst_caps_unref(caps);
    g_object_set(sound->volume, "volume", volume, nullptr);
    if (looping)
    {
        GstAppSrcCallbacks callbacks = {};
        callbacks.need_data = NeedData;
        gst_app_src_set_callbacks(GST_APP_SRC(sound->source), &callbacks, sound, nullptr);
    }
    else if (!PushAll(sound) || gst_app_src_end_of_stream(GST_APP_SRC(sound->source)) != GST_FLOW_OK)
    {
        ZVPlatformSoundClose(sound);
        return false;
    }
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    {
        ZVPlatformSoundClose(sound);
        return false;
    }
    r_sound = sound;
    return true;
}

bool ZVPlatformSoundIsDone(ZVPlatformSound *sound)
{
    if (sound == nullptr)
        return true;
    GstBus *bus = gst_element_get_bus(sound->pipeline);
    while (!sound->done && bus != nullptr)
    {
        GstMessage *message =
            gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (message == nullptr)
            break;
        sound->done = true;
        gst_message_unref(message);
    }
    if (bus != nullptr)
        gst_object_unref(bus);
    return sound->done;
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
    if (sound->pipeline != nullptr)
        gst_element_set_state(sound->pipeline, GST_STATE_NULL);
    if (sound->source != nullptr)
        gst_object_unref(sound->source);
    if (sound->volume != nullptr)
        gst_object_unref(sound->volume);
    if (sound->pipeline != nullptr)
        gst_object_unref(sound->pipeline);
    delete sound;
}
