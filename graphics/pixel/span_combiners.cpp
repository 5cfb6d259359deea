// The span combiners: each row of the two tables is one loop over the rectangle with its ink's
// formula inline (a template over the formula), storing the blend at full opacity and mixing it
// with the old pixel by the opacity otherwise.
#include "graphics/pixel/span_combiners.h"

#include "graphics/pixel/blend_formulas.h"

#include <cstring>

using namespace zv_pixel;

namespace
{
// Each combiner is one instantiation of Combine or one of the two hand-written over functions, and
// all of them go through Walk, which reads a destination and a source word, calls the step and
// stores the result in place. Combine takes any blend formula and applies the opacity afterwards
// as a mix with the old pixel, while the over functions fold the opacity into the source first.
// The two tables hold the same inks in the same order; the opaque one uses shorter formulas that
// take the destination alpha as 255.
typedef uint32_t (*Blend)(uint32_t destination, uint32_t source);

// Walks the rectangle, handing each source and destination pixel to the step.
template <typename Step>
inline void Walk(void *destination, int32_t destination_stride, const void *source, int32_t source_stride,
                 uint32_t width, uint32_t height, Step step)
{
    // Strides count bytes and may be negative, so rows advance on byte pointers and are cast to
    // pixel words only inside a row.
    uint8_t *d_row = static_cast<uint8_t *>(destination);
    const uint8_t *s_row = static_cast<const uint8_t *>(source);
    for (uint32_t y = 0; y < height; y++, d_row += destination_stride, s_row += source_stride)
    {
        uint32_t *d = reinterpret_cast<uint32_t *>(d_row);
        const uint32_t *s = reinterpret_cast<const uint32_t *>(s_row);
        // Each pixel is read before it is stored, so source and destination may be the same
        // rectangle; with a partial overlap, later steps would read pixels already blended.
        for (uint32_t x = 0; x < width; x++)
            d[x] = step(d[x], s[x]);
    }
}

template <Blend blend>
void Combine(void *destination, int32_t destination_stride, const void *source, int32_t source_stride,
             uint32_t width, uint32_t height, uint8_t opacity)
{
    if (opacity == 0)
        return;
    // Mixing at weight 255 would give the blend back unchanged, so full opacity stores it
    // directly.
    if (opacity == 255)
    {
        Walk(destination, destination_stride, source, source_stride, width, height,
             [](uint32_t d, uint32_t s) { return blend(d, s); });
        return;
    }
    uint32_t o = opacity;
    // The weights add up to 255, so a lane stays at or below 65025 as ZVPixelMix requires. At
    // opacity 128, a blended channel of 200 over an old 100 gives (200·128 + 100·127) / 255 = 150.
    Walk(destination, destination_stride, source, source_stride, width, height,
         [o](uint32_t d, uint32_t s) { return ZVPixelMix(blend(d, s), o, d, 255 - o); });
}

// The opaque-destination forms of the Porter-Duff and arithmetic inks.
inline uint32_t OpaqueDstIn(uint32_t d, uint32_t s) { return ZVPixelScale(d, Alpha(s)); }
inline uint32_t OpaqueDstOut(uint32_t d, uint32_t s) { return ZVPixelScale(d, 255 - Alpha(s)); }
// The full formula scales the source by the destination alpha, which is 1 here. The plain sum
// cannot carry into the next channel: a premultiplied source channel is at most Alpha(s) and the
// scaled destination at most 255 − Alpha(s).
inline uint32_t OpaqueSrcAtop(uint32_t d, uint32_t s) { return s + ZVPixelScale(d, 255 - Alpha(s)); }
// The source × (1 − destination alpha) term drops out, and for premultiplied input the two rounded
// parts together never exceed the destination channel, so they add without a carry.
inline uint32_t OpaqueMultiply(uint32_t d, uint32_t s)
{
    return ZVPixelScale(d, 255 - Alpha(s)) + ZVPixelModulate(s, d);
}
} // namespace

void ZVSurfaceCombineSourceOver(void *destination, int32_t destination_stride, const void *source,
                                int32_t source_stride, uint32_t width, uint32_t height, uint8_t opacity)
{
    if (opacity == 0)
        return;
    uint32_t o = opacity;
    Walk(destination, destination_stride, source, source_stride, width, height, [o](uint32_t d, uint32_t s) {
        if (s == 0)
            return d;
        // Scaling the source first makes its alpha carry the opacity, so one blend is enough:
        // opaque white at 128 becomes 0x80808080, and over opaque black the result is 0xFF808080.
        if (o != 255)
            s = ZVPixelScale(s, o);
        return s + ZVPixelScale(d, 255 - Alpha(s));
    });
}

void ZVSurfaceCombineStraightOver(void *destination, int32_t destination_stride, const void *source,
                                  int32_t source_stride, uint32_t width, uint32_t height, uint8_t opacity)
{
    if (opacity == 0)
        return;
    uint32_t o = opacity;
    Walk(destination, destination_stride, source, source_stride, width, height, [o](uint32_t d, uint32_t s) {
        uint32_t sa = Alpha(s);
        if (sa == 0)
            return d;
        // The weight of the source is its alpha times the opacity: 128 and 128 give 64.
        uint32_t m = o == 255 ? sa : ZVPixelDiv255(sa * o);
        // Alpha is blended as if the source channel were 255, so an opaque destination stays at
        // 255.
        uint32_t result = ZVPixelDiv255(m * 255 + (255 - m) * Alpha(d)) << 24;
        // Blue, green and red in turn. Multiplying the straight colour by m premultiplies it in
        // the same step: m = 64, source 200 and destination 100 give (12800 + 19100) / 255 = 125.
        for (int shift = 0; shift < 24; shift += 8)
            result |= ZVPixelDiv255(m * ((s >> shift) & 0xFF) + (255 - m) * ((d >> shift) & 0xFF)) << shift;
        return result;
    });
}

// Indexed by the ink itself, so the order is fixed by the ink numbers. Unlike ZVPixelBlendTable
// there is no gap: entries 16 and 17 reuse the formulas of entries 2 and 1.
const ZVSurfaceCombiner ZVSurfaceCombinerAlphaTable[50] = {
    Combine<Legacy<OpClear>>,        Combine<Legacy<OpAnd>>,          Combine<Legacy<OpAndReverse>>,
    ZVSurfaceCombineSourceOver,      Combine<Legacy<OpNotAnd>>,       Combine<Legacy<OpNoop>>,
    Combine<Legacy<OpXor>>,          Combine<Legacy<OpOr>>,           Combine<Legacy<OpNotOrReverse>>,
    Combine<Legacy<OpNotXor>>,       Combine<Legacy<OpReverse>>,      Combine<Legacy<OpOrReverse>>,
    Combine<Legacy<OpNotCopy>>,      Combine<Legacy<OpNotOr>>,        Combine<Legacy<OpNotAndReverse>>,
    Combine<Legacy<OpSet>>,          Combine<Legacy<OpAndReverse>>,   Combine<Legacy<OpAnd>>,
    Combine<Legacy<OpBlend>>,        Combine<Legacy<OpAddPin>>,       Combine<Legacy<OpAddOver>>,
    Combine<Legacy<OpSubPin>>,       Combine<Legacy<OpTransparent>>,  Combine<Legacy<OpAddMax>>,
    Combine<Legacy<OpSubOver>>,      Combine<Legacy<OpAdMin>>,        Combine<BlendClear>,
    Combine<BlendSrc>,               Combine<BlendDst>,               ZVSurfaceCombineSourceOver,
    Combine<BlendDstOver>,           Combine<BlendSrcIn>,             Combine<BlendDstIn>,
    Combine<BlendSrcOut>,            Combine<BlendDstOut>,            Combine<BlendSrcAtop>,
    Combine<BlendDstAtop>,           Combine<BlendXor>,               Combine<BlendPlus>,
    Combine<BlendMultiply>,          Combine<BlendScreen>,            Combine<Separable<Overlay>>,
    Combine<Separable<Darken>>,      Combine<Separable<Lighten>>,     Combine<Separable<Dodge>>,
    Combine<Separable<Burn>>,        Combine<Separable<HardLight>>,   Combine<Separable<SoftLight>>,
    Combine<BlendDifference>,        Combine<Separable<Exclusion>>,
};

// With destination alpha at 255 several inks collapse into simpler ones: destination-over keeps
// the destination, source-in stores the source, source-out clears, destination-atop becomes
// destination-in and xor becomes destination-out.
const ZVSurfaceCombiner ZVSurfaceCombinerOpaqueTable[50] = {
    Combine<LegacyOpaque<OpClear>>,       Combine<LegacyOpaque<OpAnd>>,         Combine<LegacyOpaque<OpAndReverse>>,
    ZVSurfaceCombineSourceOver,           Combine<LegacyOpaque<OpNotAnd>>,      Combine<LegacyOpaque<OpNoop>>,
    Combine<LegacyOpaque<OpXor>>,         Combine<LegacyOpaque<OpOr>>,          Combine<LegacyOpaque<OpNotOrReverse>>,
    Combine<LegacyOpaque<OpNotXor>>,      Combine<LegacyOpaque<OpReverse>>,     Combine<LegacyOpaque<OpOrReverse>>,
    Combine<LegacyOpaque<OpNotCopy>>,     Combine<LegacyOpaque<OpNotOr>>,       Combine<LegacyOpaque<OpNotAndReverse>>,
    Combine<LegacyOpaque<OpSet>>,         Combine<LegacyOpaque<OpAndReverse>>,  Combine<LegacyOpaque<OpAnd>>,
    Combine<LegacyOpaque<OpBlend>>,       Combine<LegacyOpaque<OpAddPin>>,      Combine<LegacyOpaque<OpAddOver>>,
    Combine<LegacyOpaque<OpSubPin>>,      Combine<LegacyOpaque<OpTransparent>>, Combine<LegacyOpaque<OpAddMax>>,
    Combine<LegacyOpaque<OpSubOver>>,     Combine<LegacyOpaque<OpAdMin>>,       Combine<BlendClear>,
    Combine<BlendSrc>,                    Combine<BlendDst>,                    ZVSurfaceCombineSourceOver,
    Combine<BlendDst>,                    Combine<BlendSrc>,                    Combine<OpaqueDstIn>,
    Combine<BlendClear>,                  Combine<OpaqueDstOut>,                Combine<OpaqueSrcAtop>,
    Combine<OpaqueDstIn>,                 Combine<OpaqueDstOut>,                Combine<BlendPlus>,
    Combine<OpaqueMultiply>,              Combine<BlendScreen>,                 Combine<SeparableOpaque<Overlay>>,
    Combine<SeparableOpaque<Darken>>,     Combine<SeparableOpaque<Lighten>>,    Combine<SeparableOpaque<Dodge>>,
    Combine<SeparableOpaque<Burn>>,       Combine<SeparableOpaque<HardLight>>,  Combine<SeparableOpaque<SoftLight>>,
    Combine<BlendDifferenceOpaque>,       Combine<SeparableOpaque<Exclusion>>,
};
