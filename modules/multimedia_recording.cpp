// The one recording of the engine. A recording that cannot start or whose file cannot be written
// says so in the result with the recorder's error number.
#include "modules/multimedia_recording.h"

#include <cmath>
#include <cstdio>

#include "foundation/foundation.h"
#include "platform/sound_recorder.h"
#include "script/exec_context.h"
#include "system/settings.h"

namespace
{
ZVPlatformRecording *s_recording = nullptr;

// The "recordformat" values and the containers they record into; a µ-law file is a WAVE of
// µ-law samples whatever the compression.
const struct
{
    uint32_t format;
    ZVPlatformRecordContainer container;
    bool mulaw;
} kFormats[] = {
    {13, ZVPlatformRecordContainer::kAiff, false},
    {14, ZVPlatformRecordContainer::kWave, false},
    {15, ZVPlatformRecordContainer::kWave, true},
    {16, ZVPlatformRecordContainer::kMovie, false},
};

// The "recordcompression" codes the recorder can encode.
const struct
{
    const char *code;
    const char *name;
    ZVPlatformRecordEncoding encoding;
} kCompressions[] = {
    {"raw ", "No compression", ZVPlatformRecordEncoding::kLinear},
    {"ulaw", "uLaw 2:1", ZVPlatformRecordEncoding::kMuLaw},
    {"alaw", "ALaw 2:1", ZVPlatformRecordEncoding::kALaw},
};

void SetError(const char *doing, int32_t error)
{
    char text[64];
    snprintf(text, sizeof text, "error %d %s recording", int(error), doing);
    ZVResultSetCString(text);
}

// The settings as the recorder takes them; false when it cannot write the format or compression.
bool Format(ZVPlatformRecordFormat &r_format)
{
    bool known = false, mulaw = false;
    for (const auto &row : kFormats)
        if (row.format == ZVRecordFormat)
        {
            r_format.container = row.container;
            mulaw = row.mulaw;
            known = true;
        }
    bool coded = false;
    for (const auto &row : kCompressions)
        if (ZVStringIsEqualToCString(ZVRecordCompression != nullptr ? ZVRecordCompression : ZVEmptyString, row.code,
                                     kZVStringOptionCompareExact))
        {
            r_format.encoding = row.encoding;
            coded = true;
        }
    if (mulaw)
    {
        r_format.encoding = ZVPlatformRecordEncoding::kMuLaw;
        coded = true;
    }
    r_format.rate = r_format.container == ZVPlatformRecordContainer::kMovie ? uint32_t(lround(ZVRecordRate * 1000))
                                                                           : 44100;
    r_format.channels = ZVRecordChannels > 1 ? 2 : 1;
    r_format.bits = ZVRecordSampleSize < 9 ? 8 : 16;
    return known && coded;
}
} // namespace

void ZVMultimediaRecordingStart(const char *path)
{
    ZVMultimediaRecordingStop();
    ZVPlatformRecordFormat format;
    int32_t error = kZVPlatformRecordErrorNoComponent;
    if (!Format(format) || !ZVPlatformRecordingStart(path, format, s_recording, error))
    {
        SetError("starting", error);
        return;
    }
    ZVResultSetCString("");
}

void ZVMultimediaRecordingStop()
{
    if (s_recording == nullptr)
        return;
    ZVResultSetCString("");
    ZVPlatformRecording *recording = s_recording;
    s_recording = nullptr;
    if (!ZVPlatformRecordingStop(recording))
        SetError("stopping", kZVPlatformRecordErrorFile);
}

void ZVMultimediaRecordingPause(bool paused) { ZVPlatformRecordingSetPaused(s_recording, paused); }

bool ZVMultimediaIsRecording() { return s_recording != nullptr; }

bool ZVMultimediaRecordingCompressions(ZVStringRef &r_list)
{
    ZVStringRef list = nullptr;
    bool made = ZVStringCreateMutable(0, list);
    const char *separator = "";
    for (const auto &row : kCompressions)
    {
        made = made && ZVStringAppendFormat(list, "%s%s,%s", separator, row.name, row.code);
        separator = "\n";
    }
    if (!made)
    {
        ZVValueRelease(list);
        return false;
    }
    return ZVStringCopyAndRelease(list, r_list);
}
