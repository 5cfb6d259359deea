// The effects' mask blur and spread: bounds, the identity at radius 0, the spread's ellipse, and
// the bytes of blurred masks judged against numpy's version of the same passes.
#include "gfx_support.h"
#include "mask_reference.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// The mask points into the vector's storage, so the vector must not be resized, and a copy of the
// struct would still point at the original's bytes. The bytes start at zero, and right and bottom
// are exclusive.
struct OwnedMask
{
    std::vector<uint8_t> bytes;
    ZVGfxMask mask = {};
    OwnedMask(int32_t left, int32_t top, uint32_t width, uint32_t height) : bytes(size_t(width) * height)
    {
        mask.pixels = bytes.data();
        mask.left = left, mask.top = top, mask.right = left + int32_t(width), mask.bottom = top + int32_t(height);
        mask.row_bytes = width;
        mask.format = kZVGfxMaskFormat8Bit;
    }
    // Coordinates count from the mask's own corner: with an origin of (10, 20), At(2, 2) is the
    // pixel at (12, 22).
    uint8_t &At(uint32_t x, uint32_t y) { return bytes[size_t(y) * mask.row_bytes + x]; }
};

// Owns the block that the blur allocates and frees it at the end of the scope. Use one instance
// for each blur: a second result would overwrite the only pointer to the first, and a copy would
// free the same block twice.
struct Blurred
{
    // Starts zeroed so that the destructor frees null when the blur is refused or makes no pixels.
    ZVGfxMask mask = {};
    ~Blurred() { free(mask.pixels); }
    uint32_t Width() const { return uint32_t(mask.right - mask.left); }
    uint32_t Height() const { return uint32_t(mask.bottom - mask.top); }
    // Takes the width as the row length, which holds because blurred rows are packed; the bounds
    // test checks that row_bytes equals the width.
    uint8_t At(uint32_t x, uint32_t y) const { return static_cast<uint8_t *>(mask.pixels)[size_t(y) * Width() + x]; }
};
} // namespace

TEST(MaskBlur, BoundsGrowByRadiusAndSpread)
{
    struct Case
    {
        float radius, spread;
        int32_t growth;
    };
    // Growth is the absolute radius rounded up: 2.5 gives 3, 0.3 gives 1 and -4 gives 4. The
    // spread takes its share out of the radius and adds nothing, so 10 grows by 10 with a spread
    // of 0.5 too.
    static const Case kCases[] = {
        {3, 0, 3}, {10, 0.5f, 10}, {2.5f, 0, 3}, {0.3f, 0, 1}, {0, 0, 0}, {-4, 0, 4}, {4, 1, 4},
    };
    // The box runs from (10, 20) to (16, 24), so a radius of 2.5 must give 7, 17, 19 and 27.
    OwnedMask source(10, 20, 6, 4);
    source.At(2, 2) = 255;
    for (const Case &c : kCases)
    {
        Blurred out;
        ASSERT_TRUE(ZVGfxMaskBlur(source.mask, c.radius, c.radius, c.spread, c.spread, out.mask)) << c.radius;
        EXPECT_EQ(out.mask.left, 10 - c.growth) << c.radius;
        EXPECT_EQ(out.mask.top, 20 - c.growth) << c.radius;
        EXPECT_EQ(out.mask.right, 16 + c.growth) << c.radius;
        EXPECT_EQ(out.mask.bottom, 24 + c.growth) << c.radius;
        EXPECT_EQ(out.mask.row_bytes, out.Width()) << c.radius;
        EXPECT_EQ(out.mask.format, kZVGfxMaskFormat8Bit);
        EXPECT_NE(out.mask.pixels, nullptr);
    }
}

// Radii past 16384 (infinity too) stop there, a radius that is not a number counts as 0, and a
// mask that would pass 2^28 pixels is refused before anything is allocated.
TEST(MaskBlur, HugeAndMeaninglessRadiiAreBounded)
{
    struct Case
    {
        float rx, ry;
        bool made;
        int32_t grow_x, grow_y;
    };
    // A single source pixel keeps the allowed cases small: a radius of 16384 along one axis makes
    // 2 × 16384 + 1 = 32769 pixels in one row. With 8192 on both axes it is 16385² = 268468225,
    // just over the limit of 268435456.
    const Case kCases[] = {
        {1e30f, 0, true, 16384, 0},
        {-1e30f, 0, true, 16384, 0},
        {HUGE_VALF, 0, true, 16384, 0},
        {0, 20000, true, 0, 16384},
        {NAN, NAN, true, 0, 0},
        {8192, 8192, false, 0, 0},  // 16385 x 16385 pixels: past 2^28
        {16384, 16384, false, 0, 0},
    };
    OwnedMask source(0, 0, 1, 1);
    source.At(0, 0) = 255;
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.rx) + " " + std::to_string(c.ry));
        Blurred out;
        ASSERT_EQ(ZVGfxMaskBlur(source.mask, c.rx, c.ry, 0, 0, out.mask), c.made);
        if (!c.made)
            continue;
        EXPECT_EQ(out.mask.left, -c.grow_x);
        EXPECT_EQ(out.mask.right, 1 + c.grow_x);
        EXPECT_EQ(out.mask.top, -c.grow_y);
        EXPECT_EQ(out.mask.bottom, 1 + c.grow_y);
    }
}

TEST(MaskBlur, RadiusZeroIsTheIdentityAndEmptySourcesGiveOnlyBounds)
{
    OwnedMask source(0, 0, 5, 3);
    // The factor 37 is odd, so the 15 bytes all differ even after wrapping at 256, and a pixel
    // that moved or was swapped would show.
    for (size_t i = 0; i < source.bytes.size(); i++)
        source.bytes[i] = uint8_t(i * 37);
    Blurred same;
    ASSERT_TRUE(ZVGfxMaskBlur(source.mask, 0, 0, 0, 0, same.mask));
    ASSERT_EQ(same.Width(), 5u);
    ASSERT_EQ(same.Height(), 3u);
    EXPECT_EQ(memcmp(same.mask.pixels, source.bytes.data(), source.bytes.size()), 0);

    // A source without pixels is no failure: the call succeeds, grows the box by 2 on each side
    // and leaves the pixels null, so a caller has to check the pointer as well as the result.
    ZVGfxMask empty = {nullptr, 3, 4, 7, 9, 4, kZVGfxMaskFormat8Bit, false};
    Blurred grown;
    ASSERT_TRUE(ZVGfxMaskBlur(empty, 2, 2, 0, 0, grown.mask));
    EXPECT_EQ(grown.mask.pixels, nullptr);
    EXPECT_EQ(grown.mask.left, 1);
    EXPECT_EQ(grown.mask.bottom, 11);
}

TEST(MaskBlur, SpreadCoversTheOpenEllipseAndAlsoAlongOneAxis)
{
    OwnedMask source(0, 0, 1, 1);
    // A value below 255 shows that a full spread makes covered pixels wholly opaque instead of
    // copying the 200.
    source.At(0, 0) = 200;
    // Radius 2, fully spread: no box radius is left, the spread is 2 on both axes, and the
    // offsets with dx² + dy² < 4 are covered: the 3 × 3 block.
    Blurred block;
    // The offset (1, 1) gives 2 and is covered; (2, 0) gives 4, which is not below 4, so the outer
    // ring of the 5 × 5 result stays empty.
    ASSERT_TRUE(ZVGfxMaskBlur(source.mask, 2, 2, 1, 1, block.mask));
    ASSERT_EQ(block.Width(), 5u);
    std::string rows;
    for (uint32_t y = 0; y < 5; y++)
        for (uint32_t x = 0; x < 5; x++)
            rows += block.At(x, y) == 255 ? '#' : block.At(x, y) == 0 ? '.' : '?';
    EXPECT_EQ(rows, "....."".###."".###."".###.""....."  );

    // A spread along x only keeps the effect: a segment of half-length 3 (open), one row high.
    Blurred segment;
    // The y radius of 0 adds no rows. Offsets up to 2 are covered, and at 3 the strict comparison
    // leaves the two end pixels empty.
    ASSERT_TRUE(ZVGfxMaskBlur(source.mask, 3, 0, 1, 1, segment.mask));
    ASSERT_EQ(segment.Width(), 7u);
    ASSERT_EQ(segment.Height(), 1u);
    std::string row;
    for (uint32_t x = 0; x < 7; x++)
        row += segment.At(x, 0) == 255 ? '#' : '.';
    EXPECT_EQ(row, ".#####.");
}

TEST(MaskBlur, BytesMatchNumpy)
{
    struct Case
    {
        float rx, ry, fx, fy;
    };
    // The cases mix whole and fractional radii, unequal axes, a full spread and an axis of radius
    // 0, since each changes how the radius is split between spread and blur.
    static const Case kCases[] = {
        {3, 3, 0, 0},       {10, 10, 0.5f, 0.5f}, {2.5f, 2.5f, 0, 0}, {0.3f, 0.3f, 0, 0}, {7, 2, 0, 0},
        {5.75f, 1.2f, 0.4f, 0.4f}, {4, 4, 1, 1},  {6, 0, 0.5f, 0.5f}, {1, 1, 0, 0},       {17.5f, 9, 0.25f, 0.25f},
    };
    OwnedMask source(-3, 5, 19, 13);
    // The fixed seed repeats the same bytes from run to run. Another C library may produce others,
    // which does no harm because the judge is given the actual source bytes.
    srand(7);
    // Only columns 4 to 15 and rows 3 to 10 are filled, leaving an empty margin, and every fifth
    // diagonal is zero, so the passes meet edges and holes inside the shape too.
    for (uint32_t y = 3; y < 11; y++)
        for (uint32_t x = 4; x < 16; x++)
            source.At(x, y) = (x + y) % 5 == 0 ? 0 : uint8_t(rand() % 256);
    for (const Case &c : kCases)
    {
        Blurred out;
        ASSERT_TRUE(ZVGfxMaskBlur(source.mask, c.rx, c.ry, c.fx, c.fy, out.mask));
        char args[160];
        // Nine significant digits tell any two floats apart: 0.3f goes over as 0.300000012, where
        // a shorter form would hand the judge plain 0.3 and could round differently.
        snprintf(args, sizeof args, "%.9g, %.9g, %.9g, %.9g", c.rx, c.ry, c.fx, c.fy);
        std::string program =
            MaskBlurReference() + "src = np.frombuffer(bytes.fromhex('" + Hex(source.bytes.data(), source.bytes.size()) +
            "'), dtype=np.uint8).reshape(13, 19)\n"
            "m, gx, gy = blur(src, " + args + ")\n"
            "got = np.frombuffer(bytes.fromhex('" + Hex(static_cast<uint8_t *>(out.mask.pixels), out.Width() * out.Height()) +
            "'), dtype=np.uint8).reshape(" + std::to_string(out.Height()) + ", " + std::to_string(out.Width()) + ")\n"
            "print(gx, gy, m.shape == got.shape and bool((m == got).all()))\n";
        std::vector<std::string> lines = RunPython(program);
        ASSERT_EQ(lines.size(), 1u) << args;
        // The growth is worked back from the bounds and compared with the judge's own: for a
        // radius of 2.5 the left edge is -6 and the top 2, so the line must read "3 3 True". The
        // bytes have to match exactly, with no tolerance.
        EXPECT_EQ(lines[0], std::to_string(-3 - out.mask.left) + " " + std::to_string(5 - out.mask.top) + " True")
            << args;
    }
}
