// The audio clip's record (tag 20: the common record, the sample bytes with a 4-byte count, the
// format, channels, sample size and rate, the loudness when it is not 100, the custom property
// sets), its property table, and its copies.
//
// The sample count comes from the file: the byte-string reader checks it against what the
// stream holds before anything is allocated.
#include "stacks/audio_clip.h"

#include "foundation/foundation.h"
#include "objects/property_sets.h"
#include "objects/property_table.h"
#include "objects/stack_file_stream.h"
#include "objects/startup_tables.h"
#include "script/exec_context.h"
#include "script/property_types.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"

namespace
{
// Written by save as the record's first byte and registered in ZVAudioClipsInitialize as the key
// of the constructor; both must use the same number, or a saved clip is not matched to this class
// when read back.
constexpr uint8_t kTagAudioClip = 20;
constexpr uint16_t kFullLoudness = 100;

// The casts check nothing: the accessors may only run on a target whose object is an audio clip,
// which holds as long as kRows is handed out by this class alone.
ZVAudioClip *Of(void *target) { return static_cast<ZVAudioClip *>(static_cast<ZVPropertyTarget *>(target)->object); }

// Having nothing to copy counts as success with a null result, so a caller must look at the
// pointer as well as the answer.
bool CopyBytes(const uint8_t *bytes, uint32_t count, uint8_t *&r_copy)
{
    r_copy = nullptr;
    if (bytes == nullptr || count == 0)
        return true;
    return ZVMemoryAllocateCopy(bytes, count, reinterpret_cast<void *&>(r_copy));
}

// ---- Properties ----------------------------------------------------------------------------------

void GetSize(ZVExecContext &, void *target, uint32_t &r_value) { r_value = Of(target)->size; }

void GetDestination(ZVExecContext &, void *target, int32_t &r_value)
{
    // The flag is stored the other way round from the value: set reads as 0, clear as 1.
    r_value = (Of(target)->flags & kZVAudioClipFlagExternal) != 0 ? 0 : 1;
}
void SetDestination(ZVExecContext &, void *target, int32_t value)
{
    ZVAudioClip *clip = Of(target);
    // Every value but 0 clears the flag, so 1 and 7 would both read back as 1.
    clip->flags = value == 0 ? clip->flags | kZVAudioClipFlagExternal : clip->flags & ~kZVAudioClipFlagExternal;
}

void GetLoudness(ZVExecContext &, void *target, int32_t &r_value) { r_value = Of(target)->loudness; }
void SetLoudness(ZVExecContext &, void *target, int32_t value)
{
    ZVAudioClip *clip = Of(target);
    // Clamped before the comparison below: 150 becomes 100 and clears the flag, -5 becomes 0 and
    // sets it, 40 stays 40 and sets it. The flag decides whether the record has a loudness field,
    // so value and flag must change together.
    clip->loudness = uint16_t(value > 100 ? 100 : value < 1 ? 0 : value);
    if (clip->loudness != kFullLoudness)
        clip->flags |= kZVAudioClipFlagLoudness;
    else
        clip->flags &= ~kZVAudioClipFlagLoudness;
}

#define ZV_ROW(id, type, info, get, set) \
    {id, false, type, info, ZVPropertyAccessorCast(get), ZVPropertyAccessorCast(set), false, false, 0}
const ZVPropertyInfo kRows[] = {
    {352, false, kZVPropertyTypeUInt32ReadOnly, nullptr, ZVPropertyAccessorCast(GetSize), nullptr, false, false, 0},
    ZV_ROW(42, kZVPropertyTypeEnum, &ZVPlayDestinationTypeInfo, GetDestination, SetDestination),
    ZV_ROW(41, kZVPropertyTypeInt16, nullptr, GetLoudness, SetLoudness),
};
#undef ZV_ROW

// Gives null when the source is not an audio clip; otherwise the caller gets a new object.
ZVObject *CopyAudioClip(ZVObject *source)
{
    ZVAudioClip *clip = ZVObjectAsAudioClip(source);
    return clip != nullptr ? new ZVAudioClip(*clip) : nullptr;
}
} // namespace

// ---- Construction ------------------------------------------------------------------------------------

ZVAudioClip::ZVAudioClip() {}

ZVAudioClip::ZVAudioClip(const ZVAudioClip &source)
    : ZVClip(source), format(source.format), nchannels(source.nchannels), swidth(source.swidth),
      rate(source.rate), loudness(source.loudness)
{
    // The size is taken over only once the bytes are there, so a failed allocation does not leave
    // a count with no samples behind it.
    if (CopyBytes(source.samples, source.size, samples) && samples != nullptr)
        size = source.size;
}

ZVAudioClip::~ZVAudioClip()
{
    if (!destroyed)
        ZVAudioClip::destroy();
}

void ZVAudioClip::destroy()
{
    if (destroyed)
        return;
    // Called while both buffers still exist; they are freed only afterwards.
    ZVAudioClipForgetClip(this);
    ZVMemoryDeallocate(samples);
    ZVMemoryDeallocate(osamples);
    samples = osamples = nullptr;
    size = osize = 0;
    ZVClip::destroy();
}

void ZVAudioClip::timer(ZVNameRef message, ZVParameter *parameters)
{
    // The "internal" message, in any letter case, is kept for the clip's own timer and does not
    // reach ZVClip; all others do.
    if (ZVNameIsEqualToCaseless(message, ZVNameLookupCString("internal")))
        ZVAudioClipTimer(this);
    else
        ZVClip::timer(message, parameters);
}

ZVObjectType ZVAudioClip::gettype() { return kZVObjectTypeAudioClip; }
const char *ZVAudioClip::gettypename() { return "audioclip"; }

const ZVPropertyInfo *ZVAudioClip::getpropertytable(uint32_t &r_count)
{
    r_count = sizeof kRows / sizeof kRows[0];
    return kRows;
}

bool ZVAudioClip::visit(uint32_t, uint32_t, ZVObjectVisitor *visitor) { return visitor->OnAudioClip(this); }

// ---- The record ------------------------------------------------------------------------------------

uint32_t ZVAudioClip::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    // Data converted for playing go back to their stored form first.
    if (osamples != nullptr)
    {
        // Ownership of the stored buffer moves to samples, and osamples is cleared below so that
        // destroy does not free it twice. Saving thus changes the clip in memory: the size
        // property then reports the stored count.
        ZVMemoryDeallocate(samples);
        samples = osamples;
        size = osize;
        format = oformat;
        nchannels = onchannels;
        swidth = oswidth;
        rate = orate;
        osamples = nullptr;
        osize = 0;
    }
    ZVIOStatus status = ZVIOWriteUInt8(kTagAudioClip, stream);
    if (status == kZVIOStatusNormal)
        status = ZVObjectSave(this, stream, part_id, force_extended);
    // From here on, each step runs only while the status is normal, so the first failure is the
    // one returned.
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteBytes(samples, size, stream, 4, false);
    // The order must match load. These four fields take 8 bytes, or 10 together with a loudness.
    for (uint16_t field : {format, nchannels, swidth, rate})
        if (status == kZVIOStatusNormal)
            status = ZVIOWriteUInt16(field, stream);
    if (status == kZVIOStatusNormal && (flags & kZVAudioClipFlagLoudness) != 0)
        status = ZVIOWriteUInt16(loudness, stream);
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    return status;
}

uint32_t ZVAudioClip::load(ZVStreamHandle *stream, uint32_t version)
{
    // Starts after the tag byte, which load does not read itself. It must come first, since the
    // flags tested for the loudness belong to the common record.
    ZVIOStatus status = ZVObjectLoad(this, stream, version);
    if (status != kZVIOStatusNormal)
        return status;
    char *bytes = nullptr;
    uint32_t count = 0;
    // Read into locals, so a failure here leaves the clip's current samples and size as they were.
    if ((status = ZVIOReadBytes(bytes, count, stream, 4, false, false)) != kZVIOStatusNormal)
        return status;
    ZVMemoryDeallocate(samples);
    // The clip now owns the buffer, so a failure in a later field leaves it to destroy to free.
    samples = reinterpret_cast<uint8_t *>(bytes);
    size = count;
    for (uint16_t *field : {&format, &nchannels, &swidth, &rate})
        if ((status = ZVIOReadUInt16(*field, stream)) != kZVIOStatusNormal)
            return status;
    // Without the flag no field is read and the loudness keeps the value it had; reading one
    // anyway would take the first bytes of the property sets.
    if ((flags & kZVAudioClipFlagLoudness) != 0 && (status = ZVIOReadUInt16(loudness, stream)) != kZVIOStatusNormal)
        return status;
    return ZVObjectLoadPropSets(this, stream, version);
}

// ---- Start-up --------------------------------------------------------------------------------------

ZVObject *ZVAudioClipConstruct() { return new ZVAudioClip(); }

void ZVAudioClipsInitialize()
{
    // Construction is looked up by record tag, copying by object type, so the class needs both
    // registrations.
    ZVStackRegisterChildConstructor(kTagAudioClip, ZVAudioClipConstruct);
    ZVStackRegisterChildCopier(kZVObjectTypeAudioClip, CopyAudioClip);
}
