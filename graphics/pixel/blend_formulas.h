// The per-pixel formulas of the inks, inline so that the blend table and the span combiners
// share one statement of each and the combiners' loops carry them without a call per pixel.
//
// Legacy inks work on unpremultiplied words: an operation word O is formed channel by channel
// from the source's (S) and destination's (D) words, and the overlap of the two shapes takes O
// while the parts of each outside the other keep their own colour. Porter-Duff and arithmetic
// inks are direct formulas; separable inks combine each colour channel with its own term.
#pragma once

#include "graphics/pixel/pixel.h"

namespace zv_pixel
{
inline uint32_t Alpha(uint32_t p) { return p >> 24; }

// ---- Operation words of the legacy inks (red, green and blue; the alpha byte is ignored) --------

template <typename Channel> inline uint32_t PerChannel(uint32_t s, uint32_t d, Channel channel)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8)
        result |= (channel(int32_t((s >> shift) & 0xFF), int32_t((d >> shift) & 0xFF)) & 0xFF) << shift;
    return result;
}

struct OpClear { static uint32_t Op(uint32_t, uint32_t) { return 0; } };
struct OpAnd { static uint32_t Op(uint32_t s, uint32_t d) { return s & d; } };
struct OpAndReverse { static uint32_t Op(uint32_t s, uint32_t d) { return s & ~d; } };
struct OpNotAnd { static uint32_t Op(uint32_t s, uint32_t d) { return ~s & d; } };
struct OpNoop { static uint32_t Op(uint32_t, uint32_t d) { return d; } };
struct OpXor { static uint32_t Op(uint32_t s, uint32_t d) { return s ^ d; } };
struct OpOr { static uint32_t Op(uint32_t s, uint32_t d) { return s | d; } };
struct OpNotOrReverse { static uint32_t Op(uint32_t s, uint32_t d) { return ~(s | d); } };
struct OpNotXor { static uint32_t Op(uint32_t s, uint32_t d) { return ~(s ^ d); } };
struct OpReverse { static uint32_t Op(uint32_t, uint32_t d) { return ~d; } };
struct OpOrReverse { static uint32_t Op(uint32_t s, uint32_t d) { return s | ~d; } };
struct OpNotCopy { static uint32_t Op(uint32_t s, uint32_t) { return ~s; } };
struct OpNotOr { static uint32_t Op(uint32_t s, uint32_t d) { return ~s | d; } };
struct OpNotAndReverse { static uint32_t Op(uint32_t s, uint32_t d) { return ~(s & d); } };
struct OpSet { static uint32_t Op(uint32_t, uint32_t) { return 0xFFFFFF; } };
struct OpBlend
{
    static uint32_t Op(uint32_t s, uint32_t d) { return PerChannel(s, d, [](int32_t a, int32_t b) { return (a + b) >> 1; }); }
};
struct OpAddPin
{
    static uint32_t Op(uint32_t s, uint32_t d)
    {
        return PerChannel(s, d, [](int32_t a, int32_t b) { return a + b > 255 ? 255 : a + b; });
    }
};
struct OpAddOver
{
    static uint32_t Op(uint32_t s, uint32_t d) { return PerChannel(s, d, [](int32_t a, int32_t b) { return a + b; }); }
};
struct OpSubPin
{
    static uint32_t Op(uint32_t s, uint32_t d)
    {
        return PerChannel(s, d, [](int32_t a, int32_t b) { return a > b ? a - b : 0; });
    }
};
// An opaque source keeps its alpha byte in S, so only a translucent black one equals 0.
struct OpTransparent { static uint32_t Op(uint32_t s, uint32_t d) { return s == 0 ? d : s; } };
struct OpAddMax
{
    static uint32_t Op(uint32_t s, uint32_t d) { return PerChannel(s, d, [](int32_t a, int32_t b) { return a > b ? a : b; }); }
};
struct OpSubOver
{
    static uint32_t Op(uint32_t s, uint32_t d) { return PerChannel(s, d, [](int32_t a, int32_t b) { return a - b; }); }
};
struct OpAdMin
{
    static uint32_t Op(uint32_t s, uint32_t d) { return PerChannel(s, d, [](int32_t a, int32_t b) { return a < b ? a : b; }); }
};

// A legacy ink over a destination with alpha.
template <typename Ink> inline uint32_t Legacy(uint32_t dst, uint32_t src)
{
    uint32_t sa = Alpha(src);
    if (sa == 0)
        return dst;
    uint32_t da = Alpha(dst);
    if (da == 0)
        return src;
    uint32_t s = ZVPixelUnpremultiply(src, sa), d = ZVPixelUnpremultiply(dst, da);
    uint32_t h = ZVPixelDiv255(sa * da);
    uint32_t o = (Ink::Op(s, d) & 0x00FFFFFF) | 0xFF000000;
    return ZVPixelMix(dst, 255 - sa, src, 255 - da) + ZVPixelScale(o, h);
}

// A legacy ink over an opaque destination: one rounding.
template <typename Ink> inline uint32_t LegacyOpaque(uint32_t dst, uint32_t src)
{
    uint32_t sa = Alpha(src);
    if (sa == 0)
        return dst;
    uint32_t o = (Ink::Op(ZVPixelUnpremultiply(src, sa), dst) & 0x00FFFFFF) | 0xFF000000;
    return ZVPixelMix(o, sa, dst, 255 - sa);
}

// ---- Porter-Duff and arithmetic -----------------------------------------------------------------

inline uint32_t BlendClear(uint32_t, uint32_t) { return 0; }
inline uint32_t BlendSrc(uint32_t, uint32_t src) { return src; }
inline uint32_t BlendDst(uint32_t dst, uint32_t) { return dst; }
inline uint32_t BlendSrcOver(uint32_t dst, uint32_t src) { return src + ZVPixelScale(dst, 255 - Alpha(src)); }
inline uint32_t BlendDstOver(uint32_t dst, uint32_t src) { return dst + ZVPixelScale(src, 255 - Alpha(dst)); }
inline uint32_t BlendSrcIn(uint32_t dst, uint32_t src) { return ZVPixelScale(src, Alpha(dst)); }
inline uint32_t BlendDstIn(uint32_t dst, uint32_t src) { return ZVPixelScale(dst, Alpha(src)); }
inline uint32_t BlendSrcOut(uint32_t dst, uint32_t src) { return ZVPixelScale(src, 255 - Alpha(dst)); }
inline uint32_t BlendDstOut(uint32_t dst, uint32_t src) { return ZVPixelScale(dst, 255 - Alpha(src)); }
inline uint32_t BlendSrcAtop(uint32_t dst, uint32_t src) { return ZVPixelMix(src, Alpha(dst), dst, 255 - Alpha(src)); }
inline uint32_t BlendDstAtop(uint32_t dst, uint32_t src) { return ZVPixelMix(src, 255 - Alpha(dst), dst, Alpha(src)); }
inline uint32_t BlendXor(uint32_t dst, uint32_t src) { return ZVPixelMix(src, 255 - Alpha(dst), dst, 255 - Alpha(src)); }
inline uint32_t BlendPlus(uint32_t dst, uint32_t src) { return ZVPixelAddSaturated(src, dst); }
inline uint32_t BlendMultiply(uint32_t dst, uint32_t src)
{
    return ZVPixelMix(src, 255 - Alpha(dst), dst, 255 - Alpha(src)) + ZVPixelModulate(src, dst);
}
inline uint32_t BlendScreen(uint32_t dst, uint32_t src) { return dst + ZVPixelModulate(src, ~dst); }

// ---- Separable inks -----------------------------------------------------------------------------

// Each mode's term for one colour channel; 64-bit, as dodge and burn reach past 32 bits.
struct Overlay
{
    static int64_t Term(int64_t sc, int64_t dc, int64_t sa, int64_t da)
    {
        return 2 * dc < da ? 2 * sc * dc : sa * da - 2 * (da - dc) * (sa - sc);
    }
};
struct Darken
{
    static int64_t Term(int64_t sc, int64_t dc, int64_t sa, int64_t da) { return sc * da < dc * sa ? sc * da : dc * sa; }
};
struct Lighten
{
    static int64_t Term(int64_t sc, int64_t dc, int64_t sa, int64_t da) { return sc * da > dc * sa ? sc * da : dc * sa; }
};
struct Dodge
{
    static int64_t Term(int64_t sc, int64_t dc, int64_t sa, int64_t da)
    {
        if (dc * sa + sc * da < sa * da)
            return sc == sa ? 0 : sa * dc * sa / (sa - sc);
        return sa * da;
    }
};
struct Burn
{
    static int64_t Term(int64_t sc, int64_t dc, int64_t sa, int64_t da)
    {
        if (dc * sa + sc * da > sa * da)
            return sc == 0 ? 0 : sa * (dc * sa + sc * da - sa * da) / sc;
        return 0;
    }
};
struct HardLight
{
    static int64_t Term(int64_t sc, int64_t dc, int64_t sa, int64_t da)
    {
        return 2 * sc < sa ? 2 * sc * dc : sa * da - 2 * (da - dc) * (sa - sc);
    }
};
struct Exclusion
{
    static int64_t Term(int64_t sc, int64_t dc, int64_t sa, int64_t da) { return sc * da + dc * sa - 2 * sc * dc; }
};
struct SoftLight
{
    static int64_t Term(int64_t sc, int64_t dc, int64_t sa, int64_t da)
    {
        if (2 * sc < sa)
            return da == 0 ? 0 : dc * (da * sa + (sa - 2 * sc) * (da - dc)) / da;
        if (8 * dc >= da)
        {
            int64_t r = ZVPixelSqrt16(uint32_t(dc * da));
            return dc * sa + (2 * sc - sa) * (r - dc);
        }
        return dc * (sa * da * da - (3 * da - 8 * dc) * (2 * sc - sa) * (da - dc)) / (da * da);
    }
};

// A channel of t + term over 255; a light source on a very dark channel can bring soft light's
// sum below 0, which is taken as 0.
inline uint32_t SeparableChannel(int64_t sum)
{
    if (sum <= 0)
        return 0;
    return sum >= 65535 ? 255 : ZVPixelDiv255(uint32_t(sum));
}

template <typename Mode> inline uint32_t Separable(uint32_t dst, uint32_t src)
{
    int64_t sa = Alpha(src), da = Alpha(dst);
    uint32_t alpha = uint32_t(sa + da) - ZVPixelDiv255(uint32_t(sa * da));
    uint32_t result = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8)
    {
        int64_t sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
        int64_t t = sc * (255 - da) + dc * (255 - sa);
        result |= SeparableChannel(t + Mode::Term(sc, dc, sa, da)) << shift;
    }
    return result;
}

// The separable formulas on an opaque destination: da is 255, the alpha byte is 0.
template <typename Mode> inline uint32_t SeparableOpaque(uint32_t dst, uint32_t src)
{
    int64_t sa = Alpha(src);
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        int64_t sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
        result |= SeparableChannel(dc * (255 - sa) + Mode::Term(sc, dc, sa, 255)) << shift;
    }
    return result;
}

inline uint32_t DifferenceChannel(int64_t sc, int64_t dc, int64_t sa, int64_t da)
{
    int64_t smaller = sc * da < dc * sa ? sc * da : dc * sa;
    int64_t channel = sc + dc - 2 * int64_t(ZVPixelDiv255(uint32_t(smaller)));
    return uint32_t(channel < 0 ? 0 : channel > 255 ? 255 : channel);
}

inline uint32_t BlendDifference(uint32_t dst, uint32_t src)
{
    uint32_t sa = Alpha(src), da = Alpha(dst);
    uint32_t result = (sa + da - ZVPixelDiv255(sa * da)) << 24;
    for (int shift = 0; shift < 24; shift += 8)
        result |= DifferenceChannel((src >> shift) & 0xFF, (dst >> shift) & 0xFF, sa, da) << shift;
    return result;
}

inline uint32_t BlendDifferenceOpaque(uint32_t dst, uint32_t src)
{
    uint32_t sa = Alpha(src), result = 0;
    for (int shift = 0; shift < 24; shift += 8)
        result |= DifferenceChannel((src >> shift) & 0xFF, (dst >> shift) & 0xFF, sa, 255) << shift;
    return result;
}
} // namespace zv_pixel
