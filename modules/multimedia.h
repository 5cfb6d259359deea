// The Multimedia module: playing and preparing clips, players and video, "the movie", the
// recording and playback settings, recording, and the effect and record dialogs (which answer
// as without QuickTime, which is not present). Stopping what plays is the Legacy module's
// (modules/legacy.h).
#pragma once

#include <cstdint>

#include "foundation/types.h"

// Declares the calls that play clips, drive players and record sound, along with the getters and
// setters of the related settings. The play and record calls return nothing, so a script learns of
// most failures from the result. Starting a video clip makes a transient player, which later
// operations find again by name or id in the engine's player list. Recording settings are read
// when a recording starts.
class ZVObject;
class ZVStack;
struct ZVExecContext;
struct ZVPoint;

// The operation codes the play routines take.
enum : uint32_t
{
    // Play and resume act alike: a prepared, paused player continues, any other starts.
    kZVPlayOperationPlay = 0,
    kZVPlayOperationStepBack = 2,
    kZVPlayOperationStepForward = 3,
    kZVPlayOperationPause = 6,
    kZVPlayOperationResume = 8,
    // Only a transient player really stops; any other is just paused.
    kZVPlayOperationStop = 10,
};

// A null stack means the default stack, and the player is sought from its current card. A hidden
// player is shown before the operation runs.
void ZVMultimediaExecPlayPlayerOperation(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                         uint32_t owner_kind, uint32_t operation);
void ZVMultimediaExecPlayVideoOperation(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                        uint32_t operation);
// The point is none when the script gave no location.
void ZVMultimediaExecPlayVideoClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                   bool looping, const ZVPoint *point, ZVStringRef options);
// Makes a new player even when one of that name is already playing.
void ZVMultimediaExecPrepareVideoClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                      bool looping, const ZVPoint *point, ZVStringRef options);
// Whatever audio clip is playing stops first, even if no sound output is available.
void ZVMultimediaExecPlayAudioClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                   bool looping);
// Acts on the head of the player list.
void ZVMultimediaExecPlayLastVideoOperation(ZVExecContext &ctxt, uint32_t operation);
// Under privacy restrictions this throws error 685; otherwise a running recording is ended before
// the new one starts.
void ZVMultimediaExecRecord(ZVExecContext &ctxt, ZVStringRef file);
void ZVMultimediaExecRecordPause(ZVExecContext &ctxt);
void ZVMultimediaExecRecordResume(ZVExecContext &ctxt);
void ZVMultimediaExecStartPlayer(ZVExecContext &ctxt, ZVObject *player);
void ZVMultimediaExecStopRecording(ZVExecContext &ctxt);
void ZVMultimediaExecAnswerEffect(ZVExecContext &ctxt);
void ZVMultimediaExecAnswerRecord(ZVExecContext &ctxt);

void ZVMultimediaEvalMovie(ZVExecContext &ctxt, ZVStringRef &r_names);
void ZVMultimediaEvalQTVersion(ZVExecContext &ctxt, ZVStringRef &r_version);
void ZVMultimediaEvalQTEffects(ZVExecContext &ctxt, ZVStringRef &r_effects);
void ZVMultimediaEvalRecordCompressionTypes(ZVExecContext &ctxt, ZVStringRef &r_types);
void ZVMultimediaEvalRecordLoudness(ZVExecContext &ctxt, int32_t &r_loudness);

// The global properties of recording and playback.
void ZVMultimediaGetRecordFormat(ZVExecContext &ctxt, int32_t &r_format);
// A recording starts only with formats 13 to 16.
void ZVMultimediaSetRecordFormat(ZVExecContext &ctxt, int32_t format);
void ZVMultimediaGetRecordCompression(ZVExecContext &ctxt, ZVStringRef &r_value);
// Codes match exactly, including the trailing space of "raw "; format 15 records µ-law regardless.
void ZVMultimediaSetRecordCompression(ZVExecContext &ctxt, ZVStringRef value);
void ZVMultimediaGetRecordInput(ZVExecContext &ctxt, ZVStringRef &r_value);
void ZVMultimediaSetRecordInput(ZVExecContext &ctxt, ZVStringRef value);
void ZVMultimediaGetRecordSampleSize(ZVExecContext &ctxt, uint32_t &r_size);
// Sizes below 9 record as 8 bits, others as 16, so 12 gives 16.
void ZVMultimediaSetRecordSampleSize(ZVExecContext &ctxt, uint32_t size);
void ZVMultimediaGetRecordChannels(ZVExecContext &ctxt, uint32_t &r_channels);
void ZVMultimediaSetRecordChannels(ZVExecContext &ctxt, uint32_t channels);
void ZVMultimediaGetRecordRate(ZVExecContext &ctxt, double &r_rate);
// In kHz, and used only by format 16: 22.05 becomes 22050, while other formats record at 44100.
void ZVMultimediaSetRecordRate(ZVExecContext &ctxt, double rate);
void ZVMultimediaGetPlayLoudness(ZVExecContext &ctxt, uint32_t &r_loudness);
void ZVMultimediaSetPlayLoudness(ZVExecContext &ctxt, uint32_t loudness);
// The template's destination: "external" 0, "internal" 1.
void ZVMultimediaGetPlayDestination(ZVExecContext &ctxt, int32_t &r_destination);
void ZVMultimediaSetPlayDestination(ZVExecContext &ctxt, int32_t destination);
void ZVMultimediaGetRecording(ZVExecContext &ctxt, bool &r_recording);
void ZVMultimediaSetRecording(ZVExecContext &ctxt, bool recording);
