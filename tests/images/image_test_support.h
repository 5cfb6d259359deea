// Small helpers of the image tests: bitmaps made from pixel lists, and their pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "images/image_bitmap.h"

// A bitmap holding the pixels row by row, its flags rescanned.
inline ZVImageBitmap *MakeBitmap(uint32_t width, uint32_t height, const std::vector<uint32_t> &pixels)
{
    ZVImageBitmap *bitmap = nullptr;
    EXPECT_TRUE(ZVImageBitmapCreate(width, height, bitmap));
    for (uint32_t i = 0; i < width * height && i < pixels.size(); i++)
        ZVImageBitmapSetPixel(bitmap, i % width, i / width, pixels[i]);
    ZVImageBitmapCheckTransparency(bitmap);
    return bitmap;
}

inline std::vector<uint32_t> PixelsOf(const ZVImageBitmap *bitmap)
{
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < bitmap->height; y++)
        for (uint32_t x = 0; x < bitmap->width; x++)
            pixels.push_back(ZVImageBitmapGetPixel(bitmap, x, y));
    return pixels;
}
