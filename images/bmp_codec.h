// The BMP codec: decoders of BMP files and of device-independent bitmaps (BMP without the file
// header, as the clipboard carries them), a BMP writer, and the writers of raw pixel rows and raw
// palette indexes.
#pragma once

#include <cstdint>

#include "images/image_decoder.h"

struct ZVImageIndexedBitmap;

class ZVDIBDecoder : public ZVImageDecoder
{
public:
    uint32_t info_size = 0;
    int32_t info_width = 0, info_height = 0;
    uint16_t bit_count = 0;
    uint32_t compression = 0;
    uint32_t colours_used = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    bool has_alpha_mask = false;
    bool os2 = false;
    bool top_down = false;
    int64_t data_offset = -1; // from the start of the file; none for a bare bitmap
    int64_t start = 0;        // the stream position of the first header byte
    int64_t header_end = 0;   // and the position after the colour table and masks

    explicit ZVDIBDecoder(ZVStreamHandle *stream) : ZVImageDecoder(stream) {}
    ZVImageFormat GetFormat() override { return kZVImageFormatBMP; }
    bool ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y, ZVStringRef &r_name,
                    uint32_t &r_frame_count) override;
    bool ReadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;

protected:
    bool ReadInfoHeader();
};

// The file form: the file header names the hot spot and where the pixel data start.
class ZVBMPDecoder : public ZVDIBDecoder
{
public:
    explicit ZVBMPDecoder(ZVStreamHandle *stream) : ZVDIBDecoder(stream) {}
    bool ReadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y, ZVStringRef &r_name,
                    uint32_t &r_frame_count) override;
};

// Decodes a device-independent bitmap; the caller owns the bitmap.
bool ZVDIBDecode(ZVStreamHandle *stream, ZVImageBitmap *&r_bitmap);

bool ZVBMPEncodeBitmap(const ZVImageBitmap *bitmap, ZVStreamHandle *stream, uint32_t &r_bytes_written);
// Rows of 4 bytes per pixel in the order of the format code: 18 ARGB, 19 ABGR, 20 RGBA, 21 BGRA.
bool ZVRawEncodeBitmap(const ZVImageBitmap *bitmap, ZVStreamHandle *stream, uint32_t format,
                       uint32_t &r_bytes_written);
// Fails when the bitmap does not reduce exactly to 256 colours.
bool ZVRawEncodeBitmapIndexed(const ZVImageBitmap *bitmap, ZVStreamHandle *stream, uint32_t &r_bytes_written);
bool ZVRawEncodeIndexed(const ZVImageIndexedBitmap *indexed, ZVStreamHandle *stream, uint32_t &r_bytes_written);
