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

namespace
{
constexpr uint8_t kTagPlayer = 23;
constexpr uint16_t kDefaultSide = 128;
// The stored play rate is the rate / 10 as a fraction of this.
constexpr double kRateUnit = 2147483647.0;

ZVPlayer *Of(void *target) { return static_cast<ZVPlayer *>(static_cast<ZVPropertyTarget *>(target)->object); }

ZVStringRef Retained(ZVStringRef text) { return text != nullptr ? ZVValueRetain(text) : nullptr; }

// Strings: the native form below 7000, the compact form from 7000; an empty one is kept as none.
ZVIOStatus ReadText(ZVStringRef &x_text, ZVStreamHandle *stream, uint32_t version)
{
    ZVStringRef read = nullptr;
    ZVIOStatus status = ZVIOReadStringRefNew(read, stream, version >= kZVStackFileVersion7000);
    if (status != kZVIOStatusNormal)
        return status;
    ZVValueRelease(x_text);
    x_text = read;
    if (ZVStringIsEmpty(x_text))
    {
        ZVValueRelease(x_text);
        x_text = nullptr;
    }
    return kZVIOStatusNormal;
}
ZVIOStatus WriteText(ZVStringRef text, ZVStreamHandle *stream)
{
    return ZVIOWriteStringRefNew(text != nullptr ? text : ZVEmptyString, stream,
                                 ZVStackFileVersion >= kZVStackFileVersion7000);
}

// ---- Properties ----------------------------------------------------------------------------------

void GetFileName(ZVExecContext &, void *target, ZVStringRef *&x_value)
{
    ZVPlayer *player = Of(target);
    if (player->filename == nullptr)
        x_value = nullptr;
    else
        *x_value = ZVValueRetain(player->filename);
}

template <uint32_t Bit> void GetFlag(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (Of(target)->flags & Bit) != 0;
}

void GetPlayRate(ZVExecContext &, void *target, double &r_value) { r_value = Of(target)->rate; }

template <bool End> void GetTime(ZVExecContext &, void *target, uint32_t *&x_value)
{
    uint32_t time = End ? Of(target)->endtime : Of(target)->starttime;
    if (time == kZVPlayerNoTime)
        x_value = nullptr;
    else
        *x_value = time;
}

void GetCallbacks(ZVExecContext &, void *target, ZVStringRef &r_value)
{
    ZVStringRef text = Of(target)->callbacks;
    r_value = ZVValueRetain(text != nullptr ? text : ZVEmptyString);
}

void GetLoudness(ZVExecContext &, void *target, uint32_t &r_value) { r_value = Of(target)->loudness; }

#define ZV_READ(id, type, get) {id, false, type, nullptr, ZVPropertyAccessorCast(get), nullptr, false, false, 0}
const ZVPropertyInfo kRows[] = {
    ZV_READ(307, kZVPropertyTypeOptionalString, GetFileName),
    ZV_READ(406, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagDontRefresh>),
    ZV_READ(411, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagLooping>),
    ZV_READ(341, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagAlwaysBuffer>),
    ZV_READ(412, kZVPropertyTypeDouble, GetPlayRate),
    ZV_READ(417, kZVPropertyTypeOptionalUInt32, GetTime<false>),
    ZV_READ(418, kZVPropertyTypeOptionalUInt32, GetTime<true>),
    ZV_READ(413, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagShowBadge>),
    ZV_READ(414, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagShowController>),
    ZV_READ(420, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagPlaySelection>),
    ZV_READ(421, kZVPropertyTypeBool, GetFlag<kZVPlayerFlagShowSelection>),
    ZV_READ(408, kZVPropertyTypeString, GetCallbacks),
    ZV_READ(41, kZVPropertyTypeUInt16, GetLoudness),
};
#undef ZV_READ
const ZVPropertyTable kTable = {&ZVControlPropertyTable, sizeof kRows / sizeof kRows[0], kRows};

ZVObject *NewPlayer() { return new ZVPlayer(); }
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
    flags |= kZVObjectFlagTraversalOn;
}

ZVPlayer::ZVPlayer(const ZVPlayer &source)
    : ZVControl(source), filename(Retained(source.filename)), rate(source.rate), starttime(source.starttime),
      endtime(source.endtime), callbacks(Retained(source.callbacks)), loudness(source.loudness),
      lasttime(source.lasttime), keptsection(source.keptsection != nullptr ? ZVValueRetain(source.keptsection) : nullptr)
{
}

ZVPlayer::~ZVPlayer()
{
    if (!destroyed)
        ZVPlayer::destroy();
}

void ZVPlayer::destroy()
{
    if (destroyed)
        return;
    ZVValueRelease(filename);
    ZVValueRelease(callbacks);
    ZVValueRelease(keptsection);
    filename = callbacks = nullptr;
    keptsection = nullptr;
    ZVControl::destroy();
}

ZVObjectType ZVPlayer::gettype() { return kZVObjectTypePlayer; }
const char *ZVPlayer::gettypename() { return "player"; }

const ZVPropertyInfo *ZVPlayer::getpropertytable(uint32_t &r_count)
{
    r_count = sizeof kRows / sizeof kRows[0];
    return kRows;
}

bool ZVPlayer::visit(uint32_t, uint32_t, ZVObjectVisitor *visitor) { return visitor->OnPlayer(this); }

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
    ZVIOStatus status = ZVIOWriteUInt8(kTagPlayer, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOStatus(ZVControlSave(this, stream, part_id, force_extended));
    if (status == kZVIOStatusNormal)
        status = WriteText(filename, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt32(starttime, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt32(endtime, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteInt32(ZVDoubleToStoredInt32(rate / 10 * kRateUnit), stream);
    if (status == kZVIOStatusNormal)
        status = WriteText(callbacks, stream);
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    return status;
}

uint32_t ZVPlayer::saveextended(ZVStreamHandle *stream, uint32_t part_id)
{
    return ZVObjectSaveExtendedKeptBlock(this, stream, part_id, keptsection);
}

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
    if (status != kZVIOStatusNormal)
        return status;
    rate = stored_rate * 10.0 / kRateUnit;
    return ZVObjectLoadPropSets(this, stream, version);
}

uint32_t ZVPlayer::loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length)
{
    return ZVObjectLoadExtendedKeepBlock(this, stream, version, length, keptsection);
}

// ---- Start-up --------------------------------------------------------------------------------------

void ZVPlayersInitialize()
{
    ZVPropertyTableRegister(&kTable);
    ZVStackRegisterChildConstructor(kTagPlayer, NewPlayer);
    ZVStackRegisterChildCopier(kZVObjectTypePlayer, CopyPlayer);
}
