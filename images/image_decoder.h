// Image decoders: the format codes, the test that names a stream's format from its first bytes,
// the factory, and the decoder base that reads a header (size, hot spot, name, frame count) once
// and the frames once. A decoder borrows its stream and never closes it.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class ZVStreamHandle;
struct ZVImageBitmap;

typedef uint32_t ZVImageFormat;
enum : ZVImageFormat
{
    kZVImageFormatUnknown = 0,
    kZVImageFormatGIF = 1,
    kZVImageFormatPNG = 2,
    kZVImageFormatJPEG = 3,
    kZVImageFormatMetafile = 4,
    kZVImageFormatBMP = 5,
    kZVImageFormatXBM = 6,
    kZVImageFormatXPM = 7,
    kZVImageFormatNetPBM = 8,
    kZVImageFormatXWD = 9,
};

struct ZVImageFrame
{
    ZVImageBitmap *bitmap; // owned by the frame array
    uint32_t duration;     // milliseconds shown
    float x_scale, y_scale; // pixels per point
};

// Frees each frame's bitmap, then the array; none is allowed.
void ZVImageFramesFree(ZVImageFrame *frames, uint32_t count);

class ZVImageDecoder
{
public:
    bool header_read = false;
    bool frames_read = false;
    bool ok = true; // false for good once a read failed
    ZVStreamHandle *stream;
    uint32_t width = 0, height = 0;
    int32_t hot_spot_x = 0, hot_spot_y = 0;
    ZVImageFrame *frames = nullptr;
    uint32_t frame_count = 0;
    ZVStringRef name; // one reference

    explicit ZVImageDecoder(ZVStreamHandle *stream);
    virtual ~ZVImageDecoder();
    ZVImageDecoder(const ZVImageDecoder &) = delete;
    ZVImageDecoder &operator=(const ZVImageDecoder &) = delete;

    virtual ZVImageFormat GetFormat() = 0;
    virtual bool GetFrameCount(uint32_t &r_count);
    // The name comes back as a new reference.
    virtual bool ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                            ZVStringRef &r_name, uint32_t &r_frame_count) = 0;
    // On failure no frame is left allocated.
    virtual bool ReadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) = 0;
};

// Reads the first 8 bytes and puts the stream back; false when fewer than 8 are there. An
// unrecognised stream is format 0.
bool ZVImageDecoderIdentify(ZVStreamHandle *stream, ZVImageFormat &r_format);
// Only allocation, or a format with no decoder here, makes it fail; nothing is read yet.
bool ZVImageDecoderCreate(ZVStreamHandle *stream, ZVImageFormat format, ZVImageDecoder *&r_decoder);
bool ZVImageDecoderCreateForStream(ZVStreamHandle *stream, ZVImageDecoder *&r_decoder);
void ZVImageDecoderDestroy(ZVImageDecoder *decoder);

bool ZVImageDecoderEnsureHeader(ZVImageDecoder *decoder);
bool ZVImageDecoderEnsureFrames(ZVImageDecoder *decoder);
bool ZVImageDecoderGetSize(ZVImageDecoder *decoder, uint32_t &r_width, uint32_t &r_height);
bool ZVImageDecoderGetHotSpot(ZVImageDecoder *decoder, int32_t &r_x, int32_t &r_y);
bool ZVImageDecoderGetName(ZVImageDecoder *decoder, ZVStringRef &r_name);
bool ZVImageDecoderGetFrameCount(ZVImageDecoder *decoder, uint32_t &r_count);
// The decoder keeps the frames.
bool ZVImageDecoderGetFrames(ZVImageDecoder *decoder, ZVImageFrame *&r_frames, uint32_t &r_count);
// The caller owns the frames; the decoder is left with none.
bool ZVImageDecoderTakeFrames(ZVImageDecoder *decoder, ZVImageFrame *&r_frames, uint32_t &r_count);
// The first frame's bitmap, owned by the caller; the other frames are freed.
bool ZVImageDecoderTakeFirstBitmap(ZVImageDecoder *decoder, ZVImageBitmap *&r_bitmap);
// Makes the one-frame array of a decoder that read one bitmap; when the read failed or the
// array cannot be made, the bitmap is freed and the result is false.
bool ZVImageFramesMakeSingle(bool read, ZVImageBitmap *bitmap, ZVImageFrame *&r_frames, uint32_t &r_count);
