// The packed-pixel arithmetic, the per-pixel blends of the inks and the span combiners: the
// worked values as one table, and a property check that valid premultiplied input always gives
// valid premultiplied output.
#include "graphics/pixel/pixel.h"
#include "graphics/pixel/span_combiners.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Checks packed 32-bit pixel arithmetic at three levels: the rounding helpers, the blend functions
// that take two pixels, and the combiners that walk rectangles in memory. Worked cases run through
// one parameterised test that picks the function by kind and index. A generator with a fixed seed
// then feeds valid premultiplied pixels to the tables and checks properties that should hold for
// all of them. The pixel helpers at the top are shared by both approaches.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Prints alpha, red, green and blue in decimal, so a failed comparison shows which channel is off.
std::string Text(uint32_t p)
{
    char text[32];
    snprintf(text, sizeof text, "(%u, %u, %u, %u)", p >> 24, (p >> 16) & 255, (p >> 8) & 255, p & 255);
    return text;
}

enum Kind
{
    kBlend,    // ZVPixelBlendTable entry
    kAlphaRow, // alpha-destination combiner of an ink
    kOpaqueRow,
    kStraight,
};

// One row of the table. The index selects an entry in the table that the kind names and is ignored
// for kStraight; the opacity is ignored for kBlend, whose functions take no such argument.
struct WorkedCase
{
    // Also becomes part of the test's name once everything but letters and digits is dropped, so
    // names must still differ after that.
    const char *name;
    Kind kind;
    int index;
    uint32_t destination, source;
    uint8_t opacity;
    uint32_t expected;
};

const uint32_t kWhite = Argb(255, 255, 255, 255), kBlack = Argb(255, 0, 0, 0), kGrey = Argb(255, 128, 128, 128);
const uint32_t kDark = Argb(255, 64, 64, 64), kTeal = Argb(255, 51, 102, 153);

// In addOver 128 + 128 = 256 wraps to 0, where addpin stops at 255. The subtracting inks take
// destination from source: 16 - 32 wraps to 240 in subOver, while 10 - 20 stops at 0 in subPin.
// The two cases at opacity 60 differ by one in red. Scaling first rounds twice: 197 · 60 / 255
// gives 46 and 96 · 195 / 255 gives 73, together 119. Mixing rounds the sum once: (11820 + 18720)
// / 255 gives 120.
const WorkedCase kWorkedCases[] = {
    {"srcXor", kBlend, 6, kTeal, kWhite, 255, Argb(255, 204, 153, 102)},
    {"addOver", kBlend, 18, kGrey, kGrey, 255, kBlack},
    {"addpin", kBlend, 17, kGrey, kGrey, 255, kWhite},
    {"blend white over black", kBlend, 16, kBlack, kWhite, 255, Argb(255, 127, 127, 127)},
    {"blend black over white", kBlend, 16, kWhite, kBlack, 255, Argb(255, 127, 127, 127)},
    {"clear half grey", kBlend, 0, kTeal, Argb(128, 128, 128, 128), 255, Argb(255, 25, 51, 76)},
    {"transparent opaque black", kBlend, 20, kWhite, kBlack, 255, kBlack},
    {"transparent translucent black", kBlend, 20, kWhite, Argb(128, 0, 0, 0), 255, kWhite},
    {"srcCopy translucent black", kBlend, 3, kWhite, Argb(128, 0, 0, 0), 255, Argb(255, 127, 127, 127)},
    {"subPin", kBlend, 19, Argb(255, 20, 100, 30), Argb(255, 10, 200, 10), 255, Argb(255, 0, 100, 0)},
    {"subOver wraps", kBlend, 22, Argb(255, 32, 32, 32), Argb(255, 16, 16, 16), 255, Argb(255, 240, 240, 240)},
    {"legacy keeps dst under a clear source", kBlend, 9, kTeal, 0, 255, kTeal},
    {"legacy takes src over a clear destination", kBlend, 9, 0, Argb(90, 10, 20, 30), 255, Argb(90, 10, 20, 30)},
    {"blendClear", kBlend, 24, kTeal, kWhite, 255, 0},
    {"blendSrc", kBlend, 25, kTeal, Argb(9, 1, 2, 3), 255, Argb(9, 1, 2, 3)},
    {"blendDst", kBlend, 26, kTeal, Argb(9, 1, 2, 3), 255, kTeal},
    {"blendMultiply", kBlend, 37, kGrey, kGrey, 255, kDark},
    {"blendDifference", kBlend, 46, kDark, kWhite, 255, Argb(255, 191, 191, 191)},
    {"blendSoftLight grey", kBlend, 45, kDark, kGrey, 255, kDark},
    {"blendSoftLight white", kBlend, 45, kDark, kWhite, 255, Argb(255, 127, 127, 127)},
    // Soft light's third branch: a light source over a very dark channel stays at 0, never below.
    {"blendSoftLight dark channel", kBlend, 45, Argb(255, 10, 10, 10), kWhite, 255, Argb(255, 0, 0, 0)},
    // 2·dc = da: the second formula, which agrees with the first there.
    {"overlay at the boundary", kBlend, 39, Argb(200, 100, 100, 100), Argb(255, 77, 77, 77), 255,
     Argb(255, 77, 77, 77)},
    {"hard light at the boundary", kBlend, 44, Argb(255, 77, 77, 77), Argb(200, 100, 100, 100), 255,
     Argb(255, 77, 77, 77)},
    {"source-over scales first", kAlphaRow, 3, Argb(164, 96, 13, 133), Argb(255, 197, 95, 77), 60,
     Argb(185, 119, 32, 120)},
    {"blendSrc blends, then mixes", kAlphaRow, 27, Argb(164, 96, 13, 133), Argb(255, 197, 95, 77), 60,
     Argb(185, 120, 32, 120)},
    {"srcXor opaque row", kOpaqueRow, 6, Argb(255, 36, 7, 25), Argb(164, 154, 0, 117), 255, Argb(255, 143, 7, 120)},
    {"srcXor alpha row", kAlphaRow, 6, Argb(255, 36, 7, 25), Argb(164, 154, 0, 117), 255, Argb(255, 144, 7, 120)},
    {"blendOverlay opaque row", kOpaqueRow, 41, kGrey, kGrey, 255, Argb(0, 128, 128, 128)},
    {"blendOverlay opaque row at 128", kOpaqueRow, 41, kGrey, kGrey, 128, Argb(127, 128, 128, 128)},
    {"blendOverlay alpha row", kAlphaRow, 41, kGrey, kGrey, 255, kGrey},
    {"source-over skips a source of 0", kAlphaRow, 29, kTeal, 0, 77, kTeal},
    {"opacity 0 changes nothing", kOpaqueRow, 12, kTeal, kWhite, 0, kTeal},
    {"straight over", kStraight, 0, kBlack, Argb(128, 255, 255, 255), 255, kGrey},
    {"straight over at 128", kStraight, 0, kBlack, Argb(128, 255, 255, 255), 128, kDark},
    {"straight over a clear source", kStraight, 0, kTeal, Argb(0, 255, 255, 255), 255, kTeal},
};

class WorkedValue : public ::testing::TestWithParam<WorkedCase>
{
};

TEST_P(WorkedValue, MatchesTheTable)
{
    const WorkedCase &c = GetParam();
    // Copies, because the combiners write their result over the destination.
    uint32_t destination = c.destination, source = c.source;
    switch (c.kind)
    {
    case kBlend:
        destination = ZVPixelBlendTable[c.index](destination, source);
        break;
    case kAlphaRow:
        // Both strides are 4 bytes, followed by width 1 and height 1: a rectangle of a single
        // pixel.
        ZVSurfaceCombinerAlphaTable[c.index](&destination, 4, &source, 4, 1, 1, c.opacity);
        break;
    case kOpaqueRow:
        ZVSurfaceCombinerOpaqueTable[c.index](&destination, 4, &source, 4, 1, 1, c.opacity);
        break;
    case kStraight:
        ZVSurfaceCombineStraightOver(&destination, 4, &source, 4, 1, 1, c.opacity);
        break;
    }
    EXPECT_EQ(Text(destination), Text(c.expected));
}

// GoogleTest accepts only letters, digits and underscores in these names, so spaces and commas are
// removed.
INSTANTIATE_TEST_SUITE_P(Pixels, WorkedValue, ::testing::ValuesIn(kWorkedCases),
                         [](const ::testing::TestParamInfo<WorkedCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p != 0; p++)
                                 if (isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// A small deterministic generator of valid premultiplied pixels, the extremes often.
struct Pixels
{
    // The fixed start gives the same sequence in each run, so a failure can be repeated.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    // A linear congruential step modulo 2^64. The low bits of such a generator repeat quickly, so
    // the upper 31 are returned.
    uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    }
    // One draw in eight gives 0, one gives the limit, and the rest spread over 0 to limit
    // inclusive. The + 1 also keeps the remainder defined when the limit is 0.
    uint32_t Channel(uint32_t limit)
    {
        uint32_t pick = Next() % 8;
        return pick == 0 ? 0 : pick == 1 ? limit : Next() % (limit + 1);
    }
    uint32_t Pixel()
    {
        // Alpha is drawn first and then limits the colours, as a premultiplied channel may not
        // exceed its alpha.
        uint32_t a = Channel(255);
        return Argb(a, Channel(a), Channel(a), Channel(a));
    }
};

// A premultiplied pixel is valid when no colour channel is greater than alpha; alpha 0 therefore
// allows only 0.
bool Valid(uint32_t p)
{
    uint32_t a = p >> 24;
    return ((p >> 16) & 255) <= a && ((p >> 8) & 255) <= a && (p & 255) <= a;
}
} // namespace

TEST(PixelArithmetic, RoundingAndRoots)
{
    struct Case
    {
        uint32_t in, div255, sqrt;
    };
    // The pairs sit on either side of a step: 127 / 255 rounds to 0 and 128 / 255 to 1, and the
    // root goes from 31 to 32 at 1024 = 32².
    static const Case kCases[] = {{0, 0, 0}, {127, 0, 11}, {128, 1, 11}, {1023, 4, 31}, {1024, 4, 32}, {65025, 255, 254}};
    for (const Case &c : kCases)
    {
        EXPECT_EQ(ZVPixelDiv255(c.in), c.div255) << c.in;
        EXPECT_EQ(ZVPixelSqrt16(c.in), c.sqrt) << c.in;
    }
    // Exact rounding over the whole range, and the packed form agrees in both lanes.
    for (uint32_t t = 0; t <= 65535; t++)
    {
        // Adding half the divisor before an integer division rounds to nearest: t = 127 gives 509
        // / 510 = 0, and t = 128 gives 511 / 510 = 1.
        ASSERT_EQ(ZVPixelDiv255(t), (2 * t + 255) / 510) << t;
        // 65025 is 255 · 255, the largest product of two channels. Above it the unsigned 65025 - t
        // would wrap. The lanes run in opposite directions, so a carry from the low one into the
        // high one would show.
        if (t <= 65025)
            ASSERT_EQ(ZVPixelPairDiv255(t << 16 | (65025 - t)), ZVPixelDiv255(t) << 16 | ZVPixelDiv255(65025 - t));
    }
    EXPECT_EQ(ZVPixelSqrtTable[6], 5017);
    EXPECT_EQ(ZVPixelSqrtTable[1023], 65504);
    // Alpha 200 + 100 and blue 255 + 1 both stop at 255, while green 3 + 4 = 7 shows that blue
    // does not carry into it.
    EXPECT_EQ(Text(ZVPixelAddSaturated(Argb(200, 100, 3, 255), Argb(100, 100, 4, 1))), Text(Argb(255, 200, 7, 255)));
    // 64 · 255 / 128 is 127.5 and comes out as 127, so the division rounds down. The top byte of
    // the result is 0, not the alpha.
    EXPECT_EQ(ZVPixelUnpremultiply(Argb(128, 64, 0, 128), 128), 0x007F00FFu);
}

TEST(PixelBlends, ValidInputGivesValidOutput)
{
    Pixels random;
    for (int i = 0; i < 20000; i++)
    {
        uint32_t destination = random.Pixel(), source = random.Pixel();
        // Drawn like a channel, so opacities 0 and 255 come up often.
        uint8_t opacity = uint8_t(random.Channel(255));
        // The fixed counts here and in the ink loop must not go past the ends of their tables.
        for (int entry = 0; entry < 48; entry++)
        {
            uint32_t result = ZVPixelBlendTable[entry](destination, source);
            ASSERT_TRUE(Valid(result)) << "entry " << entry << ": " << Text(source) << " over " << Text(destination)
                                       << " gives " << Text(result);
        }
        // Only the alpha-destination table is held to this rule. An opaque row can end with alpha
        // 0 over grey, as the worked blendOverlay case does, and Valid would reject that.
        for (int ink = 0; ink < 50; ink++)
        {
            // Each ink starts from a fresh copy, since the combiner overwrites it.
            uint32_t result = destination;
            ZVSurfaceCombinerAlphaTable[ink](&result, 4, &source, 4, 1, 1, opacity);
            ASSERT_TRUE(Valid(result)) << "ink " << ink << " at " << int(opacity) << ": " << Text(source) << " over "
                                       << Text(destination) << " gives " << Text(result);
        }
    }
}

TEST(PixelBlends, LegacyInksKeepEitherSideAlone)
{
    Pixels random;
    for (int i = 0; i < 2000; i++)
    {
        // Setting the lowest alpha bit rules out alpha 0. Alpha can only grow by this, so the
        // pixel stays valid.
        uint32_t pixel = random.Pixel() | 0x01000000;
        for (int entry = 0; entry < 24; entry++)
        {
            // Entry 3 is exempt; the other entries below 24 must all pass both checks.
            if (entry == 3)
                continue;
            // A clear pixel on either side must return the other one bit for bit, with no rounding
            // loss.
            EXPECT_EQ(ZVPixelBlendTable[entry](pixel, 0), pixel) << entry;
            EXPECT_EQ(ZVPixelBlendTable[entry](0, pixel), pixel) << entry;
        }
    }
}

TEST(SpanCombiners, WalkRectanglesByStride)
{
    // A 3 × 2 source laid out bottom-up (negative stride) over a 4 × 3 destination's corner.
    uint32_t destination[12], source[6];
    // Each pixel gets its own value, so a misplaced row or column shows in the comparisons.
    for (uint32_t i = 0; i < 12; i++)
        destination[i] = Argb(255, i, i, i);
    for (uint32_t i = 0; i < 6; i++)
        source[i] = Argb(255, 100 + i, 0, 0);
    uint32_t before[12];
    memcpy(before, destination, sizeof before);
    // Strides count bytes: 16 is one destination row of four pixels, and -12 steps back one source
    // row of three. Starting at source + 3, the bottom row of the rectangle in memory is read
    // first, so destination row 0 gets elements 3 to 5 and row 1 gets 0 to 2.
    ZVSurfaceCombinerOpaqueTable[27](destination, 16, source + 3, -12, 3, 2, 255);
    EXPECT_EQ(destination[0], source[3]);
    EXPECT_EQ(destination[2], source[5]);
    EXPECT_EQ(destination[4], source[0]);
    // Element 3 lies just right of the rectangle and element 8 just below it; both must be
    // untouched.
    EXPECT_EQ(destination[3], before[3]);
    EXPECT_EQ(destination[8], before[8]);

    // Width or height 0 changes nothing; "srcBic" and "notSrcBic" are "srcAndReverse" and "srcAnd".
    memcpy(destination, before, sizeof before);
    // First an empty width, then an empty height, each with the other dimension still non-zero.
    ZVSurfaceCombinerAlphaTable[6](destination, 16, source, 12, 0, 2, 255);
    ZVSurfaceCombinerAlphaTable[6](destination, 16, source, 12, 3, 0, 255);
    EXPECT_EQ(memcmp(destination, before, sizeof before), 0);
    Pixels random;
    for (int i = 0; i < 500; i++)
    {
        uint32_t d = random.Pixel(), s = random.Pixel();
        uint8_t opacity = uint8_t(random.Channel(255));
        for (const ZVSurfaceCombiner *table : {ZVSurfaceCombinerAlphaTable, ZVSurfaceCombinerOpaqueTable})
        {
            // The opaque table expects a destination without transparency, so alpha is forced to
            // 255 for it. Both inks of the pair start from this same pixel.
            uint32_t bic = d | (table == ZVSurfaceCombinerOpaqueTable ? 0xFF000000 : 0), reverse = bic;
            table[16](&bic, 4, &s, 4, 1, 1, opacity);
            table[2](&reverse, 4, &s, 4, 1, 1, opacity);
            EXPECT_EQ(bic, reverse);
            uint32_t not_bic = d, and_ = d;
            table[17](&not_bic, 4, &s, 4, 1, 1, opacity);
            table[1](&and_, 4, &s, 4, 1, 1, opacity);
            // The results are compared as whole words, so alpha has to agree as well as the
            // colours.
            EXPECT_EQ(not_bic, and_);
        }
    }
}
