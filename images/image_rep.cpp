// Image representations and their shared frame cache. A cached representation decodes its
// frames on the first drawable lock and keeps them as graphics-layer images; the use list holds
// every representation with (or once with) cached frames, most recent first, and a trim flushes
// from the least recent end until the total is within the limit. Bitmap locks hand out a fresh
// decode, which the unlock either caches (when nothing is cached yet) or frees.
//
// A file name is read from disk only: names that are URLs are never fetched while a frame is
// locked for drawing, since that would run a network load on the engine thread with the
// representation lock held. Disk access follows secure mode.
#include "images/image_rep.h"

#include "foundation/foundation.h"
#include "system/locks.h"
#include "system/secure_mode.h"
#include "system/stream.h"
#include "system/system.h"
#include "graphics/image_bitmap.h"
#include "images/image_record.h"
#include "images/image_transform.h"

namespace
{
ZVListedImageRep *s_head = nullptr, *s_tail = nullptr;
// The sum of GetMemorySize over the representations with cached frames. Code that caches or
// releases frames must adjust it by that same figure. The default limit below is 268435456 bytes,
// or 256 MiB.
uint32_t s_usage = 0;
uint32_t s_limit = 0x10000000;
ZVMutex *s_lock = nullptr;

// Does nothing for an unlisted representation, so MoveToHead can also be used to insert one. Each
// conditional picks the pointer to patch: the neighbour's link, or the end of the list when there
// is no neighbour.
void Unlink(ZVListedImageRep *rep)
{
    if (!rep->listed)
        return;
    (rep->previous != nullptr ? rep->previous->next : s_head) = rep->next;
    (rep->next != nullptr ? rep->next->previous : s_tail) = rep->previous;
    rep->previous = rep->next = nullptr;
    rep->listed = false;
}

// Makes the representation the most recently used.
void MoveToHead(ZVListedImageRep *rep)
{
    Unlink(rep);
    rep->next = s_head;
    if (s_head != nullptr)
        s_head->previous = rep;
    s_head = rep;
    // The tail is null when the list was empty or held just this member, which Unlink has taken
    // out.
    if (s_tail == nullptr)
        s_tail = rep;
    rep->listed = true;
}

// count may be less than the length of the array: CacheFrames passes the number of images made so
// far when one fails.
void ReleaseDrawable(ZVImageDrawableFrame *frames, uint32_t count)
{
    for (uint32_t i = 0; frames != nullptr && i < count; i++)
        ZVGfxImageRelease(frames[i].image);
    ZVMemoryDeleteArray(frames);
}

// Flags are stored with the bitmap frames; the images take over their pixels.
bool CacheFrames(ZVCachedImageRep *rep, ZVImageFrame *frames, uint32_t count, bool premultiplied)
{
    // On success the frames are used up; on failure the array stays with the caller, which must
    // free it.
    ZVImageDrawableFrame *drawable;
    if (count == 0 || !ZVMemoryNewArray(count, drawable))
        return false;
    for (uint32_t i = 0; i < count; i++)
    {
        drawable[i].duration = frames[i].duration;
        drawable[i].x_scale = frames[i].x_scale;
        drawable[i].y_scale = frames[i].y_scale;
        if (!ZVImageBitmapToGfxImage(frames[i].bitmap, premultiplied, drawable[i].image))
        {
            ReleaseDrawable(drawable, i);
            return false;
        }
    }
    ZVImageFramesFree(frames, count);
    rep->drawable_frames = drawable;
    rep->frame_count = count;
    rep->premultiplied = premultiplied;
    // Comes after drawable_frames and frame_count are set, as GetMemorySize works from both.
    s_usage += rep->GetMemorySize();
    if (s_usage > s_limit)
    {
        // The newest member is not flushed by its own trim.
        rep->lock_count++;
        ZVImageRepCacheTrim();
        rep->lock_count--;
    }
    MoveToHead(rep);
    return true;
}

bool FileCanBeRead(ZVStringRef path) { return path != nullptr && !ZVStringIsEmpty(path); }
} // namespace

void ZVImageRepListMoveToHead(ZVListedImageRep *rep) { MoveToHead(rep); }

// A resampled view decodes with this lock held and calls GetGeometry and UnlockBitmapFrame on its
// source, which take it again. The code therefore relies on a mutex that its owning thread can
// lock more than once.
void ZVImageRepLock()
{
    if (s_lock == nullptr)
        ZVMutexCreate(s_lock);
    ZVMutexLock(s_lock);
}

void ZVImageRepUnlock() { ZVMutexUnlock(s_lock); }

ZVListedImageRep::~ZVListedImageRep() { Unlink(this); }

// ---- Cached frames ----

ZVCachedImageRep::~ZVCachedImageRep()
{
    if (drawable_frames != nullptr)
    {
        // Subtracted first, because GetMemorySize measures the first cached image, which the next
        // line releases.
        s_usage -= GetMemorySize();
        ReleaseDrawable(drawable_frames, frame_count);
    }
    ZVImageFramesFree(locked_frames, locked_frame_count);
}

uint32_t ZVCachedImageRep::GetFrameCount() { return frame_count; }

bool ZVCachedImageRep::GetGeometry(uint32_t &r_width, uint32_t &r_height)
{
    if (!geometry_known)
    {
        ZVImageRepLock();
        // Tested again under the lock, since another thread may have loaded the geometry while
        // this one waited. If LoadGeometry returns false the geometry stays unknown and the next
        // call tries again.
        if (!geometry_known)
            geometry_known = LoadGeometry(width, height);
        ZVImageRepUnlock();
    }
    if (!geometry_known)
        return false;
    r_width = width, r_height = height;
    return true;
}

bool ZVCachedImageRep::LockDrawableFrame(uint32_t index, float scale, ZVImageDrawableFrame &r_frame)
{
    if (drawable_frames != nullptr && index >= frame_count)
        return false;
    ZVImageRepLock();
    bool ok = true;
    if (drawable_frames == nullptr)
    {
        ZVImageFrame *frames = nullptr;
        uint32_t count = 0;
        bool premultiplied_frames = false;
        ok = DecodeFrames(frames, count, premultiplied_frames);
        if (ok && !CacheFrames(this, frames, count, premultiplied_frames))
        {
            ZVImageFramesFree(frames, count);
            ok = false;
        }
    }
    ok = ok && index < frame_count;
    if (ok)
    {
        // The caller's copy gets its own reference to the image, so a flush cannot take it away
        // before UnlockDrawableFrame gives it back.
        r_frame = drawable_frames[index];
        ZVGfxImageRetain(r_frame.image);
        MoveToHead(this);
    }
    ZVImageRepUnlock();
    return ok;
}

void ZVCachedImageRep::UnlockDrawableFrame(uint32_t index, ZVImageDrawableFrame &frame)
{
    ZVGfxImageRelease(frame.image);
    frame.image = nullptr;
}

// The first lock decodes all frames into locked_frames, and later locks share them until
// locked_users is back to zero. Each successful lock also retains the representation, so it
// outlives its users.
bool ZVCachedImageRep::LockBitmapFrame(uint32_t index, float scale, ZVImageFrame *&r_frame)
{
    if (frame_count != 0 && index >= frame_count)
        return false;
    if (locked_frames == nullptr)
    {
        // The decoders deliver straight alpha, so a cached frame cannot be handed back as it is.
        ZVImageFrame *frames = nullptr;
        uint32_t count = 0;
        bool premultiplied_frames = false;
        if (!DecodeFrames(frames, count, premultiplied_frames))
            return false;
        if (premultiplied_frames)
            for (uint32_t i = 0; i < count; i++)
                ZVImageBitmapUnpremultiply(frames[i].bitmap);
        locked_frames = frames;
        locked_frame_count = count;
    }
    if (index >= locked_frame_count)
    {
        // Frames decoded just now for an index that turns out too high are dropped at once; if
        // other users hold them, they have to stay.
        if (locked_users == 0)
        {
            ZVImageFramesFree(locked_frames, locked_frame_count);
            locked_frames = nullptr, locked_frame_count = 0;
        }
        return false;
    }
    locked_users++;
    ZVImageRepRetain(this);
    r_frame = &locked_frames[index];
    return true;
}

void ZVCachedImageRep::UnlockBitmapFrame(uint32_t index, ZVImageFrame *frame)
{
    // The pointer must match as well as the index. Any other call is ignored and drops neither a
    // user nor a reference.
    if (locked_frames == nullptr || index >= locked_frame_count || frame != &locked_frames[index])
        return;
    if (--locked_users == 0)
    {
        // The last user gives up the set. The fields are cleared first, then the frames become the
        // cached images, as the users left them, or are freed. They are cached as not
        // premultiplied because LockBitmapFrame has already converted them.
        ZVImageFrame *frames = locked_frames;
        uint32_t count = locked_frame_count;
        locked_frames = nullptr, locked_frame_count = 0;
        ZVImageRepLock();
        bool cached = drawable_frames == nullptr && CacheFrames(this, frames, count, false);
        ZVImageRepUnlock();
        if (!cached)
            ZVImageFramesFree(frames, count);
    }
    if (listed)
        MoveToHead(this);
    // Has to come last, as it may delete this object.
    ZVImageRepRelease(this);
}

// Counts each frame at the size of the first: three frames of 100 by 50 give 3 * (100 * 50 * 4 +
// 36) = 60108. The result must be the same when added and when subtracted, or s_usage drifts.
uint32_t ZVCachedImageRep::GetMemorySize()
{
    if (drawable_frames == nullptr)
        return 0;
    ZVGfxImage *first = drawable_frames[0].image;
    return frame_count * (ZVGfxImageGetHeight(first) * ZVGfxImageGetWidth(first) * 4 + 36);
}

// Keeps frame_count, the geometry and the place in the list; the next drawable lock simply decodes
// again. A raised lock_count blocks it, which is how CacheFrames shields the newest member.
void ZVCachedImageRep::Flush()
{
    if (lock_count > 0 || drawable_frames == nullptr)
        return;
    s_usage -= GetMemorySize();
    ReleaseDrawable(drawable_frames, frame_count);
    drawable_frames = nullptr;
}

// ---- Loadable kinds ----

static uint32_t CompressionOfFormat(ZVImageFormat format)
{
    switch (format)
    {
    case kZVImageFormatGIF: return kZVImageCompressionGIF;
    case kZVImageFormatPNG: return kZVImageCompressionPNG;
    case kZVImageFormatJPEG: return kZVImageCompressionJPEG;
    case kZVImageFormatMetafile: return kZVImageCompressionPicture;
    default: return 0;
    }
}

uint32_t ZVLoadableImageRep::GetCompression()
{
    // Until the geometry is known, each call identifies the stream afresh without making a
    // decoder. A stream that cannot be opened leaves compression at its last value.
    if (!geometry_known)
    {
        ZVStreamHandle *stream;
        if (OpenStream(stream))
        {
            ZVImageFormat format;
            if (ZVImageDecoderIdentify(stream, format))
                compression = CompressionOfFormat(format);
            ZVStreamRelease(stream);
        }
    }
    return compression;
}

uint32_t ZVLoadableImageRep::GetFrameCount()
{
    uint32_t w, h;
    // Loading the geometry also sets loaded_frame_count; the size itself is not wanted here.
    if (geometry_known || GetGeometry(w, h))
        return loaded_frame_count;
    return 0;
}

bool ZVLoadableImageRep::LoadGeometry(uint32_t &r_width, uint32_t &r_height)
{
    // Always known afterwards: an unreadable stream is a picture of no size and no frames.
    r_width = r_height = 0;
    loaded_frame_count = 0;
    ZVStreamHandle *stream;
    if (!OpenStream(stream))
        return true;
    ZVImageDecoder *decoder;
    if (ZVImageDecoderCreateForStream(stream, decoder))
    {
        compression = CompressionOfFormat(decoder->GetFormat());
        // Size and count stand or fall together: if either cannot be read, all three become 0.
        if (!ZVImageDecoderGetSize(decoder, r_width, r_height) ||
            !ZVImageDecoderGetFrameCount(decoder, loaded_frame_count))
            r_width = r_height = loaded_frame_count = 0;
        ZVImageDecoderDestroy(decoder);
    }
    ZVStreamRelease(stream);
    return true;
}

bool ZVLoadableImageRep::DecodeFrames(ZVImageFrame *&r_frames, uint32_t &r_count, bool &r_premultiplied)
{
    ZVStreamHandle *stream;
    if (!OpenStream(stream))
        return false;
    ZVImageDecoder *decoder;
    bool ok = ZVImageDecoderCreateForStream(stream, decoder);
    if (ok)
    {
        compression = CompressionOfFormat(decoder->GetFormat());
        // A decoder that yields no frames counts as a failure, so the code below can rely on frame
        // 0.
        ok = ZVImageDecoderTakeFrames(decoder, r_frames, r_count) && r_count > 0;
        ZVImageDecoderDestroy(decoder);
    }
    ZVStreamRelease(stream);
    if (!ok)
        return false;
    if (r_count == 1)
        r_frames[0].x_scale = r_frames[0].y_scale = 1.0f;
    // The decoded frame overrides what LoadGeometry found, which also corrects a picture noted as
    // 0 by 0 while its stream could not be read.
    width = r_frames[0].bitmap->width;
    height = r_frames[0].bitmap->height;
    loaded_frame_count = r_count;
    geometry_known = true;
    r_premultiplied = false;
    return true;
}

ZVFileImageRep::~ZVFileImageRep()
{
    ZVValueRelease(path);
    ZVValueRelease(key);
}

bool ZVFileImageRep::OpenStream(ZVStreamHandle *&r_stream)
{
    // Secure mode is asked at each opening, so a change affects later decodes but not frames
    // already cached.
    if (!FileCanBeRead(path) || !ZVSecureModeCanAccessDisk())
        return false;
    r_stream = ZVSystemOpenFile(path, 0);
    return r_stream != nullptr;
}

ZVEncodedImageRep::~ZVEncodedImageRep()
{
    // With a source, bytes points into that value and goes with it; without one, the block belongs
    // to the representation.
    if (source != nullptr)
        ZVValueRelease(source);
    else
        ZVMemoryDeallocate(bytes);
}

bool ZVEncodedImageRep::OpenStream(ZVStreamHandle *&r_stream)
{
    r_stream = ZVMemoryStreamCreate(bytes, length);
    return r_stream != nullptr;
}

bool ZVEncodedImageRep::GetBytesValue(ZVDataRef &r_value)
{
    if (source == nullptr && length == 0)
    {
        r_value = ZVValueRetain(ZVEmptyData);
        return true;
    }
    // The first request wraps the block in a data value, which takes it over, and later requests
    // share that value. bytes is left pointing at the block for OpenStream.
    if (source == nullptr && !ZVDataCreateWithBytesAndRelease(bytes, length, source))
        return false;
    r_value = ZVValueRetain(source);
    return true;
}

// ---- The image's own record ----

ZVCompressedImageRep::~ZVCompressedImageRep() { ZVImageDataFree(data); }

bool ZVCompressedImageRep::LoadGeometry(uint32_t &r_width, uint32_t &r_height)
{
    r_width = data->width, r_height = data->height;
    return true;
}

bool ZVCompressedImageRep::DecodeFrames(ZVImageFrame *&r_frames, uint32_t &r_count, bool &r_premultiplied)
{
    ZVImageBitmap *bitmap;
    if (!ZVImageDataDecodeRLE(data, bitmap))
        return false;
    if (!ZVImageFramesMakeSingle(true, bitmap, r_frames, r_count))
        return false;
    r_frames[0].x_scale = r_frames[0].y_scale = 1.0f;
    r_premultiplied = false;
    return true;
}

// ---- Resampled views ----

ZVResampledImageRep::~ZVResampledImageRep() { ZVImageRepRelease(source); }

bool ZVResampledImageRep::LoadGeometry(uint32_t &r_width, uint32_t &r_height)
{
    r_width = target_width, r_height = target_height;
    return true;
}

bool ZVResampledImageRep::DecodeFrames(ZVImageFrame *&r_frames, uint32_t &r_count, bool &r_premultiplied)
{
    uint32_t source_width, source_height;
    // A source without size is refused before its width and height are used as divisors.
    if (!source->GetGeometry(source_width, source_height) || source_width == 0 || source_height == 0)
        return false;
    uint32_t count = source->GetFrameCount();
    ZVImageFrame *frames;
    if (count == 0 || !ZVMemoryNewArray(count, frames))
        return false;
    float x_ratio = float(target_width) / float(source_width), y_ratio = float(target_height) / float(source_height);
    // The larger ratio is requested: 100 by 100 shown at 200 by 50 asks for 2, not 0.5.
    // ZVCachedImageRep does not use the value.
    float scale = x_ratio > y_ratio ? x_ratio : y_ratio;
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; i++)
    {
        ZVImageFrame *frame;
        ok = source->LockBitmapFrame(i, scale, frame);
        if (!ok)
            break;
        ok = ZVImageBitmapScale(frame->bitmap, target_width, target_height, kZVImageScaleSpline, frames[i].bitmap);
        if (ok)
        {
            ZVImageBitmapFlip(frames[i].bitmap, flip_horizontally, flip_vertically);
            frames[i].duration = frame->duration;
        }
        // Reached after a failed scale as well, so each successful lock is paired with its unlock.
        source->UnlockBitmapFrame(i, frame);
    }
    if (!ok)
    {
        ZVImageFramesFree(frames, count);
        return false;
    }
    r_frames = frames;
    r_count = count;
    r_premultiplied = false;
    return true;
}

// ---- Making and sharing ----

ZVImageRep *ZVImageRepRetain(ZVImageRep *rep)
{
    if (rep != nullptr)
        rep->references.fetch_add(1, std::memory_order_relaxed);
    return rep;
}

void ZVImageRepRelease(ZVImageRep *rep)
{
    // Acquire-release order makes the writes of other holders visible to the thread that drops the
    // last reference and deletes. The increment in ZVImageRepRetain publishes nothing, so relaxed
    // order is enough there.
    if (rep != nullptr && rep->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete rep;
}

bool ZVImageRepCreateFile(ZVStringRef path, ZVStringRef key, ZVImageRep *&r_rep)
{
    ZVFileImageRep *rep = new (std::nothrow) ZVFileImageRep();
    if (rep == nullptr)
        return false;
    rep->path = ZVValueRetain(path);
    rep->key = ZVValueRetain(key);
    // Listed before any frame is cached, so that ZVImageRepFindWithKey can find it straight away.
    MoveToHead(rep);
    r_rep = rep;
    return true;
}

bool ZVImageRepCreateEncoded(const void *bytes, uint32_t length, ZVImageRep *&r_rep)
{
    ZVEncodedImageRep *rep = new (std::nothrow) ZVEncodedImageRep();
    if (rep == nullptr)
        return false;
    if (!ZVMemoryAllocateCopy(bytes, length, rep->bytes))
    {
        delete rep;
        return false;
    }
    rep->length = length;
    r_rep = rep;
    return true;
}

bool ZVImageRepCreateEncodedSharing(ZVDataRef data, ZVImageRep *&r_rep)
{
    ZVEncodedImageRep *rep = new (std::nothrow) ZVEncodedImageRep();
    if (rep == nullptr)
        return false;
    rep->source = ZVValueRetain(data);
    // bytes points into the shared value, which the retained source keeps alive. The cast just
    // fits the field's type; the destructor does not free bytes while source is set.
    rep->bytes = const_cast<uint8_t *>(ZVDataGetBytePointer(data));
    rep->length = ZVDataGetByteCount(data);
    r_rep = rep;
    return true;
}

bool ZVImageRepCreateEncodedTaking(uint8_t *&x_bytes, uint32_t length, ZVImageRep *&r_rep)
{
    uint8_t *bytes = x_bytes;
    // Cleared first, because ownership passes whatever the result: on failure the block is freed
    // here.
    x_bytes = nullptr;
    ZVEncodedImageRep *rep = new (std::nothrow) ZVEncodedImageRep();
    if (rep == nullptr)
    {
        ZVMemoryDeallocate(bytes);
        return false;
    }
    rep->bytes = bytes;
    rep->length = length;
    r_rep = rep;
    return true;
}

bool ZVImageRepCreateCompressed(ZVImageData *&x_data, ZVImageRep *&r_rep)
{
    ZVImageData *data = x_data;
    x_data = nullptr;
    ZVCompressedImageRep *rep = new (std::nothrow) ZVCompressedImageRep();
    if (rep == nullptr)
    {
        ZVImageDataFree(data);
        return false;
    }
    rep->data = data;
    // A record holds one picture, so the count is known before decoding and LockBitmapFrame can
    // refuse other indexes at once.
    rep->frame_count = 1;
    r_rep = rep;
    return true;
}

bool ZVImageRepCreateResampled(uint32_t width, uint32_t height, bool flip_horizontally, bool flip_vertically,
                               ZVImageRep *source, ZVImageRep *&r_rep)
{
    ZVResampledImageRep *rep = new (std::nothrow) ZVResampledImageRep();
    if (rep == nullptr)
        return false;
    rep->target_width = width, rep->target_height = height;
    rep->flip_horizontally = flip_horizontally, rep->flip_vertically = flip_vertically;
    // Keeps the source alive as long as the view, whose destructor gives the reference back.
    rep->source = ZVImageRepRetain(source);
    r_rep = rep;
    return true;
}

ZVImageRep *ZVImageRepFindWithKey(ZVStringRef key)
{
    // Searches listed representations from the most recent, passing over those without a key. The
    // match carries a new reference for the caller, and the order of use is not changed.
    for (ZVListedImageRep *rep = s_head; rep != nullptr; rep = rep->next)
    {
        ZVStringRef other = rep->GetKey();
        if (other != nullptr && ZVStringIsEqualTo(other, key, kZVStringOptionCompareExact))
            return ZVImageRepRetain(rep);
    }
    return nullptr;
}

bool ZVImageRepFindOrCreateFile(ZVStringRef path, ZVImageRep *&r_rep)
{
    // The path serves as its own key. If neither step succeeds, r_rep stays null from the search.
    r_rep = ZVImageRepFindWithKey(path);
    return r_rep != nullptr || ZVImageRepCreateFile(path, path, r_rep);
}

// ---- The cache ----

void ZVImageRepCacheStart()
{
    // Sets the figures but frees nothing, so it has to run before any frames are cached; otherwise
    // later subtractions would wrap s_usage below zero.
    s_usage = 0;
    s_limit = 0x10000000;
}

void ZVImageRepCacheTrim()
{
    // Flush leaves the links alone, so previous is still valid after it. With a limit of 100, a
    // usage of 150 and the two oldest at 30 and 40, both go and the walk stops at 80. Members with
    // a raised lock_count are passed over, so the total may stay above the limit.
    for (ZVListedImageRep *rep = s_tail; rep != nullptr && s_usage > s_limit; rep = rep->previous)
        rep->Flush();
}

uint32_t ZVImageRepCacheGetUsage() { return s_usage; }
uint32_t ZVImageRepCacheGetLimit() { return s_limit; }
// Flushes nothing itself; a lower limit takes effect at the next caching or trim.
void ZVImageRepCacheSetLimit(uint32_t limit) { s_limit = limit; }
