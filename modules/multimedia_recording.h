// Sound recording for scripts ("record sound file", "record pause" and "record resume", "stop
// recording", "the recording") over the platform's recorder (platform/sound_recorder.h), one
// recording at a time. The recording settings (system/settings.h) choose the file: the format
// its container, the compression the encoding of its samples, the sample size and channels; a
// movie records at the recording rate, the other formats at 44100 Hz.
#pragma once

#include "foundation/types.h"

// Stops a recording that runs, then records into the file (a native path); the result is empty,
// or says why nothing records.
void ZVMultimediaRecordingStart(const char *path);
// Ends the recording and writes its file; the result is empty, or says the file was not written.
// Nothing happens when none runs.
void ZVMultimediaRecordingStop();
void ZVMultimediaRecordingPause(bool paused);
bool ZVMultimediaIsRecording();
// The compressions a recording can use: lines of a name, a comma and the four-character code.
bool ZVMultimediaRecordingCompressions(ZVStringRef &r_list);
