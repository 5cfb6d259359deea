// The Legacy module's part of the sound routines: the "sound" function and stopping what plays.
// Audio clips play through the engine's one-sound player; players and the recorder need the
// media machinery, which this build does not have, so a player keeps its routine's error.
#include "foundation/foundation.h"
#include "modules/legacy.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "modules/module_table.h"
#include "stacks/audio_clip.h"

// The name of the audio clip playing, or "done".
void ZVMultimediaEvalSound(ZVExecContext &, ZVStringRef &r_sound)
{
    ZVAudioClipPollCurrent();
    ZVAudioClip *clip = ZVAudioClipGetCurrent();
    if (clip != nullptr && clip->name != nullptr && ZVStringCopy(ZVNameGetString(clip->name), r_sound))
        return;
    if (!ZVStringCreateWithCString("done", r_sound))
        r_sound = ZVValueRetain(ZVEmptyString);
}

void ZVMultimediaExecStopPlaying(ZVExecContext &) { ZVAudioClipStopCurrent(); }

void ZVMultimediaExecStopPlayingObject(ZVExecContext &ctxt, ZVObject *object)
{
    static const ZVExecMethodInfo kMethod = {"Multimedia.StopPlayingObject", 1};
    if (object != nullptr && ZVObjectGetType(object) == kZVObjectTypePlayer)
    {
        ZVExecRoutineNotAvailable(ctxt, kMethod);
        return;
    }
    ZVAudioClipStopCurrent();
}
