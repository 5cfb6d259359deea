// The video clip's record (tag 21: the common record, the movie bytes with a 4-byte count, the
// frame rate when one is set, the scale times 65535 when one was set, the custom property sets),
// its property table, and its copies.
//
// The byte count comes from the file: the byte-string reader checks it against what the stream
// holds before anything is allocated.
#include "stacks/video_clip.h"

#include "foundation/foundation.h"
#include "objects/property_sets.h"
#include "objects/property_table.h"
#include "objects/stack_file_stream.h"
#include "script/exec_context.h"
#include "script/property_types.h"
#include "script/utilities.h"
#include "stacks/stack.h"
#include "stacks/stack_internal.h"
#include "system/stream.h"
#include "system/system.h"

namespace
{
// Keeps a movie as one block of bytes owned by the clip and carries it between stack files,
// scripts, imported files and temporary files. New bytes replace old ones through ReplaceFrames,
// which frees the old block and keeps pointer and size in step. Two flags say whether the frame
// rate and the scale have been set; save and load both go by them, so the fields must be read in
// the order they were written. ZVVideoClipsInitialize makes the type known to the stack code and
// must run before a clip can be built from its tag or copied through the registry.
constexpr uint8_t kTagVideoClip = 21;

// The void pointer must have been made from a ZVPropertyTarget, so it is cast back to that first;
// the object inside must be a video clip, which is not checked.
ZVVideoClip *Of(void *target) { return static_cast<ZVVideoClip *>(static_cast<ZVPropertyTarget *>(target)->object); }

// Takes over the block, which must come from the ZVMemory allocator and must not be the one the
// clip already holds, since that is freed first. A null block forces the size to 0 whatever count
// says.
void ReplaceFrames(ZVVideoClip *clip, uint8_t *bytes, uint32_t count)
{
    ZVMemoryDeallocate(clip->frames);
    clip->frames = bytes;
    clip->size = bytes != nullptr ? count : 0;
}

// ---- Properties ----------------------------------------------------------------------------------

void GetDontRefresh(ZVExecContext &, void *target, bool &r_value)
{
    r_value = (Of(target)->flags & kZVVideoClipFlagDontRefresh) != 0;
}
void SetDontRefresh(ZVExecContext &, void *target, bool value)
{
    ZVVideoClip *clip = Of(target);
    clip->flags = value ? clip->flags | kZVVideoClipFlagDontRefresh : clip->flags & ~kZVVideoClipFlagDontRefresh;
}

void GetFrameRate(ZVExecContext &, void *target, int32_t *&x_value)
{
    ZVVideoClip *clip = Of(target);
    // An unset rate is reported by nulling the caller's pointer; otherwise the value is written
    // through it.
    if ((clip->flags & kZVVideoClipFlagFrameRate) == 0)
        x_value = nullptr;
    else
        *x_value = clip->framerate;
}
void SetFrameRate(ZVExecContext &, void *target, int32_t *value)
{
    ZVVideoClip *clip = Of(target);
    // Only the flag is cleared. The old number stays in the field, but neither the getter nor save
    // looks at it without the flag.
    if (value == nullptr)
        clip->flags &= ~kZVVideoClipFlagFrameRate;
    else
    {
        clip->framerate = uint16_t(*value);
        clip->flags |= kZVVideoClipFlagFrameRate;
    }
}

void GetScale(ZVExecContext &, void *target, double &r_value) { r_value = Of(target)->scale; }
void SetScale(ZVExecContext &, void *target, double value)
{
    ZVVideoClip *clip = Of(target);
    clip->scale = value;
    // Marks the scale as set, even if the value equals the one before, so save writes it from now
    // on.
    clip->flags |= kZVVideoClipFlagScale;
}

void GetSize(ZVExecContext &, void *target, uint32_t &r_value) { r_value = Of(target)->size; }

void GetText(ZVExecContext &ctxt, void *target, ZVStringRef &r_value)
{
    ZVVideoClip *clip = Of(target);
    // Each byte of the movie becomes one native character, so the text is the raw data and not a
    // description of it.
    if (!ZVStringCreateWithNativeChars(clip->frames, clip->size, r_value))
        ctxt.status = kZVExecStatusError;
}
void SetText(ZVExecContext &ctxt, void *target, ZVStringRef value)
{
    char_t *bytes = nullptr;
    uint32_t count = 0;
    // A null value skips the conversion and leaves the count at 0, which empties the clip. If the
    // conversion fails, the old movie is kept.
    if (value != nullptr && !ZVStringConvertToNativeBuffer(value, bytes, count))
    {
        ctxt.status = kZVExecStatusError;
        return;
    }
    // An empty text may still come with a buffer, so it is freed here; an empty clip is always a
    // null pointer with size 0.
    if (count == 0)
    {
        ZVMemoryDeallocate(bytes);
        bytes = nullptr;
    }
    ReplaceFrames(Of(target), bytes, count);
}

#define ZV_ROW(id, type, get, set) \
    {id, false, type, nullptr, ZVPropertyAccessorCast(get), ZVPropertyAccessorCast(set), false, false, 0}
// The size has no setter, as it follows from the bytes; its row is written out because the macro
// expects both accessors.
const ZVPropertyInfo kRows[] = {
    ZV_ROW(406, kZVPropertyTypeBool, GetDontRefresh, SetDontRefresh),
    ZV_ROW(407, kZVPropertyTypeOptionalInt16, GetFrameRate, SetFrameRate),
    ZV_ROW(442, kZVPropertyTypeDouble, GetScale, SetScale),
    {352, false, kZVPropertyTypeUInt32ReadOnly, nullptr, ZVPropertyAccessorCast(GetSize), nullptr, false, false, 0},
    ZV_ROW(565, kZVPropertyTypeString, GetText, SetText),
};
#undef ZV_ROW

ZVObject *CopyVideoClip(ZVObject *source)
{
    ZVVideoClip *clip = ZVObjectAsVideoClip(source);
    // The copy constructor gives the new clip its own block, so either clip can be changed or
    // destroyed without touching the other.
    return clip != nullptr ? new ZVVideoClip(*clip) : nullptr;
}
} // namespace

// ---- Construction ------------------------------------------------------------------------------------

ZVVideoClip::ZVVideoClip() {}

ZVVideoClip::ZVVideoClip(const ZVVideoClip &source)
    : ZVClip(source), scale(source.scale), framerate(source.framerate)
{
    // The size is set only once the bytes have been copied, so a failed allocation does not leave
    // a size without data.
    if (source.frames != nullptr && source.size > 0 &&
        ZVMemoryAllocateCopy(source.frames, source.size, reinterpret_cast<void *&>(frames)))
        size = source.size;
}

ZVVideoClip::~ZVVideoClip()
{
    // Skipped if destroy was already called, so the block is not freed twice. The call is
    // qualified because derived parts are already gone when a destructor runs.
    if (!destroyed)
        ZVVideoClip::destroy();
}

void ZVVideoClip::destroy()
{
    if (destroyed)
        return;
    ReplaceFrames(this, nullptr, 0);
    ZVClip::destroy();
}

ZVObjectType ZVVideoClip::gettype() { return kZVObjectTypeVideoClip; }
const char *ZVVideoClip::gettypename() { return "videoclip"; }

const ZVPropertyInfo *ZVVideoClip::getpropertytable(uint32_t &r_count)
{
    r_count = sizeof kRows / sizeof kRows[0];
    return kRows;
}

bool ZVVideoClip::visit(uint32_t, uint32_t, ZVObjectVisitor *visitor) { return visitor->OnVideoClip(this); }

// ---- The record ------------------------------------------------------------------------------------

uint32_t ZVVideoClip::save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended)
{
    // Each step runs only if the one before succeeded, so the first error is the one returned. The
    // tag is written here, but load does not read it: it starts at the common record.
    ZVIOStatus status = ZVIOWriteUInt8(kTagVideoClip, stream);
    if (status == kZVIOStatusNormal)
        status = ZVObjectSave(this, stream, part_id, force_extended);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteBytes(frames, size, stream, 4, false);
    // Nothing in the stream marks an absent rate or scale except the flags, so a reader that has
    // them wrong would take the following bytes for the wrong field.
    if (status == kZVIOStatusNormal && (flags & kZVVideoClipFlagFrameRate) != 0)
        status = ZVIOWriteUInt16(framerate, stream);
    if (status == kZVIOStatusNormal && (flags & kZVVideoClipFlagScale) != 0)
        status = ZVIOWriteInt32(ZVRealToFixed(scale), stream);
    if (status == kZVIOStatusNormal)
        status = ZVObjectSavePropSets(this, stream);
    return status;
}

uint32_t ZVVideoClip::load(ZVStreamHandle *stream, uint32_t version)
{
    // Must come first: the flags tested below are restored with the common record and decide which
    // fields follow.
    ZVIOStatus status = ZVObjectLoad(this, stream, version);
    if (status != kZVIOStatusNormal)
        return status;
    char *bytes = nullptr;
    uint32_t count = 0;
    if ((status = ZVIOReadBytes(bytes, count, stream, 4, false, false)) != kZVIOStatusNormal)
        return status;
    // The clip owns the bytes from here on, so a failure in a later field does not leak them.
    ReplaceFrames(this, reinterpret_cast<uint8_t *>(bytes), count);
    if ((flags & kZVVideoClipFlagFrameRate) != 0 && (status = ZVIOReadUInt16(framerate, stream)) != kZVIOStatusNormal)
        return status;
    if ((flags & kZVVideoClipFlagScale) != 0)
    {
        int32_t fixed = 0;
        if ((status = ZVIOReadInt32(fixed, stream)) != kZVIOStatusNormal)
            return status;
        scale = ZVFixedToReal(fixed);
    }
    return ZVObjectLoadPropSets(this, stream, version);
}

// ---- Start-up --------------------------------------------------------------------------------------

ZVObject *ZVVideoClipConstruct() { return new ZVVideoClip(); }

bool ZVVideoClipImport(ZVVideoClip *clip, ZVStringRef path, ZVStreamHandle *stream)
{
    // The name is set before the stream is read, so a failure further on leaves the new name with
    // the old movie.
    if (!ZVClipSetNameFromPath(clip, path))
        return false;
    int64_t length = ZVStreamGetLength(stream);
    // The size field has 32 bits, so a longer file is refused instead of being cut short; a
    // negative length is refused too.
    if (length < 0 || length > int64_t(UINT32_MAX))
        return false;
    void *bytes = nullptr;
    // An empty file is accepted: nothing is allocated or read, and the clip ends up with no bytes.
    if (length > 0 && (!ZVMemoryAllocate(size_t(length), bytes) ||
                       ZVStreamReadExact(bytes, uint32_t(length), stream) != kZVStreamStatusNormal))
    {
        // A short read ends here as well, and the clip's earlier movie is untouched, as it is
        // replaced only after a full read.
        ZVMemoryDeallocate(bytes);
        return false;
    }
    ReplaceFrames(clip, static_cast<uint8_t *>(bytes), uint32_t(length));
    return true;
}

bool ZVVideoClipWriteTempFile(ZVVideoClip *clip, ZVStringRef &r_path)
{
    r_path = nullptr;
    if (clip->frames == nullptr || clip->size == 0)
        return false;
    ZVStringRef path = nullptr;
    if (!ZVSystemGetTemporaryFileName(path) || ZVStringIsEmpty(path))
    {
        ZVValueRelease(path);
        return false;
    }
    ZVStreamHandle *stream = ZVSystemOpenFile(path, 1);
    // The flush is part of the test, so data that was buffered but could not be written counts as
    // a failure.
    bool written = stream != nullptr && ZVStreamWrite(clip->frames, 1, clip->size, stream) == kZVStreamStatusNormal &&
                   ZVStreamFlush(stream) == kZVStreamStatusNormal;
    // The stream is released before the file may be deleted, and before the caller gets the path
    // to open it.
    if (stream != nullptr)
        ZVStreamRelease(stream);
    if (!written)
    {
        // Deleted only if it was opened here; otherwise this call has written nothing under that
        // path.
        if (stream != nullptr)
            ZVSystemDeleteFile(path);
        ZVValueRelease(path);
        return false;
    }
    // The caller takes over the string and must release it; the file stays on disk and is the
    // caller's to delete.
    r_path = path;
    return true;
}

void ZVVideoClipsInitialize()
{
    // The constructor is found by the record's tag when reading, the copier by the object type
    // when copying.
    ZVStackRegisterChildConstructor(kTagVideoClip, ZVVideoClipConstruct);
    ZVStackRegisterChildCopier(kZVObjectTypeVideoClip, CopyVideoClip);
}
