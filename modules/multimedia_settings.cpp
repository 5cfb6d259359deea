// The Multimedia module's functions and settings: "the movie", the answers of what only
// QuickTime offers (the version "0.0", no effects, no input level), the recorder's compressions,
// and the recording and playback properties, kept and snapped as the recorder takes them. Apart from the play routines (modules/multimedia.cpp), so that the tests that replace
// those keep these.
#include "modules/multimedia.h"

#include "controls/player/player.h"
#include "modules/multimedia_recording.h"
#include "foundation/foundation.h"
#include "script/exec_context.h"
#include "stacks/audio_clip.h"
#include "system/settings.h"
#include "system/worker.h"

// ---- Functions -------------------------------------------------------------------------------------

// The names of the video clips playing, newest first, or "done"; the ends that arrived first
// are handled.
void ZVMultimediaEvalMovie(ZVExecContext &, ZVStringRef &r_names)
{
    ZVNotifyDispatch(false);
    ZVStringRef names = nullptr;
    bool made = ZVStringCreateMutable(0, names);
    bool any = false;
    for (ZVPlayer *player = ZVPlayerGetList(); made && player != nullptr; player = player->next)
    {
        if (player->transient == 0 || player->name == nullptr)
            continue;
        made = (!any || ZVStringAppendChar(names, '\n')) && ZVStringAppend(names, ZVNameGetString(player->name));
        any = true;
    }
    if (made && !any)
    {
        ZVValueRelease(names);
        made = ZVStringCreateWithCString("done", r_names);
        names = nullptr;
        if (!made)
            r_names = ZVValueRetain(ZVEmptyString);
        return;
    }
    if (!made || !ZVStringCopyAndRelease(names, r_names))
        r_names = ZVValueRetain(ZVEmptyString);
}

void ZVMultimediaEvalQTVersion(ZVExecContext &ctxt, ZVStringRef &r_version)
{
    ZVPlayer *player = ZVObjectAsPlayer(ZVTemplatePlayer);
    if (player != nullptr ? !player->getqtversion(r_version) : !ZVStringCreateWithCString("0.0", r_version))
        ctxt.status = kZVExecStatusError;
}

void ZVMultimediaEvalQTEffects(ZVExecContext &, ZVStringRef &r_effects) { r_effects = ZVValueRetain(ZVEmptyString); }

void ZVMultimediaEvalRecordCompressionTypes(ZVExecContext &ctxt, ZVStringRef &r_types)
{
    if (!ZVMultimediaRecordingCompressions(r_types))
        ctxt.status = kZVExecStatusError;
}

void ZVMultimediaEvalRecordLoudness(ZVExecContext &, int32_t &r_loudness) { r_loudness = 0; }

// ---- Global properties -----------------------------------------------------------------------------

void ZVMultimediaGetRecordFormat(ZVExecContext &, int32_t &r_format) { r_format = int32_t(ZVRecordFormat); }
void ZVMultimediaSetRecordFormat(ZVExecContext &, int32_t format) { ZVRecordFormat = uint32_t(format); }

// Four characters of the native form, as the recorder takes them.
static void SetCode(ZVStringRef &x_code, ZVStringRef value)
{
    ZVStringRef code = nullptr;
    uint32_t length = ZVStringGetLength(value);
    if (!ZVStringCopySubstring(value, 0, length < 4 ? length : 4, code))
        return;
    ZVValueRelease(x_code);
    x_code = code;
}
static void GetCode(ZVStringRef code, ZVStringRef &r_value)
{
    r_value = ZVValueRetain(code != nullptr ? code : ZVEmptyString);
}
void ZVMultimediaGetRecordCompression(ZVExecContext &, ZVStringRef &r_value) { GetCode(ZVRecordCompression, r_value); }
void ZVMultimediaSetRecordCompression(ZVExecContext &, ZVStringRef value) { SetCode(ZVRecordCompression, value); }
void ZVMultimediaGetRecordInput(ZVExecContext &, ZVStringRef &r_value) { GetCode(ZVRecordInput, r_value); }
void ZVMultimediaSetRecordInput(ZVExecContext &, ZVStringRef value) { SetCode(ZVRecordInput, value); }

void ZVMultimediaGetRecordSampleSize(ZVExecContext &, uint32_t &r_size) { r_size = ZVRecordSampleSize; }
void ZVMultimediaSetRecordSampleSize(ZVExecContext &, uint32_t size) { ZVRecordSampleSize = size < 9 ? 8 : 16; }
void ZVMultimediaGetRecordChannels(ZVExecContext &, uint32_t &r_channels) { r_channels = ZVRecordChannels; }
void ZVMultimediaSetRecordChannels(ZVExecContext &, uint32_t channels) { ZVRecordChannels = channels > 1 ? 2 : 1; }

void ZVMultimediaGetRecordRate(ZVExecContext &, double &r_rate) { r_rate = ZVRecordRate; }
// The rate (kHz) snaps to the nearest one the recorder offers, by the midpoints between them.
void ZVMultimediaSetRecordRate(ZVExecContext &, double rate)
{
    static const struct
    {
        double up_to, rate;
    } kRates[] = {{9.5125, 8},   {11.076, 11.025}, {16.5885, 12}, {22.1525, 22.05},
                  {27.1275, 24}, {38.05, 32},      {46.05, 44.1}};
    double snapped = 48;
    for (const auto &row : kRates)
        if (rate <= row.up_to)
        {
            snapped = row.rate;
            break;
        }
    ZVRecordRate = snapped;
}

// Values above 100 are 100; every playing player, the wave output and the template follow.
void ZVMultimediaGetPlayLoudness(ZVExecContext &, uint32_t &r_loudness) { r_loudness = ZVAudioClipGetTemplateLoudness(); }
void ZVMultimediaSetPlayLoudness(ZVExecContext &, uint32_t loudness)
{
    uint16_t bounded = uint16_t(loudness > 100 ? 100 : loudness);
    for (ZVPlayer *player = ZVPlayerGetList(); player != nullptr; player = player->next)
    {
        player->loudness = bounded;
        player->applyloudness();
    }
    ZVAudioClipSetTemplateLoudness(bounded);
}

void ZVMultimediaGetPlayDestination(ZVExecContext &, int32_t &r_destination)
{
    r_destination = ZVAudioClipGetTemplateExternal() ? 0 : 1;
}
void ZVMultimediaSetPlayDestination(ZVExecContext &, int32_t destination)
{
    ZVAudioClipSetTemplateExternal(destination == 0);
}

// Setting it to false stops the recording; true does nothing.
void ZVMultimediaGetRecording(ZVExecContext &, bool &r_recording) { r_recording = ZVMultimediaIsRecording(); }
void ZVMultimediaSetRecording(ZVExecContext &, bool recording)
{
    if (!recording)
        ZVMultimediaRecordingStop();
}
