// The audio clip: a sound kept inside a stack (the raw sample bytes with their layout, a
// loudness and a play destination). Stacks own their clips in their audio-clip ring, write them
// into the stack file (tag 20) and find them by name or id. The clip loads, keeps and saves its
// record and answers its properties; the engine's one-sound player plays one clip at a time
// through the platform's sound output.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "stacks/clip.h"

struct ZVExecContext;

// The clip's bits of the flags word.
enum : uint32_t
{
    kZVAudioClipFlagLoudness = 0x4000, // the loudness is not 100 and is stored
    kZVAudioClipFlagExternal = 0x8000, // the play destination is external
};

// Sample formats.
enum : uint16_t
{
    kZVAudioFormatSignedLinear = 0, // 16-bit samples big-endian
    kZVAudioFormatMuLaw = 1,        // 8-bit
    kZVAudioFormatNative = 2,       // 8-bit unsigned, 16-bit little-endian
};

class ZVAudioClip : public ZVClip
{
public:
    uint32_t size = 0;
    uint8_t *samples = nullptr; // owned; size bytes
    uint16_t format = kZVAudioFormatSignedLinear;
    uint16_t nchannels = 1;
    uint16_t swidth = 1; // bytes per sample (1, 2 or 3)
    uint16_t rate = 8000;
    // The data as they were before a conversion for playing, written back by a save.
    uint32_t osize = 0;
    uint8_t *osamples = nullptr; // owned; none without a conversion
    uint16_t oformat = 0, onchannels = 0, oswidth = 0, orate = 0;
    uint8_t temporary = 0; // deleted when its playing ends
    uint16_t loudness = 100;

    ZVAudioClip();
    // Copies the samples, their layout and the loudness; no unconverted data, not temporary.
    ZVAudioClip(const ZVAudioClip &source);
    ~ZVAudioClip() override;

    ZVObjectType gettype() override;
    const char *gettypename() override;
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override;
    bool visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor) override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
    void timer(ZVNameRef message, ZVParameter *parameters) override;
    void destroy() override;
};

inline ZVAudioClip *ZVObjectAsAudioClip(ZVObject *object)
{
    return object != nullptr && object->gettype() == kZVObjectTypeAudioClip ? static_cast<ZVAudioClip *>(object)
                                                                            : nullptr;
}

// A new clip with the defaults.
ZVObject *ZVAudioClipConstruct();
// Reads the whole stream into the clip and interprets its bytes (Sun audio, AIFF, WAVE, or raw);
// the clip is named after the path's last part. False when the stream cannot be read, the file's
// offsets or chunks run past its end, a WAVE is not PCM, or the rate does not fit 16 bits.
bool ZVAudioClipImport(ZVAudioClip *clip, ZVStringRef path, ZVStreamHandle *stream);
// The bytes a URL gives through the engine's URL routines; false when it gives none.
bool ZVAudioClipLoadURL(ZVExecContext &ctxt, ZVStringRef url, ZVDataRef &r_data);
// Interprets a file's bytes (taken over; freed on failure) as the clip's samples.
bool ZVAudioClipInterpret(ZVAudioClip *clip, uint8_t *bytes, uint32_t length);
// The clip class's start: its record tag and its copies.
void ZVAudioClipsInitialize();

// ---- The one-sound player ----

// Whether the next play loops.
void ZVAudioClipSetLooping(bool looping);
// The clip is deleted when its playing ends.
void ZVAudioClipMarkTemporary(ZVAudioClip *clip);
// The clip being played, or none; setting makes a clip the one the next poll starts.
ZVAudioClip *ZVAudioClipGetCurrent();
void ZVAudioClipSetCurrent(ZVAudioClip *clip);
// The loudness (0 to 100) that scales every clip's own loudness.
void ZVAudioClipSetTemplateLoudness(uint16_t loudness);
uint16_t ZVAudioClipGetTemplateLoudness();
// The destination new clips take: external (true) or internal.
void ZVAudioClipSetTemplateExternal(bool external);
bool ZVAudioClipGetTemplateExternal();
// Starts or continues playing the clip; false once it is not playing. A clip that cannot start
// (no sound output, or a rate, channel count or sample size of 0) schedules "playStopped" for
// when it would have ended.
bool ZVAudioClipPlayStep(ZVAudioClip *clip);
// Cancels the clip's pending messages and closes the sound output when one is open.
void ZVAudioClipStopDevice(ZVAudioClip *clip);
// Ends the current clip when its play step says it is no longer playing.
void ZVAudioClipPollCurrent();
// Stops the current clip and ends it.
void ZVAudioClipStopPlaying();
// Forgets the current clip, sends "playStopped" to the card of the stack it notifies, and
// deletes the clip when it is temporary.
void ZVAudioClipEndCurrent();
// The clip's poll, reached through its message "internal".
void ZVAudioClipTimer(ZVAudioClip *clip);
// A clip or stack that goes away is no longer played or notified.
void ZVAudioClipForgetClip(ZVAudioClip *clip);
void ZVAudioClipForgetStack(ZVStack *stack);
