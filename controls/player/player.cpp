// The player's construction, copies, the rows of its property table that read what it stores,
// and its stack-file record (tag 23: the control record, the file name, the start and end time,
// the play rate as a 32-bit fraction of 10, the callbacks, the custom property sets). The player
// flags travel in the flags word of the common record.
#include "controls/player/player.h"

#include "stacks/control_properties.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "objects/property_sets.h"
#include "objects/property_table.h"
#include "objects/stack_file_stream.h"
#include "script/exec_context.h"
#include "script/property_types.h"
#include "script/utilities.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "script/custom_types.h"

#include <cstring>

// The view limits of a panorama, as the constraints record holds them: pan, tilt and field of
// view, each a minimum and a maximum.
struct ZVQTVRConstraints
{
    float values[6];
};

namespace
{
constexpr uint8_t kTagPlayer = 23;
constexpr uint16_t kDefaultSide = 128;
// The stored play rate is the rate / 10 as a fraction of this; rates beyond -10 to 10 are saved
// as the nearest end of that range.
constexpr double kRateUnit = 2147483647.0;
constexpr double kRateLimit = 10.0;

// Both casts are unchecked: the target must be a ZVPropertyTarget whose object is a player, so
// these accessors belong only in the player's own rows.
ZVPlayer *Of(void *target) { return static_cast<ZVPlayer *>(static_cast<ZVPropertyTarget *>(target)->object); }

// Used only when saving. The rate in memory may lie outside the range, so a player set to 25 plays
// on with 25 but is saved as 10.
double StoredRate(double rate) { return rate > kRateLimit ? kRateLimit : rate < -kRateLimit ? -kRateLimit : rate; }

ZVStringRef Retained(ZVStringRef text) { return text != nullptr ? ZVValueRetain(text) : nullptr; }

// Strings: the native form below 7000, the compact form from 7000; an empty one is kept as none.
ZVIOStatus ReadText(ZVStringRef &x_text, ZVStreamHandle *stream, uint32_t version)
{
    // Reads into a local first, so a failed read leaves the old text in place.
    ZVStringRef read = nullptr;
    ZVIOStatus status = ZVIOReadStringRefNew(read, stream, version >= kZVStackFileVersion7000);
    if (status != kZVIOStatusNormal)
        return status;
    ZVValueRelease(x_text);
    x_text = read;
    // Null stands for empty in memory. WriteText turns null back into the empty string, so the
    // value survives a round trip.
    if (ZVStringIsEmpty(x_text))
    {
        ZVValueRelease(x_text);
        x_text = nullptr;
    }
    return kZVIOStatusNormal;
}
// The form follows the version being written, ZVStackFileVersion, while ReadText follows the
// version of the file being read. Both switch at the same limit.
ZVIOStatus WriteText(ZVStringRef text, ZVStreamHandle *stream)
{
    return ZVIOWriteStringRefNew(text != nullptr ? text : ZVEmptyString, stream,
                                 ZVStackFileVersion >= kZVStackFileVersion7000);
}

// ---- Properties ----------------------------------------------------------------------------------

void GetFileName(ZVExecContext &, void *target, ZVStringRef *&x_value)
{
    ZVPlayer *player = Of(target);
    // An optional value is reported as missing by setting the pointer itself to null, and
    // otherwise written through it.
    if (player->filename == nullptr)
        x_value = nullptr;
    else
        *x_value = ZVValueRetain(player->filename);
}

// An unchanged name keeps the movie; any other closes it, clears the selection and opens the new one.
void SetFileName(ZVExecContext &, void *target, ZVStringRef value)
{
    ZVPlayer *player = Of(target);
    // The comparison is exact, so a name that differs only in case reopens the movie. An empty
    // value never matches and always goes through the steps below.
    if (player->filename != nullptr && !ZVStringIsEmpty(value) &&
        ZVStringIsEqualTo(player->filename, value, kZVStringOptionCompareExact))
        return;
    // The movie is stopped while the old name is still in place, and prepare runs only once the
    // new one is stored.
    player->playstop();
    ZVValueRelease(player->filename);
    player->filename = ZVStringIsEmpty(value) ? nullptr : ZVValueRetain(value);
    // The selection was measured in the old movie, so both ends go back to no time.
    player->starttime = player->endtime = kZVPlayerNoTime;
    player->prepare(nullptr);
    player->redraw();
}

// The flag is a template argument, so each row of the table gets its own plain function without a
// lookup.
template <uint32_t Bit> void GetFlag(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (Of(target)->flags & Bit) != 0;
}

// The flags whose change only redraws (dontRefresh), or is passed on to the movie first.
template <uint32_t Bit> void SetFlag(ZVExecContext &, void *target, bool value)
{
    ZVPlayer *player = Of(target);
    // An unchanged flag stops here, so the movie is not touched and nothing is redrawn.
    if (!ZVObjectChangeFlag(player, value, Bit))
        return;
    // Looping is passed to the movie and redrawn, playSelection is passed on without a redraw, and
    // showSelection changes the flag alone.
    if (Bit == kZVPlayerFlagLooping)
        player->applylooping();
    else if (Bit == kZVPlayerFlagPlaySelection)
        player->applyplayselection(value);
    if (Bit != kZVPlayerFlagPlaySelection && Bit != kZVPlayerFlagShowSelection)
        player->redraw();
}

void SetAlwaysBuffer(ZVExecContext &, void *target, bool value)
{
    ZVPlayer *player = Of(target);
    // An open player is redrawn even when the flag did not change. ZVObjectChangeFlag has to stay
    // on the left of the || so that the flag is set in every case.
    if (ZVObjectChangeFlag(player, value, kZVPlayerFlagAlwaysBuffer) || player->opened != 0)
        player->redraw();
}

// Ignored while alwaysBuffer is set.
void SetShowBadge(ZVExecContext &, void *target, bool value)
{
    ZVPlayer *player = Of(target);
    // The alwaysBuffer test must come first: while that flag is set, the && keeps showBadge from
    // being changed at all.
    if ((player->flags & kZVPlayerFlagAlwaysBuffer) == 0 && ZVObjectChangeFlag(player, value, kZVPlayerFlagShowBadge))
        player->redraw();
}

// The controller bar belongs to the QuickTime back end: only the flag changes here.
void SetShowController(ZVExecContext &, void *target, bool value)
{
    ZVObjectChangeFlag(Of(target), value, kZVPlayerFlagShowController);
}

void GetCurrentTime(ZVExecContext &, void *target, uint32_t &r_value) { r_value = Of(target)->getcurrenttime(); }
void SetCurrentTime(ZVExecContext &, void *target, uint32_t value) { Of(target)->setcurrenttime(value); }
void GetZero(ZVExecContext &, void *, uint32_t &r_value) { r_value = 0; }
void GetDuration(ZVExecContext &, void *target, uint32_t &r_value) { r_value = Of(target)->getduration(); }
void GetTimeScale(ZVExecContext &, void *target, uint32_t &r_value) { r_value = Of(target)->gettimescale(); }
void GetPaused(ZVExecContext &, void *target, bool &r_value) { r_value = Of(target)->ispaused(); }
void SetPaused(ZVExecContext &, void *target, bool value) { Of(target)->playpause(value); }

void GetPlayRate(ZVExecContext &, void *target, double &r_value) { r_value = Of(target)->rate; }
// The rate is stored as given, without limits, and then passed to the movie. Only saving limits
// it.
void SetPlayRate(ZVExecContext &, void *target, double value)
{
    Of(target)->rate = value;
    Of(target)->applyplayrate();
}

// One template serves both ends of the selection. kZVPlayerNoTime is reported as no value, so a
// script never sees the marker as a number.
template <bool End> void GetTime(ZVExecContext &, void *target, uint32_t *&x_value)
{
    uint32_t time = End ? Of(target)->endtime : Of(target)->starttime;
    if (time == kZVPlayerNoTime)
        x_value = nullptr;
    else
        *x_value = time;
}

// An empty value clears the selection; a start past the end moves the end to it, and the
// other way round; a missing end is the duration, a missing start 0.
template <bool End> void SetTime(ZVExecContext &, void *target, const uint32_t *value)
{
    ZVPlayer *player = Of(target);
    // Clearing either end clears both, so a selection is never left with just one of them.
    if (value == nullptr)
        player->starttime = player->endtime = kZVPlayerNoTime;
    else if (End)
    {
        // The end just set wins. With a selection of 100 to 500, setting the end to 50 gives 50 to
        // 50. With no start yet, setting it to 300 gives 0 to 300.
        player->endtime = *value;
        if (player->starttime == kZVPlayerNoTime)
            player->starttime = 0;
        if (player->starttime > player->endtime)
            player->starttime = player->endtime;
    }
    else
    {
        player->starttime = *value;
        // The missing end is filled in before the comparison below, so that too is corrected. With
        // a duration of 400 and a start of 700, the end becomes 400 first and then 700.
        if (player->endtime == kZVPlayerNoTime)
            player->endtime = player->getduration();
        if (player->endtime < player->starttime)
            player->endtime = player->starttime;
    }
    // Reached from all three cases, so the movie also learns that the selection was cleared.
    player->applyplayrange();
}

// This row is a plain string and not an optional one, so missing callbacks are answered as the
// empty string, with a reference for the receiver.
void GetCallbacks(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVStringRef text = Of(target)->callbacks;
    r_value = ZVValueRetain(text != nullptr ? text : ZVEmptyString);
}
void SetCallbacks(ZVExecContext &, void *target, ZVStringRef value) { Of(target)->setcallbacks(value); }

void GetLoudness(ZVExecContext &, void *target, uint32_t &r_value) { r_value = Of(target)->getloudness(); }
void SetLoudness(ZVExecContext &, void *target, uint32_t value)
{
    // Limits before narrowing to 16 bits. The other way round, 65537 would wrap to 1 instead of
    // becoming 100.
    Of(target)->loudness = uint16_t(value > 100 ? 100 : value);
    Of(target)->applyloudness();
}

// The formatted size is that of getnaturalrect, not the rectangle the player now has on the card.
void GetFormattedHeight(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = Of(target)->getnaturalrect().height;
}
void GetFormattedWidth(ZVExecContext &, void *target, int32_t &r_value)
{
    r_value = Of(target)->getnaturalrect().width;
}

// The QuickTime-only information: without QuickTime it is 0, empty or none.
void GetNoController(ZVExecContext &, void *, int32_t &r_value) { r_value = 0; }
// The value itself is dropped and reads back as 0, but setting it still stops the player.
void SetNoController(ZVExecContext &, void *target, int32_t) { Of(target)->playstop(); }
void GetNoMediaTypes(ZVExecContext &, void *, uint32_t &r_value) { r_value = 0; }
void GetNoNode(ZVExecContext &, void *, uint32_t &r_value) { r_value = 0; }
void SetNoNode(ZVExecContext &, void *, uint32_t) {}
void GetNoAngle(ZVExecContext &, void *, double &r_value) { r_value = 0; }
void SetNoAngle(ZVExecContext &, void *, double) {}
void GetNoText(ZVExecContext &, void *, ZVStringRef &r_value) { r_value = ZVValueRetain(ZVEmptyString); }
void GetNoConstraints(ZVExecContext &, void *, void *r_value) { memset(r_value, 0, sizeof(ZVQTVRConstraints)); }
// A count of 0 goes with a null array, so nothing is allocated for the receiver.
void GetNoTracks(ZVExecContext &, void *, uint32_t &r_count, int32_t *&r_elements)
{
    r_count = 0;
    r_elements = nullptr;
}

// A player's colours read as a zero colour and are not kept; setting one only redraws.
void GetZeroColor(ZVExecContext &, void *, void *r_value) { memset(r_value, 0, sizeof(ZVNamedColor)); }
// The redraw is the only effect. GetZeroColor goes on answering zero whatever was set.
void SetNoColor(ZVExecContext &, void *target, void *) { Of(target)->redraw(); }

const ZVExecSetTypeElementInfo kMediaTypes[] = {{"video", 0}, {"audio", 1}, {"text", 2},
                                                {"qtvr", 3},  {"sprite", 4}, {"flash", 5}};
// The 6 must match the number of entries in kMediaTypes, so change both together.
const ZVExecSetTypeInfo kMediaTypesInfo = {"Interface.MediaTypes", 6, kMediaTypes};

// Three lines of a minimum, a comma and a maximum: pan, tilt, field of view.
void ParseConstraints(ZVExecContext &, ZVStringRef, void *) {}
// Writes the six values in the order in which ZVQTVRConstraints holds them. A failed format is
// reported through the context's status.
void FormatConstraints(ZVExecContext &ctxt, void *buffer, ZVStringRef &r_text)
{
    const ZVQTVRConstraints &c = *static_cast<const ZVQTVRConstraints *>(buffer);
    if (!ZVStringFormat(r_text, "%f,%f\n%f,%f\n%f,%f", c.values[0], c.values[1], c.values[2], c.values[3],
                        c.values[4], c.values[5]))
        ctxt.status = kZVExecStatusError;
}
// The record holds only floats, so there is nothing to release. ParseConstraints can be empty
// because the row that uses this type has no setter.
void FreeConstraints(ZVExecContext &, void *) {}
// The size given here must be that of the record GetNoConstraints clears, since the getter writes
// that many bytes into the buffer it is handed.
const ZVExecCustomTypeInfo kConstraintsInfo = {"Multimedia.QTVRConstraints", sizeof(ZVQTVRConstraints),
                                               ParseConstraints, FormatConstraints, FreeConstraints};

// The cast brings accessors of different signatures into the same field, so the compiler no longer
// compares them with the row's type. Check the two by hand when adding a row. The UInt16 rows here
// use accessors that take uint32_t.
#define ZV_ROW(id, type, info, get, set) \
    {id, false, type, info, ZVPropertyAccessorCast(get), ZVPropertyAccessorCast(set), false, false, 0}
// A row without a setter is read-only.
#define ZV_READ(id, type, info, get) {id, false, type, info, ZVPropertyAccessorCast(get), nullptr, false, false, 0}
// Both getpropertytable and kTable compute their count from this array, so a new row needs no
// other change.
const ZVPropertyInfo kRows[] = {
    ZV_ROW(307, kZVPropertyTypeOptionalString, nullptr, GetFileName, SetFileName),
    ZV_ROW(406, kZVPropertyTypeBool, nullptr, GetFlag<kZVPlayerFlagDontRefresh>, SetFlag<kZVPlayerFlagDontRefresh>),
    ZV_ROW(409, kZVPropertyTypeUInt32, nullptr, GetCurrentTime, SetCurrentTime),
    ZV_READ(425, kZVPropertyTypeUInt32, nullptr, GetZero),
    ZV_READ(410, kZVPropertyTypeUInt32, nullptr, GetDuration),
    ZV_ROW(411, kZVPropertyTypeBool, nullptr, GetFlag<kZVPlayerFlagLooping>, SetFlag<kZVPlayerFlagLooping>),
    ZV_ROW(422, kZVPropertyTypeBool, nullptr, GetPaused, SetPaused),
    ZV_ROW(341, kZVPropertyTypeBool, nullptr, GetFlag<kZVPlayerFlagAlwaysBuffer>, SetAlwaysBuffer),
    ZV_ROW(412, kZVPropertyTypeDouble, nullptr, GetPlayRate, SetPlayRate),
    ZV_ROW(417, kZVPropertyTypeOptionalUInt32, nullptr, GetTime<false>, SetTime<false>),
    ZV_ROW(418, kZVPropertyTypeOptionalUInt32, nullptr, GetTime<true>, SetTime<true>),
    ZV_ROW(413, kZVPropertyTypeBool, nullptr, GetFlag<kZVPlayerFlagShowBadge>, SetShowBadge),
    ZV_ROW(414, kZVPropertyTypeBool, nullptr, GetFlag<kZVPlayerFlagShowController>, SetShowController),
    ZV_ROW(420, kZVPropertyTypeBool, nullptr, GetFlag<kZVPlayerFlagPlaySelection>, SetFlag<kZVPlayerFlagPlaySelection>),
    ZV_ROW(421, kZVPropertyTypeBool, nullptr, GetFlag<kZVPlayerFlagShowSelection>, SetFlag<kZVPlayerFlagShowSelection>),
    ZV_ROW(408, kZVPropertyTypeString, nullptr, GetCallbacks, SetCallbacks),
    ZV_ROW(424, kZVPropertyTypeInt32, nullptr, GetNoController, SetNoController),
    ZV_READ(429, kZVPropertyTypeSet, &kMediaTypesInfo, GetNoMediaTypes),
    ZV_ROW(430, kZVPropertyTypeUInt16, nullptr, GetNoNode, SetNoNode),
    ZV_ROW(434, kZVPropertyTypeDouble, nullptr, GetNoAngle, SetNoAngle),
    ZV_ROW(433, kZVPropertyTypeDouble, nullptr, GetNoAngle, SetNoAngle),
    ZV_ROW(432, kZVPropertyTypeDouble, nullptr, GetNoAngle, SetNoAngle),
    ZV_READ(427, kZVPropertyTypeString, nullptr, GetNoText),
    ZV_READ(426, kZVPropertyTypeUInt32, nullptr, GetZero),
    ZV_READ(431, kZVPropertyTypeString, nullptr, GetNoText),
    ZV_READ(436, kZVPropertyTypeString, nullptr, GetNoText),
    ZV_READ(435, kZVPropertyTypeCustom, &kConstraintsInfo, GetNoConstraints),
    ZV_READ(428, kZVPropertyTypeLinesOfInteger, nullptr, GetNoTracks),
    ZV_ROW(41, kZVPropertyTypeUInt16, nullptr, GetLoudness, SetLoudness),
    ZV_READ(419, kZVPropertyTypeUInt32, nullptr, GetTimeScale),
    ZV_ROW(237, kZVPropertyTypeCustom, &ZVNamedColorTypeInfo, GetZeroColor, SetNoColor),
    ZV_ROW(239, kZVPropertyTypeCustom, &ZVNamedColorTypeInfo, GetZeroColor, SetNoColor),
    ZV_READ(555, kZVPropertyTypeInt32, nullptr, GetFormattedHeight),
    ZV_READ(554, kZVPropertyTypeInt32, nullptr, GetFormattedWidth),
};
#undef ZV_ROW
#undef ZV_READ
// Linked to the control's table, which holds the properties common to all controls.
const ZVPropertyTable kTable = {&ZVControlPropertyTable, sizeof kRows / sizeof kRows[0], kRows};

ZVObject *NewPlayer() { return new ZVPlayer(); }
// Answers null when the object is not a player.
ZVObject *CopyPlayer(ZVObject *source)
{
    ZVPlayer *player = ZVObjectAsPlayer(source);
    return player != nullptr ? new ZVPlayer(*player) : nullptr;
}
} // namespace

// ---- Construction ------------------------------------------------------------------------------------

ZVPlayer::ZVPlayer()
{
    rect.width = rect.height = kDefaultSide;
    // Added to the flags the base constructor set, so those stay as they are.
    flags |= kZVObjectFlagTraversalOn;
}

// Strings and the kept section are shared by taking a reference, not duplicated. Each player
// releases its own references in destroy.
ZVPlayer::ZVPlayer(const ZVPlayer &source)
    : ZVControl(source), filename(Retained(source.filename)), rate(source.rate), starttime(source.starttime),
      endtime(source.endtime), callbacks(Retained(source.callbacks)), loudness(source.loudness),
      lasttime(source.lasttime), keptsection(source.keptsection != nullptr ? ZVValueRetain(source.keptsection) : nullptr)
{
    // The copy has no movie of its own.
    state &= ~uint32_t(kZVPlayerStatePrepared | kZVPlayerStatePaused | kZVPlayerStateClosing);
}

// Covers a player deleted without a call of destroy. The class is named because virtual calls in a
// destructor do not reach derived classes.
ZVPlayer::~ZVPlayer()
{
    if (!destroyed)
        ZVPlayer::destroy();
}

// Stops the movie; the temporary file goes even when no movie was ever opened from it.
void ZVPlayer::destroy()
{
    // The destructor and an explicit call can both lead here, and the references must be released
    // only once.
    if (destroyed)
        return;
    transient = 0;
    // Stopping and removing the file come before the releases, so both calls still find the file
    // name in place. transient is already 0 by then.
    playstop();
    removetempfile();
    ZVValueRelease(filename);
    ZVValueRelease(callbacks);
    ZVValueRelease(keptsection);
    // Cleared so that nothing reached from the base class's destroy can meet a released string.
    filename = callbacks = nullptr;
    keptsection = nullptr;
    ZVControl::destroy();
}

ZVObjectType ZVPlayer::gettype() { return kZVObjectTypePlayer; }
const char *ZVPlayer::gettypename() { return "player"; }

// Gives the player's own rows only. The control's rows are reached through the parent link in
// kTable.
const ZVPropertyInfo *ZVPlayer::getpropertytable(uint32_t &r_count)
{
    r_count = sizeof kRows / sizeof kRows[0];
    return kRows;
}

// Hands the player to the visitor's OnPlayer and returns its answer. The two numbers are not used.
bool ZVPlayer::visit(uint32_t, uint32_t, ZVObjectVisitor *visitor) { return visitor->OnPlayer(this); }

// The copy constructor has already cleared the prepared, paused and closing states, so the copy
// starts without a movie. Its id is reset to 0 before it can be attached to the parent.
ZVControl *ZVPlayer::clone(bool attach, int16_t placement, bool invisible)
{
    ZVPlayer *copy = new ZVPlayer(*this);
    copy->id = 0;
    if (attach)
        ZVControlAttachToParent(copy, placement, invisible);
    return copy;
}

// ---- The record ------------------------------------------------------------------------------------

uint32_t ZVPlayer::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    // A player made to play one clip is no part of the stack. Its property sets written alone
    // would be read as more sets of the record before them.
    if (transient != 0)
        return kZVIOStatusNormal;
    // From here each step runs only if the one before succeeded, and the first failure is
    // returned. load reads the fields in the same order, so a change here must be made there too.
    ZVIOStatus status = ZVIOWriteUInt8(kTagPlayer, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOStatus(ZVControlSave(this, stream, part_id, force_extended));
    if (status == kZVIOStatusNormal)
        status = WriteText(filename, stream);
    // A cleared selection is written as kZVPlayerNoTime itself, and load brings it back without a
    // special case.
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt32(starttime, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt32(endtime, stream);
    // A rate of 1 becomes 0.1 * 2147483647, about 214748365. The limit to 10 is what makes the
    // result fit: a rate of 10 gives exactly 2147483647, the largest int32_t.
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteInt32(ZVDoubleToStoredInt32(StoredRate(rate) / 10 * kRateUnit), stream);
    if (status == kZVIOStatusNormal)
        status = WriteText(callbacks, stream);
    // The property sets come last, just as load reads them after everything else.
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    return status;
}

// Writes back the class section that loadextended kept, along with the object's extended data.
uint32_t ZVPlayer::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    return ZVObjectSaveExtendedKeptBlock(this, stream, part_id, keptsection);
}

// The tag is not read here. It must already have been consumed to pick the player's constructor.
uint32_t ZVPlayer::load(ZVStreamHandle *stream, uint32_t version)
{
    ZVIOStatus status = ZVIOStatus(ZVControlLoad(this, stream, version));
    int32_t stored_rate = 0;
    if (status == kZVIOStatusNormal)
        status = ReadText(filename, stream, version);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt32(starttime, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt32(endtime, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadInt32(stored_rate, stream);
    if (status == kZVIOStatusNormal)
        status = ReadText(callbacks, stream, version);
    // After a failure the rate keeps its old value and the property sets are not read, but fields
    // read before it stay changed.
    if (status != kZVIOStatusNormal)
        return status;
    // Reverses the scaling of save: 214748365 gives a rate of about 1. The division is done in
    // double, so the product with 10 cannot overflow.
    rate = stored_rate * 10.0 / kRateUnit;
    return ZVObjectLoadPropSets(this, stream, version);
}

uint32_t ZVPlayer::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    return ZVObjectLoadExtendedKeepBlock(this, stream, version, length, keptsection);
}

// ---- Start-up --------------------------------------------------------------------------------------

ZVObject *ZVPlayerNew() { return new ZVPlayer(); }

// Registers the property table, the constructor for tag 23 and the copier for the player type.
// Until this has run, a player record has no constructor registered for its tag.
void ZVPlayersInitialize()
{
    ZVPropertyTableRegister(&kTable);
    ZVStackRegisterChildConstructor(kTagPlayer, NewPlayer);
    ZVStackRegisterChildCopier(kZVObjectTypePlayer, CopyPlayer);
}
