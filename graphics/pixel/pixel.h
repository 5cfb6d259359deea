// Packed-pixel arithmetic on 32-bit premultiplied ARGB words (alpha in bits 24-31, red 16-23,
// green 8-15, blue 0-7), and the engine's table of per-pixel blends, one per ink. The arithmetic
// works on two channels at once: the low pair (red and blue, word & 0x00FF00FF) and the high pair
// (alpha and green, (word >> 8) & 0x00FF00FF) are each multiplied as two 16-bit lanes of one
// word, which stay apart as long as a lane stays at or below 65535 (at most 65025 for valid
// premultiplied input). Everything here is pure: no state, no allocation, no failure.
#pragma once

#include <cstdint>

// round(t / 255) for t in 0..65535, exact over the whole range.
inline uint32_t ZVPixelDiv255(uint32_t t)
{
    t += 128;
    return (t + (t >> 8)) >> 8;
}

// ZVPixelDiv255 in both lanes of a pair product at once.
inline uint32_t ZVPixelPairDiv255(uint32_t pair)
{
    uint32_t t = pair + 0x00800080;
    return ((t + ((t >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
}

// Every channel times a / 255, rounded.
inline uint32_t ZVPixelScale(uint32_t p, uint32_t a)
{
    uint32_t low = (p & 0x00FF00FF) * a, high = ((p >> 8) & 0x00FF00FF) * a;
    return ZVPixelPairDiv255(low) | (ZVPixelPairDiv255(high) << 8);
}

// Every channel (p·a + q·b) / 255 with one rounding; p_c·a + q_c·b must not exceed 65535.
inline uint32_t ZVPixelMix(uint32_t p, uint32_t a, uint32_t q, uint32_t b)
{
    uint32_t low = (p & 0x00FF00FF) * a + (q & 0x00FF00FF) * b;
    uint32_t high = ((p >> 8) & 0x00FF00FF) * a + ((q >> 8) & 0x00FF00FF) * b;
    return ZVPixelPairDiv255(low) | (ZVPixelPairDiv255(high) << 8);
}

// Every channel p_c·q_c / 255, rounded.
inline uint32_t ZVPixelModulate(uint32_t p, uint32_t q)
{
    uint32_t low = (((p >> 16) & 0xFF) * ((q >> 16) & 0xFF)) << 16 | ((p & 0xFF) * (q & 0xFF));
    uint32_t high = ((p >> 24) * (q >> 24)) << 16 | (((p >> 8) & 0xFF) * ((q >> 8) & 0xFF));
    return ZVPixelPairDiv255(low) | (ZVPixelPairDiv255(high) << 8);
}

// Every channel min(p_c + q_c, 255).
inline uint32_t ZVPixelAddSaturated(uint32_t p, uint32_t q)
{
    auto pair = [](uint32_t a, uint32_t b) {
        uint32_t sum = a + b;
        uint32_t carry = sum & 0x01000100;
        return (sum | (carry - (carry >> 8))) & 0x00FF00FF;
    };
    return pair(p & 0x00FF00FF, q & 0x00FF00FF) | (pair((p >> 8) & 0x00FF00FF, (q >> 8) & 0x00FF00FF) << 8);
}

// The unpremultiplied word: an opaque pixel whole, else red, green and blue times 255 / alpha
// (truncated, low 8 bits kept) with a top byte of 0. Alpha is 1..255.
inline uint32_t ZVPixelUnpremultiply(uint32_t p, uint32_t alpha)
{
    if (alpha == 255)
        return p;
    uint32_t red = (((p >> 16) & 0xFF) * 255 / alpha) & 0xFF;
    uint32_t green = (((p >> 8) & 0xFF) * 255 / alpha) & 0xFF;
    uint32_t blue = ((p & 0xFF) * 255 / alpha) & 0xFF;
    return (red << 16) | (green << 8) | blue;
}

// Red, green and blue times alpha / 255, rounded; alpha kept.
inline uint32_t ZVPixelPremultiply(uint32_t pixel)
{
    uint32_t alpha = pixel >> 24;
    if (alpha == 255)
        return pixel;
    return (ZVPixelScale(pixel, alpha) & 0x00FFFFFF) | (alpha << 24);
}

// round(2048·√n) for n = 0..1023.
extern const uint16_t ZVPixelSqrtTable[1024];

// The integer square root of x (0..65535) through the table: floor(√x) for most inputs, one less
// for some.
inline uint32_t ZVPixelSqrt16(uint32_t x)
{
    if (x == 0)
        return 0;
    uint32_t m = 31 - uint32_t(__builtin_clz(x));
    if (m <= 9)
        return ZVPixelSqrtTable[x] >> 11;
    uint32_t k = (m - 9 + 1) / 2;
    return ZVPixelSqrtTable[x >> (2 * k)] >> (11 - k);
}

// (destination, source) → the pixel that replaces the destination.
typedef uint32_t (*ZVPixelBlendFunction)(uint32_t destination, uint32_t source);

// One entry per ink of the script language but "srcBic" and "notSrcBic": entries 0-15 serve inks
// 0-15, entries 16-47 inks 18-49 (entry = ink − 2).
extern const ZVPixelBlendFunction ZVPixelBlendTable[48];
