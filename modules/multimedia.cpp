// The Multimedia module: audio clips play through the engine's one-sound player; video clips,
// files and URLs play in transient players made from the player template, and players play
// through their own media operations (controls/player/player.h); sound records through the
// engine's recorder (modules/multimedia_recording.h). QuickTime is not present, so what only it
// offers answers as without it: the version "0.0", no effects, the effect chooser choosing
// nothing and the recording settings dialog failing with "could not initialize quicktime".
#include "modules/multimedia.h"

#include <cstring>

#include "controls/player/player.h"
#include "display/display.h"
#include "foundation/foundation.h"
#include "modules/module_table.h"
#include "modules/multimedia_recording.h"
#include "platform/sound_output.h"
#include "script/conversions.h"
#include "script/number_format.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/url.h"
#include "script/variable.h"
#include "stacks/audio_clip.h"
#include "stacks/card.h"
#include "stacks/object_references.h"
#include "stacks/stack.h"
#include "stacks/video_clip.h"
#include "system/installer_services.h"
#include "system/secure_mode.h"
#include "system/settings.h"
#include "system/stream.h"
#include "system/system.h"
#include "system/system_interface.h"
#include "system/worker.h"

namespace
{
constexpr uint32_t kNameById = 27;
// Longer names are the movie's data itself.
constexpr uint32_t kLongestClipName = 4095;
constexpr int32_t kErrorRecordAccess = 685;

// Play, pause, step or stop one player; none answers that no clip plays.
void PlayerOperation(ZVExecContext &ctxt, ZVPlayer *player, uint32_t operation)
{
    if (player == nullptr)
    {
        ZVResultSetCString("videoClip is not playing");
        return;
    }
    if ((player->flags & kZVObjectFlagVisible) == 0)
    {
        ZVObjectSetFlag(player, true, kZVObjectFlagVisible);
        player->applywindow();
        player->redraw();
    }
    switch (operation)
    {
    case kZVPlayOperationPlay:
    case kZVPlayOperationResume:
        // A paused player resumes; any other starts.
        if ((player->state & kZVPlayerStatePrepared) != 0 && player->ispaused())
            player->playpause(false);
        else
            player->playstart(nullptr);
        break;
    case kZVPlayOperationStepBack: player->stepbackward(); break;
    case kZVPlayOperationStepForward: player->stepforward(); break;
    case kZVPlayOperationPause: player->playpause(true); break;
    case kZVPlayOperationStop:
        if (player->transient != 0)
            player->playstop();
        else
            player->playpause(true);
        break;
    default: break;
    }
}

// The playing player of the name, or of the id with the id form.
ZVPlayer *FindPlaying(uint32_t name_form, ZVStringRef name)
{
    double number = 0;
    bool by_id = name_form == kNameById && ZVStringToDouble(name, number);
    for (ZVPlayer *player = ZVPlayerGetList(); player != nullptr; player = player->next)
    {
        if (by_id ? player->id == uint32_t(number)
                  : player->name != nullptr &&
                        ZVStringIsEqualTo(ZVNameGetString(player->name), name, kZVStringOptionCompareCaseless))
            return player;
    }
    return nullptr;
}

// Writes the bytes to a new temporary file; false with the result set when that fails.
bool WriteTemporary(const uint8_t *bytes, uint32_t length, ZVStringRef &r_path)
{
    r_path = nullptr;
    ZVStringRef path = nullptr;
    ZVStreamHandle *stream = nullptr;
    if (!ZVSystemGetTemporaryFileName(path) || ZVStringIsEmpty(path) ||
        (stream = ZVSystemOpenFile(path, 1)) == nullptr)
    {
        ZVValueRelease(path);
        ZVResultSetCString("error opening temp file");
        return false;
    }
    bool written = ZVStreamWrite(bytes, 1, length, stream) == kZVStreamStatusNormal &&
                   ZVStreamFlush(stream) == kZVStreamStatusNormal;
    ZVStreamRelease(stream);
    if (!written)
    {
        ZVSystemDeleteFile(path);
        ZVValueRelease(path);
        ZVResultSetCString("error writing videoClip");
        return false;
    }
    r_path = path;
    return true;
}

// The movie a clip name stands for without a clip: its data (a very long name), a file, or the
// content of a URL, the data written to a temporary file.
bool MovieWithoutClip(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef &r_file, bool &r_temporary)
{
    r_file = nullptr;
    r_temporary = false;
    if (ZVStringGetLength(name) <= kLongestClipName && ZVSystemObject != nullptr && ZVSystemObject->FileExists(name))
    {
        r_file = ZVValueRetain(name);
        return true;
    }
    ZVDataRef data = nullptr;
    if (ZVStringGetLength(name) > kLongestClipName)
        ZVExecContextConvertToData(ctxt, reinterpret_cast<ZVValueRef>(name), data);
    else
    {
        ZVValueRef loaded = nullptr;
        ZVUrlLoad(ctxt, name, loaded);
        if (loaded != nullptr)
            ZVExecContextConvertToData(ctxt, loaded, data);
        ZVValueRelease(loaded);
    }
    if (data == nullptr || ZVDataGetByteCount(data) == 0)
    {
        ZVValueRelease(data);
        ZVResultSetCString("no data in videoClip");
        return false;
    }
    bool written = WriteTemporary(ZVDataGetBytePointer(data), ZVDataGetByteCount(data), r_file);
    ZVValueRelease(data);
    r_temporary = written;
    return written;
}

void StartVideoClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name, bool looping,
                    const ZVPoint *point, ZVStringRef options, bool prepare)
{
    if (stack == nullptr)
        stack = ZVDefaultStack;
    ZVCard *card = stack != nullptr ? stack->curcard : nullptr;
    ZVPlayer *source = ZVObjectAsPlayer(ZVTemplatePlayer);
    if (card == nullptr || source == nullptr)
        return;
    ZVVideoClip *clip =
        ZVObjectAsVideoClip(ZVStackFindClip(stack, ZVChunkType(name_form), name, kZVObjectTypeVideoClip));
    ZVStringRef file = nullptr;
    bool temporary = false;
    ZVNameRef clip_name = nullptr;
    double scale = 1.0;
    bool dont_refresh = false;
    if (clip != nullptr)
    {
        if (clip->frames == nullptr || clip->size == 0)
        {
            ZVResultSetCString("no data in videoClip");
            return;
        }
        if (!WriteTemporary(clip->frames, clip->size, file))
            return;
        temporary = true;
        clip_name = clip->name != nullptr ? ZVValueRetain(clip->name) : nullptr;
        scale = clip->scale;
        dont_refresh = (clip->flags & kZVVideoClipFlagDontRefresh) != 0;
    }
    else if (!MovieWithoutClip(ctxt, name, file, temporary))
        return;
    else if (ZVVideoClip *model = ZVObjectAsVideoClip(ZVTemplateVideoClip))
    {
        // A file or URL plays with the video-clip template's scale and dontRefresh.
        scale = model->scale;
        dont_refresh = (model->flags & kZVVideoClipFlagDontRefresh) != 0;
    }
    if (clip_name == nullptr)
        ZVNameCreate(name, clip_name);

    // The copy is attached to the current card, which owns the template for the while.
    ZVObject *saved_owner = source->owner;
    source->owner = card;
    ZVPlayer *player = ZVObjectAsPlayer(source->clone(true, kZVPlacementNone, prepare));
    source->owner = saved_owner;
    if (player == nullptr)
    {
        if (temporary)
            ZVSystemDeleteFile(file);
        ZVValueRelease(file);
        ZVValueRelease(clip_name);
        return;
    }
    ZVObjectSetFlag(player, false, kZVObjectFlagShowBorder);
    player->settransient(clip_name, file, temporary);
    ZVValueRelease(file);
    ZVValueRelease(clip_name);
    if (player->opened == 0)
        player->open();

    ZVRectangle r = player->rect;
    int32_t x = point != nullptr ? point->x : card->rect.width / 2, y = point != nullptr ? point->y : card->rect.height / 2;
    r.x = int16_t(x - r.width / 2);
    r.y = int16_t(y - r.height / 2);
    player->applyrect(r);
    player->scale = scale;
    ZVObjectSetFlag(player, dont_refresh, kZVPlayerFlagDontRefresh);
    if (looping)
        ZVObjectSetFlag(player, true, kZVPlayerFlagLooping);
    bool started = prepare ? player->prepare(options) : player->playstart(options);
    if (!started && player->transient != 0)
    {
        // The player goes with its file; the failure stays in the result.
        ZVValueRef result = ZVresult != nullptr ? ZVVariableGetValue(ZVresult) : nullptr;
        if (result != nullptr)
            ZVValueRetain(result);
        player->removetempfile();
        if (player->deleteobject())
            ZVObjectScheduleDelete(player);
        if (result != nullptr)
        {
            ZVResultSetValue(result);
            ZVValueRelease(result);
        }
    }
}
} // namespace

void ZVMultimediaExecPlayPlayerOperation(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                         uint32_t owner_kind, uint32_t operation)
{
    if (stack == nullptr)
        stack = ZVDefaultStack;
    ZVCard *card = stack != nullptr ? stack->curcard : nullptr;
    ZVObject *found = card != nullptr ? ZVCardFindObject(card, name_form, name, kZVObjectTypePlayer, owner_kind) : nullptr;
    PlayerOperation(ctxt, ZVObjectAsPlayer(found), operation);
}

void ZVMultimediaExecPlayVideoOperation(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                        uint32_t operation)
{
    PlayerOperation(ctxt, FindPlaying(name_form, name), operation);
}

void ZVMultimediaExecPlayVideoClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                   bool looping, const ZVPoint *point, ZVStringRef options)
{
    ZVPlayer *playing = FindPlaying(name_form, name);
    if (playing == nullptr)
    {
        StartVideoClip(ctxt, stack, name_form, name, looping, point, options, false);
        return;
    }
    // A clip already playing shows again and goes on.
    if ((playing->flags & kZVObjectFlagVisible) == 0)
    {
        ZVObjectSetFlag(playing, true, kZVObjectFlagVisible);
        playing->applywindow();
        playing->redraw();
    }
    playing->playpause(false);
}

void ZVMultimediaExecPrepareVideoClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                      bool looping, const ZVPoint *point, ZVStringRef options)
{
    StartVideoClip(ctxt, stack, name_form, name, looping, point, options, true);
}

// Plays the stack's audio clip of the name (by chunk form), or a sound file of that path, or what
// the URL of that name gives, as a temporary clip; the clip's "internal" message drives its
// playing.
void ZVMultimediaExecPlayAudioClip(ZVExecContext &ctxt, ZVStack *stack, uint32_t name_form, ZVStringRef name,
                                   bool looping)
{
    ZVAudioClipStopPlaying();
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
        if (ZVAudioClipGetTemplateExternal())
            clip->flags |= kZVAudioClipFlagExternal;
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
    PlayerOperation(ctxt, ZVPlayerGetList(), operation);
}

void ZVMultimediaExecRecord(ZVExecContext &ctxt, ZVStringRef file)
{
    if ((ZVSecureModeFlags & kZVSecureModePrivacy) != 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorRecordAccess);
        return;
    }
    ZVStringRef resolved = nullptr;
    char *native = nullptr;
    if (ZVSystemResolvePath(file, resolved) && ZVInstallerNativePath(resolved, native))
        ZVMultimediaRecordingStart(native);
    else
        ZVResultSetCString("error -43 starting recording");
    ZVMemoryDeallocate(native);
    ZVValueRelease(resolved);
}

void ZVMultimediaExecRecordPause(ZVExecContext &) { ZVMultimediaRecordingPause(true); }

void ZVMultimediaExecRecordResume(ZVExecContext &) { ZVMultimediaRecordingPause(false); }

void ZVMultimediaExecStartPlayer(ZVExecContext &ctxt, ZVObject *player)
{
    ZVPlayer *target = ZVObjectAsPlayer(player);
    if (target != nullptr)
        target->playstart(nullptr);
}

void ZVMultimediaExecStopRecording(ZVExecContext &) { ZVMultimediaRecordingStop(); }

void ZVMultimediaExecAnswerEffect(ZVExecContext &ctxt)
{
    ZVResultSetCString("");
}

void ZVMultimediaExecAnswerRecord(ZVExecContext &ctxt)
{
    ZVResultSetCString("could not initialize quicktime");
}
