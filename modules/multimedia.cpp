// The Multimedia module of a build without media machinery: each routine answers execution error
// 573 with its descriptor's name as hint, so that a script sees which routine is missing.
#include "modules/multimedia.h"

#include "modules/module_table.h"
#include "script/exec_context.h"

void ZVMultimediaExecPlayPlayerOperation(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                         uint32_t owner_kind, uint32_t operation)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.PlayPlayerOperation", 5};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVMultimediaExecPlayVideoOperation(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                        uint32_t operation)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.PlayVideoOperation", 4};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVMultimediaExecPlayVideoClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                   bool looping, const ZVPoint *point, ZVStringRef options)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.PlayVideoClip", 6};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVMultimediaExecPrepareVideoClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                      bool looping, const ZVPoint *point, ZVStringRef options)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.PrepareVideoClip", 6};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVMultimediaExecPlayAudioClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                   bool looping)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.PlayAudioClip", 4};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVMultimediaExecPlayLastVideoOperation(ZVExecContext &ctxt, uint32_t operation)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.PlayLastVideoOperation", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVMultimediaExecRecord(ZVExecContext &ctxt, ZVStringRef file)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.Record", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVMultimediaExecRecordPause(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.RecordPause", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVMultimediaExecRecordResume(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.RecordResume", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVMultimediaExecStartPlayer(ZVExecContext &ctxt, ZVObject *player)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.StartPlayer", 1};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVMultimediaExecStopRecording(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.StopRecording", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVMultimediaExecAnswerEffect(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.AnswerEffect", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}

void ZVMultimediaExecAnswerRecord(ZVExecContext &ctxt)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.AnswerRecord", 0};
    ZVExecRoutineNotAvailable(ctxt, kMethod);
}
