// The engine's one-sound player: at most one audio clip plays at a time through the platform's
// sound output. Starting converts the clip's samples to the output's native form (unsigned
// 8-bit, or signed little-endian), keeping µ-law data as they were so that a save writes them;
// the output's end reaches the engine thread through the notification queue, where the message
// "internal", every 250 ms, sees it, and then "playStopped" with the clip's name goes to the
// card that started it. Without a sound output the message still comes, when the sound would
// have ended.
#include <cstring>

#include "display/display.h"
#include "foundation/foundation.h"
#include "platform/sound_output.h"
#include "script/parameter.h"
#include "stacks/audio_clip.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "system/settings.h"
#include "system/system.h"
#include "system/worker.h"

namespace
{
constexpr uint32_t kPollMilliseconds = 250;
constexpr uint16_t kWidestSample = 4;

ZVAudioClip *s_playing = nullptr;  // the clip being played
ZVStack *s_notify = nullptr;       // whose current card hears "playStopped"
ZVPlatformSound *s_device = nullptr;
// Each output opened has its number; an end told for an output closed since is not this one's.
uintptr_t s_device_number = 0;
bool s_device_ended = false;
bool s_looping = false;
// The template's loudness and destination while the engine holds no template clip.
uint16_t s_template_loudness = 100;
bool s_template_external = false;

// The G.711 µ-law expansion of one byte to a 16-bit linear sample.
int16_t MuLawToLinear(uint8_t byte)
{
    byte = uint8_t(~byte);
    int32_t magnitude = ((int32_t(byte & 0x0F) << 3) + 0x84) << ((byte & 0x70) >> 4);
    return int16_t((byte & 0x80) != 0 ? 0x84 - magnitude : magnitude - 0x84);
}

// Converts the clip to native samples for playing; false leaves it unchanged.
bool ConvertForPlaying(ZVAudioClip *clip)
{
    if (clip->format == kZVAudioFormatMuLaw)
    {
        void *converted = nullptr;
        if (clip->size > 0 && !ZVMemoryAllocate(clip->size, converted))
            return false;
        uint8_t *out = static_cast<uint8_t *>(converted);
        for (uint32_t i = 0; i < clip->size; i++)
            out[i] = uint8_t((MuLawToLinear(clip->samples[i]) >> 8) + 128);
        clip->osamples = clip->samples;
        clip->osize = clip->size;
        clip->oformat = clip->format;
        clip->onchannels = clip->nchannels;
        clip->oswidth = clip->swidth;
        clip->orate = clip->rate;
        clip->samples = out;
        clip->format = kZVAudioFormatNative;
        clip->swidth = 1;
        return true;
    }
    if (clip->format == kZVAudioFormatSignedLinear)
    {
        uint16_t width = clip->swidth;
        if (width == 1)
            for (uint32_t i = 0; i < clip->size; i++)
                clip->samples[i] = uint8_t(clip->samples[i] - 128);
        else if (width > 1)
            // Every sample's bytes reversed: big-endian to little-endian, whatever the width.
            for (uint32_t at = 0; at + width <= clip->size; at += width)
                for (uint16_t low = 0, high = uint16_t(width - 1); low < high; low++, high--)
                {
                    uint8_t byte = clip->samples[at + low];
                    clip->samples[at + low] = clip->samples[at + high];
                    clip->samples[at + high] = byte;
                }
        clip->format = kZVAudioFormatNative;
    }
    return true;
}

// Seconds the clip's samples last; 0 for a layout with a zero in it.
double LengthInSeconds(const ZVAudioClip *clip)
{
    double bytes_per_second = double(clip->rate) * clip->swidth * clip->nchannels;
    return bytes_per_second > 0 ? clip->size / bytes_per_second : 0;
}

// Schedules "playStopped" with the clip's name for the card at the time.
void SchedulePlayStopped(ZVCard *card, ZVAudioClip *clip, double time)
{
    if (card == nullptr || ZVDisplayCurrent == nullptr)
        return;
    ZVParameter *parameter = nullptr;
    if (!ZVParameterCreate(parameter))
        return;
    ZVParameterSetValue(parameter, clip->name != nullptr ? ZVValueRef(clip->name) : ZVValueRef(ZVEmptyName));
    ZVDisplayCurrent->AddMessageFromThread(card, ZVNameLookupCString("playStopped"), time, parameter);
}

// On the engine thread, from the notification queue.
void DeviceEnded(void *number)
{
    if (uintptr_t(number) == s_device_number)
        s_device_ended = true;
}

// On GStreamer's thread.
void DeviceEndedElsewhere(void *number)
{
    ZVNotifyPush(reinterpret_cast<void *>(DeviceEnded), number, false, false, false);
}

void Forget(ZVAudioClip *clip)
{
    if (clip->temporary != 0)
        ZVObjectScheduleDelete(clip);
}
} // namespace

void ZVAudioClipSetLooping(bool looping) { s_looping = looping; }
void ZVAudioClipMarkTemporary(ZVAudioClip *clip) { clip->temporary = 1; }
ZVAudioClip *ZVAudioClipGetCurrent() { return s_playing; }
void ZVAudioClipSetCurrent(ZVAudioClip *clip) { s_playing = clip; }
void ZVAudioClipSetTemplateLoudness(uint16_t loudness)
{
    uint16_t bounded = loudness > 100 ? 100 : loudness;
    if (ZVAudioClip *clip = ZVObjectAsAudioClip(ZVTemplateAudioClip))
    {
        clip->loudness = bounded;
        clip->flags = bounded != 100 ? clip->flags | kZVAudioClipFlagLoudness : clip->flags & ~kZVAudioClipFlagLoudness;
    }
    else
        s_template_loudness = bounded;
    ZVPlatformSoundSetVolume(s_device, s_playing != nullptr ? bounded * s_playing->loudness / 10000.0 : 1.0);
}
uint16_t ZVAudioClipGetTemplateLoudness()
{
    ZVAudioClip *clip = ZVObjectAsAudioClip(ZVTemplateAudioClip);
    return clip != nullptr ? clip->loudness : s_template_loudness;
}
void ZVAudioClipSetTemplateExternal(bool external)
{
    if (ZVAudioClip *clip = ZVObjectAsAudioClip(ZVTemplateAudioClip))
        clip->flags = external ? clip->flags | kZVAudioClipFlagExternal : clip->flags & ~kZVAudioClipFlagExternal;
    else
        s_template_external = external;
}
bool ZVAudioClipGetTemplateExternal()
{
    ZVAudioClip *clip = ZVObjectAsAudioClip(ZVTemplateAudioClip);
    return clip != nullptr ? (clip->flags & kZVAudioClipFlagExternal) != 0 : s_template_external;
}

bool ZVAudioClipPlayStep(ZVAudioClip *clip)
{
    if (s_device == nullptr)
    {
        bool started = false;
        if (clip->rate != 0 && clip->nchannels != 0 && clip->swidth != 0 && clip->swidth <= kWidestSample &&
            ConvertForPlaying(clip))
        {
            ZVPlatformSoundFormat format;
            format.rate = clip->rate;
            format.channels = clip->nchannels;
            format.width = clip->swidth;
            double volume = ZVAudioClipGetTemplateLoudness() * clip->loudness / 10000.0;
            s_device_number++;
            s_device_ended = false;
            started = ZVPlatformSoundOpen(format, clip->samples, clip->size, s_looping, volume, DeviceEndedElsewhere,
                                          reinterpret_cast<void *>(s_device_number), s_device);
        }
        if (!started)
        {
            ZVCard *card = ZVDefaultStack != nullptr ? ZVDefaultStack->curcard : nullptr;
            SchedulePlayStopped(card, clip, ZVSystemGetCurrentTime() + LengthInSeconds(clip));
            return false;
        }
        clip->opened++;
    }
    if (s_notify == nullptr)
        s_notify = ZVDefaultStack;
    if (s_device_ended)
    {
        ZVAudioClipStopDevice(clip);
        return false;
    }
    return true;
}

void ZVAudioClipStopDevice(ZVAudioClip *clip)
{
    ZVDisplayCancelMessageObject(clip, nullptr);
    if (s_device == nullptr)
        return;
    ZVPlatformSoundClose(s_device);
    s_device = nullptr;
    s_device_number++;
    if (clip->opened > 0)
        clip->opened--;
}

void ZVAudioClipEndCurrent()
{
    ZVAudioClip *clip = s_playing;
    s_playing = nullptr;
    if (clip == nullptr)
        return;
    if (s_notify != nullptr)
    {
        ZVStack *stack = s_notify;
        s_notify = nullptr;
        SchedulePlayStopped(stack->curcard, clip, ZVSystemGetCurrentTime());
    }
    Forget(clip);
}

void ZVAudioClipPollCurrent()
{
    if (s_playing != nullptr && !ZVAudioClipPlayStep(s_playing))
        ZVAudioClipEndCurrent();
}

void ZVAudioClipStopPlaying()
{
    if (s_playing == nullptr)
        return;
    ZVAudioClipStopDevice(s_playing);
    ZVAudioClipEndCurrent();
}

void ZVAudioClipTimer(ZVAudioClip *clip)
{
    if (clip != s_playing)
        return;
    if (ZVAudioClipPlayStep(clip))
    {
        ZVDisplayDelayMessageObject(clip, ZVNameLookupCString("internal"), kPollMilliseconds);
        return;
    }
    s_playing = nullptr;
    ZVStack *stack = s_notify;
    s_notify = nullptr;
    if (stack != nullptr && stack->opened != 0)
        SchedulePlayStopped(stack->curcard, clip, ZVSystemGetCurrentTime());
    Forget(clip);
}

void ZVAudioClipForgetStack(ZVStack *stack)
{
    if (s_notify == stack)
        s_notify = nullptr;
}

void ZVAudioClipForgetClip(ZVAudioClip *clip)
{
    if (clip != s_playing)
        return;
    ZVAudioClipStopDevice(clip);
    s_playing = nullptr;
    if (s_notify != nullptr)
    {
        ZVStack *stack = s_notify;
        s_notify = nullptr;
        SchedulePlayStopped(stack->curcard, clip, ZVSystemGetCurrentTime());
    }
}
