// The Multimedia module: playing and preparing clips, players and video, recording, and the
// effect and record dialogs. This build has no media machinery: every routine here answers
// execution error 573 naming its descriptor (modules/multimedia.cpp). Stopping what plays is the
// Legacy module's (modules/legacy.h).
#pragma once

#include <cstdint>

#include "foundation/types.h"

class ZVObject;
class ZVStack;
struct ZVExecContext;
struct ZVPoint;

// The operation codes the play routines take.
enum : uint32_t
{
    kZVPlayOperationPlay = 0,
    kZVPlayOperationStepBack = 2,
    kZVPlayOperationStepForward = 3,
    kZVPlayOperationPause = 6,
    kZVPlayOperationResume = 8,
    kZVPlayOperationStop = 10,
};

void ZVMultimediaExecPlayPlayerOperation(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                         uint32_t owner_kind, uint32_t operation);
void ZVMultimediaExecPlayVideoOperation(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                        uint32_t operation);
// The point is none when the script gave no location.
void ZVMultimediaExecPlayVideoClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                   bool looping, const ZVPoint *point, ZVStringRef options);
void ZVMultimediaExecPrepareVideoClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                      bool looping, const ZVPoint *point, ZVStringRef options);
void ZVMultimediaExecPlayAudioClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                   bool looping);
void ZVMultimediaExecPlayLastVideoOperation(ZVExecContext &ctxt, uint32_t operation);
void ZVMultimediaExecRecord(ZVExecContext &ctxt, ZVStringRef file);
void ZVMultimediaExecRecordPause(ZVExecContext &ctxt);
void ZVMultimediaExecRecordResume(ZVExecContext &ctxt);
void ZVMultimediaExecStartPlayer(ZVExecContext &ctxt, ZVObject *player);
void ZVMultimediaExecStopRecording(ZVExecContext &ctxt);
void ZVMultimediaExecAnswerEffect(ZVExecContext &ctxt);
void ZVMultimediaExecAnswerRecord(ZVExecContext &ctxt);
