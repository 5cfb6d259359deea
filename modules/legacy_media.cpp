// The Legacy module's part of the sound routines: the "sound" function and stopping what plays.
// Audio clips play through the engine's one-sound player; a player stops through its own media
// operations.
#include "foundation/foundation.h"
#include "modules/legacy.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "modules/module_table.h"
#include "stacks/audio_clip.h"
#include "controls/player/player.h"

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

void ZVMultimediaExecStopPlaying(ZVExecContext &) { ZVAudioClipStopPlaying(); }

void ZVMultimediaExecStopPlayingObject(ZVExecContext &ctxt, ZVObject *object)
{
    if (ZVPlayer *player = ZVObjectAsPlayer(object))
    {
        if (!player->ispaused())
            player->playstop();
        return;
    }
    ZVAudioClipStopPlaying();
}
