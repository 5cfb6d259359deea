// Packed-pixel arithmetic on 32-bit premultiplied ARGB words (alpha in bits 24-31, red 16-23,
// green 8-15, blue 0-7), shared by the graphics layer and the engine's own compositing.
#pragma once

#include <cstdint>

// round(t / 255) for t in 0..65535, exact over the whole range.
inline uint32_t ZVPixelDiv255(uint32_t t)
{
    t += 128;
    return (t + (t >> 8)) >> 8;
}

// Red, green and blue times alpha / 255, rounded; alpha kept.
inline uint32_t ZVPixelPremultiply(uint32_t pixel)
{
    uint32_t alpha = pixel >> 24;
    if (alpha == 255)
        return pixel;
    uint32_t red = ZVPixelDiv255(((pixel >> 16) & 0xFF) * alpha);
    uint32_t green = ZVPixelDiv255(((pixel >> 8) & 0xFF) * alpha);
    uint32_t blue = ZVPixelDiv255((pixel & 0xFF) * alpha);
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}
