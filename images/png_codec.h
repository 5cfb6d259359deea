// The PNG codec over libpng: a decoder that turns any PNG into the engine's 32-bit pixels (with
// gamma correction or the display's colour transform), and two writers, a palette writer for
// images that reduce exactly to 256 colours and a true-colour writer.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "images/image_decoder.h"

struct ZVImageIndexedBitmap;
class ZVImageRowWatcher;

// The density option of export: bit 0 of flags says a density (dots per inch) is given.
struct ZVImageDensity
{
    uint32_t flags;
    double density;
};

class ZVPNGDecoder : public ZVImageDecoder
{
public:
    void *png = nullptr;      // the libpng read structure
    void *info = nullptr;     // and its info and end-info structures
    void *end_info = nullptr;
    int32_t bit_depth = 0;
    int32_t colour_type = 0;

    explicit ZVPNGDecoder(ZVStreamHandle *stream) : ZVImageDecoder(stream) {}
    ~ZVPNGDecoder() override;
    ZVImageFormat GetFormat() override { return kZVImageFormatPNG; }
    bool ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y, ZVStringRef &r_name,
                    uint32_t &r_frame_count) override;
    bool ReadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;
};

// Both writers report the bytes they passed to the stream; on failure nothing is reported.
bool ZVPNGEncodeBitmap(const ZVImageBitmap *bitmap, const ZVImageDensity *density, ZVStreamHandle *stream,
                       uint32_t &r_bytes_written);
// The true-colour writer alone, telling the watcher (when given) of each row before reading it.
bool ZVPNGEncodeTrueColour(const ZVImageBitmap *bitmap, const ZVImageDensity *density, ZVImageRowWatcher *watcher,
                           ZVStreamHandle *stream, uint32_t &r_bytes_written);
bool ZVPNGEncodeIndexed(const ZVImageIndexedBitmap *indexed, const ZVImageDensity *density, ZVStreamHandle *stream,
                        uint32_t &r_bytes_written);
// The size from the header of PNG bytes in memory; false when it does not fit 16 bits.
bool ZVPNGGetSizeFromMemory(const uint8_t *bytes, uint32_t length, int16_t &r_width, int16_t &r_height);
