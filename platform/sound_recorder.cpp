// Sound recording over GStreamer. The source is the first of the audio sources that opens (the
// sound server's default source, else the sound card's), converted to the samples asked for and
// written by the container's element into a temporary file; the destination's replacement file
// is made at the start, so that a destination that cannot be written fails the start, not the
// stop. Stopping sends the end of the stream through the pipeline, waits for it to reach the
// file (the containers write their lengths then), and copies the temporary file into the
// replacement: as it is for WAVE and movies, rewritten as AIFF (big-endian, signed samples) for
// AIFF, which GStreamer's own plugins here do not write.
#include "platform/sound_recorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/file.h"
#include "platform/gstreamer.h"
#include "platform/replacement_file.h"

struct ZVPlatformRecording
{
    GstElement *pipeline = nullptr;
    std::string temporary;
    ZVPlatformReplacement *replacement = nullptr;
    uint32_t permissions = 0666;
    ZVPlatformRecordFormat format;
    bool paused = false;
};

namespace
{
const ZVPlatformGstFunctions &s_gst = ZVPlatformGst;

// The sources in the order they are tried: the sound server's (PulseAudio, or PipeWire in its
// place), then the sound card's.
const char *const kSources[] = {"pulsesrc", "alsasrc"};

// The first source that opens its device, or none.
const char *OpenableSource()
{
    for (const char *name : kSources)
    {
        GstElement *source = s_gst.element_factory_make(name, nullptr);
        if (source == nullptr)
            continue;
        bool opens = s_gst.element_set_state(source, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
        s_gst.element_set_state(source, GST_STATE_NULL);
        s_gst.object_unref(source);
        if (opens)
            return name;
    }
    return nullptr;
}

// The elements after the conversion: the samples the file holds, their encoder and the container.
// The temporary file of an AIFF is a WAVE of the same samples.
std::string Description(const char *source, const ZVPlatformRecordFormat &format)
{
    bool linear = format.encoding == ZVPlatformRecordEncoding::kLinear;
    const char *samples = linear && format.bits == 8 ? "U8" : "S16LE";
    std::string text = std::string(source) + " ! audioconvert ! audioresample ! audio/x-raw,format=" + samples +
                       ",rate=" + std::to_string(format.rate) + ",channels=" + std::to_string(format.channels) + " ! ";
    if (format.encoding == ZVPlatformRecordEncoding::kMuLaw)
        text += "mulawenc ! ";
    else if (format.encoding == ZVPlatformRecordEncoding::kALaw)
        text += "alawenc ! ";
    text += format.container == ZVPlatformRecordContainer::kMovie ? "qtmux" : "wavenc";
    return text + " ! filesink name=file";
}

void Free(ZVPlatformRecording *recording)
{
    if (recording->pipeline != nullptr)
    {
        s_gst.element_set_state(recording->pipeline, GST_STATE_NULL);
        s_gst.object_unref(recording->pipeline);
    }
    if (recording->replacement != nullptr)
        ZVPlatformReplacementDiscard(recording->replacement);
    if (!recording->temporary.empty())
        unlink(recording->temporary.c_str());
    delete recording;
}

bool Fail(ZVPlatformRecording *recording, int32_t error, int32_t &r_error)
{
    Free(recording);
    r_error = error;
    return false;
}

// ---- The files -------------------------------------------------------------------------------------

struct Reader
{
    FILE *file = nullptr;
    ~Reader()
    {
        if (file != nullptr)
            fclose(file);
    }
    bool Read(void *bytes, size_t count) { return fread(bytes, 1, count, file) == count; }
};

uint32_t LittleEndian(const uint8_t *bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; i--)
        value = value << 8 | bytes[i];
    return value;
}

void PutBigEndian(uint8_t *at, uint64_t value, int count)
{
    for (int i = count - 1; i >= 0; i--, value >>= 8)
        at[i] = uint8_t(value);
}

bool CopyRest(Reader &in, ZVPlatformReplacement *out, uint64_t count, uint16_t sample_bytes)
{
    uint8_t buffer[65536];
    while (count > 0)
    {
        size_t chunk = count < sizeof buffer ? size_t(count) : sizeof buffer;
        if (!in.Read(buffer, chunk))
            return false;
        // WAVE's samples are unsigned bytes or little-endian words; AIFF's signed, big-endian.
        if (sample_bytes == 1)
            for (size_t i = 0; i < chunk; i++)
                buffer[i] ^= 0x80;
        else if (sample_bytes == 2)
            for (size_t i = 0; i + 1 < chunk; i += 2)
                std::swap(buffer[i], buffer[i + 1]);
        if (!ZVPlatformReplacementWrite(out, buffer, chunk))
            return false;
        count -= chunk;
    }
    return true;
}

// The 80-bit extended number AIFF gives its rate in.
void PutExtended(uint8_t *at, uint32_t rate)
{
    int top = 31;
    while (top > 0 && (rate >> top) == 0)
        top--;
    PutBigEndian(at, rate == 0 ? 0 : 16383 + top, 2);
    PutBigEndian(at + 2, uint64_t(rate) << (63 - top), 8);
}

// Rewrites the temporary WAVE of PCM samples as AIFF; its chunks are read within the file's length.
bool WriteAiff(Reader &in, uint64_t length, ZVPlatformReplacement *out)
{
    uint8_t header[12];
    if (!in.Read(header, 12) || memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    uint64_t at = 12;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    for (;;)
    {
        uint8_t chunk[8];
        if (length - at < 8 || !in.Read(chunk, 8))
            return false;
        at += 8;
        uint64_t size = LittleEndian(chunk + 4, 4);
        if (memcmp(chunk, "data", 4) == 0)
        {
            // A length the stream's end did not write covers what is there.
            if (size > length - at)
                size = length - at;
            uint32_t frame = uint32_t(channels) * (bits / 8);
            if (frame == 0 || (bits != 8 && bits != 16))
                return false;
            uint64_t frames = size / frame, bytes = frames * frame, pad = bytes & 1;
            if (bytes + 54 > UINT32_MAX)
                return false;
            uint8_t aiff[54];
            memcpy(aiff, "FORM", 4);
            PutBigEndian(aiff + 4, 46 + bytes + pad, 4);
            memcpy(aiff + 8, "AIFFCOMM", 8);
            PutBigEndian(aiff + 16, 18, 4);
            PutBigEndian(aiff + 20, channels, 2);
            PutBigEndian(aiff + 22, frames, 4);
            PutBigEndian(aiff + 26, bits, 2);
            PutExtended(aiff + 28, rate);
            memcpy(aiff + 38, "SSND", 4);
            PutBigEndian(aiff + 42, 8 + bytes, 4);
            PutBigEndian(aiff + 46, 0, 8);
            static const uint8_t kZero = 0;
            return ZVPlatformReplacementWrite(out, aiff, sizeof aiff) && CopyRest(in, out, bytes, bits / 8) &&
                   (pad == 0 || ZVPlatformReplacementWrite(out, &kZero, 1));
        }
        uint64_t padded = size + (size & 1);
        if (padded > length - at)
            return false;
        if (memcmp(chunk, "fmt ", 4) == 0)
        {
            uint8_t fields[16];
            if (size < 16 || !in.Read(fields, 16) || LittleEndian(fields, 2) != 1)
                return false;
            channels = uint16_t(LittleEndian(fields + 2, 2));
            rate = LittleEndian(fields + 4, 4);
            bits = uint16_t(LittleEndian(fields + 14, 2));
            if (fseek(in.file, long(padded - 16), SEEK_CUR) != 0)
                return false;
        }
        else if (fseek(in.file, long(padded), SEEK_CUR) != 0)
            return false;
        at += padded;
    }
}

// The temporary file into the destination: copied, or rewritten as AIFF.
bool WriteDestination(ZVPlatformRecording *recording)
{
    Reader in;
    struct stat info;
    in.file = fopen(recording->temporary.c_str(), "rb");
    if (in.file == nullptr || fstat(fileno(in.file), &info) != 0)
        return false;
    uint64_t length = uint64_t(info.st_size);
    if (recording->format.container == ZVPlatformRecordContainer::kAiff)
        return WriteAiff(in, length, recording->replacement);
    return CopyRest(in, recording->replacement, length, 0);
}
} // namespace

bool ZVPlatformRecordingStart(const char *path, const ZVPlatformRecordFormat &format,
                              ZVPlatformRecording *&r_recording, int32_t &r_error)
{
    r_recording = nullptr;
    r_error = 0;
    ZVPlatformRecording *recording = new ZVPlatformRecording;
    recording->format = format;
    if (!ZVPlatformGstOpen(ZVPlatformGstLibrary::kCore))
        return Fail(recording, kZVPlatformRecordErrorNoComponent, r_error);
    // AIFF holds linear samples only.
    if (format.container == ZVPlatformRecordContainer::kAiff && format.encoding != ZVPlatformRecordEncoding::kLinear)
        return Fail(recording, kZVPlatformRecordErrorNoComponent, r_error);

    // A folder is no file to record into; a file replaced keeps its permissions.
    struct stat info;
    bool exists = stat(path, &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        return Fail(recording, kZVPlatformRecordErrorFile, r_error);
    if (exists && S_ISREG(info.st_mode))
        recording->permissions = info.st_mode & 0777;
    if (!ZVPlatformReplacementCreate(path, recording->replacement))
        return Fail(recording, kZVPlatformRecordErrorFile, r_error);
    const char *folder = getenv("TMPDIR");
    std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/zvrecord-XXXXXX";
    int descriptor = mkstemp(name.data());
    if (descriptor < 0)
        return Fail(recording, kZVPlatformRecordErrorFile, r_error);
    close(descriptor);
    recording->temporary = name;

    const char *source = OpenableSource();
    if (source == nullptr)
        return Fail(recording, kZVPlatformRecordErrorNoInput, r_error);
    GError *error = nullptr;
    recording->pipeline = s_gst.parse_launch(Description(source, format).c_str(), &error);
    bool parsed = error == nullptr && recording->pipeline != nullptr;
    if (error != nullptr)
        g_error_free(error);
    GstElement *file =
        parsed ? s_gst.bin_get_by_name(reinterpret_cast<GstBin *>(recording->pipeline), "file") : nullptr;
    if (file == nullptr)
    {
        if (file != nullptr)
            s_gst.object_unref(file);
        return Fail(recording, kZVPlatformRecordErrorNoComponent, r_error);
    }
    g_object_set(file, "location", recording->temporary.c_str(), nullptr);
    s_gst.object_unref(file);
    if (s_gst.element_set_state(recording->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return Fail(recording, kZVPlatformRecordErrorNoInput, r_error);
    r_recording = recording;
    return true;
}

bool ZVPlatformRecordingSetPaused(ZVPlatformRecording *recording, bool paused)
{
    if (recording == nullptr || recording->paused == paused)
        return recording != nullptr;
    if (s_gst.element_set_state(recording->pipeline, paused ? GST_STATE_PAUSED : GST_STATE_PLAYING) ==
        GST_STATE_CHANGE_FAILURE)
        return false;
    recording->paused = paused;
    return true;
}

bool ZVPlatformRecordingStop(ZVPlatformRecording *recording)
{
    if (recording == nullptr)
        return false;
    // A paused source passes nothing on, the end of the stream neither.
    ZVPlatformRecordingSetPaused(recording, false);
    s_gst.element_send_event(recording->pipeline, s_gst.event_new_eos());
    GstBus *bus = s_gst.element_get_bus(recording->pipeline);
    GstMessage *message =
        bus != nullptr ? s_gst.bus_timed_pop_filtered(bus, 10 * GST_SECOND,
                                                      GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))
                       : nullptr;
    bool ended = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message != nullptr)
        s_gst.mini_object_unref(GST_MINI_OBJECT_CAST(message));
    if (bus != nullptr)
        s_gst.object_unref(bus);
    s_gst.element_set_state(recording->pipeline, GST_STATE_NULL);
    bool written = ended && WriteDestination(recording);
    if (written)
    {
        written = ZVPlatformReplacementCommit(recording->replacement, recording->permissions);
        recording->replacement = nullptr; // the commit freed it
    }
    Free(recording);
    return written;
}
