// The media, recording and library commands: play, prepare, record, start (and "library") and
// stop (and "release"). The parse reads the optional words in their fixed order; exec evaluates
// the operands, each with its own error code, and calls the one module routine of the form.

#include "syntax/media_commands.h"

#include <new>

#include "foundation/foundation.h"
#include "modules/engine_exec.h"
#include "modules/graphics_module.h"
#include "modules/interface_objects.h"
#include "modules/legacy.h"
#include "modules/multimedia.h"
#include "objects/object.h"
#include "script/compile.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/evaluate.h"
#include "script/exec_value.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/object_services.h"
#include "script/scanner.h"
#include "stacks/stack.h"
#include "syntax/core_statements.h"
#include "syntax/module_routines.h"
#include "syntax/statement_frame.h"

namespace
{

// Parse errors.
enum : uint16_t
{
    // The name or file expression of play and prepare is missing or malformed.
    kPlayBadName = 274,
    kPlayBadLocation = 275,
    kPlayBadOptions = 276,
    kPlayBadTempo = 277,
    // Also reported when the image reference of prepare cannot be parsed.
    kPlayBadStack = 278,
    kRecordBadFile = 314,
    // Covers the using form of both start and stop, and also the object reference of the other
    // start forms.
    kStartBadUsing = 388,
    kStartNotAWord = 389,
    kStartNothing = 390,
    kStopBadObject = 401,
    kStopNotAWord = 402,
    kStopNothing = 403,
};

// Execution errors.
enum : int32_t
{
    // Covers the clip name, the stack after "of" and the image to prepare, including an object of
    // the wrong type.
    kPlayExecOperand = 391,
    kPlayExecLocation = 392,
    kPlayExecOptions = 393,
    kRecordExecFile = 480,
    kStartExecObject = 568,
    kStartExecNotPlayerOrGroup = 570,
    kStopExecObject = 575,
    kStopExecNotGroup = 576,
    // Thrown by both start and stop for a session.
    kStartExecSession = 749,
    // Used for the font path of both start and stop.
    kStartExecFontPath = 798,
};

// The words of the play table.
enum : int32_t
{
    // These must equal the ids in the play keyword table, since they are matched against its rows.
    kPlayAudioClip = 1,
    kPlayBack = 2,
    kPlayForward = 3,
    kPlayLooping = 4,
    kPlayOptions = 5,
    kPlayPause = 6,
    kPlayPlayer = 7,
    kPlayResume = 8,
    kPlayStep = 9,
    kPlayStop = 10,
    kPlayTempo = 11,
    kPlayVideoClip = 12,
    kPlayVideo = 13,
};

// The words of the record table.
enum : int32_t
{
    kRecordPause = 3,
    kRecordResume = 5,
    kRecordSound = 6,
};

// The owner words (the show table's ids) and the owner kinds they stand for.
enum : int32_t
{
    kShowBackground = 3,
    kShowCard = 5,
};
enum : uint32_t
{
    // Passed on as owner_kind with a player operation.
    kOwnerBackground = 44,
    kOwnerCard = 45,
    // The name form set when the word "id" precedes the name.
    kNameById = 27,
};

// Factor-table words the commands read.
enum : int32_t
{
    kFactorThis = 10,
    kFactorUrl = 30,
    kFactorStack = 41,
    kFactorId = 219,
    kPrepositionAt = 3,
};

// The result tells whether the word was there, so callers can use it directly as a flag.
bool SkipPlayWord(ZVScriptPoint &sp, int32_t id)
{
    return ZVCommandSkip(sp, kZVKeywordTablePlay, kZVTokenClassWord, id);
}

// Whether the next word is a stack word ("stack", "window", ...) or "this" or "current": the
// start of an object reference that the using form reads again.
bool NextIsStackReference(ZVScriptPoint &sp)
{
    const ZVKeywordEntry *row;
    if (!ZVCommandNextWord(sp, kZVKeywordTableFactor, row))
        return false;
    // Put back before the row is tested, so the word can be read again whichever way the answer
    // goes.
    ZVScriptPointBackup(sp);
    // Both the class and the id have to match; an id alone does not identify the word.
    return row->token_class == kZVTokenClassChunk &&
           (row->token_id == kFactorStack || row->token_id == kFactorThis);
}

// An expression parsed with errors suppressed; on failure nothing is kept, and the point is
// restored only when asked.
bool TryExpression(ZVScriptPoint &sp, bool restore, ZVExpression *&r_expression)
{
    ZVScriptPoint saved;
    ZVScriptPointSave(sp, saved);
    // A counter rather than a flag, so suppressions can nest; the decrement must run on success
    // and on failure alike.
    ZVErrorSuppressionCount++;
    bool parsed = ZVCommandParseExpression(sp, r_expression);
    ZVErrorSuppressionCount--;
    if (parsed)
        return true;
    // Any partial expression is dropped and the pointer cleared, because exec takes a non-null
    // operand as present.
    delete r_expression;
    r_expression = nullptr;
    if (restore)
        ZVScriptPointRestore(sp, saved);
    return false;
}

// The using form of start and stop: a stack reference, "font file" path ["globally"], or a
// stack name. Every failure is 388.
ZVParseStatus ParseUsing(ZVScriptPoint &sp, bool allow_globally, ZVChunk *&r_object, ZVExpression *&r_name,
                         ZVExpression *&r_font, bool &r_globally)
{
    // The order matters: a stack reference and "font" are looked for first, and a general
    // expression is the last resort. On success one of r_object, r_font and r_name is set, and
    // exec picks its form by testing which.
    if (NextIsStackReference(sp))
    {
        if (!ZVCommandParseChunk(sp, false, r_object))
            return ZVCommandFail(sp, kStartBadUsing);
        return kZVParseStatusNormal;
    }
    if (ZVCommandSkipWord(sp, "font"))
    {
        if (!ZVCommandSkipWord(sp, "file") || !ZVCommandParseExpression(sp, r_font))
            return ZVCommandFail(sp, kStartBadUsing);
        // With allow_globally false the word is not even looked for, so stop leaves it unread.
        if (allow_globally && ZVCommandSkipWord(sp, "globally"))
            r_globally = true;
        return kZVParseStatusNormal;
    }
    if (!ZVCommandParseExpression(sp, r_name))
        return ZVCommandFail(sp, kStartBadUsing);
    return kZVParseStatusNormal;
}

} // namespace

// ---- play and prepare ----------------------------------------------------------------------------

ZVPlayStatement::~ZVPlayStatement()
{
    delete name;
    delete tempo;
    delete location;
    delete options;
    delete stack;
    delete image;
}

// There are three shapes: "prepare image" with a reference or a file, "video" followed by just an
// expression, and the general form, whose optional words are tried once each in a fixed order. A
// word out of order is not recognised as an option and is left to the expression parser.
ZVParseStatus ZVPlayStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (prepare && ZVCommandNextIsImage(sp))
    {
        ZVScriptPoint at_image;
        // Telling "image file" from an image reference takes one word more than "image", so the
        // point is saved to allow a return to "image" itself.
        ZVScriptPointSave(sp, at_image);
        ZVCharClass type;
        ZVScriptPointNext(sp, type); // the "image" word
        if (ZVCommandSkipWord(sp, "file"))
        {
            prepare_image_file = true;
            if (!ZVCommandParseExpression(sp, name))
                return ZVCommandFail(sp, kPlayBadName);
            return kZVParseStatusNormal;
        }
        // The word starts the image reference.
        ZVScriptPointRestore(sp, at_image);
        prepare_image = true;
        if (!ZVCommandParseChunk(sp, false, image))
            return ZVCommandFail(sp, kPlayBadStack);
        return kZVParseStatusNormal;
    }
    if (SkipPlayWord(sp, kPlayVideo))
    {
        video = true;
        if (!ZVCommandParseExpression(sp, name))
            return ZVCommandFail(sp, kPlayBadName);
        return kZVParseStatusNormal;
    }
    // A step implies video, so "step forward" without a name acts on the last video.
    if (SkipPlayWord(sp, kPlayStep))
    {
        video = true;
        if (SkipPlayWord(sp, kPlayForward))
            step_forward = true;
        if (SkipPlayWord(sp, kPlayBack))
            step_back = true;
    }
    // Several of these flags can be set together with a step; exec settles which one wins.
    pause = SkipPlayWord(sp, kPlayPause);
    resume = SkipPlayWord(sp, kPlayResume);
    stop = SkipPlayWord(sp, kPlayStop);
    if (SkipPlayWord(sp, kPlayAudioClip))
        audio = true;
    if (SkipPlayWord(sp, kPlayVideoClip))
        video = true;
    if (ZVCommandSkip(sp, kZVKeywordTableShow, kZVTokenClassWord, kShowBackground))
        owner_kind = kOwnerBackground;
    if (ZVCommandSkip(sp, kZVKeywordTableShow, kZVTokenClassWord, kShowCard))
        owner_kind = kOwnerCard;
    if (SkipPlayWord(sp, kPlayPlayer))
        player = true;
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassProperty, kFactorId))
        name_form = kNameById;

    // A bare "stop" ends here with no name, which exec turns into stopping the playing sound. With
    // video or player set, parsing goes on, as a name may follow.
    if (stop && !video && !player)
    {
        audio = true;
        return kZVParseStatusNormal;
    }
    // With no kind of medium given, the name is taken to be an audio clip.
    if (!audio && !video && !player)
        audio = true;

    // The word is optional and its presence is not recorded.
    ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassChunk, kFactorUrl);
    // Errors are suppressed because the name may rightly be absent: "play step forward" is
    // complete without one. pause and resume are not excused and do need a name.
    if (!TryExpression(sp, false, name))
    {
        if (step_back || step_forward || stop)
            return kZVParseStatusNormal;
        return ZVCommandFail(sp, kPlayBadName);
    }
    // "of" is optional, but once it is read a valid reference must follow.
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassOf, 0) && !ZVCommandParseChunk(sp, false, stack))
        return ZVCommandFail(sp, kPlayBadStack);
    if (SkipPlayWord(sp, kPlayLooping))
        looping = true;
    // The tails differ: a video takes a location and options, anything else a tempo and perhaps a
    // location.
    if (video)
    {
        if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassPreposition, kPrepositionAt) &&
            !ZVCommandParseExpression(sp, location))
            return ZVCommandFail(sp, kPlayBadLocation);
        if (SkipPlayWord(sp, kPlayOptions) && !ZVCommandParseExpression(sp, options))
            return ZVCommandFail(sp, kPlayBadOptions);
        return kZVParseStatusNormal;
    }
    if (SkipPlayWord(sp, kPlayTempo) && !ZVCommandParseExpression(sp, tempo))
        return ZVCommandFail(sp, kPlayBadTempo);
    // This trailing expression is optional. If it does not parse, the point goes back, no error is
    // recorded and the statement still succeeds.
    if (ZVCommandHasNextToken(sp))
        TryExpression(sp, true, location);
    return kZVParseStatusNormal;
}

// The forms are tested from the most specific down: image, image file, no name, then a named
// player, video or audio clip. The same order is used in compile and has to stay in step with it.
void ZVPlayStatement::exec(ZVExecContext &ctxt)
{
    ZVExecContextClearResult(ctxt);
    if (prepare_image)
    {
        ZVObject *object;
        uint32_t part;
        if (!ZVCommandEvalObject(ctxt, image, kPlayExecOperand, object, part))
            return;
        // An object of another type gets the same code as a reference that cannot be evaluated.
        if (object->gettype() != kZVObjectTypeImage)
            return ZVExecContextLegacyThrow(ctxt, kPlayExecOperand);
        ZVGraphicsExecPrepareImage(ctxt, object, part);
        return;
    }
    if (prepare_image_file)
    {
        ZVStringRef path;
        if (!ZVExecContextEvalExpr(ctxt, name, kPlayExecOperand, path))
            return;
        ZVGraphicsExecPrepareImageFile(ctxt, path);
        ZVValueRelease(path);
        return;
    }
    // parse allows a missing name for stop and for steps, so this is the last video or the playing
    // sound.
    if (name == nullptr)
    {
        if (video)
        {
            // A step is tested before pause here, the reverse of the order for a named clip: with
            // both flags set, the last video is stepped.
            uint32_t operation = step_forward ? kZVPlayOperationStepForward
                                 : step_back  ? kZVPlayOperationStepBack
                                 : pause      ? kZVPlayOperationPause
                                 : stop       ? kZVPlayOperationStop
                                 : resume     ? kZVPlayOperationResume
                                              : kZVPlayOperationPlay;
            ZVMultimediaExecPlayLastVideoOperation(ctxt, operation);
            return;
        }
        ZVMultimediaExecStopPlaying(ctxt);
        return;
    }

    // Stays null without an "of" part, and is passed on that way.
    ZVStack *target_stack = nullptr;
    if (stack != nullptr)
    {
        ZVObject *object;
        uint32_t part;
        if (!ZVCommandEvalObject(ctxt, stack, kPlayExecOperand, object, part))
            return;
        if (object->gettype() != kZVObjectTypeStack)
            return ZVExecContextLegacyThrow(ctxt, kPlayExecOperand);
        // The cast relies on the type test just above.
        target_stack = static_cast<ZVStack *>(object);
    }
    // Evaluated after the stack, so the returns above have no string to release.
    ZVStringRef clip;
    if (!ZVExecContextEvalExpr(ctxt, name, kPlayExecOperand, clip))
        return;
    // A named player or clip is paused before it is stepped.
    uint32_t operation = pause          ? kZVPlayOperationPause
                         : step_forward ? kZVPlayOperationStepForward
                         : step_back    ? kZVPlayOperationStepBack
                         : stop         ? kZVPlayOperationStop
                         : resume       ? kZVPlayOperationResume
                                        : kZVPlayOperationPlay;
    // Must come before the video tests: "play step forward player" sets both flags and belongs to
    // the player. owner_kind is used in this branch alone.
    if (player)
        ZVMultimediaExecPlayPlayerOperation(ctxt, target_stack, name_form, clip, owner_kind, operation);
    else if (video && operation != kZVPlayOperationPlay)
        ZVMultimediaExecPlayVideoOperation(ctxt, target_stack, name_form, clip, operation);
    else if (video)
    {
        // Left unset when there is no location; the pointer passed on is then null, so the unset
        // point is never read.
        ZVPoint point;
        ZVStringRef option_text = nullptr;
        bool ok = location == nullptr || ZVExecContextEvalExprKind14(ctxt, location, kPlayExecLocation, point);
        // The options are evaluated only if the location did not fail.
        ok = ok && (options == nullptr || ZVExecContextEvalExpr(ctxt, options, kPlayExecOptions, option_text));
        if (ok)
        {
            const ZVPoint *at = location != nullptr ? &point : nullptr;
            // Missing options become the empty string, while a missing location becomes a null
            // pointer.
            ZVStringRef text = option_text != nullptr ? option_text : ZVEmptyString;
            if (prepare)
                ZVMultimediaExecPrepareVideoClip(ctxt, target_stack, name_form, clip, looping, at, text);
            else
                ZVMultimediaExecPlayVideoClip(ctxt, target_stack, name_form, clip, looping, at, text);
        }
        // Outside the test of ok, and with no early return before it, so the text and the clip
        // name are also released after a failure.
        ZVValueRelease(option_text);
    }
    else
        ZVMultimediaExecPlayAudioClip(ctxt, target_stack, name_form, clip, looping);
    ZVValueRelease(clip);
}

// ---- record ----------------------------------------------------------------------------------------

ZVRecordStatement::~ZVRecordStatement() { delete file; }

ZVParseStatus ZVRecordStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    // "record pause" takes no operand; it is told from resume by this flag and from recording by
    // the null file.
    if (ZVCommandSkip(sp, kZVKeywordTableRecord, kZVTokenClassWord, kRecordPause))
    {
        pause = true;
        return kZVParseStatusNormal;
    }
    // Sets nothing: a null file with pause false is what exec reads as resume.
    if (ZVCommandSkip(sp, kZVKeywordTableRecord, kZVTokenClassWord, kRecordResume))
        return kZVParseStatusNormal;
    // "sound" and "file" are each optional, so "record sound file x" and "record x" give the same
    // statement.
    ZVCommandSkip(sp, kZVKeywordTableRecord, kZVTokenClassWord, kRecordSound);
    ZVCommandSkipWord(sp, "file");
    if (!ZVCommandParseExpression(sp, file))
        return ZVCommandFail(sp, kRecordBadFile);
    return kZVParseStatusNormal;
}

void ZVRecordStatement::exec(ZVExecContext &ctxt)
{
    // A null file means pause or resume, as parse otherwise insists on a file expression.
    if (file == nullptr)
    {
        if (pause)
            ZVMultimediaExecRecordPause(ctxt);
        else
            ZVMultimediaExecRecordResume(ctxt);
        return;
    }
    ZVStringRef path;
    if (!ZVExecContextEvalExpr(ctxt, file, kRecordExecFile, path))
        return;
    ZVMultimediaExecRecord(ctxt, path);
    ZVValueRelease(path);
}

// ---- start and library -------------------------------------------------------------------------------

ZVStartStatement::~ZVStartStatement()
{
    delete object;
    delete stack_name;
    delete font;
}

// The object reference is required for kinds other than using and session, and its failure gives
// 388, the same code as the using form.
ZVParseStatus ZVStartStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    // A kind set beforehand means that no start word is to be read; parsing goes straight to the
    // operand of that kind.
    if (kind == kZVStartKindNone)
    {
        if (!ZVCommandHasNextToken(sp))
            return ZVCommandFail(sp, kStartNothing);
        const ZVKeywordEntry *row;
        if (!ZVCommandNextWord(sp, kZVKeywordTableStart, row))
            return ZVCommandFail(sp, kStartNotAWord);
        // The ids of the start table serve directly as kinds, so the two sets of numbers must
        // agree.
        kind = uint32_t(row->token_id);
        // "player" and "me" begin the reference themselves.
        if (kind == kZVStartKindPlayer)
            ZVScriptPointBackup(sp);
    }
    if (kind == kZVStartKindUsing)
        return ParseUsing(sp, true, object, stack_name, font, globally);
    // A session takes no operand; exec throws for it.
    if (kind == kZVStartKindSession)
        return kZVParseStatusNormal;
    if (!ZVCommandParseChunk(sp, false, object))
        return ZVCommandFail(sp, kStartBadUsing);
    return kZVParseStatusNormal;
}

void ZVStartStatement::exec(ZVExecContext &ctxt)
{
    if (kind == kZVStartKindUsing)
    {
        // parse leaves just one of font, stack_name and object set, so the tests here pick out the
        // form.
        if (font != nullptr)
        {
            // Checked before the path expression is evaluated, so a refusal leaves the expression
            // unevaluated.
            if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
                return;
            ZVStringRef path;
            if (!ZVExecContextEvalExpr(ctxt, font, kStartExecFontPath, path))
                return;
            ZVTextExecStartUsingFont(ctxt, path, globally);
            ZVValueRelease(path);
            return;
        }
        if (stack_name != nullptr)
        {
            ZVStringRef name;
            if (!ZVExecContextEvalExpr(ctxt, stack_name, kStartExecObject, name))
                return;
            ZVEngineExecStartUsingStackByName(ctxt, name);
            ZVValueRelease(name);
            return;
        }
        ZVObject *stack;
        uint32_t part;
        if (!ZVCommandEvalObject(ctxt, object, kStartExecObject, stack, part))
            return;
        // A reference such as "this card" parses but does not give a stack, so the type is checked
        // before the cast.
        if (stack->gettype() != kZVObjectTypeStack)
            return ZVExecContextLegacyThrow(ctxt, kStartExecObject);
        ZVEngineExecStartUsingStack(ctxt, static_cast<ZVStack *>(stack));
        return;
    }
    if (kind == kZVStartKindSession)
        return ZVExecContextLegacyThrow(ctxt, kStartExecSession);
    ZVObject *target;
    uint32_t part;
    if (!ZVCommandEvalObject(ctxt, object, kStartExecObject, target, part))
        return;
    // One syntax serves two actions: a player is started and a group is opened for editing. Any
    // other type throws 570.
    ZVObjectType type = target->gettype();
    if (type == kZVObjectTypePlayer)
        ZVMultimediaExecStartPlayer(ctxt, target);
    else if (type == kZVObjectTypeGroup)
        ZVInterfaceExecStartEditingGroup(ctxt, target);
    else
        ZVExecContextLegacyThrow(ctxt, kStartExecNotPlayerOrGroup);
}

// ---- stop and release --------------------------------------------------------------------------------

ZVStopStatement::~ZVStopStatement()
{
    delete object;
    delete stack_name;
    delete font;
}

// An empty command fails with 403, an unknown word with 402 and a missing object with 401.
ZVParseStatus ZVStopStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandHasNextToken(sp))
        return ZVCommandFail(sp, kStopNothing);
    const ZVKeywordEntry *row;
    if (!ZVCommandNextWord(sp, kZVKeywordTableStart, row))
        return ZVCommandFail(sp, kStopNotAWord);
    kind = uint32_t(row->token_id);
    switch (kind)
    {
    // Neither kind has an operand, so nothing more is read.
    case kZVStartKindRecording:
    case kZVStartKindSession:
        return kZVParseStatusNormal;
    case kZVStartKindUsing:
    {
        // Needed only as an argument for ParseUsing, which does not set it when the word is
        // disallowed.
        bool globally = false; // stop using takes no "globally"
        return ParseUsing(sp, false, object, stack_name, font, globally);
    }
    case kZVStartKindPlayer:
        // The word is itself the start of the object reference, so it is put back for the
        // reference parser.
        ZVScriptPointBackup(sp);
        break;
    default:
        break;
    }
    // Only tried, as the object may be absent for editing: "stop editing" alone refers to the
    // default stack.
    if (ZVCommandTryChunk(sp, false, object))
        return kZVParseStatusNormal;
    if (kind == kZVStartKindEditing)
        return kZVParseStatusNormal;
    return ZVCommandFail(sp, kStopBadObject);
}

// Runs in two stages. The first switch settles the kinds that need no object; the others fall
// through to one shared object evaluation and then to the second switch.
void ZVStopStatement::exec(ZVExecContext &ctxt)
{
    switch (kind)
    {
    case kZVStartKindRecording:
        ZVMultimediaExecStopRecording(ctxt);
        return;
    case kZVStartKindSession:
        return ZVExecContextLegacyThrow(ctxt, kStartExecSession);
    case kZVStartKindUsing:
        if (font != nullptr)
        {
            ZVStringRef path;
            if (!ZVExecContextEvalExpr(ctxt, font, kStartExecFontPath, path))
                return;
            ZVTextExecStopUsingFont(ctxt, path);
            ZVValueRelease(path);
            return;
        }
        if (stack_name != nullptr)
        {
            ZVStringRef name;
            if (!ZVExecContextEvalExpr(ctxt, stack_name, kStopExecObject, name))
                return;
            ZVEngineExecStopUsingStackByName(ctxt, name);
            ZVValueRelease(name);
            return;
        }
        // Using with an object reference still needs its object, so it leaves the switch instead
        // of returning.
        break;
    default:
        break;
    }
    // target stays null when parse stored no object, which the editing case below depends on.
    ZVObject *target = nullptr;
    uint32_t part = 0;
    if (object != nullptr && !ZVCommandEvalObject(ctxt, object, kStopExecObject, target, part))
        return;
    switch (kind)
    {
    case kZVStartKindEditing:
        // A null target means that no object was written, not that its evaluation failed, since a
        // failure has already returned.
        if (target == nullptr)
            ZVInterfaceExecStopEditingDefaultStack(ctxt);
        else if (target->gettype() == kZVObjectTypeGroup)
            ZVInterfaceExecStopEditingGroup(ctxt, target);
        else
            ZVExecContextLegacyThrow(ctxt, kStopExecNotGroup);
        return;
    case kZVStartKindMoving:
        ZVInterfaceExecStopMovingObject(ctxt, target);
        return;
    case kZVStartKindPlayer:
    case kZVStartKindPlaying:
        ZVMultimediaExecStopPlayingObject(ctxt, target);
        return;
    case kZVStartKindUsing:
        // Null is tested first because gettype is called through the pointer.
        if (target == nullptr || target->gettype() != kZVObjectTypeStack)
            return ZVExecContextLegacyThrow(ctxt, kStopExecObject);
        ZVEngineExecStopUsingStack(ctxt, static_cast<ZVStack *>(target));
        return;
    default: // "drag" has nothing to stop
        return;
    }
}

// ---- The syntax trace ----------------------------------------------------------------------------

void ZVPlayStatement::compile(ZVSyntaxTrace &trace)
{
    // Shared by several branches below; the wrappers turn plain fields into operands that can
    // stand in a list beside expressions.
    ZVCompileOperand form = ZVCompileUnsigned(name_form), loops = ZVCompileBoolean(looping);
    // True in the same cases in which exec picks an operation other than plain play, so the video
    // branches split as they do there.
    bool operation = pause || resume || step_forward || step_back || stop;
    if (prepare_image)
        ZVStatementCompileWith(trace, *this, "Graphics.PrepareImage", {image});
    else if (prepare_image_file)
        ZVStatementCompileWith(trace, *this, "Graphics.PrepareImageFile", {name});
    else if (name == nullptr)
        ZVStatementCompileWith(trace, *this, video ? "Multimedia.PlayLastVideoOperation" : "Multimedia.StopPlaying", {});
    else if (player)
        ZVStatementCompileWith(trace, *this, "Multimedia.PlayPlayerOperation",
                               {stack, form, name, ZVCompileUnsigned(owner_kind)});
    else if (video && operation)
        ZVStatementCompileWith(trace, *this, "Multimedia.PlayVideoOperation", {stack, form, name});
    else if (video)
        ZVStatementCompileWith(trace, *this, prepare ? "Multimedia.PrepareVideoClip" : "Multimedia.PlayVideoClip",
                               {stack, form, name, loops, location, options});
    else
        ZVStatementCompileWith(trace, *this, "Multimedia.PlayAudioClip", {stack, form, name, loops});
}

void ZVRecordStatement::compile(ZVSyntaxTrace &trace)
{
    // Uses the same tests as exec: the file first, then the pause flag.
    if (file != nullptr)
        ZVStatementCompileWith(trace, *this, "Multimedia.Record", {file});
    else
        ZVStatementCompileWith(trace, *this, pause ? "Multimedia.RecordPause" : "Multimedia.RecordResume", {});
}

// What is started (a player or a group) is known only at run time: both routines are named.
void ZVStartStatement::compile(ZVSyntaxTrace &trace)
{
    // The tests follow exec: font, then stack name, then reference. A session names no routine, as
    // exec only throws for it, so the base class compiles it.
    if (kind == kZVStartKindUsing && font != nullptr)
        ZVStatementCompileWith(trace, *this, "Text.StartUsingFont", {font, ZVCompileBoolean(globally)});
    else if (kind == kZVStartKindUsing && stack_name != nullptr)
        ZVStatementCompileWith(trace, *this, "Engine.StartUsingStackByName", {stack_name});
    else if (kind == kZVStartKindUsing)
        ZVStatementCompileWith(trace, *this, "Engine.StartUsingStack", {object});
    else if (kind == kZVStartKindSession)
        ZVStatement::compile(trace);
    else
        ZVStatementCompileWithMethods(trace, *this, {"Multimedia.StartPlayer", "Interface.StartEditingGroup"}, {object});
}

// Chooses by kind and by which operand parse stored, so the routine named is the one exec calls.
// Kinds without a routine, such as a session, go to the base class.
void ZVStopStatement::compile(ZVSyntaxTrace &trace)
{
    switch (kind)
    {
    case kZVStartKindRecording:
        ZVStatementCompileWith(trace, *this, "Multimedia.StopRecording", {});
        return;
    case kZVStartKindUsing:
        if (font != nullptr)
            ZVStatementCompileWith(trace, *this, "Text.StopUsingFont", {font});
        else if (stack_name != nullptr)
            ZVStatementCompileWith(trace, *this, "Engine.StopUsingStackByName", {stack_name});
        else
            ZVStatementCompileWith(trace, *this, "Engine.StopUsingStack", {object});
        return;
    case kZVStartKindEditing:
        // No object at parse time corresponds to the null target in exec, so the default stack is
        // named here as well.
        if (object == nullptr)
            ZVStatementCompileWith(trace, *this, "Interface.StopEditingDefaultStack", {});
        else
            ZVStatementCompileWith(trace, *this, "Interface.StopEditingGroup", {object});
        return;
    case kZVStartKindMoving:
        ZVStatementCompileWith(trace, *this, "Interface.StopMovingObject", {object});
        return;
    case kZVStartKindPlayer:
    case kZVStartKindPlaying:
        ZVStatementCompileWith(trace, *this, "Multimedia.StopPlayingObject", {object});
        return;
    default:
        ZVStatement::compile(trace);
        return;
    }
}
