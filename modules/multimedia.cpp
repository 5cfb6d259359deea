// The Multimedia module: audio clips play through the engine's one-sound player. The routines
// of the media machinery this build does not have (video clips, players, recording, the effect
// chooser) answer execution error 573 with their descriptor's name as hint, so that a script
// sees which routine is missing.
#include "modules/multimedia.h"

#include "display/display.h"
#include "foundation/foundation.h"
#include "modules/module_table.h"
#include "platform/sound_output.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "stacks/audio_clip.h"
#include "stacks/object_references.h"
#include "stacks/stack.h"
#include "system/stream.h"
#include "system/system.h"
#include "system/system_interface.h"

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

// Plays the stack's audio clip of the name (by chunk form), or a sound file of that path, or what
// the URL of that name gives, as a temporary clip; the clip's "internal" message drives its
// playing.
void ZVMultimediaExecPlayAudioClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                   bool looping)
{
    ZVAudioClipStopCurrent();
    if (!ZVPlatformSoundAvailable())
        return;
    if (stack == nullptr)
        stack = ZVDefaultStack;
    ZVAudioClip *clip = ZVObjectAsAudioClip(ZVStackFindClip(stack, ZVChunkType(name_form), name, kZVObjectTypeAudioClip));
    if (clip == nullptr)
    {
        ZVStreamHandle *stream = nullptr;
        ZVDataRef loaded = nullptr;
        if (ZVSystemObject != nullptr && ZVSystemObject->FileExists(name))
            stream = ZVSystemOpenFile(name, 0);
        else if (ZVAudioClipLoadURL(ctxt, name, loaded))
            stream = ZVMemoryStreamCreate(ZVDataGetBytePointer(loaded), ZVDataGetByteCount(loaded));
        if (stream == nullptr)
        {
            ZVValueRelease(loaded);
            ZVResultSetCString("no data in audioClip");
            return;
        }
        clip = static_cast<ZVAudioClip *>(ZVAudioClipConstruct());
        bool read = ZVAudioClipImport(clip, name, stream);
        ZVStreamRelease(stream);
        ZVValueRelease(loaded);
        if (!read)
        {
            ZVObjectDelete(clip);
            ZVResultSetCString("error reading audioClip");
            ctxt.status = kZVExecStatusError;
            return;
        }
        clip->loudness = ZVAudioClipGetTemplateLoudness();
        ZVAudioClipMarkTemporary(clip);
    }
    ZVAudioClipSetLooping(looping);
    ZVAudioClipSetCurrent(clip);
    ZVAudioClipPollCurrent();
    if (ZVAudioClipGetCurrent() == clip)
        ZVDisplayDelayMessageObject(clip, ZVNameLookupCString("internal"), 250);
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
