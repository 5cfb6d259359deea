// Image representations: the shared, reference-counted sources of an image's pixels (a file,
// encoded bytes, the image's own run-length record, a resampled view of another one). Each
// answers its kind, compression, frame count and size, and lends frames as bitmaps (to read or
// edit) or as graphics-layer images (to draw). Drawable frames are cached; one process-wide list
// in order of use drops the frames of the least recently used members when their total size
// passes the limit.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/types.h"
#include "images/image_data.h"
#include "images/image_decoder.h"

struct ZVGfxImage;
class ZVStreamHandle;

typedef uint32_t ZVImageRepKind;
enum : ZVImageRepKind
{
    kZVImageRepKindPaintSurface = 1,
    kZVImageRepKindFile = 2,
    kZVImageRepKindEncoded = 3,
    kZVImageRepKindPicture = 4,
    kZVImageRepKindCompressed = 5,
    kZVImageRepKindResampled = 6,
};

// A frame lent for drawing: one reference to the image, released by the unlock.
struct ZVImageDrawableFrame
{
    ZVGfxImage *image;
    uint32_t duration;      // milliseconds
    float x_scale, y_scale; // frame pixels per unit of natural size; 0 counts as 1
};

class ZVImageRep
{
public:
    std::atomic<uint32_t> references{1};

    ZVImageRep() = default;
    ZVImageRep(const ZVImageRep &) = delete;
    ZVImageRep &operator=(const ZVImageRep &) = delete;
    virtual ~ZVImageRep() = default;

    virtual ZVImageRepKind GetKind() = 0;
    // One of the image compression values; 0 when unknown or run-length.
    virtual uint32_t GetCompression() = 0;
    virtual uint32_t GetFrameCount() = 0;
    // Every lock is paired with its unlock on the same representation.
    virtual bool LockBitmapFrame(uint32_t index, float scale, ZVImageFrame *&r_frame) = 0;
    virtual void UnlockBitmapFrame(uint32_t index, ZVImageFrame *frame) = 0;
    virtual bool LockDrawableFrame(uint32_t index, float scale, ZVImageDrawableFrame &r_frame) = 0;
    virtual void UnlockDrawableFrame(uint32_t index, ZVImageDrawableFrame &frame) = 0;
    virtual bool GetGeometry(uint32_t &r_width, uint32_t &r_height) = 0;
};

// A member of the use list.
class ZVListedImageRep : public ZVImageRep
{
public:
    ZVListedImageRep *previous = nullptr, *next = nullptr;
    bool listed = false;

    ~ZVListedImageRep() override;
    // The name the representation is found by, or none.
    virtual ZVStringRef GetKey() { return nullptr; }
    virtual uint32_t GetMemorySize() { return 0; }
    virtual void Flush() {}
};

// Frames decoded once and kept as graphics-layer images until flushed.
class ZVCachedImageRep : public ZVListedImageRep
{
public:
    bool geometry_known = false;
    uint32_t width = 0, height = 0;
    uint32_t lock_count = 0; // while above 0 the frames are not flushed
    ZVImageFrame *locked_frames = nullptr;
    uint32_t locked_frame_count = 0, locked_users = 0;
    ZVImageDrawableFrame *drawable_frames = nullptr;
    uint32_t frame_count = 0;
    bool premultiplied = false;

    ~ZVCachedImageRep() override;
    uint32_t GetFrameCount() override;
    bool LockBitmapFrame(uint32_t index, float scale, ZVImageFrame *&r_frame) override;
    void UnlockBitmapFrame(uint32_t index, ZVImageFrame *frame) override;
    bool LockDrawableFrame(uint32_t index, float scale, ZVImageDrawableFrame &r_frame) override;
    void UnlockDrawableFrame(uint32_t index, ZVImageDrawableFrame &frame) override;
    bool GetGeometry(uint32_t &r_width, uint32_t &r_height) override;
    uint32_t GetMemorySize() override;
    void Flush() override;

    virtual bool LoadGeometry(uint32_t &r_width, uint32_t &r_height) = 0;
    // Bitmap frames the caller owns.
    virtual bool DecodeFrames(ZVImageFrame *&r_frames, uint32_t &r_count, bool &r_premultiplied) = 0;
};

// Frames read through a decoder from a stream the subclass opens.
class ZVLoadableImageRep : public ZVCachedImageRep
{
public:
    uint32_t compression = 0;
    uint32_t loaded_frame_count = 0;

    uint32_t GetCompression() override;
    uint32_t GetFrameCount() override;
    bool LoadGeometry(uint32_t &r_width, uint32_t &r_height) override;
    bool DecodeFrames(ZVImageFrame *&r_frames, uint32_t &r_count, bool &r_premultiplied) override;
    virtual bool OpenStream(ZVStreamHandle *&r_stream) = 0;
};

class ZVFileImageRep : public ZVLoadableImageRep
{
public:
    ZVStringRef path = nullptr, key = nullptr; // owned

    ~ZVFileImageRep() override;
    ZVImageRepKind GetKind() override { return kZVImageRepKindFile; }
    ZVStringRef GetKey() override { return key; }
    bool OpenStream(ZVStreamHandle *&r_stream) override;
};

class ZVEncodedImageRep : public ZVLoadableImageRep
{
public:
    uint8_t *bytes = nullptr; // owned, or lying in source
    uint32_t length = 0;
    ZVDataRef source = nullptr; // the value whose bytes these are, shared with the scripts

    ~ZVEncodedImageRep() override;
    ZVImageRepKind GetKind() override { return kZVImageRepKindEncoded; }
    bool OpenStream(ZVStreamHandle *&r_stream) override;
    // The bytes as a value (retained): the source, made on first asking from the owned bytes,
    // which it takes over, so that every reader shares them.
    bool GetBytesValue(ZVDataRef &r_value);
};

class ZVCompressedImageRep : public ZVCachedImageRep
{
public:
    ZVImageData *data = nullptr; // owned

    ~ZVCompressedImageRep() override;
    ZVImageRepKind GetKind() override { return kZVImageRepKindCompressed; }
    uint32_t GetCompression() override { return 0; }
    uint32_t GetFrameCount() override { return 1; }
    bool LoadGeometry(uint32_t &r_width, uint32_t &r_height) override;
    bool DecodeFrames(ZVImageFrame *&r_frames, uint32_t &r_count, bool &r_premultiplied) override;
};

class ZVResampledImageRep : public ZVCachedImageRep
{
public:
    uint32_t target_width = 0, target_height = 0;
    bool flip_horizontally = false, flip_vertically = false;
    ZVImageRep *source = nullptr; // held

    ~ZVResampledImageRep() override;
    ZVImageRepKind GetKind() override { return kZVImageRepKindResampled; }
    uint32_t GetCompression() override { return source->GetCompression(); }
    uint32_t GetFrameCount() override { return source->GetFrameCount(); }
    bool LoadGeometry(uint32_t &r_width, uint32_t &r_height) override;
    bool DecodeFrames(ZVImageFrame *&r_frames, uint32_t &r_count, bool &r_premultiplied) override;
};

ZVImageRep *ZVImageRepRetain(ZVImageRep *rep);
// Null is ignored; at 0 references the representation destroys itself.
void ZVImageRepRelease(ZVImageRep *rep);

// Each comes with one reference. A file representation joins the use list at once, the others
// when they first cache frames.
bool ZVImageRepCreateFile(ZVStringRef path, ZVStringRef key, ZVImageRep *&r_rep);
bool ZVImageRepCreateEncoded(const void *bytes, uint32_t length, ZVImageRep *&r_rep);
// The bytes of an immutable data value, held by reference rather than copied.
bool ZVImageRepCreateEncodedSharing(ZVDataRef data, ZVImageRep *&r_rep);
// These two take over the bytes or the record: null on return, whatever the result.
bool ZVImageRepCreateEncodedTaking(uint8_t *&x_bytes, uint32_t length, ZVImageRep *&r_rep);
bool ZVImageRepCreateCompressed(ZVImageData *&x_data, ZVImageRep *&r_rep);
bool ZVImageRepCreateResampled(uint32_t width, uint32_t height, bool flip_horizontally, bool flip_vertically,
                               ZVImageRep *source, ZVImageRep *&r_rep);
// The listed representation whose key equals the name (retained), else none.
ZVImageRep *ZVImageRepFindWithKey(ZVStringRef key);
// A shared representation of the file: the one already listed under the path, else a new one.
bool ZVImageRepFindOrCreateFile(ZVStringRef path, ZVImageRep *&r_rep);

// Puts the representation at the head of the use list (the most recently used).
void ZVImageRepListMoveToHead(ZVListedImageRep *rep);

// The representation lock: guards caching and the images' resampled views; re-entrant.
void ZVImageRepLock();
void ZVImageRepUnlock();

// The global cache: usage and limit in bytes of drawable frames. The start sets the limit
// (256 MiB) and forgets the usage.
void ZVImageRepCacheStart();
void ZVImageRepCacheTrim();
uint32_t ZVImageRepCacheGetUsage();
uint32_t ZVImageRepCacheGetLimit();
void ZVImageRepCacheSetLimit(uint32_t limit);
