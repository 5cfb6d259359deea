// The JPEG codec over libjpeg's version 62 interface: a decoder that turns RGB, grayscale and
// CMYK (Adobe's inverted form too) JPEGs into the engine's 32-bit pixels, applying an embedded
// ICC profile through the display and the Exif orientation, and a baseline writer whose quality
// is the global "jpegquality".
#pragma once

#include <cstdint>

#include "images/image_decoder.h"
#include "images/png_codec.h"

class ZVJPEGDecoder : public ZVImageDecoder
{
public:
    struct State;
    State *state = nullptr; // the library's structure, its error manager and the source
    uint8_t *icc_profile = nullptr;
    uint32_t icc_length = 0;
    uint32_t orientation = 0; // Exif orientation, 0 when none
    bool adobe = false;       // an Adobe marker: CMYK samples are stored inverted

    explicit ZVJPEGDecoder(ZVStreamHandle *stream) : ZVImageDecoder(stream) {}
    ~ZVJPEGDecoder() override;
    ZVImageFormat GetFormat() override { return kZVImageFormatJPEG; }
    bool ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y, ZVStringRef &r_name,
                    uint32_t &r_frame_count) override;
    bool ReadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;
};

// Alpha is dropped; the density option writes dots per inch. The watcher, when given, is told of
// each row before it is read.
bool ZVJPEGEncodeBitmap(const ZVImageBitmap *bitmap, const ZVImageDensity *density, ZVImageRowWatcher *watcher,
                        ZVStreamHandle *stream, uint32_t &r_bytes_written);
// The size from the header of JPEG bytes in memory; false when it does not fit 16 bits.
bool ZVJPEGGetSizeFromMemory(const uint8_t *bytes, uint32_t length, int16_t &r_width, int16_t &r_height);
