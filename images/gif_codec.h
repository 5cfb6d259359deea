// The GIF codec over giflib 5: a loader that composes every image of the file on a canvas the
// size of the logical screen, honouring each image's disposal, transparent colour and delay, and
// a writer of one image with an optional transparent colour.
#pragma once

#include <cstdint>

#include "images/image_decoder.h"

struct ZVImageIndexedBitmap;
class ZVImageRowWatcher;

class ZVGIFLoader : public ZVImageDecoder
{
public:
    void *gif = nullptr; // the giflib file handle, none until the header is read
    int64_t start = -1;  // where the file begins in the stream, when the stream tells
    bool walked = false; // the handle's images were read for their count
    uint32_t counted = 0;

    explicit ZVGIFLoader(ZVStreamHandle *stream) : ZVImageDecoder(stream) {}
    ~ZVGIFLoader() override;
    ZVImageFormat GetFormat() override { return kZVImageFormatGIF; }
    // The true count needs every image decoded: a file whose pixel data is broken has none.
    bool GetFrameCount(uint32_t &r_count) override;
    bool ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y, ZVStringRef &r_name,
                    uint32_t &r_frame_count) override;
    bool ReadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;
};

// Files with more frames, or whose frames together hold more pixels than one bitmap may, are
// refused.
constexpr uint32_t kZVGIFMaximumFrames = 10000;

// Reduces the bitmap to a palette (dithered when asked) and writes it.
bool ZVGIFEncodeBitmap(const ZVImageBitmap *bitmap, ZVStreamHandle *stream, bool dither, uint32_t &r_bytes_written);
bool ZVGIFEncodeIndexed(const ZVImageIndexedBitmap *indexed, ZVStreamHandle *stream, uint32_t &r_bytes_written);
// The same, telling the watcher of each row of indexes before reading it.
bool ZVGIFEncodeIndexed(const ZVImageIndexedBitmap *indexed, ZVImageRowWatcher *watcher, ZVStreamHandle *stream,
                        uint32_t &r_bytes_written);
