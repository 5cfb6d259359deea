// Decodes arbitrary bytes through the decoder their first bytes name (and BMP bytes again as a
// bare bitmap), then runs the decoded bitmap through the reductions, a scale and a rotation:
// every read must stay within the bytes and the bitmap, and every failure must come back as
// false. Each input is decoded as it is and again with the checksums of its PNG chunks made
// right, so that mutations reach past them.

#include "foundation/foundation.h"
#include "system/stream.h"
#include "images/bmp_codec.h"
#include "graphics/image_bitmap.h"
#include "images/image_decoder.h"
#include "images/image_transform.h"
#include "images/jpeg_codec.h"
#include "images/png_codec.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Larger images decode correctly too but make each run slow.
constexpr uint64_t kFuzzMaximumPixels = 1u << 20;

void Exercise(ZVImageBitmap *bitmap)
{
    volatile uint32_t sum = 0;
    for (uint32_t y = 0; y < bitmap->height; y++)
        for (uint32_t x = 0; x < bitmap->width; x++)
            sum = sum + ZVImageBitmapRow(bitmap, y)[x];
    ZVImageIndexedBitmap *indexed;
    if (ZVImageBitmapReduceExact(bitmap, indexed))
    {
        ZVImageBitmap *back;
        if (!ZVImageIndexedBitmapToBitmap(indexed, back))
            abort(); // an exact palette always expands
        ZVImageBitmapFree(back);
        ZVImageIndexedBitmapFree(indexed);
    }
    if (uint64_t(bitmap->width) * bitmap->height > 4096)
        return;
    ZVImageBitmap *scaled, *rotated;
    if (ZVImageBitmapScale(bitmap, bitmap->width + 3, bitmap->height / 2 + 1, uint32_t(bitmap->width % 3), scaled))
        ZVImageBitmapFree(scaled);
    if (ZVImageBitmapRotate(bitmap, int32_t(bitmap->height * 37 % 360), bitmap->width % 2 == 0, 0, rotated))
        ZVImageBitmapFree(rotated);
}

// Rewrites the checksum of every whole chunk after the signature.
bool FixChunkChecksums(std::vector<uint8_t> &bytes)
{
    bool changed = false;
    size_t at = 8;
    while (bytes.size() >= 12 && at <= bytes.size() - 12)
    {
        uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length > bytes.size() - at - 12)
            break;
        uint32_t crc = uint32_t(crc32(0, bytes.data() + at + 4, uInt(length + 4)));
        uint8_t *place = bytes.data() + at + 8 + length;
        const uint8_t fixed[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
        changed |= memcmp(place, fixed, 4) != 0;
        memcpy(place, fixed, 4);
        at += 12 + size_t(length);
    }
    return changed;
}

void Decode(const uint8_t *data, size_t size)
{
    int16_t width16, height16;
    ZVPNGGetSizeFromMemory(data, uint32_t(size), width16, height16);
    ZVJPEGGetSizeFromMemory(data, uint32_t(size), width16, height16);
    ZVStreamHandle *stream = ZVMemoryStreamCreate(data, uint32_t(size));
    if (stream == nullptr)
        return;
    ZVImageDecoder *decoder;
    if (ZVImageDecoderCreateForStream(stream, decoder))
    {
        uint32_t width, height;
        ZVImageFrame *frames;
        uint32_t count;
        if (ZVImageDecoderGetSize(decoder, width, height) && uint64_t(width) * height <= kFuzzMaximumPixels &&
            ZVImageDecoderTakeFrames(decoder, frames, count))
        {
            for (uint32_t i = 0; i < count; i++)
            {
                if (frames[i].bitmap->width != width || frames[i].bitmap->height != height)
                    abort();
                Exercise(frames[i].bitmap);
            }
            ZVImageFramesFree(frames, count);
        }
        ZVImageDecoderDestroy(decoder);
    }
    ZVStreamRelease(stream);
    // The same bytes after a BMP file header, as the clipboard hands bitmaps over.
    if (size > 14 && data[0] == 'B' && data[1] == 'M' && (stream = ZVMemoryStreamCreate(data + 14, uint32_t(size - 14))))
    {
        ZVImageBitmap *bitmap;
        uint32_t width, height;
        ZVDIBDecoder probe(stream);
        bool small = ZVImageDecoderGetSize(&probe, width, height) && uint64_t(width) * height <= kFuzzMaximumPixels;
        if (small && stream->Seek(0, kZVStreamSeekFromStart) && ZVDIBDecode(stream, bitmap))
            ZVImageBitmapFree(bitmap);
        ZVStreamRelease(stream);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialized = ZVFoundationInitialize();
    if (!initialized || size > UINT32_MAX / 2)
        return 0;
    Decode(data, size);
    std::vector<uint8_t> fixed(data, data + size);
    if (FixChunkChecksums(fixed))
        Decode(fixed.data(), fixed.size());
    return 0;
}
