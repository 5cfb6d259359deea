// The engine's sound output: one block of interleaved PCM samples played through a GStreamer
// pipeline (appsrc, audioconvert, audioresample, volume, the sink). The sink is autoaudiosink
// unless the environment's ZOVALIN_SOUND_SINK names another pipeline description (so that tests
// can write what is played to a file). The end of the sound is reported through a callback on
// one of GStreamer's threads; the caller hands it on to its own thread.
#pragma once

#include <cstdint>

struct ZVPlatformSound;

// Samples: one byte unsigned, or two to four bytes signed little-endian.
struct ZVPlatformSoundFormat
{
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t width = 0; // bytes per sample
};

// Called at most once per sound when it has played to its end or its sink failed: on a thread
// of GStreamer's, or before the open returns when the sink failed at once. Never when the open
// fails; it may come while the sound is being closed, never after.
typedef void (*ZVPlatformSoundEndCallback)(void *context);

// Whether sound output can be used at all (GStreamer starts).
bool ZVPlatformSoundAvailable();
// Starts playing the bytes (not copied: they must stay until the sound is closed), over and over
// when looping, at the volume (1.0 full); the callback with the context tells of its end. False,
// with nothing left open, when no sink opens.
bool ZVPlatformSoundOpen(const ZVPlatformSoundFormat &format, const uint8_t *bytes, uint32_t length, bool looping,
                         double volume, ZVPlatformSoundEndCallback ended, void *context, ZVPlatformSound *&r_sound);
void ZVPlatformSoundSetVolume(ZVPlatformSound *sound, double volume);
// Stops and frees the sound.
void ZVPlatformSoundClose(ZVPlatformSound *sound);
