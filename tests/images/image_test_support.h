// Small helpers of the image tests: bitmaps made from pixel lists, and their pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "system/stream.h"
#include "graphics/image_bitmap.h"
#include "images/image_decoder.h"

// A bitmap holding the pixels row by row, its flags rescanned.
inline ZVImageBitmap *MakeBitmap(uint32_t width, uint32_t height, const std::vector<uint32_t> &pixels)
{
    ZVImageBitmap *bitmap = nullptr;
    EXPECT_TRUE(ZVImageBitmapCreate(width, height, bitmap));
    // The loop ends at the shorter of the picture and the list: surplus values are ignored, and an
    // empty list writes nothing, for tests that fill the bitmap themselves. At width 3, index 4
    // lands at (1, 1).
    for (uint32_t i = 0; i < width * height && i < pixels.size(); i++)
        ZVImageBitmapSetPixel(bitmap, i % width, i / width, pixels[i]);
    ZVImageBitmapCheckTransparency(bitmap);
    return bitmap;
}

// Walks in the same order MakeBitmap takes its list, so the result of a transform can be compared
// with a written list by a plain equality.
inline std::vector<uint32_t> PixelsOf(const ZVImageBitmap *bitmap)
{
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < bitmap->height; y++)
        for (uint32_t x = 0; x < bitmap->width; x++)
            pixels.push_back(ZVImageBitmapGetPixel(bitmap, x, y));
    return pixels;
}

inline std::string ReadFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    // The stream buffer iterators keep whitespace bytes. A file that did not open gives an empty
    // string, not a failure.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

// Decodes bytes through the decoder the first bytes name; one frame is expected.
inline bool Decode(const std::string &bytes, ZVImageBitmap *&r_bitmap)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
    ZVImageDecoder *decoder = nullptr;
    ZVImageFrame *frames = nullptr;
    uint32_t count = 0;
    // The chain stops at the first failure, so a decoder that was not created is never asked for
    // frames.
    bool ok = ZVImageDecoderCreateForStream(stream, decoder) && ZVImageDecoderTakeFrames(decoder, frames, count) &&
              count == 1;
    if (ok)
    {
        // The bitmap passes to the caller, who must free it. Clearing the frame's pointer keeps
        // the release of the frames below from taking it too. On failure r_bitmap is left as it
        // was.
        r_bitmap = frames[0].bitmap;
        frames[0].bitmap = nullptr;
    }
    ZVImageFramesFree(frames, count);
    ZVImageDecoderDestroy(decoder);
    ZVStreamRelease(stream);
    return ok;
}

// Compares with a .rgba file; pixels of alpha 0 compare by alpha alone when asked.
inline void ExpectPixels(const ZVImageBitmap *bitmap, const std::string &reference, const std::string &name, bool any_clear)
{
    // A failed ASSERT returns from this helper only; the calling test carries on. The 12 bytes are
    // three 32-bit values: width, height and the largest difference allowed per channel.
    ASSERT_GE(reference.size(), 12u) << name;
    uint32_t header[3];
    memcpy(header, reference.data(), 12);
    ASSERT_EQ(bitmap->width, header[0]) << name;
    ASSERT_EQ(bitmap->height, header[1]) << name;
    // Widening to size_t before multiplying keeps large sides from wrapping. A 2 x 3 reference has
    // 12 + 24 = 36 bytes.
    ASSERT_EQ(reference.size(), 12 + size_t(header[0]) * header[1] * 4) << name;
    const uint8_t *expected = reinterpret_cast<const uint8_t *>(reference.data()) + 12;
    uint32_t wrong = 0;
    for (uint32_t y = 0; y < bitmap->height; y++)
        for (uint32_t x = 0; x < bitmap->width; x++, expected += 4)
        {
            uint32_t p = ZVImageBitmapGetPixel(bitmap, x, y);
            int got[4] = {int(ZVPixelGetRed(p)), int(ZVPixelGetGreen(p)), int(ZVPixelGetBlue(p)), int(ZVPixelGetAlpha(p))};
            bool clear = any_clear && got[3] == 0 && expected[3] == 0;
            // The count rises for each channel out of tolerance, not each pixel. The first three
            // are printed in detail, and the total is checked at the end.
            for (int c = 0; c < 4 && !clear; c++)
                if (std::abs(got[c] - int(expected[c])) > int(header[2]) && wrong++ < 3)
                    ADD_FAILURE() << name << " at " << x << "," << y << " channel " << c << ": " << got[c]
                                  << " expected " << int(expected[c]);
        }
    EXPECT_EQ(wrong, 0u) << name;
}

