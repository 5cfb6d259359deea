// The netpbm (P1 to P6), XBM, XPM and X window dump decoders, and the binary PPM and PBM
// writers. Each decoder reads its stream through a buffer of its own and makes one frame.
#pragma once

#include <cstdint>

#include "images/image_decoder.h"
#include "images/pixel_rows.h"

class ZVTextImageDecoder : public ZVImageDecoder
{
public:
    ZVByteReader *reader = nullptr;

    explicit ZVTextImageDecoder(ZVStreamHandle *stream) : ZVImageDecoder(stream) {}
    ~ZVTextImageDecoder() override;
    bool ReadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;

protected:
    bool StartReading();
    // Fills the bitmap of the header's size.
    virtual bool ReadPixels(ZVImageBitmap *bitmap) = 0;
};

class ZVNetPBMDecoder : public ZVTextImageDecoder
{
public:
    uint8_t kind = 0; // 1 to 6
    int32_t maximum = 1;

    explicit ZVNetPBMDecoder(ZVStreamHandle *stream) : ZVTextImageDecoder(stream) {}
    ZVImageFormat GetFormat() override { return kZVImageFormatNetPBM; }
    bool ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y, ZVStringRef &r_name,
                    uint32_t &r_frame_count) override;

protected:
    bool ReadPixels(ZVImageBitmap *bitmap) override;
};

class ZVXBMDecoder : public ZVTextImageDecoder
{
public:
    char line[128];
    uint32_t at = 0; // where the numbers continue in the line

    explicit ZVXBMDecoder(ZVStreamHandle *stream) : ZVTextImageDecoder(stream) {}
    ZVImageFormat GetFormat() override { return kZVImageFormatXBM; }
    bool ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y, ZVStringRef &r_name,
                    uint32_t &r_frame_count) override;

protected:
    bool ReadPixels(ZVImageBitmap *bitmap) override;
};

class ZVXPMDecoder : public ZVTextImageDecoder
{
public:
    char *line = nullptr; // 2048 bytes
    uint32_t chars_per_pixel = 0, colour_count = 0;
    // The keys, chars_per_pixel bytes each, and their colours; sorted holds the entries in the
    // order of their keys, so that keys of any length are told apart.
    uint8_t *keys = nullptr;
    uint32_t *colours = nullptr;
    uint32_t *sorted = nullptr;

    explicit ZVXPMDecoder(ZVStreamHandle *stream) : ZVTextImageDecoder(stream) {}
    ~ZVXPMDecoder() override;
    ZVImageFormat GetFormat() override { return kZVImageFormatXPM; }
    bool ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y, ZVStringRef &r_name,
                    uint32_t &r_frame_count) override;

protected:
    bool ReadPixels(ZVImageBitmap *bitmap) override;
};

class ZVXWDDecoder : public ZVTextImageDecoder
{
public:
    uint32_t header[25];

    explicit ZVXWDDecoder(ZVStreamHandle *stream) : ZVTextImageDecoder(stream) {}
    ZVImageFormat GetFormat() override { return kZVImageFormatXWD; }
    bool ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y, ZVStringRef &r_name,
                    uint32_t &r_frame_count) override;

protected:
    bool ReadPixels(ZVImageBitmap *bitmap) override;
};

// Decodes a netpbm stream; the caller owns the bitmap.
bool ZVNetPBMDecode(ZVStreamHandle *stream, ZVImageBitmap *&r_bitmap);
// Binary PPM of the colours; binary PBM with black where alpha is above 0.
bool ZVPPMEncodeBitmap(const ZVImageBitmap *bitmap, ZVStreamHandle *stream, uint32_t &r_bytes_written);
bool ZVPBMEncodeMask(const ZVImageBitmap *bitmap, ZVStreamHandle *stream, uint32_t &r_bytes_written);
