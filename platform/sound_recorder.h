// Sound recording from the system's default audio source into a file, over a GStreamer pipeline
// (the source, conversion to the rate, channels and samples asked for, an encoder and a
// container). The pipeline writes a temporary file; stopping ends the stream, turns what was
// recorded into the destination's format and puts it in place of the destination, which is left
// as it was until then (and when the recording fails). GStreamer comes from the sound output's
// loader, so nothing of it is opened before the first recording.
#pragma once

#include <cstdint>

struct ZVPlatformRecording;

enum class ZVPlatformRecordContainer
{
    kAiff,
    kWave,
    kMovie, // a QuickTime movie with one sound track
};

enum class ZVPlatformRecordEncoding
{
    kLinear, // PCM of the sample size
    kMuLaw,
    kALaw,
};

struct ZVPlatformRecordFormat
{
    ZVPlatformRecordContainer container = ZVPlatformRecordContainer::kAiff;
    ZVPlatformRecordEncoding encoding = ZVPlatformRecordEncoding::kLinear;
    uint32_t rate = 44100; // frames per second
    uint16_t channels = 1; // 1 or 2
    uint16_t bits = 16;    // 8 or 16, for linear samples
};

// The error numbers of a recording that cannot start.
enum : int32_t
{
    kZVPlatformRecordErrorNoInput = -9400,   // no audio source can be opened
    kZVPlatformRecordErrorNoComponent = -9405, // GStreamer, or an element the format needs, is missing
    kZVPlatformRecordErrorFile = -43,        // the destination or the temporary file cannot be made
};

// Starts recording into the destination path. False with the error number when it cannot.
bool ZVPlatformRecordingStart(const char *path, const ZVPlatformRecordFormat &format,
                              ZVPlatformRecording *&r_recording, int32_t &r_error);
// Pauses or goes on; what comes while paused is not recorded.
bool ZVPlatformRecordingSetPaused(ZVPlatformRecording *recording, bool paused);
// Ends the recording and writes the destination; the recording is freed in every case. False,
// with the destination as it was, when the stream or the file failed.
bool ZVPlatformRecordingStop(ZVPlatformRecording *recording);
